// The window's AI controls through the window the application builds, against a local server
// that speaks the streamed chat format: the header's AI button (and the sidebar folding beside
// the column in a medium-width window), the compact window's AI button and its "AI Assistant"
// sheet, and the editor's assistant actions (the floating button, the selection handed to the
// chat, "Extract Entities" in the Mirefell menu).

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/ModelCache.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIAssistantModalContent.h"
#include "views/ai/AIChatWindowView.h"
#include "views/ai/AIChatEmptyState.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIPanelColumn.h"
#include "views/ai/AISetupWizardView.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/SidePanelMessageBubble.h"
#include "views/editor/AIFloatingButton.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/main/CompactToolbar.h"
#include "views/main/HeaderBar.h"
#include "views/main/CollapsedSidebarStrip.h"
#include "views/main/MainShellView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QAbstractAnimation>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

#include <nlohmann/json.hpp>

using namespace mirefell;
using mirefell::ai::ModelCache;

namespace ai_shell_controls_tests {

QByteArray shellChatDelta(const QString& content)
{
    const QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact)
        + "\n\n";
}

class AIShellControlsTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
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
            if (!(body.is_object() && body.value("stream", false))) {
                const QJsonObject choice{
                    {QStringLiteral("message"),
                     QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), plainReply}}},
                    {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
                return test::ScriptedResponse::json(
                    QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson());
            }
            return test::ScriptedResponse::events({shellChatDelta(QStringLiteral("Fog over the ")),
                                                   shellChatDelta(QStringLiteral("marsh.")), "data: [DONE]\n\n"},
                                                  5);
        });

        library = std::make_unique<DocumentManager>(libraryOptions());
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext()); // as main.cpp does
        auto* ai = container->mainContext().create<AISettings>();
        ai->setProvider(AIProviderType::openAICompatibleLocal);
        ai->openAICompatibleLocalEndpoint = server.baseAddress();
        ai->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        ai->autoGenerateTitles = false;
        ASSERT_TRUE(container->mainContext().save());

        shell = std::make_unique<ApplicationWindow>(*library, *container);
        window().show();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        // Once framed, the window is placed once more and fitted to the screen, which on the
        // offscreen platform is 800 wide: a width given before that placement is lost whenever
        // the placement comes late, so the window takes its width after it.
        ASSERT_TRUE(test::pumpUntil([&] {
            return !window().findChild<QObject*>(QStringLiteral("windowPlacementFrameWatch"));
        })) << "the window was never placed after it was framed";
        ASSERT_NO_FATAL_FAILURE(resizeTo(1400));
    }
    void TearDown() override
    {
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
    }

    MainWindow& window() { return shell->window(); }
    MainShellView& shellView() { return *window().shell(); }
    AIPanelColumn* aiColumn() { return shellView().aiColumn(); }
    MainAIChatState& aiState() { return *window().findChild<MainAIChatState*>(); }
    AIChatCoordinator& chat() { return aiState().aiChat(); }
    DocumentEditorView* screen() { return window().documentEditor()->screen(); }
    bool sidebarFolded() { return !shellView().sidebar()->isVisible() && shellView().collapsedStrip()->isVisible(); }
    AISetupWizardView* wizard() { return window().findChild<AISetupWizardView*>(); }

    // Regular (700 and wider) or compact below.
    void resizeTo(int width)
    {
        window().resize(width, 900);
        const bool compact = width < MainWindowState::compactWidthThreshold;
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().appState()->isCompact() == compact; }, 3000)) << window().width();
        ASSERT_TRUE(test::pumpUntil([&] { return window().width() == width; }));
        test::runQueuedWork();
    }
    bool waitIdle() { return QTest::qWaitFor([&] { return !chat().isBusy(); }, 8000); }
    static void send(AISidePanelContent* panel, const QString& text)
    {
        parts(panel).inputField()->setFocus();
        QTest::keyClicks(parts(panel).inputField(), text);
        QTest::keyClick(parts(panel).inputField(), Qt::Key_Return);
    }
    // A book open in its workspace with `text`, its editor taking the keyboard.
    void openBook(const QString& text)
    {
        const WritingDocument book = library->createDocument(QStringLiteral("Marsh"), true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        window().appState()->openManuscriptWorkspace(Uuid::canonical(book.id), std::nullopt);
        screen()->reloadContent();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen()->isVisible() && screen()->editor()->plainText() == text; }, 5000));
        screen()->editor()->textView()->setFocus();
    }

    test::LocalHttpServer server;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
    QString plainReply = QStringLiteral("writing");
};

} // namespace ai_shell_controls_tests

