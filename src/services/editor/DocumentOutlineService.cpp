/*
 * Recognises heading lines in a manuscript and derives outline entries, the chapter around a
 * location and titled sections of a selection from them. Each of these three calls first asks
 * bodyStart() where the title page ends, then has collect() walk the lines from there and
 * recognise() turn matching ones into candidates. Candidates come out in text order, which the
 * callers rely on when they take the next one as the end of the current one. Nothing is cached, so
 * every call scans the text again.
 */
#include "services/editor/DocumentOutlineService.h"

#include "services/editor/ManuscriptSubmissionFormatter.h"

#include <QLocale>
#include <QRegularExpression>

namespace mirefell {

namespace {

using Kind = DocumentOutlineItem::Kind;

struct Candidate {
    QString title;
    Kind kind;
    // Covers the trimmed title only, while lineStart also takes in the indentation before it;
    // ranges that must hold whole lines use lineStart.
    TextRange range;
    int lineStart = 0;
};

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The line holding `position`: [start, end) with its terminator; contentEnd excludes it.
struct Line {
    int start = 0;
    int contentEnd = 0;
    int end = 0;
};

Line lineAt(const QString& s, int position)
{
    const int n = int(s.size());
    int start = std::clamp(position, 0, n);
    while (start > 0 && !isLineBreak(s[start - 1]))
        --start;
    int end = std::clamp(position, 0, n);
    while (end < n && !isLineBreak(s[end]))
        ++end;
    // For "one\r\ntwo" and position 0 this ends as {0, 3, 5}: the pair counts as one terminator,
    // otherwise the "\n" would be read as an empty line of its own.
    Line line{start, end, end};
    if (end < n) {
        line.end = end + 1;
        if (s[end] == u'\r' && end + 1 < n && s[end + 1] == u'\n')
            line.end = end + 2;
    }
    return line;
}

const QRegularExpression& numberedPattern()
{
    // After the number only a colon or hyphen followed by text may come: "Chapter 3: The Storm" is
    // a heading, "Chapter 3 was long" is not. This keeps ordinary sentences out of the outline.
    static const QRegularExpression pattern(
        QStringLiteral("^(chapter|ch\\.?|act|part)\\s+([0-9]+|[ivxlcdm]+|one|two|three|four|five|six|seven|eight|nine|"
                       "ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty)"
                       "(?:\\s*[:\\-]\\s*\\S.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& standalonePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(prologue|epilogue|interlude)(?:\\s*[:\\-]\\s*\\S.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

std::optional<QString> wholeMatchGroup(const QRegularExpression& pattern, const QString& text)
{
    if (!pattern.isValid())
        return std::nullopt;
    const auto match = pattern.match(text);
    // The "$" also matches before a final line feed, so the length is compared to make sure that
    // the whole text took part.
    if (!match.hasMatch() || match.capturedStart(0) != 0 || match.capturedLength(0) != text.size()
        || pattern.captureCount() < 1)
        return std::nullopt;
    // Lower case lets recognise() compare the keyword directly and pass it to fromRaw().
    return match.captured(1).toLower();
}

std::optional<Candidate> recognise(const QString& s, const Line& line)
{
    int indent = 0;
    while (line.start + indent < line.contentEnd && (s[line.start + indent] == u' ' || s[line.start + indent] == u'\t'))
        ++indent;
    const QString rest = s.mid(line.start + indent, line.end - line.start - indent);
    // Leading spaces and tabs are gone; trimming only removes other white space on the left.
    int lead = 0;
    // isSpace() is also what trimmed() goes by, so lead is exactly what trimming removes on the
    // left and the range below starts on the title's first character.
    while (lead < rest.size() && rest[lead].isSpace())
        ++lead;
    const QString trimmed = rest.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > DocumentOutlineService::maximumHeadingLength)
        return std::nullopt;
    std::optional<Kind> kind;
    if (auto group = wholeMatchGroup(numberedPattern(), trimmed)) {
        // The optional dot is inside the captured group, so "Ch. 4" arrives as "ch." and "Ch 4" as
        // "ch".
        if (*group == u"chapter" || *group == u"ch" || *group == u"ch.")
            kind = Kind::chapter;
        else if (*group == u"act")
            kind = Kind::act;
        else if (*group == u"part")
            kind = Kind::part;
    } else if (auto group = wholeMatchGroup(standalonePattern(), trimmed)) {
        // The words in standalonePattern() must stay equal to the raw names in toRaw(), or the
        // heading is silently not recognised.
        kind = DocumentOutlineItem::fromRaw(*group);
    }
    if (!kind)
        return std::nullopt;
    // For a line at 10 reading "  Chapter 1", indent is 2 and lead 0, so the range is {12, 9} and
    // lineStart stays 10.
    return Candidate{trimmed, *kind, {line.start + indent + lead, int(trimmed.size())}, line.start};
}

std::vector<Candidate> collect(const QString& s, int start, std::optional<int> end)
{
    const int n = int(s.size());
    start = std::clamp(start, 0, n);
    const int stop = std::min(end.value_or(n), n);
    std::vector<Candidate> result;
    int position = start;
    // The limit is compared with the start of a line, so a line that begins before `end` is read
    // whole even when it runs past it.
    while (position < stop) {
        const Line line = lineAt(s, position);
        if (auto c = recognise(s, line))
            result.push_back(std::move(*c));
        if (line.end <= position)
            break;
        position = line.end;
    }
    return result;
}

bool isLineEmpty(const QString& line) { return line.isEmpty(); }

// Recognises a title page by its layout alone: 27 lines, of which the first holds the word count,
// 1 to 4 and 13 to 14 have text, and 5 to 12 and 15 to 26 are empty. One line out of place gives
// none. A line holding only a space is not empty here.
std::optional<int> structuralTitlePageEnd(const QString& s)
{
    std::vector<Line> lines;
    int position = 0;
    const int n = int(s.size());
    while (position < n && lines.size() < 27) {
        const Line line = lineAt(s, position);
        lines.push_back(line);
        if (line.end <= position)
            break;
        position = line.end;
    }
    if (lines.size() < 27)
        return std::nullopt;
    auto text = [&](int i) { return s.mid(lines[size_t(i)].start, lines[size_t(i)].contentEnd - lines[size_t(i)].start); };
    if (!text(0).contains(QStringLiteral("\tWord Count: ")))
        return std::nullopt;
    for (int i = 1; i <= 4; ++i)
        if (isLineEmpty(text(i)))
            return std::nullopt;
    for (int i = 5; i <= 12; ++i)
        if (!isLineEmpty(text(i)))
            return std::nullopt;
    for (int i = 13; i <= 14; ++i)
        if (isLineEmpty(text(i)))
            return std::nullopt;
    for (int i = 15; i <= 26; ++i)
        if (!isLineEmpty(text(i)))
            return std::nullopt;
    return lines[26].end;
}

int countWords(QStringView text)
{
    int count = 0;
    bool inWord = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

// Prologues, epilogues and interludes are treated as chapters; acts and parts are not.
bool chapterLike(Kind kind) { return kind != Kind::act && kind != Kind::part; }

} // namespace

QString DocumentOutlineItem::subtitle() const
{
    if (wordCountEstimate == 1)
        return QStringLiteral("1 word");
    return QLocale().toString(wordCountEstimate) + QStringLiteral(" words");
}

QString DocumentOutlineItem::toRaw(Kind kind)
{
    switch (kind) {
    case Kind::chapter: return QStringLiteral("chapter");
    case Kind::act: return QStringLiteral("act");
    case Kind::part: return QStringLiteral("part");
    case Kind::prologue: return QStringLiteral("prologue");
    case Kind::epilogue: return QStringLiteral("epilogue");
    case Kind::interlude: return QStringLiteral("interlude");
    }
    return {};
}

std::optional<DocumentOutlineItem::Kind> DocumentOutlineItem::fromRaw(const QString& raw)
{
    for (Kind k : {Kind::chapter, Kind::act, Kind::part, Kind::prologue, Kind::epilogue, Kind::interlude})
        if (toRaw(k) == raw)
            return k;
    return std::nullopt;
}

QString DocumentOutlineItem::displayName(Kind kind)
{
    QString raw = toRaw(kind);
    raw[0] = raw[0].toUpper();
    return raw;
}

QString DocumentOutlineItem::systemImage(Kind kind)
{
    switch (kind) {
    case Kind::chapter: return QStringLiteral("doc.text");
    case Kind::act: return QStringLiteral("theatermasks");
    case Kind::part: return QStringLiteral("folder");
    default: return QStringLiteral("bookmark");
    }
}

int DocumentOutlineService::bodyStart(const AttributedString& text)
{
    // Only marked runs that join up from offset 0 are kept. Runs {0, 40} and {40, 10} give 50, and
    // once a run breaks the chain `stopped` makes later ones count for nothing, so a marker
    // further down in the text can't move the body start.
    TextRange kept{0, 0};
    bool stopped = false;
    text.enumerateAttribute(ManuscriptSubmissionFormatter::titlePageMarkerAttribute, {0, text.length()},
                            [&](const QVariant& value, TextRange run) {
                                if (stopped)
                                    return;
                                if (run.location == kept.end() && value.typeId() == QMetaType::QString
                                    && value.toString() == ManuscriptSubmissionFormatter::titlePageMarkerValue)
                                    kept.length += run.length;
                                else
                                    stopped = true;
                            });
    if (kept.length > 0)
        return kept.end();
    // Text without the marker is judged by its layout; if that fails too, the body starts at 0.
    return structuralTitlePageEnd(text.string()).value_or(0);
}

std::vector<DocumentOutlineItem> DocumentOutlineService::outlineItems(const AttributedString& text)
{
    std::vector<DocumentOutlineItem> items;
    if (text.isEmpty())
        return items;
    const QString& s = text.string();
    const auto candidates = collect(s, bodyStart(text), std::nullopt);
    items.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        // The count stops at the next heading of any kind, so an act directly followed by a
        // chapter heading has 0 words of its own.
        const int next = i + 1 < candidates.size() ? candidates[i + 1].range.location : int(s.size());
        const int from = c.range.end();
        DocumentOutlineItem item;
        // The id is built from position, length and kind, such as "12-9-chapter", so it changes
        // when text is inserted before the heading.
        item.id = QStringLiteral("%1-%2-%3").arg(c.range.location).arg(c.range.length).arg(DocumentOutlineItem::toRaw(c.kind));
        item.title = c.title;
        item.kind = c.kind;
        item.order = int(i) + 1;
        item.wordCountEstimate = next > from ? countWords(QStringView(s).mid(from, next - from)) : 0;
        item.range = c.range;
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<TextRange> DocumentOutlineService::chapterRange(int location, const AttributedString& text)
{
    const QString& s = text.string();
    // The size itself is allowed, as a caret can stand after the last character.
    if (location < 0 || location > s.size())
        return std::nullopt;
    const auto candidates = collect(s, bodyStart(text), std::nullopt);
    std::optional<size_t> found;
    // Candidates are in text order, so the last one that passes is the nearest heading at or above
    // the location.
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].lineStart <= location)
            found = i;
    // Gives none before the first heading, and also directly under an act or part heading until
    // the next chapter begins.
    if (!found || !chapterLike(candidates[*found].kind))
        return std::nullopt;
    const int start = candidates[*found].lineStart;
    const int end = *found + 1 < candidates.size() ? candidates[*found + 1].lineStart : int(s.size());
    return TextRange{start, end - start};
}

std::vector<DocumentOutlineSection> DocumentOutlineService::summarySections(const AttributedString& text,
                                                                           TextRange selection)
{
    const int end = selection.end();
    // Scanning starts at the body, not at the selection, because the heading that names the
    // selection's first section may stand above it.
    const auto candidates = collect(text.string(), bodyStart(text), end);
    std::vector<DocumentOutlineSection> sections;
    int cursor = selection.location;
    std::optional<QString> title;
    for (const auto& c : candidates) {
        if (!chapterLike(c.kind))
            continue;
        // A heading at or before the cursor only sets the title. For selection {50, 100} with A at
        // 20 and B at 90, A sets the title, B closes {50, 40} under A, and the last push adds {90,
        // 60} under B.
        if (cursor < c.lineStart) {
            sections.push_back({title, {cursor, c.lineStart - cursor}});
            cursor = c.lineStart;
        }
        title = c.title;
    }
    // This runs in every case, so the result holds at least one section; its title is none when no
    // chapter heading came before.
    sections.push_back({title, {cursor, std::max(0, end - cursor)}});
    return sections;
}

} // namespace mirefell
