#include "views/editor/EditorSpellHighlighter.h"

#include "services/editor/CompletedWordSpellHighlighter.h"
#include "services/editor/TextDocumentEditing.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace mirefell {

namespace {

// The paragraph around `position`, the only text a word check needs.
std::pair<QString, int> paragraphAround(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return {block.text() + QStringLiteral("\n"), block.position()};
}

} // namespace

EditorSpellHighlighter::EditorSpellHighlighter(RichTextEditor& editor, Checker checker, QObject* parent)
    : QObject(parent), m_editor(&editor), m_checker(std::move(checker))
{
    connect(&editor, &RichTextEditor::contentsChanged, this, [this](int position, int removed, int added) {
        if (added > 0 && added != removed)
            scheduleEdited(position, added);
    });
    connect(editor.textView(), &RichPasteTextView::caretLeaving, this, &EditorSpellHighlighter::scheduleWordBefore);
}

void EditorSpellHighlighter::scheduleEdited(int position, int added)
{
    QTimer::singleShot(delayMilliseconds, this, [this, position, added] { check(position, added); });
}

void EditorSpellHighlighter::scheduleWordBefore(int position)
{
    // The word before the caret counts as finished: check it as if a boundary followed it.
    QTimer::singleShot(delayMilliseconds, this, [this, position] { check(position, 0); });
}

void EditorSpellHighlighter::check(int editedLocation, int editedLength)
{
    if (!m_editor || !m_checker)
        return;
    QTextDocument& document = *m_editor->document();
    const int end = document.characterCount() - 1;
    if (editedLocation > end)
        return;
    const auto [paragraph, offset] = paragraphAround(document, editedLocation);
    const int local = editedLocation - offset;
    std::vector<TextRange> marks = m_editor->misspelledRanges();
    const auto unmark = [&](TextRange r) {
        marks.erase(std::remove_if(marks.begin(), marks.end(),
                                   [&](const TextRange& m) { return m.location < r.end() && r.location < m.end(); }),
                    marks.end());
    };
    // The word being edited loses its mark until it is finished again.
    if (const auto touched = CompletedWordSpellHighlighter::wordRange(paragraph, local))
        unmark({touched->location + offset, touched->length});
    std::optional<CompletedWordSpellHighlighter::Word> word;
    if (editedLength > 0) {
        word = CompletedWordSpellHighlighter::completedWord(paragraph, {local, std::min(editedLength, int(paragraph.size()) - local)});
    } else if (local > 0) {
        if (const auto r = CompletedWordSpellHighlighter::wordRange(paragraph, local - 1))
            word = CompletedWordSpellHighlighter::Word{paragraph.mid(r->location, r->length), *r};
    }
    if (word) {
        const TextRange range{word->range.location + offset, word->range.length};
        unmark(range);
        if (!m_checker(word->text))
            marks.push_back(range);
    }
    m_editor->setMisspelledRanges(std::move(marks));
}

} // namespace mirefell
