/*
 * Builds the description of a sheet that shows and edits one culture: a header and six tabs, each
 * with a reading list and an editing list. Nothing here draws or saves; the constructor hands the
 * finished descriptor to DetailSheet, which takes it from there with the context and the culture.
 * Values are named by string keys such as editHistory, and a key in a reading list returns in an
 * editing list, so the two sides show the same value. Tabs are filled as local objects and copied
 * into the descriptor at the end. Five of them can also report themselves empty by testing an
 * optional part of the culture.
 */
#include "views/worldbuilding/detail/CultureDetailSheet.h"

#include "models/worldbuilding/Culture.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// descriptor() can be called here, before the base class exists, because it is static and reads no
// member. Each sheet gets a freshly built descriptor, and the culture is passed by reference.
CultureDetailSheet::CultureDetailSheet(store::ModelContext& context, Culture& culture, QWidget* parent)
    : DetailSheet(descriptor(), context, culture, parent)
{
}

namespace {

// One comma-separated list of a culture, described once so that its reading tags and its editing
// field get the same key and colour. All members are strings given by position, so two swapped
// values would still compile.
struct CultureListRow {
    QString title;       // reading section title and editing heading
    // An empty heading means the title serves for both sides; the rows in this file all leave it
    // empty.
    QString heading;     // editing heading when it differs
    QString placeholder;
    // The key joins the tags and the field to one value. It is a plain string, so the compiler
    // can't notice a misspelt one.
    QString key;
    QString color;
};

// The cast is unchecked: the record must really be a Culture. That holds for the record this sheet
// is built on, because the constructor accepts nothing else.
const Culture& cultureOf(const store::Record& r)
{
    return static_cast<const Culture&>(r);
}

} // namespace

