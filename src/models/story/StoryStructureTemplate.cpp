#include "models/story/StoryStructureTemplate.h"

namespace mirefell {

StoryStructureTemplateField StoryStructureTemplateField::fromJson(const json::Json& j)
{
    StoryStructureTemplateField f;
    f.id = json::require<QString>(j, "id");
    f.label = json::require<QString>(j, "label");
    f.placeholder = json::require<QString>(j, "placeholder");
    return f;
}

json::Json StoryStructureTemplateField::toJson() const
{
    json::Json j = json::Json::object();
    json::put(j, "id", id);
    json::put(j, "label", label);
    json::put(j, "placeholder", placeholder);
    return j;
}

StoryStructureTemplateSection StoryStructureTemplateSection::fromJson(const json::Json& j)
{
    StoryStructureTemplateSection s;
    s.id = json::require<QString>(j, "id");
    s.title = json::require<QString>(j, "title");
    s.guidance = json::require<QString>(j, "guidance");
    s.fields = json::require<std::vector<StoryStructureTemplateField>>(j, "fields");
    return s;
}

json::Json StoryStructureTemplateSection::toJson() const
{
    json::Json j = json::Json::object();
    json::put(j, "id", id);
    json::put(j, "title", title);
    json::put(j, "guidance", guidance);
    json::put(j, "fields", fields);
    return j;
}

StoryStructureTemplate StoryStructureTemplate::fromJson(const json::Json& j)
{
    StoryStructureTemplate t;
    t.id = json::require<QString>(j, "id");
    t.version = json::require<QString>(j, "version");
    t.name = json::require<QString>(j, "name");
    t.summary = json::require<QString>(j, "summary");
    t.symbol = json::require<QString>(j, "symbol");
    t.resourceLabel = json::require<QString>(j, "resourceLabel");
    t.resourceURL = json::require<QString>(j, "resourceURL");
    t.supportsCards = json::require<bool>(j, "supportsCards");
    t.sections = json::require<std::vector<StoryStructureTemplateSection>>(j, "sections");
    return t;
}

json::Json StoryStructureTemplate::toJson() const
{
    json::Json j = json::Json::object();
    json::put(j, "id", id);
    json::put(j, "version", version);
    json::put(j, "name", name);
    json::put(j, "summary", summary);
    json::put(j, "symbol", symbol);
    json::put(j, "resourceLabel", resourceLabel);
    json::put(j, "resourceURL", resourceURL);
    json::put(j, "supportsCards", supportsCards);
    json::put(j, "sections", sections);
    return j;
}

std::optional<QUrl> StoryStructureTemplate::learningURL() const
{
    const QUrl url(resourceURL, QUrl::StrictMode);
    // QUrl lower-cases the scheme it parses; the address itself must say "https" exactly.
    if (!url.isValid() || url.host().isEmpty() || !resourceURL.startsWith(QLatin1String("https:")))
        return std::nullopt;
    return url;
}

std::vector<StoryStructureTemplateField> StoryStructureTemplate::allFields() const
{
    std::vector<StoryStructureTemplateField> list;
    for (const auto& section : sections)
        list.insert(list.end(), section.fields.begin(), section.fields.end());
    return list;
}

} // namespace mirefell
