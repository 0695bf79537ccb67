#include "models/ModelSchema.h"

#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "models/story/StoryStructurePlan.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/writing/WritingSeries.h"

namespace mirefell {

store::Schema modelSchema()
{
    // In the application's order of record types. Still to join, each in its place: AISettings,
    // ChatSession and ChatMessage before WritingSeries; TimelineEvent after EntityRelationship;
    // WorkspaceNote, StoryStructurePlan, WorkspaceAsset, StoryMemoryEntry, StoryMemorySuggestion,
    // the worldbuilding records and the writing-history records after ContinuityIssue.
    return store::Schema::of<WritingSeries, Manuscript, ManuscriptPart, Chapter, ManuscriptScene, EntityProfile,
                             EntityRelationship,
                             TimelineEvent,
                             ContinuityIssue,
                             WorkspaceNote, StoryStructurePlan, WorkspaceAsset, StoryMemoryEntry, StoryMemorySuggestion
                             >(QStringLiteral("1.0.0"));
}

} // namespace mirefell
