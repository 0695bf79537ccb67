// The series workspace page, its add-book sheet and the worldbuilding summary card over a real
// store file and library, driven with mouse and key events.

#include "support/MessageBoxes.h"
#include "views/series/SeriesWorkspaceView.h"
#include "services/library/LibraryCatalogStore.h"

#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/WindowScenes.h"
#include "support/LibraryTestSupport.h"
#include "support/AppearanceShots.h"
#include "support/StoreFile.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/SeriesWorkspaceState.h"
#include "views/home/MirefellShortcutCard.h"
#include "views/home/SeriesSheets.h"
#include "views/series/AddBookToSeriesSheet.h"
#include "views/series/SeriesBookRows.h"
#include "views/series/WorkspaceWorldbuildingSummaryView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace series_workspace_view_tests {

// Three passes are made because handling one event can post another. The explicit sendPostedEvents
// is needed because processEvents does not deliver DeferredDelete, so without it a widget given to
// deleteLater would linger. Widget pointers taken before a call may be dangling after it, which is
// why the tests look rows and sheets up again.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Presses at the centre of the widget and lets the results settle. The assertions return from this
// helper and not from the calling test, so after a failed click the test goes on with its next
// line.
void click(QWidget* widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    settle();
}

// The popped-up menu's entries by text, with whether each is enabled.
std::vector<std::pair<QString, bool>> menuEntries(QMenu* menu)
{
    // Separators are written as "|" so that an expected list can show the grouping too. A
    // separator is an enabled action by default, hence the {"|", true} pairs in the tests.
    std::vector<std::pair<QString, bool>> entries;
    for (QAction* action : menu->actions())
        entries.emplace_back(action->isSeparator() ? QStringLiteral("|") : action->text(), action->isEnabled());
    return entries;
}

QMenu* openContextMenu(QWidget* target)
{
    // The event is sent straight to the target, so sendEvent returns when its handler does. The
    // menu therefore has to be popped up without blocking; one run with exec() would hold the test
    // here. The result is null when no popup opened, and one test relies on that.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(target, &event);
    settle();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Runs the first entry whose text matches exactly. Triggering a disabled action does nothing in
// Qt, so a test can choose a disabled entry to prove that it has no effect. An unknown text closes
// the menu and records a failure.
void choose(QMenu* menu, const QString& entry)
{
    ASSERT_TRUE(menu);
    for (QAction* action : menu->actions())
        if (action->text() == entry) {
            // The menu closes before the action runs, so whatever the action opens does not meet
            // an open popup. Events are settled only after trigger(), which keeps the action alive
            // even if closing queued the menu for deletion.
            menu->close();
            action->trigger();
            settle();
            return;
        }
    menu->close();
    ADD_FAILURE() << "no entry " << entry.toStdString();
}

// Gives each test a saved series named "Saga" in a real store, plus a document library. The page
// borrows the library, the context and the command center, so these members stand before it and
// outlive it. Tests add books and drafts first, save the context, and then call show().
class SeriesWorkspaceViewTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        ASSERT_TRUE(container);
        library = std::make_unique<DocumentManager>(libraryOptions());
        // With auto-save off, a draft is written when draft() saves it and not at some moment
        // chosen by a timer.
        library->setAutoSaveEnabled(false);
        // The pointer is borrowed from the context. A test that removes the series must copy what
        // it still needs, such as the id, beforehand.
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        ASSERT_TRUE(context().save());
    }
    void TearDown() override
    {
        // Open dialogs go first, then the page, then the deletions still queued. All of this
        // happens while the library and the store behind them still exist.
        test::rejectVisibleDialogs();
        view.reset();
        settle();
    }
    store::ModelContext& context() { return container->mainContext(); }

    // Builds a new page for the given series id and replaces an earlier one. It waits until the
    // window is exposed because click() and visible() depend on isVisible(), which is false for
    // children of a hidden window.
    SeriesWorkspaceView& show(const QString& id)
    {
        view = std::make_unique<SeriesWorkspaceView>(id, *library, &context(), assetStore, commands, [this] {
            // The new book starts only once the sheet is off the screen.
            createdWhileSheetShown = createdWhileSheetShown || (view->addBookSheet() && view->addBookSheet()->isVisible());
            ++created;
        });
        view->resize(900, 1400);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return *view;
    }
    // Creates a document, fills it, saves it and returns a copy. The document stays open in the
    // library, so a test that wants it listed as a recent draft must call closeDocument()
    // afterwards.
    WritingDocument draft(const QString& title, const QString& text = QStringLiteral("one two three"))
    {
        library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) {
            d.title = title;
            d.content = AttributedString(text);
        });
        library->markDocumentModified();
        // The save is a coroutine; waitFor blocks until it has finished, so the document is stored
        // before the page reads the catalog.
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        return *library->currentDocument();
    }
    // Adds a book to the series without saving; the caller saves the context once all its books
    // are made. Leaving out documentId gives a book that has no draft at all, which differs from
    // one whose id matches no document.
    Manuscript* book(const QString& title, qint64 order, qint64 words = 0, std::optional<QString> documentId = {})
    {
        auto* m = context().create<Manuscript>(title);
        m->series = saga;
        m->seriesId = std::optional<QString>(saga->id());
        m->seriesOrder = std::optional<qint64>(order);
        m->currentWordCount = words;
        m->documentId = documentId;
        return m;
    }
    // Finds widgets by the start of their object name, since row names end in the id of their
    // book. The visibility check leaves out rows on a tab that is not selected. Tests index the
    // result as reading order, so the rows must be children in that order.
    template <class T>
    std::vector<T*> visible(const QString& prefix)
    {
        std::vector<T*> found;
        for (T* w : view->findChildren<T*>())
            if (w->objectName().startsWith(prefix) && w->isVisible())
                found.push_back(w);
        return found;
    }

    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<DocumentManager> library;
    CommandCenter commands;
    WritingSeries* saga = nullptr;
    std::unique_ptr<SeriesWorkspaceView> view;
    int created = 0;
    bool createdWhileSheetShown = false;
};

