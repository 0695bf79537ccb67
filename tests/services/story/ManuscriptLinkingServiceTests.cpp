/*
 * Checks the service that keeps a stored Manuscript record for a writing document and files it
 * into a series. The document's id, as a key, links the two, and the record copies the title and
 * word count. Attaching first ensures that record exists, then gives it a place in the series;
 * moving and removing renumber the books. Most tests use the fixture's store, while the refused
 * save needs a database file of its own.
 */
#include "services/story/ManuscriptLinkingService.h"

#include "StoryTestSupport.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingDocument.h"
#include "models/writing/WritingSeries.h"
#include "platform/text/WordCount.h"
#include "support/StoreFile.h"

#include <QTemporaryDir>

using namespace mirefell;
using namespace mirefell::story;
using namespace mirefell::test;

namespace manuscript_linking_service_tests {

using L = ManuscriptLinkingService;

class ManuscriptLinkingTest : public StoryStoreTest {
protected:
    // The document is a plain value outside the store. Nothing is recorded for it until the
    // service is asked to make a manuscript.
    WritingDocument document(const QString& title, const QString& text = QString())
    {
        return WritingDocument(AttributedString(text), title);
    }
    // Lists the stored order numbers in reading order. A book without a number shows as -1, so a
    // gap in the numbering data fails the comparison instead of going unnoticed.
    std::vector<qint64> orders(WritingSeries& series)
    {
        std::vector<qint64> list;
        for (const auto* m : series.orderedManuscripts())
            list.push_back(m->seriesOrder().value_or(-1));
        return list;
    }
    std::vector<QString> titles(WritingSeries& series)
    {
        std::vector<QString> list;
        for (const auto* m : series.orderedManuscripts())
            list.push_back(m->title());
        return list;
    }
};

TEST_F(ManuscriptLinkingTest, EnsuresAndRefreshesManuscripts)
{
    EXPECT_EQ(L::wordCount("  three   words\nhere "), 3);
    EXPECT_EQ(L::wordCount(""), 0);

    auto doc = document("Draft", "one two");
    const auto made = L::ensureManuscriptExists(doc, context());
    ASSERT_TRUE(made);
    // The link is textual, so its spelling matters: the UUID in upper case and without braces.
    EXPECT_EQ((*made)->documentId(), doc.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ((*made)->currentWordCount(), 2);
    EXPECT_FALSE((*made)->series());
    // The service has saved the new record itself; the caller has nothing left to commit.
    EXPECT_FALSE(context().hasChanges());

    // The same document given twice yields one entry, and the record made above is reused.
    const auto twice = L::ensureManuscriptsExist({&doc, &doc}, context());
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->size(), 1u);
    EXPECT_EQ(context().fetch<Manuscript>()->size(), 1u);

    // Syncing updates a record that already exists. For a document without one it succeeds and
    // does nothing.
    auto loose = document("Loose");
    ASSERT_TRUE(L::syncLinkedManuscriptMetadata(loose, context()));
    EXPECT_EQ(context().fetch<Manuscript>()->size(), 1u); // nothing created
    doc.title = "Renamed";
    ASSERT_TRUE(L::syncLinkedManuscriptMetadata(doc, context()));
    EXPECT_EQ((*made)->title(), "Renamed");
}

TEST_F(ManuscriptLinkingTest, CountsWordsByTheSystemsOneRule)
{
    // A combining mark after a space joins the space's character, so it starts no word of its
    // own: the workspace, the header totals and the book rows all read 1 here.
    const QString texts[] = {QStringLiteral("a \u0301b"), QStringLiteral("x\u2028y\u00A0z"), QStringLiteral("🙂 🙂")};
    for (const QString& text : texts)
        EXPECT_EQ(L::wordCount(text), wordcount::textStats(text).wordCount) << text.toStdString();
    EXPECT_EQ(L::wordCount(QStringLiteral("a \u0301b")), 1);

    // The stored count follows the same rule: the space carries the accent and no longer
    // separates, leaving one word.
    auto doc = document("Draft", QStringLiteral("one \u0301two"));
    const auto made = L::ensureManuscriptExists(doc, context());
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)->currentWordCount(), 1);
}

