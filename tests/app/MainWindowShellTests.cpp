// The main window as the application builds it: the sidebar, header and footer around the
// book's editor, driven with real key and mouse events.

#include "app/ApplicationEntry.h"
#include "services/library/LibraryCatalogStore.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/MenuCommands.h"
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "support/DocXPackages.h"
#include "support/MessageBoxes.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/AIFloatingButton.h"
#include "views/components/ErrorBanner.h"
#include "theme/SymbolIcon.h"
#include "views/editor/EditorFormattingBar.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/PageWorkflowBar.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/EditorToolStrip.h"
#include "views/editor/FocusModeVeil.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "platform/Settings.h"
#include "views/export/DocumentNameSheet.h"
#include "views/export/DocumentExportSheet.h"
#include "views/main/AppSidebar.h"
#include "views/main/CollapsedSidebarStrip.h"
#include "views/main/SidebarIconButton.h"
#include "app/ToolWindowHost.h"
#include "views/main/CompactToolbar.h"
#include "views/main/FooterBar.h"
#include "views/main/ExportStatusRow.h"
#include "views/main/HeaderBar.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowState.h"
#include "views/main/MainContentView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/main/MainShellView.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/home/HomeView.h"
#include "views/home/SeriesSheets.h"
#include "theme/Appearance.h"
#include "theme/ThemeColor.h"
#include "theme/StyledButton.h"
#include "views/settings/SettingsContainerView.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

using namespace mirefell;
using Kind = NavigationDestination::Kind;

namespace main_window_shell_tests {

class MainWindowShellTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        // The welcome pages would be a sheet over the window, holding its keyboard.
        OnboardingManager::shared().completeOnboarding();
        auto options = libraryOptions();
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        // Menu shortcuts reach the active window only.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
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

    void triggerShortcut(const QKeySequence& keys)
    {
        for (QAction* action : window().findChildren<QAction*>())
            if (action->shortcut() == keys && action->isEnabled()) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no action on " << keys.toString().toStdString();
    }

    // Names a new document through the sheet, as the author does.
    void createThroughSheet(const QString& title)
    {
        ASSERT_TRUE(test::pumpUntil([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        ASSERT_TRUE(sheet);
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        ASSERT_TRUE(test::pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->title == title && !state().isCreatingDocument();
        }));
        QApplication::processEvents();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

TEST_F(MainWindowShellTest, ANewBookInASeriesShowsInTheSidebarAndTheFooterCountsIt)
{
    auto* series = container->mainContext().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(container->mainContext().save());
    QApplication::processEvents();
    auto* newBook = shell().sidebar()->findChild<QPushButton*>(QStringLiteral("sidebarButton:New Book"));
    ASSERT_TRUE(newBook);
    QTest::mouseClick(newBook, Qt::LeftButton);
    createThroughSheet(QStringLiteral("Book One"));
    EXPECT_EQ(series->bookCount(), 1);
    EXPECT_EQ(state().selectedDestination().kind, Kind::manuscriptWorkspace);
    ASSERT_TRUE(shell().content()->manuscriptWorkspace());
    EXPECT_EQ(shell().content()->currentWidget(), shell().content()->manuscriptWorkspace());
    EXPECT_TRUE(shell().content()->manuscriptWorkspace()->showsEditor());

    // The sidebar highlights the book, under its series: the series row, its New Book button,
    // then its books, all rows of the Series group; the series row has no rows of its own.
    QTreeWidgetItem* row = shell().sidebar()->item(
        {AppSidebar::Selection::Kind::document, state().currentMirefellDocumentId().value_or(QString())});
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isSelected());
    ASSERT_TRUE(row->parent());
    EXPECT_EQ(row->parent()->text(0), QStringLiteral("Series"));
    QTreeWidgetItem* seriesRow = shell().sidebar()->item({AppSidebar::Selection::Kind::series, series->id()});
    ASSERT_TRUE(seriesRow);
    EXPECT_EQ(seriesRow->childCount(), 0) << "a series row collapses nothing of its own";
    EXPECT_EQ(seriesRow->parent(), row->parent());
    const int at = row->parent()->indexOfChild(seriesRow);
    EXPECT_EQ(row->parent()->indexOfChild(row), at + 2) << "the book follows the series' New Book button";
    EXPECT_TRUE(shell().sidebar()->list()->itemWidget(row->parent()->child(at + 1), 0));

    // Typing shows in the footer and the save state.
    RichTextEditor* editor = window().documentEditor()->editor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->textView(), QStringLiteral("It was dark. It rained."));
    ASSERT_TRUE(test::pumpUntil([&] { return library->currentWordCount() == 5; }));
    ASSERT_TRUE(test::pumpUntil([&] { return shell().footer()->figures().wordCount == 5; }));
    EXPECT_TRUE(shell().footer()->isVisible());
    EXPECT_EQ(state().headerSubtitle(), QStringLiteral("Current draft. Unsaved changes."));
    // The menu's Save (Ctrl+S; the keys themselves are driven in the end-to-end test).
    triggerShortcut(QKeySequence::Save);
    ASSERT_TRUE(test::pumpUntil([&] { return library->saveStatus() == SaveStatus::saved; }));
}

// A new series while a book of a series is open brings the collapsed Series group back into
// view, as opening the book did.
TEST_F(MainWindowShellTest, ANewSeriesRevealsTheOpenBooksGroupAgain)
{
    container->mainContext().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(container->mainContext().save());
    QApplication::processEvents();
    auto* newBook = shell().sidebar()->findChild<QPushButton*>(QStringLiteral("sidebarButton:New Book"));
    ASSERT_TRUE(newBook);
    QTest::mouseClick(newBook, Qt::LeftButton);
    createThroughSheet(QStringLiteral("Book One"));
    AppSidebar* sidebar = shell().sidebar();
    ASSERT_TRUE(sidebar->isSeriesExpanded());
    QTreeWidget* list = sidebar->list();
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QStringLiteral("Series"))
            group = list->topLevelItem(i);
    ASSERT_TRUE(group);
    group->setExpanded(false); // the author's click on its triangle
    ASSERT_FALSE(sidebar->isSeriesExpanded());

    container->mainContext().create<WritingSeries>(QStringLiteral("Another Saga"));
    ASSERT_TRUE(container->mainContext().save());
    EXPECT_TRUE(test::pumpUntil([&] { return sidebar->isSeriesExpanded(); }, 3000));
}

// The story-bible tools are always listed. Locked, they are dimmed in the secondary text colour
// with their symbols in their own colours, and only they and Search carry a tooltip; unlocked,
// each is a selectable row tagged for its destination.
TEST_F(MainWindowShellTest, TheToolRowsAreAlwaysListedDimmedWhenLockedAndTaggedWhenOpen)
{
    using SK = AppSidebar::Selection::Kind;
    AppSidebar* sidebar = shell().sidebar();
    QTreeWidget* list = sidebar->list();
    const auto row = [&](const QString& title) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            if ((*it)->text(0) == title)
                return *it;
        return nullptr;
    };
    for (const char* title : {"Characters", "Timeline", "Relationships", "Worldbuilding"}) {
        SCOPED_TRACE(title);
        QTreeWidgetItem* tool = row(QString::fromLatin1(title));
        ASSERT_TRUE(tool);
        EXPECT_FALSE(tool->flags() & Qt::ItemIsSelectable);
        EXPECT_EQ(tool->toolTip(0), QStringLiteral("Open a draft or select a series to use %1").arg(QString::fromLatin1(title)));
        QColor dimmed = AppTheme::Colors::textSecondary.resolve(sidebar);
        dimmed.setAlphaF(dimmed.alphaF() * 0.55);
        EXPECT_EQ(tool->foreground(0).color(), dimmed);
        // The symbol keeps its colour: the locked row's image is not grey.
        const QImage symbol = tool->icon(0).pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        bool coloured = false;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor c = symbol.pixelColor(x, y);
                if (c.alpha() > 40 && std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40)
                    coloured = true;
            }
        EXPECT_TRUE(coloured) << "the locked symbol lost its colour";
    }
    EXPECT_FALSE(sidebar->item({SK::characters, {}}));
    for (const char* title : {"Home", "Library", "Insights", "Settings", "Open Draft"}) {
        ASSERT_TRUE(row(QString::fromLatin1(title))) << title;
        EXPECT_TRUE(row(QString::fromLatin1(title))->toolTip(0).isEmpty()) << title;
    }
    EXPECT_EQ(row(QStringLiteral("Search"))->toolTip(0), QStringLiteral("Search for anything - Ctrl+K"));

    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Harbour"));
    ASSERT_TRUE(test::pumpUntil([&] { return sidebar->item({SK::characters, {}}) != nullptr; }, 3000));
    EXPECT_TRUE(row(QStringLiteral("Harbour"))->toolTip(0).isEmpty());
    const struct {
        SK selection;
        Kind destination;
    } tagged[] = {{SK::characters, Kind::profiles}, {SK::timeline, Kind::timeline},
                  {SK::relationships, Kind::relationships}, {SK::worldbuilding, Kind::worldbuilding}};
    for (const auto& t : tagged) {
        QTreeWidgetItem* tool = sidebar->item({t.selection, {}});
        ASSERT_TRUE(tool);
        EXPECT_TRUE(tool->flags() & Qt::ItemIsSelectable);
        EXPECT_TRUE(tool->toolTip(0).isEmpty());
        EXPECT_EQ(AppSidebar::selection(NavigationDestination::of(t.destination)), (AppSidebar::Selection{t.selection, {}}));
    }
    // A pick of a tool row asks the window for its destination.
    QSignalSpy picked(sidebar, &AppSidebar::navigate);
    QTreeWidgetItem* timeline = sidebar->item({SK::timeline, {}});
    list->scrollToItem(timeline);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(timeline).center());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<NavigationDestination>().kind, Kind::timeline);
}

