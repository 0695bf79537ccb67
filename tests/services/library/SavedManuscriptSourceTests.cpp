/*
 * Checks what the library answers about a saved document's file: its word count, bytes and content
 * hash, and whether an indexed manuscript or a citation still agrees with it. The fixture writes a
 * real file, and source() builds the object under test over callbacks that read the fixture's
 * flags. A test sets flags or changes the file on disk, asks again and compares. Answers about the
 * file have two layers: a result that can be an error, and inside it an optional that is empty
 * when there is no saved state to offer.
 */
#include "services/library/SavedManuscriptSource.h"

#include "models/writing/WritingDocument.h"
#include "platform/FileCoordinator.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirefell;

namespace saved_manuscript_source_tests {

// A saved document in a local library folder, and a library state the test sets by hand.
class SavedSourceTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        QDir().mkpath(local());
        document = WritingDocument(AttributedString(QStringLiteral("one two three")), QStringLiteral("Saved"));
        // Set before the path is asked for, because a plain-text document's file ends in .txt.
        document.originalFormat = DocumentFormat::plainText;
        test::writeFile(folders.documentFile(document), "one two three");
    }

    // The callbacks capture the fixture and read its flags when they are called, so a test can
    // flip a flag after building the source and the same source sees it. The source must not
    // outlive the fixture.
    SavedManuscriptSource source()
    {
        SavedManuscriptSource::LibraryState state;
        state.savedEntry = [this](const QUuid& id, bool includeRecents) -> std::optional<WritingDocument> {
            // With recentOnly set, the entry is found only by a caller that includes recents.
            if (id != document.id || (recentOnly && !includeRecents))
                return std::nullopt;
            return document;
        };
        state.isRestoringRevision = [this] { return restoring; };
        state.openDraft = [this](const QUuid& id) -> std::optional<SavedManuscriptSource::LibraryState::OpenDraft> {
            // No draft is reported while open is false, so unsavedEdits has no effect on its own.
            if (!open || id != document.id)
                return std::nullopt;
            return SavedManuscriptSource::LibraryState::OpenDraft{document.lastModified, unsavedEdits};
        };
        return SavedManuscriptSource(folders, files, entries, state);
    }

    // Initialised before SetUp runs, so local() and settings must be ready once the base class is
    // constructed.
    LibraryStorageFolders folders{{false, local(), std::nullopt}, *settings};
    LibraryFiles files{FileCoordinator::shared()};
    DocumentEntries entries;
    WritingDocument document;
    bool restoring = false;
    bool open = false;
    bool unsavedEdits = false;
    bool recentOnly = false;
};

} // namespace saved_manuscript_source_tests

using namespace saved_manuscript_source_tests;

TEST_F(SavedSourceTest, OffersTheSavedFileOnlyWhileNoEditOrRestoreIsPending)
{
    auto saved = source();
    const auto count = test::awaitResult(saved.savedManuscriptWordCount(document.id));
    ASSERT_TRUE(count && *count);
    EXPECT_EQ(**count, 3);
    const QString hash = LibraryFiles::contentHash("one two three");
    const IndexedManuscript manuscript{document.id, hash, document.lastModified, document.title};
    EXPECT_TRUE(QCoro::waitFor(saved.matchesSeriesSource(manuscript)));

    // Unsaved edits of the open document: the file no longer says what is on screen.
    open = unsavedEdits = true;
    // The file and its hash are unchanged here; the unsaved draft alone turns the match into a
    // mismatch.
    EXPECT_FALSE(QCoro::waitFor(saved.matchesSeriesSource(manuscript)));
    SeriesPassageCitation citation;
    citation.documentID = Uuid::canonical(document.id);
    citation.fingerprint = hash;
    // The fingerprint equals the file's hash, yet the answer is unavailable, because the file
    // cannot speak for the edited text.
    EXPECT_EQ(test::awaitResult(saved.resolveSeriesCitation(citation)), SeriesCitationResolution::unavailable());

    // A restore under way: nothing is counted.
    open = unsavedEdits = false;
    restoring = true;
    const auto during = test::awaitResult(saved.savedManuscriptWordCount(document.id));
    ASSERT_TRUE(during);
    // The outer result succeeds and the inner optional is empty: a restore is not an error.
    EXPECT_FALSE(*during);

    // A cancelled read answers cancelled; a document without a file has no saved state.
    restoring = false;
    // The restore flag is cleared first, so the answers below come from the cancellation and the
    // absent file. The token is already cancelled when the read begins.
    auto token = std::make_shared<CancelFlag>();
    token->cancelled = true;
    const auto cancelled = test::awaitResult(saved.savedManuscriptBytes(document, token));
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.error().isCancellation());
    WritingDocument unsavedDraft(AttributedString(QStringLiteral("x")), QStringLiteral("New"));
    const auto none = test::awaitResult(saved.savedManuscriptBytes(unsavedDraft));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST_F(SavedSourceTest, HashOfTheSavedFileFollowsEveryChangeEvenAtTheSameSizeAndDate)
{
    auto saved = source();
    const QString path = folders.documentFile(document);
    // EXPECT is used because ASSERT returns void and would not compile in a lambda that returns a
    // string. After a failure the lambda returns a null string instead of dereferencing an empty
    // result.
    const auto fingerprint = [&] {
        const auto result = test::awaitResult(saved.savedManuscriptFingerprint(document));
        EXPECT_TRUE(result && *result);
        return result && *result ? **result : QString();
    };
    EXPECT_EQ(fingerprint(), LibraryFiles::contentHash("one two three"));
    EXPECT_EQ(fingerprint(), LibraryFiles::contentHash("one two three")); // unchanged: the hash kept

    // Written over in place at the same size, its modification date put back.
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        // ReadWrite does not truncate, so the 13 new bytes replace the 13 old ones in the same
        // file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("one two thrEE"), 13);
        // Flushed before the date is put back; bytes still buffered would be written on close and
        // move the date again.
        file.flush();
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(fingerprint(), LibraryFiles::contentHash("one two thrEE"));
    // Only the hash is out of date here; id, date and title still agree, so the mismatch must come
    // from the content.
    const IndexedManuscript before{document.id, LibraryFiles::contentHash("one two three"), document.lastModified,
                                   document.title};
    EXPECT_FALSE(QCoro::waitFor(saved.matchesSeriesSource(before)));

    // Replaced by another file of the same size.
    test::writeFile(path, "one two four!");
    // Again 13 bytes, but this time the modification date is not put back.
    EXPECT_EQ(fingerprint(), LibraryFiles::contentHash("one two four!"));

    // Gone: no saved state.
    ASSERT_TRUE(QFile::remove(path));
    // A missing file is a successful answer with nothing in it, not an error.
    const auto none = test::awaitResult(saved.savedManuscriptFingerprint(document));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}
