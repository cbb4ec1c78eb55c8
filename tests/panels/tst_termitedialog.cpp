// Guards against the command console sending line breaks or extra bytes to the instrument, or showing text
// while paused.
#include "paneltestrig.h"
#include "termitedialog.h"
#include "ui_termitedialog.h"

#include <QKeyEvent>
#include <QLocale>

class TestTermiteDialog : public QObject
{
    Q_OBJECT

    static void type(QWidget* w, const QString& text)
    {
        // Each character is sent as its own key press. '\n' is sent as Return, so the edit handles
        // it as the Enter key. Other characters carry key code 0 and only their text.
        for (const QChar c : text) {
            QKeyEvent ev(QEvent::KeyPress, c == '\n' ? int(Qt::Key_Return) : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &ev);
        }
    }

private slots:
    void initTestCase()
    {
        // The locale is set once, before any dialog in the run is built.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The settings are switched to AT_CONTOUR for every rig and dialog in this run.
        Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_CONTOUR; });
    }

    void enteredLinesGoOutWithoutBreaks()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        TermiteDialog dialog(nullptr, rig.panel->device());
        auto* ui = dialog.form();
        // The start button begins disabled, because the display is already running when the dialog
        // opens.
        QVERIFY(!ui->startPushButton->isEnabled());

        type(ui->enterTextEdit, "CM\n");
        // Only "CM" must reach the instrument. The Return that ended the line is not sent.
        QVERIFY(rig.expect("CM"));
        QVERIFY(ui->enterTextEdit->toPlainText().isEmpty());
        // The entry is cleared after sending, while the display echoes the line with its break.
        QCOMPARE(ui->displayPlainTextEdit->toPlainText(), QString("CM\n"));

        // Two pasted lines leave as one write without the break.
        rig.sim.clearReceived();
        // The text is set with no key press at all, and the send is still expected.
        ui->enterTextEdit->setPlainText("DX+\nDX0");
        QVERIFY(rig.expect("DX+DX0"));
        QVERIFY(ui->displayPlainTextEdit->toPlainText().endsWith("DX+\nDX0"));

        // The button with an empty entry sends nothing.
        rig.sim.clearReceived();
        ui->enterPushButton->click();
        // received("") passes only when nothing arrived, so the empty click must not write even a
        // line ending.
        QVERIFY(rig.received("") && rig.sim.received().isEmpty());
    }

    void displayFollowsPauseAndResume()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        TermiteDialog dialog(nullptr, rig.panel->device());
        auto* ui = dialog.form();
        rig.sim.send("hello");
        // Bytes arrive asynchronously, so the check is polled for up to 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(ui->displayPlainTextEdit->toPlainText().contains("hello"), 3000);

        ui->stopPushButton->click();
        QVERIFY(!ui->stopPushButton->isEnabled());
        QVERIFY(ui->startPushButton->isEnabled());
        rig.sim.send("dropped");
        // The wait gives "dropped" time to arrive. Without it, the check below would pass before
        // any data could have been shown.
        QTest::qWait(600);
        QVERIFY(!ui->displayPlainTextEdit->toPlainText().contains("dropped"));

        ui->startPushButton->click();
        rig.sim.send("again");
        QTRY_VERIFY_WITH_TIMEOUT(ui->displayPlainTextEdit->toPlainText().contains("again"), 3000);
        // Clear empties the display whatever it held.
        ui->clearPushButton->click();
        QVERIFY(ui->displayPlainTextEdit->toPlainText().isEmpty());
    }

    void withoutPortTextIsStillShown()
    {
        // The port lister returns an empty list, so this device never has a port to open.
        Device device([] { return std::vector<PortDescription>{}; }, PanelRig::fastTiming());
        TermiteDialog dialog(nullptr, &device);
        type(dialog.form()->enterTextEdit, "CP\n");
        // Even with nothing to send to, the typed line is echoed to the display.
        QCOMPARE(dialog.form()->displayPlainTextEdit->toPlainText(), QString("CP\n"));
    }
};

QTEST_MAIN(TestTermiteDialog)
#include "tst_termitedialog.moc"
