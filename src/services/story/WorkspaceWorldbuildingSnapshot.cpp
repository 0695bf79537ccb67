/*
 * Passes twelve record lists through one scope test, turns the records that pass into uniform
 * references, then counts and sorts them. The two public builders only work out which ids define
 * the scope and hand over to make, which does the rest. One template serves all categories, taking
 * small callables for the title and the summary because the record types name those fields
 * differently. The record lists hold plain pointers that must stay valid while a snapshot is
 * built; the finished snapshot holds only values and no longer depends on them.
 */
#include "services/story/WorkspaceWorldbuildingSnapshot.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/text/WordCount.h"
#include "services/story/SeriesScopeSupport.h"

#include <QCollator>
#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <initializer_list>

namespace mirefell {

namespace {

// Looks all texts of this unit up under one translation context; translate returns the source text
// when no translation is installed.
QString snapshotText(const char* text)
{
    return QCoreApplication::translate("mirefell::WorkspaceWorldbuildingSnapshot", text);
}

// Uses the word counter's test, so trimming and previews agree with word counts on what white
// space is.
bool isSnapshotSpace(char32_t c)
{
    return wordcount::isWhiteSpace(c);
}

// Trimmed of white space and line breaks at both ends.
QString trimmedText(const QString& text)
{
    // Works on whole code points, so a character stored as a surrogate pair is tested as one
    // value.
    const QList<uint> scalars = text.toUcs4();
    // For "  Ab " start stops at 2 and end at 4, leaving two code points. For blank text start
    // reaches end, the second loop does not run and the result is empty.
    qsizetype start = 0;
    qsizetype end = scalars.size();
    while (start < end && isSnapshotSpace(char32_t(scalars[start])))
        ++start;
    while (end > start && isSnapshotSpace(char32_t(scalars[end - 1])))
        --end;
    // Nothing to trim: the original string is returned without converting it back.
    if (start == 0 && end == scalars.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData() + start), end - start);
}

// The first entry that still has text once trimmed, as stored.
std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> candidates)
{
    // The order of the candidates is their priority: a tagline of only spaces is passed over and
    // the description gets its turn. Trimming serves only the test; previewText later drops the
    // outer white space kept here.
    for (const auto& candidate : candidates)
        if (candidate && !trimmedText(*candidate).isEmpty())
            return candidate;
    return std::nullopt;
}

// Replaces a blank end with a placeholder, so a connection with no source name and the target
// "Ilyra" reads "Source to Ilyra" when untranslated.
QString connectionTitle(const WorldbuildingConnection& connection)
{
    QString source = trimmedText(connection.sourceName());
    QString target = trimmedText(connection.targetName());
    if (source.isEmpty())
        source = snapshotText("Source");
    if (target.isEmpty())
        target = snapshotText("Target");
    return source + snapshotText(" to ") + target;
}

// Holds references to the arguments of make, so it must not outlive that call.
struct Scope {
    const std::optional<QString>& currentDocumentId;
    const std::optional<QString>& currentSeriesId;
    const QSet<QString>& seriesDocumentIDs;
    const std::vector<Manuscript*>& manuscripts;
};

