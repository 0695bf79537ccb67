/*
 * Describes how a geographic region is shown and edited, as a descriptor that the constructor
 * passes to the DetailSheet base. Four tabs pair a list of reading parts with a list of editing
 * parts, tied together by shared string keys. Tag lists in the Geography and Demographics tabs go
 * through one helper that appends to both lists, so anything assigned to those lists has to come
 * before the helper runs. Points of interest are cards whose description lives in a static object
 * that the Places tab refers to by address.
 */
#include "views/worldbuilding/detail/GeographyDetailSheet.h"

#include "models/worldbuilding/GeographicRegion.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// The descriptor is made before the base class is constructed, so descriptor() has to stay static
// and free of sheet members.
GeographyDetailSheet::GeographyDetailSheet(store::ModelContext& context, GeographicRegion& region, QWidget* parent)
    : DetailSheet(descriptor(), context, region, parent)
{
}

namespace {
// Gives the isEmpty callbacks access to the region's getters, since they receive a plain
// store::Record.
const GeographicRegion& regionOf(const store::Record& r)
{
    // An unchecked downcast: it holds because the constructor gives the base a GeographicRegion,
    // and it would be undefined behaviour on another kind of record.
    return static_cast<const GeographicRegion&>(r);
}

// Heading, comma field and live preview per list, and a tag section per list when reading.
void addRegionLists(TabSpec& tab, const std::vector<std::tuple<QString, QString, QString>>& lists)
{
    // Each entry adds one reading part and two editing parts, in the order given, after whatever
    // the tab already holds.
    for (const auto& [title, key, colour] : lists) {
        tab.read.push_back(tagSection(title, key, colour));
        tab.edit.push_back(heading(title));
        // The translated pattern takes the title afterwards, so "Terrain" becomes "Terrain
        // (comma-separated)". The title must therefore arrive already translated.
        tab.edit.push_back(comma(GeographyDetailSheet::tr("%1 (comma-separated)").arg(title), key, colour));
    }
}
} // namespace

