#pragma once
// One label and value of a language, as a full-width tile.

#include "views/worldbuilding/WorldbuildingCardParts.h"

namespace mirefell {

class LanguageDetailRow : public LabelValueTile {
public:
    LanguageDetailRow(const QString& label, const QString& value, QWidget* parent = nullptr)
        : LabelValueTile(label, value, parent)
    {
        setObjectName(QStringLiteral("languageDetailRow"));
    }
};

} // namespace mirefell