using namespace ai_shell_controls_tests;

TEST_F(AIShellControlsTest, TheHeaderButtonTogglesTheColumnAndAMediumWindowFoldsTheSidebar)
{
    HeaderBar* header = shellView().header();
    QToolButton* button = header->aiButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), "Show AI Assistant");
    EXPECT_EQ(button->toolTip(), "Toggle AI Assistant — Ctrl+Alt+K");
    EXPECT_FALSE(sidebarFolded());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    // The splitter gives the column its width, and the shell decides about the sidebar, on the
    // turns after the column shows.
    ASSERT_TRUE(test::pumpUntil([&] { return std::abs(aiColumn()->width() - 380) <= 2 && !sidebarFolded(); }));
    EXPECT_EQ(button->accessibleName(), "Hide AI Assistant");
    EXPECT_EQ(button->accessibleDescription(), "Visible");
    // The column takes the width the preference asks for (380 by default).
    EXPECT_NEAR(aiColumn()->width(), 380, 2);
    EXPECT_FALSE(sidebarFolded()); // a wide window keeps the sidebar beside the column
    // The column's header and the empty chat's line-break hint.
    EXPECT_EQ(aiColumn()->popOutButton()->property("symbol").toString(), "arrow.up.left.and.arrow.down.right");
    EXPECT_EQ(aiColumn()->popOutButton()->toolTip(), "Pop Out to Window \u2014 Ctrl+Shift+K");
    // The title's letters carry the AI gradient, not the text colour.
    auto* title = aiColumn()->findChild<AIGradientTitle*>(QStringLiteral("aiAssistantTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "AI Assistant");
    const QImage drawn = title->grab().toImage();
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    bool start = false;
    for (int y = 0; y < drawn.height() && !start; ++y)
        for (int x = 0; x < drawn.width() / 3 && !start; ++x)
            start = near(drawn.pixelColor(x, y), title->startColor());
    EXPECT_TRUE(start);
    ASSERT_TRUE(parts(aiColumn()->panel()).emptyState());
    QStringList texts;
    for (QLabel* label : parts(aiColumn()->panel()).emptyState()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("\u21E7 + Enter to start a new line"))) << texts.join(" | ").toStdString();

    // A medium-width window has no room for the sidebar beside the column: the strip shows,
    // and the sidebar comes back with the column gone, without the author asking.
    ASSERT_NO_FATAL_FAILURE(resizeTo(820));
    // The shell folds the sidebar after the window has taken its new width.
    ASSERT_TRUE(test::pumpUntil([&] { return aiColumn()->isVisible() && sidebarFolded() && shellView().splitter()->sizes()[0] == 52; }));
    ASSERT_FALSE(window().appState()->isCompact());
    EXPECT_TRUE(aiColumn()->isVisible());
    EXPECT_TRUE(sidebarFolded());
    EXPECT_EQ(shellView().splitter()->sizes()[0], 52); // no empty space beside the strip
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return !aiColumn()->isVisible() && !sidebarFolded() && window().appState()->showingSidebar(); }));
    EXPECT_FALSE(aiColumn()->isVisible());
    EXPECT_FALSE(sidebarFolded());
    EXPECT_TRUE(window().appState()->showingSidebar());
    EXPECT_EQ(button->accessibleName(), "Show AI Assistant");

    // With the AI setup due and no model chosen, the button brings the wizard and the column
    // stays closed.
    OnboardingManager::shared().resetOnboarding();
    OnboardingManager::shared().completeOnboarding();
    AISettings* ai = *AISettings::stored(container->mainContext());
    ai->setSelectedModels({});
    ASSERT_TRUE(container->mainContext().save());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    EXPECT_FALSE(aiState().showingAIPanel());
    EXPECT_FALSE(aiColumn()->isVisible());
    EXPECT_EQ(button->accessibleName(), "Show AI Assistant");
    wizard()->reject();
}

