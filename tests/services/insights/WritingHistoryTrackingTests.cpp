/*
 * Checks how saves and library snapshots become stored history records, one for each local day. A
 * test hands a document list to recordSave or recordCatalogSnapshot, lets settle run the event
 * loop until the tracker is idle, and then reads the records back from a store in a temporary
 * folder. Without settle the checks could run before the record is written. Fixture supplies a
 * clock that tests move by hand; the last test instead runs three trackers in turn over one store
 * and one set of kept counts.
 */
#include "models/editor/DailyWritingHistory.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

WritingDocument document(const QString& text, const QString& id = {})
{
    WritingDocument d(AttributedString(text), QStringLiteral("Draft"));
    if (!id.isEmpty())
        d.id = QUuid(id);
    return d;
}

// Runs the event loop in slices of at most 20 ms and gives up after 10 seconds, so a stuck
// recording fails instead of hanging the run. The ASSERT returns only from this function; the
// calling test goes on.
void settle(WritingHistoryTrackingService& tracker)
{
    QElapsedTimer timer;
    timer.start();
    while (!tracker.isIdle() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(tracker.isIdle());
}

QDateTime local(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

// Member order matters: the context needs an open store, and the tracker's clock function reads
// clock through this. Destruction runs backwards, so the tracker goes before its context and the
// store before the folder that holds its file.
struct Fixture {
    test::TemporaryDataFolder folder;
    std::unique_ptr<store::ModelContainer> store = test::openModelStore(folder.filePath("history.store"));
    store::ModelContext& context = store->mainContext();
    QDateTime clock = local(4, 10, 0);
    WritingHistoryTrackingService tracker{WritingHistoryTrackingService::Options{nullptr, [this] { return clock; }, {}}};

    Fixture() { tracker.configure(&context); }
    std::vector<DailyWritingHistory*> records() { return test::fetchAll<DailyWritingHistory>(context); }
};

const QString A = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString B = QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002");
const QString C = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003");

} // namespace

TEST(WritingHistoryTracking, SavesOfADayBuildOneRecord)
{
    Fixture f;
    // Expected totals: 2 + 1 + 0 = 3 words and 7 + 5 + 0 = 12 characters. The empty document adds
    // neither but is still one of the three.
    const std::vector<WritingDocument> library{document("one two", A), document("three", B), document("", C)};
    f.tracker.recordSave(library[0], library);
    settle(f.tracker);
    auto records = f.records();
    ASSERT_EQ(records.size(), 1u);
    DailyWritingHistory* day = records.front();
    EXPECT_EQ(day->dayKey(), QStringLiteral("2026-03-04"));
    EXPECT_EQ(day->dayStart(), local(4, 0, 0));
    EXPECT_EQ(day->saveEventCount(), 1);
    EXPECT_EQ(day->editedDocumentIDs(), QStringList{A});
    EXPECT_EQ(day->editedDocumentCount(), 1);
    EXPECT_EQ(day->totalDocuments(), 3);
    EXPECT_EQ(day->totalTrackedWords(), 3);
    EXPECT_EQ(day->totalTrackedCharacters(), 12);

    // The same document again: the save count rises, the time moves on.
    f.clock = local(4, 11, 0);
    // Copied before the save because day points at the live record, which is updated in place;
    // read afterwards, both sides of the comparison would be the new time.
    const QDateTime firstRecorded = day->lastRecordedAt();
    f.tracker.recordSave(library[0], library);
    settle(f.tracker);
    EXPECT_EQ(day->saveEventCount(), 2);
    EXPECT_EQ(day->editedDocumentIDs(), QStringList{A});
    EXPECT_GT(day->lastRecordedAt(), firstRecorded);

    // A second document joins, ids sorted.
    f.tracker.recordSave(library[1], library);
    settle(f.tracker);
    EXPECT_EQ(day->editedDocumentIDs(), (QStringList{A, B}));
    EXPECT_EQ(day->editedDocumentCount(), 2);
    EXPECT_EQ(day->saveEventCount(), 3);

    // An unchanged library writes nothing.
    f.clock = local(4, 12, 0);
    const QDateTime saved = day->lastRecordedAt();
    // Starts as true so that only a recorded signal carrying false can clear it; if no signal
    // came, the check below would fail.
    bool wrote = true;
    QObject::connect(&f.tracker, &WritingHistoryTrackingService::recorded, [&wrote](bool w) { wrote = w; });
    f.tracker.recordCatalogSnapshot(library);
    settle(f.tracker);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(day->lastRecordedAt(), saved);
    EXPECT_EQ(f.records().size(), 1u);
}

TEST(WritingHistoryTracking, CountsWordsAndCharactersOfTheLibrary)
{
    struct Case {
        std::vector<QString> texts;
        qint64 words, characters, documents;
    };
    // Characters are those a reader sees, not code units: in the third text each accented e and
    // the joined emoji count once, which makes 7. White space counts as characters but not as
    // words, so tab, no-break space and paragraph separator give 3 and 0. An empty library still
    // gets a record, with zeros.
    const std::vector<Case> cases{
        {{QStringLiteral("a  b\n\nc")}, 3, 7, 1},
        {{QString(), QStringLiteral("\t\u00a0\u2029")}, 0, 3, 2},
        {{QStringLiteral("e\u0301t\u00e9 \U0001F469\u200D\U0001F467 x")}, 3, 7, 1},
        // A space splits words even where a combining mark after it joins it into one character.
        {{QStringLiteral("a \u0301b")}, 2, 3, 1},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<WritingDocument> library;
        for (const QString& text : c.texts)
            library.push_back(document(text));
        f.tracker.recordCatalogSnapshot(library);
        settle(f.tracker);
        auto records = f.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->totalTrackedWords(), c.words) << c.texts.size();
        EXPECT_EQ(records[0]->totalTrackedCharacters(), c.characters);
        EXPECT_EQ(records[0]->totalDocuments(), c.documents);
        EXPECT_EQ(records[0]->saveEventCount(), 0) << "a catalog snapshot counts no save";
        EXPECT_TRUE(records[0]->editedDocumentIDs().isEmpty());
    }
}

