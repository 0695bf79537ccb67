/*
 * Tests the proposal records: reading and writing them as JSON, the title and review texts shown
 * for them, and the defaults they start with. An AIProposal has a type and one optional slot for
 * each kind of payload, and the type decides which slot the display texts use. Reading throws
 * json::DecodingError on a missing required key, a wrong JSON type or an unknown raw value. A
 * payload gets a new id and time when read, while the AIProposal around it keeps its own, so the
 * round-trip tests put the payload's back before comparing.
 */
#include "models/ai/AIProposal.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

json::Json parsed(const char* text)
{
    return json::Json::parse(text);
}

// Tells whether payload type P accepts the text. Each instance has the same signature, so it fits
// the function pointer in the table below. Just DecodingError counts as a refusal; another
// exception, for instance from text that is not JSON, passes through and fails the test instead of
// posing as an expected false.
template <class P>
bool reads(const char* text)
{
    try {
        P::fromJson(parsed(text));
        return true;
    } catch (const json::DecodingError&) {
        return false;
    }
}

} // namespace

TEST(AIProposalPayloads, RequiredKeysTypesAndRawValuesDecideWhetherAPayloadReads)
{
    struct Case {
        const char* what;
        bool (*read)(const char*);
        const char* json;
        bool expected;
    };
    // Many rows differ from a neighbour in one point. Raw values must match exactly, so
    // "Character" and "memberOf" fail where "character" and "member_of" read. An integer is good
    // enough for the confidence, but values are not converted otherwise: not "0.9" to a number, 1
    // to a flag or 2.5 to a chapter. Unknown keys are ignored and null equals absent, yet an
    // optional key with a bad value, such as the role "hero", refuses the whole payload.
    const Case cases[] = {
        {"profile, lower-case kind", reads<ProfileProposal>, R"({"entityType":"character","name":"Ann"})", true},
        {"profile, capitalised kind", reads<ProfileProposal>, R"({"entityType":"Character","name":"Ann"})", false},
        {"profile, name is a number", reads<ProfileProposal>, R"({"entityType":"item","name":7})", false},
        {"profile, confidence is text", reads<ProfileProposal>, R"({"entityType":"item","name":"Key","confidence":"0.9"})", false},
        {"profile, integer confidence", reads<ProfileProposal>, R"({"entityType":"item","name":"Key","confidence":1})", true},
        {"profile, nulls and unknown keys", reads<ProfileProposal>, R"({"entityType":"item","name":"Key","role":null,"aliases":null,"mood":"x"})", true},
        {"profile, unknown role", reads<ProfileProposal>, R"({"entityType":"character","name":"Ann","role":"hero"})", false},
        {"profile, alias not a string", reads<ProfileProposal>, R"({"entityType":"character","name":"Ann","aliases":["A",1]})", false},
        {"timeline, no isFlashback", reads<TimelineEventProposal>, R"({"title":"Siege","eventType":"battle"})", false},
        {"timeline, no chapterNumber", reads<TimelineEventProposal>, R"({"title":"Siege","eventType":"battle","isFlashback":false})", true},
        {"timeline, fractional chapter", reads<TimelineEventProposal>, R"({"title":"Siege","eventType":"battle","isFlashback":false,"chapterNumber":2.5})", false},
        {"relationship, no isBidirectional", reads<RelationshipProposal>, R"({"sourceEntityName":"A","targetEntityName":"B","relationshipType":"friend"})", false},
        {"relationship, complete", reads<RelationshipProposal>, R"({"sourceEntityName":"A","targetEntityName":"B","relationshipType":"member_of","isBidirectional":false})", true},
        {"relationship, case name not raw", reads<RelationshipProposal>, R"({"sourceEntityName":"A","targetEntityName":"B","relationshipType":"memberOf","isBidirectional":false})", false},
        {"worldbuilding, free-form data", reads<WorldbuildingProposal>, R"({"elementType":"magic","name":"Ember","data":{"cost":3,"tags":["a"],"x":null}})", true},
        {"worldbuilding, data not an object", reads<WorldbuildingProposal>, R"({"elementType":"magic","name":"Ember","data":[1]})", false},
        {"story memory, no scope", reads<StoryMemoryProposal>, R"({"category":"canon","title":"T","body":"B","isPinned":false})", true},
        {"story memory, no isPinned", reads<StoryMemoryProposal>, R"({"category":"canon","title":"T","body":"B"})", false},
        {"story memory, flag as number", reads<StoryMemoryProposal>, R"({"category":"canon","title":"T","body":"B","isPinned":1})", false},
        {"array instead of object", reads<ProfileProposal>, R"([{"entityType":"item","name":"Key"}])", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.json), c.expected) << c.what;
}

