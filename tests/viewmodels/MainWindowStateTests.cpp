// The main window's state and navigation against a real library in a temporary folder and an
// in-memory store: the leave guard, the two-step creation of documents, series, derived ids,
// the Insights opening and the command notifications it receives.

#include "models/ModelSchema.h"
#include "services/library/LibraryCatalogStore.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/story/ManuscriptLinkingService.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowSeries.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "services/assets/WorkspaceAssetStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStringList>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace mirefell {
namespace main_window_state_tests {

using Kind = NavigationDestination::Kind;
using namespace std::chrono_literals;

// Gives each test a new window state over its own library and store. Derived classes and tests set
// the inherited prompt to choose the answer to the save question, and move the inherited clock by
// hand to let delays run out.
class MainWindowStateTest : public test::LibraryTest {
protected:
    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        // In googletest a fatal failure in SetUp returns from it and skips the test body, so the
        // container is dereferenced only when it was opened.
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        library = make();
        // Drafts are to stay unsaved until a test saves them or answers the save question with
        // "save"; an automatic save in between would leave nothing to ask about.
        library->setAutoSaveEnabled(false);
        // The state gets the same library, store context and command centre that the tests use
        // directly, so a change made on either side shows on the other.
        state = std::make_unique<MainWindowState>(
            MainWindowState::Services{*library, &context(), *settings, commands, assetStore, nullptr, &clock});
    }
    store::ModelContext& context() { return container->mainContext(); }

    WritingSeries* makeSeries(const QString& title)
    {
        auto* series = context().create<WritingSeries>(title);
        // Saved at once, so the series is in the store before a test uses its id. EXPECT is used
        // because ASSERT needs a function returning void.
        EXPECT_TRUE(context().save());
        return series;
    }

    // Members are destroyed in reverse order: the state goes first, while the commands, the
    // library and the store it works with still exist. Keep the state last when adding members.
    // The series and book pointers used by the tests belong to the context of this container.
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<DocumentManager> library;
    CommandCenter commands;
    std::unique_ptr<MainWindowState> state;
};

TEST_F(MainWindowStateTest, DerivedIdsFollowTheDestinationAndTheOpenDocument)
{
    WritingSeries* series = makeSeries(QStringLiteral("Saga"));
    const WritingDocument book = savedDocument(*library, QStringLiteral("Once."));
    ASSERT_TRUE(story::ManuscriptLinkingService::attach(book, *series, context()));

    // A draft made current from elsewhere leaves the window where it was: Home, with no ids.
    test::runQueuedWork();
    // Saving the draft made it the library's current document, yet the window ignores it. The
    // derived ids thus depend on the destination as well as on the current document.
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(state->selectedDestination().kind, Kind::home);
    EXPECT_FALSE(state->hasActiveDocumentContext());
    EXPECT_FALSE(state->currentMirefellDocumentId());
    EXPECT_FALSE(state->currentMirefellSeriesId());
    // This opens the draft before it returns and tells whether it could, so the checks below need
    // no event loop. Navigation that has to leave an open draft does need it, as further down.
    ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(book));
    EXPECT_EQ(state->selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(book.id)));
    EXPECT_EQ(state->currentMirefellDocumentId(), Uuid::canonical(book.id));
    // The workspace destination carries the book's id alone; the series id comes from the link
    // that attach() made.
    EXPECT_EQ(state->currentMirefellSeriesId(), series->id());
    EXPECT_TRUE(state->isDocumentWritingOpen());
    EXPECT_FALSE(state->isDocumentFocusModeActive());
    state->toggleFocusMode();
    EXPECT_TRUE(state->isDocumentFocusModeActive());
    EXPECT_EQ(state->headerTitle(), QStringLiteral("Draft"));
    EXPECT_EQ(state->headerSubtitle(), QStringLiteral("Current draft. Saved."));

    // Home after leaving it: no document context, no ids.
    state->handleNavigation(NavigationDestination::of(Kind::home));
    // A draft is open, so leaving it goes through the leave guard and ends later in the event
    // loop. Checking straight after the call could still see the old destination.
    ASSERT_TRUE(test::pumpUntil([&] { return state->selectedDestination().kind == Kind::home; }));
    EXPECT_FALSE(state->hasActiveDocumentContext());
    EXPECT_FALSE(state->currentMirefellDocumentId());
    EXPECT_FALSE(state->currentMirefellSeriesId());
}

TEST_F(MainWindowStateTest, SeriesDestinationGivesItsIdWithoutADocument)
{
    WritingSeries* series = makeSeries(QStringLiteral("Saga"));
    // No draft is open, so there is nothing to leave and the destination changes within the call.
    state->handleNavigation(NavigationDestination::series(series->id()));
    EXPECT_EQ(state->currentMirefellSeriesId(), series->id());
    EXPECT_FALSE(state->currentMirefellDocumentId());
    EXPECT_EQ(state->headerTitle(), QStringLiteral("Saga"));
    EXPECT_EQ(state->headerSubtitle(),
              QStringLiteral("Shared story context, reading order, and cross-book references for 0 books."));
    // An id with no series behind it is still accepted as a destination; the header then falls
    // back to a general title.
    state->handleNavigation(NavigationDestination::series(QStringLiteral("missing")));
    EXPECT_EQ(state->headerTitle(), QStringLiteral("Series"));
}

TEST_F(MainWindowStateTest, SeriesKeyPrefersTheStoredIdThenTheRelationship)
{
    WritingSeries* series = makeSeries(QStringLiteral("Saga"));
    auto* byId = context().create<Manuscript>();
    // No series with this id exists. The stored id is returned as it stands, with no lookup, while
    // the next book has the relationship alone and gives the id of the linked series.
    byId->seriesId = QStringLiteral("S-1");
    auto* byLink = context().create<Manuscript>();
    byLink->series = series;
    auto* none = context().create<Manuscript>();
    EXPECT_EQ(MainWindowState::seriesKey(*byId), QStringLiteral("S-1"));
    EXPECT_EQ(MainWindowState::seriesKey(*byLink), series->id());
    EXPECT_FALSE(MainWindowState::seriesKey(*none));
}