TEST_F(SeriesWorkspaceViewTest, HeaderTotalsTabsAndTheMissingState)
{
    // The totals line adds the three counts, 80,000 + 4,000 + 120 = 84,120, and groups the digits.
    book(QStringLiteral("One"), 1, 80000);
    book(QStringLiteral("Two"), 2, 4000);
    book(QStringLiteral("Three"), 3, 120);
    // The summary is set but empty, which is not the same as having none. The page must still fall
    // back to its standard sentence and not show a blank line.
    saga->summary = std::optional<QString>(QString());
    ASSERT_TRUE(context().save());
    SeriesWorkspaceView& page = show(saga->id());
    EXPECT_FALSE(page.showsMissingState());
    EXPECT_EQ(page.totalsText(), QStringLiteral("3 books · 84,120 words"));
    EXPECT_EQ(page.findChild<ThemeLabel*>(QStringLiteral("seriesSummary"))->text(),
              QStringLiteral("Manage reading order and open Mirefell tools for this series."));
    // The selector offers the tabs whose content exists, Overview first and chosen.
    ASSERT_TRUE(page.tabButton(int(SeriesWorkspaceTab::overview)));
    EXPECT_TRUE(page.tabButton(int(SeriesWorkspaceTab::overview))->isChecked());
    EXPECT_EQ(page.tabButton(int(SeriesWorkspaceTab::books))->text(), QStringLiteral("Books"));
    EXPECT_EQ(page.tabButton(int(SeriesWorkspaceTab::assets))->text(), QStringLiteral("Assets"));
    EXPECT_EQ(visible<ReadingOrderRow>(QStringLiteral("readingOrderRow:")).size(), 3u);
    // "Series summary" starts collapsed and opens from the keyboard.
    EXPECT_FALSE(page.summaryContent()->isVisible());
    page.summaryDisclosure()->setFocus();
    QTest::keyClick(page.summaryDisclosure(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(page.summaryContent()->isVisible());

    click(page.tabButton(int(SeriesWorkspaceTab::books)));
    EXPECT_EQ(page.state().selectedTab(), SeriesWorkspaceTab::books);
    EXPECT_EQ(visible<BookListRow>(QStringLiteral("bookListRow:")).size(), 3u);
    EXPECT_TRUE(visible<ReadingOrderRow>(QStringLiteral("readingOrderRow:")).empty());
    // The list shortens large counts, 80,000 to "80K", but writes small ones such as 120 out in
    // full, unlike the header total.
    const auto words = visible<ThemeLabel>(QStringLiteral("bookWords"));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0]->text(), QStringLiteral("80K words"));
    EXPECT_EQ(words[2]->text(), QStringLiteral("120 words"));

    // The id is copied because the series object must not be used once it has been removed and the
    // removal saved.
    const QString id = saga->id();
    context().remove(saga);
    ASSERT_TRUE(context().save());
    settle();
    EXPECT_TRUE(page.showsMissingState());
    // The page holds on to the id and not to the object. A new series saved under the same id
    // therefore brings the open page back from its missing state, with the new title and no books.
    auto* back = context().create<WritingSeries>(QStringLiteral("Back Again"));
    back->id = id;
    ASSERT_TRUE(context().save());
    settle();
    EXPECT_FALSE(page.showsMissingState());
    EXPECT_EQ(page.findChild<ThemeLabel*>(QStringLiteral("seriesTitle"))->text(), QStringLiteral("Back Again"));
    EXPECT_EQ(page.totalsText(), QStringLiteral("0 books · 0 words"));
}

