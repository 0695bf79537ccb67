// The library catalog of books and series, listing documents before their files are read, the
// copy of local drafts into the cloud folder, and the catalog refresh from storage.
#include "models/ModelSchema.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/text/RtfReader.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryFileSignatures.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/DocumentLibraryCatalogBuild.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include "platform/docx/DocXReader.h"

#include "support/LibraryTestSupport.h"
#include "services/library/LibraryDocumentExports.h"
#include "services/library/LibrarySaveAs.h"
#include "services/library/LibraryExporter.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

using namespace mirefell;
using mirefell::test::awaitResult;
using mirefell::test::pumpUntil;
using namespace std::chrono_literals;

namespace library_catalog_tests {



// The timing lines of the library's performance log, as written.
QStringList capturedLines;
// Message handler of the storage tests. It keeps the lines of the performance category and drops
// all other messages, so ordinary warnings do not appear while such a test runs. Qt takes a plain
// function here, which cannot carry state; that is why the lines are collected in a variable
// outside the fixture.
void captureLines(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QByteArray(context.category).endsWith("LargeManuscriptPerformance"))
        capturedLines << message;
}
// Counts over the lines collected since the list was last cleared. A test that wants the lines of
// one step has to clear the list just before it.
int linesStartingWith(const QString& prefix)
{
    int count = 0;
    for (const QString& line : capturedLines)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

// Small whole numbers make readable dates: at(100) is a hundred seconds after the start of 2001
// and earlier than at(200). Whole seconds of this size are exact in a double, so dates made here
// can be compared for equality.
QDateTime at(qint64 secondsSince2001)
{
    return json::fromReferenceSeconds(double(secondsSince2001));
}

// ---- the library catalog -------------------------------------------------------------------

class LibraryCatalogBuild : public ::testing::Test {
protected:
    // Each test gets a new store in memory. If it cannot be opened, the fatal failure here keeps
    // the test body from running with an empty container.
    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
    }
    store::ModelContext& context() { return container->mainContext(); }

    WritingSeries* series(const QString& title, qint64 updated)
    {
        auto* s = context().create<WritingSeries>(title);
        s->updatedAt = at(updated);
        return s;
    }
    // Places the manuscript by setting both the relation and the series id, so that the two agree.
    // The default edit date of 100 is later than the default document date of 50, which lets a
    // test see which of the two dates an item took. The position is set even when no series is
    // given.
    Manuscript* book(const QString& title, std::optional<QString> documentId, WritingSeries* in = nullptr,
                     std::optional<qint64> order = std::nullopt, qint64 edited = 100)
    {
        auto* m = context().create<Manuscript>(title);
        m->documentId = documentId;
        if (in) {
            m->series = in;
            m->seriesId = in->id();
        }
        m->seriesOrder = order;
        m->lastEditedAt = at(edited);
        return m;
    }
    static WritingDocument document(const QString& title, qint64 modified = 50)
    {
        WritingDocument d(AttributedString(QStringLiteral("text")), title);
        d.lastModified = at(modified);
        return d;
    }
    // Asks the item for its title rather than the document, so the lists compared in the tests
    // show the title after any fallback to the manuscript.
    static QStringList titles(const std::vector<LibraryDocumentItem>& items)
    {
        QStringList result;
        for (const auto& item : items)
            result << item.title();
        return result;
    }

    // Has to outlive the raw series and manuscript pointers the helpers hand out, since those
    // objects are created in its main context.
    std::unique_ptr<store::ModelContainer> container;
};

