#pragma once

// The chat session last selected in each chat place (the home chat, a series, elsewhere), kept
// for the life of the process and shared by every window, and the rule that picks the session
// to show. GUI thread only; nothing is written to disk.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace mirefell::ai {

class ChatSessionSelectionStore {
public:
    ChatSessionSelectionStore() = delete;

    static std::optional<QString> dashboardSessionID();
    static void setDashboardSessionID(const std::optional<QString>& id);
    static std::optional<QString> currentSessionID();
    static void setCurrentSessionID(const std::optional<QString>& id);
    static const QHash<QString, QString>& currentSessionBySeries();
    static void setCurrentSessionBySeries(const QHash<QString, QString>& sessions);
    // The entry of one series; writing nothing removes it.
    static std::optional<QString> sessionForSeries(const QString& seriesId);
    static void setSessionForSeries(const QString& seriesId, const std::optional<QString>& id);
};

class ChatSessionSelectionResolver {
public:
    ChatSessionSelectionResolver() = delete;

    static std::optional<QString> resolveSelection(const std::optional<QString>& preferred,
                                                   const QStringList& available, bool fallBack);
};

} // namespace mirefell::ai
