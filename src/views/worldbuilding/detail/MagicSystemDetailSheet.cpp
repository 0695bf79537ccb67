/*
 * Describes the magic system sheet as data: the constructor passes a finished descriptor to
 * DetailSheet, which receives the record and context with it. The descriptor joins a delete title,
 * buffer bindings, an update stamp, a header and five tabs, and each tab pairs a list of blocks
 * for reading with one for editing. Blocks name their value by a string key such as "editLore",
 * while the emptiness tests look at the record itself. The two card specs are handed to the tabs
 * by address, so they have to outlive the call that builds the descriptor.
 */
#include "views/worldbuilding/detail/MagicSystemDetailSheet.h"

#include "models/worldbuilding/MagicSystem.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// descriptor() is static, so it can run in the initialiser list before the base class is
// constructed.
MagicSystemDetailSheet::MagicSystemDetailSheet(store::ModelContext& context, MagicSystem& system, QWidget* parent)
    : DetailSheet(descriptor(), context, system, parent)
{
}

// Each call assembles a new descriptor, but the card specs inside are made on the first call and
// shared by later ones, including their translated texts.
DetailSheetDescriptor MagicSystemDetailSheet::descriptor()
{
    const auto purple = QStringLiteral("purple");
    // Static because the Abilities tab stores a pointer to it. The keys are fields inside one
    // ability, while the whole list goes by "editAbilities". Missing or empty values leave no
    // line, so an ability with just a name reads as a title alone.
    static const CardSpec abilityCard{
        QStringLiteral("name"),
        tr("New Ability"),
        QStringLiteral("rarity"),
        {
            {CardReadPart::Kind::text, QStringLiteral("description"), {}, {}},
            {CardReadPart::Kind::row, QStringLiteral("cost"), tr("Cost"), {}},
            {CardReadPart::Kind::captionTags, QStringLiteral("limitations"), tr("Limitations"), QStringLiteral("red")},
            {CardReadPart::Kind::captionTags, QStringLiteral("sideEffects"), tr("Side Effects"), QStringLiteral("orange")},
            {CardReadPart::Kind::captionTags, QStringLiteral("prerequisites"), tr("Prerequisites"), QStringLiteral("blue")},
        },
        {
            gridField(CardField::Kind::plain, QStringLiteral("name"), tr("Name")),
            gridField(CardField::Kind::optionalText, QStringLiteral("cost"), tr("Cost")),
            gridField(CardField::Kind::optionalText, QStringLiteral("rarity"), tr("Rarity")),
            multiLineField(QStringLiteral("description"), tr("Description")),
            commaField(QStringLiteral("limitations"), tr("Limitations (comma-separated)"), tr("Limitations")),
            commaField(QStringLiteral("sideEffects"), tr("Side Effects (comma-separated)"), tr("Side Effects")),
            commaField(QStringLiteral("prerequisites"), tr("Prerequisites (comma-separated)"), tr("Prerequisites")),
        },
        tr("Add Ability"),
        QStringLiteral("purple"),
        tr("No abilities defined yet."),
    };
    // The values are positional and follow the same order as in abilityCard. Each key in the read
    // parts returns among the edit fields, so whatever the card shows can also be changed; a key
    // added to one list needs its partner in the other.
    static const CardSpec practitionerCard{
        QStringLiteral("name"),
        tr("New Practitioner"),
        QStringLiteral("socialStatus"),
        {
            {CardReadPart::Kind::text, QStringLiteral("description"), {}, {}},
            {CardReadPart::Kind::captionTags, QStringLiteral("requirements"), tr("Requirements"), QStringLiteral("blue")},
            {CardReadPart::Kind::captionTags, QStringLiteral("abilities"), tr("Abilities"), QStringLiteral("purple")},
            {CardReadPart::Kind::captionTags, QStringLiteral("restrictions"), tr("Restrictions"), QStringLiteral("red")},
        },
        {
            gridField(CardField::Kind::plain, QStringLiteral("name"), tr("Name")),
            gridField(CardField::Kind::optionalText, QStringLiteral("socialStatus"), tr("Social Status")),
            multiLineField(QStringLiteral("description"), tr("Description")),
            commaField(QStringLiteral("requirements"), tr("Requirements (comma-separated)"), tr("Requirements")),
            commaField(QStringLiteral("abilities"), tr("Abilities (comma-separated)"), tr("Abilities")),
            commaField(QStringLiteral("restrictions"), tr("Restrictions (comma-separated)"), tr("Restrictions")),
        },
        tr("Add Practitioner Type"),
        QStringLiteral("purple"),
        tr("No practitioner types defined yet."),
    };

    // The cast is unchecked, so this descriptor may be used with a MagicSystem record and no other
    // kind; the constructor ensures that by its parameter type. The lambda captures nothing and is
    // cheap to copy into the tab callbacks.
    auto system = [](const store::Record& r) -> const MagicSystem& { return static_cast<const MagicSystem&>(r); };

    DetailSheetDescriptor d;
    d.deleteTitle = tr("Delete Magic System?");
    d.bindings = worldbuilding::magicSystemBindings;
    // Casts to a mutable MagicSystem because it writes. UTC keeps stamps comparable when the
    // machine's time zone changes.
    d.stampUpdated = [](store::Record& r) { static_cast<MagicSystem&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };

    HeaderSpec& h = d.header;
    h.namePlaceholder = tr("Name");
    // The source is read as text and converted with innate as the fallback. The badge and the
    // picker below name the same default, so they must be changed together; the same holds for
    // uncommon as the rarity.
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(QStringLiteral("sourceType")), MagicSourceType::innate)); };
    // Both ends are equal, which gives a flat colour. The string is captured by value because the
    // callback runs after this function has returned.
    h.gradient = [purple](const HeaderValues&) { return std::pair(purple, purple); };
    h.badges = {
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("sourceType")), MagicSourceType::innate)));
         },
         [purple](const HeaderValues&) { return purple; }, true},
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("rarity")), MagicRarity::uncommon)));
         },
         {}, false},
    };
    h.lines = {scaleLine(QStringLiteral("hardness"), tr("Soft"), tr("Hard"), tr("Magic Hardness"), purple)};
    // Kept in a variable because its spoken value and tint are set after slider() returns. It
    // edits the same "hardness" key that the scale line above displays.
    HeaderControl hardness = slider(QStringLiteral("hardness"), tr("Magic Hardness"), 0, 100, 1, tr("Soft"), tr("Hard"),
                                    tr("Adjusts whether this magic system is soft and mysterious or hard and rule-defined."));
    // The placeholder stays in the translated text until a value is known: 40 is announced as "40
    // out of 100".
    hardness.accessibleValue = tr("%1 out of 100");
    hardness.tint = purple;
    h.controls = {
        picker(QStringLiteral("sourceType"), tr("Source"), kindOptions<MagicSourceType>(), toRaw(MagicSourceType::innate)),
        picker(QStringLiteral("rarity"), tr("Rarity"), kindOptions<MagicRarity>(), toRaw(MagicRarity::uncommon)),
        hardness,
    };

    // Overview
    TabSpec overview;
    overview.label = tr("Overview");
    overview.read = {
        text(QStringLiteral("editDescription")),
        textSection(tr("Lore"), QStringLiteral("editLore")),
        section(tr("Manifestations"),
                {row(tr("Visual"), QStringLiteral("editVisual")), row(tr("Auditory"), QStringLiteral("editAuditory")),
                 row(tr("Other"), QStringLiteral("editOtherSensory"))},
                [system](const store::Record& r) {
                    // One filled value is enough for the section: a system with just an auditory
                    // manifestation still gets the heading. The test asks whether a value is
                    // present, not whether its text is non-empty.
                    const MagicSystem& m = system(r);
                    return m.visualManifestation().has_value() || m.auditoryManifestation().has_value()
                        || m.otherSensoryEffects().has_value();
                }),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
    };
    // Nothing here is conditional, unlike the Manifestations section on the read side, so an
    // author can reach fields that are still unset.
    overview.edit = {
        heading(tr("Description")),
        longText(tr("Description"), QStringLiteral("editDescription")),
        heading(tr("Lore")),
        longText(tr("Lore & History"), QStringLiteral("editLore")),
        heading(tr("Manifestations")),
        grid({{tr("Visual"), QStringLiteral("editVisual")}, {tr("Auditory"), QStringLiteral("editAuditory")}}),
        field(tr("Other Sensory"), QStringLiteral("editOtherSensory")),
        heading(tr("Notes")),
        longText(tr("Notes"), QStringLiteral("editNotes")),
    };

    // Rules
    TabSpec rules;
    rules.label = tr("Rules");
    rules.emptyText = tr("No rules defined yet.");
    // Looks at the rules object as a whole, so one that exists with six empty lists does not count
    // as empty.
    rules.isEmpty = [system](const store::Record& r) { return !system(r).rules().has_value(); };
    // One table feeds both modes, which keeps title, key and colour of a list the same in each.
    // The row order is the order on the tab.
    const std::tuple<QString, QString, QString, QString> ruleLists[] = {
        {tr("Fundamental Laws"), tr("Fundamental Laws (comma-separated)"), QStringLiteral("editFundamentalLaws"), purple},
        {tr("Costs"), tr("Costs (comma-separated)"), QStringLiteral("editCosts"), QStringLiteral("orange")},
        {tr("Limitations"), tr("Limitations (comma-separated)"), QStringLiteral("editLimitations"), QStringLiteral("red")},
        {tr("Prohibitions"), tr("Prohibitions (comma-separated)"), QStringLiteral("editProhibitions"), QStringLiteral("pink")},
        {tr("Consequences"), tr("Consequences (comma-separated)"), QStringLiteral("editConsequences"), QStringLiteral("yellow")},
        {tr("Balancing Factors"), tr("Balancing Factors (comma-separated)"), QStringLiteral("editBalancingFactors"),
         QStringLiteral("green")},
    };
    // Six rows give six read sections and twelve edit blocks, a heading and a field for each.
    for (const auto& [title, placeholder, key, colour] : ruleLists) {
        rules.read.push_back(tagSection(title, key, colour));
        rules.edit.push_back(heading(title));
        rules.edit.push_back(comma(placeholder, key, colour));
    }

    TabSpec abilities;
    abilities.label = tr("Abilities");
    abilities.emptyText = abilityCard.emptyText;
    abilities.isEmpty = [system](const store::Record& r) { return system(r).abilities().empty(); };
    abilities.read = {cards(QStringLiteral("editAbilities"), &abilityCard)};
    abilities.edit = {editCards(QStringLiteral("editAbilities"), &abilityCard)};

    TabSpec practitioners;
    practitioners.label = tr("Practitioners");
    practitioners.emptyText = practitionerCard.emptyText;
    practitioners.isEmpty = [system](const store::Record& r) { return system(r).practitionerTypes().empty(); };
    practitioners.read = {cards(QStringLiteral("editPractitionerTypes"), &practitionerCard)};
    practitioners.edit = {editCards(QStringLiteral("editPractitionerTypes"), &practitionerCard)};

    TabSpec counters;
    counters.label = tr("Counters");
    counters.emptyText = tr("No weaknesses or counters defined yet.");
    counters.isEmpty = [system](const store::Record& r) {
        // Both lists must be empty: a system with one counter and no weaknesses keeps its tab
        // content.
        return system(r).weaknessList().isEmpty() && system(r).counterList().isEmpty();
    };
    counters.read = {tagSection(tr("Weaknesses"), QStringLiteral("editWeaknesses"), QStringLiteral("red")),
                     tagSection(tr("Counters"), QStringLiteral("editCounters"), QStringLiteral("blue"))};
    counters.edit = {heading(tr("Weaknesses")),
                     comma(tr("Weaknesses (comma-separated)"), QStringLiteral("editWeaknesses"), QStringLiteral("red")),
                     heading(tr("Counters")),
                     comma(tr("Counters (comma-separated)"), QStringLiteral("editCounters"), QStringLiteral("blue"))};

    // The tabs are copied here, so a change made to one of the local variables after this line
    // would be lost.
    d.tabs = {overview, rules, abilities, practitioners, counters};
    return d;
}

} // namespace mirefell
