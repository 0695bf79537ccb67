// The author's message survives whatever the model or the network does, through the window the
// application builds and a local server that speaks Ollama's chat format: a routing answer of
// the bare word takes its road with the message in the chat, one in any other wording is not
// guessed at and keeps the message with a request to rephrase, and a server that does
// not answer leaves the message in the chat with Retry and Edit and an error that names the
// server, in a home chat started from the home screen's card and in a book's side panel alike;
// and the draft a turn carried is still the chat's current attachment after a restart.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/NavigationDestination.h"
#include "services/ai/chat/AIChatTurnTypes.h"
#include "services/ai/providers/ModelCache.h"
#include "services/library/DocumentManager.h"
#include "support/StoreFile.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/ProviderWire.h"
#include "theme/Appearance.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIPanelColumn.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/SidePanelMessageBubble.h"
#include "views/home/DashboardAssistantView.h"
#include "views/home/HomeView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace mirefell;
using mirefell::ai::ModelCache;

namespace ai_chat_keeps_the_message_tests {

// An address on this machine where nothing listens.
QString unansweredAddress()
{
    // Listening without a port number lets the system pick a free one. Closing the probe gives the
    // port up again, so a connection to the returned address is refused at once instead of running
    // into a timeout.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), because serverPort() returns 0 for a server that is
    // not listening.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Runs the real application window against a scripted local server. A test steers the server
// through routingReply, sends messages through the panel's own widgets, and reads in roads which
// streamed turns arrived. Fixtures derived from this one set startsUnanswered or storeFile before
// calling SetUp here, since both are read only while it runs.
class AIChatKeepsTheMessageTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Appearance::shared().apply();
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
        defaults = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        // The shared cache is a plain pointer to an object this fixture owns, so TearDown has to
        // clear it before the member is destroyed.
        ModelCache::setShared(cache.get());
        // Secrets stay in memory for the test, so the machine's own keychain is not touched.
        KeychainService::setSharedStore(std::make_shared<InMemorySecretStore>());

        // The listed name matches the model selected in the settings below, and openPanel waits
        // until this list has reached the chat.
        server.route(QStringLiteral("/api/tags"), test::ScriptedResponse::json(R"({"models":[{"name":"local-model"}]})"));
        // The handler captures the fixture and reads routingReply when a request arrives, so a
        // test can change the answer between two turns without setting the server up again.
        server.setFallback([this](const test::RecordedRequest& request) {
            if (request.path != QStringLiteral("/api/chat"))
                return test::ScriptedResponse::json("{}", 404);
            // Parsing runs with exceptions off: a malformed body gives a discarded value, which is
            // not an object and so takes the non-streamed branch. A request without streaming
            // counts as the routing question and gets routingReply.
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object() || !body.value("stream", false))
                return wire.reply(routingReply);
            // A streamed turn: which road it is on shows in its system prompt.
            const std::string system = body["messages"][0]["content"].get<std::string>();
            // One entry is added for each streamed turn, so the size of roads also counts how many
            // turns got past routing. Any system prompt without the library opening is recorded as
            // writing.
            roads << (QString::fromStdString(system).startsWith(QStringLiteral("You are the Mirefell library assistant."))
                          ? QStringLiteral("library")
                          : QStringLiteral("writing"));
            // The answer comes as two lines of newline-delimited JSON, and only the second is
            // marked done. Joined, the pieces read "Noted, gladly.", the text the retry test looks
            // for in the last message.
            return test::ScriptedResponse::events(
                {R"({"message":{"role":"assistant","content":"Noted, "},"done":false})" "\n",
                 R"({"message":{"role":"assistant","content":"gladly."},"done":true,"done_reason":"stop",)"
                 R"("prompt_eval_count":4,"eval_count":2})" "\n"},
                5, "application/x-ndjson");
        });