TEST_F(MainWindowStateTest, LeavingAnUnsavedDraftWaitsForTheAuthor)
{
    savedDocument(*library, QStringLiteral("First."));
    ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(*library->currentDocument()));
    // The edit changes the text and the call after it marks the draft as modified; together they
    // give the leave guard something to ask about.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Changed.")); });
    library->markDocumentModified();

    int asked = 0;
    prompt = [&] {
        ++asked;
        return DocumentManager::UnsavedChangesAnswer::cancel;
    };
    state->handleNavigation(NavigationDestination::of(Kind::library));
    // The question is put from the event loop and not within handleNavigation, so the test waits
    // for it before it checks that nothing moved.
    ASSERT_TRUE(test::pumpUntil([&] { return asked == 1; }));
    test::runQueuedWork(); // whatever the answer queued has run
    EXPECT_EQ(state->selectedDestination().kind, Kind::manuscriptWorkspace);
    EXPECT_TRUE(library->currentDocument());

    // The same request with the other answer: the draft is saved, then closed, and the window goes
    // on to the library.
    prompt = [] { return DocumentManager::UnsavedChangesAnswer::save; };
    state->handleNavigation(NavigationDestination::of(Kind::library));
    ASSERT_TRUE(test::pumpUntil([&] { return state->selectedDestination().kind == Kind::library; }));
    EXPECT_FALSE(library->currentDocument());
}

TEST_F(MainWindowStateTest, NewDocumentIsCreatedOnceAfterTheSheetClosesAndNeverWhenCancelled)
{
    state->requestNewDocument(std::nullopt);
    ASSERT_TRUE(state->newDocumentRequest());
    // A second request while the sheet is up does nothing.
    const QUuid first = state->newDocumentRequest()->id;
    state->requestNewDocument(std::nullopt);
    EXPECT_EQ(state->newDocumentRequest()->id, first);

    // No name was confirmed before the sheet closed, and that is what makes it a cancellation.
    // There is no separate cancel call.
    state->newDocumentSheetClosed(); // cancelled
    // A creation would have begun as the sheet closed: wait until none is under way.
    test::runQueuedWork();
    ASSERT_TRUE(test::pumpUntil([&] { return !state->isCreatingDocument(); }));
    EXPECT_FALSE(library->currentDocument());
    EXPECT_TRUE(library->recentDocuments().empty());

    state->requestNewDocument(std::nullopt);
    // Confirming stores the name and closing the sheet starts the creation. Both are needed, in
    // this order.
    state->confirmNewDocumentName(QStringLiteral("Chapter One"));
    EXPECT_FALSE(library->currentDocument()); // nothing yet: the sheet is still up
    state->newDocumentSheetClosed();
    // "Not creating" is also true before the creation has begun, so the wait asks for a current
    // document too.
    ASSERT_TRUE(test::pumpUntil([&] { return !state->isCreatingDocument() && library->currentDocument(); }));
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("Chapter One"));
    EXPECT_EQ(state->selectedDestination().kind, Kind::manuscriptWorkspace);
    // One entry shows that the cancelled request and the ignored second one left no draft behind.
    EXPECT_EQ(library->recentDocuments().size(), 1u);
}

TEST_F(MainWindowStateTest, NewBookJoinsItsSeriesWithTheNextDefaultName)
{
    WritingSeries* series = makeSeries(QStringLiteral("Saga"));
    state->requestNewDocument(series->id());
    ASSERT_TRUE(state->newDocumentRequest());
    // The number follows from the books already in the series: none yet, so 1.
    EXPECT_EQ(state->newDocumentRequest()->purpose.defaultName(), QStringLiteral("Untitled Book 1"));
    state->confirmNewDocumentName(QStringLiteral("Book One"));
    state->newDocumentSheetClosed();
    ASSERT_TRUE(test::pumpUntil([&] { return !state->isCreatingDocument() && library->currentDocument(); }));
    EXPECT_EQ(series->bookCount(), 1);
    // The series id is known as soon as the book is open, so the new book was linked to its series
    // as part of the creation.
    EXPECT_EQ(state->currentMirefellSeriesId(), series->id());
    const DocumentLibraryCatalog catalog = state->libraryCatalog();
    ASSERT_EQ(catalog.seriesSections.size(), 1u);
    ASSERT_EQ(catalog.seriesSections[0].books.size(), 1u);
    EXPECT_EQ(catalog.seriesSections[0].books[0].title(), QStringLiteral("Book One"));

    state->requestNewDocument(series->id());
    // The series now holds one book, named "Book One". The default still moves on to 2, so the
    // number comes from the count of books and not from their names.
    EXPECT_EQ(state->newDocumentRequest()->purpose.defaultName(), QStringLiteral("Untitled Book 2"));
}

TEST_F(MainWindowStateTest, ARequestForADeletedSeriesReportsIt)
{
    WritingSeries* series = makeSeries(QStringLiteral("Saga"));
    // The id is copied first because the series pointer must not be used once the series is
    // removed.
    const QString id = series->id();
    context().remove(series);
    ASSERT_TRUE(context().save());
    state->requestNewDocument(id);
    // The series is looked up before the sheet is shown, so the author is told at once and is not
    // asked for a name first.
    EXPECT_FALSE(state->newDocumentRequest());
    EXPECT_TRUE(library->showError());
    EXPECT_EQ(library->errorMessage(), QStringLiteral("This series is no longer available."));
}

