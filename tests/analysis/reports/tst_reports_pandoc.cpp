// The reports end to end with the real pandoc: the contour report of a tab with measurement rows
// and the profile report of a trace with repeats become HTML with the embedded picture and the
// numbers of the measurements and parameters; a missing opener shows the path; a cancelled save
// writes nothing; a trace still being read is not reported; a trace deleted while its save
// dialog was open is not used; an existing report is replaced only after a yes about that very
// file, and a failed report is neither announced nor opened; a contour protocol written while a
// deviation band is still being made shows the band.
#include "constants.h"
#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "crowdedtab.h"
#include "desktopintegration.h"
#include "deviationplot.h"
#include "devicecontrolwidget.h"
#include "errormeasurement.h"
#include "fasttiming.h"
#include "filedataprovider.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotclick.h"
#include "plotwidget.h"
#include "profileanalisiswidget.h"
#include "profilereport.h"
#include "profiletrace.h"
#include "reportgenerator.h"
#include "reportsaving.h"
#include "sessioninsides.h"
#include "settings.h"
#include "testtime.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "ui_contouranalisiswidget.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>
#include <utility>

namespace
{

void copyReportsFolder()
{
    const QDir source(QString::fromLocal8Bit(qgetenv("ZN_SOURCE_DIR")) + "/reports");
    QDir().mkpath("reports");
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), "reports/" + name);
}

QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

struct Recorder {
    QStringList answers; // save dialog answers, in order
    QList<bool> replies; // answers to the replace question, in order
    QStringList questions;
    QStringList notes; // "title|text" of warnings and information
    QList<ReportMessage> generator;
    QStringList opened;
    Recorder()
    {
        reportPrompts().ask = [this](QWidget*, const QString&, const QString& text) {
            questions << text;
            return !replies.isEmpty() && replies.takeFirst();
        };
        reportPrompts().askSaveFileName = [this](QWidget*, const QString&, const QString&) {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        reportPrompts().warn = [this](QWidget*, const QString& t, const QString& x) { notes << t + "|" + x; };
        reportPrompts().inform = [this](QWidget*, const QString& t, const QString& x) {
            notes << t + "|" + x;
        };
        setReportMessageHandler([this](QWidget*, const ReportMessage& m) { generator << m; });
        setDesktopUrlOpener([this](const QUrl& url) { // no browser on this desktop
            opened << url.toLocalFile();
            return false;
        });
    }
    ~Recorder()
    {
        resetReportPrompts();
        setReportMessageHandler(nullptr);
        setDesktopUrlOpener(nullptr);
    }
};

std::unique_ptr<ContourTrace> makeTrace()
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    t->setType(AT_CONTOUR);
    t->controllerName = "Петров";
    for (int i = 0; i <= 100; ++i) {
        QVector<double> row = {i * 100.0, 2000.0 * std::sin(i / 20.0), 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

void addRow(QTreeWidgetItem* group, const QString& name, const QString& value)
{
    auto* row = new QTreeWidgetItem(group);
    row->setText(0, name);
    row->setText(1, value);
}

QByteArray profileFile(int points, int repeats)
{
    auto rows = [points](double phase) {
        QByteArray out;
        for (int i = 0; i < points; ++i)
            out += QByteArray::number(i) + '\t' +
                   QByteArray::number(5 + 2 * std::sin(i / 300.0 * 2 * M_PI + phase), 'g', 12) + "\t\n";
        return out;
    };
    QByteArray out = "trace_type:PROFILE\nspeed:0.5\nfilter:800\ncontroler_name:Сидоров\n"
                     "creation_date:05-03-2025 09:07:02\naddittional_trace_count:" +
                     QByteArray::number(repeats) + "\npoint_count:" + QByteArray::number(points) + "\n" +
                     rows(0);
    for (int r = 0; r < repeats; ++r)
        out +=
            "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:2500\npoint_count:" + QByteArray::number(points) +
            "\n" + rows(r + 1);
    return out;
}

// An image embedded as PNG data (pandoc may break the tag across lines).
const QRegularExpression embeddedPng("<img\\s+src=\"data:image/png;base64,iVBOR");

} // namespace

class TestReportsPandoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        copyReportsFolder();
        Settings& s = Settings::instance();
        s.factory_name = "ООО Зонд";
        s.current_controller_name = "Иванов";
        s.default_trace_file_name = "../Вал";
    }

