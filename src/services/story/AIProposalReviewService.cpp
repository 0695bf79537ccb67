// The story-bible side of a chat's proposals: the review checks, the annotation, acceptance (with
// roll-back of a failed save) and merging.

#include "services/story/AIProposalReviewService.h"

#include "models/ai/AIProposalConversions.h"
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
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
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/AIProfileMatcher.h"
#include "services/story/ChatStoryScope.h"
#include "services/story/StoryRecordFetch.h"

#include <algorithm>

namespace mirefell::story {

using namespace mirefell::ai;

namespace {

using story::detail::fetchOrThrow;
using story::detail::seriesIdOf;

// The description field of each worldbuilding kind.
store::Field<std::optional<QString>>& descriptionOf(MagicSystem& r) { return r.systemDescription; }
store::Field<std::optional<QString>>& descriptionOf(Culture& r) { return r.cultureDescription; }
store::Field<std::optional<QString>>& descriptionOf(Religion& r) { return r.religionDescription; }
store::Field<std::optional<QString>>& descriptionOf(Faction& r) { return r.factionDescription; }
store::Field<std::optional<QString>>& descriptionOf(GeographicRegion& r) { return r.regionDescription; }
store::Field<std::optional<QString>>& descriptionOf(HistoricalEra& r) { return r.eraDescription; }
store::Field<std::optional<QString>>& descriptionOf(Technology& r) { return r.technologyDescription; }
// Lore keeps its text in the summary field, so this overload lets the generic worldbuilding code
// treat it like the other kinds. Like its siblings it returns a reference to the record's own
// field: assigning through the result changes the record.
store::Field<std::optional<QString>>& descriptionOf(WorldLore& r) { return r.summary; }

// Lore goes by title and the other kinds by name. Being a plain function, this overload is
// preferred to the template below when the argument is a WorldLore.
QString keyOf(const WorldLore& r) { return r.title(); }
template <class T>
QString keyOf(const T& r)
{
    return r.name();
}

// An absent text and a zero-length one count the same. Nothing is trimmed, so a text of one space
// counts as content.
bool emptyText(const std::optional<QString>& text) { return !text || text->isEmpty(); }

// Texts compare as the author reads them: canonically equivalent spellings (a precomposed letter,
// or the letter and its combining mark) are the same text; letter case counts.
QString canonicalText(const QString& text) { return text.normalized(QString::NormalizationForm_C); }
// The direct comparison comes first, so equal strings skip the normalization. The letter e
// followed by U+0301 equals the single letter U+00E9 through the second test.
bool sameText(const QString& a, const QString& b) { return a == b || canonicalText(a) == canonicalText(b); }
// Two absent texts are the same, while an absent and a present one differ even when the present
// one is empty. Code that wants those two treated alike has to ask emptyText first, as the merges
// below do.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b ? sameText(*a, *b) : a.has_value() == b.has_value();
}
// The same, letter case aside (the default lower-case mapping, whatever the locale).
bool sameLowered(const QString& a, const QString& b) { return sameText(a.toLower(), b.toLower()); }

// Keeps the existing items and their order, and puts additions at the end. Letter case counts:
// with "Brave" recorded, "brave" is appended too. Each addition is checked against the growing
// list, so an item repeated within the additions goes in once.
void appendMissing(QStringList& list, const std::optional<QStringList>& additions)
{
    if (!additions)
        return;
    for (const QString& item : *additions)
        if (std::none_of(list.begin(), list.end(), [&](const QString& known) { return sameText(known, item); }))
            list << item;
}

} // namespace

// ---- the queue and its scope ----------------------------------------------------------------

AIProposalReviewService::AIProposalReviewService(QObject* parent) : QObject(parent) {}

// Stores the ids and nothing more. The lookups resolve the scope from them each time, so a change
// shows at the next check, while proposals already queued keep the annotation they were given
// under the former scope.
void AIProposalReviewService::setScope(const std::optional<QString>& documentId, const std::optional<QString>& seriesId)
{
    m_documentId = documentId;
    m_seriesId = seriesId;
}

// Takes over the whole list and emits even when it equals the old one. The other methods edit a
// copy and hand it in here, so listeners get one signal per change.
void AIProposalReviewService::setPendingProposals(std::vector<AIProposal> value)
{
    m_pendingProposals = std::move(value);
    emit pendingProposalsChanged();
}

void AIProposalReviewService::queue(const std::vector<AIProposal>& proposals)
{
    // An empty batch leaves the list alone and emits nothing.
    if (proposals.empty())
        return;
    // Each reply's proposals wait after the ones already waiting, in the parser's order; an
    // older card about the same thing stays until the author acts on it.
    std::vector<AIProposal> list = m_pendingProposals;
    // Each proposal is checked against the recorded story bible, not against the rest of its batch
    // or the cards already waiting. Two proposals for the same untracked profile therefore both
    // come out as new_; acceptance checks again and catches the second.
    const auto annotated = annotateParsedProposals(proposals);
    list.insert(list.end(), annotated.begin(), annotated.end());
    setPendingProposals(std::move(list));
}

