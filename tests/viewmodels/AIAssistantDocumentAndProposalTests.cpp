// Document chat, the story scope of proposals, acceptance and merging, the manuscript
// attachment, and the panel's own rules (marker stripping, context-health thresholds).

#include "AIAssistantTestSupport.h"

#include "viewmodels/AISetupSession.h"
#include "viewmodels/ContextHealthRules.h"
#include "viewmodels/StreamedReplyFilter.h"
#include "support/Waiting.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/story/StoryMemoryEntry.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingDocument.h"
#include "models/writing/WritingSeries.h"

#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_assistant_document_and_proposal_tests {

AIProposal profileProposal(const QString& name, const QString& description = QStringLiteral("Keeps the light"))
{
    ProfileProposal payload;
    payload.name = name;
    payload.description = description;
    return AIProposal::profile(payload, std::nullopt);
}

AIProposal relationshipProposal(const QString& source, const QString& target, RelationshipType type)
{
    RelationshipProposal payload;
    payload.sourceEntityName = source;
    payload.targetEntityName = target;
    payload.relationshipType = type;
    return AIProposal::relationship(payload, std::nullopt);
}

class DocumentAssistantTest : public AssistantTest {
protected:
    // A series with two books; the first book's document is "DOC-1".
    void makeSeries()
    {
        series = context->create<WritingSeries>(QStringLiteral("Harbor Lights"));
        auto* one = context->create<Manuscript>(QStringLiteral("Arrival"));
        one->documentId = QStringLiteral("DOC-1");
        one->seriesId = series->id();
        one->seriesOrder = 1;
        auto* two = context->create<Manuscript>(QStringLiteral("Departure"));
        two->documentId = QStringLiteral("DOC-2");
        two->seriesId = series->id();
        two->seriesOrder = 2;
        ASSERT_TRUE(context->save());
    }
    WritingSeries* series = nullptr;
};

TEST_F(DocumentAssistantTest, ADocumentTurnWritesBothMessagesOnlyWhenTheReplyIsWholeAndQueuesItsProposals)
{
    makeSeries();
    AISettings* s = *AISettings::stored(*context);
    s->autoGenerateTitles = true;
    ASSERT_TRUE(context->save());
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    server.route(chatPath, streamedReply({QStringLiteral("She is new.\n"),
                                          QStringLiteral("[[PROFILE_PROPOSAL]]{\"entityType\":\"character\",\"name\":"
                                                         "\"Mara\"}[[/PROFILE_PROPOSAL]]")}));
    const QString manuscript = QStringLiteral("Mara climbed the stairs of the lighthouse.");
    EXPECT_TRUE(runTask(a.sendMessage(QStringLiteral("Who is Mara?"), manuscript, true)));
    EXPECT_FALSE(a.isStreaming());
    const auto messages = a.currentSession()->sortedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]->content(), "She is new.");
    EXPECT_EQ(messages[1]->includesManuscriptContext(), true);
    EXPECT_EQ(a.currentSession()->title(), "Who is Mara?"); // the first turn names the chat
    EXPECT_TRUE(lastMessages()[0].second.contains(QStringLiteral("[Document Text Begins]\n") + manuscript));
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::current(false));
    // The on-device model is off by default here: no notice, no label left behind.
    EXPECT_FALSE(a.chatProviderNotice());
    EXPECT_EQ(a.chatProviderLabel(), "OpenAI-Compatible Local Server · local-model");

    // Accepted in a book of a series, the record belongs to that book, not to the series bible.
    ASSERT_EQ(a.proposals().pendingProposals().size(), 1u);
    const AIProposal proposal = a.proposals().pendingProposals()[0];
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(proposal), ProposalAcceptResult::success());
    // Accepted again, it matches the record it made.
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(proposal),
              ProposalAcceptResult::duplicateIdentical(QStringLiteral("Mara")));
    const auto profiles = fetchAll<EntityProfile>(*context);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]->documentId(), "DOC-1");
    EXPECT_EQ(profiles[0]->series(), nullptr);
}

