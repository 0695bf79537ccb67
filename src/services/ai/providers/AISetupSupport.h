#pragma once

// Why the AI setup does not work and what to do next: a snapshot of the chosen provider's state,
// a copyable diagnostic summary, recommended actions and troubleshooting notes. Only taking the
// snapshot waits (for the keyring); everything else is a pure function of the snapshot.

#include "services/ai/providers/AIServiceTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace mirefell::ai {

class AIConnectivityManager;

struct AISetupDiagnosticSnapshot {
    AIProviderType provider = AIProviderType::ollama;
    std::optional<QString> selectedModelName;
    qint64 availableModelCount = 0;
    bool hasStoredCredential = false;
    std::optional<QString> ollamaEndpoint;
    bool networkAvailable = true;
    bool providerAvailable = false;
    QString providerStatusMessage;
    std::optional<AIServiceError> providerError;
    std::optional<QDateTime> lastChecked;
    std::optional<QString> currentErrorMessage;
};

struct AISetupTroubleshootingNote {
    QString title;
    QString whyFailed;
    QStringList nextSteps;
    QString id() const { return title + QLatin1Char('|') + whyFailed; }
    bool operator==(const AISetupTroubleshootingNote&) const = default;
};

class AISetupSupport {
public:
    AISetupSupport() = delete;

    static QCoro::Task<AISetupDiagnosticSnapshot> makeSnapshot(AIProviderType provider,
                                                               std::optional<QString> selectedModelName,
                                                               qint64 availableModelCount,
                                                               std::optional<QString> ollamaEndpoint,
                                                               std::optional<QString> currentErrorMessage,
                                                               const AIConnectivityManager& connectivity);
    static QString diagnosticSummary(const AISetupDiagnosticSnapshot& snapshot);
    static QStringList recommendedActions(const AISetupDiagnosticSnapshot& snapshot);
    static std::vector<AISetupTroubleshootingNote> troubleshootingNotes(const AISetupDiagnosticSnapshot& snapshot);

    // Scheme, host and port of an Ollama endpoint; nothing for other providers or a text that is
    // not a URL with a host.
    static std::optional<QString> sanitizedEndpoint(const std::optional<QString>& endpoint, AIProviderType provider);
};

} // namespace mirefell::ai
