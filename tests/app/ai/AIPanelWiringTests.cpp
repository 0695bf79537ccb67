// The AI panel through the window the application builds, against a local server that speaks
// the streamed chat format: the shortcut opens the column, Return sends and the reply streams
// into a bubble, Shift-Return adds a line break at the end, Stop keeps the text for Retry and
// Edit, a failed turn offers the retry, the history deletes at once, and AI text goes to
// the main editor of the chat's document. The home screen's assistant card starts and resumes
// the home chat through the same window.

#include "theme/AppAccessibility.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Settings.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/ai/providers/ModelCache.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "support/MenuText.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "support/StoryBibleLists.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "support/LocalHttpServer.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "viewmodels/OnboardingManager.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIChatWindowView.h"
#include "views/ai/AIPanelColumn.h"
#include "views/ai/AIProposalCardView.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/AIChatSurfaceControls.h"
#include "views/ai/LibraryActionReviews.h"
#include "models/writing/WritingSeries.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/UnsentMessageRow.h"
#include "views/ai/ChatHistoryOverlay.h"
#include "views/ai/SidePanelMessageBubble.h"
#include "views/components/RoundedCornerMac.h"
#include "views/ai/AIChatAvatar.h"
#include "views/ai/AIChatInsertConfirmation.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "theme/AppTheme.h"
#include "views/ai/AIChatFormatting.h"
#include "theme/ThemeLabel.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "views/ai/SessionRow.h"
#include "views/ai/StreamingBubble.h"
#include "theme/StyledButton.h"
#include "views/home/DashboardAssistantView.h"
#include "views/home/HomeView.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/preferences/AIChatPreferences.h"
#include "platform/preferences/AppearancePreferences.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/library/DocumentManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "theme/AIChatTextSize.h"
#include "theme/Appearance.h"
#include "views/ai/AICapsuleButton.h"
#include "views/ai/AIChatTextSizeMenu.h"
#include "views/ai/AIChatProposalsSection.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/AIStoryTrackingSection.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/AITaskShortcutChip.h"
#include "views/ai/MirefellActionButton.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/components/DividerLine.h"
#include "platform/Uuid.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QHBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include <set>

using namespace mirefell;
using mirefell::ai::ModelCache;

namespace ai_panel_wiring_tests {

QByteArray chatDelta(const QString& content)
{
    const QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact)
        + "\n\n";
}

class AIPanelWiringTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        // The window follows the stored appearance, as the application sets it up.
        Appearance::shared().apply();
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
        defaults = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);
        server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
        server.setFallback([this](const test::RecordedRequest& request) {
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            const bool stream = body.is_object() && body.value("stream", false);
            if (!stream && request.body.contains("Generate a very short title")) {
                const QJsonObject choice{
                    {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                            {QStringLiteral("content"), QStringLiteral("Harbor Plans")}}},
                    {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
                auto title = test::ScriptedResponse::json(
                    QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson());
                title.held = true; // until the test lets it come
                return title;
            }
            if (!stream) {
                if (routingStatus)
                    return test::ScriptedResponse::json("{}", routingStatus);
                const QJsonObject choice{
                    {QStringLiteral("message"),
                     QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), routingReply}}},
                    {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
                auto routed = test::ScriptedResponse::json(
                    QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson());
                routed.held = holdRouting; // until the test lets it come
                return routed;
            }
            if (streamStatus)
                return test::ScriptedResponse::json(R"({"error":{"message":"refused"}})", streamStatus);
            std::vector<QByteArray> events;
            for (const QString& piece : replyPieces)
                events.push_back(chatDelta(piece));
            events.push_back("data: {\"choices\":[],\"usage\":{\"prompt_tokens\":7,\"completion_tokens\":5}}\n\n");
            events.push_back("data: [DONE]\n\n");
            return test::ScriptedResponse::events(events, replyDelayMs);
        });

        library = std::make_unique<DocumentManager>(libraryOptions());
        if (storeInFile) {
            container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
            ASSERT_TRUE(container);
            // As the application starts: the library keeps each draft's book in the store.
            library->configure(&container->mainContext());
        } else {
            auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
            ASSERT_TRUE(opened);
            container = std::move(opened.value());
        }
        auto* ai = container->mainContext().create<AISettings>();
        if (configuredProvider) {
            ai->setProvider(AIProviderType::openAICompatibleLocal);
            ai->openAICompatibleLocalEndpoint = server.baseAddress();
            ai->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        }
        ai->autoGenerateTitles = false;
        if (settingsBeforeLaunch)
            settingsBeforeLaunch(*ai);
        if (storedHomeChat) {
            // A home chat kept from an earlier run.
            auto* session = container->mainContext().create<ChatSession>();
            session->title = QStringLiteral("Sequel plans");
            session->dashboardScope = ChatSession::homeScope();
        }
        ASSERT_TRUE(container->mainContext().save());

        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().resize(1400, 900);
        shell->window().show();
        QApplication::setActiveWindow(&shell->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
    }
    void TearDown() override
    {
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
    }

    MainWindow& window() { return shell->window(); }
    // The window in both appearances, saved to MIREFELL_SHOTS_DIR for looking at when it is set.
    void saveShots(const QString& name, QWidget* shown = nullptr)
    {
        const QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
        if (shots.isEmpty())
            return;
        QWidget* target = shown ? shown : &window();
        for (const char* mode : {"light", "dark"}) {
            Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            EXPECT_TRUE(target->grab().save(shots + QStringLiteral("/%1-%2.png").arg(name, QLatin1String(mode))));
        }
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
        QApplication::processEvents();
    }
    AIPanelColumn* aiColumn() { return window().findChild<AIPanelColumn*>(); }
    MainAIChatState* aiState() { return window().findChild<MainAIChatState*>(); }
    AIChatWindowView* aiChatWindow() { return window().findChild<AIChatWindowView*>(); }
    AISidePanelContent& panel() { return *aiColumn()->panel(); }
    AIChatCoordinator& chat() { return aiState()->aiChat(); }

    void openPanelByShortcut()
    {
        QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().isLoadingModels(); }, 5000));
    }

    void typeAndSend(const QString& text)
    {
        parts(panel()).inputField()->setFocus();
        QTest::keyClicks(parts(panel()).inputField(), text);
        QTest::keyClick(parts(panel()).inputField(), Qt::Key_Return);
    }

    bool waitIdle(int ms = 8000)
    {
        return QTest::qWaitFor([&] { return !chat().isBusy() && !chat().model().isStreaming(); }, ms);
    }

    // A book with `text`, opened in its workspace as the library opens one.
    QString openBook(const QString& title, const QString& text)
    {
        const WritingDocument created = library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        const QString id = Uuid::canonical(created.id);
        window().appState()->openManuscriptWorkspace(id, title);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window().appState()->currentMirefellDocumentId() == id; }, 5000));
        return id;
    }

    // The chat requests the server received (the streamed ones).
    QStringList streamedPrompts() const
    {
        QStringList prompts;
        for (const auto& request : server.requestsTo(QStringLiteral("/v1/chat/completions"))) {
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object() || !body.value("stream", false))
                continue;
            const auto& messages = body["messages"];
            prompts << QString::fromStdString(messages.back()["content"].get<std::string>());
        }
        return prompts;
    }

    bool storeInFile = false; // a real store file instead of the in-memory one
    bool configuredProvider = true; // the AI settings name the local server as the provider
    // What the AI settings hold when the window first appears (its chat reads them then).
    std::function<void(AISettings&)> settingsBeforeLaunch;
    bool storedHomeChat = false;    // the store holds a home chat before the window is built
    test::LocalHttpServer server;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
    QStringList replyPieces{QStringLiteral("The **harbor** "), QStringLiteral("is quiet.")};
    int replyDelayMs = 5;
    int routingStatus = 0;
    bool holdRouting = false; // the answer on a message's road is held until released
    int streamStatus = 0; // the status the streamed replies are refused with, 0 for none
    QString routingReply = QStringLiteral("writing");
};

TEST_F(AIPanelWiringTest, ShortcutOpensThePanelAndAReplyStreamsIntoABubble)
{
    openPanelByShortcut();
    EXPECT_TRUE(parts(panel()).emptyState()->isVisible());
    saveShots(QStringLiteral("panel-empty"));
    typeAndSend(QStringLiteral("Describe the harbor"));
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "");
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto shown = parts(panel()).messageBubbles();
        return shown.size() == 2u && shown[1]->message()->content() == QStringLiteral("The **harbor** is quiet.")
            && parts(panel()).chatView()->isVisible();
    }));
    const auto bubbles = parts(panel()).messageBubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0]->message()->content(), "Describe the harbor");
    EXPECT_EQ(bubbles[1]->message()->content(), "The **harbor** is quiet.");
    // The reply can go into the draft (the panel's bubble says so with its Insert menu, not a badge).
    EXPECT_TRUE(bubbles[1]->insertButton()->isVisibleTo(bubbles[1]));
    EXPECT_TRUE(parts(panel()).chatView()->isVisible());

    // The shortcut closes it again.
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(aiColumn()->isVisible());
}

// The shortcut closes the panel from its own message field too, and the author's next keys go
// back into the manuscript rather than into whatever widget follows the hidden column.
TEST_F(AIPanelWiringTest, ClosingThePanelFromItsFieldGivesTheKeysBackToTheManuscript)
{
    openBook(QStringLiteral("Quay"), QStringLiteral("The lamplighter walked the quay."));
    openPanelByShortcut();
    parts(panel()).inputField()->setFocus();
    QTest::keyClicks(parts(panel()).inputField(), QStringLiteral("Half a question"));
    QTest::keyClick(parts(panel()).inputField(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(aiColumn()->isVisible());
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), QStringLiteral("Half a question"));
    // The next keys arrive after the event loop has turned and the keys have left the column.
    ASSERT_TRUE(test::pumpUntil([&] {
        QWidget* holder = QApplication::focusWidget();
        return holder && !aiColumn()->isAncestorOf(holder);
    }));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused) << "no widget has the keys";
    QTest::keyClick(focused, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(focused, QStringLiteral(" Still here."));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return library->currentDocument()->content.string().endsWith(QStringLiteral("quay. Still here.")); },
        3000))
        << library->currentDocument()->content.string().toStdString();
}

// The panel shows its own bubble, not the assistant sheet's: 15-point text, 28-point avatars
// (the reply's on the left, the author's on the right), no summary badge, the time once, and the
// reply's usage folded under "Usage details" until a click opens it.
TEST_F(AIPanelWiringTest, AReplyShowsInThePanelsOwnBubble)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Describe the harbor"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto shown = parts(panel()).messageBubbles();
        return shown.size() == 2 && shown[0]->isVisible() && shown[1]->isVisible();
    }, 3000));
    // The bubbles' rows are laid out on later turns of the event loop: the avatars take their sides.
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto shown = parts(panel()).messageBubbles();
        const auto avatarOffset = [](QWidget* bubble) {
            const auto* avatar = bubble->findChild<AIChatAvatar*>();
            const auto* body = bubble->findChild<MarkdownMessageView*>();
            return avatar && body ? avatar->mapTo(bubble, QPoint()).x() - body->mapTo(bubble, QPoint()).x() : 0;
        };
        return shown.size() == 2u && avatarOffset(shown[0]) > 0 && avatarOffset(shown[1]) < 0;
    }));
    const auto bubbles = parts(panel()).messageBubbles();
    const auto shownTexts = [](const QWidget* bubble) {
        QStringList texts;
        for (const QLabel* label : bubble->findChildren<QLabel*>())
            if (label->isVisibleTo(bubble))
                texts << label->text();
        return texts;
    };
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    for (size_t index : {0u, 1u}) {
        QWidget* bubble = bubbles[index];
        SCOPED_TRACE(index == 0 ? "the author's message" : "the reply");
        const auto avatars = bubble->findChildren<AIChatAvatar*>();
        ASSERT_EQ(avatars.size(), 1);
        EXPECT_EQ(avatars[0]->size(), QSize(28, 28));
        const auto* text = bubble->findChild<MarkdownMessageView*>();
        ASSERT_TRUE(text);
        const QFont body = text->document()->firstBlock().begin().fragment().charFormat().font();
        EXPECT_NEAR(body.pointSizeF() * dpi / 72.0, 15.0, 0.01); // logical pixels, as every length
        const int avatarX = avatars[0]->mapTo(bubble, QPoint()).x();
        const int textX = text->mapTo(bubble, QPoint()).x();
        if (index == 0)
            EXPECT_GT(avatarX, textX);
        else
            EXPECT_LT(avatarX, textX);
        const QStringList texts = shownTexts(bubble);
        EXPECT_FALSE(texts.contains(QStringLiteral("Ready to use"))) << texts.join(" | ").toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Response")));
        const QString time = shortMessageTime(bubbles[index]->message()->timestamp());
        EXPECT_EQ(texts.filter(time).size(), 1) << texts.join(" | ").toStdString();
    }

    // The server reported 7 + 5 tokens for the reply: folded away until asked for.
    QWidget* reply = bubbles[1];
    QAbstractButton* usage = nullptr;
    for (QAbstractButton* button : reply->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Usage details"))
            usage = button;
    ASSERT_TRUE(usage);
    EXPECT_TRUE(usage->isVisible());
    EXPECT_TRUE(shownTexts(reply).filter(QStringLiteral("tokens")).isEmpty());
    QTest::mouseClick(usage, Qt::LeftButton);
    EXPECT_TRUE(shownTexts(reply).contains(QStringLiteral("12 tokens"))) << shownTexts(reply).join(" | ").toStdString();
    saveShots(QStringLiteral("panel-bubbles"), aiColumn());
}

// "Compress Chat" from the header's menu starts a fresh chat headed by the panel's own
// "Chat compressed" note.
// A stored chat opened in place of the empty state starts where its list starts; only a later
// change of its last message scrolls the list to its end. The session header stands on the
// panel's background with a divider along its bottom edge.
TEST_F(AIPanelWiringTest, AChatOpenedFromTheEmptyStateScrollsOnlyWhenItsLastMessageChanges)
{
    openPanelByShortcut();
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).emptyState()->isVisible(); }));
    store::ModelContext& context = container->mainContext();
    ChatSession* stored = context.insert(std::make_unique<ChatSession>(QStringLiteral("Long chat")));
    const QString paragraph = QStringLiteral("The keeper rows out past the breakwater every night. ").repeated(6);
    for (int index = 0; index < 30; ++index) {
        auto message = index % 2 ? std::make_unique<ChatMessage>(MessageRole::assistant, paragraph)
                                 : std::make_unique<ChatMessage>(MessageRole::user, QStringLiteral("Question %1").arg(index));
        message->timestamp = QDateTime::currentDateTimeUtc().addSecs(index - 200);
        stored->appendMessage(context.insert(std::move(message)));
    }
    ASSERT_TRUE(context.save());
    chat().selectSession(stored);
    QScrollBar* bar = parts(panel()).messageScroll()->verticalScrollBar();
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().size() == 30u && bar->maximum() > 0; }));
    bool settled = false; // past the delays a scroll would have waited
    QTimer::singleShot(400, &panel(), [&] { settled = true; });
    ASSERT_TRUE(test::pumpUntil([&] { return settled; }));
    EXPECT_EQ(bar->value(), 0);

    typeAndSend(QStringLiteral("And then?"));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::pumpUntil([&] {
        return parts(panel()).messageBubbles().size() == 32u && bar->value() > 0 && bar->value() == bar->maximum();
    }));

    const QWidget* header = panel().findChild<QWidget*>(QStringLiteral("aiSessionHeader"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isAncestorOf(parts(panel()).sessionTitleButton()));
    const auto* divider = header->findChild<DividerLine*>();
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->geometry().bottom(), header->rect().bottom());
    EXPECT_EQ(divider->width(), header->width());
    EXPECT_TRUE(header->autoFillBackground());
    EXPECT_EQ(header->backgroundRole(), QPalette::Window);
    saveShots(QStringLiteral("panel-session-header"), aiColumn());
}

QStringList panelAppearLines;
QtMessageHandler panelAppearPrevious = nullptr;
void recordPanelAppearLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("ai-panel appear documentId=")))
        panelAppearLines << message;
    if (panelAppearPrevious)
        panelAppearPrevious(type, context, message);
}