TEST_F(MainWindowStateTest, DeletingASeriesKeepsItsBooksAsStandaloneDrafts)
{
    WritingSeries* series = makeSeries(QStringLiteral("Saga"));
    const WritingDocument book = savedDocument(*library, QStringLiteral("Once."));
    ASSERT_TRUE(story::ManuscriptLinkingService::attach(book, *series, context()));
    // The window shows the series about to be deleted, so the deletion also has to move it
    // elsewhere; the last check expects Home.
    state->handleNavigation(NavigationDestination::series(series->id()));
    // Deletion takes two steps: the series is marked as pending, then confirmed. Confirming clears
    // the mark, so it does not go on pointing to a removed series.
    state->series().setPendingSeriesDeletion(series);
    state->series().confirmSeriesDeletion();
    EXPECT_FALSE(state->series().pendingSeriesDeletion());
    EXPECT_TRUE(state->allSeries().empty());
    const DocumentLibraryCatalog catalog = state->libraryCatalog();
    EXPECT_TRUE(catalog.seriesSections.empty());
    // The book is not deleted with its series. It loses the link and moves from the series section
    // to the standalone books.
    ASSERT_EQ(catalog.standaloneBooks.size(), 1u);
    EXPECT_EQ(catalog.standaloneBooks[0].id(), book.id);
    EXPECT_EQ(state->selectedDestination().kind, Kind::home);
}

// The Insights lines of the performance log, as the window writes them.
class InsightsLogLines {
public:
    // The collected lines are static and outlive an object, so they are cleared here. Keep one
    // object alive at a time: a second would store this class's own handler as the previous one,
    // and handle() would then call itself without end.
    InsightsLogLines()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&InsightsLogLines::handle);
    }
    // Puts the earlier handler back, so messages logged after the scope ends are not collected
    // here.
    ~InsightsLogLines() { qInstallMessageHandler(s_previous); }
    // Matches the start of a line, so callers can leave out whatever follows the part they care
    // about.
    int count(const QString& start) const
    {
        return int(std::count_if(s_lines.begin(), s_lines.end(), [&](const QString& l) { return l.startsWith(start); }));
    }

private:
    // Static because Qt takes a plain function pointer, which is also why the lines are kept in
    // static members. Every message goes on to the earlier handler, kept or not, so the test
    // output stays complete.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(QLatin1String("insights-open")))
            s_lines << message;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// The open draft is left first (its words saved), and only then is the requested draft tried;
// one the library cannot give is logged and shown no alert, whether it was gone from the start
// or went while the author answered the save question.
TEST_F(MainWindowStateTest, AnInsightsOpenLeavesTheOpenDraftFirstAndAFailedOneIsOnlyLogged)
{
    const WritingDocument target = savedDocument(*library, QStringLiteral("Target."));
    // A newly made id, so no draft in the library has it.
    const QString missing = Uuid::canonical(QUuid::createUuid());
    for (const bool goneFromTheStart : {true, false}) {
        SCOPED_TRACE(goneFromTheStart ? "gone from the start" : "gone during the leave");
        const WritingDocument open = savedDocument(*library, QStringLiteral("Keep me."));
        ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(open));
        library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Kept.")); });
        library->markDocumentModified();
        // In the second round the request names a draft that exists when the request is made.
        const QString requested = goneFromTheStart ? missing : Uuid::canonical(target.id);
        // Runs while the open draft is being left. In the second round the target is removed
        // before the answer is given, so it passes a check made at the start and is gone when it
        // is to be opened.
        prompt = [&] {
            if (!goneFromTheStart)
                library->discardDeletedDocument(target.id);
            return DocumentManager::UnsavedChangesAnswer::save;
        };
        // Created after the setup and destroyed at the end of the round, so the counts below cover
        // one request. The focus action is passed in the first round alone, which checks both
        // values of hasFocus in the log.
        InsightsLogLines log;
        state->passages().openDocumentFromInsights(requested, std::nullopt,
                                                   goneFromTheStart ? std::optional(InsightsDraftFocusAction::proofing())
                                                                    : std::nullopt);
        // The failure line is the last sign of a request that came to nothing; no alert or change
        // of destination could be waited for.
        ASSERT_TRUE(test::pumpUntil([&] { return log.count(QStringLiteral("insights-open failed id=") + requested) == 1; }));
        // The request ran again once the draft had been left.
        EXPECT_EQ(log.count(QStringLiteral("insights-open request id=") + requested + QStringLiteral(" preferredTitle= hasFocus=")
                            + (goneFromTheStart ? QStringLiteral("true") : QStringLiteral("false"))),
                  2);
        EXPECT_FALSE(library->showError());
        EXPECT_FALSE(library->currentDocument());
        // The destination still names the draft that was left, although the library has closed it.
        EXPECT_EQ(state->selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(open.id)));
        // Read from the committed copy, so this shows that the edit was saved and not merely kept
        // in memory.
        EXPECT_EQ(library->committedManuscript(open.id)->content.string(), QStringLiteral("Kept."));
    }
}

TEST_F(MainWindowStateTest, TheInsightsFocusStepNamesTheBooksEditorAndAsksEveryPagedEditorForContinuity)
{
    // The lines start at 0, 5 and 21. The second is 15 characters long and its line break makes
    // 16, which gives the range of location 5 and length 16 expected below.
    const WritingDocument open = savedDocument(*library, QStringLiteral("One.\nTwo lines here.\nThree."));
    const QString id = Uuid::canonical(open.id);
    std::vector<CommandNotification> posted;
    // The proofing command is observed too, so that a wrong command for a continuity action would
    // show up among those posted.
    for (auto name : {CommandNames::showProofingPanel, CommandNames::navigateToRange, CommandNames::showContinuityChecker})
        commands.observe(QString(name), state.get(), [&](const CommandNotification& n) { posted.push_back(n); });

    SourceReference source;
    // Spaces around the snippet and its case differ from the text on purpose: it has to be trimmed
    // and compared without regard to case, and the match then widens to its whole line.
    source.textSnippet = QStringLiteral("  two LINES ");
    state->passages().openDocumentFromInsights(id, std::nullopt,
                                               InsightsDraftFocusAction::continuity(QStringLiteral("I-1"), source));
    ASSERT_TRUE(test::pumpUntil([&] { return posted.size() == 2; }));
    // The scope is built from the document's id, so the range reaches the editor of this book and
    // not that of another.
    const QString scope = QStringLiteral("main-document-editor-") + id;
    EXPECT_EQ(posted[0].name, QStringLiteral("navigateToRange"));
    EXPECT_EQ(posted[0].object.toString(), scope);
    const QVariantMap range = posted[0].value(QStringLiteral("range")).toMap();
    EXPECT_EQ(range.value(QStringLiteral("location")).toLongLong(), 5);
    EXPECT_EQ(range.value(QStringLiteral("length")).toLongLong(), 16);
    EXPECT_EQ(posted[1].name, QStringLiteral("showContinuityChecker"));
    EXPECT_FALSE(posted[1].object.isValid()); // every paged editor is asked
    EXPECT_EQ(posted[1].value(QStringLiteral("focusedIssueID")).toString(), QStringLiteral("I-1"));
}