// Puts the special cases of grouping into a single build, so the expected lists also show that the
// cases do not disturb one another. Each document or book below stands for one rule, and the title
// says which.
TEST_F(LibraryCatalogBuild, GroupsBooksBySeriesWithPlaceholdersAndOrders)
{
    auto* saga = series(QStringLiteral("saga"), 500);
    auto* empty = series(QStringLiteral("Beyond"), 500);
    auto* newest = series(QStringLiteral("Zephyr"), 900);
    // Exists in the store but is left out of the list of series given to the build. Its date of
    // 999 would put it first if the build looked for series on its own.
    auto* unlisted = series(QStringLiteral("Not given"), 999);

    const auto alone = document(QStringLiteral("Alone"), 300);
    const auto blank = document(QStringLiteral("   "), 10);
    const auto first = document(QStringLiteral("First"));
    const auto second = document(QStringLiteral("Second"));
    const auto unplaced1 = document(QStringLiteral("Unplaced b"));
    const auto unplaced2 = document(QStringLiteral("Unplaced a"));
    const auto orphan = document(QStringLiteral("Orphan"));
    const auto excludedDoc = document(QStringLiteral("Excluded but listed"), 5);
    const auto elsewhere = document(QStringLiteral("Elsewhere"));
    const auto unknownSeries = document(QStringLiteral("Unknown series"), 1);

    book(QStringLiteral("  Blank's book  "), Uuid::canonical(blank.id));
    book(QStringLiteral("Second"), Uuid::canonical(second.id), saga, 2, 100);
    book(QStringLiteral("First"), Uuid::canonical(first.id), saga, 1, 100);
    book(QStringLiteral("Unplaced b"), Uuid::canonical(unplaced1.id), saga, std::nullopt, 200);
    book(QStringLiteral("Unplaced a"), Uuid::canonical(unplaced2.id), saga, std::nullopt, 200);
    // This book belongs to a series object that is not given. The expected lists name it nowhere,
    // neither in a section nor among the standalone books, although its document is given.
    book(QStringLiteral("Elsewhere"), Uuid::canonical(elsewhere.id), unlisted, 1);
    auto* named = book(QStringLiteral("Unknown series"), Uuid::canonical(unknownSeries.id), nullptr, std::nullopt, 1);
    // Here just the id is set and there is no series object behind it. Unlike the book in the
    // series that is not given, this one does get listed, among the standalone books.
    named->seriesId = Uuid::make();
    const QString missingId = Uuid::make();
    // Of the four books put into the newest series this one alone gets a placeholder: it names a
    // well-formed id without a document. The others drop out because their id is excluded, is not
    // a UUID or is not there. A book with no series and no document gets no placeholder either.
    book(QStringLiteral("Placeholder"), missingId, newest, 1, 700);
    book(QStringLiteral("No series, no file"), Uuid::make());
    const QUuid deleted = QUuid::createUuid();
    book(QStringLiteral("Deleted"), Uuid::canonical(deleted), newest, 2);
    book(QStringLiteral("Not a uuid"), QStringLiteral("chapter-one"), newest, 3);
    book(QStringLiteral("No document"), std::nullopt, newest, 4);

    // The last argument holds the ids that must not come back as placeholders. It does not filter
    // the documents: "Deleted" has a manuscript and no document and so disappears, while "Excluded
    // but listed" is in the set too but stays, because its document is given.
    const auto catalog = buildDocumentLibraryCatalog(
        {alone, blank, first, second, unplaced1, unplaced2, orphan, excludedDoc, elsewhere, unknownSeries},
        context().fetch<Manuscript>().value(), {saga, empty, newest}, {deleted, excludedDoc.id});

    ASSERT_EQ(catalog.seriesSections.size(), 3u);
    // Sections run from the latest update to the earliest: 900 first, then the two series dated
    // 500, where the title decides.
    EXPECT_EQ(catalog.seriesSections[0].series, newest);
    EXPECT_EQ(catalog.seriesSections[1].series, empty); // equal dates: "Beyond" before "saga"
    EXPECT_EQ(catalog.seriesSections[2].series, saga);
    // A series without books keeps its section, so an author can still see it.
    EXPECT_TRUE(catalog.seriesSections[1].books.empty());
    EXPECT_EQ(catalog.seriesSections[2].id(), saga->id());

    ASSERT_EQ(catalog.seriesSections[0].books.size(), 1u);
    const auto& placeholder = catalog.seriesSections[0].books[0];
    EXPECT_EQ(placeholder.documentId(), missingId);
    EXPECT_EQ(placeholder.title(), QStringLiteral("Placeholder"));
    // With no document to ask, the placeholder takes the manuscript's edit date and has empty
    // content. Its format is RTF.
    EXPECT_EQ(placeholder.document.lastModified, at(700));
    EXPECT_TRUE(placeholder.document.content.isEmpty());
    EXPECT_EQ(placeholder.document.originalFormat, DocumentFormat::rtf);
    EXPECT_EQ(placeholder.seriesTitle(), QStringLiteral("Zephyr"));

    // Positions first; books without one after, the latest edit first, then by title.
    EXPECT_EQ(titles(catalog.seriesSections[2].books),
              (QStringList{"First", "Second", "Unplaced a", "Unplaced b"}));

    // Standalone: newest first; a blank title falls back to the manuscript's, trimmed.
    EXPECT_EQ(titles(catalog.standaloneBooks),
              (QStringList{"Alone", "Blank's book", "Orphan", "Excluded but listed", "Unknown series"}));
    // A document that no manuscript claims. Status and word count come back empty instead of as a
    // default value, and the date is the document's own.
    const auto& loner = catalog.standaloneBooks[0];
    EXPECT_FALSE(loner.manuscript);
    EXPECT_TRUE(loner.isStandalone());
    EXPECT_FALSE(loner.status());
    EXPECT_FALSE(loner.currentWordCount());
    EXPECT_EQ(loner.lastModified(), at(300));
    const auto& blankBook = catalog.standaloneBooks[1];
    // The same date decides the position in the list: with 100 the book stands before "Orphan" at
    // 50, while the document's own date of 10 would have put it behind.
    EXPECT_EQ(blankBook.lastModified(), at(100)); // the manuscript's edit, not the document's date
    EXPECT_EQ(blankBook.status(), ManuscriptStatus::drafting);
    // Naming a series that is not given: among the standalone books, yet not standalone.
    EXPECT_FALSE(catalog.standaloneBooks[4].isStandalone());
    EXPECT_EQ(catalog.standaloneBooks[4].seriesId(), named->seriesId());

    // The flat list is the sections in their order followed by the standalone books: one
    // placeholder, nothing from the empty series, four books of the saga and five standalone ones,
    // ten in all.
    EXPECT_EQ(titles(catalog.allBooks()),
              (QStringList{"Placeholder", "First", "Second", "Unplaced a", "Unplaced b", "Alone", "Blank's book",
                           "Orphan", "Excluded but listed", "Unknown series"}));

    // Without a manuscript a blank title stays as stored.
    const auto bare = buildDocumentLibraryCatalog({document(QStringLiteral("  "))}, {}, {}, {});
    EXPECT_EQ(bare.standaloneBooks[0].title(), QStringLiteral("  "));
    const auto none = buildDocumentLibraryCatalog({}, {}, {}, {});
    EXPECT_TRUE(none.seriesSections.empty() && none.standaloneBooks.empty());
}

