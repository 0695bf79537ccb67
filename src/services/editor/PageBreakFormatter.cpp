/*
 * Keeps page breaks as form feed characters and finds the chapter headings that should start a
 * page. The character decides what is a break and the attribute only follows it. Inserting and
 * removing one break returns an edit and leaves the text alone, while the normalising and
 * detecting methods change the text in place. Heading lines are found by pattern and joined into
 * groups, and both the automatic breaks and the spacing tidy-up work from those groups. Deletions
 * and insertions run from the end of the text backwards, so the ranges still to be handled keep
 * their locations.
 */
#include "services/editor/PageBreakFormatter.h"

#include "platform/text/ParagraphStructure.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/editor/ManuscriptSubmissionFormatter.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>

namespace mirefell {

const QString PageBreakFormatter::token = QStringLiteral("\f");
const QString PageBreakFormatter::markerAttributeKey = attributeKeys::manualPageBreak;
const QString PageBreakFormatter::markerAttributeValue = attributeKeys::manualPageBreakValue;
const QString PageBreakFormatter::plainTextMarker = QStringLiteral("\n<!-- mirefell: page-break -->\n");

bool PageBreakFormatter::isMarker(const AttributedString& text, int index)
{
    // Only the form feed is the break. The tag may have spread to text typed beside a break
    // (text views hand the character format on): such text is the author's and stays.
    return index >= 0 && index < text.length() && text.string()[index] == QChar(0x0C);
}

std::vector<TextRange> PageBreakFormatter::markerRanges(const AttributedString& text)
{
    std::vector<TextRange> ranges;
    const QString& s = text.string();
    for (qsizetype i = s.indexOf(QChar(0x0C)); i >= 0; i = s.indexOf(QChar(0x0C), i + 1))
        ranges.push_back(TextRange{int(i), 1});
    return ranges;
}

bool PageBreakFormatter::isTrailingBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 0x0C || u == u'\t')
        return true;
    // The three excluded characters are spaces that do not allow a line break, so they count as
    // text.
    return c.category() == QChar::Separator_Space && u != 0x00A0 && u != 0x2007 && u != 0x202F;
}

int PageBreakFormatter::breakEndingLine(const QString& paragraph, int lineStart, int lineEnd)
{
    lineEnd = std::min(lineEnd, int(paragraph.size()));
    int lead = lineStart;
    // Skips the form feeds that open the line. A line made only of them leaves the loop below
    // nothing to look at and gives -1.
    while (lead < lineEnd && paragraph.at(lead) == QChar(0x0C))
        ++lead;
    int found = -1;
    // Walks back through the closing blanks and overwrites found at each form feed, so the
    // earliest wins: in "ab \f \f" over [0, 6) it is 5, then 3, and the walk stops at "b".
    for (int p = lineEnd - 1; p >= std::max(lead, lineStart + 1) && isTrailingBlank(paragraph.at(p)); --p)
        if (paragraph.at(p) == QChar(0x0C))
            found = p;
    return found;
}

void PageBreakFormatter::removeStrayMarkerAttributes(AttributedString& text)
{
    paragraphstructure::removeStrayPageBreakTags(text);
}

