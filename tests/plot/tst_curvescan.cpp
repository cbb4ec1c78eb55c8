// Guards the passes over a long curve done on several threads (its checksum, its key and value
// ranges) against giving anything but what the one-thread pass gives: another checksum (a
// picture kept for changed points), another range, or another of two equal extremes.
#include "curvepyramid.h"
#include "curvescan.h"
#include "polylinedecimation.h"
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
    void pyramidRunsAsThePass_data();
    void pyramidRunsAsThePass();
    void zoomDrawsFromTheBlocks();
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
        if (kind == 1 && i % 101 == 9)
            value = std::numeric_limits<double>::infinity();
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

    // The extent of the points with both coordinates finite (a contour's fit), as a plain loop.
    bool any = false;
    double k0 = 0, k1 = 0, v0 = 0, v1 = 0;
    for (const QCPCurveData& p : points) {
        if (!std::isfinite(p.key) || !std::isfinite(p.value))
            continue;
        k0 = any ? std::min(k0, p.key) : p.key;
        k1 = any ? std::max(k1, p.key) : p.key;
        v0 = any ? std::min(v0, p.value) : p.value;
        v1 = any ? std::max(v1, p.value) : p.value;
        any = true;
    }
    const CurveScan::Summary summary = CurveScan::summarize(data);
    QCOMPARE(summary.finiteFound, any);
    if (any) {
        QCOMPARE(summary.finiteKeyMin, k0);
        QCOMPARE(summary.finiteKeyMax, k1);
        QCOMPARE(summary.finiteValueMin, v0);
        QCOMPARE(summary.finiteValueMax, v1);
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

    // Nor once its last point moved in place (its blocks would draw the line as it was).
    curve->setData(data, CurveScan::summarize(*data));
    (curve->data()->end() - 1)->value = 50;
    QCOMPARE(curve->pointsChecksum(), oneThreadChecksum(*curve->data()));
    r = curve->getValueRange(found);
    QVERIFY(found && r.upper == 50);
}

namespace
{

// A curve of one shape: 0 a rough line along growing keys, 1 the same with keys falling, 2 gaps
// (keys and values no number here and there), 3 one point, 4 a few values only (many equal
// extremes), 5 values a hair apart (distinct values on one pixel), 6 infinite keys and values,
// 7 a contour that runs back and forth and up and down.
QVector<QCPCurveData> shapedPoints(int kind, int n)
{
    std::mt19937 random(kind * 7 + n);
    std::uniform_real_distribution<double> noise(-1, 1);
    const double inf = std::numeric_limits<double>::infinity();
    QVector<QCPCurveData> points;
    for (int i = 0; i < n; ++i) {
        double key = i * 0.01, value = std::sin(i * 0.003) + 0.2 * noise(random);
        switch (kind) {
        case 1:
            key = -key;
            break;
        case 2:
            if (i % 1013 < 3)
                value = kNaN;
            if (i % 4099 == 7)
                key = kNaN;
            break;
        case 4:
            value = double(int(value * 2)) / 2;
            if (i % 2)
                value = i % 3 ? -0.0 : 0.0;
            break;
        case 5:
            value = 1.0 + (4 - i % 5) * 2.3e-16;
            break;
        case 6:
            if (i % 5003 == 11)
                key = i % 2 ? inf : -inf;
            if (i % 3001 == 5)
                value = i % 2 ? inf : -inf;
            break;
        case 7:
            key = 20 * std::cos(i * 0.0002) + 0.05 * noise(random);
            value = 10 * std::sin(i * 0.00013) + 0.05 * noise(random);
            break;
        default:
            break;
        }
        points << QCPCurveData(i, key, value);
    }
    return points;
}

bool sameRuns(const QVector<PolylineDecimation::Run>& a, const QVector<PolylineDecimation::Run>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const PolylineDecimation::Run &x = a.at(i), &y = b.at(i);
        if (x.begin != y.begin || x.end != y.end ||
            (!x.isBreak() && (x.first != y.first || x.low != y.low || x.high != y.high || x.last != y.last ||
                              x.column != y.column || x.inView != y.inView)))
            return false;
    }
    return true;
}

} // namespace