// The section selector takes its full 420 on a wide page; each row's badge stands at the row's own
// padding from its edge (12 in the reading order, 16 in the books list), with and without a draft.
TEST_F(SeriesWorkspaceViewTest, TheSelectorIsFullWidthAndRowsKeepTheirPadding)
{
    const WritingDocument one = draft(QStringLiteral("One"));
    library->closeDocument();
    book(QStringLiteral("One"), 1, 10, Uuid::canonical(one.id));
    // A fresh random id matches no document in the library, so the row has a draft id that leads
    // nowhere.
    book(QStringLiteral("Two"), 2, 20, Uuid::canonical(QUuid::createUuid())); // draft gone
    ASSERT_TRUE(context().save());
    SeriesWorkspaceView& page = show(saga->id());
    auto* selector = page.findChild<QWidget*>(QStringLiteral("seriesWorkspaceSection"));
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->width(), 420);
    EXPECT_EQ(selector->x(), 20);
    // Measures the badge's left edge in the row's own coordinates, however deeply the badge is
    // nested. A missing badge gives -1, which fails the comparison and does not crash.
    const auto badgeInset = [](QWidget* row) {
        auto* badge = row->findChild<QWidget*>(QStringLiteral("positionBadge"));
        return badge ? badge->mapTo(row, QPoint(0, 0)).x() : -1;
    };
    for (ReadingOrderRow* row : visible<ReadingOrderRow>(QStringLiteral("readingOrderRow:")))
        EXPECT_EQ(badgeInset(row), 12) << row->objectName().toStdString();
    click(page.tabButton(int(SeriesWorkspaceTab::books)));
    const auto rows = visible<BookListRow>(QStringLiteral("bookListRow:"));
    ASSERT_EQ(rows.size(), 2u);
    for (BookListRow* row : rows)
        EXPECT_EQ(badgeInset(row), 16) << row->objectName().toStdString();
}

