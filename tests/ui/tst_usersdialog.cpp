// Guards against the users dialog losing a console's calibration values on a rename, keeping
// the values of a removed console, writing the lists on cancel, saving an emptied name (which
// could become the current inspector), or calibrating on a trace that was deleted while the
// dialog was open.
#include "contourtrace.h"
#include "devicecontrolwidget.h"
#include "profileanalisiswidget.h"
#include "prompts.h"
#include "sessioninsides.h"
#include "settings.h"
#include "shellservices.h"
#include "ui_usersdialog.h"
#include "usersdialog.h"

#include <QAction>
#include <QSettings>
#include <QtTest>

// Qt Test case that drives UsersDialog through its form widgets and checks what reaches the
// Settings singleton and its ini file. Mode 1 opens the inspector list and mode 0 the console
// list. init restores a fixed starting state before every test.
class TestUsersDialog : public QObject
{
    Q_OBJECT

    static QStringList texts(UsersDialog& d)
    {
        QStringList names;
        // Collects the row texts in display order, so comparisons check the order as well as the
        // content.
        for (int i = 0; i < d.form()->listWidget->count(); ++i)
            names << d.form()->listWidget->item(i)->text();
        return names;
    }
    static void rename(UsersDialog& d, int row, const QString& name)
    {
        // Setting the item text directly is enough to trigger the dialog's renaming rules, as the
        // uniqueness and emptied-name tests below show.
        d.form()->listWidget->item(row)->setText(name);
    }
    static void removeRow(UsersDialog& d, int row)
    {
        // Delete acts on the current row, so the row is selected first; the key is sent to the
        // dialog itself.
        d.form()->listWidget->setCurrentRow(row);
        QTest::keyClick(&d, Qt::Key_Delete);
    }

private slots:
    void init()
    {
        // Clears prompt and shell hooks installed by an earlier test, whose lambdas captured that
        // test's locals.
        prompts().reset();
        shellServices() = ShellServices();
        Settings& s = Settings::instance();
        s.controllers = QStringList{"Иванов", "Петров"};
        s.current_controller_name = "Петров";
        s.consoles = QStringList{"A", "B"};
        s.current_console = "A";
        s.consoleCalibrations = {{"A", {1, 2, 3, 4, 5}}, {"B", {6, 7, 8, 9, 10}}};
        // Writes the fixture to the file too, so tests that reread the file start from known
        // contents.
        s.save();
    }

    void inspectorsAddedRenamedAndSaved()
    {
        // The empty second argument gives the dialog no trace lookup, which only the calibration
        // tests need.
        UsersDialog d(1, {}, nullptr);
        QCOMPARE(d.windowTitle(), QString("Контроллеры"));
        QVERIFY(d.form()->addPushButton->isVisibleTo(&d));
        QTest::mouseClick(d.form()->addPushButton, Qt::LeftButton);
        // The second click repeats the new-entry name, so that entry gets the suffix "1".
        QTest::mouseClick(d.form()->addPushButton, Qt::LeftButton);
        // Row 1 holds the current inspector, so the rename must move current_controller_name with
        // it (checked below).
        rename(d, 1, "Сидоров");
        QCOMPARE(texts(d), (QStringList{"Иванов", "Сидоров", "Новый контролёр", "Новый контролёр1"}));
        d.accept();
        Settings& s = Settings::instance();
        QCOMPARE(s.controllers, (QStringList{"Иванов", "Сидоров", "Новый контролёр", "Новый контролёр1"}));
        QCOMPARE(s.current_controller_name, QString("Сидоров"));
        QSettings ini(s.filePath(), QSettings::IniFormat);
        // Entries are stored under zero-based keys, so the fourth name is at c_3.
        QCOMPARE(ini.value("controllers/count").toInt(), 4);
        QCOMPARE(ini.value("controllers/c_3").toString(), QString("Новый контролёр1"));
    }

