#pragma once
// The continuous rich-text editor: one scrolling text view over a QTextDocument that shows a
// document's attributed text.
//
// Binding with its host. The host puts a document's text in with setAttributedText(); the text
// view is refilled only when the plain text differs (under canonical equivalence), which also
// clears the undo history, since older steps would refer to another text. The author's edits go
// back at once: as each edit of the text document ends (a keystroke, a paste, an undo step),
// still inside it, attributedTextChanged() hands the text over and textEdited() follows, so
// nothing typed waits for the event loop to turn. The paginated editor waits for a pause in
// typing instead; a save, a switch or quitting takes its held edit at once through
// "queryPendingEditorContentSync", and a command (other than the line spacing) hands its change
// over, with the typing held before it, as it ends (the auto-indent switch and a replacement on
// the next turn). RichTextEditorHandover converts only what changed. Edits
// undone back to the text last handed over (or put in) are no change: the editor tells so by the
// text document's modified state, without converting or comparing the text, and reports
// pendingSyncDropped() instead.
//
// Commands. Every command (menus, shortcuts, the formatting bar, the assistant) reaches the
// editor through CommandCenter with this editor's scope id and is one undoable edit: Undo after
// any command gives back exactly the text and attributes before it.
//
// Find and replace is the editor's find pass (find(), RichTextEditorFind). Temporary marks (find
// matches, the highlight of "highlightRange", the word read aloud, the spelling and grammar
// underlines) are overlays kept by RichTextEditorMarks: never part of the document, never saved,
// and clearing one leaves the author's own colours alone.

#include "platform/text/AttributedString.h"
#include "services/editor/FrontBackMatterTemplateFormatter.h"
#include "services/editor/WriterParagraphFormatter.h"
#include "theme/ThemeColor.h"
#include "views/editor/RichTextEditorFind.h"
#include "views/editor/RichTextEditorHandover.h"
#include "views/editor/RichTextEditorMarks.h"

#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace mirefell {

class CommandCenter;
class NativeProofreadingEdit;
class RichPasteTextView;
struct CommandNotification;
struct ManuscriptSubmissionOptions;

class RichTextEditor : public QWidget {
    Q_OBJECT
public:
    // How long the editor holds typed text back from its host after the last keystroke: 0, not
    // at all (handed over as the edit ends).
    static constexpr int publishDelayMilliseconds = 0;

    explicit RichTextEditor(QWidget* parent = nullptr, CommandCenter* commands = nullptr);
    // An editor over another kind of text view (the paginated editor's); takes ownership.
    RichTextEditor(RichPasteTextView* textView, QWidget* parent, CommandCenter* commands);
    ~RichTextEditor() override;

    RichPasteTextView* textView() const { return m_textView; }
    QTextDocument* document() const;

    // ---- binding ------------------------------------------------------------------------------
    void setAttributedText(const AttributedString& text);
    // The line spacing the text is put in with: paragraphs without a spacing of their own are
    // shown (and, once edited, handed over) with it. 1 leaves every paragraph as it is.
    void setLineSpacingMultiplier(double multiplier) { m_lineSpacingMultiplier = multiplier; }
    double lineSpacingMultiplier() const { return m_lineSpacingMultiplier; }
    // An empty text, with nothing to undo, whose paragraph has no spacing of its own: its
    // paragraph (what is typed first) takes `lineSpacing`, as put in by the host: no edit.
    void setEmptyTextLineSpacing(double lineSpacing);
    // Forgets the steps to undo and redo: what the application did while setting the editor up
    // is not the author's to undo.
    void startHistoryHere();
    // The text as it stands now (converted on demand, kept until the next edit).
    AttributedString attributedText() const;
    QString plainText() const;
    bool hasPendingSync() const { return m_handover.isHolding(); }
    // Whether the text differs from the one last handed over or put in (edits undone back to it
    // do not count); told by the undo history, without looking at the text.
    bool changedSinceHandover() const;
    // Publishes a held edit now.
    void flushPendingSync();

