// The series cards of Home inside the main window as the application builds it, right-clicked
// as the window system delivers a click: the card's menu is the sidebar's series menu, its
// "Open Series Workspace" opens the workspace, "Duplicate" adds the copy to the library, the
// sidebar and Home, and "Delete" asks the same question as the sidebar's "Delete". After the
// grid is built anew, hover is where the pointer is and the keyboard stays on its card; words
// saved in a book's own window reach its series card.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "theme/ControlStyle.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/MainWindowSeries.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/home/HomeComponents.h"
#include "views/home/HomeView.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/series/SeriesWorkspaceView.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace home_series_card_tests {

class HomeSeriesCardTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        library->configure(&context());

        saltmere = context().create<WritingSeries>(QStringLiteral("Saltmere"));
        auto* book = context().create<Manuscript>(QStringLiteral("The Drowned Bell"));
        book->series = saltmere;
        book->seriesId = QString(saltmere->id());
        book->seriesOrder = 1;
        ashfall = context().create<WritingSeries>(QStringLiteral("Ashfall"));
        ASSERT_TRUE(context().save());

        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        state().handleNavigation(NavigationDestination::of(Kind::home));
        ASSERT_TRUE(pumpUntil([&] {
            return card(QStringLiteral("Ashfall")) && card(QStringLiteral("Saltmere")) && home()->data().summariesReady();
        }));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        QApplication::processEvents();
        app.reset();
    }

    store::ModelContext& context() { return container->mainContext(); }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    MainShellView& shell() { return *window().shell(); }
    HomeView* home() { return qobject_cast<HomeView*>(shell().content()->homeScreen()); }

    // The cards in the grid's order.
    QList<SeriesCard*> cards()
    {
        if (!home() || !home()->isVisible())
            return {};
        return home()->findChildren<SeriesCard*>();
    }
    SeriesCard* card(const QString& title)
    {
        if (!home() || !home()->isVisible())
            return nullptr;
        for (SeriesCard* c : home()->findChildren<SeriesCard*>())
            if (c->accessibleName() == title)
                return c;
        return nullptr;
    }
    bool sidebarHasRow(const QString& title)
    {
        for (QTreeWidgetItemIterator it(shell().sidebar()->list()); *it; ++it)
            if ((*it)->text(0).section(QStringLiteral("    "), 0, 0) == title)
                return true;
        return false;
    }

    struct Entry {
        QString text; // "-" for a divider
        bool destructive = false;
        bool hasIcon = false;
        bool operator==(const Entry&) const = default;
    };
    // Right-clicks the card through the window, as a mouse does, and chooses `choice` from the
    // menu that opens; the menu's entries as shown.
    std::vector<Entry> rightClickCard(const QString& title, const QString& choice)
    {
        // Scrolled into view; Home redraws its cards as its figures arrive, so the card that is
        // there once it shows whole in the window is the one clicked.
        SeriesCard* target = nullptr;
        const bool inView = pumpUntil([&] {
            target = card(title);
            if (!target)
                return false;
            home()->findChild<QScrollArea*>()->ensureWidgetVisible(target);
            const QRect onWindow(target->mapTo(&window(), QPoint(0, 0)), target->size());
            return window().rect().contains(onWindow);
        }, 3000);
        EXPECT_TRUE(inView) << title.toStdString();
        if (!inView)
            return {};
        std::vector<Entry> shown;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                shown.push_back({action->isSeparator() ? QStringLiteral("-") : action->text(),
                                 action->property(ControlStyle::destructiveProperty).toBool(), !action->icon().isNull()});
                if (action->text() == choice)
                    chosen = action;
            }
            menu->close();
            // The window under the pointer learns again that the pointer is over it, as it does
            // when a menu lets go of the mouse.
            QTest::mouseMove(window().windowHandle(), window().mapFromGlobal(QCursor::pos()));
            if (chosen)
                chosen->trigger();
        });
        // In the card's empty lower part: not on a button of its own. The pointer goes there
        // first, as a mouse's does.
        const QPoint at = target->mapTo(&window(), QPoint(40, target->height() - 20));
        QCursor::setPos(window().mapToGlobal(at));
        QTest::mouseClick(window().windowHandle(), Qt::RightButton, {}, at);
        QApplication::processEvents();
        EXPECT_TRUE(opened) << "no menu on the card of " << title.toStdString();
        return shown;
    }
    QMessageBox* deletionQuestion()
    {
        QMessageBox* box = nullptr;
        (void)pumpUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->objectName() == QStringLiteral("DeleteSeriesConfirmation");
        }, 3000);
        return box && box->objectName() == QStringLiteral("DeleteSeriesConfirmation") ? box : nullptr;
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    WritingSeries* saltmere = nullptr;
    WritingSeries* ashfall = nullptr;
};

