// Guards against a repeat still being recorded counted as finished data: its points read unlocked
// (data races, a freed copy) while the parent's values are computed, and its partial section
// written into the parent's file by a cut-off change or a sibling's removal, without a question;
// and a repeat recorded after another entry was listed attached to that entry, not its main trace.
#include "constants.h"
#include "dataprovider.h"
#include "livesource.h"
#include "profileanalisiswidget.h"
#include "profiletrace.h"
#include "sessioninsides.h"
#include "settings.h"
#include "threadhandoff.h"
#include "tracefilegate.h"
#include "tracelist.h"
#include "tracestore.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

constexpr int kWait = 30000;

DeviceTiming quietTiming()
{
    DeviceTiming t;
    t.firstSearchMs = 3600000; // no port search during a test
    return t;
}

// The profile window with its questions answered "yes" and its boxes recorded.
class Window : public ProfileAnalisisWidget
{
public:
    Window()
        : ProfileAnalisisWidget(
              nullptr, [] { return std::vector<PortDescription>{}; }, quietTiming())
    {
    }
    QStringList boxes;
    QStringList questions;

protected:
    void showWarning(const QString& title, const QString& text) override { boxes << title + '|' + text; }
    void showCritical(const QString& title, const QString& text) override { boxes << title + '|' + text; }
    bool askQuestion(const QString& title, const QString& text, const QString&, const QString&) override
    {
        questions << title + '|' + text;
        return true;
    }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return QString(); }
};

// Records a whole trace of `points` points (the source ends by itself).
bool record(Window& w, int type, int points, double phase)
{
    auto* p = new LiveSource(points, points, phase);
    p->stop = true;
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    w.setDataProvider(p);
    w.startReading(type);
    if (!done.wait(zn::test::waitLimit(kWait)) && done.isEmpty())
        return false;
    w.session().waitForWrites();
    QElapsedTimer waited;
    waited.start();
    while (!p->isFinished() && waited.elapsed() < zn::test::waitLimit(kWait))
        QTest::qWait(5);
    return p->isFinished();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstRepeatRecording : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Settings& s = Settings::instance();
        s.device_type = AT_PROFILE;
        s.spinbox_filter_length_index = 1; // 2500 µm
        s.profile_filter_mode = 0;
        s.meadian_filter = false;
        s.default_trace_file_name = QStringLiteral("Деталь");
        s.is_ask_before_change_filter = false;
        s.is_accept_filter = false;
        s.upload_device_settings = false;
        s.enabledParams = {{0, QStringLiteral("Ra")}, {1, QStringLiteral("Wa")}, {2, QStringLiteral("RSm")}};
        s.enabled_params_count = 3;
        s.save();
    }

    void repeatBeingRecordedStaysOutOfValuesAndFile();
    void repeatBelongsToItsMainTraceWhateverIsListedLast();
};

