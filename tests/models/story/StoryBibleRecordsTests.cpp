/*
 * Checks the story bible records: entity profiles, the relationships between them, continuity
 * issues and the result value that scores those issues. Record fields are read by calling them and
 * written by assigning to them, and the raw text fields sit beneath typed getters that fall back
 * when the text names no case. Most tests work on records that belong to no store; the fetch and
 * duplicate test saves to a file, opens it again and queries what was kept. Times are tested by
 * setting a field to a fixed past date, running one operation and seeing whether the date moved.
 */
#include "models/ModelSchema.h"
#include "models/story/ContinuityCheckResult.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Far enough in the past that a fresh stamp is later whatever the clock's resolution, so these
// tests need no sleep between an operation and its check.
const QDateTime longAgo = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Returns the first profile with exactly this name, or nullptr when there is none, so callers must
// check the pointer before using it.
EntityProfile* byName(store::ModelContext& context, const QString& name)
{
    auto found = context.fetch<EntityProfile>([&name](const EntityProfile& p) { return p.name() == name; }).value();
    return found.empty() ? nullptr : found.front();
}

} // namespace

TEST(EntityProfileRecord, NewProfileStartsEmpty)
{
    // The constructor fills in the kind, the name, an active status, an id and both dates; the
    // rest of the profile stays absent until it is set.
    const EntityProfile place(EntityType::location, QStringLiteral("Fen Hall"));
    EXPECT_EQ(place.typeRaw(), QStringLiteral("location"));
    EXPECT_EQ(place.statusRaw(), QStringLiteral("active"));
    EXPECT_FALSE(place.roleRaw() || place.documentId() || place.manuscript() || place.series() || place.extractedAt());
    EXPECT_EQ(place.completenessScore(), 0);
    // The list sections are absent, not stored as empty lists. An explicitly set empty list is a
    // different state: setTags({}) stores the bytes "[]".
    for (const auto* data : {&place.aliasesData, &place.physicalData, &place.personalityData, &place.backgroundData,
                             &place.povChaptersData, &place.attributesData, &place.relationshipsData, &place.tagsData})
        EXPECT_FALSE(data->get()) << data->name();
    EXPECT_TRUE(place.outgoingRelationships.isEmpty() && place.incomingRelationships.isEmpty());
    EXPECT_TRUE(place.createdAt().isValid() && place.updatedAt().isValid());
    EXPECT_TRUE(Uuid::isCanonical(place.id()));
    EXPECT_EQ(place.displayIcon(), QStringLiteral("mappin.circle.fill"));
    EXPECT_EQ(place.displayColor(), QStringLiteral("green"));
}

// The score is the filled share of the fields that matter for the kind, as a percentage rounded
// down. A character has eight: name alone gives 1/8 = 12.5, stored as 12. A location has three, so
// a name and an alias give 2/3, stored as 66.
TEST(EntityProfileRecord, CompletenessCountsTheKindsFields)
{
    struct Case {
        const char* name;
        EntityType type;
        std::function<void(EntityProfile&)> fill;
        qint64 score;
    };
    // Fills the seven character fields besides the name, which the constructor sets. The three
    // sections are default values: a section counts because it is present, whatever it holds.
    auto everything = [](EntityProfile& p) {
        p.manualDescription = QStringLiteral("d");
        p.setAliases({"a"});
        p.setRole(CharacterRole::minor);
        p.setPhysical(CharacterPhysical{});
        p.setPersonality(CharacterPersonality{});
        p.setBackground(CharacterBackground{});
        p.sexGender = QStringLiteral("f");
    };
    // Blank texts are not treated alike: a sex or gender of only whitespace does not count, while
    // a name of only spaces still does, and both cases end at 12. An unknown kind is measured
    // against the eight character fields, so name and background give 2/8 = 25, where three fields
    // would give 66.
    const std::vector<Case> cases{
        {"location with an alias", EntityType::location, [](EntityProfile& p) { p.setAliases({"Hall"}); }, 66},
        {"character with a name", EntityType::character, [](EntityProfile&) {}, 12},
        {"character with everything", EntityType::character, everything, 100},
        {"blank sex or gender", EntityType::character, [](EntityProfile& p) { p.sexGender = QStringLiteral(" \n "); }, 12},
        {"blank name", EntityType::character, [](EntityProfile& p) { p.name = QStringLiteral("   "); }, 12},
        {"empty name and description", EntityType::item,
         [](EntityProfile& p) { p.name = QString(); p.manualDescription = QString(); }, 0},
        {"unknown role", EntityType::character, [](EntityProfile& p) { p.roleRaw = QStringLiteral("villain"); }, 12},
        {"absent section stored as null", EntityType::character,
         [](EntityProfile& p) { p.setPhysical(std::nullopt); }, 12},
        {"unknown kind counts as a character", EntityType::character,
         [](EntityProfile& p) { p.typeRaw = QStringLiteral("planet"); p.setBackground(CharacterBackground{}); }, 25},
        {"character turned location keeps its sections", EntityType::character,
         [&](EntityProfile& p) { everything(p); p.setType(EntityType::location); }, 100},
    };
    for (const Case& c : cases) {
        EntityProfile profile(c.type, QStringLiteral("Ada"));
        c.fill(profile);
        // Set after fill, so that a later date can come only from calculateCompleteness, which
        // stamps the profile even when the score stays 0.
        profile.updatedAt = longAgo;
        profile.calculateCompleteness();
        EXPECT_EQ(profile.completenessScore(), c.score) << c.name;
        EXPECT_GT(profile.updatedAt(), longAgo) << c.name;
    }
    // The 100 in the last case does not prove that the sections survive, because a location is not
    // scored on them. The fields are therefore read directly after the change of kind.
    EntityProfile turned(EntityType::character, QStringLiteral("Ada"));
    everything(turned);
    turned.setType(EntityType::location);
    EXPECT_EQ(turned.role(), CharacterRole::minor);
    EXPECT_TRUE(turned.physical() && turned.sexGender());
}

