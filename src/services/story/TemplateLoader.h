#pragma once
// Provides the worldbuilding templates: all of them, those of a category or genre, one by id, and
// a case-insensitive search over names, descriptions and tags. Reads the resource folder
// ":/WorldbuildingTemplates" afresh on every full load, guided by its "manifest.json" when that
// reads, else by scanning the folder; unreadable documents are skipped, and when nothing reads
// the four built-in templates stand in, so a full load always yields at least one template.
// Every template read is remembered by id, so a lookup by id can be answered without reading.
// Calls are serialised (one at a time); they block only the calling thread.

#include "models/worldbuilding/WorldbuildingTemplate.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace mirefell {

class TemplateLoader {
public:
    static inline const QString resourceFolder = QStringLiteral(":/WorldbuildingTemplates");

    // `folder` is the resource folder; tests point it at a folder of their own.
    explicit TemplateLoader(QString folder = resourceFolder);
    static TemplateLoader& shared();

    std::vector<WorldbuildingTemplate> loadAllTemplates();
    std::vector<WorldbuildingTemplate> templates(TemplateCategory category);
    std::vector<WorldbuildingTemplate> templates(const QString& genre);
    std::optional<WorldbuildingTemplate> templateWithId(const QString& id);
    std::vector<WorldbuildingTemplate> searchTemplates(const QString& query);

    static std::vector<WorldbuildingTemplate> builtInTemplates();

    // What the loader holds now (tests).
    std::optional<TemplateManifest> manifest() const;
    std::size_t cachedTemplateCount() const;

private:
    std::vector<WorldbuildingTemplate> loadAllLocked();
    std::vector<WorldbuildingTemplate> loadBundledTemplates();
    std::vector<WorldbuildingTemplate> loadAllTemplateFiles() const;

    QString m_folder;
    mutable std::mutex m_mutex;
    std::map<QString, WorldbuildingTemplate> m_cache;
    std::optional<TemplateManifest> m_manifest;
};

} // namespace mirefell