// The panel's appear line counts the draft and the selection in whole characters (an emoji with
// its skin tone is one), and names no text.
TEST_F(AIPanelWiringTest, TheAppearLineCountsWholeCharacters)
{
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // 4 code units, 1 character
    openBook(QStringLiteral("Harbor"), QStringLiteral("Mara waved ") + thumb + QStringLiteral(" at the ferry."));
    panelAppearLines.clear();
    panelAppearPrevious = qInstallMessageHandler(recordPanelAppearLine);
    openPanelByShortcut();
    qInstallMessageHandler(panelAppearPrevious);
    panelAppearPrevious = nullptr;
    ASSERT_FALSE(panelAppearLines.isEmpty());
    const std::optional<QString> draft = panel().inputs().documentContext;
    ASSERT_TRUE(draft && draft->contains(thumb));
    const QString line = panelAppearLines.last();
    EXPECT_TRUE(line.contains(QStringLiteral("contextChars=%1 ").arg(draft->size() - 3))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("selectedChars=0"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("ferry")));
}

TEST_F(AIPanelWiringTest, ACompressedChatOpensUnderTheCompactionNote)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Describe the harbor"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(parts(panel()).compactionCard()->isVisible());
    ChatSession* before = chat().model().currentSession();
    bool chosen = false;
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (test::withoutMnemonic(action->text()) == QStringLiteral("Compress Chat") && action->isEnabled()) {
                chosen = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
    QTest::mouseClick(parts(panel()).sessionMenuButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && !QApplication::activePopupWidget(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().model().currentSession() != before; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).compactionCard()->isVisible(); }, 3000));
    const QStringList texts = [&] {
        QStringList shown;
        for (const QLabel* label : parts(panel()).compactionCard()->findChildren<QLabel*>())
            shown << label->text();
        return shown;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Chat compressed"))) << texts.join(" | ").toStdString();
    EXPECT_FALSE(parts(panel()).olderMessagesNotice()->isVisible());
    saveShots(QStringLiteral("panel-compacted"), aiColumn());
}

TEST_F(AIPanelWiringTest, TheMessageFieldSitsOnItsOwnPlate)
{
    openPanelByShortcut();
    AIChatInputField* field = parts(panel()).inputField();
    const QImage shown = panel().grab().toImage();
    const QPoint inside = field->mapTo(&panel(), QPoint(field->width() - 20, field->height() / 2));
    EXPECT_EQ(shown.pixelColor(inside).rgb(), panel().palette().color(QPalette::Base).rgb());
    EXPECT_NE(panel().palette().color(QPalette::Base).rgb(), panel().palette().color(QPalette::Window).rgb());
}

TEST_F(AIPanelWiringTest, ShiftReturnAppendsTheLineBreakAtTheEndWhereverTheCaretIs)
{
    openPanelByShortcut();
    AIChatInputField* field = parts(panel()).inputField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abcd"));
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), "abcd\n");
    EXPECT_EQ(chat().inputText(), "abcd\n");
    // A selection stays as it is: the break still goes to the end.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), "abcd\n\n");
    EXPECT_EQ(chat().inputText(), "abcd\n\n");
    // With the other modifiers too, Shift makes it a line break.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(chat().inputText(), "abcd\n\n\n");
    EXPECT_FALSE(chat().submitting());
    // Typing goes on after the break.
    QTest::keyClicks(field, QStringLiteral("e"));
    EXPECT_EQ(chat().inputText(), "abcd\n\n\ne");
    // Spaces alone never send and Return adds nothing.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->toPlainText(), "   ");
    EXPECT_FALSE(chat().submitting());
    EXPECT_FALSE(parts(panel()).sendButton()->isEnabled());
    // Return with Ctrl or Alt but without Shift is a plain Return: it sends.
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier}) {
        SCOPED_TRACE(int(modifier));
        field->setPlainText(QStringLiteral("Sent with a modifier"));
        QTest::keyClick(field, Qt::Key_Return, modifier);
        EXPECT_EQ(chat().inputText(), "");
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(streamedPrompts().size(), modifier == Qt::ControlModifier ? 1 : 2);
    }
}

// The reply being streamed never shows a library-action block that is arriving, but assistive
// technology reads the streamed text as it is.
TEST_F(AIPanelWiringTest, TheStreamedReplyHidesAnArrivingLibraryBlockButReadsItOut)
{
    openPanelByShortcut();
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("Opening it now. "), QStringLiteral("<library_actions>[{\"kind\":\"openSeries\""),
                   QStringLiteral(",\"targetTitle\":\"Harbor\"}]</library_actions>")};
    typeAndSend(QStringLiteral("Open the harbor series"));
    AIAssistantViewModel& model = chat().model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isStreaming() && model.displayStreamingContent().contains("<library_actions>"); }, 8000));
    StreamingBubble* streamed = parts(panel()).streamingBubble();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !streamed->renderedContent().isEmpty(); }, 2000));
    EXPECT_TRUE(streamed->isVisible());
    EXPECT_EQ(streamed->accessibleName(), "AI response in progress");
    EXPECT_EQ(streamed->renderedContent().trimmed(), "Opening it now.");
    EXPECT_EQ(streamed->accessibleDescription(), model.displayStreamingContent());
    ASSERT_TRUE(waitIdle());
}

// The first exchange names the chat before the turn ends: the chat stays busy until the title
// has come, then carries it.
TEST_F(AIPanelWiringTest, TheChatStaysBusyUntilItsTitleHasCome)
{
    auto stored = AISettings::stored(container->mainContext());
    ASSERT_TRUE(stored && *stored);
    (*stored)->autoGenerateTitles = true;
    ASSERT_TRUE(container->mainContext().save());
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Describe the harbor"));
    const auto titleAsked = [&] {
        for (const auto& request : server.requestsTo(QStringLiteral("/v1/chat/completions")))
            if (request.body.contains("Generate a very short title"))
                return true;
        return false;
    };
    ASSERT_TRUE(test::pumpUntil([&] { return titleAsked(); }, 8000));
    ChatSession* session = chat().model().currentSession();
    ASSERT_TRUE(session);
    // The title is held by the server: once the queued work has run the turn is still waiting.
    test::runQueuedWork();
    EXPECT_TRUE(chat().model().isStreaming());
    EXPECT_TRUE(chat().isBusy());
    EXPECT_EQ(session->title(), "New Chat");
    server.releaseHeldAnswers();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(session->title(), "Harbor Plans");
    EXPECT_TRUE(session->isTitleGenerated());
}

TEST_F(AIPanelWiringTest, StopKeepsTheTextForRetryAndEdit)
{
    openPanelByShortcut();
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three "), QStringLiteral("four")};
    typeAndSend(QStringLiteral("Slow question"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().model().isStreaming() && !chat().model().streamingContent().isEmpty(); }, 8000));
    EXPECT_TRUE(parts(panel()).streamingBubble()->isVisible());
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(panel()).sendButton()->isEnabled() && parts(panel()).sendButton()->accessibleName() == QStringLiteral("Stop AI Response");
    }));
    ASSERT_TRUE(parts(panel()).sendButton()->isEnabled());
    ASSERT_EQ(parts(panel()).sendButton()->accessibleName(), "Stop AI Response");
    QTest::mouseClick(parts(panel()).sendButton(), Qt::LeftButton); // the stop button now
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(chat().failedText(), "Slow question");
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).retryRow()->isVisible(); }));
    ASSERT_TRUE(parts(panel()).retryRow()->isVisible());

    QTest::mouseClick(parts(panel()).editButton(), Qt::LeftButton);
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "Slow question");

    replyDelayMs = 5;
    replyPieces = {QStringLiteral("Answered.")};
    QTest::mouseClick(parts(panel()).retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(chat().failedText());
    const auto& messages = chat().model().activeMessageWindow().messages;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back()->content(), "Answered.");
}

// While a reply streams the field is disabled (no key reaches it); Stop cancels the turn and the
// question goes to the retry row only: the field stays as the author left it, and Retry sends
// the question, which the chat then holds once.
TEST_F(AIPanelWiringTest, StoppingABooksReplyOffersTheQuestionForRetryOnly)
{
    openBook(QStringLiteral("Quay"), QStringLiteral("The lamplighter walked the quay."));
    openPanelByShortcut();
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three "), QStringLiteral("four")};
    typeAndSend(QStringLiteral("Where is the ferry?"));
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().model().isStreaming() && !chat().model().streamingContent().isEmpty()
                                             && chat().model().streamingContent() != QStringLiteral("Preparing a reply…"); }, 8000));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).sendButton()->accessibleName() == QStringLiteral("Stop AI Response"); }));
    AIChatInputField* field = parts(panel()).inputField();
    EXPECT_FALSE(field->isEnabled());
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(chat().inputText(), "");
    QTest::mouseClick(parts(panel()).sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    test::runQueuedWork();
    EXPECT_EQ(chat().failedText(), "Where is the ferry?");
    EXPECT_EQ(chat().inputText(), "");
    EXPECT_EQ(field->toPlainText(), "");
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).retryRow()->isVisible() && field->isEnabled(); }));

    replyDelayMs = 5;
    replyPieces = {QStringLiteral("By the pier.")};
    QTest::mouseClick(parts(panel()).retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().size() == 2u; }));
    EXPECT_EQ(parts(panel()).messageBubbles()[0]->message()->content(), "Where is the ferry?");
    EXPECT_EQ(field->toPlainText(), "");
    EXPECT_FALSE(chat().failedText());
}

// What the editor hands to the assistant is the selection as text: paragraphs end in a line
// feed, never in the editor's own paragraph separator.
TEST_F(AIPanelWiringTest, TheSelectionReachesTheAssistantWithLineFeedsBetweenItsParagraphs)
{
    openBook(QStringLiteral("Harbor"), QStringLiteral("The Harbor\nMara Vell waited on the pier.\n\"Come back,\" she said."));
    openPanelByShortcut();
    QWidget* text = window().documentEditor()->editor()->textView();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    const QString selection = QStringLiteral("The Harbor\nMara Vell waited on the pier.\n\"Come back,\" she said.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aiState()->selectedTextForAI().isEmpty(); }, 3000));
    EXPECT_EQ(aiState()->selectedTextForAI(), selection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).quickActionsBar()->isVisible(); }, 3000));
    EXPECT_EQ(parts(panel()).quickActionsBar()->selectedText(), selection);
    // The preview is one line: the break shows as a space between the words.
    EXPECT_EQ(parts(panel()).quickActionsBar()->previewLabel()->text(), "The Harbor Mara Vell wai...");
    QAbstractButton* rewrite = nullptr;
    for (QAbstractButton* button : parts(panel()).quickActionsBar()->actionButtons())
        if (button->accessibleName() == QStringLiteral("Rewrite Dialogue"))
            rewrite = button;
    ASSERT_TRUE(rewrite);
    const qsizetype before = streamedPrompts().size();
    QTest::mouseClick(rewrite, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streamedPrompts().size() > before; }, 5000));
    ASSERT_TRUE(waitIdle());
    const QString sent = streamedPrompts().back();
    EXPECT_TRUE(sent.contains(selection)) << sent.toStdString();
    EXPECT_FALSE(sent.contains(QChar::ParagraphSeparator));
}

// Replace Selection puts the reply in place of the selection with the caret after the new text;
// the keyboard stays where the author had it, and back in the manuscript the next word lands there.
TEST_F(AIPanelWiringTest, ReplaceSelectionLeavesTheCaretAfterTheNewText)
{
    openBook(QStringLiteral("Quay"), QStringLiteral("The lamplighter walked the quay."));
    openPanelByShortcut();
    replyPieces = {QStringLiteral("The old sailor")};
    typeAndSend(QStringLiteral("Who could walk there?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().size() == 2u; }));
    QWidget* text = window().documentEditor()->editor()->textView();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
    // The chat shows the selection's quick actions once it knows of it; the reply offers Replace.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return parts(panel()).quickActionsBar()->isVisible()
            && parts(panel()).quickActionsBar()->selectedText() == QStringLiteral("The lamplighter");
    }, 3000));
    // The author goes to the reply's Insert menu, which takes the keyboard as a click would.
    QToolButton* insert = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] {
        insert = parts(panel()).messageBubbles()[1]->insertButton();
        return insert && insert->isVisible();
    }));
    insert->setFocus(Qt::MouseFocusReason);
    QMenu* menu = insert->menu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    QAction* replace = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Replace Selection"))
            replace = action;
    ASSERT_TRUE(replace);
    replace->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return library->currentDocument()->content.string() == QStringLiteral("The old sailor walked the quay.");
    }, 3000)) << library->currentDocument()->content.string().toStdString();
    // The command ran with the replacement: the keyboard did not move to the text.
    EXPECT_NE(QApplication::focusWidget(), text);
    text->setFocus();
    ASSERT_TRUE(test::pumpUntil([&] { return QApplication::focusWidget() == text; }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" still"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return library->currentDocument()->content.string() == QStringLiteral("The old sailor still walked the quay.");
    }, 3000)) << library->currentDocument()->content.string().toStdString();
}

TEST_F(AIPanelWiringTest, AFailedTurnOffersTheRetry)
{
    openPanelByShortcut();
    routingStatus = 500;
    typeAndSend(QStringLiteral("Lost in transit"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return chat().failedText() == QStringLiteral("Lost in transit") && parts(panel()).retryRow()->isVisible();
    }));
    EXPECT_EQ(chat().failedText(), "Lost in transit");
    // The text is kept for the retry by the chat's controls alone: the chat's records gain no
    // message of it, and the offer is the input bar's, above the message field.
    EXPECT_TRUE(parts(panel()).messageBubbles().empty());
    const auto stored = container->mainContext().fetch<ChatMessage>();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->empty());
    QWidget* bar = panel().findChild<QWidget*>(QStringLiteral("aiInputBar"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(parts(panel()).retryRow()->isVisible());
    EXPECT_TRUE(bar->isAncestorOf(parts(panel()).retryRow()));
    EXPECT_TRUE(parts(panel()).retryButton()->isVisible() && parts(panel()).editButton()->isVisible());
    EXPECT_LT(parts(panel()).retryRow()->mapTo(bar, QPoint()).y(), parts(panel()).inputField()->mapTo(bar, QPoint()).y());
    EXPECT_TRUE(parts(panel()).retryRow()->findChild<QLabel*>()->text().startsWith(
        QStringLiteral("Your message is available to retry.")));
    // Edit and Retry are reached with the keyboard, and neither costs what was typed since.
    QTest::keyClicks(parts(panel()).inputField(), QStringLiteral("typed since"));
    parts(panel()).editButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(parts(panel()).editButton(), Qt::Key_Space);
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "Lost in transit\n\ntyped since");
    // The field grows to show all it now holds, and a second Edit does not put the text in
    // front again.
    AIChatInputField* field = parts(panel()).inputField();
    EXPECT_TRUE(test::pumpUntil([&] { return field->height() == field->sizeHint().height(); }))
        << field->height() << " of " << field->sizeHint().height();
    EXPECT_GE(field->height(), 3 * field->fontMetrics().lineSpacing());
    // It shows them from the first: the failed text is in sight.
    EXPECT_EQ(parts(panel()).inputField()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(parts(panel()).inputField()->cursorForPosition(QPoint(8, 8)).block().text(), "Lost in transit");
    QTest::keyClick(parts(panel()).editButton(), Qt::Key_Space);
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "Lost in transit\n\ntyped since");
    // More typed since than the field can show: the text taken back is still the one in sight,
    // with the caret at its end.
    const QString many = QStringLiteral("\n\nline").repeated(12);
    parts(panel()).inputField()->moveCursor(QTextCursor::End);
    parts(panel()).inputField()->insertPlainText(many);
    parts(panel()).inputField()->setPlainText(QStringLiteral("typed since") + many);
    parts(panel()).editButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(parts(panel()).editButton(), Qt::Key_Space);
    ASSERT_EQ(parts(panel()).inputField()->toPlainText(), QStringLiteral("Lost in transit\n\ntyped since") + many);
    EXPECT_EQ(parts(panel()).inputField()->textCursor().position(), QStringLiteral("Lost in transit").size());
    EXPECT_TRUE(test::pumpUntil([&] { return field->height() == field->maximumHeight(); }));
    EXPECT_EQ(parts(panel()).inputField()->cursorForPosition(QPoint(8, 8)).block().text(), "Lost in transit");
    parts(panel()).inputField()->setPlainText(QStringLiteral("Lost in transit\n\ntyped since"));
    saveShots(QStringLiteral("panel-error-row"));
    parts(panel()).inputField()->setPlainText(QStringLiteral("Next question"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).retryButton()->isVisible(); }));
    routingStatus = 0;
    parts(panel()).retryButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(parts(panel()).retryButton(), Qt::Key_Space);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "Next question");
}

