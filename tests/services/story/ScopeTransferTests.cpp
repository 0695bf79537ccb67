// Moving and copying story-bible records between a book and a series bible: the preview's
// no-op and same-name rules, what a move and a copy change, the relationship's same-record test,
// canonically equal spellings, and batches saved record by record.
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/WritingSeries.h"
#include "services/story/ScopeTransferService.h"
#include "support/StoreFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::story;

namespace scope_transfer_tests {

using Mode = WorldbuildingScopeTransferMode;
using Resolution = WorldbuildingScopeTransferConflictResolution;
using Destination = WorldbuildingScopeTransferDestination;

// Gives each test a store with one series, a book in that series (DOC-1) and a second book in no
// series (DOC-2). The destination helpers dereference saga and book, so they can be used only once
// SetUp has run.
class ScopeTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The store is a real file because the batch test installs triggers in it and opens it a
        // second time to see what was written.
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        book = context().create<Manuscript>(QStringLiteral("Book One"));
        book->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
        book->series = saga;
        otherBook = context().create<Manuscript>(QStringLiteral("Book Two"));
        otherBook->documentId = std::optional<QString>(QStringLiteral("DOC-2"));
        ASSERT_TRUE(context().save());
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }

    // A document id alone puts the profile in a book, a series alone puts it in the bible, and
    // passing both makes the mixed record one test needs. Nothing is saved here, so a test that
    // checks hasChanges() or updatedAt() has to save first.
    EntityProfile* profile(const QString& name, std::optional<QString> documentId, WritingSeries* series = nullptr,
                           EntityType type = EntityType::character)
    {
        auto* p = context().create<EntityProfile>(type, name, documentId);
        p->series = series;
        return p;
    }
    Destination bible() { return Destination::seriesBible(*saga); }
    Destination inBook() { return Destination::manuscript(*book); }

    // Members are destroyed in reverse order, so the container closes the store before the
    // directory holding it is removed. Keep root declared ahead of container.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* saga = nullptr;
    Manuscript* book = nullptr;
    Manuscript* otherBook = nullptr;
};

