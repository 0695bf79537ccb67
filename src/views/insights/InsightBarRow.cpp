/*
 * Paints a title and a count on one line and, below them, a bar filled to the count's share of the
 * maximum. There are no child widgets: paintEvent() works out each rectangle from the current
 * width, and the height given by sizeHint() has to match the line, gap and bar drawn there.
 */
#include "views/insights/InsightBarRow.h"

#include "theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace mirefell {

InsightBarRow::InsightBarRow(const QString& title, qint64 value, QColor color, qint64 maxValue, QWidget* parent)
    : QWidget(parent), m_title(title), m_value(value), m_color(std::move(color)), m_maxValue(maxValue)
{
    setAccessibleName(title);
    setAccessibleDescription(valueText());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Both numbers become doubles before the division, as 3 / 4 in integers would give 0 instead of
// 0.75.
double InsightBarRow::fillFraction() const
{
    if (m_maxValue == 0)
        return 0;
    // Not clamped: the callers keep the value between 0 and the maximum.
    return double(m_value) / double(m_maxValue);
}

QSize InsightBarRow::sizeHint() const
{
    const QFontMetrics title(AppTheme::Typography::bodySmall());
    return {200, title.height() + 4 + 8};
}

QSize InsightBarRow::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}

void InsightBarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont titleFont = AppTheme::Typography::bodySmall();
    const QFont valueFont = AppTheme::Typography::captionSemibold();
    const int lineHeight = QFontMetrics(titleFont).height();
    const QString value = valueText();
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(value);
    p.setFont(valueFont);
    p.setPen(AppTheme::Colors::textSecondary.resolve(this));
    p.drawText(QRect(width() - valueWidth, 0, valueWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter, value);
    p.setFont(titleFont);
    p.setPen(AppTheme::Colors::textPrimary.resolve(this));
    // The count is measured first and keeps its full width; the title is elided into the rest. At
    // a width of 200 with a count 24 wide, it has 168.
    const QRect titleRect(0, 0, std::max(0, width() - valueWidth - 8), lineHeight);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, titleRect.width()));

    const QRectF track(0, lineHeight + 4, width(), 8);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, 4, 4);
    p.fillPath(trackPath, AppTheme::Colors::backgroundSecondary.resolve(this));
    const double fill = track.width() * fillFraction();
    if (fill > 0) {
        QPainterPath fillPath;
        fillPath.addRoundedRect(QRectF(track.left(), track.top(), fill, track.height()), 4, 4);
        QColor color = m_color;
        // Scales the colour's own alpha, so a translucent colour stays lighter than an opaque one.
        color.setAlphaF(color.alphaF() * 0.7);
        p.fillPath(fillPath, color);
    }
}

} // namespace mirefell
