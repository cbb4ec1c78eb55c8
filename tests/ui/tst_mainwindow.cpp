// Guards against measurement tabs numbered or closed wrongly, trace files opened as the wrong
// trace class, the instrument's keyboard control left on over a contour tab or during the
// shell's own actions, the save and report shortcuts reaching past a locked menu bar, and a
// window larger than a 1024×768 screen or one that leaves its plots a sliver of the height; two
// tabs with one name, numbers given again after closes, a tab's number cut off its name, the
// profile tab scrolled away, and log lines after the end line.
#include "abstracttrace.h"
#include "analisyswidget.h"
#include "constants.h"
#include "fasttiming.h"
#include "filedataprovider.h"
#include "keyreceiver.h"
#include "logger.h"
#include "mainwindow.h"
#include "plotwidget.h"
#include "profileanalisiswidget.h"
#include "prompts.h"
#include "sessioninsides.h"
#include "settings.h"
#include "settingsdialog.h"
#include "shellservices.h"
#include "tabnamebar.h"
#include "testfiles.h"
#include "tracelist.h"
#include "tracelistrules.h"
#include "ui_mainwindow.h"
#include "ui_profileanalisiswidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include <QtTest>
#include <cmath>

#include <sys/stat.h>

// Stands in for the contour window of a measurement tab.
class StubContourWindow : public AnalisysWidget
{
    Q_OBJECT
public:
    StubContourWindow(KeyReceiver* keys, QVector<TraceRef> traces)
        : AnalisysWidget("stub"), shown(traces), m_keys(keys)
    {
    }
    // As a contour tab logs its measurements' deletions on the way out.
    ~StubContourWindow() override { logger.log(LogLevel::INFO, "Stub tab gone"); }
    void enterReportMode() override {}
    void leaveReportMode() override {}
    void saveReport(QWidget*) override { reportsWithFilterBlocked << m_keys->signalsBlocked(); }
    void saveData() override { savesWithFilterBlocked << m_keys->signalsBlocked(); }
    int unsavedWorkCount() const override { return work; }
    bool workInProtocol() const override { return inProtocol; }

    QVector<TraceRef> shown;
    // Measurements and drawings held; the tab's own question (counted) is answered "Нет".
    int work = 0;
    bool inProtocol = false; // its last protocol holds that work
    int ownQuestions = 0;
    QList<bool> savesWithFilterBlocked;
    QList<bool> reportsWithFilterBlocked;
    int recalcs = 0;

public slots:
    void recalcAllMeasurements() { ++recalcs; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (work > 0 && !discardAgreed()) {
            ++ownQuestions;
            event->ignore();
            return;
        }
        AnalisysWidget::closeEvent(event);
    }

private:
    KeyReceiver* m_keys;
};

