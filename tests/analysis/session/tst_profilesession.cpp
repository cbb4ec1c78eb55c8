// Guards the profile session (no window) against wrong processing chains (a file's trace or repeat
// at another cut-off than its own), automatic copies misplaced or folders made for nothing,
// spikes lost from a read's preview, a cut landing on other rows than those shown or leaving
// its repeats whole, a joined trace processed again, a removal asked without naming the repeat
// or done when refused, saving without a dialog per main trace or to another path than the
// one asked about, and a recorded repeat attached to another repeat instead of its main trace.
#include "contourtrace.h"
#include "processingchain.h"
#include "sessionfixture.h"
#include "sessioninsides.h"
#include "settings.h"
#include "testfiles.h"

#include <QDir>
#include <QtTest>

#include <algorithm>

namespace
{

QStringList chainText(const QVector<ProcessingStep>& chain)
{
    QStringList out;
    for (const ProcessingStep& s : chain) {
        static const char* names[] = {"M", "A", "R", "W", "Z"};
        out << QString::fromLatin1(names[s.kind]) +
                   (s.kind == ProcessingStep::YZero ? QString() : QString::number(s.value));
    }
    return out;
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

// A profile trace file at cut-off `filter` with `repeats` sections at `repeatFilter`.
QByteArray profileFile(int points, int repeats, int filter = 2500, int repeatFilter = 2500)
{
    QByteArray out = "trace_type:PROFILE\nspeed:0.5\nfilter:" + QByteArray::number(filter) +
                     "\ncontroler_name:Q\ncreation_date:05-03-2025 09:07:02\naddittional_trace_count:" +
                     QByteArray::number(repeats) + "\npoint_count:" + QByteArray::number(points) + "\n" +
                     profileRows(points);
    for (int r = 0; r < repeats; ++r)
        out += "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:" + QByteArray::number(repeatFilter) +
               "\npoint_count:" + QByteArray::number(points) + "\n" + profileRows(points, r + 1);
    return out;
}

// A profile trace of the points (x, y) in `session`, processed.
ProfileTrace* addProfile(ProfileSession& session, const QVector<double>& xs, const QVector<double>& ys)
{
    auto* trace = new ProfileTrace();
    trace->setType(AT_PROFILE);
    for (int i = 0; i < xs.size(); ++i) {
        QVector<double> point{xs.at(i), ys.at(i)};
        trace->appendPoint(point);
    }
    trace->postProcess();
    SessionInsides::store(session).add(trace);
    return trace;
}

QVector<double> steps(int n, double step)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i * step;
    return v;
}

// The session's questions and boxes, answered and recorded.
struct Answers {
    explicit Answers(ProfileSession& session)
    {
        TraceFileGate::Prompts prompts;
        prompts.ask = [this](const QString& title, const QString& text, const QString& yes,
                             const QString& no) {
            questions << QStringList{title, text, yes, no}.join('|');
            return answers.isEmpty() ? true : answers.takeFirst();
        };
        prompts.warning = [this](const QString& title, const QString& text) { boxes << title + '|' + text; };
        session.setPrompts(prompts);
        ProfileSession::WindowPrompts window;
        window.savePath = [this](const QString& caption, const QString& suggested, const QString& filter) {
            saveCaptions << caption;
            saveSuggestions << suggested;
            saveFilters << filter;
            return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
        };
        session.setWindowPrompts(window);
    }
    QStringList questions, boxes, saveCaptions, saveSuggestions, saveFilters, savePaths;
    QList<bool> answers; // given in order; yes once they run out
};

} // namespace

class TstProfileSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void chains_data();
    void chains();
    void automaticFileNames();
    void readPreviewKeepsSpikes();
    void builtTraceFieldsAndChains();
    void fileTracesAtTheirOwnCutoff();
    void cutMapsTheShownRowsToRawPoints();
    void cutTakesTheRepeatsAlong();
    void joinedTraceKeepsItsPoints();
    void removalOfARepeatAskedOnce();
    void saveAllAsksPerMainTrace();
    void repeatBelongsToTheNewestMainTrace();
};

void TstProfileSession::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TstProfileSession::init()
{
    Settings& s = Settings::instance();
    s.device_type = AT_PROFILE;
    s.spinbox_filter_length_index = 1; // 2500 µm
    s.profile_filter_mode = 0;
    s.meadian_filter = false;
    s.meadian_filter_value = 5;
    s.default_trace_file_name = QStringLiteral("Деталь");
    s.is_ask_before_change_filter = false;
    s.is_accept_filter = false;
    s.enabledParams = {{0, QStringLiteral("Ra")}};
    s.enabled_params_count = 1;
    s.save();
}