TEST_F(AIShellControlsTest, TheCompactWindowShowsTheChatInASheetThatHandsOverToTheColumn)
{
    ASSERT_NO_FATAL_FAILURE(openBook(QStringLiteral("Fog lay on the marsh.")));
    ASSERT_NO_FATAL_FAILURE(resizeTo(600));
    ASSERT_TRUE(window().appState()->isCompact());
    CompactToolbar* bar = shellView().compactBar();
    QToolButton* button = bar->aiAssistantButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), "Show AI Assistant");

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shellView().aiSheet() && shellView().aiSheet()->isVisible(); }, 3000));
    AIAssistantModalContent* sheet = shellView().aiSheet();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), "AI Assistant");
    EXPECT_FALSE(aiColumn()->isVisible());
    EXPECT_EQ(button->accessibleName(), "Hide AI Assistant");
    EXPECT_EQ(button->toolTip(), "Hide AI Assistant");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().isLoadingModels(); }, 5000));

    // The compact layout's message field is 46 to 112 high beside a 44-point circle.
    const auto fieldAndButton = [](const AISidePanelContent* panel) {
        const AIChatInputField* field = parts(panel).inputField();
        return std::make_tuple(field->minimumHeight(), field->maximumHeight(), parts(panel).sendButton()->size());
    };
    EXPECT_EQ(fieldAndButton(sheet->panel()), std::make_tuple(46, 112, QSize(44, 44)));
    EXPECT_GE(parts(sheet->panel()).inputField()->height(), 46);
    EXPECT_LT(parts(sheet->panel()).inputField()->height(), 60);

    // The sheet's panel is the window's chat.
    send(sheet->panel(), QStringLiteral("Describe the marsh"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return parts(sheet->panel()).messageBubbles().size() == 2u; }));
    ASSERT_EQ(parts(sheet->panel()).messageBubbles().size(), 2u);
    EXPECT_EQ(&sheet->panel()->activeChat(), &chat());

    // Done hides the assistant; so does Escape.
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shellView().aiSheet(); }, 3000));
    EXPECT_FALSE(aiState().showingAIPanel());
    EXPECT_EQ(button->accessibleName(), "Show AI Assistant");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shellView().aiSheet() && shellView().aiSheet()->isVisible(); }, 3000));
    QTest::keyClick(shellView().aiSheet(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shellView().aiSheet(); }, 3000));
    EXPECT_FALSE(aiState().showingAIPanel());
    EXPECT_FALSE(bar->showingAIPanel());

    // Shown again, then the window widens: the column takes over the same conversation.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shellView().aiSheet() && shellView().aiSheet()->isVisible(); }, 3000));
    ASSERT_NO_FATAL_FAILURE(resizeTo(1300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    EXPECT_FALSE(shellView().aiSheet());
    EXPECT_TRUE(aiState().showingAIPanel());
    EXPECT_TRUE(test::pumpUntil([&] { return parts(aiColumn()->panel()).messageBubbles().size() == 2u; }));
    EXPECT_EQ(parts(aiColumn()->panel()).messageBubbles().size(), 2u);
    EXPECT_EQ(shellView().header()->aiButton()->accessibleName(), "Hide AI Assistant");
    // The regular layout's: 60 to 160 beside a 36-point circle.
    EXPECT_TRUE(test::pumpUntil([&] { return parts(aiColumn()->panel()).sendButton()->width() == 36; }));
    EXPECT_EQ(fieldAndButton(aiColumn()->panel()), std::make_tuple(60, 160, QSize(36, 36)));
}

TEST_F(AIShellControlsTest, TheEditorsFloatingButtonAndSelectionReachTheChat)
{
    ASSERT_NO_FATAL_FAILURE(openBook(QStringLiteral("Fog lay on the marsh.   ")));
    AIFloatingButton* floating = screen()->findChild<AIFloatingButton*>(QStringLiteral("AIFloatingButton"));
    ASSERT_TRUE(floating);
    ASSERT_TRUE(floating->isVisible());
    EXPECT_FALSE(floating->isActive());

    EXPECT_TRUE(floating->isPulsing());
    QTest::mouseClick(floating, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    EXPECT_TRUE(floating->isActive());
    // With the assistant shown the button rests: once its press has settled nothing of it runs.
    EXPECT_FALSE(floating->isPulsing());
    EXPECT_TRUE(test::pumpUntil([&] {
        for (QAbstractAnimation* a : floating->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running)
                return false;
        return true;
    }));
    EXPECT_FALSE(aiColumn()->panel()->inputs().selectedText);
    EXPECT_FALSE(aiColumn()->panel()->inputs().onReplaceSelection);

    // The selection made with the keyboard reaches the panel, with the replace action.
    QWidget* text = screen()->editor()->textView();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->panel()->inputs().selectedText == std::optional<QString>("Fog"); }, 3000));
    EXPECT_TRUE(aiColumn()->panel()->inputs().onReplaceSelection);
    EXPECT_EQ(aiState().currentAIChatSelectedText(), std::optional<QString>("Fog"));

    // White space alone is no selection.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(text, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiState().selectedTextForAI() == "   "; }, 3000));
    ASSERT_TRUE(test::pumpUntil([&] { return !aiColumn()->panel()->inputs().selectedText && !aiColumn()->panel()->inputs().onReplaceSelection; }));
    EXPECT_FALSE(aiColumn()->panel()->inputs().selectedText);
    EXPECT_FALSE(aiColumn()->panel()->inputs().onReplaceSelection);

    // The header's button hides the column: the floating button follows.
    QTest::mouseClick(shellView().header()->aiButton(), Qt::LeftButton);
    EXPECT_FALSE(aiColumn()->isVisible());
    EXPECT_FALSE(floating->isActive());

    // Moved to its window, the chat is told of each new selection there.
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    auto* chatWindow = window().findChild<AIChatWindowView*>();
    ASSERT_TRUE(chatWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chatWindow));
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AIAssistantWindowContextStore::shared().selectedText() == std::optional<QString>("Fog"); }, 3000));
    chatWindow->close();

    // With the AI setup due and no model chosen, the floating button brings the wizard and stays
    // inactive.
    OnboardingManager::shared().resetOnboarding();
    OnboardingManager::shared().completeOnboarding();
    AISettings* ai = *AISettings::stored(container->mainContext());
    ai->setSelectedModels({});
    ASSERT_TRUE(container->mainContext().save());
    QTest::mouseClick(floating, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    test::runQueuedWork(); // the column must stay closed: nothing to wait for
    EXPECT_FALSE(aiState().showingAIPanel());
    EXPECT_FALSE(floating->isActive());
    wizard()->reject();
}

