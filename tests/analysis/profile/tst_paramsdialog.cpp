// Guards against the parameter dialog losing, doubling or reordering names it did not move, writing on
// "Отмена", or leaving gaps in the stored maps.
#include "constants.h"
#include "paramsdialog.h"
#include "paramsdialoglists.h"
#include "settings.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace
{

// Item texts in row order.
QStringList texts(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

QStringList allNames()
{
    // Every known parameter name; the tests expect 41 of them.
    return profileParamNames.values();
}

// The stored lists hold every name once, renumbered from 0, with matching counts.
void verifyStoredLists(const QStringList& enabled, const QStringList& disabled)
{
    // Settings is one shared instance. init() resets it before every test.
    const Settings& s = Settings::instance();
    QCOMPARE(s.enabled_params_count, enabled.size());
    QCOMPARE(s.disabled_params_count, disabled.size());
    // The keys are compared with those paramMapFromList builds for the same list, which catches
    // gaps left by removed entries.
    QCOMPARE(s.enabledParams.keys(), paramMapFromList(enabled).keys());
    QCOMPARE(s.enabledParams.values(), enabled);
    QCOMPARE(s.disabledParams.values(), disabled);
    // After sorting, the two lists together must equal the full name set, so no name is missing or
    // doubled.
    QStringList both = enabled + disabled;
    both.sort();
    QStringList names = allNames();
    names.sort();
    QCOMPARE(both, names);
    // And they reached the file.
    QSettings file("settings.ini", QSettings::IniFormat);
    QCOMPARE(file.value("preferenses/enabled_params_count").toInt(), enabled.size());
    if (!enabled.isEmpty())
        QCOMPARE(file.value("preferenses/enabled_0").toString(), enabled.first());
}

// The lists as a finished move drag leaves them: the dragged rows are inserted at `row` of the
// target, in order, and leave the source. `removeSource` false models a drag that ended halfway
// (the names then stand in both lists).
void drag(QListWidget* from, const QList<int>& rows, QListWidget* to, int row, bool removeSource = true)
{
    QList<QListWidgetItem*> dragged;
    for (int r : rows)
        dragged << from->item(r);
    // Insertion position in the target. It advances after each insert so that the dragged rows
    // keep their order.
    int at = row;
    for (QListWidgetItem* item : dragged) {
        QListWidgetItem* moved = item;
        if (removeSource) {
            const int r = from->row(item);
            // Within one list, taking a row above the target shifts the target up by one. For
            // example, moving row 0 to row 3 takes it out and then inserts it at 2.
            if (from == to && r < at)
                --at;
            moved = from->takeItem(r);
        } else {
            // The clone goes to the target while the original stays, so the name stands in both
            // lists.
            moved = item->clone();
        }
        to->insertItem(at++, moved);
    }
}

} // namespace

class TestParamsDialog : public QObject
{
    Q_OBJECT

    QStringList startEnabled{"Ra", "Rz", "Rq", "Rmax"};

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Runs before every test. Ra, Rz, Rq and Rmax are shown, every other name is hidden in
    // allNames order, and settings.ini is removed.
    void init()
    {
        Settings& s = Settings::instance();
        s.enabledParams = paramMapFromList(startEnabled);
        s.enabled_params_count = startEnabled.size();
        QStringList rest;
        for (const QString& n : allNames())
            if (!startEnabled.contains(n))
                rest << n;
        s.disabledParams = paramMapFromList(rest);
        s.disabled_params_count = rest.size();
        QFile::remove("settings.ini");
    }

    void buildsBothListsFromTheSettings()
    {
        ParamsDialog d;
        QCOMPARE(d.windowTitle(), QString("Настройки"));
        QCOMPARE(texts(d.enabledList()), startEnabled);
        // 41 names minus the 4 shown leaves 37 hidden.
        QCOMPARE(d.disabledList()->count(), 41 - startEnabled.size());
        QCOMPARE(d.okButton()->text(), QString("Ок"));
        for (QListWidget* l : {d.enabledList(), d.disabledList()}) {
            QCOMPARE(l->dragDropMode(), QAbstractItemView::DragDrop);
            QCOMPARE(l->defaultDropAction(), Qt::MoveAction);
            QCOMPARE(l->selectionMode(), QAbstractItemView::ExtendedSelection);
        }
    }

    void movingRaToTheHiddenList()
    {
        ParamsDialog d;
        d.enabledList()->item(0)->setSelected(true);
        d.toDisabledButton()->click();
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const QStringList disabled = Settings::instance().disabledParams.values();
        // A moved name is appended at the end of the hidden list.
        QCOMPARE(disabled.last(), QString("Ra"));
        verifyStoredLists({"Rz", "Rq", "Rmax"}, disabled);
    }

    void severalNamesMoveTogetherBothWays()
    {
        ParamsDialog d;
        d.enabledList()->item(1)->setSelected(true);
        d.enabledList()->item(3)->setSelected(true);
        d.toDisabledButton()->click();
        QCOMPARE(texts(d.enabledList()), (QStringList{"Ra", "Rq"}));
        // The 37 original hidden names come first, then the moved ones in row order: Rz, then
        // Rmax.
        QCOMPARE(texts(d.disabledList()).mid(37), (QStringList{"Rz", "Rmax"}));

        const int n = d.disabledList()->count();
        d.disabledList()->item(0)->setSelected(true);
        // The first and the last hidden names are selected. The last one is Rmax, which was just
        // appended.
        d.disabledList()->item(n - 1)->setSelected(true);
        const QString firstHidden = d.disabledList()->item(0)->text();
        d.toEnabledButton()->click();
        // The names that stayed keep their order at the top, and the returned names follow.
        QCOMPARE(texts(d.enabledList()).mid(0, 2), (QStringList{"Ra", "Rq"}));
        QVERIFY(texts(d.enabledList()).contains("Rmax") && texts(d.enabledList()).contains(firstHidden));
        QCOMPARE(d.enabledList()->count(), 4);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        verifyStoredLists(texts(d.enabledList()), texts(d.disabledList()));
    }

    void cancelWritesNothing()
    {
        ParamsDialog d;
        d.enabledList()->selectAll();
        d.toDisabledButton()->click();
        d.cancelButton()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(Settings::instance().enabledParams.values(), startEnabled);
        // Cancel leaves both the settings and the file untouched.
        QVERIFY(!QFile::exists("settings.ini"));
    }

    void emptyShownListIsAllowed()
    {
        ParamsDialog d;
        d.enabledList()->selectAll();
        d.toDisabledButton()->click();
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        verifyStoredLists({}, texts(d.disabledList()));
    }

    void dragWithinTheShownListReorders()
    {
        ParamsDialog d;
        // "Rmax" dropped at the top.
        drag(d.enabledList(), {3}, d.enabledList(), 0);
        QCOMPARE(texts(d.enabledList()), (QStringList{"Rmax", "Ra", "Rz", "Rq"}));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(Settings::instance().enabledParams.values(), (QStringList{"Rmax", "Ra", "Rz", "Rq"}));
    }

    void dragsBetweenListsKeepEveryNameOnce()
    {
        ParamsDialog d;
        // Two hidden names go in at rows 1 and 2, making 6 shown. Moving shown row 4 out leaves 5.
        drag(d.disabledList(), {0, 1}, d.enabledList(), 1);
        drag(d.enabledList(), {4}, d.disabledList(), 5);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        verifyStoredLists(texts(d.enabledList()), texts(d.disabledList()));
        QCOMPARE(Settings::instance().enabled_params_count, 5);
    }

    void aDragThatLeftACopyOrLostANameIsRepairedOnOk()
    {
        ParamsDialog d;
        // "Rz" dragged to the hidden list but not removed from the shown one.
        drag(d.enabledList(), {1}, d.disabledList(), 0, false);
        // "Rq" lost altogether.
        delete d.enabledList()->takeItem(2);
        // On Ok the dialog repairs the lists.
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        const QStringList disabled = Settings::instance().disabledParams.values();
        // Rz stays shown and only shown, and the lost Rq is appended at the end of the hidden
        // list.
        verifyStoredLists({"Ra", "Rz", "Rmax"}, disabled);
        QVERIFY(!disabled.contains("Rz"));
        QCOMPARE(disabled.last(), QString("Rq"));
    }

    void completingLists_data()
    {
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("keptEnabled");
        QTest::newRow("unknown and empty names dropped")
            << QStringList{"Rx", "Ra", ""} << QStringList{} << QStringList{"Ra"};
        QTest::newRow("doubled within the shown list")
            << QStringList{"Rz", "Ra", "Rz"} << QStringList{} << QStringList{"Rz", "Ra"};
        QTest::newRow("shown wins over hidden")
            << QStringList{"Ra"} << QStringList{"Ra", "Rz"} << QStringList{"Ra"};
    }
    void completingLists()
    {
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, keptEnabled);
        const ParamLists lists = completeParamLists(enabled, disabled);
        QCOMPARE(lists.enabled, keptEnabled);
        // Whatever the input, the result holds all 41 names once each.
        QCOMPARE(lists.enabled.size() + lists.disabled.size(), 41);
        QStringList both = lists.enabled + lists.disabled;
        both.removeDuplicates();
        QCOMPARE(both.size(), 41);
    }
};

QTEST_MAIN(TestParamsDialog)
#include "tst_paramsdialog.moc"
