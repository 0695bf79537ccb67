#include "platform/Clock.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/PendingEditorContentSyncQuery.h"
#include "services/library/WriteTurnGate.h"
#include "services/windows/DocumentPopOutWindowRegistry.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "services/library/RevisionRestorer.h"
#include "services/library/LibraryDocumentBinding.h"
#include "services/library/LibrarySaveAs.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/OpenDocumentRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using test::awaitResult;
using test::pumpUntil;

namespace document_window_session_tests {

class WindowSessionTest : public test::LibraryTest {
protected:
    // A library whose writes the test controls: each write is counted, waits for the gate
    // when `holdWrites` is set, and fails for the titles in `failingTitles`.
    std::unique_ptr<DocumentManager> controlledLibrary()
    {
        DocumentManager::Options options = libraryOptions();
        options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
        options.persistenceOverride = [this](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> {
            ++writes;
            writtenTexts << d.content.string();
            if (holdWrites)
                co_await qCoro(&gate, &WriteTurnGate::opened);
            if (failingTitles.contains(d.title))
                co_return Unexpected(LibraryError::other(QStringLiteral("The disk is full.")));
            co_return d;
        };
        return std::make_unique<DocumentManager>(std::move(options));
    }

    static WritingDocument draft(const QString& title, const QString& text)
    {
        return WritingDocument(AttributedString(text), title);
    }

    WriteTurnGate gate; // holds writes until the test opens it
    bool holdWrites = false;
    QStringList failingTitles;
    int writes = 0;
    QStringList writtenTexts;
};

// An editor that holds typed text back until it is asked to publish it.
struct HoldingEditor {
    HoldingEditor(DocumentWindowSession& session, QString heldText) : session(session), held(std::move(heldText))
    {
        connection = CommandCenter::shared().observe(
            CommandNames::queryPendingEditorContentSync, &session, [this](const CommandNotification& n) {
                auto* query = qobject_cast<PendingEditorContentSyncQuery*>(n.object.value<QObject*>());
                if (!query || query->scopeID() != this->session.editorScopeID() || !held)
                    return;
                if (query->flush() && publishes) {
                    this->session.setDocumentContent(AttributedString(*held));
                    this->session.markDocumentModified();
                    held.reset();
                }
                if (held)
                    query->reportPendingSync();
            });
    }
    ~HoldingEditor() { CommandCenter::removeObserver(connection); }
    DocumentWindowSession& session;
    std::optional<QString> held;
    bool publishes = true;
    QMetaObject::Connection connection;
};

} // namespace document_window_session_tests

using namespace document_window_session_tests;

// The fault mended: with autosave off, typing during a manual save's write makes the save write
// again (it used to cancel itself and stay at "saving").
TEST_F(WindowSessionTest, AManualSaveDuringWhichTheAuthorTypesWritesAgainAndEndsSaved)
{
    auto library = controlledLibrary();
    library->setAutoSaveEnabled(false);
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("One")), library.get());
    session.markDocumentModified();
    holdWrites = true;
    session.manualSave();
    ASSERT_TRUE(pumpUntil([&] { return writes == 1; }));
    EXPECT_EQ(session.saveStatus(), SaveStatus::saving);
    session.setDocumentContent(AttributedString(QStringLiteral("One two")));
    session.markDocumentModified();
    holdWrites = false;
    emit gate.opened();
    ASSERT_TRUE(pumpUntil([&] { return session.saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(writtenTexts.last(), QStringLiteral("One two"));
    EXPECT_FALSE(session.hasUnsavedChanges());
    EXPECT_FALSE(session.hasSaveTask());
}

// Steady typing in a pop-out window is saved while it goes on: a change neither puts the
// autosave off past one delay nor cancels a write under way.
TEST_F(WindowSessionTest, SteadyTypingIsAutosavedWhileItGoesOn)
{
    auto library = controlledLibrary();
    library->setAutoSaveEnabled(true);
    library->setAutoSaveInterval(1.0);
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("One")), library.get());
    QString text = QStringLiteral("One");
    QElapsedTimer typing;
    typing.start();
    // A word every 100 ms for four and a half seconds (the delay is at least one second), with
    // no pause as long as the delay: before, no save came until the typing stopped.
    while (typing.elapsed() < 4500) {
        text += QStringLiteral(" word");
        session.setDocumentContent(AttributedString(text));
        session.markDocumentModified();
        QTest::qWait(100); // the author types on at this pace: the time is what is tested
    }
    EXPECT_GE(writes, 3);
    ASSERT_TRUE(pumpUntil([&] { return !session.hasUnsavedChanges(); }));
    EXPECT_EQ(writtenTexts.last(), text);
}

