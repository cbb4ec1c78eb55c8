// Guards against keys that move the wrong axis, leave an axis moving, start and stop traces they should
// not, or are taken from a dialog (a file dialog's path field, a message box) to drive the instrument.
#include "keyreceiver.h"
#include "paneltestrig.h"
#include "ui_devicecontrolwidget.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QWindow>

class TestKeyboardControl : public QObject
{
    Q_OBJECT

    // A panel shown as the main window, with its key filter installed on the application.
    struct KeyRig : PanelRig {
        KeyReceiver* filter = nullptr;
        explicit KeyRig(SimulatedInstrument::Kind kind = SimulatedInstrument::Kind::Contour) : PanelRig(kind)
        {
            panel->createKeyReceiver();
            filter = panel->setupKeyboardControl();
            panel->show();
            panel->windowHandle()->setObjectName("MainWindowWindow");
            qApp->installEventFilter(filter);
        }
        ~KeyRig() { qApp->removeEventFilter(filter); }
        void key(QEvent::Type type, int k)
        {
            QKeyEvent ev(type, k, Qt::NoModifier);
            QApplication::sendEvent(panel->windowHandle(), &ev);
        }
        void tap(int k)
        {
            key(QEvent::KeyPress, k);
            key(QEvent::KeyRelease, k);
        }
    };