        library = std::make_unique<DocumentManager>(libraryOptions());
        // An empty storeFile gives a store that vanishes with the container; a path gives one that
        // can be opened again, which the restart tests depend on.
        auto opened = store::ModelContainer::open(modelSchema(), storeFile.isEmpty()
                                                                     ? store::ModelConfiguration::memory()
                                                                     : store::ModelConfiguration::file(storeFile));
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with a shell that was never made.
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        // The record belongs to the container's context, and this pointer is good only as long as
        // that container. A test that replaces the container must fetch the record again.
        settings = container->mainContext().create<AISettings>();
        settings->setProvider(AIProviderType::ollama);
        // The endpoint is settled and saved before the window is built, so the first look for
        // models already goes to the chosen address.
        settings->ollamaEndpoint = startsUnanswered ? unansweredAddress() : server.baseAddress();
        settings->setModel(QStringLiteral("local-model"), AIProviderType::ollama);
        settings->autoGenerateTitles = false;
        ASSERT_TRUE(container->mainContext().save());

        // The window works on the library and container passed by reference, so both must outlive
        // it.
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1400, 900);
        window().show();
        // Qt matches window shortcuts against the active window, so the panel shortcut and the
        // focus changes in the tests need this window active and exposed first.
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    void TearDown() override
    {
        // The window goes first, while the library, the store and the cache it uses still exist.
        // Sending the deferred deletions explicitly then destroys objects left to deleteLater(),
        // which would otherwise wait for an event loop.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
    }

    MainWindow& window() { return shell->window(); }
    // These helpers look their objects up on every call instead of keeping pointers, so they still
    // find the right ones after a restart has replaced the window. panel() and chat() dereference
    // the result and need a window that has built its AI column and chat state.
    AIPanelColumn* aiColumn() { return window().findChild<AIPanelColumn*>(); }
    AISidePanelContent& panel() { return *aiColumn()->panel(); }
    AIChatCoordinator& chat() { return window().findChild<MainAIChatState*>()->aiChat(); }

    void goHome()
    {
        // Home counts as reached when no book is current any more, not when the call returns.
        window().appState()->handleNavigation(NavigationDestination::of(NavigationDestination::Kind::home));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().appState()->currentMirefellDocumentId(); }, 3000));
    }
    void openBook(const QString& title)
    {
        const WritingDocument created = library->createDocument(title, true);
        // The draft gets its text before the workspace opens, so the book already has content when
        // the chat first meets it.
        library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("The pier.")); });
        // The window state names books by this string form of the id, so the wait below compares
        // against it and not against the Uuid itself.
        const QString id = Uuid::canonical(created.id);
        window().appState()->openManuscriptWorkspace(id, title);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().appState()->currentMirefellDocumentId() == id; }, 5000));
    }
    void openPanel()
    {
        // The model list must fill within the time limit, so this helper suits only an endpoint
        // that answers. The test with the server down presses the shortcut itself for that reason.
        QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
        // The chat lists the server's models once it has checked the providers.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !chat().model().availableModels().empty() && !chat().model().isLoadingModels(); }, 5000));
    }
    void typeAndSend(const QString& text)
    {
        // The keys are added to whatever the field already holds. A test that leaves text there
        // has to clear it before the next message.
        parts(panel()).inputField()->setFocus();
        QTest::keyClicks(parts(panel()).inputField(), text);
        QTest::keyClick(parts(panel()).inputField(), Qt::Key_Return);
    }
    bool waitIdle(int ms = 15000)
    {
        // Idle says only that no turn is running, not that one succeeded or has even begun.
        // Callers therefore follow it with a wait for the outcome they expect.
        return QTest::qWaitFor([&] { return !chat().isBusy() && !chat().model().isStreaming(); }, ms);
    }
    void pointAt(const QString& address)
    {
        // Changes the live settings record, so the next request goes to the new address without
        // rebuilding the window. The save also makes the address outlast a restart on a stored
        // file.
        settings->ollamaEndpoint = address;
        ASSERT_TRUE(container->mainContext().save());
    }
    // The author's messages the panel shows as stored bubbles.
    QStringList shownUserMessages()
    {
        QStringList texts;
        for (SidePanelMessageBubble* bubble : parts(panel()).messageBubbles())
            if (bubble->message()->isUser())
                texts << bubble->message()->content();
        return texts;
    }

    // Members are destroyed in reverse order: the window first, then the container, the library,
    // the cache and the settings it was built on, and the server last. Keep that order when adding
    // a member the window uses.
    test::LocalHttpServer server;
    test::ProviderWire wire{AIProviderType::ollama};
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ModelCache> cache;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    AISettings* settings = nullptr;
    std::unique_ptr<ApplicationWindow> shell;
    // By default the routing question is answered with the bare word, so a test that does not care
    // about routing gets a writing turn.
    QString routingReply = QStringLiteral("writing");
    QStringList roads;
    bool startsUnanswered = false;
    // Empty: the store lives in memory.
    QString storeFile;
};

