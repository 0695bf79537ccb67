/*
 * Describes the religion sheet as data: the constructor builds a descriptor and hands it to the
 * base sheet together with the record. The descriptor holds a header and five tabs, and each tab
 * has one list of blocks for reading and one for editing. String keys tie the two lists together:
 * a value is shown and edited through the same key, so renaming a key in one place breaks the
 * pair. Emptiness tests look at the record itself, while the header's functions work from the
 * header values they are passed. The deity card layout is shared by address, so it has to outlive
 * the descriptors that point to it.
 */
#include "views/worldbuilding/detail/ReligionDetailSheet.h"

#include "models/worldbuilding/Religion.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// The descriptor is built as an argument, before the base part of the object exists, so
// descriptor() must not depend on any state of the sheet.
ReligionDetailSheet::ReligionDetailSheet(store::ModelContext& context, Religion& religion, QWidget* parent)
    : DetailSheet(descriptor(), context, religion, parent)
{
}

namespace {
// The cast is unchecked, so it is valid only for a record that really is a Religion. The sheet's
// constructor accepts nothing else, which is what the lambdas below rely on; using this descriptor
// with another kind of record would be undefined behaviour.
const Religion& religionOf(const store::Record& r)
{
    return static_cast<const Religion&>(r);
}
} // namespace

