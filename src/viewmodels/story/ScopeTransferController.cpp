/*
 * Drives copying and moving records between a series bible and its books, singly or in batches,
 * with everything specific to a record type supplied by a RecordAdapter and a set of texts. A
 * request either has its destination resolved at once or waits for a book to be picked; it is then
 * previewed, and a conflict waits for a resolution while a clear preview is applied immediately.
 * Single and batch flows keep separate pending fields but share one error. The signal changed()
 * announces new controller state, and transferred() tells listeners that records may have moved.
 * The adapters at the end connect this flow to ScopeTransferService.
 */
#include "viewmodels/story/ScopeTransferController.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/ScopeTransferService.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/story/TimelineEvent.h"

#include <QCoreApplication>

#include <algorithm>

namespace mirefell {

namespace {

// Naming the context explicitly lets free functions and lambdas share the translation entries of
// the class. The string must match the one the translations were made under, or the source text is
// shown.
QString trc(const char* text)
{
    return QCoreApplication::translate("mirefell::ScopeTransferController", text);
}

// The batch actions are listed in the order of the enumerators, so reordering DestinationKind
// reorders them.
int kindOrder(ScopeTransferController::DestinationKind kind)
{
    return static_cast<int>(kind);
}

} // namespace

ScopeTransferController::ScopeTransferController(RecordAdapter adapter, Texts texts, QObject* parent)
    : QObject(parent), m_adapter(std::move(adapter)), m_texts(std::move(texts))
{
}

// The plain strings are translated when this runs and then kept, whereas conflictMessage
// translates on each call because it needs the labels of the conflict at hand.
ScopeTransferController::Texts ScopeTransferController::profileTexts()
{
    Texts t;
    t.bookPickerMessage = trc("Choose which book should receive this profile.");
    t.batchBookPickerMessage = trc("Choose which book should receive the selected profiles.");
    t.batchActionsTitleOne = trc("Transfer Selected Profile");
    t.batchActionsTitleMany = trc("Transfer Selected Profiles");
    t.batchActionsMessage = trc("Choose where the selected profiles should be copied or moved.");
    t.batchActionsEmptyMessage = trc("Select only profiles that share the same source scope so they can move together.");
    t.batchHint = trc("Need to move several profiles at once? Select multiple rows and transfer them together.");
    t.selectPrompt = trc("Select profiles to batch transfer");
    t.noCurrentBook = trc("Open a book in the series to send profiles into a specific manuscript.");
    t.emptySelection = trc("Select at least one profile to transfer.");
    // Both labels go into one arg() call, which replaces the markers together. With chained calls,
    // a profile named "%2" would have its own name replaced by the destination.
    t.conflictMessage = [](const QString& existing, const QString& destination) {
        return trc("A profile named \"%1\" already exists in %2. You can keep the existing entry or continue with a "
                   "duplicate.")
            .arg(existing, destination);
    };
    // Starts with a full stop because batchConflictMessage() appends it to an unfinished sentence.
    t.batchConflictTail = trc(". You can keep the existing entries for those conflicts or continue with duplicates.");
    return t;
}

ScopeTransferController::Texts ScopeTransferController::relationshipTexts()
{
    Texts t;
    t.bookPickerMessage = trc("Choose which book should receive this relationship.");
    t.batchBookPickerMessage = trc("Choose which book should receive the selected relationships.");
    t.batchActionsTitleOne = trc("Transfer Selected Relationship");
    t.batchActionsTitleMany = trc("Transfer Selected Relationships");
    t.batchActionsMessage = trc("Choose where the selected relationships should be copied or moved.");
    t.batchActionsEmptyMessage =
        trc("Select only relationships that share the same source scope so they can move together.");
    t.batchHint = trc("Need to move several relationships at once? Select multiple rows and transfer them together.");
    t.selectPrompt = trc("Select relationships to batch transfer");
    t.noCurrentBook = trc("Open a book in the series to send relationships into a specific manuscript.");
    t.emptySelection = trc("Select at least one relationship to transfer.");
    // The existing label is ignored, so %1 is the destination here and not the record's name as in
    // the profile text.
    t.conflictMessage = [](const QString&, const QString& destination) {
        return trc("A matching relationship already exists in %1. You can keep the existing relationship or continue "
                   "with a duplicate.")
            .arg(destination);
    };
    t.batchConflictTail =
        trc(". You can keep the existing relationships for those conflicts or continue with duplicates.");
    return t;
}

ScopeTransferController::Texts ScopeTransferController::timelineEventTexts()
{
    Texts t;
    t.bookPickerMessage = trc("Choose which book should receive this timeline event.");
    t.batchBookPickerMessage = trc("Choose which book should receive the selected timeline events.");
    t.batchActionsTitleOne = trc("Transfer Selected Event");
    t.batchActionsTitleMany = trc("Transfer Selected Events");
    t.batchActionsMessage = trc("Choose where the selected timeline events should be copied or moved.");
    t.batchActionsEmptyMessage = trc("Select only events that share the same source scope so they can move together.");
    t.batchHint = trc("Need to move several timeline events at once? Select multiple rows and transfer them together.");
    t.selectPrompt = trc("Select timeline events to batch transfer");
    t.noCurrentBook = trc("Open a book in the series to send timeline events into a specific manuscript.");
    t.emptySelection = trc("Select at least one timeline event to transfer.");
    t.conflictMessage = [](const QString& existing, const QString& destination) {
        return trc("A timeline event titled \"%1\" already exists in %2. You can keep the existing event or continue "
                   "with a duplicate.")
            .arg(existing, destination);
    };
    t.batchConflictTail = trc(". You can keep the existing events for those conflicts or continue with duplicates.");
    return t;
}

// The selection is kept by id and is not pruned here. A selected record that a filter hides stops
// counting, and counts again once it is back in the list.
void ScopeTransferController::setVisibleRecords(std::vector<store::Record*> records)
{
    m_visible = std::move(records);
    emit changed();
}

// ---- one record --------------------------------------------------------------------------------

std::vector<ScopeTransferController::Action> ScopeTransferController::transferActions(const store::Record& record) const
{
    // Without a series in force there is neither a bible to send to nor sibling books to choose
    // from.
    if (!m_scope.currentSeriesId())
        return {};
    // A record outside the bible can only go up into it. Records already in the bible fall through
    // to the book destinations below.
    if (!m_scope.isInSeriesBible(m_adapter.seriesId(record))) {
        // An adapter may offer the bible on the strength of the id alone. Carrying the action out
        // still needs the series record, and resolveDestination() reports an error when there is
        // none.
        if (!m_scope.currentSeries() && !m_adapter.offersBibleOnSeriesIdAlone)
            return {};
        // An adapter that leaves this function empty adds no condition of its own.
        if (m_adapter.canSendToSeriesBible && !m_adapter.canSendToSeriesBible(m_scope))
            return {};
        return {{Mode::copy, DestinationKind::seriesBible}, {Mode::move, DestinationKind::seriesBible}};
    }
    // The document id alone decides that the current book is offered. Whether a manuscript was
    // found for it is checked later, in resolveDestination().
    if (m_scope.documentId())
        return {{Mode::copy, DestinationKind::currentBook}, {Mode::move, DestinationKind::currentBook}};
    // A series screen has no current book, so the user must pick one. The actions appear only if
    // at least one book of the series has a document id.
    if (!m_scope.pickableBooks().empty())
        return {{Mode::copy, DestinationKind::bookPicker}, {Mode::move, DestinationKind::bookPicker}};
    return {};
}

QString ScopeTransferController::actionLabel(const Action& action)
{
    const bool copy = action.mode == Mode::copy;
    switch (action.kind) {
    case DestinationKind::seriesBible: return copy ? trc("Copy to Series Bible") : trc("Move to Series Bible");
    case DestinationKind::currentBook: return copy ? trc("Copy to This Book") : trc("Move to This Book");
    case DestinationKind::bookPicker: return copy ? trc("Copy to Book...") : trc("Move to Book...");
    }
    return {};
}

QString ScopeTransferController::actionIcon(const Action& action)
{
    const bool copy = action.mode == Mode::copy;
    // The icon shows direction only: up for the bible, down for a book, whether that book is the
    // current one or a picked one.
    if (action.kind == DestinationKind::seriesBible)
        return copy ? QStringLiteral("arrow.up.doc") : QStringLiteral("arrow.up.right.square");
    return copy ? QStringLiteral("arrow.down.doc") : QStringLiteral("arrow.down.left.square");
}

QString ScopeTransferController::batchActionLabel(const Action& action)
{
    const bool copy = action.mode == Mode::copy;
    switch (action.kind) {
    case DestinationKind::seriesBible:
        return copy ? trc("Copy Selected to Series Bible") : trc("Move Selected to Series Bible");
    case DestinationKind::currentBook:
        return copy ? trc("Copy Selected to This Book") : trc("Move Selected to This Book");
    case DestinationKind::bookPicker: return copy ? trc("Copy Selected to Book...") : trc("Move Selected to Book...");
    }
    return {};
}

// Returns nothing only after fail() has recorded the reason, so callers just stop. The bookPicker
// kind must not reach this function, as it would be treated as the series bible; both begin
// functions branch off for it beforehand.
std::optional<ScopeTransferController::Destination> ScopeTransferController::resolveDestination(DestinationKind kind, bool batch)
{
    if (kind == DestinationKind::currentBook) {
        if (!m_scope.currentBook()) {
            // A batch uses its own wording when the texts provide one and otherwise shares the
            // message for a single record.
            fail(batch && !m_texts.batchNoCurrentBook.isEmpty() ? m_texts.batchNoCurrentBook : m_texts.noCurrentBook);
            return std::nullopt;
        }
        return Destination::manuscript(*m_scope.currentBook());
    }
    if (!m_scope.currentSeries()) {
        fail(trc("The current series could not be resolved."));
        return std::nullopt;
    }
    return Destination::seriesBible(*m_scope.currentSeries());
}

// The message stays until clearError() or the next failure replaces it. Pending requests are not
// touched here, so a caller that wants them gone clears them itself.
void ScopeTransferController::fail(const QString& message)
{
    m_error = message;
    emit changed();
}

void ScopeTransferController::beginTransfer(store::Record& record, const Action& action)
{
    if (action.kind == DestinationKind::bookPicker) {
        // The request stores a pointer to the record, which must therefore stay alive until a book
        // is picked or the request is cleared.
        m_pendingBook = SingleRequest{&record, action.mode};
        emit changed();
        return;
    }
    if (const auto destination = resolveDestination(action.kind, false))
        prepareTransfer(record, action.mode, *destination);
}

// Both lists have the same order; the longer one also holds books without a document id.
std::vector<Manuscript*> ScopeTransferController::pickerBooks() const
{
    return m_adapter.pickersListEveryBook ? m_scope.seriesManuscripts() : m_scope.pickableBooks();
}

void ScopeTransferController::pickBook(Manuscript& book)
{
    // A pick that arrives after the request was cleared is ignored without an error.
    if (!m_pendingBook)
        return;
    // Copied out because prepareTransfer() clears m_pendingBook before it does anything else.
    const SingleRequest request = *m_pendingBook;
    prepareTransfer(*request.record, request.mode, Destination::manuscript(book));
}

void ScopeTransferController::prepareTransfer(store::Record& record, Mode mode, const Destination& destination)
{
    // Cleared before the preview, so the picker request is finished even when the preview fails,
    // and the user starts again from the action.
    m_pendingBook.reset();
    const auto preview = m_adapter.preview(record, mode, destination);
    if (!preview) {
        fail(preview.error().description());
        return;
    }
    if (preview->conflict) {
        const Conflict& conflict = *preview->conflict;
        // Everything applyTransfer() needs is stored here, since the user's answer comes in a
        // later call. The transfer itself has not been started at this point.
        m_pendingConflict = ConflictState{&record,
                                          mode,
                                          destination,
                                          *preview,
                                          m_texts.conflictMessage(conflict.existingLabel, conflict.destinationLabel),
                                          mode == Mode::move ? trc("Move Anyway") : trc("Create Duplicate")};
        emit changed();
        return;
    }
    // A transfer without a conflict passes through the same field, so applyTransfer() has one
    // source of input. No signal is sent between setting and clearing it, so listeners are not
    // told of a conflict with an empty message.
    m_pendingConflict = ConflictState{&record, mode, destination, *preview, {}, {}};
    applyTransfer(Resolution::createDuplicate);
}

void ScopeTransferController::applyTransfer(Resolution resolution)
{
    if (!m_pendingConflict)
        return;
    // The state is copied and cleared before the transfer runs. A failure thus leaves no conflict
    // pending, and a repeated call returns at the check above.
    const ConflictState state = *m_pendingConflict;
    m_pendingConflict.reset();
    const auto done = m_adapter.transfer(*state.record, state.mode, state.destination, resolution);
    if (!done) {
        fail(done.error().description());
        return;
    }
    // The controller's own state is announced first, then the transfer. A failed single transfer
    // returns earlier and sends only changed().
    emit changed();
    emit transferred();
}

QString ScopeTransferController::pendingConflictTitle() const
{
    // A pending state alone is not enough, because one built from a clear preview carries no
    // conflict to take a label from.
    if (m_pendingConflict && m_pendingConflict->preview.conflict)
        return trc("%1 Already Exists").arg(m_pendingConflict->preview.conflict->existingLabel);
    return trc("Conflict Detected");
}

QString ScopeTransferController::pendingBookDestinationTitle() const
{
    if (!m_pendingBook)
        return trc("Choose a Book");
    return m_pendingBook->mode == Mode::move ? trc("Move to Book") : trc("Copy to Book");
}

// ---- batches -----------------------------------------------------------------------------------

void ScopeTransferController::startBatchSelection()
{
    // A controller limited to single transfers ignores the request and sends no signal.
    if (m_singleOnly)
        return;
    m_isBatchSelecting = true;
    emit changed();
}

// Drops the selection together with every pending batch step, so a later batch starts empty. The
// error and any pending single transfer are left alone.
void ScopeTransferController::endBatchSelection()
{
    m_isBatchSelecting = false;
    m_selectedIds.clear();
    m_showingBatchActions = false;
    m_pendingBatchBook.reset();
    m_pendingBatchConflict.reset();
    emit changed();
}

void ScopeTransferController::toggleSelection(const QString& id)
{
    // remove() reports whether the id was present, so one call both deselects and tells whether to
    // insert: the first toggle of an id adds it, the second takes it out.
    if (!m_selectedIds.remove(id))
        m_selectedIds.insert(id);
    emit changed();
}

std::vector<store::Record*> ScopeTransferController::selectedRecords() const
{
    // Built by walking the visible list, so the result follows the order on screen and not the
    // order of selection. Ids of hidden or deleted records stay in m_selectedIds but yield nothing
    // here.
    std::vector<store::Record*> records;
    for (store::Record* record : m_visible)
        if (!record->isDeleted() && m_selectedIds.contains(record->id()))
            records.push_back(record);
    return records;
}

std::vector<ScopeTransferController::Action> ScopeTransferController::batchTransferActions() const
{
    const auto records = selectedRecords();
    if (records.empty())
        return {};
    // Starts from the first record's actions and strikes out those another record lacks. On a
    // screen with a document, a bible record offers only the current book and a book record only
    // the bible, so selecting both leaves no action.
    std::vector<Action> common = transferActions(*records.front());
    for (std::size_t i = 1; i < records.size() && !common.empty(); ++i) {
        const auto mine = transferActions(*records[i]);
        std::erase_if(common, [&mine](const Action& a) { return std::find(mine.begin(), mine.end(), a) == mine.end(); });
    }
    std::stable_sort(common.begin(), common.end(), [](const Action& a, const Action& b) {
        if (a.kind != b.kind)
            return kindOrder(a.kind) < kindOrder(b.kind);
        // Equal actions must compare false both ways for the sort to be valid, hence the test of
        // both modes instead of copy alone.
        return a.mode == Mode::copy && b.mode == Mode::move;
    });
    return common;
}

QString ScopeTransferController::batchBarText() const
{
    if (!m_isBatchSelecting)
        return m_texts.batchHint;
    // Counts the records that would be transferred, not the stored ids: with three ids selected
    // and one of them filtered out, the bar reads "2 selected".
    const auto count = selectedRecords().size();
    return count ? trc("%1 selected").arg(count) : m_texts.selectPrompt;
}

bool ScopeTransferController::batchBarWarns() const
{
    // An empty selection is no reason to warn; the bar then shows the prompt. The warning is for
    // selected records that have no action in common.
    return m_isBatchSelecting && !selectedRecords().empty() && batchTransferActions().empty();
}

bool ScopeTransferController::canTransferSelected() const
{
    return !selectedRecords().empty() && !batchTransferActions().empty();
}

void ScopeTransferController::requestBatchActions()
{
    m_showingBatchActions = true;
    emit changed();
}

QString ScopeTransferController::batchActionsTitle() const
{
    // An empty selection gets the plural title as well.
    return selectedRecords().size() == 1 ? m_texts.batchActionsTitleOne : m_texts.batchActionsTitleMany;
}

QString ScopeTransferController::batchActionsMessage() const
{
    // No selection and no common action lead to the same message, as both leave the action list
    // empty.
    return batchTransferActions().empty() ? m_texts.batchActionsEmptyMessage : m_texts.batchActionsMessage;
}

void ScopeTransferController::beginBatchTransfer(const Action& action)
{
    // No signal is sent at this point because each path below ends in one, either directly,
    // through fail() or through the batch steps.
    m_showingBatchActions = false;
    if (action.kind == DestinationKind::bookPicker) {
        m_pendingBatchBook = action;
        emit changed();
        return;
    }
    if (const auto destination = resolveDestination(action.kind, true))
        prepareBatchTransfer(*destination, action.mode);
}

// The mode is passed when the destination followed directly from the action. It is left out after
// a book was picked, in which case the mode remembered with that pending action applies.
void ScopeTransferController::prepareBatchTransfer(const Destination& destination, std::optional<Mode> mode)
{
    if (!mode) {
        if (!m_pendingBatchBook) {
            fail(trc("The batch transfer request could not be resolved."));
            return;
        }
        // Must be read before the reset below discards the pending action.
        mode = m_pendingBatchBook->mode;
    }
    m_pendingBatchBook.reset();
    m_showingBatchActions = false;
    // The selection is read again here, so records that were hidden or deleted while the book
    // picker was open drop out.
    const auto records = selectedRecords();
    if (records.empty()) {
        fail(m_texts.emptySelection);
        return;
    }
    std::vector<Conflict> conflicts;
    // Every record is previewed before the first one is transferred, so a failing preview ends the
    // batch with no transfer begun.
    for (store::Record* record : records) {
        const auto preview = m_adapter.preview(*record, *mode, destination);
        if (!preview) {
            fail(preview.error().description());
            return;
        }
        if (preview->conflict)
            conflicts.push_back(*preview->conflict);
    }
    // Holds the whole batch, not just the conflicting records. With five selected and two in
    // conflict, conflictCount is 2 and the later resolution is passed along with all five. Later
    // changes to the selection do not affect this list.
    BatchConflictState state{records, *mode, destination, int(conflicts.size()), {}, {}};
    if (!conflicts.empty()) {
        // All previews were made for one destination, so the label of the first conflict serves
        // for the message.
        state.message = batchConflictMessage(conflicts, conflicts.front().destinationLabel);
        state.proceedButtonTitle = *mode == Mode::move ? trc("Move Anyway") : trc("Create Duplicates");
        m_pendingBatchConflict = std::move(state);
        emit changed();
        return;
    }
    m_pendingBatchConflict = std::move(state);
    // As with a single record, a batch without conflicts goes straight on and the pending state is
    // used up before any signal is sent.
    applyBatchTransfer(Resolution::createDuplicate);
}

void ScopeTransferController::applyBatchTransfer(Resolution resolution)
{
    if (!m_pendingBatchConflict)
        return;
    const BatchConflictState state = *m_pendingBatchConflict;
    // Cleared before the transfer, so neither a failure nor a second call can apply the same batch
    // again.
    m_pendingBatchConflict.reset();
    if (!state.records.empty()) {
        // One transfer and one save per record; a failure stops there and keeps the selection.
        const auto done = m_adapter.transferAll(state.records, state.mode, state.destination, resolution);
        if (!done) {
            fail(done.error().description());
            // The records before the failure were transferred and saved: the lists show them
            // where they are now.
            emit transferred();
            return;
        }
    }
    // Leaving batch mode sends changed() before listeners hear of the transfer, so they find the
    // selection already empty.
    endBatchSelection();
    emit transferred();
}

// Names at most three records and counts the rest. Conflicts A, B, C and D bound for X read: "A",
// "B", "C" and 1 more already exist in X, followed by the tail from the texts.
QString ScopeTransferController::batchConflictMessage(const std::vector<Conflict>& conflicts,
                                                      const QString& destination) const
{
    QStringList names;
    for (std::size_t i = 0; i < conflicts.size() && i < 3; ++i)
        names << QStringLiteral("\"%1\"").arg(conflicts[i].existingLabel);
    QString message = names.join(QStringLiteral(", "));
    // The test also guards the subtraction, which is unsigned and would wrap around for fewer than
    // three conflicts.
    if (conflicts.size() > 3)
        message += trc(" and %1 more").arg(conflicts.size() - 3);
    // Only this piece goes through arg(), so a percent marker inside a record's name stays as
    // written.
    message += trc(" already exist in %1").arg(destination);
    return message + m_texts.batchConflictTail;
}

QString ScopeTransferController::pendingBatchConflictTitle() const
{
    if (!m_pendingBatchConflict)
        return trc("Conflicts Detected");
    // The count is of conflicting records, not of the batch. One has its own string because the
    // general one is worded in the plural.
    if (m_pendingBatchConflict->conflictCount == 1)
        return trc("1 Conflict Detected");
    return trc("%1 Conflicts Detected").arg(m_pendingBatchConflict->conflictCount);
}

QString ScopeTransferController::pendingBatchBookDestinationTitle() const
{
    if (!m_pendingBatchBook)
        return trc("Choose a Book");
    return m_pendingBatchBook->mode == Mode::move ? trc("Move to Book") : trc("Copy to Book");
}

// Cancels the picker request. Like the other clear functions, it sends changed() even when nothing
// was pending.
void ScopeTransferController::clearPendingBookDestination()
{
    m_pendingBook.reset();
    emit changed();
}
// Abandons the transfer: the stored request is dropped without the adapter's transfer being
// called.
void ScopeTransferController::clearPendingConflict()
{
    m_pendingConflict.reset();
    emit changed();
}
void ScopeTransferController::clearBatchActions()
{
    m_showingBatchActions = false;
    emit changed();
}
void ScopeTransferController::clearPendingBatchBookAction()
{
    m_pendingBatchBook.reset();
    emit changed();
}
// Batch mode and the selection survive, so the user can choose another action for the same
// records.
void ScopeTransferController::clearPendingBatchConflict()
{
    m_pendingBatchConflict.reset();
    emit changed();
}
void ScopeTransferController::clearError()
{
    m_error.reset();
    emit changed();
}

// ---- adapters ----------------------------------------------------------------------------------

namespace {

// Builds the adapter functions for one record type. The casts are unchecked, so the controller may
// be given only records of type T, and the context is captured by reference and must outlive the
// adapter.
template <class T>
ScopeTransferController::RecordAdapter adapterFor(store::ModelContext& context)
{
    using C = ScopeTransferController;
    C::RecordAdapter adapter;
    adapter.documentId = [](const store::Record& r) { return static_cast<const T&>(r).documentId(); };
    // The id is read through the series link, so a record without a link counts as outside the
    // bible.
    adapter.seriesId = [](const store::Record& r) -> std::optional<QString> {
        const auto* series = static_cast<const T&>(r).series();
        return series ? std::optional<QString>(series->id()) : std::nullopt;
    };
    adapter.preview = [&context](store::Record& r, C::Mode mode, const C::Destination& to) {
        return story::ScopeTransferService(context).previewTransfer(static_cast<T&>(r), mode, to);
    };
    // The return type is spelled out because the two return statements have different forms. Only
    // success or the error is passed on to the controller.
    adapter.transfer = [&context](store::Record& r, C::Mode mode, const C::Destination& to,
                                  C::Resolution resolution) -> C::Result<void> {
        const auto done = story::ScopeTransferService(context).transfer(static_cast<T&>(r), mode, to, resolution);
        if (!done)
            return Unexpected(done.error());
        return {};
    };
    adapter.transferAll = [&context](const std::vector<store::Record*>& records, C::Mode mode,
                                     const C::Destination& to, C::Resolution resolution) -> C::Result<void> {
        // The service takes pointers of the concrete type, so the list is rebuilt in the same
        // order. One call covers the batch, so the service decides how far it gets before an
        // error.
        std::vector<T*> typed;
        typed.reserve(records.size());
        for (store::Record* r : records)
            typed.push_back(static_cast<T*>(r));
        const auto done = story::ScopeTransferService(context).transferAll(typed, mode, to, resolution);
        if (!done)
            return Unexpected(done.error());
        return {};
    };
    return adapter;
}

} // namespace

ScopeTransferController::RecordAdapter StoryTransferAdapters::profiles(store::ModelContext& context)
{
    return adapterFor<EntityProfile>(context);
}

// The extra condition applies even to an adapter with offersBibleOnSeriesIdAlone set, because
// transferActions() checks the two separately.
ScopeTransferController::RecordAdapter StoryTransferAdapters::relationships(store::ModelContext& context)
{
    auto adapter = adapterFor<EntityRelationship>(context);
    // A record goes into the bible only when the series record itself is known.
    adapter.canSendToSeriesBible = [](const ScopeContext& scope) { return scope.currentSeries() != nullptr; };
    return adapter;
}

template <class T>
ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding(store::ModelContext& context)
{
    return adapterFor<T>(context);
}

// The template's body is defined in this source file, so other sources can link only to the types
// listed here. A new worldbuilding type needs its header included above and a line in this list.
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<WorldSetting>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<MagicSystem>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<Culture>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<Religion>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<Faction>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<GeographicRegion>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<HistoricalEra>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<Technology>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<WorldLore>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<Species>(store::ModelContext&);
template ScopeTransferController::RecordAdapter StoryTransferAdapters::worldbuilding<Language>(store::ModelContext&);

// Timeline events use the general adapter unchanged, without the additional bible condition that
// relationships have.
ScopeTransferController::RecordAdapter StoryTransferAdapters::timelineEvents(store::ModelContext& context)
{
    return adapterFor<TimelineEvent>(context);
}

} // namespace mirefell
