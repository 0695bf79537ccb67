#include "views/editor/FloatingFindPanel.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

FloatingFindPanel::FloatingFindPanel(QWidget* host) : QWidget(host), m_host(host)
{
    setObjectName(QStringLiteral("FindReplacePopup"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // The card draws the background; its parts draw only their controls.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    applyShadow(this, ShadowStyle{QColor::fromRgbF(0, 0, 0, 0.16f), 18, 8, 0});
    host->installEventFilter(this);
    hide();
}

void FloatingFindPanel::addPart(QWidget* part)
{
    static_cast<QVBoxLayout*>(layout())->addWidget(part);
}

void FloatingFindPanel::place()
{
    const int room = std::max(0, m_host->width() - 2 * sideInset);
    const int width = std::min(maximumWidth, room);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((m_host->width() - width) / 2, topInset, width, height);
    raise();
}

bool FloatingFindPanel::event(QEvent* event)
{
    // A part that shows or hides a row (the replace row, the series results) changes the height.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        const bool handled = QWidget::event(event);
        place();
        return handled;
    }
    return QWidget::event(event);
}

bool FloatingFindPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && isVisibleTo(m_host))
        place();
    return QWidget::eventFilter(watched, event);
}

void FloatingFindPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, AppTheme::Colors::backgroundSecondary.resolve(this));
}

} // namespace mirefell
