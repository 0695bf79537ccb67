/*
 * Assigns a new Religion's name, kind and document id, the kind through its typed view.
 */
#include "models/worldbuilding/Religion.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Religion)

Religion::Religion(const QString& name, ReligionType religionType, const std::optional<QString>& documentId)
{
    this->name = name;
    this->religionType = religionType;
    this->documentId = documentId;
}

} // namespace mirefell
