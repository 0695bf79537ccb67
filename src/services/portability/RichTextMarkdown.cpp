/*
 * Turns attributed text into Markdown in two cuts: first into paragraphs that carry their own
 * terminators, then each paragraph body into runs of equal attributes. The trailing CR and LF
 * characters are set aside before the body is examined and put back last. Raw run text is escaped
 * before any marker is wrapped around it; in the other order the markers themselves would be
 * escaped.
 */
#include "services/portability/RichTextMarkdown.h"

#include "platform/Uuid.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/portability/PortableMapping.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace mirefell::portability {

namespace {

bool isMarkdownParagraphEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2029);
}

// The paragraphs of `text` by CR, LF, CRLF and U+2029, each with its terminator.
std::vector<TextRange> markdownParagraphs(const QString& text)
{
    // Empty text gives no ranges, and a final terminator opens no extra paragraph: "a\n" gives
    // only {0, 2}.
    std::vector<TextRange> ranges;
    const int length = int(text.size());
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && !isMarkdownParagraphEnd(text[end]))
            ++end;
        // CRLF is taken as one terminator; taken as two it would add a paragraph holding only the
        // line feed. "a\r\nb" gives {0, 3} and {3, 1}. A last paragraph without a terminator ends
        // at the text's length.
        if (end < length) {
            if (text[end] == u'\r' && end + 1 < length && text[end + 1] == u'\n')
                end += 2;
            else
                end += 1;
        }
        ranges.push_back({start, end - start});
        start = end;
    }
    return ranges;
}

// Schemes that run a script or reach into the reader's own machine when a viewer follows them.
bool isUnsafeLinkTarget(const QString& target)
{
    // Without a colon, section() returns the whole target, so equal lengths mean there is no
    // scheme and "notes.md" passes. "JavaScript:x" gives "javascript", which is on the list.
    const QString scheme = target.section(u':', 0, 0).trimmed().toLower();
    if (scheme.size() == target.size())
        return false;
    for (const char* unsafe : {"javascript", "vbscript", "data", "file"})
        if (scheme == QLatin1String(unsafe))
            return true;
    return false;
}

} // namespace

QString escapeMarkdownText(const QString& text)
{
    static const QStringView markup = u"\\`*_[]#!";
    QString out;
    out.reserve(text.size() + 8);
    // Walking by grapheme cluster keeps a backslash from splitting a symbol from its combining
    // marks: "2*3" becomes "2\*3", while a # joined with a keycap mark is a longer cluster and
    // stays as it is.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (from < text.size()) {
        // The finder returns -1 when it has no further boundary; taking the rest of the text then
        // guarantees that the loop ends.
        qsizetype to = finder.toNextBoundary();
        if (to <= from)
            to = text.size();
        const QStringView cluster = QStringView(text).mid(from, to - from);
        if (cluster.size() == 1 && markup.contains(cluster.front()))
            out += u'\\';
        out += cluster;
        from = to;
    }
    return out;
}

TextRange markdownBodyRange(const AttributedString& paragraph)
{
    const QString& s = paragraph.string();
    int length = int(s.size());
    while (length > 0 && (s[length - 1] == u'\n' || s[length - 1] == u'\r'))
        --length;
    return {0, length};
}

bool paragraphHasAttribute(const QString& key, const AttributedString& body)
{
    bool found = false;
    if (body.isEmpty())
        return false;
    // One run holding the key marks the whole paragraph, even if the other runs lack it.
    body.enumerateRuns({0, body.length()}, [&](const TextAttributes& a, TextRange) {
        found = found || a.custom.value(key).isValid();
    });
    return found;
}

