/*
 * Exercises timeline events through their defaults, raw kind text, JSON lists, links to a book and
 * a series, and conversion from a proposal. Typed views such as type() and causes() are checked
 * beside the stored text or bytes behind them, so a test notices both a wrong reading and a
 * reading that rewrites the stored value. Only the delete-rule test uses a store file; it opens
 * one path three times, and each later opening sees just what save() wrote. The other tests work
 * on events that were never added to a context.
 */
#include "models/ai/AIProposal.h"
#include "models/ai/AIProposalConversions.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/WritingSeries.h"
#include "support/StoreFile.h"
#include "platform/ColorNames.h"
#include "support/TestFolders.h"

using namespace mirefell;

// A new event holds its title, kind and document id and the defaults; two events never share an id.
TEST(TimelineEvents, NewEventDefaultsAndKinds)
{
    TimelineEvent event(QStringLiteral("Siege"), StoryEventType::battle, QStringLiteral("DOC"));
    // Built without arguments, this event supplies the fallback values: empty title, kind other
    // and no document id.
    const TimelineEvent other;
    EXPECT_NE(event.id(), other.id());
    EXPECT_TRUE(Uuid::isCanonical(event.id()));
    EXPECT_EQ(event.typeRaw(), QStringLiteral("battle"));
    EXPECT_EQ(event.documentId(), QStringLiteral("DOC"));
    EXPECT_EQ(other.title(), QString());
    EXPECT_EQ(other.type(), StoryEventType::other);
    EXPECT_EQ(other.documentId(), std::nullopt);
    EXPECT_EQ(event.timelinePosition(), 0.0);
    EXPECT_FALSE(event.isFlashback());
    EXPECT_EQ(event.series(), nullptr);
    EXPECT_EQ(event.manuscript(), nullptr);
    EXPECT_EQ(event.participantIdsData(), std::nullopt);
    EXPECT_EQ(event.causesData(), std::nullopt);
    EXPECT_EQ(event.consequencesData(), std::nullopt);
    EXPECT_TRUE(event.participantIds().isEmpty());
    EXPECT_LE(event.createdAt(), event.updatedAt());

    // Unknown kinds read as other and stay stored; a known one that is not the fallback reads as itself.
    for (const char* raw : {"Battle", "wedding ", ""}) {
        // "Battle" fails on its capital letter and "wedding " on its trailing space, so raw texts
        // are compared exactly, without folding case or trimming.
        event.typeRaw = QString::fromUtf8(raw);
        EXPECT_EQ(event.type(), StoryEventType::other) << raw;
        EXPECT_EQ(event.typeRaw(), QString::fromUtf8(raw));
    }
    // The loop above would also pass if type() returned other for every text; "ritual" rules that
    // out.
    event.typeRaw = QStringLiteral("ritual");
    EXPECT_EQ(event.type(), StoryEventType::ritual);
    event.setType(StoryEventType::battle);
    EXPECT_EQ(event.typeRaw(), QStringLiteral("battle"));
    // fromRaw reports an unknown text as nullopt, while type() turns it into other. Code that must
    // tell an unknown kind from a stored "other" needs fromRaw.
    EXPECT_EQ(fromRaw<StoryEventType>(u"Battle"), std::nullopt);

    const auto kinds = allCases<StoryEventType>();
    // The count and both ends pin the list, so adding a kind means changing 14, and other has to
    // stay last.
    ASSERT_EQ(kinds.size(), 14u);
    EXPECT_EQ(kinds.front(), StoryEventType::battle);
    EXPECT_EQ(kinds.back(), StoryEventType::other);
    EXPECT_EQ(displayName(StoryEventType::catastrophe), QStringLiteral("Catastrophe"));
    EXPECT_EQ(icon(StoryEventType::catastrophe), QStringLiteral("bolt.fill"));
    EXPECT_EQ(colorName(StoryEventType::wedding), QStringLiteral("pink"));
    // Colours are looked up by name, so this loop catches a misspelt colour for kinds whose colour
    // is not spelt out above.
    for (StoryEventType kind : kinds)
        EXPECT_TRUE(ColorNames::isKnown(colorName(kind))) << toRaw(kind).toStdString();
}

