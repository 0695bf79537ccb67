// The simple editor, presented over the window the application builds,
// driven with real keys and mouse events, with a pop-out window open on another document and a
// local server that speaks the OpenAI-compatible chat format (streamed for the chat, plain for
// the story checks): typing with live counts, Undo and Redo from its menu, find seeded from the
// selection, a font and menu commands that reach this editor only, the AI toggle (the setup
// wizard while it is due, else the panel), the panel resized by drag and reset by double click,
// the two layouts switching on resize, and the automatic checks after a typing pause.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/story/CharacterSections.h"
#include "models/story/EntityProfile.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/keychain/KeychainService.h"
#include "platform/preferences/AIChatPreferences.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "models/ModelSchema.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/ModelCache.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/DocumentManager.h"
#include "services/ai/checks/ContinuityCheckerService.h"
#include "services/ai/checks/EntityExtractionService.h"
#include "services/windows/DocumentWindowSession.h"
#include "services/windows/WindowScenes.h"
#include "support/MessageBoxes.h"
#include "theme/SymbolIcon.h"
#include "platform/text/RtfReader.h"
#include "platform/docx/DocXFile.h"
#include "views/story/ProfilesView.h"
#include "support/AppearanceShots.h"
#include "support/LibraryTestSupport.h"
#include "support/SlideMoves.h"
#include "support/MenuText.h"
#include "support/LocalHttpServer.h"
#include "support/StoreFile.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIAssistantSheet.h"
#include "views/ai/AISetupWizardView.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/SidePanelMessageBubble.h"
#include "views/editor/ContinuityIssuesSheet.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/EditorAIPanel.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/EditorView.h"
#include "views/editor/EditorViewToolbar.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/editor/SidePanelSlide.h"
#include "theme/AccessibilitySettings.h"
#include "views/settings/SettingsContainerView.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace mirefell;

namespace editor_view_tests {

QByteArray completion(const QString& content)
{
    const QJsonObject choice{{"index", 0},
                             {"message", QJsonObject{{"role", "assistant"}, {"content", content}}},
                             {"finish_reason", "stop"}};
    return QJsonDocument(QJsonObject{{"model", "local-model"}, {"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

QByteArray streamedDelta(const QString& content)
{
    const QJsonObject choice{{"delta", QJsonObject{{"content", content}}}};
    return "data: " + QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact) + "\n\n";
}

class EditorViewTest : public test::LibraryFolderTest {
protected:
    // Automatic extraction on from `minWords` words, an empty "Salt Road" open, and the model
    // answering with one place, "Saltmarsh".
    void openSaltRoadExtractingSaltmarsh(int minWords)
    {
        settings->autoExtractEntities = true;
        settings->autoExtractMinWords = minWords;
        ASSERT_TRUE(context().save());
        openDocument(QStringLiteral("Salt Road"), QString());
        extractionReply = QStringLiteral(R"({"entities":[{"type":"location","name":"Saltmarsh","confidence":0.9}],)"
                                         R"("relationships":[],"mentions":[]})");
    }
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(AIChatPreferences::aiPanelWidth.key(), 380.0);
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
        defaults = Settings::inMemory();
        cache = std::make_unique<ai::ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        ai::ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);
        server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
        server.setFallback([this](const test::RecordedRequest& request) { return answer(request); });

        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        ASSERT_TRUE(container);
        library->configure(&context());
        settings = context().create<AISettings>();
        settings->setProvider(AIProviderType::openAICompatibleLocal);
        settings->openAICompatibleLocalEndpoint = server.baseAddress();
        settings->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        settings->autoGenerateTitles = false;
        ASSERT_TRUE(context().save());
        // The story checks ask the application's provider layer, as the view does at run time.
        ai::AIServiceManager::shared().updateOpenAICompatibleLocalEndpoint(server.baseAddress());

        shell = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1300, 860);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        QApplication::processEvents();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ai::ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
        ai::AIServiceManager::shared().updateOpenAICompatibleLocalEndpoint(QString());
    }

    // The server: streamed requests are chat turns; plain ones are routing, extraction or the
    // continuity check, told apart by their system prompt.
    test::ScriptedResponse answer(const test::RecordedRequest& request)
    {
        const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (body.is_object() && body.value("stream", false)) {
            std::vector<QByteArray> events{streamedDelta(QStringLiteral("The harbor ")), streamedDelta(QStringLiteral("is quiet.")),
                                           "data: [DONE]\n\n"};
            return test::ScriptedResponse::events(events, 5);
        }
        const QString text = QString::fromUtf8(request.body);
        const auto systemIs = [&](const QString& prompt) {
            if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array())
                return false;
            for (const auto& message : body["messages"])
                if (message.value("role", "") == "system" && message.value("content", "") == prompt.toStdString())
                    return true;
            return false;
        };
        if (systemIs(story::EntityExtractionService::systemPrompt())) {
            extractionBodies << text;
            auto reply = test::ScriptedResponse::json(completion(extractionReply));
            reply.held = holdExtractions;
            return reply;
        }
        if (systemIs(story::ContinuityCheckerService::systemPrompt())) {
            continuityBodies << text;
            return test::ScriptedResponse::json(completion(continuityReply));
        }
        return test::ScriptedResponse::json(completion(QStringLiteral("writing")));
    }

    store::ModelContext& context() { return container->mainContext(); }
    MainWindow& window() { return shell->window(); }