TEST_F(SeriesWorkspaceViewTest, BookRowsMoveOpenRemoveAfterConfirmationAndOfferTheDocumentCommands)
{
    // The three books cover the three draft states: One has a stored draft, Two points to a draft
    // that does not exist, and Three has no draft id.
    const WritingDocument one = draft(QStringLiteral("One"));
    library->closeDocument();
    book(QStringLiteral("One"), 1, 10, Uuid::canonical(one.id));
    book(QStringLiteral("Two"), 2, 20, Uuid::canonical(QUuid::createUuid())); // draft gone
    book(QStringLiteral("Three"), 3, 30);
    ASSERT_TRUE(context().save());
    SeriesWorkspaceView& page = show(saga->id());

    // Reading order: the row menu of the first book.
    auto rows = visible<ReadingOrderRow>(QStringLiteral("readingOrderRow:"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0]->openButton()->isEnabled());
    EXPECT_FALSE(rows[1]->openButton()->isEnabled());
    click(rows[0]->menuButton());
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    // The full menu of a book with a draft. Move Earlier is off because the book is first of
    // three, and Drafting is the one status that cannot be chosen. The entries after the last move
    // command act on the document and need a draft.
    const std::vector<std::pair<QString, bool>> first{
        {"Open", true},          {"|", true},           {"Planning", true},     {"Drafting", false},
        {"Revising", true},      {"Editing", true},     {"Complete", true},     {"Archived", true},
        {"|", true},             {"Move Earlier", false}, {"Move Later", true}, {"|", true},
        {"Open in Pop-Out Window", true}, {"Rename", true}, {"Duplicate", true}, {"|", true},
        {"Remove from App", true}, {"Delete", true},
    };
    EXPECT_EQ(menuEntries(menu), first);
    choose(menu, QStringLiteral("Revising"));
    EXPECT_EQ(page.messageText(), QStringLiteral("Updated One to Revising."));

    // A book whose draft is gone: no document commands, and it cannot open.
    rows = visible<ReadingOrderRow>(QStringLiteral("readingOrderRow:"));
    menu = openContextMenu(rows[1]);
    ASSERT_TRUE(menu);
    // The full menu has 18 entries. Without the separator after Move Later and the six entries and
    // separator that follow it, 11 remain, so Move Later comes last.
    EXPECT_EQ(menuEntries(menu).size(), 11u);
    EXPECT_EQ(menuEntries(menu).back(), (std::pair<QString, bool>{"Move Later", true}));
    choose(menu, QStringLiteral("Open"));
    EXPECT_EQ(page.messageText(), QStringLiteral("Updated One to Revising.")); // disabled: nothing ran

    // Books tab: arrows, removal with confirmation, an empty context menu without a draft.
    click(page.tabButton(int(SeriesWorkspaceTab::books)));
    auto list = visible<BookListRow>(QStringLiteral("bookListRow:"));
    ASSERT_EQ(list.size(), 3u);
    // The first row cannot move up and the last cannot move down, so the buttons at the two ends
    // are disabled.
    EXPECT_FALSE(list[0]->earlierButton()->isEnabled());
    EXPECT_FALSE(list[2]->laterButton()->isEnabled());
    // The two tabs treat a missing draft differently: the reading order shows a disabled open
    // button, while this list has no such button and opens no context menu either.
    EXPECT_FALSE(list[1]->openButton());
    EXPECT_FALSE(openContextMenu(list[1]));
    // Moves Three from place 3 to place 2, so the order becomes One, Three, Two. The checks below
    // compare the second row with the model by id, so the screen and the stored order must agree.
    click(list[2]->earlierButton());
    EXPECT_EQ(page.messageText(), QStringLiteral("Updated reading order for Three."));
    list = visible<BookListRow>(QStringLiteral("bookListRow:"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->objectName(), QStringLiteral("bookListRow:") + saga->orderedManuscripts()[1]->id());
    EXPECT_EQ(saga->orderedManuscripts()[1]->title(), QStringLiteral("Three"));

    click(list[0]->removeButton());
    ASSERT_TRUE(page.removalConfirmation());
    // The text names the book and says that its draft is kept, so the user can tell this removal
    // from deleting the document.
    EXPECT_TRUE(page.removalConfirmation()->informativeText().startsWith(
        QStringLiteral("One will be removed from this series, but the draft")));
    EXPECT_EQ(saga->bookCount(), 3); // only asked so far
    // Escape counts as declining. The pending removal has to be cleared as well, and the book must
    // still be in the series.
    QTest::keyClick(page.removalConfirmation(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(page.state().pendingRemovalManuscript());
    EXPECT_EQ(saga->bookCount(), 3);
    list = visible<BookListRow>(QStringLiteral("bookListRow:"));
    click(list[0]->removeButton());
    click(page.removalConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmRemoveButton")));
    EXPECT_EQ(page.messageText(), QStringLiteral("Removed One from the series."));
    EXPECT_EQ(saga->bookCount(), 2);
    // The remaining books are renumbered from 1. Three began at 3, moved to 2, and is now 1
    // because One has left.
    EXPECT_EQ(saga->orderedManuscripts()[0]->seriesOrder(), 1);
}

TEST_F(SeriesWorkspaceViewTest, AFailedDuplicateFromARowMenuIsWrittenInTheMessageLine)
{
    // Listed from its record, its text never read, and its file gone: the copy cannot be made.
    WritingDocument unread(AttributedString(), QStringLiteral("Vanished"));
    unread.pendingContentPreview = QStringLiteral("It was there yesterday");
    // Writes the catalog record alone, with no document file behind it. The row therefore looks
    // like that of a normal draft until something tries to read its text.
    library->catalogStore().upsertDocumentCatalog(unread, false);
    book(QStringLiteral("Vanished"), 1, 0, Uuid::canonical(unread.id));
    ASSERT_TRUE(context().save());
    SeriesWorkspaceView& page = show(saga->id());
    auto rows = visible<ReadingOrderRow>(QStringLiteral("readingOrderRow:"));
    ASSERT_EQ(rows.size(), 1u);
    choose(openContextMenu(rows[0]), QStringLiteral("Duplicate"));
    // The failure arrives after the menu action has returned, so the test pumps events until the
    // message line is filled.
    ASSERT_TRUE(test::pumpUntil([&] { return !page.messageText().isEmpty(); }));
    EXPECT_EQ(page.messageText(), QStringLiteral("Could not duplicate Vanished."));
    // The one record is the vanished draft itself; the failed copy must not leave a second entry
    // in the catalog.
    EXPECT_EQ(library->documentCatalog().size(), 1u);
}

TEST_F(SeriesWorkspaceViewTest, AddBookSheetStartsANewBookOnceAfterItClosesAndDoneRunsNothing)
{
    const WritingDocument loose = draft(QStringLiteral("Loose Draft"));
    // Closing the draft turns it from the open document into a recent one, so the sheet lists it
    // and does not offer to attach the current draft.
    library->closeDocument();
    SeriesWorkspaceView& page = show(saga->id());
    // An empty series offers "Add First Book".
    auto firsts = visible<QPushButton>(QStringLiteral("addFirstBookButton"));
    ASSERT_EQ(firsts.size(), 1u);
    click(firsts[0]);
    ASSERT_TRUE(page.addBookSheet());
    AddBookToSeriesSheet* sheet = page.addBookSheet();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->attachCurrentButton()); // no draft open
    ASSERT_EQ(sheet->recentDraftButtons().size(), 1u);
    click(sheet->doneButton());
    settle();
    // Done closes the sheet without starting a book. The page then returns null for the sheet, so
    // the old pointer is not used again and each later step asks for it anew.
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(page.addBookSheet());

    click(page.addBookButton());
    sheet = page.addBookSheet();
    ASSERT_TRUE(sheet);
    click(sheet->createNewBookButton());
    settle();
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(createdWhileSheetShown);
    EXPECT_FALSE(page.addBookSheet());
    // A further round of events would show a second start that had been queued behind the first.
    settle();
    EXPECT_EQ(created, 1);

    // A recent draft: the sheet closes, then the draft is attached.
    click(page.addBookButton());
    sheet = page.addBookSheet();
    ASSERT_TRUE(sheet);
    click(sheet->recentDraftButtons().front());
    settle();
    EXPECT_FALSE(page.addBookSheet());
    EXPECT_EQ(page.messageText(), QStringLiteral("Attached Loose Draft as book 1."));
    EXPECT_EQ(saga->bookCount(), 1);
    EXPECT_EQ(created, 1);

    // The open draft, when it belongs to no series, is offered on its own.
    draft(QStringLiteral("Open Now"));
    click(page.addBookButton());
    sheet = page.addBookSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->attachCurrentButton());
    EXPECT_TRUE(sheet->findChildren<QWidget*>(QStringLiteral("noRecentDrafts")).size() == 1);
    click(sheet->attachCurrentButton());
    settle();
    EXPECT_EQ(page.messageText(), QStringLiteral("Attached Open Now as book 2."));
    (void)loose;
}

// The summary's "Updated" fact and the add-book sheet's draft dates are written out in full
// ("2 hours ago"), not in the abbreviated style of the home screen's lists ("2 hr. ago").
TEST_F(SeriesWorkspaceViewTest, SummaryAndAddBookSheetWriteTheirRelativeDatesInFull)
{
    draft(QStringLiteral("Loose Draft"));
    library->closeDocument();
    // Two hours and one minute ago. The extra minute keeps the age clearly past the two-hour mark,
    // and the time the test itself takes only adds to it.
    saga->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600 - 60);
    ASSERT_TRUE(context().save());
    SeriesWorkspaceView& page = show(saga->id());
    click(page.summaryDisclosure());
    auto* updated = page.findChild<QWidget*>(QStringLiteral("fact:Updated"));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->findChild<ThemeLabel*>(QStringLiteral("factValue"))->text(), QStringLiteral("2 hours ago"));

    click(page.addBookButton());
    AddBookToSeriesSheet* sheet = page.addBookSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->recentDraftButtons().size(), 1u);
    QStringList texts;
    for (auto* label : sheet->recentDraftButtons().front()->findChildren<QLabel*>())
        texts << label->text();
    // The draft was saved moments ago, so the exact number of seconds is not known. The pattern
    // accepts singular and plural, rejects the short form, and must match exactly one label on the
    // button.
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^\\d+ seconds? ago$"))).size() == 1)
        << texts.join(u'|').toStdString();
}

