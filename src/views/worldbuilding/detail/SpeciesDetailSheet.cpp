/*
 * Describes the species sheet as data and leaves the drawing and editing to the generic
 * DetailSheet. The constructor passes descriptor() to the base class along with the context and
 * the species. The descriptor holds the bindings, the header and six tabs, each with one list of
 * rows for reading and one for editing. Rows name their values by string keys such as editNotes,
 * and row conditions receive a plain store::Record that speciesOf casts back. Card specs are
 * function-local statics because rows take their addresses; the other parts are built anew on each
 * call.
 */
#include "views/worldbuilding/detail/SpeciesDetailSheet.h"

#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "viewmodels/worldbuilding/ReferenceScope.h"
#include "viewmodels/worldbuilding/detail/SpeciesLanguageBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// descriptor() is static, so it can run here while the base class is not yet constructed. It must
// stay free of any use of this object.
SpeciesDetailSheet::SpeciesDetailSheet(store::ModelContext& context, Species& species, QWidget* parent)
    : DetailSheet(descriptor(), context, species, parent)
{
    setObjectName(QStringLiteral("speciesDetailSheet"));
}

namespace {

// Gives the typed view that the row conditions need, since they are called with the general
// store::Record. The cast is unchecked: it is valid only for a record that really is a Species,
// like the one the constructor hands to the base.
const Species& speciesOf(const store::Record& r)
{
    return static_cast<const Species&>(r);
}

// Adapts referenceOptions to the function that reference() takes, with the kind of record fixed by
// the template argument: speciesReferences<Language> offers languages, speciesReferences<Religion>
// religions. The edited species goes along because the choices are limited to its scope.
template <class C>
std::vector<std::pair<QString, QString>> speciesReferences(store::ModelContext& context, const store::Record& r)
{
    return worldbuilding::referenceOptions<C>(context, speciesOf(r));
}

// A list edited as one comma-separated text: its caption, then the field with the items as tags.
void speciesTagField(std::vector<EditRow>& rows, const QString& label, const QString& key, const QString& color)
{
    // The label serves twice: bare as the caption, and inside the placeholder, where
    // "Environments" becomes "Environments (comma separated)". tr() is qualified because a free
    // function has none of its own. The row goes to the end of the list, so the place of a call
    // among the other statements decides the field's place in the tab.
    EditRow field = comma(SpeciesDetailSheet::tr("%1 (comma separated)").arg(label), key, color);
    field.caption = label;
    rows.push_back(std::move(field));
}

// An ability's title in the colour of its tags, 8 points above them.
ReadRow abilitySection(const QString& title, const QString& key, const QString& color)
{
    ReadRow section = tagSection(title, key, color);
    section.color = color;
    section.spacing = 8;
    return section;
}

// By position: reading tags are capsules (radius -1) inset 12 by 6; tags under an edited list 8 by
// 3, radius 10; captioned tags 8 by 4, radius 8; quiet field labels on; labelled tags 10 by 4,
// radius 12. Only the first take the tag's colour for their text. A member inserted in the middle
// of SheetLook or ChipLook would shift these values. The two heading members keep their defaults,
// 0 and false.
const SheetLook speciesLook{{12, 6, -1, true}, {8, 3, 10, false}, {8, 4, 8, false}, true, ChipLook{10, 4, 12, false}};

} // namespace

