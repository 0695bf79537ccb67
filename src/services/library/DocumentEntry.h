#pragma once
// What the library keeps about one document between calls, in one record: the hash of the
// bytes it last read or wrote, its writes (running and waiting for their turn), where a
// restore of a revision stands, and the flags that keep it from being written or listed.
// Records live in one map keyed by document id; a record that holds nothing is dropped.

#include "services/library/WriteTurnGate.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace mirefell {

// How far a restore of a revision has come. `preparing`: a revision was chosen and the open
// draft is being settled; `restoring`: the restored draft is being written.
enum class RestorePhase { none, preparing, restoring };

struct DocumentEntry {
    // The hash of the file's bytes as this library last read or wrote them.
    std::optional<QString> loadedContentHash;
    // Writes begun and not yet ended (waiting for the turn or writing).
    int activeWrites = 0;
    // Whether a write holds the document's turn; the writers waiting behind it, first come first.
    bool writeTurnTaken = false;
    std::deque<std::shared_ptr<WriteTurnGate>> writeQueue;
    RestorePhase restorePhase = RestorePhase::none;
    // A restore written over a chosen revision goes back to `preparing` when it ends, until the
    // preparation is ended too.
    bool returnsToPreparation = false;
    // Listed, but its file could not be read the last time it was needed.
    bool unavailable = false;
    // Its file is there but its format cannot read it (damaged): the book stays listed and the
    // file is kept as it is.
    bool unreadable = false;
    // Its file held no bytes at all when it was last read: the draft opens without text and
    // the author is told why.
    bool emptyFile = false;
    // Deleted here, or on another device (a marker in the cloud folder).
    bool deleted = false;
    bool cloudDeleted = false;
    // Created here and not written yet: no file and no metadata of it exist.
    bool awaitingFirstSave = false;

    bool isRestoreInProgress() const { return restorePhase != RestorePhase::none; }
    bool isEmpty() const
    {
        return !loadedContentHash && activeWrites == 0 && !writeTurnTaken && writeQueue.empty()
               && restorePhase == RestorePhase::none && !returnsToPreparation && !unavailable && !unreadable && !emptyFile
               && !deleted && !cloudDeleted && !awaitingFirstSave;
    }
};

class DocumentEntries {
public:
    // The record of `id`, or an empty one.
    const DocumentEntry& operator[](const QUuid& id) const
    {
        const auto it = m_entries.constFind(id);
        return it == m_entries.constEnd() ? empty() : *it;
    }
    // Changes the record of `id` (made when missing, dropped when left empty).
    template <class Edit>
    void edit(const QUuid& id, Edit&& change)
    {
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            it = m_entries.insert(id, DocumentEntry{});
        change(*it);
        if (it->isEmpty())
            m_entries.erase(it);
    }
    // The ids whose record answers yes.
    QSet<QUuid> idsWhere(const std::function<bool(const DocumentEntry&)>& test) const
    {
        QSet<QUuid> ids;
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
            if (test(*it))
                ids.insert(it.key());
        return ids;
    }
    bool any(const std::function<bool(const DocumentEntry&)>& test) const
    {
        for (const DocumentEntry& entry : m_entries)
            if (test(entry))
                return true;
        return false;
    }

    // The usual questions, by name.
    bool isDeleted(const QUuid& id) const { return (*this)[id].deleted; }
    bool isCloudDeleted(const QUuid& id) const { return (*this)[id].cloudDeleted; }
    bool isDeletedAnywhere(const QUuid& id) const
    {
        const DocumentEntry& entry = (*this)[id];
        return entry.deleted || entry.cloudDeleted;
    }
    bool isUnavailable(const QUuid& id) const { return (*this)[id].unavailable; }
    bool isUnreadable(const QUuid& id) const { return (*this)[id].unreadable; }
    bool isEmptyFile(const QUuid& id) const { return (*this)[id].emptyFile; }
    bool isAwaitingFirstSave(const QUuid& id) const { return (*this)[id].awaitingFirstSave; }
    bool isRestoreInProgress(const QUuid& id) const { return (*this)[id].isRestoreInProgress(); }
    std::optional<QString> loadedContentHash(const QUuid& id) const { return (*this)[id].loadedContentHash; }

    void setLoadedContentHash(const QUuid& id, std::optional<QString> hash)
    {
        edit(id, [&](DocumentEntry& e) { e.loadedContentHash = std::move(hash); });
    }
    void setUnavailable(const QUuid& id, bool value)
    {
        if (isUnavailable(id) != value)
            edit(id, [&](DocumentEntry& e) { e.unavailable = value; });
    }
    void setAwaitingFirstSave(const QUuid& id, bool value)
    {
        if (isAwaitingFirstSave(id) != value)
            edit(id, [&](DocumentEntry& e) { e.awaitingFirstSave = value; });
    }

private:
    static const DocumentEntry& empty()
    {
        static const DocumentEntry none;
        return none;
    }
    QHash<QUuid, DocumentEntry> m_entries;
};

} // namespace mirefell
