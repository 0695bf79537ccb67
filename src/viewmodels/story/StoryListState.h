#pragma once
// What the story-bible list screens share without their widgets: the scope they were opened for
// (rebuilt from the store on each reload), the scope filter and search text, the transfer flow of
// their rows, and re-reading the store after each save it reports and each transfer. A screen
// adds its own filters, rows and writes, and re-filters whenever a filter changes.

#include "viewmodels/story/ScopeContext.h"
#include "viewmodels/story/ScopeTransferController.h"

#include <QObject>
#include <QString>

#include <optional>

namespace mirefell {
namespace store {
class ModelContext;
}

class StoryListState : public QObject {
    Q_OBJECT
public:
    using Filter = story::SeriesContentFilter;

    store::ModelContext& modelContext() const { return m_context; }
    const ScopeContext& scope() const { return m_scope; }
    ScopeTransferController& transfers() { return *m_transfers; }

    Filter selectedScope() const { return m_filter; }
    const QString& searchText() const { return m_search; }
    void setSearchText(const QString& text);

    // Re-reads the store (also run on every save the store reports and after every transfer).
    virtual void reload() = 0;

signals:
    void listChanged();

protected:
    StoryListState(store::ModelContext& context, std::optional<QString> documentId, std::optional<QString> seriesId,
                   ScopeTransferController::RecordAdapter adapter, ScopeTransferController::Texts texts,
                   QObject* parent);
    // Starts re-reading after saves and transfers; a subclass calls it once its members are ready.
    void followStore();
    // The scope as the store has it now, handed on to the transfers.
    void rebuildScope();
    virtual void refilter() = 0;

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    ScopeContext m_scope;
    ScopeTransferController* m_transfers;
    Filter m_filter = Filter::combined;
    QString m_search;
    // Which series id the scope holds in force (set by a subclass before its first reload).
    ScopeContext::SeriesRule m_seriesRule = ScopeContext::SeriesRule::storedSeries;
};

} // namespace mirefell