void PageBreakFormatter::normalizeMarkers(AttributedString& text)
{
    // One pass over the runs: tagging the form feeds one by one splits the run list at each
    // of them, time quadratic in their number (a text of thousands of page breaks).
    const QString& s = text.string();
    if (!s.contains(QChar(0x0C)))
        return;
    std::vector<AttributedString::Run> tagged;
    tagged.reserve(text.runs().size());
    // The tagged form of each attribute set, made once.
    std::unordered_map<const TextAttributes*, SharedTextAttributes> taggedSets;
    // Keyed by the address of the attribute set, which stays valid because text keeps its runs
    // until the last line of this method. The set may be shared with other runs, so a copy is
    // tagged, not the set itself.
    const auto taggedFrom = [&](const SharedTextAttributes& attributes) {
        auto [it, added] = taggedSets.try_emplace(attributes.get());
        if (added) {
            TextAttributes copy = *attributes;
            copy.custom.insert(markerAttributeKey, markerAttributeValue);
            it->second = AttributedString::share(copy);
        }
        return it->second;
    };
    const auto& runs = text.runs();
    qsizetype feed = s.indexOf(QChar(0x0C));   // the next form feed not yet tagged
    for (size_t r = 0; r < runs.size(); ++r) {
        // A run stores only its start; it ends where the next one starts, or at the end of the
        // text.
        const int end = r + 1 < runs.size() ? runs[r + 1].start : text.length();
        int from = runs[r].start;
        // Cuts the run at each form feed: "ab\fcd" in one run becomes runs at 0, 2 and 3, the one
        // at 2 tagged.
        while (from < end) {
            // Searches again only once the last form feed found has been passed. One that lies
            // beyond this run is kept for a later run, so the string is scanned about once in all.
            if (feed >= 0 && feed < from)
                feed = s.indexOf(QChar(0x0C), from);
            if (feed < 0 || feed >= end) {
                tagged.push_back({from, runs[r].attributes});
                break;
            }
            if (feed > from)
                tagged.push_back({from, runs[r].attributes});
            tagged.push_back({int(feed), taggedFrom(runs[r].attributes)});
            from = int(feed) + 1;
        }
    }
    // Comes last because s, runs and the keys of taggedSets all refer to what text holds until
    // now.
    text = AttributedString::fromRuns(s, std::move(tagged));
}

AttributedString PageBreakFormatter::removingMarkers(const AttributedString& text)
{
    AttributedString copy = text;
    const auto ranges = markerRanges(text);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        copy.deleteCharacters(*it);
    return copy;
}

namespace {

AttributedString taggedFormFeed()
{
    TextAttributes a;
    a.custom.insert(attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
    return AttributedString(QStringLiteral("\f"), a);
}

// White space between headings counts as blank, and so do form feeds, since trimmed() removes
// them. Callers that must keep a page break have to look for it themselves. The zero-width space
// is taken out first because trimmed() does not treat it as white space.
bool isBlankBetweenHeadings(QString s)
{
    s.remove(QChar(0x200B));
    return s.trimmed().isEmpty();
}

} // namespace

std::optional<PageBreakFormatter::Edit> PageBreakFormatter::insertionEdit(const AttributedString& text,
                                                                          TextRange selected)
{
    const int location = std::clamp(selected.location, 0, text.length());
    if (location == 0)
        return std::nullopt;
    if (location < text.length() && isMarker(text, location))
        return std::nullopt;
    // The range is empty, so selected text is not replaced, and the position given is just after
    // the new break.
    return Edit{TextRange{location, 0}, taggedFormFeed(), location + 1, std::nullopt};
}

std::optional<PageBreakFormatter::Edit> PageBreakFormatter::removalEdit(const AttributedString& text,
                                                                        TextRange selected)
{
    const int location = std::clamp(selected.location, 0, text.length());
    int index = -1;
    // Neither probe needs a bounds check: at location 0 the second asks for index -1, and isMarker
    // answers false outside the text.
    if (isMarker(text, location))
        index = location;
    else if (isMarker(text, location - 1))
        index = location - 1;
    if (index < 0)
        return std::nullopt;
    return Edit{TextRange{index, 1}, AttributedString(), index, std::nullopt};
}

void PageBreakFormatter::applyDetectedChapterBreaks(AttributedString& text)
{
    if (text.isEmpty())
        return;
    // Collected first and deleted afterwards, so the text does not change while it is being
    // enumerated. This must come before the headings are located, as deleting spacers moves them.
    std::vector<TextRange> spacers;
    text.enumerateAttribute(ChapterBreakFormatter::spacerAttributeKey, {0, text.length()},
                            [&](const QVariant& v, TextRange r) {
                                if (v.isValid())
                                    spacers.push_back(r);
                            });
    for (auto it = spacers.rbegin(); it != spacers.rend(); ++it)
        text.deleteCharacters(*it);
    // A generated title page is one page: a title that reads like a heading ("Chapter One")
    // gets no break of its own there. The first heading after the page may get one.
    const auto titlePage = ManuscriptSubmissionFormatter::generatedTitlePage(text);
    // Without a title page this is 0 and every heading qualifies.
    const int bodyStart = titlePage ? titlePage->end() : 0;
    const auto groups = ChapterBreakFormatter::headingGroups(text);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const auto& headings = it->headingRanges;
        // A group that begins on the title page is not dropped: its first heading past that page
        // takes the break.
        const auto first = std::find_if(headings.begin(), headings.end(),
                                        [&](const TextRange& h) { return h.location >= bodyStart; });
        if (first == headings.end())
            continue;
        const int location = std::clamp(first->location, 0, text.length());
        // A break that opens the heading's paragraph or stands just before it is enough. This
        // check is what lets the method run repeatedly without adding breaks.
        if (location == 0 || isMarker(text, location) || isMarker(text, location - 1))
            continue;
        // The break now opens the heading's paragraph, and a paragraph is drawn with the style
        // of its first character: a break without one would turn a centred heading into body
        // text. It takes the heading's paragraph style and face, and stays a break.
        AttributedString mark = taggedFormFeed();
        // Read before the insertion, which moves the heading on by one.
        const TextAttributes heading = text.attributes(location);
        mark.modifyAttributes({0, 1}, [&](TextAttributes& a) {
            a.paragraphStyle = heading.paragraphStyle;
            a.font = heading.font;
        });
        text.insert(location, mark);
    }
}