// While the failed text is sent again the chat is busy, and the input bar offers neither Retry
// nor Edit until the turn has ended.
TEST_F(AIPanelWiringTest, TheFailedTextIsNotOfferedWhileTheChatIsBusy)
{
    openPanelByShortcut();
    routingStatus = 500;
    typeAndSend(QStringLiteral("Lost first"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).retryRow()->isVisible(); }));
    parts(panel()).inputField()->clear();

    routingStatus = 0;
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("Found "), QStringLiteral("it "), QStringLiteral("again.")};
    QTest::mouseClick(parts(panel()).retryButton(), Qt::LeftButton);
    // The panel has shown the first of the reply: it refreshed while the chat is busy.
    ASSERT_TRUE(test::pumpUntil([&] { return !parts(panel()).streamingBubble()->renderedContent().isEmpty(); }, 8000));
    ASSERT_TRUE(chat().isBusy());
    EXPECT_FALSE(parts(panel()).retryRow()->isVisible());

    // Answered, nothing is left to offer.
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(chat().failedText());
    EXPECT_FALSE(parts(panel()).retryRow()->isVisible());
}

// The history's scope is one segmented choice named "History" with a divider under it, and
// Delete removes a chat at once; the history stays open on its empty scope.
TEST_F(AIPanelWiringTest, TheHistoryDeletesAChatAtOnceUnderItsScopeChoice)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Keep me"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return chat().model().currentSession() && parts(panel()).sessionTitleButton()->isVisible(); }));
    QTest::mouseClick(parts(panel()).sessionTitleButton(), Qt::LeftButton);
    ASSERT_TRUE(panel().showingSessionList());
    ChatHistoryOverlay* history = parts(panel()).historyOverlay();
    auto* picker = history->findChild<QWidget*>(QStringLiteral("chatHistoryScopePicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->accessibleName(), "History");
    QStringList segments;
    for (const QAbstractButton* segment : picker->findChildren<QAbstractButton*>())
        segments << segment->text() + (segment->isChecked() ? "*" : "");
    EXPECT_EQ(segments, (QStringList{"Workspace*", "Home"}));
    auto* divider = history->findChild<QFrame*>(QStringLiteral("chatHistoryDivider"));
    ASSERT_TRUE(divider);
    EXPECT_TRUE(divider->isVisible());
    EXPECT_EQ(divider->y(), picker->geometry().bottom() + 1);
    EXPECT_EQ(divider->width(), history->column()->width());
    auto rows = history->rows();
    ASSERT_EQ(rows.size(), 1u);

    QTest::mouseClick(rows[0]->deleteButton(), Qt::LeftButton);
    EXPECT_FALSE(chat().model().currentSession()) << "deleted at once";
    EXPECT_TRUE(history->findChildren<QMessageBox*>().empty());
    EXPECT_TRUE(test::pumpUntil([&] { return history->rows().empty() && history->emptyLabel()->isVisible(); }));
    EXPECT_TRUE(panel().showingSessionList());
    EXPECT_FALSE(history->failureLabel()->isVisible());
}

// Deleting the last chat of the workspace leaves "No chat history" alone: the error line of the
// home chat in front, whose turn failed, is not the history's to show, since the delete itself
// went well.
TEST_F(AIPanelWiringTest, DeletingTheLastWorkspaceChatShowsNoErrorLeftFromAnotherChat)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Keep me"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return chat().model().currentSession() && parts(panel()).sessionTitleButton()->isVisible(); }));
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(aiColumn()->isVisible());

    // A home chat whose reply is refused: its error stands in the chat.
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home);
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 3000));
    streamStatus = 400;
    card->inputField()->setFocus();
    QTest::keyClicks(card->inputField(), QStringLiteral("Plan the sequel"));
    QTest::keyClick(card->inputField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return chat().model().errorMessage().has_value(); }));
    streamStatus = 0;
    ASSERT_TRUE(chat().homePinned());

    // The history's workspace chats: deleting the only one leaves the empty state alone.
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).sessionTitleButton()->isVisible(); }));
    QTest::mouseClick(parts(panel()).sessionTitleButton(), Qt::LeftButton);
    ASSERT_TRUE(panel().showingSessionList());
    ChatHistoryOverlay* history = parts(panel()).historyOverlay();
    QAbstractButton* workspace = nullptr;
    for (QAbstractButton* button : history->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Workspace"))
            workspace = button;
    ASSERT_TRUE(workspace);
    QTest::mouseClick(workspace, Qt::LeftButton);
    ASSERT_EQ(history->rows().size(), 1u);
    QTest::mouseClick(history->rows()[0]->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return history->rows().empty() && history->emptyLabel()->isVisible(); }));
    ASSERT_TRUE(chat().model().errorMessage().has_value()) << "the home chat keeps its own error";
    EXPECT_FALSE(history->failureLabel()->isVisible()) << history->failureLabel()->text().toStdString();
}

// A scope without chats says so under a crossed-out clock, in the secondary text colour, even
// while the other scope holds chats.
TEST_F(AIPanelWiringTest, AnEmptyHistoryScopeShowsTheCrossedOutClockOverNoChatHistory)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Keep me"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return chat().model().currentSession() && parts(panel()).sessionTitleButton()->isVisible(); }));
    QTest::mouseClick(parts(panel()).sessionTitleButton(), Qt::LeftButton);
    ChatHistoryOverlay* history = parts(panel()).historyOverlay();
    ASSERT_EQ(history->rows().size(), 1u);
    EXPECT_FALSE(history->emptyState()->isVisible());

    history->setShowingHomeHistory(true);
    ASSERT_TRUE(history->rows().empty());
    ASSERT_TRUE(history->emptyState()->isVisible());
    SymbolView* clock = history->emptySymbol();
    ThemeLabel* label = history->emptyLabel();
    EXPECT_EQ(clock->symbol(), "clock.badge.xmark");
    EXPECT_TRUE(SymbolIcon::isKnown(clock->symbol()));
    EXPECT_EQ(clock->symbolSize(), 36);
    EXPECT_EQ(clock->color(), AppTheme::Colors::textTertiary);
    EXPECT_EQ(label->text(), "No chat history");
    EXPECT_EQ(label->color(), AppTheme::Colors::textSecondary);
    // The clock stands centred 12 points above the text.
    const QRect clockBox(clock->mapTo(history->column(), QPoint()), clock->size());
    const QRect labelBox(label->mapTo(history->column(), QPoint()), label->size());
    EXPECT_EQ(labelBox.top() - clockBox.bottom() - 1, 12);
    EXPECT_NEAR(clockBox.center().x(), history->column()->width() / 2, 1);
    EXPECT_NEAR(labelBox.center().x(), history->column()->width() / 2, 1);
    saveShots(QStringLiteral("panel-history-empty"), aiColumn());
}

// Escape closes the history wherever its keys are, and the keys go back to the message field.
TEST_F(AIPanelWiringTest, EscapeClosesTheHistoryAndGivesTheKeysBackToTheMessageField)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Keep me"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return chat().model().currentSession() && parts(panel()).sessionTitleButton()->isVisible()
            && parts(panel()).inputField()->isEnabled();
    }));
    parts(panel()).inputField()->setFocus();
    ChatHistoryOverlay* history = parts(panel()).historyOverlay();
    for (const bool tabbedIn : {false, true}) {
        SCOPED_TRACE(tabbedIn ? "from a control of the history" : "right after opening it");
        QTest::mouseClick(parts(panel()).sessionTitleButton(), Qt::LeftButton);
        ASSERT_TRUE(panel().showingSessionList());
        if (tabbedIn)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* holder = QApplication::focusWidget();
        ASSERT_TRUE(holder);
        EXPECT_TRUE(history == holder || history->isAncestorOf(holder)) << holder->metaObject()->className();
        QTest::keyClick(holder, Qt::Key_Escape);
        EXPECT_FALSE(panel().showingSessionList());
        EXPECT_EQ(QApplication::focusWidget(), parts(panel()).inputField());
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Next"));
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "Next");
    EXPECT_EQ(chat().inputText(), "Next");
}

// The session title is the header's leading item: a short title hugs its text at the leading
// inset and leaves the rest of the row to the space before the menu; a title too long for the
// row ends in an ellipsis instead of being cut at both ends.
TEST_F(AIPanelWiringTest, TheSessionTitleStartsAtTheLeadingEdgeAndElidesWhenLong)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Keep me"));
    ASSERT_TRUE(waitIdle());
    auto* title = qobject_cast<SessionTitleButton*>(parts(panel()).sessionTitleButton());
    ASSERT_TRUE(title);
    QToolButton* menu = parts(panel()).sessionMenuButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->isVisible() && !title->text().isEmpty(); }, 3000));
    const QString shortTitle = title->text();
    ASSERT_LE(shortTitle.size(), 12) << shortTitle.toStdString();
    // The row is laid out again on the next turn of the event loop after the title changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return title->shownText() == shortTitle; }, 3000))
        << title->shownText().toStdString();
    EXPECT_EQ(title->x(), 16);
    EXPECT_LE(title->width(), title->sizeHint().width());
    EXPECT_LT(title->geometry().right(), menu->x());

    // A title far wider than the panel, as a chat named after a long first message has.
    const QString longTitle =
        QStringLiteral("Tell me about the harbor, the lighthouse keeper and the storm that came in the night");
    chat().model().currentSession()->updateTitle(longTitle, false);
    typeAndSend(QStringLiteral("And more"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->text() == longTitle; }, 3000)) << title->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->shownText() != longTitle; }, 3000));
    EXPECT_EQ(title->x(), 16);
    EXPECT_LT(title->geometry().right(), menu->x());
    EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026))) << title->shownText().toStdString();
    EXPECT_TRUE(longTitle.startsWith(title->shownText().chopped(1)));
    EXPECT_EQ(title->toolTip(), longTitle);
}

TEST_F(AIPanelWiringTest, AITextGoesToTheMainEditorOfTheChatsDocument)
{
    openPanelByShortcut();
    const QString document = QStringLiteral("6F1C2A34-0000-4000-8000-000000000001");
    chat().updateContext(document, std::nullopt, QStringLiteral("Draft"));
    // A pop-out editor of another document was active last.
    ActiveDocumentEditorScopeStore::shared().activate(QStringLiteral("document-window-editor-OTHER"));
    std::optional<QVariant> target;
    QString text;
    CommandCenter::shared().observe(QString(CommandNames::insertAIText), &window(), [&](const CommandNotification& n) {
        target = n.object;
        text = n.value(QStringLiteral("text")).toString();
    });
    aiState()->insertAIText(QStringLiteral("Inserted words"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->toString(), "main-document-editor-" + document);
    EXPECT_EQ(text, "Inserted words");

    // Without a document the active editor takes it.
    chat().updateContext(std::nullopt, std::nullopt, std::nullopt);
    aiState()->insertAIText(QStringLiteral("Home words"));
    EXPECT_EQ(target->toString(), "document-window-editor-OTHER");
    ActiveDocumentEditorScopeStore::shared().clear(QStringLiteral("document-window-editor-OTHER"));
}

namespace {
QStringList* detachedSyncLines = nullptr;
QtMessageHandler previousMessageHandler = nullptr;
void keepDetachedSyncLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (detachedSyncLines && message.startsWith(QStringLiteral("ai-context detached-sync")))
        detachedSyncLines->append(message);
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}
} // namespace

// The editor's context text stands for the draft as soon as it holds more than white space,
// and goes with the draft it was offered for. The separate window's log line counts characters
// as the author sees them, not UTF-16 units.
TEST_F(AIPanelWiringTest, TheEditorsContextTextStandsForTheDraftAndTheLogCountsCharacters)
{
    openBook(QStringLiteral("Tide"), QStringLiteral("The draft's own words."));
    MainAIChatState& ai = *aiState();
    DocumentEditorView* screen = window().documentEditor()->screen();
    ASSERT_TRUE(screen->contextText().get && screen->contextText().set);
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Offered by the editor \n"), QStringLiteral("  Offered by the editor \n")},
        {QStringLiteral(" \n\t"), QStringLiteral("The draft's own words.")},
        {QString(), QStringLiteral("The draft's own words.")},
    };
    for (const auto& [offered, context] : cases) {
        screen->contextText().set(offered);
        EXPECT_EQ(screen->contextText().get(), offered);
        EXPECT_EQ(ai.contextForAI(), offered);
        EXPECT_EQ(ai.currentAIChatDocumentContext(), context) << offered.toStdString();
    }

    QStringList lines;
    detachedSyncLines = &lines;
    previousMessageHandler = qInstallMessageHandler(keepDetachedSyncLines);
    // One letter with its accent and one emoji, three UTF-16 units each way round.
    screen->contextText().set(QStringLiteral("a\U0001F600"));
    ai.setSelectedTextForAI(QStringLiteral("e\u0301\U0001F600"));
    ai.popOutAIChat();
    qInstallMessageHandler(previousMessageHandler);
    detachedSyncLines = nullptr;
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral(" contextChars=2 selectedChars=2 "))) << lines.last().toStdString();
    if (aiChatWindow())
        aiChatWindow()->close();

    // Another draft starts without the text offered for the last one.
    openBook(QStringLiteral("Other"), QStringLiteral("Other words."));
    EXPECT_TRUE(ai.contextForAI().isEmpty());
    EXPECT_EQ(ai.currentAIChatDocumentContext(), QStringLiteral("Other words."));
}

// The column's header: the three buttons 8 apart; only the pop-out one has a tooltip.
TEST_F(AIPanelWiringTest, TheHeaderButtonsSitEightApartAndOnlyPopOutHasATooltip)
{
    openPanelByShortcut();
    // The "sparkles" symbol is drawn by the title, under its gradient.
    auto* title = aiColumn()->findChild<AIGradientTitle*>(QStringLiteral("aiAssistantTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->symbol(), "sparkles");
    auto* buttons = aiColumn()->findChild<QHBoxLayout*>(QStringLiteral("aiPanelHeaderButtons"));
    ASSERT_TRUE(buttons);
    EXPECT_EQ(buttons->spacing(), 8);
    ASSERT_EQ(buttons->count(), 3);
    QStringList tips;
    for (int i = 0; i < buttons->count(); ++i) {
        auto* button = qobject_cast<QToolButton*>(buttons->itemAt(i)->widget());
        ASSERT_TRUE(button);
        tips << button->accessibleName() + u'=' + button->toolTip();
    }
    EXPECT_EQ(tips, (QStringList{QStringLiteral("Pop Out AI Assistant=Pop Out to Window — Ctrl+Shift+K"),
                                 QStringLiteral("AI Settings="), QStringLiteral("Close AI Assistant=")}));
}

// Inserting a reply confirms it on a shadowed capsule that comes down to 8 points below the
// panel's top edge: the green check, then the message, in both appearances.
TEST_F(AIPanelWiringTest, InsertingAReplyShowsTheConfirmationCapsuleOverThePanel)
{
    openBook(QStringLiteral("Quay"), QStringLiteral("The lamplighter walked the quay."));
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Describe the harbor"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().size() == 2u; }));
    QMenu* menu = parts(panel()).messageBubbles()[1]->insertButton()->menu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    menu->actions()[0]->trigger();

    AIChatInsertConfirmation* capsule = parts(panel()).insertConfirmation();
    ASSERT_TRUE(capsule->isVisible());
    EXPECT_EQ(capsule->text(), "Text inserted at cursor");
    // It enters from above the top edge, fading in, and settles with its plate 8 points down.
    EXPECT_LT(capsule->y(), 8);
    const auto fade = [&] { return static_cast<QGraphicsOpacityEffect*>(capsule->graphicsEffect())->opacity(); };
    ASSERT_TRUE(test::pumpUntil([&] { return fade() == 1.0 && !aiChatIsAnimating(capsule, "pos"); }, 3000));
    const auto shotOf = [&] {
        QImage shot(capsule->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        capsule->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        return shot;
    };
    const int plateTop = [&] {
        const QImage shot = shotOf();
        for (int y = 0; y < shot.height(); ++y)
            if (qAlpha(shot.pixel(shot.width() / 2, y)) == 255)
                return y;
        return -1;
    }();
    ASSERT_GE(plateTop, 0);
    EXPECT_EQ(capsule->y() + plateTop, 8);
    EXPECT_EQ((panel().width() - capsule->width()) / 2, capsule->x());
    saveShots(QStringLiteral("panel-insert-confirmation"), aiColumn());

    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        QApplication::processEvents();
        const QImage shot = shotOf();
        // Capsule ends: the plate's corner is see-through, its middle is the panel's background.
        EXPECT_LT(qAlpha(shot.pixel(capsule->textRect().left() - 38, plateTop + 1)), 255);
        EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, plateTop + 1)).rgb(),
                  AppTheme::Colors::backgroundPrimary.resolve(capsule).rgb());
        // The check, left of the text, is drawn in the success colour.
        const QColor success = AppTheme::Colors::success.resolve(capsule);
        bool green = false;
        for (int x = 0; x < capsule->textRect().left() && !green; ++x)
            for (int y = plateTop; y < shot.height() && !green; ++y) {
                const QColor c(shot.pixel(x, y));
                green = std::abs(c.red() - success.red()) < 24 && std::abs(c.green() - success.green()) < 24
                    && std::abs(c.blue() - success.blue()) < 24;
            }
        EXPECT_TRUE(green);
    }
    Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
    // It goes again 1.5 s later.
    EXPECT_TRUE(test::pumpUntil([&] { return capsule->isHidden(); }, 4000));
}

