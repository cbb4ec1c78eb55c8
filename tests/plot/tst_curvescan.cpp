// Guards the passes over a long curve done on several threads (its checksum, its key and value
// ranges) against giving anything but what the one-thread pass gives: another checksum (a
// picture kept for changed points), another range, or another of two equal extremes.
#include "curvescan.h"
#include "tracecurve.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The checksum as one thread sums it.
quint64 oneThreadChecksum(const QCPCurveDataContainer& data)
{
    if (data.isEmpty())
        return 0;
    const auto* w = reinterpret_cast<const unsigned char*>(&*data.constBegin());
    const std::size_t words = std::size_t(data.size()) * sizeof(QCPCurveData) / sizeof(quint64);
    quint64 a = 0, b = 0;
    for (std::size_t i = 0; i < words; ++i) {
        quint64 v;
        std::memcpy(&v, w + i * sizeof(quint64), sizeof v);
        a += v;
        b += a;
    }
    return a ^ (b * 0x9E3779B97F4A7C15ull);
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class TstCurveScan : public QObject
{
    Q_OBJECT

private slots:
    void sameAsOneThread_data();
    void sameAsOneThread();
    void summaryKeptWithTheCurve();
};

void TstCurveScan::sameAsOneThread_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kind");
    const QList<int> counts{0, 1, 1000, (1 << 16) + 7, 300001};
    for (int n : counts) {
        QTest::addRow("%d points, plain", n) << n << 0;
        QTest::addRow("%d points, values not numbers here and there", n) << n << 1;
        QTest::addRow("%d points, equal extremes of either sign of zero", n) << n << 2;
        QTest::addRow("%d points, the first key no number", n) << n << 3;
        QTest::addRow("%d points, no value a number", n) << n << 4;
    }
}

void TstCurveScan::sameAsOneThread()
{
    QFETCH(int, count);
    QFETCH(int, kind);
    std::mt19937 random(count + kind);
    std::uniform_real_distribution<double> around(-5, 5);
    QVector<QCPCurveData> points;
    for (int i = 0; i < count; ++i) {
        double key = i * 0.25 + around(random), value = around(random);
        if (kind == 1 && i % 97 == 3)
            value = kNaN;
        if (kind == 1 && i % 89 == 5)
            key = kNaN;
        if (kind == 2) {
            key = (i % 3 == 0) ? 0.0 : -0.0;
            value = (i % 2 == 0) ? -0.0 : 0.0;
        }
        if (kind == 3 && i == 0)
            key = kNaN;
        if (kind == 4)
            value = kNaN;
        points << QCPCurveData(i, key, value);
    }
    QCPCurveDataContainer data;
    data.set(points, true);

    QCOMPARE(CurveScan::checksum(data), oneThreadChecksum(data));
    QCOMPARE(curvePointsChecksum(data), oneThreadChecksum(data));
    bool found = false, expectedFound = false;
    QCPRange r = CurveScan::keyRange(data, found);
    QCPRange e = data.keyRange(expectedFound, QCP::sdBoth);
    QCOMPARE(found, expectedFound);
    if (found) {
        QVERIFY2(sameBits(r.lower, e.lower) && sameBits(r.upper, e.upper), "key range");
    }
    r = CurveScan::valueRange(data, found);
    e = data.valueRange(expectedFound, QCP::sdBoth);
    QCOMPARE(found, expectedFound);
    if (found) {
        QVERIFY2(sameBits(r.lower, e.lower) && sameBits(r.upper, e.upper), "value range");
    }
}

// A curve given its points with their summary (worked out where they were built) answers from
// it while it keeps those points, the same as the passes; points set otherwise, or changed in
// count, are passed over again.
void TstCurveScan::summaryKeptWithTheCurve()
{
    QCustomPlot plot;
    auto* curve = new TraceCurve(plot.xAxis, plot.yAxis);
    QVector<QCPCurveData> points;
    for (int i = 0; i < 200000; ++i)
        points << QCPCurveData(i, i * 0.5, std::sin(i * 0.01));
    auto data = QSharedPointer<QCPCurveDataContainer>::create();
    data->set(points, true);
    const CurveScan::Summary summary = CurveScan::summarize(*data);
    QCOMPARE(summary.checksum, oneThreadChecksum(*data));
    curve->setData(data, summary);
    QCOMPARE(curve->pointsChecksum(), oneThreadChecksum(*curve->data()));
    bool found = false;
    QCPRange r = curve->getKeyRange(found);
    QVERIFY(found && sameBits(r.lower, 0.0) && sameBits(r.upper, 199999 * 0.5));
    r = curve->getValueRange(found);
    QVERIFY(found && r.lower >= -1.0 && r.upper <= 1.0);

    // A summary that is not of these points is not taken once the points change in count.
    CurveScan::Summary wrong = summary;
    wrong.checksum ^= 1;
    wrong.keyRange = QCPRange(-7, 7);
    curve->setData(data, wrong);
    curve->data()->removeAfter(99999.5);
    QCOMPARE(curve->pointsChecksum(), oneThreadChecksum(*curve->data()));
    r = curve->getKeyRange(found);
    QVERIFY(found && sameBits(r.lower, 0.0) && sameBits(r.upper, 99999 * 0.5));
}

QTEST_MAIN(TstCurveScan)
#include "tst_curvescan.moc"
