#pragma once

#include <QListWidget>
#include <QString>
#include <QVector>

class QAction;

// A list of names edited in place: double-click (or addNewItem) opens an item's editor, and when
// that editor closes the name is made unique among the list's items ("B" next to another "B"
// becomes "B1", then "B2"; an emptied or blank name takes back the one it had). The item
// context menu holds the owner's extra actions, "Переименовать" and "Удалить".
class EditableList : public QListWidget
{
    Q_OBJECT
public:
    explicit EditableList(QWidget* parent = nullptr);

    // Appends an editable item with `name`, opens its editor; the fix-up follows its closing.
    void addNewItem(const QString& name);

    // Actions the owner adds at the head of the item context menu.
    QVector<QAction*> extraActions;

    QListWidgetItem* editedItem() const { return m_editedItem; }
    QString editedName() const { return m_editedName; }

    // The name `text` takes among `others` (every other item's text): `text`, or `previous` when
    // `text` is empty or blank, followed by the smallest counter 1, 2, ... that makes it unique.
    static QString uniqueName(const QString& text, const QString& previous, const QStringList& others);

public slots:
    void rememberEditedItem(QListWidgetItem* item);
    void makeEditedNameUnique();
    void showContextMenu(const QPoint& pos);
    void editSelectedItems();
    void removeCurrentItem();

private:
    QListWidgetItem* m_editedItem = nullptr;
    QString m_editedName;
};