// The window is named by the header's title alone; the subtitle shows nowhere in the header;
// opening the filter leaves the keyboard where it was, and its symbol turns filled; the AI
// button keeps the toolbar's own colour while the assistant shows.
// The arrow keys in the sidebar move the window: each row the keyboard lands on that stands for a
// destination is picked, and the highlight follows the window there. Rows that stand for none
// (Search, a group's header) take the keyboard without the highlight and run nothing.
TEST_F(MainWindowShellTest, TheArrowKeysInTheSidebarPickTheRowTheyLandOn)
{
    QTreeWidget* list = shell().sidebar()->list();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    // Tab runs from the list through the sidebar's own buttons before it leaves the sidebar,
    // and Shift+Tab comes back into the list.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("sidebarButton:New Series"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("sidebarButton:New Document"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(list->hasFocus());
    const auto highlighted = [&] {
        const auto rows = list->selectedItems();
        return rows.size() == 1 ? rows.front()->text(0) : QString();
    };
    ASSERT_EQ(highlighted(), QStringLiteral("Home"));
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        test::runQueuedWork();
        QApplication::processEvents();
    };

    press(Qt::Key_Down);
    EXPECT_EQ(state().selectedDestination().kind, Kind::library);
    EXPECT_EQ(highlighted(), QStringLiteral("Library"));
    EXPECT_TRUE(list->hasFocus());
    press(Qt::Key_Down);
    EXPECT_EQ(state().selectedDestination().kind, Kind::insights);
    EXPECT_EQ(highlighted(), QStringLiteral("Insights"));

    // Search: the keyboard rests on it, nothing opens, the highlight stays on Insights.
    press(Qt::Key_Down);
    EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("Search"));
    EXPECT_EQ(state().selectedDestination().kind, Kind::insights);
    EXPECT_EQ(highlighted(), QStringLiteral("Insights"));
    EXPECT_FALSE(window().findChild<QWidget*>(QStringLiteral("SearchPaletteView")));

    // Back up onto the highlighted row: nothing to do; once more, Library again.
    press(Qt::Key_Up);
    EXPECT_EQ(state().selectedDestination().kind, Kind::insights);
    press(Qt::Key_Up);
    EXPECT_EQ(state().selectedDestination().kind, Kind::library);
    EXPECT_EQ(highlighted(), QStringLiteral("Library"));

    // From one draft's row to the next: that draft opens in its workspace, and the rows built
    // again for the open draft keep the keyboard going.
    const WritingDocument alder = library->createDocument(QStringLiteral("Alder"), false);
    const WritingDocument birch = library->createDocument(QStringLiteral("Birch"), false);
    state().openManuscriptWorkspace(Uuid::canonical(alder.id), std::nullopt);
    ASSERT_TRUE(test::pumpUntil([&] { return highlighted() == QStringLiteral("Alder"); }, 3000)) << highlighted().toStdString();
    list->setFocus(Qt::TabFocusReason);
    const QString below = list->itemBelow(list->currentItem())->text(0);
    const QString above = list->itemAbove(list->currentItem())->text(0);
    const bool birchBelow = below == QStringLiteral("Birch");
    ASSERT_TRUE(birchBelow || above == QStringLiteral("Birch")) << below.toStdString() << " / " << above.toStdString();
    press(birchBelow ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_TRUE(test::pumpUntil([&] {
        return state().selectedDestination() == NavigationDestination::manuscriptWorkspace(Uuid::canonical(birch.id));
    }, 3000));
    EXPECT_TRUE(test::pumpUntil([&] { return highlighted() == QStringLiteral("Birch"); }, 3000));
}

// A creation button's "plus" is part of its label: it takes the title's colour, not the accent.
TEST_F(MainWindowShellTest, ACreationButtonsPlusTakesItsTitlesColour)
{
    auto* button = shell().sidebar()->findChild<QPushButton*>(QStringLiteral("sidebarButton:New Series"));
    ASSERT_TRUE(button);
    const QImage plus = button->icon().pixmap(QSize(16, 16), button->devicePixelRatioF()).toImage();
    QColor strongest(Qt::transparent);
    for (int y = 0; y < plus.height(); ++y)
        for (int x = 0; x < plus.width(); ++x)
            if (plus.pixelColor(x, y).alpha() > strongest.alpha())
                strongest = plus.pixelColor(x, y);
    ASSERT_GT(strongest.alpha(), 200);
    const QColor label = button->palette().color(QPalette::Active, QPalette::ButtonText);
    const QColor accent = AppTheme::Colors::accent.resolve(button);
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
    };
    EXPECT_TRUE(near(strongest, label)) << strongest.name().toStdString() << " vs " << label.name().toStdString();
    EXPECT_FALSE(near(strongest, accent));
}

TEST_F(MainWindowShellTest, TheHeaderNamesTheWindowByItsTitleAndOpensTheFilterInPlace)
{
    HeaderBar* header = shell().header();
    ASSERT_TRUE(test::pumpUntil([&] { return window().windowTitle() == QStringLiteral("Home"); }))
        << window().windowTitle().toStdString();
    for (QWidget* widget : header->findChildren<QWidget*>())
        if (!state().headerSubtitle().isEmpty())
            EXPECT_NE(widget->toolTip(), state().headerSubtitle()) << widget->objectName().toStdString();

    QWidget* before = QApplication::focusWidget();
    const QImage outline = header->filterButton()->icon().pixmap(QSize(18, 18)).toImage();
    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(header->isFilterRowShown());
    QApplication::processEvents();
    EXPECT_FALSE(header->filterField()->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), before);
    const QImage filled = header->filterButton()->icon().pixmap(QSize(18, 18)).toImage();
    EXPECT_NE(outline, filled) << "the filter symbol did not turn filled";
    // The button opens the row with a fade (unless motion is reduced).
    auto* row = header->findChild<QWidget*>(QStringLiteral("headerFilterRow"));
    ASSERT_TRUE(row);
    if (!AccessibilitySettings::shared().reduceMotion()) {
        ASSERT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())) << "the row opened without a fade";
        EXPECT_TRUE(test::pumpUntil([&] { return !row->graphicsEffect(); }, 3000)) << "the fade never ended";
    }

    const QImage hidden = header->aiButton()->icon().pixmap(QSize(18, 18)).toImage();
    const auto inked = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 200)
                    return image.pixelColor(x, y).rgb();
        return QColor(Qt::transparent).rgb();
    };
    HeaderBar::Inputs inputs = header->inputs();
    inputs.showingAIPanel = true;
    header->setInputs(inputs);
    const QImage shown = header->aiButton()->icon().pixmap(QSize(18, 18)).toImage();
    EXPECT_EQ(inked(shown), inked(hidden)) << "the AI button was tinted while the assistant shows";
}

// The open document's title sits in the middle of the header: the title 12 pt in from the
// button's leading side, the pencil 6 pt after it, and 12 pt of trailing space after the pencil,
// or after the save state once there is one.
TEST_F(MainWindowShellTest, TheDocumentTitleIsCentredWithItsPaddings)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Harbour"));
    HeaderBar* header = shell().header();
    ASSERT_TRUE(test::pumpUntil([&] { return header->isDocumentTitleShown(); }));
    ASSERT_TRUE(test::pumpUntil([&] { return window().windowTitle() == QStringLiteral("Harbour"); }))
        << window().windowTitle().toStdString();
    auto* item = header->findChild<QWidget*>(QStringLiteral("headerDocumentTitle"));
    auto* button = header->findChild<QToolButton*>(QStringLiteral("headerRenameButton"));
    auto* title = header->findChild<QLabel*>(QStringLiteral("headerRenameTitle"));
    auto* pencil = header->findChild<QWidget*>(QStringLiteral("headerRenamePencil"));
    ASSERT_TRUE(item && button && title && pencil);
    ASSERT_TRUE(test::pumpUntil([&] { return item->isVisible() && title->width() > 0; }));
    EXPECT_EQ(title->text(), QStringLiteral("Harbour"));
    const int centre = item->mapTo(header, QPoint(0, 0)).x() + item->width() / 2;
    EXPECT_LE(std::abs(centre - header->width() / 2), 1) << "not centred: " << centre << " of " << header->width();
    EXPECT_EQ(title->geometry().left(), 12);
    EXPECT_EQ(pencil->geometry().left() - title->geometry().right() - 1, 6);
    const bool idle = library->saveStatus() == SaveStatus::idle;
    if (idle)
        EXPECT_EQ(button->width() - pencil->geometry().right() - 1, 12);
    RichTextEditor* editor = window().documentEditor()->editor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->textView(), QStringLiteral("Gulls."));
    ASSERT_TRUE(test::pumpUntil([&] { return library->saveStatus() != SaveStatus::idle; }));
    QApplication::processEvents();
    SaveStatusView* status = header->saveStatusView();
    ASSERT_TRUE(test::pumpUntil([&] { return status->isVisible(); }));
    QApplication::processEvents();
    EXPECT_EQ(button->width() - pencil->geometry().right() - 1, 0) << "no trailing space before the save state";
    EXPECT_EQ(item->width() - status->geometry().right() - 1, 12);
}

// The formatting bar's buttons and every entry of their menus show their own symbols, never
// the dot drawn for a symbol the icon table does not know.
TEST_F(MainWindowShellTest, TheFormattingBarAndItsMenusShowARealSymbolForEachEntry)
{
    state().requestNewDocument(std::nullopt);
    createThroughSheet(QStringLiteral("Symbols"));
    auto* bar = window().documentEditor()->findChild<EditorFormattingBar*>();
    ASSERT_TRUE(bar);
    const auto alphaOf = [](const QPixmap& pixmap) {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QByteArray alpha;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                alpha += char(qAlpha(image.pixel(x, y)));
        return alpha;
    };
    const QByteArray dot = alphaOf(SymbolIcon::fallbackPixmap(16, Qt::black));
    int checked = 0;
    const auto check = [&](const QIcon& icon, const QString& where) {
        if (icon.isNull())
            return;
        ++checked;
        EXPECT_TRUE(alphaOf(icon.pixmap(QSize(16, 16))) != dot) << where.toStdString() << " shows the unknown-symbol dot";
    };
    std::function<void(QMenu*, const QString&)> checkMenu = [&](QMenu* menu, const QString& path) {
        for (QAction* action : menu->actions()) {
            check(action->icon(), path + u'/' + action->text());
            if (action->menu())
                checkMenu(action->menu(), path + u'/' + action->text());
        }
    };
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        check(button->icon(), button->accessibleName());
        if (button->menu())
            checkMenu(button->menu(), button->accessibleName());
    }
    EXPECT_GT(checked, 20);
}

