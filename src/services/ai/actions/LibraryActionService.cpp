/*
 * Carries out the library changes and openings an assistant proposed, once the author has reviewed
 * them. apply takes a new snapshot, compares its fingerprint with the reviewed one, checks the
 * name, and passes the action to the helper for its kind. The helpers resolve items in the
 * snapshot, which holds plain values, and then change the live store records or go through
 * DocumentManager. For documents the library comes first and ManuscriptLinkingService then brings
 * the book record into line. The two opening kinds go through openReviewed instead, which leaves
 * the opening itself to a callback.
 */
#include "services/ai/actions/LibraryActionService.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/text/WordCount.h"
#include "services/ai/actions/LibraryActionInstructions.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "services/story/ManuscriptLinkingService.h"

#include <QStringList>
#include <QUuid>

namespace mirefell::ai {

namespace {

using Kind = LibraryAction::Kind;
using story::ManuscriptLinkingService;

// Counted in characters as textStats counts them, after trimming: a name of 512 passes and one of
// 513 is refused.
constexpr qint64 maximumNameLength = 512;

QString quoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// Puts any of the four error types into the failure's variant, so a call site need not name the
// alternative. An error that is already a LibraryActionFailure is passed on without it.
template <class E>
LibraryActionFailure fail(E error)
{
    return {std::move(error)};
}

// The series a created or moved document goes to: none (standalone), the resolved series, or a
// failure.
Expected<WritingSeries*, LibraryActionFailure> destinationSeries(const LibraryAction& action,
                                                                 const LibraryActionSnapshot& snapshot,
                                                                 const std::vector<WritingSeries*>& series)
{
    // Success with a null pointer means standalone, which callers must tell apart from a failure.
    // The cast gives the null the pointer type that Expected holds.
    if (!action.seriesID && !action.seriesTitle)
        return static_cast<WritingSeries*>(nullptr);
    // A series that was named but cannot be resolved is a failure and does not fall back to
    // standalone.
    const auto item = snapshot.resolve(action.seriesID, action.seriesTitle, true);
    if (!item)
        return Unexpected(fail(LibraryActionError::chooseTarget));
    for (WritingSeries* s : series)
        if (s->id() == item->id)
            return s;
    // The snapshot knows the series but the fetched records do not hold it.
    return Unexpected(fail(LibraryActionError::chooseSeries));
}

// Every step below that changes the library saves what it changed before the next one runs. A
// failure after a change leaves that change in place; the reviewed fingerprint covers what the
// action touches (and, for a creation, every item of the new name), so applying the same action
// again is refused as stale and the author reviews it as the library now reads.

LibraryActionService::ApplyResult createDocument(const LibraryAction& action, const QString& name,
                                                 const LibraryActionSnapshot& snapshot,
                                                 const std::vector<WritingSeries*>& series, DocumentManager& library,
                                                 store::ModelContext& context)
{
    // Settled before anything is stored, so an unknown series does not leave a new document
    // behind.
    const auto destination = destinationSeries(action, snapshot, series);
    if (!destination)
        return Unexpected(destination.error());
    // The id comes with the action and is not made here, so a second attempt can recognise the
    // document of the first. Text that is not a UUID gives a null id and is refused.
    const QUuid id(action.createdID);
    if (id.isNull())
        return Unexpected(fail(LibraryActionError::invalidResponse));

    std::optional<WritingDocument> document;
    for (const WritingDocument& existing : library.documentCatalog())
        if (existing.id == id) {
            document = existing; // an earlier attempt created it
            break;
        }
    // When the document is already there, its title and content stay as they are and only the
    // linking below is done.
    if (!document) {
        WritingDocument made;
        made.id = id;
        made.title = name;
        made.lastModified = QDateTime::currentDateTimeUtc();
        made.content = AttributedString(action.content.value_or(QString()));
        made.wasImportedFromDocX = false;
        made.needsInitialSave = false;
        made.originalFormat = DocumentFormat::rtf;
        made.originalFileBookmark.reset();
        made.originalFileURL.reset();
        // Converting comes before storing, so content that cannot be written as RTF leaves the
        // library unchanged.
        const auto rtf = made.serializeContent();
        if (!rtf)
            return Unexpected(fail(rtf.error()));
        auto result = library.storeImportedDocument(made, *rtf);
        if (!result)
            return Unexpected(fail(result.error()));
        // The linking below works with the document as the library returned it, not with the one
        // built here.
        document = std::move(*result);
    }

    // Both ways give the document its book record; attach also puts it into the series. A failure
    // here leaves the stored document in the library.
    const auto linked = *destination ? ManuscriptLinkingService::attach(*document, **destination, context)
                                     : ManuscriptLinkingService::ensureManuscriptExists(*document, context);
    if (!linked)
        return Unexpected(fail(linked.error()));
    return QStringLiteral("Created document ") + quoted(document->title) + QStringLiteral(".");
}

LibraryActionService::ApplyResult createSeries(const LibraryAction& action, const QString& name,
                                               const std::vector<WritingSeries*>& series, store::ModelContext& context)
{
    // An attempt that already made this series counts as a success, and no second series with the
    // same id is created. The existing title is not compared with the name.
    for (WritingSeries* s : series)
        if (s->id() == action.createdID)
            return QStringLiteral("Series already created.");
    auto* made = context.create<WritingSeries>(name);
    // Replaces the record's id with the action's before the save, which is what lets the check
    // above find the series later.
    made->id = action.createdID;
    if (const auto saved = context.save(); !saved)
        return Unexpected(fail(saved.error()));
    return QStringLiteral("Created series ") + quoted(name) + QStringLiteral(".");
}

LibraryActionService::ApplyResult renameSeries(const LibraryAction& action, const QString& name,
                                               const LibraryActionSnapshot& snapshot,
                                               const std::vector<WritingSeries*>& series, store::ModelContext& context)
{
    const auto item = snapshot.resolve(action.targetID, action.targetTitle, true);
    if (!item)
        return Unexpected(fail(LibraryActionError::chooseTarget));
    // The snapshot item is only a copy of values, so the record to change has to be found again by
    // its id.
    WritingSeries* target = nullptr;
    for (WritingSeries* s : series)
        if (s->id() == item->id)
            target = s;
    if (!target)
        return Unexpected(fail(LibraryActionError::chooseTarget));
    target->title = name;
    target->updatedAt = QDateTime::currentDateTimeUtc();
    if (const auto saved = context.save(); !saved)
        return Unexpected(fail(saved.error()));
    return QStringLiteral("Renamed series to ") + quoted(name) + QStringLiteral(".");
}

// The target document of a rename, move or reorder, ready for opening and not under restore.
Expected<WritingDocument, LibraryActionFailure> targetDocument(const LibraryAction& action,
                                                               const LibraryActionSnapshot& snapshot,
                                                               DocumentManager& library)
{
    const auto item = snapshot.resolve(action.targetID, action.targetTitle, false);
    if (!item)
        return Unexpected(fail(LibraryActionError::chooseTarget));
    // Asks the library for the document itself, since the snapshot item carries no content. The
    // item can be listed and still not be available for opening.
    auto document = library.documentForWorkspaceOpening(item->id);
    if (!document)
        return Unexpected(fail(LibraryActionError::unavailable));
    // This asks about the one document; apply has already refused if a revision is being restored.
    if (library.isRestoreInProgress(document->id))
        return Unexpected(fail(LibraryActionError::unavailable));
    return std::move(*document);
}

LibraryActionService::ApplyResult renameDocument(const WritingDocument& document, const QString& name,
                                                 DocumentManager& library, store::ModelContext& context)
{
    // No result is taken from this call, so the catalog is read again below to learn whether the
    // rename took place.
    library.renameDocument(document, name);
    std::optional<WritingDocument> renamed;
    for (const WritingDocument& entry : library.documentCatalog())
        if (entry.id == document.id)
            renamed = entry;
    // The title must match exactly. If the library kept the old name or changed the new one, the
    // action fails before the book record is touched.
    if (!renamed || renamed->title != name)
        return Unexpected(fail(LibraryActionError::unavailable));
    // Uses the entry read back from the catalog, because the document passed in still holds the
    // old title.
    if (const auto synced = ManuscriptLinkingService::syncLinkedManuscriptMetadata(*renamed, context); !synced)
        return Unexpected(fail(synced.error()));
    return QStringLiteral("Renamed document to ") + quoted(name) + QStringLiteral(".");
}

LibraryActionService::ApplyResult reorderDocument(const LibraryAction& action, const WritingDocument& document,
                                                  store::ModelContext& context)
{
    // The book record is made (or refreshed) before the position is checked, and stays.
    const auto manuscript = ManuscriptLinkingService::ensureManuscriptExists(document, context);
    if (!manuscript)
        return Unexpected(fail(manuscript.error()));
    WritingSeries* series = (*manuscript)->series();
    const auto position = action.position;
    // A book outside a series gives a count of 0, so no position is valid for it. In a series the
    // count is at least 1.
    const qint64 count = series ? std::max<qint64>(qint64(series->orderedManuscripts().size()), 1) : 0;
    if (!series || !position || *position < 1 || *position > count)
        return Unexpected(fail(LibraryActionError::invalidPosition));
    // The author counts from one and move from zero: in a series of three books, positions 1 to 3
    // are accepted and 3 is passed on as 2.
    if (const auto moved = ManuscriptLinkingService::move(**manuscript, *series, *position - 1, context); !moved)
        return Unexpected(fail(moved.error()));
    return QStringLiteral("Moved ") + quoted(document.title) + QStringLiteral(" to position ")
        + QString::number(*position) + QStringLiteral(".");
}

LibraryActionService::ApplyResult moveDocument(const LibraryAction& action, const WritingDocument& document,
                                               const LibraryActionSnapshot& snapshot,
                                               const std::vector<WritingSeries*>& series, store::ModelContext& context)
{
    // The book record is made (or refreshed) before the destination is checked, and stays.
    const auto manuscript = ManuscriptLinkingService::ensureManuscriptExists(document, context);
    if (!manuscript)
        return Unexpected(fail(manuscript.error()));
    const auto destination = destinationSeries(action, snapshot, series);
    if (!destination)
        return Unexpected(destination.error());
    WritingSeries* target = *destination;
    Manuscript& book = **manuscript;
    // Leaves the present series when the book goes elsewhere or becomes standalone. Moving from
    // one series to another is a removal followed by an attach, so if the attach fails the book
    // has already left the first. A book already in the target series skips this step.
    if (WritingSeries* current = book.series(); current && (!target || current->id() != target->id())) {
        if (const auto removed = ManuscriptLinkingService::remove(book, *current, context); !removed)
            return Unexpected(fail(removed.error()));
    }
    // Also the answer for a book that was in no series to begin with.
    if (!target)
        return quoted(document.title) + QStringLiteral(" is now standalone.");
    // Not entered when the book is already in the target series, so its place there is kept.
    if (book.series() != target) {
        // The number was a place in another series, so it is cleared before attach gives the book
        // its new series.
        book.seriesOrder = std::nullopt;
        if (const auto attached = ManuscriptLinkingService::attach(document, *target, context); !attached)
            return Unexpected(fail(attached.error()));
    }
    return QStringLiteral("Moved ") + quoted(document.title) + QStringLiteral(" into ") + quoted(target->title())
        + QStringLiteral(".");
}

} // namespace

std::optional<LibraryActionError> LibraryActionFailure::actionError() const
{
    if (const auto* error = std::get_if<LibraryActionError>(&cause))
        return *error;
    return std::nullopt;
}

// The action's own errors get their text from a free function, the other types from their own
// description method. A type added to the variant needs such a method, or this does not compile.
QString LibraryActionFailure::description() const
{
    return std::visit(
        [](const auto& error) -> QString {
            using E = std::decay_t<decltype(error)>;
            if constexpr (std::is_same_v<E, LibraryActionError>)
                return errorDescription(error);
            else
                return error.description();
        },
        cause);
}

const QString& LibraryActionService::instructions()
{
    // Built once, on the first call. The lines are read as UTF-8 because some hold curly quotes,
    // and joined without a line feed after the last one.
    static const QString text = [] {
        QStringList lines;
        for (const char* line : prompts::libraryInstructionLines)
            lines.append(QString::fromUtf8(line));
        return lines.join(QLatin1Char('\n'));
    }();
    return text;
}

// The result holds copies of ids, titles and orders, with no pointers into the store, so it can be
// kept and compared after the records change. If either fetch fails, no partial snapshot is
// returned.
Expected<LibraryActionSnapshot, store::StoreError> LibraryActionService::snapshot(const DocumentManager& library,
                                                                                 store::ModelContext& context)
{
    const auto series = context.fetch<WritingSeries>();
    if (!series)
        return Unexpected(series.error());
    const auto manuscripts = context.fetch<Manuscript>();
    if (!manuscripts)
        return Unexpected(manuscripts.error());

    LibraryActionSnapshot snapshot;
    // A series belongs to no other series and has no order, so its last three fields are empty.
    for (const WritingSeries* s : *series)
        snapshot.items.push_back({s->id(), s->title(), true, std::nullopt, std::nullopt, std::nullopt});
    // The library leaves documents deleted here or in the cloud folder out of its catalog.
    const DocumentLibraryCatalog catalog = library.buildLibraryCatalog(*manuscripts, *series).sidebarOrdered();
    for (const LibraryDocumentItem& book : catalog.allBooks()) {
        LibraryActionSnapshot::Item item;
        item.id = book.documentId();
        item.title = book.title();
        item.isSeries = false;
        // The linked series record comes first; without one, the id noted on the book record is
        // used. In that case the item has a series id but no series title.
        if (book.series)
            item.seriesID = book.series->id();
        else if (book.manuscript)
            item.seriesID = book.manuscript->seriesId();
        if (book.series)
            item.seriesTitle = book.series->title();
        if (book.manuscript)
            item.order = book.manuscript->seriesOrder();
        snapshot.items.push_back(std::move(item));
    }
    return snapshot;
}

// The order of the checks matters: state and restore first, then the fingerprint, then the name.
// Nothing in the library is changed until all of them have passed.
LibraryActionService::ApplyResult LibraryActionService::apply(const LibraryAction& action, DocumentManager& library,
                                                              store::ModelContext& context)
{
    if (action.state != LibraryAction::State::pending || action.version != 1)
        return Unexpected(fail(LibraryActionError::invalidResponse));
    if (library.isRestoringRevision())
        return Unexpected(fail(LibraryActionError::readOnly));
    // Taken now and not handed in by the caller, so the comparison is with the library as it
    // stands at this moment.
    const auto fresh = snapshot(library, context);
    if (!fresh)
        return Unexpected(fail(fresh.error()));
    // An action that was not reviewed has no fingerprint and is refused in the same way as one
    // whose part of the library has changed.
    if (!action.reviewedFingerprint || *action.reviewedFingerprint != fresh->fingerprint(action))
        return Unexpected(fail(LibraryActionError::staleReview));

    const QString name = action.title.value_or(QString()).trimmed();
    // Moves and reorders need no title, so an empty one is an error just for these four kinds.
    const bool named = action.kind == Kind::createDocument || action.kind == Kind::createSeries
        || action.kind == Kind::renameDocument || action.kind == Kind::renameSeries;
    if (named && (name.isEmpty() || wordcount::textStats(name).characterCount > maximumNameLength))
        return Unexpected(fail(LibraryActionError::missingTitle));

    // Fetched again because the helpers need the records themselves and the snapshot keeps only
    // values.
    const auto series = context.fetch<WritingSeries>();
    if (!series)
        return Unexpected(fail(series.error()));

    switch (action.kind) {
    case Kind::openDocument:
    case Kind::openSeries:
        return Unexpected(fail(LibraryActionError::invalidResponse));
    case Kind::createDocument:
        return createDocument(action, name, *fresh, *series, library, context);
    case Kind::createSeries:
        return createSeries(action, name, *series, context);
    case Kind::renameSeries:
        return renameSeries(action, name, *fresh, *series, context);
    // These three kinds work on an existing document, so they leave the switch and share the
    // lookup below.
    case Kind::renameDocument:
    case Kind::moveDocument:
    case Kind::reorderDocument:
        break;
    }
    const auto document = targetDocument(action, *fresh, library);
    if (!document)
        return Unexpected(document.error());
    if (action.kind == Kind::renameDocument)
        return renameDocument(*document, name, library, context);
    if (action.kind == Kind::reorderDocument)
        return reorderDocument(action, *document, context);
    return moveDocument(action, *document, *fresh, *series, context);
}

// The action, snapshot and opener are taken by value because the coroutine can be suspended while
// the item opens, when the caller's own objects may be gone.
QCoro::Task<Expected<LibraryAction, LibraryActionError>> LibraryActionService::openReviewed(
    LibraryAction action, LibraryActionSnapshot snapshot, Opener opener)
{
    const bool opening = action.kind == Kind::openDocument || action.kind == Kind::openSeries;
    // The comparison is with the snapshot the caller passed in; unlike apply, this takes no new
    // one. Kinds that change the library are refused here too.
    if (action.state != LibraryAction::State::pending || !opening || !action.reviewedFingerprint
        || *action.reviewedFingerprint != snapshot.fingerprint(action))
        co_return Unexpected(LibraryActionError::staleReview);
    const auto item = snapshot.resolve(action.targetID, action.targetTitle, action.kind == Kind::openSeries);
    if (!item)
        co_return Unexpected(LibraryActionError::chooseTarget);
    // An empty opener counts as not opened, since calling an empty std::function would throw.
    const bool opened = opener ? co_await opener(action.kind, item->id) : false;
    if (!opened)
        co_return Unexpected(LibraryActionError::unavailable);
    // Set on the coroutine's own copy and only after opening succeeded; the caller's action stays
    // pending until it takes over the returned one.
    action.state = LibraryAction::State::applied;
    action.outcome = QStringLiteral("Opened ") + quoted(item->title) + QStringLiteral(".");
    co_return action;
}

} // namespace mirefell::ai
