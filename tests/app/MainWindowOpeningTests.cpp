// What the main window as the application builds it does each time it appears, and how it opens
// what others ask for: the start-up tasks run again at every appearance, the testimonial is
// considered once the launch flow is ready again, a draft made current elsewhere leaves the
// window where it was, the assistant's openings answer what they opened, pop-out requests for
// unknown documents open nothing, and Insights leaves the open draft before it tries another.

#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/CommandLineRequest.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/LibraryAction.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/OnboardingPreferences.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/shortcuts/WritingShortcuts.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "theme/StyledButton.h"
#include "views/ai/AISetupWizardView.h"
#include "views/onboarding/TestimonialPromptView.h"
#include "views/onboarding/WelcomeOnboardingView.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace main_window_opening_tests {

class MainWindowOpeningTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        storePath = root.filePath(QStringLiteral("records.store"));
        container = test::openModelStore(storePath);
        ASSERT_TRUE(container);
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->configure(&container->mainContext());
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        QApplication::processEvents();
        app.reset();
    }

    // The window as the application builds it, on screen, its start-up tasks done.
    void start()
    {
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        test::runQueuedWork(); // the start-up tasks run once the window is on screen
    }

    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }

    // A saved draft, open in the main window's workspace.
    WritingDocument openDraft(const QString& title, const QString& text)
    {
        const WritingDocument created = library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        EXPECT_TRUE(state().openManuscriptWorkspaceUnchecked(*library->currentDocument()));
        return *library->currentDocument();
    }

    // Words typed and not saved, with autosave off: a leave asks "Unsaved Changes".
    void leaveUnsavedWords(const QString& text)
    {
        library->setAutoSaveEnabled(false);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
    }

    // Runs the assistant's opener as an applied library action does; the answer once it came.
    std::optional<bool> askAssistantToOpen(LibraryAction::Kind kind, const QString& id,
                                           const QString& answer = QString())
    {
        // The question runs its own event loop inside the opening: it is answered from there.
        auto asked = std::make_shared<bool>(false);
        if (!answer.isEmpty())
            answerUnsavedChanges(answer, asked);
        std::optional<bool> opened;
        if (!AIAssistantWindowContextStore::shared().openLibraryItem) {
            ADD_FAILURE() << "no opener of library items";
            return opened;
        }
        QCoro::connect(AIAssistantWindowContextStore::shared().openLibraryItem(kind, id), &window(),
                       [&opened](bool result) { opened = result; });
        EXPECT_TRUE(pumpUntil([&] { return opened.has_value(); }));
        EXPECT_EQ(*asked, !answer.isEmpty());
        return opened;
    }

    // Answers "Unsaved Changes" with `button` once it shows; `asked` tells whether it did.
    static void answerUnsavedChanges(const QString& button, std::shared_ptr<bool> asked)
    {
        QTimer::singleShot(0, [button, asked] {
            if (!pumpUntil([] { return test::visibleMessageBox(QStringLiteral("unsavedChangesAlert")) != nullptr; }))
                return;
            *asked = true;
            test::chooseButton(test::visibleMessageBox(QStringLiteral("unsavedChangesAlert")), button);
        });
    }

    bool libraryTells(const QString& message) const
    {
        return (library->showError() && library->errorMessage() == message)
            || library->waitingErrorMessages().contains(message);
    }

    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace main_window_opening_tests

using namespace main_window_opening_tests;

