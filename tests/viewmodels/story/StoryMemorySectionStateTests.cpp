// The story memory of a book and of a series over a real store file: which records a panel lists
// and in what order, how the editor's save files a memory under its scope, and what a refused
// save leaves behind (nothing: the change is taken back before the error line shows).
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "support/StoreFile.h"
#include "viewmodels/story/StoryMemorySectionState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace story_memory_section_state_tests {

using MemoryConfig = StoryMemorySectionState::Configuration;
using MemoryMode = StoryMemoryEditorState::Mode;
// Plain id strings are enough here: no manuscript or series record is created in these tests, and
// the panels match memories against the ids they are configured with.
const QString memoryBook = QStringLiteral("DOC-1");
const QString memorySaga = QStringLiteral("SERIES-1");

// A fixture with a real store file, so that saves go through SQLite and can be made to fail by
// triggers. The helpers leave their records unsaved; a test that needs them in the file saves the
// context itself.
class StoryMemoryState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(path());
        ASSERT_TRUE(container);
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString path() const { return root.filePath(QStringLiteral("store.sqlite")); }

    // The category comes in as raw text rather than as the enum, so a test can store a value that
    // names no category. The record is created as canon and its raw text is then overwritten.
    StoryMemoryEntry* entry(StoryMemoryScope scope, std::optional<QString> doc, std::optional<QString> series,
                            const QString& title, QString category = QStringLiteral("canon"), bool pinned = false,
                            int minutesAgo = 0)
    {
        auto* e = context().create<StoryMemoryEntry>(scope, doc, series, StoryMemoryCategory::canon, title,
                                                     QStringLiteral("Body of ") + title);
        e->categoryRaw = category;
        e->isPinned = pinned;
        // A larger minutesAgo means an older record. Everything counts back from the one stamp, so
        // two entries given the same number have exactly equal times and fall through to the next
        // sort key.
        e->updatedAt = stamp.addSecs(-60 * minutesAgo);
        return e;
    }
    // Suggestions are dated by createdAt where entries use updatedAt. The same rule holds: equal
    // minutesAgo gives equal times, which leaves the title to decide the order.
    StoryMemorySuggestion* suggestion(StoryMemoryScope scope, std::optional<QString> doc, std::optional<QString> series,
                                      const QString& title, int minutesAgo = 0)
    {
        auto* s = context().create<StoryMemorySuggestion>(scope, doc, series, StoryMemoryCategory::constraint, title,
                                                          QStringLiteral("Proposed ") + title, QStringLiteral("Why"));
        s->createdAt = stamp.addSecs(-60 * minutesAgo);
        return s;
    }
    static QStringList titles(const std::vector<StoryMemoryEntry*>& entries)
    {
        QStringList out;
        for (auto* e : entries)
            out << e->title();
        return out;
    }
    // Puts triggers into the store file that abort inserts and updates of entries and updates of
    // suggestions. Inserting a suggestion is still possible. Records a test wants in the file must
    // be saved before this is called, or their own insert would be refused.
    void refuseWrites()
    {
        ASSERT_TRUE(test::execOnStoreFile(path(),
                                          "CREATE TRIGGER refuseEntry BEFORE INSERT ON StoryMemoryEntry BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
                                          "CREATE TRIGGER refuseEntryUpdate BEFORE UPDATE ON StoryMemoryEntry BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
                                          "CREATE TRIGGER refuseSuggestion BEFORE UPDATE ON StoryMemorySuggestion BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    }

    // Must stay above the container: members are destroyed in reverse order, so the store goes
    // before the directory that holds its file.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    // Fixed once for each test, a day in the past. Reading the clock for each record instead would
    // make times differ slightly and the ties the ordering tests depend on would disappear.
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-1);
};

TEST_F(StoryMemoryState, ScopeTableDecidesWhatEachPanelLists)
{
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Own"));
    entry(StoryMemoryScope::manuscript, QStringLiteral("DOC-2"), std::nullopt, QStringLiteral("Other memoryBook"));
    // This entry has manuscript scope but carries just the series id. It appears in none of the
    // panels below, not even the one for the series, which shows that the scope decides which id
    // is looked at.
    entry(StoryMemoryScope::manuscript, std::nullopt, memorySaga, QStringLiteral("No memoryBook id"));
    entry(StoryMemoryScope::series, std::nullopt, memorySaga, QStringLiteral("Saga canon"));
    entry(StoryMemoryScope::series, std::nullopt, QStringLiteral("SERIES-2"), QStringLiteral("Other memorySaga"));
    // Matches the book in both scope and id, so being archived is the one thing that keeps it out
    // of the lists.
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Archived"))->archive();
    ASSERT_TRUE(context().save());

    struct Case {
        MemoryConfig config;
        QStringList expected;
    };
    // A book on its own sees its own memory, a book in a series also inherits the series memory,
    // and the series panel shows no manuscript memory.
    const Case cases[] = {
        {MemoryConfig::manuscript(memoryBook, std::nullopt), {"Own"}},
        {MemoryConfig::manuscript(memoryBook, memorySaga), {"Own", "Saga canon"}},
        {MemoryConfig::series(memorySaga), {"Saga canon"}},
    };
    for (const Case& c : cases) {
        StoryMemorySectionState state(context(), c.config);
        QStringList shown = titles(state.entries());
        // Sorted by title because this test is about membership; the display order has a test of
        // its own.
        shown.sort();
        EXPECT_EQ(shown, c.expected) << c.config.subtitle.toStdString();
    }
    const MemoryConfig bookInSeries = MemoryConfig::manuscript(memoryBook, memorySaga);
    // The series can be chosen as a scope when the panel stands in a book and also knows the
    // series. A book without a series and a series panel each have one possible scope.
    EXPECT_TRUE(bookInSeries.allowsSeriesScope);
    EXPECT_EQ(bookInSeries.subtitle, QStringLiteral("Approved manuscript memory plus inherited series memory that AI should respect."));
    EXPECT_FALSE(MemoryConfig::manuscript(memoryBook, std::nullopt).allowsSeriesScope);
    EXPECT_EQ(MemoryConfig::series(memorySaga).defaultScope, StoryMemoryScope::series);
    EXPECT_FALSE(MemoryConfig::series(memorySaga).allowsSeriesScope);
}

TEST_F(StoryMemoryState, EntriesAndSuggestionsFollowTheirOrder)
{
    // Pinned first even when old; then category order; then newest; then title without case.
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Fresh canon"), QStringLiteral("canon"), false, 1);
    // 900 minutes is 15 hours older than the stamp, the oldest entry here, yet it must lead the
    // list because it is pinned.
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Old pinned"), QStringLiteral("canon"), true, 900);
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Bravo"), QStringLiteral("constraint"), false, 5);
    // Same category and same time as "Bravo", so the title decides. Compared without case "alpha"
    // comes first; by character code the capital B would win.
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("alpha"), QStringLiteral("constraint"), false, 5);
    // The newest entry of all, but its category comes last, so it ends the list: category outranks
    // time.
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Idea"), QStringLiteral("discardedIdea"), false, 0);
    entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Odd"), QStringLiteral("legend"), false, 30);
    suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Zed"), 3);
    // Tied with "Zed" at 3 minutes and created after it, so it can come first just by its title,
    // again compared without case.
    suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("beta"), 3);
    suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Newest"), 0);
    auto* unknown = suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Unknown status"), 10);
    // A status text that names no known status keeps the suggestion in the list, in its place by
    // age, whereas the accepted and dismissed ones below drop out.
    unknown->statusRaw = QStringLiteral("snoozed");
    suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Done"), 0)->markAccepted();
    suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Gone"), 0)->markDismissed();
    ASSERT_TRUE(context().save());

    StoryMemorySectionState state(context(), MemoryConfig::manuscript(memoryBook, std::nullopt));
    // "legend" names no category: it reads as canon, and its raw text differs from "canon", so
    // against a canon entry neither goes first and the newest-first query order stands.
    EXPECT_EQ(titles(state.entries()),
              (QStringList{"Old pinned", "Fresh canon", "Odd", "alpha", "Bravo", "Idea"}));
    QStringList suggestions;
    for (auto* s : state.suggestions())
        suggestions << s->title();
    EXPECT_EQ(suggestions, (QStringList{"Newest", "beta", "Zed", "Unknown status"}));

    // The entry with the raw category "legend" lands in the canon group, behind the fresher canon
    // entry. No group is made for openQuestion, which has no entries here, so the count is 3 and
    // not 4.
    const auto groups = state.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, StoryMemoryCategory::canon);
    EXPECT_EQ(titles(groups[0].second), (QStringList{"Old pinned", "Fresh canon", "Odd"}));
    EXPECT_EQ(groups[1].first, StoryMemoryCategory::constraint);
    EXPECT_EQ(groups[2].first, StoryMemoryCategory::discardedIdea);
}

