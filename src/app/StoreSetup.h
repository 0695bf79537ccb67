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
    // What kept the local store from opening: the warning's advice follows from it (a restart
    // helps none but the first; a damaged file needs its backup, a newer one the newer Mirefell).
    enum class Failure { other, diskFull, damaged, newerVersion };
    Failure failure = Failure::other;

    // The "Database Warning" text for the author, empty when the local store opened.
    QString warningMessage() const;
};

inline constexpr const char* databaseFallbackToInMemory = "DatabaseFallbackToInMemory";
QString criticalDatabaseText();

// Tries each configuration in turn (the application passes the default local store, then
// memory). A file that cannot be opened is never deleted, truncated or rewritten.
StoreSetupOutcome openModelStore(const store::Schema& schema, const std::vector<store::ModelConfiguration>& attempts);

// The main window's alert text for a fallback notice and its error text ("Unknown error" when
// the notice carries none): what is kept (the documents, which are files of their own), what
// is not (the records of the store) and what to do about the failure.
QString databaseWarningMessage(const QString& notification, const QString& error,
                               StoreSetupOutcome::Failure failure = StoreSetupOutcome::Failure::other);

// Shows the "Database Warning" alert over `parent` without blocking.
void showDatabaseWarning(QWidget* parent, const QString& message);

} // namespace mirefell
