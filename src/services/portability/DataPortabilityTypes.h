#pragma once
// The values every whole-library export shares: the format the author chooses, what goes into
// an export, the worldbuilding records handed to it, the named steps a failure hook can stop,
// and the one error type of the exports with the texts shown to the author.

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace mirefell {

class WorldSetting;
class MagicSystem;
class Culture;
class Religion;
class Faction;
class GeographicRegion;
class HistoricalEra;
class Technology;
class WorldLore;
class Language;
class Species;
class WorldbuildingConnection;

enum class PortableExportFormat { markdown, json, fullBackup };

namespace portableexportformat {
// In the order the export screen lists them.
std::vector<PortableExportFormat> allCases();
QString rawValue(PortableExportFormat format);   // "Markdown", "JSON", "Full Backup"
std::optional<PortableExportFormat> fromRaw(const QString& raw); // exact text only
QString fileExtension(PortableExportFormat format);
QString description(PortableExportFormat format); // shown under the format's name
QString icon(PortableExportFormat format);        // symbol name
} // namespace portableexportformat

struct DataExportOptions {
    bool includeDocuments = true;
    bool includeProfiles = true;
    bool includeTimeline = true;
    bool includeWorldbuilding = true;
    bool includeRelationships = true; // relationships always travel with their profiles
    bool includeAIChats = false;      // no export holds chats
    bool includeAssets = true;
    bool useObsidianLinks = true;
    bool includeFrontmatter = true;
    bool includeDocumentTitle = true;
    std::optional<QString> documentId;

    static DataExportOptions defaults() { return {}; }
    bool operator==(const DataExportOptions&) const = default;
};

// The worldbuilding records of one export, each list in the caller's order. Records are read on
// the GUI thread only.
struct WorldbuildingPortabilityData {
    std::vector<WorldSetting*> worldSettings;
    std::vector<MagicSystem*> magicSystems;
    std::vector<Culture*> cultures;
    std::vector<Religion*> religions;
    std::vector<Faction*> factions;
    std::vector<GeographicRegion*> regions;
    std::vector<HistoricalEra*> eras;
    std::vector<Technology*> technologies;
    std::vector<WorldLore*> loreEntries;
    std::vector<Language*> languages;
    std::vector<Species*> species;
    std::vector<WorldbuildingConnection*> connections;

    static WorldbuildingPortabilityData empty() { return {}; }
    qint64 totalCount() const;
    bool isEmpty() const { return totalCount() == 0; }
};

// A step of an export at which the failure hook is asked first.
struct BackupOperation {
    enum class Kind { writeFile, copyAsset, finalizeArchive, verifyArchive, moveArchive };
    Kind kind = Kind::writeFile;
    QString text; // writeFile: the relative path; copyAsset: the asset's source id

    static BackupOperation writeFile(const QString& path) { return {Kind::writeFile, path}; }
    static BackupOperation copyAsset(const QString& sourceID) { return {Kind::copyAsset, sourceID}; }
    static BackupOperation finalizeArchive() { return {Kind::finalizeArchive, {}}; }
    static BackupOperation verifyArchive() { return {Kind::verifyArchive, {}}; }
    static BackupOperation moveArchive() { return {Kind::moveArchive, {}}; }
    bool operator==(const BackupOperation&) const = default;
};

// Every failure of an export, as one of the service's eight cases. A failure of the file
// system, of the archive reader or writer, or of a hook is filed under the case of the step it
// stopped, and the author reads its own message unchanged.
struct ExportError {
    enum class Kind {
        missingAsset,
        duplicateSourceObject,
        destinationAlreadyExists,
        archiveVerificationFailed,
        noData,
        failedToCreateArchive,
        failedToWriteFile,
        modelContextUnavailable,
    };
    Kind kind = Kind::failedToWriteFile;
    QString text;       // the asset title, file name, reason, or the message of the failure
    QString objectType; // duplicateSourceObject
    QString sourceID;   // duplicateSourceObject
    bool ownMessage = false; // `text` is the failing step's own message, shown as it stands

    static ExportError missingAsset(const QString& title) { return {Kind::missingAsset, title, {}, {}}; }
    static ExportError duplicateSourceObject(const QString& objectType, const QString& sourceID)
    {
        return {Kind::duplicateSourceObject, {}, objectType, sourceID};
    }
    static ExportError destinationAlreadyExists(const QString& name) { return {Kind::destinationAlreadyExists, name, {}, {}}; }
    static ExportError archiveVerificationFailed(const QString& reason)
    {
        return {Kind::archiveVerificationFailed, reason, {}, {}};
    }
    // A step stopped by the file system, the archive reader or writer, or a hook.
    static ExportError atStep(Kind kind, const QString& message) { return {kind, message, {}, {}, true}; }

    QString description() const;
    bool operator==(const ExportError&) const = default;
};

// Thrown inside an export run and caught where the run ends.
struct ExportFailure {
    ExportError error;
};

} // namespace mirefell