TEST_F(DocumentAssistantTest, ASeriesChatStoresAcceptedRecordsInTheSeriesBible)
{
    makeSeries();
    auto& a = assistant();
    a.setCurrentSeriesId(series->id());
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(profileProposal(QStringLiteral("Tomas"))), ProposalAcceptResult::success());
    StoryMemoryProposal memory;
    memory.title = QStringLiteral("Tone");
    memory.body = QStringLiteral("Quiet and salt-worn.");
    EXPECT_TRUE(a.proposals().forceAcceptProposal(AIProposal::storyMemory(memory, std::nullopt)));
    const auto profiles = fetchAll<EntityProfile>(*context);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_FALSE(profiles[0]->documentId());
    EXPECT_EQ(profiles[0]->series(), series);
    const auto entries = fetchAll<StoryMemoryEntry>(*context);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->seriesId(), series->id());
    EXPECT_FALSE(entries[0]->documentId());

    // Turns are refused in a series-level chat (series chat answers there).
    EXPECT_FALSE(runTask(a.sendMessage(QStringLiteral("Hello"))));
}

TEST_F(DocumentAssistantTest, DocumentTurnsEndWithAClearErrorWhenTheDraftChangedOrTheReplyIsEmpty)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-9"));
    server.route(chatPath, streamedReply({QStringLiteral("   ")}));
    EXPECT_FALSE(runTask(a.sendMessage(QStringLiteral("Anything?"))));
    EXPECT_EQ(a.errorMessage(), "Invalid response from AI provider");
    EXPECT_EQ(a.currentSession()->messageCount(), 0);

}

TEST_F(DocumentAssistantTest, ThePreferredOnDeviceModelFallsBackWithANoticeAndTheDraftIsCheckedBeforeSending)
{
    AISettings* s = *AISettings::stored(*context);
    s->preferConfiguredChatProvider = false;
    ASSERT_TRUE(context->save());
    // An on-device model that takes a moment, then turns out to be unavailable.
    OnDeviceChatClient onDevice;
    onDevice.isAvailable = [] { return true; };
    onDevice.respond = [](AIChatRequest, bool) -> QCoro::Task<AIChatResponse> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        co_await timer;
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
    };
    auto& a = assistant(onDevice);
    a.setCurrentDocumentId(QStringLiteral("DOC-9"));
    server.route(chatPath, streamedReply({QStringLiteral("Fine.")}));

    EXPECT_TRUE(runTask(a.sendMessage(QStringLiteral("Read it"), QStringLiteral("Draft one."), true)));
    ASSERT_TRUE(a.chatProviderNotice());
    EXPECT_EQ(a.chatProviderNotice()->reason, "On-Device Model is unavailable on this device.");
    EXPECT_EQ(a.chatProviderNotice()->destination, "OpenAI-Compatible Local Server");
    EXPECT_FALSE(a.chatProviderNotice()->sendsManuscriptToCloud);

    // The draft changes while the on-device model is asked: nothing is sent.
    const int before = server.requestCount(chatPath);
    auto task = a.sendMessage(QStringLiteral("Check my draft"), QStringLiteral("Draft one, again."), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.isStreaming(); }));
    a.updateDocumentContextSource(QStringLiteral("Draft two, changed."));
    EXPECT_FALSE(runTask(std::move(task)));
    EXPECT_EQ(a.errorMessage(), "The draft changed. Send again to use its latest text.");
    EXPECT_EQ(server.requestCount(chatPath), before);
    EXPECT_FALSE(a.isStreaming());
}

