// Guards against wrong or missing intersection points of circles and lines, NaN points for
// circles that touch, and points where the elements do not meet.
#include "intersections.h"

#include <QtTest>
#include <cmath>

// Registers Circle so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Algos::Circle)

namespace
{

// The points must match in count and in order. A NaN coordinate fails, because `<= tol` is false
// for NaN.
bool samePoints(const QVector<QPointF>& got, const QVector<QPointF>& want, double tol = 1e-9)
{
    if (got.size() != want.size())
        return false;
    for (int i = 0; i < got.size(); ++i)
        if (!(std::abs(got[i].x() - want[i].x()) <= tol && std::abs(got[i].y() - want[i].y()) <= tol))
            return false;
    return true;
}

QString show(const QVector<QPointF>& pts)
{
    QStringList s;
    for (const QPointF& p : pts)
        s << QString("(%1, %2)").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
    return s.join(' ');
}

} // namespace

class TstIntersections : public QObject
{
    Q_OBJECT
private slots:
    void circles_data()
    {
        QTest::addColumn<Algos::Circle>("a");
        QTest::addColumn<Algos::Circle>("b");
        QTest::addColumn<QVector<QPointF>>("points");
        // Circles are given as centre x, centre y, radius. The centres are 8 apart with radii 5,
        // so the chord lies at x = 4 and y = ±√(25 − 16) = ±3. The lower point comes first.
        QTest::newRow("two points") << Algos::Circle{0, 0, 5} << Algos::Circle{8, 0, 5}
                                    << QVector<QPointF>{{4, -3}, {4, 3}};
        QTest::newRow("outside touching")
            << Algos::Circle{0, 0, 2} << Algos::Circle{4, 0, 2} << QVector<QPointF>{{2, 0}};
        // The centre distance 2 equals 5 − 3, so the single touching point (5, 0) is expected
        // twice.
        QTest::newRow("inside touching")
            << Algos::Circle{0, 0, 5} << Algos::Circle{2, 0, 3} << QVector<QPointF>{{5, 0}, {5, 0}};
        QTest::newRow("concentric equal")
            << Algos::Circle{1, 1, 3} << Algos::Circle{1, 1, 3} << QVector<QPointF>{};
        QTest::newRow("concentric") << Algos::Circle{1, 1, 3} << Algos::Circle{1, 1, 2} << QVector<QPointF>{};
        QTest::newRow("apart") << Algos::Circle{0, 0, 1} << Algos::Circle{5, 0, 1} << QVector<QPointF>{};
        QTest::newRow("nested") << Algos::Circle{0, 0, 5} << Algos::Circle{1, 0, 1} << QVector<QPointF>{};
    }
    void circles()
    {
        QFETCH(Algos::Circle, a);
        QFETCH(Algos::Circle, b);
        QFETCH(QVector<QPointF>, points);
        const QVector<QPointF> got = Algos::intersectCircles(a, b);
        QVERIFY2(samePoints(got, points), qPrintable(show(got)));
    }

    void nearTangentCirclesNeverGiveNan()
    {
        // Sweep touching pairs in many directions: whatever rounding does, the result is either
        // no point or finite points at the touching point.
        int touching = 0;
        for (int i = 0; i < 360; ++i) {
            const double a = i * 3.141592653589793 / 180;
            // r1 stays below 0.73, under r2. The outside circle sits r1 + r2 away and the inside
            // one r2 − r1 away, so each pair touches in exact arithmetic.
            const double r1 = 0.37 + i * 1e-3, r2 = 1.91;
            const Algos::Circle c1{1.3, -0.7, r1};
            const Algos::Circle outside{1.3 + (r1 + r2) * std::cos(a), -0.7 + (r1 + r2) * std::sin(a), r2};
            const Algos::Circle inside{1.3 + (r2 - r1) * std::cos(a), -0.7 + (r2 - r1) * std::sin(a), r2};
            for (const Algos::Circle& c2 : {outside, inside}) {
                const QVector<QPointF> pts = Algos::intersectCircles(c1, c2);
                touching += pts.isEmpty() ? 0 : 1;
                for (const QPointF& p : pts) {
                    QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
                    // Every reported point must lie on c1 to within 1e-6.
                    QVERIFY(std::abs(std::hypot(p.x() - 1.3, p.y() + 0.7) - r1) < 1e-6);
                }
            }
        }
        // Of the 720 pairs, more than 360 must report the touching point rather than none.
        QVERIFY(touching > 360);
    }

    void verticalLineWithCircle_data()
    {
        QTest::addColumn<double>("X");
        QTest::addColumn<QVector<QPointF>>("points");
        // The circle is centred at the origin with radius 5. At X = 3 the points are y = ±4,
        // listed upper first. Tangency at X = 5 is expected to give no point.
        QTest::newRow("X 3") << 3.0 << QVector<QPointF>{{3, 4}, {3, -4}};
        QTest::newRow("X -3") << -3.0 << QVector<QPointF>{{-3, 4}, {-3, -4}};
        QTest::newRow("tangent X 5") << 5.0 << QVector<QPointF>{};
        QTest::newRow("outside X 7") << 7.0 << QVector<QPointF>{};
    }
    void verticalLineWithCircle()
    {
        QFETCH(double, X);
        QFETCH(QVector<QPointF>, points);
        QVERIFY(samePoints(Algos::intersectVerticalLineWithCircle(X, {0, 0, 5}), points));
    }

    void lineWithCircle_data()
    {
        QTest::addColumn<double>("k");
        QTest::addColumn<double>("b");
        QTest::addColumn<QVector<QPointF>>("points");
        // Lines are {k, b} for y = kx + b. Here y = 3 meets the radius-5 circle at x = ±4, and
        // tangency at y = 5 gives one point.
        QTest::newRow("y 3") << 0.0 << 3.0 << QVector<QPointF>{{-4, 3}, {4, 3}};
        QTest::newRow("tangent y 5") << 0.0 << 5.0 << QVector<QPointF>{{0, 5}};
        QTest::newRow("miss y 6") << 0.0 << 6.0 << QVector<QPointF>{};
        QTest::newRow("diagonal") << 1.0 << 0.0
                                  << QVector<QPointF>{{-5 / std::sqrt(2.0), -5 / std::sqrt(2.0)},
                                                      {5 / std::sqrt(2.0), 5 / std::sqrt(2.0)}};
    }
    void lineWithCircle()
    {
        QFETCH(double, k);
        QFETCH(double, b);
        QFETCH(QVector<QPointF>, points);
        const QVector<QPointF> got = Algos::intersectLineWithCircle({k, b}, {0, 0, 5});
        QVERIFY2(samePoints(got, points), qPrintable(show(got)));
    }

    void lines()
    {
        // The lines y = x and y = −x + 2 meet at (1, 1). Parallel lines and identical lines both
        // give no point.
        QVERIFY(samePoints(Algos::intersectLines({1, 0}, {-1, 2}), {{1, 1}}));
        QVERIFY(Algos::intersectLines({2, 1}, {2, 3}).isEmpty());
        QVERIFY(Algos::intersectLines({2, 1}, {2, 1}).isEmpty());
        // At x = 2, the line y = 3x − 1 gives y = 5.
        QVERIFY(samePoints(Algos::intersectVerticalLineWithLine(2, {3, -1}), {{2, 5}}));
    }
};

QTEST_GUILESS_MAIN(TstIntersections)
#include "tst_intersections.moc"