void TstProfileSession::chains_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("median");
    QTest::addColumn<bool>("angle");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("cutoff");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("contour, angle, roughness mode") << 0 << false << true << 1 << 800.0 << QStringList{"A30"};
    QTest::newRow("cntprof, all on, waviness mode")
        << 1 << true << true << 2 << 800.0 << QStringList{"M7", "A30"};
    QTest::newRow("profile, primary") << 2 << false << false << 0 << 800.0 << QStringList{"Z"};
    QTest::newRow("profile, roughness") << 2 << false << false << 1 << 2500.0 << QStringList{"R2500", "Z"};
    QTest::newRow("repeat, median, waviness")
        << 3 << true << false << 2 << 250.0 << QStringList{"M7", "W250", "Z"};
    QTest::newRow("profile, no valid cut-off") << 2 << false << false << 1 << 0.0 << QStringList{"Z"};
}

void TstProfileSession::chains()
{
    QFETCH(int, type);
    QFETCH(bool, median);
    QFETCH(bool, angle);
    QFETCH(int, mode);
    QFETCH(double, cutoff);
    QFETCH(QStringList, expected);
    ProcessingControls c;
    c.median = median;
    c.medianWindow = 7;
    c.threadAngle = angle;
    c.threadAngleDeg = 30;
    c.profileMode = mode;
    QCOMPARE(chainText(processingChain(type, c, cutoff)), expected);
}

void TstProfileSession::automaticFileNames()
{
    const QDateTime t(QDate(2025, 8, 15), QTime(14, 3, 7));
    QCOMPARE(automaticTraceFilePath("/opt/z", "Деталь", t),
             QString("/opt/z/Профили/Деталь_2025_08_15_14_03_07.txt"));
    QCOMPARE(automaticTraceFilePath("/opt/z", "", t), QString("/opt/z/Профили/_2025_08_15_14_03_07.txt"));
    // A part name never places the file elsewhere.
    QCOMPARE(automaticTraceFilePath("/opt/z", "../a/b", t),
             QString("/opt/z/Профили/.._a_b_2025_08_15_14_03_07.txt"));
    QCOMPARE(suggestedTraceFileName("Деталь", t), QString("Деталь_2025_08_15_14_03_07"));
    QCOMPARE(traceSavePath("/d/Деталь_2025_08_15_14_03_07"), QString("/d/Деталь_2025_08_15_14_03_07.txt"));
    QCOMPARE(traceSavePath("/d/a.txt"), QString("/d/a.txt"));
    QCOMPARE(traceSavePath("/d/A.TXT"), QString("/d/A.TXT"));
    QCOMPARE(traceSavePath("/d/a.130"), QString("/d/a.130.txt"));
    QCOMPARE(traceSavePath("/d.x/a"), QString("/d.x/a.txt"));
    QVERIFY(traceSavePath(QString()).isEmpty());
}

void TstProfileSession::readPreviewKeepsSpikes()
{
    QVector<double> k, v, ok, ov;
    for (int i = 0; i < 1000; ++i) {
        k << i;
        v << (i == 637 ? 50.0 : i == 12 ? -7.0 : 0.0);
    }
    readPreview(k.mid(0, 10), v.mid(0, 10), 100, ok, ov);
    QCOMPARE(ok, k.mid(0, 10)); // short: every point
    readPreview(k, v, 100, ok, ov);
    QVERIFY(ok.size() <= 100);
    QVERIFY(std::is_sorted(ok.begin(), ok.end()));
    QCOMPARE(*std::max_element(ov.begin(), ov.end()), 50.0);
    QCOMPARE(*std::min_element(ov.begin(), ov.end()), -7.0);
    QCOMPARE(ok.at(ov.indexOf(50.0)), 637.0);
    QCOMPARE(ok.first(), 0.0);
}

