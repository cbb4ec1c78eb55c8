// Guards the in-place name editing of EditableList: the unique-name fix-up after a double-click
// or a new entry, no fix-up after "Переименовать", the context menu only over an item.
#include "editablelist.h"
#include "listeditor.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QtTest>

namespace
{

// Collects the item texts in row order, so a whole list can be compared in one QCOMPARE.
QStringList texts(const QListWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

QLineEdit* openEditor(EditableList& list)
{
    // Returns null when no in-place editor is open, which commit() checks for.
    return currentEditor(&list);
}

// Types `text` into the open editor and confirms it with Enter.
void commit(EditableList& list, const QString& text)
{
    QLineEdit* editor = openEditor(list);
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Items are not editable by default, so the flag is added. Passing the list as parent puts each
// item into it and gives the list ownership.
void fill(EditableList& list, const QStringList& names)
{
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, &list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

// Sends the whole sequence a real double-click produces straight to the viewport. The view starts
// an edit only when it sees the double-click event among them.
void doubleClick(EditableList& list, int row)
{
    const QPoint at = list.visualItemRect(list.item(row)).center();
    const QPoint global = list.viewport()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // On release no button is held any more; on press and double-click the left one is.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &e);
    }
    QCoreApplication::processEvents();
}

} // namespace

class TestEditableList : public QObject
{
    Q_OBJECT

private slots:
    // Rows cover each case. A taken name gets the smallest free digit (B becomes B1, or B2 when B1
    // is taken too). Empty or blank text falls back to the previous name, suffixed if that is
    // taken. Matching is case-sensitive, so "b" stays beside "B".
    void uniqueNameTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "C"
                              << "A" << QStringList{"B"} << "C";
        QTest::newRow("taken") << "B"
                               << "A" << QStringList{"B"} << "B1";
        QTest::newRow("taken twice") << "B"
                                     << "A" << QStringList{"B", "B1"} << "B2";
        QTest::newRow("emptied") << ""
                                 << "A" << QStringList{"B"} << "A";
        QTest::newRow("emptied, old name taken") << ""
                                                 << "A" << QStringList{"A"} << "A1";
        QTest::newRow("blanks") << "  "
                                << "A" << QStringList{"B"} << "A";
        QTest::newRow("case differs") << "b"
                                      << "A" << QStringList{"B"} << "b";
    }
    void uniqueNameTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, previous);
        QFETCH(QStringList, others);
        QFETCH(QString, expected);
        QCOMPARE(EditableList::uniqueName(text, previous, others), expected);
    }

    void addingTwiceAppendsDigit()
    {
        EditableList list;
        list.show();
        list.addNewItem("Новая консоль");
        // Adding a row opens its editor and records it as the edited item. The commit clears that
        // record again.
        QCOMPARE(list.editedItem(), list.item(0));
        commit(list, "Новая консоль");
        QVERIFY(!list.editedItem());
        list.addNewItem("Новая консоль");
        commit(list, "Новая консоль");
        list.addNewItem("Новая консоль");
        commit(list, "Новая консоль");
        // Each repeat gets the next free suffix.
        QCOMPARE(texts(list), (QStringList{"Новая консоль", "Новая консоль1", "Новая консоль2"}));
    }

    void doubleClickEditFixesDuplicateAndEmptyName()
    {
        EditableList list;
        fill(list, {"A", "B"});
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        doubleClick(list, 0);
        QCOMPARE(list.editedItem(), list.item(0));
        // An edit started by a double-click records both the item and the name it had before.
        QCOMPARE(list.editedName(), QString("A"));
        commit(list, "B");
        // Row 1 already holds "B", so row 0 becomes "B1".
        QCOMPARE(texts(list), (QStringList{"B1", "B"}));

        doubleClick(list, 0);
        commit(list, "");
        // Empty text falls back to the previous name "B1", which no other row holds, so it stays.
        QCOMPARE(texts(list), (QStringList{"B1", "B"}));
    }

    void renameFromMenuKeepsDuplicate()
    {
        EditableList list;
        fill(list, {"A", "B"});
        list.show();
        list.setCurrentRow(0);
        list.item(0)->setSelected(true);
        // editSelectedItems records no edited item, so the commit below skips the fix-up and the
        // duplicate stays.
        list.editSelectedItems();
        QVERIFY(!list.editedItem());
        commit(list, "B");
        QCOMPARE(texts(list), (QStringList{"B", "B"}));
    }

    void removeCurrentDuringEditForgetsItem()
    {
        EditableList list;
        list.show();
        list.addNewItem("X");
        list.removeCurrentItem();
        QCOMPARE(list.count(), 0);
        // Removing the row also clears the edited-item record.
        QVERIFY(!list.editedItem());
        // A closing editor after the removal touches nothing.
        list.makeEditedNameUnique();
    }

    // Over an item the menu stays open until closed, so the timer inspects it and closes it. The
    // extra actions come first, then the list's own two.
    void contextMenuOnlyOverItem()
    {
        EditableList list;
        fill(list, {"A"});
        auto* extra = new QAction("Откалибровать", &list);
        list.extraActions << extra;
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QStringList seen;
        bool shown = false;
        auto closeMenu = [&]() {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = true;
                for (QAction* a : menu->actions())
                    seen << a->text();
                menu->close();
            }
        };
        // The timer has to be started before the call, because the call does not return while the
        // menu is open.
        QTimer::singleShot(200, closeMenu);
        list.showContextMenu(list.visualItemRect(list.item(0)).center());
        QVERIFY(shown);
        QCOMPARE(seen, (QStringList{"Откалибровать", "Переименовать", "Удалить"}));

        shown = false;
        QTimer::singleShot(200, closeMenu);
        // The list is 200×200 with a single item at the top, so this point lies in empty space.
        list.showContextMenu(QPoint(100, 180)); // empty space below the item: no menu, returns at once
        // Waiting past the 200 ms timer lets closeMenu run; with no popup open it records nothing.
        QTest::qWait(300);
        QVERIFY(!shown);
    }
};

// QTEST_MAIN gives the widgets and the popup menu the QApplication they need.
QTEST_MAIN(TestEditableList)
#include "tst_editablelist.moc"
