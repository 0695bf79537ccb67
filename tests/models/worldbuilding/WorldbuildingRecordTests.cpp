/*
 * Puts worldbuilding records through a store file and checks the typed views over their raw text
 * and byte fields. The helpers fill a record from its own field list, find the series list for a
 * record type and fetch one record by id, so the round-trip test runs one body for each type that
 * forEachWorldbuildingType names. That test opens the same path three times and carries ids and
 * JSON between openings, not record pointers. The view tests mostly work in memory: they put raw
 * data in, read it through a view, then compare the stored value with what went in.
 */
#include "platform/ColorNames.h"
#include "support/TestFolders.h"
#include "WorldbuildingTestSupport.h"

#include <QRegularExpression>

#include <map>

using namespace mirefell;
using test::storedJson;

namespace {

// Gives every stored value of a record a value of its own (not its default), bytes included that
// are not text, so a round trip shows each column kept apart and intact.
void fillEveryField(store::Record& record, int seed)
{
    // Walks the record's own field list, so a field added to a record is filled without a change
    // here, provided its type has a branch below.
    for (store::FieldBase* f : record.fields()) {
        const QString name = QString::fromLatin1(f->name());
        // The name keeps the fields of one record apart and the seed keeps records apart: a field
        // named "sins" with seed 2 gets "sins 2 ü". The last letter takes two bytes in UTF-8, so a
        // wrong text encoding would show.
        const QString text = QStringLiteral("%1 %2 ü").arg(name).arg(seed);
        // The id stays as created because records are looked up by it later, and a to-one link
        // needs a real record, which the caller sets.
        if (name == u"id" || f->kind() == store::FieldKind::ToOne)
            continue;
        // The field's C++ type picks the branch. At index 5 with seed 2 an integer becomes -2005
        // and a date 1700002005 seconds, so the two seeds cannot meet while indexes stay below
        // 1000. A bool can only be flipped, so it is the same for both seeds. The byte value
        // starts with a zero byte, hence its explicit length: read as a C string, the literal
        // would end at once. A type without a branch fails the test rather than staying at its
        // default.
        if (auto* t = dynamic_cast<store::Field<QString>*>(f))
            t->set(text);
        else if (auto* o = dynamic_cast<store::Field<std::optional<QString>>*>(f))
            o->set(text);
        else if (auto* i = dynamic_cast<store::Field<qint64>*>(f))
            i->set(-1000 * seed - f->index());
        else if (auto* b = dynamic_cast<store::Field<bool>*>(f))
            b->set(!b->get());
        else if (auto* d = dynamic_cast<store::Field<QDateTime>*>(f))
            d->set(QDateTime::fromSecsSinceEpoch(1700000000 + 1000 * seed + f->index(), Qt::UTC));
        else if (auto* data = dynamic_cast<store::Field<std::optional<QByteArray>>*>(f))
            data->set(QByteArray("\x00\xff", 2) + text.toUtf8());
        else
            ADD_FAILURE() << "no test value for field " << f->name();
    }
}

// The series-bible list whose records are of type T.
template <class T>
store::ToManyBase* bibleList(WritingSeries& series)
{
    // Compares the addresses of the static type objects, so the list's name plays no part and can
    // be checked separately by the caller. The cast relies on the kind having been tested first.
    // The first match wins, and null means the series has no list for T.
    for (store::FieldBase* f : series.fields()) {
        auto* list = f->kind() == store::FieldKind::ToMany ? static_cast<store::ToManyBase*>(f) : nullptr;
        if (list && &list->targetTypeFunction()() == &T::staticType())
            return list;
    }
    return nullptr;
}

template <class T>
T* recordWithId(store::ModelContext& context, const QString& id)
{
    // Null stands for no match and for several, so a record stored twice under one id fails the
    // caller's check just as a lost one does.
    auto found = context.fetch<T>([&id](const T& r) { return r.id() == id; }).value();
    return found.size() == 1 ? found[0] : nullptr;
}

} // namespace

