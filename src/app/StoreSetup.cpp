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
    bool previousRestartMayHelp = true;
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
                outcome.restartMayHelp = previousRestartMayHelp;
            }
            return outcome;
        }
        const QString description = opened.error().description();
        const auto code = opened.error().code;
        previousRestartMayHelp = code != store::StoreError::Code::NotAStore && code != store::StoreError::Code::NewerVersion;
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
    return databaseWarningMessage(fallbackNotification, fallbackError, restartMayHelp);
}

QString databaseWarningMessage(const QString& notification, const QString& error, bool restartMayHelp)
{
    const QString text = error.isEmpty() ? QStringLiteral("Unknown error") : error;
    if (notification != QLatin1String(databaseFallbackToInMemory))
        return {};
    if (!restartMayHelp)
        return QCoreApplication::translate("mirefell::StoreSetup",
                                           "The database could not be opened. Your data will not be saved between "
                                           "sessions.\n\nError: ")
            + text;
    return QCoreApplication::translate("mirefell::StoreSetup",
                                       "The database could not be opened. Your data will not be saved between "
                                       "sessions. Try restarting the app.\n\nError: ")
        + text;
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
