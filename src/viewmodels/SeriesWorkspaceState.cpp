/*
 * Gathers what the page of one series shows from the store and the document library, and carries
 * out changes to its books. refresh() rebuilds the data from m_seriesID; the constructor runs it,
 * and so do store saves and three library signals. attach, remove, move and updateStatus follow
 * one pattern: check that the series is still there, hand the affected records to a StoreRollback,
 * change them, save, and report through setMessage. The sheets and the pending removal are small
 * states beside this, and a pending removal survives a refresh as long as its book and series do.
 */
#include "viewmodels/SeriesWorkspaceState.h"

#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/library/DocumentManager.h"
#include "services/story/ManuscriptLinkingService.h"
#include "services/story/SeriesScopeSupport.h"
#include "services/story/StoreRollback.h"
#include "viewmodels/LibraryViewState.h"

#include <qcoro/qcorotask.h>

#include <QHash>

#include <algorithm>

namespace mirefell {

using story::ManuscriptLinkingService;
using story::StoreRollback;

SeriesWorkspaceState::SeriesWorkspaceState(QString seriesID, DocumentManager& library, store::ModelContext* context,
                                           CommandCenter& commands, std::function<void()> onCreateNewBook,
                                           std::function<void()> onShowDocumentPicker, QObject* parent)
    : QObject(parent), m_seriesID(std::move(seriesID)), m_library(library), m_context(context), m_commands(commands),
      m_onCreateNewBook(std::move(onCreateNewBook)), m_onShowDocumentPicker(std::move(onShowDocumentPicker))
{
    // Without a context the page stays empty and the operations that change books end in their
    // failure message.
    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, &SeriesWorkspaceState::refresh);
    connect(&m_library, &DocumentManager::documentCatalogChanged, this, &SeriesWorkspaceState::refresh);
    connect(&m_library, &DocumentManager::catalogLoaded, this, &SeriesWorkspaceState::refresh);
    connect(&m_library, &DocumentManager::currentDocumentChanged, this, &SeriesWorkspaceState::refresh);
    // Nothing can be connected to dataChanged yet, so a view has to read the first data itself.
    refresh();
}

// ---- counts -------------------------------------------------------------------------------------

namespace {

// Counts a record once, through its series link or else through its document. A record linked to
// another series still counts if its document belongs to this one, because only a matching link
// ends the test early.
template <class T>
qint64 countBelonging(const std::vector<T*>& records, const QString& seriesId, const QSet<QString>& documentIDs)
{
    qint64 count = 0;
    for (const T* record : records) {
        const WritingSeries* linked = record->series();
        if (linked && linked->id() == seriesId) {
            ++count;
            continue;
        }
        const std::optional<QString>& documentId = record->documentId();
        if (documentId && documentIDs.contains(*documentId))
            ++count;
    }
    return count;
}

} // namespace

SeriesBibleCounts SeriesWorkspaceState::bibleCounts(const WritingSeries& series, const SeriesBibleRecords& records)
{
    const QString id = series.id();
    const QSet<QString> documentIDs = story::SeriesScopeSupport::seriesDocumentIDs(series);
    SeriesBibleCounts counts;
    std::vector<EntityProfile*> characters;
    // Profiles hold other kinds of entity too; only characters go into this count.
    for (EntityProfile* profile : records.profiles)
        if (profile->type() == EntityType::character)
            characters.push_back(profile);
    counts.characters = countBelonging(characters, id, documentIDs);
    counts.timelineEvents = countBelonging(records.timelineEvents, id, documentIDs);
    counts.relationships = countBelonging(records.relationships, id, documentIDs);
    const auto& w = records.worldbuilding;
    // Events and relationships are part of this total as well as having counts of their own, so
    // the four numbers overlap and must not be added up. Two world settings, three events and one
    // relationship give 6 here, beside 3 and 1.
    counts.worldbuilding = countBelonging(w.worldSettings, id, documentIDs) + countBelonging(w.magicSystems, id, documentIDs)
        + countBelonging(w.cultures, id, documentIDs) + countBelonging(w.religions, id, documentIDs)
        + countBelonging(w.factions, id, documentIDs) + countBelonging(w.regions, id, documentIDs)
        + countBelonging(w.eras, id, documentIDs) + countBelonging(w.technology, id, documentIDs)
        + countBelonging(w.lore, id, documentIDs) + countBelonging(w.languages, id, documentIDs)
        + countBelonging(w.species, id, documentIDs) + countBelonging(w.connections, id, documentIDs)
        + counts.timelineEvents + counts.relationships;
    return counts;
}