// Each record keeps every stored value through a real file, sits in its series' bible list under
// the list's own name, leaves it when deleted, and outlives a deleted series with the link cleared.
TEST(WorldbuildingRecords, KeepEveryFieldAndOnlyLoseTheirSeriesWhenItIsDeleted)
{
    // Keyed by the type's static name and read with at(), which throws for a missing key, so a new
    // record type needs an entry here.
    const std::map<QString, QString> listNames{
        {"WorldSetting", "sharedWorldSettings"}, {"MagicSystem", "sharedMagicSystems"},
        {"Culture", "sharedCultures"},           {"Religion", "sharedReligions"},
        {"Faction", "sharedFactions"},           {"GeographicRegion", "sharedRegions"},
        {"HistoricalEra", "sharedHistoricalEras"}, {"Technology", "sharedTechnology"},
        {"WorldLore", "sharedLoreEntries"},      {"Language", "sharedLanguages"},
        {"Species", "sharedSpecies"},            {"WorldbuildingConnection", "sharedConnections"},
    };
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("world.store");
    struct Saved {
        QString book, bible, doomed;
        json::OrderedJson bookJson, bibleJson;
    };
    std::map<QString, Saved> saved;
    {
        // The block ends the store's life before the same path is opened again, so the next block
        // reads what was saved and not objects still in memory.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
        test::forEachWorldbuildingType([&]<class T>() {
            auto* book = context.create<T>();
            fillEveryField(*book, 1);
            // The three records play different parts: book has a document id and no series, bible
            // has a series and no document id, and doomed has a series and is there only to be
            // deleted.
            auto* bible = context.create<T>();
            fillEveryField(*bible, 2);
            // Undoes the text that fillEveryField put here. The link on the next line has to be
            // set by hand, since the helper skips to-one fields.
            bible->documentId = std::nullopt;
            bible->series = series;
            auto* doomed = context.create<T>();
            doomed->series = series;
            // The JSON is taken before the save, so the later comparisons are against the values
            // as set, not against something already read back.
            saved[T::staticType().name()] = {book->id(), bible->id(), doomed->id(), book->toJson(), bible->toJson()};
        });
        ASSERT_TRUE(context.save());
    }
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* series = context.fetch<WritingSeries>().value().at(0);
        test::forEachWorldbuildingType([&]<class T>() {
            const Saved& s = saved[T::staticType().name()];
            SCOPED_TRACE(T::staticType().name().toStdString());
            T* book = recordWithId<T>(context, s.book);
            T* bible = recordWithId<T>(context, s.bible);
            // ASSERT leaves only the lambda, so the remaining types are still checked; the trace
            // above names the type that failed.
            ASSERT_TRUE(book && bible);
            EXPECT_EQ(book->toJson(), s.bookJson);
            EXPECT_EQ(bible->toJson(), s.bibleJson);
            store::ToManyBase* list = bibleList<T>(*series);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(QString::fromLatin1(list->name()), listNames.at(T::staticType().name()));
            // bible and doomed make two. book never had a series, so it must not be counted.
            EXPECT_EQ(list->size(), 2u);
            EXPECT_TRUE(list->containsRecord(bible));
            EXPECT_FALSE(list->containsRecord(book));
            // The list has to shrink at once, before any save, because the size is read again on
            // the next line.
            context.remove(recordWithId<T>(context, s.doomed));
            EXPECT_EQ(list->size(), 1u);
        });
        EXPECT_EQ(series->sharedWorldCount(), 1);
        // Goes into the same save as the removals of the doomed records, and happens while the
        // bible records are still linked, which is the case the last block looks at.
        context.remove(series);
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    test::forEachWorldbuildingType([&]<class T>() {
        const Saved& s = saved[T::staticType().name()];
        SCOPED_TRACE(T::staticType().name().toStdString());
        // Three records were created per type and one was removed, so two remain. A delete that
        // spread from the series to its records would leave only book.
        EXPECT_EQ(context.count<T>().value(), 2);
        T* bible = recordWithId<T>(context, s.bible);
        ASSERT_NE(bible, nullptr);
        EXPECT_EQ(bible->series(), nullptr);
        EXPECT_EQ(bible->documentId(), std::nullopt);
        EXPECT_EQ(recordWithId<T>(context, s.book)->toJson(), s.bookJson);
    });
}

