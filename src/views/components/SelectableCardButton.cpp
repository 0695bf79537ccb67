#include "views/components/SelectableCardButton.h"

#include <QChildEvent>
#include <QLayout>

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
