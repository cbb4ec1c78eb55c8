// Guards the profile window against chains lost at a rebuild or at another cut-off than the trace's
// (the curve and its length beside values of another filter), misplotted or
// lost points, automatic copies written for the wrong traces, reads that stay locked after an
// error, wrong hand-overs, deletions that leave files stale, and traces deleted or converted twice
// under the operator's feet, traces used after the demonstration cycle deleted them during a
// dialog, refused deletions that still delete repeats, repeats left unreachable, cut traces
// silently written over their files (also by a recorded repeat), entries misnamed, misdated or left
// by unreadable files, a failed open that changes the window, failed writes left unreported, a save
// that asks about another file than the one it writes, copies stating an old cut-off, tick
// labels that repeat (0,004 / 0,003 / 0,003 …) on a profile cut to a few micrometres, a file's
// unread lines or outside changes dropped unasked, a failure at closing left silent, a cut landing
// on a hidden trace or leaving its repeats whole, an entry naming a file no longer written, repeats
// that cannot be told apart, a trace deleted before its read's start was handled, and a save
// dialog that lists no trace file or names a file the trace no longer belongs to.
#include "analisyswidget.h"
#include "coefficientblock.h"
#include "contourtrace.h"
#include "curvesaway.h"
#include "device.h"
#include "devicecontrolwidget.h"
#include "devicedataprovider.h"
#include "fasttiming.h"
#include "filedataprovider.h"
#include "holdingtab.h"
#include "logger.h"
#include "plotwidget.h"
#include "processingchain.h"
#include "profileanalisiswidget.h"
#include "profiletrace.h"
#include "sessioninsides.h"
#include "settings.h"
#include "simulatedinstrument.h"
#include "suffixaxisticker.h"
#include "testfiles.h"
#include "ticklabels.h"
#include "tracecurve.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "tracelistrules.h"
#include "ui_devicecontrolwidget.h"
#include "ui_profileanalisiswidget.h"
#include "ui_tracelist.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtTest>

#include <cmath>
#include <numeric>
#include <thread>

Q_DECLARE_METATYPE(AbstractTrace*)
Q_DECLARE_METATYPE(TraceRef)

namespace
{

constexpr int kWait = 15000;

// The profile window with its boxes and save dialog answered by the test.
class Window : public ProfileAnalisisWidget
{
public:
    Window()
        : ProfileAnalisisWidget(
              nullptr, [] { return std::vector<PortDescription>{}; }, quietTiming())
    {
    }
    Window(PortEnumerator ports, DeviceTiming timing)
        : ProfileAnalisisWidget(nullptr, std::move(ports), timing)
    {
    }

    QStringList boxes; // "kind|title|text"
    QStringList saveAnswers;
    QStringList saveCaptions;
    QStringList saveSuggestions;
    QStringList saveFilters;
    bool realSaveDialog = false;  // the window's own dialog, answered by the test's timer
    QList<int> boxesAtSaveDialog; // how many boxes had been shown when each save dialog opened
    // The save dialog runs the events queued meanwhile, as a real modal dialog's loop does.
    bool eventsInSaveDialog = false;
    QStringList questions; // "title|text|yes|no"
    QList<bool> answers;   // given in order; yes once they run out

protected:
    void showWarning(const QString& title, const QString& text) override
    {
        boxes << QStringLiteral("warning|%1|%2").arg(title, text);
    }
    void showCritical(const QString& title, const QString& text) override
    {
        boxes << QStringLiteral("critical|%1|%2").arg(title, text);
    }
    bool askQuestion(const QString& title, const QString& text, const QString& yes,
                     const QString& no) override
    {
        questions << QStringList{title, text, yes, no}.join('|');
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QString askSaveFileName(const QString& caption, const QString& suggested, const QString& filter) override
    {
        saveCaptions << caption;
        saveSuggestions << suggested;
        saveFilters << filter;
        if (realSaveDialog)
            return ProfileAnalisisWidget::askSaveFileName(caption, suggested, filter);
        boxesAtSaveDialog << boxes.size();
        if (eventsInSaveDialog)
            QCoreApplication::processEvents();
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
};

// A source whose steps the test scripts; `body` runs on the reading task.
class ScriptedProvider : public DataProvider
{
public:
    ScriptedProvider(QString name, bool live) : DataProvider(std::move(name)), m_live(live) {}
    ~ScriptedProvider() override
    {
        gate.release(1000);
        stopAndWait();
    }
    bool isLive() const override { return m_live; }
    // The script fills the trace as a source does.
    using DataProvider::traceToFill;

    std::function<void(ScriptedProvider*)> onPrepare;
    std::function<void(ScriptedProvider*)> body;
    QSemaphore gate;

protected:
    void prepare() override
    {
        if (onPrepare)
            onPrepare(this);
    }
    bool obtainData() override
    {
        if (body)
            body(this);
        return true;
    }

private:
    bool m_live;
};

// Starts `p` on a new trace of `type` and waits for the end of the read and of its task: the
// task returns only after its last signal, and until then its trace counts as being read (on a
// loaded machine a deletion right after the read was refused as such).
bool read(Window& w, DataProvider* p, int type)
{
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    w.setDataProvider(p);
    w.startReading(type);
    if (!done.wait(zn::test::waitLimit(kWait)) && done.isEmpty())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!p->isFinished() && waited.elapsed() < zn::test::waitLimit(kWait))
        QTest::qWait(5);
    return p->isFinished();
}

bool readFile(Window& w, const QString& path, int type)
{
    return read(w, new FileDataProvider(path), type);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A profile of `points` points 1 µm apart: a 300 µm wave of amplitude 2 µm on a slope.
QByteArray profileRows(int points, double phase = 0)
{
    QByteArray out;
    for (int i = 0; i < points; ++i)
        out += QByteArray::number(i) + '\t' +
               QByteArray::number(5 + 2 * std::sin(i / 300.0 * 2 * M_PI + phase) + 0.001 * i, 'g', 12) +
               "\t\n";
    return out;
}

// A profile trace file with `repeats` additional sections.
QByteArray profileFile(int points, int repeats)
{
    QByteArray out = "trace_type:PROFILE\nspeed:0.5\nfilter:2500\ncontroler_name:Q\n"
                     "creation_date:05-03-2025 09:07:02\naddittional_trace_count:" +
                     QByteArray::number(repeats) + "\npoint_count:" + QByteArray::number(points) + "\n" +
                     profileRows(points);
    for (int r = 0; r < repeats; ++r)
        out +=
            "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:2500\npoint_count:" + QByteArray::number(points) +
            "\n" + profileRows(points, r + 1);
    return out;
}

// Two columns of a contour: x 0 … (n − 1)·10 µm, a bump in the middle.
QVector<QVector<double>> contourColumns(int n)
{
    QVector<double> x, y;
    for (int i = 0; i < n; ++i) {
        x << i * 10.0;
        y << 100.0 + 50.0 * std::exp(-std::pow((i - n / 2) / 40.0, 2));
    }
    return {x, y};
}

// A live source (its name holds "COM") recording a profile of `points` points 1 µm apart: a
// 300 µm wave of 2 µm.
ScriptedProvider* liveProfile(int points, double phase = 0)
{
    auto* p = new ScriptedProvider(QStringLiteral("COM7"), true);
    p->body = [points, phase](ScriptedProvider* s) {
        for (int i = 0; i < points; ++i) {
            QVector<double> v{double(i), 5 + 2 * std::sin(i / 300.0 * 2 * M_PI + phase)};
            s->traceToFill()->appendPoint(v);
        }
    };
    return p;
}

// The file writes asked for so far have ended and their results were handled.
void settle(Window& w)
{
    w.session().waitForWrites();
}

TraceData working(AbstractTrace* t)
{
    return *t->getData();
}

// A profile file of `mm` mm, a point a micrometre, at cut-off `filter` (µm), with `repeats`
// repeat sections at `repeatFilter`: waves of 100, 400 and 1500 µm on a slope.
QByteArray ownCutoffFile(int mm, int filter, int repeats = 0, int repeatFilter = 0)
{
    auto rows = [mm](double phase) {
        QByteArray out;
        for (int i = 0; i <= mm * 1000; ++i) {
            const double y = 0.5 * std::sin(i / 100.0 * 2 * M_PI + phase) +
                             2 * std::sin(i / 400.0 * 2 * M_PI) + 4 * std::sin(i / 1500.0 * 2 * M_PI) +
                             0.002 * i;
            out += QByteArray::number(i) + '\t' + QByteArray::number(y, 'g', 12) + "\t\n";
        }
        return out;
    };
    const QByteArray count = QByteArray::number(mm * 1000 + 1);
    QByteArray out = "trace_type:PROFILE\nspeed:0.5\nfilter:" + QByteArray::number(filter) +
                     "\naddittional_trace_count:" + QByteArray::number(repeats) + "\npoint_count:" + count +
                     "\n" + rows(0);
    for (int r = 0; r < repeats; ++r)
        out += "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:" + QByteArray::number(repeatFilter) +
               "\npoint_count:" + count + "\n" + rows(r + 1);
    return out;
}

// Gaussian smoothing of `y` (1 µm a point) at cut-off λ (µm) by direct convolution, the
// weighting function of the standard's profile filter, at point i.
double smoothedAt(const QVector<double>& y, int i, double lambda)
{
    const double a = 0.4697 * lambda;
    const int reach = int(3 * a);
    double sum = 0, weights = 0;
    for (int k = std::max(0, i - reach); k <= std::min(y.size() - 1, i + reach); ++k) {
        const double w = std::exp(-M_PI * std::pow((k - i) / a, 2));
        sum += w * y.at(k);
        weights += w;
    }
    return sum / weights;
}

// The largest difference between the curve's heights (µm, keys in mm) and an independent
// waviness profile of the raw heights at cut-off λc (the band between λc and 2λc) over the points
// at least 2λc from both ends, both taken about their mean there; NaN when the curve lacks one.
double wavinessMismatch(const QCPCurve* curve, const QVector<double>& rawY, double lambda)
{
    QVector<double> shown, expected;
    const int from = int(2 * lambda), to = rawY.size() - 1 - int(2 * lambda);
    QHash<int, double> byX;
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
        byX.insert(int(std::lround(it->key * 1000)), it->value * 1000);
    for (int i = from; i <= to; ++i) {
        if (!byX.contains(i))
            return std::nan("");
        shown << byX.value(i);
        expected << smoothedAt(rawY, i, lambda) - smoothedAt(rawY, i, 2 * lambda);
    }
    const double shownMean = std::accumulate(shown.begin(), shown.end(), 0.0) / shown.size();
    const double expectedMean = std::accumulate(expected.begin(), expected.end(), 0.0) / expected.size();
    double worst = 0;
    for (int i = 0; i < shown.size(); ++i)
        worst = std::max(worst, std::abs((shown[i] - shownMean) - (expected[i] - expectedMean)));
    return worst;
}

QVector<double> rawHeights(AbstractTrace* t)
{
    return t->rawCopy().value(1);
}

} // namespace

class TstProfileWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void rebuildKeepsTheCreationOrder();
    void cutoffChangedByTheListFiltersThatTrace();
    void fileWithRepeats();
    void emptyMainWithRepeatsOpens();
    void focusAfterARead();
    void busyWhileTheNewPictureIsMade();
    void batchesScaledClampedAndEarlyBatchIgnored();
    void liveTraceSavedAndFileTraceNot();
    void liveTraceWithThePlugPulled();
    void errorBoxThenUnlocked();
    void handOver();
    void deletionRewritesTheParentFile();
    void oldestTraceRemovedByTheDemonstrationCycle();
    void saveDialogsPerMainTrace();
    void toolbarModes();
    void plotsUnitsAndLevelLine();
    void longTraceTakesTheUnitAway();
    void failedSaveToldBeforeTheNextDialog();
    void straightenedCurveInsideItsRange();
    void tickLabelsOfACutProfile_data();
    void tickLabelsOfACutProfile();
    void settingsWrittenAndLogged();
    void deviceTypeAndStoredAngle();
    void joinedTraceKeepsItsPoints();
    void heldTraceIsNotDeleted();
    void saveDialogOutlivesItsTrace();
    void heldTraceKeepsItsRepeats();
    void heldRepeatKeepsItsParent();
    void demonstrationCycleSkipsHeldTraces();
    void cutTraceAsksBeforeItsFileIsRewritten();
    void closingAsksAboutWindowOnlyWork();
    void entryNamedByItsFile();
    void unreadableFileLeavesNothing_data();
    void unreadableFileLeavesNothing();
    void replacedSourceDeletedAfterItsTask();
    void repeatRecordedOntoACutTraceAsksFirst();
    void automaticCopyStatesTheChosenCutoff();
    void saveAsksAboutThePathWritten();
    void failedWritesAreReported();
    void failedOpenLeavesTheWindowAsItWas_data();
    void failedOpenLeavesTheWindowAsItWas();
    void fileContentBeyondWhatWasReadIsAsked_data();
    void fileContentBeyondWhatWasReadIsAsked();
    void failedWriteAtClosingIsReported();
    void cutActsOnVisibleCurvesOnly();
    void cutLandsOnTheSelectedOfOverlappingCurves();
    void cutTakesTheRepeatsAlong();
    void entryNamesTheFileWrittenTo();
    void saveDialogListsTraceFiles();
    void repeatsNamedWhole();
    void traceCountsAsReadFromItsStart();
    void curveFilteredAtTheFilesOwnCutoff();
    void repeatsFilteredAtTheirOwnCutoff();
    void chosenCutoffRedrawsTheCurve();
};

void TstProfileWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    qRegisterMetaType<QVector<AbstractTrace*>>();
    qRegisterMetaType<QVector<TraceRef>>();
}

