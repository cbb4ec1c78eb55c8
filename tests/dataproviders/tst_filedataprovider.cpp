// Guards against trace files that do not read back as written, damaged files that crash, hang, fail
// silently or fail without telling the operator in Russian what is wrong with the file, and
// write-protected files replaced by a write (as the superuser may).
#include "constants.h"
#include "contourtrace.h"
#include "datamedianfilterprocessor.h"
#include "filedataprovider.h"
#include "filterroughnessprofileprocessor.h"
#include "filterwaveprofileprocessor.h"
#include "profiletrace.h"
#include "settings.h"
#include "testfiles.h"
#include "threadanglecompensationprocessor.h"
#include "threadhandoff.h"
#include "trace130bytes.h"
#include "tracefilekind.h"
#include "tracefilewriter.h"
#include "tracetextformat.h"
#include "wholetracechain.h"
#include "writefailuretext.h"
#include "yzeronator.h"

#include <QDir>
#include <QPointer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>
#include <mutex>

#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace
{

// Builds the path of a fixture under the source tree named by the ZN_SOURCE_DIR environment
// variable; if that variable is unset the path starts at "/tests", which makes initTestCase fail
// before any test reads a file.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("ZN_SOURCE_DIR") + "/tests/dataproviders/fixtures/" + name;
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing fixture shows
// up as an empty source rather than an exception.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The trace the main window builds for a file: the type from its first line.
std::unique_ptr<AbstractTrace> traceFor(const QString& path)
{
    // Only the first line is read, and at most 4095 bytes of it, because the type is decided from
    // that line alone.
    QFile f(path);
    QByteArray line;
    if (f.open(QIODevice::ReadOnly))
        line = f.readLine(4096);
    // The application's rule: a first line that names no type is a contour file.
    const int named = TraceTextFormat::typeOfFirstLine(line);
    // A first line with no recognised type yields -1, so plain column files and binary .130 files
    // get a ContourTrace of type AT_CONTOUR.
    const int type = named < 0 ? int(AT_CONTOUR) : named;
    std::unique_ptr<AbstractTrace> t;
    // Profiles and repeat measurements share the ProfileTrace class; every other type, including
    // AT_CONTOUR_PROFILE, becomes a ContourTrace that first takes its calibration from the
    // settings.
    if (type == AT_PROFILE || type == AT_ADDITIONAL_TRACE) {
        t = std::make_unique<ProfileTrace>();
    } else {
        auto c = std::make_unique<ContourTrace>();
        c->copyCalibrationFromSettings();
        t = std::move(c);
    }
    t->setType(type);
    return t;
}

// Frees the repeat measurements that a read attached to a profile trace; traces of any other class
// are left alone.
void deleteAdditional(AbstractTrace* t)
{
    if (auto* p = dynamic_cast<ProfileTrace*>(t)) {
        // A destroyed repeat leaves its parent's list: delete from a copy of it.
        const QVector<AbstractTrace*> children = p->additionalTraces;
        // The parent's list is emptied before the children are deleted, so no child can still be
        // reached through it while it is being destroyed.
        p->additionalTraces.clear();
        qDeleteAll(children);
    }
}

// Reads the file into the trace through FileDataProvider; returns the signals in order.
QStringList readInto(const QString& path, AbstractTrace* t)
{
    // Records the provider's signals as strings, in order: "started", "batch <from> <count>",
    // "error <message>" and "finished". The tests compare these lists whole.
    QStringList events;
    // Each handler appends under this lock, and the list is copied under it as well, so appending
    // and copying never overlap, whichever thread delivers a signal.
    std::mutex m;
    FileDataProvider p(path);
    auto add = [&](const QString& e) {
        std::lock_guard<std::mutex> l(m);
        events << e;
    };
    QObject::connect(&p, &DataProvider::dataReadStarted, [&] { add("started"); });
    QObject::connect(&p, &DataProvider::dataBatchReady,
                     [&](int from, int count) { add(QString("batch %1 %2").arg(from).arg(count)); });
    QObject::connect(&p, &DataProvider::dataReadError, [&](const QString& s) { add("error " + s); });
    QObject::connect(&p, &DataProvider::dataReadFinished, [&] { add("finished"); });
    // The read runs on the provider's task; waitForFinished blocks until it ends, so the trace can
    // be inspected as soon as this returns.
    p.start(t);
    p.waitForFinished();
    std::lock_guard<std::mutex> l(m);
    return events;
}

// Copies the trace's raw data. TraceData is indexed by column and then by point: [0] holds the x
// values, so [0].size() is the point count. The unlocked getter is called only after the read has
// finished.
TraceData raw(AbstractTrace* t)
{
    return *t->getRawDataUnlocked();
}

// Builds a local date-time on day d of one fixed month and year, so written and expected
// timestamps agree to the second.
QDateTime at(int d, int h, int m, int s)
{
    return QDateTime(QDate(2025, 3, d), QTime(h, m, s));
}

} // namespace

// QtTest runs these private slots in the order they are declared. Several tests change the shared
// Settings singleton and set it back afterwards, and most of them write scratch files into the
// current directory.
class TstFileDataProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void contourFixture();
    void contourProfileNames_data();
    void contourProfileNames();
    void profileFixtureWithSections();
    void emptyMainWithRepeats();
    void missingKeysTakeDefaults();
    void batchesOfFiveHundred();
    void trace130Fixture();
    void plainColumns();
    void badFiles_data();
    void badFiles();
    void traceOfWrongClass();
    void randomMutationsNeverCrash();
    void writerFailsCleanly();
    void writeFailureNamesTheSystemReason();
    void kindDecidedOnce_data();
    void kindDecidedOnce();
    void givenKindIsTaken();
    void contentBeyondCountsIsKnown();
    void headerAndRowText();
    void wholeFileText();
    void handWrittenContourProfile();
    void handWrittenAdditional();
    void built130_data();
    void built130();
    void plainLayouts_data();
    void plainLayouts();
    void repeatChains_data();
    void repeatChains();
    void releasedSourceStopsAtNextBatch();
    void traceDescribedWhenStarted();
};

// Stops the run early when the fixtures cannot be found, for example when ZN_SOURCE_DIR is wrong.
void TstFileDataProvider::initTestCase()
{
    QVERIFY(QFile::exists(fixture("contour.txt")));
}

// One row per trace class and layout: a plain contour, a contour profile, and a profile that
// carries two repeat measurements.
void TstFileDataProvider::roundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("contour") << int(AT_CONTOUR);
    QTest::newRow("contour profile") << int(AT_CONTOUR_PROFILE);
    QTest::newRow("profile with repeats") << int(AT_PROFILE);
}

void TstFileDataProvider::roundTrip()
{
    QFETCH(int, type);
    const bool profile = type == AT_PROFILE;
    // Repeat measurements outlive the trace they are linked to.
    std::vector<std::unique_ptr<ProfileTrace>> children;
    std::unique_ptr<AbstractTrace> src;
    if (profile) {
        auto p = std::make_unique<ProfileTrace>();
        p->speed = 0.75;
        p->filter = 2500;
        src = std::move(p);
    } else {
        auto c = std::make_unique<ContourTrace>();
        // Every calibration field gets a value that differs from its default, so a key that is
        // dropped on writing or reading fails the comparison.
        c->toolHeadRadiusDown = 25.5;
        c->toolHeadRadiusUp = 19.25;
        c->doubleSidedProbeHigh = 21.125;
        c->needleBias = -0.5;
        c->rackPerpendicular = 0.25;
        c->xAxisCompressionRatio = 1.0025;
        c->yAxisCompressionRatio = 0.9975;
        c->displacementCoefficient = 0.003;
        c->roughnessRatio = 5.5;
        c->measurementMode = 2;
        c->needlePressing = 0;
        src = std::move(c);
    }
    src->setType(type);
    src->controllerName = "Иванов И.И.";
    src->creationDate = at(5, 9, 7, 2);
    // Profiles have fewer columns than contours: the three-value point is cut down to columnCount,
    // so a profile keeps only x and the first height.
    const int cols = src->columnCount();
    for (int i = 0; i < 300; ++i) {
        // Console heights in nanometres need more than 6 significant digits.
        QVector<double> pt{i * 0.1234567 + 1e-9 * i, 1234.567891 + i / 7.0, 2000123.456789 - i};
        pt.resize(cols);
        src->appendPoint(pt);
    }
    if (profile) {
        for (int k = 0; k < 2; ++k) {
            auto ch = std::make_unique<ProfileTrace>();
            ch->setType(AT_ADDITIONAL_TRACE);
            ch->speed = 0.5 + k;
            ch->filter = 800;
            ch->controllerName = k ? "Петров" : "no name";
            ch->creationDate = at(6 + k, 10, 11, 12 + k);
            for (int i = 0; i < 10 + k; ++i) {
                QVector<double> pt{i * 1.5, k + i / 3.0};
                ch->appendPoint(pt);
            }
            static_cast<ProfileTrace*>(src.get())->addAdditionalTrace(ch.get());
            children.push_back(std::move(ch));
        }
    }
    // The file name contains a blank, which checks that getName returns the whole base name.
    const QString path = QDir::current().absoluteFilePath("round trip.txt");
    QVERIFY(saveTraceToFile(path, src.get()));

    // The trace is built from the file's first line, as the main window builds it, so the type
    // written must also be the type that comes back.
    auto back = traceFor(path);
    const QStringList ev = readInto(path, back.get());
    QCOMPARE(ev.first(), QString("started"));
    QCOMPARE(ev.last(), QString("finished"));
    // Any error event fails the test, even one between "started" and "finished".
    QVERIFY(!ev.join(';').contains("error"));
    QCOMPARE(back->getType(), type);
    QCOMPARE(raw(back.get()), raw(src.get()));
    QCOMPARE(back->controllerName, src->controllerName);
    QCOMPARE(back->creationDate, src->creationDate);
    QCOMPARE(back->getFilePath(), path);
    QCOMPARE(back->getName(), QString("round trip.txt"));
    if (profile) {
        auto* p = static_cast<ProfileTrace*>(back.get());
        QCOMPARE(p->speed, 0.75);
        QCOMPARE(p->filter, 2500.0);
        QCOMPARE(p->additionalTraces.size(), 2);
        for (int k = 0; k < 2; ++k) {
            auto* ch = static_cast<ProfileTrace*>(p->additionalTraces[k]);
            QCOMPARE(ch->getType(), int(AT_ADDITIONAL_TRACE));
            QCOMPARE(raw(ch), raw(children[k].get()));
            QCOMPARE(ch->speed, children[k]->speed);
            QCOMPARE(ch->controllerName, children[k]->controllerName);
            QCOMPARE(ch->creationDate, children[k]->creationDate);
            // Each repeat read back is linked to the new main trace, not to src.
            QCOMPARE(ch->parentTrace, back.get());
        }
        // The repeats the reader created belong to the test; they are freed here, before back is
        // destroyed.
        deleteAdditional(back.get());
    } else {
        auto* a = static_cast<ContourTrace*>(src.get());
        auto* b = static_cast<ContourTrace*>(back.get());
        QCOMPARE(b->needlePressing, 0);
        QCOMPARE(b->toolHeadRadiusDown, a->toolHeadRadiusDown);
        QCOMPARE(b->toolHeadRadiusUp, a->toolHeadRadiusUp);
        QCOMPARE(b->doubleSidedProbeHigh, a->doubleSidedProbeHigh);
        QCOMPARE(b->needleBias, a->needleBias);
        QCOMPARE(b->rackPerpendicular, a->rackPerpendicular);
        QCOMPARE(b->xAxisCompressionRatio, a->xAxisCompressionRatio);
        QCOMPARE(b->yAxisCompressionRatio, a->yAxisCompressionRatio);
        QCOMPARE(b->displacementCoefficient, a->displacementCoefficient);
        QCOMPARE(b->roughnessRatio, a->roughnessRatio);
        QCOMPARE(b->measurementMode, 2);
    }
}

