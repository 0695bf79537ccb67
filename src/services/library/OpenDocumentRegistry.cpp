/*
 * Answers who edits which document from a map keyed by document id, whose entries point weakly at
 * an OpenDocument and at its holders. Lookups in it go through liveEntry, which strikes out
 * destroyed holders and then drops an entry left without a document or a holder, so a holder that
 * dies without letting go blocks nobody. acquire, open and move put entries in; release takes a
 * holder out. A separate map of windows is pruned when a window is listed or brought forward.
 */
#include "services/library/OpenDocumentRegistry.h"

#include "platform/Check.h"
#include "services/library/OpenDocument.h"

#include <algorithm>

namespace mirefell {

OpenDocumentRegistry::OpenDocumentRegistry(QObject* parent) : QObject(parent) {}

OpenDocumentRegistry::~OpenDocumentRegistry() = default;

const OpenDocumentRegistry::Entry* OpenDocumentRegistry::liveEntry(const QUuid& id) const
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return nullptr;
    Entry& entry = found->second;
    // Dead holders go first, so that the check below finds an entry empty when its last holder was
    // destroyed without calling release.
    entry.holders.removeIf([](const QPointer<QObject>& holder) { return holder.isNull(); });
    if (entry.document.isNull() || entry.holders.isEmpty()) {
        m_entries.erase(found);
        return nullptr;
    }
    return &entry;
}

OpenDocumentRegistry::Entry* OpenDocumentRegistry::liveEntry(const QUuid& id)
{
    return const_cast<Entry*>(std::as_const(*this).liveEntry(id));
}

std::shared_ptr<OpenDocument> OpenDocumentRegistry::acquire(const QUuid& id, QObject* holder, const Make& make)
{
    MIREFELL_CHECK_GUI_THREAD();
    if (id.isNull())
        return make();
    Entry* entry = liveEntry(id);
    if (!entry) {
        std::shared_ptr<OpenDocument> made = make();
        // For a candidate from open(), `made` points at the object without owning it, so the weak
        // `kept` taken from it can never be locked; that is how a later acquire knows that the
        // lister keeps the object. With a null holder the entry has no holders, and the next
        // lookup drops it.
        entry = &(m_entries[id] = Entry{made.get(), made, {}});
        if (holder)
            entry->holders.append(holder);
        return made;
    }
    if (holder && !entry->holders.contains(holder))
        entry->holders.append(holder);
    if (std::shared_ptr<OpenDocument> kept = entry->kept.lock()) {
        // The answer is the one listed.
        MIREFELL_CHECK(kept.get() == entry->document.data());
        return kept;
    }
    // Kept by whoever listed it (the main window's library): the answer only points at it.
    return std::shared_ptr<OpenDocument>(std::shared_ptr<OpenDocument>(), entry->document.data());
}

OpenDocument& OpenDocumentRegistry::open(const QUuid& id, OpenDocument& candidate, QObject* holder)
{
    return *acquire(id, holder, [&candidate] {
        return std::shared_ptr<OpenDocument>(std::shared_ptr<OpenDocument>(), &candidate);
    });
}

bool OpenDocumentRegistry::move(OpenDocument& document, QObject* holder, const QUuid& from, const QUuid& to)
{
    MIREFELL_CHECK_GUI_THREAD();
    if (!to.isNull() && from != to) {
        // Tested before anything is erased, so a refusal changes nothing: moving from A to B while
        // another object is listed under B gives false, with A still listed.
        const Entry* taken = liveEntry(to);
        if (taken && taken->document != &document)
            return false;
    }
    if (!from.isNull() && from != to) {
        const Entry* left = liveEntry(from);
        if (left && left->document == &document)
            m_entries.erase(from);
        else
            release(from, holder);
    }
    if (to.isNull())
        return true;
    OpenDocument& listed = open(to, document, holder);
    // Checked above: nobody else edits `to`, so the answer is `document` itself.
    return MIREFELL_CHECK(&listed == &document);
}

void OpenDocumentRegistry::release(const QUuid& id, const QObject* holder)
{
    MIREFELL_CHECK_GUI_THREAD();
    if (Entry* entry = liveEntry(id)) {
        entry->holders.removeIf([holder](const QPointer<QObject>& h) { return h.data() == holder; });
        liveEntry(id); // drops the entry after its last holder
    }
}

OpenDocument* OpenDocumentRegistry::document(const QUuid& id) const
{
    const Entry* entry = liveEntry(id);
    return entry ? entry->document.data() : nullptr;
}

QList<QUuid> OpenDocumentRegistry::documentIDs() const
{
    QList<QUuid> ids;
    // Collected first and filtered afterwards, because liveEntry erases from m_entries, which
    // would invalidate the iterator of a loop over that map.
    for (const auto& [id, entry] : m_entries)
        ids.append(id);
    // Only the live ones: a lookup drops what has gone.
    ids.removeIf([this](const QUuid& id) { return !liveEntry(id); });
    return ids;
}

QList<QObject*> OpenDocumentRegistry::holders(const QUuid& id) const
{
    QList<QObject*> result;
    if (const Entry* entry = liveEntry(id)) {
        for (const QPointer<QObject>& holder : entry->holders)
            result.append(holder.data());
    }
    return result;
}

bool OpenDocumentRegistry::isHeldBesides(const QUuid& id, const QObject* holder) const
{
    const Entry* entry = liveEntry(id);
    if (!entry)
        return false;
    // Destroyed holders are already struck out, so a null `holder` matches none of the rest and
    // the answer is whether anyone holds `id`.
    return std::any_of(entry->holders.begin(), entry->holders.end(),
                       [holder](const QPointer<QObject>& h) { return h.data() != holder; });
}

bool OpenDocumentRegistry::focus(const QUuid& id, const QObject* except)
{
    // holders() gives a list of its own, so the loop does not lean on the entry while m_raise
    // runs. The first holder other than `except` is taken, and the answer is true even when no
    // m_raise is set.
    for (QObject* holder : holders(id)) {
        if (holder == except)
            continue;
        if (m_raise)
            m_raise(holder);
        return true;
    }
    return false;
}

void OpenDocumentRegistry::listWindow(const QString& documentID, QObject* window)
{
    MIREFELL_CHECK_GUI_THREAD();
    std::erase_if(m_windows, [](const auto& entry) { return entry.second.isNull(); });
    m_windows[documentID] = window;
}

void OpenDocumentRegistry::unlistWindow(const QString& documentID, const QObject* window)
{
    const auto found = m_windows.find(documentID);
    if (found == m_windows.end())
        return;
    // A window replaced under the same text must not take its successor's entry along: with B
    // listed after A, unlisting A leaves B. A null `window` removes only an entry whose window is
    // gone.
    if (found->second.isNull() || (window && found->second.data() == window))
        m_windows.erase(found);
}

QObject* OpenDocumentRegistry::window(const QString& documentID) const
{
    const auto found = m_windows.find(documentID);
    return found == m_windows.end() ? nullptr : found->second.data();
}

bool OpenDocumentRegistry::focusWindow(const QString& documentID)
{
    std::erase_if(m_windows, [](const auto& entry) { return entry.second.isNull(); });
    QObject* found = window(documentID);
    if (!found)
        return false;
    if (m_raise)
        m_raise(found);
    return true;
}

} // namespace mirefell