// Ollama is not running when the application starts.
class AIChatServerDownAtStartTest : public AIChatKeepsTheMessageTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which picks the endpoint from this flag.
        startsUnanswered = true;
        AIChatKeepsTheMessageTest::SetUp();
    }
};

// The table fixes how strict the reading is. Surrounding spaces, a line break and letter case are
// forgiven, so " LIBRARY " goes to the library; one added full stop, quotation marks or a longer
// sentence make the answer unreadable.
TEST_F(AIChatKeepsTheMessageTest, OnlyABareRoutingWordTakesARoadAndAnyOtherAnswerKeepsTheMessage)
{
    goHome();
    openPanel();
    const struct {
        const char* reply;
        const char* road; // none: unreadable
    } cases[] = {
        {" LIBRARY ", "library"},
        {"writing\n", "writing"},
        {"Writing.", nullptr},
        {"\"writing\"", nullptr},
        {"Library!", nullptr},
        {"**Library.** The author wants the app to rename a book.", nullptr},
        {"I am not sure what you mean.", nullptr},
    };
    // Numbering gives each case its own text, so the last bubble or the kept message cannot be
    // mistaken for one from an earlier case.
    int turn = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        routingReply = QString::fromUtf8(c.reply);
        // roads grows across the cases, so each is judged by the change: the first two take it
        // from 0 to 1 and from 1 to 2, and the unreadable answers leave it at 2.
        const qsizetype roadsBefore = roads.size();
        const QString text = QStringLiteral("Message %1").arg(++turn);
        typeAndSend(text);
        ASSERT_TRUE(waitIdle());
        // Waits for the outcome itself: one more streamed turn for a readable answer, a kept
        // message for an unreadable one. The input field must also be enabled again, or the next
        // case would type into a field that takes no keys.
        ASSERT_TRUE(test::pumpUntil([&] {
            return !chat().isBusy() && !chat().model().isStreaming() && parts(panel()).inputField()->isEnabled()
                && (c.road ? roads.size() == roadsBefore + 1 : chat().failedText().has_value());
        }));
        // Lets work that is still queued run before the checks, so that a turn sent late would
        // show up in roads and not slip past the comparison below.
        test::runQueuedWork();
        if (c.road) {
            // The turn has gone its road and the field takes the next message.
            EXPECT_FALSE(chat().model().errorMessage());
            EXPECT_FALSE(chat().failedText());
            ASSERT_EQ(roads.size(), roadsBefore + 1);
            EXPECT_EQ(roads.back(), QString::fromUtf8(c.road));
            ASSERT_FALSE(shownUserMessages().isEmpty());
            EXPECT_EQ(shownUserMessages().back(), text);
            continue;
        }
        // Nothing is sent; the author is asked to rephrase and the message is kept for it.
        EXPECT_EQ(roads.size(), roadsBefore);
        // The text is kept exactly as typed, which is what Retry and Edit work from.
        EXPECT_EQ(chat().failedText(), text);
        EXPECT_EQ(parts(panel()).chatErrorLabel()->text(), QStringLiteral("Could not interpret this message. Please try rephrasing it."));
        EXPECT_TRUE(parts(panel()).chatErrorLabel()->isVisible());
        // Pictures are taken only when the variable names a folder, and only on turn 3,
        // "Writing.", the first case that shows the request to rephrase.
        if (const QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR"); !shots.isEmpty() && turn == 3) {
            for (const char* mode : {"light", "dark"}) {
                Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
                // The change of appearance has to be delivered and painted before the window is
                // grabbed, or the picture could still show the previous mode.
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
                EXPECT_TRUE(window().grab().save(shots + QStringLiteral("/rephrase-%1.png").arg(QLatin1String(mode))));
            }
            // The loop ends on dark, so light is put back before the remaining cases run.
            Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
            QApplication::processEvents();
        }
    }
}