void TstFileDataProvider::contourFixture()
{
    const QString path = fixture("contour.txt");
    auto t = traceFor(path);
    const QStringList ev = readInto(path, t.get());
    // No batch event appears because the fixture has fewer points than one batch of 500; see
    // batchesOfFiveHundred.
    QCOMPARE(ev, (QStringList{"started", "finished"}));
    auto* c = static_cast<ContourTrace*>(t.get());
    QCOMPARE(c->getType(), int(AT_CONTOUR));
    QCOMPARE(c->needlePressing, 0);
    QCOMPARE(c->toolHeadRadiusUp, 30.0);
    QCOMPARE(c->displacementCoefficient, 0.002);
    QCOMPARE(c->measurementMode, 2);
    QCOMPARE(QString::fromStdString(c->controllerName), QString::fromUtf8("Петров"));
    QCOMPARE(c->creationDate, at(5, 9, 7, 2));
    // Rows 1 and 2 are the height columns; the x column is not checked because the contour
    // conversion changes it.
    QCOMPARE(raw(c)[1], (QVector<double>{100.5, 101.25, 99.125, 98}));
    QCOMPARE(raw(c)[2], (QVector<double>{2000, 2001, 2002, 2003}));
    // The contour conversion ran on every point.
    QCOMPARE(c->singlePointProcessors.size(), 1);
}

void TstFileDataProvider::contourProfileNames_data()
{
    QTest::addColumn<QByteArray>("firstLine");
    // Both spellings of the contour-profile type are accepted, with either line end and behind a
    // UTF-8 byte-order mark.
    QTest::newRow("CNTPROF") << QByteArray("trace_type:CNTPROF\n");
    QTest::newRow("CONTOURPROF") << QByteArray("trace_type:CONTOURPROF\n");
    QTest::newRow("CRLF") << QByteArray("trace_type:CNTPROF\r\n");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFtrace_type:CONTOURPROF\n");
}

void TstFileDataProvider::contourProfileNames()
{
    QFETCH(QByteArray, firstLine);
    const QString path = QDir::current().absoluteFilePath("cp.txt");
    // The header has no calibration keys; the two rows end in a tab before CRLF, as the writer
    // lays rows out.
    writeFile(path, firstLine + "point_count:2\r\n1\t2\t3\t\r\n4\t5\t6\t\r\n");
    auto t = traceFor(path);
    // traceFor must already choose ContourTrace from the first line, before any read, or the
    // reader would refuse the trace's class.
    QVERIFY(dynamic_cast<ContourTrace*>(t.get()));
    const QStringList ev = readInto(path, t.get());
    QCOMPARE(ev, (QStringList{"started", "finished"}));
    QCOMPARE(t->getType(), int(AT_CONTOUR_PROFILE));
    // Column 0 holds the x of each row: 1 from the first row and 4 from the second.
    QCOMPARE(raw(t.get())[0], (QVector<double>{1, 4}));
}

void TstFileDataProvider::profileFixtureWithSections()
{
    // With the median filter on and filter mode 1, repeats get a median step and a roughness
    // filter on top of the chain that is always built.
    Settings::instance().meadian_filter = true;
    Settings::instance().profile_filter_mode = 1;
    const QString path = fixture("profile.txt");
    auto t = traceFor(path);
    // Built with the panel's cut-off (2.5 mm) as the window builds a trace: the file's own is taken.
    installProcessingChain(t.get(), {{ProcessingStep::Roughness, 2500}, {ProcessingStep::YZero, 0}});
    const QStringList ev = readInto(path, t.get());
    // Settings are put back before the comparisons so that later tests start from the defaults.
    Settings::instance().meadian_filter = false;
    Settings::instance().profile_filter_mode = 0;
    QCOMPARE(ev, (QStringList{"started", "finished"}));
    auto* p = static_cast<ProfileTrace*>(t.get());
    QCOMPARE(p->getType(), int(AT_PROFILE));
    QCOMPARE(raw(p)[1], (QVector<double>{1.5, 2.5, 3.5}));
    QCOMPARE(p->additionalTraces.size(), 2);
    auto* a = static_cast<ProfileTrace*>(p->additionalTraces[0]);
    auto* b = static_cast<ProfileTrace*>(p->additionalTraces[1]);
    QCOMPARE(a->getType(), int(AT_ADDITIONAL_TRACE));
    // A repeat has no file of its own: its name and path are both the full path of the parent's
    // file.
    QCOMPARE(a->getName(), path);
    QCOMPARE(a->getFilePath(), path);
    QCOMPARE(a->parentTrace, t.get());
    QCOMPARE(raw(a)[1], (QVector<double>{4, 5}));
    QCOMPARE(raw(b)[1], (QVector<double>{6, 7, 8}));
    QCOMPARE(b->speed, 1.0);
    QCOMPARE(b->filter, 250.0);
    QCOMPARE(QString::fromStdString(a->controllerName), QString::fromUtf8("Сидоров"));
    QCOMPARE(a->creationDate, at(5, 9, 8, 40));
    QCOMPARE(b->creationDate, at(5, 9, 10, 0));
    // Each section is processed with its own cut-off.
    QCOMPARE(p->postProcessorNames(), (QStringList{"Filter " + QString::number(p->filter), "YZeronator"}));
    QCOMPARE(a->postProcessorNames(),
             (QStringList{"Median3", "Filter " + QString::number(a->filter), "YZeronator"}));
    QCOMPARE(b->postProcessorNames(), (QStringList{"Median3", "Filter 250", "YZeronator"}));
    // Their chains ran on the reader's task: the working set is what a run of the chain gives.
    for (ProfileTrace* repeat : {a, b}) {
        // The working data is expected to be what the installed chain gives when run on a copy of
        // the raw points, which shows the chain already ran during the read.
        TraceData expected = *repeat->getRawDataUnlocked();
        runProcessingChain(installedChain(repeat), expected);
        QCOMPARE(*repeat->getData(), expected);
    }
    deleteAdditional(t.get());
}

