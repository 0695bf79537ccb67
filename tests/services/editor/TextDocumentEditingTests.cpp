// A long text put into an editor's document a few paragraphs at a time ends exactly as the same
// text put in at once: the same characters, formats and paragraph styles, the caret after it,
// and one undo step that gives the text before it back.

#include "platform/text/TextDocumentBridge.h"
#include "services/editor/TextDocumentEditing.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Four paragraphs with mixed formats: an 18-point centred heading, then body paragraphs whose
// third one changes to italic and back inside the line. That third paragraph ends in \r\n, so a
// slice boundary also falls on a two-character line break.
AttributedString styledText()
{
    TextAttributes heading;
    heading.font = TextFont{QString(), 18, true, false};
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    centred.paragraphSpacingBefore = 24;
    heading.paragraphStyle = centred;
    TextAttributes body;
    ParagraphStyle indented;
    indented.firstLineHeadIndent = 36;
    body.paragraphStyle = indented;
    AttributedString text(QStringLiteral("Chapter Two\n"), heading);
    text.append(QStringLiteral("The ferry left at dawn.\nMara "), body);
    TextAttributes italic = body;
    italic.font = TextFont{QString(), 12, false, true};
    text.append(QStringLiteral("did not"), italic);
    text.append(QStringLiteral(" wave.\r\nThe gulls followed."), body);
    return text;
}

// One replacement in the old text. Equal from and to mean a caret with nothing selected; otherwise
// the characters from from up to to are replaced.
struct Case {
    const char* name;
    int from;
    int to;
    bool endsWithNewline;
};

} // namespace

TEST(RangeReplacement, SlicedEndsAsWholeAndUndoesInOneStep)
{
    // The first line has 27 characters and its newline sits at 27, so the second paragraph starts
    // at 28, and the text's end is 51. The range 6 to 35 therefore runs from "line" in the first
    // paragraph to just before "old" in the second.
    const AttributedString existing(QStringLiteral("First line of the old text.\nSecond old line.\nThird."));
    const Case cases[] = {
        {"caret mid-paragraph", 10, 10, false},
        {"caret at a paragraph's start", 28, 28, false},
        {"caret at the end", 51, 51, false},
        {"selection across paragraphs", 6, 35, false},
        {"whole text selected", 0, 51, false},
        {"text ending in a newline, mid-paragraph", 10, 10, true},
        {"text ending in a newline, at a paragraph's start", 28, 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttributedString pasted = styledText();
        if (c.endsWithNewline)
            pasted.append(QStringLiteral("\n"), pasted.attributes(pasted.length() - 1));

        QTextDocument whole;
        textbridge::fill(whole, existing);
        QTextCursor wholeCursor(&whole);
        wholeCursor.beginEditBlock();
        TextDocumentEditing::replaceRange(wholeCursor, c.from, c.to, pasted);
        wholeCursor.endEditBlock();

        QTextDocument sliced;
        textbridge::fill(sliced, existing);
        // Read back from the document rather than taken from existing, so the comparison after the
        // undo has been through the same conversion on both sides.
        const AttributedString before = textbridge::toAttributedString(sliced);
        QTextCursor edit(&sliced);
        edit.beginEditBlock();
        // The replacement is built inside an edit block of its own. That block is the one the
        // later slices reopen, so it has to be closed before the loop starts.
        TextDocumentEditing::RangeReplacement replacement(edit, c.from, c.to, pasted);
        edit.endEditBlock();
        int slices = 0;
        while (!replacement.finished()) {
            // The smallest budget: one paragraph per slice, each joined to the first step.
            edit.joinPreviousEditBlock();
            replacement.insertSome(1);
            edit.endEditBlock();
            ++slices;
            ASSERT_LE(replacement.insertedLength(), replacement.totalLength());
        }
        // Four paragraphs at one per slice need at least four calls; fewer would mean the text was
        // not really cut up.
        EXPECT_GE(slices, 4);
        EXPECT_EQ(replacement.insertedLength(), pasted.length());

        EXPECT_EQ(textbridge::toAttributedString(sliced), textbridge::toAttributedString(whole));
        EXPECT_EQ(replacement.cursor().position(), wholeCursor.position());
        sliced.undo();
        EXPECT_EQ(textbridge::toAttributedString(sliced), before);
        // A single undo must use up the whole history. A slice that had opened its own block would
        // leave another step here.
        EXPECT_FALSE(sliced.isUndoAvailable());
    }
}
