// Guards histogram bins (none lost to rounding of the range), the fast bearing ratio against the plain sum,
// and the level choice.
#include "profilehistogram.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace ProfileHistogram;

// Checks the ProfileHistogram functions against hand-worked bins and against plainRatio, a direct
// restatement of the bearing ratio; each test builds its own vectors and shares no state.
class TestProfileHistogram : public QObject
{
    Q_OBJECT

private:
    // The bearing ratio written out as a sum per level, as a reference.
    static QVector<double> plainRatio(const QVector<double>& k, const QVector<double>& v,
                                      const QVector<double>& levels)
    {
        QVector<double> areas;
        for (double level : levels) {
            double a = 0;
            // Stops at i + 2 < size, so the last pair (n − 2, n − 1) never adds area: with two
            // points the loop does not run at all, which bearingRatioEdges expects of the fast
            // version too.
            for (int i = 0; i + 2 < k.size(); ++i) {
                // Strict comparison: a point exactly on a level does not count at that level, and
                // a counted pair adds its whole trapezoid whatever the height of its second point.
                if (v[i] > level)
                    a += std::abs((v[i] + v[i + 1]) * (k[i + 1] - k[i]) / 2);
            }
            areas << a;
        }
        // Scales to percent of the largest area, e.g. areas {4, 2, 0} become {100, 50, 0}; if
        // every area is zero the result is all zero instead of a division by zero.
        double m = 0;
        for (double a : areas)
            m = std::max(m, a);
        for (double& a : areas)
            a = m > 0 ? a / m * 100 : 0;
        return areas;
    }

private slots:
    void bins_data()
    {
        QTest::addColumn<int>("density");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QVector<double>>("heights");
        QTest::addColumn<QVector<double>>("keys");
        QTest::addColumn<QVector<double>>("percents");
        // Width 1 gives ten bins centred at 0.5 … 9.5; 0 and 10 fall in no bin yet still count in
        // the total of five, so each binned point is 20 %.
        QTest::newRow("10 % of 0..10, ends not counted")
            << 10 << 0.0 << 10.0 << QVector<double>{0, 0.5, 3.2, 9.7, 10}
            << QVector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5}
            << QVector<double>{20, 0, 0, 20, 0, 0, 0, 0, 0, 20};
        // 100 / 30 gives three bins of width 3 over 0 … 9; 9.5 and 9.99 lie past the last edge and
        // go into the last bin, 2 of 4 points = 50 %.
        QTest::newRow("30 %: three bins, the last takes the rest")
            << 30 << 0.0 << 10.0 << QVector<double>{1, 9.5, 9.99, 5} << QVector<double>{1.5, 4.5, 7.5}
            << QVector<double>{25, 25, 50};
        // 3 / (0.1 · 3) is 9.999… in doubles: still ten bins.
        QTest::newRow("awkward range keeps every bin")
            << 10 << 0.0 << 3.0 << QVector<double>{2.9999} << QVector<double>{} << QVector<double>{};
        // Width 2 covers −1 … 1 in one bin centred at 0, which holds both points.
        QTest::newRow("100 %: one bin")
            << 100 << -1.0 << 1.0 << QVector<double>{0, 0.5} << QVector<double>{0.0} << QVector<double>{100};
    }
    void bins()
    {
        QFETCH(int, density);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(QVector<double>, heights);
        QFETCH(QVector<double>, keys);
        QFETCH(QVector<double>, percents);
        QVector<double> k, p;
        double w = 0;
        QVERIFY(histogram(heights, lo, hi, density, k, p, w));
        // binCount is the integer quotient 100 / density (30 → 3), and the width is that share of
        // the range (30 % of 10 → 3).
        QCOMPARE(k.size(), binCount(density));
        QVERIFY(qFuzzyCompare(w, density / 100.0 * (hi - lo)));
        if (keys.isEmpty()) {
            QCOMPARE(p.last(), 100.0); // the top point lands in the last of all bins
            return;
        }
        for (int i = 0; i < keys.size(); ++i) {
            // One is added on both sides because qFuzzyCompare does not work when a value is 0, as
            // most expected percentages are.
            QVERIFY(qFuzzyCompare(1 + k[i], 1 + keys[i]));
            QVERIFY(qFuzzyCompare(1 + p[i], 1 + percents[i]));
        }
    }

    void binCountsForEveryDensity()
    {
        for (int d = 1; d <= 100; ++d)
            QCOMPARE(binCount(d), 100 / d);
        QCOMPARE(binCount(0), 0);
        QCOMPARE(binCount(-3), 0);
        QCOMPARE(binCount(101), 0);
    }

    // Zero density or an empty range (lo == hi) gives no width: histogram returns false and leaves
    // k, p and w as they were.
    void noUpdateWithoutWidth()
    {
        QVector<double> k{1}, p{2};
        double w = 7;
        QVERIFY(!histogram({1, 2}, 0, 10, 0, k, p, w));
        QVERIFY(!histogram({1, 2}, 5, 5, 10, k, p, w));
        QCOMPARE(k, QVector<double>{1});
        QCOMPARE(w, 7.0);
        // No points: zero percentages, not a division by zero.
        QVERIFY(histogram({}, 0, 10, 50, k, p, w));
        QCOMPARE(p, (QVector<double>{0, 0}));
    }

    void bearingRatioMatchesThePlainSum()
    {
        // A fixed seed keeps the 20 random profiles repeatable: 2 … 301 points, keys rising by
        // steps in [0, 2), heights in [−5, 15).
        QRandomGenerator rng(7);
        for (int round = 0; round < 20; ++round) {
            const int n = 2 + int(rng.bounded(300));
            QVector<double> k, v;
            double x = 0;
            for (int i = 0; i < n; ++i) {
                x += rng.bounded(2.0);
                k << x;
                v << rng.bounded(20.0) - 5;
            }
            // Some heights exactly on levels.
            if (n > 5) {
                // 0 and 2.5 lie on the 0.1 grid of levels starting at −2, so these points meet the
                // strict comparison against a level.
                v[1] = 0;
                v[3] = 2.5;
            }
            const QVector<double> levels = bearingLevels(-2, 8);
            const QVector<double> fast = bearingRatio(
                n, [&](int i) { return k[i]; }, [&](int i) { return v[i]; }, levels);
            const QVector<double> plain = plainRatio(k, v, levels);
            // Both versions must agree within 1e-9 at each of the 100 levels; on failure the
            // message names the level and both values.
            QCOMPARE(fast.size(), 100);
            for (int j = 0; j < 100; ++j)
                QVERIFY2(std::abs(fast[j] - plain[j]) < 1e-9,
                         qPrintable(QString("%1: %2 vs %3").arg(j).arg(fast[j]).arg(plain[j])));
        }
    }

    void bearingRatioEdges()
    {
        const QVector<double> levels = bearingLevels(0, 10);
        // The levels are a hundredth of the range apart, so the second one is 0.1 here.
        QCOMPARE(levels.size(), 100);
        QCOMPARE(levels[1], 0.1);
        // Every height at or below the lowest level: all zero (no division by zero).
        QVector<double> k{0, 1, 2, 3}, v{0, -1, 0, -2};
        auto r = bearingRatio(
            4, [&](int i) { return k[i]; }, [&](int i) { return v[i]; }, levels);
        QCOMPARE(r, QVector<double>(100, 0.0));
        // The last pair is not counted: two points give nothing.
        QVector<double> k2{0, 1}, v2{5, 5};
        r = bearingRatio(
            2, [&](int i) { return k2[i]; }, [&](int i) { return v2[i]; }, levels);
        QCOMPARE(r, QVector<double>(100, 0.0));
    }

    void levelChoice_data()
    {
        QTest::addColumn<QVector<double>>("levels");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("h");
        QTest::addColumn<int>("chosen");
        // No levels gives −1; in the other rows levels are heights and values are ratios, and the
        // query pairs a ratio r with a height h.
        QTest::newRow("empty") << QVector<double>{} << QVector<double>{} << 1.0 << 1.0 << -1;
        QTest::newRow("exact") << QVector<double>{0, 1, 2} << QVector<double>{100, 50, 0} << 50.0 << 1.0 << 1;
        // Nearer to the second in height but to the first in ratio: the first stays.
        QTest::newRow("split keeps earlier")
            << QVector<double>{0, 1} << QVector<double>{50, 10} << 45.0 << 0.9 << 0;
        // r = 15 is nearer to 10 and h = 0.9 nearer to level 1, so index 1 replaces the first.
        QTest::newRow("nearer in both wins")
            << QVector<double>{0, 1} << QVector<double>{50, 10} << 15.0 << 0.9 << 1;
    }
    void levelChoice()
    {
        QFETCH(QVector<double>, levels);
        QFETCH(QVector<double>, values);
        QFETCH(double, r);
        QFETCH(double, h);
        QFETCH(int, chosen);
        QCOMPARE(nearestRatioPoint(levels, values, r, h), chosen);
    }
};

QTEST_MAIN(TestProfileHistogram)
#include "tst_profilehistogram.moc"
