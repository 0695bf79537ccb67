#include "models/story/StoryStructureTemplate.h"

namespace mirefell {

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
