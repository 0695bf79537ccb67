// The model choice through the window the application builds, against local servers that speak
// the OpenAI-compatible and the Ollama formats: a model that an old cached list called gone is
// usable everywhere once Settings > AI refreshes the list; a chat sent to Ollama never asks for a
// larger context than the model reports, not even while the models are still being listed.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "services/ai/providers/ModelCache.h"
#include "services/library/DocumentManager.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIPanelColumn.h"
#include "views/ai/AISidePanelContent.h"
#include "views/settings/AISettingsView.h"
#include "views/settings/SettingsContainerView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace mirefell;
using mirefell::ai::AIModelInfo;
using mirefell::ai::ModelCache;

namespace ai_model_choice_wiring_tests {

// Drives the real application window with key presses and clicks, and judges it by the view
// model's state and by the requests a scripted local server recorded. The fixture installs its own
// model cache and secret store as the shared ones, then opens a library and a store. A test first
// writes the AI settings and any cached list or special route, then opens the window, then the
// panel, because the model listing starts from what is there by then. The two free functions build
// the streamed reply bodies that the server's fallback sends. Listing and streaming finish in the
// event loop, so the helpers poll with a time limit.
QByteArray chatCompletionsDelta(const QString& content)
{
    const QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    // Content "Hi" gives data: {"choices":[{"delta":{"content":"Hi"}}]} and an empty line. The
    // empty line ends a server-sent event, and the compact form keeps the JSON on the single data
    // line.
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact)
        + "\n\n";
}

// Builds one object of Ollama's streamed reply; the same object with done set also serves as a
// whole reply that is not streamed.
QByteArray ollamaLine(const QString& content, bool done)
{
    QJsonObject line{{QStringLiteral("model"), QStringLiteral("marsh:7b")},
                     {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                             {QStringLiteral("content"), content}}},
                     {QStringLiteral("done"), done}};
    // Only the closing object carries the stop reason and the token counts, here 7 for the prompt
    // and 3 for the reply.
    if (done) {
        line.insert(QStringLiteral("done_reason"), QStringLiteral("stop"));
        line.insert(QStringLiteral("prompt_eval_count"), 7);
        line.insert(QStringLiteral("eval_count"), 3);
    }
    // The format is one JSON object per line, so the text must be compact and the line break is
    // the separator.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n";
}

class AIModelChoiceWiringTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        // While the AI setup is due, the panel's shortcut brings up the setup wizard instead of
        // the panel, so both steps are marked done first.
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
        // Settings held in memory start empty for each test, so a model list cached by one test
        // can't reach the next. They must exist before the cache that is built on them.
        defaults = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        // The shared pointer is a plain one and the fixture keeps ownership, which is why TearDown
        // has to clear it.
        ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);
        // Both formats answer on the one server: the OpenAI-compatible paths under /v1, Ollama's
        // under /api. A request that is not streamed (the choice between the library and writing)
        // is told "writing".
        server.route(QStringLiteral("/v1/models"),
                     test::ScriptedResponse::json(R"({"data":[{"id":"harbour-7b"},{"id":"marsh-13b"}]})"));
        server.route(QStringLiteral("/api/tags"), test::ScriptedResponse::json(R"({"models":[{"name":"marsh:7b"}]})"));
        server.route(QStringLiteral("/api/show"), test::ScriptedResponse::json(R"({"parameters":"num_ctx 8192"})"));
        // Parsing with exceptions turned off turns a body that isn't JSON into a discarded value.
        // That is no object, so the request counts as not streamed.
        server.setFallback([](const test::RecordedRequest& request) {
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            const bool stream = body.is_object() && body.value("stream", false);
            if (request.path == QLatin1String("/api/chat")) {
                if (!stream)
                    return test::ScriptedResponse::json(ollamaLine(QStringLiteral("writing"), true));
                // The text comes first with done false, then an empty closing line with done true,
                // so the reply's text is exactly "Quiet tide.".
                return test::ScriptedResponse::events({ollamaLine(QStringLiteral("Quiet tide."), false), ollamaLine(QString(), true)},
                                                      0, "application/x-ndjson");
            }
            if (request.path == QLatin1String("/v1/chat/completions")) {
                if (!stream)
                    return test::ScriptedResponse::json(
                        R"({"choices":[{"message":{"role":"assistant","content":"writing"},"finish_reason":"stop"}]})");
                // The usage event has an empty choices array and adds no text; the [DONE] event
                // closes the stream.
                return test::ScriptedResponse::events({chatCompletionsDelta(QStringLiteral("Quiet tide.")),
                                                       "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":7,\"completion_tokens\":3}}\n\n",
                                                       "data: [DONE]\n\n"});
            }
            return test::ScriptedResponse::text("", 404);
        });
        library = std::make_unique<DocumentManager>(libraryOptions());
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        // A fatal failure here skips the test body, but TearDown still runs, with no window made
        // yet.
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
    }
    void TearDown() override
    {
        // The settings window is a top-level widget of its own, so it is closed here before the
        // main window goes.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<SettingsContainerView*>(top))
                top->close();
        shell.reset();
        // Objects handed to deleteLater would otherwise wait for an event loop that may not run
        // before the members are gone. Delivering these events now destroys them while the cache,
        // the library and the store still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
    }

    // Saves the settings record that the window will read. Both endpoints lead to the one server,
    // so the provider alone decides which format is spoken.
    AISettings& storeSettings(AIProviderType provider, const QString& model)
    {
        auto* ai = container->mainContext().create<AISettings>();
        ai->setProvider(provider);
        ai->openAICompatibleLocalEndpoint = server.baseAddress();
        ai->ollamaEndpoint = server.baseAddress();
        ai->setModel(model, provider);
        // Generated titles could send chat requests of their own and upset the exact counts the
        // tests wait for.
        ai->autoGenerateTitles = false;
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(container->mainContext().save());
        return *ai;
    }
    void openWindow()
    {
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1400, 900);
        window().show();
        // Key presses and focus need an active window.
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    // This accessor and those below it reach through the shell, so they are valid only after
    // openWindow().
    MainWindow& window() { return shell->window(); }
    AIPanelColumn* aiColumn() { return window().findChild<AIPanelColumn*>(); }
    AISidePanelContent& panel() { return *aiColumn()->panel(); }
    AIChatCoordinator& chat() { return window().findChild<MainAIChatState*>()->aiChat(); }
    AIAssistantViewModel& model() { return chat().model(); }

    void openPanel()
    {
        QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    }
    // Not loading is also true before the listing begins, so the list must have entries as well. A
    // listing that ends empty makes this return false after 8 seconds.
    bool listed() { return QTest::qWaitFor([&] { return !model().isLoadingModels() && !model().availableModels().empty(); }, 8000); }
    // Clears what an earlier message may have left, types as an author would, and returns without
    // waiting for the reply.
    void typeAndSend(const QString& text)
    {
        parts(panel()).inputField()->clear();
        parts(panel()).inputField()->setFocus();
        QTest::keyClicks(parts(panel()).inputField(), text);
        QTest::keyClick(parts(panel()).inputField(), Qt::Key_Return);
    }
    // This is true at once if nothing has started yet, so wait for the request to arrive before
    // calling it.
    bool waitIdle() { return QTest::qWaitFor([&] { return !chat().isBusy() && !model().isStreaming(); }, 8000); }
    QString openBook(const QString& title, const QString& text)
    {
        const WritingDocument created = library->createDocument(title, true);
        // The text goes into whichever document is current, so this must directly follow the
        // creation.
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        const QString id = Uuid::canonical(created.id);
        window().appState()->openManuscriptWorkspace(id, title);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window().appState()->currentMirefellDocumentId() == id; }, 5000));
        return id;
    }
    AISettingsView* openAISettings()
    {
        QTest::keyClick(&window(), Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
        SettingsContainerView* settingsWindow = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* page = qobject_cast<SettingsContainerView*>(top); page && page->isVisible())
                    settingsWindow = page;
            return settingsWindow != nullptr;
        }, 3000));
        // The EXPECT above doesn't stop the function, so a window that never appeared gives null,
        // and the caller has to check.
        if (!settingsWindow)
            return nullptr;
        // The window opens as every opening of it does; the AI page is its second tab.
        settingsWindow->setSelectedTab(SettingsTab::ai);
        return qobject_cast<AISettingsView*>(settingsWindow->tabs()->currentWidget());
    }
    // The "num_ctx" of each chat request Ollama received, the choice of a route included.
    std::vector<qint64> requestedContexts() const
    {
        std::vector<qint64> contexts;
        for (const auto& request : server.requestsTo(QStringLiteral("/api/chat"))) {
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            const auto options = body.is_object() ? body.find("options") : body.end();
            // A request without num_ctx is recorded as -1, so a missing limit fails the comparison
            // instead of passing unnoticed.
            contexts.push_back(options != body.end() && options->contains("num_ctx") ? (*options)["num_ctx"].get<qint64>() : -1);
        }
        return contexts;
    }

    // Members are destroyed in reverse order: the window first, then the store and the library,
    // and the cache before the settings it was built on. Keep the order when adding one.
    test::LocalHttpServer server;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

} // namespace ai_model_choice_wiring_tests