TEST_F(StoryMemoryState, EditorSaveFilesTheMemoryUnderItsScopeWithTheMissingIdFromThePanel)
{
    StoryMemorySectionState state(context(), MemoryConfig::manuscript(memoryBook, memorySaga));
    // A new memory switched to the series: the series id and no memoryBook id; title and body trimmed.
    StoryMemoryEditorState fresh = state.newEditorState();
    EXPECT_TRUE(state.offersScopeChoice(fresh));
    // The title is blank and becomes "Untitled Memory" on saving. The body loses its outer spaces
    // and the trailing newline, but the line break inside it stays.
    StoryMemoryEditedValues values{MemoryMode::newEntry, nullptr, nullptr, QStringLiteral("  "), QStringLiteral("  Line one\nLine two \n"),
                                   StoryMemoryCategory::openQuestion, StoryMemoryScope::series, fresh.documentId,
                                   fresh.seriesId, true};
    ASSERT_TRUE(state.save(values));
    auto entries = test::fetchAll<StoryMemoryEntry>(context());
    ASSERT_EQ(entries.size(), 1u);
    StoryMemoryEntry* saved = entries.front();
    EXPECT_EQ(saved->title(), QStringLiteral("Untitled Memory"));
    EXPECT_EQ(saved->body(), QStringLiteral("Line one\nLine two"));
    // The scope settles which id is stored: a series memory has the series id and an empty
    // document id, even though it was written from a book's panel.
    EXPECT_EQ(saved->seriesId(), memorySaga);
    EXPECT_EQ(saved->documentId(), std::nullopt);
    EXPECT_EQ(saved->source(), StoryMemorySource::manual);

    // Editing it back to "This Manuscript": the record has no memoryBook id of its own; the panel's is
    // used, so the memory stays listed here (and in the assistant's context).
    StoryMemoryEditorState edit = StoryMemoryEditorState::edit(*saved);
    // The editor state takes over the record's own ids, so for this series memory the document id
    // is empty. The edit below passes it on like that, and save() has to fill the gap from the
    // panel.
    EXPECT_EQ(edit.documentId, std::nullopt);
    EXPECT_TRUE(state.offersScopeChoice(edit));
    StoryMemoryEditedValues back{MemoryMode::editEntry, saved, nullptr, edit.title, edit.body, edit.category,
                                 StoryMemoryScope::manuscript, edit.documentId, edit.seriesId, false};
    ASSERT_TRUE(state.save(back));
    // Without the panel's id the record would have manuscript scope and no book, and no book's
    // panel would list it. The series id is cleared in the same save, so the ids again match the
    // scope.
    EXPECT_EQ(saved->documentId(), memoryBook);
    EXPECT_EQ(saved->seriesId(), std::nullopt);
    EXPECT_EQ(titles(state.entries()), QStringList{"Untitled Memory"});

    // A series panel never offers the choice; a memoryBook without a series neither.
    StoryMemorySectionState seriesPanel(context(), MemoryConfig::series(memorySaga));
    // Both panels have a single scope: the first has no book to offer, the second has no series.
    EXPECT_FALSE(seriesPanel.offersScopeChoice(seriesPanel.newEditorState()));
    StoryMemorySectionState lonePanel(context(), MemoryConfig::manuscript(QStringLiteral("DOC-L"), std::nullopt));
    EXPECT_FALSE(lonePanel.offersScopeChoice(lonePanel.newEditorState()));
}