TEST_F(MainWindowStateTest, SourceReferencesResolveToWholeLines)
{
    // The lines are at 0 (length 6), 6 (length 11) and 17 (length 5). The first two lengths
    // include the line break and the last line has none.
    const QString text = QStringLiteral("alpha\nbeta gamma\ndelta");
    struct Case {
        std::optional<qint64> offset;
        QString snippet;
        qint64 line;
        std::optional<std::pair<qint64, qint64>> expected;
    } cases[] = {
        {7, QString(), 0, std::pair<qint64, qint64>{6, 11}},           // an offset inside line 2
        {99, QStringLiteral("DELTA"), 0, std::pair<qint64, qint64>{17, 5}}, // out of range: the snippet, any case
        {std::nullopt, QStringLiteral("   "), 1, std::pair<qint64, qint64>{0, 6}},
        {std::nullopt, QString(), 0, std::nullopt},
        {std::nullopt, QString(), 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SourceReference source;
        source.characterOffset = c.offset;
        source.textSnippet = c.snippet;
        source.lineNumber = c.line;
        const auto range = MainWindowPassageNavigation::resolveInsightsSourceRange(source, text);
        if (!c.expected) {
            EXPECT_FALSE(range) << c.line;
            continue;
        }
        ASSERT_TRUE(range) << c.snippet.toStdString();
        EXPECT_EQ(range->location, c.expected->first);
        EXPECT_EQ(range->length, c.expected->second);
    }
    // An empty text has no lines, and a text ending in a line end has none after it.
    SourceReference first;
    first.lineNumber = 1;
    EXPECT_FALSE(MainWindowPassageNavigation::resolveInsightsSourceRange(first, QString()));
    SourceReference second;
    second.lineNumber = 2;
    EXPECT_FALSE(MainWindowPassageNavigation::resolveInsightsSourceRange(second, QStringLiteral("alpha\n")));
}

TEST_F(MainWindowStateTest, CommandsReachTheWindowAndIgnoreValuesOfAnotherType)
{
    // The destination is sent as plain text here. The window expects a NavigationDestination in
    // the variant and leaves the command alone, so it stays at Home. Commands are handled within
    // post(), so no waiting is needed.
    commands.post(QString(CommandNames::navigateTo), QVariant(),
                  QVariantMap{{QStringLiteral("destination"), QStringLiteral("library")}});
    EXPECT_EQ(state->selectedDestination().kind, Kind::home);
    commands.post(QString(CommandNames::navigateTo), QVariant(),
                  QVariantMap{{QStringLiteral("destination"), NavigationDestination::of(Kind::insights).toVariant()}});
    EXPECT_EQ(state->selectedDestination().kind, Kind::insights);

    const bool sidebar = state->showingSidebar();
    commands.post(QString(CommandNames::toggleSidebar));
    EXPECT_EQ(state->showingSidebar(), !sidebar);
    // The fallback is the old value, so the check fails if the setting was not written. The
    // sidebar choice must be stored, not just shown.
    EXPECT_EQ(settings->value<bool>(QStringLiteral("showingSidebar"), sidebar), !sidebar);

    commands.post(QString(CommandNames::toggleFocusMode));
    // Two toggles cancel out, which leaves focus mode off as it was at the start.
    commands.post(QString(CommandNames::toggleFocusMode));
    EXPECT_FALSE(state->isFocusMode());

    commands.post(QString(CommandNames::newDocument));
    // The command opens the same naming sheet as a direct request; no document is created by it
    // yet.
    EXPECT_TRUE(state->newDocumentRequest());
}

TEST_F(MainWindowStateTest, ANarrowWindowHidesTheSidebarUntilTheAuthorShowsIt)
{
    state->setShowingSidebar(true);
    // A width of 599 falls in the narrowest class, and entering it hides the sidebar even though
    // it was switched on a line earlier.
    state->setWindowWidth(599);
    EXPECT_EQ(state->windowWidthClass(), 0);
    EXPECT_FALSE(state->showingSidebar());
    state->setWindowWidth(1000);
    EXPECT_EQ(state->windowWidthClass(), 2);
    // Widening the window does not bring the sidebar back; that is left to the author.
    EXPECT_FALSE(state->showingSidebar());
}

TEST_F(MainWindowStateTest, LosingTheOpenBookSendsTheWindowHomeAndEndsFocusMode)
{
    const WritingDocument open = savedDocument(*library, QStringLiteral("Text."));
    ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(open));
    // Focus mode is switched on so that the test can tell whether losing the book ends it. Left on
    // at Home, it would have no draft to apply to.
    state->setFocusMode(true);
    library->discardDeletedDocument(open.id);
    // The window learns of the loss through the event loop and not within the call that discards
    // the book.
    ASSERT_TRUE(test::pumpUntil([&] { return state->selectedDestination().kind == Kind::home; }));
    EXPECT_FALSE(state->isFocusMode());
}