void TstProfileWindow::init()
{
    Settings& s = Settings::instance();
    s.device_type = AT_PROFILE;
    s.axis_unit = 0;
    s.spinbox_filter_length_index = 1; // 2500 µm
    s.profile_filter_mode = 0;
    s.meadian_filter = false;
    s.meadian_filter_value = 5;
    s.thread_angle_compensation = false;
    s.thread_angle_compensation_value = 0;
    s.histogramm_density_value = 10;
    s.default_trace_file_name = QStringLiteral("Деталь");
    s.is_ask_before_change_filter = false;
    s.is_accept_filter = false;
    s.upload_device_settings = false;
    s.enabledParams = {{0, QStringLiteral("Ra")}};
    s.enabled_params_count = 1;
    s.y_axis_compression_ratio = 1.0;
    s.save();
}

void TstProfileWindow::rebuildKeepsTheCreationOrder()
{
    const QString path = QDir::current().filePath("rough.txt");
    writeFile(path, profileFile(8000, 0));
    Window w;
    w.profileModeComboBox->setCurrentIndex(1);
    QVERIFY(readFile(w, path, AT_PROFILE));
    AbstractTrace* t = SessionInsides::traces(w.session()).first();
    const TraceData before = working(t);
    QVERIFY(before[1].size() > 100);
    QCOMPARE(*std::min_element(before[1].begin(), before[1].end()), 0.0);

    // A control that does not change the chain leaves the profile where it is.
    w.threadAngleSpinBox->setValue(12.5);
    QCOMPARE(t->postProcessorNames(), (QStringList{"Filter 2500", "YZeronator"}));
    QCOMPARE(working(t), before);
}

void TstProfileWindow::busyWhileTheNewPictureIsMade()
{
    // A switch of the processing reruns the chains away from the window: until the new picture
    // is there (seconds for long traces) the busy cursor says work runs, and then goes.
    const QString path = QDir::current().filePath("busy.txt");
    writeFile(path, profileFile(8000, 1));
    Window w;
    w.profileModeComboBox->setCurrentIndex(1);
    QVERIFY(readFile(w, path, AT_PROFILE));
    QTRY_COMPARE_WITH_TIMEOUT(w.session().chainRerun().pending(), 0, kWait);
    QVERIFY(!QApplication::overrideCursor());
    for (const bool on : {true, false}) {
        w.medianFilterCheckBox->setChecked(on);
        QVERIFY(w.session().chainRerun().pending() > 0);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::overrideCursor(), kWait);
        QCOMPARE(w.session().chainRerun().pending(), 0);
    }
}

void TstProfileWindow::cutoffChangedByTheListFiltersThatTrace()
{
    const QString path = QDir::current().filePath("cut.txt");
    writeFile(path, profileFile(8000, 0));
    Window w;
    w.profileModeComboBox->setCurrentIndex(1);
    QVERIFY(readFile(w, path, AT_PROFILE));
    const QString otherPath = QDir::current().filePath("other.txt");
    writeFile(otherPath, profileFile(8000, 0));
    QVERIFY(readFile(w, otherPath, AT_PROFILE));
    auto* p = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    AbstractTrace* other = SessionInsides::traces(w.session()).last();
    const TraceData otherBefore = working(other);
    w.session().select(p->id);
    p->filter = 800;
    emit w.traceList()->fileterChanged();
    // Only the trace whose cut-off changed is filtered again, away from the window's thread.
    QTRY_COMPARE_WITH_TIMEOUT(p->postProcessorNames(), (QStringList{"Filter 800", "YZeronator"}), kWait);
    QCOMPARE(other->postProcessorNames(), (QStringList{"Filter 2500", "YZeronator"}));
    QCOMPARE(working(other)[1].constData(), otherBefore[1].constData());
    // Its working set is the one a reprocess with its chain gives.
    const TraceData applied = working(p);
    p->reprocess();
    QCOMPARE(working(p), applied);
    QCOMPARE(w.graphHolders.value(p->id)->traceCurve->data()->size(), applied[0].size());

    // Changed twice before the first run ends: the last cut-off holds.
    p->filter = 250;
    emit w.traceList()->fileterChanged();
    p->filter = 8000;
    emit w.traceList()->fileterChanged();
    QTRY_COMPARE_WITH_TIMEOUT(p->postProcessorNames(), (QStringList{"Filter 8000", "YZeronator"}), kWait);
    QTest::qWait(50);
    QCOMPARE(p->postProcessorNames(), (QStringList{"Filter 8000", "YZeronator"}));

    // A control that rebuilds every chain meanwhile wins over a run under way.
    p->filter = 800;
    emit w.traceList()->fileterChanged();
    w.medianFilterCheckBox->setChecked(true);
    const QStringList rebuilt{"Median5", "Filter 800", "YZeronator"};
    QTRY_COMPARE_WITH_TIMEOUT(p->postProcessorNames(), rebuilt, kWait);
    QTest::qWait(200);
    QCOMPARE(p->postProcessorNames(), rebuilt);
    w.medianFilterCheckBox->setChecked(false);
    QTRY_COMPARE_WITH_TIMEOUT(p->postProcessorNames(), (QStringList{"Filter 800", "YZeronator"}), kWait);
    // New traces still take the instrument panel's cut-off.
    QCOMPARE(w.buildTrace(AT_PROFILE)->postProcessorNames(), (QStringList{"Filter 2500", "YZeronator"}));
}

void TstProfileWindow::fileWithRepeats()
{
    const QString path = QDir::current().filePath("repeats.txt");
    writeFile(path, profileFile(6000, 2));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    QCOMPARE(SessionInsides::traces(w.session()).size(), 3);
    QCOMPARE(w.graphHolders.size(), 3);
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    QCOMPARE(main->additionalTraces.size(), 2);
    QVERIFY(w.graphHolders.value(main->id)->isVisible());
    QVERIFY(!main->paramText("Ra").isEmpty());
    QTreeWidgetItem* mainEntry = w.traceList()->findEntry(main->id);
    QVERIFY(mainEntry);
    for (AbstractTrace* repeat : main->additionalTraces) {
        QVERIFY(SessionInsides::traces(w.session()).contains(repeat->id));
        QVERIFY(!w.graphHolders.value(repeat->id)->isVisible());
        QVERIFY(!static_cast<ProfileTrace*>(repeat)->paramText("Ra").isEmpty());
        QCOMPARE(w.traceList()->findEntry(repeat->id)->parent(), mainEntry);
        QVERIFY(!working(repeat)[0].isEmpty()); // processed
    }
    // The read ended: unlocked, nothing being read, the new trace selected.
    QVERIFY(!w.isReading());
    QVERIFY(w.form()->actionReset->isEnabled());
    QVERIFY(w.form()->actionToMeasurement->isEnabled());
    QVERIFY(!w.form()->actionCut->isEnabled());
    QVERIFY(!w.form()->actionRFit->isEnabled());
    QCOMPARE(w.store().readingId(), -1);
    QCOMPARE(w.store().selected(), static_cast<AbstractTrace*>(main));
    // The processed points replace the raw ones on the curve.
    QCOMPARE(w.graphHolders.value(main->id)->traceCurve->dataCount(), 6000);
}

// A file whose main section announces and holds no point while its repeats hold points opens as
// an empty main trace with its repeats, without a box.
void TstProfileWindow::emptyMainWithRepeatsOpens()
{
    QByteArray bytes =
        "trace_type:PROFILE\nspeed:0.5\nfilter:800\naddittional_trace_count:2\npoint_count:0\n";
    for (int r = 0; r < 2; ++r)
        bytes +=
            "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:250\npoint_count:3000\n" + profileRows(3000, r);
    const QString path = QDir::current().filePath("emptymain.txt");
    writeFile(path, bytes);
    const QString before = QDir::current().filePath("before.txt");
    writeFile(before, profileFile(20000, 0));
    Window w;
    QVERIFY(readFile(w, before, AT_PROFILE));
    const QCPRange beforeX = w.plotMain->xAxis->range();
    QVERIFY(readFile(w, path, AT_PROFILE));
    QCOMPARE(w.boxes, QStringList());
    QCOMPARE(SessionInsides::traces(w.session()).size(), 4);
    // Nothing is shown (the trace before unchecked, the repeats hidden): the axes are no longer
    // those of the trace before, but a window's without traces.
    Window fresh;
    QVERIFY(w.plotMain->xAxis->range() != beforeX);
    QCOMPARE(w.plotMain->xAxis->range(), fresh.plotMain->xAxis->range());
    QCOMPARE(w.plotMain->yAxis->range(), fresh.plotMain->yAxis->range());
    auto* main = static_cast<ProfileTrace*>(
        SessionInsides::traces(w.session()).values().at(1)); // after the trace before
    QVERIFY(main->rawCopy().value(0).isEmpty());
    QCOMPARE(main->additionalTraces.size(), 2);
    for (AbstractTrace* repeat : main->additionalTraces)
        QCOMPARE(repeat->rawCopy().value(0).size(), 3000);
    QVERIFY(!w.isReading());
}

void TstProfileWindow::focusAfterARead()
{
    // A box of the processing controls that holds the focus with its text selected when a read
    // ends would take the next key: the focus goes to the list, where the new trace is selected.
    const QString path = QDir::current().filePath("focus.txt");
    writeFile(path, profileFile(2000, 1));
    Window w;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTreeWidget* entries = w.traceList()->findChild<QTreeWidget*>("tracesListTreeWidget");
    for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(w.histogramDensitySpinBox),
                                  static_cast<QAbstractSpinBox*>(w.medianFilterSpinBox)}) {
        box->setEnabled(true);
        box->setFocus(Qt::TabFocusReason); // as the focus chain gives it: its text selected
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QVERIFY(readFile(w, path, AT_PROFILE));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entries));
        QVERIFY(!box->findChild<QLineEdit*>()->hasSelectedText());
        const int density = w.histogramDensitySpinBox->value();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        QCOMPARE(w.histogramDensitySpinBox->value(), density);
    }
    // The read ends while the window is not the active one (a message box open, or just
    // closed, a box of the controls its focus): once active again the list has the keyboard.
    QWidget other;
    other.show();
    for (const QString& file : {path, QDir::current().filePath("missing.txt")}) {
        w.histogramDensitySpinBox->setEnabled(true);
        w.histogramDensitySpinBox->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.histogramDensitySpinBox));
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(!w.isActiveWindow());
        readFile(w, file, AT_PROFILE);
        QTRY_VERIFY(!w.isReading());
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entries));
    }
    other.hide();
    QApplication::setActiveWindow(&w);
    QTRY_VERIFY(w.isActiveWindow());
    // A field the operator types into keeps the focus.
    QLineEdit* name = w.fastSettingsWidget()->findChild<QLineEdit*>("traceFileNameLineEdit");
    name->setEnabled(true);
    name->setFocus(Qt::MouseFocusReason);
    QVERIFY(readFile(w, path, AT_PROFILE));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
}

