// Guards the parameter jobs of long traces against computing the same values twice (a job
// started at a read's end and asked for again by the table), against a job from older inputs
// counting as the newest, and against values other than those computed on the spot.
#include "constants.h"
#include "paramjobs.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracestore.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace
{

constexpr int kWait = 60000;

ProfileTrace* longTrace(TraceStore& store)
{
    auto* t = new ProfileTrace();
    t->setType(AT_PROFILE);
    t->filter = 800;
    store.add(t);
    TraceData batch{QVector<double>(), QVector<double>()};
    for (int i = 0; i < ParamJobs::kAwayFrom + 1000; ++i) {
        batch[0] << i * 0.5;
        batch[1] << 2 * std::sin(i / 300.0) + 0.3 * std::sin(i / 11.0);
    }
    t->appendPoints(batch);
    return t;
}

} // namespace

class TstParamJobs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Settings& s = Settings::instance();
        s.enabledParams = {{0, QStringLiteral("Ra")}, {1, QStringLiteral("Wa")}, {2, QStringLiteral("RSm")}};
        s.enabled_params_count = 3;
    }
    void sameInputsOneJob();
};

void TstParamJobs::sameInputsOneJob()
{
    TraceStore store;
    ProfileTrace* t = longTrace(store);
    ParamJobs jobs(store);
    QSignalSpy done(&jobs, &ParamJobs::done);

    // Asked twice from the same inputs: one job, whose end is the newest.
    jobs.start(t->id);
    jobs.start(t->id);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(1).toBool(), true);
    QVERIFY(t->paramsCurrent());
    const QMap<QString, ProfileParamValue> kept = t->params();
    ProfileTrace* same = longTrace(store);
    for (const QString& name : kept.keys())
        QCOMPARE(kept.value(name).values, same->params().value(name).values);

    // Inputs changed between two asks: two jobs, the first no longer the newest.
    jobs.start(t->id);
    t->medianFilterEnabled = true;
    jobs.start(t->id);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, kWait);
    QCOMPARE(int(done.at(1).at(1).toBool()) + int(done.at(2).at(1).toBool()), 1);
    QVERIFY(t->paramsCurrent());
}

QTEST_GUILESS_MAIN(TstParamJobs)
#include "tst_paramjobs.moc"