// The card looks for a relationship's ends by their exact names among the open book's own
// profiles; acceptance looks in the whole story scope, letter case aside. Canonically equal
// spellings are the same name for both.
TEST_F(DocumentAssistantTest, RelationshipEndsAreFoundByExactNameOnTheCardAndInTheScopeAtAcceptance)
{
    makeSeries();
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    auto* mara = context->create<EntityProfile>(EntityType::character, QStringLiteral("Mara"), QStringLiteral("DOC-1"));
    auto* tom = context->create<EntityProfile>(EntityType::character, QStringLiteral("Tom"), QStringLiteral("DOC-1"));
    auto* zoe = context->create<EntityProfile>(EntityType::character, QStringLiteral("Zo\u00EB"), QStringLiteral("DOC-1"));
    auto* oren = context->create<EntityProfile>(EntityType::character, QStringLiteral("Oren")); // the series bible's
    oren->series = series;
    context->create<EntityRelationship>(tom, mara, RelationshipType::friend_);
    context->create<EntityRelationship>(zoe, tom, RelationshipType::friend_);
    context->create<EntityRelationship>(oren, tom, RelationshipType::friend_);
    ASSERT_TRUE(context->save());

    const struct {
        const char* name;
        QString source;
        QString target;
        bool onTheCard;
        bool atAcceptance;
    } cases[] = {
        {"reversed direction", QStringLiteral("Mara"), QStringLiteral("Tom"), true, true},
        {"another letter case", QStringLiteral("mara"), QStringLiteral("Tom"), false, true},
        {"canonically equal", QStringLiteral("Zoe\u0308"), QStringLiteral("Tom"), true, true},
        {"a profile of the series bible", QStringLiteral("Oren"), QStringLiteral("Tom"), false, true},
    };
    for (const auto& c : cases) {
        const AIProposal proposal = relationshipProposal(c.source, c.target, RelationshipType::friend_);
        const AIProposal annotated = a.proposals().annotateProposalForReview(proposal);
        EXPECT_EQ(annotated.reviewState,
                  c.onTheCard ? AIProposalReviewState::identicalExisting : AIProposalReviewState::new_)
            << c.name;
        if (c.onTheCard)
            EXPECT_EQ(annotated.reviewExistingName, c.source + QStringLiteral(" \u2192 ") + c.target) << c.name;
        if (c.atAcceptance)
            EXPECT_EQ(a.proposals().acceptProposalWithCheck(proposal),
                      ProposalAcceptResult::duplicate(c.source + QStringLiteral(" \u2192 ") + c.target))
                << c.name;
    }
    EXPECT_EQ(fetchAll<EntityRelationship>(*context).size(), 3u);

    // Another type links them anew; unknown ends become plain characters of the open book.
    EXPECT_EQ(a.proposals().annotateProposalForReview(relationshipProposal(QStringLiteral("Mara"), QStringLiteral("Tom"),
                                                               RelationshipType::rival))
                  .reviewState,
              AIProposalReviewState::new_);
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(relationshipProposal(QStringLiteral("Ines"), QStringLiteral("Tom"),
                                                             RelationshipType::mentor)),
              ProposalAcceptResult::success());
    const auto relationships = fetchAll<EntityRelationship>(*context);
    ASSERT_EQ(relationships.size(), 4u);
    EXPECT_DOUBLE_EQ(relationships[3]->confidence(), 0.8);
    EXPECT_EQ(relationships[3]->sourceProfile()->name(), "Ines");
    EXPECT_EQ(relationships[3]->sourceProfile()->documentId(), "DOC-1");
    EXPECT_EQ(relationships[3]->sourceProfile()->completenessScore(), 0);
    EXPECT_EQ(relationships[3]->targetProfile(), tom);
}

TEST_F(DocumentAssistantTest, AFailedAcceptanceLeavesNothingBehindAndTheProposalPending)
{
    auto& a = assistant();
    ASSERT_TRUE(execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE INSERT ON EntityRelationship "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    const AIProposal proposal = relationshipProposal(QStringLiteral("Ada"), QStringLiteral("Ben"), RelationshipType::ally);
    // It is pending in the list, as a card would show it.
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(proposal), ProposalAcceptResult::error());
    EXPECT_FALSE(context->hasChanges());
    ASSERT_TRUE(execOnStoreFile(storePath, "DROP TRIGGER refuse;"));
    // A later save of something else writes no stray profiles.
    a.createNewSession();
    EXPECT_TRUE(fetchAll<EntityProfile>(*context).empty());
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(proposal), ProposalAcceptResult::success());
    EXPECT_EQ(fetchAll<EntityProfile>(*context).size(), 2u);
}

