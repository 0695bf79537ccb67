#include "services/editor/RevisionSnapshotStore.h"

#include "platform/AppIdentity.h"
#include "platform/FileCoordinator.h"

#include <QDir>
#include <QtConcurrent>

namespace mirefell {

QString RevisionSnapshotStore::description(HistoryError error)
{
    switch (error) {
    case HistoryError::retention:
        return QStringLiteral("History cannot retain both drafts. The manuscript was left unchanged.");
    case HistoryError::unavailable:
        return QStringLiteral("The selected revision is unavailable.");
    case HistoryError::changed:
        return QStringLiteral("The manuscript changed or is busy. Try again when the current operation finishes.");
    }
    return {};
}

RevisionSnapshotStore::Error RevisionSnapshotStore::Error::history(HistoryError error)
{
    return {historyDomain, int(error), RevisionSnapshotStore::description(error)};
}

RevisionSnapshotStore::Error RevisionSnapshotStore::Error::file(const FileError& error)
{
    int code = fileReadCode;
    switch (error.kind) {
    case FileError::Kind::NotFound: code = fileNotFoundCode; break;
    case FileError::Kind::ReadFailed:
    case FileError::Kind::Busy: code = fileReadCode; break;
    case FileError::Kind::WriteFailed:
    case FileError::Kind::RemoveFailed: code = fileWriteCode; break;
    }
    return {fileDomain, code, error.message};
}

RevisionSnapshotStore::Error RevisionSnapshotStore::Error::format(const FormatError& error)
{
    return {error.domain, error.code, error.message};
}

std::optional<RevisionSnapshotStore::HistoryError> RevisionSnapshotStore::Error::historyError() const
{
    if (domain != historyDomain || code < 0 || code > 2)
        return std::nullopt;
    return HistoryError(code);
}

QString RevisionSnapshotStore::defaultDirectory()
{
    return QDir(AppIdentity::dataDirectory()).filePath(QStringLiteral("RevisionSnapshots"));
}

// Interface first; the store's work follows.
struct RevisionSnapshotStore::State {
    QString directory;
};

namespace {
template <class T>
QFuture<Expected<T, RevisionSnapshotStore::Error>> notYet()
{
    return QtFuture::makeReadyFuture(Expected<T, RevisionSnapshotStore::Error>(
        Unexpected(RevisionSnapshotStore::Error{QStringLiteral("RevisionSnapshotStore"), -1,
                                                QStringLiteral("not yet built")})));
}
} // namespace

RevisionSnapshotStore::RevisionSnapshotStore(const QString& directory, int, qint64, bool,
                                             const std::optional<QString>&)
    : d(std::make_unique<State>())
{
    d->directory = directory;
}
RevisionSnapshotStore::~RevisionSnapshotStore() = default;
QString RevisionSnapshotStore::directory() const { return d->directory; }
int RevisionSnapshotStore::maximumCount() const { return defaultMaximumCount; }
qint64 RevisionSnapshotStore::maximumBytes() const { return defaultMaximumBytes; }
QString RevisionSnapshotStore::folder(const QString& documentID) const
{
    return QDir(d->directory).filePath(documentID);
}
void RevisionSnapshotStore::record(const QString&, const QDateTime&, const QString&, const QByteArray&,
                                   const QString&, const std::optional<EditorPayload>&) {}
void RevisionSnapshotStore::remove(const QString&) {}
QFuture<RevisionSnapshotStore::Result<std::vector<RevisionSnapshotStore::Snapshot>>>
RevisionSnapshotStore::snapshots(const QString&) { return notYet<std::vector<Snapshot>>(); }
QFuture<RevisionSnapshotStore::Result<std::vector<RevisionSnapshotStore::Entry>>>
RevisionSnapshotStore::entries(const QString&) { return notYet<std::vector<Entry>>(); }
QFuture<RevisionSnapshotStore::Result<std::optional<RevisionSnapshotStore::Snapshot>>>
RevisionSnapshotStore::latestSnapshot(const QString&) { return notYet<std::optional<Snapshot>>(); }
QFuture<RevisionSnapshotStore::Result<RevisionSnapshotStore::Snapshot>>
RevisionSnapshotStore::snapshot(const QString&, const QString&) { return notYet<Snapshot>(); }
QFuture<RevisionSnapshotStore::Result<qint64>> RevisionSnapshotStore::usage(const QString&) { return notYet<qint64>(); }
QFuture<RevisionSnapshotStore::Result<void>>
RevisionSnapshotStore::preserveBeforeClearing(const QString&, const QDateTime&, const QString&, const QByteArray&,
                                              const QString&, const QByteArray&) { return notYet<void>(); }
QFuture<RevisionSnapshotStore::Result<void>>
RevisionSnapshotStore::prepareRestore(const Snapshot&, const Snapshot&, bool) { return notYet<void>(); }
QFuture<RevisionSnapshotStore::Result<void>>
RevisionSnapshotStore::finishRestore(const Snapshot&) { return notYet<void>(); }
QFuture<void> RevisionSnapshotStore::endRestore(const QString&) { return QtFuture::makeReadyFuture(); }
QFuture<void> RevisionSnapshotStore::drain() { return QtFuture::makeReadyFuture(); }

std::optional<RevisionSnapshotStore::TextChange> RevisionSnapshotStore::TextChange::from(const QString&, const QString&)
{
    return std::nullopt;
}
Expected<std::optional<RevisionSnapshotStore::EditorPayload>, FormatError>
RevisionSnapshotStore::EditorPayload::capture(const AttributedString&, DocumentFormat, const PackageEncoder&)
{
    return std::optional<EditorPayload>();
}
RevisionSnapshotStore::Result<QByteArray> RevisionSnapshotStore::Snapshot::encode() const { return Unexpected(Error{}); }
RevisionSnapshotStore::Result<RevisionSnapshotStore::Snapshot> RevisionSnapshotStore::Snapshot::decode(const QByteArray&)
{
    return Unexpected(Error{});
}
QString RevisionSnapshotStore::fileName(std::uint64_t n)
{
    return QString::asprintf("%020llu.plist", static_cast<unsigned long long>(n));
}
std::optional<std::uint64_t> RevisionSnapshotStore::sequenceNumber(const QString&) { return std::nullopt; }

} // namespace mirefell
