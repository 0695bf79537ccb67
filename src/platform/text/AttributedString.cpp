/*
 * Implements text whose attributes are kept as sorted runs beside the string, with copy-on-write
 * data shared between copies. Reads find the run holding an offset by binary search and walk
 * forward from there. Attribute edits clamp the range, split runs at its two ends, change what
 * lies between, and merge neighbours that became equal. Text replacement does the same while
 * shifting the later runs, and plain-text edits are routed through the attributed overload.
 * Paragraph ranges are worked out from the characters alone on each call.
 */
#include "platform/text/AttributedString.h"

#include <algorithm>
#include <cassert>

namespace mirefell {

namespace {

bool isParagraphTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x0085;
}

} // namespace

const SharedTextAttributes& AttributedString::emptyAttributes()
{
    static const SharedTextAttributes empty = std::make_shared<const TextAttributes>();
    return empty;
}

SharedTextAttributes AttributedString::share(const TextAttributes& attributes)
{
    // Empty sets share one object, so plain text needs no allocation of its own for attributes.
    if (attributes.isEmpty())
        return emptyAttributes();
    return std::make_shared<const TextAttributes>(attributes);
}

// Data is allocated even for an empty string, so the accessors can follow d without a null check.
AttributedString::AttributedString() : d(new Data) {}

AttributedString::AttributedString(const QString& text, const TextAttributes& attributes)
    : AttributedString(text, share(attributes))
{
}

AttributedString::AttributedString(const QString& text, SharedTextAttributes attributes) : d(new Data)
{
    d->text = text;
    // Empty text gets no run, as checkInvariants() requires. A null pointer is replaced by the
    // shared empty set because readers dereference a run's attributes unchecked.
    if (!text.isEmpty())
        d->runs.push_back(Run{0, attributes ? std::move(attributes) : emptyAttributes()});
}

AttributedString AttributedString::fromRuns(const QString& text, std::vector<Run> runs)
{
    AttributedString result;
    result.d->text = text;
    if (text.isEmpty())
        return result;
    auto& out = result.d->runs;
    out.reserve(runs.size());
    for (Run& r : runs) {
        // Keeps the starts strictly ascending and inside the text. With text of length 5 and
        // starts 2, 2 and 7, only the first run is kept: the second does not ascend and the third
        // lies beyond the end.
        if (r.start >= text.size() || (!out.empty() && r.start <= out.back().start))
            continue;
        if (!r.attributes)
            r.attributes = emptyAttributes();
        if (!out.empty() && sameAttributes(out.back().attributes, r.attributes))
            continue;
        out.push_back(std::move(r));
    }
    // The runs must cover the text from offset 0, so a gap at the front is filled with empty
    // attributes. In the example above the starts become 0 and 2.
    if (out.empty() || out.front().start != 0)
        out.insert(out.begin(), Run{0, emptyAttributes()});
    // The run just put in front may equal the one after it, which the loop could not have noticed.
    result.mergeAround(0, out.size());
    result.checkInvariants();
    return result;
}

TextRange AttributedString::clamped(TextRange range) const
{
    const int len = length();
    // A negative location moves to 0 but the end is still computed from the original value, so
    // {-3, 5} on ten characters becomes {0, 2}. A negative length yields an empty range, since the
    // end cannot fall below the start.
    const int start = std::clamp(range.location, 0, len);
    // Computed in 64 bits so that a huge length cannot overflow.
    const qint64 end = std::clamp<qint64>(qint64(range.location) + range.length, start, len);
    return TextRange{start, int(end - start)};
}

size_t AttributedString::runIndexAt(int index) const
{
    const auto& runs = d->runs;
    // Finds the first run that starts after `index`; the one before it holds the index. With
    // starts 0, 5 and 9, index 7 finds the run at 9 and answers 1, and index 5 also answers 1.
    // Without runs the answer is 0, which is no valid position, so callers rule out empty text
    // first.
    auto it = std::upper_bound(runs.begin(), runs.end(), index,
                               [](int i, const Run& r) { return i < r.start; });
    return it == runs.begin() ? 0 : size_t(it - runs.begin() - 1);
}

int AttributedString::runLength(size_t runIndex) const
{
    const auto& runs = d->runs;
    const int end = runIndex + 1 < runs.size() ? runs[runIndex + 1].start : length();
    return end - runs[runIndex].start;
}

// The returned reference points into the run's shared set, so it must not be kept across an edit
// that could replace that run.
const TextAttributes& AttributedString::attributes(int index, TextRange* effectiveRange) const
{
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = TextRange{std::clamp(index, 0, length()), 0};
        return *emptyAttributes();
    }
    const size_t i = runIndexAt(index);
    if (effectiveRange)
        *effectiveRange = TextRange{d->runs[i].start, runLength(i)};
    return *d->runs[i].attributes;
}

