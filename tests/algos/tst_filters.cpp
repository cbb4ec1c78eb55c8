// Guards against a Gaussian filter that passes the wrong share of a wavelength, misplaces or
// loses points, against median and resampling faults on short or malformed profiles, and against a
// transform split over threads that differs in any bit from the plain loops.
#include "filters.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using cd = std::complex<double>;

// Builds a two-column profile with x = x0 + i·step in column 0 and f(x) in column 1.
TraceData sampled(int count, double step, const std::function<double(double)>& f, double x0 = 0)
{
    TraceData p(2);
    for (int i = 0; i < count; ++i) {
        const double x = x0 + i * step;
        p[0] << x;
        p[1] << f(x);
    }
    return p;
}

// Expected gain of the band between ls and lc for wavelength lambda. At lambda = lc the long term
// is exp(−π·0.4697²) ≈ exp(−0.693) ≈ 0.5, which is the 50 % checked near the end of the sine test.
double transmission(double lambda, double lc, double ls)
{
    const double pi = 3.141592653589793;
    const double s = 0.4697 * ls / lambda, l = 0.4697 * lc / lambda;
    return std::abs(std::exp(-pi * s * s) - std::exp(-pi * l * l));
}

// The textbook recursive transform the in-place one must reproduce.
void recursiveFft(QVector<cd>& a)
{
    // Radix-2 split: transforms the even and odd samples separately, then combines them with the
    // twiddle e^(−2πik/n). A size below 2 is already its own transform.
    const int n = a.size();
    if (n < 2)
        return;
    QVector<cd> even(n / 2), odd(n / 2);
    for (int i = 0; i < n / 2; ++i) {
        even[i] = a[2 * i];
        odd[i] = a[2 * i + 1];
    }
    recursiveFft(even);
    recursiveFft(odd);
    for (int k = 0; k < n / 2; ++k) {
        const double angle = k * (-2 * 3.141592653589793) / n;
        const cd t = cd(std::cos(angle), std::sin(angle)) * odd[k];
        a[k] = even[k] + t;
        a[k + n / 2] = even[k] - t;
    }
}

// The in-place transform as plain sequential loops: the parallel one must give these very bits.
void plainFft(QVector<cd>& data)
{
    const int n = data.size();
    double* a = reinterpret_cast<double*>(data.data());
    // Bit-reversal permutation. j holds i with its bits reversed: set bits are cleared from the
    // top down, then the next bit is set. For n = 8, i = 1, 2, 3 give j = 4, 2, 6, so pairs (1, 4)
    // and (3, 6) swap once, since only i < j swaps.
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(a[2 * i], a[2 * j]);
            std::swap(a[2 * i + 1], a[2 * j + 1]);
        }
    }
    const int half = n / 2;
    // One twiddle table for the full size n. A stage of length len reads every (n / len)-th entry,
    // so all stages share the table.
    std::vector<double> wr(half), wi(half);
    for (int k = 0; k < half; ++k) {
        const double angle = k * (-2 * M_PI) / n;
        wr[k] = std::cos(angle);
        wi[k] = std::sin(angle);
    }
    // Butterflies on interleaved real and imaginary doubles, with the complex product written out
    // term by term. The bit-for-bit checks compare against exactly this order of operations.
    for (int len = 2; len <= n; len <<= 1) {
        const int h = len / 2;
        const int stride = n / len;
        for (int start = 0; start < n; start += len) {
            double* even = a + 2 * start;
            double* odd = a + 2 * (start + h);
            for (int k = 0; k < h; ++k) {
                const double cr = wr[k * stride], ci = wi[k * stride];
                const double orr = odd[2 * k], oi = odd[2 * k + 1];
                const double tr = cr * orr - ci * oi, ti = cr * oi + ci * orr;
                const double er = even[2 * k], ei = even[2 * k + 1];
                even[2 * k] = er + tr;
                even[2 * k + 1] = ei + ti;
                odd[2 * k] = er - tr;
                odd[2 * k + 1] = ei - ti;
            }
        }
    }
}

