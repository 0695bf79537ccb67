#include "theme/ThemeLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace mirefell {

ThemeLabel::ThemeLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    if (font.resolveMask() != 0)
        setFont(font);
}

void ThemeLabel::setColor(ThemeColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ThemeLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    setWordWrap(m_maximumLines != 1);
    updateGeometry();
    update();
}

double ThemeLabel::layoutHeight(double width) const
{
    const QFontMetricsF metrics(font());
    if (!wordWrap() || text().isEmpty())
        return metrics.height();
    QTextLayout layout(text(), font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    double height = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines;
        height += line.height();
        if (m_maximumLines > 0 && lines == m_maximumLines)
            break;
    }
    layout.endLayout();
    return std::max(height, metrics.height());
}

bool ThemeLabel::hasHeightForWidth() const
{
    return wordWrap();
}

int ThemeLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(std::ceil(layoutHeight(std::max(1, width - m.left() - m.right())))) + m.top() + m.bottom();
}

QSize ThemeLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    double width = metrics.horizontalAdvance(text());
    if (wordWrap())
        width = std::min(width, std::max(metrics.averageCharWidth() * 40, 1.0));
    const int w = int(std::ceil(width)) + m.left() + m.right();
    return QSize(w, wordWrap() ? heightForWidth(w) : int(std::ceil(metrics.height())) + m.top() + m.bottom());
}

QSize ThemeLabel::minimumSizeHint() const
{
    if (wordWrap() || m_maximumLines == 1) {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.averageCharWidth() * 3)), int(std::ceil(metrics.height())));
    }
    return sizeHint();
}

void ThemeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.resolve(this));
    painter.setFont(font());
    const QRectF area = QRectF(contentsRect());
    if (!wordWrap()) {
        const QString shown = m_maximumLines == 1
            ? QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, area.width())
            : text();
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
        return;
    }
    QTextLayout layout(text(), font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    QList<QTextLine> laid;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        laid << line;
        if (m_maximumLines > 0 && ++lines == m_maximumLines)
            break;
    }
    layout.endLayout();
    const double top = (alignment() & Qt::AlignVCenter) ? area.top() + (area.height() - y) / 2 : area.top();
    for (int i = 0; i < laid.size(); ++i) {
        const QTextLine& line = laid[i];
        const bool truncated = i == laid.size() - 1 && line.textStart() + line.textLength() < text().size();
        if (truncated) {
            // The last allowed line ends with an ellipsis when text remains.
            const QString rest = text().mid(line.textStart());
            const QString elided = QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, area.width());
            painter.drawText(QRectF(area.left(), top + line.y(), area.width(), line.height()),
                             int(alignment() & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine, elided);
        } else {
            line.draw(&painter, QPointF(area.left(), top));
        }
    }
}

} // namespace mirefell
