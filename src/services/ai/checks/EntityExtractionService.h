#pragma once

// Reads a passage with the configured AI provider and turns the characters, places, items,
// organizations and events it names into story-bible records: known profiles gain aliases and
// attributes, unknown names become new profiles (returned, not inserted), relationships between
// known profiles are inserted, and attributes whose values disagree come back as potential
// continuity issues. Nothing is saved. One service per extraction run; GUI thread only.

#include "models/ai/AIProviderType.h"
#include "models/story/ContinuityIssue.h"
#include "models/story/EntityProfile.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {
class AISettings;
namespace ai { class AIServiceManager; }
} // namespace mirefell

namespace mirefell::story {

struct ExtractionOptions {
    bool extractCharacters = true;
    bool extractLocations = true;
    bool extractItems = true;
    bool extractOrganizations = true;
    bool extractEvents = true;
    bool extractRelationships = true;
    double minConfidence = 0.5;
    bool mergeWithExisting = true;
};

struct ExtractionRequest {
    QString content;
    QString fileId;
    QString fileName;
    std::optional<qint64> chapterNumber;
    std::vector<EntityProfile*> existingEntities;
    ExtractionOptions options;
};

// ---- the reply the provider is asked for ----
struct ExtractedAttribute {
    QString key;
    QString displayName;
    QString value;
    double confidence = 0;
    std::optional<QString> sourceText;
};
struct ExtractedEntity {
    QString type;
    QString name;
    std::optional<QStringList> aliases;
    std::optional<std::vector<ExtractedAttribute>> attributes;
    std::optional<QString> role;
    double confidence = 0;
};
struct ExtractedRelationship {
    QString sourceEntity;
    QString targetEntity;
    QString type;
    std::optional<QString> description;
    double confidence = 0;
};
struct ExtractedMention {
    QString entityName;
    QString text;
    QString type;
    std::optional<qint64> lineApprox;
};
struct EntityExtractionResponse {
    std::optional<std::vector<ExtractedEntity>> entities;
    std::optional<std::vector<ExtractedRelationship>> relationships;
    std::optional<std::vector<ExtractedMention>> mentions;
};

struct ExtractionStats {
    qint64 entitiesFound = 0;
    qint64 entitiesNew = 0;
    qint64 entitiesUpdated = 0;
    qint64 attributesExtracted = 0;
    qint64 relationshipsFound = 0;
    qint64 issuesDetected = 0;
};

struct ExtractionResult {
    QString requestId;
    QDateTime timestamp;
    qint64 processingTimeMs = 0;
    // Created by this extraction and owned here until the caller inserts them into a store.
    std::vector<std::unique_ptr<EntityProfile>> newEntities;
    // Matched and updated profiles, once per matching entity (may point into newEntities).
    std::vector<EntityProfile*> updatedEntities;
    std::vector<EntityRelationshipData> relationships;
    std::vector<std::unique_ptr<ContinuityIssue>> potentialIssues;
    ExtractionStats stats;
};

class EntityExtractionService {
public:
    explicit EntityExtractionService(AISettings& settings, ai::AIServiceManager* manager = nullptr);

    QCoro::Task<ExtractionResult> extractEntities(ExtractionRequest request);

    static QString systemPrompt();
    static QString buildExtractionPrompt(const ExtractionRequest& request);
    // Throws AIServiceError (decodingError, invalidResponse).
    static EntityExtractionResponse parseExtractionResponse(const QString& reply);
    // The tokens asked for. A reply cut short is broken JSON, so the budget is generous: with
    // Ollama four times the author's setting, at most 8,192; elsewhere the setting, at least
    // 8,192, but never past the model's known output limit, which those providers refuse.
    static qint64 responseBudget(ai::AIProviderType provider, qint64 maxTokensSetting,
                                 std::optional<qint64> modelOutputLimit);

private:
    struct Merge {
        std::vector<std::unique_ptr<EntityProfile>> created;
        std::vector<EntityProfile*> updated;
    };

    void loadExistingEntities(const std::vector<EntityProfile*>& profiles);
    Merge processExtractedEntities(const std::vector<ExtractedEntity>& entities, const ExtractionRequest& request);
    void updateEntity(EntityProfile& profile, const ExtractedEntity& entity, const ExtractionRequest& request);
    std::vector<EntityRelationshipData> processRelationships(const std::vector<ExtractedRelationship>& relationships,
                                                             const std::vector<EntityProfile*>& entities);
    std::vector<std::unique_ptr<ContinuityIssue>> checkForIssues(const std::vector<EntityProfile*>& updatedEntities);
    static qint64 countAttributes(const std::vector<EntityProfile*>& profiles);
    static void appendAttribute(EntityProfile& profile, const ExtractedAttribute& attribute,
                                const ExtractionRequest& request);

    AISettings& m_settings;
    ai::AIServiceManager* m_manager;
    QHash<QString, EntityProfile*> m_existingEntities;
};

} // namespace mirefell::story
