/*
 * Assigns a new MagicSystem's name, source type and document id once its members already hold
 * their defaults.
 */
#include "models/worldbuilding/MagicSystem.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(MagicSystem)

MagicSystem::MagicSystem(const QString& name, MagicSourceType sourceType, const std::optional<QString>& documentId)
{
    this->name = name;
    this->sourceType = sourceType;
    this->documentId = documentId;
}

} // namespace mirefell