// Every kind of proposal, with every field set, accepted into a book: each record takes the fields
// it has a place for, and nothing else of the proposal is stored.
TEST_F(DocumentAssistantTest, AcceptedProposalsStoreTheFieldsTheirRecordsHave)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    auto* mara = context->create<EntityProfile>(EntityType::character, QStringLiteral("Mara"), QStringLiteral("DOC-1"));
    ASSERT_TRUE(context->save());
    const auto named = [&](const QString& name) -> EntityProfile* {
        for (EntityProfile* p : fetchAll<EntityProfile>(*context))
            if (p->name() == name)
                return p;
        return nullptr;
    };

    ProfileProposal person;
    person.name = QStringLiteral("Anna Berg");
    person.aliases = QStringList{QStringLiteral("The Ferrywoman")};
    person.description = QStringLiteral("Keeps the crossing.");
    person.role = CharacterRole::supporting;
    person.sexGender = QStringLiteral("female");
    person.appearance = QStringLiteral("Grey eyes");
    person.personality = QStringLiteral("Stubborn, warm once trusted");
    person.background = QStringLiteral("Born on the ferry.");
    person.traits = QStringList{QStringLiteral("loyal")};
    person.motivations = QStringList{QStringLiteral("keep the crossing open")};
    person.sourceText = QStringLiteral("Anna never left the ferry.");
    person.confidence = 0.9;
    EXPECT_TRUE(a.proposals().forceAcceptProposal(AIProposal::profile(person, std::nullopt)));

    TimelineEventProposal crossing;
    crossing.title = QStringLiteral("The crossing");
    crossing.eventType = StoryEventType::journey;
    crossing.description = QStringLiteral("Mara and Ilse cross at night.");
    crossing.storyDate = QStringLiteral("Midwinter");
    crossing.duration = QStringLiteral("One night");
    crossing.isFlashback = true;
    crossing.participantNames = QStringList{QStringLiteral("Mara"), QStringLiteral("Ilse"), QStringLiteral("mara")};
    crossing.locationName = QStringLiteral("Saltmarsh");
    crossing.causes = QStringList{QStringLiteral("The bridge fell")};
    crossing.consequences = QStringList{QStringLiteral("They are seen")};
    crossing.sourceText = QStringLiteral("They crossed under no moon.");
    crossing.chapterNumber = 4;
    EXPECT_TRUE(a.proposals().forceAcceptProposal(AIProposal::timelineEvent(crossing, std::nullopt)));

    RelationshipProposal siblings;
    siblings.sourceEntityName = QStringLiteral("Tomas");
    siblings.targetEntityName = QStringLiteral("Wren");
    siblings.relationshipType = RelationshipType::sibling;
    siblings.description = QStringLiteral("Twins.");
    EXPECT_TRUE(a.proposals().forceAcceptProposal(AIProposal::relationship(siblings, std::nullopt)));

    WorldbuildingProposal craft;
    craft.elementType = WorldbuildingElementType::lore;
    craft.name = QStringLiteral("The Drowned Bell");
    craft.description = QStringLiteral("A bell that rings under water.");
    craft.data = std::map<QString, AnyCodable>{{QStringLiteral("heard by"), AnyCodable(QStringLiteral("ferrymen"))}};
    craft.connections = QStringList{QStringLiteral("Saltmarsh")};
    EXPECT_TRUE(a.proposals().forceAcceptProposal(AIProposal::worldbuilding(craft, std::nullopt)));

    EntityProfile* anna = named(QStringLiteral("Anna Berg"));
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->aliases(), *person.aliases);
    EXPECT_EQ(anna->sexGender(), person.sexGender);
    EXPECT_EQ(anna->background()->backstory, person.background);
    // The personality summary, the quotation and the confidence are not carried into a new profile.
    EXPECT_TRUE(anna->attributes().empty());

    // The event's names are left unlinked: no participant, no place, and no profile made for
    // them (the relationship's ends are made, as that proposal asks for).
    const auto events = fetchAll<TimelineEvent>(*context);
    ASSERT_EQ(events.size(), 1u);
    TimelineEvent* event = events[0];
    EXPECT_TRUE(event->isFlashback());
    EXPECT_EQ(event->chapterNumber(), 4);
    EXPECT_EQ(event->textSnippet(), crossing.sourceText);
    EXPECT_TRUE(event->participantIds().isEmpty());
    EXPECT_EQ(event->locationId(), std::nullopt);
    EXPECT_FALSE(named(QStringLiteral("Ilse")));
    EXPECT_FALSE(named(QStringLiteral("Saltmarsh")));
    EXPECT_EQ(fetchAll<EntityProfile>(*context).size(), 4u); // Mara, Anna Berg, Tomas, Wren
    // A relationship's new ends are plain profiles: a name, the book, the default score.
    for (EntityProfile* made : {named(QStringLiteral("Tomas")), named(QStringLiteral("Wren"))}) {
        ASSERT_TRUE(made);
        EXPECT_EQ(made->documentId(), "DOC-1");
        EXPECT_EQ(made->completenessScore(), 0) << made->name().toStdString();
    }

    // The free-form details and the connections of a worldbuilding proposal are not stored.
    const auto lore = fetchAll<WorldLore>(*context);
    ASSERT_EQ(lore.size(), 1u);
    EXPECT_EQ(lore[0]->summary(), craft.description);
    EXPECT_EQ(lore[0]->notes(), std::nullopt);

    // Merged into a profile, a personality text, a significance or a place kind is not stored
    // either: the profile gains an empty personality section and no tracked attribute.
    ProfileProposal more;
    more.name = QStringLiteral("Mara");
    more.personality = QStringLiteral("Quick to anger");
    more.significance = QStringLiteral("central");
    const AIProposal merge = AIProposal::profile(more, std::nullopt);
    EXPECT_TRUE(a.proposals().updateExistingWithProposal(merge));
    EXPECT_TRUE(mara->attributes().empty());
    ASSERT_TRUE(mara->personality());
    EXPECT_FALSE(mara->personality()->traits);
}

