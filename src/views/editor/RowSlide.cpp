/*
 * Opens and closes a row by animating its maximum height and its opacity side by side. slide()
 * works out the start and end values and runs both animations in one group; when the group
 * finishes, settle() removes the height limit and the effect and asks the owner's callback whether
 * the row stays visible.
 */
#include "views/editor/RowSlide.h"

#include "theme/AccessibilitySettings.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

namespace mirefell {

RowSlide::RowSlide(QWidget& row, std::function<bool()> shown, QObject* parent, const AnimationCurve& curve)
    : QObject(parent), m_row(row), m_shown(std::move(shown)), m_curve(curve)
{
    // The row owns the effect once it is set.
    m_opacity = new QGraphicsOpacityEffect(&row);
    m_opacity->setEnabled(false);
    row.setGraphicsEffect(m_opacity);
    m_group = new QParallelAnimationGroup(this);
    connect(m_group, &QAbstractAnimation::finished, this, &RowSlide::settle);
}

bool RowSlide::isSliding() const
{
    return m_group->state() == QAbstractAnimation::Running;
}

void RowSlide::stop()
{
    // Stopping midway does not emit finished(), so settle() does not run and the row keeps its
    // current height limit and opacity.
    m_group->stop();
}

void RowSlide::settle()
{
    m_opacity->setEnabled(false);
    m_row.setMaximumHeight(QWIDGETSIZE_MAX);
    // Asked at the end, so a change of mind during the slide counts.
    m_row.setVisible(m_shown());
}

void RowSlide::slide(bool show, bool animate, int openingWidth)
{
    // Read before stop(), which ends the running state.
    const bool wasSliding = isSliding();
    m_group->stop();
    m_group->clear();
    if (!animate || AccessibilitySettings::shared().reduceMotion()) {
        settle();
        return;
    }
    if (openingWidth >= 0)
        m_row.resize(openingWidth, m_row.height());
    // A row of wrapped text is as tall as its width makes it.
    const int full = m_row.hasHeightForWidth() && m_row.width() > 0 ? m_row.heightForWidth(m_row.width())
                                                                     : m_row.sizeHint().height();
    const bool shownNow = m_row.isVisible();
    // A slide cut short at 30 of 80 pixels goes on from 30; a resting visible row starts at 80, a
    // hidden one at 0.
    const int fromHeight = shownNow ? (wasSliding ? m_row.height() : full) : 0;
    const double fromOpacity = shownNow ? (wasSliding ? m_opacity->opacity() : 1.0) : 0.0;
    m_opacity->setOpacity(fromOpacity);
    m_opacity->setEnabled(true);
    m_row.setMaximumHeight(fromHeight);
    // Visible while closing too; settle() hides it afterwards.
    m_row.setVisible(true);
    auto* height = new QPropertyAnimation(&m_row, "maximumHeight");
    height->setStartValue(fromHeight);
    height->setEndValue(show ? full : 0);
    height->setDuration(m_curve.durationMs());
    height->setEasingCurve(m_curve.easingCurve());
    auto* fade = new QPropertyAnimation(m_opacity, "opacity");
    fade->setStartValue(fromOpacity);
    fade->setEndValue(show ? 1.0 : 0.0);
    fade->setDuration(m_curve.durationMs());
    fade->setEasingCurve(m_curve.easingCurve());
    m_group->addAnimation(height);
    m_group->addAnimation(fade);
    m_group->start();
}

} // namespace mirefell
