// The library's editor screen as the application builds it (the library, its editor with the
// spelling marks and the proofing panel, the import of a file), typed into with real key events
// at a human pace: what the author typed is on screen and on disk, whatever the autosave, the
// commands, the fixes and the switches between documents do around it.

#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/docx/DocXReader.h"
#include "platform/text/RtfReader.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryStorageFolders.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/EditorPanelModel.h"
#include "viewmodels/FileImportEntry.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirefell;
using test::pumpUntil;

namespace library_editor_words_tests {

// The words of a text, page breaks and line ends being mere separators.
QStringList words(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\x{000C}\\x{2028}\\x{2029}]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

class LibraryEditorWords : public test::LibraryFolderTest {
protected:
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<LibraryDocumentEditor> screen;
    QVariant previousMode;

    // The library on the real clock: the editor's pauses and the autosave's share one time.
    void open(const QString& mode, double autosaveInterval)
    {
        previousMode = Settings::standard().object(QStringLiteral("editorMode"));
        Settings::standard().setValue(QStringLiteral("editorMode"), mode);
        settings->setValue(QStringLiteral("autoSaveEnabled"), true);
        settings->setValue(QStringLiteral("autoSaveInterval"), autosaveInterval);
        DocumentManager::Options options = libraryOptions();
        options.clock = nullptr;
        // With a history, as the application's library has: clearing the text is saved too.
        options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("revisions"));
        library = std::make_unique<DocumentManager>(std::move(options));
        screen = std::make_unique<LibraryDocumentEditor>(*library);
        screen->resize(1100, 800);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    void TearDown() override
    {
        screen.reset();
        library.reset();
        if (previousMode.isValid())
            Settings::standard().setValue(QStringLiteral("editorMode"), previousMode);
        else
            Settings::standard().remove(QStringLiteral("editorMode"));
    }

    RichTextEditor* editor() const { return screen->editor(); }
    RichPasteTextView* view() const { return screen->editor()->textView(); }
    QString scope() const { return screen->screen()->editorScopeID(); }
    QString documentPath() const { return library->storageFolders().documentFile(*library->currentDocument()); }
    QString onDisk() const
    {
        QFile file(documentPath());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const auto text = RtfReader::read(file.readAll());
        return text ? text->string() : QString();
    }
    // Keys at a human pace: one every 70 ms, well inside the editor's own pause.
    void type(const QString& text) { QTest::keyClicks(view(), text, Qt::NoModifier, 70); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view(), k, modifiers, 70); }
    // Once everything is written: every word on screen and on disk, in order.
    void expectEveryWord(const QStringList& expected)
    {
        ASSERT_TRUE(pumpUntil([&] { return !editor()->hasPendingSync() && !library->hasUnsavedChanges(); }, 20000));
        EXPECT_EQ(words(editor()->plainText()), expected);
        EXPECT_EQ(words(onDisk()), expected);
    }
};

} // namespace library_editor_words_tests

using namespace library_editor_words_tests;

TEST_F(LibraryEditorWords, TypingOnWhileTheAutosaveWritesLosesNoWord)
{
    // A one-second autosave: pauses of 1.05 to 1.6 s end while a save is due or being written.
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("paginated"), 1.0));
    library->createNewDocument(QStringLiteral("Fen Notes"));
    ASSERT_TRUE(pumpUntil([&] { return !view()->isReadOnly(); }));
    view()->setFocus();
    QStringList expected;
    const auto say = [&](const QString& text, int pauseMs) {
        type(text);
        expected += words(text);
        QTest::qWait(pauseMs); // the author's pause against the autosave: the time is what is tested
    };

    say(QStringLiteral("Fen light fades. "), 1100);
    say(QStringLiteral("Herons settle. "), 1250);
    say(QStringLiteral("The tide turns."), 1400);
    // A heading from the Format menu's command, then steady typing after a pause.
    key(Qt::Key_Return);
    say(QStringLiteral("Chapter Two"), 300);
    CommandCenter::shared().post(CommandNames::formatHeading, scope());
    key(Qt::Key_Return);
    QTest::qWait(1150);
    say(QStringLiteral("Rain walks the causeway at dusk"), 1050);
    // A page break, then typing on.
    CommandCenter::shared().post(CommandNames::insertPageBreak, scope());
    QTest::qWait(1200);
    say(QStringLiteral(" and the lamps come on."), 1600);
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }, 20000));
    EXPECT_EQ(words(editor()->plainText()), expected);
    EXPECT_EQ(words(onDisk()), expected);
    EXPECT_TRUE(editor()->plainText().contains(QChar(0x0C)));

    // Everything selected and deleted, then a new start typed after a pause.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    expected.clear();
    QTest::qWait(1100);
    say(QStringLiteral("Start again from the marsh"), 1050);
    say(QStringLiteral(" where the old road sank."), 300);
    ASSERT_NO_FATAL_FAILURE(expectEveryWord(expected));
    // Undo still walks back through the author's own typing.
    EXPECT_TRUE(editor()->document()->isUndoAvailable());
}

TEST_F(LibraryEditorWords, SteadyTypingIsSavedWhileItGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("continuous"), 1.0));
    library->createNewDocument(QStringLiteral("Heron"));
    ASSERT_TRUE(pumpUntil([&] { return !view()->isReadOnly(); }));
    view()->setFocus();
    // About six seconds of typing without a single pause: the file already holds what was typed
    // in the first two seconds, and more.
    type(QStringLiteral("Reeds bend low in the wind while the heron waits by the water for dusk"));
    const QString saved = onDisk();
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Reeds bend low in the wind"))) << saved.toStdString();
    ASSERT_NO_FATAL_FAILURE(
        expectEveryWord(words(QStringLiteral("Reeds bend low in the wind while the heron waits by the water for dusk"))));
}

