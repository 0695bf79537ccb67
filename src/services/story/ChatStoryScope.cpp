// The story scope of a chat and the story-bible grounding of its turns.

#include "services/story/ChatStoryScope.h"
#include "services/story/StoryRecordFetch.h"

#include "models/story/EntityProfile.h"
#include "models/story/StoryMemoryEntry.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/SeriesScopeSupport.h"
#include "services/story/StoryMemoryService.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace mirefell {

using namespace mirefell::ai;

namespace {

using story::detail::fetchOrThrow;
using story::detail::seriesIdOf;

// Sorts a copy of the pointers by updatedAt, latest first, so the caller's vector keeps its order.
// The stable sort leaves records with equal times in the order they came in, which keeps the
// resulting fact order repeatable for the same input.
template <class T>
std::vector<T*> newestFirst(const std::vector<T*>& items)
{
    std::vector<T*> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const T* a, const T* b) { return a->updatedAt() > b->updatedAt(); });
    return sorted;
}

// An absent list stays absent, while an empty list becomes an empty string. Both end the same way,
// because makeWorldbuildingFact skips missing and blank bits alike.
std::optional<QString> joined(const std::optional<QStringList>& list)
{
    if (!list)
        return std::nullopt;
    return list->join(QStringLiteral(", "));
}

} // namespace

// ---- scope ----------------------------------------------------------------------------------

bool StoryScopeContext::matches(const std::optional<QString>& itemDocumentId,
                                const std::optional<QString>& itemSeriesId) const
{
    // Both sides must hold an id before they are compared, so a record without a document id never
    // matches a scope without one.
    const bool sameDocument = itemDocumentId && documentId && *itemDocumentId == *documentId;
    const bool sameSeries = itemSeriesId && seriesId && *itemSeriesId == *seriesId;
    const bool seriesBook = itemDocumentId && seriesDocumentIDs.contains(*itemDocumentId);
    // A book's chat inside a series takes records of that book or of the series itself. With book
    // b1 in series s1, a record tied only to b2 is refused, but one for b2 that also carries
    // series id s1 is accepted. seriesBook is deliberately left out of this case, otherwise every
    // sibling book's own records would come in.
    if (documentId && seriesId)
        return sameDocument || sameSeries;
    if (documentId)
        return sameDocument;
    // A series chat also accepts records that name only a book, provided the book is among
    // seriesDocumentIDs.
    if (seriesId)
        return sameSeries || seriesBook;
    // With neither id set there is no filter and every record matches. Callers that want nothing
    // in that case have to stop earlier, as buildTrackedStoryContext does for a dashboard chat.
    return true;
}

