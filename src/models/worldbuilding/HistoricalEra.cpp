/*
 * Builds an era by assignment in the body, after the header's member initialisers have run.
 */
#include "models/worldbuilding/HistoricalEra.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(HistoricalEra)

HistoricalEra::HistoricalEra(const QString& name, EraType eraType, const std::optional<QString>& documentId)
{
    this->name = name;
    this->eraType = eraType;
    this->documentId = documentId;
}

} // namespace mirefell