// A main section that announces and holds no point, followed by repeats with points, is an
// empty main trace with its repeats (the repeats' points stay reachable); without a point in
// any section the file is refused.
void TstFileDataProvider::emptyMainWithRepeats()
{
    const QByteArray head =
        "trace_type:PROFILE\nspeed:0.5\nfilter:800\naddittional_trace_count:2\npoint_count:0\n";
    const QByteArray repeats = "trace_type:ADDITIONAL_TRACE\nfilter:250\npoint_count:2\n0\t4\t\n1\t5\t\n"
                               "trace_type:ADDITIONAL_TRACE\npoint_count:1\n0\t6\t\n";
    const QString path = QDir::current().absoluteFilePath("emptymain.txt");
    writeFile(path, head + repeats);
    auto t = traceFor(path);
    // The main section has no rows, yet the read succeeds because the two repeats hold points.
    QCOMPARE(readInto(path, t.get()), (QStringList{"started", "finished"}));
    auto* p = static_cast<ProfileTrace*>(t.get());
    QCOMPARE(raw(p)[0].size(), 0);
    QCOMPARE(p->additionalTraces.size(), 2);
    QCOMPARE(raw(p->additionalTraces[0])[1], (QVector<double>{4, 5}));
    QCOMPARE(raw(p->additionalTraces[1])[1], (QVector<double>{6}));
    // The first repeat's filter comes from its own header (250), not from the main section's 800.
    QCOMPARE(static_cast<ProfileTrace*>(p->additionalTraces[0])->filter, 250.0);
    deleteAdditional(t.get());

    const QString none = QDir::current().absoluteFilePath("nopoint.txt");
    // Same header, but both repeats announce zero points: no section holds a point, so the file is
    // refused.
    writeFile(none, head + "trace_type:ADDITIONAL_TRACE\npoint_count:0\n"
                           "trace_type:ADDITIONAL_TRACE\npoint_count:0\n");
    auto u = traceFor(none);
    const QStringList ev = readInto(none, u.get());
    // Three events: started, the error, finished.
    QCOMPARE(ev.size(), 3);
    QCOMPARE(ev[1],
             QString::fromUtf8("error Файл «%1» повреждён: после заголовка (строка 5) нет ни одной точки.")
                 .arg(QDir::toNativeSeparators(none)));
    // A refused file leaves no repeat attached, so there is nothing to delete.
    QVERIFY(static_cast<ProfileTrace*>(u.get())->additionalTraces.isEmpty());
}

void TstFileDataProvider::missingKeysTakeDefaults()
{
    Settings& s = Settings::instance();
    // Settings that are different from their defaults, so that values missing from the files can
    // be traced back to them.
    s.current_speed = 2;
    s.spinbox_filter_length_index = 2;
    s.tool_head_radius_down = 12.3456789;
    s.needle_pressing = 0;
    const QString ppath = QDir::current().absoluteFilePath("p.txt");
    // The speed value has a blank after the colon and is still read; filter, controller name and
    // creation date are missing from this header.
    writeFile(ppath, "trace_type:PROFILE\nspeed: 0.5\npoint_count:1\n1 2\n");
    auto p = traceFor(ppath);
    readInto(ppath, p.get());
    auto* pt = static_cast<ProfileTrace*>(p.get());
    QCOMPARE(pt->speed, 0.5);
    // A missing filter takes the cut-off at index 2 of cutoffLengths, the index set in the
    // settings above.
    QCOMPARE(pt->filter, cutoffLengths[2]);
    QCOMPARE(p->controllerName, std::string("no name"));
    QCOMPARE(p->creationDate, QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0)));

    const QString cpath = QDir::current().absoluteFilePath("c.txt");
    // A contour header with no point_count: both rows are read until the file ends.
    writeFile(cpath, "trace_type:CONTOUR\n1 2 3\n4 5 6\n");
    auto c = traceFor(cpath);
    readInto(cpath, c.get());
    auto* ct = static_cast<ContourTrace*>(c.get());
    // The missing tool_head_radius_down takes the setting, 12.3456789 rounded to six significant
    // digits, which gives 12.3457.
    QCOMPARE(ct->toolHeadRadiusDown, 12.3457);
    QCOMPARE(ct->needlePressing, 0);
    QCOMPARE(raw(ct)[0].size(), 2);
    // Settings are put back for the tests that follow.
    s.needle_pressing = 1;
    s.current_speed = 0;
    s.spinbox_filter_length_index = 1;
    s.tool_head_radius_down = 20.0;
}

void TstFileDataProvider::batchesOfFiveHundred()
{
    // 1200 points with a point_count: batches are announced for full blocks of 500 only, at 0 and
    // at 500; the last 200 points arrive with "finished" and no batch event.
    QByteArray text = "trace_type:CONTOUR\npoint_count:1200\n";
    for (int i = 0; i < 1200; ++i)
        text += QByteArray::number(i) + "\t1\t2\t\n";
    const QString path = QDir::current().absoluteFilePath("b.txt");
    writeFile(path, text);
    auto t = traceFor(path);
    // Batch events report the first index and the size of each block.
    QCOMPARE(readInto(path, t.get()), (QStringList{"started", "batch 0 500", "batch 500 500", "finished"}));
    QCOMPARE(raw(t.get())[0].size(), 1200);

    // 1000 plain rows with no header give the same two batch events: the reader of plain columns
    // batches the same way.
    QByteArray plain;
    for (int i = 0; i < 1000; ++i)
        plain += QByteArray::number(i) + " 1 2\n";
    writeFile(path, plain);
    auto t2 = traceFor(path);
    QCOMPARE(readInto(path, t2.get()), (QStringList{"started", "batch 0 500", "batch 500 500", "finished"}));
}

void TstFileDataProvider::trace130Fixture()
{
    // The setting in force while the file is read is 0; the trace's needlePressing is checked
    // against it below, and the setting is put back right after the read.
    Settings::instance().needle_pressing = 0;
    auto t = traceFor(fixture("sample.130"));
    QCOMPARE(readInto(fixture("sample.130"), t.get()), (QStringList{"started", "finished"}));
    Settings::instance().needle_pressing = 1;
    const TraceData r = raw(t.get());
    // Three samples with x going up in steps of 2.5 and heights 1, -1 and 0; the third column is
    // all zero.
    QCOMPARE(r[0], (QVector<double>{0, 2.5, 5}));
    QCOMPARE(r[1], (QVector<double>{1, -1, 0}));
    QCOMPARE(r[2], (QVector<double>{0, 0, 0}));
    QCOMPARE(t->getType(), int(AT_CONTOUR));
    QCOMPARE(static_cast<ContourTrace*>(t.get())->needlePressing, 0);
}

void TstFileDataProvider::plainColumns()
{
    // "1 5 7", "1 6 8" (same x, skipped), "2 6 8", a blank line (skipped), "3 7" (console 0).
    auto t = traceFor(fixture("plain.txt"));
    // The blank line and the repeated x do not produce events or errors; they are dropped without
    // a message.
    QCOMPARE(readInto(fixture("plain.txt"), t.get()), (QStringList{"started", "finished"}));
    const TraceData r = raw(t.get());
    QCOMPARE(r[0], (QVector<double>{1, 2, 3}));
    QCOMPARE(r[1], (QVector<double>{5, 6, 7}));
    // The short last row "3 7" has no third value, so its console column is 0.
    QCOMPARE(r[2], (QVector<double>{7, 8, 0}));
}

