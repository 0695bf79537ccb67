#pragma once

#include "platform/Expected.h"
#include "platform/store/Record.h"
#include "platform/store/StoreError.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>
#include <unordered_map>

namespace mirefell::store {

class Database;
class ModelContainer;

enum class SortOrder { Forward, Reverse };

// One sort key of a fetch: a three-way comparison of two records.
template <class T>
struct SortDescriptor {
    std::function<int(const T&, const T&)> compare;
};

namespace detail {
template <class V>
int compareValues(const V& a, const V& b)
{
    if constexpr (Optional<V>::value) {
        if (!a || !b)
            return a ? 1 : (b ? -1 : 0); // absent first
        return compareValues(*a, *b);
    } else if constexpr (std::is_same_v<V, QString>) {
        return QString::compare(a, b);
    } else {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}
} // namespace detail

// Sorts by a stored field: sortBy(&Chapter::order), sortBy(&Chapter::createdAt, SortOrder::Reverse).
template <class T, class V, class R>
SortDescriptor<T> sortBy(Field<V> R::*member, SortOrder order = SortOrder::Forward)
{
    static_assert(std::is_base_of_v<R, T>);
    return {[member, order](const T& a, const T& b) {
        const int c = detail::compareValues((a.*member)(), (b.*member)());
        return order == SortOrder::Forward ? c : -c;
    }};
}
template <class T, class V>
SortDescriptor<T> sortBy(Field<V> T::*member, SortOrder order = SortOrder::Forward)
{
    return sortBy<T, V, T>(member, order);
}
// Sorts by any key computed from a record.
template <class T, class K>
SortDescriptor<T> sortByKey(std::function<K(const T&)> key, SortOrder order = SortOrder::Forward)
{
    return {[key, order](const T& a, const T& b) {
        const int c = detail::compareValues(key(a), key(b));
        return order == SortOrder::Forward ? c : -c;
    }};
}

// What one save wrote: the record types and rows that changed.
struct SavedChanges {
    enum class Kind { Inserted, Updated, Deleted };
    struct Row {
        QString type;
        qint64 key = 0;
        QString id;
        Kind kind = Kind::Updated;
    };
    std::vector<Row> rows;
    QStringList types; // each changed type once, in order of first change

    bool contains(const QString& type) const { return types.contains(type); }
};

// The live records of one store. Holds one object per stored row (loaded per type on first use),
// owns every record inserted into it, tracks changes, applies delete rules and saves all pending
// changes in one transaction. Pending changes are also saved shortly after they are made.
class ModelContext : public QObject {
    Q_OBJECT
public:
    ~ModelContext() override;

