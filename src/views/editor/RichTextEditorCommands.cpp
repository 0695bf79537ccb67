// The editor's commands. Each one is a single edit block of the document, so Undo after it gives
// back exactly the text and attributes before it.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/FormatterEdit.h"
#include "services/editor/FrontBackMatterTemplateFormatter.h"
#include "services/proofreading/NativeProofreading.h"
#include "services/editor/ImportedTextCleanupFormatter.h"
#include "services/editor/ManuscriptSubmissionFormatter.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/PendingEditorContentSyncQuery.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/TextDocumentEditing.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QFontDatabase>
#include <QRect>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <map>

namespace mirefell {

using namespace TextDocumentEditing;

namespace {

// Added to or taken from both the head indent and the first-line indent by one indent command.
constexpr double indentStep = 20;

// What inserted text looks like when no character stands before it to copy from: the system font,
// and no paragraph style.
TextAttributes defaultInsertAttributes()
{
    TextAttributes a;
    a.font = systemFont();
    return a;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

AttributedString RichTextEditor::attributedRange(int from, int to) const
{
    return fragment(*document(), from, to);
}

// Only position() is copied, not the anchor, so the cursor has no selection even when the view
// shows one, and moving it during an edit leaves the view's own cursor alone.
QTextCursor RichTextEditor::editCursor() const
{
    QTextCursor c(document());
    c.setPosition(m_textView->textCursor().position());
    return c;
}

// The change runs on a copy of the range, and the document is touched only if the copy came out
// different. A command that alters nothing therefore adds no undo step and leaves the document's
// revision as it was, which handleCommand() relies on to decide whether there is anything to
// publish.
bool RichTextEditor::transformRange(int from, int to, const std::function<void(AttributedString&)>& change)
{
    const AttributedString original = fragment(*document(), from, to);
    AttributedString changed = original;
    change(changed);
    if (changed == original)
        return false;
    const TextRange selection = selectedRange();
    QTextCursor c = editCursor();
    c.beginEditBlock();
    applyRange(c, from, to, original, changed);
    c.endEditBlock();
    // The selection is put back by its old numbers, not followed through the edit. It covers the
    // same text again only if `change` kept the length, as a change of attributes does; a change
    // that adds or removes characters needs its own bookkeeping, as in toggleList().
    setSelectedRange(selection);
    return true;
}

// Gives whole paragraphs, with the line break that ends the last one where there is one. In
// "ab\ncd" a caret at 1 gives location 0, length 3; a caret at 4 gives location 3, length 2;
// selecting 0 to 3 still gives the first paragraph alone. A caret in an empty last paragraph gives
// length 0, a case the callers have to allow for.
TextRange RichTextEditor::selectedParagraphs() const
{
    const QTextCursor c = m_textView->textCursor();
    const int start = c.selectionStart();
    int end = c.selectionEnd();
    if (end > start && document()->findBlock(end).position() == end)
        --end; // a selection ending after a line break does not reach into the next paragraph
    const QTextBlock first = document()->findBlock(start);
    const QTextBlock last = document()->findBlock(end);
    // QTextDocument counts a separator after the last block too, which is not part of the text.
    // For "ab\ncd" characterCount() is 6 and the last valid position 5, so without the cap the
    // range would reach one past the end.
    const int to = std::min(last.position() + last.length(), document()->characterCount() - 1);
    return TextRange{first.position(), to - first.position()};
}

// Both ends are read before the edit, which goes through a cursor of its own so that Undo returns
// to the old caret. Afterwards the caret stands behind the new text with nothing selected. With an
// empty selection this is a plain insertion.
void RichTextEditor::replaceSelection(const AttributedString& text)
{
    QTextCursor c = m_textView->textCursor();
    const int from = c.selectionStart();
    const int to = c.selectionEnd();
    QTextCursor edit = editCursor();
    edit.beginEditBlock();
    replaceRange(edit, from, to, text);
    edit.endEditBlock();
    QTextCursor caret(document());
    // A CRLF pair takes up one position in the document, so the caret is counted on the text
    // without the pairs: "a\r\nb" put in at 10 has four characters, but the caret goes to 13. The
    // cap keeps the position inside the document.
    caret.setPosition(std::min(from + int(withoutCRLF(text.string()).size()), document()->characterCount() - 1));
    m_textView->setTextCursor(caret);
    m_textView->ensureCursorVisible();
}

// Only the pair becomes a newline; a carriage return standing alone stays.
QString RichTextEditor::withoutCRLF(const QString& s)
{
    return s.contains(QStringLiteral("\r\n")) ? QString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : s;
}

// ---- inserting text ---------------------------------------------------------------------------

void RichTextEditor::insertTextAtCursor(const QString& text)
{
    // With a selection, the text goes in at the start of it and the selected text stays: the
    // view's cursor is first collapsed to that place, so replaceSelection() finds nothing to
    // replace.
    const int location = selectedRange().location;
    TextAttributes attributes = defaultInsertAttributes();
    // New text continues the look of the character before it: a caret at 5 reads the range 4 to 5.
    // At 0 there is none, and the default attributes stand.
    if (location > 0)
        attributes = attributedRange(location - 1, location).attributes(0);
    QTextCursor c = m_textView->textCursor();
    c.setPosition(location);
    m_textView->setTextCursor(c);
    replaceSelection(AttributedString(text, attributes));
}

void RichTextEditor::replaceSelectionWithText(const QString& text)
{
    const TextRange selection = selectedRange();
    if (selection.length == 0) {
        insertTextAtCursor(text);
        return;
    }
    // The first selected character sets the look of the whole replacement, so formatting that
    // began further into the selection is not carried over.
    const TextAttributes attributes = attributedRange(selection.location, selection.location + 1).attributes(0);
    replaceSelection(AttributedString(text, attributes));
}

// ---- character traits -------------------------------------------------------------------------

void RichTextEditor::toggleTrait(bool bold)
{
    const TextRange selection = selectedRange();
    if (selection.length == 0)
        return;
    // Decided once, from the font at the selection's start. Text without a font of its own shows
    // the default face, so it takes the trait as that face would.
    const TextFont first = attributedRange(selection.location, selection.location + 1).attributes(0).font.value_or(systemFont());
    // The whole selection goes the way its first character decides: if that one is bold and the
    // rest is not, everything becomes regular. Deciding run by run would swap the traits of a
    // mixed selection instead of making it uniform.
    const bool has = bold ? first.bold : first.italic;
    transformRange(selection.location, selection.end(), [&](AttributedString& text) {
        text.modifyAttributes({0, text.length()}, [&](TextAttributes& a) {
            // Each run keeps its own family and size, and only the one trait changes. A run
            // without a font gets the system font written out, since the trait needs a font to sit
            // on.
            TextFont font = a.font.value_or(systemFont());
            (bold ? font.bold : font.italic) = !has;
            a.font = font;
        });
    });
}

void RichTextEditor::toggleBold()
{
    toggleTrait(true);
}

void RichTextEditor::toggleItalic()
{
    toggleTrait(false);
}

// Shared by underline and strikethrough. Unlike toggleTrait(), which goes by the first character,
// this looks at the whole selection: one marked run anywhere is enough to clear the line from all
// of it, and only a selection without the line gets it.
void RichTextEditor::toggleLineAttribute(bool underline)
{
    const TextRange selection = selectedRange();
    if (selection.length == 0)
        return;
    bool any = false;
    attributedRange(selection.location, selection.end()).enumerateRuns({0, selection.length}, [&](const TextAttributes& a, TextRange) {
        const auto& value = underline ? a.underlineStyle : a.strikethroughStyle;
        // A style stored as 0 counts as no line, the same as no value at all.
        any = any || (value && *value != 0);
    });
    transformRange(selection.location, selection.end(), [&](AttributedString& text) {
        text.modifyAttributes({0, text.length()}, [&](TextAttributes& a) {
            auto& value = underline ? a.underlineStyle : a.strikethroughStyle;
            // Clearing removes the value rather than storing 0, so the text ends up like text that
            // never had the line. Setting writes style 1, whatever other style a run had before it
            // was cleared.
            if (any)
                value.reset();
            else
                value = 1;
        });
    });
}

void RichTextEditor::toggleUnderline()
{
    toggleLineAttribute(true);
}

void RichTextEditor::toggleStrikethrough()
{
    toggleLineAttribute(false);
}

// ---- paragraph formatting ---------------------------------------------------------------------

void RichTextEditor::changeParagraphStyles(const std::function<void(ParagraphStyle&)>& change)
{
    // Goes through the blocks of the selected paragraphs in one edit block, so many paragraphs are
    // still one Undo. Only formats change, never text, so the block positions and the computed
    // range hold through the whole loop.
    const TextRange paragraphs = selectedParagraphs();
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (QTextBlock block = document()->findBlock(paragraphs.location);
         block.isValid() && block.position() <= paragraphs.end(); block = block.next()) {
        // The loop's condition lets in a block that starts exactly at the end of the range, which
        // is needed for an empty last paragraph: in "ab\n" with the caret at 3 the range is
        // location 3, length 0, and its block starts at 3. For a range with text, that block is
        // the next paragraph and must not be changed.
        if (block.position() == paragraphs.end() && paragraphs.length > 0)
            break;
        // setBlockFormat() replaces the whole format, so the change has to start from the style
        // the block has now. Starting from an empty style would, for instance, drop the indents
        // when only the alignment is set.
        ParagraphStyle style = textbridge::paragraphStyle(block.blockFormat()).value_or(ParagraphStyle{});
        change(style);
        c.setPosition(block.position());
        c.setBlockFormat(textbridge::blockFormat(style));
    }
    c.endEditBlock();
}

void RichTextEditor::applyAlignment(TextAlignment alignment)
{
    changeParagraphStyles([&](ParagraphStyle& s) { s.alignment = alignment; });
}

void RichTextEditor::increaseIndent()
{
    changeParagraphStyles([](ParagraphStyle& s) {
        s.headIndent += indentStep;
        s.firstLineHeadIndent += indentStep;
    });
}

// Each indent stops at 0 on its own, so an increase does not always undo a decrease: a first-line
// indent of 36 with a head indent of 0 becomes 16 and 0, and the next increase gives 36 and 20.
void RichTextEditor::decreaseIndent()
{
    changeParagraphStyles([](ParagraphStyle& s) {
        s.headIndent = std::max(0.0, s.headIndent - indentStep);
        s.firstLineHeadIndent = std::max(0.0, s.firstLineHeadIndent - indentStep);
    });
}

void RichTextEditor::applyHeadingStyle()
{
    // Only the font changes; the paragraphs keep their own settings.
    const TextRange p = selectedParagraphs();
    transformRange(p.location, p.end(), [](AttributedString& text) {
        // The font is replaced as a whole, so a family or size that single words had goes with it.
        text.modifyAttributes({0, text.length()}, [](TextAttributes& a) { a.font = systemFont(24, true); });
    });
}

void RichTextEditor::applyBodyStyle()
{
    // The paragraphs take the body font; the caret keeps the font it had.
    applyWriterParagraphStyle(WriterParagraphStyleKind::body, m_textView->typingAttributes(), [](AttributedString& text) {
        text.modifyAttributes({0, text.length()}, [](TextAttributes& a) { a.font = systemFont(); });
    });
}

void RichTextEditor::applyWriterParagraphStyle(WriterParagraphStyleKind kind)
{
    applyWriterParagraphStyle(kind, m_textView->typingAttributes(), {});
}

void RichTextEditor::applyWriterParagraphStyle(WriterParagraphStyleKind kind, const TextAttributes& basedOn,
                                               const std::function<void(AttributedString&)>& alsoChange)
{
    // Worked out before the edit, from the attributes the caller passed in, so that restyling the
    // paragraphs cannot influence what is typed next.
    const TextAttributes typing = WriterParagraphFormatter::typingAttributes(kind, basedOn);
    const QTextCursor caret = m_textView->textCursor();
    // An empty paragraph has no characters to restyle: its own block takes the style, and the
    // typing attributes carry the rest (markers, font) to the text typed there.
    const bool emptyParagraph = !caret.hasSelection() && caret.block().length() == 1;
    // A block of length 1 holds nothing but its separator. Such a paragraph, like an empty
    // document, would give transformRange() no characters to carry the style, and the command
    // would appear to do nothing.
    if (!document()->isEmpty() && !emptyParagraph) {
        const TextRange p = selectedParagraphs();
        // Font and style together: one undo step.
        transformRange(p.location, p.end(), [&](AttributedString& text) {
            // This runs before the formatter, so the formatter works on text that already has the
            // new font. The callback is empty when only the paragraph style is wanted, and calling
            // an empty std::function would throw.
            if (alsoChange)
                alsoChange(text);
            WriterParagraphFormatter::apply(kind, text, {0, text.length()});
        });
    } else {
        // A single format change through a cursor is an undo step by itself, so no edit block is
        // opened here.
        QTextCursor c = m_textView->textCursor();
        c.setBlockFormat(textbridge::blockFormat(typing.paragraphStyle));
        m_textView->setTextCursor(c);
    }
    // With a selection the typing attributes wait for the caret: setting them now would
    // overwrite the selected characters' own fonts.
    if (!m_textView->textCursor().hasSelection())
        m_textView->setCurrentCharFormat(textbridge::charFormat(typing));
}

void RichTextEditor::applyLineSpacing(double multiplier)
{
    // An empty document still counts one character, its final separator.
    if (document()->characterCount() <= 1)
        return;
    // One spacing for every paragraph, measured on the view's own font: headings get the same
    // air between their lines as the body.
    const double viewSize = document()->defaultFont().pointSizeF();
    // The style stores the extra space between lines, not the multiplier: at 12 points, 1.5 gives
    // 6, 2 gives 12 and 1 gives 0. pointSizeF() is -1 for a font whose size was set in pixels, and
    // then 12 stands in.
    const double spacing = (viewSize > 0 ? viewSize : 12) * (multiplier - 1);
    QTextCursor c = editCursor();
    c.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        ParagraphStyle style = textbridge::paragraphStyle(block.blockFormat()).value_or(ParagraphStyle{});
        style.lineSpacing = spacing;
        c.setPosition(block.position());
        c.setBlockFormat(textbridge::blockFormat(style));
    }
    c.endEditBlock();
}

// Works on the whole document, whatever is selected. Switching off writes an indent of 0 to every
// paragraph, so indents set by other means go as well and are not restored by switching on again,
// which writes the one constant everywhere.
void RichTextEditor::applyAutoIndentation(bool enabled)
{
    const double indent = enabled ? RichPasteTextView::firstLineIndentPoints : 0;
    QTextCursor c = editCursor();
    c.beginEditBlock();
    // Every paragraph, headings and quotations too: only the first-line indent changes.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        ParagraphStyle style = textbridge::paragraphStyle(block.blockFormat()).value_or(ParagraphStyle{});
        // Paragraphs that already have the indent get no format write, so the undo step holds only
        // those that differ.
        if (style.firstLineHeadIndent == indent)
            continue;
        style.firstLineHeadIndent = indent;
        c.setPosition(block.position());
        c.setBlockFormat(textbridge::blockFormat(style));
    }
    c.endEditBlock();
    QTextCursor caret = m_textView->textCursor();
    if (caret.block().length() == 1) {
        ParagraphStyle style = textbridge::paragraphStyle(caret.blockFormat()).value_or(ParagraphStyle{});
        style.firstLineHeadIndent = indent;
        caret.setBlockFormat(textbridge::blockFormat(style));
    }
    // The re-indented text reaches the host on the next turn, not after a typing pause.
    handOverOnNextTurn();
}

// ---- clean-up, breaks and templates -----------------------------------------------------------

void RichTextEditor::cleanImportedText()
{
    // Cleans the selection if there is one, otherwise the whole text. The result is worked out
    // completely on a copy before the document is touched, so text with nothing to clean leaves no
    // undo step.
    if (document()->isEmpty())
        return;
    const TextRange selection = selectedRange();
    const int end = document()->characterCount() - 1;
    const TextRange target = selection.length > 0 ? selection : TextRange{0, end};
    const AttributedString original = attributedRange(target.location, target.end());
    // Page breaks stay; a break's tag copied onto other text by the clean-up does not.
    AttributedString cleaned = ImportedTextCleanupFormatter::cleaned(original, ImportedTextCleanupPreset::manuscript);
    PageBreakFormatter::removeStrayMarkerAttributes(cleaned);
    if (cleaned == original)
        return;
    QTextCursor c = editCursor();
    c.beginEditBlock();
    applyRange(c, target.location, target.end(), original, cleaned);
    // A replaced paragraph without a style of its own can keep the block format the removal
    // left behind (the last paragraph's); every whole paragraph gets exactly the cleaned style.
    for (const TextRange& p : cleaned.paragraphRanges()) {
        // The paragraph ranges count from the start of the cleaned text, which now begins at
        // target.location in the document.
        const int at = target.location + p.location;
        const QTextBlock block = document()->findBlock(at);
        // A selection that starts inside a paragraph has a first piece that is not at a block's
        // start: for a target at 5 in a block that begins at 0 the two positions differ. That
        // paragraph is only partly covered, so its format is left alone.
        if (!block.isValid() || block.position() != at)
            continue;
        const std::optional<ParagraphStyle> style = cleaned.paragraphStyle(p);
        // Blocks that came out right are skipped; a cleaned paragraph without a style compares as
        // having none and is given the format for no style.
        if (textbridge::paragraphStyle(block.blockFormat()) == style)
            continue;
        c.setPosition(at);
        c.setBlockFormat(textbridge::blockFormat(style));
    }
    c.endEditBlock();
    // A selection grows or shrinks with the text it covered. A mere caret keeps its number, capped
    // because the cleaned text may be shorter than the place where it stood.
    if (selection.length > 0)
        setSelectedRange({target.location, cleaned.length()});
    else
        setSelectedRange({std::min(selection.location, document()->characterCount() - 1), 0});
}

void RichTextEditor::insertSceneBreak()
{
    // The formatter sees only the paragraphs around the selection, so its positions count from
    // `from` and applyEdit() is given that offset to place the edit. With the paragraph starting
    // at 40 and the caret at 45, `from` is 39 and the caret is at 6 for the formatter.
    const TextRange selection = selectedRange();
    const TextRange p = selectedParagraphs();
    // With the character before the paragraphs: an empty paragraph at the end takes its
    // attributes from the last character of the text, as the whole text would give them.
    const int from = std::max(0, p.location - 1);
    const AttributedString local = attributedRange(from, p.end());
    const auto edit = SceneBreakFormatter::insertionEdit(
        local, {selection.location - from, selection.length}, m_textView->newParagraphFirstLineIndent());
    if (!edit)
        return;
    QTextCursor caret = m_textView->textCursor();
    if (!applyEdit(*document(), caret, *edit, from))
        return;
    const std::optional<TextAttributes>& typing = edit->typingAttributes;
    // In an empty paragraph there are no characters to hold the attributes, so the block itself is
    // given them, both the paragraph style and the format of its characters.
    if (typing && caret.block().length() == 1) {
        QTextCursor b = caret;
        // Joined to the edit just made, so that one Undo takes back the scene break and this
        // formatting together.
        b.joinPreviousEditBlock();
        b.setBlockFormat(textbridge::blockFormat(typing->paragraphStyle));
        b.setBlockCharFormat(textbridge::charFormat(*typing));
        b.endEditBlock();
    }
    m_textView->setTextCursor(caret);
    // Has to come after setTextCursor(): the format waiting for the next typed character belongs
    // to the view's cursor, which has just been replaced.
    if (typing)
        m_textView->setCurrentCharFormat(textbridge::charFormat(*typing));
}

void RichTextEditor::insertPageBreak()
{
    // The piece handed to the formatter is two characters at most. In a text of 20 characters, a
    // caret at 10 gives the range 9 to 11 with the caret at 1 in it; at 20 it gives 19 to 20, and
    // at 0 the range starts at the caret itself. Copying so little keeps the command independent
    // of the document's length.
    const TextRange selection = selectedRange();
    const int from = std::max(0, selection.location - 1);
    const int to = std::min(selection.location + 1, document()->characterCount() - 1);
    // The formatter only looks at the caret, the character there and the one before.
    const AttributedString local = attributedRange(from, to);
    // The length passed is 0: selected text is not replaced, and the break goes in at the start of
    // the selection.
    auto edit = PageBreakFormatter::insertionEdit(local, {selection.location - from, 0});
    // Nothing is inserted at the very start of the document, where no text stands before the
    // break.
    if (!edit || selection.location == 0)
        return;
    QTextCursor caret = m_textView->textCursor();
    if (applyEdit(*document(), caret, *edit, from))
        m_textView->setTextCursor(caret);
}

void RichTextEditor::removePageBreak()
{
    // Looks through the same small window as insertPageBreak(), with the caret at the same place
    // in it, but position 0 is not ruled out here. The formatter alone decides whether there is a
    // break to remove; if it finds none, the document stays untouched.
    const TextRange selection = selectedRange();
    const int from = std::max(0, selection.location - 1);
    const int to = std::min(selection.location + 1, document()->characterCount() - 1);
    const AttributedString local = attributedRange(from, to);
    auto edit = PageBreakFormatter::removalEdit(local, {selection.location - from, 0});
    if (!edit)
        return;
    QTextCursor caret = m_textView->textCursor();
    if (applyEdit(*document(), caret, *edit, from))
        m_textView->setTextCursor(caret);
}

void RichTextEditor::insertFrontBackMatterSection(FrontBackMatterKind kind)
{
    // The template takes the place of the selected text, if there is any, and the caret ends up
    // behind it.
    replaceSelection(FrontBackMatterTemplateFormatter::templateFor(kind));
}

void RichTextEditor::toggleList(bool numbered)
{
    const TextRange p = selectedParagraphs();
    const AttributedString original = attributedRange(p.location, p.end());
    // One poetry paragraph anywhere in the range stops the command for all of it.
    if (!original.isEmpty() && WriterParagraphFormatter::containsPoetryParagraph(original, {0, original.length()}))
        return;
    AttributedString text = original;
    // Taken once, before any change: all new markers look like the first character of the range,
    // even in lines with another font.
    const TextAttributes markerAttributes = text.isEmpty() ? TextAttributes{} : text.attributes(0);
    // The selection stays on the text it covers: each marker put in at or before one of its ends
    // moves that end on, each one taken out before it moves it back.
    const TextRange selection = selectedRange();
    int selectionStart = selection.location - p.location;
    int selectionEnd = selection.end() - p.location;
    // Taking 2 characters out at 4 moves an end at 9 to 7, while an end at 5, inside the removed
    // piece, falls back to 4. Putting 2 in at 0 moves an end at 0 to 2, so a caret at the start of
    // a line stays in front of its first word and not of the marker.
    const auto follow = [&](int at, int removed, int added) {
        for (int* end : {&selectionStart, &selectionEnd}) {
            if (*end >= at + removed)
                *end += added - removed;
            else if (*end > at)
                *end = at;
        }
    };
    int position = 0;
    int counter = 1;
    // The position may equal the length: after a final line break there is one more line, which is
    // empty. Empty lines get no marker, and the loop ends at the first line without a break behind
    // it.
    while (position <= text.length()) {
        const QString& s = text.string();
        int lineEnd = int(s.indexOf(u'\n', position));
        if (lineEnd < 0)
            lineEnd = text.length();
        // A copy, which stays valid while `text` is edited below.
        const QString line = s.mid(position, lineEnd - position);
        if (!line.isEmpty()) {
            int lead = 0;
            while (lead < line.size() && isSpaceOrTab(line[lead]))
                ++lead;
            QString trimmed = line.mid(lead);
            while (!trimmed.isEmpty() && isSpaceOrTab(trimmed.back()))
                trimmed.chop(1);
            if (!numbered) {
                if (trimmed.startsWith(u'\u2022') || trimmed.startsWith(u'-')) {
                    const int space = int(trimmed.indexOf(u' '));
                    // Accepts a marker followed by its space, or one with a single character
                    // between the two. In "-word" no space follows, so the line stays as it is and
                    // does not get a second marker either.
                    if (space == 1 || space == 2) {
                        text.deleteCharacters({position + lead, space + 1});
                        follow(position + lead, space + 1, 0);
                    }
                } else {
                    text.insert(position, AttributedString(QStringLiteral("\u2022 "), markerAttributes));
                    follow(position, 0, 2);
                }
            } else {
                const bool isNumbered = !trimmed.isEmpty() && trimmed[0].isNumber() && trimmed.contains(u'.');
                if (isNumbered) {
                    const int space = int(trimmed.indexOf(u' '));
                    if (space >= 0) {
                        // The number goes together with its space, however many digits it has: in
                        // "12. text" the space is at 3, so four characters are removed.
                        text.deleteCharacters({position + lead, space + 1});
                        follow(position + lead, space + 1, 0);
                    }
                } else {
                    const QString marker = QString::number(counter) + QStringLiteral(". ");
                    text.insert(position, AttributedString(marker, markerAttributes));
                    follow(position, 0, int(marker.size()));
                    // Counts only the lines that are given a number, so an empty line between two
                    // others uses none up: "a", an empty line and "b" become "1. a", an empty line
                    // and "2. b".
                    ++counter;
                }
            }
        }
        // Searched again from the start of the line, since the edit has moved its end and
        // `lineEnd` no longer fits. For "one\ntwo" the first break is at 3, but at 6 once "1. " is
        // in, and the next line starts at 7.
        const int next = int(text.string().indexOf(u'\n', position));
        if (next < 0)
            break;
        position = next + 1;
    }
    if (text == original)
        return;
    QTextCursor c = editCursor();
    c.beginEditBlock();
    replaceRange(c, p.location, p.end(), text);
    c.endEditBlock();
    // The tracked ends count from the start of the paragraphs and are shifted back to document
    // positions here.
    setSelectedRange({p.location + selectionStart, selectionEnd - selectionStart});
}

void RichTextEditor::toggleBulletList()
{
    toggleList(false);
}

void RichTextEditor::toggleNumberedList()
{
    toggleList(true);
}

// ---- whole-document commands ------------------------------------------------------------------

void RichTextEditor::applyStandardManuscriptFormatting(const std::optional<ManuscriptSubmissionOptions>& options)
{
    // There are two ways to the manuscript format. With options, the whole text is rebuilt as a
    // submission and replaced; without them, the text stays and only its fonts and paragraph
    // styles change. Either way the typing attributes follow at the end, so what is typed next
    // matches.
    const TextFont font = manuscriptTextFont(12);
    ParagraphStyle manuscriptStyle;
    manuscriptStyle.alignment = TextAlignment::left;
    manuscriptStyle.firstLineHeadIndent = 36;
    manuscriptStyle.lineSpacing = 12;
    const int end = document()->characterCount() - 1;
    if (options) {
        const TextRange old = selectedRange();
        const AttributedString submission =
            ManuscriptSubmissionFormatter::makeSubmissionAttributedString(attributedText(), *options);
        QTextCursor c = editCursor();
        c.beginEditBlock();
        replaceRange(c, 0, end, submission);
        c.endEditBlock();
        const int m = document()->characterCount() - 1;
        // The rebuilt text can have another length, so the old selection is fitted into it by its
        // numbers: location 90 and length 20 in a new text of 100 characters become 90 and 10. It
        // need not cover the same words as before.
        const int location = std::min(m, old.location);
        setSelectedRange({location, std::min(std::max(m - location, 0), old.length)});
    } else if (end > 0) {
        transformRange(0, end, [&](AttributedString& text) {
            text.modifyAttributes({0, text.length()}, [&](TextAttributes& a) { a.font = font; });
            for (const TextRange& paragraph : text.paragraphRanges()) {
                const QString content = text.string().mid(paragraph.location, paragraph.length).trimmed();
                const TextAttributes first = text.attributes(paragraph.location);
                std::optional<ParagraphStyle> style;
                // The order of the cases matters: a scene break is centred with no first-line
                // indent before anything else is considered, then a style that the formatter wants
                // preserved is kept, and only what is left becomes a body paragraph with the same
                // 36 and 12 as manuscriptStyle.
                if (SceneBreakFormatter::isSceneBreakText(content)) {
                    ParagraphStyle s;
                    s.alignment = TextAlignment::center;
                    s.lineSpacing = 12;
                    style = s;
                } else {
                    style = WriterParagraphFormatter::preservedManuscriptStyle(first, text.paragraphStyle(paragraph));
                    if (!style)
                        style = WriterParagraphFormatter::bodyParagraphStyle(std::nullopt, 36, 12);
                }
                text.setParagraphStyle(paragraph, style);
            }
        });
    }
    TextAttributes typing = m_textView->typingAttributes();
    typing.font = font;
    typing.paragraphStyle = manuscriptStyle;
    m_textView->setCurrentCharFormat(textbridge::charFormat(typing));
    // A character format cannot hold the indent or the spacing. With no text yet, the one empty
    // block is given the paragraph style directly.
    if (document()->isEmpty()) {
        QTextCursor c = m_textView->textCursor();
        c.setBlockFormat(textbridge::blockFormat(manuscriptStyle));
    }
}

// The page height travels with the command, but where a break goes follows from the detected
// chapter headings alone, so no height changes the result.
void RichTextEditor::applyChapterPageBreaks(double /*pageTextAreaHeight*/)
{
    // The final separator is left out, and a document without text has nothing to look through. If
    // the formatter changes nothing, transformRange() adds no undo step.
    const int end = document()->characterCount() - 1;
    if (end <= 0)
        return;
    transformRange(0, end, [](AttributedString& text) { PageBreakFormatter::applyDetectedChapterBreaks(text); });
}

namespace {

// The font "applyFontChange" names: the system font for "System" and for a name no installed
// font has (so the text never keeps a name it cannot be drawn in), else that family.
TextFont namedFont(const QString& fontName, double fontSize)
{
    if (fontName == QStringLiteral("System"))
        return systemFont(fontSize);
    // The manuscript font's family is accepted even if the font database does not list it. The
    // font returned is neither bold nor italic.
    if (QFontDatabase::hasFamily(fontName) || manuscriptTextFont(fontSize).family == fontName)
        return TextFont{fontName, fontSize, false, false};
    return systemFont(fontSize);
}

} // namespace

void RichTextEditor::applyFontChange(const QString& fontName, double fontSize)
{
    const TextFont font = namedFont(fontName, fontSize);
    const TextRange selection = selectedRange();
    if (selection.length == 0) {
        // With nothing selected the document does not change; only the text typed next takes the
        // font.
        TextAttributes typing = m_textView->typingAttributes();
        typing.font = font;
        m_textView->setCurrentCharFormat(textbridge::charFormat(typing));
        return;
    }
    // One font over the whole selection: every font there is replaced, its weight and slant with
    // it (Undo brings them back).
    transformRange(selection.location, selection.end(), [&](AttributedString& text) {
        text.modifyAttributes({0, text.length()}, [&](TextAttributes& a) { a.font = font; });
    });
}

// Unlike applyFontChange(), this keeps the family, weight and slant of each run and changes the
// size alone, so a selection of mixed fonts stays mixed. With nothing selected, the size applies
// to what is typed next.
void RichTextEditor::applyFontSize(double fontSize)
{
    const TextRange selection = selectedRange();
    if (selection.length == 0) {
        TextAttributes typing = m_textView->typingAttributes();
        TextFont font = typing.font.value_or(systemFont(fontSize));
        font.pointSize = fontSize;
        typing.font = font;
        m_textView->setCurrentCharFormat(textbridge::charFormat(typing));
        return;
    }
    transformRange(selection.location, selection.end(), [&](AttributedString& text) {
        text.modifyAttributes({0, text.length()}, [&](TextAttributes& a) {
            TextFont font = a.font.value_or(systemFont(fontSize));
            font.pointSize = fontSize;
            a.font = font;
        });
    });
}

// ---- marks and navigation ---------------------------------------------------------------------

void RichTextEditor::highlightRange(TextRange range)
{
    // The range comes from outside and may belong to an older state of the text. One that does not
    // fit is dropped whole rather than cut to size, and an earlier highlight stays.
    if (range.location < 0 || range.length < 0 || range.end() > document()->characterCount() - 1)
        return;
    m_marks.setHighlight(range);
    if (!m_flashesHighlightedRange) {
        m_textView->revealRange(range, true);
        m_marks.refresh();
        return;
    }
    m_textView->revealPosition(range.location);
    // The find indicator: the range lights up for a moment over the tint, so the eye finds it.
    m_marks.setFindIndicator(range);
    // Starting a timer that is already running begins its time anew, so a second highlight soon
    // after the first is shown for its full time.
    m_findIndicatorTimer.start();
    m_marks.refresh();
}

void RichTextEditor::clearHighlight()
{
    m_marks.setHighlight(std::nullopt);
    m_marks.setFindIndicator(std::nullopt);
    // Stopped with the indicator, so that no timeout is left over from a highlight already
    // cleared.
    m_findIndicatorTimer.stop();
    m_marks.refresh();
}

void RichTextEditor::navigateToRange(TextRange range)
{
    m_marks.reveal(range);
}

void RichTextEditor::navigateToAndSelectRange(TextRange range)
{
    setSelectedRange(range);
    navigateToRange(range);
    m_textView->setFocus();
}

// ---- command observers ------------------------------------------------------------------------

const QLatin1String RichTextEditor::commandNames[32] = {
    CommandNames::applyFontChange, CommandNames::formatFontSize, CommandNames::insertAIText,
    CommandNames::replaceSelectionWithAIText, CommandNames::applyLineSpacing,
    CommandNames::applyStandardManuscriptFormatting, CommandNames::applyChapterPageBreaks,
    CommandNames::formatBold, CommandNames::formatItalic, CommandNames::formatUnderline,
    CommandNames::formatAlignLeft, CommandNames::formatAlignCenter, CommandNames::formatAlignRight,
    CommandNames::formatAlignJustify, CommandNames::formatStrikethrough, CommandNames::formatHeading,
    CommandNames::formatBody, CommandNames::formatNoIndentParagraph, CommandNames::formatBlockQuote,
    CommandNames::formatPoetry, CommandNames::cleanImportedText, CommandNames::insertSceneBreak,
    CommandNames::insertPageBreak, CommandNames::removePageBreak, CommandNames::insertFrontBackMatterSection,
    CommandNames::formatBulletList, CommandNames::formatNumberedList, CommandNames::formatIncreaseIndent,
    CommandNames::formatDecreaseIndent, CommandNames::highlightRange, CommandNames::clearHighlight,
    CommandNames::navigateToRange};

void RichTextEditor::registerCommandObservers()
{
    // The proofreading hooks first, then one observer per command, in the order of the table
    // below.
    for (const auto& token : nativeProofreadingObservers(
             *m_commands, this, [this] { return m_scopeID; },
             [this]() -> std::optional<NativeProofreadingSelection::Answer> {
                 // An editor whose window is not showing gives no answer, so a proofreading
                 // request cannot pick up its selection. The same test guards the edit below,
                 // since the window may have been hidden between the question and the correction.
                 if (!m_textView->window() || !m_textView->window()->isVisible())
                     return std::nullopt;
                 // The range and the text are read in the same moment, so the range is valid for
                 // exactly this text.
                 return NativeProofreadingSelection::Answer{selectedRange(), plainText()};
             },
             [this](NativeProofreadingEdit& edit) {
                 if (!m_textView->window() || !m_textView->window()->isVisible())
                     return;
                 applyProofreadingEdit(edit);
                 // The correction reaches the host at once, with whatever was typed before it,
                 // instead of after the typing pause.
                 flushPendingSync();
             }))
        m_observers.push_back(token);
    for (const QLatin1String& name : commandNames)
        m_observers.push_back(m_commands->observe(name, this, [this](const CommandNotification& n) { handleCommand(n); }));
    // A save, a switch of document or quitting asks first for the typing an editor still holds
    // back (the paged editor waits for a pause in typing): without this the last words typed
    // before it would be missing from what is saved.
    m_observers.push_back(m_commands->observe(CommandNames::queryPendingEditorContentSync, this,
                                              [this](const CommandNotification& n) {
                                                  // The query goes out to all observers; an editor
                                                  // without a scope, or with another one, stays
                                                  // silent.
                                                  auto* query = PendingEditorContentSyncQuery::from(n.object);
                                                  if (!query || !m_scopeID || query->scopeID() != *m_scopeID)
                                                      return;
                                                  if (query->flush())
                                                      flushPendingSync();
                                                  // Asked after the flush, so only an edit that is
                                                  // still held is reported as pending. A query that
                                                  // does not ask for a flush learns here that there is
                                                  // one.
                                                  if (m_handover.isHolding())
                                                      query->reportPendingSync();
                                              }));
    // Undoing alone keeps the names, because the steps can still be redone. With a name at 5, two
    // undos lead to 3; typing then adds step 4, and the names from 4 on are dropped so that the
    // old one cannot turn up on a new step 5.
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] {
        // A new step replaces every step that could have been redone.
        m_undoNames.erase(m_undoNames.lower_bound(document()->availableUndoSteps()), m_undoNames.end());
    });
}

