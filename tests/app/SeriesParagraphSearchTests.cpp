// The editor's search of a series' other books, in the main window as the application builds
// it (with the paragraph index registered as start-up does): the "Other Books" toggle of the find
// bar, a search over the saved books of a three-book series, and a hit that opens its book at
// the paragraph, or says the book changed since.

#include "app/ApplicationWindow.h"
#include "services/library/LibraryStorageFolders.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/text/RtfWriter.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "support/MessageBoxes.h"
#include "theme/Appearance.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowState.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/SeriesParagraphSearchView.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/main/WorkspaceEditorHost.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace series_paragraph_search_tests {

// Searches the other books of a series through the real find bar and follows a hit into its book.
// SetUp builds the library, a store on file, the paragraph index and the application window in
// that order, and hands the same index to the library and to the editor host. A test then creates
// books with book(), saves the context, shows one with openBook() and types a query with
// searchOtherBooks(), which returns once the results are in. The tests read the result list, its
// status label and the library's current document.
class SeriesParagraphSearchTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        // As main() does: the stored appearance is applied and followed from then on.
        Appearance::shared().apply();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(
            modelSchema(), store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
        // A fatal assertion here ends SetUp and gtest skips the test body, but TearDown still
        // runs; resetting an empty app there does nothing.
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        index = std::make_unique<SqliteParagraphIndex>(root.filePath(QStringLiteral("cache/ParagraphSearch.sqlite")));
        // The index is passed on as a plain pointer, here and to the editor host below, while the
        // fixture keeps the ownership.
        library->setParagraphIndex(index.get());
        // Nothing of an earlier test may hold the keyboard.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        test::rejectVisibleDialogs();
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().shell()->editorHost()->setParagraphIndex(index.get());
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        // The window goes first, while the library, store and index it uses still exist. The
        // appearance is put back afterwards, because the settings outlive the fixture and a test
        // may have left them on light.
        app.reset();
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
        QApplication::processEvents();
    }
    // These accessors dereference app unchecked, so they can be used only between its creation in
    // SetUp and its reset in TearDown.
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    store::ModelContext& context() { return container->mainContext(); }
    DocumentEditorView* screen() { return window().shell()->content()->documentEditor()->screen(); }

    // A saved book of the series, its record at `order`.
    WritingDocument book(WritingSeries* series, int order, const QString& title, const QString& text)
    {
        library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
        // waitFor runs the event loop until the save has ended, so the next book is not created in
        // the middle of it. It is an EXPECT because gtest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        const WritingDocument saved = *library->currentDocument();
        // The library keeps a record for each book it creates; it joins the series.
        Manuscript* record = nullptr;
        const auto records = context().fetch<Manuscript>();
        for (Manuscript* m : *records)
            if (m->documentId() == Uuid::canonical(saved.id))
                record = m;
        // When no record carries the document's id one is made here, so the series link below has
        // a target. Saving the context is left to the test.
        if (!record) {
            record = context().create<Manuscript>(title);
            record->documentId = Uuid::canonical(saved.id);
        }
        record->seriesId = series->id();
        record->seriesOrder = order;
        return saved;
    }

    void openBook(const WritingDocument& document)
    {
        state().handleNavigation(NavigationDestination::manuscriptWorkspace(Uuid::canonical(document.id)));
        // Both conditions are needed: the library can have the document before the editor shows
        // it, and keys sent in between would reach the previous text. A fatal failure here returns
        // only from this helper, not from the test that called it.
        ASSERT_TRUE(test::pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->id == document.id
                && screen()->editorScopeID().contains(Uuid::canonical(document.id));
        }, 6000));
        QApplication::processEvents();
    }

    // Ctrl+F in the text, "Other Books" on (Alt+O), the words typed, Return.
    void searchOtherBooks(const QString& words)
    {
        QWidget* text = screen()->editor()->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        SeriesParagraphSearchView* search = screen()->seriesSearch();
        ASSERT_TRUE(test::pumpUntil([&] { return search->isVisible(); }, 3000))
            << "bar " << screen()->findBar()->isVisible() << " books "
            << state().passages().paragraphSearchSeriesIDs(library->currentDocument()->id).size();
        QLineEdit* field = screen()->findBar()->findField();
        // Alt+O flips the toggle, so it is pressed only when the toggle is off; a second search in
        // the same test would otherwise turn it off again.
        if (!search->otherBooksToggle()->isChecked())
            QTest::keyClick(field, Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(search->otherBooksToggle()->isChecked());
        // Selecting the old words makes the typing replace them; otherwise comet and a later comet
        // fell would run together in one query.
        field->selectAll();
        QTest::keyClicks(field, words);
        QTest::keyClick(field, Qt::Key_Return);
        // The search is over when it no longer reports itself running and the label holds a text
        // other than the progress one. Results read earlier could be incomplete.
        ASSERT_TRUE(test::pumpUntil([&] { return !search->isSearching() && !search->statusLabel()->text().isEmpty()
                                                  && search->statusLabel()->text() != QStringLiteral("Searching…"); }, 10000));
    }

    // Members are destroyed in reverse order, so app goes before the objects it was built on even
    // where TearDown has not reset it.
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<SqliteParagraphIndex> index;
    std::unique_ptr<ApplicationWindow> app;
};

