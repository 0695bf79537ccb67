#include "app/StoreSetup.h"

#include "platform/Logging.h"

#include <QCoreApplication>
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
    auto previousFailure = StoreSetupOutcome::Failure::other;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const auto& configuration = attempts[i];
        auto opened = store::ModelContainer::open(schema, configuration);
        if (opened) {
            outcome.container = std::move(*opened);
            outcome.attempt = configuration.inMemory ? StoreSetupOutcome::Attempt::InMemory
                                                     : StoreSetupOutcome::Attempt::Local;
            if (i > 0) {
                outcome.fallbackNotification = QString::fromLatin1(databaseFallbackToInMemory);
                outcome.fallbackError = previousError;
                outcome.failure = previousFailure;
            }
            return outcome;
        }
        const QString description = opened.error().description();
        const auto code = opened.error().code;
        previousFailure = opened.error().diskFull                          ? StoreSetupOutcome::Failure::diskFull
                          : code == store::StoreError::Code::NotAStore    ? StoreSetupOutcome::Failure::damaged
                          : code == store::StoreError::Code::NewerVersion ? StoreSetupOutcome::Failure::newerVersion
                                                                          : StoreSetupOutcome::Failure::other;
        if (!configuration.inMemory)
            qCCritical(lcDatabase).noquote()
                << QStringLiteral("Using in-memory database — data will NOT persist! Error: %1").arg(description);
        else
            qCCritical(lcDatabase).noquote()
                << QStringLiteral("Even in-memory ModelContainer failed: %1").arg(description);
        previousError = description;
    }
    outcome.attempt = StoreSetupOutcome::Attempt::Unavailable;
    outcome.fallbackError = criticalDatabaseText();
    return outcome;
}

QString StoreSetupOutcome::warningMessage() const
{
    if (fallbackNotification.isEmpty())
        return {};
    return databaseWarningMessage(fallbackNotification, fallbackError, failure);
}

QString databaseWarningMessage(const QString& notification, const QString& error, StoreSetupOutcome::Failure failure)
{
    const QString text = error.isEmpty() ? QStringLiteral("Unknown error") : error;
    if (notification != QLatin1String(databaseFallbackToInMemory))
        return {};
    const auto tr = [](const char* source) { return QCoreApplication::translate("mirefell::StoreSetup", source); };
    // Documents are files of their own and are saved as ever; what lives only in the store is
    // what this session cannot keep.
    const QString kept = tr("Your documents are still saved as files, but changes to the story bible, the AI chats "
                            "and the library's other records made in this session will be lost when you quit.");
    QString opening;
    QString advice;
    switch (failure) {
    case StoreSetupOutcome::Failure::diskFull:
        opening = tr("The database could not be opened because the disk is full.");
        advice = tr("Free some space on the disk, then quit and open Mirefell again.");
        break;
    case StoreSetupOutcome::Failure::damaged:
        opening = tr("The database is damaged. It was left as it is.");
        advice = tr("Restore the database from a backup, or move it aside to start with a new one, then open "
                    "Mirefell again.");
        break;
    case StoreSetupOutcome::Failure::newerVersion:
        opening = tr("The database was written by a newer version of Mirefell. It was left as it is.");
        advice = tr("Install the newer version of Mirefell, the way you installed this one, to work with it again.");
        break;
    case StoreSetupOutcome::Failure::other:
        opening = tr("The database could not be opened.");
        advice = tr("Try restarting the app.");
        break;
    }
    return opening + QLatin1Char(' ') + kept + QLatin1Char(' ') + advice + tr("\n\nError: ") + text;
}

void showDatabaseWarning(QWidget* parent, const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("mirefell::StoreSetup", "Database Warning"),
                                message, QMessageBox::NoButton, parent);
    box->addButton(QCoreApplication::translate("mirefell::StoreSetup", "OK"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("DatabaseWarning"));
    box->open();
}

} // namespace mirefell