// Two manuscripts may claim the same document, but the catalog must list it once. Each case builds
// such a pair and checks which manuscript the one item carries.
TEST_F(LibraryCatalogBuild, ChoosesOneManuscriptPerDocument)
{
    auto* saga = series(QStringLiteral("Saga"), 1);
    struct Case {
        const char* name;
        bool firstPlaced;
        qint64 firstEdited;
        bool laterPlaced;
        qint64 laterEdited;
        bool laterWins;
    };
    // A place in a series outweighs any edit date, so 100 in the series beats 900 outside it. The
    // dates are compared when both books are placed, and a tie leaves the first. When neither is
    // placed the first stays, even against a later edit.
    const Case cases[] = {
        {"placed beats unplaced, met later", false, 900, true, 100, true},
        {"placed beats unplaced, met first", true, 100, false, 900, false},
        {"both placed: the later edit", true, 100, true, 200, true},
        {"both placed, same edit: the first", true, 100, true, 100, false},
        {"neither placed: the first", false, 100, false, 900, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = document(QStringLiteral("Doc"));
        auto* a = book(QStringLiteral("A"), Uuid::canonical(doc.id), c.firstPlaced ? saga : nullptr, 1, c.firstEdited);
        auto* b = book(QStringLiteral("B"), Uuid::canonical(doc.id), c.laterPlaced ? saga : nullptr, 1, c.laterEdited);
        // `a` passed directly and again through its series counts once, in its first place.
        const auto catalog = buildDocumentLibraryCatalog({doc}, {a, b}, {saga}, {});
        ASSERT_EQ(catalog.allBooks().size(), 1u);
        EXPECT_EQ(catalog.allBooks()[0].manuscript, c.laterWins ? b : a);
        // Both books go before the next case. A placed one would stay in the saga, and as its
        // document is not given to the next build it would turn up there as a placeholder and
        // spoil the count of one.
        context().remove(a);
        context().remove(b);
    }
}

// The sidebar has its own order, by title instead of by date, with numbers compared by value.
// Plain text order would put "10" before "9". The update dates rise from 1 to 4, so the order by
// date is a different one and the two cannot be confused.
TEST_F(LibraryCatalogBuild, SidebarOrdersByTitleWithNumbersByValue)
{
    auto* nine = series(QStringLiteral("Saga 9"), 1);
    auto* ten = series(QStringLiteral("saga 10"), 2);
    auto* twinA = series(QStringLiteral("Twin"), 3);
    auto* twinB = series(QStringLiteral("Twin"), 4);
    const auto b10 = document(QStringLiteral("Book 10"));
    const auto b9 = document(QStringLiteral("Book 9"));
    const auto unordered = document(QStringLiteral("Aardvark"));
    // Both books hold position 1, so the title has to decide: "Book 9" goes before "Book 10",
    // although the manuscripts' titles x and y say the opposite. The book without a position stays
    // last even though "Aardvark" would lead by title.
    book(QStringLiteral("x"), Uuid::canonical(b10.id), nine, 1);
    book(QStringLiteral("y"), Uuid::canonical(b9.id), nine, 1);
    book(QStringLiteral("z"), Uuid::canonical(unordered.id), nine, std::nullopt);
    auto same1 = document(QStringLiteral("Same"), 1);
    auto same2 = document(QStringLiteral("same"), 2);
    auto other = document(QStringLiteral("Chapter 2"), 3);
    auto built = buildDocumentLibraryCatalog({b10, b9, unordered, same1, same2, other},
                                             context().fetch<Manuscript>().value(),
                                             {nine, ten, twinA, twinB}, {});
    // Returns a new, reordered catalog and leaves the one it is called on alone; the last checks
    // of this test rely on that.
    const auto sidebar = built.sidebarOrdered();
    std::vector<WritingSeries*> order;
    for (const auto& section : sidebar.seriesSections)
        order.push_back(section.series);
    // Two series with the same title are ordered by id. Ids differ from run to run, so the
    // expected order is worked out here rather than written down.
    WritingSeries* twins[2] = {twinA, twinB};
    if (twinB->id() < twinA->id())
        std::swap(twins[0], twins[1]);
    EXPECT_EQ(order, (std::vector<WritingSeries*>{nine, ten, twins[0], twins[1]}));
    EXPECT_EQ(titles(sidebar.seriesSections[0].books), (QStringList{"Book 9", "Book 10", "Aardvark"}));
    // The two titles differ in case alone, which counts as equal, so the document id decides. The
    // expected title is taken from whichever id sorts first in this run.
    const QString firstSame = Uuid::canonical(same1.id) < Uuid::canonical(same2.id)
                                  ? same1.title
                                  : same2.title;
    EXPECT_EQ(titles(sidebar.standaloneBooks).first(), QStringLiteral("Chapter 2"));
    EXPECT_EQ(titles(sidebar.standaloneBooks)[1], firstSame);
    // The built order is left as it was.
    EXPECT_EQ(titles(built.standaloneBooks).first(), QStringLiteral("Chapter 2"));
    // The twin updated last, at 4, still leads the built catalog, while the sidebar starts with
    // "Saga 9". This is the check that would notice sorting in place.
    EXPECT_EQ(built.seriesSections[0].series, twinB);
}

// ---- the library on disk -------------------------------------------------------------------

class LibraryStorage : public test::LibraryFolderTest {
protected:

    // The message handler belongs to the whole process and the list outlives a single test. So the
    // list is emptied here, and the handler found here is kept and put back at the end; otherwise
    // later tests would go on writing into the list.
    void SetUp() override
    {
        capturedLines.clear();
        previousHandler = qInstallMessageHandler(captureLines);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // Builds a library over the folders and settings of the fixture. Making a second one after the
    // first has been destroyed therefore plays the next start of the program, with the files and
    // stored lists the first one left behind. The tests close each library by ending a block.
    std::unique_ptr<DocumentManager> make(bool withCloud = false)
    {
        DocumentManager::Options options = libraryOptions(withCloud);
        return std::make_unique<DocumentManager>(std::move(options));
    }

    // Creates a document, gives it text and a format, and waits until it has been written. The
    // result is a copy of the open document after the save, so it remains usable once the library
    // is gone. The document also stays open in the library, which the conflict test builds on.
    WritingDocument save(DocumentManager& library, const QString& text, const QString& title = QStringLiteral("Draft"),
                         DocumentFormat format = DocumentFormat::rtf)
    {
        // With autosave off, the write waited for below is the one this helper asks for, and no
        // timed save comes in between.
        library.setAutoSaveEnabled(false);
        library.createDocument(title, true);
        library.editCurrentDocument([&](WritingDocument& d) {
            d.content = AttributedString(text);
            d.originalFormat = format;
        });
        library.markDocumentModified();
        EXPECT_TRUE(QCoro::waitFor(library.saveCurrentDocument(false)));
        return *library.currentDocument();
    }

    // Returns a pointer into the library's own list, or null when the id is not listed. A change
    // to the catalog may move or drop the entry, so tests look it up again or take a copy before
    // they go on.
    static const WritingDocument* listed(const DocumentManager& library, const QUuid& id)
    {
        for (const auto& d : library.documentCatalog())
            if (d.id == id)
                return &d;
        return nullptr;
    }

    // Reads the file as RTF straight from disk, past anything the library holds in memory. An
    // unreadable file gives a text no test expects, so the comparison fails and shows the cause.
    static QString fileText(const QString& path)
    {
        auto text = RtfReader::read(test::readFile(path));
        return text ? text->string() : QStringLiteral("<unreadable>");
    }

    // Ends the refresh that is waiting on the clock and waits until it has been handled.
    void finishRefresh(DocumentManager& library)
    {
        bool finished = false;
        // The connection is made before the clock moves, so a refresh that ends quickly cannot
        // slip by unseen.
        auto connection = QObject::connect(&library, &DocumentManager::catalogRefreshFinished,
                                           [&](quint64 generation) {
                                               // The generation is read when the signal arrives,
                                               // not beforehand. The end of an overtaken refresh
                                               // carries an older number and does not end the wait.
                                               finished = finished || generation == library.catalogStore().catalogRefreshGeneration();
                                           });
        clock.advance(500ms);
        EXPECT_TRUE(pumpUntil([&] { return finished; }));
        // The handler writes to a local variable by reference. Left connected, it would touch that
        // variable after this function has returned, at the next refresh.
        QObject::disconnect(connection);
    }

    // Lets the folder watch deliver what it saw, so it does not overtake a refresh under test.
    // A write queues its change for every watch before it returns, and the event loop reads all
    // ready watches in one pass: once a watch of our own has reported a file written now, the
    // library's watch has been handed every change written before it.
    void settle()
    {
        const QString folder = root.filePath(QStringLiteral("watch-echo"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The watch must exist before the file is written, since it reports changes and not what
        // is already in the folder. It looks at a folder of its own, so the echo does not schedule
        // a refresh in the library.
        QFileSystemWatcher echo({folder});
        bool reported = false;
        QObject::connect(&echo, &QFileSystemWatcher::directoryChanged, [&] { reported = true; });
        // The rising number gives each call a new file name. A folder watch reports files that
        // come and go, so writing to the same name again might report nothing and the wait would
        // run out.
        ASSERT_TRUE(test::writeFile(folder + u'/' + QString::number(++echoes), "echo"));
        EXPECT_TRUE(pumpUntil([&] { return reported; })) << "the watch of our own reported nothing";
    }
    int echoes = 0;

    QtMessageHandler previousHandler = nullptr;
};

// Three starts over the same folders. The first saves four documents, the second lists and
// remembers them, and the third must tell from the remembered state which files it can leave
// unread. The rest of the test then takes one unread entry through the operations that need its
// text.
TEST_F(LibraryStorage, UnchangedFilesAreListedWithoutReadingAndReadOnFirstUse)
{
    std::vector<WritingDocument> saved;
    std::map<QUuid, WritingDocument> firstListing;
    {
        auto library = make();
        saved.push_back(save(*library, QStringLiteral("Kept as it was"), QStringLiteral("Kept")));
        saved.push_back(save(*library, QStringLiteral("Before"), QStringLiteral("Rewritten")));
        saved.push_back(save(*library, QStringLiteral("Plain words"), QStringLiteral("Plain"), DocumentFormat::plainText));
        saved.push_back(save(*library, QStringLiteral("Gone soon"), QStringLiteral("Removed")));
    }
    // Files changed within the file system's last clock tick are never trusted (a change in
    // the same tick would leave the same times); let the saves age past it.
    QThread::msleep(120);
    { // the first start after the saves reads every file (several at once) and remembers them;
      // on a busy machine a save may have been remembered already, and its file is listed unread
        auto library = make();
        ASSERT_EQ(library->documentCatalog().size(), 4u);
        // The entries are copied because this library is closed before the third start, which
        // compares its dates with them.
        for (const auto& d : library->documentCatalog())
            firstListing.insert({d.id, d});
        for (const auto& d : saved) {
            const auto* entry = listed(*library, d.id);
            // Either way the entry must show the right words: from the text when the file was
            // read, from the stored preview when it was not.
            ASSERT_TRUE(entry);
            if (entry->isContentLoaded())
                EXPECT_EQ(entry->content.string().trimmed(), d.content.string());
            else
                EXPECT_EQ(libraryPreviewText(*entry), d.content.string());
        }
    }
    const QString base = local() + u'/';
    WritingDocument changed = saved[1];
    // "After!" has as many characters as "Before", so the length of the text gives no hint that
    // the file was rewritten.
    changed.content = AttributedString(QStringLiteral("After!"));
    ASSERT_TRUE(test::writeFile(base + Uuid::canonical(changed.id) + QStringLiteral(".rtf"), *changed.serializeContent()));
    ASSERT_TRUE(QFile::remove(base + Uuid::canonical(saved[3].id) + QStringLiteral(".rtf")));

    auto library = make();
    // The document whose file was removed still counts among the four. Its entry stays in the
    // catalog and is marked unavailable instead of being dropped.
    ASSERT_EQ(library->documentCatalog().size(), 4u);
    EXPECT_TRUE(library->documentEntries()[saved[3].id].unavailable); // read again, found missing
    const auto* kept = listed(*library, saved[0].id);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->isContentLoaded());
    EXPECT_EQ(kept->title, QStringLiteral("Kept"));
    EXPECT_EQ(kept->lastModified, firstListing.at(saved[0].id).lastModified); // as the read listed it
    EXPECT_EQ(libraryPreviewText(*kept), QStringLiteral("Kept as it was"));
    // The hash matches the bytes on disk although this library has not loaded the text: it was
    // carried over from an earlier start. The next save can thus still compare the file with what
    // the library knew.
    EXPECT_EQ(library->documentEntries().loadedContentHash(saved[0].id),
              LibraryFiles::contentHash(test::readFile(library->storageFolders().documentFile(saved[0]))));
    EXPECT_FALSE(listed(*library, saved[2].id)->isContentLoaded());
    const auto* rewritten = listed(*library, saved[1].id);
    ASSERT_TRUE(rewritten && rewritten->isContentLoaded());
    EXPECT_EQ(rewritten->content.string(), QStringLiteral("After!"));

    // An entry without its text is never written, and its stored preview survives a store.
    const WritingDocument unread = *kept;
    std::optional<DocumentManager::SaveResult> write;
    // The lambda is a temporary and the coroutine uses its captures while it runs. That works
    // because waitFor returns only when the coroutine has ended, and the temporary lives until the
    // end of the whole statement.
    QCoro::waitFor([&]() -> QCoro::Task<void> { write.emplace(co_await library->writer().persistDocumentSnapshot(unread)); }());
    ASSERT_TRUE(write);
    // The write reports failure and the file keeps its words. Had it gone through, the empty text
    // of the unread entry would have replaced the document.
    EXPECT_FALSE(*write);
    EXPECT_EQ(fileText(library->storageFolders().documentFile(unread)), QStringLiteral("Kept as it was"));
    library->renameDocument(unread, QStringLiteral("Kept, renamed"));
    // Changes to the stored lists are written after a pause. Flushing writes them now, so that the
    // settings read next already hold the rename.
    library->catalogStore().flushPendingStores();
    const auto stored = decodeCatalogRecords(settings->value<QByteArray>(QStringLiteral("documentCatalog"), {}));
    bool previewKept = false;
    for (const auto& record : stored.records)
        previewKept = previewKept || (record.id == unread.id && record.previewText == QStringLiteral("Kept as it was"));
    EXPECT_TRUE(previewKept);

    // Every road to the text reads it: lookup, duplicate, open.
    auto found = library->document(Uuid::canonical(saved[2].id));
    ASSERT_TRUE(found && found->isContentLoaded());
    EXPECT_EQ(found->content.string().trimmed(), QStringLiteral("Plain words"));
    EXPECT_TRUE(listed(*library, saved[2].id)->isContentLoaded());
    // The entry handed in has no text, so the words in the new file can only have come from
    // reading the original file.
    auto copy = QCoro::waitFor(library->duplicateDocument(unread));
    ASSERT_TRUE(copy);
    EXPECT_EQ(fileText(library->storageFolders().documentFile(*copy)), QStringLiteral("Kept as it was"));
    // The local copy must still be without text here; otherwise saving and exporting below would
    // not have to read the file and would prove nothing about it.
    ASSERT_FALSE(unread.isContentLoaded());
    const QString outside = root.filePath(QStringLiteral("outside-copy.rtf"));
    std::optional<DocumentManager::SaveResult> savedAs;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        savedAs.emplace(co_await library->documentSaveAs().saveDocumentToChosenFile(unread, outside, false));
    }());
    ASSERT_TRUE(savedAs && *savedAs);
    EXPECT_EQ(fileText(outside), QStringLiteral("Kept as it was"));
    std::optional<LibraryExporter::ExportResult> exported;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        exported.emplace(co_await library->exports().exportAsSubmissionDocX(unread, std::nullopt));
    }());
    ASSERT_TRUE(exported && *exported);
    // The outer optional says that the coroutine delivered a result, and the inner value is the
    // path of the exported file, hence the two steps.
    const auto submission = DocXReader::read(test::readFile(**exported));
    ASSERT_TRUE(submission);
    EXPECT_TRUE(submission->string().contains(QStringLiteral("Kept as it was")));
    library->openDocument(*listed(*library, unread.id));
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Kept as it was"));
    // The new title comes from the catalog while the text comes from the file, which was last
    // written under the old title. Opening has to bring the two together.
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("Kept, renamed"));
}