// A byte comparison rather than ==, so −0.0 and +0.0 count as different and equal NaN bit patterns
// count as the same.
bool sameBits(const QVector<cd>& a, const QVector<cd>& b)
{
    return a.size() == b.size() &&
           std::memcmp(a.constData(), b.constData(), sizeof(cd) * std::size_t(a.size())) == 0;
}

} // namespace

class TstFilters : public QObject
{
    Q_OBJECT
private slots:
    void fftMatchesRecursiveAndInverts()
    {
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> u(-1, 1);
        // Sizes 1 and 2 cover the smallest cases. The tolerance is relative to the largest output
        // magnitude, since rounding error grows with it.
        for (int n : {1, 2, 8, 1024, 4096}) {
            QVector<cd> a(n);
            for (auto& v : a)
                v = cd(u(gen), u(gen));
            QVector<cd> b = a, c = a;
            Algos::fft(b);
            recursiveFft(c);
            double scale = 0;
            for (const auto& v : c)
                scale = std::max(scale, std::abs(v));
            for (int i = 0; i < n; ++i)
                QVERIFY(std::abs(b[i] - c[i]) <= 1e-12 * scale);
            // The inverse must undo the forward transform, including the division by n, to 1e-12
            // of the original samples.
            Algos::ifft(b);
            for (int i = 0; i < n; ++i)
                QVERIFY(std::abs(b[i] - a[i]) < 1e-12);
        }
        // A size that is not a power of two is left alone instead of being read out of range.
        QVector<cd> odd{1, 2, 3};
        Algos::fft(odd);
        QCOMPARE(odd, (QVector<cd>{1, 2, 3}));
    }

    // Long transforms run on several threads: the same bits as the plain loops, both ways.
    void longFftMatchesPlainLoopsBitForBit()
    {
        std::mt19937 gen(9);
        std::uniform_real_distribution<double> u(-1e3, 1e3);
        // The last size is smaller than the one before: its twiddles come from the larger table.
        for (int n : {1 << 15, 1 << 18, 1 << 13}) {
            QVector<cd> a(n);
            for (auto& v : a)
                v = cd(u(gen), u(gen));
            QVector<cd> fast = a, plain = a;
            Algos::fft(fast);
            plainFft(plain);
            QVERIFY(sameBits(fast, plain));
            // Reference inverse: conjugate, run the forward loops, then divide by n and conjugate
            // again (the minus sign on the imaginary part). ifft must give exactly this
            // composition.
            Algos::ifft(fast);
            for (auto& v : plain)
                v = std::conj(v);
            plainFft(plain);
            for (auto& v : plain)
                v = cd(v.real() / n, -v.imag() / n);
            QVERIFY(sameBits(fast, plain));
        }
    }

    void sineKeepsTheTransmissionOfItsWavelength_data()
    {
        QTest::addColumn<double>("periodsPerCutoff");
        QTest::addColumn<bool>("waviness");
        // lambda = lc / periodsPerCutoff: 2.0 gives 256 (0.5 lc), 1.0 gives 512 and 0.5 gives
        // 1024.
        QTest::newRow("roughness 0.5 lc") << 2.0 << false;
        QTest::newRow("roughness 1 lc") << 1.0 << false;
        QTest::newRow("roughness 2 lc") << 0.5 << false;
        QTest::newRow("waviness 0.5 lc") << 2.0 << true;
        QTest::newRow("waviness 1 lc") << 1.0 << true;
        QTest::newRow("waviness 2 lc") << 0.5 << true;
    }
    void sineKeepsTheTransmissionOfItsWavelength()
    {
        QFETCH(double, periodsPerCutoff);
        QFETCH(bool, waviness);
        // 4096 equally spaced points: the grid is the profile and every sine below has a whole
        // number of periods over N·d, so the filter must give exactly T(λ)·sine.
        const double lc = 512, ls = Algos::shortCutoffFor(lc);
        // For waviness the short cut-off, 2·lc, is longer than the long one. The abs() in
        // transmission keeps T positive either way.
        const double longCut = lc, shortCut = waviness ? 2 * lc : ls;
        const double lambda = lc / periodsPerCutoff;
        const double pi = 3.141592653589793;
        const TraceData p =
            sampled(4096, 1.0, [&](double x) { return 3 * std::sin(2 * pi * x / lambda) + 10; });
        const TraceData f = Algos::gaussFilter(p, longCut, shortCut);
        const double T = transmission(lambda, longCut, shortCut);
        QCOMPARE(f.size(), 2);
        // The output keeps only points at least lc / 2 = 256 from each end: x runs from 256 to
        // 4095 − 256 = 3839.
        QCOMPARE(f[0].first(), 256.0);
        QCOMPARE(f[0].last(), 4095.0 - 256);
        for (int i = 0; i < f[0].size(); ++i) {
            const double x = f[0][i];
            // 4096 is already a power of two, so each output abscissa must be an input abscissa,
            // found here by index.
            QCOMPARE(x, p[0][int(x)]);
            QVERIFY2(std::abs(f[1][i] - T * 3 * std::sin(2 * pi * x / lambda)) < 1e-9,
                     qPrintable(QString("x %1 got %2 want %3")
                                    .arg(x)
                                    .arg(f[1][i])
                                    .arg(T * 3 * std::sin(2 * pi * x / lambda))));
        }
        // Only the roughness band at lambda = lc is checked against the 50 % gain.
        if (!waviness && periodsPerCutoff == 1.0)
            QVERIFY(std::abs(T - 0.5) < 1e-3);
    }

