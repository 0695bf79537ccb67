/*
 * Builds a submission manuscript from a draft: it drops an earlier generated title page, expands
 * tabs, restyles the paragraphs, then adds the new title page and closing marker if the options
 * ask for them. Each step takes attributed text and returns a new copy, and their order matters
 * because later steps alter what earlier ones look for. Building and detecting the title page are
 * two halves of one contract: the builder marks its text and lays out 27 lines, and the detector
 * accepts either sign. A change to one half needs the same change in the other.
 */
#include "services/editor/ManuscriptSubmissionFormatter.h"

#include "platform/text/TextAttributeKeys.h"
#include "platform/text/WordCount.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/WriterParagraphFormatter.h"

#include <QRegularExpression>

#include <cmath>

namespace mirefell {

// Name and value are both compared exactly when a page is looked for. If either changes, pages
// marked with the old strings can be found only by their layout.
const QString ManuscriptSubmissionFormatter::titlePageMarkerAttribute = QStringLiteral("LorvaneGeneratedSubmissionTitlePage");
const QString ManuscriptSubmissionFormatter::titlePageMarkerValue = QStringLiteral("generated-submission-title-page");

namespace {

// Times New Roman (Liberation Serif stands in where it is not installed).
TextFont manuscriptFont()
{
    return TextFont{QStringLiteral("Times New Roman"), 12.0, false, false};
}

// Measures are in points. The paragraph style is set here without exception, which lets callers
// dereference it to add tab stops.
TextAttributes generatedAttributes(TextAlignment alignment, double firstLineIndent)
{
    ParagraphStyle style;
    style.alignment = alignment;
    style.firstLineHeadIndent = firstLineIndent;
    style.headIndent = 0;
    style.paragraphSpacingBefore = 0;
    style.paragraphSpacing = 0;
    style.lineSpacing = 12;
    TextAttributes a;
    a.font = manuscriptFont();
    a.paragraphStyle = style;
    return a;
}

// Carriage return and line feed are tested singly, so a CR LF pair is trimmed as two characters.
bool isSubmissionLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085)
        || c == QChar(0x0B) || c == QChar(0x0C);
}

// Strips line breaks at both ends but leaves spaces and tabs, so a line holding just a space does
// not count as blank in the layout check.
QString trimmedOfLineBreaks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSubmissionLineBreak(text[start]))
        ++start;
    while (end > start && isSubmissionLineBreak(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace

TextAttributes ManuscriptSubmissionFormatter::bodyAttributes(bool indent)
{
    return generatedAttributes(TextAlignment::left, indent ? 36 : 0);
}

// The name at the left margin, the word count flush right: the line's one tab goes to a right
// stop at 468 pt, the width of the text on a Letter page with one-inch margins.
TextAttributes ManuscriptSubmissionFormatter::topLineAttributes()
{
    TextAttributes a = generatedAttributes(TextAlignment::left, 0);
    a.paragraphStyle->tabStops = {TextTabStop{TextAlignment::right, 468}};
    // The default interval equals the stop's position, so no nearer default stop can catch the tab
    // before it reaches 468.
    a.paragraphStyle->defaultTabInterval = 468;
    return a;
}

TextAttributes ManuscriptSubmissionFormatter::centeredTitlePageAttributes()
{
    return generatedAttributes(TextAlignment::center, 0);
}

// The placeholder is used for blank values as well as empty ones; other values lose their outer
// white space.
QString ManuscriptSubmissionFormatter::sanitizedTitlePageField(const QString& value, const QString& placeholder)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? placeholder : trimmed;
}

QString ManuscriptSubmissionFormatter::titlePageAuthorName(const ManuscriptSubmissionOptions& o)
{
    return sanitizedTitlePageField(o.authorName, QStringLiteral("[Your Name]"));
}

// makeTitlePage reads these by position: entry 0 shares the top line with the word count and
// entries 1 to 4 follow on their own lines, so keep five entries in this order.
QStringList ManuscriptSubmissionFormatter::titlePageContactLines(const ManuscriptSubmissionOptions& o)
{
    return {titlePageAuthorName(o),
            sanitizedTitlePageField(o.streetAddress, QStringLiteral("[Street Address]")),
            sanitizedTitlePageField(o.cityStatePostal, QStringLiteral("[City, State ZIP]")),
            sanitizedTitlePageField(o.phoneNumber, QStringLiteral("[Phone Number]")),
            sanitizedTitlePageField(o.emailAddress, QStringLiteral("[Email Address]"))};
}

QString ManuscriptSubmissionFormatter::formattedWordCount(qint64 count, ManuscriptSubmissionWordCountMode mode)
{
    // Counts below 1000 stay exact in either mode, since rounding could turn 400 words into 0.
    if (mode == ManuscriptSubmissionWordCountMode::exact || count < 1000)
        return QString::number(count);
    // Rounds to the nearest thousand with halves going up: 61,499 gives 61000 and 61,500 gives
    // 62000.
    const qint64 thousands = qint64(std::round(double(count) / 1000.0));
    return QStringLiteral("Approximately ") + QString::number(thousands * 1000);
}

QString ManuscriptSubmissionFormatter::titlePageWordCountLine(qint64 count, ManuscriptSubmissionWordCountMode mode)
{
    return QStringLiteral("Word Count: ") + formattedWordCount(count, mode);
}

std::optional<TextRange> ManuscriptSubmissionFormatter::generatedTitlePageRange(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const AttributedString plain(text);
    const auto lines = plain.paragraphRanges();
    if (lines.size() < 27)
        return std::nullopt;
    QStringList trimmed;
    for (int i = 0; i < 27; ++i)
        trimmed << trimmedOfLineBreaks(QStringView(text).mid(lines[size_t(i)].location, lines[size_t(i)].length));
    if (!trimmed[0].contains(QLatin1String("\tWord Count: ")))
        return std::nullopt;
    // Bounds are inclusive and count lines from 1, hence the i - 1 when indexing.
    const auto empty = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            if (!trimmed[i - 1].isEmpty())
                return false;
        return true;
    };
    const auto filled = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            if (trimmed[i - 1].isEmpty())
                return false;
        return true;
    };
    if (!filled(2, 5) || !empty(6, 13) || !filled(14, 15) || !empty(16, 27))
        return std::nullopt;
    return TextRange{0, lines[26].end()};
}

