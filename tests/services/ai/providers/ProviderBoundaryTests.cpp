// What the provider clients send and read at the edge of the program: keys never follow a
// redirect to another server, a streamed reply cannot grow one line without end, and the relay
// and the edition are what the build and a safe address make them.

#include "services/ai/AITestSupport.h"

#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AnthropicService.h"
#include "services/ai/providers/AppVariant.h"
#include "services/ai/providers/GeminiService.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "services/ai/providers/OpenAIService.h"
#include "services/ai/providers/ProviderKeys.h"
#include "services/ai/providers/ProxyAIService.h"

#include "platform/JsonLimits.h"

#include <QElapsedTimer>
#include <QTest>

using namespace mirefell;
using namespace mirefell::test;

namespace provider_boundary_tests {

const QString relaySetting = QStringLiteral("relayBaseURL");

class ProviderBoundaryTest : public AIProviderTest {
protected:
    void SetUp() override
    {
        AIProviderTest::SetUp();
        // The keys the application would find in the keychain.
        for (auto provider : {AIProviderType::openAI, AIProviderType::anthropic, AIProviderType::gemini,
                              AIProviderType::openAICompatibleLocal})
            secrets->set(KeychainService::identifier(*ProviderKeys::item(provider)),
                         "key-of-" + toRaw(provider).toUtf8());
        secrets->set(ProxyAIService::sessionTokenItem(), "relay-session-token");
        Settings::standard().remove(relaySetting);
    }
    void TearDown() override
    {
        Settings::standard().remove(relaySetting);
        AIProviderTest::TearDown();
    }

    // The provider manager as the application makes it, every client pointed at `server`.
    std::unique_ptr<AIServiceManager> managerAt(AppVariant variant)
    {
        Settings::standard().setValue(relaySetting, server.baseAddress());
        auto manager = std::make_unique<AIServiceManager>(variant);
        manager->updateOllamaEndpoint(server.baseAddress());
        manager->updateOpenAICompatibleLocalEndpoint(server.baseAddress());
        manager->setOpenAIService(OpenAIService::create(server.url(QStringLiteral("/v1"))));
        manager->setAnthropicService(AnthropicService::create(server.url(QStringLiteral("/v1"))));
        manager->setGeminiService(GeminiService::create(server.url(QStringLiteral("/v1beta"))));
        return manager;
    }

