// A long stretch's line and extent from a curve's kept block sums: the numbers a short
// stretch's own pass gives, both as exact as the doubles allow, to the digits a value shows,
// for stretches that start and end anywhere in a block; a change of the curve's points, once
// marked, is followed.
#include "curveindex.h"
#include "curvelinesums.h"
#include "deviationmath.h"
#include "layflatgeometry.h"

#include <displayunit.h>
#include <numberformat.h>

#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <functional>

namespace
{

// The curve's points from f(i) for i below n.
QCPCurve* curveOf(QCustomPlot& plot, int n, const std::function<QPointF(int)>& f)
{
    auto* curve = new QCPCurve(plot.xAxis, plot.yAxis);
    QVector<QCPCurveData> data;
    data.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QPointF p = f(i);
        data.append(QCPCurveData(i, p.x(), p.y()));
    }
    curve->data()->set(data, true);
    markPointsChanged(curve);
    return curve;
}

const QCPCurveData* at(QCPCurve* curve, int i)
{
    return &*curve->data()->constBegin() + i;
}

// The residuals of [a, b) found from the kept sums and by the in-order fit, compared.
void compareStretch(QCPCurve* curve, int a, int b)
{
    KnownStretch known;
    QVERIFY(curveStretch(curve, at(curve, a), at(curve, b), &known));
    LineResiduals summed, inOrder;
    QVERIFY(lineResiduals(at(curve, a), at(curve, b), &summed, &known));
    QVERIFY(lineResiduals(at(curve, a), at(curve, b), &inOrder));
    QCOMPARE(summed.count, inOrder.count);
    QCOMPARE(summed.zero, inOrder.zero);
    // The points' own numbers are the same, bit for bit.
    QCOMPARE(summed.lowest, inOrder.lowest);
    QCOMPARE(summed.minKey, inOrder.minKey);
    QCOMPARE(summed.maxKey, inOrder.maxKey);
    // The line's last bits may differ from the in-order fit's: the range within 1e-12 of the
    // coordinates' size from the exact one (the in-order sums lose more far from the origin),
    // and the value as shown (six decimals in millimetres, or in micrometres) the same.
    long double mx = 0, my = 0;
    double magnitude = 0;
    for (int i = a; i < b; ++i) {
        mx += at(curve, i)->key;
        my += at(curve, i)->value;
        magnitude = std::max({magnitude, std::abs(at(curve, i)->key), std::abs(at(curve, i)->value)});
    }
    mx /= (b - a);
    my /= (b - a);
    long double sxx = 0, sxy = 0;
    for (int i = a; i < b; ++i) {
        const long double u = at(curve, i)->key - mx;
        sxx += u * u;
        sxy += u * (at(curve, i)->value - my);
    }
    const long double c1 = sxy / sxx;
    const long double c0 = my - c1 * mx;
    long double low = 0, high = 0;
    for (int i = a; i < b; ++i) {
        const long double d = at(curve, i)->value - (c0 + c1 * at(curve, i)->key);
        low = i == a ? d : std::min(low, d);
        high = i == a ? d : std::max(high, d);
    }
    QVERIFY2(std::abs(summed.low - double(low)) <= 1e-12 * magnitude,
             qPrintable(QString::number(summed.low - double(low))));
    QVERIFY2(std::abs(summed.high - double(high)) <= 1e-12 * magnitude,
             qPrintable(QString::number(summed.high - double(high))));
    // A shorter stretch's pass is as exact: the way a value is found never shows in its digits.
    QVERIFY2(std::abs(inOrder.low - double(low)) <= 1e-12 * magnitude,
             qPrintable(QString::number(inOrder.low - double(low))));
    QVERIFY2(std::abs(inOrder.high - double(high)) <= 1e-12 * magnitude,
             qPrintable(QString::number(inOrder.high - double(high))));
    const double spread = summed.high - summed.low;
    const double inOrderSpread = inOrder.high - inOrder.low;
    for (const char* unit : {"mm", "um"}) {
        const DisplayUnit u = DisplayUnit::fromSetting(QByteArray(unit) == "mm" ? 0 : 1);
        QCOMPARE(lengthText(spread * u.perMillimetre(), u, 6),
                 lengthText(inOrderSpread * u.perMillimetre(), u, 6));
    }
    QCOMPARE(QString::number(spread, 'g', 5), QString::number(inOrderSpread, 'g', 5));
}

} // namespace