// Starts with two stored records for one day and expects a single save to merge them. The edited
// ids are united, but the save counts are not summed: the larger is kept and the new save added, 5
// + 1 = 6 rather than 3 + 5 + 1 = 9.
TEST(WritingHistoryTracking, FoldsDuplicateRecordsOfTheDay)
{
    Fixture f;
    const QDateTime dayStart = local(4, 0, 0);
    f.context.insert(std::make_unique<DailyWritingHistory>(dayStart, QStringLiteral("2026-03-04"), local(4, 8, 0), 1, 1,
                                                           1, 1, 3, QStringList{A}));
    // This record has both the later time and the higher save count. The pointer lets the test
    // check that this very object survives the merge.
    auto* later = f.context.insert(std::make_unique<DailyWritingHistory>(
        dayStart, QStringLiteral("2026-03-04"), local(4, 9, 0), 1, 1, 1, 1, 5, QStringList{B}));
    ASSERT_TRUE(f.context.save());
    const std::vector<WritingDocument> library{document("x", A), document("y", B)};
    f.tracker.recordSave(library[0], library);
    settle(f.tracker);
    auto records = f.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], later);
    EXPECT_EQ(later->editedDocumentIDs(), (QStringList{A, B}));
    EXPECT_EQ(later->editedDocumentCount(), 2);
    EXPECT_EQ(later->saveEventCount(), 6);
}

TEST(WritingHistoryTracking, SaveAfterMidnightStartsTheNewDay)
{
    Fixture f;
    const std::vector<WritingDocument> library{document("late night", A)};
    f.clock = local(4, 23, 59);
    f.tracker.recordSave(library[0], library);
    settle(f.tracker);
    // Moved only after the first recording has settled, so that one is finished while the clock
    // still says day 4, whenever the tracker reads it.
    f.clock = local(5, 0, 1);
    f.tracker.recordSave(library[0], library);
    settle(f.tracker);
    auto records = f.records();
    ASSERT_EQ(records.size(), 2u);
    for (DailyWritingHistory* record : records)
        EXPECT_EQ(record->saveEventCount(), 1) << record->dayKey().toStdString();
}

// Without configure the tracker has no context to write to. It must be idle straight after
// recordSave, with no event loop run in between, so no work may be left waiting.
TEST(WritingHistoryTracking, UnconfiguredTrackerKeepsNoHistory)
{
    test::TemporaryDataFolder folder;
    auto store = test::openModelStore(folder.filePath("history.store"));
    WritingHistoryTrackingService tracker;
    const std::vector<WritingDocument> library{document("words here", A)};
    tracker.recordSave(library[0], library);
    EXPECT_TRUE(tracker.isIdle());
    EXPECT_TRUE(test::fetchAll<DailyWritingHistory>(store->mainContext()).empty());
}

