// The palette in a window with a real library: Ctrl+K from a text editor opens it (the editor
// keeps its text), a typed title and Return open that document, and asking again while it is
// shown opens no second palette.

#include "app/SearchPaletteHost.h"
#include "services/library/LibraryCatalogStore.h"

#include "models/ModelSchema.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "viewmodels/SearchPaletteState.h"
#include "views/palette/SearchPaletteView.h"

#include "support/LibraryTestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace mirefell;

namespace search_palette_host_tests {
class SearchPaletteHostTest : public test::LibraryFolderTest {};
} // namespace search_palette_host_tests

using namespace search_palette_host_tests;

TEST_F(SearchPaletteHostTest, CtrlKOpensThePaletteAndATypedTitleOpensItsDocument)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    DocumentManager library(libraryOptions());
    library.configure(&context);
    const WritingDocument marsh = library.createDocument(QStringLiteral("Marsh Lights"), true);
    const WritingDocument ferry = library.createDocument(QStringLiteral("Ferry Crossing"), true);
    ASSERT_EQ(library.currentDocument()->id, ferry.id);

    QMainWindow window;
    auto* editor = new QTextEdit;
    editor->setPlainText(QStringLiteral("Keep every word"));
    window.setCentralWidget(editor);
    installSearchPalette(window, library, context);
    window.resize(900, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    editor->moveCursor(QTextCursor::Start);

    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
    auto* palette = window.findChild<SearchPaletteView*>();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Keep every word"));
    CommandCenter::shared().post(QString(CommandNames::openCommandPalette));
    EXPECT_EQ(window.findChildren<SearchPaletteView*>().size(), 1);

    QTest::keyClicks(palette->searchField(), QStringLiteral("marsh"));
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    EXPECT_TRUE(test::pumpUntil([&] { return library.currentDocument() && library.currentDocument()->id == marsh.id; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChild<SearchPaletteView*>() == nullptr; }));
}

TEST_F(SearchPaletteHostTest, APaletteOpenedWhileTheCatalogIsReadListsItsDocumentsOnceTheyAreIn)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    {
        DocumentManager earlier(libraryOptions());
        earlier.configure(&context);
        earlier.createDocument(QStringLiteral("Marsh Lights"), true);
        earlier.catalogStore().flushPendingStores();
    }
    DocumentManager::Options options = libraryOptions();
    options.loadCatalogInBackground = true;
    DocumentManager library(std::move(options));
    library.configure(&context);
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
    ASSERT_EQ(palette->state().filteredItems().size(), 1u);
    EXPECT_EQ(palette->state().filteredItems().front()->title(), QStringLiteral("Marsh Lights"));
    // The start page lists it too.
    palette->state().clearSearch();
    QStringList texts;
    for (auto* button : palette->startPage()->findChildren<QAbstractButton*>())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Marsh Lights"))) << texts.join(u'|').toStdString();
}
