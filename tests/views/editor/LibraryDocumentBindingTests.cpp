/*
 * Runs a binding and its library through one sequence: nothing open, a document created and
 * edited, saved, read back from its history, exported, then given screen state. Edits go in
 * through the binding and are checked on the library, so both must see the same open document. The
 * awaited save comes before the history is read, because the test expects a revision by then.
 */
#include "views/editor/LibraryDocumentEditor.h"

#include "services/library/DocumentManager.h"
#include "support/LibraryTestSupport.h"
#include "support/OutsideReaders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirefell;

namespace library_document_binding_tests {

class LibraryDocumentBindingTest : public test::LibraryFolderTest {};

} // namespace library_document_binding_tests

using namespace library_document_binding_tests;

// The main window's document answers for whichever document the library has open: no history
// or export without one, the open one's history and submission DOCX with one; what the screen
// reports (pages, zoom, a failure) lands in the library the window shows.
TEST_F(LibraryDocumentBindingTest, ItAnswersForTheOpenDocumentAndReportsToTheLibrary)
{
    // With autosave off, the edit stays unsaved until saveNow(), so the hasUnsavedChanges() check
    // does not depend on timing.
    settings->setValue(QStringLiteral("autoSaveEnabled"), false);
    DocumentManager::Options options = libraryOptions();
    options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("revisions"));
    DocumentManager library(std::move(options));
    // Declared after the library it refers to, so it is destroyed first.
    LibraryDocumentBinding document(library);
    EXPECT_FALSE(document.history());
    EXPECT_FALSE(test::awaitResult(document.exportSubmissionDocX()));

    library.createNewDocument(QStringLiteral("Salt Road"));
    document.commitEdit(AttributedString(QStringLiteral("It was a dark night on the salt road.")), nullptr);
    EXPECT_TRUE(library.hasUnsavedChanges());
    ASSERT_TRUE(test::awaitResult(library.openDocument().saveNow()));
    const auto history = document.history();
    ASSERT_TRUE(history && history->load && history->restore && history->loadRevisionText && history->preview
                && history->loadUsage);
    const auto entries = test::awaitResult(history->load());
    ASSERT_TRUE(entries) << entries.error().toStdString();
    // Stops the test here when there is no revision, since front() on an empty list is undefined.
    ASSERT_FALSE(entries->empty());
    const auto saved = test::awaitResult(history->loadRevisionText(entries->front().id));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, QStringLiteral("It was a dark night on the salt road."));

    const auto exported = test::awaitResult(document.exportSubmissionDocX());
    ASSERT_TRUE(exported) << exported.error().toStdString();
    EXPECT_TRUE(QFileInfo(*exported).isFile());
    // The wording is checked only when pandocPlainText() yields a text; otherwise the file's
    // existence is the whole check.
    if (const auto text = test::pandocPlainText(*exported, QStringLiteral("docx"))) {
        EXPECT_TRUE(text->contains(QStringLiteral("salt road")));
    }

    document.setActualPageCount(12);
    document.setZoomLevel(1.25);
    document.showError(QStringLiteral("The disk is full."));
    EXPECT_EQ(library.openDocument().actualPageCount(), 12);
    // 1.25 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(library.openDocument().zoomLevel(), 1.25);
    EXPECT_TRUE(library.showError());
    EXPECT_EQ(library.errorMessage(), QStringLiteral("The disk is full."));
}
