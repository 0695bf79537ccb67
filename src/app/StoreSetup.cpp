/*
 * Opens the application's store by walking a list of configurations until one opens, and turns a
 * fallback into a warning for the author. openModelStore() records the result in a
 * StoreSetupOutcome, whose notification name and error feed both warningMessage() and
 * postStoreFallback(); an empty name means there is nothing to announce. databaseWarningMessage()
 * maps a name to translated text, and showDatabaseWarning() puts a text on screen.
 */
#include "app/StoreSetup.h"

#include "platform/Logging.h"

#include "services/CommandCenter.h"

#include <QCoreApplication>
#include <QTimer>
#include <QMessageBox>

namespace mirefell {

MIREFELL_LOG(lcDatabase, "Database")

QString criticalDatabaseText()
{
    return QStringLiteral("Critical: database is completely unavailable. Please restart the app.");
}

StoreSetupOutcome openModelStore(const store::Schema& schema, const std::vector<store::ModelConfiguration>& attempts)
{
    StoreSetupOutcome outcome;
    QString previousError;
    // The order of `attempts` is the order of preference, as the first one that opens ends the
    // search. With local then memory, a local failure "E" leads to i = 1, attempt InMemory and
    // fallbackError "E". An empty list goes straight to the empty store below.
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const auto& configuration = attempts[i];
        auto opened = store::ModelContainer::open(schema, configuration);
        if (opened) {
            outcome.container = std::move(*opened);
            outcome.attempt = configuration.inMemory ? StoreSetupOutcome::Attempt::InMemory
                                                     : StoreSetupOutcome::Attempt::Local;
            // Past index 0 an earlier attempt has failed, and previousError holds the latest
            // failure, not the first.
            if (i > 0) {
                outcome.fallbackNotification = QString::fromLatin1(databaseFallbackToInMemory);
                outcome.fallbackError = previousError;
            }
            return outcome;
        }
        const QString description = opened.error().description();
        if (!configuration.inMemory)
            qCCritical(lcDatabase).noquote()
                << QStringLiteral("Using in-memory database — data will NOT persist! Error: %1").arg(description);
        else
            qCCritical(lcDatabase).noquote()
                << QStringLiteral("Even in-memory ModelContainer failed: %1").arg(description);
        previousError = description;
    }
    // Last: memory with no record types. The windows come up; every read of a record answers
    // with an error and nothing is kept, which the warning tells the author.
    auto empty = store::ModelContainer::open(store::Schema(QStringLiteral("1.0.0"), {}),
                                             store::ModelConfiguration::memory());
    if (!empty) {
        qCCritical(lcDatabase).noquote() << QStringLiteral("The empty in-memory store failed too: %1")
                                                .arg(empty.error().description());
        // The container stays null and no notification name is set, so warningMessage() is empty
        // and postStoreFallback() posts nothing: a caller learns of this case only from `attempt`,
        // the null container or fallbackError.
        outcome.attempt = StoreSetupOutcome::Attempt::Unavailable;
        outcome.fallbackError = empty.error().description();
        return outcome;
    }
    outcome.container = std::move(*empty);
    outcome.attempt = StoreSetupOutcome::Attempt::EmptyInMemory;
    outcome.fallbackNotification = QString::fromLatin1(databaseFallbackToInMemory);
    // The author gets the fixed critical text here; the errors of the failed attempts are only in
    // the log.
    outcome.fallbackError = criticalDatabaseText();
    return outcome;
}

QString StoreSetupOutcome::warningMessage() const
{
    if (fallbackNotification.isEmpty())
        return {};
    return databaseWarningMessage(fallbackNotification, fallbackError);
}

void postStoreFallback(const StoreSetupOutcome& outcome)
{
    if (outcome.fallbackNotification.isEmpty())
        return;
    // The strings are copied into the lambda because `outcome` is a reference that may be gone
    // when the timer fires.
    QTimer::singleShot(0, &CommandCenter::shared(),
                       [name = outcome.fallbackNotification, error = outcome.fallbackError] {
                           CommandCenter::shared().post(name, QVariant(),
                                                        QVariantMap{{QStringLiteral("error"), error}});
                       });
}

QString databaseWarningMessage(const QString& notification, const QString& error)
{
    const QString text = error.isEmpty() ? QStringLiteral("Unknown error") : error;
    // Translations are found by context and source text together, so changing either one loses the
    // existing translation.
    const auto tr = [](const char* source) { return QCoreApplication::translate("mirefell::StoreSetup", source); };
    if (notification == QLatin1String(databaseFallbackToInMemory))
        return tr("The database could not be opened. Your data will not be saved between sessions. Try restarting "
                  "the app.\n\nError: ")
               + text;
    if (notification == QLatin1String(databaseFallbackToLocalOnly))
        return tr("Cloud Folder sync is unavailable, so Mirefell data is being stored on this device only. Check that "
                  "the Cloud Folder is available and that Mirefell has access to it, then restart the app.\n\nError: ")
               + text;
    return {};
}

void showDatabaseWarning(QWidget* parent, const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("mirefell::StoreSetup", "Database Warning"),
                                message, QMessageBox::NoButton, parent);
    box->addButton(QCoreApplication::translate("mirefell::StoreSetup", "OK"), QMessageBox::RejectRole);
    // open() returns at once and no pointer to the box is kept, so the box has to delete itself
    // when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("DatabaseWarning"));
    box->open();
}

} // namespace mirefell
