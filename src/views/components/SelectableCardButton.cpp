#include "views/components/SelectableCardButton.h"

#include <QChildEvent>
#include <QLayout>
#include <QResizeEvent>

namespace mirefell {

SelectableCardButton::SelectableCardButton(bool isSelected, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(isSelected);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SelectableCardButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize SelectableCardButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

bool SelectableCardButton::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

int SelectableCardButton::heightForWidth(int width) const
{
    // Wrapped texts inside make the card taller when it is narrower.
    return layout() ? layout()->totalHeightForWidth(width) : QAbstractButton::heightForWidth(width);
}

void SelectableCardButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Wrapped texts need more height at a narrower width: ask the surrounding layout for it,
    // so the card grows instead of cutting its lines off.
    if (hasHeightForWidth() && event->size().width() != event->oldSize().width()) {
        const int needed = heightForWidth(width());
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
}

void SelectableCardButton::childEvent(QChildEvent* event)
{
    if (event->added()) {
        if (auto* widget = qobject_cast<QWidget*>(event->child()))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QAbstractButton::childEvent(event);
}

void SelectableCardButton::paintEvent(QPaintEvent*)
{
}

} // namespace mirefell
