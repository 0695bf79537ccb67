/*
 * Sets the three values a new culture starts with; the other fields keep their declared defaults.
 */
#include "models/worldbuilding/Culture.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Culture)

Culture::Culture(const QString& name, GovernmentType governmentType, const std::optional<QString>& documentId)
{
    this->name = name;
    this->governmentType = governmentType;
    this->documentId = documentId;
}

} // namespace mirefell