StoryScopeContext AIProposalReviewService::resolveScope(store::ModelContext& context) const
{
    // Resolved on each call, with nothing cached. The code that uses the result runs inside a try
    // block, either its own or its caller's, so a new caller needs one as well.
    return ChatStoryScope::resolve(context, m_documentId, m_seriesId);
}

// Tells whether at least one proposed item is missing from the existing list, letter case aside.
// With "The Fire" recorded, proposing "the fire" gives false, and proposing "the fire" and "Flood"
// gives true. An absent or empty proposal adds nothing.
bool AIProposalReviewService::listHasNewItems(const std::optional<QStringList>& proposed, const QStringList& existing)
{
    if (!proposed || proposed->isEmpty())
        return false;
    // The existing items are lower-cased and normalized once into a set, so each proposed item
    // costs one hash lookup. Both sides must go through the same two steps, or equal items would
    // miss each other.
    QSet<QString> lowered;
    for (const QString& item : existing)
        lowered.insert(canonicalText(item.toLower()));
    for (const QString& item : *proposed)
        if (!lowered.contains(canonicalText(item.toLower())))
            return true;
    return false;
}


// ---- review checks --------------------------------------------------------------------------

template <class T>
std::vector<T*> AIProposalReviewService::fetchInScope() const
{
    // Having no store and failing to read it both give an empty list, which callers cannot tell
    // from a story bible without such records. The review checks built on this therefore do not
    // throw on a failed read; they find no match.
    if (!m_context)
        return {};
    try {
        const StoryScopeContext scope = resolveScope(*m_context);
        std::vector<T*> kept;
        // All records of the kind are fetched and then filtered by scope, keeping the fetch order.
        // The searches below return the first match, so that order decides between two records of
        // the same name.
        for (T* r : fetchOrThrow<T>(*m_context))
            if (scope.matches(r->documentId(), seriesIdOf(*r)))
                kept.push_back(r);
        return kept;
    } catch (...) {
        return {};
    }
}

// Finds by name, or by title for lore, ignoring letter case but not spaces or punctuation: "iron
// guild" finds "Iron Guild" but not "Iron-Guild". Returns null when nothing matches, which callers
// must test before use.
template <class T>
T* AIProposalReviewService::findExistingNamed(const QString& name) const
{
    for (T* r : fetchInScope<T>())
        if (sameLowered(keyOf(*r), name))
            return r;
    return nullptr;
}

// Narrows the candidates to the proposal's entity type before matching, so profiles of different
// types can share a name without being taken for each other.
std::vector<EntityProfile*> AIProposalReviewService::fetchProfiles(EntityType type) const
{
    std::vector<EntityProfile*> kept;
    for (EntityProfile* p : fetchInScope<EntityProfile>())
        if (p->type() == type)
            kept.push_back(p);
    return kept;
}

TimelineEvent* AIProposalReviewService::findExistingTimelineEvent(const QString& title) const
{
    for (TimelineEvent* e : fetchInScope<TimelineEvent>())
        if (sameLowered(e->title(), title))
            return e;
    return nullptr;
}

// Returns the title as recorded, not as proposed: asked for "the siege" it may answer "The Siege",
// and that spelling goes into the review message.
std::optional<QString> AIProposalReviewService::findDuplicateTimelineEvent(const QString& title) const
{
    if (TimelineEvent* e = findExistingTimelineEvent(title))
        return e->title();
    return std::nullopt;
}

namespace {

// Calls `f` with the existing record of a worldbuilding proposal's kind (nullptr when none).
template <class Finder, class F>
auto withExistingWorldbuilding(const Finder& finder, WorldbuildingElementType type, const QString& name, F&& f)
{
    // Each case calls `f` with a different record type, so `f` has to be generic. The return type
    // is deduced, so `f` must give the same type for all of them or this will not compile.
    switch (type) {
    case WorldbuildingElementType::magic: return f(finder.template operator()<MagicSystem>(name));
    case WorldbuildingElementType::culture: return f(finder.template operator()<Culture>(name));
    case WorldbuildingElementType::religion: return f(finder.template operator()<Religion>(name));
    case WorldbuildingElementType::faction: return f(finder.template operator()<Faction>(name));
    case WorldbuildingElementType::geography: return f(finder.template operator()<GeographicRegion>(name));
    case WorldbuildingElementType::era: return f(finder.template operator()<HistoricalEra>(name));
    case WorldbuildingElementType::technology: return f(finder.template operator()<Technology>(name));
    case WorldbuildingElementType::lore: return f(finder.template operator()<WorldLore>(name));
    }
    // Reached by a value outside the enumerators. The cast gives the null pointer a concrete
    // record type so that the generic `f` can be called; it then takes its "nothing found" path.
    return f(static_cast<MagicSystem*>(nullptr));
}

} // namespace

