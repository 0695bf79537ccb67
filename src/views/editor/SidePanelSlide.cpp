#include "views/editor/SidePanelSlide.h"

#include "theme/AppAccessibility.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>

#include <algorithm>

namespace mirefell {

SidePanelSlide::SidePanelSlide(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SidePanelSlide"));
    m_parts = new QWidget(this);
    m_row = new QHBoxLayout(m_parts);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    hide();
}

void SidePanelSlide::addPart(QWidget* part)
{
    part->setParent(m_parts);
    m_row->addWidget(part);
    part->show();
    settle();
}

int SidePanelSlide::partsWidth() const
{
    return std::clamp(m_row->sizeHint().width(), m_row->minimumSize().width(), m_row->maximumSize().width());
}

bool SidePanelSlide::isSliding() const
{
    return m_movingWidth >= 0;
}

int SidePanelSlide::shownWidth() const
{
    return isHidden() ? 0 : width();
}

void SidePanelSlide::setShownWidth(int shown)
{
    setFixedWidth(std::max(0, shown));
    m_parts->setGeometry(0, 0, m_movingWidth >= 0 ? m_movingWidth : width(), height());
}

void SidePanelSlide::setShown(bool shown, bool animated)
{
    if (shown == m_shown && (isSliding() || isHidden() != shown))
        return;
    m_shown = shown;
    const bool onScreen = window() && window()->isVisible();
    if (!animated || !onScreen) {
        if (auto* running = findChild<QPropertyAnimation*>())
            running->stop();
        settle();
        return;
    }
    // From where the parts stand now (a move cut short included) to all or nothing.
    const int from = shownWidth();
    m_movingWidth = shown ? partsWidth() : std::max(from, m_parts->width());
    setShownWidth(from);
    setVisible(true);
    QPropertyAnimation* move =
        AppAccessibility::motionAwareAnimation(this, "shownWidth", shown ? m_movingWidth : 0, curve);
    if (!move) {
        settle();
        return;
    }
    connect(move, &QPropertyAnimation::finished, this, [this] { settle(); });
}

void SidePanelSlide::settle()
{
    m_movingWidth = -1;
    // At rest the row's layout gives the parts their width within their own limits.
    setMinimumWidth(m_row->minimumSize().width());
    setMaximumWidth(m_row->maximumSize().width());
    setVisible(m_shown);
    m_parts->setGeometry(rect());
    updateGeometry();
}

QSize SidePanelSlide::sizeHint() const
{
    return m_row->sizeHint();
}

QSize SidePanelSlide::minimumSizeHint() const
{
    return isSliding() ? QSize(0, m_row->minimumSize().height()) : m_row->minimumSize();
}

void SidePanelSlide::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_parts->setGeometry(0, 0, m_movingWidth >= 0 ? m_movingWidth : width(), height());
}

} // namespace mirefell
