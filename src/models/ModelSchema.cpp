#include "models/ModelSchema.h"

#include "models/ai/AISettings.h"
#include "models/ai/ChatSession.h"
#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/writing/WritingSeries.h"

namespace mirefell {

store::Schema modelSchema()
{
    // In the application's order of record types. Still to join, each in its place: AISettings,
    // ChatSession and ChatMessage before WritingSeries; TimelineEvent after EntityRelationship;
    // WorkspaceNote, StoryStructurePlan, WorkspaceAsset, StoryMemoryEntry, StoryMemorySuggestion,
    // the worldbuilding records and the writing-history records after ContinuityIssue.
    return store::Schema::of<AISettings, ChatSession, ChatMessage,
                             WritingSeries, Manuscript, ManuscriptPart, Chapter, ManuscriptScene, EntityProfile,
                             EntityRelationship, ContinuityIssue,
                             DailyWritingHistory, EditorScoreHistory>(QStringLiteral("1.0.0"));
}

} // namespace mirefell
