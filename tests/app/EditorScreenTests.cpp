// The document editor screen as the application builds it (a pop-out document window of the
// application window), driven with real keys: typing formats, headings and body text in both
// editors, the find bar, the paged layout's zoom strip and page setup, and narrow version history.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/FormatterEdit.h"
#include "services/editor/WriterParagraphFormatter.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/MainWindowState.h"
#include "views/editor/DocumentEditorPageSetup.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/ZoomToolbarView.h"
#include "services/pages/PageConfigurationStore.h"
#include "ShownDrafts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace editor_screen_tests {

const QStringList editorTouchedKeys{QStringLiteral("editorMode"), QStringLiteral("autoIndentEnabled"),
                              QStringLiteral("pageConfigurationData"), QStringLiteral("documentPageConfigurationData"),
                              QStringLiteral("pageConfiguration"), QStringLiteral("pageNumberFooterMigration20260504")};

class EditorScreenTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        for (const QString& key : editorTouchedKeys)
            Settings::standard().remove(key);
        DocumentManager::Options options = libraryOptions();
        options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
        options.persistenceOverride = [](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> { co_return d; };
        library = std::make_unique<DocumentManager>(std::move(options));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        OnboardingManager::shared().completeOnboarding();
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().show();
    }

    void TearDown() override
    {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        shell.reset();
        for (const QString& key : editorTouchedKeys)
            Settings::standard().remove(key);
    }

    DocumentWindow* popOut(const QString& title) { return popOut(library->createDocument(title, false)); }

    DocumentWindow* popOut(const WritingDocument& document)
    {
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                                                 {QStringLiteral("preferredTitle"), document.title}});
        for (DocumentWindow* w : DocumentWindow::openWindows()) {
            if (w->documentID() == Uuid::canonical(document.id)) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                QApplication::setActiveWindow(w);
                return w;
            }
        }
        ADD_FAILURE() << "no pop-out window for " << document.title.toStdString();
        return nullptr;
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

// The stored text's attributes at `index`, after the editor's typing reached the document.
TextAttributes storedAt(DocumentWindow* window, int index)
{
    window->screen()->flushPendingEdits();
    return window->session()->document().content.attributes(index);
}

ParagraphStyle storedStyleAt(DocumentWindow* window, int index)
{
    return storedAt(window, index).paragraphStyle.value_or(ParagraphStyle{});
}

} // namespace editor_screen_tests

using namespace editor_screen_tests;

