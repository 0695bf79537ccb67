/*
 * Paints a widget as a filled box with corners of radius 12, resolving the theme colour on each
 * paint so that it follows the current appearance.
 */
#include "views/story/StoryPlanBox.h"

#include "theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

StoryPlanBox::StoryPlanBox(ThemeColor background, QWidget* parent) : QWidget(parent), m_background(background)
{
}

void StoryPlanBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, m_background.resolve(this));
}

} // namespace mirefell
