#include "views/ai/MarkdownMessageView.h"

#include "theme/AppTheme.h"
#include "views/components/DividerLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QUuid>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Spaces and tabs: the whitespace set without line breaks.
bool isMarkdownBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isMarkdownBlank(text[start]))
        ++start;
    while (end > start && isMarkdownBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

const QString markdownFenceMarker = QStringLiteral("```");

const QRegularExpression& markdownHeadingPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(#{1,4})\\s+(.+)$"));
    return pattern;
}
const QRegularExpression& markdownRulePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[-*_]{3,}$"));
    return pattern;
}
const QRegularExpression& markdownTableSeparatorPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\|[\\s:]*-+"));
    return pattern;
}
const QRegularExpression& markdownBulletPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[-*+]\\s+(.+)$"));
    return pattern;
}
const QRegularExpression& markdownNumberedPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.\\s+(.+)$"));
    return pattern;
}

// A fill drawn as a rounded rectangle behind a layout (code blocks, table cards).
class MarkdownCardFrame : public QWidget {
public:
    MarkdownCardFrame(ThemeColor fill, double radius, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
        , m_radius(radius)
    {
    }
    ThemeColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, m_fill.resolve(this));
    }

private:
    ThemeColor m_fill;
    double m_radius;
};

// The bar at the leading edge of a quote.
class MarkdownQuoteBar : public QWidget {
public:
    MarkdownQuoteBar(ThemeColor fill, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
    {
        setFixedWidth(3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 1.5, 1.5);
        painter.fillPath(path, m_fill.resolve(this));
    }

private:
    ThemeColor m_fill;
};

QString markdownColorCss(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QString markdownEscapedRunText(const QString& text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

} // namespace

// ---- blocks ----

QString MarkdownBlock::identity() const
{
    const auto head = [](const QString& text) { return text.left(30); };
    switch (kind) {
    case Kind::heading:
        return QStringLiteral("h%1-%2").arg(level).arg(head(text));
    case Kind::paragraph:
        return QStringLiteral("p-") + head(text);
    case Kind::bulletItem:
        return QStringLiteral("ul-") + head(text);
    case Kind::numberedItem:
        return QStringLiteral("ol%1-%2").arg(number).arg(head(text));
    case Kind::blockquote:
        return QStringLiteral("bq-") + head(text);
    case Kind::table:
        return QStringLiteral("tbl-") + head(headers.join(QString()));
    case Kind::codeBlock:
        return QStringLiteral("code-") + head(text);
    case Kind::horizontalRule:
        return QStringLiteral("hr-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    }
    return QString();
}

std::vector<MarkdownBlock> MarkdownMessageView::parse(const QString& text)
{
    std::vector<MarkdownBlock> blocks;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList pending;
    const auto flushParagraph = [&] {
        const QString joined = pending.join(QLatin1Char('\n')).trimmed();
        if (!joined.isEmpty()) {
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::paragraph;
            block.text = joined;
            blocks.push_back(std::move(block));
        }
        pending.clear();
    };

    qsizetype index = 0;
    while (index < lines.size()) {
        const QString trimmed = trimSpacesAndTabs(lines[index]);
        if (trimmed.isEmpty()) {
            flushParagraph();
            ++index;
            continue;
        }
        if (const auto match = markdownHeadingPattern().match(trimmed); match.hasMatch()) {
            flushParagraph();
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::heading;
            block.level = int(match.capturedLength(1));
            block.text = match.captured(2);
            blocks.push_back(std::move(block));
            ++index;
            continue;
        }
        if (markdownRulePattern().match(trimmed).hasMatch()) {
            flushParagraph();
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::horizontalRule;
            blocks.push_back(std::move(block));
            ++index;
            continue;
        }
        if (trimmed.startsWith(markdownFenceMarker)) {
            flushParagraph();
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::codeBlock;
            const QString language = trimSpacesAndTabs(QStringView(trimmed).mid(markdownFenceMarker.size()));
            if (!language.isEmpty())
                block.language = language;
            QStringList code;
            ++index;
            while (index < lines.size() && !trimSpacesAndTabs(lines[index]).startsWith(markdownFenceMarker))
                code.append(lines[index++]);
            if (index < lines.size())
                ++index; // the closing fence
            block.text = code.join(QLatin1Char('\n'));
            blocks.push_back(std::move(block));
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('|')) && index + 1 < lines.size()
            && markdownTableSeparatorPattern().match(trimSpacesAndTabs(lines[index + 1])).hasMatch()) {
            flushParagraph();
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::table;
            block.headers = parseTableRow(trimmed);
            index += 2;
            while (index < lines.size()) {
                const QString row = trimSpacesAndTabs(lines[index]);
                if (!row.startsWith(QLatin1Char('|')))
                    break;
                block.rows.push_back(parseTableRow(row));
                ++index;
            }
            blocks.push_back(std::move(block));
            continue;
        }
        if (const auto match = markdownBulletPattern().match(trimmed); match.hasMatch()) {
            flushParagraph();
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::bulletItem;
            block.text = match.captured(1);
            blocks.push_back(std::move(block));
            ++index;
            continue;
        }
        if (const auto match = markdownNumberedPattern().match(trimmed); match.hasMatch()) {
            flushParagraph();
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::numberedItem;
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            block.number = ok ? number : 1;
            block.text = match.captured(2);
            blocks.push_back(std::move(block));
            ++index;
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('>'))) {
            flushParagraph();
            QStringList quote;
            while (index < lines.size()) {
                const QString line = trimSpacesAndTabs(lines[index]);
                if (!line.startsWith(QLatin1Char('>')))
                    break;
                quote.append(trimSpacesAndTabs(QStringView(line).mid(1)));
                ++index;
            }
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::blockquote;
            block.text = quote.join(QLatin1Char('\n'));
            blocks.push_back(std::move(block));
            continue;
        }
        pending.append(trimmed);
        ++index;
    }
    flushParagraph();
    return blocks;
}

QStringList MarkdownMessageView::parseTableRow(const QString& line)
{
    QString text = trimSpacesAndTabs(line);
    if (text.startsWith(QLatin1Char('|')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('|')))
        text.chop(1);
    QStringList cells = text.split(QLatin1Char('|'));
    for (QString& cell : cells)
        cell = trimSpacesAndTabs(cell);
    return cells;
}

std::vector<MarkdownInlineRun> MarkdownMessageView::parseInlineMarkdown(const QString& text)
{
    using Kind = MarkdownInlineRun::Kind;
    static const std::array<std::pair<QString, Kind>, 4> markers{{
        {QStringLiteral("`"), Kind::code},
        {QStringLiteral("***"), Kind::boldItalic},
        {QStringLiteral("**"), Kind::bold},
        {QStringLiteral("*"), Kind::italic},
    }};
    std::vector<MarkdownInlineRun> runs;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype best = -1;
        const std::pair<QString, Kind>* chosen = nullptr;
        for (const auto& marker : markers) {
            const qsizetype found = text.indexOf(marker.first, position);
            if (found >= 0 && (best < 0 || found < best)) {
                best = found;
                chosen = &marker;
            }
        }
        if (!chosen) {
            runs.push_back({Kind::plain, text.mid(position)});
            break;
        }
        if (best > position)
            runs.push_back({Kind::plain, text.mid(position, best - position)});
        const qsizetype contentStart = best + chosen->first.size();
        const qsizetype closing = text.indexOf(chosen->first, contentStart);
        if (closing < 0) {
            runs.push_back({Kind::plain, chosen->first});
            position = contentStart;
            continue;
        }
        if (closing > contentStart)
            runs.push_back({chosen->second, text.mid(contentStart, closing - contentStart)});
        position = closing + chosen->first.size();
    }
    return runs;
}

QString MarkdownMessageView::stripInlineMarkdown(const QString& text)
{
    static const std::array<QRegularExpression, 4> patterns{
        QRegularExpression(QStringLiteral("\\*{3}(.+?)\\*{3}")),
        QRegularExpression(QStringLiteral("\\*{2}(.+?)\\*{2}")),
        QRegularExpression(QStringLiteral("\\*(.+?)\\*")),
        QRegularExpression(QStringLiteral("`(.+?)`")),
    };
    QString result = text;
    for (const QRegularExpression& pattern : patterns)
        result.replace(pattern, QStringLiteral("\\1"));
    return result;
}

QString MarkdownMessageView::plainText(const QString& text)
{
    using Kind = MarkdownBlock::Kind;
    QStringList lines;
    const QString indent = QStringLiteral("  ");
    for (const MarkdownBlock& block : parse(text)) {
        switch (block.kind) {
        case Kind::heading:
        case Kind::paragraph:
            lines << stripInlineMarkdown(block.text) << QString();
            break;
        case Kind::bulletItem:
            lines << indent + QStringLiteral("\u2022 ") + stripInlineMarkdown(block.text);
            break;
        case Kind::numberedItem:
            lines << indent + QString::number(block.number) + QStringLiteral(". ") + stripInlineMarkdown(block.text);
            break;
        case Kind::blockquote:
            for (const QString& line : block.text.split(QLatin1Char('\n')))
                lines << indent + stripInlineMarkdown(line);
            lines << QString();
            break;
        case Kind::table:
            if (block.rows.empty())
                break;
            for (size_t row = 0; row < block.rows.size(); ++row) {
                if (block.rows.size() >= 2)
                    lines << QStringLiteral("[%1]").arg(row + 1);
                const QStringList& cells = block.rows[row];
                for (qsizetype column = 0; column < block.headers.size() && column < cells.size(); ++column)
                    lines << indent + block.headers[column].trimmed() + QStringLiteral(": ")
                                 + stripInlineMarkdown(cells[column].trimmed());
                lines << QString();
            }
            break;
        case Kind::codeBlock:
            lines << block.text << QString();
            break;
        case Kind::horizontalRule:
            lines << QString();
            break;
        }
    }
    QString joined = lines.join(QLatin1Char('\n'));
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
    joined.replace(manyBreaks, QStringLiteral("\n\n"));
    return joined.trimmed();
}

QString MarkdownMessageView::styledHtml(const std::vector<MarkdownInlineRun>& runs, const QFont& codeFont,
                                        const QColor& codeColor)
{
    using Kind = MarkdownInlineRun::Kind;
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const MarkdownInlineRun& run : runs) {
        const QString text = markdownEscapedRunText(run.text);
        switch (run.kind) {
        case Kind::plain:
            html += text;
            break;
        case Kind::bold:
            html += QStringLiteral("<b>") + text + QStringLiteral("</b>");
            break;
        case Kind::italic:
            html += QStringLiteral("<i>") + text + QStringLiteral("</i>");
            break;
        case Kind::boldItalic:
            html += QStringLiteral("<b><i>") + text + QStringLiteral("</i></b>");
            break;
        case Kind::code:
            html += QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:normal; color:%3\">")
                        .arg(codeFont.family())
                        .arg(codeFont.pixelSize() > 0 ? codeFont.pixelSize() : int(codeFont.pointSizeF()))
                        .arg(markdownColorCss(codeColor))
                + text + QStringLiteral("</span>");
            break;
        }
    }
    html += QStringLiteral("</span>");
    return html;
}

