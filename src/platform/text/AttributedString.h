#pragma once
// AttributedString: UTF-16 text with attribute runs — the text value of every document, note,
// revision, importer, exporter and formatter.
//
// - Value type with implicit sharing: a copy costs one reference count, and a copy may be
//   handed to another thread (each thread then owns its copy; no locking inside).
// - Offsets and lengths are UTF-16 code units of `string()` (TextRange), like the ranges that
//   editors, formatters and stored data use.
// - Attributes are stored as runs: a sorted vector of (start, shared immutable TextAttributes)
//   covering the whole text, adjacent equal runs merged. Nothing is stored per character, so a
//   1.2 M-unit manuscript with a few thousand runs is cheap to copy, scan and slice.
//   An empty string has no runs and therefore no attributes.
// - Editing follows the usual attributed-string rules: inserted plain text takes the attributes
//   of the first replaced character, or of the character before an insertion point (of the
//   character after it at offset 0).
// - Paragraphs end at "\n", "\r", "\r\n", U+2029 or U+0085; the terminator belongs to its
//   paragraph. A form feed (U+000C) is an ordinary character (the manual page break).
//
// Typical use:
//   AttributedString s("Chapter One\nIt was dark.");
//   s.modifyAttributes({0, 11}, [](TextAttributes& a) { a.custom["MirefellChapterHeadingParagraph"] = true; });
//   s.enumerateRuns({0, s.length()}, [](const TextAttributes& a, TextRange r) { ... });

#include "platform/text/TextAttributes.h"

#include <QSharedData>
#include <QString>

#include <functional>
#include <vector>

namespace mirefell {

struct TextRange {
    int location = 0;
    int length = 0;

    int end() const { return location + length; }
    bool contains(int index) const { return index >= location && index < end(); }
    bool operator==(const TextRange&) const = default;
};

class AttributedString {
public:
    struct Run {
        int start = 0;
        SharedTextAttributes attributes;
    };

    AttributedString();
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});
    AttributedString(const QString& text, SharedTextAttributes attributes);
    // Builds a string from runs made elsewhere (readers, the editor bridge). Runs must start at
    // 0 and ascend; runs starting at or beyond the end are dropped, equal neighbours merged.
    static AttributedString fromRuns(const QString& text, std::vector<Run> runs);

    const QString& string() const { return d->text; }
    int length() const { return int(d->text.size()); }
    bool isEmpty() const { return d->text.isEmpty(); }

    // --- reading --------------------------------------------------------------------------
    // The attributes at `index` (0 <= index < length()); `effectiveRange`, when given, receives
    // the extent of the run. Out-of-range indexes answer the empty set and an empty range.
    const TextAttributes& attributes(int index, TextRange* effectiveRange = nullptr) const;
    SharedTextAttributes sharedAttributes(int index) const;

    // Calls `fn` for each run that intersects `range`, clipped to it, in text order.
    void enumerateRuns(TextRange range,
                       const std::function<void(const TextAttributes&, TextRange)>& fn) const;

    // Calls `fn(value, range)` for each maximal stretch of `range` over which `project` gives
    // equal values (runs are merged by the projected value, as an attribute enumeration does).
    template <class Project, class Fn>
    void enumerate(TextRange range, Project project, Fn fn) const;

    // A custom key's value over `range`, merged across runs; invalid QVariant where it is absent.
    void enumerateAttribute(const QString& key, TextRange range,
                            const std::function<void(const QVariant&, TextRange)>& fn) const;

    AttributedString substring(TextRange range) const;

    // The range of the paragraph holding `index` (terminator included); `index == length()`
    // gives the last paragraph. `paragraphRange(TextRange)` covers every paragraph it touches.
    TextRange paragraphRange(int index) const;
    TextRange paragraphRange(TextRange range) const;
    // Every paragraph of the text in order, terminators included. "" has none; "a\n" has one.
    std::vector<TextRange> paragraphRanges() const;

    // The style a paragraph is shown with: that of its first character that has one. (A form
    // feed put in front of a heading often has none of its own.)
    std::optional<ParagraphStyle> paragraphStyle(TextRange paragraph) const;

    const std::vector<Run>& runs() const { return d->runs; }
    int runLength(size_t runIndex) const;

    // --- editing --------------------------------------------------------------------------
    void setAttributes(TextRange range, const TextAttributes& attributes);
    void setAttributes(TextRange range, SharedTextAttributes attributes);
    // Applies `change` to a copy of each run's attributes in `range`.
    void modifyAttributes(TextRange range, const std::function<void(TextAttributes&)>& change);
    void addAttribute(TextRange range, const QString& key, const QVariant& value);
    void removeAttribute(TextRange range, const QString& key);
    void setParagraphStyle(TextRange range, const std::optional<ParagraphStyle>& style);

    void replaceCharacters(TextRange range, const QString& text);
    void replaceCharacters(TextRange range, const AttributedString& text);
    void insert(int index, const AttributedString& text) { replaceCharacters({index, 0}, text); }
    void append(const AttributedString& text) { replaceCharacters({length(), 0}, text); }
    void append(const QString& text, const TextAttributes& attributes);
    void deleteCharacters(TextRange range) { replaceCharacters(range, QString()); }

    bool operator==(const AttributedString& other) const;
    bool operator!=(const AttributedString& other) const { return !(*this == other); }

    // The shared empty attribute set.
    static const SharedTextAttributes& emptyAttributes();
    static SharedTextAttributes share(const TextAttributes& attributes);

    // Clamps a range to 0..length(), as every range-taking operation here does.
    TextRange clamped(TextRange range) const;

private:
    struct Data : QSharedData {
        QString text;
        std::vector<Run> runs;
    };

    size_t runIndexAt(int index) const;
    void splitAt(int index);   // makes `index` a run boundary (0 < index < length)
    void mergeAround(size_t first, size_t last);
    void checkInvariants() const;

    QSharedDataPointer<Data> d;
};

template <class Project, class Fn>
void AttributedString::enumerate(TextRange range, Project project, Fn fn) const
{
    range = clamped(range);
    if (range.length == 0)
        return;
    using Value = std::decay_t<decltype(project(std::declval<const TextAttributes&>()))>;
    std::optional<Value> current;
    int currentStart = range.location;
    int pos = range.location;
    size_t i = runIndexAt(range.location);
    while (pos < range.end()) {
        const int runEnd = std::min(range.end(), i + 1 < d->runs.size() ? d->runs[i + 1].start : length());
        Value v = project(*d->runs[i].attributes);
        if (!current) {
            current = std::move(v);
        } else if (!(*current == v)) {
            fn(*current, TextRange{currentStart, pos - currentStart});
            current = std::move(v);
            currentStart = pos;
        }
        pos = runEnd;
        ++i;
    }
    fn(*current, TextRange{currentStart, range.end() - currentStart});
}

} // namespace mirefell
