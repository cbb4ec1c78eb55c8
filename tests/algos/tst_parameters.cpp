// Guards against wrong profile parameters: sampling-length split at its boundaries, the
// analytic values of a cosine, zero profiles, windows too short for a parameter, and the shared
// summary giving other values than each parameter computed alone.
#include "filters.h"
#include "parameters.h"
#include "profilesummary.h"
#include "rms.h"
#include "windows.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <random>

namespace
{

const double pi = 3.141592653589793;

TraceData sampled(double from, double to, double step, const std::function<double(double)>& f)
{
    TraceData p(2);
    const int n = int(std::llround((to - from) / step));
    for (int i = 0; i <= n; ++i) {
        const double x = from + i * step;
        p[0] << x;
        p[1] << f(x);
    }
    return p;
}

using Param = double (*)(const TraceData&, double);
const QVector<QPair<const char*, Param>> windowed{
    {"Ra", Algos::calcRa},           {"Rmax", Algos::calcRmax}, {"Rp", Algos::calcRp},
    {"Rv", Algos::calcRv},           {"Rz", Algos::calcRz},     {"R3z", Algos::calcR3z},
    {"Rc", Algos::calcRc},           {"Rq", Algos::calcRq},     {"Rsk", Algos::calcRsk},
    {"Rku", Algos::calcRku},         {"RSm", Algos::calcRSm},   {"RDeltaQ", Algos::calcRDeltaQ},
    {"RDeltaA", Algos::calcRDeltaA}, {"D", Algos::calcD}};

} // namespace