// The marker is tried before the layout because it still identifies a page whose lines have been
// edited.
std::optional<TextRange> ManuscriptSubmissionFormatter::generatedTitlePage(const AttributedString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    struct MarkerRun {
        bool marked;
        TextRange range;
    };
    std::vector<MarkerRun> runs;
    text.enumerateAttribute(titlePageMarkerAttribute, {0, text.length()}, [&](const QVariant& value, TextRange run) {
        runs.push_back({value.typeId() == QMetaType::QString && value.toString() == titlePageMarkerValue, run});
    });
    int end = 0;
    // Joins touching marked runs from position 0 and stops at the first unmarked one. Marked text
    // further down, after ordinary text, is therefore never taken for a title page.
    for (size_t i = 0; i < runs.size() && runs[i].range.location == end; ++i) {
        if (!runs[i].marked)
            break;
        end = runs[i].range.end();
    }
    if (end > 0)
        return TextRange{0, end};
    return generatedTitlePageRange(text.string());
}

AttributedString ManuscriptSubmissionFormatter::removingGeneratedTitlePage(const AttributedString& text)
{
    AttributedString result = text;
    if (const auto range = generatedTitlePage(text))
        result.deleteCharacters(*range);
    return result;
}

AttributedString ManuscriptSubmissionFormatter::normalizeTabs(const AttributedString& text)
{
    // Without tabs the text is returned as it is, which spares the rebuild.
    if (!text.string().contains(u'\t'))
        return text;
    // One pass over the runs: every tab becomes four spaces with the tab's attributes.
    QString out;
    out.reserve(text.length() + 64);
    std::vector<AttributedString::Run> runs;
    const auto& source = text.runs();
    for (size_t i = 0; i < source.size(); ++i) {
        // Each run's start is taken from the output written so far, because earlier tabs shift it:
        // in "a<tab>b" a run starting at b moves from 2 to 5.
        runs.push_back({int(out.size()), source[i].attributes});
        const int start = source[i].start;
        const int end = start + text.runLength(i);
        for (int p = start; p < end; ++p) {
            const QChar c = text.string().at(p);
            if (c == u'\t')
                out += QLatin1String("    ");
            else
                out += c;
        }
    }
    return AttributedString::fromRuns(out, std::move(runs));
}

// Decides whether a paragraph keeps its chapter look instead of becoming body text. Blank
// paragraphs never do, so empty lines with large spacing are treated as body.
bool ManuscriptSubmissionFormatter::shouldPreserveChapterStyle(const std::optional<ParagraphStyle>& existingStyle,
                                                               const QString& paragraphText)
{
    const QString trimmed = paragraphText.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Spacing of 72 pt or more before a paragraph is enough by itself, whatever the words say.
    if (existingStyle && existingStyle->paragraphSpacingBefore >= 72)
        return true;
    static const QRegularExpression chapter(
        QStringLiteral("(?m)^\\s*(Chapter|CHAPTER)\\s+.{1,50}$|^\\s*(Prologue|PROLOGUE|Epilogue|EPILOGUE|Interlude|"
                       "INTERLUDE)\\s*$|^\\s*(Part|PART|Act|ACT)\\s+.{1,30}$"));
    if (!chapter.isValid() || !chapter.match(trimmed).hasMatch())
        return false;
    // Heading words alone do not suffice: the paragraph must also be centred, have no style, or
    // have both indents at zero. "Chapter 3" with a 36 pt first-line indent fails here and becomes
    // body text.
    if (!existingStyle || existingStyle->alignment == TextAlignment::center)
        return true;
    if (existingStyle->firstLineHeadIndent == 0)
        return existingStyle->headIndent == 0;
    return false;
}

