// Series chat in the AI panel of the window the application builds, over a real store file, a
// library holding a three-book series saved as files and the SQLite paragraph index: a question
// typed while the window shows the series gets a cited reply, a citation opens its book at the
// passage, "Run Again" asks again, a book edited but not saved is named unavailable, "Quote
// Lookup" asks the on-device model (an Ollama server on 127.0.0.1) and is offered only while that
// model is available, the chat exports from the session header into the share sheet, and the
// provider notice shows. The provider is an OpenAI-compatible server on 127.0.0.1.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/keychain/KeychainService.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/ai/providers/ModelCache.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxes.h"
#include "theme/Appearance.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "app/ai/ChatSurfacePeers.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/AIPanelColumn.h"
#include "views/export/DataExportShareSheet.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace mirefell;
using mirefell::ai::LocalServerOnDeviceModel;
using mirefell::ai::ModelCache;

namespace series_chat_panel_tests {

// Wraps a reply in the smallest chat-completions body the tests need: one choice holding an
// assistant message. The same wrapper serves one-word routing answers and the JSON claims of a
// grounded answer, because both travel as plain message content.
QByteArray openAICompletion(const QString& content)
{
    const QJsonObject choice{
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}}},
        {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    // The token counts are fixed and don't follow the content, so no test should read a usage
    // figure as a measure of its reply.
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}},
                                     {QStringLiteral("usage"), QJsonObject{{QStringLiteral("prompt_tokens"), 40},
                                                                           {QStringLiteral("completion_tokens"), 8}}}})
        .toJson(QJsonDocument::Compact);
}

// The on-device counterpart of openAICompletion. Here the message sits at the top level instead of
// inside a choices array, and "done" marks the reply as complete in one piece.
QByteArray ollamaCompletion(const QString& content)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("model"), QStringLiteral("mistral")},
                                     {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                             {QStringLiteral("content"), content}}},
                                     {QStringLiteral("done"), true},
                                     {QStringLiteral("done_reason"), QStringLiteral("stop")}})
        .toJson(QJsonDocument::Compact);
}

// One string plays four parts: a line of the first book, the mark by which the provider's fallback
// recognises a grounded request, the text expected in the citation row, and the range expected to
// be selected. All four use this constant, so a change of wording stays consistent.
const QString maraPassage = QStringLiteral("Mara walked along the harbour wall.");

