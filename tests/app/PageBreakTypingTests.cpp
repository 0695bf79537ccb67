// Words typed beside a page break, in the main window as the application builds it, in either
// editor: an imported Word manuscript with a chapter break typed into at the end of chapter one,
// breaks made with Ctrl+Shift+Return and typed or pasted after. Every word reaches the saved
// library file, the Word export and the ePUB export.

#include "app/ApplicationEntry.h"
#include "services/library/LibraryStorageFolders.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/DocumentCodec.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/export/DocumentExportService.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/OutsideReaders.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace page_break_typing_tests {

class PageBreakTypingTest : public test::LibraryFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(GetParam()));
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
    }
    void trigger(const QKeySequence& keys)
    {
        for (QAction* action : app->window().findChildren<QAction*>())
            if (action->shortcut() == keys && action->isEnabled()) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no action on " << keys.toString().toStdString();
    }
    // The editor's text view, once the imported manuscript is open in it.
    QWidget* textView()
    {
        LibraryDocumentEditor* screen = app->window().documentEditor();
        return screen && screen->editor() && screen->editor()->textView() ? screen->editor()->textView() : nullptr;
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

// What an outside reader makes of an export, or the reason it could not read it.
QString outsideText(const DocumentExportService::Result& exported, const QString& format)
{
    if (!exported)
        return QStringLiteral("<export failed: %1>").arg(exported.error().description());
    const auto text = test::pandocPlainText(*exported, format);
    QDir(QFileInfo(*exported).absolutePath()).removeRecursively();
    return text ? *text : QStringLiteral("<pandoc could not read the %1>").arg(format);
}

} // namespace page_break_typing_tests

using namespace page_break_typing_tests;

TEST_P(PageBreakTypingTest, WordsTypedBesideABreakReachEveryFile)
{
    // Word's page-break run ends chapter one.
    const QString path = root.filePath(QStringLiteral("Salt Marsh.docx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::bodyPackage(QStringLiteral(
            "<w:p><w:r><w:t>Chapter 1</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>The tide came in.</w:t><w:br w:type=\"page\"/></w:r></w:p>"
            "<w:p><w:r><w:t>Chapter 2</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>The gulls left.</w:t></w:r></w:p>")));
    }
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string().contains(u"gulls")
            && textView() && textView()->isVisible();
    }));
    QWidget* view = textView();
    view->setFocus();

    // At the end of chapter one, right after its break.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, QStringLiteral(" Mara watched the water."));
    // At the end of the book: a new break, and words after it over two paragraphs.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral(" Night fell."));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("Chapter 3"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Morning came grey."));
    // And words pasted right after one more break.
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::clipboard()->setText(QStringLiteral("The end came quietly."));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);

    const QStringList typed = {QStringLiteral("Mara watched the water."), QStringLiteral("Night fell."),
                               QStringLiteral("Chapter 3"), QStringLiteral("Morning came grey."),
                               QStringLiteral("The end came quietly.")};
    // Saved at once: the save takes what the editor still holds back.
    trigger(QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges() || library->showError(); }));
    ASSERT_FALSE(library->showError()) << library->errorMessage().toStdString();
    const WritingDocument document = *library->currentDocument();
    ASSERT_TRUE(document.content.string().endsWith(typed.last())) << document.content.string().toStdString();
    ASSERT_EQ(PageBreakFormatter::markerRanges(document.content).size(), 3u) << document.content.string().toStdString();
    for (int i = 0; i < document.content.length(); ++i)
        if (document.content.string().at(i) != QChar(0x0C)) {
            ASSERT_FALSE(document.content.attributes(i).has(attributeKeys::manualPageBreak))
                << "typed text took on the break's tag at " << i;
        }

    // The library's own file, as the next start reads it, and as pandoc reads it.
    const QString stored = library->storageFolders().documentFile(document);
    ASSERT_EQ(QFileInfo(stored).suffix(), QStringLiteral("docx"));
    const auto reread = documentcodec::readText(test::readFile(stored), DocumentFormat::docx);
    ASSERT_TRUE(reread);
    const auto pandocStored = test::pandocPlainText(stored, QStringLiteral("docx"));
    ASSERT_TRUE(pandocStored);
    const QString word = outsideText(
        test::awaitResult(DocumentExportService::shared().exportDocument(document, DocumentExportFormat::docx)),
        QStringLiteral("docx"));
    const QString epub = outsideText(
        test::awaitResult(DocumentExportService::shared().exportDocument(document, DocumentExportFormat::epub)),
        QStringLiteral("epub"));
    for (const QString& words : typed + QStringList{QStringLiteral("The tide came in."), QStringLiteral("The gulls left.")}) {
        EXPECT_TRUE(reread->string().contains(words)) << "library file: " << words.toStdString();
        EXPECT_TRUE(pandocStored->contains(words)) << "library file, pandoc: " << words.toStdString();
        EXPECT_TRUE(word.contains(words)) << "Word export: " << words.toStdString() << "\n" << word.toStdString();
        EXPECT_TRUE(epub.contains(words)) << "ePUB export: " << words.toStdString() << "\n" << epub.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothEditors, PageBreakTypingTest, ::testing::Values("continuous", "paginated"),
                         [](const auto& info) { return std::string(info.param); });
