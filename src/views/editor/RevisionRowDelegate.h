#pragma once

#include "views/components/TrailingMarkDelegate.h"

namespace mirefell {

// A row of the version history: the date in the list's own font above the time, set smaller in
// the secondary colour, 3 points apart, with the row's mark (checkmark or chevron) at the
// trailing edge. The row's display text holds both lines ("date\ntime"), so it is read as one
// element. The current row gets no selection fill, since the checkmark alone tells the version
// shown; the keyboard focus is drawn as an outline.
class RevisionRowDelegate : public TrailingMarkDelegate {
public:
    using TrailingMarkDelegate::TrailingMarkDelegate;

    static constexpr int lineSpacing = 3;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace mirefell