namespace story {

StoryScopeContext ChatStoryScope::resolve(store::ModelContext& context, const std::optional<QString>& documentId,
                                          const std::optional<QString>& seriesId)
{
    // Fetched once and reused for the series id, the series object and the set of book ids, so all
    // three rest on the same list of manuscripts.
    const auto manuscripts = fetchOrThrow<Manuscript>(context);
    StoryScopeContext scope;
    // From here on the resolved id counts, not the seriesId argument; the object lookup and the
    // book set below both use it.
    scope.seriesId = SeriesScopeSupport::currentSeriesID(documentId, seriesId, manuscripts);
    if (scope.seriesId) {
        for (Manuscript* m : manuscripts) {
            // Either the stored id or the linked series is enough. The search ends at the first
            // such manuscript even if it matched by id alone and has no link, in which case
            // scope.series is still null afterwards.
            const bool matches = (m->seriesId() && *m->seriesId() == *scope.seriesId)
                || (m->series() && m->series()->id() == *scope.seriesId);
            if (matches) {
                scope.series = m->series();
                break;
            }
        }
        // Covers a series without manuscripts and a first match without a link. If no series
        // record has the id either, series stays null while seriesId stays set; matches() compares
        // ids only, so filtering still works.
        if (!scope.series) {
            const auto series = fetchOrThrow<WritingSeries>(context);
            for (WritingSeries* s : series) {
                if (s->id() == *scope.seriesId) {
                    scope.series = s;
                    break;
                }
            }
        }
    }
    scope.seriesDocumentIDs = SeriesScopeSupport::seriesDocumentIDs(scope.seriesId, manuscripts);
    scope.documentId = documentId;
    return scope;
}

std::vector<Manuscript*> ChatStoryScope::seriesManuscripts(const QString& seriesID, store::ModelContext& context)
{
    std::vector<Manuscript*> kept;
    for (Manuscript* m : fetchOrThrow<Manuscript>(context)) {
        // The stored id takes precedence and the link is read only when that id is absent. A
        // manuscript with stored id s1 and a link to s2 is therefore listed under s1 only.
        std::optional<QString> id = m->seriesId();
        if (!id && m->series())
            id = m->series()->id();
        if (id && *id == seriesID)
            kept.push_back(m);
    }
    return kept;
}

// ---- grounding ------------------------------------------------------------------------------

AITrackedWorldbuildingFact ChatStoryScope::makeWorldbuildingFact(const QString& category, const QString& name,
                                                                       const std::vector<std::optional<QString>>& bits)
{
    // Every kind of space counts, no-break and other Unicode spaces too, as "\s" means in the
    // text engines authors paste from.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Holds at most three snippets, taken in the order of bits, so callers list the details that
    // matter most first. For example {none, "  ", "A", "B", "C", "D"} gives the summary "A; B; C".
    QStringList snippets;
    for (const auto& bit : bits) {
        if (!bit)
            continue;
        // Line breaks and runs of spaces shrink to one space before measuring, so layout in the
        // source text does not use up the length limit. The copy is needed because replace()
        // changes the string in place.
        QString cleaned = QString(*bit).replace(whiteSpace, QStringLiteral(" ")).trimmed();
        if (cleaned.isEmpty())
            continue;
        // A bit of exactly 90 characters stays whole; one of 91 is cut to 87 plus three dots,
        // which is 90 again. The two numbers have to change together.
        if (AIChatGroundingContextBuilder::perceivedLength(cleaned) > 90) {
            // Cut by user-perceived characters, never inside one.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, cleaned);
            // Each step moves one grapheme on, and position ends as the code unit offset after the
            // 87th. The length test above ensures there are that many; past the end
            // toNextBoundary() returns -1, and left(-1) would return the whole string.
            qsizetype position = 0;
            for (int i = 0; i < 87; ++i)
                position = finder.toNextBoundary();
            const QString cut = cleaned.left(position);
            cleaned = cut + QStringLiteral("...");
        }
        snippets << cleaned;
        if (snippets.size() == 3)
            break;
    }
    AITrackedWorldbuildingFact fact;
    fact.category = category;
    fact.name = name;
    // Without a usable bit the summary keeps its default value and the fact still carries its
    // category and name.
    if (!snippets.isEmpty())
        fact.summary = snippets.join(QStringLiteral("; "));
    return fact;
}

std::vector<AITrackedWorldbuildingFact> ChatStoryScope::buildSeriesWorldFacts(const std::vector<WorldSetting*>& settings)
{
    std::vector<AITrackedWorldbuildingFact> facts;
    for (WorldSetting* w : newestFirst(settings)) {
        // Both parts are optional, so every field read from them below is guarded and turns into a
        // missing bit when its part is absent.
        const auto overview = w->overview();
        const auto rules = w->rules();
        // Nine bits compete for three places. A world with a tagline, a description and a genre
        // never shows its premise, tone or rules; those appear only when earlier bits are blank.
        auto fact = makeWorldbuildingFact(
            QStringLiteral("World"), w->name(),
            {w->tagline(), w->worldDescription(), displayName(w->genre()), displayName(w->scale()),
             overview ? overview->premise : std::nullopt, overview ? overview->tone : std::nullopt,
             rules ? rules->technologyLevel : std::nullopt, rules ? joined(rules->magicRules) : std::nullopt,
             rules ? joined(rules->uniqueMechanics) : std::nullopt});
        // A world whose name is only white space is left out, whatever details it has.
        if (!fact.name.trimmed().isEmpty())
            facts.push_back(std::move(fact));
    }
    return facts;
}

std::vector<AITrackedWorldbuildingFact> ChatStoryScope::buildWorldbuildingFacts(
    const std::vector<MagicSystem*>& magicSystems, const std::vector<Culture*>& cultures,
    const std::vector<Religion*>& religions, const std::vector<Faction*>& factions,
    const std::vector<GeographicRegion*>& regions, const std::vector<HistoricalEra*>& eras,
    const std::vector<Technology*>& technologies, const std::vector<WorldLore*>& loreEntries,
    const std::vector<Language*>& languages, const std::vector<Species*>& species)
{
    // Facts are grouped by kind in the fixed order below and run newest first within each kind.
    // Where four bits are passed, the last is a fallback: a magic system's lore shows only if its
    // source type, rarity or description is blank.
    std::vector<AITrackedWorldbuildingFact> facts;
    for (auto* r : newestFirst(magicSystems))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Magic"), r->name(),
                                              {displayName(r->sourceType()), displayName(r->rarity()),
                                               r->systemDescription(), r->lore()}));
    for (auto* r : newestFirst(cultures))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Culture"), r->name(),
                                              {displayName(r->governmentType()), r->primaryLanguage(),
                                               r->cultureDescription(), r->history()}));
    for (auto* r : newestFirst(religions))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Religion"), r->name(),
                                              {displayName(r->religionType()), r->coreBeliefs(), r->religionDescription()}));
    for (auto* r : newestFirst(factions))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Faction"), r->name(),
                                              {displayName(r->factionType()), displayName(r->status()), r->alignment(),
                                               r->factionDescription()}));
    for (auto* r : newestFirst(regions))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Geography"), r->name(),
                                              {displayName(r->regionType()), displayName(r->climateType()),
                                               r->regionDescription()}));
    for (auto* r : newestFirst(eras))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Era"), r->name(),
                                              {displayName(r->eraType()), r->startDate(), r->endDate(), r->eraDescription()}));
    for (auto* r : newestFirst(technologies))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Technology"), r->name(),
                                              {displayName(r->level()), displayName(r->category()), r->availability(),
                                               r->technologyDescription()}));
    // Lore entries are named by their title, so the name test at the end applies to that.
    for (auto* r : newestFirst(loreEntries))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Lore"), r->title(),
                                              {displayName(r->loreType()), displayName(r->veracity()), r->summary(),
                                               r->storyRelevance()}));
    for (auto* r : newestFirst(languages))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Language"), r->name(),
                                              {displayName(r->family()), displayName(r->status()), r->nativeName(),
                                               r->languageDescription()}));
    for (auto* r : newestFirst(species))
        facts.push_back(makeWorldbuildingFact(QStringLiteral("Species"), r->name(),
                                              {displayName(r->type()), displayName(r->rarity()), displayName(r->origin())}));
    // One pass drops the unnamed records of all ten kinds, and the remaining facts keep their
    // order.
    std::erase_if(facts, [](const AITrackedWorldbuildingFact& f) { return f.name.trimmed().isEmpty(); });
    return facts;
}