TEST_F(ManuscriptLinkingTest, AttachesMovesAndRemovesBooksKeepingTheOrderConsecutive)
{
    auto* series = context().create<WritingSeries>("Saga");
    auto first = document("One");
    const auto attached = L::attach(first, *series, context());
    ASSERT_TRUE(attached);
    EXPECT_EQ((*attached)->seriesOrder(), 1);
    EXPECT_EQ((*attached)->seriesId(), series->id());

    // Books at 1, 2 and 5: the next one comes sixth; one that has an order keeps it.
    auto two = document("Two");
    // Attaching gives this book 3; the statement that attaches it then overwrites that with 5 to
    // leave a gap.
    auto five = document("Five");
    L::attach(two, *series, context());
    (*L::attach(five, *series, context()))->seriesOrder = std::optional<qint64>(5);
    // The next number is the highest order plus one, 5 + 1 = 6. Counting the three books already
    // there would give 4.
    auto six = document("Six");
    EXPECT_EQ((*L::attach(six, *series, context()))->seriesOrder(), 6);
    EXPECT_EQ((*L::attach(five, *series, context()))->seriesOrder(), 5);

    Manuscript* book = *L::manuscript(L::documentKey(six), context());
    // The target is a zero-based index, clamped to the list, so -3 means the front. Renumbering
    // starts at 1 and closes the gap: 1, 2, 5, 6 become 1, 2, 3, 4.
    ASSERT_TRUE(L::move(*book, *series, -3, context()));
    EXPECT_EQ(titles(*series), (std::vector<QString>{"Six", "One", "Two", "Five"}));
    EXPECT_EQ(orders(*series), (std::vector<qint64>{1, 2, 3, 4}));
    ASSERT_TRUE(L::move(*book, *series, 99, context()));
    EXPECT_EQ(titles(*series).back(), "Six");
    EXPECT_FALSE(context().hasChanges());
    // This pending edit acts as a probe. A save would commit it along with the move, so changes
    // still being pending afterwards proves that none took place.
    series->title = "Unsaved edit";
    ASSERT_TRUE(L::move(*book, *series, 3, context())); // already there: nothing saved
    EXPECT_TRUE(context().hasChanges());
    ASSERT_TRUE(context().save());

    // Removal clears the book's relation, series id and order together, and the three books left
    // are numbered from 1 again.
    ASSERT_TRUE(L::remove(*book, *series, context()));
    EXPECT_EQ(orders(*series), (std::vector<qint64>{1, 2, 3}));
    EXPECT_FALSE(book->series());
    EXPECT_FALSE(book->seriesId());
    EXPECT_FALSE(book->seriesOrder());
    EXPECT_EQ(*L::series(L::documentKey(first), context()), series);
}

// Attaching saves the document's book before it joins the series: when the file refuses the
// attachment, the book record is stored all the same, outside the series.
TEST(ManuscriptLinkingRefusedSave, TheEnsuredBookIsSavedBeforeTheAttachmentIsRefused)
{
    QTemporaryDir root;
    const QString path = root.filePath("store.sqlite");
    auto container = openModelStore(path);
    ASSERT_TRUE(container);
    store::ModelContext& context = container->mainContext();
    auto* series = context.create<WritingSeries>("Saga");
    // The series has to be in the file before the trigger is installed, so that attaching a book
    // later updates an existing row.
    ASSERT_TRUE(context.save());
    // The trigger fires on updates of series rows and leaves inserts into other tables alone. The
    // manuscript can therefore be stored while the save that links it to the series fails.
    ASSERT_TRUE(execOnStoreFile(path,
        "CREATE TRIGGER refuseSeries BEFORE UPDATE ON WritingSeries BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));

    const WritingDocument book(AttributedString("Three words here"), "Book One");
    EXPECT_FALSE(L::attach(book, *series, context));

    // A second container reads what reached the file, whereas the first context may still hold
    // objects from the failed attachment.
    auto reopened = openModelStore(path);
    const auto stored = fetchAll<Manuscript>(reopened->mainContext());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->documentId(), L::documentKey(book));
    EXPECT_EQ(stored[0]->title(), "Book One");
    EXPECT_EQ(stored[0]->currentWordCount(), 3);
    EXPECT_FALSE(stored[0]->seriesId());
    EXPECT_FALSE(stored[0]->seriesOrder());
}

} // namespace manuscript_linking_service_tests

using namespace manuscript_linking_service_tests;
