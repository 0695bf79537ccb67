#pragma once
// Opening a book of the main window at a passage: one cited in a series-chat answer, a
// paragraph found by the editor's series search, or a draft opened from Insights at a proofing
// or continuity finding, and the range (with its citation) that waits for the editor of the
// book about to be shown. Every wait is followed by a check that the window still shows what it
// showed when asked and that the passage still matches the saved book; a passage that turns out
// stale leaves the author with the draft they were writing.

#include "platform/text/AttributedString.h"
#include "services/NavigationDestination.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/library/SeriesCitationResolution.h"
#include "viewmodels/InsightsData.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace mirefell {

class CommandCenter;
class DocumentManager;
class Manuscript;
class WritingDocument;

class MainWindowPassageNavigation : public QObject {
    Q_OBJECT
public:
    // What it reads of the window and asks of it.
    struct Window {
        std::function<NavigationDestination()> destination;
        // The series of what the window shows, if any.
        std::function<std::optional<QString>()> seriesId;
        // The book records of the store.
        std::function<std::vector<Manuscript*>()> manuscripts;
        // Leaves the open draft once the library agrees (it saves or asks first).
        std::function<QCoro::Task<bool>()> leaveOpenDraft;
        // Opens (when needed) and shows the book's workspace on the Write tab.
        std::function<bool(const WritingDocument&)> showBook;
        // Shows the workspace of the draft already open, on the Write tab.
        std::function<void(const QString& documentID)> showOpenDraft;
    };

    MainWindowPassageNavigation(DocumentManager& library, CommandCenter& commands, Window window,
                                QObject* parent = nullptr);
    ~MainWindowPassageNavigation() override;

    // The books of a series: the parsed document ids of the book records whose series is it.
    std::set<QUuid> seriesMemberIDs(const QString& seriesID) const;
    // The other books of a document's series in reading order (missing order counts as 0);
    // empty for a book without a series.
    std::vector<QUuid> paragraphSearchSeriesIDs(const QUuid& documentID) const;
    // Opens a book of the current series at a passage cited in a series-chat answer. Every wait
    // is followed by a check that the window still shows what it showed when asked, that the
    // book still belongs to the series and that the passage still matches the saved book.
    QCoro::Task<SeriesCitationResolution> navigateToSeriesCitation(SeriesPassageCitation citation, QString seriesID);
    // Opens a paragraph found by the editor's series search; false (nothing shown) when the hit
    // is already out of date. A hit that goes out of date while the open draft is left is
    // reported: "This passage has changed. Search again to refresh the results."
    bool openSeriesParagraph(const ManuscriptParagraphIndex::Passage& passage);
    // Opens a draft from Insights (leaving the open one first) and then shows the finding: the
    // proofing panel, or the continuity checker at the source reference's lines. A draft that
    // cannot be opened is logged, without an alert.
    void openDocumentFromInsights(const QString& documentId, const std::optional<QString>& preferredTitle,
                                  const std::optional<InsightsDraftFocusAction>& focus);
    // The alert for a draft asked for that cannot be opened.
    static QString unavailableDraftMessage();
    // The whole lines of `text` that a continuity source reference points at.
    static std::optional<TextRange> resolveInsightsSourceRange(const SourceReference& source, const QString& text);

    // The range (and citation) for the editor of the book about to be shown.
    const std::optional<TextRange>& pendingEditorNavigationRange() const { return m_pendingRange; }
    const std::optional<SeriesPassageCitation>& pendingSeriesCitation() const { return m_pendingCitation; }
    void setPendingEditorNavigationRange(const std::optional<TextRange>& range);
    // The editor took the pending range: both the range and the citation go.
    void consumePendingEditorNavigationRange();

signals:
    // A pending range (and citation) for the editor of the book about to be shown.
    void pendingEditorNavigationChanged();
    // Raise the main window (a citation opened from a chat window).
    void bringToFrontRequested();

private:
    QCoro::Task<void> openParagraphAfterLeaving(ManuscriptParagraphIndex::Passage passage);
    bool isSeriesMember(const QString& seriesID, const QString& documentID) const;
    QCoro::Task<void> openFromInsights(QString documentId, std::optional<QString> preferredTitle,
                                       std::optional<InsightsDraftFocusAction> focus);
    void performInsightsDocumentOpen(const QString& documentId, const std::optional<QString>& preferredTitle,
                                     const std::optional<InsightsDraftFocusAction>& focus);
    void scheduleInsightsFocus(const QString& documentId, const InsightsDraftFocusAction& focus);

    DocumentManager& m_library;
    CommandCenter& m_commands;
    Window m_window;
    std::optional<TextRange> m_pendingRange;
    std::optional<SeriesPassageCitation> m_pendingCitation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
