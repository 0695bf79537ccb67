/*
 * The base class fills the option from the model first; the two decoration settings after it then
 * have the last word.
 */
#include "views/components/TrailingMarkDelegate.h"

namespace mirefell {

void TrailingMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationPosition = QStyleOptionViewItem::Right;
    option->decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace mirefell
