/*
 * Copies the chosen documents, profiles, events, assets and worldbuilding into a snapshot on the
 * calling thread, then writes that snapshot on a pool thread as JSON, as a Markdown folder or as a
 * zip backup. start() queues short slices of the builder's tasks, and once they are used up
 * startWorker() hands over the snapshot, so the writing code reads plain data and no profile,
 * event or asset object. Saved document bytes are decoded before the export is written. Inside a
 * run failures travel as ExportFailure, which the public functions turn into an Expected error.
 */
#include "services/portability/DataPortabilityService.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/workspace/WorkspaceAsset.h"
#include "platform/PrivateFolder.h"
#include "platform/Uuid.h"
#include "platform/docx/ZipPackage.h"
#include "platform/text/RtfWriter.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/export/DocumentExportService.h"
#include "services/library/LibraryDocumentContent.h"
#include "services/portability/BackupManifest.h"
#include "services/portability/BackupNames.h"
#include "services/portability/RichTextMarkdown.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirefell {

// ---------------------------------------------------------------- snapshot (GUI thread)

namespace {

QString portableProfileFolder(EntityType type)
{
    switch (type) {
    case EntityType::character: return QStringLiteral("Profiles/Characters");
    case EntityType::location: return QStringLiteral("Profiles/Locations");
    case EntityType::item: return QStringLiteral("Profiles/Items");
    case EntityType::organization: return QStringLiteral("Profiles/Organizations");
    // Types without a folder of their own land directly in "Profiles", where the allocator keeps
    // names unique as in the other folders.
    default: return QStringLiteral("Profiles");
    }
}

QString portableAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

} // namespace

// Documents and options are copied here at once; profiles, events, assets and worldbuilding become
// queued tasks, so that step() can spread the work over several calls. The tasks capture `this`,
// so the builder must stay at one address until they have run, and the model pointers in the
// inputs must stay valid as long.
PortableSnapshotBuilder::PortableSnapshotBuilder(PortabilityInputs inputs, const PortabilityHooks& hooks)
    : m_inputs(std::move(inputs))
{
    PortableSnapshot& s = m_snapshot;
    const DataExportOptions& options = m_inputs.options;
    s.options = options;
    // The clock is read once, so the JSON date, the index and the world bible carry the same
    // moment.
    s.now = hooks.currentTime();
    s.exportedAtText = portability::localizedExportDate(s.now);
    s.appVersion = portableAppVersion();
    s.project.exportDate = s.now;
    s.project.appVersion = s.appVersion;
    if (options.includeDocuments) {
        s.documents = m_inputs.documents;
        s.savedFiles = m_inputs.savedFiles;
        // savedFiles[i] belongs to documents[i]. A shorter list gets empty entries and a longer
        // one is cut, so loadSavedDocuments() can walk both with one index.
        s.savedFiles.resize(s.documents.size());
    }

    if (options.includeProfiles) {
        // One task per profile, run in the order of the inputs. Each adds both forms, the JSON
        // record and the finished Markdown page.
        for (EntityProfile* profile : m_inputs.profiles) {
            m_tasks.push_back([this, profile] {
                PortableSnapshot& s = m_snapshot;
                s.project.profiles.push_back(portability::exportableProfile(*profile));
                const EntityType type = profile->type();
                s.profilePages.push_back({profile->id(), profile->name(), portableProfileFolder(type),
                                          type == EntityType::character, type == EntityType::location,
                                          portability::profileToMarkdown(*profile, m_inputs.options)});
            });
        }
    }
    if (options.includeTimeline) {
        for (TimelineEvent* event : m_inputs.events) {
            m_tasks.push_back([this, event] {
                PortableSnapshot& s = m_snapshot;
                s.project.timelineEvents.push_back(portability::exportableEvent(*event));
                s.eventPages.push_back({event->id(), event->title(),
                                        portability::timelineEventPage(*event, m_inputs.options)});
            });
        }
    }
    if (options.includeAssets) {
        for (WorkspaceAsset* asset : m_inputs.assets) {
            // `hooks` may be gone when the task runs, so the path function is copied into it.
            // Without one the source path stays empty, which exportAssets() reports as a missing
            // asset.
            m_tasks.push_back([this, asset, assetPath = hooks.assetPath] {
                PortableSnapshot& s = m_snapshot;
                s.project.assets.push_back(portability::exportableAsset(*asset));
                QString scopeFolder;
                // A series id wins over a document id. The result is cleaned below because it
                // serves as a single folder name: "Series_a/b" becomes "Series_a_b".
                if (const auto series = asset->seriesId())
                    scopeFolder = QStringLiteral("Series_") + *series;
                else if (const auto document = asset->documentId())
                    scopeFolder = QStringLiteral("Manuscript_") + *document;
                else
                    scopeFolder = QStringLiteral("Unscoped");
                s.assets.push_back({asset->id(), asset->title(), asset->originalFilename(),
                                    BackupFilenameAllocator::sanitizedBaseName(scopeFolder), displayName(asset->kind()),
                                    asset->scope() == WorkspaceAssetScope::series ? QStringLiteral("Series")
                                                                                  : QStringLiteral("Manuscript"),
                                    assetPath ? assetPath(*asset) : QString()});
            });
        }
    }
    // Empty worldbuilding queues nothing, so neither World_Bible.md nor the index link to it
    // appears. The JSON part and the page are separate tasks, which lets step() pause between
    // them.
    if (options.includeWorldbuilding && m_inputs.worldbuilding.totalCount() > 0) {
        m_tasks.push_back([this] {
            m_snapshot.project.worldbuilding = portability::exportableWorldbuilding(m_inputs.worldbuilding);
        });
        m_tasks.push_back([this] {
            m_snapshot.worldBible = portability::worldbuildingToMarkdown(m_inputs.worldbuilding, m_snapshot.exportedAtText);
        });
    }
}

// Runs queued tasks from the front until none are left or the budget is spent, and returns true
// when none are left. The time is checked after a task, so at least one runs even on a zero
// budget, and a long task can overrun it: with 8 ms and tasks of 5 ms, two run and the call takes
// about 10 ms.
bool PortableSnapshotBuilder::step(std::chrono::milliseconds budget)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_tasks.empty()) {
        m_tasks.front()();
        m_tasks.pop_front();
        if (timer.elapsed() >= budget.count())
            break;
    }
    return m_tasks.empty();
}