void TstProfileWindow::batchesScaledClampedAndEarlyBatchIgnored()
{
    Settings::instance().axis_unit = 2;
    Window w;
    auto* p = new ScriptedProvider("scripted", false);
    // Announced before the read's start: no plot objects exist yet.
    p->onPrepare = [](ScriptedProvider* s) { emit s->dataBatchReady(0, 10); };
    p->body = [](ScriptedProvider* s) {
        QVector<double> a{1.5, 0.2}, b{2.5, 0.4};
        s->traceToFill()->appendPoint(a);
        s->traceToFill()->appendPoint(b);
        emit s->dataBatchReady(0, 5); // passes the end
        s->gate.acquire();
        QVector<double> c{3.5, 0.6};
        s->traceToFill()->appendPoint(c);
        emit s->dataBatchReady(2, 1);
        s->gate.acquire();
    };
    w.setDataProvider(p);
    w.startReading(AT_PROFILE);
    QTRY_VERIFY_WITH_TIMEOUT(w.isReading() && w.graphHolders.contains(w.store().readingId()), kWait);
    AbstractTrace* t = SessionInsides::traces(w.session()).first();
    TraceGraphsHolder* h = w.graphHolders.value(t->id);
    QVERIFY(h);
    QTRY_COMPARE_WITH_TIMEOUT(h->traceCurve->dataCount(), 2, kWait);
    QCOMPARE(h->traceCurve->data()->at(0)->key, 1500.0);
    QCOMPARE(h->traceCurve->data()->at(0)->value, 200.0);
    QCOMPARE(w.graphHolders.size(), 1);
    QVERIFY(!w.graphHolders.values().contains(nullptr));
    auto* ticker = dynamic_cast<SuffixAxisTicker*>(w.plotMain->xAxis->ticker().data());
    QVERIFY(ticker);
    QCOMPARE(ticker->labelSuffix(), QString(" нм"));
    QVERIFY(!w.form()->actionReset->isEnabled()); // locked while reading
    // A later batch adds its points, scaled once; the earlier ones stay as they were.
    p->gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(h->traceCurve->dataCount(), 3, kWait);
    QCOMPARE(h->traceCurve->data()->at(0)->key, 1500.0);
    QCOMPARE(h->traceCurve->data()->at(1)->value, 400.0);
    QCOMPARE(h->traceCurve->data()->at(2)->key, 3500.0);
    QCOMPARE(h->traceCurve->data()->at(2)->value, 600.0);

    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    p->gate.release();
    QVERIFY(done.wait(zn::test::waitLimit(kWait)));
    // The processed points (zeroed) replace the raw ones.
    QCOMPARE(h->traceCurve->data()->at(0)->value, 0.0);
}

void TstProfileWindow::liveTraceSavedAndFileTraceNot()
{
    Window w;
    Device* device = w.deviceControlWidget()->device();
    // A live profile trace from the instrument link: saved under "Профили" when it ends,
    // although its source's name does not contain "COM".
    device->startTrace(true);
    auto* live = new DeviceDataProvider(device);
    QVERIFY(!live->name.contains("COM"));
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    w.setDataProvider(live);
    w.startReading(AT_PROFILE);
    QTRY_VERIFY_WITH_TIMEOUT(w.isReading() && w.graphHolders.contains(w.store().readingId()), kWait);
    std::thread([device] {
        for (int i = 0; i < 40; ++i)
            emit device->dataRecieved(1.0 + i, 0.0, 10.0 * i, 8);
    }).join();
    device->startTrace(false);
    QVERIFY(done.wait(zn::test::waitLimit(kWait)));
    settle(w);
    AbstractTrace* main = SessionInsides::traces(w.session()).first();
    const QString saved = main->getFilePath();
    // The copies go under the current directory (beside logs/ and settings.ini), not beside
    // the executable.
    QCOMPARE(QFileInfo(saved).absolutePath(), QDir::current().absoluteFilePath("Профили"));
    QVERIFY(fileBytes(saved).contains("point_count:40\n"));

    // A live repeat measurement rewrites its parent's file with it.
    device->startTrace(true);
    w.setDataProvider(new DeviceDataProvider(device));
    w.startReading(AT_ADDITIONAL_TRACE);
    QTRY_VERIFY_WITH_TIMEOUT(w.isReading() && w.graphHolders.contains(w.store().readingId()), kWait);
    std::thread([device] {
        for (int i = 0; i < 16; ++i)
            emit device->dataRecieved(2.0 + i, 0.0, 10.0 * i, 8);
    }).join();
    device->startTrace(false);
    QVERIFY(done.wait(zn::test::waitLimit(kWait)));
    settle(w);
    QCOMPARE(SessionInsides::traces(w.session()).size(), 2);
    QVERIFY(fileBytes(saved).contains("addittional_trace_count:1\n"));

    // A trace file whose path contains "COM" is a file all the same: never rewritten.
    const QString comPath = QDir::current().filePath("COM3/part.txt");
    const QByteArray original = "trace_type:PROFILE\nspeed:1\nfilter:800\npoint_count:3\n0 1\n1 2\n2 3\n";
    writeFile(comPath, original);
    QVERIFY(readFile(w, comPath, AT_PROFILE));
    QCOMPARE(SessionInsides::traces(w.session()).size(), 3);
    QCOMPARE(fileBytes(comPath), original);
    QVERIFY(w.boxes.isEmpty());
}

void TstProfileWindow::liveTraceWithThePlugPulled()
{
    Settings& s = Settings::instance();
    s.device_type = AT_CONTOUR;
    s.measurement_mode = 0;
    s.current_speed = 3;
    s.trace_length = 1;
    s.demo_regime = false;
    s.save();
    SimulatedInstrument sim(SimulatedInstrument::Kind::Contour);
    sim.setCoefficientReply(*encodeCoefficientBlock({1.0, 1.0, 0.0, 0.0}));
    DeviceTiming timing = fastTiming();
    timing.identifyWaitMs = 1500;
    timing.readSliceMs = 20;
    Window w(sim.enumerator(), timing);
    DeviceControlWidget* panel = w.deviceControlWidget();
    QSignalSpy type(panel, &DeviceControlWidget::newDeviceType);
    QVERIFY(type.wait(zn::test::waitLimit(kWait)) || !type.isEmpty());
    QVERIFY(sim.waitForReceived("CO", kWait));
    QTest::qWait(300);

    QSignalSpy unlocked(&w, &ProfileAnalisisWidget::unlockButtons);
    emit panel->form()->startTraceButton->released();
    QVERIFY(sim.waitForReceived("CS", kWait));
    QTRY_VERIFY_WITH_TIMEOUT(w.isReading() && w.graphHolders.contains(w.store().readingId()), kWait);
    QVERIFY(!w.form()->actionToMeasurement->isEnabled());
    QByteArray packets;
    for (int i = 0; i < 64; ++i)
        packets += SimulatedInstrument::contourPacket(1000 + 10 * (i % 7), 100, 50 * i, 0, 2);
    QVERIFY(sim.send(packets));
    // Pulled only once every point sent is in the trace: bytes still in the pseudo-terminal
    // when it is closed are gone, as with a real cable.
    QTRY_VERIFY_WITH_TIMEOUT(w.traces().size() == 1 && w.traces().first()->getRawData()->at(0).size() == 64,
                             kWait);
    sim.unplug(); // mid-trace

    QVERIFY(unlocked.wait(zn::test::waitLimit(kWait)) || !unlocked.isEmpty());
    settle(w);
    QVERIFY(!w.isReading());
    QVERIFY(w.form()->actionToMeasurement->isEnabled());
    QCOMPARE(w.traces().size(), 1);
    AbstractTrace* trace = SessionInsides::traces(w.session()).first();
    QCOMPARE(trace->getRawDataUnlocked()->at(0).size(), 64);
    QCOMPARE(w.graphHolders.value(trace->id)->traceCurve->dataCount(), working(trace)[0].size());
    QVERIFY(fileBytes(trace->getFilePath()).contains("point_count:64\n"));
}

void TstProfileWindow::errorBoxThenUnlocked()
{
    Window w;
    QSignalSpy locked(&w, &ProfileAnalisisWidget::lockButtons);
    const QString missing = QDir::current().filePath("missing.txt");
    QVERIFY(readFile(w, missing, AT_CONTOUR));
    QCOMPARE(locked.count(), 1);
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY(w.boxes.at(0).startsWith(
        QString::fromUtf8("warning|Ошибка чтения трассы|Не удалось открыть файл «")));
    QVERIFY(!w.isReading());
    QVERIFY(w.form()->actionReset->isEnabled());
    QVERIFY(w.form()->actionPAN->isEnabled());
}