// The fault mended: a manual save publishes the editor's held-back typing before it writes.
TEST_F(WindowSessionTest, AManualSaveWritesTheTextTheEditorStillHeld)
{
    auto library = make();
    library->setAutoSaveEnabled(false);
    DocumentWindowSession session(draft(QStringLiteral("Held"), QStringLiteral("Start")), library.get());
    HoldingEditor editor(session, QStringLiteral("Start and the last keystrokes"));
    session.manualSave();
    ASSERT_TRUE(pumpUntil([&] { return session.saveStatus() == SaveStatus::saved; }));
    const auto saved = library->document(Uuid::canonical(session.document().id));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->content.string(), QStringLiteral("Start and the last keystrokes"));
}

TEST_F(WindowSessionTest, AFailedSaveKeepsTheEditsSaysWhyAndStaysInSightUntilASaveGoesThrough)
{
    auto library = controlledLibrary();
    library->setAutoSaveEnabled(false);
    failingTitles << QStringLiteral("Draft");
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("Words")), library.get());
    session.markDocumentModified();
    EXPECT_FALSE(QCoro::waitFor(session.performSave()));
    EXPECT_TRUE(session.hasUnsavedChanges());
    EXPECT_EQ(session.saveStatus(), SaveStatus::unsaved);
    const QString diskFull = QStringLiteral("Failed to save document: The disk is full.");
    ASSERT_TRUE(session.errorMessage());
    EXPECT_EQ(*session.errorMessage(), diskFull);

    // An answer to what the author asked for takes the banner; the unsaved words wait behind it
    // and come back when it is closed, instead of being forgotten.
    session.presentError(QStringLiteral("The export could not be written."));
    EXPECT_EQ(session.errorMessage().value_or(QString()), QStringLiteral("The export could not be written."));
    EXPECT_EQ(session.waitingErrorMessages(), QStringList{diskFull});
    session.clearError();
    EXPECT_EQ(session.errorMessage().value_or(QString()), diskFull);
    // The next save that goes through ends it.
    failingTitles.clear();
    EXPECT_TRUE(QCoro::waitFor(session.performSave()));
    EXPECT_FALSE(session.errorMessage());
    EXPECT_TRUE(session.waitingErrorMessages().isEmpty());
}

TEST_F(WindowSessionTest, RenamingTrimsTheTitleAndIgnoresBlankOrUnchangedNames)
{
    auto library = make();
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("Words")), library.get());
    int renamed = 0;
    CommandCenter::shared().observe(CommandNames::documentRenamed, &session, [&](const CommandNotification&) { ++renamed; });
    for (const QString& ignored : {QStringLiteral("   "), QStringLiteral(" Draft\n"), QString()})
        session.renameDocument(ignored);
    EXPECT_EQ(renamed, 0);
    session.renameDocument(QStringLiteral("  The Long Night \n"));
    EXPECT_EQ(session.document().title, QStringLiteral("The Long Night"));
    EXPECT_EQ(renamed, 1);
    EXPECT_FALSE(session.hasUnsavedChanges());
}

