// Guards the profile mode switch and the median toggle, which run each profile's chain away from
// the window's thread, against a picture or values that differ from a fresh open in the new
// mode, a reprocess on the window's thread, an older switch finishing last and winning, a cut
// made meanwhile leaving the trace in the old mode, and a switch made while a file of another
// cut-off is read being lost; and the open of a long file, whose curves are built away from the
// window's thread, against a picture other than the one built there, a view fitted to the points
// as read instead of the curve shown, and a trace removed meanwhile.
#include "constants.h"
#include "fasttiming.h"
#include "filedataprovider.h"
#include "plotwidget.h"
#include "processingchain.h"
#include "profileanalisiswidget.h"
#include "profiletrace.h"
#include "sessioninsides.h"
#include "settings.h"
#include "tracegraphsholder.h"
#include "tracelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSpinBox>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

constexpr int kWait = 30000;

class Window : public ProfileAnalisisWidget
{
public:
    Window()
        : ProfileAnalisisWidget(
              nullptr, [] { return std::vector<PortDescription>{}; }, quietTiming())
    {
    }

protected:
    void showWarning(const QString&, const QString&) override {}
    void showCritical(const QString&, const QString&) override {}
    bool askQuestion(const QString&, const QString&, const QString&, const QString&) override { return true; }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return QString(); }
};

// A profile of `points` points 1 µm apart, with a repeat of its own cut-off (0.8 mm against the
// main section's 2.5 mm).
void writeProfile(const QString& path, int points)
{
    auto rows = [points](double phase) {
        QByteArray out;
        for (int i = 0; i < points; ++i)
            out += QByteArray::number(i) + '\t' +
                   QByteArray::number(5 + 2 * std::sin(i / 300.0 * 2 * M_PI + phase) +
                                          0.3 * std::sin(i / 17.0) + 0.001 * i,
                                      'g', 12) +
                   "\t\n";
        return out;
    };
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("trace_type:PROFILE\nspeed:0.5\nfilter:2500\ncontroler_name:Q\n"
            "creation_date:05-03-2025 09:07:02\naddittional_trace_count:1\npoint_count:" +
            QByteArray::number(points) + "\n" + rows(0) +
            "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:800\n" +
            "point_count:" + QByteArray::number(points) + "\n" + rows(1));
}

bool open(Window& w, const QString& path)
{
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    auto* p = new FileDataProvider(path);
    w.setDataProvider(p);
    w.startReading(AT_PROFILE);
    if (!done.wait(zn::test::waitLimit(kWait)) && done.isEmpty())
        return false;
    QElapsedTimer waited;
    waited.start();
    while ((!p->isFinished() || w.plotMain->replotsHeld()) && waited.elapsed() < zn::test::waitLimit(kWait))
        QTest::qWait(5);
    return p->isFinished() && !w.plotMain->replotsHeld();
}

struct Controls {
    int mode = 0;
    bool median = false;
};

void setControls(Window& w, const Controls& c)
{
    w.profileModeComboBox->setCurrentIndex(c.mode);
    w.medianFilterCheckBox->setChecked(c.median);
}

// The chain a trace opened with these controls gets.
QVector<ProcessingStep> chainFor(AbstractTrace* t, const Controls& c)
{
    ProcessingControls controls;
    controls.profileMode = c.mode;
    controls.median = c.median;
    controls.medianWindow = Settings::instance().meadian_filter_value;
    return processingChain(t->getType(), controls, static_cast<ProfileTrace*>(t)->filter);
}

TraceData working(AbstractTrace* t)
{
    return *t->getData();
}

QVector<QPointF> curvePoints(Window& w, AbstractTrace* t)
{
    QVector<QPointF> out;
    const TraceGraphsHolder* h = w.graphHolders.value(t->id);
    if (h && h->traceCurve)
        for (const QCPCurveData& d : *h->traceCurve->data())
            out << QPointF(d.key, d.value);
    return out;
}

