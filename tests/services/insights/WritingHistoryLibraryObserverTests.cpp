#include "models/editor/DailyWritingHistory.h"
#include "services/library/LibraryCatalogStore.h"
#include "platform/Uuid.h"
#include "services/insights/WritingHistoryLibraryObserver.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"

#include <QThread>

using namespace mirefell;

namespace writing_history_library_observer_tests {

class HistoryObserver : public test::LibraryTest {
protected:
    test::TemporaryDataFolder folder;
    std::unique_ptr<store::ModelContainer> store = test::openModelStore(folder.filePath("history.store"));
    store::ModelContext& context = store->mainContext();

    std::vector<DailyWritingHistory*> records() { return test::fetchAll<DailyWritingHistory>(context); }
};

// The library's saves reach the day's history through the observer: a catalog snapshot when
// observation starts, then one save for each successful write (the same text written again
// too); a new draft's empty file and a duplicate's file are no saves.
TEST_F(HistoryObserver, EveryLibraryWriteFeedsTheDaysHistoryOnceAndACopyDoesNot)
{
    auto library = make();
    library->configure(&context);
    const WritingDocument earlier = savedDocument(*library, QStringLiteral("Before the history began."));

    WritingHistoryTrackingService tracker;
    tracker.configure(&context);
    WritingHistoryLibraryObserver observer(*library, tracker);
    int catalogChanges = 0;
    QObject::connect(library.get(), &DocumentManager::documentCatalogChanged, [&] { ++catalogChanges; });
    const auto saveAndSettle = [&] {
        const int before = catalogChanges;
        library->markDocumentModified();
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        EXPECT_TRUE(test::pumpUntil([&] { return catalogChanges > before && tracker.isIdle(); }));
    };

    // A save before observation starts counts nothing.
    saveAndSettle();
    EXPECT_TRUE(records().empty());

    observer.start();
    ASSERT_TRUE(test::pumpUntil([&] { return tracker.isIdle(); }));
    auto days = records();
    ASSERT_EQ(days.size(), 1u);
    DailyWritingHistory* day = days.front();
    EXPECT_EQ(day->saveEventCount(), 0);
    EXPECT_EQ(day->totalDocuments(), 1);
    EXPECT_EQ(day->totalTrackedWords(), 4);

    library->createDocument(QStringLiteral("Draft"), true);
    ASSERT_TRUE(test::pumpUntil([&] { return tracker.isIdle(); }));
    EXPECT_EQ(day->saveEventCount(), 0) << "a new draft's empty file is no save";
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("The harbor is quiet.")); });
    saveAndSettle();
    const QString draftID = Uuid::canonical(library->currentDocument()->id);
    EXPECT_EQ(day->saveEventCount(), 1);
    EXPECT_EQ(day->editedDocumentIDs(), QStringList{draftID});
    EXPECT_EQ(day->totalDocuments(), 2);
    EXPECT_EQ(day->totalTrackedWords(), 4 + 4);
    EXPECT_FALSE(context.hasChanges()) << "the record is written to the store file";

    // The same text written again is a save all the same.
    saveAndSettle();
    EXPECT_EQ(day->saveEventCount(), 2);
    EXPECT_EQ(day->editedDocumentIDs(), QStringList{draftID});

    // New words count again, and only for the document that changed.
    library->editCurrentDocument(
        [](WritingDocument& d) { d.content = AttributedString(QStringLiteral("The harbor is loud tonight.")); });
    saveAndSettle();
    EXPECT_EQ(day->saveEventCount(), 3);
    EXPECT_EQ(day->editedDocumentIDs(), QStringList{draftID});
    EXPECT_EQ(day->totalTrackedWords(), 4 + 5);

    // A duplicate's file is written, but nobody saved anything.
    ASSERT_TRUE(QCoro::waitFor(library->duplicateDocument(*library->currentDocument())));
    ASSERT_TRUE(test::pumpUntil([&] { return tracker.isIdle(); }));
    EXPECT_EQ(day->saveEventCount(), 3);
    EXPECT_EQ(day->editedDocumentIDs(), QStringList{draftID});
    EXPECT_EQ(records().size(), 1u);
    EXPECT_FALSE(day->editedDocumentIDs().contains(Uuid::canonical(earlier.id)));
}

} // namespace writing_history_library_observer_tests

using namespace writing_history_library_observer_tests;

