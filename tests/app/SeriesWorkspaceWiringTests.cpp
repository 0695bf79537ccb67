// The series workspace inside the main window as the application builds it: opened from the
// sidebar, its new-book choice handed to the window's naming sheet once the add-book sheet has
// gone, a book opened from its reading order, the Series Bible's chips laid out in columns and
// the quiet colours of a book row's controls in both appearances.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/worldbuilding/Culture.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/MessageBoxes.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/SeriesWorkspaceState.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/series/AddBookToSeriesSheet.h"
#include "views/series/SeriesBookRows.h"
#include "views/series/SeriesWorkspaceView.h"
#include "views/series/WorkspaceWorldbuildingSummaryView.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace mirefell;
using Kind = NavigationDestination::Kind;

namespace series_workspace_wiring_tests {

// Whether a button's symbol is drawn in `expected` now: its most opaque pixel has that colour and
// that opacity (the quiet text colours are translucent), give or take rounding.
::testing::AssertionResult drawnIn(QToolButton* button, const QColor& expected)
{
    const QImage image = button->icon().pixmap(QSize(64, 64), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > best.alpha())
                best = c;
        }
    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    if (near(best.red(), expected.red()) && near(best.green(), expected.green()) && near(best.blue(), expected.blue())
        && near(best.alpha(), expected.alpha()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << button->objectName().toStdString() << " drawn in "
                                         << best.name(QColor::HexArgb).toStdString() << ", not "
                                         << expected.name(QColor::HexArgb).toStdString();
}

class SeriesWorkspaceWiringTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(
            modelSchema(), store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        state().handleNavigation(NavigationDestination::of(Kind::home));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
    }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    MainShellView& shell() { return *window().shell(); }
    store::ModelContext& context() { return container->mainContext(); }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

TEST_F(SeriesWorkspaceWiringTest, ASeriesOpensFromTheSidebarStartsANewBookAfterTheSheetAndOpensABook)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(context().save());
    QApplication::processEvents();

    // The sidebar's series row shows the series' workspace.
    QTreeWidgetItem* row = shell().sidebar()->item({AppSidebar::Selection::Kind::series, saga->id()});
    ASSERT_TRUE(row);
    QTreeWidget* list = shell().sidebar()->list();
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    ASSERT_TRUE(test::pumpUntil([&] { return shell().content()->seriesWorkspace() != nullptr; }, 3000));
    SeriesWorkspaceView* page = shell().content()->seriesWorkspace();
    EXPECT_EQ(shell().content()->currentWidget(), page);
    EXPECT_EQ(page->seriesID(), saga->id());

    // "Add Book", then "Create New Book In This Series": the naming sheet comes once the
    // add-book sheet has gone, and the book lands in the series.
    QTest::mouseClick(page->addBookButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return page->addBookSheet() && page->addBookSheet()->isVisible(); }, 3000));
    QTest::mouseClick(page->addBookSheet()->createNewBookButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    EXPECT_FALSE(page->addBookSheet());
    auto* naming = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    naming->nameField()->selectAll();
    QTest::keyClicks(naming->nameField(), QStringLiteral("Book One"));
    QTest::keyClick(naming->nameField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] { return saga->bookCount() == 1 && !state().isCreatingDocument(); }));
    EXPECT_EQ(state().selectedDestination().kind, Kind::manuscriptWorkspace);
    EXPECT_EQ(saga->orderedManuscripts().front()->title(), QStringLiteral("Book One"));

    // Back on the series, the book's row opens it.
    state().handleNavigation(NavigationDestination::series(saga->id()));
    ASSERT_TRUE(test::pumpUntil([&] { return state().selectedDestination().kind == Kind::series; }));
    page = shell().content()->seriesWorkspace();
    ASSERT_TRUE(page);
    QApplication::processEvents();
    ReadingOrderRow* bookRow = nullptr;
    for (ReadingOrderRow* r : page->findChildren<ReadingOrderRow*>())
        if (r->isVisible())
            bookRow = r;
    ASSERT_TRUE(bookRow);
    ASSERT_TRUE(bookRow->openButton()->isEnabled());
    QTest::mouseClick(bookRow->openButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return state().selectedDestination().kind == Kind::manuscriptWorkspace; }));
    EXPECT_EQ(state().selectedDestination().id, *saga->orderedManuscripts().front()->documentId());
}

