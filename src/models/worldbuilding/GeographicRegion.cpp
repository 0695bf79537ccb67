/*
 * Builds a region from name, kind and document id; `this->` tells members from like-named
 * parameters.
 */
#include "models/worldbuilding/GeographicRegion.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(GeographicRegion)

GeographicRegion::GeographicRegion(const QString& name, RegionType regionType, const std::optional<QString>& documentId)
{
    this->name = name;
    this->regionType = regionType;
    this->documentId = documentId;
}

} // namespace mirefell
