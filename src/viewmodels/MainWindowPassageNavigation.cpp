/*
 * Opens a book at a passage asked for by a series citation, a paragraph search hit or an insight.
 * The first two leave the open draft, check after each wait that the request still holds, open the
 * committed book and keep the target in m_pendingRange until an editor consumes it. The insights
 * path opens the draft by id and then posts commands to its editor instead. The waits are
 * coroutines that can outlast this object, so they test m_alive before they touch a member again.
 */
#include "viewmodels/MainWindowPassageNavigation.h"

#include "models/writing/Manuscript.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/DocumentManager.h"
#include "services/library/SavedManuscriptSource.h"
#include "viewmodels/MainWindowState.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

MIREFELL_LOG(lcInsightsOpening, "LargeManuscriptPerformance")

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
    // The first record with this document id decides; a book with no record has no series. The ids
    // are compared as text, so the destination must spell its id as the record does.
    for (Manuscript* manuscript : manuscripts)
        if (manuscript->documentId() && *manuscript->documentId() == destination.id)
            return MainWindowState::seriesKey(*manuscript);
    return std::nullopt;
}

} // namespace

MainWindowPassageNavigation::MainWindowPassageNavigation(DocumentManager& library, CommandCenter& commands,
                                                         Window window, QObject* parent)
    : QObject(parent), m_library(library), m_commands(commands), m_window(std::move(window))
{
}

QString MainWindowPassageNavigation::unavailableDraftMessage()
{
    return tr("Couldn’t open this draft. Try opening it again when the file is available.");
}

// The coroutines hold weak pointers to m_alive. Once the member is destroyed with this object,
// their expired() turns true and they return without using `this`.
MainWindowPassageNavigation::~MainWindowPassageNavigation()
{
    *m_alive = false;
}

// Signals even when the range is the one already pending, so asking for the same passage twice
// reaches the editor twice. The pending citation is not touched.
void MainWindowPassageNavigation::setPendingEditorNavigationRange(const std::optional<TextRange>& range)
{
    m_pendingRange = range;
    emit pendingEditorNavigationChanged();
}

// Range and citation go together, and without a signal: the caller is the one that has just used
// them.
void MainWindowPassageNavigation::consumePendingEditorNavigationRange()
{
    m_pendingRange.reset();
    m_pendingCitation.reset();
}

// Records without a document id, or with one that does not parse, are left out, and two records of
// the same document count once.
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

// Compares parsed ids rather than text; an id that does not parse is a member of no series.
bool MainWindowPassageNavigation::isSeriesMember(const QString& seriesID, const QString& documentID) const
{
    const auto id = Uuid::parse(documentID);
    return id && seriesMemberIDs(seriesID).count(*id) > 0;
}

// Lists the other books of the document's series in reading order. The given document is left out,
// and the list is empty when it has no record or its record has no series.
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
    // Needed before the comparison below: with no series here, every record that also has none
    // would compare equal and count as a sibling.
    if (!series)
        return {};
    std::vector<Manuscript*> books;
    for (Manuscript* manuscript : all)
        if (MainWindowState::seriesKey(*manuscript) == series)
            books.push_back(manuscript);
    // A book without an order sorts as 0, so orders 2, none, 1 come out as none, 1, 2. The stable
    // sort keeps books of equal order in the sequence the records came in.
    std::stable_sort(books.begin(), books.end(), [](Manuscript* a, Manuscript* b) {
        return a->seriesOrder().value_or(0) < b->seriesOrder().value_or(0);
    });
    std::vector<QUuid> result;
    // Starts with the document itself, so the insert below fails for it as it does for a second
    // record of the same book.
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