TEST(AIProposalPayloads, WrittenPayloadReadsBackEqualButForIdentityAndTime)
{
    // The traits are an empty list while the description is not set at all. The written form must
    // keep these apart: the first appears as [], the second as no key.
    ProfileProposal original;
    original.entityType = EntityType::location;
    original.name = QStringLiteral("Harrowmere");
    original.aliases = QStringList{QStringLiteral("The Mere")};
    original.role = CharacterRole::minor;
    original.status = EntityStatus::historical;
    original.traits = QStringList{};
    original.confidence = 0.25;

    const auto written = original.toJson();
    EXPECT_FALSE(written.contains("description")) << "absent optionals are not written";
    EXPECT_FALSE(written.contains("id"));
    EXPECT_EQ(written["traits"], json::OrderedJson::array());

    // Going through text rather than passing the written object on makes the check cover what
    // would really be stored.
    auto back = ProfileProposal::fromJson(json::Json::parse(written.dump()));
    // No id was written, so reading makes a new one. The id and the time are copied over next,
    // leaving just the content to decide the comparison.
    EXPECT_NE(back.id, original.id);
    back.id = original.id;
    back.createdAt = original.createdAt;
    EXPECT_EQ(back, original);

    WorldbuildingProposal element;
    element.elementType = WorldbuildingElementType::era;
    element.name = QStringLiteral("Long Dusk");
    // An integer and a flag have to come back as what they were; a value returned as text would
    // not compare equal, as the AnyCodable test below shows for "1" and 1.
    element.data = std::map<QString, AnyCodable>{{QStringLiteral("years"), AnyCodable(400)},
                                                 {QStringLiteral("ended"), AnyCodable(true)}};
    auto elementBack = WorldbuildingProposal::fromJson(json::Json::parse(element.toJson().dump()));
    // Comparing the data alone avoids having to copy the id and time as above.
    EXPECT_EQ(elementBack.data, element.data);
}

TEST(AnyCodableValues, ReadWriteAndCompareByDescription)
{
    // Null has no form of its own here: it reads as an empty string and is written as "". A null
    // in free-form data is therefore not preserved by a round trip.
    const auto fromNull = AnyCodable::fromJson(json::Json(nullptr));
    EXPECT_EQ(fromNull, AnyCodable(QString()));
    EXPECT_EQ(fromNull.toJson(), json::Json(""));

    const auto list = AnyCodable::fromJson(json::Json::parse(R"([1,"a",true])"));
    const auto& elements = std::get<AnyCodable::List>(list.value());
    ASSERT_EQ(elements.size(), 3u);
    // The held alternative is inspected for each element, so that 1 does not end up as a flag or
    // true as a number.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(elements[0].value()));
    EXPECT_TRUE(std::holds_alternative<QString>(elements[1].value()));
    EXPECT_TRUE(std::holds_alternative<bool>(elements[2].value()));
    EXPECT_EQ(list.toJson().dump(), R"([1,"a",true])");

    // Reading and writing must recurse through an object in an object down to a list, keeping 2.5
    // a real, -3 an integer and "x" text on the way.
    const auto nested = json::Json::parse(R"({"b":{"c":[2.5,-3,"x"]},"a":false})");
    EXPECT_EQ(AnyCodable::fromJson(nested).toJson(), nested);

    EXPECT_NE(AnyCodable(1), AnyCodable(1.0)) << "an integer is not a real";
    EXPECT_NE(AnyCodable(QStringLiteral("1")), AnyCodable(1));
    // An integer is tried first: a whole number written with a fraction reads as one.
    EXPECT_EQ(AnyCodable::fromJson(json::Json::parse("3.0")), AnyCodable(std::int64_t(3)));
    // The value decides, not the notation. -2e2 is -200, which is whole and in range, so it
    // becomes an integer; 3.5 has a fraction and stays a real.
    EXPECT_EQ(AnyCodable::fromJson(json::Json::parse("-2e2")), AnyCodable(std::int64_t(-200)));
    EXPECT_EQ(AnyCodable::fromJson(json::Json::parse("3.5")), AnyCodable(3.5));
    // The largest signed 64-bit integer is 9223372036854775807. 1e19 is whole but larger, and the
    // next value would fit an unsigned 64-bit integer, yet both are held as double. For the second
    // that costs exactness, since a double cannot represent it precisely.
    EXPECT_TRUE(std::holds_alternative<double>(AnyCodable::fromJson(json::Json::parse("1e19")).value()));
    EXPECT_TRUE(std::holds_alternative<double>(
        AnyCodable::fromJson(json::Json::parse("18446744073709551615")).value()))
        << "beyond the signed range reads as a real";
}

