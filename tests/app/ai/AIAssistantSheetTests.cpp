// The editor's assistant sheet over the window the application builds, with its own assistant
// and a local server that speaks the streamed chat format (and the series routing and grounded
// answers): Return sends and Shift-Return breaks at the end, Stop, a text that was not sent
// comes back, a turn whose server does not answer gives its message back into the field, quick
// actions and task chips, the tracking prompts and the proposals singly and in bulk with the
// review alert, the chat list, compression and export, a series question answered
// with citations, the setup card's branches (an injected on-device client), and AI text that
// goes only where the sheet's callbacks send it while a pop-out window shows another document.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "app/PopOutAssistant.h"
#include "support/MessageBoxes.h"
#include "views/editor/AIFloatingButton.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/keychain/KeychainService.h"
#include "platform/preferences/AIChatPreferences.h"
#include "platform/preferences/AppearancePreferences.h"
#include "theme/AIChatTextSize.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/ai/providers/ModelCache.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "services/library/DocumentManager.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIPanelColumn.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AISetupWizardView.h"
#include "theme/AccessibilitySettings.h"
#include "views/ai/AIAssistantSheet.h"
#include "views/ai/AIShareSheet.h"
#include "platform/FileManagerReveal.h"
#include "views/ai/AICapsuleButton.h"
#include "views/ai/AIChatProposalsSection.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProposalCardView.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/export/DataExportShareSheet.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/AIStoryTrackingSection.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/AITaskShortcutChip.h"
#include "views/ai/AIChatTextSizeMenu.h"
#include "views/ai/MessageBubble.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/SessionRow.h"
#include "views/ai/StreamingBubble.h"
#include "views/ai/UserMessageBubble.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTcpServer>
#include <QFileInfo>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace mirefell;
using mirefell::ai::ModelCache;

namespace ai_assistant_sheet_tests {

QByteArray sheetDelta(const QString& content)
{
    const QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact)
        + "\n\n";
}

QByteArray sheetCompletion(const QString& content)
{
    const QJsonObject choice{
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}}},
        {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}},
                                     {QStringLiteral("usage"), QJsonObject{{QStringLiteral("prompt_tokens"), 40},
                                                                           {QStringLiteral("completion_tokens"), 8}}}})
        .toJson(QJsonDocument::Compact);
}

QString sheetProfileBlock(const QString& name, const QString& description = QString())
{
    QJsonObject json{{QStringLiteral("entityType"), QStringLiteral("character")}, {QStringLiteral("name"), name}};
    if (!description.isEmpty())
        json.insert(QStringLiteral("description"), description);
    return QStringLiteral("[[PROFILE_PROPOSAL]]\n") + QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))
        + QStringLiteral("\n[[/PROFILE_PROPOSAL]]\n");
}

const QString sheetMaraPassage = QStringLiteral("Mara walked along the harbour wall.");
const QString sheetLooseText = QStringLiteral("The heron waited by the ferry. Nobody came.");

class AIAssistantSheetTest : public test::LibraryFolderTest {
protected:
    // Until no animation in the window runs.
    static bool waitForStillness(QWidget* widget)
    {
        return test::pumpUntil([&] {
            for (auto* animation : widget->window()->findChildren<QPropertyAnimation*>())
                if (animation->state() == QAbstractAnimation::Running)
                    return false;
            return true;
        }, 2000);
    }
    // The proposals section changes with a spring; the author clicks once it has settled.
    bool clickOnceInPlace(QWidget* button)
    {
        if (!waitForStillness(button))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().remove(QStringLiteral("aiSuggestedTasksDefaultVisible"));
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
        defaults = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);

        server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
        server.setFallback([this](const test::RecordedRequest& request) {
            const QString body = QString::fromUtf8(request.body);
            const auto json = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (json.is_object() && json.value("stream", false)) {
                if (failStreams)
                    return test::ScriptedResponse::json(R"({"error":{"message":"The server is overloaded."}})", 503);
                std::vector<QByteArray> events;
                for (const QString& piece : replyPieces)
                    events.push_back(sheetDelta(piece));
                events.push_back("data: {\"choices\":[],\"usage\":{\"prompt_tokens\":7,\"completion_tokens\":5}}\n\n");
                events.push_back("data: [DONE]\n\n");
                return test::ScriptedResponse::events(events, replyDelayMs);
            }
            if (body.contains(QStringLiteral("Reply with exactly SEARCH or CHAT.")))
                return test::ScriptedResponse::json(sheetCompletion(QStringLiteral("SEARCH")));
            if (body.contains(sheetMaraPassage)) {
                ++groundedRequests;
                return test::ScriptedResponse::json(sheetCompletion(QStringLiteral(
                    R"({"claims":[{"kind":"supported","text":"Mara walks the harbour wall.","sources":[1]}]})")));
            }
            return test::ScriptedResponse::json(sheetCompletion(QStringLiteral("writing")));
        });

        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(
            modelSchema(), store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        index = std::make_unique<SqliteParagraphIndex>(root.filePath(QStringLiteral("cache/ParagraphSearch.sqlite")));
        library->setParagraphIndex(index.get());

        auto* ai = context().create<AISettings>();
        ai->setProvider(AIProviderType::openAICompatibleLocal);
        ai->openAICompatibleLocalEndpoint = server.baseAddress();
        ai->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        ai->autoGenerateTitles = false;
        if (settingsBeforeLaunch)
            settingsBeforeLaunch(*ai);

        series = context().create<WritingSeries>(QStringLiteral("Harbour Cycle"));
        harbour = book(QStringLiteral("Harbour Lights"), 1, QStringLiteral("Chapter 1\n") + sheetMaraPassage
                                                                  + QStringLiteral("\nThe lanterns swayed."));
        book(QStringLiteral("Storm Season"), 2, QStringLiteral("Chapter 1\nThe storm broke over the bay.\nNobody slept."));
        other = saved(QStringLiteral("Other Book"), QStringLiteral("Lanterns over the other book."));
        loose = saved(QStringLiteral("Loose Notes"), sheetLooseText);
        ASSERT_TRUE(context().save());

        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->setParagraphIndex(index.get());
        window().resize(1200, 800);
        window().show();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        AppAccessibility::clearAnnouncementLog();
    }

    void TearDown() override
    {
        sheet.reset();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        test::rejectVisibleDialogs();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
        Settings::standard().remove(QStringLiteral("aiSuggestedTasksDefaultVisible"));
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
        QApplication::processEvents();
    }

    WritingDocument saved(const QString& title, const QString& text)
    {
        library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        return *library->currentDocument();
    }

    // A saved book of the series at `order`.
    WritingDocument book(const QString& title, int order, const QString& text)
    {
        const WritingDocument document = saved(title, text);
        Manuscript* record = nullptr;
        const auto manuscripts = context().fetch<Manuscript>();
        for (Manuscript* m : *manuscripts)
            if (m->documentId() == Uuid::canonical(document.id))
                record = m;
        if (!record) {
            record = context().create<Manuscript>(title);
            record->documentId = Uuid::canonical(document.id);
        }
        record->seriesId = series->id();
        record->seriesOrder = order;
        members.insert(document.id);
        return document;
    }

    struct Opening {
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
        std::optional<QString> documentContext;
        std::optional<QString> selectedText;
        std::optional<OnDeviceChatClient> onDevice;
        QWidget* host = nullptr; // the window the sheet opens over; the main window when none
        bool withoutLibrary = false; // the host hands the sheet no document library
    };

    // The sheet as the editor presents it: over the window, with callbacks that record the text.
    AIAssistantSheet& open(Opening opening)
    {
        AIAssistantViewModel::Dependencies dependencies;
        dependencies.onDeviceChat = opening.onDevice;
        dependencies.timings.retryDelayScale = 0.01;
        const bool selection = opening.selectedText && !opening.selectedText->isEmpty();
        sheet = std::make_unique<AIAssistantSheet>(
            opening.documentId, opening.seriesId, opening.withoutLibrary ? nullptr : library.get(),
            opening.seriesId ? members : QSet<QUuid>{}, nullptr,
            opening.documentContext, opening.selectedText, [this](const QString& text) { inserted << text; },
            selection ? AIAssistantSheet::TextCallback([this](const QString& text) { replaced << text; })
                      : AIAssistantSheet::TextCallback(),
            &context(), index.get(), opening.host ? opening.host : &window(), dependencies);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        EXPECT_TRUE(test::pumpUntil([&] { return !sheet->viewModel().isLoadingModels(); }, 5000));
        test::runQueuedWork();
        return *sheet;
    }
    AIAssistantSheet& openOnLoose(std::optional<QString> selection = std::nullopt)
    {
        return open({Uuid::canonical(loose.id), std::nullopt, sheetLooseText, selection, std::nullopt});
    }

