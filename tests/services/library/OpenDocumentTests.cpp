#include "services/library/OpenDocument.h"

#include "services/library/DocumentManager.h"
#include "services/library/WriteTurnGate.h"
#include "support/LibraryTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace open_document_tests {

// An open document on a library whose writes the test controls: each write is recorded, waits
// for the gate when `holdWrites` is set, and may answer with the fields `persistedFormat` gives.
class OpenDocumentTest : public test::LibraryTest {
protected:
    void SetUp() override
    {
        DocumentManager::Options options = libraryOptions();
        options.persistenceOverride = [this](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> {
            written << d.content.string();
            if (holdWrites)
                co_await qCoro(&gate, &WriteTurnGate::opened);
            if (persistedFormat)
                d.originalFormat = *persistedFormat;
            if (persistedAs)
                persistedAs(d);
            co_return d;
        };
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        open = std::make_unique<OpenDocument>(OpenDocument::Services{
            &library->writer(), &library->documentSaveAs(), &clock, [this] { return library->autoSaveEnabled(); },
            [this] { return library->autoSaveInterval(); },
            [this](const QUuid& id) { return library->documentEntries().isDeleted(id); }, {}});
    }

    void type(const QString& text)
    {
        open->setContent(AttributedString(text), &editor);
        open->markModified();
    }

    QObject editor; // stands for the editor that types
    WriteTurnGate gate;
    bool holdWrites = false;
    std::optional<DocumentFormat> persistedFormat;
    std::function<void(WritingDocument&)> persistedAs; // the fields a write gives the document
    QStringList written;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<OpenDocument> open;
};

} // namespace open_document_tests

using namespace open_document_tests;

// The two signals: typing reports the text once with its origin and leaves the fields alone; a
// save that only writes reports neither; a rename is metadata only; another document is both.
TEST_F(OpenDocumentTest, TextAndFieldsAreReportedApartAndASaveEchoesNothing)
{
    open->replace(WritingDocument(AttributedString(QStringLiteral("One")), QStringLiteral("Draft")));
    std::vector<const QObject*> contents; // the origin of each reported change
    QObject::connect(open.get(), &OpenDocument::contentsChanged, [&](const QObject* origin) { contents.push_back(origin); });
    QSignalSpy metadata(open.get(), &OpenDocument::metadataChanged);

    type(QStringLiteral("One two"));
    ASSERT_EQ(contents, std::vector<const QObject*>{&editor});
    EXPECT_EQ(metadata.count(), 0);
    EXPECT_EQ(open->editRevision(), 1u);

    ASSERT_TRUE(QCoro::waitFor(open->save()));
    EXPECT_EQ(written, QStringList{QStringLiteral("One two")});
    EXPECT_EQ(contents.size(), 1u);
    EXPECT_EQ(metadata.count(), 0);
    EXPECT_EQ(open->saveStatus(), SaveStatus::saved);

    open->edit([](WritingDocument& d) { d.title = QStringLiteral("Renamed"); });
    EXPECT_EQ(contents.size(), 1u);
    EXPECT_EQ(metadata.count(), 1);

    open->replace(WritingDocument(AttributedString(QStringLiteral("Other")), QStringLiteral("Other")));
    EXPECT_EQ(contents, (std::vector<const QObject*>{&editor, nullptr}));
    EXPECT_EQ(metadata.count(), 2);
}

