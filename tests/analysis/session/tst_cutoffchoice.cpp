// Guards the automatic cut-off choice: proposals, the stop on repeats, the question and its stored answer,
// profile traces only, a trace gone while asked, parameters left at the old cut-off, and cut-offs
// allowed by the shown profile's length instead of the measured one.
#include "constants.h"
#include "cutoffchoice.h"
#include "profilesession.h"
#include "profiletrace.h"
#include "sessioninsides.h"
#include "settings.h"

#include <QSettings>
#include <QtTest>

#include <cmath>

namespace
{

void resetSettings(int index = 2)
{
    Settings& s = Settings::instance();
    s.spinbox_filter_length_index = index;
    s.standartisation_value = 0;
    s.is_ask_before_change_filter = true;
    s.is_accept_filter = true;
}

// A finished profile trace in a session, with the settings of a fresh start and the panel's
// cut-off at table position `index` (2: 800 µm); the window's questions answered by the test.
struct ProfileScene {
    explicit ProfileScene(int index = 2, double length = 20000, int type = AT_PROFILE, double amplitude = 0.2)
    {
        resetSettings(index);
        // A sine profile: Ra = 2·amplitude/π for wavelengths well inside the cut-off; by
        // default Ra ≈ 0.127 µm: 250 µm by the standard.
        trace = new ProfileTrace();
        trace->setType(type);
        for (double x = 0; x <= length; x += 1) {
            QVector<double> point{x, amplitude * std::sin(2 * M_PI * x / 50)};
            trace->appendPoint(point);
        }
        trace->postProcess();
        SessionInsides::store(session).add(trace);
        id = trace->id;
        ProfileSession::WindowPrompts prompts;
        prompts.cutoffChange = [this](int cutoff) {
            asked << cutoff;
            if (whileAsked)
                whileAsked();
            return answer;
        };
        prompts.panelCutoff = [this](int index) { panelIndices << index; };
        session.setWindowPrompts(prompts);
    }
    bool choose() { return session.chooseCutoff(id, ProfileSession::ReadEnd()); }

    ProfileSession session;
    ProfileTrace* trace = nullptr;
    int id = -1;
    CutoffChoice::Answer answer{true, false};
    std::function<void()> whileAsked;
    QVector<int> asked;
    QVector<int> panelIndices;
};

} // namespace

class TestCutoffChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The Ra chosen by is the one the operator reads: three decimals, so 0.0996 shown as 0.100
    // lies in the class from 0.1 on.
    void raOfParamValue_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("ra");
        const int computed = ProfileParamValue::Computed;
        QTest::newRow("plain") << computed << QVector<double>{1.2344} << 1.234;
        QTest::newRow("rounded up to a class edge") << computed << QVector<double>{0.0996} << 0.1;
        QTest::newRow("shown as zero") << computed << QVector<double>{0.0004} << 0.0;
        QTest::newRow("too short") << int(ProfileParamValue::TooShort) << QVector<double>{} << 0.0;
        QTest::newRow("no value") << int(ProfileParamValue::NoValue) << QVector<double>{} << 0.0;
        QTest::newRow("mean of repeats") << computed << QVector<double>{0.9, 1.1} << 0.0;
    }
    void raOfParamValue()
    {
        QFETCH(int, state);
        QFETCH(QVector<double>, values);
        QFETCH(double, ra);
        ProfileParamValue v;
        v.state = ProfileParamValue::State(state);
        v.values = values;
        QCOMPARE(CutoffChoice::raOf(v), ra);
    }

    void proposals_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("standard");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("proposal");
        QTest::newRow("1000 µm, standard 800: 250") << 1000.0 << 800 << 2500 << 250;
        QTest::newRow("standard 0: shortest allowed") << 20000.0 << 0 << 800 << 80;
        QTest::newRow("allowed as is") << 20000.0 << 8000 << 800 << 8000;
        QTest::newRow("exactly two cut-offs long") << 5000.0 << 2500 << 800 << 2500;
        QTest::newRow("none allowed: current") << 100.0 << 800 << 2500 << 2500;
        QTest::newRow("tie: the longer") << 600.0 << 165 << 80 << 250;
    }
    void proposals()
    {
        QFETCH(double, length);
        QFETCH(int, standard);
        QFETCH(int, current);
        QFETCH(int, proposal);
        const QVector<double> table{8000, 2500, 800, 250, 80};
        QCOMPARE(CutoffChoice::proposeCutoff(standard, CutoffChoice::allowedCutoffs(length, table), current),
                 proposal);
    }

    void runStopsOnRepeats_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QVector<int>>("standards"); // standard cut-off for the Ra at each step
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QVector<int>>("applied");
        QTest::newRow("alternating: two changes")
            << 2500 << QVector<int>{800, 250, 800} << true << QVector<int>{800, 250};
        QTest::newRow("same as current") << 800 << QVector<int>{800} << true << QVector<int>{};
        QTest::newRow("refused") << 800 << QVector<int>{250} << false << QVector<int>{};
        QTest::newRow("walks to stable")
            << 8000 << QVector<int>{2500, 800, 800} << true << QVector<int>{2500, 800};
        QTest::newRow("Ra 0 ends at once") << 800 << QVector<int>{} << true << QVector<int>{};
    }
    void runStopsOnRepeats()
    {
        QFETCH(int, current);
        QFETCH(QVector<int>, standards);
        QFETCH(bool, approve);
        QFETCH(QVector<int>, applied);
        const QVector<double> table{8000, 2500, 800, 250, 80};
        int step = 0;
        QVector<int> done;
        CutoffChoice::Hooks hooks;
        hooks.ra = [&](int) { return step < standards.size() ? 1.0 : 0.0; };
        hooks.standard = [&](double) { return standards.at(step++); };
        hooks.approve = [&](int) { return approve; };
        hooks.apply = [&](int index, int cutoff) {
            QCOMPARE(int(table.at(index)), cutoff);
            done << cutoff;
        };
        CutoffChoice::run(current, 20000, table, hooks);
        QCOMPARE(done, applied);
    }

    void askedAndChangedOnThePanel()
    {
        Settings& s = Settings::instance();
        const QMap<int, QString> enabled = s.enabledParams;
        const int enabledCount = s.enabled_params_count;
        s.enabledParams = {{0, "Ra"}};
        s.enabled_params_count = 1;
        ProfileScene scene;
        QVERIFY(scene.choose());
        QCOMPARE(scene.asked, QVector<int>{250});
        QCOMPARE(scene.panelIndices, QVector<int>{3});
        QCOMPARE(scene.trace->filter, 250.0);
        // The parameters shown (and put in the protocol) are those of the new cut-off.
        const QString ra = scene.trace->paramText("Ra");
        QVERIFY(!ra.isEmpty());
        QCOMPARE(ra, scene.trace->calculateParamValue("Ra", 250.0));
        QVERIFY(Settings::instance().is_ask_before_change_filter);
        s.enabledParams = enabled;
        s.enabled_params_count = enabledCount;
    }

    void traceGoneWhileAsking()
    {
        ProfileScene scene;
        scene.answer = {true, true};
        scene.whileAsked = [&scene] {
            SessionInsides::store(scene.session).remove(scene.id);
        }; // the operator removed it meanwhile
        QVERIFY(!scene.choose());
        QCOMPARE(scene.asked.size(), 1);
        QVERIFY(scene.panelIndices.isEmpty());
        // Its answer is not kept either.
        QVERIFY(Settings::instance().is_ask_before_change_filter);
    }

    void storedRefusalEndsTheQuestions()
    {
        ProfileScene scene;
        scene.answer = {false, true};
        QVERIFY(!scene.choose());
        QCOMPARE(scene.asked.size(), 1);
        QVERIFY(scene.panelIndices.isEmpty());
        QVERIFY(!Settings::instance().is_ask_before_change_filter);
        QVERIFY(!Settings::instance().is_accept_filter);
        QSettings file("settings.ini", QSettings::IniFormat);
        QCOMPARE(file.value("preferenses/is_ask_before_change_filter").toBool(), false);
        QCOMPARE(file.value("preferenses/is_accept_filter").toBool(), false);

        scene.answer = {true, false};
        QVERIFY(!scene.choose());
        QCOMPARE(scene.asked.size(), 1);
        QVERIFY(scene.panelIndices.isEmpty());
        QCOMPARE(scene.trace->filter, 800.0);
    }

    void storedAcceptChangesWithoutAsking()
    {
        ProfileScene scene;
        Settings::instance().is_ask_before_change_filter = false;
        QVERIFY(scene.choose());
        QVERIFY(scene.asked.isEmpty());
        QCOMPARE(scene.panelIndices, QVector<int>{3});
    }

    void leftAlone_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("index");
        // A file's trace is never offered the choice (the window asks only after a live read).
        QTest::newRow("contour trace") << int(AT_CONTOUR) << 20000.0 << 2;
        QTest::newRow("contour profile trace") << int(AT_CONTOUR_PROFILE) << 20000.0 << 2;
        QTest::newRow("too short for any parameter") << int(AT_PROFILE) << 1000.0 << 2;
        QTest::newRow("index out of the table") << int(AT_PROFILE) << 20000.0 << 7;
    }
    void leftAlone()
    {
        QFETCH(int, type);
        QFETCH(double, length);
        QFETCH(int, index);
        ProfileScene scene(index, length, type);
        QVERIFY(!scene.choose());
        QVERIFY(scene.asked.isEmpty());
        QVERIFY(scene.panelIndices.isEmpty());
        QCOMPARE(scene.trace->filter, 800.0);
    }

    // The choice allows the cut-offs of the stretch measured, whatever profile is shown: a
    // 1.7 mm trace allows 0.8 mm in every display mode (its roughness profile at 0.25 mm is
    // 1.45 mm long).
    void allowedByTheMeasuredLength()
    {
        ProfileScene scene(3, 1700, AT_PROFILE, 1.0); // Ra ≈ 0.64 µm: 0.8 mm by the standard
        scene.trace->filter = 250;
        ProcessingControls roughness;
        roughness.profileMode = 1;
        installProcessingChain(scene.trace, processingChain(AT_PROFILE, roughness, 250));
        scene.trace->reprocess();
        QVERIFY(scene.trace->length() < 1600);
        QVERIFY(scene.choose());
        QCOMPARE(scene.asked, QVector<int>{800});
        QCOMPARE(scene.trace->filter, 800.0);
    }
};

QTEST_GUILESS_MAIN(TestCutoffChoice)
#include "tst_cutoffchoice.moc"
