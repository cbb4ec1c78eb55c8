/*
 * Extends QListWidget so names can be edited in place and stay unique. Whichever item is being
 * edited is remembered together with its name from before editing. That happens on double-click or
 * addNewItem. When the delegate closes the editor, makeEditedNameUnique renames the item against
 * all the other items and then forgets it. The context menu and removeCurrentItem operate on the
 * same state, so a removed item is never fixed up later.
 */
#include "editablelist.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QMenu>

EditableList::EditableList(QWidget* parent) : QListWidget(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &EditableList::showContextMenu);
    // Remembering the name before editing lets a blanked name fall back to it.
    connect(this, &QListWidget::itemDoubleClicked, this, &EditableList::rememberEditedItem);
    // This connection runs the fix-up after every edit the delegate closes.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, &EditableList::makeEditedNameUnique);
}

void EditableList::addNewItem(const QString& name)
{
    // An entry still being edited is finished first, so its name is fixed up against the list
    // as it is and the new entry's fix-up follows the new editor.
    if (m_editedItem) {
        if (QWidget* editor = indexWidget(indexFromItem(m_editedItem))) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        // Calling the view's closeEditor directly does not emit the delegate's signal, so the
        // fix-up is run by hand here.
        makeEditedNameUnique();
    }
    auto* item = new QListWidgetItem(name, this);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_editedItem = item;
    m_editedName = name;
    setCurrentItem(item);
    editItem(item);
}

void EditableList::rememberEditedItem(QListWidgetItem* item)
{
    m_editedItem = item;
    m_editedName = item ? item->text() : QString();
}

// With others {"A","A1"} and text "A", "A1" is taken, so the result is "A2". With text "  " and
// previous "B", the result is "B".
QString EditableList::uniqueName(const QString& text, const QString& previous, const QStringList& others)
{
    // A name of blanks is no name either.
    const QString base = text.trimmed().isEmpty() ? previous : text;
    QString name = base;
    // The counter is appended to the unchanged base, giving "A2" and never "A12".
    for (int n = 1; others.contains(name); ++n)
        name = base + QString::number(n);
    return name;
}

void EditableList::makeEditedNameUnique()
{
    // row() is -1 for an item no longer in the list.
    if (m_editedItem && row(m_editedItem) >= 0) {
        QStringList others;
        for (int i = 0; i < count(); ++i)
            if (item(i) != m_editedItem)
                others << item(i)->text();
        // The item's own text is left out of others, so an unchanged name stays as it is.
        m_editedItem->setText(uniqueName(m_editedItem->text(), m_editedName, others));
    }
    // The state is cleared so a later editor close does not rename this item again.
    m_editedItem = nullptr;
    m_editedName.clear();
}

void EditableList::showContextMenu(const QPoint& pos)
{
    if (!itemAt(pos))
        return;
    QMenu menu(this);
    for (QAction* a : extraActions)
        menu.addAction(a);
    // The actions are parented to the stack menu and go with it.
    auto* rename = new QAction(QStringLiteral("Переименовать"), &menu);
    auto* remove = new QAction(QStringLiteral("Удалить"), &menu);
    connect(rename, &QAction::triggered, this, &EditableList::editSelectedItems);
    connect(remove, &QAction::triggered, this, &EditableList::removeCurrentItem);
    menu.addAction(rename);
    menu.addAction(remove);
    menu.exec(viewport()->mapToGlobal(pos));
}

void EditableList::editSelectedItems()
{
    for (QListWidgetItem* item : selectedItems())
        editItem(item);
}

void EditableList::removeCurrentItem()
{
    // With no current row, takeItem yields null and nothing is removed.
    QListWidgetItem* item = takeItem(currentRow());
    // Forgetting the item here keeps the fix-up from touching it after it is deleted.
    if (item == m_editedItem) {
        m_editedItem = nullptr;
        m_editedName.clear();
    }
    delete item;
}
