/*
 * Drives the import entry from a list of chosen files to its outcome: an open document, posted
 * commands or a failure message. The fixture collects commands and messages in posted and failures
 * in the order they arrive, and import() waits for the asynchronous result before the checks run.
 * With a series pending, its attachment is announced before the navigation to the new document. A
 * refused import opens nothing, yet it still clears the pending series. The unsaved-changes prompt
 * is fixed to cancel, so a modified document cannot be left.
 */
#include "viewmodels/FileImportEntry.h"

#include "platform/Uuid.h"
#include "platform/docx/ZipPackage.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/LibraryViewState.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace mirefell;

namespace file_import_entry_tests {

class FileImportEntryTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        DocumentManager::Options options = libraryOptions();
        // Cancel keeps a test from waiting for an answer and makes a modified document block the
        // import, which the last test relies on.
        options.unsavedChangesPrompt = [] { return DocumentManager::UnsavedChangesAnswer::cancel; };
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        // This has to exist before a test calls LibraryViewState::of, which finds the state
        // through the library.
        new LibraryViewState(*library); // the screens' shared state, as the application attaches it
        entry = std::make_unique<FileImportEntry>(*library, commands);
        // Both observers append to the same list, so posted also shows which of the two commands
        // came first.
        commands.observe(CommandNames::navigateTo, &commands, [this](const CommandNotification& n) { posted << n; });
        commands.observe(CommandNames::attachDocumentToSeries, &commands,
                         [this](const CommandNotification& n) { posted << n; });
        QObject::connect(entry.get(), &FileImportEntry::importFailed,
                         [this](const QString& message) { failures << message; });
    }

    // The QFile closes as it goes out of scope, so the bytes are on disk before an import reads
    // the returned path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    bool import(const QStringList& files) { return test::awaitResult(entry->handleFileImport(files)); }

    // Members are destroyed in reverse order, so the entry goes before the library and the command
    // center it was built with.
    CommandCenter commands;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<FileImportEntry> entry;
    QList<CommandNotification> posted;
    QStringList failures;
};

} // namespace file_import_entry_tests

using namespace file_import_entry_tests;

TEST_F(FileImportEntryTest, ImportsEachFormatOpensItAndShowsItsWorkspace)
{
    // The DOCX sample comes from the exporter, which makes that case a round trip: the text is
    // exported, imported and looked for again.
    WritingDocument source(AttributedString(QStringLiteral("Docx body text")), QStringLiteral("ignored"));
    const auto docx = source.exportAsDocX();
    ASSERT_TRUE(docx);
    struct Case {
        QString name;
        QByteArray bytes;
        // Text the imported content must contain once markup is gone: "Some *marked* text" has to
        // arrive as "Some marked text".
        QString text;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Plain.txt"), "Plain body text\n", QStringLiteral("Plain body text")},
        {QStringLiteral("Notes.md"), "Some *marked* text\n", QStringLiteral("Some marked text")},
        {QStringLiteral("Page.html"), "<html><body><p>Html body text</p></body></html>", QStringLiteral("Html body text")},
        {QStringLiteral("Rich.rtf"), "{\\rtf1\\ansi Rtf body text\\par}", QStringLiteral("Rtf body text")},
        {QStringLiteral("Word.docx"), *docx, QStringLiteral("Docx body text")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared per case, so the size of one below proves a single navigation and no attachment,
        // since no series is pending here.
        posted.clear();
        // From the second case on, the import replaces the document opened by the case before. As
        // the prompt answers cancel, this works only if that document has no unsaved changes.
        ASSERT_TRUE(import({write(c.name, c.bytes)})) << failures.join(u'\n').toStdString();
        const auto& current = library->currentDocument();
        ASSERT_TRUE(current);
        EXPECT_TRUE(current->content.string().contains(c.text)) << current->content.string().toStdString();
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted[0].name, CommandNames::navigateTo);
        // The destination travels as a named value of the command, not as its object.
        EXPECT_FALSE(posted[0].object.isValid());
        const auto destination = NavigationDestination::fromVariant(posted[0].value(QStringLiteral("destination")));
        ASSERT_TRUE(destination);
        EXPECT_EQ(*destination, NavigationDestination::manuscriptWorkspace(Uuid::canonical(current->id)));
    }
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(entry->isImporting());
}

