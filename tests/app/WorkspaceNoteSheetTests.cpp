// The note sheet of a book's workspace as the main window opens it: a note's paragraphs are
// never auto-indented, whatever the application's setting, and its editor sits on the sheet's
// own background in light and dark, following a switch made while it is open.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/LibraryTestSupport.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "viewmodels/MainWindowState.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/main/WorkspaceNoteEditorSheet.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace mirefell;

namespace workspace_note_sheet_tests {

// The RTF of every stored note, read from the store file as another program would.
QList<QByteArray> storedNoteRtf(const QString& path)
{
    QList<QByteArray> found;
    sqlite3* db = nullptr;
    // A store that cannot be opened, or that has no such table yet, gives an empty list and no
    // test failure, so a caller can poll this function while the application is still writing.
    if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT richTextData FROM WorkspaceNote", -1, &statement, nullptr) == SQLITE_OK) {
            // The blob pointer belongs to SQLite and is good only until the next step, so the
            // bytes are copied into a QByteArray. A row whose column is null still adds an empty
            // entry, which keeps the list's size equal to the rows read.
            while (sqlite3_step(statement) == SQLITE_ROW)
                found << QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                                    sqlite3_column_bytes(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    // SQLite can hand back a handle even when opening fails, so the close stands outside the
    // check; closing null does nothing. The statement is finalized first, since an outstanding one
    // makes sqlite3_close refuse.
    sqlite3_close(db);
    return found;
}

// Runs the real main window over a store file in the test's own folder, so a test can drive the
// note sheet by mouse and keyboard and then read the result back from disk.
class WorkspaceNoteSheetTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        // The application's own setting indents new paragraphs (it is on unless switched off).
        Settings::standard().remove(QStringLiteral("autoIndentEnabled"));
        Appearance::shared().apply();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so
        // TearDown must not count on `app` having been made.
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().resize(1300, 900);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    }
    void TearDown() override
    {
        // Runs while the main window still exists, because the members are destroyed after
        // TearDown. It also closes a sheet left open by a test that stopped at a failed ASSERT.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<WorkspaceNoteEditorSheet*>(w))
                sheet->reject();
        // The settings object is shared by the tests in this process, so the mode forced by the
        // light and dark test is put back here.
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
        QApplication::processEvents();
    }

    // Opens a new book's Notes & Assets tab and presses "New Note".
    WorkspaceNoteEditorSheet* openNewNote()
    {
        const WritingDocument created = library->createDocument(QStringLiteral("Saltmere"), true);
        MainWindowState& state = *app->window().appState();
        state.openManuscriptWorkspace(Uuid::canonical(created.id), QStringLiteral("Saltmere"));
        ManuscriptWorkspaceView* workspace = nullptr;
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. Each wait therefore uses EXPECT, followed by a null check that hands the
        // failure on to the caller's ASSERT_TRUE.
        EXPECT_TRUE(test::pumpUntil([&] {
            workspace = app->window().shell()->content()->manuscriptWorkspace();
            return workspace && workspace->isVisible();
        }, 5000));
        if (!workspace)
            return nullptr;
        QTest::mouseClick(workspace->tabButton(ManuscriptWorkspaceTab::notesAndAssets), Qt::LeftButton);
        QPushButton* add = nullptr;
        // The page and its button are looked up again on every pass, since there may be no page
        // yet just after the tab is clicked.
        EXPECT_TRUE(test::pumpUntil([&] {
            QWidget* page = workspace->tabPage();
            add = page ? page->findChild<QPushButton*>(QStringLiteral("newNoteButton")) : nullptr;
            return add && add->isVisible();
        }));
        if (!add)
            return nullptr;
        QTest::mouseClick(add, Qt::LeftButton);
        WorkspaceNoteEditorSheet* sheet = nullptr;
        // The sheet is a window of its own, so it is searched for among the top-level widgets by
        // type and visibility.
        EXPECT_TRUE(test::pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<WorkspaceNoteEditorSheet*>(w); s && s->isVisible())
                    sheet = s;
            return sheet != nullptr;
        }, 3000));
        return sheet;
    }

    // Members are destroyed in reverse order: the window goes first, then the container and the
    // library it was built from. Keep `app` last.
    std::unique_ptr<DocumentManager> library;
    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

TEST_F(WorkspaceNoteSheetTest, ParagraphsTypedInANoteAreNotIndentedInTheSheetOrTheStore)
{
    WorkspaceNoteEditorSheet* sheet = openNewNote();
    ASSERT_TRUE(sheet);
    // The window title names the sheet; the column itself begins with the "Title" heading.
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Note"));
    for (QLabel* label : sheet->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("New Note"));

    QWidget* text = sheet->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("High water at six."));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Low water at noon."));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Gulls."));
    // The caret is now in the third paragraph, made by the second Return, so an indent added on
    // Return would show here.
    EXPECT_EQ(sheet->editor()->textView()->textCursor().blockFormat().textIndent(), 0);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The list is read over a separate connection, which cannot see uncommitted work, so this
    // passes only once the note is really in the file.
    ASSERT_TRUE(test::pumpUntil([&] { return storedNoteRtf(storePath).size() == 1; }, 3000));

    const QByteArray rtf = storedNoteRtf(storePath).first();
    const AttributedString stored = WorkspaceNote::attributedString(rtf, RtfNoteTextCodec::shared());
    EXPECT_EQ(stored.string(), QStringLiteral("High water at six.\nLow water at noon.\nGulls."));
    const std::vector<TextRange> paragraphs = stored.paragraphRanges();
    ASSERT_EQ(paragraphs.size(), 3u);
    // A paragraph stored without a style is judged by a default ParagraphStyle. On failure the
    // message gives the paragraph's start in the text.
    for (const TextRange& paragraph : paragraphs)
        EXPECT_EQ(stored.paragraphStyle(paragraph).value_or(ParagraphStyle{}).firstLineHeadIndent, 0)
            << paragraph.location;
}

TEST_F(WorkspaceNoteSheetTest, TheNoteEditorSitsOnTheSheetsBackgroundInLightAndDark)
{
    Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
    QApplication::processEvents();
    WorkspaceNoteEditorSheet* sheet = openNewNote();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    RichPasteTextView* text = sheet->editor()->textView();
    // The point is taken from the grabbed image's own size, so it stays inside at any pixel ratio:
    // a 600 by 400 image is read at (300, 390).
    const auto pageColour = [&] {
        // A point of the empty page well below the caret's line.
        const QImage shot = text->viewport()->grab().toImage();
        return QColor(shot.pixel(shot.width() / 2, shot.height() - 10));
    };
    // Coming back to light tests the switch in both directions on the one open sheet.
    for (const char* mode : {"light", "dark", "light"}) {
        SCOPED_TRACE(mode);
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        ASSERT_TRUE(test::pumpUntil([&] { return Appearance::isDark() == (QByteArray(mode) == "dark"); }));
        QApplication::processEvents();
        const QColor background = AppTheme::Colors::backgroundPrimary.resolve(sheet);
        // The palette shows what the editor was told to use, and the pixel below shows what was
        // painted; a style could make the two differ.
        EXPECT_EQ(text->palette().color(QPalette::Base), background);
        EXPECT_EQ(text->palette().color(QPalette::Text), AppTheme::Colors::textPrimary.resolve(sheet));
        EXPECT_EQ(pageColour(), background);
    }
}

} // namespace workspace_note_sheet_tests