TEST_F(StoryMemoryState, AcceptingAndReviewingASuggestionMakeOneEntryAndKeepTheSuggestion)
{
    // Carries both ids on purpose. With series scope, the entry made from it must keep the series
    // id and drop the document id.
    auto* seriesIdea = suggestion(StoryMemoryScope::series, memoryBook, memorySaga, QStringLiteral("Tides"), 1);
    auto* review = suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Ferry"), 2);
    ASSERT_TRUE(context().save());
    StoryMemorySectionState state(context(), MemoryConfig::manuscript(memoryBook, memorySaga));

    // One call does two things: it adds an entry marked as suggested by the AI, and it resolves
    // the suggestion with a status and a time. The suggestion record itself is not deleted.
    ASSERT_TRUE(state.accept(*seriesIdea));
    auto entries = test::fetchAll<StoryMemoryEntry>(context());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->scope(), StoryMemoryScope::series);
    EXPECT_EQ(entries[0]->seriesId(), memorySaga);
    EXPECT_EQ(entries[0]->documentId(), std::nullopt);
    EXPECT_EQ(entries[0]->source(), StoryMemorySource::aiSuggested);
    EXPECT_EQ(seriesIdea->status(), StoryMemorySuggestionStatus::accepted);
    EXPECT_TRUE(seriesIdea->resolvedAt());

    StoryMemoryEditorState reviewState = StoryMemoryEditorState::editSuggestion(*review);
    // For a reviewed suggestion the entry pointer is null and the suggestion is passed instead.
    // The edited title and body go into the new entry, together with the pin, and the source is
    // still aiSuggested although a person changed the text.
    StoryMemoryEditedValues edited{MemoryMode::editSuggestion, nullptr, review, QStringLiteral("Ferry times"),
                                   QStringLiteral("The ferry leaves at dawn."), StoryMemoryCategory::canon,
                                   reviewState.scope, reviewState.documentId, reviewState.seriesId, true};
    ASSERT_TRUE(state.save(edited));
    entries = test::fetchAll<StoryMemoryEntry>(context());
    ASSERT_EQ(entries.size(), 2u);
    // Read at index 1, so the test counts on fetchAll returning the entry accepted first ahead of
    // this one.
    EXPECT_EQ(entries[1]->title(), QStringLiteral("Ferry times"));
    EXPECT_EQ(entries[1]->source(), StoryMemorySource::aiSuggested);
    EXPECT_TRUE(entries[1]->isPinned());
    EXPECT_EQ(review->status(), StoryMemorySuggestionStatus::accepted);
    EXPECT_EQ(review->title(), QStringLiteral("Ferry")); // the suggestion's own text stays
    // Both suggestions are accepted by now. They still exist in the store, but the panel lists
    // unresolved ones.
    EXPECT_TRUE(state.suggestions().empty());
    EXPECT_FALSE(state.errorMessage());
}