// The three lists are JSON arrays of strings: order and repeats kept, an empty list stored as
// "[]", and anything else read as empty without being rewritten.
TEST(TimelineEvents, ListViewsKeepOrderAndTolerateDamage)
{
    TimelineEvent event;
    // An empty list that was set is stored as "[]", while a list that was never set has no data at
    // all, as the first test shows. Both read as empty.
    event.setCauses({});
    EXPECT_EQ(event.causesData(), QByteArray("[]"));
    EXPECT_TRUE(event.causes().isEmpty());
    // The repeated "war" would vanish in a set, and sorting would move "famine" to the front.
    event.setConsequences({QStringLiteral("war"), QStringLiteral("famine"), QStringLiteral("war")});
    EXPECT_EQ(event.consequencesData(), QByteArray(R"(["war","famine","war"])"));
    EXPECT_EQ(event.consequences(), (QStringList{QStringLiteral("war"), QStringLiteral("famine"), QStringLiteral("war")}));
    // Bytes assigned directly may hold extra spaces, so the reader has to parse JSON rather than
    // expect the setter's compact form.
    event.participantIdsData = QByteArray(R"([ "B" ,  "A" ])");
    EXPECT_EQ(event.participantIds(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));

    // The list is read whole or not at all: in ["a",null] the single null also discards the valid
    // "a". [1,2] is a proper array, but its elements are not strings.
    for (const char* damaged : {R"({"a":"b"})", "[1,2]", "null", "not json", "", R"(["a",null])"}) {
        event.participantIdsData = QByteArray(damaged);
        EXPECT_TRUE(event.participantIds().isEmpty()) << damaged;
        EXPECT_EQ(event.participantIdsData(), QByteArray(damaged));
    }
    // Setting a list leaves updatedAt alone, unlike StoryStructurePlan::setAnswer, which moves its
    // plan's stamp.
    const QDateTime stamp = event.updatedAt();
    event.setParticipantIds({QStringLiteral("P")});
    EXPECT_EQ(event.updatedAt(), stamp);
}

// A book's cascade deletes only the events linked to it; a series' rule only clears the link.
// Both ends stay in step, and everything holds after the file is reopened.
TEST(TimelineEvents, DeleteRulesWithBookAndSeries)
{
    // Declared before the stores, so it is destroyed after them and the folder outlives every open
    // store.
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("timeline.store");
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
        auto* book = context.create<Manuscript>(QStringLiteral("One"));
        book->documentId = QStringLiteral("DOC");
        // This event and "By id only" share the document id "DOC", but only this one is linked to
        // the book. Deleting the book must therefore remove this one and spare the other.
        auto* linked = context.create<TimelineEvent>(QStringLiteral("Linked"), StoryEventType::death, QStringLiteral("DOC"));
        linked->manuscript = book;
        context.create<TimelineEvent>(QStringLiteral("By id only"), StoryEventType::birth, QStringLiteral("DOC"));
        auto* shared = context.create<TimelineEvent>(QStringLiteral("Shared"), StoryEventType::founding);
        // The series link is made from both ends: here through the list, which must set shared's
        // series, and below through the event, which must put it in the list.
        series->sharedTimelineEvents.append(shared);
        EXPECT_EQ(shared->series(), series);
        auto* second = context.create<TimelineEvent>(QStringLiteral("Shared too"));
        second->series = series;
        EXPECT_TRUE(series->sharedTimelineEvents.contains(second));
        EXPECT_TRUE(book->timelineEvents.contains(linked));
        // These values are set on an event that outlives both deletions, so the last opening can
        // check that clearing its series link left them untouched.
        second->setCauses({QStringLiteral("c")});
        second->chapterNumber = 12;
        second->timelinePosition = 3.0;
        ASSERT_TRUE(context.save());
    }
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto series = test::fetchAll<WritingSeries>(context);
        ASSERT_EQ(series.size(), 1u);
        EXPECT_EQ(series[0]->sharedTimelineEvents.size(), 2u);
        // Both removals go into one save. The book takes "Linked" with it, while the series leaves
        // its two shared events behind without a series.
        context.remove(test::fetchAll<Manuscript>(context).at(0));
        context.remove(series[0]);
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto events = test::fetchAll<TimelineEvent>(store->mainContext());
    QStringList titles;
    for (const auto* e : events) {
        titles << e->title();
        EXPECT_EQ(e->series(), nullptr);
        EXPECT_EQ(e->manuscript(), nullptr);
        if (e->title() == QLatin1String("Shared too")) {
            EXPECT_EQ(e->causes(), QStringList{QStringLiteral("c")});
            EXPECT_EQ(e->chapterNumber(), 12);
            EXPECT_EQ(e->timelinePosition(), 3.0);
        }
    }
    // Sorting makes the comparison independent of fetch order. Four events were created and one
    // went with the book, which leaves three.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("By id only"), QStringLiteral("Shared"), QStringLiteral("Shared too")}));
}