    // A document with `text`, current in the main window.
    QString openDocument(const QString& title, const QString& text)
    {
        const WritingDocument created = library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        const QString id = Uuid::canonical(created.id);
        window().appState()->openManuscriptWorkspace(id, title);
        EXPECT_TRUE(QTest::qWaitFor([&] { return library->currentDocument() && library->currentDocument()->id == created.id; }, 5000));
        QApplication::processEvents();
        return id;
    }
    // Another document in a pop-out window, its editor the active one.
    DocumentWindow* popOutOn(const QString& title, const QString& text)
    {
        const WritingDocument other = library->createDocument(title, false);
        DocumentWindow* popOut = DocumentWindow::open(*library, Uuid::canonical(other.id), &window());
        EXPECT_TRUE(QTest::qWaitFor([&] { return popOut && popOut->isAvailable(); }, 5000));
        if (!popOut)
            return nullptr;
        QWidget* view = popOut->screen()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, text);
        return popOut;
    }
    EditorView* openSimpleEditor()
    {
        EditorViewInputs inputs;
        inputs.library = library.get();
        EditorView::present(&window(), std::move(inputs));
        EditorView* view = window().findChild<EditorView*>();
        EXPECT_TRUE(view && QTest::qWaitForWindowExposed(view));
        QApplication::processEvents();
        return view;
    }
    static void typeIn(EditorView* view, const QString& text)
    {
        view->editor()->textView()->setFocus();
        QTest::keyClicks(view->editor()->textView(), text);
    }
    // Opens the toolbar menu as a click would and reads whether `item` is enabled.
    static bool enabledInMenu(EditorView* view, QAction* item)
    {
        view->toolbar()->toolbarMenu()->popup(view->toolbar()->menuButton()->mapToGlobal(QPoint(0, view->toolbar()->menuButton()->height())));
        QApplication::processEvents();
        const bool enabled = item->isEnabled();
        view->toolbar()->toolbarMenu()->hide();
        return enabled;
    }
    void saveShots(QWidget* target, const QString& name)
    {
        const QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
        if (shots.isEmpty())
            return;
        test::useStandardLook();
        const QPalette previous = QApplication::palette();
        for (const auto& [mode, scheme] : {std::pair{"light", ColorScheme::light}, std::pair{"dark", ColorScheme::dark}}) {
            Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
            QApplication::setPalette(Appearance::palette(scheme));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            EXPECT_TRUE(target->grab().save(shots + QStringLiteral("/%1-%2.png").arg(name, QLatin1String(mode))));
        }
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
        QApplication::setPalette(previous);
        QApplication::processEvents();
    }

    test::LocalHttpServer server;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ai::ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<DocumentManager> library;
    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
    AISettings* settings = nullptr;
    QString extractionReply = QStringLiteral(R"({"entities":[],"relationships":[],"mentions":[]})");
    QString continuityReply = QStringLiteral(R"({"issues":[]})");
    QStringList extractionBodies;
    QStringList continuityBodies;
    // The extraction's answers wait for server.releaseHeldAnswers().
    bool holdExtractions = false;
};

// The simple editor opens over the main window with the current document's text, counts as the
// author types, undoes and redoes from its menu, and hands the text back on "Done".
TEST_F(EditorViewTest, OpensOverTheMainWindowTypesWithLiveCountsUndoesAndHandsTheTextBack)
{
    const QString id = openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara walked home."));
    // Typing the main editor still holds back goes over first.
    RichTextEditor* main = window().documentEditor()->editor();
    main->textView()->setFocus();
    main->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(main->textView(), QStringLiteral(" Late"));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isModal());
    EXPECT_EQ(view->editorScopeID(), QStringLiteral("editor-view-") + id);
    EXPECT_EQ(view->editor()->plainText(), QStringLiteral("Mara walked home. Late"));
    EXPECT_EQ(view->wordCount(), 4);
    EXPECT_EQ(view->characterCount(), 22);

    view->editor()->textView()->moveCursor(QTextCursor::End);
    typeIn(view, QStringLiteral(" at  night"));
    EXPECT_EQ(view->wordCount(), 6);
    QTest::keyClick(view->editor()->textView(), Qt::Key_Return);
    typeIn(view, QStringLiteral("Rain "));
    // A character the keyboard sends as one key with its text: a thumb with a skin tone.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\U0001F44D\U0001F3FD"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\U0001F44D\U0001F3FD"));
    QApplication::sendEvent(view->editor()->textView(), &press);
    QApplication::sendEvent(view->editor()->textView(), &release);
    EXPECT_EQ(view->wordCount(), 8);
    // The emoji with its skin tone is one character.
    EXPECT_EQ(view->characterCount(), 32 + 1 + 6);
    EXPECT_EQ(ActiveDocumentEditorScopeStore::shared().activeScopeID(), view->editorScopeID());

    EXPECT_TRUE(enabledInMenu(view, view->toolbar()->undoAction()));
    EXPECT_FALSE(enabledInMenu(view, view->toolbar()->redoAction()));
    view->toolbar()->undoAction()->trigger();
    EXPECT_NE(view->editor()->plainText(), QStringLiteral("Mara walked home. Late at  night\nRain \U0001F44D\U0001F3FD"));
    EXPECT_TRUE(enabledInMenu(view, view->toolbar()->redoAction()));
    view->toolbar()->redoAction()->trigger();
    EXPECT_EQ(view->editor()->plainText(), QStringLiteral("Mara walked home. Late at  night\nRain \U0001F44D\U0001F3FD"));
    EXPECT_EQ(view->wordCount(), 8);

    QTest::mouseClick(view->toolbar()->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().findChild<EditorView*>(); }, 3000));
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Mara walked home. Late at  night\nRain \U0001F44D\U0001F3FD"));
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_EQ(main->plainText(), library->currentDocument()->content.string());
    EXPECT_FALSE(window().documentEditor()->screen()->isEditedElsewhere());
}

// The menu's Undo and Redo act where the keys go: the find field's own typing while it has the
// keyboard, the document's text once the text has it again.
TEST_F(EditorViewTest, UndoFromTheMenuActsOnTheFieldThatHasTheKeys)
{
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara walked home."));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    QTextEdit* text = view->editor()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    typeIn(view, QStringLiteral(" Late"));
    const QString typed = QStringLiteral("Mara walked home. Late");
    ASSERT_EQ(view->editor()->plainText(), typed);

    text->moveCursor(QTextCursor::End);
    view->toolbar()->findAction()->trigger();
    QLineEdit* field = view->find()->bar()->findField();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    QTest::keyClicks(field, QStringLiteral("gull"));
    EXPECT_TRUE(enabledInMenu(view, view->toolbar()->undoAction()));
    EXPECT_FALSE(enabledInMenu(view, view->toolbar()->redoAction()));
    view->toolbar()->undoAction()->trigger();
    EXPECT_NE(field->text(), QStringLiteral("gull"));
    EXPECT_EQ(view->editor()->plainText(), typed);
    EXPECT_TRUE(enabledInMenu(view, view->toolbar()->redoAction()));
    view->toolbar()->redoAction()->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("gull"));
    EXPECT_EQ(view->editor()->plainText(), typed);

    text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }, 2000));
    EXPECT_TRUE(enabledInMenu(view, view->toolbar()->undoAction()));
    view->toolbar()->undoAction()->trigger();
    EXPECT_NE(view->editor()->plainText(), typed);
    EXPECT_EQ(field->text(), QStringLiteral("gull"));
}

// The find bar opens on the selected word; the font sheet and menu shortcuts change this editor
// only, never the pop-out window's editor on another document nor the main editor.
// Spelling is checked as the author writes, as in the other editors: the words already there and
// those typed.
TEST_F(EditorViewTest, MarksMisspelledWordsAsTheAuthorWrites)
{
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara wlked home."));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    EXPECT_TRUE(test::pumpUntil([&] { return view->editor()->misspelledRanges().size() == 1; }, 5000));
    view->editor()->textView()->moveCursor(QTextCursor::End);
    typeIn(view, QStringLiteral(" The fenz sank. "));
    EXPECT_TRUE(test::pumpUntil([&] { return view->editor()->misspelledRanges().size() == 2; }, 5000));
}

