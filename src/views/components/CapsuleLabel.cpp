#include "views/components/CapsuleLabel.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

CapsuleLabel::CapsuleLabel(const QString& text, const QFont& font, ThemeColor textColor, ThemeColor fill,
                           QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_textColor(textColor)
    , m_fill(fill)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QColor CapsuleLabel::resolvedBackground() const
{
    // The capsule's fill over the window colour it sits on.
    return Contrast::composite(m_fill.resolve(this), palette().color(QPalette::Window));
}

QColor CapsuleLabel::resolvedTextColor() const
{
    const QColor fill = m_fill.resolve(this);
    // A solid fill takes dark or light text; a tinted one keeps the text colour's hue, made
    // dark or light enough to read on the tint.
    if (fill.alphaF() > 0.9)
        return Contrast::foregroundOn(fill);
    return Contrast::readableOn(m_textColor.resolve(this), resolvedBackground());
}

QSize CapsuleLabel::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(std::min(hint.width(), int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("M…")) + 16))),
                 hint.height());
}

QSize CapsuleLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 16)), int(std::ceil(metrics.height() + 8)));
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, m_fill.resolve(this));
    painter.setPen(resolvedTextColor());
    painter.setFont(font());
    const QString shown = QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, bounds.width() - 16);
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace mirefell
