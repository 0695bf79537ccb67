// The JSON forms of the values kept inside records: exact keys, strict reading, and the blob
// rules (unreadable bytes read as the default and stay as stored; an empty list is "[]"; an
// absent section is null) checked on a real store file.

#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <limits>

using namespace mirefell;

namespace {

// Fixed dates keep the expected JSON exact: 0 is written as 0.0 and 86400 as 86400.0, where a
// clock reading would differ from run to run.
QDateTime referenceDate(double seconds)
{
    return json::fromReferenceSeconds(seconds);
}

// Reads or writes one column of the file through a connection of its own, as another program
// would. Absent for SQL NULL.
std::optional<QByteArray> columnOutside(const QString& path, const QString& table, const char* column)
{
    // Stays null when the prepare below fails, and the statement pointer does too; finalizing a
    // null statement does nothing, so the cleanup at the end needs no branches.
    sqlite3* db = nullptr;
    std::optional<QByteArray> result;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    // Table and column names cannot be bound as parameters, so they go into the SQL text. The
    // double quotes are needed because one column used here is called order, which is an SQL
    // keyword.
    const QByteArray sql = QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(QLatin1String(column), table).toUtf8();
    // Takes the first row, which is enough because the tests keep one row in the tables they look
    // at. An empty table or a statement that does not prepare also gives an absent result, just
    // like SQL NULL. The bytes are copied into the QByteArray here, since SQLite's pointer is no
    // longer valid once the statement is finalized.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW
        && sqlite3_column_type(st, 0) != SQLITE_NULL)
        result = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    // Finalize comes before close: sqlite3_close refuses to close a connection that still has an
    // open statement.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return result;
}

// Returns whether the update ran to completion, not whether it changed a row: an UPDATE on an
// empty table also ends with SQLITE_DONE.
bool setOutside(const QString& path, const QString& table, const char* column, const std::optional<QByteArray>& bytes)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    // There is no WHERE clause, so the value goes into every row of the table. The callers rely on
    // there being one row.
    const QByteArray sql = QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(table, QLatin1String(column)).toUtf8();
    bool ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        // Binding as a blob keeps the bytes exactly as given, even in a column that normally holds
        // text, because SQLite does not convert blobs to suit a column. SQLITE_TRANSIENT makes
        // SQLite take its own copy. An absent value is bound as SQL NULL, which is not the same as
        // an empty blob or the text "null".
        if (bytes)
            sqlite3_bind_blob(st, 1, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, 1);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

} // namespace