TEST_F(EditorViewTest, FindSeedsFromTheSelectionAndFontsAndCommandsReachOnlyThisEditor)
{
    DocumentWindow* popOut = popOutOn(QStringLiteral("Other Book"), QStringLiteral("Tobin sails."));
    ASSERT_TRUE(popOut);
    RichTextEditor* other = popOut->screen()->editor();
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara walked home with Mara's dog."));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    QTextEdit* text = view->editor()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(text->textCursor().hasSelection());
    // The menu shows its ampersands as written, not as mnemonic marks.
    EXPECT_EQ(test::withoutMnemonic(view->toolbar()->findAction()->text()), QStringLiteral("Find && Replace"));
    EXPECT_EQ(test::withoutMnemonic(view->toolbar()->fontAction()->text()), QStringLiteral("Font && Size"));
    view->toolbar()->findAction()->trigger();
    ASSERT_TRUE(view->showingFindReplace());
    EXPECT_TRUE(view->find()->bar()->isVisible());
    EXPECT_EQ(view->find()->bar()->findText(), QStringLiteral("Mara"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->find()->matchCount() == 2; }, 3000)) << view->find()->matchCount();
    QTest::keyClicks(view->find()->bar()->replaceField(), QStringLiteral("Tessa"));
    view->toolbar()->findAction()->trigger();
    EXPECT_FALSE(view->showingFindReplace());
    // It leaves moving up and fading out.
    EXPECT_TRUE(test::pumpUntil([&] { return !view->find()->bar()->isVisible(); }, 3000));
    // Closing leaves the texts: with nothing selected the bar opens again on them and searches.
    EXPECT_EQ(view->find()->bar()->findText(), QStringLiteral("Mara"));
    text->moveCursor(QTextCursor::End);
    view->toolbar()->findAction()->trigger();
    ASSERT_TRUE(view->showingFindReplace());
    EXPECT_EQ(view->find()->bar()->findText(), QStringLiteral("Mara"));
    EXPECT_EQ(view->find()->bar()->replaceText(), QStringLiteral("Tessa"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->find()->matchCount() == 2; }, 3000)) << view->find()->matchCount();
    // The keys go to the term, not over the kept replacement.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->find()->bar()->findField()->hasFocus(); }, 2000));
    EXPECT_FALSE(view->find()->bar()->replaceField()->hasFocus());
    view->toolbar()->findAction()->trigger();
    EXPECT_FALSE(view->showingFindReplace());
    EXPECT_EQ(view->editor()->plainText(), QStringLiteral("Mara walked home with Mara's dog."));

    // A font for the whole text, through the font sheet.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    view->toolbar()->fontAction()->trigger();
    auto* picker = view->findChild<FontPickerView*>();
    ASSERT_TRUE(picker);
    picker->sizeSlider()->setValue(26);
    QTest::mouseClick(picker->applyButton(), Qt::LeftButton);
    QTextCursor probe(view->editor()->document());
    probe.setPosition(3);
    EXPECT_DOUBLE_EQ(probe.charFormat().font().pointSizeF(), 26);
    QTextCursor otherProbe(other->document());
    otherProbe.setPosition(3);
    EXPECT_NE(otherProbe.charFormat().font().pointSizeF(), 26);

    // The menu bar's Bold (its key) while the view covers the main window.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_B, Qt::ControlModifier);
    probe.setPosition(3);
    EXPECT_GE(probe.charFormat().fontWeight(), QFont::Bold);
    otherProbe.setPosition(3);
    EXPECT_LT(otherProbe.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(other->plainText(), QStringLiteral("Tobin sails."));

    // Document Info counts the text as it stands; the story-bible screens open as sheets on
    // this book once they exist.
    view->toolbar()->documentInfoAction()->trigger();
    auto* info = view->findChild<DocumentInfoView*>();
    ASSERT_TRUE(info && info->isVisible());
    EXPECT_TRUE(info->rows().contains(qMakePair(QStringLiteral("Words"), QStringLiteral("6"))))
        << info->rows().value(0).first.toStdString() << "=" << info->rows().value(0).second.toStdString();
    info->reject();
    QStringList offered;
    for (QAction* item : view->toolbar()->storyBibleMenu()->actions())
        offered << item->text();
    EXPECT_EQ(offered, (QStringList{"Character Profiles", "Story Timeline", "Relationship Graph"}));
    for (int i = 0; i < 3; ++i) {
        view->toolbar()->storyBibleMenu()->actions().at(i)->trigger();
        auto* story = view->findChild<QDialog*>(QStringLiteral("EditorViewStorySheet"));
        ASSERT_TRUE(story && story->isVisible()) << i;
        if (i == 0)
            EXPECT_TRUE(story->findChild<ProfilesView*>());
        story->setObjectName(QString());
        story->reject();
    }
    // The toolbar's items carry no help text.
    EXPECT_TRUE(view->toolbar()->menuButton()->toolTip().isEmpty());
    EXPECT_TRUE(view->toolbar()->assistantButton()->toolTip().isEmpty());
    // The assistant button's two states are two different symbols.
    EXPECT_NE(SymbolIcon::icon(u"message").pixmap(20, 20).toImage(),
              SymbolIcon::icon(u"message.fill").pixmap(20, 20).toImage());

    // AI text goes into this editor.
    text->moveCursor(QTextCursor::End);
    view->insertAITextToDocument(QStringLiteral(" The end."));
    EXPECT_TRUE(view->editor()->plainText().endsWith(QStringLiteral("dog. The end.")));
    EXPECT_EQ(other->plainText(), QStringLiteral("Tobin sails."));
    view->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().findChild<EditorView*>(); }, 3000));
    EXPECT_TRUE(window().documentEditor()->editor()->plainText().endsWith(QStringLiteral("dog. The end.")));
}