// A save should be enough for the next start to list the file unread, without a start in between
// that reads it. The second document shows the limit: it is rewritten from outside right after its
// save, and the next start has to notice.
TEST_F(LibraryStorage, SavedFilesAreListedWithoutReadingAtTheNextStart)
{
    WritingDocument saved;
    WritingDocument touched;
    // Looks for the id in the raw stored bytes, so it tells that something is remembered about the
    // file but not whether that still fits.
    const auto remembered = [&](const WritingDocument& d) {
        return settings->value<QByteArray>(QStringLiteral("documentCatalogFileSignatures"), {})
            .contains(Uuid::canonical(d.id).toUtf8());
    };
    {
        auto library = make();
        saved = save(*library, QStringLiteral("Written in this session"), QStringLiteral("Saved"));
        touched = save(*library, QStringLiteral("Then changed elsewhere"), QStringLiteral("Touched"));
        // Another program rewrites the second file at once, before its signature could be trusted.
        WritingDocument theirs = touched;
        theirs.content = AttributedString(QStringLiteral("Their words instead"));
        ASSERT_TRUE(test::writeFile(library->storageFolders().documentFile(touched), *theirs.serializeContent()));
        // The saves' signatures are taken once the file clock has moved on.
        EXPECT_TRUE(pumpUntil([&] {
            // The signature reaches the settings with a store, so each turn of the wait flushes
            // first. Without that, the check would depend on the delay of the pending store.
            library->catalogStore().flushPendingStores();
            return remembered(saved);
        }));
        // The second save's look at its file is due once the rewrite's moment on the file clock
        // has passed.
        const auto rewritten = LibraryFileSignatures::of(library->storageFolders().documentFile(touched));
        ASSERT_TRUE(rewritten);
        EXPECT_TRUE(pumpUntil([&] { return LibraryFileSignatures::millisecondsUntilSettled(*rewritten) == 0; }));
        // That look waits on a timer due by now, and timers run in the order they fall due: once a
        // save written now has been remembered (its own look is due a moment later), the second
        // save's look has been taken.
        const WritingDocument later = save(*library, QStringLiteral("Saved after the rewrite"), QStringLiteral("Later"));
        EXPECT_TRUE(pumpUntil([&] {
            library->catalogStore().flushPendingStores();
            return remembered(later);
        }));
        library->catalogStore().flushPendingStores();
        // On a busy machine the save's signature may have been taken before the rewrite; either
        // way nothing the library remembers describes the file as it is now.
        const auto known = library->catalogStore().rememberedFile(touched.id);
        const auto now = LibraryFileSignatures::of(library->storageFolders().documentFile(touched));
        ASSERT_TRUE(now);
        // Two outcomes are fine: nothing is remembered, or what is remembered belongs to the file
        // before the rewrite. A match with the present file would make the next start list the old
        // words as current.
        EXPECT_TRUE(!known || !known->sameFile(*now));
    }
    auto library = make();
    const auto* kept = listed(*library, saved.id);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->isContentLoaded());
    EXPECT_EQ(libraryPreviewText(*kept), QStringLiteral("Written in this session"));
    EXPECT_EQ(library->documentEntries().loadedContentHash(saved.id),
              LibraryFiles::contentHash(test::readFile(library->storageFolders().documentFile(saved))));
    const auto* reread = listed(*library, touched.id);
    // The rewritten file was read again at this start, so its text is loaded and holds the other
    // program's words, while the untouched one above stayed unread.
    ASSERT_TRUE(reread && reread->isContentLoaded());
    EXPECT_EQ(reread->content.string().trimmed(), QStringLiteral("Their words instead"));
    library->openDocument(*kept);
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->content.string().trimmed(), QStringLiteral("Written in this session"));
}

