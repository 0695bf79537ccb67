#pragma once
// The Characters screen without its widgets: the scope it was opened for, its scope, type and
// search filters, the rows they leave (re-filtered when the store reports a save or a filter
// changes, never per paint), the pin and delete writes, and the transfer flow of its rows.

#include "models/story/EntityKinds.h"
#include "viewmodels/story/ScopeContext.h"
#include "viewmodels/story/ScopeTransferController.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class EntityProfile;
namespace store {
class ModelContext;
struct SavedChanges;
}

class ProfilesViewState : public QObject {
    Q_OBJECT
public:
    using Filter = story::SeriesContentFilter;

    ProfilesViewState(store::ModelContext& context, std::optional<QString> documentId,
                      std::optional<QString> seriesId, QObject* parent = nullptr);

    store::ModelContext& modelContext() const { return m_context; }
    const ScopeContext& scope() const { return m_scope; }
    ScopeTransferController& transfers() { return *m_transfers; }

    std::optional<EntityType> selectedType() const { return m_type; }
    void setSelectedType(std::optional<EntityType> type);
    Filter selectedScope() const { return m_filter; }
    void setSelectedScope(Filter filter);
    const QString& searchText() const { return m_search; }
    void setSearchText(const QString& text);
    // Whether the scope picker and the batch bar are shown (a series is in force).
    bool showsScopePicker() const { return m_scope.currentSeries() != nullptr; }

    const std::vector<EntityProfile*>& filteredProfiles() const { return m_filtered; }
    EntityProfile* profile(const QString& id) const;
    QString scopeLabel(const EntityProfile& profile) const;
    story::SeriesCreationScope defaultCreationScope() const { return m_scope.defaultCreationScope(m_filter); }

    // Writes; each gives the error text of a failed save (the change is then taken back).
    std::optional<QString> togglePin(EntityProfile& profile);
    std::optional<QString> deleteProfile(EntityProfile& profile);
    static QString deleteTitle();
    static QString deleteButtonTitle(const EntityProfile& profile);
    static QString deleteMessage(const EntityProfile& profile);

    // Re-reads the store (also run on every save the store reports).
    void reload();

signals:
    void listChanged();

private:
    struct Row {
        EntityProfile* profile;
        QString lowerName;
        QStringList lowerAliases;
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
    };
    void refilter();

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    ScopeContext m_scope;
    ScopeTransferController* m_transfers;
    std::optional<EntityType> m_type;
    Filter m_filter = Filter::combined;
    QString m_search;
    std::vector<Row> m_rows;
    std::vector<EntityProfile*> m_filtered;
};

} // namespace mirefell