TEST_F(DocumentAssistantTest, MergingFillsAndAppendsButNeverShortens)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    auto* event = context->create<TimelineEvent>(QStringLiteral("The Storm"));
    event->documentId = QStringLiteral("DOC-1");
    event->eventDescription = QStringLiteral("A gale.");
    event->storyDate = QString();
    event->setCauses({QStringLiteral("Low pressure")});
    auto* era = context->create<HistoricalEra>(QStringLiteral("Age of Lamps"));
    era->documentId = QStringLiteral("DOC-1");
    ASSERT_TRUE(context->save());

    TimelineEventProposal t;
    t.title = QStringLiteral("the storm");
    t.description = QStringLiteral("Ships are lost.");
    t.storyDate = QStringLiteral("Chapter 3");
    t.causes = QStringList{QStringLiteral("low pressure"), QStringLiteral("Warm sea"), QStringLiteral("Warm sea")};
    const AIProposal timeline = AIProposal::timelineEvent(t, std::nullopt);
    EXPECT_EQ(a.proposals().annotateProposalForReview(timeline).reviewState, AIProposalReviewState::additiveUpdate);
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(timeline), ProposalAcceptResult::duplicate(QStringLiteral("The Storm")));
    EXPECT_TRUE(a.proposals().updateExistingWithProposal(timeline));
    EXPECT_EQ(event->eventDescription(), "A gale.\n\nShips are lost.");
    EXPECT_EQ(event->storyDate(), QString()); // an empty date counts as present
    EXPECT_EQ(event->causes(), (QStringList{QStringLiteral("Low pressure"), QStringLiteral("low pressure"),
                                            QStringLiteral("Warm sea")}));

    WorldbuildingProposal w;
    w.elementType = WorldbuildingElementType::era;
    w.name = QStringLiteral("AGE OF LAMPS");
    w.description = QStringLiteral("Oil light everywhere.");
    const AIProposal world = AIProposal::worldbuilding(w, std::nullopt);
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(world), ProposalAcceptResult::duplicate(QStringLiteral("Age of Lamps")));
    EXPECT_TRUE(a.proposals().updateExistingWithProposal(world));
    EXPECT_EQ(era->eraDescription(), "Oil light everywhere.");
    // Merged, it is a match of the record; nothing remembers that it was merged.
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(world),
              ProposalAcceptResult::duplicateIdentical(QStringLiteral("Age of Lamps")));
}