TEST_F(SeriesWorkspaceViewTest, TheFourLaunchersAlwaysShowAndPostTheirNotification)
{
    // One character tied to the series is what the Characters card reports as "1 referenced".
    auto* character = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mira"));
    character->series = saga;
    ASSERT_TRUE(context().save());
    // Whether the program registers a tool window changes nothing here: the page always offers all four.
    const QString scenes[] = {WindowScenes::profiles, WindowScenes::worldbuilding, WindowScenes::timeline,
                              WindowScenes::relationships};
    // The registration flags are shared by the whole program, so the old values are remembered
    // here and put back at the end; otherwise later tests would see the windows as missing.
    std::vector<bool> had;
    for (const QString& scene : scenes) {
        had.push_back(WindowScenes::hasContent(scene));
        WindowScenes::setHasContent(scene, false);
    }
    SeriesWorkspaceView& page = show(saga->id());
    std::vector<QString> posted;
    QObject::connect(&commands, &CommandCenter::notificationPosted, view.get(), [&](const CommandNotification& n) {
        // The notifications carry neither an object nor extra data, so the name alone tells a
        // receiver what to open.
        EXPECT_FALSE(n.object.isValid());
        EXPECT_FALSE(n.userInfo);
        posted.push_back(n.name);
    });
    std::vector<QString> titles;
    for (MirefellShortcutCard* card : page.launchers()) {
        EXPECT_TRUE(card->isVisible()) << card->title().toStdString();
        titles.push_back(card->title());
    }
    EXPECT_EQ(titles, (std::vector<QString>{"Characters", "Worldbuilding", "Timeline", "Relationships"}));
    ASSERT_EQ(page.launchers().size(), 4u);
    EXPECT_EQ(page.launchers()[0]->description(), QStringLiteral("1 referenced"));
    // The first card is worked with the space key and the other three with the mouse, so both ways
    // of activating a card are covered.
    page.launchers()[0]->setFocus();
    QTest::keyClick(page.launchers()[0], Qt::Key_Space);
    for (std::size_t i = 1; i < 4; ++i)
        click(page.launchers()[i]);
    // The summary card's own button posts the same name as the Worldbuilding launcher, which is
    // why that name appears twice in the expected list.
    click(page.seriesBibleView()->openWorldbuildingButton());
    const std::vector<QString> expected{"openProfilesWindow", "openWorldbuildingWindow", "openTimelineWindow",
                                        "openRelationshipsWindow", "openWorldbuildingWindow"};
    EXPECT_EQ(posted, expected);
    for (std::size_t i = 0; i < had.size(); ++i)
        WindowScenes::setHasContent(scenes[i], had[i]);
}