// The AI toggle opens the setup wizard while the setup is due and the panel once it is done; the
// panel chats against the local server, its handle drags the width (following the pointer,
// within 280 to 600) and a double click restores 380; a narrow view shows the assistant sheet
// instead, and widening it again brings the panel back with the same state.
// The bar opens with the keys in its search field, also on a seeded term with no replacement;
// Next arrives as a short pulse, so two requests 0.05 s apart move once and one 0.2 s later
// moves again.
TEST_F(EditorViewTest, TheFindBarTakesTheKeysInItsSearchFieldAndNextRequestsArePulses)
{
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("the tide and the gulls and the harbour"));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    QTextEdit* text = view->editor()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    view->toolbar()->findAction()->trigger();
    FindReplaceBar* bar = view->find()->bar();
    ASSERT_EQ(bar->findText(), QStringLiteral("the"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->findField()->hasFocus(); }, 2000));
    EXPECT_FALSE(bar->replaceField()->hasFocus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find()->matchCount() == 3; }, 3000));
    const std::optional<int> start = view->find()->currentMatchIndex();
    const int first = start.value_or(-1);

    // Two requests within one pulse move once: the second follows at once, since a fixed wait
    // could outlast the pulse on a busy machine.
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view->find()->currentMatchIndex(), std::optional<int>((first + 1) % 3));
    // Past the pulse (a wait that can only run long, never short), a request moves again.
    QTest::qWait(2 * EditorFindController::pulseMilliseconds);
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(view->find()->currentMatchIndex(), std::optional<int>((first + 2) % 3));
}

// The simple editor is a dialog of its own: Return in its find field goes to the next match and
// nothing else; no button of the bar takes the key as the dialog's default and replaces a word.
TEST_F(EditorViewTest, ReturnInTheFindFieldOnlyMovesToTheNextMatch)
{
    const QString words = QStringLiteral("Mara saw the tide and the gulls over the harbour.");
    openDocument(QStringLiteral("Salt Road"), words);
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->toolbar()->findAction()->trigger();
    ASSERT_TRUE(view->showingFindReplace());
    QLineEdit* field = view->find()->bar()->findField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("the"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find()->matchCount() == 3; }, 3000)) << view->find()->matchCount();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view->editor()->plainText(), words);
    EXPECT_EQ(view->find()->matchCount(), 3);
}

TEST_F(EditorViewTest, TheAIToggleThePanelItsResizeHandleAndBothLayouts)
{
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara walked home."));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->resize(1100, 760);
    QApplication::processEvents();
    ASSERT_TRUE(view->useSidePanelLayout());

    OnboardingManager::shared().resetOnboarding();
    OnboardingManager::shared().completeOnboarding();
    ASSERT_TRUE(OnboardingManager::shared().shouldPromptForAISetup());
    QTest::mouseClick(view->toolbar()->assistantButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<AISetupWizardView*>() && view->findChild<AISetupWizardView*>()->isVisible(); }, 3000));
    EXPECT_FALSE(view->showingAIAssistant());
    view->findChild<AISetupWizardView*>()->reject();
    OnboardingManager::shared().completeAISetup();
    EXPECT_EQ(view->toolbar()->assistantAction()->text(), QStringLiteral("AI Writing Assistant"));
    EXPECT_EQ(view->toolbar()->assistantButton()->property("symbolName").toString(), QStringLiteral("message"));

    QTest::mouseClick(view->toolbar()->assistantButton(), Qt::LeftButton);
    ASSERT_TRUE(view->showingAIAssistant());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* slide = view->findChild<SidePanelSlide*>(QStringLiteral("EditorViewPanelSlide"));
        return view->panel() && view->panel()->isVisible() && !(slide && slide->isSliding());
    }, 3000));
    EXPECT_EQ(view->toolbar()->assistantAction()->text(), QStringLiteral("Hide AI Assistant"));
    EXPECT_EQ(view->toolbar()->assistantButton()->property("symbolName").toString(), QStringLiteral("message.fill"));
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("EditorViewAIPanel"))->width(), 380);
    EXPECT_EQ(view->findChild<EditorAIPanelHeader*>()->statusLabel()->text(),
              ai::AIConnectivityManager::shared().hasAvailableProvider() ? QStringLiteral("Connected") : QStringLiteral("Offline"));
    EXPECT_EQ(view->panel()->inputs().documentId, view->documentID());
    EXPECT_EQ(view->panel()->inputs().documentContext, QStringLiteral("Mara walked home."));
    EXPECT_FALSE(view->panel()->inputs().onReplaceSelection);

    // Return sends; the reply streams from the server into a bubble.
    AIChatInputField* field = parts(view->panel()).inputField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Describe the harbor"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto bubbles = parts(view->panel()).messageBubbles();
        return bubbles.size() == 2 && bubbles[1]->message()->content() == QStringLiteral("The harbor is quiet.");
    }, 8000));

    // A selection rebuilds the panel's inputs with the replace action.
    QTextEdit* text = view->editor()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QTest::keyClick(text, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(view->panel()->inputs().onReplaceSelection); }, 2000));
    view->panel()->inputs().onReplaceSelection(QStringLiteral("Ada "));
    EXPECT_EQ(view->editor()->plainText(), QStringLiteral("Ada walked home."));

    // Drag toward the text: wider by what the pointer moved, whatever the steps.
    AIPanelResizeHandle* handle = view->findChild<AIPanelResizeHandle*>();
    // The handle takes 6 pixels between the text and the panel; its hit area is 12 wide.
    const QWidget* column = view->findChild<QWidget*>(QStringLiteral("EditorViewAIPanel"));
    ASSERT_TRUE(column);
    EXPECT_EQ(handle->width(), 12);
    const int columnLeft = column->mapTo(view, QPoint()).x();
    EXPECT_EQ(columnLeft - view->editor()->mapTo(view, QPoint(view->editor()->width(), 0)).x(), 6);
    // From 3 into the text to 3 into the panel.
    EXPECT_EQ(handle->geometry().left(), columnLeft - 6 - 3);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(-20, 0));
    QTest::mouseMove(handle, grip + QPoint(-50, 0));
    EXPECT_TRUE(handle->isDragging());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-50, 0));
    EXPECT_FALSE(handle->isDragging());
    EXPECT_DOUBLE_EQ(AIChatPreferences::aiPanelWidth.value(Settings::standard()), 430);
    QApplication::processEvents();
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("EditorViewAIPanel"))->width(), 430);
    // Past the limits: 600 and 280.
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(-400, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-400, 0));
    EXPECT_DOUBLE_EQ(AIChatPreferences::aiPanelWidth.value(Settings::standard()), 600);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(500, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(500, 0));
    EXPECT_DOUBLE_EQ(AIChatPreferences::aiPanelWidth.value(Settings::standard()), 280);
    QTest::mouseDClick(handle, Qt::LeftButton, {}, grip);
    EXPECT_DOUBLE_EQ(AIChatPreferences::aiPanelWidth.value(Settings::standard()), 380);
    saveShots(view, QStringLiteral("editor-view-panel"));

    // Narrow: the sheet takes the panel's place; the find bar and the text stay.
    view->toggleFindReplacePanel();
    ASSERT_TRUE(view->showingFindReplace());
    ASSERT_TRUE(test::pumpUntil([&] { return !view->findChild<SidePanelSlide*>(QStringLiteral("EditorViewFindSlide"))->isSliding(); }, 2000));
    view->resize(520, 700);
    QApplication::processEvents();
    EXPECT_FALSE(view->useSidePanelLayout());
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("EditorViewAIPanel"))->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<AIAssistantSheet*>() && view->findChild<AIAssistantSheet*>()->isVisible(); }, 3000));
    EXPECT_EQ(view->findChild<AIAssistantSheet*>()->documentId(), view->documentID());
    EXPECT_EQ(view->findChild<AIAssistantSheet*>()->documentContext(), QStringLiteral("Ada walked home."));
    EXPECT_TRUE(view->showingAIAssistant());
    EXPECT_TRUE(view->showingFindReplace());
    EXPECT_TRUE(view->find()->bar()->isVisible());
    EXPECT_GT(view->find()->bar()->height(), 10);
    saveShots(view, QStringLiteral("editor-view-narrow"));
    saveShots(view->findChild<AIAssistantSheet*>(), QStringLiteral("editor-view-sheet"));

    view->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_TRUE(view->useSidePanelLayout());
    EXPECT_FALSE(view->findChild<AIAssistantSheet*>()->isVisible());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("EditorViewAIPanel"))->isVisible());
    EXPECT_TRUE(view->showingAIAssistant());
    EXPECT_EQ(parts(view->panel()).messageBubbles().size(), 2u);
    // Closing the sheet in the narrow layout hides the assistant.
    view->resize(520, 700);
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<AIAssistantSheet*>()->isVisible(); }, 3000));
    view->findChild<AIAssistantSheet*>()->reject();
    EXPECT_FALSE(view->showingAIAssistant());
    view->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("EditorViewAIPanel"))->isVisible());
}

