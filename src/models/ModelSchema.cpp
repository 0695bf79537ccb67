/*
 * Fixes the set of persistent record types at compile time, as the template arguments of one
 * Schema::of call, together with the layout version string. At start-up the result goes to
 * openModelStore, along with the configurations for the default store and the one in memory.
 */
#include "models/ModelSchema.h"

#include "models/ai/AISettings.h"
#include "models/ai/ChatSession.h"
#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "models/story/StoryStructurePlan.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/writing/WritingSeries.h"

namespace mirefell {

// Builds a new Schema on each call and keeps no state. A record type has to be in this list to be
// part of the schema, and its header must be included above, because the template needs the type's
// name.
store::Schema modelSchema()
{
    // In the application's order of record types.
    return store::Schema::of<AISettings, ChatSession, ChatMessage,
                             WritingSeries, Manuscript, ManuscriptPart, Chapter, ManuscriptScene, EntityProfile,
                             EntityRelationship, TimelineEvent, ContinuityIssue,
                             WorkspaceNote, StoryStructurePlan, WorkspaceAsset, StoryMemoryEntry, StoryMemorySuggestion,
                             WorldSetting, MagicSystem, Culture, Religion, Faction, GeographicRegion, HistoricalEra,
                             Technology, WorldLore, Language, Species, WorldbuildingConnection,
                             EditorScoreHistory, DailyWritingHistory>(QStringLiteral("1.0.0"));
}

} // namespace mirefell