namespace portability {

// Builds the whole snapshot in one blocking call; the budget only sets how often the loop comes
// round. The service steps the builder itself instead, to return to the event loop between slices.
PortableSnapshot takeSnapshot(PortabilityInputs inputs, const PortabilityHooks& hooks)
{
    PortableSnapshotBuilder builder(std::move(inputs), hooks);
    while (!builder.step(std::chrono::milliseconds(1000)))
        ;
    return builder.take();
}

QString documentToMarkdown(const WritingDocument& document, const DataExportOptions& options)
{
    return richTextDocumentToMarkdown(document, options);
}

QString defaultExportDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Mirefell Exports"));
}

namespace {

// A backup stages its files in a Markdown export folder of its own, "Mirefell_Export_<id>",
// and packs them into ".Mirefell_Backup_<id>.partial.zip" beside it. Such a folder is a
// backup's debris only while its run lock "<folder>.lock" lies beside it: a finished Markdown
// export of the same name never has one. Older versions staged in a hidden folder.
const QString stagingPrefix = QStringLiteral("Mirefell_Export_");
const QString legacyStagingPrefix = QStringLiteral(".Mirefell_Staging_");
const QString partialPrefix = QStringLiteral(".Mirefell_Backup_");
const QString partialSuffix = QStringLiteral(".partial.zip");
const QString lockSuffix = QStringLiteral(".lock");
const QString lockInMakingSuffix = QStringLiteral(".lock.new");

// A backup in progress holds an advisory lock on "<staging>.lock" for as long as it runs. The
// kernel drops the lock when the process ends, however it ends, so debris whose lock can be
// taken (or that has none: the lock is made before anything else) belongs to no live run.
// The lock file is locked under a temporary name and only then given its real one, so a
// cleanup never finds it unlocked while its run is alive.
class BackupRunLock {
public:
    explicit BackupRunLock(const QString& stagingRoot) : m_path(stagingRoot + lockSuffix)
    {
        // O_EXCL makes an existing file of that name a failure, so two runs can't share one lock.
        // The folder that holds it must exist already.
        const QByteArray making = QFile::encodeName(stagingRoot + lockInMakingSuffix);
        m_fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        // flock() belongs to the open file and not to its name, so the lock stays in force through
        // the rename.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0
            || ::rename(making.constData(), QFile::encodeName(m_path).constData()) != 0) {
            ::unlink(making.constData());
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~BackupRunLock()
    {
        if (m_fd < 0)
            return;
        ::unlink(QFile::encodeName(m_path).constData()); // while still held
        ::close(m_fd);
    }
    // A copy would unlink and close the same lock a second time, and end the first holder's claim
    // early.
    BackupRunLock(const BackupRunLock&) = delete;
    BackupRunLock& operator=(const BackupRunLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};

// The run id in a debris name, or empty for a name that is none of ours; `isFolder` tells a
// staging folder (debris only beside its lock) from the run's other files.
QString backupRunId(const QString& name, bool* isFolder)
{
    *isFolder = false;
    // Returns what lies between prefix and suffix. The size check demands at least one character
    // there, so "Mirefell_Export_.lock" gives no id.
    auto between = [&name](const QString& prefix, const QString& suffix) {
        if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() <= prefix.size() + suffix.size())
            return QString();
        return name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    };
    for (const QString& prefix : {stagingPrefix, legacyStagingPrefix})
        for (const QString& suffix : {lockInMakingSuffix, lockSuffix})
            if (const QString id = between(prefix, suffix); !id.isEmpty())
                return id;
    if (const QString id = between(partialPrefix, partialSuffix); !id.isEmpty())
        return id;
    // The archive writer builds the archive in "<partial>.XXXXXX" and renames it only when it
    // is whole: a run killed while writing leaves that name.
    if (name.startsWith(partialPrefix)) {
        // In ".Mirefell_Backup_a1.partial.zip.Qx" this finds the end of "a1". Both an id and
        // something after the last dot are required.
        const qsizetype at = name.indexOf(partialSuffix + u'.', partialPrefix.size());
        if (at > partialPrefix.size() && at + partialSuffix.size() + 1 < name.size())
            return name.mid(partialPrefix.size(), at - partialPrefix.size());
    }
    for (const QString& prefix : {stagingPrefix, legacyStagingPrefix}) {
        // A dot after the prefix rules a name out, so "Mirefell_Export_a1.txt" is left alone while
        // "Mirefell_Export_a1" is a folder candidate with the id "a1".
        if (name.startsWith(prefix) && name.indexOf(QLatin1Char('.'), prefix.size()) < 0 && name.size() > prefix.size()) {
            // A hidden staging folder of an older version is always debris.
            *isFolder = prefix == stagingPrefix;
            return name.mid(prefix.size());
        }
    }
    return QString();
}

} // namespace

// Removes what ended backup runs left in the folder and returns how many entries went. Names are
// grouped by run id first, then each group is cleared or skipped according to its lock. backup()
// calls this before it makes its own lock and files.
int removeStaleBackupStaging(const QString& exportDirectory)
{
    const QDir folder(exportDirectory);
    // Hidden entries are needed because unfinished archives begin with a dot; System also lists
    // links whose target is gone.
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QHash<QString, QStringList> debris;
    QHash<QString, QString> stagingFolders; // id -> a folder that is debris only beside its lock
    for (const QString& name : names) {
        bool isFolder = false;
        if (const QString id = backupRunId(name, &isFolder); !id.isEmpty()) {
            if (isFolder)
                stagingFolders.insert(id, name);
            else
                debris[id] << name;
        }
    }
    // A visible staging folder joins its group only when a lock with the same id was found.
    // "Mirefell_Export_a1" without a lock is a finished Markdown export and stays.
    for (auto it = debris.begin(); it != debris.end(); ++it) {
        const bool locked = std::any_of(it.value().cbegin(), it.value().cend(), [](const QString& name) {
            return name.startsWith(stagingPrefix) && (name.endsWith(lockSuffix) || name.endsWith(lockInMakingSuffix));
        });
        if (locked && stagingFolders.contains(it.key()))
            it.value() << stagingFolders.value(it.key());
    }
    int removed = 0;
    for (auto it = debris.cbegin(); it != debris.cend(); ++it) {
        // The lock's path is built from the prefix this group uses, since the two kinds of staging
        // folder are named differently.
        const bool legacy = std::any_of(it.value().cbegin(), it.value().cend(),
                                        [](const QString& name) { return name.startsWith(legacyStagingPrefix); });
        const QString root = folder.filePath((legacy ? legacyStagingPrefix : stagingPrefix) + it.key());
        // Holds -1 while no lock is open, 0 or more for a lock this cleanup has taken, and -2 for
        // one that is still held elsewhere. LOCK_NB makes a taken lock fail at once, so the
        // cleanup doesn't wait for a running backup.
        int fd = -1;
        for (const QString& lock : {root + lockSuffix, root + lockInMakingSuffix}) {
            if (fd >= 0 || !QFileInfo::exists(lock))
                continue;
            fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                fd = -2; // a live run
            }
        }
        if (fd == -2)
            continue;
        // The lock (when there is one) is held while its debris goes, then goes last.
        for (const QString& name : it.value()) {
            const QString path = folder.filePath(name);
            if (name.endsWith(lockSuffix) || name.endsWith(lockInMakingSuffix))
                continue;
            // A link to a folder is removed as a link; only a real folder is emptied recursively,
            // so files behind the link stay.
            const bool gone = QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() ? QDir(path).removeRecursively()
                                                                                      : QFile::remove(path);
            // The count takes in files, folders and, further down, the locks. A removal that fails
            // is passed over and not counted.
            removed += gone ? 1 : 0;
        }
        for (const QString& name : it.value())
            if (name.endsWith(lockSuffix) || name.endsWith(lockInMakingSuffix))
                removed += QFile::remove(folder.filePath(name)) ? 1 : 0;
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}

// ---------------------------------------------------------------- the run (worker)

namespace {

// The way out of a step on error: ExportRun's methods throw, those that own an output folder catch
// to clean up and throw again, and the public functions return the error as a value. [[noreturn]]
// lets callers go on after their check without another branch.
[[noreturn]] void raise(ExportError error)
{
    throw ExportFailure{std::move(error)};
}

QString portableFileError(const QString& what, const QString& path, const QString& reason)
{
    // arg() with several strings fills all places in one pass, so a path that itself holds "%3" is
    // not filled in again.
    return QCoreApplication::translate("DataPortability", "%1 %2 failed: %3").arg(what, path, reason);
}

// Moves `from` to `to` unless something is already at `to`; never replaces a file.
void moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the check and the move one step in the kernel; a separate exists()
    // test would leave a gap in which another file could take the name.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    if (error == EEXIST)
        raise(ExportError::destinationAlreadyExists(QFileInfo(to).fileName()));
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the flag: a hard link refuses an existing name the same way.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return;
        }
        // The link's own error replaces the rename's, so the message gives the reason of the last
        // attempt.
        error = errno;
        if (error == EEXIST)
            raise(ExportError::destinationAlreadyExists(QFileInfo(to).fileName()));
    }
    raise(ExportError::atStep(ExportError::Kind::failedToCreateArchive, portableFileError(QStringLiteral("Moving"), to, QString::fromLocal8Bit(std::strerror(error)))));
}

