#pragma once

#include <QStyledItemDelegate>

namespace mirefell {

// A list row whose mark (a checkmark, a chevron) stands at the trailing edge, vertically
// centred, so every label starts at the same place whether its row carries a mark or not.
class TrailingMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace mirefell