// Case matters: only the capitalised and all-capital forms match. Chapter, Part and Act need white
// space and a short rest of line, at most 50 or 30 characters, which keeps long sentences out;
// Prologue, Epilogue and Interlude must stand alone.
const QString ChapterBreakFormatter::headingPattern = QStringLiteral(
    "(?m)^[ \\t]*(Chapter|CHAPTER)\\s+.{1,50}$|^[ \\t]*(Prologue|PROLOGUE|Epilogue|EPILOGUE|Interlude|INTERLUDE)\\s*$"
    "|^[ \\t]*(Part|PART|Act|ACT)\\s+.{1,30}$");
const QString ChapterBreakFormatter::spacerAttributeKey = attributeKeys::chapterBreakSpacer;

std::vector<TextRange> ChapterBreakFormatter::chapterParagraphRanges(const AttributedString& text)
{
    std::vector<TextRange> ranges;
    if (text.isEmpty())
        return ranges;
    // A heading line may open with a page break: the break this formatter put in front of it
    // must not hide the heading, or running the detection again would add a second break.
    // "\s" is any Unicode white space, as in the pattern's own dialect: "Chapter" and a no-break
    // space still open a heading.
    static const QRegularExpression pattern(QString(headingPattern).replace(QStringLiteral("^[ \\t]*"),
                                                                            QStringLiteral("^[ \\t\\f]*")),
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid())
        return ranges;
    auto it = pattern.globalMatch(text.string());
    while (it.hasNext()) {
        const auto match = it.next();
        // The whole match is passed, not just its start, because \s also matches a line end:
        // "Chapter\nOne" is one match over two paragraphs.
        const TextRange paragraph =
            text.paragraphRange(TextRange{int(match.capturedStart()), int(match.capturedLength())});
        // Lists a paragraph once even if it holds several matches. Matches come in text order, so
        // the ranges ascend, which the backward loops elsewhere depend on.
        if (std::none_of(ranges.begin(), ranges.end(),
                         [&](const TextRange& r) { return r.location == paragraph.location; }))
            ranges.push_back(paragraph);
    }
    return ranges;
}

std::vector<ChapterBreakFormatter::HeadingGroup> ChapterBreakFormatter::headingGroups(const AttributedString& text)
{
    std::vector<HeadingGroup> groups;
    const auto headings = chapterParagraphRanges(text);
    for (size_t i = 0; i < headings.size(); ++i) {
        if (i == 0) {
            groups.push_back(HeadingGroup{{headings[0]}});
            continue;
        }
        const int from = headings[i - 1].end();
        const int to = headings[i].location;
        // In "Part One\n\nChapter 1" the first range ends at 9 and the next starts at 10, with
        // only "\n" between, so both share a group and get one break. The first test keeps
        // overlapping ranges from giving mid a negative length.
        if (to >= from && isBlankBetweenHeadings(text.string().mid(from, to - from)))
            groups.back().headingRanges.push_back(headings[i]);
        else
            groups.push_back(HeadingGroup{{headings[i]}});
    }
    return groups;
}