// The mode a new file of the author's gets (0666 less the process's umask), read without
// changing the umask, which other threads share.
QFileDevice::Permissions usualFileMode()
{
    // 022 applies when the status file can't be opened or has no readable Umask line.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The field is octal: "0027" gives 027, and 0666 without those bits is 0640, read
                // and write for the owner and read for the group.
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
            }
        }
    }
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    const std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner}, {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup}, {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            permissions |= permission;
    // Qt keeps separate flags for the owner and the current user, so the owner's bits are set
    // under both.
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ReadUser;
    if (permissions & QFileDevice::WriteOwner)
        permissions |= QFileDevice::WriteUser;
    return permissions;
}

// The verified archive reaches the disk before it takes its final name.
void syncToDisk(const QString& path)
{
    // A read-only descriptor is enough: fsync() flushes the file's data, whichever descriptor it
    // was written through.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        raise(ExportError::atStep(ExportError::Kind::failedToCreateArchive, portableFileError(QStringLiteral("Opening"), path, QString::fromLocal8Bit(std::strerror(errno)))));
    const bool synced = ::fsync(fd) == 0;
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!synced)
        raise(ExportError::atStep(ExportError::Kind::failedToCreateArchive, portableFileError(QStringLiteral("Saving"), path, QString::fromLocal8Bit(std::strerror(error)))));
}

// One export over one snapshot. Snapshot, hooks and control are held by reference, so they must
// outlive the object; the callers below create and use it within one function. The RTF cache and
// the assets flag belong to the run, so each export takes a new object.
class ExportRun {
public:
    ExportRun(const PortableSnapshot& snapshot, const QString& exportDirectory, const PortabilityHooks& hooks,
              const ExportControl& control)
        : s(snapshot), m_directory(exportDirectory), m_hooks(hooks), m_control(control)
    {
    }

    QString json();
    QString temporaryJSON(const QByteArray& bytes);
    QString markdown();
    QString backup();

    QByteArray jsonBytes(double from, double to);

private:
    // A folder being filled, with the record of names and objects used in it. A new Stage starts
    // with nothing reserved, which fits only a new, empty folder.
    struct Stage {
        QString root;
        BackupBuildContext context;
    };

