#pragma once

// Reading the one JSON object that a story-bible AI request asks for out of a model's reply.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace mirefell::story {

// The JSON text of a reply: what follows the first "```json" (else the first "```") up to the
// next "```", else the whole reply; trimmed.
QString fencedJsonText(const QString& reply);

// The reply's JSON object, or nothing when the text is not one.
std::optional<QJsonObject> replyObject(const QString& reply);

} // namespace mirefell::story