// Each value's keys are its field names, written in field order, with absent optionals left out
// (never null).
TEST(StoredJsonForms, KeysAreTheFieldNamesAndAbsentOptionalsAreLeftOut)
{
    // The flags isVerified and isContradicted are left at their defaults, and the expected JSON
    // still holds both as false: a default value is written, and just the absent optionals are
    // skipped.
    TrackedAttribute attribute;
    attribute.id = QStringLiteral("A1");
    attribute.key = QStringLiteral("eyeColor");
    attribute.displayName = QStringLiteral("Eye Color");
    attribute.value = QStringLiteral("green");
    attribute.confidence = 0.5;
    attribute.createdAt = referenceDate(0);
    attribute.updatedAt = referenceDate(86400);
    // A copy with the optional source fields filled in. They must show up between confidence and
    // isVerified, at their place in field order, not at the end.
    TrackedAttribute sourced = attribute;
    sourced.sourceText = QStringLiteral("her green eyes");
    sourced.sourceChapter = 3;
    sourced.sourceLine = 12;
    sourced.isVerified = true;

    // Leaves confidence, bidirectional and isVerified unset, so the expected 1.0, false and false
    // also pin the defaults of a new entry.
    EntityRelationshipData entry;
    entry.id = QStringLiteral("R1");
    entry.targetEntityId = QStringLiteral("P2");
    entry.relationshipType = QStringLiteral("mentor");
    entry.createdAt = referenceDate(86400);

    // The three absent arguments are the chapter number, the chapter title and the character
    // offset; the located copy below fills them in.
    SourceReference reference(QStringLiteral("F1"), QStringLiteral("Mire.docx"), std::nullopt, std::nullopt, 7,
                              std::nullopt, QStringLiteral("He left."));
    // The timestamp is not a constructor argument, so it is set afterwards to a known value.
    reference.timestamp = referenceDate(0);
    SourceReference located = reference;
    located.chapterNumber = 2;
    located.chapterTitle = QStringLiteral("Storm");
    located.characterOffset = 140;

    CharacterPhysical physical;
    physical.hairColor = QStringLiteral("red");
    physical.distinguishingFeatures = QStringList{QStringLiteral("scar")};
    CharacterPersonality personality;
    // A present but empty list, unlike a field never set: it is written as "traits":[] while unset
    // fields leave no key.
    personality.traits = QStringList{};
    personality.speechPatterns = QStringList{QStringLiteral("terse")};
    CharacterBackground background;
    // Assigning a null QString still makes the optional present, so it is written as an empty
    // string and not left out. Reading gives back an empty string, which Qt compares equal to a
    // null one, so the round trip below holds.
    background.occupation = QString();
    background.skills = QStringList{QStringLiteral("sailing")};

    ManuscriptSettings goal;
    goal.dailyWordGoal = 1500;
    goal.showInlineWarnings = false;

    // The bytes are optional because encoding can fail; the loop asserts that they are there
    // before it dereferences them.
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;
        const char* json;
    };
    // Plain values and lists go through encoded, while sections go through encodedSection, which
    // takes an optional so that an absent section has a form of its own: an empty section is "{}"
    // and an absent one "null". The checks after the loop pick entries by position, so a new case
    // belongs at the end, or the indexes there must change too.
    const std::vector<Case> cases{
        {"attribute", store::encoded(attribute),
         R"({"id":"A1","key":"eyeColor","displayName":"Eye Color","value":"green","confidence":0.5,)"
         R"("isVerified":false,"isContradicted":false,"createdAt":0.0,"updatedAt":86400.0})"},
        {"attribute with source", store::encoded(sourced),
         R"({"id":"A1","key":"eyeColor","displayName":"Eye Color","value":"green","confidence":0.5,)"
         R"("sourceText":"her green eyes","sourceChapter":3,"sourceLine":12,)"
         R"("isVerified":true,"isContradicted":false,"createdAt":0.0,"updatedAt":86400.0})"},
        {"legacy relationship", store::encoded(std::vector<EntityRelationshipData>{entry}),
         R"([{"id":"R1","targetEntityId":"P2","relationshipType":"mentor","bidirectional":false,)"
         R"("confidence":1.0,"isVerified":false,"createdAt":86400.0}])"},
        {"source reference", store::encodedSection(std::optional(reference)),
         R"({"fileId":"F1","fileName":"Mire.docx","lineNumber":7,"textSnippet":"He left.","timestamp":0.0})"},
        {"located source reference", store::encodedSection(std::optional(located)),
         R"({"fileId":"F1","fileName":"Mire.docx","chapterNumber":2,"chapterTitle":"Storm","lineNumber":7,)"
         R"("characterOffset":140,"textSnippet":"He left.","timestamp":0.0})"},
        {"empty section", store::encodedSection(std::optional(CharacterPhysical{})), "{}"},
        {"physical", store::encodedSection(std::optional(physical)),
         R"({"hairColor":"red","distinguishingFeatures":["scar"]})"},
        {"personality", store::encodedSection(std::optional(personality)),
         R"({"traits":[],"speechPatterns":["terse"]})"},
        {"background", store::encodedSection(std::optional(background)),
         R"({"occupation":"","skills":["sailing"]})"},
        {"absent section", store::encodedSection(std::optional<CharacterBackground>()), "null"},
        {"default settings", store::encoded(ManuscriptSettings::defaults()),
         R"({"autoExtractEntities":true,"continuityCheckOnSave":true,"showInlineWarnings":true,)"
         R"("trackWordCountGoals":true,"autoDetectChapters":true,"minWordsBetweenChapters":100})"},
        {"settings with a goal", store::encoded(goal),
         R"({"autoExtractEntities":true,"continuityCheckOnSave":true,"showInlineWarnings":false,)"
         R"("trackWordCountGoals":true,"dailyWordGoal":1500,"autoDetectChapters":true,"minWordsBetweenChapters":100})"},
        {"id list", store::encoded(QStringList{"b", "a", "b"}), R"(["b","a","b"])"},
        {"empty id list", store::encoded(QStringList{}), "[]"},
        {"chapter numbers", store::encoded(std::vector<qint64>{3, 1}), "[3,1]"},
    };
    // The comparison is on bytes, not on parsed JSON, so key order, spacing and number form (0.0,
    // not 0) count as part of the format.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.bytes) << c.name;
        EXPECT_EQ(*c.bytes, QByteArray(c.json)) << c.name;
    }

    // Every value reads back equal to what was written.
    EXPECT_EQ(store::decoded<TrackedAttribute>(store::encoded(sourced)), sourced);
    EXPECT_EQ(store::decoded<TrackedAttribute>(store::encoded(attribute)), attribute);
    // Indexes 2 to 11 refer to the case table above: 2 is the relationship list, 3 and 4 the
    // source references, 6 to 8 the character sections, and 11 the settings with a goal.
    EXPECT_EQ(store::decoded<std::vector<EntityRelationshipData>>(cases[2].bytes), std::vector{entry});
    EXPECT_EQ(store::decodedSection<SourceReference>(cases[3].bytes), reference);
    EXPECT_EQ(store::decodedSection<SourceReference>(cases[4].bytes), located);
    EXPECT_EQ(store::decodedSection<CharacterPhysical>(cases[6].bytes), physical);
    EXPECT_EQ(store::decodedSection<CharacterPersonality>(cases[7].bytes), personality);
    EXPECT_EQ(store::decodedSection<CharacterBackground>(cases[8].bytes), background);
    EXPECT_EQ(store::decoded<ManuscriptSettings>(cases[11].bytes), goal);

    // One second's difference in updatedAt must make two attributes unequal. Without this, the
    // round trip checks above could pass while a date was lost.
    TrackedAttribute later = attribute;
    later.updatedAt = referenceDate(86401);
    EXPECT_NE(later, attribute);
}

