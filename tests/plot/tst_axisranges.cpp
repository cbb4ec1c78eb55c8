// Guards percent axes against ranges outside 0 … 100 % or without extent ("-2.5% 0.0% 2.5%" for a
// flat trace's bearing ratio), and a flat trace's height axis against keeping whatever size it had
// (±3000 мм) instead of a small range around the height.
#include "axisranges.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Calls the two range helpers directly and compares the ranges they return with the expected
// endpoints.
class TestAxisRanges : public QObject
{
    Q_OBJECT

private slots:
    void percentRange_data()
    {
        // NaN stands for bounds that were never found because nothing was plotted.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // lower and upper are the raw range, least is the smallest extent the result must have,
        // and from and to are the expected result.
        QTest::newRow("histogram") << 0.0 << 12.5 << 1.0 << 0.0 << 12.5;
        QTest::newRow("nothing plotted") << nan << nan << 1.0 << 0.0 << 100.0;
        // 0 … 0.3 is narrower than least = 1, so it widens upward to 0 … 1.
        QTest::newRow("tiny bars") << 0.0 << 0.3 << 1.0 << 0.0 << 1.0;
        QTest::newRow("flat ratio at 0") << 0.0 << 0.0 << 1.0 << 0.0 << 1.0;
        // At 100 the range cannot grow upward, so it widens downward to 99 … 100.
        QTest::newRow("flat ratio at 100") << 100.0 << 100.0 << 1.0 << 99.0 << 100.0;
        // -2.5 … 2.5 is clipped at 0, which leaves 0 … 2.5 with extent 2.5, already at least 1.
        QTest::newRow("library's widened flat range") << -2.5 << 2.5 << 1.0 << 0.0 << 2.5;
        QTest::newRow("beyond both ends") << -5.0 << 120.0 << 1.0 << 0.0 << 100.0;
        // Swapped bounds come back in order.
        QTest::newRow("reversed") << 40.0 << 10.0 << 1.0 << 10.0 << 40.0;
        // A least of 100 asks for the full 0 … 100 regardless of the data.
        QTest::newRow("whole scale asked") << 20.0 << 30.0 << 100.0 << 0.0 << 100.0;
        // A range without extent, where no least extent is asked for, falls back to the whole
        // scale. So does a least that is NaN, in the next row.
        QTest::newRow("no extent, none asked") << 50.0 << 50.0 << 0.0 << 0.0 << 100.0;
        QTest::newRow("least not finite") << 0.0 << 0.0 << nan << 0.0 << 100.0;
    }
    void percentRange()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, least);
        QFETCH(double, from);
        QFETCH(double, to);
        const QCPRange r = percentAxisRange(lower, upper, least);
        QCOMPARE(r.lower, from);
        QCOMPARE(r.upper, to);
    }

    void opened_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("half");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // A flat range is opened by half on each side: 3 ± 0.001 gives 2.999 … 3.001.
        QTest::newRow("flat at 3 mm, 1 µm") << 3.0 << 3.0 << 0.001 << 2.999 << 3.001;
        QTest::newRow("flat at zero") << 0.0 << 0.0 << 1.0 << -1.0 << 1.0;
        // A range only one representable step wide still counts as flat and is opened.
        QTest::newRow("rounding only") << 3.0 << std::nextafter(3.0, 4.0) << 0.001 << 2.999 << 3.001;
        // An extent of 1e-6 is real, so the range is returned unchanged.
        QTest::newRow("a nanometre in mm is kept") << 3.0 << 3.000001 << 0.001 << 3.0 << 3.000001;
        QTest::newRow("a real range is kept") << -2.0 << 5.0 << 1.0 << -2.0 << 5.0;
        // With half 0 a flat range stays flat.
        QTest::newRow("no half") << 1.0 << 1.0 << 0.0 << 1.0 << 1.0;
    }
    void opened()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, half);
        QFETCH(double, from);
        QFETCH(double, to);
        const QCPRange r = openedRange(QCPRange(lower, upper), half);
        // A tolerance of 1e-12 is used because 3 ± 0.001 is not exact in binary. The message
        // prints 17 significant digits so the failing value shows in full.
        QVERIFY2(std::abs(r.lower - from) < 1e-12 && std::abs(r.upper - to) < 1e-12,
                 qPrintable(QString("%1 … %2").arg(r.lower, 0, 'g', 17).arg(r.upper, 0, 'g', 17)));
    }
};

// These helpers are plain functions, so no application object is created.
QTEST_APPLESS_MAIN(TestAxisRanges)
#include "tst_axisranges.moc"