TEST_F(EditorScreenTest, TypingFormatsHeadingsAndBodyTextInBothEditors)
{
    for (const QString& mode : {QStringLiteral("continuous"), QStringLiteral("paginated")}) {
        SCOPED_TRACE(mode.toStdString());
        Settings::standard().setValue(QStringLiteral("editorMode"), mode);
        DocumentWindow* window = popOut(QStringLiteral("Typing ") + mode);
        ASSERT_TRUE(window);
        DocumentEditorView* screen = window->screen();
        ASSERT_EQ(screen->isPaginated(), mode == QStringLiteral("paginated"));
        RichPasteTextView* view = screen->editor()->textView();
        view->setFocus();
        const auto format = [&](QLatin1String command) { CommandCenter::shared().post(command, screen->editorScopeID()); };

        // Ctrl+B and Ctrl+I style the words selected.
        const QString first = QStringLiteral("Plain bold and slanted");
        QTest::keyClicks(view, first);
        screen->editor()->setSelectedRange({int(first.indexOf(u"bold")), 4});
        QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
        screen->editor()->setSelectedRange({int(first.indexOf(u"slanted")), 7});
        QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
        screen->editor()->setSelectedRange({int(first.size()), 0});
        screen->flushPendingEdits();
        ASSERT_EQ(window->session()->document().content.string(), first);
        const auto font = [&](int index) { return storedAt(window, index).font.value_or(TextFont{}); };
        EXPECT_FALSE(font(2).bold);
        EXPECT_TRUE(font(first.indexOf(QStringLiteral("bold")) + 1).bold);
        EXPECT_FALSE(font(first.indexOf(QStringLiteral(" and")) + 1).bold);
        EXPECT_TRUE(font(first.indexOf(QStringLiteral("slanted")) + 1).italic);

        // A heading takes the heading face and keeps its paragraph's indent; Return after it
        // only indents the new paragraph, which goes on in the heading's face.
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Chapter One"));
        format(CommandNames::formatHeading);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Body."));
        const int heading = first.size() + 1;
        const int body = heading + QStringLiteral("Chapter One\n").size();
        screen->flushPendingEdits();
        ASSERT_EQ(window->session()->document().content.string(), first + QStringLiteral("\nChapter One\nBody."));
        EXPECT_EQ(font(heading + 1), systemFont(24, true));
        EXPECT_EQ(storedStyleAt(window, heading + 1).firstLineHeadIndent, 36);
        EXPECT_EQ(font(body + 1), systemFont(24, true));
        EXPECT_NE(storedStyleAt(window, body + 1).alignment, TextAlignment::center);
        EXPECT_EQ(storedStyleAt(window, body + 1).firstLineHeadIndent, WriterParagraphFormatter::manuscriptFirstLineIndent);
        EXPECT_FALSE(storedAt(window, body + 1).custom.contains(WriterParagraphFormatter::chapterHeadingAttributeKey));

        // Format > Body on an empty paragraph that was made a heading: what is typed there is a
        // body paragraph, in the face the caret already had (the body style restyles paragraphs,
        // not the typing font).
        QTest::keyClick(view, Qt::Key_Return);
        format(CommandNames::formatHeading);
        format(CommandNames::formatBody);
        QTest::keyClicks(view, QStringLiteral("After."));
        screen->flushPendingEdits();
        const int after = body + QStringLiteral("Body.\n").size();
        ASSERT_EQ(window->session()->document().content.string().mid(after), QStringLiteral("After."));
        EXPECT_EQ(font(after + 1), font(body + 1));
        EXPECT_FALSE(storedAt(window, after + 1).custom.contains(WriterParagraphFormatter::chapterHeadingAttributeKey));
        EXPECT_EQ(storedStyleAt(window, after + 1).firstLineHeadIndent, WriterParagraphFormatter::manuscriptFirstLineIndent);
        delete window;
    }
}

// Switching auto-indent in Preferences re-indents the open document's paragraphs at once, in
// both editors, and the stored text follows.
TEST_F(EditorScreenTest, SwitchingAutoIndentReindentsTheOpenDocument)
{
    for (const QString& mode : {QStringLiteral("continuous"), QStringLiteral("paginated")}) {
        SCOPED_TRACE(mode.toStdString());
        Settings::standard().setValue(QStringLiteral("editorMode"), mode);
        DocumentWindow* window = popOut(QStringLiteral("Indents ") + mode);
        ASSERT_TRUE(window);
        RichPasteTextView* view = window->screen()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("The tide turned."));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("The gulls rose."));
        const int second = int(QStringLiteral("The tide turned.\n").size());
        // The first paragraph was typed into an empty text: Return indented only the second.
        ASSERT_DOUBLE_EQ(storedStyleAt(window, 0).firstLineHeadIndent, 0);
        ASSERT_DOUBLE_EQ(storedStyleAt(window, second).firstLineHeadIndent, 36);

        Settings::standard().setValue(QStringLiteral("autoIndentEnabled"), false);
        ASSERT_TRUE(pumpUntil([&] { return storedStyleAt(window, second).firstLineHeadIndent == 0; }));
        EXPECT_DOUBLE_EQ(storedStyleAt(window, 0).firstLineHeadIndent, 0);
        Settings::standard().setValue(QStringLiteral("autoIndentEnabled"), true);
        ASSERT_TRUE(pumpUntil([&] { return storedStyleAt(window, second).firstLineHeadIndent == 36; }));
        EXPECT_DOUBLE_EQ(storedStyleAt(window, 0).firstLineHeadIndent, 36);
        window->close();
        Settings::standard().remove(QStringLiteral("autoIndentEnabled"));
    }
}