    void contourReport()
    {
        Recorder rec;
        auto trace = makeTrace();
        ContourAnalisisWidget w(nullptr, false);
        w.setTraces({trace.get()});
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.form()->detailNameEdit->setText("Шестерня 7");
        MeasurementTreeWidget* tree = w.tree();
        addRow(tree->radiiGroup, "Радиус", "2,5000мм");
        addRow(tree->radiiGroup, "Радиус", "3,7500мм");
        addRow(tree->lengthsGroup, "Горизонтальное расстояние", "12,3456мм");

        // Cancelled: nothing is written, report mode is not entered.
        w.saveReport(nullptr);
        QVERIFY(rec.notes.isEmpty());
        QVERIFY(rec.generator.isEmpty());

        const QString chosen = QDir::current().filePath("contour");
        rec.answers << chosen;
        w.saveReport(nullptr);
        QCOMPARE(rec.generator.size(), 1);
        QCOMPARE(rec.generator.first().title, QString("Отчет сохранен"));
        const QString html = readAll(chosen + ".html");
        QVERIFY(html.contains(embeddedPng));
        for (const char* text : {"ООО Зонд", "Шестерня 7", "Иванов", "Петров", "R_1", "2,5000мм", "R_2",
                                 "3,7500мм", "L_1", "12,3456мм", "РАДИУСЫ", "ДЛИНЫ"})
            QVERIFY2(html.contains(QString::fromUtf8(text)), text);
        QVERIFY(!html.contains("{{"));
        // No browser: the operator is told where the report is, in the same one message.
        QVERIFY(rec.notes.isEmpty());
        QVERIFY(rec.generator.first().text.contains(chosen + ".html"));
        // Report mode was left: the rows read their names again.
        QCOMPARE(tree->radiiGroup->child(0)->text(0), QString("Радиус"));
    }