std::optional<QString> AIProposalReviewService::findDuplicateWorldbuilding(const QString& name, WorldbuildingElementType type) const
{
    // The record type appears only as the template argument and cannot be deduced from the name,
    // which is why withExistingWorldbuilding spells the call out as `template operator()`.
    const auto finder = [this]<class T>(const QString& n) { return findExistingNamed<T>(n); };
    // The return type is written out because the two returns, nullopt and a QString, would
    // otherwise deduce different types.
    return withExistingWorldbuilding(finder, type, name, [](auto* record) -> std::optional<QString> {
        if (!record)
            return std::nullopt;
        return keyOf(*record);
    });
}

// A proposal has new content when no record of that name exists, or when it brings a description
// and the record has none. If both have a description the answer is false even where the texts
// differ, and the proposal is then annotated as matching the existing entry.
bool AIProposalReviewService::worldbuildingProposalHasNewContent(const WorldbuildingProposal& proposal) const
{
    const auto finder = [this]<class T>(const QString& n) { return findExistingNamed<T>(n); };
    return withExistingWorldbuilding(finder, proposal.elementType, proposal.name, [&](auto* record) {
        if (!record)
            return true;
        if (emptyText(proposal.description))
            return false;
        return emptyText(descriptionOf(*record)());
    });
}

// Looks for gaps the proposal would fill: a field the event lacks, or a cause or consequence not
// yet listed. A different value for a field already recorded is not new content; an event with a
// story date gains nothing from a proposal with another date.
bool AIProposalReviewService::timelineProposalHasNewContent(const TimelineEventProposal& proposal) const
{
    TimelineEvent* event = findExistingTimelineEvent(proposal.title);
    if (!event)
        return true;
    if (!emptyText(proposal.description) && emptyText(event->eventDescription()))
        return true;
    if (proposal.storyDate && !event->storyDate())
        return true;
    if (proposal.duration && !event->duration())
        return true;
    if (proposal.chapterNumber && !event->chapterNumber())
        return true;
    if (proposal.sourceText && !event->textSnippet())
        return true;
    if (listHasNewItems(proposal.causes, event->causes()))
        return true;
    return listHasNewItems(proposal.consequences, event->consequences());
}

// Takes a profile of whatever entity type, the first in scope with that name. Store failures are
// not caught here, so callers wrap the call in a try block and decide what a failure means.
EntityProfile* AIProposalReviewService::findRelationshipEndpoint(const QString& name, store::ModelContext& context) const
{
    const StoryScopeContext scope = resolveScope(context);
    for (EntityProfile* p : fetchOrThrow<EntityProfile>(context))
        if (scope.matches(p->documentId(), seriesIdOf(*p)) && sameLowered(p->name(), name))
            return p;
    return nullptr;
}

bool AIProposalReviewService::countRelationship(EntityProfile* source, EntityProfile* target, RelationshipType type,
                                             store::ModelContext& context) const
{
    // The type is compared in its raw form, which is how the record exposes it. The same two
    // profiles joined by another relationship type do not count.
    const QString raw = toRaw(type);
    const QString a = source->id();
    const QString b = target->id();
    auto count = context.count<EntityRelationship>([&](const EntityRelationship& r) {
        // A relationship may have lost an end; it is passed over, as there is no id to compare.
        const EntityProfile* s = r.sourceProfile();
        const EntityProfile* t = r.targetProfile();
        if (!s || !t || r.relationshipTypeRaw() != raw)
            return false;
        // Direction is ignored: a recorded link from Ann to Bob also matches a proposal from Bob
        // to Ann of the same type. Ends are compared by id, not by name.
        return (s->id() == a && t->id() == b) || (s->id() == b && t->id() == a);
    });
    // A count that could not be made reads as no such relationship.
    return count && *count > 0;
}

bool AIProposalReviewService::relationshipProposalAlreadyExists(const RelationshipProposal& proposal) const
{
    // Each end is the profile of exactly that name that belongs to the open book (with none open,
    // to no book); the story scope is not consulted, so a series-bible profile is not an end here.
    if (!m_context)
        return false;
    try {
        const auto profiles = fetchOrThrow<EntityProfile>(*m_context);
        const auto endNamed = [&](const QString& name) -> EntityProfile* {
            for (EntityProfile* p : profiles)
                if (p->documentId() == m_documentId && sameText(p->name(), name))
                    return p;
            return nullptr;
        };
        EntityProfile* source = endNamed(proposal.sourceEntityName);
        EntityProfile* target = endNamed(proposal.targetEntityName);
        // Without both ends there is no pair to look up. Names must match in letter case here, so
        // a proposal for "ann" is not marked when the profile is "Ann", although acceptance, which
        // ignores case, can still report the duplicate.
        if (!source || !target)
            return false;
        return countRelationship(source, target, proposal.relationshipType, *m_context);
    } catch (...) {
        return false;
    }
}

// ---- annotation -----------------------------------------------------------------------------

std::vector<AIProposal> AIProposalReviewService::annotateParsedProposals(const std::vector<AIProposal>& proposals) const
{
    std::vector<AIProposal> annotated;
    // One result per proposal in the same order; nothing is dropped, so callers can rely on the
    // parser's order.
    annotated.reserve(proposals.size());
    for (const auto& p : proposals)
        annotated.push_back(annotateProposalForReview(p));
    return annotated;
}

