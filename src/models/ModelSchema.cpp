#include "models/ModelSchema.h"

#include "models/writing/WritingSeries.h"

namespace mirefell {

store::Schema modelSchema()
{
    // In the application's order of record types. Still to join, each in its place: AISettings,
    // ChatSession and ChatMessage before WritingSeries; TimelineEvent after EntityRelationship;
    // WorkspaceNote, StoryStructurePlan, WorkspaceAsset, StoryMemoryEntry, StoryMemorySuggestion
    // after ContinuityIssue (before WorldSetting); the writing-history records at the end.
    return store::Schema::of<WritingSeries, Manuscript, ManuscriptPart, Chapter, ManuscriptScene, EntityProfile,
                             EntityRelationship, ContinuityIssue, WorldSetting, MagicSystem, Culture, Religion, Faction,
                             GeographicRegion, HistoricalEra, Technology, WorldLore, Language, Species,
                             WorldbuildingConnection>(QStringLiteral("1.0.0"));
}

} // namespace mirefell