    // The hook's refusal stops the step with its own message, under the step's case.
    void consult(const BackupOperation& operation) const
    {
        if (!m_hooks.failureInjector)
            return;
        // An empty answer lets the step go on; a message stops it.
        const auto message = m_hooks.failureInjector(operation);
        if (!message)
            return;
        // Writing and copying count as file errors, closing and moving as archive errors, and
        // verification has a case of its own. Each raise() leaves the switch by throwing, so no
        // case falls through.
        switch (operation.kind) {
        case BackupOperation::Kind::writeFile:
        case BackupOperation::Kind::copyAsset:
            raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, *message));
        case BackupOperation::Kind::finalizeArchive:
        case BackupOperation::Kind::moveArchive:
            raise(ExportError::atStep(ExportError::Kind::failedToCreateArchive, *message));
        case BackupOperation::Kind::verifyArchive:
            raise(ExportError::atStep(ExportError::Kind::archiveVerificationFailed, *message));
        }
        raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, *message));
    }
    void report(double value) const { m_control.report(value); }
    // A staging folder holds a copy of every book: only the author may enter it.
    void ensurePrivateDirectory(const QString& path) const
    {
        if (!createPrivateFolder(path))
            raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, portableFileError(QStringLiteral("Creating the folder"), path, QStringLiteral("mkdir"))));
    }
    void ensureDirectory(const QString& path) const
    {
        if (!QDir().mkpath(path))
            raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, portableFileError(QStringLiteral("Creating the folder"), path, QStringLiteral("mkdir"))));
    }
    QString pathUnder(const QString& root, const QString& relative) const
    {
        // writeStaged() calls this before it creates folders, so a path leading out of the root is
        // refused before anything is made for it.
        const auto path = fileURL(relative, root);
        if (!path)
            raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, path.error().description()));
        return *path;
    }
    void writeAtomically(const QString& path, const QByteArray& bytes) const
    {
        // QSaveFile writes to a temporary file and renames it on commit(), so a failed or short
        // write leaves no half file under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, portableFileError(QStringLiteral("Writing"), path, file.errorString())));
    }
    // Hook, path, folder, atomic write, registration: the steps of every staged file.
    void writeStaged(Stage& stage, const QString& relative, const QByteArray& bytes, const QString& sourceID,
                     const QString& objectType) const
    {
        consult(BackupOperation::writeFile(relative));
        const QString path = pathUnder(stage.root, relative);
        ensureDirectory(QFileInfo(path).absolutePath());
        writeAtomically(path, bytes);
        // Registration follows the write, so the manifest is built only from files that were
        // written. A duplicate object throws after its file exists; the cleanup of the whole stage
        // then removes it.
        if (const auto registered = stage.context.registerEntry(sourceID, objectType, relative); !registered)
            raise(registered.error());
    }

    void makeMarkdown(Stage& stage, double from, double to);
    void exportAssets(Stage& stage);
    QString indexMarkdown(const QHash<QString, QString>& documentPaths, const QHash<QString, QString>& profilePaths,
                          const QHash<QString, QString>& eventPaths, bool assetsExported) const;
    QString readme() const;

    // Each document's RTF, made once for the JSON and the backup's copy.
    const QByteArray& rtfOf(std::size_t index)
    {
        // The cache is sized on first use and not again, so a returned reference stays valid until
        // its entry is changed. The optional tells "not made yet" from "made and empty", so an
        // empty RTF is not made twice.
        if (m_rtf.size() != s.documents.size())
            m_rtf.resize(s.documents.size());
        if (!m_rtf[index])
            m_rtf[index] = RtfWriter::write(s.documents[index].content);
        return *m_rtf[index];
    }

    const PortableSnapshot& s;
    std::vector<std::optional<QByteArray>> m_rtf;
    QString m_directory;
    const PortabilityHooks& m_hooks;
    const ExportControl& m_control;
    bool m_assetsExported = false;
};

// Adds the documents to a copy of the project, so the snapshot stays unchanged. Each gives its
// plain text and, when there is any, its RTF as Base64. Progress runs between the two bounds: from
// 0.3 to 0.45 with 4 documents, the second reports 0.375. Without documents the loop is skipped,
// and with it the division by `count`.
QByteArray ExportRun::jsonBytes(double from, double to)
{
    portable::ExportableProject project = s.project;
    const std::size_t count = s.documents.size();
    for (std::size_t i = 0; i < count; ++i) {
        const WritingDocument& document = s.documents[i];
        portable::ExportableDocument d;
        d.id = Uuid::canonical(document.id);
        d.title = document.title;
        d.lastModified = document.lastModified;
        d.contentPlainText = document.content.string();
        const QByteArray& rtf = rtfOf(i);
        if (!rtf.isEmpty())
            d.contentRTF = QString::fromLatin1(rtf.toBase64());
        project.documents.push_back(std::move(d));
        report(from + (to - from) * double(i + 1) / double(count));
    }
    return portable::writeJson(portable::toJson(project));
}

QString ExportRun::json()
{
    // The last tenth is left for writing the file, after which temporaryJSON() reports 1.0.
    return temporaryJSON(jsonBytes(0.0, 0.9));
}

QString ExportRun::temporaryJSON(const QByteArray& bytes)
{
    ensureDirectory(m_directory);
    // A new id gives the fixed file name a folder of its own, so earlier exports stay and the
    // cleanup below can remove the whole folder without touching other files.
    const QString folder = QDir(m_directory).filePath(QStringLiteral("Mirefell_JSONExport_") + Uuid::make());
    const QString file = QDir(folder).filePath(QStringLiteral("Mirefell_Export.json"));
    try {
        ensureDirectory(folder);
        writeAtomically(file, bytes);
    } catch (const ExportFailure&) {
        QDir(folder).removeRecursively();
        throw;
    }
    report(1.0);
    return file;
}

// Makes the pages that the Markdown export and the backup share. A page's name is allocated, its
// file written and registered, and its path kept by source id; the index comes last because it
// links to those paths.
void ExportRun::makeMarkdown(Stage& stage, double from, double to)
{
    // The two extra steps are the world bible and the index. With 3 documents and nothing else the
    // total is 5, so in a backup, where this part runs from 0 to 0.3, the first document reports
    // 0.06.
    const double total = double(s.documents.size() + s.profilePages.size() + s.eventPages.size() + s.assets.size() + 2);
    double done = 0;
    const auto advance = [&] {
        done += 1;
        report(from + (to - from) * done / total);
    };
    // These folders are made whatever the options say, so some can end up empty.
    for (const QString& folder : {QStringLiteral("Documents"), QStringLiteral("Profiles/Characters"),
                                 QStringLiteral("Profiles/Locations"), QStringLiteral("Profiles/Items"),
                                 QStringLiteral("Profiles/Organizations"), QStringLiteral("Timeline")})
        ensureDirectory(QDir(stage.root).filePath(folder));

    QHash<QString, QString> documentPaths, profilePaths, eventPaths;
    for (const WritingDocument& document : s.documents) {
        const QString id = Uuid::canonical(document.id);
        // Of two documents titled "Draft", the first becomes "Draft.md" and the second "Draft--"
        // with 8 hex digits. The canonical id feeds that suffix and is also the key the index
        // looks up, so both places must use the same form.
        const QString name = stage.context.allocator.allocate(QStringLiteral("Documents"), document.title,
                                                              QStringLiteral("md"), id);
        const QString relative = QStringLiteral("Documents/") + name;
        writeStaged(stage, relative, documentToMarkdown(document, s.options).toUtf8(), id,
                    QStringLiteral("document-markdown"));
        documentPaths.insert(id, relative);
        advance();
    }
    for (const auto& page : s.profilePages) {
        // Names are unique per folder, so a character and an item may both be "Raven.md".
        const QString name = stage.context.allocator.allocate(page.folder, page.name, QStringLiteral("md"), page.id);
        const QString relative = page.folder + u'/' + name;
        writeStaged(stage, relative, page.text.toUtf8(), page.id, QStringLiteral("profile"));
        if (!profilePaths.contains(page.id))
            profilePaths.insert(page.id, relative);
        advance();
    }
    for (const auto& event : s.eventPages) {
        const QString name = stage.context.allocator.allocate(QStringLiteral("Timeline"), event.title,
                                                              QStringLiteral("md"), event.id);
        const QString relative = QStringLiteral("Timeline/") + name;
        const QString text = event.page.render();
        writeStaged(stage, relative, text.toUtf8(), event.id, QStringLiteral("timeline-event"));
        eventPaths.insert(event.id, relative);
        advance();
    }
    // Files at the root have fixed names and skip the allocator, which is asked only for names in
    // subfolders. A new root file therefore needs a name that no other root file uses.
    if (s.worldBible)
        writeStaged(stage, QStringLiteral("World_Bible.md"), s.worldBible->toUtf8(), QStringLiteral("worldbuilding:all"),
                    QStringLiteral("worldbuilding"));
    // Counted with or without a world bible, as the total includes this step either way.
    advance();
    if (s.options.includeAssets && !s.assets.empty()) {
        exportAssets(stage);
        // Set only after every copy and the asset index succeeded, since Index.md links to that
        // asset index on the strength of this flag.
        m_assetsExported = true;
    }
    writeStaged(stage, QStringLiteral("Index.md"),
                indexMarkdown(documentPaths, profilePaths, eventPaths, m_assetsExported).toUtf8(),
                QStringLiteral("backup:index"), QStringLiteral("index"));
    advance();
}