void TstFileDataProvider::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("points");
    // Arbitrary bytes that are neither a header nor numbers; repeated to make the garbage rows
    // below.
    const QByteArray junk = QByteArray::fromHex("00ff13377f80c3a9e2829ac0afdeadbeef0a0d3a");
    // The operator's message for each (%1 the path as the box shows it).
    const QString cantOpen =
        QString::fromUtf8("Не удалось открыть файл «%1»: его нет, это папка или нет прав на чтение.");
    const QString empty = QString::fromUtf8("Файл «%1» пуст: в нём нет ни одной точки трассы.");
    const QString notTrace = QString::fromUtf8(
        "Файл «%1» не является файлом трассы: в начале файла нет ни заголовка трассы, ни столбцов чисел.");
    const QString damaged130 =
        QString::fromUtf8("Файл «%1» повреждён: в нём меньше точек, чем указано в заголовке "
                          "формата .130, или шаг и масштаб не числа.");
    // "missing" is never written, and "dir.txt" is created as a directory in badFiles; both give
    // the same message about opening the file.
    QTest::newRow("missing") << "missing.txt" << QByteArray() << cantOpen << 0;
    QTest::newRow("directory") << "dir.txt" << QByteArray() << cantOpen << 0;
    QTest::newRow("empty plain") << "empty.txt" << QByteArray() << empty << 0;
    QTest::newRow("blank lines only") << "blank.txt" << QByteArray("\n \r\n\t\n") << empty << 0;
    // A file of another format, taken from the fixtures, is refused because it starts with neither
    // a header nor numeric columns.
    QTest::newRow("igs") << "part.igs" << readFile(fixture("part.igs")) << notTrace << 0;
    // A blank after "trace_type:" makes the type unreadable; the whole file is refused, although
    // kindDecidedOnce shows that such a line is routed to the plain-column reader.
    QTest::newRow("type with blank") << "tb.txt" << QByteArray("trace_type: PROFILE\npoint_count:1\n1 2\n")
                                     << QString::fromUtf8(
                                            "Заголовок файла «%1» повреждён: в строке 1 не распознан тип "
                                            "трассы.")
                                     << 0;
    QTest::newRow("garbage") << "g.txt" << junk.repeated(50) << notTrace << 0;
    QTest::newRow("non-numeric row") << "nn.txt" << QByteArray("1 2 3\n\n2 3 4\n3 x 5\n4 5 6\n")
                                     << QString::fromUtf8(
                                            "Файл «%1» повреждён: строка 4 не читается (в ней не числа).")
                                     << 2;
    // A decimal comma gets its own message, distinct from "not numbers", on the first row it
    // appears in.
    QTest::newRow("plain, decimal commas")
        << "pc.txt" << QByteArray("0,5 1,25 0\n1,0 2,5 0\n")
        << QString::fromUtf8("Файл «%1» повреждён: строка 1 не читается (десятичная запятая вместо точки).")
        << 0;
    QTest::newRow("empty 130") << "e.130" << QByteArray() << empty << 0;
    // 100 zero bytes are shorter than the 700-byte .130 header; the message gives both sizes.
    QTest::newRow("short 130") << "s.130" << QByteArray(100, '\0')
                               << QString::fromUtf8(
                                      "Файл «%1» повреждён: он короче заголовка формата .130 (100 байт "
                                      "из 700).")
                               << 0;
    // The fixture cut to 703 bytes: the header is whole, but there are fewer samples than it
    // announces.
    QTest::newRow("truncated 130") << "t.130" << readFile(fixture("sample.130")).left(703) << damaged130 << 0;
    QTest::newRow("garbage 130") << "g.130" << junk.repeated(100) << damaged130 << 0;
    QByteArray huge = readFile(fixture("sample.130"));
    // Four bytes at offset 440 are overwritten with ff ff ff 7f; the file must be refused as
    // damaged, with no point and no attempt to read that many samples.
    huge.replace(440, 4, QByteArray("\xff\xff\xff\x7f", 4));
    QTest::newRow("huge count 130") << "h.130" << huge << damaged130 << 0;
    // A damaged text file is refused whole, naming the line: no point of it is invented or kept.
    const auto damaged = [](const char* what) {
        return QString::fromUtf8("Файл «%1» повреждён: ") + QString::fromUtf8(what);
    };
    const QByteArray profile = "trace_type:PROFILE\nspeed:0.5\nfilter:800\n";
    // Unlike plain files, typed files are refused whole: every row here expects 0 points, even
    // when valid rows come before the bad line.
    QTest::newRow("typed, no rows") << "nr.txt" << QByteArray("trace_type:CONTOUR\n")
                                    << damaged("после заголовка (строка 1) нет ни одной точки.") << 0;
    QTest::newRow("typed, zero count, no rows")
        << "zc.txt" << QByteArray("trace_type:CONTOUR\npoint_count:0\n")
        << damaged("после заголовка (строка 2) нет ни одной точки.") << 0;
    QTest::newRow("typed, huge count")
        << "hc.txt" << QByteArray("trace_type:CONTOUR\npoint_count:99999999999\n1 2 3\n")
        << damaged(
               "в нём меньше точек, чем указано в заголовке (1 из 99999999999): после строки 3 точек нет.")
        << 0;
    QTest::newRow("typed, garbage rows") << "gr.txt" << QByteArray("trace_type:CONTOUR\n") + junk
                                         << damaged("строка 2 не читается (в ней не числа).") << 0;
    QTest::newRow("decimal comma among rows")
        << "dc.txt" << profile + "point_count:3\n0\t1\t\n0.5\t1,5\t\n1\t2\t\n"
        << damaged("строка 6 не читается (десятичная запятая вместо точки).") << 0;
    QTest::newRow("decimal commas everywhere")
        << "dca.txt" << profile + "point_count:2\n0,5\t1,5\t\n1,0\t2,5\t\n"
        << damaged("строка 5 не читается (десятичная запятая вместо точки).") << 0;
    QTest::newRow("rows cut short")
        << "cut.txt" << profile + "point_count:8001\n0\t1\t\n0.5\t2\t\n12.3"
        << damaged("в нём меньше точек, чем указано в заголовке (2 из 8001): после строки 6 точек нет.") << 0;
    QTest::newRow("cut in the first row")
        << "cut1.txt" << profile + "point_count:8001\n0\t1"
        << damaged("в нём меньше точек, чем указано в заголовке (0 из 8001): после строки 4 точек нет.") << 0;
    // Cut right after a row: every row counted is whole.
    QTest::newRow("rows cut after a row")
        << "cutrow.txt" << profile + "point_count:8001\n0\t1\t\n0.5\t2\t\n"
        << damaged("в нём меньше точек, чем указано в заголовке (2 из 8001): после строки 6 точек нет.") << 0;
    QTest::newRow("row with a value missing")
        << "mv.txt" << profile + "point_count:2\n0\t1\t\n12.3\n"
        << damaged("строка 6 не читается (в ней меньше чисел, чем столбцов у трассы).") << 0;
    QTest::newRow("word among rows, no count")
        << "wr.txt" << QByteArray("trace_type:CONTOUR\n1 2 3\nabc 2 3\n4 5 6\n")
        << damaged("строка 3 не читается (в ней не числа).") << 0;
    // A count that is no count is named with its line, whatever rows follow.
    QByteArray rows8001;
    for (int i = 0; i < 8001; ++i)
        rows8001 += QByteArray::number(i) + "\t1\t\n";
    const auto badHeader = [](const char* what) {
        return QString::fromUtf8("Заголовок файла «%1» повреждён: ") + QString::fromUtf8(what);
    };
    QTest::newRow("negative point count")
        << "neg.txt" << profile + "point_count:-5\n" + rows8001
        << badHeader("в строке 4 число точек «-5» — не целое число от 0.") << 0;
    QTest::newRow("point count not a number")
        << "nan.txt" << QByteArray("trace_type:CONTOUR\npoint_count:2.5\n1 2 3\n2 3 4\n")
        << badHeader("в строке 2 число точек «2.5» — не целое число от 0.") << 0;
    QTest::newRow("negative repeat count")
        << "negrep.txt" << profile + "addittional_trace_count:-1\npoint_count:1\n0\t1\t\n"
        << badHeader("в строке 4 число доп. трасс «-1» — не целое число от 0.") << 0;
    QTest::newRow("negative count in a repeat")
        << "negsec.txt"
        << profile + "addittional_trace_count:1\npoint_count:1\n0\t1\t\n"
                     "trace_type:ADDITIONAL_TRACE\npoint_count:-2\n0\t2\t\n"
        << badHeader("в строке 8 число точек «-2» — не целое число от 0.") << 0;
    const QByteArray repeatHead = profile + "addittional_trace_count:2\npoint_count:1\n0\t1\t\n";
    QTest::newRow("fewer repeats than announced")
        << "fs.txt" << repeatHead + "trace_type:ADDITIONAL_TRACE\npoint_count:1\n0\t2\t\n"
        << damaged("в нём меньше повторных измерений, чем указано в заголовке (1 из 2): файл кончается на "
                   "строке 9.")
        << 0;
    QTest::newRow("repeat cut short")
        << "rc.txt"
        << repeatHead + "trace_type:ADDITIONAL_TRACE\npoint_count:3\n0\t2\t\n"
                        "trace_type:ADDITIONAL_TRACE\npoint_count:1\n0\t3\t\n"
        << damaged("в нём меньше точек, чем указано в заголовке (1 из 3): после строки 9 точек нет.") << 0;
    QTest::newRow("word in a repeat")
        << "wp.txt"
        << repeatHead + "trace_type:ADDITIONAL_TRACE\npoint_count:1\n0\t2\t\n"
                        "trace_type:ADDITIONAL_TRACE\npoint_count:2\n0\t3\t\n1\tx\t\n"
        << damaged("строка 13 не читается (в ней не числа).") << 0;
    // A repeat section cut inside its header has no count: refused, naming where it breaks off
    // (the broken line, or the header's last line when the file ends after it).
    const QByteArray oneRepeat = profile + "addittional_trace_count:1\npoint_count:1\n0\t1\t\n";
    QTest::newRow("repeat cut inside a key")
        << "ck.txt" << oneRepeat + "trace_type:ADDITIONAL_TRACE\nspeed:1\nfil"
        << damaged("заголовок повторного измерения 1 оборван в строке 9, в нём нет числа точек.") << 0;
    QTest::newRow("repeat cut inside its count")
        << "cc.txt" << oneRepeat + "trace_type:ADDITIONAL_TRACE\nspeed:1\nfilter:800\npoint_cou"
        << damaged("заголовок повторного измерения 1 оборван в строке 10, в нём нет числа точек.") << 0;
    QTest::newRow("repeat cut after a header line")
        << "ch.txt" << oneRepeat + "trace_type:ADDITIONAL_TRACE\nspeed:1\n"
        << damaged("заголовок повторного измерения 1 оборван в строке 8, в нём нет числа точек.") << 0;
    // 1e400 is beyond the range of a double; it is refused rather than read as infinity.
    QTest::newRow("number too large")
        << "big.txt" << profile + "point_count:2\n0\t1\t\n0.5\t1e400\t\n"
        << damaged("строка 6 не читается (в ней число, слишком большое для программы).") << 0;
    // A header number beyond the doubles is refused as a row's, naming its line, not read as
    // infinity: a profile's speed and filter, a repeat's, a contour's calibration values.
    QTest::newRow("speed too large")
        << "bigs.txt" << QByteArray("trace_type:PROFILE\nspeed:1e400\nfilter:800\npoint_count:1\n0\t1\t\n")
        << damaged("строка 2 не читается (в ней число, слишком большое для программы).") << 0;
    QTest::newRow("filter infinite")
        << "bigf.txt" << QByteArray("trace_type:PROFILE\nspeed:0.5\nfilter:-inf\npoint_count:1\n0\t1\t\n")
        << damaged("строка 3 не читается (в ней число, слишком большое для программы).") << 0;
    QTest::newRow("repeat's filter too large")
        << "bigr.txt"
        << oneRepeat + "trace_type:ADDITIONAL_TRACE\nspeed:1\nfilter:1e999\npoint_count:1\n0\t2\t\n"
        << damaged("строка 9 не читается (в ней число, слишком большое для программы).") << 0;
    QTest::newRow("contour calibration too large")
        << "bigc.txt"
        << QByteArray("trace_type:CONTOUR\ntool_head_radius_down:2\nx_axis_compression_ratio:1e400\n"
                      "point_count:1\n1 2 3\n")
        << damaged("строка 3 не читается (в ней число, слишком большое для программы).") << 0;
    QTest::newRow("plain, number too large")
        << "bigp.txt" << QByteArray("1 2 3\n2 -1e400 4\n")
        << damaged("строка 2 не читается (в ней число, слишком большое для программы).") << 1;
}