// Canonically equal spellings (a precomposed letter, or the letter and a combining mark) are the
// same text for the finders and for every equality of a merge.
TEST_F(DocumentAssistantTest, CanonicallyEqualSpellingsAreTheSameText)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    const QString precomposed = QStringLiteral("Caf\u00E9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    auto* era = context->create<HistoricalEra>(precomposed + QStringLiteral(" Era"));
    era->documentId = QStringLiteral("DOC-1");
    era->eraDescription = precomposed + QStringLiteral(" years.");
    auto* event = context->create<TimelineEvent>(precomposed + QStringLiteral(" opens"));
    event->documentId = QStringLiteral("DOC-1");
    event->eventDescription = precomposed + QStringLiteral(" doors.");
    event->setCauses({precomposed});
    auto* mara = context->create<EntityProfile>(EntityType::character, QStringLiteral("Mara"), QStringLiteral("DOC-1"));
    mara->setAliases({precomposed});
    mara->sexGender = QStringLiteral("f\u00E9minin");
    ASSERT_TRUE(context->save());

    EXPECT_EQ(a.proposals().findDuplicateWorldbuilding(decomposed.toLower() + QStringLiteral(" era"),
                                                       WorldbuildingElementType::era),
              precomposed + QStringLiteral(" Era"));
    EXPECT_EQ(a.proposals().findDuplicateTimelineEvent(decomposed + QStringLiteral(" opens")),
              precomposed + QStringLiteral(" opens"));

    WorldbuildingProposal w;
    w.elementType = WorldbuildingElementType::era;
    w.name = decomposed + QStringLiteral(" Era");
    w.description = decomposed + QStringLiteral(" years.");
    EXPECT_TRUE(a.proposals().updateExistingWithProposal(AIProposal::worldbuilding(w, std::nullopt)));
    EXPECT_EQ(era->eraDescription(), precomposed + QStringLiteral(" years."));

    TimelineEventProposal t;
    t.title = decomposed + QStringLiteral(" opens");
    t.description = decomposed + QStringLiteral(" doors.");
    t.causes = QStringList{decomposed};
    EXPECT_TRUE(a.proposals().updateExistingWithProposal(AIProposal::timelineEvent(t, std::nullopt)));
    EXPECT_EQ(event->eventDescription(), precomposed + QStringLiteral(" doors."));
    EXPECT_EQ(event->causes(), QStringList{precomposed});

    ProfileProposal p;
    p.name = QStringLiteral("Mara");
    p.aliases = QStringList{decomposed};
    p.sexGender = QStringLiteral("fe\u0301minin");
    EXPECT_TRUE(a.proposals().updateExistingWithProposal(AIProposal::profile(p, std::nullopt)));
    EXPECT_EQ(mara->aliases(), QStringList{precomposed});
    EXPECT_EQ(mara->sexGender(), QStringLiteral("f\u00E9minin"));
}

// Acceptance keeps no memory of what it accepted: the same proposal again is judged against the
// store as it now is. The counts of the queue read the queue.
TEST_F(DocumentAssistantTest, AcceptanceJudgesTheStoreAsItIsAndTheQueueCountsItsProposals)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    WorldbuildingProposal w;
    w.elementType = WorldbuildingElementType::era;
    w.name = QStringLiteral("The Drowned Years");
    w.description = QStringLiteral("When the sea rose.");
    const AIProposal era = AIProposal::worldbuilding(w, std::nullopt);
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(era), ProposalAcceptResult::success());
    EXPECT_EQ(a.proposals().acceptProposalWithCheck(era),
              ProposalAcceptResult::duplicateIdentical(QStringLiteral("The Drowned Years")));
    const auto eras = fetchAll<HistoricalEra>(*context);
    ASSERT_EQ(eras.size(), 1u);
    eras[0]->updatedAt = QDateTime::currentDateTimeUtc().addDays(-1);
    ASSERT_TRUE(context->save());
    const QDateTime before = eras[0]->updatedAt();
    EXPECT_TRUE(a.proposals().updateExistingWithProposal(era)); // found and stamped, though it adds nothing
    EXPECT_GT(eras[0]->updatedAt(), before);

    EXPECT_FALSE(a.proposals().hasProposals());
    a.proposals().queue({profileProposal(QStringLiteral("Ilse")), profileProposal(QStringLiteral("Wren")),
                         relationshipProposal(QStringLiteral("Ilse"), QStringLiteral("Wren"), RelationshipType::sibling)});
    EXPECT_TRUE(a.proposals().hasProposals());
    EXPECT_EQ(a.proposals().proposalCount(AIProposalType::profile), 2);
    EXPECT_EQ(a.proposals().proposalCount(AIProposalType::relationship), 1);
    EXPECT_EQ(a.proposals().proposalCount(AIProposalType::timelineEvent), 0);
    a.proposals().clearAllProposals();
    EXPECT_FALSE(a.proposals().hasProposals());
}

