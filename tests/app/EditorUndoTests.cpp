// Undo and Redo in the document editor screen as the application builds it (a pop-out document
// window), in both editors and with real keys: typing is undone a word at a time whenever the
// screen took the text, undoing a command puts the caret (and the view) back where the author
// was, the toolbar's Undo and Redo follow the editor, and switching the editor says that it
// drops the history.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/EditorToolbarSection.h"
#include "views/editor/ToolbarIconButton.h"
#include "views/components/ToastView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace editor_undo_tests {

class EditorUndoTest : public test::LibraryFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(GetParam()));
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
        Settings::standard().remove(QStringLiteral("editorMode"));
    }
    DocumentWindow* popOut(const QString& title)
    {
        const WritingDocument document = library->createDocument(title, false);
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                                                 {QStringLiteral("preferredTitle"), document.title}});
        for (DocumentWindow* w : DocumentWindow::openWindows())
            if (w->documentID() == Uuid::canonical(document.id)) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                QApplication::setActiveWindow(w);
                return w;
            }
        return nullptr;
    }
    // A text of many pages with a page break far down, shown afresh (nothing to undo), and the
    // caret right after the break, in view. `tag` makes each text differ from the one before.
    int showLongText(DocumentWindow* window, const QString& tag)
    {
        QStringList paragraphs;
        for (int i = 0; i < 200; ++i)
            paragraphs << QStringLiteral("Paragraph %1 tells how the cat crossed the marsh at dusk.").arg(i);
        paragraphs[0].prepend(tag);
        paragraphs[170].prepend(QChar(0x0C));
        const QString text = paragraphs.join(u'\n');
        DocumentEditorView* screen = window->screen();
        // The Undo of the last command the pages may still hold goes over first, as whatever
        // puts a text in from outside asks for it; else the author's edit would win over it.
        screen->flushPendingEdits();
        window->session()->setDocumentContent(AttributedString(text));
        screen->reloadContent();
        RichTextEditor* editor = screen->editor();
        EXPECT_TRUE(pumpUntil([&] { return editor->plainText().startsWith(paragraphs[0]); }, 5000));
        if (auto* paged = qobject_cast<PaginatedTextEditor*>(editor)) {
            EXPECT_TRUE(pumpUntil([&] { return paged->container()->pageCount() > 3; }, 10000));
        }
        editor->textView()->setFocus();
        const int afterBreak = int(text.indexOf(QChar(0x0C))) + 1;
        editor->setSelectedRange({afterBreak, 0});
        // Brought into view once the pages around it are laid out.
        EXPECT_TRUE(pumpUntil([&] {
            editor->textView()->ensureCursorVisible();
            return editor->textView()->verticalScrollBar()->value() > 0;
        }, 10000));
        return afterBreak;
    }
    bool toolbarShows(DocumentEditorView* screen, bool undo, bool redo)
    {
        DocumentEditorToolbar* toolbar = screen->toolbar();
        return pumpUntil([&] { return toolbar->undoButton()->isEnabled() == undo && toolbar->redoButton()->isEnabled() == redo; },
                         3000);
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

} // namespace editor_undo_tests

using namespace editor_undo_tests;

// The screen takes the typed text in the middle of a word (as it does after each keystroke, after
// a pause in typing or for a save); Undo still takes back whole words with the spaces after
// them, in both editors, and Redo brings them back with the toolbar following.
TEST_P(EditorUndoTest, TypingIsUndoneAWordAtATime)
{
    DocumentWindow* window = popOut(QStringLiteral("Words"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    RichTextEditor* editor = screen->editor();
    QWidget* view = editor->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("Alpha beta gam"));
    screen->flushPendingEdits();
    ASSERT_EQ(window->session()->document().content.string(), QStringLiteral("Alpha beta gam"));
    QTest::keyClicks(view, QStringLiteral("ma delta."));
    ASSERT_TRUE(toolbarShows(screen, true, false));

    for (const QString& expected : {QStringLiteral("Alpha beta gamma "), QStringLiteral("Alpha beta "),
                                    QStringLiteral("Alpha "), QString()}) {
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor->plainText(), expected);
        EXPECT_EQ(editor->selectedRange().location, expected.size()) << "the caret left the end of the text";
    }
    ASSERT_TRUE(toolbarShows(screen, editor->document()->isUndoAvailable(), true));
    while (editor->document()->isRedoAvailable())
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->plainText(), QStringLiteral("Alpha beta gamma delta."));
    EXPECT_TRUE(toolbarShows(screen, true, false)) << "the toolbar lost track after Redo";
}

