/*
 * Supplies the per-kind rules for moving and copying story records between scopes, and builds the
 * service's templates for a fixed set of kinds. A preview or transfer call makes a short-lived
 * engine over the service's store context, and the engine asks the kind's TransferTraits for its
 * label, search key and same-record test. If the transfer goes ahead, a move calls the traits'
 * assign and a copy calls their makeCopy. Kinds built on LabelledTraits come back from there to
 * ScopeTransferService::makeCopy, which calls assign and keepKindText in turn, while relationships
 * go through relationshipCopy. Copies are handed back uninserted; the engine does the inserting
 * and saving.
 */
#include "services/story/ScopeTransferService.h"

#include "platform/Uuid.h"
#include "services/story/ScopeTransferEngine.h"

namespace mirefell::story {

namespace {

// An absent text stays absent, so it equals another absent text but no present one, not even an
// empty one.
std::optional<QString> normalizedCustomType(const EntityRelationship& relationship)
{
    const auto& custom = relationship.customType();
    return custom ? std::optional<QString>(normalizedScopeLabel(*custom)) : std::nullopt;
}

} // namespace

namespace detail {

// What each kind decides for itself; the rest is the engine's.

template <>
struct TransferTraits<EntityProfile> : LabelledTraits<EntityProfile, &EntityProfile::name> {
    // A profile conflicts only with one of the same stored type text.
    static bool sameRecord(const EntityProfile& candidate, const EntityProfile& profile, const QString& key)
    {
        // The key is the profile's own name, already normalized by searchKey, so only the
        // candidate's name is normalized here. An empty name never gets this far, because
        // searchKey then gives no key and the search is skipped.
        return sameCanonicalText(candidate.typeRaw(), profile.typeRaw()) && normalizedScopeLabel(candidate.name()) == key;
    }
    static void assign(const Destination& destination, EntityProfile& profile)
    {
        // All three links are overwritten together, so none from the former scope survives a move
        // or is carried into a copy.
        profile.documentId = destination.documentId();
        profile.manuscript = destination.book();
        profile.series = destination.series();
    }
    // The type through its typed view, so a type text that names no kind becomes "character".
    static void keepKindText(EntityProfile& copy, const EntityProfile& source) { copy.typeRaw = toRaw(source.type()); }
};

// Inherits the title-only match and the empty keepKindText, but replaces assign, because the
// inherited one does not set the manuscript link. The replacement works by name hiding, so callers
// must go through TransferTraits rather than LabelledTraits.
template <>
struct TransferTraits<TimelineEvent> : LabelledTraits<TimelineEvent, &TimelineEvent::title> {
    // The stored type text is kept exactly, even one that names no event type.
    static void assign(const Destination& destination, TimelineEvent& event)
    {
        event.documentId = destination.documentId();
        event.manuscript = destination.book();
        event.series = destination.series();
    }
};

// Does not build on LabelledTraits, so each member the engine calls has to be written out here.
// There is no keepKindText, since this makeCopy bypasses ScopeTransferService::makeCopy.
template <>
struct TransferTraits<EntityRelationship> {
    static QString label(const EntityRelationship& relationship)
    {
        return relationship.sourceName() + QStringLiteral(" → ") + relationship.targetName();
    }
    // A relationship has no name: the search always runs.
    static std::optional<QString> searchKey(const EntityRelationship&) { return QString(); }
    static bool sameRecord(const EntityRelationship& candidate, const EntityRelationship& relationship, const QString&)
    {
        return matchesDuplicateSemantics(candidate, relationship);
    }
    static void assign(const Destination& destination, EntityRelationship& relationship)
    {
        relationship.documentId = destination.documentId();
        relationship.series = destination.series();
    }
    static ScopeTransferResult<std::unique_ptr<EntityRelationship>> makeCopy(const EntityRelationship& source,
                                                                            const Destination& destination)
    {
        // Checked before anything is built, so the engine returns the error with nothing inserted
        // and nothing to save. A move does not come through here and works with an end missing.
        if (!source.sourceProfile() || !source.targetProfile())
            return Unexpected(failure(EntityRelationshipScopeTransferError::missingEndpointProfile));
        return relationshipCopy(source, source.sourceProfile(), source.targetProfile(), destination);
    }
};

// The kind text a worldbuilding copy takes through its typed view: the five kinds whose
// initializer is given the typed value store the fallback case for a text that names none; the
// others keep the stored text as it is.
template <class T>
void copyKindText(T&, const T&)
{
}
// These specializations must stay ahead of the first use that would instantiate the general, empty
// version for the same kind.
template <>
void copyKindText(MagicSystem& copy, const MagicSystem& source)
{
    // Replaces the text that store::copyOf has already put in the copy, so it has to run after it.
    copy.sourceType = source.sourceType();
}
template <>
void copyKindText(Culture& copy, const Culture& source)
{
    copy.governmentType = source.governmentType();
}
template <>
void copyKindText(WorldLore& copy, const WorldLore& source)
{
    copy.loreType = source.loreType();
}
template <>
void copyKindText(Language& copy, const Language& source)
{
    copy.family = source.family();
}
template <>
void copyKindText(Species& copy, const Species& source)
{
    copy.type = source.type();
}

// Hides the empty keepKindText of LabelledTraits; makeCopy looks the name up through
// TransferTraits and so finds this one.
template <class T, auto LabelField>
struct WorldbuildingTraits : LabelledTraits<T, LabelField> {
    static void keepKindText(T& copy, const T& source) { copyKindText(copy, source); }
};

// The second argument names the member that serves as label and match key: title for WorldLore,
// name for the other ten.
#define MIREFELL_WORLDBUILDING_TRAITS(Type, label) \
    template <>                                    \
    struct TransferTraits<Type> : WorldbuildingTraits<Type, &Type::label> {};
MIREFELL_WORLDBUILDING_TRAITS(WorldSetting, name)
MIREFELL_WORLDBUILDING_TRAITS(MagicSystem, name)
MIREFELL_WORLDBUILDING_TRAITS(Culture, name)
MIREFELL_WORLDBUILDING_TRAITS(Religion, name)
MIREFELL_WORLDBUILDING_TRAITS(Faction, name)
MIREFELL_WORLDBUILDING_TRAITS(GeographicRegion, name)
MIREFELL_WORLDBUILDING_TRAITS(HistoricalEra, name)
MIREFELL_WORLDBUILDING_TRAITS(Technology, name)
MIREFELL_WORLDBUILDING_TRAITS(WorldLore, title)
MIREFELL_WORLDBUILDING_TRAITS(Language, name)
MIREFELL_WORLDBUILDING_TRAITS(Species, name)
#undef MIREFELL_WORLDBUILDING_TRAITS

std::unique_ptr<EntityRelationship> relationshipCopy(const EntityRelationship& relationship, EntityProfile* source,
                                                     EntityProfile* target, const Destination& destination)
{
    // The ends are parameters because series duplication passes the copied profiles rather than
    // the ones the original links. The values are listed one by one, so a field added to
    // EntityRelationship reaches the copy only if it is added here too.
    auto copy = std::make_unique<EntityRelationship>(source, target, relationship.relationshipType(),
                                                     relationship.customType(), relationship.relationshipDescription(),
                                                     relationship.bidirectional(), relationship.confidence(),
                                                     destination.documentId());
    copy->startChapter = relationship.startChapter();
    copy->endChapter = relationship.endChapter();
    copy->isVerified = relationship.isVerified();
    // The constructor was given only the document id. Without the series link, a copy made for a
    // series bible would not count as belonging to it.
    copy->series = destination.series();
    return copy;
}

} // namespace detail

bool matchesDuplicateSemantics(const EntityRelationship& a, const EntityRelationship& b)
{
    const EntityProfile* as = a.sourceProfile();
    const EntityProfile* at = a.targetProfile();
    const EntityProfile* bs = b.sourceProfile();
    const EntityProfile* bt = b.targetProfile();
    // A relationship lacking an end matches nothing, not even one lacking the same end.
    if (!as || !at || !bs || !bt)
        return false;
    // Direction is ignored even for one-way links: with equal types, 1 → 2 matches both 1 → 2 and
    // 2 → 1.
    const bool sameEnds = (as->id() == bs->id() && at->id() == bt->id()) || (as->id() == bt->id() && at->id() == bs->id());
    // Once the stored types match, looking at the type of `a` alone is enough to decide whether
    // the custom text counts.
    if (!sameEnds || !sameCanonicalText(a.relationshipTypeRaw(), b.relationshipTypeRaw()))
        return false;
    // The custom text names the link only for a custom type; any other type may still carry the
    // text it had before its type was changed, which the author no longer sees.
    return a.relationshipType() != RelationshipType::custom || normalizedCustomType(a) == normalizedCustomType(b);
}

// The mode is ignored because the preview is the same for both: a copy into the scope where the
// record already lies is reported as a no-op too.
template <class T>
ScopeTransferResult<WorldbuildingScopeTransferPreview> ScopeTransferService::previewTransfer(
    const T& record, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination& to) const
{
    return detail::ScopeTransferEngine<T>(modelContext).preview(record, to);
}

// Success may still carry null, so callers need to test the pointer as well as the result. Any
// resolution but keepExisting goes ahead and leaves the conflicting record untouched.
template <class T>
ScopeTransferResult<T*> ScopeTransferService::transfer(T& record, WorldbuildingScopeTransferMode mode,
                                                       const WorldbuildingScopeTransferDestination& to,
                                                       WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return detail::ScopeTransferEngine<T>(modelContext).transfer(record, mode, to, conflictResolution);
}

// The entries must not be null, as each is dereferenced. Later records are checked against earlier
// transfers: copying two cultures named "Oak" with keepExisting into a bible without one gives a
// copy for the first and null for the second. On failure only the error comes back, not the
// results gathered so far.
template <class T>
ScopeTransferResult<std::vector<T*>> ScopeTransferService::transferAll(
    const std::vector<T*>& records, WorldbuildingScopeTransferMode mode, const WorldbuildingScopeTransferDestination& to,
    WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return detail::ScopeTransferEngine<T>(modelContext).transferAll(records, mode, to, conflictResolution);
}

template <class T>
std::unique_ptr<T> ScopeTransferService::makeCopy(const T& source, const WorldbuildingScopeTransferDestination& to)
{
    // Every stored value is carried over as stored (lists and sections byte for byte, references
    // unchanged); then the identity, dates and scope of the copy.
    auto copy = store::copyOf(source);
    // Read once, so the creation and update dates are identical.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Replaces the id brought over from the source. The conflict search skips candidates with the
    // record's own id, so a shared id would hide the copy from it.
    copy->id = Uuid::make();
    copy->createdAt = now;
    copy->updatedAt = now;
    detail::TransferTraits<T>::assign(to, *copy);
    detail::TransferTraits<T>::keepKindText(*copy, source);
    return copy;
}

// The template bodies are visible only in this source, so other sources can link only against the
// kinds instantiated below. A new kind needs its TransferTraits above and a line in this list.
#define MIREFELL_SCOPE_TRANSFER(Type)                                                                                \
    template ScopeTransferResult<WorldbuildingScopeTransferPreview> ScopeTransferService::previewTransfer(          \
        const Type&, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination&) const;            \
    template ScopeTransferResult<Type*> ScopeTransferService::transfer(                                              \
        Type&, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination&,                         \
        WorldbuildingScopeTransferConflictResolution) const;                                                         \
    template ScopeTransferResult<std::vector<Type*>> ScopeTransferService::transferAll(                              \
        const std::vector<Type*>&, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination&,     \
        WorldbuildingScopeTransferConflictResolution) const;
#define MIREFELL_SCOPE_TRANSFER_AND_COPY(Type) \
    MIREFELL_SCOPE_TRANSFER(Type)              \
    template std::unique_ptr<Type> ScopeTransferService::makeCopy(const Type&, const WorldbuildingScopeTransferDestination&);
// Leaves out makeCopy, whose body needs the keepKindText that relationships do not have.
MIREFELL_SCOPE_TRANSFER(EntityRelationship)
MIREFELL_SCOPE_TRANSFER_AND_COPY(EntityProfile)
MIREFELL_SCOPE_TRANSFER_AND_COPY(TimelineEvent)
MIREFELL_SCOPE_TRANSFER_AND_COPY(WorldSetting)
MIREFELL_SCOPE_TRANSFER_AND_COPY(MagicSystem)
MIREFELL_SCOPE_TRANSFER_AND_COPY(Culture)
MIREFELL_SCOPE_TRANSFER_AND_COPY(Religion)
MIREFELL_SCOPE_TRANSFER_AND_COPY(Faction)
MIREFELL_SCOPE_TRANSFER_AND_COPY(GeographicRegion)
MIREFELL_SCOPE_TRANSFER_AND_COPY(HistoricalEra)
MIREFELL_SCOPE_TRANSFER_AND_COPY(Technology)
MIREFELL_SCOPE_TRANSFER_AND_COPY(WorldLore)
MIREFELL_SCOPE_TRANSFER_AND_COPY(Language)
MIREFELL_SCOPE_TRANSFER_AND_COPY(Species)
#undef MIREFELL_SCOPE_TRANSFER_AND_COPY
#undef MIREFELL_SCOPE_TRANSFER

} // namespace mirefell::story