TEST_F(DocumentAssistantTest, TheAttachmentIsReusedUntilTheManuscriptChanges)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    a.createNewSession();
    // A draft is prepared on a worker; the status follows once it is known.
    const auto statusBecomes = [&](const DocumentContextStatus& status) {
        return QTest::qWaitFor([&] { return !a.attachment().isPreparing() && a.documentContextStatus() == status; });
    };
    a.updateDocumentContextSource(QStringLiteral("One line.\r\n\r\n\r\nTwo\t\tlines."));
    EXPECT_TRUE(statusBecomes(DocumentContextStatus::stale()));
    a.refreshDocumentContextArtifact();
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::current(false));
    EXPECT_EQ(a.currentSession()->documentContextArtifact(), "One line.\n\nTwo lines.");
    // White space alone does not make it stale; new words do.
    a.updateDocumentContextSource(QStringLiteral("One line.\n\nTwo lines.  "));
    EXPECT_TRUE(statusBecomes(DocumentContextStatus::current(false)));
    a.updateDocumentContextSource(QStringLiteral("One line.\n\nThree lines."));
    EXPECT_TRUE(statusBecomes(DocumentContextStatus::stale()));
    a.updateDocumentContextSource(QStringLiteral(" \n "));
    EXPECT_TRUE(statusBecomes(DocumentContextStatus::unavailable()));
    // A refresh asked for right after a new draft rebuilds from that draft.
    a.updateDocumentContextSource(QStringLiteral("One line."));
    a.refreshDocumentContextArtifact();
    EXPECT_TRUE(statusBecomes(DocumentContextStatus::current(false)));
    EXPECT_EQ(a.currentSession()->documentContextArtifact(), "One line.");
    // Changing the document clears the stored artifact.
    ChatSession* session = a.currentSession();
    a.setCurrentDocumentId(QStringLiteral("DOC-2"));
    EXPECT_FALSE(session->documentContextArtifact());
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::unavailable());
}

// A limit changed on the AI settings screen (an assistant of its own over the same settings)
// reaches the open chat at once: its artifact no longer fits, and fits again when the limit is
// set back.
TEST_F(DocumentAssistantTest, ALimitChangedOnTheSettingsScreenRecomputesTheOpenChatsStatus)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    a.createNewSession();
    a.updateDocumentContextSource(QStringLiteral("Mara climbs to the lamp room."));
    runTask(a.attachment().settled());
    a.refreshDocumentContextArtifact();
    ASSERT_EQ(a.documentContextStatus(), DocumentContextStatus::current(false));

    AISetupSession screen(AISetupDependencies{context, manager.get(), nullptr});
    ASSERT_TRUE(screen.settings());
    screen.settings()->contextCharacterLimit = 14000;
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::stale());
    screen.settings()->contextCharacterLimit = 12000;
    ASSERT_TRUE(screen.save());
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::current(false));
}

TEST_F(DocumentAssistantTest, TheNewestDraftWinsAndASendRightAfterAnUpdateAttachesIt)
{
    auto& a = assistant();
    a.setCurrentDocumentId(QStringLiteral("DOC-1"));
    a.createNewSession();
    // Two drafts handed in one after the other: the older, much longer one comes back last, and
    // its result never replaces the newer one.
    const QString older = QStringLiteral("The old harbour wall. ").repeated(60000) + QStringLiteral("OLDER END");
    const QString newer = QStringLiteral("The new lighthouse. NEWER END");
    a.updateDocumentContextSource(older);
    a.updateDocumentContextSource(newer);
    runTask(a.attachment().settled());
    EXPECT_FALSE(a.attachment().isPreparing());
    a.refreshDocumentContextArtifact();
    const auto artifact = a.currentSession()->documentContextArtifact().value_or(QString());
    EXPECT_TRUE(artifact.contains(QStringLiteral("NEWER END")));
    EXPECT_FALSE(artifact.contains(QStringLiteral("harbour")));
    EXPECT_EQ(a.currentSession()->documentContextFingerprint(), WritingDocument::aiContextFingerprint(newer));
    ASSERT_TRUE(test::pumpUntil([&] { return a.documentContextStatus() == DocumentContextStatus::current(false); }));
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::current(false));
    // While a long draft is prepared the status stays until its fingerprint is known; a
    // refresh asked for meanwhile rebuilds from that draft once it is known.
    a.updateDocumentContextSource(older);
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::current(false));
    a.refreshDocumentContextArtifact();
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::rebuilding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.documentContextStatus().kind == DocumentContextStatus::Kind::current; }));
    EXPECT_EQ(a.currentSession()->documentContextFingerprint(), WritingDocument::aiContextFingerprint(older));

    // A send right after an update, with no text of its own, attaches that update's draft.
    server.route(chatPath, streamedReply({QStringLiteral("Read.")}));
    a.updateDocumentContextSource(QStringLiteral("Draft three: Mara reaches the lamp room."));
    EXPECT_TRUE(runTask(a.sendMessage(QStringLiteral("What happens?"), std::nullopt, true)));
    EXPECT_TRUE(lastMessages()[0].second.contains(
        QStringLiteral("[Document Text Begins]\nDraft three: Mara reaches the lamp room.\n[Document Text Ends]")));
    // A send handed its own draft, overtaken by a newer one: the older draft is never sent. The
    // turn either attaches the newer draft (it came before the turn took its draft) or ends
    // asking to send again (it came during the turn).
    const int before = server.requestCount(chatPath);
    const QString four = QStringLiteral("Draft four. ").repeated(40000);
    auto task = a.sendMessage(QStringLiteral("And now?"), four, true);
    a.updateDocumentContextSource(QStringLiteral("Draft five."));
    if (runTask(std::move(task))) {
        EXPECT_TRUE(lastMessages()[0].second.contains(QStringLiteral("[Document Text Begins]\nDraft five.\n")));
    } else {
        EXPECT_EQ(a.errorMessage(), "The draft changed. Send again to use its latest text.");
        EXPECT_EQ(server.requestCount(chatPath), before);
    }
    if (server.requestCount(chatPath) > before) {
        EXPECT_FALSE(lastMessages()[0].second.contains(QStringLiteral("Draft four.")));
    }

    // A scope change drops a draft still being prepared for the scope left behind.
    a.updateDocumentContextSource(older);
    a.setCurrentDocumentId(QStringLiteral("DOC-2"));
    EXPECT_FALSE(a.attachment().isPreparing());
    EXPECT_TRUE(test::pumpUntil([&] { return a.documentContextStatus() == DocumentContextStatus::unavailable(); }));
    EXPECT_EQ(a.documentContextStatus(), DocumentContextStatus::unavailable());
}