// A new record of any kind: a canonical upper-case id of its own, both dates taken at creation
// (created first), no scope yet, and every JSON field absent.
TEST(WorldbuildingRecords, StartWithAFreshIdDatesAndNoData)
{
    // Every stored field of each record, `id` and the series link included.
    const std::map<QString, std::size_t> fieldCounts{
        {"WorldSetting", 21}, {"MagicSystem", 23}, {"Culture", 29}, {"Religion", 29},
        {"Faction", 31},      {"GeographicRegion", 32}, {"HistoricalEra", 30}, {"Technology", 30},
        {"WorldLore", 33},    {"Language", 28},     {"Species", 34},  {"WorldbuildingConnection", 16},
    };
    // Lower-case hex digits, braces or a missing hyphen fail this pattern.
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    test::forEachWorldbuildingType([&]<class T>() {
        SCOPED_TRACE(T::staticType().name().toStdString());
        // Taken before the records exist, so that the dates are held between two clock readings.
        // The comparisons allow equality because the steps can fall in the same millisecond. A
        // creation date cut to whole seconds could land before this one and fail.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        T first;
        T second;
        // The exact count makes the test fail when a field is added or dropped, until the table
        // above is brought into line.
        EXPECT_EQ(first.fields().size(), fieldCounts.at(T::staticType().name()));
        EXPECT_TRUE(canonical.match(first.id()).hasMatch()) << first.id().toStdString();
        EXPECT_NE(first.id(), second.id());
        EXPECT_LE(before, first.createdAt());
        EXPECT_LE(first.createdAt(), first.updatedAt());
        EXPECT_LE(first.updatedAt(), QDateTime::currentDateTimeUtc());
        EXPECT_EQ(first.series(), nullptr);
        EXPECT_EQ(first.documentId(), std::nullopt);
        // Picks out the optional byte fields by type, so new ones are covered without naming them.
        for (store::FieldBase* f : first.fields()) {
            if (auto* data = dynamic_cast<store::Field<std::optional<QByteArray>>*>(f)) {
                EXPECT_EQ(data->get(), std::nullopt) << f->name();
            }
        }
    });
}

// Stored kinds: an exact raw value reads as its case; anything else as the default case, with the
// stored text left as it was; writing stores only the raw value.
TEST(WorldbuildingRecords, KindViewsFallBackWithoutRewriting)
{
    Faction faction(QStringLiteral("Veil"));
    const QDateTime updated = faction.updatedAt();
    // Matching is exact, with no trimming or case folding. "Declining" shows it best: it reads as
    // stable, the default, although "declining" in lower case is a known value further down.
    for (const QString raw : {"Declining", "STABLE", " stable", "stable ", "", "Dominant", "dominant "}) {
        faction.statusRaw = raw;
        EXPECT_EQ(faction.status(), FactionStatus::stable) << raw.toStdString();
        EXPECT_EQ(faction.statusRaw(), raw);
    }
    faction.statusRaw = QStringLiteral("declining");
    EXPECT_EQ(faction.status(), FactionStatus::declining);
    faction.status = FactionStatus::underground;
    EXPECT_EQ(faction.statusRaw(), QStringLiteral("underground"));
    EXPECT_EQ(faction.factionTypeRaw(), QStringLiteral("political")); // the other kind is untouched
    // Neither raw nor typed assignment moves the update date, so code that wants it changed has to
    // set it.
    EXPECT_EQ(faction.updatedAt(), updated);
}