void TstProfileWindow::handOver()
{
    Window w;
    QSignalSpy sent(&w, &ProfileAnalisisWidget::readyForMeasurment);
    w.form()->actionToMeasurement->trigger();
    QCOMPARE(w.boxes, QStringList{"warning|Ошибка|Нет трассы для измерения."});

    w.addJoinedTrace(contourColumns(200));
    w.addJoinedTrace(contourColumns(300));
    w.addJoinedTrace(contourColumns(400));
    const QList<int> ids = SessionInsides::traces(w.session()).keys();
    w.boxes.clear();
    w.form()->actionToMeasurement->trigger();
    QCOMPARE(sent.count(), 1);
    const auto traces = sent.at(0).at(0).value<QVector<TraceRef>>();
    QCOMPARE(traces.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(traces.at(i)->id, ids.at(i));

    // A visible profile trace beside them: refused.
    const QString path = QDir::current().filePath("p.txt");
    writeFile(path, profileFile(3000, 0));
    QVERIFY(readFile(w, path, AT_PROFILE));
    for (TraceGraphsHolder* h : w.graphHolders)
        h->setVisible(true);
    w.form()->actionToMeasurement->trigger();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(w.boxes, QStringList{"critical|Ошибка|Нельзя проводить измерения разных типов трасс"});

    w.boxes.clear();
    for (TraceGraphsHolder* h : w.graphHolders)
        h->setVisible(false);
    w.form()->actionToMeasurement->trigger();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(w.boxes,
             QStringList{"warning|Ошибка|Нет видимых трасс, сделайте хотя бы одну трассу видимой для "
                         "дальнейших измерений"});
}

void TstProfileWindow::deletionRewritesTheParentFile()
{
    const QString path = QDir::current().filePath("parent.txt");
    writeFile(path, profileFile(3000, 2));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    AbstractTrace* second = main->additionalTraces.at(1);
    const int secondId = second->id;
    // The file changes on disk: asked once; "Отмена" changes nothing.
    const QByteArray before = fileBytes(path);
    w.answers = {false};
    w.traceList()->removeTrace(second);
    QCOMPARE(w.questions.size(), 1);
    // The question names the repeat whole, with its trace.
    QVERIFY2(w.questions.first().startsWith(QString::fromUtf8(
                 "Удаление трассы|«Доп. трасса 2» трассы «parent» будет удалена и из файла")),
             qPrintable(w.questions.first()));
    QVERIFY(w.questions.first().endsWith(QString::fromUtf8("|Удалить|Отмена")));
    QVERIFY(SessionInsides::traces(w.session()).contains(secondId));
    QCOMPARE(main->additionalTraces.size(), 2);
    QVERIFY(w.traceList()->findEntry(secondId));
    QCOMPARE(fileBytes(path), before);

    w.traceList()->removeTrace(second);
    settle(w);
    QCOMPARE(w.questions.size(), 2);
    QVERIFY(!SessionInsides::traces(w.session()).contains(secondId));
    QVERIFY(!w.graphHolders.contains(secondId));
    const QByteArray rewritten = fileBytes(path);
    QVERIFY(rewritten.contains("addittional_trace_count:1\n"));

    // Removing the main trace (with its last repeat) writes nothing; with the last trace gone
    // no repeat measurement can be started.
    w.deviceControlWidget()->setEnableAdditionalTraceButton(true);
    w.traceList()->removeTrace(main);
    QCOMPARE(w.questions.size(), 2);
    QVERIFY(SessionInsides::traces(w.session()).isEmpty());
    QVERIFY(w.graphHolders.isEmpty());
    QCOMPARE(fileBytes(path), rewritten);
    QVERIFY(!w.deviceControlWidget()->form()->additionalTracePushButton->isEnabled());
}

void TstProfileWindow::oldestTraceRemovedByTheDemonstrationCycle()
{
    Window w;
    emit w.deviceControlWidget()->deleteAllTrace(); // no traces: nothing
    w.addJoinedTrace(contourColumns(100));
    w.addJoinedTrace(contourColumns(100));
    const int oldest = SessionInsides::traces(w.session()).firstKey();
    emit w.deviceControlWidget()->deleteAllTrace();
    QCOMPARE(SessionInsides::traces(w.session()).size(), 1);
    QVERIFY(!SessionInsides::traces(w.session()).contains(oldest));
    QFile log(QString::fromStdString(logger.fileName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(
        ("INFO: Remove trace from tracelist " + QString::number(oldest + 1) + "\n").toUtf8()));

    // A trace that a source still fills is never removed under it.
    emit w.deviceControlWidget()->deleteAllTrace();
    QVERIFY(SessionInsides::traces(w.session()).isEmpty());
    auto* p = new ScriptedProvider("live", true);
    p->body = [](ScriptedProvider* s) { s->gate.acquire(); };
    w.setDataProvider(p);
    w.startReading(AT_CONTOUR);
    QTRY_VERIFY_WITH_TIMEOUT(w.isReading() && w.graphHolders.contains(w.store().readingId()), kWait);
    AbstractTrace* reading = SessionInsides::traces(w.session()).first();
    emit w.deviceControlWidget()->deleteAllTrace();
    w.traceList()->removeTrace(reading);
    QCOMPARE(SessionInsides::traces(w.session()).size(), 1);
    QVERIFY(w.graphHolders.contains(reading->id));
    QVERIFY(w.boxes.isEmpty());
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    p->gate.release();
    QVERIFY(done.wait(zn::test::waitLimit(kWait)) || !done.isEmpty());
    QCOMPARE(SessionInsides::traces(w.session()).size(), 1);
}

void TstProfileWindow::saveDialogsPerMainTrace()
{
    Window w;
    w.saveData();
    QCOMPARE(
        w.boxes,
        QStringList{"warning|Ошибка сохранения трассы|Нет трассы для сохранения, для начала откройте или "
                    "измерьте трассу"});
    QDir(QDir::current().filePath("Профили")).removeRecursively(); // left by a live trace before
    const QString path = QDir::current().filePath("two.txt");
    writeFile(path, profileFile(3000, 1));
    QVERIFY(readFile(w, path, AT_PROFILE));
    w.addJoinedTrace(contourColumns(100));
    // A file read makes no folder for automatic copies.
    QVERIFY(!QDir::current().exists("Профили"));
    // A name typed without a suffix is saved with the one the open dialog shows.
    const QString target = QDir::current().filePath("saved_second");
    w.saveAnswers = QStringList{QString(), target}; // the first dialog is cancelled
    w.saveData();
    settle(w);
    QCOMPARE(w.saveCaptions.size(), 2);
    AbstractTrace* joined = SessionInsides::traces(w.session()).last();
    QCOMPARE(joined->getFilePath(), target + ".txt");
    QVERIFY(!QFile::exists(target));
    QVERIFY(fileBytes(target + ".txt").startsWith("trace_type:CONTOUR\n"));
    QCOMPARE(SessionInsides::traces(w.session()).first()->getFilePath(), path);
}

void TstProfileWindow::toolbarModes()
{
    Window w;
    Ui::ProfileAnalisisWidget* ui = w.form();
    ui->actionPAN->setChecked(true);
    QCOMPARE(int(w.plotMain->interactions()), 3);
    QCOMPARE(w.plotMain->cursor().shape(), Qt::OpenHandCursor);
    ui->actionMarkers->setChecked(true);
    QVERIFY(!ui->actionPAN->isChecked());
    QVERIFY(!ui->actionSelectionZoom->isChecked());
    QCOMPARE(int(w.plotMain->interactions()), 0x308);
    QCOMPARE(w.plotMain->selectionRectMode(), PlotWidget::srmSelectRealtime);
    QVERIFY(ui->actionCut->isEnabled());
    ui->actionSelectionZoom->setChecked(true);
    QVERIFY(!ui->actionMarkers->isChecked());
    QCOMPARE(w.plotMain->selectionRectMode(), PlotWidget::srmZoom);
    QCOMPARE(int(w.plotMain->interactions()), 8);
    QVERIFY(!ui->actionCut->isEnabled());
    ui->actionSelectionZoom->setChecked(false);
    QCOMPARE(w.plotMain->selectionRectMode(), PlotWidget::srmNone);

    // R-line without a visible trace leaves straightening disabled.
    ui->actionRLine->setChecked(true);
    QVERIFY(!ui->actionRFit->isEnabled());
    ui->actionRLine->setChecked(false);

    w.addJoinedTrace(contourColumns(300));
    ui->actionRLine->setChecked(true);
    QVERIFY(ui->actionRFit->isEnabled());
    ui->actionRFit->setChecked(true);
    TraceGraphsHolder* h = w.graphHolders.first();
    QVERIFY(h->lastStraighten);
    ui->actionRLine->setChecked(false);
    QVERIFY(!ui->actionRFit->isChecked());
    QVERIFY(!ui->actionRFit->isEnabled());
    QVERIFY(!h->lastRLine);
}

void TstProfileWindow::plotsUnitsAndLevelLine()
{
    Settings::instance().axis_unit = 1;
    const QString path = QDir::current().filePath("level.txt");
    writeFile(path, profileFile(3000, 0));
    Window w;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto suffix = [](QCPAxis* a) {
        auto* t = dynamic_cast<SuffixAxisTicker*>(a->ticker().data());
        return t ? t->labelSuffix() : QString("none");
    };
    QCOMPARE(suffix(w.plotMain->xAxis), QString(" мкм"));
    QCOMPARE(suffix(w.plotMain->yAxis), QString(" мкм"));
    QCOMPARE(suffix(w.plotHist->xAxis), QString("%"));
    QCOMPARE(suffix(w.plotRMR->xAxis), QString("%"));
    QVERIFY(!w.form()->actionReport->isVisible());
    QVERIFY(!w.form()->actionTermalPrinter->isVisible());

    // The side plots follow the profile plot's height range.
    w.plotMain->yAxis->setRange(1.25, 2.5);
    QCOMPARE(w.plotHist->yAxis->range().lower, 1.25);
    QCOMPARE(w.plotRMR->yAxis->range().upper, 2.5);
    w.resetView();

    TraceGraphsHolder* h = w.graphHolders.first();
    // The side plots follow the replot as an event of their own.
    QTRY_VERIFY_WITH_TIMEOUT(h->ratioGraph && h->ratioGraph->dataCount() > 2, kWait);
    auto press = [&](const QPointF& at, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, at, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(w.plotRMR, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, at, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.plotRMR, &r);
    };
    const auto point = h->ratioGraph->data()->at(h->ratioGraph->dataCount() / 2);
    const QPointF onCurve = h->ratioGraph->coordsToPixels(point->key, point->value);
    press(onCurve, Qt::RightButton);
    QVERIFY(!h->levelShown);
    press(QPointF(2, 2), Qt::LeftButton); // beside every curve
    QVERIFY(!h->levelShown);
    press(onCurve, Qt::LeftButton);
    QVERIFY(h->levelShown);

    // Another display unit rescales every curve.
    const double key = h->traceCurve->data()->at(1000)->key;
    Settings::instance().axis_unit = 2;
    w.settingsChanged();
    QCOMPARE(h->traceCurve->data()->at(1000)->key, key * 1000);
    QCOMPARE(suffix(w.plotMain->yAxis), QString(" нм"));
}

// A long trace's curve is built in the new unit away from the window's thread: until it shows
// the plot keeps the old one, then the curve has every point in the new unit and the view is
// fitted to it.
void TstProfileWindow::longTraceTakesTheUnitAway()
{
    Settings::instance().axis_unit = 1;
    const QString path = QDir::current().filePath("long.txt");
    writeFile(path, profileFile(kCurveAwayFrom + 5000, 0));
    Window w;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(readFile(w, path, AT_PROFILE));
    TraceGraphsHolder* h = w.graphHolders.first();
    QTRY_VERIFY_WITH_TIMEOUT(
        h->traceCurve->dataCount() == kCurveAwayFrom + 5000 && !w.plotMain->replotsHeld(), kWait);
    const double key = h->traceCurve->data()->at(kCurveAwayFrom)->key;
    const double width = w.plotMain->xAxis->range().size();

    Settings::instance().axis_unit = 2;
    w.settingsChanged();
    QTRY_VERIFY_WITH_TIMEOUT(!w.plotMain->replotsHeld(), kWait);
    QCOMPARE(h->traceCurve->dataCount(), kCurveAwayFrom + 5000);
    QCOMPARE(h->traceCurve->data()->at(kCurveAwayFrom)->key, key * 1000);
    QCOMPARE(w.plotMain->xAxis->range().size(), width * 1000);
    Settings::instance().axis_unit = 1;
}

// Saving two traces, the first to a folder that does not exist: its failure is told before the
// second file dialog opens, not over it.
void TstProfileWindow::failedSaveToldBeforeTheNextDialog()
{
    Window w;
    w.addJoinedTrace(contourColumns(100));
    w.addJoinedTrace(contourColumns(100));
    const QString second = QDir::current().filePath("second_saved.txt");
    w.saveAnswers = QStringList{QDir::current().filePath("no_such_folder/first.txt"), second};
    w.saveData();
    settle(w);
    QCOMPARE(w.boxesAtSaveDialog, (QList<int>{0, 1}));
    QVERIFY2(w.boxes.value(0).startsWith("warning|"), qPrintable(w.boxes.join('\n')));
    QVERIFY(QFile::exists(second));
}

// The R-FT view (the curve straightened by its fitted parabola) rescales the plot: every point
// of the curve lies inside the new ranges, off their edges (where the frame would cut it).
void TstProfileWindow::straightenedCurveInsideItsRange()
{
    const QString path = QDir::current().filePath("bow.txt");
    QByteArray rows;
    for (int i = 0; i < 2000; ++i)
        rows += QByteArray::number(i * 2.0) + '\t' +
                QByteArray::number(0.00002 * (i - 1000) * (i - 1000) + std::sin(i / 15.0), 'g', 10) + "\t\n";
    writeFile(path,
              "trace_type:PROFILE\nspeed:0.5\nfilter:2500\naddittional_trace_count:0\npoint_count:2000\n" +
                  rows);
    Window w;
    w.resize(1024, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(readFile(w, path, AT_PROFILE));
    w.form()->actionRLine->setChecked(true);
    w.form()->actionRFit->setChecked(true);
    w.plotMain->replot();
    QCPRange y = w.plotMain->yAxis->range();
    QCPRange x = w.plotMain->xAxis->range();
    y = QCPRange(y.lower + 0.01 * y.size(), y.upper - 0.01 * y.size());
    x = QCPRange(x.lower + 0.01 * x.size(), x.upper - 0.01 * x.size());
    int outside = 0;
    for (int i = 0; i < w.plotMain->plottableCount(); ++i) {
        auto* curve = qobject_cast<QCPCurve*>(w.plotMain->plottable(i));
        if (!curve || !curve->visible())
            continue;
        for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
            if (!y.contains(it->value) || !x.contains(it->key))
                ++outside;
    }
    QVERIFY2(outside == 0,
             qPrintable(QString("%1 points outside %2 … %3").arg(outside).arg(y.lower).arg(y.upper)));
}

void TstProfileWindow::tickLabelsOfACutProfile_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("unit");
    QTest::newRow("1024x768, mm") << QSize(1024, 768) << 0;
    QTest::newRow("1600x1000, mm") << QSize(1600, 1000) << 0;
    QTest::newRow("1600x1000, µm") << QSize(1600, 1000) << 1;
}

// A profile cut to a few micrometres of height and 40 µm of length, in millimetres with three decimals:
// every axis of the three plots, read after a replot, names each tick differently.
void TstProfileWindow::tickLabelsOfACutProfile()
{
    QFETCH(QSize, size);
    QFETCH(int, unit);
    Settings::instance().axis_unit = unit;
    const QString path = QDir::current().filePath("cut4.txt");
    writeFile(path, profileFile(3000, 0));
    Window w;
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(readFile(w, path, AT_PROFILE));
    const double k = unit == 0 ? 0.001 : 1.0;
    w.plotMain->xAxis->setRange(1000 * k, 1040 * k);
    w.plotMain->yAxis->setRange(2.1 * k, 4.4 * k); // ticks 0.5 µm apart
    for (PlotWidget* plot : {w.plotMain, w.plotHist, w.plotRMR})
        plot->replot();
    int checked = 0;
    for (PlotWidget* plot : {w.plotMain, w.plotHist, w.plotRMR}) {
        for (QCPAxis* a : plot->axisRect()->axes()) {
            if (!a->visible() || !a->tickLabels())
                continue;
            const QVector<QString> labels = a->tickVectorLabels();
            QVERIFY2(!axisHasRepeatedTickLabels(a), qPrintable(QStringList(labels.toList()).join(" / ")));
            ++checked;
        }
    }
    QVERIFY(checked >= 4);
    if (unit == 0) {
        // The height axis with the tick step's digits, not three decimals.
        const QVector<QString> y = w.plotMain->yAxis->tickVectorLabels();
        QVERIFY2(y.size() >= 3 && y.first().endsWith(" мм") &&
                     y.first().section('.', 1).section(' ', 0, 0).size() >= 4,
                 qPrintable(QStringList(y.toList()).join(" / ")));
    }
}

void TstProfileWindow::settingsWrittenAndLogged()
{
    const QString path = QDir::current().filePath("median.txt");
    writeFile(path, profileFile(3000, 0));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    AbstractTrace* t = SessionInsides::traces(w.session()).first();
    w.medianFilterCheckBox->setChecked(true);
    QVERIFY(w.medianFilterSpinBox->isEnabled());
    QCOMPARE(w.medianFilterSpinBox->value(), 5);
    w.medianFilterSpinBox->setValue(7);
    // Written soon, off the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(Settings(Settings::instance().filePath()).meadian_filter_value == 7, kWait);
    QVERIFY(Settings(Settings::instance().filePath()).meadian_filter);
    QTRY_COMPARE_WITH_TIMEOUT(t->postProcessorNames(), (QStringList{"Median7", "YZeronator"}), kWait);
    QVERIFY(static_cast<ProfileTrace*>(t)->medianFilterEnabled);
    QCOMPARE(static_cast<ProfileTrace*>(t)->medianFilterValue, 7);

    w.threadAngleCheckBox->setChecked(true);
    w.threadAngleSpinBox->setValue(1.5);
    w.profileModeComboBox->setCurrentIndex(2);
    w.histogramDensitySpinBox->setValue(20);
    // Four quick changes, written together soon.
    QTRY_VERIFY_WITH_TIMEOUT(Settings(Settings::instance().filePath()).histogramm_density_value == 20, kWait);
    Settings again(Settings::instance().filePath());
    QVERIFY(again.thread_angle_compensation);
    QCOMPARE(again.thread_angle_compensation_value, 1.5);
    QCOMPARE(again.profile_filter_mode, 2);
    QCOMPARE(again.histogramm_density_value, 20);
    QCOMPARE(w.graphHolders.first()->histogramDensity, 20);
    QTRY_COMPARE_WITH_TIMEOUT(t->postProcessorNames(),
                              (QStringList{"Median7", "Angle 1.5", "Filter 2500", "YZeronator"}), kWait);

    QFile log(QString::fromStdString(logger.fileName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    for (const char* line :
         {"INFO: Median filter turn on\n", "INFO: Median filter change value to 7\n",
          "INFO: Thread compensation turn on\n", "INFO: Thread compensation change value to 1.500000\n",
          "INFO: Profile fiter mode change value\n", "INFO: Histogram densyty spinner change value to 20\n"})
        QVERIFY2(text.contains(line), line);
}

void TstProfileWindow::deviceTypeAndStoredAngle()
{
    Settings::instance().thread_angle_compensation_value = 85.5;
    Settings::instance().save();
    Window w;
    QVERIFY(w.threadAngleCheckBox->isHidden());
    QVERIFY(w.threadAngleSpinBox->isHidden());
    QVERIFY(w.profileModeComboBox->isEnabled());
    QCOMPARE(w.threadAngleSpinBox->value(), 70.0);
    QCOMPARE(Settings(Settings::instance().filePath()).thread_angle_compensation_value, 85.5);
    emit w.deviceControlWidget()->newDeviceType(AT_CONTOUR);
    QVERIFY(!w.threadAngleCheckBox->isHidden());
    QVERIFY(!w.profileModeComboBox->isEnabled());

    // The instrument's lock also takes the processing controls; its unlock gives them back.
    emit w.deviceControlWidget()->lockButtons();
    QVERIFY(!w.medianFilterCheckBox->isEnabled());
    QVERIFY(!w.form()->actionReset->isEnabled());
    emit w.deviceControlWidget()->unlockButtons();
    QVERIFY(w.medianFilterSpinBox->isEnabled());
    QVERIFY(w.profileModeComboBox->isEnabled());
    QVERIFY(w.form()->actionReset->isEnabled());
    QVERIFY(!w.form()->actionCut->isEnabled());
}

void TstProfileWindow::joinedTraceKeepsItsPoints()
{
    // Calibration values that would move the points if they were converted again.
    Settings::instance().y_axis_compression_ratio = 1.2;
    Window w;
    const QVector<QVector<double>> columns = contourColumns(1000);
    w.addJoinedTrace(columns);
    QCOMPARE(SessionInsides::traces(w.session()).size(), 1);
    AbstractTrace* t = SessionInsides::traces(w.session()).first();
    QCOMPARE(t->getType(), int(AT_CONTOUR));
    const TraceData raw = *t->getRawDataUnlocked();
    QCOMPARE(raw[0], columns[0]);
    QCOMPARE(raw[1], columns[1]);
    QCOMPARE(raw[2], QVector<double>(1000, 0.0));
    QTreeWidgetItem* entry = w.traceList()->findEntry(t->id);
    QVERIFY(entry && !entry->parent());
    QCOMPARE(working(t)[1], columns[1]);

    // A rebuild leaves it as it was made...
    w.medianFilterCheckBox->setChecked(true);
    w.medianFilterCheckBox->setChecked(false);
    QCOMPARE(working(t)[0], columns[0]);
    QCOMPARE(working(t)[1], columns[1]);

    // ...and so does saving and opening it again.
    const QString path = QDir::current().filePath("joined.txt");
    w.saveAnswers = QStringList{path};
    w.saveData();
    settle(w);
    QVERIFY(readFile(w, path, AT_CONTOUR));
    AbstractTrace* back = SessionInsides::traces(w.session()).last();
    QVERIFY(back != t);
    QCOMPARE(working(back)[0], columns[0]);
    QCOMPARE(working(back)[1], columns[1]);
    Settings::instance().y_axis_compression_ratio = 1.0;
}

void TstProfileWindow::heldTraceIsNotDeleted()
{
    Window w;
    w.addJoinedTrace(contourColumns(100));
    w.addJoinedTrace(contourColumns(100));
    AbstractTrace* shown = SessionInsides::traces(w.session()).first();
    const int id = shown->id;
    auto* tab = new HoldingTab;
    tab->holdTraces({shown});
    w.traceList()->removeTrace(shown);
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY(w.boxes.at(0).startsWith("warning|Ошибка|"));
    QVERIFY(SessionInsides::traces(w.session()).contains(id));
    QVERIFY(w.graphHolders.contains(id));
    QVERIFY(w.traceList()->findEntry(id));

    delete tab; // the tab closes: the trace may go
    w.traceList()->removeTrace(shown);
    QVERIFY(!SessionInsides::traces(w.session()).contains(id));
    QVERIFY(!w.traceList()->findEntry(id));
    QCOMPARE(SessionInsides::traces(w.session()).size(), 1);
}

// The demonstration cycle's removal of the oldest trace, queued while a save dialog is open.
void queueDemonstrationRemoval(Window& w)
{
    DeviceControlWidget* panel = w.deviceControlWidget();
    QMetaObject::invokeMethod(
        panel, [panel] { emit panel->deleteAllTrace(); }, Qt::QueuedConnection);
}

void TstProfileWindow::saveDialogOutlivesItsTrace()
{
    Window w;
    w.addJoinedTrace(contourColumns(100));
    w.addJoinedTrace(contourColumns(120));
    const QList<int> ids = SessionInsides::traces(w.session()).keys();
    const QString first = QDir::current().filePath("first.txt");
    const QString second = QDir::current().filePath("second.txt");
    w.saveAnswers = QStringList{first, second};
    w.eventsInSaveDialog = true;
    queueDemonstrationRemoval(w); // runs inside the first dialog, whose trace is the oldest
    w.saveData();
    settle(w);
    QCOMPARE(w.saveCaptions.size(), 2);
    QCOMPARE(SessionInsides::traces(w.session()).keys(), QList<int>{ids.at(1)});
    QVERIFY(!QFile::exists(first));
    QVERIFY(fileBytes(second).contains("point_count:120\n"));
    QCOMPARE(SessionInsides::traces(w.session()).first()->getFilePath(), second);
}

void TstProfileWindow::heldTraceKeepsItsRepeats()
{
    const QString path = QDir::current().filePath("held.txt");
    writeFile(path, profileFile(3000, 2));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    const QByteArray before = fileBytes(path);
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    HoldingTab tab;
    tab.holdTraces({main});
    w.traceList()->removeTrace(main);
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY(
        w.boxes.at(0).startsWith(QString::fromUtf8("warning|Ошибка|Трасса открыта на вкладке измерений")));
    // A refused deletion changes nothing: traces, links, entries, plot objects, the file.
    QCOMPARE(SessionInsides::traces(w.session()).size(), 3);
    QCOMPARE(main->additionalTraces.size(), 2);
    QCOMPARE(w.graphHolders.size(), 3);
    QCOMPARE(w.traceList()->findEntry(main->id)->childCount(), 2);
    QCOMPARE(fileBytes(path), before);

    // A later cut-off change rewrites the file with both repeats.
    w.traceList()->selectTrace(main->id);
    w.traceList()->findChild<QComboBox*>("filterComboBox")->setCurrentIndex(2);
    settle(w);
    QCOMPARE(main->filter, 800.0);
    QVERIFY(fileBytes(path).contains("addittional_trace_count:2\n"));
    QCOMPARE(fileBytes(path).count("trace_type:ADDITIONAL_TRACE"), 2);
}

void TstProfileWindow::heldRepeatKeepsItsParent()
{
    const QString path = QDir::current().filePath("orphan.txt");
    writeFile(path, profileFile(3000, 2));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    AbstractTrace* shown = main->additionalTraces.at(0);
    auto* tab = new HoldingTab;
    tab->holdTraces({shown});
    w.traceList()->removeTrace(main);
    // The parent stays with its repeats: the shown repeat keeps its entry under it, can be
    // hidden and is saved with it.
    QCOMPARE(w.boxes.size(), 1);
    QCOMPARE(SessionInsides::traces(w.session()).size(), 3);
    QCOMPARE(static_cast<ProfileTrace*>(shown)->parentTrace, static_cast<AbstractTrace*>(main));
    QTreeWidgetItem* entry = w.traceList()->findEntry(shown->id);
    QVERIFY(entry);
    QCOMPARE(entry->parent(), w.traceList()->findEntry(main->id));
    entry->setCheckState(0, Qt::Checked);
    QVERIFY(w.graphHolders.value(shown->id)->isVisible());
    entry->setCheckState(0, Qt::Unchecked);
    QVERIFY(!w.graphHolders.value(shown->id)->isVisible());
    const QString saved = QDir::current().filePath("orphan_saved.txt");
    w.saveAnswers = QStringList{saved};
    w.saveData();
    settle(w);
    QCOMPARE(fileBytes(saved).count("trace_type:ADDITIONAL_TRACE"), 2);

    delete tab; // the tab closes: the group may go
    w.traceList()->removeTrace(main);
    QVERIFY(SessionInsides::traces(w.session()).isEmpty());
    QVERIFY(w.graphHolders.isEmpty());
}

void TstProfileWindow::demonstrationCycleSkipsHeldTraces()
{
    Window w;
    w.addJoinedTrace(contourColumns(100));
    w.addJoinedTrace(contourColumns(100));
    w.addJoinedTrace(contourColumns(100));
    const QList<int> ids = SessionInsides::traces(w.session()).keys();
    HoldingTab tab;
    tab.holdTraces({SessionInsides::traces(w.session()).first()});
    emit w.deviceControlWidget()->deleteAllTrace();
    QCOMPARE(SessionInsides::traces(w.session()).keys(), (QList<int>{ids.at(0), ids.at(2)}));
    emit w.deviceControlWidget()->deleteAllTrace();
    QCOMPARE(SessionInsides::traces(w.session()).keys(), QList<int>{ids.at(0)});
    emit w.deviceControlWidget()->deleteAllTrace(); // only the held trace is left
    QCOMPARE(SessionInsides::traces(w.session()).keys(), QList<int>{ids.at(0)});
    QVERIFY(w.boxes.isEmpty());
    QFile log(QString::fromStdString(logger.fileName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QVERIFY(lines.contains(
        ("INFO: Remove trace from tracelist " + QString::number(ids.at(1) + 1) + "\n").toUtf8()));
    QVERIFY(!lines.contains(
        ("INFO: Remove trace from tracelist " + QString::number(ids.at(0) + 1) + "\n").toUtf8()));
}

void TstProfileWindow::cutTraceAsksBeforeItsFileIsRewritten()
{
    const QString path = QDir::current().filePath("cut_then_cutoff.txt");
    writeFile(path, profileFile(8001, 0));
    const QByteArray original = fileBytes(path);
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto* trace = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    const QStringList& asked = w.questions;
    QList<bool>& overwrite = w.answers;
    auto* cutoff = w.traceList()->findChild<QComboBox*>("filterComboBox");

    // Points as in the file: the cut-off change rewrites it without a question.
    w.traceList()->selectTrace(trace->id);
    cutoff->setCurrentIndex(0);
    settle(w);
    QVERIFY(asked.isEmpty());
    QVERIFY(fileBytes(path).contains("filter:8000\n"));
    QVERIFY(fileBytes(path).contains("point_count:8001\n"));

    // "| S |", a selection, "| C |": the trace holds fewer points than its file.
    w.form()->actionMarkers->setChecked(true);
    w.graphHolders.value(trace->id)->traceCurve->setSelection(QCPDataSelection(QCPDataRange(1000, 4884)));
    w.form()->actionCut->trigger();
    QCOMPARE(trace->getRawDataUnlocked()->at(0).size(), 3884);
    const QByteArray uncut = fileBytes(path);

    overwrite << false; // "Оставить файл как есть"
    cutoff->setCurrentIndex(2);
    settle(w);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().startsWith(QString::fromUtf8("Перезапись файла трассы|Точки трассы отличаются")));
    QVERIFY(asked.first().endsWith(QString::fromUtf8("|Перезаписать|Оставить файл как есть")));
    QCOMPARE(trace->filter, 800.0); // the cut-off is changed in the window all the same
    QCOMPARE(fileBytes(path), uncut);

    overwrite << true; // "Перезаписать"
    cutoff->setCurrentIndex(3);
    settle(w);
    QCOMPARE(asked.size(), 2);
    QVERIFY(fileBytes(path).contains("point_count:3884\n"));
    QVERIFY(fileBytes(path).contains("filter:250\n"));
    // The file now holds the cut points: a further change asks nothing.
    cutoff->setCurrentIndex(1);
    settle(w);
    QCOMPARE(asked.size(), 2);
    QVERIFY(original != fileBytes(path));
}

// Closing the window with work that exists only in it (a cut kept out of its file with
// "Оставить файл как есть", a cut-off kept out of the file) asks once, naming the traces; "no"
// keeps the window open with everything as it was, "yes" closes it.
void TstProfileWindow::closingAsksAboutWindowOnlyWork()
{
    const QString cut = QDir::current().filePath("cut_kept.txt");
    const QString other = QDir::current().filePath("cutoff_kept.txt");
    const QString same = QDir::current().filePath("as_read.txt");
    writeFile(cut, profileFile(4001, 1));
    writeFile(other, profileFile(4001, 0));
    writeFile(same, profileFile(4001, 0));
    Window w;
    w.show();
    QVERIFY(readFile(w, cut, AT_PROFILE));
    QVERIFY(readFile(w, other, AT_PROFILE));
    QVERIFY(readFile(w, same, AT_PROFILE));
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    const int otherId = SessionInsides::traces(w.session()).keys().at(2); // after the first file's repeat
    QCOMPARE(w.store().trace(otherId)->getFilePath(), other);
    w.close();
    QVERIFY(w.questions.isEmpty()); // every file holds its trace: nothing is asked
    w.show();

    // A cut kept out of its file, and a cut-off kept out of a file changed by another program:
    // "Оставить файл как есть" both times.
    auto* cutoff = w.traceList()->findChild<QComboBox*>("filterComboBox");
    w.traceList()->selectTrace(main->id);
    w.graphHolders.value(main->id)->setVisible(true);
    w.form()->actionMarkers->setChecked(true);
    w.graphHolders.value(main->id)->traceCurve->setSelection(QCPDataSelection(QCPDataRange(1000, 2000)));
    w.form()->actionCut->trigger();
    w.answers = {false};
    cutoff->setCurrentIndex(3);
    settle(w);
    writeFile(other, fileBytes(other).replace("speed:0.5", "speed:0.7"));
    w.traceList()->selectTrace(otherId);
    w.answers = {false};
    cutoff->setCurrentIndex(3);
    settle(w);
    QCOMPARE(w.questions.size(), 2);
    const QByteArray cutBytes = fileBytes(cut);
    const QByteArray otherBytes = fileBytes(other);
    QCOMPARE(static_cast<const ProfileTrace*>(w.store().trace(otherId))->filter, 250.0);
    w.questions.clear();

    w.answers = {false};
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(w.questions.size(), 1);
    const QString q = w.questions.first();
    QVERIFY2(q.startsWith(
                 QString::fromUtf8("Закрытие программы|Трассы «cut_kept», «cutoff_kept» есть только в окне")),
             qPrintable(q));
    QVERIFY(q.endsWith(QString::fromUtf8("|Закрыть|Не закрывать")));
    QCOMPARE(SessionInsides::traces(w.session()).size(), 4);
    QCOMPARE(main->rawCopy().value(0).size(), 1000);
    QCOMPARE(fileBytes(cut), cutBytes);
    QCOMPARE(fileBytes(other), otherBytes);

    w.answers = {true};
    QVERIFY(w.close());
    QCOMPARE(w.questions.size(), 2);
    QVERIFY(!w.isVisible());
}

void TstProfileWindow::entryNamedByItsFile()
{
    // Long enough that the reader sets the trace's path well after the entry is made.
    const QString path = QDir::current().filePath("long_profile.txt");
    writeFile(path, profileFile(300000, 0));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    QTreeWidgetItem* entry = w.traceList()->findEntry(SessionInsides::traces(w.session()).firstKey());
    QVERIFY(entry);
    QCOMPARE(entry->text(0), QString("long_profile"));
    // The date is the file's, read after the entry was made, not the time of opening.
    QCOMPARE(entry->text(1), QString("05-03-2025 09:07:02"));
    QCOMPARE(entry->toolTip(0), QString("long_profile\n05-03-2025 09:07:02"));
}

void TstProfileWindow::unreadableFileLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << int(AT_CONTOUR)
                             << "warning|Ошибка чтения трассы|Не удалось открыть файл";
    QTest::newRow("contour file read as profile")
        << QByteArray("trace_type:CONTOUR\npoint_count:2\n1\t2\t3\t\n") << int(AT_PROFILE)
        << "warning|Ошибка чтения трассы|Заголовок файла";
    QTest::newRow("decimal comma") << QByteArray(
                                          "trace_type:PROFILE\npoint_count:3\n0\t1\t\n1\t1,5\t\n2\t1\t\n")
                                   << int(AT_PROFILE) << "warning|Ошибка чтения трассы|Файл";
    QTest::newRow("rows cut short") << QByteArray(
                                           "trace_type:PROFILE\npoint_count:8001\n0\t1\t\n1\t2\t\n12.3")
                                    << int(AT_PROFILE) << "warning|Ошибка чтения трассы|Файл";
    QTest::newRow("header without rows")
        << QByteArray("trace_type:CONTOUR\n") << int(AT_CONTOUR) << "warning|Ошибка чтения трассы|Файл";
}

void TstProfileWindow::unreadableFileLeavesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    QFETCH(QString, message);
    const QString path = QDir::current().filePath("unreadable.txt");
    QFile::remove(path);
    if (!bytes.isEmpty())
        writeFile(path, bytes);
    Window w;
    w.addJoinedTrace(contourColumns(50)); // a trace that stays
    const int kept = SessionInsides::traces(w.session()).firstKey();
    QVERIFY(readFile(w, path, type));
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY2(w.boxes.first().startsWith(message), qPrintable(w.boxes.first()));
    QCOMPARE(SessionInsides::traces(w.session()).keys(), QList<int>{kept});
    QCOMPARE(w.graphHolders.keys(), QList<int>{kept});
    QCOMPARE(w.traceList()->form()->tracesListTreeWidget->topLevelItemCount(), 1);
    QVERIFY(w.form()->actionToMeasurement->isEnabled());
    QCOMPARE(fileBytes(path), bytes); // the file is left as it was
}

void TstProfileWindow::replacedSourceDeletedAfterItsTask()
{
    Window w;
    QPointer<ScriptedProvider> first = new ScriptedProvider("first", false);
    first->body = [](ScriptedProvider* s) { s->gate.acquire(); };
    w.setDataProvider(first);
    w.startReading(AT_PROFILE);
    QTRY_VERIFY_WITH_TIMEOUT(w.isReading() && w.graphHolders.contains(w.store().readingId()), kWait);

    const QString path = QDir::current().filePath("second.txt");
    writeFile(path, profileFile(3000, 0));
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    w.setDataProvider(new FileDataProvider(path));
    QCoreApplication::processEvents();
    QVERIFY(first); // its task still runs
    first->gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!first, kWait);
    w.startReading(AT_PROFILE);
    QVERIFY(done.wait(zn::test::waitLimit(kWait)) || !done.isEmpty());
    QCOMPARE(SessionInsides::traces(w.session()).size(), 2);
}

void TstProfileWindow::repeatRecordedOntoACutTraceAsksFirst()
{
    Window w;
    QVERIFY(read(w, liveProfile(8001), AT_PROFILE));
    settle(w);
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    const QString path = main->getFilePath();
    const QByteArray original = fileBytes(path);
    QVERIFY(original.contains("point_count:8001\n"));
    main->crop(1000, 4884); // as "| C |" does with a selection

    // "Оставить файл как есть": the file keeps its 8001 points, the repeat stays in the window.
    w.answers = {false};
    QVERIFY(read(w, liveProfile(500, 1), AT_ADDITIONAL_TRACE));
    settle(w);
    QCOMPARE(w.questions.size(), 1);
    QVERIFY(w.questions.first().contains(QDir::toNativeSeparators(path)));
    QVERIFY(w.questions.first().contains(QString::fromUtf8("вместе с новой доп. трассой")));
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(main->additionalTraces.size(), 1);

    // "Перезаписать": the cut points with both repeats.
    w.answers = {true};
    QVERIFY(read(w, liveProfile(500, 2), AT_ADDITIONAL_TRACE));
    settle(w);
    QCOMPARE(w.questions.size(), 2);
    QVERIFY(fileBytes(path).contains("point_count:3884\n"));
    QCOMPARE(fileBytes(path).count("trace_type:ADDITIONAL_TRACE"), 2);
    QVERIFY(w.boxes.isEmpty());
}

void TstProfileWindow::automaticCopyStatesTheChosenCutoff()
{
    Settings& s = Settings::instance();
    s.is_accept_filter = true; // the automatic choice changes the cut-off without asking
    s.spinbox_filter_length_index = 1;
    s.save();
    Window w;
    QVERIFY(read(w, liveProfile(5001), AT_PROFILE));
    settle(w);
    auto* trace = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    // Ra of a 2 µm wave calls for 0.8 mm; the copy says so, as the protocol does.
    QCOMPARE(trace->filter, 800.0);
    const QByteArray copy = fileBytes(trace->getFilePath());
    QVERIFY(copy.contains("filter:800\n"));
    QVERIFY(copy.contains("point_count:5001\n"));
    QVERIFY(w.questions.isEmpty());
}

void TstProfileWindow::saveAsksAboutThePathWritten()
{
    Window w;
    w.addJoinedTrace(contourColumns(100));
    AbstractTrace* joined = SessionInsides::traces(w.session()).first();
    const QString automatic = joined->getFilePath();
    const QString written = QDir::current().filePath("x.130.txt");
    writeFile(written, "keep me\n");
    // A typed name with a dot: ".txt" is appended, and the question is about that file.
    w.saveAnswers = QStringList{QDir::current().filePath("x.130")};
    w.answers = {false};
    w.saveData();
    settle(w);
    QCOMPARE(w.saveSuggestions.size(), 1);
    QVERIFY(w.saveSuggestions.first().startsWith(QString::fromUtf8("Деталь_")));
    QVERIFY(w.saveSuggestions.first().endsWith(".txt"));
    QCOMPARE(w.questions.size(), 1);
    QVERIFY2(w.questions.first().startsWith(QString::fromUtf8("Сохранение трассы|Файл «%1» уже существует.")
                                                .arg(QDir::toNativeSeparators(written))),
             qPrintable(w.questions.first()));
    QCOMPARE(fileBytes(written), QByteArray("keep me\n"));
    QVERIFY(!QFile::exists(QDir::current().filePath("x.130")));
    QCOMPARE(joined->getFilePath(), automatic);

    w.saveAnswers = QStringList{QDir::current().filePath("x.130")};
    w.answers = {true};
    w.saveData();
    settle(w);
    QVERIFY(fileBytes(written).startsWith("trace_type:CONTOUR\n"));
    QCOMPARE(joined->getFilePath(), written);
}

void TstProfileWindow::failedWritesAreReported()
{
    // "Профили" is a plain file: the automatic copy cannot be written, and the operator is told.
    const QString folder = QDir::current().filePath("Профили");
    QDir(folder).removeRecursively();
    writeFile(folder, "not a folder\n");
    {
        Window w;
        QVERIFY(read(w, liveProfile(300), AT_PROFILE));
        settle(w);
        QCOMPARE(w.boxes.size(), 1);
        const QString copy = SessionInsides::traces(w.session()).first()->getFilePath();
        QVERIFY2(w.boxes.first().startsWith(
                     QString::fromUtf8("warning|Ошибка записи трассы|Файл трассы «%1» не записан: "
                                       "«%2» — это файл, а не папка.")
                         .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(folder))),
                 qPrintable(w.boxes.first()));
        QCOMPARE(fileBytes(folder), QByteArray("not a folder\n"));
    }
    QVERIFY(QFile::remove(folder));

    // The folder of a trace file is replaced by a plain file: the cut-off rewrite fails aloud.
    const QString dir = QDir::current().filePath("moved");
    QDir().mkpath(dir);
    const QString path = dir + "/t.txt";
    writeFile(path, profileFile(3000, 0));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    QVERIFY(QDir(dir).removeRecursively());
    writeFile(dir, "plain\n");
    w.traceList()->selectTrace(SessionInsides::traces(w.session()).firstKey());
    w.traceList()->findChild<QComboBox*>("filterComboBox")->setCurrentIndex(0);
    settle(w);
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY2(
        w.boxes.first().contains(QString::fromUtf8("«%1» не записан: «%2» — это файл, а не папка.")
                                     .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(dir))),
        qPrintable(w.boxes.first()));
    QCOMPARE(fileBytes(dir), QByteArray("plain\n"));
}