// Reading is strict per value: a missing required key or a wrong type makes the whole value
// (and a list holding it) unreadable; nulls and unknown keys are fine.
TEST(StoredJsonForms, ReadingIsStrictAboutRequiredKeysAndTypes)
{
    // The fragments are object bodies without braces. This one leaves out isVerified, so it fails
    // as it stands and reads once a case appends that key. Its confidence and dates are whole
    // numbers, which must be accepted where a fractional number is stored.
    const char* attribute = R"("id":"A1","key":"k","displayName":"K","value":"v","confidence":1,)"
                            R"("isContradicted":false,"createdAt":0,"updatedAt":0)";
    // Lacks createdAt, confidence and isVerified. The three failing entry cases each add two of
    // them and leave out the third, so each failure has a single cause.
    const char* entry = R"("id":"R1","targetEntityId":"P2","relationshipType":"nemesis","bidirectional":true)";
    // Lacks timestamp, which the case that reads appends.
    const char* reference = R"("fileId":"F","fileName":"N","lineNumber":1,"textSnippet":"t")";
    // Complete apart from the optional dailyWordGoal, so it reads with nothing added.
    const char* settings = R"("autoExtractEntities":false,"continuityCheckOnSave":true,"showInlineWarnings":true,)"
                           R"("trackWordCountGoals":true,"autoDetectChapters":true,"minWordsBetweenChapters":5)";
    // The extra part must be empty or begin with a comma, as it is joined straight onto the body.
    // With an entry body and an extra of ,"createdAt":0 the result is one object holding the
    // body's keys and then createdAt.
    auto object = [](const char* body, const char* extra) {
        return QByteArray("{") + body + extra + "}";
    };
    auto list = [&](const char* body, const char* extra) { return "[" + object(body, extra) + "]"; };

    // Here readable is the expected outcome and reads the actual one. The values have different
    // types, so each case does its decoding while the table is built and keeps just whether a
    // value came back.
    struct Case {
        const char* name;
        bool readable;
        bool reads;
    };
    // Two cases repeat a key that the fragment already holds: confidence is 1 and then "high", and
    // minWordsBetweenChapters is 5 and then 2.5. The earlier good value must not rescue the
    // object. The fractional count also shows that a whole number field does not round: 2.5 is a
    // wrong type, not 2 or 3.
    const std::vector<Case> cases{
        {"attribute without isVerified", false,
         store::decoded<std::vector<TrackedAttribute>>(list(attribute, "")).has_value()},
        {"attribute", true,
         store::decoded<std::vector<TrackedAttribute>>(list(attribute, R"(,"isVerified":true,"sourceChapter":null,"extra":[1])"))
             .has_value()},
        {"attribute with text confidence", false,
         store::decoded<TrackedAttribute>(object(attribute, R"(,"isVerified":true,"confidence":"high")")).has_value()},
        {"entry without createdAt", false,
         store::decoded<std::vector<EntityRelationshipData>>(list(entry, R"(,"confidence":1,"isVerified":false)"))
             .has_value()},
        {"entry without confidence", false,
         store::decoded<std::vector<EntityRelationshipData>>(list(entry, R"(,"createdAt":0,"isVerified":false)"))
             .has_value()},
        {"entry without isVerified", false,
         store::decoded<std::vector<EntityRelationshipData>>(list(entry, R"(,"createdAt":0,"confidence":1)"))
             .has_value()},
        {"background with one skill as text", false,
         store::decodedSection<CharacterBackground>(QByteArray(R"({"skills":"sailing"})")).has_value()},
        {"physical with a numeric age", false,
         store::decodedSection<CharacterPhysical>(QByteArray(R"({"age":40})")).has_value()},
        {"reference without timestamp", false,
         store::decodedSection<SourceReference>(object(reference, "")).has_value()},
        {"reference as an array", false,
         store::decodedSection<SourceReference>(QByteArray(R"([{"fileId":"F"}])")).has_value()},
        {"reference with null chapter", true,
         store::decodedSection<SourceReference>(object(reference, R"(,"timestamp":1.5,"chapterNumber":null)"))
             .has_value()},
        {"settings with one key", false,
         store::decoded<ManuscriptSettings>(QByteArray(R"({"autoExtractEntities":false})")).has_value()},
        {"settings with a fractional count", false,
         store::decoded<ManuscriptSettings>(object(settings, R"(,"minWordsBetweenChapters":2.5)")).has_value()},
        {"settings without a goal", true, store::decoded<ManuscriptSettings>(object(settings, "")).has_value()},
        {"id list with a number", false, store::decoded<QStringList>(QByteArray(R"(["a",1])")).has_value()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reads, c.readable) << c.name;

    // What the readable ones hold.
    const auto read = store::decoded<std::vector<EntityRelationshipData>>(
        list(entry, R"(,"createdAt":0,"confidence":0.25,"isVerified":false,"description":null)"));
    // Stops the test here if nothing was read, since the next lines dereference the result.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0).relationshipType, QStringLiteral("nemesis")); // kept, never checked
    EXPECT_EQ(read->at(0).description, std::nullopt);
    // A null goal must read the same as a missing one, while the other settings come from the
    // JSON: autoExtractEntities is false here although its default is true.
    const auto withoutGoal = store::decoded<ManuscriptSettings>(object(settings, R"(,"dailyWordGoal":null)"));
    ASSERT_TRUE(withoutGoal);
    EXPECT_EQ(withoutGoal->dailyWordGoal, std::nullopt);
    EXPECT_FALSE(withoutGoal->autoExtractEntities);
    EXPECT_EQ(withoutGoal->minWordsBetweenChapters, 5);
    // Both keys are harmless: eyeColor is null and wings is unknown. The result must be a present
    // section with no fields set; an absent optional would not compare equal to
    // CharacterPhysical{}.
    const auto blank = store::decodedSection<CharacterPhysical>(QByteArray(R"({"eyeColor":null,"wings":2})"));
    EXPECT_EQ(blank, CharacterPhysical{});
    // An empty traits list is kept apart from no list at all, so this value differs from a new
    // CharacterPersonality even though neither names a trait.
    const auto noTraits = store::decodedSection<CharacterPersonality>(QByteArray(R"({"traits":[]})"));
    ASSERT_TRUE(noTraits);
    EXPECT_EQ(noTraits->traits, QStringList{});
    EXPECT_NE(*noTraits, CharacterPersonality{});
}

// A value holding a number JSON cannot represent is not encoded: the field is stored absent.
TEST(StoredJsonForms, AValueThatCannotBeEncodedIsStoredAbsent)
{
    EntityProfile profile;
    TrackedAttribute attribute;
    // JSON has no way to write NaN or infinity, so a single such number makes the whole list fail
    // to encode, however good its other fields are.
    attribute.confidence = std::numeric_limits<double>::quiet_NaN();
    profile.setAttributes({attribute});
    // Absent is not the same as an empty list, which would be stored as "[]". The view still reads
    // as empty, so the loss shows just in the raw data.
    EXPECT_EQ(profile.attributesData(), std::nullopt);
    EXPECT_TRUE(profile.attributes().empty());

    EntityRelationshipData entry;
    entry.confidence = std::numeric_limits<double>::infinity();
    profile.setRelationships({entry});
    EXPECT_EQ(profile.relationshipsData(), std::nullopt);
}

// Unreadable bytes in the file read as each view's default and survive reading and saving other
// changes byte for byte; a missing non-optional value reads as the field's default.
TEST(StoredJsonForms, UnreadableBytesInTheFileStayAsStored)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("forms.store");
    {
        // The store lives in an inner scope so that it is destroyed before the outside connection
        // writes to the file. One record of each type touched below is created, which the updates
        // without WHERE and the fetches with at(0) rely on.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* book = context.create<Manuscript>(QStringLiteral("Mire"));
        auto* chapter = book->addPart(QStringLiteral("One"))->addChapter(QStringLiteral("Storm"), QStringLiteral("F"));
        context.create<ManuscriptScene>()->chapter = chapter;
        context.create<EntityProfile>(EntityType::character, QStringLiteral("Ada"))->manuscript = book;
        context.create<ContinuityIssue>()->manuscript = book;
        ASSERT_TRUE(context.save());
    }
    struct Blob {
        const char* table;
        const char* column;
        QByteArray bytes;
    };
    // The bytes fail in different ways: required keys missing, no valid UTF-8, a list element of
    // the wrong type, an array where an object belongs and the reverse, JSON cut short, and raw
    // names that match no known kind. They cover both the JSON views and the raw kind views.
    const std::vector<Blob> blobs{
        {"EntityProfile", "attributesData", R"([{"id":"A1","key":"k"}])"},
        {"EntityProfile", "relationshipsData", R"([{"id":"R1"}])"},
        {"EntityProfile", "aliasesData", "\xff\xfe not json"},
        {"EntityProfile", "povChaptersData", R"(["one"])"},
        {"EntityProfile", "physicalData", "[]"},
        {"EntityProfile", "backgroundData", R"({"skills":"sailing"})"},
        {"Chapter", "featuredCharacterIdsData", R"({"ids":["a"]})"},
        {"ManuscriptScene", "characterIdsData", "{"},
        {"Manuscript", "settingsData", R"({"autoExtractEntities":false})"},
        {"ContinuityIssue", "originalSourceData", R"({"fileId":"F"})"},
        {"ContinuityIssue", "typeRaw", "Timeline_Conflict"},
        {"EntityProfile", "roleRaw", "villain"},
    };
    for (const Blob& b : blobs)
        ASSERT_TRUE(setOutside(path, QString::fromLatin1(b.table), b.column, b.bytes)) << b.column;
    // The part was created with the title "One" and both columns are now NULL, so "Part 1" and 0
    // further down can come just from the field defaults.
    ASSERT_TRUE(setOutside(path, QStringLiteral("ManuscriptPart"), "title", std::nullopt));
    ASSERT_TRUE(setOutside(path, QStringLiteral("ManuscriptPart"), "order", std::nullopt));

    {
        // Opens the file anew, so the views below work on the planted bytes and not on objects
        // left over from the setup.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* profile = context.fetch<EntityProfile>().value().at(0);
        EXPECT_TRUE(profile->attributes().empty());
        EXPECT_TRUE(profile->relationships().empty());
        EXPECT_TRUE(profile->aliases().isEmpty());
        EXPECT_TRUE(profile->povChapters().empty());
        EXPECT_FALSE(profile->physical());
        EXPECT_FALSE(profile->background());
        EXPECT_FALSE(profile->role());
        auto* chapter = context.fetch<Chapter>().value().at(0);
        EXPECT_TRUE(chapter->featuredCharacterIds().isEmpty());
        EXPECT_TRUE(context.fetch<ManuscriptScene>().value().at(0)->characterIds().isEmpty());
        auto* book = context.fetch<Manuscript>().value().at(0);
        // The stored object does hold autoExtractEntities as false, but it lacks the other
        // required keys. The whole value falls back to the defaults, where that key is true;
        // nothing is merged.
        EXPECT_EQ(book->settings(), ManuscriptSettings::defaults());
        auto* issue = context.fetch<ContinuityIssue>().value().at(0);
        EXPECT_FALSE(issue->originalSource());
        // An unknown raw kind reads as other, and the name and icon follow from that fallback
        // rather than from the stored text. A role has no such fallback and reads as absent.
        EXPECT_EQ(issue->type(), ContinuityIssueType::other);
        EXPECT_EQ(displayName(issue->type()), QStringLiteral("Other"));
        EXPECT_EQ(icon(issue->type()), QStringLiteral("exclamationmark.triangle"));
        auto* part = context.fetch<ManuscriptPart>().value().at(0);
        EXPECT_EQ(part->title(), QStringLiteral("Part 1"));
        EXPECT_EQ(part->order(), 0);

        // Changing other fields of the same rows writes those rows again, but not new bytes for
        // what could not be read.
        profile->name = QStringLiteral("Ada Lark");
        // Rows with planted bytes must be changed through other fields, or the save would have no
        // reason to write them and the byte check would prove little. Calls that read a view on
        // the way must not store its fallback value.
        profile->calculateCompleteness();
        chapter->markRevised();
        book->touch();
        issue->ignore();
        ASSERT_TRUE(context.save());
    }
    // Runs after the scope above has ended, so it sees what the save left in the file.
    for (const Blob& b : blobs)
        EXPECT_EQ(columnOutside(path, QString::fromLatin1(b.table), b.column), std::optional(b.bytes)) << b.column;

    // Writing a view replaces the bytes: an empty list as "[]", an absent section as null.
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* profile = context.fetch<EntityProfile>().value().at(0);
        // The new name shows that the earlier save really did write this row, so the unchanged
        // bytes beside it were kept through a write.
        EXPECT_EQ(profile->name(), QStringLiteral("Ada Lark"));
        profile->setAttributes({});
        profile->setPhysical(std::nullopt);
        // The unreadable alias list reads as empty, so adding to it starts a new list: the column
        // becomes ["Lark"] and the old bytes are gone. This is the point where unreadable data is
        // given up.
        profile->addAlias(QStringLiteral("Lark"));
        context.fetch<Chapter>().value().at(0)->setFeaturedCharacterIds({});
        context.fetch<ContinuityIssue>().value().at(0)->setOriginalSource(std::nullopt);
        ASSERT_TRUE(context.save());
    }
    EXPECT_EQ(columnOutside(path, QStringLiteral("EntityProfile"), "attributesData"), std::optional<QByteArray>("[]"));
    // This is the four-character text null, not SQL NULL. The helper returns an absent value for
    // SQL NULL, so the two cannot be confused here.
    EXPECT_EQ(columnOutside(path, QStringLiteral("EntityProfile"), "physicalData"), std::optional<QByteArray>("null"));
    EXPECT_EQ(columnOutside(path, QStringLiteral("EntityProfile"), "aliasesData"),
              std::optional<QByteArray>(R"(["Lark"])"));
    EXPECT_EQ(columnOutside(path, QStringLiteral("Chapter"), "featuredCharacterIdsData"), std::optional<QByteArray>("[]"));
    EXPECT_EQ(columnOutside(path, QStringLiteral("ContinuityIssue"), "originalSourceData"),
              std::optional<QByteArray>("null"));
    // A last reopening checks that the written forms read back: "[]" as an empty list and "null"
    // as an absent section.
    auto store = test::openModelStore(path);
    auto* profile = store->mainContext().fetch<EntityProfile>().value().at(0);
    EXPECT_TRUE(profile->attributes().empty());
    EXPECT_FALSE(profile->physical());
    EXPECT_EQ(profile->aliases(), QStringList{QStringLiteral("Lark")});
}
