#include "models/story/StoryStructurePlanService.h"

#include "models/story/StoryStructurePlan.h"
#include "platform/KeyedJson.h"

namespace mirefell {

void StoryStructurePlanService::activate(StoryStructurePlan& plan, const std::vector<StoryStructurePlan*>& plans)
{
    const QString documentId = plan.documentId();
    const QString planId = plan.id();
    for (StoryStructurePlan* other : plans) {
        if (!other || !json::canonicallyEqualText(other->documentId(), documentId))
            continue;
        // Every listed plan of the document is stamped, also one whose flag stays as it was:
        // an activation counts as a change of the whole set of the document's plans.
        other->isActive = json::canonicallyEqualText(other->id(), planId);
        other->updatedAt = QDateTime::currentDateTimeUtc();
    }
}

} // namespace mirefell