// An accepted proposal becomes an uninserted event with the proposal's fields; missing causes
// and consequences become empty lists (stored), and names are not carried over.
TEST(TimelineEvents, MadeFromAnAcceptedProposal)
{
    // Causes, duration and participant ids have no value assigned here, so the checks below also
    // cover what a missing value turns into.
    TimelineEventProposal proposal;
    proposal.title = QStringLiteral("The fall");
    proposal.eventType = StoryEventType::catastrophe;
    proposal.description = QStringLiteral("The tower falls.");
    proposal.storyDate = QStringLiteral("Year 3");
    proposal.isFlashback = true;
    proposal.chapterNumber = 4;
    proposal.sourceText = QStringLiteral("It fell.");
    proposal.consequences = QStringList{QStringLiteral("exile")};
    proposal.participantNames = QStringList{QStringLiteral("Ada")};
    proposal.locationName = QStringLiteral("Tower");

    const auto event = toTimelineEvent(proposal, QStringLiteral("DOC"));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->modelContext(), nullptr);
    // The event gets an id of its own, so it cannot be found again by the proposal's id.
    EXPECT_NE(event->id(), proposal.id);
    EXPECT_EQ(event->title(), QStringLiteral("The fall"));
    EXPECT_EQ(event->type(), StoryEventType::catastrophe);
    EXPECT_EQ(event->documentId(), QStringLiteral("DOC"));
    EXPECT_EQ(event->eventDescription(), QStringLiteral("The tower falls."));
    EXPECT_EQ(event->storyDate(), QStringLiteral("Year 3"));
    EXPECT_EQ(event->duration(), std::nullopt);
    EXPECT_TRUE(event->isFlashback());
    EXPECT_EQ(event->chapterNumber(), 4);
    EXPECT_EQ(event->textSnippet(), QStringLiteral("It fell."));
    // Missing causes are stored as "[]", but participant ids stay unset although the proposal
    // names "Ada": a name is not an id, and the conversion does not look one up. "Tower" likewise
    // gives no locationId.
    EXPECT_EQ(event->causesData(), QByteArray("[]"));
    EXPECT_EQ(event->consequences(), QStringList{QStringLiteral("exile")});
    EXPECT_EQ(event->participantIdsData(), std::nullopt);
    EXPECT_EQ(event->locationId(), std::nullopt);
    EXPECT_EQ(event->timelinePosition(), 0.0);

    // A proposal with nothing filled in still converts, and a missing document id stays missing
    // instead of becoming an empty text.
    const auto bare = toTimelineEvent(TimelineEventProposal{}, std::nullopt);
    EXPECT_EQ(bare->documentId(), std::nullopt);
    EXPECT_EQ(bare->type(), StoryEventType::other);
}
