// Construction, storage roots, coordinated file access, loading and the cloud bookkeeping files.
#include "services/library/DocumentManager.h"

#include "services/library/CanonicalDocumentContent.h"
#include "services/library/DocumentLibraryCatalogBuild.h"

#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "models/writing/DocumentCodec.h"
#include "platform/text/WordCount.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirefell {

MIREFELL_LOG(lcDocumentLibrary, "DocumentLibrary")

namespace {
const QString kAutoSaveEnabled = QStringLiteral("autoSaveEnabled");
const QString kAutoSaveInterval = QStringLiteral("autoSaveInterval");

QString seconds(qint64 nanoseconds)
{
    return QString::number(double(nanoseconds) / 1e9, 'f', 3);
}

// Bookmarks are plain absolute paths here, stored as UTF-8.
std::optional<QString> resolveBookmark(const QByteArray& bookmark)
{
    const QString path = QString::fromUtf8(bookmark);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}
} // namespace

DocumentManager& DocumentManager::shared()
{
    static DocumentManager* manager = [] {
        Options options;
        options.userDefaults = &Settings::standard();
        useCanonicalPackage(options);
        return new DocumentManager(std::move(options));
    }();
    return *manager;
}

void DocumentManager::useCanonicalPackage(Options& options)
{
    options.encodePackage = [](const AttributedString& text) { return CanonicalDocumentContent::encodePackage(text); };
    options.decodePackage = [](const QByteArray& package, const QString& plainText) {
        return CanonicalDocumentContent::decode(QByteArray(), plainText, package);
    };
}

