// A plain-text document keeps its manual page breaks from one session to the next: the file
// holds each break as a marker line, and the library reads it back as a break.

#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryStorageFolders.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace plain_text_document_tests {

class PlainTextDocument : public test::LibraryTest {};

TEST_F(PlainTextDocument, PageBreaksSurviveASaveAndTheNextStart)
{
    const QString text = QStringLiteral("Chapter one.\fChapter two.\f\fChapter four.");
    WritingDocument saved;
    QString path;
    {
        auto library = make();
        saved = savedDocument(*library, text, DocumentFormat::plainText);
        path = library->storageFolders().documentFile(saved);
    }
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt")));
    EXPECT_EQ(test::readFile(path),
              "Chapter one.\n<!-- mirefell: page-break -->\nChapter two.\n<!-- mirefell: page-break -->\n"
              "\n<!-- mirefell: page-break -->\nChapter four.");

    auto library = make();
    const auto reopened = library->document(Uuid::canonical(saved.id));
    ASSERT_TRUE(reopened && reopened->isContentLoaded());
    EXPECT_EQ(reopened->content.string(), text);
    library->openDocument(*reopened);
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->content.string(), text);
}

} // namespace plain_text_document_tests