// Both places run in the same window one after the other, and each pass ends with the endpoint
// back on the answering server, which the next pass starts from.
TEST_F(AIChatKeepsTheMessageTest, AServerThatDoesNotAnswerLeavesTheMessageWithRetryAndEdit)
{
    const struct {
        const char* place;
        bool book;
    } places[] = {{"the home card", false}, {"a book's side panel", true}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.place);
        if (place.book)
            openBook(QStringLiteral("Harbor"));
        else
            goHome();
        // The panel is opened while the endpoint still answers, because openPanel waits for the
        // model list. Only afterwards is the address switched to the closed port.
        if (!aiColumn()->isVisible())
            openPanel();
        // Cleared for each place, so the check at the end can demand exactly one streamed turn.
        roads.clear();
        // The place is part of the text, as in "Lost in transit, the home card", so counting
        // bubbles with this text finds only this pass's message.
        const QString text = QStringLiteral("Lost in transit, ") + QString::fromUtf8(place.place);
        const QString closed = unansweredAddress();
        pointAt(closed);
        if (place.book) {
            typeAndSend(text);
        } else {
            // The home screen's card starts a home chat with the text and shows it in the panel.
            DashboardAssistantView* card = window().findChild<HomeView*>()->assistantCard();
            ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 3000));
            card->inputField()->setFocus();
            QTest::keyClicks(card->inputField(), text);
            QTest::keyClick(card->inputField(), Qt::Key_Return);
            // The wait makes sure the card's message has reached the chat. Without it, waitIdle
            // could see a chat that has not started yet and return at once.
            ASSERT_TRUE(QTest::qWaitFor([&] { return chat().submitting() || chat().failedText(); }, 3000));
        }
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).retryRow()->isVisible(); }));

        // The input bar offers to send the message again or edit it.
        EXPECT_EQ(chat().failedText(), text);
        QPushButton* retry = parts(panel()).retryButton();
        QPushButton* edit = parts(panel()).editButton();
        // Being visible is not enough: the button must also sit inside the retry row, so that it
        // appears and disappears with it.
        EXPECT_TRUE(retry->isVisible() && parts(panel()).retryRow()->isAncestorOf(retry));
        EXPECT_TRUE(edit->isVisible() && parts(panel()).retryRow()->isAncestorOf(edit));
        EXPECT_TRUE(parts(panel()).chatErrorLabel()->isVisible());
        EXPECT_EQ(parts(panel()).chatErrorLabel()->text(),
                  QStringLiteral("Connection refused"));

        if (const QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR"); !shots.isEmpty()) {
            EXPECT_TRUE(window().grab().save(shots + QStringLiteral("/unsent-%1.png").arg(place.book ? "book" : "home")));
        }

        // Edit copies the kept text into the field and leaves the offer standing, so the same
        // Retry button is still used below. The field is cleared first, so the message that Retry
        // sends can come only from the kept text.
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_EQ(parts(panel()).inputField()->toPlainText(), text);
        parts(panel()).inputField()->clear();

        // The server is back: one Retry answers the message, which the chat then holds once.
        pointAt(server.baseAddress());
        QTest::mouseClick(retry, Qt::LeftButton);
        ASSERT_TRUE(waitIdle());
        // The count must be exactly one: none would mean the message was lost, and two that the
        // retry had added it next to the failed attempt.
        ASSERT_TRUE(test::pumpUntil([&] { return shownUserMessages().count(text) == 1; }));
        EXPECT_FALSE(parts(panel()).retryRow()->isVisible());
        EXPECT_FALSE(chat().model().errorMessage());
        EXPECT_EQ(shownUserMessages().count(text), 1);
        // A single entry shows that the failed attempt never reached this server and that one
        // click on Retry sent one turn.
        EXPECT_EQ(roads, QStringList{QStringLiteral("writing")});
        const auto& messages = chat().model().activeMessageWindow().messages;
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back()->content(), "Noted, gladly.");
    }
}