TEST_F(HomeSeriesCardTest, TheCardsMenuIsTheSeriesMenuItOpensTheWorkspaceAndDuplicates)
{
    const std::vector<Entry> entries = rightClickCard(QStringLiteral("Saltmere"), QStringLiteral("Open Series Workspace"));
    const std::vector<Entry> expected{{QStringLiteral("Open Series Workspace"), false, true},
                                      {QStringLiteral("New Pop-Out Document in This Series"), false, true},
                                      {QStringLiteral("Edit Details"), false, true},
                                      {QStringLiteral("Duplicate"), false, true},
                                      {QStringLiteral("-"), false, false},
                                      {QStringLiteral("Delete"), true, true}};
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(entries[i], expected[i]) << "entry " << i << ": " << entries[i].text.toStdString();

    // The workspace of the card's series, not of the other one.
    ASSERT_TRUE(pumpUntil([&] { return state().selectedDestination() == NavigationDestination::series(saltmere->id()); }));
    ASSERT_TRUE(pumpUntil([&] { return shell().content()->seriesWorkspace() != nullptr; }));
    EXPECT_EQ(shell().content()->currentWidget(), shell().content()->seriesWorkspace());
    EXPECT_EQ(shell().content()->seriesWorkspace()->seriesID(), saltmere->id());

    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_TRUE(pumpUntil([&] { return card(QStringLiteral("Saltmere")) != nullptr; }));
    rightClickCard(QStringLiteral("Saltmere"), QStringLiteral("Duplicate"));
    ASSERT_TRUE(pumpUntil([&] { return card(QStringLiteral("Saltmere Copy")) != nullptr; }));
    EXPECT_FALSE(library->showError()) << library->errorMessage().toStdString();
    EXPECT_EQ(state().selectedDestination().kind, Kind::home) << "duplicating stays where it was";
    const auto series = test::fetchAll<WritingSeries>(context());
    EXPECT_EQ(series.size(), 3u);
    const auto sections = state().libraryCatalog().seriesSections;
    EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                            [](const auto& section) { return section.series->title() == u"Saltmere Copy"; }));
    EXPECT_TRUE(pumpUntil([&] { return sidebarHasRow(QStringLiteral("Saltmere Copy")); }));
    EXPECT_TRUE(card(QStringLiteral("Saltmere")) && card(QStringLiteral("Ashfall"))) << "the others stay";
    EXPECT_EQ(saltmere->title(), QStringLiteral("Saltmere"));
    EXPECT_EQ(saltmere->bookCount(), 1);
}

TEST_F(HomeSeriesCardTest, DeletingFromTheCardAsksWhatTheSidebarAsks)
{
    rightClickCard(QStringLiteral("Ashfall"), QStringLiteral("Delete"));
    QMessageBox* question = deletionQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Delete Series"));
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("Ashfall and its shared series data will be deleted. Linked books will remain in your "
                             "library as standalone drafts."));
    QTest::keyClick(question, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_FALSE(ashfall->isDeleted()) << "Escape keeps the series";
    EXPECT_FALSE(state().series().pendingSeriesDeletion());

    // The sidebar's "Delete" brings the same question; confirming it takes the series from both.
    emit shell().sidebar()->deleteSeries(saltmere);
    question = deletionQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Delete Series"));
    EXPECT_TRUE(question->informativeText().startsWith(QStringLiteral("Saltmere and its shared series data")));
    question->reject();
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));

    rightClickCard(QStringLiteral("Saltmere"), QStringLiteral("Delete"));
    question = deletionQuestion();
    ASSERT_TRUE(question);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return card(QStringLiteral("Saltmere")) == nullptr && !sidebarHasRow(QStringLiteral("Saltmere")); }));
    EXPECT_TRUE(saltmere->isDeleted());
    EXPECT_FALSE(library->showError()) << library->errorMessage().toStdString();
    EXPECT_TRUE(card(QStringLiteral("Ashfall")));
}