TEST(AIProposalDisplay, TitleAndSubtitleComeFromThePayloadOfItsType)
{
    struct Case {
        AIProposal proposal;
        QString title;
        QString subtitle;
    };
    ProfileProposal profile;
    profile.entityType = EntityType::organization;
    profile.name = QStringLiteral("The Grey Court");
    TimelineEventProposal event;
    event.title = QStringLiteral("The Burning");
    event.eventType = StoryEventType::catastrophe;
    RelationshipProposal link;
    link.sourceEntityName = QStringLiteral("Ann");
    link.targetEntityName = QStringLiteral("Bo");
    link.relationshipType = RelationshipType::knowsOf;
    WorldbuildingProposal element;
    element.name = QStringLiteral("Ember");
    element.elementType = WorldbuildingElementType::magic;
    StoryMemoryProposal memory;
    memory.title = QStringLiteral("No dragons");
    memory.category = StoryMemoryCategory::creativeDirection;

    // The first five rows give each type its payload. A relationship has no name, so its title
    // joins the two ends with an arrow, and the subtitle is the display name of the payload's
    // kind, which can differ from the case name: magic becomes "Magic System". The last five rows
    // have a type but an empty slot; the title then falls back to a fixed text for the type and
    // the subtitle is empty.
    const Case cases[] = {
        {AIProposal::profile(profile, std::nullopt), QStringLiteral("The Grey Court"), QStringLiteral("Organization")},
        {AIProposal::timelineEvent(event, std::nullopt), QStringLiteral("The Burning"), QStringLiteral("Catastrophe")},
        {AIProposal::relationship(link, std::nullopt), QStringLiteral("Ann \u2192 Bo"), QStringLiteral("Knows Of")},
        {AIProposal::worldbuilding(element, std::nullopt), QStringLiteral("Ember"), QStringLiteral("Magic System")},
        {AIProposal::storyMemory(memory, std::nullopt), QStringLiteral("No dragons"), QStringLiteral("Creative Direction")},
        {AIProposal(AIProposalType::profile), QStringLiteral("New Profile"), QString()},
        {AIProposal(AIProposalType::timelineEvent), QStringLiteral("New Event"), QString()},
        {AIProposal(AIProposalType::relationship), QStringLiteral("New Relationship"), QString()},
        {AIProposal(AIProposalType::worldbuilding), QStringLiteral("New Element"), QString()},
        {AIProposal(AIProposalType::storyMemory), QStringLiteral("New Memory"), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.proposal.displayTitle(), c.title);
        EXPECT_EQ(c.proposal.displaySubtitle(), c.subtitle) << c.title.toStdString();
    }

    // Only the payload named by the type counts.
    AIProposal mismatched(AIProposalType::storyMemory);
    // The profile's slot is filled but the type says story memory, whose slot is empty. The title
    // must be the fallback for a memory, not "The Grey Court".
    mismatched.profileProposal = profile;
    EXPECT_EQ(mismatched.displayTitle(), QStringLiteral("New Memory"));
}