// Values of the story bible compare their texts as texts: canonically equal spellings are equal,
// letter case and every other field still count.
TEST(StoryBibleValues, TextsCompareByCanonicalEquivalence)
{
    // The same word in two encodings: four code units with a ready-made accented letter, five with
    // a plain e followed by a combining accent. A plain QString comparison calls them different.
    const QString composed = QString::fromUtf8("caf\u00e9");
    const QString decomposed = QString::fromUtf8("cafe\u0301");
    TrackedAttribute a;
    a.value = composed;
    TrackedAttribute b = a;
    b.value = decomposed;
    EXPECT_EQ(a, b);
    b.value = QStringLiteral("Caf\u00e9");
    EXPECT_NE(a, b);
    // Copying a back restores the equal value, so the confidence is the one field that differs in
    // the next check.
    b = a;
    b.confidence = 0.5;
    EXPECT_NE(a, b);

    CharacterPersonality first;
    // Canonical comparison has to reach the elements of an optional list too, not just single
    // texts.
    first.traits = QStringList{composed, QStringLiteral("brave")};
    CharacterPersonality second;
    second.traits = QStringList{decomposed, QStringLiteral("brave")};
    EXPECT_EQ(first, second);
    second.traits->append(QStringLiteral("kind"));
    EXPECT_NE(first, second);
    // An absent list differs from a present one, so comparing must look at presence before
    // contents.
    second.traits.reset();
    EXPECT_NE(first, second);
}

