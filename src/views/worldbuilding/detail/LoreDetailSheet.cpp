/*
 * Describes the lore sheet as data: descriptor() fills in a header, four tabs and the bindings,
 * and the constructor hands them to the DetailSheet base class. The kind of lore, read through
 * loreTypeIn(), decides the header's icon, colours and first badge, and the button that adds a
 * variant follows the same choice. Rows and controls find their values by string keys, whereas the
 * tests for an empty tab look at the stored WorldLore through loreOf(). Variants are laid out by
 * one static card spec that the read and edit rows share.
 */
#include "views/worldbuilding/detail/LoreDetailSheet.h"

#include "models/worldbuilding/WorldLore.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"
#include "views/worldbuilding/detail/DetailRows.h"

namespace mirefell {

using namespace detailsheet;
using namespace detailsheet::rows;

// descriptor() is static, so it can be called here before the base class exists.
LoreDetailSheet::LoreDetailSheet(store::ModelContext& context, WorldLore& lore, QWidget* parent)
    : DetailSheet(descriptor(), context, lore, parent)
{
}

namespace {
// An unchecked cast: the record has to be a WorldLore, which the constructor's parameter type
// ensures for this sheet.
const WorldLore& loreOf(const store::Record& r)
{
    return static_cast<const WorldLore&>(r);
}

// The one place where header callbacks turn the stored name of the kind into a LoreType. Falling
// back to legend matches the default of the type menu, so badge, icon and menu agree when no kind
// can be read.
LoreType loreTypeIn(const HeaderValues& v)
{
    return rawOr(v.text(QStringLiteral("loreType")), LoreType::legend);
}

// The kind's colour as the lore list draws it: a name outside the story colours ("indigo" of a
// prophecy, "teal" of a song) shows gray.
QString loreColourOf(LoreType type)
{
    return storyColorName(colorName(type));
}
} // namespace

DetailSheetDescriptor LoreDetailSheet::descriptor()
{
    // Static because the variants tab passes its address to two rows, and that address must
    // outlive this call. The texts are translated once, on the first call. A card is titled by its
    // source culture, and its differences use the rowAlways kind where emphasis and omissions use
    // plain rows.
    static const CardSpec variantCard = [] {
        CardSpec c{
            QStringLiteral("sourceCulture"),
            tr("New Variant"),
            {},
            {
                {CardReadPart::Kind::rowAlways, QStringLiteral("differences"), tr("Differences"), {}},
                {CardReadPart::Kind::row, QStringLiteral("emphasis"), tr("Emphasis"), {}},
                {CardReadPart::Kind::row, QStringLiteral("omissions"), tr("Omissions"), {}},
            },
            {
                cardField(CardField::Kind::plain, QStringLiteral("sourceCulture"), tr("Source Culture")),
                [] {
                    // Cleared, it stores the empty text (a variant always has its differences).
                    CardField f = multiLineField(QStringLiteral("differences"), tr("Differences"));
                    f.placeholder = tr("Differences from main version");
                    return f;
                }(),
                [] {
                    // Built by a lambda called on the spot because the field needs changes after
                    // multiLineField() returns. Emphasis and omissions are both marked for the
                    // grid, while differences is not.
                    CardField f = multiLineField(QStringLiteral("emphasis"), tr("Emphasis"));
                    f.placeholder = tr("What this version emphasizes");
                    f.inGrid = true;
                    return f;
                }(),
                [] {
                    CardField f = multiLineField(QStringLiteral("omissions"), tr("Omissions"));
                    f.placeholder = tr("What this version leaves out");
                    f.inGrid = true;
                    return f;
                }(),
            },
            tr("Add Variant"),
            QStringLiteral("orange"),
            tr("No cultural variants defined yet."),
        };
        c.nameInHeader = true;
        // "Add Variant" takes the colour of the lore's kind as picked in the header.
        c.addColorOf = [](const worldbuilding::EditBufferSet& buffers) {
            // Reads the edit buffers and not the record, so a kind picked but not yet saved
            // already counts. Picking a prophecy gives gray, since its indigo is not a story
            // colour. The legend fallback is repeated here because loreTypeIn() takes header
            // values; the two must stay alike.
            return loreColourOf(rawOr(buffers.text(QStringLiteral("loreType")), LoreType::legend));
        };
        return c;
    }();

    DetailSheetDescriptor d;
    d.fieldGridRowSpacing = 12;
    d.deleteTitle = tr("Delete Lore?");
    d.bindings = worldbuilding::loreBindings;
    d.stampUpdated = [](store::Record& r) { static_cast<WorldLore&>(r).updatedAt = QDateTime::currentDateTimeUtc(); };

    HeaderSpec& h = d.header;
    // Lore keeps its name under "title", so the header has to be told which key to use.
    h.nameKey = QStringLiteral("title");
    h.namePlaceholder = tr("Title");
    h.icon = [](const HeaderValues& v) { return icon(loreTypeIn(v)); };
    h.gradient = [](const HeaderValues& v) { return std::pair(loreColourOf(loreTypeIn(v)), loreColourOf(loreTypeIn(v))); };
    h.iconColor = [](const HeaderValues& v) { return loreColourOf(loreTypeIn(v)); };
    // A badge's text is optional, and nullopt means there is no badge to show. The type and
    // veracity badges below return a text in every case, so this is the one that can be missing.
    HeaderBadge plotRelevant{[](const HeaderValues& v) {
                                 return v.flag(QStringLiteral("isPlotRelevant")) ? std::optional(tr("Plot Relevant")) : std::nullopt;
                             },
                             [](const HeaderValues&) { return QStringLiteral("yellow"); }, false, QStringLiteral("star.fill")};
    h.badges = {
        {[](const HeaderValues& v) { return std::optional(displayName(loreTypeIn(v))); },
         [](const HeaderValues& v) { return loreColourOf(loreTypeIn(v)); }, true},
        {[](const HeaderValues& v) {
             return std::optional(displayName(rawOr(v.text(QStringLiteral("veracity")), LoreVeracity::uncertain)));
         },
         {}, false},
        plotRelevant,
    };
    h.lines = {symbolLine([](const HeaderValues& v) {
        // One of the two texts is returned in either case, so the line is never blank. The third
        // value is a colour name: empty for common knowledge, red for secret.
        if (v.flag(QStringLiteral("isCommonKnowledge")))
            return std::tuple(QStringLiteral("eye.fill"), tr("Common Knowledge"), QString());
        return std::tuple(QStringLiteral("eye.slash.fill"), tr("Secret Knowledge"), QStringLiteral("red"));
    })};
    // The two switches are moved by position afterwards, as controls 2 and 3, so they must stay
    // behind the two menus.
    h.controls = {
        picker(QStringLiteral("loreType"), tr("Type"), kindOptions<LoreType>(), toRaw(LoreType::legend)),
        picker(QStringLiteral("veracity"), tr("Veracity"), kindOptions<LoreVeracity>(), toRaw(LoreVeracity::uncertain)),
        toggle(QStringLiteral("isCommonKnowledge"), tr("Common Knowledge")),
        toggle(QStringLiteral("isPlotRelevant"), tr("Plot Relevant")),
    };
    // The switches sit in a row of their own under the menus.
    h.controls[2].row = 1;
    h.controls[3].row = 1;

    TabSpec overview;
    overview.label = tr("Overview");
    overview.read = {
        text(QStringLiteral("editSummary")),
        stack({row(tr("Time Period"), QStringLiteral("editTimePeriod")), row(tr("Origin"), QStringLiteral("editPlaceOfOrigin")),
               row(tr("Source"), QStringLiteral("editSource"))}),
        tagSection(tr("Alternate Titles"), QStringLiteral("editAlternateTitles"), QStringLiteral("blue")),
        tagSection(tr("Themes"), QStringLiteral("editThemes"), QStringLiteral("purple")),
        tagSection(tr("Symbols"), QStringLiteral("editSymbols"), QStringLiteral("indigo")),
        tagSection(tr("Known By"), QStringLiteral("editKnownBy"), QStringLiteral("teal")),
        tagSection(tr("Tags"), QStringLiteral("editTags"), QStringLiteral("gray")),
        textSection(tr("Notes"), QStringLiteral("editNotes")),
        // Only the summary, the notes, themes, symbols and who knows it count here.
        note(tr("No overview details defined yet."),
             [](const store::Record& r) {
                 // A lore with just a time period and tags still gets the note, alongside the rows
                 // for those values. The summary and notes are tested for presence, not for
                 // length, so an empty text that is stored counts as defined here, unlike in the
                 // Content and Significance tabs.
                 const WorldLore& l = loreOf(r);
                 return !l.summary().has_value() && !l.notes().has_value() && l.themesList().isEmpty()
                        && l.symbolsList().isEmpty() && l.knownByList().isEmpty();
             }),
    };
    overview.edit = {
        heading(tr("Summary")),
        longText(tr("Summary"), QStringLiteral("editSummary")),
        grid({{tr("Time Period"), QStringLiteral("editTimePeriod")},
              {tr("Place of Origin"), QStringLiteral("editPlaceOfOrigin")},
              {tr("Source"), QStringLiteral("editSource")}}),
        heading(tr("Alternate Titles")),
        comma(tr("Alternate Titles (comma-separated)"), QStringLiteral("editAlternateTitles"), QStringLiteral("blue")),
        heading(tr("Themes")),
        comma(tr("Themes (comma-separated)"), QStringLiteral("editThemes"), QStringLiteral("purple")),
        heading(tr("Symbols")),
        comma(tr("Symbols (comma-separated)"), QStringLiteral("editSymbols"), QStringLiteral("indigo")),
        heading(tr("Known By")),
        comma(tr("Known by (comma-separated)"), QStringLiteral("editKnownBy"), QStringLiteral("teal")),
        heading(tr("Tags")),
        comma(tr("Tags (comma-separated)"), QStringLiteral("editTags"), QStringLiteral("gray")),
        heading(tr("Notes")),
        longText(tr("Notes"), QStringLiteral("editNotes")),
    };

    TabSpec content;
    content.label = tr("Content");
    content.emptyText = tr("No content defined yet.");
    content.isEmpty = [](const store::Record& r) {
        const WorldLore& l = loreOf(r);
        // value_or() makes a missing text and an empty one count the same, and both the content
        // and the moral must be empty. Nothing is trimmed, so a single space counts as content.
        return l.fullContent().value_or(QString()).isEmpty() && l.moral().value_or(QString()).isEmpty();
    };
    // Prepared before the list because its height limits differ from what longText() gives: at
    // least 5 lines and at most 12.
    EditRow fullContent = longText(tr("Full content / text of the lore"), QStringLiteral("editFullContent"));
    fullContent.minLines = 5;
    fullContent.maxLines = 12;
    content.read = {text(QStringLiteral("editFullContent")), textSection(tr("Moral"), QStringLiteral("editMoral"))};
    content.edit = {
        heading(tr("Full Content")),
        fullContent,
        heading(tr("Moral / Lesson")),
        longText(tr("Moral or lesson"), QStringLiteral("editMoral")),
    };

    TabSpec variants;
    variants.label = tr("Variants");
    // Taken from the card spec so that the tab and the card list show the same words for a lore
    // without variants.
    variants.emptyText = variantCard.emptyText;
    variants.isEmpty = [](const store::Record& r) { return loreOf(r).variants().empty(); };
    variants.read = {cards(QStringLiteral("editVariants"), &variantCard)};
    variants.edit = {editCards(QStringLiteral("editVariants"), &variantCard)};

    TabSpec significance;
    significance.label = tr("Significance");
    significance.emptyText = tr("No significance details defined yet.");
    significance.isEmpty = [](const store::Record& r) {
        const WorldLore& l = loreOf(r);
        // Either part is enough to fill the tab: an empty story relevance with one foreshadowing
        // entry is not empty, so the reading rows apply.
        return l.storyRelevance().value_or(QString()).isEmpty() && l.foreshadowingList().isEmpty();
    };
    significance.read = {
        textSection(tr("Story Relevance"), QStringLiteral("editStoryRelevance")),
        tagSection(tr("Foreshadowing"), QStringLiteral("editForeshadowing"), QStringLiteral("indigo")),
    };
    significance.edit = {
        heading(tr("Story Relevance")),
        longText(tr("How this connects to the main story"), QStringLiteral("editStoryRelevance")),
        heading(tr("Foreshadowing")),
        comma(tr("Foreshadowing elements (comma-separated)"), QStringLiteral("editForeshadowing"), QStringLiteral("indigo")),
    };

    // The tabs are copied in this order, so later changes to the local variables would have no
    // effect.
    d.tabs = {overview, content, variants, significance};
    return d;
}

} // namespace mirefell
