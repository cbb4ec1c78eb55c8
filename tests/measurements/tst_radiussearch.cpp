// Guards against a given-radius circle that lands in the wrong place, and against the compass
// and touch searches looping for ever (a wall beside the circle, collinear points, NaN starts).
#include "curvaturesearch.h"
#include "geometry.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace CurvatureSearch;

namespace
{
const double pi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<QPointF> arc(double cx, double cy, double r, double from, double to, int n)
{
    std::vector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / (n - 1);
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

std::vector<QPointF> line(double x0, double x1, double y, int n)
{
    std::vector<QPointF> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(x0 + (x1 - x0) * i / (n - 1), y);
    return pts;
}

bool near(QPointF a, QPointF b, double tol)
{
    return std::abs(a.x() - b.x()) < tol && std::abs(a.y() - b.y()) < tol;
}

QPointF fittedCentre(const std::vector<QPointF>& pts)
{
    double c[2];
    double r;
    Algos::hyperCircleFit(pts.data(), pts.data() + pts.size(), c, &r);
    return QPointF(c[0], c[1]);
}
} // namespace

class TstRadiusSearch : public QObject
{
    Q_OBJECT
private slots:
    void fitErrorAndClearance()
    {
        const auto pts = arc(3, -2, 5, 0, pi, 7);
        QVERIFY(fitError(pts, QPointF(3, -2), 5) < 1e-12);
        QVERIFY(std::abs(fitError(pts, QPointF(3, -2), 4) - 7.0) < 1e-12);
        QVERIFY(allPointsOutside({}, QPointF(0, 0), 1));
        QVERIFY(allPointsOutside(pts, QPointF(3, -2), 4.9));
        // A point exactly at the radius is not outside.
        QVERIFY(!allPointsOutside(pts, QPointF(3, -2), 5));
    }

    void compassFindsTheCircleOfTheArc()
    {
        const auto pts = arc(3, -2, 5, 0.2, 2.5, 200);
        const QPointF c = searchCircleCentre(pts, QPointF(3.4, -1.7), 5);
        QVERIFY2(near(c, QPointF(3, -2), 1e-3), qPrintable(QString("%1 %2").arg(c.x()).arg(c.y())));
    }

    // Start above or below the profile; the circle ends resting on it, clear of every point.
    void touch_data()
    {
        QTest::addColumn<bool>("bumpUp");
        QTest::addColumn<double>("restingY");
        // Points above the centre (a bump over it): the circle rises until it touches from below.
        QTest::newRow("points mostly above") << true << 3.0;
        // Points below the centre (a hollow under it): the circle sinks until it rests on them.
        QTest::newRow("points mostly below") << false << -3.0;
    }
    void touch()
    {
        QFETCH(bool, bumpUp);
        QFETCH(double, restingY);
        const auto pts =
            bumpUp ? arc(0, 0, 5, 0.3, pi - 0.3, 301) : arc(0, 0, 5, pi + 0.3, 2 * pi - 0.3, 301);
        const QPointF c = touchCircleToProfile(pts, QPointF(0, 0), 2);
        QVERIFY2(std::abs(c.x()) == 0.0, "the touch moves vertically only");
        QVERIFY2(std::abs(c.y() - restingY) < 1e-3, qPrintable(QString::number(c.y())));
        QVERIFY(allPointsOutside(pts, c, 2));
    }

    void equalCountsKeepTheStart()
    {
        std::vector<QPointF> pts = {QPointF(-1, 1), QPointF(1, 1), QPointF(-1, -1), QPointF(1, -1)};
        QCOMPARE(touchCircleToProfile(pts, QPointF(0, 0), 3), QPointF(0, 0));
    }

