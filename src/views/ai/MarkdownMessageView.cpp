#include "views/ai/MarkdownMessageView.h"

#include "platform/text/WordCount.h"

#include "theme/AppTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {


// Spaces and tabs: the whitespace set without line breaks.
bool isMarkdownBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isMarkdownBlank(text[start]))
        ++start;
    while (end > start && isMarkdownBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

const QString markdownFenceMarker = QStringLiteral("```");

// The line rules are the regular expressions of the dialect, matched by hand: a long reply has
// thousands of lines, and most of them are prose that a look at one character rules out. As
// in those expressions, "\s" is ASCII whitespace (line breaks, tabs, vertical tab, form feed),
// "." is any character but a line feed, and a text that is not valid UTF-16 matches nothing.
bool isMarkdownPatternSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// "\s+(.+)$" from `at`: where the captured rest begins, or -1. When only whitespace follows,
// the rest is its last character (the run gives one back), which needs two of them.
qsizetype markdownSpacedRest(QStringView line, qsizetype at)
{
    qsizetype end = at;
    while (end < line.size() && isMarkdownPatternSpace(line[end]))
        ++end;
    if (end == at)
        return -1;
    if (end < line.size())
        return end;
    return end - at >= 2 ? end - 1 : -1;
}

// "^(#{1,4})\s+(.+)$": the level and where the text begins.
std::optional<std::pair<int, qsizetype>> markdownHeading(QStringView line)
{
    qsizetype level = 0;
    while (level < line.size() && line[level] == u'#')
        ++level;
    if (level < 1 || level > 4)
        return std::nullopt;
    const qsizetype rest = markdownSpacedRest(line, level);
    if (rest < 0 || !line.isValidUtf16())
        return std::nullopt;
    return std::pair{int(level), rest};
}

// "^[-*_]{3,}$"
bool isMarkdownRule(QStringView line)
{
    if (line.size() < 3)
        return false;
    for (const QChar c : line)
        if (c != u'-' && c != u'*' && c != u'_')
            return false;
    return true;
}

// "^\|[\s:]*-+" (the rest of the line does not matter)
bool isMarkdownTableSeparator(QStringView line)
{
    if (line.isEmpty() || line.front() != u'|')
        return false;
    qsizetype at = 1;
    while (at < line.size() && (isMarkdownPatternSpace(line[at]) || line[at] == u':'))
        ++at;
    return at < line.size() && line[at] == u'-' && line.isValidUtf16();
}

// "^[-*+]\s+(.+)$": where the item's text begins, or -1.
qsizetype markdownBulletText(QStringView line)
{
    if (line.isEmpty() || (line.front() != u'-' && line.front() != u'*' && line.front() != u'+'))
        return -1;
    const qsizetype rest = markdownSpacedRest(line, 1);
    return rest >= 0 && line.isValidUtf16() ? rest : -1;
}

// "^(\d+)\.\s+(.+)$": the length of the digits and where the item's text begins.
std::optional<std::pair<qsizetype, qsizetype>> markdownNumbered(QStringView line)
{
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9')
        ++digits;
    if (digits == 0 || digits >= line.size() || line[digits] != u'.')
        return std::nullopt;
    const qsizetype rest = markdownSpacedRest(line, digits + 1);
    if (rest < 0 || !line.isValidUtf16())
        return std::nullopt;
    return std::pair{digits, rest};
}

// One pass of the copy text's inline stripping: every `marker` repeated `count` times, then
// at least one character other than a line feed (as few as will do), then the same run again,
// becomes what lies between (the expression "\*{count}(.+?)\*{count}", matched leftmost and
// left to right).
QString markdownStripPairs(const QString& text, QChar marker, qsizetype count)
{
    const auto runAt = [&](qsizetype at) {
        if (at + count > text.size())
            return false;
        for (qsizetype index = 0; index < count; ++index)
            if (text[at + index] != marker)
                return false;
        return true;
    };
    QString result;
    qsizetype copied = 0; // text before this is in `result`
    qsizetype at = text.indexOf(marker);
    while (at >= 0 && at + 2 * count < text.size()) {
        if (!runAt(at)) {
            at = text.indexOf(marker, at + 1);
            continue;
        }
        const qsizetype contentStart = at + count;
        qsizetype lineEnd = text.indexOf(u'\n', contentStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        qsizetype closing = -1;
        for (qsizetype candidate = text.indexOf(marker, contentStart + 1); candidate >= 0 && candidate + count <= lineEnd;
             candidate = text.indexOf(marker, candidate + 1)) {
            if (runAt(candidate)) {
                closing = candidate;
                break;
            }
        }
        if (closing < 0) {
            // No later start on this line can close either: its range is a part of this one's.
            at = lineEnd < text.size() ? text.indexOf(marker, lineEnd + 1) : -1;
            continue;
        }
        if (result.isEmpty())
            result.reserve(text.size());
        result.append(QStringView(text).mid(copied, at - copied));
        result.append(QStringView(text).mid(contentStart, closing - contentStart));
        copied = closing + count;
        at = text.indexOf(marker, copied);
    }
    if (copied == 0)
        return text;
    result.append(QStringView(text).mid(copied));
    return result;
}

// Text as the document takes it: every kind of line break stays inside its text block (a line
// separator), and the two characters the document reserves for frames are never inserted.
QString markdownDocumentText(const QString& text)
{
    const auto special = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
    };
    if (std::none_of(text.begin(), text.end(), special))
        return text; // most runs: shared, not copied
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
            continue;
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            result += QChar(QChar::LineSeparator);
        else if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
            result += QChar(QChar::ReplacementCharacter);
        else
            result += c;
    }
    return result;
}