TEST(WorkspaceWorldbuildingSummary, ShowsChipsTheFirstReferencesAndCountsTheRest)
{
    struct Case {
        int references;
        int limit;
        const char* more; // none: no line
    };
    // Seven references with a limit of 3 leave 4 to count, and four leave 1, worded in the
    // singular. At exactly the limit there is no line. A limit of 0 shows no rows, so both
    // references are counted.
    const Case cases[] = {
        {7, 3, "4 more references in Worldbuilding"},
        {4, 3, "1 more reference in Worldbuilding"},
        {3, 3, nullptr},
        {2, 0, "2 more references in Worldbuilding"},
    };
    for (const Case& c : cases) {
        WorkspaceWorldbuildingSnapshot snapshot;
        for (int i = 0; i < c.references; ++i) {
            // Even positions become cultures and odd ones lore. Seven references give four and
            // three, and the smallest case of two still has one of each, so both chips exist in
            // every case.
            const auto category = i % 2 ? WorkspaceWorldbuildingCategory::lore : WorkspaceWorldbuildingCategory::cultures;
            snapshot.references.push_back({toRaw(category) + QString::number(i), category, QStringLiteral("T%1").arg(i),
                                           QStringLiteral("S"), QDateTime::currentDateTime(), QStringLiteral("Series Bible")});
            // The counts are kept apart from the reference list and must be filled in too, because
            // the card decides from them whether it is empty.
            ++snapshot.categoryCounts[category];
        }
        WorkspaceWorldbuildingSummaryView card(QStringLiteral("Series Bible"), QStringLiteral("sub"),
                                               QStringLiteral("No worldbuilding references yet"), snapshot, c.limit,
                                               false, {});
        card.resize(600, 800);
        card.show();
        settle();
        int rows = 0;
        for (QWidget* w : card.findChildren<QWidget*>())
            rows += w->objectName().startsWith(QStringLiteral("reference:")) ? 1 : 0;
        EXPECT_EQ(rows, std::min(c.references, c.limit));
        auto* more = card.findChild<ThemeLabel*>(QStringLiteral("moreReferencesLine"));
        // A missing line and a null expectation both turn into an empty string, so one comparison
        // covers the cases with and without the line.
        EXPECT_EQ(more ? more->text() : QString(), c.more ? QString::fromLatin1(c.more) : QString()) << c.references;
        // Chips in category order: cultures before lore.
        QStringList chips;
        for (QWidget* w : card.findChildren<QWidget*>())
            if (w->objectName().startsWith(QStringLiteral("categoryChip:")))
                chips << w->objectName().mid(13);
        EXPECT_EQ(chips.first(), QStringLiteral("cultures"));
        EXPECT_FALSE(card.findChild<QWidget*>(QStringLiteral("worldbuildingEmptyState")));
    }
    // No count: the empty state, even with references in the list.
    WorkspaceWorldbuildingSnapshot uncounted;
    // One reference is listed but categoryCounts stays empty, so the card must show its empty
    // state and no row. The button still works in that state and runs the callback it was given.
    uncounted.references.push_back({"x", WorkspaceWorldbuildingCategory::lore, "T", "S", QDateTime(), "x"});
    bool opened = false;
    WorkspaceWorldbuildingSummaryView empty(QStringLiteral("Series Bible"), QStringLiteral("sub"),
                                            QStringLiteral("No worldbuilding references yet"), uncounted, 5, true,
                                            [&] { opened = true; });
    empty.resize(500, 400);
    empty.show();
    settle();
    EXPECT_TRUE(empty.findChild<QWidget*>(QStringLiteral("worldbuildingEmptyState")));
    EXPECT_FALSE(empty.findChild<QWidget*>(QStringLiteral("reference:lore-x")));
    click(empty.openWorldbuildingButton());
    EXPECT_TRUE(opened);
}