// Copies each asset into the folder of its scope and lists it in an index file. A missing source
// or a failed copy stops the whole export instead of leaving a gap. The copies don't go through
// writeStaged(), so this method calls the hook, the path check and the registration itself.
void ExportRun::exportAssets(Stage& stage)
{
    ensureDirectory(QDir(stage.root).filePath(QStringLiteral("Workspace_Assets")));
    QString index = QStringLiteral("# Workspace Assets\n\n"
                                   "These workspace asset files are included in this export so you can move or "
                                   "restore them manually.\n\n");
    for (const auto& asset : s.assets) {
        if (!QFileInfo(asset.sourcePath).isFile())
            raise(ExportError::missingAsset(asset.title));
        const QString folder = QStringLiteral("Workspace_Assets/") + asset.scopeFolder;
        ensureDirectory(QDir(stage.root).filePath(folder));
        const QFileInfo original(asset.originalFilename);
        const QString extension = original.suffix();
        QString wanted = asset.title;
        // An untitled "map.final.png" has the suffix "png", and cutting 3 + 1 characters leaves
        // the base "map.final". A name without a suffix is used whole.
        if (wanted.isEmpty())
            wanted = extension.isEmpty() ? asset.originalFilename
                                         : asset.originalFilename.left(asset.originalFilename.size() - extension.size() - 1);
        const QString name = stage.context.allocator.allocate(folder, wanted, extension, asset.id);
        const QString relative = folder + u'/' + name;
        consult(BackupOperation::copyAsset(asset.id));
        const QString destination = pathUnder(stage.root, relative);
        QFile source(asset.sourcePath);
        // QFile::copy() refuses an existing target, so a copy can't replace another staged file.
        if (!source.copy(destination))
            raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, portableFileError(QStringLiteral("Copying"), asset.sourcePath, source.errorString())));
        if (const auto registered = stage.context.registerEntry(asset.id, QStringLiteral("workspace-asset"), relative);
            !registered)
            raise(registered.error());
        index += QStringLiteral("- ") + asset.title + QStringLiteral(" (") + asset.kindLabel + QStringLiteral(", ")
            + asset.scopeLabel + QStringLiteral("): ") + relative + u'\n';
    }
    writeStaged(stage, QStringLiteral("Workspace_Assets/Asset_Index.md"), index.toUtf8(),
                QStringLiteral("backup:asset-index"), QStringLiteral("asset-index"));
}

// Lists pages in snapshot order, section by section; the hashes supply only the paths, as their
// own order is not fixed. A page without a path is left out.
QString ExportRun::indexMarkdown(const QHash<QString, QString>& documentPaths, const QHash<QString, QString>& profilePaths,
                                 const QHash<QString, QString>& eventPaths, bool assetsExported) const
{
    const DataExportOptions& o = s.options;
    // For "Documents/Draft.md" the plain form shows the title and keeps the full path, while the
    // wiki form takes "Documents/Draft" and ignores the title.
    const auto link = [&](const QString& text, const QString& path) {
        if (!o.useObsidianLinks)
            return QStringLiteral("- [") + text + QStringLiteral("](") + path + QStringLiteral(")\n");
        QString target = path;
        if (target.endsWith(QStringLiteral(".md")))
            target.chop(3);
        // The wiki form carries the path alone: the bar stays, with no alias written after it.
        return QStringLiteral("- [[") + target + QStringLiteral("|]]\n");
    };
    QString md = QStringLiteral("# Mirefell Export\n\n");
    md += QStringLiteral("Exported: ") + s.exportedAtText + QStringLiteral("\n\n");
    md += QStringLiteral("---\n\n");
    if (o.includeDocuments && !s.documents.empty()) {
        md += QStringLiteral("## 📄 Documents\n\n");
        for (const WritingDocument& document : s.documents)
            if (const auto it = documentPaths.constFind(Uuid::canonical(document.id)); it != documentPaths.constEnd())
                md += link(document.title, *it);
        md += u'\n';
    }
    // `wanted` is a plain function pointer, so the lambdas passed in can't capture. The first
    // check keeps an empty group from getting a heading.
    const auto profileSection = [&](const QString& heading, bool (*wanted)(const PortableSnapshot::ProfilePage&)) {
        if (!std::any_of(s.profilePages.begin(), s.profilePages.end(), wanted))
            return;
        md += heading + QStringLiteral("\n\n");
        for (const auto& page : s.profilePages)
            if (wanted(page))
                if (const auto it = profilePaths.constFind(page.id); it != profilePaths.constEnd())
                    md += link(page.name, *it);
        md += u'\n';
    };
    if (o.includeProfiles) {
        // Items, organizations and other types have pages but no section here.
        profileSection(QStringLiteral("## 👤 Characters"), [](const PortableSnapshot::ProfilePage& p) { return p.isCharacter; });
        profileSection(QStringLiteral("## 📍 Locations"), [](const PortableSnapshot::ProfilePage& p) { return p.isLocation; });
    }
    if (o.includeTimeline && !s.eventPages.empty()) {
        md += QStringLiteral("## 📅 Timeline\n\n");
        for (const auto& event : s.eventPages)
            if (const auto it = eventPaths.constFind(event.id); it != eventPaths.constEnd())
                md += link(event.title, *it);
        md += u'\n';
    }
    if (s.worldBible)
        md += QStringLiteral("## Worldbuilding\n\n- [World Bible](World_Bible.md)\n\n");
    if (assetsExported)
        md += QStringLiteral("## Workspace Assets\n\n"
                             "Asset files sync through the Cloud Folder when available. This export includes copied "
                             "files and an asset index for portability.\n\n"
                             "- [Asset Index](Workspace_Assets/Asset_Index.md)\n\n");
    return md;
}

