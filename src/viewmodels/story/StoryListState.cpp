/*
 * Ties a list screen to the store: saves and finished transfers both lead to reload(), while new
 * search text only filters the rows again.
 */
#include "viewmodels/story/StoryListState.h"

#include "platform/store/ModelContext.h"

namespace mirefell {

StoryListState::StoryListState(store::ModelContext& context, std::optional<QString> documentId,
                               std::optional<QString> seriesId, ScopeTransferController::RecordAdapter adapter,
                               ScopeTransferController::Texts texts, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_documentId(std::move(documentId)),
      m_seriesId(std::move(seriesId)),
      m_transfers(new ScopeTransferController(std::move(adapter), std::move(texts), this))
{
}

// Call it once: each call adds both connections again, so a second call would run reload() twice
// per save.
void StoryListState::followStore()
{
    connect(&m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges&) { reload(); });
    connect(m_transfers, &ScopeTransferController::transferred, this, [this] { reload(); });
}

void StoryListState::rebuildScope()
{
    m_scope = ScopeContext::build(m_context, m_documentId, m_seriesId, m_seriesRule);
    // The controller keeps its own copy of the scope, so it would go on offering destinations for
    // the old one without this.
    m_transfers->setScope(m_scope);
}

void StoryListState::setSearchText(const QString& text)
{
    m_search = text;
    refilter();
}

} // namespace mirefell
