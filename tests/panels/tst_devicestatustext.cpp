// Guards against wrong units or spacing in the instrument panel's live status line.
#include "devicestatustext.h"

#include <QtTest>

// Pins the exact status line for each instrument type, so any change in scaling, units or spacing
// fails a row.
class TestDeviceStatusText : public QObject
{
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("xpos");
        QTest::addColumn<int>("probe");
        QTest::addColumn<int>("console");
        QTest::addColumn<QString>("expected");
        // The inputs are integer counts: x and z1 are divided by 1000 and z2 by 1000000, e.g. 5000
        // → 5, 250 → 0.25, 3000000 → 3. The x value has no space before мм but a space before its
        // comma.
        QTest::newRow("contour") << 0 << 5000 << 250 << 3000000
                                 << "Устройство /dev/ttyUSB0 с показателями x: 5мм , z1: 0.25 мм, z2: 3 мм";
        // Type 1 prints like type 0. Negative z1 keeps its sign (-500 → -0.5), and a console
        // reading of exactly 1000 is expected as 0, not 0.001.
        QTest::newRow("console at 1000 nm reads 0")
            << 1 << 1234 << -500 << 1000
            << "Устройство /dev/ttyUSB0 с показателями x: 1.234мм , z1: -0.5 мм, z2: 0 мм";
        // One count higher, the full 1001 / 1000000 = 0.001001 appears, so the cut-off lies
        // between 1000 and 1001.
        QTest::newRow("console just above")
            << 0 << 0 << 0 << 1001
            << "Устройство /dev/ttyUSB0 с показателями x: 0мм , z1: 0 мм, z2: 0.001001 мм";
        // Type 2 drops x and z1 and prints the console value unscaled under a single label.
        QTest::newRow("profile") << 2 << 5000 << 250 << 40000
                                 << "Устройство /dev/ttyUSB0 с показателем z: 40000";
    }
    void text()
    {
        QFETCH(int, type);
        QFETCH(int, xpos);
        QFETCH(int, probe);
        QFETCH(int, console);
        QFETCH(QString, expected);
        QCOMPARE(deviceStatusText(type, "/dev/ttyUSB0", xpos, probe, console), expected);
    }
};

QTEST_MAIN(TestDeviceStatusText)
#include "tst_devicestatustext.moc"
