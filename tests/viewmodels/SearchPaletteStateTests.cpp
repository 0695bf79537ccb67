// The palette's state without widgets: keyboard selection, what choosing each kind of result
// calls (and in which order), closing, the start page's entries and the grouping.

#include "viewmodels/SearchPaletteState.h"

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/Chapter.h"
#include "models/writing/Manuscript.h"
#include "models/writing/ManuscriptScene.h"
#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"

#include <gtest/gtest.h>

using namespace mirefell;
using Key = SearchPaletteState::Key;

namespace search_palette_state_tests {

// Sets the title and leaves the rest as constructed. The tests tell documents apart by id, so they
// need a different id from each call.
WritingDocument document(const QString& title)
{
    WritingDocument d;
    d.title = title;
    return d;
}

// Each test gets its own store, index and call list. The callbacks made here capture the fixture,
// and a state holds on to them, so a state must not outlive the test that made it.
class SearchPaletteStateTest : public ::testing::Test {
protected:
    std::unique_ptr<store::ModelContainer> container =
        store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    store::ModelContext& context = container->mainContext();
    // Built before a test creates its records, yet the searches below find them, so records may be
    // added after the index exists.
    SearchPaletteIndex index{context};
    // Five documents, two more than the start page shows. The open one is second, which shows that
    // the open document is not moved to the front.
    std::vector<WritingDocument> recent = {document(QStringLiteral("Harbour Lights")), document(QStringLiteral("The Mire")),
                                           document(QStringLiteral("Fen Diary")), document(QStringLiteral("Reed Songs")),
                                           document(QStringLiteral("Salt Roads"))};
    // Reads recent, so it has to be declared after it: members are initialised in the order of
    // declaration.
    QString openId = Uuid::canonical(recent[1].id);
    QString otherId = Uuid::canonical(recent[0].id);
    // Tests compare the whole list, so a missing, extra or misplaced call fails them.
    QStringList calls; // every callback, in order

    void SetUp() override { context.setAutosaveInterval(0); }

    // Without an argument the second document is the open one. Since an absent value already means
    // that default, the word "none" asks for a palette with no document open.
    std::unique_ptr<SearchPaletteState> makeState(std::optional<QString> current = std::nullopt)
    {
        if (!current)
            current = openId;
        SearchPaletteCallbacks c;
        // Builds a callback that records its name and the id, as in "character <id>". The inner
        // lambda copies the name pointer because the outer call has returned by the time the
        // callback runs; the pointer stays valid because string literals live as long as the
        // program.
        const auto record = [this](const char* name) {
            return [this, name](const QString& id) { calls << QString::fromLatin1(name) + u' ' + id; };
        };
        const auto plain = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        c.onSelectCharacter = record("character");
        c.onSelectEvent = record("event");
        // A call without an id is recorded as "open -", so it cannot be taken for a call with one.
        c.onOpenDocument = [this](const std::optional<QString>& id) { calls << QStringLiteral("open ") + id.value_or(QStringLiteral("-")); };
        c.onNavigateToCharacters = plain("characters");
        c.onNavigateToTimeline = plain("timeline");
        c.onNavigateToRelationships = plain("relationships");
        c.onNavigateToWorldbuilding = plain("worldbuilding");
        c.onNavigateToHome = plain("home");
        // The recorded word is "library", although the callback is called onNavigateToRecent; the
        // expected lists below use that word.
        c.onNavigateToRecent = plain("library");
        c.onSelectChapter = record("chapter");
        c.onSelectScene = record("scene");
        QHash<QString, QString> names;
        for (const auto& d : recent)
            names.insert(Uuid::canonical(d.id), d.title);
        auto state = std::make_unique<SearchPaletteState>(index, recent, *current == u"none" ? std::nullopt : current, names,
                                                          std::move(c));
        // Closing goes into the same list as the callbacks, which is how a test sees that the
        // palette closes after them. Showing is not recorded. With the state as context object,
        // the connection ends when the state is destroyed.
        QObject::connect(state.get(), &SearchPaletteState::isPresentedChanged, state.get(), [this](bool shown) {
            if (!shown)
                calls << QStringLiteral("closed");
        });
        state->appeared();
        return state;
    }

