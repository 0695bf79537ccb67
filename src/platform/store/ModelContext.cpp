/*
 * Keeps the records of one store as live objects and carries their changes to SQLite. Rows are
 * read a type at a time on first use, and their objects then sit in a per-type TypeState that
 * fetches, inserts and removals share. A change sets a pending flag on the record, appends it to a
 * pending list and starts the autosave timer; save() writes the lists in one transaction and
 * clears flags and lists after the COMMIT. The flag decides whether a record is written, as a list
 * may still hold records whose flag has gone. m_owned keeps the objects alive until the context is
 * destroyed, so the raw pointers held elsewhere here stay valid.
 */
#include "platform/store/ModelContext.h"

#include "platform/Check.h"
#include "platform/Logging.h"
#include "platform/store/Sqlite.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include <sqlite3.h>

namespace mirefell::store {

MIREFELL_LOG(lcStore, "Store")

namespace {
// Holds the integer key that nextKey() gives out at insertion. It is bound explicitly on INSERT,
// so SQLite never picks it.
constexpr const char* keyColumn = "_pk";

// The order of these names is a contract: ensureLoaded() reads and bindRow() binds by position in
// storedFields(). Stored field 0 is column 1 of the SELECT (column 0 is the key) and parameter 1
// of the INSERT and UPDATE.
QString columnList(const RecordType& type)
{
    QStringList names;
    for (int index : type.storedFields())
        names << quoteIdentifier(type.fields()[std::size_t(index)].name);
    return names.join(QStringLiteral(", "));
}
} // namespace

// What the context knows about one record type. The pointers do not own; m_owned does.
struct ModelContext::TypeState {
    const RecordType* type = nullptr;
    bool loaded = false;
    // Set while ensureLoaded() works on this type, so that types linking to each other in a circle
    // do not recurse without end.
    bool loading = false;
    std::vector<Record*> all; // stored rows in key order, then inserts in insertion order
    // Lets allRecords() skip its cleaning pass when nothing was removed. remove() raises it,
    // undoRemoval() lowers it.
    std::size_t deleted = 0;  // deleted records still in `all`
    // Also keeps deleted records, unlike `all`, which drops them at the next allRecords().
    std::unordered_map<qint64, Record*> byKey;
    // 0 means not asked yet; nextKey() then takes the start value from the table.
    qint64 nextKey = 0;
    // These three are prepared on first use by writePending() and reused by later saves.
    Statement insert;
    Statement update;
    Statement remove;
};

// `types` fixes what the store accepts: state() returns null for any other type, and reads of it
// fail with SchemaInvalid. The database is not owned and must outlive the context, whose prepared
// statements belong to it.
ModelContext::ModelContext(Database* database, std::vector<const RecordType*> types, bool persistent)
    : m_database(database)
{
    for (const RecordType* type : types) {
        auto s = std::make_unique<TypeState>();
        s->type = type;
        s->loaded = !persistent; // a new in-memory store has no rows to load
        m_types.emplace(type, std::move(s));
    }
    // Single shot, so the timer is idle after firing and the next change can start it again.
    m_autosave.setSingleShot(true);
    connect(&m_autosave, &QTimer::timeout, this, [this] {
        auto result = save();
        if (!result)
            qCWarning(lcStore).noquote() << "autosave failed:" << result.error().description();
    });
}

ModelContext::~ModelContext()
{
    // All records are marked before the first is destroyed, so the mark is already there on any
    // record that another one reaches while it goes.
    for (auto& record : m_owned)
        record->m_flags |= Record::TearingDown;
    // Cleared before the records, because the type states hold raw pointers to them. This also
    // finishes the prepared statements while the database is still open.
    m_types.clear();
    m_owned.clear();
}

ModelContext::TypeState* ModelContext::state(const RecordType& type)
{
    auto it = m_types.find(&type);
    return it == m_types.end() ? nullptr : it->second.get();
}

StoreError ModelContext::statementError(StoreError::Code code, const QString& message, const SqliteError& e) const
{
    return StoreError{code, message, e.message};
}

// ---- loading ------------------------------------------------------------------------------

Expected<void, StoreError> ModelContext::ensureLoaded(const RecordType& type)
{
    // Every read comes through here, every change through scheduleAutosave(): nothing in the
    // context is guarded, so all of it runs on the thread the context belongs to.
    MIREFELL_CHECK(thread() == QThread::currentThread());
    TypeState* s = state(type);
    if (!s)
        return Unexpected(StoreError{StoreError::Code::SchemaInvalid,
                                     tr("The record type %1 is not part of this store.").arg(type.name()), {}});
    if (s->loaded || s->loading)
        return {};

    // Linked types first, so each link finds its target object.
    s->loading = true;
    // A failure in a linked type ends this load too. The loading flag is taken back on each error
    // path, so a later call can try again instead of returning early as if the load had worked.
    for (int index : type.toOneFields()) {
        const RecordType* target = type.fields()[std::size_t(index)].target;
        if (target && target != &type) {
            auto loaded = ensureLoaded(*target);
            if (!loaded) {
                s->loading = false;
                return loaded;
            }
        }
    }

    // Started after the linked types are loaded, so the logged time covers this type alone.
    QElapsedTimer timer;
    timer.start();
    SqliteError error;
    // Ordering by key gives `all` its order, which fetches keep for ties and undoRemoval() relies
    // on for its binary search.
    Statement select = m_database->prepare(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                               .arg(quoteIdentifier(QString::fromLatin1(keyColumn)),
                                                    columnList(type), quoteIdentifier(type.name())),
                                           &error);
    if (!select.isValid()) {
        s->loading = false;
        return Unexpected(statementError(StoreError::Code::ReadFailed,
                                         tr("The stored %1 records could not be read.").arg(type.name()), error));
    }

    // A link read from a row whose target is looked up later, once all rows have objects. Row 3
    // may link to row 7 of the same type, which does not exist yet when row 3 is read.
    struct PendingLink {
        ToOneBase* field;
        qint64 key;
    };
    // Rows gather here and reach the shared state after the last one was read. An error halfway
    // destroys them and leaves `all`, `byKey` and m_owned untouched.
    std::vector<std::unique_ptr<Record>> rows;
    std::vector<PendingLink> links;
    const auto& stored = type.storedFields();
    while (select.step()) {
        // A row inserted (or deleted) by this context before the type was loaded already has
        // its object.
        const qint64 key = select.columnInt(0);
        // Example: a record is inserted with key 42 and saved before its type is first fetched.
        // The SELECT then returns row 42, and a second object for it would split later changes
        // between two copies.
        if (s->byKey.count(key))
            continue;
        std::unique_ptr<Record> record = type.make();
        // Stays set until the links are in place as well, and is cleared at the end of the load.
        record->m_flags |= Record::Loading;
        record->m_key = key;
        for (std::size_t c = 0; c < stored.size(); ++c) {
            FieldBase* f = record->m_fields[std::size_t(stored[c])];
            // Column 0 is the key, so stored field c sits in column c + 1.
            const int column = int(c) + 1;
            if (f->kind() == FieldKind::ToOne) {
                if (!select.isNull(column))
                    links.push_back({static_cast<ToOneBase*>(f), select.columnInt(column)});
            } else {
                static_cast<AttributeBase*>(f)->read(select, column);
            }
        }
        rows.push_back(std::move(record));
    }
    // step() returns false at the end of the rows and on an error alike; without this check a
    // broken read would pass for a short table.
    if (select.failed()) {
        s->loading = false;
        return Unexpected(statementError(StoreError::Code::ReadFailed,
                                         tr("The stored %1 records could not be read.").arg(type.name()),
                                         select.error()));
    }

    std::vector<Record*> all;
    all.reserve(rows.size() + s->all.size());
    for (auto& record : rows) {
        record->m_context = this;
        s->byKey.emplace(record->m_key, record.get());
        all.push_back(record.get());
        m_owned.push_back(std::move(record));
    }
    // Objects inserted before the load go behind the rows. Their keys were taken above the table's
    // highest, so with rows 1 to 41 and an insert 42 the list still runs in key order.
    all.insert(all.end(), s->all.begin(), s->all.end());
    s->all = std::move(all);
    // Must be set before the links are resolved, since that step can call ensureLoaded() for this
    // same type, which has to return at once.
    s->loaded = true;
    s->loading = false;

    for (const PendingLink& link : links) {
        const FieldInfo& info = type.fields()[std::size_t(link.field->index())];
        Record* target = nullptr;
        if (info.target) {
            if (info.target == &type)
                ensureLoaded(type);
            if (TypeState* t = state(*info.target)) {
                auto it = t->byKey.find(link.key);
                // A target removed in this context but still in the table counts as not found.
                if (it != t->byKey.end() && !it->second->isDeleted())
                    target = it->second;
            }
        }
        if (target)
            link.field->link(target, false);
        else
            link.field->m_unresolvedKey = link.key; // kept as stored, never rewritten by reading
    }
    for (Record* r : s->all)
        r->m_flags &= std::uint8_t(~Record::Loading);

    logTiming(lcStore(), "store.load", {{"type", type.name()}, {"rows", qlonglong(rows.size())},
                                        {"ms", double(timer.nsecsElapsed()) / 1e6}});
    return {};
}

void ModelContext::sortStably(std::vector<Record*>& records,
                              const std::function<bool(const Record&, const Record&)>& less)
{
    std::stable_sort(records.begin(), records.end(), [&less](const Record* a, const Record* b) { return less(*a, *b); });
}

// Returns a pointer to the live list, not a copy. A later insert, removal undo or cleaning pass
// changes that list, so callers should finish with it before making changes.
Expected<const std::vector<Record*>*, StoreError> ModelContext::allRecords(const RecordType& type)
{
    auto loaded = ensureLoaded(type);
    if (!loaded)
        return Unexpected(loaded.error());
    TypeState* s = state(type);
    // Removed records are dropped here in one pass instead of one by one in remove(), so a cascade
    // over 500 records costs a single sweep.
    if (s->deleted > 0) {
        s->all.erase(std::remove_if(s->all.begin(), s->all.end(), [](Record* r) { return r->isDeleted(); }),
                     s->all.end());
        s->deleted = 0;
    }
    return &s->all;
}

// ---- changes ------------------------------------------------------------------------------

qint64 ModelContext::nextKey(TypeState& s)
{
    // The table is asked once per type, then the counter runs in memory. With a highest stored key
    // of 41 the inserts get 42, 43 and so on; an empty table starts at 1. The key of an insert
    // that is removed again is not handed out twice by this context.
    if (s.nextKey == 0) {
        const auto max = m_database->queryInt(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                                  .arg(quoteIdentifier(QString::fromLatin1(keyColumn)),
                                                       quoteIdentifier(s.type->name())));
        s.nextKey = max.value_or(0) + 1;
    }
    return s.nextKey++;
}

void ModelContext::insertRecord(std::unique_ptr<Record> record)
{
    if (!record || record->m_context == this)
        return;
    // Checked in builds with assertions enabled; elsewhere it compiles to nothing, so callers have
    // to keep to it themselves.
    Q_ASSERT_X(!record->m_context, "ModelContext::insert", "the record belongs to another context");
    TypeState* s = state(record->recordType());
    if (!s) {
        // A store without this type (the empty store the application falls back to when no
        // other opens) keeps the record alive for its callers, outside the store: nothing of it
        // is kept or written.
        m_owned.push_back(std::move(record));
        return;
    }
    Record* r = record.get();
    r->m_context = this;
    // The key is fixed now and not at the save, so other records can store a link to this one
    // whatever order the rows are written in.
    r->m_key = nextKey(*s);
    r->m_flags |= Record::PendingInsert;
    m_pendingInserts.push_back(r);
    s->all.push_back(r);
    s->byKey.emplace(r->m_key, r);
    // Taken out first, then inserted after the parent through the same path, so records they
    // adopted themselves follow by recursion. `r` stays valid after the move below, as only the
    // owning pointer changes place.
    auto adopted = std::move(r->m_adopted);
    m_owned.push_back(std::move(record));
    for (auto& child : adopted)
        insertRecord(std::move(child));
    scheduleAutosave();
}

void ModelContext::recordDidChange(Record* record)
{
    // A pending insert needs no update entry: its INSERT binds the values the record has at save
    // time. The test also keeps a record from being listed twice, however often it changes.
    if (!(record->m_flags & (Record::PendingInsert | Record::PendingUpdate))) {
        record->m_flags |= Record::PendingUpdate;
        m_pendingUpdates.push_back(record);
    }
    scheduleAutosave();
}

void ModelContext::remove(Record* record)
{
    // The isDeleted() test also ends the recursion when cascades lead back to a record already
    // being removed.
    if (!record || record->m_context != this || record->isDeleted())
        return;
    const RecordType& type = record->recordType();
    // Every list must be complete before the rules run over it.
    for (int index : type.toManyFields()) {
        if (const RecordType* target = type.fields()[std::size_t(index)].target)
            ensureLoaded(*target);
    }
    // Noted before anything is changed, since the flags and links are altered below. Cascaded
    // children come through here as well and land in the same note, after their parent.
    if (m_removalNote) {
        RemovalNote::Removed removed{record, record->m_flags, {}};
        for (int index : type.toOneFields()) {
            auto* link = static_cast<ToOneBase*>(record->m_fields[std::size_t(index)]);
            removed.links.emplace_back(link, link->m_target, link->m_unresolvedKey);
        }
        m_removalNote->removed.push_back(std::move(removed));
    }
    // Set before the children are visited, so a cascade that comes back to this record stops at
    // the check above.
    record->m_flags |= Record::Deleted;

    for (int index : type.toManyFields()) {
        const FieldInfo& info = type.fields()[std::size_t(index)];
        auto* list = static_cast<ToManyBase*>(record->m_fields[std::size_t(index)]);
        // A copy, because removing a child or clearing its link takes it out of m_items while the
        // loop runs.
        const std::vector<Record*> children = list->m_items;
        for (Record* child : children) {
            if (info.rule == DeleteRule::Cascade) {
                remove(child);
            } else {
                // The child's own link field, found through inverseIndex, is what the table
                // stores. The list has no column, so clearing this link is what detaches the
                // child.
                auto* link = static_cast<ToOneBase*>(child->m_fields[std::size_t(info.inverseIndex)]);
                if (m_removalNote)
                    m_removalNote->cleared.push_back({link, record});
                link->setRecord(nullptr);
            }
        }
        list->m_items.clear();
    }
    // The record leaves the lists it was in.
    for (int index : type.toOneFields())
        static_cast<ToOneBase*>(record->m_fields[std::size_t(index)])->link(nullptr, false);

    if (TypeState* s = state(type))
        ++s->deleted; // stays in byKey, so a later load never makes a second object for its row
    // Never saved, so there is no row to delete. The record stays in m_pendingInserts without its
    // flag, and writePending() passes over it.
    if (record->m_flags & Record::PendingInsert) {
        record->m_flags &= std::uint8_t(~(Record::PendingInsert | Record::PendingUpdate));
    } else {
        record->m_flags &= std::uint8_t(~Record::PendingUpdate);
        record->m_flags |= Record::PendingDelete;
        m_pendingDeletes.push_back(record);
    }
    scheduleAutosave();
}

ModelContext::RemovalNote ModelContext::removeNoting(Record* record)
{
    RemovalNote note;
    // The member is how remove() and its recursion find the note. The previous value is put back
    // afterwards, so a plain remove() later notes nothing.
    RemovalNote* outer = std::exchange(m_removalNote, &note);
    remove(record);
    m_removalNote = outer;
    return note;
}

void ModelContext::undoRemoval(const RemovalNote& note)
{
    // The records first, in the order they went, so each is live again before links reach it.
    for (const RemovalNote::Removed& removed : note.removed) {
        Record* r = removed.record;
        // Saved meanwhile, or taken back already: the note no longer describes the record.
        if (!r->isDeleted() || !(r->m_flags & Record::PendingDelete || removed.flags & Record::PendingInsert))
            continue;
        // Taken off the delete list, or removing the record again later would list it twice.
        if (!(removed.flags & Record::PendingDelete))
            m_pendingDeletes.erase(std::remove(m_pendingDeletes.begin(), m_pendingDeletes.end(), r), m_pendingDeletes.end());
        // The noted flags predate the removal, so this clears Deleted and brings back a pending
        // insert or update.
        r->m_flags = removed.flags;
        // A save in between may have emptied the list, while otherwise the old entry is still
        // there. Adding it blindly would run the INSERT twice for one key.
        if ((r->m_flags & Record::PendingInsert)
            && std::find(m_pendingInserts.begin(), m_pendingInserts.end(), r) == m_pendingInserts.end())
            m_pendingInserts.push_back(r);
        if ((r->m_flags & Record::PendingUpdate)
            && std::find(m_pendingUpdates.begin(), m_pendingUpdates.end(), r) == m_pendingUpdates.end())
            m_pendingUpdates.push_back(r);
        if (TypeState* s = state(r->recordType())) {
            // Still in the list means no cleaning pass ran, so only the count is corrected.
            // Otherwise the record goes back by key: 3 returns between 2 and 4.
            const auto it = std::find(s->all.begin(), s->all.end(), r);
            if (it != s->all.end()) {
                if (s->deleted > 0)
                    --s->deleted;
            } else {
                // Keys grow with every insert, so the list stays in key order.
                const auto at = std::lower_bound(s->all.begin(), s->all.end(), r,
                                                 [](const Record* a, const Record* b) { return a->m_key < b->m_key; });
                s->all.insert(at, r);
            }
        }
    }
    for (const RemovalNote::Removed& removed : note.removed) {
        if (removed.record->isDeleted())
            continue;
        // Runs after all records are restored, since a cascaded child usually links to a parent
        // from the same note.
        for (const auto& [link, target, unresolvedKey] : removed.links) {
            link->link(target, false);
            link->m_unresolvedKey = unresolvedKey;
        }
    }
    // Links of surviving records that the removal had nullified. A pair is skipped if either end
    // is deleted by now.
    for (const RemovalNote::Cleared& cleared : note.cleared)
        if (!cleared.target->isDeleted() && !cleared.link->owner()->isDeleted())
            cleared.link->setRecord(cleared.target);
    scheduleAutosave();
}

bool ModelContext::hasChanges() const
{
    // Tests flags, not list sizes: a record inserted and removed before a save leaves an entry but
    // nothing to write, so save() opens no transaction.
    auto pending = [](const std::vector<Record*>& list, std::uint8_t flag) {
        return std::any_of(list.begin(), list.end(), [flag](Record* r) { return r->m_flags & flag; });
    };
    return pending(m_pendingInserts, Record::PendingInsert) || pending(m_pendingUpdates, Record::PendingUpdate)
        || pending(m_pendingDeletes, Record::PendingDelete);
}

void ModelContext::forgetUpdate(Record* record)
{
    if (!record || record->m_context != this || !(record->m_flags & Record::PendingUpdate)
        || (record->m_flags & (Record::PendingInsert | Record::PendingDelete)))
        return;
    record->m_flags &= std::uint8_t(~Record::PendingUpdate);
    // The entry has to go with the flag. Otherwise the next change would list the record a second
    // time and its row would be updated twice.
    m_pendingUpdates.erase(std::remove(m_pendingUpdates.begin(), m_pendingUpdates.end(), record),
                           m_pendingUpdates.end());
}

void ModelContext::setAutosaveInterval(int milliseconds)
{
    // A new positive interval applies from the next start; a timer already running keeps its old
    // delay. With 0 or less, pending changes wait for a direct save().
    m_autosaveInterval = milliseconds;
    if (milliseconds <= 0)
        m_autosave.stop();
}

void ModelContext::scheduleAutosave()
{
    MIREFELL_CHECK(thread() == QThread::currentThread());
    // Fires a fixed time after the first unsaved change, so steady typing still gets saved.
    if (m_autosaveInterval > 0 && !m_autosave.isActive())
        m_autosave.start(m_autosaveInterval);
}

// ---- saving -------------------------------------------------------------------------------

Expected<void, StoreError> ModelContext::save()
{
    MIREFELL_CHECK(thread() == QThread::currentThread());
    // Stopped first, as this save covers what the timer was waiting for. A failed save does not
    // start it again; the next change does.
    m_autosave.stop();
    if (!hasChanges())
        return {};
    QElapsedTimer timer;
    timer.start();

    SqliteError error;
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before any
    // row is written. No transaction is open if this fails, hence no ROLLBACK.
    if (!m_database->exec(QStringLiteral("BEGIN IMMEDIATE"), &error))
        return Unexpected(statementError(StoreError::Code::WriteFailed, tr("The changes could not be saved."), error));
    SavedChanges changes;
    auto written = writePending(changes);
    if (written && !m_database->exec(QStringLiteral("COMMIT"), &error))
        written = Unexpected(statementError(StoreError::Code::WriteFailed, tr("The changes could not be saved."), error));
    if (!written) {
        StoreError failure = written.error();
        // Read before the ROLLBACK, which would replace the error code. The mask reduces an
        // extended code to its primary one: 778 (SQLITE_IOERR_WRITE) becomes 10 (SQLITE_IOERR).
        failure.diskFull = (sqlite3_errcode(m_database->handle()) & 0xff) == SQLITE_FULL;
        m_database->exec(QStringLiteral("ROLLBACK"));
        qCWarning(lcStore).noquote() << "save failed:" << failure.description();
        emit saveFailed(failure);
        return Unexpected(failure);
    }

    // Flags and lists are touched only now that the COMMIT has succeeded. That is what lets a
    // failed save be repeated with the same changes.
    for (Record* r : m_pendingInserts)
        r->m_flags &= std::uint8_t(~(Record::PendingInsert | Record::PendingUpdate));
    for (Record* r : m_pendingUpdates)
        r->m_flags &= std::uint8_t(~Record::PendingUpdate);
    for (Record* r : m_pendingDeletes)
        r->m_flags &= std::uint8_t(~Record::PendingDelete);
    m_pendingInserts.clear();
    m_pendingUpdates.clear();
    m_pendingDeletes.clear();

    logTiming(lcStore(), "store.save", {{"rows", qlonglong(changes.rows.size())},
                                        {"ms", double(timer.nsecsElapsed()) / 1e6}});
    // Emitted once the lists are empty, so a slot that changes records starts a new set of pending
    // changes and does not disturb this one.
    emit didSave(changes);
    return {};
}

// Runs inside the transaction opened by save(). It leaves flags and lists alone and stops at the
// first error, since the caller rolls back everything written so far.
Expected<void, StoreError> ModelContext::writePending(SavedChanges& changes)
{
    auto note = [&changes](Record* r, SavedChanges::Kind kind) {
        const QString& type = r->recordType().name();
        changes.rows.push_back({type, r->m_key, r->id(), kind});
        if (!changes.types.contains(type))
            changes.types << type;
    };
    // Binds the stored fields as parameters 1 to n, the order columnList() and the SET list use.
    // The key follows as parameter n + 1 and is bound by the caller.
    auto bindRow = [this](Statement& st, Record* r) -> Expected<void, StoreError> {
        const auto& stored = r->recordType().storedFields();
        for (std::size_t c = 0; c < stored.size(); ++c) {
            FieldBase* f = r->m_fields[std::size_t(stored[c])];
            const int parameter = int(c) + 1;
            if (f->kind() == FieldKind::ToOne) {
                auto* link = static_cast<ToOneBase*>(f);
                Record* target = link->record();
                // Refused because the key of such a target would point to a row that this store
                // does not have or is about to lose.
                if (target && (target->m_context != this || target->isDeleted()))
                    return Unexpected(StoreError{StoreError::Code::UnsavedLink,
                                                 tr("A %1 record links to a record that is not in the store.")
                                                     .arg(r->recordType().name()),
                                                 {}});
                // 0 stands for no link and is written as NULL.
                const qint64 key = link->storedKey();
                if (key)
                    st.bindInt(parameter, key);
                else
                    st.bindNull(parameter);
            } else {
                static_cast<AttributeBase*>(f)->bind(st, parameter);
            }
        }
        return {};
    };
    // Prepares on first use and keeps the statement in its slot. The SQL passed later for the same
    // slot is ignored, so it must depend on the type alone.
    auto prepared = [this](Statement& slot, const QString& sql) -> Expected<Statement*, StoreError> {
        if (!slot.isValid()) {
            SqliteError error;
            slot = m_database->prepare(sql, &error);
            if (!slot.isValid())
                return Unexpected(statementError(StoreError::Code::WriteFailed, tr("The changes could not be saved."), error));
        }
        return &slot;
    };
    auto failure = [this](const Statement& st) {
        return Unexpected(statementError(StoreError::Code::WriteFailed, tr("The changes could not be saved."), st.error()));
    };

    for (Record* r : m_pendingInserts) {
        if (!(r->m_flags & Record::PendingInsert))
            continue;
        const RecordType& type = r->recordType();
        const auto& stored = type.storedFields();
        QStringList marks;
        // One mark more than there are stored fields, the last for the key: three fields give "?,
        // ?, ?, ?" and the key is parameter 4.
        for (std::size_t i = 0; i <= stored.size(); ++i)
            marks << QStringLiteral("?");
        auto st = prepared(state(type)->insert, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                                                      .arg(quoteIdentifier(type.name()), columnList(type),
                                                           quoteIdentifier(QString::fromLatin1(keyColumn)),
                                                           marks.join(QStringLiteral(", "))));
        if (!st)
            return Unexpected(st.error());
        Statement& statement = **st;
        if (auto bound = bindRow(statement, r); !bound) {
            // The statement is shared by later rows and saves, so it is not left half bound.
            statement.reset();
            return bound;
        }
        statement.bindInt(int(stored.size()) + 1, r->m_key);
        if (!statement.run())
            return failure(statement);
        note(r, SavedChanges::Kind::Inserted);
    }
    for (Record* r : m_pendingUpdates) {
        // A pending insert was written in full by the loop above, and a removed record is left to
        // the deletes below.
        if (!(r->m_flags & Record::PendingUpdate) || (r->m_flags & Record::PendingInsert) || r->isDeleted())
            continue;
        const RecordType& type = r->recordType();
        QStringList sets;
        for (int index : type.storedFields())
            sets << quoteIdentifier(type.fields()[std::size_t(index)].name) + QStringLiteral(" = ?");
        auto st = prepared(state(type)->update, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                                      .arg(quoteIdentifier(type.name()), sets.join(QStringLiteral(", ")),
                                                           quoteIdentifier(QString::fromLatin1(keyColumn))));
        if (!st)
            return Unexpected(st.error());
        Statement& statement = **st;
        if (auto bound = bindRow(statement, r); !bound) {
            statement.reset();
            return bound;
        }
        statement.bindInt(int(type.storedFields().size()) + 1, r->m_key);
        if (!statement.run())
            return failure(statement);
        note(r, SavedChanges::Kind::Updated);
    }
    for (Record* r : m_pendingDeletes) {
        if (!(r->m_flags & Record::PendingDelete))
            continue;
        const RecordType& type = r->recordType();
        auto st = prepared(state(type)->remove, QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                                      .arg(quoteIdentifier(type.name()),
                                                           quoteIdentifier(QString::fromLatin1(keyColumn))));
        if (!st)
            return Unexpected(st.error());
        Statement& statement = **st;
        statement.bindInt(1, r->m_key);
        if (!statement.run())
            return failure(statement);
        // The object outlives its row, so its key and id can still be reported.
        note(r, SavedChanges::Kind::Deleted);
    }
    return {};
}

} // namespace mirefell::store