// Spacing of the stack, in device-independent pixels.
constexpr int markdownBlockGap = 8;
constexpr int markdownItemIndent = 8;
constexpr int markdownMarkerGap = 8;
constexpr int markdownQuoteIndent = 6;
constexpr int markdownQuoteBarWidth = 3;
constexpr int markdownCardPadding = 12;
constexpr int markdownCardGap = 8;
constexpr int markdownPairGap = 6;
constexpr int markdownLabelGap = 2;
constexpr int markdownCodePadding = 8;
constexpr int markdownRuleMargin = 6;
constexpr int markdownDividerHeight = 3; // a one-pixel line in the middle of three
// Beyond this many characters a message is taken to fill its row instead of being measured.
constexpr qsizetype markdownMeasuredLength = 20000;
// The width hint of a text wider than any row.
constexpr int markdownWideHint = 8192;
// The width laid out before the host gives one (a panel's width).
constexpr double markdownFirstWidth = 400;
// Beyond this many characters a message is not laid out at the first width just to measure it:
// until its host lays it out it is taken to fill its row, and it is measured at the host's width.
constexpr qsizetype markdownGuessedLength = 300;
// The natural width of a long message not laid out for its host yet (it is taken to fill its row).
constexpr int markdownGuessedWidth = -2;

} // namespace

// ---- blocks ----

QString MarkdownBlock::identity() const
{
    // The first 30 characters as a reader counts them: whole graphemes, so an emoji or an accented
    // letter written with a combining mark is never cut in two.
    const auto head = [](const QString& text) { return text.left(wordcount::leadingCharactersEnd(text, 30)); };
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
    return parseFrom(text, 0, nullptr);
}

std::vector<MarkdownBlock> MarkdownMessageView::parseFrom(const QString& text, qsizetype from, ParseRestart* restart)
{
    std::vector<MarkdownBlock> blocks;
    // The lines from `from` on, as views of `text` (split at every line feed).
    std::vector<QStringView> lines;
    {
        const QStringView rest = QStringView(text).mid(from);
        lines.reserve(size_t(rest.count(u'\n')) + 1);
        qsizetype start = 0;
        for (qsizetype end = rest.indexOf(u'\n'); end >= 0; end = rest.indexOf(u'\n', start)) {
            lines.push_back(rest.mid(start, end - start));
            start = end + 1;
        }
        lines.push_back(rest.mid(start));
    }
    const qsizetype count = qsizetype(lines.size());
    const auto startOf = [&](qsizetype line) { return qsizetype(lines[size_t(line)].data() - text.constData()); };
    std::vector<QStringView> pending;
    const auto flushParagraph = [&] {
        if (pending.empty())
            return;
        QString joined;
        for (size_t line = 0; line < pending.size(); ++line) {
            if (line > 0)
                joined += QLatin1Char('\n');
            joined += pending[line];
        }
        joined = std::move(joined).trimmed();
        if (!joined.isEmpty()) {
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::paragraph;
            block.text = std::move(joined);
            blocks.push_back(std::move(block));
        }
        pending.clear();
    };

    qsizetype index = 0;
    while (index < count) {
        const QStringView trimmed = trimSpacesAndTabs(lines[size_t(index)]);
        if (trimmed.isEmpty()) {
            flushParagraph();
            ++index;
            // After a blank line that more text follows nothing is open: the blocks from the
            // next line on are the same when only that rest is parsed.
            if (restart && index < count) {
                restart->offset = startOf(index);
                restart->blocks = blocks.size();
            }
            continue;
        }
        // Each rule is anchored on a first character of its own: most lines of a long reply
        // are plain prose, ruled out by that character.
        const QChar first = trimmed.front();
        if (first == u'#') {
            if (const auto heading = markdownHeading(trimmed)) {
                flushParagraph();
                MarkdownBlock block;
                block.kind = MarkdownBlock::Kind::heading;
                block.level = heading->first;
                block.text = trimmed.mid(heading->second).toString();
                blocks.push_back(std::move(block));
                ++index;
                continue;
            }
        }
        if ((first == u'-' || first == u'*' || first == u'_') && isMarkdownRule(trimmed)) {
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
            const QStringView language = trimSpacesAndTabs(trimmed.mid(markdownFenceMarker.size()));
            if (!language.isEmpty())
                block.language = language.toString();
            const qsizetype codeStart = ++index;
            while (index < count && !trimSpacesAndTabs(lines[size_t(index)]).startsWith(markdownFenceMarker))
                ++index;
            // The code lines stand together in the text, a line feed between each two.
            if (index > codeStart) {
                const QStringView last = lines[size_t(index - 1)];
                block.text = QStringView(lines[size_t(codeStart)].data(), last.data() + last.size()).toString();
            }
            if (index < count)
                ++index; // the closing fence
            blocks.push_back(std::move(block));
            continue;
        }
        if (first == u'|' && index + 1 < count && isMarkdownTableSeparator(trimSpacesAndTabs(lines[size_t(index + 1)]))) {
            flushParagraph();
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::table;
            block.headers = parseTableRow(trimmed.toString());
            index += 2;
            while (index < count) {
                const QStringView row = trimSpacesAndTabs(lines[size_t(index)]);
                if (!row.startsWith(u'|'))
                    break;
                block.rows.push_back(parseTableRow(row.toString()));
                ++index;
            }
            blocks.push_back(std::move(block));
            continue;
        }
        if (first == u'-' || first == u'*' || first == u'+') {
            if (const qsizetype start = markdownBulletText(trimmed); start >= 0) {
                flushParagraph();
                MarkdownBlock block;
                block.kind = MarkdownBlock::Kind::bulletItem;
                block.text = trimmed.mid(start).toString();
                blocks.push_back(std::move(block));
                ++index;
                continue;
            }
        }
        if (first >= u'0' && first <= u'9') {
            if (const auto numbered = markdownNumbered(trimmed)) {
                flushParagraph();
                MarkdownBlock block;
                block.kind = MarkdownBlock::Kind::numberedItem;
                bool ok = false;
                const qint64 number = trimmed.left(numbered->first).toLongLong(&ok);
                block.number = ok ? number : 1;
                block.text = trimmed.mid(numbered->second).toString();
                blocks.push_back(std::move(block));
                ++index;
                continue;
            }
        }
        if (first == u'>') {
            flushParagraph();
            QString quote;
            for (bool firstLine = true; index < count; ++index, firstLine = false) {
                const QStringView line = trimSpacesAndTabs(lines[size_t(index)]);
                if (!line.startsWith(u'>'))
                    break;
                if (!firstLine)
                    quote += QLatin1Char('\n');
                quote += trimSpacesAndTabs(line.mid(1));
            }
            MarkdownBlock block;
            block.kind = MarkdownBlock::Kind::blockquote;
            block.text = std::move(quote);
            blocks.push_back(std::move(block));
            continue;
        }
        pending.push_back(trimmed);
        ++index;
    }
    flushParagraph();
    return blocks;
}