AIProposal AIProposalReviewService::annotateProposalForReview(const AIProposal& proposal) const
{
    // The work is done on a copy. Where a branch below returns early, because the payload is
    // absent or nothing matched, the copy still carries the review state it arrived with.
    AIProposal result = proposal;
    switch (proposal.type) {
    case AIProposalType::profile: {
        if (!proposal.profileProposal)
            return result;
        const auto& payload = *proposal.profileProposal;
        const auto review = AIProfileMatcher::classify(payload, fetchProfiles(payload.entityType));
        switch (review.kind) {
        case AIProposalReviewKind::Case::identical:
            result.reviewState = AIProposalReviewState::identicalExisting;
            result.reviewExistingName = review.existingName;
            result.reviewMessage = QStringLiteral("Matches existing profile ") + review.existingName + QLatin1Char('.');
            break;
        case AIProposalReviewKind::Case::additive:
            result.reviewState = AIProposalReviewState::additiveUpdate;
            result.reviewExistingName = review.existingName;
            result.reviewMessage = QStringLiteral("Adds new details to existing profile ") + review.existingName
                + QLatin1Char('.');
            break;
        case AIProposalReviewKind::Case::conflicting:
            result.reviewState = AIProposalReviewState::conflictingExisting;
            result.reviewExistingName = review.existingName;
            result.reviewMessage = review.reason;
            break;
        // A profile without a match is explicitly set to new_, which is what makes it count as
        // ready. Events, relationships and worldbuilding entries without a match keep the state
        // they came with.
        case AIProposalReviewKind::Case::unique:
            result.reviewState = AIProposalReviewState::new_;
            break;
        }
        return result;
    }
    case AIProposalType::timelineEvent: {
        if (!proposal.timelineEventProposal)
            return result;
        const auto title = findDuplicateTimelineEvent(proposal.timelineEventProposal->title);
        if (!title)
            return result;
        result.reviewExistingName = *title;
        // A match is known to exist at this point, so the check answers only whether the proposal
        // adds something to it.
        if (timelineProposalHasNewContent(*proposal.timelineEventProposal)) {
            result.reviewState = AIProposalReviewState::additiveUpdate;
            result.reviewMessage = QStringLiteral("Adds details to existing event ") + *title + QLatin1Char('.');
        } else {
            result.reviewState = AIProposalReviewState::identicalExisting;
            result.reviewMessage = QStringLiteral("Matches existing event ") + *title + QLatin1Char('.');
        }
        return result;
    }
    case AIProposalType::relationship: {
        if (!proposal.relationshipProposal)
            return result;
        const auto& payload = *proposal.relationshipProposal;
        if (relationshipProposalAlreadyExists(payload)) {
            result.reviewState = AIProposalReviewState::identicalExisting;
            result.reviewExistingName = payload.sourceEntityName + QStringLiteral(" \u2192 ") + payload.targetEntityName;
            result.reviewMessage = QStringLiteral("This relationship already exists.");
        }
        return result;
    }
    case AIProposalType::worldbuilding: {
        if (!proposal.worldbuildingProposal)
            return result;
        const auto& payload = *proposal.worldbuildingProposal;
        const auto name = findDuplicateWorldbuilding(payload.name, payload.elementType);
        if (!name)
            return result;
        result.reviewExistingName = *name;
        if (worldbuildingProposalHasNewContent(payload)) {
            result.reviewState = AIProposalReviewState::additiveUpdate;
            result.reviewMessage = QStringLiteral("Adds details to existing worldbuilding entry ") + *name + QLatin1Char('.');
        } else {
            result.reviewState = AIProposalReviewState::identicalExisting;
            result.reviewMessage = QStringLiteral("Matches existing worldbuilding entry ") + *name + QLatin1Char('.');
        }
        return result;
    }
    // Story memory is not compared with the entries already recorded; a proposal with its payload
    // counts as new.
    case AIProposalType::storyMemory:
        if (proposal.storyMemoryProposal)
            result.reviewState = AIProposalReviewState::new_;
        return result;
    }
    return result;
}

// ---- acceptance -----------------------------------------------------------------------------