TEST_F(ScopeTransfer, PreviewFindsTheSameNameOnlyWhereItIsListed)
{
    ScopeTransferService service(context());
    // The line break, the spaces and the letter case are all ignored in matching, so this name
    // meets "  MIRA " in the bible and "mira" in the book. The location "Mira" does not count, as
    // its type differs.
    auto* moving = profile(QStringLiteral(" Mira\n"), QStringLiteral("DOC-2"));
    profile(QStringLiteral("  MIRA "), std::nullopt, saga);                              // listed in the bible
    profile(QStringLiteral("mira"), QStringLiteral("DOC-1"));                            // listed in the book
    profile(QStringLiteral("Mira"), QStringLiteral("DOC-1"), nullptr, EntityType::location); // another type
    // Only the outer blanks are dropped. Two spaces inside the name keep it apart from "Mira Vale"
    // with one.
    auto* spaced = profile(QStringLiteral("Mira  Vale"), QStringLiteral("DOC-2"));
    profile(QStringLiteral("Mira Vale"), std::nullopt, saga);
    // A name that is blank after trimming conflicts with nothing, even though the bible also lists
    // a profile with an empty name.
    auto* blank = profile(QStringLiteral("  "), QStringLiteral("DOC-2"));
    profile(QString(), std::nullopt, saga);

    const auto toBible = service.previewTransfer(*moving, Mode::move, bible());
    ASSERT_TRUE(toBible);
    // The conflict labels keep the stored spelling, blanks and case included; the normalised form
    // serves only for the comparison.
    EXPECT_EQ(*toBible, (WorldbuildingScopeTransferPreview{
                            QStringLiteral("Series Bible"), false,
                            WorldbuildingScopeTransferConflict{QStringLiteral(" Mira\n"), QStringLiteral("  MIRA "),
                                                               QStringLiteral("Series Bible")}}));
    EXPECT_EQ(*service.previewTransfer(*moving, Mode::copy, bible()), *toBible);
    EXPECT_EQ(service.previewTransfer(*moving, Mode::move, inBook())->conflict->existingLabel, QStringLiteral("mira"));
    EXPECT_FALSE(service.previewTransfer(*spaced, Mode::move, bible())->conflict);
    EXPECT_FALSE(service.previewTransfer(*blank, Mode::move, bible())->conflict);

    // Already lying exactly there: a no-op without a conflict, and nothing is written.
    const auto inPlace = service.previewTransfer(*moving, Mode::move, Destination::manuscript(*otherBook));
    EXPECT_TRUE(inPlace->isNoOp);
    EXPECT_FALSE(inPlace->conflict);
    ASSERT_TRUE(context().save());
    // The save comes first so that the timestamp is settled and hasChanges() below can report only
    // what the no-op transfer did.
    const QDateTime before = moving->updatedAt();
    // The transfer hands back the very same record, even though the resolution asks for a
    // duplicate: the no-op is decided before the resolution matters.
    EXPECT_EQ(*service.transfer(*moving, Mode::move, Destination::manuscript(*otherBook), Resolution::createDuplicate),
              moving);
    EXPECT_EQ(moving->updatedAt(), before);
    EXPECT_FALSE(context().hasChanges());

    // A record pointing at the series but carrying a document id is listed there, yet never a no-op.
    auto* both = profile(QStringLiteral("Both"), QStringLiteral("DOC-1"), saga);
    // Each move still has a field to clear: the document id on the way to the bible, the series on
    // the way to the book. Treating either as a no-op would leave the record in two scopes.
    EXPECT_FALSE(service.previewTransfer(*both, Mode::move, bible())->isNoOp);
    EXPECT_FALSE(service.previewTransfer(*both, Mode::move, inBook())->isNoOp);

    // A book without a document id is refused by the preview and the transfer, blank name or not.
    otherBook->documentId = std::nullopt;
    for (EntityProfile* p : {moving, blank}) {
        // Copying with createDuplicate rules out a name conflict as the reason for the refusal,
        // and the blank name shows that the check does not depend on having a name to compare.
        const auto refused = service.transfer(*p, Mode::copy, Destination::manuscript(*otherBook), Resolution::createDuplicate);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().description(), QStringLiteral("The selected book is missing its document identifier."));
    }
}