// ---- the view ----

MarkdownMessageView::MarkdownMessageView(const QString& content, bool isUserMessage, QWidget* parent)
    : QWidget(parent)
    , m_isUserMessage(isUserMessage)
    , m_foreground(isUserMessage ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textPrimary)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setContent(content);
}

void MarkdownMessageView::setHostStyle(const QFont& font, ThemeColor foreground)
{
    m_hostFont = font;
    m_hasHostFont = true;
    m_foreground = foreground;
    rebuildAll();
}

void MarkdownMessageView::setChatTextSize(AIChatTextSize size)
{
    if (size == m_textSize)
        return;
    m_textSize = size;
    rebuildAll();
}

void MarkdownMessageView::setTextSelectable(bool selectable)
{
    m_selectable = selectable;
    rebuildAll();
}

QWidget* MarkdownMessageView::blockWidget(int index) const
{
    return index >= 0 && index < int(m_blockWidgets.size()) ? m_blockWidgets[size_t(index)] : nullptr;
}

void MarkdownMessageView::setContent(const QString& content)
{
    if (content == m_content && !(m_blocks.empty() && m_blockWidgets.empty() && !content.isEmpty()))
        return;
    m_content = content;
    std::vector<MarkdownBlock> blocks = parse(content);
    // Block widgets are matched by position: an unchanged block keeps its widget.
    for (size_t index = 0; index < blocks.size(); ++index) {
        if (index < m_blocks.size() && m_blocks[index] == blocks[index])
            continue;
        QWidget* widget = makeBlockWidget(blocks[index]);
        if (index < m_blockWidgets.size()) {
            QWidget* old = m_blockWidgets[index];
            m_layout->replaceWidget(old, widget);
            delete old;
            m_blockWidgets[index] = widget;
        } else {
            m_layout->addWidget(widget);
            m_blockWidgets.push_back(widget);
        }
    }
    while (m_blockWidgets.size() > blocks.size()) {
        delete m_blockWidgets.back();
        m_blockWidgets.pop_back();
    }
    m_blocks = std::move(blocks);
    updateGeometry();
}

