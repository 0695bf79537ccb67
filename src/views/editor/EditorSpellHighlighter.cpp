#include "views/editor/EditorSpellHighlighter.h"

#include "platform/spelling/SpellChecker.h"
#include "services/editor/CompletedWordSpellHighlighter.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace mirefell {

namespace {

using CompletedWordSpellHighlighter::isWordCharacter;

// The paragraph around `position`, the only text a word check needs.
std::pair<QString, int> paragraphAround(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return {block.text() + QStringLiteral("\n"), block.position()};
}

void unmark(std::vector<TextRange>& marks, TextRange r)
{
    std::erase_if(marks, [&](const TextRange& m) { return m.location < r.end() && r.location < m.end(); });
}

// Several characters at once (a paste, a drop, an undone deletion), as opposed to a keystroke.
// The text view reports one typed character as (p, 0, 1), and now and then as (p, 1, 2) when
// the character's format settles; neither is an insertion of several characters.
bool isInsertionOfSeveral(int removed, int added)
{
    return added - removed >= 2 || (removed >= 2 && added >= 2 && added != removed);
}

} // namespace

EditorSpellHighlighter::EditorSpellHighlighter(RichTextEditor& editor, Checker checker, QObject* parent)
    : QObject(parent), m_editor(&editor), m_checker(std::move(checker))
{
    m_pendingTimer.setSingleShot(true);
    connect(&m_pendingTimer, &QTimer::timeout, this, &EditorSpellHighlighter::checkPendingSlice);
    QTextDocument* document = editor.document();
    m_undoSteps = document->availableUndoSteps();
    connect(document, &QTextDocument::undoCommandAdded, this, [this] { m_stepAdded = true; });
    // Every edit ends here, also the text set as a whole (which clears the history).
    connect(document, &QTextDocument::contentsChanged, this, [this, document] {
        m_undoSteps = document->availableUndoSteps();
        m_stepAdded = false;
    });
    connect(&editor, &RichTextEditor::contentsChanged, this, [this, document](int position, int removed, int added) {
        // An undo or a redo moves through the history without adding a step: the text it puts
        // back was typed (or fixed) earlier and is finished, so every word it touches is
        // checked, also when it is as long as what it replaces (Undo of a proofreading fix
        // puts the misspelling back in the fix's place).
        const bool undoneOrRedone = !m_stepAdded && document->availableUndoSteps() != m_undoSteps;
        if (undoneOrRedone) {
            shiftPending(position, removed, added);
            m_pending.push_back(TextRange{position, std::max(added, 0)});
            if (!m_pendingTimer.isActive())
                m_pendingTimer.start(delayMilliseconds);
            return;
        }
        // A change that keeps its length is mostly a format change (or the layout's own report),
        // but may put a word in place of another as long (a proofreading fix): the marks it
        // touches are checked again, so a corrected word loses its underline. Nothing else is
        // checked, so a word still being typed is never marked.
        if (added == removed && removed > 0) {
            recheckMarksIn(TextRange{position, added});
            return;
        }
        shiftPending(position, removed, added);
        if (added > 0 && isInsertionOfSeveral(removed, added)) {
            m_pending.push_back(TextRange{position, added});
            if (!m_pendingTimer.isActive())
                m_pendingTimer.start(delayMilliseconds);
            return;
        }
        // A keystroke or a deletion: the character before the caret is what was edited.
        scheduleEdited(position + std::max(added, 0));
    });
    // A document opened (or text set as a whole) shows its misspellings without waiting for typing.
    connect(&editor, &RichTextEditor::textReplaced, this, [this](int position, int length) {
        m_pending.push_back(TextRange{position, length});
        if (!m_pendingTimer.isActive())
            m_pendingTimer.start(delayMilliseconds);
    });
    connect(editor.textView(), &RichPasteTextView::caretLeaving, this, &EditorSpellHighlighter::scheduleWordBefore);
}