// Scope is held in documentId, manuscript and series together. A move rewrites them on the same
// record, a copy sets them on a new one, and the checks look at all three because a leftover value
// would list the record twice.
TEST_F(ScopeTransfer, MovesAndCopiesLeaveTheRecordInExactlyOneScope)
{
    ScopeTransferService profiles(context());
    auto* mira = profile(QStringLiteral("Mira"), std::nullopt, saga);
    mira->typeRaw = QStringLiteral("ghost"); // names no type
    mira->setAliases({QStringLiteral("M")});
    mira->isPinned = true;
    // These bytes do not parse as JSON. The copy has to carry them over as they are, since
    // decoding and encoding them again would lose them.
    mira->relationshipsData = std::optional<QByteArray>("[not json");
    ASSERT_TRUE(context().save());

    // keepExisting matters only when a conflict is found. The book has no Mira yet, so the move
    // goes ahead.
    const auto moved = profiles.transfer(*mira, Mode::move, inBook(), Resolution::keepExisting);
    ASSERT_TRUE(moved);
    EXPECT_EQ(mira->documentId(), QStringLiteral("DOC-1"));
    EXPECT_EQ(mira->manuscript(), book);
    EXPECT_EQ(mira->series(), nullptr);
    // The series' inverse list has to follow the change to the profile's own field, or the bible
    // would go on listing a record that has left it.
    EXPECT_FALSE(saga->sharedProfiles.contains(mira));

    const auto copied = profiles.transfer(*mira, Mode::copy, bible(), Resolution::keepExisting);
    ASSERT_TRUE(copied && *copied);
    EntityProfile* copy = *copied;
    EXPECT_NE(copy->id(), mira->id());
    // A profile copy is made through the known type, so the unreadable "ghost" becomes
    // "character". The culture below behaves likewise and falls back to "monarchy", while the
    // event and the religion keep their unknown text.
    EXPECT_EQ(copy->typeRaw(), QStringLiteral("character"));
    EXPECT_EQ(copy->aliases(), QStringList{QStringLiteral("M")});
    EXPECT_TRUE(copy->isPinned());
    EXPECT_EQ(copy->relationshipsData(), mira->relationshipsData());
    EXPECT_EQ(copy->documentId(), std::nullopt);
    EXPECT_EQ(copy->manuscript(), nullptr);
    EXPECT_EQ(copy->series(), saga);
    EXPECT_EQ(mira->documentId(), QStringLiteral("DOC-1"));
    // The transfer saves by itself, so the caller has nothing left to save after a move or a copy.
    EXPECT_FALSE(context().hasChanges());
    // A character of the same name now meets the copy; keeping the existing one changes nothing.
    auto* twin = profile(QStringLiteral("mira "), QStringLiteral("DOC-2"));
    ASSERT_TRUE(context().save());
    // Success with a null record means that the existing one was kept; a failure would be an empty
    // result instead. Callers must check both, as the tests do with "copied && *copied". The match
    // depends on the copy having become a character, the same type as twin.
    EXPECT_EQ(*profiles.transfer(*twin, Mode::copy, bible(), Resolution::keepExisting), nullptr);
    EXPECT_EQ(*profiles.transfer(*twin, Mode::move, bible(), Resolution::keepExisting), nullptr);
    EXPECT_EQ(twin->documentId(), QStringLiteral("DOC-2"));

    ScopeTransferService events(context());
    auto* battle = context().create<TimelineEvent>(QStringLiteral("Battle"), StoryEventType::battle, QStringLiteral("DOC-1"));
    battle->typeRaw = QStringLiteral("skirmish");
    battle->locationId = std::optional<QString>(QStringLiteral("LOC"));
    // The raw type "skirmish" and the location id have to reach the copy unchanged; the location
    // is not looked up, as no profile has the id "LOC".
    const auto eventCopy = events.transfer(*battle, Mode::copy, bible(), Resolution::createDuplicate);
    ASSERT_TRUE(eventCopy && *eventCopy);
    EXPECT_EQ((*eventCopy)->typeRaw(), QStringLiteral("skirmish"));
    EXPECT_EQ((*eventCopy)->locationId(), QStringLiteral("LOC"));
    EXPECT_EQ((*eventCopy)->series(), saga);

    ScopeTransferService world(context());
    auto* lore = context().create<WorldLore>(QStringLiteral(" The Drowning "), LoreType::myth, QStringLiteral("DOC-1"));
    auto* listed = context().create<WorldLore>(QStringLiteral("the drowning"));
    listed->series = saga;
    // Lore is compared by title under the same rules as a profile's name, so the outer blanks and
    // the capitals make no difference.
    const auto lorePreview = world.previewTransfer(*lore, Mode::move, bible());
    ASSERT_TRUE(lorePreview && lorePreview->conflict);
    EXPECT_EQ(lorePreview->conflict->existingLabel, QStringLiteral("the drowning"));
    auto* culture = context().create<Culture>(QStringLiteral("Vale Folk"), GovernmentType::republic, QStringLiteral("DOC-1"));
    culture->governmentTypeRaw = QStringLiteral("council of cats");
    culture->linkedFactionIds = worldbuilding::idListData({QStringLiteral("F1")});
    auto* faction = context().create<Faction>(QStringLiteral("Vale Folk"), FactionType::guild, QStringLiteral("DOC-1"));
    // The culture and the faction share both a name and a book, so only their kind can keep them
    // apart.
    EXPECT_FALSE(world.previewTransfer(*faction, Mode::copy, inBook())->conflict); // kinds never meet
    // The destination is the other book, which shows that a copy takes its document id from the
    // destination and not from its source.
    const auto cultureCopy = world.transfer(*culture, Mode::copy, Destination::manuscript(*otherBook), Resolution::keepExisting);
    ASSERT_TRUE(cultureCopy && *cultureCopy);
    EXPECT_EQ((*cultureCopy)->governmentTypeRaw(), QStringLiteral("monarchy"));
    EXPECT_EQ((*cultureCopy)->linkedFactionIds(), culture->linkedFactionIds());
    EXPECT_EQ((*cultureCopy)->documentId(), QStringLiteral("DOC-2"));
    auto* religion = context().create<Religion>(QStringLiteral("Tide"));
    religion->religionTypeRaw = QStringLiteral("tidal");
    // makeCopy is called directly here, without the conflict check of a transfer.
    EXPECT_EQ(ScopeTransferService::makeCopy(*religion, bible())->religionTypeRaw(), QStringLiteral("tidal"));
}