class TstParameters : public QObject
{
    Q_OBJECT
private slots:
    void samplingLengthCount_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("count");
        QTest::newRow("799.9") << 799.9 << 0;
        QTest::newRow("800") << 800.0 << 1;
        QTest::newRow("1599.9") << 1599.9 << 1;
        QTest::newRow("2400") << 2400.0 << 3;
        QTest::newRow("4000") << 4000.0 << 5;
        QTest::newRow("9000") << 9000.0 << 5;
        QTest::newRow("negative") << -5.0 << 0;
    }
    void samplingLengthCount()
    {
        QFETCH(double, length);
        QFETCH(int, count);
        QCOMPARE(Algos::samplingLengthCount({100, 100 + length}, 800), count);
        QCOMPARE(Algos::samplingLengthCount({}, 800), 0);
    }

    void splitWindows_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QVector<double>>("probes");
        QTest::addColumn<QVector<int>>("windowOf"); // -1: in a gap
        QTest::newRow("five exact") << 4000.0 << QVector<double>{0, 800, 800.5, 1600, 3999.5, 4000}
                                    << QVector<int>{0, 0, 1, 1, 4, 4};
        QTest::newRow("capped with gaps")
            << 5000.0 << QVector<double>{800, 800.5, 1049.5, 1050, 1850, 4200, 5000}
            << QVector<int>{0, -1, -1, 1, 1, 4, 4};
        QTest::newRow("two with gap")
            << 2000.0 << QVector<double>{800, 1000, 1199.5, 1200, 2000} << QVector<int>{0, -1, -1, 1, 1};
        QTest::newRow("shorter than one") << 500.0 << QVector<double>{0, 500} << QVector<int>{0, 0};
    }
    void splitWindows()
    {
        QFETCH(double, length);
        QFETCH(QVector<double>, probes);
        QFETCH(QVector<int>, windowOf);
        // Heights mark each point by its abscissa so that membership can be read back.
        const TraceData p = sampled(0, length, 0.5, [](double x) { return x; });
        const QVector<TraceData> windows = Algos::splitBySamplingLength(p, 800);
        for (int i = 0; i < probes.size(); ++i) {
            int found = -1, times = 0;
            for (int w = 0; w < windows.size(); ++w) {
                QCOMPARE(windows[w].size(), 2);
                if (windows[w][1].contains(probes[i])) {
                    found = w;
                    ++times;
                }
            }
            QVERIFY2(times <= 1, "a point in two windows");
            QVERIFY2(found == windowOf[i],
                     qPrintable(QString("x %1 in window %2").arg(probes[i]).arg(found)));
        }
        QVERIFY(Algos::splitBySamplingLength(TraceData{{1, 2}}, 800).isEmpty());
        QVERIFY(Algos::splitBySamplingLength(TraceData{{}, {}}, 800).isEmpty());
    }

    // Increasing abscissas take a shortcut (bisection); it must give the windows the definition
    // gives: each point in the first window holding it. Repeated abscissas on the borders,
    // windows without points, uneven steps.
    void windowsOfIncreasingXByDefinition_data()
    {
        QTest::addColumn<QVector<double>>("xs");
        QTest::newRow("repeats on borders")
            << QVector<double>{0, 0, 400, 800, 800, 800, 1200, 1600, 1600, 2400};
        QTest::newRow("empty middle window")
            << QVector<double>{0, 100, 799, 2500, 2600, 3100, 3300, 3999, 4000, 4000};
        QTest::newRow("uneven, with gaps")
            << QVector<double>{0, 3, 7, 799.9, 800.1, 1049, 1050, 1851, 2600, 5000};
        QTest::newRow("all equal") << QVector<double>{5, 5, 5};
    }
    void windowsOfIncreasingXByDefinition()
    {
        QFETCH(QVector<double>, xs);
        const double cutoff = 800;
        QVector<double> ys;
        for (int i = 0; i < xs.size(); ++i)
            ys << i;
        const std::vector<Algos::WindowView> got = Algos::samplingWindows({xs, ys}, cutoff);
        const Algos::WindowLayout layout = Algos::windowLayout(xs.last() - xs.first(), cutoff);
        QCOMPARE(int(got.size()), layout.k);
        QVector<QVector<double>> expected(layout.k);
        for (int i = 0; i < xs.size(); ++i) {
            double start = xs.first();
            for (int j = 0; j < layout.k; ++j, start += cutoff + layout.gap)
                if (start <= xs[i] && xs[i] <= start + cutoff) {
                    expected[j] << ys[i];
                    break;
                }
        }
        for (int j = 0; j < layout.k; ++j) {
            QVector<double> window;
            for (int i = 0; i < got[std::size_t(j)].n; ++i) {
                window << got[std::size_t(j)].y[i];
                QCOMPARE(got[std::size_t(j)].x[i], xs[int(got[std::size_t(j)].y[i])]);
            }
            QCOMPARE(window, expected[j]);
        }
    }

    void cosineProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("Ra") << "Ra" << 2 / pi << 1e-4;
        QTest::newRow("Rq") << "Rq" << 1 / std::sqrt(2.0) << 1e-4;
        QTest::newRow("Rz") << "Rz" << 2.0 << 5e-3;
        QTest::newRow("Rp") << "Rp" << 1.0 << 5e-3;
        QTest::newRow("Rv") << "Rv" << 1.0 << 5e-3;
        QTest::newRow("Rmax") << "Rmax" << 2.0 << 1e-12;
        QTest::newRow("Rt") << "Rt" << 2.0 << 1e-3;
        QTest::newRow("Rsk") << "Rsk" << 0.0 << 1e-3;
        QTest::newRow("Rku") << "Rku" << 1.5 << 1e-3;
        QTest::newRow("RSm") << "RSm" << 99.5 << 1e-9;
        QTest::newRow("Rc") << "Rc" << 2.0 << 1e-3;
        // 7 peaks per window (counting starts at the first valley); the first window spans 800,
        // the others 799.5 (x = 800 belongs to the first only).
        QTest::newRow("D") << "D" << (7 / 0.08 + 4 * 7 / 0.07995) / 5 << 1e-9;
        // Slopes: 2π/100 amplitude; RMS slope A/√2, mean |slope| 2A/π (×57.29577951308232).
        QTest::newRow("RDeltaQ") << "RDeltaQ" << 2 * pi / 100 / std::sqrt(2.0) * 57.29577951308232 << 1e-3;
        QTest::newRow("RDeltaA") << "RDeltaA" << 2 * pi / 100 * 2 / pi * 57.29577951308232 << 2e-3;
    }
    void cosineProfile()
    {
        QFETCH(QString, name);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        const TraceData p = sampled(0, 4000, 0.5, [](double x) { return std::cos(2 * pi * x / 100); });
        QCOMPARE(Algos::samplingLengthCount(p[0], 800), 5);
        double value = std::nan("");
        if (name == "Rt")
            value = Algos::calcRt(p, 800);
        for (const auto& f : windowed)
            if (name == f.first)
                value = f.second(p, 800);
        QVERIFY2(std::abs(value - expected) <= tolerance,
                 qPrintable(QString("%1 = %2").arg(name).arg(value, 0, 'g', 15)));
    }

    // Worked by hand: heights 0, 2, 0, −2, 0 at x = 0 … 4 with λc = 2 split into [0, 2] (three
    // points, x = 2 joins the first window only) and [3, 4] (two points on their own line).
    // Window lines y = 2/3 and y = 2x − 8; deviations −2/3, 4/3, −2/3 and 0, 0; whole-profile
    // line y = 0.8 − 0.4x. Pins which count divides and the window boundary rule.
    void handWorkedSmallProfile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("expected");
        const double rq = std::sqrt(8.0 / 15);
        QTest::newRow("Ra over all window points") << "Ra" << 8.0 / 15;
        QTest::newRow("Rq") << "Rq" << rq;
        QTest::newRow("Rsk") << "Rsk" << (16.0 / 45) / (rq * rq * rq);
        QTest::newRow("Rku") << "Rku" << 2.5;
        QTest::newRow("Rz over n") << "Rz" << 1.0;
        QTest::newRow("Rp") << "Rp" << 2.0 / 3;
        QTest::newRow("Rv") << "Rv" << 1.0 / 3;
        QTest::newRow("Rmax") << "Rmax" << 2.0;
        QTest::newRow("R3z two-point window") << "R3z" << std::nan("");
        QTest::newRow("Rt whole line") << "Rt" << 3.2;
        QTest::newRow("RSm") << "RSm" << 1.0;
        QTest::newRow("Rc") << "Rc" << 2.0;
        QTest::newRow("RDeltaQ") << "RDeltaQ" << 2 * 57.29577951308232;
        QTest::newRow("RDeltaA") << "RDeltaA" << 2 * 57.29577951308232;
        QTest::newRow("D") << "D" << (1 / (2.0 / 10000) + 0) / 2;
    }
    void handWorkedSmallProfile()
    {
        QFETCH(QString, name);
        QFETCH(double, expected);
        const TraceData p{{0, 1, 2, 3, 4}, {0, 2, 0, -2, 0}};
        double value = -1;
        if (name == "Rt")
            value = Algos::calcRt(p, 2);
        for (const auto& f : windowed)
            if (name == f.first)
                value = f.second(p, 2);
        if (std::isnan(expected))
            QVERIFY2(std::isnan(value), qPrintable(QString::number(value)));
        else
            QVERIFY2(std::abs(value - expected) <= 1e-12 * std::max(1.0, std::abs(expected)),
                     qPrintable(QString("%1 = %2").arg(name).arg(value, 0, 'g', 17)));
    }

    void cosineRaIsTwoAOverPi_data()
    {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<double>("period");
        // Cosines whose periods divide the cut-off are even about each window's middle, so the
        // window's mean line is the zero line (a sine's would tilt and lower Ra).
        QTest::newRow("A 1 period 80") << 1.0 << 80.0;
        QTest::newRow("A 0.3 period 40") << 0.3 << 40.0;
        QTest::newRow("A 5 period 160 on a slope") << 5.0 << 160.0;
    }
    void cosineRaIsTwoAOverPi()
    {
        QFETCH(double, amplitude);
        QFETCH(double, period);
        // A slope is removed by the mean line of each sampling length.
        const bool slope = amplitude == 5.0;
        const TraceData p = sampled(0, 4000, 0.25, [&](double x) {
            return amplitude * std::cos(2 * pi * x / period) + (slope ? 0.01 * x : 0);
        });
        const double ra = Algos::calcRa(p, 800);
        QVERIFY2(std::abs(ra - 2 * amplitude / pi) < 2e-3 * amplitude,
                 qPrintable(QString::number(ra, 'g', 15)));
    }

    void zeroProfile()
    {
        const TraceData p = sampled(0, 4000, 0.5, [](double) { return 0.0; });
        for (const auto& f : windowed) {
            const double v = f.second(p, 800);
            if (QByteArray(f.first) == "Rsk" || QByteArray(f.first) == "Rku")
                QVERIFY2(std::isnan(v), f.first);
            else
                QVERIFY2(v == 0, f.first);
        }
        QCOMPARE(Algos::calcRt(p, 800), 0.0);
    }

    void shorterThanOneCutoffGivesZero()
    {
        const TraceData p = sampled(0, 799.9, 0.1, [](double x) { return std::sin(x); });
        for (const auto& f : windowed)
            QVERIFY2(f.second(p, 800) == 0, f.first);
        QVERIFY(Algos::calcRt(p, 800) > 1.9);
        for (const auto& f : windowed)
            QVERIFY2(f.second(TraceData{}, 800) == 0, f.first);
    }

    void rmaxHasNoMeanLine()
    {
        const TraceData p = sampled(0, 4000, 1, [](double x) { return 0.002 * x; });
        // The first window spans 0 … 800, the others 799 (their first point lies past the start).
        QVERIFY(std::abs(Algos::calcRmax(p, 800) - (1.6 + 4 * 1.598) / 5) < 1e-9);
        QVERIFY(std::abs(Algos::calcRz(p, 800)) < 1e-9);
    }

    void sparseWindowsGiveNanNotGarbage()
    {
        // Two points per window: R3z needs three; one point per window leaves the line and slopes
        // undefined. Nothing may read outside a window.
        const TraceData two{{0, 10, 790, 800, 1600, 1610, 2390, 2400}, {0, 1, 0, 1, 0, 1, 0, 1}};
        QVERIFY(std::isnan(Algos::calcR3z(two, 800)));
        QVERIFY(std::isfinite(Algos::calcRmax(two, 800)));
        const TraceData one{{0, 1600}, {1, 2}};
        QCOMPARE(Algos::samplingLengthCount(one[0], 800), 2);
        QVERIFY(std::isnan(Algos::calcR3z(one, 800)));
        QVERIFY(std::isnan(Algos::calcRDeltaQ(one, 800)));
        QVERIFY(std::isnan(Algos::calcRDeltaA(one, 800)));
        for (const auto& f : windowed)
            f.second(one, 800); // must not crash
        // Two windows of which the second holds no point (the sampling runs 0, 10 … 780, 2400).
        TraceData gap(2);
        for (int i = 0; i <= 78; ++i) {
            gap[0] << i * 10.0;
            gap[1] << (i % 2);
        }
        gap[0] << 2400;
        gap[1] << 0;
        for (const auto& f : windowed)
            f.second(gap, 800);
        QVERIFY(std::isnan(Algos::calcRz(gap, 800)));
    }

    void unorderedAbscissasJoinTheirWindows()
    {
        // A profile whose x runs back for a stretch: a window's points are no longer one run,
        // and the parameters must use exactly the points the split assigns to each window.
        TraceData p = sampled(0, 2400, 1, [](double x) { return std::sin(x / 13) + 0.001 * x; });
        std::swap(p[0][100], p[0][1700]);
        std::swap(p[1][100], p[1][1700]);
        const QVector<TraceData> windows = Algos::splitBySamplingLength(p, 800);
        QCOMPARE(windows.size(), 3);
        double sum = 0, count = 0, rz = 0;
        for (const TraceData& w : windows) {
            const Algos::RMS line(w);
            double hi = -1e300, lo = 1e300;
            for (int i = 0; i < w[0].size(); ++i) {
                const double d = w[1][i] - line.evaluate(w[0][i]);
                sum += std::abs(d);
                hi = std::max(hi, d);
                lo = std::min(lo, d);
            }
            count += w[0].size();
            rz += hi - lo;
        }
        QCOMPARE(Algos::calcRa(p, 800), sum / count);
        QCOMPARE(Algos::calcRz(p, 800), rz / 3);
    }

    // The parameters read from one summary of the profile must be, to the last bit, those each
    // parameter computes alone from the points: noisy surfaces (many peaks and valleys, merged
    // elements, ties among the third highest deviations), windows with gaps, unordered
    // abscissas, repeated abscissas (infinite slopes), and profiles the summary leaves to the
    // parameters alone (a non-finite height, one-point windows).
    void sharedSummaryGivesTheValuesOfEachParameterAlone_data()
    {
        QTest::addColumn<TraceData>("profile");
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<bool>("summarised"); // every deviation finite: the summary is used
        const auto surface = [](int count, double length, double noise, unsigned seed) {
            std::mt19937 gen(seed);
            std::normal_distribution<double> n(0, noise);
            return sampled(0, length, length / count, [&](double x) {
                return 0.8 * std::sin(2 * pi * x / 97) + 0.3 * std::sin(2 * pi * x / 31) +
                       2 * std::sin(2 * pi * x / 3000) + 1e-4 * x + n(gen);
            });
        };
        const TraceData primary = surface(20000, 4800, 0.05, 1);
        QTest::newRow("roughness") << Algos::gaussFilter(primary, 800, Algos::shortCutoffFor(800)) << 800.0
                                   << true;
        QTest::newRow("waviness") << Algos::gaussFilter(primary, 800, 1600) << 800.0 << true;
        QTest::newRow("primary") << primary << 800.0 << true;
        QTest::newRow("primary, short cut-off") << primary << 80.0 << true;
        QTest::newRow("primary, one sampling length") << primary << 2500.0 << true;
        QTest::newRow("shorter than a cut-off") << primary << 8000.0 << true;
        QTest::newRow("three lengths with gaps") << surface(3000, 2600, 0.2, 2) << 800.0 << true;
        // Heights on a coarse grid: many equal deviations, ties for the third highest.
        TraceData steps = surface(4000, 4000, 0.3, 3);
        for (double& y : steps[1])
            y = std::round(y * 4) / 4;
        QTest::newRow("equal heights") << steps << 800.0 << true;
        TraceData unordered = surface(5000, 3000, 0.1, 4);
        std::swap(unordered[0][100], unordered[0][4000]);
        QTest::newRow("unordered abscissas") << unordered << 800.0 << true;
        TraceData repeated = surface(5000, 3000, 0.1, 5);
        repeated[0][2001] = repeated[0][2000];
        QTest::newRow("repeated abscissa") << repeated << 800.0 << true;
        QTest::newRow("zero profile") << sampled(0, 4000, 0.5, [](double) { return 0.0; }) << 800.0 << true;
        TraceData nan = surface(5000, 3000, 0.1, 6);
        nan[1][2000] = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("a NaN height") << nan << 800.0 << false;
        QTest::newRow("one-point windows")
            << TraceData{{0, 10, 900, 1700, 1701, 2500, 3300}, {1, 2, -1, 3, 0.5, 2, -2}} << 800.0 << false;
    }
    void sharedSummaryGivesTheValuesOfEachParameterAlone()
    {
        QFETCH(TraceData, profile);
        QFETCH(double, cutoff);
        QFETCH(bool, summarised);
        QCOMPARE(Algos::summariseProfile(profile, cutoff).usable, summarised);
        using P = Algos::ProfileParameter;
        const QVector<QPair<const char*, P>> all{
            {"Ra", P::Ra},   {"Rmax", P::Rmax}, {"Rp", P::Rp},       {"Rv", P::Rv},       {"Rz", P::Rz},
            {"R3z", P::R3z}, {"Rc", P::Rc},     {"Rt", P::Rt},       {"Rq", P::Rq},       {"Rsk", P::Rsk},
            {"Rku", P::Rku}, {"RSm", P::RSm},   {"RΔq", P::RDeltaQ}, {"RΔa", P::RDeltaA}, {"D", P::D}};
        for (const auto& p : all) {
            const double shared =
                Algos::profileParameter(p.second, profile, cutoff, Algos::ParameterPath::Shared);
            const double alone =
                Algos::profileParameter(p.second, profile, cutoff, Algos::ParameterPath::PerParameter);
            QVERIFY2(std::memcmp(&shared, &alone, sizeof shared) == 0 ||
                         (std::isnan(shared) && std::isnan(alone)),
                     qPrintable(QStringLiteral("%1: %2 shared, %3 alone")
                                    .arg(QString::fromUtf8(p.first))
                                    .arg(shared, 0, 'g', 17)
                                    .arg(alone, 0, 'g', 17)));
        }
    }

    void levelFunctions()
    {
        // Square wave about 0: deviation ±1, five runs above 0.5 over 10 units.
        TraceData p(2);
        for (int i = 0; i <= 100; ++i) {
            p[0] << i * 0.1;
            p[1] << ((i / 10) % 2 == 0 ? 1.0 : -1.0);
        }
        const double level = 0.5;
        QVERIFY(std::abs(Algos::levelCrossingDensity(p, 0, level) - 6 / 10.0 * 10000) < 1e-6);
        QCOMPARE(Algos::fractionAboveLevel(p, 0, level), 51.0 / 101);
        QCOMPARE(Algos::levelCrossingDensity(TraceData{{1}}, 0, level), 0.0);
        QCOMPARE(Algos::fractionAboveLevel(TraceData{{1}, {1}}, 0, level), 0.0);
    }
};

QTEST_GUILESS_MAIN(TstParameters)
#include "tst_parameters.moc"