TEST_F(MainWindowStateTest, ANarrowWindowIsCompactAndKeepsTheRegularLayoutsState)
{
    state->setShowingSidebar(true);
    state->setLayoutWidth(1200);
    EXPECT_FALSE(state->isCompact());
    EXPECT_EQ(state->windowWidthClass(), 2);
    // Attached after the first width, so the count at the end covers only the changes made from
    // here on.
    QSignalSpy compact(state.get(), &MainWindowState::compactChanged);
    // One below the threshold is compact and the threshold itself is regular, as the later step
    // back shows.
    state->setLayoutWidth(MainWindowState::compactWidthThreshold - 1);
    EXPECT_TRUE(state->isCompact());
    // The regular layout is not shown, so it measures nothing and hides nothing.
    state->setLayoutWidth(400);
    // The class is still the one measured at 1200. Had 400 been measured, the sidebar would have
    // been hidden as in a narrow regular window.
    EXPECT_EQ(state->windowWidthClass(), 2);
    EXPECT_TRUE(state->showingSidebar());
    state->setLayoutWidth(MainWindowState::compactWidthThreshold);
    EXPECT_FALSE(state->isCompact());
    EXPECT_EQ(state->windowWidthClass(), 1);
    // One signal for going compact and one for coming back. The step to 400 happened while already
    // compact and gave none.
    EXPECT_EQ(compact.count(), 2);
}

TEST_F(MainWindowStateTest, TheCompactMenuOffersTheFiveMostRecentlyUpdatedSeries)
{
    // Read once, so the ages below are exact differences and "Alpha" and "beta" get exactly the
    // same date.
    const QDateTime base = QDateTime::currentDateTimeUtc();
    const auto titles = [&] {
        QStringList out;
        for (WritingSeries* series : state->series().compactMenuSeries())
            out << series->title();
        return out;
    };
    EXPECT_TRUE(titles().isEmpty());
    // Store order differs from the wanted order; "Alpha" and "beta" share a date and sort
    // without regard to case.
    const struct {
        const char* title;
        int minutesAgo;
    } made[] = {{"Old", 90}, {"beta", 10}, {"Newest", 1}, {"Alpha", 10}, {"Mid", 30}, {"Older", 60}, {"Oldest", 120}};
    for (const auto& m : made) {
        WritingSeries* series = context().create<WritingSeries>(QString::fromLatin1(m.title));
        // Set by hand, because series made one right after the other would otherwise differ by
        // next to nothing.
        series->updatedAt = base.addSecs(-60 * m.minutesAgo);
    }
    ASSERT_TRUE(context().save());
    // Ages in minutes are 1, 10, 10, 30 and 60. "Old" at 90 and "Oldest" at 120 are the sixth and
    // seventh and drop out.
    EXPECT_EQ(titles(), (QStringList{"Newest", "Alpha", "beta", "Mid", "Older"}));

    // Three series: all of them.
    for (WritingSeries* series : state->allSeries())
        if (series->title().startsWith(QLatin1String("Old")) || series->title() == QLatin1String("Mid"))
            context().remove(series);
    // The prefix "Old" removes three series and "Mid" is the fourth, which leaves three of the
    // seven. The list is then shorter than five and is not filled up.
    ASSERT_TRUE(context().save());
    EXPECT_EQ(titles(), (QStringList{"Newest", "Alpha", "beta"}));
}

// ---- series citations and paragraph opening ---------------------------------------------------

class SeriesOpeningTest : public MainWindowStateTest {
protected:
    // Puts two books in one series. The book called open is saved last, so it is the library's
    // current document and the one opened in the window; cited is the book the tests try to reach
    // from there.
    void SetUp() override
    {
        MainWindowStateTest::SetUp();
        series = makeSeries(QStringLiteral("Saga"));
        // The first line has 22 characters and a line break, so the second starts at 23 and is 19
        // long. citation() and passage() repeat these numbers and must change with this text.
        cited = savedDocument(*library, QStringLiteral("The harbour was quiet.\nMira found the key."));
        open = savedDocument(*library, QStringLiteral("Another book."));
        ASSERT_TRUE(story::ManuscriptLinkingService::attach(cited, *series, context()));
        ASSERT_TRUE(story::ManuscriptLinkingService::attach(open, *series, context()));
        ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(*library->currentDocument()));
        ASSERT_EQ(state->currentMirefellSeriesId(), series->id());
    }

    // Builds a citation that matches the saved book in every field. Tests spoil one field at a
    // time to see which check refuses it.
    SeriesPassageCitation citation() const
    {
        SeriesPassageCitation c;
        c.documentID = Uuid::canonical(cited.id);
        c.title = cited.title;
        c.revision = cited.lastModified;
        // The hash is dereferenced without a check, so the content of the cited book must have
        // been loaded by then. SetUp sees to that by saving it through this library.
        c.fingerprint = *library->documentEntries().loadedContentHash(cited.id);
        c.location = 23;
        c.length = 19;
        // The digest is the SHA-256 of the cited text as lower-case hex. It must cover exactly the
        // characters of the range above.
        c.passageDigest = QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayLiteral("Mira found the key."), QCryptographicHash::Sha256).toHex());
        return c;
    }
    // The same passage as a paragraph search would return it, with the text itself in place of a
    // digest.
    ManuscriptParagraphIndex::Passage passage() const
    {
        ManuscriptParagraphIndex::Passage p;
        p.documentID = cited.id;
        p.revision = cited.lastModified;
        p.title = cited.title;
        p.paragraph = {23, 19, QStringLiteral("Mira found the key.")};
        p.fingerprint = library->documentEntries().loadedContentHash(cited.id);
        return p;
    }
    // Waits until the navigation has ended. A test that has to act in the middle of it keeps the
    // task and awaits it later.
    SeriesCitationResolution navigate(const SeriesPassageCitation& c, const QString& seriesID)
    {
        return test::awaitResult(state->passages().navigateToSeriesCitation(c, seriesID));
    }
    // The library and the window are checked together, because they can differ: after a draft is
    // left, the destination may still name it while no document is current.
    bool showsOpenBook() const
    {
        return library->currentDocument() && library->currentDocument()->id == open.id
            && state->selectedDestination() == NavigationDestination::manuscriptWorkspace(Uuid::canonical(open.id));
    }

    // Owned by the store's context and not freed here.
    WritingSeries* series = nullptr;
    WritingDocument cited;
    WritingDocument open;
};