void MarkdownMessageView::rebuildAll()
{
    for (QWidget* widget : m_blockWidgets)
        delete widget;
    m_blockWidgets.clear();
    m_blocks.clear();
    setContent(m_content);
}

void MarkdownMessageView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Inline colours are resolved into the rich text, so a new palette rebuilds it.
    if (event->type() == QEvent::PaletteChange && !m_blockWidgets.empty())
        rebuildAll();
}

ThemeColor MarkdownMessageView::secondaryColor() const
{
    return m_isUserMessage ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textSecondary;
}

QWidget* MarkdownMessageView::makeTextLabel(const QString& text, const QFont& font, ThemeColor color)
{
    const AIChatFonts fonts = AIChatFonts::forSize(m_textSize);
    const ThemeColor codeColor =
        m_isUserMessage ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::accent;
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setText(styledHtml(parseInlineMarkdown(text), fonts.monoBody, codeColor.resolve(this)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(this));
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (m_selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(stripInlineMarkdown(text));
    return label;
}

QWidget* MarkdownMessageView::makeTableCard(const MarkdownBlock& block)
{
    const AIChatFonts fonts = AIChatFonts::forSize(m_textSize);
    auto* stack = new QWidget;
    auto* stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(8);
    const ThemeColor fill = m_isUserMessage ? ThemeColor::fixed({1, 1, 1}).withOpacity(0.1)
                                            : AppTheme::Colors::backgroundTertiary.withOpacity(0.6);
    for (const QStringList& cells : block.rows) {
        auto* card = new MarkdownCardFrame(fill, 12);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(12, 12, 12, 12);
        cardLayout->setSpacing(6);
        for (qsizetype column = 0; column < block.headers.size() && column < cells.size(); ++column) {
            auto* pair = new QWidget;
            auto* pairLayout = new QVBoxLayout(pair);
            pairLayout->setContentsMargins(0, 0, 0, 0);
            pairLayout->setSpacing(2);
            auto* header = new QLabel(block.headers[column].trimmed());
            header->setFont(fonts.captionSemibold);
            header->setWordWrap(true);
            QPalette palette = header->palette();
            palette.setColor(QPalette::WindowText, secondaryColor().resolve(this));
            header->setPalette(palette);
            pairLayout->addWidget(header);
            pairLayout->addWidget(makeTextLabel(cells[column].trimmed(), fonts.body, m_foreground));
            cardLayout->addWidget(pair);
            if (column != block.headers.size() - 1)
                cardLayout->addWidget(new DividerLine(Qt::Horizontal));
        }
        stackLayout->addWidget(card);
    }
    return stack;
}

QWidget* MarkdownMessageView::makeBlockWidget(const MarkdownBlock& block)
{
    using Kind = MarkdownBlock::Kind;
    const AIChatFonts fonts = AIChatFonts::forSize(m_textSize);
    const QFont hostFont = m_hasHostFont ? m_hostFont : fonts.body;
    switch (block.kind) {
    case Kind::heading: {
        QFont font = fonts.bodySmallSemibold;
        int above = 0;
        if (block.level == 1) {
            font = fonts.displaySmall;
            above = 8;
        } else if (block.level == 2) {
            above = 6;
        } else if (block.level == 3) {
            font = fonts.captionSemibold;
            above = 4;
        }
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, above, 0, 0);
        layout->addWidget(makeTextLabel(block.text, font, m_foreground));
        holder->setProperty("markdownKind", QStringLiteral("heading"));
        return holder;
    }
    case Kind::paragraph:
        return makeTextLabel(block.text, hostFont, m_foreground);
    case Kind::bulletItem:
    case Kind::numberedItem: {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 0, 0, 0);
        layout->setSpacing(8);
        auto* marker = new QLabel(block.kind == Kind::bulletItem ? QStringLiteral("\u2022")
                                                                  : QStringLiteral("%1.").arg(block.number));
        marker->setFont(fonts.body);
        QPalette palette = marker->palette();
        palette.setColor(QPalette::WindowText, secondaryColor().resolve(this));
        marker->setPalette(palette);
        if (block.kind == Kind::numberedItem) {
            marker->setMinimumWidth(20);
            marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
        marker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(marker, 0, Qt::AlignTop);
        layout->addWidget(makeTextLabel(block.text, hostFont, m_foreground), 1);
        return row;
    }
    case Kind::blockquote: {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(new MarkdownQuoteBar(m_isUserMessage ? ThemeColor::fixed({1, 1, 1}).withOpacity(0.5)
                                                                : AppTheme::Colors::accent.withOpacity(0.6)));
        layout->addWidget(makeTextLabel(block.text, hostFont, secondaryColor()), 1);
        return row;
    }
    case Kind::table:
        return makeTableCard(block);
    case Kind::codeBlock: {
        auto* card = new MarkdownCardFrame(m_isUserMessage ? ThemeColor::fixed({1, 1, 1}).withOpacity(0.1)
                                                           : AppTheme::Colors::backgroundTertiary,
                                           8);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(8, 8, 8, 8);
        auto* code = new QLabel(block.text);
        code->setTextFormat(Qt::PlainText);
        code->setFont(fonts.monoBody);
        code->setWordWrap(true);
        QPalette palette = code->palette();
        palette.setColor(QPalette::WindowText, m_foreground.resolve(this));
        code->setPalette(palette);
        if (m_selectable)
            code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(code);
        return card;
    }
    case Kind::horizontalRule: {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->addWidget(new DividerLine(Qt::Horizontal));
        return holder;
    }
    }
    return new QWidget;
}

} // namespace mirefell