DocumentManager::DocumentManager(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_userDefaults(m_options.userDefaults ? m_options.userDefaults : &Settings::standard()),
      m_clock(m_options.clock ? m_options.clock : &LibraryClock::system()),
      m_folders({m_options.iCloudStorageEnabled, m_options.localDocumentsDirectoryOverride,
                 m_options.iCloudContainerURLOverride},
                *m_userDefaults),
      m_files(m_options.fileCoordinator ? *m_options.fileCoordinator : FileCoordinator::shared()),
      m_cloud(m_folders, m_files, *m_userDefaults, m_entries),
      m_revisions({m_options.revisionSnapshotsDirectory, !m_options.localDocumentsDirectoryOverride.has_value(),
                   m_options.encodePackage, m_options.decodePackage},
                  m_entries, *m_clock,
                  [this](WritingDocument restored, QByteArray bytes, CancelToken token) {
                      return persistDocumentSnapshot(std::move(restored), std::move(bytes), std::move(token));
                  }),
      m_exporter(*m_userDefaults, m_files.coordinator()),
      m_savedSource(m_folders, m_files, m_entries,
                    {[this](const QUuid& id, bool includeRecents) { return savedManuscriptEntry(id, includeRecents); },
                     [this] { return m_isRestoringRevision; },
                     [this](const QUuid& id) -> std::optional<SavedManuscriptSource::LibraryState::OpenDraft> {
                         if (!m_currentDocument || m_currentDocument->id != id)
                             return std::nullopt;
                         return SavedManuscriptSource::LibraryState::OpenDraft{m_currentDocument->lastModified,
                                                                               m_hasUnsavedChanges};
                     }})
{
    m_editorSyncFallbackScopeID = ActiveDocumentEditorScopeStore::makeDocumentManagerScopeID();
    m_listStoreTimer.setSingleShot(true);
    m_listStoreTimer.setInterval(m_options.listStoreDelayMilliseconds);
    connect(&m_listStoreTimer, &QTimer::timeout, this, &DocumentManager::flushPendingStores);

    // Changes seen in the cloud folder lead to a refresh of the catalog.
    connect(&m_cloud, &LibraryCloudFolder::changed, this, &DocumentManager::scheduleCatalogRefreshFromStorage);

    loadStoredFileSignatures();
    ensureDocumentsDirectoryExists();
    loadDocumentCatalog();
    loadRecentDocuments();
}

DocumentManager::~DocumentManager()
{
    if (m_saveTask)
        m_saveTask->token->cancelled = true;
    flushPendingStores();
}

void DocumentManager::configure(store::ModelContext* context)
{
    m_modelContext = context;
}

QString DocumentManager::currentDeviceName()
{
    return LibraryCloudFolder::currentDeviceName();
}

// ---- state ---------------------------------------------------------------------------------

void DocumentManager::setShowError(bool shown)
{
    if (m_showError == shown)
        return;
    m_showError = shown;
    emit errorChanged();
}

void DocumentManager::showErrorMessage(const QString& message)
{
    m_errorMessage = message;
    m_showError = true;
    emit errorChanged();
}

void DocumentManager::setCurrentDocument(std::optional<WritingDocument> document)
{
    m_currentDocument = std::move(document);
    emit currentDocumentChanged();
    // Counting a long manuscript is not keystroke work: edits recount on the debounced flush.
    updateDocumentStats();
}

void DocumentManager::setSaveStatus(SaveStatus status)
{
    if (m_saveStatus == status)
        return;
    m_saveStatus = status;
    emit saveStatusChanged();
}

void DocumentManager::setHasUnsavedChanges(bool value)
{
    if (m_hasUnsavedChanges == value)
        return;
    m_hasUnsavedChanges = value;
    emit hasUnsavedChangesChanged();
}

void DocumentManager::setDocumentSyncState(DocumentSyncState state)
{
    if (m_documentSyncState == state)
        return;
    m_documentSyncState = std::move(state);
    emit documentSyncStateChanged();
}

void DocumentManager::updateDocumentStats()
{
    const auto stats = m_currentDocument ? wordcount::textStats(m_currentDocument->content.string())
                                         : wordcount::TextStats{};
    const qint64 words = stats.wordCount;
    const qint64 characters = stats.characterCount;
    if (words == m_currentWordCount && characters == m_currentCharacterCount)
        return;
    m_currentWordCount = words;
    m_currentCharacterCount = characters;
    emit statsChanged();
}

bool DocumentManager::autoSaveEnabled() const
{
    return m_userDefaults->value<bool>(kAutoSaveEnabled, true);
}

void DocumentManager::setAutoSaveEnabled(bool enabled)
{
    m_userDefaults->setValue(kAutoSaveEnabled, enabled);
}

double DocumentManager::autoSaveInterval() const
{
    return m_userDefaults->value<double>(kAutoSaveInterval, 2.0);
}

void DocumentManager::setAutoSaveInterval(double seconds)
{
    m_userDefaults->setValue(kAutoSaveInterval, seconds);
}

QString DocumentManager::pendingEditorSyncScopeID() const
{
    if (m_currentDocument)
        return ActiveDocumentEditorScopeStore::mainEditorScopeID(Uuid::canonical(m_currentDocument->id));
    return m_editorSyncFallbackScopeID;
}

DocumentLibraryCatalog DocumentManager::buildLibraryCatalog(const std::vector<Manuscript*>& manuscripts,
                                                            const std::vector<WritingSeries*>& series) const
{
    const QSet<QUuid> excluded = m_entries.idsWhere([](const DocumentEntry& e) { return e.deleted || e.cloudDeleted; });
    return buildDocumentLibraryCatalog(m_documentCatalog, manuscripts, series, excluded);
}

// ---- storage roots -------------------------------------------------------------------------

void DocumentManager::ensureDocumentsDirectoryExists()
{
    if (!QDir().mkpath(localDocumentsDirectory())) {
        setDocumentSyncState(DocumentSyncState::error(
            QStringLiteral("The folder “%1” couldn’t be created.").arg(localDocumentsDirectory())));
        return;
    }
    const auto documents = iCloudDocumentsDirectory();
    const auto metadata = iCloudMetadataDirectory();
    if (!documents || !metadata) {
        setDocumentSyncState(DocumentSyncState::of(DocumentSyncState::Kind::localOnly));
        return;
    }
    setDocumentSyncState(DocumentSyncState::of(DocumentSyncState::Kind::syncing));
    for (const QString& folder : {*documents, *metadata}) {
        if (!QDir().mkpath(folder)) {
            setDocumentSyncState(
                DocumentSyncState::error(QStringLiteral("The folder “%1” couldn’t be created.").arg(folder)));
            return;
        }
    }
    m_cloud.migrateLocalDraftsIfNeeded(loadPersistedCatalogMetadata());
    m_cloud.startWatching();
    // The first gathering: what changed while the application was not running.
    scheduleCatalogRefreshFromStorage();
    setDocumentSyncState(DocumentSyncState::of(DocumentSyncState::Kind::ready));
}

// ---- files ---------------------------------------------------------------------------------

bool DocumentManager::documentFileExists(const WritingDocument& document) const
{
    return QFileInfo(documentFileURL(document)).isFile();
}

// ---- loading -------------------------------------------------------------------------------

DocumentFormat DocumentManager::documentFormat(const QString& path)
{
    return documentFormatForFileExtension(QFileInfo(path).suffix());
}

std::optional<WritingDocument> DocumentManager::loadDocumentFromDisk(const QUuid& id,
                                                                      const DocumentCatalogMetadata& metadata,
                                                                      bool allowPlaceholder)
{
    if (m_entries.isDeleted(id) || m_cloud.isDeletedInCloud(id))
        return std::nullopt;

    QElapsedTimer total;
    total.start();
    QString source = QStringLiteral("unresolved");
    QString result = QStringLiteral("not-found");
    qint64 chars = 0;
    const QString idText = Uuid::canonical(id);
    const bool logging = lcLargeManuscriptPerformance().isInfoEnabled();
    if (logging)
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("document-load start id=%1 title=%2 format=%3")
                   .arg(idText, metadata.title, toRaw(metadata.originalFormat));
    const auto finish = [&](std::optional<WritingDocument> document) {
        if (logging)
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("document-load finish id=%1 source=%2 result=%3 chars=%4 elapsed=%5s")
                       .arg(idText, source, result)
                       .arg(chars)
                       .arg(seconds(total.nsecsElapsed()));
        return document;
    };
    const auto base = [&] {
        WritingDocument document;
        document.id = id;
        document.title = metadata.title;
        document.lastModified = metadata.lastModified;
        document.originalFormat = metadata.originalFormat;
        return document;
    };

    // Reads and decodes one file, logging each step; none when either fails.
    struct Read {
        QByteArray bytes;
        AttributedString content;
    };
    const auto readFile = [&](const QString& path) -> std::optional<Read> {
        QElapsedTimer step;
        step.start();
        auto bytes = readDocumentBytes(path);
        if (!bytes)
            return std::nullopt;
        if (logging)
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("document-load read id=%1 source=%2 bytes=%3 elapsed=%4s")
                       .arg(idText, source).arg(bytes->size()).arg(seconds(step.nsecsElapsed()));
        step.restart();
        auto content = decodeDocumentBytes(path, *bytes, metadata.originalFormat);
        if (!content)
            return std::nullopt;
        chars = content->length();
        if (logging)
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("document-load parse id=%1 source=%2 chars=%3 elapsed=%4s")
                       .arg(idText, source).arg(chars).arg(seconds(step.nsecsElapsed()));
        return Read{std::move(*bytes), std::move(*content)};
    };

    const auto cloudDocuments = iCloudDocumentsDirectory();
    const auto storedFile = findDocumentFile(id, metadata.originalFormat);
    const bool bookmarkFirst = !cloudDocuments || !storedFile;

    if (bookmarkFirst && metadata.originalFileBookmark) {
        if (const auto path = resolveBookmark(*metadata.originalFileBookmark); !path) {
            result = QStringLiteral("bookmark-error");
        } else if (QFileInfo(*path).isFile()) {
            source = QStringLiteral("bookmark");
            if (const auto read = readFile(*path); !read) {
                result = QStringLiteral("bookmark-error");
            } else {
                WritingDocument document = base();
                document.content = read->content;
                document.originalFileBookmark = metadata.originalFileBookmark;
                document.originalFileURL = QUrl::fromLocalFile(*path);
                const QString hash = contentHash(read->bytes);
                m_entries.edit(id, [&hash](DocumentEntry& e) {
                    e.loadedContentHash = hash;
                    e.unavailable = false;
                });
                if (!cloudDocuments)
                    rememberFileSignature(id, *path, hash, read->content);
                if (cloudDocuments) {
                    WritingDocument copy = document;
                    copy.originalFileBookmark.reset();
                    copy.originalFileURL.reset();
                    auto written = m_files.write(read->bytes, documentFileURL(copy));
                    VoidResult metadataWritten = written ? m_cloud.writeSyncedMetadata(copy, hash) : written;
                    if (written && metadataWritten) {
                        document = copy;
                        rememberFileSignature(id, documentFileURL(copy), hash, read->content);
                    } else {
                        setDocumentSyncState(DocumentSyncState::error(
                            QStringLiteral("Could not copy ") + metadata.title + QStringLiteral(" to the Cloud Folder: ")
                            + (written ? metadataWritten.error() : written.error()).description()));
                    }
                }
                result = QStringLiteral("success");
                return finish(document);
            }
        }
    }

    const auto file = storedFile ? storedFile : findDocumentFile(id, metadata.originalFormat);
    if (!file) {
        if (allowPlaceholder) {
            source = result = QStringLiteral("placeholder");
            m_entries.setUnavailable(id, true);
            WritingDocument placeholder = base();
            placeholder.originalFileBookmark = metadata.originalFileBookmark;
            return finish(placeholder);
        }
        return finish(std::nullopt);
    }
    source = QStringLiteral("app-folder");
    const auto read = readFile(*file);
    if (!read) {
        result = QStringLiteral("app-folder-error");
        return finish(std::nullopt);
    }
    WritingDocument document = base();
    document.content = read->content;
    if (!cloudDocuments)
        document.originalFileBookmark = metadata.originalFileBookmark;
    const QString hash = contentHash(read->bytes);
    m_entries.edit(id, [&hash](DocumentEntry& e) {
        e.loadedContentHash = hash;
        e.unavailable = false;
    });
    rememberFileSignature(id, *file, hash, read->content);
    result = QStringLiteral("success");
    return finish(document);
}

} // namespace mirefell
