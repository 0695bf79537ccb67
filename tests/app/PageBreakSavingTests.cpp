// Saving and quitting with page breaks, in the main window as the application builds it, with
// real keys: a break typed as the last thing of an imported Word manuscript is written like any
// other, and a quit that cannot save says why and lets the author go on without losing a word.

#include "app/ApplicationDelegate.h"
#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/SaveAsPanel.h"
#include "models/ModelSchema.h"
#include "models/writing/DocumentCodec.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/text/RtfReader.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/export/PDFExportService.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/RecoveryCopies.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "ShownDrafts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace page_break_saving_tests {

class PageBreakSavingTest : public test::LibraryFolderTest {
protected:
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        library.reset();
    }

    // The application on a library folder of its own, as main() builds it (the Save As panel
    // included), autosave on as a new author has it.
    void start(const char* editorMode)
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(editorMode));
        OnboardingManager::shared().completeOnboarding();
        DocumentManager::Options options = libraryOptions();
        options.localDocumentsDirectoryOverride = folder();
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(true);
        SaveAsPanel::install(*library);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        quits = 0;
        app = std::make_unique<ApplicationWindow>(*library, *container, [this] { ++quits; });
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }

    QString folder() const { return root.filePath(QStringLiteral("documents")); }

    QWidget* textView()
    {
        LibraryDocumentEditor* screen = app->window().documentEditor();
        return screen && screen->editor() && screen->editor()->textView() ? screen->editor()->textView() : nullptr;
    }

    // Imports a small Word manuscript and waits until the editor shows it.
    void importManuscript()
    {
        const QString path = root.filePath(QStringLiteral("Salt Marsh.docx"));
        ASSERT_TRUE(test::writeFile(path, test::bodyPackage(QStringLiteral(
                                              "<w:p><w:r><w:t>Chapter 1</w:t></w:r></w:p>"
                                              "<w:p><w:r><w:t>The tide came in.</w:t></w:r></w:p>"))));
        ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->content.string().contains(u"tide")
                && textView() && textView()->isVisible();
        }));
        textView()->setFocus();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(textView(), Qt::Key(key), modifiers);
    }

    void saveWithKeys()
    {
        key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return (!library->hasUnsavedChanges() && library->saveStatus() != SaveStatus::saving)
                                           || library->showError(); }));
    }

    QString storedFile() const { return library->storageFolders().documentFile(*library->currentDocument()); }

    // No write into the library folder can succeed while a plain file stands in its place (the
    // tests run as root, for whom a read-only folder is no obstacle).
    void blockFolder()
    {
        ASSERT_TRUE(QDir().rename(folder(), folder() + QStringLiteral(".away")));
        ASSERT_TRUE(test::writeFile(folder(), "not a folder"));
    }

    static QMessageBox* alert(const QString& name) { return test::visibleMessageBox(name); }
    static void choose(QMessageBox* box, const QString& label) { test::chooseButton(box, label); }

    test::TemporaryDataFolder dataFolder; // the recovery copies land in its data folder
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    int quits = 0;
};

class BreakEndingABook : public PageBreakSavingTest, public ::testing::WithParamInterface<const char*> {};

} // namespace page_break_saving_tests

using namespace page_break_saving_tests;

TEST_P(BreakEndingABook, SavesAndQuitsWithEveryWordOnDisk)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(importManuscript());
    // A new paragraph at the end of the book, and a page break in it.
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Return);
    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(saveWithKeys());
    ASSERT_FALSE(library->showError()) << library->errorMessage().toStdString();
    auto stored = documentcodec::readText(test::readFile(storedFile()), DocumentFormat::docx);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->string().endsWith(QStringLiteral("The tide came in.\n\f"))) << stored->string().toStdString();

    // Words on the new page, then one more break to end the book, and Quit.
    QTest::keyClicks(textView(), QStringLiteral("The sea was calm."));
    key(Qt::Key_Return);
    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return quits == 1 || alert(QStringLiteral("quitSaveFailedAlert")); }));
    ASSERT_EQ(quits, 1) << alert(QStringLiteral("quitSaveFailedAlert"))->informativeText().toStdString();
    stored = documentcodec::readText(test::readFile(storedFile()), DocumentFormat::docx);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->string(), QStringLiteral("Chapter 1\nThe tide came in.\n\fThe sea was calm.\n\f"));

    // LibreOffice lays the saved book out on three pages: the chapter, the calm sea, the
    // empty page the last break opens.
    if (QString::fromLatin1(GetParam()) != QStringLiteral("continuous"))
        return;
    QTemporaryDir out;
    const auto pdf = test::libreOfficeConvert(storedFile(), QStringLiteral("pdf"), out.path());
    ASSERT_TRUE(pdf);
    const auto info = test::runForOutput(QStringLiteral("pdfinfo"), {*pdf});
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << info->toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothEditors, BreakEndingABook, ::testing::Values("continuous", "paginated"),
                         [](const auto& info) { return std::string(info.param); });