// A recording counts only the texts that changed since they were last counted; a document
// whose text is not loaded is read from its file (never counted as empty), and the counts kept
// for it stand only while its file holds the same bytes, also in a later run.
TEST(WritingHistoryTracking, CountsEveryTextAndReusesOnlyCountsOfTheSameText)
{
    // Lives outside the trackers because it stands for settings that outlast a run: each tracker
    // below is new and takes over the counts kept here.
    auto counts = Settings::inMemory();
    test::TemporaryDataFolder files;
    std::vector<WritingDocument> library;
    for (int i = 0; i < 20; ++i)
        library.push_back(document(QStringLiteral("word ").repeated(i + 1)));
    const auto fileOf = [&files](const WritingDocument& d) { return files.filePath(Uuid::canonical(d.id) + ".txt"); };
    const auto write = [](const QString& path, const QString& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    };
    // Tells the tracker where a document's stored text lies and how to turn its bytes into text.
    // The function captures fileOf by reference, so fileOf must outlive the trackers made from
    // these options.
    WritingHistoryTrackingService::Options options{counts.get(), {}, [&fileOf](const WritingDocument& d) {
        return std::optional<WritingHistoryTrackingService::StoredText>(
            {fileOf(d), QStringLiteral("txt"), [](const QByteArray& bytes) { return std::optional<QString>(QString::fromUtf8(bytes)); }});
    }};
    const auto totals = [](store::ModelContext& context) {
        auto records = test::fetchAll<DailyWritingHistory>(context);
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? std::pair<qint64, qint64>{-1, -1}
                               : std::pair<qint64, qint64>{records[0]->totalTrackedWords(), records[0]->totalTrackedCharacters()};
    };

    test::TemporaryDataFolder folder;
    auto store = test::openModelStore(folder.filePath("history.store"));
    auto& context = store->mainContext();
    {
        WritingHistoryTrackingService tracker(options);
        tracker.configure(&context);
        tracker.recordCatalogSnapshot(library);
        settle(tracker);
        EXPECT_EQ(tracker.countedDocuments(), 20);
        EXPECT_EQ(totals(context).first, 210);

        // Replaces four words with four, so the total cannot show the change; the rise from 20 to
        // 21 counted documents does.
        library[3].content = AttributedString(QStringLiteral("a whole new text"));
        tracker.recordSave(library[3], library);
        settle(tracker);
        EXPECT_EQ(tracker.countedDocuments(), 21) << "only the changed text is counted again";
        EXPECT_EQ(totals(context).first, 210 - 4 + 4);
        library[3].content = AttributedString(QStringLiteral("a text of five words"));
        tracker.recordSave(library[3], library);
        settle(tracker);
        EXPECT_EQ(totals(context).first, 210 - 4 + 5);
    }
    // The next run lists documents before reading them: their files are read and counted, the
    // first time in full, later only where the bytes changed.
    for (auto& d : library) {
        // The text goes to the file before it is cleared, so the file holds what was counted.
        // Empty content with a pending preview then makes the document listed but not loaded.
        write(fileOf(d), d.content.string());
        d.content = AttributedString();
        d.pendingContentPreview = QStringLiteral("preview");
    }
    const QUuid removed = library.back().id;
    library.pop_back(); // one document left the library
    {
        WritingHistoryTrackingService tracker(options);
        tracker.configure(&context);
        tracker.recordCatalogSnapshot(library);
        settle(tracker);
        // All 19 are counted although their words were counted before: those counts came from
        // loaded text, not from the bytes of a file.
        EXPECT_EQ(tracker.countedDocuments(), 19);
        EXPECT_EQ(totals(context).first, 211 - 20) << "a listed document not loaded still counts its words";
    }
    EXPECT_FALSE(counts->contains(Uuid::canonical(removed))) << "counts of a document that left are dropped";
    // The first document had one word, so the total becomes 191 - 1 + 3 = 193. The other 18 files
    // keep their bytes.
    write(fileOf(library[0]), QStringLiteral("now three words"));
    WritingHistoryTrackingService tracker(options);
    tracker.configure(&context);
    tracker.recordCatalogSnapshot(library);
    settle(tracker);
    EXPECT_EQ(tracker.countedDocuments(), 1) << "only the file whose bytes changed is read as text";
    EXPECT_EQ(totals(context).first, 211 - 20 - 1 + 3);
}