// ---- moving local drafts into the cloud folder ---------------------------------------------

TEST_F(LibraryStorage, FailedCopyKeepsTheDraftAndIsRetriedAtTheNextStart)
{
    // Both drafts are written by a library without a cloud folder. The later starts have it
    // switched on and find them as local drafts that still have to be copied.
    WritingDocument first;
    WritingDocument second;
    {
        auto library = make(false);
        first = save(*library, QStringLiteral("First draft"), QStringLiteral("One"));
        second = save(*library, QStringLiteral("Second draft"), QStringLiteral("Two"));
    }
    const QString firstName = Uuid::canonical(first.id) + QStringLiteral(".rtf");
    const QString secondName = Uuid::canonical(second.id) + QStringLiteral(".rtf");
    // A name that exists in the cloud folder but is not a file there: the copy cannot land.
    QDir().mkpath(cloudDocuments());
    // The first argument is the target, which does not exist, and the second is the link, which
    // takes the very name the copy of the first draft needs.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nowhere")), cloudDocuments() + u'/' + firstName));
    {
        auto library = make(true);
        // One blocked draft does not hold up the start: the library is ready and watches the cloud
        // folder as usual.
        EXPECT_EQ(library->documentSyncState().kind, DocumentSyncState::Kind::ready);
        EXPECT_TRUE(library->cloudFolder().isWatching());
        // Nothing is recorded as moved while a draft has failed, so the next start tries again.
        // Both local files are still whole, which is what makes the retry possible.
        EXPECT_FALSE(settings->contains(QStringLiteral("iCloudMigratedLocalDocumentIDsV2")));
        EXPECT_EQ(fileText(local() + u'/' + firstName), QStringLiteral("First draft"));
        EXPECT_EQ(fileText(local() + u'/' + secondName), QStringLiteral("Second draft"));
        // Looks for hidden files a failed copy might leave behind. The Hidden flag is needed
        // because a folder listing skips such names otherwise, and the check would pass without
        // looking.
        const QStringList leftovers = QDir(cloudDocuments()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u',').toStdString();
    }
    // Removes the link itself and so frees the name for the next attempt.
    ASSERT_TRUE(QFile::remove(cloudDocuments() + u'/' + firstName));
    {
        auto library = make(true);
        EXPECT_EQ(fileText(cloudDocuments() + u'/' + firstName), QStringLiteral("First draft"));
        EXPECT_EQ(fileText(cloudDocuments() + u'/' + secondName), QStringLiteral("Second draft"));
        const QStringList migrated = settings->object(QStringLiteral("iCloudMigratedLocalDocumentIDsV2")).toStringList();
        // Now that both copies have landed, both ids are recorded, including that of the draft
        // that failed before.
        EXPECT_EQ(migrated.size(), 2);
        EXPECT_TRUE(migrated.contains(Uuid::canonical(first.id)));
        ASSERT_TRUE(listed(*library, first.id));
        EXPECT_EQ(listed(*library, first.id)->title, QStringLiteral("One"));
    }
    // Once recorded, a draft is not offered again.
    ASSERT_TRUE(QFile::remove(cloudDocuments() + u'/' + secondName));
    // The cloud copy of the second draft was removed but its id is recorded. Copying it again
    // would bring back a document that was taken away on purpose, so this start leaves the cloud
    // folder as it is, and the local file stays.
    auto library = make(true);
    EXPECT_FALSE(QFile::exists(cloudDocuments() + u'/' + secondName));
    EXPECT_TRUE(QFile::exists(local() + u'/' + secondName));
}