QString ExportRun::readme() const
{
    // One text for every backup: it names every folder a backup can hold, whichever the options
    // left out, so two backups of the same library always carry the same guide.
    const QStringList lines{
        QStringLiteral("# Mirefell Backup"),
        QString(),
        QStringLiteral("Created: ") + localizedExportDate(QDateTime::currentDateTimeUtc()),
        QString(),
        QStringLiteral("## Contents"),
        QString(),
        QStringLiteral("- **Documents/**: Your documents in Markdown format (Obsidian-compatible)"),
        QStringLiteral("- **RTF_Documents/**: Original RTF files with full formatting"),
        QStringLiteral("- **Profiles/**: Character, location, and item profiles"),
        QStringLiteral("- **Timeline/**: Story timeline events"),
        QStringLiteral("- **World_Bible.md**: Worldbuilding references, lore, cultures, species, languages, and connections"),
        QStringLiteral("- **Workspace_Assets/**: Local-only workspace asset files, when included"),
        QStringLiteral("- **project_data.json**: Complete project data in JSON format"),
        QStringLiteral("- **backup-manifest.json**: Verified file inventory with source IDs, sizes, and SHA-256 hashes"),
        QStringLiteral("- **Index.md**: Quick reference index"),
        QString(),
        QStringLiteral("## Using with Obsidian"),
        QString(),
        QStringLiteral("1. Copy the entire export folder to your Obsidian vault"),
        QStringLiteral("2. The files use Obsidian-compatible [[wikilinks]]"),
        QStringLiteral("3. YAML frontmatter is included for each file"),
        QString(),
        QStringLiteral("## Restoring Data"),
        QString(),
        QStringLiteral("The `project_data.json` file contains all your data in a portable format"),
        QStringLiteral("that can be imported into Mirefell or processed by other tools."),
        QString(),
        QStringLiteral("Workspace assets sync through the Cloud Folder when available. This backup"),
        QStringLiteral("includes copied asset files when the Assets export option is enabled."),
        QString(),
        QStringLiteral("## File Formats"),
        QString(),
        QStringLiteral("- Markdown files (.md) are plain text and can be opened anywhere"),
        QStringLiteral("- RTF files preserve your original formatting"),
        QStringLiteral("- JSON provides structured data access"),
    };
    return lines.join(u'\n');
}

// Builds the folder directly under its final name and removes it whole on failure. No lock lies
// beside it, which is how removeStaleBackupStaging() tells it from a backup's staging folder.
QString ExportRun::markdown()
{
    ensureDirectory(m_directory);
    Stage stage;
    stage.root = QDir(m_directory).filePath(QStringLiteral("Mirefell_Export_") + Uuid::make());
    try {
        ensureDirectory(stage.root);
        makeMarkdown(stage, 0.0, 1.0);
    } catch (const ExportFailure&) {
        QDir(stage.root).removeRecursively();
        throw;
    }
    return stage.root;
}