// Redo of everything typed (nothing is left to redo, and there was something to undo all along):
// the toolbar's Undo stays on and Redo goes off.
TEST_P(EditorUndoTest, TheToolbarFollowsARedo)
{
    DocumentWindow* window = popOut(QStringLiteral("Redo"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    QWidget* view = screen->editor()->textView();
    view->setFocus();
    // The screen takes the text after each pause, as it does after typing stops.
    QTest::keyClicks(view, QStringLiteral("One two."));
    screen->flushPendingEdits();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    screen->flushPendingEdits();
    ASSERT_TRUE(toolbarShows(screen, true, true));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    screen->flushPendingEdits();
    ASSERT_EQ(screen->editor()->plainText(), QStringLiteral("One two."));
    EXPECT_TRUE(toolbarShows(screen, true, false));
}

// Undo of a command over a long text: the caret comes back to where it was (the page the author
// was on, not the first), and the toolbar's Undo and Redo follow.
TEST_P(EditorUndoTest, UndoingACommandStaysWhereTheAuthorWas)
{
    DocumentWindow* window = popOut(QStringLiteral("Commands"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    const auto post = [screen](QLatin1String command) { CommandCenter::shared().post(command, screen->editorScopeID()); };
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"Remove Page Break", [&] { post(CommandNames::removePageBreak); }},
        {"Standard Manuscript Format", [&] { post(CommandNames::applyStandardManuscriptFormatting); }},
        {"Replace All", [&] {
             QTest::keyClick(screen->editor()->textView(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
             FindReplaceBar* bar = screen->findBar();
             // Replaced with the caret at the top of the text, where a document opens.
             screen->editor()->setSelectedRange({0, 0});
             QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
             bar->replaceField()->setText(QStringLiteral("heron"));
             ASSERT_TRUE(pumpUntil([&] { return bar->replaceAllButton()->isEnabled(); }, 5000));
             QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
             RichTextEditor* editor = screen->editor();
             ASSERT_TRUE(editor->plainText().contains(u"heron"));
             // The author goes back down to the break and clicks there; the pause hands the text over.
             editor->setSelectedRange({int(editor->plainText().indexOf(QChar(0x0C))) + 1, 0});
             editor->textView()->ensureCursorVisible();
             auto* view = static_cast<RichPasteTextView*>(editor->textView());
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->caretRect(view->textCursor()).center());
             screen->flushPendingEdits();
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        RichTextEditor* editor = screen->editor();
        QTextDocument* document = editor->document();
        const int afterBreak = showLongText(window, QString::fromLatin1(command.name));
        ASSERT_TRUE(toolbarShows(screen, false, false));
        const AttributedString before = editor->attributedText();
        command.run();
        ASSERT_FALSE(editor->attributedText() == before);
        const int scrolled = editor->textView()->verticalScrollBar()->value();
        EXPECT_TRUE(toolbarShows(screen, true, false));

        QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor->plainText(), before.string());
        EXPECT_GT(editor->selectedRange().location, afterBreak - 2) << "Undo moved the caret to " << editor->selectedRange().location;
        EXPECT_GT(editor->textView()->verticalScrollBar()->value(), scrolled / 2) << "Undo scrolled the view away";
        EXPECT_TRUE(toolbarShows(screen, document->isUndoAvailable(), true));
        if (screen->find()->isShowing())
            screen->find()->hide();
    }
}

// Switching to the other editor leaves the undo history behind: the toolbar's Undo and Redo go
// off with it, and the switch shows no notice of its own.
TEST_P(EditorUndoTest, SwitchingTheEditorLeavesTheHistoryBehindWithoutANotice)
{
    DocumentWindow* window = popOut(QStringLiteral("Switch"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    const QString other = QString::fromLatin1(GetParam()) == QStringLiteral("paginated") ? QStringLiteral("continuous")
                                                                                          : QStringLiteral("paginated");
    window->session()->setDocumentContent(AttributedString(QStringLiteral("Opening line.")));
    screen->reloadContent();
    QApplication::setActiveWindow(window);
    QWidget* view = screen->editor()->textView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral(" Words to undo."));
    ASSERT_TRUE(toolbarShows(screen, true, false));

    Settings::standard().setValue(QStringLiteral("editorMode"), other);
    EXPECT_EQ(screen->editor()->plainText(), QStringLiteral("Opening line. Words to undo."));
    EXPECT_TRUE(toolbarShows(screen, false, false));
    test::runQueuedWork();
    for (ToastView* toast : window->findChildren<ToastView*>())
        EXPECT_FALSE(toast->isVisible()) << toast->message().toStdString();
}

// Undoing Replace All brings the words back, and the find bar's summary follows the text: the
// "No results" of the replaced text gives way to the count of the words found again.
TEST_P(EditorUndoTest, UndoingReplaceAllBringsTheMatchCountBack)
{
    DocumentWindow* window = popOut(QStringLiteral("Count"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    window->session()->setDocumentContent(AttributedString(QStringLiteral("The cat crossed the marsh.")));
    screen->reloadContent();
    RichTextEditor* editor = screen->editor();
    QTest::keyClick(editor->textView(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    FindReplaceBar* bar = screen->findBar();
    bar->findField()->setText(QStringLiteral("cat"));
    bar->replaceField()->setText(QStringLiteral("heron"));
    ASSERT_TRUE(pumpUntil([&] { return bar->replaceAllButton()->isEnabled(); }, 5000));
    QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return bar->summaryLabel()->text() == QStringLiteral("No results"); }, 3000))
        << "the summary says " << bar->summaryLabel()->text().toStdString();

    editor->textView()->setFocus();
    QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(editor->plainText(), QStringLiteral("The cat crossed the marsh."));
    EXPECT_TRUE(pumpUntil([&] { return bar->summaryLabel()->text() == QStringLiteral("1 of 1"); }, 3000))
        << "the summary still says " << bar->summaryLabel()->text().toStdString();
    EXPECT_TRUE(bar->replaceAllButton()->isEnabled());
    // Redo replaces the word again: nothing is left to find.
    QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(pumpUntil([&] { return bar->summaryLabel()->text() == QStringLiteral("No results"); }, 3000))
        << "the summary still says " << bar->summaryLabel()->text().toStdString();
}

// Switching the editor keeps the author's place: the other editor opens with the caret where it
// was, far down a long text, and scrolled to it rather than at the top.
TEST_P(EditorUndoTest, SwitchingTheEditorKeepsTheCaretInView)
{
    DocumentWindow* window = popOut(QStringLiteral("Place"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    const QString other = QString::fromLatin1(GetParam()) == QStringLiteral("paginated") ? QStringLiteral("continuous")
                                                                                          : QStringLiteral("paginated");
    const int afterBreak = showLongText(window, QStringLiteral("Place"));
    Settings::standard().setValue(QStringLiteral("editorMode"), other);
    RichTextEditor* editor = screen->editor();
    EXPECT_EQ(editor->selectedRange().location, afterBreak);
    QScrollBar* bar = editor->textView()->verticalScrollBar();
    EXPECT_TRUE(pumpUntil([&] { return bar->maximum() > 0 && bar->value() > bar->maximum() / 2; }, 5000))
        << "the view is at " << bar->value() << " of " << bar->maximum();
}

// A new, empty document: undoing everything typed leaves nothing more to undo (no step the author
// cannot see), and the first Redo from there brings a word back.
TEST_P(EditorUndoTest, UndoingAllTypingInANewDocumentLeavesNothingToUndo)
{
    DocumentWindow* window = popOut(QStringLiteral("Empty"));
    ASSERT_TRUE(window);
    DocumentEditorView* screen = window->screen();
    RichTextEditor* editor = screen->editor();
    QWidget* view = editor->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("The marsh was still."));
    screen->flushPendingEdits();
    for (int i = 0; i < 20 && !editor->plainText().isEmpty(); ++i)
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(editor->plainText().isEmpty());
    EXPECT_FALSE(editor->document()->isUndoAvailable()) << "an undo step is left that changes nothing visible";
    EXPECT_TRUE(toolbarShows(screen, false, true));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->plainText(), QStringLiteral("The "));
    // The first keys typed into an empty text are ordinary typing: they set no indent.
    EXPECT_EQ(editor->document()->firstBlock().blockFormat().textIndent(), 0);
}

// The main window's editor shows one document after another: the next document starts with
// nothing to undo, so Undo never brings the words of the one before into it, and Redo after
// undoing its own typing brings back every word.
TEST_P(EditorUndoTest, AnotherDocumentInTheWindowStartsWithNothingToUndo)
{
    MainWindow& main = shell->window();
    main.resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const auto open = [&](const QString& title) {
        const WritingDocument document = library->createDocument(title, false);
        library->openDocument(*library->document(Uuid::canonical(document.id)));
        LibraryDocumentEditor* editor = main.documentEditor();
        EXPECT_TRUE(editor);
        EXPECT_TRUE(pumpUntil([&] { return editor && editor->screen()->hasDocument()
                                          && editor->screen()->documentID() == Uuid::canonical(document.id); }));
        return editor ? editor->screen() : nullptr;
    };
    DocumentEditorView* screen = open(QStringLiteral("Alder"));
    ASSERT_TRUE(screen);
    QWidget* view = screen->editor()->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("Alder words."));
    screen->flushPendingEdits();
    // Undone to an empty page: the next document, empty too, shows the same text.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(screen->editor()->plainText().isEmpty());
    screen->flushPendingEdits();

    screen = open(QStringLiteral("Birch"));
    ASSERT_TRUE(screen);
    RichTextEditor* editor = screen->editor();
    view = editor->textView();
    view->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return editor->plainText().isEmpty(); }));
    QApplication::processEvents();
    EXPECT_FALSE(editor->document()->isUndoAvailable() || editor->document()->isRedoAvailable())
        << "the last document's steps came along";
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->plainText(), QString()) << "Redo brought the last document's words in";

    const QString words = QStringLiteral("The cat sat on the mat");
    QTest::keyClicks(view, words);
    screen->flushPendingEdits();
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->plainText(), QString());
    while (editor->document()->isRedoAvailable())
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->plainText(), words);
}