bool RichTextEditor::applyProofreadingEdit(NativeProofreadingEdit& edit)
{
    if (m_textView->isReadOnly())
        return false;
    // No replacement comes back when the edit no longer fits the document, and then nothing is
    // changed or reported.
    const auto change = edit.replacement(*document());
    if (!change)
        return false;
    const auto& [range, text] = *change;
    const int stepsBefore = document()->availableUndoSteps();
    // Replacing nothing with nothing is skipped, but still counts as applied below.
    if (range.length > 0 || !text.isEmpty()) {
        QTextCursor c = editCursor();
        c.beginEditBlock();
        replaceRange(c, range.location, range.end(), text);
        c.endEditBlock();
    }
    // The name is stored only if a step was really added: going from 7 steps to 8 stores it under
    // 8. Without the test, an edit that added none would put its name on the author's step before
    // it. It has to be stored after the edit block ends, since the new step's signal erases the
    // names from that number on.
    if (document()->availableUndoSteps() > stepsBefore)
        m_undoNames[document()->availableUndoSteps()] = NativeProofreadingEdit::actionName;
    edit.reportApplied();
    return true;
}

QString RichTextEditor::undoActionName() const
{
    // The number of available steps is the key, so names follow Undo and Redo by themselves: after
    // undoing step 8 the lookup uses 7, and after Redo it finds 8 again.
    const auto it = m_undoNames.find(document()->availableUndoSteps());
    return it == m_undoNames.end() ? QString() : it->second;
}

