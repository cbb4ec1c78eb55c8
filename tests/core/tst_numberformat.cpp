// Guards against numbers the operator misreads: exponent forms ("1.068e+06"), the comma of one
// view against the point of another, "-0.0000", a NaN written as a value, and a length whose
// decimals do not follow its unit (four in mm but also four in nm); "3 точек".
#include "numberformat.h"

#include "constants.h"

#include <QtTest>

#include <limits>

class TstNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    // The Russian locale writes a decimal comma and groups digits, so each point and each
    // ungrouped number expected below shows the formatter does not follow the default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void fixedText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("point, not comma") << 2.5 << 1 << "2.5";
        QTest::newRow("large, no exponent") << 1068000.0 << 0 << "1068000";
        QTest::newRow("huge, no exponent") << 5e7 << 0 << "50000000";
        QTest::newRow("tiny, no exponent") << 4e-10 << 4 << "0.0000";
        // -0.00001 rounds to zero at four decimals, and the sign must go with it rather than print
        // as "-0.0000".
        QTest::newRow("negative zero") << -0.00001 << 4 << "0.0000";
        QTest::newRow("negative kept") << -1.25 << 2 << "-1.25";
        QTest::newRow("no group separator") << 1840980.5 << 1 << "1840980.5";
        // Negative decimals count as zero: 3.7 rounds to 4.
        QTest::newRow("negative decimals are none") << 3.7 << -2 << "4";
    }
    void fixedText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(fixedNumberText(value, decimals), expected);
    }

    void notFinite()
    {
        // NaN and infinity both give the shared noValueText, never "nan" or "inf", in any unit.
        QCOMPARE(fixedNumberText(std::numeric_limits<double>::quiet_NaN(), 4), noValueText);
        QCOMPARE(lengthText(std::numeric_limits<double>::infinity(), DisplayUnit(DisplayUnit::Nanometre)),
                 noValueText);
    }

    void lengthFollowsUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("mmDecimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // mmDecimals counts decimals in millimetres and each step of 1000 takes three off, down to
        // none: 4 in mm gives 1 in µm and 0 in nm (1840980.5 shows as 1840981), while 6 gives 6, 3
        // and 0. The suffix follows with no space.
        QTest::newRow("mm 4") << 0 << 4 << 1.19704 << "1.1970мм";
        QTest::newRow("µm 4") << 1 << 4 << 1197.04 << "1197.0мкм";
        QTest::newRow("nm 4") << 2 << 4 << 1840980.5 << "1840981нм";
        QTest::newRow("mm 6") << 0 << 6 << 0.0005 << "0.000500мм";
        QTest::newRow("µm 6") << 1 << 6 << 0.5 << "0.500мкм";
        QTest::newRow("nm 6") << 2 << 6 << 500.0 << "500нм";
    }
    void lengthFollowsUnit()
    {
        QFETCH(int, unit);
        QFETCH(int, mmDecimals);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(lengthText(value, DisplayUnit::fromSetting(unit), mmDecimals), expected);
    }

    void decimalsOfStep_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        QTest::newRow("5") << 5.0 << 0;
        QTest::newRow("1000") << 1000.0 << 0;
        QTest::newRow("0.25") << 0.25 << 2;
        QTest::newRow("0.0005") << 0.0005 << 4;
        // 0.3 - 0.2 is slightly under 0.1 as a double, so counting its raw digits would give far
        // more than the one decimal expected.
        QTest::newRow("0.1 from sums") << (0.3 - 0.2) << 1;
        // A zero or NaN step gives 0 decimals rather than an endless or undefined count.
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void decimalsOfStep()
    {
        QFETCH(double, step);
        QFETCH(int, decimals);
        QCOMPARE(decimalsForStep(step), decimals);
    }

    void pluralAgrees_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // Ending in 1 but not 11 takes the first form; ending in 2 to 4 but not 12 to 14 the
        // second; everything else, including 0, 11 to 14 and 111, the third.
        for (int n : {1, 21, 101})
            QTest::newRow(qPrintable(QString::number(n))) << n << "точка";
        for (int n : {2, 3, 4, 22, 34})
            QTest::newRow(qPrintable(QString::number(n))) << n << "точки";
        for (int n : {0, 5, 11, 12, 14, 20, 50, 111})
            QTest::newRow(qPrintable(QString::number(n))) << n << "точек";
    }
    void pluralAgrees()
    {
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(russianPlural(n, "точка", "точки", "точек"), expected);
    }
};

QTEST_GUILESS_MAIN(TstNumberFormat)
#include "tst_numberformat.moc"
