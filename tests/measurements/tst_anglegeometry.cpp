// Guards against wrong angles from two fitted lines (sector chosen by the cursor), seconds that
// are truncated instead of rounded in the degrees-minutes-seconds text, a wrong nominal angle,
// and a label element off the drawn arc (a leader ending in empty space).
#include "anglegeometry.h"
#include "constants.h"

#include <QLineF>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace AngleGeometry;

// Runs the angle geometry as plain functions of numbers and points, with no plot or widget, so
// each expected value below can be checked by hand.
class TstAngleGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Each line is y = s·x + c, and the expected vertex solves s1·x + c1 = s2·x + c2.
    void lineIntersection_data()
    {
        QTest::addColumn<double>("s1");
        QTest::addColumn<double>("c1");
        QTest::addColumn<double>("s2");
        QTest::addColumn<double>("c2");
        QTest::addColumn<QPointF>("vertex");
        QTest::newRow("cross at origin") << 1.0 << 0.0 << -1.0 << 0.0 << QPointF(0, 0);
        // 0.5x + 1 = 2x − 2 gives 1.5x = 3, so x = 2 and y = 2.
        QTest::newRow("offset lines") << 0.5 << 1.0 << 2.0 << -2.0 << QPointF(2, 2);
        // y = 3 meets y = 4x − 1 where 4x = 4, so at (1, 3).
        QTest::newRow("horizontal and steep") << 0.0 << 3.0 << 4.0 << -1.0 << QPointF(1, 3);
    }
    void lineIntersection()
    {
        QFETCH(double, s1);
        QFETCH(double, c1);
        QFETCH(double, s2);
        QFETCH(double, c2);
        QFETCH(QPointF, vertex);
        const QPointF v = AngleGeometry::lineIntersection(s1, c1, s2, c2);
        QCOMPARE(v.x(), vertex.x());
        QCOMPARE(v.y(), vertex.y());
    }

    // y = x and y = x + 2 never meet, so only a non-finite coordinate is asked of the vertex, not
    // any particular infinity or NaN.
    void parallelLinesHaveNoFiniteVertex()
    {
        const QPointF v = AngleGeometry::lineIntersection(1.0, 0.0, 1.0, 2.0);
        QVERIFY(!std::isfinite(v.x()) || !std::isfinite(v.y()));
        // Fits of parallel data differ in the last bits: still parallel.
        QVERIFY(parallelSlopes(1.0, 1.0000000000000002));
        // A relative difference of 1e-12 at −2e6 counts as parallel, yet 0 against 1e-6 does not,
        // so any absolute threshold of 1e-6 or more fails here.
        QVERIFY(parallelSlopes(-2e6, -2e6 * (1 + 1e-12)));
        QVERIFY(!parallelSlopes(1.0, 1.001));
        QVERIFY(!parallelSlopes(0.0, 1e-6));
    }

    // Second direction: a slope, or the horizontal / vertical of the one-segment angles.
    void angleFacingCursor_data()
    {
        QTest::addColumn<double>("s1");
        QTest::addColumn<QVector2D>("d2");
        QTest::addColumn<QPointF>("vertex");
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<double>("angle");
        const QPointF o(0, 0);
        // Legs at 45° and 135° from the origin: both cursors lie in a right-angled sector, so both
        // rows give 90.
        QTest::newRow("1/-1, cursor above") << 1.0 << slopeDirection(-1) << o << QPointF(0, 5) << 90.0;
        QTest::newRow("1/-1, cursor right") << 1.0 << slopeDirection(-1) << o << QPointF(5, 0) << 90.0;
        // Slope 0.5 lies at 26.565° and slope 2 at 63.435°; the cursor (5, 6) at 50.2° falls
        // between them, so the angle is their 36.870° difference.
        QTest::newRow("0.5/2, cursor between")
            << 0.5 << slopeDirection(2) << o << QPointF(5, 6) << 36.869897645844;
        // The cursor (5, −4) at −38.7° lies in the neighbouring sector, which gives the supplement
        // 180 − 36.870 = 143.130.
        QTest::newRow("0.5/2, beyond one line")
            << 0.5 << slopeDirection(2) << o << QPointF(5, -4) << 143.130102354156;
        QTest::newRow("flat against horizontal")
            << 0.0 << QVector2D(1, 0) << QPointF(3, 2) << QPointF(1, 7) << 0.0;
        QTest::newRow("flat against vertical")
            << 0.0 << QVector2D(0, 1) << QPointF(3, 2) << QPointF(1, 7) << 90.0;
        // The cursor (5, 1) at 11.3° lies between the horizontal and the 45° leg.
        QTest::newRow("slope 1 against horizontal") << 1.0 << QVector2D(1, 0) << o << QPointF(5, 1) << 45.0;
        QTest::newRow("slope 1 against vertical, far side")
            << 1.0 << QVector2D(0, 1) << o << QPointF(-5, 1) << 135.0;
    }
    void angleFacingCursor()
    {
        QFETCH(double, s1);
        QFETCH(QVector2D, d2);
        QFETCH(QPointF, vertex);
        QFETCH(QPointF, cursor);
        QFETCH(double, angle);
        const AngleShape s = angleShape(vertex, slopeDirection(s1), d2, cursor);
        // Directions are single precision.
        QVERIFY2(std::abs(s.angle - angle) < 1e-5, qPrintable(QString::number(s.angle, 'g', 15)));
    }

    // Slopes 1 and -1 meet at the origin; the cursor at (0, 5) faces the upper sector.
    void shapeOfRightAngle()
    {
        const AngleShape s = angleShape(QPointF(0, 0), slopeDirection(1), slopeDirection(-1), QPointF(0, 5));
        QCOMPARE(AngleGeometry::angleText(s.angle, false), QStringLiteral("90° 0' 0''"));
        QCOMPARE(AngleGeometry::nominalAngle(s.angle), 90.0);
        // The radius is the cursor's distance from the vertex, and the arc's box spans ±radius
        // around the vertex.
        QCOMPARE(s.radius, 5.0f);
        QCOMPARE(s.arcTopLeft, QPointF(-5, -5));
        QCOMPARE(s.arcBottomRight, QPointF(5, 5));
        // From 45° (the first leg) counter-clockwise over 90° to 135°.
        QCOMPARE(s.startAngle16, 45 * 16);
        QVERIFY(std::abs(s.spanAngle16 - 90 * 16) <= 1);
        const double k = std::sqrt(0.5);
        // As expected here, each leg runs from 1 unit behind the vertex to 0.5 past the arc, 5.5
        // along its direction.
        QVERIFY(std::abs(s.firstLegTo.x() - 5.5 * k) < 1e-5 && std::abs(s.firstLegTo.y() - 5.5 * k) < 1e-5);
        QVERIFY(std::abs(s.firstLegFrom.x() + 1.0 * k) < 1e-5 &&
                std::abs(s.firstLegFrom.y() + 1.0 * k) < 1e-5);
        // The second leg was turned towards the cursor: it ends up-left.
        QVERIFY(std::abs(s.secondLegTo.x() + 5.5 * k) < 1e-5 && std::abs(s.secondLegTo.y() - 5.5 * k) < 1e-5);
    }

    // The label's element lies on the arc as drawn: at the cursor inside the angle's sector, at
    // the arc's nearer end for a cursor outside it (both lines still turned towards it).
    void arcPointNearTheCursor_data()
    {
        QTest::addColumn<double>("cursorDegrees");
        QTest::addColumn<double>("expectedDegrees");
        QTest::newRow("inside the sector") << 45.0 << 45.0;
        // Legs at 26.57° and 63.43° around (1, 2): a cursor at 80° lies past the second leg, so
        // the point is the arc's end at atan 2.
        QTest::newRow("past the second leg") << 80.0 << std::atan(2.0) * 180 / M_PI;
        // A cursor at 10° lies before the first leg, so the point is the arc's start at atan 0.5.
        QTest::newRow("before the first leg") << 10.0 << std::atan(0.5) * 180 / M_PI;
    }
    void arcPointNearTheCursor()
    {
        QFETCH(double, cursorDegrees);
        QFETCH(double, expectedDegrees);
        const QPointF vertex(1, 2);
        auto onCircle = [&](double degrees) {
            return vertex + 5.0 * QPointF(std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180));
        };
        const QPointF cursor = onCircle(cursorDegrees);
        const AngleShape s = angleShape(vertex, slopeDirection(0.5), slopeDirection(2), cursor);
        const QPointF p = AngleGeometry::arcPointNear(vertex, s, cursor);
        const QPointF expected = onCircle(expectedDegrees);
        QVERIFY2(QLineF(p, expected).length() < 0.01, qPrintable(QString("%1 %2").arg(p.x()).arg(p.y())));
    }

    void cursorOnVertexGivesFiniteShape()
    {
        // The cursor lies on the vertex, so there is no direction towards it; the shape must still
        // come out finite, with a zero radius.
        const AngleShape s = angleShape(QPointF(1, 1), slopeDirection(0.5), slopeDirection(2), QPointF(1, 1));
        QCOMPARE(s.radius, 0.0f);
        QVERIFY(std::isfinite(s.angle));
        QVERIFY(std::isfinite(s.firstLegTo.x()) && std::isfinite(s.secondLegTo.y()));
    }

    void angleText_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<bool>("inDegrees");
        QTest::addColumn<QString>("text");
        QTest::newRow("half degree") << 45.5 << false << "45° 30' 0''";
        QTest::newRow("quarter degree") << 90.25 << false << "90° 15' 0''";
        // 0.2 · 60 lands just under 12 in floating point, so truncating would show 11' 59''.
        QTest::newRow("10.2 rounds up to whole seconds") << 10.2 << false << "10° 12' 0''";
        // 29.99999° is 29° 59' 59.964'', whose seconds round to 60 and carry through the minutes
        // into 30°.
        QTest::newRow("carry into degrees") << 29.99999 << false << "30° 0' 0''";
        QTest::newRow("just under 90") << 89.9999999999 << false << "90° 0' 0''";
        // 59.6 seconds round to 60, which carries into one more minute.
        QTest::newRow("59.6 seconds carry into minutes") << 1.0 + 59.6 / 3600 << false << "1° 1' 0''";
        // 0.869897645844 · 60 = 52.1939 minutes, and 0.1939 · 60 = 11.63 seconds, which rounds to
        // 12.
        QTest::newRow("seconds kept") << 36.869897645844 << false << "36° 52' 12''";
        QTest::newRow("zero") << 0.0 << false << "0° 0' 0''";
        // The decimal form always keeps four places, even for 45.5.
        QTest::newRow("decimal") << 36.869897645844 << true << "36.8699°";
        QTest::newRow("decimal half") << 45.5 << true << "45.5000°";
        // A NaN angle gives the shared no-value text in both formats.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << noValueText;
        QTest::newRow("NaN decimal") << std::numeric_limits<double>::quiet_NaN() << true << noValueText;
    }
    void angleText()
    {
        QFETCH(double, degrees);
        QFETCH(bool, inDegrees);
        QFETCH(QString, text);
        QCOMPARE(AngleGeometry::angleText(degrees, inDegrees), text);
    }

    void nominalAngle_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("nominal");
        // 10 is expected at 45 rather than 0, while 0 itself stays 0.
        QTest::newRow("10") << 10.0 << 45.0;
        QTest::newRow("100") << 100.0 << 90.0;
        // 157.5 is 22.5 from both 135 and 180, and the earlier candidate wins.
        QTest::newRow("157.5: first of two equal") << 157.5 << 135.0;
        // The distances 22.7 to 135 and 22.3 to 180 both truncate to 22, so this is a tie as well,
        // and 135 wins.
        QTest::newRow("157.7: truncated best distance") << 157.7 << 135.0;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("170") << 170.0 << 180.0;
        QTest::newRow("exact 90") << 90.0 << 90.0;
    }
    void nominalAngle()
    {
        QFETCH(double, value);
        QFETCH(double, nominal);
        QCOMPARE(AngleGeometry::nominalAngle(value), nominal);
    }
};

// No application object is created, so nothing tested here may need one.
QTEST_APPLESS_MAIN(TstAngleGeometry)
#include "tst_anglegeometry.moc"
