// Guards against wrong profile-parameter texts (repeat traces, too short traces, unknown names), parameter
// values older than their points, cut-off, median settings or repeats, and stale or mixed-up filtered-profile
// caches.
#include "constants.h"
#include "contourtrace.h"
#include "filters.h"
#include "parameters.h"
#include "profileparameters.h"
#include "profiletrace.h"
#include "settings.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// Builds a trace with a point every step from x = 0 up to length, so length 1000 with step 1 gives
// 1001 points; the 1e-9 keeps the last point when i * step rounds just above length. postProcess
// runs only after every point is appended, so each test starts from a trace whose points are
// complete.
std::unique_ptr<ProfileTrace> makeTrace(double length, double step,
                                        const std::function<double(double)>& height)
{
    auto t = std::make_unique<ProfileTrace>();
    for (int i = 0; i * step <= length + 1e-9; ++i) {
        const double x = i * step;
        QVector<double> p{x, height(x)};
        t->appendPoint(p);
    }
    t->postProcess();
    return t;
}

// Heights alternating 0 and a: every sampling window has Pmax = a.
std::unique_ptr<ProfileTrace> sawTrace(double a)
{
    // The counter lives here and the lambda holds it by reference, which works only because
    // makeTrace calls the lambda before this function returns; x is ignored, so heights go 0, a,
    // 0, a by point index.
    int i = 0;
    return makeTrace(1000, 1, [&i, a](double) { return (i++ % 2) ? a : 0.0; });
}

// Sums sines of periods 23, 90 and 1700 µm with a small linear slope, so filters with different
// cut-offs give profiles that differ from one another and from the raw points.
double wavy(double x)
{
    return 2.0 * std::sin(2 * M_PI * x / 90.0) + 0.7 * std::sin(2 * M_PI * x / 23.0) +
           8.0 * std::sin(2 * M_PI * x / 1700.0) + 0.002 * x;
}

QString fixed3(double v)
{
    // Three decimals, as every parameter text in these tests shows its number.
    return QString::number(v, 'f', 3);
}
} // namespace

