/*
 * Draws a push button in one of four styles and lays out its optional symbol and its text. The
 * style lives in a variant: applyStyle() turns it into font, cursor and size policy, the size
 * hints measure with that font, and paintEvent() picks fill and text colour from the same variant.
 * Painting is done without the base class, which still handles clicks and the pressed state. On a
 * chip, mouse press and release also start an opacity animation, and each of its steps passes
 * through setPressOpacity() to a repaint.
 */
#include "theme/StyledButton.h"

#include "theme/ControlLook.h"
#include "theme/AIChatTextSize.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppStyles.h"
#include "theme/ControlStyle.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QVariantAnimation>

#include <cmath>

namespace mirefell {

namespace {

// Used by both size hints and by paintEvent(). If they disagreed, a chip at its hinted size would
// elide its text or show uneven margins.
constexpr double chipHorizontalPadding = 12;
constexpr double chipVerticalPadding = 6;

bool isChip(const ButtonStyle& style) { return std::holds_alternative<ChipButtonStyle>(style); }
bool isPrimary(const ButtonStyle& style) { return std::holds_alternative<PrimaryButtonStyle>(style); }

// A disabled primary button, whatever its tint: a neutral wash under the secondary text, which
// reads above 4.5:1 in either appearance.
constexpr ThemeColor disabledPrimaryFill() { return AppTheme::Colors::textPrimary.withOpacity(0.1); }
constexpr ThemeColor disabledPrimaryText() { return AppTheme::Colors::textSecondary; }

} // namespace

StyledButton::StyledButton(const QString& text, ButtonStyle style, QWidget* parent)
    : QPushButton(text, parent)
    , m_style(style)
{
    setAttribute(Qt::WA_MacNormalSize);
    // Asks Qt to repaint when the pointer enters or leaves. controlState() reads underMouse() only
    // while painting, so the hover look depends on this.
    setAttribute(Qt::WA_Hover);
    applyStyle();
}

void StyledButton::setButtonStyle(ButtonStyle style)
{
    // Compares the style's kind and its fields, so a chip whose isSelected alone has changed still
    // goes on to be restyled.
    if (style == m_style)
        return;
    m_style = style;
    applyStyle();
}

void StyledButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    // The symbol and its gap count in sizeHint(), so the layout has to measure the button again.
    updateGeometry();
    update();
}

void StyledButton::setSymbolTrailing(bool trailing)
{
    m_symbolTrailing = trailing;
    // The width is the same with the symbol on either side, so a repaint will do and no new layout
    // is needed.
    update();
}