// The chat's records live in a file that outlasts the window.
class AIChatAcrossARestartTest : public AIChatKeepsTheMessageTest {
protected:
    void SetUp() override
    {
        // The path must be set before the base SetUp, which otherwise opens the store in memory
        // and leaves nothing to restart from.
        storeFile = root.filePath(QStringLiteral("store.sqlite"));
        AIChatKeepsTheMessageTest::SetUp();
    }
    // Quits as the application does (the records written) and starts again on the same files.
    void restart(const QString& bookID)
    {
        ASSERT_TRUE(container->mainContext().save());
        // The order matters: the window and its deferred deletions go while their records still
        // exist, then the container closes, and only then is the file opened again. What the new
        // window shows of the chat has therefore been read back from the file.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        container.reset();
        container = test::openModelStore(storeFile);
        ASSERT_TRUE(container);
        auto stored = container->mainContext().fetch<AISettings>();
        ASSERT_TRUE(stored && !stored->empty());
        // The old record went with the old container. Without this new pointer, a later pointAt
        // would write through a dangling one.
        settings = stored->front();
        // The library object is the same one as before; only the store and the window are made
        // anew, so the book and its draft are unchanged.
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1400, 900);
        window().show();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        // The title is fixed because the tests that restart create their book under this name.
        window().appState()->openManuscriptWorkspace(bookID, QStringLiteral("Harbor"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().appState()->currentMirefellDocumentId() == bookID; }, 5000));
    }
};

// A turn that fails leaves the author's text offered for a retry while the window is open; the
// chat's records keep nothing of it, so after a restart the chat holds only what was answered.
TEST_F(AIChatAcrossARestartTest, AFailedTurnLeavesNothingInTheStoredChat)
{
    // This server lists its model as usual but answers everything else with status 429. It must
    // live until the test ends: pointAt saves its address, so after the restart openPanel gets its
    // model list from here.
    auto refusing = std::make_unique<test::LocalHttpServer>();
    refusing->route(QStringLiteral("/api/tags"), test::ScriptedResponse::json(R"({"models":[{"name":"local-model"}]})"));
    refusing->setFallback([](const test::RecordedRequest&) {
        return test::ScriptedResponse::json(R"({"error":"too many requests"})", 429);
    });

    ASSERT_NO_FATAL_FAILURE(openBook(QStringLiteral("Harbor")));
    const QString bookID = *window().appState()->currentMirefellDocumentId();
    ASSERT_NO_FATAL_FAILURE(openPanel());
    // One answered turn comes first, so the later checks can tell a chat that dropped only the
    // failed message from one that lost everything.
    typeAndSend(QStringLiteral("Answered"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownUserMessages() == QStringList{QStringLiteral("Answered")}; }, 3000));
    ASSERT_NO_FATAL_FAILURE(pointAt(refusing->baseAddress()));
    typeAndSend(QStringLiteral("Refused"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).retryRow()->isVisible(); }, 3000));
    EXPECT_EQ(chat().failedText(), QStringLiteral("Refused"));
    // The refused text is offered for a retry but is not among the stored bubbles.
    EXPECT_EQ(shownUserMessages(), QStringList{QStringLiteral("Answered")});
    // Reads the user messages from whichever container is current, so the same helper serves
    // before and after the restart. A failed fetch gives an empty list, which does not match the
    // expected one.
    const auto storedTexts = [&] {
        QStringList texts;
        if (auto all = container->mainContext().fetch<ChatMessage>())
            for (ChatMessage* m : *all)
                if (m->isUser())
                    texts << m->content();
        return texts;
    };
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("Answered")});

    ASSERT_NO_FATAL_FAILURE(restart(bookID));
    ASSERT_NO_FATAL_FAILURE(openPanel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownUserMessages() == QStringList{QStringLiteral("Answered")}; }, 5000))
        << shownUserMessages().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("Answered")});
    // The offer to retry belongs to the open window, so the new one starts without it.
    EXPECT_FALSE(chat().failedText());
    EXPECT_FALSE(parts(panel()).retryRow()->isVisible());
}

