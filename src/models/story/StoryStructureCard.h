#pragma once

#include "platform/KeyedJson.h"
#include "platform/Uuid.h"

#include <QString>

namespace mirefell {

// One story card of a card-worked structure plan. Stored in the plan's card list with all four
// keys; reading requires all four, so a damaged card makes the whole list unreadable rather
// than silently defaulting a field.
struct StoryStructureCard {
    QString id = Uuid::make();
    QString title = QStringLiteral("Untitled Card");
    QString detail;
    qint64 sortOrder = 0;

    MIREFELL_JSON_FIELDS(StoryStructureCard, id, title, detail, sortOrder)
};

} // namespace mirefell
