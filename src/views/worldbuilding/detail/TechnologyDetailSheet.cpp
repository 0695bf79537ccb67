/*
 * Fills the generic detail sheet for a technology: descriptor() sets out the bindings, the header
 * and four tabs, and the constructor passes it to DetailSheet with the record to edit. Each tab
 * pairs rows for reading with rows for editing, tied to their values by string keys. Where a tab
 * could read as blank, a note or an empty text takes over, decided by a function that casts the
 * record back to Technology. The invention card is built first in descriptor() because the
 * Inventions tab takes both its address and its empty text.
 */
#include "views/worldbuilding/detail/TechnologyDetailSheet.h"

#include "models/worldbuilding/Technology.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

TechnologyDetailSheet::TechnologyDetailSheet(store::ModelContext& context, Technology& technology, QWidget* parent)
    : DetailSheet(descriptor(), context, technology, parent)
{
}

namespace {
// An unchecked downcast, valid because the constructor gives the base a Technology. descriptor()
// is public, so other code that uses it must supply a Technology too.
const Technology& technologyOf(const store::Record& r)
{
    return static_cast<const Technology&>(r);
}

// Heading and comma field per list when editing, a tag section per list when reading.
void addTechnologyLists(TabSpec& tab, const std::vector<std::tuple<QString, QString, QString, QString>>& lists)
{
    // The four members are all QString, so the compiler does not notice two of them swapped; the
    // order is title, placeholder, key, colour. Each entry adds one row for reading and two for
    // editing at the end of the lists, which keeps both in the same sequence.
    for (const auto& [title, placeholder, key, colour] : lists) {
        tab.read.push_back(tagSection(title, key, colour));
        tab.edit.push_back(heading(title));
        tab.edit.push_back(comma(placeholder, key, colour));
    }
}
} // namespace