TEST_F(AIShellControlsTest, ExtractEntitiesAddsTheProfilesItFindsAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(openBook(QStringLiteral("Mara crossed the marsh to Quillon.")));
    MirefellMenu* menu = screen()->findChild<MirefellMenu*>();
    ASSERT_TRUE(menu);
    QAction* extract = nullptr;
    for (QAction* action : menu->entries()->actions())
        if (action->text().remove(u'&') == QStringLiteral("Extract Entities"))
            extract = action;
    ASSERT_TRUE(extract);
    ASSERT_TRUE(extract->isEnabled());

    plainReply = QStringLiteral(R"({"entities":[{"type":"character","name":"Mara","confidence":0.9}],)"
                                R"("relationships":[],"mentions":[]})");
    extract->trigger();
    QLabel* toast = screen()->notices()->extractionToast();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast->text() == "1 new entity added to your story bible."; }, 8000))
        << toast->text().toStdString();
    EXPECT_TRUE(toast->isVisible());
    const auto profiles = container->mainContext().fetch<EntityProfile>();
    ASSERT_TRUE(profiles);
    ASSERT_EQ(profiles->size(), 1u);
    EXPECT_EQ(profiles->front()->name(), "Mara");

    // A reply that is no extraction: the author is told, nothing is added.
    plainReply = QStringLiteral("not json");
    extract->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast->text().startsWith("Entity extraction failed"); }, 8000))
        << toast->text().toStdString();
    EXPECT_EQ(container->mainContext().fetch<EntityProfile>()->size(), 1u);
}
