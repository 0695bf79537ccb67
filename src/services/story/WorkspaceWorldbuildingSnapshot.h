#pragma once

// The worldbuilding digest a workspace shows beside a book or a series: one reference per
// worldbuilding record in the workspace's scope (title, a one-line summary of at most 120
// characters, the date of its last change and where it lives), newest first, with the number of
// references per category. A plain value built from record lists the caller already holds;
// building it reads the records and changes nothing.

#include "platform/Expected.h"
#include "platform/RawEnum.h"
#include "platform/store/StoreError.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace mirefell {
class Culture;
class Faction;
class GeographicRegion;
class HistoricalEra;
class Language;
class MagicSystem;
class Manuscript;
class Religion;
class Species;
class Technology;
class WorldLore;
class WorldSetting;
class WorldbuildingConnection;
class WritingSeries;
namespace store { class ModelContext; }

enum class WorkspaceWorldbuildingCategory {
    worlds, species, languages, magic, cultures, religions, factions, geography, history, technology, lore, connections
};

template <>
struct EnumTable<WorkspaceWorldbuildingCategory> {
    using C = WorkspaceWorldbuildingCategory;
    static constexpr EnumCase<C> cases[] = {
        {C::worlds, "worlds", "Worlds", "globe.europe.africa.fill", "teal"},
        {C::species, "species", "Species", "pawprint.fill", "brown"},
        {C::languages, "languages", "Languages", "textformat", "cyan"},
        {C::magic, "magic", "Magic", "wand.and.stars", "purple"},
        {C::cultures, "cultures", "Cultures", "person.3.fill", "blue"},
        {C::religions, "religions", "Religions", "sun.max.fill", "yellow"},
        {C::factions, "factions", "Factions", "flag.fill", "red"},
        {C::geography, "geography", "Geography", "map.fill", "green"},
        {C::history, "history", "History", "clock.arrow.circlepath", "orange"},
        {C::technology, "technology", "Technology", "gearshape.2.fill", "gray"},
        {C::lore, "lore", "Lore", "book.fill", "indigo"},
        {C::connections, "connections", "Connections", "point.3.connected.trianglepath.dotted", "pink"},
    };
};

// The name of one record of the category ("Magic System", "Region"), used for an untitled record.
QString singularName(WorkspaceWorldbuildingCategory category);

struct WorkspaceWorldbuildingCategoryCount {
    WorkspaceWorldbuildingCategory category;
    qint64 count = 0;
    QString id() const { return toRaw(category); }
    bool operator==(const WorkspaceWorldbuildingCategoryCount&) const = default;
};

struct WorkspaceWorldbuildingReference {
    QString id; // the category's raw value, "-", and the id of the record it stands for
    WorkspaceWorldbuildingCategory category;
    QString title;
    QString summary;
    QDateTime updatedAt;
    QString scopeLabel;

    QString icon() const { return symbolName(category); }
    QString colorName() const { return mirefell::colorName(category); }
    bool operator==(const WorkspaceWorldbuildingReference&) const = default;
};

// Every record a snapshot may show, as the store holds them (no filter): scope is decided inside.
struct WorkspaceWorldbuildingRecords {
    std::vector<Manuscript*> manuscripts;
    std::vector<WorldSetting*> worldSettings;
    std::vector<Species*> species;
    std::vector<Language*> languages;
    std::vector<MagicSystem*> magicSystems;
    std::vector<Culture*> cultures;
    std::vector<Religion*> religions;
    std::vector<Faction*> factions;
    std::vector<GeographicRegion*> regions;
    std::vector<HistoricalEra*> eras;
    std::vector<Technology*> technology;
    std::vector<WorldLore*> lore;
    std::vector<WorldbuildingConnection*> connections;

    static Expected<WorkspaceWorldbuildingRecords, store::StoreError> fetch(store::ModelContext& context);
};

class WorkspaceWorldbuildingSnapshot {
public:
    std::vector<WorkspaceWorldbuildingReference> references;
    // A category without references has no entry.
    std::map<WorkspaceWorldbuildingCategory, qint64> categoryCounts;

    static constexpr int summaryLimit = 120;

    qint64 totalCount() const;
    // One entry per category with a count above 0, in category order.
    std::vector<WorkspaceWorldbuildingCategoryCount> populatedCategoryCounts() const;
    static WorkspaceWorldbuildingSnapshot empty() { return {}; }
    bool operator==(const WorkspaceWorldbuildingSnapshot&) const = default;

    // A series' workspace: records linked to the series and records of its books.
    static WorkspaceWorldbuildingSnapshot series(const WritingSeries& series, const WorkspaceWorldbuildingRecords& records);
    // A book's workspace: the book's own records and, for a book in a series, the series' records.
    static WorkspaceWorldbuildingSnapshot manuscript(const QString& documentId, const std::optional<QString>& currentSeriesId,
                                                     const WorkspaceWorldbuildingRecords& records);

    // White space collapsed to single spaces, then the first `limit` user-perceived characters;
    // none for no text or only white space.
    static std::optional<QString> previewText(const std::optional<QString>& text, int limit);

private:
    static WorkspaceWorldbuildingSnapshot make(const std::optional<QString>& currentDocumentId,
                                               const std::optional<QString>& currentSeriesId,
                                               const QSet<QString>& seriesDocumentIDs,
                                               const WorkspaceWorldbuildingRecords& records);
};

} // namespace mirefell