// Closing with unsaved edits and autosave off asks the three-button question.
TEST_F(WindowSessionTest, ClosingWithAutosaveOffAsksAndFollowsTheAnswer)
{
    struct Case {
        DocumentManager::UnsavedChangesAnswer answer;
        bool mayClose;
        int writes;
        bool unsavedAfter;
    };
    using Answer = DocumentManager::UnsavedChangesAnswer;
    for (const Case& c : {Case{Answer::save, true, 1, false}, Case{Answer::dontSave, true, 0, false},
                          Case{Answer::cancel, false, 0, true}}) {
        auto library = controlledLibrary();
        library->setAutoSaveEnabled(false);
        writes = 0;
        DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("Words")), library.get());
        int asked = 0;
        session.setUnsavedChangesPrompt([&] {
            ++asked;
            return c.answer;
        });
        session.markDocumentModified();
        ASSERT_TRUE(session.requiresClosePreparation());
        EXPECT_EQ(QCoro::waitFor(session.prepareForDocumentTransition()), c.mayClose);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(session.hasUnsavedChanges(), c.unsavedAfter);
    }
}

TEST_F(WindowSessionTest, ClosingWithAutosaveOnSavesWithoutAskingAndAnEditorThatKeepsItsTextKeepsTheWindow)
{
    auto library = controlledLibrary();
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("Words")), library.get());
    session.setUnsavedChangesPrompt([] {
        ADD_FAILURE() << "no question with autosave on";
        return DocumentManager::UnsavedChangesAnswer::cancel;
    });
    session.markDocumentModified();
    EXPECT_TRUE(QCoro::waitFor(session.prepareForDocumentTransition()));
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(session.hasSaveTask());

    HoldingEditor stubborn(session, QStringLiteral("never published"));
    stubborn.publishes = false;
    EXPECT_FALSE(QCoro::waitFor(session.prepareForDocumentTransition()));
    EXPECT_EQ(session.saveStatus(), SaveStatus::unsaved);
}

