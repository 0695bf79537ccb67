#include "services/ai/actions/LibraryActionService.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/text/WordCount.h"
#include "services/ai/actions/LibraryActionInstructions.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "services/story/ManuscriptLinkingService.h"
#include "services/story/StoreRollback.h"

#include <QStringList>
#include <QUuid>

namespace mirefell::ai {

namespace {

using Kind = LibraryAction::Kind;
using story::ManuscriptLinkingService;
using story::StoreRollback;

constexpr qint64 maximumNameLength = 512;

QString quoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

LibraryActionFailure fail(LibraryActionError error)
{
    return {error, std::nullopt};
}

template <class E>
LibraryActionFailure fail(E error, std::optional<QString> completed = std::nullopt)
{
    return {std::move(error), std::move(completed)};
}

// The series a created or moved document goes to: none (standalone), the resolved series, or a
// failure.
Expected<WritingSeries*, LibraryActionFailure> destinationSeries(const LibraryAction& action,
                                                                 const LibraryActionSnapshot& snapshot,
                                                                 const std::vector<WritingSeries*>& series)
{
    if (!action.seriesID && !action.seriesTitle)
        return static_cast<WritingSeries*>(nullptr);
    const auto item = snapshot.resolve(action.seriesID, action.seriesTitle, true);
    if (!item)
        return Unexpected(fail(LibraryActionError::chooseTarget));
    for (WritingSeries* s : series)
        if (s->id() == item->id)
            return s;
    return Unexpected(fail(LibraryActionError::chooseSeries));
}

// Remembers the records a linking step may change: the document's manuscript and the books and
// series around it.
void keepSeries(StoreRollback& rollback, WritingSeries* series)
{
    if (!series)
        return;
    rollback.keep(series);
    rollback.keepAll(series->manuscripts());
}

Expected<Manuscript*, store::StoreError> keepManuscriptOf(StoreRollback& rollback, const WritingDocument& document,
                                                          store::ModelContext& context)
{
    const auto found = ManuscriptLinkingService::manuscript(ManuscriptLinkingService::documentKey(document), context);
    if (!found)
        return Unexpected(found.error());
    if (*found) {
        rollback.keep(*found);
        keepSeries(rollback, (*found)->series());
    }
    return *found;
}

// Runs linking steps that leave their saves to us, then writes them in one save; any failure
// puts the records back.
template <class Steps>
Expected<void, store::StoreError> inOneSave(StoreRollback& rollback, store::ModelContext& context, Steps&& steps)
{
    const auto done = steps();
    if (!done) {
        rollback.rollback();
        return Unexpected(done.error());
    }
    (void)context;
    return rollback.save();
}

// The manuscript record the linking service just created is not known to the rollback yet.
void keepCreatedManuscript(StoreRollback& rollback, Manuscript* before, Manuscript* after)
{
    if (after && after != before)
        rollback.inserted(after);
}

// The document's book record, created when it has none, and known to the rollback either way;
// a failure to create it has put the records back.
Expected<Manuscript*, store::StoreError> keptManuscriptFor(StoreRollback& rollback, const WritingDocument& document,
                                                           store::ModelContext& context)
{
    const auto before = keepManuscriptOf(rollback, document, context);
    if (!before)
        return Unexpected(before.error());
    const auto manuscript = ManuscriptLinkingService::ensureManuscriptExists(document, context, false);
    if (!manuscript) {
        rollback.rollback();
        return Unexpected(manuscript.error());
    }
    keepCreatedManuscript(rollback, *before, *manuscript);
    return *manuscript;
}

LibraryActionService::ApplyResult createDocument(const LibraryAction& action, const QString& name,
                                                 const LibraryActionSnapshot& snapshot,
                                                 const std::vector<WritingSeries*>& series, DocumentManager& library,
                                                 store::ModelContext& context)
{
    const auto destination = destinationSeries(action, snapshot, series);
    if (!destination)
        return Unexpected(destination.error());
    const QUuid id(action.createdID);
    if (id.isNull())
        return Unexpected(fail(LibraryActionError::invalidResponse));

    std::optional<WritingDocument> document;
    bool stored = false;
    for (const WritingDocument& existing : library.documentCatalog())
        if (existing.id == id) {
            document = existing; // an earlier attempt created it
            break;
        }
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
        const auto rtf = made.serializeContent();
        if (!rtf)
            return Unexpected(fail(rtf.error()));
        auto result = library.storeImportedDocument(made, *rtf);
        if (!result)
            return Unexpected(fail(result.error()));
        document = std::move(*result);
        stored = true;
    }

