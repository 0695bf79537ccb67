#include "theme/StyledButton.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppStyles.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QVariantAnimation>

#include <cmath>

namespace mirefell {

namespace {

constexpr double chipHorizontalPadding = 12;
constexpr double chipVerticalPadding = 6;
constexpr double primaryHorizontalPadding = 14;
constexpr double primaryVerticalPadding = 5;
constexpr int regularControlHeight = 28;

bool isChip(const ButtonStyle& style) { return std::holds_alternative<ChipButtonStyle>(style); }
bool isPrimary(const ButtonStyle& style) { return std::holds_alternative<PrimaryButtonStyle>(style); }

} // namespace

StyledButton::StyledButton(const QString& text, ButtonStyle style, QWidget* parent)
    : QPushButton(text, parent)
    , m_style(style)
{
    setAttribute(Qt::WA_MacNormalSize);
    applyStyle();
}

void StyledButton::setButtonStyle(ButtonStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    applyStyle();
}

void StyledButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void StyledButton::applyStyle()
{
    setFlat(std::holds_alternative<GhostButtonStyle>(m_style));
    if (isChip(m_style)) {
        setFont(AppTheme::Typography::captionSemibold());
        setCursor(Qt::PointingHandCursor);
    } else {
        setFont(QFont());
        unsetCursor();
    }
    updateGeometry();
    update();
}

ThemeColor StyledButton::fillColor() const
{
    if (const auto* primary = std::get_if<PrimaryButtonStyle>(&m_style))
        return primary->isDestructive ? AppTheme::Colors::error : AppTheme::Colors::accent;
    if (const auto* chip = std::get_if<ChipButtonStyle>(&m_style))
        return chip->isSelected ? AppTheme::Colors::primaryAction : AppTheme::Colors::backgroundSecondary;
    return ThemeColor::palette(QPalette::Button);
}

ThemeColor StyledButton::textColor() const
{
    if (isPrimary(m_style))
        return AppTheme::Colors::primaryActionForeground;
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

QSize StyledButton::sizeHint() const
{
    if (!isChip(m_style) && !isPrimary(m_style))
        return QPushButton::sizeHint();
    const QFontMetricsF metrics(font());
    const double symbolWidth = m_symbol.isEmpty() ? 0 : metrics.height() + 6;
    const double textWidth = metrics.horizontalAdvance(text()) + symbolWidth;
    const double textHeight = metrics.height();
    if (isChip(m_style)) {
        const double width = std::max(24.0, textWidth + 2 * chipHorizontalPadding);
        const double height = std::max(24.0, textHeight + 2 * chipVerticalPadding);
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }
    const double width = textWidth + 2 * primaryHorizontalPadding;
    const double height = std::max<double>(regularControlHeight, textHeight + 2 * primaryVerticalPadding);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize StyledButton::minimumSizeHint() const
{
    if (!isChip(m_style) && !isPrimary(m_style))
        return QPushButton::minimumSizeHint();
    return sizeHint();
}

void StyledButton::paintEvent(QPaintEvent* event)
{
    if (!isChip(m_style) && !isPrimary(m_style)) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QColor fill = fillColor().resolve(this);
    QColor ink = textColor().resolve(this);
    double radius = 6;
    if (isChip(m_style)) {
        radius = capsuleRadius(bounds);
        painter.setOpacity(m_pressOpacity);
    } else {
        if (isDown())
            fill = fill.darker(115);
        if (!isEnabled())
            painter.setOpacity(0.4);
    }
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, fill);
    if (hasFocus() && isPrimary(m_style)) {
        painter.setPen(QPen(AppTheme::Colors::accentBorder.resolve(this), 2));
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter.setPen(ink);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    if (m_symbol.isEmpty()) {
        painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    const double symbolSide = metrics.height();
    const double contentWidth = symbolSide + 6 + metrics.horizontalAdvance(text());
    const double left = bounds.center().x() - contentWidth / 2;
    SymbolIcon::paint(painter, QRectF(left, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide), m_symbol,
                      ink);
    painter.drawText(QRectF(left + symbolSide + 6, bounds.top(), contentWidth, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void StyledButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (isChip(m_style))
        animatePress(true);
}

void StyledButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    if (isChip(m_style))
        animatePress(false);
}

void StyledButton::animatePress(bool pressed)
{
    const double target = pressed ? 0.8 : 1.0;
    if (m_pressAnimation)
        m_pressAnimation->stop();
    if (AccessibilitySettings::shared().reduceMotion()) {
        setPressOpacity(target);
        return;
    }
    if (!m_pressAnimation) {
        m_pressAnimation = new QVariantAnimation(this);
        connect(m_pressAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setPressOpacity(value.toDouble()); });
    }
    m_pressAnimation->setStartValue(m_pressOpacity);
    m_pressAnimation->setEndValue(target);
    m_pressAnimation->setDuration(AppTheme::Animation::quick.durationMs());
    m_pressAnimation->setEasingCurve(AppTheme::Animation::quick.easingCurve());
    m_pressAnimation->start();
}

} // namespace mirefell