// The arguments are taken by value because they are used after the waits, when the caller's own
// may be gone. A stale result means the passage or its series no longer fits the request;
// unavailable means the request could not be carried through, such as a refused leave or a
// destination that changed meanwhile.
QCoro::Task<SeriesCitationResolution> MainWindowPassageNavigation::navigateToSeriesCitation(SeriesPassageCitation citation,
                                                                                            QString seriesID)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    const NavigationDestination start = m_window.destination();
    if (m_window.seriesId() != seriesID || !isSeriesMember(seriesID, citation.documentID))
        co_return SeriesCitationResolution::stale();
    // Looks the series up in the records again at each call, since a book can change series while
    // the window still shows the same destination. It reads members through `this`, so it may be
    // called only after the alive check that follows a wait.
    const auto scopeHolds = [&] {
        return m_window.destination() == start && seriesOfDestination(start, m_window.manuscripts()) == seriesID;
    };
    // A draft left for a passage that then turns out stale stays closed: the leave has saved it
    // (or the author chose not to), so nothing is lost.
    const bool mayLeave = co_await m_window.leaveOpenDraft();
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    if (!mayLeave)
        co_return SeriesCitationResolution::unavailable();
    if (!(m_window.destination() == start))
        co_return SeriesCitationResolution::unavailable();

    const SeriesCitationResolution resolved = co_await library->savedManuscripts().resolveSeriesCitation(citation);
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    // A result that is not current, or has no passage, goes back to the caller as it came; the
    // draft that was left is not opened again.
    if (resolved.kind != SeriesCitationResolution::Kind::current || !resolved.passage)
        co_return resolved;
    const ManuscriptParagraphIndex::Passage& found = *resolved.passage;
    const auto bookID = Uuid::parse(citation.documentID);
    if (!scopeHolds() || !isSeriesMember(seriesID, citation.documentID) || !bookID)
        co_return SeriesCitationResolution::stale();
    // This copy is the one matched and the one opened below, so the range found belongs to the
    // text that is shown.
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
    // The match was another wait, in which the author may have typed, moved on or changed the
    // series. From here to the open there is no further wait, so what is checked now still holds
    // when the document is replaced.
    if (!scopeHolds() || library->hasUnsavedChanges() || library->isRestoringRevision()
        || !isSeriesMember(seriesID, citation.documentID))
        co_return SeriesCitationResolution::stale();

    library->openDocument(*book);
    // Citation and range are set before the book is shown, so a view that reads them while it is
    // being shown already finds them.
    m_pendingCitation = citation;
    m_pendingRange = TextRange{int(found.paragraph.location), int(found.paragraph.length)};
    m_window.showBook(*book);
    emit pendingEditorNavigationChanged();
    emit bringToFrontRequested();
    co_return resolved;
}

// The return value tells whether the open was started, not whether it succeeded: the coroutine is
// not awaited, and a later failure is shown through the library. When false is returned, nothing
// was left or closed.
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
    const bool mayLeave = co_await m_window.leaveOpenDraft();
    if (alive.expired())
        co_return;
    // Once left, the open draft stays closed when the hit turns out stale.
    bool opened = false;
    if (mayLeave) {
        // Read again rather than handed over by the caller, because leaving the draft may have
        // saved a new version of this very book.
        const std::optional<WritingDocument> book = library->committedManuscript(passage.documentID);
        if (book) {
            const bool matches = co_await library->savedManuscripts().matchesIndexedPassage(passage, *book);
            if (alive.expired())
                co_return;
            // Repeats the caller's checks, which were made before the two waits and may no longer
            // hold.
            if (matches && !library->hasUnsavedChanges() && !library->isRestoringRevision()) {
                library->openDocument(*book);
                m_pendingRange = TextRange{int(passage.paragraph.location), int(passage.paragraph.length)};
                // A citation still pending from an earlier request would otherwise be paired with
                // this range.
                m_pendingCitation.reset();
                m_window.showBook(*book);
                emit pendingEditorNavigationChanged();
                opened = true;
            }
        }
    }
    if (opened)
        co_return;
    library->showErrorMessage(tr("This passage has changed. Search again to refresh the results."));
}

// ---- Insights ----------------------------------------------------------------------------------

void MainWindowPassageNavigation::openDocumentFromInsights(const QString& documentId,
                                                           const std::optional<QString>& preferredTitle,
                                                           const std::optional<InsightsDraftFocusAction>& focus)
{
    openFromInsights(documentId, preferredTitle, focus);
}

// Takes copies, since the caller returns at the first wait while this goes on. With no draft open,
// or with the requested one already open, there is nothing to leave and the open follows at once.
QCoro::Task<void> MainWindowPassageNavigation::openFromInsights(QString documentId, std::optional<QString> preferredTitle,
                                                                std::optional<InsightsDraftFocusAction> focus)
{
    std::weak_ptr<bool> alive = m_alive;
    qCInfo(lcInsightsOpening).noquote()
        << QStringLiteral("insights-open request id=%1 preferredTitle=%2 hasFocus=%3")
               .arg(documentId, preferredTitle.value_or(QString()),
                    focus.has_value() ? QStringLiteral("true") : QStringLiteral("false"));
    const auto& current = m_library.currentDocument();
    if (current && Uuid::canonical(current->id) != documentId) {
        // The open draft is left first (its words saved, or the author asked); a refused leave
        // ends the request.
        const bool mayLeave = co_await m_window.leaveOpenDraft();
        if (alive.expired() || !mayLeave)
            co_return;
        // The request runs again from the start, and now finds no open draft.
        co_await openFromInsights(std::move(documentId), std::move(preferredTitle), std::move(focus));
        co_return;
    }
    performInsightsDocumentOpen(documentId, preferredTitle, focus);
}

void MainWindowPassageNavigation::performInsightsDocumentOpen(const QString& documentId,
                                                              const std::optional<QString>& preferredTitle,
                                                              const std::optional<InsightsDraftFocusAction>& focus)
{
    QElapsedTimer timer;
    timer.start();
    // A draft the library cannot open (gone, under restore) is only logged: the Insights list
    // it came from is refreshed from the library anyway.
    if (!m_library.openDocument(documentId, preferredTitle)) {
        qCInfo(lcInsightsOpening).noquote() << QStringLiteral("insights-open failed id=%1 elapsed=%2s")
                                                   .arg(documentId)
                                                   .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 3);
        return;
    }
    qCInfo(lcInsightsOpening).noquote()
        << QStringLiteral("insights-open loaded id=%1 chars=%2 elapsed=%3s")
               .arg(documentId)
               .arg(m_library.currentDocument() ? m_library.currentDocument()->content.length() : 0)
               .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 3);
    // The window shows the draft before any focus is scheduled, as the focus commands are
    // addressed to that draft's editor.
    m_window.showOpenDraft(documentId);
    if (focus)
        scheduleInsightsFocus(documentId, *focus);
}

