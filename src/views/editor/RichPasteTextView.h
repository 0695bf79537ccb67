#pragma once
// The text view of the continuous editor: a QTextEdit that pastes the richest manuscript form
// on the clipboard (cleaned before it enters the text), copies as plain text, HTML and RTF,
// turns Return after a typed scene break or Markdown-like prefix into that formatting, and
// keeps new paragraphs indented. Every change it makes is one undo step.

#include "platform/text/AttributedString.h"

#include <QImage>
#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class QTimer;

namespace mirefell {

class RichPasteTextView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr double firstLineIndentPoints = 36;

    explicit RichPasteTextView(QWidget* parent = nullptr);
    ~RichPasteTextView() override;

    // Room kept free beside the text, between it and the vertical scroll bar, for a control that
    // floats over the editor (the AI button): lines never run under it. Continuous text only;
    // the pages keep their own margins.
    virtual void setTrailingInset(int inset);
    int trailingInset() const { return m_trailingInset; }
    // The distance between the page's edges and the text of continuous text, inside the page's
    // background; views that lay out pages keep their own margins and never call it.
    static constexpr double textInsetHorizontal = 12;
    static constexpr double textInsetVertical = 16;
    void useContinuousTextInset();
    // Shows the caret, and keeps it in sight while the rest of a filled text is still being laid
    // out (until the author scrolls).
    void revealCaretOnceLaidOut();

    // Pastes from `data`; false when it offers none of the supported types (then the caller
    // may fall back to the default paste). Also true when a supported type read as nothing.
    // A paste of any length goes in at once, as one edit and one undo step.
    bool pasteFrom(const QMimeData& data);
    void pasteAsPlainText();
    // Hide QTextEdit's own: undoing a step that changed the text all over keeps the caret.
    void undo();
    void redo();
    // The undo step just closed changed the text all over (Replace All): undoing or redoing it
    // leaves the caret, and so the view, where the author is at that moment, since no one place
    // is where the change was made.
    void markLastStepKeepsCaret();
    // The Return key's work (see the class comment).
    void insertNewline();

    // What typing turns into as it goes: a straight quote typed becomes the curly one its place
    // asks for (the apostrophe ’), two hyphens an em dash, and a word a space, a tab, Return or
    // a sentence mark ends is made a link when it is a web address, or corrected when
    // `spellingCorrection` gives it a correction. Each change is an undo step of its own right
    // after the keystroke: Undo brings back exactly what was typed. Only keys typed go through
    // it; a paste, a drop, a command or a text put in is taken as it is. Off until switched on.
    using SpellingCorrection = std::function<std::optional<QString>(const QString& word)>;
    void setTypingSubstitutionsEnabled(bool enabled) { m_substitutions = enabled; }
    bool typingSubstitutionsEnabled() const { return m_substitutions; }
    void setSpellingCorrection(SpellingCorrection correction) { m_spellingCorrection = std::move(correction); }

    // Whether new paragraphs take the first-line indent of automatic indentation. An editor
    // follows the application's setting unless its host switches indentation off for it (a
    // note, say, whose paragraphs are never indented).
    void setAutoIndentEnabled(bool enabled) { m_autoIndent = enabled; }
    bool autoIndentEnabled() const { return m_autoIndent; }
    // The first-line indent a new paragraph takes here: the setting's, or none when switched off.
    double newParagraphFirstLineIndent() const;

    // The attributes new typing gets: the caret's character format and its block's style.
    TextAttributes typingAttributes() const;

    // Replaces the selection with `text` as one undo step and puts the caret after it.
    void insertAttributed(const AttributedString& text);