TEST_F(WindowSessionTest, ARestoreOfTheDocumentOpenInTheMainWindowIsRefusedBeforeAnythingHappens)
{
    auto library = make();
    const WritingDocument open = library->createDocument(QStringLiteral("Open"), true);
    DocumentWindowSession session(open, library.get());
    const auto refused = awaitResult(session.restoreRevision(Uuid::make()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LibraryError::Kind::historyChanged);
    EXPECT_FALSE(session.isRestoringRevision());
}

TEST_F(WindowSessionTest, TwoWindowsOnOneDocumentHaveTheirOwnEditorScopes)
{
    auto library = make();
    const WritingDocument document = draft(QStringLiteral("Draft"), QStringLiteral("Words"));
    DocumentWindowSession first(document, library.get());
    DocumentWindowSession second(document, library.get());
    EXPECT_NE(first.editorScopeID(), second.editorScopeID());
    EXPECT_TRUE(first.editorScopeID().startsWith(QStringLiteral("document-window-editor-")));
}

// ---- the registry ------------------------------------------------------------------------------

// The library's registry hands each session its document: the first session for a document
// makes it; a second one edits that very object (not the text it was given), which stays with it
// after the session that made it is gone; a document the main window edits is that window's.
TEST_F(WindowSessionTest, ASessionEditsTheOneOpenDocumentTheRegistryHandsOut)
{
    auto library = make();
    OpenDocumentRegistry& registry = library->openDocuments();
    const WritingDocument document = draft(QStringLiteral("Draft"), QStringLiteral("Words"));
    auto first = std::make_unique<DocumentWindowSession>(document, library.get());
    EXPECT_EQ(registry.document(document.id), &first->openDocument());
    EXPECT_EQ(registry.holders(document.id), QList<QObject*>{first.get()});

    WritingDocument stale = document;
    stale.content = AttributedString(QStringLiteral("Stale"));
    DocumentWindowSession second(stale, library.get());
    EXPECT_EQ(&second.openDocument(), &first->openDocument());
    EXPECT_EQ(second.document().content.string(), QStringLiteral("Words"));
    first->setDocumentContent(AttributedString(QStringLiteral("Words and more")));
    first.reset();
    EXPECT_EQ(registry.document(document.id), &second.openDocument());
    EXPECT_EQ(second.document().content.string(), QStringLiteral("Words and more"));
    EXPECT_EQ(second.wordCount(), 3);

    const WritingDocument open = library->createDocument(QStringLiteral("Open"), true);
    DocumentWindowSession onMain(open, library.get());
    EXPECT_EQ(&onMain.openDocument(), &library->openDocument());
}

// The main window edits each document through the OpenDocument the registry hands out for it:
// moving on leaves the last one to whoever shares it, and the window's editor binding, save
// status (with its countdown), content revision and page figures carry on with the next one.
TEST_F(WindowSessionTest, TheMainWindowEditsEachDocumentThroughTheOneTheRegistryHandsOut)
{
    auto library = controlledLibrary();
    OpenDocumentRegistry& registry = library->openDocuments();
    LibraryDocumentBinding binding(*library);
    const WritingDocument first = library->createDocument(QStringLiteral("First"), true);
    OpenDocument* firstOpen = &library->openDocument();
    DocumentWindowSession sharer(*library->currentDocument(), library.get());
    ASSERT_EQ(&sharer.openDocument(), firstOpen);
    binding.commitEdit(AttributedString(QStringLiteral("Fen words")), nullptr);
    binding.setZoomLevel(1.5);
    ASSERT_TRUE(awaitResult(library->saveCurrentDocument(false)));
    ASSERT_EQ(library->saveStatus(), SaveStatus::saved);
    clock.advance(std::chrono::milliseconds(1500));
    const quint64 shown = binding.contentRevision();

    const WritingDocument second = library->createDocument(QStringLiteral("Second"), true);
    ASSERT_EQ(library->currentDocument()->id, second.id);
    EXPECT_NE(&library->openDocument(), firstOpen);
    EXPECT_EQ(registry.document(second.id), &library->openDocument());
    EXPECT_EQ(registry.holders(second.id), QList<QObject*>{library.get()});
    EXPECT_EQ(registry.document(first.id), firstOpen);
    EXPECT_EQ(registry.holders(first.id), QList<QObject*>{&sharer});
    EXPECT_EQ(sharer.document().id, first.id);
    EXPECT_GT(binding.contentRevision(), shown);
    EXPECT_EQ(binding.content().string(), QString());
    EXPECT_EQ(library->openDocument().zoomLevel(), 1.5);
    EXPECT_EQ(library->saveStatus(), SaveStatus::saved);
    // The autosave countdown of the first document's edit carries on here and ends two seconds
    // after that edit: it finds nothing left to write, shows "Saving" all the same, and two
    // seconds later the neutral status.
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::saving; }));
    clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::idle; }));

    binding.commitEdit(AttributedString(QStringLiteral("Reed words")), nullptr);
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Reed words"));
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_EQ(sharer.document().content.string(), QStringLiteral("Fen words"));
    EXPECT_FALSE(sharer.hasUnsavedChanges());
}

// A session made for the main window's own document shares its OpenDocument; when the main
// window lets go of the document (released or closed) the session keeps it, its entry and its
// saves, and the next document the main window opens is edited through another object.
TEST_F(WindowSessionTest, TheMainWindowLettingGoOfASharedDocumentLeavesItToTheSession)
{
    const std::vector<std::pair<const char*, std::function<void(DocumentManager&)>>> ways{
        {"released", [](DocumentManager& library) { ASSERT_TRUE(library.releaseCurrentDocument()); }},
        {"closed", [](DocumentManager& library) { library.closeDocument(); }},
    };
    for (const auto& [name, letGo] : ways) {
        SCOPED_TRACE(name);
        auto library = make();
        OpenDocumentRegistry& registry = library->openDocuments();
        const WritingDocument shared = savedDocument(*library, QStringLiteral("Shared words"));
        DocumentWindowSession session(*library->currentDocument(), library.get());
        ASSERT_EQ(&session.openDocument(), &library->openDocument());

        letGo(*library);
        ASSERT_TRUE(pumpUntil([&] { return !library->currentDocument(); }));
        EXPECT_EQ(session.document().id, shared.id);
        EXPECT_EQ(session.document().content.string(), QStringLiteral("Shared words"));
        EXPECT_EQ(registry.document(shared.id), &session.openDocument());
        EXPECT_EQ(registry.holders(shared.id), QList<QObject*>{&session});

        const WritingDocument next = library->createDocument(QStringLiteral("Next"), true);
        EXPECT_NE(&library->openDocument(), &session.openDocument());
        EXPECT_EQ(library->currentDocument()->id, next.id);
        EXPECT_EQ(session.document().id, shared.id);

        session.setDocumentContent(AttributedString(QStringLiteral("Shared words and more")));
        session.markDocumentModified();
        EXPECT_TRUE(awaitResult(session.performSave()));
        EXPECT_EQ(fileText(library->storageFolders().documentFile(session.document())),
                  QStringLiteral("Shared words and more"));
    }
}