// A library still loading its catalog is no empty library: the day's totals wait for it.
TEST_F(HistoryObserver, StartingBeforeTheCatalogIsInRecordsTheLoadedLibrary)
{
    {
        auto saving = make();
        savedDocument(*saving, QStringLiteral("Four words stand here."));
        saving->catalogStore().flushPendingStores();
    }
    DocumentManager::Options options = libraryOptions();
    options.loadCatalogInBackground = true;
    DocumentManager library(std::move(options));
    WritingHistoryTrackingService tracker;
    tracker.configure(&context);
    WritingHistoryLibraryObserver observer(library, tracker);

    observer.start();
    // A write while the catalog is still loading is kept for the history.
    WritingDocument early(AttributedString(QStringLiteral("Early")), QStringLiteral("Early"));
    emit library.documentWritten(early);
    // What the observer hands over is queued in the tracker at once (or by work it posted), and
    // the tracker is idle again only once it is written.
    test::runQueuedWork();
    ASSERT_TRUE(test::pumpUntil([&] { return tracker.isIdle(); }));
    EXPECT_TRUE(records().empty());

    library.startLoadingCatalog();
    ASSERT_TRUE(test::pumpUntil([&] { return library.isCatalogLoaded() && tracker.isIdle() && !records().empty(); }));
    const auto days = records();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days.front()->totalDocuments(), 1);
    EXPECT_EQ(days.front()->totalTrackedWords(), 4);
    EXPECT_EQ(days.front()->saveEventCount(), 1) << "the write made before the catalog was in";
    EXPECT_EQ(days.front()->editedDocumentIDs(), QStringList{Uuid::canonical(early.id)});
}

// After a restart the library lists its documents before their text is read; the day's
// record still holds the words of every document, counted from their files, also when no
// counts were kept from an earlier run.
TEST_F(HistoryObserver, ARestartWithoutKeptCountsRecordsTheWordsOfDocumentsNotYetRead)
{
    for (int run = 0; run < 2; ++run) {
        auto saving = make();
        if (run == 0) {
            savedDocument(*saving, QStringLiteral("One two three four five six."));
            savedDocument(*saving, QStringLiteral("Seven eight nine."));
            // A file changed within the clock's last tick is read again; let the saves age.
            QThread::msleep(120);
        }
        saving->catalogStore().flushPendingStores();
    }
    auto library = make();
    ASSERT_TRUE(test::pumpUntil([&] { return library->isCatalogLoaded(); }));
    ASSERT_EQ(library->documentCatalog().size(), 2u);
    bool anyUnread = false;
    for (const WritingDocument& d : library->documentCatalog())
        anyUnread = anyUnread || !d.isContentLoaded();
    EXPECT_TRUE(anyUnread) << "the case needs a document listed before it is read";
    library->configure(&context);
    WritingHistoryTrackingService tracker; // no counts kept from before
    tracker.configure(&context);
    WritingHistoryLibraryObserver observer(*library, tracker);
    observer.start();
    ASSERT_TRUE(test::pumpUntil([&] { return tracker.isIdle() && !records().empty(); }));
    const auto days = records();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days.front()->totalDocuments(), 2);
    EXPECT_EQ(days.front()->totalTrackedWords(), 9);
    EXPECT_EQ(days.front()->totalTrackedCharacters(), 28 + 17);
}

// Handing the library another store hands it to the writing history too, which records the
// library as it stands into it at once.
TEST_F(HistoryObserver, ConfiguringTheLibraryAgainRecordsTheLibraryIntoTheNewStore)
{
    auto library = make();
    library->configure(&context);
    savedDocument(*library, QStringLiteral("Four words stand here."));
    WritingHistoryTrackingService tracker;
    tracker.configure(&context);
    WritingHistoryLibraryObserver observer(*library, tracker);
    observer.start();
    ASSERT_TRUE(test::pumpUntil([&] { return tracker.isIdle() && !records().empty(); }));

    auto other = test::openModelStore(folder.filePath("other.store"));
    ASSERT_TRUE(other);
    library->configure(&other->mainContext());
    ASSERT_TRUE(test::pumpUntil([&] {
        return tracker.isIdle() && !test::fetchAll<DailyWritingHistory>(other->mainContext()).empty();
    }));
    const auto days = test::fetchAll<DailyWritingHistory>(other->mainContext());
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days.front()->totalDocuments(), 1);
    EXPECT_EQ(days.front()->totalTrackedWords(), 4);
    library->configure(&context); // the tracker lets go of the store before it closes
}
