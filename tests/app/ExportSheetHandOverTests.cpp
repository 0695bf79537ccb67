// The export sheet opened from the main window as the application builds it, right after the
// author typed: the copy it exports holds the words just typed.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "views/main/HeaderBar.h"
#include "views/main/MainShellView.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "viewmodels/DocumentExportSheetState.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentExportSheet.h"
#include "views/export/DocumentNameSheet.h"
#include "viewmodels/MainWindowState.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/DocumentExportService.h"
#include "support/OutsideReaders.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace export_sheet_hand_over_tests {

// Drives the application window from a new document to the export sheet and checks what the sheet
// hands on: the text it holds, where Return goes once a format is picked, and the heading in a
// written DOCX. SetUp builds a library, a store in memory and a window over both, then waits until
// the window is active. The tests make a document through the name sheet, two of them type into
// its text view, and then they open the export sheet from the header's menu. Both sheets open
// while the test keeps running, so pumpUntil has to see one before it is used.
class ExportSheetHandOver : public test::LibraryFolderTest {
protected:
    // Declared in the order they are built. Members are destroyed in reverse, so the window goes
    // before the store and the library it was given, and TearDown need not reset them.
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;

    void SetUp() override
    {
        // Set before the window is built. A test that wants pages changes it afterwards and has to
        // put it back.
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        // In memory, so no store file is left for the next test to find.
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().resize(1200, 800);
        app->window().show();
        // Typed keys and focusWidget() depend on an active window. A fatal failure here makes
        // GoogleTest skip the test body, though TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave a sheet open. It is rejected, and the
        // events that follow are run, while the window still exists.
        test::rejectVisibleDialogs();
        QApplication::processEvents();
    }
    // Fires the first enabled action that has this shortcut. A missing one is noted without
    // stopping the test, which then fails at its wait for the sheet.
    void trigger(const QKeySequence& keys)
    {
        for (QAction* action : app->window().findChildren<QAction*>())
            if (action->shortcut() == keys && action->isEnabled()) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no action on " << keys.toString().toStdString();
    }
    // The header's export menu, its "ePUB..." entry, as the author picks it.
    void openExportSheet()
    {
        // ASSERT_TRUE leaves just this helper, not the calling test, so callers still check that
        // the sheet came up before they use it.
        QMenu* menu = app->window().shell()->header()->exportButton()->menu();
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("ePUB..."))
                return a->trigger();
        ADD_FAILURE() << "no ePUB entry";
    }
};

} // namespace export_sheet_hand_over_tests

using namespace export_sheet_hand_over_tests;

// On the pages, which hold typing back until a pause, the export takes the words just typed.
TEST_F(ExportSheetHandOver, TheSheetExportsTheWordsJustTyped)
{
    // A destructor puts the mode back, so it also happens when an assertion returns early from the
    // test.
    struct ContinuousAgain {
        ~ContinuousAgain() { Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous")); }
    } continuousAgain;
    // Changed before Ctrl+N, so the mode is already in place when the new document gets its
    // editor.
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    trigger(QKeySequence(QStringLiteral("Ctrl+N")));
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* name = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    name->nameField()->selectAll();
    QTest::keyClicks(name->nameField(), QStringLiteral("Salt Road"));
    QTest::keyClick(name->nameField(), Qt::Key_Return);
    // The title alone is not enough: the text view is fetched next, so creation has to be over as
    // well.
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Salt Road")
            && !app->window().appState()->isCreatingDocument();
    }));
    QWidget* text = app->window().documentEditor()->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("The lanterns swayed."));
    // Once the first sentence has reached the document, whatever is still pending below can just
    // be the second one.
    ASSERT_TRUE(test::pumpUntil([&] { return library->currentDocument()->content.string() == QStringLiteral("The lanterns swayed."); }));
    // Typed, and at once the export: the editor still holds these words back.
    QTest::keyClicks(text, QStringLiteral(" Mara ran."));
    // Without this check the test could pass because the words had already been synced, which
    // would prove nothing about the hand-over.
    ASSERT_TRUE(app->window().documentEditor()->editor()->hasPendingSync());
    openExportSheet();
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget());
    // The synced "The lanterns swayed." plus the held back " Mara ran."; a stale copy would end at
    // "swayed."
    EXPECT_EQ(sheet->state().document().content.string(), QStringLiteral("The lanterns swayed. Mara ran."));
    sheet->reject();
}