TEST_F(WindowSessionTest, TheRegistryHoldsWindowsAndSessionsWeaklyAndRemovesOnlyItsOwnEntry)
{
    auto library = make();
    OpenDocumentRegistry& documents = library->openDocuments();
    DocumentPopOutWindowRegistry registry(documents);
    const QString key = Uuid::make();
    auto older = std::make_unique<QObject>();
    QObject newer;
    documents.listWindow(key, older.get());
    documents.listWindow(key, &newer);
    documents.unlistWindow(key, older.get());
    documents.unlistWindow(key, nullptr);
    EXPECT_EQ(documents.window(key), &newer);
    QObject* raised = nullptr;
    documents.setRaise([&](QObject* w) { raised = w; });
    EXPECT_TRUE(documents.focusWindow(key));
    EXPECT_EQ(raised, &newer);
    EXPECT_FALSE(documents.focusWindow(Uuid::make()));

    auto session = std::make_unique<DocumentWindowSession>(draft(QStringLiteral("D"), QStringLiteral("x")), library.get());
    const QUuid id = session->document().id;
    EXPECT_EQ(&documents.open(id, session->openDocument(), session.get()), &session->openDocument());
    EXPECT_TRUE(registry.hasOpenSession(id));
    session.reset();
    EXPECT_FALSE(registry.hasOpenSession(id));
}

// Quitting prepares every session in turn and stops at the first that fails.
TEST_F(WindowSessionTest, PreparingForQuitStopsAtTheFirstSessionThatFails)
{
    auto library = controlledLibrary();
    DocumentPopOutWindowRegistry registry(library->openDocuments());
    EXPECT_TRUE(QCoro::waitFor(registry.prepareAllDocumentsForTermination()));

    std::vector<std::unique_ptr<DocumentWindowSession>> sessions;
    for (const QString& title : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        sessions.push_back(std::make_unique<DocumentWindowSession>(draft(title, title), library.get()));
        EXPECT_EQ(&library->openDocuments().open(sessions.back()->document().id, sessions.back()->openDocument(),
                                                 sessions.back().get()),
                  &sessions.back()->openDocument());
    }
    EXPECT_FALSE(registry.requiresTerminationPreparation());
    for (auto& s : sessions)
        s->markDocumentModified();
    EXPECT_TRUE(registry.requiresTerminationPreparation());

    // The registry's order is the document ids'; the middle one fails.
    const std::vector<DocumentWindowSession*> order = registry.liveSessions();
    failingTitles << order[1]->document().title;
    QString failed;
    EXPECT_FALSE(QCoro::waitFor(registry.prepareAllDocumentsForTermination(
        [&](DocumentWindowSession& s) { failed = s.document().title; })));
    EXPECT_EQ(failed, order[1]->document().title);
    EXPECT_FALSE(order[0]->hasUnsavedChanges());
    EXPECT_TRUE(order[1]->hasUnsavedChanges());
    EXPECT_TRUE(order[2]->hasUnsavedChanges()); // never asked
    EXPECT_EQ(writes, 2);
}

// ---- save as -----------------------------------------------------------------------------------

