// Guards the automatic cut-off choice: proposals, the stop on repeats, the question and its stored answer,
// live traces only, the key filter left as found, and parameters left at the old cut-off.
#include "cutoffchoice.h"
#include "profilefixture.h"
#include "tracegraphsholder.h"

#include <settings.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace
{

// Answers the next question box as soon as it is open and records what it saw.
struct QuestionAnswerer {
    // A 5 ms timer polls for the box, because the box's exec blocks the call under test. The
    // polling runs inside that nested event loop.
    QuestionAnswerer(bool yes, bool tick, QObject* keys) : yes(yes), tick(tick), keys(keys)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(5);
    }
    void poll()
    {
        // Ticks before the box opens find no modal message box and return without doing anything.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer stops at the first box, so each answerer answers at most one question, and
        // asked records whether it happened.
        timer.stop();
        ++asked;
        title = box->windowTitle();
        text = box->text();
        // The key receiver's blocked state is recorded while the box is open, for the test to
        // compare with the state afterwards.
        keysBlocked = keys && keys->signalsBlocked();
        defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
        yesText = box->button(QMessageBox::Yes)->text();
        noText = box->button(QMessageBox::No)->text();
        checkText = box->checkBox() ? box->checkBox()->text() : QString();
        // The box has no check box in some cases, so tick is applied only when one is present.
        if (box->checkBox())
            box->checkBox()->setChecked(tick);
        // Clicking the chosen button ends the box's exec and lets the code under test continue.
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    }
    bool yes, tick;
    QObject* keys;
    QTimer timer;
    // If no box ever appears, asked stays 0, which is how the tests check that no question was
    // asked.
    int asked = 0;
    bool keysBlocked = false, defaultIsYes = false;
    QString title, text, yesText, noText, checkText;
};

// A sine profile: Ra = 2·amplitude/π for wavelengths well inside the cut-off.
std::unique_ptr<ProfileTrace> sineTrace(double length, double amplitude, double wavelength,
                                        int type = AT_PROFILE)
{
    QVector<double> xs, ys;
    // One sample per unit of length, from 0 up to and including length: 20000 gives 20001 points.
    for (double x = 0; x <= length; x += 1) {
        xs << x;
        ys << amplitude * std::sin(2 * M_PI * x / wavelength);
    }
    return makeProfileTrace(xs, ys, type);
}

void resetSettings(int index = 2)
{
    // Settings is a single shared instance, so every scene resets it rather than inheriting what
    // an earlier test left behind.
    Settings& s = Settings::instance();
    s.spinbox_filter_length_index = index;
    s.standartisation_value = 0;
    // Asking is on and accepting is on, which is the state in which a question is expected.
    s.is_ask_before_change_filter = true;
    s.is_accept_filter = true;
}

