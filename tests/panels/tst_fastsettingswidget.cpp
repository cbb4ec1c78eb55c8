// Guards against quick settings that are not saved at once, reach the instrument panel with the wrong values,
// or lose the current inspector and console.
#include "fastsettingswidget.h"
#include "settings.h"
#include "ui_fastsettingswidget.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

// Each test builds a fresh widget over the settings singleton that init writes to disk. It then
// checks the emitted signals, the form's state, and a fresh reload of the file through stored().
class TestFastSettingsWidget : public QObject
{
    Q_OBJECT

    // What a fresh load of the file holds: proves that the change was saved.
    static Settings stored() { return Settings(Settings::instance().filePath()); }

private slots:
    // Set once for the whole run, so every widget built afterwards formats numbers with the
    // Russian locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Qt Test runs this before every test function, so each test starts from the same saved file
    // whatever the previous one changed.
    void init()
    {
        Settings& s = Settings::instance();
        s.device_type = AT_CONTOUR;
        s.needle_pressing = 0;
        s.power_pressing = 3;
        s.measurement_mode = 0;
        s.default_trace_file_name = "trace";
        s.controllers = QStringList{"Контролёр 1", "Контролёр 2"};
        s.current_controller_name = "Контролёр 2";
        s.consoles = QStringList{"Консоль А", "Консоль Б"};
        s.current_console = "Консоль А";
        s.consoleCalibrations.clear();
        // Only Консоль Б has stored values. The tests show the first going to
        // tool_head_radius_down, the second to tool_head_radius_up and the fifth to
        // roughness_ratio.
        s.consoleCalibrations.insert("Консоль Б", {1.0, 2.0, 3.0, 4.0, 5.0});
        // Differs from every calibration value, so a copy from Консоль Б is visible.
        s.tool_head_radius_down = 20.0;
        s.save();
    }

    void loadingChangesNothing()
    {
        // The raw bytes are read before the widget exists; the lambda closes the file before
        // construction.
        const QByteArray before = [] {
            QFile f(Settings::instance().filePath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        FastSettingsWidget w;
        QFile f(Settings::instance().filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        auto* ui = w.form();
        QCOMPARE(ui->controllersComboBox->currentText(), QString("Контролёр 2"));
        QCOMPARE(ui->consoleComboBox->currentText(), QString("Консоль А"));
        QCOMPARE(ui->traceFileNameLineEdit->text(), QString("trace"));
        // With the contour type from init, the mm-per-rotation controls start hidden.
        QVERIFY(ui->mmPerRotationSpinBox->isHidden());
        QVERIFY(ui->mmPerRotationLabel->isHidden());
    }

    void measurementModeSelectsInstrumentType_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("type");
        // Index 0 is already current from init, and setting the same index emits nothing, so only
        // other indices are tried. Both 1 and 3 map to type 0.
        QTest::newRow("roughness") << 1 << 0;
        QTest::newRow("roughness sensor") << 2 << 1;
        QTest::newRow("extra axis") << 3 << 0;
    }
    void measurementModeSelectsInstrumentType()
    {
        QFETCH(int, mode);
        QFETCH(int, type);
        FastSettingsWidget w;
        QSignalSpy spy(&w, &FastSettingsWidget::setDeviceType);
        w.form()->measurementModeComboBox->setCurrentIndex(mode);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), type);
        // The saved value is the combo index itself, not the instrument type.
        QCOMPARE(stored().measurement_mode, mode);
    }

    void needlePressingSendsStoredForce()
    {
        FastSettingsWidget w;
        QList<QPair<int, int>> sent;
        connect(&w, &FastSettingsWidget::changePressingPower, this,
                [&sent](MovementSettings::E_NEEDLE_PRESSING n, int p) { sent << qMakePair(int(n), p); });
        w.form()->needlePressingComboBox->setCurrentIndex(1);
        // Index 1 sends NP_DOWN together with power_pressing (3) from the settings, and saves the
        // index.
        QCOMPARE(sent, (QList<QPair<int, int>>{{MovementSettings::NP_DOWN, 3}}));
        QCOMPARE(stored().needle_pressing, 1);
    }