// The steps depend on their order: invisible characters and generated spacing go first, so that
// the paragraphs they filled count as blank, and headings and groups are located anew after each
// round of deletions.
void ChapterBreakFormatter::normalizeExistingSpacing(AttributedString& text, const std::optional<QString>& spacerKey)
{
    if (text.isEmpty())
        return;
    // Stops by hand at index 0, because lastIndexOf takes a start of -1 to mean the last character
    // and would search the whole text again.
    for (qsizetype i = text.string().lastIndexOf(QChar(0x200B)); i >= 0;
         i = i > 0 ? text.string().lastIndexOf(QChar(0x200B), i - 1) : -1)
        text.deleteCharacters(TextRange{int(i), 1});
    if (spacerKey) {
        std::vector<TextRange> spacers;
        text.enumerateAttribute(*spacerKey, {0, text.length()}, [&](const QVariant& v, TextRange r) {
            if (v.isValid())
                spacers.push_back(r);
        });
        for (auto it = spacers.rbegin(); it != spacers.rend(); ++it)
            text.deleteCharacters(*it);
    }
    // Looks for a form feed before testing for blankness, since the blank test would count it as
    // white space and the break would be deleted.
    const auto isBlankParagraph = [&](TextRange paragraph) {
        for (int i = paragraph.location; i < paragraph.end(); ++i) {
            if (PageBreakFormatter::isMarker(text, i))
                return false;
        }
        return isBlankBetweenHeadings(text.string().mid(paragraph.location, paragraph.length));
    };
    const auto headings = chapterParagraphRanges(text);
    for (auto it = headings.rbegin(); it != headings.rend(); ++it) {
        const int heading = it->location;
        int earliest = heading;
        // Moves earliest up over one blank paragraph at a time. In "A\n\n\nChapter 1" it goes from
        // 4 to 3 to 2 and stops at "A\n", so 2 and 3 are deleted at once.
        while (earliest > 0) {
            const TextRange before = text.paragraphRange(earliest - 1);
            if (!isBlankParagraph(before))
                break;
            earliest = before.location;
        }
        if (earliest < heading)
            text.deleteCharacters(TextRange{earliest, heading - earliest});
    }
    const auto groups = headingGroups(text);
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        const auto& ranges = group->headingRanges;
        // Visits neighbouring pairs from the last to the first; a group of one heading has none.
        for (size_t i = ranges.size(); i-- > 1;) {
            const TextRange& earlier = ranges[i - 1];
            // The blank paragraphs are usually gone by now, so from and to are often equal and the
            // replacement is a plain insertion: in "Part One\nChapter 1" a "\n" goes in at 9 and
            // makes the one empty line.
            const int from = std::min(earlier.end(), text.length());
            const int to = std::max(from, std::min(ranges[i].location, text.length()));
            bool holdsBreak = false;
            for (int c = from; c < to && !holdsBreak; ++c)
                holdsBreak = PageBreakFormatter::isMarker(text, c);
            if (holdsBreak)
                continue;
            // The empty line takes the look of the heading above it.
            const TextAttributes attributes =
                earlier.location < text.length() ? text.attributes(earlier.location) : TextAttributes{};
            text.replaceCharacters(TextRange{from, to - from}, AttributedString(QStringLiteral("\n"), attributes));
        }
    }
}

QString PageBreakFormatter::plainTextMarkerized(const QString& text)
{
    // Works on a copy, so the caller's string is unchanged. The marker brings its own line ends,
    // so in "a\fb" it stands on a line between "a" and "b".
    return QString(text).replace(QChar(0x0C), plainTextMarker);
}

QString PageBreakFormatter::plainTextMarkerized(const AttributedString& text)
{
    return plainTextMarkerized(text.string());
}

} // namespace mirefell