    // The other book in a pop-out window, as the library's command opens it; none when it never
    // came with its session.
    DocumentWindow* popOutOther()
    {
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(other.id)},
                                                 {QStringLiteral("preferredTitle"), other.title}});
        DocumentWindow* popOut = nullptr;
        (void)test::pumpUntil(
            [&] {
                for (DocumentWindow* w : DocumentWindow::openWindows())
                    if (w->documentID() == Uuid::canonical(other.id) && w->session())
                        popOut = w;
                return popOut != nullptr;
            },
            5000);
        return popOut;
    }
    // The assistant sheet a pop-out window's floating AI button brings, clicked as the author
    // clicks it; none when the button or the sheet never showed.
    AIAssistantSheet* sheetFromAIButton(DocumentWindow* popOut)
    {
        if (!QTest::qWaitForWindowExposed(popOut))
            return nullptr;
        QAbstractButton* button = popOut->screen()->findChild<AIFloatingButton*>(QStringLiteral("AIFloatingButton"));
        if (!button || !test::pumpUntil([&] { return button->isVisible(); }, 3000))
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        const bool shown = test::pumpUntil(
            [&] { return popOut->assistant()->sheet() && popOut->assistant()->sheet()->isVisible(); }, 3000);
        return shown ? popOut->assistant()->sheet() : nullptr;
    }
    void typeAndSend(const QString& text)
    {
        parts(sheet).inputField()->setFocus();
        QTest::keyClicks(parts(sheet).inputField(), text);
        QTest::keyClick(parts(sheet).inputField(), Qt::Key_Return);
    }
    bool waitIdle(int ms = 15000)
    {
        test::runQueuedWork(); // a send just asked for starts streaming on this turn
        return test::pumpUntil([&] { return !sheet->viewModel().isStreaming(); }, ms);
    }
    bool waitForReplies(size_t messages, int ms = 15000)
    {
        return test::pumpUntil(
            [&] {
                return !sheet->viewModel().isStreaming()
                    && sheet->viewModel().activeMessageWindow().messages.size() >= messages
                    && parts(sheet).messageBubbles().size() >= messages;
            },
            ms);
    }
    QStringList announcements() const
    {
        QApplication::processEvents(); // announcements are posted to the event loop
        QStringList texts;
        for (const auto& announcement : AppAccessibility::announcementLog())
            texts << announcement.message;
        return texts;
    }
    // The last user turn each streamed request carried.
    QStringList streamedPrompts() const
    {
        QStringList prompts;
        for (const auto& request : server.requestsTo(QStringLiteral("/v1/chat/completions"))) {
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object() || !body.value("stream", false))
                continue;
            prompts << QString::fromStdString(body["messages"].back()["content"].get<std::string>());
        }
        return prompts;
    }
    // Opens the options menu with a click and picks `title` with the keyboard.
    void chooseOption(const QString& title, bool expectEnabled = true)
    {
        bool acted = false;
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            acted = true;
            for (QAction* action : menu->actions())
                if (action->text() == title) {
                    EXPECT_EQ(action->isEnabled(), expectEnabled) << title.toStdString();
                    if (action->isEnabled()) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
            menu->close();
        });
        QTest::mouseClick(parts(sheet).optionsButton(), Qt::LeftButton);
        ASSERT_TRUE(test::pumpUntil([&] { return acted; }, 2000));
        ASSERT_TRUE(acted);
        test::runQueuedWork();
    }
    QStringList optionTitles()
    {
        QStringList titles;
        QTimer::singleShot(100, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    if (!action->isSeparator())
                        titles << action->text();
                menu->close();
            }
        });
        QTest::mouseClick(parts(sheet).optionsButton(), Qt::LeftButton);
        EXPECT_TRUE(test::pumpUntil([&] { return !titles.isEmpty(); }, 2000));
        return titles;
    }
    // The screens in both appearances, saved to MIREFELL_SHOTS_DIR for looking at when it is set.
    void saveShots(const QString& name)
    {
        const QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
        if (shots.isEmpty())
            return;
        waitForStillness(sheet.get());
        // The sheet is switched while shown, so colours that do not follow the appearance show.
        for (const auto& [scheme, mode] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
            QApplication::setPalette(Appearance::palette(scheme));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            EXPECT_TRUE(sheet->grab().save(shots + QStringLiteral("/sheet-%1-%2.png").arg(name, QLatin1String(mode))));
        }
        QApplication::setPalette(Appearance::palette(ColorScheme::light));
        QApplication::processEvents();
    }

    MainWindow& window() { return shell->window(); }
    store::ModelContext& context() { return container->mainContext(); }

    test::LocalHttpServer server;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<SqliteParagraphIndex> index;
    std::unique_ptr<ApplicationWindow> shell;
    std::unique_ptr<AIAssistantSheet> sheet;
    WritingSeries* series = nullptr;
    WritingDocument harbour;
    WritingDocument other;
    WritingDocument loose;
    QSet<QUuid> members;
    QStringList inserted;
    QStringList replaced;
    QStringList replyPieces{QStringLiteral("The **harbor** "), QStringLiteral("is quiet.")};
    int replyDelayMs = 5;
    int groundedRequests = 0;
    bool failStreams = false;
    // What the AI settings hold when the window first appears (its chat checks the providers then).
    std::function<void(AISettings&)> settingsBeforeLaunch;
};

// No provider answers: the local server's address is closed and no cloud key is stored; the
// on-device model is preferred.
class AIAssistantSheetClosedProviderTest : public AIAssistantSheetTest {
protected:
    void SetUp() override
    {
        settingsBeforeLaunch = [](AISettings& settings) {
            settings.openAICompatibleLocalEndpoint = QStringLiteral("http://127.0.0.1:9/v1");
            settings.preferConfiguredChatProvider = false;
        };
        AIAssistantSheetTest::SetUp();
    }
};