TEST_F(AIPanelWiringTest, PopOutAndBackKeepOneConversation)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Before the move"));
    ASSERT_TRUE(waitIdle());
    ChatSession* session = chat().model().currentSession();
    ASSERT_TRUE(session);

    QTest::mouseClick(aiColumn()->popOutButton(), Qt::LeftButton);
    ASSERT_TRUE(aiChatWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(aiChatWindow()));
    EXPECT_FALSE(aiColumn()->isVisible());
    EXPECT_TRUE(AIAssistantWindowContextStore::shared().isWindowVisible());
    AISidePanelContent* detached = aiChatWindow()->panel();
    EXPECT_EQ(&detached->activeChat(), &chat());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(detached).messageBubbles().size() == 2u; }));
    EXPECT_EQ(parts(detached).messageBubbles().size(), 2u);
    saveShots(QStringLiteral("chat-window"), aiChatWindow());

    // A message sent in the window belongs to the same chat.
    parts(detached).inputField()->setFocus();
    QTest::keyClicks(parts(detached).inputField(), QStringLiteral("From the window"));
    QTest::keyClick(parts(detached).inputField(), Qt::Key_Return);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(chat().model().currentSession(), session);

    // A program resize never counts as the author's width.
    aiChatWindow()->resize(500, 700);
    // Nothing to wait for: the width would be stored when the window's drag-end timer (300 ms)
    // fires after a resize it took for the author's, so the check waits past it.
    QTest::qWait(400);
    EXPECT_FALSE(aiChatWindow()->rememberedWidth());

    aiChatWindow()->close();
    EXPECT_FALSE(AIAssistantWindowContextStore::shared().isWindowVisible());
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    EXPECT_TRUE(test::pumpUntil([&] { return chat().model().currentSession() == session && parts(panel()).messageBubbles().size() == 4u; }));
    EXPECT_EQ(chat().model().currentSession(), session);
    EXPECT_EQ(parts(panel()).messageBubbles().size(), 4u);
}

TEST_F(AIPanelWiringTest, ALibraryMessageOpensTheSeriesAndARenameCardApplies)
{
    auto* series = container->mainContext().create<WritingSeries>(QStringLiteral("Harbor"));
    ASSERT_TRUE(container->mainContext().save());
    openPanelByShortcut();

    // A library request whose reply proposes opening the series: it opens without a click.
    routingReply = QStringLiteral("library");
    replyPieces = {QStringLiteral("<library_actions>[{\"kind\":\"openSeries\",\"targetTitle\":\"Harbor\"}]</library_actions>")};
    AppAccessibility::clearAnnouncementLog();
    typeAndSend(QStringLiteral("Open the Harbor series"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().appState()->selectedDestination().id == series->id(); }, 5000));
    // The open is spoken with its outcome.
    const auto spoken = [] {
        QStringList texts;
        for (const auto& announcement : AppAccessibility::announcementLog())
            texts << announcement.message;
        return texts;
    };
    EXPECT_TRUE(test::pumpUntil([&] { return spoken().contains(QStringLiteral("Opened “Harbor”.")); }, 2000))
        << spoken().join('|').toStdString();
    // The window now shows the series, so the chat follows it; the reply keeps the applied action.
    const auto stored = container->mainContext().fetch<ChatMessage>(
        [](const ChatMessage& message) { return !message.libraryActions().empty(); });
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    auto actions = stored->front()->libraryActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].state, LibraryAction::State::applied);
    EXPECT_FALSE(chat().errorMessage());

    // A rename waits for review; Apply carries it out and keeps the outcome.
    replyPieces = {QStringLiteral("<library_actions>[{\"kind\":\"renameSeries\",\"targetTitle\":\"Harbor\","
                                  "\"title\":\"Harbour Lights\"}]</library_actions>")};
    typeAndSend(QStringLiteral("Rename Harbor to Harbour Lights"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto shown = parts(panel()).libraryReviews();
        return !shown.empty() && shown.back()->applyButton(0) && shown.back()->applyButton(0)->isEnabled();
    }));
    auto reviews = parts(panel()).libraryReviews();
    ASSERT_FALSE(reviews.empty());
    LibraryActionReviews* card = reviews.back();
    ASSERT_TRUE(card->applyButton(0));
    ASSERT_TRUE(card->applyButton(0)->isEnabled());
    QTest::mouseClick(card->applyButton(0), Qt::LeftButton);
    EXPECT_EQ(series->title(), "Harbour Lights");
    actions = chat().model().activeMessageWindow().messages.back()->libraryActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].state, LibraryAction::State::applied);
    EXPECT_TRUE(actions[0].outcome);
    EXPECT_FALSE(card->errorLabel()->isVisible());
}

TEST_F(AIPanelWiringTest, ProposalsAreAddedOneByOneAndInBulk)
{
    openPanelByShortcut();
    const auto profile = [](const char* name) {
        return QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":\"%1\"}[[/PROFILE_PROPOSAL]]")
            .arg(QLatin1String(name));
    };
    replyPieces = {QStringLiteral("Two people.\n"), profile("Mara"), profile("Ilse")};
    typeAndSend(QStringLiteral("Who is in this chapter?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(panel()).proposalsSection()->cards().size() == 2u && parts(panel()).proposalsSection()->bulkAddButton()->isVisible();
    }));
    auto cards = parts(panel()).proposalsSection()->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->editButton(), nullptr); // no edit action on this surface
    ASSERT_TRUE(parts(panel()).proposalsSection()->bulkAddButton()->isVisible());
    EXPECT_EQ(parts(panel()).proposalsSection()->bulkAddButton()->text(), "Add All");
    saveShots(QStringLiteral("panel-proposals"));

    QTest::mouseClick(cards[0]->addButton(), Qt::LeftButton);
    ASSERT_TRUE(panel().actionOutcome());
    EXPECT_EQ(panel().actionOutcome()->title, "Suggestion added");
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(panel()).proposalsSection()->cards().size() == 1u && !parts(panel()).proposalsSection()->bulkAddButton()->isVisible();
    }));
    EXPECT_EQ(parts(panel()).proposalsSection()->cards().size(), 1u);
    EXPECT_FALSE(parts(panel()).proposalsSection()->bulkAddButton()->isVisible()); // one left: no bulk buttons

    replyPieces = {QStringLiteral("More.\n"), profile("Tomas"), profile("Wren")};
    typeAndSend(QStringLiteral("And the rest?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(panel()).proposalsSection()->cards().size() >= 2u && parts(panel()).proposalsSection()->bulkAddButton()->isVisible();
    }));
    ASSERT_GE(parts(panel()).proposalsSection()->cards().size(), 2u);
    QTest::mouseClick(parts(panel()).proposalsSection()->bulkAddButton(), Qt::LeftButton);
    ASSERT_TRUE(panel().actionOutcome());
    EXPECT_TRUE(panel().actionOutcome()->title.endsWith(" suggestions added"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).proposalsSection()->cards().empty(); }));
    EXPECT_TRUE(parts(panel()).proposalsSection()->cards().empty());

    // The notice stays, however long the author takes to read it, until its close button.
    const auto shownBanner = [&]() -> AIActionOutcomeBanner* {
        for (auto* banner : panel().findChildren<AIActionOutcomeBanner*>())
            if (banner->isVisible())
                return banner;
        return nullptr;
    };
    ASSERT_TRUE(shownBanner());
    QTest::qWait(7000); // longer than any "goes by itself" notice would last
    AIActionOutcomeBanner* banner = shownBanner();
    ASSERT_TRUE(banner);
    ASSERT_TRUE(panel().actionOutcome());
    EXPECT_TRUE(panel().actionOutcome()->title.endsWith(" suggestions added"));
    QTest::mouseClick(banner->dismissButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return !panel().actionOutcome() && !shownBanner(); }));
}

} // namespace ai_panel_wiring_tests

using namespace ai_panel_wiring_tests;

TEST_F(AIPanelWiringTest, TheHomeCardEditsTheDraftAndStartsAHomeChat)
{
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home);
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 3000));
    DashboardAssistantField* field = card->inputField();
    EXPECT_FALSE(card->isCompactForm());
    // A fresh installation: nothing to continue, nothing running.
    EXPECT_FALSE(card->continueChatButton()->isVisible());
    EXPECT_FALSE(card->busyNote()->isVisible());
    EXPECT_FALSE(card->suggestionsStacked());
    saveShots(QStringLiteral("home-card"));

    // Spaces and line breaks alone keep Send disabled and Return sends nothing.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(card->sendButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chat().starterDraft(), "   \n");
    EXPECT_FALSE(aiColumn()->isVisible());

    // Shift-Return adds the break to the end of the draft, wherever the caret is and whatever
    // is selected, and never sends; typing goes on after the break.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("abcd"));
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), "abcd\n");
    EXPECT_EQ(chat().starterDraft(), "abcd\n");
    QTest::keyClicks(field, QStringLiteral("e"));
    EXPECT_EQ(chat().starterDraft(), "abcd\ne");
    EXPECT_FALSE(aiColumn()->isVisible());

    // A suggestion replaces the draft and focuses the field without sending.
    QTest::mouseClick(card->suggestionButtons()[1], Qt::LeftButton);
    EXPECT_EQ(chat().starterDraft(), "Organize my series");
    EXPECT_EQ(field->toPlainText(), "Organize my series");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(card->sendButton()->isEnabled());
    EXPECT_FALSE(aiColumn()->isVisible());

    // Return sends the trimmed draft: the panel opens on a home chat, the card shrinks and the
    // draft is emptied.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("  Plan the sequel  "));
    replyDelayMs = 150;
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    EXPECT_TRUE(chat().homePinned());
    EXPECT_EQ(chat().starterDraft(), "");
    EXPECT_TRUE(card->isCompactForm());
    EXPECT_TRUE(card->continueConversationButton()->isVisible());
    EXPECT_FALSE(field->isVisible());

    // Closing the panel while the reply streams shows the full card with its busy note.
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(aiColumn()->isVisible());
    ASSERT_TRUE(chat().isBusy());
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(card->busyNote()->isVisible());
    EXPECT_TRUE(card->continueChatButton()->isVisible());
    QTest::keyClicks(field, QStringLiteral("Another"));
    EXPECT_FALSE(card->sendButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chat().starterDraft(), "Another");

    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return !card->busyNote()->isVisible() && card->continueChatButton()->isVisible() && card->sendButton()->isEnabled();
    }));
    EXPECT_FALSE(card->busyNote()->isVisible());
    EXPECT_TRUE(card->continueChatButton()->isVisible());
    EXPECT_TRUE(card->sendButton()->isEnabled());
    ChatSession* session = chat().model().currentSession();
    ASSERT_TRUE(session);

    // Continue Chat brings the same home chat back into the panel.
    QTest::mouseClick(card->continueChatButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    ASSERT_TRUE(test::pumpUntil([&] { return chat().model().currentSession() == session && parts(panel()).messageBubbles().size() == 2u; }));
    EXPECT_EQ(chat().model().currentSession(), session);
    const auto bubbles = parts(panel()).messageBubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0]->message()->content(), "Plan the sequel");
    EXPECT_EQ(bubbles[1]->message()->content(), "The **harbor** is quiet.");
    // The draft typed while busy survived the compact form.
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(field->toPlainText(), "Another");
}

// The card's field grows from three lines to six showing every line from the first, without a
// scroll bar; only past six does it scroll.
TEST_F(AIPanelWiringTest, TheHomeCardFieldGrowsToSixLinesBeforeItScrolls)
{
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home);
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 3000));
    DashboardAssistantField* field = card->inputField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("line 1"));
    int lastHeight = 0;
    for (int lines = 1; lines <= 8; ++lines) {
        SCOPED_TRACE(lines);
        if (lines > 1) {
            QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(field, QStringLiteral("line %1").arg(lines));
        }
        ASSERT_TRUE(test::pumpUntil([&] { return field->height() == field->sizeHint().height(); }));
        test::runQueuedWork();
        const bool scrolls = lines > 6;
        EXPECT_EQ(field->verticalScrollBar()->isVisible(), scrolls);
        if (!scrolls) {
            EXPECT_EQ(field->verticalScrollBar()->value(), 0) << "the first line scrolled away";
            EXPECT_EQ(field->cursorForPosition(QPoint(8, 8)).block().text(), "line 1");
        }
        if (lines > 3 && lines <= 6)
            EXPECT_GT(field->height(), lastHeight) << "the field did not grow";
        if (lines > 6)
            EXPECT_EQ(field->height(), lastHeight) << "the field grew past six lines";
        lastHeight = field->height();
    }
}

// The card's field shows its edge against the home screen in both appearances.
TEST_F(AIPanelWiringTest, TheHomeCardFieldShowsItsEdgeInLightAndDark)
{
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home);
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 3000));
    DashboardAssistantField* field = card->inputField();
    const auto difference = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const QImage shown = window().grab().toImage();
        const QPoint origin = field->mapTo(&window(), QPoint());
        const int middle = origin.y() + field->height() / 2;
        const QColor outside = shown.pixelColor(origin.x() - 3, middle);
        // The strongest step in the field's first pixels from its left side is its edge.
        int edge = 0;
        for (int x = origin.x(); x < origin.x() + 3; ++x)
            edge = std::max(edge, difference(shown.pixelColor(x, middle), outside));
        EXPECT_GE(edge, 40) << outside.name().toStdString();
    }
    Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
    QApplication::processEvents();
}

// The chat's error stays until the author selects or starts a chat or dismisses it: resuming the
// home chat from the card or opening another book leaves it shown.
TEST_F(AIPanelWiringTest, AnErrorStaysUntilAChatIsChosenOrItIsDismissed)
{
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home);
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 3000));
    card->inputField()->setFocus();
    QTest::keyClicks(card->inputField(), QStringLiteral("Plan the sequel"));
    QTest::keyClick(card->inputField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    ASSERT_TRUE(waitIdle());
    ChatSession* homeChat = chat().model().currentSession();
    ASSERT_TRUE(homeChat);

    // A new chat of a book, whose reply is refused.
    openBook(QStringLiteral("Quay"), QStringLiteral("The lamplighter walked the quay."));
    chat().newChat();
    streamStatus = 400;
    typeAndSend(QStringLiteral("Lost reply"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return chat().model().errorMessage().has_value(); }));
    streamStatus = 0;
    ASSERT_NE(chat().model().currentSession(), homeChat);

    // Home: Continue Chat brings the home chat back without the book's error.
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    window().appState()->handleNavigation(NavigationDestination::of(NavigationDestination::Kind::home));
    // Laid out once the home screen is back.
    ASSERT_TRUE(test::pumpUntil([&] { return !card->continueChatButton()->visibleRegion().isEmpty(); }));
    QTest::mouseClick(card->continueChatButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    ASSERT_TRUE(test::pumpUntil([&] { return chat().model().currentSession() == homeChat; }));
    const auto error = chat().model().errorMessage();
    EXPECT_TRUE(error);

    openBook(QStringLiteral("Fen"), QStringLiteral("Reeds."));
    EXPECT_EQ(chat().model().errorMessage(), error);
    chat().newChat();
    EXPECT_FALSE(chat().model().errorMessage()) << chat().model().errorMessage().value_or(QString()).toStdString();
}

TEST_F(AIPanelWiringTest, TheHomeCardShrinksWhileTheChatWindowIsOpen)
{
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home);
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(card);
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiChatWindow() && aiChatWindow()->isVisible(); }, 3000));
    EXPECT_TRUE(card->isCompactForm());
    EXPECT_TRUE(card->continueConversationButton()->isVisible());
    aiChatWindow()->close();
    EXPECT_FALSE(card->isCompactForm());
    EXPECT_TRUE(card->inputField()->isVisible());

    // Narrow, the suggestions stack; the card never grows past 680.
    DashboardAssistantView narrow(chat(), false, [](const QString&) { return false; }, [] {});
    narrow.resize(260, 400);
    narrow.show();
    EXPECT_TRUE(narrow.suggestionsStacked());
    narrow.resize(680, 400);
    EXPECT_FALSE(narrow.suggestionsStacked());
    EXPECT_LE(card->width(), 680);

    // A refused start keeps the draft.
    narrow.inputField()->setFocus();
    QTest::keyClicks(narrow.inputField(), QStringLiteral("Keep me"));
    QTest::mouseClick(narrow.sendButton(), Qt::LeftButton);
    EXPECT_EQ(chat().starterDraft(), "Keep me");
}