// Hidden and shown again, the window runs its start-up tasks again: the chat coordinator is
// published with the window's opener, and the welcome pages come up once onboarding is due.
TEST_F(MainWindowOpeningTest, TheStartUpTasksRunAgainEachTimeTheWindowAppears)
{
    start();
    auto& store = AIAssistantWindowContextStore::shared();
    EXPECT_TRUE(store.coordinator());
    EXPECT_TRUE(store.openLibraryItem);
    EXPECT_FALSE(window().findChild<WelcomeOnboardingView*>());

    window().hide();
    store.reset();
    OnboardingManager::shared().resetOnboarding();
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    ASSERT_TRUE(pumpUntil([&] {
        auto* welcome = window().findChild<WelcomeOnboardingView*>();
        return welcome && welcome->isVisible();
    }));
    EXPECT_TRUE(store.coordinator());
    EXPECT_TRUE(store.openLibraryItem);
    EXPECT_EQ(state().launchFlow().initialLaunchFlowStep(), MainWindowState::InitialLaunchFlowStep::onboarding);
}

// A book record the store refuses at start-up puts up no alert of its own (the store tells of
// its refusal itself) and holds up nothing.
TEST_F(MainWindowOpeningTest, ABookRecordTheStoreRefusesAtStartUpShowsNoAlertOfItsOwn)
{
    library->createDocument(QStringLiteral("Heath"), true);
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseBooks BEFORE INSERT ON \"Manuscript\" "
                                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    start();
    test::runQueuedWork();
    QStringList told = library->waitingErrorMessages();
    told << library->errorMessage();
    for (const QString& message : told)
        EXPECT_FALSE(message.startsWith(QStringLiteral("Some drafts could not get their book records")))
            << message.toStdString();
    EXPECT_EQ(state().launchFlow().initialLaunchFlowStep(), MainWindowState::InitialLaunchFlowStep::ready);
}

// Closing the AI setup wizard with a draft open readies the launch flow again, and the
// testimonial prompt is considered 1.5 s later (it is due here).
TEST_F(MainWindowOpeningTest, ClosingTheSetupWizardWithADraftOpenConsidersTheTestimonial)
{
    const double longAgo = double(QDateTime::currentDateTimeUtc().addDays(-30).toSecsSinceEpoch());
    OnboardingPreferences::testimonialFirstLaunchDate.setValue(Settings::standard(), longAgo);
    OnboardingPreferences::testimonialSessionCount.setValue(Settings::standard(), 10);
    start();
    CommandCenter::shared().post(CommandNames::showAISetupWizard);
    AISetupWizardView* wizard = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (wizard = window().findChild<AISetupWizardView*>()) && wizard->isVisible(); }));
    // Opened while the wizard is up: no testimonial is considered over it.
    openDraft(QStringLiteral("Heath"), QStringLiteral("The heath at dusk."));

    QTest::mouseClick(wizard->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !window().findChild<AISetupWizardView*>(); }));
    EXPECT_TRUE(pumpUntil([&] {
        auto* prompt = window().findChild<TestimonialPromptView*>();
        return prompt && prompt->isVisible();
    }, 4000));
}

// Only the welcome pages, the setup wizard and the prompt itself hold the testimonial back:
// another dialog up when a draft opens does not.
TEST_F(MainWindowOpeningTest, AnotherDialogUpDoesNotHoldTheTestimonialBack)
{
    const double longAgo = double(QDateTime::currentDateTimeUtc().addDays(-30).toSecsSinceEpoch());
    OnboardingPreferences::testimonialFirstLaunchDate.setValue(Settings::standard(), longAgo);
    OnboardingPreferences::testimonialSessionCount.setValue(Settings::standard(), 10);
    start();
    QDialog other(&window());
    other.setWindowTitle(QStringLiteral("Other"));
    other.setModal(true);
    other.show();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeModalWidget() == &other; }));
    openDraft(QStringLiteral("Heath"), QStringLiteral("The heath at dusk."));
    EXPECT_TRUE(pumpUntil([&] {
        auto* prompt = window().findChild<TestimonialPromptView*>();
        return prompt && prompt->isVisible();
    }, 4000));
    other.reject();
}