// Appends to `into` without touching what earlier categories added. A record type needs
// documentId, series, id and updatedAt; its title and summary come from the two callables.
template <class T, class TitleOf, class SummaryOf>
void appendReferences(const std::vector<T*>& records, WorkspaceWorldbuildingCategory category, TitleOf titleOf,
                      SummaryOf summaryOf, const Scope& scope, std::vector<WorkspaceWorldbuildingReference>& into)
{
    for (const T* record : records) {
        const std::optional<QString>& documentId = record->documentId();
        const WritingSeries* linked = record->series();
        // A record without a series gets no id, and the comparisons below then count it as no
        // match, never as equal to a missing current series.
        const std::optional<QString> seriesId = linked ? std::optional<QString>(linked->id()) : std::nullopt;
        bool inScope = false;
        // Book workspace: a record belongs by the book's own id or by its link to the current
        // series. With book A open in series S, a record of book B linked to S is taken, while one
        // of book B without a series link is skipped; seriesDocumentIDs is not consulted here.
        if (scope.currentDocumentId) {
            if (documentId && *documentId == *scope.currentDocumentId)
                inScope = true;
            else if (scope.currentSeriesId)
                inScope = seriesId && *seriesId == *scope.currentSeriesId;
        } else {
            // Series workspace: being in one of the series' books is enough, so the unlinked
            // record of book B is taken here. With neither a document nor a series everything
            // would pass, but both public builders supply at least one of them.
            inScope = !scope.currentSeriesId || (seriesId && *seriesId == *scope.currentSeriesId)
                || (documentId && scope.seriesDocumentIDs.contains(*documentId));
        }
        if (!inScope)
            continue;
        WorkspaceWorldbuildingReference reference;
        // The kind prefixes the record's id: a world and a species may share an id.
        reference.id = toRaw(category) + u'-' + record->id();
        reference.category = category;
        reference.title = trimmedText(titleOf(*record));
        if (reference.title.isEmpty())
            reference.title = singularName(category);
        // Covers both ways of having no summary: no candidate held text, or the preview came back
        // without a value.
        reference.summary = WorkspaceWorldbuildingSnapshot::previewText(summaryOf(*record),
                                                                        WorkspaceWorldbuildingSnapshot::summaryLimit)
                                .value_or(snapshotText("No summary yet."));
        reference.updatedAt = record->updatedAt();
        // The series link is tested first, so a record that has both a link to the current series
        // and a book id is labelled as part of the series bible, not with a book. Only when no
        // book title is found either does the label fall back to the current book or document.
        if (seriesId && scope.currentSeriesId && *seriesId == *scope.currentSeriesId) {
            reference.scopeLabel = snapshotText("Series Bible");
        } else if (const auto book = story::SeriesScopeSupport::sourceBookTitle(documentId, scope.currentDocumentId,
                                                                               scope.manuscripts)) {
            reference.scopeLabel = *book;
        } else {
            reference.scopeLabel = scope.currentSeriesId ? snapshotText("This Book") : snapshotText("This Document");
        }
        into.push_back(std::move(reference));
    }
}

} // namespace

