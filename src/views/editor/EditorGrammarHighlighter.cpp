/*
 * Keeps the editor's grammar marks in step with its text by checking changed paragraphs again, in
 * short slices between other events. Edits arrive as stretches of text: shiftPending moves those
 * already waiting, queue adds the new one, and the timer starts checkPendingSlice. Only the marked
 * ranges are kept, in the editor, so findingAt runs the checker again to recover the reason and
 * corrections that addMenuItems offers. This needs a checker that gives the same findings for the
 * same paragraph.
 */
#include "views/editor/EditorGrammarHighlighter.h"

#include "services/proofreading/RuleGrammarChecker.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace mirefell {

EditorGrammarHighlighter::EditorGrammarHighlighter(RichTextEditor& editor, Checker checker, QObject* parent)
    : QObject(parent), m_editor(&editor), m_checker(checker ? std::move(checker) : Checker(&ruleFindings))
{
    // One shot per start: checkPendingSlice starts the timer again itself while stretches remain.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &EditorGrammarHighlighter::checkPendingSlice);
    // The order matters. Waiting stretches still count positions from before the edit and must be
    // moved first; the new stretch already counts in the changed text and must not be moved.
    connect(&editor, &RichTextEditor::contentsChanged, this, [this](int position, int removed, int added) {
        shiftPending(position, removed, added);
        // A change that keeps its length is mostly a format change; it may still put one word
        // in place of another (a fix applied), so its paragraph is checked again all the same.
        queue(TextRange{position, std::max(added, 0)}, pauseMilliseconds);
    });
    connect(&editor, &RichTextEditor::textReplaced, this, [this](int position, int length) {
        queue(TextRange{position, length}, replacedDelayMilliseconds);
    });
}

std::vector<EditorGrammarHighlighter::Finding> EditorGrammarHighlighter::ruleFindings(const QString& paragraph)
{
    std::vector<Finding> found;
    for (const auto& s : RuleGrammarChecker::findings(paragraph))
        found.push_back({s.range, s.reason, QStringList{s.replacement}});
    return found;
}

// Stretches that merely meet are joined too: 10 to 15 waiting and a new 15 to 16 become 10 to 16.
// Only the first match grows, so two waiting stretches may come to overlap; their shared paragraph
// is then just checked twice.
void EditorGrammarHighlighter::queue(TextRange stretch, int delay)
{
    // Keystrokes in one paragraph grow one stretch rather than queue one each.
    const auto touching = std::find_if(m_pending.begin(), m_pending.end(), [&](const TextRange& r) {
        return stretch.location <= r.end() && r.location <= stretch.end();
    });
    if (touching != m_pending.end()) {
        const int start = std::min(touching->location, stretch.location);
        *touching = TextRange{start, std::max(touching->end(), stretch.end()) - start};
    } else {
        m_pending.push_back(stretch);
    }
    // Typing goes on: the pause starts again. Text put in as a whole does not wait for typing.
    if (delay == pauseMilliseconds || !m_timer.isActive())
        m_timer.start(delay);
}

// Carries waiting stretches over an edit. One behind the edit moves by the change in length, and
// one the edit touches grows to cover it: with 10 to 20 waiting, replacing 2 characters at 15 by 5
// gives 10 to 23. If the whole stretch is deleted, an empty one stays at the edit, and its
// paragraph is still checked.
void EditorGrammarHighlighter::shiftPending(int position, int removed, int added)
{
    const int delta = added - removed;
    for (TextRange& r : m_pending) {
        if (position + removed <= r.location) {
            r.location += delta;
        } else if (position < r.end() || (removed == 0 && position == r.end())) {
            const int start = std::min(r.location, position);
            const int stop = std::max(r.end() + delta, position + added);
            r = TextRange{start, std::max(0, stop - start)};
        }
    }
}