// The picture and the values of every trace of `w` equal those of `fresh`, trace by trace.
void compareWindows(Window& w, Window& fresh)
{
    const QList<AbstractTrace*> mine = SessionInsides::traces(w.session()).values();
    const QList<AbstractTrace*> theirs = SessionInsides::traces(fresh.session()).values();
    QCOMPARE(mine.size(), theirs.size());
    for (int i = 0; i < mine.size(); ++i) {
        QCOMPARE(mine[i]->postProcessorNames(), theirs[i]->postProcessorNames());
        QCOMPARE(working(mine[i]), working(theirs[i]));
        QCOMPARE(curvePoints(w, mine[i]), curvePoints(fresh, theirs[i]));
        auto* a = static_cast<ProfileTrace*>(mine[i]);
        auto* b = static_cast<ProfileTrace*>(theirs[i]);
        for (const QString& name : Settings::instance().enabledParams)
            QCOMPARE(a->paramText(name), b->paramText(name));
    }
    QCOMPARE(w.plotMain->yAxis->range(), fresh.plotMain->yAxis->range());
}

} // namespace

class TstProfileModeSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void switchMatchesAFreshOpen_data();
    void switchMatchesAFreshOpen();
    void latestSwitchWins();
    void cutDuringASwitchEndsInTheNewMode();
    void switchDuringAReadTakesEffectAtItsEnd_data();
    void switchDuringAReadTakesEffectAtItsEnd();
    void longFileShowsTheCurveOfItsProfile_data();
    void longFileShowsTheCurveOfItsProfile();
    void traceRemovedWhileItsCurveIsBuilt();
};

void TstProfileModeSwitch::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TstProfileModeSwitch::init()
{
    // The settings' writer thread may still be saving the last test's switches: a change holds
    // the settings' lock.
    Settings::instance().changeAndSave([](Settings& s) {
        s.device_type = AT_PROFILE;
        s.axis_unit = 0;
        s.spinbox_filter_length_index = 1; // 2500 µm
        s.profile_filter_mode = 0;
        s.meadian_filter = false;
        s.meadian_filter_value = 5;
        s.thread_angle_compensation = false;
        s.histogramm_density_value = 10;
        s.is_ask_before_change_filter = false;
        s.is_accept_filter = false;
        s.enabledParams = {{0, QStringLiteral("Ra")}, {1, QStringLiteral("Rz")}, {2, QStringLiteral("Wa")}};
        s.enabled_params_count = 3;
    });
}

void TstProfileModeSwitch::switchMatchesAFreshOpen_data()
{
    QTest::addColumn<int>("fromMode");
    QTest::addColumn<bool>("fromMedian");
    QTest::addColumn<int>("toMode");
    QTest::addColumn<bool>("toMedian");
    QTest::newRow("primary to roughness") << 0 << false << 1 << false;
    QTest::newRow("roughness to waviness") << 1 << false << 2 << false;
    QTest::newRow("waviness to primary") << 2 << false << 0 << false;
    QTest::newRow("median on, roughness") << 1 << false << 1 << true;
    QTest::newRow("median off, primary") << 0 << true << 0 << false;
}

void TstProfileModeSwitch::switchMatchesAFreshOpen()
{
    QFETCH(int, fromMode);
    QFETCH(bool, fromMedian);
    QFETCH(int, toMode);
    QFETCH(bool, toMedian);
    const QString path = QDir::current().filePath("switch.txt");
    writeProfile(path, 12000);

    Window w;
    setControls(w, {fromMode, fromMedian});
    QVERIFY(open(w, path));
    const QList<AbstractTrace*> traces = SessionInsides::traces(w.session()).values();
    QCOMPARE(traces.size(), 2);
    QVector<TraceData> before;
    QVector<QVector<QPointF>> shownBefore;
    for (AbstractTrace* t : traces) {
        before << working(t);
        shownBefore << curvePoints(w, t);
    }

    setControls(w, {toMode, toMedian});
    // Nothing was processed on the window's thread: the old picture stays until the new one
    // is ready.
    for (int i = 0; i < traces.size(); ++i) {
        QCOMPARE(working(traces[i]), before[i]);
        QCOMPARE(curvePoints(w, traces[i]), shownBefore[i]);
    }
    for (AbstractTrace* t : traces)
        QTRY_COMPARE_WITH_TIMEOUT(installedChain(t), chainFor(t, {toMode, toMedian}), kWait);
    QCoreApplication::processEvents(); // the view's fit, queued after the last curve

    // The controls' writer thread may be saving meanwhile: a change holds the settings' lock.
    Settings::instance().changeUnsaved([&](Settings& s) {
        s.profile_filter_mode = toMode;
        s.meadian_filter = toMedian;
    });
    Window fresh;
    QVERIFY(open(fresh, path));
    compareWindows(w, fresh);
}