QString singularName(WorkspaceWorldbuildingCategory category)
{
    using C = WorkspaceWorldbuildingCategory;
    switch (category) {
    case C::worlds: return snapshotText("World");
    case C::species: return snapshotText("Species");
    case C::languages: return snapshotText("Language");
    case C::magic: return snapshotText("Magic System");
    case C::cultures: return snapshotText("Culture");
    case C::religions: return snapshotText("Religion");
    case C::factions: return snapshotText("Faction");
    case C::geography: return snapshotText("Region");
    case C::history: return snapshotText("Historical Era");
    case C::technology: return snapshotText("Technology");
    case C::lore: return snapshotText("Lore");
    case C::connections: return snapshotText("Connection");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new category has no name here.
    return QString();
}

Expected<WorkspaceWorldbuildingRecords, store::StoreError> WorkspaceWorldbuildingRecords::fetch(store::ModelContext& context)
{
    WorkspaceWorldbuildingRecords records;
    std::optional<store::StoreError> failure;
    // Keeps the first failure and turns the remaining calls into no-ops: if species cannot be
    // fetched, languages and the later lists are not queried. The caller then gets the error and
    // no partly filled lists.
    const auto into = [&]<class T>(std::vector<T*>& list) {
        if (failure)
            return;
        auto found = context.fetch<T>();
        if (!found)
            failure = found.error();
        else
            list = std::move(*found);
    };
    // Manuscripts are no category of their own; they serve to find the books of a series and to
    // name the book a record comes from.
    into(records.manuscripts);
    into(records.worldSettings);
    into(records.species);
    into(records.languages);
    into(records.magicSystems);
    into(records.cultures);
    into(records.religions);
    into(records.factions);
    into(records.regions);
    into(records.eras);
    into(records.technology);
    into(records.lore);
    into(records.connections);
    if (failure)
        return Unexpected(*failure);
    return records;
}

// For a snapshot built by make this equals the number of references, since each one is counted
// exactly once.
qint64 WorkspaceWorldbuildingSnapshot::totalCount() const
{
    qint64 total = 0;
    for (const auto& [category, count] : categoryCounts)
        total += count;
    return total;
}

std::vector<WorkspaceWorldbuildingCategoryCount> WorkspaceWorldbuildingSnapshot::populatedCategoryCounts() const
{
    std::vector<WorkspaceWorldbuildingCategoryCount> counts;
    // Walks the enum's cases and looks each one up with find, so a missing category is skipped
    // without adding an entry to the map.
    for (const auto category : allCases<WorkspaceWorldbuildingCategory>()) {
        const auto found = categoryCounts.find(category);
        if (found != categoryCounts.end() && found->second > 0)
            counts.push_back({category, found->second});
    }
    return counts;
}

std::optional<QString> WorkspaceWorldbuildingSnapshot::previewText(const std::optional<QString>& text, int limit)
{
    if (!text)
        return std::nullopt;
    QString collapsed;
    collapsed.reserve(text->size());
    bool pendingSpace = false;
    for (const uint scalar : text->toUcs4()) {
        const char32_t c = char32_t(scalar);
        if (isSnapshotSpace(c)) {
            // A run of white space is only noted here, and its single space is written when the
            // next visible character arrives. Leading and trailing white space therefore leaves
            // nothing: "  a \n b " becomes "a b".
            pendingSpace = !collapsed.isEmpty();
            continue;
        }
        if (pendingSpace)
            collapsed += u' ';
        pendingSpace = false;
        // A code point above U+FFFF does not fit one QChar and is written back as its surrogate
        // pair.
        if (QChar::requiresSurrogates(c)) {
            collapsed += QChar(QChar::highSurrogate(c));
            collapsed += QChar(QChar::lowSurrogate(c));
        } else {
            collapsed += QChar(char16_t(c));
        }
    }
    if (collapsed.isEmpty())
        return std::nullopt;
    // size() counts UTF-16 units, which are never fewer than the user-perceived characters, so
    // text that passes this test needs no boundary scan.
    if (collapsed.size() <= limit)
        return collapsed;
    // Cut after `limit` user-perceived characters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, collapsed);
    int characters = 0;
    qsizetype position = 0;
    while (characters < limit) {
        const qsizetype next = finder.toNextBoundary();
        // Text can exceed the limit in units yet fit in characters: with a limit of 120, 100 emoji
        // of two units each have size 200, but the finder runs out after 100 steps and the text is
        // returned whole.
        if (next < 0)
            return collapsed;
        position = next;
        ++characters;
    }
    // The position is a grapheme boundary, so the cut never splits a surrogate pair or separates a
    // letter from its combining accent. No ellipsis is added, and a limit of 0 yields an empty
    // string, not nullopt.
    return collapsed.left(position);
}

WorkspaceWorldbuildingSnapshot WorkspaceWorldbuildingSnapshot::series(const WritingSeries& series,
                                                                      const WorkspaceWorldbuildingRecords& records)
{
    // Passing no document id is what selects the series branch of the scope test.
    return make(std::nullopt, series.id(), story::SeriesScopeSupport::seriesDocumentIDs(series), records);
}

WorkspaceWorldbuildingSnapshot WorkspaceWorldbuildingSnapshot::manuscript(const QString& documentId,
                                                                          const std::optional<QString>& currentSeriesId,
                                                                          const WorkspaceWorldbuildingRecords& records)
{
    // A book outside any series passes no series id, which leaves only records carrying its own
    // document id in scope.
    return make(documentId, currentSeriesId,
                story::SeriesScopeSupport::seriesDocumentIDs(currentSeriesId, records.manuscripts), records);
}

WorkspaceWorldbuildingSnapshot WorkspaceWorldbuildingSnapshot::make(const std::optional<QString>& currentDocumentId,
                                                                    const std::optional<QString>& currentSeriesId,
                                                                    const QSet<QString>& seriesDocumentIDs,
                                                                    const WorkspaceWorldbuildingRecords& records)
{
    using C = WorkspaceWorldbuildingCategory;
    const Scope scope{currentDocumentId, currentSeriesId, seriesDocumentIDs, records.manuscripts};
    // Filled category by category; this order decides ties in the sort below.
    std::vector<WorkspaceWorldbuildingReference> refs;
    const auto named = [](const auto& r) { return r.name(); };
    appendReferences(records.worldSettings, C::worlds, named,
                     [](const WorldSetting& r) { return firstNonEmpty({r.tagline(), r.worldDescription(), r.notes()}); },
                     scope, refs);
    appendReferences(records.species, C::species, named,
                     [](const Species& r) { return firstNonEmpty({r.speciesDescription(), r.notes()}); }, scope, refs);
    appendReferences(records.languages, C::languages, named,
                     [](const Language& r) { return firstNonEmpty({r.languageDescription(), r.notes()}); }, scope, refs);
    appendReferences(records.magicSystems, C::magic, named,
                     [](const MagicSystem& r) { return firstNonEmpty({r.systemDescription(), r.notes()}); }, scope, refs);
    appendReferences(records.cultures, C::cultures, named,
                     [](const Culture& r) {
                         return firstNonEmpty({r.cultureDescription(), r.governmentDescription(), r.notes()});
                     },
                     scope, refs);
    appendReferences(records.religions, C::religions, named,
                     [](const Religion& r) { return firstNonEmpty({r.religionDescription(), r.notes()}); }, scope, refs);
    appendReferences(records.factions, C::factions, named,
                     [](const Faction& r) { return firstNonEmpty({r.factionDescription(), r.notes()}); }, scope, refs);
    appendReferences(records.regions, C::geography, named,
                     [](const GeographicRegion& r) {
                         return firstNonEmpty({r.regionDescription(), r.governmentDescription(), r.notes()});
                     },
                     scope, refs);
    appendReferences(records.eras, C::history, named,
                     [](const HistoricalEra& r) {
                         return firstNonEmpty({r.eraDescription(), r.legacyDescription(), r.notes()});
                     },
                     scope, refs);
    appendReferences(records.technology, C::technology, named,
                     [](const Technology& r) { return firstNonEmpty({r.technologyDescription(), r.notes()}); }, scope,
                     refs);
    // Lore is named by its title, and connections, which follow, by a title built from their two
    // ends, so neither uses the shared `named` callable.
    appendReferences(records.lore, C::lore, [](const WorldLore& r) { return r.title(); },
                     [](const WorldLore& r) { return firstNonEmpty({r.summary(), r.notes()}); }, scope, refs);
    appendReferences(records.connections, C::connections, [](const WorldbuildingConnection& r) { return connectionTitle(r); },
                     [](const WorldbuildingConnection& r) { return firstNonEmpty({r.connectionDescription(), r.notes()}); },
                     scope, refs);

    WorkspaceWorldbuildingSnapshot snapshot;
    // Must run before refs is moved into the snapshot. A category's entry is created at 0 by its
    // first reference.
    for (const auto& reference : refs)
        ++snapshot.categoryCounts[reference.category];
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Newest first, then by title without regard to case. The stable sort keeps the order of
    // insertion for full ties: a world and a species both titled "Ash" with the same date stay
    // world first, so equal input gives the same list each time.
    std::stable_sort(refs.begin(), refs.end(), [&collator](const auto& a, const auto& b) {
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return collator.compare(a.title, b.title) < 0;
    });
    snapshot.references = std::move(refs);
    return snapshot;
}

} // namespace mirefell