// The find bar moves in from the top edge and the AI column from the trailing edge, each fading
// in over 0.25 s, and both leave the same way; the column's close button hides it the same way,
// and a double click on the handle eases the width back to 380 over 0.2 s. At rest nothing runs.
TEST_F(EditorViewTest, TheFindBarAndTheAIColumnMoveAndFadeInAndOut)
{
    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool reduced = accessibility.reduceMotion();
    accessibility.setReduceMotion(false);
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara walked home."));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->resize(1100, 760);
    ASSERT_TRUE(test::pumpUntil([&] { return view->useSidePanelLayout(); }));

    // How opaque a slide's parts are drawn now.
    const auto opacity = [](SidePanelSlide* slide) {
        auto* fade = slide->findChild<QGraphicsOpacityEffect*>();
        return fade && fade->isEnabled() ? fade->opacity() : 1.0;
    };
    auto* find = view->findChild<SidePanelSlide*>(QStringLiteral("EditorViewFindSlide"));
    ASSERT_TRUE(find);
    view->toggleFindReplacePanel();
    ASSERT_TRUE(find->isSliding());
    const int barHeight = view->find()->bar()->sizeHint().height();
    // Held half-way, whatever the machine's pace, and laid out there.
    QAbstractAnimation* move = test::holdHalfWay(find);
    ASSERT_TRUE(move);
    EXPECT_GT(find->shownWidth(), 0);
    EXPECT_LT(find->shownWidth(), barHeight);
    // Part way: the bar's lower part shows under the toolbar, its top still above, and faint.
    EXPECT_LT(view->find()->bar()->mapTo(find, QPoint()).y(), 0);
    EXPECT_LT(opacity(find), 1.0);
    move->resume();
    ASSERT_TRUE(test::pumpUntil([&] { return !find->isSliding(); }, 2000));
    EXPECT_EQ(find->height(), view->find()->bar()->height());
    EXPECT_EQ(opacity(find), 1.0);
    view->toggleFindReplacePanel();
    EXPECT_TRUE(find->isSliding());
    EXPECT_TRUE(view->find()->bar()->isVisible()) << "it leaves moving";
    ASSERT_TRUE(test::pumpUntil([&] { return !find->isSliding() && !view->find()->bar()->isVisible(); }, 2000));

    auto* panel = view->findChild<SidePanelSlide*>(QStringLiteral("EditorViewPanelSlide"));
    ASSERT_TRUE(panel);
    QTest::mouseClick(view->toolbar()->assistantButton(), Qt::LeftButton);
    ASSERT_TRUE(panel->isSliding());
    QWidget* column = view->findChild<QWidget*>(QStringLiteral("EditorViewAIPanel"));
    QAbstractAnimation* slide = test::holdHalfWay(panel);
    ASSERT_TRUE(slide);
    EXPECT_GT(panel->shownWidth(), 0);
    EXPECT_LT(panel->shownWidth(), column->width());
    // Part way: the column's leading side shows at the view's trailing edge, faint.
    EXPECT_EQ(panel->mapTo(view, QPoint(panel->width(), 0)).x(), view->width());
    EXPECT_LT(opacity(panel), 1.0);
    EXPECT_FALSE(view->findChild<AIPanelResizeHandle*>()->isVisible());
    slide->resume();
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isSliding(); }, 2000));
    EXPECT_EQ(column->width(), 380);
    EXPECT_TRUE(view->findChild<AIPanelResizeHandle*>()->isVisible());

    // The double click: 380 is stored at once, the column eases from 600 to it.
    AIChatPreferences::aiPanelWidth.setValue(Settings::standard(), 600.0);
    ASSERT_TRUE(test::pumpUntil([&] { return column->width() == 600; }));
    AIPanelResizeHandle* handle = view->findChild<AIPanelResizeHandle*>();
    QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(handle->width() / 2, handle->height() / 2));
    EXPECT_DOUBLE_EQ(AIChatPreferences::aiPanelWidth.value(Settings::standard()), 380);
    ASSERT_TRUE(test::pumpUntil([&] { return column->width() < 600 && column->width() > 380; }, 2000)) << column->width();
    ASSERT_TRUE(test::pumpUntil([&] { return column->width() == 380; }, 2000));

    // The close button hides the assistant the same way.
    QTest::mouseClick(view->findChild<EditorAIPanelHeader*>()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(view->showingAIAssistant());
    EXPECT_TRUE(panel->isSliding());
    EXPECT_TRUE(column->isVisible()) << "it leaves moving";
    ASSERT_TRUE(test::pumpUntil([&] { return !panel->isSliding() && !column->isVisible(); }, 2000));
    // At rest no animation is left running.
    const QList<QAbstractAnimation*> animations = view->findChildren<QAbstractAnimation*>();
    EXPECT_TRUE(std::none_of(animations.begin(), animations.end(),
                             [](QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; }));
    accessibility.setReduceMotion(reduced);
}

