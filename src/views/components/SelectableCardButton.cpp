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
