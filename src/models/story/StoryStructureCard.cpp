/*
 * Converts a story card to and from a JSON object under four fixed keys, so a card written by
 * toJson carries every key that fromJson insists on.
 */
#include "models/story/StoryStructureCard.h"

namespace mirefell {

StoryStructureCard StoryStructureCard::fromJson(const json::Json& j)
{
    StoryStructureCard c;
    c.id = json::require<QString>(j, "id");
    c.title = json::require<QString>(j, "title");
    c.detail = json::require<QString>(j, "detail");
    c.sortOrder = json::require<qint64>(j, "sortOrder");
    return c;
}

json::Json StoryStructureCard::toJson() const
{
    json::Json j = json::Json::object();
    json::put(j, "id", id);
    json::put(j, "title", title);
    json::put(j, "detail", detail);
    json::put(j, "sortOrder", sortOrder);
    return j;
}

} // namespace mirefell