class TstCurveLineSums : public QObject
{
    Q_OBJECT
private slots:
    void stretchesAsTheInOrderFit_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("wave in µm, 10^6 points") << 0;
        QTest::newRow("rough tilted line in mm") << 1;
        QTest::newRow("far from the origin") << 2;
        QTest::newRow("contour that turns back") << 3;
        QTest::newRow("right to left, rough") << 4;
        QTest::newRow("circle arc, every point on a hull") << 5;
    }
    void stretchesAsTheInOrderFit()
    {
        QFETCH(int, shape);
        const std::function<QPointF(int)> shapes[] = {
            [](int i) {
                const double x = 100000.0 * i / 999999;
                return QPointF(x, 2000.0 * std::sin(x / 7000.0) + 5.0 * std::sin(x / 13.0));
            },
            [](int i) {
                const double x = 0.0001 * i;
                return QPointF(x, 3.2 - 0.35 * x + 1e-3 * ((i * 7919LL) % 23) + 2e-3 * std::sin(x * 40));
            },
            [](int i) {
                const double x = 1000.0 + 0.0002 * i;
                return QPointF(x, -750.0 + 0.02 * x + 5e-4 * std::sin(x * 300) + (i == 150001 ? 0.01 : 0.0));
            },
            [](int i) {
                const double t = 0.00002 * i;
                return QPointF(10 * std::cos(t) + 0.001 * std::sin(i * 0.37), 10 * std::sin(t));
            },
            [](int i) {
                const double x = 60.0 - 0.0002 * i;
                return QPointF(x, 0.7 * x + 2e-3 * ((i * 7919LL) % 31) + 0.05 * std::sin(x * 3));
            },
            [](int i) {
                const double t = 0.3 + 0.000008 * i;
                return QPointF(4 + 25 * std::cos(t), -3 + 25 * std::sin(t));
            },
        };
        QCustomPlot plot;
        const int n = shape == 0 ? 1000000 : 300000;
        QCPCurve* curve = curveOf(plot, n, shapes[shape]);
        // Whole blocks and the ends between them, the first and the last point of the curve,
        // stretches inside one or two blocks, a drag growing and shrinking.
        const QVector<QPair<int, int>> stretches = {
            {0, n},
            {1, n - 1},
            {4096, 4096 * 40},
            {4095, 4096 * 40 + 1},
            {12345, 77777},
            {n / 2, n / 2 + 70000},
            {n - 70001, n},
            {5000, 5000 + 65536},
            {20000, 250000},
            {20000, 230000},
            {20000, 240000},
        };
        for (const auto& s : stretches)
            compareStretch(curve, s.first, s.second);
    }

    // A drag across 2^16 points, where the deviation's line starts to come from the kept sums
    // (RMSEMeasurement): on a trace 1,000 mm from the origin in micrometres and on a slope of
    // 1000, each length shows the same value whichever way it is found.
    void dragAcrossTheSummedThreshold_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("1,000 mm from the origin, in µm") << 0;
        QTest::newRow("slope 1000") << 1;
    }
    void dragAcrossTheSummedThreshold()
    {
        QFETCH(int, shape);
        const std::function<QPointF(int)> shapes[] = {
            [](int i) {
                const double x = 1e6 + 0.5 * i;
                return QPointF(x, 4.0 * std::sin(x / 900.0) + 0.003 * ((i * 7919LL) % 17));
            },
            [](int i) {
                const double x = 0.0001 * i;
                return QPointF(x, 1000.0 * x + 1e-6 * ((i * 7919LL) % 11));
            },
        };
        QCustomPlot plot;
        QCPCurve* curve = curveOf(plot, 140000, shapes[shape]);
        constexpr int kThreshold = 1 << 16;
        for (const int start : {0, 3000, 70001})
            for (int length = kThreshold - 3; length <= kThreshold + 3; ++length)
                compareStretch(curve, start, start + length);
    }

    // A line measured on a trace levelled in place afterwards: the new points' line, not the kept one.
    void followsMarkedChanges()
    {
        QCustomPlot plot;
        QCPCurve* curve = curveOf(plot, 200000, [](int i) {
            const double x = 0.0005 * i;
            return QPointF(x, 0.2 * x + 1e-3 * std::sin(x * 50));
        });
        KnownStretch before;
        QVERIFY(curveStretch(curve, at(curve, 1000), at(curve, 190000), &before));
        QVERIFY(std::abs(before.c1 - 0.2) < 1e-6);
        rotateCurveData(curve, QPointF(0, 0), -std::atan(0.2));
        markPointsChanged(curve);
        KnownStretch after;
        QVERIFY(curveStretch(curve, at(curve, 1000), at(curve, 190000), &after));
        QVERIFY2(std::abs(after.c1) < 1e-6, qPrintable(QString::number(after.c1)));
        compareStretch(curve, 1000, 190000);
        // A point moved in the middle of a kept block.
        (curve->data()->begin() + 50000)->value += 0.5;
        markPointsChanged(curve);
        compareStretch(curve, 1000, 190000);
        KnownStretch moved;
        QVERIFY(curveStretch(curve, at(curve, 1000), at(curve, 190000), &moved));
        QVERIFY(moved.c0 != after.c0);
    }

    // A vertical stretch has no line (its residuals are 0), a point that is no number gives no
    // residuals, and points not on the curve are not taken.
    void degenerateStretches()
    {
        QCustomPlot plot;
        QCPCurve* vertical = curveOf(plot, 100000, [](int i) { return QPointF(2.5, 0.001 * i); });
        KnownStretch known;
        QVERIFY(curveStretch(vertical, at(vertical, 100), at(vertical, 90000), &known));
        LineResiduals r;
        QVERIFY(lineResiduals(at(vertical, 100), at(vertical, 90000), &r, &known));
        QVERIFY(r.zero);
        QCOMPARE(r.high - r.low, 0.0);

        QCPCurve* holed = curveOf(plot, 100000, [](int i) {
            return QPointF(0.001 * i, i == 60000 ? std::nan("") : std::sin(0.001 * i));
        });
        QVERIFY(curveStretch(holed, at(holed, 100), at(holed, 90000), &known));
        QVERIFY(!known.points.finite);
        QVERIFY(!lineResiduals(at(holed, 100), at(holed, 90000), &r, &known));
        QVERIFY(curveStretch(holed, at(holed, 61000), at(holed, 99000), &known));
        QVERIFY(lineResiduals(at(holed, 61000), at(holed, 99000), &r, &known));

        const QVector<QCPCurveData> elsewhere(10, QCPCurveData(0, 1, 2));
        QVERIFY(!curveStretch(holed, elsewhere.constBegin(), elsewhere.constEnd(), &known));
        QVERIFY(!curveStretch(nullptr, at(holed, 0), at(holed, 10), &known));
    }
};

QTEST_MAIN(TstCurveLineSums)
#include "tst_curvelinesums.moc"