// Builds the whole application window for each test over files in the test's own folder, with
// scripted local servers standing in for both models. The accessors below reach the panel by
// searching the live window, so they are usable only after SetUp has opened it.
class SeriesChatPanelTest : public test::LibraryFolderTest {
protected:
    // The order matters: shared services first, then the provider script, the library and store,
    // the saved books, and the window last. A failed ASSERT here makes GoogleTest skip the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Appearance::shared().apply();
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
        defaults = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        // The shared slot gets a raw pointer to a cache this fixture owns, so TearDown has to
        // clear it before the members are destroyed.
        ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);

        // The provider: the library-task question, the series routing word, the grounded answer.
        server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
        // Sorts requests by what their body contains, and the first match wins. The routing prompt
        // is tested before the passage, so a body holding both would count as routing. A typed
        // series question therefore meets "writing", then "SEARCH", then the claims JSON, while a
        // request that matches neither text gets "writing".
        server.setFallback([this](const test::RecordedRequest& request) {
            const QString body = QString::fromUtf8(request.body);
            if (body.contains(QStringLiteral("Reply with exactly SEARCH or CHAT.")))
                return test::ScriptedResponse::json(openAICompletion(QStringLiteral("SEARCH")));
            if (body.contains(maraPassage)) {
                // Only requests carrying the passage are counted, so the counter shows whether
                // retrieved text reached the provider and ignores routing traffic.
                ++groundedRequests;
                // The claim cites source 1, which the panel is expected to render as the text
                // followed by "[1]".
                return test::ScriptedResponse::json(openAICompletion(QStringLiteral(
                    R"({"claims":[{"kind":"supported","text":"Mara walks the harbour wall.","sources":[1]}]})")));
            }
            return test::ScriptedResponse::json(openAICompletion(QStringLiteral("writing")));
        });

        library = std::make_unique<DocumentManager>(libraryOptions());
        // With auto-save off, text typed into a book stays unsaved until a test saves it, which
        // the unavailable-book test depends on.
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(
            modelSchema(), store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        index = std::make_unique<SqliteParagraphIndex>(root.filePath(QStringLiteral("cache/ParagraphSearch.sqlite")));
        // The library holds the index before the first call to book(), so it is in place for every
        // save that follows.
        library->setParagraphIndex(index.get());

        // The provider choice lives in the store as a record, not in Settings. The provider notice
        // test fetches this record again to change it.
        auto* ai = context().create<AISettings>();
        ai->setProvider(AIProviderType::openAICompatibleLocal);
        ai->openAICompatibleLocalEndpoint = server.baseAddress();
        // The id has to match the one the scripted /v1/models route lists.
        ai->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        // Without generated titles no extra title request reaches the server, and the first test
        // can expect the question itself as the session title.
        ai->autoGenerateTitles = false;

        // Must exist before book() runs, since each book's record takes the series id from it.
        series = context().create<WritingSeries>(QStringLiteral("Harbour Cycle"));
        // Neither this text nor the next book's contains the passage about Mara, so a grounded
        // request can only have got it from "Harbour Lights".
        book(QStringLiteral("Sea Glass"), 2, QStringLiteral("Chapter 1\nThe sea glass lay on the shore at dawn.\nThe gulls cried."));
        book(QStringLiteral("Storm Season"), 3, QStringLiteral("Chapter 1\nThe storm broke over the bay.\nNobody slept."));
        // Saved last, so it stays the library's open document.
        harbourText = QStringLiteral("Chapter 1\n") + maraPassage + QStringLiteral("\nThe lanterns swayed.");
        harbour = book(QStringLiteral("Harbour Lights"), 1, harbourText);
        // One save covers the settings, the series and the records that book() changed, before the
        // window is built over the same store.
        ASSERT_TRUE(context().save());

        // A popup left open by an earlier test would be taken for the options menu, because the
        // menu helpers act on whichever popup is active.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->setParagraphIndex(index.get());
        window().resize(1400, 900);
        window().show();
        // The keyboard shortcut and the typed questions are delivered as key events, so the window
        // is made active and exposed before any are sent.
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));

        // The window shows the series and no book; the panel opens by its shortcut.
        state().handleNavigation(NavigationDestination::series(series->id()));
        ASSERT_TRUE(test::pumpUntil([&] { return state().currentMirefellSeriesId() == series->id(); }, 5000));
        QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        // The column may not exist until the shortcut has been handled, so the condition tests the
        // pointer before asking for visibility.
        ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn() && aiColumn()->isVisible(); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat().model().isLoadingModels(); }, 5000));
        // "Harbour Lights" is still the library's open document here. Waiting for a series id
        // together with an empty document id ensures that the first question is asked from the
        // series and not from that book.
        ASSERT_TRUE(test::pumpUntil([&] { return panel().inputs().seriesId == series->id() && !panel().inputs().documentId; }));
    }

    // Takes things down in the reverse of their dependence: dialogs, then the window, then the
    // shared services. The library, store and index go last, with the fixture's members.
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        shell.reset();
        // Runs pending deleteLater() calls now, while the library, the store and the index that
        // the deleted widgets may refer to are still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // These slots outlive the test. Left set, the next test would find this one's on-device
        // model, a pointer to a destroyed cache, or its secrets.
        OnDeviceModel::setShared(nullptr);
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
        QApplication::processEvents();
    }

    // A saved book of the series at `order`.
    WritingDocument book(const QString& title, int order, const QString& text)
    {
        // The steps work on the library's current document: the new book becomes current, gets its
        // text, is marked modified and is saved. Each call therefore changes which book is open,
        // and the last book made stays open.
        library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
        // waitFor runs an event loop until the save coroutine finishes, so the lines below see the
        // finished save.
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        const WritingDocument saved = *library->currentDocument();
        Manuscript* record = nullptr;
        const auto records = context().fetch<Manuscript>();
        // Looks for a record that already belongs to this document before making one, so that a
        // book never ends up with two. Ids are compared in their canonical text form, the form
        // stored in the record.
        for (Manuscript* m : *records)
            if (m->documentId() == Uuid::canonical(saved.id))
                record = m;
        if (!record) {
            record = context().create<Manuscript>(title);
            record->documentId = Uuid::canonical(saved.id);
        }
        // Set on a found record and on a new one alike. The change stays in the context until
        // SetUp saves it, so a call from elsewhere needs its own save.
        record->seriesId = series->id();
        record->seriesOrder = order;
        return saved;
    }

    MainWindow& window() { return shell->window(); }
    // The window in both appearances, saved to MIREFELL_SHOTS_DIR for looking at (else to a
    // scratch folder, so the grabs still run), then back to light.
    void saveShots(const QString& name)
    {
        // Removes its folder when the function returns, so pictures written there vanish while
        // those in a named folder stay.
        QTemporaryDir scratch;
        QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
        if (shots.isEmpty())
            shots = scratch.path();
        // Each call writes two files: "series-chat-cited" gives series-chat-cited-light.png and
        // series-chat-cited-dark.png.
        for (const char* mode : {"light", "dark"}) {
            Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
            QApplication::processEvents();
            // Gives the window time to restyle and repaint before it is grabbed.
            QTest::qWait(150);
            EXPECT_TRUE(window().grab().save(shots + QStringLiteral("/%1-%2.png").arg(name, QLatin1String(mode))));
        }
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
        QApplication::processEvents();
    }
    MainWindowState& state() { return *window().appState(); }
    store::ModelContext& context() { return container->mainContext(); }
    // Null until the panel has been opened. panel() and the chat helpers built on it dereference
    // the result unchecked, which is why SetUp waits for the column first.
    AIPanelColumn* aiColumn() { return window().findChild<AIPanelColumn*>(); }
    AISidePanelContent& panel() { return *aiColumn()->panel(); }
    AIChatCoordinator& chat() { return window().findChild<MainAIChatState*>()->aiChat(); }
    AIAssistantViewModel& model() { return chat().model(); }
    // Null while the window shows no document editor, as in the series view the tests start from.
    // Conditions that wait for a book must test it before using it.
    DocumentEditorView* screen()
    {
        auto* editor = window().shell()->content()->documentEditor();
        return editor ? editor->screen() : nullptr;
    }

    // Sends real key events to the input field, so the question takes the same path as one typed
    // by hand. It returns without waiting for a reply, and callers follow it with waitIdle().
    void typeAndSend(const QString& text)
    {
        parts(panel()).inputField()->setFocus();
        QTest::keyClicks(parts(panel()).inputField(), text);
        QTest::keyClick(parts(panel()).inputField(), Qt::Key_Return);
    }
    bool waitIdle(int ms = 15000)
    {
        return test::pumpUntil([&] { return !chat().isBusy(); }, ms);
    }
    // The last message of the active window, whatever its role. It is the reply only once the chat
    // is idle and the question was answered.
    ChatMessage* lastReply()
    {
        const auto& messages = model().activeMessageWindow().messages;
        return messages.empty() ? nullptr : messages.back();
    }
    // The newest citations view. After "Run Again" this is a different view from the one whose
    // button was clicked, so fetch it again instead of keeping an old pointer.
    SeriesAnswerCitationsView* lastCitations()
    {
        const auto views = parts(panel()).seriesCitations();
        return views.empty() ? nullptr : views.back();
    }

    // Opens the series options menu with a click and hands it to `act` while it is up.
    void withOptionsMenu(const std::function<void(QMenu&)>& act)
    {
        bool acted = false;
        // Scheduled before the click, because showing a menu can block inside the click in the
        // menu's own event loop, where a timer still fires. If no popup is up after 100 ms,
        // `acted` stays false and the wait below fails.
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu) {
                act(*menu);
                acted = true;
                // An action that picks an item has already closed the menu, while one that only
                // reads the titles leaves it open. Closing it here lets the blocked click return.
                if (menu->isVisible())
                    menu->close();
            }
        });
        QTest::mouseClick(parts(panel()).seriesProviderRow()->optionsButton(), Qt::LeftButton);
        ASSERT_TRUE(test::pumpUntil([&] { return acted; }, 2000));
        ASSERT_TRUE(acted);
    }
    // Keeps the menu's order and leaves out separators, so comparing the list also checks the
    // order of the items.
    static QStringList titles(QMenu& menu)
    {
        QStringList names;
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                names << action->text();
        return names;
    }
    // Picks a menu item: highlighted, then Return, as the author would.
    static void choose(QMenu& menu, const QString& title)
    {
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions())
            if (action->text() == title)
                chosen = action;
        // A failed ASSERT returns from this helper only. The calling test carries on, marked as
        // failed.
        ASSERT_TRUE(chosen) << title.toStdString();
        ASSERT_TRUE(chosen->isEnabled());
        menu.setActiveAction(chosen);
        QTest::keyClick(&menu, Qt::Key_Return);
    }

    // The on-device model: an Ollama server on 127.0.0.1 that keeps passages while `affirms`.
    void useOnDeviceModel()
    {
        // The server lists the model with its tag, "mistral:latest", while the choice below names
        // plain "mistral". The probe at the end must accept the two as the same model.
        device.route(QStringLiteral("/api/tags"), test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
        device.setFallback([this](const test::RecordedRequest& request) {
            const QString body = QString::fromUtf8(request.body);
            // Tells the comparison request from the evidence request by a phrase in its prompt.
            // The comparison always finds nothing, so only the evidence answer varies.
            if (body.contains(QStringLiteral("Never select passages that agree")))
                return test::ScriptedResponse::json(ollamaCompletion(QStringLiteral(R"({"comparison":"none","passageIDs":[]})")));
            // `affirms` is read when the request arrives, not when the script is set up, so a test
            // can change the verdict between questions. True keeps passage 1 as direct evidence,
            // false keeps none.
            return test::ScriptedResponse::json(ollamaCompletion(
                affirms ? QStringLiteral(R"({"evidenceAssessment":"direct","hasDirectEvidence":true,"passageIDs":[1]})")
                        : QStringLiteral(R"({"evidenceAssessment":"none","hasDirectEvidence":false,"passageIDs":[]})")));
        });
        auto onDevice = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
            LocalServerOnDeviceModel::ServerKind::ollama, device.baseAddress(), QStringLiteral("mistral")});
        onDevice->setProbeTimeout(0.5);
        onDevice->setRequestTimeout(5);
        // Installed before the probe, which goes through the shared slot. The probe is awaited so
        // that availability is already settled when a test opens the menu.
        OnDeviceModel::setShared(onDevice);
        ASSERT_EQ(QCoro::waitFor(OnDeviceModel::shared().probeAvailability()), OnDeviceAvailability::available);
    }

    // Members are destroyed in reverse order, so the servers declared first outlive everything
    // that talks to them.
    test::LocalHttpServer server;
    test::LocalHttpServer device;
    bool affirms = true;
    int groundedRequests = 0;
    std::unique_ptr<Settings> defaults;
    // Built over *defaults, so it has to stay declared after it and be destroyed before it.
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<SqliteParagraphIndex> index;
    std::unique_ptr<ApplicationWindow> shell;
    // Created by the store's context and held here only as a plain pointer, so it is valid no
    // longer than the container.
    WritingSeries* series = nullptr;
    // The value returned when the first book was saved. The tests use its id to recognise the book
    // in the library and in destinations.
    WritingDocument harbour;
    QString harbourText;
};