// ---- pure rules -------------------------------------------------------------------------------

TEST(AssistantRules, StripsProposalBlocksWhileStreaming)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Before [[PROFILE_PROPOSAL]]{\"name\":", "Before"},
        {"A [[TIMELINE_PROPOSAL]]{}[[/TIMELINE_PROPOSAL]] B", "A  B"},
        {"Text [[", "Text"},
        {"Text [", "Text ["},
        {"X [[CHARACTER_PROPOSAL]]{}[[/CHARACTER_PROPOSAL]]", "X"},
        {"Y [[SOMETHING_PROPOSAL]]{}", "Y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StreamedReplyFilter::stripProposalMarkers(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(AssistantRules, ContextHealth)
{
    EXPECT_EQ(ContextHealthRules::normalizedContextHealthThresholds(0, 0, 0), (ContextHealthThresholds{1, 2, 3}));
    EXPECT_EQ(ContextHealthRules::normalizedContextHealthThresholds(99, 120, 150), (ContextHealthThresholds{98, 99, 100}));
    const auto at = [](qint64 total) {
        return ContextHealthRules::makeContextHealthSummary(20000, total, 0, 3, 0, 50, false);
    };
    EXPECT_EQ(at(16000).headline, "Context usage is elevated");
    EXPECT_EQ(at(18400).state, ContextHealthState::critical);
    EXPECT_FALSE(at(10000).shouldShowNotice);
    const auto near = ContextHealthRules::makeContextHealthSummary(std::nullopt, 100, 0, 16, 0, 20, false);
    EXPECT_EQ(near.headline, "Older chat is about to be omitted");
    EXPECT_TRUE(near.suggestsCompaction);
    // Compaction is advised before sending only while idle, at the critical state, when suggested.
    ContextHealthSummary critical = at(18400);
    ASSERT_TRUE(critical.suggestsCompaction);
    EXPECT_TRUE(ContextHealthRules::shouldRecommendCompactionBeforeSend(false, critical));
    EXPECT_FALSE(ContextHealthRules::shouldRecommendCompactionBeforeSend(true, critical));
    critical.suggestsCompaction = false;
    EXPECT_FALSE(ContextHealthRules::shouldRecommendCompactionBeforeSend(false, critical));
    EXPECT_FALSE(ContextHealthRules::shouldRecommendCompactionBeforeSend(false, near)); // suggested, not critical
}

} // namespace ai_assistant_document_and_proposal_tests

using namespace ai_assistant_document_and_proposal_tests;
