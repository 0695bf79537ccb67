/*
 * Draws a label's text with each digit in a cell as wide as the font's widest digit, so that
 * changing numbers do not shift the text around them. One splitter cuts the text into digits and
 * other stretches, and both the measuring and the painting go through it, which keeps the size
 * hints in step with what is drawn.
 */
#include "views/editor/TabularDigitsLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

qreal widestDigit(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

bool isTabularDigit(QChar c)
{
    // ASCII digits only; digits of other scripts stay in the ordinary stretches with their natural
    // width.
    return c >= u'0' && c <= u'9';
}

// Calls `run(piece, isDigit)` for each digit and each stretch of other characters, in order.
template <class Run>
void forEachRun(const QString& text, Run run)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isTabularDigit(text[i]))
            continue;
        // Skips the empty stretch between neighbouring digits: "12:05" gives "1", "2", ":", "0",
        // "5".
        if (i > start)
            run(QStringView(text).mid(start, i - start), false);
        run(QStringView(text).mid(i, 1), true);
        start = i + 1;
    }
    if (start < text.size())
        run(QStringView(text).mid(start), false);
}

} // namespace

TabularDigitsLabel::TabularDigitsLabel(QWidget* parent) : QLabel(parent)
{
    // paintEvent draws text() literally, so markup must not be interpreted when QLabel measures it
    // either.
    setTextFormat(Qt::PlainText);
}

TabularDigitsLabel::TabularDigitsLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

qreal TabularDigitsLabel::tabularWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal cell = widestDigit(metrics);
    qreal width = 0;
    forEachRun(text, [&](QStringView piece, bool digit) {
        width += digit ? cell : metrics.horizontalAdvance(piece.toString());
    });
    return width;
}

int TabularDigitsLabel::extraWidth() const
{
    // In whole pixels, measured the way the label measures its one line.
    const int natural = QFontMetrics(font()).boundingRect(0, 0, 2000, 2000, int(alignment()) | Qt::TextSingleLine, text()).width();
    // Rounded up so the last cell is not cut: a tabular width of 39.2 against a natural 37 gives
    // 40 - 37 = 3 extra pixels.
    return int(std::ceil(tabularWidth(text(), font()))) - natural;
}

QSize TabularDigitsLabel::sizeHint() const
{
    return QLabel::sizeHint() + QSize(extraWidth(), 0);
}

QSize TabularDigitsLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() + QSize(extraWidth(), 0);
}

void TabularDigitsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int inset = margin();
    const QRectF area = QRectF(contentsRect()).adjusted(inset, inset, -inset, -inset);
    const QString shown = text();
    if (shown.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QFontMetricsF metrics(font());
    const qreal cell = widestDigit(metrics);
    const qreal width = tabularWidth(shown, font());
    // Swaps left and right for right-to-left layouts, so the tests below can treat them as real
    // sides.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = area.left();
    if (align & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    else if (align & Qt::AlignRight)
        x += area.width() - width;
    qreal top = area.top();
    if (align & Qt::AlignVCenter)
        top += (area.height() - metrics.height()) / 2;
    else if (align & Qt::AlignBottom)
        top += area.height() - metrics.height();
    const qreal baseline = top + metrics.ascent();
    forEachRun(shown, [&](QStringView piece, bool digit) {
        const QString part = piece.toString();
        const qreal advance = metrics.horizontalAdvance(part);
        // A digit sits in the middle of its cell.
        painter.drawText(QPointF(digit ? x + (cell - advance) / 2 : x, baseline), part);
        // With a cell of 8, a "1" that is 5 wide is drawn 1.5 in, yet x moves on by the full 8.
        x += digit ? cell : advance;
    });
}

} // namespace mirefell
