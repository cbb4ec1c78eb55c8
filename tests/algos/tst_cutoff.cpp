// Guards against a wrong standard cut-off at the bounds of either standard's table.
#include "cutoff.h"
#include "settings.h"

#include <QtTest>
#include <cmath>

class TstCutoff : public QObject
{
    Q_OBJECT
private slots:
    void table_data()
    {
        QTest::addColumn<int>("standard");
        QTest::addColumn<double>("ra");
        QTest::addColumn<int>("cutoff");
        const double nan = std::nan("");
        // For standard 0 a value exactly on a bound already takes the larger cut-off: 0.02 gives
        // 80 and 0.025 gives 250, and 12.49 gives 2500 while 12.5 gives 8000.
        QTest::newRow("gost 0.02") << 0 << 0.02 << 80;
        QTest::newRow("gost 0.025") << 0 << 0.025 << 250;
        QTest::newRow("gost 0.4") << 0 << 0.4 << 800;
        QTest::newRow("gost 3.2") << 0 << 3.2 << 2500;
        QTest::newRow("gost 12.5") << 0 << 12.5 << 8000;
        QTest::newRow("gost 12.49") << 0 << 12.49 << 2500;
        QTest::newRow("gost 100") << 0 << 100.0 << 8000;
        // Values below the table fall to the smallest cut-off, 80, and NaN falls through every
        // comparison to the largest, 8000.
        QTest::newRow("gost negative") << 0 << -1.0 << 80;
        QTest::newRow("gost nan") << 0 << nan << 8000;
        // For standard 1 the bounds are lower: 0.019 gives 80 and 0.02 gives 250, and 9.99 gives
        // 2500 while 10 gives 8000.
        QTest::newRow("iso 0.019") << 1 << 0.019 << 80;
        QTest::newRow("iso 0.02") << 1 << 0.02 << 250;
        QTest::newRow("iso 0.1") << 1 << 0.1 << 800;
        QTest::newRow("iso 2") << 1 << 2.0 << 2500;
        QTest::newRow("iso 10") << 1 << 10.0 << 8000;
        QTest::newRow("iso 9.99") << 1 << 9.99 << 2500;
        QTest::newRow("iso negative") << 1 << -0.5 << 80;
        QTest::newRow("iso nan") << 1 << nan << 8000;
        // Any standard other than 0 or 1 gives 0, whatever the value.
        QTest::newRow("standard 2") << 2 << 0.5 << 0;
        QTest::newRow("standard -1") << -1 << 0.01 << 0;
    }
    void table()
    {
        QFETCH(int, standard);
        QFETCH(double, ra);
        QFETCH(int, cutoff);
        QCOMPARE(Algos::standardCutoff(ra, standard), cutoff);
    }

    // The one-argument overload reads standartisation_value from the Settings singleton on each
    // call, so changing the setting between calls changes the result. This test leaves the setting
    // at 7 for anything that runs after it.
    void readsTheStandardFromTheSettingsAtEveryCall()
    {
        Settings& s = Settings::instance();
        s.standartisation_value = 0;
        QCOMPARE(Algos::standardCutoff(0.02), 80);
        s.standartisation_value = 1;
        QCOMPARE(Algos::standardCutoff(0.02), 250);
        s.standartisation_value = 7;
        QCOMPARE(Algos::standardCutoff(0.02), 0);
    }
};

QTEST_GUILESS_MAIN(TstCutoff)
#include "tst_cutoff.moc"
