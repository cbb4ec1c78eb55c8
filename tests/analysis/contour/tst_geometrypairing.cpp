// Guards the pairing of finished geometry elements by their kind (which intersection a pair of
// tool types gets, in either order, whatever labels the tools show) and the equidistant
// coefficients of the three line kinds.
#include "geometrypairing.h"

#include <QtTest>

// Registering PairRule as a metatype lets it be a column type in rules_data and be read back with
// QFETCH.
Q_DECLARE_METATYPE(PairRule)

class TestGeometryPairing : public QObject
{
    Q_OBJECT

private slots:
    void kindsOfTheTools()
    {
        QCOMPARE(geometryKind(M_CIRCUMF_AG), GeometryKind::Circle);
        QCOMPARE(geometryKind(M_CIRCUMF_AG_SPECIFIED), GeometryKind::Circle);
        QCOMPARE(geometryKind(M_CLICK_HORIZONTAL_LINE), GeometryKind::HorizontalLine);
        QCOMPARE(geometryKind(M_CLICK_VERTICAL_LINE), GeometryKind::VerticalLine);
        QCOMPARE(geometryKind(M_CLICK_DOUBLE_LINE), GeometryKind::TwoPointLine);
        QCOMPARE(geometryKind(M_THREAD), GeometryKind::MeanLine);
        // Every other type, the radius tools and the mean diameter among them, is no element.
        const QSet<int> elements{M_CIRCUMF_AG,          M_CIRCUMF_AG_SPECIFIED, M_CLICK_HORIZONTAL_LINE,
                                 M_CLICK_VERTICAL_LINE, M_CLICK_DOUBLE_LINE,    M_THREAD};
        // The loop checks every integer from -1 through one past M_NONE, so values just outside
        // the tool range must also map to GeometryKind::None.
        for (int type = -1; type <= M_NONE + 1; ++type)
            if (!elements.contains(type))
                QVERIFY2(geometryKind(type) == GeometryKind::None, qPrintable(QString::number(type)));
    }

    // Each row gives two raw tool types and the rule expected once both are turned into kinds.
    void rules_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<PairRule>("rule");
        const int circle = M_CIRCUMF_AG, given = M_CIRCUMF_AG_SPECIFIED, h = M_CLICK_HORIZONTAL_LINE,
                  v = M_CLICK_VERTICAL_LINE, two = M_CLICK_DOUBLE_LINE, thread = M_THREAD;
        // A circle with a given radius counts as a plain circle, so it pairs with an ordinary
        // circle as Circles.
        QTest::newRow("circle circle") << circle << circle << PairRule::Circles;
        QTest::newRow("circle given-radius circle") << circle << given << PairRule::Circles;
        QTest::newRow("circle horizontal") << circle << h << PairRule::LineWithCircle;
        QTest::newRow("two-point circle") << two << circle << PairRule::LineWithCircle;
        QTest::newRow("thread given-radius circle") << thread << given << PairRule::LineWithCircle;
        // The vertical line and circle rows give both orders, so pairRule must return the same
        // rule whichever argument holds the vertical line.
        QTest::newRow("vertical circle") << v << circle << PairRule::VerticalLineWithCircle;
        QTest::newRow("circle vertical") << circle << v << PairRule::VerticalLineWithCircle;
        QTest::newRow("vertical horizontal") << v << h << PairRule::VerticalLineWithLine;
        // The thread is a mean line, and with a vertical line it gets the vertical-line rule, not
        // Lines.
        QTest::newRow("thread vertical") << thread << v << PairRule::VerticalLineWithLine;
        QTest::newRow("two-point horizontal") << two << h << PairRule::Lines;
        QTest::newRow("two-point two-point") << two << two << PairRule::Lines;
        QTest::newRow("thread two-point") << thread << two << PairRule::Lines;
        QTest::newRow("horizontal thread") << h << thread << PairRule::Lines;
        // Two lines of the same fixed direction get no rule, yet two two-point lines above get
        // Lines.
        QTest::newRow("two horizontals") << h << h << PairRule::None;
        QTest::newRow("two verticals") << v << v << PairRule::None;
        QTest::newRow("two threads") << thread << thread << PairRule::None;
        // A tool whose kind is None gives no rule even beside a circle.
        QTest::newRow("point and circle") << int(M_CLICK_POINT) << circle << PairRule::None;
        QTest::newRow("text and line") << int(M_TEXT_PLACEMENT) << h << PairRule::None;
        QTest::newRow("radius and vertical") << int(M_REGULAR_RADIUS) << v << PairRule::None;
        QTest::newRow("mean diameter and circle") << int(M_AVG_DIAMETER) << circle << PairRule::None;
    }
    void rules()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(PairRule, rule);
        // The type goes through geometryKind before pairRule, so the result depends only on the
        // two kinds.
        QCOMPARE(pairRule(geometryKind(a), geometryKind(b)), rule);
    }

    void equidistants()
    {
        // Only the horizontal, vertical and two-point line tools have an equidistant.
        QVERIFY(hasEquidistant(M_CLICK_HORIZONTAL_LINE) && hasEquidistant(M_CLICK_VERTICAL_LINE) &&
                hasEquidistant(M_CLICK_DOUBLE_LINE));
        QVERIFY(!hasEquidistant(M_CIRCUMF_AG) && !hasEquidistant(M_THREAD) &&
                !hasEquidistant(M_REGULAR_RADIUS) && !hasEquidistant(M_NONE) && !hasEquidistant(-1));
        // In both cases the first coefficient is kept and the offset is added to the second: 2 +
        // (-0.5) = 1.5 here, and 1 + 3 = 4 below.
        const LineCoefficients moved = equidistantCoefficients({0.0, 2.0}, -0.5);
        QCOMPARE(moved.first, 0.0);
        QCOMPARE(moved.second, 1.5);
        const LineCoefficients sloped = equidistantCoefficients({2.0, 1.0}, 3.0);
        QCOMPARE(sloped.first, 2.0);
        QCOMPARE(sloped.second, 4.0);
    }
};

// QTEST_APPLESS_MAIN builds no application object, which is enough here because only free
// functions are tested.
QTEST_APPLESS_MAIN(TestGeometryPairing)
#include "tst_geometrypairing.moc"