TEST_F(ScopeTransfer, RelationshipsAreTheSameInEitherDirection)
{
    ScopeTransferService service(context());
    auto* anna = profile(QStringLiteral("Anna"), QStringLiteral("DOC-1"));
    auto* ben = profile(QStringLiteral("Ben"), QStringLiteral("DOC-1"));
    // The defaults put a link in DOC-1, so a test names only what it varies. The document id is an
    // optional of its own, which lets a caller pass std::nullopt for a link that goes into the
    // bible.
    auto relate = [&](EntityProfile* s, EntityProfile* t, RelationshipType type, std::optional<QString> custom = {},
                      std::optional<QString> documentId = QStringLiteral("DOC-1")) {
        return context().create<EntityRelationship>(s, t, type, custom, std::nullopt, false, 1.0, documentId);
    };
    auto* friends = relate(anna, ben, RelationshipType::friend_);
    auto* back = relate(ben, anna, RelationshipType::friend_, std::nullopt, std::nullopt);
    // With no document id and this series, the reversed link lies in the bible, where the preview
    // of friends has to find it.
    back->series = saga;
    auto* rivals = relate(anna, ben, RelationshipType::rival);

    const auto preview = service.previewTransfer(*friends, Mode::copy, bible());
    ASSERT_TRUE(preview && preview->conflict);
    // Matching ignores the direction but the labels do not: each one shows its own record from
    // source to target.
    EXPECT_EQ(preview->conflict->itemLabel, QStringLiteral("Anna → Ben"));
    EXPECT_EQ(preview->conflict->existingLabel, QStringLiteral("Ben → Anna"));
    // The pair is the same and only the type differs, which is enough to make it another
    // relationship.
    EXPECT_FALSE(service.previewTransfer(*rivals, Mode::copy, bible())->conflict);

    // Each call makes a fresh record, so the function compares two distinct objects that differ in
    // their custom text alone. It is called without a destination, so scope plays no part.
    auto custom = [&](std::optional<QString> text) { return relate(anna, ben, RelationshipType::custom, text); };
    EXPECT_TRUE(matchesDuplicateSemantics(*custom(QStringLiteral(" Oath ")), *custom(QStringLiteral("oath"))));
    // An absent text and an empty one are two different values here; they are not folded together.
    EXPECT_FALSE(matchesDuplicateSemantics(*custom(std::nullopt), *custom(QString())));
    EXPECT_FALSE(matchesDuplicateSemantics(*custom(QStringLiteral("oath")), *custom(QStringLiteral("vow"))));
    // For any other type the custom text left over from an earlier type does not count.
    const auto rival = [&](std::optional<QString> text) { return relate(anna, ben, RelationshipType::rival, text); };
    EXPECT_TRUE(matchesDuplicateSemantics(*rival(QStringLiteral("a")), *rival(QStringLiteral("b"))));
    EXPECT_TRUE(matchesDuplicateSemantics(*rival(QStringLiteral("a")), *rival(std::nullopt)));
    auto* hiddenText = relate(anna, ben, RelationshipType::friend_, QStringLiteral("left over"));
    ASSERT_TRUE(context().save());
    const auto friendPreview = service.previewTransfer(*hiddenText, Mode::copy, bible());
    ASSERT_TRUE(friendPreview && friendPreview->conflict) << "a Friend link with other hidden text is the same link";
    ASSERT_TRUE(context().save());

    // Without its target a relationship can move but not be copied, and the copy leaves nothing.
    auto* orphan = relate(anna, nullptr, RelationshipType::ally);
    // Saving the orphan first means that a pending change found after the refused copy could only
    // come from that copy.
    ASSERT_TRUE(context().save());
    const auto refused = service.transfer(*orphan, Mode::copy, bible(), Resolution::createDuplicate);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(),
              QStringLiteral("This relationship can no longer be transferred because one of its linked profiles is missing."));
    EXPECT_FALSE(context().hasChanges());
    // A move rewrites only the scope fields and so needs no profiles, whereas a copy has to link
    // to both of them.
    ASSERT_TRUE(service.transfer(*orphan, Mode::move, bible(), Resolution::createDuplicate));
    EXPECT_EQ(orphan->series(), saga);
    EXPECT_EQ(orphan->documentId(), std::nullopt);

    // The bible holds a friend link and an ally link by now but no rival, so keepExisting finds
    // nothing to keep and the copy is made.
    const auto copy = service.transfer(*rivals, Mode::copy, bible(), Resolution::keepExisting);
    ASSERT_TRUE(copy && *copy);
    EXPECT_EQ((*copy)->sourceProfile(), anna);
    EXPECT_EQ((*copy)->targetProfile(), ben);
    EXPECT_EQ(anna->documentId(), QStringLiteral("DOC-1")); // the profiles stay where they are
}