TEST_F(MainWindowShellTest, TheFooterFollowsThePageCountAndZoomAsTheLayoutReportsThem)
{
    // A long book's layout settles on its page count after it is shown; nothing else changes then.
    library->openDocument().setActualPageCount(301);
    ASSERT_TRUE(test::pumpUntil([&] { return shell().footer()->figures().actualPageCount == 301; }));
    library->openDocument().setActualPageCount(264);
    ASSERT_TRUE(test::pumpUntil([&] { return shell().footer()->figures().actualPageCount == 264; }));
    library->openDocument().setActualPageCount(std::nullopt);
    library->openDocument().setZoomLevel(0.75);
    ASSERT_TRUE(test::pumpUntil([&] {
        return !shell().footer()->figures().actualPageCount && shell().footer()->figures().zoomLevel == 0.75;
    }));
}

TEST_F(MainWindowShellTest, FocusModeHidesTheFrameAndEscapeInAnyWindowEndsIt)
{
    state().requestNewDocument(std::nullopt);
    createThroughSheet(QStringLiteral("Focus"));
    ASSERT_TRUE(state().isDocumentWritingOpen());
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().isFocusMode());
    // The sidebar folds away inside its animation.
    EXPECT_TRUE(test::pumpUntil([&] { return !shell().sidebar()->isVisible(); }));
    EXPECT_FALSE(shell().header()->isVisible());
    EXPECT_FALSE(shell().footer()->isVisible());

    // Escape with a modifier (the keypad's too) is not focus mode's.
    QWidget* text = window().documentEditor()->editor()->textView();
    for (const Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::KeypadModifier}) {
        QTest::keyClick(text, Qt::Key_Escape, modifier);
        EXPECT_TRUE(state().isFocusMode()) << modifier;
    }
    // A plain Escape in any window of the application ends focus mode and goes no further: the
    // dialog it was typed in stays open.
    QDialog other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_FALSE(state().isFocusMode());
    EXPECT_TRUE(other.isVisible());
    other.close();
    // Once focus mode is off, Escape is the window's own again.
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_FALSE(other.isVisible());

    // In focus mode Escape in the settings window is focus mode's; after that the window has no
    // use for the key and stays, closing on Ctrl+W.
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().isFocusMode());
    QPointer<QWidget> preferences = SettingsContainerView::showWindow(&window());
    ASSERT_TRUE(preferences);
    preferences->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preferences));
    QTest::keyClick(preferences, Qt::Key_Escape);
    EXPECT_FALSE(state().isFocusMode());
    EXPECT_TRUE(preferences->isVisible());
    QTest::keyClick(preferences, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(preferences && preferences->isVisible());
    QTest::keyClick(preferences, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(test::pumpUntil([&] { return !preferences || !preferences->isVisible(); }));

    // Closed, the main window leaves Escape to the other windows; shown again while focus mode
    // is still on, Escape elsewhere stays theirs and only the window's own Escape ends it, until
    // focus mode changes again.
    window().activateWindow();
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().isFocusMode());
    window().hide();
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(state().isFocusMode());
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_TRUE(state().isFocusMode());
    EXPECT_FALSE(other.isVisible());
    QTest::keyClick(text, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(state().isFocusMode());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(state().isFocusMode());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(state().isFocusMode());
    // On again: the application-wide Escape is back.
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().isFocusMode());
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_FALSE(state().isFocusMode());
    EXPECT_TRUE(other.isVisible());
    other.close();

    window().activateWindow();
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().isFocusMode());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(state().isFocusMode());
    QApplication::processEvents();
    EXPECT_TRUE(shell().header()->isVisible());
    EXPECT_TRUE(shell().footer()->isVisible());
}

// Home's cards name a destination that is set as it stands: settings shows its page in the
// column, not the settings window. A story-bible tool set as the destination shows Home and sends
// the window back there, opening no tool window.
TEST_F(MainWindowShellTest, HomesDestinationsAreSetAsTheyStandAndAToolOneLeadsBackHome)
{
    auto* home = shell().content()->findChild<HomeView*>();
    ASSERT_TRUE(home);
    QSignalSpy tools(&state(), &MainWindowState::mirefellWindowRequested);
    QSignalSpy settingsWindow(&state(), &MainWindowState::settingsRequested);
    emit home->navigate(NavigationDestination::of(Kind::settings));
    EXPECT_EQ(state().selectedDestination().kind, Kind::settings);
    EXPECT_TRUE(shell().content()->settingsPage());
    EXPECT_EQ(settingsWindow.count(), 0);

    state().selectDestination(NavigationDestination::of(Kind::home));
    for (const Kind tool : {Kind::timeline, Kind::profiles}) {
        emit home->navigate(NavigationDestination::of(tool));
        QApplication::processEvents();
        EXPECT_EQ(shell().content()->currentWidget(), home);
        EXPECT_TRUE(test::pumpUntil([&] { return state().selectedDestination().kind == Kind::home; }));
        EXPECT_EQ(state().headerTitle(), QStringLiteral("Home"));
    }
    state().selectDestination(NavigationDestination::of(Kind::worldbuilding));
    EXPECT_TRUE(test::pumpUntil([&] { return state().selectedDestination().kind == Kind::home; }));
    EXPECT_EQ(tools.count(), 0);
}

// A workspace whose draft cannot be found says so and leads to the library.
TEST_F(MainWindowShellTest, AWorkspaceWithoutItsDraftOffersTheLibrary)
{
    state().selectDestination(NavigationDestination::manuscriptWorkspace(Uuid::canonical(QUuid::createUuid())));
    auto* page = shell().content()->findChild<QWidget*>(QStringLiteral("missingWorkspaceDocumentPlaceholder"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::pumpUntil([&] { return page->isVisible(); }));
    auto* texts = page->findChild<QVBoxLayout*>(QStringLiteral("missingDraftTexts"));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->spacing(), 8);
    EXPECT_EQ(page->layout()->spacing(), 20);
    // The page lies on the secondary background, clear of its contents in a corner.
    EXPECT_EQ(page->grab().toImage().pixelColor(4, 4), AppTheme::Colors::backgroundSecondary.resolve(page));
    auto* open = page->findChild<StyledButton*>(QStringLiteral("openLibraryButton"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open Library"));
    EXPECT_EQ(open->symbol(), QStringLiteral("clock.arrow.circlepath"));
    EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(open->buttonStyle()));
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([&] { return state().selectedDestination().kind == Kind::library; }));
}

// A book's workspace set as the destination while another draft is open makes its own draft the
// open document as it appears, and the editor shows that draft's text.
TEST_F(MainWindowShellTest, AWorkspaceMakesItsDraftTheOpenDocumentAsItAppears)
{
    state().requestNewDocument(std::nullopt);
    createThroughSheet(QStringLiteral("First Book"));
    const QUuid first = library->currentDocument()->id;
    state().selectDestination(NavigationDestination::of(Kind::home));
    state().requestNewDocument(std::nullopt);
    createThroughSheet(QStringLiteral("Second Book"));
    ASSERT_NE(library->currentDocument()->id, first);
    ASSERT_TRUE(test::pumpUntil([&] { return state().workspaceDocument(Uuid::canonical(first)).has_value(); }));

    state().selectDestination(NavigationDestination::manuscriptWorkspace(Uuid::canonical(first)));
    EXPECT_TRUE(test::pumpUntil([&] { return library->currentDocument() && library->currentDocument()->id == first; }));
    EXPECT_EQ(state().headerTitle(), QStringLiteral("First Book"));
    EXPECT_EQ(state().selectedDestination().id, Uuid::canonical(first));
}

// The sidebar comes at its ideal width (the stored width within 180...360) when the window
// opens and each time it is expanded from the strip; the author's toggles move it inside the
// standard animation, which stops once there. A dragged width is this window's only.
TEST_F(MainWindowShellTest, TheSidebarTakesItsIdealWidthAtOpeningAndOnEveryExpand)
{
    QSplitter* splitter = shell().splitter();
    const auto sidebarWidth = [&] { return splitter->sizes().value(0); };
    const auto runningAnimations = [&] {
        int running = 0;
        for (auto* animation : shell().findChildren<QVariantAnimation*>())
            if (animation->state() == QAbstractAnimation::Running && animation->duration() == 250)
                ++running;
        return running;
    };
    EXPECT_TRUE(test::pumpUntil([&] { return sidebarWidth() == 240; })) << sidebarWidth();

    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    QApplication::processEvents();
    EXPECT_EQ(runningAnimations(), 1);
    EXPECT_TRUE(test::pumpUntil([&] { return sidebarWidth() == 52 && runningAnimations() == 0; })) << sidebarWidth();
    EXPECT_TRUE(shell().collapsedStrip()->isVisible());

    // A stored width of 500 gives 360 and stays stored as it is; 100 gives 180.
    for (const auto& [stored, ideal] : {std::pair{500.0, 360}, std::pair{100.0, 180}, std::pair{240.0, 240}}) {
        Settings::standard().setValue(QStringLiteral("sidebarWidth"), stored);
        SidebarIconButton* expand = shell().collapsedStrip()->button(QStringLiteral("Expand Sidebar"));
        ASSERT_TRUE(expand);
        QTest::mouseClick(expand, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(runningAnimations(), 1);
        EXPECT_TRUE(test::pumpUntil([&] { return sidebarWidth() == ideal && runningAnimations() == 0; }))
            << stored << " " << sidebarWidth();
        EXPECT_EQ(Settings::standard().value<double>(QStringLiteral("sidebarWidth"), 0), stored);
        // A drag holds until the next collapse.
        splitter->setSizes({300, splitter->sizes().value(1) + sidebarWidth() - 300});
        triggerShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        ASSERT_TRUE(test::pumpUntil([&] { return sidebarWidth() == 52 && runningAnimations() == 0; }));
    }

    // Neither the dragged width nor a splitter state left by an earlier version comes back.
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    ASSERT_TRUE(test::pumpUntil([&] { return sidebarWidth() == 240 && runningAnimations() == 0; }));
    splitter->setSizes({330, splitter->sizes().value(1) + sidebarWidth() - 330});
    const QByteArray dragged = splitter->saveState();
    window().resize(1180, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return Settings::standard().contains(QStringLiteral("mainWindowGeometry")); }));
    test::runQueuedWork();
    EXPECT_FALSE(Settings::standard().contains(QStringLiteral("mainWindowSplitterState")));
    Settings::standard().setValue(QStringLiteral("mainWindowSplitterState"), dragged);
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app = std::make_unique<ApplicationWindow>(*library, *container);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    EXPECT_TRUE(test::pumpUntil([&] { return shell().splitter()->sizes().value(0) == 240; }))
        << shell().splitter()->sizes().value(0);
    Settings::standard().remove(QStringLiteral("mainWindowSplitterState"));
}