SharedTextAttributes AttributedString::sharedAttributes(int index) const
{
    if (index < 0 || index >= length())
        return emptyAttributes();
    return d->runs[runIndexAt(index)].attributes;
}

void AttributedString::enumerateRuns(
    TextRange range, const std::function<void(const TextAttributes&, TextRange)>& fn) const
{
    range = clamped(range);
    if (range.length == 0)
        return;
    const auto& runs = d->runs;
    // Starts at the run holding the first offset, which may begin before the range; the max and
    // min below cut the outer runs to size.
    for (size_t i = runIndexAt(range.location); i < runs.size() && runs[i].start < range.end(); ++i) {
        const int start = std::max(runs[i].start, range.location);
        const int end = std::min(range.end(), i + 1 < runs.size() ? runs[i + 1].start : length());
        fn(*runs[i].attributes, TextRange{start, end - start});
    }
}

void AttributedString::enumerateAttribute(
    const QString& key, TextRange range,
    const std::function<void(const QVariant&, TextRange)>& fn) const
{
    enumerate(range, [&key](const TextAttributes& a) { return a.custom.value(key); }, fn);
}

AttributedString AttributedString::substring(TextRange range) const
{
    range = clamped(range);
    AttributedString result;
    if (range.length == 0)
        return result;
    result.d->text = d->text.mid(range.location, range.length);
    const auto& runs = d->runs;
    // Starts are rebased to the new string and the first is raised to 0. With starts 0, 5 and 9,
    // the range {3, 4} gives runs at 0 and 2. Neighbours already differed, so no merge is needed.
    for (size_t i = runIndexAt(range.location); i < runs.size() && runs[i].start < range.end(); ++i)
        result.d->runs.push_back(Run{std::max(runs[i].start, range.location) - range.location, runs[i].attributes});
    return result;
}

TextRange AttributedString::paragraphRange(int index) const
{
    const QString& t = d->text;
    const int len = length();
    index = std::clamp(index, 0, len);
    int start = 0;
    // Searches backwards for the terminator that ends the previous paragraph; if there is none,
    // the paragraph starts at 0.
    for (int j = index - 1; j >= 0; --j) {
        if (!isParagraphTerminator(t[j]))
            continue;
        // The '\r' of a "\r\n" whose '\n' is at `index` ends the paragraph that holds `index`.
        if (t[j] == u'\r' && j + 1 == index && j + 1 < len && t[j + 1] == u'\n')
            continue;
        start = j + 1;
        break;
    }
    // At the very end after a terminator, the "paragraph" is the empty one after it.
    int end = len;
    for (int k = index; k < len; ++k) {
        if (isParagraphTerminator(t[k])) {
            // A "\r\n" pair counts as one terminator. In "a\r\nb" the indexes 0, 1 and 2 all give
            // {0, 3}.
            end = (t[k] == u'\r' && k + 1 < len && t[k + 1] == u'\n') ? k + 2 : k + 1;
            break;
        }
    }
    // For "a\n" and index 2 the scans give the empty range {2, 0}, so the question is put again
    // for index 1, which gives {0, 2}. The second call has an index below the length and cannot
    // recurse further.
    if (index == len && start == len && len > 0) {
        // Last paragraph of a text that ends in a terminator: report that paragraph.
        return paragraphRange(len - 1);
    }
    return TextRange{start, end - start};
}

TextRange AttributedString::paragraphRange(TextRange range) const
{
    range = clamped(range);
    const TextRange first = paragraphRange(range.location);
    if (range.length == 0)
        return first;
    // Uses the last character inside the range, not the offset after it. For "a\nb\n" the range
    // {0, 2} thus stays within the first paragraph; offset 2 would already belong to the second.
    const TextRange last = paragraphRange(range.end() - 1);
    return TextRange{first.location, last.end() - first.location};
}

std::vector<TextRange> AttributedString::paragraphRanges() const
{
    std::vector<TextRange> result;
    const QString& t = d->text;
    const int len = length();
    int start = 0;
    for (int k = 0; k < len; ++k) {
        if (!isParagraphTerminator(t[k]))
            continue;
        int end = k + 1;
        if (t[k] == u'\r' && k + 1 < len && t[k + 1] == u'\n')
            end = k + 2;
        result.push_back(TextRange{start, end - start});
        start = end;
        // The loop's increment then lands on the start of the next paragraph, which skips the '\n'
        // of a "\r\n" pair so that it is not counted as a paragraph of its own.
        k = end - 1;
    }
    // Text after the last terminator forms a final paragraph; a text that ends in a terminator
    // gets no empty one after it.
    if (start < len)
        result.push_back(TextRange{start, len - start});
    return result;
}