// The chat drops its stored attachment whenever the window names another book, the naming of
// the book at a restart included; the next turn attaches the same unchanged draft afresh.
TEST_F(AIChatAcrossARestartTest, AChatAttachesTheDraftAfreshAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(openBook(QStringLiteral("Harbor")));
    const QString bookID = *window().appState()->currentMirefellDocumentId();
    ASSERT_NO_FATAL_FAILURE(openPanel());
    typeAndSend(QStringLiteral("What is the pier like?"));
    ASSERT_TRUE(waitIdle());
    // The attachment is awaited separately, because an idle chat need not have updated its status
    // yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return chat().model().documentContextStatus() == DocumentContextStatus::current(false); }, 5000))
        << chat().model().documentContextStatus().label().toStdString();
    ASSERT_TRUE(chat().model().currentSession());
    const QString sessionID = chat().model().currentSession()->id();
    // A copy is kept, since the session it comes from goes away with the restart.
    const auto fingerprint = chat().model().currentSession()->documentContextFingerprint();
    ASSERT_TRUE(fingerprint.has_value());
    // Opens the file through a second container, so it sees what has been written and not what the
    // live context merely holds. Failures return a readable text instead of an empty value, so
    // they cannot pass for a chat without an attachment and they show up in the test's output.
    const auto storedFingerprint = [&] {
        auto reread = test::openModelStore(storeFile);
        if (!reread)
            return std::optional<QString>(QStringLiteral("(the store did not open)"));
        auto stored = reread->mainContext().fetch<ChatSession>([&](const ChatSession& s) { return s.id() == sessionID; });
        if (!stored || stored->size() != 1)
            return std::optional<QString>(QStringLiteral("(no such chat)"));
        return stored->front()->documentContextFingerprint();
    };
    // The turn wrote its attachment with the chat.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedFingerprint() == fingerprint; }, 5000));

    ASSERT_NO_FATAL_FAILURE(restart(bookID));
    ASSERT_NO_FATAL_FAILURE(openPanel());
    // Bubbles in the panel show that the stored chat has loaded; before that there might be no
    // session to examine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parts(panel()).messageBubbles().empty(); }, 5000));
    ASSERT_TRUE(chat().model().currentSession());
    // The same chat returns under its old id, but without its fingerprint, so its status is no
    // longer current until another turn runs.
    EXPECT_EQ(chat().model().currentSession()->id(), sessionID);
    EXPECT_FALSE(chat().model().currentSession()->documentContextFingerprint());
    EXPECT_FALSE(chat().model().documentContextStatus() == DocumentContextStatus::current(false));
    typeAndSend(QStringLiteral("And the lamps?"));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return chat().model().documentContextStatus() == DocumentContextStatus::current(false); }, 5000))
        << chat().model().documentContextStatus().label().toStdString();
    // The draft still reads "The pier.", so attaching it afresh gives the same fingerprint as
    // before the restart.
    EXPECT_EQ(chat().model().currentSession()->documentContextFingerprint(), fingerprint);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedFingerprint() == fingerprint; }, 5000));
}

TEST_F(AIChatServerDownAtStartTest, TheChatSaysWhyItCouldNotListModels)
{
    const QString address = settings->ollamaEndpoint();
    // Opens the panel directly, since openPanel would fail waiting for models that cannot arrive
    // here.
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    // Waits for the error and for the end of loading together, so the text is checked once the
    // attempt to list models is over.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return chat().model().errorMessage().has_value() && !chat().model().isLoadingModels(); }, 15000));
    EXPECT_EQ(chat().model().errorMessage(),
              QStringLiteral("Connection refused"));
}

} // namespace ai_chat_keeps_the_message_tests

using namespace ai_chat_keeps_the_message_tests;