// The entries follow the order of the enumeration, not of the books, and a status no book has is
// left out.
std::vector<SeriesStatusCount> SeriesWorkspaceState::statusBreakdown(const WritingSeries& series)
{
    std::vector<SeriesStatusCount> breakdown;
    const auto books = series.orderedManuscripts();
    for (const ManuscriptStatus status : allCases<ManuscriptStatus>()) {
        const auto count = std::count_if(books.begin(), books.end(), [status](const Manuscript* m) { return m->status() == status; });
        if (count > 0)
            breakdown.push_back({status, qint64(count)});
    }
    return breakdown;
}

// ---- refresh ------------------------------------------------------------------------------------

void SeriesWorkspaceState::refresh()
{
    ++m_generation;
    // Everything is cleared before anything is read, so a pass that finds no context or no series
    // leaves an empty page instead of pointers and totals from the pass before.
    m_series = nullptr;
    m_books.clear();
    m_totalWords = 0;
    m_counts = {};
    m_breakdown.clear();
    m_snapshot = WorkspaceWorldbuildingSnapshot::empty();
    m_available.clear();
    m_attachableCurrent.reset();
    m_currentDraftTitle.clear();
    if (m_context) {
        // A failed fetch ends like a series that is gone: m_series stays null and the rest of the
        // data stays empty.
        if (auto all = m_context->fetch<WritingSeries>())
            for (WritingSeries* series : *all)
                if (series->id() == m_seriesID) {
                    m_series = series;
                    break;
                }
    }
    if (m_series && m_context) {
        const std::vector<WritingDocument>& catalog = m_library.documentCatalog();
        QHash<QString, std::size_t> catalogIndex;
        catalogIndex.reserve(qsizetype(catalog.size()));
        // Maps canonical ids to positions, so each book finds its document without a walk through
        // the catalog.
        for (std::size_t i = 0; i < catalog.size(); ++i)
            catalogIndex.insert(Uuid::canonical(catalog[i].id), i);

        int index = 0;
        for (Manuscript* book : m_series->orderedManuscripts()) {
            SeriesBookRow row;
            row.book = book;
            // Counts places in the reading order from 0 and is not the stored order: books stored
            // at places 1 and 3 get 0 and 1.
            row.index = index++;
            row.title = book->title();
            row.status = book->status();
            row.words = book->currentWordCount();
            if (const auto& documentId = book->documentId()) {
                if (const auto found = catalogIndex.find(*documentId); found != catalogIndex.end())
                    row.linkedDocument = catalog[*found];
                // Asks the library itself rather than the catalog map, so a book can be openable
                // without having a catalog entry in its row.
                row.canOpen = m_library.documentExists(*documentId);
            }
            m_totalWords += row.words;
            m_books.push_back(std::move(row));
        }

        SeriesBibleRecords records;
        auto worldbuilding = WorkspaceWorldbuildingRecords::fetch(*m_context);
        auto profiles = m_context->fetch<EntityProfile>();
        auto events = m_context->fetch<TimelineEvent>();
        auto relationships = m_context->fetch<EntityRelationship>();
        // One failed fetch leaves all the records empty, so the counts drop to zero together
        // instead of mixing real and missing numbers. The rows and the status breakdown come from
        // the series itself and are still filled.
        if (worldbuilding && profiles && events && relationships) {
            records.worldbuilding = std::move(*worldbuilding);
            records.profiles = std::move(*profiles);
            records.timelineEvents = std::move(*events);
            records.relationships = std::move(*relationships);
        }
        m_counts = bibleCounts(*m_series, records);
        m_breakdown = statusBreakdown(*m_series);
        m_snapshot = WorkspaceWorldbuildingSnapshot::series(*m_series, records.worldbuilding);

        // Drafts that already belong to a series (any series) are not offered again.
        QSet<QString> attached;
        for (const Manuscript* m : records.worldbuilding.manuscripts)
            if ((m->series() || m->seriesId()) && m->documentId())
                attached.insert(*m->documentId());
        for (const WritingDocument& document : catalog)
            if (!attached.contains(Uuid::canonical(document.id)))
                m_available.push_back(document);
        // Newest first; the stable sort keeps the catalog's order among drafts with the same time.
        std::stable_sort(m_available.begin(), m_available.end(),
                         [](const WritingDocument& a, const WritingDocument& b) { return a.lastModified > b.lastModified; });
        const auto& current = m_library.currentDocument();
        // The open draft is tested only against the attached ids, so it need not be in the catalog
        // to be offered.
        if (current && !attached.contains(Uuid::canonical(current->id)))
            m_attachableCurrent = current;

        if (!current) {
            m_currentDraftTitle = tr("No draft open");
        } else {
            const QString currentId = Uuid::canonical(current->id);
            // Stands unless the loop finds a record of the open draft that belongs to this series.
            m_currentDraftTitle = tr("No draft from this series open");
            for (const Manuscript* m : records.worldbuilding.manuscripts) {
                if (m->documentId() != currentId)
                    continue;
                // The stored id comes first; the relation is asked only when there is none.
                std::optional<QString> seriesId = m->seriesId();
                if (!seriesId && m->series())
                    seriesId = m->series()->id();
                if (story::SeriesScopeSupport::belongsToSeries(m->documentId(), seriesId, *m_series))
                    m_currentDraftTitle = current->title;
                // The first record with this document decides, even if it turned out not to belong
                // to the series.
                break;
            }
        }
    }
    // Unlike the data above, the book awaiting confirmation is kept across refreshes, so it has to
    // be let go here once its record is deleted or the series can't be found.
    if (m_pendingRemoval && (!m_series || m_pendingRemoval->isDeleted())) {
        m_pendingRemoval = nullptr;
        emit pendingRemovalChanged();
    }
    // Comes last, so listeners read a finished state, and is also sent when no series was found.
    emit dataChanged();
}

