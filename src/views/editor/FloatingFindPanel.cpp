/*
 * Floats a card over its host and moves it by one number, m_presence: place() turns it into the
 * distance above the resting spot, setPresence() into the fade of the parts. setShown() picks the
 * target and asks for the animation, and settle() ends a finished or immediate change by restoring
 * full presence and applying the wanted visibility. Host resizes and layout requests lead back to
 * place(), so the geometry is worked out in one spot.
 */
#include "views/editor/FloatingFindPanel.h"

#include "theme/AppAccessibility.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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

// Relies on the QVBoxLayout the constructor installs. The layout makes the part a direct child of
// the card, which is how setPresence() finds it to fade.
void FloatingFindPanel::addPart(QWidget* part)
{
    static_cast<QVBoxLayout*>(layout())->addWidget(part);
}

void FloatingFindPanel::place()
{
    const int room = std::max(0, m_host->width() - 2 * sideInset);
    const int width = std::min(maximumWidth, room);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    // On its way in or out the card stands higher, by up to its own height and the inset.
    const int lift = int(std::lround((1.0 - m_presence) * (height + topInset)));
    // In the top trailing corner of the editor area.
    const int x = m_host->layoutDirection() == Qt::RightToLeft ? sideInset : m_host->width() - sideInset - width;
    // With a height of 100, presence 0.5 gives a lift of 56 and a top of -44; presence 0 gives
    // -100, wholly above the host.
    setGeometry(std::max(0, x), topInset - lift, width, height);
    raise();
}

bool FloatingFindPanel::isMoving() const
{
    for (const QPropertyAnimation* move : findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        if (move->state() == QAbstractAnimation::Running)
            return true;
    return false;
}

void FloatingFindPanel::setPresence(double presence)
{
    m_presence = std::clamp(presence, 0.0, 1.0);
    // The parts fade with the card; at rest they draw without the effect, which blurs text.
    for (QWidget* part : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(part->graphicsEffect());
        if (m_presence >= 1.0) {
            if (fade)
                part->setGraphicsEffect(nullptr);
            continue;
        }
        // The part owns its effect and setting nullptr deletes it, so a fade that starts from rest
        // has to make a new one.
        if (!fade) {
            fade = new QGraphicsOpacityEffect(part);
            part->setGraphicsEffect(fade);
        }
        fade->setOpacity(m_presence);
    }
    place();
    update();
}

void FloatingFindPanel::setShown(bool shown, bool animated)
{
    // A repeated request is dropped while a move runs or once the visibility agrees; a reversed
    // one gets through midway.
    if (shown == m_shown && (isMoving() || isHidden() != shown))
        return;
    m_shown = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    const bool onScreen = m_host->window() && m_host->window()->isVisible();
    const auto curve = animated && onScreen ? std::optional(AppTheme::Animation::smooth) : std::nullopt;
    if (shown && isHidden()) {
        // The starting presence is applied before show(), so the card does not flash at its
        // resting place. A card still on its way out is not hidden, skips this block and keeps the
        // presence it has reached.
        m_presence = curve ? 0.0 : 1.0;
        setPresence(m_presence);
        show();
    }
    QPropertyAnimation* move = AppAccessibility::motionAwareAnimation(this, "presence", shown ? 1.0 : 0.0, curve);
    if (!move) {
        settle();
        return;
    }
    connect(move, &QPropertyAnimation::finished, this, [this] { settle(); });
}

void FloatingFindPanel::settle()
{
    // Full presence also removes the fade effects, even from a card about to hide; the next
    // animated show starts again from 0.
    setPresence(1.0);
    setVisible(m_shown);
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
    painter.setOpacity(m_presence);
    painter.fillPath(card, AppTheme::Colors::backgroundSecondary.resolve(this));
}

} // namespace mirefell