std::optional<ParagraphStyle> AttributedString::paragraphStyle(TextRange paragraph) const
{
    paragraph = clamped(paragraph);
    if (paragraph.length == 0)
        return std::nullopt;
    const auto& runs = d->runs;
    for (size_t i = runIndexAt(paragraph.location); i < runs.size() && runs[i].start < paragraph.end(); ++i) {
        if (runs[i].attributes->paragraphStyle)
            return runs[i].attributes->paragraphStyle;
    }
    return std::nullopt;
}

// The two halves share one attribute set, so equal neighbours exist until the caller changes or
// merges them. Callers must therefore finish with mergeAround(). Offsets at either end of the text
// are already boundaries and are ignored.
void AttributedString::splitAt(int index)
{
    if (index <= 0 || index >= length())
        return;
    auto& runs = d->runs;
    const size_t i = runIndexAt(index);
    if (runs[i].start == index)
        return;
    runs.insert(runs.begin() + long(i) + 1, Run{index, runs[i].attributes});
}

// Restores the rule that neighbouring runs differ, after runs `first` to `last` were changed. The
// run after `last` is compared too, because its predecessor changed. If the middle of A B A
// becomes A, a call with (1, 1) checks indexes 1 and 2 and leaves one run.
void AttributedString::mergeAround(size_t first, size_t last)
{
    auto& runs = d->runs;
    if (runs.size() < 2)
        return;
    // Run 0 has no predecessor to merge into.
    const size_t from = std::max<size_t>(first, 1);
    const size_t to = std::min(last + 1, runs.size() - 1);
    if (from > to)
        return;
    // One compaction pass: runs in [from, to] equal to their predecessor are absorbed by it.
    size_t write = from;
    for (size_t read = from; read < runs.size(); ++read) {
        // The comparison is with the last run kept, at write - 1, since the one at read - 1 may
        // have been absorbed or moved. Runs beyond `to` are only shifted down, not compared.
        if (read <= to && sameAttributes(runs[write - 1].attributes, runs[read].attributes))
            continue;
        if (write != read)
            runs[write] = std::move(runs[read]);
        ++write;
    }
    runs.resize(write);
}

void AttributedString::setAttributes(TextRange range, const TextAttributes& attributes)
{
    setAttributes(range, share(attributes));
}

void AttributedString::setAttributes(TextRange range, SharedTextAttributes attributes)
{
    range = clamped(range);
    if (range.length == 0)
        return;
    if (!attributes)
        attributes = emptyAttributes();
    // After both splits the range consists of whole runs, so text outside it keeps its attributes.
    // Setting {2, 2} in a six-character string with one run gives starts 0, 2 and 4.
    splitAt(range.location);
    splitAt(range.end());
    auto& runs = d->runs;
    const size_t first = runIndexAt(range.location);
    size_t last = first;
    while (last + 1 < runs.size() && runs[last + 1].start < range.end())
        ++last;
    // The first run takes the new set and the others in the range are erased, which lets it extend
    // to the end of the range.
    runs[first].attributes = std::move(attributes);
    runs.erase(runs.begin() + long(first) + 1, runs.begin() + long(last) + 1);
    mergeAround(first, first);
    checkInvariants();
}

void AttributedString::modifyAttributes(TextRange range,
                                        const std::function<void(TextAttributes&)>& change)
{
    range = clamped(range);
    if (range.length == 0)
        return;
    splitAt(range.location);
    splitAt(range.end());
    auto& runs = d->runs;
    const size_t first = runIndexAt(range.location);
    size_t last = first;
    SharedTextAttributes previousIn, previousOut;
    for (size_t i = first; i < runs.size() && runs[i].start < range.end(); ++i) {
        last = i;
        // Runs that shared one set before share one set after.
        if (previousIn && runs[i].attributes == previousIn) {
            runs[i].attributes = previousOut;
            continue;
        }
        previousIn = runs[i].attributes;
        // The stored set is immutable and may be shared with other runs and strings, so the change
        // is made on a copy. `change` may run several times for one range, once for each differing
        // set it meets.
        TextAttributes copy = *runs[i].attributes;
        change(copy);
        runs[i].attributes = share(copy);
        previousOut = runs[i].attributes;
    }
    // The change may have removed the only difference between neighbours, for example a key that
    // just one of them had, so the whole range is checked.
    mergeAround(first, last);
    checkInvariants();
}

void AttributedString::addAttribute(TextRange range, const QString& key, const QVariant& value)
{
    modifyAttributes(range, [&](TextAttributes& a) { a.custom.insert(key, value); });
}

void AttributedString::removeAttribute(TextRange range, const QString& key)
{
    modifyAttributes(range, [&](TextAttributes& a) { a.custom.remove(key); });
}