    const QString created = QStringLiteral("Created document ") + quoted(document->title) + QStringLiteral(".");
    StoreRollback rollback(context);
    const auto before = keepManuscriptOf(rollback, *document, context);
    const auto linked = before ? inOneSave(rollback, context, [&]() -> Expected<void, store::StoreError> {
        keepSeries(rollback, *destination);
        Expected<Manuscript*, store::StoreError> manuscript = *destination
            ? ManuscriptLinkingService::attach(*document, **destination, context, false)
            : ManuscriptLinkingService::ensureManuscriptExists(*document, context, false);
        if (!manuscript)
            return Unexpected(manuscript.error());
        keepCreatedManuscript(rollback, *before, *manuscript);
        return {};
    })
                                      : Expected<void, store::StoreError>(Unexpected(before.error()));
    if (!linked)
        return Unexpected(fail(linked.error(), stored ? std::optional<QString>(created) : std::nullopt));
    return created;
}

LibraryActionService::ApplyResult createSeries(const LibraryAction& action, const QString& name,
                                               const std::vector<WritingSeries*>& series, store::ModelContext& context)
{
    for (WritingSeries* s : series)
        if (s->id() == action.createdID)
            return QStringLiteral("Series already created.");
    StoreRollback rollback(context);
    auto* made = rollback.inserted(context.create<WritingSeries>(name));
    made->id = action.createdID;
    if (const auto saved = rollback.save(); !saved)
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
    WritingSeries* target = nullptr;
    for (WritingSeries* s : series)
        if (s->id() == item->id)
            target = s;
    if (!target)
        return Unexpected(fail(LibraryActionError::chooseTarget));
    StoreRollback rollback(context);
    rollback.keep(target);
    target->title = name;
    target->updatedAt = QDateTime::currentDateTimeUtc();
    if (const auto saved = rollback.save(); !saved)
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
    auto document = library.documentForWorkspaceOpening(item->id);
    if (!document)
        return Unexpected(fail(LibraryActionError::unavailable));
    if (library.isRestoreInProgress(document->id))
        return Unexpected(fail(LibraryActionError::unavailable));
    return std::move(*document);
}

LibraryActionService::ApplyResult renameDocument(const WritingDocument& document, const QString& name,
                                                 DocumentManager& library, store::ModelContext& context)
{
    library.renameDocument(document, name);
    std::optional<WritingDocument> renamed;
    for (const WritingDocument& entry : library.documentCatalog())
        if (entry.id == document.id)
            renamed = entry;
    if (!renamed || renamed->title != name)
        return Unexpected(fail(LibraryActionError::unavailable));
    const QString result = QStringLiteral("Renamed document to ") + quoted(name) + QStringLiteral(".");
    StoreRollback rollback(context);
    const auto kept = keepManuscriptOf(rollback, *renamed, context);
    const auto synced = kept ? inOneSave(rollback, context, [&] {
        return ManuscriptLinkingService::syncLinkedManuscriptMetadata(*renamed, context, false);
    })
                             : Expected<void, store::StoreError>(Unexpected(kept.error()));
    if (!synced)
        return Unexpected(fail(synced.error(), result));
    return result;
}

LibraryActionService::ApplyResult reorderDocument(const LibraryAction& action, const WritingDocument& document,
                                                  store::ModelContext& context)
{
    StoreRollback rollback(context);
    const auto manuscript = keptManuscriptFor(rollback, document, context);
    if (!manuscript)
        return Unexpected(fail(manuscript.error()));
    WritingSeries* series = (*manuscript)->series();
    const auto position = action.position;
    const qint64 count = series ? std::max<qint64>(qint64(series->orderedManuscripts().size()), 1) : 0;
    if (!series || !position || *position < 1 || *position > count) {
        rollback.rollback();
        return Unexpected(fail(LibraryActionError::invalidPosition));
    }
    const auto moved = ManuscriptLinkingService::move(**manuscript, *series, *position - 1, context, false);
    if (!moved) {
        rollback.rollback();
        return Unexpected(fail(moved.error()));
    }
    if (const auto saved = rollback.save(); !saved)
        return Unexpected(fail(saved.error()));
    return QStringLiteral("Moved ") + quoted(document.title) + QStringLiteral(" to position ")
        + QString::number(*position) + QStringLiteral(".");
}

LibraryActionService::ApplyResult moveDocument(const LibraryAction& action, const WritingDocument& document,
                                               const LibraryActionSnapshot& snapshot,
                                               const std::vector<WritingSeries*>& series, store::ModelContext& context)
{
    StoreRollback rollback(context);
    const auto manuscript = keptManuscriptFor(rollback, document, context);
    if (!manuscript)
        return Unexpected(fail(manuscript.error()));
    const auto destination = destinationSeries(action, snapshot, series);
    if (!destination) {
        rollback.rollback();
        return Unexpected(destination.error());
    }
    WritingSeries* target = *destination;
    keepSeries(rollback, target);
    Manuscript& book = **manuscript;
    const auto undo = [&](const store::StoreError& error) {
        rollback.rollback();
        return Unexpected(fail(error));
    };
    if (WritingSeries* current = book.series(); current && (!target || current->id() != target->id())) {
        if (const auto removed = ManuscriptLinkingService::remove(book, *current, context, false); !removed)
            return undo(removed.error());
    }
    QString result;
    if (!target) {
        result = quoted(document.title) + QStringLiteral(" is now standalone.");
    } else {
        if (book.series() != target) {
            book.seriesOrder = std::nullopt;
            if (const auto attached = ManuscriptLinkingService::attach(document, *target, context, false); !attached)
                return undo(attached.error());
        }
        result = QStringLiteral("Moved ") + quoted(document.title) + QStringLiteral(" into ") + quoted(target->title())
            + QStringLiteral(".");
    }
    if (const auto saved = rollback.save(); !saved)
        return Unexpected(fail(saved.error()));
    return result;
}

} // namespace