    // Types the query and chooses the first result with Return.
    QStringList choose(const QString& query, std::optional<QString> current = std::nullopt)
    {
        // Cleared first so that the result holds this choice alone. Choosing closes the palette,
        // so each call builds a new state.
        calls.clear();
        auto state = makeState(current);
        state->setSearchText(query);
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_FALSE(state->filteredItems().empty()) << query.toStdString();
        state->handleKey(Key::enter);
        return calls;
    }
};

} // namespace search_palette_state_tests

using namespace search_palette_state_tests;

TEST_F(SearchPaletteStateTest, ArrowsMoveTheSelectionWithoutWrapping)
{
    auto state = makeState();
    state->setSearchText(QStringLiteral("r")); // "Harbour Lights", "The Mire", "Fen Diary", ...
    const int n = int(state->filteredItems().size());
    ASSERT_GE(n, 3);
    EXPECT_EQ(state->selectedIndex(), 0);
    // The key counts as handled even at the top, where the selection has nowhere to go.
    EXPECT_TRUE(state->handleKey(Key::up));
    EXPECT_EQ(state->selectedIndex(), 0);
    // Sends n + 2 presses where n - 1 reach the last row, so the last three must leave the
    // selection there. With three results that is five presses, and the index goes 1, 2, 2, 2, 2.
    for (int i = 1; i < n + 3; ++i)
        state->handleKey(Key::down);
    EXPECT_EQ(state->selectedIndex(), n - 1);
    // A key the palette has no use for returns false, so the caller can tell it was not consumed.
    EXPECT_FALSE(state->handleKey(Key::other));

    // No results: Down selects nothing and Return does nothing; the next search selects the first.
    state->setSearchText(QStringLiteral("zzzz"));
    EXPECT_EQ(state->contentState(), SearchPaletteState::ContentState::noResults);
    state->handleKey(Key::down);
    // -1 stands for no selection. Return must cope with it: it is still consumed, chooses nothing
    // and leaves the palette open.
    EXPECT_EQ(state->selectedIndex(), -1);
    EXPECT_TRUE(state->handleKey(Key::enter));
    EXPECT_TRUE(state->isPresented());
    state->setSearchText(QStringLiteral("mire"));
    // The new results replace the -1 with the first row, without an arrow key.
    EXPECT_EQ(state->selectedIndex(), 0);
}

TEST_F(SearchPaletteStateTest, ReturnOnTheStartPageKeepsThePaletteOpenAndEscapeCloses)
{
    auto state = makeState();
    EXPECT_EQ(state->contentState(), SearchPaletteState::ContentState::startPage);
    EXPECT_TRUE(state->handleKey(Key::enter));
    EXPECT_TRUE(state->isPresented());
    // Not even "closed" was recorded, so Return here had no effect at all.
    EXPECT_TRUE(calls.isEmpty());
    state->setSearchText(QStringLiteral("mire"));
    // Escape closes on the first press although text is still in the field.
    EXPECT_TRUE(state->handleKey(Key::escape));
    EXPECT_FALSE(state->isPresented());
    // Blank queries show "No results found", not the start page.
    auto other = makeState();
    other->setSearchText(QStringLiteral("  "));
    EXPECT_EQ(other->contentState(), SearchPaletteState::ContentState::noResults);
    other->clearSearch();
    EXPECT_EQ(other->contentState(), SearchPaletteState::ContentState::startPage);
    // Index 0 on the start page does not stand for a result: as above, Return does nothing there.
    EXPECT_EQ(other->selectedIndex(), 0);
}

