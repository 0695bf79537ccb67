/*
 * Turns clipboard data into editor text and back, and shrinks imported fonts that came out larger
 * than their source declares. Reading tries RTF, HTML and plain text in turn and moves on when one
 * yields nothing; the HTML is fetched first because its declared sizes also guide the RTF result.
 * The size correction sets the size named most often in the raw source against the size covering
 * the most characters after import, and rescales when their ratio falls in a fixed band. Nothing
 * is kept between calls except constant tables and compiled patterns.
 */
#include "services/editor/ManuscriptPasteboard.h"

#include "platform/text/HtmlFormat.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <map>

namespace mirefell {

namespace {

// Sizes are counted in tenths of a point, so values that differ by rounding noise share one key:
// 11.96 gives 119.6, rounds to 120 and reads back as 12.0.
long long bucket(double size)
{
    return std::llround(size * 10.0);
}

// Tries UTF-8 first and falls back to Latin-1, which maps each byte to a character, so a stray
// byte does not stop the search for ASCII patterns.
std::optional<QString> decodeSource(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8.decode(data);
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(data);
}

std::optional<double> mostFrequent(const std::vector<double>& sizes)
{
    std::map<long long, int> counts;
    for (double s : sizes)
        ++counts[bucket(s)];
    std::optional<double> best;
    int bestCount = 0;
    // The map runs from small to large and a later size must have a strictly higher count, so a
    // tie goes to the smaller size: two of 11 and two of 12 give 11. Empty input gives no size.
    for (const auto& [b, count] : counts) {
        if (count > bestCount) {
            bestCount = count;
            best = double(b) / 10.0;
        }
    }
    return best;
}

const QString rtfType = QStringLiteral("text/rtf");
const QString rtfAltType = QStringLiteral("application/rtf");
const QString htmlType = QStringLiteral("text/html");
// Qt's own rich-text form, HTML in UTF-8; read as HTML is, never by Qt's reader, which loads
// the files the text names.
const QString qtRichTextType = QStringLiteral("application/x-qrichtext");
const QString plainType = QStringLiteral("text/plain");

} // namespace

// Counts declarations, not the text they cover: a size named in three style rules beats one named
// once around a whole chapter.
std::optional<double> RichPasteFontSizeNormalizer::declaredHTMLSize(const QByteArray& html)
{
    const auto text = decodeSource(html);
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("font-size\\s*:\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(pt|px)"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<double> sizes;
    auto it = pattern.globalMatch(*text);
    while (it.hasNext()) {
        const auto m = it.next();
        bool ok = false;
        double value = m.captured(1).toDouble(&ok);
        if (!ok)
            continue;
        // CSS defines 96 px and 72 pt to the inch, so 16px counts as 12 pt and can be compared
        // with imported point sizes.
        if (m.captured(2).toLower() == QStringLiteral("px"))
            value *= 0.75;
        if (value >= 1 && value <= 200)
            sizes.push_back(value);
    }
    return mostFrequent(sizes);
}

std::optional<double> RichPasteFontSizeNormalizer::declaredRTFSize(const QByteArray& rtf)
{
    const auto text = decodeSource(rtf);
    if (!text)
        return std::nullopt;
    // RTF gives font sizes in half points, so \fs24 is 12 pt. Digits must follow directly, which
    // keeps control words such as \fswiss out of the count.
    static const QRegularExpression pattern(QStringLiteral("\\\\fs(\\d+)"));
    std::vector<double> sizes;
    auto it = pattern.globalMatch(*text);
    while (it.hasNext()) {
        const auto m = it.next();
        bool ok = false;
        const double value = m.captured(1).toDouble(&ok) * 0.5;
        if (ok && value >= 1 && value <= 200)
            sizes.push_back(value);
    }
    return mostFrequent(sizes);
}

// Weighs each size by the characters it covers, so a long body outweighs many short headings. Runs
// without a font add nothing, and text without any fonts gives no size.
std::optional<double> RichPasteFontSizeNormalizer::dominantSize(const AttributedString& text)
{
    std::map<long long, long long> totals;
    text.enumerateRuns({0, text.length()}, [&](const TextAttributes& a, TextRange r) {
        if (a.font)
            totals[bucket(a.font->pointSize)] += r.length;
    });
    std::optional<double> best;
    long long bestTotal = 0;
    for (const auto& [b, total] : totals) {
        if (total > bestTotal) {
            bestTotal = total;
            best = double(b) / 10.0;
        }
    }
    return best;
}

AttributedString RichPasteFontSizeNormalizer::normalized(const AttributedString& text,
                                                         const std::vector<std::optional<double>>& candidates)
{
    // Candidates keep the caller's order, since the first one that fits wins below; rounding to
    // tenths lets near-equal sizes merge.
    std::vector<double> unique;
    for (const auto& c : candidates) {
        if (!c || *c <= 0)
            continue;
        const double v = double(bucket(*c)) / 10.0;
        if (std::find(unique.begin(), unique.end(), v) == unique.end())
            unique.push_back(v);
    }
    const auto converted = dominantSize(text);
    if (!converted || *converted <= 0)
        return text;
    std::optional<double> expected;
    // Text mostly at 16 pt against a declared 12 gives a ratio of 1.33 and is accepted; 12.5
    // against 12 gives 1.04 and is left alone as ordinary variation.
    for (double c : unique) {
        const double ratio = *converted / c;
        if (ratio >= 1.2 && ratio <= 4) {
            expected = c;
            break;
        }
    }
    if (!expected)
        return text;
    // One factor serves all fonts, so relative sizes survive: with 16 brought to 12 the factor is
    // 0.75 and a 24 pt heading becomes 18. The floor of 1 pt keeps tiny text from shrinking away.
    const double factor = *expected / *converted;
    AttributedString copy = text;
    copy.modifyAttributes({0, copy.length()}, [&](TextAttributes& a) {
        if (a.font)
            a.font->pointSize = std::max(a.font->pointSize * factor, 1.0);
    });
    return copy;
}

AttributedString RichPasteFontSizeNormalizer::normalizedRTFImport(const AttributedString& text, const QByteArray& rtf,
                                                                  const std::optional<QByteArray>& html)
{
    // The HTML size comes first in the list, so it wins over the RTF's own size when both would
    // fit.
    return normalized(text, {html ? declaredHTMLSize(*html) : std::nullopt, declaredRTFSize(rtf)});
}

AttributedString RichPasteFontSizeNormalizer::normalizedHTMLImport(const AttributedString& text, const QByteArray& html)
{
    return normalized(text, {declaredHTMLSize(html)});
}

const QStringList& ManuscriptPasteboard::supportedTypes()
{
    // content() does not walk this list but names its formats itself, so a type added here must be
    // handled there too.
    static const QStringList types{rtfType, rtfAltType, htmlType, qtRichTextType, plainType};
    return types;
}

// Reports that a format is offered, not that it can be read; content() may still return nothing.
bool ManuscriptPasteboard::hasSupportedType(const QMimeData& data)
{
    for (const QString& type : supportedTypes()) {
        if (data.hasFormat(type))
            return true;
    }
    return false;
}

QByteArray ManuscriptPasteboard::withoutResourceReferences(const QByteArray& html)
{
    const auto decoded = decodeSource(html);
    if (!decoded)
        return {};
    QString s = *decoded;
    const auto option = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    // Elements whose whole purpose is to fetch something.
    static const QRegularExpression fetchingElements(
        QStringLiteral("<\\s*(link|img|image|iframe|frame|object|embed|script|base|meta|video|audio|source|input)\\b[^>]*>"),
        option);
    static const QRegularExpression scriptBodies(QStringLiteral("<\\s*script\\b.*?<\\s*/\\s*script\\s*>"), option);
    // CSS that fetches: @import and url(...), in style sheets and style attributes alike.
    static const QRegularExpression imports(QStringLiteral("@import[^;]*;?"), option);
    static const QRegularExpression urls(QStringLiteral("url\\s*\\([^)]*\\)"), option);
    // Attributes that name a resource on any remaining element.
    static const QRegularExpression resourceAttributes(
        QStringLiteral("\\s(src|background|srcset|dynsrc|lowsrc|poster|data)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"), option);
    // Script bodies must go before the single tags: once the opening script tag is gone this
    // pattern no longer matches, and the code between the tags would stay behind as text.
    s.remove(scriptBodies);
    s.remove(fetchingElements);
    s.remove(imports);
    // Substituting a keyword keeps the declaration well formed: "background: url(a.png)" becomes
    // "background: none".
    s.replace(urls, QStringLiteral("none"));
    s.remove(resourceAttributes);
    // The result is UTF-8 even when the input was read as Latin-1; meta tags are removed above, so
    // no charset they declared is left to contradict it.
    return s.toUtf8();
}

std::optional<AttributedString> ManuscriptPasteboard::content(const QMimeData& data, const TextAttributes& typing)
{
    const std::optional<QByteArray> html = data.hasFormat(htmlType)       ? std::optional<QByteArray>(data.data(htmlType))
                                         : data.hasFormat(qtRichTextType) ? std::optional<QByteArray>(data.data(qtRichTextType))
                                                                          : std::nullopt;
    for (const QString& type : {rtfType, rtfAltType}) {
        if (!data.hasFormat(type))
            continue;
        const QByteArray rtf = data.data(type);
        auto read = RtfReader::read(rtf);
        // RTF that fails to parse or holds no text falls through to the other type name, then to
        // HTML and plain text.
        if (read && !read->isEmpty())
            return RichPasteFontSizeNormalizer::normalizedRTFImport(*read, rtf, html);
    }
    if (html) {
        const QByteArray safe = withoutResourceReferences(*html);
        // Stripping references by pattern cannot know every way CSS can spell one: the HTML is
        // read into a document that loads nothing, whatever the stripping left.
        auto read = HtmlFormat::read(safe);
        if (read && !read->content.isEmpty()) {
            AttributedString content = read->content;
            // Whatever survived as a picture came from no fetch; drop stray attachments.
            content.modifyAttributes({0, content.length()}, [](TextAttributes& a) { a.attachment.reset(); });
            // Sizes are looked up in the HTML as it arrived, while the content comes from the
            // stripped copy.
            return RichPasteFontSizeNormalizer::normalizedHTMLImport(content, *html);
        }
    }
    if (data.hasFormat(plainType) || data.hasText()) {
        const QString plain = data.text();
        if (!plain.isEmpty())
            return AttributedString(plain, typing);
    }
    return std::nullopt;
}

void ManuscriptPasteboard::write(const AttributedString& text, QMimeData& data)
{
    data.setText(text.string());
    // Serializing to HTML may yield nothing; the plain text and RTF forms are written regardless.
    if (auto html = HtmlFormat::serialize(text))
        data.setData(htmlType, *html);
    data.setData(rtfType, RtfWriter::write(text));
}

} // namespace mirefell