QStringList MarkdownMessageView::parseTableRow(const QString& line)
{
    QStringView text = trimSpacesAndTabs(line);
    if (text.startsWith(u'|'))
        text = text.mid(1);
    if (text.endsWith(u'|'))
        text.chop(1);
    QStringList cells;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'|'); end >= 0; end = text.indexOf(u'|', start)) {
        cells.append(trimSpacesAndTabs(text.mid(start, end - start)).toString());
        start = end + 1;
    }
    cells.append(trimSpacesAndTabs(text.mid(start)).toString());
    return cells;
}

std::vector<MarkdownInlineRun> MarkdownMessageView::parseInlineMarkdown(const QString& text)
{
    // The earliest marker wins, and at one place "***" comes before "**" and "**" before "*":
    // so the next marker is at the next backtick or asterisk, and which one is read there.
    using Kind = MarkdownInlineRun::Kind;
    const QStringView view(text);
    std::vector<MarkdownInlineRun> runs;
    const auto nextMarker = [&](qsizetype from) {
        for (qsizetype at = from; at < view.size(); ++at)
            if (view[at] == u'`' || view[at] == u'*')
                return at;
        return qsizetype(-1);
    };
    qsizetype position = 0;
    while (position < view.size()) {
        const qsizetype found = nextMarker(position);
        if (found < 0) {
            runs.push_back({Kind::plain, view.mid(position).toString()});
            break;
        }
        QStringView marker;
        Kind kind = Kind::code;
        if (view[found] == u'`') {
            marker = view.mid(found, 1);
        } else if (view.mid(found).startsWith(u"***")) {
            marker = view.mid(found, 3);
            kind = Kind::boldItalic;
        } else if (view.mid(found).startsWith(u"**")) {
            marker = view.mid(found, 2);
            kind = Kind::bold;
        } else {
            marker = view.mid(found, 1);
            kind = Kind::italic;
        }
        if (found > position)
            runs.push_back({Kind::plain, view.mid(position, found - position).toString()});
        const qsizetype contentStart = found + marker.size();
        const qsizetype closing = view.indexOf(marker, contentStart);
        if (closing < 0) {
            runs.push_back({Kind::plain, marker.toString()});
            position = contentStart;
            continue;
        }
        if (closing > contentStart)
            runs.push_back({kind, view.mid(contentStart, closing - contentStart).toString()});
        position = closing + marker.size();
    }
    return runs;
}

QString MarkdownMessageView::stripInlineMarkdown(const QString& text)
{
    if (!text.contains(QLatin1Char('*')) && !text.contains(QLatin1Char('`')))
        return text; // nothing any pattern could match
    if (!QStringView(text).isValidUtf16())
        return text; // as the expressions of the dialect: such a text matches none of them
    QString result = markdownStripPairs(text, u'*', 3);
    result = markdownStripPairs(result, u'*', 2);
    result = markdownStripPairs(result, u'*', 1);
    return markdownStripPairs(result, u'`', 1);
}

QString MarkdownMessageView::plainText(const QString& text)
{
    using Kind = MarkdownBlock::Kind;
    // The lines, each followed by a line feed (the last one's is dropped below).
    QString joined;
    joined.reserve(text.size());
    const auto line = [&](QStringView part) {
        joined += part;
        joined += QLatin1Char('\n');
    };
    const QString indent = QStringLiteral("  ");
    for (const MarkdownBlock& block : parse(text)) {
        switch (block.kind) {
        case Kind::heading:
        case Kind::paragraph:
            line(stripInlineMarkdown(block.text));
            line({});
            break;
        case Kind::bulletItem:
            joined += indent;
            joined += QChar(0x2022);
            joined += QLatin1Char(' ');
            line(stripInlineMarkdown(block.text));
            break;
        case Kind::numberedItem:
            joined += indent;
            joined += QString::number(block.number);
            joined += QLatin1String(". ");
            line(stripInlineMarkdown(block.text));
            break;
        case Kind::blockquote: {
            const QStringView quote(block.text);
            qsizetype start = 0;
            while (true) {
                const qsizetype end = quote.indexOf(u'\n', start);
                joined += indent;
                line(stripInlineMarkdown(quote.mid(start, end < 0 ? -1 : end - start).toString()));
                if (end < 0)
                    break;
                start = end + 1;
            }
            line({});
            break;
        }
        case Kind::table:
            if (block.rows.empty())
                break;
            for (size_t row = 0; row < block.rows.size(); ++row) {
                if (block.rows.size() >= 2)
                    line(QStringLiteral("[%1]").arg(row + 1));
                const QStringList& cells = block.rows[row];
                for (qsizetype column = 0; column < block.headers.size() && column < cells.size(); ++column) {
                    joined += indent;
                    joined += QStringView(block.headers[column]).trimmed();
                    joined += QLatin1String(": ");
                    line(stripInlineMarkdown(cells[column].trimmed()));
                }
                line({});
            }
            break;
        case Kind::codeBlock:
            line(block.text);
            line({});
            break;
        case Kind::horizontalRule:
            line({});
            break;
        }
    }
    joined.chop(1);
    // Every run of three or more line feeds becomes two.
    qsizetype kept = 0;
    qsizetype feeds = 0;
    QChar* data = joined.data();
    for (qsizetype index = 0; index < joined.size(); ++index) {
        const QChar c = data[index];
        feeds = c == u'\n' ? feeds + 1 : 0;
        if (feeds <= 2)
            data[kept++] = c;
    }
    joined.truncate(kept);
    return std::move(joined).trimmed();
}