TEST_F(MainWindowShellTest, TheHeaderFilterAnnouncesEveryChangeAndCancelLeavesNoHiddenFilter)
{
    std::vector<QString> queries;
    CommandCenter::shared().observe(QString(CommandNames::searchDocuments), &window(),
                                    [&](const CommandNotification& n) { queries.push_back(n.value(QStringLiteral("query")).toString()); });
    HeaderBar* header = shell().header();
    ASSERT_TRUE(header->filterButton()->isVisible());
    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(header->isFilterRowShown());
    QTest::keyClicks(header->filterField(), QStringLiteral("ab"));
    EXPECT_EQ(queries, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("ab")}));
    auto* cancel = header->findChild<QToolButton*>(QStringLiteral("headerFilterCancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(header->isFilterRowShown());
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back(), QString());

    // The library always shows the row, without Cancel.
    state().handleNavigation(NavigationDestination::of(Kind::library));
    QApplication::processEvents();
    EXPECT_TRUE(header->isFilterRowShown());
    EXPECT_FALSE(header->filterButton()->isVisible());
    EXPECT_FALSE(cancel->isVisible());
}

// Home's filter row is home's own: a visit to the library, whose row is always there, leaves it
// closed on the way back; a row the author opened on home is still open, and empty, when home
// shows again.
TEST_F(MainWindowShellTest, HomesFilterRowIsHomesOwnAcrossAVisitToTheLibrary)
{
    HeaderBar* header = shell().header();
    auto* row = header->findChild<QWidget*>(QStringLiteral("headerFilterRow"));
    ASSERT_TRUE(row);
    QTreeWidget* sidebar = shell().sidebar()->list();
    const auto go = [&](const QString& name, Kind kind) {
        for (QTreeWidgetItemIterator it(sidebar); *it; ++it)
            if ((*it)->text(0) == name) {
                sidebar->scrollToItem(*it);
                QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(*it).center());
                break;
            }
        return test::pumpUntil([&] { return state().selectedDestination().kind == kind; }, 3000);
    };
    ASSERT_TRUE(go(QStringLiteral("Library"), Kind::library));
    ASSERT_TRUE(test::pumpUntil([&] { return row->isVisible(); }, 3000));
    QTest::keyClicks(header->filterField(), QStringLiteral("fen"));
    ASSERT_TRUE(go(QStringLiteral("Home"), Kind::home));
    QApplication::processEvents();
    EXPECT_FALSE(header->isFilterRowShown());
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(header->filterField()->text().isEmpty());

    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    QTest::keyClicks(header->filterField(), QStringLiteral("marsh"));
    ASSERT_TRUE(go(QStringLiteral("Library"), Kind::library));
    ASSERT_TRUE(go(QStringLiteral("Home"), Kind::home));
    QApplication::processEvents();
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(header->filterField()->text().isEmpty());
    EXPECT_EQ(header->filterButton()->toolTip(), QStringLiteral("Hide Document Filter"));
}

// The story-bible tools group starts expanded; the author's collapse is remembered and a new
// main window shows it collapsed.
TEST_F(MainWindowShellTest, TheToolsGroupKeepsTheAuthorsCollapseAcrossWindows)
{
    const auto toolsGroup = [this]() -> QTreeWidgetItem* {
        QTreeWidget* list = shell().sidebar()->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QStringLiteral("Mirefell"))
                return list->topLevelItem(i);
        return nullptr;
    };
    QTreeWidgetItem* group = toolsGroup();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isExpanded());
    QTreeWidget* list = shell().sidebar()->list();
    list->setFocus();
    list->setCurrentItem(group);
    QTest::keyClick(list, Qt::Key_Left);
    ASSERT_FALSE(group->isExpanded());
    EXPECT_EQ(Settings::standard().object(QStringLiteral("Lorvane.sidebar.isMirefellExpanded")), QVariant(false));

    app.reset();
    app = std::make_unique<ApplicationWindow>(*library, *container);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    group = toolsGroup();
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->isExpanded());
    list = shell().sidebar()->list();
    list->setFocus();
    list->setCurrentItem(group);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_TRUE(Settings::standard().object(QStringLiteral("Lorvane.sidebar.isMirefellExpanded")).toBool());
}

// A hint block shows both of its lines in full, the second wrapped to the column; a series
// row keeps its title as the row's text and draws its book count at the trailing end.
TEST_F(MainWindowShellTest, SidebarHintsWrapInFullAndCountsSitAtTheTrailingEnd)
{
    QTreeWidget* list = shell().sidebar()->list();
    const QString second = QStringLiteral("Series keep linked books, reading order, and shared story context together.");
    QTreeWidgetItem* hint = nullptr;
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("Create a series to group related books"))
            hint = *it;
    ASSERT_TRUE(hint) << "the hint's first line is its text";
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualItemRect(hint).height() > 0; }, 10000));
    const QRect rect = list->visualItemRect(hint);
    const QFontMetrics caption(AppTheme::Typography::caption());
    const int wrapped = caption.boundingRect(QRect(0, 0, rect.width() - 8, 10000), Qt::TextWordWrap, second).height();
    EXPECT_GT(wrapped, caption.height()) << "the sidebar is narrow enough for the line to wrap";
    EXPECT_GE(rect.height(), wrapped + QFontMetrics(AppTheme::Typography::bodySmall()).height() + 18)
        << "both lines fit with 6 pt around and between them";

    container->mainContext().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(container->mainContext().save());
    QTreeWidgetItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("Saga"))
                row = *it;
        return row != nullptr;
    }, 10000));
    const QRect line = list->visualItemRect(row);
    const QImage image = list->viewport()->grab().toImage();
    const QColor ground = image.pixelColor(line.right() - 2, line.center().y());
    int trailingInk = 0;
    for (int x = line.right() - 24; x < line.right(); ++x)
        for (int y = line.top(); y <= line.bottom(); ++y)
            trailingInk += image.pixelColor(x, y).rgb() != ground.rgb();
    EXPECT_GT(trailingInk, 0) << "the count \"0\" at the row's trailing end";
}

// Home's filter row is a rounded capsule on the secondary background, inset in the strip, with
// the plain field inside it.
TEST_F(MainWindowShellTest, TheHeaderFilterRowIsARoundedCapsuleInsetInTheStrip)
{
    HeaderBar* header = shell().header();
    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(header->isFilterRowShown());
    auto* row = header->findChild<QWidget*>(QStringLiteral("headerFilterRow"));
    auto* capsule = header->findChild<QWidget*>(QStringLiteral("headerFilterCapsule"));
    ASSERT_TRUE(row && capsule);
    ASSERT_TRUE(QTest::qWaitFor([&] { return capsule->isVisible() && capsule->width() > 100; }, 10000));
    // Once the row has faded in.
    ASSERT_TRUE(test::pumpUntil([&] { return !row->graphicsEffect(); }, 3000));
    EXPECT_EQ(capsule->geometry().left(), 16);
    EXPECT_EQ(row->width() - capsule->geometry().right() - 1, 16);
    EXPECT_EQ(capsule->geometry().top(), 8);
    EXPECT_TRUE(capsule->isAncestorOf(header->filterField()));

    const QImage image = row->grab().toImage();
    const QRect box = capsule->geometry();
    const QColor fill = AppTheme::Colors::backgroundSecondary.resolve(capsule);
    const QColor strip = image.pixelColor(4, box.center().y());
    ASSERT_NE(strip.rgb(), fill.rgb()) << "the capsule stands out from the strip";
    EXPECT_EQ(image.pixelColor(box.left() + 4, box.center().y()).rgb(), fill.rgb());
    EXPECT_EQ(image.pixelColor(box.left(), box.top()).rgb(), strip.rgb()) << "rounded corners";
    const QPoint inField = header->filterField()->mapTo(row, header->filterField()->rect().center()
                                                                   + QPoint(header->filterField()->width() / 4, 0));
    EXPECT_EQ(image.pixelColor(inField).rgb(), fill.rgb()) << "the field draws no box of its own";
}

// A disabled primary button can still be read, in the light and the dark appearance: "Create"
// of an empty New Series sheet, opened from home, letters at 4.5:1 or better on its own fill.
TEST_F(MainWindowShellTest, ADisabledPrimaryButtonReadsInBothAppearances)
{
    const QString key = QStringLiteral("appearanceMode");
    const QVariant before = Settings::standard().object(key);
    Appearance::shared().apply();
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        Settings::standard().setValue(key, QString::fromLatin1(mode));
        QApplication::processEvents();
        ASSERT_EQ(isDarkPalette(window().palette()), QByteArray(mode) == "dark");
        QAbstractButton* newSeries = nullptr;
        for (QAbstractButton* b : shell().findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("New Series") && b->isVisible())
                newSeries = b;
        ASSERT_TRUE(newSeries);
        QTest::mouseClick(newSeries, Qt::LeftButton);
        CreateSeriesSheet* sheet = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            sheet = qobject_cast<CreateSeriesSheet*>(QApplication::activeModalWidget());
            return sheet && sheet->isVisible();
        }, 3000));
        QPushButton* create = sheet->createButton();
        ASSERT_FALSE(create->isEnabled());
        const QImage shot = create->grab().toImage();
        const double ratio = shot.devicePixelRatio();
        const QColor fill = shot.pixelColor(int(8 * ratio), shot.height() / 2);
        double best = 1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = int(12 * ratio); x < shot.width() - int(12 * ratio); ++x)
                best = std::max(best, Contrast::ratio(shot.pixelColor(x, y), fill));
        EXPECT_GE(best, 4.5) << "fill " << fill.name().toStdString();
        sheet->reject();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 3000));
    }
    Settings::standard().setValue(key, before); // an invalid value removes the key
    QApplication::processEvents();
}

