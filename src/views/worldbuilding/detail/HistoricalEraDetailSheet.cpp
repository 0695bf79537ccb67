/*
 * Describes how a historical era is shown and edited, and passes that descriptor to the
 * DetailSheet base. Its header is put together here: icon, colours and badges are functions of the
 * header's current values, which the era type picker and the current era toggle supply under the
 * same keys. Five tabs follow, each with a reading list and an editing list joined by string keys.
 * Events and conflicts are cards described by two static objects that the tabs point to.
 */
#include "views/worldbuilding/detail/HistoricalEraDetailSheet.h"

#include "models/worldbuilding/HistoricalEra.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// The base receives the descriptor as a constructor argument, so descriptor() runs before there is
// a sheet and must not rely on one.
HistoricalEraDetailSheet::HistoricalEraDetailSheet(store::ModelContext& context, HistoricalEra& era, QWidget* parent)
    : DetailSheet(descriptor(), context, era, parent)
{
}

namespace {
// Used by the isEmpty callbacks, which are given the base record type.
const HistoricalEra& eraOf(const store::Record& r)
{
    // Nothing checks the type at run time; the cast is valid because the constructor passes a
    // HistoricalEra to the base.
    return static_cast<const HistoricalEra&>(r);
}

// The one place where the header functions turn the stored raw text into an EraType, so icon,
// gradient, icon colour and type badge agree with each other.
EraType eraTypeIn(const HeaderValues& v)
{
    // Medieval is the fallback here, in the picker's default and in the event card's colour. The
    // three must be changed together, or the header, the picker and the "Add Event" button could
    // disagree on an era without a usable type.
    return rawOr(v.text(QStringLiteral("eraType")), EraType::medieval);
}
} // namespace