ProposalAcceptResult AIProposalReviewService::acceptProposalWithCheck(const AIProposal& proposal)
{
    // The checks below run against the records as they stand now and pay no heed to the stored
    // review state, since other proposals may have been saved after the annotation. A duplicate or
    // conflict returns before anything is inserted, and the proposal stays in the list.
    if (!m_context)
        return ProposalAcceptResult::error();
    switch (proposal.type) {
    case AIProposalType::profile: {
        if (!proposal.profileProposal)
            return ProposalAcceptResult::error();
        const auto review = AIProfileMatcher::classify(*proposal.profileProposal,
                                                       fetchProfiles(proposal.profileProposal->entityType));
        // An identical match has nothing to add, an additive one could be merged, and a
        // conflicting one carries its reason along. Leaving the switch through `break` means no
        // match was found, and the proposal goes on to insertion.
        if (review.kind == AIProposalReviewKind::Case::identical)
            return ProposalAcceptResult::duplicateIdentical(review.existingName);
        if (review.kind == AIProposalReviewKind::Case::additive)
            return ProposalAcceptResult::duplicate(review.existingName);
        if (review.kind == AIProposalReviewKind::Case::conflicting)
            return ProposalAcceptResult::conflicting(review.existingName, review.reason);
        break;
    }
    case AIProposalType::timelineEvent: {
        if (!proposal.timelineEventProposal)
            return ProposalAcceptResult::error();
        // The recorded title is returned in both cases; the result kind tells the caller whether a
        // merge would bring anything.
        if (const auto name = findDuplicateTimelineEvent(proposal.timelineEventProposal->title)) {
            return timelineProposalHasNewContent(*proposal.timelineEventProposal)
                ? ProposalAcceptResult::duplicate(*name)
                : ProposalAcceptResult::duplicateIdentical(*name);
        }
        break;
    }
    case AIProposalType::worldbuilding: {
        if (!proposal.worldbuildingProposal)
            return ProposalAcceptResult::error();
        const auto& payload = *proposal.worldbuildingProposal;
        if (const auto name = findDuplicateWorldbuilding(payload.name, payload.elementType)) {
            return worldbuildingProposalHasNewContent(payload) ? ProposalAcceptResult::duplicate(*name)
                                                               : ProposalAcceptResult::duplicateIdentical(*name);
        }
        break;
    }
    case AIProposalType::relationship: {
        if (!proposal.relationshipProposal)
            return ProposalAcceptResult::error();
        // The ends as acceptance finds them (in the story scope, letter case aside); a failed
        // lookup is left to the insertion, which looks again.
        const auto& payload = *proposal.relationshipProposal;
        EntityProfile* source = nullptr;
        EntityProfile* target = nullptr;
        try {
            source = findRelationshipEndpoint(payload.sourceEntityName, *m_context);
            target = findRelationshipEndpoint(payload.targetEntityName, *m_context);
        } catch (...) {
            source = target = nullptr;
        }
        // Both ends must exist before a duplicate is possible. If one is missing, the proposal
        // falls through to insertProposal, which creates it.
        if (source && target && countRelationship(source, target, payload.relationshipType, *m_context))
            return ProposalAcceptResult::duplicate(payload.sourceEntityName + QStringLiteral(" \u2192 ")
                                                   + payload.targetEntityName);
        break;
    }
    case AIProposalType::storyMemory:
        if (!proposal.storyMemoryProposal)
            return ProposalAcceptResult::error();
        break;
    }
    return insertProposal(proposal, *m_context) ? ProposalAcceptResult::success() : ProposalAcceptResult::error();
}

bool AIProposalReviewService::forceAcceptProposal(const AIProposal& proposal)
{
    if (!m_context)
        return false;
    // Skips the duplicate and conflict checks, so a second record of the same name can be created.
    // A missing payload or a failed save still gives false.
    return insertProposal(proposal, *m_context);
}