// Each branch sets the font, cursor and size policy, because setButtonStyle() can switch to or
// from a chip at any time. A property set in one branch alone would linger after the switch.
void StyledButton::applyStyle()
{
    setFlat(std::holds_alternative<GhostButtonStyle>(m_style));
    if (isChip(m_style)) {
        setTextStyleFont(this, AppTheme::Typography::captionSemibold);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        // A default QFont drops the chip's caption font, so the widget goes back to the font it
        // inherits.
        setFont(QFont());
        unsetCursor();
        // Preferred lets a layout squeeze the button down to minimumSizeHint(), where the text is
        // elided. A chip is Fixed and keeps its full hint.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    updateGeometry();
    update();
}

ThemeColor StyledButton::fillColor() const
{
    // Destructive wins over a tint: with both set, the error colour is used.
    if (const auto* primary = std::get_if<PrimaryButtonStyle>(&m_style))
        return primary->isDestructive ? AppTheme::Colors::error : primary->tint.value_or(AppTheme::Colors::accent);
    if (const auto* chip = std::get_if<ChipButtonStyle>(&m_style))
        return chip->isSelected ? AppTheme::Colors::primaryAction : AppTheme::Colors::backgroundSecondary;
    if (std::holds_alternative<SecondaryButtonStyle>(m_style))
        return ControlStyle::bezelFill();
    // Only a ghost button gets here. Its branch in paintEvent() draws a wash of its own and does
    // not use this value.
    return ThemeColor::palette(QPalette::Window, 0, 0);
}

ThemeColor StyledButton::textColor() const
{
    if (const auto* primary = std::get_if<PrimaryButtonStyle>(&m_style)) {
        // The accent is the primary-action colour and keeps its own foreground (dark on the light
        // accent of the dark appearance); every other tint letters in white, as the platform's
        // prominent buttons do.
        if (!primary->isDestructive && (!primary->tint || *primary->tint == AppTheme::Colors::accent))
            return AppTheme::Colors::primaryActionForeground;
        return ThemeColor::fixed({1, 1, 1});
    }
    if (const auto* chip = std::get_if<ChipButtonStyle>(&m_style))
        return chip->isSelected ? AppTheme::Colors::primaryActionForeground : chip->color;
    return ThemeColor::palette(QPalette::ButtonText);
}

void StyledButton::setPressOpacity(double opacity)
{
    if (qFuzzyCompare(opacity, m_pressOpacity))
        return;
    m_pressOpacity = opacity;
    update();
}

// Adds the padding to the measured content and rounds up, so a fraction of a pixel does not cause
// eliding. A chip without a symbol, with text 40 wide and 15 high, gets 40 + 24 = 64 by 15 + 12 =
// 27. The other styles start from the shared control height and grow when a large font needs more
// than that height less 8.
QSize StyledButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double symbolWidth = m_symbol.isEmpty() ? 0 : symbolSide() + ControlLook::symbolGap;
    const double contentWidth = metrics.horizontalAdvance(text()) + symbolWidth;
    if (isChip(m_style)) {
        const double width = std::max(24.0, contentWidth + 2 * chipHorizontalPadding);
        const double height = std::max(24.0, metrics.height() + 2 * chipVerticalPadding);
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }
    const double width = std::max<double>(ControlLook::height * 2,
                                          contentWidth + 2 * ControlLook::horizontalPadding);
    const double height = std::max<double>(ControlLook::height, metrics.height() + 8);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize StyledButton::minimumSizeHint() const
{
    // The text may be elided, never the symbol or the padding.
    const QSize hint = sizeHint();
    const QFontMetricsF metrics(font());
    const double symbolWidth = m_symbol.isEmpty() ? 0 : symbolSide() + ControlLook::symbolGap;
    const double padding = isChip(m_style) ? chipHorizontalPadding : ControlLook::horizontalPadding;
    // Leaves room for about two letters and the ellipsis, but never asks for more than the full
    // hint. In a chip with text 20 wide and a sample 35 wide, 24 + 35 = 59 is capped at the hint
    // of 44.
    const int width = int(std::ceil(std::min<double>(hint.width(), symbolWidth + 2 * padding
                                                                        + metrics.horizontalAdvance(QStringLiteral("Mm…")))));
    return QSize(width, hint.height());
}

double StyledButton::symbolSide() const
{
    // Ties the symbol to the font and rounds to a whole pixel: a font height of 17 gives 16.15, so
    // 16. Size hints and painting share this value, which keeps the reserved space equal to the
    // drawn space.
    return std::round(QFontMetricsF(font()).height() * 0.95);
}

ControlStyle::State StyledButton::controlState() const
{
    // The order sets the priority. A pressed button usually has the pointer over it too, so
    // pressed is tested before hovered, and disabled overrides both.
    if (!isEnabled())
        return ControlStyle::State::disabled;
    if (isDown())
        return ControlStyle::State::pressed;
    if (underMouse())
        return ControlStyle::State::hovered;
    return ControlStyle::State::normal;
}

void StyledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const ControlStyle::State state = controlState();
    const bool focused = hasFocus() && focusPolicy() != Qt::NoFocus;
    const QColor fill = fillColor().resolve(this);
    QColor ink;
    double horizontalPadding = ControlLook::horizontalPadding;
    if (isChip(m_style)) {
        // Set before the capsule is filled, so that the background fades together with the text.
        painter.setOpacity(m_pressOpacity);
        painter.fillPath(capsulePath(bounds), fill);
        ink = textColor().resolve(this);
        horizontalPadding = chipHorizontalPadding;
    } else if (isPrimary(m_style)) {
        if (isEnabled()) {
            ControlStyle::paintFilledBezel(painter, bounds, this, fill, state, focused);
            ink = textColor().resolve(this);
        } else {
            // Disabled, the tint gives way to a neutral wash with the secondary text on it, as the
            // platform's prominent buttons do: a faded tint under a gray label could not be read.
            ControlStyle::paintFilledBezel(painter, bounds, this, disabledPrimaryFill().resolve(this),
                                           ControlStyle::State::normal, focused);
            ink = disabledPrimaryText().resolve(this);
        }
    } else if (std::holds_alternative<SecondaryButtonStyle>(m_style)) {
        ControlStyle::paintBezel(painter, bounds, this, state, focused);
        ink = textColor().resolve(this);
    } else {
        // Ghost: no bezel until the pointer is over it.
        if (state == ControlStyle::State::hovered || state == ControlStyle::State::pressed) {
            QPainterPath shape;
            shape.addRoundedRect(bounds, ControlLook::radius, ControlLook::radius);
            painter.fillPath(shape, AppTheme::Colors::textPrimary
                                        .withOpacity(state == ControlStyle::State::pressed ? 0.12 : 0.06)
                                        .resolve(this));
        }
        if (focused)
            ControlStyle::paintFocusRing(painter, bounds, this, ControlLook::radius);
        ink = textColor().resolve(this);
    }
    // Multiplying keeps a colour that is already translucent in proportion: an alpha of 0.8
    // becomes 0.4. A disabled primary button is left out because it already has its own disabled
    // text colour.
    if (!isEnabled() && !isPrimary(m_style))
        ink.setAlphaF(ink.alphaF() * 0.5f);
    // setOpacity() replaces the current value instead of multiplying it, so a chip is not faded
    // twice. The other styles draw their content at full opacity whatever the bezel code left set.
    painter.setOpacity(isChip(m_style) ? m_pressOpacity : 1.0);

    // Symbol and text, centred together; the text is elided when the button is narrower.
    painter.setPen(ink);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const double side = m_symbol.isEmpty() ? 0 : symbolSide();
    const double gap = m_symbol.isEmpty() ? 0 : ControlLook::symbolGap;
    // What remains for the text once padding, symbol and gap are taken off, held at zero for a
    // very narrow button. A chip 100 wide without a symbol leaves 100 - 24 = 76.
    const double available = std::max(0.0, bounds.width() - 2 * horizontalPadding - side - gap);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, available);
    const double contentWidth = side + gap + metrics.horizontalAdvance(shown);
    // Centres symbol and text as one block: text 40 wide in a button 100 wide starts at 50 - 20 =
    // 30. The lower bound keeps the block from starting inside the left padding.
    const double left = std::max(horizontalPadding, bounds.center().x() - contentWidth / 2);
    const double textWidth = metrics.horizontalAdvance(shown);
    const double textLeft = m_symbolTrailing ? left : left + side + gap;
    const double symbolLeft = m_symbolTrailing ? left + textWidth + gap : left;
    if (!m_symbol.isEmpty())
        SymbolIcon::paint(painter, QRectF(symbolLeft, bounds.center().y() - side / 2, side, side), m_symbol, ink);
    // The extra unit of width is slack for fractional text metrics, so that the last letter is not
    // cut off.
    painter.drawText(QRectF(textLeft, bounds.top(), available + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void StyledButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (isChip(m_style))
        animatePress(true);
}

void StyledButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class emits clicked() inside this call, so a connected slot may already have
    // changed the style when isChip() is asked below.
    QPushButton::mouseReleaseEvent(event);
    if (isChip(m_style))
        animatePress(false);
}

void StyledButton::animatePress(bool pressed)
{
    const double target = pressed ? 0.8 : 1.0;
    // Stopped before either path below. A running animation would otherwise go on overwriting the
    // opacity that the reduce-motion path sets at once.
    if (m_pressAnimation)
        m_pressAnimation->stop();
    if (AccessibilitySettings::shared().reduceMotion()) {
        setPressOpacity(target);
        return;
    }
    if (!m_pressAnimation) {
        // Created on the first animated press, owned by the button and reused after that, so
        // valueChanged is connected once.
        m_pressAnimation = new QVariantAnimation(this);
        connect(m_pressAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setPressOpacity(value.toDouble()); });
    }
    // Starts from the opacity shown now, not from a fixed end. A quick click released at 0.9
    // returns from 0.9 to 1.0 without a jump.
    m_pressAnimation->setStartValue(m_pressOpacity);
    m_pressAnimation->setEndValue(target);
    m_pressAnimation->setDuration(AppTheme::Animation::quick.durationMs());
    m_pressAnimation->setEasingCurve(AppTheme::Animation::quick.easingCurve());
    m_pressAnimation->start();
}

} // namespace mirefell