void TstProfileSession::builtTraceFieldsAndChains()
{
    Settings::instance().tool_head_radius_down = 33.0;
    Settings::instance().spinbox_filter_length_index = 2;
    const QString folder = automaticTraceFolder(QDir::currentPath());
    QDir(folder).removeRecursively();
    ProfileSession session;
    ProcessingControls c;
    c.threadAngle = true;
    c.threadAngleDeg = 30;
    c.profileMode = 1;

    AbstractTrace* contour = session.buildTrace(AT_CONTOUR, c, 0.5).writable();
    QVERIFY(dynamic_cast<ContourTrace*>(contour));
    QCOMPARE(contour->postProcessorNames(), QStringList{"Angle 30"});
    QCOMPARE(static_cast<ContourTrace*>(contour)->toolHeadRadiusDown, 33.0);
    // The copy's place is under the current directory; its folder is made only when a copy is
    // written (an opened file never leaves an empty one).
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(contour->getFilePath().startsWith(folder + "/Деталь_"));
    QVERIFY(session.store().contains(contour->id));
    QCOMPARE(session.lastBuilt(), contour->id);

    c.threadAngle = false;
    c.profileMode = 0;
    c.median = true;
    c.medianWindow = 5;
    auto* p = dynamic_cast<ProfileTrace*>(session.buildTrace(AT_PROFILE, c, 0.5).writable());
    QVERIFY(p);
    QCOMPARE(p->postProcessorNames(), (QStringList{"Median5", "YZeronator"}));
    QCOMPARE(p->filter, 800.0);
    QVERIFY(p->medianFilterEnabled);
    QCOMPARE(p->medianFilterValue, 5);
    QCOMPARE(p->getType(), int(AT_PROFILE));
    QCOMPARE(p->speed, 0.5);
    Settings::instance().tool_head_radius_down = 20.0;
}

void TstProfileSession::fileTracesAtTheirOwnCutoff()
{
    // The panel stands at 2.5 mm; the file's trace was measured at 0.25 mm, its repeat at 0.8.
    const QString path = QDir::current().filePath("own.txt");
    writeFile(path, profileFile(3001, 1, 250, 800));
    ProfileSession session;
    ProcessingControls waviness;
    waviness.profileMode = 2;
    const int id = readFile(session, path, AT_PROFILE, waviness);
    auto* main = dynamic_cast<ProfileTrace*>(SessionInsides::trace(session, id));
    QVERIFY(main);
    QCOMPARE(main->filter, 250.0);
    QCOMPARE(main->postProcessorNames(), (QStringList{"Filter 250", "YZeronator"}));
    QCOMPARE(main->getData()->at(0).first(), 125.0);
    QCOMPARE(main->additionalTraces.size(), 1);
    auto* repeat = dynamic_cast<ProfileTrace*>(main->additionalTraces.first());
    QVERIFY(session.store().contains(repeat->id));
    QCOMPARE(repeat->postProcessorNames(), (QStringList{"Filter 800", "YZeronator"}));
    QCOMPARE(repeat->getData()->at(0).first(), 400.0);
    // Nothing being read any more; the file's contents are known to the gate (a cut-off change
    // of points as read asks nothing).
    QVERIFY(!session.store().isReading());
    QVERIFY(!QDir(automaticTraceFolder(QDir::currentPath())).exists());
    Answers answers(session);
    QCOMPARE(session.setCutoff(id, 800), TraceFileGate::Result::Queued);
    session.waitForWrites();
    QVERIFY(answers.questions.isEmpty());
    QVERIFY(fileBytes(path).contains("filter:800\n"));
}