TEST_F(EditorScreenTest, TheFindBarStepsBothWaysAndShowsWhereItIs)
{
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    DocumentWindow* window = popOut(QStringLiteral("Cats"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    window->session()->setDocumentContent(AttributedString(QStringLiteral("The cat sat. The cat ran. A cat.")));
    screen->reloadContent();
    RichPasteTextView* view = screen->editor()->textView();
    view->setFocus();
    screen->editor()->setSelectedRange({4, 3});

    // Ctrl+F: find only, so no replace toggle and no replace row; previous and next are there.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    FindReplaceBar* bar = screen->findBar();
    ASSERT_TRUE(screen->find()->isShowing());
    EXPECT_EQ(bar->findText(), QStringLiteral("cat"));
    EXPECT_FALSE(bar->replaceToggle()->isVisible());
    EXPECT_FALSE(bar->replaceRow()->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return bar->summaryLabel()->text() == QStringLiteral("1 of 3"); }, 5000))
        << bar->summaryLabel()->text().toStdString();
    EXPECT_EQ(bar->summaryLabel()->accessibleName(), QStringLiteral("1 of 3 matches"));
    ASSERT_TRUE(bar->previousButton()->isVisible() && bar->nextButton()->isVisible());
    // Nothing to wait for: the bar's own search after opening must leave the count as it is.
    QTest::qWait(FindReplaceBar::debounceMilliseconds + 100); // the bar's own search after opening
    ASSERT_EQ(bar->summaryLabel()->text(), QStringLiteral("1 of 3"));

    const struct {
        QToolButton* button;
        QString shown;
    } steps[] = {
        {bar->nextButton(), QStringLiteral("2 of 3")},
        {bar->nextButton(), QStringLiteral("3 of 3")},
        {bar->nextButton(), QStringLiteral("1 of 3")}, // wraps to the start
        {bar->previousButton(), QStringLiteral("3 of 3")}, // and back to the end
        {bar->previousButton(), QStringLiteral("2 of 3")},
    };
    for (const auto& step : steps) {
        // Each click its own step, past the hold of the one before.
        ASSERT_TRUE(pumpUntil([&] {
            return !screen->find()->isHeld(EditorFindController::Pulse::next)
                && !screen->find()->isHeld(EditorFindController::Pulse::previous);
        }));
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(bar->summaryLabel()->text(), step.shown);
        const TextRange selected = screen->editor()->selectedRange();
        EXPECT_EQ(window->session()->document().content.string().mid(selected.location, selected.length),
                  QStringLiteral("cat"));
    }

    // No match: "No results", and the steps are off.
    bar->findField()->setText(QStringLiteral("dog"));
    ASSERT_TRUE(pumpUntil([&] { return bar->summaryLabel()->text() == QStringLiteral("No results"); }, 5000));
    EXPECT_FALSE(bar->previousButton()->isEnabled());
    EXPECT_FALSE(bar->nextButton()->isEnabled());

    // Find and replace shows the toggle and the row; asked for find only the open bar keeps the
    // row, and the next opening is the find-only one.
    QTest::keyClick(bar->findField(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(bar->replaceToggle()->isVisible());
    EXPECT_TRUE(bar->replaceRow()->isVisible());
    QTest::keyClick(bar->findField(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->replaceRow()->isVisible());
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !bar->isVisible(); }, 3000));
    QTest::keyClick(screen->editor()->textView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible(); }, 3000));
    EXPECT_FALSE(bar->replaceToggle()->isVisible());
    EXPECT_FALSE(bar->replaceRow()->isVisible());
    delete window;
}