TEST_F(ScopeTransfer, CanonicallyEqualSpellingsAreOneName)
{
    // The first spelling is one code point, U+00E9; the second is a plain e followed by the
    // combining accent U+0301. They look alike but are unequal as plain strings.
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    struct Case {
        QString a, b;
        // sameText is the answer expected from sameCanonicalText, which keeps case and outer
        // blanks. sameLabel is the one for normalizedScopeLabel, which drops both. The second case
        // shows the gap: " CAFÉ" and "Café" with a line break differ as text but share a label.
        bool sameText, sameLabel;
    };
    const Case cases[] = {
        {composed, decomposed, true, true},
        {QStringLiteral(" ") + composed.toUpper(), decomposed + QStringLiteral("\n"), false, true},
        {QStringLiteral("\u212b"), QStringLiteral("A\u030a"), true, true}, // the angstrom sign and A with ring
        {composed, QStringLiteral("Cafe"), false, false},
        {QStringLiteral("Mira Vale"), QStringLiteral("Mira  Vale"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameCanonicalText(c.a, c.b), c.sameText) << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_EQ(normalizedScopeLabel(c.a) == normalizedScopeLabel(c.b), c.sameLabel)
            << c.a.toStdString() << " / " << c.b.toStdString();
    }

    // Through the preview: a name, a stored type text, a timeline title and a custom link type.
    ScopeTransferService service(context());
    auto* moving = profile(composed, QStringLiteral("DOC-1"));
    profile(decomposed, std::nullopt, saga);
    const auto named = service.previewTransfer(*moving, Mode::move, bible());
    ASSERT_TRUE(named && named->conflict);
    EXPECT_EQ(named->conflict->existingLabel, decomposed);

    auto* oddType = profile(QStringLiteral("Odd"), QStringLiteral("DOC-1"));
    // Neither text names a known type, so the stored texts themselves are compared. They differ
    // only in how the accent is composed and must count as one type, or the two "Odd" profiles
    // would not meet.
    oddType->typeRaw = QStringLiteral("ghost") + composed;
    profile(QStringLiteral("Odd"), std::nullopt, saga)->typeRaw = QStringLiteral("ghost") + decomposed;
    EXPECT_TRUE(service.previewTransfer(*oddType, Mode::move, bible())->conflict);

    auto* storm = context().create<TimelineEvent>(composed, StoryEventType::other, QStringLiteral("DOC-1"));
    auto* listed = context().create<TimelineEvent>(decomposed);
    listed->series = saga;
    EXPECT_TRUE(service.previewTransfer(*storm, Mode::copy, bible())->conflict);

    auto* anna = profile(QStringLiteral("Anna"), QStringLiteral("DOC-1"));
    auto* ben = profile(QStringLiteral("Ben"), QStringLiteral("DOC-1"));
    const auto custom = [&](const QString& text) {
        return context().create<EntityRelationship>(anna, ben, RelationshipType::custom, text, std::nullopt, false, 1.0,
                                                    QStringLiteral("DOC-1"));
    };
    // The custom text of a link goes through the same canonical comparison as the names.
    EXPECT_TRUE(matchesDuplicateSemantics(*custom(composed), *custom(decomposed)));
}

// Uses SQLite triggers to make the save of one chosen record fail, then compares memory with a
// second container opened on the same file.
TEST_F(ScopeTransfer, ABatchSavesEachRecordOnItsOwnAndStopsAtTheFirstFailure)
{
    ScopeTransferService service(context());
    std::vector<EntityProfile*> batch;
    for (const char* name : {"Ada", "Bo", "Cy", "Di"})
        batch.push_back(profile(QString::fromUtf8(name), QStringLiteral("DOC-1")));
    ASSERT_TRUE(context().save());
    // The rows were inserted by the save above, so each move is an UPDATE. The trigger refuses
    // only the row named Cy, and the text given to RAISE is what the error has to contain.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON EntityProfile "
                                                   "WHEN NEW.name = 'Cy' BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // The third record's save is refused: the first two stay moved (and saved), the third is put
    // back as it was, the fourth is not tried.
    const auto failed = service.transferAll(batch, Mode::move, bible(), Resolution::createDuplicate);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().description().contains(QStringLiteral("refused")));
    for (EntityProfile* p : batch) {
        const bool moved = p->name() == QStringLiteral("Ada") || p->name() == QStringLiteral("Bo");
        EXPECT_EQ(p->series() == saga, moved) << p->name().toStdString();
        // The document id is the mirror of the series: a moved record has lost it and an unmoved
        // one has it still. Checking both shows that Cy was put back whole and not halfway.
        EXPECT_EQ(p->documentId().has_value(), !moved) << p->name().toStdString();
    }
    EXPECT_FALSE(context().hasChanges()); // nothing left for the autosave to fail on again
    {
        // A new container reads the file afresh, so it shows what was really saved and not what
        // the first context holds in memory.
        auto reopened = test::openModelStore(storePath());
        for (EntityProfile* p : test::fetchAll<EntityProfile>(reopened->mainContext())) {
            const bool moved = p->name() == QStringLiteral("Ada") || p->name() == QStringLiteral("Bo");
            EXPECT_EQ(p->series() != nullptr, moved) << p->name().toStdString();
        }
    }

    // A copy batch likewise keeps the copies saved before the refused one.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuseNew BEFORE INSERT ON EntityProfile "
                                                   "WHEN NEW.name = 'Cy' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Cy and Di, the two records the failed batch left in the book, are set aside in their old
    // order for the last step.
    std::vector<EntityProfile*> unmoved{batch[2], batch[3]};
    // Di goes first so that one copy is saved before Cy's is refused. In the other order the batch
    // would stop at once and leave no copy to count.
    const std::vector<EntityProfile*> copyBatch{batch[3], batch[2]};
    ASSERT_FALSE(service.transferAll(copyBatch, Mode::copy, bible(), Resolution::createDuplicate));
    // Four profiles from the start and one copy make 5.
    EXPECT_EQ(test::fetchAll<EntityProfile>(context()).size(), 5u); // Di's copy
    EXPECT_FALSE(context().hasChanges());

    // Once the store takes writes again, the rest of the batch goes through.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse; DROP TRIGGER refuseNew"));
    // Di's copy already lies in the bible under the same name. createDuplicate lets Di move in
    // beside it, where keepExisting would leave Di in the book.
    const auto moved = service.transferAll(unmoved, Mode::move, bible(), Resolution::createDuplicate);
    ASSERT_TRUE(moved);
    // The result holds the same record pointers in the order they were given.
    EXPECT_EQ(*moved, unmoved);
    auto reopened = test::openModelStore(storePath());
    for (EntityProfile* p : test::fetchAll<EntityProfile>(reopened->mainContext()))
        EXPECT_NE(p->series(), nullptr) << p->name().toStdString();
}

} // namespace scope_transfer_tests

using namespace scope_transfer_tests;
