#include "services/ai/AITestSupport.h"

#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AISetupSupport.h"

#include <QTimeZone>
#include "services/ai/providers/ProviderKeys.h"

using namespace mirefell;
using namespace mirefell::test;

namespace ai_setup_support_tests {

using ErrorKind = AIServiceError::Kind;

AISetupDiagnosticSnapshot snapshot(AIProviderType provider)
{
    AISetupDiagnosticSnapshot s;
    s.provider = provider;
    s.providerStatusMessage = "Not checked";
    s.hasStoredCredential = true;
    s.availableModelCount = 3;
    return s;
}

QStringList titles(const AISetupDiagnosticSnapshot& s)
{
    QStringList list;
    for (const auto& note : AISetupSupport::troubleshootingNotes(s))
        list << note.title;
    return list;
}

TEST(AISetupSupport, SummarisesTheSetup)
{
    auto s = snapshot(AIProviderType::openAI);
    EXPECT_EQ(AISetupSupport::diagnosticSummary(s),
              "AI Setup Diagnostic Summary\nProvider: OpenAI [openai]\nNetwork: reachable\nProvider status: Not checked\n"
              "Stored credential: present\nSelected model: none\nAvailable models loaded: 3\n\nRecommended next steps:\n"
              "- Open the setup assistant and rerun validation.\n- Copy this diagnostic summary if you need support.");

    auto local = snapshot(AIProviderType::ollama);
    local.ollamaEndpoint = AISetupSupport::sanitizedEndpoint(QString("  http://studio.local:11434/api?x=1 \n"),
                                                             AIProviderType::ollama);
    local.providerError = AIServiceError(ErrorKind::providerUnavailable);
    local.currentErrorMessage = "  Connection\n refused  ";
    local.lastChecked = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    local.selectedModelName = "llama3";
    const QString summary = AISetupSupport::diagnosticSummary(local);
    EXPECT_TRUE(summary.contains("\nStored credential: optional\nSelected model: llama3\nAvailable models loaded: 3\n"
                                 "Ollama endpoint: http://studio.local:11434\nProvider error: AI provider is currently "
                                 "unavailable\nCurrent app error: Connection refused\nLast checked: 2026-01-02T03:04:05Z\n"))
        << summary.toStdString();
    EXPECT_EQ(AISetupSupport::sanitizedEndpoint(QString("not a url"), AIProviderType::ollama), std::nullopt);
    EXPECT_EQ(AISetupSupport::sanitizedEndpoint(QString("http://h:1"), AIProviderType::openAI), std::nullopt);

    auto offline = local;
    offline.networkAvailable = false;
    EXPECT_TRUE(AISetupSupport::diagnosticSummary(offline).contains("Network: offline or unavailable"));
    EXPECT_EQ(AISetupSupport::recommendedActions(offline).front(), "Reconnect to the internet and retry the provider check.");
    EXPECT_EQ(titles(offline), QStringList{"No network connection"});
}

TEST(AISetupSupport, ChoosesTroubleshootingNotes)
{
    auto keyless = snapshot(AIProviderType::openAI);
    keyless.hasStoredCredential = false;
    keyless.providerError = AIServiceError(ErrorKind::noAPIKey);
    EXPECT_EQ(titles(keyless), QStringList{"OpenAI needs an API key"});
    EXPECT_EQ(AISetupSupport::recommendedActions(keyless).front(),
              "Open the setup assistant and add a valid API key for OpenAI.");
    keyless.providerError.reset();
    EXPECT_EQ(AISetupSupport::recommendedActions(keyless).front(), "Add an API key for OpenAI in the setup assistant.");

    auto rejected = snapshot(AIProviderType::anthropic);
    rejected.currentErrorMessage = "HTTP error 401: UNAUTHORIZED";
    EXPECT_EQ(titles(rejected), QStringList{"Anthropic (Claude) rejected the API key"});

    auto limited = snapshot(AIProviderType::gemini);
    limited.providerError = AIServiceError::rateLimited(QString("m"));
    limited.currentErrorMessage = "Requested model is gone";
    EXPECT_EQ(titles(limited), QStringList({"the selected model is currently rate-limited",
                                            "The selected cloud model is not usable"}));

    auto ollama = snapshot(AIProviderType::ollama);
    ollama.availableModelCount = 0;
    ollama.currentErrorMessage = "CONNECTION REFUSED";
    const auto notes = AISetupSupport::troubleshootingNotes(ollama);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].title, "Ollama is not responding on the local endpoint");
    EXPECT_TRUE(notes[0].whyFailed.endsWith("at http://localhost:11434. That usually means Ollama is not open, the "
                                            "endpoint is wrong, or this system blocked the local connection."));
    EXPECT_EQ(notes[1].nextSteps[0], "Run `ollama pull llama3.2` or another supported model in Terminal.");

    auto context = snapshot(AIProviderType::openAICompatibleLocal);
    context.providerError = AIServiceError(ErrorKind::contextLengthExceeded);
    EXPECT_EQ(titles(context), QStringList{"The request exceeded the model's context limit"});

    auto odd = snapshot(AIProviderType::openAI);
    odd.currentErrorMessage = " Something\n\nstrange ";
    const auto other = AISetupSupport::troubleshootingNotes(odd);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].title, "Validation needs one more check");
    EXPECT_EQ(other[0].whyFailed, "Something strange");
}

class SetupSnapshotTest : public AIProviderTest {};

TEST_F(SetupSnapshotTest, ReadsTheKeyringAndTheConnectivityState)
{
    AIServiceManager manager(AppVariant::direct);
    AIConnectivityManager connectivity(manager, {}, false);
    auto taken = [&](AIProviderType provider) {
        return QCoro::waitFor(AISetupSupport::makeSnapshot(provider, QString("m"), 2, QString("http://x:1/p"),
                                                           std::nullopt, connectivity));
    };
    EXPECT_TRUE(taken(AIProviderType::ollama).hasStoredCredential);
    EXPECT_EQ(taken(AIProviderType::ollama).ollamaEndpoint, "http://x:1");
    EXPECT_FALSE(taken(AIProviderType::anthropic).hasStoredCredential);
    ASSERT_TRUE(QCoro::waitFor(ProviderKeys::saveApiKey("sk-1", AIProviderType::anthropic)));
    const auto keyed = taken(AIProviderType::anthropic);
    EXPECT_TRUE(keyed.hasStoredCredential);
    EXPECT_EQ(keyed.ollamaEndpoint, std::nullopt);
    EXPECT_EQ(keyed.providerStatusMessage, "Not checked");
    EXPECT_FALSE(keyed.lastChecked);
}

} // namespace ai_setup_support_tests

using namespace ai_setup_support_tests;
