/*
 * Text is cut into paragraphs, and attributedStringToHTML turns each into one element by asking
 * separate helpers for the tag, the classes, the inline style and the runs' markup, then joins the
 * lines. generateFullHTML wraps that result in a page. Characters are filtered by xmlSafe first,
 * then escaped, and only then surrounded by tags; any other order would escape the tags
 * themselves. isHeadingParagraph is a separate yes-or-no test that the HTML output does not
 * consult. The functions keep no state between calls apart from one compiled pattern.
 */
#include "services/export/RichTextHTMLConverter.h"

#include "models/writing/WritingDocument.h"
#include "platform/text/LinkTargets.h"
#include "platform/text/ParagraphStructure.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/editor/SceneBreakFormatter.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace mirefell {

// Three alternatives, each tied to a whole line: "Chapter" plus up to 50 characters, a lone word
// such as "Prologue", and "Part" or "Act" plus up to 30. So "Chapter 7" and "Part Two" match,
// while "chapter 7", "Chapter" alone and "Prologue to war" do not.
const QString RichTextHTMLConverter::chapterPattern = QStringLiteral(
    "(?m)^\\s*(Chapter|CHAPTER)\\s+.{1,50}$|^\\s*(Prologue|PROLOGUE|Epilogue|EPILOGUE|Interlude|INTERLUDE)\\s*$"
    "|^\\s*(Part|PART|Act|ACT)\\s+.{1,30}$");