void TstProfileWindow::failedOpenLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
}

void TstProfileWindow::failedOpenLeavesTheWindowAsItWas()
{
    QFETCH(QByteArray, bytes);
    const QString shown = QDir::current().filePath("shown.txt");
    writeFile(shown, profileFile(3000, 0));
    Window w;
    QVERIFY(readFile(w, shown, AT_PROFILE));
    const int id = SessionInsides::traces(w.session()).firstKey();
    w.form()->actionPAN->setChecked(true);
    w.resetView();
    const QCPRange x = w.plotMain->xAxis->range(), y = w.plotMain->yAxis->range();

    const QString bad = QDir::current().filePath("bad.txt");
    writeFile(bad, bytes);
    QVERIFY(readFile(w, bad, AT_PROFILE));
    QCOMPARE(w.boxes.size(), 1);
    QCOMPARE(SessionInsides::traces(w.session()).keys(), QList<int>{id});
    QCOMPARE(w.traceList()->findEntry(id)->checkState(0), Qt::Checked);
    QVERIFY(w.graphHolders.value(id)->isVisible());
    QVERIFY(w.form()->actionPAN->isChecked());
    QCOMPARE(int(w.plotMain->interactions()), 3);
    QCOMPARE(w.plotMain->xAxis->range().lower, x.lower);
    QCOMPARE(w.plotMain->xAxis->range().upper, x.upper);
    QCOMPARE(w.plotMain->yAxis->range().lower, y.lower);
    QCOMPARE(w.plotMain->yAxis->range().upper, y.upper);
    QCOMPARE(fileBytes(bad), bytes);
}

