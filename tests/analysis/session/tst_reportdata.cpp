// Guards the report data against hand-built expectations: the contour report of one tab (running
// trace lists, designations restarting per group, extra geometry left out, empty texts kept) and
// the profile report of a trace with repeats, stating the settings its parameters were computed
// with.
#include "constants.h"
#include "contourreportdata.h"
#include "profilereportdata.h"
#include "profiletrace.h"
#include "settings.h"

#include <QtTest>

#include <map>

#include <cmath>
#include <memory>

using nlohmann::json;

namespace
{

// The report keys and letters the tree gives its groups; other titles have none.
const std::map<std::string, std::pair<std::string, std::string>> groupKeys{
    {"ДЛИНЫ", {"distances", "L"}},
    {"ОТКЛОНЕНИЯ", {"errors", "E"}},
    {"УГЛЫ", {"angles", "α"}},
    {"РАДИУСЫ", {"rads", "R"}},
    {"ШЕРОХОВАТОСТИ", {"roughness", "r"}}};

// Builds a group with one row per value. A title found in groupKeys gets its report key and
// letter. Any other title, such as "ДОП. ГЕОМЕТРИИ" or "ЧУЖАЯ", keeps the defaults, and the tests
// expect such a group to add nothing to the report.
MeasurementGroup group(const std::string& title, const std::vector<std::string>& values)
{
    MeasurementGroup g;
    g.title = title;
    const auto key = groupKeys.find(title);
    if (key != groupKeys.end()) {
        g.reportKey = key->second.first;
        g.letter = key->second.second;
    }
    // The numbering restarts at 1 on each call, so every group counts its own rows:
    // group("РАДИУСЫ", {"2,5000мм", "3,5000мм"}) gives ids 1 and 2, which the report shows as "
    // R_1" and " R_2".
    int id = 1;
    for (const std::string& v : values) {
        // The value goes second and the id fourth, and the measurement text "измерение N" carries
        // the same id, so an expected row can be written straight from its position.
        g.rows.push_back({"name", v, nullptr, id, "измерение " + std::to_string(id)});
        ++id;
    }
    return g;
}

// A fixed time makes every expected date a literal string: this one is "05-03-2024 14:07:09", and
// when.addSecs(60) gives "05-03-2024 14:08:09".
const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));

// Dumps both documents with an indent of 1, only on a mismatch, so a failure shows where the trees
// differ. The QVERIFY leaves only this helper, so each caller calls it as its last step.
void compareJson(const json& actual, const json& expected)
{
    if (actual != expected)
        qWarning().noquote() << "actual:" << QString::fromStdString(actual.dump(1))
                             << "\nexpected:" << QString::fromStdString(expected.dump(1));
    QVERIFY(actual == expected);
}

} // namespace

