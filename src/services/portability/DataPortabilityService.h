#pragma once
// The exporter of the author's whole library: one portable JSON file, a folder of Markdown pages,
// or a verified backup archive, all written under <Documents>/Mirefell Exports/.
//
// An export runs in two stages. The records are GUI-thread objects, so their values (portable
// records, page texts, asset file paths) are taken on the GUI thread in short slices
// (PortableSnapshotBuilder). Everything after that (document pages and RTF copies, JSON, the
// archive, its manifest and its verification) runs on a worker over those plain values
// (the operations below). A run, once started, goes on to its end; one that fails leaves no
// staging folder, partial archive or half-written export behind.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "services/export/ExportControl.h"
#include "services/portability/DataPortabilityTypes.h"
#include "services/portability/PortableMapping.h"
#include "services/portability/PortableRecords.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class EntityProfile;
class TimelineEvent;
class WorkspaceAsset;
class WorkspaceAssetStore;

// The injectable parts of the exporter. Defaults: the current time and hooks that let every step
// pass; the service fills in the asset store's managed file of each asset.
struct PortabilityHooks {
    std::function<QDateTime()> now;
    // Asked before each named step (on the worker); an error text stops the run there.
    std::function<std::optional<QString>(const BackupOperation&)> failureInjector;
    // Called once per backup with the staging folder, after its manifest is written.
    std::function<std::optional<QString>(const QString& stagingFolder)> sourceMutator;
    // The stored file of an asset (GUI thread).
    std::function<QString(const WorkspaceAsset&)> assetPath;

    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
};

// A document's saved file, read off the GUI thread and decoded by the export's worker.
struct SavedDocumentFile {
    QByteArray bytes;
    DocumentFormat format = DocumentFormat::rtf;
};

// What the export screen hands over: documents as plain values (with their text, or with the
// bytes of their saved file in `savedFiles` at the same position), the records of the store,
// and the options.
struct PortabilityInputs {
    std::vector<WritingDocument> documents;
    std::vector<std::optional<SavedDocumentFile>> savedFiles;
    std::vector<EntityProfile*> profiles;
    std::vector<TimelineEvent*> events;
    std::vector<WorkspaceAsset*> assets;
    WorldbuildingPortabilityData worldbuilding;
    DataExportOptions options;
};

// Everything an export needs, as plain values a worker may read.
struct PortableSnapshot {
    DataExportOptions options;
    QDateTime now;            // stamps the backup's name and manifest, and the export date
    QString exportedAtText;   // the localized date of the index, world bible and README
    QString appVersion;
    std::vector<WritingDocument> documents;   // the section's documents (empty when switched off)
    std::vector<std::optional<SavedDocumentFile>> savedFiles; // decoded into `documents` by the worker
    portable::ExportableProject project;      // documents are added on the worker
    struct ProfilePage {
        QString id;
        QString name;
        QString folder;   // "Profiles/Characters", ..., or "Profiles"
        bool isCharacter = false;
        bool isLocation = false;
        QString text;
    };
    std::vector<ProfilePage> profilePages;
    struct EventPage {
        QString id;
        QString title;
        portability::EventPageText page;
    };
    std::vector<EventPage> eventPages;
    std::optional<QString> worldBible;   // present when worldbuilding is exported
    struct AssetFile {
        QString id;
        QString title;
        QString originalFilename;
        QString scopeFolder; // "Series_<id>", "Manuscript_<id>" or "Unscoped", sanitized
        QString kindLabel;
        QString scopeLabel;
        QString sourcePath;
    };
    std::vector<AssetFile> assets;
};

// Takes the snapshot from the records, a few at a time, so the GUI thread never stalls.
class PortableSnapshotBuilder {
public:
    PortableSnapshotBuilder(PortabilityInputs inputs, const PortabilityHooks& hooks);
    // Works until the budget is spent or everything is taken; true when done.
    bool step(std::chrono::milliseconds budget);
    PortableSnapshot take() { return std::move(m_snapshot); }

private:
    PortabilityInputs m_inputs;
    PortableSnapshot m_snapshot;
    std::deque<std::function<void()>> m_tasks;
};