// Minimised, the chat window still holds the conversation: the home card stays compact and
// resuming brings the window back rather than opening the side panel. Escape is the chat's own
// key there; Ctrl+W closes the window, and then the card offers its full form again.
TEST_F(AIPanelWiringTest, AMinimisedChatWindowKeepsTheConversationAndOnlyCtrlWClosesIt)
{
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home);
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(card);
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiChatWindow() && aiChatWindow()->isVisible(); }, 3000));
    AIChatWindowView* chatWindow = aiChatWindow();
    ASSERT_TRUE(card->isCompactForm());

    chatWindow->showMinimized();
    ASSERT_TRUE(test::pumpUntil([&] { return chatWindow->isMinimized(); }));
    EXPECT_TRUE(AIAssistantWindowContextStore::shared().isWindowVisible());
    EXPECT_TRUE(card->isCompactForm());
    EXPECT_TRUE(card->continueConversationButton()->isVisible());
    QTest::mouseClick(card->continueConversationButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return !chatWindow->isMinimized() && chatWindow->isVisible(); }));
    EXPECT_FALSE(chatWindow->isMinimized());
    EXPECT_FALSE(aiState()->showingAIPanel());

    // The header row sits on the secondary background, the title's symbol inside its gradient.
    auto* header = chatWindow->findChild<QWidget*>(QStringLiteral("aiChatWindowHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->grab().toImage().pixelColor(2, 2), AppTheme::Colors::backgroundSecondary.resolve(header));
    auto* title = chatWindow->findChild<AIGradientTitle*>(QStringLiteral("aiAssistantTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->symbol(), "sparkles");
    EXPECT_EQ(title->parentWidget(), header);

    // Escape in the chat's field leaves the window open; Ctrl+W closes it.
    QWidget* field = parts(*chatWindow->panel()).inputField();
    ASSERT_TRUE(field);
    chatWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chatWindow));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    test::runQueuedWork(); // a close would be immediate: nothing to wait for
    EXPECT_TRUE(chatWindow->isVisible());
    EXPECT_TRUE(AIAssistantWindowContextStore::shared().isWindowVisible());
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(test::pumpUntil([&] { return !aiChatWindow() || !aiChatWindow()->isVisible(); }));
    EXPECT_FALSE(AIAssistantWindowContextStore::shared().isWindowVisible());
    EXPECT_FALSE(card->isCompactForm());
}

// Suggestions a model sends that cannot be read (a timeline event without its flashback flag, an
// unknown kind of entity) are not cards, and the section stands only for the proposals pending:
// a reply of unreadable ones alone shows none, and no line counts them. The bulk buttons are bare
// texts 12 points apart at the row's leading edge.
TEST_F(AIPanelWiringTest, TheSuggestionsSectionStandsOnlyForPendingProposals)
{
    openPanelByShortcut();
    const QString noFlashback = QStringLiteral(
        "[[TIMELINE_PROPOSAL]]{\"title\":\"The wreck\",\"eventType\":\"catastrophe\"}[[/TIMELINE_PROPOSAL]]");
    const QString unknownKind =
        QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"Person\",\"name\":\"Ilse\"}[[/PROFILE_PROPOSAL]]");
    const auto character = [](const char* name) {
        return QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":\"%1\"}[[/PROFILE_PROPOSAL]]")
            .arg(QString::fromLatin1(name));
    };
    AIChatProposalsSection* section = parts(panel()).proposalsSection();
    ASSERT_TRUE(section);

    replyPieces = {QStringLiteral("One event.\n"), noFlashback};
    typeAndSend(QStringLiteral("What happened?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).messageBubbles().size() == 2u; }, 3000));
    // The reply's bubble and its proposals come from one refresh: what it posted is handled too.
    QApplication::processEvents();
    EXPECT_FALSE(section->isVisible());
    EXPECT_FALSE(section->unreadableLine()->isVisible());

    replyPieces = {QStringLiteral("Three things.\n"), character("Mara"), character("Ilse Brandt"), noFlashback, unknownKind};
    typeAndSend(QStringLiteral("And who?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->isVisible() && section->cards().size() == 2u; }, 3000));
    EXPECT_FALSE(section->unreadableLine()->isVisible());
    QPushButton* add = section->bulkAddButton();
    QPushButton* dismiss = section->dismissAllButton();
    ASSERT_TRUE(add->isVisible() && dismiss->isVisible());
    const auto textWidth = [](const QPushButton* button) {
        return int(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(button->text())));
    };
    EXPECT_EQ(add->width(), textWidth(add));
    EXPECT_EQ(dismiss->width(), textWidth(dismiss));
    EXPECT_EQ(dismiss->x() - add->geometry().right() - 1, 12);
    EXPECT_EQ(add->mapTo(section, QPoint()).x(), section->readyPill()->mapTo(section, QPoint()).x());
    saveShots(QStringLiteral("panel-suggestions-bulk-row"));
}

class AIPanelStoreFileTest : public AIPanelWiringTest {
protected:
    void SetUp() override
    {
        storeInFile = true;
        AIPanelWiringTest::SetUp();
    }
};

// A character added from the chat of a book in a series belongs to that book, and the Characters
// window lists it under the book.
TEST_F(AIPanelStoreFileTest, ACharacterAddedFromABooksChatIsListedUnderTheBook)
{
    auto* saga = container->mainContext().create<WritingSeries>(QStringLiteral("Saga"));
    const QString bookID = openBook(QStringLiteral("Ferry"), QStringLiteral("Mara steered the ferry."));
    Manuscript* book = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (Manuscript* m : test::fetchAll<Manuscript>(container->mainContext()))
            if (m->documentId() == bookID)
                book = m;
        return book != nullptr;
    }, 5000));
    book->series = saga;
    book->seriesId = std::optional<QString>(saga->id());
    ASSERT_TRUE(container->mainContext().save());
    openPanelByShortcut();
    replyPieces = {QStringLiteral("One person.\n"),
                   QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":\"Mara\",\"role\":"
                                  "\"protagonist\",\"personality\":\"Calm on the water, restless ashore\"}"
                                  "[[/PROFILE_PROPOSAL]]")};
    typeAndSend(QStringLiteral("Who steers the ferry?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).proposalsSection()->cards().size() == 1u; }, 3000));
    QTest::mouseClick(parts(panel()).proposalsSection()->cards()[0]->addButton(), Qt::LeftButton);
    ASSERT_TRUE(panel().actionOutcome());
    EXPECT_EQ(panel().actionOutcome()->title, "Suggestion added");

    EntityProfile* mara = nullptr;
    for (EntityProfile* p : test::fetchAll<EntityProfile>(container->mainContext()))
        if (p->name() == QStringLiteral("Mara"))
            mara = p;
    ASSERT_TRUE(mara);
    EXPECT_EQ(mara->documentId(), std::optional<QString>(bookID));
    EXPECT_EQ(mara->series(), nullptr);
    EXPECT_EQ(mara->role(), CharacterRole::protagonist);
    // The personality summary has no field of the profile and is not carried into it.
    EXPECT_TRUE(mara->attributes().empty());
    EXPECT_EQ(mara->personality(), CharacterPersonality{});

    ProfilesView* characters = test::openCharactersWindow(window());
    ASSERT_TRUE(characters);
    EXPECT_EQ(test::profilesShown(*characters, story::SeriesContentFilter::thisBook), QStringList{"Mara"});
    EXPECT_EQ(test::profilesShown(*characters, story::SeriesContentFilter::shared), QStringList{});
    characters->close();
}

TEST_F(AIPanelWiringTest, TheReviewAlertSettlesADuplicateAndTheSummaryCountsWhatIsReady)
{
    openPanelByShortcut();
    const auto profile = [](const char* name, const char* description) {
        return QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":\"%1\",\"description\":\"%2\"}"
                              "[[/PROFILE_PROPOSAL]]")
            .arg(QLatin1String(name), QLatin1String(description));
    };
    replyPieces = {QStringLiteral("One person.\n"), profile("Mara", "A ferry pilot.")};
    typeAndSend(QStringLiteral("Who steers the ferry?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).proposalsSection()->cards().size() == 1u; }));
    ASSERT_EQ(parts(panel()).proposalsSection()->cards().size(), 1u);
    EXPECT_FALSE(parts(panel()).proposalsSection()->countBadge()->isVisible()); // one suggestion: no count, no bulk row
    EXPECT_FALSE(parts(panel()).proposalsSection()->dismissAllButton()->isVisible());
    QTest::mouseClick(parts(panel()).proposalsSection()->cards()[0]->addButton(), Qt::LeftButton);
    ASSERT_TRUE(panel().actionOutcome());
    EXPECT_EQ(panel().actionOutcome()->title, "Suggestion added");

    replyPieces = {QStringLiteral("Two people.\n"),
                   QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":\"Mara\",\"description\":"
                                  "\"A ferry pilot.\",\"traits\":[\"fearless\"],\"background\":\"Grew up on the river.\"}"
                                  "[[/PROFILE_PROPOSAL]]"),
                   profile("Ilse", "The harbor master.")};
    typeAndSend(QStringLiteral("And who else?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        AIChatProposalsSection* section = parts(panel()).proposalsSection();
        return section->cards().size() == 2u && section->countBadge()->isVisible() && section->reviewPill()->isVisible();
    }));
    ASSERT_EQ(parts(panel()).proposalsSection()->cards().size(), 2u);
    EXPECT_TRUE(parts(panel()).proposalsSection()->countBadge()->isVisible());
    EXPECT_EQ(parts(panel()).proposalsSection()->countBadge()->text(), "2");
    EXPECT_EQ(parts(panel()).proposalsSection()->readyPill()->text(), "1 ready to add");
    EXPECT_TRUE(parts(panel()).proposalsSection()->reviewPill()->isVisible());
    EXPECT_EQ(parts(panel()).proposalsSection()->reviewPill()->text(), "1 need review");
    EXPECT_EQ(parts(panel()).proposalsSection()->bulkAddButton()->text(), "Add Ready");

    // Mara is tracked already: adding her asks first. Cancel leaves everything as it was.
    AIProposalCardView* mara = parts(panel()).proposalsSection()->cards()[0];
    ASSERT_EQ(mara->proposal().displayTitle(), "Mara");
    QTest::mouseClick(mara->addButton(), Qt::LeftButton);
    QMessageBox* alert = parts(panel()).proposalsSection()->reviewAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), "Review Suggestion");
    EXPECT_TRUE(alert->text().contains("\"Mara\" already exists.")) << alert->text().toStdString();
    QStringList titles;
    for (QAbstractButton* button : alert->buttons())
        titles << button->text();
    EXPECT_TRUE(titles.contains("Update Existing"));
    EXPECT_TRUE(titles.contains("Add Anyway") || titles.contains("Add Separate Entry")) << titles.join('|').toStdString();
    alert->button(QMessageBox::Cancel)->click();
    test::runQueuedWork(); // Cancel must change nothing: nothing to wait for
    EXPECT_EQ(parts(panel()).proposalsSection()->cards().size(), 2u);
    EXPECT_EQ(panel().actionOutcome()->title, "Suggestion added");

    // Update Existing takes the new details into the tracked entry.
    QTest::mouseClick(parts(panel()).proposalsSection()->cards()[0]->addButton(), Qt::LeftButton);
    alert = parts(panel()).proposalsSection()->reviewAlert();
    ASSERT_TRUE(alert);
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == QStringLiteral("Update Existing"))
            button->click();
    ASSERT_TRUE(test::pumpUntil([&] {
        return panel().actionOutcome() && panel().actionOutcome()->title == QStringLiteral("Existing entry updated");
    }));
    ASSERT_TRUE(panel().actionOutcome());
    EXPECT_EQ(panel().actionOutcome()->title, "Existing entry updated");

    // The ready one goes in bulk.
    ASSERT_FALSE(parts(panel()).proposalsSection()->cards().empty());
    if (parts(panel()).proposalsSection()->bulkAddButton()->isVisible()) {
        QTest::mouseClick(parts(panel()).proposalsSection()->bulkAddButton(), Qt::LeftButton);
        EXPECT_EQ(panel().actionOutcome()->title, "1 suggestion added");
    } else {
        QTest::mouseClick(parts(panel()).proposalsSection()->cards().back()->addButton(), Qt::LeftButton);
        EXPECT_EQ(panel().actionOutcome()->title, "Suggestion added");
    }
}

TEST_F(AIPanelWiringTest, StoryTrackingSendsTheDraftEvenBeyondTheModelsContext)
{
    // The local model's context: 6,000 tokens, 1,000 of them kept for the reply.
    cache->cacheModels({ai::AIModelInfo{QStringLiteral("local-model"), QStringLiteral("local-model"),
                                        AIProviderType::openAICompatibleLocal, 6000, 1000, std::nullopt}},
                       AIProviderType::openAICompatibleLocal);
    const QString huge = QString(QStringLiteral("The tide rose over the quay. ")).repeated(2000);
    openBook(QStringLiteral("Flood"), huge);
    openPanelByShortcut();
    // The model's limits are known once its list has loaded (after the provider checks).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().availableModels().empty(); }, 8000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).emptyState()->isVisible(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).storyTrackingSection()->isVisible(); }, 3000));
    // A draft beyond the model's window still goes out as it stands: whether it fits is the
    // provider's to say.
    const int before = int(streamedPrompts().size());
    QTest::mouseClick(parts(panel()).storyTrackingSection()->buttons()[0], Qt::LeftButton); // Characters
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(streamedPrompts().size()) == before + 1; }, 5000));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(streamedPrompts().back().contains(QStringLiteral("The tide rose over the quay. The tide rose")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().model().activeMessageWindow().messages.size() == 2; }, 5000));
    const auto& messages = chat().model().activeMessageWindow().messages;
    EXPECT_EQ(messages[0]->content(), "Track characters from this draft");
    EXPECT_EQ(messages[1]->content(), "The **harbor** is quiet.");
    EXPECT_FALSE(messages[1]->incompleteResponseMessage());

    // A draft that fits goes with the request, and the reply's blocks become suggestions.
    const QString draft = QStringLiteral("Mara steered the ferry.\n---\nIlse waited.");
    openBook(QStringLiteral("Ferry"), draft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).taskShortcutArea()->chips().size() == 4; }, 3000));
    replyPieces = {QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":\"Mara\"}[[/PROFILE_PROPOSAL]]")};
    QTest::mouseClick(parts(panel()).taskShortcutArea()->chips()[3], Qt::LeftButton); // Extract
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(streamedPrompts().size()) > before + 1; }, 5000));
    ASSERT_TRUE(waitIdle());
    const QString sent = streamedPrompts().back();
    EXPECT_TRUE(sent.startsWith("Analyze this document and extract ALL characters, events, and relationships:\n\n---\n"
                                + draft + "\n---\n\n"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).proposalsSection()->cards().size() == 1u; }));
    const auto& after = chat().model().activeMessageWindow().messages;
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[after.size() - 2]->content(), "Track characters, timeline, and relationships from this draft");
    EXPECT_EQ(parts(panel()).proposalsSection()->cards().size(), 1u);
}

