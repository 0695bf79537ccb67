#include "models/worldbuilding/Species.h"

namespace mirefell {

Species::Species(const QString& name, SpeciesType type, const std::optional<QString>& documentId)
{
    this->name = name;
    this->type = type;
    this->documentId = documentId;
}

} // namespace mirefell