// ---- page state ---------------------------------------------------------------------------------

std::vector<SeriesWorkspaceTab> SeriesWorkspaceState::availableTabs()
{
    return {SeriesWorkspaceTab::overview, SeriesWorkspaceTab::books, SeriesWorkspaceTab::assets};
}

void SeriesWorkspaceState::setSelectedTab(SeriesWorkspaceTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit selectedTabChanged();
}

void SeriesWorkspaceState::setMessage(const QString& message)
{
    // There is no equality test on purpose of the signal: the same failure twice in a row is
    // announced twice.
    m_message = message;
    emit attachmentMessageChanged();
}

void SeriesWorkspaceState::requestRemoval(Manuscript* book)
{
    m_pendingRemoval = book;
    emit pendingRemovalChanged();
}

void SeriesWorkspaceState::cancelRemoval()
{
    if (!m_pendingRemoval)
        return;
    m_pendingRemoval = nullptr;
    emit pendingRemovalChanged();
}

void SeriesWorkspaceState::confirmRemoval()
{
    // Takes its own pointer to the book, because remove() clears m_pendingRemoval before it
    // returns, whether or not it succeeds.
    if (Manuscript* book = m_pendingRemoval)
        remove(*book);
}

void SeriesWorkspaceState::setShowingAddBookSheet(bool shown)
{
    if (m_showingAddBook == shown)
        return;
    m_showingAddBook = shown;
    emit addBookSheetChanged(shown);
}

