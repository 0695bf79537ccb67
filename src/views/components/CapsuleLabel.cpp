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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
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
    painter.setPen(m_textColor.resolve(this));
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

} // namespace mirefell
