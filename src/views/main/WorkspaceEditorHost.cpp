/*
 * Passes a pending place in a book to the editor once the editor really shows that book, and
 * answers the editor's questions about the open draft and its series. Changes of the pending
 * range, the destination or the current document each queue a check on the event loop. The check
 * compares destination, library and editor scope, and hands the range over when all three agree.
 * The range is consumed through a callback given to the editor, not by the check itself.
 */
#include "views/main/WorkspaceEditorHost.h"

#include "platform/Uuid.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/DocumentManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowState.h"
#include "services/library/SavedManuscriptSource.h"

#include <QTimer>

namespace mirefell {

WorkspaceEditorHost::WorkspaceEditorHost(MainWindowState& state, LibraryDocumentEditor& editor, QObject* parent)
    : QObject(parent), m_state(state), m_editor(&editor)
{
    // The editor follows the library's open document on the same signal: look once it has.
    connect(&state.passages(), &MainWindowPassageNavigation::pendingEditorNavigationChanged, this, &WorkspaceEditorHost::scheduleReadyCheck);
    connect(&state, &MainWindowState::destinationChanged, this, &WorkspaceEditorHost::scheduleReadyCheck);
    connect(&state.library(), &DocumentManager::currentDocumentChanged, this, &WorkspaceEditorHost::scheduleReadyCheck);
}

// Folds a burst of signals into one check: the first queues it and later ones return while it
// waits. The zero delay lets the other slots of the same signal, the editor's among them, run
// before the check looks at their result. Without a pending range nothing is queued.
void WorkspaceEditorHost::scheduleReadyCheck()
{
    if (m_checkQueued || !m_state.passages().pendingEditorNavigationRange())
        return;
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        editorReady();
    });
}

std::optional<QUuid> WorkspaceEditorHost::shownDraft() const
{
    // Empty unless the workspace is the destination, its id parses as a UUID and the library has
    // that very book open.
    const NavigationDestination& destination = m_state.selectedDestination();
    if (destination.kind != NavigationDestination::Kind::manuscriptWorkspace || !m_editor)
        return std::nullopt;
    const auto id = Uuid::parse(destination.id);
    if (!id || !isDraftCurrent(*id))
        return std::nullopt;
    // The editor has taken the book when it speaks for the book's scope.
    if (m_editor->screen()->editorScopeID() != ActiveDocumentEditorScopeStore::mainEditorScopeID(destination.id))
        return std::nullopt;
    return id;
}

void WorkspaceEditorHost::editorReady()
{
    const auto& range = m_state.passages().pendingEditorNavigationRange();
    const auto draft = shownDraft();
    if (!range || !draft)
        return;
    MainWindowState* state = &m_state;
    // The editor may call back after this host has gone, so the first callback holds a guarded
    // pointer and then answers false. It asks about the draft captured here, even if another book
    // has become current since.
    QPointer<WorkspaceEditorHost> self(this);
    const QUuid id = *draft;
    m_editor->screen()->setInitialNavigation(
        *range, state->passages().pendingSeriesCitation(),
        [self, id] { return self && self->canNavigateInitialSeriesCitation(id); },
        [state] { state->passages().consumePendingEditorNavigationRange(); });
}

bool WorkspaceEditorHost::isDraftCurrent(const QUuid& draft) const
{
    const auto& current = m_state.library().currentDocument();
    return current && current->id == draft;
}

bool WorkspaceEditorHost::canNavigateInitialSeriesCitation(const QUuid& draft) const
{
    const DocumentManager& library = m_state.library();
    return isDraftCurrent(draft) && !library.hasUnsavedChanges() && !library.isRestoringRevision();
}

std::vector<QUuid> WorkspaceEditorHost::seriesDocumentIDs(const QUuid& draft) const
{
    return m_state.passages().paragraphSearchSeriesIDs(draft);
}

bool WorkspaceEditorHost::openSeriesPassage(const ManuscriptParagraphIndex::Passage& passage)
{
    return m_state.passages().openSeriesParagraph(passage);
}

QCoro::Task<bool> WorkspaceEditorHost::validatePassage(ManuscriptParagraphIndex::Passage passage)
{
    // The coroutine may be suspended at the co_await, so what it needs lives in its own frame: the
    // passage is taken by value, and the saved document is a local that stays alive until the
    // comparison ends.
    DocumentManager* library = &m_state.library();
    const std::optional<WritingDocument> saved = library->committedManuscript(passage.documentID);
    if (!saved)
        co_return false;
    co_return co_await library->savedManuscripts().matchesIndexedPassage(std::move(passage), *saved);
}

} // namespace mirefell
