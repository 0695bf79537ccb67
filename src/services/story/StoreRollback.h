#pragma once

// Makes a group of changes to the model store all-or-nothing. The context writes a save in one
// transaction, but a failed save leaves the changes pending in memory (and the next autosave
// would write them). An operation that must either take effect whole or not at all remembers
// each record before it first changes it and each record it inserts; when a later step or the
// save fails, rollback() puts the remembered values and links back and takes the inserted
// records out again, so neither memory nor the next save holds a partial result.

#include "platform/Expected.h"
#include "platform/store/StoreError.h"

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mirefell::store {
class ModelContext;
class Record;
class ToOneBase;
} // namespace mirefell::store

namespace mirefell::story {

class StoreRollback {
public:
    explicit StoreRollback(store::ModelContext& context);
    ~StoreRollback();
    StoreRollback(const StoreRollback&) = delete;
    StoreRollback& operator=(const StoreRollback&) = delete;

    // Remembers the record's stored values and to-one links as they are now; only the first
    // call for a record counts. Null is ignored.
    void keep(store::Record* record);
    template <class Range>
    void keepAll(const Range& records)
    {
        for (auto* record : records)
            keep(record);
    }
    // A record the operation inserted: taken out again by rollback().
    template <class T>
    T* inserted(T* record)
    {
        noteInserted(record);
        return record;
    }

    // Saves the context; when the save fails, rolls back and passes the error on.
    Expected<void, store::StoreError> save();
    // Puts every remembered record back and removes the inserted ones. A record that had no
    // unsaved changes when it was remembered is back to its saved state and no longer counts as
    // changed, so the next autosave does not write it again. Afterwards nothing is remembered.
    void rollback();
    // Forgets everything remembered (after a successful save).
    void commit();

private:
    struct Kept {
        store::Record* record;
        std::unique_ptr<store::Record> values;
        std::vector<std::pair<store::ToOneBase*, store::Record*>> links;
        std::vector<qint64> linkKeys; // each link's stored key, to tell a link put back exactly
        bool hadChanges = false;      // unsaved changes from before the operation
    };
    void noteInserted(store::Record* record);

    store::ModelContext& m_context;
    std::vector<Kept> m_kept;
    std::unordered_set<const store::Record*> m_keptSet;
    std::vector<store::Record*> m_inserted;
};

} // namespace mirefell::story