    // Takes the record (and the records its own operations created with it) into the store;
    // it is written by the next save.
    template <class T>
    T* insert(std::unique_ptr<T> record)
    {
        T* raw = record.get();
        insertRecord(std::unique_ptr<Record>(std::move(record)));
        return raw;
    }
    template <class T, class... Args>
    T* create(Args&&... args)
    {
        return insert(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Deletes the record, cascading or nullifying along its lists as their rules say. The object
    // stays valid (isDeleted() is true) until the context goes.
    void remove(Record* record);

    // What one remove() did: the records it deleted (the record and its cascade) with their
    // flags and links, and the links of other records it cleared.
    struct RemovalNote {
        struct Removed {
            Record* record;
            std::uint8_t flags;
            std::vector<std::tuple<ToOneBase*, Record*, qint64>> links; // field, target, unresolved key
        };
        struct Cleared {
            ToOneBase* link;
            Record* target;
        };
        std::vector<Removed> removed;
        std::vector<Cleared> cleared;
    };
    // remove(), noting what it does so that undoRemoval() can take it back while the deletion
    // is not saved yet (a save that failed after it).
    RemovalNote removeNoting(Record* record);
    // Puts back every record and link of the note as it was before the removal. Nothing once the
    // deletion has been saved.
    void undoRemoval(const RemovalNote& note);

    // The records of type T that match `predicate`, sorted stably by `sort` (ties keep the order
    // in which records were stored or inserted). Unsaved inserts count; deleted records do not.
    template <class T>
    Expected<std::vector<T*>, StoreError> fetch(std::function<bool(const T&)> predicate = {},
                                                std::vector<SortDescriptor<T>> sort = {})
    {
        auto all = allRecords(T::staticType());
        if (!all)
            return Unexpected(all.error());
        std::vector<T*> result;
        for (Record* r : **all) {
            T* t = static_cast<T*>(r);
            if (!predicate || predicate(*t))
                result.push_back(t);
        }
        if (!sort.empty()) {
            // The sort itself is compiled once (sortStably), not for every record type in every
            // file that fetches one.
            std::vector<Record*> ordered(result.begin(), result.end());
            sortStably(ordered, [&sort](const Record& a, const Record& b) {
                for (const auto& d : sort) {
                    const int c = d.compare(static_cast<const T&>(a), static_cast<const T&>(b));
                    if (c != 0)
                        return c < 0;
                }
                return false;
            });
            for (std::size_t i = 0; i < ordered.size(); ++i)
                result[i] = static_cast<T*>(ordered[i]);
        }
        return result;
    }

    template <class T>
    Expected<qint64, StoreError> count(std::function<bool(const T&)> predicate = {})
    {
        auto all = allRecords(T::staticType());
        if (!all)
            return Unexpected(all.error());
        if (!predicate)
            return qint64((*all)->size());
        qint64 n = 0;
        for (Record* r : **all)
            n += predicate(*static_cast<T*>(r)) ? 1 : 0;
        return n;
    }

    bool hasChanges() const;
    // The record's values and links are back to what was last saved (a change taken back before
    // it was written): it no longer counts as updated. A pending insert or delete stays.
    void forgetUpdate(Record* record);
    // Writes every pending change in one transaction. On failure nothing is written, the error
    // is returned and the changes stay pending.
    Expected<void, StoreError> save();

    // Autosave delay after the first unsaved change; 0 turns autosaving off (tests).
    void setAutosaveInterval(int milliseconds);
    int autosaveInterval() const { return m_autosaveInterval; }

    // Loads the rows of a type if not loaded yet (fetch, count and lists do this themselves).
    Expected<void, StoreError> ensureLoaded(const RecordType& type);

signals:
    // After every successful save, once, naming what changed.
    void didSave(const mirefell::store::SavedChanges& changes);
    // Any save failed, the autosave's or one asked for directly; the changes stay pending.
    void saveFailed(const mirefell::store::StoreError& error);

private:
    friend class ModelContainer;
    friend class Record;
    friend class ToManyBase;
    ModelContext(Database* database, std::vector<const RecordType*> types, bool persistent);

    struct TypeState;
    TypeState* state(const RecordType& type);
    Expected<const std::vector<Record*>*, StoreError> allRecords(const RecordType& type);
    // std::stable_sort of `records` by `less`.
    static void sortStably(std::vector<Record*>& records, const std::function<bool(const Record&, const Record&)>& less);
    void insertRecord(std::unique_ptr<Record> record);
    void recordDidChange(Record* record);
    void scheduleAutosave();
    qint64 nextKey(TypeState& state);
    Expected<void, StoreError> writePending(SavedChanges& changes);
    StoreError statementError(StoreError::Code code, const QString& message, const SqliteError& e) const;

    Database* m_database;
    std::unordered_map<const RecordType*, std::unique_ptr<TypeState>> m_types;
    std::vector<std::unique_ptr<Record>> m_owned;
    std::vector<Record*> m_pendingInserts;
    std::vector<Record*> m_pendingUpdates;
    std::vector<Record*> m_pendingDeletes;
    QTimer m_autosave;
    int m_autosaveInterval = 1000;
    RemovalNote* m_removalNote = nullptr;
};

} // namespace mirefell::store

Q_DECLARE_METATYPE(mirefell::store::SavedChanges)
Q_DECLARE_METATYPE(mirefell::store::StoreError)
