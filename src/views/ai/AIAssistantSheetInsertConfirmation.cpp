/*
 * Shows a short message on a rounded plate that slides down from above the host's top edge, fades
 * in, and leaves the same way. confirm() starts the cycle and schedules dismiss(); fitToHost()
 * recentres the plate when the host changes size. Whether the label is hidden serves as the state
 * between these calls.
 */
#include "views/ai/AIAssistantSheetInsertConfirmation.h"

#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/ai/AIChatSurfaceParts.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

namespace mirefell {

namespace {

constexpr AnimationCurve sheetInsertConfirmationCurve = AnimationCurve::easeInOut(0.3);

} // namespace

AIAssistantSheetInsertConfirmation::AIAssistantSheetInsertConfirmation(QWidget* over) : QLabel(over)
{
    setObjectName(QStringLiteral("aiSheetInsertConfirmation"));
    QFont font = AppTheme::Typography::bodySmall();
    font.setWeight(QFont::Medium);
    setFont(font);
    setContentsMargins(16 + 22, 10, 16, 10);
    // confirm() and dismiss() cast the effect to this type unchecked, so it must stay installed.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    hide();
}

void AIAssistantSheetInsertConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The insets leave room for the shadow, the same shape moved down by 4. In a widget 40 high
    // the plate spans 1 to 35 and the shadow 5 to 39.
    const QRectF bounds = QRectF(rect()).adjusted(2, 1, -2, -5);
    QPainterPath shadow;
    shadow.addRoundedRect(bounds.translated(0, 4), 20, 20);
    painter.fillPath(shadow, QColor(0, 0, 0, 38));
    QPainterPath path;
    path.addRoundedRect(bounds, 20, 20);
    painter.fillPath(path, AppTheme::Colors::backgroundPrimary.resolve(this));
    SymbolIcon::paint(painter, QRectF(bounds.left() + 14, bounds.center().y() - 8, 16, 16), u"checkmark.circle.fill",
                      AppTheme::Colors::success.resolve(this));
    painter.setPen(AppTheme::Colors::textPrimary.resolve(this));
    painter.setFont(font());
    painter.drawText(bounds.adjusted(16 + 22, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// Must match the insets in paintEvent(): text 100 wide and 16 high gives 158 by 42, where 4 and 6
// are the plate's insets.
QSize AIAssistantSheetInsertConfirmation::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 16 + 22 + 16 + 4, metrics.height() + 20 + 6);
}

void AIAssistantSheetInsertConfirmation::confirm(const QString& message)
{
    auto* fade = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    setText(message);
    adjustSize();
    // Only a hidden label is put at the start; one already on screen moves on from where it is.
    // The start depends on the size, hence adjustSize() first.
    if (isHidden()) {
        move(position(false));
        fade->setOpacity(0.0);
        show();
    }
    raise();
    AppAccessibility::motionAwareAnimation(this, "pos", position(true), sheetInsertConfirmationCurve);
    AppAccessibility::motionAwareAnimation(fade, "opacity", 1.0, sheetInsertConfirmationCurve);
    AppAccessibility::announce(message);
    // Each confirmation clears it 1.5 s after itself.
    QTimer::singleShot(1500, this, [this] { dismiss(); });
}

void AIAssistantSheetInsertConfirmation::dismiss()
{
    if (isHidden())
        return;
    auto* fade = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    QPropertyAnimation* away =
        AppAccessibility::motionAwareAnimation(this, "pos", position(false), sheetInsertConfirmationCurve);
    AppAccessibility::motionAwareAnimation(fade, "opacity", 0.0, sheetInsertConfirmationCurve);
    // Hiding waits for the slide to end; with no animation there is no finished signal, so it
    // happens at once.
    if (away)
        connect(away, &QAbstractAnimation::finished, this, &QWidget::hide);
    else
        hide();
}

void AIAssistantSheetInsertConfirmation::fitToHost()
{
    if (!isVisible())
        return;
    adjustSize();
    // A running slide is left alone, since it sets the position itself.
    if (!aiChatIsAnimating(this, "pos"))
        move(position(true));
}

QPoint AIAssistantSheetInsertConfirmation::position(bool shown) const
{
    const int x = (parentWidget()->width() - width()) / 2;
    // The hidden position puts the label's bottom edge exactly at the host's top.
    return QPoint(x, shown ? 60 : -height());
}

} // namespace mirefell