void TstProfileModeSwitch::latestSwitchWins()
{
    const QString path = QDir::current().filePath("latest.txt");
    writeProfile(path, 200000);
    Window w;
    QVERIFY(open(w, path));
    const QList<AbstractTrace*> traces = SessionInsides::traces(w.session()).values();
    // Three changes before the first run can end: the last controls decide.
    setControls(w, {1, false});
    setControls(w, {2, false});
    setControls(w, {2, true});
    for (AbstractTrace* t : traces)
        QTRY_COMPARE_WITH_TIMEOUT(installedChain(t), chainFor(t, {2, true}), kWait);
    QTest::qWait(300); // an earlier run that ended late changes nothing
    for (AbstractTrace* t : traces)
        QCOMPARE(installedChain(t), chainFor(t, {2, true}));

    Settings::instance().changeUnsaved([](Settings& s) {
        s.profile_filter_mode = 2;
        s.meadian_filter = true;
    });
    Window fresh;
    QVERIFY(open(fresh, path));
    QCoreApplication::processEvents();
    compareWindows(w, fresh);
}

void TstProfileModeSwitch::cutDuringASwitchEndsInTheNewMode()
{
    const QString path = QDir::current().filePath("cut.txt");
    writeProfile(path, 100000);
    Window w;
    QVERIFY(open(w, path));
    AbstractTrace* t = SessionInsides::traces(w.session()).values().first();
    setControls(w, {1, false});
    // A cut made while the run is under way, under the old chain.
    t->crop(1000, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(installedChain(t), chainFor(t, {1, false}), kWait);
    const TraceData shown = working(t);
    QCOMPARE(shown[0].first(), 1000.0 + 1250.0); // the roughness filter's ends trimmed
    QCOMPARE(curvePoints(w, t).size(), shown[0].size());
    t->reprocess();
    QCOMPARE(working(t), shown);
}

void TstProfileModeSwitch::switchDuringAReadTakesEffectAtItsEnd_data()
{
    QTest::addColumn<int>("fromMode");
    QTest::addColumn<bool>("fromMedian");
    QTest::addColumn<int>("toMode");
    QTest::addColumn<bool>("toMedian");
    // Roughness and waviness of one cut-off share their steps' display names.
    QTest::newRow("roughness to waviness") << 1 << false << 2 << false;
    QTest::newRow("waviness to roughness") << 2 << false << 1 << false;
    QTest::newRow("primary to roughness") << 0 << false << 1 << false;
    QTest::newRow("median on") << 2 << false << 2 << true;
}

void TstProfileModeSwitch::switchDuringAReadTakesEffectAtItsEnd()
{
    QFETCH(int, fromMode);
    QFETCH(bool, fromMedian);
    QFETCH(int, toMode);
    QFETCH(bool, toMedian);
    // The panel's cut-off (0.8 mm) is not the file's (2.5 mm): the reader gives the trace its
    // file's cut-off while it reads.
    Settings::instance().changeUnsaved([](Settings& s) { s.spinbox_filter_length_index = 2; });
    const QString path = QDir::current().filePath("during.txt");
    writeProfile(path, 150000);

    Window w;
    setControls(w, {fromMode, fromMedian});
    QSignalSpy started(&w, &ProfileAnalisisWidget::lockButtons);
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    auto* p = new FileDataProvider(path);
    w.setDataProvider(p);
    w.startReading(AT_PROFILE);
    QVERIFY(started.wait(zn::test::waitLimit(kWait)) || !started.isEmpty());
    setControls(w, {toMode, toMedian});
    // The window's thread is busy after the switch until the reader is done.
    QElapsedTimer busy;
    busy.start();
    while (!p->isFinished() && busy.elapsed() < zn::test::waitLimit(kWait))
        QThread::msleep(5);
    QThread::msleep(300);
    QVERIFY(done.wait(zn::test::waitLimit(kWait)) || !done.isEmpty());

    const QList<AbstractTrace*> traces = SessionInsides::traces(w.session()).values();
    QCOMPARE(traces.size(), 2);
    QCOMPARE(static_cast<ProfileTrace*>(traces.first())->filter, 2500.0);
    for (AbstractTrace* t : traces)
        QTRY_COMPARE_WITH_TIMEOUT(installedChain(t), chainFor(t, {toMode, toMedian}), kWait);
    QCoreApplication::processEvents(); // the view's fit, queued after the last curve

    // The controls' writer thread may be saving meanwhile: a change holds the settings' lock.
    Settings::instance().changeUnsaved([&](Settings& s) {
        s.profile_filter_mode = toMode;
        s.meadian_filter = toMedian;
    });
    Window fresh;
    QVERIFY(open(fresh, path));
    QCoreApplication::processEvents();
    compareWindows(w, fresh);
}

void TstProfileModeSwitch::longFileShowsTheCurveOfItsProfile_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("primary") << 0;
    QTest::newRow("roughness") << 1;
    QTest::newRow("waviness") << 2;
}

