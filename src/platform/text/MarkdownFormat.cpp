#include "platform/text/MarkdownFormat.h"

#include "platform/text/ParagraphStructure.h"

#include "platform/text/MarkdownReader.h"
#include "platform/text/PlainTextFormat.h"
#include "platform/text/TextAttributeKeys.h"

#include <algorithm>

namespace mirefell {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isSpaceOrLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return isSpaceOrTab(c) || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

template <class Pred>
QString trimmedBy(const QString& s, Pred pred)
{
    qsizetype start = 0, end = s.size();
    while (start < end && pred(s[start]))
        ++start;
    while (end > start && pred(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

QString trimSpacesAndTabs(const QString& s) { return trimmedBy(s, isSpaceOrTab); }
QString trimMarkdownSpacesAndLineBreaks(const QString& s) { return trimmedBy(s, isSpaceOrLineBreak); }

} // namespace

MarkdownFormat::FrontMatter MarkdownFormat::extractFrontMatter(const QString& input)
{
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString opening = QStringLiteral("---\n");
    const QString closing = QStringLiteral("\n---\n");
    if (!text.startsWith(opening))
        return {std::nullopt, text};
    const qsizetype close = text.indexOf(closing, opening.size());
    if (close < 0)
        return {std::nullopt, text};
    const QString matter = text.mid(opening.size(), std::max<qsizetype>(0, close - opening.size()));
    FrontMatter result;
    result.body = text.mid(close + closing.size());
    for (const QString& line : matter.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.toLower().startsWith(QStringLiteral("title:")))
            continue;
        QString value = trimMarkdownSpacesAndLineBreaks(line.mid(6));
        // One pair of quotes is taken off; what they enclose is kept as it stands.
        if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"'))
                                  || (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        if (!value.isEmpty())
            result.title = value;
        break;
    }
    return result;
}

std::optional<QString> MarkdownFormat::extractATXHeadingTitle(const QString& line)
{
    if (!line.startsWith(u'#'))
        return std::nullopt;
    qsizetype i = 0;
    while (i < line.size() && line[i] == u'#')
        ++i;
    QString rest = trimSpacesAndTabs(line.mid(i));
    rest = trimmedBy(rest, [](QChar c) { return c == u'#'; });
    rest = trimSpacesAndTabs(rest);
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

bool MarkdownFormat::isSetextHeadingUnderline(const QString& line)
{
    if (line.isEmpty())
        return false;
    const QChar first = line[0];
    if (first != u'=' && first != u'-')
        return false;
    for (QChar c : line) {
        if (c != first)
            return false;
    }
    return true;
}

std::optional<QString> MarkdownFormat::extractLeadingTitle(const QString& input)
{
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = trimSpacesAndTabs(lines[i]);
        if (line.isEmpty())
            continue;
        if (auto title = extractATXHeadingTitle(line))
            return title;
        if (i + 1 < lines.size() && isSetextHeadingUnderline(trimSpacesAndTabs(lines[i + 1])))
            return line;
        return std::nullopt;
    }
    return std::nullopt;
}

Expected<MarkdownFormat::ReadResult, FormatError> MarkdownFormat::read(const QByteArray& data)
{
    auto decoded = PlainTextFormat::decode(data);
    if (!decoded)
        return Unexpected(decoded.error());
    QString text = *decoded;
    text.replace(PlainTextFormat::pageBreakComment, QStringLiteral("\f"));
    FrontMatter matter = extractFrontMatter(text);
    ReadResult result;
    result.title = matter.title ? matter.title : extractLeadingTitle(matter.body);
    // The heading that gave the title stays in the body.
    result.content = MarkdownReader::read(matter.body);
    return result;
}

QString MarkdownFormat::escapeMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        if (QStringView(u"\\`*_[]#!").contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

QString MarkdownFormat::escape(const QString& text, QStringView following)
{
    // The characters after text[i], on into `following`.
    const auto at = [&](qsizetype j) {
        if (j < text.size())
            return text[j];
        j -= text.size();
        return j < following.size() ? following[j] : QChar();
    };
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\': case u'`': case u'*': case u'_': case u'[': case u']': case u'#': case u'!':
        case u'~':   // strikethrough
            out += u'\\';
            break;
        case u'<':
            // Always: md4c takes even "< t:x>" for an autolink, and drops its brackets.
            out += u'\\';
            break;
        case u'&': {
            // Only where it would start a character reference.
            qsizetype j = i + 1;
            if (at(j) == u'#')
                ++j;
            const qsizetype from = j;
            while (j - from < 32 && at(j).isLetterOrNumber())
                ++j;
            if (j > from && at(j) == u';')
                out += u'\\';
            break;
        }
        default:
            break;
        }
        out += c;
    }
    return out;
}

namespace {

bool isParagraphEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x85;
}

// White space as md4c sees it where emphasis opens and closes: spaces of every width, tabs, the
// vertical tab and the form feed. A line separator (a hard line break in the editor) is none:
// emphasis that starts or ends beside one is wrapped and kept apart as beside a letter.
bool isInlineBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || u == 0x0B || u == 0x0C || c.category() == QChar::Separator_Space;
}

// Blanks at the start or end of a line, which Markdown would drop (or read as code), as
// character references.
QString blanksAsReferences(QStringView blanks)
{
    QString out;
    for (QChar c : blanks)
        out += QStringLiteral("&#%1;").arg(c.unicode());
    return out;
}

// Escapes what would start a block at the beginning of a line: a list item, a quote, a
// thematic break or a heading underline. `following` is the text after it on the line, where
// the '.' of "1." may stand when the digits end a run of their own.
QString escapeLineStart(const QString& escaped, QStringView following)
{
    if (escaped.isEmpty())
        return escaped;
    const QChar first = escaped[0];
    if (first == u'-' || first == u'+' || first == u'=' || first == u'>')
        return u'\\' + escaped;
    // A line of a table's delimiter row ("|---|", ":--|"), which after a page break's line
    // would make that line a table's header.
    if (first == u'|' || first == u':') {
        const auto inRow = [](QChar c) { return c == u'|' || c == u':' || c == u'-' || c == u' ' || c == u'\t'; };
        if (std::all_of(escaped.begin(), escaped.end(), inRow) && std::all_of(following.begin(), following.end(), inRow)
            && (escaped.contains(u'-') || following.contains(u'-')))
            return u'\\' + escaped;
    }
    // An ordered list's marker: up to nine digits and '.' or ')', the digits perhaps running on
    // into the text after it.
    const auto charAt = [&](qsizetype i) {
        return i < escaped.size() ? escaped[i] : i - escaped.size() < following.size() ? following[i - escaped.size()] : QChar();
    };
    qsizetype digits = 0;
    while (digits < 10 && charAt(digits).isDigit() && charAt(digits).unicode() < 128)
        ++digits;
    if (digits == 0 || (charAt(digits) != u'.' && charAt(digits) != u')'))
        return escaped;
    if (digits < escaped.size())
        return escaped.left(digits) + u'\\' + escaped.mid(digits);
    // The '.' is not ours to escape: the first digit as a reference keeps it from a marker.
    return QStringLiteral("&#%1;").arg(escaped[0].unicode()) + escaped.mid(1);
}

QString linkTarget(const QString& target)
{
    // A target with blanks or parentheses goes in angle brackets to stay one target. A
    // backslash, an '&' that would start a character reference, what would start a code span,
    // a tag or an autolink (which bind more tightly than a link), and the marks of emphasis and
    // brackets are escaped, or they would read back as what they escape or end the link.
    bool bracketed = false;
    for (QChar c : target)
        bracketed = bracketed || c.isSpace() || c == u'(' || c == u')';
    QString out;
    out.reserve(target.size() + 2);
    for (qsizetype i = 0; i < target.size(); ++i) {
        const QChar c = target[i];
        // md4c also pairs emphasis, strikethrough and bracket marks in a target with marks
        // after the link.
        if (QStringView(u"\\`<>*_~[]").contains(c))
            out += u'\\';
        else if (c == u'&' && MarkdownFormat::escape(QStringLiteral("&"), QStringView(target).mid(i + 1)).size() > 1)
            out += u'\\';
        out += c;
    }
    return bracketed ? u'<' + out + u'>' : out;
}

// A target with blanks or parentheses would end the link early or not be one: it goes in angle
// brackets, with the brackets and backslashes in it escaped. Any other target is written as it
// stands.
QString runLinkTarget(const QString& target)
{
    bool bracketed = false;
    for (QChar c : target)
        bracketed = bracketed || c.isSpace() || c == u'(' || c == u')';
    if (!bracketed)
        return target;
    QString out;
    out.reserve(target.size() + 2);
    for (QChar c : target) {
        if (c == u'\\' || c == u'<' || c == u'>')
            out += u'\\';
        out += c;
    }
    return u'<' + out + u'>';
}

} // namespace

const QString MarkdownFormat::emptyParagraph = QStringLiteral("<br>");

QString MarkdownFormat::toMarkdown(const AttributedString& text)
{
    QString out;
    out.reserve(text.length() + text.length() / 8);
    const QString& s = text.string();

    // Each paragraph is written on its own, blank lines between them, so that Markdown reads
    // them as paragraphs again; emphasis never crosses a paragraph end, a page break or the
    // blanks at either end of its text, where no Markdown reader would close it.
    bool atLineStart = true;
    // Two pieces with no blank between them, one of them wrapped in delimiters, could run their
    // delimiters together ("**a*****b***") or put one where Markdown cannot open or close it
    // ("**Hi.**Next"); an empty comment between them keeps both apart, and every Markdown reader
    // drops it.
    bool previousWrapped = false;
    bool previousTouches = false;   // the last piece ended with its text, no blank after it
    // A heading paragraph is written as an ATX heading ("# " to "### "), its text without the
    // bold that makes it a heading in the editor.
    QString headingMarker;          // "# " to "### " for a heading paragraph, else empty
    bool headingMarkerPending = false;
    int paragraphEnd = 0;
    // The text after `piece` up to its line's end: what Markdown reads next to its last
    // characters when nothing is written between.
    const auto restOfLine = [&](QStringView piece) {
        const qsizetype after = piece.data() + piece.size() - s.constData();
        const QStringView rest = QStringView(s).mid(after, paragraphEnd - after);
        const qsizetype pageBreak = rest.indexOf(QChar(0x0C));
        return pageBreak < 0 ? rest : rest.left(pageBreak);
    };
    const auto writePiece = [&](QStringView piece, const TextAttributes& a, bool endsLine) {
        qsizetype from = 0, to = piece.size();
        while (from < to && isInlineBlank(piece[from]))
            ++from;
        while (to > from && isInlineBlank(piece[to - 1]))
            --to;
        const QStringView lead = piece.left(from);
        const QStringView trail = piece.mid(to);
        const QStringView core = piece.mid(from, to - from);
        const bool inHeading = !headingMarker.isEmpty();
        if (piece.isEmpty())
            return;
        // The heading's marker, and its blanks after it as at a line's start: written as they
        // are, they would be taken for the marker's own.
        if (std::exchange(headingMarkerPending, false))
            out += headingMarker;
        if (core.isEmpty()) {
            out += (atLineStart || endsLine) ? blanksAsReferences(piece) : piece.toString();
            if (!piece.isEmpty()) {
                atLineStart = false;
                previousTouches = false;
            }
            return;
        }
        const bool bold = a.font && a.font->bold && !inHeading;
        const bool italic = a.font && a.font->italic;
        // A style of 0 is "none": such a run is neither underlined nor struck through.
        const bool underlined = a.underlineStyle && *a.underlineStyle != 0;
        const bool struck = a.strikethroughStyle && *a.strikethroughStyle != 0;
        const bool wrapped = bold || italic || underlined || struck || a.link;
        if (!atLineStart && lead.isEmpty() && previousTouches && (wrapped || previousWrapped))
            out += QStringLiteral("<!-- -->");
        previousWrapped = wrapped;
        previousTouches = trail.isEmpty();
        out += atLineStart ? blanksAsReferences(lead) : lead.toString();
        const QStringView following = trail.isEmpty() ? restOfLine(piece) : trail;
        QString body = escape(core.toString(), following);
        if (atLineStart && lead.isEmpty())
            body = escapeLineStart(body, following);
        if (bold && italic)
            body = QStringLiteral("***") + body + QStringLiteral("***");
        else if (bold)
            body = QStringLiteral("**") + body + QStringLiteral("**");
        else if (italic)
            body = QStringLiteral("*") + body + QStringLiteral("*");
        if (underlined)
            body = QStringLiteral("<u>") + body + QStringLiteral("</u>");
        if (struck)
            body = QStringLiteral("~~") + body + QStringLiteral("~~");
        if (a.link)
            body = u'[' + body + QStringLiteral("](") + linkTarget(*a.link) + u')';
        out += body;
        out += endsLine ? blanksAsReferences(trail) : trail.toString();
        atLineStart = false;
    };

    const int length = text.length();
    int start = 0;
    bool firstParagraph = true;
    bool previousPoetry = false;
    while (start <= length) {
        int end = start;
        while (end < length && !isParagraphEnd(s[end]))
            ++end;
        paragraphEnd = end;
        // The writer's paragraph markers: a front or back matter heading, a block quote, a
        // poem's line, and a scene break ("***" once blanks are taken away).
        bool matterHeading = false, quote = false, poetry = false, sceneMarked = false;
        if (end > start) {
            text.enumerateRuns({start, end - start}, [&](const TextAttributes& a, TextRange) {
                matterHeading = matterHeading || a.has(attributeKeys::frontBackMatterHeading);
                quote = quote || a.has(attributeKeys::blockQuoteParagraph);
                poetry = poetry || a.has(attributeKeys::poetryParagraph);
                sceneMarked = sceneMarked || a.has(attributeKeys::sceneBreak);
            });
        }
        // Only a scene break the editor made becomes a rule: asterisks the author typed stay
        // text, so a saved file reads back with them.
        bool sceneBreak = false;
        if (sceneMarked && end - start <= 64) {
            QString compact;
            for (QChar c : QStringView(s).mid(start, end - start))
                if (!c.isSpace())
                    compact += c;
            sceneBreak = compact == QStringLiteral("***");
        }
        if (!firstParagraph)
            // The lines of a poem stay one block, each ended by a hard line break.
            out += (poetry && previousPoetry) ? QStringLiteral("  \n") : QStringLiteral("\n\n");
        firstParagraph = false;
        previousPoetry = poetry && !sceneBreak && !matterHeading;
        atLineStart = true;
        previousTouches = false;
        if (end == start && length > 0)
            out += emptyParagraph;   // Markdown has no empty paragraph of its own
        headingMarker.clear();
        if (const auto level = paragraphstructure::headingLevel(text, {start, end - start}))
            headingMarker = QString(*level, u'#') + u' ';
        else if (matterHeading)
            headingMarker = QStringLiteral("## ");
        headingMarkerPending = !headingMarker.isEmpty();
        if (sceneBreak) {
            out += QStringLiteral("***");
        } else if (end > start) {
            if (quote && headingMarker.isEmpty())
                out += QStringLiteral("> ");
            text.enumerateRuns({start, end - start}, [&](const TextAttributes& a, TextRange r) {
                const QStringView run = QStringView(s).mid(r.location, r.length);
                qsizetype from = 0;
                for (qsizetype i = run.indexOf(QChar(0x0C)); i >= 0; i = run.indexOf(QChar(0x0C), from)) {
                    writePiece(run.mid(from, i - from), a, true);
                    if (headingMarker.isEmpty()) {
                        out += QChar(0x0C);   // becomes the page-break line
                        atLineStart = true;
                        previousTouches = false;
                    } else {
                        // A heading is one line: its page break stays in it as the comment,
                        // which reads back as a form feed there. Empty comments on both sides
                        // keep emphasis beside it opening and closing as beside punctuation.
                        if (std::exchange(headingMarkerPending, false))
                            out += headingMarker;
                        out += QStringLiteral("<!-- -->") + PlainTextFormat::pageBreakComment
                            + QStringLiteral("<!-- -->");
                        atLineStart = false;
                        previousTouches = false;
                    }
                    from = i + 1;
                }
                // A page break in the next run ends this line too: its trailing blanks must
                // survive as references like those before a paragraph end.
                writePiece(run.mid(from), a, r.end() == end || s[r.end()] == QChar(0x0C));
            });
        }
        if (end >= length)
            break;
        // "\r\n" ends one paragraph.
        start = end + ((s[end] == u'\r' && end + 1 < length && s[end + 1] == u'\n') ? 2 : 1);
    }
    return out;
}

QString MarkdownFormat::runsToMarkdown(const AttributedString& text)
{
    QString out;
    out.reserve(text.length() + text.length() / 8);
    const QString& s = text.string();
    // Each run on its own, its characters escaped and wrapped by its emphasis, underline,
    // strikethrough and link; nothing of the paragraphs' own formatting is written. A
    // paragraph end is written as a blank line, since one line feed alone would join the
    // paragraphs into one when the file is read again. Wrapping stops at a paragraph end and
    // a page break, and leaves a piece's edge blanks outside, where Markdown could not open or
    // close it.
    const auto writePiece = [&](QStringView piece, const TextAttributes& a) {
        qsizetype from = 0, to = piece.size();
        while (from < to && isInlineBlank(piece[from]))
            ++from;
        while (to > from && isInlineBlank(piece[to - 1]))
            --to;
        out += piece.left(from);
        if (to > from) {
            QString body = escapeMarkup(piece.mid(from, to - from).toString());
            const bool bold = a.font && a.font->bold;
            const bool italic = a.font && a.font->italic;
            if (bold && italic)
                body = QStringLiteral("***") + body + QStringLiteral("***");
            else if (bold)
                body = QStringLiteral("**") + body + QStringLiteral("**");
            else if (italic)
                body = u'*' + body + u'*';
            // A style of 0 is "none": such a run is neither underlined nor struck through.
            if (a.underlineStyle && *a.underlineStyle != 0)
                body = QStringLiteral("<u>") + body + QStringLiteral("</u>");
            if (a.strikethroughStyle && *a.strikethroughStyle != 0)
                body = QStringLiteral("~~") + body + QStringLiteral("~~");
            if (a.link)
                body = u'[' + body + QStringLiteral("](") + runLinkTarget(*a.link) + u')';
            out += body;
        }
        out += piece.mid(to);
    };
    text.enumerateRuns({0, text.length()}, [&](const TextAttributes& a, TextRange r) {
        const QStringView run = QStringView(s).mid(r.location, r.length);
        qsizetype from = 0;
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QChar c = run[i];
            if (!isParagraphEnd(c) && c != QChar(0x0C))
                continue;
            writePiece(run.mid(from, i - from), a);
            from = i + 1;
            if (c == QChar(0x0C))
                out += c;
            else if (!(c == u'\r' && i + 1 < run.size() && run[i + 1] == u'\n')) // "\r\n" is one end
                out += QStringLiteral("\n\n");
        }
        writePiece(run.mid(from), a);
    });
    return out;
}

Expected<QByteArray, FormatError> MarkdownFormat::serialize(const AttributedString& text)
{
    QString markdown = runsToMarkdown(text);
    markdown.replace(QChar(0x0C), PlainTextFormat::pageBreakLine);
    return PlainTextFormat::encodeUtf8Strict(markdown);
}

QString MarkdownFormat::toMarkdownFile(const AttributedString& text)
{
    // Each page break becomes its comment line. Page breaks in a row share their line ends: a
    // blank line between two comments would end a paragraph that the text does not end.
    const QString markdown = toMarkdown(text);
    QString out;
    out.reserve(markdown.size() + 64);
    for (QChar c : markdown) {
        if (c != QChar(0x0C))
            out += c;
        else if (out.endsWith(PlainTextFormat::pageBreakLine))
            out += PlainTextFormat::pageBreakComment + u'\n';
        else
            out += PlainTextFormat::pageBreakLine;
    }
    // A zero-width no-break space that starts the text would be read as the file's byte-order
    // mark and dropped; as a reference it stays a character of the text.
    if (out.startsWith(QChar(0xFEFF)))
        out.replace(0, 1, QStringLiteral("&#65279;"));
    return out;
}

} // namespace mirefell
