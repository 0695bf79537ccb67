#include "views/editor/RichTextEditorFind.h"

#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditorMarks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextDocument>

#include <algorithm>

namespace mirefell {

RichTextEditorFind::RichTextEditorFind(RichPasteTextView& view, RichTextEditorMarks& marks, Reports reports)
    : m_view(view), m_marks(marks), m_reports(std::move(reports))
{
    m_refindTimer.setSingleShot(true);
    m_refindTimer.setInterval(150);
    QObject::connect(&m_refindTimer, &QTimer::timeout, &m_view, [this] { highlightMatches(false); });
}

DocumentFindStatus RichTextEditorFind::findStatus() const
{
    DocumentFindStatus status;
    status.matchCount = int(m_marks.matches().size());
    if (!m_marks.matches().empty())
        status.currentMatchIndex = m_marks.currentMatch();
    return status;
}

const std::vector<TextRange>& RichTextEditorFind::highlightedRanges() const
{
    return m_marks.matches();
}

int RichTextEditorFind::currentMatchIndex() const
{
    return m_marks.currentMatch();
}

void RichTextEditorFind::textEdited()
{
    if (m_findQuery.isEmpty())
        return;
    if (m_refindsAtHandover)
        m_staleUntilHandover = true;
    else
        m_refindTimer.start();
}

void RichTextEditorFind::handedOver()
{
    if (m_staleUntilHandover && !m_findQuery.isEmpty())
        search(false, false);
    m_staleUntilHandover = false;
}

void RichTextEditorFind::report()
{
    const DocumentFindStatus status = findStatus();
    const auto tell = [reports = m_reports, status] {
        if (reports.completed)
            reports.completed(status.matchCount);
        if (reports.statusChanged)
            reports.statusChanged(status);
    };
    if (m_reportsLater)
        QTimer::singleShot(0, &m_view, tell);
    else
        tell();
}

void RichTextEditorFind::showMatch(TextRange range, bool select)
{
    if (select && m_selectsSteppedMatch) {
        QTextCursor c(m_view.document());
        c.setPosition(range.location);
        c.setPosition(range.end(), QTextCursor::KeepAnchor);
        m_view.setTextCursor(c);
        // The text takes the keys, except from a search field: there the next Return is meant
        // for the next match, and in the text it would replace the selected match with a line
        // break.
        if (!qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            m_view.setFocus(Qt::OtherFocusReason);
    }
    // A match only shown glides into view where the view can; one selected is jumped to.
    m_marks.reveal(range, !(select && m_selectsSteppedMatch));
}

void RichTextEditorFind::highlightMatches(bool shouldNavigate)
{
    // A search as the query is typed shows the current match but leaves the keys in the field.
    search(shouldNavigate, false);
}

void RichTextEditorFind::search(bool shouldNavigate, bool selectCurrent)
{
    m_refindTimer.stop();
    m_staleUntilHandover = false;
    const bool criteriaChanged = !m_findQuery.hasSameSearchCriteria(m_lastFindQuery);
    m_lastFindQuery = m_findQuery;
    if (m_findQuery.isEmpty()) {
        m_marks.setMatches({}, 0);
        m_marks.refresh();
        report();
        return;
    }
    auto matches = DocumentFindNavigator::matches(m_view.document()->toRawText(), m_findQuery);
    const int current = matches.empty() || criteriaChanged
                            ? 0
                            : std::min(m_marks.currentMatch(), int(matches.size()) - 1);
    m_marks.setMatches(std::move(matches), current);
    m_marks.refresh();
    if (shouldNavigate && !m_marks.matches().empty())
        showMatch(m_marks.matches()[current], selectCurrent);
    report();
}

void RichTextEditorFind::clearHighlights()
{
    m_refindTimer.stop();
    m_staleUntilHandover = false;
    m_marks.setMatches({}, 0);
    m_lastFindQuery = DocumentFindQuery{};
    m_marks.refresh();
    report();
}

void RichTextEditorFind::findNextMatch()
{
    step(DocumentFindDirection::next);
}

void RichTextEditorFind::findPreviousMatch()
{
    step(DocumentFindDirection::previous);
}

void RichTextEditorFind::step(DocumentFindDirection direction)
{
    const bool hadMatches = !m_marks.matches().empty();
    if (!hadMatches || marksStale()) {
        search(!hadMatches, true);
        if (!hadMatches || m_marks.matches().empty())
            return;
    }
    const int count = int(m_marks.matches().size());
    m_marks.setCurrentMatch(*DocumentFindNavigator::nextIndex(m_marks.currentMatch(), count, direction));
    m_marks.refresh();
    showMatch(m_marks.matches()[m_marks.currentMatch()], true);
    report();
}

void RichTextEditorFind::replaceCurrentMatch()
{
    if (m_findQuery.isEmpty() || m_view.isReadOnly())
        return;
    // Ranges from before a later edit may no longer hold the match: search again first.
    if (marksStale())
        highlightMatches(false);
    const auto& matches = m_marks.matches();
    if (matches.empty() || m_marks.currentMatch() >= int(matches.size()))
        return;
    const TextRange r = matches[m_marks.currentMatch()];
    QTextDocument* document = m_view.document();
    const QString raw = document->toRawText();
    const auto still = DocumentFindNavigator::matches(raw.mid(r.location, r.length), m_findQuery);
    if (still.size() != 1 || still.front().length != r.length) {
        highlightMatches(true);
        return;
    }
    // Opened at the caret: Undo brings the caret, and the view, back there.
    QTextCursor c(document);
    c.setPosition(m_view.textCursor().position());
    c.beginEditBlock();
    c.setPosition(r.location + 1);
    const QTextCharFormat format = c.charFormat(); // the match's first character
    c.setPosition(r.location);
    c.setPosition(r.end(), QTextCursor::KeepAnchor);
    c.insertText(m_findQuery.replacement, format);
    c.endEditBlock();
    if (m_reports.replaced)
        m_reports.replaced();
    search(true, true);
    // A replacement of the same length reads as a format change to the underline's bookkeeping:
    // say that the words there are new.
    if (!m_findQuery.replacement.isEmpty())
        m_reports.textReplaced(r.location, int(m_findQuery.replacement.size()));
}

int RichTextEditorFind::replaceAllMatches()
{
    if (m_findQuery.isEmpty() || m_view.isReadOnly())
        return 0;
    QTextDocument* document = m_view.document();
    // Always from a fresh search, so no stale range is replaced.
    const auto ranges = DocumentFindNavigator::matches(document->toRawText(), m_findQuery);
    if (ranges.empty()) {
        highlightMatches(false);
        return 0;
    }
    // Undo and Redo of the step leave the caret where the author is then (see below).
    QTextCursor c(document);
    c.setPosition(m_view.textCursor().position());
    c.beginEditBlock();
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        c.setPosition(it->location + 1);
        const QTextCharFormat format = c.charFormat();
        c.setPosition(it->location);
        c.setPosition(it->end(), QTextCursor::KeepAnchor);
        if (m_findQuery.replacement.isEmpty())
            c.removeSelectedText();
        else
            c.insertText(m_findQuery.replacement, format);
    }
    c.endEditBlock();
    m_view.markLastStepKeepsCaret();
    if (m_reports.replaced)
        m_reports.replaced();
    // The search that follows goes to the current match that remains, as a step does.
    search(true, true);
    // The stretch from the first replacement to the end of the last, in the text as it is now.
    if (!m_findQuery.replacement.isEmpty()) {
        qsizetype grown = 0;
        for (const TextRange& r : ranges)
            grown += m_findQuery.replacement.size() - r.length;
        m_reports.textReplaced(ranges.front().location, int(ranges.back().end() - ranges.front().location + grown));
    }
    return int(ranges.size());
}

} // namespace mirefell
