#pragma once

#include <QLineEdit>
#include <QListWidget>

// The open name editor of an EditableList (editors closed earlier may still wait for their
// deferred deletion).
inline QLineEdit* currentEditor(QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (auto* e = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(i, 0))))
            return e;
    return nullptr;
}