    void filterEqualsItsSteps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<double>("shortCutoff");
        // 3001 points need resampling and 2048 do not. kNoLongCutoff with a short cut-off of 20 is
        // smoothing alone. 100 points · 0.37 span 36.63, which is less than the 800 cut-off.
        QTest::newRow("resampled roughness") << 3001 << 250.0 << 2.5;
        QTest::newRow("power of two waviness") << 2048 << 250.0 << 500.0;
        QTest::newRow("smoothing") << 777 << Algos::kNoLongCutoff << 20.0;
        QTest::newRow("shorter than cut-off") << 100 << 800.0 << 2.6666666666666665;
        // Long profiles are resampled and put back on several threads.
        QTest::newRow("long resampled roughness") << 300001 << 800.0 << 2.6666666666666665;
        QTest::newRow("long power of two waviness") << (1 << 17) << 2500.0 << 5000.0;
        QTest::newRow("long shorter than cut-off") << 200000 << 80000.0 << 266.0;
    }
    void filterEqualsItsSteps()
    {
        // The filter must give bit for bit what its documented steps give one after another.
        QFETCH(int, count);
        QFETCH(double, cutoff);
        QFETCH(double, shortCutoff);
        // Seeding with count keeps each row's noise the same on every run.
        std::mt19937 gen(count);
        std::uniform_real_distribution<double> u(-1, 1);
        const TraceData p = sampled(
            count, 0.37, [&](double x) { return std::sin(x / 7) + 0.1 * u(gen); }, 12.5);

        // The reference pipeline: resample to a power-of-two grid, transform the heights, apply
        // the gain per bin, transform back, interpolate at the original x, then trim.
        const TraceData r = Algos::resampleToPowerOfTwo(p);
        const int N = r[0].size();
        QVector<cd> spectrum(N);
        for (int i = 0; i < N; ++i)
            spectrum[i] = cd(r[1][i], 0);
        Algos::fft(spectrum);
        const double L = p[0].last() - p[0].first();
        // d is the spacing of the N-point grid. Bin k has wavelength N·d / min(k, N − k), so the
        // upper half mirrors the lower: for N = 4096 and d = 1, bins 1 and 4095 both give 4096 and
        // bin 2048 gives 2. Bin 0 holds the mean and gets 1e9.
        const double d = L / (N - 1);
        QVector<double> wavelengths(N);
        wavelengths[0] = 1e9;
        for (int k = 1; k < N; ++k)
            wavelengths[k] = N * d / std::min(k, N - k);
        Algos::applyGaussTransmission(spectrum, wavelengths, cutoff, shortCutoff);
        Algos::ifft(spectrum);
        TraceData f(2);
        for (int j = 0; j < N; ++j) {
            f[0] << p[0].first() + j * d;
            f[1] << spectrum[j].real();
        }
        // Trim by the long cut-off, or by the short one when there is no long cut-off (smoothing).
        // QCOMPARE on TraceData demands exact equality.
        const TraceData expected = Algos::trimEdges(Algos::resampleAt(f, p[0]),
                                                    cutoff == Algos::kNoLongCutoff ? shortCutoff : cutoff);
        QCOMPARE(Algos::gaussFilter(p, cutoff, shortCutoff), expected);
    }

    // Abscissas that go back somewhere (a joined or hand-edited trace) or hold a NaN: the long
    // filter still gives what its documented steps give.
    void longUnorderedProfileEqualsItsSteps_data()
    {
        QTest::addColumn<int>("spoilt");
        QTest::addColumn<double>("value");
        QTest::newRow("one point back") << 150000 << 10.0;
        QTest::newRow("nan") << 70000 << std::nan("");
    }
    void longUnorderedProfileEqualsItsSteps()
    {
        QFETCH(int, spoilt);
        QFETCH(double, value);
        // 200003 points put the filter on its long, threaded path. One abscissa is then
        // overwritten with 10, far behind its neighbours, or with NaN.
        TraceData p = sampled(200003, 0.25, [](double x) { return std::sin(x / 9) + 0.01 * x; });
        p[0][spoilt] = value;
        const TraceData r = Algos::resampleToPowerOfTwo(p);
        const int N = r[0].size();
        QVector<cd> spectrum(N);
        for (int i = 0; i < N; ++i)
            spectrum[i] = cd(r[1][i], 0);
        Algos::fft(spectrum);
        const double d = (p[0].last() - p[0].first()) / (N - 1);
        QVector<double> wavelengths(N);
        wavelengths[0] = 1e9;
        for (int k = 1; k < N; ++k)
            wavelengths[k] = N * d / std::min(k, N - k);
        Algos::applyGaussTransmission(spectrum, wavelengths, 800, 2.6666666666666665);
        Algos::ifft(spectrum);
        TraceData f(2);
        for (int j = 0; j < N; ++j) {
            f[0] << p[0].first() + j * d;
            f[1] << spectrum[j].real();
        }
        const TraceData expected = Algos::trimEdges(Algos::resampleAt(f, p[0]), 800);
        const TraceData got = Algos::gaussFilter(p, 800, 2.6666666666666665);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].size(), expected[0].size());
        // memcmp rather than QCOMPARE, because a NaN abscissa never compares equal with ==.
        for (int c = 0; c < 2; ++c)
            QVERIFY(std::memcmp(got[c].constData(), expected[c].constData(),
                                sizeof(double) * std::size_t(got[c].size())) == 0);
    }

    // Bands filtered together share the grid and its transforms; each is the band filtered
    // alone, to the rounding of the shared back transform (bit for bit when a band is alone). A
    // long profile, so the split interpolations run; and one with x out of order.
    void bandsFilteredTogetherAsAlone_data()
    {
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<int>("bands");
        QTest::newRow("roughness and waviness") << true << 2;
        QTest::newRow("three bands") << true << 3;
        QTest::newRow("one band") << true << 1;
        QTest::newRow("x out of order") << false << 2;
    }
    void bandsFilteredTogetherAsAlone()
    {
        QFETCH(bool, ordered);
        QFETCH(int, bands);
        TraceData p = sampled(100003, 0.05,
                              [](double x) { return 2 * std::sin(x / 300.0) + 0.5 * std::sin(x / 37.0); });
        // Swapping two neighbouring abscissas is enough to put x out of order.
        if (!ordered)
            std::swap(p[0][500], p[0][501]);
        const double cutoff = 800;
        const double s = Algos::shortCutoffFor(cutoff);
        // The second entry works out to about 2·cutoff = 1600, a waviness band. mid(0, bands)
        // keeps the first 1, 2 or 3 short cut-offs.
        const QVector<double> shorts = QVector<double>{s, (2.0 * cutoff - s) + s, 25.0}.mid(0, bands);
        const QVector<TraceData> together = Algos::gaussFilterBands(p, cutoff, shorts);
        QCOMPARE(together.size(), bands);
        for (int b = 0; b < bands; ++b) {
            const TraceData alone = Algos::gaussFilter(p, cutoff, shorts.at(b));
            QCOMPARE(together[b].size(), 2);
            QCOMPARE(together[b][0].size(), alone[0].size());
            QVERIFY(!alone[0].isEmpty());
            // Abscissas must match bit for bit. Heights may differ only by the rounding of the
            // shared back transform.
            QVERIFY(std::memcmp(together[b][0].constData(), alone[0].constData(),
                                sizeof(double) * std::size_t(alone[0].size())) == 0);
            double worst = 0;
            for (int i = 0; i < alone[1].size(); ++i)
                worst = std::max(worst, std::abs(together[b][1][i] - alone[1][i]));
            // Heights up to 2.5: far below any digit shown.
            QVERIFY2(worst <= 1e-12, qPrintable(QString::number(worst)));
            if (bands == 1)
                QCOMPARE(worst, 0.0);
        }
        // No profile: one empty result per band.
        const QVector<TraceData> none = Algos::gaussFilterBands(TraceData(), cutoff, shorts);
        QCOMPARE(none.size(), bands);
        QVERIFY(none.first().isEmpty());
    }

    // A profile written from right to left gives what its rows in order give, in its own order
    // (a filter taking x as rising made it flat).
    void rightToLeftProfileAsRowsInOrder()
    {
        const int n = 5000;
        QVector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            // x rises by 0.7 per point with a jitter of 0, 0.1 or 0.2, so spacing is uneven and
            // resampling runs. The jitter never reverses order: i = 2 gives 1.6 and i = 3 gives
            // 2.1.
            x[i] = i * 0.7 + (i % 3) * 0.1;
            y[i] = 3.0 * std::sin(x[i] / 40.0) + std::sin(x[i] / 2.0);
        }
        QVector<double> xBack = x, yBack = y;
        std::reverse(xBack.begin(), xBack.end());
        std::reverse(yBack.begin(), yBack.end());
        // Covers smoothing alone and the roughness band with lc = 250.
        for (double cutoff : {Algos::kNoLongCutoff, 250.0}) {
            const TraceData forwards = Algos::gaussFilter({x, y}, cutoff, 2.5);
            const TraceData backwards = Algos::gaussFilter({xBack, yBack}, cutoff, 2.5);
            QCOMPARE(backwards.size(), 2);
            for (int c = 0; c < 2; ++c) {
                QVector<double> expected = forwards[c];
                std::reverse(expected.begin(), expected.end());
                // The reversed input must give the forward result reversed, with exact equality in
                // both columns.
                QCOMPARE(backwards[c], expected);
            }
        }
    }

    void sineAtCutoffOnAResampledProfile()
    {
        // 9601 points over six cut-offs of 800: resampled to 16384 points; a sine at the
        // cut-off keeps half of its amplitude in the middle (leakage aside).
        const double pi = 3.141592653589793;
        // 9601 points at 0.5 span 4800 = 6·800 and are resampled to 16384 points. The window 1600
        // < x < 3200 keeps well clear of the 400 trimmed at each end.
        const TraceData p = sampled(9601, 0.5, [&](double x) { return std::sin(2 * pi * x / 800); });
        const TraceData f = Algos::gaussFilter(p, 800, Algos::shortCutoffFor(800));
        double amp = 0;
        for (int i = 0; i < f[0].size(); ++i)
            if (f[0][i] > 1600 && f[0][i] < 3200)
                amp = std::max(amp, std::abs(f[1][i]));
        QVERIFY2(std::abs(amp - 0.5) < 0.01, qPrintable(QString::number(amp)));
    }

    void constantProfile()
    {
        // A constant of 5 has only a mean. Roughness must remove it to 0, and smoothing must keep
        // 5.
        const TraceData p = sampled(1000, 1.0, [](double) { return 5.0; });
        const TraceData rough = Algos::gaussFilter(p, 250, 2.5);
        QVERIFY(!rough[1].isEmpty());
        for (double v : rough[1])
            QVERIFY(std::abs(v) < 1e-9);
        const TraceData smooth = Algos::gaussFilter(p, Algos::kNoLongCutoff, 20);
        // Smoothing trims by 20 / 2 = 10 at each end, so x runs from 10 to 999 − 10 = 989.
        QCOMPARE(smooth[0].first(), 10.0);
        QCOMPARE(smooth[0].last(), 989.0);
        for (double v : smooth[1])
            QVERIFY(std::abs(v - 5) < 1e-9);
    }

    void trimmingByCutoff_data()
    {
        QTest::addColumn<double>("cutoff");
        QTest::addColumn<int>("count");
        // The profile spans 999. lc = 250 trims 125 from each end, leaving x 125 to 874 inclusive,
        // which is 750 points. A cut-off equal to or longer than the span trims nothing.
        QTest::newRow("longer than lc") << 250.0 << 1000 - 250;
        QTest::newRow("exactly lc long") << 999.0 << 1000;
        QTest::newRow("shorter than lc") << 2500.0 << 1000;
    }
    void trimmingByCutoff()
    {
        QFETCH(double, cutoff);
        QFETCH(int, count);
        const TraceData p = sampled(1000, 1.0, [](double x) { return std::sin(x); });
        const TraceData f = Algos::gaussFilter(p, cutoff, Algos::shortCutoffFor(cutoff));
        QCOMPARE(f[0].size(), count);
        QCOMPARE(f[1].size(), count);
    }

    void malformedInputGivesEmpty_data()
    {
        QTest::addColumn<TraceData>("profile");
        // Anything but exactly two non-empty columns of equal length must give an empty result
        // from all three routines.
        QTest::newRow("empty") << TraceData{};
        QTest::newRow("no points") << TraceData{{}, {}};
        QTest::newRow("three columns") << TraceData{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}};
        QTest::newRow("unequal columns") << TraceData{{0, 1, 2}, {0, 1}};
        QTest::newRow("one column") << TraceData{{0, 1, 2}};
    }
    void malformedInputGivesEmpty()
    {
        QFETCH(TraceData, profile);
        QVERIFY(Algos::gaussFilter(profile, 800, 2.5).isEmpty());
        QVERIFY(Algos::resampleToPowerOfTwo(profile).isEmpty());
        QVERIFY(Algos::resampleAt(profile, {0.5}).isEmpty());
    }

    void degenerateProfilesDoNotCrash()
    {
        // One point, equal abscissas, NaN heights: no crash, no hang, a result of the input's size or less.
        const TraceData one{{3}, {4}};
        // A single point comes back with its abscissa unchanged.
        QCOMPARE(Algos::gaussFilter(one, 800, 2.5)[0], QVector<double>{3});
        const TraceData equalX{{1, 1, 1}, {1, 2, 3}};
        QVERIFY(Algos::gaussFilter(equalX, 800, 2.5)[0].size() <= 3);
        TraceData withNan = sampled(100, 1.0, [](double x) { return x; });
        withNan[1][50] = std::nan("");
        // The span of 99 is below 800, so nothing is trimmed, and the NaN height must not drop any
        // of the 100 points.
        QCOMPARE(Algos::gaussFilter(withNan, 800, 2.5)[0].size(), 100);
    }

    void resampling()
    {
        // 1000 points at 0.5 span 499.5 and become 1024 points from 0 to 499.5. The profile is
        // linear, so interpolation is exact to 1e-9.
        const TraceData p = sampled(1000, 0.5, [](double x) { return 2 * x + 1; });
        const TraceData r = Algos::resampleToPowerOfTwo(p);
        QCOMPARE(r[0].size(), 1024);
        QCOMPARE(r[0].first(), 0.0);
        QVERIFY(std::abs(r[0].last() - 499.5) < 1e-9);
        for (int i = 0; i < 1024; ++i)
            QVERIFY(std::abs(r[1][i] - (2 * r[0][i] + 1)) < 1e-9);
        const TraceData pow2 = sampled(512, 0.3, [](double x) { return x * x; });
        // A count that is already a power of two comes back unchanged.
        QCOMPARE(Algos::resampleToPowerOfTwo(pow2), pow2);

        // Before the second point: first segment; past the last point: the last height.
        const TraceData at = Algos::resampleAt(TraceData{{0, 1, 2}, {0, 10, 30}}, {-1, 0.5, 1.5, 2, 7});
        QCOMPARE(at[0], (QVector<double>{-1, 0.5, 1.5, 2, 7}));
        // −1 follows the first segment's slope of 10 back to −10, and 0.5 and 1.5 interpolate to 5
        // and 20. At or past x = 2 the height stays 30.
        QCOMPARE(at[1], (QVector<double>{-10, 5, 20, 30, 30}));
    }

    void trimEdges_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QVector<double>>("kept");
        QTest::newRow("inclusive ends") << 4.0 << QVector<double>{2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("width equals length") << 10.0 << QVector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("wider than length") << 12.0 << QVector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("zero") << 0.0 << QVector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
    void trimEdges()
    {
        QFETCH(double, width);
        QFETCH(QVector<double>, kept);
        TraceData p = sampled(11, 1.0, [](double x) { return -x; });
        // A third column copying the heights checks that trimEdges cuts every column alike.
        p << p[1];
        // Width 4 removes 4 / 2 = 2 from each end, keeping x in [2, 8] with both ends included. A
        // width of 0, or one not shorter than the span of 10, keeps all 11 points.
        const TraceData t = Algos::trimEdges(p, width);
        QCOMPARE(t.size(), 3);
        QCOMPARE(t[0], kept);
        for (int i = 0; i < kept.size(); ++i)
            QCOMPARE(t[2][i], -kept[i]);
    }

    void median_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QVector<double>>("input");
        QTest::addColumn<QVector<double>>("expected");
        const QVector<double> in{5, 1, 9, 2, 7};
        QTest::newRow("window 3") << 3 << in << QVector<double>{1, 5, 2, 7, 7};
        QTest::newRow("window 4") << 4 << in << QVector<double>{5, 9, 5, 7, 7};
        QTest::newRow("window 5") << 5 << in << QVector<double>{5, 5, 5, 7, 7};
        QTest::newRow("window 1") << 1 << in << in;
        QTest::newRow("window larger than count") << 6 << in << in;
        QTest::newRow("window 0") << 0 << in << in;
        QTest::newRow("negative window") << -3 << in << in;
        QTest::newRow("one point") << 1 << QVector<double>{4} << QVector<double>{4};
        QTest::newRow("empty") << 3 << QVector<double>{} << QVector<double>{};
    }
    void median()
    {
        QFETCH(int, window);
        QFETCH(QVector<double>, input);
        QFETCH(QVector<double>, expected);
        QVector<double> x(input.size());
        for (int i = 0; i < x.size(); ++i)
            x[i] = i;
        TraceData p{x, input};
        Algos::medianFilter(window, p);
        // The median touches only the heights. A window of 1 or less, or larger than the count,
        // returns them unchanged.
        QCOMPARE(p[0], x);
        QCOMPARE(p[1], expected);
    }

    void medianWithNanHeights()
    {
        TraceData p{{0, 1, 2, 3, 4}, {1, std::nan(""), 3, 4, 5}};
        Algos::medianFilter(3, p);
        QCOMPARE(p[1].size(), 5);
        QCOMPARE(p[1][2], 4.0); // window 3, NaN, 4: NaN ranks above the numbers
    }

    void shortCutoffRule()
    {
        // The rule gives lc / 30 for 80, lc / 100 for 250 and lc / 300 for 800 and above: 8/3,
        // 2.5, 8/3, 25/3 and 80/3.
        QCOMPARE(Algos::shortCutoffFor(80), 2.6666666666666665);
        QCOMPARE(Algos::shortCutoffFor(250), 2.5);
        QCOMPARE(Algos::shortCutoffFor(800), 2.6666666666666665);
        QCOMPARE(Algos::shortCutoffFor(2500), 8.333333333333334);
        QCOMPARE(Algos::shortCutoffFor(8000), 26.666666666666668);
    }
};

QTEST_GUILESS_MAIN(TstFilters)
#include "tst_filters.moc"
