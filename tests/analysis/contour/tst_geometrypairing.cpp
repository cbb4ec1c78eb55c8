// Guards the pairing of finished geometry elements by name (which intersection a pair gets,
// in either order) and the equidistant coefficients of the three line kinds.
#include "geometrypairing.h"

#include <QtTest>

Q_DECLARE_METATYPE(PairRule)

class TestGeometryPairing : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<PairRule>("rule");
        const QString circle = "Окружность", h = "Горизонтальная прямая", v = "Вертикальная прямая",
                      two = "Прямая по двум точкам", thread = "Средний диаметр";
        QTest::newRow("circle circle") << circle << circle << PairRule::Circles;
        QTest::newRow("circle horizontal") << circle << h << PairRule::LineWithCircle;
        QTest::newRow("two-point circle") << two << circle << PairRule::LineWithCircle;
        QTest::newRow("thread circle") << thread << circle << PairRule::LineWithCircle;
        QTest::newRow("vertical circle") << v << circle << PairRule::VerticalLineWithCircle;
        QTest::newRow("circle vertical") << circle << v << PairRule::VerticalLineWithCircle;
        QTest::newRow("vertical horizontal") << v << h << PairRule::VerticalLineWithLine;
        QTest::newRow("thread vertical") << thread << v << PairRule::VerticalLineWithLine;
        QTest::newRow("two-point horizontal") << two << h << PairRule::Lines;
        QTest::newRow("two-point two-point") << two << two << PairRule::Lines;
        QTest::newRow("thread two-point") << thread << two << PairRule::Lines;
        QTest::newRow("horizontal thread") << h << thread << PairRule::Lines;
        QTest::newRow("two horizontals") << h << h << PairRule::None;
        QTest::newRow("two verticals") << v << v << PairRule::None;
        QTest::newRow("two threads") << thread << thread << PairRule::None;
        QTest::newRow("point and circle") << "Точка на трассе" << circle << PairRule::None;
        QTest::newRow("text and line") << "Текст" << h << PairRule::None;
    }
    void rules()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(PairRule, rule);
        QCOMPARE(pairRule(a, b), rule);
    }

    void equidistants()
    {
        QVERIFY(hasEquidistant(22) && hasEquidistant(23) && hasEquidistant(24));
        QVERIFY(!hasEquidistant(20) && !hasEquidistant(27) && !hasEquidistant(6));
        const LineCoefficients moved = equidistantCoefficients({0.0, 2.0}, -0.5);
        QCOMPARE(moved.first, 0.0);
        QCOMPARE(moved.second, 1.5);
        const LineCoefficients sloped = equidistantCoefficients({2.0, 1.0}, 3.0);
        QCOMPARE(sloped.first, 2.0);
        QCOMPARE(sloped.second, 4.0);
    }
};

QTEST_APPLESS_MAIN(TestGeometryPairing)
#include "tst_geometrypairing.moc"
