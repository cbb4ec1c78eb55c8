// Guards how the extra geometry writes what it measured: the unit's decimals and suffix, no
// "-0.0000", no exponent, and "неизвестно" for a number that is not one.
#include "geometrytext.h"

#include <QtTest>

#include <cmath>

// Each data slot builds the rows and its matching slot runs once per row, reading the columns by
// name and type, so every QFETCH must match an addColumn exactly.
class TestGeometryText : public QObject
{
    Q_OBJECT

private slots:
    void points_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("mm") << 5.0 << 1.5 << 0 << "5.0000; 1.5000мм";
        // Both values round to -0.0000 at four decimals, and the expected text drops the minus
        // sign.
        QTest::newRow("no minus zero") << -0.00001 << -0.00004 << 0 << "0.0000; 0.0000мм";
        // Unit 1 writes one decimal: 5000.04 becomes 5000.0 and -1500.06 becomes -1500.1.
        QTest::newRow("µm") << 5000.04 << -1500.06 << 1 << "5000.0; -1500.1мкм";
        // With general formatting, 5e9 would print with an exponent; here it must be plain digits
        // with no decimals.
        QTest::newRow("nm, no exponent") << 5e9 << 1.5e6 << 2 << "5000000000; 1500000нм";
        // A NaN in x alone replaces the whole text, so y is never printed.
        QTest::newRow("not a number") << std::nan("") << 1.0 << 0 << "неизвестно";
    }
    void points()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, unit);
        QFETCH(QString, text);
        QCOMPARE(pointText(QPointF(x, y), DisplayUnit::fromSetting(unit)), text);
    }

    void lines_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<double>("c0");
        QTest::addColumn<double>("c1");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        // A horizontal line ignores c0 and writes c1 as the y value.
        QTest::newRow("horizontal") << int(LineForm::Horizontal) << 0.0 << 1.5 << 0 << "y = 1.5000мм";
        QTest::newRow("horizontal µm") << int(LineForm::Horizontal) << 0.0 << 1500.0 << 1 << "y = 1500.0мкм";
        QTest::newRow("vertical") << int(LineForm::Vertical) << 0.0 << -2.0 << 0 << "x = -2.0000мм";
        QTest::newRow("vertical, tilted")
            << int(LineForm::Vertical) << 0.1 << 2.0 << 0 << "x = 0.100000·y + 2.0000мм";
        QTest::newRow("slanted") << int(LineForm::Slanted) << 0.5 << -1.2 << 0 << "y = 0.500000·x - 1.2000мм";
        // The rounded offset is written as "+ 0.0000", so its sign does not come from the raw
        // -0.00001.
        QTest::newRow("slanted through zero")
            << int(LineForm::Slanted) << -2.0 << -0.00001 << 0 << "y = -2.000000·x + 0.0000мм";
        QTest::newRow("not finite") << int(LineForm::Slanted) << std::nan("") << 1.0 << 0 << "неизвестно";
    }
    void lines()
    {
        QFETCH(int, form);
        QFETCH(double, c0);
        QFETCH(double, c1);
        QFETCH(int, unit);
        QFETCH(QString, text);
        // The form is stored as int and cast back, so the column needs no metatype of its own.
        QCOMPARE(lineText(LineForm(form), c0, c1, DisplayUnit::fromSetting(unit)), text);
    }
};

// No application object is created, because the text functions need none.
QTEST_APPLESS_MAIN(TestGeometryText)
#include "tst_geometrytext.moc"