// In a narrow view the AI button opens the assistant as a sheet; once it is closed the keys go to
// the text again.
TEST_F(EditorViewTest, ClosingTheAssistantSheetGivesTheKeysBackToTheText)
{
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara walked home."));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->resize(520, 700);
    ASSERT_TRUE(test::pumpUntil([&] { return !view->useSidePanelLayout(); }));
    QTest::mouseClick(view->toolbar()->assistantButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return view->findChild<AIAssistantSheet*>() && view->findChild<AIAssistantSheet*>()->isVisible(); }, 3000));
    AIAssistantSheet* sheet = view->findChild<AIAssistantSheet*>();
    ASSERT_TRUE(test::pumpUntil([&] { return sheet->isAncestorOf(QApplication::focusWidget()); }, 3000));
    QTest::mouseClick(parts(sheet).doneButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return !sheet->isVisible() && !view->showingAIAssistant(); }, 3000));
    QWidget* text = view->editor()->textView();
    ASSERT_TRUE(test::pumpUntil([&] { return QApplication::focusWidget() == text; }, 3000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zq"));
    EXPECT_TRUE(view->editor()->plainText().contains(QStringLiteral("Zq")));
}

// With both checks switched on, a pause after enough typing extracts entities into this book's
// story bible (never shown other books' profiles), then checks continuity: an error opens the
// issues sheet; a later run that finds nothing leaves the issues and the open sheet alone.
TEST_F(EditorViewTest, AutomaticChecksSeeEveryProfileOpenTheSheetOnAnErrorAndACleanRunKeepsThem)
{
    settings->autoExtractEntities = true;
    settings->autoContinuityCheck = true;
    settings->autoExtractMinWords = 5;
    ASSERT_TRUE(context().save());
    const QString id = openDocument(QStringLiteral("Salt Road"), QString());
    auto* mara = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mara"));
    mara->documentId = std::optional<QString>(id);
    CharacterPhysical physical;
    physical.eyeColor = QStringLiteral("Green");
    mara->setPhysical(physical);
    auto* tobin = context().create<EntityProfile>(EntityType::character, QStringLiteral("Tobin"));
    tobin->documentId = std::optional<QString>(Uuid::make());
    ASSERT_TRUE(context().save());
    extractionReply = QStringLiteral(R"({"entities":[{"type":"location","name":"Saltmarsh","confidence":0.9}],)"
                                     R"("relationships":[],"mentions":[]})");
    continuityReply = QStringLiteral(R"({"issues":[{"entityName":"Mara","type":"timeline_conflict","severity":"error",)"
                                     R"("description":"Seen in two towns at once"}]})");

    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->setAutoCheckPause(100);
    typeIn(view, QStringLiteral("Mara's blue eyes narrowed at the gate of Saltmarsh while the carts rolled past the "
                                "old toll house and the rain began."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<ContinuityIssuesSheet*>() && view->findChild<ContinuityIssuesSheet*>()->isVisible(); },
                                15000))
        << extractionBodies.size() << " " << continuityBodies.size() << " " << view->continuityIssues().size() << " "
        << view->lastWordCount();
    EXPECT_EQ(view->lastWordCount(), view->wordCount());
    ASSERT_EQ(extractionBodies.size(), 1);
    // Both checks are handed every profile of the store, another book's included.
    EXPECT_TRUE(extractionBodies[0].contains(QStringLiteral("Mara")));
    EXPECT_TRUE(extractionBodies[0].contains(QStringLiteral("Tobin")));
    ASSERT_EQ(continuityBodies.size(), 1);
    EXPECT_TRUE(continuityBodies[0].contains(QStringLiteral("Tobin")));
    // The new place is inserted as the service returned it (from this document's text).
    auto places = context().fetch<EntityProfile>([](const EntityProfile& p) { return p.name() == QStringLiteral("Saltmarsh"); });
    ASSERT_TRUE(places);
    ASSERT_EQ(places->size(), 1u);
    EXPECT_EQ(places->front()->documentId(), std::optional<QString>(id));
    EXPECT_EQ(places->front()->series(), nullptr);
    // The local finding (the eyes) and the provider's error.
    EXPECT_EQ(view->continuityIssues().size(), 2u);
    saveShots(view->findChild<ContinuityIssuesSheet*>(), QStringLiteral("editor-view-issues"));
    ContinuityIssuesSheet* sheet = view->findChild<ContinuityIssuesSheet*>();

    // New text without the contradictions, typed with the sheet still open: the clean run
    // brings no news, so the two issues and their sheet stay.
    continuityReply = QStringLiteral(R"({"issues":[]})");
    extractionReply = QStringLiteral(R"({"entities":[],"relationships":[],"mentions":[]})");
    QTextEdit* text = view->editor()->textView();
    text->selectAll();
    typeIn(view, QStringLiteral("The carts rolled on past the old toll house and into the rain at dusk, and nobody "
                                "on the road looked back, not once, not even when the bells of the harbor began to ring "
                                "for the night."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return continuityBodies.size() == 2 && !view->isCheckingContinuity(); }, 15000));
    test::runQueuedWork(); // nothing may change: nothing to wait for
    EXPECT_EQ(view->continuityIssues().size(), 2u);
    EXPECT_EQ(view->findChild<ContinuityIssuesSheet*>(), sheet);
    EXPECT_TRUE(sheet && sheet->isVisible());
}

// The continuity check of a run reads the text when it starts, once the extraction is done: what
// the author types while the extraction waits for its provider is checked too.
TEST_F(EditorViewTest, TheContinuityCheckReadsTheTextTypedWhileTheExtractionWaited)
{
    settings->autoExtractEntities = true;
    settings->autoContinuityCheck = true;
    settings->autoExtractMinWords = 5;
    ASSERT_TRUE(context().save());
    const QString id = openDocument(QStringLiteral("Salt Road"), QString());
    // A profile of the book, so the check asks the provider too.
    auto* mara = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mara"));
    mara->documentId = std::optional<QString>(id);
    ASSERT_TRUE(context().save());
    holdExtractions = true;

    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->setAutoCheckPause(100);
    typeIn(view, QStringLiteral("Mara waited at the gate of the harbour while the carts rolled past the old toll "
                                "house and the rain began."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractionBodies.size() == 1 && view->isExtractingEntities(); }, 15000));
    // Two more words: under the threshold, so no later run checks them on its own.
    view->editor()->textView()->moveCursor(QTextCursor::End);
    typeIn(view, QStringLiteral(" Tessa ran."));
    ASSERT_TRUE(test::pumpUntil([&] { return !view->isAutoCheckPending(); }, 5000));
    server.releaseHeldAnswers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return continuityBodies.size() == 1 && !view->isCheckingContinuity(); }, 15000));
    EXPECT_FALSE(extractionBodies[0].contains(QStringLiteral("Tessa ran.")));
    EXPECT_TRUE(continuityBodies[0].contains(QStringLiteral("the rain began. Tessa ran."))) << continuityBodies[0].toStdString();
    EXPECT_EQ(extractionBodies.size(), 1);
}