TEST_F(FileImportEntryTest, AttachesToThePendingSeriesThenClearsIt)
{
    LibraryViewState::of(*library)->pendingSeriesAttachmentID = QStringLiteral("SERIES-1");
    ASSERT_TRUE(import({write(QStringLiteral("Chapter.txt"), "Text")}));
    // The order matters as well as the number: the attachment comes first, then the navigation.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0].name, CommandNames::attachDocumentToSeries);
    EXPECT_EQ(posted[0].value(QStringLiteral("seriesID")).toString(), QStringLiteral("SERIES-1"));
    EXPECT_EQ(posted[0].value(QStringLiteral("documentID")).toString(), Uuid::canonical(library->currentDocument()->id));
    EXPECT_EQ(posted[1].name, CommandNames::navigateTo);
    // If the ID stayed set, the next import would join the same series too.
    EXPECT_FALSE(LibraryViewState::of(*library)->pendingSeriesAttachmentID);
}

TEST_F(FileImportEntryTest, FailuresSayWhyStoreNothingAndClearThePendingSeries)
{
    // A file far larger than any reader takes is refused before it is read (a sparse file).
    const QString huge = write(QStringLiteral("Huge.txt"), "x");
    // A well-formed archive with an ePUB's parts and no Word document part, so it opens as a ZIP
    // but has no content for the DOCX reader.
    const QByteArray epub = *ZipWriter::write({{QStringLiteral("mimetype"), "application/epub+zip"},
                                               {QStringLiteral("META-INF/container.xml"), "<container/>"},
                                               {QStringLiteral("OEBPS/chapter.xhtml"), "<html>It was night.</html>"}});
    // One byte over the limit, the smallest size that must be refused. Growing the file by resize
    // avoids writing that much data.
    QFile(huge).resize(FileImportEntry::maximumFileBytes + 1);
    struct Case {
        QStringList files;
        QString message; // empty: no alert
    };
    const std::vector<Case> cases{
        {{}, QString()}, // the dialog was cancelled
        {{huge}, QStringLiteral("Failed to import document: The file “Huge.txt” is")},
        {{root.filePath(QStringLiteral("missing.rtf"))}, QStringLiteral("Failed to import document: The file “missing.rtf”")},
        {{root.path()}, QStringLiteral("Failed to import document: ")}, // a folder
        // Any ZIP archive, an ePUB book too, goes to the DOCX reader and gets its words.
        {{write(QStringLiteral("Book.epub"), epub)}, QStringLiteral("The document content could not be found in the file.")},
        {{write(QStringLiteral("Book.docx"), epub)}, QStringLiteral("The document content could not be found in the file.")},
        // The DOCX reader's own words, without the prefix.
        {{write(QStringLiteral("Broken.docx"), "PK\x03\x04 not really a zip")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(u' ').toStdString());
        failures.clear();
        posted.clear();
        // Set again for each case because the failure before has cleared it.
        LibraryViewState::of(*library)->pendingSeriesAttachmentID = QStringLiteral("SERIES-1");
        EXPECT_FALSE(import(c.files));
        EXPECT_FALSE(LibraryViewState::of(*library)->pendingSeriesAttachmentID);
        EXPECT_TRUE(posted.isEmpty());
        EXPECT_FALSE(library->currentDocument());
        // A cancelled dialog gives an empty list: the import returns false and clears the series,
        // but nobody is told of an error.
        if (c.files.isEmpty()) {
            EXPECT_TRUE(failures.isEmpty());
        } else {
            ASSERT_EQ(failures.size(), 1);
            // Broken.docx has files but an empty message, so its wording is left open here and
            // checked after the loop.
            if (!c.message.isEmpty()) {
                EXPECT_TRUE(failures[0].startsWith(c.message)) << failures[0].toStdString();
            }
        }
    }
    EXPECT_FALSE(failures.isEmpty());
    // The loop clears failures at each start, so what is left comes from the last case,
    // Broken.docx. That case has to stay last in the table.
    EXPECT_FALSE(failures.last().startsWith(QStringLiteral("Failed to import document:"))) << failures.last().toStdString();
    EXPECT_TRUE(library->documentCatalog().empty());
}

TEST_F(FileImportEntryTest, StaysOnTheCurrentDocumentWhenItCannotBeLeft)
{
    library->createNewDocument(QStringLiteral("Open draft"));
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("unsaved words")); });
    // Marks the draft as having unsaved changes, so that leaving it raises the question.
    library->markDocumentModified();
    // The author cancels the question about unsaved changes.
    EXPECT_FALSE(import({write(QStringLiteral("Other.txt"), "Other")}));
    // A refusal by the user is not a failure: the draft stays open, no message is sent and no
    // command is posted.
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("Open draft"));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(posted.isEmpty());
}