// Follows one question from typing to the selected passage in the book. The later steps build on
// the two messages and the citation left by the first, so their order can't be changed freely.
TEST_F(SeriesChatPanelTest, ASeriesQuestionGetsACitedReplyThatRunsAgainAndOpensItsBookAtThePassage)
{
    // The series road shows the provider row in place of the book's provider label.
    SeriesProviderRow* row = parts(panel()).seriesProviderRow();
    ASSERT_TRUE(row);
    EXPECT_TRUE(test::pumpUntil([&] { return row->isVisible(); }, 2000));
    EXPECT_FALSE(parts(panel()).providerLabel()->isVisible());
    EXPECT_EQ(row->providerLabel()->text(), model().chatProviderLabel());
    // The label is its symbol and text alone, without a tooltip.
    for (const QWidget* part : row->providerLabel()->findChildren<QWidget*>())
        EXPECT_TRUE(part->toolTip().isEmpty()) << part->toolTip().toStdString();
    EXPECT_FALSE(row->optionsCaption()->isVisible());

    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(lastReply());
    // The provider sent the claim text and `sources: [1]` as JSON. The reply shown is the text and
    // the marker joined, so this also checks that the JSON was parsed and not displayed raw.
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
    EXPECT_FALSE(chat().failedText());
    EXPECT_EQ(model().currentSession()->title(), QStringLiteral("Who is Mara in the series?"));

    ASSERT_TRUE(test::pumpUntil([&] { return lastCitations() != nullptr; }, 3000));
    SeriesAnswerCitationsView* citations = lastCitations();
    EXPECT_FALSE(citations->searchLabel()->isVisible()); // no book attached
    ASSERT_EQ(citations->rows().size(), 1u);
    SeriesCitationRow* cited = citations->rows()[0];
    EXPECT_EQ(cited->citation().title, QStringLiteral("Harbour Lights"));
    // The citation row appears before its source has been checked, so the optional must be filled
    // before the next line reads it.
    ASSERT_TRUE(test::pumpUntil([&] { return cited->resolution().has_value(); }, 5000));
    EXPECT_EQ(cited->resolution()->kind, SeriesCitationResolution::Kind::current);
    // The marker, the book title and the heading the passage stands under, with no status added
    // because the source is current.
    EXPECT_EQ(cited->displayedText(), QStringLiteral("[1] Harbour Lights · Chapter 1"));
    EXPECT_TRUE(cited->openButton()->isVisible());
    EXPECT_TRUE(cited->openButton()->isEnabled());
    EXPECT_EQ(cited->passageLabel()->text(), maraPassage);
    EXPECT_TRUE(citations->runAgainButton()->isEnabled());
    EXPECT_EQ(citations->runAgainButton()->text(), "Run Again");
    EXPECT_TRUE(citations->runAgainButton()->icon().isNull()); // a plain titled button

    // The cited reply and the provider row in both appearances.
    saveShots(QStringLiteral("series-chat-cited"));

    // "Run Again" asks the same question with series search forced: a second cited reply.
    const int before = groundedRequests;
    const auto sentBefore = server.requestsTo(QStringLiteral("/v1/chat/completions")).size();
    QTest::mouseClick(citations->runAgainButton(), Qt::LeftButton);
    // Four messages are two questions and two replies. The streaming check is needed as well,
    // since the fourth message may be there before its text is complete.
    ASSERT_TRUE(test::pumpUntil([&] { return model().activeMessageWindow().messages.size() == 4u && !model().isStreaming(); }));
    // Together with the total below, which also rises by one, this shows that the grounded request
    // was the only one sent.
    EXPECT_EQ(groundedRequests, before + 1);
    // Forced: no routing question this time.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/chat/completions")).size(), sentBefore + 1);
    EXPECT_EQ(model().activeMessageWindow().messages[2]->content(), QStringLiteral("Who is Mara in the series?"));
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));

    // Opening the citation shows the book in Write with the passage selected.
    ASSERT_TRUE(test::pumpUntil([&] {
        auto* view = lastCitations();
        return view && view->rows().size() == 1u && view->rows()[0]->openButton()->isVisible();
    }, 5000));
    QTest::mouseClick(lastCitations()->rows()[0]->openButton(), Qt::LeftButton);
    // "Chapter 1" and its line break take 10 characters and the passage has 35, so the expected
    // selection is TextRange{10, 35}.
    const int at = int(harbourText.indexOf(maraPassage));
    // Opening the book is asynchronous, and each condition guards the next: the library's document
    // must have changed and the editor must exist before the selection is read.
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->id == harbour.id && screen()
            && screen()->editor()->selectedRange() == TextRange{at, int(maraPassage.size())};
    }, 8000));
    EXPECT_EQ(state().selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(harbour.id)));
}

