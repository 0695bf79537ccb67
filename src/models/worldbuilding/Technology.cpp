/*
 * Assigns a new Technology's name, level, category and document id, with level and category going
 * through their typed views.
 */
#include "models/worldbuilding/Technology.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Technology)

Technology::Technology(const QString& name, TechnologyLevel level, TechnologyCategory category,
                       const std::optional<QString>& documentId)
{
    this->name = name;
    this->level = level;
    this->category = category;
    this->documentId = documentId;
}

} // namespace mirefell
