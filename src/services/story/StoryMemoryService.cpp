/*
 * Selects, orders and changes story memory records, and turns approved entries into a text block
 * for an AI prompt. Reads fetch all records of a kind, filter them through
 * StoryMemoryScopeDescriptor and sort the rest. Writes go through a StoreRollback that is told
 * about each touched record before the single save, so an accepted suggestion and its new entry
 * are stored together or not at all. The prompt text uses the same ordering as the entry list and
 * spends a character budget line by line.
 */
#include "services/story/StoryMemoryService.h"

#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"

#include <QCollator>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirefell::story {

namespace {

// A series item matches only when the descriptor asks for series memory and both sides carry the
// same series id; any other scope compares document ids. A missing id on either side is no match,
// so two absent ids never count as equal. A manuscript descriptor built without a series id
// therefore sees document items only.
template <class Item>
bool scopeMatches(const StoryMemoryScopeDescriptor& d, const Item& item)
{
    if (item.scope() == StoryMemoryScope::series)
        return d.includeInheritedSeriesMemory && item.seriesId() && d.seriesId && *item.seriesId() == *d.seriesId;
    return item.documentId() && d.documentId && *item.documentId() == *d.documentId;
}

// Counts grapheme clusters, not UTF-16 units, so an "e" followed by a combining accent is 1 here
// although the string's size is 2. Every limit in this code is measured this way.
qint64 perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    // The finder starts at position 0 and returns -1 once it is past the end: "ab" gives 1, 2, -1
    // and so a count of 2, and empty text gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Saves the group of changes; a refused save takes it back whole, so neither the lists nor the
// next autosave hold a change that the file does not.
template <class T>
Expected<T, store::StoreError> savedOrRolledBack(StoreRollback& rollback, T value)
{
    const auto result = rollback.save();
    if (!result)
        return Unexpected(result.error());
    return value;
}

} // namespace

// An archived entry matches no scope, which is how archiving takes it out of the scoped list while
// the record stays in the store.
bool StoryMemoryScopeDescriptor::matches(const StoryMemoryEntry& entry) const
{
    return !entry.archivedAt() && scopeMatches(*this, entry);
}

// Accepted and dismissed suggestions fail the status test, so they drop out of the list without
// being deleted.
bool StoryMemoryScopeDescriptor::matches(const StoryMemorySuggestion& suggestion) const
{
    return suggestion.status() == StoryMemorySuggestionStatus::pending && scopeMatches(*this, suggestion);
}

// Strict ordering for the sorts: each key decides only when the ones before it are equal, and two
// entries equal in all four compare false both ways, which leaves them in their incoming order
// under stable_sort.
bool StoryMemoryService::entryPrecedes(const StoryMemoryEntry& a, const StoryMemoryEntry& b)
{
    if (a.isPinned() != b.isPinned())
        return a.isPinned();
    if (a.categoryRaw() != b.categoryRaw())
        return caseIndex(a.category()) < caseIndex(b.category());
    if (a.updatedAt() != b.updatedAt())
        return a.updatedAt() > b.updatedAt();
    return titleOrder(a.title(), b.title()) < 0;
}

