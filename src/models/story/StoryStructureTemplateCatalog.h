#pragma once

#include "models/story/StoryStructureTemplate.h"

namespace mirefell {

// The built-in structure templates: fixed program data, built once on first use (thread-safe)
// and read-only afterwards.
class StoryStructureTemplateCatalog {
public:
    // Always the six built-in templates, in the order the picker lists them.
    static const std::vector<StoryStructureTemplate>& templates();
    // The first built-in template whose id equals `id` exactly (case-sensitive), or none.
    static std::optional<StoryStructureTemplate> templateWithId(const QString& id);
};

} // namespace mirefell