// A format chosen with the mouse leaves the keyboard on the sheet's default button: Return goes
// on to the save panel for that format, rather than choosing the clicked row again.
TEST_F(ExportSheetHandOver, ReturnAfterAFormatChosenWithTheMouseGoesOnToTheSavePanel)
{
    trigger(QKeySequence(QStringLiteral("Ctrl+N")));
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* name = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    QTest::keyClick(name->nameField(), Qt::Key_Return);
    // The proposed name was accepted unchanged, so there is no title to wait for.
    ASSERT_TRUE(test::pumpUntil([&] { return library->currentDocument() && !app->window().appState()->isCreatingDocument(); }));
    openExportSheet();
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget());
    QApplication::setActiveWindow(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QStringList asked;
    // Stands in for the save panel: it records the filter and returns no path, as a cancelled
    // panel would, so the sheet can be used again for the next format.
    sheet->setSavePanel([&](const QString&, const QString& filter) -> std::optional<QString> {
        asked << filter;
        return std::nullopt;
    });
    for (DocumentExportFormat format : {DocumentExportFormat::markdown, DocumentExportFormat::epub}) {
        QWidget* row = sheet->formatRow(format);
        ASSERT_TRUE(row);
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_EQ(sheet->state().selectedFormat(), format);
        // Return is sent to whichever widget has the focus, not straight to the button, so a row
        // that kept the keyboard would be caught.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys, sheet->exportButton());
        // Cleared on each pass, so a size of 1 means this Return asked exactly once, and front()
        // below has an entry to read.
        asked.clear();
        QTest::keyClick(keys, Qt::Key_Return);
        ASSERT_EQ(asked.size(), 1);
        // For the extension "epub" the filter has to end in "(*.epub)", which ties the panel to
        // the row just clicked.
        EXPECT_TRUE(asked.front().endsWith(QStringLiteral("(*.") + exportformat::fileExtension(format) + u')'))
            << asked.front().toStdString();
    }
    sheet->reject();
}

// Two paragraphs are typed and the first is made a heading by a posted command. The document is
// then taken from the sheet, but written through the export service directly, so no save panel is
// involved.
TEST_F(ExportSheetHandOver, AHeadingMadeInTheEditorIsAWordHeading)
{
    trigger(QKeySequence(QStringLiteral("Ctrl+N")));
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* name = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    name->nameField()->selectAll();
    QTest::keyClicks(name->nameField(), QStringLiteral("Salt Road"));
    QTest::keyClick(name->nameField(), Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Salt Road")
            && !app->window().appState()->isCreatingDocument();
    }));
    QWidget* text = app->window().documentEditor()->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("The Harbor"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("The lanterns swayed."));
    // Back on the first line, a heading, as the formatting bar asks it of the active editor.
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    // Nothing is selected; the cursor merely stands at the start of the text, so the command has
    // to act on the whole paragraph around it.
    CommandCenter::shared().post(CommandNames::formatHeading,
                                 ActiveDocumentEditorScopeStore::shared().activeNotificationObject());

    openExportSheet();
    ASSERT_TRUE(test::pumpUntil([] { return qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget());
    // A copy, because the sheet is rejected before the export begins.
    const WritingDocument document = sheet->state().document();
    sheet->reject();
    ASSERT_TRUE(document.content.string().startsWith(QStringLiteral("The Harbor\n")));

    // The DOCX the sheet's export writes: Word, LibreOffice and pandoc see a heading.
    const auto docx = test::awaitResult(DocumentExportService::shared().exportDocument(document, DocumentExportFormat::docx));
    ASSERT_TRUE(docx);
    const auto html = test::runForOutput(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"),
                                                                    QStringLiteral("-t"), QStringLiteral("html"), *docx});
    // Removed after pandoc has read the file and before its output is checked, so the folder goes
    // even when pandoc fails.
    QDir(QFileInfo(*docx).absolutePath()).removeRecursively();
    ASSERT_TRUE(html);
    // Attributes on the tag and bold inside it are both accepted: <h1 id="the-harbor"><strong>The
    // Harbor</strong></h1> matches, while an h2 or a bold plain paragraph does not.
    EXPECT_TRUE(html->contains(QRegularExpression(QStringLiteral("<h1[^>]*>(<strong>)?The Harbor(</strong>)?</h1>"))))
        << html->toStdString();
    // The second paragraph must come out plain, which shows that the command changed the first one
    // alone.
    EXPECT_TRUE(html->contains(QStringLiteral("<p>The lanterns swayed.</p>"))) << html->toStdString();
}
