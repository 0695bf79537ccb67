#pragma once

// User prompts that ask a model for proposal blocks rather than prose: the extraction prompts
// of the side panel and the assistant sheet, and the worldbuilding generators with their system
// prompt. Every template block in them is valid JSON, so a model that copies one still gives a
// block the proposal reader accepts.

#include <QString>
#include <QStringList>

#include <optional>

namespace mirefell::ai {

class MirefellPrompts {
public:
    MirefellPrompts() = delete;
    static QString extractCharactersPrompt(const QString& documentText);
    static QString extractTimelinePrompt(const QString& documentText);
    static QString extractRelationshipsPrompt(const QString& documentText);
    static QString extractAllPrompt(const QString& documentText);
};

class WorldbuildingPrompts {
public:
    WorldbuildingPrompts() = delete;
    static const QString& basePrompt();
    static QString generateMagicSystem(const QString& genre, qint64 hardnessLevel,
                                       const std::optional<QString>& sourceConcept = std::nullopt,
                                       const std::optional<QStringList>& constraints = std::nullopt);
    static QString generateMagicAbility(const QString& systemName, const QString& abilityType, const QString& powerLevel);
    static QString generateCulture(const QString& environment, const QString& techLevel,
                                   const std::optional<QStringList>& inspirations = std::nullopt,
                                   const std::optional<QStringList>& focusAreas = std::nullopt);
    static QString generateRegion(const QString& regionType, const QString& climate, const QString& scale,
                                  const std::optional<QString>& inhabitants = std::nullopt);
    static QString generateFaction(const QString& factionType, const QString& size, const QString& alignment,
                                   const std::optional<QString>& context = std::nullopt);
    static QString generateReligion(const QString& religionType, const std::optional<QString>& centralBeliefs,
                                    const QString& practiceLevel);
    static QString generateEra(const QString& eraType, const QString& duration,
                               const std::optional<QString>& precedingEvents = std::nullopt);
    static QString generateLegend(const QString& legendType, const std::optional<QString>& culture,
                                  const QString& truthLevel);
    static QString extractWorldbuildingFromText(const QString& documentText);
    static QString checkWorldbuildingConsistency(const QString& newElement, const QStringList& existingElements);
    static QString suggestWorldbuildingConnections(const QString& element1, const QString& element2);
};

} // namespace mirefell::ai