// ---- the view ----

namespace {

QTextCharFormat markdownBaseFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(color);
    return format;
}

// The document files each inserted format by its hash, which a format computes once and
// keeps, but only on the copy that computed it: comparing the shared format with any other
// computes it where every later copy finds it.
template<typename Format>
Format markdownHashed(Format format)
{
    Format other = format;
    other.setProperty(QTextFormat::UserProperty, true);
    (void)(format == other);
    return format;
}

} // namespace

// Everything a block is styled with, made once per rebuild: thousands of blocks share a few
// formats, and the document looks up a shared, already hashed format fastest.
struct MarkdownMessageView::Styles {
    // A text's format and its bold, italic and bold-italic runs.
    struct Inline {
        QTextCharFormat plain, bold, italic, boldItalic;
        Inline() = default;
        Inline(const QFont& font, const QColor& color)
            : plain(markdownBaseFormat(font, color))
        {
            bold = italic = boldItalic = plain;
            bold.setFontWeight(QFont::Bold);
            italic.setFontItalic(true);
            boldItalic.setFontWeight(QFont::Bold);
            boldItalic.setFontItalic(true);
            plain = markdownHashed(plain);
            bold = markdownHashed(bold);
            italic = markdownHashed(italic);
            boldItalic = markdownHashed(boldItalic);
        }
    };

    Styles(const AIChatFonts& chatFonts, const QFont& hostFont, const QColor& foregroundColor,
           const QColor& secondaryColor, const QColor& codeColor)
        : fonts(chatFonts)
        , host(hostFont)
        , foreground(foregroundColor)
        , secondary(secondaryColor)
        , code(codeColor)
        , heading1(fonts.displaySmall, foreground)
        , heading2(fonts.bodySmallSemibold, foreground)
        , heading3(fonts.captionSemibold, foreground)
        , text(host, foreground)
        , quote(host, secondary)
        , value(fonts.body, foreground)
        , header(markdownHashed(markdownBaseFormat(fonts.captionSemibold, secondary)))
        , codeBlock(markdownHashed(markdownBaseFormat(fonts.monoBody, foreground)))
        , codeSpan(markdownHashed(markdownBaseFormat(fonts.monoBody, code)))
    {
        QFont tiny = fonts.body;
        tiny.setPixelSize(1);
        rule = markdownHashed(markdownBaseFormat(tiny, foreground));
    }

    const QTextCharFormat& runFormat(const Inline& base, MarkdownInlineRun::Kind kind) const
    {
        using RunKind = MarkdownInlineRun::Kind;
        switch (kind) {
        case RunKind::plain:
            break;
        case RunKind::bold:
            return base.bold;
        case RunKind::italic:
            return base.italic;
        case RunKind::boldItalic:
            return base.boldItalic;
        case RunKind::code:
            return codeSpan;
        }
        return base.plain;
    }

    // A block's margins (and a rule's fixed line height), made once for each combination (a
    // copy: it shares the made one, and outlives the table growing).
    QTextBlockFormat blockFormat(int top, int left, int right, int fixedLineHeight = 0) const
    {
        const quint64 key = (quint64(quint16(top)) << 48) | (quint64(quint16(left)) << 32) | (quint64(quint16(right)) << 16)
            | quint64(quint16(fixedLineHeight));
        auto known = blockFormats.constFind(key);
        if (known == blockFormats.cend()) {
            QTextBlockFormat format;
            format.setTopMargin(top);
            format.setLeftMargin(left);
            format.setRightMargin(right);
            if (fixedLineHeight > 0)
                format.setLineHeight(fixedLineHeight, QTextBlockFormat::FixedHeight);
            known = blockFormats.insert(key, markdownHashed(format));
        }
        return *known;
    }

    AIChatFonts fonts;
    QFont host;
    QColor foreground;
    QColor secondary;
    QColor code;
    Inline heading1; // level 1
    Inline heading2; // levels 2 and 4
    Inline heading3;
    Inline text;     // paragraphs and list items
    Inline quote;
    Inline value;    // table values
    QTextCharFormat header;
    QTextCharFormat codeBlock;
    QTextCharFormat codeSpan;
    QTextCharFormat rule;
    // The width of each list marker measured so far (most items share a few markers).
    mutable QHash<QString, double> markerWidths;
    mutable QHash<quint64, QTextBlockFormat> blockFormats;
};

MarkdownMessageView::MarkdownMessageView(const QString& content, bool isUserMessage, QWidget* parent)
    : QWidget(parent)
    , m_isUserMessage(isUserMessage)
    , m_foreground(isUserMessage ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textPrimary)
    , m_document(std::make_unique<QTextDocument>())
{
    m_document->setDocumentMargin(0);
    m_document->setUndoRedoEnabled(false);
    QTextOption option = m_document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(option);
    m_document->setTextWidth(markdownFirstWidth);
    m_selection = QTextCursor(m_document.get());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextSelectable(true);
    setContent(content);
}

MarkdownMessageView::~MarkdownMessageView() = default;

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

void MarkdownMessageView::setChatTextSize(AIChatTextSize size, const QFont& hostFont)
{
    if (size == m_textSize && m_hasHostFont && hostFont == m_hostFont)
        return;
    m_textSize = size;
    m_hostFont = hostFont;
    m_hasHostFont = true;
    rebuildAll();
}

