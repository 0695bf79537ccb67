#include "models/story/StoryStructureTemplate.h"

namespace mirefell {

std::optional<QUrl> StoryStructureTemplate::learningURL() const
{
    const QUrl url(resourceURL, QUrl::StrictMode);
    // QUrl lower-cases the scheme it parses; the address itself must say "https" exactly.
    // Any address that parses with that scheme is offered, host or not.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !resourceURL.startsWith(QLatin1String("https:")))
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