QString attributedInlineStringToMarkdown(const AttributedString& body)
{
    QString out;
    const QString& s = body.string();
    body.enumerateRuns({0, body.length()}, [&](const TextAttributes& a, TextRange range) {
        if (range.location < 0 || range.end() > s.size() || range.length <= 0)
            return;
        QString t = escapeMarkdownText(s.mid(range.location, range.length));
        // The wrappers nest from the inside out: emphasis, underline, strikethrough, link. Bold
        // underlined "x" becomes "<u>**x**</u>", and a link encloses all the other markers in its
        // brackets.
        if (a.font) {
            if (a.font->bold && a.font->italic)
                t = QStringLiteral("***") + t + QStringLiteral("***");
            else if (a.font->bold)
                t = QStringLiteral("**") + t + QStringLiteral("**");
            else if (a.font->italic)
                t = u'*' + t + u'*';
        }
        if (a.underlineStyle)
            t = QStringLiteral("<u>") + t + QStringLiteral("</u>");
        if (a.strikethroughStyle)
            t = QStringLiteral("~~") + t + QStringLiteral("~~");
        // A target that could run a script or open a local file when the page is viewed is
        // not written as a link: its text goes out alone.
        if (a.link && !isUnsafeLinkTarget(*a.link))
            t = u'[' + t + QStringLiteral("](") + *a.link + u')';
        out += t;
    });
    return out;
}

QString paragraphToMarkdown(const AttributedString& paragraph)
{
    const TextRange bodyRange = markdownBodyRange(paragraph);
    const QString terminator = paragraph.string().mid(bodyRange.length);
    const AttributedString body = paragraph.substring(bodyRange);
    const QString trimmed = body.string().trimmed();
    if (trimmed.isEmpty())
        return terminator;
    // Tested on the raw text, because escaping would put backslashes before characters such as *
    // and #.
    if (SceneBreakFormatter::isSceneBreakText(trimmed))
        return QStringLiteral("***") + terminator;
    const QString inlineText = attributedInlineStringToMarkdown(body);
    // The first matching marker wins: a matter heading hides a block quote, and a block quote
    // hides poetry.
    if (paragraphHasAttribute(attributeKeys::frontBackMatterHeading, body))
        return QStringLiteral("## ") + inlineText + terminator;
    if (paragraphHasAttribute(attributeKeys::blockQuoteParagraph, body)) {
        // Each line of the body needs its own "> "; "a\nb" becomes "> a\n> b".
        QStringList pieces = inlineText.split(u'\n');
        for (QString& piece : pieces)
            piece.prepend(QStringLiteral("> "));
        return pieces.join(u'\n') + terminator;
    }
    if (paragraphHasAttribute(attributeKeys::poetryParagraph, body)) {
        // Two spaces before a line feed are Markdown's hard line break, without which verse lines
        // would flow together. The last line gets them only when a terminator follows.
        QString out = inlineText.split(u'\n').join(QStringLiteral("  \n"));
        if (!terminator.isEmpty())
            out += QStringLiteral("  ");
        return out + terminator;
    }
    return inlineText + terminator;
}

QString attributedStringToMarkdown(const AttributedString& text)
{
    QString out;
    for (const TextRange& range : markdownParagraphs(text.string()))
        out += paragraphToMarkdown(text.substring(range));
    return out;
}

QString richTextDocumentToMarkdown(const WritingDocument& document, const DataExportOptions& options)
{
    QString out;
    // Front matter is recognised only at the very start of a file, so it goes out before the title
    // heading.
    if (options.includeFrontmatter) {
        out += QStringLiteral("---\n");
        // Quoted with YAML's escapes, so a title holding a quotation mark still reads back.
        out += QStringLiteral("title: ") + yamlQuoted(document.title) + u'\n';
        out += QStringLiteral("created: ")
            + document.lastModified.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")) + u'\n';
        out += QStringLiteral("id: ") + Uuid::canonical(document.id) + u'\n';
        out += QStringLiteral("type: document\n");
        out += QStringLiteral("---\n\n");
    }
    if (options.includeDocumentTitle)
        out += QStringLiteral("# ") + escapeMarkdownText(document.title) + QStringLiteral("\n\n");
    out += attributedStringToMarkdown(document.content);
    return out;
}

} // namespace mirefell::portability