TEST_F(AIAssistantSheetTest, ReturnSendsShiftReturnBreaksAtTheEndAndStopCancels)
{
    AIAssistantSheet& s = openOnLoose();
    // Opening tells the assistant what it looks at and focuses the field.
    EXPECT_EQ(s.viewModel().currentDocumentId(), Uuid::canonical(loose.id));
    EXPECT_TRUE(test::pumpUntil([&] { return parts(s).inputField()->hasFocus(); }, 2000));
    EXPECT_TRUE(parts(s).emptyState()->isVisible());
    EXPECT_EQ(parts(s).titleLabel()->text(), "AI Assistant");
    EXPECT_EQ(parts(s).inputField()->placeholderText(), "Ask about this draft or choose a task...");
    EXPECT_EQ(optionTitles(), (QStringList{"New Chat", "Text Size", "Settings"}));

    // One line keeps the field low (at least 40 points); a long text grows it to 120 and scrolls.
    const auto fieldHeight = [&] {
        QApplication::processEvents();
        return parts(s).inputField()->height();
    };
    // Only a text taller than that shows a scroll bar.
    QScrollBar* bar = parts(s).inputField()->verticalScrollBar();
    EXPECT_TRUE(test::pumpUntil([&] { return fieldHeight() >= 40 && fieldHeight() < 60; }, 2000)) << fieldHeight();
    EXPECT_FALSE(bar->isVisible());
    parts(s).inputField()->setPlainText(QStringLiteral("line\n").repeated(12));
    EXPECT_TRUE(test::pumpUntil([&] { return fieldHeight() == 120; }, 2000)) << fieldHeight();
    EXPECT_TRUE(test::pumpUntil([&] { return bar->isVisible(); }, 2000));
    parts(s).inputField()->clear();
    EXPECT_TRUE(test::pumpUntil([&] { return fieldHeight() < 60; }, 2000)) << fieldHeight();
    EXPECT_TRUE(test::pumpUntil([&] { return !bar->isVisible(); }, 2000));

    // Shift-Return adds the line break at the end wherever the caret is, a selection included.
    QTest::keyClicks(parts(s).inputField(), QStringLiteral("abcd"));
    QTest::keyClick(parts(s).inputField(), Qt::Key_Left);
    QTest::keyClick(parts(s).inputField(), Qt::Key_Left);
    QTest::keyClick(parts(s).inputField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(s.inputText(), "abcd\n");
    QTest::keyClick(parts(s).inputField(), Qt::Key_Home);
    QTest::keyClick(parts(s).inputField(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(parts(s).inputField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(s.inputText(), "abcd\n\n");
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/chat/completions")).empty());
    // Blank text never sends: its Return is left to the editor, which breaks the line.
    parts(s).inputField()->clear();
    QTest::keyClicks(parts(s).inputField(), QStringLiteral("   "));
    QTest::keyClick(parts(s).inputField(), Qt::Key_Return);
    EXPECT_EQ(s.inputText(), "   \n");
    EXPECT_FALSE(parts(s).sendButton()->isEnabled());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/chat/completions")).empty());
    parts(s).inputField()->clear();

    // Return sends with the draft attached; the field empties at once.
    typeAndSend(QStringLiteral("Describe the heron"));
    EXPECT_EQ(s.inputText(), "");
    EXPECT_TRUE(announcements().contains("Message sent."));
    ASSERT_TRUE(waitForReplies(2));
    const auto bubbles = parts(s).messageBubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0]->message()->content(), "Describe the heron");
    EXPECT_EQ(bubbles[1]->message()->content(), "The **harbor** is quiet.");
    EXPECT_TRUE(parts(s).chatView()->isVisible());
    EXPECT_EQ(parts(s).titleLabel()->text(), s.viewModel().currentSession()->title());
    const auto requests = server.requestsTo(QStringLiteral("/v1/chat/completions"));
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(QString::fromUtf8(requests.back().body).contains(QStringLiteral("The heron waited by the ferry.")));
    EXPECT_TRUE(announcements().contains("AI is responding."));
    EXPECT_TRUE(announcements().contains("AI response finished."));

    // Stop ends a slow reply; the field is read-only while it streams.
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three "), QStringLiteral("four")};
    typeAndSend(QStringLiteral("Slow question"));
    ASSERT_TRUE(test::pumpUntil([&] { return s.viewModel().isStreaming(); }, 8000));
    ASSERT_TRUE(test::pumpUntil([&] {
        return !parts(s).inputField()->isEnabled() && parts(s).streamingBubble()->isVisible()
            && parts(s).sendButton()->accessibleName() == QStringLiteral("Stop AI Response");
    }));
    EXPECT_FALSE(parts(s).inputField()->isEnabled());
    EXPECT_TRUE(parts(s).streamingBubble()->isVisible());
    ASSERT_EQ(parts(s).sendButton()->accessibleName(), "Stop AI Response");
    QTest::mouseClick(parts(s).sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(announcements().contains("AI response cancelled."));
    EXPECT_TRUE(test::pumpUntil([&] { return parts(s).inputField()->isEnabled() && parts(s).sendButton()->accessibleName() == QStringLiteral("Send Message"); }));
    EXPECT_TRUE(parts(s).inputField()->isEnabled());
    EXPECT_EQ(parts(s).sendButton()->accessibleName(), "Send Message");
    // A book's chat keeps a turn's messages only once it is answered: the stopped question comes
    // back into the field, so nothing typed is lost.
    EXPECT_TRUE(test::pumpUntil([&] { return s.inputText() == QStringLiteral("Slow question"); }));
}

// The open sheet follows the stored text size whoever writes it (its own menu as much as
// Settings › General); a value that is none of the sizes is the standard one. The messages on
// screen, and the reply being streamed, follow at once and in place.
TEST_F(AIAssistantSheetTest, TheOpenSheetFollowsTheStoredTextSizeWhoeverWritesIt)
{
    replyPieces = {QStringLiteral("The **harbor** is quiet and the `crew` sleeps.")};
    AIAssistantSheet& s = openOnLoose();
    typeAndSend(QStringLiteral("Describe the heron"));
    ASSERT_TRUE(waitForReplies(2));
    const QString storedSize = AppearancePreferences::aiChatTextSize.value(Settings::standard());
    const std::vector<QPointer<MessageBubble>> shown{parts(s).messageBubbles()[0], parts(s).messageBubbles()[1]};
    // The sheet shows the same two bubbles, their texts in the chat fonts of `size`.
    const auto followed = [&](AIChatTextSize size) {
        const AIChatFonts fonts = AIChatFonts::forSize(size);
        EXPECT_EQ(aiChatTextSize(&s), size);
        EXPECT_DOUBLE_EQ(parts(s).inputField()->font().pointSizeF(), fonts.body.pointSizeF());
        const auto now = parts(s).messageBubbles();
        ASSERT_EQ(now.size(), 2u);
        ASSERT_EQ(now[0], shown[0].data()) << "made anew";
        ASSERT_EQ(now[1], shown[1].data()) << "made anew";
        const MessageBubble* reply = shown[1];
        EXPECT_DOUBLE_EQ(markdownRunFont(reply->markdownView(), "harbor").pointSizeF(), fonts.body.pointSizeF());
        EXPECT_DOUBLE_EQ(markdownRunFont(reply->markdownView(), "crew").pointSizeF(), fonts.monoBody.pointSizeF());
        EXPECT_DOUBLE_EQ(reply->copyButton()->font().pointSizeF(), fonts.caption.pointSizeF());
        EXPECT_DOUBLE_EQ(reply->insertButton()->font().pointSizeF(), fonts.caption.pointSizeF());
        EXPECT_DOUBLE_EQ(reply->footerLabel()->font().pointSizeF(), fonts.captionSmall.pointSizeF());
        EXPECT_DOUBLE_EQ(markdownRunFont(shown[0]->markdownView(), "heron").pointSizeF(), fonts.body.pointSizeF());
    };
    const struct {
        const char* stored;
        AIChatTextSize shown;
    } cases[] = {{"large", AIChatTextSize::large}, {"huge", AIChatTextSize::standard}, {"small", AIChatTextSize::small}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QString::fromLatin1(c.stored));
        followed(c.shown);
    }
    // The sheet's own menu.
    emit parts(s).optionsMenu()->aboutToShow();
    auto* sizes = parts(s).optionsMenu()->findChild<AIChatTextSizeMenu*>();
    ASSERT_TRUE(sizes);
    emit sizes->aboutToShow();
    for (QAction* action : sizes->actions())
        if (action->data().toString() == QStringLiteral("extraLarge"))
            action->trigger();
    EXPECT_EQ(AppearancePreferences::aiChatTextSize.value(Settings::standard()), "extraLarge");
    followed(AIChatTextSize::extraLarge);

    // A reply on its way: the same streaming bubble takes the new size, text and all.
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three")};
    typeAndSend(QStringLiteral("Slow question"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).streamingBubble()->renderedContent().startsWith(QStringLiteral("one")); }, 8000));
    const QPointer<StreamingBubble> streaming = parts(s).streamingBubble();
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), QStringLiteral("large"));
    ASSERT_EQ(parts(s).streamingBubble(), streaming.data());
    EXPECT_TRUE(streaming->isVisible());
    EXPECT_DOUBLE_EQ(markdownRunFont(streaming->markdownView(), "one").pointSizeF(),
                     AIChatFonts::forSize(AIChatTextSize::large).body.pointSizeF());
    ASSERT_TRUE(waitForReplies(4));
    EXPECT_DOUBLE_EQ(markdownRunFont(parts(s).messageBubbles()[3]->markdownView(), "three").pointSizeF(),
                     AIChatFonts::forSize(AIChatTextSize::large).body.pointSizeF());
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), storedSize);
}

// The message field is a plate of the secondary background with round corners, standing out
// from the bar around it in either appearance.
TEST_F(AIAssistantSheetTest, TheMessageFieldSitsOnItsOwnPlateInBothAppearances)
{
    AIAssistantSheet& s = openOnLoose();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        const QImage shown = s.grab().toImage();
        AIChatInputField* field = parts(s).inputField();
        // Right of the placeholder, half-way down: inside the plate, clear of its corners.
        const QPoint inside = field->mapTo(&s, QPoint(field->width() - 24, field->height() / 2));
        const QPoint corner = field->mapTo(&s, QPoint(1, 1));
        EXPECT_EQ(shown.pixelColor(inside).rgb(), s.palette().color(QPalette::Base).rgb());
        EXPECT_NE(shown.pixelColor(corner).rgb(), shown.pixelColor(inside).rgb());
    }
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    QApplication::processEvents();
}

TEST_F(AIAssistantSheetTest, ATextThatWasNotSentComesBackOnlyWhileTheFieldIsEmptyAndTheDocumentIsTheSame)
{
    AIAssistantSheet& s = openOnLoose();
    // The assistant moves to another document before the send runs: nothing goes, and the text
    // does not come back into a sheet that no longer shows its document.
    typeAndSend(QStringLiteral("Keep me"));
    EXPECT_EQ(s.inputText(), "");
    s.viewModel().setCurrentDocumentId(Uuid::canonical(other.id));
    test::runQueuedWork();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(s.inputText(), "");
    EXPECT_TRUE(streamedPrompts().isEmpty());

    // What the author typed meanwhile stays as it is.
    s.viewModel().setCurrentDocumentId(Uuid::canonical(loose.id));
    typeAndSend(QStringLiteral("Old words"));
    s.viewModel().setCurrentDocumentId(Uuid::canonical(other.id));
    QTest::keyClicks(parts(s).inputField(), QStringLiteral("New"));
    test::runQueuedWork();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(s.inputText(), "New");
    EXPECT_TRUE(streamedPrompts().isEmpty());

    // A turn the assistant refuses (a reply is still streaming) gives its text back.
    parts(s).inputField()->clear();
    s.viewModel().setCurrentDocumentId(Uuid::canonical(loose.id));
    replyDelayMs = 200;
    replyPieces = {QStringLiteral("slow "), QStringLiteral("reply")};
    typeAndSend(QStringLiteral("First"));
    ASSERT_TRUE(test::pumpUntil([&] { return s.viewModel().isStreaming(); }, 8000));
    s.setInputText(QStringLiteral("Second"));
    s.sendMessage();
    EXPECT_TRUE(test::pumpUntil([&] { return s.inputText() == "Second"; }, 3000));
    ASSERT_TRUE(waitIdle());
}

