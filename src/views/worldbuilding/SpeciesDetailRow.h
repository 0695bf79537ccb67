#pragma once
// One label and value of a species, as a full-width tile.

#include "views/worldbuilding/WorldbuildingCardParts.h"

namespace mirefell {

class SpeciesDetailRow : public LabelValueTile {
public:
    SpeciesDetailRow(const QString& label, const QString& value, QWidget* parent = nullptr)
        : LabelValueTile(label, value, parent)
    {
        setObjectName(QStringLiteral("speciesDetailRow"));
    }
};

} // namespace mirefell