// The content revision moves with the text alone, and each report carries the revision it made:
// a text handed over again unchanged is no edit (nothing reported, nothing to save), while a
// change back to an earlier text is one, as is a restore or another document.
TEST_F(OpenDocumentTest, TheContentRevisionCountsTextChangesOnlyAndEachReportCarriesIt)
{
    open->replace(WritingDocument(AttributedString(QStringLiteral("One")), QStringLiteral("Draft")));
    std::vector<std::pair<const QObject*, quint64>> reports;
    QObject::connect(open.get(), &OpenDocument::contentsChanged,
                     [&](const QObject* origin, quint64 revision) { reports.emplace_back(origin, revision); });
    const quint64 opened = open->contentRevision();

    type(QStringLiteral("One two"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), std::make_pair(static_cast<const QObject*>(&editor), opened + 1));
    EXPECT_EQ(open->contentRevision(), opened + 1);

    // The same text again (typing taken back before the pause, handed over anyway).
    ASSERT_TRUE(QCoro::waitFor(open->save()));
    EXPECT_FALSE(open->setContent(AttributedString(QStringLiteral("One two")), &editor));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(open->contentRevision(), opened + 1);
    EXPECT_FALSE(open->hasUnsavedChanges());

    // Renaming and saving leave the revision; going back to the earlier text is a change.
    open->edit([](WritingDocument& d) { d.title = QStringLiteral("Renamed"); });
    EXPECT_EQ(open->contentRevision(), opened + 1);
    type(QStringLiteral("One"));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back().second, opened + 2);
    open->edit([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Edited")); });
    open->replace(WritingDocument(AttributedString(QStringLiteral("One")), QStringLiteral("Other")));
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[2], std::make_pair(static_cast<const QObject*>(nullptr), opened + 3));
    EXPECT_EQ(reports[3], std::make_pair(static_cast<const QObject*>(nullptr), opened + 4));
    EXPECT_EQ(open->contentRevision(), opened + 4);
}