    // Hooks for views that lay the document out differently (the paginated editor).
    // Replaces the whole document with `text` (clears the undo history).
    virtual void fillDocument(const AttributedString& text);
    // The caret rectangle of `cursor` and the document position under a point, in viewport
    // coordinates.
    virtual QRect caretRect(const QTextCursor& cursor) const { return cursorRect(cursor); }
    virtual int positionAt(const QPoint& point) const { return cursorForPosition(point).position(); }
    // Scrolls `position` to about a third down the view when it is out of sight.
    virtual void revealPosition(int position);
    // Brings `range` into view without selecting it. `animated`: a view that can glide there
    // does (this one jumps, as revealPosition() does at the range's start).
    virtual void revealRange(TextRange range, bool animated)
    {
        (void)animated;
        revealPosition(range.location);
    }
    // The context menu for a right-click at `point` (viewport coordinates), owned by the caller:
    // the standard one here; views with items of their own add them.
    virtual QMenu* createContextMenu(const QPoint& point) { return createStandardContextMenu(point); }

signals:
    // The caret is about to leave an empty-selection position (for completed-word checks).
    void caretLeaving(int oldPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The text, then a mark at each page break: the text itself shows no sign of a form feed.
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // A change of width re-wraps the text: the caret's line (or, with the caret out of view, the
    // line at the top) stays where it was on the screen, as the scroll offset in pixels would not;
    // a caret in view stays in view when the view becomes lower.
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;

    // Views that lay out fixed pages keep their own place when their width changes.
    bool m_keepsPlaceWhenRewrapped = true;
    bool m_textInset = false;
    void applyTextInset();

private:
    // Where a character was in the viewport before a resize, and whether it is the caret's.
    struct KeptPlace {
        int position = 0;
        int top = 0;
        bool caret = false;
        int scroll = 0; // the scroll offset the place was last set at
    };
    // The kept character back at its place in the viewport, as far as the scroll range lets.
    void restoreKeptPlace();
    std::optional<KeptPlace> m_keptPlace;
    // A page break is its one form feed: text typed or pasted beside it must not take on its
    // tag, which text views hand on to whatever is typed next to a character. The format typing
    // at `cursor` gets instead, from the text beside the break; none when the caret's format is
    // no break's.
    std::optional<QTextCharFormat> typingFormatBesidePageBreak(const QTextCursor& cursor) const;
    // Gives the caret that format when it would otherwise type with a break's.
    void keepPageBreakOutOfTyping();
    // A click past the end of a line that ends with a page break puts the caret before the
    // break, so that what is typed there stays on the page the break ends.
    void keepClickBeforeLineEndBreak();

    struct Window {
        AttributedString text;
        int offset = 0;
    };
    // The paragraph holding `position` and the one before it, with the separator after it.
    Window windowAround(int position) const;
    bool applyNewlineEdit(bool sceneBreak);
    void normalizeAfterNewline();
    void applyAutoIndentTypingAttributes();
    // Lays out the next slice of a filled text that is not laid out yet.
    void layOutNextSlice();


    // After a fill only the first screen is laid out. The rest is laid out here, a slice per
    // turn of the event loop: the text view's own background layout is given up for good by
    // the first edit, which would leave the rest of the text unlaid and out of the scroll range.
    QTimer* m_remainderLayout = nullptr;
    int m_trailingInset = 0;
    int m_firstUnlaidBlock = 0;
    bool m_revealCaretWhileLayingOut = false;

    // What the document's layout measures against: an image at the viewport's resolution. An
    // edit moves every later line into place, and each move asks the measuring device for its
    // resolution twice; a widget looks that up through its window and screen, an image just
    // answers, which keeps a keystroke in a long book from paying for it once per later line.
    void syncLayoutDevice();
    QImage m_layoutDevice;

    // Qt finds a paragraph's direction from its first strong character each time the layout
    // touches the paragraph, and an edit makes the layout touch every later paragraph: in a
    // long book that lookup is a large share of each keystroke. While the text holds no
    // right-to-left character every paragraph comes out left-to-right anyway, so the document
    // is told so once; the first right-to-left character typed or pasted brings back the
    // resolution per paragraph, until the next fill looks again.
    void chooseTextDirection(const QString& text);

    // Typing is undone a word at a time (see typeAsUndoStep). The step open now: where its last
    // keystroke left the caret, and the undo history and length just after it; any other edit,
    // an undo or a caret moved elsewhere ends it.
    struct TypingStep {
        int end = 0;
        int undoSteps = 0;
        int characterCount = 0;
    };
    std::optional<TypingStep> m_typingStep;
    // Steps marked by markLastStepKeepsCaret, keyed by the number of undo steps available right
    // after each; a new step drops those it replaces.
    std::set<int> m_caretKeepingSteps;
    // Runs an undo or redo, and puts the caret back where it is now (moved with the text) when
    // `keepsCaret`.
    void undoOrRedo(bool redoing, bool keepsCaret);
    bool continuesTypingStep(const QString& typed) const;
    void typeAsUndoStep(QKeyEvent* event);
    void noteTypingStep();
    // Every edit of the document, once: the text direction and the page-break marks follow it.
    void noteContentsChange(int position, int removed, int added);
    void noteInsertedText(int position, int added);
    bool m_fixedLeftToRight = false;

    // Typing substitutions (see setTypingSubstitutionsEnabled), run after `typed` went in.
    void substituteAfterTyping(const QString& typed);
    // The word that ends at `end` (a space, a tab, Return or a sentence mark came after it):
    // a web address becomes a link (when a blank or Return ended it), a misspelled word its
    // correction.
    void substituteEndedWord(int end, bool endedByBlank);
    // Puts `text` in place of [from, to) in the format of the first character there, as one
    // undo step; the caret is kept where it was, moved with the text.
    void replaceTyped(int from, int to, const QString& text);
    bool m_substitutions = false;
    SpellingCorrection m_spellingCorrection;
    bool m_autoIndent = true;
};

} // namespace mirefell
