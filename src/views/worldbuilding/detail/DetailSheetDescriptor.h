#pragma once
// What one kind of worldbuilding detail sheet is made of, as data: its header, its tabs and, per
// tab, the rows it shows when reading and when editing. `DetailSheet` turns a descriptor into the
// sheet; every kind (magic system, culture, religion, faction, region, era, technology, lore, ...)
// is one descriptor over its load and commit table (viewmodels/worldbuilding/detail).
//
// Rows refer to the record's values by buffer name: a reading row reads the stored value through
// the buffer's binding, an editing row edits the buffer. Colours are names of the standard
// colour table ("blue", "indigo", ...).

#include "platform/RawEnum.h"
#include "viewmodels/worldbuilding/detail/EditBufferSet.h"
#include "views/worldbuilding/detail/SheetLook.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace mirefell {
namespace store {
class ModelContext;
class Record;
} // namespace store

namespace detailsheet {

// ---- nested item cards ----------------------------------------------------------------------

// A part of an item's reading card.
struct CardReadPart {
    enum class Kind {
        text,        // the item's text as body text, when filled
        row,         // a label and value row, when filled (beside `pairedKey`'s row when given)
        joined,      // the list joined with ", " in the caption font and `color`, when filled
        tags,        // the list as tags in `color`, when filled
        captionTags, // `label` as a caption, then the list as tags, when filled
        subtitle,    // the item's text under the title (beside the row's end) in the caption font, shown even when empty
        rowAlways,   // a label and value row, shown even when the value is empty
        italic,      // the text put into `label` ("/%1/") in italic caption, when present
        note,        // the text put into `label` in the small caption font and tertiary colour, when present
        pills,       // capsules of the text and of `pairedKey`'s text, each when present: the first
                     // white on `color`, the second on the tertiary background
        columns,     // side by side: `label` over the list joined with ", ", then `pairedLabel`
                     // over `pairedKey`'s list, each when it has items
        captionJoined, // `label` as a small caption over the list joined with ", " in body text
        symbolText,  // `symbol` and the text put into `label`, when present (even empty)
        cells,       // label-over-value cells in two columns sharing the width: `label` over the
                     // text, then `pairedLabel` over `pairedKey`'s text, each when filled
        cell,        // one label-over-value cell across the card's width, when filled
    };
    Kind kind;
    QString key;
    QString label;
    QString color;
    QString pairedKey = {};
    QString pairedLabel = {};
    QString symbol = {};
};

// A field of an item's editing card.
struct CardField {
    enum class Kind {
        plain,        // the text itself (the item's name)
        optionalText, // empty stores absent
        multiLine,    // an optional text in a growing field
        commaList,    // split by the comma rule on every change; a field giving no item stores absent
        toggle,       // an optional flag: shown off while absent, stored true or false once used
    };
    Kind kind = Kind::plain;
    QString key;
    QString label;
    QString placeholder;
    QString previewColor; // comma lists only: tags of the stored list under the field
    bool inGrid = false;  // short fields (and multi-line ones marked so) sit two to a row
    int minLines = 2;
    int maxLines = 4;
};

struct CardSpec {
    CardSpec() = default;
    CardSpec(QString titleKey, QString fallbackTitle, QString trailingCaptionKey, std::vector<CardReadPart> readParts,
             std::vector<CardField> fields, QString addTitle, QString addColor, QString emptyText,
             std::function<QString(const worldbuilding::EditBufferSet&)> addColorOf = {})
        : titleKey(std::move(titleKey)), fallbackTitle(std::move(fallbackTitle)),
          trailingCaptionKey(std::move(trailingCaptionKey)), readParts(std::move(readParts)), fields(std::move(fields)),
          addTitle(std::move(addTitle)), addColor(std::move(addColor)), emptyText(std::move(emptyText)),
          addColorOf(std::move(addColorOf))
    {
    }
    QString titleKey = QStringLiteral("name");
    QString fallbackTitle;       // the editing card's title while the name is empty
    QString trailingCaptionKey;  // shown at the end of the reading card's title row
    bool trailingCapsule = false; // that caption as a capsule, whenever the item has it (even empty)
    // That caption put into this text ("— %1") right after the title, in the secondary colour
    // and the caption font (the body font when `trailingBody`).
    QString trailingFormat;
    bool trailingBody = false;
    std::vector<CardReadPart> readParts;
    std::vector<CardField> fields;
    QString addTitle;
    QString addColor;
    QString emptyText;
    // The add button's colour worked out from the sheet's buffers (the kind picked in the header);
    // null: `addColor`.
    std::function<QString(const worldbuilding::EditBufferSet&)> addColorOf;
    QString newTitle; // the title text a new item starts with (empty by default)
    // The editing card's title whatever the item is called ("Convention"); a "%1" in it is the
    // card's position counted from 1 ("Relation %1"). Empty: the item's name.
    QString editTitle;
    // When given, the editing cards own their section: a header row of this title with the add
    // button at its end, and `emptyText` under it while the list is empty.
    QString sectionTitle;
    // Editing cards: the name's own field (in the title font, its label as placeholder) stands in
    // the header row right before the remove button, in place of the title.
    bool nameInHeader = false;
    // The add button as a filled button tinted with the add colour rather than a coloured
    // symbol and text.
    bool prominentAdd = false;
    // The add button as the platform's plain push button (no tint) with its symbol.
    bool plainAdd = false;
    // Reading and editing cards as plain blocks: no surface and no inset, 8 points between their
    // lines, each closed by a divider.
    bool plainBlocks = false;
    // A card's inset and corner radius (reading and editing), and the space between the lines
    // of its reading card.
    int surfaceInset = 12;
    int surfaceRadius = 12;
    int readSpacing = 6;
    // The remove button as the platform's default push button rather than a borderless one.
    bool defaultRemove = false;
    // The editing card's title in the headline font rather than the semibold headline.
    bool headlineEditTitle = false;
    // The text shown while the list is empty: inset this much on every side (negative: 20 above
    // and below only).
    int emptyTextInset = -1;
    // Reading cards as one compact line: the title in the body font, the trailing caption in the
    // secondary colour.
    bool lineTitle = false;
    // Its tags and field labels (the sheet that shows the cards sets them like its own).
    SheetLook look;
};

// ---- tab rows -------------------------------------------------------------------------------

struct ReadRow {
    enum class Kind {
        text,        // the buffer's stored text as body text, when filled ("primary" colour: the
                     // primary text colour instead of the secondary)
        tags,        // the stored list as tags, when it has items
        row,         // a label and value row of the stored text, when filled
        captionTags, // a caption, then tags, when the list has items
        mapRows,     // one label and value row per map entry, sorted by Unicode scalar value
        section,     // a titled group of `children`
        stack,       // an untitled group of `children`, 8 points apart
        cards,       // the nested items' reading cards
        note,        // `title` as an empty-state text, when `shownWhen` says so
        placeholder, // an empty-state panel (`title`, `detail`, `symbol`) when `shownWhen` holds
        cells,       // `children` (rows) as label-over-value cells, two columns sharing the width
        cell,        // one label-over-value cell across the whole width, when filled
        chipSection, // a caption in the secondary colour over the list's tags, 4 points apart
        divider,     // a rule across the tab, when `shownWhen` holds
        built,       // rows the kind makes itself (`build`), when `shownWhen` holds (always without it)
    };
    Kind kind;
    QString key;
    QString title; // section title, row label or caption
    QString color;
    std::vector<ReadRow> children;
    // Sections and stacks: when to show; by default when any child shows something.
    std::function<bool(const store::Record&)> shownWhen;
    const CardSpec* card = nullptr;
    // Rows only: a value worked out from the record instead of a buffer's stored text (shown
    // whenever it gives a filled text).
    std::function<std::optional<QString>(const store::Record&)> value;
    QString symbol; // placeholders
    QString detail; // placeholders: the line under the title
    bool centred = false; // notes: across the whole width, centred, with the standard inset
    // Texts: shown whenever the value is present, an empty one as an empty line.
    bool whenPresent = false;
    // Sections: between the title and the rows (negative: the sheet's section spacing).
    int spacing = -1;
    // A reading row built by the kind itself from the record (a card of its own).
    std::function<void(QVBoxLayout*, const store::Record&, QWidget*)> build{};
};

struct EditRow {
    enum class Kind {
        heading,  // a heading text
        field,    // a labelled single-line field
        grid,     // labelled single-line fields two to a row (`fields`: label, key)
        comma,    // a single-line field of a comma list and the live preview of its items
        longText, // a growing multi-line field
        cards,    // the nested items' editing cards and the add button
        reference, // one record id chosen with the reference picker among `candidates`
        picker,   // a stored kind's raw text chosen among `fields` (raw value, label)
        toggle,   // a flag buffer (with a caption: the caption above a switch without text)
        cells,    // `children` (any editing rows) two to a row, the columns sharing the width
        divider,  // a horizontal rule between two parts of a tab
    };
    Kind kind;
    QString key;
    QString text; // heading, label or placeholder
    QString color;
    std::vector<std::pair<QString, QString>> fields;
    const CardSpec* card = nullptr;
    int minLines = 3;
    int maxLines = 6;
    // References: the records offered; empty: the descriptor's link candidates.
    std::function<std::vector<std::pair<QString, QString>>(store::ModelContext&, const store::Record&)> candidates{};
    QString defaultRaw{}; // pickers: the case a stored text naming no case reads as
    QString caption{};    // long texts, comma lists and toggles: a caption above the field
    // Comma lists: once the author leaves the field, it shows its items joined with ", ".
    bool showsJoinedItems = false;
    std::vector<EditRow> children{}; // cells
};

// Records another record may link to: id and name, in the order offered.
using LinkCandidates = std::function<std::vector<std::pair<QString, QString>>(store::ModelContext&, const store::Record&)>;

struct TabSpec {
    QString label;
    QString icon; // a symbol shown with the label, when given
    std::vector<ReadRow> read;
    std::vector<EditRow> edit;
    // Reading: the text shown instead of the rows when `isEmpty` says so.
    QString emptyText;
    std::function<bool(const store::Record&)> isEmpty;
    int inset = -1; // the tab's inset on every side; negative: the sheet's
};

// ---- header ---------------------------------------------------------------------------------

// A value the header shows, read from the record or (while editing) from the header's buffers.
struct HeaderValues {
    std::function<QString(const QString&)> text; // a buffer's text (name, kind raw)
    std::function<bool(const QString&)> flag;
    std::function<qint64(const QString&)> number;
};

struct HeaderBadge {
    HeaderBadge(std::function<std::optional<QString>(const HeaderValues&)> text, std::function<QString(const HeaderValues&)> fill,
                bool whiteText = true, QString symbol = {})
        : text(std::move(text)), fill(std::move(fill)), whiteText(whiteText), symbol(std::move(symbol))
    {
    }
    std::function<std::optional<QString>(const HeaderValues&)> text; // none: not shown
    std::function<QString(const HeaderValues&)> fill;                // colour name; empty: theme tertiary
    bool whiteText = true;                                           // else the theme's secondary text
    // Not a capsule but a symbol and the text, both in the `fill` colour (a star beside the badges).
    QString symbol;
    // With a symbol: a capsule of the symbol and the text in the `fill` colour on that colour's
    // wash instead (a species' origin).
    bool tag = false;
    std::function<QString(const HeaderValues&)> symbolOf; // the symbol worked out from the values
};

struct HeaderLine {
    // name: the record's name as the header's title; bullet: `parts` joined by a "•"; badges:
    // where the badges stand (first, when no line says).
    enum class Kind { row, quote, scale, symbol, name, bullet, badges };
    Kind kind = Kind::row;
    QString label;      // row label; scale: the left end ("Soft")
    QString trailingLabel; // scale: the right end ("Hard")
    QString key;        // the buffer shown
    QString accessibleName;
    QString color;
    QString pairedLabel; // rows: a second row beside the first ("Start" and "End")
    QString pairedKey;
    // Symbol lines: symbol, text and colour name (empty: the theme's secondary text) from the
    // header values.
    std::function<std::tuple<QString, QString, QString>(const HeaderValues&)> symbolLabel;
    // Symbol lines: the stored text of this buffer in italics before the symbol, when filled.
    QString italicKey;
    // Bullet lines: each part's text and colour name (empty: the theme's secondary text).
    std::vector<std::pair<std::function<QString(const HeaderValues&)>, QString>> parts;
};

struct HeaderControl {
    enum class Kind { picker, toggle, slider };
    Kind kind = Kind::picker;
    QString key;
    QString label; // accessible name of pickers, text of toggles, slider row prefix
    std::vector<std::pair<QString, QString>> options; // pickers: raw value and label
    int minimum = 0;
    int maximum = 100;
    QString leftLabel;  // sliders: the ends ("Soft" / "Hard"); empty: a "label: value" text
    QString rightLabel;
    QString accessibleHint;
    QString accessibleValue; // sliders: "%1 out of 100", what assistive technology reads; empty: the number
    QString tint;            // sliders: the colour name of the filled groove; empty: the accent
    QString defaultRaw; // pickers: the case a stored text naming no case reads as
    int row = 0; // controls sit in rows under the name field
    int rowSpacing = 12; // between the items of the control's row (the row's first control says)
    bool titled = false; // pickers: `label` shown before the picker
    // Pickers: a text and colour name shown before the picker, then a "•" ("Constructed • [Status]").
    std::function<std::pair<QString, QString>(const HeaderValues&)> leading;
    bool small = false; // in the small caption font rather than the small body font
};

struct HeaderSpec {
    QString nameKey = QStringLiteral("name");
    QString namePlaceholder;
    // The emblem: symbol and the two gradient colours (names), from the header values.
    std::function<QString(const HeaderValues&)> icon;
    std::function<std::pair<QString, QString>(const HeaderValues&)> gradient;
    std::function<QString(const HeaderValues&)> iconColor;
    // The emblem's side, symbol size and starting opacity; 0: the standard 64, 28 and 0.3.
    int emblemSide = 0;
    int emblemSymbolSize = 0;
    double emblemOpacity = 0.3;
    std::vector<HeaderBadge> badges;
    std::vector<HeaderLine> lines;
    std::vector<HeaderControl> controls;
    bool dividerBelow = false; // a line between the header and the tabs
    bool plainNameField = false; // the name is edited in a field without a border
};

struct DetailSheetDescriptor {
    // How the tabs are offered: a row of equal buttons over one scrolling column (the header
    // scrolls with the tab), or the same row as a compact segmented control.
    enum class Presentation { buttons, segmented };
    Presentation presentation = Presentation::buttons;
    QSize minimumSize{700, 600}; // equal to `size`: a fixed frame
    QSize size{700, 600};
    bool doneHasSymbol = true;     // "Done" with its check mark, or its title alone
    // The header belongs to the first tab's page: the tabs stand fixed at the top of the sheet,
    // over a divider and the scrolling tab content, which opens with the header on the first tab.
    // Otherwise the header and then the tabs lead the scrolling column.
    bool headerOnFirstTabOnly = false;
    // Between a read section's title and its rows, and between those rows. The language sheet
    // keeps the tab's own 20 points there, its titles being rows of the tab like the others.
    int sectionSpacing = 8;
    int tabInset = 20;      // the tab content's inset on every side, unless a tab sets its own
    QString tabPickerTitle; // the tab row's accessible title (its label is not shown)
    int fieldGridRowSpacing = 8; // between the rows of a field grid while editing
    QString deleteTitle; // the delete confirmation's title ("Delete Religion?")
    HeaderSpec header;
    std::vector<TabSpec> tabs;
    std::function<std::vector<worldbuilding::BufferBinding>()> bindings;
    LinkCandidates linkCandidates; // for `reference` rows without their own candidates
    std::function<void(store::Record&)> stampUpdated; // sets the record's update time to now
    SheetLook look;                // its tags and field labels (the nested cards carry their own)
};

// Pickers over a stored kind: every case in declaration order, raw value and label.
template <class E>
std::vector<std::pair<QString, QString>> kindOptions()
{
    std::vector<std::pair<QString, QString>> options;
    for (E value : allCases<E>())
        options.emplace_back(toRaw(value), displayName(value));
    return options;
}

} // namespace detailsheet
} // namespace mirefell