std::optional<LibraryActionError> LibraryActionFailure::actionError() const
{
    if (const auto* error = std::get_if<LibraryActionError>(&cause))
        return *error;
    return std::nullopt;
}

QString LibraryActionFailure::description() const
{
    const QString failed = std::visit(
        [](const auto& error) -> QString {
            using E = std::decay_t<decltype(error)>;
            if constexpr (std::is_same_v<E, LibraryActionError>)
                return errorDescription(error);
            else
                return error.description();
        },
        cause);
    if (!completed)
        return failed;
    return *completed + QLatin1Char(' ') + QObject::tr("The rest of the change could not be made: %1").arg(failed);
}

const QString& LibraryActionService::instructions()
{
    static const QString text = [] {
        QStringList lines;
        for (const char* line : prompts::libraryInstructionLines)
            lines.append(QString::fromUtf8(line));
        return lines.join(QLatin1Char('\n'));
    }();
    return text;
}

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
    for (const WritingSeries* s : *series)
        snapshot.items.push_back({s->id(), s->title(), true, std::nullopt, std::nullopt, std::nullopt});
    // The library leaves documents deleted here or in the cloud folder out of its catalog.
    const DocumentLibraryCatalog catalog = library.buildLibraryCatalog(*manuscripts, *series).sidebarOrdered();
    for (const LibraryDocumentItem& book : catalog.allBooks()) {
        LibraryActionSnapshot::Item item;
        item.id = book.documentId();
        item.title = book.title();
        item.isSeries = false;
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

LibraryActionService::ApplyResult LibraryActionService::apply(const LibraryAction& action, DocumentManager& library,
                                                              store::ModelContext& context)
{
    if (action.state != LibraryAction::State::pending || action.version != 1)
        return Unexpected(fail(LibraryActionError::invalidResponse));
    if (library.isRestoringRevision())
        return Unexpected(fail(LibraryActionError::readOnly));
    const auto fresh = snapshot(library, context);
    if (!fresh)
        return Unexpected(fail(fresh.error()));
    if (!action.reviewedFingerprint || *action.reviewedFingerprint != fresh->fingerprint(action))
        return Unexpected(fail(LibraryActionError::staleReview));

    const QString name = action.title.value_or(QString()).trimmed();
    const bool named = action.kind == Kind::createDocument || action.kind == Kind::createSeries
        || action.kind == Kind::renameDocument || action.kind == Kind::renameSeries;
    if (named && (name.isEmpty() || wordcount::textStats(name).characterCount > maximumNameLength))
        return Unexpected(fail(LibraryActionError::missingTitle));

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

QCoro::Task<Expected<LibraryAction, LibraryActionError>> LibraryActionService::openReviewed(
    LibraryAction action, LibraryActionSnapshot snapshot, Opener opener)
{
    const bool opening = action.kind == Kind::openDocument || action.kind == Kind::openSeries;
    if (action.state != LibraryAction::State::pending || !opening || !action.reviewedFingerprint
        || *action.reviewedFingerprint != snapshot.fingerprint(action))
        co_return Unexpected(LibraryActionError::staleReview);
    const auto item = snapshot.resolve(action.targetID, action.targetTitle, action.kind == Kind::openSeries);
    if (!item)
        co_return Unexpected(LibraryActionError::chooseTarget);
    const bool opened = opener ? co_await opener(action.kind, item->id) : false;
    if (!opened)
        co_return Unexpected(LibraryActionError::unavailable);
    action.state = LibraryAction::State::applied;
    action.outcome = QStringLiteral("Opened ") + quoted(item->title) + QStringLiteral(".");
    co_return action;
}

} // namespace mirefell::ai