void TstFileDataProvider::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(int, points);
    const QString path = QDir::current().absoluteFilePath(name);
    // Sets the file up according to its row: created as a directory, left absent, or written with
    // the row's bytes.
    if (name == "dir.txt")
        QVERIFY(QDir().mkpath(path));
    else if (name != "missing.txt")
        writeFile(path, bytes);
    // The trace class comes from the first line, as in the application, so class mismatches are
    // not what is being tested here.
    auto t = traceFor(path);
    const QStringList ev = readInto(path, t.get());
    QCOMPARE(ev.first(), QString("started"));
    QCOMPARE(ev.last(), QString("finished"));
    // An empty expected message means a read with no error, and then only the two outer events may
    // appear.
    if (error.isEmpty()) {
        QCOMPARE(ev.size(), 2);
    } else {
        QCOMPARE(ev.size(), 3);
        // The message shows the path with the platform's native separators.
        QCOMPARE(ev[1], "error " + error.arg(QDir::toNativeSeparators(path)));
    }
    // The number of points kept after the refusal: 0 for every typed and binary file, and the rows
    // read before the bad line for plain files.
    QCOMPARE(raw(t.get())[0].size(), points);
}

void TstFileDataProvider::traceOfWrongClass()
{
    // A caller that built the wrong kind of trace gets an error, not a crash.
    ContourTrace contour;
    contour.setType(AT_CONTOUR);
    // A contour trace given the profile fixture gets the header error that the file names another
    // type than the first line.
    const QStringList a = readInto(fixture("profile.txt"), &contour);
    const QString other =
        QString::fromUtf8("error Заголовок файла «%1» повреждён: он называет другой тип трассы, чем "
                          "первая строка.");
    QCOMPARE(a, (QStringList{"started", other.arg(fixture("profile.txt")), "finished"}));
    ProfileTrace profile;
    profile.setType(AT_PROFILE);
    // The same profile trace is reused for three files of contour kinds; each must be refused with
    // the same message and leave it without points.
    for (const char* f : {"contour.txt", "sample.130", "plain.txt"}) {
        const QStringList b = readInto(fixture(f), &profile);
        QCOMPARE(b, (QStringList{"started", other.arg(fixture(f)), "finished"}));
    }
    QCOMPARE(raw(&profile)[0].size(), 0);
}

void TstFileDataProvider::randomMutationsNeverCrash()
{
    // A fixed seed makes every run apply the same 600 mutations, so a failing round can be
    // repeated by its number.
    QRandomGenerator rng(20250305);
    const QStringList sources{"contour.txt", "profile.txt", "sample.130", "plain.txt"};
    int read = 0;
    for (const QString& src : sources) {
        const QByteArray original = readFile(fixture(src));
        QVERIFY(!original.isEmpty());
        // The mutant keeps the source's suffix, so the .130 sample is still routed to the binary
        // reader.
        const QString path = QDir::current().absoluteFilePath("mutant." + QFileInfo(src).suffix());
        for (int round = 0; round < 150; ++round) {
            QByteArray b = original;
            // One to four edits per round.
            const int edits = 1 + rng.bounded(4);
            // Editing stops once the bytes are empty, since choosing a position needs at least one
            // byte.
            for (int e = 0; e < edits && !b.isEmpty(); ++e) {
                const int pos = rng.bounded(b.size());
                switch (rng.bounded(6)) {
                case 0:
                    // Edit kinds in order: replace one byte, cut the file, insert a run of one
                    // repeated byte, remove up to 16 bytes, insert a line holding a huge number
                    // after a colon, or duplicate up to 63 bytes in place.
                    b[pos] = char(rng.bounded(256));
                    break;
                case 1:
                    b.truncate(pos);
                    break;
                case 2:
                    b.insert(pos, QByteArray(1 + rng.bounded(8), char(rng.bounded(256))));
                    break;
                case 3:
                    b.remove(pos, 1 + rng.bounded(16));
                    break;
                case 4:
                    b.insert(pos, "\n:999999999999\n");
                    break;
                default:
                    b.insert(pos, b.mid(pos, rng.bounded(64)));
                    break;
                }
            }
            writeFile(path, b);
            auto t = traceFor(path);
            const QStringList ev = readInto(path, t.get());
            // Whatever the outcome, a read must begin with "started", end with "finished" and
            // report "finished" only once; the message carries the source, the round and the
            // events.
            QVERIFY2(ev.size() >= 2 && ev.first() == "started" && ev.last() == "finished",
                     qPrintable(src + " round " + QString::number(round) + ": " + ev.join(';')));
            QCOMPARE(ev.count("finished"), 1);
            // A mutated profile may still yield repeats, which are freed before the next round.
            deleteAdditional(t.get());
            ++read;
        }
    }
    // 4 sources times 150 rounds.
    QCOMPARE(read, 600);
}

void TstFileDataProvider::writerFailsCleanly()
{
    ContourTrace t;
    t.setType(AT_CONTOUR);
    QVector<double> pt{1, 2, 3};
    t.appendPoint(pt);
    // Three paths that cannot be written: a missing directory, an existing directory, which must
    // survive as one, and an empty path.
    QVERIFY(!saveTraceToFile(QDir::current().absoluteFilePath("no/such/dir/t.txt"), &t));
    QVERIFY(QDir().mkpath("adir"));
    QVERIFY(!saveTraceToFile(QDir::current().absoluteFilePath("adir"), &t));
    QVERIFY(QFileInfo("adir").isDir());
    QVERIFY(!saveTraceToFile(QString(), &t));

    const QString path = QDir::current().absoluteFilePath("keep.txt");
    // The old content is longer than the new file, so the endsWith check below shows that no tail
    // of the old bytes remains.
    writeFile(path, "old content that is longer than the new one would ever be ......................"
                    "...........................................................................");
    QVERIFY(saveTraceToFile(path, &t));
    const QByteArray now = readFile(path);
    QVERIFY(now.startsWith("trace_type:CONTOUR\n"));
    // The single point is written as one row, each value followed by a tab.
    QVERIFY(now.endsWith("point_count:1\n1\t2\t3\t\n"));
    // No temporary file is left behind.
    QCOMPARE(QDir::current().entryList({"keep.txt*"}, QDir::Files), QStringList{"keep.txt"});

    // A write-protected file stays as it is, bytes and permissions, also for the superuser
    // (who could replace it); the reason names the protection.
    const QString locked = QDir::current().absoluteFilePath("locked.txt");
    writeFile(locked, "locked\n");
    // Read bits only, for owner, user, group and others.
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(locked, readOnly));
    QString why;
    // writeTraceFile reports why it failed through its third argument, whereas saveTraceToFile
    // above only returns false.
    QVERIFY(!writeTraceFile(locked, traceFileImage(&t), &why));
    QCOMPARE(why, QString::fromUtf8("файл защищён от записи"));
    QCOMPARE(readFile(locked), QByteArray("locked\n"));
    // The current user's write and execute bits are masked out, since the user permissions reflect
    // what this process may do, which for the superuser includes writing.
    QCOMPARE(QFileInfo(locked).permissions() & ~(QFile::WriteUser | QFile::ExeUser), readOnly);
    QCOMPARE(QDir::current().entryList({"locked.txt*"}, QDir::Files), QStringList{"locked.txt"});
}

void TstFileDataProvider::writeFailureNamesTheSystemReason()
{
    // Error codes map to the operator's wording of the system reason; 0 has no reason and gives an
    // empty string.
    QCOMPARE(WriteFailureText::systemReason(ENOSPC), QString::fromUtf8("на диске нет места"));
    QCOMPARE(WriteFailureText::systemReason(EDQUOT), QString::fromUtf8("превышена дисковая квота"));
    QCOMPARE(WriteFailureText::systemReason(EROFS),
             QString::fromUtf8("файловая система доступна только для чтения"));
    QVERIFY(WriteFailureText::systemReason(0).isEmpty());

    // A write the system stops midway (here: a file size limit, as a full disk would) names the
    // system's reason and leaves the old file whole.
    ContourTrace t;
    t.setType(AT_CONTOUR);
    // 20000 rows of several bytes each are far larger than the 64 KiB limit set below, so the
    // write is stopped partway.
    for (int i = 0; i < 20000; ++i) {
        QVector<double> pt{double(i), 2, 3};
        t.appendPoint(pt);
    }
    const QString path = QDir::current().absoluteFilePath("limited.txt");
    writeFile(path, "old\n");
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, writing past the file size limit fails with an error code instead of
    // ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    const bool ok = writeTraceFile(path, traceFileImage(&t), &why);
    // The limit and the signal handler are put back before any check, so a failing check cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!ok);
    // The reason given is the wording for a file size beyond the limit, not for a full disk.
    QCOMPARE(why, QString::fromUtf8("файл слишком велик для этой файловой системы"));
    QCOMPARE(readFile(path), QByteArray("old\n"));
    QCOMPARE(QDir::current().entryList({"limited.txt*"}, QDir::Files), QStringList{"limited.txt"});
}