TEST_F(AIPanelWiringTest, QuickActionsWorkOnTheSelectionAndTaskChipsFillTheField)
{
    const bool storedDefault = AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard());
    AIChatPreferences::aiSuggestedTasksDefaultVisible.setValue(Settings::standard(), true);
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited on the pier while the boats came in."));
    openPanelByShortcut();
    // The editor reports a selection: the quick actions replace the suggested tasks.
    aiState()->setSelectedTextForAI(QStringLiteral("The heron waited on the pier"));
    aiColumn()->refreshInputs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).quickActionsBar()->isVisible(); }, 3000));
    EXPECT_FALSE(parts(panel()).taskShortcutArea()->isVisible());
    EXPECT_EQ(parts(panel()).quickActionsBar()->previewLabel()->text(), "The heron waited on the ...");
    // The row of the chip and the buttons sits 12 further in than the header; the chip is a
    // plain label.
    {
        AIQuickActionsBar* bar = parts(panel()).quickActionsBar();
        const QLabel* header = nullptr;
        for (const QLabel* label : bar->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Work on selected text"))
                header = label;
        ASSERT_TRUE(header);
        const QWidget* chip = bar->previewLabel()->parentWidget();
        EXPECT_EQ(chip->mapTo(bar, QPoint()).x(), header->mapTo(bar, QPoint()).x() + 12);
        EXPECT_TRUE(chip->toolTip().isEmpty());
        EXPECT_TRUE(bar->previewLabel()->toolTip().isEmpty());
    }
    replyDelayMs = 150;
    QTest::mouseClick(parts(panel()).quickActionsBar()->actionButtons()[5], Qt::LeftButton); // Summarize
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat().model().isStreaming(); }, 5000));
    ASSERT_TRUE(test::pumpUntil([&] { return !parts(panel()).quickActionsBar()->isVisible(); }));
    EXPECT_FALSE(parts(panel()).quickActionsBar()->isVisible()); // hidden while the reply streams
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).quickActionsBar()->isVisible(); }));
    EXPECT_TRUE(parts(panel()).quickActionsBar()->isVisible());
    ASSERT_FALSE(streamedPrompts().isEmpty());
    EXPECT_TRUE(streamedPrompts().back().contains("The heron waited on the pier"));

    // Without a selection the suggested tasks return; a chip replaces what was typed.
    aiState()->setSelectedTextForAI(QString());
    aiColumn()->refreshInputs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).taskShortcutArea()->isVisible(); }, 3000));
    EXPECT_FALSE(parts(panel()).quickActionsBar()->isVisible());
    ASSERT_EQ(parts(panel()).taskShortcutArea()->chips().size(), 4u); // with the draft: Extract too
    parts(panel()).inputField()->setFocus();
    QTest::keyClicks(parts(panel()).inputField(), QStringLiteral("something else"));
    QTest::mouseClick(parts(panel()).taskShortcutArea()->chips()[1], Qt::LeftButton); // Brainstorm
    EXPECT_EQ(parts(panel()).inputField()->toPlainText(), "Brainstorm 5 strong next directions for this piece.");
    EXPECT_EQ(chat().inputText(), "Brainstorm 5 strong next directions for this piece.");
    EXPECT_TRUE(parts(panel()).inputField()->hasFocus());

    // Hiding the bar that showed by itself is remembered; opening it on demand is not.
    QTest::mouseClick(parts(panel()).taskShortcutArea()->hideButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] {
        return !AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard())
            && parts(panel()).taskShortcutArea()->tasksButton();
    }));
    EXPECT_FALSE(AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard()));
    ASSERT_TRUE(parts(panel()).taskShortcutArea()->tasksButton());
    QTest::mouseClick(parts(panel()).taskShortcutArea()->tasksButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return !parts(panel()).taskShortcutArea()->chips().empty(); }));
    ASSERT_FALSE(parts(panel()).taskShortcutArea()->chips().empty());
    QTest::mouseClick(parts(panel()).taskShortcutArea()->hideButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return parts(panel()).taskShortcutArea()->chips().empty(); }));
    EXPECT_TRUE(parts(panel()).taskShortcutArea()->chips().empty());
    EXPECT_FALSE(AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard()));

    // Opened on demand, the bar closes with the panel: reopened, the panel offers the button again.
    QTest::mouseClick(parts(panel()).taskShortcutArea()->tasksButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return !parts(panel()).taskShortcutArea()->chips().empty(); }));
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !aiColumn()->isVisible(); }, 3000));
    openPanelByShortcut();
    EXPECT_TRUE(test::pumpUntil([&] {
        return parts(panel()).taskShortcutArea()->isVisible() && parts(panel()).taskShortcutArea()->tasksButton();
    }));
    EXPECT_TRUE(parts(panel()).taskShortcutArea()->chips().empty());
    AIChatPreferences::aiSuggestedTasksDefaultVisible.setValue(Settings::standard(), storedDefault);
}

// The input bar stacks its rows under a divider across the panel: the suggested tasks, then
// the provider label 8 below them, the message row inset 12 at both sides with 8 above and
// below; a chat error keeps to two lines.
TEST_F(AIPanelWiringTest, TheInputBarStacksItsRowsUnderADivider)
{
    const bool storedDefault = AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard());
    AIChatPreferences::aiSuggestedTasksDefaultVisible.setValue(Settings::standard(), true);
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited on the pier."));
    openPanelByShortcut();
    auto* bar = panel().findChild<QWidget*>(QStringLiteral("aiInputBar"));
    ASSERT_TRUE(bar);
    const auto box = [&](const QWidget* part) { return QRect(part->mapTo(bar, QPoint()), part->size()); };
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(panel()).taskShortcutArea()->isVisible() && parts(panel()).providerLabel()->isVisible();
    }));
    auto* divider = bar->findChild<QFrame*>(QStringLiteral("aiInputBarDivider"));
    ASSERT_TRUE(divider);
    EXPECT_EQ(box(divider).topLeft(), QPoint(0, 0));
    EXPECT_EQ(divider->width(), bar->width());
    const QRect tasks = box(parts(panel()).taskShortcutArea());
    const QRect provider = box(parts(panel()).providerLabel());
    EXPECT_EQ(tasks.top(), divider->height()) << "the tasks follow the divider";
    EXPECT_EQ(provider.top() - tasks.bottom() - 1, 8) << "the provider label under the tasks";
    EXPECT_EQ(provider.left(), 12);
    const QRect field = box(parts(panel()).inputField());
    const QRect send = box(parts(panel()).sendButton());
    EXPECT_EQ(field.left(), 12);
    EXPECT_EQ(bar->width() - 1 - send.right(), 12);
    EXPECT_EQ(send.left() - field.right() - 1, 8);
    EXPECT_EQ(bar->height() - 1 - field.bottom(), 8);
    EXPECT_EQ(field.bottom(), send.bottom());

    // A refused reply: its error in red, on two lines at most however long it is.
    streamStatus = 400;
    typeAndSend(QStringLiteral("Describe the heron"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).chatErrorLabel()->isVisible(); }));
    auto* error = qobject_cast<ThemeLabel*>(parts(panel()).chatErrorLabel());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->maximumLines(), 2);
    error->setText(QStringLiteral("The provider refused the request. ").repeated(20));
    EXPECT_LE(error->heightForWidth(error->width()), 2 * error->fontMetrics().lineSpacing() + 2);
    streamStatus = 0;
    AIChatPreferences::aiSuggestedTasksDefaultVisible.setValue(Settings::standard(), storedDefault);
}

TEST_F(AIPanelWiringTest, TheDraftCardSwitchesTheNextMessageAndTheTextSizeMenuResizesTheChat)
{
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited on the pier."));
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Describe the harbor"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        AIContextUsageCard* shown = parts(panel()).contextUsageCard();
        return shown && shown->isVisible() && shown->toggleChip();
    }));
    AIContextUsageCard* card = parts(panel()).contextUsageCard();
    ASSERT_TRUE(card->isVisible());
    ASSERT_TRUE(card->toggleChip());
    const bool included = chat().includeDocumentContext();
    EXPECT_EQ(card->toggleChip()->text(),
              included ? "Draft included for next message" : "Next message is chat only");
    QTest::mouseClick(card->toggleChip(), Qt::LeftButton);
    EXPECT_EQ(chat().includeDocumentContext(), !included);
    ASSERT_TRUE(test::pumpUntil([&] {
        QAbstractButton* chip = parts(panel()).contextUsageCard()->toggleChip();
        return chip && chip->text() == (!included ? QStringLiteral("Draft included for next message") : QStringLiteral("Next message is chat only"));
    }));
    ASSERT_TRUE(parts(panel()).contextUsageCard()->toggleChip());
    EXPECT_EQ(parts(panel()).contextUsageCard()->toggleChip()->text(),
              !included ? "Draft included for next message" : "Next message is chat only");

    // Text size: the menu writes the raw value and the chat takes the size.
    const QString storedSize = AppearancePreferences::aiChatTextSize.value(Settings::standard());
    QMenu* menu = parts(panel()).sessionMenuButton()->menu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    AIChatTextSizeMenu* sizes = menu->findChild<AIChatTextSizeMenu*>();
    ASSERT_TRUE(sizes);
    const int fontBefore = parts(panel()).inputField()->font().pixelSize() > 0 ? parts(panel()).inputField()->font().pixelSize()
                                                                          : int(parts(panel()).inputField()->font().pointSizeF());
    for (QAction* action : sizes->actions())
        if (action->data().toString() == QStringLiteral("extraLarge"))
            action->trigger();
    EXPECT_EQ(AppearancePreferences::aiChatTextSize.value(Settings::standard()), "extraLarge");
    EXPECT_EQ(aiChatTextSize(&panel()), AIChatTextSize::extraLarge);
    const int fontAfter = parts(panel()).inputField()->font().pixelSize() > 0 ? parts(panel()).inputField()->font().pixelSize()
                                                                         : int(parts(panel()).inputField()->font().pointSizeF());
    EXPECT_GT(fontAfter, fontBefore);
    EXPECT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().size() == 2u; }));
    EXPECT_EQ(parts(panel()).messageBubbles().size(), 2u);
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), storedSize);
}

// Only the chat texts of the panel follow the chat text size: the theme's fixed fonts (the
// session title, the draft chip, the task and retry buttons) keep their sizes, while the chat
// fonts ("You" over a submission, the "Track Story Details" heading) grow.
TEST_F(AIPanelWiringTest, OnlyTheChatFontsInThePanelFollowTheChatTextSize)
{
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited on the pier."));
    openPanelByShortcut();
    typeAndSend(QStringLiteral("Describe the harbor"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        AIContextUsageCard* card = parts(panel()).contextUsageCard();
        return card && card->toggleChip();
    }));
    const QString storedSize = AppearancePreferences::aiChatTextSize.value(Settings::standard());
    using Sizes = std::vector<std::pair<const char*, double>>;
    const auto sizes = [&] {
        const AISidePanelParts p = parts(panel());
        Sizes fixed;
        Sizes chat;
        const auto add = [](Sizes& into, const char* name, const QWidget* widget) {
            into.emplace_back(name, widget ? widget->font().pointSizeF() : -1.0);
        };
        add(fixed, "session title", p.sessionTitleButton());
        add(fixed, "draft chip", p.contextUsageCard()->toggleChip());
        if (const auto* tasks = panel().findChild<QWidget*>(QStringLiteral("aiSuggestedTasksButton")))
            add(fixed, "suggested tasks", tasks);
        add(fixed, "retry", p.retryButton());
        add(fixed, "edit", p.editButton());
        add(fixed, "panel", &panel());
        add(chat, "you", p.pendingAuthor());
        const QLabel* heading = nullptr;
        for (const QLabel* label : p.storyTrackingSection()->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Track Story Details"))
                heading = label;
        add(chat, "track story details", heading);
        return std::pair{fixed, chat};
    };
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QStringLiteral("small"));
    ASSERT_TRUE(test::pumpUntil([&] { return aiChatTextSize(&panel()) == AIChatTextSize::small; }));
    const auto small = sizes();
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QStringLiteral("extraLarge"));
    ASSERT_TRUE(test::pumpUntil([&] { return aiChatTextSize(&panel()) == AIChatTextSize::extraLarge; }));
    QApplication::processEvents();
    const auto large = sizes();
    ASSERT_EQ(small.first.size(), large.first.size());
    for (size_t i = 0; i < small.first.size(); ++i) {
        ASSERT_GT(small.first[i].second, 0) << small.first[i].first;
        EXPECT_DOUBLE_EQ(large.first[i].second, small.first[i].second) << small.first[i].first;
    }
    const double ratio = scale(AIChatTextSize::extraLarge) / scale(AIChatTextSize::small);
    for (size_t i = 0; i < small.second.size(); ++i) {
        ASSERT_GT(small.second[i].second, 0) << small.second[i].first;
        EXPECT_NEAR(large.second[i].second / small.second[i].second, ratio, 0.02) << small.second[i].first;
    }
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), storedSize);
}

// The text size is a stored setting the open chat follows whoever writes it (Settings › General
// as much as the chat's own menu); a value that is none of the sizes is the standard one. The
// messages on screen follow at once and in place: the same bubbles, their Markdown text, code,
// captions and buttons. A hidden panel follows too, and so does the chat window, which keeps the
// place being read.
// A live switch of the chat text size leaves the author's short messages where a new bubble puts
// them: at the trailing side, as wide as their text.
TEST_F(AIPanelWiringTest, TheAuthorsBubbleKeepsItsTextsWidthWhenTheTextSizeChanges)
{
    openPanelByShortcut();
    typeAndSend(QStringLiteral("hi there"));
    ASSERT_TRUE(test::pumpUntil([&] { return !chat().isBusy() && parts(panel()).messageBubbles().size() == 2u; }));
    // The field, disabled while the reply streamed, has the keys again.
    EXPECT_TRUE(test::pumpUntil([&] { return QApplication::focusWidget() == parts(panel()).inputField(); }, 2000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    const QString storedSize = AppearancePreferences::aiChatTextSize.value(Settings::standard());
    SidePanelMessageBubble* question = parts(panel()).messageBubbles()[0];
    const auto trailingGap = [&] {
        const QWidget* text = question->bubble();
        return question->width() - text->mapTo(question, QPoint(text->width(), 0)).x();
    };
    const int gap = trailingGap();
    for (const char* size : {"extraLarge", "large", "small"}) {
        SCOPED_TRACE(size);
        AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QString::fromLatin1(size));
        test::runQueuedWork();
        EXPECT_TRUE(test::pumpUntil([&] { return question->bubble()->width() < question->width() / 2; }))
            << question->bubble()->width() << " of " << question->width();
        EXPECT_EQ(trailingGap(), gap) << "beside its avatar at the trailing side";
    }
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), storedSize);
}