TEST_F(SeriesOpeningTest, MembershipAndSearchOrderComeFromTheBookRecords)
{
    WritingDocument third = savedDocument(*library, QStringLiteral("Third."));
    ASSERT_TRUE(story::ManuscriptLinkingService::attach(third, *series, context()));
    // This record belongs to the series by its stored id, but its document id is no UUID. It has
    // to be left out of the result, not turned into a null id.
    auto* unparsable = context().create<Manuscript>();
    unparsable->seriesId = series->id();
    unparsable->documentId = QStringLiteral("not-a-uuid");
    for (Manuscript* m : state->manuscripts()) {
        if (m->documentId() == Uuid::canonical(cited.id))
            m->seriesOrder = 2;
        else if (m->documentId() == Uuid::canonical(open.id))
            m->seriesOrder = 1;
        else if (m->documentId() == Uuid::canonical(third.id))
            m->seriesOrder = std::nullopt;
    }
    ASSERT_TRUE(context().save());
    // A set, so the order of the records does not matter here. The search list that follows is
    // ordered, with third (0) before cited (2).
    EXPECT_EQ(state->passages().seriesMemberIDs(series->id()), (std::set<QUuid>{cited.id, open.id, third.id}));
    // Orders 2, 1 and none (counted as 0): the book itself is never listed.
    EXPECT_EQ(state->passages().paragraphSearchSeriesIDs(open.id), (std::vector<QUuid>{third.id, cited.id}));
    // A book in no series has no neighbours to search, so the list is empty.
    const WritingDocument loose = savedDocument(*library, QStringLiteral("Alone."));
    EXPECT_TRUE(state->passages().paragraphSearchSeriesIDs(loose.id).empty());
}

TEST_F(SeriesOpeningTest, ACurrentCitationOpensTheBookAtThePassage)
{
    // Counts the requests to bring the window to the front; a citation may be followed from
    // somewhere else than the window itself.
    QSignalSpy raised(&state->passages(), &MainWindowPassageNavigation::bringToFrontRequested);
    const SeriesCitationResolution result = navigate(citation(), series->id());
    ASSERT_EQ(result.kind, SeriesCitationResolution::Kind::current);
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->id, cited.id);
    EXPECT_EQ(state->selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(cited.id)));
    // The range is kept as pending until an editor takes it, since the book has only just been
    // opened.
    ASSERT_TRUE(state->passages().pendingEditorNavigationRange());
    EXPECT_EQ(state->passages().pendingEditorNavigationRange()->location, 23);
    EXPECT_EQ(state->passages().pendingEditorNavigationRange()->length, 19);
    EXPECT_EQ(state->passages().pendingSeriesCitation(), citation());
    EXPECT_EQ(raised.count(), 1);
    // Taking the range also clears the citation that came with it, so neither is applied to the
    // next book that opens.
    state->passages().consumePendingEditorNavigationRange();
    EXPECT_FALSE(state->passages().pendingEditorNavigationRange());
    EXPECT_FALSE(state->passages().pendingSeriesCitation());
}

TEST_F(SeriesOpeningTest, ACitationThatCannotBeOpenedOpensNothing)
{
    int asked = 0;
    prompt = [&] {
        ++asked;
        return DocumentManager::UnsavedChangesAnswer::cancel;
    };
    // Another series in view, or a book that is not (or no longer) a member: stale at once,
    // without asking to leave.
    EXPECT_EQ(navigate(citation(), QStringLiteral("other-series")).kind, SeriesCitationResolution::Kind::stale);
    SeriesPassageCitation stranger = citation();
    // Saving the extra book makes it the library's current document, so the test opens the
    // original one again before it goes on.
    stranger.documentID = Uuid::canonical(savedDocument(*library, QStringLiteral("x")).id);
    ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(open));
    ASSERT_TRUE(test::pumpUntil([&] { return showsOpenBook(); }));
    EXPECT_EQ(navigate(stranger, series->id()).kind, SeriesCitationResolution::Kind::stale);
    // The checks of series and membership come before the leave guard, so a citation that fails
    // them does not disturb the open draft.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(showsOpenBook());

    // The author keeps unsaved changes: unavailable, the draft stays.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Edited.")); });
    library->markDocumentModified();
    // Unavailable and not stale: the citation itself is still good, but the author chose to stay.
    EXPECT_EQ(navigate(citation(), series->id()).kind, SeriesCitationResolution::Kind::unavailable);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(showsOpenBook());
    // The prompt still answers "cancel". Saving first leaves no unsaved changes, so the next
    // navigation gets past the leave guard.
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));

    // The cited book was saved with other text since: stale, nothing opened, and the draft
    // that was left (saved) stays closed.
    SeriesPassageCitation changed = citation();
    // The fingerprint is compared after the open draft has been left, unlike the membership. That
    // is why the result is stale and yet the draft has been closed.
    changed.fingerprint = QStringLiteral("0000");
    EXPECT_EQ(navigate(changed, series->id()).kind, SeriesCitationResolution::Kind::stale);
    test::runQueuedWork(); // whatever the navigation queued has run: nothing was opened by it
    EXPECT_FALSE(library->currentDocument());
    EXPECT_EQ(state->selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(open.id)));
    EXPECT_FALSE(state->passages().pendingEditorNavigationRange());
}

TEST_F(SeriesOpeningTest, MovingOnDuringTheWaitOpensNothing)
{
    // The task is kept and not awaited, so the test can act between the leaving of the open draft
    // and the opening of the cited book.
    auto task = state->passages().navigateToSeriesCitation(citation(), series->id());
    // The open draft is left, and the cited file is being read: the author goes to the library.
    ASSERT_TRUE(test::pumpUntil([&] { return !library->currentDocument(); }));
    // The draft has already been left, so this takes effect at once. The navigation still under
    // way has to notice the new destination when it goes on, or it would pull the author back to
    // the cited book.
    state->handleNavigation(NavigationDestination::of(Kind::library));
    const SeriesCitationResolution result = test::awaitResult(std::move(task));
    // Which of the other results comes back is left open; what counts is that nothing was opened.
    EXPECT_NE(result.kind, SeriesCitationResolution::Kind::current);
    EXPECT_EQ(state->selectedDestination().kind, Kind::library);
    EXPECT_FALSE(library->currentDocument());
    EXPECT_FALSE(state->passages().pendingEditorNavigationRange());
}