DetailSheetDescriptor ReligionDetailSheet::descriptor()
{
    // The lambdas below capture this string by value because they are returned inside the
    // descriptor and run after this function has ended; a capture by reference would dangle.
    const auto orange = QStringLiteral("orange");
    // Static because the Deities tab stores its address: a plain local would be gone once the
    // descriptor is returned. The first inner list lays out the reading card, the second the
    // editing card, and both name the fields of a deity item by the same keys. The lists need not
    // match: "mythology" can be edited but has no part on the reading card.
    static const CardSpec deityCard{
        QStringLiteral("name"),
        tr("New Deity"),
        QStringLiteral("alignment"),
        {
            {CardReadPart::Kind::joined, QStringLiteral("titles"), {}, QStringLiteral("orange")},
            {CardReadPart::Kind::tags, QStringLiteral("domains"), {}, QStringLiteral("yellow")},
            {CardReadPart::Kind::text, QStringLiteral("personality"), {}, {}},
            {CardReadPart::Kind::row, QStringLiteral("appearance"), tr("Appearance"), {}},
            {CardReadPart::Kind::captionTags, QStringLiteral("symbols"), tr("Symbols"), QStringLiteral("orange")},
            {CardReadPart::Kind::captionTags, QStringLiteral("worshipPractices"), tr("Worship"), QStringLiteral("indigo")},
            {CardReadPart::Kind::captionTags, QStringLiteral("relationships"), tr("Relationships"), QStringLiteral("pink")},
        },
        {
            gridField(CardField::Kind::plain, QStringLiteral("name"), tr("Name")),
            gridField(CardField::Kind::optionalText, QStringLiteral("alignment"), tr("Alignment")),
            multiLineField(QStringLiteral("appearance"), tr("Appearance")),
            multiLineField(QStringLiteral("personality"), tr("Personality")),
            multiLineField(QStringLiteral("mythology"), tr("Mythology")),
            commaField(QStringLiteral("titles"), tr("Titles (comma-separated)"), tr("Titles")),
            commaField(QStringLiteral("domains"), tr("Domains (comma-separated)"), tr("Domains"), QStringLiteral("yellow")),
            commaField(QStringLiteral("symbols"), tr("Symbols (comma-separated)"), tr("Symbols")),
            commaField(QStringLiteral("worshipPractices"), tr("Worship Practices (comma-separated)"), tr("Worship Practices")),
            commaField(QStringLiteral("relationships"), tr("Relationships (comma-separated)"), tr("Relationships"), QStringLiteral("pink")),
        },
        tr("Add Deity"),
        QStringLiteral("orange"),
        tr("No deities defined yet."),
    };

    DetailSheetDescriptor d;
    d.deleteTitle = tr("Delete Religion?");
    d.bindings = worldbuilding::religionBindings;
    // The time is taken when the function is called, not when the descriptor is built. UTC keeps
    // the stamp independent of the machine's time zone.
    d.stampUpdated = [](store::Record& r) { static_cast<Religion&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };

    // A reference, so the settings below land in the descriptor directly; the tabs, in contrast,
    // are separate values copied in at the end.
    HeaderSpec& h = d.header;
    h.namePlaceholder = tr("Name");
    // The same fallback type is given here, in the type badge and as the picker's default. Change
    // the three together, or the icon, the badge and the picker can disagree.
    h.icon = [](const HeaderValues& v) { return icon(rawOr(v.text(QStringLiteral("religionType")), ReligionType::polytheistic)); };
    // The header values are ignored here and in the icon colour, so both stay the same whatever
    // the religion's type.
    h.gradient = [orange](const HeaderValues&) { return std::pair(orange, QStringLiteral("yellow")); };
    h.iconColor = [orange](const HeaderValues&) { return orange; };
    // Each badge pairs a function for its text with one for its colour, and the text is optional.
    // The type badge gives a text every time, the other two only while their flag is set.
    // "Organized" leaves its colour function empty, so a colour function has to be checked before
    // it is called.
    h.badges = {
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("religionType")), ReligionType::polytheistic)));
         },
         [orange](const HeaderValues&) { return orange; }, true},
        {[](const HeaderValues& v) {
             // Wrapping the text in an optional gives both branches one type; a bare string beside
             // nullopt would not compile. With the flag off the result is nullopt, so the badge
             // has no text.
             return v.flag(QStringLiteral("isOrganized")) ? std::optional(tr("Organized")) : std::nullopt;
         },
         {}, false},
        {[](const HeaderValues& v) {
             return v.flag(QStringLiteral("isDominant")) ? std::optional(tr("Dominant")) : std::nullopt;
         },
         [](const HeaderValues&) { return QStringLiteral("green"); }, true},
    };
    // The follower count is read here and not in the Overview tab's reading list; it is edited
    // there under the same key.
    h.lines = {rowLine(tr("Followers"), QStringLiteral("editFollowerCount"))};
    // These write under the keys that the icon and badges above read, so a key changed here must
    // change there too. The picker's default is given as a raw value, the form in which the type
    // is kept among the header values.
    h.controls = {picker(QStringLiteral("religionType"), tr("Type"), kindOptions<ReligionType>(), toRaw(ReligionType::polytheistic)),
                  toggle(QStringLiteral("isOrganized"), tr("Organized")), toggle(QStringLiteral("isDominant"), tr("Dominant"))};

    // Sets neither an empty text nor an emptiness test, unlike the four tabs after it.
    TabSpec overview;
    overview.label = tr("Overview");
    // The alternate names and the description stand without a title; the other blocks carry their
    // own. The Hierarchy section has a condition as well: it asks whether the record has a
    // hierarchy at all, not whether a single row in it is filled. Roles are laid out as map rows
    // here but typed as one comma-separated field when editing, both through "editHierarchyRoles".
    overview.read = {
        tags(QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        text(QStringLiteral("editDescription")),
        textSection(tr("Core Beliefs"), QStringLiteral("editCoreBeliefs")),
        textSection(tr("History"), QStringLiteral("editHistory")),
        textSection(tr("Path to Salvation"), QStringLiteral("editPathToSalvation")),
        tagSection(tr("Moral Code"), QStringLiteral("editMoralCode"), QStringLiteral("indigo")),
        tagSection(tr("Sins"), QStringLiteral("editSins"), QStringLiteral("red")),
        tagSection(tr("Sects"), QStringLiteral("editSects"), QStringLiteral("purple")),
        tagSection(tr("Interfaith Relations"), QStringLiteral("editInterfaithRelations"), QStringLiteral("teal")),
        section(tr("Hierarchy"),
                {row(tr("Authority"), QStringLiteral("editCentralAuthority")),
                 row(tr("Path"), QStringLiteral("editPathToLeadership")),
                 captionTags(tr("Ranks"), QStringLiteral("editRanks"), orange),
                 captionTags(tr("Titles"), QStringLiteral("editTitles"), QStringLiteral("yellow")),
                 mapRows(tr("Roles"), QStringLiteral("editHierarchyRoles"))},
                [](const store::Record& r) { return religionOf(r).hierarchy().has_value(); }),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
    };
    // Follows the order of the reading list, with the follower count put in front. Headings are
    // entries of their own, so a field that is moved or removed must take its heading along. Tag
    // colours are repeated by hand from the reading list, for example red for sins and teal for
    // interfaith relations; change them in both.
    overview.edit = {
        field(tr("Followers"), QStringLiteral("editFollowerCount")),
        heading(tr("Alternate Names")),
        comma(tr("Alternate Names (comma-separated)"), QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        heading(tr("Description")),
        longText(tr("Description"), QStringLiteral("editDescription")),
        heading(tr("Core Beliefs")),
        longText(tr("Core Beliefs"), QStringLiteral("editCoreBeliefs")),
        heading(tr("History")),
        longText(tr("History"), QStringLiteral("editHistory")),
        heading(tr("Path to Salvation")),
        longText(tr("Path to Salvation"), QStringLiteral("editPathToSalvation")),
        heading(tr("Moral Code")),
        comma(tr("Moral Code (comma-separated)"), QStringLiteral("editMoralCode"), QStringLiteral("indigo")),
        heading(tr("Sins / Transgressions")),
        comma(tr("Sins (comma-separated)"), QStringLiteral("editSins"), QStringLiteral("red")),
        heading(tr("Sects / Denominations")),
        comma(tr("Sects (comma-separated)"), QStringLiteral("editSects"), QStringLiteral("purple")),
        heading(tr("Interfaith Relations")),
        comma(tr("Interfaith Relations (comma-separated)"), QStringLiteral("editInterfaithRelations"), QStringLiteral("teal")),
        heading(tr("Hierarchy")),
        grid({{tr("Central Authority"), QStringLiteral("editCentralAuthority")},
              {tr("Path to Leadership"), QStringLiteral("editPathToLeadership")}}),
        comma(tr("Ranks (comma-separated)"), QStringLiteral("editRanks"), orange),
        comma(tr("Titles (comma-separated)"), QStringLiteral("editTitles"), QStringLiteral("yellow")),
        comma(tr("Roles (comma-separated, e.g. 'High Priest, Acolyte')"), QStringLiteral("editHierarchyRoles"), QStringLiteral("cyan")),
        heading(tr("Notes")),
        longText(tr("Notes"), QStringLiteral("editNotes")),
    };

    TabSpec deities;
    deities.label = tr("Deities");
    // Taken from the card layout so that the tab and the card list show the same sentence.
    deities.emptyText = deityCard.emptyText;
    // Deities are a plain list, so the test is for no items; the three tabs below test whether an
    // optional group is present.
    deities.isEmpty = [](const store::Record& r) { return religionOf(r).deities().empty(); };
    // Reading and editing share one key and one card layout, the static one above, whose address
    // stays valid after this function returns.
    deities.read = {cards(QStringLiteral("editDeities"), &deityCard)};
    deities.edit = {editCards(QStringLiteral("editDeities"), &deityCard)};

    using ListRow = std::tuple<QString, QString, QString, QString, QString>; // title, heading, placeholder, key, colour
    // Turns each row into one tag section for reading and a heading plus comma field for editing,
    // so key and colour cannot drift apart between the two. Title and heading are separate because
    // they may differ: the sacrifices row reads "Sacrifices" but is headed "Sacrifices /
    // Offerings" when editing. Blocks are appended, so the order of the rows is the order on the
    // tab.
    auto listTab = [](TabSpec& tab, const std::vector<ListRow>& lists) {
        // All five parts are strings, so the compiler will not notice two of them swapped, such as
        // key and colour; new rows must keep the order of the tuple.
        for (const auto& [title, head, placeholder, key, colour] : lists) {
            tab.read.push_back(tagSection(title, key, colour));
            tab.edit.push_back(heading(head));
            tab.edit.push_back(comma(placeholder, key, colour));
        }
    };

    TabSpec practices;
    practices.label = tr("Practices");
    practices.emptyText = tr("No practices defined yet.");
    // Tests only that the group is there: practices that are present but hold nothing but empty
    // lists do not count as empty.
    practices.isEmpty = [](const store::Record& r) { return !religionOf(r).practices().has_value(); };
    // Eight rows, giving eight reading blocks and sixteen editing blocks.
    listTab(practices,
            {
                {tr("Daily Practices"), tr("Daily Practices"), tr("Daily Practices (comma-separated)"), QStringLiteral("editDailyPractices"), QStringLiteral("yellow")},
                {tr("Weekly Rituals"), tr("Weekly Rituals"), tr("Weekly Rituals (comma-separated)"), QStringLiteral("editWeeklyRituals"), orange},
                {tr("Holy Days"), tr("Holy Days"), tr("Holy Days (comma-separated)"), QStringLiteral("editHolyDays"), QStringLiteral("indigo")},
                {tr("Pilgrimages"), tr("Pilgrimages"), tr("Pilgrimages (comma-separated)"), QStringLiteral("editPilgrimages"), QStringLiteral("green")},
                {tr("Sacrifices"), tr("Sacrifices / Offerings"), tr("Sacrifices (comma-separated)"), QStringLiteral("editSacrifices"), QStringLiteral("red")},
                {tr("Prayers"), tr("Prayers"), tr("Prayers (comma-separated)"), QStringLiteral("editPrayers"), QStringLiteral("blue")},
                {tr("Prohibitions"), tr("Prohibitions"), tr("Prohibitions (comma-separated)"), QStringLiteral("editPracticeProhibitions"), QStringLiteral("red")},
                {tr("Requirements"), tr("Requirements"), tr("Requirements (comma-separated)"), QStringLiteral("editRequirements"), QStringLiteral("teal")},
            });

    TabSpec sacred;
    sacred.label = tr("Sacred");
    sacred.emptyText = tr("No sacred elements defined yet.");
    // Presence of the group decides here too, not the content of its lists.
    sacred.isEmpty = [](const store::Record& r) { return !religionOf(r).sacredElements().has_value(); };
    listTab(sacred,
            {
                {tr("Holy Texts"), tr("Holy Texts"), tr("Holy Texts (comma-separated)"), QStringLiteral("editHolyTexts"), QStringLiteral("indigo")},
                {tr("Holy Places"), tr("Holy Places"), tr("Holy Places (comma-separated)"), QStringLiteral("editHolyPlaces"), QStringLiteral("green")},
                {tr("Holy Objects"), tr("Holy Objects"), tr("Holy Objects (comma-separated)"), QStringLiteral("editHolyObjects"), QStringLiteral("yellow")},
                {tr("Sacred Animals"), tr("Sacred Animals"), tr("Sacred Animals (comma-separated)"), QStringLiteral("editSacredAnimals"), QStringLiteral("brown")},
                {tr("Sacred Plants"), tr("Sacred Plants"), tr("Sacred Plants (comma-separated)"), QStringLiteral("editSacredPlants"), QStringLiteral("green")},
                {tr("Sacred Numbers"), tr("Sacred Numbers"), tr("Sacred Numbers (comma-separated)"), QStringLiteral("editSacredNumbers"), QStringLiteral("purple")},
                {tr("Sacred Colors"), tr("Sacred Colors"), tr("Sacred Colors (comma-separated)"), QStringLiteral("editSacredColors"), orange},
            });

    // Written out by hand because it mixes long text and single-line rows with tags, and listTab
    // can make only tag lists.
    TabSpec afterlife;
    afterlife.label = tr("Afterlife");
    afterlife.emptyText = tr("No afterlife beliefs defined yet.");
    afterlife.isEmpty = [](const store::Record& r) { return !religionOf(r).afterlife().has_value(); };
    afterlife.read = {
        text(QStringLiteral("editAfterlifeDesc")),
        standingStack({row(tr("Realm of Dead"), QStringLiteral("editRealmOfDead")), row(tr("Judgment"), QStringLiteral("editJudgmentProcess")),
               row(tr("Reincarnation"), QStringLiteral("editReincarnation"))}),
        tagSection(tr("Rewards"), QStringLiteral("editRewards"), QStringLiteral("green")),
        tagSection(tr("Punishments"), QStringLiteral("editPunishments"), QStringLiteral("red")),
        tagSection(tr("Funeral Practices"), QStringLiteral("editFuneralPractices"), QStringLiteral("gray")),
    };
    // Realm and judgment share a grid while reincarnation gets a field of its own, though the
    // reading list stacks the three together. The keys are what must match, not the labels:
    // "Judgment" there is "Judgment Process" here.
    afterlife.edit = {
        heading(tr("Afterlife Description")),
        longText(tr("Afterlife Description"), QStringLiteral("editAfterlifeDesc")),
        grid({{tr("Realm of Dead"), QStringLiteral("editRealmOfDead")}, {tr("Judgment Process"), QStringLiteral("editJudgmentProcess")}}),
        field(tr("Reincarnation"), QStringLiteral("editReincarnation")),
        heading(tr("Rewards")),
        comma(tr("Rewards (comma-separated)"), QStringLiteral("editRewards"), QStringLiteral("green")),
        heading(tr("Punishments")),
        comma(tr("Punishments (comma-separated)"), QStringLiteral("editPunishments"), QStringLiteral("red")),
        heading(tr("Funeral Practices")),
        comma(tr("Funeral Practices (comma-separated)"), QStringLiteral("editFuneralPractices"), QStringLiteral("gray")),
    };

    // Copies the tabs, so this must come after they are completely filled; a later change to a
    // local tab would not reach the descriptor. The copied card blocks still point to the one
    // static deity layout.
    d.tabs = {overview, deities, practices, sacred, afterlife};
    return d;
}

} // namespace mirefell
