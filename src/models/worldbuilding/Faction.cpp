#include "models/worldbuilding/Faction.h"

namespace mirefell {

Faction::Faction(const QString& name, FactionType factionType, const std::optional<QString>& documentId)
{
    this->name = name;
    this->factionType = factionType;
    this->documentId = documentId;
}

} // namespace mirefell