EditorSpellHighlighter::EditorSpellHighlighter(RichTextEditor& editor, SpellChecker& speller, QObject* parent)
    : EditorSpellHighlighter(editor, [&speller](const QString& word) { return speller.checkWordInSpellingLanguages(word); }, parent)
{
    connect(&speller, &SpellChecker::learnedWordsChanged, this, &EditorSpellHighlighter::recheckMarks);
    connect(&speller, &SpellChecker::ignoredWordsChanged, this, [this](int documentTag) {
        if (documentTag == 0)
            recheckMarks();
    });
}

std::optional<CompletedWordSpellHighlighter::Word> EditorSpellHighlighter::wordAt(TextRange range) const
{
    const QTextDocument& document = *m_editor->document();
    if (range.location < 0 || range.end() > document.characterCount() - 1)
        return std::nullopt;
    const QTextBlock block = document.findBlock(range.location);
    const int local = range.location - block.position();
    if (local + range.length > block.text().size())
        return std::nullopt;
    return CompletedWordSpellHighlighter::Word{block.text().mid(local, range.length), range};
}

void EditorSpellHighlighter::scheduleEdited(int caret)
{
    if (!m_editor || caret < 1)
        return;
    // What the edit touched and completed is taken now, from the text as the edit left it; by
    // the time the check runs the author may have typed on, and a word that changed meanwhile
    // is not checked (the edit that changed it has a check of its own).
    const QTextDocument& document = *m_editor->document();
    const int location = caret - 1;
    if (location > document.characterCount() - 1)
        return;
    const auto [paragraph, offset] = paragraphAround(document, location);
    const int local = location - offset;
    std::optional<TextRange> affected;
    if (const auto r = CompletedWordSpellHighlighter::wordRange(paragraph, local))
        affected = TextRange{r->location + offset, r->length};
    std::optional<CompletedWordSpellHighlighter::Word> completed;
    if (auto w = CompletedWordSpellHighlighter::completedWord(paragraph, {local, 1})) {
        w->range.location += offset;
        completed = std::move(w);
    }
    QTimer::singleShot(delayMilliseconds, this, [this, location, affected, completed] {
        checkEdited(location, affected, completed);
    });
}

void EditorSpellHighlighter::checkEdited(int location, std::optional<TextRange> affected,
                                         std::optional<CompletedWordSpellHighlighter::Word> completed)
{
    if (!m_editor || !m_checker)
        return;
    const QTextDocument& document = *m_editor->document();
    const int end = document.characterCount() - 1;
    std::vector<TextRange> marks = m_editor->misspelledRanges();
    // The word at the edited place loses its mark: it is being edited, or was just finished
    // and is checked again below.
    std::optional<TextRange> touched;
    if (location <= end) {
        const auto [paragraph, offset] = paragraphAround(document, location);
        if (const auto r = CompletedWordSpellHighlighter::wordRange(paragraph, location - offset))
            touched = TextRange{r->location + offset, r->length};
    }
    if (!touched)
        touched = affected;
    if (touched && touched->location >= 0 && touched->end() <= end)
        unmark(marks, *touched);
    if (completed) {
        const auto now = wordAt(completed->range);
        if (now && now->text == completed->text) {
            unmark(marks, completed->range);
            if (!m_checker(completed->text))
                marks.push_back(completed->range);
        }
    }
    m_editor->setMisspelledRanges(std::move(marks));
}

