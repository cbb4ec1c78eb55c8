// Guards against the whole application losing a live trace: the main window's instrument panel
// records a contour trace from the simulated instrument into the profile window, with the menu
// bar and the save and report shortcuts locked while it runs; and against calibration
// coefficients that never reach the instrument, or reach it again and again.
#include "abstracttrace.h"
#include "coefficientblock.h"
#include "constants.h"
#include "devicecontrolwidget.h"
#include "filedataprovider.h"
#include "mainwindow.h"
#include "paneltestrig.h"
#include "profileanalisiswidget.h"
#include "settings.h"
#include "ui_devicecontrolwidget.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>

class TestLiveTrace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void contourTraceFromTheInstrument()
    {
        PanelRig::storeSettings(3, 1, 1);
        SimulatedInstrument sim(SimulatedInstrument::Kind::Contour);
        MainWindow w(nullptr, sim.enumerator(), PanelRig::fastTiming());
        ProfileAnalisisWidget* profile = w.profileWindow();
        DeviceControlWidget* panel = profile->deviceControlWidget();
        QSignalSpy type(panel, &DeviceControlWidget::newDeviceType);
        QVERIFY(type.wait(zn::test::waitLimit(10000)) || !type.isEmpty());
        QCOMPARE(type.first().first().toInt(), int(AT_CONTOUR));
        QVERIFY(sim.waitForReceived("CO", 5000));
        QTest::qWait(300);

        QSignalSpy unlocked(profile, &ProfileAnalisisWidget::unlockButtons);
        emit panel->form()->startTraceButton->released();
        QVERIFY(sim.waitForReceived("CS", 5000));
        QTRY_VERIFY_WITH_TIMEOUT(!w.form()->menubar->isEnabled(), 5000);
        QVERIFY(!w.saveShortcut()->isEnabled());
        QVERIFY(!w.printShortcut()->isEnabled());
        // Points count only once the trace's source is filling it.
        QTRY_VERIFY_WITH_TIMEOUT(profile->isReading() && profile->graphHolders.size() == 1 &&
                                     profile->traces().size() == 1,
                                 10000);
        QTest::qWait(200);

        QByteArray packets;
        for (int i = 0; i < 64; ++i)
            packets += SimulatedInstrument::contourPacket(1000 + 10 * (i % 7), 100, 50 * i, 0, 2);
        QVERIFY(sim.send(packets));
        QVERIFY(sim.waitUntilTaken(5000));
        QVERIFY(sim.send(SimulatedInstrument::contourPacket(0, 100, 0, 0, 1)));

        QVERIFY(unlocked.wait(zn::test::waitLimit(15000)) || !unlocked.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(w.form()->menubar->isEnabled(), 5000);
        QVERIFY(w.saveShortcut()->isEnabled());
        QVERIFY(w.printShortcut()->isEnabled());
        QCOMPARE(profile->traces().size(), 1);
        const AbstractTrace* trace = profile->traces().first();
        QCOMPARE(trace->type, int(AT_CONTOUR));
        QVERIFY(trace->getRawData()->at(0).size() > 0);
        // The live trace has its automatic copy.
        // ...in the current directory, beside logs/ and settings.ini, not beside the executable.
        QVERIFY2(trace->getFilePath().startsWith(QDir::current().absoluteFilePath("Профили") + "/"),
                 qPrintable(trace->getFilePath()));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(trace->getFilePath()), qPrintable(trace->getFilePath()),
                                  5000);
    }

    // The coefficients a calibration changed go to the instrument once, when the settings were
    // applied or at the end of a read; without an instrument the request waits for the next chance.
    void coefficientsUploadedOnce()
    {
        Settings& s = Settings::instance();
        {
            s.upload_device_settings = true;
            s.save();
            MainWindow w(
                nullptr, [] { return std::vector<PortDescription>{}; }, PanelRig::fastTiming());
            emit w.settingsChanged();
            QVERIFY(Settings(s.filePath()).upload_device_settings);
        }
        SimulatedInstrument sim(SimulatedInstrument::Kind::Profile);
        MainWindow w(nullptr, sim.enumerator(), PanelRig::fastTiming());
        ProfileAnalisisWidget* profile = w.profileWindow();
        QSignalSpy type(profile->deviceControlWidget(), &DeviceControlWidget::newDeviceType);
        QVERIFY(type.wait(zn::test::waitLimit(10000)) || !type.isEmpty());
        QTest::qWait(300);
        s.x_axis_compression_ratio = 1.25;
        s.upload_device_settings = true;
        s.save();
        const QByteArray block = "O" + *encodeCoefficientBlock({1.25, 1.0, 0.0, 0.0});
        emit w.settingsChanged();
        QVERIFY(sim.waitForReceived(block, 10000));
        QVERIFY(!Settings(s.filePath()).upload_device_settings);
        emit w.settingsChanged();
        QTest::qWait(200);
        QCOMPARE(sim.countReceived(block), 1);

        // The end of a read is such a chance too.
        s.x_axis_compression_ratio = 1.5;
        s.upload_device_settings = true;
        s.save();
        const QByteArray next = "O" + *encodeCoefficientBlock({1.5, 1.0, 0.0, 0.0});
        QFile file(QDir::current().absoluteFilePath("read.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray rows;
        for (int i = 0; i < 200; ++i)
            rows += QByteArray::number(i) + '\t' + QByteArray::number(i % 7) + "\t\n";
        file.write("trace_type:PROFILE\nspeed:0.5\nfilter:800\npoint_count:200\n" + rows);
        file.close();
        QSignalSpy unlocked(profile, &ProfileAnalisisWidget::unlockButtons);
        profile->setDataProvider(new FileDataProvider(file.fileName()));
        profile->startReading(AT_PROFILE);
        QVERIFY(unlocked.wait(zn::test::waitLimit(15000)) || !unlocked.isEmpty());
        QVERIFY(sim.waitForReceived(next, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(!Settings(s.filePath()).upload_device_settings, 5000);
        s.x_axis_compression_ratio = 1.0;
    }
};

QTEST_MAIN(TestLiveTrace)
#include "tst_livetrace.moc"