// The runs found from the blocks are the pass's over the points, run by run, at any scale (a
// falling value axis, a view of a few columns or of a part), over the whole line and any stretch.
void TstCurveScan::pyramidRunsAsThePass_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    const char* names[] = {"rough line", "keys falling",        "gaps",       "one point",
                           "few values", "values a hair apart", "infinities", "contour back and forth"};
    for (int kind = 0; kind < 8; ++kind) {
        const int n = kind == 3 ? 1 : 200000 + kind * 777;
        QTest::addRow("%s", names[kind]) << kind << n;
    }
    QTest::addRow("rough line, one block and a bit") << 0 << CurvePyramid::kLeaf + 3;
}

void TstCurveScan::pyramidRunsAsThePass()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QCPCurveDataContainer data;
    data.set(shapedPoints(kind, count), true);
    const auto pyramid = CurvePyramid::of(data);
    QVERIFY(pyramid && pyramid->points() == count);
    const QCPCurveData* points = &*data.constBegin();
    struct Scale {
        CurvePyramid::Linear key, value;
        double lo, hi;
    };
    // The whole line over 900 columns, a zoom into a few of its columns, a value axis falling,
    // a view of 3 columns far from the line, a value scale that puts values a hair apart on one pixel.
    const QVector<Scale> scales{{{450, 0.45}, {300, -25}, -1, 901},
                                {{-2000, 40}, {300, -25}, 9, 1011},
                                {{450, -0.45}, {-300, 25}, -1, 901},
                                {{1e6, 1}, {0, 1}, 100, 103},
                                {{0.5, 3}, {0.5, 1e3}, 0, 1000}};
    for (const Scale& s : scales) {
        const auto pointAt = [&](int i) {
            return QPointF(s.key.offset + points[i].key * s.key.scale,
                           s.value.offset + points[i].value * s.value.scale);
        };
        for (const QPair<int, int>& stretch : {qMakePair(0, count), qMakePair(count / 3, count / 3 + 1),
                                               qMakePair(count / 7, count - count / 5)}) {
            QVector<PolylineDecimation::Run> expected, found;
            PolylineDecimation::scanRuns(stretch.first, stretch.second, pointAt, false, s.lo, s.hi,
                                         [&](const PolylineDecimation::Run& r) { expected.append(r); });
            QVERIFY(pyramid->runs(points, stretch.first, stretch.second, s.key, s.value, s.lo, s.hi, found));
            QVERIFY2(sameRuns(found, expected),
                     qPrintable(QStringLiteral("%1 runs found, %2 by the pass, stretch %3 … %4")
                                    .arg(found.size())
                                    .arg(expected.size())
                                    .arg(stretch.first)
                                    .arg(stretch.second)));
        }
    }
    // A scale of no extent is not served.
    QVector<PolylineDecimation::Run> none;
    QVERIFY(!pyramid->runs(points, 0, count, {0, 0}, {0, 1}, 0, 10, none));
    QVERIFY(none.isEmpty());
}

// A curve given its blocks draws a zoom and a pan from them: the same picture as the curve
// without them, which passes over its points.
void TstCurveScan::zoomDrawsFromTheBlocks()
{
    QCustomPlot withBlocks, plain;
    QVector<QCPCurveData> points = shapedPoints(2, 300000);
    for (QCustomPlot* plot : {&withBlocks, &plain}) {
        plot->resize(640, 400);
        auto* curve = new TraceCurve(plot->xAxis, plot->yAxis);
        auto data = QSharedPointer<QCPCurveDataContainer>::create();
        data->set(points, true);
        if (plot == &withBlocks)
            curve->setData(data, CurveScan::summarize(*data));
        else
            curve->setData(data);
        curve->setPen(QPen(Qt::black, 2));
    }
    for (const QCPRange& keys : {QCPRange(-100, 3100), QCPRange(1000, 1010.5), QCPRange(2999.5, 3000.1)}) {
        QImage a(640, 400, QImage::Format_ARGB32_Premultiplied), b = a;
        for (QCustomPlot* plot : {&withBlocks, &plain}) {
            plot->xAxis->setRange(keys);
            plot->yAxis->setRange(-1.5, 1.5);
            plot->replot();
        }
        a = withBlocks.toPixmap().toImage();
        b = plain.toPixmap().toImage();
        QVERIFY2(a == b, qPrintable(QStringLiteral("keys %1 … %2").arg(keys.lower).arg(keys.upper)));
    }
}

QTEST_MAIN(TstCurveScan)
#include "tst_curvescan.moc"
