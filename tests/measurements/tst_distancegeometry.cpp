// Guards the distance geometry: values, dimension and extension lines, label anchor, rotation and
// alignment of the three point distances, and the run levels of the mean height and diameter
// (last point of a run read inside the run, non-finite lines rejected).
#include "distancegeometry.h"

#include <QLineF>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

namespace
{

// Compares each coordinate separately against an absolute tolerance, so a point matches only if
// both its x and its y are within eps.
bool near(QPointF a, QPointF b, double eps = 1e-5)
{
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps;
}

// Builds n evenly spaced points from `from` to `to`, both included, using the index as the curve's
// t. For example, n = 41 over x 0…4 gives a step of 0.1. The spacing divides by n − 1, so n must
// be at least 2.
QVector<QCPCurveData> run(QPointF from, QPointF to, int n)
{
    QVector<QCPCurveData> pts;
    for (int i = 0; i < n; ++i) {
        const QPointF p = from + (to - from) * (double(i) / (n - 1));
        pts.append(QCPCurveData(i, p.x(), p.y()));
    }
    return pts;
}

// The columns of a dimension's table: the two points, the cursor, and the value, label anchor
// and alignment expected.
void dimensionColumns()
{
    QTest::addColumn<QPointF>("left");
    QTest::addColumn<QPointF>("right");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<double>("value");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<int>("alignment");
}

} // namespace

class TestDistanceGeometry : public QObject
{
    Q_OBJECT

private slots:
    void horizontal_data()
    {
        dimensionColumns();
        // The value is 4.5 − 1 = 3.5. The anchor takes the midpoint x of 2.75 and the cursor's y.
        // A cursor above the points expects 68, while a cursor below or level with the left point
        // expects 36.
        QTest::newRow("cursor above")
            << QPointF(1, 2) << QPointF(4.5, 3) << QPointF(0, 5) << 3.5 << QPointF(2.75, 5) << 68;
        QTest::newRow("cursor below")
            << QPointF(1, 2) << QPointF(4.5, 3) << QPointF(9, 1) << 3.5 << QPointF(2.75, 1) << 36;
        QTest::newRow("cursor level with left")
            << QPointF(1, 2) << QPointF(4.5, 3) << QPointF(3, 2) << 3.5 << QPointF(2.75, 2) << 36;
        // Coincident points give a value of 0, and the anchor falls on the cursor itself.
        QTest::newRow("equal points")
            << QPointF(2, 2) << QPointF(2, 2) << QPointF(2, 4) << 0.0 << QPointF(2, 4) << 68;
    }
    void horizontal()
    {
        QFETCH(QPointF, left);
        QFETCH(QPointF, right);
        QFETCH(QPointF, cursor);
        QFETCH(double, value);
        QFETCH(QPointF, anchor);
        QFETCH(int, alignment);
        // Whatever the row, the dimension line is checked to lie at the cursor's height and to run
        // between the two points' x values. The label must be unrotated.
        const Dimension d = horizontalDimension(left, right, cursor);
        QCOMPARE(d.value, value);
        QVERIFY(near(d.labelAnchor, anchor));
        QCOMPARE(d.labelAlignment, alignment);
        QCOMPARE(d.labelRotation, 0.0);
        QVERIFY(near(d.extension1From, left));
        QVERIFY(near(d.extension1To, QPointF(left.x(), cursor.y())));
        QVERIFY(near(d.extension2To, QPointF(right.x(), cursor.y())));
        QVERIFY(near(d.dimensionFrom, QPointF(left.x(), cursor.y())));
        QVERIFY(near(d.dimensionTo, QPointF(right.x(), cursor.y())));
    }

