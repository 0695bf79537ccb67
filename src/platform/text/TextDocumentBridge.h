#pragma once
// Conversion between AttributedString and QTextDocument, the text the editors show.
//
// Paragraphs become blocks; the kind of each paragraph terminator ("\n", "\r\n", "\r", U+2029,
// U+0085) is kept as a block property, so the text comes back unit for unit. The attributes of
// a terminator are the character format of the block after it (QTextDocument keeps them on the
// block separator). Paragraph styles become block formats, and what QTextBlockFormat cannot hold
// (a positive tail indent, line spacing beside a line-height multiple, line height bounds) rides
// along as a block user property; values the editor changes natively (alignment, margins, ...)
// win over that stored copy. Custom keys travel as one QVariantMap user property of the character
// format (`customAttributesProperty`), underline and strikethrough values other than none/single
// as user properties, attachments as an image format plus a property with the original bytes.
//
// A paragraph style is per paragraph here: the style of a paragraph's first character stands for
// the whole paragraph. A form feed (U+000C, the manual page break) is an ordinary character.
//
// What Qt's HTML reader leaves as structure becomes type: a heading block (h1 to h6) is bold at
// its level's heading size (paragraphstructure::headingPointSize), and a relative size (<big>,
// <small>, <font size>) a size in points, relative to the 12 points of unsized text.
//
// Conversion runs on the calling thread; the document is not shared.

#include "platform/text/AttributedString.h"

#include <QTextFormat>

class QTextBlock;
class QTextDocument;

#include <unordered_map>

namespace mirefell::textbridge {

// User-property ids of QTextFormat used by the bridge (Qt reserves ids from UserProperty up).
enum Property : int {
    customAttributesProperty = QTextFormat::UserProperty + 0x4D00,   // QVariantMap
    underlineValueProperty,     // int, when not 0/1
    strikethroughValueProperty, // int, when not 0/1
    attachmentDataProperty,     // QByteArray
    attachmentTypeProperty,     // QString
    attachmentSizeProperty,     // QSizeF
    paragraphStyleProperty,     // QVariantMap (the full ParagraphStyle)
    paragraphTerminatorProperty // QString: the terminator ending this block's paragraph
};

// Replaces the document's content. Undo history is cleared.
void fill(QTextDocument& document, const AttributedString& text);
AttributedString toAttributedString(const QTextDocument& document);
// The paragraphs `first` to `last` (blocks of `document`, `first` not after `last`), each with its
// terminator when another paragraph follows it: the same text and attributes as that stretch of
// the whole document's conversion, so an editor can convert only the paragraphs an edit touched.
AttributedString toAttributedString(const QTextDocument& document, const QTextBlock& first, const QTextBlock& last);
// The same, with each list item's marker ("1.", "b.", "iv.", a bullet by nesting level) and a tab
// put before its text as characters, as readers of outside documents keep them.
AttributedString toAttributedStringWithListMarkers(const QTextDocument& document);

// Numbering that goes on from one list to the next: a list whose first item's block has the
// user state `continuedListState` goes on from the number the list before it at its level
// reached, in this document or in one converted before with the same numbering (a long list
// read in pieces). Items of other lists count from 1 as ever.
struct ListNumbering {
    static constexpr int continuedListState = 0x4C697374;
    std::unordered_map<int, int> lastNumberAtLevel;   // by the list's indent
};
AttributedString toAttributedStringWithListMarkers(const QTextDocument& document, ListNumbering& numbering);
// The same from `first` to the end of its document.
AttributedString toAttributedStringWithListMarkers(const QTextBlock& first, ListNumbering& numbering);

QTextCharFormat charFormat(const TextAttributes& attributes);
TextAttributes attributes(const QTextCharFormat& format);
// The attributes of the block's own character format (what its terminator before it carries),
// sized as a heading when the block is one.
TextAttributes blockCharacterAttributes(const QTextBlock& block);
QTextBlockFormat blockFormat(const std::optional<ParagraphStyle>& style);
std::optional<ParagraphStyle> paragraphStyle(const QTextBlockFormat& format);

// ParagraphStyle as a plain map (also used where a style must be stored as a QVariant).
QVariantMap paragraphStyleToMap(const ParagraphStyle& style);
ParagraphStyle paragraphStyleFromMap(const QVariantMap& map);

} // namespace mirefell::textbridge
