/*
 * Exercises the life of story memory: entries are created, listed by scope, turned into a bounded
 * text and archived, and suggestions are accepted or dismissed. The first tests share a fixture
 * that stamps its entries in a fixed time order. The last works on a store file of its own, so
 * that SQL triggers can make the file refuse writes and a second store can read back what was
 * really saved.
 */
#include "services/story/StoryMemoryService.h"

#include "StoryTestSupport.h"

#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "support/StoreFile.h"

#include <QTemporaryDir>

using namespace mirefell;
using namespace mirefell::story;
using namespace mirefell::test;

namespace story_memory_service_tests {

using MemoryService = StoryMemoryService;
// The expected text must match the service's header character for character; the budgets below
// count from its length of 161.
const QString header = "## Approved Story Memory\nTreat these writer-approved memory entries as authoritative. Pending "
                       "suggestions are not included here and must not be treated as canon.";

// Adds an entry factory to the store fixture, so the tests name only the scope, category and text
// they care about.
class StoryMemoryTest : public StoryStoreTest {
protected:
    // Passes both a document and a series id whatever the scope, which leaves it to createEntry to
    // drop the one that does not apply.
    StoryMemoryEntry* entry(StoryMemoryScope scope, StoryMemoryCategory category, const QString& title,
                            const QString& body = "Body", bool pinned = false)
    {
        auto* e = *MemoryService::createEntry(context(), scope, QString("D1"), QString("S1"), category, title, body,
                                  StoryMemorySource::manual, pinned);
        // Successive entries get stamps one second apart, so any ordering by time does not depend
        // on how fast the test runs.
        e->updatedAt = base.addSecs(++clock);
        return e;
    }
};

TEST_F(StoryMemoryTest, BuildsTheMemoryTextWithinItsBudget)
{
    // No entries means no text at all, not a header with nothing under it.
    EXPECT_EQ(MemoryService::buildAIContext({}), std::nullopt);
    auto* canon = entry(StoryMemoryScope::series, StoryMemoryCategory::canon, "Sky", "The sky is green.");
    EXPECT_EQ(MemoryService::buildAIContext({canon}), header + "\n\n### Canon\n- Series: Sky \u2014 The sky is green.");
    EXPECT_EQ(header.size(), 161);
    EXPECT_EQ(MemoryService::buildAIContext({canon}, 161), header);
    // One character past the header buys the first newline of the blank line before "### Canon",
    // so the separator itself can be cut.
    EXPECT_EQ(MemoryService::buildAIContext({canon}, 162), header + "\n");

    auto* open = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::openQuestion, "Who?", "a\t\n  b");
    auto* pinnedOpen = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::openQuestion, "Why?", "c", true);
    auto* later = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::constraint, "Rule", "d");
    // The input order is mixed on purpose to show the sorting: categories come out as canon,
    // constraint, open question, and a pinned entry precedes an unpinned one in its category. The
    // tab, newline and spaces in "a\t\n  b" shrink to one space.
    EXPECT_EQ(*MemoryService::buildAIContext({open, canon, later, pinnedOpen}),
              header + "\n\n### Canon\n- Series: Sky \u2014 The sky is green.\n\n### Constraint\n- Manuscript: Rule \u2014 d"
                       "\n\n### Open Question\n- Pinned Manuscript: Why? \u2014 c\n- Manuscript: Who? \u2014 a b");
    // A line that does not fit ends the text, though a later one would.
    auto* longOne = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::canon, "Long", QString(200, 'x'));
    const QString cut = *MemoryService::buildAIContext({longOne, canon, later}, 161 + 2 + 9 + 40);
    EXPECT_TRUE(cut.endsWith("### Canon")) << cut.toStdString();
    // An archived entry is skipped, so a list holding nothing else counts as empty.
    longOne->archive();
    EXPECT_EQ(MemoryService::buildAIContext({longOne}), std::nullopt);

    QString words;
    for (int i = 0; i < 100; ++i)
        words += "abc ";
    // The first 260 characters are 65 times "abc ", ending in a space. Trimming leaves 259, and
    // the dots bring the result to 262.
    EXPECT_EQ(MemoryService::compactBody(words.trimmed()), words.left(260).trimmed() + "...");
    // Exactly 260 characters is still within the limit and gets no dots.
    EXPECT_EQ(MemoryService::compactBody(QString(260, 'y')), QString(260, 'y'));
}

