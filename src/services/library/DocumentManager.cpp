// Construction, storage roots, coordinated file access, loading and the cloud bookkeeping files.
#include "services/library/DocumentManager.h"

#include "services/library/CanonicalDocumentContent.h"

#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/docx/DocXReader.h"
#include "platform/text/PlainTextFormat.h"
#include "platform/docx/DocXReader.h"
#include "platform/text/RtfReader.h"
#include "platform/text/LegacyWordReader.h"
#include "platform/text/HtmlFormat.h"
#include "platform/text/MarkdownFormat.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace mirefell {

MIREFELL_LOG(lcLargeManuscriptPerformance, "LargeManuscriptPerformance")
MIREFELL_LOG(lcDocumentLibrary, "DocumentLibrary")

namespace {
const QString kCloudDeletedIDs = QStringLiteral("iCloudDeletedDocumentIDs");
const QString kAutoSaveEnabled = QStringLiteral("autoSaveEnabled");
const QString kAutoSaveInterval = QStringLiteral("autoSaveInterval");
const QString kContainerSetting = QStringLiteral("iCloudContainerURLOverride");

const QStringList searchExtensions = {QStringLiteral("rtf"), QStringLiteral("docx"), QStringLiteral("doc"),
                                      QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("md"),
                                      QStringLiteral("txt"), QStringLiteral("markdown"), QStringLiteral("plainText")};

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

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
      m_clock(m_options.clock ? m_options.clock : &LibraryClock::system())
{
    m_editorSyncFallbackScopeID = ActiveDocumentEditorScopeStore::makeDocumentManagerScopeID();
    m_listStoreTimer.setSingleShot(true);
    m_listStoreTimer.setInterval(m_options.listStoreDelayMilliseconds);
    connect(&m_listStoreTimer, &QTimer::timeout, this, &DocumentManager::flushPendingStores);

    const QVariant stored = m_userDefaults->object(kCloudDeletedIDs);
    for (const QVariant& entry : stored.toList()) {
        if (const auto id = Uuid::parse(entry.toString()))
            m_cloudDeletedDocumentIDs.insert(*id);
    }
    if (stored.typeId() == QMetaType::QStringList) {
        for (const QString& entry : stored.toStringList())
            if (const auto id = Uuid::parse(entry))
                m_cloudDeletedDocumentIDs.insert(*id);
    }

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
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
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
    qint64 words = 0;
    qint64 characters = 0;
    if (m_currentDocument) {
        const QString& text = m_currentDocument->content.string();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        bool inWord = false;
        while (true) {
            const qsizetype next = finder.toNextBoundary();
            if (next < 0)
                break;
            ++characters;
            bool blank = true;
            for (qsizetype i = start; i < next; ++i) {
                const QChar c = text.at(i);
                if (!(c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85))) {
                    blank = false;
                    break;
                }
            }
            if (!blank && !inWord)
                ++words;
            inWord = !blank;
            start = next;
        }
    }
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

std::optional<QString> DocumentManager::loadedContentHash(const QUuid& id) const
{
    const auto it = m_loadedContentHashes.constFind(id);
    if (it == m_loadedContentHashes.constEnd())
        return std::nullopt;
    return *it;
}

QString DocumentManager::pendingEditorSyncScopeID() const
{
    if (m_currentDocument)
        return ActiveDocumentEditorScopeStore::mainEditorScopeID(Uuid::canonical(m_currentDocument->id));
    return m_editorSyncFallbackScopeID;
}

// ---- storage roots -------------------------------------------------------------------------

QString DocumentManager::localDocumentsDirectory() const
{
    if (m_options.localDocumentsDirectoryOverride)
        return *m_options.localDocumentsDirectoryOverride;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return joined(documents, QStringLiteral("LorvaneDocuments"));
}

std::optional<QString> DocumentManager::iCloudContainerRoot() const
{
    if (m_options.iCloudContainerURLOverride)
        return QDir::cleanPath(*m_options.iCloudContainerURLOverride);
    if (!m_options.iCloudStorageEnabled)
        return std::nullopt;
    // The synced folder the author chose, if any; off by default.
    const QString chosen = m_userDefaults->string(kContainerSetting);
    if (chosen.isEmpty() || !QDir::isAbsolutePath(chosen))
        return std::nullopt;
    return QDir::cleanPath(chosen);
}

std::optional<QString> DocumentManager::iCloudDocumentsDirectory() const
{
    const auto root = iCloudContainerRoot();
    if (!root)
        return std::nullopt;
    return joined(*root, QStringLiteral("Documents/LorvaneDocuments"));
}

std::optional<QString> DocumentManager::iCloudMetadataDirectory() const
{
    const auto root = iCloudContainerRoot();
    if (!root)
        return std::nullopt;
    return joined(*root, QStringLiteral("Documents/LorvaneMetadata"));
}

QString DocumentManager::documentsDirectory() const
{
    return iCloudDocumentsDirectory().value_or(localDocumentsDirectory());
}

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
    migrateLocalDraftsToICloudIfNeeded();
    setupICloudMetadataQuery();
    setDocumentSyncState(DocumentSyncState::of(DocumentSyncState::Kind::ready));
}

