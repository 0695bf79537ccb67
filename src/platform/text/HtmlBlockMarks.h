#pragma once
// What our own HTML export says about a block beyond what HTML can: that its text only fills an
// empty line or page, and where a manual page break before it stood in the text. HTML has no
// break inside a paragraph and no empty paragraph that a browser shows, so the export writes
// such a break as a CSS break before a block of its own and an empty line or page as a block
// holding a no-break space; each of those blocks carries a mark, written as a block user state
// ("-qt-user-state: N" in its style), which browsers, LibreOffice and pandoc ignore and Qt's
// HTML reader keeps. Reading the page back, the marks put every break and paragraph end where
// the text had it and drop the placeholders, so the page reads back as the text it came from.

#include "platform/text/AttributedString.h"

#include <QString>

class QTextDocument;

namespace mirefell::htmlblockmarks {

enum Mark : int {
    placeholder = 1,          // the block's text only fills an empty line or page: it reads as empty
    breakBefore = 2,          // a manual page break stands before the block's text
    breakJoinsParagraph = 4,  // no paragraph ends before that break: it continues the one before
    paragraphEndsAfterBreak = 8, // a paragraph ends between the break and the block's text
};

// The block user state of a block with `marks` (a combination of Mark), and the marks of a
// state (0 for a state that is no mark of ours).
int userState(int marks);
int marksOf(int userState);
// The CSS declaration that gives a block the state of `marks`.
QString declaration(int marks);

// After Qt has read a page into `document`: every marked block's placeholder text goes, and a
// break before it becomes a manual page break character opening it (its "page break before"
// property goes), tagged with where it stands for placeBreaks().
void resolveBlocks(QTextDocument& document);

// After the document (or the documents of its pieces) became `text`: each tagged break joins
// the paragraph before it (which then keeps its own paragraph style throughout) or ends its own
// paragraph, as its tag says; the tags go.
void placeBreaks(AttributedString& text);

} // namespace mirefell::htmlblockmarks
