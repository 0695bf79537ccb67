#pragma once

#include "platform/store/ModelContainer.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace mirefell {

// How the application's store came up. The chain tries the local file first, then a store in
// memory with the full schema, and last a store in memory with no record types at all, so that
// the application always comes up (every fallback is announced to the author); only when even
// the empty store fails is there nothing to run on.
struct StoreSetupOutcome {
    enum class Attempt { Local, InMemory, EmptyInMemory, Unavailable };
    Attempt attempt = Attempt::Unavailable;
    std::unique_ptr<store::ModelContainer> container;
    // Set after a fallback: the name of the fallback notification and its "error" value.
    QString fallbackNotification;
    QString fallbackError;

    // The "Database Warning" text for the author, empty when the local store opened.
    QString warningMessage() const;
};

inline constexpr const char* databaseFallbackToInMemory = "DatabaseFallbackToInMemory";
inline constexpr const char* databaseFallbackToLocalOnly = "DatabaseFallbackToLocalOnly";
QString criticalDatabaseText();

// Tries each configuration in turn (the application passes the default local store, then
// memory), then memory with an empty schema. A file that cannot be opened is never deleted,
// truncated or rewritten.
StoreSetupOutcome openModelStore(const store::Schema& schema, const std::vector<store::ModelConfiguration>& attempts);

// Queues the outcome's fallback notification (if any) on the command center, with its error
// text as "error": it is posted once the event loop runs, when the main window observes it.
void postStoreFallback(const StoreSetupOutcome& outcome);

// The main window's alert text for a fallback notification and its error text ("Unknown error"
// when the notification carries none); empty for any other name.
QString databaseWarningMessage(const QString& notification, const QString& error);

// Shows the "Database Warning" alert over `parent` without blocking.
void showDatabaseWarning(QWidget* parent, const QString& message);

} // namespace mirefell