std::vector<EntityProfile*> ChatStoryScope::deduplicatedProfiles(const std::vector<EntityProfile*>& profiles)
{
    return deduplicatedItems(profiles);
}

std::optional<QString> ChatStoryScope::buildTrackedStoryContext(store::ModelContext& context,
                                                               const std::optional<QString>& documentId,
                                                               const std::optional<QString>& seriesId,
                                                               bool isDashboardChat, qint64 maxCharacters)
{
    // This has to come before resolve(), since a scope without ids would match the records of
    // every book. A chat that is not a dashboard chat passes even without ids and is then grounded
    // in all records.
    if (isDashboardChat && !documentId && !seriesId)
        return std::nullopt;
    try {
        const StoryScopeContext scope = resolve(context, documentId, seriesId);
        // Loads all records of one kind and keeps those in scope. The tag argument exists only to
        // carry the type T, which lets one lambda serve every kind. Store errors thrown here reach
        // the catch below.
        auto inScope = [&](auto tag) {
            using T = typename decltype(tag)::type;
            std::vector<T*> kept;
            for (T* r : fetchOrThrow<T>(context))
                if (scope.matches(r->documentId(), seriesIdOf(*r)))
                    kept.push_back(r);
            return kept;
        };
        // Where an id occurs more than once, the first record fetched is kept.
        auto profiles = deduplicatedProfiles(inScope(std::type_identity<EntityProfile>{}));
        auto events = inScope(std::type_identity<TimelineEvent>{});
        auto worlds = deduplicatedItems(inScope(std::type_identity<WorldSetting>{}));
        auto facts = buildSeriesWorldFacts(worlds);
        auto more = buildWorldbuildingFacts(
            deduplicatedItems(inScope(std::type_identity<MagicSystem>{})),
            deduplicatedItems(inScope(std::type_identity<Culture>{})),
            deduplicatedItems(inScope(std::type_identity<Religion>{})),
            deduplicatedItems(inScope(std::type_identity<Faction>{})),
            deduplicatedItems(inScope(std::type_identity<GeographicRegion>{})),
            deduplicatedItems(inScope(std::type_identity<HistoricalEra>{})),
            deduplicatedItems(inScope(std::type_identity<Technology>{})),
            deduplicatedItems(inScope(std::type_identity<WorldLore>{})),
            deduplicatedItems(inScope(std::type_identity<Language>{})),
            deduplicatedItems(inScope(std::type_identity<Species>{})));
        // World settings come first, followed by the other worldbuilding kinds.
        facts.insert(facts.end(), more.begin(), more.end());
        AIGroundingLimits limits;
        limits.maxCharacters = maxCharacters;
        const auto grounding = AIChatGroundingContextBuilder::buildContext(profiles, events, facts, limits);

        // The last field tells the memory service whether the scope has a series. It uses the
        // resolved id, so it can be true when the caller passed only a document id.
        StoryMemoryScopeDescriptor descriptor{scope.documentId, scope.seriesId, scope.seriesId.has_value()};
        auto entries = StoryMemoryService::scopedEntries(context, descriptor);
        // Without memory entries to read, the whole context is given up, including the grounding
        // already built. An empty but present list does not end here.
        if (!entries)
            return std::nullopt;
        // Memory gets a third of the budget but at least 900 characters: 6000 gives 2000, 2700
        // gives exactly 900, and 1500 also gives 900.
        const qint64 memoryBudget = maxCharacters < 2700 ? 900 : maxCharacters / 3;
        const auto memory = StoryMemoryService::buildAIContext(*entries, memoryBudget);
        QStringList parts;
        // Grounding goes before memory. Absent or blank parts are skipped, so the blank line
        // between parts appears only when both have text.
        for (const auto& part : {grounding, memory}) {
            if (!part)
                continue;
            const QString t = part->trimmed();
            if (!t.isEmpty())
                parts << t;
        }
        if (parts.isEmpty())
            return std::nullopt;
        return parts.join(QStringLiteral("\n\n"));
    } catch (...) {
        // Any exception from the fetches or builders ends as no context, so the turn can go on
        // without grounding. The caller cannot tell this apart from a story with nothing tracked.
        return std::nullopt;
    }
}

} // namespace story
} // namespace mirefell