// "Edit Details" opens "Edit Series" with its three sections and the two long texts at full
// height; a save writes trimmed texts, drops emptied ones and moves the update date.
TEST_F(SeriesWorkspaceViewTest, EditDetailsShowsItsSectionsAndSavesTrimmedTexts)
{
    saga->summary = std::optional<QString>(QStringLiteral("Old summary"));
    // Set three days back so that the date written by the save is later beyond doubt, whatever the
    // clock's resolution.
    saga->updatedAt = QDateTime::currentDateTimeUtc().addDays(-3);
    ASSERT_TRUE(context().save());
    const QDateTime before = saga->updatedAt();
    SeriesWorkspaceView& page = show(saga->id());
    click(page.editDetailsButton());
    EditSeriesDetailsSheet* sheet = page.editSeriesSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Series"));
    for (const QString& section : {QStringLiteral("Series"), QStringLiteral("Summary"), QStringLiteral("Notes")})
        EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("section:") + section)) << section.toStdString();
    ASSERT_TRUE(sheet->summaryField());
    ASSERT_TRUE(sheet->notesField());
    EXPECT_EQ(sheet->summaryField()->accessibleName(), QStringLiteral("Series summary"));
    EXPECT_EQ(sheet->notesField()->accessibleName(), QStringLiteral("Series notes"));
    for (const QString& editor : {QStringLiteral("seriesSummaryEditor"), QStringLiteral("seriesNotesEditor")}) {
        auto* box = sheet->findChild<QWidget*>(editor);
        ASSERT_TRUE(box) << editor.toStdString();
        EXPECT_GE(box->height(), 140) << editor.toStdString();
    }
    EXPECT_GE(sheet->width(), 560);
    EXPECT_GE(sheet->height(), 540);
    EXPECT_EQ(sheet->summaryField()->toPlainText(), QStringLiteral("Old summary"));
    EXPECT_TRUE(sheet->notesField()->toPlainText().isEmpty());
    // The title field is labelled "Title" and shows nothing else, even when cleared.
    QLabel* titleLabel = nullptr;
    // The sheet may hold several forms, and labelForField returns null for a form that does not
    // contain the field. The loop therefore keeps trying until one of them gives a label.
    for (QFormLayout* form : sheet->findChildren<QFormLayout*>())
        if (!titleLabel)
            titleLabel = qobject_cast<QLabel*>(form->labelForField(sheet->titleField()));
    ASSERT_TRUE(titleLabel);
    EXPECT_EQ(titleLabel->text(), QStringLiteral("Title"));
    EXPECT_TRUE(sheet->titleField()->placeholderText().isEmpty());

    sheet->titleField()->selectAll();
    // The typed texts cover the trimming rules: outer spaces are cut from the title and notes, a
    // subtitle of spaces alone becomes no value, and so does a summary that has been emptied. The
    // last two must be absent, not stored as empty strings.
    QTest::keyClicks(sheet->titleField(), QStringLiteral("  Tide Saga  "));
    QTest::keyClicks(sheet->subtitleField(), QStringLiteral("   "));
    sheet->summaryField()->selectAll();
    QTest::keyClick(sheet->summaryField(), Qt::Key_Delete);
    QTest::keyClicks(sheet->notesField(), QStringLiteral(" Keep the tides honest. "));
    click(sheet->confirmButton());
    EXPECT_FALSE(page.editSeriesSheet());
    EXPECT_EQ(saga->title(), QStringLiteral("Tide Saga"));
    EXPECT_FALSE(saga->subtitle().has_value());
    EXPECT_FALSE(saga->summary().has_value());
    EXPECT_EQ(saga->notes(), QStringLiteral("Keep the tides honest."));
    EXPECT_GT(saga->updatedAt(), before);
    EXPECT_EQ(page.findChild<ThemeLabel*>(QStringLiteral("seriesTitle"))->text(), QStringLiteral("Tide Saga"));
}