// "Run Again" searches the shared index of saved books even through a chat that was not handed
// one of its own: the one the library holds.
TEST_F(SeriesChatPanelTest, RunAgainSearchesTheSharedIndexWhateverTheChatWasHanded)
{
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return lastCitations() && lastCitations()->runAgainButton()->isEnabled(); }, 3000));
    // Taken away only after the first answer, so that reply came from the normal path and just the
    // repeated search has to manage without it.
    chat().setParagraphIndex(nullptr);
    const int before = groundedRequests;
    QTest::mouseClick(lastCitations()->runAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return model().activeMessageWindow().messages.size() == 4u && !model().isStreaming(); }));
    // A rise of one means the passage was retrieved again. Without an index the request would not
    // have carried it.
    EXPECT_EQ(groundedRequests, before + 1);
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
    chat().setParagraphIndex(index.get());
}

TEST_F(SeriesChatPanelTest, ABookEditedButNotSavedIsNamedUnavailable)
{
    // In the book's own chat a series question is handed to series chat.
    state().handleNavigation(NavigationDestination::manuscriptWorkspace(Uuid::canonical(harbour.id)));
    // Library, editor and panel each follow the navigation in their own time. Until the panel's
    // document id has changed too, a question could still be asked from the series view.
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->id == harbour.id && screen()
            && screen()->editorScopeID().contains(Uuid::canonical(harbour.id))
            && panel().inputs().documentId == Uuid::canonical(harbour.id);
    }, 8000));
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
    ASSERT_TRUE(test::pumpUntil([&] {
        auto* view = lastCitations();
        return view && view->rows().size() == 1u && view->rows()[0]->resolution().has_value();
    }, 5000));
    SeriesAnswerCitationsView* citations = lastCitations();
    EXPECT_TRUE(citations->searchLabel()->isVisible()); // a book is attached
    // Kept from before the edit on purpose: the checks below expect this same row to change in
    // place, without a new reply.
    SeriesCitationRow* cited = citations->rows()[0];
    EXPECT_EQ(cited->resolution()->kind, SeriesCitationResolution::Kind::current);

    // Typed into the book and not saved: its row can no longer be checked.
    QWidget* text = screen()->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Storm. "));
    // The edit has to reach the library before the row can be judged against it, so the two waits
    // are separate and a failure shows which step stopped.
    ASSERT_TRUE(test::pumpUntil([&] { return library->hasUnsavedChanges(); }, 5000));
    // The optional is tested on every pass because it may be empty while the source is being
    // checked again.
    ASSERT_TRUE(test::pumpUntil([&] { return cited->resolution().has_value()
                                              && cited->resolution()->kind == SeriesCitationResolution::Kind::unavailable; }, 5000));
    EXPECT_EQ(cited->displayedText(), QStringLiteral("[1] Harbour Lights · Chapter 1 · Source unavailable"));
    EXPECT_FALSE(cited->openButton()->isVisible());

    // Asked again, the search leaves that book out and says so.
    QTest::mouseClick(citations->runAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return model().activeMessageWindow().messages.size() == 4u && !model().isStreaming(); }));
    // Only the ending is fixed, so the answer before it may vary. One title is listed because the
    // other two books have no unsaved text.
    EXPECT_TRUE(lastReply()->content().endsWith(QStringLiteral("Unavailable for this answer: Harbour Lights.")))
        << lastReply()->content().toStdString();
}