// Text lists, item lists, lists of kinds and sections: unreadable bytes read as empty or none and
// stay stored until written; writes store the whole value ([] for an empty list, null for none).
TEST(WorldbuildingRecords, JsonViewsReadLenientlyAndWriteWholeValues)
{
    Culture culture;
    const QDateTime updated = culture.updatedAt();
    EXPECT_TRUE(culture.foreignRelationsList().isEmpty());
    // A text list is all or nothing: the 2 in ["a",2] makes the whole list read as empty, and "a"
    // is not kept.
    for (const QByteArray bytes : {"{\"a\":\"b\"}", "3", "null", "[\"a\",2]", "not json", "\"text\""}) {
        culture.foreignRelations = bytes;
        EXPECT_TRUE(culture.foreignRelationsList().isEmpty()) << bytes.constData();
        EXPECT_EQ(culture.foreignRelations(), std::optional<QByteArray>(bytes));
    }
    culture.foreignRelationsList = QStringList{};
    EXPECT_EQ(culture.foreignRelations(), std::optional<QByteArray>("[]"));
    culture.foreignRelationsList = {QStringLiteral("trade"), QStringLiteral("war"), QStringLiteral("trade")};
    EXPECT_EQ(culture.foreignRelationsList(), (QStringList{"trade", "war", "trade"}));
    // Reads the list, runs the edit and stores the result: trade, war, trade loses its first item
    // and becomes war, trade.
    culture.foreignRelationsList.modify([](QStringList& l) { l.removeFirst(); });
    EXPECT_EQ(storedJson(culture.foreignRelations()), json::Json::parse(R"(["war","trade"])"));

    // Sections: none is null; {} is a present section with every field absent.
    culture.traditions = std::nullopt;
    // Writing none stores the four bytes of null. The field itself is then present, unlike on a
    // new record.
    EXPECT_EQ(culture.traditionsData(), std::optional<QByteArray>("null"));
    EXPECT_FALSE(culture.traditions());
    culture.traditions = CulturalTraditions{};
    EXPECT_EQ(culture.traditionsData(), std::optional<QByteArray>("{}"));
    EXPECT_EQ(culture.traditions(), CulturalTraditions{});
    struct SectionCase {
        const char* json;
        std::optional<CulturalTraditions> reads;
    };
    CulturalTraditions marriageOnly;
    marriageOnly.marriage = QStringLiteral("by lot");
    CulturalTraditions greetingsOnly;
    greetingsOnly.greetings = QStringList{"hail"};
    // The third row shows that one key of the wrong type loses the section: marriage is valid
    // there, but greetings is text instead of a list, so nothing is read. An unknown key or a null
    // does no such harm.
    const std::vector<SectionCase> sections{
        {R"({"marriage":"by lot"})", marriageOnly},
        {R"({"marriage":null,"greetings":["hail"],"unknown":1})", greetingsOnly},
        {R"({"greetings":"hail","marriage":"by lot"})", std::nullopt},
        {R"(["marriage"])", std::nullopt},
        {"{", std::nullopt},
    };
    for (const auto& c : sections) {
        culture.traditionsData = QByteArray(c.json);
        EXPECT_EQ(culture.traditions(), c.reads) << c.json;
        EXPECT_EQ(culture.traditionsData(), std::optional<QByteArray>(c.json));
    }
    culture.valuesData = QByteArray(R"({"attitudes":{"strangers":"wary"},"extra":[1]})");
    // Writing encodes only what the value type holds, so attitudes survives the edit while the
    // unknown key extra is gone. The edit dereferences the optional, so the bytes must be readable
    // beforehand.
    culture.values.modify([](std::optional<CulturalValues>& v) { v->vices = QStringList{}; });
    EXPECT_EQ(storedJson(culture.valuesData()), json::Json::parse(R"({"attitudes":{"strangers":"wary"},"vices":[]})"));

    // Item lists decode as a whole: one bad item empties the list until the list is written.
    Faction faction;
    // The second item has no targetFactionName, which is required, so the valid first item is not
    // returned either.
    const QByteArray relations =
        R"([{"id":"A","targetFactionId":"","targetFactionName":"Crown","relationshipType":"rival","description":null,"x":1},
            {"id":"B","targetFactionId":"F2","relationshipType":"ally"}])";
    faction.relationsData = relations;
    EXPECT_TRUE(faction.relations().empty());
    EXPECT_EQ(faction.relationsData(), std::optional<QByteArray>(relations));
    // Works on a copy and adds the missing key to the second item. Both items then decode,
    // although the first still carries the unknown key x.
    faction.relationsData = QByteArray(relations).replace(R"("targetFactionId":"F2",)", R"("targetFactionId":"F2","targetFactionName":"Guild",)");
    ASSERT_EQ(faction.relations().size(), 2u);
    EXPECT_EQ(faction.relations()[0].description, std::nullopt);
    faction.relations = {};
    EXPECT_EQ(faction.relationsData(), std::optional<QByteArray>("[]"));

    // A list of kinds keeps known raw values in order, duplicates included, and drops the rest.
    WorldSetting world;
    world.secondaryGenresData = QByteArray(R"(["horror","Horror","gothic","horror","science_fiction"])");
    EXPECT_EQ(world.secondaryGenres(),
              (std::vector<WorldGenre>{WorldGenre::horror, WorldGenre::horror, WorldGenre::scienceFiction}));
    // Here bad items are dropped one by one, unlike in a text list: the 3, the null and the object
    // go, while horror and fantasy stay.
    world.secondaryGenresData = QByteArray(R"(["horror",3,null,{"a":1},"fantasy"])");
    EXPECT_EQ(world.secondaryGenres(), (std::vector<WorldGenre>{WorldGenre::horror, WorldGenre::fantasy}));
    world.secondaryGenresData = QByteArray(R"({"horror":1})");
    EXPECT_TRUE(world.secondaryGenres().empty());
    world.secondaryGenres = {WorldGenre::postApocalyptic, WorldGenre::fantasy};
    EXPECT_EQ(storedJson(world.secondaryGenresData()), json::Json::parse(R"(["post_apocalyptic","fantasy"])"));

    // Linked ids without a view use the same form.
    culture.linkedFactionIds = worldbuilding::idListData({"F1", "F2"});
    EXPECT_EQ(storedJson(culture.linkedFactionIds()), json::Json::parse(R"(["F1","F2"])"));
    EXPECT_EQ(worldbuilding::idList(culture.linkedFactionIds()), (QStringList{"F1", "F2"}));
    EXPECT_TRUE(worldbuilding::idList(QByteArray("[1]")).isEmpty());

    EXPECT_EQ(culture.updatedAt(), updated);
}