// A refused save is taken back: the lists keep showing what the file holds, and only the error
// line says something went wrong. The next successful write clears it.
TEST_F(StoryMemoryState, RefusedSavesAreTakenBackAndReported)
{
    auto* kept = entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Kept"));
    auto* pending = suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Pending"));
    ASSERT_TRUE(context().save());
    const QDateTime keptStamp = kept->updatedAt();
    // Comes after the save above, since the triggers would refuse the insert of "Kept" as well.
    // From here on the file cannot take any of the writes tried below.
    refuseWrites();
    StoryMemorySectionState state(context(), MemoryConfig::manuscript(memoryBook, std::nullopt));

    // A write to try and the error line it must leave behind. All steps run against the same
    // panel, so a change that one step failed to take back would show up in the checks of that
    // step.
    struct Step {
        std::function<bool()> write;
        QString message;
    };
    // The steps cover accepting, dismissing, archiving, editing and adding. Archiving takes two
    // calls: requestArchive() names the entry and confirmArchive() does the write.
    const Step steps[] = {
        {[&] { return state.accept(*pending); }, QStringLiteral("Couldn't accept this memory suggestion.")},
        {[&] { return state.dismiss(*pending); }, QStringLiteral("Couldn't dismiss this memory suggestion.")},
        {[&] {
             state.requestArchive(kept);
             return state.confirmArchive();
         },
         QStringLiteral("Couldn't archive this memory.")},
        {[&] {
             return state.save({MemoryMode::editEntry, kept, nullptr, QStringLiteral("Renamed"), QStringLiteral("New body"),
                                StoryMemoryCategory::constraint, StoryMemoryScope::manuscript, memoryBook, std::nullopt, true});
         },
         QStringLiteral("Couldn't save Story Memory.")},
        {[&] {
             return state.save({MemoryMode::newEntry, nullptr, nullptr, QStringLiteral("New"), QStringLiteral("Body"),
                                StoryMemoryCategory::canon, StoryMemoryScope::manuscript, memoryBook, std::nullopt, false});
         },
         QStringLiteral("Couldn't save Story Memory.")},
    };
    for (const Step& step : steps) {
        EXPECT_FALSE(step.write());
        EXPECT_EQ(state.errorMessage(), step.message);
        EXPECT_EQ(titles(state.entries()), QStringList{"Kept"});
        ASSERT_EQ(state.suggestions().size(), 1u);
        EXPECT_EQ(kept->title(), QStringLiteral("Kept"));
        EXPECT_EQ(kept->updatedAt(), keptStamp);
        EXPECT_FALSE(kept->archivedAt());
        EXPECT_EQ(pending->status(), StoryMemorySuggestionStatus::pending);
        // The lists alone are not proof enough: a change left pending in the context would go into
        // the file with the next successful save, long after the user was told it had failed.
        EXPECT_FALSE(context().hasChanges());
    }
    ASSERT_TRUE(test::execOnStoreFile(path(), "DROP TRIGGER refuseEntry; DROP TRIGGER refuseEntryUpdate; DROP TRIGGER refuseSuggestion"));
    // With the triggers gone the same dismissal that failed above goes through, so the refused
    // attempts left the suggestion in a state that can still be resolved.
    EXPECT_TRUE(state.dismiss(*pending));
    EXPECT_FALSE(state.errorMessage());
}