INSTANTIATE_TEST_SUITE_P(BothEditors, EditorUndoTest, ::testing::Values("continuous", "paginated"),
                         [](const auto& info) { return std::string(info.param); });

// The main window's tool row follows its editor: Undo comes on with the first keys typed into a
// new document, and again in the next document shown.
TEST_P(EditorUndoTest, TheMainWindowsUndoFollowsTyping)
{
    MainWindow& main = shell->window();
    main.resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (const QString& title : {QStringLiteral("Alder"), QStringLiteral("Birch")}) {
        const WritingDocument document = library->createDocument(title, false);
        library->openDocument(*library->document(Uuid::canonical(document.id)));
        LibraryDocumentEditor* editor = main.documentEditor();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(pumpUntil([&] { return editor->screen()->documentID() == Uuid::canonical(document.id); }));
        DocumentEditorView* screen = editor->screen();
        QWidget* view = screen->editor()->textView();
        view->setFocus();
        ASSERT_TRUE(toolbarShows(screen, false, false)) << title.toStdString();
        QTest::keyClicks(view, QStringLiteral("Fog words"));
        EXPECT_TRUE(toolbarShows(screen, true, false)) << title.toStdString();
    }
    // An edit made by a command, not a key: Clean Imported Text is one step the tool row's Undo
    // offers, and taking it back leaves the typing to undo and the cleanup to redo.
    DocumentEditorView* screen = main.documentEditor()->screen();
    QWidget* view = screen->editor()->textView();
    QTest::keyClicks(view, QStringLiteral("\tdouble  spaced"));
    CommandCenter::shared().post(CommandNames::cleanImportedText, screen->editorScopeID());
    EXPECT_TRUE(toolbarShows(screen, true, false));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(toolbarShows(screen, true, true));
}