TEST(AIProposalReview, BadgeAndSummaryFollowTheReviewState)
{
    struct Case {
        AIProposalReviewState state;
        std::optional<QString> existingName;
        std::optional<QString> message;
        std::optional<QString> badge;
        std::optional<QString> summary;
    };
    const auto name = std::optional<QString>(QStringLiteral("Ann"));
    const auto note = std::optional<QString>(QStringLiteral("Eye colour differs."));
    // For new_ the name and message are ignored, so there is neither badge nor summary.
    // additiveUpdate prefers a sentence with the existing entry's name and uses the message when
    // the name is missing. identicalExisting also builds its sentence from the name, and with
    // neither name nor message it has a badge but no summary. conflictingExisting shows the
    // message even when the name is known.
    const Case cases[] = {
        {AIProposalReviewState::new_, name, note, std::nullopt, std::nullopt},
        {AIProposalReviewState::additiveUpdate, name, note, QStringLiteral("Merge"), QStringLiteral("Adds new details to Ann.")},
        {AIProposalReviewState::additiveUpdate, std::nullopt, note, QStringLiteral("Merge"), note},
        {AIProposalReviewState::identicalExisting, name, note, QStringLiteral("Exists"), QStringLiteral("Matches existing entry Ann.")},
        {AIProposalReviewState::identicalExisting, std::nullopt, std::nullopt, QStringLiteral("Exists"), std::nullopt},
        {AIProposalReviewState::conflictingExisting, name, note, QStringLiteral("Conflict"), note},
    };
    for (const auto& c : cases) {
        AIProposal p(AIProposalType::profile);
        p.reviewState = c.state;
        p.reviewExistingName = c.existingName;
        p.reviewMessage = c.message;
        // The table needs no column for this: each state other than new_ requires a review,
        // whether or not a name or message is present.
        EXPECT_EQ(p.requiresReview(), c.state != AIProposalReviewState::new_);
        EXPECT_EQ(p.reviewBadgeText(), c.badge);
        EXPECT_EQ(p.reviewSummary(), c.summary) << toRaw(c.state).toStdString();
    }
}

