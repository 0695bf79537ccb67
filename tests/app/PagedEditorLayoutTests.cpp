// The editors in the main window as the application builds it: the pages beside the AI column
// at the zooms authors use, Home on the first line of a chapter that starts a page, and the
// paragraphs of a new draft.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "support/LibraryTestSupport.h"
#include "support/MenuText.h"
#include "support/MessageBoxes.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/ai/AIPanelColumn.h"
#include "views/editor/AIFloatingButton.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/ZoomToolbarView.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/FooterBar.h"
#include "views/main/MainShellView.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PaginatedTextEditor.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace paged_editor_layout_tests {

// The page, the room around it and the editor these tests look at, as a first start has them.
const QStringList pagedEditorTouchedKeys{
    QStringLiteral("editorMode"),          QStringLiteral("paginatedEditorZoomLevel"),
    QStringLiteral("aiPanelWidth"),        QStringLiteral("sidebarWidth"),
    QStringLiteral("showingSidebar"),      QStringLiteral("pageConfigurationData"),
    QStringLiteral("documentPageConfigurationData"), QStringLiteral("autoIndentEnabled"),
    QStringLiteral("mainWindowGeometry"),  QStringLiteral("mainWindowSplitterState")};

class PagedEditorLayoutTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        for (const QString& key : pagedEditorTouchedKeys)
            Settings::standard().remove(key);
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
        DocumentManager::Options options = libraryOptions();
        options.persistenceOverride = [](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> { co_return d; };
        library = std::make_unique<DocumentManager>(std::move(options));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
    }
    void start(int width, int height)
    {
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(width, height);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        // Once framed, the window is placed once more (fitted to the offscreen screen, smaller
        // than these windows); then it is given the size the case asks for, as an author would
        // drag it.
        ASSERT_TRUE(pumpUntil([&] {
            return !window().findChild<QObject*>(QStringLiteral("windowPlacementFrameWatch"));
        }));
        window().resize(width, height);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& key : pagedEditorTouchedKeys)
            Settings::standard().remove(key);
    }

    MainWindow& window() { return shell->window(); }
    DocumentEditorView* screen() { return window().documentEditor()->screen(); }
    PaginatedTextEditor* paged() { return qobject_cast<PaginatedTextEditor*>(screen()->editor()); }
    PageContainerView* pages() { return paged() ? paged()->container() : nullptr; }
    AIPanelColumn* aiColumn() { return window().shell()->aiColumn(); }

    // A book open in its workspace with `text`, its pages taking the keyboard.
    void openBook(const QString& text)
    {
        library->createDocument(QStringLiteral("Marsh"), true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        window().appState()->openManuscriptWorkspace(Uuid::canonical(library->currentDocument()->id), std::nullopt);
        screen()->reloadContent();
        ASSERT_TRUE(pumpUntil([&] {
            return screen()->isVisible() && pages() && pages()->hasPerformedInitialLayout()
                && screen()->editor()->plainText() == text;
        }));
        pages()->setFocus();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

QString longParagraphs()
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("The tide came over the salt marsh and the gulls rose crying over the reeds, "
                               "and Mara walked the long causeway home before the light went.\n");
    return text;
}

QRect globalRect(const QWidget* widget, const QRect& local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

} // namespace paged_editor_layout_tests

using namespace paged_editor_layout_tests;

// A 1200-pixel window leaves the pages too little room beside the AI column for a page at 100
// or 110 %: the zoom stays the author's (the page scrolls sideways instead), the floating button
// stays in the view clear of the scroll bar, and the setting keeps the zoom throughout.
TEST_F(PagedEditorLayoutTest, TheAIColumnLeavesTheZoomAsTheAuthorSetIt)
{
    for (const double zoom : {1.0, 1.1}) {
        SCOPED_TRACE(zoom);
        Settings::standard().setValue(QStringLiteral("paginatedEditorZoomLevel"), zoom);
        ASSERT_NO_FATAL_FAILURE(start(1200, 800));
        ASSERT_NO_FATAL_FAILURE(openBook(longParagraphs()));
        PageContainerView* view = pages();
        ASSERT_DOUBLE_EQ(Settings::standard().value<double>(QStringLiteral("paginatedEditorZoomLevel"), 0), zoom);
        ASSERT_DOUBLE_EQ(view->zoomLevel(), zoom);
        AIFloatingButton* button = screen()->findChild<AIFloatingButton*>(QStringLiteral("AIFloatingButton"));
        ASSERT_TRUE(button && button->isVisible());
        QWidget* port = view->viewport();
        const int roomBefore = port->width();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return aiColumn()->isVisible() && port->width() < roomBefore; }));
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(view->zoomLevel(), zoom);
        EXPECT_GT(view->horizontalScrollBar()->maximum(), 0) << "the page is wider than the view";
        const QRect buttonRect = globalRect(button, button->rect());
        QScrollBar* bar = view->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_FALSE(buttonRect.intersects(globalRect(bar, bar->rect()))) << "the button covers the scroll bar";
        EXPECT_TRUE(globalRect(port, port->rect()).contains(buttonRect));
        EXPECT_DOUBLE_EQ(Settings::standard().value<double>(QStringLiteral("paginatedEditorZoomLevel"), 0), zoom);

        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !aiColumn()->isVisible(); }));
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(view->zoomLevel(), zoom);
        EXPECT_DOUBLE_EQ(Settings::standard().value<double>(QStringLiteral("paginatedEditorZoomLevel"), 0), zoom);
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The continuous editor keeps a strip beside its lines for the floating button: no line runs
// under it, and it stays clear of the scroll bar, with the AI column closed and open.
TEST_F(PagedEditorLayoutTest, TheContinuousEditorKeepsItsLinesClearOfTheFloatingButton)
{
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    ASSERT_NO_FATAL_FAILURE(start(1200, 800));
    library->createDocument(QStringLiteral("Marsh"), true);
    QString text;
    for (int i = 0; i < 6; ++i)
        text += longParagraphs();
    library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
    window().appState()->openManuscriptWorkspace(Uuid::canonical(library->currentDocument()->id), std::nullopt);
    screen()->reloadContent();
    RichTextEditor* editor = screen()->editor();
    ASSERT_TRUE(pumpUntil([&] { return screen()->isVisible() && editor->plainText() == text; }));
    AIFloatingButton* button = screen()->findChild<AIFloatingButton*>(QStringLiteral("AIFloatingButton"));
    ASSERT_TRUE(button && button->isVisible());
    RichPasteTextView* view = editor->textView();
    for (const bool columnOpen : {false, true}) {
        SCOPED_TRACE(columnOpen ? "with the AI column" : "alone");
        if (columnOpen) {
            const int before = view->viewport()->width();
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(pumpUntil([&] { return aiColumn()->isVisible() && view->viewport()->width() < before; }));
        }
        QApplication::processEvents();
        const QRect buttonRect = globalRect(button, button->rect());
        // Every line shown lies in the viewport, and the viewport is clear of the button.
        QWidget* port = view->viewport();
        EXPECT_FALSE(buttonRect.intersects(globalRect(port, port->rect()))) << "the button covers the text";
        QScrollBar* bar = view->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_FALSE(buttonRect.intersects(globalRect(bar, bar->rect()))) << "the button covers the scroll bar";
        EXPECT_TRUE(globalRect(view, view->rect()).contains(buttonRect));
    }
}

