/*
 * Reports the sizes of the layout placed on the button as the button's own; with no layout set,
 * both hints are an invalid QSize.
 */
#include "views/story/StoryPlanButton.h"

#include <QLayout>

namespace mirefell {

StoryPlanButton::StoryPlanButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize StoryPlanButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

QSize StoryPlanButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

} // namespace mirefell
