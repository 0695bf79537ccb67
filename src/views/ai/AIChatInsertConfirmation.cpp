/*
 * Lays out, paints and animates a short message plate over a host widget. confirm() sizes the
 * label, slides and fades it in, and starts the timer that leads to dismiss(), which runs the same
 * motion backwards and then hides the label. The label is larger than the plate it paints:
 * shadowRoom() is the band around the plate, and textMargins(), sizeHint(), position() and the
 * painting build on it, so a change there moves them together.
 */
#include "views/ai/AIChatInsertConfirmation.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/SymbolIcon.h"
#include "views/ai/AIChatSurfaceParts.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

constexpr int insertConfirmationSymbol = 16;
constexpr int insertConfirmationSpacing = 8;

} // namespace

AIChatInsertConfirmation::Look AIChatInsertConfirmation::sheetLook()
{
    return Look{.top = 60,
                .horizontalPadding = 16,
                .verticalPadding = 10,
                .cornerRadius = 20,
                .shadow = ShadowStyle{QColor(0, 0, 0, 38), 8, 4, 0},
                .curve = AnimationCurve::easeInOut(0.3)};
}

AIChatInsertConfirmation::Look AIChatInsertConfirmation::sidePanelLook()
{
    return Look{.top = 8,
                .horizontalPadding = 16,
                .verticalPadding = 12,
                .capsule = true,
                .shadow = AppTheme::Shadow::medium(),
                .curve = AnimationCurve::spring(0.3, 0.825, 0)};
}

AIChatInsertConfirmation::AIChatInsertConfirmation(QWidget* over, Look look) : QLabel(over), m_look(look)
{
    setObjectName(QStringLiteral("aiInsertConfirmation"));
    setTextStyleFont(this, AppTheme::Typography::bodySmall, QFont::Medium);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // confirm() and dismiss() cast graphicsEffect() to this type unchecked, so the label must keep
    // an opacity effect for life.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    // Hidden explicitly, so showing the host does not bring the plate up; confirm() takes this
    // state as its cue to start from above the edge.
    hide();
}

QMargins AIChatInsertConfirmation::textMargins() const
{
    // Kept apart from the label's contents margins, which a style sheet above may reset.
    const QMargins room = shadowRoom();
    return QMargins(room.left() + m_look.horizontalPadding + insertConfirmationSymbol + insertConfirmationSpacing,
                    room.top() + m_look.verticalPadding, room.right() + m_look.horizontalPadding,
                    room.bottom() + m_look.verticalPadding);
}

// The rings reach half the shadow's radius beyond the plate, and the downward offset moves that
// room from top to bottom. A radius of 8 with y 4 gives a blur of 4: no room above, 4 at each side
// and 8 below.
QMargins AIChatInsertConfirmation::shadowRoom() const
{
    const int blur = int(std::ceil(m_look.shadow.radius / 2));
    return QMargins(blur, std::max(0, blur - int(m_look.shadow.y)), blur, blur + int(std::ceil(m_look.shadow.y)));
}

void AIChatInsertConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).marginsRemoved(shadowRoom().toMarginsF());
    const double radius = m_look.capsule ? plate.height() / 2 : m_look.cornerRadius;
    // A soft shadow: the plate's outline spread in a few fading rings, offset downwards.
    if (m_look.shadow.color.alpha() > 0) {
        constexpr int rings = 4;
        const double spread = m_look.shadow.radius / 2;
        // Painted from the widest ring inwards, each with a quarter of the shadow's alpha. With a
        // spread of 4 the rings grow by 4, 3, 2 and 1, so the pixels next to the plate lie under
        // all four and come out darkest.
        for (int ring = rings; ring >= 1; --ring) {
            const double grow = spread * ring / rings;
            QColor shade = m_look.shadow.color;
            shade.setAlphaF(m_look.shadow.color.alphaF() / rings);
            QPainterPath path;
            path.addRoundedRect(plate.translated(m_look.shadow.x, m_look.shadow.y).adjusted(-grow, -grow, grow, grow),
                                radius + grow, radius + grow);
            painter.fillPath(path, shade);
        }
    }
    QPainterPath path;
    path.addRoundedRect(plate, radius, radius);
    painter.fillPath(path, AppTheme::Colors::backgroundPrimary.resolve(this));
    const double symbolX = plate.left() + m_look.horizontalPadding;
    SymbolIcon::paint(painter,
                      QRectF(symbolX, plate.center().y() - insertConfirmationSymbol / 2.0, insertConfirmationSymbol,
                             insertConfirmationSymbol),
                      u"checkmark.circle.fill", AppTheme::Colors::success.resolve(this));
    painter.setPen(AppTheme::Colors::textPrimary.resolve(this));
    painter.setFont(font());
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, text());
}

QSize AIChatInsertConfirmation::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = textMargins();
    const int line = std::max(metrics.height(), insertConfirmationSymbol);
    return QSize(metrics.horizontalAdvance(text()) + margins.left() + margins.right() + 1,
                 line + margins.top() + margins.bottom());
}

void AIChatInsertConfirmation::confirm(const QString& message)
{
    auto* fade = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    setText(message);
    // Size before place: position() uses the label's width and height, which depend on the new
    // message.
    adjustSize();
    if (isHidden()) {
        move(position(false));
        fade->setOpacity(0.0);
        show();
    }
    raise();
    AppAccessibility::motionAwareAnimation(this, "pos", position(true), m_look.curve);
    AppAccessibility::motionAwareAnimation(fade, "opacity", 1.0, m_look.curve);
    AppAccessibility::announce(message);
    // Each confirmation clears it 1.5 s after itself.
    QTimer::singleShot(1500, this, [this] { dismiss(); });
}

void AIChatInsertConfirmation::dismiss()
{
    if (isHidden())
        return;
    auto* fade = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    QPropertyAnimation* away = AppAccessibility::motionAwareAnimation(this, "pos", position(false), m_look.curve);
    AppAccessibility::motionAwareAnimation(fade, "opacity", 0.0, m_look.curve);
    // Without an animation to wait for, the label hides at once; otherwise it must stay visible
    // until the slide ends.
    if (away)
        connect(away, &QAbstractAnimation::finished, this, &QWidget::hide);
    else
        hide();
}

void AIChatInsertConfirmation::fitToHost()
{
    if (!isVisible())
        return;
    adjustSize();
    // A running slide sets the position itself at each step, so a move here would be overwritten.
    if (!aiChatIsAnimating(this, "pos"))
        move(position(true));
}

QPoint AIChatInsertConfirmation::position(bool shown) const
{
    // The plate itself sits `top` below the edge; the shadow's room lies around it.
    const int x = (parentWidget()->width() - width()) / 2;
    // With `top` 8 and 2 of shadow room above, the label sits at y 6 and the plate at 8. Away, the
    // whole label lies just above the host's edge.
    return QPoint(x, shown ? m_look.top - shadowRoom().top() : -height());
}

} // namespace mirefell