// Stages the files, describes them in a manifest, zips them, checks the zip against the manifest
// and only then gives it the final name. Until that move the archive has a hidden partial name, so
// an unchecked one doesn't appear as a backup. Progress goes to 0.3 with the pages, 0.45 with the
// JSON, 0.5 when staging is done, 0.8 with the archive and 0.99 with the check.
QString ExportRun::backup()
{
    ensureDirectory(m_directory);
    const QString name = QStringLiteral("Mirefell_Backup_")
        + QLocale(QLocale::C).toString(s.now.toLocalTime(), QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".zip");
    const QString destination = QDir(m_directory).filePath(name);
    // exists() follows links and says no for one whose target is gone, so links are tested apart.
    // This check avoids useless work; the move at the end decides again, as the name may be taken
    // meanwhile.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        raise(ExportError::destinationAlreadyExists(name));
    removeStaleBackupStaging(m_directory);
    // The staging folder, the unfinished archive and the run's lock share one id, so whatever a
    // killed run leaves can be told apart from a live run's and removed at the next start.
    const QString runId = Uuid::make();
    Stage stage;
    stage.root = QDir(m_directory).filePath(stagingPrefix + runId);
    // The unfinished archive (and the archive writer's own temporary file) lies beside it.
    const QString partial = QDir(m_directory).filePath(partialPrefix + runId + partialSuffix);
    // The lock outlives the try block, so it is still held while either ending removes the staging
    // folder. It must exist before that folder, because a staging folder without a lock would pass
    // for a finished export.
    const BackupRunLock runLock(stage.root);
    if (!runLock.held())
        raise(ExportError::atStep(ExportError::Kind::failedToCreateArchive,
                                  QStringLiteral("The backup could not start in %1.").arg(m_directory)));
    bool partialIsOurs = false;
    try {
        ensurePrivateDirectory(stage.root);
        makeMarkdown(stage, 0.0, 0.3);
        // Must come before the RTF loop below, which empties the cached RTF that this needs.
        const QByteArray json = jsonBytes(0.3, 0.45);
        writeStaged(stage, QStringLiteral("project_data.json"), json, QStringLiteral("backup:project-data"),
                    QStringLiteral("project-json"));
        if (s.options.includeDocuments) {
            ensureDirectory(QDir(stage.root).filePath(QStringLiteral("RTF_Documents")));
            for (std::size_t i = 0; i < s.documents.size(); ++i) {
                const WritingDocument& document = s.documents[i];
                const QString id = Uuid::canonical(document.id);
                // A copy and not a reference, since the next line empties the cache entry. From
                // then on rtfOf() returns empty bytes for this document, so no later step may ask
                // for its RTF.
                const QByteArray rtf = rtfOf(i);
                m_rtf[i] = QByteArray(); // written once; no need to hold it longer
                const QString fileName = stage.context.allocator.allocate(QStringLiteral("RTF_Documents"), document.title,
                                                                          QStringLiteral("rtf"), id);
                // The document's id was registered once already for its Markdown page; the
                // different object type is what lets registerEntry() accept this second file.
                writeStaged(stage, QStringLiteral("RTF_Documents/") + fileName, rtf, id, QStringLiteral("document-rtf"));
            }
        }
        writeStaged(stage, QStringLiteral("README.md"), readme().toUtf8(),
                    QStringLiteral("backup:readme"), QStringLiteral("readme"));
        report(0.5);

        // Built once all registered files are on disk. A file staged after this point would be
        // missing from the manifest and, since the archive's sources are taken from it, from the
        // zip.
        const auto manifest = makeBackupManifest(stage.context.entries(), stage.root, s.now);
        if (!manifest)
            raise(manifest.error());
        consult(BackupOperation::writeFile(BackupManifest::fileName));
        // Written without registration, as the manifest's list is complete by now; the file is
        // added to the archive's sources separately below.
        writeAtomically(QDir(stage.root).filePath(BackupManifest::fileName), manifest->encoded());
        // Runs between manifest and archive, so a change it makes in the stage comes after the
        // manifest recorded the files.
        if (m_hooks.sourceMutator)
            if (const auto message = m_hooks.sourceMutator(stage.root))
                raise(ExportError::atStep(ExportError::Kind::failedToWriteFile, *message));

        std::vector<ZipWriter::FileSource> sources;
        for (const BackupManifestEntry& entry : manifest->entries)
            sources.push_back({entry.relativePath, pathUnder(stage.root, entry.relativePath)});
        sources.push_back({BackupManifest::fileName, QDir(stage.root).filePath(BackupManifest::fileName)});
        // Gives the archive an order that doesn't depend on the order of writing. Capitals sort
        // first, so "README.md" comes before "backup-manifest.json".
        std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) {
            return backupnames::scalarLess(a.entryPath, b.entryPath);
        });
        if (QFileInfo::exists(partial))
            raise(ExportError::destinationAlreadyExists(QFileInfo(partial).fileName()));
        // From here on a failure removes the partial file. One found by the check above is left
        // alone, as this run didn't make it.
        partialIsOurs = true;
        QString zipError;
        // The finalize hook runs once every entry is in, as the archive is about to be closed.
        bool finalizeConsulted = false;
        // A refusal is stored instead of thrown through the archive writer. The last callback then
        // returns true, and the failure is thrown once writeFiles() has returned.
        std::optional<ExportFailure> finalizeFailure;
        const bool written = ZipWriter::writeFiles(
            partial, sources,
            [&](double fraction) {
                // The archive fills the range from 0.5 to 0.8, so half done reports 0.65.
                report(0.5 + 0.3 * fraction);
                if (!finalizeConsulted && fraction > 0) {
                    finalizeConsulted = true;
                    try {
                        consult(BackupOperation::finalizeArchive());
                    } catch (const ExportFailure& failure) {
                        finalizeFailure = failure;
                    }
                }
            },
            [&] { return finalizeFailure.has_value(); }, &zipError);
        // Tested before `written`, so the hook's own message wins over the writer's error.
        if (finalizeFailure)
            throw *finalizeFailure;
        if (!written) {
            raise(ExportError::atStep(ExportError::Kind::failedToCreateArchive, zipError));
        }
        // Covers an archive whose writer reported no progress above zero, so the hook is asked in
        // that case too.
        if (!finalizeConsulted)
            consult(BackupOperation::finalizeArchive());
        // The archive holds the same texts as the private staging folder, so only the owner may
        // read it until it is finished.
        QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser);

        consult(BackupOperation::verifyArchive());
        const auto verified = verifyArchive(partial, *manifest, {},
                                            [&](double fraction) { report(0.8 + 0.19 * fraction); });
        if (!verified)
            raise(verified.error());
        consult(BackupOperation::moveArchive());
        // The data is flushed before the move, so after a crash the final name doesn't stand for
        // contents that never reached the disk.
        syncToDisk(partial);
        moveWithoutReplacing(partial, destination);
        // The partial name no longer exists after the move, so the cleanup must not look for it.
        partialIsOurs = false;
        // The finished backup is one of the author's files like any other.
        QFile::setPermissions(destination, usualFileMode());
    } catch (const ExportFailure&) {
        QDir(stage.root).removeRecursively();
        if (partialIsOurs)
            QFile::remove(partial);
        throw;
    }
    QDir(stage.root).removeRecursively();
    report(1.0);
    return destination;
}

} // namespace

// Decodes saved file bytes into the documents at the same index. It must run before an export,
// since the JSON and RTF are made from document.content alone. Entries without bytes are skipped,
// so a second call after success changes nothing. On an error the documents before the failing one
// are already decoded.
Expected<void, ExportError> loadSavedDocuments(PortableSnapshot& snapshot)
{
    for (std::size_t i = 0; i < snapshot.savedFiles.size() && i < snapshot.documents.size(); ++i) {
        auto& saved = snapshot.savedFiles[i];
        if (!saved)
            continue;
        WritingDocument& document = snapshot.documents[i];
        auto content = decodeDocumentBytes(document.title, saved->bytes, saved->format);
        if (!content)
            return Unexpected(ExportError::atStep(ExportError::Kind::modelContextUnavailable,
                QCoreApplication::translate("DataPortability", "The document \"%1\" could not be read: %2")
                    .arg(document.title, content.error().description())));
        document.content = std::move(*content);
        // The full content has just been set, so the pending preview is dropped.
        document.pendingContentPreview.reset();
        saved.reset();
    }
    return {};
}

Expected<QByteArray, ExportError> exportToJSON(const PortableSnapshot& snapshot, const ExportControl& control)
{
    // jsonBytes() touches no file and asks no hook, so default hooks and an empty directory are
    // enough here.
    const PortabilityHooks hooks;
    try {
        ExportRun run(snapshot, QString(), hooks, control);
        return run.jsonBytes(0.0, 1.0);
    } catch (const ExportFailure& failure) {
        return Unexpected(failure.error);
    }
}