// A page the author zoomed past the width on purpose stays at that zoom when the column opens.
TEST_F(PagedEditorLayoutTest, AZoomPastTheWidthIsTheAuthorsToKeep)
{
    ASSERT_NO_FATAL_FAILURE(start(1200, 800));
    ASSERT_NO_FATAL_FAILURE(openBook(longParagraphs()));
    PageContainerView* view = pages();
    for (int i = 0; i < 16; ++i) // from whatever zoom fits, up to the highest
        QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_DOUBLE_EQ(view->zoomLevel(), 2.0);
    QTest::mouseClick(screen()->findChild<AIFloatingButton*>(QStringLiteral("AIFloatingButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return aiColumn()->isVisible(); }));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->zoomLevel(), 2.0);
}

// The footer and the zoom strip give one figure for one zoom, also for the zooms that fitting
// the page to a width leaves between whole per cents; the footer shows it once the pages (and
// with them the page count) give way to the continuous editor.
TEST_F(PagedEditorLayoutTest, TheFooterShowsTheEditorsZoomTruncatedToAWholePercent)
{
    ASSERT_NO_FATAL_FAILURE(start(1400, 900));
    ASSERT_NO_FATAL_FAILURE(openBook(longParagraphs()));
    auto* footerZoom = window().shell()->footer()->findChild<QLabel*>(QStringLiteral("footerZoom"));
    ASSERT_TRUE(footerZoom);
    const struct {
        double zoom;
        const char* text;
    } cases[] = {{0.75, "75%"}, {1.237, "123%"}, {0.996, "99%"}, {0.5 + 0.1 + 0.1 + 0.1, "80%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        pages()->setZoomLevel(c.zoom);
        ASSERT_TRUE(pumpUntil([&] { return window().shell()->footer()->figures().zoomLevel == pages()->zoomLevel(); }));
        EXPECT_EQ(footerZoom->text().toStdString(), c.text);
    }
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    ASSERT_TRUE(pumpUntil([&] { return !paged() && footerZoom->isVisible(); }));
    EXPECT_EQ(footerZoom->text().toStdString(), "80%");
}

// Home on the first line of a chapter whose paragraph opens with its page break: the caret goes
// to the chapter's first letter on its own page, not before the break on the page before, so
// what is typed next starts the chapter. Shift+Home selects to the same place.
TEST_F(PagedEditorLayoutTest, HomeOnAChaptersFirstLineStaysOnItsPage)
{
    ASSERT_NO_FATAL_FAILURE(start(1400, 900));
    const QString breaks[] = {QStringLiteral("\f"), QStringLiteral("\f\f")};
    for (const QString& pageBreak : breaks) {
        SCOPED_TRACE(pageBreak.size());
        const QString text = QStringLiteral("Chapter 1\nThe tide came in.\n") + pageBreak
            + QStringLiteral("Chapter 2\nThe gulls left.");
        const int chapter = text.indexOf(QStringLiteral("Chapter 2"));
        for (const int from : {chapter, chapter + 4, chapter + 9}) {
            SCOPED_TRACE(from - chapter);
            ASSERT_NO_FATAL_FAILURE(openBook(text));
            PageContainerView* view = pages();
            const int chapterPage = view->layoutManager()->caretPageIndex(chapter);
            ASSERT_EQ(chapterPage, int(pageBreak.size()));
            QTextCursor c = view->textCursor();
            c.setPosition(from);
            view->setTextCursor(c);

            QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
            EXPECT_EQ(view->textCursor().selectionStart(), chapter);
            EXPECT_EQ(view->textCursor().selectionEnd(), from);
            QTest::keyClick(view, Qt::Key_Right); // back to where it was
            c.setPosition(from);
            view->setTextCursor(c);

            QTest::keyClick(view, Qt::Key_Home);
            EXPECT_EQ(view->textCursor().position(), chapter);
            EXPECT_EQ(view->layoutManager()->caretPageIndex(view->textCursor().position()), chapterPage);
            QTest::keyClicks(view, QStringLiteral("Now "));
            QString shown = screen()->editor()->plainText();
            EXPECT_TRUE(shown.contains(pageBreak + QStringLiteral("Now Chapter 2")))
                << shown.replace(QChar(0x0C), QStringLiteral("<break>")).toStdString();
            EXPECT_EQ(view->layoutManager()->caretPageIndex(shown.indexOf(QStringLiteral("Now"))), chapterPage);
        }
    }
}

// A new draft from File > New: its first paragraph is ordinary typing, with no indent of its own;
// the paragraphs Return starts after it share one style with the automatic indent, in either
// editor.
TEST_F(PagedEditorLayoutTest, NewDraftParagraphsShareOneStyle)
{
    for (const char* mode : {"paginated", "continuous"}) {
        SCOPED_TRACE(mode);
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(mode));
        ASSERT_NO_FATAL_FAILURE(start(1400, 900));
        QAction* item = test::enabledAction(window(), QStringLiteral("New Document"));
        ASSERT_TRUE(item);
        item->trigger();
        ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        QTest::keyClick(qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget())->nameField(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && !window().appState()->isCreatingDocument() && window().documentEditor()
                && screen()->editor() && screen()->editor()->textView()->isVisible();
        }));
        QWidget* view = screen()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("The tide came in."));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("The gulls left."));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Mara waited."));

        const AttributedString shown = screen()->editor()->attributedText();
        const auto style = [&](const QString& words) {
            const int at = shown.string().indexOf(words);
            EXPECT_GE(at, 0) << shown.string().toStdString();
            return at < 0 ? ParagraphStyle{} : shown.attributes(at).paragraphStyle.value_or(ParagraphStyle{});
        };
        EXPECT_EQ(style(QStringLiteral("The tide")).firstLineHeadIndent, 0);
        EXPECT_EQ(style(QStringLiteral("The gulls")).firstLineHeadIndent, 36);
        EXPECT_TRUE(style(QStringLiteral("Mara")) == style(QStringLiteral("The gulls")));
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Landscape pages keep the zoom the author chose: wider than the view, they scroll sideways.
TEST_F(PagedEditorLayoutTest, LandscapePagesKeepTheAuthorsZoom)
{
    ASSERT_NO_FATAL_FAILURE(start(1200, 800));
    ASSERT_NO_FATAL_FAILURE(openBook(longParagraphs()));
    PageContainerView* view = pages();
    ASSERT_DOUBLE_EQ(view->zoomLevel(), 1.0);
    PageConfiguration landscape = paged()->pageConfiguration();
    landscape.orientation = PageOrientation::landscape;
    paged()->setPageConfiguration(landscape);
    ASSERT_TRUE(pumpUntil([&] { return view->hasPerformedInitialLayout(); }));
    EXPECT_DOUBLE_EQ(view->zoomLevel(), 1.0);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_DOUBLE_EQ(Settings::standard().value<double>(QStringLiteral("paginatedEditorZoomLevel"), 1.0), 1.0);
}

// Breaks made with Ctrl+Shift+Return between the words of one line of the continuous editor:
// each is marked where it stands, none at the end of the line.
TEST_F(PagedEditorLayoutTest, TheContinuousEditorMarksEachBreakOfALineWhereItStands)
{
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    ASSERT_NO_FATAL_FAILURE(start(1200, 800));
    library->createDocument(QStringLiteral("Marsh"), true);
    window().appState()->openManuscriptWorkspace(Uuid::canonical(library->currentDocument()->id), std::nullopt);
    RichTextEditor* editor = screen()->editor();
    ASSERT_TRUE(pumpUntil([&] { return screen()->isVisible() && editor->textView()->isVisible(); }));
    RichPasteTextView* view = editor->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("One. "));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral(" Two. "));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral(" Three."));
    ASSERT_EQ(editor->plainText(), QStringLiteral("One. \f Two. \f Three."));

    const QImage shot = view->viewport()->grab().toImage();
    const QColor base = view->palette().color(QPalette::Base);
    const auto inked = [&](const QRect& area) {
        int count = 0;
        for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
                count += std::abs(shot.pixelColor(x, y).lightness() - base.lightness()) > 40;
        return count;
    };
    const auto caret = [&](int position) {
        QTextCursor c(view->document());
        c.setPosition(position);
        return view->cursorRect(c);
    };
    const QString text = editor->plainText();
    for (int feed = int(text.indexOf(QChar(0x0C))); feed >= 0; feed = int(text.indexOf(QChar(0x0C), feed + 1))) {
        SCOPED_TRACE(feed);
        // The blanks beside the break hold no letter: only its mark inks them.
        const QRect before = caret(feed - 1);
        const QRect after = caret(feed + 2);
        const QRect between(before.right() + 2, before.top(), std::max(1, after.left() - before.right() - 4), before.height());
        EXPECT_GT(inked(between), 3);
    }
    const QRect end = caret(int(text.size()));
    EXPECT_EQ(inked(QRect(end.right() + 24, end.top(), view->viewport()->width() - end.right() - 40, end.height())), 0)
        << "a mark at the end of the line";
}