class TestReportData : public QObject
{
    Q_OBJECT

private slots:
    // The five groups come in tree order, not key order. The empty ДЛИНЫ group, the extra geometry
    // and the foreign title give no key at all, so only "rads" and "angles" appear.
    void contourTab()
    {
        ContourReportInput in;
        in.date = when;
        in.partName = "Вал 12";
        in.controllerName = "Иванов";
        in.factoryName = "Завод";
        in.comment = "две строки\nкомментария";
        in.traces = {{1, "Петров", when}, {4, "Сидоров", when.addSecs(60)}};
        // Tree order differs from the key order; "ДОП. ГЕОМЕТРИИ" and a foreign title give nothing.
        in.groups = {group("РАДИУСЫ", {"2,5000мм", "3,5000мм"}), group("ДЛИНЫ", {}),
                     group("УГЛЫ", {"30°0'0\""}), group("ДОП. ГЕОМЕТРИИ", {"", ""}), group("ЧУЖАЯ", {"1"})};

        const json t1 = {{"id", 1}, {"trace_author", "Петров"}, {"creation_date", "05-03-2024 14:07:09"}};
        const json t2 = {{"id", 4}, {"trace_author", "Сидоров"}, {"creation_date", "05-03-2024 14:08:09"}};
        // Each trace entry repeats the list up to and including itself: the first holds [t1], the
        // second [t1, t2].
        json e1 = t1;
        e1["traces"] = json::array({t1});
        json e2 = t2;
        e2["traces"] = json::array({t1, t2});
        const json expected = {
            {"date", "05-03-2024 14:07:09"},
            {"part_name", "Вал 12"},
            {"controller_name", "Иванов"},
            {"factory_name", "Завод"},
            {"comment", "две строки\nкомментария"},
            {"traces", json::array({e1, e2})},
            {"rads",
             json::array(
                 {{{"name", "РАДИУСЫ"},
                   {"measurements",
                    json::array(
                        {{{"name", " R_1"}, {"measurement", "измерение 1"}, {"value", "2,5000мм"}},
                         {{"name", " R_2"}, {"measurement", "измерение 2"}, {"value", "3,5000мм"}}})}}})},
            {"angles", json::array({{{"name", "УГЛЫ"},
                                     {"measurements", json::array({{{"name", " α_1"},
                                                                    {"measurement", "измерение 1"},
                                                                    {"value", "30°0'0\""}}})}}})},
        };
        compareJson(contourReportData(in), expected);
    }

    // Only empty or unkeyed groups are given, so none of the five report keys may appear. The
    // empty part name and comment stay as "" instead of being dropped, and a trace with an empty
    // author is still listed.
    void contourOnlyExtraGeometryAndEmptyTexts()
    {
        ContourReportInput in;
        in.date = when;
        in.traces = {{1, "", when}};
        in.groups = {group("ДЛИНЫ", {}), group("ДОП. ГЕОМЕТРИИ", {"", ""})};
        const json data = contourReportData(in);
        for (const char* key : {"distances", "errors", "angles", "rads", "roughness"})
            QVERIFY2(!data.contains(key), key);
        QCOMPARE(data.at("part_name"), json(""));
        QCOMPARE(data.at("comment"), json(""));
        QCOMPARE(data.at("traces").size(), std::size_t(1));
    }

    // No traces are given here, so the "traces" key is absent. Each name is the letter from
    // groupKeys, preceded by a space, with a number that restarts per group: the second ДЛИНЫ row
    // is " L_2", the first ОТКЛОНЕНИЯ row is " E_1".
    void contourDesignationsPerGroup()
    {
        ContourReportInput in;
        in.groups = {group("ДЛИНЫ", {"a", "b"}), group("ОТКЛОНЕНИЯ", {"c"}),
                     group("ШЕРОХОВАТОСТИ", {"d", "e"})};
        const json data = contourReportData(in);
        QCOMPARE(data["distances"][0]["measurements"][1]["name"], json(" L_2"));
        QCOMPARE(data["errors"][0]["measurements"][0]["name"], json(" E_1"));
        QCOMPARE(data["roughness"][0]["measurements"][1]["name"], json(" r_2"));
        QCOMPARE(data["roughness"][0]["measurements"][1]["value"], json("e"));
        QVERIFY(!data.contains("traces"));
    }

