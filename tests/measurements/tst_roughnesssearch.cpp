// Guards the cut-off search of the roughness measurements: the order of the cut-offs tried, its
// three ways to end (agreement, a repeated recommendation, a profile too short), and that an
// unknown standard (cut-off 0) ends it without a result instead of reaching the filter.
#include "roughnesssearch.h"

#include "parameters.h"

#include <QtTest>
#include <cmath>

namespace
{

// A sine of the given amplitude and wavelength (µm), sampled every `dx` over `length`.
TraceData sineProfile(double length, double amplitude, double wavelength, double dx = 1.0)
{
    TraceData p(2);
    for (double x = 0; x <= length; x += dx) {
        p[0] << x;
        p[1] << amplitude * std::sin(2 * M_PI * x / wavelength);
    }
    return p;
}

} // namespace

class TstRoughnessSearch : public QObject
{
    Q_OBJECT
private slots:
    // The standard's answers are scripted per pass; the parameter is Ra of the filtered profile.
    void cutoffSequence_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QVector<int>>("answers");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QVector<double>>("tried");
        QTest::addColumn<double>("cutoff");
        QTest::newRow("agrees at once")
            << 5000.0 << QVector<int>{800} << true << QVector<double>{800} << 800.0;
        QTest::newRow("250 then 800 ends with 250")
            << 5000.0 << QVector<int>{250, 800} << true << QVector<double>{800, 250} << 250.0;
        QTest::newRow("250 then agrees")
            << 5000.0 << QVector<int>{250, 250} << true << QVector<double>{800, 250} << 250.0;
        QTest::newRow("2 mm then 2500 is too long")
            << 2000.0 << QVector<int>{2500} << false << QVector<double>{800, 2500} << 0.0;
        QTest::newRow("shorter than 1.6 mm")
            << 1500.0 << QVector<int>{} << false << QVector<double>{800} << 0.0;
        QTest::newRow("unknown standard")
            << 5000.0 << QVector<int>{0} << false << QVector<double>{800} << 0.0;
    }
    void cutoffSequence()
    {
        QFETCH(double, length);
        QFETCH(QVector<int>, answers);
        QFETCH(bool, found);
        QFETCH(QVector<double>, tried);
        QFETCH(double, cutoff);

        QVector<double> filteredWith;
        int pass = 0;
        const RoughnessSearch s = searchRoughnessCutoff(
            sineProfile(length, 1.0, 50.0),
            [&](const TraceData& p, double c) {
                filteredWith << c;
                return Algos::calcRa(p, c);
            },
            [&](double) { return pass < answers.size() ? answers[pass++] : 0; });
        QCOMPARE(s.found, found);
        QCOMPARE(s.tried, tried);
        QVERIFY(!filteredWith.contains(0.0));
        if (found) {
            QCOMPARE(s.cutoff, cutoff);
            QVERIFY(std::abs(s.value - 2 / M_PI) < 0.05); // Ra of a unit sine
        }
    }

    void flatProfileHasNoResult()
    {
        int asked = 0;
        const RoughnessSearch s = searchRoughnessCutoff(
            sineProfile(5000, 0.0, 50.0), [](const TraceData& p, double c) { return Algos::calcRa(p, c); },
            [&](double) {
                ++asked;
                return 800;
            });
        QVERIFY(!s.found);
        QCOMPARE(asked, 0); // 0.0000 µm ends before the standard is asked
    }

    void emptyProfileHasNoResult()
    {
        const RoughnessSearch s = searchRoughnessCutoff(
            TraceData(2), [](const TraceData&, double) { return 1.0; }, [](double) { return 800; });
        QVERIFY(!s.found);
    }
};

QTEST_APPLESS_MAIN(TstRoughnessSearch)
#include "tst_roughnesssearch.moc"
