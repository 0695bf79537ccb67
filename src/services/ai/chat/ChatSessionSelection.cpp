/*
 * Holds the remembered session IDs in one process-wide record and picks which session to show from
 * a list. The store's readers and writers go through selection(), which checks the thread before
 * handing out the record. resolveSelection() touches none of that state: its caller passes in the
 * remembered ID and the sessions that exist.
 */
#include "services/ai/chat/ChatSessionSelection.h"

#include "platform/Check.h"

namespace mirefell::ai {

namespace {
struct Selection {
    std::optional<QString> dashboard;
    std::optional<QString> current;
    QHash<QString, QString> bySeries;
};
// Every read and write goes through here: the selection is shared by every window, unguarded.
Selection& selection()
{
    MIREFELL_CHECK_GUI_THREAD();
    static Selection shared;
    return shared;
}
} // namespace

std::optional<QString> ChatSessionSelectionStore::dashboardSessionID() { return selection().dashboard; }
void ChatSessionSelectionStore::setDashboardSessionID(const std::optional<QString>& id) { selection().dashboard = id; }
std::optional<QString> ChatSessionSelectionStore::currentSessionID() { return selection().current; }
void ChatSessionSelectionStore::setCurrentSessionID(const std::optional<QString>& id) { selection().current = id; }
// Hands out the live map, not a copy, so a later write shows through a reference the caller still
// holds.
const QHash<QString, QString>& ChatSessionSelectionStore::currentSessionBySeries() { return selection().bySeries; }
void ChatSessionSelectionStore::setCurrentSessionBySeries(const QHash<QString, QString>& sessions)
{
    selection().bySeries = sessions;
}

std::optional<QString> ChatSessionSelectionStore::sessionForSeries(const QString& seriesId)
{
    const auto& map = selection().bySeries;
    const auto it = map.find(seriesId);
    if (it == map.end())
        return std::nullopt;
    return *it;
}

void ChatSessionSelectionStore::setSessionForSeries(const QString& seriesId, const std::optional<QString>& id)
{
    if (id)
        selection().bySeries.insert(seriesId, *id);
    else
        selection().bySeries.remove(seriesId);
}

// A preferred ID counts only while it is still listed. With available {a, b}, preferred c gives a
// if fallBack is true and nothing if it is false; an empty list gives nothing.
std::optional<QString> ChatSessionSelectionResolver::resolveSelection(const std::optional<QString>& preferred,
                                                                      const QStringList& available, bool fallBack)
{
    if (available.isEmpty())
        return std::nullopt;
    if (preferred && available.contains(*preferred))
        return preferred;
    if (fallBack)
        return available.front();
    return std::nullopt;
}

} // namespace mirefell::ai