    void vertical_data()
    {
        dimensionColumns();
        // The value is 4 − 1 = 3 and the anchor is at the middle height of 2.5, on the cursor's x.
        // A cursor left of the left point expects 36, while a cursor to the right expects 68.
        QTest::newRow("cursor left of left point")
            << QPointF(2, 1) << QPointF(5, 4) << QPointF(1, 9) << 3.0 << QPointF(1, 2.5) << 36;
        QTest::newRow("cursor right")
            << QPointF(2, 1) << QPointF(5, 4) << QPointF(7, 0) << 3.0 << QPointF(7, 2.5) << 68;
        // When the right point is lower, the value stays positive: 4 − 1.5 = 2.5, with the anchor
        // at height 2.75.
        QTest::newRow("right point lower")
            << QPointF(2, 4) << QPointF(5, 1.5) << QPointF(7, 0) << 2.5 << QPointF(7, 2.75) << 68;
    }
    void vertical()
    {
        QFETCH(QPointF, left);
        QFETCH(QPointF, right);
        QFETCH(QPointF, cursor);
        QFETCH(double, value);
        QFETCH(QPointF, anchor);
        QFETCH(int, alignment);
        const Dimension d = verticalDimension(left, right, cursor);
        QCOMPARE(d.value, value);
        QVERIFY(near(d.labelAnchor, anchor));
        QCOMPARE(d.labelAlignment, alignment);
        QCOMPARE(d.labelRotation, 90.0);
        QVERIFY(near(d.extension1To, QPointF(cursor.x(), left.y())));
        QVERIFY(near(d.extension2To, QPointF(cursor.x(), right.y())));
        QVERIFY(near(d.dimensionFrom, QPointF(cursor.x(), left.y())));
        QVERIFY(near(d.dimensionTo, QPointF(cursor.x(), right.y())));
    }

    void direct_data()
    {
        QTest::addColumn<QPointF>("left");
        QTest::addColumn<QPointF>("right");
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<double>("value");
        QTest::addColumn<QPointF>("dimensionFrom");
        QTest::addColumn<int>("alignment");
        // The normal of (0,0)-(3,4) is (-0.8, 0.6): the cursor (0, 5) lies 3 on its side.
        QTest::newRow("cursor on the normal's side")
            << QPointF(0, 0) << QPointF(3, 4) << QPointF(0, 5) << 5.0 << QPointF(-2.4, 1.8) << 68;
        // Here (3, −1) projects onto the normal as 3·(−0.8) + (−1)·0.6 = −3. The line therefore
        // shifts to left + (−3)·(−0.8, 0.6) = (2.4, −1.8).
        QTest::newRow("cursor on the other side")
            << QPointF(0, 0) << QPointF(3, 4) << QPointF(3, -1) << 5.0 << QPointF(2.4, -1.8) << 36;
        // The direction (1, 0) has normal (0, 1). The cursor is 2 above, so the line starts at (1,
        // 3).
        QTest::newRow("horizontal segment")
            << QPointF(1, 1) << QPointF(5, 1) << QPointF(2, 3) << 4.0 << QPointF(1, 3) << 68;
        // Equal points: no direction, extension lines of length 0.
        QTest::newRow("equal points")
            << QPointF(2, 2) << QPointF(2, 2) << QPointF(5, 6) << 0.0 << QPointF(2, 2) << 68;
    }
    void direct()
    {
        QFETCH(QPointF, left);
        QFETCH(QPointF, right);
        QFETCH(QPointF, cursor);
        QFETCH(double, value);
        QFETCH(QPointF, dimensionFrom);
        QFETCH(int, alignment);
        const Dimension d = directDimension(left, right, cursor);
        // The values come from a square root here, so they are compared with a tolerance instead
        // of exactly.
        QVERIFY(std::abs(d.value - value) < 1e-6);
        QVERIFY2(near(d.dimensionFrom, dimensionFrom),
                 qPrintable(QString("%1, %2").arg(d.dimensionFrom.x()).arg(d.dimensionFrom.y())));
        QCOMPARE(d.labelAlignment, alignment);
        QVERIFY(near(d.extension1From, left));
        QVERIFY(near(d.extension2From, right));
        // The dimension line is parallel to L-R and as long.
        QVERIFY(near(d.dimensionTo - d.dimensionFrom, right - left));
        QVERIFY(near(d.labelAnchor, (d.dimensionFrom + d.dimensionTo) / 2));
        // Equal points give a zero-length line, so the rotation must still come out finite rather
        // than undefined.
        QVERIFY(std::isfinite(d.labelRotation));
        // The rotation is in degrees and must match QLineF::angle of the dimension line.
        QCOMPARE(d.labelRotation, QLineF(d.dimensionFrom, d.dimensionTo).angle());
    }