// In the main window's continuous editor the author's keys turn typographic as they are typed,
// a typed web address becomes a link and a plain slip is put right, each change one step that a
// single Undo takes back to exactly what was typed; the document the library saves holds what
// the screen shows. The pages keep what is typed as it is.
TEST_P(EditorUndoTest, TypingSubstitutionsAreOneUndoEachInTheMainWindow)
{
    MainWindow& main = shell->window();
    main.resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const WritingDocument document = library->createDocument(QStringLiteral("Quotes"), false);
    library->openDocument(*library->document(Uuid::canonical(document.id)));
    LibraryDocumentEditor* host = main.documentEditor();
    ASSERT_TRUE(host);
    ASSERT_TRUE(pumpUntil([&] { return host->screen()->documentID() == Uuid::canonical(document.id); }));
    DocumentEditorView* screen = host->screen();
    RichTextEditor* editor = screen->editor();
    QWidget* view = editor->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("\"Don't go--please,\" see www.example.com "));
    if (QString::fromLatin1(GetParam()) == QStringLiteral("paginated")) {
        EXPECT_EQ(editor->plainText(), QStringLiteral("\"Don't go--please,\" see www.example.com "));
        return;
    }
    const QString shown = QString::fromUtf16(u"\u201CDon\u2019t go\u2014please,\u201D see www.example.com ");
    EXPECT_EQ(editor->plainText(), shown);
    screen->flushPendingEdits();
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument() && library->currentDocument()->content.string() == shown; }));
    const int address = int(shown.indexOf(u"www"));
    EXPECT_EQ(library->currentDocument()->content.attributes(address).link, QStringLiteral("http://www.example.com"));
    // Undo right after: the link goes, the address stays as typed.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->plainText(), shown);
    screen->flushPendingEdits();
    EXPECT_TRUE(pumpUntil([&] { return !library->currentDocument()->content.attributes(address).link; }));
    QTest::keyClicks(view, QStringLiteral("\""));
    EXPECT_TRUE(editor->plainText().endsWith(QChar(0x201C)));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(editor->plainText().endsWith(u'"'));
    QTest::keyClick(view, Qt::Key_Backspace);

    SpellChecker& checker = SpellChecker::shared();
    if (!checker.checkWordInSpellingLanguages(QStringLiteral("the")) || checker.checkWordInSpellingLanguages(QStringLiteral("teh")))
        return; // no English dictionary on this machine
    QTest::keyClicks(view, QStringLiteral("teh "));
    EXPECT_TRUE(editor->plainText().endsWith(QStringLiteral(" the "))) << editor->plainText().toStdString();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(editor->plainText().endsWith(QStringLiteral(" teh "))) << editor->plainText().toStdString();
}