namespace {

// Runs an export and turns a thrown ExportFailure into an error value; other exceptions pass
// through.
template <class Fn>
Expected<QString, ExportError> runGuarded(Fn&& fn)
{
    try {
        return fn();
    } catch (const ExportFailure& failure) {
        return Unexpected(failure.error);
    }
}

} // namespace

Expected<QString, ExportError> createTemporaryJSONExport(const QByteArray& data, const QString& exportDirectory)
{
    // Only the given bytes are written, so an empty snapshot will do. It and the hooks are named
    // locals because ExportRun keeps references to them.
    const PortableSnapshot none;
    const PortabilityHooks hooks;
    return runGuarded([&] { return ExportRun(none, exportDirectory, hooks, {}).temporaryJSON(data); });
}

Expected<QString, ExportError> exportToMarkdownFolder(const PortableSnapshot& snapshot, const QString& exportDirectory,
                                                      const PortabilityHooks& hooks, const ExportControl& control)
{
    return runGuarded([&] { return ExportRun(snapshot, exportDirectory, hooks, control).markdown(); });
}

Expected<QString, ExportError> createFullBackup(const PortableSnapshot& snapshot, const QString& exportDirectory,
                                                const PortabilityHooks& hooks, const ExportControl& control)
{
    return runGuarded([&] { return ExportRun(snapshot, exportDirectory, hooks, control).backup(); });
}

// Picks the writer by format on a single ExportRun, passing hooks and progress through. Saved
// documents must have been loaded already, as nothing here decodes them.
Expected<QString, ExportError> runExport(const PortableSnapshot& snapshot, PortableExportFormat format,
                                         const QString& exportDirectory, const PortabilityHooks& hooks,
                                         const ExportControl& control)
{
    try {
        ExportRun run(snapshot, exportDirectory, hooks, control);
        switch (format) {
        case PortableExportFormat::json: return run.json();
        case PortableExportFormat::markdown: return run.markdown();
        case PortableExportFormat::fullBackup: return run.backup();
        }
        // Reached only by a value outside the three formats.
        return Unexpected(ExportError{ExportError::Kind::failedToWriteFile, {}, {}, {}});
    } catch (const ExportFailure& failure) {
        return Unexpected(failure.error);
    }
}

} // namespace portability

// ---------------------------------------------------------------- the service

DataPortabilityService::DataPortabilityService(const WorkspaceAssetStore& assets, QString exportDirectory,
                                               PortabilityHooks hooks, QObject* parent)
    : QObject(parent), m_exportDirectory(std::move(exportDirectory)), m_hooks(std::move(hooks))
{
    // A path function given by the caller wins. The default keeps a reference to the store, so the
    // store must outlive the calls made through it.
    if (!m_hooks.assetPath)
        m_hooks.assetPath = [&assets](const WorkspaceAsset& asset) { return assets.fileURL(asset); };
}

DataPortabilityService::~DataPortabilityService() = default;

// The state of one export from start() to its completion call, shared by the queued slices and the
// worker. `builder` is empty once the snapshot has been taken.
struct DataPortabilityService::Run {
    PortableExportFormat format = PortableExportFormat::fullBackup;
    std::unique_ptr<PortableSnapshotBuilder> builder;
    Completion done;
};

// Returns before the queued conversions begin; the first slice runs from the event loop. Each call
// has its own Run, so several exports can be under way at once.
void DataPortabilityService::start(PortableExportFormat format, PortabilityInputs inputs, Completion done)
{
    auto run = std::make_shared<Run>();
    run->format = format;
    run->builder = std::make_unique<PortableSnapshotBuilder>(std::move(inputs), m_hooks);
    run->done = std::move(done);
    // With `this` as context the call is dropped when the service is destroyed, so a run still
    // taking its snapshot ends there without calling `done`.
    QTimer::singleShot(0, this, [this, run] { runSlice(run); });
}

void DataPortabilityService::runSlice(const std::shared_ptr<Run>& run)
{
    // Works for about 8 ms and then queues itself again, so other events are handled between
    // slices.
    if (!run->builder->step(std::chrono::milliseconds(8))) {
        QTimer::singleShot(0, this, [this, run] { runSlice(run); });
        return;
    }
    startWorker(run);
}

void DataPortabilityService::startWorker(const std::shared_ptr<Run>& run)
{
    // Taken only after step() has returned true, else parts would be missing. Dropping the builder
    // next also drops its pointers to the live model objects before the worker starts.
    auto snapshot = std::make_shared<PortableSnapshot>(run->builder->take());
    run->builder.reset();
    // Tested only in the queued call at the end. The worker itself doesn't use the service, which
    // may be destroyed meanwhile, so it gets its own copies of the directory and hooks.
    QPointer<DataPortabilityService> self(this);
    const PortableExportFormat format = run->format;
    const QString directory = m_exportDirectory;
    const PortabilityHooks hooks = m_hooks;
    // Once started, a run goes on to its end and writes its files whoever still waits for it.
    QThreadPool::globalInstance()->start([snapshot, format, directory, hooks, self, run] {
        Expected<QString, ExportError> result = QString();
        // Decoding happens here, off the calling thread, and a document that can't be read ends
        // the run before an export file is written.
        if (const auto loaded = portability::loadSavedDocuments(*snapshot); !loaded) {
            result = Unexpected(loaded.error());
        } else {
            switch (format) {
            case PortableExportFormat::json:
                // The JSON is made in memory first, so a failure there leaves no folder behind.
                // The hooks are not passed on for this format.
                if (const auto bytes = portability::exportToJSON(*snapshot); !bytes)
                    result = Unexpected(bytes.error());
                else
                    result = portability::createTemporaryJSONExport(*bytes, directory);
                break;
            case PortableExportFormat::markdown:
                result = portability::exportToMarkdownFolder(*snapshot, directory, hooks);
                break;
            case PortableExportFormat::fullBackup:
                result = portability::createFullBackup(*snapshot, directory, hooks);
                break;
            }
        }
        // Posted to the application object's thread, so `done` is not called from the pool thread.
        // If the service is gone by then, the files stay and the result is dropped.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, run, result = std::move(result)] {
            if (self && run->done)
                run->done(result);
        }, Qt::QueuedConnection);
    });
}

} // namespace mirefell