// ---- refresh from storage ------------------------------------------------------------------

// Another computer's version of the open draft, read by a refresh, is still theirs: the next save
// keeps it as the document and makes the author's text a conflict copy.
TEST_F(LibraryStorage, ARefreshThatReadsAnotherComputersVersionDoesNotLetTheNextSaveOverwriteIt)
{
    auto library = make(true);
    // The start has scheduled a refresh of its own. It is finished first, so that the refresh
    // under test is the one that reads the other version.
    finishRefresh(*library);
    const auto mine = save(*library, QStringLiteral("Mine"));
    const QString path = library->storageFolders().documentFile(mine);
    settle();
    WritingDocument theirs = mine;
    theirs.content = AttributedString(QStringLiteral("Theirs"));
    ASSERT_TRUE(test::writeFile(path, *theirs.serializeContent()));
    QFile file(path);
    // Qt sets file times on an open file, hence the handle. The time two minutes ahead sets the
    // rewrite apart from the library's own save, which might otherwise fall into the same tick of
    // the file clock.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(120), QFileDevice::FileModificationTime));
    file.close();
    settle();
    library->catalogStore().scheduleCatalogRefreshFromStorage();
    finishRefresh(*library);
    ASSERT_TRUE(listed(*library, mine.id));
    // Stops the test unless the refresh has really listed the other text, since the case is about
    // a save that follows such a read.
    ASSERT_EQ(listed(*library, mine.id)->content.string().trimmed(), QStringLiteral("Theirs"))
        << "the refresh did not read the other version: the test shows nothing";

    // The author goes on from the text in the editor, which the refresh has not replaced. If the
    // save measured the file against what the refresh read, it would find no difference and
    // overwrite the other version.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Mine, edited")); });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_EQ(fileText(path).trimmed(), QStringLiteral("Theirs"));
    const auto& current = *library->currentDocument();
    // The open document has become the copy, with an id and a file of its own, so the author keeps
    // writing there while the first id keeps the other text.
    EXPECT_NE(current.id, mine.id);
    EXPECT_TRUE(current.title.startsWith(QStringLiteral("Draft (Conflict copy - ")));
    EXPECT_EQ(fileText(library->storageFolders().documentFile(current)).trimmed(), QStringLiteral("Mine, edited"));
}

// One library goes through the life of a refresh: two requests close together, a new file, a
// refresh with nothing to do, a deletion marker and a snapshot that comes too late. Between the
// steps the captured lines are cleared and the folder watch is allowed to catch up, since both
// would otherwise carry over into the next count.
TEST_F(LibraryStorage, RefreshFoldsBurstsListsNewFilesAndAppliesDeletions)
{
    auto library = make(true);
    EXPECT_TRUE(library->cloudFolder().isWatching());
    finishRefresh(*library); // the first gathering at start-up
    const auto kept = save(*library, QStringLiteral("Staying"), QStringLiteral("Stays"));
    const auto doomed = save(*library, QStringLiteral("Going"), QStringLiteral("Goes"));
    settle();
    capturedLines.clear();

    // A document written on another computer, with neither record nor metadata file.
    const QUuid arrived = QUuid::createUuid();
    const QString arrivedPath = cloudDocuments() + u'/' + Uuid::canonical(arrived) + QStringLiteral(".rtf");
    test::writeFile(arrivedPath, "{\\rtf1 From elsewhere}");
    settle();
    // Read after the watch has settled, because a change reported by the watch schedules a refresh
    // as well and would raise the number. The two requests below then account for exactly two
    // generations.
    const quint64 before = library->catalogStore().catalogRefreshGeneration();
    library->catalogStore().scheduleCatalogRefreshFromStorage();
    clock.advance(200ms);
    library->catalogStore().scheduleCatalogRefreshFromStorage();
    finishRefresh(*library);
    EXPECT_EQ(library->catalogStore().catalogRefreshGeneration(), before + 2);
    // The pause of the first was cut short by the second: one scan, for the newer generation.
    EXPECT_EQ(linesStartingWith(QStringLiteral("catalog-refresh applying")), 1);
    // The space after the number ends it: without it, generation 3 would also match a line about
    // generation 30.
    EXPECT_EQ(linesStartingWith(QStringLiteral("catalog-refresh applying generation=%1 ").arg(before + 2)), 1);
    settle();
    const auto* newcomer = listed(*library, arrived);
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(newcomer->title, QStringLiteral("Untitled Draft"));
    EXPECT_EQ(newcomer->originalFormat, DocumentFormat::rtf);
    // With neither a record nor metadata, the entry draws on the file alone: its modification time
    // becomes the date, in UTC, and the title is a stock one.
    EXPECT_EQ(newcomer->lastModified, QFileInfo(arrivedPath).lastModified().toUTC());
    EXPECT_EQ(newcomer->content.string().trimmed(), QStringLiteral("From elsewhere"));

    // The newcomer is listed from its file; the stored catalog is not rewritten for it. Nothing
    // changed since: the refresh ends without rebuilding.
    const auto stored = decodeCatalogRecords(settings->value<QByteArray>(QStringLiteral("documentCatalog"), {}));
    EXPECT_FALSE(std::any_of(stored.records.begin(), stored.records.end(),
                             [&](const DocumentCatalogMetadata& r) { return r.id == arrived; }));
    capturedLines.clear();
    // The files are the same as at the last refresh, so this one compares what it found and stops
    // there.
    library->catalogStore().scheduleCatalogRefreshFromStorage();
    finishRefresh(*library);
    EXPECT_EQ(linesStartingWith(QStringLiteral("catalog-load skipped unchanged metadata")), 1);

    // A deletion marker alone is a change.
    test::writeFile(cloudMetadata() + u'/' + Uuid::canonical(doomed.id) + QStringLiteral(".deleted"), "");
    settle();
    library->catalogStore().scheduleCatalogRefreshFromStorage();
    finishRefresh(*library);
    EXPECT_FALSE(listed(*library, doomed.id));
    EXPECT_TRUE(listed(*library, kept.id));
    // The document leaves the listing but its entry remains and carries the deletion, so the id is
    // still known as deleted.
    EXPECT_TRUE(library->documentEntries()[doomed.id].cloudDeleted);
    for (const auto& recent : library->recentDocuments())
        EXPECT_NE(recent.id, doomed.id);
    // The deletion is also recorded in the settings, so it does not depend on this library staying
    // open.
    EXPECT_TRUE(settings->object(QStringLiteral("iCloudDeletedDocumentIDs")).toStringList().contains(Uuid::canonical(doomed.id)));
    // Both stored lists named it: they are written again without it at once, not after a pause.
    for (const char* key : {"documentCatalog", "recentDocuments"})
        EXPECT_FALSE(settings->value<QByteArray>(QString::fromLatin1(key), {}).contains(Uuid::canonical(doomed.id).toUtf8()))
            << key;

    // An overtaken snapshot changes nothing.
    const auto stale = LibraryCatalogStore::makeCatalogRefreshSnapshot(library->catalogStore().catalogRefreshGeneration() - 1, {},
                                                                   cloudDocuments(), cloudMetadata(), {});
    const auto catalogBefore = library->documentCatalog().size();
    // The snapshot was made with the generation before the current one and holds no records.
    // Applied by mistake it could empty the catalog, so the unchanged size and the one line about
    // discarding it belong together.
    library->catalogStore().applyCatalogRefreshSnapshot(stale);
    EXPECT_EQ(linesStartingWith(QStringLiteral("catalog-refresh discarded generation=%1 current=%2")
                                    .arg(stale.generation)
                                    .arg(library->catalogStore().catalogRefreshGeneration())),
              1);
    EXPECT_EQ(library->documentCatalog().size(), catalogBefore);
}

