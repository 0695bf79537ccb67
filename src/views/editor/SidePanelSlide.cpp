#include "views/editor/SidePanelSlide.h"

#include "theme/AppAccessibility.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include <algorithm>

namespace mirefell {

SidePanelSlide::SidePanelSlide(QWidget* parent, Qt::Edge edge) : QWidget(parent), m_edge(edge)
{
    setObjectName(QStringLiteral("SidePanelSlide"));
    m_parts = new QWidget(this);
    m_row = new QBoxLayout(isHorizontal() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_parts);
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
    return std::clamp(extent(m_row->sizeHint()), extent(m_row->minimumSize()), extent(m_row->maximumSize()));
}

bool SidePanelSlide::isSliding() const
{
    return m_movingWidth >= 0;
}

int SidePanelSlide::shownWidth() const
{
    return isHidden() ? 0 : extent(size());
}

void SidePanelSlide::setShownWidth(int shown)
{
    if (isHorizontal())
        setFixedWidth(std::max(0, shown));
    else
        setFixedHeight(std::max(0, shown));
    // The fade follows the move: clear at the edge, whole once in place.
    if (m_opacity && m_opacity->isEnabled() && m_movingWidth > 0)
        m_opacity->setOpacity(std::clamp(double(shown) / m_movingWidth, 0.0, 1.0));
    placeParts();
}

void SidePanelSlide::placeParts()
{
    const int length = m_movingWidth >= 0 ? m_movingWidth : extent(size());
    // The parts hang from the edge they come from: the leading side of a trailing panel shows
    // first, the bottom of a top bar.
    if (isHorizontal())
        m_parts->setGeometry(0, 0, length, height());
    else
        m_parts->setGeometry(0, height() - length, width(), length);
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
    m_movingWidth = shown ? partsWidth() : std::max(from, extent(m_parts->size()));
    if (m_fades) {
        if (!m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(m_parts);
            m_parts->setGraphicsEffect(m_opacity);
        }
        m_opacity->setEnabled(true);
    }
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

void SidePanelSlide::applyLimits()
{
    if (isHorizontal()) {
        setMinimumWidth(m_row->minimumSize().width());
        setMaximumWidth(m_row->maximumSize().width());
    } else {
        setMinimumHeight(m_row->minimumSize().height());
        setMaximumHeight(m_row->maximumSize().height());
    }
}

void SidePanelSlide::settle()
{
    m_movingWidth = -1;
    // Text drawn through the fade is not as crisp: it is off at rest.
    if (m_opacity)
        m_opacity->setEnabled(false);
    // At rest the layout gives the parts their length within their own limits.
    applyLimits();
    setVisible(m_shown);
    m_parts->setGeometry(rect());
    updateGeometry();
    emit settled();
}

bool SidePanelSlide::event(QEvent* event)
{
    // The parts' limits changed (a panel given another width, a bar that grew a row): at rest
    // the slide takes them on.
    if (event->type() == QEvent::LayoutRequest && !isSliding()) {
        m_row->activate();
        applyLimits();
        updateGeometry();
    }
    return QWidget::event(event);
}

QSize SidePanelSlide::sizeHint() const
{
    return m_row->sizeHint();
}

QSize SidePanelSlide::minimumSizeHint() const
{
    if (!isSliding())
        return m_row->minimumSize();
    return isHorizontal() ? QSize(0, m_row->minimumSize().height()) : QSize(m_row->minimumSize().width(), 0);
}

void SidePanelSlide::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

} // namespace mirefell
