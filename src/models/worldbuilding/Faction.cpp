/*
 * Sets a new faction's name, type and document; its status stays at the declared default.
 */
#include "models/worldbuilding/Faction.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Faction)

Faction::Faction(const QString& name, FactionType factionType, const std::optional<QString>& documentId)
{
    this->name = name;
    this->factionType = factionType;
    this->documentId = documentId;
}

} // namespace mirefell