TEST_F(MainWindowShellTest, TheSidebarToggleIsRememberedAndTheStripTakesItsPlace)
{
    EXPECT_TRUE(shell().sidebar()->isVisible());
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    QApplication::processEvents();
    EXPECT_FALSE(state().showingSidebar());
    EXPECT_FALSE(shell().sidebar()->isVisible());
    EXPECT_TRUE(shell().collapsedStrip()->isVisible());
    EXPECT_FALSE(Settings::standard().value<bool>(QStringLiteral("showingSidebar"), true));
    QTest::mouseClick(shell().header()->sidebarButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(shell().sidebar()->isVisible());
}

// The strip's picture of one button: its fill sampled in a corner of the rounded box, clear of
// the symbol.
QColor stripButtonFill(CollapsedSidebarStrip& strip, const QString& tooltip)
{
    SidebarIconButton* button = strip.button(tooltip);
    if (!button)
        return {};
    const QImage image = strip.grab().toImage();
    return image.pixelColor(button->mapTo(&strip, QPoint(5, 5)));
}

int visibleStripDividers(CollapsedSidebarStrip& strip)
{
    int count = 0;
    for (QWidget* line : strip.findChildren<QWidget*>(QStringLiteral("stripDivider")))
        count += line->isVisibleTo(&strip) ? 1 : 0;
    return count;
}

TEST_F(MainWindowShellTest, TheIconStripMarksTheDestinationAndOffersWhatTheOpenBookAllows)
{
    state().setShowingSidebar(false);
    QApplication::processEvents();
    CollapsedSidebarStrip& strip = *shell().collapsedStrip();
    ASSERT_TRUE(strip.isVisible());

    // The current destination sits on its colour at 15 %, the others on the strip itself.
    const QColor base = AppTheme::Colors::backgroundSecondary.resolve(&strip);
    const QColor accent = AppTheme::Colors::accent.resolve(&strip);
    const auto marked = [&](const QColor& c) {
        return std::abs(c.red() - (0.85 * base.red() + 0.15 * accent.red())) <= 3
            && std::abs(c.green() - (0.85 * base.green() + 0.15 * accent.green())) <= 3
            && std::abs(c.blue() - (0.85 * base.blue() + 0.15 * accent.blue())) <= 3;
    };
    EXPECT_TRUE(marked(stripButtonFill(strip, QStringLiteral("Home")))) << stripButtonFill(strip, QStringLiteral("Home")).name().toStdString();
    EXPECT_EQ(stripButtonFill(strip, QStringLiteral("Library")).rgb(), base.rgb());
    QTest::mouseClick(strip.button(QStringLiteral("Library")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(state().selectedDestination().kind, Kind::library);
    EXPECT_TRUE(marked(stripButtonFill(strip, QStringLiteral("Library"))));
    EXPECT_EQ(stripButtonFill(strip, QStringLiteral("Home")).rgb(), base.rgb());

    // The 12-point spaces at the top and foot are items of the 16-spaced stack: the expand
    // button starts 28 below the strip's top, Settings ends 28 above its foot.
    const QRect expand(strip.button(QStringLiteral("Expand Sidebar"))->mapTo(&strip, QPoint()),
                       strip.button(QStringLiteral("Expand Sidebar"))->size());
    EXPECT_EQ(expand.top(), 28);
    SidebarIconButton* settingsButton = strip.button(QStringLiteral("Settings"));
    EXPECT_EQ(strip.height() - (settingsButton->mapTo(&strip, QPoint()).y() + settingsButton->height()), 28);

    // The destinations and tools scroll as one group between the dividers.
    auto* group = strip.findChild<QScrollArea*>(QStringLiteral("stripScrollGroup"));
    ASSERT_TRUE(group);
    for (const char* tip : {"Home", "Library", "Insights", "Open Draft", "Characters", "Worldbuilding"})
        EXPECT_TRUE(strip.button(QString::fromLatin1(tip)) && group->isAncestorOf(strip.button(QString::fromLatin1(tip)))) << tip;
    EXPECT_FALSE(group->isAncestorOf(strip.button(QStringLiteral("Settings"))));

    // No book open: "Open Draft" under its own divider; the tools are faded and do nothing.
    EXPECT_EQ(visibleStripDividers(strip), 4);
    EXPECT_TRUE(strip.button(QStringLiteral("Open Draft"))->isVisible());
    SidebarIconButton* characters = strip.button(QStringLiteral("Characters"));
    EXPECT_FALSE(characters->isActionEnabled());
    QTest::mouseClick(characters, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(ToolWindowHost::shared().openWindows().empty());

    QTest::mouseClick(strip.button(QStringLiteral("New Document")), Qt::LeftButton);
    createThroughSheet(QStringLiteral("Marsh"));
    ASSERT_EQ(state().selectedDestination().kind, Kind::manuscriptWorkspace);
    EXPECT_FALSE(strip.button(QStringLiteral("Open Draft"))->isVisible());
    EXPECT_EQ(visibleStripDividers(strip), 3);
    EXPECT_EQ(stripButtonFill(strip, QStringLiteral("Library")).rgb(), base.rgb());
    EXPECT_TRUE(characters->isActionEnabled());
    QTest::mouseClick(characters, Qt::LeftButton);
    EXPECT_TRUE(test::pumpUntil([] { return !ToolWindowHost::shared().openWindows().empty(); }));
}

TEST_F(MainWindowShellTest, TheLibrarysErrorsShowInOneBannerThatStaysInSightUntilClosed)
{
    state().requestNewDocument(std::nullopt);
    createThroughSheet(QStringLiteral("Focus"));
    auto* banner = window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner"));
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isVisible());
    library->showErrorMessage(QStringLiteral("Something failed."));
    library->showErrorMessage(QStringLiteral("Something else failed."));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message(), QStringLiteral("Something else failed."));
    // Focus mode hides the header, not the banner.
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().isFocusMode());
    QApplication::processEvents();
    EXPECT_FALSE(shell().header()->isVisible());
    EXPECT_TRUE(banner->isVisible());
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(library->showError());
}

// The entries of the compact navigation menu as the author reads them; a section shows as
// "[Title]", a disabled entry ends in " (off)".
QStringList menuTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            if (!action->text().isEmpty())
                texts << QLatin1Char('[') + action->text() + QLatin1Char(']');
            continue;
        }
        texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return texts;
}

QAction* menuEntry(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text().remove(u'&') == text)
            return action;
    return nullptr;
}

// Below 600 the window is compact, and it still turns the sidebar preference off: widened
// again, the window shows the strip until the author expands the sidebar.
TEST_F(MainWindowShellTest, AWindowNarrowedBelow600KeepsTheSidebarHiddenAfterWidening)
{
    ASSERT_TRUE(shell().sidebar()->isVisible());
    window().resize(590, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return state().isCompact(); }, 3000)) << window().width();
    ASSERT_LT(shell().width(), 600);
    EXPECT_EQ(state().windowWidthClass(), 0);
    EXPECT_FALSE(state().showingSidebar());
    EXPECT_FALSE(Settings::standard().value<bool>(QStringLiteral("showingSidebar"), true));

    window().resize(1200, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return !state().isCompact() && shell().width() >= 900; }, 3000))
        << shell().width();
    QApplication::processEvents();
    // (The offscreen screen is 800 wide: the window may settle back inside it.)
    EXPECT_EQ(state().windowWidthClass(), shell().width() >= 900 ? 2 : 1);
    EXPECT_FALSE(state().showingSidebar());
    EXPECT_TRUE(shell().collapsedStrip()->isVisible());
    EXPECT_FALSE(shell().sidebar()->isVisible());
    QTest::mouseClick(shell().collapsedStrip()->button(QStringLiteral("Expand Sidebar")), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return shell().sidebar()->isVisible(); }, 3000));
    EXPECT_TRUE(state().showingSidebar());
}

TEST_F(MainWindowShellTest, ANarrowWindowTurnsCompactAndBackWithoutLosingTheDraft)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Harbour"));
    RichTextEditor* editor = window().documentEditor()->editor();
    QWidget* text = editor->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Gulls "));

    window().resize(600, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return state().isCompact(); }, 3000)) << window().width();
    QApplication::processEvents();
    CompactToolbar* bar = shell().compactBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(shell().sidebar()->isVisible());
    EXPECT_FALSE(shell().collapsedStrip()->isVisible());
    EXPECT_FALSE(shell().header()->isVisible());
    EXPECT_TRUE(shell().footer()->isVisible());
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Harbour"));
    EXPECT_TRUE(bar->exportButton()->isEnabled());
    // The compact bar names the draft; the save state shows above the editor instead.
    EXPECT_TRUE(window().documentEditor()->saveStatusView()->isVisible());
    // The same editor, with what was typed, takes more typing.
    EXPECT_EQ(window().documentEditor()->editor(), editor);
    EXPECT_TRUE(text->isVisible());
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("cried."));
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string() == QStringLiteral("Gulls cried.");
    }, 3000));

    // Focus mode changes nothing in the compact layout: the footer stays.
    state().setFocusMode(true);
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(shell().footer()->isVisible());
    state().setFocusMode(false);

    window().resize(1200, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return !state().isCompact(); }, 3000));
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(shell().sidebar()->isVisible());
    EXPECT_TRUE(state().showingSidebar());
    EXPECT_TRUE(shell().header()->isVisible());
    EXPECT_EQ(state().selectedDestination().kind, Kind::manuscriptWorkspace);
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Gulls cried."));
    // The header bar shows title and save state: the editor does not repeat them.
    EXPECT_FALSE(window().documentEditor()->saveStatusView()->isVisible());
}

