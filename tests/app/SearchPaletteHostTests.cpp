// The palette in a window with a real library: Ctrl+K from a text editor opens it (the editor
// keeps its text), a typed title and Return open that document, asking again while it is
// shown opens no second palette, what it lists is every draft of the library's catalog, and a chosen
// character stays in the window's state.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/SearchPaletteHost.h"
#include "viewmodels/MainWindowState.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "services/library/LibraryCatalogStore.h"

#include "models/ModelSchema.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "viewmodels/SearchPaletteState.h"
#include "views/palette/SearchPaletteView.h"

#include "support/LibraryTestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirefell;

namespace search_palette_host_tests {
// Sends commands and key presses to a search palette over a library kept in the test's folder, and
// checks what the palette lists and what a choice changes. Each test opens an in-memory store and
// hands its context to a DocumentManager before a window is built. Some tests call
// installSearchPalette on a plain QMainWindow; those that look at the window's state build an
// ApplicationWindow, which brings its own palette. The palette is looked up right after the
// command that opens it, while the effects of a choice come later and are waited for.
class SearchPaletteHostTest : public test::LibraryFolderTest {};
} // namespace search_palette_host_tests

using namespace search_palette_host_tests;

TEST_F(SearchPaletteHostTest, CtrlKOpensThePaletteAndATypedTitleOpensItsDocument)
{
    // Declaration order is also lifetime order: window, library and container are destroyed in
    // that sequence, so the context reference stays valid for as long as the library and palette
    // that were given it.
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    DocumentManager library(libraryOptions());
    library.configure(&context);
    const WritingDocument marsh = library.createDocument(QStringLiteral("Marsh Lights"), true);
    const WritingDocument ferry = library.createDocument(QStringLiteral("Ferry Crossing"), true);
    // The document created last is the current one, so reaching Marsh Lights below has to come
    // from the palette's choice.
    ASSERT_EQ(library.currentDocument()->id, ferry.id);

    QMainWindow window;
    auto* editor = new QTextEdit;
    editor->setPlainText(QStringLiteral("Keep every word"));
    window.setCentralWidget(editor);
    installSearchPalette(window, library, context);
    window.resize(900, 700);
    window.show();
    // Key shortcuts are matched in the active window, so the wait comes before any key is pressed;
    // without it Ctrl+K could be lost.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    // QTextEdit has a Ctrl+K of its own that deletes from the cursor to the end of the line. At
    // the start of this one-line text it would erase everything, so a key that got through to the
    // editor shows in the text check below.
    editor->moveCursor(QTextCursor::Start);

    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
    auto* palette = window.findChild<SearchPaletteView*>();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Keep every word"));
    // The palette is still open here, so this request has to end with the one already shown.
    // findChildren searches all descendants and would count a second one wherever it sat in the
    // window.
    CommandCenter::shared().post(QString(CommandNames::openCommandPalette));
    EXPECT_EQ(window.findChildren<SearchPaletteView*>().size(), 1);

    QTest::keyClicks(palette->searchField(), QStringLiteral("marsh"));
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    EXPECT_TRUE(test::pumpUntil([&] { return library.currentDocument() && library.currentDocument()->id == marsh.id; }));
    // findChild returns hidden children too, so this waits for the palette to be deleted or taken
    // out of the window, not just closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChild<SearchPaletteView*>() == nullptr; }));
}