    // Lengths are in µm and print in mm with four decimals: 4000.0 gives "4.0000 мм", 1234.5678
    // rounds to "1.2346 мм", and nullopt gives "неизвестно". The cut-offs print with a dot and no
    // trailing zeros: 800 gives "0.8 мм", 250 gives "0.25 мм", 2500 gives "2.5 мм". Speed 1.0
    // prints as "1 мм/с".
    void profileWithRepeats()
    {
        ProfileReportInput in;
        in.factoryName = "Завод";
        in.detailName = "Деталь";
        in.cutoffUm = 800;
        in.medianWindow = 5;
        in.params = {{"Ra", "0,512 мкм"}, {"Rz", ""}};
        // Each row with the trace's own cut-off and the name of its entry in the trace list.
        in.rows = {{"Иванов", 4000.0, 0.5, when, "вал", 800},
                   {"Петров", 1234.5678, 1.0, when, "Доп. трасса 1", 250},
                   {"", std::nullopt, 0.25, when, "Доп. трасса 2", 2500}};
        // The parameter texts pass through unchanged, the empty Rz included, inside a single
        // wrapper object. The row key is spelled "controler_name".
        const json expected = {
            {"factory_name", "Завод"},
            {"detail_name", "Деталь"},
            {"median_filter", "окно 5 точек"},
            {"filter", "0.8 мм"},
            {"params", json::array({{{"params", json::array({{{"name", "Ra"}, {"value", "0,512 мкм"}},
                                                             {{"name", "Rz"}, {"value", ""}}})}}})},
            {"traces_data",
             json::array({{{"trace_data", json::array({{{"name", "вал"},
                                                        {"controler_name", "Иванов"},
                                                        {"filter", "0.8 мм"},
                                                        {"trace_length", "4.0000 мм"},
                                                        {"speed", "0.5 мм/с"},
                                                        {"creation_date", "05-03-2024 14:07:09"}},
                                                       {{"name", "Доп. трасса 1"},
                                                        {"controler_name", "Петров"},
                                                        {"filter", "0.25 мм"},
                                                        {"trace_length", "1.2346 мм"},
                                                        {"speed", "1 мм/с"},
                                                        {"creation_date", "05-03-2024 14:07:09"}},
                                                       {{"name", "Доп. трасса 2"},
                                                        {"controler_name", ""},
                                                        {"filter", "2.5 мм"},
                                                        {"trace_length", "неизвестно"},
                                                        {"speed", "0.25 мм/с"},
                                                        {"creation_date", "05-03-2024 14:07:09"}}})}}})},
        };
        compareJson(profileReportData(in), expected);
    }

    // From a default input, the parameters come out as [null] rather than an empty array, and the
    // median filter as "выключен". An input that is not a profile gives a null document.
    void profileWithoutParamsAndContourTrace()
    {
        ProfileReportInput in;
        const json data = profileReportData(in);
        QCOMPARE(data["params"], json::array({nullptr}));
        QCOMPARE(data["median_filter"], json("выключен"));
        in.isProfile = false;
        QVERIFY(profileReportData(in).is_null());
    }