// A store that refuses the new profiles: the failure is ignored and the inserted profiles stay
// in the context, where the next save writes them. With a threshold of 0 every pause runs the
// checks, also one after which the text has not changed.
TEST_F(EditorViewTest, AFailedSaveLeavesTheExtractedProfilesInTheContextAndEveryPauseRuns)
{
    ASSERT_NO_FATAL_FAILURE(openSaltRoadExtractingSaltmarsh(0));
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE INSERT ON EntityProfile "
                                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->setAutoCheckPause(100);
    typeIn(view, QStringLiteral("The gate of Saltmarsh opened."));
    const auto named = [&] {
        auto found = context().fetch<EntityProfile>([](const EntityProfile& p) { return p.name() == QStringLiteral("Saltmarsh"); });
        return found ? found->size() : size_t(99);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractionBodies.size() == 1 && !view->isExtractingEntities(); }, 15000));
    EXPECT_TRUE(test::pumpUntil([&] { return named() == 1u; }));
    EXPECT_TRUE(context().hasChanges());

    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuse;"));
    ASSERT_TRUE(context().save());
    auto reopened = test::openModelStore(storePath);
    ASSERT_TRUE(reopened);
    auto stored = reopened->mainContext().fetch<EntityProfile>(
        [](const EntityProfile& p) { return p.name() == QStringLiteral("Saltmarsh"); });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u);

    // No edit since the last run: the pause still runs the extraction again.
    view->scheduleAutoChecks();
    EXPECT_TRUE(QTest::qWaitFor([&] { return extractionBodies.size() == 2 && !view->isExtractingEntities(); }, 15000));
}

// Closing the view does not cancel its pending checks: the run still starts after the pause, on
// the text the view had, and its new profiles reach the store.
TEST_F(EditorViewTest, AClosedViewStillFinishesItsPendingChecks)
{
    ASSERT_NO_FATAL_FAILURE(openSaltRoadExtractingSaltmarsh(1));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->setAutoCheckPause(1000);
    typeIn(view, QStringLiteral("The gate of Saltmarsh opened."));
    ASSERT_TRUE(test::pumpUntil([&] { return view->isAutoCheckPending(); }));
    EXPECT_TRUE(extractionBodies.isEmpty());
    view->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().findChild<EditorView*>(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractionBodies.size() == 1; }, 15000));
    EXPECT_TRUE(extractionBodies[0].contains(QStringLiteral("Saltmarsh opened")));
    EXPECT_TRUE(test::pumpUntil([&] {
        auto found = context().fetch<EntityProfile>([](const EntityProfile& p) { return p.name() == QStringLiteral("Saltmarsh"); });
        return found && found->size() == 1;
    }));
}

// Each editor schedules its checks on its own edits of the document: the main editor's typing
// runs them after the pause, a change of the text made elsewhere starts no pause, and while the
// simple editor is open its edits run its checks, never the main editor's as well.
TEST_F(EditorViewTest, EachEditorSchedulesItsChecksOnItsOwnEditsOfTheDocument)
{
    settings->autoExtractEntities = true;
    settings->autoExtractMinWords = 1;
    ASSERT_TRUE(context().save());
    openDocument(QStringLiteral("Salt Road"), QString());
    DocumentEditorView* screen = window().documentEditor()->screen();
    ASSERT_TRUE(screen);
    screen->storyChecks()->setAutoCheckPause(100);
    QWidget* text = screen->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Mara waited at the gate."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractionBodies.size() == 1 && !screen->storyChecks()->isExtractingEntities(); }, 15000));

    library->editCurrentDocument(
        [](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Mara waited at the old gate.")); });
    EXPECT_FALSE(screen->storyChecks()->isAutoCheckPending());

    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->setAutoCheckPause(100);
    view->editor()->setSelectedRange({int(view->editor()->plainText().size()), 0});
    typeIn(view, QStringLiteral(" Then the rain came."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isAutoCheckPending() || extractionBodies.size() == 2; }, 5000));
    EXPECT_FALSE(screen->storyChecks()->isAutoCheckPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractionBodies.size() == 2 && !view->isExtractingEntities(); }, 15000));
    // Nothing to wait for: the check is that no further run starts, so the test lets the check
    // pause (100 ms) pass a few times.
    QTest::qWait(300);
    EXPECT_EQ(extractionBodies.size(), 2);
    EXPECT_TRUE(extractionBodies[1].contains(QStringLiteral("rain")));
}

