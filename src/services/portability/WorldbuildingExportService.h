#pragma once
// The world bible: the worldbuilding of one world, with its characters, as one Markdown
// document, a standalone HTML page or a paginated PDF. The exporter reads the records it is
// handed and returns text or bytes; it never fetches, changes or saves records.

#include "platform/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <set>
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
class EntityProfile;
class Language;
class Species;

enum class WorldbuildingExportFormat { markdown, pdf, html };

// In declaration order, which is also the order of the table of contents and of the body.
enum class WorldbuildingExportSection {
    overview, species, languages, magic, cultures, religions, factions, geography, history, technology, lore,
    characters
};

namespace worldbibleexport {
const std::array<WorldbuildingExportSection, 12>& allSections();
// The section title, which is also its raw value.
QString rawValue(WorldbuildingExportSection section);
QString icon(WorldbuildingExportSection section);
// The title in lower case with every blank replaced by "-"; nothing else is removed.
QString anchor(WorldbuildingExportSection section);
std::optional<WorldbuildingExportSection> sectionFromRaw(const QString& raw);
} // namespace worldbibleexport

struct WorldbuildingExportOptions {
    QString title = QStringLiteral("World Bible");
    std::optional<QString> subtitle;
    std::optional<QString> author;
    bool includeTableOfContents = true;
    std::set<WorldbuildingExportSection> includedSections{worldbibleexport::allSections().begin(),
                                                          worldbibleexport::allSections().end()};
    bool includeEmptySections = false;
    bool includeConnections = true; // carried for callers; no output depends on it
    bool includeDetails = true;

    static WorldbuildingExportOptions defaults() { return {}; }
};

class WorldbuildingExportService {
public:
    struct WorldbuildingData {
        WorldSetting* worldSetting = nullptr;
        std::vector<MagicSystem*> magicSystems;
        std::vector<Culture*> cultures;
        std::vector<Religion*> religions;
        std::vector<Faction*> factions;
        std::vector<GeographicRegion*> regions;
        std::vector<HistoricalEra*> eras;
        std::vector<Technology*> technologies;
        std::vector<WorldLore*> loreEntries;
        std::vector<EntityProfile*> characters;
        std::vector<Language*> languages;
        std::vector<Species*> species;

        bool isEmpty() const;
        bool hasData(WorldbuildingExportSection section) const;
    };

    enum class ExportError { noContent, failedToCreateFile, failedToGeneratePDF, invalidConfiguration };
    static QString description(ExportError error);

    template <class T>
    using Result = Expected<T, ExportError>;

    WorldbuildingExportService() = default;
    // The clock gives the date of the footer; the default reads the current time.
    explicit WorldbuildingExportService(std::function<QDateTime()> clock) : m_clock(std::move(clock)) {}

    Result<QString> exportToMarkdown(const WorldbuildingData& data,
                                     const WorldbuildingExportOptions& options = WorldbuildingExportOptions::defaults()) const;
    Result<QString> exportToHTML(const WorldbuildingData& data,
                                 const WorldbuildingExportOptions& options = WorldbuildingExportOptions::defaults()) const;
    Result<QByteArray> exportToPDF(const WorldbuildingData& data,
                                   const WorldbuildingExportOptions& options = WorldbuildingExportOptions::defaults()) const;

    // Each writes to a temporary file beside the target and renames it into place, so a failure
    // leaves any earlier file whole. No folder is created. The error is the file system's text.
    static Expected<void, QString> saveMarkdown(const QString& markdown, const QString& path);
    static Expected<void, QString> saveHTML(const QString& html, const QString& path);
    static Expected<void, QString> savePDF(const QByteArray& pdf, const QString& path);

    // The page for a world bible Markdown text; exposed for tests of the conversion.
    static QString convertMarkdownToHTML(const QString& markdown, const QString& title);
    // The PDF of a world bible Markdown text. Every line is paginated: no page limit drops text.
    static Result<QByteArray> markdownToPDF(const QString& markdown);

private:
    std::function<QDateTime()> m_clock;
};

} // namespace mirefell
