// Guards against keys that leave a jog button held (an axis moving) or that drive the panel's buttons when
// they must not (keys typed into a dialog, or while a modal dialog is open).
#include "keyreceiver.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

namespace
{
struct Fixture {
    QObject mainWindow;
    QObject otherWindow;
    QPushButton jog;
    QPushButton start;
    QPushButton stop;
    KeyReceiver filter;
    QSignalSpy jogPressed{&jog, &QPushButton::pressed};
    QSignalSpy jogReleased{&jog, &QPushButton::released};
    QSignalSpy startReleased{&start, &QPushButton::released};

    Fixture()
    {
        mainWindow.setObjectName("MainWindowWindow");
        otherWindow.setObjectName("QDialogWindow");
        filter.setKeyMap({{Qt::Key_Right, &jog}, {Qt::Key_Return, &start}, {Qt::Key_Space, &stop}});
    }
    bool key(QObject* to, QEvent::Type type, int k, bool autoRepeat = false)
    {
        QKeyEvent ev(type, k, Qt::NoModifier, QString(), autoRepeat);
        return filter.eventFilter(to, &ev);
    }
    bool press(int k, QObject* to = nullptr) { return key(to ? to : &mainWindow, QEvent::KeyPress, k); }
    bool release(int k, QObject* to = nullptr) { return key(to ? to : &mainWindow, QEvent::KeyRelease, k); }
};
} // namespace

class TestKeyReceiver : public QObject
{
    Q_OBJECT
private slots:
    void jogKeyHoldsButtonWhileHeld()
    {
        Fixture f;
        QVERIFY(f.press(Qt::Key_Right));
        QVERIFY(f.jog.isDown());
        QCOMPARE(f.jogPressed.count(), 1);
        // Auto-repeat is never acted on and goes on to the focused widget.
        QVERIFY(!f.key(&f.mainWindow, QEvent::KeyPress, Qt::Key_Right, true));
        QVERIFY(!f.key(&f.mainWindow, QEvent::KeyRelease, Qt::Key_Right, true));
        QCOMPARE(f.jogPressed.count(), 1);
        QCOMPARE(f.jogReleased.count(), 0);
        QVERIFY(f.release(Qt::Key_Right));
        QVERIFY(!f.jog.isDown());
        QCOMPARE(f.jogReleased.count(), 1);
    }

    void unmappedAndForeignKeysPassOn()
    {
        Fixture f;
        QVERIFY(!f.press(Qt::Key_Home));
        QVERIFY(!f.release(Qt::Key_Home));
        QVERIFY(!f.press(Qt::Key_Enter)); // the keypad Enter is not Return
        // A mapped release that the filter did not press, addressed elsewhere, is untouched.
        QVERIFY(!f.release(Qt::Key_Return, &f.otherWindow));
        QCOMPARE(f.startReleased.count(), 0);
    }

    void releaseOfDialogKeyIsNotActedOn()
    {
        // Return pressed while the filter is off (it closed a dialog) and released after it is
        // on again must not start a trace.
        Fixture f;
        f.filter.blockSignals(true);
        QVERIFY(!f.press(Qt::Key_Return));
        QCOMPARE(f.filter.protectionFromRelease(), 0);
        f.filter.blockSignals(false);
        QTest::ignoreMessage(QtDebugMsg, "protection from release:  1");
        QVERIFY(!f.release(Qt::Key_Return));
        QCOMPARE(f.startReleased.count(), 0);
        QCOMPARE(f.filter.protectionFromRelease(), 1);
        QVERIFY(f.press(Qt::Key_Return));
        QVERIFY(f.release(Qt::Key_Return));
        QCOMPARE(f.startReleased.count(), 1);
    }

    void releaseWhileOffRestoresProtection()
    {
        Fixture f;
        f.filter.blockSignals(true);
        QVERIFY(!f.press(Qt::Key_Space));
        QVERIFY(!f.release(Qt::Key_Space));
        QCOMPARE(f.filter.protectionFromRelease(), 1);
        QCOMPARE(f.startReleased.count(), 0);
    }

    void heldJogStopsWhicheverWindowGetsTheRelease()
    {
        Fixture f;
        QVERIFY(f.press(Qt::Key_Right));
        QVERIFY(f.release(Qt::Key_Right, &f.otherWindow));
        QCOMPARE(f.jogReleased.count(), 1);
        QVERIFY(!f.jog.isDown());
        // A second release has nothing left to stop.
        f.release(Qt::Key_Right);
        QCOMPARE(f.jogReleased.count(), 1);
    }

    void traceKeyReleasedInAnotherWindowStartsNothing()
    {
        // Return pressed in the main window, released in a dialog that opened meanwhile: the
        // start button comes up, no trace starts, and the release goes on to the dialog.
        Fixture f;
        QVERIFY(f.press(Qt::Key_Return));
        QVERIFY(!f.release(Qt::Key_Return, &f.otherWindow));
        QVERIFY(!f.start.isDown());
        QCOMPARE(f.startReleased.count(), 0);
        QVERIFY(f.filter.heldKeys().isEmpty());
    }

    void heldJogStopsWhenProtectionWouldSwallowIt()
    {
        // A key pressed into a dialog left protection at 0; a jog pressed afterwards still stops.
        Fixture f;
        f.filter.blockSignals(true);
        f.press(Qt::Key_Return);
        f.filter.blockSignals(false);
        QVERIFY(f.press(Qt::Key_Right));
        QVERIFY(f.release(Qt::Key_Right));
        QCOMPARE(f.jogReleased.count(), 1);
        QCOMPARE(f.filter.protectionFromRelease(), 0); // still waiting for Return's release
    }

