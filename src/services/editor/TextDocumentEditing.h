#pragma once
// Edits of an editor's QTextDocument in terms of attributed text, so the formatters that work on
// AttributedString serve the editors too. Document positions are the editor's positions: a block
// separator counts as one "\n".
//
// Every change goes through one QTextCursor edit block, so it is one undo step that gives back
// exactly the text and attributes before it. Work is bounded by the range edited, never by the
// document's length.

#include "platform/text/AttributedString.h"
#include "services/editor/FormatterEdit.h"

#include <QTextBlockFormat>
#include <QTextCursor>

class QTextDocument;

namespace mirefell::TextDocumentEditing {

// The text of [from, to) as attributed text; block separators become "\n" carrying the
// attributes of the next block's separator format and the paragraph style of their own block.
AttributedString fragment(const QTextDocument& document, int from, int to);

// Replaces [from, to) by `text` inside the cursor's current edit block (the caller opens it).
// Paragraph terminators of `text` ("\n", "\r\n", "\r", U+2029, U+0085) become block
// separators; paragraph styles become block formats the way the bridge maps them.
void replaceRange(QTextCursor& cursor, int from, int to, const AttributedString& text);

// replaceRange done a few paragraphs at a time, so that a long text can go in over several
// turns of the event loop with the window answering between them; the document ends as
// replaceRange leaves it. The range is removed when the replacement is made, inside the
// caller's edit block; each insertSome belongs in an edit block too (joined to the first for
// one undo step). The cursor follows the insertion and stays right if the document changes
// in between.
class RangeReplacement {
public:
    RangeReplacement(const QTextCursor& cursor, int from, int to, AttributedString text);

    // Inserts whole paragraphs until at least `budgetUnits` more characters are in or the
    // text is all in; answers whether it is. A paragraph is never split.
    bool insertSome(int budgetUnits);
    void insertAll() { insertSome(m_text.length() + 1); }
    bool finished() const { return m_finished; }
    int insertedLength() const { return m_finished ? m_text.length() : m_start; }
    int totalLength() const { return m_text.length(); }
    const AttributedString& text() const { return m_text; }
    // After what is in so far.
    const QTextCursor& cursor() const { return m_cursor; }

private:
    QTextCursor m_cursor;
    AttributedString m_text;
    // The text after the range keeps the style of the paragraph it was in.
    QTextBlockFormat m_tailFormat;
    bool m_atBlockStart = false;
    bool m_first = true;
    bool m_finished = false;
    int m_start = 0;
};

// Like replaceRange, but when `text` has the same characters as [from, to) only the formats
// change, so selections and marks around it stay put.
void applyRange(QTextCursor& cursor, int from, int to, const AttributedString& original, const AttributedString& text);

// Applies a formatter's edit as one undo step and moves `caret` where it asks (typing
// attributes are the caller's). Answers false when the edit does not fit the document.
bool applyEdit(QTextDocument& document, QTextCursor& caret, const FormatterEdit& edit, int offset = 0);

// The raw text with block separators as "\n": positions equal document positions.
QString plainText(const QTextDocument& document);

} // namespace mirefell::TextDocumentEditing