void EditorSpellHighlighter::scheduleWordBefore(int position)
{
    // The word before the caret counts as finished: the word holding the character before it,
    // or ending right before it. It is read when the check runs, not when the caret leaves:
    // the command that moved the caret may have changed it (an undo that puts a misspelling
    // back), and the spelling marks show every misspelling that text put in brings, as
    // continuous spell checking does. The word after the caret keeps its mark (the caret may
    // leave from the start of a marked word).
    if (position < 1)
        return;
    QTimer::singleShot(delayMilliseconds, this, [this, position] {
        if (!m_editor || !m_checker)
            return;
        const QTextDocument& document = *m_editor->document();
        if (position - 1 > document.characterCount() - 1)
            return;
        const auto [paragraph, offset] = paragraphAround(document, position - 1);
        const auto r = CompletedWordSpellHighlighter::wordRange(paragraph, position - 1 - offset);
        if (!r)
            return;
        const auto word = wordAt(TextRange{r->location + offset, r->length});
        if (!word)
            return;
        std::vector<TextRange> marks = m_editor->misspelledRanges();
        unmark(marks, word->range);
        if (!m_checker(word->text))
            marks.push_back(word->range);
        m_editor->setMisspelledRanges(std::move(marks));
    });
}

void EditorSpellHighlighter::shiftPending(int position, int removed, int added)
{
    const int delta = added - removed;
    for (TextRange& r : m_pending) {
        if (position + removed <= r.location) {
            r.location += delta;
        } else if (position < r.end()) {
            // The edit overlaps the stretch: the stretch now covers both.
            const int start = std::min(r.location, position);
            const int stop = std::max(r.end() + delta, position + added);
            r = TextRange{start, std::max(0, stop - start)};
        }
    }
}

void EditorSpellHighlighter::checkPendingSlice()
{
    if (!m_editor || !m_checker) {
        m_pending.clear();
        return;
    }
    if (m_pending.empty())
        return;
    QTextDocument& document = *m_editor->document();
    const int end = document.characterCount() - 1;
    TextRange& stretch = m_pending.front();
    const int stop = std::min(stretch.end(), end);
    int position = std::clamp(stretch.location, 0, end);
    std::vector<TextRange> marks = m_editor->misspelledRanges();
    int checked = 0;
    // Every word that starts at or before the stretch's end and ends at or after its start:
    // the words inside it and the two it may have completed at its edges.
    while (position <= stop && checked < wordsPerSlice) {
        const QTextBlock block = document.findBlock(position);
        if (!block.isValid())
            break;
        const QString text = block.text();
        const int offset = block.position();
        int i = position - offset;
        while (i > 0 && i <= text.size() && isWordCharacter(text[i - 1]))
            --i;
        const int blockStop = std::min(stop - offset, int(text.size()));
        while (i <= blockStop && i < text.size() && checked < wordsPerSlice) {
            if (!isWordCharacter(text[i])) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < text.size() && isWordCharacter(text[i]))
                ++i;
            const TextRange range{offset + start, i - start};
            unmark(marks, range);
            if (!m_checker(text.mid(start, i - start)))
                marks.push_back(range);
            ++checked;
        }
        const bool blockDone = i > blockStop || i >= text.size();
        position = blockDone ? offset + block.length() : offset + i;
    }
    if (position > stop)
        m_pending.erase(m_pending.begin());
    else
        stretch = TextRange{position, stop - position};
    m_editor->setMisspelledRanges(std::move(marks));
    if (!m_pending.empty())
        m_pendingTimer.start(0);
}

void EditorSpellHighlighter::recheckMarks()
{
    recheckMarksIn(std::nullopt);
}

void EditorSpellHighlighter::recheckMarksIn(std::optional<TextRange> stretch)
{
    if (!m_editor || !m_checker)
        return;
    const QTextDocument& document = *m_editor->document();
    const int end = document.characterCount() - 1;
    std::vector<TextRange> kept;
    for (const TextRange& mark : m_editor->misspelledRanges()) {
        if (stretch && !(mark.location < stretch->end() && stretch->location < mark.end())) {
            kept.push_back(mark);
            continue;
        }
        if (mark.location < 0 || mark.end() > end)
            continue;
        const QTextBlock block = document.findBlock(mark.location);
        const QString word = block.text().mid(mark.location - block.position(), mark.length);
        if (word.size() == mark.length && !m_checker(word))
            kept.push_back(mark);
    }
    if (kept.size() != m_editor->misspelledRanges().size())
        m_editor->setMisspelledRanges(std::move(kept));
}

} // namespace mirefell