    // The input read from real traces: an additional trace reports its parent's group, and the
    // protocol states the cut-off and median setting the parameters were computed with (the
    // head trace's own), not the instrument panel's cut-off; a stale cached text is recomputed.
    void profileInputFromTraces()
    {
        // These Settings are a process-wide instance, so the values set here are still in place
        // for the tests that run after this one.
        Settings& s = Settings::instance();
        s.factory_name = "ООО Ромашка";
        s.default_trace_file_name = "Кольцо";
        s.spinbox_filter_length_index = 1; // the panel's 2.5 mm
        s.enabledParams = {{0, "Rmax"}};
        s.enabled_params_count = 1;

        ProfileTrace head;
        head.setType(AT_PROFILE);
        head.controllerName = "Иванов";
        head.speed = 2.0;
        head.filter = 800.0;
        head.medianFilterEnabled = false;
        {
            // Writes the raw data directly: 4001 points with x from 100 to 4100, which is a length
            // of 4000 µm (checked below). The braces end the unlocked reference before the trace
            // is used further.
            TraceData& raw = *head.getRawDataUnlocked();
            raw[0].clear();
            raw[1].clear();
            for (int i = 0; i <= 4000; ++i) {
                raw[0].append(100.0 + i);
                raw[1].append(std::sin(i / 50.0) + 0.3 * std::sin(i / 7.0));
            }
        }
        // This text is taken while the median filter is off. Turning the filter on afterwards
        // makes it stale, and the check below requires the report to recompute it.
        const QString unfiltered = head.paramText("Rmax"); // computed earlier with other settings
        head.medianFilterEnabled = true;
        head.medianFilterValue = 5;
        // The report names the head row after this path's base name, "Вал 3".
        head.setFilePath("/data/Вал 3.txt");
        ProfileTrace repeat;
        repeat.setType(AT_ADDITIONAL_TRACE);
        repeat.controllerName = "Петров";
        repeat.filter = 250.0; // its own cut-off, not its parent's
        // The repeat gets no points of its own, so its row has no length. removeAdditionalTrace at
        // the end detaches it before the locals are destroyed, the later-declared repeat first.
        head.addAdditionalTrace(&repeat);

        QCOMPARE(reportHeadTrace(&repeat), &head);
        const ProfileReportInput in = profileReportInput(&repeat);
        QVERIFY(in.isProfile);
        QCOMPARE(in.factoryName, QString("ООО Ромашка"));
        QCOMPARE(in.detailName, QString("Кольцо"));
        // The cut-off comes from head.filter (800) and not from the panel's 2.5 mm index, and the
        // window 5 comes from the head's median setting.
        QCOMPARE(in.cutoffUm, 800.0);
        QCOMPARE(in.medianWindow, 5);
        QCOMPARE(in.params.size(), 1);
        QVERIFY(in.params.first().second != unfiltered);
        // The value must equal a fresh computation at the head's 800 µm cut-off.
        QCOMPARE(in.params.first().second, head.calculateParamValue("Rmax", 800.0));
        QCOMPARE(in.rows.size(), std::size_t(2));
        QCOMPARE(in.rows[0].controllerName, std::string("Иванов"));
        QCOMPARE(*in.rows[0].lengthUm, 4000.0);
        QVERIFY(!in.rows[1].lengthUm);
        QCOMPARE(in.rows[1].controllerName, std::string("Петров"));

        const json data = profileReportData(in);
        QCOMPARE(data["filter"], json("0.8 мм"));
        QCOMPARE(data["traces_data"][0]["trace_data"][0]["filter"], json("0.8 мм"));
        QCOMPARE(data["traces_data"][0]["trace_data"][1]["filter"], json("0.25 мм"));
        QCOMPARE(data["traces_data"][0]["trace_data"][0]["name"], json("Вал 3"));
        QCOMPARE(data["traces_data"][0]["trace_data"][1]["name"], json("Доп. трасса 1"));
        QCOMPARE(data["traces_data"][0]["trace_data"][0]["trace_length"], json("4.0000 мм"));
        QCOMPARE(data["median_filter"], json("окно 5 точек"));
        // The noun agrees with the number.
        QCOMPARE(medianFilterText(3), QString("окно 3 точки"));
        QCOMPARE(medianFilterText(21), QString("окно 21 точка"));
        head.removeAdditionalTrace(repeat.id);
    }

    // A flat trace's skewness and kurtosis are not numbers: the protocol says they are unknown,
    // and every value carries its own unit (none for Rsk).
    void flatTraceValuesUnknown()
    {
        // Resets the enabled parameters itself, because the instance still holds the previous
        // test's Rmax.
        Settings& s = Settings::instance();
        s.enabledParams = {{0, "Ra"}, {1, "Rsk"}, {2, "Rku"}};
        s.enabled_params_count = 3;
        // Every point has y = 2.0, so Ra comes out zero and skewness and kurtosis have no number.
        ProfileTrace flat;
        flat.setType(AT_PROFILE);
        flat.filter = 800.0;
        for (int i = 0; i <= 4000; ++i) {
            QVector<double> p{double(i), 2.0};
            flat.appendPoint(p);
        }
        const json data = profileReportData(profileReportInput(&flat));
        // The rows follow the order of enabledParams: Ra, then Rsk, then Rku.
        const json& rows = data["params"][0]["params"];
        QCOMPARE(rows[0]["value"], json("0.000 мкм"));
        QCOMPARE(rows[1]["value"], json("неизвестно"));
        QCOMPARE(rows[2]["value"], json("неизвестно"));
    }
};

QTEST_GUILESS_MAIN(TestReportData)
#include "tst_reportdata.moc"