TEST_F(EditorScreenTest, PageSetupMigratesOnceAndDropsTheOldestKey)
{
    Settings& settings = Settings::standard();
    settings.setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    shell.reset(); // launched again below, on what the earlier version left
    settings.remove(QStringLiteral("pageNumberFooterMigration20260504"));
    // Left by earlier versions: the oldest key and a setup numbering pages at the top.
    settings.setValue(QStringLiteral("pageConfiguration"), QByteArray("{}"));
    PageConfiguration top;
    top.pageNumberPosition = PageNumberPosition::topRight;
    settings.setValue(QStringLiteral("pageConfigurationData"), *top.encoded());
    PageConfigurationStore pages(settings);
    shell = std::make_unique<ApplicationWindow>(*library, *container);
    shell->window().show();

    // The first pages shown after the update move the stored numbers to the footer.
    DocumentWindow* fresh = popOut(QStringLiteral("Fresh"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->screen()->pageSetup()->configuration().pageNumberPosition, PageNumberPosition::bottomCenter);
    EXPECT_TRUE(settings.value<bool>(QStringLiteral("pageNumberFooterMigration20260504"), false));
    EXPECT_FALSE(settings.contains(QStringLiteral("pageConfiguration")));
    ASSERT_TRUE(pages.stored());
    EXPECT_EQ(pages.stored()->pageNumberPosition, PageNumberPosition::bottomCenter);
    delete fresh;

    // Only once: top page numbers chosen afterwards stay; the oldest key goes whenever it is back.
    pages.store(top);
    settings.setValue(QStringLiteral("pageConfiguration"), QByteArray("{}"));
    DocumentWindow* again = popOut(QStringLiteral("Again"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->screen()->pageSetup()->configuration().pageNumberPosition, PageNumberPosition::topRight);
    EXPECT_FALSE(settings.contains(QStringLiteral("pageConfiguration")));
    delete again;

    // A submission header that lost its page number gets it back, once.
    PageConfiguration lost = PageConfiguration::submissionManuscript(
        HeaderContent::submissionManuscript(QStringLiteral("Okafor"), QStringLiteral("Submission")));
    lost.headerContent.rightText = QStringLiteral("Okafor / Submission");
    pages.store(lost);
    DocumentWindow* repaired = popOut(QStringLiteral("Submission"));
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->screen()->pageSetup()->configuration().headerContent.rightText, QStringLiteral("Okafor / Submission / {page}"));
    EXPECT_EQ(pages.stored()->headerContent.rightText, QStringLiteral("Okafor / Submission / {page}"));
    delete repaired;

    // A version that kept a setup per document: while the application has none, the setup kept
    // for the document opened is where the pages start, and it is the application's from then on.
    settings.remove(QStringLiteral("pageConfigurationData"));
    const WritingDocument earlier = library->createDocument(QStringLiteral("Earlier"), false);
    const PageConfiguration wide = PageConfiguration::defaults().withMarginPreset(MarginPreset::wide);
    settings.setValue(QStringLiteral("documentPageConfigurationData"),
                      QVariantMap{{Uuid::canonical(earlier.id), *wide.encoded()}});
    DocumentWindow* kept = popOut(earlier);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->screen()->pageSetup()->configuration().margins, PageMargins::wide());
    ASSERT_TRUE(pages.stored());
    EXPECT_EQ(pages.stored()->margins, PageMargins::wide());
    delete kept;
}