void AttributedString::setParagraphStyle(TextRange range, const std::optional<ParagraphStyle>& style)
{
    modifyAttributes(range, [&](TextAttributes& a) { a.paragraphStyle = style; });
}

void AttributedString::replaceCharacters(TextRange range, const QString& text)
{
    range = clamped(range);
    SharedTextAttributes attrs;
    // The attributes are picked before the text changes. In an empty string sharedAttributes(0)
    // answers the empty set, and for a deletion the choice has no effect because empty text
    // carries no runs.
    if (range.length > 0)
        attrs = sharedAttributes(range.location);
    else if (range.location > 0)
        attrs = sharedAttributes(range.location - 1);
    else
        attrs = sharedAttributes(0);
    replaceCharacters(range, AttributedString(text, attrs));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& text)
{
    range = clamped(range);
    if (range.length == 0 && text.isEmpty())
        return;
    // `text` may share data with *this; keep it alive while *this changes.
    const AttributedString inserted = text;
    if (range.length == 0 && range.location == length()) {
        // Appending, the common case of readers and builders: no run before the end moves.
        auto& runs = d->runs;
        // The old length is taken before the text grows, as it is the shift for the appended runs.
        const int offset = length();
        const size_t before = runs.size();
        for (const Run& r : inserted.d->runs)
            runs.push_back(Run{r.start + offset, r.attributes});
        d->text += inserted.string();
        // Only the seam can hold equal neighbours, because the runs within each part already
        // differ.
        mergeAround(before, before);
        return;
    }
    splitAt(range.location);
    splitAt(range.end());
    auto& runs = d->runs;
    const auto firstAtOrAfter = [&runs](int pos) {
        return size_t(std::lower_bound(runs.begin(), runs.end(), pos,
                                       [](const Run& r, int p) { return r.start < p; })
                      - runs.begin());
    };
    // Runs from a up to but not including b are the ones replaced. When the range reaches the end
    // of the text, b equals the number of runs and nothing follows the insertion.
    const size_t a = firstAtOrAfter(range.location);
    const size_t b = range.length == 0 ? a : firstAtOrAfter(range.end());
    // Runs after the range move by this amount. Replacing two characters at offset 2 with five
    // gives 3, so a run that started at 4 now starts at 7.
    const int delta = inserted.length() - range.length;

    std::vector<Run> merged;
    merged.reserve(runs.size() - (b - a) + inserted.d->runs.size());
    merged.insert(merged.end(), std::make_move_iterator(runs.begin()),
                  std::make_move_iterator(runs.begin() + long(a)));
    for (const Run& r : inserted.d->runs)
        merged.push_back(Run{r.start + range.location, r.attributes});
    for (size_t i = b; i < runs.size(); ++i)
        merged.push_back(Run{runs[i].start + delta, std::move(runs[i].attributes)});
    runs = std::move(merged);
    d->text.replace(range.location, range.length, inserted.string());

    const size_t first = a;
    // This is the index of the first run after the insertion, so both seams are compared. For a
    // pure deletion it equals a, where the two sides of the gap meet: deleting a bold word between
    // plain stretches leaves a single run.
    const size_t last = a + inserted.d->runs.size();
    mergeAround(first, last);
    checkInvariants();
}

void AttributedString::append(const QString& text, const TextAttributes& attributes)
{
    replaceCharacters({length(), 0}, AttributedString(text, attributes));
}

bool AttributedString::operator==(const AttributedString& other) const
{
    // Copies that still share their data are equal without a comparison.
    if (d == other.d)
        return true;
    if (d->text != other.d->text || d->runs.size() != other.d->runs.size())
        return false;
    // Comparing run by run is enough because equal neighbours are kept merged, so equal strings
    // have their boundaries at the same offsets.
    for (size_t i = 0; i < d->runs.size(); ++i) {
        if (d->runs[i].start != other.d->runs[i].start
            || !sameAttributes(d->runs[i].attributes, other.d->runs[i].attributes))
            return false;
    }
    return true;
}

// States the rules the editing methods rely on: empty text has no runs, otherwise the first run
// starts at 0, starts ascend strictly within the text, and neighbours differ. With NDEBUG defined
// the body is empty.
void AttributedString::checkInvariants() const
{
#ifndef NDEBUG
    const auto& runs = d->runs;
    if (d->text.isEmpty()) {
        assert(runs.empty());
        return;
    }
    assert(!runs.empty() && runs.front().start == 0);
    for (size_t i = 1; i < runs.size(); ++i) {
        assert(runs[i].start > runs[i - 1].start);
        assert(runs[i].start < length());
        assert(!sameAttributes(runs[i - 1].attributes, runs[i].attributes));
    }
#endif
}

} // namespace mirefell