TEST_F(SeriesOpeningTest, AParagraphHitOpensOnlyWhileItMatchesTheSavedBook)
{
    // Out of date before anything starts: refused, nothing changes.
    ManuscriptParagraphIndex::Passage moved = passage();
    // At 0 the text reads "The harbour was quiet.", so the paragraph no longer matches its place
    // in the book.
    moved.paragraph.location = 0;
    EXPECT_FALSE(state->passages().openSeriesParagraph(moved));
    ManuscriptParagraphIndex::Passage older = passage();
    // The text would still match, but the hit was indexed five seconds before the saved revision,
    // and that is enough to refuse it.
    older.revision = older.revision.addSecs(-5);
    EXPECT_FALSE(state->passages().openSeriesParagraph(older));
    EXPECT_TRUE(showsOpenBook());

    // Out of date once the draft is left (its file was saved from elsewhere): the author is told,
    // nothing is opened and the draft that was left stays closed.
    ManuscriptParagraphIndex::Passage refiled = passage();
    refiled.fingerprint = QStringLiteral("0000");
    // True means that the opening has begun, not that it will succeed. The fingerprint is checked
    // later, once the open draft has been left, and a mismatch is then reported through the
    // library's error.
    EXPECT_TRUE(state->passages().openSeriesParagraph(refiled));
    ASSERT_TRUE(test::pumpUntil([&] { return library->showError(); }));
    EXPECT_EQ(library->errorMessage(), QStringLiteral("This passage has changed. Search again to refresh the results."));
    EXPECT_FALSE(library->currentDocument());
    EXPECT_FALSE(state->passages().pendingEditorNavigationRange());
    // Cleared so that the last check of the test sees errors of the next opening and not this one.
    library->setShowError(false);

    EXPECT_TRUE(state->passages().openSeriesParagraph(passage()));
    ASSERT_TRUE(test::pumpUntil([&] { return library->currentDocument() && library->currentDocument()->id == cited.id; }));
    EXPECT_EQ(state->selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(cited.id)));
    ASSERT_TRUE(state->passages().pendingEditorNavigationRange());
    EXPECT_EQ(state->passages().pendingEditorNavigationRange()->location, 23);
    // A search hit sets the range alone; a pending citation belongs to citation openings.
    EXPECT_FALSE(state->passages().pendingSeriesCitation());
    EXPECT_FALSE(library->showError());
}

TEST_F(SeriesOpeningTest, TheBookRecordFollowsEditsOncePerPauseAndOnlyForTheOpenBook)
{
    // Looks the record up anew on each call, by the book's canonical id, so the counts read below
    // are those of the record now in the store.
    const auto record = [&](const WritingDocument& d) -> Manuscript* {
        for (Manuscript* m : state->manuscripts())
            if (m->documentId() == Uuid::canonical(d.id))
                return m;
        return nullptr;
    };
    const auto edit = [&](const QString& text) {
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
    };
    ASSERT_TRUE(record(open));
    // Kept for comparison, as the record must still show this count while the author is typing.
    const qint64 before = record(open)->currentWordCount();
    edit(QStringLiteral("one two three"));
    clock.advance(500ms);
    edit(QStringLiteral("one two three four"));
    // 1.1 s after the first edit, 0.6 s after the second: nothing yet.
    clock.advance(600ms);
    // Runs whatever is due, so an update that came too early would show in the next check.
    test::runQueuedWork();
    EXPECT_EQ(record(open)->currentWordCount(), before);
    // Now 0.9 s have passed since the second edit, and the record may follow. The second edit
    // restarted the wait, and the one update that comes has its four words.
    clock.advance(300ms);
    ASSERT_TRUE(test::pumpUntil([&] { return record(open)->currentWordCount() == 4; }, 3000));

    // An edit followed at once by another book: the pending update is dropped, and the save
    // made as the book is left does not stand in for it.
    edit(QStringLiteral("five words are here now"));
    // Leaving is answered with "save", so the text with five words reaches the library even though
    // the record does not follow it.
    prompt = [] { return DocumentManager::UnsavedChangesAnswer::save; };
    state->openManuscriptWorkspace(Uuid::canonical(cited.id), std::nullopt);
    ASSERT_TRUE(test::pumpUntil([&] { return library->currentDocument() && library->currentDocument()->id == cited.id; }));
    const auto left = library->document(Uuid::canonical(open.id));
    ASSERT_TRUE(left && left->isContentLoaded());
    EXPECT_EQ(left->content.string(), QStringLiteral("five words are here now"));
    // Longer than the pause, so an update still pending would have run by now. It would have
    // brought the count to 5, or been made while another book was open.
    clock.advance(1200ms);
    test::runQueuedWork();
    EXPECT_EQ(record(open)->currentWordCount(), 4);
}

TEST_F(MainWindowStateTest, TheBackfillWaitsForACatalogStillLoadingAndRunsOnce)
{
    const WritingDocument first = savedDocument(*library, QStringLiteral("One."));
    const WritingDocument second = savedDocument(*library, QStringLiteral("Two."));
    // Writes out what is still waiting to be stored, so that the second library made below can
    // read both drafts from the same folder.
    library->catalogStore().flushPendingStores();
    DocumentManager::Options options = libraryOptions();
    options.loadCatalogInBackground = true;
    // A second library on the same files, whose catalog stays empty until loading is started. The
    // window is declared after it and so is destroyed before it.
    DocumentManager loading(std::move(options));
    MainWindowState window({loading, &context(), *settings, commands, assetStore, nullptr, &clock});
    // Lists the document id of every book record without removing duplicates, so a record made
    // twice would show. Sorted, as the order of a fetch is not relied on.
    const auto books = [&] {
        QStringList ids;
        const auto fetched = context().fetch<Manuscript>();
        EXPECT_TRUE(fetched);
        for (Manuscript* m : fetched ? *fetched : std::vector<Manuscript*>())
            ids << m->documentId().value_or(QString());
        ids.sort();
        return ids;
    };

    // Drafts without book records, as after an import by another version.
    const auto linked = context().fetch<Manuscript>();
    ASSERT_TRUE(linked);
    for (Manuscript* m : *linked)
        context().remove(m);
    // Saving the drafts had made records for them. With these gone, the backfill is the only
    // source of the ids found at the end.
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(books().isEmpty());

    // Appearing twice before the catalog is in records nothing for an empty library.
    window.launchFlow().handleObservedContentAppear();
    window.launchFlow().handleObservedContentAppear();
    // An empty list here could mean "no drafts" or "not loaded yet". The backfill must wait in the
    // second case, or it would count as done without having recorded a thing.
    EXPECT_TRUE(books().isEmpty());
    loading.startLoadingCatalog();
    ASSERT_TRUE(test::pumpUntil([&] { return loading.isCatalogLoaded(); }));
    QStringList expected{Uuid::canonical(first.id), Uuid::canonical(second.id)};
    expected.sort();
    // Each draft has one record although the content appeared twice: the two appearances led to a
    // single backfill once the catalog was there.
    EXPECT_EQ(books(), expected);
}