TEST_F(AIPanelWiringTest, TheOpenChatFollowsTheStoredTextSizeInPlaceWhoeverWritesIt)
{
    replyPieces = {QStringLiteral("The **harbor** is quiet and the `crew` sleeps. "),
                   QStringLiteral("Lanterns sway over the water while the tide turns, and nobody on the pier speaks. ")
                       .repeated(8)};
    openPanelByShortcut();
    size_t sent = 0;
    for (const char* question : {"Describe the harbor", "And the crew?", "And the tide?"}) {
        typeAndSend(QString::fromLatin1(question));
        sent += 2;
        ASSERT_TRUE(test::pumpUntil([&] {
            return !chat().isBusy() && parts(panel()).messageBubbles().size() == sent
                && parts(panel()).messageBubbles().back()->message()->content().endsWith(QStringLiteral("speaks."));
        }));
    }
    const QString storedSize = AppearancePreferences::aiChatTextSize.value(Settings::standard());

    using Bubbles = std::vector<QPointer<SidePanelMessageBubble>>;
    const auto bubblesOf = [](const AISidePanelContent& surface) {
        Bubbles found;
        for (SidePanelMessageBubble* bubble : parts(surface).messageBubbles())
            found.emplace_back(bubble);
        return found;
    };
    // Every message is the bubble it was, its texts in the chat fonts of `size`.
    const auto followed = [&](const AISidePanelContent& surface, const Bubbles& bubbles, AIChatTextSize size) {
        const AIChatFonts fonts = AIChatFonts::forSize(size);
        const auto now = parts(surface).messageBubbles();
        ASSERT_EQ(now.size(), bubbles.size());
        for (size_t index = 0; index < now.size(); ++index)
            ASSERT_EQ(now[index], bubbles[index].data()) << "message " << index << " was made anew";
        const SidePanelMessageBubble* reply = bubbles[1];
        EXPECT_DOUBLE_EQ(markdownRunFont(reply->markdownView(), "harbor").pointSizeF(), fonts.bodySmall.pointSizeF());
        EXPECT_DOUBLE_EQ(markdownRunFont(reply->markdownView(), "Lanterns").pointSizeF(), fonts.bodySmall.pointSizeF());
        const QFont code = markdownRunFont(reply->markdownView(), "crew");
        EXPECT_DOUBLE_EQ(code.pointSizeF(), fonts.monoBody.pointSizeF());
        EXPECT_EQ(code.family(), fonts.monoBody.family());
        EXPECT_DOUBLE_EQ(reply->authorLabel()->font().pointSizeF(), fonts.captionSemibold.pointSizeF());
        EXPECT_DOUBLE_EQ(reply->timeLabel()->font().pointSizeF(), fonts.captionSmall.pointSizeF());
        EXPECT_DOUBLE_EQ(reply->copyButton()->font().pointSizeF(), fonts.captionSmall.pointSizeF());
        EXPECT_DOUBLE_EQ(reply->insertButton()->font().pointSizeF(), fonts.captionSmall.pointSizeF());
        EXPECT_DOUBLE_EQ(reply->usageToggle()->font().pointSizeF(), fonts.captionSmall.pointSizeF());
        EXPECT_DOUBLE_EQ(bubbles[0]->authorLabel()->font().pointSizeF(), fonts.captionSemibold.pointSizeF());
        EXPECT_DOUBLE_EQ(markdownRunFont(bubbles[0]->markdownView(), "Describe").pointSizeF(), fonts.bodySmall.pointSizeF());
        EXPECT_DOUBLE_EQ(parts(surface).inputField()->font().pointSizeF(), fonts.body.pointSizeF());
    };

    const Bubbles shown = bubblesOf(panel());
    const struct {
        const char* stored;
        AIChatTextSize shown;
    } cases[] = {{"large", AIChatTextSize::large},
                 {"small", AIChatTextSize::small},
                 {"huge", AIChatTextSize::standard},
                 {"extraLarge", AIChatTextSize::extraLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QString::fromLatin1(c.stored));
        // At once: nothing is waited for.
        EXPECT_EQ(aiChatTextSize(&panel()), c.shown);
        followed(panel(), shown, c.shown);
    }

    // Hidden, the panel follows as well, and shows its messages at the size when it comes back.
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(aiColumn()->isVisible());
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QStringLiteral("large"));
    followed(panel(), shown, AIChatTextSize::large);
    openPanelByShortcut();
    followed(panel(), shown, AIChatTextSize::large);

    // The chat window opens at the size, its list where it starts (a list first shown does not
    // scroll).
    QTest::mouseClick(aiColumn()->popOutButton(), Qt::LeftButton);
    ASSERT_TRUE(aiChatWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(aiChatWindow()));
    AISidePanelContent* detached = aiChatWindow()->panel();
    ASSERT_TRUE(test::pumpUntil([&] { return parts(detached).messageBubbles().size() == 6u; }));
    QScrollBar* bar = parts(detached).messageScroll()->verticalScrollBar();
    ASSERT_TRUE(test::pumpUntil([&] { return bar->maximum() > 0; }));
    EXPECT_EQ(bar->value(), 0);
    const Bubbles inWindow = bubblesOf(*detached);
    followed(*detached, inWindow, AIChatTextSize::large);

    // The author reads the second reply, the top of the view a third into it: that place stays
    // through every change, also once the layout requests the change posted have run.
    SidePanelMessageBubble* read = inWindow[3];
    const auto shareRead = [&] { return double(bar->value() - read->y()) / read->height(); };
    bar->setValue(read->y() + read->height() / 3);
    ASSERT_NEAR(shareRead(), 1.0 / 3, 0.01);
    for (const char* stored : {"small", "extraLarge", "standard"}) {
        SCOPED_TRACE(stored);
        const int height = read->height();
        AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QString::fromLatin1(stored));
        followed(*detached, inWindow, storedAIChatTextSize());
        EXPECT_NE(read->height(), height) << "laid out at the new size at once";
        EXPECT_NEAR(shareRead(), 1.0 / 3, 0.02);
        const int laidOut = read->height();
        test::runQueuedWork();
        EXPECT_EQ(read->height(), laidOut);
        EXPECT_NEAR(shareRead(), 1.0 / 3, 0.02);
    }
    // At the end of the chat, the chat stays at its end.
    bar->setValue(bar->maximum());
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QStringLiteral("large"));
    followed(*detached, inWindow, AIChatTextSize::large);
    EXPECT_EQ(bar->value(), bar->maximum());
    test::runQueuedWork();
    EXPECT_EQ(bar->value(), bar->maximum());
    aiChatWindow()->close();
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), storedSize);
}

// The rows around the messages follow the stored text size in place as the messages do: the
// input bar's offer of the last failure and its submission error, and the submission on its way
// ("You" and its text).
TEST_F(AIPanelWiringTest, TheFailedAndPendingRowsFollowTheStoredTextSizeInPlace)
{
    openPanelByShortcut();
    const QString storedSize = AppearancePreferences::aiChatTextSize.value(Settings::standard());
    routingStatus = 500;
    typeAndSend(QStringLiteral("Lost in transit"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil(
        [&] { return parts(panel()).retryRow()->isVisible() && !parts(panel()).pendingRow()->isVisible(); }));
    // A second message on its way: its road's answer is held back.
    routingStatus = 0;
    holdRouting = true;
    typeAndSend(QStringLiteral("Still on its way"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).pendingRow()->isVisible(); }));
    chat().setErrorMessage(QStringLiteral("The library could not be read."));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).submissionError()->isVisible(); }));

    EXPECT_EQ(parts(panel()).pendingAuthor()->text(), "You");
    EXPECT_EQ(parts(panel()).pendingText()->text(), "Still on its way");
    const auto followed = [&](AIChatTextSize size) {
        const AIChatFonts fonts = AIChatFonts::forSize(size);
        EXPECT_DOUBLE_EQ(parts(panel()).unsentRow()->note()->font().pointSizeF(), fonts.caption.pointSizeF());
        EXPECT_DOUBLE_EQ(parts(panel()).pendingAuthor()->font().pointSizeF(), fonts.caption.pointSizeF());
        EXPECT_DOUBLE_EQ(parts(panel()).pendingText()->font().pointSizeF(), fonts.bodySmall.pointSizeF());
        // The error line is in the callout text style, a fixed font of the theme: it keeps its
        // size whatever the chat text size.
        EXPECT_DOUBLE_EQ(parts(panel()).submissionError()->font().pointSizeF(),
                         AppTheme::Typography::pointSize(AppTheme::Typography::TextStyle::callout, 1.0));
    };
    for (const char* stored : {"small", "extraLarge", "large", "standard"}) {
        SCOPED_TRACE(stored);
        AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QString::fromLatin1(stored));
        // At once: nothing is waited for.
        followed(storedAIChatTextSize());
        if (storedAIChatTextSize() == AIChatTextSize::extraLarge) {
            saveShots(QStringLiteral("panel-rows-extra-large"));
            EXPECT_DOUBLE_EQ(dynamicTypeScale(&panel()), 1.0);
        }
    }
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), storedSize);
    holdRouting = false;
    server.releaseHeldAnswers();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::pumpUntil([&] { return !parts(panel()).pendingRow()->isVisible(); }));
}

// A failed text sent again shows once while its turn runs: as the submission on its way. In a
// book's chat the author's message joins the chat only with the reply, so the whole turn long.
TEST_F(AIPanelWiringTest, ARetriedMessageShowsOnceWhileItsTurnRuns)
{
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited on the quay."));
    openPanelByShortcut();
    streamStatus = 500;
    const QString text = QStringLiteral("Where is the heron?");
    typeAndSend(text);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil(
        [&] { return parts(panel()).retryRow()->isVisible() && !parts(panel()).pendingRow()->isVisible(); }));
    // What the chat shows of the text: the author's bubbles and the pending row.
    const auto copiesShown = [&](const QString& text) {
        int copies = 0;
        for (SidePanelMessageBubble* bubble : parts(panel()).messageBubbles())
            copies += bubble->isVisible() && bubble->message()->isUser() && bubble->message()->content() == text;
        copies += parts(panel()).pendingRow()->isVisible() && parts(panel()).pendingText()->text() == text;
        return copies;
    };
    EXPECT_EQ(copiesShown(text), 0);

    streamStatus = 0;
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("On the "), QStringLiteral("far "), QStringLiteral("pier.")};
    QTest::mouseClick(parts(panel()).retryButton(), Qt::LeftButton);
    ASSERT_TRUE(chat().isBusy());
    // While the reply streams: the text once, as the submission on its way.
    ASSERT_TRUE(test::pumpUntil([&] {
        return chat().model().isStreaming() && parts(panel()).pendingRow()->isVisible()
            && parts(panel()).pendingText()->text() == text && copiesShown(text) == 1;
    }, 8000)) << copiesShown(text);
    // Answered, it is the author's message in the chat, once.
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return !parts(panel()).pendingRow()->isVisible() && copiesShown(text) == 1
            && !chat().model().activeMessageWindow().messages.back()->isUser();
    }));
}

TEST_F(AIPanelWiringTest, TheSetupCardShowsWhileOnlyMissingKeysBlockAI)
{
    // No provider answers: the local server's address is closed and no cloud key is stored.
    auto stored = AISettings::stored(container->mainContext());
    ASSERT_TRUE(stored && *stored);
    AISettings* settings = *stored;
    settings->openAICompatibleLocalEndpoint = QStringLiteral("http://127.0.0.1:9/v1");
    ASSERT_TRUE(container->mainContext().save());
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited."));
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).setupCard()->isVisible(); }, 15000));
    saveShots(QStringLiteral("panel-setup-card"));
    // 16 points in from the empty state's own 16-point inset at each side.
    {
        const QWidget* card = parts(panel()).setupCard();
        const QWidget* content = parts(panel()).emptyState()->widget();
        const QRect inContent(card->mapTo(content, QPoint()), card->size());
        EXPECT_EQ(inContent.left(), 32);
        EXPECT_EQ(content->width() - 1 - inContent.right(), 32);
    }
    std::optional<QVariant> settingsShown;
    CommandCenter::shared().observe(QString(CommandNames::showAISettings), &window(),
                                    [&](const CommandNotification& n) { settingsShown = n.object; });
    QTest::mouseClick(parts(panel()).setupCard()->openSettingsButton(), Qt::LeftButton);
    EXPECT_TRUE(settingsShown);

    // A ready on-device model answers instead: the card goes.
    auto onDevice = std::make_shared<ai::LocalServerOnDeviceModel>(ai::LocalServerOnDeviceModel::Choice{
        ai::LocalServerOnDeviceModel::ServerKind::openAICompatibleLocal, server.baseAddress(), QStringLiteral("local-model")});
    OnDeviceModel::setShared(onDevice);
    ASSERT_EQ(test::awaitResult(OnDeviceModel::shared().probeAvailability()), OnDeviceAvailability::available);
    settings->preferConfiguredChatProvider = false;
    aiColumn()->refreshInputs();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !parts(panel()).setupCard()->isVisible(); }, 3000));
    OnDeviceModel::setShared(nullptr);
}

TEST_F(AIPanelWiringTest, ALibraryCardReviewedBeforeTheLibraryChangedAsksForAnotherLook)
{
    auto* series = container->mainContext().create<WritingSeries>(QStringLiteral("Harbor"));
    ASSERT_TRUE(container->mainContext().save());
    openPanelByShortcut();
    routingReply = QStringLiteral("library");
    replyPieces = {QStringLiteral("<library_actions>[{\"kind\":\"renameSeries\",\"targetTitle\":\"Harbor\","
                                  "\"title\":\"Harbour Lights\"}]</library_actions>")};
    typeAndSend(QStringLiteral("Rename Harbor to Harbour Lights"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto shown = parts(panel()).libraryReviews();
        return !shown.empty() && shown.back()->applyButton(0);
    }));
    auto reviews = parts(panel()).libraryReviews();
    ASSERT_FALSE(reviews.empty());
    LibraryActionReviews* card = reviews.back();
    ASSERT_TRUE(card->applyButton(0));

    // The library changes after the review: Apply changes nothing and shows the action anew.
    // The author works from the keyboard: the card's buttons are rebuilt under the focus, which
    // stays in the chat instead of wandering down the window's tab chain.
    series->title = QStringLiteral("Harbor Town");
    ASSERT_TRUE(container->mainContext().save());
    card->applyButton(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card->applyButton(0), Qt::Key_Space);
    EXPECT_EQ(series->title(), "Harbor Town");
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->errorLabel()->isVisible(); }, 3000));
    EXPECT_EQ(card->errorLabel()->text(), "The library changed. Review the refreshed action and apply it again.");
    saveShots(QStringLiteral("panel-library-card"));
    auto actions = chat().model().activeMessageWindow().messages.back()->libraryActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].state, LibraryAction::State::pending);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(card->applyButton(0));
    // The keys stay in the chat: on the refreshed card's button, or the message field when the
    // card was rebuilt twice over (the lock is taken and given back).
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == card->applyButton(0) || focus == parts(panel()).inputField())
        << (focus ? focus->metaObject()->className() : "none");

    // Applied again after that look, it goes through, and with no button left the focus goes to
    // the message field.
    QTest::keyClick(card->applyButton(0), Qt::Key_Space);
    EXPECT_EQ(series->title(), "Harbour Lights");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::focusWidget(), parts(panel()).inputField());
}


TEST_F(AIPanelWiringTest, ACardPreparesItsActionAgainBeforeApplyingIt)
{
    openPanelByShortcut();
    routingReply = QStringLiteral("library");
    replyPieces = {QStringLiteral("<library_actions>[{\"kind\":\"createSeries\",\"title\":\"Harbor Saga\"},"
                                  "{\"kind\":\"createDocument\",\"title\":\"Book One\",\"seriesTitle\":\"Harbor Saga\"}]"
                                  "</library_actions>")};
    typeAndSend(QStringLiteral("Start a Harbor Saga series with a first book"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto shown = parts(panel()).libraryReviews();
        return !shown.empty() && shown.back()->applyButton(1) && shown.back()->applyButton(1)->isEnabled();
    }));
    LibraryActionReviews* card = parts(panel()).libraryReviews().back();
    const auto books = [&] { return library->documentCatalog().size(); };
    const auto before = books();

    // The book was reviewed before its series existed; once the series is made, the book's
    // action reads differently and asks for another look before anything is created.
    QTest::mouseClick(card->applyButton(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(test::pumpUntil([&] { return card->applyButton(1) && card->applyButton(1)->isEnabled(); }));
    QTest::mouseClick(card->applyButton(1), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->errorLabel()->isVisible(); }, 3000));
    EXPECT_EQ(card->errorLabel()->text(), "The library changed. Review the refreshed action and apply it again.");
    EXPECT_EQ(books(), before);
    auto actions = chat().model().activeMessageWindow().messages.back()->libraryActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].state, LibraryAction::State::pending);
    EXPECT_TRUE(actions[1].seriesID) << "the refreshed action names the series it found";

    // Applied after that look, the book goes into the new series.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(test::pumpUntil([&] { return card->applyButton(1) && card->applyButton(1)->isEnabled(); }));
    QTest::mouseClick(card->applyButton(1), Qt::LeftButton);
    actions = chat().model().activeMessageWindow().messages.back()->libraryActions();
    EXPECT_EQ(actions[1].state, LibraryAction::State::applied);
    EXPECT_EQ(books(), before + 1);
    const auto saga = container->mainContext().fetch<WritingSeries>(
        [](const WritingSeries& s) { return s.title() == QStringLiteral("Harbor Saga"); });
    ASSERT_TRUE(saga);
    ASSERT_EQ(saga->size(), 1u);
    ASSERT_EQ(saga->front()->orderedManuscripts().size(), 1u);
    EXPECT_EQ(saga->front()->orderedManuscripts().front()->title(), "Book One");
}

// A library card naming something without a break in it (a long proposed title) keeps to the
// panel's width: the chat's rows do not widen past the view, where the author's own bubbles,
// which sit at the trailing edge, would go out of sight.
TEST_F(AIPanelWiringTest, ALongNameOnALibraryCardLeavesTheAuthorsBubblesInView)
{
    openPanelByShortcut();
    routingReply = QStringLiteral("library");
    replyPieces = {QStringLiteral("A long one.\n<library_actions>[{\"kind\":\"createSeries\",\"title\":\"") + QString(300, u'e')
                   + QStringLiteral("\"}]</library_actions>")};
    typeAndSend(QStringLiteral("Create a series with a long name"));
    ASSERT_TRUE(waitIdle());
    replyPieces = {QStringLiteral("<library_actions>[{\"kind\":\"createSeries\",\"title\":\"Harbor\"}]</library_actions>")};
    typeAndSend(QStringLiteral("Create the Harbor series"));
    ASSERT_TRUE(waitIdle());
    QScrollArea* scroll = parts(panel()).messageScroll();
    const auto userBubbles = [&] {
        std::vector<SidePanelMessageBubble*> shown;
        for (SidePanelMessageBubble* bubble : parts(panel()).messageBubbles())
            if (bubble->message()->isUser())
                shown.push_back(bubble);
        return shown;
    };
    ASSERT_TRUE(test::pumpUntil([&] { return userBubbles().size() == 2u && parts(panel()).libraryReviews().size() == 2u; }));
    // Laid out once the posted layout requests have run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width());
    for (SidePanelMessageBubble* bubble : userBubbles()) {
        SCOPED_TRACE(bubble->message()->content().toStdString());
        const QRect inView(bubble->bubble()->mapTo(scroll->viewport(), QPoint(0, 0)), bubble->bubble()->size());
        EXPECT_GT(inView.width(), 0);
        EXPECT_LE(inView.right(), scroll->viewport()->width());
    }
    for (LibraryActionReviews* card : parts(panel()).libraryReviews())
        EXPECT_LE(card->width(), scroll->viewport()->width());
    // The whole name shows, over as many lines as it takes.
    const QLabel* named = nullptr;
    for (const QLabel* label : parts(panel()).libraryReviews().front()->findChildren<QLabel*>())
        if (label->text().contains(QString(300, u'e')))
            named = label;
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->wordWrap());
    EXPECT_GE(named->height(), 3 * named->fontMetrics().height());
}