void TstProfileSession::cutMapsTheShownRowsToRawPoints()
{
    ProfileSession session;
    // A single shown row: the trace keeps that one point.
    ProfileTrace* single = addProfile(session, steps(10, 100), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    QSet<int> cut;
    QVERIFY(session.cutShown(single->id, 4, 5, cut).isEmpty());
    QCOMPARE(single->rawData.at(0), QVector<double>{400});
    QCOMPARE(cut, QSet<int>{single->id});
    // An empty or reversed range changes nothing.
    QSet<int> none;
    session.cutShown(single->id, 3, 2, none);
    QVERIFY(none.isEmpty());
    QCOMPARE(single->rawData.at(0).size(), 1);

    // Processing dropped the first two points of the working set (as the filters trim ends):
    // the shown rows 1…3 are the raw points at x 3, 4, 5.
    ProfileTrace* trimmed = addProfile(session, steps(10, 1), steps(10, 1));
    for (auto& column : trimmed->data)
        column.remove(0, 2);
    QSet<int> second;
    session.cutShown(trimmed->id, 1, 4, second);
    QCOMPARE(trimmed->rawData.at(0), (QVector<double>{3, 4, 5}));
}

void TstProfileSession::cutTakesTheRepeatsAlong()
{
    const QString path = QDir::current().filePath("group_cut.txt");
    QByteArray file = profileFile(4001, 2);
    // A third repeat measured elsewhere: no point in the range cut.
    file.replace("addittional_trace_count:2", "addittional_trace_count:3");
    QByteArray far;
    for (int i = 0; i < 500; ++i)
        far += QByteArray::number(10000 + i) + "\t1\t\n";
    file += "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:2500\npoint_count:500\n" + far;
    writeFile(path, file);
    ProfileSession session;
    const int id = readFile(session, path, AT_PROFILE);
    auto* main = static_cast<ProfileTrace*>(SessionInsides::trace(session, id));
    QCOMPARE(main->additionalTraces.size(), 3);
    main->filter = 250;
    const int farId = main->additionalTraces.last()->id;
    // Cut on the first repeat's curve: its group goes along, the far repeat is left and named.
    QSet<int> cut;
    const int firstRepeat = main->additionalTraces.first()->id;
    QCOMPARE(session.cutShown(firstRepeat, 1000, 2057, cut), QList<int>{farId});
    const QVector<double> x = main->getRawDataUnlocked()->at(0);
    QCOMPARE(x.size(), 1057);
    for (int i = 0; i < 2; ++i) {
        const QVector<double> rx = main->additionalTraces.at(i)->getRawDataUnlocked()->at(0);
        QCOMPARE(rx.size(), x.size());
        QCOMPARE(rx.first(), x.first());
        QCOMPARE(rx.last(), x.last());
    }
    QCOMPARE(main->additionalTraces.last()->getRawDataUnlocked()->at(0).size(), 500);
    QVERIFY(cut.contains(id) && cut.contains(farId));
    // Identical stretches: identical values for the profiles cut, in the table's mean.
    const QVector<double> ra = main->params().value("Ra").values;
    QCOMPARE(ra.size(), 4);
}

void TstProfileSession::joinedTraceKeepsItsPoints()
{
    ProfileSession session;
    QVERIFY(!session.addJoinedTrace({{1, 2}, {3}}));
    QVERIFY(!session.addJoinedTrace({{}, {}}));
    const QVector<double> xs = steps(50, 10), ys = steps(50, 2);
    const AbstractTrace* joined = session.addJoinedTrace({xs, ys});
    QVERIFY(joined);
    QVERIFY(session.store().contains(joined->id));
    QVERIFY(ProfileSession::isJoinedTrace(joined));
    QVERIFY(joined->postProcessorNames().isEmpty());
    QCOMPARE(joined->getData()->at(0), xs);
    QCOMPARE(joined->getData()->at(1), ys);
    // A rebuild of every chain leaves its points as they are.
    ProcessingControls c;
    c.threadAngle = true;
    c.threadAngleDeg = 30;
    session.rebuildChains({joined->id}, c);
    QVERIFY(joined->postProcessorNames().isEmpty());
    QCOMPARE(joined->getData()->at(0), xs);
}

void TstProfileSession::removalOfARepeatAskedOnce()
{
    const QString path = QDir::current().filePath("parent.txt");
    writeFile(path, profileFile(3000, 2));
    ProfileSession session;
    Answers answers(session);
    const int id = readFile(session, path, AT_PROFILE);
    auto* main = static_cast<ProfileTrace*>(SessionInsides::trace(session, id));
    const int second = main->additionalTraces.at(1)->id;
    const QByteArray before = fileBytes(path);

    // "Отмена" changes nothing.
    answers.answers = {false};
    QVERIFY(!session.mayRemove(second, true, QStringLiteral("Доп. трасса 2"), QStringLiteral("parent")));
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY2(answers.questions.first().startsWith(QString::fromUtf8(
                 "Удаление трассы|«Доп. трасса 2» трассы «parent» будет удалена и из файла")),
             qPrintable(answers.questions.first()));
    QVERIFY(answers.questions.first().endsWith(QString::fromUtf8("Удалить трассу?|Удалить|Отмена")));
    QCOMPARE(fileBytes(path), before);

    // Asked once; the gate asks nothing more for points as read.
    QVERIFY(session.mayRemove(second, true, QStringLiteral("Доп. трасса 2"), QStringLiteral("parent")));
    QVERIFY(session.remove(second, true));
    session.waitForWrites();
    QCOMPARE(answers.questions.size(), 2);
    QVERIFY(!session.store().contains(second));
    QVERIFY(fileBytes(path).contains("addittional_trace_count:1\n"));

    // A trace shown on a measurement tab is refused with a warning.
    TraceStore::hold(main);
    QVERIFY(!session.mayRemove(id, false, QString(), QString()));
    TraceStore::release(main);
    QCOMPARE(answers.boxes, QStringList{QString::fromUtf8(
                                "Ошибка|Трасса открыта на вкладке измерений. Закройте эту вкладку, "
                                "чтобы удалить трассу.")});
    // The main trace goes with its last repeat; its file is left as it is.
    const QByteArray rewritten = fileBytes(path);
    QVERIFY(session.mayRemove(id, false, QString(), QString()));
    QVERIFY(session.remove(id, false));
    QVERIFY(session.store().traces().isEmpty());
    QCOMPARE(fileBytes(path), rewritten);
}

void TstProfileSession::saveAllAsksPerMainTrace()
{
    ProfileSession session;
    Answers answers(session);
    session.saveAll();
    QCOMPARE(answers.boxes,
             QStringList{QString::fromUtf8("Ошибка сохранения трассы|Нет трассы для "
                                           "сохранения, для начала откройте или измерьте трассу")});
    QVERIFY(answers.saveCaptions.isEmpty());

    const QString path = QDir::current().filePath("two.txt");
    writeFile(path, profileFile(3000, 1));
    const int fileId = readFile(session, path, AT_PROFILE);
    const AbstractTrace* joined = session.addJoinedTrace({steps(100, 10), steps(100, 1)});
    // A dialog per main trace (the repeat goes with its file); the first is cancelled, a name
    // typed without a suffix is saved with the one the open dialog shows.
    const QString target = QDir::current().filePath("saved_second");
    answers.savePaths = QStringList{QString(), target};
    session.saveAll();
    session.waitForWrites();
    QCOMPARE(answers.saveCaptions.size(), 2);
    QCOMPARE(answers.saveFilters.first(), traceSaveFilter());
    QVERIFY(answers.saveSuggestions.first().startsWith(QString::fromUtf8("Деталь_")));
    QVERIFY(answers.saveSuggestions.first().endsWith(".txt"));
    QCOMPARE(joined->getFilePath(), target + ".txt");
    QVERIFY(!QFile::exists(target));
    QVERIFY(fileBytes(target + ".txt").startsWith("trace_type:CONTOUR\n"));
    QCOMPARE(session.store().trace(fileId)->getFilePath(), path);

    // An existing file is asked about: the path written, ".txt" appended; "no" keeps it.
    const QString written = QDir::current().filePath("x.130.txt");
    writeFile(written, "keep me\n");
    answers.savePaths = QStringList{QString(), QDir::current().filePath("x.130")};
    answers.answers = {false};
    session.saveAll();
    session.waitForWrites();
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY2(
        answers.questions.first().startsWith(QString::fromUtf8("Сохранение трассы|Файл «%1» уже существует.")
                                                 .arg(QDir::toNativeSeparators(written))),
        qPrintable(answers.questions.first()));
    QCOMPARE(fileBytes(written), QByteArray("keep me\n"));
    QCOMPARE(joined->getFilePath(), target + ".txt");
}

void TstProfileSession::repeatBelongsToTheNewestMainTrace()
{
    ProfileSession session;
    Answers answers(session);
    // Nothing to belong to: a repeat stays on its own, and so does the next one.
    const int alone = session.buildTrace(AT_ADDITIONAL_TRACE, ProcessingControls(), 0.5)->id;
    QCOMPARE(session.linkRepeat(alone), -1);
    const int first = record(session, AT_PROFILE, 3000, 0);
    const int second = record(session, AT_PROFILE, 3000, 1);
    // Newer than both, a contour and a repeat on its own are nobody's parent.
    session.buildTrace(AT_CONTOUR, ProcessingControls(), 0.0);
    const int lone = session.buildTrace(AT_ADDITIONAL_TRACE, ProcessingControls(), 0.5)->id;
    AbstractTrace* repeat = session.buildTrace(AT_ADDITIONAL_TRACE, ProcessingControls(), 0.5).writable();
    QCOMPARE(session.repeatParent(repeat->id), second);
    QCOMPARE(session.linkRepeat(repeat->id), second);
    auto* main = static_cast<ProfileTrace*>(SessionInsides::trace(session, second));
    QCOMPARE(static_cast<ProfileTrace*>(repeat)->parentTrace, static_cast<AbstractTrace*>(main));
    QCOMPARE(main->additionalTraces, QVector<AbstractTrace*>{repeat});
    QCOMPARE(repeat->getFilePath(), main->getFilePath());
    QCOMPARE(session.parentOf(repeat->id), second);
    QCOMPARE(session.parentOf(second), -1);
    QCOMPARE(session.parentOf(lone), -1);
    QVERIFY(static_cast<ProfileTrace*>(SessionInsides::trace(session, lone))->additionalTraces.isEmpty());
    // A main trace is no repeat; once the newest main trace is gone, the one before it is.
    QCOMPARE(session.repeatParent(first), -1);
    QVERIFY(session.remove(second, false));
    const int next = session.buildTrace(AT_ADDITIONAL_TRACE, ProcessingControls(), 0.5)->id;
    QCOMPARE(session.linkRepeat(next), first);
}

QTEST_GUILESS_MAIN(TstProfileSession)
#include "tst_profilesession.moc"