// ---- files ---------------------------------------------------------------------------------

QString DocumentManager::documentFileURL(const WritingDocument& document) const
{
    return joined(documentsDirectory(), Uuid::canonical(document.id) + u'.' + fileExtension(document.originalFormat));
}

std::optional<QString> DocumentManager::syncedMetadataURL(const QUuid& id) const
{
    const auto folder = iCloudMetadataDirectory();
    if (!folder)
        return std::nullopt;
    return joined(*folder, Uuid::canonical(id) + QStringLiteral(".json"));
}

std::optional<QString> DocumentManager::findDocumentFile(const QUuid& id, std::optional<DocumentFormat> preferred) const
{
    QStringList folders{documentsDirectory()};
    if (QDir::cleanPath(localDocumentsDirectory()) != QDir::cleanPath(folders.first()))
        folders << localDocumentsDirectory();
    QStringList extensions = searchExtensions;
    if (preferred) {
        const QString own = fileExtension(*preferred);
        extensions.removeAll(own);
        extensions.prepend(own);
    }
    const QString base = Uuid::canonical(id) + u'.';
    for (const QString& folder : folders) {
        for (const QString& extension : extensions) {
            const QString candidate = joined(folder, base + extension);
            // A plain synced folder has no "not downloaded yet" items: existence decides.
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return std::nullopt;
}

bool DocumentManager::isICloudURL(const QString& path) const
{
    const auto root = iCloudContainerRoot();
    if (!root)
        return false;
    return QDir::cleanPath(path).startsWith(*root + u'/');
}

bool DocumentManager::documentFileExists(const WritingDocument& document) const
{
    return QFileInfo(documentFileURL(document)).isFile();
}

Expected<QByteArray, LibraryError> DocumentManager::coordinatedReadData(const QString& path) const
{
    auto data = FileCoordinator::shared().read(path);
    if (!data)
        return Unexpected(LibraryError::fromFile(data.error()));
    return *data;
}

DocumentManager::VoidResult DocumentManager::coordinatedWriteData(const QByteArray& data, const QString& path,
                                                                  const std::optional<QString>& expectedHash) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Unexpected(LibraryError::fromFile(
            {FileError::Kind::WriteFailed, path, QStringLiteral("The folder could not be created.")}));
    auto& coordinator = FileCoordinator::shared();
    if (!expectedHash) {
        auto written = coordinator.write(path, data);
        if (!written)
            return Unexpected(LibraryError::fromFile(written.error()));
        return {};
    }
    // The check and the write happen while the path is held, so no writer slips in between.
    std::optional<LibraryError> failure;
    auto coordinated = coordinator.coordinate(path, [&] {
        auto current = coordinator.read(path);
        if (!current) {
            failure = LibraryError::fromFile(current.error());
            return;
        }
        if (contentHash(*current) != *expectedHash) {
            failure = LibraryError::historyChanged();
            return;
        }
        auto written = coordinator.write(path, data);
        if (!written)
            failure = LibraryError::fromFile(written.error());
    });
    if (!coordinated)
        return Unexpected(LibraryError::fromFile(coordinated.error()));
    if (failure)
        return Unexpected(*failure);
    return {};
}

DocumentManager::VoidResult DocumentManager::coordinatedRemoveItem(const QString& path) const
{
    if (!QFileInfo::exists(path))
        return {};
    auto removed = FileCoordinator::shared().remove(path);
    if (!removed && removed.error().kind != FileError::Kind::NotFound)
        return Unexpected(LibraryError::fromFile(removed.error()));
    return {};
}

QString DocumentManager::contentHash(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// ---- loading -------------------------------------------------------------------------------

Expected<AttributedString, FormatError> DocumentManager::loadContent(const QByteArray& data, DocumentFormat format)
{
    switch (format) {
    case DocumentFormat::docx:
        return DocXReader::read(data);
    case DocumentFormat::doc:
        return LegacyWordReader::read(data);
    case DocumentFormat::rtf:
        return RtfReader::read(data);
    case DocumentFormat::html: {
        auto result = HtmlFormat::read(data);
        if (!result)
            return Unexpected(result.error());
        return result->content;
    }
    case DocumentFormat::markdown: {
        auto result = MarkdownFormat::read(data);
        if (!result)
            return Unexpected(result.error());
        return result->content;
    }
    case DocumentFormat::plainText: {
        auto text = PlainTextFormat::decode(data);
        if (!text)
            return Unexpected(text.error());
        return AttributedString(*text);
    }
    }
    return RtfReader::read(data);
}

DocumentFormat DocumentManager::documentFormat(const QString& path)
{
    return documentFormatForFileExtension(QFileInfo(path).suffix());
}

QString DocumentManager::storageFallbackTitle(const QUuid& id, const std::optional<QString>& filePath)
{
    if (!filePath)
        return generatedFallbackTitle;
    const QString name = QFileInfo(*filePath).completeBaseName();
    if (isStorageIdentifierTitle(name, id))
        return generatedFallbackTitle;
    return name;
}

bool DocumentManager::isStorageIdentifierTitle(const QString& title, const QUuid& id)
{
    return title.trimmed().compare(Uuid::canonical(id), Qt::CaseInsensitive) == 0;
}

std::optional<QString> DocumentManager::normalizedPreferredTitle(const std::optional<QString>& title, const QUuid& id)
{
    if (!title)
        return std::nullopt;
    const QString trimmed = title->trimmed();
    if (trimmed.isEmpty() || isStorageIdentifierTitle(trimmed, id))
        return std::nullopt;
    return trimmed;
}

bool DocumentManager::isGeneratedStorageFallbackTitle(const QString& title, const QUuid&)
{
    return title.trimmed() == generatedFallbackTitle;
}

std::optional<WritingDocument> DocumentManager::loadDocumentFromDisk(const QUuid& id,
                                                                      const DocumentCatalogMetadata& metadata,
                                                                      bool allowPlaceholder)
{
    if (m_deletedDocumentIDs.contains(id) || isDeletedInCloud(id))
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

    const auto cloudDocuments = iCloudDocumentsDirectory();
    const auto storedFile = findDocumentFile(id, metadata.originalFormat);
    const bool bookmarkFirst = !cloudDocuments || !storedFile;

    if (bookmarkFirst && metadata.originalFileBookmark) {
        if (const auto path = resolveBookmark(*metadata.originalFileBookmark); !path) {
            result = QStringLiteral("bookmark-error");
        } else if (QFileInfo(*path).isFile()) {
            source = QStringLiteral("bookmark");
            QElapsedTimer step;
            step.start();
            auto bytes = readDocumentBytes(*path);
            if (!bytes) {
                result = QStringLiteral("bookmark-error");
            } else {
                if (logging)
                    qCInfo(lcLargeManuscriptPerformance).noquote()
                        << QStringLiteral("document-load read id=%1 source=bookmark bytes=%2 elapsed=%3s")
                               .arg(idText).arg(bytes->size()).arg(seconds(step.nsecsElapsed()));
                step.restart();
                auto content = decodeDocumentBytes(*path, *bytes, metadata.originalFormat);
                if (!content) {
                    result = QStringLiteral("bookmark-error");
                } else {
                    chars = content->length();
                    if (logging)
                        qCInfo(lcLargeManuscriptPerformance).noquote()
                            << QStringLiteral("document-load parse id=%1 source=bookmark chars=%2 elapsed=%3s")
                                   .arg(idText).arg(chars).arg(seconds(step.nsecsElapsed()));
                    WritingDocument document = base();
                    document.content = *content;
                    document.originalFileBookmark = metadata.originalFileBookmark;
                    document.originalFileURL = QUrl::fromLocalFile(*path);
                    const QString hash = contentHash(*bytes);
                    m_loadedContentHashes.insert(id, hash);
                    m_unavailableDocumentIDs.remove(id);
                    if (!cloudDocuments)
                        rememberFileSignature(id, *path, hash, *content);
                    if (cloudDocuments) {
                        WritingDocument copy = document;
                        copy.originalFileBookmark.reset();
                        copy.originalFileURL.reset();
                        auto written = coordinatedWriteData(*bytes, documentFileURL(copy));
                        VoidResult metadataWritten = written ? writeSyncedMetadata(copy, hash) : written;
                        if (written && metadataWritten) {
                            document = copy;
                            rememberFileSignature(id, documentFileURL(copy), hash, *content);
                        }
                        else
                            setDocumentSyncState(DocumentSyncState::error(
                                QStringLiteral("Could not copy ") + metadata.title + QStringLiteral(" to iCloud: ")
                                + (written ? metadataWritten.error() : written.error()).description()));
                    }
                    result = QStringLiteral("success");
                    return finish(document);
                }
            }
        }
    }

    const auto file = storedFile ? storedFile : findDocumentFile(id, metadata.originalFormat);
    if (!file) {
        if (allowPlaceholder) {
            source = result = QStringLiteral("placeholder");
            m_unavailableDocumentIDs.insert(id);
            WritingDocument placeholder = base();
            placeholder.originalFileBookmark = metadata.originalFileBookmark;
            return finish(placeholder);
        }
        return finish(std::nullopt);
    }
    source = QStringLiteral("app-folder");
    QElapsedTimer step;
    step.start();
    auto bytes = readDocumentBytes(*file);
    if (!bytes) {
        result = QStringLiteral("app-folder-error");
        return finish(std::nullopt);
    }
    if (logging)
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("document-load read id=%1 source=app-folder bytes=%2 elapsed=%3s")
                   .arg(idText).arg(bytes->size()).arg(seconds(step.nsecsElapsed()));
    step.restart();
    auto content = decodeDocumentBytes(*file, *bytes, metadata.originalFormat);
    if (!content) {
        result = QStringLiteral("app-folder-error");
        return finish(std::nullopt);
    }
    chars = content->length();
    if (logging)
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("document-load parse id=%1 source=app-folder chars=%2 elapsed=%3s")
                   .arg(idText).arg(chars).arg(seconds(step.nsecsElapsed()));
    WritingDocument document = base();
    document.content = *content;
    if (!cloudDocuments)
        document.originalFileBookmark = metadata.originalFileBookmark;
    const QString hash = contentHash(*bytes);
    m_loadedContentHashes.insert(id, hash);
    m_unavailableDocumentIDs.remove(id);
    rememberFileSignature(id, *file, hash, *content);
    result = QStringLiteral("success");
    return finish(document);
}

// ---- cloud bookkeeping ---------------------------------------------------------------------

bool DocumentManager::isDeletedInCloud(const QUuid& id) const
{
    if (m_cloudDeletedDocumentIDs.contains(id))
        return true;
    const auto folder = iCloudMetadataDirectory();
    if (!folder)
        return false;
    return QFileInfo::exists(joined(*folder, Uuid::canonical(id) + QStringLiteral(".deleted")));
}

DocumentManager::VoidResult DocumentManager::recordCloudDeletion(const QUuid& id)
{
    const auto folder = iCloudMetadataDirectory();
    if (!folder || m_newDocumentIDsAwaitingFirstSave.contains(id) || isDeletedInCloud(id))
        return {};
    auto written = coordinatedWriteData(QByteArray(1, '\x01'), joined(*folder, Uuid::canonical(id) + QStringLiteral(".deleted")));
    if (!written)
        return written;
    rememberCloudDeletions({id});
    return {};
}

DocumentManager::VoidResult DocumentManager::writeSyncedMetadata(const WritingDocument& document,
                                                                 const std::optional<QString>& hash)
{
    if (document.originalFileBookmark)
        return {};
    const auto url = syncedMetadataURL(document.id);
    if (!url)
        return {};
    if (m_deletedDocumentIDs.contains(document.id))
        return Unexpected(LibraryError::cancelled());
    if (isDeletedInCloud(document.id))
        return Unexpected(LibraryError::cloudDocumentDeleted());
    SyncedDocumentMetadata record;
    record.id = document.id;
    record.title = document.title;
    record.lastModified = document.lastModified;
    record.previewText = libraryPreviewText(document);
    record.originalFormat = document.originalFormat;
    record.contentHash = hash ? hash : loadedContentHash(document.id);
    record.lastSavedDeviceName = currentDeviceName();
    return coordinatedWriteData(json::dump(record.toJson()), *url);
}

bool DocumentManager::rememberCloudDeletions(const QSet<QUuid>& ids)
{
    bool added = false;
    for (const QUuid& id : ids) {
        if (!m_cloudDeletedDocumentIDs.contains(id)) {
            m_cloudDeletedDocumentIDs.insert(id);
            added = true;
        }
        m_unavailableDocumentIDs.remove(id);
    }
    if (!added)
        return false;
    QStringList stored;
    for (const QUuid& id : m_cloudDeletedDocumentIDs)
        stored << Uuid::canonical(id);
    stored.sort();
    m_userDefaults->setValue(kCloudDeletedIDs, stored);
    return true;
}

} // namespace mirefell