    // The window answers while the protocol is taken, not only while pandoc runs: a timer of the
    // window's thread ticks while the labels read their designations (the picture being
    // taken); afterwards they read their values again, and the protocol has the designation.
    void contourProtocolLetsTheWindowAnswer()
    {
        Recorder rec;
        const bool oldAlternative = Settings::instance().alternative_measurement;
        Settings::instance().alternative_measurement = false; // a click for each point
        auto trace = makeTrace();
        ContourAnalisisWidget w(nullptr, false);
        w.setTraces({trace.get()});
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.form()->actionDistance->setChecked(true);
        w.form()->pushButtonHorisontalDistance->click();
        const auto height = [](double x) { return 2.0 * std::sin(x * 10.0 / 20.0); };
        clickAt(w.plot(), {2, height(2)});
        clickAt(w.plot(), {4, height(4)});
        clickAt(w.plot(), {3, 2.5}); // the label's place
        QCOMPARE(w.measurementsManager()->kept().size(), 1);
        const auto labelTexts = [&] {
            QStringList texts;
            for (int i = 0; i < w.plot()->itemCount(); ++i)
                if (auto* t = qobject_cast<QCPItemText*>(w.plot()->item(i)); t && t->visible())
                    texts << t->text();
            return texts;
        };
        const QStringList before = labelTexts();
        QVERIFY(!before.contains("L_1"));

        bool answeredInReportMode = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            answeredInReportMode = answeredInReportMode || labelTexts().contains("L_1");
        });
        tick.start(0);
        const QString chosen = QDir::current().filePath("answering");
        rec.answers << chosen;
        w.saveReport(nullptr);
        tick.stop();
        QCOMPARE(rec.generator.value(0).title, QString("Отчет сохранен"));
        QVERIFY(answeredInReportMode);
        QCOMPARE(labelTexts(), before);
        const QString html = readAll(chosen + ".html");
        QVERIFY(html.contains(embeddedPng));
        QVERIFY(html.contains("L_1"));
        Settings::instance().alternative_measurement = oldAlternative;
    }

    // A protocol written right after a long stretch was measured, its band still being made on
    // a worker (held there until the protocol's steps have run a while), shows the band: the
    // picture waits until every band of the plot is made.
    void contourProtocolWaitsForTheBands()
    {
        Recorder rec;
        const QString oldColour = Settings::instance().visual_objects_color;
        Settings::instance().visual_objects_color = "#ff00ff";
        auto trace = makeWaveTrace(200000);
        CrowdedTab tab(trace.get(), QSize(1024, 768), nullptr, false);
        // The band's build held on its worker until let go (at the latest when the test ends).
        struct HeldBuilds {
            QSemaphore go;
            bool held = true;
            HeldBuilds()
            {
                DeviationPlot::holdBuildsAway([this] {
                    go.acquire();
                    go.release();
                });
            }
            void letGo()
            {
                if (std::exchange(held, false))
                    go.release();
            }
            ~HeldBuilds()
            {
                letGo();
                QThreadPool::globalInstance()->waitForDone();
                DeviationPlot::holdBuildsAway({});
            }
        } held;
        tab.manager->setMode(M_RMSE, true, false, QString());
        tab.drag(10, 90);
        tab.click(tab.pixelOf(50, -2.6));
        QCOMPARE(tab.manager->kept().size(), 1);
        auto* m = qobject_cast<ErrorMeasurement*>(tab.manager->kept().first());
        QVERIFY(m && m->deviationPlot());
        const DeviationPlot* band = m->deviationPlot();
        QVERIFY(band->building());
        QVERIFY(band->curve()->data()->isEmpty());

        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (++ticks == 40)
                held.letGo();
        });
        tick.start(0);
        const QString chosen = QDir::current().filePath("bands");
        rec.answers << chosen;
        tab.window->saveReport(nullptr);
        tick.stop();
        held.letGo();
        QCOMPARE(rec.generator.value(0).title, QString("Отчет сохранен"));
        QVERIFY(!band->building());

        // The band's points as the plot shows them now, found in the protocol's picture.
        const QRegularExpression png("data:image/png;base64,([A-Za-z0-9+/=\\s]+)");
        const QRegularExpressionMatch found = png.match(readAll(chosen + ".html"));
        QVERIFY(found.hasMatch());
        QImage picture;
        QVERIFY(picture.loadFromData(
            QByteArray::fromBase64(found.captured(1).remove(QRegularExpression("\\s")).toLatin1()), "PNG"));
        QCOMPARE(picture.size(), tab.plot->size());
        const QColor bandColour("#ff00ff");
        int seen = 0, points = 0;
        for (const QCPCurveData& d : *band->curve()->data()) {
            const QPoint at(qRound(tab.plot->xAxis->coordToPixel(d.key)),
                            qRound(tab.plot->yAxis->coordToPixel(d.value)));
            if (!picture.rect().adjusted(1, 1, -1, -1).contains(at))
                continue;
            ++points;
            bool near = false;
            for (int dx = -1; dx <= 1 && !near; ++dx)
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    near = picture.pixelColor(at + QPoint(dx, dy)) == bandColour;
            seen += near ? 1 : 0;
        }
        QVERIFY2(points > 100, qPrintable(QString::number(points)));
        QVERIFY2(seen > points * 9 / 10, qPrintable(QString("%1 of %2").arg(seen).arg(points)));
        Settings::instance().visual_objects_color = oldColour;
    }

    // The file asked about is the file written; an existing one goes only after a yes, and a
    // report that failed leaves the old one as it was, unannounced and unopened.
    void existingReportReplacedOnlyAsked()
    {
        auto trace = makeTrace();
        ContourAnalisisWidget w(nullptr, false);
        w.setTraces({trace.get()});
        w.resize(640, 480);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString file = QDir::current().filePath("asked.html");
        const QByteArray old = "old report\n";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const auto bytes = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        {
            // "No": the dialog comes back; cancelled there, nothing is written.
            Recorder rec;
            rec.answers << file;
            rec.replies << false;
            w.saveReport(nullptr);
            QCOMPARE(rec.questions.size(), 1);
            QVERIFY2(rec.questions.first().contains(QDir::toNativeSeparators(file)),
                     qPrintable(rec.questions.first()));
            QVERIFY(rec.generator.isEmpty());
            QCOMPARE(bytes(), old);
            QVERIFY(!QFile::exists(file + ".html"));
        }
        {
            // A converter that writes half a report and fails: the old report stays whole, the
            // failure is told, nothing is opened or said to be written.
            QTemporaryDir bin;
            QVERIFY(bin.isValid());
            QFile script(bin.filePath("pandoc"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nwhile [ \"$1\" != -o ]; do shift; done\nprintf half > \"$2\"\nexit 3\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
            const QByteArray path = qgetenv("PATH");
            qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
            Recorder rec;
            rec.answers << QDir::current().filePath("asked"); // ".html" added: the same file
            rec.replies << true;
            w.saveReport(nullptr);
            qputenv("PATH", path);
            QCOMPARE(rec.questions.size(), 1);
            QCOMPARE(rec.generator.size(), 1);
            QCOMPARE(rec.generator.first().kind, ReportMessage::Kind::Warning);
            QVERIFY(rec.opened.isEmpty());
            QVERIFY(rec.notes.isEmpty());
            QCOMPARE(bytes(), old);
            QCOMPARE(QDir::current().entryList({"*asked*"}, QDir::Files | QDir::Hidden),
                     QStringList{"asked.html"});
        }
        {
            // "Yes" with a working converter: replaced, under the name asked about.
            Recorder rec;
            rec.answers << file;
            rec.replies << true;
            w.saveReport(nullptr);
            QCOMPARE(rec.generator.value(0).title, QString("Отчет сохранен"));
            QVERIFY(QString::fromUtf8(bytes()).contains(embeddedPng));
            QCOMPARE(rec.opened, QStringList{file});
            QCOMPARE(QDir::current().entryList({"*asked*"}, QDir::Files | QDir::Hidden),
                     QStringList{"asked.html"});
        }
    }

    void contourWithoutTraces()
    {
        Recorder rec;
        ContourAnalisisWidget w(nullptr, false);
        w.saveReport(nullptr);
        QCOMPARE(rec.notes, QStringList{"Ошибка печати отчёта|Нет трасс для сохранения отчёта"});
    }

    void profileReportWithRepeats()
    {
        Settings& s = Settings::instance();
        s.enabledParams = {{0, "Ra"}, {1, "Rz"}};
        s.enabled_params_count = 2;
        s.spinbox_filter_length_index = 1; // the instrument panel's 2.5 mm; the trace has 0.8 mm
        const QString path = QDir::current().filePath("repeats.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(profileFile(6000, 2));
        }
        ProfileAnalisisWidget w(
            nullptr, [] { return std::vector<PortDescription>{}; }, quietTiming());
        w.resize(900, 700);
        w.show();
        QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
        w.setDataProvider(new FileDataProvider(path));
        w.startReading(AT_PROFILE);
        QVERIFY(done.wait(zn::test::waitLimit(15000)) || !done.isEmpty());
        QCOMPARE(SessionInsides::traces(w.session()).size(), 3);
        auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
        for (AbstractTrace* r : main->additionalTraces)
            w.graphHolders.value(r->id)->setVisible(true);

        Recorder rec;
        const QString chosen = QDir::current().filePath("profile");
        rec.answers << chosen;
        writeProfileReports(&w, nullptr);
        QCOMPARE(rec.generator.size(), 1); // one report: the repeats are covered by their parent
        QCOMPARE(rec.generator.first().title, QString("Отчет сохранен"));
        const QString html = readAll(chosen + ".html");
        QVERIFY(html.contains(embeddedPng));
        QVERIFY(html.contains(main->paramText("Ra")));
        QVERIFY(html.contains(main->paramText("Rz")));
        QCOMPARE(html.count(QString::fromUtf8("мм/с")), 3);
        QVERIFY(html.contains(QString::fromUtf8("Сидоров")));
        // The protocol states the cut-off its parameters were computed with (the trace's own, not
        // the panel's), and each repeat's own cut-off in its row.
        QCOMPARE(html.count(QString::fromUtf8("0.8 мм")), 2); // the information table and the main row
        QCOMPARE(html.count(QString::fromUtf8("2.5 мм")), 2); // the repeats' rows (their "filter:2500")
        // The traces are named, and lengths and values written, as the window writes them.
        QVERIFY(html.contains(QString::fromUtf8("repeats")));
        QVERIFY(html.contains(QString::fromUtf8("Доп. трасса 1")));
        QVERIFY(html.contains(QString::fromUtf8("Доп. трасса 2")));
        QVERIFY(!html.contains(QString::fromUtf8("повтор")));
        QCOMPARE(html.count(QString::fromUtf8("5.9990 мм")), 3);
        QVERIFY(main->paramText("Ra").endsWith(QString::fromUtf8(" мкм")));
        QVERIFY(html.contains(QString::fromUtf8("Медианный фильтр")));
        // Every trace shows as it did.
        for (TraceGraphsHolder* h : w.graphHolders)
            QVERIFY(h->isVisible());

        // A repeat still being recorded: its group is skipped with a note, nothing is asked.
        rec.generator.clear();
        rec.answers << QDir::current().filePath("never");
        w.session().setReading(main->additionalTraces.last()->id);
        writeProfileReports(&w, nullptr);
        w.session().setReading(-1);
        QVERIFY(rec.generator.isEmpty());
        QCOMPARE(rec.answers.size(), 1);
        QVERIFY(rec.notes.last().startsWith(
            QString::fromUtf8("Ошибка печати отчёта|Трасса %1 ").arg(main->id + 1)));
    }

    // The demonstration cycle removes the oldest trace while its report's save dialog is open
    // (the dialog's loop runs the queued removal): that report is not made, the next one is.
    void profileReportAfterItsTraceWent()
    {
        ProfileAnalisisWidget w(
            nullptr, [] { return std::vector<PortDescription>{}; }, quietTiming());
        w.resize(900, 700);
        w.show();
        QVector<double> x, y;
        for (int i = 0; i <= 100; ++i) {
            x << i * 100.0;
            y << 2000.0 * std::sin(i / 20.0);
        }
        w.addJoinedTrace({x, y});
        w.addJoinedTrace({x, y});
        const QList<int> ids = SessionInsides::traces(w.session()).keys();

        Recorder rec;
        const QString gone = QDir::current().filePath("gone");
        const QString kept = QDir::current().filePath("kept");
        rec.answers << gone << kept;
        DeviceControlWidget* panel = w.deviceControlWidget();
        QMetaObject::invokeMethod(
            panel, [panel] { emit panel->deleteAllTrace(); }, Qt::QueuedConnection);
        reportPrompts().askSaveFileName = [&rec](QWidget*, const QString&, const QString&) {
            QCoreApplication::processEvents();
            return rec.answers.isEmpty() ? QString() : rec.answers.takeFirst();
        };
        writeProfileReports(&w, nullptr);
        QCOMPARE(SessionInsides::traces(w.session()).keys(), QList<int>{ids.at(1)});
        QVERIFY(!QFile::exists(gone + ".html"));
        QVERIFY(rec.notes.first().startsWith(
            QString::fromUtf8("Ошибка печати отчёта|Трасса %1 удалена").arg(ids.at(0) + 1)));
        QCOMPARE(rec.generator.size(), 1);
        QCOMPARE(rec.generator.first().title, QString("Отчет сохранен"));
        QVERIFY(readAll(kept + ".html").contains(embeddedPng));
    }
};

QTEST_MAIN(TestReportsPandoc)
#include "tst_reports_pandoc.moc"