void TstProfileWindow::fileContentBeyondWhatWasReadIsAsked_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("question");
    QTest::newRow("rows past point_count") << profileRows(10) << "не прочитала";
    QTest::newRow("a section past the count")
        << QByteArray("trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:2500\npoint_count:3000\n") +
               profileRows(3000, 2)
        << "не прочитала";
    QTest::newRow("changed by another program") << QByteArray() << "изменён другой программой";
}

void TstProfileWindow::fileContentBeyondWhatWasReadIsAsked()
{
    QFETCH(QByteArray, tail);
    QFETCH(QString, question);
    const QString path = QDir::current().filePath("beyond.txt");
    writeFile(path, profileFile(3000, 1) + tail);
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    if (tail.isEmpty()) // the file changes on disk after it was read
        writeFile(path, profileFile(3000, 1) + "\n");
    const QByteArray before = fileBytes(path);
    auto* cutoff = w.traceList()->findChild<QComboBox*>("filterComboBox");
    w.traceList()->selectTrace(SessionInsides::traces(w.session()).firstKey());

    w.answers = {false}; // "Оставить файл как есть"
    cutoff->setCurrentIndex(0);
    settle(w);
    QCOMPARE(w.questions.size(), 1);
    QVERIFY2(w.questions.first().contains(question), qPrintable(w.questions.first()));
    QCOMPARE(fileBytes(path), before);

    w.answers = {true};
    cutoff->setCurrentIndex(2);
    settle(w);
    QCOMPARE(w.questions.size(), 2);
    QVERIFY(fileBytes(path).contains("filter:800\n"));
    // The file holds what the window wrote: the next change asks nothing.
    cutoff->setCurrentIndex(3);
    settle(w);
    QCOMPARE(w.questions.size(), 2);
    QVERIFY(w.boxes.isEmpty());
}