    void setNotificationScopeID(const std::optional<QString>& scopeID) { m_scopeID = scopeID; }
    const std::optional<QString>& notificationScopeID() const { return m_scopeID; }
    void setEditable(bool editable);
    // A change re-indents the whole text; the value given first is never applied to the text.
    void setAutoIndentEnabled(bool enabled);
    void setEditorDarkMode(bool dark);
    bool isDarkEditor() const;
    // Draws the text on a colour of the theme, in the theme's primary text colour, instead of
    // on the white page (or the dark one the dark-mode switch gives); both follow a switch of
    // appearance. For an editor that sits inside a screen rather than being the page itself.
    void setThemeBackground(std::optional<ThemeColor> background);

    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);

    // ---- find ---------------------------------------------------------------------------------
    // The find pass over this editor's text; it reports through findStatusChanged().
    RichTextEditorFind& find() { return m_find; }
    const RichTextEditorFind& find() const { return m_find; }

    // ---- read aloud ---------------------------------------------------------------------------
    void setTTSHighlightRange(const std::optional<TextRange>& range);
    void setTTSHideInsertionPoint(bool hidden);
    void syncTTSCaret(const std::optional<TextRange>& placementRange, int placementToken);

    // ---- commands -----------------------------------------------------------------------------
    void insertTextAtCursor(const QString& text);
    void replaceSelectionWithText(const QString& text);
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void toggleStrikethrough();
    void applyAlignment(TextAlignment alignment);
    void applyHeadingStyle();
    void applyBodyStyle();
    void applyWriterParagraphStyle(WriterParagraphStyleKind kind);
    void cleanImportedText();
    void insertSceneBreak();
    void insertPageBreak();
    void removePageBreak();
    void insertFrontBackMatterSection(FrontBackMatterKind kind);
    void toggleBulletList();
    void toggleNumberedList();
    void increaseIndent();
    void decreaseIndent();
    void applyStandardManuscriptFormatting(const std::optional<ManuscriptSubmissionOptions>& options);
    void applyChapterPageBreaks(double pageTextAreaHeight);
    void applyFontChange(const QString& fontName, double fontSize);
    void applyFontSize(double fontSize);
    void applyLineSpacing(double multiplier);
    void highlightRange(TextRange range);
    void clearHighlight();
    void navigateToRange(TextRange range);
    // The "navigateToRange" command: selects the range, brings it into view and gives the text
    // the keyboard. The paged editor first scrolls to the top of the range's page.
    virtual void navigateToAndSelectRange(TextRange range);
    void applyAutoIndentation(bool enabled);

    // ---- proofreading -------------------------------------------------------------------------
    // Applies an accepted suggestion as one undo step named "Proofread Selection"; false (and
    // nothing changed) when the editor is read-only or the text no longer is the proofread text.
    bool applyProofreadingEdit(NativeProofreadingEdit& edit);
    // Puts `after` in place of `before`, the editor's text now, by replacing only the span
    // where the two differ, as one undo step; the held edit is published at once. False, with
    // nothing changed, when the editor does not show `before` (or the two are equal).
    bool replaceChangedSpan(const AttributedString& before, const AttributedString& after);
    // The commands this editor observes, in the order their observers are registered (after the
    // proofreading hooks).
    static const QLatin1String commandNames[32];
    // How long the find indicator of "highlightRange" shows over the range (the continuous
    // editor's).
    static constexpr int findIndicatorMilliseconds = 600;
    const std::optional<TextRange>& findIndicator() const { return m_marks.findIndicator(); }

    // The name of the step Undo would take back, empty for typing and unnamed edits.
    QString undoActionName() const;

    // Overlay of words found misspelled (ranges in document positions).
    void setMisspelledRanges(std::vector<TextRange> ranges);
    const std::vector<TextRange>& misspelledRanges() const { return m_marks.misspelled(); }
    // Overlay of grammar findings (ranges in document positions), drawn with a dotted green line.
    void setGrammarRanges(std::vector<TextRange> ranges);
    const std::vector<TextRange>& grammarRanges() const { return m_marks.grammar(); }

