// Guards against a wrong or reordered profile-parameter table, cut-off table or trace-type names.
#include "constants.h"

#include <QtTest>

class TestConstants : public QObject
{
    Q_OBJECT
private slots:
    void paramNames()
    {
        // The table must be a map keyed 0 … 40 with no gap at either end; names are then
        // spot-checked at several keys, so a table shifted or reordered by one key fails.
        QCOMPARE(profileParamNames.size(), 41);
        QCOMPARE(profileParamNames.firstKey(), 0);
        QCOMPARE(profileParamNames.lastKey(), 40);
        QCOMPARE(profileParamNames.value(0), QString("Ra"));
        QCOMPARE(profileParamNames.value(12), QString::fromUtf8("RΔq"));
        QCOMPARE(profileParamNames.value(14), QString("D"));
        QCOMPARE(profileParamNames.value(15), QString("Wa"));
        QCOMPARE(profileParamNames.value(28), QString("Pa"));
        QCOMPARE(profileParamNames.value(40), QString::fromUtf8("PΔa"));
        // The second character is compared by code point, so a look-alike capital from another
        // alphabet, which would print the same, still fails.
        QCOMPARE(profileParamNames.value(40).at(1).unicode(), ushort(0x0394));
    }
    void cutoffs()
    {
        // The whole vector is compared, so order counts as well as values: descending from 8000 to
        // 80.
        QCOMPARE(cutoffLengths, (QVector<double>{8000, 2500, 800, 250, 80}));
        QCOMPARE(cutoffLengths.at(1), 2500.0);
    }
    void pens()
    {
        // Widths are compared exactly; in Qt a pen of width 0 is cosmetic and draws one pixel wide
        // whatever the scale.
        QCOMPARE(blackPen.widthF(), 0.0);
        QCOMPARE(magentaDashPen.style(), Qt::DashLine);
        QCOMPARE(magentaDashPen.widthF(), 1.0);
        QCOMPARE(greenPen.capStyle(), Qt::SquareCap);
        QCOMPARE(greenPen.joinStyle(), Qt::BevelJoin);
        QCOMPARE(plotFont.family(), QString("Monospace"));
        QVERIFY(!plotFont.italic());
    }
    void traceTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("contour") << "CONTOUR" << int(AT_CONTOUR);
        QTest::newRow("cntprof") << "CNTPROF" << int(AT_CONTOUR_PROFILE);
        QTest::newRow("contourprof") << "CONTOURPROF" << int(AT_CONTOUR_PROFILE);
        QTest::newRow("profile") << "PROFILE" << int(AT_PROFILE);
        QTest::newRow("additional") << "ADDITIONAL_TRACE" << int(AT_ADDITIONAL_TRACE);
        // A trailing carriage return, as a file with CRLF line ends leaves, must still give the
        // profile type.
        QTest::newRow("cr") << "PROFILE\r" << int(AT_PROFILE);
        // Any name not listed, such as a line of numbers or the empty string, falls back to the
        // contour type.
        QTest::newRow("unknown") << "12.5 3.4" << int(AT_CONTOUR);
        QTest::newRow("empty") << "" << int(AT_CONTOUR);
    }
    void traceTypes()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QCOMPARE(int(traceTypeFromName(name)), type);
    }
};

// QTEST_APPLESS_MAIN creates no application object, so these tests read pens and fonts only for
// their properties.
QTEST_APPLESS_MAIN(TestConstants)
#include "tst_constants.moc"