// Two breaks side by side between words ("two", two breaks, "joined": a blank page between in
// the paginated editor and the PDF) take no room on the line; each still shows a rule of its
// own, not both one.
TEST_F(PagedEditorLayoutTest, TheContinuousEditorShowsEachOfTwoBreaksSideBySide)
{
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    ASSERT_NO_FATAL_FAILURE(start(1200, 800));
    library->createDocument(QStringLiteral("Marsh"), true);
    window().appState()->openManuscriptWorkspace(Uuid::canonical(library->currentDocument()->id), std::nullopt);
    RichTextEditor* editor = screen()->editor();
    ASSERT_TRUE(pumpUntil([&] { return screen()->isVisible() && editor->textView()->isVisible(); }));
    RichPasteTextView* view = editor->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("two"));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("joined"));
    ASSERT_EQ(editor->plainText(), QStringLiteral("two\fjoined"));

    const auto caret = [&](int position) {
        QTextCursor c(view->document());
        c.setPosition(position);
        return view->cursorRect(c);
    };
    // The ink around the break, with the caret away at the end of the line.
    const QRect at = caret(4);
    const QRect around(at.center().x() - 8, at.top() - at.height() / 2, 17, at.height() * 3 / 2);
    const auto inkAround = [&] {
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
        const QImage shot = view->viewport()->grab().toImage();
        const QColor base = view->palette().color(QPalette::Base);
        int count = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                count += std::abs(shot.pixelColor(x, y).lightness() - base.lightness()) > 40;
        return count;
    };
    const int one = inkAround();

    QTextCursor after(view->document());
    after.setPosition(4);
    view->setTextCursor(after);
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(editor->plainText(), QStringLiteral("two\f\fjoined"));
    ASSERT_EQ(caret(5).left(), at.left()) << "the breaks take room of their own";
    EXPECT_GE(inkAround(), one + 8) << "the second break is drawn over the first, uncounted";
}
