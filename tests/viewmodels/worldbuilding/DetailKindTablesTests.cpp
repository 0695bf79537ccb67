// The load and commit tables of the region, era, technology and lore sheets: which buffer edits
// which stored value, how each kind of buffer writes back, the era's timeline order typed as
// text, and the nested items' keep rules.
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "viewmodels/worldbuilding/detail/DetailBindings.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "viewmodels/worldbuilding/detail/SpeciesLanguageBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace mirefell;
using worldbuilding::EditBufferSet;

namespace {

// Quotes go round a present text so that blanks show and can't be mistaken for no value: two
// spaces print as '  ', an empty text as '', and a missing one as the bare word absent.
QString shown(const std::optional<QString>& text)
{
    return text ? QStringLiteral("'%1'").arg(*text) : QStringLiteral("absent");
}
// Keeps a stored empty list apart from no list at all, [] against absent. The region cases rely on
// this: editDangers ends as [] and editSeasons as absent, though both were typed with nothing but
// separators.
QString shown(const std::optional<QStringList>& list)
{
    return list ? QStringLiteral("[%1]").arg(list->join(QLatin1Char('|'))) : QStringLiteral("absent");
}
// Serves list fields that have no absent state. Items are joined with a bar and not a comma, so a
// text that was never split at its commas can't pass for one that was.
QString shown(const QStringList& list)
{
    return QStringLiteral("[%1]").arg(list.join(QLatin1Char('|')));
}

// One buffer typed into and saved: what the record then holds, as text.
struct MappingCase {
    // Name of the buffer as the table spells it, read as Latin-1. It is also what a failed
    // expectation prints to tell the cases apart.
    const char* key;
    QString typed;
    // Takes the base record so that one case type serves every kind of sheet; read<R>() supplies
    // the cast down to the real type.
    std::function<QString(const store::Record&)> stored;
    QString expected;
};

// R appears in neither parameter, so the caller has to name it, and it must be
// default-constructible. Each case gets its own record and buffer set, so nothing typed for one
// key can reach the next, and a failed expectation doesn't stop the cases after it.
template <class R>
void checkMappings(const std::vector<worldbuilding::BufferBinding>& table, const std::vector<MappingCase>& cases)
{
    for (const MappingCase& c : cases) {
        R record;
        EditBufferSet buffers(table);
        // Loading comes before typing, so the typed text is the one edit on top of the record's
        // own values when commit runs.
        buffers.load(record);
        buffers.setText(QString::fromLatin1(c.key), c.typed);
        buffers.commit(record);
        EXPECT_EQ(c.stored(record), c.expected) << c.key;
    }
}

// Wraps a typed getter as a function of the base record. R must be the type given to
// checkMappings, because the static_cast is unchecked and a mismatch would be undefined behaviour.
// F is deduced and captured by value, so the result outlives this call. What the getter returns
// picks the overload of shown().
template <class R, class F>
std::function<QString(const store::Record&)> read(F f)
{
    return [f](const store::Record& r) { return shown(f(static_cast<const R&>(r))); };
}

} // namespace

TEST(DetailKindTables, RegionBuffersWriteTheirFields)
{
    using G = GeographicRegion;
    // Plain texts are stored as typed: the blanks in editBorders survive and the comma in
    // editCurrentRuler splits nothing. List texts are split at commas, trimmed, and lose their
    // empty pieces, so "salt, , glass" gives salt and glass. When no piece is left, a list on the
    // record itself is empty, while one inside the geography section is absent. The section
    // getters dereference without a check, so these cases also need the section to exist after the
    // commit.
    checkMappings<G>(worldbuilding::regionBindings(),
                     {
                         {"editSize", QStringLiteral("vast"), read<G>([](const G& r) { return r.size(); }), "'vast'"},
                         {"editCurrentRuler", QStringLiteral("Mara, Queen of Ash"),
                          read<G>([](const G& r) { return r.currentRuler(); }), "'Mara, Queen of Ash'"},
                         {"editBorders", QStringLiteral("  "), read<G>([](const G& r) { return r.borders(); }), "'  '"},
                         {"editGovDescription", QStringLiteral("council"),
                          read<G>([](const G& r) { return r.governmentDescription(); }), "'council'"},
                         {"editKnownFor", QStringLiteral("salt, , glass"),
                          read<G>([](const G& r) { return r.knownForList(); }), "[salt|glass]"},
                         {"editDangers", QStringLiteral(","), read<G>([](const G& r) { return r.dangersList(); }), "[]"},
                         {"editBodiesOfWater", QStringLiteral("Grey Sea"),
                          read<G>([](const G& r) { return r.geography()->bodies_of_water; }), "[Grey Sea]"},
                         {"editSeasons", QStringLiteral(" , "), read<G>([](const G& r) { return r.geography()->seasons; }), "absent"},
                         {"editPopulationDensity", QStringLiteral("sparse"),
                          read<G>([](const G& r) { return r.demographics()->populationDensity; }), "'sparse'"},
                         {"editLanguages", QStringLiteral("Old Vell,Trade"),
                          read<G>([](const G& r) { return r.demographics()->languages; }), "[Old Vell|Trade]"},
                     });
}