// The panel keeps its lists between saves: after each of its own writes, and after a save made
// elsewhere, they are what a panel gathering everything afresh would show.
TEST_F(StoryMemoryState, KeptListsMatchAFreshGatherAfterEveryWrite)
{
    auto* old = entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Old"), QStringLiteral("canon"), false, 30);
    // Has the same time as "Old", so these two are ordered by title. Ties like this are where a
    // list that is patched in place could drift from one that is sorted afresh.
    auto* same = entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("same time"), QStringLiteral("canon"), false, 30);
    entry(StoryMemoryScope::series, std::nullopt, memorySaga, QStringLiteral("Saga rule"), QStringLiteral("constraint"), false, 5);
    auto* first = suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("First"), 2);
    auto* second = suggestion(StoryMemoryScope::series, std::nullopt, memorySaga, QStringLiteral("second"), 2);
    auto* third = suggestion(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("Third"), 1);
    ASSERT_TRUE(context().save());
    StoryMemorySectionState state(context(), MemoryConfig::manuscript(memoryBook, memorySaga));
    int changes = 0;
    // Counts the panel's reports to its view.
    QObject::connect(&state, &StoryMemorySectionState::changed, [&] { ++changes; });

    // Builds a second panel with the same configuration over the same context and compares titles,
    // suggestions and the number of groups. The step name goes into the failure text, since the
    // lambda is called after every write.
    const auto expectFresh = [&](const char* step) {
        StoryMemorySectionState fresh(context(), MemoryConfig::manuscript(memoryBook, memorySaga));
        EXPECT_EQ(titles(state.entries()), titles(fresh.entries())) << step;
        QStringList kept, gathered;
        for (auto* s : state.suggestions())
            kept << s->title();
        for (auto* s : fresh.suggestions())
            gathered << s->title();
        EXPECT_EQ(kept, gathered) << step;
        EXPECT_EQ(state.groups().size(), fresh.groups().size()) << step;
    };
    expectFresh("start");
    ASSERT_TRUE(state.accept(*first));
    expectFresh("accept");
    // Accepting both adds an entry and resolves a suggestion, yet the view must be told once, not
    // once for each record.
    EXPECT_EQ(changes, 1); // one report per write
    ASSERT_TRUE(state.dismiss(*second));
    expectFresh("dismiss");
    // Changes everything that affects the entry's place at once: category, scope and pin. It stays
    // listed because this panel inherits the series memory, but it must move to its new position
    // and group.
    ASSERT_TRUE(state.save({MemoryMode::editEntry, old, nullptr, QStringLiteral("Moved"), QStringLiteral("Body"),
                            StoryMemoryCategory::openQuestion, StoryMemoryScope::series, memoryBook, memorySaga, true}));
    expectFresh("edit to the series");
    ASSERT_TRUE(state.save({MemoryMode::newEntry, nullptr, nullptr, QStringLiteral("New"), QStringLiteral("Body"),
                            StoryMemoryCategory::canon, StoryMemoryScope::manuscript, memoryBook, std::nullopt, false}));
    expectFresh("new");
    state.requestArchive(same);
    ASSERT_TRUE(state.confirmArchive());
    expectFresh("archive");

    // A change made elsewhere and saved along with the panel's next write, then one saved alone.
    auto* elsewhere = entry(StoryMemoryScope::manuscript, memoryBook, std::nullopt, QStringLiteral("From the assistant"));
    ASSERT_TRUE(state.save({MemoryMode::editSuggestion, nullptr, third, QStringLiteral("Third, edited"), QStringLiteral("Body"),
                            StoryMemoryCategory::canon, StoryMemoryScope::manuscript, memoryBook, std::nullopt, false}));
    expectFresh("save carrying another change");
    EXPECT_TRUE(titles(state.entries()).contains(QStringLiteral("From the assistant")));
    // This time the panel does nothing itself: the title changes and the context is saved from
    // outside, and the kept lists must still follow.
    elsewhere->title = QStringLiteral("Renamed elsewhere");
    ASSERT_TRUE(context().save());
    expectFresh("save made elsewhere");
    EXPECT_TRUE(titles(state.entries()).contains(QStringLiteral("Renamed elsewhere")));
}

} // namespace story_memory_section_state_tests

using namespace story_memory_section_state_tests;
