/*
 * Drives the part of the library that writes document snapshots to disk, and checks how it orders
 * writes, how it treats a file changed from outside and how it names a conflict copy. The ordering
 * test swaps the real write for a coroutine on the test clock, so the test itself decides when
 * each write ends. The conflict test saves real files through a library with its cloud folder on
 * and follows the author's text into the copy. The title test calls the naming function directly
 * with a fixed time.
 */
#include "services/library/DocumentManager.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/DocumentWriter.h"
#include "services/library/LibraryCloudFolder.h"

#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::pumpUntil;
using namespace std::chrono_literals;

namespace document_writer_tests {

class DocumentWriterTest : public test::LibraryTest {};

TEST_F(DocumentWriterTest, WritesOfOneDocumentTakeTurnsInOrder)
{
    std::vector<QString> order;
    DocumentManager::Options options;
    options.userDefaults = settings.get();
    options.localDocumentsDirectoryOverride = local();
    options.clock = &clock;
    // Takes the place of the real write and marks its start and end around a sleep on the test
    // clock. Two writes running at once would leave two starts side by side in the list.
    options.persistenceOverride = [&](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> {
        order.push_back(d.title + QStringLiteral(" start"));
        co_await clock.sleep(100ms);
        order.push_back(d.title + QStringLiteral(" end"));
        co_return d;
    };
    DocumentManager library(std::move(options));
    WritingDocument first = textDocument(QStringLiteral("x"));
    first.title = QStringLiteral("A");
    // A copy keeps the id, which is what makes both snapshots writes of one document; the title
    // merely labels the marks.
    WritingDocument second = first;
    second.title = QStringLiteral("B");
    auto a = library.writer().persistDocumentSnapshot(first);
    auto b = library.writer().persistDocumentSnapshot(second);
    // The count takes in the write that is still waiting for its turn, not just the one that is
    // running.
    EXPECT_EQ(library.documentEntries()[first.id].activeWrites, 2);
    clock.advance(100ms);
    // The third mark is B's start. The clock may move on only once B has begun its sleep; moved
    // earlier, the second 100 ms would pass without B and its sleep would not end.
    ASSERT_TRUE(pumpUntil([&] { return order.size() >= 3; }));
    clock.advance(100ms);
    EXPECT_TRUE(pumpUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<QString>{"A start", "A end", "B start", "B end"}));
    EXPECT_EQ(library.documentEntries()[first.id].activeWrites, 0);
}

TEST_F(DocumentWriterTest, FileChangedOnAnotherComputerBecomesAConflictCopy)
{
    auto library = make(true);
    const auto saved = savedDocument(*library, QStringLiteral("Mine"));
    const QString path = library->storageFolders().documentFile(saved);
    WritingDocument theirs = saved;
    theirs.content = AttributedString(QStringLiteral("Theirs"));
    test::writeFile(path, *theirs.serializeContent());

    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Mine, edited")); });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_EQ(fileText(path), QStringLiteral("Theirs"));
    const auto& current = *library->currentDocument();
    EXPECT_NE(current.id, saved.id);
    EXPECT_TRUE(current.title.startsWith(QStringLiteral("Draft (Conflict copy - ")));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(current)), QStringLiteral("Mine, edited"));
    bool listedTheirs = false;
    for (const auto& d : library->documentCatalog())
        listedTheirs = listedTheirs || (d.id == saved.id && d.content.string() == QStringLiteral("Theirs"));
    EXPECT_TRUE(listedTheirs);
}

// The conflict copy's title: the trimmed title (or "Untitled"), the device name and the time
// written in the author's own locale, digits included.
TEST_F(DocumentWriterTest, TheConflictCopyTitleWritesTheTimeInTheAuthorsLocale)
{
    const QLocale before;
    // The time is built in the machine's own zone, so the title reads 14.05 wherever the test
    // runs.
    const QDateTime at(QDate(2026, 3, 3), QTime(14, 5), QTimeZone::systemTimeZone());
    const QString device = LibraryCloudFolder::currentDeviceName();
    EXPECT_EQ(DocumentWriter::conflictCopyTitle(QStringLiteral("Chapter One "), at),
              QStringLiteral("Chapter One (Conflict copy - ") + device + QStringLiteral(" 2026-03-03 14.05)"));
    EXPECT_TRUE(DocumentWriter::conflictCopyTitle(QStringLiteral(" \n "), at)
                    .startsWith(QStringLiteral("Untitled (Conflict copy - ")));
    // The default locale belongs to the whole process, so it is put back right after the one call
    // that needs it, before the check.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString arabic = DocumentWriter::conflictCopyTitle(QStringLiteral("Chapter One"), at);
    QLocale::setDefault(before);
    // Arabic-Indic digits: "٢٠٢٦-٠٣-٠٣ ١٤.٠٥".
    EXPECT_TRUE(arabic.endsWith(QString::fromUtf8(" \u0662\u0660\u0662\u0666-\u0660\u0663-\u0660\u0663 "
                                                  "\u0661\u0664.\u0660\u0665)")))
        << arabic.toStdString();
}

} // namespace document_writer_tests

using namespace document_writer_tests;