void MarkdownMessageView::setTextSelectable(bool selectable)
{
    m_selectable = selectable;
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (selectable) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
        m_selection.clearSelection();
        update();
    }
}

std::pair<int, int> MarkdownMessageView::textBlocksOf(int index) const
{
    if (index < 0 || index >= int(m_rendered.size()))
        return {-1, -1};
    return {m_rendered[size_t(index)].firstBlock, m_rendered[size_t(index)].lastBlock};
}

void MarkdownMessageView::setContent(const QString& content)
{
    if (content == m_content && !(m_rendered.empty() && !content.isEmpty()))
        return;
    // A reply that grew (or changed only) after its last complete blank line is parsed from
    // there: a streamed reply re-reads its open tail, not the whole text.
    std::vector<MarkdownBlock> blocks;
    ParseRestart restart;
    if (m_restart.offset > 0 && m_restart.blocks <= m_blocks.size()
        && QStringView(content).startsWith(QStringView(m_content).left(m_restart.offset))) {
        blocks.assign(m_blocks.begin(), m_blocks.begin() + qsizetype(m_restart.blocks));
        ParseRestart tail;
        for (MarkdownBlock& block : parseFrom(content, m_restart.offset, &tail))
            blocks.push_back(std::move(block));
        restart = tail.offset > 0 ? ParseRestart{tail.offset, m_restart.blocks + tail.blocks} : m_restart;
    } else {
        blocks = parseFrom(content, 0, &restart);
    }
    m_content = content;
    m_restart = restart;
    // Blocks are matched by position: the leading blocks that did not change keep their text.
    size_t same = 0;
    while (same < blocks.size() && same < m_rendered.size() && blocks[same] == m_blocks[same])
        ++same;
    if (same == blocks.size() && same == m_rendered.size()) {
        m_blocks = std::move(blocks);
        return;
    }
    // One edit for the whole change: the document is laid out once when it ends, instead of
    // after every insertion (each of which would also place a cursor, laying out its block).
    // One cursor appends every block: each cursor the document knows is moved on every insertion.
    QTextCursor edit(m_document.get());
    edit.beginEditBlock();
    truncateTo(same);
    const AIChatFonts fonts = AIChatFonts::forSize(m_textSize);
    const Styles styles(fonts, m_hasHostFont ? m_hostFont : fonts.body, m_foreground.resolve(this),
                        secondaryColor().resolve(this),
                        (m_isUserMessage ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::accent).resolve(this));
    edit.movePosition(QTextCursor::End);
    for (size_t index = same; index < blocks.size(); ++index)
        appendBlock(blocks[index], styles, edit);
    edit.endEditBlock();
    m_blocks = std::move(blocks);
    m_naturalWidth = -1;
    m_heights.clear();
    // Screen readers read the text as shown (markers stripped).
    setAccessibleName(m_document->toPlainText());
    updateGeometry();
    update();
}

void MarkdownMessageView::rebuildAll()
{
    truncateTo(0);
    m_blocks.clear();
    m_restart = {};
    m_heights.clear();
    // Measured again as a new view is: at the first width, not at the width the old fonts were
    // laid out at last. A short message shown at its own width there would wrap in a larger font
    // and be taken for a long one that fills its row.
    m_document->setTextWidth(markdownFirstWidth);
    m_laidOutForHost = false;
    setContent(m_content);
}

bool MarkdownMessageView::hasText() const
{
    return std::any_of(m_rendered.begin(), m_rendered.end(), [](const RenderedBlock& block) { return block.firstBlock >= 0; });
}

void MarkdownMessageView::truncateTo(size_t count)
{
    if (count >= m_rendered.size())
        return;
    const bool anyText = std::any_of(m_rendered.begin(), m_rendered.begin() + qsizetype(count),
                                     [](const RenderedBlock& block) { return block.firstBlock >= 0; });
    // Everything from the end of the last block kept (with nothing kept: the whole text; the
    // one block left takes the formats of the next block appended).
    QTextCursor cursor(m_document.get());
    cursor.setPosition(anyText ? m_rendered[count].startPosition : 0);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_rendered.resize(count);
}