TEST_F(SeriesParagraphSearchTest, AHitInAnotherBookOpensThatBookAtTheParagraph)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    const auto first = book(saga, 1, QStringLiteral("The Harbour"), QStringLiteral("Chapter 1\nThe harbour was quiet."));
    const QString secondText = QStringLiteral("Chapter 1\nNothing yet.\nChapter 2\nMara found the lantern by the wall.");
    const auto second = book(saga, 2, QStringLiteral("The Lantern"), secondText);
    const auto third = book(saga, 3, QStringLiteral("The Storm"), QStringLiteral("Preface\nThe lantern went out."));
    // A book outside the series whose id belongs to no document; it must add nothing to the
    // results.
    auto* lone = context().create<Manuscript>(QStringLiteral("Loose"));
    lone->documentId = Uuid::canonical(QUuid::createUuid());
    ASSERT_TRUE(context().save());

    openBook(first);
    searchOtherBooks(QStringLiteral("LANTERN"));
    SeriesParagraphSearchView* search = screen()->seriesSearch();
    QListWidget* results = search->results();
    // LANTERN in capitals has to match the small letters of the second and third books. The hits
    // come in series order, and Preface does not count as a chapter heading.
    ASSERT_EQ(results->count(), 2) << search->statusLabel()->text().toStdString();
    EXPECT_EQ(results->item(0)->text(), QStringLiteral("The Lantern · Chapter 2\nMara found the lantern by the wall."));
    EXPECT_EQ(results->item(1)->text().section(u'\n', 0, 0), QStringLiteral("The Storm · No chapter heading"));
    EXPECT_EQ(search->statusLabel()->text(), QStringLiteral("2 matches"));

    // The results in both appearances, saved to MIREFELL_SHOTS_DIR for looking at (else to a
    // scratch folder).
    QTemporaryDir scratch;
    QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (shots.isEmpty())
        shots = scratch.path();
    for (const char* mode : {"light", "dark"}) {
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        QApplication::processEvents();
        // Gives the window time to repaint in the new colours before it is grabbed.
        QTest::qWait(150);
        EXPECT_TRUE(window().grab().save(shots + QStringLiteral("/series-search-%1.png").arg(QLatin1String(mode))));
    }
    Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
    QApplication::processEvents();
    screen()->findBar()->findField()->setFocus();

    // Down into the list, Return on the first hit: the second book opens with the paragraph selected.
    QTest::keyClick(screen()->findBar()->findField(), Qt::Key_Down);
    EXPECT_EQ(results->currentRow(), 0);
    QTest::keyClick(results, Qt::Key_Return);
    // The three lines before it take 10, 13 and 10 characters with their line breaks, so the
    // paragraph starts at 33. Its length is 35: the whole paragraph is to be selected, not just
    // the word lantern, which starts at 48.
    const int at = int(secondText.indexOf(QStringLiteral("Mara")));
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->id == second.id
            && screen()->editor()->selectedRange() == TextRange{at, 35};
    }, 8000));
    EXPECT_EQ(state().selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(second.id)));
    (void)third;
}