void TstProfileModeSwitch::longFileShowsTheCurveOfItsProfile()
{
    QFETCH(int, mode);
    const QString path = QDir::current().filePath("long.txt");
    writeProfile(path, 150000);
    Window w;
    setControls(w, {mode, false});
    QVERIFY(open(w, path));
    for (AbstractTrace* t : SessionInsides::traces(w.session()).values()) {
        TraceGraphsHolder* h = w.graphHolders.value(t->id);
        QVERIFY(h);
        const TraceData set = working(t);
        const TraceGraphsHolder::CurveBuild b =
            TraceGraphsHolder::buildCurve(set.at(0), set.at(1), h->unitFactor, false, false);
        QVector<QPointF> expected;
        for (int i = 0; i < b.x.size(); ++i)
            expected << QPointF(b.x.at(i), b.y.at(i));
        QCOMPARE(curvePoints(w, t), expected);
        QCOMPARE(h->rms, b.rms);
    }
    // The view is fitted to the curve shown: a roughness or waviness profile lies around zero,
    // far below the heights read (5 µm and rising by a micrometre every thousand points).
    AbstractTrace* main = SessionInsides::traces(w.session()).values().first();
    double low = 0, high = 0;
    const TraceData set = working(main);
    const auto extremes = std::minmax_element(set.at(1).begin(), set.at(1).end());
    low = *extremes.first * w.graphHolders.value(main->id)->unitFactor;
    high = *extremes.second * w.graphHolders.value(main->id)->unitFactor;
    const QCPRange shown = w.plotMain->yAxis->range();
    QVERIFY2(shown.lower <= low && shown.upper >= high && shown.size() < 1.5 * (high - low),
             qPrintable(QString("%1 … %2 for %3 … %4").arg(shown.lower).arg(shown.upper).arg(low).arg(high)));
}

void TstProfileModeSwitch::traceRemovedWhileItsCurveIsBuilt()
{
    const QString path = QDir::current().filePath("removed.txt");
    writeProfile(path, 300000);
    Window w;
    setControls(w, {1, false});
    // The operator deletes the trace as soon as the window lets him (the next event after the
    // read's end), while its curves are built.
    bool removedWhileBuilt = false, removed = false;
    connect(
        &w, &ProfileAnalisisWidget::unlockButtons, this,
        [&] {
            removedWhileBuilt = w.plotMain->replotsHeld();
            // A main trace leaves with its repeats: each is looked up again before it is removed.
            QList<int> profiles;
            for (AbstractTrace* t : SessionInsides::traces(w.session()).values())
                if (t->getType() == AT_PROFILE)
                    profiles << t->id;
            for (int id : profiles)
                for (AbstractTrace* t : SessionInsides::traces(w.session()).values())
                    if (t->id == id) {
                        w.traceList()->removeTrace(t);
                        break;
                    }
            removed = true;
        },
        Qt::QueuedConnection);
    w.setDataProvider(new FileDataProvider(path));
    w.startReading(AT_PROFILE);
    QTRY_VERIFY_WITH_TIMEOUT(removed, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!w.plotMain->replotsHeld(), kWait);
    if (!removedWhileBuilt)
        QSKIP("the curves were shown before the trace could be removed");
    QVERIFY(SessionInsides::traces(w.session()).values().isEmpty());
    QVERIFY(w.graphHolders.isEmpty());
    QCOMPARE(w.plotMain->curveCount(), 0);
}

QTEST_MAIN(TstProfileModeSwitch)
#include "tst_profilemodeswitch.moc"
