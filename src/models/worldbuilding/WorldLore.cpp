/*
 * Builds a lore record by assigning the three arguments over the defaults its fields already hold.
 */
#include "models/worldbuilding/WorldLore.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(WorldLore)

WorldLore::WorldLore(const QString& title, LoreType loreType, const std::optional<QString>& documentId)
{
    this->title = title;
    this->loreType = loreType;
    this->documentId = documentId;
}

} // namespace mirefell
