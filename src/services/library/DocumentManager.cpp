// Construction, storage roots, coordinated file access, loading and the cloud bookkeeping files.
#include "services/library/DocumentManager_p.h"

#include "services/library/CanonicalDocumentContent.h"
#include "services/library/DocumentLibraryCatalogBuild.h"
#include "services/library/LibraryDocumentContent.h"
#include "services/library/OpenDocumentRegistry.h"

#include "platform/Check.h"
#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "models/writing/DocumentCodec.h"
#include "models/writing/Manuscript.h"
#include "platform/store/ModelContext.h"
#include "platform/text/WordCount.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "platform/preferences/EditorPreferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace mirefell {

MIREFELL_LOG(lcDocumentLibrary, "DocumentLibrary")

DocumentManager& DocumentManager::shared()
{
    static DocumentManager* manager = [] {
        Options options;
        options.userDefaults = &Settings::standard();
        // The application's window paints before the catalog is read.
        options.loadCatalogInBackground = true;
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

DocumentManager::Impl::Impl(DocumentManager& owner, Options options)
    : q(owner),
      m_options(std::move(options)),
      m_userDefaults(m_options.userDefaults ? m_options.userDefaults : &Settings::standard()),
      m_clock(m_options.clock ? m_options.clock : &Clock::system()),
      m_folders({m_options.iCloudStorageEnabled, m_options.localDocumentsDirectoryOverride,
                 m_options.iCloudContainerURLOverride},
                *m_userDefaults),
      m_files(m_options.fileCoordinator ? *m_options.fileCoordinator : FileCoordinator::shared()),
      m_cloud(m_folders, m_files, *m_userDefaults, m_entries),
      m_catalog({*m_userDefaults, *m_clock, m_folders, m_files, m_entries, m_cloud},
                {[this] { flushTrackedRefresh(); },
                 [this](const QUuid& id) {
                     // The history goes with the entry; a restore running on it keeps it until
                     // the restore ends.
                     if (RevisionSnapshotStore* store = m_revisions.revisionSnapshots())
                         store->remove(Uuid::canonical(id));
                 },
                 [this](const QUuid& id) { return storedBookTitle(id); },
                 [this](const QUuid& id) { return m_openDocuments && m_openDocuments->document(id); }},
                m_options.listStoreDelayMilliseconds),
      m_revisions({m_options.revisionSnapshotsDirectory, !m_options.localDocumentsDirectoryOverride.has_value(),
                   m_options.encodePackage, m_options.decodePackage},
                  m_entries, *m_clock,
                  [this](WritingDocument restored, QByteArray bytes, CancelToken token) {
                      return m_writer.persistDocumentSnapshot(std::move(restored), std::move(bytes), std::move(token));
                  }),
      m_writer({m_options.persistenceOverride, m_options.encodePackage},
               {m_folders, m_files, m_entries, m_cloud, m_revisions, *m_clock},
               {[this](const WritingDocument& saved, const QString& hash, const QString& path) {
                    persistSuccessfulSave(saved, hash, path);
                    emit q.documentSaved(saved);
                },
                [this](const WritingDocument& theirs) {
                    m_catalog.refreshTrackedDocumentSnapshots(theirs, false);
                    storeListsNow(false);
                },
                [this](const QString& message) { q.showErrorMessage(message); },
                [this](const QString& message) { q.showErrorMessage(message, FailureKind::information); }}),
      m_saveAs({m_folders, m_files, m_entries, m_cloud, m_catalog, m_writer, m_revisions, m_options.encodePackage}),
      m_exporter(*m_userDefaults, m_files.coordinator()),
      m_savedSource(m_folders, m_files, m_entries,
                    {[this](const QUuid& id, bool includeRecents) { return savedManuscriptEntry(id, includeRecents); },
                     [this] { return m_isRestoringRevision; },
                     [this](const QUuid& id) -> std::optional<SavedManuscriptSource::LibraryState::OpenDraft> {
                         const auto& current = open().document();
                         if (!current || current->id != id)
                             return std::nullopt;
                         return SavedManuscriptSource::LibraryState::OpenDraft{current->lastModified,
                                                                               open().hasUnsavedChanges()};
                     }}),
      m_current(makeOpenDocument()),
      m_exports(m_exporter, m_catalog, [this]() -> const std::optional<WritingDocument>& { return open().document(); })
{
}

std::shared_ptr<OpenDocument> DocumentManager::Impl::makeOpenDocument()
{
    return std::make_shared<OpenDocument>(OpenDocument::Services{
        &m_writer, &m_saveAs, m_clock, [this] { return q.autoSaveEnabled(); }, [this] { return q.autoSaveInterval(); },
        [this](const QUuid& id) { return m_entries.isDeleted(id); }, [this] { q.flushOpenEditor(); }});
}

void DocumentManager::Impl::bindOpenDocument()
{
    OpenDocument* open = m_current.get();
    QObject::connect(open, &OpenDocument::metadataChanged, &q, [this] { holdOpenDocument(); });
    QObject::connect(open, &OpenDocument::metadataChanged, &q, &DocumentManager::currentDocumentChanged);
    QObject::connect(open, &OpenDocument::contentsChanged, &q, &DocumentManager::currentContentChanged);
    QObject::connect(open, &OpenDocument::saveStatusChanged, &q, &DocumentManager::saveStatusChanged);
    QObject::connect(open, &OpenDocument::hasUnsavedChangesChanged, &q, &DocumentManager::hasUnsavedChangesChanged);
    // A save that goes through ends the failure it shows; any other message stays.
    QObject::connect(open, &OpenDocument::saveSucceeded, &q, [this] {
        updateDocumentStats();
        if (m_saveFailureShown) {
            const bool wasShown = m_failures.isShown() && m_failures.message() == *m_saveFailureShown;
            m_failures.withdraw(*m_saveFailureShown);
            if (wasShown)
                emit q.errorChanged();
        }
        m_saveFailureShown.reset();
    });
    QObject::connect(open, &OpenDocument::changesGivenUp, &q,
                     [this](const WritingDocument& lastSaved) { restoreListedFromFile(lastSaved); });
    QObject::connect(open, &OpenDocument::saveFailed, &q, [this](const QString& message) {
        q.showErrorMessage(message, FailureKind::unsavedChanges);
        m_saveFailureShown = message;
    });
    // An editor's text reaches the lists and the counts with the debounced store.
    QObject::connect(open, &OpenDocument::contentsChanged, &q, [this](const QObject* origin) {
        if (origin)
            noteContentEdited();
    });
}

void DocumentManager::Impl::editThrough(std::shared_ptr<OpenDocument> next)
{
    // The one edited so far may live on with another holder: it no longer speaks for the library.
    QObject::disconnect(m_current.get(), nullptr, &q, nullptr);
    m_current = std::move(next);
    bindOpenDocument();
    emit q.openDocumentChanged();
}

void DocumentManager::Impl::leaveShared()
{
    if (m_current.use_count() == 1 || m_heldDocumentID.isNull())
        return;
    m_openDocuments->release(m_heldDocumentID, &q);
    m_heldDocumentID = QUuid();
    std::shared_ptr<OpenDocument> own = makeOpenDocument();
    own->takeOver(*m_current);
    editThrough(std::move(own));
    // The window shows no document from now on.
    m_current->replace(std::nullopt);
}

void DocumentManager::Impl::retire(std::shared_ptr<OpenDocument> previous)
{
    // Those whose saves are over go.
    std::erase_if(m_retiring, [](const std::shared_ptr<OpenDocument>& kept) { return !kept->hasSaveTask(); });
    // Another holder keeps it; one with nothing to write goes now.
    if (previous.use_count() > 1 || !previous->isOpen() || !previous->hasSaveTask())
        return;
    OpenDocument* retiring = previous.get();
    m_retiring.push_back(std::move(previous));
    // Its failures are the author's to know: the edits it holds are not on disk.
    QObject::connect(retiring, &OpenDocument::saveFailed, &q,
                     [this](const QString& message) { q.showErrorMessage(message, FailureKind::unsavedChanges); });
    // Checked once the save's own turn is over (it reports its outcome before it ends).
    const auto dropWhenDone = [this, retiring] {
        QTimer::singleShot(0, &q, [this, retiring] {
            std::erase_if(m_retiring, [retiring](const std::shared_ptr<OpenDocument>& kept) {
                return kept.get() == retiring && !kept->hasSaveTask();
            });
        });
    };
    QObject::connect(retiring, &OpenDocument::saveStatusChanged, &q, dropWhenDone);
    QObject::connect(retiring, &OpenDocument::hasUnsavedChangesChanged, &q, dropWhenDone);
}

DocumentManager::DocumentManager(Options options, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, std::move(options)))
{
    d->m_openDocuments = new OpenDocumentRegistry(this);
    d->bindOpenDocument();
    d->m_editorSyncFallbackScopeID = ActiveDocumentEditorScopeStore::makeDocumentManagerScopeID();
    connect(&d->m_catalog, &LibraryCatalogStore::catalogChanged, this, &DocumentManager::documentCatalogChanged);
    connect(&d->m_catalog, &LibraryCatalogStore::recentsChanged, this, &DocumentManager::recentDocumentsChanged);
    connect(&d->m_catalog, &LibraryCatalogStore::catalogRefreshFinished, this, &DocumentManager::catalogRefreshFinished);
    connect(&d->m_catalog, &LibraryCatalogStore::loaded, this, &DocumentManager::catalogLoaded);
    connect(&d->m_catalog, &LibraryCatalogStore::fileRefused, this, [this](const QString& message) { showErrorMessage(message); });
    connect(&d->m_catalog, &LibraryCatalogStore::syncError, this,
            [this](const QString& message) { d->setDocumentSyncState(DocumentSyncState::error(message)); });

    // A save whose version the history could not keep is told once, until a version is kept
    // again: otherwise a restore would silently miss it.
    d->m_revisions.setRecordObserver([this](const WritingDocument& saved, const std::optional<LibraryError>& error) {
        if (!error) {
            d->m_historyFailureShown.remove(saved.id);
            return;
        }
        if (d->m_historyFailureShown.contains(saved.id))
            return;
        d->m_historyFailureShown.insert(saved.id);
        showErrorMessage(tr("“%1” was saved, but this version could not be kept in its version history: %2")
                             .arg(saved.title, error->description()),
                         FailureKind::followUp);
    });

    // Changes seen in the cloud folder lead to a refresh of the catalog.
    connect(&d->m_cloud, &LibraryCloudFolder::changed, &d->m_catalog, &LibraryCatalogStore::scheduleCatalogRefreshFromStorage);

    d->ensureDocumentsDirectoryExists();
    if (d->m_options.loadCatalogInBackground) {
        d->m_catalog.deferLoading();
        // Started by the owner as a rule; this only keeps a library nobody starts from waiting.
        QTimer::singleShot(1000, this, [this] { startLoadingCatalog(); });
    } else {
        d->m_catalog.loadDocumentCatalog();
        d->m_catalog.loadRecentDocuments();
    }
}

OpenDocumentRegistry& DocumentManager::openDocuments() const { return *d->m_openDocuments; }

DocumentManager::~DocumentManager()
{
    d->open().cancelPendingSave();
    d->m_catalog.flushPendingStores();
}

void DocumentManager::configure(store::ModelContext* context)
{
    d->m_modelContext = context;
    // Lists built before the store was handed over take the titles it keeps now.
    d->m_catalog.recoverStoredTitles();
    emit modelContextConfigured();
}

std::optional<QString> DocumentManager::Impl::storedBookTitle(const QUuid& id) const
{
    if (!m_modelContext)
        return std::nullopt;
    const QString key = Uuid::canonical(id);
    const auto found = m_modelContext->fetch<Manuscript>([&](const Manuscript& m) { return m.documentId() == key; });
    if (!found || found->empty())
        return std::nullopt;
    return found->front()->title();
}

// ---- published state and collaborators ----------------------------------------------------

store::ModelContext* DocumentManager::modelContext() const { return d->m_modelContext; }
void DocumentManager::setParagraphIndex(ParagraphIndexDatabase* index) { d->m_paragraphIndex = index; }
ParagraphIndexDatabase* DocumentManager::paragraphIndex() const { return d->m_paragraphIndex; }
const std::optional<WritingDocument>& DocumentManager::currentDocument() const { return d->open().document(); }
OpenDocument& DocumentManager::openDocument() const { return d->open(); }
const std::vector<WritingDocument>& DocumentManager::documentCatalog() const { return d->m_catalog.catalog(); }
const std::vector<WritingDocument>& DocumentManager::recentDocuments() const { return d->m_catalog.recents(); }
bool DocumentManager::isCatalogLoaded() const { return d->m_catalog.isLoaded(); }
void DocumentManager::ensureCatalogLoaded() { d->m_catalog.ensureLoaded(); }
void DocumentManager::startLoadingCatalog() { d->m_catalog.loadInBackground(); }
SaveStatus DocumentManager::saveStatus() const { return d->open().saveStatus(); }
void DocumentManager::showImportSavingStatus() { d->setSaveStatus(SaveStatus::saving); }

void DocumentManager::endImportSavingStatus()
{
    if (d->open().saveStatus() == SaveStatus::saving)
        d->setSaveStatus(SaveStatus::idle);
}

void DocumentManager::setSaveStatus(SaveStatus status) { d->setSaveStatus(status); }

void DocumentManager::showImportedStatus() { d->setSaveStatus(SaveStatus::imported); }

void DocumentManager::endImportedStatus()
{
    if (d->open().saveStatus() == SaveStatus::imported)
        d->setSaveStatus(SaveStatus::idle);
}

bool DocumentManager::hasUnsavedChanges() const { return d->open().hasUnsavedChanges(); }
bool DocumentManager::isRestoringRevision() const { return d->m_isRestoringRevision; }
const DocumentSyncState& DocumentManager::documentSyncState() const { return d->m_documentSyncState; }
const QString& DocumentManager::errorMessage() const { return d->m_failures.message(); }
bool DocumentManager::showError() const { return d->m_failures.isShown(); }
qint64 DocumentManager::currentWordCount() const { return d->m_currentWordCount; }
qint64 DocumentManager::currentCharacterCount() const { return d->m_currentCharacterCount; }
quint64 DocumentManager::editRevision() const { return d->open().editRevision(); }
QString DocumentManager::editorSyncFallbackScopeID() const { return d->m_editorSyncFallbackScopeID; }

std::optional<QString> DocumentManager::loadedContentHash(const QUuid& id) const
{
    return d->m_entries.loadedContentHash(id);
}

bool DocumentManager::isRestoreInProgress(const QUuid& documentID) const
{
    return d->m_revisions.isRestoreInProgress(documentID);
}

std::optional<WritingDocument> DocumentManager::documentForWorkspaceOpening(const QString& documentId,
                                                                          const std::optional<QString>& preferredTitle)
{
    return d->documentForWorkspaceOpening(documentId, preferredTitle);
}

const LibraryStorageFolders& DocumentManager::storageFolders() const { return d->m_folders; }
const LibraryFiles& DocumentManager::files() const { return d->m_files; }
const DocumentEntries& DocumentManager::documentEntries() const { return d->m_entries; }
LibraryCatalogStore& DocumentManager::catalogStore() { return d->m_catalog; }
const LibraryCloudFolder& DocumentManager::cloudFolder() const { return d->m_cloud; }
DocumentWriter& DocumentManager::writer() { return d->m_writer; }
RevisionRestorer& DocumentManager::revisions() { return d->m_revisions; }
LibrarySaveAs& DocumentManager::documentSaveAs() { return d->m_saveAs; }
LibraryExporter& DocumentManager::exporter() const { return d->m_exporter; }
LibraryDocumentExports& DocumentManager::exports() const { return d->m_exports; }
SavedManuscriptSource& DocumentManager::savedManuscripts() const { return d->m_savedSource; }

void DocumentManager::setUnsavedChangesPrompt(std::function<UnsavedChangesAnswer()> prompt)
{
    d->m_options.unsavedChangesPrompt = std::move(prompt);
}


std::function<QCoro::Task<void>()> DocumentManager::editorSyncSettleForSessions() { return d->editorSettle(); }
CommandCenter& DocumentManager::commands() const { return d->commandCenter(); }

// ---- state ---------------------------------------------------------------------------------

void DocumentManager::setShowError(bool shown)
{
    if (d->m_failures.isShown() == shown)
        return;
    // Closed by the author: whatever waited behind it comes forward.
    if (shown)
        d->m_failures.reopen();
    else
        d->m_failures.close();
    emit errorChanged();
}

DocumentManager::FailureKind DocumentManager::errorKind() const
{
    return d->m_failures.kind();
}

void DocumentManager::showErrorMessage(const QString& message, FailureKind kind)
{
    // What the author is shown goes to the log too (it names files, never their text).
    qCWarning(lcDocumentLibrary).noquote() << "shown to the author:" << message.section(QLatin1Char('\n'), 0, 0);
    // Whoever watches for failures (a quit that stops on one) hears of each, even where the
    // banner stays as it is.
    d->m_failures.report(message, kind);
    emit errorChanged();
}

void DocumentManager::showNoticeAbout(const QUuid& documentId, const QString& message)
{
    d->m_noticeAbout = std::pair(documentId, message);
    showErrorMessage(message, FailureKind::information);
}

QStringList DocumentManager::waitingErrorMessages() const
{
    return d->m_failures.waiting();
}

bool DocumentManager::Impl::setCurrentDocument(std::optional<WritingDocument> document)
{
    const QUuid id = document ? document->id : QUuid();
    const QUuid left = m_heldDocumentID;
    // Another holder (a pop-out window's session) edits through the library's object too.
    const bool shared = m_current.use_count() > 1;
    // Kept until the document has moved on: whoever else edits through it keeps it after that.
    std::shared_ptr<OpenDocument> previous = m_current;
    // Another window (a pop-out) edits the document through the object the library takes.
    bool editedElsewhere = !id.isNull() && id == left && shared && m_current->isOpen()
                           && m_current->document()->id == id;
    if (!id.isNull() && id != left) {
        // The document's own OpenDocument: the one another window (a pop-out) edits it through,
        // so both edit the one text; else the one edited so far when it edits nothing now and
        // nobody else holds it, else a new one that carries on where the window stands.
        std::shared_ptr<OpenDocument> given = m_openDocuments->acquire(id, &q, [this, shared] {
            if (!m_current->isOpen() && !shared)
                return m_current;
            std::shared_ptr<OpenDocument> made = makeOpenDocument();
            made->takeOver(*m_current);
            return made;
        });
        if (!MIREFELL_CHECK(given))
            return false;
        editedElsewhere = given->isOpen();
        // One the library could not keep alive (listed without a share in it) or that edits
        // another document is not taken: the window that edits it comes forward instead.
        if (editedElsewhere && (given.use_count() == 0 || given->document()->id != id)) {
            m_openDocuments->release(id, &q);
            m_openDocuments->focus(id, &q);
            return false;
        }
        if (!left.isNull())
            m_openDocuments->release(left, &q);
        // The window's editor shows the text the other window edits, as news to it.
        if (editedElsewhere)
            given->countContentPast(m_current->contentRevision());
        if (given != m_current)
            editThrough(std::move(given));
    } else if (id.isNull() && !left.isNull()) {
        leaveShared();
        // Letting go is never refused.
        if (!m_heldDocumentID.isNull())
            (void)m_openDocuments->move(*m_current, &q, left, QUuid());
    }
    m_heldDocumentID = id;
    // Another window's object already holds the document, with what was typed there: only the
    // library's own listeners are told it is the open one now.
    if (!editedElsewhere) {
        m_current->replace(std::move(document));
    } else {
        emit q.currentDocumentChanged();
        emit q.currentContentChanged();
    }
    if (m_noticeAbout && m_noticeAbout->first != id) {
        // A notice about another draft goes with that draft.
        const bool shown = m_failures.isShown() && m_failures.kind() == FailureQueue::Kind::information
                        && m_failures.message() == m_noticeAbout->second;
        m_noticeAbout.reset();
        if (shown) {
            m_failures.close();
            emit q.errorChanged();
        }
    }
    if (previous != m_current)
        retire(std::move(previous));
    // Counting a long manuscript is not keystroke work: edits recount on the debounced flush.
    updateDocumentStats();
    return true;
}

void DocumentManager::Impl::holdOpenDocument()
{
    // The document changed without setCurrentDocument (let go of, or given another id by a
    // write): the registry follows. Letting go is never refused.
    const QUuid now = open().document() ? open().document()->id : QUuid();
    if (now == m_heldDocumentID)
        return;
    if (MIREFELL_CHECK(m_openDocuments->move(open(), &q, m_heldDocumentID, now)))
        m_heldDocumentID = now;
}

void DocumentManager::Impl::setSaveStatus(SaveStatus status)
{
    open().setSaveStatus(status);
}

void DocumentManager::Impl::setDocumentSyncState(DocumentSyncState state)
{
    if (m_documentSyncState == state)
        return;
    m_documentSyncState = std::move(state);
    emit q.documentSyncStateChanged();
}

void DocumentManager::Impl::updateDocumentStats()
{
    // Typing pauses recount only the paragraphs the edits touched since the last count.
    const QString text = q.currentDocument() ? q.currentDocument()->content.string() : QString();
    const auto stats = m_countedText ? wordcount::textStatsAfterEdit(*m_countedText, m_countedStats, text)
                                     : wordcount::textStats(text);
    m_countedText = text;
    m_countedStats = stats;
    const qint64 words = stats.wordCount;
    const qint64 characters = stats.characterCount;
    if (words == m_currentWordCount && characters == m_currentCharacterCount)
        return;
    m_currentWordCount = words;
    m_currentCharacterCount = characters;
    emit q.statsChanged();
}

bool DocumentManager::autoSaveEnabled() const
{
    return EditorPreferences::autoSaveEnabled.value(*d->m_userDefaults);
}

void DocumentManager::setAutoSaveEnabled(bool enabled)
{
    EditorPreferences::autoSaveEnabled.setValue(*d->m_userDefaults, enabled);
}

double DocumentManager::autoSaveInterval() const
{
    return EditorPreferences::autoSaveInterval.value(*d->m_userDefaults);
}

void DocumentManager::setAutoSaveInterval(double seconds)
{
    EditorPreferences::autoSaveInterval.setValue(*d->m_userDefaults, seconds);
}

QString DocumentManager::Impl::pendingEditorSyncScopeID() const
{
    if (q.currentDocument())
        return ActiveDocumentEditorScopeStore::mainEditorScopeID(Uuid::canonical(q.currentDocument()->id));
    return m_editorSyncFallbackScopeID;
}

DocumentLibraryCatalog DocumentManager::buildLibraryCatalog(const std::vector<Manuscript*>& manuscripts,
                                                            const std::vector<WritingSeries*>& series) const
{
    const QSet<QUuid> excluded = d->m_entries.idsWhere([](const DocumentEntry& e) { return e.deleted || e.cloudDeleted; });
    return buildDocumentLibraryCatalog(d->m_catalog.catalog(), manuscripts, series, excluded);
}

// ---- storage roots -------------------------------------------------------------------------

void DocumentManager::Impl::ensureDocumentsDirectoryExists()
{
    if (!QDir().mkpath(m_folders.localDocumentsDirectory())) {
        setDocumentSyncState(DocumentSyncState::error(
            QStringLiteral("The folder “%1” couldn’t be created.").arg(m_folders.localDocumentsDirectory())));
        return;
    }
    const auto documents = m_folders.cloudDocumentsDirectory();
    const auto metadata = m_folders.cloudMetadataDirectory();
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
    m_cloud.migrateLocalDraftsIfNeeded(m_catalog.loadPersistedCatalogMetadata());
    m_cloud.startWatching();
    // The first gathering: what changed while the application was not running.
    m_catalog.scheduleCatalogRefreshFromStorage();
    setDocumentSyncState(DocumentSyncState::of(DocumentSyncState::Kind::ready));
}

// ---- files ---------------------------------------------------------------------------------

// ---- loading -------------------------------------------------------------------------------

} // namespace mirefell