// The document's folder cannot be written: the quit stops, the window says why, and the words
// stay in the editor, unsaved; quitting again stops again until the words can be written.
TEST_F(PageBreakSavingTest, AQuitThatCannotSaveStopsAndSaysWhy)
{
    const QString saved = QStringLiteral("Rain on the moor.");
    const QString unsaved = QStringLiteral(" The fen is dark.");
    ASSERT_NO_FATAL_FAILURE(start("continuous"));
    test::createShownDraft(app->window(), *library, QStringLiteral("Moor Notes"));
    ASSERT_TRUE(pumpUntil([&] { return textView() && textView()->isVisible(); }));
    textView()->setFocus();
    QTest::keyClicks(textView(), saved);
    ASSERT_NO_FATAL_FAILURE(saveWithKeys());
    ASSERT_FALSE(library->showError());
    QTest::keyClicks(textView(), unsaved);
    ASSERT_NO_FATAL_FAILURE(blockFolder());
    QSignalSpy cancelled(&app->delegate(), &ApplicationDelegate::terminationCancelled);

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        key(Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return cancelled.size() == attempt + 1; }));
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(library->showError());
        EXPECT_TRUE(library->errorMessage().startsWith(QStringLiteral("Failed to save document")))
            << library->errorMessage().toStdString();
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_TRUE(app->window().isVisible());
        EXPECT_TRUE(library->hasUnsavedChanges());
        EXPECT_EQ(library->currentDocument()->content.string(), saved + unsaved);
        textView()->setFocus();
    }
}

// A Word manuscript as LibreOffice writes one with chapter breaks: the page-break run ends
// each chapter's last paragraph. A click past the end of chapter one puts the caret before the
// break, and the words typed there stay on chapter one's page; every break stays.
TEST_P(BreakEndingABook, WordsTypedAtTheEndOfAChapterStayBeforeItsBreak)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    const QString path = root.filePath(QStringLiteral("Harbour.docx"));
    ASSERT_TRUE(test::writeFile(path, test::bodyPackage(QStringLiteral(
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Chapter One</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>The harbour lay still.</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Chapter Two</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>Morning came.</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Chapter Three</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>The gulls returned.</w:t></w:r></w:p>"))));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string().contains(u"gulls")
            && textView() && textView()->isVisible();
    }));
    const bool paged = QString::fromLatin1(GetParam()) == QStringLiteral("paginated");
    if (paged) {
        ASSERT_TRUE(pumpUntil([&] { return library->openDocument().actualPageCount() == 3; }))
            << library->openDocument().actualPageCount().value_or(-1);
    }

    auto* view = qobject_cast<RichPasteTextView*>(textView());
    ASSERT_TRUE(view);
    const int feed = int(view->document()->toPlainText().indexOf(QChar(0x0C)));
    ASSERT_GT(feed, 0);
    QTextCursor atBreak(view->document());
    atBreak.setPosition(feed);
    const QRect caret = view->caretRect(atBreak);
    const QPoint pastTheWords(std::min(caret.x() + 120, view->viewport()->width() - 8), caret.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pastTheWords);
    EXPECT_EQ(view->textCursor().position(), feed);
    QTest::keyClicks(view, QStringLiteral(" Mara watched."));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument()->content.string().contains(QStringLiteral("still. Mara watched.\f\nChapter Two"));
    })) << library->currentDocument()->content.string().toStdString();
    if (paged) {
        // The words stay on page 1 and Chapter Two keeps its page.
        ASSERT_TRUE(pumpUntil([&] { return library->openDocument().actualPageCount() == 3; }))
            << library->openDocument().actualPageCount().value_or(-1);
    }
    ASSERT_NO_FATAL_FAILURE(saveWithKeys());
    ASSERT_FALSE(library->showError()) << library->errorMessage().toStdString();
    const auto stored = documentcodec::readText(test::readFile(storedFile()), DocumentFormat::docx);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->string().contains(QStringLiteral("still. Mara watched.\f\nChapter Two\nMorning came.\f\nChapter Three")))
        << stored->string().toStdString();
}