TEST(DetailKindTables, EraTechnologyAndLoreBuffersWriteTheirFields)
{
    using E = HistoricalEra;
    // "Old Kingdom,  First Age ,," splits into four pieces, of which two are empty after trimming,
    // leaving two names with their inner spaces intact. As with the region's seasons, a list
    // inside characteristics that comes out empty is stored as absent.
    checkMappings<E>(worldbuilding::eraBindings(),
                     {
                         {"editStartDate", QStringLiteral("  "), read<E>([](const E& r) { return r.startDate(); }), "'  '"},
                         {"editLegacy", QStringLiteral("ruins"), read<E>([](const E& r) { return r.legacyDescription(); }), "'ruins'"},
                         {"editAlternateNames", QStringLiteral("Old Kingdom,  First Age ,,"),
                          read<E>([](const E& r) { return r.alternateNamesList(); }), "[Old Kingdom|First Age]"},
                         {"editKeyFigures", QStringLiteral("Ana"), read<E>([](const E& r) { return r.keyFiguresList(); }), "[Ana]"},
                         {"editPolitics", QStringLiteral("empire"),
                          read<E>([](const E& r) { return r.characteristics()->dominantPolitics; }), "'empire'"},
                         {"editCulturalTrends", QStringLiteral(" , "),
                          read<E>([](const E& r) { return r.characteristics()->culturalTrends; }), "absent"},
                     });
    using T = Technology;
    checkMappings<T>(worldbuilding::technologyBindings(),
                     {
                         {"editMechanics", QStringLiteral("steam"), read<T>([](const T& r) { return r.mechanics(); }), "'steam'"},
                         {"editControlledBy", QStringLiteral("the Guild"), read<T>([](const T& r) { return r.controlledBy(); }),
                          "'the Guild'"},
                         {"editRequiredResources", QStringLiteral("steam,  coal ,, iron"),
                          read<T>([](const T& r) { return r.requiredResourcesList(); }), "[steam|coal|iron]"},
                         {"editMilitaryApps", QStringLiteral("siege"),
                          read<T>([](const T& r) { return r.militaryApplicationsList(); }), "[siege]"},
                         {"editUsedInRegions", QStringLiteral("North"), read<T>([](const T& r) { return r.usedInRegionsList(); }),
                          "[North]"},
                     });
    using L = WorldLore;
    // Every field read here sits on the record itself, so no section has to be present for the
    // getters to work.
    checkMappings<L>(worldbuilding::loreBindings(),
                     {
                         {"editSummary", QStringLiteral("a flood"), read<L>([](const L& r) { return r.summary(); }), "'a flood'"},
                         {"editMoral", QStringLiteral("  "), read<L>([](const L& r) { return r.moral(); }), "'  '"},
                         {"editPlaceOfOrigin", QStringLiteral("Vell"), read<L>([](const L& r) { return r.placeOfOrigin(); }),
                          "'Vell'"},
                         {"editThemes", QStringLiteral("fate,  hubris ,,"), read<L>([](const L& r) { return r.themesList(); }),
                          "[fate|hubris]"},
                         {"editForeshadowing", QStringLiteral("the crow"),
                          read<L>([](const L& r) { return r.foreshadowingList(); }), "[the crow]"},
                         {"editAlternateTitles", QStringLiteral("B"), read<L>([](const L& r) { return r.alternateTitlesList(); }),
                          "[B]"},
                     });
}

