/*
 * Builds the plain data that describes a worldbuilding sheet: rows for reading and editing, fields
 * of nested cards, header controls and header lines. The functions pick a kind, fill the members
 * that kind uses and return the struct by value; no widget is made and no record is touched here.
 * DetailSheet later walks the rows, looks up their keys among its buffer bindings and turns them
 * into widgets. Callbacks are stored and run while the sheet builds its header or pages, so what
 * they capture has to live as long as the sheet.
 */
#pragma once
// Short constructors for the rows of the kinds' descriptors, so a tab reads like its table.

#include "views/worldbuilding/detail/DetailSheetDescriptor.h"

namespace mirefell::detailsheet::rows {

// ---- reading ----
inline ReadRow text(const QString& key)
{
    // The braces fill ReadRow by position: kind, key, title, colour, children, condition, card and
    // three more. A member inserted before these would shift the values in the other braced
    // constructors, so a new one belongs at the end.
    return {ReadRow::Kind::text, key, {}, {}, {}, {}, nullptr, {}, {}, {}};
}
// Body text in the primary text colour (a record's description under its header).
inline ReadRow primaryText(const QString& key)
{
    ReadRow r = text(key);
    r.color = QStringLiteral("primary");
    return r;
}
inline ReadRow tags(const QString& key, const QString& color)
{
    return {ReadRow::Kind::tags, key, {}, color, {}, {}, nullptr, {}, {}, {}};
}
inline ReadRow row(const QString& label, const QString& key)
{
    return {ReadRow::Kind::row, key, label, {}, {}, {}, nullptr, {}, {}, {}};
}
inline ReadRow captionTags(const QString& caption, const QString& key, const QString& color)
{
    return {ReadRow::Kind::captionTags, key, caption, color, {}, {}, nullptr, {}, {}, {}};
}
// Becomes a caption and then one label and value row per entry, sorted by name. An absent or empty
// map hides the caption too.
inline ReadRow mapRows(const QString& caption, const QString& key)
{
    return {ReadRow::Kind::mapRows, key, caption, {}, {}, {}, nullptr, {}, {}, {}};
}
// Label-over-value cells in two columns sharing the width; empty values leave no gap.
inline ReadRow cells(std::vector<ReadRow> rows)
{
    // The sheet draws each child as a cell whatever its kind, so each needs a value callback or a
    // key whose binding has a stored text.
    return {ReadRow::Kind::cells, {}, {}, {}, std::move(rows), {}, nullptr, {}, {}, {}};
}
// One label-over-value cell across the whole width.
inline ReadRow cell(const QString& label, const QString& key)
{
    return {ReadRow::Kind::cell, key, label, {}, {}, {}, nullptr, {}, {}, {}};
}
// A list's caption (caption font, secondary colour) over its chips.
inline ReadRow chipSection(const QString& caption, const QString& key, const QString& color)
{
    return {ReadRow::Kind::chipSection, key, caption, color, {}, {}, nullptr, {}, {}, {}};
}
// The condition is needed: with an empty function the divider is not drawn. An editing divider has
// no condition and is drawn regardless.
inline ReadRow divider(std::function<bool(const store::Record&)> shownWhen)
{
    return {ReadRow::Kind::divider, {}, {}, {}, {}, std::move(shownWhen), nullptr, {}, {}, {}};
}
// Without `shownWhen` the section shows as soon as one child has something to show; with it, the
// condition decides alone.
inline ReadRow section(const QString& title, std::vector<ReadRow> children,
                       std::function<bool(const store::Record&)> shownWhen = {})
{
    return {ReadRow::Kind::section, {}, title, {}, std::move(children), std::move(shownWhen), nullptr, {}, {}, {}};
}
// Groups rows without a title, 8 points apart whatever the sheet's section spacing is.
inline ReadRow stack(std::vector<ReadRow> children)
{
    return {ReadRow::Kind::stack, {}, {}, {}, std::move(children), {}, nullptr, {}, {}, {}};
}
// No condition is passed on, so an empty text hides its title as well.
inline ReadRow textSection(const QString& title, const QString& key)
{
    return section(title, {text(key)});
}
inline ReadRow tagSection(const QString& title, const QString& key, const QString& color)
{
    return section(title, {tags(key, color)});
}
// `card` is only pointed to and is read for each stored item, so it must not be null and must
// outlive the rows.
inline ReadRow cards(const QString& key, const CardSpec* card)
{
    return {ReadRow::Kind::cards, key, {}, {}, {}, {}, card, {}, {}, {}};
}
inline ReadRow placeholder(const QString& symbol, const QString& title, const QString& detail,
                          std::function<bool(const store::Record&)> shownWhen)
{
    // The braces leave the symbol and the detail empty, so they are set by name afterwards.
    ReadRow r{ReadRow::Kind::placeholder, {}, title, {}, {}, std::move(shownWhen), nullptr, {}, {}, {}};
    r.symbol = symbol;
    r.detail = detail;
    return r;
}

// An empty-state text across the whole width, centred, while `when` holds.
inline ReadRow centredNote(const QString& text, std::function<bool(const store::Record&)> when)
{
    ReadRow r{ReadRow::Kind::note, {}, text, {}, {}, std::move(when), nullptr, {}, {}, {}};
    r.centred = true;
    return r;
}

// An empty-state text shown beside the rows while `when` holds.
inline ReadRow note(const QString& text, std::function<bool(const store::Record&)> when)
{
    return {ReadRow::Kind::note, {}, text, {}, {}, std::move(when), nullptr, {}, {}, {}};
}

// ---- editing ----
inline EditRow heading(const QString& text)
{
    return {EditRow::Kind::heading, {}, text, {}, {}, nullptr};
}
inline EditRow editDivider()
{
    return {EditRow::Kind::divider, {}, {}, {}, {}, nullptr};
}
inline EditRow field(const QString& label, const QString& key)
{
    return {EditRow::Kind::field, key, label, {}, {}, nullptr};
}
// Each pair is the label first, then the key. The sheet sets them two to a row, so five fields
// take three rows.
inline EditRow grid(std::vector<std::pair<QString, QString>> fields)
{
    return {EditRow::Kind::grid, {}, {}, {}, std::move(fields), nullptr};
}
inline EditRow comma(const QString& placeholder, const QString& key, const QString& color)
{
    return {EditRow::Kind::comma, key, placeholder, color, {}, nullptr};
}
inline EditRow longText(const QString& placeholder, const QString& key)
{
    return {EditRow::Kind::longText, key, placeholder, {}, {}, nullptr};
}
// A growing multi-line field under its caption.
inline EditRow captionedLongText(const QString& caption, const QString& placeholder, const QString& key)
{
    EditRow r = longText(placeholder, key);
    r.caption = caption;
    return r;
}
inline EditRow editCards(const QString& key, const CardSpec* card)
{
    return {EditRow::Kind::cards, key, {}, {}, {}, card};
}
// Candidates are pairs of id and name. An empty function makes the sheet use its descriptor's
// `linkCandidates`.
inline EditRow reference(const QString& title, const QString& key,
                         std::function<std::vector<std::pair<QString, QString>>(store::ModelContext&, const store::Record&)> candidates)
{
    EditRow r{EditRow::Kind::reference, key, title, {}, {}, nullptr};
    r.candidates = std::move(candidates);
    return r;
}
// The options travel in `fields` as stored value first, shown text second. `defaultRaw` is what
// the picker shows when the buffer's text matches no option.
inline EditRow editPicker(const QString& label, const QString& key, std::vector<std::pair<QString, QString>> options,
                          const QString& defaultRaw)
{
    EditRow r{EditRow::Kind::picker, key, label, {}, std::move(options), nullptr};
    r.defaultRaw = defaultRaw;
    return r;
}
// A switch, like a picker, changes the record as soon as it is used; text fields wait for "Save".
inline EditRow editToggle(const QString& label, const QString& key)
{
    return {EditRow::Kind::toggle, key, label, {}, {}, nullptr};
}
// Editing rows two to a row, filled left to right and then downwards.
inline EditRow editCells(std::vector<EditRow> children)
{
    EditRow r{EditRow::Kind::cells, {}, {}, {}, {}, nullptr};
    r.children = std::move(children);
    return r;
}

// ---- nested item card fields ----
inline CardField cardField(CardField::Kind kind, const QString& key, const QString& label, bool inGrid = false)
{
    CardField f;
    f.kind = kind;
    f.key = key;
    f.label = label;
    // The label doubles as the placeholder; `commaField` replaces it with its own.
    f.placeholder = label;
    f.inGrid = inGrid;
    return f;
}
// A short field two to a row: the item's name (plain) or an optional text.
inline CardField gridField(CardField::Kind kind, const QString& key, const QString& label)
{
    return cardField(kind, key, label, true);
}
inline CardField multiLineField(const QString& key, const QString& label, int minLines = 2, int maxLines = 4)
{
    CardField f = cardField(CardField::Kind::multiLine, key, label);
    f.minLines = minLines;
    f.maxLines = maxLines;
    return f;
}
inline CardField toggleField(const QString& key, const QString& label)
{
    return cardField(CardField::Kind::toggle, key, label);
}
inline CardField commaField(const QString& key, const QString& label, const QString& placeholder,
                            const QString& previewColor = QString())
{
    CardField f = cardField(CardField::Kind::commaList, key, label);
    f.placeholder = placeholder;
    f.previewColor = previewColor;
    return f;
}

// ---- header ----
inline HeaderControl picker(const QString& key, const QString& label, std::vector<std::pair<QString, QString>> options,
                            const QString& defaultRaw, int row = 0)
{
    HeaderControl c;
    c.kind = HeaderControl::Kind::picker;
    c.key = key;
    c.label = label;
    c.options = std::move(options);
    c.defaultRaw = defaultRaw;
    // Controls with the same row number share a line. The lines stand in the order in which their
    // first control is listed, not by number.
    c.row = row;
    return c;
}
inline HeaderControl toggle(const QString& key, const QString& label)
{
    HeaderControl c;
    c.kind = HeaderControl::Kind::toggle;
    c.key = key;
    c.label = label;
    return c;
}
// A slider from `minimum` to `maximum`: between two end labels, or after a "label: %1" text.
inline HeaderControl slider(const QString& key, const QString& label, int minimum, int maximum, int row,
                            const QString& leftLabel = QString(), const QString& rightLabel = QString(),
                            const QString& hint = QString())
{
    HeaderControl c;
    c.kind = HeaderControl::Kind::slider;
    c.key = key;
    // With no left label the sheet puts the value into this text, so it needs a "%1": "Power: %1"
    // at 40 reads "Power: 40".
    c.label = label;
    c.minimum = minimum;
    c.maximum = maximum;
    c.row = row;
    c.leftLabel = leftLabel;
    c.rightLabel = rightLabel;
    c.accessibleHint = hint;
    return c;
}
inline HeaderLine rowLine(const QString& label, const QString& key)
{
    HeaderLine l;
    l.kind = HeaderLine::Kind::row;
    l.label = label;
    l.key = key;
    return l;
}
// If just one of the two values is filled, that one is shown alone across the width.
inline HeaderLine rowPairLine(const QString& label, const QString& key, const QString& pairedLabel, const QString& pairedKey)
{
    HeaderLine l = rowLine(label, key);
    l.pairedLabel = pairedLabel;
    l.pairedKey = pairedKey;
    return l;
}
// The callback returns symbol, text and colour name, in that order.
inline HeaderLine symbolLine(std::function<std::tuple<QString, QString, QString>(const HeaderValues&)> label)
{
    HeaderLine l;
    l.kind = HeaderLine::Kind::symbol;
    l.symbolLabel = std::move(label);
    return l;
}
// Switches the name on for reading; its place in the list does not matter, as the sheet sets the
// name first.
inline HeaderLine nameLine()
{
    HeaderLine l;
    l.kind = HeaderLine::Kind::name;
    return l;
}
// Marks where the badges go. Without this line they follow the name directly, and it may be listed
// only once.
inline HeaderLine badgesLine()
{
    HeaderLine l;
    l.kind = HeaderLine::Kind::badges;
    return l;
}
// Each part is a text callback and a colour name; an empty name gives the secondary text colour.
inline HeaderLine bulletLine(std::vector<std::pair<std::function<QString(const HeaderValues&)>, QString>> parts)
{
    HeaderLine l;
    l.kind = HeaderLine::Kind::bullet;
    l.parts = std::move(parts);
    return l;
}
inline HeaderLine quoteLine(const QString& key)
{
    HeaderLine l;
    l.kind = HeaderLine::Kind::quote;
    l.key = key;
    return l;
}
// The bar reads the key's number on a scale of 0 to 100, with `left` and `right` as the labels at
// its ends.
inline HeaderLine scaleLine(const QString& key, const QString& left, const QString& right, const QString& accessibleName,
                            const QString& color)
{
    HeaderLine l;
    l.kind = HeaderLine::Kind::scale;
    l.key = key;
    l.label = left;
    l.trailingLabel = right;
    l.accessibleName = accessibleName;
    l.color = color;
    return l;
}

} // namespace mirefell::detailsheet::rows