// A draft the library makes current from elsewhere leaves the window where it was; the openings
// that show a draft show it themselves: the open-manuscript shortcut through the window's own
// workspace opening, a library file handed to the application in its workspace.
TEST_F(MainWindowOpeningTest, ADraftMadeCurrentElsewhereLeavesTheWindowWhereItIs)
{
    start();
    const WritingDocument fen = library->createDocument(QStringLiteral("Fen"), false);
    const WritingDocument moor = library->createDocument(QStringLiteral("Moor"), false);
    const WritingDocument heath = library->createDocument(QStringLiteral("Heath"), false);
    ASSERT_TRUE(library->openDocument(Uuid::canonical(fen.id), std::nullopt));
    test::runQueuedWork();
    EXPECT_EQ(state().selectedDestination().kind, Kind::home);
    EXPECT_FALSE(state().currentMirefellDocumentId());

    const auto shows = [&](const WritingDocument& draft) {
        return library->currentDocument() && library->currentDocument()->id == draft.id
            && state().selectedDestination() == NavigationDestination::manuscriptWorkspace(Uuid::canonical(draft.id));
    };
    WritingShortcutNavigation::shared().setPending(WritingShortcutNavigation::Request{QUuid::createUuid(),
                                                                                     Uuid::canonical(moor.id)});
    EXPECT_TRUE(pumpUntil([&] { return shows(moor); }));

    const auto file = library->storageFolders().findDocumentFile(heath.id);
    ASSERT_TRUE(file);
    CommandLineRequest request;
    request.files = {*file};
    std::optional<bool> answered;
    app->entry().handle(request, [&answered](const QJsonObject& reply) { answered = reply.value(QStringLiteral("ok")).toBool(); });
    ASSERT_TRUE(pumpUntil([&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(shows(heath));
}

// Activating a draft hands the library the title the caller shows: it stands in for a title the
// library only generated.
TEST_F(MainWindowOpeningTest, ActivatingADraftGivesTheLibraryItsTitle)
{
    start();
    WritingDocument listed = library->createDocument(QStringLiteral("Untitled Draft"), false);
    listed.title = QStringLiteral("The Drowned Bell");
    ASSERT_TRUE(state().openManuscriptWorkspaceUnchecked(listed));
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("The Drowned Bell"));
}

// The assistant's openings answer what they opened, and raise the main window when they did: a
// document only once it is the open one, a series only when it exists and the open draft was
// left; every other kind of action opens nothing.
TEST_F(MainWindowOpeningTest, TheAssistantsOpeningsAnswerWhatTheyOpened)
{
    start();
    auto* series = container->mainContext().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(container->mainContext().save());
    const WritingDocument other = library->createDocument(QStringLiteral("Moor"), false);
    const WritingDocument open = openDraft(QStringLiteral("Fen"), QStringLiteral("Fen begins."));
    const auto openShown = NavigationDestination::manuscriptWorkspace(Uuid::canonical(open.id));
    ASSERT_EQ(state().selectedDestination(), openShown);

    // Another kind, an unknown document, an unknown series: nothing opens, nothing is asked.
    EXPECT_EQ(askAssistantToOpen(LibraryAction::Kind::renameDocument, Uuid::canonical(other.id)), false);
    EXPECT_EQ(askAssistantToOpen(LibraryAction::Kind::openDocument, Uuid::canonical(QUuid::createUuid())), false);
    EXPECT_EQ(askAssistantToOpen(LibraryAction::Kind::openSeries, QStringLiteral("no-such-series")), false);
    EXPECT_EQ(library->currentDocument()->id, open.id);
    EXPECT_EQ(state().selectedDestination(), openShown);

    // A leave the author cancels opens nothing.
    leaveUnsavedWords(QStringLiteral("Fen begins, and goes on."));
    EXPECT_EQ(askAssistantToOpen(LibraryAction::Kind::openDocument, Uuid::canonical(other.id), QStringLiteral("Cancel")),
              false);
    EXPECT_EQ(library->currentDocument()->id, open.id);
    EXPECT_EQ(state().selectedDestination(), openShown);

    // From a hidden main window: the document opens in its workspace and the window comes back.
    window().hide();
    EXPECT_EQ(askAssistantToOpen(LibraryAction::Kind::openDocument, Uuid::canonical(other.id), QStringLiteral("Save")),
              true);
    EXPECT_EQ(library->currentDocument()->id, other.id);
    EXPECT_EQ(state().selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(other.id)));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(library->committedManuscript(open.id)->content.string(), QStringLiteral("Fen begins, and goes on."));

    // The series answer comes once the open draft has been left.
    leaveUnsavedWords(QStringLiteral("Moor words."));
    window().hide();
    EXPECT_EQ(askAssistantToOpen(LibraryAction::Kind::openSeries, series->id(), QStringLiteral("Save")), true);
    EXPECT_EQ(state().selectedDestination(), NavigationDestination::series(series->id()));
    EXPECT_FALSE(library->currentDocument());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(library->committedManuscript(other.id)->content.string(), QStringLiteral("Moor words."));
}

// A pop-out request for a document the library does not know, or for a new book of a series
// that does not exist, opens no window at all and makes no document.
TEST_F(MainWindowOpeningTest, APopOutRequestForAnUnknownDocumentOpensNoWindow)
{
    start();
    for (const QString& id : {Uuid::canonical(QUuid::createUuid()), QStringLiteral("not-a-document")})
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), id}});
    const auto documentsBefore = library->documentCatalog().size();
    CommandCenter::shared().post(CommandNames::newPopOutDocumentInSeries, QVariant(),
                                 QVariantMap{{QStringLiteral("seriesID"), Uuid::canonical(QUuid::createUuid())}});
    test::runQueuedWork();
    EXPECT_TRUE(DocumentWindow::openWindows().isEmpty());
    EXPECT_EQ(library->documentCatalog().size(), documentsBefore);
}