void SeriesWorkspaceState::chooseCreateNewBook()
{
    // Set before the sheet is told to close, since a listener may report the dismissal while the
    // signal is still being delivered. The new book is started only from addBookSheetDismissed(),
    // once the sheet is gone.
    m_createAfterDismissal = true;
    setShowingAddBookSheet(false);
}

void SeriesWorkspaceState::addBookSheetDismissed()
{
    // Written directly and without a signal, because the sheet has already closed.
    m_showingAddBook = false;
    if (!m_createAfterDismissal)
        return;
    // Cleared before the callback runs, so a later plain dismissal does not start another book.
    m_createAfterDismissal = false;
    if (m_onCreateNewBook)
        m_onCreateNewBook();
}

void SeriesWorkspaceState::importExistingDraft()
{
    // The series id is put in place before the picker is asked for, so it is there by the time the
    // picker shows.
    if (LibraryViewState* view = LibraryViewState::of(m_library))
        view->pendingSeriesAttachmentID = m_seriesID;
    if (m_onShowDocumentPicker)
        m_onShowDocumentPicker();
}

void SeriesWorkspaceState::setShowingEditSeriesSheet(bool shown)
{
    if (m_showingEdit == shown)
        return;
    m_showingEdit = shown;
    emit editSeriesSheetChanged(shown);
}

// ---- operations ---------------------------------------------------------------------------------

bool SeriesWorkspaceState::seriesStillShown() const
{
    // The operations dereference both m_series and m_context after this test, so it has to cover
    // both.
    return m_series && !m_series->isDeleted() && m_context;
}

void SeriesWorkspaceState::attach(const WritingDocument& document)
{
    if (!seriesStillShown()) {
        setMessage(tr("Could not attach that draft."));
        return;
    }
    WritingSeries& series = *m_series;
    StoreRollback rollback(*m_context);
    // The records are handed over before the service can change them, so that a rollback has their
    // earlier state.
    rollback.keep(&series);
    rollback.keepAll(series.manuscripts());
    const auto existing = ManuscriptLinkingService::manuscript(ManuscriptLinkingService::documentKey(document), *m_context);
    // Two levels are in play: an empty result means the lookup failed, while a result holding a
    // null pointer means the draft has no book record yet, which is an ordinary case.
    if (!existing) {
        setMessage(tr("Could not attach that draft."));
        return;
    }
    rollback.keep(*existing);
    // A draft that gets its book record now brings its words: one listed without its text is read.
    WritingDocument book = document;
    if (!*existing && !book.isContentLoaded())
        if (auto read = m_library.document(Uuid::canonical(book.id)); read && read->isContentLoaded())
            book = std::move(*read);
    const auto attached = ManuscriptLinkingService::attach(book, series, *m_context, false);
    if (!attached) {
        rollback.rollback();
        setMessage(tr("Could not attach that draft."));
        return;
    }
    // Only a record created by this attach is reported as inserted; one that was there before has
    // already been handed over with keep().
    if (!*existing)
        rollback.inserted(*attached);
    // The save can set off refresh() through didSave, which rebuilds m_available. If the caller
    // passed an element of that list, it is no longer valid afterwards, so the message below uses
    // the book record instead.
    if (!rollback.save()) {
        refresh();
        setMessage(tr("Could not attach that draft."));
        return;
    }
    // The stored place the book was given (one above the highest), which may leave a gap that
    // the badge's position in the reading order does not show.
    const qint64 place = (*attached)->seriesOrder().value_or(0);
    // One substitution pass, so a title holding "%1" or "%2" is written as typed.
    setMessage(tr("Attached %1 as book %2.").arg((*attached)->title(), QString::number(place)));
}

