// Guards the probe-arm choice: what "Выбрать" writes (renamed consoles keep their values, new
// ones get the defaults, deleted ones lose theirs), what "Отмена" and Escape leave, and that an
// item made where a deleted one lived never inherits its values.
#include "consoleselectdialog.h"
#include "editablelist.h"
#include "listeditor.h"
#include "settings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

namespace
{

// Each value differs from its twin in the other set, so a calibration that follows a renamed
// console, or one left under the wrong name, shows in the comparisons below.
const QVector<double> valuesA{1, 2, 3, 4, 5};
const QVector<double> valuesB{6, 7, 8, 9, 10};

// Puts the settings singleton into a known state: the list in the given order, fixed value sets
// for "A" and "B" even when they are not listed, the defaults for any other listed name. It then
// saves, so the ini file matches and later checks can tell whether a dialog wrote to it.
void setConsoles(const QStringList& names, const QString& current)
{
    Settings& s = Settings::instance();
    s.consoles = names;
    s.consoleCalibrations.clear();
    s.consoleCalibrations["A"] = valuesA;
    s.consoleCalibrations["B"] = valuesB;
    for (const QString& n : names)
        if (!s.consoleCalibrations.contains(n))
            s.consoleCalibrations[n] = defaultConsoleCalibration();
    s.current_console = current;
    s.save();
}

// A failed QVERIFY here only returns from this helper and the failure is still recorded.
// processEvents lets whatever the Return key sets off be handled before the caller inspects the
// list.
void commitEditor(EditableList* list, const QString& text)
{
    auto* editor = currentEditor(list);
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

class TestConsoleSelect : public QObject
{
    Q_OBJECT

private slots:
    // The list keeps the stored order (B before A) instead of sorting it. "Выбрать" is enabled
    // only while a row is selected, and clearing the selection turns it off again.
    void buildsFromSettings()
    {
        setConsoles({"B", "A"}, "A");
        ConsoleSelectDialog d;
        QCOMPARE(d.windowTitle(), QString("Выбор консоли"));
        QCOMPARE(d.consoleList()->count(), 2);
        QCOMPARE(d.consoleList()->item(0)->text(), QString("B"));
        QVERIFY(!d.selectButton()->isEnabled());
        d.consoleList()->setCurrentRow(1);
        QVERIFY(d.selectButton()->isEnabled());
        d.consoleList()->clearSelection();
        QVERIFY(!d.selectButton()->isEnabled());
    }

    void renamedCurrentKeepsValues()
    {
        setConsoles({"A", "B"}, "A");
        ConsoleSelectDialog d;
        d.show();
        QListWidgetItem* a = d.consoleList()->item(0);
        // Recording the item before its editor opens ties the later rename to the console that was
        // "A". The value check below depends on that link.
        d.consoleList()->rememberEditedItem(a);
        d.consoleList()->editItem(a);
        commitEditor(d.consoleList(), "Z");
        d.consoleList()->setCurrentItem(a);
        d.selectButton()->click();

        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.selectedConsole(), QString("Z"));
        const Settings& s = Settings::instance();
        QCOMPARE(s.consoles, (QStringList{"Z", "B"}));
        QCOMPARE(s.current_console, QString("Z"));
        QCOMPARE(s.consoleCalibrations.value("Z"), valuesA);
        // The keys come back sorted, and "A" is absent: its values moved to "Z" rather than being
        // copied beside it.
        QCOMPARE(s.consoleCalibrations.keys(), (QStringList{"B", "Z"}));
        QSettings file("settings.ini", QSettings::IniFormat);
        QCOMPARE(file.value("consoles/current_console").toString(), QString("Z"));
    }

    void addedConsoleGetsDefaults()
    {
        setConsoles({"A"}, "A");
        ConsoleSelectDialog d;
        d.show();
        d.addButton()->click();
        // Both new rows start with the same default name. Committing the second with that name
        // gives it the digit suffix, which is why row 2 is the one selected.
        d.addButton()->click(); // the first editor closes, the second name is made unique
        commitEditor(d.consoleList(), "Новая консоль");
        QCOMPARE(d.consoleList()->item(1)->text(), QString("Новая консоль"));
        QCOMPARE(d.consoleList()->item(2)->text(), QString("Новая консоль1"));
        d.consoleList()->setCurrentRow(2);
        d.selectButton()->click();
        const Settings& s = Settings::instance();
        QCOMPARE(d.selectedConsole(), QString("Новая консоль1"));
        QCOMPARE(s.consoleCalibrations.value("Новая консоль1"), defaultConsoleCalibration());
        // The console not involved keeps its own set untouched.
        QCOMPARE(s.consoleCalibrations.value("A"), valuesA);
    }

    // An entry added after a deleted one, even where the deleted item's memory is reused, is a new
    // console with the defaults, never the deleted console under another name.
    void deletedConsoleDropsValuesAndLeavesNoneBehind()
    {
        setConsoles({"A", "B"}, "B");
        ConsoleSelectDialog d;
        d.show();
        d.consoleList()->setCurrentRow(0);
        // Row 0 is "A", so Delete leaves only "B". "C" is then appended at row 1.
        QTest::keyClick(&d, Qt::Key_Delete);
        QCOMPARE(d.consoleList()->count(), 1);
        d.addButton()->click();
        commitEditor(d.consoleList(), "C");
        d.consoleList()->setCurrentRow(1);
        d.selectButton()->click();
        const Settings& s = Settings::instance();
        QCOMPARE(s.consoles, (QStringList{"B", "C"}));
        QVERIFY(!s.consoleCalibrations.contains("A"));
        // The new row gets the defaults rather than A's values.
        QCOMPARE(s.consoleCalibrations.value("C"), defaultConsoleCalibration());
        QCOMPARE(s.consoleCalibrations.value("B"), valuesB);
        QCOMPARE(s.current_console, QString("C"));
    }

    void cancelRestoresSortedListWithoutWriting()
    {
        setConsoles({"B", "A"}, "A");
        ConsoleSelectDialog d;
        d.show();
        d.addButton()->click();
        commitEditor(d.consoleList(), "C");
        // Overwriting the list shows that Cancel rebuilds it from what the dialog started with,
        // sorted by name, and does not keep whatever the settings now hold.
        Settings::instance().consoles = QStringList{"garbage"}; // as if something changed the list meanwhile
        d.cancelButton()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.selectedConsole().isEmpty());
        QCOMPARE(Settings::instance().consoles, (QStringList{"A", "B"}));
        QSettings file("settings.ini", QSettings::IniFormat);
        // setConsoles wrote "B" first, so p_0 still being "B" shows nothing was saved.
        QCOMPARE(file.value("consoles/p_0").toString(), QString("B")); // the file is untouched
    }

    void escapeChangesNothing()
    {
        setConsoles({"B", "A"}, "A");
        ConsoleSelectDialog d;
        d.show();
        d.addButton()->click();
        commitEditor(d.consoleList(), "C");
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // Unlike Cancel, Escape leaves the list in its original unsorted order, and "C" is not
        // added.
        QCOMPARE(Settings::instance().consoles, (QStringList{"B", "A"}));
    }
};

// QTEST_MAIN builds a full QApplication, which the dialog's widgets and key events need.
QTEST_MAIN(TestConsoleSelect)
#include "tst_consoleselect.moc"