TEST_F(SearchPaletteHostTest, ItListsAndSearchesEveryDraftOfTheCatalogInItsOrder)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    DocumentManager library(libraryOptions());
    library.configure(&context);
    // Eleven drafts: the oldest is no longer among the ten recent ones, yet it is the library's
    // all the same; the one opened last leads the recent list, not the catalog.
    std::vector<WritingDocument> drafts;
    // Titles count from 1 and indexes from 0: drafts[0] is Draft 1 and drafts[4], opened next, is
    // Draft 5.
    for (int i = 1; i <= 11; ++i)
        drafts.push_back(library.createDocument(QStringLiteral("Draft %1").arg(i), true));
    ASSERT_TRUE(library.openDocument(Uuid::canonical(drafts[4].id), std::nullopt));
    ASSERT_EQ(library.documentCatalog().size(), 11u);
    ASSERT_EQ(library.recentDocuments().size(), 10u);
    const auto isRecent = [&](const WritingDocument& d) {
        return std::any_of(library.recentDocuments().begin(), library.recentDocuments().end(),
                           [&](const WritingDocument& r) { return r.id == d.id; });
    };
    // Gives the later search its meaning: if Draft 1 were still recent, a palette that searched
    // just the ten recent documents would find it as well.
    ASSERT_FALSE(isRecent(drafts[0]));

    QMainWindow window;
    window.setCentralWidget(new QTextEdit);
    installSearchPalette(window, library, context);
    window.resize(900, 700);
    window.show();
    CommandCenter::shared().post(QString(CommandNames::openCommandPalette));
    auto* palette = window.findChild<SearchPaletteView*>();
    ASSERT_NE(palette, nullptr);

    // The start page's "Library" section: the first three drafts of the catalog, in its order.
    QStringList shown;
    // findChildren lists children in the order their parent holds them, so the titles are compared
    // in that order. The prefix drops other buttons, and a fourth Draft button anywhere on the
    // page would make the two lists differ.
    for (auto* button : palette->startPage()->findChildren<QAbstractButton*>())
        if (button->text().startsWith(QStringLiteral("Draft")))
            shown << button->text();
    QStringList firstThree;
    for (std::size_t i = 0; i < 3; ++i)
        firstThree << library.documentCatalog()[i].title;
    EXPECT_EQ(shown, firstThree);

    // The oldest draft, no longer recent, is found by its title, and chosen it opens.
    QTest::keyClicks(palette->searchField(), QStringLiteral("draft 1"));
    // The typed text begins three titles, Draft 1, Draft 10 and Draft 11, and all three must come
    // back.
    QStringList found;
    for (const auto& item : palette->state().filteredItems())
        found << item->title();
    EXPECT_TRUE(found.contains(QStringLiteral("Draft 1"))) << found.join(u'|').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("Draft 10")) && found.contains(QStringLiteral("Draft 11")));
    const auto& items = palette->state().filteredItems();
    // Looked up by its exact title, because three results match and nothing here fixes their
    // order; Return could choose another one.
    const auto oldest = std::find_if(items.begin(), items.end(), [](const auto& item) {
        return item->title() == QStringLiteral("Draft 1");
    });
    ASSERT_NE(oldest, items.end());
    palette->state().selectItem(**oldest);
    EXPECT_TRUE(test::pumpUntil([&] { return library.currentDocument() && library.currentDocument()->id == drafts[0].id; }));
}

TEST_F(SearchPaletteHostTest, AChosenCharacterStaysInTheWindowsStateAfterThePaletteCloses)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    DocumentManager library(libraryOptions());
    library.configure(&context);
    auto* heron = context.create<EntityProfile>(EntityType::character, QStringLiteral("Heron Vale"));
    ASSERT_TRUE(context.save());
    ApplicationWindow shell(library, *container);
    MainWindow& window = shell.window();
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    CommandCenter::shared().post(QString(CommandNames::openCommandPalette));
    // A QPointer turns null when its widget is destroyed, so the wait below can watch for the
    // palette's end without touching a dangling pointer.
    QPointer<SearchPaletteView> palette = window.findChild<SearchPaletteView*>();
    ASSERT_TRUE(palette);
    QTest::keyClicks(palette->searchField(), QStringLiteral("heron"));
    ASSERT_FALSE(palette->state().filteredItems().empty());
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return palette.isNull(); }, 3000));
    // Read only after the palette is gone, so the id must be held by the window's own state. The
    // event selection has to stay unset: choosing a character must not fill both.
    EXPECT_EQ(window.appState()->selectedCharacterId(), heron->id());
    EXPECT_FALSE(window.appState()->selectedEventId());
    // Closes the other visible windows, so that one opened by the choice does not stay on screen
    // for the next test.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible() && top->isWindow())
            top->close();
}

// Choosing a document that is not open asks the window for it twice (as the switch to its
// document and as the choice itself): the window opens it once.
TEST_F(SearchPaletteHostTest, ADocumentAskedForTwiceByOneChoiceOpensOnce)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    DocumentManager library(libraryOptions());
    library.configure(&context);
    const WritingDocument marsh = library.createDocument(QStringLiteral("Marsh Lights"), true);
    library.createDocument(QStringLiteral("Ferry Crossing"), true);
    ApplicationWindow shell(library, *container);
    MainWindow& window = shell.window();
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(library.currentDocument()->id, marsh.id);

    int opened = 0;
    // Connected after both documents exist, so creating them is not counted. The window is the
    // context object, which ends the connection when the window is destroyed.
    QObject::connect(&library, &DocumentManager::openDocumentChanged, &window, [&opened] { ++opened; });
    CommandCenter::shared().post(QString(CommandNames::openCommandPalette));
    QPointer<SearchPaletteView> palette = window.findChild<SearchPaletteView*>();
    ASSERT_TRUE(palette);
    QTest::keyClicks(palette->searchField(), QStringLiteral("marsh"));
    // The recent document comes first (its book record follows it).
    ASSERT_FALSE(palette->state().filteredItems().empty());
    // Return takes the first result, so that one must be the document itself; with the book record
    // in its place the test would follow another path.
    ASSERT_EQ(palette->state().filteredItems()[0]->id(), Uuid::canonical(marsh.id));
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] { return library.currentDocument() && library.currentDocument()->id == marsh.id; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return palette.isNull(); }, 3000));
    // Gives a second opening that is still queued the chance to run. Without it the counter could
    // be read at 1 before the repeat arrives.
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window.appState()->selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(marsh.id)));
    EXPECT_TRUE(library.errorMessage().isEmpty());
}

