#include "models/story/StoryStructurePlanService.h"

#include "models/story/StoryStructurePlan.h"

namespace mirefell {

void StoryStructurePlanService::activate(StoryStructurePlan& plan, const std::vector<StoryStructurePlan*>& plans)
{
    const QString documentId = plan.documentId();
    const QString planId = plan.id();
    for (StoryStructurePlan* other : plans) {
        if (!other || other->documentId() != documentId)
            continue;
        other->isActive = other->id() == planId;
        other->updatedAt = QDateTime::currentDateTimeUtc();
    }
}

} // namespace mirefell