namespace portability {

// The snapshot in one go (tests and small libraries).
PortableSnapshot takeSnapshot(PortabilityInputs inputs, const PortabilityHooks& hooks = {});

// The document's Markdown page: the same writer as the single-document Markdown export.
QString documentToMarkdown(const WritingDocument& document, const DataExportOptions& options);

// Decodes the saved files of the snapshot's documents into their text (worker). A file that
// cannot be read fails the export, naming the document.
Expected<void, ExportError> loadSavedDocuments(PortableSnapshot& snapshot);

// The portable JSON bytes of the snapshot (worker).
Expected<QByteArray, ExportError> exportToJSON(const PortableSnapshot& snapshot, const ExportControl& control = {});
// Writes `data` as "Mirefell_JSONExport_<UUID>/Mirefell_Export.json" in `exportDirectory`.
Expected<QString, ExportError> createTemporaryJSONExport(const QByteArray& data, const QString& exportDirectory);
// The Markdown folder "Mirefell_Export_<UUID>" in `exportDirectory`.
Expected<QString, ExportError> exportToMarkdownFolder(const PortableSnapshot& snapshot, const QString& exportDirectory,
                                                      const PortabilityHooks& hooks = {}, const ExportControl& control = {});
// The verified backup archive "Mirefell_Backup_<time stamp>.zip" in `exportDirectory`.
Expected<QString, ExportError> createFullBackup(const PortableSnapshot& snapshot, const QString& exportDirectory,
                                                const PortabilityHooks& hooks = {}, const ExportControl& control = {});

// Runs the chosen export to its end on the calling thread and returns the written file or
// folder. Nothing is left behind on failure.
Expected<QString, ExportError> runExport(const PortableSnapshot& snapshot, PortableExportFormat format,
                                         const QString& exportDirectory, const PortabilityHooks& hooks = {},
                                         const ExportControl& control = {});

// "<Documents>/Mirefell Exports".
QString defaultExportDirectory();

// Removes what backups killed part-way left in `exportDirectory` (their staging folders,
// unfinished archives and locks), never what a backup still running holds. Returns how many
// entries went. A full backup calls it first; the application calls it once at start.
int removeStaleBackupStaging(const QString& exportDirectory);

} // namespace portability

// The program's one exporter, built at start-up and handed to the screens that export: takes
// the snapshot in slices on the GUI thread, then runs the export on a worker. Runs are
// independent of each other and of whoever started them: each goes on to its end and reports
// to its completion. The published state is the service's own and no run changes it: a screen
// keeps its own export state.
class DataPortabilityService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isExporting READ isExporting CONSTANT)
    Q_PROPERTY(double exportProgress READ exportProgress CONSTANT)
public:
    using Completion = std::function<void(const Expected<QString, ExportError>&)>;

    // `assets` gives each asset's stored file unless the hooks do.
    explicit DataPortabilityService(const WorkspaceAssetStore& assets,
                                    QString exportDirectory = portability::defaultExportDirectory(),
                                    PortabilityHooks hooks = {}, QObject* parent = nullptr);
    ~DataPortabilityService() override;

    const QString& exportDirectory() const { return m_exportDirectory; }
    bool isExporting() const { return m_isExporting; }
    double exportProgress() const { return m_exportProgress; }
    const std::optional<ExportError>& exportError() const { return m_exportError; }

    // Starts one export; `done` is called on the GUI thread with the written file or folder.
    void start(PortableExportFormat format, PortabilityInputs inputs, Completion done);

private:
    struct Run;
    void runSlice(const std::shared_ptr<Run>& run);
    void startWorker(const std::shared_ptr<Run>& run);

    QString m_exportDirectory;
    PortabilityHooks m_hooks;
    const bool m_isExporting = false;
    const double m_exportProgress = 0.0;
    const std::optional<ExportError> m_exportError;
};

} // namespace mirefell