// Duplicating and deleting build the grid anew. Hover then follows the real pointer: only the
// card under it looks hovered, at once and without the mouse moving. The keyboard stays on the
// card it was on, and when that card's series is gone, on the card now in its place.
TEST_F(HomeSeriesCardTest, AfterTheGridIsBuiltAnewHoverAndTheKeyboardAreWhereTheyWere)
{
    const auto hoverFollowsThePointer = [&] {
        const QList<SeriesCard*> all = cards();
        return !all.isEmpty() && std::all_of(all.begin(), all.end(), [](SeriesCard* c) {
            const bool under = c->visibleRegion().contains(c->mapFromGlobal(QCursor::pos()));
            return c->isHovered() == under && (under || c->drawnScale() == 1.0);
        });
    };
    const auto describe = [&] {
        std::string text;
        for (SeriesCard* c : cards())
            text += c->accessibleName().toStdString() + (c->isHovered() ? " hovered" : " resting")
                + (c->visibleRegion().contains(c->mapFromGlobal(QCursor::pos())) ? " under" : "") + "; ";
        QWidget* at = QApplication::widgetAt(QCursor::pos());
        text += "widgetAt: " + (at ? at->metaObject()->className() + std::string(" ") + at->objectName().toStdString() : std::string("none"));
        return text;
    };

    // The window as it stays: fitted to the screen first, where it is larger.
    const QRect screen = window().screen()->availableGeometry();
    ASSERT_TRUE(pumpUntil([&] { return screen.contains(window().frameGeometry()); }));
    ASSERT_TRUE(card(QStringLiteral("Saltmere")));
    card(QStringLiteral("Saltmere"))->setFocus(Qt::TabFocusReason);
    rightClickCard(QStringLiteral("Saltmere"), QStringLiteral("Duplicate"));
    ASSERT_TRUE(pumpUntil([&] { return card(QStringLiteral("Saltmere Copy")) != nullptr; }));
    EXPECT_TRUE(pumpUntil(hoverFollowsThePointer, 3000)) << describe();
    EXPECT_EQ(window().focusWidget(), card(QStringLiteral("Saltmere"))) << "the keyboard stays on its card";
    EXPECT_TRUE(card(QStringLiteral("Saltmere"))->showsFocusRing()) << "and the card still shows it";

    // Deleting the focused card's series: the card now in its place takes the keyboard.
    const qsizetype place = cards().indexOf(card(QStringLiteral("Saltmere")));
    rightClickCard(QStringLiteral("Saltmere"), QStringLiteral("Delete"));
    QMessageBox* question = deletionQuestion();
    ASSERT_TRUE(question);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !cards().isEmpty() && card(QStringLiteral("Saltmere")) == nullptr; }));
    const QList<SeriesCard*> left = cards();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(pumpUntil([&] { return window().focusWidget() == left[std::min<qsizetype>(place, left.size() - 1)]; }, 3000))
        << (window().focusWidget() ? window().focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(pumpUntil(hoverFollowsThePointer, 3000)) << describe();
}

// A card a click gave the keyboard gets it back after a dialog without the keyboard's ring, and
// a pointer that leaves a rebuilt card in one jump leaves every card at rest.
TEST_F(HomeSeriesCardTest, AClickedCardKeepsNoRingAfterADialogAndAJumpAwayRestsTheCards)
{
    const QRect screen = window().screen()->availableGeometry();
    ASSERT_TRUE(pumpUntil([&] { return screen.contains(window().frameGeometry()); }));
    // Duplicated, then the copy's card deleted: the card in its place had the keyboard by a click.
    rightClickCard(QStringLiteral("Saltmere"), QStringLiteral("Duplicate"));
    ASSERT_TRUE(pumpUntil([&] { return card(QStringLiteral("Saltmere Copy")) != nullptr; }));
    rightClickCard(QStringLiteral("Saltmere Copy"), QStringLiteral("Delete"));
    QMessageBox* question = deletionQuestion();
    ASSERT_TRUE(question);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return cards().size() == 2 && card(QStringLiteral("Saltmere Copy")) == nullptr; }));
    // The window comes back from behind the dialog, as the desktop hands it back.
    window().activateWindow();
    QApplication::setActiveWindow(&window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    SeriesCard* focused = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (focused = qobject_cast<SeriesCard*>(window().focusWidget())) != nullptr; }))
        << "the keyboard stays among the cards";
    EXPECT_FALSE(focused->showsFocusRing()) << focused->accessibleName().toStdString();

    // The pointer rests on a card the grid was rebuilt under, then jumps to the sidebar at once.
    SeriesCard* under = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (SeriesCard* c : cards())
            if (c->isHovered())
                under = c;
        return under != nullptr;
    })) << "the card under the pointer is hovered";
    QWidget* sidebar = window().findChild<AppSidebar*>();
    ASSERT_TRUE(sidebar);
    const QPoint away = sidebar->mapTo(&window(), sidebar->rect().center());
    QCursor::setPos(window().mapToGlobal(away));
    QTest::mouseMove(window().windowHandle(), away);
    EXPECT_TRUE(pumpUntil([&] {
        const QList<SeriesCard*> all = cards();
        return std::none_of(all.begin(), all.end(), [](SeriesCard* c) { return c->isHovered() || c->drawnScale() != 1.0; });
    }, 3000)) << "a card stayed lifted after the pointer left it";
}