TEST_F(SeriesParagraphSearchTest, ABookSavedSinceTheSearchSaysItsPassageChanged)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    const auto first = book(saga, 1, QStringLiteral("One"), QStringLiteral("The comet came."));
    const auto second = book(saga, 2, QStringLiteral("Two"), QStringLiteral("Another comet rose."));
    book(saga, 3, QStringLiteral("Three"), QStringLiteral("No sky at all."));
    ASSERT_TRUE(context().save());

    openBook(first);
    searchOtherBooks(QStringLiteral("comet"));
    SeriesParagraphSearchView* search = screen()->seriesSearch();
    // The first book contains comet too, but it is the open one and the search covers the others,
    // so the single hit is in the second.
    ASSERT_EQ(search->results()->count(), 1);

    // The second book's file is saved again from elsewhere after the search.
    QFile file(library->storageFolders().documentFile(second));
    // Written straight to the file, past the library, so the hit in the list still shows rose
    // while the file says fell. Closing the file puts the text in place before the hit is opened.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(RtfWriter::write(AttributedString(QStringLiteral("Another comet fell."))));
    file.close();

    QTest::keyClick(screen()->findBar()->findField(), Qt::Key_Down);
    QTest::keyClick(search->results(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] {
        return search->statusLabel()->text() == QStringLiteral("This passage has changed. Search again to refresh the results.");
    }, 6000)) << search->statusLabel()->text().toStdString();
    // A hit that no longer fits must not switch books.
    EXPECT_EQ(library->currentDocument()->id, first.id);

    // Searching again brings the book up to date and finds the new text.
    searchOtherBooks(QStringLiteral("comet fell"));
    // The word fell occurs only in the rewritten file, so a hit proves that the file was read
    // again.
    ASSERT_EQ(search->results()->count(), 1);
    EXPECT_TRUE(search->results()->item(0)->text().endsWith(QStringLiteral("Another comet fell.")));
}

TEST_F(SeriesParagraphSearchTest, ALoneBookHasNoOtherBooksToggle)
{
    // Made without book(), which would put it in a series and so bring up the toggle.
    library->createDocument(QStringLiteral("Alone"), true);
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    const WritingDocument alone = *library->currentDocument();
    openBook(alone);
    QWidget* text = screen()->editor()->textView();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(test::pumpUntil([&] { return screen()->findBar()->isVisible(); }, 3000));
    // Checked only once the find bar is visible; before that the toggle's view would be hidden in
    // any case.
    EXPECT_FALSE(screen()->seriesSearch()->isVisible());
}

} // namespace series_paragraph_search_tests

using namespace series_paragraph_search_tests;

namespace series_paragraph_search_tests {

// The list is as tall as its hits once laid out: a single hit, short or wrapping onto several
// lines, shows whole, with nothing to scroll.
TEST_F(SeriesParagraphSearchTest, TheResultsListShowsEveryLineOfItsHits)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    const auto first = book(saga, 1, QStringLiteral("One"), QStringLiteral("The comet came."));
    QString longParagraph = QStringLiteral("The lantern");
    // Grows from 11 characters by 42 at a time, through 53 and 95 to 137, the first length not
    // below 130.
    while (longParagraph.size() < 130)
        longParagraph += QStringLiteral(" swung over the black water of the harbour");
    book(saga, 2, QStringLiteral("Two"), QStringLiteral("Chapter 1\nThe lantern hung by the door."));
    book(saga, 3, QStringLiteral("Three"), QStringLiteral("Chapter 1\n") + longParagraph);
    ASSERT_TRUE(context().save());
    openBook(first);
    QListWidget* results = screen()->seriesSearch()->results();
    // The word hung occurs only in the short paragraph and swung only in the long one. The long
    // one holds swung three times yet must give one hit, since a hit is a paragraph and not an
    // occurrence.
    for (const QString& words : {QStringLiteral("hung"), QStringLiteral("swung")}) {
        SCOPED_TRACE(words.toStdString());
        searchOtherBooks(words);
        ASSERT_EQ(results->count(), 1);
        QApplication::processEvents();
        const QRect item = results->visualItemRect(results->item(0));
        // visualItemRect is in viewport coordinates and QRect::bottom is top plus height minus
        // one, so an item that just fills the viewport passes. A scroll bar maximum of 0 then
        // confirms that the list has nothing further to scroll to.
        EXPECT_LE(item.bottom(), results->viewport()->height()) << item.height() << " in " << results->viewport()->height();
        EXPECT_EQ(results->verticalScrollBar()->maximum(), 0);
    }
}

} // namespace series_paragraph_search_tests

using namespace series_paragraph_search_tests;