// Builds a new descriptor on each call, while the two card descriptions are made once and shared
// by all calls.
DetailSheetDescriptor HistoricalEraDetailSheet::descriptor()
{
    // The Events tab keeps this object's address beyond the end of the function, which is why it
    // is static. The lambda fills in the positional members first and then sets addColorOf by
    // name, before the card becomes const.
    static const CardSpec eventCard = [] {
        CardSpec c{
        QStringLiteral("name"),
        tr("New Event"),
        QStringLiteral("date"),
        {
            {CardReadPart::Kind::text, QStringLiteral("description"), {}, {}},
            {CardReadPart::Kind::row, QStringLiteral("significance"), tr("Significance"), {}},
            {CardReadPart::Kind::captionTags, QStringLiteral("participants"), tr("Participants"), QStringLiteral("indigo")},
            {CardReadPart::Kind::captionTags, QStringLiteral("consequences"), tr("Consequences"), QStringLiteral("orange")},
        },
        {
            gridField(CardField::Kind::plain, QStringLiteral("name"), tr("Name")),
            gridField(CardField::Kind::optionalText, QStringLiteral("date"), tr("Date")),
            multiLineField(QStringLiteral("description"), tr("Description")),
            multiLineField(QStringLiteral("significance"), tr("Significance")),
            commaField(QStringLiteral("participants"), tr("Participants (comma-separated)"), tr("Participants"),
                       QStringLiteral("indigo")),
            commaField(QStringLiteral("consequences"), tr("Consequences (comma-separated)"), tr("Consequences"),
                       QStringLiteral("orange")),
        },
        tr("Add Event"),
        QStringLiteral("gray"),
        tr("No major events defined yet."),
        };
        // "Add Event" takes the colour of the era's kind as picked in the header.
        c.addColorOf = [](const worldbuilding::EditBufferSet& buffers) {
            // The add button is given edit buffers and not HeaderValues, so eraTypeIn cannot be
            // used and its lookup is repeated here with the same key and fallback.
            return colorName(rawOr(buffers.text(QStringLiteral("eraType")), EraType::medieval));
        };
        return c;
    }();
    // Static for the same reason as the event card. It has no colour function, so "Add Conflict"
    // keeps its fixed red whatever the era's type. Outcome is a plain row when read but a
    // multi-line field when edited.
    static const CardSpec conflictCard{
        QStringLiteral("name"),
        tr("New Conflict"),
        QStringLiteral("type"),
        {
            {CardReadPart::Kind::row, QStringLiteral("duration"), tr("Duration"), {}},
            {CardReadPart::Kind::row, QStringLiteral("outcome"), tr("Outcome"), {}},
            {CardReadPart::Kind::row, QStringLiteral("casualties"), tr("Casualties"), {}},
            {CardReadPart::Kind::captionTags, QStringLiteral("belligerents"), tr("Belligerents"), QStringLiteral("red")},
            {CardReadPart::Kind::captionTags, QStringLiteral("consequences"), tr("Consequences"), QStringLiteral("orange")},
        },
        {
            gridField(CardField::Kind::plain, QStringLiteral("name"), tr("Name")),
            gridField(CardField::Kind::plain, QStringLiteral("type"), tr("Type")),
            gridField(CardField::Kind::optionalText, QStringLiteral("duration"), tr("Duration")),
            gridField(CardField::Kind::optionalText, QStringLiteral("casualties"), tr("Casualties")),
            multiLineField(QStringLiteral("outcome"), tr("Outcome")),
            commaField(QStringLiteral("belligerents"), tr("Belligerents (comma-separated)"), tr("Belligerents"),
                       QStringLiteral("red")),
            commaField(QStringLiteral("consequences"), tr("Consequences (comma-separated)"), tr("Consequences"),
                       QStringLiteral("orange")),
        },
        tr("Add Conflict"),
        QStringLiteral("red"),
        tr("No conflicts defined yet."),
    };

    DetailSheetDescriptor d;
    d.deleteTitle = tr("Delete Era?");
    d.bindings = worldbuilding::eraBindings;
    // Writes the era's own time stamp through the mutable record, in UTC so the value does not
    // shift with the local time zone.
    d.stampUpdated = [](store::Record& r) { static_cast<HistoricalEra&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };

    // A reference and not a copy, so the assignments below fill the descriptor directly.
    HeaderSpec& h = d.header;
    h.namePlaceholder = tr("Name");
    h.icon = [](const HeaderValues& v) { return icon(eraTypeIn(v)); };
    // Both ends of the gradient are the same colour, so the era's type gives an even fill.
    h.gradient = [](const HeaderValues& v) { return std::pair(colorName(eraTypeIn(v)), colorName(eraTypeIn(v))); };
    h.iconColor = [](const HeaderValues& v) { return colorName(eraTypeIn(v)); };
    // The type badge has a text in every case, because eraTypeIn falls back to a type when none is
    // stored.
    h.badges = {
        {[](const HeaderValues& v) { return std::optional(displayName(eraTypeIn(v))); },
         [](const HeaderValues& v) { return colorName(eraTypeIn(v)); }, true},
        {[](const HeaderValues& v) {
             // Yields no text at all when the flag is off, in contrast to an empty string, so the
             // badge has nothing to show for an era that is not current.
             return v.flag(QStringLiteral("isCurrentEra")) ? std::optional(tr("Current Era")) : std::nullopt;
         },
         [](const HeaderValues&) { return QStringLiteral("green"); }, true},
    };
    // These values are shown in the header but edited in the grid of the Overview tab, under the
    // same three keys.
    h.lines = {
        rowPairLine(tr("Start"), QStringLiteral("editStartDate"), tr("End"), QStringLiteral("editEndDate")),
        rowLine(tr("Duration"), QStringLiteral("editDuration")),
    };
    // The keys eraType and isCurrentEra are the ones the header functions above look up, so
    // renaming one here means renaming it there too. The picker works with raw text, hence toRaw
    // for its default.
    h.controls = {
        picker(QStringLiteral("eraType"), tr("Era Type"), kindOptions<EraType>(), toRaw(EraType::medieval)),
        toggle(QStringLiteral("isCurrentEra"), tr("Current Era")),
    };

    TabSpec overview;
    overview.label = tr("Overview");
    // Start, end and duration are left out because the header lines already show them; the edit
    // list below does include them.
    overview.read = {
        tags(QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        text(QStringLiteral("editDescription")),
        stack({row(tr("Beginning"), QStringLiteral("editBeginningEvent")), row(tr("Ending"), QStringLiteral("editEndingEvent")),
               row(tr("Timeline Order"), QStringLiteral("editTimelineOrder"))}),
        textSection(tr("Detailed History"), QStringLiteral("editDetailedHistory")),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
    };
    // Six single-line fields share the grid, three of them for the header lines. The remaining
    // fields follow as pairs of a heading and an input.
    overview.edit = {
        grid({{tr("Start Date"), QStringLiteral("editStartDate")},
              {tr("End Date"), QStringLiteral("editEndDate")},
              {tr("Duration"), QStringLiteral("editDuration")},
              {tr("Beginning Event"), QStringLiteral("editBeginningEvent")},
              {tr("Ending Event"), QStringLiteral("editEndingEvent")},
              {tr("Timeline Order"), QStringLiteral("editTimelineOrder")}}),
        heading(tr("Alternate Names")),
        comma(tr("Alternate Names (comma-separated)"), QStringLiteral("editAlternateNames"), QStringLiteral("blue")),
        heading(tr("Description")),
        longText(tr("Description"), QStringLiteral("editDescription")),
        heading(tr("Detailed History")),
        longText(tr("Detailed History"), QStringLiteral("editDetailedHistory")),
        heading(tr("Notes")),
        longText(tr("Notes"), QStringLiteral("editNotes")),
    };

    TabSpec traits;
    traits.label = tr("Traits");
    traits.emptyText = tr("No characteristics defined yet.");
    // Looks for the section itself, so characteristics that exist with blank fields do not count
    // as empty.
    traits.isEmpty = [](const store::Record& r) { return !eraOf(r).characteristics().has_value(); };
    // The row labels are shorter than the field labels below, for example "Politics" against
    // "Dominant Politics", so the key is what shows which row and field belong together.
    traits.read = {
        stack({row(tr("Technology"), QStringLiteral("editTechLevel")), row(tr("Politics"), QStringLiteral("editPolitics")),
               row(tr("Social"), QStringLiteral("editSocialStructure")), row(tr("Economy"), QStringLiteral("editEconomicSystem")),
               row(tr("Religion"), QStringLiteral("editReligiousClimate")), row(tr("Military"), QStringLiteral("editMilitaryState")),
               row(tr("Population"), QStringLiteral("editPopulationTrends"))}),
        tagSection(tr("Cultural Trends"), QStringLiteral("editCulturalTrends"), QStringLiteral("blue")),
    };
    traits.edit = {
        grid({{tr("Technology Level"), QStringLiteral("editTechLevel")},
              {tr("Dominant Politics"), QStringLiteral("editPolitics")},
              {tr("Social Structure"), QStringLiteral("editSocialStructure")},
              {tr("Economic System"), QStringLiteral("editEconomicSystem")},
              {tr("Religious Climate"), QStringLiteral("editReligiousClimate")},
              {tr("Military State"), QStringLiteral("editMilitaryState")},
              {tr("Population Trends"), QStringLiteral("editPopulationTrends")}}),
        heading(tr("Cultural Trends")),
        comma(tr("Cultural Trends (comma-separated)"), QStringLiteral("editCulturalTrends"), QStringLiteral("blue")),
    };

    TabSpec events;
    events.label = tr("Events");
    events.emptyText = eventCard.emptyText;
    // Major events are a list, so the tab is empty when there are no entries.
    events.isEmpty = [](const store::Record& r) { return eraOf(r).majorEvents().empty(); };
    // Reading and editing use one key and one static card, so a field added to the card
    // description is there for both modes.
    events.read = {cards(QStringLiteral("editMajorEvents"), &eventCard)};
    events.edit = {editCards(QStringLiteral("editMajorEvents"), &eventCard)};

    TabSpec conflicts;
    conflicts.label = tr("Conflicts");
    conflicts.emptyText = conflictCard.emptyText;
    // Counts entries like the Events tab; a conflict with blank fields is still an entry.
    conflicts.isEmpty = [](const store::Record& r) { return eraOf(r).conflicts().empty(); };
    conflicts.read = {cards(QStringLiteral("editConflicts"), &conflictCard)};
    conflicts.edit = {editCards(QStringLiteral("editConflicts"), &conflictCard)};

    TabSpec legacy;
    legacy.label = tr("Legacy");
    legacy.emptyText = tr("No legacy details defined yet.");
    // Legacy has no single optional section to ask about, so it is empty when the description and
    // all three lists are.
    legacy.isEmpty = [](const store::Record& r) {
        const HistoricalEra& era = eraOf(r);
        // A missing description and an empty one are treated alike. An era without a description
        // but with one key figure is not empty, and neither is one whose description is a single
        // space, since the text is not trimmed.
        return era.legacyDescription().value_or(QString()).isEmpty() && era.keyFiguresList().isEmpty()
               && era.lastingImpactsList().isEmpty() && era.artifactsList().isEmpty();
    };
    // The description stands first without a heading when read, while the edit list gives it the
    // heading "Legacy Description". All four keys match those of the edit list.
    legacy.read = {
        text(QStringLiteral("editLegacy")),
        tagSection(tr("Key Figures"), QStringLiteral("editKeyFigures"), QStringLiteral("purple")),
        tagSection(tr("Lasting Impacts"), QStringLiteral("editLastingImpacts"), QStringLiteral("blue")),
        tagSection(tr("Artifacts"), QStringLiteral("editArtifacts"), QStringLiteral("yellow")),
    };
    legacy.edit = {
        heading(tr("Legacy Description")),
        longText(tr("Legacy"), QStringLiteral("editLegacy")),
        heading(tr("Key Figures")),
        comma(tr("Key Figures (comma-separated)"), QStringLiteral("editKeyFigures"), QStringLiteral("purple")),
        heading(tr("Lasting Impacts")),
        comma(tr("Lasting Impacts (comma-separated)"), QStringLiteral("editLastingImpacts"), QStringLiteral("blue")),
        heading(tr("Artifacts")),
        comma(tr("Artifacts (comma-separated)"), QStringLiteral("editArtifacts"), QStringLiteral("yellow")),
    };

    // The tabs are copied in this order, so later changes to the local variables would be lost.
    // The copies still point to the two static cards.
    d.tabs = {overview, traits, events, conflicts, legacy};
    return d;
}

} // namespace mirefell
