#include "platform/text/HtmlFormat.h"

#include "platform/text/HtmlInputBounds.h"
#include "platform/text/InertTextDocument.h"
#include "platform/text/LinkTargets.h"
#include "platform/text/ParagraphStructure.h"
#include "platform/text/PlainTextFormat.h"
#include "platform/text/TextDocumentBridge.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

namespace mirefell {

namespace {

QString trimSpacesAndLineBreaks(const QString& s)
{
    const auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\t' || c.category() == QChar::Separator_Space || (u >= 0x0A && u <= 0x0D)
            || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    qsizetype start = 0, end = s.size();
    while (start < end && blank(s[start]))
        ++start;
    while (end > start && blank(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

// The HTML bytes as text: the encoding the page declares or marks with a byte-order mark, else
// the plain-text detection.
std::optional<QString> htmlText(const QByteArray& data)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    if (decoder.isValid()) {
        QString s = decoder.decode(data);
        if (!decoder.hasError())
            return s;
    }
    auto plain = PlainTextFormat::decode(data);
    if (plain)
        return *plain;
    return std::nullopt;
}

// Text with a lone surrogate cannot be saved as UTF-8; each becomes U+FFFD (one unit for one, so
// the attribute runs stay where they are).
void replaceUnpairedSurrogates(AttributedString& text)
{
    const QString s = text.string();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            text.replaceCharacters({int(i), 1}, QString(QChar(QChar::ReplacementCharacter)));
    }
}

// A link whose target a reader may not keep becomes plain text.
void dropDisallowedLinks(AttributedString& text)
{
    std::vector<TextRange> refused;
    text.enumerate(TextRange{0, text.length()}, [](const TextAttributes& a) { return a.link; },
                   [&](const std::optional<QString>& link, TextRange range) {
                       if (link && !isAllowedLinkTarget(*link))
                           refused.push_back(range);
                   });
    for (const TextRange& range : refused)
        text.modifyAttributes(range, [](TextAttributes& a) { a.link.reset(); });
}

// The CSS 3 form of a page break, "break-before: page", as the "page-break-before: always" the
// HTML reader knows; changed only inside tags (style attributes) and style elements, never in
// the page's text.
QString withReadablePageBreaks(const QString& html)
{
    if (!html.contains(QLatin1String("break-before"), Qt::CaseInsensitive))
        return html;
    static const QRegularExpression property(QStringLiteral("(?<![\\w-])break-before\\s*:\\s*page\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString replacement = QStringLiteral("page-break-before: always");
    QString out;
    out.reserve(html.size() + 64);
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype open = html.indexOf(u'<', at);
        if (open < 0) {
            out += QStringView(html).mid(at);
            break;
        }
        out += QStringView(html).mid(at, open - at);
        qsizetype close = html.indexOf(u'>', open);
        if (close < 0)
            close = html.size() - 1;
        qsizetype end = close + 1;
        // A style element: its rules up to "</style" count as one piece.
        if (QStringView(html).mid(open, 6).compare(QLatin1String("<style"), Qt::CaseInsensitive) == 0) {
            const qsizetype styleEnd = html.indexOf(QLatin1String("</style"), close, Qt::CaseInsensitive);
            end = styleEnd < 0 ? html.size() : styleEnd;
        }
        out += html.mid(open, end - open).replace(property, replacement);
        at = end;
    }
    return out;
}

} // namespace

std::optional<QString> HtmlFormat::extractTitleElement(const QByteArray& data)
{
    const auto text = PlainTextFormat::decode(data);
    if (!text)
        return std::nullopt;
    // The first match of "(?is)<title[^>]*>(.*?)</title>", found without a regular expression,
    // which tries every "<title" against the rest of the text and takes quadratic time on a
    // page of unclosed title tags. Only the first "<title" can match: a later one has its '>'
    // no earlier and its "</title>" no earlier than the first.
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const qsizetype open = text->indexOf(QLatin1String("<title"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return std::nullopt;
    const qsizetype contentStart = text->indexOf(u'>', open + 6);
    if (contentStart < 0)
        return std::nullopt;
    const qsizetype close = text->indexOf(QLatin1String("</title>"), contentStart + 1, Qt::CaseInsensitive);
    if (close < 0)
        return std::nullopt;
    QString title = text->mid(contentStart + 1, close - contentStart - 1);
    title.remove(tag);
    title.replace(blanks, QStringLiteral(" "));
    title = trimSpacesAndLineBreaks(title);
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

Expected<HtmlFormat::ReadResult, FormatError> HtmlFormat::read(const QByteArray& data, Resources resources)
{
    const auto text = htmlText(data);
    if (!text)
        return Unexpected(PlainTextFormat::decodingError());
    QTextDocument loading;
    InertTextDocument inert;
    QTextDocument& document = resources == Resources::none ? static_cast<QTextDocument&>(inert) : loading;
    document.setHtml(HtmlInputBounds::bound(withReadablePageBreaks(*text)));
    ReadResult result;
    result.content = textbridge::toAttributedStringWithListMarkers(document);
    // A paragraph's page-break-before is a manual page break, as the editor and every writer
    // know one.
    paragraphstructure::pageBreaksFromParagraphStyles(result.content);
    replaceUnpairedSurrogates(result.content);
    dropDisallowedLinks(result.content);
    // The reader's document title first; an empty one means no title.
    const QString reported = document.metaInformation(QTextDocument::DocumentTitle);
    if (!reported.isNull() && !reported.isEmpty()) {
        const QString trimmed = trimSpacesAndLineBreaks(reported);
        if (!trimmed.isEmpty())
            result.title = trimmed;
        return result;
    }
    if (auto title = extractTitleElement(data)) {
        const QString trimmed = trimSpacesAndLineBreaks(*title);
        if (!trimmed.isEmpty())
            result.title = trimmed;
    }
    return result;
}

Expected<QByteArray, FormatError> HtmlFormat::serialize(const AttributedString& text)
{
    QTextDocument document;
    textbridge::fill(document, text);
    return PlainTextFormat::encodeUtf8Strict(document.toHtml());
}

} // namespace mirefell