// A new draft, words, a page break and words typed after it with a space first: two pages.
TEST_F(PageBreakSavingTest, ASpaceTypedAfterABreakStartsTheNextPage)
{
    ASSERT_NO_FATAL_FAILURE(start("paginated"));
    test::createShownDraft(app->window(), *library, QStringLiteral("Fen"));
    ASSERT_TRUE(pumpUntil([&] { return textView() && textView()->isVisible(); }));
    textView()->setFocus();
    QTest::keyClicks(textView(), QStringLiteral("First sentence."));
    key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(textView(), QStringLiteral(" more words"));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument()->content.string() == QStringLiteral("First sentence.\f more words");
    })) << library->currentDocument()->content.string().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return library->openDocument().actualPageCount() == 2; })) << library->openDocument().actualPageCount().value_or(-1);
}

// Letters the face joins into one glyph (fi, fl, ffi) before a break typed with Ctrl+Shift+Return,
// at the end of the words or between them: the next words start page 2, in the editor and in its
// PDF.
TEST_F(PageBreakSavingTest, ABreakAfterJoinedLettersStartsItsPage)
{
    ASSERT_NO_FATAL_FAILURE(start("paginated"));
    struct Case {
        QString before;
        QString after;
        int leftKeys; // the caret moved back before the break is made
    };
    const std::vector<Case> cases = {
        {QStringLiteral("The first office was flooded."), QStringLiteral("Next page words."), 0},
        {QStringLiteral("Baffled, the officer's fluffy flag. Next page words."), QString(), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        test::createShownDraft(app->window(), *library, QStringLiteral("Fen"));
        ASSERT_TRUE(pumpUntil([&] { return textView() && textView()->isVisible(); }));
        textView()->setFocus();
        QTest::keyClicks(textView(), c.before);
        for (int i = 0; i < c.leftKeys; ++i)
            key(Qt::Key_Left);
        key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(textView(), c.after);
        const QString expected = c.leftKeys ? QString(c.before).insert(c.before.size() - c.leftKeys, QChar(0x0C))
                                            : c.before + QChar(0x0C) + c.after;
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == expected; }))
            << library->currentDocument()->content.string().toStdString();
        EXPECT_TRUE(pumpUntil([&] { return library->openDocument().actualPageCount() == 2; }))
            << library->openDocument().actualPageCount().value_or(-1);

        auto* paged = qobject_cast<PaginatedTextEditor*>(app->window().documentEditor()->editor());
        ASSERT_TRUE(paged);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fen.pdf"));
        ASSERT_TRUE(PDFExportService::exportToPDF(paged->attributedText(), paged->pageConfiguration(), pdf));
        const auto second = test::pdfPageText(pdf, 2);
        ASSERT_TRUE(second);
        EXPECT_TRUE(test::collapsedWhitespace(*second).startsWith(QStringLiteral("Next page words."))) << second->toStdString();
        const auto first = test::pdfPageText(pdf, 1);
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->contains(QStringLiteral("Next"))) << first->toStdString();
    }
}

// A Word book that opens on a blank page (two page-break runs before its first words): the
// pages show the blank page, and the library's file, as the next start reads it, still opens
// with both breaks, however often it is saved.
TEST_F(PageBreakSavingTest, ABookThatOpensOnABlankPageKeepsItAcrossSaves)
{
    ASSERT_NO_FATAL_FAILURE(start("paginated"));
    const QString path = root.filePath(QStringLiteral("Fen.docx"));
    ASSERT_TRUE(test::writeFile(path, test::bodyPackage(QStringLiteral(
        "<w:p><w:r><w:br w:type=\"page\"/><w:br w:type=\"page\"/><w:t>Chapter One</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>The fen was quiet.</w:t></w:r></w:p>"))));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string().contains(u"quiet")
            && textView() && textView()->isVisible();
    }));
    const QString opening = QStringLiteral("\f\fChapter One\nThe fen was quiet.");
    ASSERT_EQ(library->currentDocument()->content.string(), opening);
    // Each break starts a page, the first too: two blank pages, then the chapter.
    EXPECT_TRUE(pumpUntil([&] { return library->openDocument().actualPageCount() == 3; }))
        << library->openDocument().actualPageCount().value_or(-1);
    textView()->setFocus();
    for (const QString& words : {QStringLiteral(" Still."), QStringLiteral(" Quite still.")}) {
        QTest::keyClick(textView(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(textView(), words);
        ASSERT_NO_FATAL_FAILURE(saveWithKeys());
        ASSERT_FALSE(library->showError()) << library->errorMessage().toStdString();
        const auto stored = documentcodec::readText(test::readFile(storedFile()), DocumentFormat::docx);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->string().startsWith(QStringLiteral("\f\fChapter One\nThe fen was quiet. Still.")))
            << stored->string().toStdString();
        EXPECT_EQ(PageBreakFormatter::markerRanges(*stored).size(), 2u);
    }
}