// Relies on the real folder watch, not on a direct request. Scheduling raises the generation at
// once, so the test can see it without moving the clock or waiting for the scan.
TEST_F(LibraryStorage, ChangesInTheCloudFoldersScheduleARefresh)
{
    auto library = make(true);
    const quint64 start = library->catalogStore().catalogRefreshGeneration();
    test::writeFile(cloud() + QStringLiteral("/Documents/elsewhere.txt"), "not ours");
    QCoreApplication::processEvents();
    // An unchanged generation means something only when the watch has had its chance to report.
    // Without this wait the next check could pass simply because the news was still on its way.
    settle();
    EXPECT_EQ(library->catalogStore().catalogRefreshGeneration(), start);
    test::writeFile(cloudMetadata() + u'/' + Uuid::make() + QStringLiteral(".deleted"), "");
    EXPECT_TRUE(pumpUntil([&] { return library->catalogStore().catalogRefreshGeneration() > start; }));

    // No cloud folder: nothing is watched.
    EXPECT_FALSE(make(false)->cloudFolder().isWatching());
}

// Calls the scan directly, with no library around it: stored records, metadata files and document
// files go in, and one merged, sorted list comes out.
TEST_F(LibraryStorage, SnapshotMergesRecordsMetadataFilesAndDocumentFiles)
{
    QDir().mkpath(cloudDocuments());
    QDir().mkpath(cloudMetadata());
    const QUuid later = QUuid::createUuid();
    const QUuid earlier = QUuid::createUuid();
    const QUuid lower = QUuid::createUuid();
    const QUuid upper = QUuid::createUuid();
    // The records are given with "Beta" before "alpha", both dated 50, so the sorted result cannot
    // be mistaken for the order of the input.
    const std::vector<DocumentCatalogMetadata> persisted{
        {later, QStringLiteral("Old title"), at(100), QStringLiteral("old"), DocumentFormat::rtf, {}, false},
        {earlier, QStringLiteral("Kept title"), at(100), QString(), DocumentFormat::rtf, {}, false},
        {upper, QStringLiteral("Beta"), at(50), QString(), DocumentFormat::rtf, {}, false},
        {lower, QStringLiteral("alpha"), at(50), QString(), DocumentFormat::rtf, {}, false},
    };
    // Writes a metadata file the way another computer would leave it. The preview is made from the
    // title, which later shows where a merged preview came from.
    const auto writeMetadata = [&](const QUuid& id, const QString& title, qint64 when, DocumentFormat format) {
        SyncedDocumentMetadata m;
        m.id = id;
        m.title = title;
        m.lastModified = at(when);
        m.previewText = title + QStringLiteral(" preview");
        m.originalFormat = format;
        m.lastSavedDeviceName = QStringLiteral("Other");
        test::writeFile(cloudMetadata() + u'/' + Uuid::canonical(id) + QStringLiteral(".json"), json::dump(m.toJson()));
    };
    // The stored record is dated 100 and this file 200, so title, format, preview and date are all
    // taken from the file. The next file is dated 10 and loses to its record, except for the
    // preview the record lacks.
    writeMetadata(later, QStringLiteral("New title"), 200, DocumentFormat::markdown);
    writeMetadata(earlier, QStringLiteral("Ignored title"), 10, DocumentFormat::html);
    // Broken JSON, and a document whose name is not a UUID, must be passed over without ending the
    // scan. The merged list below still has just the four known ids.
    test::writeFile(cloudMetadata() + u'/' + Uuid::make() + QStringLiteral(".json"), "{not json");
    test::writeFile(cloudDocuments() + QStringLiteral("/notes.rtf"), "x");
    const QUuid marker = QUuid::createUuid();
    test::writeFile(cloudMetadata() + u'/' + Uuid::canonical(marker) + QStringLiteral(".deleted"), "");

    const auto snapshot = LibraryCatalogStore::makeCatalogRefreshSnapshot(
        7, encodeCatalogRecords(persisted), cloudDocuments(), cloudMetadata(), {});
    EXPECT_EQ(snapshot.generation, 7u);
    // The stored records are handed on as they were read, in their old order, next to the merged
    // list.
    EXPECT_EQ(snapshot.persistedMetadata, persisted);
    EXPECT_EQ(snapshot.cloudDeletedDocumentIDs, QSet<QUuid>{marker});
    ASSERT_EQ(snapshot.mergedMetadata.size(), 4u);
    const auto& newer = snapshot.mergedMetadata[0];
    EXPECT_EQ(newer.id, later);
    EXPECT_EQ(newer.title, QStringLiteral("New title"));
    EXPECT_EQ(newer.originalFormat, DocumentFormat::markdown);
    EXPECT_EQ(newer.previewText, QStringLiteral("New title preview"));
    EXPECT_EQ(newer.lastModified, at(200));
    const auto& older = snapshot.mergedMetadata[1];
    EXPECT_EQ(older.title, QStringLiteral("Kept title"));
    EXPECT_EQ(older.originalFormat, DocumentFormat::rtf);
    EXPECT_EQ(older.previewText, QStringLiteral("Ignored title preview")); // only a missing preview is filled
    EXPECT_EQ(older.lastModified, at(100));
    EXPECT_EQ(snapshot.mergedMetadata[2].id, lower); // same date: "alpha" before "Beta"
    EXPECT_EQ(snapshot.mergedMetadata[3].id, upper);
    ASSERT_EQ(snapshot.signature.size(), 4u);
    // The signature has one entry for each merged record, in the same order.
    EXPECT_EQ(snapshot.signature[0], CatalogMetadataSignature::of(newer));

    // Without a metadata folder only the documents folder is read; nothing persisted is empty.
    const auto plain = LibraryCatalogStore::makeCatalogRefreshSnapshot(1, std::nullopt, cloudDocuments(), std::nullopt, {});
    // The documents folder still holds notes.rtf, which has no id in its name and so adds nothing.
    // The marker lies in the metadata folder and is not seen either.
    EXPECT_TRUE(plain.mergedMetadata.empty());
    EXPECT_TRUE(plain.cloudDeletedDocumentIDs.isEmpty());
}