    void forcedRelease_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("filter switched off") << 0;
        QTest::newRow("window deactivated") << 1;
        QTest::newRow("application deactivated") << 2;
        QTest::newRow("key map replaced") << 3;
    }
    void forcedRelease()
    {
        QFETCH(int, how);
        Fixture f;
        QVERIFY(f.press(Qt::Key_Right));
        QVERIFY(f.press(Qt::Key_Return));
        QVERIFY(f.start.isDown());
        if (how == 0) {
            f.filter.blockSignals(true);
            QEvent any(QEvent::UpdateRequest); // the next event the filter sees
            f.filter.eventFilter(&f.otherWindow, &any);
        } else if (how == 1 || how == 2) {
            QEvent ev(how == 1 ? QEvent::WindowDeactivate : QEvent::ApplicationDeactivate);
            f.filter.eventFilter(&f.mainWindow, &ev);
        } else {
            f.filter.setKeyMap({});
        }
        QCOMPARE(f.jogReleased.count(), 1); // the axis stops
        QVERIFY(!f.jog.isDown());
        QVERIFY(!f.start.isDown());
        QCOMPARE(f.startReleased.count(), 0); // but no trace starts
        QVERIFY(f.filter.heldKeys().isEmpty());
    }

    void lockedJogButtonIsNotDriven()
    {
        Fixture f;
        f.jog.setEnabled(false);
        QVERIFY(f.press(Qt::Key_Right)); // taken, so it does not reach a focused widget
        QVERIFY(!f.jog.isDown());
        QVERIFY(f.release(Qt::Key_Right));
        QCOMPARE(f.jogPressed.count(), 0);
        QCOMPARE(f.jogReleased.count(), 0);
    }

    void disabledTraceButtonsAreDriven()
    {
        // The start and stop roads decide for themselves whether a release does anything.
        Fixture f;
        QSignalSpy stopReleased(&f.stop, &QPushButton::released);
        f.start.setEnabled(false);
        f.stop.setEnabled(false);
        QVERIFY(f.press(Qt::Key_Return));
        QVERIFY(f.release(Qt::Key_Return));
        QVERIFY(f.press(Qt::Key_Space));
        QVERIFY(f.release(Qt::Key_Space));
        QCOMPARE(f.startReleased.count(), 1);
        QCOMPARE(stopReleased.count(), 1);
    }

    void jogDisabledWhileHeldStopsOnce()
    {
        // Disabling a held button raises it (Qt emits released()); the key's release adds nothing.
        Fixture f;
        QVERIFY(f.press(Qt::Key_Right));
        f.jog.setEnabled(false);
        QCOMPARE(f.jogReleased.count(), 1);
        QVERIFY(f.release(Qt::Key_Right));
        QCOMPARE(f.jogReleased.count(), 1);
    }

    void filterWorksThroughTheApplication()
    {
        // Installed on the application, a key event sent to a widget of the main window is
        // taken before the widget; one sent to a widget of another window reaches it.
        Fixture f;
        QWidget mainWindow;
        QPushButton focusTarget(&mainWindow);
        mainWindow.winId();
        mainWindow.windowHandle()->setObjectName("MainWindowWindow");
        QPushButton elsewhere;
        elsewhere.winId();
        QSignalSpy clicked(&focusTarget, &QPushButton::clicked);
        QSignalSpy clickedElsewhere(&elsewhere, &QPushButton::clicked);
        qApp->installEventFilter(&f.filter);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&elsewhere, &press);
        QApplication::sendEvent(&elsewhere, &release);
        QCOMPARE(clickedElsewhere.count(), 1);
        QVERIFY(!f.stop.isDown());
        QApplication::sendEvent(&focusTarget, &press);
        qApp->removeEventFilter(&f.filter);
        QVERIFY(f.stop.isDown());
        QCOMPARE(clicked.count(), 0);
    }

    void keysOfOtherWindowsPassOn_data()
    {
        QTest::addColumn<bool>("modalOpen");
        QTest::newRow("key typed into another window") << false;
        QTest::newRow("key for the main window while a modal dialog is open") << true;
    }
    void keysOfOtherWindowsPassOn()
    {
        QFETCH(bool, modalOpen);
        Fixture f;
        QDialog modal;
        QObject* to = &f.otherWindow;
        if (modalOpen) {
            modal.setModal(true);
            modal.show();
            QVERIFY(QApplication::activeModalWidget() == &modal);
            to = &f.mainWindow;
        }
        for (int key : {Qt::Key_Right, Qt::Key_Return, Qt::Key_Space}) {
            QVERIFY(!f.press(key, to));
            QVERIFY(!f.release(key, to));
        }
        QCOMPARE(f.jogPressed.count(), 0);
        QVERIFY(!f.jog.isDown() && !f.start.isDown() && !f.stop.isDown());
        QCOMPARE(f.filter.protectionFromRelease(), 0);
        modal.hide();
        // The Return that closed the dialog is released over the main window: no trace starts.
        QTest::ignoreMessage(QtDebugMsg, "protection from release:  1");
        QVERIFY(!f.release(Qt::Key_Return));
        QCOMPARE(f.startReleased.count(), 0);
        QVERIFY(f.press(Qt::Key_Right));
        QVERIFY(f.release(Qt::Key_Right));
        QCOMPARE(f.jogReleased.count(), 1);
    }

    void traceKeyReleaseWithoutItsPressStartsNothing()
    {
        // The Return that accepted a native dialog (whose keys Qt never sees) comes up over the
        // main window with nothing pressed: the release is taken, but no trace starts.
        Fixture f;
        QCOMPARE(f.filter.protectionFromRelease(), 1);
        QVERIFY(f.release(Qt::Key_Return));
        QCOMPARE(f.startReleased.count(), 0);
    }
};

QTEST_MAIN(TestKeyReceiver)
#include "tst_keyreceiver.moc"