void TstFileDataProvider::kindDecidedOnce_data()
{
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("reader");
    QTest::addColumn<int>("type");
    using R = TraceFileKind::Reader;
    // The first line decides both the reader and the trace type; the path's suffix only matters
    // when the line names no type.
    QTest::newRow("profile") << QByteArray("trace_type:PROFILE\n") << "a.txt" << int(R::ProfileText)
                             << int(AT_PROFILE);
    // The first line names a type, so the text reader is chosen even though the file ends in .130.
    QTest::newRow("repeat") << QByteArray("trace_type:ADDITIONAL_TRACE\r\n") << "a.130" << int(R::ProfileText)
                            << int(AT_ADDITIONAL_TRACE);
    QTest::newRow("contour") << QByteArray("trace_type:CONTOUR") << "a.txt" << int(R::ContourText)
                             << int(AT_CONTOUR);
    QTest::newRow("cntprof") << QByteArray("trace_type:CONTOURPROF\n") << "a.txt" << int(R::ContourText)
                             << int(AT_CONTOUR_PROFILE);
    // Bytes that name no type in a .130 file go to the binary reader, as a contour.
    QTest::newRow("binary") << QByteArray("\x01\x02") << "a.130" << int(R::Binary130) << int(AT_CONTOUR);
    QTest::newRow("columns") << QByteArray("1 2 3\n") << "a.txt" << int(R::PlainColumns) << int(AT_CONTOUR);
    // A blank after the colon keeps the line from being read as a type, so the file is taken as
    // plain columns.
    QTest::newRow("blank in type") << QByteArray("trace_type: PROFILE\n") << "a.txt" << int(R::PlainColumns)
                                   << int(AT_CONTOUR);
}

void TstFileDataProvider::kindDecidedOnce()
{
    QFETCH(QByteArray, firstLine);
    QFETCH(QString, path);
    QFETCH(int, reader);
    QFETCH(int, type);
    // The kind is decided from the given first line and path alone, without reading any file.
    const TraceFileKind kind = traceFileKind(firstLine, path);
    QCOMPARE(int(kind.reader), reader);
    QCOMPARE(int(kind.traceType), type);
}

void TstFileDataProvider::givenKindIsTaken()
{
    // A source given the kind reads by it: the file's first line is not decided again.
    const QString file = QDir::current().absoluteFilePath("kind.txt");
    writeFile(file, "trace_type:PROFILE\npoint_count:1\n1\t2\t\n");
    ProfileTrace t;
    t.setType(AT_PROFILE);
    // The kind is decided from a first line that is not the file's own: the column reader is used
    // on the profile file.
    FileDataProvider asColumns(file, traceFileKind("1 2\n", file));
    QSignalSpy errors(&asColumns, &DataProvider::dataReadError);
    asColumns.start(&t);
    asColumns.waitForFinished();
    QCOMPARE(errors.size(), 1); // the column reader refuses a profile trace
    // The same trace is read again with the text kind, and now it gets the file's single row.
    FileDataProvider asText(file, traceFileKind("trace_type:PROFILE\n", file));
    asText.start(&t);
    asText.waitForFinished();
    QCOMPARE(raw(&t)[0].size(), 1);
}