TEST(EntityProfileRecord, AliasesAttributesAndDisplayOverrides)
{
    EntityProfile profile(EntityType::character, QStringLiteral("Ada"));
    profile.addAlias(QStringLiteral("Ann"));
    // The date is moved back after the first alias. That it stays there shows that the empty and
    // the repeated alias return before anything is written or stamped.
    profile.updatedAt = longAgo;
    profile.addAlias(QString());
    profile.addAlias(QStringLiteral("Ann"));
    EXPECT_EQ(profile.updatedAt(), longAgo);
    EXPECT_EQ(profile.aliases(), QStringList{"Ann"});
    // Letter case counts, so "ann" is a second alias beside "Ann".
    profile.addAlias(QStringLiteral("ann"));
    EXPECT_EQ(profile.aliases(), (QStringList{"Ann", "ann"}));
    // The same name spelt with a combining accent is the alias already held.
    profile.addAlias(QString::fromUtf8("Ren\u00e9e"));
    profile.addAlias(QString::fromUtf8("Rene\u0301e"));
    EXPECT_EQ(profile.aliases(), (QStringList{"Ann", "ann", QString::fromUtf8("Ren\u00e9e")}));
    EXPECT_GT(profile.updatedAt(), longAgo);

    TrackedAttribute eyes;
    eyes.key = QStringLiteral("eyeColor");
    // Moved back again before each operation, since the previous one has already stamped the
    // profile and would hide a missing stamp.
    profile.updatedAt = longAgo;
    profile.addAttribute(eyes);
    profile.addAttribute(eyes); // no check for an existing id or key
    EXPECT_EQ(profile.attributes().size(), 2u);
    EXPECT_GT(profile.updatedAt(), longAgo);
    EntityRelationshipData link;
    link.relationshipType = QStringLiteral("nemesis");
    profile.updatedAt = longAgo;
    profile.addRelationship(link);
    EXPECT_EQ(profile.relationships(), std::vector{link});
    EXPECT_GT(profile.updatedAt(), longAgo);

    // An empty list is stored as a JSON array with no elements, which is not the same as having no
    // data.
    profile.setTags({});
    EXPECT_EQ(profile.tagsData(), std::optional<QByteArray>("[]"));
    // Chapters keep the order they are given in; 4, 2 is not sorted to 2, 4.
    profile.setPovChapters({4, 2});
    EXPECT_EQ(profile.povChapters(), (std::vector<qint64>{4, 2}));

    // An override is used whenever it is present, even if empty. The kind's own icon is shown only
    // while the field is absent.
    profile.icon = QString();
    profile.color = QStringLiteral("pink");
    EXPECT_EQ(profile.displayIcon(), QString());
    EXPECT_EQ(profile.displayColor(), QStringLiteral("pink"));
    // The typed setters only write the raw field. Unlike addAlias, addAttribute and
    // addRelationship they leave updatedAt alone, so a caller that wants the change dated must do
    // it itself.
    profile.updatedAt = longAgo;
    profile.setStatus(EntityStatus::deceased);
    profile.setRole(std::nullopt);
    EXPECT_EQ(profile.statusRaw(), QStringLiteral("deceased"));
    EXPECT_EQ(profile.roleRaw(), std::nullopt);
    EXPECT_EQ(profile.updatedAt(), longAgo);
    // The typed status falls back to active for a text that names no case, so a profile with an
    // unknown status is shown as active.
    profile.statusRaw = QStringLiteral("Dead");
    EXPECT_EQ(profile.status(), EntityStatus::active);
}