void TstRepeatRecording::repeatBeingRecordedStaysOutOfValuesAndFile()
{
    Window w;
    QVERIFY(record(w, AT_PROFILE, 6000, 0));
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    const int mainId = main->id;
    QVERIFY(record(w, AT_ADDITIONAL_TRACE, 6000, 1));
    QCOMPARE(main->additionalTraces.size(), 1);
    const int siblingId = main->additionalTraces.first()->id;
    const QString path = main->getFilePath();
    QVERIFY(fileBytes(path).contains("addittional_trace_count:1\n"));
    const QMap<QString, ProfileParamValue> withSibling = main->params();
    QCOMPARE(withSibling.value("Ra").values.size(), 2);

    // A repeat is recorded; while its points grow, the operator works on its parent.
    auto* source = new LiveSource(100, 3000, 2);
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    w.setDataProvider(source);
    w.startReading(AT_ADDITIONAL_TRACE);
    QVERIFY(source->started.tryAcquire(1, kWait));
    QTRY_COMPARE_WITH_TIMEOUT(main->additionalTraces.size(), 2, kWait);
    AbstractTrace* growing = main->additionalTraces.last();
    QVERIFY(growing->isGrowing());
    QVERIFY(w.store().isBeingRead(growing->id));

    // Its parent's values are those of the finished traces, on this thread and on a worker.
    for (int round = 0; round < 20; ++round) {
        main->clearFilterCache();
        QCOMPARE(main->params().value("Ra").values, withSibling.value("Ra").values);
        const auto job = main->startParams();
        ThreadHandOff::run(QThreadPool::globalInstance(), [job] {
            ProfileTrace::runParams(*job);
        }).waitForFinished();
        QVERIFY(main->finishParams(*job));
        QCOMPARE(main->params().value("RSm").values, withSibling.value("RSm").values);
    }
    // Shown in the list, then its cut-off changed: the file is written without the growing section.
    w.traceList()->selectTrace(mainId);
    auto* cutoff = w.traceList()->findChild<QComboBox*>("filterComboBox");
    cutoff->setCurrentIndex(0); // 8 mm
    w.session().waitForWrites();
    QVERIFY(fileBytes(path).contains("filter:8000\n"));
    QVERIFY(fileBytes(path).contains("addittional_trace_count:1\n"));
    QCOMPARE(fileBytes(path).count("trace_type:ADDITIONAL_TRACE"), 1);
    cutoff->setCurrentIndex(2); // back to 0.8 mm, on this thread while the points grow
    w.session().waitForWrites();
    QVERIFY(fileBytes(path).contains("filter:800\n"));
    QCOMPARE(main->params().value("Ra").values.size(), 2);

    // The finished sibling goes: asked once (the removal), the file keeps only the main trace.
    w.traceList()->removeTrace(w.store().trace(siblingId));
    w.session().waitForWrites();
    QVERIFY(!w.store().contains(siblingId));
    QVERIFY(fileBytes(path).contains("addittional_trace_count:0\n"));
    QCOMPARE(fileBytes(path).count("trace_type:ADDITIONAL_TRACE"), 0);
    QCOMPARE(w.questions.size(), 1);
    QVERIFY(w.questions.first().startsWith(QString::fromUtf8("Удаление трассы|")));
    QCOMPARE(main->params().value("Ra").values.size(), 1);

    // The recording ends: the repeat joins the values and the file whole, unasked.
    source->stop = true;
    QVERIFY(done.wait(zn::test::waitLimit(kWait)) || !done.isEmpty());
    w.session().waitForWrites();
    QVERIFY(!growing->isGrowing());
    const int recorded = growing->getRawDataUnlocked()->at(0).size();
    QVERIFY(recorded >= 3000);
    const QByteArray file = fileBytes(path);
    QVERIFY(file.contains("addittional_trace_count:1\n"));
    QVERIFY2(file.contains("point_count:" + QByteArray::number(recorded) + "\n"), file.left(400).constData());
    QCOMPARE(w.questions.size(), 1);
    QCOMPARE(main->params().value("Ra").values.size(), 2);
    QVERIFY2(w.boxes.isEmpty(), qPrintable(w.boxes.join('\n')));
}

void TstRepeatRecording::repeatBelongsToItsMainTraceWhateverIsListedLast()
{
    Window w;
    QVERIFY(record(w, AT_PROFILE, 3000, 0));
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    // A joined contour is listed after it, and a repeat on its own after that.
    w.addJoinedTrace({{0.0, 1.0, 2.0}, {0.0, 0.5, 0.0}});
    auto* lone = new ProfileTrace();
    lone->setType(AT_ADDITIONAL_TRACE);
    SessionInsides::store(w.session()).add(lone);
    QVERIFY(w.traceList()->listAgain(lone));
    QVERIFY(!w.traceList()->findEntry(lone->id)->parent());

    QVERIFY(record(w, AT_ADDITIONAL_TRACE, 3000, 1));
    QCOMPARE(main->additionalTraces.size(), 1);
    AbstractTrace* repeat = main->additionalTraces.first();
    QCOMPARE(w.traceList()->findEntry(repeat->id)->parent(), w.traceList()->findEntry(main->id));
    QVERIFY(lone->additionalTraces.isEmpty());
    QVERIFY(fileBytes(main->getFilePath()).contains("addittional_trace_count:1\n"));
    QVERIFY2(w.boxes.isEmpty(), qPrintable(w.boxes.join('\n')));
}

QTEST_MAIN(TstRepeatRecording)
#include "tst_repeatrecording.moc"