void TstFileDataProvider::contentBeyondCountsIsKnown()
{
    // Rows past the count are no points, and the reader says where they start.
    const QString path = QDir::current().absoluteFilePath("beyond.txt");
    writeFile(path, "trace_type:CONTOUR\npoint_count:2\n1 2 3\n4 5 6\n7 8 9\n");
    auto t = traceFor(path);
    FileDataProvider p(path);
    QSignalSpy errors(&p, &DataProvider::dataReadError);
    p.start(t.get());
    p.waitForFinished();
    QCOMPARE(errors.size(), 0);
    QCOMPARE(raw(t.get())[0].size(), 2);
    QCOMPARE(p.lineBeyondCounts(), 5);

    const QByteArray whole = "trace_type:PROFILE\naddittional_trace_count:1\npoint_count:1\n1 2\n"
                             "trace_type:ADDITIONAL_TRACE\npoint_count:1\n3 4\n\n";
    for (const QByteArray& tail :
         {QByteArray(), QByteArray("5 6\n"), QByteArray("trace_type:ADDITIONAL_TRACE\n")}) {
        const QByteArray bytes = whole + tail;
        const TraceTextFormat::File f = TraceTextFormat::parse(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(f.beyond != nullptr, !tail.isEmpty());
        if (f.beyond)
            QCOMPARE(TraceTextFormat::lineAt(f, f.beyond), 9);
    }
}

void TstFileDataProvider::headerAndRowText()
{
    ProfileTrace p;
    p.setType(AT_PROFILE);
    p.speed = 0.5;
    p.filter = 800;
    // The newline inside the name is written as a blank, so the text after it cannot become a
    // header line of its own.
    p.controllerName = "No name\nforged:line";
    p.creationDate = at(5, 9, 7, 2);
    QCOMPARE(traceHeaderText(&p),
             QString("trace_type:PROFILE\nspeed:0.5\nfilter:800\n"
                     "controler_name:No name forged:line\ncreation_date:05-03-2025 09:07:02\n"));
    ContourTrace c;
    c.setType(AT_CONTOUR_PROFILE);
    // Only the keys of each header line are collected, split at the first colon, to check their
    // order for a contour profile.
    const QStringList keys = [&] {
        QStringList k;
        for (const QString& line : traceHeaderText(&c).split('\n', Qt::SkipEmptyParts))
            k << line.section(':', 0, 0);
        return k;
    }();
    QCOMPARE(keys,
             (QStringList{"trace_type", "needle_pressing", "tool_head_radius_down", "tool_head_radius_up",
                          "double_sided_probe_high", "needle_bias", "rack_perpendicular",
                          "x_axis_compression_ratio", "y_axis_compression_ratio", "displacement_coefficient",
                          "roughness_ratio", "measurement_mode", "controler_name", "creation_date"}));
    QByteArray rows;
    // The data is column by column: x is {1e6, 0.5} and the height is {-2, 1.5e-05}, so the rows
    // come out as "1e+06\t-2" and "0.5\t1.5e-05", each value followed by a tab.
    appendTraceRows(rows, TraceData{{1e6, 0.5}, {-2, 1.5e-05}}, 2, 0, 2);
    QCOMPARE(rows, QByteArray("1e+06\t-2\t\n0.5\t1.5e-05\t\n"));
}

void TstFileDataProvider::wholeFileText()
{
    // A profile trace with one repeat measurement, line for line as the format lays it out.
    ProfileTrace p;
    p.setType(AT_PROFILE);
    p.speed = 0.5;
    p.filter = 800;
    p.controllerName = "No name";
    p.creationDate = at(5, 9, 7, 2);
    ProfileTrace r;
    r.setType(AT_ADDITIONAL_TRACE);
    r.speed = 0.5;
    r.filter = 800;
    r.controllerName = "No name";
    r.creationDate = at(5, 9, 8, 40);
    for (int i = 0; i < 3; ++i) {
        QVector<double> a{double(i), 1.5 + i};
        QVector<double> b{double(i), 2 - 0.25 * i};
        p.appendPoint(a);
        r.appendPoint(b);
    }
    // The repeat is linked, not handed over: r is a local that lives until the end of the test.
    p.addAdditionalTrace(&r);
    const QString path = QDir::current().absoluteFilePath("whole.txt");
    QVERIFY(saveTraceToFile(path, &p));
    // The list is emptied right after the save, so p no longer points at r.
    p.additionalTraces.clear();
    // The repeat's header is written in full after the main rows, and addittional_trace_count
    // comes before point_count.
    QCOMPARE(readFile(path), QByteArray("trace_type:PROFILE\nspeed:0.5\nfilter:800\ncontroler_name:No name\n"
                                        "creation_date:05-03-2025 09:07:02\naddittional_trace_count:1\n"
                                        "point_count:3\n0\t1.5\t\n1\t2.5\t\n2\t3.5\t\n"
                                        "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:800\n"
                                        "controler_name:No name\ncreation_date:05-03-2025 09:08:40\n"
                                        "point_count:3\n0\t2\t\n1\t1.75\t\n2\t1.5\t\n"));

    ContourTrace c;
    c.setType(AT_CONTOUR_PROFILE);
    // needlePressing 1 is written as the letter d, which handWrittenContourProfile reads back as
    // 1.
    c.needlePressing = 1;
    c.toolHeadRadiusDown = 20;
    // Header values are written with six significant digits (1234567 becomes 1.23457e+06,
    // 1.0001236 becomes 1.00012), while the row below keeps 1234.567891 in full.
    c.toolHeadRadiusUp = 1234567;
    c.doubleSidedProbeHigh = 21.5;
    c.needleBias = -0.1;
    c.rackPerpendicular = 0;
    c.xAxisCompressionRatio = 1.0001236;
    c.yAxisCompressionRatio = 1;
    c.displacementCoefficient = 1.5e-05;
    c.roughnessRatio = 1e6;
    c.measurementMode = 3;
    c.controllerName = "Иванов";
    c.creationDate = at(5, 9, 7, 2);
    QVector<double> pt{0.1, 1234.567891, 2000123.5};
    c.appendPoint(pt);
    QVERIFY(saveTraceToFile(path, &c));
    QCOMPARE(readFile(path), QByteArray("trace_type:CNTPROF\nneedle_pressing:d\ntool_head_radius_down:20\n"
                                        "tool_head_radius_up:1.23457e+06\ndouble_sided_probe_high:21.5\n"
                                        "needle_bias:-0.1\nrack_perpendicular:0\n"
                                        "x_axis_compression_ratio:1.00012\ny_axis_compression_ratio:1\n"
                                        "displacement_coefficient:1.5e-05\nroughness_ratio:1e+06\n"
                                        "measurement_mode:3\ncontroler_name:Иванов\n"
                                        "creation_date:05-03-2025 09:07:02\npoint_count:1\n"
                                        "0.1\t1234.567891\t2000123.5\t\n"));
}

void TstFileDataProvider::handWrittenContourProfile()
{
    // Written by hand with CRLF line ends, blanks around values and every header key.
    const QString path = QDir::current().absoluteFilePath("hand cntprof.txt");
    // Mixed tabs and runs of blanks between row values, blanks around one header value, and a
    // controller name that itself contains a colon and a blank.
    writeFile(path, "trace_type:CNTPROF\r\nneedle_pressing:d\r\ntool_head_radius_down:25.5\r\n"
                    "tool_head_radius_up: 19.25 \r\ndouble_sided_probe_high:21.125\r\nneedle_bias:-0.5\r\n"
                    "rack_perpendicular:0.25\r\nx_axis_compression_ratio:1.0025\r\n"
                    "y_axis_compression_ratio:0.9975\r\ndisplacement_coefficient:0.003\r\n"
                    "roughness_ratio:5.5\r\nmeasurement_mode:1\r\ncontroler_name:Smith: J.\r\n"
                    "creation_date:31-12-2024 23:59:58\r\npoint_count:3\r\n"
                    "0 10.5 2000\r\n0.5\t11  2001.25\t\r\n1.0   12.75\t2002\t\r\n");
    auto t = traceFor(path);
    QCOMPARE(readInto(path, t.get()), (QStringList{"started", "finished"}));
    auto* c = static_cast<ContourTrace*>(t.get());
    QCOMPARE(c->getType(), int(AT_CONTOUR_PROFILE));
    QCOMPARE(c->needlePressing, 1);
    QCOMPARE(c->toolHeadRadiusDown, 25.5);
    QCOMPARE(c->toolHeadRadiusUp, 19.25);
    QCOMPARE(c->doubleSidedProbeHigh, 21.125);
    QCOMPARE(c->needleBias, -0.5);
    QCOMPARE(c->rackPerpendicular, 0.25);
    QCOMPARE(c->xAxisCompressionRatio, 1.0025);
    QCOMPARE(c->yAxisCompressionRatio, 0.9975);
    QCOMPARE(c->displacementCoefficient, 0.003);
    QCOMPARE(c->roughnessRatio, 5.5);
    QCOMPARE(c->measurementMode, 1);
    // Only the first colon of a header line separates key and value, so the name keeps its own
    // colon.
    QCOMPARE(c->controllerName, std::string("Smith: J."));
    QCOMPARE(c->creationDate, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    QCOMPARE(c->getName(), QString("hand cntprof.txt"));
    const TraceData r = raw(c);
    QCOMPARE(r[0], (QVector<double>{0, 0.5, 1}));
    QCOMPARE(r[1], (QVector<double>{10.5, 11, 12.75}));
    QCOMPARE(r[2], (QVector<double>{2000, 2001.25, 2002}));
    // The contour conversion is installed on a contour profile as it is on a contour.
    QCOMPARE(c->singlePointProcessors.size(), 1);
}

void TstFileDataProvider::handWrittenAdditional()
{
    // A repeat measurement saved on its own: a profile trace of type 3, no sections of its own.
    const QString path = QDir::current().absoluteFilePath("repeat.txt");
    // A lone repeat that announces 3 more repeats and is followed by a second section with its own
    // row.
    writeFile(path, "trace_type:ADDITIONAL_TRACE\nspeed:1.5\nfilter:250\ncontroler_name:Q\n"
                    "creation_date:01-02-2025 03:04:05\naddittional_trace_count:3\npoint_count:2\n"
                    "0\t1\t\n0.5\t-2\t\ntrace_type:ADDITIONAL_TRACE\npoint_count:1\n9\t9\t\n");
    auto t = traceFor(path);
    QCOMPARE(readInto(path, t.get()), (QStringList{"started", "finished"}));
    auto* p = static_cast<ProfileTrace*>(t.get());
    QCOMPARE(p->getType(), int(AT_ADDITIONAL_TRACE));
    QCOMPARE(p->speed, 1.5);
    QCOMPARE(p->filter, 250.0);
    QCOMPARE(p->controllerName, std::string("Q"));
    QCOMPARE(p->creationDate, QDateTime(QDate(2025, 2, 1), QTime(3, 4, 5)));
    // Only the first section's two rows are read; the section after them is neither attached nor
    // reported as an error.
    QCOMPARE(raw(p), (TraceData{{0, 0.5}, {1, -2}}));
    QVERIFY(p->additionalTraces.isEmpty());
    // A repeat measurement read on its own gets no contour conversion and no repeats.
    QVERIFY(p->singlePointProcessors.isEmpty());
}

void TstFileDataProvider::built130_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("events");
    // The one message for every damaged .130 file, whether samples are missing or the step or
    // scale is unusable.
    const QString damaged =
        QString::fromUtf8("error Файл «%1» повреждён: в нём меньше точек, чем указано в заголовке "
                          "формата .130, или шаг и масштаб не числа.");
    QTest::addColumn<TraceData>("points");
    // make130 takes the sample count, the x step, the samples and the height scale: x is index
    // times step (0, 2.5, 5), and each height is sample times scale (100 times 0.01 gives 1).
    QTest::newRow("three samples") << make130(3, 2.5, {100, -100, 0}, 0.01)
                                   << QStringList{"started", "finished"}
                                   << TraceData{{0, 2.5, 5}, {1, -1, 0}, {0, 0, 0}};
    QTest::newRow("no samples") << make130(0, 1, {}, 1) << QStringList{"started", "finished"}
                                << TraceData{{}, {}, {}};
    // A negative sample count is read as no samples, not as damage.
    QTest::newRow("negative count") << make130(-7, 1, {}, 1) << QStringList{"started", "finished"}
                                    << TraceData{{}, {}, {}};
    // The sample range limits give 32767 times 0.5 = 16383.5 and -32768 times 0.5 = -16384.
    QTest::newRow("extreme samples") << make130(2, 0.5, {32767, -32768}, 0.5)
                                     << QStringList{"started", "finished"}
                                     << TraceData{{0, 0.5}, {16383.5, -16384}, {0, 0}};
    // The fifth argument cuts the file to 704 bytes, fewer than three samples need; nothing is
    // kept.
    QTest::newRow("samples cut short")
        << make130(3, 2.5, {100, -100, 0}, 0.01, 704) << QStringList{"started", damaged, "finished"}
        << TraceData{{}, {}, {}};
    // A step or scale whose x or heights overflow: refused as damaged, nothing appended.
    QTest::newRow("x overflows") << make130(3, 1e308, {1, 2, 3}, 1)
                                 << QStringList{"started", damaged, "finished"} << TraceData{{}, {}, {}};
    QTest::newRow("infinite step") << make130(3, std::numeric_limits<double>::infinity(), {1, 2, 3}, 1)
                                   << QStringList{"started", damaged, "finished"} << TraceData{{}, {}, {}};
    // -32768 times 1e305 is beyond the range of a double.
    QTest::newRow("heights overflow") << make130(2, 1, {0, -32768}, 1e305)
                                      << QStringList{"started", damaged, "finished"} << TraceData{{}, {}, {}};
    QVector<qint16> many(1001, 7);
    TraceData manyPoints(3);
    for (int i = 0; i < 1001; ++i) {
        manyPoints[0] << i * 0.25;
        manyPoints[1] << 14;
        manyPoints[2] << 0;
    }
    // 1001 samples of 7 at scale 2 give heights of 14; the last partial block of 1 point gets no
    // batch event.
    QTest::newRow("batches") << make130(1001, 0.25, many, 2)
                             << QStringList{"started", "batch 0 500", "batch 500 500", "finished"}
                             << manyPoints;
}

void TstFileDataProvider::built130()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, events);
    QFETCH(TraceData, points);
    const QString path = QDir::current().absoluteFilePath("built.130");
    writeFile(path, bytes);
    auto t = traceFor(path);
    // The expected error contains %1, which is replaced with the path as written here.
    QCOMPARE(readInto(path, t.get()), events.replaceInStrings("%1", path));
    QCOMPARE(raw(t.get()), points);
    QCOMPARE(t->getType(), int(AT_CONTOUR));
    // Points read from a .130 file also pass through the contour conversion.
    QCOMPARE(t->singlePointProcessors.size(), 1);
}