TEST(EntityRelationshipRecord, LabelsEndsAndUpdates)
{
    // A relationship can exist with neither end set. Its getters must cope with null profiles, and
    // the source name then reads "Unknown".
    const EntityRelationship blank;
    EXPECT_EQ(blank.relationshipType(), RelationshipType::knows);
    EXPECT_EQ(blank.confidence(), 1.0);
    EXPECT_FALSE(blank.bidirectional() || blank.isVerified());
    EXPECT_FALSE(blank.sourceProfile() || blank.targetProfile() || blank.series() || blank.documentId());
    EXPECT_EQ(blank.sourceName(), QStringLiteral("Unknown"));

    EntityProfile a(EntityType::character, QStringLiteral("Ada"));
    EntityProfile b(EntityType::character, QStringLiteral("Bo"));
    struct Label {
        const char* raw;
        std::optional<QString> customType;
        const char* fromSource;
        const char* fromTarget;
    };
    // The label depends on which end asks: for a parent link the source sees "Parent" and the
    // target "Child". The custom text is used only when the type is custom, so "Boss" on an
    // employer link is ignored. An empty or absent custom text gives "Custom", but one of spaces
    // is shown as it is. The raw text "Parent" names no case and reads as knows.
    for (const Label& l : std::vector<Label>{{"custom", QStringLiteral("Sworn"), "Sworn", "Sworn"},
                                             {"custom", QStringLiteral("  "), "  ", "  "},
                                             {"custom", QString(), "Custom", "Custom"},
                                             {"custom", std::nullopt, "Custom", "Custom"},
                                             {"parent", std::nullopt, "Parent", "Child"},
                                             {"friend", std::nullopt, "Friend", "Friend"},
                                             {"employer", QStringLiteral("Boss"), "Employer", "Employee"},
                                             {"Parent", std::nullopt, "Knows", "Knows"}}) {
        EntityRelationship link(&a, &b);
        // The raw text is assigned directly because the typed constructor could not produce the
        // unknown "Parent".
        link.relationshipTypeRaw = QString::fromLatin1(l.raw);
        link.customType = l.customType;
        EXPECT_EQ(link.typeLabel(a), QString::fromLatin1(l.fromSource)) << l.raw;
        EXPECT_EQ(link.typeLabel(b), QString::fromLatin1(l.fromTarget)) << l.raw;
    }

    EntityRelationship link(&a, &b, RelationshipType::rival, QStringLiteral("old"), QStringLiteral("since school"));
    EXPECT_EQ(link.otherProfile(a), &b);
    EXPECT_EQ(link.otherProfile(b), &a);
    EXPECT_TRUE(link.involves(b));
    EXPECT_EQ(link.category(), RelationshipCategory::personal);
    link.startChapter = 2;
    link.updatedAt = longAgo;
    // With no arguments update changes nothing but the date.
    link.update();
    EXPECT_GT(link.updatedAt(), longAgo);
    EXPECT_EQ(link.relationshipType(), RelationshipType::rival);
    EXPECT_EQ(link.customType(), std::optional<QString>("old"));
    EXPECT_EQ(link.relationshipDescription(), std::optional<QString>("since school"));
    EXPECT_EQ(link.startChapter(), 2);
    // An absent argument means "keep", not "clear": the custom type stays "old" and the start
    // chapter stays 2. So update cannot empty a field; that takes a direct assignment.
    link.update(RelationshipType::ally, std::nullopt, QStringLiteral("later"), true, true, std::nullopt, 9);
    EXPECT_EQ(link.relationshipTypeRaw(), QStringLiteral("ally"));
    EXPECT_EQ(link.customType(), std::optional<QString>("old"));
    EXPECT_EQ(link.relationshipDescription(), std::optional<QString>("later"));
    EXPECT_TRUE(link.bidirectional() && link.isVerified());
    EXPECT_EQ(link.startChapter(), 2);
    EXPECT_EQ(link.endChapter(), 9);

    // A link from a profile to itself is listed once, and its other end is itself.
    EntityRelationship self(&a, &a, RelationshipType::knowsOf);
    EXPECT_EQ(self.otherProfile(a), &a);
    // The profile also holds the link to Bo, so the test counts this one link and does not check
    // the length of the list. A self link has the same profile at both ends and would appear twice
    // if the two sides were simply joined.
    const auto all = a.allEntityRelationships();
    EXPECT_EQ(std::count(all.begin(), all.end(), &self), 1);
}

