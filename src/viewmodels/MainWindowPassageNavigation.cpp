#include "viewmodels/MainWindowPassageNavigation.h"

#include "models/writing/Manuscript.h"
#include "platform/Uuid.h"
#include "services/NavigationDestination.h"
#include "services/library/DocumentManager.h"
#include "services/library/SavedManuscriptSource.h"
#include "viewmodels/MainWindowState.h"

#include <algorithm>

namespace mirefell {

using Kind = NavigationDestination::Kind;

namespace {

// The series a destination is in: the shown series, or the series of the shown book's record
// (read from the records, so it holds while the book is closed between two steps of an open).
std::optional<QString> seriesOfDestination(const NavigationDestination& destination,
                                           const std::vector<Manuscript*>& manuscripts)
{
    if (destination.kind == Kind::series)
        return destination.id;
    if (destination.kind != Kind::manuscriptWorkspace)
        return std::nullopt;
    for (Manuscript* manuscript : manuscripts)
        if (manuscript->documentId() && *manuscript->documentId() == destination.id)
            return MainWindowState::seriesKey(*manuscript);
    return std::nullopt;
}

} // namespace

MainWindowPassageNavigation::MainWindowPassageNavigation(MainWindowState& window)
    : QObject(&window), m_window(window), m_library(window.library())
{
}

MainWindowPassageNavigation::~MainWindowPassageNavigation()
{
    *m_alive = false;
}

void MainWindowPassageNavigation::setPendingEditorNavigationRange(const std::optional<TextRange>& range)
{
    m_pendingRange = range;
    emit pendingEditorNavigationChanged();
}

void MainWindowPassageNavigation::consumePendingEditorNavigationRange()
{
    m_pendingRange.reset();
    m_pendingCitation.reset();
}

std::set<QUuid> MainWindowPassageNavigation::seriesMemberIDs(const QString& seriesID) const
{
    std::set<QUuid> members;
    for (Manuscript* manuscript : m_window.manuscripts()) {
        if (MainWindowState::seriesKey(*manuscript) != seriesID || !manuscript->documentId())
            continue;
        if (const auto id = Uuid::parse(*manuscript->documentId()))
            members.insert(*id);
    }
    return members;
}

bool MainWindowPassageNavigation::isSeriesMember(const QString& seriesID, const QString& documentID) const
{
    const auto id = Uuid::parse(documentID);
    return id && seriesMemberIDs(seriesID).count(*id) > 0;
}

std::vector<QUuid> MainWindowPassageNavigation::paragraphSearchSeriesIDs(const QUuid& documentID) const
{
    const std::vector<Manuscript*> all = m_window.manuscripts();
    const QString key = Uuid::canonical(documentID);
    std::optional<QString> series;
    for (Manuscript* manuscript : all)
        if (manuscript->documentId() && *manuscript->documentId() == key) {
            series = MainWindowState::seriesKey(*manuscript);
            break;
        }
    if (!series)
        return {};
    std::vector<Manuscript*> books;
    for (Manuscript* manuscript : all)
        if (MainWindowState::seriesKey(*manuscript) == series)
            books.push_back(manuscript);
    std::stable_sort(books.begin(), books.end(), [](Manuscript* a, Manuscript* b) {
        return a->seriesOrder().value_or(0) < b->seriesOrder().value_or(0);
    });
    std::vector<QUuid> result;
    std::set<QUuid> seen{documentID};
    for (Manuscript* book : books) {
        if (!book->documentId())
            continue;
        const auto id = Uuid::parse(*book->documentId());
        if (id && seen.insert(*id).second)
            result.push_back(*id);
    }
    return result;
}

QCoro::Task<SeriesCitationResolution> MainWindowPassageNavigation::navigateToSeriesCitation(SeriesPassageCitation citation,
                                                                                            QString seriesID)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    const NavigationDestination start = m_window.selectedDestination();
    if (m_window.currentMirefellSeriesId() != seriesID || !isSeriesMember(seriesID, citation.documentID))
        co_return SeriesCitationResolution::stale();
    const auto scopeHolds = [&] {
        return m_window.selectedDestination() == start && seriesOfDestination(start, m_window.manuscripts()) == seriesID;
    };
    // A draft left for a passage that then turns out stale stays closed: the leave has saved it
    // (or the author chose not to), so nothing is lost.
    const bool mayLeave = co_await m_window.prepareToLeaveActiveDocument();
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    if (!mayLeave)
        co_return SeriesCitationResolution::unavailable();
    if (!(m_window.selectedDestination() == start))
        co_return SeriesCitationResolution::unavailable();

    const SeriesCitationResolution resolved = co_await library->savedManuscripts().resolveSeriesCitation(citation);
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    if (resolved.kind != SeriesCitationResolution::Kind::current || !resolved.passage)
        co_return resolved;
    const ManuscriptParagraphIndex::Passage& found = *resolved.passage;
    const auto bookID = Uuid::parse(citation.documentID);
    if (!scopeHolds() || !isSeriesMember(seriesID, citation.documentID) || !bookID)
        co_return SeriesCitationResolution::stale();
    const std::optional<WritingDocument> book = library->committedManuscript(*bookID);
    if (!book)
        co_return SeriesCitationResolution::stale();

    ManuscriptParagraphIndex::Passage passage{found.documentID, found.revision,  found.title,
                                              found.chapter,    found.paragraph, found.fingerprint};
    const bool matches = co_await library->savedManuscripts().matchesIndexedPassage(passage, *book);
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    if (!matches)
        co_return SeriesCitationResolution::stale();
    if (!scopeHolds() || library->hasUnsavedChanges() || library->isRestoringRevision()
        || !isSeriesMember(seriesID, citation.documentID))
        co_return SeriesCitationResolution::stale();

    library->openDocument(*book);
    m_pendingCitation = citation;
    m_pendingRange = TextRange{int(found.paragraph.location), int(found.paragraph.length)};
    m_window.openManuscriptWorkspaceUnchecked(*book);
    emit pendingEditorNavigationChanged();
    emit bringToFrontRequested();
    co_return resolved;
}

bool MainWindowPassageNavigation::openSeriesParagraph(const ManuscriptParagraphIndex::Passage& passage)
{
    if (m_library.hasUnsavedChanges() || m_library.isRestoringRevision())
        return false;
    const std::optional<WritingDocument> book = m_library.committedManuscript(passage.documentID);
    if (!book || !passage.matches(*book))
        return false;
    openParagraphAfterLeaving(passage);
    return true;
}

QCoro::Task<void> MainWindowPassageNavigation::openParagraphAfterLeaving(ManuscriptParagraphIndex::Passage passage)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    const bool mayLeave = co_await m_window.prepareToLeaveActiveDocument();
    if (alive.expired())
        co_return;
    // Once left, the open draft stays closed when the hit turns out stale.
    bool opened = false;
    if (mayLeave) {
        const std::optional<WritingDocument> book = library->committedManuscript(passage.documentID);
        if (book) {
            const bool matches = co_await library->savedManuscripts().matchesIndexedPassage(passage, *book);
            if (alive.expired())
                co_return;
            if (matches && !library->hasUnsavedChanges() && !library->isRestoringRevision()) {
                library->openDocument(*book);
                m_pendingRange = TextRange{int(passage.paragraph.location), int(passage.paragraph.length)};
                m_pendingCitation.reset();
                m_window.openManuscriptWorkspaceUnchecked(*book);
                emit pendingEditorNavigationChanged();
                opened = true;
            }
        }
    }
    if (opened)
        co_return;
    library->showErrorMessage(tr("This passage has changed. Search again to refresh the results."));
}

} // namespace mirefell