// Home takes the compact layout of a narrow window (no table header over the recent documents,
// narrower side margins) and leaves it when the window widens.
TEST_F(MainWindowShellTest, HomeFollowsTheWindowIntoTheCompactLayout)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Harbour"));
    state().handleNavigation(NavigationDestination::of(Kind::home));
    auto* home = qobject_cast<HomeView*>(shell().content()->homeScreen());
    ASSERT_TRUE(home);
    const auto compactShown = [](HomeView* view) {
        auto* scroll = view->findChild<QScrollArea*>();
        QWidget* page = scroll ? scroll->widget() : nullptr;
        if (!page || !page->findChild<QWidget*>(QStringLiteral("recentDocumentsTable")))
            return std::optional<bool>();
        const bool header = page->findChild<QWidget*>(QStringLiteral("recentDocumentsHeader")) != nullptr;
        const int side = page->layout()->contentsMargins().left();
        if (header == (side == 16))
            return std::optional<bool>(); // half of one layout and half of the other
        return std::optional<bool>(side == 16);
    };
    ASSERT_TRUE(test::pumpUntil([&] { return compactShown(home) == false; }, 5000));
    EXPECT_FALSE(home->usesCompactHomeLayout());

    window().resize(600, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return state().isCompact(); }, 3000)) << window().width();
    EXPECT_TRUE(test::pumpUntil([&] { return compactShown(home) == true; }, 5000));
    EXPECT_TRUE(home->usesCompactHomeLayout());

    window().resize(1200, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return !state().isCompact(); }, 3000));
    EXPECT_TRUE(test::pumpUntil([&] { return compactShown(home) == false; }, 5000));
}

// With a draft in the editor the desktop may still narrow the window into its compact layout
// (the editor's tool row folds into two rows and asks no width of its own), and there the
// window is named after the draft it shows, its header hidden or not.
TEST_F(MainWindowShellTest, ANarrowWindowShowsTheDraftInTheCompactLayoutUnderItsName)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Harbour"));
    ASSERT_TRUE(test::pumpUntil([&] { return window().windowTitle() == QStringLiteral("Harbour"); }));
    // What the desktop lets the author narrow the window to: the editor screen holds it no
    // wider than half the narrowest compact window.
    EXPECT_LE(window().documentEditor()->minimumSizeHint().width(), 300);
    EXPECT_LT(window().minimumSizeHint().width(), 700);

    window().resize(600, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return state().isCompact(); }, 3000)) << window().width();
    EXPECT_LE(window().minimumSizeHint().width(), 600);
    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_TRUE(test::pumpUntil([&] { return window().windowTitle() == QStringLiteral("Home"); }))
        << window().windowTitle().toStdString();
    state().handleNavigation(NavigationDestination::manuscriptWorkspace(Uuid::canonical(library->currentDocument()->id)));
    EXPECT_TRUE(test::pumpUntil([&] { return window().windowTitle() == QStringLiteral("Harbour"); }))
        << window().windowTitle().toStdString();
}

TEST_F(MainWindowShellTest, TheCompactControlsFollowTheLibrary)
{
    window().resize(600, 800);
    ASSERT_TRUE(test::pumpUntil([&] { return state().isCompact(); }, 3000)) << window().width();
    QApplication::processEvents();
    CompactToolbar* bar = shell().compactBar();
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Home"));
    EXPECT_FALSE(bar->exportButton()->isEnabled());
    QMenu menu;
    CompactToolbar::fillNavigationMenu(menu, state());
    // The story-bible windows are offered, usable once a draft is open.
    EXPECT_EQ(menuTexts(menu), (QStringList{"Home", "Library", "[Series]", "Create Series", "[Documents]",
                                            "New Document", "Open Draft", "[Mirefell]", "Characters (off)",
                                            "Timeline (off)", "Relationships (off)", "Worldbuilding (off)"}));

    // The add-document menu opens with the keyboard; its "New Document" asks for a name.
    bar->addDocumentButton()->setFocus();
    QTimer::singleShot(0, [] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        }
    });
    QTest::keyClick(bar->addDocumentButton(), Qt::Key_Space);
    createThroughSheet(QStringLiteral("Tide Tables"));
    QApplication::processEvents();
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Tide Tables"));
    menu.clear();
    CompactToolbar::fillNavigationMenu(menu, state());
    EXPECT_EQ(menuTexts(menu), (QStringList{"Home", "Library", "[Series]", "Create Series", "[Documents]",
                                            "New Document", "[Mirefell]", "Characters", "Timeline", "Relationships",
                                            "Worldbuilding"}));

    // Export opens the sheet on EPUB for the open draft.
    QTest::mouseClick(bar->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget());
    EXPECT_EQ(sheet->state().selectedFormat(), DocumentExportFormat::epub);
    sheet->reject();
    ASSERT_TRUE(test::pumpUntil([&] { return !state().showingCompactExportSheet(); }, 3000));
    // An export already running leaves the control as it is: it is there while a draft is open
    // (the running export refuses a second one itself).
    auto& exports = ExportStatusCenter::shared();
    exports.beginExport(QStringLiteral("ePUB"), ExportStatusCenter::ExportKind::generic, false);
    QApplication::processEvents();
    EXPECT_TRUE(bar->exportButton()->isEnabled());
    EXPECT_EQ(bar->exportButton()->toolTip(), QStringLiteral("Export"));
    exports.clear();

    // Saved and left: the draft is offered again.
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(test::pumpUntil([&] { return !library->hasUnsavedChanges(); }));
    QAction* home = menuEntry(menu, QStringLiteral("Home"));
    ASSERT_TRUE(home);
    home->trigger();
    ASSERT_TRUE(test::pumpUntil([&] { return state().selectedDestination().kind == Kind::home; }));
    menu.clear();
    CompactToolbar::fillNavigationMenu(menu, state());
    EXPECT_EQ(menuTexts(menu), (QStringList{"Home", "Library", "[Series]", "Create Series", "[Documents]",
                                            "New Document", "Continue Last Draft", "Open Draft", "[Mirefell]",
                                            "Characters (off)", "Timeline (off)", "Relationships (off)",
                                            "Worldbuilding (off)"}));
    menuEntry(menu, QStringLiteral("Continue Last Draft"))->trigger();
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Tide Tables");
    }));

    // Seven series: the five latest, "View All Series" (home), "New Series". A title's "&" is
    // escaped once, so the menu shows it as it stands.
    for (int i = 0; i < 7; ++i)
        container->mainContext().create<WritingSeries>(i == 6 ? QStringLiteral("Salt & Iron") : QStringLiteral("Series %1").arg(i))->updatedAt =
            QDateTime::currentDateTimeUtc().addSecs(i);
    ASSERT_TRUE(container->mainContext().save());
    menu.clear();
    CompactToolbar::fillNavigationMenu(menu, state());
    EXPECT_EQ(menuTexts(menu).mid(2, 8), (QStringList{"[Series]", "Salt && Iron", "Series 5", "Series 4", "Series 3",
                                                      "Series 2", "View All Series", "New Series"}));

    QSignalSpy settings(&state(), &MainWindowState::settingsRequested);
    QTest::mouseClick(bar->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(settings.count(), 1);
}
TEST_F(MainWindowShellTest, AParagraphHitOpensItsBookWithThePassageSelected)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Book A"));
    QWidget* text = window().documentEditor()->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Alpha line."));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("The key is here."));
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(test::pumpUntil([&] { return !library->hasUnsavedChanges(); }));
    const WritingDocument bookA = *library->currentDocument();
    const QString saved = bookA.content.string();
    const qsizetype at = saved.indexOf(QStringLiteral("The key"));
    ASSERT_GT(at, 0);

    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Book B"));
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(test::pumpUntil([&] { return !library->hasUnsavedChanges(); }));

    ManuscriptParagraphIndex::Passage passage;
    passage.documentID = bookA.id;
    passage.revision = library->committedManuscript(bookA.id)->lastModified;
    passage.paragraph = {at, 16, QStringLiteral("The key is here.")};
    passage.fingerprint = library->documentEntries().loadedContentHash(bookA.id);
    ASSERT_TRUE(state().passages().openSeriesParagraph(passage));
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->id == bookA.id
            && window().documentEditor()->editor()->selectedRange() == TextRange{int(at), 16};
    }, 6000));
    EXPECT_EQ(state().selectedDestination(), NavigationDestination::manuscriptWorkspace(Uuid::canonical(bookA.id)));
    EXPECT_FALSE(state().passages().pendingEditorNavigationRange());
}
} // namespace main_window_shell_tests

using namespace main_window_shell_tests;

namespace main_window_shell_tests {
class SidebarLoadingTest : public test::LibraryFolderTest {};
} // namespace main_window_shell_tests

using namespace main_window_shell_tests;

// While the library is read the Documents group holds only its New Document row; the documents
// come in with the catalog.
TEST_F(SidebarLoadingTest, TheDocumentsGroupGainsItsRowsWhenTheCatalogIsIn)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    {
        DocumentManager earlier(libraryOptions());
        earlier.configure(&container->mainContext());
        earlier.createDocument(QStringLiteral("Reed Diary"), true);
        earlier.catalogStore().flushPendingStores();
    }
    auto options = libraryOptions();
    options.loadCatalogInBackground = true;
    DocumentManager library(std::move(options));
    library.configure(&container->mainContext());
    AppSidebar sidebar(library, &container->mainContext(), assetStore, Settings::standard());
    const auto documentRows = [&] {
        QStringList rows;
        sidebar.setContent(library.buildLibraryCatalog({}, {}), NavigationDestination::of(Kind::home), std::nullopt,
                           false, true);
        QTreeWidget* list = sidebar.list();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QStringLiteral("Documents"))
                for (int j = 0; j < list->topLevelItem(i)->childCount(); ++j)
                    rows << list->topLevelItem(i)->child(j)->text(0);
        return rows;
    };
    EXPECT_EQ(documentRows(), QStringList{QString()}) << documentRows().join(u'|').toStdString(); // the button's row

    library.startLoadingCatalog();
    ASSERT_TRUE(test::pumpUntil([&] { return library.isCatalogLoaded(); }));
    const QStringList rows = documentRows();
    EXPECT_TRUE(rows.contains(QStringLiteral("Reed Diary"))) << rows.join(u'|').toStdString();
}