class TestProfileTrace : public QObject
{
    Q_OBJECT
private slots:
    void formatText_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        // Each row gives a parameter's values, the text expected from them and the unit passed in;
        // an empty unit leaves no trailing space.
        QTest::newRow("single") << QVector<double>{0.8124} << "0.812 мкм"
                                << "мкм";
        // Worked example: mean 0.9, deviations −0.1, 0 and 0.1, squares summing to 0.02; divided
        // by the count 3 that gives 0.00667, whose root is 0.0816, shown 0.082, and 0.0816 / 0.9
        // is 9.07%. Dividing by 2 would give 0.100, so the spread is taken over all values.
        QTest::newRow("repeats") << QVector<double>{0.8, 0.9, 1.0} << "0.900±0.082(9.07%) мкм"
                                 << "мкм";
        QTest::newRow("equal repeats") << QVector<double>{2.0, 2.0} << "2.000±0.000(0.00%) мкм"
                                       << "мкм";
        // A value that rounds to zero at three decimals shows as 0.000, without a minus sign.
        QTest::newRow("unitless single") << QVector<double>{-0.0004} << "0.000"
                                         << "";
        QTest::newRow("unitless repeats") << QVector<double>{0.8, 0.9, 1.0} << "0.900±0.082(9.07%)"
                                          << "";
        QTest::newRow("degrees") << QVector<double>{9.7934} << "9.793°"
                                 << "°";
        // The mean of −1 and 1 is 0, so the relative spread would divide by zero; the expected
        // text then omits the percentage and keeps only the spread of 1.000.
        QTest::newRow("mean of zero") << QVector<double>{-1.0, 1.0} << "0.000±1.000 мкм"
                                      << "мкм";
        QTest::newRow("nan") << QVector<double>{std::nan("")} << "неизвестно"
                             << "";
        // A single non-number among the repeats turns the whole text into the unknown text, not a
        // mean of the other values.
        QTest::newRow("nan among repeats") << QVector<double>{1.0, std::nan("")} << "неизвестно"
                                           << "мкм";
        QTest::newRow("infinite") << QVector<double>{HUGE_VAL} << "неизвестно"
                                  << "1/см";
    }
    // Checks formatParamText alone, with no trace, so these rows fix the text format that the
    // trace tests below rely on.
    void formatText()
    {
        QFETCH(QVector<double>, values);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QCOMPARE(formatParamText(values, unit), text);
    }

    // Each parameter's unit: heights and element widths in µm, slopes in degrees, the peak
    // density per centimetre, skewness and kurtosis none.
    void paramUnits()
    {
        // Derives each expected unit from the name in the same order as the checks below: a name
        // ending in sk or ku gets none before the Δ test is tried, so order matters only for names
        // matching both; D is the only density name.
        for (const QString& name : profileParamNames) {
            QString unit = "мкм";
            if (name.endsWith("sk") || name.endsWith("ku"))
                unit.clear();
            else if (name.contains("Δ"))
                unit = "°";
            else if (name == "D")
                unit = "1/см";
            QCOMPARE(profileParamUnit(name), unit);
        }
        // A name outside the table gets an empty QString, the same as a unitless parameter.
        QCOMPARE(profileParamUnit("Rx"), QString());
    }

    // A flat trace's skewness and kurtosis are 0/0: the text says the value is unknown.
    void flatTraceSaysUnknown()
    {
        // Every point has height 1.5, so the profile has zero deviation; the type set here decides
        // how the trace handles its points.
        ProfileTrace t;
        t.setType(AT_PROFILE);
        for (int i = 0; i <= 4000; ++i) {
            QVector<double> p{double(i), 1.5};
            t.appendPoint(p);
        }
        t.postProcess();
        // Skewness and kurtosis divide by a power of the zero deviation, while Ra of the same
        // trace is an ordinary 0.000.
        for (const char* name : {"Rsk", "Rku", "Psk", "Pku"})
            QCOMPARE(t.paramValue(name, 800).text(), QString("неизвестно"));
        QCOMPARE(t.paramValue("Ra", 800).text(), QString("0.000 мкм"));
    }

    void paramFunctionTable()
    {
        // Unused by the checks below.
        const QVector<double> x{0, 1};
        int known = 0;
        // Counts the names that map to a function; the table is expected to give one for 41 of
        // them, while an unknown or empty name gives a null pointer.
        for (const QString& name : profileParamNames)
            known += profileParamFunction(name) ? 1 : 0;
        QCOMPARE(known, 41);
        QVERIFY(profileParamFunction(QStringLiteral("Rx")) == nullptr);
        QVERIFY(profileParamFunction(QString()) == nullptr);
        // Kind 0 is the roughness kind, 1 the waviness kind and 2 the primary profile; D counts as
        // primary, like the P parameters.
        QCOMPARE(profileKindOfParam(QStringLiteral("Rz")), 0);
        QCOMPARE(profileKindOfParam(QStringLiteral("WΔq")), 1);
        QCOMPARE(profileKindOfParam(QStringLiteral("Pz")), 2);
        QCOMPARE(profileKindOfParam(QStringLiteral("D")), 2);
    }

    void tooShortTrace_data()
    {
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<bool>("computed");
        // The trace spans 1000 µm: 800 needs 1600 and fails, 250 needs 500, and 500 needs exactly
        // 1000, so a length equal to twice the cut-off still counts as long enough.
        QTest::newRow("800 on 1000") << 800.0 << false;
        QTest::newRow("250 on 1000") << 250.0 << true;
        QTest::newRow("exactly two cut-offs") << 500.0 << true;
    }
    void tooShortTrace()
    {
        QFETCH(double, cutoff);
        QFETCH(bool, computed);
        // The text check and the state check go through two entry points, so both must agree on
        // which traces are too short.
        auto t = makeTrace(1000, 1, wavy);
        const QString text = t->calculateParamValue(QStringLiteral("Ra"), cutoff);
        QCOMPARE(text == tooShortTraceText, !computed);
        QCOMPARE(t->paramValue(QStringLiteral("Ra"), cutoff).state == ProfileParamValue::Computed, computed);
    }

    // The parameters come from the raw points: a display filter that trims the shown points does
    // not make the trace too short.
    void lengthIsTheRawSpan()
    {
        auto t = makeTrace(2000, 1, wavy);
        // Trims only the shown columns to 1000 of the 2001 points; the raw points keep their full
        // 2000 µm span.
        for (QVector<double>& column : t->data)
            column = column.mid(500, 1000); // shown: 1000 µm of the 2000
        const QString text = t->calculateParamValue(QStringLiteral("Ra"), 800);
        QVERIFY(text != tooShortTraceText);
        // The reference filters the raw points, not the trimmed data, so a value computed from the
        // shown points would differ.
        QCOMPARE(text, fixed3(Algos::calcRa(
                           Algos::gaussFilter(*t->getRawDataUnlocked(), 800, 2.6666666666666665), 800)) +
                           " мкм");
    }

    void reprocessWithSamePointsKeepsCaches()
    {
        auto t = makeTrace(4000, 1, wavy);
        // Fills the cache first: indexing roughnessCache[800] before it holds a profile would
        // create an empty entry with no column to mark.
        t->filteredProfile(800, ProfileTrace::Roughness);
        t->roughnessCache[800][1][0] = 12345.0; // marks the cached entry
        // The points are unchanged, so reprocess must keep the cached profile, marked value
        // included.
        t->reprocess();
        QCOMPARE(t->filteredProfile(800, ProfileTrace::Roughness)[1][0], 12345.0);
        // Points changed through a view and reprocessed: filtered anew.
        (*t->getRawDataUnlocked())[1][10] += 1.0;
        // Changing a raw height through the pointer is enough for reprocess to drop the cached
        // profile and filter again.
        t->reprocess();
        QVERIFY(t->filteredProfile(800, ProfileTrace::Roughness)[1][0] != 12345.0);
    }

    void repeatTracesGiveMeanAndSpread()
    {
        // Each saw trace has a maximum height equal to its amplitude, so its own Pmax is known
        // before any repeat is linked.
        auto main = sawTrace(1.0);
        QCOMPARE(main->calculateParamValue(QStringLiteral("Pmax"), 250), QStringLiteral("1.000 мкм"));
        auto r1 = sawTrace(0.8);
        auto r2 = sawTrace(0.9);
        main->addAdditionalTrace(r1.get());
        main->addAdditionalTrace(r2.get());
        // With repeats of 0.8 and 0.9 linked, the values are 0.8, 0.9 and 1.0: the same text as
        // the repeats row of formatText.
        QCOMPARE(main->calculateParamValue(QStringLiteral("Pmax"), 250),
                 QStringLiteral("0.900±0.082(9.07%) мкм"));
        // The numbers behind the text: the repeats' in link order, the trace's own last.
        const ProfileParamValue pmax = main->paramValue(QStringLiteral("Pmax"), 250);
        // Index 0 is the first repeat linked and index 2 the trace's own value.
        QCOMPARE(pmax.values.size(), 3);
        QCOMPARE(pmax.values[0], 0.8);
        QCOMPARE(pmax.values[2], 1.0);
        // A trace without repeats shows a single value with no spread.
        auto single = sawTrace(0.8124);
        QCOMPARE(single->calculateParamValue(QStringLiteral("Pmax"), 250), QStringLiteral("0.812 мкм"));
    }

    void linkingRepeatTraces()
    {
        ProfileTrace parent;
        parent.setFilePath(QStringLiteral("/data/a.txt"));
        ProfileTrace child;
        ContourTrace contour;
        parent.addAdditionalTrace(&child);
        // Linking the same trace twice, a trace of another type or the trace itself adds nothing,
        // so one link is left.
        parent.addAdditionalTrace(&child);   // already linked
        parent.addAdditionalTrace(&contour); // not a profile trace
        parent.addAdditionalTrace(&parent);  // itself
        QCOMPARE(parent.additionalTraces.size(), 1);
        QCOMPARE(child.parentTrace, &parent);
        // Linking hands the parent's file path to the repeat.
        QCOMPARE(child.getFilePath(), QStringLiteral("/data/a.txt"));
        // Removing by the id of a trace that was never linked leaves the list as it was.
        parent.removeAdditionalTrace(contour.id);
        QCOMPARE(parent.additionalTraces.size(), 1);
        parent.removeAdditionalTrace(child.id);
        QVERIFY(parent.additionalTraces.isEmpty());
        // Unlinking empties the parent's list but leaves the repeat's parent pointer set, which
        // the next test relies on.
        QCOMPARE(child.parentTrace, &parent);
    }

    // Whichever of a parent and its repeat measurements goes first, the other is left without
    // a pointer to it (an unlinked repeat still points at its parent until then).
    void destroyingLinkedTracesInEitherOrder()
    {
        auto parent = std::make_unique<ProfileTrace>();
        auto first = std::make_unique<ProfileTrace>();
        auto second = std::make_unique<ProfileTrace>();
        auto unlinked = std::make_unique<ProfileTrace>();
        parent->addAdditionalTrace(first.get());
        parent->addAdditionalTrace(second.get());
        parent->addAdditionalTrace(unlinked.get());
        // This repeat is unlinked yet still points at the parent, so the parent's destructor must
        // clear pointers of traces no longer in its list.
        parent->removeAdditionalTrace(unlinked->id);

        // Destroying a repeat first removes it from the parent's list, so the parent is not left
        // holding a dangling pointer.
        first.reset();
        QCOMPARE(parent->additionalTraces, QVector<AbstractTrace*>{second.get()});
        parent.reset();
        // Destroying the parent clears the pointer in the remaining repeat and in the unlinked
        // one.
        QCOMPARE(second->parentTrace, nullptr);
        QCOMPARE(unlinked->parentTrace, nullptr);

        // A parent destroyed after all its repeats touches nothing.
        auto lone = std::make_unique<ProfileTrace>();
        // Here the repeat goes first, so when lone is destroyed at the end of the test its list is
        // already empty and it must not touch second.
        lone->addAdditionalTrace(second.get());
        second.reset();
        QVERIFY(lone->additionalTraces.isEmpty());
    }

    void textsMatchIndependentComputation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("median");
        // Rows cover each kind with and without the median filter, including the density D and a
        // slope parameter.
        QTest::newRow("Ra") << "Ra" << 0 << false;
        QTest::newRow("Rz median") << "Rz" << 0 << true;
        QTest::newRow("RSm") << "RSm" << 0 << false;
        QTest::newRow("Wz") << "Wz" << 1 << false;
        QTest::newRow("Wa median") << "Wa" << 1 << true;
        QTest::newRow("Pz median") << "Pz" << 2 << true;
        QTest::newRow("D median") << "D" << 2 << true;
        QTest::newRow("PΔq") << "PΔq" << 2 << false;
    }
    void textsMatchIndependentComputation()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(bool, median);
        const double cutoff = 800;
        // A 4800 µm trace sampled every 0.5 µm leaves room for the 800 cut-off of every kind.
        auto t = makeTrace(4800, 0.5, wavy);
        t->medianFilterEnabled = median;
        t->medianFilterValue = 7;
        TraceData profile = *t->getRawDataUnlocked();
        // Builds the reference by hand: the median filter is applied only for roughness and
        // waviness, so a primary parameter expects the raw points even with the median enabled.
        if (kind != 2 && median)
            Algos::medianFilter(7, profile);
        // Roughness and waviness both call gaussFilter with the cut-off, differing only in the
        // third argument; the primary kind is not filtered.
        if (kind == 0)
            profile = Algos::gaussFilter(profile, cutoff, 2.6666666666666665);
        else if (kind == 1)
            profile = Algos::gaussFilter(profile, cutoff, 1600);
        const double v = profileParamFunction(name)(profile, cutoff);
        QVERIFY(std::isfinite(v));
        // The trace's text must equal the formatted reference, and its number must also start with
        // the value rounded to three decimals.
        QCOMPARE(t->calculateParamValue(name, cutoff), formatParamText({v}, profileParamUnit(name)));
        QVERIFY(t->calculateParamValue(name, cutoff).startsWith(fixed3(v)));
    }

    void kindsUseTheirOwnCaches()
    {
        auto t = makeTrace(4000, 1, wavy);
        // A roughness parameter fills only the roughness cache, keyed by cut-off.
        t->calculateParamValue(QStringLiteral("Rz"), 800);
        QVERIFY(t->roughnessCache.contains(800));
        QVERIFY(t->wavinessCache.isEmpty());
        t->calculateParamValue(QStringLiteral("Wz"), 800);
        QVERIFY(t->wavinessCache.contains(800));
        // The two caches hold different profiles for the same cut-off, so one kind cannot be read
        // from the other's cache.
        QVERIFY(t->roughnessCache.value(800) != t->wavinessCache.value(800));
        t->calculateParamValue(QStringLiteral("Pz"), 800);
        t->calculateParamValue(QStringLiteral("D"), 800);
        // Primary parameters add no entry to either cache, and their filtered profile is the raw
        // points.
        QCOMPARE(t->roughnessCache.size(), 1);
        QCOMPARE(t->wavinessCache.size(), 1);
        QCOMPARE(t->filteredProfile(800, ProfileTrace::Primary), *t->getRawDataUnlocked());
    }

    void secondRequestComesFromCacheUntilCleared()
    {
        auto t = makeTrace(4000, 1, wavy);
        const TraceData first = t->filteredProfile(800, ProfileTrace::Roughness);
        // The mark shows that the second request reads the stored profile rather than filtering
        // again.
        t->roughnessCache[800][1][0] = 12345.0; // marks the cached entry
        QCOMPARE(t->filteredProfile(800, ProfileTrace::Roughness)[1][0], 12345.0);
        // Enabling the median does not by itself reach the cache; clearFilterCache forces the new
        // setting into the next profile.
        t->medianFilterEnabled = true;
        t->clearFilterCache();
        const TraceData refiltered = t->filteredProfile(800, ProfileTrace::Roughness);
        QVERIFY(refiltered[1][0] != 12345.0);
        // The refiltered profile differs from the first because the median filter now runs before
        // the Gauss filter.
        QVERIFY(refiltered != first);
    }

    // The caches emptied with nothing changed (the settings saved again): the profiles come back
    // as a fresh filtering gives them, and each setting they depend on still counts.
    void clearedCachesGiveTheSameProfiles()
    {
        auto t = makeTrace(4000, 1, wavy);
        const TraceData raw = *t->getRawDataUnlocked();
        // Copies taken before the mark below, so they keep the values of the first filtering.
        const TraceData rough = t->filteredProfile(800, ProfileTrace::Roughness);
        const TraceData wavy800 = t->filteredProfile(800, ProfileTrace::Waviness);
        t->roughnessCache[800][1][0] = 12345.0; // a cached entry changed in place stays its own
        t->clearFilterCache();
        // After clearing, the profile equals a fresh filtering of the raw points, so the marked
        // value did not survive.
        QCOMPARE(t->filteredProfile(800, ProfileTrace::Roughness),
                 Algos::gaussFilter(raw, 800, 2.6666666666666665));
        QCOMPARE(t->filteredProfile(800, ProfileTrace::Roughness), rough);
        // The request after clearing stores its result again.
        QVERIFY(t->roughnessCache.contains(800));
        QCOMPARE(t->filteredProfile(800, ProfileTrace::Waviness), wavy800);
        t->clearFilterCache();
        // A second cut-off is checked on an empty cache, so 250 is filtered on its own rather than
        // reusing the 800 entry.
        QCOMPARE(t->filteredProfile(250, ProfileTrace::Roughness), Algos::gaussFilter(raw, 250, 2.5));
        t->clearFilterCache();
        t->medianFilterEnabled = true;
        t->medianFilterValue = 5;
        TraceData median = raw;
        Algos::medianFilter(5, median);
        // The median width is part of what the profile depends on: width 5 and then width 7, each
        // after clearing, must match their own reference.
        QCOMPARE(t->filteredProfile(250, ProfileTrace::Roughness), Algos::gaussFilter(median, 250, 2.5));
        t->clearFilterCache();
        t->medianFilterValue = 7;
        median = raw;
        Algos::medianFilter(7, median);
        QCOMPARE(t->filteredProfile(250, ProfileTrace::Roughness), Algos::gaussFilter(median, 250, 2.5));
    }

    void rawChangesDropCaches()
    {
        // Parameters must never come from profiles filtered before the raw points changed.
        auto t = makeTrace(4000, 1, wavy);
        const QString before = t->calculateParamValue(QStringLiteral("Ra"), 800);
        t->roughnessCache[800][1][0] = 12345.0;
        // Cropping changes the raw points, so both the marked roughness profile and the value text
        // computed before must be replaced.
        t->crop(0, 2001);
        const TraceData cropped = t->filteredProfile(800, ProfileTrace::Roughness);
        QVERIFY(cropped[1][0] != 12345.0);
        // The cropped trace ends at 2000, and the filtered profile must end at least 400, half the
        // 800 cut-off, before that.
        QVERIFY(cropped[0].last() <= 2000 - 400);
        QCOMPARE(t->calculateParamValue(QStringLiteral("Ra"), 800),
                 fixed3(Algos::calcRa(Algos::gaussFilter(*t->getRawDataUnlocked(), 800, 2.6666666666666665),
                                      800)) +
                     " мкм");

        // A one-point fake waviness profile: appending a point must discard it, since a real
        // filtering of thousands of points gives more.
        t->wavinessCache[800] = TraceData{{0}, {1}};
        QVector<double> p{2001, 0};
        t->appendPoint(p);
        QVERIFY(t->filteredProfile(800, ProfileTrace::Waviness)[0].size() > 1);
        t->wavinessCache[800] = TraceData{{0}, {1}};
        // After clearPoints the fake profile must also be gone; value(0) gives an empty column
        // when the result has none, so the check holds either way except for the fake.
        t->clearPoints();
        QVERIFY(t->filteredProfile(800, ProfileTrace::Waviness).value(0).size() != 1);
    }

    void badNamesAndCutoffsGiveNoValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("cutoff");
        QTest::newRow("unknown") << "Rx" << 800.0;
        QTest::newRow("empty") << "" << 800.0;
        QTest::newRow("zero cut-off") << "Ra" << 0.0;
        QTest::newRow("negative cut-off") << "Ra" << -800.0;
    }
    void badNamesAndCutoffsGiveNoValue()
    {
        QFETCH(QString, name);
        QFETCH(double, cutoff);
        auto t = makeTrace(2000, 1, wavy);
        // Unknown or empty names and a cut-off of zero or below all give the no-value text, not
        // the too-short text.
        QCOMPARE(t->calculateParamValue(name, cutoff), noValueText);
    }

    void emptyTraceIsTooShort()
    {
        ProfileTrace t;
        // A trace with no points counts as too short even for a small cut-off.
        QCOMPARE(t.calculateParamValue(QStringLiteral("Ra"), 80), tooShortTraceText);
    }

    void recalculateUsesEnabledPositionsAndOwnCutoff()
    {
        Settings& s = Settings::instance();
        // Positions map to names; only positions below enabled_params_count are used, and a
        // position with no name is skipped.
        s.enabledParams.clear();
        s.enabledParams.insert(0, QStringLiteral("Rz"));
        s.enabledParams.insert(1, QStringLiteral("Pa"));
        s.enabledParams.insert(3, QStringLiteral("Wa")); // position 2 has no name
        s.enabledParams.insert(4, QStringLiteral("Ra")); // beyond the count
        s.enabled_params_count = 4;
        auto t = makeTrace(1000, 1, wavy);
        t->filter = 250;
        // QMap sorts keys, so the list is alphabetical; Ra at position 4 lies beyond the count of
        // 4 and is left out.
        QCOMPARE(t->params().keys(), QStringList({"Pa", "Rz", "Wa"}));
        // Values shown come from the trace's own filter field, 250 here.
        QCOMPARE(t->paramText(QStringLiteral("Rz")), t->calculateParamValue(QStringLiteral("Rz"), 250));
        QCOMPARE(t->paramText(QStringLiteral("Ra")), QString()); // beyond the count
        // A candidate cut-off's value (the automatic cut-off choice) is kept nowhere.
        t->paramValue(QStringLiteral("Rq"), 80);
        QVERIFY(!t->params().contains(QStringLiteral("Rq")));
        t->filter = 800;
        // Raising the filter to 800 on a 1000 µm trace makes the stored value too short, so
        // changing the filter alone recomputes it.
        QCOMPARE(t->paramText(QStringLiteral("Rz")), tooShortTraceText);
        // Restores the shared settings so later tests see a single enabled parameter.
        s.enabledParams = {{0, QStringLiteral("Ra")}};
        s.enabled_params_count = 1;
    }

    // The values are never older than what they are computed from, and are not computed again
    // while nothing changed.
    void valuesFollowTheirInputs()
    {
        Settings& s = Settings::instance();
        s.enabledParams = {{0, QStringLiteral("Ra")}, {1, QStringLiteral("Wq")}};
        s.enabled_params_count = 2;
        auto t = makeTrace(4800, 0.5, wavy);
        // Each call reads the stored values, so it shows whether params() recomputed after a
        // change.
        const auto ra = [&t]() { return t->params().value(QStringLiteral("Ra")).values; };
        const auto independentRa = [](ProfileTrace* trace, double cutoff) {
            TraceData profile = *trace->getRawDataUnlocked();
            if (trace->medianFilterEnabled)
                Algos::medianFilter(trace->medianFilterValue, profile);
            // Filters the raw points exactly as the trace should, median first when enabled, and
            // computes Ra from scratch.
            return Algos::calcRa(Algos::gaussFilter(profile, cutoff, Algos::shortCutoffFor(cutoff)), cutoff);
        };
        // The trace filters roughness and waviness in one pass: equal to the rounding of the
        // transform. A stale value would be far off.
        const auto near = [](const QVector<double>& got, const QVector<double>& expected) {
            // Values must match in count and each within a relative 1e-12, with absolute 1e-12
            // near zero, which allows the rounding of a different filtering route but not a stale
            // value.
            if (got.size() != expected.size())
                return false;
            for (int i = 0; i < got.size(); ++i)
                if (!(std::abs(got[i] - expected[i]) <= 1e-12 * std::max(1.0, std::abs(expected[i]))))
                    return false;
            return true;
        };
        t->filter = 800;
        QVERIFY(near(ra(), QVector<double>{independentRa(t.get(), 800)}));

        // Nothing changed: the values stay as computed even when the cache under them is touched.
        const QVector<double> before = ra();
        // Changing the cached profile in place must not change the stored values, so params() does
        // not recompute while its inputs are unchanged.
        t->roughnessCache[800][1][0] += 50.0;
        QCOMPARE(ra(), before);
        t->clearFilterCache();

        // Each step below changes one input, with no cache cleared, and the values must follow it.
        t->filter = 250; // cut-off
        QVERIFY(near(ra(), QVector<double>{independentRa(t.get(), 250)}));
        t->medianFilterEnabled = true; // median settings, without clearing any cache
        t->medianFilterValue = 9;
        QVERIFY(near(ra(), QVector<double>{independentRa(t.get(), 250)}));
        t->medianFilterValue = 5;
        QVERIFY(near(ra(), QVector<double>{independentRa(t.get(), 250)}));
        t->crop(0, 4001); // points
        QVERIFY(near(ra(), QVector<double>{independentRa(t.get(), 250)}));

        // Repeat measurements: linked, their points and median settings, unlinked.
        auto repeat = makeTrace(3000, 0.5, [](double x) { return 1.5 * wavy(x + 7.0); });
        t->addAdditionalTrace(repeat.get());
        // The linked repeat's value comes first and the trace's own last, as in
        // repeatTracesGiveMeanAndSpread.
        QVERIFY(near(ra(), (QVector<double>{independentRa(repeat.get(), 250), independentRa(t.get(), 250)})));
        repeat->medianFilterEnabled = true;
        // Changes to the repeat's own median setting or points must also reach the parent's stored
        // values.
        QVERIFY(near({ra().first()}, {independentRa(repeat.get(), 250)}));
        repeat->crop(0, 2001);
        QVERIFY(near({ra().first()}, {independentRa(repeat.get(), 250)}));
        t->removeAdditionalTrace(repeat->id);
        QVERIFY(near(ra(), QVector<double>{independentRa(t.get(), 250)}));

        // Enabled parameters.
        s.enabledParams = {{0, QStringLiteral("Rz")}};
        s.enabled_params_count = 1;
        // The enabled list is read again on each params() call, so replacing it changes the stored
        // keys.
        QCOMPARE(t->params().keys(), QStringList{"Rz"});
        QCOMPARE(t->paramText(QStringLiteral("Rz")), t->calculateParamValue(QStringLiteral("Rz"), 250));
        s.enabledParams = {{0, QStringLiteral("Ra")}};
    }

    // Values computed away from the window's thread are those computed here, and are kept only
    // when nothing they come from changed meanwhile.
    void valuesComputedAwayFromTheTrace()
    {
        Settings& s = Settings::instance();
        s.enabledParams = {{0, QStringLiteral("Ra")},
                           {1, QStringLiteral("Wq")},
                           {2, QStringLiteral("Pt")},
                           {3, QStringLiteral("Rz")}};
        s.enabled_params_count = 4;
        auto t = makeTrace(4800, 0.5, wavy);
        // The twins receive identical points and repeats and compute their values here, giving the
        // reference for the values computed through a job.
        auto twin = makeTrace(4800, 0.5, wavy);
        auto repeat = makeTrace(3000, 0.5, [](double x) { return 1.5 * wavy(x + 7.0); });
        auto twinRepeat = makeTrace(3000, 0.5, [](double x) { return 1.5 * wavy(x + 7.0); });
        t->addAdditionalTrace(repeat.get());
        twin->addAdditionalTrace(twinRepeat.get());
        for (ProfileTrace* p : {t.get(), twin.get()})
            p->filter = 250;

        // Something changed while it ran: nothing is kept.
        std::shared_ptr<ProfileTrace::ParamJob> job = t->startParams();
        t->filter = 800;
        ProfileTrace::runParams(*job);
        // The filter changed between start and finish, so the result is dropped and the values are
        // not marked current.
        QVERIFY(!t->finishParams(*job));
        QVERIFY(!t->paramsCurrent());
        t->filter = 250;

        job = t->startParams();
        ProfileTrace::runParams(*job);
        // Nothing changed this time: the result is kept, the values count as current and the
        // filtered profiles stay cached for later use.
        QVERIFY(t->finishParams(*job));
        QVERIFY(t->paramsCurrent());
        QVERIFY(t->roughnessCache.contains(250) && t->wavinessCache.contains(250));
        const QMap<QString, ProfileParamValue> away = t->params();
        const QMap<QString, ProfileParamValue> here = twin->params();
        QCOMPARE(away.keys(), here.keys());
        for (const QString& name : here.keys()) {
            // State and numbers of every parameter must match the twin's values computed on this
            // thread.
            QCOMPARE(away.value(name).state, here.value(name).state);
            QCOMPARE(away.value(name).values, here.value(name).values);
        }
        // Restores the shared settings for later tests.
        s.enabledParams = {{0, QStringLiteral("Ra")}};
        s.enabled_params_count = 1;
    }

    void valueTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("single") << int(ProfileParamValue::Computed) << QVector<double>{0.8124} << "0.812 мкм";
        QTest::newRow("repeats") << int(ProfileParamValue::Computed) << QVector<double>{0.8, 0.9, 1.0}
                                 << "0.900±0.082(9.07%) мкм";
        // TooShort and NoValue states give their fixed texts whatever the values and unit.
        QTest::newRow("too short") << int(ProfileParamValue::TooShort) << QVector<double>{}
                                   << tooShortTraceText;
        QTest::newRow("no value") << int(ProfileParamValue::NoValue) << QVector<double>{} << noValueText;
    }
    void valueTexts()
    {
        QFETCH(int, state);
        QFETCH(QVector<double>, values);
        QFETCH(QString, text);
        ProfileParamValue v;
        v.state = ProfileParamValue::State(state);
        v.values = values;
        v.unit = "мкм";
        // text() formats the values with the unit only in the Computed state.
        QCOMPARE(v.text(), text);
    }

    void roundedAsShown_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("shown");
        QTest::newRow("plain") << 1.2344 << 1.234;
        // Rounding to three decimals carries 0.0996 up to 0.100, and −2.0006 rounds away from zero
        // to −2.001.
        QTest::newRow("up") << 0.0996 << 0.1;
        QTest::newRow("below the last decimal") << 0.0004 << 0.0;
        QTest::newRow("negative") << -2.0006 << -2.001;
        // An infinite value passes through unchanged.
        QTest::newRow("infinite") << HUGE_VAL << HUGE_VAL;
    }
    void roundedAsShown()
    {
        QFETCH(double, value);
        QFETCH(double, shown);
        // Calls the free function, not this slot of the same name; the second check requires the
        // rounded number to equal what three-decimal text gives when read back.
        QCOMPARE(::roundedAsShown(value), shown);
        QCOMPARE(::roundedAsShown(value), QString::number(value, 'f', 3).toDouble());
    }
};

QTEST_GUILESS_MAIN(TestProfileTrace)
#include "tst_profiletrace.moc"