// Assembles a fresh descriptor per call around one shared card. Reading and editing parts meet
// through their keys alone, so renaming a key means changing it in both lists of a tab.
DetailSheetDescriptor GeographyDetailSheet::descriptor()
{
    // Static because the Places tab keeps a pointer to it that is used after this function
    // returns. The lambda runs once, on the first call, and lets the card be adjusted before it
    // becomes const.
    static const CardSpec placeCard = [] {
        // The initialiser goes by position, so the order of these entries matters. It sets no
        // addColorOf, so the add button has just the fixed green named here.
        CardSpec c{
        QStringLiteral("name"),
        tr("New Place"),
        QStringLiteral("type"),
        {
            {CardReadPart::Kind::text, QStringLiteral("description"), {}, {}},
            {CardReadPart::Kind::row, QStringLiteral("significance"), tr("Significance"), {}},
        },
        {
            gridField(CardField::Kind::plain, QStringLiteral("name"), tr("Name")),
            gridField(CardField::Kind::plain, QStringLiteral("type"), tr("Type")),
            multiLineField(QStringLiteral("description"), tr("Description")),
            multiLineField(QStringLiteral("significance"), tr("Significance")),
        },
        tr("Add Place"),
        QStringLiteral("green"),
        tr("No points of interest defined yet."),
        };
        c.readSpacing = 4; // a place's reading card keeps its lines close
        return c;
    }();

    DetailSheetDescriptor d;
    d.deleteTitle = tr("Delete Region?");
    d.bindings = worldbuilding::regionBindings;
    // The callback gets a mutable record and writes the region's own updatedAt, in UTC so that
    // stamps do not depend on the local time zone.
    d.stampUpdated = [](store::Record& r) {
        static_cast<GeographicRegion&>(r).updatedAt = QDateTime::currentDateTimeUtc();
    };
    d.header = regionHeader();

    TabSpec overview;
    overview.label = tr("Overview");
    // Size is missing here although the edit grid below offers it; the other keys of this tab
    // stand in both lists.
    overview.read = {
        tags(QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        text(QStringLiteral("editDescription")),
        standingStack({row(tr("Ruler"), QStringLiteral("editCurrentRuler")), row(tr("Borders"), QStringLiteral("editBorders")),
               row(tr("Status"), QStringLiteral("editCurrentStatus"))}),
        textSection(tr("History"), QStringLiteral("editHistory")),
        textSection(tr("Government"), QStringLiteral("editGovDescription")),
        tagSection(tr("Known For"), QStringLiteral("editKnownFor"), QStringLiteral("blue")),
        tagSection(tr("Dangers"), QStringLiteral("editDangers"), QStringLiteral("red")),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
    };
    // Government is edited through editGovDescription, the one key here whose name does not follow
    // its label closely. Within this tab the comma fields repeat the colours of the tag sections,
    // so a colour is changed in both places.
    overview.edit = {
        grid({{tr("Size"), QStringLiteral("editSize")},
              {tr("Ruler"), QStringLiteral("editCurrentRuler")},
              {tr("Borders"), QStringLiteral("editBorders")},
              {tr("Status"), QStringLiteral("editCurrentStatus")}}),
        heading(tr("Alternate Names")),
        comma(tr("Alternate Names (comma-separated)"), QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        heading(tr("Description")),
        longText(tr("Description"), QStringLiteral("editDescription")),
        heading(tr("History")),
        longText(tr("History"), QStringLiteral("editHistory")),
        heading(tr("Government")),
        longText(tr("Government"), QStringLiteral("editGovDescription")),
        heading(tr("Known For")),
        comma(tr("Known For (comma-separated)"), QStringLiteral("editKnownFor"), QStringLiteral("blue")),
        heading(tr("Dangers")),
        comma(tr("Dangers (comma-separated)"), QStringLiteral("editDangers"), QStringLiteral("red")),
        heading(tr("Notes")),
        longText(tr("Notes"), QStringLiteral("editNotes")),
    };

    TabSpec geography;
    geography.label = tr("Geography");
    geography.emptyText = tr("No geography details defined yet.");
    // Tests for the presence of the section, so a geography whose lists are all empty still counts
    // as defined.
    geography.isEmpty = [](const store::Record& r) { return !regionOf(r).geography().has_value(); };
    // With no single-line fields in this tab, the helper supplies everything: eight lists give 8
    // reading parts and 8 * 2 = 16 editing parts.
    addRegionLists(geography, {
                                  {tr("Terrain"), QStringLiteral("editTerrain"), QStringLiteral("green")},
                                  {tr("Landforms"), QStringLiteral("editLandforms"), QStringLiteral("brown")},
                                  {tr("Bodies of Water"), QStringLiteral("editBodiesOfWater"), QStringLiteral("blue")},
                                  {tr("Vegetation"), QStringLiteral("editVegetation"), QStringLiteral("green")},
                                  {tr("Wildlife"), QStringLiteral("editWildlife"), QStringLiteral("brown")},
                                  {tr("Natural Resources"), QStringLiteral("editNaturalResources"), QStringLiteral("orange")},
                                  {tr("Natural Hazards"), QStringLiteral("editNaturalHazards"), QStringLiteral("red")},
                                  {tr("Seasons"), QStringLiteral("editSeasons"), QStringLiteral("cyan")},
                              });

    TabSpec demographics;
    demographics.label = tr("Demographics");
    demographics.emptyText = tr("No demographics defined yet.");
    // A demographics section that exists but is blank is not empty by this test.
    demographics.isEmpty = [](const store::Record& r) { return !regionOf(r).demographics().has_value(); };
    // These two assignments replace the lists outright, so they must come before addRegionLists;
    // the other way round they would wipe out the tag lists.
    demographics.read = {standingStack({row(tr("Population"), QStringLiteral("editPopulation")),
                                row(tr("Density"), QStringLiteral("editPopulationDensity")),
                                row(tr("Life Expectancy"), QStringLiteral("editLifeExpectancy"))})};
    demographics.edit = {grid({{tr("Population"), QStringLiteral("editPopulation")},
                               {tr("Density"), QStringLiteral("editPopulationDensity")},
                               {tr("Life Expectancy"), QStringLiteral("editLifeExpectancy")}})};
    // Appends behind the stack and the grid, leaving 1 + 3 = 4 reading parts and 1 + 3 * 2 = 7
    // editing parts.
    addRegionLists(demographics, {
                                     {tr("Dominant Races"), QStringLiteral("editDominantRaces"), QStringLiteral("purple")},
                                     {tr("Minorities"), QStringLiteral("editMinorities"), QStringLiteral("indigo")},
                                     {tr("Languages"), QStringLiteral("editLanguages"), QStringLiteral("cyan")},
                                 });

    TabSpec places;
    places.label = tr("Places");
    // Shares the card's text, so the message is changed in one place.
    places.emptyText = placeCard.emptyText;
    // Points of interest are a plain list, so having no entries is what makes this tab empty.
    places.isEmpty = [](const store::Record& r) { return regionOf(r).pointsOfInterest().empty(); };
    // The address of the static card is stored here and in the edit list below, which gives both
    // modes one definition.
    places.read = {cards(QStringLiteral("editPOIs"), &placeCard)};
    places.edit = {editCards(QStringLiteral("editPOIs"), &placeCard)};

    // Copies the finished tabs in the order listed, so they must be complete by this point.
    d.tabs = {overview, geography, demographics, places};
    return d;
}

} // namespace mirefell