TEST_F(StoryMemoryTest, SelectsAcceptsDismissesAndArchives)
{
    auto* mine = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::canon, "Mine");
    auto* shared = entry(StoryMemoryScope::series, StoryMemoryCategory::canon, "Shared");
    EXPECT_EQ(mine->seriesId(), std::nullopt); // only the scope's own id is kept
    EXPECT_EQ(shared->documentId(), std::nullopt);

    const auto titles = [&](const StoryMemoryScopeDescriptor& d) {
        QStringList list;
        // The result is kept in a local so that the list outlives the loop; before C++23, looping
        // over a dereferenced temporary can leave the loop reading a destroyed list.
        const auto entries = MemoryService::scopedEntries(context(), d);
        for (const auto* e : *entries)
            list << e->title();
        return list;
    };
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::series("S1")), QStringList{"Shared"});
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::manuscript(QString("D1"))), QStringList{"Mine"});
    // Shared memory joins a manuscript's own only when the descriptor also carries the series id.
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::manuscript(QString("D1"), QString("S1"))), QStringList({"Shared", "Mine"}));
    ASSERT_TRUE(MemoryService::archiveEntry(*shared, context()));
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::series("S1")), QStringList{});

    auto* suggestion = context().create<StoryMemorySuggestion>();
    suggestion->setScope(StoryMemoryScope::series);
    suggestion->seriesId = std::optional<QString>("S1");
    // A document id is set on a series suggestion so that the accepted entry can be seen to drop
    // it.
    suggestion->documentId = std::optional<QString>("D1");
    suggestion->title = "Idea";
    suggestion->body = "Text";
    suggestion->isPinned = true;
    suggestion->setCategory(StoryMemoryCategory::constraint);
    auto* other = context().create<StoryMemorySuggestion>();
    other->setScope(StoryMemoryScope::series);
    other->seriesId = std::optional<QString>("S1");
    EXPECT_EQ(MemoryService::scopedSuggestions(context(), StoryMemoryScopeDescriptor::series("S1"))->size(), 2u);

    const auto accepted = MemoryService::acceptSuggestion(*suggestion, context());
    ASSERT_TRUE(accepted);
    EXPECT_EQ((*accepted)->title(), "Idea");
    EXPECT_EQ((*accepted)->category(), StoryMemoryCategory::constraint);
    EXPECT_TRUE((*accepted)->isPinned());
    EXPECT_EQ((*accepted)->source(), StoryMemorySource::aiSuggested);
    EXPECT_EQ((*accepted)->documentId(), std::nullopt);
    ASSERT_TRUE(MemoryService::dismissSuggestion(*other, context()));
    // One suggestion was accepted and the other dismissed; both outcomes take it off the list.
    EXPECT_TRUE(MemoryService::scopedSuggestions(context(), StoryMemoryScopeDescriptor::series("S1"))->empty());
    // The test itself calls no save, so the service must have saved each change.
    EXPECT_FALSE(context().hasChanges());
}

// A write the store file refuses is taken back whole: the context holds nothing the file does
// not, and a later save (here a dismissal once the file takes writes again) writes only its own
// change, never the refused entry a second time.
TEST(StoryMemoryRefusedSave, EveryWriteIsTakenBackWhenTheFileRefusesIt)
{
    // Declared before the container, so the store is closed before the directory is removed.
    QTemporaryDir root;
    const QString path = root.filePath("store.sqlite");
    auto container = test::openModelStore(path);
    ASSERT_TRUE(container);
    store::ModelContext& context = container->mainContext();
    auto* kept = *MemoryService::createEntry(context, StoryMemoryScope::manuscript, QString("D1"), std::nullopt,
                                             StoryMemoryCategory::canon, "Kept", "Body", StoryMemorySource::manual, false);
    auto* pending = context.create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, QString("D1"), std::nullopt,
                                                          StoryMemoryCategory::constraint, "Idea", "Text", "Why");
    // The suggestion must already be in the file: resolving it is then an UPDATE, which
    // refuseSuggestion blocks, and not an INSERT.
    ASSERT_TRUE(context.save());
    const QDateTime keptStamp = kept->updatedAt();
    // Installed after the setup has been saved, since the triggers would refuse that too.
    ASSERT_TRUE(test::execOnStoreFile(path,
        "CREATE TRIGGER refuseEntry BEFORE INSERT ON StoryMemoryEntry BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
        "CREATE TRIGGER refuseEntryUpdate BEFORE UPDATE ON StoryMemoryEntry BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
        "CREATE TRIGGER refuseSuggestion BEFORE UPDATE ON StoryMemorySuggestion BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));

    const std::pair<const char*, std::function<bool()>> writes[] = {
        {"create", [&] { return bool(MemoryService::createEntry(context, StoryMemoryScope::manuscript, QString("D1"), std::nullopt,
                                                                StoryMemoryCategory::canon, "New", "Body", StoryMemorySource::manual, false)); }},
        {"accept", [&] { return bool(MemoryService::acceptSuggestion(*pending, context)); }},
        {"dismiss", [&] { return bool(MemoryService::dismissSuggestion(*pending, context)); }},
        {"archive", [&] { return bool(MemoryService::archiveEntry(*kept, context)); }},
    };
    // The writes share one context, so anything a refused write leaves behind also shows up in the
    // checks of the next.
    for (const auto& [name, write] : writes) {
        EXPECT_FALSE(write()) << name;
        EXPECT_EQ(test::fetchAll<StoryMemoryEntry>(context), std::vector<StoryMemoryEntry*>{kept}) << name;
        EXPECT_EQ(pending->status(), StoryMemorySuggestionStatus::pending) << name;
        EXPECT_FALSE(pending->resolvedAt()) << name;
        EXPECT_FALSE(kept->archivedAt()) << name;
        EXPECT_EQ(kept->updatedAt(), keptStamp) << name;
        // A change still pending here would go out with the next successful save.
        EXPECT_FALSE(context.hasChanges()) << name;
    }

    ASSERT_TRUE(test::execOnStoreFile(path, "DROP TRIGGER refuseEntry; DROP TRIGGER refuseEntryUpdate; DROP TRIGGER refuseSuggestion"));
    ASSERT_TRUE(MemoryService::dismissSuggestion(*pending, context));
    // A fresh store reads the file, not the objects in memory. Finding only "Kept" shows that
    // neither "New" nor the entry from "Idea" was written along with the dismissal.
    auto reopened = test::openModelStore(path);
    const auto stored = test::fetchAll<StoryMemoryEntry>(reopened->mainContext());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->title(), "Kept");
    EXPECT_FALSE(stored[0]->archivedAt());
}

} // namespace story_memory_service_tests

using namespace story_memory_service_tests;