TEST_F(SeriesWorkspaceViewTest, CancelAfterAFailedDetailsSaveLeavesTheSeriesAsItWas)
{
    saga->subtitle = std::optional<QString>(QStringLiteral("First"));
    ASSERT_TRUE(context().save());
    const QDateTime updated = saga->updatedAt();
    SeriesWorkspaceView& page = show(saga->id());
    click(page.editDetailsButton());
    EditSeriesDetailsSheet* sheet = page.editSeriesSheet();
    ASSERT_TRUE(sheet);
    // The trigger makes SQLite abort each update of the series table while reading still works.
    // The save thus fails in the store itself, after the sheet has accepted the input.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE UPDATE ON WritingSeries "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    sheet->titleField()->selectAll();
    QTest::keyClicks(sheet->titleField(), QStringLiteral("Renamed"));
    sheet->subtitleField()->clear();
    click(sheet->confirmButton());
    // A refused save keeps the sheet open with an error and the typed text, so the user can try
    // again or cancel.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->errorText().isEmpty());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Renamed")); // the typing is kept
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    // The values must be back on the object in memory as well, including the update date, and not
    // just unchanged on disk.
    EXPECT_EQ(saga->title(), QStringLiteral("Saga"));
    EXPECT_EQ(saga->subtitle(), QStringLiteral("First"));
    EXPECT_EQ(saga->updatedAt(), updated);
    // The next save, once the store takes it, writes nothing of the refused edit.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuse"));
    // If the refused edit were still pending in the context, this save would now write it, since
    // nothing blocks updates any more.
    ASSERT_TRUE(context().save());
    // A second container reads what the file holds and not the objects already loaded. The single
    // entry "Saga/First" shows that title and subtitle are unchanged and that no extra series was
    // written.
    auto reopened = test::openModelStore(storePath);
    ASSERT_TRUE(reopened);
    QStringList titles;
    for (WritingSeries* s : test::fetchAll<WritingSeries>(reopened->mainContext()))
        titles << s->title() + u'/' + s->subtitle().value_or(QString());
    EXPECT_EQ(titles, QStringList{QStringLiteral("Saga/First")});
}

TEST_F(SeriesWorkspaceViewTest, ThePageBackgroundFollowsTheAppearanceAndTheMissingStateSaysSo)
{
    const auto shots = test::shootInAppearances(
        [this] {
            auto* page = new SeriesWorkspaceView(QStringLiteral("no-such-series"), *library, &context(), assetStore, commands,
                                                 [] {});
            EXPECT_TRUE(page->showsMissingState());
            return page;
        },
        QSize(700, 500));
    // The pixel lies close to the corner, where the page's background shows and no text or card
    // covers it.
    EXPECT_EQ(shots.light.pixelColor(5, 5), QColor(250, 250, 251));
    const QColor dark = AppTheme::Colors::backgroundSecondary.resolve(Appearance::palette(ColorScheme::dark));
    EXPECT_EQ(shots.dark.pixelColor(5, 5), dark);
    // The page switched to dark must match, pixel for pixel, the one shot in dark, so no widget
    // may keep a colour from the light appearance.
    EXPECT_EQ(shots.switched, shots.dark);
    // MIREFELL_SHOTS names a folder to keep the pictures in, for looking at the screen.
    if (const QString folder = qEnvironmentVariable("MIREFELL_SHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(test::saveShots(shots, folder, QStringLiteral("series-missing")));
    }

    // The page of a series shows the same background behind its header and cards.
    const auto content = test::shootInAppearances(
        [this] { return new SeriesWorkspaceView(saga->id(), *library, &context(), assetStore, commands, [] {}); }, QSize(700, 500));
    EXPECT_EQ(content.light.pixelColor(5, 5), QColor(250, 250, 251));
    // A second point near the top edge, further across the page, shows that the header area does
    // not paint a colour of its own over the background.
    EXPECT_EQ(content.light.pixelColor(400, 8), QColor(250, 250, 251));
    EXPECT_EQ(content.dark.pixelColor(5, 5), dark);
}

} // namespace series_workspace_view_tests

using namespace series_workspace_view_tests;
