#include "services/library/LibraryDocumentBinding.h"

#include "services/library/DocumentManager.h"
#include "services/library/RevisionRestorer.h"

namespace mirefell {

namespace {

// Coroutines take their inputs by value: they may outlive the function objects that start them.
// Each awaited call is made before the wait (g++ 12 would free a temporary inside co_await twice).
QCoro::Task<Expected<std::vector<RevisionSnapshotStore::Entry>, QString>> historyEntries(DocumentManager* library, QUuid id)
{
    auto task = library->revisions().revisionHistoryEntries(id);
    co_return describeLibraryFailure(co_await std::move(task));
}

QCoro::Task<Expected<std::optional<QString>, QString>> restoreRevision(DocumentManager* library, QString revision, QUuid id)
{
    auto task = library->restoreActiveRevision(revision, id);
    co_return describeLibraryFailure(co_await std::move(task));
}

QCoro::Task<Expected<QString, QString>> revisionText(DocumentManager* library, QString revision, QUuid id)
{
    auto task = library->revisions().revisionText(revision, id);
    co_return describeLibraryFailure(co_await std::move(task));
}

QCoro::Task<Expected<AttributedString, QString>> previewRevision(DocumentManager* library, QString revision, QUuid id)
{
    auto task = library->revisions().previewRevision(revision, id);
    co_return describeLibraryFailure(co_await std::move(task));
}

QCoro::Task<Expected<qint64, QString>> historyUsage(DocumentManager* library, QUuid id)
{
    auto task = library->revisions().revisionHistoryUsage(id);
    co_return describeLibraryFailure(co_await std::move(task));
}

} // namespace

VersionHistoryOperations libraryHistoryOperations(DocumentManager* library, std::function<QUuid()> documentID)
{
    VersionHistoryOperations ops;
    ops.load = [library, documentID] { return historyEntries(library, documentID()); };
    ops.loadRevisionText = [library, documentID](QString revision) {
        return revisionText(library, revision, documentID());
    };
    ops.preview = [library, documentID](QString revision) { return previewRevision(library, revision, documentID()); };
    ops.loadUsage = [library, documentID] { return historyUsage(library, documentID()); };
    return ops;
}

// ---- the main window's document ----------------------------------------------------------------

LibraryDocumentBinding::LibraryDocumentBinding(DocumentManager& library, QObject* parent)
    : OpenDocumentBinding(library, parent)
{
}

std::optional<VersionHistoryOperations> LibraryDocumentBinding::history() const
{
    DocumentManager* library = this->library();
    const auto& document = library->currentDocument();
    if (!document)
        return std::nullopt;
    const QUuid id = document->id;
    // The document open when the history was asked for: a restore never lands in another one.
    VersionHistoryOperations ops = libraryHistoryOperations(library, [id] { return id; });
    ops.restore = [library, id](QString revision) { return restoreRevision(library, revision, id); };
    return ops;
}

void LibraryDocumentBinding::showError(const QString& message)
{
    // The library's alert is the window's.
    library()->showErrorMessage(message);
}

} // namespace mirefell