void MarkdownMessageView::appendBlock(const MarkdownBlock& block, const Styles& styles, QTextCursor& cursor)
{
    // `cursor` is at the end of the text.
    using Kind = MarkdownBlock::Kind;
    using DecorationKind = Decoration::Kind;
    RenderedBlock rendered;
    rendered.startPosition = cursor.position();

    // The space above this block: the gap of the stack plus what the block before keeps below it.
    bool isFirst = true;
    int previousTrailing = 0;
    for (auto it = m_rendered.rbegin(); it != m_rendered.rend(); ++it)
        if (it->firstBlock >= 0) {
            isFirst = false;
            previousTrailing = it->trailing;
            break;
        }
    const int lead = isFirst ? 0 : previousTrailing + markdownBlockGap;

    bool startedBlock = false;
    const auto startTextBlock = [&](const QTextBlockFormat& format, const QTextCharFormat& charFormat) {
        if (isFirst && !startedBlock) {
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(charFormat);
        } else {
            cursor.insertBlock(format, charFormat);
        }
        startedBlock = true;
        const int number = m_document->blockCount() - 1; // the cursor's, the last one
        if (rendered.firstBlock < 0)
            rendered.firstBlock = number;
        rendered.lastBlock = number;
        return number;
    };
    const auto insertStyled = [&](const QString& text, const Styles::Inline& base) {
        for (const MarkdownInlineRun& run : parseInlineMarkdown(text))
            cursor.insertText(markdownDocumentText(run.text), styles.runFormat(base, run.kind));
    };
    const auto margins = [&](int top, int left, int right) { return styles.blockFormat(top, left, right); };

    switch (block.kind) {
    case Kind::heading: {
        const Styles::Inline* base = &styles.heading2;
        int above = 0;
        if (block.level == 1) {
            base = &styles.heading1;
            above = 8;
        } else if (block.level == 2) {
            above = 6;
        } else if (block.level == 3) {
            base = &styles.heading3;
            above = 4;
        }
        startTextBlock(margins(lead + above, 0, 0), base->plain);
        insertStyled(block.text, *base);
        break;
    }
    case Kind::paragraph: {
        startTextBlock(margins(lead, 0, 0), styles.text.plain);
        insertStyled(block.text, styles.text);
        break;
    }
    case Kind::bulletItem:
    case Kind::numberedItem: {
        const bool numbered = block.kind == Kind::numberedItem;
        const QString marker = numbered ? QStringLiteral("%1.").arg(block.number) : QStringLiteral("\u2022");
        auto known = styles.markerWidths.constFind(marker);
        if (known == styles.markerWidths.cend())
            known = styles.markerWidths.insert(marker, std::ceil(QFontMetricsF(styles.fonts.body).horizontalAdvance(marker)));
        double markerWidth = *known;
        if (numbered)
            markerWidth = std::max(markerWidth, 20.0);
        const int number = startTextBlock(
            margins(lead, markdownItemIndent + int(markerWidth) + markdownMarkerGap, 0), styles.text.plain);
        insertStyled(block.text, styles.text);
        Decoration decoration;
        decoration.kind = DecorationKind::marker;
        decoration.firstBlock = decoration.lastBlock = number;
        decoration.left = markdownItemIndent;
        decoration.inset = markerWidth;
        decoration.color = secondaryColor();
        decoration.text = marker;
        decoration.font = styles.fonts.body;
        decoration.alignTrailing = numbered;
        rendered.decorations.push_back(decoration);
        break;
    }
    case Kind::blockquote: {
        const int number = startTextBlock(
            margins(lead, markdownQuoteIndent + markdownQuoteBarWidth + markdownMarkerGap, 0), styles.quote.plain);
        insertStyled(block.text, styles.quote);
        Decoration decoration;
        decoration.kind = DecorationKind::bar;
        decoration.firstBlock = decoration.lastBlock = number;
        decoration.left = markdownQuoteIndent;
        decoration.inset = markdownQuoteBarWidth;
        decoration.radius = 1.5;
        decoration.color = m_isUserMessage ? ThemeColor::fixed({1, 1, 1}).withOpacity(0.5)
                                           : AppTheme::Colors::accent.withOpacity(0.6);
        rendered.decorations.push_back(decoration);
        break;
    }
    case Kind::table: {
        // One card per row: each header over its value, a divider after every pair but the
        // last header's.
        const ThemeColor fill = m_isUserMessage ? ThemeColor::fixed({1, 1, 1}).withOpacity(0.1)
                                                : AppTheme::Colors::backgroundTertiary.withOpacity(0.6);
        const QTextCharFormat& headerFormat = styles.header;
        const QTextCharFormat& valueFormat = styles.value.plain;
        int above = lead;
        for (const QStringList& cells : block.rows) {
            const qsizetype pairs = std::min(block.headers.size(), cells.size());
            if (pairs == 0)
                continue;
            Decoration card;
            card.kind = DecorationKind::card;
            card.above = markdownCardPadding;
            card.color = fill;
            card.radius = 12;
            int top = above + markdownCardPadding;
            bool trailingDivider = false;
            for (qsizetype column = 0; column < pairs; ++column) {
                const int header = startTextBlock(margins(top, markdownCardPadding, markdownCardPadding), headerFormat);
                if (column == 0)
                    card.firstBlock = header;
                else {
                    Decoration divider;
                    divider.kind = DecorationKind::rule;
                    divider.firstBlock = divider.lastBlock = header;
                    divider.above = -(markdownPairGap + markdownDividerHeight) + 1;
                    divider.left = divider.inset = markdownCardPadding;
                    rendered.decorations.push_back(divider);
                }
                cursor.insertText(markdownDocumentText(block.headers[column].trimmed()), headerFormat);
                card.lastBlock = startTextBlock(margins(markdownLabelGap, markdownCardPadding, markdownCardPadding), valueFormat);
                insertStyled(cells[column].trimmed(), styles.value);
                trailingDivider = column != block.headers.size() - 1;
                top = markdownPairGap + markdownDividerHeight + markdownPairGap;
            }
            if (trailingDivider) {
                Decoration divider;
                divider.kind = DecorationKind::rule;
                divider.firstBlock = divider.lastBlock = card.lastBlock;
                divider.fromBottom = true;
                divider.above = markdownPairGap + 1;
                divider.left = divider.inset = markdownCardPadding;
                rendered.decorations.push_back(divider);
            }
            card.below = markdownCardPadding + (trailingDivider ? markdownPairGap + markdownDividerHeight : 0);
            rendered.decorations.push_back(card);
            rendered.trailing = int(card.below);
            above = rendered.trailing + markdownCardGap;
        }
        break;
    }
    case Kind::codeBlock: {
        const QTextCharFormat& base = styles.codeBlock;
        const int number =
            startTextBlock(margins(lead + markdownCodePadding, markdownCodePadding, markdownCodePadding), base);
        cursor.insertText(markdownDocumentText(block.text), base);
        Decoration card;
        card.kind = DecorationKind::card;
        card.firstBlock = card.lastBlock = number;
        card.above = card.below = markdownCodePadding;
        card.radius = 8;
        card.color = m_isUserMessage ? ThemeColor::fixed({1, 1, 1}).withOpacity(0.1) : AppTheme::Colors::backgroundTertiary;
        rendered.decorations.push_back(card);
        rendered.trailing = markdownCodePadding;
        break;
    }
    case Kind::horizontalRule: {
        const int number =
            startTextBlock(styles.blockFormat(lead + markdownRuleMargin, 0, 0, markdownDividerHeight), styles.rule);
        Decoration rule;
        rule.kind = DecorationKind::rule;
        rule.firstBlock = rule.lastBlock = number;
        rule.above = 1;
        rendered.decorations.push_back(rule);
        rendered.trailing = markdownRuleMargin;
        break;
    }
    }
    m_rendered.push_back(std::move(rendered));
}