// Typing during a write: the write keeps the format the library gave the file (a .doc is saved
// as RTF), the newer text is written by a second pass, and only then is the document saved.
TEST_F(OpenDocumentTest, TypingDuringAWriteIsWrittenByAnotherPassAndKeepsTheWrittenFormat)
{
    WritingDocument legacy(AttributedString(QStringLiteral("Old")), QStringLiteral("Legacy"));
    legacy.originalFormat = DocumentFormat::doc;
    open->replace(legacy);
    persistedFormat = DocumentFormat::rtf;
    type(QStringLiteral("Old words"));
    holdWrites = true;
    open->manualSave();
    ASSERT_TRUE(pumpUntil([&] { return written.size() == 1; }));
    type(QStringLiteral("Old words, newer"));
    holdWrites = false;
    emit gate.opened();
    ASSERT_TRUE(pumpUntil([&] { return open->saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(written, (QStringList{QStringLiteral("Old words"), QStringLiteral("Old words, newer")}));
    EXPECT_EQ(open->document()->originalFormat, DocumentFormat::rtf);
    EXPECT_FALSE(open->hasUnsavedChanges());
    EXPECT_FALSE(open->hasSaveTask());
}

// Typing during a write that gave the document another identity (a conflict copy): the open
// document takes the written file's id, title and location at once, keeps its newer text and
// its own format, and the next pass writes the newer text under the new id.
TEST_F(OpenDocumentTest, TypingDuringAWriteTakesTheWrittenIdentityAndLocationOnly)
{
    WritingDocument draft(AttributedString(QStringLiteral("Tide")), QStringLiteral("Harbor"));
    draft.originalFormat = DocumentFormat::markdown;
    open->replace(draft);
    const QUuid copyID = QUuid::createUuid();
    const QUrl elsewhere = QUrl::fromLocalFile(QStringLiteral("/tmp/Harbor copy.md"));
    persistedAs = [&](WritingDocument& d) {
        d.id = copyID;
        d.title = QStringLiteral("Harbor (Conflict copy)");
        d.originalFileURL = elsewhere;
        d.originalFormat = DocumentFormat::rtf;
    };
    type(QStringLiteral("Tide turns"));
    holdWrites = true;
    open->manualSave();
    ASSERT_TRUE(pumpUntil([&] { return written.size() == 1; }));
    type(QStringLiteral("Tide turns, late"));
    emit gate.opened();
    ASSERT_TRUE(pumpUntil([&] { return open->document()->id == copyID; }));
    EXPECT_EQ(open->document()->title, QStringLiteral("Harbor (Conflict copy)"));
    EXPECT_EQ(open->document()->originalFileURL, std::optional<QUrl>(elsewhere));
    EXPECT_EQ(open->document()->content.string(), QStringLiteral("Tide turns, late"));
    EXPECT_EQ(open->document()->originalFormat, DocumentFormat::markdown);
    EXPECT_TRUE(open->hasUnsavedChanges());

    holdWrites = false;
    ASSERT_TRUE(pumpUntil([&] { return written.size() == 2; }));
    emit gate.opened();
    ASSERT_TRUE(pumpUntil([&] { return open->saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(written.back(), QStringLiteral("Tide turns, late"));
}

// A document deleted from the library is never written again, and no failure is shown for it.
TEST_F(OpenDocumentTest, ADeletedDocumentIsNeverWritten)
{
    const WritingDocument created = library->createDocument(QStringLiteral("Doomed"), false);
    open->replace(created);
    QSignalSpy failures(open.get(), &OpenDocument::saveFailed);
    type(QStringLiteral("Words"));
    library->discardDeletedDocument(created.id);
    EXPECT_FALSE(QCoro::waitFor(open->save()));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(failures.count(), 0);
}

// Leaving the document: autosave on saves it; with autosave off the answer decides, and no
// answer at all keeps it open.
TEST_F(OpenDocumentTest, LeavingSavesOrAsksAsTheAutosaveSettingSays)
{
    struct Case {
        bool autosave;
        std::optional<OpenDocument::UnsavedChangesAnswer> answer;
        bool leaves;
        bool written;
    };
    using Answer = OpenDocument::UnsavedChangesAnswer;
    const Case cases[] = {
        {true, std::nullopt, true, true},  {false, Answer::save, true, true},
        {false, Answer::dontSave, true, false}, {false, Answer::cancel, false, false},
        {false, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        written.clear();
        library->setAutoSaveEnabled(c.autosave);
        open->replace(WritingDocument(AttributedString(QString()), QStringLiteral("Leaving")));
        type(QStringLiteral("Typed"));
        open->cancelPendingSave();
        std::function<Answer()> ask;
        if (c.answer)
            ask = [&] { return *c.answer; };
        EXPECT_EQ(QCoro::waitFor(open->settleBeforeLeaving(ask)), c.leaves);
        EXPECT_EQ(!written.isEmpty(), c.written);
        EXPECT_EQ(open->hasUnsavedChanges(), !c.leaves);
    }

    // No document left, the unsaved flag still set: with autosave off the author is still
    // asked, and each answer does its part ("Save" has nothing to write: it answers false and
    // the flag stays); with autosave on nothing is asked.
    const struct {
        bool autosave;
        Answer answer;
        bool leaves;
    } orphaned[] = {{false, Answer::cancel, false}, {false, Answer::dontSave, true},
                    {false, Answer::save, false}, {true, Answer::cancel, true}};
    for (const auto& c : orphaned) {
        library->setAutoSaveEnabled(c.autosave);
        open->replace(std::nullopt);
        open->setHasUnsavedChanges(true);
        int asked = 0;
        EXPECT_EQ(QCoro::waitFor(open->settleBeforeLeaving([&] { ++asked; return c.answer; })), c.leaves);
        EXPECT_EQ(asked, c.autosave ? 0 : 1);
        if (!c.autosave) {
            EXPECT_EQ(open->hasUnsavedChanges(), !c.leaves);
        }
    }
}

// "Saved" shows for two seconds and then gives way to the neutral status, unless the save is
// cancelled meanwhile (the document closed, switched or restored): a cancelled save sets no status.
TEST_F(OpenDocumentTest, TheSavedStatusEndsAfterTwoSecondsUnlessTheSaveIsCancelled)
{
    for (const bool cancelled : {false, true}) {
        open->replace(WritingDocument(AttributedString(QString()), QStringLiteral("Status")));
        type(QStringLiteral("Typed"));
        open->manualSave();
        ASSERT_TRUE(pumpUntil([&] { return open->saveStatus() == SaveStatus::saved; }));
        if (cancelled)
            open->cancelPendingSave();
        clock.advance(std::chrono::seconds(2));
        if (cancelled) {
            QCoreApplication::processEvents();
            EXPECT_EQ(open->saveStatus(), SaveStatus::saved);
        } else {
            EXPECT_TRUE(pumpUntil([&] { return open->saveStatus() == SaveStatus::idle; }));
        }
    }
}
