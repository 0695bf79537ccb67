/*
 * Supplies the per-kind parts of a scope transfer for eleven worldbuilding types and hands the
 * work itself to ScopeTransferEngine. Preview, transfer and batch calls each build an engine on
 * the service's model context and return its result, so the service keeps no state between calls.
 * The traits specialised here name a kind's label field and lead back to makeCopy, which builds a
 * copy without inserting it. The templates are defined in this source file, so the instantiations
 * at its end decide which types other files can link against.
 */
#include "services/story/WorldbuildingScopeTransferService.h"

#include "services/story/ScopeTransferEngine.h"

namespace mirefell::story {

namespace detail {

// The kind text a copy takes through its typed view: the five kinds whose initializer is given
// the typed value store the fallback case for a text that names none; the others keep the
// stored text as it is.
template <class T>
void copyKindText(T&, const T&)
{
}
// This and the next four specialisations must be declared before makeCopy is instantiated for
// their types, since a specialisation that follows its first use is ill-formed. Reading the typed
// value and assigning it writes the kind through the typed view.
template <>
void copyKindText(MagicSystem& copy, const MagicSystem& source)
{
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

template <class T, auto LabelField>
struct WorldbuildingTraits : LabelledTraits<T, LabelField> {
    // Wraps the finished copy as a success; this copy step has no failure of its own to report.
    static ScopeTransferResult<std::unique_ptr<T>> makeCopy(const T& source, const Destination& destination)
    {
        return WorldbuildingScopeTransferService::makeCopy(source, destination);
    }
};

// Takes a type and the member that holds its label: WorldLore passes title, the other ten pass
// name. These specialisations have to come before the instantiations at the end, which use the
// engine for each type.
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

} // namespace detail

// The mode has no name because it is not passed on: for one record and destination, copy and move
// get the same preview.
template <class T>
ScopeTransferResult<WorldbuildingScopeTransferPreview> WorldbuildingScopeTransferService::previewTransfer(
    const T& record, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination& to) const
{
    return detail::ScopeTransferEngine<T>(modelContext).preview(record, to);
}

template <class T>
ScopeTransferResult<T*> WorldbuildingScopeTransferService::transfer(
    T& record, WorldbuildingScopeTransferMode mode, const WorldbuildingScopeTransferDestination& to,
    WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return detail::ScopeTransferEngine<T>(modelContext).transfer(record, mode, to, conflictResolution);
}

// The whole list goes to the engine in one call. Looping over transfer instead would save record
// by record, and a failure midway could no longer undo the earlier ones.
template <class T>
ScopeTransferResult<std::vector<T*>> WorldbuildingScopeTransferService::transferAll(
    const std::vector<T*>& records, WorldbuildingScopeTransferMode mode, const WorldbuildingScopeTransferDestination& to,
    WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return detail::ScopeTransferEngine<T>(modelContext).transferAll(records, mode, to, conflictResolution);
}

template <class T>
std::unique_ptr<T> WorldbuildingScopeTransferService::makeCopy(const T& source,
                                                               const WorldbuildingScopeTransferDestination& to)
{
    // Every stored value is carried over as stored (lists and sections byte for byte, references
    // unchanged); then the identity, dates and scope of the copy.
    auto copy = detail::freshCopy(source, to);
    // For the five specialised kinds this is the exception to carrying text over as stored: a text
    // that names no kind becomes the fallback case in the copy.
    detail::copyKindText(*copy, source);
    // series() is null for a book, so the copy gets the series of a bible destination and none for
    // a book. A record with both a document id and a series would lie exactly in neither scope.
    copy->series = to.series();
    return copy;
}

// Other files see only the declarations, so each type needs all four instantiations; a call with a
// type not listed compiles but does not link. They must follow the template definitions. A new
// kind needs a line here and one in the traits list above.
#define MIREFELL_WORLDBUILDING_TRANSFER(Type)                                                                        \
    template ScopeTransferResult<WorldbuildingScopeTransferPreview> WorldbuildingScopeTransferService::previewTransfer( \
        const Type&, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination&) const;            \
    template ScopeTransferResult<Type*> WorldbuildingScopeTransferService::transfer(                                 \
        Type&, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination&,                         \
        WorldbuildingScopeTransferConflictResolution) const;                                                         \
    template ScopeTransferResult<std::vector<Type*>> WorldbuildingScopeTransferService::transferAll(                 \
        const std::vector<Type*>&, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination&,     \
        WorldbuildingScopeTransferConflictResolution) const;                                                         \
    template std::unique_ptr<Type> WorldbuildingScopeTransferService::makeCopy(                                      \
        const Type&, const WorldbuildingScopeTransferDestination&);
MIREFELL_WORLDBUILDING_TRANSFER(WorldSetting)
MIREFELL_WORLDBUILDING_TRANSFER(MagicSystem)
MIREFELL_WORLDBUILDING_TRANSFER(Culture)
MIREFELL_WORLDBUILDING_TRANSFER(Religion)
MIREFELL_WORLDBUILDING_TRANSFER(Faction)
MIREFELL_WORLDBUILDING_TRANSFER(GeographicRegion)
MIREFELL_WORLDBUILDING_TRANSFER(HistoricalEra)
MIREFELL_WORLDBUILDING_TRANSFER(Technology)
MIREFELL_WORLDBUILDING_TRANSFER(WorldLore)
MIREFELL_WORLDBUILDING_TRANSFER(Language)
MIREFELL_WORLDBUILDING_TRANSFER(Species)
#undef MIREFELL_WORLDBUILDING_TRANSFER

} // namespace mirefell::story
