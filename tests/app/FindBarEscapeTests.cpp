// One Escape in the find bar's search field closes the bar, right after a search was typed, in
// every editor the application builds: the main window's continuous and paged editors and the
// pop-out document window. The typing after it goes into the draft again. "All" says how many it
// replaced and leaves the keyboard in the bar, so Escape closes it after a replace too. The bar
// floats over the editor, so opening and closing it never moves the pages.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "ShownDrafts.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirefell;
using test::pumpUntil;

namespace find_bar_escape_tests {

struct FindHost {
    const char* name;
    const char* editorMode;
    bool popOut;
};

// The case's name, so the test keeps one name from build to build.
void PrintTo(const FindHost& host, std::ostream* os)
{
    *os << host.name;
}

// Once framed, a window is placed once more and fitted to the screen (800 wide on the offscreen
// platform), on a poll some 50 ms after it showed: before the draft is open, or after it when
// the draft opens quickly. A place measured before that placement is not the window's last.
[[nodiscard]] bool placedAfterFraming(const QWidget* window)
{
    return pumpUntil([window] { return !window->findChild<QObject*>(QStringLiteral("windowPlacementFrameWatch")); });
}

class FindBarEscape : public test::LibraryFolderTest, public ::testing::WithParamInterface<FindHost> {
protected:
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    QWidget* window = nullptr;
    DocumentEditorView* screen = nullptr;

    void openDraft(const QString& words);

    void TearDown() override
    {
        // The words typed into the draft are unsaved; with autosave on the windows save them as
        // they close instead of asking.
        if (library)
            library->setAutoSaveEnabled(true);
        // A window closes once it has saved them, some turns after it was asked to; the windows
        // go before the library they save to, or one left behind runs on into freed objects.
        QList<QPointer<DocumentWindow>> closing;
        for (DocumentWindow* w : DocumentWindow::openWindows()) {
            closing << w;
            w->close();
        }
        EXPECT_TRUE(pumpUntil([&] { return std::ranges::all_of(closing, [](const auto& w) { return w.isNull(); }); }))
            << "a pop-out window stayed open";
        app.reset();
    }
};

} // namespace find_bar_escape_tests

using namespace find_bar_escape_tests;

// The application with one draft open in the editor the case asks for; the draft holds `words`,
// typed into it.
void FindBarEscape::openDraft(const QString& words)
{
    const FindHost host = GetParam();
    Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(host.editorMode));
    OnboardingManager::shared().completeOnboarding();
    library = std::make_unique<DocumentManager>(libraryOptions());
    library->setAutoSaveEnabled(false);
    container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
    ASSERT_TRUE(container);
    library->configure(&container->mainContext());
    app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
    app->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    // The size is given after the placement, which would otherwise fit it to the screen.
    ASSERT_TRUE(placedAfterFraming(&app->window())) << "the main window was never placed after it was framed";
    app->window().resize(1200, 800);
    ASSERT_TRUE(pumpUntil([&] { return app->window().size() == QSize(1200, 800); }));

    if (!host.popOut) {
        test::createShownDraft(app->window(), *library, QStringLiteral("Marsh Notes"));
        ASSERT_TRUE(pumpUntil([&] {
            return app->window().documentEditor() && app->window().documentEditor()->isVisible()
                && app->window().documentEditor()->editor();
        }));
        window = &app->window();
        screen = app->window().documentEditor()->screen();
    } else {
        const WritingDocument document = library->createDocument(QStringLiteral("Marsh Notes"), false);
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)}});
        for (DocumentWindow* w : DocumentWindow::openWindows())
            if (w->documentID() == Uuid::canonical(document.id))
                window = w;
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(placedAfterFraming(window)) << "the pop-out window was never placed after it was framed";
        screen = static_cast<DocumentWindow*>(window)->screen();
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* text = screen->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, words);
}

TEST_P(FindBarEscape, OneEscapeAfterASearchClosesTheBar)
{
    openDraft(QStringLiteral("Herons over the marsh."));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* text = screen->editor()->textView();

    FindReplaceBar* bar = screen->findBar();
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible() && bar->findField()->hasFocus(); }, 3000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("marsh"));
    ASSERT_TRUE(pumpUntil([&] { return bar->matchCount() == 1; })); // the search has run
    ASSERT_EQ(bar->findField()->text(), QStringLiteral("marsh"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !bar->isVisible(); }, 1000)) << "field: " << bar->findField()->text().toStdString();
}