bool AIProposalReviewService::insertProposal(const AIProposal& proposal, store::ModelContext& context)
{
    // The scope is settled before anything is inserted, so a failure here needs no clean-up.
    StoryScopeContext scope;
    try {
        scope = resolveScope(context);
    } catch (...) {
        return false;
    }
    const std::optional<QString> d = scope.documentId;
    // A record is tied to the document or to the series, not both. With a document in scope the
    // series pointer is null; with a series alone, `d` is empty and `s` points to the series.
    WritingSeries* s = d ? nullptr : scope.series;
    std::vector<store::Record*> inserted;
    // Hands the record over to the context and remembers the raw pointer for the roll-back below.
    // Records created in this method must go through here, or a failed save would leave them
    // behind. The pointer is returned so that a new profile can serve as a relationship's end.
    auto keep = [&](auto record) {
        auto* raw = context.insert(std::move(record));
        inserted.push_back(raw);
        return raw;
    };

    switch (proposal.type) {
    case AIProposalType::profile: {
        // As in the other cases, the payload is checked before the first insertion, so returning
        // here leaves nothing to undo.
        if (!proposal.profileProposal)
            return false;
        auto profile = toEntityProfile(*proposal.profileProposal, d);
        profile->series = s;
        keep(std::move(profile));
        break;
    }
    case AIProposalType::timelineEvent: {
        if (!proposal.timelineEventProposal)
            return false;
        const auto& payload = *proposal.timelineEventProposal;
        auto event = toTimelineEvent(payload, d);
        event->series = s;
        // The participant and place names stay unlinked: the story bible gains no profile the
        // author did not accept, and no name is tied to a profile on a guess.
        keep(std::move(event));
        break;
    }
    case AIProposalType::relationship: {
        if (!proposal.relationshipProposal)
            return false;
        const auto& payload = *proposal.relationshipProposal;
        EntityProfile* source = nullptr;
        EntityProfile* target = nullptr;
        try {
            // Both lookups come before either insertion. If the second one fails, no new profile
            // for the first end has been created yet.
            source = findRelationshipEndpoint(payload.sourceEntityName, context);
            target = findRelationshipEndpoint(payload.targetEntityName, context);
        } catch (...) {
            return false;
        }
        // An end the story bible lacks is created as a character profile with just its name and
        // place in the scope, because the relationship needs two profiles to point to.
        if (!source) {
            auto profile = std::make_unique<EntityProfile>(EntityType::character, payload.sourceEntityName, d);
            profile->series = s;
            source = keep(std::move(profile));
        }
        if (!target) {
            auto profile = std::make_unique<EntityProfile>(EntityType::character, payload.targetEntityName, d);
            profile->series = s;
            target = keep(std::move(profile));
        }
        // Built after both ends have been found or inserted, since it takes pointers to them. A
        // proposal without a confidence is stored with 0.8.
        auto relationship = std::make_unique<EntityRelationship>(source, target, payload.relationshipType,
                                                                 payload.customType, payload.description,
                                                                 payload.isBidirectional, payload.confidence.value_or(0.8), d);
        relationship->series = s;
        keep(std::move(relationship));
        break;
    }
    case AIProposalType::worldbuilding: {
        if (!proposal.worldbuildingProposal)
            return false;
        const auto& payload = *proposal.worldbuildingProposal;
        // The empty type_identity argument carries the record type, so the lambda can be called
        // normally with T deduced from it.
        auto make = [&]<class T>(std::type_identity<T>) {
            auto record = std::make_unique<T>();
            // Lore has a title where the other kinds have a name. `if constexpr` drops the branch
            // that does not apply, which would otherwise fail to compile for a type without that
            // field.
            if constexpr (std::is_same_v<T, WorldLore>)
                record->title = payload.name;
            else
                record->name = payload.name;
            descriptionOf(*record) = payload.description;
            record->documentId = d;
            record->series = s;
            keep(std::move(record));
        };
        switch (payload.elementType) {
        case WorldbuildingElementType::magic: make(std::type_identity<MagicSystem>{}); break;
        case WorldbuildingElementType::culture: make(std::type_identity<Culture>{}); break;
        case WorldbuildingElementType::religion: make(std::type_identity<Religion>{}); break;
        case WorldbuildingElementType::faction: make(std::type_identity<Faction>{}); break;
        case WorldbuildingElementType::geography: make(std::type_identity<GeographicRegion>{}); break;
        case WorldbuildingElementType::era: make(std::type_identity<HistoricalEra>{}); break;
        case WorldbuildingElementType::technology: make(std::type_identity<Technology>{}); break;
        case WorldbuildingElementType::lore: make(std::type_identity<WorldLore>{}); break;
        }
        break;
    }
    case AIProposalType::storyMemory: {
        if (!proposal.storyMemoryProposal)
            return false;
        const auto& payload = *proposal.storyMemoryProposal;
        // Unless a branch below changes them, the entry gets manuscript scope and the current
        // document.
        StoryMemoryScope entryScope = StoryMemoryScope::manuscript;
        std::optional<QString> documentId = d;
        std::optional<QString> seriesId;
        // An explicit series scope holds even while a document is open: the document id is
        // cleared, and the series id comes from the resolved scope or, if that has none, from the
        // one given to setScope.
        if (payload.scope == StoryMemoryScope::series) {
            entryScope = StoryMemoryScope::series;
            documentId.reset();
            seriesId = scope.seriesId ? scope.seriesId : m_seriesId;
        } else if (!payload.scope && scope.seriesId && !scope.documentId) {
            // With no scope in the proposal, the entry goes to the series when a series but no
            // document is in scope. With both present this is skipped and the entry stays with the
            // document.
            entryScope = StoryMemoryScope::series;
            documentId.reset();
            seriesId = scope.seriesId;
        }
        keep(std::make_unique<StoryMemoryEntry>(entryScope, documentId, seriesId, payload.category, payload.title,
                                                payload.body, StoryMemorySource::aiSuggested, payload.isPinned));
        break;
    }
    }
    // On failure the inserted records are removed last to first. For a relationship with two new
    // ends the order was source, target, relationship, so the relationship goes before the
    // profiles it points to. The proposal stays pending and can be tried again.
    if (!context.save()) {
        // Nothing of a failed acceptance may linger to be saved later as a duplicate.
        for (auto it = inserted.rbegin(); it != inserted.rend(); ++it)
            context.remove(*it);
        return false;
    }
    // Comes after the successful save, so a proposal leaves the list only once its record is
    // stored.
    removeProposal(proposal);
    return true;
}

void AIProposalReviewService::removeProposal(const AIProposal& proposal)
{
    auto list = m_pendingProposals;
    // Matches by id, not by content, so another card about the same thing stays. The change signal
    // is emitted even if no proposal had that id.
    std::erase_if(list, [&](const AIProposal& p) { return p.id == proposal.id; });
    setPendingProposals(std::move(list));
}

