/*
 * Item delegate whose cells never get an editor, so they stay read-only.
 */
#include "noeditdelegate.h"

QWidget* NoEditDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return nullptr;
}
