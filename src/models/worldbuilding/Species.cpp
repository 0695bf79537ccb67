/*
 * Assigns a new Species' name, type and document id; its other members keep their defaults.
 */
#include "models/worldbuilding/Species.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Species)

Species::Species(const QString& name, SpeciesType type, const std::optional<QString>& documentId)
{
    this->name = name;
    this->type = type;
    this->documentId = documentId;
}

} // namespace mirefell
