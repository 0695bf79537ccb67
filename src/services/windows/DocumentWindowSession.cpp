#include "services/windows/DocumentWindowSession.h"

#include "platform/Check.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/text/WordCount.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/EditorContentSyncBarrier.h"
#include "services/library/DocumentWriter.h"
#include "services/library/RevisionRestorer.h"

#include "platform/Clock.h"
#include "services/library/LibraryDocumentExports.h"
#include "services/library/OpenDocumentRegistry.h"

#include <QPointer>

MIREFELL_LOG(lcDocumentWindow, "DocumentWindowSession")

namespace mirefell {

namespace {

CancelToken freshToken()
{
    return std::make_shared<CancelFlag>();
}

} // namespace

DocumentWindowSession::DocumentWindowSession(WritingDocument document, DocumentManager* library, QString editorScopeID,
                                             QObject* parent)
    : QObject(parent),
      m_library(*library),
      m_editorScopeID(editorScopeID.isEmpty() ? ActiveDocumentEditorScopeStore::makeDocumentWindowEditorScopeID()
                                              : std::move(editorScopeID)),
      // A document someone edits already keeps the text it has there; only a new one is made
      // with `document`.
      m_kept(m_library.openDocuments().acquire(QUuid(document.id), this, [this, &document] {
          // Saved in the library's turns, on the wall clock the window's countdowns always ran
          // on. What it is told reads the library (and this session's editor scope) alone: any
          // session that edits the document keeps it, also after this one is gone.
          DocumentManager* library = &m_library;
          const QString scope = m_editorScopeID;
          auto made = std::make_shared<OpenDocument>(OpenDocument::Services{
              &library->writer(), &library->documentSaveAs(), &Clock::system(),
              [library] { return library->autoSaveEnabled(); }, [library] { return library->autoSaveInterval(); },
              [library](const QUuid& id) { return library->documentEntries().isDeleted(id); },
              [library, scope] { EditorContentSyncBarrier::flushPendingSync(scope, library->commands()); }});
          made->replace(std::move(document));
          return made;
      })),
      m_open(*m_kept)
{
    MIREFELL_CHECK_GUI_THREAD();
    connect(&m_open, &OpenDocument::metadataChanged, this, &DocumentWindowSession::documentChanged);
    // The text replaced from outside the editor (a restored revision): the editor shows it afresh.
    connect(&m_open, &OpenDocument::contentsChanged, this, [this](const QObject* origin) {
        refreshStats();
        if (!origin)
            emit contentReplaced();
    });
    connect(&m_open, &OpenDocument::saveStatusChanged, this, &DocumentWindowSession::saveStatusChanged);
    connect(&m_open, &OpenDocument::hasUnsavedChangesChanged, this, &DocumentWindowSession::hasUnsavedChangesChanged);
    connect(&m_open, &OpenDocument::saveFailed, this, [this](const QString& message) {
        presentError(message, FailureQueue::Kind::unsavedChanges);
        m_saveFailure = message;
    });
    // A save that goes through ends the failure it told of; any other message stays, and a
    // Save As ends none (the words may still be unsaved where the failure said).
    connect(&m_open, &OpenDocument::saveSucceeded, this, [this](bool bySaveAs) {
        if (m_saveFailure && !bySaveAs) {
            m_failures.withdraw(*m_saveFailure);
            m_saveFailure.reset();
            emit errorMessageChanged();
        }
        refreshStats();
    });
    refreshStats();
}

DocumentWindowSession::~DocumentWindowSession()
{
    // A document another holder still edits keeps its saves.
    if (m_kept.use_count() == 1)
        m_open.cancelPendingSave();
}

// ---- published state ------------------------------------------------------------------------

void DocumentWindowSession::setRestoringRevision(bool value)
{
    m_isRestoringRevision = value;
    m_open.setHoldsSaves(value);
    emit isRestoringRevisionChanged();
}

void DocumentWindowSession::presentError(const QString& message, FailureQueue::Kind kind)
{
    // Whoever watches for failures (a close that stops on one) hears of each, even where the
    // banner stays as it is.
    m_failures.report(message, kind);
    emit errorMessageChanged();
}

void DocumentWindowSession::clearError()
{
    m_failures.close();
    emit errorMessageChanged();
}

bool DocumentWindowSession::autoSaveEnabled() const
{
    return m_library.autoSaveEnabled();
}

double DocumentWindowSession::autoSaveInterval() const
{
    return m_library.autoSaveInterval();
}

// ---- the editor's reports ---------------------------------------------------------------------

void DocumentWindowSession::setDocumentContent(const AttributedString& content)
{
    m_open.setContent(content, this);
}

void DocumentWindowSession::refreshStats()
{
    const auto stats = wordcount::textStats(document().content.string());
    m_wordCount = stats.wordCount;
    m_characterCount = stats.characterCount;
    emit statsChanged();
}

void DocumentWindowSession::markDocumentModified()
{
    m_open.markModified(this);
}

// ---- saving -----------------------------------------------------------------------------------

void DocumentWindowSession::manualSave()
{
    if (m_isRestoringRevision)
        return;
    // This window's editor hands over what it holds (the document may be the main window's
    // draft, whose own hand-over asks the main window's editor only).
    EditorContentSyncBarrier::flushPendingSync(m_editorScopeID, m_library.commands());
    // Nothing unsaved: the save changes nothing (no "Saving…" for a save that writes nothing).
    m_open.manualSave(OpenDocument::NothingToSave::changesNothing);
}

QCoro::Task<bool> DocumentWindowSession::performSave(bool forRestore, CancelToken own)
{
    auto saving = m_open.save(forRestore, own ? std::move(own) : freshToken());
    co_return co_await m_scope(std::move(saving));
}

void DocumentWindowSession::saveAs()
{
    if (m_isRestoringRevision)
        return;
    // The copy written is the text on screen, the words this window's editor still holds too.
    EditorContentSyncBarrier::flushPendingSync(m_editorScopeID, m_library.commands());
    // "Saved" goes back to idle only while nothing is unsaved: edits typed meanwhile keep showing.
    m_open.saveAs(OpenDocument::AfterSaveAs::idleWhenNothingUnsaved);
}

void DocumentWindowSession::renameDocument(const QString& title)
{
    if (m_isRestoringRevision)
        return;
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    if (trimmed.normalized(QString::NormalizationForm_C) == document().title.normalized(QString::NormalizationForm_C))
        return;
    m_library.renameDocument(document(), trimmed);
    m_open.edit([&](WritingDocument& d) { d.title = trimmed; });
}

QCoro::Task<Expected<QString, QString>> DocumentWindowSession::exportSubmissionDocX()
{
    auto exporting = m_library.exports().exportAsSubmissionDocX(document(), std::nullopt);
    auto written = co_await m_scope(std::move(exporting));
    if (!written)
        co_return Unexpected(written.error().description());
    co_return *written;
}

// ---- closing ------------------------------------------------------------------------------------

bool DocumentWindowSession::requiresClosePreparation() const
{
    // Words typed a moment ago are not in the document yet; a close let through now would drop
    // them with the editor.
    return m_open.hasUnsavedChanges() || m_isRestoringRevision
        || EditorContentSyncBarrier::hasPendingSync(m_editorScopeID, m_library.commands());
}

QCoro::Task<bool> DocumentWindowSession::prepareForDocumentTransition()
{
    if (m_isRestoringRevision)
        co_return false;
    auto syncing = EditorContentSyncBarrier::waitForPendingSync(
        m_editorScopeID, [this] { m_open.setSaveStatus(SaveStatus::saving); }, m_library.editorSyncSettleForSessions(),
        m_library.commands());
    const bool clear = co_await m_scope(std::move(syncing));
    if (!clear) {
        m_open.setSaveStatus(SaveStatus::unsaved);
        co_return false;
    }
    // The window goes with its edits: "Don't Save" gives up this window's, never another's.
    auto settling = m_open.settleBeforeLeaving(m_prompt, this);
    co_return co_await m_scope(std::move(settling));
}

QCoro::Task<bool> DocumentWindowSession::saveBeforeQuitting()
{
    if (m_isRestoringRevision)
        co_return false; // the restore writes the document itself
    EditorContentSyncBarrier::flushPendingSync(m_editorScopeID, m_library.commands());
    // Quitting never gives up typed text: unsaved edits are written whatever the autosave
    // setting says.
    auto saving = m_open.saveNow();
    co_return co_await m_scope(std::move(saving));
}

void DocumentWindowSession::confirmCloseIfNeeded(std::function<void(bool)> completion)
{
    closeAfterPreparation(std::move(completion));
}

QCoro::Task<void> DocumentWindowSession::closeAfterPreparation(std::function<void(bool)> completion)
{
    auto preparing = prepareForDocumentTransition();
    const bool prepared = co_await m_scope(std::move(preparing));
    if (completion)
        completion(prepared);
}

// ---- revision restore ----------------------------------------------------------------------------

QCoro::Task<Expected<std::optional<QString>, LibraryError>> DocumentWindowSession::restoreRevision(QString revisionID)
{
    const QUuid id = document().id;
    if (m_isRestoringRevision)
        co_return Unexpected(LibraryError::historyChanged());
    // The main window edits the same document: its editor would keep the replaced text.
    if (m_library.currentDocument() && m_library.currentDocument()->id == id)
        co_return Unexpected(LibraryError::historyChanged());
    setRestoringRevision(true);
    RevisionRestorer& revisions = m_library.revisions();
    auto selecting = revisions.selectRestoreRevision(revisionID, id);
    auto selected = co_await m_scope(std::move(selecting));
    if (!selected) {
        setRestoringRevision(false);
        co_return Unexpected(selected.error());
    }
    const auto giveUp = [&](LibraryError error) -> Unexpected<LibraryError> {
        revisions.endRestorePreparation(id);
        setRestoringRevision(false);
        return Unexpected(std::move(error));
    };
    auto syncing = EditorContentSyncBarrier::waitForPendingSync(m_editorScopeID, {},
                                                                m_library.editorSyncSettleForSessions(),
                                                                m_library.commands());
    const bool clear = co_await m_scope(std::move(syncing));
    if (!clear)
        co_return giveUp(LibraryError::historyChanged());
    auto draining = m_library.writer().drainSaves(id);
    co_await m_scope(std::move(draining));
    m_open.cancelPendingSave();
    if (document().id != id)
        co_return giveUp(LibraryError::historyChanged());
    auto saving = performSave(true, freshToken());
    const bool saved = co_await m_scope(std::move(saving));
    if (!saved || document().id != id)
        co_return giveUp(LibraryError::historyChanged());
    const std::function<bool()> isCurrent = [this, id] { return document().id == id && !hasUnsavedChanges(); };
    auto restoring = revisions.restoreRevision(*selected, document(), isCurrent);
    auto restored = co_await m_scope(std::move(restoring));
    if (!restored)
        co_return giveUp(restored.error());
    m_open.takeRestored(restored->document, OpenDocument::AfterRestore::backToIdle);
    revisions.endRestorePreparation(id);
    setRestoringRevision(false);
    qCInfo(lcDocumentWindow) << "event=restore_revision result=ok";
    co_return restored->warning;
}

} // namespace mirefell