// An editor must keep bytes it could not read, so each view tells them from absent or empty
// data; asking never rewrites them.
TEST(WorldbuildingRecords, JsonViewsTellUnreadableBytesFromEmptyOnes)
{
    struct Case {
        std::optional<QByteArray> bytes;
        bool listUnreadable;
        bool sectionUnreadable;
        bool itemsUnreadable;
    };
    // The same bytes suit one view and not another, because lists want an array and a section
    // wants an object or null. So [] is unreadable only as a section, and null only as a list. The
    // row with D1 and D2 fails as items because D2 has no name; with D1 alone it reads.
    const Case cases[] = {
        {std::nullopt, false, false, false},
        {QByteArray("[]"), false, true, false},
        {QByteArray("null"), true, false, true},
        {QByteArray("{}"), true, false, true},
        {QByteArray("not json"), true, true, true},
        {QByteArray(R"(["a",2])"), true, true, true},
        {QByteArray(R"({"rewards":"one"})"), true, true, true},
        {QByteArray(R"([{"id":"D1","name":"Sol"},{"id":"D2"}])"), true, true, true},
        {QByteArray(R"([{"id":"D1","name":"Sol"}])"), true, true, false},
        {QByteArray(R"(["a","b"])"), false, true, true},
    };
    Religion religion;
    for (const Case& c : cases) {
        const std::string shown = c.bytes ? c.bytes->toStdString() : "<absent>";
        religion.sins = c.bytes;
        religion.afterlifeData = c.bytes;
        religion.deitiesData = c.bytes;
        EXPECT_EQ(religion.sinsList.isUnreadable(), c.listUnreadable) << shown;
        EXPECT_EQ(religion.afterlife.isUnreadable(), c.sectionUnreadable) << shown;
        EXPECT_EQ(religion.deities.isUnreadable(), c.itemsUnreadable) << shown;
        // Asking whether the bytes are readable must leave all three fields as they were set.
        EXPECT_EQ(religion.sins(), c.bytes);
        EXPECT_EQ(religion.afterlifeData(), c.bytes);
        EXPECT_EQ(religion.deitiesData(), c.bytes);
    }
}

// One table of colour names serves every kind: each name a worldbuilding kind uses is known.
TEST(WorldbuildingRecords, EveryKindColourNameIsAKnownColour)
{
    QStringList unknown;
    // Nothing in the call lets the compiler deduce E, so the lambda is called through operator()
    // with the type spelled out. Unknown names are gathered, so one run lists them all with the
    // raw value of the kind that uses them.
    auto collect = [&unknown]<class E>() {
        for (E value : allCases<E>())
            if (!ColorNames::isKnown(colorName(value)))
                unknown << QStringLiteral("%1 (%2)").arg(colorName(value), toRaw(value));
    };
    collect.operator()<FactionType>();
    collect.operator()<EraType>();
    collect.operator()<LanguageStatus>();
    collect.operator()<SpeciesRarity>();
    collect.operator()<LoreType>();
    collect.operator()<ConnectionType>();
    collect.operator()<WorldbuildingNodeType>();
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(", ").toStdString();
    // Being known is not enough for these names: each must also resolve to something other than
    // the neutral colour.
    for (const char* name : {"gold", "indigo", "teal", "mint", "brown", "cyan", "pink"})
        EXPECT_NE(ColorNames::lookup(QString::fromLatin1(name)), ColorNames::neutral()) << name;
}