DetailSheetDescriptor TechnologyDetailSheet::descriptor()
{
    // Static, because cards() and editCards() take its address and the rows live on in the
    // returned descriptor. The first call builds it and runs its tr() calls, so its labels keep
    // the language of that moment.
    static const CardSpec inventionCard = [] {
        CardSpec c{
        QStringLiteral("name"),
        tr("New Invention"),
        {},
        {
            {CardReadPart::Kind::text, QStringLiteral("description"), {}, {}},
            {CardReadPart::Kind::row, QStringLiteral("inventor"), tr("Inventor"), {}, QStringLiteral("dateInvented"), tr("Date")},
            {CardReadPart::Kind::row, QStringLiteral("socialImpact"), tr("Social Impact"), {}},
            {CardReadPart::Kind::captionTags, QStringLiteral("prerequisites"), tr("Prerequisites"), QStringLiteral("purple")},
            {CardReadPart::Kind::captionTags, QStringLiteral("materials"), tr("Materials"), QStringLiteral("brown")},
            {CardReadPart::Kind::captionTags, QStringLiteral("limitations"), tr("Limitations"), QStringLiteral("orange")},
        },
        {
            cardField(CardField::Kind::plain, QStringLiteral("name"), tr("Invention Name")),
            multiLineField(QStringLiteral("description"), tr("Description")),
            gridField(CardField::Kind::optionalText, QStringLiteral("inventor"), tr("Inventor")),
            [] {
                // Built in a lambda so that the placeholder can differ from the label: "Date"
                // inside a field labelled "Date Invented".
                CardField f = gridField(CardField::Kind::optionalText, QStringLiteral("dateInvented"), tr("Date Invented"));
                f.placeholder = tr("Date");
                return f;
            }(),
            [] {
                CardField f = multiLineField(QStringLiteral("socialImpact"), tr("Social Impact"));
                f.placeholder = tr("Social impact");
                return f;
            }(),
            commaField(QStringLiteral("prerequisites"), tr("Prerequisites (comma-separated)"), tr("Prerequisites"),
                       QStringLiteral("purple")),
            commaField(QStringLiteral("materials"), tr("Materials (comma-separated)"), tr("Materials"), QStringLiteral("brown")),
            commaField(QStringLiteral("limitations"), tr("Limitations (comma-separated)"), tr("Limitations"),
                       QStringLiteral("orange")),
        },
        tr("Add Invention"),
        QStringLiteral("blue"),
        tr("No inventions defined yet."),
        };
        c.nameInHeader = true;
        return c;
    }();

    DetailSheetDescriptor d;
    d.fieldGridRowSpacing = 12;
    d.deleteTitle = tr("Delete Technology?");
    d.bindings = worldbuilding::technologyBindings;
    // UTC keeps the stamps comparable whatever zone the machine is in.
    d.stampUpdated = [](store::Record& r) { static_cast<Technology&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };

    HeaderSpec& h = d.header;
    h.namePlaceholder = tr("Name");
    // The header falls back to the category other and the level medieval, and the pickers below
    // name the same defaults. Changing one place alone could let a badge and its picker show
    // different values when none is stored.
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(QStringLiteral("category")), TechnologyCategory::other)); };
    h.gradient = [](const HeaderValues&) { return std::pair(QStringLiteral("gray"), QStringLiteral("gray")); };
    h.iconColor = [](const HeaderValues&) { return QStringLiteral("gray"); };
    h.badges = {
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("level")), TechnologyLevel::medieval)));
         },
         [](const HeaderValues&) { return QStringLiteral("gray"); }, true},
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("category")), TechnologyCategory::other)));
         },
         {}, false},
    };
    h.lines = {rowLine(tr("Availability"), QStringLiteral("editAvailability"))};
    h.controls = {
        picker(QStringLiteral("level"), tr("Level"), kindOptions<TechnologyLevel>(), toRaw(TechnologyLevel::medieval)),
        picker(QStringLiteral("category"), tr("Category"), kindOptions<TechnologyCategory>(), toRaw(TechnologyCategory::other)),
    };

    TabSpec overview;
    overview.label = tr("Overview");
    overview.read = {
        text(QStringLiteral("editDescription")),
        textSection(tr("How It Works"), QStringLiteral("editMechanics")),
        textSection(tr("Development History"), QStringLiteral("editDevelopmentHistory")),
        row(tr("Availability"), QStringLiteral("editAvailability")),
        row(tr("Controlled By"), QStringLiteral("editControlledBy")),
        tagSection(tr("Required Resources"), QStringLiteral("editRequiredResources"), QStringLiteral("blue")),
        tagSection(tr("Required Skills"), QStringLiteral("editRequiredSkills"), QStringLiteral("teal")),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
        // Availability and the controlling party are not counted: they show beside this text.
        note(tr("No overview details defined yet."),
             [](const store::Record& r) {
                 // The note appears only when all six values hold nothing. A text counts as soon
                 // as its optional has a value, a list as soon as it has an entry: one required
                 // skill is enough to hide the note. A new content row above needs its own test
                 // here, or the note would stand beside it.
                 const Technology& t = technologyOf(r);
                 return !t.technologyDescription().has_value() && !t.mechanics().has_value()
                        && !t.developmentHistory().has_value() && !t.notes().has_value()
                        && t.requiredResourcesList().isEmpty() && t.requiredSkillsList().isEmpty();
             }),
    };
    overview.edit = {
        heading(tr("Description")),
        longText(tr("Description"), QStringLiteral("editDescription")),
        heading(tr("How It Works")),
        longText(tr("Mechanics"), QStringLiteral("editMechanics")),
        heading(tr("Development History")),
        longText(tr("Development history"), QStringLiteral("editDevelopmentHistory")),
        grid({{tr("Availability"), QStringLiteral("editAvailability")}, {tr("Controlled By"), QStringLiteral("editControlledBy")}}),
        heading(tr("Required Resources")),
        comma(tr("Resources (comma-separated)"), QStringLiteral("editRequiredResources"), QStringLiteral("blue")),
        heading(tr("Required Skills")),
        comma(tr("Skills (comma-separated)"), QStringLiteral("editRequiredSkills"), QStringLiteral("teal")),
        heading(tr("Notes")),
        longText(tr("Notes"), QStringLiteral("editNotes")),
    };

    TabSpec inventions;
    inventions.label = tr("Inventions");
    // Taken from the card spec, so that the tab and the card list share one wording.
    inventions.emptyText = inventionCard.emptyText;
    inventions.isEmpty = [](const store::Record& r) { return technologyOf(r).inventions().empty(); };
    inventions.read = {cards(QStringLiteral("editInventions"), &inventionCard)};
    inventions.edit = {editCards(QStringLiteral("editInventions"), &inventionCard)};

    TabSpec impact;
    impact.label = tr("Impact");
    impact.read = {
        textSection(tr("Social Impact"), QStringLiteral("editSocialImpact")),
        textSection(tr("Economic Impact"), QStringLiteral("editEconomicImpact")),
    };
    impact.edit = {
        heading(tr("Social Impact")),
        longText(tr("Social impact"), QStringLiteral("editSocialImpact")),
        heading(tr("Economic Impact")),
        longText(tr("Economic Impact"), QStringLiteral("editEconomicImpact")),
    };
    // Has to follow the two assignments above, which would otherwise replace the appended rows,
    // and precede the note, which closes the reading list. The five entries take reading from 2
    // rows to 7 and editing from 4 to 14, a heading and a field for each.
    addTechnologyLists(impact,
                       {
                           {tr("Limitations"), tr("Limitations (comma-separated)"), QStringLiteral("editLimitations"), QStringLiteral("orange")},
                           {tr("Dangers"), tr("Dangers (comma-separated)"), QStringLiteral("editDangers"), QStringLiteral("red")},
                           {tr("Vulnerabilities"), tr("Vulnerabilities (comma-separated)"), QStringLiteral("editVulnerabilities"),
                            QStringLiteral("yellow")},
                           {tr("Military Applications"), tr("Military applications (comma-separated)"), QStringLiteral("editMilitaryApps"),
                            QStringLiteral("red")},
                           {tr("Civilian Applications"), tr("Civilian applications (comma-separated)"), QStringLiteral("editCivilianApps"),
                            QStringLiteral("green")},
                       });
    // Tests the two texts and each of the five lists added above. Another list passed to
    // addTechnologyLists gets its rows without further work, but has to be added to this condition
    // by hand.
    impact.read.push_back(note(tr("No impact details defined yet."), [](const store::Record& r) {
        const Technology& t = technologyOf(r);
        return !t.socialImpact().has_value() && !t.economicImpact().has_value() && t.limitationsList().isEmpty()
               && t.dangersList().isEmpty() && t.vulnerabilitiesList().isEmpty() && t.militaryApplicationsList().isEmpty()
               && t.civilianApplicationsList().isEmpty();
    }));

    TabSpec distribution;
    distribution.label = tr("Distribution");
    // Built apart so that its height, two to four lines, is set before it is copied into the edit
    // list. It has the same key as the Controlled By field in the Overview grid: both edit one
    // value.
    EditRow controlledBy = longText(tr("Controlled By"), QStringLiteral("editControlledBy"));
    controlledBy.minLines = 2;
    controlledBy.maxLines = 4;
    distribution.read = {
        tagSection(tr("Accessible To"), QStringLiteral("editAccessibleTo"), QStringLiteral("blue")),
        row(tr("Controlled By"), QStringLiteral("editControlledBy")),
        tagSection(tr("Used In Regions"), QStringLiteral("editUsedInRegions"), QStringLiteral("green")),
        note(tr("No distribution details defined yet."),
             [](const store::Record& r) {
                 const Technology& t = technologyOf(r);
                 // value_or turns a missing controlling party into an empty string, so missing and
                 // empty count alike. The party is tested here, unlike in Overview, because it is
                 // part of what this tab has to show.
                 return t.accessibleToList().isEmpty() && t.usedInRegionsList().isEmpty()
                        && t.controlledBy().value_or(QString()).isEmpty();
             }),
    };
    distribution.edit = {
        heading(tr("Accessible To")),
        comma(tr("Accessible to (comma-separated)"), QStringLiteral("editAccessibleTo"), QStringLiteral("blue")),
        heading(tr("Controlled By")),
        controlledBy,
        heading(tr("Used In Regions")),
        comma(tr("Regions (comma-separated)"), QStringLiteral("editUsedInRegions"), QStringLiteral("green")),
    };

    // Sets the order of the tabs. Each is copied, so its rows must be complete by now.
    d.tabs = {overview, inventions, impact, distribution};
    return d;
}

} // namespace mirefell