using namespace ai_model_choice_wiring_tests;

// Each surface lists the provider's models on its own: the panel read an old cached list without
// the author's model and refuses to send; a refresh in Settings lists it again there, and the
// panel keeps its own list and its mark.
TEST_F(AIModelChoiceWiringTest, ARefreshInSettingsLeavesThePanelsOwnList)
{
    storeSettings(AIProviderType::openAICompatibleLocal, QStringLiteral("marsh-13b"));
    // The cached list names only harbour-7b while the server offers marsh-13b too, so the chosen
    // model looks gone until a list is fetched anew.
    cache->cacheModels({AIModelInfo{QStringLiteral("harbour-7b"), QStringLiteral("harbour-7b"),
                                    AIProviderType::openAICompatibleLocal}},
                       AIProviderType::openAICompatibleLocal);
    openWindow();
    openPanel();
    ASSERT_TRUE(listed());
    ASSERT_TRUE(model().models().hasUnavailableSelectedModel()) << "the cached list lacks the model";
    typeAndSend(QStringLiteral("Describe the harbor"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().errorMessage().has_value(); }, 5000));
    EXPECT_TRUE(model().errorMessage()->contains(QStringLiteral("Choose an AI provider and model in Settings")))
        << model().errorMessage()->toStdString();
    // The refusal happens before anything is sent: no chat request reached the server.
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/chat/completions")).empty());

    AISettingsView* page = openAISettings();
    ASSERT_TRUE(page);
    // A click on a disabled button does nothing, so the test waits until the button can be used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QPushButton*>(QStringLiteral("refreshModelsButton"))->isEnabled(); }, 5000));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("refreshModelsButton")), Qt::LeftButton);
    // Two entries, harbour-7b and marsh-13b, show that the list now comes from the server and not
    // from the one-entry cache.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QComboBox*>(QStringLiteral("modelMenu"))->count() == 2 && !page->findChild<QLabel*>(QStringLiteral("unavailableModelWarning"))->isVisible(); },
                                5000));
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("modelMenu"))->currentData().toString(), QStringLiteral("marsh-13b"));
    // Settings' list is its own: nothing of it reaches the panel.
    EXPECT_TRUE(model().models().hasUnavailableSelectedModel());
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(model().availableModels().size(), 1u);
    EXPECT_EQ(model().availableModels()[0].id, "harbour-7b");
}

// The model reports a window of 8,192 tokens while the setting asks for 64,000: every chat
// request, the first one sent straight after the start included, asks Ollama for at most 8,192.
TEST_F(AIModelChoiceWiringTest, OllamaIsNeverAskedForMoreContextThanTheModelReports)
{
    storeSettings(AIProviderType::ollama, QStringLiteral("marsh:7b"));
    // The model's details are slow to come, so the first message is sent while the models are
    // still being listed.
    const QByteArray details = R"({"parameters":"num_ctx 8192"})";
    test::ScriptedResponse slow = test::ScriptedResponse::json(details);
    slow.pieces = {{details, 1500}};
    // Replaces the quick answer set in SetUp. It has to happen before the window opens, since the
    // listing may ask for the details right away.
    server.route(QStringLiteral("/api/show"), slow);
    openWindow();
    openBook(QStringLiteral("Quay"), QStringLiteral("The lamplighter walked the quay."));
    openPanel();
    // Guards the test's premise: if the listing had already ended, the first message would no
    // longer cover the early case.
    ASSERT_TRUE(model().availableModels().empty()) << "sent before the listing ends";
    typeAndSend(QStringLiteral("Describe the harbor"));
    // Each message asks for its route first, then streams the reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo(QStringLiteral("/api/chat")).size() == 2; }, 8000))
        << (model().errorMessage() ? model().errorMessage()->toStdString() : std::string());
    // The second request is counted when it arrives, while its reply may still be streaming, so
    // the next message waits for the chat to be idle.
    ASSERT_TRUE(waitIdle());
    typeAndSend(QStringLiteral("And the lamps?"));
    // Two messages with two requests each make four.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo(QStringLiteral("/api/chat")).size() == 4; }, 8000));
    ASSERT_TRUE(waitIdle());
    // The smaller of 64,000 and 8,192 is expected in all four, the route requests included. A
    // 64,000 would mean the model's limit was missed, a -1 that no limit was sent.
    EXPECT_EQ(requestedContexts(), (std::vector<qint64>{8192, 8192, 8192, 8192}));
}
