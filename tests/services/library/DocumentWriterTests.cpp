#include "services/library/DocumentManager.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/DocumentWriter.h"

#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"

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
    options.persistenceOverride = [&](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> {
        order.push_back(d.title + QStringLiteral(" start"));
        co_await clock.sleep(100ms);
        order.push_back(d.title + QStringLiteral(" end"));
        co_return d;
    };
    DocumentManager library(std::move(options));
    WritingDocument first = textDocument(QStringLiteral("x"));
    first.title = QStringLiteral("A");
    WritingDocument second = first;
    second.title = QStringLiteral("B");
    auto a = library.writer().persistDocumentSnapshot(first);
    auto b = library.writer().persistDocumentSnapshot(second);
    EXPECT_EQ(library.documentEntries()[first.id].activeWrites, 2);
    clock.advance(100ms);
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

} // namespace document_writer_tests

using namespace document_writer_tests;