void AIProposalReviewService::clearAllProposals()
{
    // Reset before the list is replaced, so that listeners reacting to the one signal already see
    // both the empty list and the zero count.
    m_unreadableProposalCount = 0;
    setPendingProposals({});
}

void AIProposalReviewService::setUnreadableProposalCount(qint64 count)
{
    // Negative counts become 0 before the comparison: passing -3 while the count is 0 changes
    // nothing and emits nothing.
    count = std::max<qint64>(0, count);
    if (count == m_unreadableProposalCount)
        return;
    m_unreadableProposalCount = count;
    // The count shares the list's signal, so listeners refresh both from one place.
    emit pendingProposalsChanged();
}

qint64 AIProposalReviewService::readyProposalCount() const
{
    return std::count_if(m_pendingProposals.begin(), m_pendingProposals.end(),
                         [](const AIProposal& p) { return p.reviewState == AIProposalReviewState::new_; });
}

qint64 AIProposalReviewService::reviewProposalCount() const
{
    // Whatever is not new_ counts as needing review. With five pending and two of them new_, this
    // gives three.
    return qint64(m_pendingProposals.size()) - readyProposalCount();
}

qint64 AIProposalReviewService::proposalCount(AIProposalType type) const
{
    return std::count_if(m_pendingProposals.begin(), m_pendingProposals.end(),
                         [type](const AIProposal& p) { return p.type == type; });
}

qint64 AIProposalReviewService::acceptAllReadyProposals()
{
    // The ready proposals are copied first, because each acceptance replaces m_pendingProposals
    // and would invalidate an iterator into it.
    std::vector<AIProposal> ready;
    for (const auto& p : m_pendingProposals)
        if (p.reviewState == AIProposalReviewState::new_)
            ready.push_back(p);
    qint64 accepted = 0;
    // Each proposal is checked again just before insertion. If two of them name the same new
    // profile, the first is saved and the second then meets it as an existing record; it is not
    // counted and stays pending.
    for (const auto& p : ready)
        if (acceptProposalWithCheck(p) == ProposalAcceptResult::success())
            ++accepted;
    return accepted;
}

// ---- merging --------------------------------------------------------------------------------

void AIProposalReviewService::mergeDescription(std::optional<QString>& existing, const std::optional<QString>& addition)
{
    // An empty addition leaves the text alone, an empty text takes the addition whole, and equal
    // texts stay single. Otherwise the addition follows after a blank line: "Old" and "New" become
    // "Old", an empty line, "New".
    if (emptyText(addition))
        return;
    if (emptyText(existing)) {
        existing = addition;
        return;
    }
    if (sameText(*existing, *addition))
        return;
    existing = *existing + QStringLiteral("\n\n") + *addition;
}