// Save As through the library's panel (stubbed): a confirmed file makes the session's document
// follow it; the author typing while the panel is open keeps the newer text, takes the new name
// and stays unsaved; a cancel changes nothing; a refused file says why in the library's words.
TEST_F(WindowSessionTest, SaveAsFollowsTheNewFileKeepsTypingDoneMeanwhileAndSaysWhyItFailed)
{
    auto library = make();
    library->setAutoSaveEnabled(false);
    QTemporaryDir elsewhere;
    std::optional<LibrarySaveAs::PanelChoice> answer;
    std::function<void()> whileOpen;
    int asked = 0;
    library->documentSaveAs().setPanel([&](LibrarySaveAs::PanelRequest)
                                -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        ++asked;
        if (whileOpen)
            whileOpen();
        co_return answer;
    });
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("First words")), library.get());
    session.markDocumentModified();
    const QUuid id = session.document().id;

    session.saveAs(); // cancelled
    ASSERT_TRUE(pumpUntil([&] { return asked == 1; }));
    test::runQueuedWork(); // a cancelled panel must change nothing: nothing to wait for
    EXPECT_EQ(session.document().title, QStringLiteral("Draft"));
    EXPECT_TRUE(session.hasUnsavedChanges());

    const QString copy = QDir(elsewhere.path()).filePath(QStringLiteral("Clean Copy.rtf"));
    answer = LibrarySaveAs::PanelChoice{copy, true};
    session.saveAs();
    ASSERT_TRUE(pumpUntil([&] { return session.saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(session.document().title, QStringLiteral("Clean Copy"));
    EXPECT_EQ(session.document().id, id);
    EXPECT_EQ(session.document().originalFileURL, QUrl::fromLocalFile(copy));
    EXPECT_FALSE(session.hasUnsavedChanges());
    EXPECT_EQ(fileText(copy), QStringLiteral("First words"));

    const QString second = QDir(elsewhere.path()).filePath(QStringLiteral("Later.rtf"));
    answer = LibrarySaveAs::PanelChoice{second, true};
    whileOpen = [&] {
        session.setDocumentContent(AttributedString(QStringLiteral("First words and more")));
        session.markDocumentModified();
    };
    session.saveAs();
    ASSERT_TRUE(pumpUntil([&] { return session.document().title == QStringLiteral("Later"); }));
    EXPECT_EQ(session.document().content.string(), QStringLiteral("First words and more"));
    EXPECT_EQ(fileText(second), QStringLiteral("First words")); // what the panel was opened for
    EXPECT_TRUE(session.hasUnsavedChanges());
    EXPECT_EQ(session.saveStatus(), SaveStatus::unsaved);

    whileOpen = nullptr;
    QDir().mkpath(local());
    answer = LibrarySaveAs::PanelChoice{QDir(local()).filePath(QStringLiteral("Inside.rtf")), true};
    session.saveAs();
    ASSERT_TRUE(pumpUntil([&] { return session.errorMessage().has_value(); }));
    EXPECT_TRUE(session.errorMessage()->startsWith(QStringLiteral("Failed to save document: ")));
    EXPECT_EQ(session.document().title, QStringLiteral("Later"));
    EXPECT_EQ(session.saveStatus(), SaveStatus::unsaved);
}

// After a Save As the window keeps telling what is still true: a save failure shown before stays
// until a save goes through, and edits typed within the 2 seconds of "Saved" keep the status
// unsaved. A save asked for with nothing unsaved changes nothing (no "Saving…").
TEST_F(WindowSessionTest, SaveAsKeepsAShownFailureAndEditsTypedAfterItInSight)
{
    auto library = controlledLibrary();
    library->setAutoSaveEnabled(false);
    QTemporaryDir elsewhere;
    const QString file = QDir(elsewhere.path()).filePath(QStringLiteral("Moved.rtf"));
    library->documentSaveAs().setPanel([&](LibrarySaveAs::PanelRequest)
                                -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        co_return LibrarySaveAs::PanelChoice{file, true};
    });
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("Words")), library.get());

    std::vector<SaveStatus> shown;
    QObject::connect(&session, &DocumentWindowSession::saveStatusChanged, &session,
                     [&] { shown.push_back(session.saveStatus()); });
    session.manualSave();
    test::runQueuedWork(); // nothing to save: nothing may happen, so there is nothing to wait for
    EXPECT_TRUE(shown.empty()) << "a save with nothing unsaved showed a status";
    EXPECT_EQ(session.saveStatus(), SaveStatus::idle);
    EXPECT_FALSE(session.hasSaveTask());

    failingTitles << QStringLiteral("Draft");
    session.markDocumentModified();
    EXPECT_FALSE(QCoro::waitFor(session.performSave()));
    const QString diskFull = QStringLiteral("Failed to save document: The disk is full.");
    ASSERT_EQ(session.errorMessage().value_or(QString()), diskFull);

    session.saveAs();
    ASSERT_TRUE(pumpUntil([&] { return session.saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(session.document().title, QStringLiteral("Moved"));
    EXPECT_EQ(session.errorMessage().value_or(QString()), diskFull) << "a Save As ended the save failure";

    session.setDocumentContent(AttributedString(QStringLiteral("Words and more")));
    session.markDocumentModified();
    // The reset comes 2 seconds after the Save As; the edit must keep showing past it.
    EXPECT_FALSE(pumpUntil([&] { return session.saveStatus() != SaveStatus::unsaved; }, 3000))
        << "the status went back to idle over unsaved edits";
    EXPECT_TRUE(session.hasUnsavedChanges());
}

// A copy written with "Switch to new file" off is not the document's save: its own file still
// lacks the edits, so they stay unsaved until they are written there.
TEST_F(WindowSessionTest, ACopyLeavesTheDocumentsOwnEditsUnsaved)
{
    auto library = make();
    library->setAutoSaveEnabled(false);
    QTemporaryDir elsewhere;
    const QString copy = QDir(elsewhere.path()).filePath(QStringLiteral("Copy.rtf"));
    library->documentSaveAs().setPanel([&](LibrarySaveAs::PanelRequest)
                                -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        co_return LibrarySaveAs::PanelChoice{copy, false};
    });
    DocumentWindowSession session(draft(QStringLiteral("Draft"), QStringLiteral("Words")), library.get());
    session.markDocumentModified();
    session.saveAs();
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo::exists(copy); }));
    EXPECT_TRUE(pumpUntil([&] { return fileText(copy) == QStringLiteral("Words"); }));
    EXPECT_EQ(fileText(copy), QStringLiteral("Words"));
    EXPECT_EQ(session.document().title, QStringLiteral("Draft"));
    EXPECT_TRUE(session.hasUnsavedChanges());
    EXPECT_TRUE(session.requiresClosePreparation());
    ASSERT_TRUE(QCoro::waitFor(session.performSave()));
    EXPECT_EQ(library->document(Uuid::canonical(session.document().id))->content.string(), QStringLiteral("Words"));
}