void EditorGrammarHighlighter::checkPendingSlice()
{
    if (!m_editor || !m_checker) {
        m_pending.clear();
        return;
    }
    QTextDocument& document = *m_editor->document();
    // The count includes the final paragraph separator, so this is the last valid position, 0 in
    // an empty document.
    const int end = document.characterCount() - 1;
    // The marks are edited in a copy and handed back once per slice, not once per paragraph.
    std::vector<TextRange> marks = m_editor->grammarRanges();
    bool changed = false;
    QElapsedTimer clock;
    clock.start();
    // The time is looked at between paragraphs, so a paragraph once begun is finished even if it
    // overruns the slice.
    while (!m_pending.empty() && clock.elapsed() < sliceMilliseconds) {
        TextRange& stretch = m_pending.front();
        const int from = std::clamp(stretch.location, 0, end);
        const QTextBlock block = document.findBlock(from);
        if (!block.isValid() || stretch.location > end) {
            m_pending.erase(m_pending.begin());
            continue;
        }
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length() - 1; // before the paragraph separator
        // Old marks of the paragraph go first; otherwise a second check would double them and
        // corrected mistakes would stay marked.
        std::erase_if(marks, [&](const TextRange& m) { return m.location >= blockStart && m.location <= blockEnd; });
        for (const Finding& f : m_checker(block.text())) {
            // Findings count from the start of the paragraph: one at 4 in a paragraph starting at
            // 120 is marked at 124. Empty ranges and those running past the paragraph are dropped.
            const TextRange r{blockStart + f.range.location, f.range.length};
            if (r.length > 0 && r.end() <= blockEnd)
                marks.push_back(r);
        }
        changed = true;
        // The rest of the stretch starts with the next paragraph.
        const int next = blockEnd + 1;
        // For a stretch of 100 to 180 in a paragraph whose separator is at 129, the rest becomes
        // 130 to 180.
        if (next >= stretch.end() || next > end)
            m_pending.erase(m_pending.begin());
        else
            stretch = TextRange{next, stretch.end() - next};
    }
    if (changed)
        m_editor->setGrammarRanges(std::move(marks));
    // Going back through the event loop lets typing and painting happen before the next slice.
    if (!m_pending.empty())
        m_timer.start(0);
}

std::optional<EditorGrammarHighlighter::Finding> EditorGrammarHighlighter::findingAt(int position) const
{
    if (!m_editor || !m_checker)
        return std::nullopt;
    // Both ends count, so a position right after the last marked letter still finds the mark.
    const auto& marks = m_editor->grammarRanges();
    const auto marked = std::find_if(marks.begin(), marks.end(),
                                     [&](const TextRange& m) { return m.location <= position && position <= m.end(); });
    if (marked == marks.end())
        return std::nullopt;
    const QTextBlock block = m_editor->document()->findBlock(marked->location);
    for (Finding f : m_checker(block.text())) {
        f.range.location += block.position();
        // If the paragraph has changed since it was marked, no finding may match the mark, and the
        // result is then empty.
        if (f.range == *marked)
            return f;
    }
    return std::nullopt;
}

bool EditorGrammarHighlighter::addMenuItems(QMenu& menu, int position)
{
    const std::optional<Finding> finding = findingAt(position);
    if (!finding || !m_editor)
        return false;
    // Everything is inserted before the same first action, so the description, corrections and
    // separator keep this order above the existing items. In an empty menu this is null, and
    // insertAction then appends.
    QAction* first = menu.actions().value(0);
    const TextRange range = finding->range;
    // Remembered so that the handler can tell whether the same words are still there when a
    // correction is chosen.
    const QString marked = m_editor->plainText().mid(range.location, range.length);
    if (!finding->description.isEmpty()) {
        auto* about = new QAction(finding->description, &menu);
        about->setObjectName(QStringLiteral("grammarDescriptionAction"));
        about->setEnabled(false);
        menu.insertAction(first, about);
    }
    const bool editable = !m_editor->textView()->isReadOnly();
    QPointer<RichTextEditor> target = m_editor;
    for (const QString& correction : finding->corrections) {
        // A removal ("the the" to "the") reads as the words that stay.
        auto* action = new QAction(correction.isEmpty() ? tr("Delete") : correction, &menu);
        action->setObjectName(QStringLiteral("grammarCorrectionAction"));
        action->setEnabled(editable);
        connect(action, &QAction::triggered, m_editor, [target, range, marked, correction] {
            if (!target || target->textView()->isReadOnly())
                return;
            // The text may have changed while the menu was open: only the words marked are replaced.
            if (target->plainText().mid(range.location, range.length) != marked)
                return;
            // The replacement acts on the selection, so the marked words are selected first.
            target->setSelectedRange(range);
            target->replaceSelectionWithText(correction);
        });
        menu.insertAction(first, action);
    }
    menu.insertSeparator(first);
    return true;
}

} // namespace mirefell