namespace {

constexpr char16_t formFeed = 0x0C;

bool isWhiteOrNewline(QChar c)
{
    return c.isSpace() || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

QString trimmedHtmlText(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteOrNewline(text[start]))
        ++start;
    while (end > start && isWhiteOrNewline(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}


bool hasKey(const AttributedString& paragraph, const QString& key)
{
    return RichTextHTMLConverter::paragraphAttribute(key, paragraph).isValid();
}

} // namespace

int RichTextHTMLConverter::graphemeCount(const QString& text)
{
    // The finder starts at position 0, which is not counted, and each step lands on the end of one
    // character, so "ab" gives 2 and empty text gives 0. A letter followed by a combining accent
    // counts once.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString RichTextHTMLConverter::xmlSafe(const QString& text, bool keepFormFeed)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && !(keepFormFeed && u == formFeed))
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        // A valid pair is copied whole and the index moves past its second half. A high surrogate
        // without a partner is dropped by itself, and the unit after it is examined as usual.
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        out += c;
    }
    return out;
}

QString RichTextHTMLConverter::escape(const QString& text, bool keepFormFeed)
{
    QString out;
    const QString safe = xmlSafe(text, keepFormFeed);
    out.reserve(safe.size() + safe.size() / 8);
    // One pass over the characters, so the ampersand that begins a written entity is never escaped
    // a second time.
    for (QChar c : safe) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

std::vector<RichTextHTMLConverter::Paragraph> RichTextHTMLConverter::attributedParagraphs(const AttributedString& text)
{
    std::vector<Paragraph> result;
    int index = 0;
    for (const TextRange& range : text.paragraphRanges())
        result.push_back({index++, text.substring(range)});
    return result;
}

AttributedString RichTextHTMLConverter::trimmingTrailingNewlines(const AttributedString& text)
{
    // Only line feeds and carriage returns go, so a final "\r\n" is removed whole while trailing
    // spaces stay. A paragraph that was just a line break becomes empty.
    int end = text.length();
    const QString& s = text.string();
    while (end > 0 && (s[end - 1] == u'\n' || s[end - 1] == u'\r'))
        --end;
    return end == text.length() ? text : text.substring({0, end});
}

QVariant RichTextHTMLConverter::paragraphAttribute(const QString& key, const AttributedString& paragraph)
{
    // The first run carrying the key decides for the whole paragraph, even if it covers a single
    // character. A key stored with an invalid value comes back as true, because an invalid result
    // means the key is absent.
    for (const AttributedString::Run& run : paragraph.runs()) {
        const auto found = run.attributes->custom.constFind(key);
        if (found != run.attributes->custom.constEnd())
            return found.value().isValid() ? found.value() : QVariant(true);
    }
    return {};
}

namespace {

// Unicode scalars of `text` that are neither white space nor a line break.
int inkedScalarCount(QStringView text)
{
    int count = 0;
    for (char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && c != 0x85 && c != 0x2028 && c != 0x2029)
            ++count;
    return count;
}

// What a paragraph's runs say about its look, gathered in one walk over them.
struct ParagraphLook {
    int inked = 0;        // scalars that are neither white space nor a line break
    int emphasised = 0;   // of those, the ones in bold or larger than body text
    bool centred = false; // some run is centred
};

ParagraphLook lookOf(const AttributedString& paragraph)
{
    ParagraphLook look;
    const QString& text = paragraph.string();
    const auto& runs = paragraph.runs();
    for (size_t i = 0; i < runs.size(); ++i) {
        const int start = runs[i].start;
        const int end = i + 1 < runs.size() ? runs[i + 1].start : paragraph.length();
        const TextAttributes& a = *runs[i].attributes;
        const int count = inkedScalarCount(QStringView(text).mid(start, end - start));
        look.inked += count;
        if (a.font && (a.font->bold || a.font->pointSize > 16))
            look.emphasised += count;
        if (a.paragraphStyle && a.paragraphStyle->alignment == TextAlignment::center)
            look.centred = true;
    }
    return look;
}

} // namespace

// The tests run from exclusions to wording, then look, then capitals, and the first that decides
// wins. htmlTag goes by headingLevel instead, so a bold line at body size can pass here and still
// be written as an ordinary paragraph.
bool RichTextHTMLConverter::isHeadingParagraph(const AttributedString& paragraph)
{
    const QString trimmed = trimmedHtmlText(paragraph.string());
    if (trimmed.isEmpty() || graphemeCount(trimmed) > 99)
        return false;
    // Must precede the pattern, or front matter titled "Prologue" would be accepted by its
    // wording.
    if (hasKey(paragraph, attributeKeys::frontBackMatterHeading))
        return false;
    // "\s" spans every Unicode white space, so "Chapter" and its number may be joined by a
    // no-break space.
    static const QRegularExpression pattern(chapterPattern, QRegularExpression::UseUnicodePropertiesOption);
    if (pattern.match(trimmed).hasMatch())
        return true;
    // Set apart by its look: nearly all of it bold or larger than body text, or most of it
    // when the line is centred.
    if (const ParagraphLook look = lookOf(paragraph); look.inked > 0) {
        // With 20 inked characters, 18 emphasised give 0.9 and pass anywhere; 12 give 0.6 and pass
        // only when centred. The check for ink above keeps the division from meeting zero.
        const double share = double(look.emphasised) / look.inked;
        if (share >= 0.9 || (look.centred && share >= 0.6))
            return true;
    }
    // Written in capitals ("ONE", "THE STORM"), or without letters of either case ("1").
    return trimmed == trimmed.toUpper();
}

std::optional<int> RichTextHTMLConverter::headingLevel(const AttributedString& paragraph)
{
    // The rule the DOCX and Markdown writers follow, so a paragraph is a heading in every
    // export or in none: a bold line at body size, or a heading of level 5 or 6 read from a
    // page (14 points), stays body text, and each heading keeps its level.
    return paragraphstructure::headingLevel(paragraph, {0, paragraph.length()});
}

QString RichTextHTMLConverter::htmlTag(const AttributedString& paragraph)
{
    // The order settles overlaps: a block quote stays one even in heading-sized type, and a front
    // or back matter heading is level 2 whatever level its look would give.
    if (hasKey(paragraph, attributeKeys::blockQuoteParagraph))
        return QStringLiteral("blockquote");
    if (hasKey(paragraph, attributeKeys::frontBackMatterHeading))
        return QStringLiteral("h2");
    if (const auto level = headingLevel(paragraph))
        return QStringLiteral("h%1").arg(*level);
    return QStringLiteral("p");
}

QString RichTextHTMLConverter::cssClassName(const QString& kind)
{
    QString out;
    // Each capital becomes a hyphen and its lower-case form: "aboutAuthor" turns into
    // "about-author". An initial capital gets a hyphen as well.
    for (QChar c : kind) {
        if (c.isUpper()) {
            out += u'-';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

QStringList RichTextHTMLConverter::paragraphClassNames(const AttributedString& paragraph)
{
    QStringList classes;
    if (SceneBreakFormatter::isSceneBreakText(trimmedHtmlText(paragraph.string())))
        classes << QStringLiteral("scene-break");
    if (hasKey(paragraph, attributeKeys::noIndentParagraph))
        classes << QStringLiteral("no-indent");
    if (hasKey(paragraph, attributeKeys::blockQuoteParagraph))
        classes << QStringLiteral("block-quote");
    if (hasKey(paragraph, attributeKeys::poetryParagraph))
        classes << QStringLiteral("poetry");
    if (hasKey(paragraph, attributeKeys::frontBackMatterHeading))
        classes << QStringLiteral("front-back-matter-heading");
    const QVariant kind = paragraphAttribute(attributeKeys::frontBackMatterKind, paragraph);
    // A key present without a value reads as the boolean true, which names no kind, so neither
    // class is added for it.
    if (kind.typeId() == QMetaType::QString) {
        classes << QStringLiteral("front-back-matter");
        classes << QStringLiteral("front-back-matter-") + cssClassName(kind.toString());
    }
    return classes;
}

QString RichTextHTMLConverter::cssLength(double points)
{
    // Whole values print without decimals and others with two: 12 gives 12pt, 12.5 gives 12.50pt.
    // The upper bound keeps the cast to a 64-bit integer within range and sends infinity to the
    // other branch.
    if (points == std::floor(points) && std::abs(points) < 1e15)
        return QString::number(qint64(points)) + QStringLiteral("pt");
    return QString::asprintf("%.2f", points) + QStringLiteral("pt");
}

QString RichTextHTMLConverter::paragraphInlineStyle(const AttributedString& paragraph)
{
    // Reading the attributes at position 0 needs at least one character. A paragraph that was only
    // a line break arrives here already trimmed to nothing, so it gets no style.
    if (paragraph.isEmpty())
        return {};
    const std::optional<ParagraphStyle>& style = paragraph.attributes(0).paragraphStyle;
    if (!style)
        return {};
    QStringList declarations;
    switch (style->alignment) {
    case TextAlignment::right: declarations << QStringLiteral("text-align: right"); break;
    case TextAlignment::center: declarations << QStringLiteral("text-align: center"); break;
    case TextAlignment::justified: declarations << QStringLiteral("text-align: justify"); break;
    default: break;
    }
    if (style->firstLineHeadIndent > 0)
        declarations << QStringLiteral("text-indent: ") + cssLength(style->firstLineHeadIndent);
    if (style->headIndent > 0)
        declarations << QStringLiteral("margin-left: ") + cssLength(style->headIndent);
    if (style->paragraphSpacingBefore > 0)
        declarations << QStringLiteral("margin-top: ") + cssLength(style->paragraphSpacingBefore);
    if (style->paragraphSpacing > 0)
        declarations << QStringLiteral("margin-bottom: ") + cssLength(style->paragraphSpacing);
    if (style->lineHeightMultiple > 0)
        declarations << QStringLiteral("line-height: ") + QString::asprintf("%.2f", style->lineHeightMultiple);
    return declarations.join(QStringLiteral("; "));
}

std::optional<QString> RichTextHTMLConverter::linkHref(const std::optional<QString>& link)
{
    if (!link || link->isEmpty() || !isAllowedLinkTarget(*link))
        return std::nullopt;
    return *link;
}

QString RichTextHTMLConverter::inlineHTML(const AttributedString& paragraph, bool keepAnchors)
{
    QString result;
    paragraph.enumerateRuns({0, paragraph.length()}, [&](const TextAttributes& a, TextRange range) {
        // keepAnchors doubles as the form feed switch, since both serve the HTML page and not EPUB
        // chapters.
        QString text = escape(paragraph.string().mid(range.location, range.length), keepAnchors);
        if (text.isEmpty())
            return;
        // Done after escaping, or the break tag would come out as visible text. Carriage returns
        // go next, so "\r\n" yields a single break and a lone "\r" none.
        text.replace(u'\n', QLatin1String("<br/>"));
        text.remove(u'\r');
        if (text.isEmpty())
            return;
        // Each wrapper encloses the ones before it, strong innermost and the link outermost. Every
        // run closes all it opens, so elements stay properly nested where bold and italic overlap
        // across runs.
        if (a.font) {
            if (a.font->bold)
                text = QLatin1String("<strong>") + text + QLatin1String("</strong>");
            if (a.font->italic)
                text = QLatin1String("<em>") + text + QLatin1String("</em>");
        }
        if (a.underlineStyle)
            text = QLatin1String("<u>") + text + QLatin1String("</u>");
        if (a.strikethroughStyle)
            text = QLatin1String("<s>") + text + QLatin1String("</s>");
        const auto href = linkHref(a.link);
        if (href && (keepAnchors || !href->startsWith(u'#')))
            text = QLatin1String("<a href=\"") + escape(*href) + QLatin1String("\">") + text + QLatin1String("</a>");
        result += text;
    });
    return result;
}

QString RichTextHTMLConverter::attributedStringToHTML(const AttributedString& text, bool keepAnchors)
{
    QStringList lines;
    for (const Paragraph& paragraph : attributedParagraphs(text)) {
        // The terminator goes first; left in place it would become a break at the end of the
        // element.
        const AttributedString t = trimmingTrailingNewlines(paragraph.content);
        // Used only to decide whether the paragraph is blank. Filtering comes first so that one
        // holding only forbidden control characters counts as blank.
        const QString plain = trimmedHtmlText(xmlSafe(t.string(), keepAnchors));
        const QString style = paragraphInlineStyle(t);
        const QString styleAttribute =
            style.isEmpty() ? QString() : QStringLiteral(" style=\"") + escape(style) + u'"';
        if (plain.isEmpty()) {
            // A blank paragraph skips the tag and class rules but keeps its style. The no-break
            // space stops the line from collapsing, and it is written as a number because XML does
            // not define the named entity.
            lines << QStringLiteral("<p class=\"blank-line\"") + styleAttribute + QStringLiteral(">&#160;</p>");
            continue;
        }
        const QStringList classes = paragraphClassNames(t);
        const QString classAttribute =
            classes.isEmpty() ? QString() : QStringLiteral(" class=\"") + escape(classes.join(u' ')) + u'"';
        const QString tag = htmlTag(t);
        lines << u'<' + tag + classAttribute + styleAttribute + u'>' + inlineHTML(t, keepAnchors) + QStringLiteral("</")
                + tag + u'>';
    }
    return lines.join(u'\n');
}

QString RichTextHTMLConverter::generateFullHTML(const WritingDocument& document)
{
    // The body arrives as finished markup and goes in as it is; the title is raw text and has to
    // be escaped.
    const QString body = attributedStringToHTML(document.content);
    QString page;
    page += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n");
    page += QStringLiteral("    <meta charset=\"UTF-8\">\n");
    page += QStringLiteral("    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n");
    page += QStringLiteral("    <title>") + escape(document.title) + QStringLiteral("</title>\n");
    page += QStringLiteral("    <style>\n        body {\n");
    page += QStringLiteral("            font-family: Georgia, 'Times New Roman', serif;\n");
    page += QStringLiteral("            max-width: 800px;\n            margin: 0 auto;\n            padding: 2em;\n");
    page += QStringLiteral("            line-height: 1.6;\n            color: #333;\n        }\n");
    page += QStringLiteral("        p {\n            margin-bottom: 1em;\n        }\n    </style>\n");
    page += QStringLiteral("</head>\n<body>\n    ") + body + QStringLiteral("\n</body>\n</html>");
    return page;
}

} // namespace mirefell