// ---- quitting without asking ---------------------------------------------------------------------

// A logout or a termination signal: every session writes what it holds, the editor's held-back
// typing included, whatever the autosave setting and without a question; one failure does not
// keep the others from being written.
TEST_F(WindowSessionTest, QuittingWithoutAskingWritesEverySessionAndReportsAFailure)
{
    auto library = controlledLibrary();
    library->setAutoSaveEnabled(false);
    DocumentPopOutWindowRegistry registry(library->openDocuments());
    std::vector<std::unique_ptr<DocumentWindowSession>> sessions;
    for (const QString& title : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        sessions.push_back(std::make_unique<DocumentWindowSession>(draft(title, title), library.get()));
        EXPECT_EQ(&library->openDocuments().open(sessions.back()->document().id, sessions.back()->openDocument(),
                                                 sessions.back().get()),
                  &sessions.back()->openDocument());
        sessions.back()->setUnsavedChangesPrompt([] {
            ADD_FAILURE() << "nobody is asked";
            return DocumentManager::UnsavedChangesAnswer::cancel;
        });
    }
    sessions[0]->markDocumentModified();
    HoldingEditor held(*sessions[1], QStringLiteral("B and the last keystrokes"));
    sessions[2]->markDocumentModified();
    failingTitles << QStringLiteral("A");

    EXPECT_FALSE(QCoro::waitFor(registry.saveAllBeforeQuitting()));
    EXPECT_TRUE(sessions[0]->hasUnsavedChanges());
    EXPECT_FALSE(sessions[1]->hasUnsavedChanges());
    EXPECT_FALSE(sessions[2]->hasUnsavedChanges());
    EXPECT_TRUE(writtenTexts.contains(QStringLiteral("B and the last keystrokes")));
    EXPECT_TRUE(writtenTexts.contains(QStringLiteral("C")));

    failingTitles.clear();
    EXPECT_TRUE(QCoro::waitFor(registry.saveAllBeforeQuitting()));
    EXPECT_FALSE(sessions[0]->hasUnsavedChanges());
}