TEST_F(AIAssistantSheetTest, QuickActionsWorkOnTheSelectionAndTaskChipsFillTheField)
{
    const QString selection = QStringLiteral("The heron waited by the ferry");
    AIAssistantSheet& s = openOnLoose(selection);
    ASSERT_TRUE(parts(s).quickActionsBar()->isVisible());
    EXPECT_EQ(parts(s).quickActionsBar()->previewLabel()->text(), selection.left(25) + "...");
    s.setSelectedText(selection.left(25)); // exactly 25 characters show whole
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).quickActionsBar()->previewLabel()->text() == selection.left(25); }, 2000));
    s.setSelectedText(selection);
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(s).quickActionsBar()->previewLabel()->text() == selection.left(25) + "..." && !parts(s).taskShortcutArea()->isVisible();
    }));
    EXPECT_FALSE(parts(s).taskShortcutArea()->isVisible()); // no task controls while text is selected
    QAbstractButton* summarize = nullptr;
    for (QAbstractButton* button : parts(s).quickActionsBar()->actionButtons())
        if (button->text().contains("Summarize"))
            summarize = button;
    ASSERT_TRUE(summarize);
    QTest::mouseClick(summarize, Qt::LeftButton);
    ASSERT_TRUE(waitForReplies(2));
    const auto requests = server.requestsTo(QStringLiteral("/v1/chat/completions"));
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(QString::fromUtf8(requests.back().body).contains(selection));
    // A reply offers both insert and replace; each goes to its callback.
    MessageBubble* reply = parts(s).messageBubbles().back();
    ASSERT_TRUE(reply->insertButton() && reply->insertButton()->menu());
    emit reply->insertButton()->menu()->aboutToShow();
    QStringList actions;
    for (QAction* action : reply->insertButton()->menu()->actions())
        actions << action->text();
    ASSERT_EQ(reply->insertButton()->menu()->actions().size(), 2) << actions.join('|').toStdString();
    reply->insertButton()->menu()->actions()[1]->trigger();
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced[0], "The harbor is quiet.");
    EXPECT_TRUE(parts(s).insertConfirmation()->isVisible());
    EXPECT_EQ(parts(s).insertConfirmation()->text(), "Selection replaced");
    EXPECT_TRUE(test::pumpUntil([&] { return !parts(s).insertConfirmation()->isVisible(); }, 3000));

    // The editor's selection goes with the replace: the bubbles drop "Replace Selection" where
    // they stand; the chat is neither rebuilt nor moved.
    QScrollBar* scroll = parts(s).transcript()->scrollArea()->verticalScrollBar();
    const std::vector<MessageBubble*> shown = parts(s).messageBubbles();
    const int position = scroll->value();
    s.setSelectedText(std::nullopt);
    EXPECT_TRUE(test::pumpUntil([&] {
        const std::vector<MessageBubble*> bubbles = parts(s).messageBubbles();
        if (bubbles.empty() || !bubbles.back()->insertButton())
            return false;
        QMenu* menu = bubbles.back()->insertButton()->menu();
        emit menu->aboutToShow();
        return menu->actions().size() == 1;
    }, 2000));
    EXPECT_EQ(parts(s).messageBubbles(), shown);
    EXPECT_EQ(scroll->value(), position);

    // Without a selection a new chat shows the suggested tasks; a chip fills the field.
    s.setSelectedText(std::nullopt);
    s.setOnReplaceSelection({});
    s.viewModel().createNewSession();
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).taskShortcutArea()->isVisible(); }, 2000));
    EXPECT_FALSE(parts(s).quickActionsBar()->isVisible());
    const auto& chips = parts(s).taskShortcutArea()->chips();
    ASSERT_EQ(chips.size(), 4u); // with a draft: Ask, Brainstorm, Summarize, Extract
    QTest::mouseClick(chips[0], Qt::LeftButton);
    EXPECT_EQ(s.inputText(), AITaskShortcutArea::askRequest());
    EXPECT_TRUE(parts(s).inputField()->hasFocus());
    // Hiding the bar of a new chat hides the suggestions for new chats from now on.
    QTest::mouseClick(parts(s).taskShortcutArea()->hideButton(), Qt::LeftButton);
    EXPECT_FALSE(AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard()));
}

// The tracking tiles keep their width and their gaps in a row that scrolls sideways when the
// sheet is narrower than the row.
// The sheet keeps its size where the screen has room and is fitted to the screen where it has
// not (the test screen is lower than the sheet), so its message field stays on the screen.
TEST_F(AIAssistantSheetTest, TheSheetFitsOnTheScreen)
{
    AIAssistantSheet& s = openOnLoose();
    const QRect room = s.screen()->availableGeometry();
    QApplication::processEvents();
    EXPECT_TRUE(room.contains(s.frameGeometry())) << room.height() << " " << s.frameGeometry().height();
    ASSERT_GE(room.width(), 600);
    ASSERT_LT(room.height(), 820);
    EXPECT_EQ(s.width(), 540); // room enough across
    EXPECT_GE(s.height(), room.height() - 40); // as tall as the screen lets it be
    const QRect field(parts(s).inputField()->mapToGlobal(QPoint()), parts(s).inputField()->size());
    EXPECT_TRUE(room.contains(field));
}

TEST_F(AIAssistantSheetTest, TheTrackingTilesKeepTheirWidthInARowThatScrolls)
{
    AIAssistantSheet& s = openOnLoose();
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).storyTrackingSection()->isVisible(); }, 3000));
    const auto& buttons = parts(s).storyTrackingSection()->buttons();
    ASSERT_EQ(buttons.size(), 4u);
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->width(), 120) << i;
    EXPECT_EQ(buttons[1]->x() - buttons[0]->geometry().right() - 1, 12);
    EXPECT_EQ(buttons[2]->x() - buttons[1]->geometry().right() - 1, 12);
    auto* scroll = parts(s).storyTrackingSection()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->isAncestorOf(buttons[0]));
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Padded 16 at each end: a narrow scroll view scrolls the row instead of squeezing the tiles.
    EXPECT_EQ(scroll->widget()->minimumSizeHint().width(), 3 * 120 + 2 * 12 + 2 * 16);
}