// The chat is told the window's document and series from the start, before any chat has
// been shown (and so before the coordinator was first configured).
TEST_F(MainWindowStateTest, TheChatFollowsTheWindowsIdsBeforeItsFirstChat)
{
    // Created before the destination changes, with no chat opened, so the ids below must reach the
    // model without a first configuration.
    MainAIChatState ai(*state, *settings, commands, nullptr);
    WritingSeries* series = makeSeries(QStringLiteral("Saga"));
    state->selectDestination(NavigationDestination::series(series->id()));
    EXPECT_EQ(ai.aiChat().model().currentSeriesId(), series->id());
    EXPECT_FALSE(ai.aiChat().model().currentDocumentId());
    state->selectDestination(NavigationDestination::of(Kind::home));
    // Going Home must clear the series id as well; otherwise the chat would go on answering in the
    // context of the series.
    EXPECT_FALSE(ai.aiChat().model().currentSeriesId());
}

// A selection and context handed to the assistant belong to one activation of a draft: opening
// the workspace again, of the draft already open, starts without them.
TEST_F(MainWindowStateTest, ActivatingTheOpenDraftAgainForgetsTheAssistantsSelectionAndContext)
{
    MainAIChatState ai(*state, *settings, commands, nullptr);
    const WritingDocument book = savedDocument(*library, QStringLiteral("The heron waited."));
    ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(book));
    const QString id = Uuid::canonical(book.id);
    // Sets both values again for each half of the test, since the first activation has cleared
    // them.
    const auto handOver = [&] {
        ai.setSelectedTextForAI(QStringLiteral("heron"));
        ai.setContextForAI(QStringLiteral("The heron waited."));
    };

    handOver();
    // Moves away from the Write tab, so its return shows that opening the draft again counted as a
    // new activation.
    state->setSelectedManuscriptWorkspaceTab(ManuscriptWorkspaceTab::overview);
    ASSERT_TRUE(state->openManuscriptWorkspaceUnchecked(*library->currentDocument()));
    EXPECT_EQ(state->selectedManuscriptWorkspaceTab(), ManuscriptWorkspaceTab::write);
    EXPECT_TRUE(ai.selectedTextForAI().isEmpty());
    EXPECT_TRUE(ai.contextForAI().isEmpty());

    // The same through a request by id (the sidebar's), which finds the draft already open.
    handOver();
    // This path goes through the event loop, so the clearing is waited for and not checked at
    // once.
    state->openManuscriptWorkspace(id, std::nullopt);
    ASSERT_TRUE(test::pumpUntil([&] { return ai.selectedTextForAI().isEmpty() && ai.contextForAI().isEmpty(); }));
    EXPECT_EQ(library->currentDocument()->id, book.id);
}

// Files kept where older versions put them move into the cloud folder when the window's content
// appears; an asset saved meanwhile waits for the next appearance.
TEST_F(MainWindowStateTest, AnAssetsLegacyFileMovesOnTheNextAppearanceOnly)
{
    // The local and cloud folders are paths inside it that do not exist yet. The test creates the
    // local one; the cloud one has to be made by the move itself.
    QTemporaryDir folders;
    const QString local = folders.filePath(QStringLiteral("local"));
    const QString cloud = folders.filePath(QStringLiteral("cloud"));
    // A store of its own, so the move works on these folders and not on those of the fixture.
    WorkspaceAssetStore assets(WorkspaceAssetStore::Config{local, cloud});
    MainWindowState window({*library, &context(), *settings, commands, assets, nullptr, &clock});
    const QString legacy = local + QStringLiteral("/Files/Map.png");
    const QString moved = cloud + QStringLiteral("/Documents/LorvaneAssets/Files/Map.png");
    ASSERT_TRUE(QDir().mkpath(local + QStringLiteral("/Files")));
    QFile file(legacy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("map");
    file.close();
    // Inserted after the window was built. The asset's path is relative, "Files/Map.png", and is
    // looked up under the local folder before the move and under the cloud assets folder after it.
    context().insert(std::make_unique<WorkspaceAsset>(
        WorkspaceAssetScope::series, std::nullopt, QStringLiteral("S"), WorkspaceAssetKind::map, QStringLiteral("Map"),
        QString(), QStringLiteral("Map.png"), QStringLiteral("public.png"), QStringLiteral("Files/Map.png"),
        std::nullopt, 3, 0));
    ASSERT_TRUE(context().save());
    test::runQueuedWork();
    // Saving an asset does not start a move by itself. The queued work has run, so a move begun by
    // the save would show here or in the two file checks.
    EXPECT_FALSE(window.launchFlow().isMigratingWorkspaceAssets());
    EXPECT_TRUE(QFile::exists(legacy));
    EXPECT_FALSE(QFile::exists(moved));

    window.launchFlow().handleObservedContentAppear();
    // Both conditions are needed: the new file alone could be a copy, with the old one left
    // behind.
    EXPECT_TRUE(test::pumpUntil([&] { return QFile::exists(moved) && !QFile::exists(legacy); }));
}

} // namespace main_window_state_tests

using namespace main_window_state_tests;
} // namespace mirefell