TEST(AIProposalRecord, FactoryDefaultsAndJsonRoundTrip)
{
    StoryMemoryProposal memory;
    memory.title = QStringLiteral("Magic costs blood");
    memory.body = QStringLiteral("Every spell draws blood.");
    memory.scope = StoryMemoryScope::series;
    // The factory fills the slot of its own type and leaves the other four empty. Status and
    // review state begin at pending and new_; the message and the proactive flag come from the
    // arguments.
    auto p = AIProposal::storyMemory(memory, QStringLiteral("Here is a note."), true);
    EXPECT_EQ(p.type, AIProposalType::storyMemory);
    EXPECT_EQ(p.status, AIProposalStatus::pending);
    EXPECT_EQ(p.reviewState, AIProposalReviewState::new_);
    EXPECT_TRUE(p.isProactive);
    EXPECT_EQ(p.aiMessage, QStringLiteral("Here is a note."));
    EXPECT_FALSE(p.profileProposal || p.timelineEventProposal || p.relationshipProposal
                 || p.worldbuildingProposal);
    EXPECT_TRUE(Uuid::isCanonical(p.id));
    // Wrapping the same memory again must give a different id, so the proposal's id cannot be
    // taken from its payload.
    EXPECT_NE(AIProposal::storyMemory(memory, std::nullopt).id, p.id);

    // These fields are moved away from their initial values before writing. If the reader skipped
    // one and left the default in place, the comparison at the end would notice.
    p.status = AIProposalStatus::edited;
    p.reviewState = AIProposalReviewState::conflictingExisting;
    p.reviewMessage = QStringLiteral("Clashes with canon.");
    const auto written = p.toJson();
    EXPECT_EQ(written["type"], "story_memory");
    EXPECT_EQ(written["reviewState"], "conflicting_existing");
    EXPECT_FALSE(written.contains("reviewExistingName"));

    // The id and createdAt of the proposal itself are written and must return unchanged, so the
    // text form of the time may not lose precision. Those of the memory inside are new after
    // reading and are set back by hand below.
    auto back = AIProposal::fromJson(json::Json::parse(written.dump()));
    EXPECT_EQ(back.id, p.id);
    EXPECT_EQ(back.createdAt, p.createdAt);
    ASSERT_TRUE(back.storyMemoryProposal);
    back.storyMemoryProposal->id = memory.id;
    back.storyMemoryProposal->createdAt = memory.createdAt;
    EXPECT_EQ(back, p);

    // One key at a time is taken from a fresh copy. All six are required when reading, although
    // the constructor has defaults for them apart from the type: a record without a status is
    // refused, not quietly treated as pending.
    for (const char* key : {"id", "type", "status", "isProactive", "reviewState", "createdAt"}) {
        auto missing = json::Json::parse(written.dump());
        missing.erase(key);
        EXPECT_THROW(AIProposal::fromJson(missing), json::DecodingError) << key;
    }

    // The constructor of every field: what it is given, and the table's defaults for the rest.
    const QDateTime made = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // The arguments are positional. The four empty values before the memory leave the other
    // payload slots unset, and the one after "Blood price" leaves out the review message. A fixed
    // time is passed so that the check on createdAt can tell it from one taken at construction.
    const AIProposal full(QStringLiteral("ID-1"), AIProposalType::storyMemory, AIProposalStatus::accepted,
                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, memory, QStringLiteral("Note"), true,
                          AIProposalReviewState::identicalExisting, QStringLiteral("Blood price"), std::nullopt, made);
    EXPECT_EQ(full.id, "ID-1");
    EXPECT_EQ(full.status, AIProposalStatus::accepted);
    EXPECT_EQ(full.storyMemoryProposal, memory);
    EXPECT_EQ(full.reviewSummary(), QStringLiteral("Matches existing entry Blood price."));
    EXPECT_EQ(full.createdAt, made);
    // With a type alone, the proposal gets a generated id but no payload, so even the slot of its
    // own type is empty.
    const AIProposal plain(AIProposalType::relationship);
    EXPECT_TRUE(Uuid::isCanonical(plain.id));
    EXPECT_EQ(plain.status, AIProposalStatus::pending);
    EXPECT_FALSE(plain.isProactive || plain.aiMessage || plain.relationshipProposal || plain.reviewExistingName);
    EXPECT_EQ(plain.reviewState, AIProposalReviewState::new_);
}

TEST(ProposalEnumerations, RawValuesNamesAndIcons)
{
    // Raw values are the snake_case strings found in the JSON, and the case name is no substitute:
    // "storyMemory" gives nullopt. fromRaw reports this without throwing.
    EXPECT_EQ(toRaw(AIProposalType::timelineEvent), QStringLiteral("timeline_event"));
    EXPECT_EQ(fromRaw<AIProposalType>(u"story_memory"), AIProposalType::storyMemory);
    EXPECT_EQ(fromRaw<AIProposalType>(u"storyMemory"), std::nullopt);
    EXPECT_EQ(displayName(AIProposalType::worldbuilding), QStringLiteral("Worldbuilding"));
    EXPECT_EQ(icon(AIProposalType::relationship), QStringLiteral("arrow.left.arrow.right"));
    // new is a C++ keyword, hence the underscore in the case name; the raw value has none.
    EXPECT_EQ(fromRaw<AIProposalReviewState>(u"new"), AIProposalReviewState::new_);

    const auto elements = allCases<WorldbuildingElementType>();
    // The size is asserted first because front() and back() on an empty list are undefined.
    // Together the three checks fix the number of kinds and both ends of their order, so adding a
    // kind means changing this test.
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements.front(), WorldbuildingElementType::magic);
    EXPECT_EQ(elements.back(), WorldbuildingElementType::lore);
    // The display name is more than the capitalised case name: era reads "Historical Era".
    EXPECT_EQ(displayName(WorldbuildingElementType::era), QStringLiteral("Historical Era"));
    EXPECT_EQ(icon(WorldbuildingElementType::technology), QStringLiteral("gearshape.2.fill"));
}