void TstFileDataProvider::plainLayouts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TraceData>("points");
    const TraceData two{{1, 2}, {5, 6}, {7, 8}};
    QTest::newRow("spaces") << QByteArray("1 5 7\n2 6 8\n") << two;
    QTest::newRow("tabs and trailing tab") << QByteArray("1\t5\t7\t\n2\t6\t8\t\n") << two;
    QTest::newRow("CRLF, no final line end") << QByteArray("1 5 7\r\n2 6 8") << two;
    // Blanks and tabs in any mix and number separate values, and leading blanks are skipped.
    QTest::newRow("runs of blanks") << QByteArray("  1 \t 5    7  \n\t2\t\t6 8\n") << two;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "1 5 7\n2 6 8\n")
                                     << two;
    QTest::newRow("blank lines between") << QByteArray("\n1 5 7\r\n\r\n   \n2 6 8\n\n") << two;
    // Values beyond the first three, and even words there, are ignored.
    QTest::newRow("extra columns ignored") << QByteArray("1 5 7 99 x\n2 6 8 1\n") << two;
    // A leading plus, an exponent with a capital E and a leading decimal point are all read.
    QTest::newRow("exponents and signs")
        << QByteArray("-1e-3 +5 7.0E2\n2 -6 .5\n") << TraceData{{-0.001, 2}, {5, -6}, {700, 0.5}};
    // Numbers below the smallest double are the nearest double: zero or the smallest subnormal.
    const double tiny = std::numeric_limits<double>::denorm_min();
    QTest::newRow("numbers that round to zero")
        << QByteArray("1 1e-400 2.4703282292062328e-324\n2 2.4703282292062327e-324 -1e-400\n")
        << TraceData{{1, 2}, {0, 0}, {tiny, -0.0}};
    // The second row repeats x 0 and is dropped, so a zero x still counts as a real first x.
    QTest::newRow("zero x first") << QByteArray("0 1 2\n0 3 4\n1 5 6\n") << TraceData{{0, 1}, {1, 5}, {2, 6}};
}

void TstFileDataProvider::plainLayouts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TraceData, points);
    const QString path = QDir::current().absoluteFilePath("columns.txt");
    writeFile(path, bytes);
    auto t = traceFor(path);
    QCOMPARE(readInto(path, t.get()), (QStringList{"started", "finished"}));
    QCOMPARE(raw(t.get()), points);
    QCOMPARE(t->getType(), int(AT_CONTOUR));
}

void TstFileDataProvider::repeatChains_data()
{
    QTest::addColumn<bool>("median");
    QTest::addColumn<bool>("angle");
    QTest::addColumn<int>("filterMode");
    QTest::addColumn<QStringList>("chain");
    // Only the zeroing step is present with nothing set; the order is median, angle compensation,
    // filter, zero; filter mode 1 adds the roughness filter and mode 2 the waviness filter.
    QTest::newRow("nothing set") << false << false << 0 << QStringList{"zero"};
    QTest::newRow("roughness") << false << false << 1 << QStringList{"roughness", "zero"};
    QTest::newRow("all, waviness") << true << true << 2 << QStringList{"median", "angle", "waviness", "zero"};
}

void TstFileDataProvider::repeatChains()
{
    QFETCH(bool, median);
    QFETCH(bool, angle);
    QFETCH(int, filterMode);
    QFETCH(QStringList, chain);
    Settings& s = Settings::instance();
    s.meadian_filter = median;
    s.thread_angle_compensation = angle;
    s.profile_filter_mode = filterMode;
    const QString path = fixture("profile.txt");
    auto t = traceFor(path);
    readInto(path, t.get());
    // Settings are put back before the checks, so later tests start from the defaults.
    s.meadian_filter = false;
    s.thread_angle_compensation = false;
    s.profile_filter_mode = 0;
    auto* p = static_cast<ProfileTrace*>(t.get());
    QCOMPARE(p->additionalTraces.size(), 2);
    for (AbstractTrace* child : p->additionalTraces) {
        QStringList kinds;
        for (IDataPostProcessor* proc : child->postProcessors) {
            // Each post-processor is identified by class; any class not listed shows up as "other"
            // and fails the comparison.
            if (dynamic_cast<DataMedianFilterProcessor*>(proc))
                kinds << "median";
            else if (dynamic_cast<ThreadAngleCompensationProcessor*>(proc))
                kinds << "angle";
            else if (dynamic_cast<FilterRoughnessProfileProcessor*>(proc))
                kinds << "roughness";
            else if (dynamic_cast<FilterWaveProfileProcessor*>(proc))
                kinds << "waviness";
            else if (dynamic_cast<YZeronator*>(proc))
                kinds << "zero";
            else
                kinds << "other";
        }
        QCOMPARE(kinds, chain);
    }
    // The main trace's own chain is left to the window that shows it.
    QVERIFY(p->postProcessors.isEmpty());
    deleteAdditional(t.get());
}

QTEST_GUILESS_MAIN(TstFileDataProvider)
#include "tst_filedataprovider.moc"

// The owner releases a source in the middle of a long read (another trace opened): the release
// returns at once, and the read ends at its next batch instead of reading the whole file.
void TstFileDataProvider::releasedSourceStopsAtNextBatch()
{
    // 5000 points make ten batches of 500, so a read that is not stopped would take well past the
    // second batch.
    QByteArray text = "trace_type:CONTOUR\npoint_count:5000\n";
    for (int i = 0; i < 5000; ++i)
        text += QByteArray::number(i) + "\t1\t2\n";
    const QString path = QDir::current().absoluteFilePath("long.txt");
    writeFile(path, text);
    auto t = traceFor(path);
    // Allocated on the heap because deleteWhenFinished deletes the provider itself once its task
    // ends.
    auto* p = new FileDataProvider(path);
    QSemaphore firstBatch, released;
    // A direct connection runs the handler on the read's task, so blocking in it holds the read
    // right after the first batch.
    QObject::connect(
        p, &DataProvider::dataBatchReady, p,
        [&](int from, int) {
            if (from == 0) {
                firstBatch.release();
                released.acquire(); // the task waits here until the owner has let the source go
            }
        },
        Qt::DirectConnection);
    // QPointer becomes null when the provider is deleted, which shows that the deletion did
    // happen.
    QPointer<DataProvider> alive(p);
    p->start(t.get());
    // Waits for the first batch to be reported, while the task is still held in the handler.
    QVERIFY(firstBatch.tryAcquire(1, 30000));
    // Returns at once while the task is still blocked; the provider is deleted later, when the
    // task ends.
    p->deleteWhenFinished(); // must not wait for the task, which is held up above
    released.release();
    // Waits for the read to stop and the provider to be deleted, without a fixed sleep.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 30000);
    // The held batch at 0 is already appended, and the read stops at the next batch boundary, so
    // 1000 of the 5000 points remain.
    QCOMPARE(raw(t.get())[0].size(), 1000);
}

// The trace's owner reads its type, name and file path from dataReadStarted on, on its own
// thread: they are set when the read is started, before its task runs, and the task leaves
// them as they are (the path written on the task raced the owner's copy of it).
void TstFileDataProvider::traceDescribedWhenStarted()
{
    const QString path = QDir::current().absoluteFilePath("repeat.txt");
    writeFile(path, "trace_type:ADDITIONAL_TRACE\npoint_count:2\n0\t1\t\n0.5\t-2\t\n");
    // Every thread of the pool is held: the read's task cannot begin before the checks.
    QThreadPool* pool = QThreadPool::globalInstance();
    // One blocking task per pool thread fills the pool, so the read's task queues behind them.
    const int threads = pool->maxThreadCount();
    // Shared pointers keep the semaphores alive for as long as any pool task still holds a copy.
    const auto started = std::make_shared<QSemaphore>();
    const auto hold = std::make_shared<QSemaphore>();
    const auto done = std::make_shared<QSemaphore>();
    for (int i = 0; i < threads; ++i)
        ThreadHandOff::start(pool, [started, hold, done] {
            started->release();
            hold->acquire();
            done->release();
        });
    // All pool threads are confirmed busy before the read is started.
    QVERIFY(started->tryAcquire(threads, 30000));
    ProfileTrace t;
    t.setType(AT_PROFILE); // the source has no kind: the first line names the type
    FileDataProvider p(path);
    p.start(&t);
    // Still unfinished means the task has not run, so the values read below were set by start
    // alone.
    const bool taskWaiting = !p.isFinished();
    const int type = t.getType();
    const QString name = t.getName();
    const QString filePath = t.getFilePath();
    // Lets the pool go: the read's task can now run, and waitForFinished returns after it.
    hold->release(threads);
    p.waitForFinished();
    // Every holding task has finished before the test returns.
    QVERIFY(done->tryAcquire(threads, 30000));
    QVERIFY(taskWaiting);
    QCOMPARE(type, int(AT_ADDITIONAL_TRACE));
    QCOMPARE(name, QString("repeat.txt"));
    QCOMPARE(filePath, path);
    // After the task has run, the type and path are still the ones start set.
    QCOMPARE(t.getType(), int(AT_ADDITIONAL_TRACE));
    QCOMPARE(t.getFilePath(), path);
    QCOMPARE(raw(&t)[0], (QVector<double>{0, 0.5}));
}
