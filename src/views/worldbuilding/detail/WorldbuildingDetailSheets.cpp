/*
 * Builds the header tables for factions and regions, and opens the detail sheet that fits a
 * record's run-time class. The header functions compute nothing from a record: they return a
 * HeaderSpec full of closures that take HeaderValues when they are called, so icon and badge texts
 * come from the values of that moment. The opener tries ten record classes in turn, creates the
 * matching sheet on the heap and returns without waiting for it to close. A further kind needs a
 * branch in that chain and the includes of its model and sheet.
 */
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"

#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/worldbuilding/detail/CultureDetailSheet.h"
#include "views/worldbuilding/detail/DetailRows.h"
#include "views/worldbuilding/detail/FactionDetailSheet.h"
#include "views/worldbuilding/detail/GeographyDetailSheet.h"
#include "views/worldbuilding/detail/HistoricalEraDetailSheet.h"
#include "views/worldbuilding/detail/LoreDetailSheet.h"
#include "views/worldbuilding/detail/TechnologyDetailSheet.h"
#include "views/worldbuilding/detail/LanguageDetailSheet.h"
#include "views/worldbuilding/detail/SpeciesDetailSheet.h"
#include "views/worldbuilding/detail/MagicSystemDetailSheet.h"
#include "views/worldbuilding/detail/ReligionDetailSheet.h"

#include <QCoreApplication>

namespace mirefell {

namespace detailsheet {

namespace {
QString headerTr(const char* text)
{
    // Free functions have no tr() of their own, so the context is spelled out. Context and text
    // together form the lookup key; with no translation for the pair, translate() returns the text
    // itself.
    return QCoreApplication::translate("mirefell::detailsheet::DetailSheet", text);
}
} // namespace

HeaderSpec factionHeader()
{
    // Through the story colour names, as the factions list draws the kind: a name outside them
    // ("indigo" of a noble house) shows gray.
    auto kindColour = [](const HeaderValues& v) {
        return storyColorName(colorName(rawOr(v.text(QStringLiteral("factionType")), FactionType::political)));
    };
    HeaderSpec h;
    h.namePlaceholder = headerTr("Name");
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(QStringLiteral("factionType")), FactionType::political)); };
    // Both stops get the same colour, so the emblem shows no shading. kindColour is captured by
    // copy because this closure lives on in the returned spec after the local lambda is gone; a
    // reference would dangle.
    h.gradient = [kindColour](const HeaderValues& v) { return std::pair(kindColour(v), kindColour(v)); };
    h.iconColor = kindColour;
    h.badges = {
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("factionType")), FactionType::political)));
         },
         kindColour, true},
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("status")), FactionStatus::stable)));
         },
         {}, false},
    };
    h.lines = {rows::quoteLine(QStringLiteral("editMotto"))};
    // The picker keys are the strings that the icon, colour and badge closures read, and the
    // picker defaults repeat the fallbacks given to rawOr there. A change on one side has to be
    // made on the other too.
    h.controls = {
        rows::picker(QStringLiteral("factionType"), headerTr("Type"), kindOptions<FactionType>(), toRaw(FactionType::political)),
        rows::picker(QStringLiteral("status"), headerTr("Status"), kindOptions<FactionStatus>(), toRaw(FactionStatus::stable)),
        rows::slider(QStringLiteral("secrecyLevel"), headerTr("Secrecy: %1"), 1, 10, 1),
    };
    return h;
}

HeaderSpec regionHeader()
{
    HeaderSpec h;
    h.namePlaceholder = headerTr("Name");
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(QStringLiteral("regionType")), RegionType::country)); };
    // Green to teal whatever the region type: the argument is unnamed because nothing is read from
    // it.
    h.gradient = [](const HeaderValues&) { return std::pair(QStringLiteral("green"), QStringLiteral("teal")); };
    h.iconColor = [](const HeaderValues&) { return QStringLiteral("green"); };
    h.badges = {
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("regionType")), RegionType::country)));
         },
         [](const HeaderValues&) { return QStringLiteral("green"); }, true},
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("climateType")), ClimateType::temperate)));
         },
         {}, false},
    };
    h.lines = {rows::rowLine(headerTr("Size"), QStringLiteral("editSize"))};
    h.controls = {
        rows::picker(QStringLiteral("regionType"), headerTr("Region Type"), kindOptions<RegionType>(), toRaw(RegionType::country)),
        rows::picker(QStringLiteral("climateType"), headerTr("Climate"), kindOptions<ClimateType>(), toRaw(ClimateType::temperate)),
    };
    return h;
}

} // namespace detailsheet

bool presentWorldbuildingDetailSheet(QWidget* parent, store::ModelContext& context, store::Record& record)
{
    // Stays null unless a cast below succeeds. The pointer form of dynamic_cast yields null on a
    // mismatch instead of throwing, so a failed test falls through to the next one.
    detailsheet::DetailSheet* sheet = nullptr;
    if (auto* system = dynamic_cast<MagicSystem*>(&record))
        sheet = new MagicSystemDetailSheet(context, *system, parent);
    else if (auto* culture = dynamic_cast<Culture*>(&record))
        sheet = new CultureDetailSheet(context, *culture, parent);
    else if (auto* religion = dynamic_cast<Religion*>(&record))
        sheet = new ReligionDetailSheet(context, *religion, parent);
    else if (auto* faction = dynamic_cast<Faction*>(&record))
        sheet = new FactionDetailSheet(context, *faction, parent);
    else if (auto* region = dynamic_cast<GeographicRegion*>(&record))
        sheet = new GeographyDetailSheet(context, *region, parent);
    else if (auto* era = dynamic_cast<HistoricalEra*>(&record))
        sheet = new HistoricalEraDetailSheet(context, *era, parent);
    else if (auto* technology = dynamic_cast<Technology*>(&record))
        sheet = new TechnologyDetailSheet(context, *technology, parent);
    else if (auto* lore = dynamic_cast<WorldLore*>(&record))
        sheet = new LoreDetailSheet(context, *lore, parent);
    else if (auto* species = dynamic_cast<Species*>(&record))
        sheet = new SpeciesDetailSheet(context, *species, parent);
    else if (auto* language = dynamic_cast<Language*>(&record))
        sheet = new LanguageDetailSheet(context, *language, parent);
    if (!sheet)
        return false;
    // open() returns at once, so the sheet outlives this call and frees itself on closing; that is
    // why it must be on the heap. The true below means "shown", not "finished", and the context
    // and record have to stay alive for as long as the sheet uses them.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return true;
}

} // namespace mirefell