bool AIProposalReviewService::updateExistingWithProposal(const AIProposal& proposal)
{
    if (!m_context)
        return false;
    // These two kinds are not merged into an existing record; they are inserted as a new one, with
    // the same effect as forceAcceptProposal.
    if (proposal.type == AIProposalType::relationship || proposal.type == AIProposalType::storyMemory) {
        if ((proposal.type == AIProposalType::relationship && !proposal.relationshipProposal)
            || (proposal.type == AIProposalType::storyMemory && !proposal.storyMemoryProposal))
            return false;
        return insertProposal(proposal, *m_context);
    }
    store::Record* record = nullptr;
    // Holds the record's values from before the merge, while `record` points to the live object.
    // Both must be set before leaving a branch below for the failed save to be undone.
    std::unique_ptr<store::Record> before;
    // Must run before the first change to the record. The copy is taken ahead of the new
    // updatedAt, so that undoing the merge also restores the old time.
    auto stamp = [&](auto* r) {
        before = r->copy();
        r->updatedAt = QDateTime::currentDateTimeUtc();
    };
    if (proposal.type == AIProposalType::profile) {
        if (!proposal.profileProposal)
            return false;
        const auto& p = *proposal.profileProposal;
        // The match is looked up afresh, so a profile deleted or renamed since the annotation
        // gives false instead of a stale target.
        const auto match = AIProfileMatcher::findMatchingProfile(p.name, p.entityType, fetchProfiles(p.entityType));
        if (!match || !match->profile)
            return false;
        EntityProfile* profile = match->profile;
        // The snapshot comes before the first assignment; a field changed earlier would survive
        // the undo.
        before = profile->copy();
        record = profile;
        if (p.aliases) {
            QStringList aliases = profile->aliases();
            appendMissing(aliases, p.aliases);
            profile->setAliases(aliases);
        }
        // An empty description is filled from the proposal, and a different one is extended after
        // a blank line, so the author's own text is kept.
        if (emptyText(profile->manualDescription()))
            profile->manualDescription = p.description;
        else if (!emptyText(p.description) && !sameText(*p.description, *profile->manualDescription()))
            profile->manualDescription = *profile->manualDescription() + QStringLiteral("\n\n") + *p.description;
        // A status is taken over only while the profile is still active; another recorded status
        // is left as it is.
        if (p.status && profile->status() == EntityStatus::active)
            profile->setStatus(*p.status);
        // The role fills a gap and does not replace one already recorded.
        if (!profile->role() && p.role)
            profile->setRole(p.role);
        // Here the proposed value replaces the recorded one instead of being appended or skipped.
        // Merging a proposal that was reported as conflicting therefore settles the matter in the
        // proposal's favour.
        if (!emptyText(p.sexGender) && !sameText(p.sexGender, profile->sexGender()))
            profile->sexGender = p.sexGender;
        if (!emptyText(p.appearance)) {
            // The details are edited in a local copy, started empty if the profile had none, and
            // handed back through setPhysical. Changing the copy alone would not reach the
            // profile.
            CharacterPhysical physical = profile->physical().value_or(CharacterPhysical{});
            if (emptyText(physical.appearance))
                physical.appearance = p.appearance;
            else if (!sameText(*physical.appearance, *p.appearance))
                physical.appearance = *physical.appearance + QLatin1Char('\n') + *p.appearance;
            profile->setPhysical(physical);
        }
        if (p.traits || p.motivations || p.personality) {
            CharacterPersonality personality = profile->personality().value_or(CharacterPersonality{});
            if (p.traits) {
                QStringList traits = personality.traits.value_or(QStringList{});
                appendMissing(traits, p.traits);
                personality.traits = traits;
            }
            if (p.motivations) {
                QStringList motivations = personality.motivations.value_or(QStringList{});
                appendMissing(motivations, p.motivations);
                personality.motivations = motivations;
            }
            profile->setPersonality(personality);
        }
        if (!emptyText(p.background)) {
            // Same pattern as the physical details: copy, extend, set back. The proposal's
            // background is stored as the backstory.
            CharacterBackground background = profile->background().value_or(CharacterBackground{});
            if (emptyText(background.backstory))
                background.backstory = p.background;
            else if (!sameText(*background.backstory, *p.background))
                background.backstory = *background.backstory + QStringLiteral("\n\n") + *p.background;
            profile->setBackground(background);
        }
        // Runs after the fields above have been merged, so that it works from their final values.
        profile->calculateCompleteness();
        profile->updatedAt = QDateTime::currentDateTimeUtc();
    } else if (proposal.type == AIProposalType::timelineEvent) {
        if (!proposal.timelineEventProposal)
            return false;
        const auto& p = *proposal.timelineEventProposal;
        TimelineEvent* event = findExistingTimelineEvent(p.title);
        if (!event)
            return false;
        // Taken once the event is known to exist and before its fields change, as the undo
        // requires.
        stamp(event);
        record = event;
        if (emptyText(event->eventDescription()))
            event->eventDescription = p.description;
        else if (!emptyText(p.description) && !sameText(*p.description, *event->eventDescription()))
            event->eventDescription = *event->eventDescription() + QStringLiteral("\n\n") + *p.description;
        // The date, duration, chapter number and snippet each fill a gap only. These are the same
        // gaps timelineProposalHasNewContent looks for.
        if (!event->storyDate() && p.storyDate)
            event->storyDate = p.storyDate;
        if (!event->duration() && p.duration)
            event->duration = p.duration;
        if (!event->chapterNumber() && p.chapterNumber)
            event->chapterNumber = qint64(*p.chapterNumber);
        if (!event->textSnippet() && p.sourceText)
            event->textSnippet = p.sourceText;
        // The complete list is written back, recorded causes first and then those not yet present.
        if (p.causes) {
            QStringList causes = event->causes();
            appendMissing(causes, p.causes);
            event->setCauses(causes);
        }
        if (p.consequences) {
            QStringList consequences = event->consequences();
            appendMissing(consequences, p.consequences);
            event->setConsequences(consequences);
        }
    } else if (proposal.type == AIProposalType::worldbuilding) {
        if (!proposal.worldbuildingProposal)
            return false;
        const auto& p = *proposal.worldbuildingProposal;
        const auto finder = [this]<class T>(const QString& n) { return findExistingNamed<T>(n); };
        // The lambda names the base pointer as its return type, because `r` has a different record
        // type for each kind and the switch needs one common type.
        record = withExistingWorldbuilding(finder, p.elementType, p.name, [&](auto* r) -> store::Record* {
            if (!r)
                return nullptr;
            stamp(r);
            // mergeDescription works on a plain optional, not on a store field, so the text is
            // read out, merged and assigned back.
            std::optional<QString> description = descriptionOf(*r)();
            mergeDescription(description, p.description);
            descriptionOf(*r) = description;
            return r;
        });
        if (!record)
            return false;
    }
    // Covers a proposal type that none of the branches handled; without a record there is nothing
    // to save.
    if (!record)
        return false;
    // The undo copies the old values into the same object instead of replacing it, so pointers to
    // the record stay valid. The proposal also remains in the list after a failure.
    if (!m_context->save()) {
        // A merge that cannot be saved is undone, so it is not written later behind the
        // author's back.
        if (before)
            record->copyValues(*before);
        return false;
    }
    removeProposal(proposal);
    return true;
}

} // namespace mirefell::story