void MainWindowPassageNavigation::scheduleInsightsFocus(const QString& documentId, const InsightsDraftFocusAction& focus)
{
    // Addressed to the book's editor in this window: an editor receiver ignores a command
    // without its scope.
    const QString scope = ActiveDocumentEditorScopeStore::mainEditorScopeID(documentId);
    // The 200 ms leave the window time to show the draft. With `this` as context the timer is
    // dropped when this object goes, and the lambda holds copies because the arguments are gone by
    // then. Focus requests do not replace each other: two made in quick succession both run.
    QTimer::singleShot(200, this, [this, scope, documentId, focus] {
        if (focus.kind == InsightsDraftFocusAction::Kind::proofing) {
            m_commands.post(QString(CommandNames::showProofingPanel), scope);
            return;
        }
        // Another draft may have opened during the delay. The range is then skipped, since it
        // would be worked out from the wrong text, but the continuity checker is still asked for
        // below.
        if (focus.sourceReference && m_library.currentDocument()
            && Uuid::canonical(m_library.currentDocument()->id) == documentId) {
            const QString text = m_library.currentDocument()->content.string();
            if (const auto range = resolveInsightsSourceRange(*focus.sourceReference, text))
                m_commands.post(QString(CommandNames::navigateToRange), scope,
                                QVariantMap{{QStringLiteral("range"),
                                             QVariantMap{{QStringLiteral("location"), range->location},
                                                         {QStringLiteral("length"), range->length}}}});
        }
        // The continuity sheet is asked of every paged editor, with no object.
        QVariantMap info;
        if (focus.issueID)
            info.insert(QStringLiteral("focusedIssueID"), *focus.issueID);
        m_commands.post(QString(CommandNames::showContinuityChecker), QVariant(), info);
    });
}

namespace {

// The whole line (with its line end) around `offset`.
TextRange wholeLineRange(const QString& text, qsizetype offset)
{
    // Expects an offset from 0 to the text's size. In "ab\ncd\n" offset 3 gives location 3 and
    // length 3. Offset 2, the line end itself, belongs to the line it closes and gives location 0
    // and length 3.
    qsizetype start = offset;
    while (start > 0 && text.at(start - 1) != u'\n')
        --start;
    qsizetype end = offset;
    while (end < text.size() && text.at(end) != u'\n')
        ++end;
    if (end < text.size())
        ++end;
    return {int(start), int(end - start)};
}

} // namespace

// Tries the most exact hint first: the character offset, then the snippet, then the line number. A
// hint that does not fit the text falls through to the next, and no range is returned when none
// fits. Ranges cover whole lines, their line ends included.
std::optional<TextRange> MainWindowPassageNavigation::resolveInsightsSourceRange(const SourceReference& source, const QString& text)
{
    if (source.characterOffset && *source.characterOffset >= 0 && *source.characterOffset < text.size())
        return wholeLineRange(text, qsizetype(*source.characterOffset));
    const QString snippet = source.textSnippet.trimmed();
    if (!snippet.isEmpty()) {
        // A match in the exact case anywhere in the text wins over an earlier one that differs in
        // case.
        qsizetype hit = text.indexOf(snippet, 0, Qt::CaseSensitive);
        if (hit < 0)
            hit = text.indexOf(snippet, 0, Qt::CaseInsensitive);
        if (hit >= 0) {
            // The lines that hold the whole match.
            const TextRange first = wholeLineRange(text, hit);
            // Taken at the match's last character, as a snippet can span lines. In
            // "One\nTwo\nThree\n" the snippet "wo\nTh" is found at 5 and ends at 9; the lines are
            // location 4, length 4 and location 8, length 6, so the result is location 4, length
            // 10.
            const TextRange last = wholeLineRange(text, hit + snippet.size() - 1);
            return TextRange{first.location, last.location + last.length - first.location};
        }
    }
    // Lines count from 1, so zero or less means that no line is known.
    if (source.lineNumber < 1)
        return std::nullopt;
    qint64 line = 1;
    qsizetype start = 0;
    while (start <= text.size()) {
        if (line == source.lineNumber) {
            // Nothing after the last line end (or no text at all) is no line.
            if (start == text.size())
                return std::nullopt;
            return wholeLineRange(text, start);
        }
        const qsizetype next = text.indexOf(u'\n', start);
        if (next < 0)
            return std::nullopt;
        start = next + 1;
        ++line;
    }
    return std::nullopt;
}

} // namespace mirefell
