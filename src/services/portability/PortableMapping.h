#pragma once
// From the live records to the portable values and page texts. Everything here reads records,
// so it runs on the GUI thread; what it returns is plain data that a worker may use.

#include "services/portability/DataPortabilityTypes.h"
#include "services/portability/PortableRecords.h"

#include <QString>

#include <functional>
#include <optional>

namespace mirefell {

class EntityProfile;
class TimelineEvent;
class WorkspaceAsset;

namespace portability {

// The first candidate that is not blank, trimmed; none when every one is absent or blank.
std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> candidates);

portable::ExportableWorldbuildingItem exportableItem(const WorldSetting& record);
portable::ExportableWorldbuildingItem exportableItem(const MagicSystem& record);
portable::ExportableWorldbuildingItem exportableItem(const Culture& record);
portable::ExportableWorldbuildingItem exportableItem(const Religion& record);
portable::ExportableWorldbuildingItem exportableItem(const Faction& record);
portable::ExportableWorldbuildingItem exportableItem(const GeographicRegion& record);
portable::ExportableWorldbuildingItem exportableItem(const HistoricalEra& record);
portable::ExportableWorldbuildingItem exportableItem(const Technology& record);
portable::ExportableWorldbuildingItem exportableItem(const WorldLore& record);
portable::ExportableWorldbuildingItem exportableItem(const Language& record);
portable::ExportableWorldbuildingItem exportableItem(const Species& record);
portable::ExportableWorldbuildingConnection exportableConnection(const WorldbuildingConnection& record);
portable::ExportableWorldbuilding exportableWorldbuilding(const WorldbuildingPortabilityData& data);

portable::ExportableProfile exportableProfile(const EntityProfile& profile);
portable::ExportableTimelineEvent exportableEvent(const TimelineEvent& event);
portable::ExportableAsset exportableAsset(const WorkspaceAsset& asset);

// A YAML double-quoted scalar: every value of a front matter goes through it.
QString yamlQuoted(const QString& text);

QString profileToMarkdown(const EntityProfile& profile, const DataExportOptions& options);

// An event page: what comes before its participants, the participants' ids, and what follows.
struct EventPageText {
    QString head;
    QStringList participants;
    QString tail;
    bool useLinks = false;

    QString render() const;
};
EventPageText timelineEventPage(const TimelineEvent& event, const DataExportOptions& options);
QString timelineEventToMarkdown(const TimelineEvent& event, const DataExportOptions& options);

// The world bible page; `exportedAt` is the localized date line's value.
QString worldbuildingToMarkdown(const WorldbuildingPortabilityData& data, const QString& exportedAt);

// Long date, short time, in the author's locale.
QString localizedExportDate(const QDateTime& date);

} // namespace portability
} // namespace mirefell