// Works from the sheet's settings through the header to the tabs, which are joined at the end.
// Card specs are created on the first call and reused, so their translated texts stay in the
// language active then; the other texts are translated at each call.
DetailSheetDescriptor SpeciesDetailSheet::descriptor()
{
// A short name for QStringLiteral within this function. It accepts string literals only and is
// undefined again at the end, so that it does not spread to code below.
#define K QStringLiteral
    // The header lambdas capture this string by value, because they are stored in the returned
    // descriptor and outlive this local.
    const auto brown = K("brown");
    DetailSheetDescriptor d;
    d.presentation = DetailSheetDescriptor::Presentation::segmented;
    d.minimumSize = QSize(750, 650);
    d.size = QSize(820, 700);
    d.doneHasSymbol = false;
    d.tabPickerTitle = tr("Species section");
    d.tabInset = 16;
    d.headerOnFirstTabOnly = true;
    d.deleteTitle = tr("Delete Species?");
    // The rows and these bindings meet only through the keys, which are plain strings: a misspelt
    // key still compiles. Renaming one means changing the bindings, the reading rows and the
    // editing rows together.
    d.bindings = worldbuilding::speciesBindings;
    // The stamp is in UTC, so times written in different zones compare directly. The cast has the
    // same precondition as speciesOf, but here the record is writable.
    d.stampUpdated = [](store::Record& r) { static_cast<Species&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };
    // The tab's rows, section titles among them, stand 20 apart. Field labels in the quiet caption;
    // a list's tags under its caption in the normal text colour (10 by 4, radius 12); the tags
    // under a list field 8 by 3, radius 10.
    d.sectionSpacing = 20;
    d.look = speciesLook;

    HeaderSpec& h = d.header;
    h.namePlaceholder = tr("Species Name");
    h.plainNameField = true;
    // rawOr turns the stored text into the enum, with humanoid as the fallback. The type picker
    // below has the same default, so that icon, label and picker agree; change them together.
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(K("type")), SpeciesType::humanoid)); };
    h.gradient = [brown](const HeaderValues&) { return std::pair(brown, brown); };
    h.iconColor = [brown](const HeaderValues&) { return brown; };
    h.dividerBelow = true;
    h.emblemSide = 80;
    h.emblemSymbolSize = 32;
    h.emblemOpacity = 0.2;
    auto typeName = [](const HeaderValues& v) { return displayName(rawOr(v.text(K("type")), SpeciesType::humanoid)); };
    // Name, then "type • rarity", then the origin and the playable mark as tags.
    h.badges = {
        HeaderBadge([](const HeaderValues& v) { return std::optional(displayName(rawOr(v.text(K("origin")), SpeciesOrigin::natural))); },
                    [brown](const HeaderValues&) { return brown; }, true, K("leaf.fill")),
        HeaderBadge([](const HeaderValues& v) { return v.flag(K("isPlayable")) ? std::optional(tr("Playable")) : std::nullopt; },
                    [](const HeaderValues&) { return K("green"); }, true, K("checkmark.circle.fill")),
    };
    // Index 0 is the origin badge, whose symbol follows its value; the playable mark keeps its
    // fixed check mark and gives no text at all when its flag is off. Reordering the badges means
    // changing this index.
    h.badges[0].symbolOf = [](const HeaderValues& v) { return icon(rawOr(v.text(K("origin")), SpeciesOrigin::natural)); };
    for (HeaderBadge& badge : h.badges)
        badge.tag = true; // capsules of the colour's wash, not controls
    h.lines = {
        nameLine(),
        bulletLine({{typeName, brown},
                    {[](const HeaderValues& v) { return displayName(rawOr(v.text(K("rarity")), SpeciesRarity::common)); }, {}}}),
        badgesLine(),
    };
    // The lines after this list reach the pickers by index: 0 rarity, 1 type, 2 origin. Each
    // default is the raw form of the fallback used in the reading header.
    h.controls = {
        picker(K("rarity"), tr("Rarity"), kindOptions<SpeciesRarity>(), toRaw(SpeciesRarity::common), 0),
        picker(K("type"), tr("Type"), kindOptions<SpeciesType>(), toRaw(SpeciesType::humanoid), 1),
        picker(K("origin"), tr("Origin"), kindOptions<SpeciesOrigin>(), toRaw(SpeciesOrigin::natural), 1),
    };
    // When read, the header shows the type in front of the rarity. Giving the rarity picker the
    // type name as its leading text keeps the two together while editing.
    h.controls[0].leading = [typeName, brown](const HeaderValues& v) { return std::pair(typeName(v), brown); };
    for (int i : {1, 2}) {
        h.controls[i].titled = true;
        h.controls[i].small = true;
    }

    // Overview
    TabSpec overview;
    overview.label = tr("Overview");
    overview.read = {
        cell(tr("Formal Name"), K("editFormalName")),
        [] {
            ReadRow description = primaryText(K("editDescription"));
            description.whenPresent = true; // an empty description reads as an empty line
            return description;
        }(),
        textSection(tr("Origin"), K("editOriginStory")),
        textSection(tr("History"), K("editHistory")),
        textSection(tr("Homeland"), K("editHomeland")),
        textSection(tr("Notes"), K("editNotes")),
    };
    overview.edit = {
        heading(tr("Identification")),
        editCells({field(tr("Formal Name"), K("editFormalName")), field(tr("Self Name"), K("editSelfName")),
                   field(tr("Homeland"), K("editHomeland")),
                   reference(tr("Ancestor species"), K("editAncestorSpeciesId"), speciesReferences<Species>)}),
        heading(tr("Linked References")),
        editCells({reference(tr("Primary language"), K("editPrimaryLanguageId"), speciesReferences<Language>),
                   reference(tr("Primary religion"), K("editPrimaryReligionId"), speciesReferences<Religion>)}),
    };
    // From here the rows are appended one at a time, because speciesTagField writes into the
    // vector and cannot stand in the initialiser list. The order of the statements is the order of
    // the rows: a heading first, then the fields it covers.
    overview.edit.push_back(heading(tr("Preferred Environments")));
    speciesTagField(overview.edit, tr("Environments"), K("editPreferredEnvironments"), brown);
    overview.edit.push_back(heading(tr("Description")));
    overview.edit.push_back(captionedLongText(tr("Description"), tr("Species description..."), K("editDescription")));
    overview.edit.push_back(captionedLongText(tr("Origin Story"), tr("Origin story..."), K("editOriginStory")));
    overview.edit.push_back(captionedLongText(tr("History"), tr("History..."), K("editHistory")));
    overview.edit.push_back(heading(tr("Classification")));
    EditRow playable = editToggle(tr("Playable Species"), K("isPlayable"));
    playable.caption = tr("Playable");
    overview.edit.push_back(editCells({editPicker(tr("Intelligence"), K("intelligence"), kindOptions<IntelligenceLevel>(),
                                                  toRaw(IntelligenceLevel::sapient)),
                                       playable}));
    overview.edit.push_back(heading(tr("Notes")));
    overview.edit.push_back(captionedLongText(tr("Notes"), tr("Additional notes..."), K("editNotes")));

    // Physical
    TabSpec physical;
    physical.label = tr("Physical");
    // The placeholder asks only about physical() and the lifecycle rows only about lifecycle(), so
    // the two halves of the tab are decided separately. The divider shares the condition of the
    // lifecycle section; with a different one, a line could stand with nothing below it.
    physical.read = {
        placeholder(K("figure.stand"), tr("No Physical Details"), tr("Tap Edit to add height, weight, and physical characteristics."),
                    [](const store::Record& r) { return !speciesOf(r).physical().has_value(); }),
        section(tr("Physical Characteristics"),
                {cells({row(tr("Average Height"), K("editAvgHeight")), row(tr("Average Weight"), K("editAvgWeight")),
                        row(tr("Body Type"), K("editBodyType")), row(tr("Limbs"), K("editLimbs")),
                        row(tr("Dimorphism"), K("editDimorphism"))}),
                 chipSection(tr("Distinguishing Features"), K("editDistinguishingFeatures"), brown),
                 chipSection(tr("Senses"), K("editSenses"), K("blue"))},
                [](const store::Record& r) { return speciesOf(r).physical().has_value(); }),
        divider([](const store::Record& r) { return speciesOf(r).lifecycle().has_value(); }),
        section(tr("Lifecycle"),
                {cells({row(tr("Average Lifespan"), K("editAvgLifespan")), row(tr("Max Lifespan"), K("editMaxLifespan")),
                        row(tr("Maturity Age"), K("editMaturityAge")), row(tr("Elder Age"), K("editElderAge")),
                        row(tr("Aging Rate"), K("editAgingRate"))}),
                 chipSection(tr("Life Stages"), K("editLifeStages"), K("green"))},
                [](const store::Record& r) { return speciesOf(r).lifecycle().has_value(); }),
    };
    physical.edit = {
        heading(tr("Physical Characteristics")),
        grid({{tr("Average Height"), K("editAvgHeight")}, {tr("Average Weight"), K("editAvgWeight")},
              {tr("Body Type"), K("editBodyType")}, {tr("Limbs"), K("editLimbs")}, {tr("Dimorphism"), K("editDimorphism")}}),
    };
    speciesTagField(physical.edit, tr("Distinguishing Features"), K("editDistinguishingFeatures"), brown);
    speciesTagField(physical.edit, tr("Skin Types"), K("editSkinTypes"), brown);
    speciesTagField(physical.edit, tr("Colorations"), K("editColorations"), brown);
    speciesTagField(physical.edit, tr("Senses"), K("editSenses"), brown);
    speciesTagField(physical.edit, tr("Special Organs"), K("editSpecialOrgans"), brown);
    speciesTagField(physical.edit, tr("Variations"), K("editVariations"), brown);
    physical.edit.push_back(editDivider());
    physical.edit.push_back(heading(tr("Lifecycle")));
    physical.edit.push_back(grid({{tr("Average Lifespan"), K("editAvgLifespan")}, {tr("Max Lifespan"), K("editMaxLifespan")},
                                  {tr("Maturity Age"), K("editMaturityAge")}, {tr("Elder Age"), K("editElderAge")},
                                  {tr("Aging Rate"), K("editAgingRate")}, {tr("Reproduction"), K("editReproduction")},
                                  {tr("Birth Rate"), K("editBirthRate")}}));
    speciesTagField(physical.edit, tr("Life Stages"), K("editLifeStages"), brown);
    speciesTagField(physical.edit, tr("Mortality Causes"), K("editMortality"), brown);

    // Abilities
    TabSpec abilities;
    abilities.label = tr("Abilities");
    abilities.read = {
        placeholder(K("bolt.fill"), tr("No Abilities Defined"), tr("Tap Edit to add natural abilities, strengths, and weaknesses."),
                    [](const store::Record& r) { return !speciesOf(r).abilities().has_value(); }),
        abilitySection(tr("Natural Abilities"), K("editNaturalAbilities"), K("green")),
        abilitySection(tr("Strengths"), K("editPhysicalStrengths"), K("blue")),
        abilitySection(tr("Weaknesses"), K("editPhysicalWeaknesses"), K("red")),
        abilitySection(tr("Immunities"), K("editImmunities"), K("purple")),
        abilitySection(tr("Vulnerabilities"), K("editVulnerabilities"), K("orange")),
        abilitySection(tr("Dietary Needs"), K("editDietaryNeeds"), brown),
        abilitySection(tr("Environmental Needs"), K("editEnvironmentalNeeds"), K("teal")),
        cell(tr("Magical Affinity"), K("editMagicalAffinity")),
    };
    // This assignment has to come before the appended rows: an assignment further down would
    // discard whatever had been added until then.
    abilities.edit = {heading(tr("Abilities & Powers"))};
    speciesTagField(abilities.edit, tr("Natural Abilities"), K("editNaturalAbilities"), brown);
    abilities.edit.push_back(field(tr("Magical Affinity"), K("editMagicalAffinity")));
    abilities.edit.push_back(heading(tr("Strengths & Weaknesses")));
    speciesTagField(abilities.edit, tr("Physical Strengths"), K("editPhysicalStrengths"), brown);
    speciesTagField(abilities.edit, tr("Physical Weaknesses"), K("editPhysicalWeaknesses"), brown);
    speciesTagField(abilities.edit, tr("Immunities"), K("editImmunities"), brown);
    speciesTagField(abilities.edit, tr("Vulnerabilities"), K("editVulnerabilities"), brown);
    abilities.edit.push_back(heading(tr("Needs")));
    speciesTagField(abilities.edit, tr("Dietary Needs"), K("editDietaryNeeds"), brown);
    speciesTagField(abilities.edit, tr("Environmental Needs"), K("editEnvironmentalNeeds"), brown);

    // Society (its reading also lists the relations, compactly)
    static const CardSpec relationLine = [] {
        // Only the title key and the trailing key are set. The edit fields can stay empty because
        // this spec is used for reading alone; relations are edited through relationCard on the
        // Relations tab. It is static since cards() is given its address, which must stay valid
        // after descriptor() returns.
        CardSpec c{K("speciesName"), {}, K("relationship"), {}, {}, {}, {}, {}, {}};
        c.lineTitle = true;
        return c;
    }();
    TabSpec society;
    society.label = tr("Society");
    // The placeholder and the social section depend on society(), the divider on
    // interspeciesRelations(): a species with relations but no society details still gets the
    // divider above them.
    society.read = {
        placeholder(K("person.3.fill"), tr("No Society Details"), tr("Tap Edit to add social structure, values, and cultural details."),
                    [](const store::Record& r) { return !speciesOf(r).society().has_value(); }),
        section(tr("Social Structure"),
                {cells({row(tr("Social Structure"), K("editSocialStructure")), row(tr("Family Unit"), K("editFamilyUnit")),
                        row(tr("Leadership"), K("editLeadership")), row(tr("Gender Roles"), K("editGenderRoles")),
                        row(tr("Technology"), K("editTechnology")), row(tr("Warfare"), K("editWarfare"))}),
                 chipSection(tr("Core Values"), K("editValues"), K("blue")), chipSection(tr("Taboos"), K("editTaboos"), K("red")),
                 chipSection(tr("Traditions"), K("editTraditions"), K("purple")),
                 chipSection(tr("Arts"), K("editArts"), K("orange"))},
                [](const store::Record& r) { return speciesOf(r).society().has_value(); }),
        divider([](const store::Record& r) { return !speciesOf(r).interspeciesRelations().empty(); }),
        section(tr("Relations with Other Species"), {cards(K("editInterspeciesRelations"), &relationLine)}),
    };
    society.edit = {
        heading(tr("Social Structure")),
        grid({{tr("Social Structure"), K("editSocialStructure")}, {tr("Family Unit"), K("editFamilyUnit")},
              {tr("Gender Roles"), K("editGenderRoles")}, {tr("Leadership"), K("editLeadership")},
              {tr("Technology"), K("editTechnology")}, {tr("Warfare"), K("editWarfare")}}),
        heading(tr("Culture")),
    };
    speciesTagField(society.edit, tr("Core Values"), K("editValues"), brown);
    speciesTagField(society.edit, tr("Taboos"), K("editTaboos"), brown);
    speciesTagField(society.edit, tr("Traditions"), K("editTraditions"), brown);
    speciesTagField(society.edit, tr("Arts"), K("editArts"), brown);

    // Relations
    static const CardSpec relationCard = [brown] {
        // The first inner list is what a relation shows when read, the second what can be edited.
        // Prejudices and the interbreeding flag stand in the second only.
        CardSpec c{
        K("speciesName"),
        tr("Relation"),
        K("relationship"),
        {
            {CardReadPart::Kind::cell, K("currentStatus"), tr("Status"), {}},
            {CardReadPart::Kind::text, K("history"), {}, {}},
            {CardReadPart::Kind::tags, K("commonInteractions"), {}, K("blue")},
        },
        {
            gridField(CardField::Kind::plain, K("speciesName"), tr("Species Name")),
            gridField(CardField::Kind::plain, K("relationship"), tr("Relationship")),
            gridField(CardField::Kind::optionalText, K("currentStatus"), tr("Current Status")),
            multiLineField(K("history"), tr("History")),
            commaField(K("commonInteractions"), tr("Common Interactions"), tr("Common Interactions (comma separated)"), brown),
            commaField(K("prejudices"), tr("Prejudices"), tr("Prejudices (comma separated)"), brown),
            toggleField(K("canInterbreed"), tr("Can Interbreed")),
        },
        tr("Add Relation"),
        brown,
        tr("No interspecies relations defined. Tap + to add one."),
        };
        // Index 3 is the history field, counted from 0 after species name, relationship and
        // current status. A field inserted before it would take the placeholder instead.
        c.fields[3].placeholder = tr("History...");
        c.trailingFormat = tr("— %1");
        c.trailingBody = true;
        c.editTitle = tr("Relation %1");
        c.sectionTitle = tr("Interspecies Relations");
        // Each relation reads as a plain block closed by a divider, not as a card.
        c.plainBlocks = true;
        c.plainAdd = true;
        c.defaultRemove = true;
        c.look = speciesLook;
        // The look is a copy, so speciesLook itself is untouched. Without labelled tags the lists
        // in a relation fall back to the reading tags: coloured capsules inset 12 by 6 instead of
        // 10 by 4.
        c.look.labelledTags.reset();
        return c;
    }();
    TabSpec relations;
    relations.label = tr("Relations");
    relations.inset = 20;
    // The section's title stands over its empty text too; the blocks stand in the tab's own
    // column, as far apart as its other rows.
    relations.read = {section(tr("Interspecies Relations"),
                              {centredNote(tr("No interspecies relations defined yet."),
                                    [](const store::Record& r) { return speciesOf(r).interspeciesRelations().empty(); })},
                              [](const store::Record&) { return true; }),
                      cards(K("editInterspeciesRelations"), &relationCard)};
    // Reading and editing share the key and the spec, so a change to relationCard reaches both.
    relations.edit = {editCards(K("editInterspeciesRelations"), &relationCard)};

    // Variants
    static const CardSpec variantCard = [brown] {
        // Region and population are optional texts, not numbers: a population of "about 2000" is
        // accepted and reads as "Population: about 2000". The region's format is %1 alone, which
        // leaves the text without a label beside its map symbol.
        CardSpec c{
            K("name"),
            tr("Variant"),
            K("status"),
            {
                {CardReadPart::Kind::symbolText, K("region"), QStringLiteral("%1"), {}, {}, {}, K("map")},
                {CardReadPart::Kind::captionJoined, K("distinctiveTraits"), tr("Distinctive Traits"), {}},
                {CardReadPart::Kind::symbolText, K("population"), tr("Population: %1"), {}, {}, {}, K("person.2")},
            },
            {
                gridField(CardField::Kind::plain, K("name"), tr("Name")),
                gridField(CardField::Kind::optionalText, K("region"), tr("Region")),
                gridField(CardField::Kind::optionalText, K("population"), tr("Population")),
                gridField(CardField::Kind::optionalText, K("status"), tr("Status")),
                commaField(K("distinctiveTraits"), tr("Distinctive Traits"), tr("Distinctive traits (comma separated)"), brown),
                commaField(K("culturalDifferences"), tr("Cultural Differences"), tr("Cultural differences (comma separated)"),
                           K("purple")),
            },
            tr("Add Variant"),
            brown,
            tr("No variants yet. Tap Add Variant to create one."),
        };
        c.fields[0].placeholder = tr("Variant name");
        c.newTitle = K("New Variant"); // stored data, not a label
        c.trailingCapsule = true;
        c.prominentAdd = true;
        c.editTitle = tr("Variant");
        c.sectionTitle = tr("Variants / Subspecies");
        // Cards inset 16 and rounded 16, their reading lines 12 apart; quiet field labels and
        // the list fields' tags in the normal text colour.
        c.surfaceInset = 16;
        c.surfaceRadius = 16;
        c.readSpacing = 12;
        // Unlike relationCard, this keeps the labelled tags of 10 by 4.
        c.look = speciesLook;
        return c;
    }();
    TabSpec variants;
    variants.label = tr("Variants");
    variants.read = {
        placeholder(K("arrow.triangle.branch"), tr("No Variants"), tr("Tap Edit to add subspecies or regional variants."),
                    [](const store::Record& r) { return speciesOf(r).subspeciesList().empty(); }),
        cards(K("editSubspeciesList"), &variantCard),
    };
    variants.edit = {editCards(K("editSubspeciesList"), &variantCard)};

    // This is the order of the tabs, and headerOnFirstTabOnly ties the header to the one that
    // stands first. The tabs are copied in, so a change to a local tab after this line would not
    // reach the sheet.
    d.tabs = {overview, physical, abilities, society, relations, variants};
    return d;
#undef K
}

} // namespace mirefell
