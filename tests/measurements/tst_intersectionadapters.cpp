// Guards the intersections read from measurement objects: the roles found by kind in either
// order, the vertical line's x taken from its second coefficient, and elements without finite
// geometry (same point clicked twice, a circle not yet fitted) meeting nothing.
#include "measurementtestkit.h"

#include "circumfagmeasurement.h"
#include "clicklines.h"
#include "measurementintersections.h"

#include <QtTest>

#include <memory>

using namespace MeasurementTest;

namespace
{

// An element described as text: "C cx cy r", "H y", "V x", "L k b".
std::unique_ptr<Measurement> element(PlotWidget* plot, const QString& description)
{
    // The string is split on single spaces with no count check, so each description must have as
    // many fields as its letter reads.
    const QStringList p = description.split(' ');
    // The token "nan" is mapped to a quiet NaN explicitly, which lets rows describe elements
    // without finite geometry.
    auto num = [&](int i) { return p[i] == "nan" ? std::nan("") : p[i].toDouble(); };
    if (p[0] == "C") {
        // The circle's fields are set directly, with no fitting; a radius of 0 stands for a circle
        // not yet fitted.
        auto* c = new CircumfAGMeasurement(plot, 1);
        c->centreX = num(1);
        c->centreY = num(2);
        c->radius = num(3);
        return std::unique_ptr<Measurement>(c);
    }
    // Horizontal and vertical lines keep their value in the second coefficient, with the first set
    // to 0.
    if (p[0] == "H")
        return std::make_unique<ClickHorizontalLine>(plot, QVector<double>{0, num(1)});
    if (p[0] == "V")
        return std::make_unique<ClickVerticalLine>(plot, QVector<double>{0, num(1)});
    // Any other letter, "L" included, makes the line y = k·x + b. For example, "L 3 -1" at x = 2
    // gives y = 5.
    return std::make_unique<ClickDoubleLine>(plot, QVector<double>{num(1), num(2)});
}

} // namespace

// addColumn needs the list type known to QMetaType.
Q_DECLARE_METATYPE(QList<QPointF>)

class TstIntersectionAdapters : public QObject
{
    Q_OBJECT
private slots:
    void pairs_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QList<QPointF>>("points");
        // With radius 5 and centres 8 apart, x = 4 and y = ±√(25 − 16) = ±3; the point with the
        // lower y comes first.
        QTest::newRow("circles") << "circles"
                                 << "C 0 0 5"
                                 << "C 8 0 5" << QList<QPointF>{{4, -3}, {4, 3}};
        QTest::newRow("circles touching outside") << "circles"
                                                  << "C 0 0 2"
                                                  << "C 4 0 2" << QList<QPointF>{{2, 0}};
        // The centres are 2 apart and 5 − 3 = 2, so the circles touch inside. The touching point
        // is expected twice, while touching outside gives it once.
        QTest::newRow("circles touching inside") << "circles"
                                                 << "C 0 0 5"
                                                 << "C 2 0 3" << QList<QPointF>{{5, 0}, {5, 0}};
        QTest::newRow("concentric") << "circles"
                                    << "C 0 0 5"
                                    << "C 0 0 3" << QList<QPointF>{};
        QTest::newRow("circle not fitted") << "circles"
                                           << "C 0 0 0"
                                           << "C 0 0 3" << QList<QPointF>{};
        // The same two points come back in the same order whichever argument holds the vertical
        // line.
        QTest::newRow("vertical and circle") << "verticalCircle"
                                             << "V 3"
                                             << "C 0 0 5" << QList<QPointF>{{3, 4}, {3, -4}};
        QTest::newRow("circle and vertical") << "verticalCircle"
                                             << "C 0 0 5"
                                             << "V 3" << QList<QPointF>{{3, 4}, {3, -4}};
        // A vertical tangent is expected to give no point, while the horizontal tangent below
        // gives one.
        QTest::newRow("tangent vertical") << "verticalCircle"
                                          << "V 5"
                                          << "C 0 0 5" << QList<QPointF>{};
        // For y = 3 on radius 5, x = ±4, and -4 comes first.
        QTest::newRow("horizontal and circle") << "lineCircle"
                                               << "H 3"
                                               << "C 0 0 5" << QList<QPointF>{{-4, 3}, {4, 3}};
        QTest::newRow("circle and tangent") << "lineCircle"
                                            << "C 0 0 5"
                                            << "H 5" << QList<QPointF>{{0, 5}};
        QTest::newRow("broken line and circle") << "lineCircle"
                                                << "L nan 1"
                                                << "C 0 0 5" << QList<QPointF>{};
        QTest::newRow("vertical and line") << "verticalLine"
                                           << "V 2"
                                           << "L 3 -1" << QList<QPointF>{{2, 5}};
        QTest::newRow("line and vertical") << "verticalLine"
                                           << "L 3 -1"
                                           << "V 2" << QList<QPointF>{{2, 5}};
        QTest::newRow("lines") << "lines"
                               << "L 1 0"
                               << "L -1 2" << QList<QPointF>{{1, 1}};
        QTest::newRow("parallel lines") << "lines"
                                        << "L 2 1"
                                        << "L 2 3" << QList<QPointF>{};
        // The horizontal line's coefficients {0, 2} read as slope 0, intercept 2, so it meets y =
        // x at (2, 2).
        QTest::newRow("horizontal and two-point") << "lines"
                                                  << "H 2"
                                                  << "L 1 0" << QList<QPointF>{{2, 2}};
        QTest::newRow("broken line") << "lines"
                                     << "L nan nan"
                                     << "L 1 0" << QList<QPointF>{};
    }
    void pairs()
    {
        QFETCH(QString, routine);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QList<QPointF>, points);
        // The contour only supplies the plot that the elements are created on.
        ContourPlot c(linePoints(QPointF(0, 0), QPointF(1, 1), 5));
        const auto first = element(&c.plot, a);
        const auto second = element(&c.plot, b);
        QList<QPointF> got;
        // Any routine name not matched here falls through to intersectLines.
        if (routine == "circles")
            got = intersectCircles(first.get(), second.get());
        else if (routine == "verticalCircle")
            got = intersectVerticalLineWithCircle(first.get(), second.get());
        else if (routine == "lineCircle")
            got = intersectLineWithCircle(first.get(), second.get());
        else if (routine == "verticalLine")
            got = intersectVerticalLineWithLine(first.get(), second.get());
        else
            got = intersectLines(first.get(), second.get());
        // The sizes are compared first so the indexed loop stays in range. The points are then
        // matched in order, within 1e-9.
        QCOMPARE(got.size(), points.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i].x() - points[i].x()) < 1e-9 &&
                         std::abs(got[i].y() - points[i].y()) < 1e-9,
                     qPrintable(QString("%1: (%2, %3)").arg(i).arg(got[i].x()).arg(got[i].y())));
    }
};

// The elements are built on a plot widget, which needs the application object that QTEST_MAIN
// creates.
QTEST_MAIN(TstIntersectionAdapters)
#include "tst_intersectionadapters.moc"