// The first save of a document imported from DOCX, on a library of its own (no window of the
// application shows the view, and the document editor screen would save the import itself).
class EditorViewImportTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        library->createDocument(QStringLiteral("Imported"), true);
        library->editCurrentDocument([](WritingDocument& d) {
            d.content = AttributedString(QStringLiteral("Mara waited at the gate."));
            d.wasImportedFromDocX = true;
            d.needsInitialSave = true;
        });
        QObject::connect(library.get(), &DocumentManager::saveStatusChanged, library.get(),
                         [this] { statuses.push_back(library->saveStatus()); });
    }
    std::unique_ptr<EditorView> openView(std::function<QString()> folder)
    {
        EditorViewInputs inputs;
        inputs.library = library.get();
        inputs.documentsFolder = std::move(folder);
        inputs.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        auto view = std::make_unique<EditorView>(std::move(inputs));
        // After the view has heard of each change: how long its status fades to the new look.
        QObject::connect(library.get(), &DocumentManager::saveStatusChanged, view.get(), [this, shown = view.get()] {
            int duration = 0;
            for (auto* fade : shown->toolbar()->saveStatusView()->findChildren<QVariantAnimation*>(QStringLiteral("SaveStatusFade")))
                if (fade->state() == QAbstractAnimation::Running)
                    duration = fade->duration();
            fades.push_back(duration);
        });
        view->resize(900, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    std::unique_ptr<DocumentManager> library;
    std::vector<SaveStatus> statuses;
    std::vector<int> fades;
};

TEST_F(EditorViewImportTest, TheFileTakesTheFirstFreeNameOfItsStamp)
{
    const QString folder = root.filePath(QStringLiteral("names"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime when(QDate(2026, 3, 4), QTime(17, 6, 7));
    const auto touch = [&](const QString& name) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const auto named = [&] { return QFileInfo(EditorView::importedDocumentPath(folder, when)).fileName(); };
    EXPECT_EQ(named(), QStringLiteral("Imported Document 2026-03-04-170607.rtf"));
    touch(QStringLiteral("Imported Document 2026-03-04-170607 (1).rtf"));
    EXPECT_EQ(named(), QStringLiteral("Imported Document 2026-03-04-170607.rtf"));
    touch(QStringLiteral("Imported Document 2026-03-04-170607.rtf"));
    touch(QStringLiteral("Imported Document 2026-03-04-170607 (2).rtf"));
    EXPECT_EQ(named(), QStringLiteral("Imported Document 2026-03-04-170607 (3).rtf"));
}

// Shown once with an imported document, the view writes its text as RTF into the documents
// folder (next to a file of the same stamp, with the counter), clears the import flags, leaves
// the library's catalog alone and reports saving, imported and, 2 s later, the neutral state.
TEST_F(EditorViewImportTest, AnImportedDocumentIsWrittenOnceAsRtfIntoTheDocumentsFolder)
{
    const QString folder = root.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile taken(QDir(folder).filePath(QStringLiteral("Imported Document 2026-03-04-050607.rtf")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const auto catalog = library->documentCatalog().size();
    auto view = openView([folder] { return folder; });
    ASSERT_TRUE(test::pumpUntil([&] { return view->importedFilePath().has_value(); }));
    EXPECT_EQ(QFileInfo(*view->importedFilePath()).fileName(), QStringLiteral("Imported Document 2026-03-04-050607 (1).rtf"));
    QFile written(*view->importedFilePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto text = RtfReader::read(written.readAll());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string().trimmed(), QStringLiteral("Mara waited at the gate."));
    EXPECT_FALSE(library->currentDocument()->wasImportedFromDocX);
    EXPECT_FALSE(library->currentDocument()->needsInitialSave);
    EXPECT_EQ(library->documentCatalog().size(), catalog);
    EXPECT_EQ(library->saveStatus(), SaveStatus::imported);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2], SaveStatus::saving);
    EXPECT_TRUE(test::pumpUntil([&] { return library->saveStatus() == SaveStatus::idle; }, 4000));
    // Each change fades the toolbar's status to its new look: 0.2 s to saving and to imported,
    // 0.3 s back to the neutral state.
    EXPECT_EQ(fades, (std::vector<int>{200, 200, 300}));
    EXPECT_EQ(view->toolbar()->saveStatusView()->labelText(), QStringLiteral("Document"));

    // Shown again, the same view starts no second save.
    view->hide();
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(view->exportErrorAlert());
}

// With no documents folder the save fails: the "Export Error" alert names the reason, the status
// goes back to neutral and the document keeps its import flags for the next view.
TEST_F(EditorViewImportTest, WithoutADocumentsFolderTheAlertSaysSoAndTheFlagsStay)
{
    auto view = openView([] { return QString(); });
    ASSERT_TRUE(test::pumpUntil([&] { return view->exportErrorAlert() && view->exportErrorAlert()->isVisible(); }));
    QMessageBox* alert = view->exportErrorAlert();
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Export Error"));
    EXPECT_EQ(alert->text(), QStringLiteral("Failed to save imported document: Could not access documents directory"));
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("OK"));
    EXPECT_EQ(library->saveStatus(), SaveStatus::idle);
    EXPECT_FALSE(view->importedFilePath());
    EXPECT_TRUE(library->currentDocument()->wasImportedFromDocX);
    EXPECT_TRUE(library->currentDocument()->needsInitialSave);
    QTest::mouseClick(alert->buttons().front(), Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return !view->exportErrorAlert(); }));
}

TEST(DocXFile, HandsOverItsBytesUnchangedAsAWordDocument)
{
    QByteArray bytes("PK\x03\x04", 4);
    bytes += QByteArray(70000, '\0');
    const DocXFile file{bytes};
    EXPECT_EQ(file.exported(), bytes);
    EXPECT_EQ(DocXFile::contentType, QStringLiteral("org.openxmlformats.wordprocessingml.document"));
    EXPECT_EQ(DocXFile::suggestedFileName, QStringLiteral("Document.docx"));
    EXPECT_EQ(file.mimeData()->data(DocXFile::mimeType), bytes);
}

} // namespace editor_view_tests

using namespace editor_view_tests;

// "AI Settings" from the view's menu and from its panel, and "Settings" from the assistant sheet,
// open the preferences window, and the window takes input although the view (and the sheet) are
// window-modal over the main window.
TEST_F(EditorViewTest, AISettingsOpenAPreferencesWindowThatTakesInputOverTheView)
{
    const auto settingsWindow = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* page = qobject_cast<SettingsContainerView*>(top); page && page->isVisible())
                return page;
        return static_cast<SettingsContainerView*>(nullptr);
    };
    // A real click through the window system, which drops input to a window a modal one blocks.
    const auto clickAITab = [](SettingsContainerView* page) {
        QTabBar* bar = page->tabs()->tabBar();
        const int ai = page->tabs()->indexOf(page->tabs()->widget(1));
        const QPoint at = bar->mapTo(page, bar->tabRect(ai).center());
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    // Opened as any opening of it is, it takes a real click on another tab; then it is closed.
    const auto expectUsableOnTheAITab = [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return settingsWindow() != nullptr; }, 3000));
        SettingsContainerView* page = settingsWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        EXPECT_EQ(page->selectedTab(), SettingsTab::general);
        clickAITab(page);
        EXPECT_EQ(page->selectedTab(), SettingsTab::ai);
        page->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    openDocument(QStringLiteral("Salt Road"), QStringLiteral("Mara walked home."));
    EditorView* view = openSimpleEditor();
    ASSERT_TRUE(view);
    view->resize(1100, 760);

    view->toolbar()->aiSettingsAction()->trigger();
    ASSERT_NO_FATAL_FAILURE(expectUsableOnTheAITab());

    QTest::mouseClick(view->toolbar()->assistantButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->panel() && view->panel()->isVisible(); }, 3000));
    QTest::mouseClick(view->findChild<EditorAIPanelHeader*>()->settingsButton(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(expectUsableOnTheAITab());

    // Narrow, the open assistant becomes a sheet over the view; its "Settings" as well.
    view->resize(560, 760);
    QApplication::processEvents();
    ASSERT_FALSE(view->useSidePanelLayout());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->findChild<AIAssistantSheet*>() && view->findChild<AIAssistantSheet*>()->isVisible(); }, 3000));
    AIAssistantSheet* sheet = view->findChild<AIAssistantSheet*>();
    emit parts(sheet).optionsMenu()->aboutToShow();
    QAction* item = nullptr;
    for (QAction* action : parts(sheet).optionsMenu()->actions())
        if (action->text() == QStringLiteral("Settings"))
            item = action;
    ASSERT_TRUE(item);
    item->trigger();
    ASSERT_NO_FATAL_FAILURE(expectUsableOnTheAITab());
}