    void mmPerRotationSavedAndSent()
    {
        // Changed in memory only, before the widget is built, so that 1.25 is a real change and
        // emits exactly once.
        Settings::instance().mm_per_rotation = 1.0;
        FastSettingsWidget w;
        QSignalSpy spy(&w, &FastSettingsWidget::setMMPerRotation);
        w.form()->mmPerRotationSpinBox->setValue(1.25);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 1.25);
        QCOMPARE(stored().mm_per_rotation, 1.25);
    }

    void fileNameSavedOnEveryEdit()
    {
        FastSettingsWidget w;
        QLineEdit* edit = w.form()->traceFileNameLineEdit;
        // Clearing happens before the slot below connects, so the clear itself is not recorded.
        edit->clear();
        QStringList seen;
        // Qt calls slots in connection order, so this one runs after any the widget connected
        // itself. The reload shows what was on disk after each keystroke.
        connect(edit, &QLineEdit::textChanged, this, [&seen] { seen << stored().default_trace_file_name; });
        for (const char* letter : {"В", "а", "л"}) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(letter));
            QApplication::sendEvent(edit, &key);
        }
        // One saved name per keystroke, not one at the end of editing.
        QCOMPARE(seen, (QStringList{"В", "Ва", "Вал"}));
    }

    void consoleChoiceCopiesCalibration()
    {
        FastSettingsWidget w;
        // Index 1 is Консоль Б, the only console with stored values.
        w.form()->consoleComboBox->setCurrentIndex(1);
        {
            const Settings s = stored();
            QCOMPARE(s.current_console, QString("Консоль Б"));
            QCOMPARE(s.tool_head_radius_down, 1.0);
            QCOMPARE(s.roughness_ratio, 5.0);
        }
        // A console without stored values changes only the name.
        w.form()->consoleComboBox->setCurrentIndex(0);
        const Settings s = stored();
        QCOMPARE(s.current_console, QString("Консоль А"));
        // Консоль А has no stored values, so the 1.0 copied from Консоль Б stays instead of
        // returning to 20.0.
        QCOMPARE(s.tool_head_radius_down, 1.0);
    }

    void controllerChoiceSaved()
    {
        FastSettingsWidget w;
        // Index 1 is already current, so index 0 is chosen to cause a change.
        w.form()->controllersComboBox->setCurrentIndex(0);
        QCOMPARE(stored().current_controller_name, QString("Контролёр 1"));
    }

    void refillPicksFirstNameForPlaceholder()
    {
        FastSettingsWidget w;
        Settings& s = Settings::instance();
        // The singleton is edited after the widget exists; refillLists must reread it, and it
        // replaces the "No name" placeholder with the first list entry.
        s.current_controller_name = "No name";
        s.controllers = QStringList{"Иванов", "Петров"};
        s.current_console = "Консоль Б";
        s.consoles = QStringList{"Консоль А", "Консоль Б", "Консоль В"};
        w.refillLists();
        QCOMPARE(s.current_controller_name, QString("Иванов"));
        QCOMPARE(w.form()->controllersComboBox->currentText(), QString("Иванов"));
        QCOMPARE(s.current_console, QString("Консоль Б"));
        QCOMPARE(w.form()->consoleComboBox->currentText(), QString("Консоль Б"));
        QCOMPARE(w.form()->consoleComboBox->count(), 3);
        // 2.0 is Консоль Б's second value, so refilling also applies the current console's
        // calibration.
        QCOMPARE(s.tool_head_radius_up, 2.0);
    }

    void interfaceFollowsInstrumentType()
    {
        FastSettingsWidget w;
        auto* ui = w.form();
        // The profile type hides the console, needle-pressing and measurement-mode controls and
        // shows upperLabel; the contour type reverses this.
        w.setInerface(AT_PROFILE);
        QVERIFY(ui->consoleComboBox->isHidden());
        QVERIFY(ui->needlePressingComboBox->isHidden());
        QVERIFY(ui->measurementModeLabel->isHidden());
        QVERIFY(!ui->upperLabel->isHidden());
        w.setInerface(AT_CONTOUR);
        QVERIFY(!ui->consoleComboBox->isHidden());
        QVERIFY(!ui->needlePressingLabel->isHidden());
        QVERIFY(!ui->measurementModeComboBox->isHidden());
        QVERIFY(ui->upperLabel->isHidden());
    }

    void lockLeavesSpinBoxAlone()
    {
        FastSettingsWidget w;
        auto* ui = w.form();
        // Locking disables the listed controls but leaves the mm-per-rotation spin box enabled.
        // Only enableFastSettings(false) disables the whole widget.
        w.lockAllButtons();
        for (QWidget* c :
             {static_cast<QWidget*>(ui->needlePressingComboBox),
              static_cast<QWidget*>(ui->traceFileNameLineEdit),
              static_cast<QWidget*>(ui->controllersComboBox), static_cast<QWidget*>(ui->consoleComboBox),
              static_cast<QWidget*>(ui->measurementModeComboBox)})
            QVERIFY(!c->isEnabled());
        QVERIFY(ui->mmPerRotationSpinBox->isEnabled());
        w.unlockAllButtons();
        QVERIFY(ui->consoleComboBox->isEnabled());
        w.enableFastSettings(false);
        QVERIFY(!w.isEnabled());
    }
};

QTEST_MAIN(TestFastSettingsWidget)
#include "tst_fastsettingswidget.moc"
