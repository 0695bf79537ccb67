#pragma once

#include "platform/store/ModelContainer.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace mirefell {

// How the application's store came up. The chain tries the local file first and falls back to
// a store in memory (announced to the author); when even that fails there is no usable store,
// and the application shows the critical text and quits instead of running with a store on
// which every fetch would fail.
struct StoreSetupOutcome {
    enum class Attempt { Local, InMemory, Unavailable };
    Attempt attempt = Attempt::Unavailable;
    std::unique_ptr<store::ModelContainer> container;
    // Set after a fallback: the name of the fallback notice and its "error" value.
    QString fallbackNotification;
    QString fallbackError;
    // False when the failure lies in the file itself (damaged, another program's, written by a
    // newer version): opening it again after a restart fails the same way, so the warning
    // does not suggest it and leaves the way out to the error's own text.
    bool restartMayHelp = true;

    // The "Database Warning" text for the author, empty when the local store opened.
    QString warningMessage() const;
};

inline constexpr const char* databaseFallbackToInMemory = "DatabaseFallbackToInMemory";
QString criticalDatabaseText();

// Tries each configuration in turn (the application passes the default local store, then
// memory). A file that cannot be opened is never deleted, truncated or rewritten.
StoreSetupOutcome openModelStore(const store::Schema& schema, const std::vector<store::ModelConfiguration>& attempts);

// The main window's alert text for a fallback notice and its error text ("Unknown error" when
// the notice carries none); its first line suggests a restart only when one may help.
QString databaseWarningMessage(const QString& notification, const QString& error, bool restartMayHelp = true);

// Shows the "Database Warning" alert over `parent` without blocking.
void showDatabaseWarning(QWidget* parent, const QString& message);

} // namespace mirefell
