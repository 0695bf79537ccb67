/*
 * Describes, as data, how a faction is shown and edited, and hands that description to the
 * DetailSheet base, which the constructor feeds with it. The descriptor joins a header, bindings,
 * a time stamp function and five tabs, each tab holding one list of parts for reading and one for
 * editing. Parts name their values by string keys, so a reading part and an editing part belong
 * together when their keys match. The Goals, Resources and Structure tabs come from one helper
 * that derives both lists from a single blueprint, while Overview and Relations are written out by
 * hand.
 */
#include "views/worldbuilding/detail/FactionDetailSheet.h"

#include "models/worldbuilding/Faction.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// descriptor() runs before the base class exists, which works because it is static and touches no
// member of the sheet.
FactionDetailSheet::FactionDetailSheet(store::ModelContext& context, Faction& faction, QWidget* parent)
    : DetailSheet(descriptor(), context, faction, parent)
{
}

namespace {
// Lets the callbacks below, which are handed a plain store::Record, reach the faction's own
// getters.
const Faction& factionOf(const store::Record& r)
{
    // The cast is not checked at run time, so these callbacks may be given nothing but a Faction.
    // The constructor keeps that rule by passing its Faction to the base.
    return static_cast<const Faction&>(r);
}

// A tab over one section: single-line fields in a grid, then one comma list per list field.
// Reading: the rows (in a stack where `stacked`), then a tag section per list.
struct SectionTab {
    // The two labels may differ while the key stays the same: "Military" when reading and
    // "Military Strength" when editing both use editMilitaryStrength.
    std::vector<std::tuple<QString, QString, QString>> rows; // read label, edit label, key
    std::vector<std::tuple<QString, QString, QString>> lists; // heading, key, colour
};
// Appends to both lists of the tab and leaves its label, emptyText and isEmpty to the caller.
// Since one blueprint entry feeds both lists, a field added there turns up in reading and editing
// under the same key.
void fillSectionTab(TabSpec& tab, const SectionTab& blueprint, bool stacked)
{
    std::vector<ReadRow> readRows;
    std::vector<std::pair<QString, QString>> gridFields;
    for (const auto& [readLabel, editLabel, key] : blueprint.rows) {
        readRows.push_back(row(readLabel, key));
        gridFields.emplace_back(editLabel, key);
    }
    // Stacked rows become one part that holds them all; otherwise each row is a part of its own.
    // Resources turns three rows into one reading part, while Goals turns two rows into two.
    if (stacked)
        tab.read.push_back(standingStack(readRows));
    else
        tab.read.insert(tab.read.end(), readRows.begin(), readRows.end());
    // The grid goes in ahead of the loop so that the single-line fields stand before the lists.
    tab.edit.push_back(grid(gridFields));
    // A list adds one reading part and two editing parts. Goals, with two rows and four lists,
    // ends up with 2 + 4 = 6 reading parts and 1 + 4 * 2 = 9 editing parts.
    for (const auto& [title, key, colour] : blueprint.lists) {
        tab.read.push_back(tagSection(title, key, colour));
        tab.edit.push_back(heading(title));
        // The title is put in after translation, so one translatable pattern serves all the lists:
        // "Methods" gives "Methods (comma-separated)". A free function has no tr() of its own,
        // hence the class name in front, which also sets the translation context.
        tab.edit.push_back(comma(FactionDetailSheet::tr("%1 (comma-separated)").arg(title), key, colour));
    }
}
} // namespace