signals:
    // An edit of the author (or a command) has ended; after its handover when there is no pause.
    void textEdited();
    // The text, as an edit is handed over (see above) or flushed.
    void attributedTextChanged(const mirefell::AttributedString& text);
    // The held-back edits came to nothing (undone to the text last handed over or put in).
    void pendingSyncDropped();
    void selectionChanged(mirefell::TextRange range);
    void selectedTextChanged(const QString& text);
    // After every find pass and step: the match count, then the whole status.
    void findCompleted(int matchCount);
    void findStatusChanged(const mirefell::DocumentFindStatus& status);
    // A document edit at `position`: `removed` characters became `added` ones.
    void contentsChanged(int position, int removed, int added);
    // The text was set as a whole (a document opened, a revision restored, an outside change):
    // the stretch at `position`, `length` characters long, holds text the author did not type here.
    void textReplaced(int position, int length);

protected:
    // An editor that hands its edits over after a pause in typing: `pauseMilliseconds` after the
    // last edit, and no sooner while typing goes on.
    void setPublishDelay(int pauseMilliseconds) { m_handover.setPause(pauseMilliseconds); }
    // Whether "highlightRange" also lights the range up briefly (the find indicator) and jumps
    // to it; otherwise the view glides to the range and only the tint shows.
    void setFlashesHighlightedRange(bool flashes) { m_flashesHighlightedRange = flashes; }

private:
    void registerCommandObservers();
    void handleCommand(const CommandNotification& notification);
    void onContentsChange(int position, int removed, int added);
    void onEditEnded();
    void publish();
    // An editor with a typing pause hands a held edit over on the next turn of the event loop
    // instead of after the pause.
    void handOverOnNextTurn();
    void applyAppearance();
    TextRange selectedParagraphs() const;
    // Rewrites [from, to) through `change` as one undo step; false when nothing changed.
    bool transformRange(int from, int to, const std::function<void(AttributedString&)>& change);
    void toggleTrait(bool bold);
    void applyWriterParagraphStyle(WriterParagraphStyleKind kind, const TextAttributes& basedOn,
                                   const std::function<void(AttributedString&)>& alsoChange);
    void toggleLineAttribute(bool underline);
    void changeParagraphStyles(const std::function<void(ParagraphStyle&)>& change);
    void toggleList(bool numbered);
    void replaceSelection(const AttributedString& text);
    AttributedString attributedRange(int from, int to) const;
    // A cursor at the caret for a command's edit block: Undo of the block puts the caret back
    // where it was (and the view with it) rather than at the start of the text.
    QTextCursor editCursor() const;
    static QString withoutCRLF(const QString& s);

    CommandCenter* m_commands;
    RichPasteTextView* m_textView;
    std::optional<QString> m_scopeID;
    std::vector<QMetaObject::Connection> m_observers;
    RichTextEditorMarks m_marks;
    RichTextEditorFind m_find;
    RichTextEditorHandover m_handover;
    QTimer m_findIndicatorTimer;
    bool m_settingText = false;
    bool m_flashesHighlightedRange = true;
    // An edit was seen since the text document last finished one.
    bool m_editNoted = false;

    std::optional<bool> m_lastAutoIndentEnabled;
    double m_lineSpacingMultiplier = 1.0;
    bool m_editorDarkMode = false;
    std::optional<ThemeColor> m_themeBackground;

    bool m_ttsCaretHidden = false;
    int m_lastTTSCaretPlacementToken = 0;
    // Names of undo steps, keyed by the number of undo steps available right after each.
    std::map<int, QString> m_undoNames;
};

} // namespace mirefell
