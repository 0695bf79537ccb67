#pragma once
// Opening a book of the main window at a passage: one cited in a series-chat answer, or a
// paragraph found by the editor's series search, and the range (with its citation) that waits
// for the editor of the book about to be shown. Every wait is followed by a check that the
// window still shows what it showed when asked and that the passage still matches the saved
// book; a passage that turns out stale leaves the author with the draft they were writing.

#include "platform/text/AttributedString.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/library/SeriesCitationResolution.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace mirefell {

class DocumentManager;
class MainWindowState;
class WritingDocument;

class MainWindowPassageNavigation : public QObject {
    Q_OBJECT
public:
    explicit MainWindowPassageNavigation(MainWindowState& window);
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

    MainWindowState& m_window;
    DocumentManager& m_library;
    std::optional<TextRange> m_pendingRange;
    std::optional<SeriesPassageCitation> m_pendingCitation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