void MarkdownMessageView::layoutAt(double width) const
{
    if (m_document->textWidth() != width)
        m_document->setTextWidth(width);
    m_laidOutForHost = true;
    settleNaturalWidth();
}

int MarkdownMessageView::measureNaturalWidth() const
{
    // Measured at the width laid out last: a text that wrapped there is wider than it.
    (void)m_document->size();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block.layout()->lineCount() > block.text().count(QChar::LineSeparator) + 1)
            return markdownWideHint;
    }
    double natural = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int index = 0; index < layout->lineCount(); ++index)
            natural = std::max(natural, block.blockFormat().leftMargin() + layout->lineAt(index).naturalTextWidth()
                                            + block.blockFormat().rightMargin());
    }
    return int(std::ceil(natural));
}

// A long message is measured at its host's width instead of at the first width, and reads as
// if it had been measured at the first width: one wider than that fills its row, a narrower one
// gets its own width. One that wrapped at a narrower host width may still be narrower than the
// first width: it is measured again when laid out wider. When the answer is not the width the
// host was given, the host is asked to lay the message out again (after the layout under way).
void MarkdownMessageView::settleNaturalWidth() const
{
    const double at = m_document->textWidth();
    const bool guessed = m_naturalWidth == markdownGuessedWidth;
    const bool narrowGuess = m_naturalWidth == markdownWideHint && m_wrappedBelowFirst > 0 && at > m_wrappedBelowFirst;
    if (!guessed && !narrowGuess)
        return;
    const int measured = measureNaturalWidth();
    m_wrappedBelowFirst = measured == markdownWideHint && at < markdownFirstWidth ? at : 0;
    const int settled = measured > markdownFirstWidth ? markdownWideHint : measured;
    if (guessed && settled == markdownWideHint) {
        m_naturalWidth = settled; // as guessed
        return;
    }
    const int before = guessed ? markdownWideHint : m_naturalWidth;
    m_naturalWidth = settled;
    if (settled != before)
        QMetaObject::invokeMethod(const_cast<MarkdownMessageView*>(this), &QWidget::updateGeometry, Qt::QueuedConnection);
}

double MarkdownMessageView::contentHeight() const
{
    // Trailing: what the last shown block keeps below its text (card padding, a rule's margin).
    for (auto it = m_rendered.rbegin(); it != m_rendered.rend(); ++it)
        if (it->lastBlock >= 0)
            return m_document->size().height() + it->trailing;
    return 0; // nothing shown
}

int MarkdownMessageView::heightForWidth(int width) const
{
    // A layout asks for the height at the width hint too (for its own size hint). Where the
    // answer is known, the text is not laid out again: a long text keeps one layout, at the
    // width it is shown at.
    const double current = m_document->textWidth();
    if (hasText() && current > 0) {
        if (width >= markdownWideHint) {
            // Only a size hint: the height shown is no less. A long message not laid out for its
            // host yet is not laid out at a guessed width for it.
            if (m_naturalWidth == markdownGuessedWidth)
                return guessedHeight();
            return int(std::ceil(contentHeight()));
        }
        // At every width from the natural one on, nothing wraps: the height is the same.
        if (m_naturalWidth >= 0 && m_naturalWidth < markdownWideHint && width >= m_naturalWidth
            && current >= m_naturalWidth)
            return int(std::ceil(contentHeight()));
    }
    // A layout asks again at the few widths it tries (with and without a scroll bar, say):
    // each is laid out once, and a message out of view keeps its heights without a layout.
    width = std::max(width, 1);
    for (const auto& [known, height] : m_heights)
        if (known == width)
            return height;
    layoutAt(width);
    const int height = int(std::ceil(contentHeight()));
    if (m_heights.size() >= 4)
        m_heights.erase(m_heights.begin());
    m_heights.emplace_back(width, height);
    return height;
}

QSize MarkdownMessageView::sizeHint() const
{
    if (!hasText())
        return QSize(0, 0);
    // As wide as the text unwrapped, so that a bubble shrinks to a short message. A host that
    // aligns the view gives it min(available, hint) and its height for the available width:
    // both agree, because the text needs no more lines at any width from its natural one on.
    // A very long text is taken to fill any row without measuring it. A long one not laid out
    // for its host yet is taken to fill its row until it is, and measured then (see
    // settleNaturalWidth): laying it out here would lay it out at a width it is not shown at.
    if (m_content.size() > markdownMeasuredLength)
        return QSize(markdownWideHint, guessedHeight());
    if (m_naturalWidth == -1 && !m_laidOutForHost && m_content.size() > markdownGuessedLength)
        m_naturalWidth = markdownGuessedWidth;
    if (m_naturalWidth == markdownGuessedWidth)
        return QSize(markdownWideHint, guessedHeight());
    if (m_naturalWidth < 0) {
        m_naturalWidth = measureNaturalWidth();
        m_wrappedBelowFirst = 0;
    }
    return QSize(m_naturalWidth, int(std::ceil(contentHeight())));
}

int MarkdownMessageView::guessedHeight() const
{
    return QFontMetrics(AIChatFonts::forSize(m_textSize).body).height();
}

QSize MarkdownMessageView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void MarkdownMessageView::resizeEvent(QResizeEvent* event)
{
    // Laid out at the new width when painted or hit: a message resized out of view is not.
    QWidget::resizeEvent(event);
}

