#pragma once
// The Characters screen without its widgets: the scope it was opened for, its scope, type and
// search filters, the rows they leave (re-filtered when the store reports a save or a filter
// changes, never per paint), the pin and delete writes, and the transfer flow of its rows.

#include "models/story/EntityKinds.h"
#include "viewmodels/story/StoryListState.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell {
class EntityProfile;
namespace store {
class ModelContext;
struct SavedChanges;
}

class ProfilesViewState : public StoryListState {
    Q_OBJECT
public:
    ProfilesViewState(store::ModelContext& context, std::optional<QString> documentId,
                      std::optional<QString> seriesId, QObject* parent = nullptr);

    void setSelectedType(std::optional<EntityType> type);
    void setSelectedScope(Filter filter);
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

    void reload() override;

private:
    struct Row {
        EntityProfile* profile;
        QString lowerName;
        QStringList lowerAliases;
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
    };
    void refilter() override;

    std::optional<EntityType> m_type;
    std::vector<Row> m_rows;
    std::vector<EntityProfile*> m_filtered;
};

} // namespace mirefell