TEST_F(AIAssistantSheetTest, TrackingPromptsBringProposalsAddedSinglyAndInBulkWithTheReviewAlert)
{
    AIAssistantSheet& s = openOnLoose();
    ASSERT_TRUE(parts(s).storyTrackingSection()->isVisible());
    replyPieces = {QStringLiteral("Analyzing characters...\n\n"), sheetProfileBlock(QStringLiteral("Mara"), QStringLiteral("A ferry pilot.")),
                   sheetProfileBlock(QStringLiteral("Ilse"))};
    QTest::mouseClick(parts(s).storyTrackingSection()->buttons()[0], Qt::LeftButton); // Characters
    ASSERT_TRUE(waitForReplies(2));
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(s).proposalsSection()->cards().size() == 2u && parts(s).proposalsSection()->countBadge()->text() == QStringLiteral("2")
            && parts(s).proposalsSection()->readyPill()->text() == QStringLiteral("2 ready to add");
    }));
    EXPECT_EQ(parts(s).messageBubbles()[0]->message()->content(), "Track characters from this draft");
    const QStringList prompts = streamedPrompts();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.back().startsWith("Analyze this document and extract character profiles:\n\n---\n" + sheetLooseText));

    auto cards = parts(s).proposalsSection()->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(parts(s).proposalsSection()->countBadge()->text(), "2");
    EXPECT_EQ(parts(s).proposalsSection()->readyPill()->text(), "2 ready to add");
    EXPECT_FALSE(parts(s).proposalsSection()->reviewPill()->isVisible());
    EXPECT_EQ(parts(s).proposalsSection()->bulkAddButton()->text(), "Add All");
    saveShots(QStringLiteral("proposals"));
    cards[0]->addButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(clickOnceInPlace(cards[0]->addButton()));
    ASSERT_TRUE(s.actionOutcome());
    EXPECT_EQ(s.actionOutcome()->title, "Suggestion added");
    EXPECT_EQ(s.actionOutcome()->message, "Mara was added to your profile notes.");
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(s).proposalsSection()->cards().size() == 1u && !parts(s).proposalsSection()->countBadge()->isVisible()
            && !parts(s).proposalsSection()->bulkAddButton()->isVisible();
    }));
    ASSERT_EQ(parts(s).proposalsSection()->cards().size(), 1u);
    EXPECT_FALSE(parts(s).proposalsSection()->countBadge()->isVisible());
    EXPECT_FALSE(parts(s).proposalsSection()->bulkAddButton()->isVisible());
    // The accepted card took its focused button along: the focus moves to the next card's.
    EXPECT_EQ(QApplication::focusWidget(), parts(s).proposalsSection()->cards()[0]->addButton());
    // The new profile belongs to the sheet's document.
    bool scoped = false;
    const auto profiles = context().fetch<EntityProfile>();
    for (EntityProfile* profile : *profiles)
        scoped = scoped || (profile->name() == "Mara" && profile->documentId() == Uuid::canonical(loose.id));
    EXPECT_TRUE(scoped);

    // Mara again with more: the review alert; Cancel changes nothing, Update Existing takes it.
    replyPieces = {QStringLiteral("Again.\n"),
                   QStringLiteral("[[PROFILE_PROPOSAL]]\n{\"entityType\":\"character\",\"name\":\"Mara\",\"description\":"
                                  "\"A ferry pilot.\",\"traits\":[\"fearless\"],\"background\":\"Grew up on the river.\"}\n"
                                  "[[/PROFILE_PROPOSAL]]\n"),
                   sheetProfileBlock(QStringLiteral("Tomas")), sheetProfileBlock(QStringLiteral("Wren")),
                   QStringLiteral("[[TIMELINE_PROPOSAL]]{\"title\":\"The wreck\",\"eventType\":\"catastrophe\"}"
                                  "[[/TIMELINE_PROPOSAL]]")};
    EXPECT_FALSE(parts(s).proposalsSection()->unreadableLine()->isVisible());
    typeAndSend(QStringLiteral("And who else?"));
    ASSERT_TRUE(waitForReplies(4));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).proposalsSection()->cards().size() >= 3u && parts(s).proposalsSection()->unreadableLine()->isVisible(); }));
    ASSERT_GE(parts(s).proposalsSection()->cards().size(), 3u);
    // The event without its flashback flag cannot be read; the sheet says so.
    EXPECT_TRUE(parts(s).proposalsSection()->unreadableLine()->isVisible());
    EXPECT_EQ(parts(s).proposalsSection()->unreadableLine()->text(), "1 suggestion could not be read.");
    EXPECT_EQ(parts(s).proposalsSection()->bulkAddButton()->text(), "Add Ready");
    AIProposalCardView* mara = nullptr;
    for (AIProposalCardView* card : parts(s).proposalsSection()->cards())
        if (card->proposal().displayTitle() == "Mara")
            mara = card;
    ASSERT_TRUE(mara);
    ASSERT_TRUE(clickOnceInPlace(mara->addButton()));
    QMessageBox* alert = parts(s).proposalsSection()->reviewAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), "Review Suggestion");
    EXPECT_TRUE(alert->text().contains("\"Mara\" already exists.")) << alert->text().toStdString();
    QAbstractButton* cancel = nullptr;
    QAbstractButton* update = nullptr;
    for (QAbstractButton* button : alert->buttons()) {
        if (button->text() == "Cancel")
            cancel = button;
        if (button->text() == "Update Existing")
            update = button;
    }
    ASSERT_TRUE(cancel && update);
    QTest::mouseClick(cancel, Qt::LeftButton);
    test::runQueuedWork(); // Cancel must change nothing: nothing to wait for
    EXPECT_EQ(s.actionOutcome()->title, "Suggestion added"); // unchanged
    ASSERT_TRUE(clickOnceInPlace(mara->addButton()));
    alert = parts(s).proposalsSection()->reviewAlert();
    ASSERT_TRUE(alert);
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == "Update Existing")
            QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return s.actionOutcome() && s.actionOutcome()->title == QStringLiteral("Existing entry updated"); }));
    EXPECT_EQ(s.actionOutcome()->title, "Existing entry updated");
    EXPECT_EQ(s.actionOutcome()->message, "Mara picked up the new details from this suggestion.");

    // The ready ones go in bulk.
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).proposalsSection()->bulkAddButton()->isVisible(); }));
    ASSERT_TRUE(parts(s).proposalsSection()->bulkAddButton()->isVisible());
    ASSERT_TRUE(clickOnceInPlace(parts(s).proposalsSection()->bulkAddButton()));
    EXPECT_EQ(s.actionOutcome()->title, "3 suggestions added"); // Ilse, Tomas, Wren
    EXPECT_TRUE(test::pumpUntil([&] { return parts(s).proposalsSection()->cards().empty(); }));
    EXPECT_TRUE(parts(s).proposalsSection()->cards().empty());
    saveShots(QStringLiteral("chat"));
}

// Tracking the draft again adds the newer reading's cards after the ones still pending: the older
// card of the same character stays, with its details, until the author acts on it.
TEST_F(AIAssistantSheetTest, TrackingTheDraftAgainAddsItsCardsAfterThePendingOnes)
{
    AIAssistantSheet& s = openOnLoose();
    replyPieces = {sheetProfileBlock(QStringLiteral("Mara"), QStringLiteral("A ferry pilot.")),
                   sheetProfileBlock(QStringLiteral("Ilse"))};
    QTest::mouseClick(parts(s).storyTrackingSection()->buttons()[0], Qt::LeftButton); // Characters
    ASSERT_TRUE(waitForReplies(2));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).proposalsSection()->cards().size() == 2u; }));

    replyPieces = {sheetProfileBlock(QStringLiteral("mara"), QStringLiteral("A ferry pilot who lost her boat.")),
                   sheetProfileBlock(QStringLiteral("Tomas"))};
    QTest::mouseClick(parts(s).storyTrackingSection()->buttons()[0], Qt::LeftButton);
    ASSERT_TRUE(waitForReplies(4));
    ASSERT_TRUE(test::pumpUntil([&] { return !s.viewModel().isStreaming() && parts(s).proposalsSection()->cards().size() >= 4u; }));
    QStringList shown;
    for (const AIProposal& proposal : s.viewModel().proposals().pendingProposals())
        shown << proposal.displayTitle() + QStringLiteral(": ")
                     + proposal.profileProposal->description.value_or(QString());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Mara: A ferry pilot."), QStringLiteral("Ilse: "),
                                  QStringLiteral("mara: A ferry pilot who lost her boat."), QStringLiteral("Tomas: ")}));
    EXPECT_EQ(parts(s).proposalsSection()->cards().size(), 4u);
    EXPECT_EQ(parts(s).proposalsSection()->countBadge()->text(), QStringLiteral("4"));
}