TEST_F(EditorScreenTest, TheZoomStripWaitsForThePagesAndStepsAsideInFocusMode)
{
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    QStringList paragraphs;
    for (int i = 0; i < 600; ++i)
        paragraphs << QStringLiteral("Paragraph %1 walks on through the reeds and the rain and the wind.").arg(i);
    const WritingDocument document = library->createDocument(QStringLiteral("Long Road"), false);

    // A pop-out window laying out a long book: no zoom strip until its pages exist.
    DocumentWindow* window = popOut(document);
    ASSERT_TRUE(window);
    auto* paged = qobject_cast<PaginatedTextEditor*>(window->screen()->editor());
    ASSERT_TRUE(paged);
    EXPECT_TRUE(paged->zoomToolbar()->isVisible());
    window->session()->setDocumentContent(AttributedString(paragraphs.join(u'\n')));
    window->screen()->reloadContent();
    ASSERT_TRUE(window->screen()->isLoadingPages());
    EXPECT_FALSE(paged->isZoomToolbarShown()); // fading out
    ASSERT_TRUE(pumpUntil([&] { return !window->screen()->isLoadingPages(); }, 20000));
    EXPECT_TRUE(paged->isZoomToolbarShown());
    ASSERT_TRUE(pumpUntil([&] { return paged->zoomToolbar()->isVisible() && !paged->zoomToolbar()->graphicsEffect()->isEnabled(); }, 2000));
    // It floats over the pages, centred, 16 points above their bottom edge.
    const QRect pages = paged->container()->geometry();
    const QRect strip = paged->zoomToolbar()->geometry();
    EXPECT_EQ(pages.bottom() - strip.bottom(), 16);
    EXPECT_NEAR(strip.center().x(), pages.center().x(), 1);
    delete window;

    // The main window's focus mode (Ctrl+Shift+F) reaches its editor: the strip steps aside.
    LibraryDocumentEditor* editor = shell->window().documentEditor();
    ASSERT_TRUE(editor);
    library->openDocument(*library->document(Uuid::canonical(document.id)));
    ASSERT_TRUE(shell->window().appState()->openManuscriptWorkspaceUnchecked(*library->currentDocument()));
    ASSERT_TRUE(pumpUntil([&] { return editor->screen()->hasDocument() && editor->screen()->isPaginated(); }));
    QApplication::setActiveWindow(&shell->window());
    auto* mainPaged = qobject_cast<PaginatedTextEditor*>(editor->screen()->editor());
    ASSERT_TRUE(mainPaged);
    ASSERT_TRUE(pumpUntil([&] { return !editor->screen()->isLoadingPages(); }, 20000));
    EXPECT_TRUE(mainPaged->zoomToolbar()->isVisible());
    QTest::keyClick(&shell->window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(shell->window().appState()->isFocusMode());
    EXPECT_TRUE(editor->screen()->isFocusMode());
    EXPECT_FALSE(mainPaged->zoomToolbar()->isVisible());
    QTest::keyClick(&shell->window(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(editor->screen()->isFocusMode());
    EXPECT_TRUE(mainPaged->zoomToolbar()->isVisible());
}

// The AI panel narrows the editor: in the continuous editor every line above the caret wraps
// anew, in the paged one the pages shrink to the new width. Either way the author reading chapter
// 5 still sees the caret's line, not an earlier chapter at the old scroll offset.
TEST_F(EditorScreenTest, OpeningTheAIPanelKeepsTheCaretsPlaceInView)
{
    OnboardingManager::shared().completeAISetup();
    QString text;
    for (int chapter = 1; chapter <= 8; ++chapter) {
        text += QStringLiteral("Chapter %1\n").arg(chapter);
        for (int p = 0; p < 25; ++p)
            text += QStringLiteral("The tide ran out over the flats of the salt marsh while the herons stood in the "
                                   "shallows and the wind came in from the sea, paragraph %1 of chapter %2.\n")
                        .arg(p + 1)
                        .arg(chapter);
    }
    for (const QString& mode : {QStringLiteral("continuous"), QStringLiteral("paginated")}) {
        SCOPED_TRACE(mode.toStdString());
        Settings::standard().setValue(QStringLiteral("editorMode"), mode);
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().resize(1400, 900);
        shell->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
        test::createShownDraft(shell->window(), *library, QStringLiteral("Long Marsh ") + mode);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        DocumentEditorView* screen = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            screen = shell->window().documentEditor() ? shell->window().documentEditor()->screen() : nullptr;
            return screen && screen->isPaginated() == (mode == QStringLiteral("paginated"))
                && screen->editor()->plainText() == text;
        }, 10000));
        test::runQueuedWork();
        RichPasteTextView* view = screen->editor()->textView();
        ASSERT_TRUE(view->isVisible());
        QTextCursor caret(view->document());
        caret.setPosition(int(text.indexOf(QStringLiteral("Chapter 5"))) + 3);
        view->setTextCursor(caret);
        view->revealPosition(caret.position());
        ASSERT_GT(view->verticalScrollBar()->value(), 0);
        ASSERT_TRUE(view->viewport()->rect().contains(view->caretRect(caret)));
        const int width = view->viewport()->width();

        QTest::keyClick(&shell->window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([&] { return view->viewport()->width() < width - 100; }, 5000));
        test::runQueuedWork();
        EXPECT_TRUE(view->viewport()->rect().contains(view->caretRect(caret)))
            << "caret at " << view->caretRect(caret).top() << " in a view " << view->viewport()->height() << " high";
    }
}