// After "All" the badge tells what a search finds in the new text: the matches the replacements
// brought in, or "No results"; the keyboard stays in the bar, so Escape still closes it.
TEST_P(FindBarEscape, ReplaceAllShowsTheCountOfTheNewTextAndEscapeThenClosesTheBar)
{
    openDraft(QStringLiteral("A heron, a heron and a heron."));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* text = screen->editor()->textView();

    FindReplaceBar* bar = screen->findBar();
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible() && bar->findField()->hasFocus(); }, 3000));
    ASSERT_TRUE(pumpUntil([&] { return bar->replaceRow()->isVisible(); }, 3000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("heron"));
    ASSERT_TRUE(pumpUntil([&] { return bar->matchCount() == 3; }, 3000));
    const auto positionOfThree = [&] { return QStringLiteral("%1 of 3").arg(bar->currentMatchIndex().value_or(0) + 1); };

    // Each replacement still holds the word: the badge keeps its position among the three.
    QTest::mouseClick(bar->replaceField(), Qt::LeftButton);
    QTest::keyClicks(bar->replaceField(), QStringLiteral("grey heron"));
    QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return screen->editor()->textView()->toPlainText().count(QStringLiteral("grey heron")) == 3; }));
    ASSERT_TRUE(pumpUntil([&] { return bar->matchCount() == 3; }, 3000));
    EXPECT_EQ(bar->summaryLabel()->text(), positionOfThree());
    EXPECT_EQ(bar->replaceAllButton()->text(), QStringLiteral("All (3)"));

    // Nothing left to find. (A second Replace All is its own request once the first one's hold
    // is over.)
    bar->replaceField()->setText(QStringLiteral("stork"));
    ASSERT_TRUE(pumpUntil([&] { return !screen->find()->isHeld(EditorFindController::Pulse::replaceAll); }));
    QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return screen->editor()->textView()->toPlainText().count(QStringLiteral("grey stork")) == 3; }));
    EXPECT_TRUE(pumpUntil([&] { return bar->summaryLabel()->text() == QStringLiteral("No results"); }, 3000))
        << "the badge says " << bar->summaryLabel()->text().toStdString();
    EXPECT_TRUE(bar->summaryLabel()->isVisible());
    EXPECT_EQ(bar->summaryLabel()->accessibleName(), QStringLiteral("No results"));
    EXPECT_EQ(bar->replaceAllButton()->text(), QStringLiteral("All"));
    EXPECT_TRUE(bar->isAncestorOf(QApplication::focusWidget()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !bar->isVisible(); }, 1000));
    EXPECT_TRUE(text->hasFocus());
}

// In the popup over the editor (at most 510 wide) every control of the find row keeps its own
// place: the clear button sits inside the search field and the match badge never covers it.
TEST_P(FindBarEscape, TheFindRowControlsNeverOverlapInThePopup)
{
    openDraft(QStringLiteral("A heron, a heron and a heron."));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* text = screen->editor()->textView();

    FindReplaceBar* bar = screen->findBar();
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible() && bar->replaceRow()->isVisible(); }, 3000));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("heron"));
    ASSERT_TRUE(pumpUntil([&] { return bar->matchCount() == 3 && bar->clearButton()->isVisible(); }, 3000));
    test::runQueuedWork(); // the row's layout, queued as the badge and the clear button showed

    EXPECT_LE(bar->width(), 510);
    const auto rectIn = [bar](QWidget* w) { return QRect(w->mapTo(bar, QPoint(0, 0)), w->size()); };
    EXPECT_TRUE(rectIn(bar->findField()).contains(rectIn(bar->clearButton())));
    const QList<QWidget*> row{bar->findField(), bar->summaryLabel(), bar->matchCaseButton(), bar->wholeWordButton(),
                              bar->previousButton(), bar->nextButton(), bar->replaceToggle(), bar->closeButton()};
    for (int i = 0; i + 1 < row.size(); ++i) {
        EXPECT_TRUE(row[i]->isVisible()) << i;
        EXPECT_LE(rectIn(row[i]).right(), rectIn(row[i + 1]).left()) << "control " << i << " runs into the next";
    }
    EXPECT_GE(bar->findField()->width(), 165);
    EXPECT_LE(rectIn(bar->closeButton()).right(), bar->width());
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->findField()->text().isEmpty());
}

// The bar floats as a card over the top of the editor: the pages do not move when it opens or
// closes, and the card sits 12 below the editor's top edge, centred, at most 510 wide, with its
// soft shadow.
TEST_P(FindBarEscape, TheBarFloatsOverThePagesWithoutMovingThem)
{
    openDraft(QStringLiteral("A heron over the marsh."));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* text = screen->editor()->textView();
    const auto placeOfText = [&] { return QRect(text->mapTo(window, QPoint(0, 0)), text->size()); };
    // The window is placed and sized (see openDraft); the layout the size and the typing queued
    // has run when the text stays put over several turns of the event loop.
    QRect last;
    int still = 0;
    ASSERT_TRUE(pumpUntil([&] {
        const QRect now = placeOfText();
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 10;
    }));
    const QRect before = placeOfText();

    FindReplaceBar* bar = screen->findBar();
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible() && bar->replaceRow()->isVisible(); }, 3000));
    test::runQueuedWork(); // a layout the bar queued would move the pages now
    EXPECT_EQ(placeOfText(), before) << "the pages moved when the bar opened";

    QWidget* card = bar->parentWidget();
    ASSERT_TRUE(card);
    QWidget* area = card->parentWidget();
    ASSERT_TRUE(area && area->isAncestorOf(text)) << "the card floats over the editor itself";
    EXPECT_EQ(card->y(), 12);
    EXPECT_LE(card->width(), 510);
    // In the top trailing corner of the editor.
    EXPECT_EQ(card->x() + card->width(), area->width() - 16);
    EXPECT_GE(card->height(), bar->height()) << "the replace row is inside the card";
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(card->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->offset(), QPointF(0, 8));
    EXPECT_NEAR(shadow->color().alphaF(), 0.16, 0.01);
    EXPECT_EQ(shadow->color().black(), 255);

    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !bar->isVisible(); }, 1000));
    test::runQueuedWork();
    EXPECT_EQ(placeOfText(), before) << "the pages moved when the bar closed";
    EXPECT_FALSE(card->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Editors, FindBarEscape,
                         ::testing::Values(FindHost{"continuous", "continuous", false}, FindHost{"paged", "paginated", false},
                                           FindHost{"popOutContinuous", "continuous", true},
                                           FindHost{"popOutPaged", "paginated", true}),
                         [](const auto& info) { return std::string(info.param.name); });