TEST_F(AIAssistantSheetTest, TheChatListCompressionAndExport)
{
    AIAssistantSheet& s = openOnLoose();
    s.resize(500, 640);
    QTest::mouseClick(parts(s).sessionsButton(), Qt::LeftButton);
    ASSERT_TRUE(s.showingSessionList());
    EXPECT_EQ(parts(s).sessionListPanel()->width(), 300);
    EXPECT_TRUE(parts(s).sessionListEmptyLabel()->isVisible());
    EXPECT_EQ(parts(s).sessionListEmptyLabel()->text(), "No chat history");
    EXPECT_EQ(parts(s).sessionListOverlay()->titleLabel()->text(), "Chat History");
    EXPECT_EQ(parts(s).sessionListOverlay()->titleLabel()->font(), AppTheme::Typography::displaySmall());
    QTest::mouseClick(parts(s).sessionsButton(), Qt::LeftButton);
    EXPECT_FALSE(s.showingSessionList());

    typeAndSend(QStringLiteral("First chat"));
    ASSERT_TRUE(waitForReplies(2));
    ChatSession* first = s.viewModel().currentSession();
    chooseOption(QStringLiteral("New Chat"));
    ASSERT_TRUE(test::pumpUntil([&] { return s.viewModel().currentSession() != first; }, 2000));
    typeAndSend(QStringLiteral("Second chat"));
    ASSERT_TRUE(waitForReplies(2));

    // Export as JSON hands the written file to the share sheet.
    chooseOption(QStringLiteral("Export Chat"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).exportOptions() && parts(s).exportOptions()->isVisible(); }, 2000));
    for (QAbstractButton* button : parts(s).exportOptions()->buttons())
        if (button->text() == "Export as JSON") {
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).shareSheet() != nullptr; }, 3000));
    ASSERT_TRUE(s.exportURL());
    EXPECT_TRUE(s.exportURL()->endsWith(".json"));
    QFile file(*s.exportURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Second chat"));
    // The sheet's own "Share" sheet: the file's name and three ways on, no location line and no
    // Done; its buttons leave it open.
    AIShareSheet* share = parts(s).shareSheet();
    ASSERT_TRUE(share->isVisible());
    EXPECT_EQ(share->windowTitle(), "Share");
    EXPECT_EQ(share->path(), s.exportURL());
    EXPECT_EQ(share->nameLabel()->text(), QFileInfo(*s.exportURL()).fileName());
    QStringList labels;
    for (QLabel* label : share->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Share", QFileInfo(*s.exportURL()).fileName()}));
    QStringList buttons;
    for (QPushButton* button : share->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"Show in File Manager", "Copy Path", "Share..."}));
    QString revealed;
    FileManagerReveal::setHandlerForTesting([&](const QString& path) { revealed = path; });
    QTest::mouseClick(share->revealButton(), Qt::LeftButton);
    FileManagerReveal::setHandlerForTesting({});
    EXPECT_EQ(revealed, *s.exportURL());
    QTest::mouseClick(share->copyPathButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *s.exportURL());
    ASSERT_TRUE(share->shareButton()->menu());
    QStringList shareItems;
    for (QAction* action : share->shareButton()->menu()->actions())
        shareItems << action->text();
    EXPECT_EQ(shareItems, (QStringList{"Open", "Copy File"}));
    EXPECT_TRUE(share->isVisible());
    share->close();

    // Compression starts a fresh chat that carries the earlier one forward.
    ChatSession* second = s.viewModel().currentSession();
    chooseOption(QStringLiteral("Compress Chat"));
    ASSERT_TRUE(s.actionOutcome());
    EXPECT_EQ(s.actionOutcome()->title, "Chat compressed");
    EXPECT_NE(s.viewModel().currentSession(), second);
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).compactionCard()->isVisible(); }, 2000));
    chooseOption(QStringLiteral("Compress Chat"), false); // the fresh chat cannot be compressed yet

    // The list shows this document's chats; choosing one closes it, deleting keeps it open.
    s.resize(300, 640);
    QTest::mouseClick(parts(s).sessionsButton(), Qt::LeftButton);
    ASSERT_TRUE(s.showingSessionList());
    EXPECT_EQ(parts(s).sessionListPanel()->width(), 240);
    ASSERT_GE(parts(s).sessionRows().size(), 3u);
    SessionRow* firstRow = nullptr;
    for (SessionRow* row : parts(s).sessionRows())
        if (row->session() == first)
            firstRow = row;
    ASSERT_TRUE(firstRow);
    QTest::mouseClick(firstRow, Qt::LeftButton);
    EXPECT_FALSE(s.showingSessionList());
    EXPECT_EQ(s.viewModel().currentSession(), first);
    QTest::mouseClick(parts(s).sessionsButton(), Qt::LeftButton);
    const size_t before = parts(s).sessionRows().size();
    SessionRow* current = nullptr;
    for (SessionRow* row : parts(s).sessionRows())
        if (row->isSelected())
            current = row;
    ASSERT_TRUE(current && current->deleteButton());
    current->deleteButton()->click();
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).sessionRows().size() == before - 1; }, 2000));
    EXPECT_TRUE(s.showingSessionList());
    saveShots(QStringLiteral("sessions"));
}

TEST_F(AIAssistantSheetTest, ASeriesQuestionIsAnsweredWithCitationsAndRunsAgain)
{
    AIAssistantSheet& s = open({std::nullopt, series->id(), std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).seriesProviderRow()->isVisible(); }, 2000));
    EXPECT_FALSE(parts(s).providerLabel()->isVisible());
    EXPECT_FALSE(parts(s).contextUsageCard()->isVisible());
    EXPECT_FALSE(parts(s).taskShortcutArea()->isVisible());
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    EXPECT_EQ(s.inputText(), "");
    ASSERT_TRUE(test::pumpUntil([&] { return !parts(s).seriesCitations().empty(); }, 15000));
    EXPECT_FALSE(announcements().contains("Message sent.")); // the series road says nothing
    const auto& messages = s.viewModel().activeMessageWindow().messages;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
    SeriesAnswerCitationsView* citations = parts(s).seriesCitations().back();
    ASSERT_EQ(citations->rows().size(), 1u);
    const int before = groundedRequests;
    ASSERT_TRUE(test::pumpUntil([&] { return citations->runAgainButton()->isEnabled(); }, 3000));
    QTest::mouseClick(citations->runAgainButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return groundedRequests > before && !s.viewModel().isStreaming(); }, 15000));
}

TEST_F(AIAssistantSheetTest, ASeriesQuestionRefusedAfterTheAssistantLeftTheSeriesDoesNotComeBack)
{
    AIAssistantSheet& s = open({std::nullopt, series->id(), std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).seriesProviderRow()->isVisible(); }, 2000));
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    EXPECT_EQ(s.inputText(), "");
    s.viewModel().setCurrentSeriesId(QStringLiteral("another-series"));
    test::runQueuedWork();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(s.inputText(), "");
    EXPECT_EQ(groundedRequests, 0);
    EXPECT_TRUE(s.viewModel().activeMessageWindow().messages.empty());
}

TEST_F(AIAssistantSheetTest, ASeriesQuestionWithoutALibrarySaysWhyAndKeepsTheText)
{
    Opening opening{std::nullopt, series->id(), std::nullopt, std::nullopt, std::nullopt};
    opening.withoutLibrary = true;
    AIAssistantSheet& s = open(opening);
    // The first listing of the models clears the chat's error row; it is over before the author types.
    ASSERT_TRUE(test::pumpUntil(
        [&] { return !s.viewModel().availableModels().empty() && !s.viewModel().isLoadingModels(); }, 5000));
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).chatErrorRow()->isVisible(); }, 5000));
    EXPECT_EQ(parts(s).chatErrorLabel()->text(), "Series questions need the document library, which is unavailable right now.");
    EXPECT_EQ(s.inputText(), "Who is Mara in the series?");
    EXPECT_TRUE(s.viewModel().activeMessageWindow().messages.empty());
    EXPECT_TRUE(streamedPrompts().isEmpty());
    saveShots(QStringLiteral("no-library"));
    QTest::mouseClick(parts(s).dismissErrorButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return !parts(s).chatErrorRow()->isVisible(); }, 2000));
}

TEST_F(AIAssistantSheetClosedProviderTest, TheSetupCardShowsWhileOnlyMissingKeysBlockAIUnlessTheOnDeviceModelAnswers)
{
    bool available = false;
    OnDeviceChatClient onDevice;
    onDevice.isAvailable = [&available] { return available; };
    AIAssistantSheet& s = open({Uuid::canonical(loose.id), std::nullopt, sheetLooseText, std::nullopt, onDevice});
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).setupCard()->isVisible(); }, 15000));
    EXPECT_EQ(parts(s).setupCard()->providerNames(), (QStringList{"OpenAI", "Anthropic", "Google Gemini", "Ollama"}));
    EXPECT_EQ(parts(s).setupCard()->explanation(), "Add an API key from any supported provider to unlock AI writing "
                                            "assistance, grammar checking, and document analysis.");
    std::optional<QVariant> settingsShown;
    CommandCenter::shared().observe(QString(CommandNames::showAISettings), &window(),
                                    [&](const CommandNotification& n) { settingsShown = n.object; });
    QTest::mouseClick(parts(s).setupCard()->openSettingsButton(), Qt::LeftButton);
    EXPECT_TRUE(settingsShown);
    saveShots(QStringLiteral("empty"));

    // The on-device model answers this book's chat: no card.
    available = true;
    s.setDocumentContext(sheetLooseText + QStringLiteral(" More."));
    EXPECT_TRUE(test::pumpUntil([&] { return !parts(s).setupCard()->isVisible(); }, 2000));
    // A sheet on neither a book nor a series never takes the on-device branch.
    s.setDocumentId(std::nullopt);
    EXPECT_TRUE(test::pumpUntil([&] { return parts(s).setupCard()->isVisible(); }, 2000));
}