QRectF MarkdownMessageView::decorationRect(const Decoration& decoration, const QTextBlock& first,
                                           const QTextBlock& last) const
{
    const auto lineTop = [](const QTextBlock& block) {
        const QTextLayout* layout = block.layout();
        return layout->position().y() + (layout->lineCount() > 0 ? layout->lineAt(0).y() : 0.0);
    };
    const auto lineBottom = [](const QTextBlock& block) {
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0)
            return layout->position().y();
        const QTextLine line = layout->lineAt(layout->lineCount() - 1);
        return layout->position().y() + line.y() + line.height();
    };
    const double width = m_document->textWidth();
    using DecorationKind = Decoration::Kind;
    switch (decoration.kind) {
    case DecorationKind::card: {
        const double top = lineTop(first) - decoration.above;
        return QRectF(decoration.left, top, width - decoration.left - decoration.inset,
                      lineBottom(last) + decoration.below - top);
    }
    case DecorationKind::bar: {
        const double top = lineTop(first);
        return QRectF(decoration.left, top, decoration.inset, lineBottom(last) - top);
    }
    case DecorationKind::rule: {
        const double y = (decoration.fromBottom ? lineBottom(last) : lineTop(first)) + decoration.above;
        return QRectF(decoration.left, y, width - decoration.left - decoration.inset, 1);
    }
    case DecorationKind::marker:
        return QRectF(decoration.left, lineTop(first), decoration.inset, QFontMetricsF(decoration.font).height());
    }
    return {};
}

void MarkdownMessageView::paintEvent(QPaintEvent* event)
{
    if (!hasText())
        return;
    layoutAt(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF clip = QRectF(event->rect()).adjusted(-1, -1, 1, 1);
    const QColor mid = palette().color(QPalette::Mid);
    // The text is laid out from the top as far as it is painted (the shapes are placed from
    // its laid-out lines): the first paint of a long reply does not wait for the rest of it.
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    for (const RenderedBlock& rendered : m_rendered) {
        if (rendered.firstBlock < 0)
            continue;
        const QTextBlock first = m_document->findBlockByNumber(rendered.firstBlock);
        // Blocks stand one below the other, and no shape reaches further above its first line.
        if (layout->blockBoundingRect(first).top() > clip.bottom() + 2 * markdownCardPadding)
            break;
        if (rendered.decorations.empty())
            continue;
        const QTextBlock last = m_document->findBlockByNumber(rendered.lastBlock);
        (void)layout->blockBoundingRect(last); // laid out as far as its last line
        // The reach of its shapes: from a card's padding above the first line to a rule below the last.
        Decoration reach;
        reach.above = reach.below = 2 * markdownCardPadding;
        const QRectF extent = decorationRect(reach, first, last);
        if (!extent.intersects(clip))
            continue;
        for (const Decoration& decoration : rendered.decorations) {
            const QTextBlock from =
                decoration.firstBlock == rendered.firstBlock ? first : m_document->findBlockByNumber(decoration.firstBlock);
            const QTextBlock to =
                decoration.lastBlock == rendered.lastBlock ? last : m_document->findBlockByNumber(decoration.lastBlock);
            const QRectF rect = decorationRect(decoration, from, to);
            switch (decoration.kind) {
            case Decoration::Kind::card:
            case Decoration::Kind::bar: {
                QPainterPath path;
                path.addRoundedRect(rect, decoration.radius, decoration.radius);
                painter.fillPath(path, decoration.color.resolve(this));
                break;
            }
            case Decoration::Kind::rule:
                painter.fillRect(rect, mid);
                break;
            case Decoration::Kind::marker:
                painter.setFont(decoration.font);
                painter.setPen(decoration.color.resolve(this));
                painter.drawText(rect, Qt::AlignTop | (decoration.alignTrailing ? Qt::AlignRight : Qt::AlignLeft),
                                 decoration.text);
                break;
            }
        }
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_foreground.resolve(this));
    if (m_selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_selection;
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    layout->draw(&painter, context); // lays out no further than the clip
}

// ---- selection ----

int MarkdownMessageView::positionAt(const QPointF& point) const
{
    layoutAt(width());
    const int position = m_document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    if (position >= 0)
        return position;
    return point.y() <= 0 ? 0 : m_document->characterCount() - 1;
}

void MarkdownMessageView::setSelectionEnd(int position, bool keepAnchor)
{
    m_selection.setPosition(position, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    update();
}

QString MarkdownMessageView::selectedText() const
{
    if (!m_selection.hasSelection())
        return QString();
    return QTextDocumentFragment(m_selection).toPlainText();
}

void MarkdownMessageView::selectAll()
{
    if (!m_selectable)
        return;
    m_selection.select(QTextCursor::Document);
    update();
}

void MarkdownMessageView::copySelection() const
{
    if (m_selection.hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void MarkdownMessageView::mousePressEvent(QMouseEvent* event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setSelectionEnd(positionAt(event->position()), event->modifiers().testFlag(Qt::ShiftModifier));
    m_selecting = true;
    event->accept();
}

void MarkdownMessageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setSelectionEnd(positionAt(event->position()), true);
    event->accept();
}

void MarkdownMessageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_selecting || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    if (m_selection.hasSelection() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
    event->accept();
}

void MarkdownMessageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_selection.setPosition(positionAt(event->position()));
    m_selection.select(QTextCursor::WordUnderCursor);
    m_selecting = false;
    update();
    event->accept();
}

void MarkdownMessageView::keyPressEvent(QKeyEvent* event)
{
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MarkdownMessageView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_selectable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"), this, [this] { copySelection(); });
    copy->setEnabled(m_selection.hasSelection());
    menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

void MarkdownMessageView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Text colours are resolved into the laid-out text, so a new palette lays it out anew.
    if (event->type() == QEvent::PaletteChange && !m_rendered.empty())
        rebuildAll();
}

ThemeColor MarkdownMessageView::secondaryColor() const
{
    return m_isUserMessage ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textSecondary;
}

} // namespace mirefell