namespace {

// Tests the stored type instead of asking whether the value converts, because QVariant would also
// turn a string such as "12" or a boolean into a number.
std::optional<double> number(const QVariant& v)
{
    const int type = v.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int || type == QMetaType::LongLong
        || type == QMetaType::UInt || type == QMetaType::ULongLong)
        return v.toDouble();
    return std::nullopt;
}

// Reads a range given either as a map with "location" and "length" or as a list of exactly two
// numbers. Fractions are cut off, and anything else gives no range, so the command is ignored.
// Whether the range fits the text is left to the caller.
std::optional<TextRange> rangeValue(const QVariant& v)
{
    if (v.canConvert<QVariantMap>()) {
        const QVariantMap m = v.toMap();
        const auto location = number(m.value(QStringLiteral("location")));
        const auto length = number(m.value(QStringLiteral("length")));
        if (location && length)
            return TextRange{int(*location), int(*length)};
    }
    if (v.canConvert<QVariantList>()) {
        const QVariantList l = v.toList();
        if (l.size() == 2) {
            const auto location = number(l[0]);
            const auto length = number(l[1]);
            if (location && length)
                return TextRange{int(*location), int(*length)};
        }
    }
    return std::nullopt;
}

} // namespace

// Runs one command if it is meant for this editor's scope; without a scope the editor obeys none.
// A command whose values are absent or of the wrong type does nothing.
void RichTextEditor::handleCommand(const CommandNotification& n)
{
    if (!m_scopeID || !ActiveDocumentEditorScopeStore::matches(n, *m_scopeID))
        return;
    // Each edit of the document raises its revision, so comparing it at the end tells whether the
    // command changed the document, without each branch having to report it.
    const int revision = document()->revision();
    const QString& name = n.name;
    const auto text = [&]() -> std::optional<QString> {
        const QVariant v = n.value(QStringLiteral("text"));
        return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    if (name == CommandNames::applyFontChange) {
        const QVariant fontName = n.value(QStringLiteral("fontName"));
        const auto size = number(n.value(QStringLiteral("fontSize")));
        if (fontName.typeId() == QMetaType::QString && size)
            applyFontChange(fontName.toString(), *size);
    } else if (name == CommandNames::formatFontSize) {
        if (const auto size = number(n.value(QStringLiteral("fontSize"))))
            applyFontSize(*size);
    } else if (name == CommandNames::insertAIText) {
        if (const auto t = text())
            insertTextAtCursor(*t);
    } else if (name == CommandNames::replaceSelectionWithAIText) {
        if (const auto t = text())
            replaceSelectionWithText(*t);
    } else if (name == CommandNames::applyLineSpacing) {
        if (const auto m = number(n.value(QStringLiteral("multiplier"))))
            applyLineSpacing(*m);
    } else if (name == CommandNames::applyStandardManuscriptFormatting) {
        // Without any user info there are no options, and the text is formatted in place instead
        // of being rebuilt.
        applyStandardManuscriptFormatting(n.userInfo ? ManuscriptSubmissionOptions::fromNotificationUserInfo(*n.userInfo)
                                                     : std::nullopt);
    } else if (name == CommandNames::applyChapterPageBreaks) {
        applyChapterPageBreaks(number(n.value(QStringLiteral("pageTextAreaHeight"))).value_or(648));
    } else if (name == CommandNames::formatBold) {
        toggleBold();
    } else if (name == CommandNames::formatItalic) {
        toggleItalic();
    } else if (name == CommandNames::formatUnderline) {
        toggleUnderline();
    } else if (name == CommandNames::formatAlignLeft) {
        applyAlignment(TextAlignment::left);
    } else if (name == CommandNames::formatAlignCenter) {
        applyAlignment(TextAlignment::center);
    } else if (name == CommandNames::formatAlignRight) {
        applyAlignment(TextAlignment::right);
    } else if (name == CommandNames::formatAlignJustify) {
        applyAlignment(TextAlignment::justified);
    } else if (name == CommandNames::formatStrikethrough) {
        toggleStrikethrough();
    } else if (name == CommandNames::formatHeading) {
        applyHeadingStyle();
    } else if (name == CommandNames::formatBody) {
        applyBodyStyle();
    } else if (name == CommandNames::formatNoIndentParagraph) {
        applyWriterParagraphStyle(WriterParagraphStyleKind::noIndent);
    } else if (name == CommandNames::formatBlockQuote) {
        applyWriterParagraphStyle(WriterParagraphStyleKind::blockQuote);
    } else if (name == CommandNames::formatPoetry) {
        applyWriterParagraphStyle(WriterParagraphStyleKind::poetry);
    } else if (name == CommandNames::cleanImportedText) {
        cleanImportedText();
    } else if (name == CommandNames::insertSceneBreak) {
        insertSceneBreak();
    } else if (name == CommandNames::insertPageBreak) {
        insertPageBreak();
    } else if (name == CommandNames::removePageBreak) {
        removePageBreak();
    } else if (name == CommandNames::insertFrontBackMatterSection) {
        if (const auto kind = FrontBackMatterTemplateFormatter::kind(n.userInfo))
            insertFrontBackMatterSection(*kind);
    } else if (name == CommandNames::formatBulletList) {
        toggleBulletList();
    } else if (name == CommandNames::formatNumberedList) {
        toggleNumberedList();
    } else if (name == CommandNames::formatIncreaseIndent) {
        increaseIndent();
    } else if (name == CommandNames::formatDecreaseIndent) {
        decreaseIndent();
    } else if (name == CommandNames::highlightRange) {
        if (const auto r = rangeValue(n.value(QStringLiteral("range"))))
            highlightRange(*r);
    } else if (name == CommandNames::clearHighlight) {
        clearHighlight();
    } else if (name == CommandNames::navigateToRange) {
        if (const auto r = rangeValue(n.value(QStringLiteral("range")))) {
            // A range that ends past the text is ignored, so neither the selection nor the focus
            // moves.
            if (r->end() <= document()->characterCount() - 1)
                navigateToAndSelectRange(*r);
        }
    }
    // A command's change reaches the bound text before the command returns, also on the pages
    // and without waiting for the typing pause: whoever posted it reads the document's text right
    // after, and the words typed before it go over with it, in the same text. On the pages the
    // line spacing waits for the pause with the typing; a command that changed nothing hands
    // nothing over.
    const bool waitsForPause = m_handover.pauseMilliseconds() > 0 && name == CommandNames::applyLineSpacing;
    // Commands that only set a mark or move the selection leave the revision alone and so publish
    // nothing. Typing held from before them goes on waiting for its pause.
    if (!waitsForPause && document()->revision() != revision)
        flushPendingSync();
}

} // namespace mirefell