// Emptying a text buffer stores no text; untouched buffers write nothing, so a section the author
// never opened is not created.
TEST(DetailKindTables, EmptiedTextsStoreAbsentAndUntouchedSectionsAreStoredEmpty)
{
    Technology technology;
    technology.availability = std::optional<QString>(QStringLiteral("rare"));
    EditBufferSet buffers(worldbuilding::technologyBindings());
    buffers.load(technology);
    EXPECT_EQ(buffers.text(QStringLiteral("editAvailability")), QStringLiteral("rare"));
    // Empty and blank differ: this empty text is stored as no value, whereas the two spaces typed
    // into editBorders or editMoral are kept as text.
    buffers.setText(QStringLiteral("editAvailability"), QString());
    buffers.commit(technology);
    EXPECT_FALSE(technology.availability().has_value());

    HistoricalEra era;
    EditBufferSet eraBuffers(worldbuilding::eraBindings());
    eraBuffers.load(era);
    // Only a field of the era itself is typed, so whatever characteristics holds after the commit
    // did not come from an edit to that section.
    eraBuffers.setText(QStringLiteral("editNotes"), QStringLiteral("n"));
    eraBuffers.commit(era);
    // The section is present after the commit although none of its buffers was typed into, and its
    // text is still absent. The assertion also guards the dereference on the next line.
    ASSERT_TRUE(era.characteristics().has_value());
    EXPECT_FALSE(era.characteristics()->dominantPolitics.has_value());
    EXPECT_EQ(era.notes(), std::optional<QString>(QStringLiteral("n")));
}

// The timeline order is typed as text: a whole number stores, and the empty text or anything
// that is no whole number stores 0.
TEST(DetailKindTables, TimelineOrderStoresWholeNumbersAndZeroForAnythingElse)
{
    struct Case {
        QString typed;
        qint64 stored;
    };
    // The largest signed 64-bit value, 2^63 - 1, is stored whole; one more overflows and gives 0
    // instead of being clamped to the limit. A sign in front is accepted, but a sign alone is not
    // a number, and a leading space is refused, not trimmed.
    const Case cases[] = {
        {QStringLiteral("12"), 12},
        {QStringLiteral("-3"), -3},
        {QStringLiteral("+7"), 7},
        {QString(), 0},
        {QStringLiteral("9223372036854775807"), 9223372036854775807LL},
        {QStringLiteral(" 12"), 0},
        {QStringLiteral("12a"), 0},
        {QStringLiteral("1.5"), 0},
        {QStringLiteral("-"), 0},
        {QStringLiteral("\u0661\u0662"), 0}, // digits of another script
        {QStringLiteral("9223372036854775808"), 0},
    };
    for (const Case& c : cases) {
        HistoricalEra era;
        // Starting from 5 makes the zeros meaningful: a refused text overwrites the old order with
        // 0, where a commit that skipped it would leave 5 behind.
        era.timelineOrder = 5;
        EditBufferSet buffers(worldbuilding::eraBindings());
        buffers.load(era);
        EXPECT_EQ(buffers.text(QStringLiteral("editTimelineOrder")), QStringLiteral("5"));
        buffers.setText(QStringLiteral("editTimelineOrder"), c.typed);
        buffers.commit(era);
        EXPECT_EQ(era.timelineOrder(), c.stored) << c.typed.toStdString();
    }
    // The reverse direction of the empty case above: empty text commits as 0 and 0 loads as empty
    // text, so an era without an order reads the same after a round trip.
    HistoricalEra zero;
    EditBufferSet buffers(worldbuilding::eraBindings());
    buffers.load(zero);
    EXPECT_EQ(buffers.text(QStringLiteral("editTimelineOrder")), QString()) << "0 is offered as an empty field";
}