TEST_F(MainWindowShellTest, ARunningExportShowsInTheHeaderAndHoldsTheHeadersExportUntilItEnds)
{
    // The two editor exports (PDF, submission DOCX) stay enabled throughout, as every menu item
    // but Save and Save As: without an editor they reach none.
    const QList<QAction*> editorExports{window().findChild<QAction*>(QStringLiteral("exportToPDFAction")),
                                        window().findChild<QAction*>(QStringLiteral("exportSubmissionDocXAction"))};
    ASSERT_FALSE(editorExports.contains(nullptr));
    for (QAction* a : editorExports)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Harbour Lights"));
    HeaderBar* header = shell().header();
    for (QAction* a : editorExports)
        EXPECT_TRUE(test::pumpUntil([&] { return a->isEnabled(); })) << a->text().toStdString();
    EXPECT_TRUE(header->exportButton()->isEnabled());
    EXPECT_FALSE(header->exportStatusRow()->isVisible());

    auto& center = ExportStatusCenter::shared();
    center.setDismissDelay(100);
    center.beginExport(QStringLiteral("ePUB"), ExportStatusCenter::ExportKind::generic, false);
    QApplication::processEvents();
    EXPECT_TRUE(header->exportStatusRow()->isVisible());
    EXPECT_EQ(header->exportStatusRow()->text(), QStringLiteral("Exporting ePUB..."));
    EXPECT_FALSE(header->exportButton()->isEnabled());
    EXPECT_EQ(header->exportButton()->toolTip(), QStringLiteral("Export Document"));
    for (QAction* a : editorExports)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    center.completeExport(QStringLiteral("ePUB"), QStringLiteral("/tmp/Harbour Lights.epub"));
    QApplication::processEvents();
    EXPECT_EQ(header->exportStatusRow()->text(), QStringLiteral("ePUB export complete"));
    EXPECT_TRUE(header->exportButton()->isEnabled());
    for (QAction* a : editorExports)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    ASSERT_TRUE(test::pumpUntil([&] { return !header->exportStatusRow()->isVisible(); }, 3000));
    center.setDismissDelay(5000);
}

// The Edit menu's clipboard items act on the focused field, and wait when nothing can take them.
TEST_F(MainWindowShellTest, TheEditMenusClipboardItemsActOnTheFocusedField)
{
    HeaderBar* header = shell().header();
    QTest::mouseClick(header->filterButton(), Qt::LeftButton);
    QLineEdit* field = header->filterField();
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return field->hasFocus(); }, 3000));
    QTest::keyClicks(field, QStringLiteral("heron"));
    QMenu* edit = window().menus()->menu(QStringLiteral("editMenu"));
    ASSERT_TRUE(edit);
    const auto item = [&](const QString& title) -> QAction* {
        for (QAction* a : edit->actions())
            if (a->text().remove(u'&') == title)
                return a;
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    };
    emit edit->aboutToShow();
    ASSERT_TRUE(item(QStringLiteral("Select All"))->isEnabled());
    item(QStringLiteral("Select All"))->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("heron"));
    item(QStringLiteral("Cut"))->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    item(QStringLiteral("Paste"))->trigger();
    item(QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("heronheron"));

    // A button has nothing to copy.
    header->sidebarButton()->setFocus();
    ASSERT_TRUE(test::pumpUntil([&] { return !field->hasFocus(); }, 3000));
    emit edit->aboutToShow();
    EXPECT_FALSE(item(QStringLiteral("Copy"))->isEnabled());
}

// The Edit menu's Undo and Redo say what the editor's history holds while the menu is open, and
// give the keys back to the editor once it closes.
TEST_F(MainWindowShellTest, TheEditMenusUndoAndRedoFollowTheEditorsHistory)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Still Water"));
    RichTextEditor* editor = window().documentEditor()->editor();
    ASSERT_TRUE(editor);
    QMenu* edit = window().menus()->menu(QStringLiteral("editMenu"));
    ASSERT_TRUE(edit);
    const auto item = [&](const QString& prefix) -> QAction* {
        for (QAction* a : edit->actions())
            if (a->text().remove(u'&').startsWith(prefix))
                return a;
        ADD_FAILURE() << prefix.toStdString();
        return nullptr;
    };
    const auto states = [&] {
        emit edit->aboutToShow();
        const std::pair<bool, bool> shown{item(QStringLiteral("Undo"))->isEnabled(),
                                          item(QStringLiteral("Redo"))->isEnabled()};
        emit edit->aboutToHide();
        return shown;
    };
    EXPECT_EQ(states(), std::make_pair(false, false));

    QTest::keyClicks(editor->textView(), QStringLiteral("The heron"));
    EXPECT_EQ(states(), std::make_pair(true, false));
    emit edit->aboutToShow();
    item(QStringLiteral("Undo"))->trigger();
    emit edit->aboutToHide();
    ASSERT_TRUE(test::pumpUntil([&] { return !editor->plainText().contains(QStringLiteral("heron")); }));
    // Typing undoes a word at a time: "The " is still there to undo.
    EXPECT_EQ(states(), std::make_pair(true, true));

    // Closed again, the items answer the keys as before.
    EXPECT_TRUE(item(QStringLiteral("Redo"))->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("Undo"))->isEnabled());
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_TRUE(test::pumpUntil([&] { return editor->plainText().contains(QStringLiteral("The heron")); }));
}

// The header's focus-mode button says what it does and how to reach it from the keyboard.
TEST_F(MainWindowShellTest, TheFocusButtonNamesItsStateItsKeysAndWhenItWaits)
{
    QToolButton* focus = shell().header()->focusButton();
    EXPECT_FALSE(focus->isEnabled());
    EXPECT_EQ(focus->toolTip(), QStringLiteral("Open a document in the editor to use Focus Mode"));
    EXPECT_EQ(focus->accessibleDescription(), QStringLiteral("Off. Open a document in the editor to use Focus Mode"));

    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Quiet Hours"));
    ASSERT_TRUE(test::pumpUntil([&] { return focus->isEnabled(); }));
    EXPECT_EQ(focus->accessibleName(), QStringLiteral("Enter Focus Mode"));
    EXPECT_EQ(focus->toolTip(), QStringLiteral("Focus Mode — Ctrl+Shift+F"));
    EXPECT_EQ(focus->accessibleDescription(), QStringLiteral("Off. Press Ctrl Shift F to toggle Focus Mode"));
    QTest::mouseClick(focus, Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return focus->accessibleName() == QStringLiteral("Exit Focus Mode"); }));
    EXPECT_EQ(focus->toolTip(), QStringLiteral("Exit Focus Mode — Ctrl+Shift+F"));
    EXPECT_EQ(focus->accessibleDescription(), QStringLiteral("On. Press Ctrl Shift F to toggle Focus Mode"));
}

// A document opened after another starts at its top, not where the other was scrolled to.
TEST_F(MainWindowShellTest, ANewDocumentStartsAtItsTopWhereverThePreviousWasScrolled)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Long Tide"));
    RichTextEditor* editor = window().documentEditor()->editor();
    ASSERT_TRUE(editor);
    for (int i = 0; i < 60; ++i) {
        QTest::keyClicks(editor->textView(), QStringLiteral("The heron waited by the water."));
        QTest::keyClick(editor->textView(), Qt::Key_Return);
    }
    QScrollBar* bar = editor->textView()->verticalScrollBar();
    ASSERT_TRUE(test::pumpUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    triggerShortcut(QKeySequence::Save);
    ASSERT_TRUE(test::pumpUntil([&] { return !library->hasUnsavedChanges(); }));

    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Short Tide"));
    editor = window().documentEditor()->editor();
    QApplication::processEvents();
    EXPECT_EQ(editor->textView()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(editor->selectedRange().location, 0);
}

// Focus mode leaves the page alone: no bar of the window or of the editor is shown, only the
// text and what lies on it; leaving brings every bar back.
TEST_F(MainWindowShellTest, FocusModeShowsOnlyThePageAndTheEditorsToolsAndLeavingBringsTheBarsBack)
{
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    state().requestNewDocument(std::nullopt);
    createThroughSheet(QStringLiteral("Quiet Shore"));
    DocumentEditorView* screen = window().documentEditor()->screen();
    ASSERT_TRUE(test::pumpUntil([&] { return screen->isPaginated() && !screen->isLoadingPages(); }));
    auto* paged = qobject_cast<PaginatedTextEditor*>(screen->editor());
    ASSERT_TRUE(paged);
    const std::vector<QWidget*> bars{shell().header(), shell().footer(), screen->toolbar()->strip(),
                                     screen->toolbar()->formattingBar(), screen->toolbar()->pageWorkflowBar(), paged->pageBar()};
    QApplication::processEvents();
    for (QWidget* bar : bars)
        EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();

    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().isFocusMode());
    ASSERT_TRUE(test::pumpUntil([&] { return !shell().sidebar()->isVisible(); }));
    QWidget* text = paged->textView();
    ASSERT_TRUE(text->isVisible());
    EXPECT_TRUE(screen->toolbar()->strip()->isVisible());
    QStringList shown;
    for (QWidget* w : window().centralWidget()->findChildren<QWidget*>()) {
        const bool page = w == text || w->isAncestorOf(text) || text->isAncestorOf(w);
        const bool onThePage = qobject_cast<FocusModeVeil*>(w) || qobject_cast<AIFloatingButton*>(w);
        // The editor's own tools stay; the formatting controls go.
        if (w == screen->toolbar()->strip() || screen->toolbar()->strip()->isAncestorOf(w)) {
            if (w == screen->toolbar()->formattingBar()) {
                EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
            }
            continue;
        }
        if (w->isVisible() && !page && !onThePage && !qobject_cast<QSplitterHandle*>(w))
            shown << QString::fromLatin1(w->metaObject()->className()) + u':' + w->objectName();
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u' ').toStdString();
    EXPECT_FALSE(screen->toolbar()->pageWorkflowBar()->isVisible());

    QTest::keyClick(text, Qt::Key_Escape);
    ASSERT_FALSE(state().isFocusMode());
    QApplication::processEvents();
    for (QWidget* bar : bars)
        EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
}