TEST_F(SeriesWorkspaceWiringTest, TheSeriesBibleChipKeepsItsColumnAndTheRowControlsUseQuietColours)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    auto* fenfolk = context().create<Culture>(QStringLiteral("Fenfolk"));
    fenfolk->series = saga;
    ASSERT_TRUE(context().save());
    state().handleNavigation(NavigationDestination::series(saga->id()));
    ASSERT_TRUE(test::pumpUntil([&] { return shell().content()->seriesWorkspace() != nullptr; }, 3000));
    SeriesWorkspaceView* page = shell().content()->seriesWorkspace();

    // One culture, one chip: it takes one column of the card's grid, not the whole row.
    WorkspaceWorldbuildingSummaryView* bible = page->seriesBibleView();
    ASSERT_TRUE(bible);
    QWidget* chip = nullptr;
    const auto oneColumn = [&] {
        chip = bible->findChild<QWidget*>(QStringLiteral("categoryChip:cultures"));
        return chip && chip->isVisible() && chip->width() >= 124 - 8 && chip->width() < chip->parentWidget()->width() / 2;
    };
    EXPECT_TRUE(test::pumpUntil(oneColumn, 2000));
    ASSERT_TRUE(chip);
    ASSERT_GT(chip->parentWidget()->width(), 3 * 124) << "the card is wide enough for several columns";
    EXPECT_TRUE(oneColumn()) << chip->width() << " of " << chip->parentWidget()->width();

    // The book's row controls are drawn in quiet text colours, light and dark: the reading order's
    // menu symbol in the tertiary colour, the books tab's arrows and "Remove from Series" (symbol
    // and text) in the secondary one.
    auto* book = context().create<Manuscript>(QStringLiteral("Book One"));
    book->series = saga;
    book->seriesId = std::optional<QString>(saga->id());
    book->seriesOrder = std::optional<qint64>(1);
    ASSERT_TRUE(context().save());
    const auto readingRow = [&]() -> ReadingOrderRow* {
        for (ReadingOrderRow* r : page->findChildren<ReadingOrderRow*>())
            if (r->isVisible())
                return r;
        return nullptr;
    };
    ASSERT_TRUE(test::pumpUntil([&] { return readingRow() != nullptr; }, 3000));
    // The open button is at least 64 tall, with the row's padding of 12 around it.
    EXPECT_GE(readingRow()->openButton()->height(), 64);
    EXPECT_GE(readingRow()->height(), 64 + 2 * 12);

    Appearance::shared().apply();
    const auto checkModes = [&](const std::function<void(const char*)>& check) {
        for (const char* mode : {"light", "dark"}) {
            Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
            QApplication::processEvents();
            check(mode);
        }
    };
    checkModes([&](const char* mode) {
        ASSERT_TRUE(readingRow());
        EXPECT_TRUE(drawnIn(readingRow()->menuButton(), AppTheme::Colors::textTertiary.resolve(QApplication::palette())))
            << mode;
    });

    QTest::mouseClick(page->tabButton(int(SeriesWorkspaceTab::books)), Qt::LeftButton);
    const auto listRow = [&]() -> BookListRow* {
        for (BookListRow* r : page->findChildren<BookListRow*>())
            if (r->isVisible())
                return r;
        return nullptr;
    };
    ASSERT_TRUE(test::pumpUntil([&] { return listRow() != nullptr; }, 3000));
    checkModes([&](const char* mode) {
        BookListRow* row = listRow();
        ASSERT_TRUE(row);
        const QColor secondary = AppTheme::Colors::textSecondary.resolve(QApplication::palette());
        ASSERT_NE(secondary, QApplication::palette().color(QPalette::ButtonText));
        EXPECT_EQ(row->removeButton()->palette().color(QPalette::Active, QPalette::ButtonText), secondary) << mode;
        for (QToolButton* button : {row->earlierButton(), row->laterButton(), row->removeButton()})
            EXPECT_TRUE(drawnIn(button, secondary)) << mode;
    });
    Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
    QApplication::processEvents();
}

} // namespace series_workspace_wiring_tests

using namespace series_workspace_wiring_tests;