TEST_F(LibraryEditorWords, AnotherDocumentOpensWithTheCaretAndNoSelection)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("continuous"), 2.0));
    const WritingDocument longer = library->createNewDocument(QStringLiteral("Long"));
    ASSERT_TRUE(pumpUntil([&] { return !view()->isReadOnly(); }));
    view()->setFocus();
    type(QStringLiteral("The quick brown fox jumps over the marsh."));
    // Left as the window leaves a document: its typing handed over and saved first.
    ASSERT_TRUE(test::awaitResult(library->prepareForDocumentTransition()));
    library->createNewDocument(QStringLiteral("Short"));
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().isEmpty(); }));
    view()->setFocus();
    type(QStringLiteral("Two words."));
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(editor()->selectedRange(), (TextRange{0, 10}));

    // Back to the first document: nothing is selected, and the next key types, not replaces.
    ASSERT_TRUE(test::awaitResult(library->openWorkspaceDocument(Uuid::canonical(longer.id), std::nullopt)));
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().startsWith(QStringLiteral("The quick")); }));
    EXPECT_EQ(editor()->selectedRange(), (TextRange{0, 0}));
    type(QStringLiteral("X"));
    EXPECT_EQ(editor()->plainText(), QStringLiteral("XThe quick brown fox jumps over the marsh."));
}

TEST_F(LibraryEditorWords, AProofingFixIsOneUndoableEditAndTakesItsUnderlineAlong)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("continuous"), 2.0));
    library->createNewDocument(QStringLiteral("Fixes"));
    ASSERT_TRUE(pumpUntil([&] { return !view()->isReadOnly(); }));
    view()->setFocus();
    type(QStringLiteral("Teh cat sat."));
    // The finished misspelled word is underlined.
    ASSERT_TRUE(pumpUntil([&] {
        const auto& marks = editor()->misspelledRanges();
        return std::find(marks.begin(), marks.end(), TextRange{0, 3}) != marks.end();
    }, 20000));
    const int stepsBefore = editor()->document()->availableUndoSteps();
    ASSERT_GT(stepsBefore, 0);

    CommandCenter::shared().post(CommandNames::showProofingPanel, scope());
    EditorPanelView* panel = screen->screen()->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
    ASSERT_TRUE(panel->isVisible());
    const auto settled = [&] {
        return panel->model()->lastAnalysis() && !panel->model()->isAnalyzing() && !panel->isRebuildPending();
    };
    const auto button = [&](const char* name) { return panel->body()->findChild<QPushButton*>(QString::fromLatin1(name)); };
    ASSERT_TRUE(pumpUntil([&] { return settled() && button("SpellingRow"); }, 60000));
    QTest::mouseClick(button("SpellingRow"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled() && button("SuggestionChip"); }, 60000));
    QPushButton* chip = button("SuggestionChip");
    const QString suggestion = chip->text();
    QTest::keyClick(chip, Qt::Key_Space);

    const QString fixed = suggestion + QStringLiteral(" cat sat.");
    ASSERT_EQ(editor()->plainText(), fixed);
    EXPECT_EQ(library->currentDocument()->content.string(), fixed);
    // Undo history is kept (a whole-text replacement would have cleared it); how many internal
    // steps the document counts for the fix is its own business, what one Ctrl+Z does is below.
    EXPECT_GT(editor()->document()->availableUndoSteps(), stepsBefore);
    const auto& marks = editor()->misspelledRanges();
    EXPECT_EQ(std::find(marks.begin(), marks.end(), TextRange{0, 3}), marks.end());

    // Undo gives back exactly the text before the fix, then the typing before it.
    view()->setFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor()->plainText(), QStringLiteral("Teh cat sat."));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(editor()->plainText(), QStringLiteral("Teh cat sat."));
    EXPECT_TRUE(QStringLiteral("Teh cat sat.").startsWith(editor()->plainText()));
}

TEST_F(LibraryEditorWords, AnImportedDocxKeepsItsChapterBreaksThroughTheFirstSave)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("paginated"), 2.0));
    // Word ends a chapter with a page-break run in its last paragraph, or flags the next
    // paragraph to begin a page; both kinds appear here.
    const QString body = QStringLiteral(
        "<w:p><w:r><w:t>Chapter One</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>The end of the first.</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r></w:p>"
        "<w:p><w:r><w:t>Chapter Two</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>The end of the second.</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>Chapter Three</w:t></w:r></w:p>");
    const QString path = root.filePath(QStringLiteral("Book.docx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::bodyPackage(body));
    }
    FileImportEntry importer(*library, CommandCenter::shared());
    ASSERT_TRUE(test::awaitResult(importer.handleFileImport({path})));
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().contains(QStringLiteral("Chapter Three")); }));
    const QString shown = editor()->plainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("first.\f\nChapter Two"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("second.\n\fChapter Three"))) << shown.toStdString();

    // The first save of the import goes through the library: the file it writes puts every
    // break where the screen shows it.
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && !library->currentDocument()->wasImportedFromDocX && !library->hasUnsavedChanges();
    }, 20000));
    QFile saved(documentPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto back = DocXReader::read(saved.readAll());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), shown);
}
