/*
 * Builds a world setting by assigning name, genre and document id over the fields' defaults.
 */
#include "models/worldbuilding/WorldSetting.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(WorldSetting)

WorldSetting::WorldSetting(const QString& name, WorldGenre genre, const std::optional<QString>& documentId)
{
    this->name = name;
    this->genre = genre;
    this->documentId = documentId;
}

} // namespace mirefell