// Reopening a document from the library or from home shows it from its top, wherever the
// document shown before was scrolled to.
TEST_F(MainWindowShellTest, ADocumentReopenedFromTheLibraryOrHomeStartsAtItsTop)
{
    const auto write = [&](const QString& title, int lines) {
        triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        createThroughSheet(title);
        RichTextEditor* editor = window().documentEditor()->editor();
        for (int i = 0; i < lines; ++i) {
            QTest::keyClicks(editor->textView(), QStringLiteral("The heron waited by the water."));
            QTest::keyClick(editor->textView(), Qt::Key_Return);
        }
        triggerShortcut(QKeySequence::Save);
        ASSERT_TRUE(test::pumpUntil([&] { return !library->hasUnsavedChanges(); }));
    };
    write(QStringLiteral("Long Tide"), 60);
    const QString longID = Uuid::canonical(library->currentDocument()->id);
    write(QStringLiteral("Other Tide"), 60);
    const QString otherID = Uuid::canonical(library->currentDocument()->id);

    const struct {
        Kind from;
        QString id;
    } openings[] = {{Kind::library, longID}, {Kind::home, otherID}, {Kind::library, longID}};
    for (const auto& o : openings) {
        // The document shown now is scrolled to its end...
        QScrollBar* bar = window().documentEditor()->editor()->textView()->verticalScrollBar();
        ASSERT_TRUE(test::pumpUntil([&] { return bar->maximum() > 0; }));
        bar->setValue(bar->maximum());
        // ... and the author goes to the library or home and opens the other one from there.
        state().handleNavigation(NavigationDestination::of(o.from));
        QApplication::processEvents();
        state().openManuscriptWorkspace(o.id, std::nullopt);
        ASSERT_TRUE(test::pumpUntil([&] {
            return library->currentDocument() && Uuid::canonical(library->currentDocument()->id) == o.id;
        }));
        QApplication::processEvents();
        RichTextEditor* editor = window().documentEditor()->editor();
        EXPECT_EQ(editor->textView()->verticalScrollBar()->value(), 0) << o.id.toStdString();
        EXPECT_EQ(editor->selectedRange().location, 0);
    }
}

namespace main_window_shell_tests {
// Counts the layout requests and paints of one window's widgets while it is watched.
struct RestWatch : QObject {
    QWidget* window = nullptr;
    // Widgets that move on their own while the screen rests (the assistant button's pulse):
    // what is painted inside them, and under them, is theirs.
    QList<QWidget*> moving;
    int layoutRequests = 0;
    QStringList painted;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->window() != window)
            return false;
        if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        else if (event->type() == QEvent::Paint) {
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            const QRect inWindow(widget->mapTo(window, area.topLeft()), area.size());
            for (QWidget* w : moving)
                if (QRect(w->mapTo(window, QPoint(0, 0)), w->size()).contains(inWindow))
                    return false;
            painted << QString::fromLatin1(widget->metaObject()->className());
        }
        return false;
    }
};
} // namespace main_window_shell_tests

using namespace main_window_shell_tests;

// With a document open and nobody touching the application, the editor screen settles: at
// every window width its tool row reaches one arrangement, and nothing then asks for another
// layout or repaints but the caret's blink (the text view and what lies over it).
TEST_F(MainWindowShellTest, TheEditorScreenComesToRestAtEveryWidth)
{
    for (const QString& mode : {QStringLiteral("continuous"), QStringLiteral("paginated")}) {
        SCOPED_TRACE(mode.toStdString());
        Settings::standard().setValue(QStringLiteral("editorMode"), mode);
        triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        createThroughSheet(QStringLiteral("Rest ") + mode);
        ASSERT_TRUE(window().documentEditor());
        for (int width : {900, 1000, 1100, 1200, 1300, 1400, 1600}) {
            SCOPED_TRACE(width);
            window().resize(width, 900);
            ASSERT_TRUE(test::pumpUntil([&] { return window().width() == width; }));
            // Nothing to wait for: whatever settles after a resize does so here, then the screen is watched
            // for a stretch in which nothing may be laid out or painted again.
            QTest::qWait(400);
            RestWatch watch;
            watch.window = &window();
            for (auto* button : window().findChildren<AIFloatingButton*>())
                watch.moving << button;
            qApp->installEventFilter(&watch);
            QTest::qWait(600);
            qApp->removeEventFilter(&watch);
            EXPECT_EQ(watch.layoutRequests, 0);
            watch.painted.removeAll(QStringLiteral("QWidget")); // the text view's viewport: the caret
            watch.painted.removeAll(QStringLiteral("mirefell::PageContainerView"));
            watch.painted.removeDuplicates();
            EXPECT_TRUE(watch.painted.isEmpty()) << watch.painted.join(u' ').toStdString();
        }
    }
}

// "Saving..." shows while a save runs and never stays behind when none follows: an imported book,
// whose first save writes it and whose autosave then finds nothing left to write.
TEST_F(MainWindowShellTest, SavingShowsOnlyWhileASaveRuns)
{
    library->setAutoSaveEnabled(true);
    const QString path = root.filePath(QStringLiteral("Salt Marsh.docx"));
    ASSERT_TRUE(test::writeFile(path, test::bodyPackage(QStringLiteral("<w:p><w:r><w:t>The tide came in.</w:t></w:r></w:p>"))));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Salt Marsh")
            && window().documentEditor() && !library->currentDocument()->wasImportedFromDocX;
    }));
    // Past every autosave countdown the import started, and the "Imported" notice's time.
    for (int i = 0; i < 12; ++i) {
        clock.advance(std::chrono::seconds(1));
        QTest::qWait(250); // the countdowns run on real timers too: nothing to wait for while none may end saving
    }
    EXPECT_NE(library->saveStatus(), SaveStatus::saving);
    EXPECT_NE(window().documentEditor()->saveStatusView()->status(), SaveStatus::saving);
    EXPECT_FALSE(library->hasUnsavedChanges());
}

// Behind home and the library the editor screen is hidden, and nothing of it animates: the
// assistant button's pulse, which starts with the editor, waits until the editor is shown
// again instead of waking the application sixty times a second for nobody to see.
TEST_F(MainWindowShellTest, NoAnimationRunsBehindHomeOrTheLibrary)
{
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Behind Home"));
    ASSERT_TRUE(test::pumpUntil([&] { return !window().findChildren<AIFloatingButton*>().isEmpty(); }));
    AIFloatingButton* button = window().findChildren<AIFloatingButton*>().front();
    ASSERT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isPulsing());
    const auto running = [&] {
        QStringList names;
        for (auto* animation : window().findChildren<QAbstractAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                names << QString::fromLatin1(animation->parent()->metaObject()->className());
        return names;
    };
    for (Kind destination : {Kind::home, Kind::library}) {
        state().handleNavigation(NavigationDestination::of(destination));
        ASSERT_TRUE(test::pumpUntil([&] { return !button->isVisible(); }));
        QTest::qWait(300); // nothing to wait for: whatever the screen starts on arrival has started
        EXPECT_TRUE(running().isEmpty()) << running().join(u' ').toStdString();
    }
    // Back on the book, the pulse goes on where it would be by now.
    state().openManuscriptWorkspace(Uuid::canonical(library->currentDocument()->id), std::nullopt);
    ASSERT_TRUE(test::pumpUntil([&] { return button->isVisible(); }));
    EXPECT_TRUE(button->isPulsing());
}

TEST_F(MainWindowShellTest, TheSettingsDestinationShowsTheSettingsPageInTheColumnWithTheKeyboard)
{
    MainContentView* content = shell().content();
    const auto preferencesShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SettingsContainerView*>(w) && w->isVisible())
                return true;
        return false;
    };
    state().selectDestination(NavigationDestination::of(Kind::settings));
    SettingsContainerView* page = content->settingsPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(preferencesShown());
    EXPECT_TRUE(content->currentWidget()->isAncestorOf(page));
    // It fills the column, its top edge at the column's top.
    ASSERT_TRUE(test::pumpUntil([&] { return page->isVisible() && page->width() == content->width(); }));
    EXPECT_EQ(page->mapTo(content, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(page->height(), content->height());
    QStringList titles;
    for (int i = 0; i < page->tabs()->count(); ++i)
        titles << page->tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("General"), QStringLiteral("AI"), QStringLiteral("Updates")}));
    EXPECT_EQ(page->selectedTab(), SettingsTab::general);
    EXPECT_EQ(state().headerTitle(), QStringLiteral("Settings"));

    // The keyboard is in the page: an arrow key chooses the next tab.
    ASSERT_TRUE(test::pumpUntil([&] { return window().focusWidget() == page->tabs()->tabBar(); }));
    QTest::keyClick(window().focusWidget(), Qt::Key_Right);
    EXPECT_EQ(page->selectedTab(), SettingsTab::ai);

    // The page does not shrink below its least size; the column scrolls it rather than
    // holding the window to it.
    EXPECT_LT(content->minimumSizeHint().height(), 550);
    EXPECT_LT(content->minimumSizeHint().width(), 560);

    // Left, the page goes; the next visit starts on General again.
    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_TRUE(test::pumpUntil([&] { return content->currentWidget() == content->homeScreen(); }));
    EXPECT_EQ(content->settingsPage(), nullptr);
    state().selectDestination(NavigationDestination::of(Kind::settings));
    ASSERT_TRUE(content->settingsPage());
    EXPECT_EQ(content->settingsPage()->selectedTab(), SettingsTab::general);

    // Going to a book from the page puts the caret in its text.
    triggerShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    createThroughSheet(QStringLiteral("Harbour"));
    const QString id = Uuid::canonical(library->currentDocument()->id);
    state().selectDestination(NavigationDestination::of(Kind::settings));
    ASSERT_TRUE(content->settingsPage());
    ASSERT_TRUE(test::pumpUntil([&] { return window().focusWidget() == content->settingsPage()->tabs()->tabBar(); }));
    state().handleNavigation(NavigationDestination::manuscriptWorkspace(id));
    QWidget* text = window().documentEditor()->editor()->textView();
    ASSERT_TRUE(test::pumpUntil([&] { return window().focusWidget() == text; }));
    EXPECT_EQ(content->settingsPage(), nullptr);
    QTest::keyClicks(window().focusWidget(), QStringLiteral("Gulls."));
    EXPECT_TRUE(test::pumpUntil([&] { return library->currentWordCount() == 1; }));

    // The window's Settings control still opens the settings window, and the window stays
    // where it is.
    state().handleNavigation(NavigationDestination::of(Kind::settings));
    EXPECT_TRUE(test::pumpUntil(preferencesShown));
    EXPECT_EQ(state().selectedDestination().kind, Kind::manuscriptWorkspace);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<SettingsContainerView*>(w))
            w->close();
}
