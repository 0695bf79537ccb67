/*
 * Fits a label's text to its width by scaling the font, then wraps or elides what is still too
 * long. One static function picks the font for measuring and for painting, and one helper lays out
 * the wrapped lines for both, so the height reported matches the lines drawn. Wrapping labels
 * whose text needs no shrinking, or that have a line limit, are left to the base class.
 */
#include "views/components/ShrinkingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

ShrinkingLabel::ShrinkingLabel(const QString& text, ThemeColor color, const QFont& font, double minimumScale, QWidget* parent)
    : ThemeLabel(text, color, font, parent), m_minimumScale(minimumScale)
{
}

void ShrinkingLabel::setMinimumScale(double scale)
{
    if (scale == m_minimumScale)
        return;
    m_minimumScale = scale;
    update();
}

QFont ShrinkingLabel::fittedFont(const QFont& font, const QString& text, double room, double minimumScale)
{
    QFont f = font;
    const double natural = QFontMetricsF(f).horizontalAdvance(text);
    // The second test covers empty text and keeps the division below from dividing by zero.
    if (natural <= room || natural <= 0)
        return f;
    // Text 200 wide in a room of 150 gives 0.75. At 400 wide it would give 0.375, which a minimum
    // of 0.5 raises to 0.5. The inner min keeps the lower bound from passing the upper one, which
    // std::clamp does not allow.
    const double scale = std::clamp(room / natural, std::min(minimumScale, 1.0), 1.0);
    // A font sized in points reports a pixel size of -1, so the unit in use is the one scaled.
    // Pixels round down to avoid growing past the room, 13 at 0.75 becoming 9, and stay at least 1
    // because Qt rejects zero.
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * scale))));
    else
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

namespace {
// Lays `text` out in `font` wrapped at `width`; gives the lines, placed from y = 0.
QList<QTextLine> wrappedLines(QTextLayout& layout, const QString& text, const QFont& font, Qt::Alignment alignment,
                              double width)
{
    QString wrapped = text;
    // QTextLayout breaks lines at the separator character, not at a newline.
    wrapped.replace(u'\n', QChar::LineSeparator);
    layout.setText(wrapped);
    layout.setFont(font);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLine> lines;
    double y = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the height is read, as it decides what text the line holds.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines << line;
    }
    layout.endLayout();
    // The lines refer to data inside `layout`, so the caller must keep it alive while using them.
    return lines;
}
} // namespace

bool ShrinkingLabel::wrapsShrunk(double room) const
{
    // Text 400 wide at a minimum of 0.5 still needs 200, so it wraps in a room of 150 but not in
    // one of 250.
    return wordWrap() && maximumLines() == 0 && m_minimumScale < 1.0
        && QFontMetricsF(font()).horizontalAdvance(text()) * m_minimumScale > room;
}

int ShrinkingLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // At least 1, so margins wider than the label never give a zero or negative wrap width.
    const double room = std::max(1, width - m.left() - m.right());
    const QFont f = fittedFont(font(), text(), room, m_minimumScale);
    if (!wordWrap() || f == font() || maximumLines() > 0)
        return ThemeLabel::heightForWidth(width);
    double height = QFontMetricsF(f).height();
    if (wrapsShrunk(room)) {
        QTextLayout layout;
        double lines = 0;
        for (const QTextLine& line : wrappedLines(layout, text(), f, alignment(), room))
            lines += line.height();
        height = std::max(height, lines);
    }
    return int(std::ceil(height)) + m.top() + m.bottom();
}

QFont ShrinkingLabel::drawnFont() const
{
    return fittedFont(font(), text(), QRectF(contentsRect()).width(), m_minimumScale);
}

void ShrinkingLabel::paintEvent(QPaintEvent* event)
{
    const QFont f = drawnFont();
    // This must pick the same cases as heightForWidth(), or the text would be drawn at a height
    // that was not reserved.
    if (wordWrap() && (f == font() || maximumLines() > 0)) {
        ThemeLabel::paintEvent(event);
        return;
    }
    if (wrapsShrunk(QRectF(contentsRect()).width())) {
        // Shrunk as far as it may go and still too long: wrapped at that size.
        QPainter painter(this);
        painter.setFont(f);
        painter.setPen(color().resolve(this));
        const QRectF area = QRectF(contentsRect());
        QTextLayout layout;
        const QList<QTextLine> lines = wrappedLines(layout, text(), f, alignment(), area.width());
        const double height = lines.isEmpty() ? 0 : lines.last().y() + lines.last().height();
        const double top = (alignment() & Qt::AlignVCenter) && height < area.height()
            ? area.top() + (area.height() - height) / 2
            : area.top();
        for (const QTextLine& line : lines)
            line.draw(&painter, QPointF(area.left(), top));
        return;
    }
    QPainter painter(this);
    painter.setFont(f);
    painter.setPen(color().resolve(this));
    const QRectF area = QRectF(contentsRect());
    // The extra half pixel keeps rounding in the scaled font from eliding text that was fitted
    // exactly.
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     QFontMetricsF(f).elidedText(text(), Qt::ElideRight, area.width() + 0.5));
}

} // namespace mirefell