TEST_F(AIAssistantSheetTest, OverANarrowEditorTheSheetTakesTheCompactArrangement)
{
    QWidget narrow;
    narrow.resize(480, 700);
    narrow.show();
    AIAssistantSheet& s = open({Uuid::canonical(loose.id), std::nullopt, sheetLooseText, std::nullopt, std::nullopt, &narrow});
    EXPECT_TRUE(s.isCompactAssistantLayout());
    EXPECT_EQ(parts(s).inputField()->placeholderText(), "Ask about this draft...");
    // No suggested tasks by default here: the compact row offers them.
    s.viewModel().createNewSession();
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).taskShortcutArea()->isVisible(); }, 2000));
    EXPECT_TRUE(parts(s).taskShortcutArea()->chips().empty());
    ASSERT_TRUE(parts(s).taskShortcutArea()->tasksButton());
    QTest::mouseClick(parts(s).taskShortcutArea()->tasksButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return !parts(s).taskShortcutArea()->chips().empty(); }, 2000));

    // The host widens, then narrows again, under a sheet that keeps its own size: the
    // arrangement follows the host.
    const QSize sheetSize = s.size();
    narrow.resize(900, 700);
    EXPECT_TRUE(test::pumpUntil(
        [&] { return parts(s).inputField()->placeholderText() == "Ask about this draft or choose a task..."; }, 2000));
    narrow.resize(560, 700);
    EXPECT_TRUE(test::pumpUntil([&] { return parts(s).inputField()->placeholderText() == "Ask about this draft..."; }, 2000));
    EXPECT_EQ(s.size(), sheetSize);
    sheet.reset();
}

TEST_F(AIAssistantSheetTest, AFailedTurnShowsTheErrorRowUntilDismissed)
{
    AIAssistantSheet& s = openOnLoose();
    failStreams = true;
    typeAndSend(QStringLiteral("Describe the heron"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(s).chatErrorRow()->isVisible(); }, 15000));
    EXPECT_FALSE(parts(s).chatErrorLabel()->text().isEmpty());
    bool announced = false;
    for (const QString& text : announcements())
        announced = announced || text.startsWith("AI error. ");
    EXPECT_TRUE(announced);
    saveShots(QStringLiteral("error"));
    QTest::mouseClick(parts(s).dismissErrorButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return !parts(s).chatErrorRow()->isVisible(); }, 2000));
}

// A turn whose server does not answer leaves nothing behind in the chat and offers no retry:
// the message comes back into the field (ahead of what was typed meanwhile) and the error row
// says why.
TEST_F(AIAssistantSheetTest, AServerThatDoesNotAnswerGivesTheMessageBackIntoTheField)
{
    AIAssistantSheet& s = openOnLoose();
    auto stored = AISettings::stored(context());
    ASSERT_TRUE(stored && *stored);
    AISettings* settings = *stored;
    QTcpServer probe; // a port where nothing listens once the probe is closed
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    settings->openAICompatibleLocalEndpoint = closed;
    ASSERT_TRUE(context().save());

    const QString text = QStringLiteral("Where did the heron go?");
    typeAndSend(text);
    EXPECT_EQ(s.inputText(), "");
    ASSERT_TRUE(test::pumpUntil([&] { return s.inputText() == text && parts(s).chatErrorRow()->isVisible(); }, 15000))
        << s.inputText().toStdString();
    EXPECT_EQ(parts(s).chatErrorLabel()->text(),
              QStringLiteral("Connection refused"));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(s.viewModel().activeMessageWindow().messages.empty()) << "no failed copy in the chat";
    saveShots(QStringLiteral("unsent"));

    // Typed while the turn was failing: both texts stay in the field.
    typeAndSend(QString()); // Return on the restored text sends it again
    EXPECT_EQ(s.inputText(), "");
    QTest::keyClicks(parts(s).inputField(), QStringLiteral("And the boat?"));
    ASSERT_TRUE(test::pumpUntil([&] { return s.inputText() == text + "\n\nAnd the boat?"; }, 15000))
        << s.inputText().toStdString();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(s.viewModel().activeMessageWindow().messages.empty());
}

// A chat takes one turn at a time, whichever surface starts it. The main window's panel and a
// pop-out window's assistant sheet show the same chat: while a slow reply streams from one, a
// message sent from the other is refused and kept in its field.
TEST_F(AIAssistantSheetTest, AChatRunsOneTurnAtATimeAcrossThePanelAndThePopOutSheet)
{
    library->configure(&context()); // as main.cpp does: the pop-out's sheet reads the library's store
    // The main window on a book, its panel open as the author opens it.
    window().appState()->openManuscriptWorkspace(Uuid::canonical(loose.id), loose.title);
    ASSERT_TRUE(test::pumpUntil(
        [&] { return window().appState()->currentMirefellDocumentId() == Uuid::canonical(loose.id); }, 5000));
    QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    AIPanelColumn* column = window().findChild<AIPanelColumn*>();
    ASSERT_TRUE(column);
    ASSERT_TRUE(test::pumpUntil([&] { return column->isVisible(); }, 3000));
    AISidePanelContent& panel = *column->panel();
    AIChatCoordinator& panelChat = window().findChild<MainAIChatState*>()->aiChat();
    ASSERT_TRUE(test::pumpUntil([&] { return !panelChat.model().isLoadingModels(); }, 5000));
    const auto sendFromPanel = [&](const QString& text) {
        parts(panel).inputField()->setFocus();
        QTest::keyClicks(parts(panel).inputField(), text);
        QTest::keyClick(parts(panel).inputField(), Qt::Key_Return);
    };
    // A first exchange in the panel, so both surfaces show a chat that exists.
    sendFromPanel(QStringLiteral("Where does the heron nest?"));
    ASSERT_TRUE(test::pumpUntil([&] { return !panelChat.isBusy() && !parts(panel).messageBubbles().empty(); }, 15000));

    // A pop-out window on another book, its assistant sheet opened from the floating button.
    DocumentWindow* popOut = popOutOther();
    ASSERT_TRUE(popOut);
    AIAssistantSheet* opened = sheetFromAIButton(popOut);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(test::pumpUntil([&] { return !opened->viewModel().isLoadingModels(); }, 5000));
    ASSERT_TRUE(opened->viewModel().currentSession() && panelChat.model().currentSession());
    ASSERT_EQ(opened->viewModel().currentSession()->id(), panelChat.model().currentSession()->id()) << "the same chat";

    const auto streamedRequests = [&] { return streamedPrompts().size(); };

    // A slow reply streams from the panel.
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("Past "), QStringLiteral("the "), QStringLiteral("old "),
                   QStringLiteral("stone "), QStringLiteral("lighthouse.")};
    sendFromPanel(QStringLiteral("Where is the ferry?"));
    ASSERT_TRUE(test::pumpUntil(
        [&] { return panelChat.model().isStreaming() && streamedPrompts().contains(QStringLiteral("Where is the ferry?")); },
        8000));
    const qsizetype whileThePanelStreams = streamedRequests();
    // A message sent from the sheet meanwhile is refused and comes back into its field.
    parts(opened).inputField()->setFocus();
    QTest::keyClicks(parts(opened).inputField(), QStringLiteral("Is the tide in?"));
    QTest::keyClick(parts(opened).inputField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] { return opened->inputText() == QStringLiteral("Is the tide in?"); }, 5000));
    EXPECT_FALSE(opened->viewModel().isStreaming());
    ASSERT_TRUE(panelChat.model().isStreaming()) << "the panel's reply outlasted the checks";
    EXPECT_EQ(streamedRequests(), whileThePanelStreams) << "a second turn in the same chat";
    ASSERT_TRUE(test::pumpUntil([&] { return !panelChat.isBusy(); }, 15000));

    // The other way round: a slow reply streams from the sheet.
    QTest::keyClick(parts(opened).inputField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil(
        [&] { return opened->viewModel().isStreaming() && streamedPrompts().contains(QStringLiteral("Is the tide in?")); },
        8000));
    const qsizetype whileTheSheetStreams = streamedRequests();
    // The panel's send is refused: the button is off and Return keeps the text in the field.
    sendFromPanel(QStringLiteral("And the harbour?"));
    test::runQueuedWork();
    EXPECT_FALSE(parts(panel).sendButton()->isEnabled());
    EXPECT_EQ(parts(panel).inputField()->toPlainText(), "And the harbour?");
    EXPECT_FALSE(panelChat.isBusy());
    ASSERT_TRUE(opened->viewModel().isStreaming()) << "the sheet's reply outlasted the checks";
    EXPECT_EQ(streamedRequests(), whileTheSheetStreams) << "a second turn in the same chat";
    ASSERT_TRUE(test::pumpUntil([&] { return !opened->viewModel().isStreaming(); }, 15000));
    EXPECT_TRUE(test::pumpUntil([&] { return parts(panel).sendButton()->isEnabled(); }));
    // What the sheet's turn wrote to the chat shows in the panel as well, without a turn of its own.
    EXPECT_TRUE(test::pumpUntil([&] {
        const auto bubbles = parts(panel).messageBubbles();
        return std::any_of(bubbles.begin(), bubbles.end(), [](SidePanelMessageBubble* b) {
            return b->message() && b->message()->content() == QStringLiteral("Is the tide in?");
        });
    }, 5000)) << "the panel still shows the chat as it was before the sheet's turn";
}