// A new book of a series in a pop-out window whose record the store refuses opens all the same,
// a standalone draft, without the series alert (the store tells of its refusal itself).
TEST_F(MainWindowOpeningTest, ANewPopOutBookTheSeriesCannotTakeOpensWithoutASeriesAlert)
{
    start();
    auto* series = container->mainContext().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(container->mainContext().save());
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseBooks BEFORE INSERT ON \"Manuscript\" "
                                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    CommandCenter::shared().post(CommandNames::newPopOutDocumentInSeries, QVariant(),
                                 QVariantMap{{QStringLiteral("seriesID"), series->id()}});
    ASSERT_TRUE(pumpUntil([] { return DocumentWindow::openWindows().size() == 1; }));
    test::runQueuedWork();
    EXPECT_FALSE(libraryTells(QStringLiteral("Couldn’t add the new draft to this series.")));
}

// Insights leaves the open draft first (its words saved) and only then tries the one asked for;
// one the library cannot give is only logged: no alert, and no draft open.
TEST_F(MainWindowOpeningTest, AnInsightsOpenLeavesTheOpenDraftFirstAndAFailedOneShowsNoAlert)
{
    start();
    const WritingDocument open = openDraft(QStringLiteral("Fen"), QStringLiteral("Fen begins."));
    leaveUnsavedWords(QStringLiteral("Fen begins, and goes on."));
    auto asked = std::make_shared<bool>(false);
    answerUnsavedChanges(QStringLiteral("Save"), asked);
    state().passages().openDocumentFromInsights(Uuid::canonical(QUuid::createUuid()), QStringLiteral("Gone"),
                                                InsightsDraftFocusAction::proofing());
    ASSERT_TRUE(pumpUntil([&] { return *asked && !library->currentDocument(); }));
    test::runQueuedWork();
    EXPECT_FALSE(library->showError()) << library->errorMessage().toStdString();
    EXPECT_EQ(library->committedManuscript(open.id)->content.string(), QStringLiteral("Fen begins, and goes on."));
}