TEST_F(SearchPaletteStateTest, ChoosingEachKindCallsItsCallbackThenCloses)
{
    // The three profiles cover the three owners a profile can have here: the open document,
    // another document, and none.
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Nell"), openId);
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Orrin"), otherId);
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Pike"), std::nullopt);
    auto* event = context.create<TimelineEvent>();
    event->title = QStringLiteral("The flood");
    event->documentId = otherId;
    auto* chapter = context.create<Chapter>();
    chapter->title = QStringLiteral("Reckoning");
    auto* scene = context.create<ManuscriptScene>();
    scene->summary = QStringLiteral("Quarrel at dawn");
    auto* book = context.create<Manuscript>();
    book->title = QStringLiteral("Wetland Saga");
    // The link is spelled in lower case, but it does not reach a callback: the calls expected for
    // this book carry the book's own id.
    book->documentId = otherId.toLower();
    // Ids are taken by position, so this relies on fetch returning the profiles in the order they
    // were created.
    const QString nell = context.fetch<EntityProfile>().value()[0]->id();
    const QString orrin = context.fetch<EntityProfile>().value()[1]->id();
    const QString pike = context.fetch<EntityProfile>().value()[2]->id();

    // A profile of the open document: no document switch.
    EXPECT_EQ(choose(QStringLiteral("nell")), (QStringList{"character " + nell, "closed"}));
    // Of another document: that document first, then the tool.
    EXPECT_EQ(choose(QStringLiteral("orrin")), (QStringList{"open " + otherId, "character " + orrin, "closed"}));
    // Of a series bible: never a document.
    EXPECT_EQ(choose(QStringLiteral("pike")), (QStringList{"character " + pike, "closed"}));
    // With no document open, a document's profile opens its document.
    EXPECT_EQ(choose(QStringLiteral("nell"), QStringLiteral("none")),
              (QStringList{"open " + openId, "character " + nell, "closed"}));
    // Events follow the rule for profiles: the event belongs to a document that is not open, so
    // that document is opened first.
    EXPECT_EQ(choose(QStringLiteral("flood")), (QStringList{"open " + otherId, "event " + event->id(), "closed"}));
    // The chapter was given no book or document, so its callback runs without an open before it.
    EXPECT_EQ(choose(QStringLiteral("reckoning")), (QStringList{"chapter " + chapter->id(), "closed"}));
    // The scene is found by its summary; no title was set.
    EXPECT_EQ(choose(QStringLiteral("quarrel")), (QStringList{"scene " + scene->id(), "closed"}));
    // The open document is asked for once; another one twice, as a document switch and as the choice.
    EXPECT_EQ(choose(QStringLiteral("the mire")), (QStringList{"open " + openId, "closed"}));
    EXPECT_EQ(choose(QStringLiteral("harbour")), (QStringList{"open " + otherId, "open " + otherId, "closed"}));
    // A book is asked for by its own id, as the switch and as the choice; the host finds its text.
    EXPECT_EQ(choose(QStringLiteral("wetland")), (QStringList{"open " + book->id(), "open " + book->id(), "closed"}));
    // Commands match on part of their name and call their own callback, with no id and no document
    // switch.
    EXPECT_EQ(choose(QStringLiteral("libr")), (QStringList{"library", "closed"}));
    EXPECT_EQ(choose(QStringLiteral("home")), (QStringList{"home", "closed"}));
    EXPECT_EQ(choose(QStringLiteral("relat")), (QStringList{"relationships", "closed"}));
}

TEST_F(SearchPaletteStateTest, ChoosingAProfileOrEventWritesTheSelectedIds)
{
    auto* nell = context.create<EntityProfile>(EntityType::character, QStringLiteral("Nell"), openId);
    auto* event = context.create<TimelineEvent>();
    // The title contains the profile's name, so one query finds both records. The profile comes
    // first and the event second, hence the single Down below.
    event->title = QStringLiteral("Nell's wedding");
    auto state = makeState();
    state->setSearchText(QStringLiteral("nell"));
    ASSERT_EQ(state->filteredItems().size(), 2u);
    state->handleKey(Key::down);
    state->handleKey(Key::enter);
    EXPECT_EQ(state->selectedEventId(), event->id());
    // Choosing the event leaves the character id unset, so the two ids are written separately.
    EXPECT_FALSE(state->selectedCharacterId());
    // The palette is already closed here, but its results are still there and selectItem still
    // writes the id.
    state->selectItem(*state->filteredItems()[0]);
    EXPECT_EQ(state->selectedCharacterId(), nell->id());
}