    void meanLevel()
    {
        const auto low = run({0, 1.0}, {4, 1.0}, 41);
        const auto high = run({6, 1.25}, {10, 1.25}, 41);
        // The cursor x values cover the left end, the gap between the runs, and a point beyond
        // both. The distance and the level must not depend on where the cursor is.
        for (double cx : {0.0, 5.0, 12.0}) {
            const RunLine a = meanLevelRun(low.cbegin(), low.cend(), cx);
            const RunLine b = meanLevelRun(high.cbegin(), high.cend(), cx);
            QVERIFY(a.valid && b.valid);
            // The two flat runs sit at 1.0 and 1.25, so the distance is 0.25.
            QVERIFY(std::abs(runDistance(a, b) - 0.25) < 1e-6);
            QVERIFY(std::abs(runDistance(b, a) - 0.25) < 1e-6); // higher run first: same value
            // The level sits at the middle of the run's first and last point (x = 2, not past the run).
            QVERIFY(near(a.reper, QPointF(2, 1)));
            // Both the end of the run line and the point it is drawn to follow the cursor's x at
            // the run's level.
            QVERIFY(near(a.end, QPointF(cx, 1)));
            QVERIFY(near(a.lineTo, QPointF(cx, 1)));
        }
    }

    void tiltedRuns()
    {
        // y = 1 + 0.1 x over 0…4 and y = 3 − 0.05 x over 6…10.
        const auto r1 = run({0, 1.0}, {4, 1.4}, 41);
        const auto r2 = run({6, 2.7}, {10, 2.5}, 41);
        // Each run's mean level is taken at its middle x. That is 3 − 0.4 = 2.6 at x = 8, minus
        // 1.2 at x = 2, which gives 1.4.
        const double meanHeight = (3 - 0.05 * 8) - (1 + 0.1 * 2);
        for (double cx : {0.0, 4.0, 8.0}) {
            const double mh = runDistance(meanLevelRun(r1.cbegin(), r1.cend(), cx),
                                          meanLevelRun(r2.cbegin(), r2.cend(), cx));
            QVERIFY(std::abs(mh - meanHeight) < 1e-5);
            const RunLine a = fittedLineRun(r1.cbegin(), r1.cend(), cx);
            const RunLine b = fittedLineRun(r2.cbegin(), r2.cend(), cx);
            // The fitted lines differ by (3 − 0.05·cx) − (1 + 0.1·cx). For example, cx = 4 gives 2
            // − 0.6 = 1.4.
            QVERIFY(std::abs(runDistance(a, b) - (2 - 0.15 * cx)) < 1e-5);
            // The fitted line spans the run's own first and last points. Its reper stays at the
            // start for every cursor.
            QVERIFY(near(a.lineFrom, QPointF(0, 1)));
            QVERIFY(near(a.lineTo, QPointF(4, 1.4)));
            QVERIFY(near(a.reper, a.lineFrom));
        }
    }

    void degenerateRuns()
    {
        const auto vertical = run({3, 0}, {3, 5}, 11); // one x only: no line
        // Ten points sharing one x give neither a mean level nor a fitted line.
        QVERIFY(!meanLevelRun(vertical.cbegin(), vertical.cend(), 1).valid);
        QVERIFY(!fittedLineRun(vertical.cbegin(), vertical.cend(), 1).valid);
        const auto one = run({3, 0}, {4, 5}, 2);
        // A one-point range and an empty null range are both rejected by the mean level.
        QVERIFY(!meanLevelRun(one.cbegin(), one.cbegin() + 1, 1).valid);
        QVERIFY(!meanLevelRun(nullptr, nullptr, 1).valid);
        // Two distinct x values are enough for a fitted line.
        QVERIFY(fittedLineRun(one.cbegin(), one.cend(), 1).valid);
    }
};

// Creates the test application and runs every private slot. The moc include that follows is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDistanceGeometry)
#include "tst_distancegeometry.moc"
