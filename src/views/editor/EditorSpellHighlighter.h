#pragma once
// Red underlines under misspelled words of the editor (continuous or paged), checked as each
// word is finished (or the caret leaves it), 0.05 s later. Text that arrives several
// characters at once (a paste, a drop) and text an undo or redo puts back have every word they
// touch checked, a slice at a time so a long paste never holds the GUI thread. The underline
// is the editor's overlay: it is never part of the text and goes when the word is edited again.
//
// Built over the application's SpellChecker, the marks follow the author's dictionary: when a
// word is learned, forgotten or ignored, every underlined word is checked again, so a word
// added to the dictionary loses its underline at once in every editor.

#include "platform/text/AttributedString.h"
#include "services/editor/CompletedWordSpellHighlighter.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class RichTextEditor;
class SpellChecker;

class EditorSpellHighlighter : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMilliseconds = 50;
    // Words checked per turn of the event loop when a long insertion is checked.
    static constexpr int wordsPerSlice = 400;
    // Answers whether a word is spelled right.
    using Checker = std::function<bool(const QString& word)>;

    EditorSpellHighlighter(RichTextEditor& editor, Checker checker, QObject* parent = nullptr);
    // Over `speller`'s spelling languages (spell document 0), re-checking the marks whenever its learned or ignored
    // words change.
    EditorSpellHighlighter(RichTextEditor& editor, SpellChecker& speller, QObject* parent = nullptr);

    // Checks every underlined word again and takes the underline from those now accepted.
    void recheckMarks();

private:
    // Checks again the marks that overlap `stretch` (all when none).
    void recheckMarksIn(std::optional<TextRange> stretch);
    // After a keystroke or a deletion that left the caret at `caret`.
    void scheduleEdited(int caret);
    void scheduleWordBefore(int position);
    void checkEdited(int location, std::optional<TextRange> affected,
                     std::optional<CompletedWordSpellHighlighter::Word> completed);
    // The text at `range` when it lies inside one paragraph of the current text.
    std::optional<CompletedWordSpellHighlighter::Word> wordAt(TextRange range) const;
    void shiftPending(int position, int removed, int added);
    void checkPendingSlice();

    QPointer<RichTextEditor> m_editor;
    Checker m_checker;
    // Inserted stretches still to be checked word by word, in document positions.
    std::vector<TextRange> m_pending;
    QTimer m_pendingTimer;
    // The undo history as the last edit left it, and whether a step was added since: an undo or
    // redo changes the history without adding one.
    int m_undoSteps = 0;
    bool m_stepAdded = false;
};

} // namespace mirefell