// Builds a new descriptor on each call; just the relation card is shared between calls. Keys are
// plain strings, so the compiler does not notice a misspelt one.
DetailSheetDescriptor FactionDetailSheet::descriptor()
{
    // Must stay static: the Relations tab stores its address, and the returned descriptor outlives
    // this call. It is built on the first call, so its translated texts are fixed then, whereas
    // the texts outside it are looked up on each call.
    static const CardSpec relationCard{
        QStringLiteral("targetFactionName"),
        tr("New Relation"),
        QStringLiteral("stability"),
        {
            {CardReadPart::Kind::subtitle, QStringLiteral("relationshipType"), {}, {}},
            {CardReadPart::Kind::text, QStringLiteral("description"), {}, {}},
            {CardReadPart::Kind::row, QStringLiteral("history"), tr("History"), {}},
        },
        {
            // The other faction is named by typing: a relation ties itself to no faction record, and
            // the id a stored relation may hold is carried through editing unchanged.
            gridField(CardField::Kind::plain, QStringLiteral("targetFactionName"), tr("Faction Name")),
            gridField(CardField::Kind::plain, QStringLiteral("relationshipType"), tr("Relationship")),
            gridField(CardField::Kind::optionalText, QStringLiteral("stability"), tr("Stability")),
            multiLineField(QStringLiteral("description"), tr("Description")),
            multiLineField(QStringLiteral("history"), tr("History")),
        },
        tr("Add Relation"),
        QStringLiteral("blue"),
        tr("No relations defined yet."),
        // "Add Relation" takes the colour of the faction's kind as picked in the header.
        [](const worldbuilding::EditBufferSet& buffers) {
            // Works from the edit buffers and not from the record, so a kind that is chosen but
            // not yet stored already counts. FactionType::political is the fallback handed to
            // rawOr.
            return storyColorName(colorName(rawOr(buffers.text(QStringLiteral("factionType")), FactionType::political)));
        },
    };

    DetailSheetDescriptor d;
    d.deleteTitle = tr("Delete Faction?");
    d.bindings = worldbuilding::factionBindings;
    // Stamps the time in UTC, so stored times stay comparable when the local time zone changes.
    d.stampUpdated = [](store::Record& r) { static_cast<Faction&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };
    d.header = factionHeader();

    TabSpec overview;
    overview.label = tr("Overview");
    // This row needs its own value function, so it is made as a variable first. The braces further
    // down copy it, which means the function has to be set before overview.read is filled.
    ReadRow secrecy = row(tr("Secrecy"), QStringLiteral("secrecyLevel"));
    secrecy.value = [](const store::Record& r) {
        // A level of 7 reads "7/10". The 10 is fixed text, and the level is printed as it comes,
        // without clamping.
        return std::optional<QString>(QStringLiteral("%1/10").arg(factionOf(r).secrecyLevel()));
    };
    // Secrecy has a row here but no field in this tab's edit list, and the motto has a field there
    // but no row here. The other keys appear in both lists, so a change to one of them has to be
    // made twice.
    overview.read = {
        tags(QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        text(QStringLiteral("editDescription")),
        stack({row(tr("Headquarters"), QStringLiteral("editHeadquarters")), row(tr("Members"), QStringLiteral("editMemberCount")),
               row(tr("Alignment"), QStringLiteral("editAlignment")), secrecy}),
        textSection(tr("Founding History"), QStringLiteral("editFoundingHistory")),
        tagSection(tr("Symbols"), QStringLiteral("editSymbols"), QStringLiteral("yellow")),
        tagSection(tr("Colors"), QStringLiteral("editColors"), QStringLiteral("purple")),
        tagSection(tr("Membership Requirements"), QStringLiteral("editMembershipRequirements"), QStringLiteral("orange")),
        tagSection(tr("Membership Benefits"), QStringLiteral("editMembershipBenefits"), QStringLiteral("green")),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
    };
    // Long texts stand between the comma lists here, an order fillSectionTab cannot produce. The
    // colour given to each comma field matches that of its tag section above.
    overview.edit = {
        grid({{tr("Motto"), QStringLiteral("editMotto")},
              {tr("Headquarters"), QStringLiteral("editHeadquarters")},
              {tr("Members"), QStringLiteral("editMemberCount")},
              {tr("Alignment"), QStringLiteral("editAlignment")}}),
        heading(tr("Alternate Names")),
        comma(tr("Alternate Names (comma-separated)"), QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        heading(tr("Description")),
        longText(tr("Description"), QStringLiteral("editDescription")),
        heading(tr("Founding History")),
        longText(tr("Founding History"), QStringLiteral("editFoundingHistory")),
        heading(tr("Symbols")),
        comma(tr("Symbols (comma-separated)"), QStringLiteral("editSymbols"), QStringLiteral("yellow")),
        heading(tr("Colors")),
        comma(tr("Colors (comma-separated)"), QStringLiteral("editColors"), QStringLiteral("purple")),
        heading(tr("Membership Requirements")),
        comma(tr("Requirements (comma-separated)"), QStringLiteral("editMembershipRequirements"), QStringLiteral("orange")),
        heading(tr("Membership Benefits")),
        comma(tr("Benefits (comma-separated)"), QStringLiteral("editMembershipBenefits"), QStringLiteral("green")),
        heading(tr("Notes")),
        longText(tr("Notes"), QStringLiteral("editNotes")),
    };

    TabSpec goals;
    goals.label = tr("Goals");
    goals.emptyText = tr("No goals defined yet.");
    // The test is whether the goals section exists at all, not whether it holds text: a section
    // whose fields are all blank still counts as filled.
    goals.isEmpty = [](const store::Record& r) { return !factionOf(r).goals().has_value(); };
    fillSectionTab(goals,
                   {{{tr("Primary Goal"), tr("Primary Goal"), QStringLiteral("editPrimaryGoal")},
                     {tr("Timeline"), tr("Timeline"), QStringLiteral("editTimeline")}},
                    {{tr("Secondary Goals"), QStringLiteral("editSecondaryGoals"), QStringLiteral("red")},
                     {tr("Methods"), QStringLiteral("editMethods"), QStringLiteral("orange")},
                     {tr("Obstacles"), QStringLiteral("editObstacles"), QStringLiteral("yellow")},
                     {tr("Red Lines"), QStringLiteral("editRedLines"), QStringLiteral("red")}}},
                   false);

    TabSpec resources;
    resources.label = tr("Resources");
    resources.emptyText = tr("No resources defined yet.");
    resources.isEmpty = [](const store::Record& r) { return !factionOf(r).resources().has_value(); };
    // The last argument puts the three rows into one standing stack, unlike Goals, whose rows stay
    // separate.
    fillSectionTab(resources,
                   {{{tr("Wealth"), tr("Wealth"), QStringLiteral("editWealth")},
                     {tr("Military"), tr("Military Strength"), QStringLiteral("editMilitaryStrength")},
                     {tr("Political"), tr("Political Influence"), QStringLiteral("editPoliticalInfluence")}},
                    {{tr("Territory"), QStringLiteral("editTerritory"), QStringLiteral("green")},
                     {tr("Key Assets"), QStringLiteral("editKeyAssets"), QStringLiteral("blue")},
                     {tr("Unique Resources"), QStringLiteral("editUniqueResources"), QStringLiteral("cyan")},
                     {tr("Weaknesses"), QStringLiteral("editWeaknesses"), QStringLiteral("red")}}},
                   true);

    TabSpec structure;
    structure.label = tr("Structure");
    structure.emptyText = tr("No structure defined yet.");
    // As with goals and resources, a structure that is present but blank is not empty.
    structure.isEmpty = [](const store::Record& r) { return !factionOf(r).structure().has_value(); };
    // The reading label is the shorter one where the two differ: "Decisions" stands for the field
    // edited as "Decision Making".
    fillSectionTab(structure,
                   {{{tr("Decisions"), tr("Decision Making"), QStringLiteral("editDecisionMaking")},
                     {tr("Recruitment"), tr("Recruitment"), QStringLiteral("editRecruitment")},
                     {tr("Initiation"), tr("Initiation"), QStringLiteral("editInitiation")},
                     {tr("Expulsion"), tr("Expulsion"), QStringLiteral("editExpulsion")}},
                    {{tr("Hierarchy"), QStringLiteral("editHierarchy"), QStringLiteral("indigo")},
                     {tr("Ranks"), QStringLiteral("editRanks"), QStringLiteral("purple")},
                     {tr("Divisions"), QStringLiteral("editDivisions"), QStringLiteral("orange")}}},
                   true);

    TabSpec relations;
    relations.label = tr("Relations");
    // Taken from the card, so the wording is kept in one place.
    relations.emptyText = relationCard.emptyText;
    // Relations are a list and not an optional section, so emptiness means having no entries.
    relations.isEmpty = [](const store::Record& r) { return factionOf(r).relations().empty(); };
    // Both modes point to the same card description and the same key, so the cards read and the
    // cards edited cannot drift apart in their source.
    relations.read = {cards(QStringLiteral("editRelations"), &relationCard)};
    relations.edit = {editCards(QStringLiteral("editRelations"), &relationCard)};

    // The tabs are copied in here, in this order. A change made to one of the local variables
    // after this line would not reach the descriptor.
    d.tabs = {overview, goals, resources, structure, relations};
    return d;
}

} // namespace mirefell
