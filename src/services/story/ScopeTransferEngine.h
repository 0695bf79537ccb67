#pragma once

// The one preview-and-transfer protocol of every transferable record kind, written once over a
// traits type per kind (its label, its same-record test, how a move re-scopes it and how a copy is
// built). Included by the transfer service and series duplication only.
//
// A transfer's changes are staged into a StoreRollback before they are saved, so a refused save
// puts the record back as it was rather than leaving a change the author was told failed pending
// for the next save.

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/ScopeTransferService.h"
#include "services/story/StoreRollback.h"
#include "services/story/StoryRecordFetch.h"

#include <memory>
#include <vector>

namespace mirefell::story::detail {

using Destination = WorldbuildingScopeTransferDestination;
using Mode = WorldbuildingScopeTransferMode;
using Resolution = WorldbuildingScopeTransferConflictResolution;
using Preview = WorldbuildingScopeTransferPreview;

template <class T>
struct TransferTraits;

// Whether a record with these scope ids is listed under the destination (a series bible also
// lists records that carry a document id and point at the series).
inline bool belongsToDestination(const std::optional<QString>& itemDocumentId,
                                 const std::optional<QString>& itemSeriesId, const Destination& destination)
{
    if (destination.isSeriesBible())
        return itemSeriesId && itemSeriesId == destination.seriesId();
    return itemDocumentId == destination.documentId();
}

template <class T>
bool liesExactlyIn(const T& record, const Destination& destination)
{
    if (destination.isSeriesBible())
        return !record.documentId() && record.series() && record.series()->id() == destination.series()->id();
    return record.documentId() == destination.documentId() && !record.series();
}

inline ScopeTransferFailure failure(WorldbuildingScopeTransferError e) { return {e}; }
inline ScopeTransferFailure failure(EntityRelationshipScopeTransferError e) { return {e}; }
inline ScopeTransferFailure failure(const store::StoreError& e) { return {e}; }

// A relationship copy between `source` and `target` in the destination, with the other values of
// `relationship`.
std::unique_ptr<EntityRelationship> relationshipCopy(const EntityRelationship& relationship, EntityProfile* source,
                                                     EntityProfile* target, const Destination& destination);

template <class T>
class ScopeTransferEngine {
public:
    using Traits = TransferTraits<T>;

    explicit ScopeTransferEngine(store::ModelContext& context) : m_context(context) {}

    ScopeTransferResult<std::optional<QString>> conflictLabel(const T& record, const Destination& destination) const
    {
        if (!destination.isSeriesBible() && !destination.documentId())
            return Unexpected(failure(WorldbuildingScopeTransferError::manuscriptMissingDocumentID));
        const std::optional<QString> key = Traits::searchKey(record);
        if (!key)
            return std::optional<QString>();
        const auto all = m_context.fetch<T>();
        if (!all)
            return Unexpected(failure(all.error()));
        for (const T* candidate : *all) {
            if (candidate->id() == record.id() || !Traits::sameRecord(*candidate, record, *key))
                continue;
            if (belongsToDestination(candidate->documentId(), seriesIdOf(*candidate), destination))
                return std::optional<QString>(Traits::label(*candidate));
        }
        return std::optional<QString>();
    }

    ScopeTransferResult<Preview> preview(const T& record, const Destination& destination) const
    {
        if (!destination.isSeriesBible() && !destination.documentId())
            return Unexpected(failure(WorldbuildingScopeTransferError::manuscriptMissingDocumentID));
        const auto found = conflictLabel(record, destination);
        if (!found)
            return Unexpected(found.error());
        Preview preview{destination.label(), liesExactlyIn(record, destination), std::nullopt};
        if (*found && !preview.isNoOp)
            preview.conflict = WorldbuildingScopeTransferConflict{Traits::label(record), **found, destination.label()};
        return preview;
    }

    // Carries out the transfer in the context without saving. Gives the record itself (no-op or
    // move), the inserted copy, or null for a conflict kept as it is; `changed` tells whether
    // anything needs saving.
    ScopeTransferResult<T*> stage(T& record, Mode mode, const Destination& destination, Resolution resolution,
                                  StoreRollback& rollback, bool& changed) const
    {
        const auto previewed = preview(record, destination);
        if (!previewed)
            return Unexpected(previewed.error());
        if (previewed->isNoOp)
            return &record;
        if (previewed->conflict && resolution == Resolution::keepExisting)
            return static_cast<T*>(nullptr);
        return apply(record, mode, destination, rollback, changed);
    }

    // The change itself, once the preview allows it.
    ScopeTransferResult<T*> apply(T& record, Mode mode, const Destination& destination, StoreRollback& rollback,
                                  bool& changed) const
    {
        if (mode == Mode::copy) {
            auto copy = Traits::makeCopy(record, destination);
            if (!copy)
                return Unexpected(copy.error());
            T* inserted = rollback.inserted(m_context.insert(std::move(*copy)));
            changed = true;
            return inserted;
        }
        rollback.keep(&record);
        Traits::assign(destination, record);
        record.updatedAt = QDateTime::currentDateTimeUtc();
        changed = true;
        return &record;
    }

    ScopeTransferResult<T*> transfer(T& record, Mode mode, const Destination& destination, Resolution resolution) const
    {
        StoreRollback rollback(m_context);
        bool changed = false;
        const auto result = stage(record, mode, destination, resolution, rollback, changed);
        if (!result || !changed)
            return result;
        if (const auto saved = rollback.save(); !saved)
            return Unexpected(failure(saved.error()));
        return result;
    }

    // One transfer per record, each saved on its own, in order; the first failure ends the batch
    // and leaves the records before it transferred. Gives each record's result in order.
    ScopeTransferResult<std::vector<T*>> transferAll(const std::vector<T*>& records, Mode mode,
                                                     const Destination& destination, Resolution resolution) const
    {
        std::vector<T*> results;
        results.reserve(records.size());
        for (T* record : records) {
            const auto result = transfer(*record, mode, destination, resolution);
            if (!result)
                return Unexpected(result.error());
            results.push_back(*result);
        }
        return results;
    }

private:
    store::ModelContext& m_context;
};

// Kinds compared by their label alone (worldbuilding records, timeline events).
template <class T, auto LabelField>
struct LabelledTraits {
    static QString label(const T& record) { return (record.*LabelField)(); }
    static std::optional<QString> searchKey(const T& record)
    {
        const QString key = normalizedScopeLabel(label(record));
        return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    }
    static bool sameRecord(const T& candidate, const T&, const QString& key)
    {
        return normalizedScopeLabel(label(candidate)) == key;
    }
    static void assign(const Destination& destination, T& record)
    {
        record.series = destination.series();
        record.documentId = destination.documentId();
    }
    // A copy keeps every stored value as stored unless its kind says otherwise.
    static void keepKindText(T&, const T&) {}
    static ScopeTransferResult<std::unique_ptr<T>> makeCopy(const T& source, const Destination& destination)
    {
        return ScopeTransferService::makeCopy(source, destination);
    }
};

} // namespace mirefell::story::detail
