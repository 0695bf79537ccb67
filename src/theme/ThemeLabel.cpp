#include "theme/ThemeLabel.h"

#include "theme/AIChatTextSize.h"

#include <QCache>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <cmath>

namespace mirefell {

namespace {
// A text layout breaks lines only at line separators: the text's own line breaks (an excerpt's
// paragraph ends) would otherwise vanish and run two paragraphs together.
QString wrappedText(QString text)
{
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

// Wrapped heights by text, font, width, line limit and alignment. Layouts ask for the height of
// every label at every pass, and laying the text out again each time made long lists of rows
// slow to show and to update; the height depends on nothing else, so it is worked out once.
QCache<QString, double>& wrappedHeights()
{
    static QCache<QString, double> cache(4000);
    return cache;
}
} // namespace

ThemeLabel::ThemeLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setTextFormat(Qt::PlainText);
    if (font.resolveMask() != 0)
        setFont(font);
}

ThemeLabel::ThemeLabel(const QString& text, ThemeColor color, QFont (*textStyle)(double scale), QWidget* parent)
    : ThemeLabel(text, color, QFont(), parent)
{
    setTextStyleFont(this, textStyle);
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
    if (!wordWrap() || text().isEmpty())
        return QFontMetricsF(font()).height();
    LastHeight& last = m_lastHeight;
    if (last.width == width && last.lines == m_maximumLines && last.alignment == int(alignment()) && last.text == text())
        return last.height;
    const QFontMetricsF metrics(font());
    const QString key = font().key() + QChar(0x1F) + QString::number(width, 'g', 10) + QChar(0x1F)
        + QString::number(m_maximumLines) + QChar(0x1F) + QString::number(int(alignment())) + QChar(0x1F) + text();
    const auto remember = [&](double height) {
        last = {width, m_maximumLines, int(alignment()), text(), height};
        return height;
    };
    if (const double* known = wrappedHeights().object(key))
        return remember(*known);
    QTextLayout layout(wrappedText(text()), font());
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
    const double result = std::max(height, metrics.height());
    wrappedHeights().insert(key, new double(result));
    return remember(result);
}

void ThemeLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_lastHeight = {};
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
    double natural = metrics.horizontalAdvance(text());
    if (wordWrap())
        natural = std::min(natural, std::max(metrics.averageCharWidth() * 40, 1.0));
    const int w = int(std::ceil(natural)) + m.left() + m.right();
    if (!wordWrap())
        return QSize(w, int(std::ceil(metrics.height())) + m.top() + m.bottom());
    // Once laid out, wrapped text asks for the height it needs at its real width, so the
    // containers grow to fit it instead of cutting lines off.
    return QSize(w, heightForWidth(width() > 0 && testAttribute(Qt::WA_WState_Created) ? width() : w));
}

void ThemeLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (wordWrap() && event->oldSize().width() != event->size().width()) {
        const int needed = heightForWidth(width());
        if (needed != m_laidOutHeight) {
            m_laidOutHeight = needed;
            updateGeometry();
        }
    }
}

QSize ThemeLabel::minimumSizeHint() const
{
    if (wordWrap() && m_laidOutHeight > 0) {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.averageCharWidth() * 3)), m_laidOutHeight);
    }
    // Any label may be narrowed: a single line ends in an ellipsis, wrapped text takes more lines.
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    const double ellipsis = metrics.horizontalAdvance(QStringLiteral("M…"));
    const double width = std::min(ellipsis, metrics.horizontalAdvance(text()));
    return QSize(int(std::ceil(width)) + m.left() + m.right(), int(std::ceil(metrics.height())) + m.top() + m.bottom());
}

QString ThemeLabel::shownText() const
{
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, QRectF(contentsRect()).width() + 0.5);
}

void ThemeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.resolve(this));
    painter.setFont(font());
    const QRectF area = QRectF(contentsRect());
    if (!wordWrap()) {
        // A single line that does not fit ends in an ellipsis rather than a cut letter.
        const QString shown = shownText();
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
        return;
    }
    const QString wrapped = wrappedText(text());
    QTextLayout layout(wrapped, font());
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
    // Centred when there is room; text taller than the label starts at the top, so it is never
    // cut at both ends.
    const double top = (alignment() & Qt::AlignVCenter) && y < area.height() ? area.top() + (area.height() - y) / 2
                                                                              : area.top();
    for (int i = 0; i < laid.size(); ++i) {
        const QTextLine& line = laid[i];
        const bool truncated = i == laid.size() - 1 && line.textStart() + line.textLength() < text().size();
        if (truncated) {
            // The last allowed line ends with an ellipsis when text remains: the rest of its own
            // line, cut where it does not fit, or whole with the ellipsis after it when the text
            // goes on in a line of its own.
            QString rest = wrapped.mid(line.textStart());
            const qsizetype end = rest.indexOf(QChar::LineSeparator);
            if (end >= 0)
                rest = rest.left(end) + QChar(0x2026);
            const QString elided = QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, area.width());
            painter.drawText(QRectF(area.left(), top + line.y(), area.width(), line.height()),
                             int(alignment() & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine, elided);
        } else {
            line.draw(&painter, QPointF(area.left(), top));
        }
    }
}

} // namespace mirefell