// Every trace of the profile window, as a measurement tab gets them.
QVector<TraceRef> handed(ProfileAnalisisWidget* profile)
{
    return profile->session().shareTraces(profile->store().ids()).toVector();
}

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    QStringList m_messages;
    int m_settingsRuns = 0;

    KeyReceiver* keys() const { return w->profileWindow()->keyReceiver(); }
    QTabWidget* tabs() const { return w->form()->tabWidget; }
    StubContourWindow* tab(int i) const { return qobject_cast<StubContourWindow*>(tabs()->widget(i)); }

    static bool logged(const QString& text)
    {
        return !logLines()
                    .filter(QRegularExpression("INFO: " + QRegularExpression::escape(text) + "$"))
                    .isEmpty();
    }

    void addTrace()
    {
        QVector<QVector<double>> data{{0, 1, 2, 3, 4}, {0, 1, 0, 1, 0}};
        w->profileWindow()->addJoinedTrace(data);
        QVERIFY(!w->profileWindow()->traces().isEmpty());
    }

    static QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return QFileInfo(f).absoluteFilePath();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void init()
    {
        m_messages.clear();
        m_settingsRuns = 0;
        prompts().reset();
        prompts().warning = [this](QWidget*, const QString& t, const QString& x) {
            m_messages << t + "|" + x;
        };
        prompts().exec = [this](QDialog* d) {
            if (qobject_cast<SettingsDialog*>(d))
                ++m_settingsRuns;
            return int(QDialog::Rejected);
        };
        Settings::instance().changeAndSave([](Settings& s) {
            s.device_type = AT_CONTOUR;
            s.controllers = QStringList{"Иванов"};
            s.current_controller_name = "Иванов";
            s.axis_unit = 0;
            s.enabledParams.clear();
            s.enabled_params_count = 0;
        });
        w.reset(new MainWindow(
            nullptr, [] { return std::vector<PortDescription>{}; }, fastTiming()));
        shellServices().createContourWindow = [this](QWidget*, const QVector<TraceRef>& t) {
            return new StubContourWindow(keys(), t);
        };
    }
    void cleanup()
    {
        w.reset();
        shellServices().createContourWindow = nullptr;
    }

    void formAndProfileTab()
    {
        QCOMPARE(w->windowTitle(), QString("Зондарис 2.0.1"));
        QCOMPARE(w->objectName(), QString("MainWindow"));
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(tabs()->tabText(0), QString("ПРОФИЛЬ"));
        QCOMPARE(tabs()->widget(0), static_cast<QWidget*>(w->profileWindow()));
        QVERIFY(!tabs()->tabBar()->tabButton(0, QTabBar::RightSide));
        QStringList menus;
        for (QAction* a : w->form()->menubar->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"Файл", "Настройки", "Отчет"}));
        QCOMPARE(w->saveShortcut()->key(), QKeySequence("Ctrl+S"));
        QCOMPARE(w->printShortcut()->key(), QKeySequence("Ctrl+P"));
        QVERIFY(w->form()->actionSave->shortcut().isEmpty());
        QVERIFY(!w->form()->actionOpenTrace->icon().isNull());
        QVERIFY(logged("Start Programm"));
    }

    // At 1024×768 the window fits with a profile trace selected (its cut-off, length and
    // parameter table shown, long values among them), also with its repeats listed: nothing of
    // the plots, the toolbar, the instrument panel or the tab bar leaves the screen, no toolbar
    // control is hidden behind "››", and the list shows a repeat's name whole. On a large screen
    // the plots get most of the height.
    void fitsTheScreen_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<int>("repeats");
        QTest::newRow("contour instrument") << int(AT_CONTOUR) << 0;
        QTest::newRow("profile instrument") << int(AT_PROFILE) << 0;
        QTest::newRow("contour instrument, repeats") << int(AT_CONTOUR) << 3;
        QTest::newRow("profile instrument, repeats") << int(AT_PROFILE) << 3;
    }
    void fitsTheScreen()
    {
        QFETCH(int, deviceType);
        QFETCH(int, repeats);
        // With repeats every value reads "mean±deviation(percent) мкм"; a short trace adds
        // "Недостаточная длина измерения".
        const QStringList params{"Ra", "Rz", "Rmax", "RSm", "Rsk"};
        Settings::instance().changeAndSave([&](Settings& s) {
            s.device_type = deviceType;
            s.enabledParams.clear();
            for (int i = 0; i < params.size(); ++i)
                s.enabledParams.insert(i, params[i]);
            s.enabled_params_count = params.size();
        });
        w.reset(new MainWindow(
            nullptr, [] { return std::vector<PortDescription>{}; }, fastTiming()));
        QByteArray rows;
        for (int i = 0; i < 4000; ++i)
            rows += QByteArray::number(i) + '\t' + QByteArray::number(std::sin(i / 40.0), 'g', 8) + "\t\n";
        QByteArray file = "trace_type:PROFILE\nspeed:0.5\nfilter:800\naddittional_trace_count:" +
                          QByteArray::number(repeats) + "\npoint_count:4000\n" + rows;
        for (int r = 0; r < repeats; ++r)
            file += "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:800\npoint_count:4000\n" + rows;
        const QString path = writeFile("Деталь_2025_08_15_14_03_07.txt", file);
        ProfileAnalisisWidget* profile = w->profileWindow();
        QSignalSpy done(profile, &ProfileAnalisisWidget::unlockButtons);
        profile->setDataProvider(new FileDataProvider(path));
        profile->startReading(AT_PROFILE);
        QVERIFY(done.wait(zn::test::waitLimit(15000)) || !done.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(profile->store().selected(), 5000);

        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The frame and title bar of the desktop take about 40 px of the 768, its panel more.
        const QSize hint = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(hint.width() <= 1024 && hint.height() <= 700,
                 qPrintable(QString("%1 x %2").arg(hint.width()).arg(hint.height())));

        w->resize(1024, 700);
        QTRY_COMPARE_WITH_TIMEOUT(w->size(), QSize(1024, 700), 5000);
        QCoreApplication::processEvents();
        const QRect window = w->rect();
        // Every control of the toolbar rows, the panels and the list on the screen.
        int controls = 0;
        for (QWidget* c : profile->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                                 qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QLabel*>(c);
            if (!control || !c->isVisibleTo(w.get()))
                continue;
            const QRect at(c->mapTo(w.get(), QPoint(0, 0)), c->size());
            QVERIFY2(window.contains(at), qPrintable(QString("%1 \"%2\" at %3,%4 %5x%6")
                                                         .arg(c->metaObject()->className(), c->objectName())
                                                         .arg(at.x())
                                                         .arg(at.y())
                                                         .arg(at.width())
                                                         .arg(at.height())));
            ++controls;
        }
        QVERIFY(controls > 20);
        for (QToolBar* bar : profile->findChildren<QToolBar*>()) {
            QWidget* more = bar->findChild<QWidget*>("qt_toolbar_ext_button");
            QVERIFY2(!more || !more->isVisible(), qPrintable(bar->objectName()));
        }
        for (QWidget* c :
             std::initializer_list<QWidget*>{profile->medianFilterCheckBox, profile->medianFilterSpinBox,
                                             profile->profileModeComboBox, profile->histogramDensitySpinBox})
            QVERIFY(c->isVisibleTo(w.get()));
        QCOMPARE(profile->threadAngleCheckBox->isVisibleTo(w.get()), deviceType == AT_CONTOUR);
        // The repeats' names whole: the list keeps room for them, repeats listed or not.
        auto* tree = profile->findChild<QTreeWidget*>("tracesListTreeWidget");
        QVERIFY(tree && tree->topLevelItemCount() == 1);
        QCOMPARE(tree->topLevelItem(0)->childCount(), repeats);
        tree->expandAll();
        const int indicator = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree);
        for (const QString& name : {QString("Доп. трасса 3"), QString("Доп. трасса 10")}) {
            const int room = tree->viewport()->width() - 2 * tree->indentation() - indicator - 12;
            QVERIFY2(room >= tree->fontMetrics().horizontalAdvance(name), qPrintable(QString::number(room)));
        }

        w->resize(1600, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(w->size(), QSize(1600, 1000), 5000);
        QCoreApplication::processEvents();
        // The extra height goes to the plots; the panels below keep the height they ask for.
        const int plot = profile->plotMain->height();
        const int tab = profile->height();
        const int panels = profile->findChild<QWidget*>("groupBox")->height();
        QVERIFY2(plot * 100 >= tab * 45 && plot > panels,
                 qPrintable(QString("plot %1, panels %2, tab %3").arg(plot).arg(panels).arg(tab)));
    }

    // Quitting asks one question naming every tab with work and the profile window's traces kept
    // only there (a joined trace never saved); "Нет" leaves every tab and trace as it was (none
    // closed before the answer), "Да" closes them all without asking each again.
    void quitAsksOnceForEveryTab()
    {
        addTrace();
        const QVector<TraceRef> traces = handed(w->profileWindow());
        const QList<int> work{1, 1, 0, 2, 0, 1};
        for (int i = 0; i < work.size(); ++i) {
            w->createMeasurmentWidget(traces);
            tab(i + 1)->work = work[i];
        }
        QStringList questions;
        bool answer = false;
        prompts().question = [&](QWidget*, const QString& title, const QString& text) {
            questions << title + "|" + text;
            return answer;
        };
        const QString joined = mainTraceEntryName(traces.first()->getFilePath());
        const QString expected =
            "Выход из программы|Трасса «" + joined +
            "» есть только в окне программы: её файл не содержит того, что с ней сделано (обрезка, "
            "отсечка, доп. трасса), или файла нет.\n"
            "Измерения и чертежи этих вкладок нигде не сохранены и будут потеряны:\n"
            "«ИЗМЕРЕНИЯ #1» (1)\n«ИЗМЕРЕНИЯ #2» (1)\n«ИЗМЕРЕНИЯ #4» (2)\n«ИЗМЕРЕНИЯ #6» (1)\n"
            "Закрыть программу?";

        QVERIFY(!w->close());
        QCOMPARE(questions, QStringList{expected});
        QCOMPARE(tabs()->count(), 7);
        QCOMPARE(w->profileWindow()->traces().size(), 1);
        for (int i = 1; i < 7; ++i) {
            QCOMPARE(tabs()->tabText(i), QString("ИЗМЕРЕНИЯ #%1").arg(i));
            // The window carries its tab's name: its own close question names the tab.
            QCOMPARE(tab(i)->windowTitle(), QString("ИЗМЕРЕНИЯ #%1").arg(i));
            QCOMPARE(tab(i)->ownQuestions, 0);
        }

        answer = true;
        QVERIFY(w->close());
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions.last(), expected);
        QCOMPARE(tabs()->count(), 1);

        // A trace kept only in the window and no tab with work: the question names the trace alone.
        w.reset(new MainWindow(
            nullptr, [] { return std::vector<PortDescription>{}; }, fastTiming()));
        addTrace();
        w->createMeasurmentWidget(handed(w->profileWindow()));
        answer = false;
        QVERIFY(!w->close());
        QCOMPARE(questions.size(), 3);
        QVERIFY2(questions.last().startsWith("Выход из программы|Трасса «"), qPrintable(questions.last()));
        QVERIFY2(questions.last().endsWith("или файла нет.\nЗакрыть программу?"),
                 qPrintable(questions.last()));

        // Nothing held anywhere: no question at all.
        w.reset(new MainWindow(
            nullptr, [] { return std::vector<PortDescription>{}; }, fastTiming()));
        QVERIFY(w->close());
        QCOMPARE(questions.size(), 3);

        // A tab whose protocol was saved with its work as it stands: the question says the
        // protocol is kept and what goes is the measurements themselves.
        w.reset(new MainWindow(
            nullptr, [] { return std::vector<PortDescription>{}; }, fastTiming()));
        shellServices().createContourWindow = [this](QWidget*, const QVector<TraceRef>& t) {
            return new StubContourWindow(keys(), t);
        };
        addTrace();
        w->createMeasurmentWidget(handed(w->profileWindow()));
        w->createMeasurmentWidget(handed(w->profileWindow()));
        QVERIFY(tab(1) && tab(2));
        tab(1)->work = 3;
        tab(1)->inProtocol = true;
        tab(2)->work = 1;
        answer = false;
        QVERIFY(!w->close());
        QCOMPARE(questions.size(), 4);
        // (After the sentence on the joined trace kept only in the window.)
        QVERIFY2(questions.last().endsWith(
                     "или файла нет.\n"
                     "Измерения и чертежи этой вкладки нигде не сохранены и будут потеряны:\n"
                     "«ИЗМЕРЕНИЯ #2» (1)\n"
                     "Протокол этой вкладки сохранён, но её измерения и чертежи будут потеряны:\n"
                     "«ИЗМЕРЕНИЯ #1» (3)\nЗакрыть программу?"),
                 qPrintable(questions.last()));
        tab(2)->work = 0;
        QVERIFY(!w->close());
        QVERIFY2(!questions.last().contains("нигде не сохранены"), qPrintable(questions.last()));
        answer = true;
        QVERIFY(w->close());
    }

    // The "%" axes of the histogram and the bearing ratio at 1024×768: at least two labels, whole
    // on the plot, inside 0 … 100 % and apart (not one label, nor "-2.5%0.0%2.5%"); a flat trace
    // gets a small height range around its height (not ±3000 мм).
    void percentAxesAndFlatTrace_data()
    {
        QTest::addColumn<QString>("trace"); // "", "wave" or "flat"
        QTest::addColumn<int>("unit");
        QTest::newRow("no trace") << "" << 0;
        QTest::newRow("wave, mm") << "wave" << 0;
        QTest::newRow("flat, mm") << "flat" << 0;
        QTest::newRow("flat, µm") << "flat" << 1;
    }
    void percentAxesAndFlatTrace()
    {
        QFETCH(QString, trace);
        QFETCH(int, unit);
        Settings::instance().changeAndSave([&](Settings& s) { s.axis_unit = unit; });
        w.reset(new MainWindow(
            nullptr, [] { return std::vector<PortDescription>{}; }, fastTiming()));
        ProfileAnalisisWidget* profile = w->profileWindow();
        w->resize(1024, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const double height = 3000.0; // µm, the file's
        if (!trace.isEmpty()) {
            QByteArray rows;
            for (int i = 0; i < 4000; ++i)
                rows += QByteArray::number(i) + '\t' +
                        QByteArray::number(trace == "flat" ? height : height + std::sin(i / 40.0), 'g', 10) +
                        "\t\n";
            const QString path = writeFile(
                "p.txt",
                "trace_type:PROFILE\nspeed:0.5\nfilter:800\naddittional_trace_count:0\npoint_count:4000\n" +
                    rows);
            QSignalSpy done(profile, &ProfileAnalisisWidget::unlockButtons);
            profile->setDataProvider(new FileDataProvider(path));
            profile->startReading(AT_PROFILE);
            QVERIFY(done.wait(zn::test::waitLimit(15000)) || !done.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(profile->store().selected(), 5000);
        }
        QCoreApplication::processEvents();
        for (PlotWidget* plot : {profile->plotMain, profile->plotHist, profile->plotRMR})
            plot->replot();
        for (PlotWidget* plot : {profile->plotHist, profile->plotRMR}) {
            QCPAxis* axis = plot->xAxis;
            const QString name = plot == profile->plotHist ? "histogram" : "bearing ratio";
            const QCPRange range = axis->range();
            QVERIFY2(range.lower >= 0 && range.upper <= 100 && range.size() > 0,
                     qPrintable(name + QString(": %1 … %2").arg(range.lower).arg(range.upper)));
            // The labels the library draws: whole inside the plot's viewport.
            const QFontMetrics metrics(axis->tickLabelFont());
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            QVector<QPair<double, double>> shown; // left and right edge of each label drawn
            for (int i = 0; i < ticks.size(); ++i) {
                const double centre = axis->coordToPixel(ticks[i]);
                const double half = metrics.horizontalAdvance(labels[i]) / 2.0;
                if (range.contains(ticks[i]) && centre - half >= plot->viewport().left() &&
                    centre + half <= plot->viewport().right())
                    shown.append({centre - half, centre + half});
            }
            QVERIFY2(shown.size() >= 2, qPrintable(name + ": " + QStringList(labels.toList()).join(" / ")));
            for (int i = 1; i < shown.size(); ++i)
                QVERIFY2(shown[i].first - shown[i - 1].second >= 4,
                         qPrintable(name + ": " + QStringList(labels.toList()).join(" / ")));
            for (const QString& label : labels)
                QVERIFY2(label.endsWith("%") && !label.startsWith("-"), qPrintable(name + ": " + label));
        }
        if (trace == "flat") {
            // Around the height drawn (the chain may have moved it), a few micrometres at most,
            // not thousands of millimetres.
            double drawn = qQNaN();
            for (int i = 0; i < profile->plotMain->plottableCount(); ++i)
                if (auto* curve = qobject_cast<QCPCurve*>(profile->plotMain->plottable(i)))
                    if (curve->visible() && !curve->data()->isEmpty())
                        drawn = curve->data()->constBegin()->value;
            const double k = unit == 0 ? 0.001 : 1.0;
            const QCPRange y = profile->plotMain->yAxis->range();
            QVERIFY2(y.lower < drawn && y.upper > drawn && y.size() <= 20 * k &&
                         std::abs(y.center() - drawn) < 1e-9 + 0.01 * y.size(),
                     qPrintable(QString("%1 … %2").arg(y.lower, 0, 'g', 12).arg(y.upper, 0, 'g', 12)));
            QVERIFY(profile->plotMain->yAxis->tickVector().size() >= 2);
        }
    }

    void tabsNumberedAndClosed()
    {
        addTrace();
        const QVector<TraceRef> traces = handed(w->profileWindow());
        emit w->profileWindow()->readyForMeasurment(traces);
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QString("ИЗМЕРЕНИЯ #1"));
        QVERIFY(logged("Create measurment #1"));
        QCOMPARE(tab(1)->shown, traces);
        QCOMPARE(tabs()->currentIndex(), 1);
        QVERIFY(tabs()->tabBar()->tabButton(1, QTabBar::RightSide));

        w->createMeasurmentWidget(traces);
        QCOMPARE(tabs()->tabText(2), QString("ИЗМЕРЕНИЯ #2"));

        // Closing the first: logged with its index, deleted only from the event loop.
        QPointer<StubContourWindow> first = tab(1);
        emit tabs()->tabCloseRequested(1);
        QVERIFY(logged("Delete tab measurmen #1"));
        QCOMPARE(tabs()->count(), 2);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(!first, 5000);
        QVERIFY(SessionInsides::traces(w->profileWindow()->session())
                    .contains(traces.first()->id)); // traces stay

        // Never a name a tab still open carries.
        w->createMeasurmentWidget(traces);
        QCOMPARE(tabs()->tabText(1), QString("ИЗМЕРЕНИЯ #2"));
        QCOMPARE(tabs()->tabText(2), QString("ИЗМЕРЕНИЯ #3"));
        QVERIFY(logged("Create measurment #3"));
        emit tabs()->tabCloseRequested(2);
        QVERIFY(logged("Delete tab measurmen #2"));

        // Many tabs: the first and the last stay on the bar, none scrolled away; each shows its
        // number and has its whole name as its tool tip.
        for (int i = 0; i < 9; ++i)
            w->createMeasurmentWidget(traces);
        auto* bar = qobject_cast<TabNameBar*>(tabs()->tabBar());
        QVERIFY(bar);
        w->resize(1024, 768);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(bar->rect().contains(bar->tabRect(0)), 5000);
        QVERIFY(bar->rect().contains(bar->tabRect(tabs()->count() - 1).adjusted(1, 0, -1, 0)));
        QSet<QString> names;
        for (int i = 0; i < tabs()->count(); ++i) {
            names.insert(tabs()->tabText(i));
            QCOMPARE(tabs()->tabToolTip(i), tabs()->tabText(i));
            if (i > 0) {
                const QString number = tabs()->tabText(i).section(' ', -1);
                QVERIFY2(bar->caption(i).endsWith(number),
                         qPrintable(bar->caption(i) + " of " + tabs()->tabText(i)));
            }
        }
        QCOMPARE(names.size(), tabs()->count());
        QCOMPARE(tabs()->tabText(tabs()->count() - 1), QString("ИЗМЕРЕНИЯ #12"));
    }

    // Numbers keep rising after closes (not #9, #10, then #3 again), also with every tab closed.
    void tabNumbersKeepRising()
    {
        addTrace();
        const QVector<TraceRef> traces = handed(w->profileWindow());
        for (int i = 0; i < 10; ++i)
            w->createMeasurmentWidget(traces);
        for (int i = 0; i < 8; ++i)
            emit tabs()->tabCloseRequested(1);
        QCOMPARE(tabs()->count(), 3);
        w->createMeasurmentWidget(traces);
        w->createMeasurmentWidget(traces);
        QStringList names;
        for (int i = 1; i < tabs()->count(); ++i)
            names << tabs()->tabText(i);
        QCOMPARE(names, (QStringList{"ИЗМЕРЕНИЯ #9", "ИЗМЕРЕНИЯ #10", "ИЗМЕРЕНИЯ #11", "ИЗМЕРЕНИЯ #12"}));
        while (tabs()->count() > 1)
            emit tabs()->tabCloseRequested(1);
        w->createMeasurmentWidget(traces);
        QCOMPARE(tabs()->tabText(1), QString("ИЗМЕРЕНИЯ #13"));
        QVERIFY(logged("Create measurment #13"));
    }

    // What a tab shows of its name in a width: the number stays whole as long as it fits.
    void tabCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("room"); // the text whose width is given
        QTest::addColumn<QString>("caption");
        QTest::newRow("fits") << "ИЗМЕРЕНИЯ #12"
                              << "ИЗМЕРЕНИЯ #12"
                              << "ИЗМЕРЕНИЯ #12";
        QTest::newRow("start shortened") << "ИЗМЕРЕНИЯ #12"
                                         << "ИЗМ… #12"
                                         << "ИЗМ… #12";
        QTest::newRow("number alone") << "ИЗМЕРЕНИЯ #12"
                                      << "#12"
                                      << "#12";
        QTest::newRow("ellipsis and number") << "ИЗМЕРЕНИЯ #12"
                                             << "…#12"
                                             << "…#12";
        QTest::newRow("no number") << "ПРОФИЛЬ"
                                   << "ПРОФ…"
                                   << "ПРОФ…";
    }
    void tabCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, room);
        QFETCH(QString, caption);
        const QFontMetrics metrics(QApplication::font());
        // A pixel to spare: elision measures its pieces one by one.
        QCOMPARE(tabCaption(name, metrics, metrics.horizontalAdvance(room) + 1), caption);
        // Narrower than the number: its end, never its start.
        const QString tight = tabCaption("ИЗМЕРЕНИЯ #123", metrics, metrics.horizontalAdvance("…23") + 1);
        QCOMPARE(tight, QString("…23"));
    }

    // The end line is the log's last: what the tabs log while they go comes before it.
    void endLineIsLast()
    {
        addTrace();
        w->createMeasurmentWidget(handed(w->profileWindow()));
        w.reset();
        QStringList lines = logLines();
        lines.removeAll(QString());
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.last().endsWith("INFO: End programm"), qPrintable(lines.last()));
        QVERIFY(logged("Stub tab gone"));
    }

    void keyboardFilterRules()
    {
        addTrace();
        QVERIFY(!keys()->signalsBlocked());
        w->createMeasurmentWidget(handed(w->profileWindow()));
        QVERIFY(keys()->signalsBlocked());
        tabs()->setCurrentIndex(0);
        QVERIFY(!keys()->signalsBlocked());
        tabs()->setCurrentIndex(1);
        QVERIFY(keys()->signalsBlocked());

        // Save and report on the contour tab: blocked while they run, and still blocked after
        // them, so keys never drive the instrument from a contour tab.
        w->saveShortcut()->activated();
        QCOMPARE(tab(1)->savesWithFilterBlocked, QList<bool>{true});
        QVERIFY(keys()->signalsBlocked());
        w->printShortcut()->activated();
        QCOMPARE(tab(1)->reportsWithFilterBlocked, QList<bool>{true});
        QVERIFY(keys()->signalsBlocked());

        // Settings: emitted on cancel too, reaching the contour window; afterwards the filter
        // follows the tab.
        QSignalSpy changed(w.get(), &MainWindow::settingsChanged);
        w->form()->actionSettings->trigger();
        QCOMPARE(m_settingsRuns, 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tab(1)->recalcs, 1);
        QVERIFY(keys()->signalsBlocked());
        tabs()->setCurrentIndex(0);
        w->form()->actionSettings->trigger();
        QVERIFY(!keys()->signalsBlocked());
        QVERIFY(logged("Open SettingsDialog") && logged("Close SettingsDialog"));
    }

    void lockedMenuBarLocksShortcuts()
    {
        emit w->profileWindow()->lockButtons();
        QVERIFY(!w->form()->menubar->isEnabled());
        QVERIFY(!w->saveShortcut()->isEnabled());
        QVERIFY(!w->printShortcut()->isEnabled());
        QVERIFY(w->form()->actionSave->isEnabled());
        emit w->profileWindow()->unlockButtons();
        QVERIFY(w->form()->menubar->isEnabled());
        QVERIFY(w->saveShortcut()->isEnabled());
        QVERIFY(w->printShortcut()->isEnabled());
    }

    void reportWithoutTraces()
    {
        w->printShortcut()->activated();
        QCOMPARE(m_messages, QStringList{"Ошибка печати отчёта|Нет трасс для сохранения отчёта"});
        QVERIFY(!keys()->signalsBlocked());
        QVERIFY(logged("Saving report"));
    }

    void inspectorQuestion_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<QString>("told");
        const QString noName = "Ошибка печати отчёта|Отчёт не составлен: не указано имя контролёра";
        QTest::newRow("name") << true << "Петров" << true << "";
        QTest::newRow("blank name") << true << "  " << false << noName;
        QTest::newRow("empty name") << true << "" << false << noName;
        QTest::newRow("cancelled") << false << "Петров" << false << "";
    }
    void inspectorQuestion()
    {
        QFETCH(bool, accept);
        QFETCH(QString, answer);
        QFETCH(bool, reported);
        QFETCH(QString, told);
        Settings& s = Settings::instance();
        s.changeUnsaved([](Settings& c) {
            c.controllers.clear();
            c.current_controller_name = "No name";
        });
        addTrace();
        w->createMeasurmentWidget(handed(w->profileWindow()));
        int asked = 0;
        QStringList questions;
        prompts().item = [&](QWidget*, const QString& title, const QString& label, const QStringList&, int,
                             bool, QString* item) {
            ++asked;
            questions << title + "|" + label;
            *item = answer;
            return accept;
        };
        w->printShortcut()->activated();
        QCOMPARE(asked, 1);
        QCOMPARE(questions, QStringList{"Контроллер|Имя контролёра"});
        QCOMPARE(tab(1)->reportsWithFilterBlocked.size(), reported ? 1 : 0);
        QCOMPARE(s.controllers, reported ? QStringList{answer} : QStringList());
        QCOMPARE(s.current_controller_name, reported ? answer : QString("No name"));
        // An empty name says why no report was written; a cancelled question says nothing.
        QCOMPARE(m_messages, told.isEmpty() ? QStringList() : QStringList{told});
        QVERIFY(keys()->signalsBlocked()); // the report ran on the contour tab

        // With an inspector stored nothing is asked.
        if (reported) {
            w->printShortcut()->activated();
            QCOMPARE(asked, 1);
            QCOMPARE(tab(1)->reportsWithFilterBlocked.size(), 2);
        }
    }

    void openTraceByFirstLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("type");
        QTest::newRow("profile") << QByteArray(
                                        "trace_type:PROFILE\naddittional_trace_count:0\npoint_count:3\n"
                                        "0\t1\t\n1\t2\t\n2\t1\t\n")
                                 << int(AT_PROFILE);
        QTest::newRow("plain columns") << QByteArray("0 1 5\n1 2 5\n2 1 5\n3 0 5\n") << int(AT_CONTOUR);
    }
    void openTraceByFirstLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, type);
        const QString path = writeFile("trace.txt", content);
        QString caption, filter;
        prompts().openFileName = [&](QWidget*, const QString& c, const QString& f) {
            caption = c;
            filter = f;
            return path;
        };
        w->form()->actionOpenTrace->trigger();
        QCOMPARE(caption, QString("Открыть трассу"));
        QCOMPARE(filter, QString("Данные трассы (*.txt | *.igs | *.130)"));
        QTRY_VERIFY_WITH_TIMEOUT(w->profileWindow()->traces().size() == 1 && !w->profileWindow()->isReading(),
                                 10000);
        QCOMPARE(w->profileWindow()->traces().first()->type, type);
    }

    void cancelledOrMissingFileOpensNothing()
    {
        prompts().openFileName = [](QWidget*, const QString&, const QString&) { return QString(); };
        w->openNewTrace();
        QVERIFY(m_messages.isEmpty()); // cancelled: nothing to tell
        prompts().openFileName = [](QWidget*, const QString&, const QString&) {
            return QString("nowhere/none.txt");
        };
        w->openNewTrace();
        QCOMPARE(m_messages,
                 QStringList{"Ошибка|Не удалось открыть трассу: файл nowhere/none.txt не найден."});
        QTest::qWait(50);
        QVERIFY(w->profileWindow()->traces().isEmpty());
        QVERIFY(!w->profileWindow()->dataProvider());
    }

    void fifoChosenAsTraceIsRefused()
    {
        // Reading the first line of a FIFO on the GUI thread would hang the window.
        QVERIFY(::mkfifo("pipe.txt", 0600) == 0);
        prompts().openFileName = [](QWidget*, const QString&, const QString&) { return QString("pipe.txt"); };
        w->form()->actionOpenTrace->trigger();
        QCOMPARE(m_messages,
                 QStringList{"Ошибка|Не удалось открыть трассу: pipe.txt не является обычным файлом."});
        QVERIFY(w->profileWindow()->traces().isEmpty());
        QVERIFY(!w->profileWindow()->dataProvider());
        QVERIFY(w->form()->menubar->isEnabled());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