    static QPair<int, int> cell(Ui::DeviceControlWidget* ui, QWidget* w)
    {
        int row = -1, col = -1, rs = 0, cs = 0;
        ui->jogGridLayout->getItemPosition(ui->jogGridLayout->indexOf(w), &row, &col, &rs, &cs);
        return {row, col};
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void init() { PanelRig::storeSettings(0, 1, 2); }

    void keyMap_data()
    {
        QTest::addColumn<bool>("alternative");
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("left") << false << int(Qt::Key_Left) << QByteArray("DX+DX0");
        QTest::newRow("right") << false << int(Qt::Key_Right) << QByteArray("DX-DX0");
        QTest::newRow("up") << false << int(Qt::Key_Up) << QByteArray("DZ+DZ0");
        QTest::newRow("down") << false << int(Qt::Key_Down) << QByteArray("DZ-DZ0");
        QTest::newRow("page up") << false << int(Qt::Key_PageUp) << QByteArray("DY+DY0");
        QTest::newRow("page down") << false << int(Qt::Key_PageDown) << QByteArray("DY-DY0");
        QTest::newRow("alt left") << true << int(Qt::Key_Left) << QByteArray("DX+DX0");
        QTest::newRow("alt up") << true << int(Qt::Key_Up) << QByteArray("DY+DY0");
        QTest::newRow("alt down") << true << int(Qt::Key_Down) << QByteArray("DY-DY0");
        QTest::newRow("alt page up") << true << int(Qt::Key_PageUp) << QByteArray("DZ+DZ0");
        QTest::newRow("alt page down") << true << int(Qt::Key_PageDown) << QByteArray("DZ-DZ0");
    }
    void keyMap()
    {
        QFETCH(bool, alternative);
        QFETCH(int, key);
        QFETCH(QByteArray, expected);
        KeyRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        Settings::instance().changeUnsaved([&](Settings& s) { s.alternative_managment = alternative; });
        QCOMPARE(rig.panel->setupKeyboardControl(), rig.filter); // a settings change rebuilds the same filter
        rig.key(QEvent::KeyPress, key);
        QVERIFY(rig.expect(expected.left(3)));
        QVERIFY(!rig.received(expected));
        rig.key(QEvent::KeyRelease, key);
        QVERIFY(rig.expect(expected));
    }

    void buttonsMoveWithLayout()
    {
        KeyRig rig;
        auto* ui = rig.panel->form();
        using P = QPair<int, int>;
        QCOMPARE(cell(ui, ui->zplusButton), P(1, 1));
        QCOMPARE(cell(ui, ui->yminusButton), P(3, 5));
        Settings::instance().changeUnsaved([](Settings& s) { s.alternative_managment = true; });
        rig.panel->setupKeyboardControl();
        QCOMPARE(cell(ui, ui->yplusButton), P(1, 1));
        QCOMPARE(cell(ui, ui->yminusButton), P(3, 1));
        QCOMPARE(cell(ui, ui->zplusButton), P(1, 5));
        QCOMPARE(cell(ui, ui->zminusButton), P(3, 5));
        QCOMPARE(cell(ui, ui->xminusButton), P(2, 0));
        QCOMPARE(cell(ui, ui->autoMinMaxCalibButton), P(2, 1));
    }

    void returnStartsSpaceStops()
    {
        KeyRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        rig.tap(Qt::Key_Enter); // the keypad key is not mapped
        QVERIFY(!rig.received("CS"));
        rig.key(QEvent::KeyPress, Qt::Key_Return);
        QVERIFY(!rig.received("CS")); // a trace starts on the release
        rig.key(QEvent::KeyRelease, Qt::Key_Return);
        QVERIFY(rig.expect("SX0PF2PL2CS"));
        QCOMPARE(rig.providers.count(), 1);

        // During the trace the jog keys move nothing.
        rig.sim.clearReceived();
        rig.tap(Qt::Key_Right);
        rig.tap(Qt::Key_Up);
        QVERIFY(!rig.received("D"));

        rig.tap(Qt::Key_Space);
        QVERIFY(rig.expect("CCCA"));
        QVERIFY(!rig.panel->isTraceRunning());
    }

    void profileInstrumentKeys()
    {
        // The jog buttons are hidden on the profile instrument, but the keys still drive them.
        Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_PROFILE; });
        KeyRig rig(SimulatedInstrument::Kind::Profile);
        QVERIFY(rig.connect(AT_PROFILE));
        QVERIFY(rig.panel->form()->xminusButton->isHidden());
        rig.tap(Qt::Key_Left);
        QVERIFY(rig.expect("DX+DX0"));
        rig.sim.clearReceived();
        rig.tap(Qt::Key_Return);
        QVERIFY(rig.expect("PS0PF2PL2CS"));
        // During the trace the locked jog buttons move nothing.
        rig.tap(Qt::Key_Up);
        QVERIFY(!rig.received("D"));
    }

    void keyPressedIntoDialogDoesNotStartTrace()
    {
        KeyRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        rig.filter->blockSignals(true);
        rig.key(QEvent::KeyPress, Qt::Key_Return);
        rig.filter->blockSignals(false);
        QTest::ignoreMessage(QtDebugMsg, "protection from release:  1");
        rig.key(QEvent::KeyRelease, Qt::Key_Return);
        QVERIFY(!rig.received("CS"));
        rig.tap(Qt::Key_Return);
        QVERIFY(rig.expect("CS"));
    }

    void fileDialogKeepsItsKeys()
    {
        // "Открыть трассу" opened over the panel with the filter on: the arrows edit the path,
        // Page keys and Return go to the dialog, and no axis moves.
        KeyRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        QFileDialog dialog(rig.panel.get(), QStringLiteral("Открыть трассу"), QDir::currentPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowModality(Qt::ApplicationModal);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &dialog, 5000);
        auto* path = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(path);
        path->setFocus();
        for (char c : QByteArray("trace.txt"))
            QTest::keyClick(dialog.windowHandle(), c);
        QTRY_COMPARE_WITH_TIMEOUT(path->text(), QString("trace.txt"), 5000);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Left);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Left);
        QCOMPARE(path->cursorPosition(), 7);
        for (int key : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
            QTest::keyClick(dialog.windowHandle(), Qt::Key(key));
        const auto* ui = rig.panel->form();
        for (const QAbstractButton* jog :
             {static_cast<QAbstractButton*>(ui->xminusButton), static_cast<QAbstractButton*>(ui->xplusButton),
              static_cast<QAbstractButton*>(ui->yminusButton), static_cast<QAbstractButton*>(ui->yplusButton),
              static_cast<QAbstractButton*>(ui->zminusButton),
              static_cast<QAbstractButton*>(ui->zplusButton)})
            QVERIFY(!jog->isDown());
        // Return accepts the dialog; its release comes up over the panel and starts nothing.
        QTest::keyEvent(QTest::Press, dialog.windowHandle(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 5000);
        QTest::qWait(100);
        QTest::ignoreMessage(QtDebugMsg, "protection from release:  1");
        rig.key(QEvent::KeyRelease, Qt::Key_Return);
        QTest::qWait(300);
        QVERIFY(!rig.received("D"));
        QVERIFY(!rig.received("CS"));
        // With the dialog gone the keys drive the panel again.
        rig.tap(Qt::Key_Left);
        QVERIFY(rig.expect("DX+DX0"));
    }

    void messageBoxKeepsItsKeys()
    {
        KeyRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("Продолжить?"),
                        QMessageBox::Yes | QMessageBox::No, rig.panel.get());
        box.setDefaultButton(QMessageBox::No);
        box.setWindowModality(Qt::ApplicationModal);
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &box, 5000);
        // The arrows move the focus between the box's buttons, not the axes.
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(box.windowHandle(), Qt::Key(key));
        // Keys sent to the panel itself while the box is open are not the panel's either.
        rig.tap(Qt::Key_Right);
        rig.tap(Qt::Key_Return);
        QTest::qWait(300);
        QVERIFY(box.isVisible());
        QVERIFY(!rig.received("D"));
        QVERIFY(!rig.received("CS"));
        // Space clicks the box's focused button.
        QTest::keyClick(box.windowHandle(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QVERIFY(!rig.received("CS"));
    }

    void switchingOffStopsHeldAxis()
    {
        KeyRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        rig.key(QEvent::KeyPress, Qt::Key_Left);
        QVERIFY(rig.expect("DX+"));
        rig.filter->blockSignals(true); // e.g. a dialog opens while the key is held
        QVERIFY(rig.expect("DX+DX0"));
        QVERIFY(!rig.panel->form()->xminusButton->isDown());
        rig.key(QEvent::KeyRelease, Qt::Key_Left);
        rig.filter->blockSignals(false);
        QCOMPARE(rig.sim.countReceived("DX0"), 1);
    }
};

QTEST_MAIN(TestKeyboardControl)
#include "tst_keyboardcontrol.moc"