int StoryMemoryService::titleOrder(const QString& a, const QString& b)
{
    // Making a collator costs far more than a comparison; each thread keeps one.
    thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

QString StoryMemoryService::headingName(StoryMemoryCategory category)
{
    switch (category) {
    case StoryMemoryCategory::canon: return QStringLiteral("Canon");
    case StoryMemoryCategory::creativeDirection: return QStringLiteral("Creative Direction");
    case StoryMemoryCategory::constraint: return QStringLiteral("Constraint");
    case StoryMemoryCategory::openQuestion: return QStringLiteral("Open Question");
    case StoryMemoryCategory::discardedIdea: return QStringLiteral("Discarded Idea");
    }
    // Reached only for a value outside the named cases; the switch has no default, so compilers
    // can warn when a new category lacks a heading.
    return {};
}

// Flattens the text to single-spaced words, then cuts it at `limit` graphemes if it is longer.
// With a limit of 3, "ab\n cdef" becomes "ab cdef", is cut to "ab ", trimmed to "ab" and returned
// as "ab...". The dots come on top of the limit.
QString StoryMemoryService::compactBody(const QString& body, qint64 limit)
{
    QStringList words;
    QString word;
    for (const QChar c : body) {
        const char16_t u = c.unicode();
        // Line and paragraph separators split words too, so the result holds no line break and
        // stays on one bullet line in buildAIContext().
        if (c.isSpace() || u == 0x0085 || u == 0x2028 || u == 0x2029) {
            // The emptiness test keeps runs of whitespace from adding empty words, which join()
            // would turn into double spaces.
            if (!word.isEmpty())
                words << std::exchange(word, {});
        } else {
            word += c;
        }
    }
    // The loop stores a word only on reaching whitespace, so a word that ends the text is still
    // waiting here.
    if (!word.isEmpty())
        words << word;
    const QString joined = words.join(QLatin1Char(' '));
    if (perceivedLength(joined) <= limit)
        return joined;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    // `end` is an index in UTF-16 units that always lies on a grapheme boundary, so left() cannot
    // split a character. The text is known to be longer than the limit here, so the finder does
    // not run off the end.
    qsizetype end = 0;
    for (qint64 i = 0; i < limit; ++i)
        end = finder.toNextBoundary();
    return joined.left(end).trimmed() + QStringLiteral("...");
}

StoryMemoryService::Result<std::vector<StoryMemoryEntry*>> StoryMemoryService::scopedEntries(
    store::ModelContext& context, const StoryMemoryScopeDescriptor& descriptor)
{
    const auto all = context.fetch<StoryMemoryEntry>();
    if (!all)
        return Unexpected(all.error());
    std::vector<StoryMemoryEntry*> kept;
    for (StoryMemoryEntry* entry : *all)
        if (descriptor.matches(*entry))
            kept.push_back(entry);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const StoryMemoryEntry* a, const StoryMemoryEntry* b) { return entryPrecedes(*a, *b); });
    return kept;
}

StoryMemoryService::Result<std::vector<StoryMemorySuggestion*>> StoryMemoryService::scopedSuggestions(
    store::ModelContext& context, const StoryMemoryScopeDescriptor& descriptor)
{
    const auto all = context.fetch<StoryMemorySuggestion>();
    if (!all)
        return Unexpected(all.error());
    std::vector<StoryMemorySuggestion*> kept;
    for (StoryMemorySuggestion* suggestion : *all)
        if (descriptor.matches(*suggestion))
            kept.push_back(suggestion);
    std::stable_sort(kept.begin(), kept.end(), [](const StoryMemorySuggestion* a, const StoryMemorySuggestion* b) {
        if (a->createdAt() != b->createdAt())
            return a->createdAt() > b->createdAt();
        return titleOrder(a->title(), b->title()) < 0;
    });
    return kept;
}

StoryMemoryService::Result<StoryMemoryEntry*> StoryMemoryService::createEntry(
    store::ModelContext& context, StoryMemoryScope scope, const std::optional<QString>& documentId,
    const std::optional<QString>& seriesId, StoryMemoryCategory category, const QString& title, const QString& body,
    StoryMemorySource source, bool isPinned)
{
    // Only the id belonging to the scope is passed on; the other is dropped even if the caller
    // supplied both.
    const bool series = scope == StoryMemoryScope::series;
    StoreRollback rollback(context);
    auto* entry = rollback.inserted(context.create<StoryMemoryEntry>(scope, series ? std::nullopt : documentId,
                                                                     series ? seriesId : std::nullopt, category, title,
                                                                     body, source, isPinned));
    return savedOrRolledBack(rollback, entry);
}