// Fetches and the duplicate rule on a real store file: scope by document id, newest first, pairs
// matched in either direction anywhere in the store.
TEST(EntityRelationshipRecord, FetchesAndDuplicatesAcrossTheStore)
{
    // Declared before the stores so that it is destroyed after them, when the file in it is no
    // longer open.
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("bible.store");
    {
        // This store lives only in the inner block. Closing it before the file is opened again
        // means that the later checks read what was saved, not objects still in memory. The
        // pointers made here end with the block.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* series = context.create<WritingSeries>();
        auto* a = context.create<EntityProfile>(EntityType::character, QStringLiteral("A"), QStringLiteral("D1"));
        auto* b = context.create<EntityProfile>(EntityType::character, QStringLiteral("B"), QStringLiteral("D1"));
        auto* c = context.create<EntityProfile>(EntityType::character, QStringLiteral("C"));
        c->series = series;
        const QDateTime base = QDateTime::currentDateTimeUtc();
        // Creation dates are set by hand, age seconds before one shared base, because records made
        // in quick succession could carry the same time and leave the newest-first order open. The
        // description "A>B" names the ends, so a fetched list can be compared as plain texts.
        auto make = [&](EntityProfile* s, EntityProfile* t, RelationshipType type, std::optional<QString> doc,
                        int age) {
            auto* r = context.create<EntityRelationship>(s, t, type, std::nullopt, std::nullopt, false, 1.0, doc);
            r->createdAt = base.addSecs(-age);
            r->relationshipDescription = QStringLiteral("%1>%2").arg(s->name(), t->name());
            return r;
        };
        // Two links join the same pair with different types and documents, and two links have no
        // document. The ages run against the order of creation for some of them, so a list in
        // insertion order would fail.
        make(a, b, RelationshipType::friend_, QStringLiteral("D1"), 30);
        make(a, b, RelationshipType::ally, QStringLiteral("D2"), 5);
        make(b, c, RelationshipType::rival, std::nullopt, 20)->series = series;
        make(c, a, RelationshipType::mentor, std::nullopt, 10);
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    auto* a = byName(context, "A");
    auto* b = byName(context, "B");
    auto* c = byName(context, "C");
    // Stops the test here if a profile was not found, since the pointers are dereferenced below.
    ASSERT_TRUE(a && b && c);
    auto descriptions = [](const std::vector<EntityRelationship*>& list) {
        QStringList names;
        for (const auto* r : list)
            names << r->relationshipDescription().value_or(QString());
        return names;
    };

    struct Duplicate {
        EntityProfile* source;
        EntityProfile* target;
        RelationshipType type;
        bool duplicate;
    };
    // A duplicate needs the same pair, in either direction, and the same type. B to A as friend
    // matches the stored A>B, but A to B as rival does not, although they are linked in other
    // ways. The type is not inverted for the reverse direction: C>A as mentor does not make A to C
    // as student a duplicate.
    for (const Duplicate& d : std::vector<Duplicate>{{b, a, RelationshipType::friend_, true},
                                                     {a, b, RelationshipType::rival, false},
                                                     {c, b, RelationshipType::rival, true},
                                                     {a, c, RelationshipType::mentor, true},
                                                     {a, c, RelationshipType::student, false}})
        EXPECT_EQ(EntityRelationship::isDuplicate(*d.source, *d.target, d.type, context), d.duplicate)
            << d.source->name().toStdString() << ">" << d.target->name().toStdString() << " "
            << toRaw(d.type).toStdString();

    // nullopt selects the records that have no document, not the records of every document. C>A is
    // 10 seconds old and B>C 20, so C>A comes first.
    EXPECT_EQ(descriptions(EntityRelationship::fetchForDocument(std::nullopt, context)), (QStringList{"C>A", "B>C"}));
    EXPECT_EQ(descriptions(EntityRelationship::fetchForDocument(QStringLiteral("D1"), context)), QStringList{"A>B"});
    EXPECT_TRUE(EntityRelationship::fetchForDocument(QStringLiteral("D3"), context).empty());
    // Fetching by entity ignores the document and takes links at either end: A>B from D2 at 5
    // seconds, C>A at 10, then A>B from D1 at 30.
    EXPECT_EQ(descriptions(EntityRelationship::fetchForEntity(*a, context)), (QStringList{"A>B", "C>A", "A>B"}));
    EXPECT_EQ(descriptions(a->allEntityRelationships()).size(), 3);
    // Three links touch B, but the displayed list holds just B>C, where B is the source; both A>B
    // links are left out.
    EXPECT_EQ(descriptions(b->displayedEntityRelationships()), QStringList{"B>C"});

    // Deleting a relationship record leaves both of its profiles.
    auto rival = EntityRelationship::fetchForEntity(*c, context);
    // The list is newest first, so back() is the older of C's two links, B>C. Without it B is left
    // with the two A>B links.
    context.remove(rival.back());
    ASSERT_TRUE(context.save());
    EXPECT_EQ(context.count<EntityProfile>().value(), 3);
    EXPECT_EQ(b->allEntityRelationships().size(), 2u);
}

TEST(ContinuityIssueRecord, FallbacksAndStatusOperations)
{
    // A default issue must be readable at once: its typed getters give other, warning and open,
    // and its description and original value are empty, not absent.
    ContinuityIssue issue;
    EXPECT_EQ(issue.type(), ContinuityIssueType::other);
    EXPECT_EQ(issue.severity(), IssueSeverity::warning);
    EXPECT_EQ(issue.status(), IssueStatus::open);
    EXPECT_TRUE(issue.issueDescription().isEmpty() && issue.originalValue().isEmpty());
    EXPECT_FALSE(issue.manuscript() || issue.originalSourceData() || issue.resolvedAt() || issue.resolvedBy());
    EXPECT_NE(ContinuityIssue().id(), issue.id());

    issue.severityRaw = QStringLiteral("severe");
    EXPECT_EQ(issue.severity(), IssueSeverity::warning);
    issue.setSeverity(IssueSeverity::error);
    EXPECT_EQ(issue.severityRaw(), toRaw(IssueSeverity::error));
    EXPECT_EQ(issue.severity(), IssueSeverity::error);
    // isResolved follows the same exact reading as status(): "Resolved" with a capital names no
    // case, so the issue counts as open.
    issue.statusRaw = QStringLiteral("Resolved");
    EXPECT_EQ(issue.status(), IssueStatus::open);
    EXPECT_FALSE(issue.isResolved());

    issue.resolve(QStringLiteral("fixed in draft 2"), QStringLiteral("editor"));
    EXPECT_TRUE(issue.isResolved());
    EXPECT_EQ(issue.resolvedBy(), std::optional<QString>("editor"));
    // Both dates are moved back so that the new stamps made by ignore() can be told from those of
    // resolve().
    issue.resolvedAt = longAgo;
    issue.updatedAt = longAgo;
    // Ignoring also records a decision: it replaces the person with "user" and stamps both dates,
    // but keeps the earlier resolution text.
    issue.ignore();
    EXPECT_EQ(issue.statusRaw(), QStringLiteral("ignored"));
    EXPECT_EQ(issue.resolvedBy(), std::optional<QString>("user"));
    EXPECT_GT(issue.resolvedAt().value(), longAgo);
    EXPECT_GT(issue.updatedAt(), longAgo);
    EXPECT_EQ(issue.resolution(), std::optional<QString>("fixed in draft 2"));
    // Here an absent text clears the resolution, unlike an absent argument of
    // EntityRelationship::update, which keeps the old value.
    issue.resolve(std::nullopt);
    EXPECT_EQ(issue.resolution(), std::nullopt);
    EXPECT_EQ(issue.resolvedBy(), std::optional<QString>("user"));

    issue.updatedAt = longAgo;
    issue.setStatus(IssueStatus::intentional);
    EXPECT_EQ(issue.updatedAt(), longAgo); // a direct write sets no times
}

TEST(ContinuityCheckResultValue, CountsEveryIssueAndScoresOpenOnes)
{
    const auto empty = ContinuityCheckResult::make(QDateTime::currentDateTimeUtc(), {"a.docx"}, {});
    EXPECT_TRUE(empty.issuesFound().empty() && empty.issuesByType().empty() && empty.issuesBySeverity().empty());
    EXPECT_EQ(empty.overallScore(), 100);
    EXPECT_EQ(empty.filesChecked(), QStringList{"a.docx"});

    // Owns the issues for the whole test, while the lists hold bare pointers. The pointers stay
    // valid when this vector grows, because each issue is a separate heap object.
    std::vector<std::unique_ptr<ContinuityIssue>> owned;
    auto issues = [&](int n, IssueSeverity severity, IssueStatus status = IssueStatus::open) {
        std::vector<ContinuityIssue*> list;
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<ContinuityIssue>(ContinuityIssueType::ageDiscrepancy, severity));
            owned.back()->setStatus(status);
            list.push_back(owned.back().get());
        }
        return list;
    };
    struct Score {
        std::vector<ContinuityIssue*> issues;
        qint64 score;
    };
    // An open error costs 10 points and an open info 1, starting from 100: nine errors leave 10,
    // nineteen infos leave 81. Eleven errors would give -10, which is held at 0. Ignored and
    // resolved issues cost nothing.
    for (const Score& s : std::vector<Score>{{issues(10, IssueSeverity::error), 0},
                                             {issues(11, IssueSeverity::error), 0},
                                             {issues(19, IssueSeverity::info), 81},
                                             {issues(9, IssueSeverity::error), 10},
                                             {issues(30, IssueSeverity::error, IssueStatus::ignored), 100},
                                             {issues(3, IssueSeverity::warning, IssueStatus::resolved), 100}})
        EXPECT_EQ(ContinuityCheckResult::calculateScore(s.issues), s.score) << s.issues.size();

    auto found = issues(2, IssueSeverity::error, IssueStatus::ignored);
    const auto open = issues(1, IssueSeverity::info);
    found.insert(found.end(), open.begin(), open.end());
    const auto result = ContinuityCheckResult::make(QDateTime::currentDateTimeUtc(), {"a.docx"}, found);
    // The counts take in every issue whatever its status, so the two ignored errors appear here
    // although they do not lower the score.
    EXPECT_EQ(result.issuesByType(), (std::map<ContinuityIssueType, qint64>{{ContinuityIssueType::ageDiscrepancy, 3}}));
    EXPECT_EQ(result.issuesBySeverity(),
              (std::map<IssueSeverity, qint64>{{IssueSeverity::error, 2}, {IssueSeverity::info, 1}}));
    // Only the open info counts: 100 - 1 = 99. Reopening one ignored error takes off 10 more,
    // hence 89 below.
    EXPECT_EQ(result.overallScore(), 99);
    found.front()->reopen();
    EXPECT_EQ(ContinuityCheckResult::calculateScore(found), 89);
}