TEST_F(SearchPaletteStateTest, StartPageListsThreeDocumentsAndRunsCallbacksBeforeClosing)
{
    auto state = makeState();
    const auto entries = state->recentEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, QStringLiteral("Harbour Lights"));
    EXPECT_EQ(entries[0].subtitle, QStringLiteral("Open this draft"));
    EXPECT_EQ(entries[0].icon, QStringLiteral("doc.fill"));
    // The mark follows the open document's id and not the position: it is the second entry that is
    // current.
    EXPECT_EQ(entries[1].subtitle, QStringLiteral("Current draft"));
    EXPECT_EQ(entries[1].icon, QStringLiteral("doc.text.fill"));
    EXPECT_EQ(entries[2].title, QStringLiteral("Fen Diary"));

    // With no document open, no entry may be marked as current.
    auto unopened = makeState(QStringLiteral("none"));
    for (const auto& e : unopened->recentEntries())
        EXPECT_EQ(e.subtitle, QStringLiteral("Open this draft"));

    calls.clear();
    // One open call, whereas choosing the same document from the search results makes two.
    state->openRecent(entries[0].id);
    EXPECT_EQ(calls, (QStringList{"open " + otherId, "closed"}));

    const auto actions = SearchPaletteState::quickActions();
    QStringList titles;
    for (const auto& a : actions)
        titles << a.title;
    EXPECT_EQ(titles, (QStringList{"Go Home", "Open Library", "Characters", "Timeline", "Relationships", "Worldbuilding"}));
    calls.clear();
    // Opening the recent document closed the first state, so the quick action gets a new one.
    auto again = makeState();
    again->runQuickAction(SearchPaletteState::QuickAction::worldbuilding);
    EXPECT_EQ(calls, (QStringList{"worldbuilding", "closed"}));
}

// Every command whose key matches is offered, whether or not the host carries it out.
TEST_F(SearchPaletteStateTest, CommandsAreOfferedWhateverCallbacksTheHostGives)
{
    // Built by hand instead of with makeState, which sets every callback these tests use. Here
    // just the one for home exists.
    SearchPaletteCallbacks c;
    c.onNavigateToHome = [this] { calls << QStringLiteral("home"); };
    SearchPaletteState state(index, recent, openId, {}, std::move(c));
    QObject::connect(&state, &SearchPaletteState::isPresentedChanged, &state, [this](bool shown) {
        if (!shown)
            calls << QStringLiteral("closed");
    });
    state.setSearchText(QStringLiteral("i"));
    QStringList commands;
    for (const auto& item : state.filteredItems())
        if (item->category() == SearchCategory::commands)
            commands << *item->navigationId();
    // The four commands whose names contain an i; "home" and "characters" have none. The library
    // comes last here but second among the quick actions.
    EXPECT_EQ(commands, (QStringList{"timeline", "relationships", "worldbuilding", "library"}));
    state.setSearchText(QStringLiteral("characters"));
    ASSERT_EQ(state.filteredItems().size(), 1u);
    state.handleKey(Key::enter);
    // The characters callback is empty, and calling an empty std::function throws. The choice must
    // therefore skip it and still close the palette.
    EXPECT_EQ(calls, (QStringList{"closed"}));
}

// A change of the host's documents shows on the start page; the results wait for the text.
TEST_F(SearchPaletteStateTest, NewDocumentsFromTheHostDoNotRerunTheSearch)
{
    auto state = makeState();
    state->setSearchText(QStringLiteral("salt"));
    ASSERT_EQ(state->filteredItems().size(), 1u);
    std::vector<WritingDocument> more = recent;
    more.insert(more.begin(), document(QStringLiteral("Salt Flats")));
    // Goes in while a search is showing: the start page must take the new list at once, and the
    // count of results must stay at one.
    state->setDocuments(more, openId, {});
    EXPECT_EQ(state->filteredItems().size(), 1u);
    EXPECT_EQ(state->recentEntries().front().title, QStringLiteral("Salt Flats"));
    // "salt r" fits "Salt Roads" but not "Salt Flats", so one result is right with either list.
    // Returning to "salt" is what shows that the new document is searched, with two results.
    state->setSearchText(QStringLiteral("salt r"));
    EXPECT_EQ(state->filteredItems().size(), 1u);
    state->setSearchText(QStringLiteral("salt"));
    EXPECT_EQ(state->filteredItems().size(), 2u);
}

TEST_F(SearchPaletteStateTest, GroupsFollowTheDisplayOrderWithFlatPositions)
{
    // Together with the document "Salt Roads" this gives one result in each of three categories.
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Salt"), std::nullopt);
    auto* chapter = context.create<Chapter>();
    chapter->title = QStringLiteral("Salt marsh");
    auto state = makeState();
    state->setSearchText(QStringLiteral("salt"));
    const auto groups = state->groupedFilteredItems();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].category, SearchCategory::documents);
    EXPECT_EQ(groups[1].category, SearchCategory::characters);
    EXPECT_EQ(groups[2].category, SearchCategory::chapters);
    // Positions run on through the groups instead of starting again at 0: the groups hold rows 0,
    // 1 and 2. They count through the flat list that the selected index also points into.
    EXPECT_EQ(groups[2].items[0].index, 2);
}