    // The whole road from a fit: a bump of radius 5 with a circle of radius 2 rests under it.
    void placeUnderABump()
    {
        const auto pts = arc(0, 0, 5, 0.5, pi - 0.5, 400);
        QPointF c(kNaN, kNaN);
        QVERIFY(placeCircle(pts, fittedCentre(pts), 2, &c));
        QVERIFY(std::isfinite(c.x()) && std::isfinite(c.y()));
        QVERIFY(allPointsOutside(pts, c, 2));
        // Touching: the nearest point is within a hair of the radius.
        double nearest = 1e300;
        for (const QPointF& p : pts)
            nearest = std::min(nearest, std::hypot(p.x() - c.x(), p.y() - c.y()));
        QVERIFY2(nearest - 2 < 1e-3, qPrintable(QString::number(nearest)));
    }

    // Inputs on which the searches used to run for ever or start from NaN.
    void boundedOnDegenerateInput()
    {
        // A wall beside the circle, most points below its centre: never touches, keeps its start.
        std::vector<QPointF> wall;
        for (int i = 0; i < 2000; ++i)
            wall.emplace_back(10.0, -i * 0.05);
        QCOMPARE(touchCircleToProfile(wall, QPointF(0, 0), 1), QPointF(0, 0));

        // Collinear points: the fit is not finite, the circle rests on the line from the centroid.
        const auto flat = line(-5, 5, 0, 101);
        const QPointF fit = fittedCentre(flat);
        QVERIFY(!std::isfinite(fit.x()) || !std::isfinite(fit.y()) || std::abs(fit.y()) > 1e6);
        QPointF c(kNaN, kNaN);
        QVERIFY(placeCircle(flat, QPointF(kNaN, kNaN), 1, &c));
        QVERIFY2(std::abs(std::abs(c.y()) - 1) < 1e-3, qPrintable(QString::number(c.y())));
        QVERIFY(std::isfinite(c.x()));

        // A rough, nearly straight stretch: the fit is finite but far away; the circle still
        // comes to rest on the stretch, clear of it and touching it.
        std::vector<QPointF> rough;
        for (int i = 0; i <= 400; ++i) {
            const double x = -5 + i * 0.025;
            rough.emplace_back(x, 1e-6 * x * x + 1e-5 * std::sin(31 * x));
        }
        const QPointF far = fittedCentre(rough);
        QVERIFY2(std::isfinite(far.y()) && std::abs(far.y()) > 100, qPrintable(QString::number(far.y())));
        QVERIFY(placeCircle(rough, far, 1, &c));
        QVERIFY(allPointsOutside(rough, c, 1));
        double nearest = 1e300;
        for (const QPointF& p : rough)
            nearest = std::min(nearest, std::hypot(p.x() - c.x(), p.y() - c.y()));
        QVERIFY2(nearest - 1 < 1e-3 && std::abs(c.x()) < 5,
                 qPrintable(QString("%1 %2").arg(c.x()).arg(c.y())));

        // A NaN start or radius moves nothing and places nothing.
        const auto pts = arc(0, 0, 5, 0, pi, 50);
        const QPointF bad(kNaN, 1);
        const QPointF s = searchCircleCentre(pts, bad, 2);
        QVERIFY(std::isnan(s.x()));
        QVERIFY(std::isnan(touchCircleToProfile(pts, bad, 2).x()));
        QPointF untouched(7, 7);
        QVERIFY(!placeCircle(pts, QPointF(0, 0), kNaN, &untouched));
        QVERIFY(!placeCircle(pts, QPointF(0, 0), 0, &untouched));
        QVERIFY(!placeCircle(pts, QPointF(0, 0), -1, &untouched));
        QVERIFY(!placeCircle({}, QPointF(0, 0), 1, &untouched));
        QCOMPARE(untouched, QPointF(7, 7));

        // No points: every probe ties, the compass stops after its bounded moves.
        const QPointF none = searchCircleCentre({}, QPointF(0, 0), 1);
        QVERIFY(std::isfinite(none.x()) && std::isfinite(none.y()));
    }
};

QTEST_APPLESS_MAIN(TstRadiusSearch)
#include "tst_radiussearch.moc"