// The trash button follows the card's rule: clicked, it shows no ring, and when its series goes
// the card now in its place has the keyboard without one; a card clicked open and come back to
// from the sidebar shows none either.
TEST_F(HomeSeriesCardTest, TheTrashAndAReturnHomeKeepTheRingForTheKeyboard)
{
    const auto comeBack = [&] {
        window().activateWindow();
        QApplication::setActiveWindow(&window());
        return QTest::qWaitForWindowActive(&window());
    };
    const auto clickTrash = [&](const QString& title) {
        SeriesCard* c = card(title);
        if (!c)
            return false;
        home()->findChild<QScrollArea*>()->ensureWidgetVisible(c);
        QTest::mouseClick(c->deleteButton(), Qt::LeftButton);
        return true;
    };
    // Clicked, then the question cancelled: the trash has the keyboard, without a ring.
    ASSERT_TRUE(clickTrash(QStringLiteral("Saltmere")));
    QMessageBox* question = deletionQuestion();
    ASSERT_TRUE(question);
    question->reject();
    ASSERT_TRUE(comeBack());
    QAbstractButton* trash = card(QStringLiteral("Saltmere"))->deleteButton();
    ASSERT_TRUE(pumpUntil([&] { return trash->hasFocus(); }));
    EXPECT_FALSE(trash->property(focusRingProperty).toBool());
    // Tab away and back: the keyboard's ring.
    QTest::keyClick(trash, Qt::Key_Backtab);
    ASSERT_TRUE(pumpUntil([&] { return !trash->hasFocus(); }));
    QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(pumpUntil([&] { return trash->hasFocus(); }));
    EXPECT_TRUE(trash->property(focusRingProperty).toBool());

    // The keyboard elsewhere, the trash clicked again and the series deleted: the card in its
    // place has the keyboard without a ring.
    QTest::keyClick(trash, Qt::Key_Backtab);
    ASSERT_TRUE(pumpUntil([&] { return !trash->hasFocus(); }));
    ASSERT_TRUE(clickTrash(QStringLiteral("Saltmere")));
    question = deletionQuestion();
    ASSERT_TRUE(question);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return card(QStringLiteral("Saltmere")) == nullptr && cards().size() == 1; }));
    ASSERT_TRUE(comeBack());
    SeriesCard* left = cards().front();
    ASSERT_TRUE(pumpUntil([&] { return window().focusWidget() == left; }));
    EXPECT_FALSE(left->showsFocusRing());

    // A card tabbed to keeps its ring; clicked open, then Home again from the sidebar: none.
    left->clearFocus();
    left->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(left->showsFocusRing());
    left->clearFocus();
    home()->findChild<QScrollArea*>()->ensureWidgetVisible(left);
    const QPoint at = left->mapTo(&window(), QPoint(40, left->height() - 20));
    QCursor::setPos(window().mapToGlobal(at));
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(pumpUntil([&] { return state().selectedDestination() == NavigationDestination::series(ashfall->id()); }));
    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_TRUE(pumpUntil([&] { return card(QStringLiteral("Ashfall")) && card(QStringLiteral("Ashfall"))->isVisible(); }));
    if (auto* back = qobject_cast<SeriesCard*>(window().focusWidget())) {
        EXPECT_FALSE(back->showsFocusRing()) << "a page shown again hands the keyboard back as it was";
    }
}

// A book written in a window of its own: once saved there, its series card counts its words,
// although the main window never opened it.
TEST_F(HomeSeriesCardTest, WordsSavedInABooksOwnWindowReachItsSeriesCard)
{
    const auto footer = [&] {
        SeriesCard* c = card(QStringLiteral("Ashfall"));
        auto* label = c ? c->findChild<ThemeLabel*>(QStringLiteral("wordsTracked")) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(footer(), QStringLiteral("Series workspace ready"));
    rightClickCard(QStringLiteral("Ashfall"), QStringLiteral("New Pop-Out Document in This Series"));
    ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().size() == 1 && ashfall->bookCount() == 1; }));
    DocumentWindow* popOut = DocumentWindow::openWindows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popOut));
    ASSERT_TRUE(pumpUntil([&] { return popOut->screen() && popOut->screen()->editor(); }));
    QWidget* text = popOut->screen()->editor()->textView();
    popOut->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popOut));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Rain on the moor."));
    DocumentWindowSession* session = popOut->session();
    ASSERT_TRUE(pumpUntil([&] { return session->document().content.string().endsWith(QStringLiteral("moor.")); }));
    QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !session->hasUnsavedChanges() && session->saveStatus() != SaveStatus::saving; }));

    EXPECT_TRUE(pumpUntil([&] { return footer() == QStringLiteral("4 words tracked"); }, 5000)) << footer().toStdString();
    EXPECT_EQ(ashfall->orderedManuscripts().front()->currentWordCount(), 4);
    EXPECT_FALSE(library->currentDocument().has_value()) << "the main window never opened the book";
}

} // namespace home_series_card_tests