TEST_F(AIPanelWiringTest, AHomeLibraryMessageOpensTheBookItNames)
{
    const WritingDocument book = library->createDocument(QStringLiteral("Tide Tables"), true);
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Low water.")); });
    const QString id = Uuid::canonical(book.id);
    window().appState()->handleNavigation(NavigationDestination::of(NavigationDestination::Kind::home));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().appState()->currentMirefellDocumentId(); }, 3000));
    openPanelByShortcut();

    routingReply = QStringLiteral("library");
    replyPieces = {QStringLiteral("Opening it.\n<library_actions>[{\"kind\":\"openDocument\",\"targetTitle\":\"Tide Tables\"}]"
                                  "</library_actions>")};
    typeAndSend(QStringLiteral("Open Tide Tables"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().appState()->currentMirefellDocumentId() == id; }, 8000));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(chat().errorMessage());
    EXPECT_FALSE(chat().failedText());
    const auto stored = container->mainContext().fetch<ChatMessage>(
        [](const ChatMessage& message) { return !message.libraryActions().empty(); });
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    ASSERT_EQ(stored->front()->libraryActions().size(), 1u);
    EXPECT_EQ(stored->front()->libraryActions()[0].state, LibraryAction::State::applied);
}

TEST_F(AIPanelWiringTest, ARefusedTurnATransportFailureAndAContextChangeKeepTheTextForARetry)
{
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited on the pier."));
    openPanelByShortcut();

    // Refused: the chosen provider is a cloud one without its key, so nothing is sent.
    auto stored = AISettings::stored(container->mainContext());
    ASSERT_TRUE(stored && *stored);
    AISettings* settings = *stored;
    settings->setProvider(AIProviderType::openAI);
    ASSERT_TRUE(container->mainContext().save());
    const int streamedBefore = int(streamedPrompts().size());
    typeAndSend(QStringLiteral("Refused question"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return chat().failedText() == QStringLiteral("Refused question") && parts(panel()).chatErrorLabel()->isVisible()
            && parts(panel()).retryRow()->isVisible();
    }));
    EXPECT_EQ(int(streamedPrompts().size()), streamedBefore);
    EXPECT_EQ(chat().failedText(), "Refused question");
    EXPECT_TRUE(chat().model().errorMessage());
    EXPECT_TRUE(parts(panel()).chatErrorLabel()->isVisible());
    EXPECT_FALSE(parts(panel()).chatErrorLabel()->text().isEmpty());
    EXPECT_TRUE(parts(panel()).retryRow()->isVisible());
    EXPECT_TRUE(chat().model().activeMessageWindow().messages.empty());
    settings->setProvider(AIProviderType::openAICompatibleLocal);
    ASSERT_TRUE(container->mainContext().save());

    // A transport failure: nothing listens at the provider's address any more.
    settings->openAICompatibleLocalEndpoint = QStringLiteral("http://127.0.0.1:9/v1");
    ASSERT_TRUE(container->mainContext().save());
    QTest::mouseClick(parts(panel()).retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(15000));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).retryRow()->isVisible(); }));
    EXPECT_EQ(chat().failedText(), "Refused question");
    // Sent this time and failed: offered again by the bar.
    EXPECT_TRUE(parts(panel()).retryRow()->isVisible());
    EXPECT_EQ(int(streamedPrompts().size()), streamedBefore);
    settings->openAICompatibleLocalEndpoint = server.baseAddress();
    ASSERT_TRUE(container->mainContext().save());

    // A submission overtaken by another document: its text comes back for a retry and the late
    // reply is never shown in the other book's chat.
    replyDelayMs = 400;
    replyPieces = {QStringLiteral("Too "), QStringLiteral("late.")};
    parts(panel()).inputField()->clear();
    typeAndSend(QStringLiteral("Overtaken question"));
    ASSERT_TRUE(chat().submitting());
    openBook(QStringLiteral("Quay"), QStringLiteral("Nets dried on the quay."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().submitting(); }, 3000));
    EXPECT_EQ(chat().failedText(), "Overtaken question");
    // Nothing to wait for: the overtaken reply (two pieces 400 ms apart) would have arrived by now
    // had it been let through, and the check is that it shows nowhere.
    QTest::qWait(1200);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(chat().failedText(), "Overtaken question");
    for (const ChatMessage* message : chat().model().activeMessageWindow().messages)
        EXPECT_NE(message->content(), "Too late.");
}

TEST_F(AIPanelWiringTest, AReplyLaysOutEveryMarkdownBlockAndCopiesItsPlainText)
{
    openPanelByShortcut();
    replyPieces = {QStringLiteral("## The Harbor\n\nThe **tide** is *high* and `calm`.\n\n"),
                   QStringLiteral("- nets\n- ropes\n\n1. Dock\n2. Unload\n\n> Fog at dawn.\n\n"),
                   QStringLiteral("| Boat | Crew |\n|---|---|\n| Heron | 3 |\n\n```text\nsplice the line\n```\n\n---\n\nDone.")};
    typeAndSend(QStringLiteral("Lay out the harbor"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto shown = parts(panel()).messageBubbles();
        return shown.size() == 2u && shown[1]->markdownView() && !shown[1]->markdownView()->blocks().empty();
    }));
    const auto bubbles = parts(panel()).messageBubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    MarkdownMessageView* view = bubbles[1]->markdownView();
    ASSERT_TRUE(view);
    std::set<MarkdownBlock::Kind> kinds;
    for (const MarkdownBlock& block : view->blocks())
        kinds.insert(block.kind);
    EXPECT_EQ(kinds.size(), 8u);
    saveShots(QStringLiteral("panel-markdown"));

    QApplication::clipboard()->clear();
    QTest::mouseClick(bubbles[1]->copyButton(), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, MarkdownMessageView::plainText(bubbles[1]->message()->content()));
    EXPECT_TRUE(copied.contains("The tide is high and calm.")) << copied.toStdString();
    EXPECT_FALSE(copied.contains("**"));
}

// The message list's bar shows only while the chat is taller than the view, and the messages
// are shown at the width they were laid out at: a short chat, a reply that grows past the view,
// a long chat opened from the history and a new chat.
TEST_F(AIPanelWiringTest, TheMessageListShowsItsBarOnlyWhileTheChatIsTallerThanTheView)
{
    openPanelByShortcut();
    QScrollArea* scroll = parts(panel()).messageScroll();
    // What the expectations below check, for waiting until the layout has settled.
    const auto laidOutAsShown = [&] {
        const int rowWidth = scroll->viewport()->width() - 24;
        if (scroll->widget()->width() != scroll->viewport()->width())
            return false;
        for (SidePanelMessageBubble* bubble : parts(panel()).messageBubbles()) {
            const MarkdownMessageView* view = bubble->markdownView();
            if (bubble->width() != rowWidth
                || (view->isVisible() && !view->visibleRegion().isEmpty() && view->document()->textWidth() != view->width()))
                return false;
        }
        return true;
    };
    const auto expectLaidOutAsShown = [&](const char* step) {
        SCOPED_TRACE(step);
        const int rowWidth = scroll->viewport()->width() - 24; // the list's margins
        EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width());
        for (SidePanelMessageBubble* bubble : parts(panel()).messageBubbles()) {
            EXPECT_EQ(bubble->width(), rowWidth);
            const MarkdownMessageView* view = bubble->markdownView();
            if (view->isVisible() && !view->visibleRegion().isEmpty()) {
                EXPECT_EQ(view->document()->textWidth(), view->width());
            }
        }
    };

    typeAndSend(QStringLiteral("Describe the harbor"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().size() == 2u && !scroll->verticalScrollBar()->isVisible() && laidOutAsShown(); }));
    ASSERT_EQ(parts(panel()).messageBubbles().size(), 2u);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    expectLaidOutAsShown("short chat");

    QString longReply;
    for (int index = 1; index <= 40; ++index)
        longReply += QStringLiteral("Paragraph %1: the keeper rows out past the breakwater every night.\n\n").arg(index);
    replyPieces = {longReply.left(200), longReply.mid(200)};
    typeAndSend(QStringLiteral("Tell me everything"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(panel()).messageBubbles().size() == 4u && scroll->verticalScrollBar()->isVisible()
            && scroll->verticalScrollBar()->maximum() > 0 && laidOutAsShown();
    }));
    ASSERT_EQ(parts(panel()).messageBubbles().size(), 4u);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    expectLaidOutAsShown("a reply past the view");
    saveShots(QStringLiteral("panel-long-reply"));

    // A chat of many messages opened: the bar from the start, the newest in view.
    AIAssistantViewModel& model = chat().model();
    model.createNewSession();
    ChatSession* big = model.currentSession();
    store::ModelContext& context = container->mainContext();
    for (int index = 0; index < 120; ++index) {
        auto message = index % 2 ? std::make_unique<ChatMessage>(MessageRole::assistant, longReply.left(400))
                                 : std::make_unique<ChatMessage>(MessageRole::user, QStringLiteral("Question %1").arg(index));
        message->timestamp = QDateTime::currentDateTimeUtc().addSecs(index - 200);
        big->appendMessage(context.insert(std::move(message)));
    }
    ASSERT_TRUE(context.save());
    chat().selectSession(big);
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts(panel()).messageBubbles().size() == 40; }, 5000));
    ASSERT_TRUE(test::pumpUntil([&] {
        const QScrollBar* bar = scroll->verticalScrollBar();
        return bar->isVisible() && bar->value() == bar->maximum() && laidOutAsShown();
    }));
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    expectLaidOutAsShown("a long chat");

    chat().newChat();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().empty(); }));
    replyPieces = {QStringLiteral("The **harbor** "), QStringLiteral("is quiet.")};
    typeAndSend(QStringLiteral("Short again"));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::pumpUntil([&] { return parts(panel()).messageBubbles().size() == 2u && !scroll->verticalScrollBar()->isVisible() && laidOutAsShown(); }));
    ASSERT_EQ(parts(panel()).messageBubbles().size(), 2u);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    expectLaidOutAsShown("a new chat");
}

namespace ai_panel_wiring_tests {

class AIPanelFreshSettingsTest : public AIPanelWiringTest {
protected:
    void SetUp() override
    {
        configuredProvider = false;
        AIPanelWiringTest::SetUp();
    }
};

// No provider configured, the on-device model (an Ollama server on this machine) answering,
// and the settings' own Ollama address closed, all as the window first appears.
class AIPanelClosedListingTest : public AIPanelWiringTest {
protected:
    void SetUp() override
    {
        configuredProvider = false;
        settingsBeforeLaunch = [](AISettings& settings) { settings.ollamaEndpoint = QStringLiteral("http://127.0.0.1:9"); };
        device.route(QStringLiteral("/api/tags"), test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
        OnDeviceModel::setShared(std::make_shared<ai::LocalServerOnDeviceModel>(ai::LocalServerOnDeviceModel::Choice{
            ai::LocalServerOnDeviceModel::ServerKind::ollama, device.baseAddress(), QStringLiteral("mistral")}));
        ASSERT_EQ(test::awaitResult(OnDeviceModel::shared().probeAvailability()), OnDeviceAvailability::available);
        AIPanelWiringTest::SetUp();
    }
    void TearDown() override
    {
        AIPanelWiringTest::TearDown();
        OnDeviceModel::setShared(nullptr);
    }
    test::LocalHttpServer device;
};

class AIPanelStoredHomeChatTest : public AIPanelWiringTest {
protected:
    void SetUp() override
    {
        storedHomeChat = true;
        AIPanelWiringTest::SetUp();
    }
};

// An Ollama server on this machine answering as the on-device model: the routing question (asked
// for a JSON answer by its schema) is told "not a library task", every other request gets a line.
test::LocalHttpServer::Handler onDeviceReplies()
{
    return [](const test::RecordedRequest& request) {
        const bool routing = request.body.contains("libraryTask");
        const QJsonObject reply{{QStringLiteral("model"), QStringLiteral("mistral")},
                                {QStringLiteral("message"),
                                 QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                             {QStringLiteral("content"), routing ? QStringLiteral(R"({"libraryTask":false})")
                                                                                 : QStringLiteral("Fog over the marsh.")}}},
                                {QStringLiteral("done"), true},
                                {QStringLiteral("done_reason"), QStringLiteral("stop")}};
        const QByteArray line = QJsonDocument(reply).toJson(QJsonDocument::Compact) + "\n";
        const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (body.is_object() && body.value("stream", false))
            return test::ScriptedResponse::events({line}, 0, "application/x-ndjson");
        return test::ScriptedResponse::json(line);
    };
}

// Settings left at their defaults name no provider: with the on-device model ready (an Ollama
// server on this machine), a book's chat is answered by it instead of failing on the unconfigured
// provider. The model is found too when its server comes up only after the last look found none:
// the turn looks again before it chooses its way.
TEST_F(AIPanelFreshSettingsTest, ChatGoesToTheOnDeviceModelWhileNoProviderIsConfigured)
{
    for (const bool startedLater : {false, true}) {
        SCOPED_TRACE(startedLater ? "server started after the last look" : "server ready");
        test::LocalHttpServer device;
        const auto listing = test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})");
        if (startedLater)
            device.route(QStringLiteral("/api/tags"), {test::ScriptedResponse::text("", 404), listing});
        else
            device.route(QStringLiteral("/api/tags"), listing);
        device.setFallback(onDeviceReplies());
        auto onDevice = std::make_shared<ai::LocalServerOnDeviceModel>(ai::LocalServerOnDeviceModel::Choice{
            ai::LocalServerOnDeviceModel::ServerKind::ollama, device.baseAddress(), QStringLiteral("mistral")});
        OnDeviceModel::setShared(onDevice);
        ASSERT_EQ(test::awaitResult(OnDeviceModel::shared().probeAvailability()) == OnDeviceAvailability::available,
                  !startedLater);
        if (!startedLater) {
            openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited."));
            openPanelByShortcut();
        }
        const std::size_t before = parts(panel()).messageBubbles().size();
        typeAndSend(startedLater ? QStringLiteral("Describe the marsh") : QStringLiteral("Describe the harbor"));
        const bool idle = waitIdle()
            && QTest::qWaitFor([&] { return parts(panel()).messageBubbles().size() == before + 2; }, 3000);
        const auto bubbles = parts(panel()).messageBubbles();
        OnDeviceModel::setShared(nullptr);
        ASSERT_TRUE(idle) << chat().model().errorMessage().value_or(QString()).toStdString();
        ASSERT_EQ(bubbles.size(), before + 2) << chat().model().errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(bubbles.back()->message()->content(), "Fog over the marsh.");
    }
}

// The panel opened for the first time while the on-device model answers the chat: the listing of
// the provider named in the settings (nothing listens at its address) fails, and its own error
// shows under the input like any failed listing.
TEST_F(AIPanelClosedListingTest, AFailedListingShowsItsErrorAlsoWhileTheOnDeviceModelAnswers)
{
    openBook(QStringLiteral("Harbor"), QStringLiteral("The heron waited."));
    openPanelByShortcut();
    const bool listed = QTest::qWaitFor([&] { return chat().model().models().modelRefreshErrorMessage().has_value(); }, 8000);
    QApplication::processEvents();
    const auto error = chat().model().errorMessage();
    const QString shown = parts(panel()).chatErrorLabel()->isVisible() ? parts(panel()).chatErrorLabel()->text() : QString();
    ASSERT_TRUE(listed);
    EXPECT_EQ(error, chat().model().models().modelRefreshErrorMessage());
    EXPECT_EQ(shown, QStringLiteral("Connection refused"));
}

// After a restart the home card offers the stored home chat before any chat surface was opened.
TEST_F(AIPanelStoredHomeChatTest, TheHomeCardOffersAStoredHomeChatRightAway)
{
    auto* home = window().findChild<HomeView*>();
    ASSERT_TRUE(home && home->assistantCard());
    DashboardAssistantView* card = home->assistantCard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->continueChatButton()->isVisible(); }, 3000));
    EXPECT_FALSE(aiColumn()->isVisible());
}

} // namespace ai_panel_wiring_tests

using namespace ai_panel_wiring_tests;