// A finished profile trace on the window's plots, with the settings of a fresh start and the
// cut-off at table position `index` (2: 800 µm).
struct ProfileScene {
    explicit ProfileScene(int index = 2, double length = 20000, int type = AT_PROFILE)
    {
        resetSettings(index);
        // An amplitude of 0.2 gives Ra = 2·0.2/π ≈ 0.127. The wavelength of 50 sits well inside
        // the cut-offs in the table.
        trace = sineTrace(length, 0.2, 50, type); // Ra ≈ 0.127 µm: 250 µm by the standard
        // The holder draws the trace on the fake window's three plots and is the object whose
        // adjustCutoff the tests call.
        holder = std::make_unique<TraceGraphsHolder>(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
    }
    FakeProfileWindow w;
    std::unique_ptr<ProfileTrace> trace;
    std::unique_ptr<TraceGraphsHolder> holder;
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
        // Ra is cut to three decimals, so 1.2344 gives 1.234.
        QTest::newRow("plain") << computed << QVector<double>{1.2344} << 1.234;
        QTest::newRow("rounded up to a class edge") << computed << QVector<double>{0.0996} << 0.1;
        // 0.0004 rounds to 0.000, so the Ra counts as 0.
        QTest::newRow("shown as zero") << computed << QVector<double>{0.0004} << 0.0;
        QTest::newRow("too short") << int(ProfileParamValue::TooShort) << QVector<double>{} << 0.0;
        QTest::newRow("no value") << int(ProfileParamValue::NoValue) << QVector<double>{} << 0.0;
        // A value with more than one repeat yields 0, as the states with no value do.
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
        // A cut-off is allowed when the length is at least twice the cut-off. For 1000 µm, 800 is
        // not allowed (1600 > 1000), but 250 is (500 ≤ 1000), so 250 is proposed.
        QTest::newRow("1000 µm, standard 800: 250") << 1000.0 << 800 << 2500 << 250;
        QTest::newRow("standard 0: shortest allowed") << 20000.0 << 0 << 800 << 80;
        QTest::newRow("allowed as is") << 20000.0 << 8000 << 800 << 8000;
        QTest::newRow("exactly two cut-offs long") << 5000.0 << 2500 << 800 << 2500;
        // At 100 µm even 80 needs 160, so nothing is allowed and the current 2500 stays.
        QTest::newRow("none allowed: current") << 100.0 << 800 << 2500 << 2500;
        // 600 allows 250 and 80. 165 lies 85 from each, and the tie goes to the longer one, 250.
        QTest::newRow("tie: the longer") << 600.0 << 165 << 80 << 250;
    }
    void proposals()
    {
        QFETCH(double, length);
        QFETCH(int, standard);
        QFETCH(int, current);
        QFETCH(int, proposal);
        // The table runs from the longest cut-off to the shortest, and apply receives indices into
        // it.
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
        // Ra stays 1 while standards remain and drops to 0 after, and an Ra of 0 ends the run. So
        // the list length bounds the number of steps.
        hooks.ra = [&](int) { return step < standards.size() ? 1.0 : 0.0; };
        // Each standard lookup consumes one entry, so the entries are used in step order.
        hooks.standard = [&](double) { return standards.at(step++); };
        hooks.approve = [&](int) { return approve; };
        hooks.apply = [&](int index, int cutoff) {
            // The index passed to apply must point at the same cut-off in the table.
            QCOMPARE(int(table.at(index)), cutoff);
            done << cutoff;
        };
        // A length of 20000 allows every cut-off in the table, since even 8000 needs only 16000.
        CutoffChoice::run(current, 20000, table, hooks);
        // In the alternating case, 2500 goes to 800 and then to 250. The next standard, 800, has
        // already been applied, so the run stops there instead of looping.
        QCOMPARE(done, applied);
    }

    void askedAndChangedOnTheInstrument_data()
    {
        QTest::addColumn<bool>("blockedBefore");
        QTest::newRow("profile tab: filter live") << false;
        QTest::newRow("contour tab: filter blocked") << true;
    }
    void askedAndChangedOnTheInstrument()
    {
        QFETCH(bool, blockedBefore);
        Settings& s = Settings::instance();
        // The enabled parameters are saved here and restored at the end, because Settings outlives
        // this test.
        const QMap<int, QString> enabled = s.enabledParams;
        const int enabledCount = s.enabled_params_count;
        s.enabledParams = {{0, "Ra"}};
        s.enabled_params_count = 1;
        ProfileScene scene;
        FakeProfileWindow& w = scene.w;
        // The receiver starts blocked or unblocked, as the chosen tab would leave it.
        w.keys.blockSignals(blockedBefore);
        QuestionAnswerer answer(true, false, &w.keys);
        // The Ra of about 0.127 µm maps to 250 µm, which differs from the 800 µm in use, so a
        // question is expected.
        scene.holder->adjustCutoff(true);
        QCOMPARE(answer.asked, 1);
        QCOMPARE(answer.title, QString("Изменение фильтра"));
        QCOMPARE(answer.text,
                 QString("Согласно текущему стандарту выбранный фильтр не соответствует измерению. "
                         "Сменить фильтр на 0.250 мм?"));
        QVERIFY(answer.defaultIsYes);
        QCOMPARE(answer.yesText, QString("Да"));
        QCOMPARE(answer.noText, QString("Нет"));
        QCOMPARE(answer.checkText, QString("Автоматически менять фильтр"));
        // The key receiver is blocked while the question is open and restored afterwards to its
        // state before the call.
        QVERIFY(answer.keysBlocked);
        QCOMPARE(w.keys.signalsBlocked(), blockedBefore); // left as it was found
        // Index 3 in the table is 250 µm.
        QCOMPARE(w.filterIndices, QVector<int>{3});
        QCOMPARE(scene.trace->filter, 250.0);
        // The parameters shown (and put in the protocol) are those of the new cut-off.
        const QString ra = scene.trace->paramText("Ra");
        QVERIFY(!ra.isEmpty());
        // The shown Ra must equal a fresh calculation at the new 250 µm cut-off.
        QCOMPARE(ra, scene.trace->calculateParamValue("Ra", 250.0));
        // The box was left unticked, so the ask setting keeps its value.
        QVERIFY(Settings::instance().is_ask_before_change_filter);
        s.enabledParams = enabled;
        s.enabled_params_count = enabledCount;
    }