// A count inside a section (a language's cases and symbols) reads a typed text as the timeline
// order does: digits with nothing around them, not even a line break at the end.
TEST(DetailKindTables, SectionCountsRefuseWhatTheTimelineOrderRefuses)
{
    // The final line breaks matter if the check is ever written as a regular expression: a pattern
    // ending in $ also matches just before a last "\n" and would let "12\n" through.
    const QString typed[] = {QStringLiteral("12\n"), QStringLiteral("12\r\n"), QStringLiteral("\n12"),
                             QStringLiteral("12\t"), QStringLiteral("12 ")};
    for (const QString& text : typed) {
        HistoricalEra era;
        era.timelineOrder = 5;
        EditBufferSet order(worldbuilding::eraBindings());
        order.load(era);
        order.setText(QStringLiteral("editTimelineOrder"), text);
        order.commit(era);
        EXPECT_EQ(era.timelineOrder(), 0) << text.toStdString();

        // The two counts live in different sections, casesCount in grammar and symbolCount in
        // writingDetails, so one commit covers both.
        Language language(QStringLiteral("Quenya"));
        EditBufferSet counts(worldbuilding::languageBindings());
        counts.load(language);
        counts.setText(QStringLiteral("editCasesCount"), text);
        counts.setText(QStringLiteral("editSymbolCount"), text);
        counts.commit(language);
        ASSERT_TRUE(language.grammar().has_value()) << text.toStdString();
        // A refused count becomes absent, unlike the timeline order, which has no absent state
        // here and falls back to 0.
        EXPECT_EQ(language.grammar()->casesCount, std::nullopt) << text.toStdString();
        ASSERT_TRUE(language.writingDetails().has_value()) << text.toStdString();
        EXPECT_EQ(language.writingDetails()->symbolCount, std::nullopt) << text.toStdString();
    }
}

// Nested items are kept by their identifying text: a variant by its source culture, a place, an
// event, a conflict and an invention by their name. Places that share an id load apart.
TEST(DetailKindTables, NestedItemsKeepRulesAndDistinctIds)
{
    WorldLore lore;
    EditBufferSet loreBuffers(worldbuilding::loreBindings());
    loreBuffers.load(lore);
    // The argument names the identifying key. This variant gets only a differences text and its
    // source culture is never filled in, so the commit drops it, whatever else it holds.
    auto variant = worldbuilding::newItem(QStringLiteral("sourceCulture"));
    variant["differences"] = "shorter";
    auto kept = worldbuilding::newItem(QStringLiteral("sourceCulture"));
    // A single space is enough to keep an item: the identifying text is tested for being empty
    // without trimming, and is stored as typed.
    kept["sourceCulture"] = " ";
    loreBuffers.setItems(QStringLiteral("editVariants"), {variant, kept});
    loreBuffers.commit(lore);
    ASSERT_EQ(lore.variants().size(), 1u);
    EXPECT_EQ(lore.variants()[0].sourceCulture, QStringLiteral(" "));
    // Shows that the survivor is the second variant, since the dropped one carried "shorter".
    EXPECT_EQ(lore.variants()[0].differences, QString());

    GeographicRegion region;
    PointOfInterest a;
    a.id = QStringLiteral("SAME");
    a.name = QStringLiteral("Well");
    // The copy takes the id along, which gives two places with different names and one shared id.
    PointOfInterest b = a;
    b.name = QStringLiteral("Tower");
    region.pointsOfInterest = {a, b};
    EditBufferSet regionBuffers(worldbuilding::regionBindings());
    regionBuffers.load(region);
    const auto& places = regionBuffers.items(QStringLiteral("editPOIs"));
    ASSERT_EQ(places.size(), 2u);
    EXPECT_NE(places[0]["id"], places[1]["id"]);
    // Telling the two ids apart happens during load and must not count as an edit; otherwise
    // opening and saving a sheet would rewrite the stored ids.
    EXPECT_FALSE(regionBuffers.changed(QStringLiteral("editPOIs")));
    regionBuffers.commit(region);
    EXPECT_EQ(region.pointsOfInterest()[0].id, QStringLiteral("SAME")) << "an untouched list is not rewritten";

    HistoricalEra era;
    EditBufferSet eraBuffers(worldbuilding::eraBindings());
    eraBuffers.load(era);
    auto named = worldbuilding::newItem(QStringLiteral("name"));
    named["name"] = "Siege";
    named["type"] = "war";
    // The unnamed conflict comes first, so finding "war" at index 0 after the commit means the
    // empty one was left out and the named one moved up.
    eraBuffers.setItems(QStringLiteral("editConflicts"), {worldbuilding::newItem(QStringLiteral("name")), named});
    eraBuffers.commit(era);
    ASSERT_EQ(era.conflicts().size(), 1u);
    EXPECT_EQ(era.conflicts()[0].type, QStringLiteral("war"));
}