TEST_F(AIAssistantSheetTest, AITextGoesOnlyWhereTheCallbacksSendItWithAPopOutOpenOnAnotherDocument)
{
    DocumentWindow* popOut = popOutOther();
    ASSERT_TRUE(popOut);
    const QString before = popOut->session()->document().content.string();

    AIAssistantSheet& s = openOnLoose();
    typeAndSend(QStringLiteral("Give me a line"));
    ASSERT_TRUE(waitForReplies(2));
    MessageBubble* reply = parts(s).messageBubbles().back();
    ASSERT_TRUE(reply->insertButton());
    // Without a selection there is no replace: insert only.
    QMenu* menu = reply->insertButton()->menu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions()[0]->trigger();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0], "The harbor is quiet.");
    EXPECT_EQ(parts(s).insertConfirmation()->text(), "Text inserted at cursor");
    EXPECT_TRUE(announcements().contains("Text inserted at cursor"));
    // Nothing to wait for: the check is that the text never reaches the pop-out's document, so
    // its editor gets a moment to have taken it, had it been sent there.
    QTest::qWait(50);
    EXPECT_EQ(popOut->session()->document().content.string(), before);
    // Closing while idle cancels nothing; closing while a reply streams cancels it.
    replyDelayMs = 300;
    replyPieces = {QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three")};
    typeAndSend(QStringLiteral("Another"));
    ASSERT_TRUE(test::pumpUntil([&] { return s.viewModel().isStreaming(); }, 8000));
    QTest::mouseClick(parts(s).doneButton(), Qt::LeftButton);
    EXPECT_FALSE(s.isVisible());
    EXPECT_FALSE(s.viewModel().isStreaming());
}

// A pop-out window has no side panel: its editor's AI button brings the sheet over that window,
// on that window's document, and the sheet's text lands in that window's editor only.
TEST_F(AIAssistantSheetTest, APopOutWindowsAIButtonOpensTheSheetOnItsDocumentAndInsertsThere)
{
    library->configure(&context()); // as main.cpp does: the pop-out's sheet reads the library's store
    DocumentWindow* popOut = popOutOther();
    ASSERT_TRUE(popOut);
    popOut->resize(520, 700); // a narrow window, as a pop-out often is
    AIAssistantSheet* opened = sheetFromAIButton(popOut);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->parentWidget(), popOut);
    EXPECT_EQ(opened->viewModel().currentDocumentId(), Uuid::canonical(other.id));
    ASSERT_TRUE(test::pumpUntil([&] { return !opened->viewModel().isLoadingModels(); }, 5000));

    const QString mainBefore = library->currentDocument()->content.string();
    parts(opened).inputField()->setFocus();
    QTest::keyClicks(parts(opened).inputField(), QStringLiteral("Give me a line"));
    QTest::keyClick(parts(opened).inputField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil(
        [&] { return !opened->viewModel().isStreaming() && parts(opened).messageBubbles().size() >= 2; }, 15000))
        << parts(opened).messageBubbles().size();
    MessageBubble* reply = parts(opened).messageBubbles().back();
    ASSERT_TRUE(reply->insertButton());
    QMenu* menu = reply->insertButton()->menu();
    emit menu->aboutToShow();
    menu->actions()[0]->trigger();
    EXPECT_TRUE(test::pumpUntil(
        [&] { return popOut->screen()->editor()->plainText().contains(QStringLiteral("The harbor is quiet.")); }, 3000))
        << popOut->screen()->editor()->plainText().toStdString();
    EXPECT_EQ(library->currentDocument()->content.string(), mainBefore);

    // The button closes the sheet again, and the keys go to the window's text, not to the
    // floating button that opened it.
    QTest::mouseClick(parts(opened).doneButton(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return !popOut->assistant()->sheet(); }, 3000));
    QWidget* text = popOut->screen()->editor()->textView();
    ASSERT_TRUE(test::pumpUntil([&] { return QApplication::focusWidget() == text; }, 3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zq"));
    EXPECT_TRUE(popOut->screen()->editor()->plainText().contains(QStringLiteral("Zq")));
}

// The setup is still due (the author never finished the guided setup), although a provider is
// set up in Settings > AI: the pop-out's button brings the setup first, as the main window's
// panel does.
TEST_F(AIAssistantSheetTest, APopOutWindowsAIButtonBringsTheSetupWhileItIsDue)
{
    library->configure(&context()); // as main.cpp does
    OnboardingManager::shared().resetOnboarding();
    OnboardingManager::shared().completeOnboarding();
    ASSERT_TRUE(OnboardingManager::shared().shouldPromptForAISetup());
    DocumentWindow* popOut = popOutOther();
    ASSERT_TRUE(popOut);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popOut));
    QAbstractButton* button = popOut->screen()->findChild<AIFloatingButton*>(QStringLiteral("AIFloatingButton"));
    ASSERT_TRUE(button && test::pumpUntil([&] { return button->isVisible(); }, 3000));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] {
        for (AISetupWizardView* wizard : popOut->findChildren<AISetupWizardView*>())
            if (wizard->isVisible())
                return true;
        return false;
    }, 3000));
    EXPECT_FALSE(popOut->assistant()->sheet());
    for (AISetupWizardView* wizard : popOut->findChildren<AISetupWizardView*>())
        delete wizard;
    OnboardingManager::shared().completeAISetup();
}

} // namespace ai_assistant_sheet_tests

using namespace ai_assistant_sheet_tests;

// The chat list slides in from the leading edge and back out; the insert confirmation comes down
// from the top while fading in and leaves the same way. With reduce motion both simply appear and go.
TEST_F(AIAssistantSheetTest, TheChatListSlidesAndTheInsertConfirmationDropsInUnlessMotionIsReduced)
{
    AIAssistantSheet& s = openOnLoose();
    s.resize(500, 640);
    typeAndSend(QStringLiteral("Give me a line"));
    ASSERT_TRUE(waitForReplies(2));
    const auto insertReply = [&] {
        const std::vector<MessageBubble*> bubbles = parts(s).messageBubbles();
        if (bubbles.empty() || !bubbles.back()->insertButton())
            return false;
        QMenu* menu = bubbles.back()->insertButton()->menu();
        emit menu->aboutToShow();
        menu->actions()[0]->trigger();
    };
    const auto opacity = [&] {
        return static_cast<QGraphicsOpacityEffect*>(parts(s).insertConfirmation()->graphicsEffect())->opacity();
    };
    QWidget* list = parts(s).sessionListOverlay();

    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "motion");
        AccessibilitySettings::shared().setReduceMotion(reduced);

        QTest::mouseClick(parts(s).sessionsButton(), Qt::LeftButton);
        ASSERT_TRUE(s.showingSessionList());
        ASSERT_TRUE(list->isVisible());
        if (!reduced) {
            EXPECT_LT(list->x(), 0); // still off the leading edge
            ASSERT_TRUE(test::pumpUntil([&] { return list->x() == 0; }, 2000));
        }
        EXPECT_EQ(list->pos(), QPoint(0, 0));
        QTest::mouseClick(parts(s).sessionsButton(), Qt::LeftButton);
        EXPECT_FALSE(s.showingSessionList());
        if (!reduced) {
            EXPECT_TRUE(list->isVisible()); // sliding away
            ASSERT_TRUE(test::pumpUntil([&] { return list->isHidden(); }, 2000));
            EXPECT_LT(list->x(), 0);
        }
        EXPECT_TRUE(list->isHidden());

        insertReply();
        QLabel* confirmation = parts(s).insertConfirmation();
        ASSERT_TRUE(confirmation->isVisible());
        if (!reduced) {
            EXPECT_LT(confirmation->y(), 60);
            EXPECT_LT(opacity(), 1.0);
            // It arrives 60 points down at full strength; 1.5 s after the insert it goes back up
            // the way it came.
            bool arrived = false;
            bool sawLeaving = false;
            ASSERT_TRUE(test::pumpUntil([&] {
                const bool settled = confirmation->y() == 60 && opacity() == 1.0;
                sawLeaving = sawLeaving || (arrived && confirmation->isVisible() && confirmation->y() < 60);
                arrived = arrived || settled;
                return confirmation->isHidden();
            }, 4000));
            EXPECT_TRUE(arrived);
            EXPECT_TRUE(sawLeaving);
        } else {
            EXPECT_EQ(confirmation->y(), 60);
            EXPECT_EQ(opacity(), 1.0);
        }
        ASSERT_TRUE(test::pumpUntil([&] { return confirmation->isHidden(); }, 3000));
    }
    AccessibilitySettings::shared().setReduceMotion(false);
}