    LocalHttpServer elsewhere;
};

QString sentHeaders(const LocalHttpServer& server)
{
    QStringList lines;
    for (const auto& r : server.requests())
        for (auto it = r.headers.begin(); it != r.headers.end(); ++it)
            lines << QString::fromUtf8(it.key() + ": " + it.value());
    return lines.join(QStringLiteral("; "));
}

TEST_F(ProviderBoundaryTest, NoProviderFollowsARedirectToAnotherServer)
{
    // Every path of the provider's server sends the request on to a second server.
    server.setFallback([this](const RecordedRequest& r) {
        QUrl to = elsewhere.url(r.path);
        to.setQuery(r.query);
        return ScriptedResponse::redirect(to.toEncoded(), 307);
    });
    elsewhere.setFallback([](const RecordedRequest&) { return ScriptedResponse::json("{}"); });

    const struct {
        AppVariant edition;
        AIProviderType provider;
        const char* model;
    } cases[] = {
        {AppVariant::direct, AIProviderType::openAI, "gpt-4o"},
        {AppVariant::direct, AIProviderType::anthropic, "claude-3-5-sonnet-latest"},
        {AppVariant::direct, AIProviderType::gemini, "gemini-2.0-flash"},
        {AppVariant::direct, AIProviderType::ollama, "llama3"},
        {AppVariant::direct, AIProviderType::openAICompatibleLocal, "local-model"},
        {AppVariant::mas, AIProviderType::openAI, "gpt-4o"},
        {AppVariant::mas, AIProviderType::anthropic, "claude-3-5-sonnet-latest"},
        {AppVariant::mas, AIProviderType::gemini, "gemini-2.0-flash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toRaw(c.provider).toStdString() + (usesProxy(c.edition) ? " through the relay" : ""));
        auto manager = managerAt(c.edition);
        manager->setCurrentProvider(c.provider);
        manager->setCurrentModel(QString::fromLatin1(c.model));
        server.clear();

        const auto chat = run(manager->chat(request(QString::fromLatin1(c.model))));
        ASSERT_TRUE(chat.failure);
        EXPECT_EQ(chat.serviceError().statusCode(), 307);
        EXPECT_TRUE(chat.description().contains(QLatin1String("not followed"))) << chat.description().toStdString();

        const auto streamed = runStream(manager->stream(request(QString::fromLatin1(c.model))));
        ASSERT_TRUE(streamed.failure);
        EXPECT_TRUE(streamed.callFailed);
        EXPECT_EQ(streamed.serviceError().statusCode(), 307);
        EXPECT_TRUE(streamed.description().contains(QLatin1String("not followed")))
            << streamed.description().toStdString();

        ModelCache::shared().invalidateAll();
        EXPECT_TRUE(run(manager->availableModels()).failure);

        EXPECT_GE(server.requests().size(), 3);
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << sentHeaders(elsewhere).toStdString();
        elsewhere.clear();
    }
}

TEST_F(ProviderBoundaryTest, ARedirectOnTheSameServerIsStillFollowed)
{
    server.route("/api/chat", ScriptedResponse::redirect(server.url(QStringLiteral("/moved/api/chat")).toEncoded(), 307));
    server.route("/moved/api/chat",
                 ScriptedResponse::events({"{\"message\":{\"role\":\"assistant\",\"content\":\"Moved\"},\"done\":true}\n"},
                                          0, "application/x-ndjson"));
    auto manager = managerAt(AppVariant::direct);
    manager->setCurrentProvider(AIProviderType::ollama);
    const auto streamed = runStream(manager->stream(request(QStringLiteral("llama3"))));
    ASSERT_FALSE(streamed.failure) << streamed.description().toStdString();
    EXPECT_EQ(streamed.text(), "Moved");
    ASSERT_EQ(server.requestCount(QStringLiteral("/moved/api/chat")), 1);
    EXPECT_FALSE(server.requestsTo(QStringLiteral("/moved/api/chat")).first().body.isEmpty());
}

TEST_F(ProviderBoundaryTest, AStreamedLineWithoutEndStopsTheReplyWithAClearError)
{
    // One event line that never ends: a megabyte at a time, past the cap, then silence.
    const QByteArray megabyte(1024 * 1024, 'a');
    const int pieces = int(json::untrustedMaxLineBytes / megabyte.size()) + 2;
    const struct {
        AIProviderType provider;
        QString path;
        std::vector<QByteArray> start;
    } cases[] = {
        {AIProviderType::ollama, QStringLiteral("/api/chat"),
         {"{\"message\":{\"role\":\"assistant\",\"content\":\"Hel\"},\"done\":false}\n",
          "{\"message\":{\"role\":\"assistant\",\"content\":\""}},
        {AIProviderType::openAI, QStringLiteral("/v1/responses"),
         {"data: {\"type\":\"response.output_text.delta\",\"delta\":\"Hel\"}\n\n",
          "data: {\"type\":\"response.output_text.delta\",\"delta\":\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toRaw(c.provider).toStdString());
        std::vector<QByteArray> body = c.start;
        for (int i = 0; i < pieces; ++i)
            body.push_back(megabyte);
        ScriptedResponse endless = ScriptedResponse::events(body, 1);
        endless.stallAfterPieces = true;
        server.route(c.path, endless);
        const int abortedBefore = server.abortedConnections();

        auto manager = managerAt(AppVariant::direct);
        manager->setCurrentProvider(c.provider);
        manager->setCurrentModel(QStringLiteral("m"));
        QElapsedTimer clock;
        clock.start();
        const auto streamed = runStream(manager->stream(request(QStringLiteral("m"))));
        EXPECT_EQ(streamed.text(), "Hel"); // what came before the long line is kept
        ASSERT_TRUE(streamed.failure);
        EXPECT_FALSE(streamed.callFailed);
        EXPECT_EQ(streamed.serviceError().kind(), AIServiceError::Kind::streamingError);
        EXPECT_EQ(streamed.description(), "Streaming error: The reply sent a line longer than 16 MB, so it was stopped.");
        // Ended by the cap, not by the minute-long wait for data.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() > abortedBefore; }, 5000));
    }
}

// The session a client sends its requests on.
std::shared_ptr<AISession> sessionOf(const std::shared_ptr<AIServiceProtocol>& client)
{
    if (auto hosted = std::dynamic_pointer_cast<HostedChatService>(client))
        return hosted->session();
    if (auto gemini = std::dynamic_pointer_cast<GeminiService>(client))
        return gemini->session();
    if (auto ollama = std::dynamic_pointer_cast<OllamaService>(client))
        return ollama->session();
    if (auto compatible = std::dynamic_pointer_cast<OpenAICompatibleLocalService>(client))
        return compatible->session();
    if (auto relay = std::dynamic_pointer_cast<ProxyAIService>(client))
        return relay->session();
    return {};
}

TEST_F(ProviderBoundaryTest, AStreamWaitsAMinuteForDataAlsoAfterItsHead)
{
    // Every stream answers with its head and one empty line, then sends nothing more.
    ScriptedResponse silent = ScriptedResponse::events({"\n"});
    silent.stallAfterPieces = true;
    server.setFallback([silent](const RecordedRequest&) { return silent; });

    const struct {
        AppVariant edition;
        AIProviderType provider;
        double sessionWait; // what the client's own session would wait
    } cases[] = {
        {AppVariant::direct, AIProviderType::openAI, 120},
        {AppVariant::direct, AIProviderType::anthropic, 120},
        {AppVariant::direct, AIProviderType::gemini, 120},
        {AppVariant::direct, AIProviderType::ollama, 300},
        {AppVariant::direct, AIProviderType::openAICompatibleLocal, 300},
        {AppVariant::mas, AIProviderType::anthropic, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toRaw(c.provider).toStdString() + (usesProxy(c.edition) ? " through the relay" : ""));
        auto manager = managerAt(c.edition);
        auto client = manager->service(c.provider);
        auto session = sessionOf(client);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->configuration().requestTimeoutSeconds, c.sessionWait);

        auto opened = run(client->stream(request(QStringLiteral("m"))));
        ASSERT_FALSE(opened.failure) << opened.description().toStdString();
        EXPECT_EQ(session->dataWaits(), QList<double>{60.0});
        (*opened.value)->cancel();
    }
}

// The cloud clients read their keys as stored: Anthropic and OpenAI send the item's text as it
// is, Gemini normalises it first. A keyring that cannot be read fails a request with a text that
// says so, and makes an availability check answer false without a request.
TEST_F(ProviderBoundaryTest, CloudClientsTakeTheStoredKeyAndAKeyringFailureNeverFailsTheirCheck)
{
    server.setFallback([](const RecordedRequest&) { return ScriptedResponse::json("{}", 500); });
    const QByteArray masked = QStringLiteral("\u2022\u2022\u2022").toUtf8();
    const struct {
        AIProviderType provider;
        QByteArray header;
        std::optional<QByteArray> sentForMasked; // none: no key, nothing sent
        const char* keyringText;
    } cases[] = {
        {AIProviderType::anthropic, "x-api-key", masked, "Anthropic (Claude)"},
        {AIProviderType::openAI, "authorization", "Bearer " + masked, "OpenAI"},
        {AIProviderType::gemini, "x-goog-api-key", std::nullopt, "Google Gemini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toRaw(c.provider).toStdString());
        const QString item = KeychainService::identifier(*ProviderKeys::item(c.provider));
        auto manager = managerAt(AppVariant::direct);
        auto client = manager->service(c.provider);
        server.clear();

        // An item holding only the mask characters a settings field shows for a stored key.
        secrets->set(item, masked);
        const auto chat = run(client->chat(request(QStringLiteral("m"))));
        ASSERT_TRUE(chat.failure);
        if (c.sentForMasked) {
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests().first().header(c.header), *c.sentForMasked);
        } else {
            EXPECT_EQ(chat.serviceError(), AIServiceError(AIServiceError::Kind::noAPIKey));
            EXPECT_TRUE(server.requests().isEmpty());
        }

        // A keyring that does not answer: the check is false, a request names the keyring.
        secrets->setUnavailable(true);
        server.clear();
        auto fresh = managerAt(AppVariant::direct)->service(c.provider);
        const auto available = run(fresh->checkAvailability());
        EXPECT_FALSE(available.failure) << available.description().toStdString();
        EXPECT_EQ(available.value, std::optional<bool>(false));
        const auto refused = run(fresh->chat(request(QStringLiteral("m"))));
        EXPECT_TRUE(refused.description().startsWith(
            QStringLiteral("Your %1 API key could not be read because the system keyring is not available.")
                .arg(QString::fromLatin1(c.keyringText))))
            << refused.description().toStdString();
        EXPECT_TRUE(server.requests().isEmpty());
        secrets->setUnavailable(false);
    }
}

TEST_F(ProviderBoundaryTest, TheRelayIsReachedOverHttpsOrOnThisComputerOnly)
{
    const QUrl relay = QUrl(QStringLiteral("https://relay.lorvane.com/"));
    const struct {
        const char* setting;
        QUrl expected;
    } cases[] = {
        {"https://relay.example.org/api/", QUrl(QStringLiteral("https://relay.example.org/api/"))},
        {"http://127.0.0.1:8080", QUrl(QStringLiteral("http://127.0.0.1:8080"))},
        {"http://[::1]:9000/", QUrl(QStringLiteral("http://[::1]:9000/"))},
        {"http://localhost:9000/", QUrl(QStringLiteral("http://localhost:9000/"))},
        {"http://relay.example.org/", relay},
        {"http://192.168.1.20:8080/", relay},
        {"ftp://relay.example.org/", relay},
        {"file:///etc/", relay},
        {"https://user:secret@relay.example.org/", relay},
        {"relay.example.org", relay},
        {"", relay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Settings::standard().setValue(relaySetting, QString::fromLatin1(c.setting));
        // As the application reaches it: the relay edition's client for a cloud provider.
        AIServiceManager manager(AppVariant::mas);
        auto client = std::dynamic_pointer_cast<ProxyAIService>(manager.service(AIProviderType::anthropic));
        ASSERT_TRUE(client);
        EXPECT_EQ(client->baseURL(), c.expected);
    }
}

TEST_F(ProviderBoundaryTest, TheEditionIsTheBuildsWhateverTheSettingsSay)
{
    // A settings file that names the other edition changes nothing: this build is the direct
    // edition, the build's default.
    Settings::standard().setValue(QStringLiteral("appVariant"), QStringLiteral("mas"));
    EXPECT_EQ(currentAppVariant(), AppVariant::direct);
    AIServiceManager manager;
    EXPECT_EQ(manager.variant(), AppVariant::direct);
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenAIService>(manager.service(AIProviderType::openAI)));
    EXPECT_TRUE(manager.proxyServices().empty());
    Settings::standard().remove(QStringLiteral("appVariant"));
}

TEST(AppVariantValues, EachEditionAnswersFromItsOwnCaseAlone)
{
    EXPECT_EQ(appVariantFromRaw(QStringLiteral("direct")), AppVariant::direct);
    EXPECT_EQ(appVariantFromRaw(QStringLiteral("mas")), AppVariant::mas);
    for (const char* raw : {"Direct", "MAS", "", " direct"})
        EXPECT_FALSE(appVariantFromRaw(QString::fromLatin1(raw)).has_value()) << raw;
    EXPECT_EQ(toRaw(AppVariant::direct), QStringLiteral("direct"));
    EXPECT_EQ(displayName(AppVariant::direct), QStringLiteral("Direct"));

    // The relay edition has an endpoint and no keys of the author's; the direct edition the reverse.
    ASSERT_TRUE(proxyBaseURL(AppVariant::mas).has_value());
    EXPECT_EQ(proxyBaseURL(AppVariant::mas)->scheme(), QStringLiteral("https"));
    EXPECT_TRUE(usesProxy(AppVariant::mas));
    EXPECT_FALSE(allowsBringYourOwnKeysForCloudProviders(AppVariant::mas));
    EXPECT_FALSE(proxyBaseURL(AppVariant::direct).has_value());
    EXPECT_FALSE(usesProxy(AppVariant::direct));
    EXPECT_TRUE(allowsBringYourOwnKeysForCloudProviders(AppVariant::direct));

    // Both editions offer the same five providers, whatever the case of the id.
    const struct {
        const char* id;
        bool offered;
    } ids[] = {
        {"OLLAMA", true},  {"Gemini", true}, {"openai_compatible_local", true}, {"openai", true}, {"anthropic", true},
        {"openai-compatible-local", false}, {"mistral", false}, {"", false},
    };
    for (AppVariant edition : {AppVariant::mas, AppVariant::direct})
        for (const auto& c : ids)
            EXPECT_EQ(isCloudProviderAvailable(edition, QString::fromLatin1(c.id)), c.offered) << c.id;
}

} // namespace provider_boundary_tests

using namespace provider_boundary_tests;