    void holderGoneWhileAsking()
    {
        ProfileScene scene;
        FakeProfileWindow& w = scene.w;
        // release keeps the unique_ptr from deleting the holder a second time after the timer
        // deletes it.
        TraceGraphsHolder* holder = scene.holder.release(); // deleted while the question is open
        QTimer timer;
        int asked = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer.stop();
            ++asked;
            // The holder is deleted while its own question is still open. The Yes click that
            // follows must not apply anything.
            delete holder; // the window dropped the trace meanwhile
            box->button(QMessageBox::Yes)->click();
        });
        timer.start(5);
        holder->adjustCutoff(true);
        QCOMPARE(asked, 1);
        // With the holder gone, no filter change happens and the receiver is no longer blocked.
        QVERIFY(w.filterIndices.isEmpty());
        QVERIFY(!w.keys.signalsBlocked());
        // Deleting the holder removed its curves from the profile plot.
        QCOMPARE(w.profile.plottableCount(), 0);
    }

    void storedRefusalEndsTheQuestions()
    {
        ProfileScene scene;
        FakeProfileWindow& w = scene.w;
        {
            // The scope ends this answerer before the next one starts polling.
            QuestionAnswerer answer(false, true, &w.keys);
            scene.holder->adjustCutoff(true);
            QCOMPARE(answer.asked, 1);
        }
        QVERIFY(w.filterIndices.isEmpty());
        // Refusing with the box ticked stores both flags as false, in memory and in settings.ini
        // under the preferenses group.
        QVERIFY(!Settings::instance().is_ask_before_change_filter);
        QVERIFY(!Settings::instance().is_accept_filter);
        QSettings file("settings.ini", QSettings::IniFormat);
        QCOMPARE(file.value("preferenses/is_ask_before_change_filter").toBool(), false);
        QCOMPARE(file.value("preferenses/is_accept_filter").toBool(), false);

        QuestionAnswerer none(true, false, &w.keys);
        scene.holder->adjustCutoff(true);
        // Pending events are processed, so a box opened later would still be seen and counted.
        QCoreApplication::processEvents();
        QCOMPARE(none.asked, 0);
        QVERIFY(w.filterIndices.isEmpty());
    }

    void storedAcceptChangesWithoutAsking()
    {
        ProfileScene scene;
        // With asking off and accepting still on, the change is made without any question.
        Settings::instance().is_ask_before_change_filter = false;
        QuestionAnswerer none(true, false, &scene.w.keys);
        scene.holder->adjustCutoff(true);
        QCOMPARE(none.asked, 0);
        QCOMPARE(scene.w.filterIndices, QVector<int>{3});
    }

    void leftAlone_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("index");
        // Only a live trace is adjusted, so a trace from a file is left alone.
        QTest::newRow("file trace") << false << int(AT_PROFILE) << 20000.0 << 2;
        // Both contour trace types are excluded even when the trace is live.
        QTest::newRow("contour trace") << true << int(AT_CONTOUR) << 20000.0 << 2;
        QTest::newRow("contour profile trace") << true << int(AT_CONTOUR_PROFILE) << 20000.0 << 2;
        // A trace of 1000 µm is too short for any parameter, so there is no Ra to act on.
        QTest::newRow("too short for any parameter") << true << int(AT_PROFILE) << 1000.0 << 2;
        // Position 7 lies outside the five-entry table.
        QTest::newRow("index out of the table") << true << int(AT_PROFILE) << 20000.0 << 7;
    }
    void leftAlone()
    {
        QFETCH(bool, live);
        QFETCH(int, type);
        QFETCH(double, length);
        QFETCH(int, index);
        ProfileScene scene(index, length, type);
        QuestionAnswerer none(true, false, &scene.w.keys);
        scene.holder->adjustCutoff(live);
        QCoreApplication::processEvents();
        QCOMPARE(none.asked, 0);
        QVERIFY(scene.w.filterIndices.isEmpty());
        // In each case the trace keeps its 800 µm filter.
        QCOMPARE(scene.trace->filter, 800.0);
    }
};

QTEST_MAIN(TestCutoffChoice)
#include "tst_cutoffchoice.moc"