// ---- restoring a revision ----------------------------------------------------------------------

// A restore in a pop-out window: the window's unsaved typing is saved first (so it stays in the
// history), the picked revision replaces the text on disk and in the window, and the session
// is saved with counts of the restored text. Quitting meanwhile is refused for that window.
TEST_F(WindowSessionTest, ARestoreSavesTheTypingFirstAndReplacesTheText)
{
    DocumentManager::Options options = libraryOptions();
    options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
    options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history"));
    auto library = std::make_unique<DocumentManager>(std::move(options));
    library->setAutoSaveEnabled(false);
    const WritingDocument created = library->createDocument(QStringLiteral("Draft"), false);
    DocumentWindowSession session(created, library.get());
    const auto write = [&](const QString& text) {
        session.setDocumentContent(AttributedString(text));
        session.markDocumentModified();
    };
    write(QStringLiteral("The first version"));
    ASSERT_TRUE(QCoro::waitFor(session.performSave()));
    write(QStringLiteral("A second, longer version of it"));
    ASSERT_TRUE(QCoro::waitFor(session.performSave()));
    const auto entries = awaitResult(library->revisions().revisionHistoryEntries(created.id));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    const QString firstRevision = entries->back().id; // newest first

    write(QStringLiteral("Typing not yet saved"));
    const quint64 before = session.editRevision();
    int replaced = 0;
    QObject::connect(&session, &DocumentWindowSession::contentReplaced, [&] { ++replaced; });
    auto restoring = session.restoreRevision(firstRevision);
    EXPECT_TRUE(session.isRestoringRevision());
    EXPECT_FALSE(QCoro::waitFor(session.prepareForDocumentTransition())); // no quit meanwhile
    const auto restored = awaitResult(std::move(restoring));
    ASSERT_TRUE(restored) << restored.error().description().toStdString();
    EXPECT_FALSE(session.isRestoringRevision());
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(session.document().content.string(), QStringLiteral("The first version"));
    EXPECT_EQ(session.wordCount(), 3);
    EXPECT_EQ(session.editRevision(), before + 1);
    EXPECT_EQ(session.saveStatus(), SaveStatus::saved);
    EXPECT_FALSE(session.hasUnsavedChanges());
    // Like a save, the restore shows "Saved" for two seconds, then the neutral status.
    clock.advance(std::chrono::milliseconds(1900));
    QCoreApplication::processEvents();
    EXPECT_EQ(session.saveStatus(), SaveStatus::saved);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(pumpUntil([&] { return session.saveStatus() == SaveStatus::idle; }));
    EXPECT_EQ(library->document(Uuid::canonical(created.id))->content.string(), QStringLiteral("The first version"));
    const auto history = awaitResult(library->revisions().revisionHistoryEntries(created.id));
    ASSERT_TRUE(history);
    QStringList texts;
    for (const auto& entry : *history)
        texts << awaitResult(library->revisions().revisionText(entry.id, created.id)).valueOr(QString());
    EXPECT_TRUE(texts.contains(QStringLiteral("Typing not yet saved")));
}
