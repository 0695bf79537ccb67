#include "models/ModelSchema.h"

#include "models/writing/WritingSeries.h"

namespace mirefell {

store::Schema modelSchema()
{
    // In the application's order of record types. Still to join, each in its place: AISettings,
    // ChatSession and ChatMessage before WritingSeries; TimelineEvent after EntityRelationship;
    // WorkspaceNote, StoryStructurePlan, WorkspaceAsset, StoryMemoryEntry, StoryMemorySuggestion,
    // the worldbuilding records and the writing-history records after ContinuityIssue.
    return store::Schema::of<WritingSeries, Manuscript, ManuscriptPart, Chapter, ManuscriptScene, EntityProfile,
                             EntityRelationship, ContinuityIssue>(QStringLiteral("1.0.0"));
}

} // namespace mirefell