// Builds an entry from the suggestion, with each supplied argument replacing the suggested value.
// Only an absent argument falls back: an empty title or an explicit false for isPinned is used as
// given.
StoryMemoryService::Result<StoryMemoryEntry*> StoryMemoryService::acceptSuggestion(
    StoryMemorySuggestion& suggestion, store::ModelContext& context, const std::optional<QString>& title,
    const std::optional<QString>& body, std::optional<StoryMemoryCategory> category, std::optional<bool> isPinned)
{
    const StoryMemoryScope scope = suggestion.scope();
    const bool series = scope == StoryMemoryScope::series;
    StoreRollback rollback(context);
    // Must come before markAccepted(), or a failed save would restore the suggestion as already
    // accepted.
    rollback.keep(&suggestion);
    auto* entry = rollback.inserted(context.create<StoryMemoryEntry>(
        scope, series ? std::nullopt : suggestion.documentId(), series ? suggestion.seriesId() : std::nullopt,
        category.value_or(suggestion.category()), title.value_or(suggestion.title()), body.value_or(suggestion.body()),
        StoryMemorySource::aiSuggested, isPinned.value_or(suggestion.isPinned())));
    suggestion.markAccepted();
    return savedOrRolledBack(rollback, entry);
}

StoryMemoryService::Result<void> StoryMemoryService::dismissSuggestion(StoryMemorySuggestion& suggestion,
                                                                       store::ModelContext& context)
{
    StoreRollback rollback(context);
    rollback.keep(&suggestion);
    suggestion.markDismissed();
    const auto result = rollback.save();
    if (!result)
        return Unexpected(result.error());
    return {};
}

StoryMemoryService::Result<void> StoryMemoryService::archiveEntry(StoryMemoryEntry& entry, store::ModelContext& context)
{
    StoreRollback rollback(context);
    rollback.keep(&entry);
    entry.archive();
    const auto result = rollback.save();
    if (!result)
        return Unexpected(result.error());
    return {};
}

std::optional<QString> StoryMemoryService::buildAIContext(const std::vector<StoryMemoryEntry*>& entries,
                                                          qint64 maxCharacters)
{
    // Filters archived entries itself because callers may pass any list, not just the result of
    // scopedEntries(). Without a live entry there is no text at all, not even the header.
    std::vector<StoryMemoryEntry*> live;
    for (StoryMemoryEntry* entry : entries)
        if (!entry->archivedAt())
            live.push_back(entry);
    if (live.empty())
        return std::nullopt;
    std::stable_sort(live.begin(), live.end(),
                     [](const StoryMemoryEntry* a, const StoryMemoryEntry* b) { return entryPrecedes(*a, *b); });

    QStringList lines{QStringLiteral("## Approved Story Memory"),
                      QStringLiteral("Treat these writer-approved memory entries as authoritative. Pending suggestions "
                                     "are not included here and must not be treated as canon.")};
    // Running size of the text. The header lines are always included; the limit decides what is
    // added after them.
    qint64 length = perceivedLength(lines.join(QLatin1Char('\n')));
    for (const StoryMemoryCategory category : allCases<StoryMemoryCategory>()) {
        std::vector<StoryMemoryEntry*> inCategory;
        // Picking from the sorted list keeps its order, so within a category pinned entries come
        // first, then the most recently updated.
        for (StoryMemoryEntry* entry : live)
            if (entry->category() == category)
                inCategory.push_back(entry);
        if (inCategory.empty())
            continue;
        if (length + 1 > maxCharacters)
            break;
        lines << QString();
        const QString heading = QStringLiteral("### ") + headingName(category);
        const qint64 headingLength = perceivedLength(heading);
        if (length + 1 + headingLength + 1 > maxCharacters)
            break;
        // Counts the blank line's newline, the heading and its own newline: at length 300, "###
        // Canon" with 9 characters brings it to 311.
        length += 1 + headingLength + 1;
        lines << heading;
        bool stopped = false;
        for (const StoryMemoryEntry* entry : inCategory) {
            const QString line = QStringLiteral("- ") + (entry->isPinned() ? QStringLiteral("Pinned ") : QString())
                + (entry->scope() == StoryMemoryScope::series ? QStringLiteral("Series") : QStringLiteral("Manuscript"))
                + QStringLiteral(": ") + entry->title() + QStringLiteral(" \u2014 ") + compactBody(entry->body());
            const qint64 lineLength = perceivedLength(line);
            // An entry goes in whole or not at all. The first one that does not fit ends the whole
            // text, so a shorter, lower-ranked entry never takes the place of a longer one above
            // it.
            if (length + lineLength + 1 > maxCharacters) {
                stopped = true;
                break;
            }
            length += lineLength + 1;
            lines << line;
        }
        if (stopped)
            break;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace mirefell::story
