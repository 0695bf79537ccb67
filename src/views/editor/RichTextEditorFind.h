#pragma once
// The rich-text editor's find pass: the query of the find bar, its matches in the text (shown as
// the editor's marks, the current one stronger), stepping through them and replacing them. Each
// replacement is one undoable edit of the document. While the author types, the matches are
// searched again after a short pause; a step or a replacement in that pause searches first, so no
// stale range is used.

#include "services/editor/DocumentFindNavigator.h"

#include <QTimer>

#include <functional>
#include <vector>

namespace mirefell {

class RichPasteTextView;
class RichTextEditorMarks;

class RichTextEditorFind {
public:
    // What the pass tells its editor: after every pass and step the match count (completed),
    // then the whole status; the stretch that a replacement put in (`position`, `length`
    // characters long); and that a replacement changed the text (replaced, told before the
    // search that follows it).
    struct Reports {
        std::function<void(const DocumentFindStatus& status)> statusChanged;
        std::function<void(int position, int length)> textReplaced;
        std::function<void(int matchCount)> completed;
        std::function<void()> replaced;
    };

    RichTextEditorFind(RichPasteTextView& view, RichTextEditorMarks& marks, Reports reports);

    void setFindQuery(const DocumentFindQuery& query) { m_findQuery = query; }
    const DocumentFindQuery& findQuery() const { return m_findQuery; }
    // A find pass: every match tinted, the current one stronger; scrolls to it when asked.
    void highlightMatches(bool shouldNavigate = true);
    void clearHighlights();
    void findNextMatch();
    void findPreviousMatch();
    void replaceCurrentMatch();
    // Replaces every match of the query; answers how many it replaced.
    int replaceAllMatches();
    DocumentFindStatus findStatus() const;
    const std::vector<TextRange>& highlightedRanges() const;
    int currentMatchIndex() const;

    // The author edited the text: the matches are searched again after the pause, or, when
    // they follow the hand-over, once the edit is handed over (handedOver()).
    void textEdited();
    void handedOver();
    void setRefindsAtHandover(bool refinds) { m_refindsAtHandover = refinds; }
    // A step to a match (and the first search, and the search after a replacement) also selects
    // the match and gives the text the keys.
    void setSelectsSteppedMatch(bool selects) { m_selectsSteppedMatch = selects; }
    // The count and the status of a pass reach the editor on a later turn of the event loop,
    // after the operation has returned (once per operation, as it stood then), instead of
    // within it.
    void setReportsLater(bool later) { m_reportsLater = later; }

private:
    void step(DocumentFindDirection direction);
    void search(bool shouldNavigate, bool selectCurrent);
    void showMatch(TextRange range, bool select);
    void report();
    bool marksStale() const { return m_refindTimer.isActive() || m_staleUntilHandover; }

    RichPasteTextView& m_view;
    RichTextEditorMarks& m_marks;
    Reports m_reports;
    DocumentFindQuery m_findQuery;
    DocumentFindQuery m_lastFindQuery;
    QTimer m_refindTimer;
    bool m_refindsAtHandover = false;
    bool m_staleUntilHandover = false;
    bool m_selectsSteppedMatch = false;
    bool m_reportsLater = false;
};

} // namespace mirefell
