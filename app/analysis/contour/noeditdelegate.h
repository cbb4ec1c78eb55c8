#pragma once

#include <QStyledItemDelegate>

// An item delegate that never opens an editor: the cells it serves are read-only.
class NoEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};