// A book is found by its title and, chosen, opens the document that holds its text; a book
// without a document opens nothing and says so.
TEST_F(SearchPaletteHostTest, AChosenBookOpensTheDocumentOfItsText)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    DocumentManager library(libraryOptions());
    library.configure(&context);
    const WritingDocument marsh = library.createDocument(QStringLiteral("Marsh Lights"), true);
    const WritingDocument ferry = library.createDocument(QStringLiteral("Ferry Crossing"), true);
    auto* saga = context.create<Manuscript>(QStringLiteral("Heron Saga"));
    // The id is stored in lower case, so the document must be found whichever letter case
    // Uuid::canonical uses.
    saga->documentId = Uuid::canonical(marsh.id).toLower();
    context.create<Manuscript>(QStringLiteral("Heron Notes"));
    ASSERT_TRUE(context.save());
    ApplicationWindow shell(library, *container);
    MainWindow& window = shell.window();
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Returns a null QPointer when no palette appeared, so the callers assert it before use. Their
    // pointer also goes null once that palette is destroyed.
    const auto search = [&window](const QString& text) {
        CommandCenter::shared().post(QString(CommandNames::openCommandPalette));
        QPointer<SearchPaletteView> palette = window.findChild<SearchPaletteView*>();
        if (palette)
            QTest::keyClicks(palette->searchField(), text);
        return palette;
    };
    // Both books are offered; the one without a document first leaves the open draft open.
    QPointer<SearchPaletteView> palette = search(QStringLiteral("heron"));
    ASSERT_TRUE(palette);
    QStringList titles;
    for (const auto& item : palette->state().filteredItems())
        titles << item->title();
    // The order matters as well as the titles: the first row starts out selected, so a single Down
    // in the next step lands on Heron Notes.
    EXPECT_EQ(titles, (QStringList{"Heron Saga", "Heron Notes"}));
    QTest::keyClick(palette->searchField(), Qt::Key_Down);
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] { return !library.errorMessage().isEmpty(); }));
    EXPECT_EQ(library.currentDocument()->id, ferry.id);
    // The first palette must be gone before the next search, because the command opens no second
    // one while a palette is shown and the new words would go into the old field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return palette.isNull(); }, 3000));
    library.setShowError(false);

    palette = search(QStringLiteral("heron saga"));
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->state().filteredItems().size(), 1u);
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] { return library.currentDocument() && library.currentDocument()->id == marsh.id; }));
    EXPECT_EQ(window.appState()->selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(marsh.id)));
}

TEST_F(SearchPaletteHostTest, APaletteOpenedWhileTheCatalogIsReadFindsItsDocumentsOnceTheyAreIn)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    {
        // This manager writes the catalog that the second one will read. The block ends its life
        // before the other starts on the same folder, and the flush makes sure the catalog has
        // been stored by then.
        DocumentManager earlier(libraryOptions());
        earlier.configure(&context);
        earlier.createDocument(QStringLiteral("Marsh Lights"), true);
        earlier.catalogStore().flushPendingStores();
    }
    DocumentManager::Options options = libraryOptions();
    options.loadCatalogInBackground = true;
    DocumentManager library(std::move(options));
    library.configure(&context);
    // With this option configure returns while the catalog is still unread. Reading begins at
    // startLoadingCatalog, so the palette is certain to open before the titles are in.
    ASSERT_FALSE(library.isCatalogLoaded());

    QMainWindow window;
    window.setCentralWidget(new QTextEdit);
    installSearchPalette(window, library, context);
    window.resize(900, 700);
    window.show();
    CommandCenter::shared().post(QString(CommandNames::openCommandPalette));
    auto* palette = window.findChild<SearchPaletteView*>();
    ASSERT_NE(palette, nullptr);
    QTest::keyClicks(palette->searchField(), QStringLiteral("marsh"));
    EXPECT_TRUE(palette->state().filteredItems().empty());

    library.startLoadingCatalog();
    ASSERT_TRUE(test::pumpUntil([&] { return library.isCatalogLoaded(); }));
    // The results change only with the text: the next keystroke finds it.
    EXPECT_TRUE(palette->state().filteredItems().empty());
    // Backspace turns marsh into mars, which still matches Marsh Lights but is a change of text,
    // so the search runs again, now over the loaded catalog.
    QTest::keyClick(palette->searchField(), Qt::Key_Backspace);
    ASSERT_EQ(palette->state().filteredItems().size(), 1u);
    EXPECT_EQ(palette->state().filteredItems().front()->title(), QStringLiteral("Marsh Lights"));
    // The start page lists it.
    palette->state().clearSearch();
    QStringList texts;
    for (auto* button : palette->startPage()->findChildren<QAbstractButton*>())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Marsh Lights"))) << texts.join(u'|').toStdString();
}