    void emptiedListsResetCurrentNames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("inspectors") << 1;
        QTest::newRow("consoles") << 0;
    }
    void emptiedListsResetCurrentNames()
    {
        QFETCH(int, mode);
        UsersDialog d(mode, {}, nullptr);
        removeRow(d, 0);
        // After the first removal the former row 1 is row 0, so this empties the list.
        removeRow(d, 0);
        QCOMPARE(d.form()->listWidget->count(), 0);
        d.accept();
        Settings& s = Settings::instance();
        if (mode == 1) {
            QVERIFY(s.controllers.isEmpty());
            // An emptied list falls back to a placeholder current name instead of keeping a
            // deleted one.
            QCOMPARE(s.current_controller_name, QString("No name"));
        } else {
            QVERIFY(s.consoles.isEmpty());
            QVERIFY(s.consoleCalibrations.isEmpty());
            QCOMPARE(s.current_console, QString("No console"));
        }
    }

    void consolesCarryTheirValues()
    {
        // Mode 0 is the console list, which has no add button.
        UsersDialog d(0, {}, nullptr);
        QCOMPARE(d.windowTitle(), QString("Консоли"));
        QVERIFY(!d.form()->addPushButton->isVisibleTo(&d));
        // Renames the current console A and deletes B: the current name follows the rename, A's
        // values move to Z, and B's values are dropped.
        rename(d, 0, "Z");
        removeRow(d, 1);
        d.accept();
        Settings& s = Settings::instance();
        QCOMPARE(s.consoles, QStringList{"Z"});
        QCOMPARE(s.current_console, QString("Z"));
        QCOMPARE(s.consoleCalibrations.keys(), QStringList{"Z"});
        QCOMPARE(s.consoleCalibrations["Z"], (QVector<double>{1, 2, 3, 4, 5}));
        // The removed console's values are gone from the file as well.
        Settings reread(s.filePath());
        QCOMPARE(reread.consoleCalibrations.keys(), QStringList{"Z"});
        QCOMPARE(reread.consoleCalibrations["Z"], (QVector<double>{1, 2, 3, 4, 5}));
    }

    // A rename onto another entry's name is made unique, and each entry keeps its own values
    // whichever entries were deleted before.
    void renamedEntriesStayUniqueAndKeepTheirValues()
    {
        UsersDialog d(0, {}, nullptr);
        // "B" already exists, so the renamed entry becomes "B1" and the original B keeps its name.
        // Values follow the entry, not the text, so B1 gets A's 1..5.
        rename(d, 0, "B");
        QCOMPARE(texts(d), (QStringList{"B1", "B"}));
        d.accept();
        Settings& s = Settings::instance();
        QCOMPARE(s.consoles, (QStringList{"B1", "B"}));
        QCOMPARE(s.current_console, QString("B1"));
        QCOMPARE(s.consoleCalibrations["B1"], (QVector<double>{1, 2, 3, 4, 5}));
        QCOMPARE(s.consoleCalibrations["B"], (QVector<double>{6, 7, 8, 9, 10}));
    }

    void emptiedNameTakesBackItsName_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("emptied");
        QTest::newRow("inspector, empty") << 1 << "";
        QTest::newRow("inspector, blanks") << 1 << "   ";
        QTest::newRow("console, empty") << 0 << "";
    }
    void emptiedNameTakesBackItsName()
    {
        QFETCH(int, mode);
        QFETCH(QString, emptied);
        UsersDialog d(mode, {}, nullptr);
        // Snapshot used to show that emptying a name changes nothing visible.
        const QStringList before = texts(d);
        // The current entry (row 1 of the inspectors, row 0 of the consoles) is emptied.
        const int row = mode == 1 ? 1 : 0;
        rename(d, row, emptied);
        QCOMPARE(texts(d), before);
        // A renamed entry emptied afterwards takes back its last name, not the one from the file.
        rename(d, row, "Новое имя");
        // The entry's last name is now "Новое имя", so emptying it restores that name and not the
        // one read from the file.
        rename(d, row, emptied);
        QCOMPARE(d.form()->listWidget->item(row)->text(), QString("Новое имя"));
        d.accept();
        Settings& s = Settings::instance();
        const QStringList saved = mode == 1 ? s.controllers : s.consoles;
        // No empty name may reach the saved list.
        QVERIFY(!saved.contains(QString()));
        QCOMPARE(mode == 1 ? s.current_controller_name : s.current_console, QString("Новое имя"));
        if (mode == 0)
            QCOMPARE(s.consoleCalibrations["Новое имя"], (QVector<double>{1, 2, 3, 4, 5}));
    }

    void emptiedNewInspectorKeepsItsNewName()
    {
        UsersDialog d(1, {}, nullptr);
        // The new entry lands at row 2 with the plain new-entry name. Emptying it gives that name
        // back, not a blank.
        d.addController();
        rename(d, 2, "");
        QCOMPARE(texts(d), (QStringList{"Иванов", "Петров", "Новый контролёр"}));
        // A blank name from the file is no name either: emptying it gives the new-entry name.
        d.addListItem("");
        rename(d, 3, " ");
        // Row 2 already holds the plain new-entry name, so the suffix "1" keeps the names unique.
        QCOMPARE(d.form()->listWidget->item(3)->text(), QString("Новый контролёр1"));
    }

    void cancelWritesNothing()
    {
        // Both dialogs are cancelled before anything is checked, so a write from either one would
        // show up.
        for (int mode : {0, 1}) {
            UsersDialog d(mode, {}, nullptr);
            rename(d, 0, "X");
            removeRow(d, 1);
            // Escape rejects the dialog, which must leave all edits unsaved.
            QTest::keyClick(&d, Qt::Key_Escape);
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        Settings& s = Settings::instance();
        QCOMPARE(s.controllers, (QStringList{"Иванов", "Петров"}));
        QCOMPARE(s.consoles, (QStringList{"A", "B"}));
        // Both consoles' calibration entries survive the cancelled rename and delete.
        QCOMPARE(s.consoleCalibrations.size(), 2);
    }

    void itemMenu()
    {
        UsersDialog consoles(0, {}, nullptr);
        // Gives the list a definite size so row rectangles, and the empty space under the last
        // row, are at known points.
        consoles.resize(395, 362);
        auto* list = consoles.form()->listWidget;
        const QPoint onItem = list->visualItemRect(list->item(0)).center();
        QStringList menu;
        for (QAction* a : consoles.contextMenuActions(onItem))
            menu << a->text();
        QCOMPARE(menu, (QStringList{"Откалибровать", "Переименовать", "Удалить"}));
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        // A point under the last row hits no item, so no actions are offered.
        QVERIFY(consoles.contextMenuActions(QPoint(last.left() + 5, last.bottom() + 20)).isEmpty());

        UsersDialog inspectors(1, {}, nullptr);
        menu.clear();
        // The point taken from the console dialog is reused, so this relies on the inspector
        // dialog placing its first row at the same spot.
        for (QAction* a : inspectors.contextMenuActions(onItem))
            menu << a->text();
        // Inspectors get no calibration action.
        QCOMPARE(menu, (QStringList{"Переименовать", "Удалить"}));
    }

    // "Откалибровать" after the demonstration cycle removed the trace the dialog was opened
    // with: the no-trace warning, and no calibration on freed memory.
    void calibrateAfterTheTraceWent()
    {
        QStringList warnings;
        prompts().warning = [&](QWidget*, const QString& t, const QString& x) { warnings << t + "|" + x; };
        int opened = 0;
        // Counts the traces handed to calibration; it must stay at zero once the trace is gone.
        shellServices().openContourCalibration = [&](QWidget*, const QList<TraceRef>& t) {
            for (const TraceRef& trace : t)
                opened += trace->id >= 0 ? 1 : 0;
        };
        DeviceTiming quiet;
        // An hour's delay, so no first device search starts while the test runs.
        quiet.firstSearchMs = 3600000;
        ProfileAnalisisWidget window(
            nullptr, [] { return std::vector<PortDescription>{}; }, quiet);
        window.addJoinedTrace({{0, 10, 20, 30}, {1, 2, 1, 2}});
        // The dialog gets the window's lookup instead of a fixed list, so it sees the traces as
        // they are when calibration is asked for.
        UsersDialog d(0, window.visibleTraceLookup(), nullptr);
        // Deletes every trace after the dialog was created, as the demonstration cycle does.
        emit window.deviceControlWidget()->deleteAllTrace();
        QVERIFY(SessionInsides::traces(window.session()).isEmpty());
        // Row 1 is console B.
        d.form()->listWidget->setCurrentRow(1);
        d.calibrateSelectedConsole();
        QCOMPARE(opened, 0);
        QCOMPARE(warnings,
                 QStringList{"Ошибка|Нет трассы для калибровки. Откройте или запишите хотя бы одну трассу"});
    }

    void calibrateLoadsConsoleValues()
    {
        QStringList warnings;
        prompts().warning = [&](QWidget*, const QString& t, const QString& x) { warnings << t + "|" + x; };
        int opened = 0;
        QList<TraceRef> shown;
        shellServices().openContourCalibration = [&](QWidget*, const QList<TraceRef>& t) {
            ++opened;
            shown = t;
        };
        Settings& s = Settings::instance();

        // Without traces: the warning, nothing changes.
        {
            // Without a lookup there is no trace, so calibrating only warns.
            UsersDialog d(0, {}, nullptr);
            d.form()->listWidget->setCurrentRow(1);
            d.calibrateSelectedConsole();
            QCOMPARE(
                warnings,
                QStringList{"Ошибка|Нет трассы для калибровки. Откройте или запишите хотя бы одну трассу"});
            QCOMPARE(opened, 0);
            // The failed calibration does not switch the current console.
            QCOMPARE(s.current_console, QString("A"));
        }
        ContourTrace trace;
        UsersDialog d(
            0, [&] { return QList<TraceRef>{&trace}; }, nullptr);
        // A new dialog has no current row, so there is neither a warning nor a calibration.
        d.calibrateSelectedConsole(); // nothing selected: nothing happens
        QCOMPARE(opened, 0);
        d.form()->listWidget->setCurrentRow(1);
        // The first action in a console row's menu is the calibration entry, as itemMenu checks.
        d.contextMenuActions(d.form()->listWidget->visualItemRect(d.form()->listWidget->item(1)).center())
            .first()
            ->trigger();
        QCOMPARE(opened, 1);
        QCOMPARE(shown, QList<TraceRef>{&trace});
        // Calibrating makes B current and loads its five stored values, in stored order, into the
        // working tool fields.
        QCOMPARE(s.current_console, QString("B"));
        QCOMPARE((QVector<double>{s.tool_head_radius_down, s.tool_head_radius_up, s.double_sided_probe_high,
                                  s.needle_bias, s.roughness_ratio}),
                 (QVector<double>{6, 7, 8, 9, 10}));
    }
};

// QTEST_MAIN provides main(). The moc include that follows is needed because this Q_OBJECT class
// is defined in the .cpp file.
QTEST_MAIN(TestUsersDialog)
#include "tst_usersdialog.moc"