void TstProfileWindow::failedWriteAtClosingIsReported()
{
    const QString dir = QDir::current().filePath("gone");
    QDir().mkpath(dir);
    const QString path = dir + "/t.txt";
    writeFile(path, profileFile(3000, 0));
    Window w;
    w.show();
    QVERIFY(readFile(w, path, AT_PROFILE));
    // The write is held on its thread until the folder is gone and the window closes.
    QSemaphore held;
    SessionInsides::gate(w.session()).setWriteHook([&held] { held.acquire(); });
    w.traceList()->selectTrace(SessionInsides::traces(w.session()).firstKey());
    w.traceList()->findChild<QComboBox*>("filterComboBox")->setCurrentIndex(0);
    QCOMPARE(w.session().gate().pendingWrites(), 1);
    QVERIFY(QDir(dir).removeRecursively());
    writeFile(dir, "plain\n");
    held.release();
    QVERIFY(w.boxes.isEmpty());
    w.close();
    // Reported before the window went, and logged with the file and why.
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY2(
        w.boxes.first().contains(QString::fromUtf8("«%1» не записан").arg(QDir::toNativeSeparators(path))),
        qPrintable(w.boxes.first()));
    QFile log(QString::fromStdString(logger.fileName()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(
        QString::fromUtf8("ERROR: Trace file not written: %1: «%2» — это файл, а не папка")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(dir))
            .toUtf8()));
    SessionInsides::gate(w.session()).setWriteHook({});
}

void TstProfileWindow::cutActsOnVisibleCurvesOnly()
{
    const QString a = QDir::current().filePath("A.txt");
    const QString b = QDir::current().filePath("B.txt");
    writeFile(a, profileFile(4001, 0));
    writeFile(b, profileFile(4001, 0));
    Window w;
    w.resize(1024, 768);
    w.show();
    QVERIFY(readFile(w, a, AT_PROFILE));
    QVERIFY(readFile(w, b, AT_PROFILE));
    AbstractTrace* ta = SessionInsides::traces(w.session()).first();
    AbstractTrace* tb = SessionInsides::traces(w.session()).last();
    QVERIFY(!w.graphHolders.value(ta->id)->isVisible()); // hidden under B
    QVERIFY(w.graphHolders.value(tb->id)->isVisible());

    // "| S |", a drag along B from 1 to 2 mm across the whole height, "| C |".
    w.form()->actionMarkers->setChecked(true);
    QCPCurve* curve = w.graphHolders.value(tb->id)->traceCurve;
    const QRect area = w.plotMain->axisRect()->rect();
    const double x1 = curve->keyAxis()->coordToPixel(curve->data()->at(1000)->key);
    const double x2 = curve->keyAxis()->coordToPixel(curve->data()->at(2000)->key);
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w.plotMain, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(x1, area.top() + 2), Qt::LeftButton);
    for (int step = 1; step <= 8; ++step)
        send(QEvent::MouseMove,
             QPointF(x1 + (x2 - x1) * step / 8, area.top() + 2 + (area.height() - 4) * step / 8),
             Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(x2, area.bottom() - 2), Qt::NoButton);
    QVERIFY(!curve->selection().isEmpty());
    QVERIFY(w.graphHolders.value(ta->id)->traceCurve->selection().isEmpty());
    w.form()->actionCut->trigger();
    QCOMPARE(ta->getRawDataUnlocked()->at(0).size(), 4001);
    QVERIFY(tb->getRawDataUnlocked()->at(0).size() < 1100);

    // A's file still matches it: its cut-off change asks nothing.
    w.traceList()->selectTrace(ta->id);
    w.traceList()->findChild<QComboBox*>("filterComboBox")->setCurrentIndex(0);
    settle(w);
    QVERIFY(w.questions.isEmpty());
    QVERIFY(fileBytes(a).contains("point_count:4001\n"));
}

// Two identical traces, both visible, the second selected in the list: the plot picks the first
// curve for the drag, and the cut goes to the selected one.
void TstProfileWindow::cutLandsOnTheSelectedOfOverlappingCurves()
{
    const QString a = QDir::current().filePath("A.txt");
    const QString b = QDir::current().filePath("B.txt");
    writeFile(a, profileFile(4001, 0));
    writeFile(b, profileFile(4001, 0));
    Window w;
    w.resize(1024, 768);
    w.show();
    QVERIFY(readFile(w, a, AT_PROFILE));
    QVERIFY(readFile(w, b, AT_PROFILE));
    AbstractTrace* ta = SessionInsides::traces(w.session()).first();
    AbstractTrace* tb = SessionInsides::traces(w.session()).last();
    w.traceList()->findEntry(ta->id)->setCheckState(0, Qt::Checked);
    QVERIFY(w.graphHolders.value(ta->id)->isVisible());
    w.traceList()->selectTrace(tb->id);
    QCOMPARE(w.store().selectedId(), tb->id);

    w.form()->actionMarkers->setChecked(true);
    QCPCurve* curve = w.graphHolders.value(tb->id)->traceCurve;
    const QRect area = w.plotMain->axisRect()->rect();
    const double x1 = curve->keyAxis()->coordToPixel(curve->data()->at(1000)->key);
    const double x2 = curve->keyAxis()->coordToPixel(curve->data()->at(2000)->key);
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w.plotMain, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(x1, area.top() + 2), Qt::LeftButton);
    for (int step = 1; step <= 8; ++step)
        send(QEvent::MouseMove,
             QPointF(x1 + (x2 - x1) * step / 8, area.top() + 2 + (area.height() - 4) * step / 8),
             Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(x2, area.bottom() - 2), Qt::NoButton);
    const QCPDataSelection pickedA = w.graphHolders.value(ta->id)->traceCurve->selection();
    const QCPDataSelection pickedB = curve->selection();
    QVERIFY(pickedA.isEmpty() != pickedB.isEmpty()); // one curve picked
    const QCPDataRange range = (pickedA.isEmpty() ? pickedB : pickedA).dataRange(0);
    w.form()->actionCut->trigger();
    QCOMPARE(ta->getRawDataUnlocked()->at(0).size(), 4001);
    const QVector<double> x = tb->getRawDataUnlocked()->at(0);
    QCOMPARE(x.size(), range.size());
    QCOMPARE(x.first(), double(range.begin()));
}