// Keeps the alignment and the space before from the draft, so a left-aligned heading stays left,
// and resets the rest. Without an existing style the heading is centred.
ParagraphStyle ManuscriptSubmissionFormatter::chapterParagraphStyle(const std::optional<ParagraphStyle>& existingStyle)
{
    ParagraphStyle s;
    s.alignment = existingStyle ? existingStyle->alignment : TextAlignment::center;
    s.paragraphSpacingBefore = existingStyle ? existingStyle->paragraphSpacingBefore : 0;
    s.firstLineHeadIndent = 0;
    s.headIndent = 0;
    s.paragraphSpacing = 0;
    s.lineSpacing = 12;
    return s;
}

AttributedString ManuscriptSubmissionFormatter::applyBodyStyle(const AttributedString& text)
{
    if (text.isEmpty())
        return text;
    AttributedString result = text;
    // The whole font becomes the manuscript's, its face included.
    result.modifyAttributes({0, result.length()}, [](TextAttributes& a) { a.font = manuscriptFont(); });
    // The text and its paragraph ranges stay valid through the loop, since the loop changes
    // attributes and no characters.
    const QString plain = result.string();
    for (const TextRange& paragraph : result.paragraphRanges()) {
        const QString paragraphText = plain.mid(paragraph.location, paragraph.length);
        // The first character speaks for the paragraph: its attributes choose the style that is
        // then set on the full range. They already carry the manuscript font, not the draft's.
        const TextAttributes attributes = result.attributes(paragraph.location);
        const std::optional<ParagraphStyle> existing = attributes.paragraphStyle;
        ParagraphStyle style;
        // The first matching case wins, so the tests run from specific to general. A scene break
        // is settled before any heading test, and an explicit heading attribute counts before the
        // guess from wording and spacing.
        if (SceneBreakFormatter::isSceneBreakText(paragraphText)) {
            style = SceneBreakFormatter::sceneBreakParagraphStyle(existing);
        } else if (auto preserved = WriterParagraphFormatter::preservedManuscriptStyle(attributes, existing)) {
            style = *preserved;
        } else if (attributes.has(attributeKeys::frontBackMatterHeading)) {
            style = WriterParagraphFormatter::chapterHeadingParagraphStyle(existing, 12);
        } else if (shouldPreserveChapterStyle(existing, paragraphText)) {
            style = chapterParagraphStyle(existing);
        } else {
            // No existing style is passed on, so the draft's own indents and spacing cannot reach
            // body paragraphs.
            style = WriterParagraphFormatter::bodyParagraphStyle(std::nullopt, 36, 12);
        }
        result.setParagraphStyle(paragraph, style);
    }
    return result;
}

AttributedString ManuscriptSubmissionFormatter::makeTitlePage(const ManuscriptSubmissionOptions& options,
                                                              qint64 count)
{
    const QStringList contact = titlePageContactLines(options);
    AttributedString page;
    const auto line = [&](const QString& text, const TextAttributes& attributes) {
        // The newline carries the line's attributes too, so blank lines also have a font and
        // paragraph style.
        page.append(text + u'\n', attributes);
    };
    line(contact[0] + u'\t' + titlePageWordCountLine(count, options.wordCountMode), topLineAttributes());
    for (int i = 1; i <= 4; ++i)
        line(contact[i], bodyAttributes(false));
    for (int i = 0; i < 8; ++i)
        line(QString(), bodyAttributes(false));
    line(sanitizedTitlePageField(options.manuscriptTitle, QStringLiteral("[Manuscript Title]")),
         centeredTitlePageAttributes());
    line(titlePageAuthorName(options), centeredTitlePageAttributes());
    for (int i = 0; i < 12; ++i)
        line(QString(), bodyAttributes(false));
    // Marking comes last so that the range covers the complete page, newlines included.
    page.addAttribute({0, page.length()}, titlePageMarkerAttribute, titlePageMarkerValue);
    return page;
}

AttributedString ManuscriptSubmissionFormatter::makeTheEndMarker()
{
    // The first newline ends a last paragraph that has no terminator, and the second then leaves a
    // blank line above the words.
    return AttributedString(QStringLiteral("\n\nTHE END\n"), generatedAttributes(TextAlignment::center, 0));
}

AttributedString ManuscriptSubmissionFormatter::makeSubmissionAttributedString(const AttributedString& source,
                                                                              const ManuscriptSubmissionOptions& options)
{
    // The old page must go before tabs are expanded: the layout check looks for a tab in front of
    // "Word Count: ", which four spaces would no longer match. Removing it first also keeps its
    // words out of the count.
    AttributedString body = removingGeneratedTitlePage(source);
    body = normalizeTabs(body);
    body = applyBodyStyle(body);
    AttributedString result;
    // The count is taken from the finished body, before the closing marker is added, so "THE END"
    // is not included in it.
    if (options.includeTitlePage)
        result.append(makeTitlePage(options, wordcount::words(body.string())));
    result.append(body);
    if (options.appendTheEnd)
        result.append(makeTheEndMarker());
    return result;
}

} // namespace mirefell