void SeriesWorkspaceState::remove(Manuscript& book)
{
    // Used by each way out, so the confirmation is closed after a failure as well as after a
    // success.
    const auto finish = [this](const QString& message) {
        setMessage(message);
        cancelRemoval();
    };
    if (!seriesStillShown()) {
        finish(tr("Could not remove book from series."));
        return;
    }
    StoreRollback rollback(*m_context);
    rollback.keep(m_series);
    rollback.keep(&book);
    rollback.keepAll(m_series->manuscripts());
    if (!ManuscriptLinkingService::remove(book, *m_series, *m_context, false)) {
        rollback.rollback();
        finish(tr("Could not remove book from series."));
        return;
    }
    if (!rollback.save()) {
        refresh();
        finish(tr("Could not remove book from series."));
        return;
    }
    // The book is still read after the save, so the service must take it out of the series without
    // destroying the record.
    finish(tr("Removed %1 from the series.").arg(book.title()));
}

void SeriesWorkspaceState::move(Manuscript& book, int targetIndex)
{
    if (!seriesStillShown()) {
        setMessage(tr("Could not update reading order."));
        return;
    }
    StoreRollback rollback(*m_context);
    rollback.keep(m_series);
    rollback.keepAll(m_series->manuscripts());
    // A copy of the order, compared after the move. Moving the second of three books to where it
    // already stands gives the same list, so the save is skipped and the success message still
    // appears.
    const auto before = m_series->orderedManuscripts();
    if (!ManuscriptLinkingService::move(book, *m_series, targetIndex, *m_context, false)) {
        rollback.rollback();
        setMessage(tr("Could not update reading order."));
        return;
    }
    // A move that changed nothing leaves nothing to save.
    if (m_series->orderedManuscripts() != before && !rollback.save()) {
        refresh();
        setMessage(tr("Could not update reading order."));
        return;
    }
    setMessage(tr("Updated reading order for %1.").arg(book.title()));
}

void SeriesWorkspaceState::updateStatus(ManuscriptStatus status, Manuscript& book)
{
    // Choosing the status the book already has is no change: no save, no message, and the series
    // keeps its date.
    if (book.status() == status)
        return;
    if (!seriesStillShown()) {
        setMessage(tr("Could not update book status."));
        return;
    }
    StoreRollback rollback(*m_context);
    rollback.keep(&book);
    rollback.keep(m_series);
    book.setStatus(status);
    // The series is changed along with the book, which is why both were handed to the rollback.
    m_series->updatedAt = QDateTime::currentDateTimeUtc();
    if (!rollback.save()) {
        refresh();
        setMessage(tr("Could not update book status."));
        return;
    }
    setMessage(tr("Updated %1 to %2.").arg(book.title(), displayName(status)));
}

void SeriesWorkspaceState::open(const Manuscript& book)
{
    const auto& documentId = book.documentId();
    // Asked again at the moment of opening, because a row's canOpen dates from the last refresh
    // and the draft may have gone since.
    if (!documentId || !m_library.documentExists(*documentId)) {
        setMessage(tr("Could not find that draft in the library."));
        return;
    }
    m_commands.post(QString(CommandNames::navigateTo), QVariant(),
                    QVariantMap{{QStringLiteral("destination"),
                                 NavigationDestination::manuscriptWorkspace(*documentId).toVariant()}});
}

void SeriesWorkspaceState::duplicate(const WritingDocument& document)
{
    // The page may be destroyed while the copy is being made. The coroutine therefore takes what
    // it needs as parameters, which live in its own frame; captures would end with the temporary
    // lambda. The library is used only before the wait, so it needs no guard.
    QPointer<SeriesWorkspaceState> self(this);
    [](QPointer<SeriesWorkspaceState> self, DocumentManager* library, WritingDocument source) -> QCoro::Task<void> {
        // Taken before the document is moved into the call, since the failure message needs it
        // afterwards.
        const QString title = source.title;
        auto copying = library->duplicateDocument(std::move(source));
        const std::optional<WritingDocument> copy = co_await std::move(copying);
        // Only a failure is reported, and only if the page still exists.
        if (!copy && self)
            self->setMessage(tr("Could not duplicate %1.").arg(title));
    }(self, &m_library, document);
}

void SeriesWorkspaceState::openTool(const QString& notificationName)
{
    m_commands.post(notificationName);
}

} // namespace mirefell