void TstProfileWindow::cutTakesTheRepeatsAlong()
{
    const QString path = QDir::current().filePath("group_cut.txt");
    writeFile(path, profileFile(4001, 2));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    QCOMPARE(main->additionalTraces.size(), 2);
    main->filter = 250;
    w.form()->actionMarkers->setChecked(true);
    w.graphHolders.value(main->id)->traceCurve->setSelection(QCPDataSelection(QCPDataRange(1000, 2057)));
    w.form()->actionCut->trigger();
    const QVector<double> x = main->getRawDataUnlocked()->at(0);
    QCOMPARE(x.size(), 1057);
    for (AbstractTrace* r : main->additionalTraces) {
        const QVector<double> rx = r->getRawDataUnlocked()->at(0);
        QCOMPARE(rx.size(), x.size());
        QCOMPARE(rx.first(), x.first());
        QCOMPARE(rx.last(), x.last());
    }
    // Identical stretches: identical values for each profile in the table's mean.
    const QVector<double> ra = main->params().value("Ra").values;
    QCOMPARE(ra.size(), 3);
    QVERIFY(w.boxes.isEmpty());
}

void TstProfileWindow::entryNamesTheFileWrittenTo()
{
    Window w;
    QVERIFY(read(w, liveProfile(300), AT_PROFILE));
    settle(w);
    const int id = SessionInsides::traces(w.session()).firstKey();
    const QString saved = QDir::current().filePath(QString::fromUtf8("вал 1.5"));
    w.saveAnswers = QStringList{saved};
    w.saveData();
    settle(w);
    QTreeWidgetItem* entry = w.traceList()->findEntry(id);
    QCOMPARE(entry->text(0), QString::fromUtf8("вал 1.5"));
    QVERIFY(entry->toolTip(0).startsWith(QString::fromUtf8("вал 1.5\n")));
    QCOMPARE(SessionInsides::traces(w.session()).first()->getFilePath(), saved + ".txt");
    // The next save dialog names the file the trace belongs to now.
    QVERIFY(w.saveCaptions.first().contains(QString::fromUtf8("Профили")));
    w.saveData();
    QCOMPARE(w.saveCaptions.size(), 2);
    QCOMPARE(w.saveCaptions.last(), QDir::toNativeSeparators(saved + ".txt"));
}

// The save dialog lists the trace files of its folder (its filter is read as one), so the
// operator sees which names are taken.
void TstProfileWindow::saveDialogListsTraceFiles()
{
    const QString folder = QDir::current().filePath("listed");
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"вал 1.txt", "вал 2.txt", "notes.dat"})
        writeFile(folder + "/" + QString::fromUtf8(name), "x\n");
    const QString path = folder + "/" + QString::fromUtf8("вал 1.txt");
    writeFile(path, profileFile(3000, 0));
    Window w;
    QVERIFY(readFile(w, path, AT_PROFILE));
    w.realSaveDialog = true;
    QStringList listed;
    QString filter;
    QTimer poll;
    QElapsedTimer since;
    since.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (since.elapsed() >
            zn::test::waitLimit(kWait)) { // what it lists stays short of the two: the test fails below
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        auto* view = dialog->findChild<QListView*>("listView");
        if (!view || !view->model())
            return;
        QStringList now;
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            now << view->model()->index(r, 0, root).data().toString();
        now.sort();
        if (now.size() < 2)
            return;
        listed = now;
        filter = dialog->selectedNameFilter();
        dialog->reject();
    });
    poll.start(50);
    w.saveData();
    poll.stop();
    QCOMPARE(w.saveFilters, QStringList{"Text files (*.txt)"});
    QCOMPARE(filter, QString("Text files (*.txt)"));
    QCOMPARE(listed, (QStringList{QString::fromUtf8("вал 1.txt"), QString::fromUtf8("вал 2.txt")}));
}

void TstProfileWindow::repeatsNamedWhole()
{
    const QString path = QDir::current().filePath("two_repeats.txt");
    writeFile(path, profileFile(3000, 2));
    Window w;
    w.resize(1024, 768);
    w.show();
    QVERIFY(readFile(w, path, AT_PROFILE));
    QTreeWidget* tree = w.traceList()->findChild<QTreeWidget*>("tracesListTreeWidget");
    QTreeWidgetItem* top = tree->topLevelItem(0);
    QCOMPARE(top->childCount(), 2);
    for (int c = 0; c < 2; ++c) {
        QTreeWidgetItem* child = top->child(c);
        QCOMPARE(child->text(0), QString::fromUtf8("Доп. трасса %1").arg(c + 1));
        const QRect shown = tree->visualItemRect(child);
        // The branch and the child's indentation, the check box, then the whole name.
        const int needed = 2 * tree->indentation() +
                           tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree) +
                           tree->fontMetrics().horizontalAdvance(child->text(0));
        QVERIFY2(
            tree->viewport()->width() - shown.left() >= needed,
            qPrintable(QStringLiteral("%1 < %2").arg(tree->viewport()->width() - shown.left()).arg(needed)));
    }
}

void TstProfileWindow::traceCountsAsReadFromItsStart()
{
    Window w;
    // The source's task has ended, its queued start and end not handled yet: the demonstration
    // cycle's removal arriving now leaves the trace, whose read then ends as usual.
    auto* p = new ScriptedProvider("live", true);
    p->body = [](ScriptedProvider* s) {
        QVector<double> v{0, 1};
        s->traceToFill()->appendPoint(v);
    };
    w.setDataProvider(p);
    w.startReading(AT_CONTOUR);
    const int id = SessionInsides::traces(w.session()).lastKey();
    QVERIFY(w.isReading());
    QVERIFY(w.store().isBeingRead(id));
    QElapsedTimer waited;
    waited.start();
    while (!p->isFinished() && waited.elapsed() < zn::test::waitLimit(kWait))
        QThread::msleep(5);
    QVERIFY(p->isFinished());
    emit w.deviceControlWidget()->deleteAllTrace();
    QVERIFY(SessionInsides::traces(w.session()).contains(id));
    QSignalSpy done(&w, &ProfileAnalisisWidget::unlockButtons);
    QVERIFY(done.wait(zn::test::waitLimit(kWait)) || !done.isEmpty());
    settle(w);
    QVERIFY(SessionInsides::traces(w.session()).contains(id));
    QVERIFY(!w.isReading());
    QVERIFY(!w.store().isBeingRead(id));
    emit w.deviceControlWidget()->deleteAllTrace();
    QVERIFY(!SessionInsides::traces(w.session()).contains(id));
}

void TstProfileWindow::curveFilteredAtTheFilesOwnCutoff()
{
    // The panel stands at 2.5 mm; the file was measured at 0.25 mm.
    const QString path = QDir::current().filePath("own_cutoff.txt");
    writeFile(path, ownCutoffFile(3, 250));
    Window w;
    w.profileModeComboBox->setCurrentIndex(2); // "Профиль волнистости"
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto* t = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    QCOMPARE(t->filter, 250.0);
    QCOMPARE(t->postProcessorNames(), (QStringList{"Filter 250", "YZeronator"}));
    const QCPCurve* curve = w.graphHolders.value(t->id)->traceCurve;
    // Trimmed by half the file's cut-off at each end, not by 1.25 mm.
    QCOMPARE(curve->data()->constBegin()->key, 0.125);
    QCOMPARE((curve->data()->constEnd() - 1)->key, 2.875);
    const QVector<double> raw = rawHeights(t);
    const double mismatch = wavinessMismatch(curve, raw, 250);
    QVERIFY2(mismatch < 0.05, qPrintable(QString::number(mismatch)));
    // The independent filter tells the cut-offs apart.
    QVERIFY(wavinessMismatch(curve, raw, 400) > 10 * mismatch);

    // "Длина трассы" is the trace's, in every mode and at every cut-off.
    auto* length = w.traceList()->findChild<QLabel*>("traceLengthValuLabel");
    w.traceList()->selectTrace(t->id);
    const QString measured = traceLengthText(3000, 0);
    QCOMPARE(length->text(), measured);
    w.profileModeComboBox->setCurrentIndex(1);
    QCOMPARE(length->text(), measured);
    w.traceList()->findChild<QComboBox*>("filterComboBox")->setCurrentIndex(2); // 0.8 mm
    settle(w);
    QTRY_COMPARE_WITH_TIMEOUT(t->postProcessorNames(), (QStringList{"Filter 800", "YZeronator"}), kWait);
    QCOMPARE(length->text(), measured);
    w.profileModeComboBox->setCurrentIndex(0);
    QCOMPARE(length->text(), measured);
}

void TstProfileWindow::repeatsFilteredAtTheirOwnCutoff()
{
    const QString path = QDir::current().filePath("own_cutoff_repeat.txt");
    writeFile(path, ownCutoffFile(3, 250, 1, 800));
    Window w;
    w.profileModeComboBox->setCurrentIndex(2);
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto* main = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    auto* repeat = static_cast<ProfileTrace*>(main->additionalTraces.value(0));
    QVERIFY(repeat);
    QCOMPARE(repeat->filter, 800.0);
    QCOMPARE(repeat->postProcessorNames(), (QStringList{"Filter 800", "YZeronator"}));
    const QCPCurve* curve = w.graphHolders.value(repeat->id)->traceCurve;
    QCOMPARE(curve->data()->constBegin()->key, 0.4);
    QVERIFY2(wavinessMismatch(curve, rawHeights(repeat), 800) < 0.05,
             qPrintable(QString::number(wavinessMismatch(curve, rawHeights(repeat), 800))));

    // The main trace's cut-off changes: the repeat keeps its own, and its curve with it.
    w.traceList()->selectTrace(main->id);
    w.traceList()->findChild<QComboBox*>("filterComboBox")->setCurrentIndex(0); // 8 mm
    settle(w);
    QTRY_COMPARE_WITH_TIMEOUT(main->postProcessorNames(), (QStringList{"Filter 8000", "YZeronator"}), kWait);
    QCOMPARE(repeat->postProcessorNames(), (QStringList{"Filter 800", "YZeronator"}));
    QVERIFY(wavinessMismatch(curve, rawHeights(repeat), 800) < 0.05);
}

void TstProfileWindow::chosenCutoffRedrawsTheCurve()
{
    Settings& s = Settings::instance();
    s.is_accept_filter = true; // the automatic choice changes the cut-off without asking
    s.save();
    Window w;
    w.profileModeComboBox->setCurrentIndex(2);
    QVERIFY(read(w, liveProfile(5001), AT_PROFILE));
    settle(w);
    auto* trace = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).first());
    QCOMPARE(trace->filter, 800.0); // chosen over the panel's 2.5 mm
    QTRY_COMPARE_WITH_TIMEOUT(trace->postProcessorNames(), (QStringList{"Filter 800", "YZeronator"}), kWait);
    const QCPCurve* curve = w.graphHolders.value(trace->id)->traceCurve;
    QTRY_COMPARE_WITH_TIMEOUT(curve->data()->constBegin()->key, 0.4, kWait);

    // A file's trace keeps the file's cut-off: the choice is made only after a recording.
    const QString path = QDir::current().filePath("kept_cutoff.txt");
    writeFile(path, profileFile(5001, 0));
    QVERIFY(readFile(w, path, AT_PROFILE));
    auto* opened = static_cast<ProfileTrace*>(SessionInsides::traces(w.session()).last());
    QCOMPARE(opened->filter, 2500.0);
    QCOMPARE(opened->postProcessorNames(), (QStringList{"Filter 2500", "YZeronator"}));
    QVERIFY(w.questions.isEmpty());
}

QTEST_MAIN(TstProfileWindow)
#include "tst_profilewindow.moc"