TEST_F(LibraryStorage, LibraryFormBuildsFromTheCatalogAndLeavesDeletedDocumentsOut)
{
    // This store is separate from the library's files and must stay open for the whole test,
    // because the series and manuscripts below live in it.
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(opened);
    auto& context = (*opened)->mainContext();
    auto library = make(true);
    const auto saved = save(*library, QStringLiteral("Text"), QStringLiteral("Listed"));
    const auto gone = save(*library, QStringLiteral("Text"), QStringLiteral("Gone"));
    // Removing the document is what marks it as deleted. Its manuscript still names the id and
    // belongs to the saga, so it would get a placeholder if the library did not pass its deleted
    // ids on to the build.
    ASSERT_TRUE(library->removeRecentDocument(gone));
    auto* saga = context.create<WritingSeries>(QStringLiteral("Saga"));
    auto* listedBook = context.create<Manuscript>(QStringLiteral("Listed book"));
    listedBook->documentId = Uuid::canonical(saved.id);
    // Setting the relation alone, without the series id, is enough to bring the book into the
    // section.
    listedBook->series = saga;
    auto* goneBook = context.create<Manuscript>(QStringLiteral("Gone book"));
    goneBook->documentId = Uuid::canonical(gone.id);
    goneBook->series = saga;
    const auto catalog = library->buildLibraryCatalog(context.fetch<Manuscript>().value(), {saga});
    ASSERT_EQ(catalog.seriesSections.size(), 1u);
    ASSERT_EQ(catalog.seriesSections[0].books.size(), 1u);
    EXPECT_EQ(catalog.seriesSections[0].books[0].manuscript, listedBook);
    // The document's title wins over the manuscript's "Listed book", which would be used if the
    // document's were blank.
    EXPECT_EQ(catalog.seriesSections[0].books[0].title(), QStringLiteral("Listed"));
}

} // namespace library_catalog_tests

using namespace library_catalog_tests;


// With background loading a library starts out with empty lists. Four blocks try what can happen
// before they are filled: a normal load, closing early, a lookup and a new document. In none of
// them may the stored lists lose an entry.
TEST_F(LibraryStorage, BackgroundStartPublishesBothListsOnceAndEveryOperationFindsThemFirst)
{
    std::vector<WritingDocument> saved;
    {
        auto library = make();
        saved.push_back(save(*library, QStringLiteral("First words"), QStringLiteral("First")));
        saved.push_back(save(*library, QStringLiteral("Second words"), QStringLiteral("Second")));
    }
    const auto startLater = [this] {
        DocumentManager::Options options = libraryOptions();
        options.loadCatalogInBackground = true;
        return std::make_unique<DocumentManager>(std::move(options));
    };
    const auto storedIds = [this] {
        QSet<QUuid> ids;
        for (const auto& record : decodeCatalogRecords(settings->value<QByteArray>(QStringLiteral("documentCatalog"), {})).records)
            ids.insert(record.id);
        return ids;
    };
    const QSet<QUuid> both{saved[0].id, saved[1].id};
    // Makes sure both documents are stored before the blocks begin; the later comparisons with
    // this set would mean little otherwise.
    ASSERT_EQ(storedIds(), both);

    { // nothing is listed until the read is published, then both lists at once
        auto library = startLater();
        EXPECT_FALSE(library->isCatalogLoaded());
        EXPECT_TRUE(library->documentCatalog().empty());
        int published = 0;
        // Connected before loading starts. The sizes are checked inside the handler because that
        // is the moment a listener would read the lists, and both have to be complete by then.
        QObject::connect(library.get(), &DocumentManager::catalogLoaded, [&] {
            ++published;
            EXPECT_EQ(library->documentCatalog().size(), 2u);
            EXPECT_EQ(library->recentDocuments().size(), 2u);
        });
        library->startLoadingCatalog();
        ASSERT_TRUE(pumpUntil([&] { return library->isCatalogLoaded(); }));
        library->startLoadingCatalog(); // loaded: nothing more
        // A second read would run in the background and hand its lists over once it ended.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        test::runQueuedWork();
        EXPECT_EQ(published, 1);
    }
    { // closed before its lists were in: the stored lists are left whole
        auto library = startLater();
        // The library is destroyed right after the load begins, while its own lists may still be
        // empty. Storing those on the way out would wipe the catalog.
        library->startLoadingCatalog();
    }
    EXPECT_EQ(storedIds(), both);
    { // a draft asked for before the read ends is found; the read is not published over it
        auto library = startLater();
        int published = 0;
        QObject::connect(library.get(), &DocumentManager::catalogLoaded, [&] { ++published; });
        library->startLoadingCatalog();
        // The lookup cannot wait for the background read, so it brings the lists in itself before
        // it answers. That counts as the one publication, and the result of the background read is
        // then dropped.
        const auto found = library->documentForWorkspaceOpening(Uuid::canonical(saved[0].id));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->content.string().trimmed(), QStringLiteral("First words"));
        EXPECT_TRUE(library->isCatalogLoaded());
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)); // the read in the background has ended
        test::runQueuedWork(); // and what it found has been handed over
        EXPECT_EQ(published, 1);
        EXPECT_EQ(library->documentCatalog().size(), 2u);
    }
    { // a draft made before the read joins the stored ones, which are never stored short
        auto library = startLater();
        // Loading was not requested here, yet creating a document first brings in the two stored
        // ones, which makes three. Otherwise the next store would write a catalog holding the new
        // draft alone.
        const WritingDocument made = library->createDocument(QStringLiteral("Third"), true);
        EXPECT_EQ(library->documentCatalog().size(), 3u);
        library->catalogStore().flushPendingStores();
        // Asks whether the stored ids include the whole set of both earlier documents; the new one
        // is checked separately.
        EXPECT_TRUE(storedIds().contains(both));
        EXPECT_TRUE(storedIds().contains(made.id));
    }
}