// Fills the header first, then one TabSpec after another, and copies the tabs in last. It depends
// on no particular culture: what varies is read later, through the keys and through lambdas that
// are handed the record or the header values.
DetailSheetDescriptor CultureDetailSheet::descriptor()
{
    // Captured by value in the header lambdas below, because they are called after this function
    // has returned and its locals are gone.
    const auto blue = QStringLiteral("blue");
    DetailSheetDescriptor d;
    d.deleteTitle = tr("Delete Culture?");
    d.bindings = worldbuilding::cultureBindings;
    // The time is taken when the lambda runs, not when the descriptor is built, and in UTC, so it
    // does not depend on the machine's time zone. The cast needs a Culture, as in cultureOf().
    d.stampUpdated = [](store::Record& r) { static_cast<Culture&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };

    HeaderSpec& h = d.header;
    h.namePlaceholder = tr("Name");
    // The icon comes from the header's values and not from the record, so it follows whatever
    // government those values hold. Monarchy is the fallback handed to rawOr().
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(QStringLiteral("governmentType")), GovernmentType::monarchy)); };
    // Both ends name the same colour, so the hue stays the same across the gradient.
    h.gradient = [blue](const HeaderValues&) { return std::pair(blue, blue); };
    h.badges = {{[](const HeaderValues& v) {
                     // The optional is filled on every call, so the government badge has a text
                     // even when the fallback is used.
                     return std::optional(displayName(rawOr(v.text(QStringLiteral("governmentType")), GovernmentType::monarchy)));
                 },
                 [blue](const HeaderValues&) { return blue; }, true}};
    // The same key is edited in the Overview tab's grid, while the header shows it as a line.
    h.lines = {rowLine(tr("Population"), QStringLiteral("editPopulation"))};
    // The picker's default is monarchy, like the fallback of the icon and the badge. Change the
    // three together, or the header could show one government while the picker starts on another.
    h.controls = {picker(QStringLiteral("governmentType"), tr("Government"), kindOptions<GovernmentType>(),
                         toRaw(GovernmentType::monarchy))};

    // Overview
    TabSpec overview;
    overview.label = tr("Overview");
    // The reading order is set by hand and differs from the editing order below: description and
    // history come early here, while editing begins with the short fields and the lists.
    overview.read = {
        tags(QStringLiteral("editAlternateNames"), blue),
        text(QStringLiteral("editDescription")),
        textSection(tr("History"), QStringLiteral("editHistory")),
        textSection(tr("Government"), QStringLiteral("editGovDescription")),
        tagSection(tr("Current Leaders"), QStringLiteral("editCurrentLeaders"), QStringLiteral("indigo")),
        section(tr("Language"), {row(tr("Primary"), QStringLiteral("editPrimaryLanguage"))}),
        tagSection(tr("Other Languages"), QStringLiteral("editOtherLanguages"), QStringLiteral("cyan")),
        tagSection(tr("Predominant Races"), QStringLiteral("editPredominantRaces"), QStringLiteral("mint")),
        tagSection(tr("Common Phrases"), QStringLiteral("editCommonPhrases"), QStringLiteral("teal")),
        tagSection(tr("Foreign Relations"), QStringLiteral("editForeignRelations"), QStringLiteral("orange")),
        // The stored ids as they are: nothing here resolves them to religions.
        tagSection(tr("Linked Religions"), QStringLiteral("editLinkedReligionIds"), QStringLiteral("purple")),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
    };
    // This assignment replaces the whole list, so it has to come before the push_back calls that
    // add the remaining fields.
    overview.edit = {grid({{tr("Population"), QStringLiteral("editPopulation")},
                           {tr("Primary Language"), QStringLiteral("editPrimaryLanguage")}})};
    // Editing rows only: their reading sections stand in the list above, some under a shorter
    // title, such as Predominant Races for Predominant Races / Species. The colours repeat those
    // of the reading sections, so a tag looks the same on both sides; change them in both places.
    const CultureListRow overviewLists[] = {
        {tr("Alternate Names"), {}, tr("Alternate Names (comma-separated)"), QStringLiteral("editAlternateNames"), blue},
        {tr("Other Languages"), {}, tr("Other Languages (comma-separated)"), QStringLiteral("editOtherLanguages"),
         QStringLiteral("cyan")},
        {tr("Predominant Races / Species"), {}, tr("Predominant Races (comma-separated)"),
         QStringLiteral("editPredominantRaces"), QStringLiteral("mint")},
        {tr("Common Phrases / Sayings"), {}, tr("Common Phrases (comma-separated)"), QStringLiteral("editCommonPhrases"),
         QStringLiteral("teal")},
        {tr("Foreign Relations"), {}, tr("Foreign Relations (comma-separated)"), QStringLiteral("editForeignRelations"),
         QStringLiteral("orange")},
        {tr("Linked Religion IDs"), {}, tr("Religion IDs (comma-separated)"), QStringLiteral("editLinkedReligionIds"),
         QStringLiteral("purple")},
    };
    // Adds a heading and a field for each row, so six rows give twelve entries after the grid. The
    // listTab helper below would not do here, because it would also add the reading sections a
    // second time.
    for (const CultureListRow& l : overviewLists) {
        overview.edit.push_back(heading(l.title));
        overview.edit.push_back(comma(l.placeholder, l.key, l.color));
    }
    // The long texts follow the lists, each under a heading of its own.
    overview.edit.push_back(heading(tr("Description")));
    overview.edit.push_back(longText(tr("Description"), QStringLiteral("editDescription")));
    overview.edit.push_back(heading(tr("History")));
    overview.edit.push_back(longText(tr("History"), QStringLiteral("editHistory")));
    overview.edit.push_back(heading(tr("Government")));
    overview.edit.push_back(longText(tr("Government Description"), QStringLiteral("editGovDescription")));
    // No heading is added before the leaders, so this field stands in the Government group, right
    // after the government's description.
    overview.edit.push_back(comma(tr("Current Leaders (comma-separated)"), QStringLiteral("editCurrentLeaders"), QStringLiteral("indigo")));
    overview.edit.push_back(heading(tr("Notes")));
    overview.edit.push_back(longText(tr("Notes"), QStringLiteral("editNotes")));

    // The tabs made of one section's lists: reading sections and editing heading plus field.
    auto listTab = [](TabSpec& tab, const std::vector<CultureListRow>& lists) {
        // Appends to both lists of the tab and clears neither, so anything placed there before
        // stays in front. One row gives one reading section and two editing entries.
        for (const CultureListRow& l : lists) {
            tab.read.push_back(tagSection(l.title, l.key, l.color));
            tab.edit.push_back(heading(l.heading.isEmpty() ? l.title : l.heading));
            tab.edit.push_back(comma(l.placeholder, l.key, l.color));
        }
    };

    TabSpec values;
    values.label = tr("Values");
    values.emptyText = tr("No values defined yet.");
    // Tests whether the culture has a values part at all, not whether its lists hold anything. A
    // part that is present with five empty lists does not count as empty.
    values.isEmpty = [](const store::Record& r) { return !cultureOf(r).values().has_value(); };
    // Five rows become five reading sections and ten editing entries. Core Values, for example,
    // gives blue tags under that title, then a heading and a comma field, both sides on
    // editCoreValues.
    listTab(values, {
                        {tr("Core Values"), QString(), tr("Core Values (comma-separated)"), QStringLiteral("editCoreValues"), blue},
                        {tr("Virtues"), QString(), tr("Virtues (comma-separated)"), QStringLiteral("editVirtues"), QStringLiteral("green")},
                        {tr("Vices"), QString(), tr("Vices (comma-separated)"), QStringLiteral("editVices"), QStringLiteral("orange")},
                        {tr("Honor Codes"), QString(), tr("Honor Codes (comma-separated)"), QStringLiteral("editHonorCodes"), QStringLiteral("indigo")},
                        {tr("Taboos"), QString(), tr("Taboos (comma-separated)"), QStringLiteral("editTaboos"), QStringLiteral("red")},
                    });

    TabSpec traditions;
    traditions.label = tr("Traditions");
    traditions.emptyText = tr("No traditions defined yet.");
    // The same test of presence as in the Values tab, here on the traditions part.
    traditions.isEmpty = [](const store::Record& r) { return !cultureOf(r).traditions().has_value(); };
    // Written out by hand instead of through listTab, because the tab mixes lists with single
    // values and its editing side groups them under other headings.
    traditions.read = {
        tagSection(tr("Greetings"), QStringLiteral("editGreetings"), QStringLiteral("teal")),
        tagSection(tr("Ceremonies"), QStringLiteral("editCeremonies"), QStringLiteral("indigo")),
        tagSection(tr("Holidays"), QStringLiteral("editHolidays"), QStringLiteral("purple")),
        stack({row(tr("Coming of Age"), QStringLiteral("editComingOfAge")), row(tr("Marriage"), QStringLiteral("editMarriage")),
               row(tr("Death / Funeral"), QStringLiteral("editDeath"))}),
        tagSection(tr("Daily Rituals"), QStringLiteral("editDailyRituals"), QStringLiteral("cyan")),
        tagSection(tr("Food Customs"), QStringLiteral("editFoodCustoms"), QStringLiteral("brown")),
    };
    // Holds the same eight keys as the reading list. Three single values share the heading Rites
    // of Passage, with the first two side by side in a grid, and two lists share Daily Life.
    traditions.edit = {
        heading(tr("Greetings")),
        comma(tr("Greetings (comma-separated)"), QStringLiteral("editGreetings"), QStringLiteral("teal")),
        heading(tr("Ceremonies")),
        comma(tr("Ceremonies (comma-separated)"), QStringLiteral("editCeremonies"), QStringLiteral("indigo")),
        heading(tr("Holidays")),
        comma(tr("Holidays (comma-separated)"), QStringLiteral("editHolidays"), QStringLiteral("purple")),
        heading(tr("Rites of Passage")),
        grid({{tr("Coming of Age"), QStringLiteral("editComingOfAge")}, {tr("Marriage"), QStringLiteral("editMarriage")}}),
        field(tr("Death / Funeral"), QStringLiteral("editDeath")),
        heading(tr("Daily Life")),
        comma(tr("Daily Rituals (comma-separated)"), QStringLiteral("editDailyRituals"), QStringLiteral("cyan")),
        comma(tr("Food Customs (comma-separated)"), QStringLiteral("editFoodCustoms"), QStringLiteral("brown")),
    };

    TabSpec expression;
    expression.label = tr("Expression");
    expression.emptyText = tr("No cultural expression defined yet.");
    expression.isEmpty = [](const store::Record& r) { return !cultureOf(r).expression().has_value(); };
    // The order is reading title, editing heading, placeholder, key, colour. All five are strings,
    // so a wrong order compiles and shows up only on screen. Music is the row whose first two
    // differ: it reads as Music and is edited under Music Styles.
    const std::tuple<QString, QString, QString, QString, QString> expressionLists[] = {
        {tr("Art Forms"), tr("Art Forms"), tr("Art Forms (comma-separated)"), QStringLiteral("editArtForms"), QStringLiteral("purple")},
        {tr("Music"), tr("Music Styles"), tr("Music Styles (comma-separated)"), QStringLiteral("editMusicStyles"), QStringLiteral("pink")},
        {tr("Dance"), tr("Dance"), tr("Dance Forms (comma-separated)"), QStringLiteral("editDance"), QStringLiteral("orange")},
        {tr("Literature"), tr("Literature"), tr("Literary Traditions (comma-separated)"), QStringLiteral("editLiterature"), blue},
        {tr("Fashion"), tr("Fashion"), tr("Fashion / Dress (comma-separated)"), QStringLiteral("editFashion"), QStringLiteral("teal")},
        {tr("Architecture"), tr("Architecture"), tr("Architecture Styles (comma-separated)"), QStringLiteral("editArchitecture"),
         QStringLiteral("brown")},
        {tr("Symbols"), tr("Symbols"), tr("Symbols (comma-separated)"), QStringLiteral("editSymbols"), QStringLiteral("yellow")},
    };
    // The names are bound by position and must keep the order of the tuple above. Seven rows give
    // seven reading sections and fourteen editing entries.
    for (const auto& [title, head, placeholder, key, colour] : expressionLists) {
        expression.read.push_back(tagSection(title, key, colour));
        expression.edit.push_back(heading(head));
        expression.edit.push_back(comma(placeholder, key, colour));
    }

    TabSpec economy;
    economy.label = tr("Economy");
    economy.emptyText = tr("No economy defined yet.");
    economy.isEmpty = [](const store::Record& r) { return !cultureOf(r).economy().has_value(); };
    // System and currency are single values and stand together in one stack; the five sections
    // after them are lists.
    economy.read = {
        stack({row(tr("System"), QStringLiteral("editEconSystem")), row(tr("Currency"), QStringLiteral("editCurrency"))}),
        tagSection(tr("Major Industries"), QStringLiteral("editMajorIndustries"), QStringLiteral("gray")),
        tagSection(tr("Trades"), QStringLiteral("editTrades"), blue),
        tagSection(tr("Exports"), QStringLiteral("editExports"), QStringLiteral("green")),
        tagSection(tr("Imports"), QStringLiteral("editImports"), QStringLiteral("orange")),
        tagSection(tr("Wealth Indicators"), QStringLiteral("editWealthIndicators"), QStringLiteral("yellow")),
    };
    // Exports and Imports are separate sections when read, but share the heading Trade Goods when
    // edited. A key added to one of the two lists needs its counterpart in the other.
    economy.edit = {
        grid({{tr("Economic System"), QStringLiteral("editEconSystem")}, {tr("Currency"), QStringLiteral("editCurrency")}}),
        heading(tr("Major Industries")),
        comma(tr("Major Industries (comma-separated)"), QStringLiteral("editMajorIndustries"), QStringLiteral("gray")),
        heading(tr("Trades")),
        comma(tr("Trades / Occupations (comma-separated)"), QStringLiteral("editTrades"), blue),
        heading(tr("Trade Goods")),
        comma(tr("Exports (comma-separated)"), QStringLiteral("editExports"), QStringLiteral("green")),
        comma(tr("Imports (comma-separated)"), QStringLiteral("editImports"), QStringLiteral("orange")),
        heading(tr("Wealth Indicators")),
        comma(tr("Wealth Indicators (comma-separated)"), QStringLiteral("editWealthIndicators"), QStringLiteral("yellow")),
    };

    TabSpec society;
    society.label = tr("Society");
    society.emptyText = tr("No social structure defined yet.");
    society.isEmpty = [](const store::Record& r) { return !cultureOf(r).socialStructure().has_value(); };
    // The mobility level is set on both sides before listTab runs. These assignments replace the
    // lists, so placed after the call they would drop the four groups it adds.
    society.read = {row(tr("Mobility"), QStringLiteral("editMobilityLevel"))};
    society.edit = {field(tr("Social Mobility Level"), QStringLiteral("editMobilityLevel"))};
    listTab(society, {
                         {tr("Social Classes"), QString(), tr("Classes (comma-separated)"), QStringLiteral("editClasses"), QStringLiteral("indigo")},
                         {tr("Key Distinctions"), QString(), tr("Key Distinctions (comma-separated)"), QStringLiteral("editKeyDistinctions"), blue},
                         {tr("Privileged Groups"), QString(), tr("Privileged Groups (comma-separated)"), QStringLiteral("editPrivilegedGroups"), QStringLiteral("green")},
                         {tr("Marginalized Groups"), QString(), tr("Marginalized Groups (comma-separated)"), QStringLiteral("editMarginalizedGroups"), QStringLiteral("red")},
                     });

    // The tabs are copied here, so a change made to a local TabSpec after this line would not
    // reach the descriptor. The order of this list is the order of the tabs.
    d.tabs = {overview, values, traditions, expression, economy, society};
    return d;
}

} // namespace mirefell