TEST_F(SeriesChatPanelTest, QuoteLookupIsOfferedWhileTheOnDeviceModelIsAvailableAndAnswersFromIt)
{
    // No on-device model: the menu offers only the forced search.
    withOptionsMenu([&](QMenu& menu) { EXPECT_EQ(titles(menu), QStringList{QStringLiteral("Force Series Search")}); });

    useOnDeviceModel();
    withOptionsMenu([&](QMenu& menu) {
        EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("Force Series Search"), QStringLiteral("Quote Lookup")}));
        choose(menu, QStringLiteral("Quote Lookup"));
    });
    EXPECT_TRUE(model().seriesQuoteLookup());
    // Picking an item closes the menu, so the second option needs the menu opened again.
    withOptionsMenu([&](QMenu& menu) { choose(menu, QStringLiteral("Force Series Search")); });
    EXPECT_TRUE(model().forceSeriesSearch());
    SeriesProviderRow* row = parts(panel()).seriesProviderRow();
    EXPECT_TRUE(row->optionsCaption()->isVisible());
    // The caption puts "Quote Lookup" first although the menu lists it second, and the options
    // were switched on in that same order.
    EXPECT_EQ(row->optionsCaption()->text(), QStringLiteral("Quote Lookup · Force Series Search"));

    // The on-device model keeps the passage, then finds nothing; the provider writes nothing.
    struct Case {
        bool affirms;
        QString reply;
        std::size_t citations;
    };
    // Traced through the scripted model: true keeps passage 1 and gives one citation, while false
    // keeps none and gives the fixed "don’t establish" reply with no citation.
    const std::vector<Case> cases = {
        {true, QStringLiteral("Manuscript evidence"), 1u},
        {false, QStringLiteral("The retrieved passages don’t establish the answer."), 0u},
    };
    const int grounded = groundedRequests;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        // Must be set before the question is sent, because the server reads it while answering.
        affirms = c.affirms;
        typeAndSend(QStringLiteral("Did Mara walk along the harbour wall?"));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(lastReply());
        EXPECT_EQ(lastReply()->content(), c.reply);
        EXPECT_EQ(lastReply()->model(), QStringLiteral("On-Device Model"));
        ASSERT_TRUE(lastReply()->seriesAnswerSources());
        EXPECT_EQ(lastReply()->seriesAnswerSources()->citations.size(), c.citations);
        // An answer without evidence still gets a citations view, only with no rows. Since the
        // first case has one row and the second none, the wait can't be met by the earlier view.
        ASSERT_TRUE(test::pumpUntil([&] { return lastCitations() && lastCitations()->rows().size() == c.citations; }, 3000));
    }
    // Unchanged across both questions, so no passage text went to the provider.
    EXPECT_EQ(groundedRequests, grounded);
    // A lower bound over the two questions, so that extra requests to the on-device model don't
    // break the test.
    EXPECT_GE(device.requestCount(QStringLiteral("/api/chat")), 4);

    // The model goes away while the lookup is on: the option stays offered so it can be switched
    // off, and a question ends with the on-device model's unavailable text.
    OnDeviceModel::setShared(nullptr);
    withOptionsMenu([&](QMenu& menu) { EXPECT_TRUE(titles(menu).contains(QStringLiteral("Quote Lookup"))); });
    // Taken before the failing question, to show afterwards that it was not added.
    const auto count = model().activeMessageWindow().messages.size();
    typeAndSend(QStringLiteral("Did Mara walk along the harbour wall?"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(model().errorMessage(), QStringLiteral("On-Device Model is unavailable on this device."));
    EXPECT_EQ(chat().failedText(), QStringLiteral("Did Mara walk along the harbour wall?"));
    // The question is kept to be sent again, not added to the chat.
    EXPECT_EQ(model().activeMessageWindow().messages.size(), count);
    // The model already holds the error at this point, and the label is given time to catch up
    // with it.
    ASSERT_TRUE(test::pumpUntil([&] {
        return parts(panel()).chatErrorLabel()->isVisible()
            && parts(panel()).chatErrorLabel()->text() == QStringLiteral("On-Device Model is unavailable on this device.");
    }));
    EXPECT_TRUE(parts(panel()).chatErrorLabel()->isVisible());
    EXPECT_EQ(parts(panel()).chatErrorLabel()->text(), QStringLiteral("On-Device Model is unavailable on this device."));
    saveShots(QStringLiteral("series-chat-error"));

    // Switched off, the option is no longer offered.
    withOptionsMenu([&](QMenu& menu) { choose(menu, QStringLiteral("Quote Lookup")); });
    EXPECT_FALSE(model().seriesQuoteLookup());
    withOptionsMenu([&](QMenu& menu) { EXPECT_FALSE(titles(menu).contains(QStringLiteral("Quote Lookup"))); });
}

TEST_F(SeriesChatPanelTest, TheChatExportsFromTheSessionHeaderIntoTheShareSheet)
{
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    ASSERT_TRUE(waitIdle());

    // Goes through the session menu and the export dialog, then clicks the button whose text
    // equals `choice`. It uses the same timer-before-click pattern as withOptionsMenu, and a
    // failed ASSERT leaves only this lambda.
    const auto exportAs = [&](const QString& choice) {
        bool acted = false;
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            choose(*menu, QStringLiteral("Export"));
            acted = true;
        });
        QTest::mouseClick(parts(panel()).sessionMenuButton(), Qt::LeftButton);
        ASSERT_TRUE(test::pumpUntil([&] { return acted && parts(panel()).exportOptions(); }, 3000));
        QMessageBox* options = parts(panel()).exportOptions();
        EXPECT_EQ(options->text(), QStringLiteral("Export Chat"));
        QStringList buttons;
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : options->buttons()) {
            buttons << button->text();
            if (button->text() == choice)
                chosen = button;
        }
        EXPECT_TRUE(buttons.contains(QStringLiteral("Export as Markdown")) && buttons.contains(QStringLiteral("Export as JSON"))
                    && buttons.contains(QStringLiteral("Cancel")));
        ASSERT_TRUE(chosen);
        QTest::mouseClick(chosen, Qt::LeftButton);
        // Lets work queued by the button click run before returning. Without it, the check that
        // Cancel produced no sheet could pass merely by looking too early.
        test::runQueuedWork();
    };

    // Cancel exports nothing.
    exportAs(QStringLiteral("Cancel"));
    EXPECT_FALSE(parts(panel()).shareSheet());

    exportAs(QStringLiteral("Export as Markdown"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).shareSheet() && parts(panel()).shareSheet()->isVisible(); }, 3000));
    DataExportShareSheet* sheet = parts(panel()).shareSheet();
    ASSERT_TRUE(sheet->path());
    // The panel and the sheet must name the same file, and the reveal check further down relies on
    // the panel's copy.
    EXPECT_EQ(panel().exportURL(), sheet->path());
    EXPECT_TRUE(sheet->path()->endsWith(QStringLiteral(".md")));
    // Reads the file from disk, so the export is shown to have been written with both the question
    // and the reply, and not just named.
    QFile file(*sheet->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Who is Mara in the series?")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mara walks the harbour wall. [1]")));

    // The library's share sheet: "Copy Path" puts the path, not a URL, on the clipboard and
    // closes the sheet; "Show in File Manager" shows that file and closes it too.
    // It names the file by its last path component alone.
    auto* name = sheet->findChild<QLabel*>(QStringLiteral("exportName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QFileInfo(*sheet->path()).fileName());
    QTest::mouseClick(sheet->copyPathButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *sheet->path());
    EXPECT_FALSE(sheet->isVisible());

    exportAs(QStringLiteral("Export as JSON"));
    ASSERT_TRUE(test::pumpUntil([&] { return parts(panel()).shareSheet() && parts(panel()).shareSheet()->isVisible(); }, 3000));
    ASSERT_TRUE(parts(panel()).shareSheet()->path());
    EXPECT_TRUE(parts(panel()).shareSheet()->path()->endsWith(QStringLiteral(".json")));
    QString revealed;
    // Replaces the step that would open a file manager with one that records the path. The lambda
    // refers to a local variable, so it is removed directly after the click and before that
    // variable goes out of scope.
    DataExportShareSheet::setRevealerForTesting([&](const QString& path) { revealed = path; });
    QTest::mouseClick(parts(panel()).shareSheet()->revealButton(), Qt::LeftButton);
    DataExportShareSheet::setRevealerForTesting({});
    EXPECT_EQ(revealed, *panel().exportURL());
    EXPECT_FALSE(parts(panel()).shareSheet()->isVisible());
}

TEST_F(SeriesChatPanelTest, TheProviderNoticeNamesTheProviderAndWhyForSixSeconds)
{
    // The on-device model is preferred but missing: the provider answers and says why.
    context().fetch<AISettings>()->front()->preferConfiguredChatProvider = false;
    ASSERT_TRUE(context().save());
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    ASSERT_TRUE(waitIdle());
    // Asserted first because the lines below read the destination through this optional.
    ASSERT_TRUE(model().chatProviderNotice());
    ChatProviderToast* toast = parts(panel()).providerToast();
    // The toast widget exists from the start, but its banner is null until a notice is shown.
    ASSERT_TRUE(test::pumpUntil([&] { return toast->banner() != nullptr; }, 2000));
    EXPECT_TRUE(toast->isVisible());
    // The provider's name is taken from the notice itself, so this checks that banner and model
    // agree without repeating the name here.
    EXPECT_EQ(toast->banner()->outcome().title, QStringLiteral("Using ") + model().chatProviderNotice()->destination);
    EXPECT_EQ(toast->banner()->outcome().message, QStringLiteral("On-Device Model is unavailable on this device."));

    saveShots(QStringLiteral("series-chat-notice"));

    // It goes by itself after six seconds; the close button takes it at once.
    ASSERT_TRUE(test::pumpUntil([&] { return !model().chatProviderNotice(); }, ChatProviderToast::displayMilliseconds + 2000));
    EXPECT_FALSE(toast->isVisible());
    // Asking again raises a fresh notice, since the first has expired and the close button needs a
    // banner to act on.
    typeAndSend(QStringLiteral("Who is Mara in the series?"));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(test::pumpUntil([&] { return toast->banner() != nullptr; }, 2000));
    QTest::mouseClick(toast->banner()->dismissButton(), Qt::LeftButton);
    // Checked without pumping events, so the click itself must clear the notice and hide the
    // toast.
    EXPECT_FALSE(model().chatProviderNotice());
    EXPECT_FALSE(toast->isVisible());
}

} // namespace series_chat_panel_tests

using namespace series_chat_panel_tests;
