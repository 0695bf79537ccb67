/*
 * Asks the configured AI provider for the entities in a passage and merges its JSON answer into
 * story profiles. extractEntities drives the rest: it indexes the known profiles by name, sends
 * one chat request, decodes the whole reply, then merges entities, links relationships and looks
 * for contradicting values, the later steps reading the merged profiles. The name index is member
 * state, filled before the wait and read after it, so a service runs one extraction at a time.
 * Known profiles change in place and new ones go to the caller in the result; a failed request or
 * undecodable reply throws before a profile is touched.
 */
#include "services/ai/checks/EntityExtractionService.h"

#include "services/ai/checks/StoryCheckClient.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/ModelCache.h"
#include "services/story/AIReplyJson.h"

#include "models/ai/AISettings.h"
#include "platform/Check.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace mirefell::story {

using namespace mirefell::ai;

namespace {

// ---- strict reading of the reply: a missing required key or a wrong type anywhere fails ----

struct ReplyShapeError {
    // Place and problem in one text, such as "$.entities[2].name: missing".
    // parseExtractionResponse catches the struct and passes this text on as a decodingError, so
    // callers see only AIServiceError for a misshapen reply.
    QString what;
};

// Being [[noreturn]], it lets the readers below use it as a guard: the code after a failed check
// may rely on the value having the right type.
[[noreturn]] void shapeError(const QString& path, const QString& problem)
{
    throw ReplyShapeError{path + QStringLiteral(": ") + problem};
}

// A key that is not there and a key set to JSON null count as the same thing, since models write
// either for "nothing to say".
bool absent(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.isNull();
}

// An empty string passes: only a missing key, null or another JSON type fails. Numbers are not
// converted, so "name": 7 is an error and not "7".
QString requiredText(const QJsonObject& o, const char* key, const QString& path)
{
    if (absent(o, key))
        shapeError(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("missing"));
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        shapeError(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("expected a string"));
    return v.toString();
}

// Optional covers absence only. A key that is present with the wrong type still throws, through
// requiredText.
std::optional<QString> optionalText(const QJsonObject& o, const char* key, const QString& path)
{
    if (absent(o, key))
        return std::nullopt;
    return requiredText(o, key, path);
}

// A number in quotes is refused: "confidence": "0.9" fails the reply, 0.9 passes.
double requiredNumber(const QJsonObject& o, const char* key, const QString& path)
{
    if (absent(o, key))
        shapeError(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("missing"));
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        shapeError(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("expected a number"));
    return v.toDouble();
}

// Keeps "not given" (nullopt) apart from "given but empty" (an empty vector). The element reader
// gets each value with its own path and throws on a bad one, so a single bad element fails the
// whole array and with it the reply.
template <class T, class Read>
std::optional<std::vector<T>> optionalArray(const QJsonObject& o, const char* key, const QString& path, Read read)
{
    if (absent(o, key))
        return std::nullopt;
    const QString here = path + QLatin1Char('.') + QLatin1String(key);
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        shapeError(here, QStringLiteral("expected an array"));
    std::vector<T> items;
    const QJsonArray array = v.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Paths grow with the nesting: the first attribute of the third entity is read at
        // "$.entities[2].attributes[0]", and a missing value there is reported as
        // "$.entities[2].attributes[0].value: missing".
        const QString at = here + QStringLiteral("[%1]").arg(i);
        items.push_back(read(array.at(i), at));
    }
    return items;
}

// Checked before toObject(), which would turn any other value into an empty object and report its
// first key as missing instead of naming the real mismatch.
QJsonObject objectAt(const QJsonValue& v, const QString& path)
{
    if (!v.isObject())
        shapeError(path, QStringLiteral("expected an object"));
    return v.toObject();
}

// The keys read here are those systemPrompt asks for; a key renamed in one place has to be renamed
// in the other. Type and role words stay plain text at this stage, so an unknown word does not
// fail the decoding; the merge steps map them to enum values.
EntityExtractionResponse decodeResponse(const QJsonObject& root)
{
    const QString top = QStringLiteral("$");
    EntityExtractionResponse response;
    response.entities = optionalArray<ExtractedEntity>(root, "entities", top, [](const QJsonValue& v, const QString& at) {
        const QJsonObject o = objectAt(v, at);
        ExtractedEntity e;
        e.type = requiredText(o, "type", at);
        e.name = requiredText(o, "name", at);
        // An outer nullopt leaves e.aliases unset, which the merge reads as "leave the aliases
        // alone".
        if (const auto aliases = optionalArray<QString>(o, "aliases", at, [](const QJsonValue& a, const QString& p) {
                if (!a.isString())
                    shapeError(p, QStringLiteral("expected a string"));
                return a.toString();
            }))
            e.aliases = QStringList(aliases->begin(), aliases->end());
        e.attributes = optionalArray<ExtractedAttribute>(o, "attributes", at, [](const QJsonValue& a, const QString& p) {
            const QJsonObject ao = objectAt(a, p);
            ExtractedAttribute attribute;
            attribute.key = requiredText(ao, "key", p);
            attribute.displayName = requiredText(ao, "displayName", p);
            attribute.value = requiredText(ao, "value", p);
            attribute.confidence = requiredNumber(ao, "confidence", p);
            attribute.sourceText = optionalText(ao, "sourceText", p);
            return attribute;
        });
        e.role = optionalText(o, "role", at);
        e.confidence = requiredNumber(o, "confidence", at);
        return e;
    });
    response.relationships = optionalArray<ExtractedRelationship>(
        root, "relationships", top, [](const QJsonValue& v, const QString& at) {
            const QJsonObject o = objectAt(v, at);
            ExtractedRelationship r;
            r.sourceEntity = requiredText(o, "sourceEntity", at);
            r.targetEntity = requiredText(o, "targetEntity", at);
            r.type = requiredText(o, "type", at);
            r.description = optionalText(o, "description", at);
            r.confidence = requiredNumber(o, "confidence", at);
            return r;
        });
    response.mentions = optionalArray<ExtractedMention>(root, "mentions", top, [](const QJsonValue& v, const QString& at) {
        const QJsonObject o = objectAt(v, at);
        ExtractedMention m;
        m.entityName = requiredText(o, "entityName", at);
        m.text = requiredText(o, "text", at);
        m.type = requiredText(o, "type", at);
        if (!absent(o, "lineApprox")) {
            const QJsonValue line = o.value(QStringLiteral("lineApprox"));
            const double number = line.toDouble(std::nan(""));
            if (!line.isDouble() || std::floor(number) != number || std::abs(number) > 9.0e15)
                shapeError(at + QStringLiteral(".lineApprox"), QStringLiteral("expected an integer"));
            m.lineApprox = qint64(number);
        }
        return m;
    });
    return response;
}

// Shortest text that reads back as the same double: 0.3 gives "0.3", not a long tail of digits,
// and 1.0 gives "1".
QString shortestDecimal(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The shortest decimal that reads back as the same number, with a digit after the point.
QString decimalWithPoint(double value)
{
    // 1.0 comes out as "1" and becomes "1.0"; 0.5 already has its point. A text with an exponent
    // such as "1e-05" stays as it is, since ".0" after it would no longer be a number, and the
    // letters n and i keep "nan" and "inf" unchanged.
    QString text = shortestDecimal(value);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

// Looks in the cache only and sends no request. No list for the provider and no entry with exactly
// this id both give nullopt, which the caller treats as "limit unknown".
std::optional<AIModelInfo> cachedModel(AIProviderType provider, const QString& model)
{
    if (const auto models = ModelCache::shared().getCachedModels(provider))
        for (const auto& info : *models)
            if (info.id == model)
                return info;
    return std::nullopt;
}

} // namespace

// A null manager is allowed: extractEntities then uses the shared one. Provider, model and token
// setting are read at the start of each extraction, not here.
EntityExtractionService::EntityExtractionService(AISettings& settings, AIServiceManager* manager)
    : m_settings(settings), m_manager(manager)
{
}

QString EntityExtractionService::systemPrompt()
{
    // The structure shown to the model is the contract decodeResponse enforces: "type", "name" and
    // "confidence" are required for an entity, while "aliases", "attributes" and "role" may be
    // left out. The type, role and relationship words end up in fromRaw, so a changed word here
    // must match the raw value of its enum.
    return QStringLiteral(R"(You are an expert literary analyst and world-building assistant. Your job is to extract entities (characters, locations, items, organizations, events) from creative writing text and identify their attributes.

IMPORTANT GUIDELINES:
1. Only extract entities that are clearly named or described in the text
2. Assign confidence scores (0-1) based on how certain you are about each extraction
3. Track the exact text that mentions each entity for reference
4. Identify relationships between entities when explicitly stated
5. Note any attributes like physical descriptions, personality traits, etc.
6. Be careful not to confuse pronouns - only assign attributes when you're confident about who they refer to

OUTPUT FORMAT: Return ONLY valid JSON with the following structure:
{
  "entities": [
    {
      "type": "character|location|item|organization|event",
      "name": "Entity Name",
      "aliases": ["Other names"],
      "attributes": [
        {
          "key": "attribute_key",
          "displayName": "Attribute Name",
          "value": "attribute value",
          "confidence": 0.9,
          "sourceText": "the exact text this was extracted from"
        }
      ],
      "role": "protagonist|antagonist|supporting|minor|mentioned",
      "confidence": 0.85
    }
  ],
  "relationships": [
    {
      "sourceEntity": "Entity Name 1",
      "targetEntity": "Entity Name 2",
      "type": "relationship_type",
      "description": "Description of relationship",
      "confidence": 0.8
    }
  ],
  "mentions": [
    {
      "entityName": "Entity Name",
      "text": "the exact mention text",
      "type": "name|pronoun|alias|description",
      "lineApprox": 5
    }
  ]
})");
}

// Puts the passage in whole, then the known entities, the hints on attributes, the wanted kinds
// and the threshold. The profile pointers in the request are dereferenced here and must not be
// null.
QString EntityExtractionService::buildExtractionPrompt(const ExtractionRequest& request)
{
    QString prompt = QStringLiteral("Analyze the following text and extract all entities:\n\n");
    prompt += QStringLiteral("---\n") + request.content + QStringLiteral("\n---\n\n");
    if (!request.existingEntities.empty()) {
        prompt += QStringLiteral("EXISTING ENTITIES (update if you find new information):\n");
        // At most 20 known entities are named, which bounds the prompt for a large story bible.
        // loadExistingEntities still indexes them all: with 25 profiles the model sees 20 names,
        // but a reply naming the 25th is matched to its profile too.
        for (std::size_t i = 0; i < request.existingEntities.size() && i < 20; ++i) {
            const EntityProfile* profile = request.existingEntities[i];
            prompt += QStringLiteral("- ") + profile->name() + QStringLiteral(" (") + displayName(profile->type())
                + QStringLiteral(")\n");
        }
        prompt += QLatin1Char('\n');
    }
    prompt += QStringLiteral(
        "When extracting CHARACTER attributes, look for:\n"
        "- Physical: hair color, eye color, height, build, age, distinguishing features, skin tone\n"
        "- Personality: traits, mannerisms, habits, speech patterns\n"
        "- Background: occupation, birthplace, skills, education\n"
        "- Relationships: family, friends, enemies, romantic interests\n"
        "\n"
        "Only include attributes that are explicitly stated or strongly implied in the text.");
    QStringList kinds;
    const ExtractionOptions& o = request.options;
    if (o.extractCharacters)
        kinds << QStringLiteral("characters");
    if (o.extractLocations)
        kinds << QStringLiteral("locations");
    if (o.extractItems)
        kinds << QStringLiteral("items");
    if (o.extractOrganizations)
        kinds << QStringLiteral("organizations");
    if (o.extractEvents)
        kinds << QStringLiteral("events");
    prompt += QStringLiteral("\n\nExtract types: ") + kinds.join(QStringLiteral(", "));
    // The model is only asked to respect the threshold; processExtractedEntities and updateEntity
    // apply it again to what comes back.
    prompt += QStringLiteral("\n\nMinimum confidence threshold: ") + decimalWithPoint(o.minConfidence);
    return prompt;
}

// Turns the raw reply into a response or throws AIServiceError: invalidResponse for broken UTF-16,
// decodingError for text that is not JSON, JSON that is no object, or an object of another shape.
// There is no partial result, so the caller never merges half a reply.
EntityExtractionResponse EntityExtractionService::parseExtractionResponse(const QString& reply)
{
    const QString text = fencedJsonText(reply);
    // A lone surrogate cannot become UTF-8.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // This has to come before toUtf8(), which would silently put a replacement character in
        // place of a lone surrogate and let altered text through as valid.
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Steps over the low half of a valid pair, and the loop's own increment then moves
            // past it. Without this step the low half would be seen on its own in the next round
            // and an ordinary emoji would fail the reply.
            ++i;
            continue;
        }
        if (c.isSurrogate())
            throw AIServiceError(AIServiceError::Kind::invalidResponse);
    }
    QJsonParseError error;
    // The offset in the error counts bytes of this UTF-8 text, so after non-ASCII characters it is
    // larger than the position in the QString.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AIServiceError::decodingError(QStringLiteral("The reply is not valid JSON (%1 at offset %2).")
                                                .arg(error.errorString())
                                                .arg(error.offset));
    if (!document.isObject())
        throw AIServiceError::decodingError(QStringLiteral("The reply is not a JSON object."));
    try {
        // Only shape errors are translated here; other exceptions pass through unchanged.
        return decodeResponse(document.object());
    } catch (const ReplyShapeError& e) {
        throw AIServiceError::decodingError(e.what);
    }
}

// Picks the most tokens the reply may use, since JSON cut off at the limit would not parse. For
// providers other than Ollama the figure is at least 8192, then lowered to the model's known
// limit: a setting of 2000 gives 8192, or 4096 with a limit of 4096, and a setting of 16000 with
// no known limit stays 16000.
qint64 EntityExtractionService::responseBudget(AIProviderType provider, qint64 maxTokensSetting,
                                              std::optional<qint64> modelOutputLimit)
{
    constexpr qint64 generous = 8192;
    // Ollama stops at num_predict and refuses nothing: its budget is the figure itself.
    if (provider == AIProviderType::ollama)
        return std::clamp<qint64>(maxTokensSetting * 4, 1, generous);
    qint64 budget = std::max(maxTokensSetting, generous);
    // A limit of zero or less counts as unknown; taking it at its word would leave no room for a
    // reply. The cap comes after the raise to 8192, so it has the last word.
    if (modelOutputLimit && *modelOutputLimit > 0)
        budget = std::min(budget, *modelOutputLimit);
    return budget;
}

// Builds the lookup processExtractedEntities uses, with names and aliases lower-cased so that
// "MARA" finds "Mara". A later insert replaces an earlier one under the same key, so with a shared
// name or alias the last profile loaded is the one found.
void EntityExtractionService::loadExistingEntities(const std::vector<EntityProfile*>& profiles)
{
    // The map holds bare pointers, among them ones to profiles an earlier run created and gave
    // away to its caller. They must be dropped before the next lookup.
    m_existingEntities.clear();
    for (EntityProfile* profile : profiles) {
        m_existingEntities.insert(profile->name().toLower(), profile);
        for (const QString& alias : profile->aliases())
            m_existingEntities.insert(alias.toLower(), profile);
    }
}

// Adds without checking confidence or an existing key; both callers filter first. The list is
// copied, extended and set back as a whole, and the chapter comes from the request, not from the
// reply.
void EntityExtractionService::appendAttribute(EntityProfile& profile, const ExtractedAttribute& attribute,
                                              const ExtractionRequest& request)
{
    TrackedAttribute tracked;
    tracked.key = attribute.key;
    tracked.displayName = attribute.displayName;
    tracked.value = attribute.value;
    tracked.confidence = attribute.confidence;
    tracked.sourceText = attribute.sourceText;
    tracked.sourceChapter = request.chapterNumber;
    auto attributes = profile.attributes();
    attributes.push_back(tracked);
    profile.setAttributes(attributes);
    profile.updatedAt = QDateTime::currentDateTimeUtc();
}

// Splits the reply into new and known entities. A known one is found by name or alias and keeps
// its own type and role, whatever the reply says. Profiles in merge.created are owned by the
// result, while merge.updated holds plain pointers to profiles owned elsewhere or by
// merge.created.
EntityExtractionService::Merge EntityExtractionService::processExtractedEntities(
    const std::vector<ExtractedEntity>& entities, const ExtractionRequest& request)
{
    Merge merge;
    const double threshold = request.options.minConfidence;
    for (const ExtractedEntity& entity : entities) {
        // Strictly below is dropped: with a threshold of 0.5, an entity at 0.5 stays and one at
        // 0.49 goes, along with its attributes.
        if (entity.confidence < threshold)
            continue;
        if (EntityProfile* known = m_existingEntities.value(entity.name.toLower())) {
            updateEntity(*known, entity, request);
            merge.updated.push_back(known);
            continue;
        }
        // A type word outside the enum makes the entity a character instead of losing it.
        const EntityType type = fromRaw<EntityType>(entity.type).value_or(EntityType::character);
        // The source document's id keeps the profile in that book's scope once it is stored.
        const std::optional<QString> documentId =
            request.fileId.isEmpty() ? std::nullopt : std::optional<QString>(request.fileId);
        auto profile = std::make_unique<EntityProfile>(type, entity.name, documentId);
        if (entity.aliases)
            profile->setAliases(*entity.aliases);
        if (type == EntityType::character && entity.role)
            profile->setRole(fromRaw<CharacterRole>(*entity.role));
        if (entity.attributes)
            for (const ExtractedAttribute& attribute : *entity.attributes)
                if (attribute.confidence >= threshold)
                    appendAttribute(*profile, attribute, request);
        profile->extractedAt = std::optional<QDateTime>(QDateTime::currentDateTimeUtc());
        profile->calculateCompleteness();
        // Registers the new profile at once, so a second entry for it in the same reply ("Mara",
        // then "mara") updates it instead of creating a twin. It must precede the move below,
        // after which profile is null; the object itself does not move, so the stored pointer
        // stays good.
        m_existingEntities.insert(profile->name().toLower(), profile.get());
        merge.created.push_back(std::move(profile));
    }
    return merge;
}

// Only adds to the profile: new aliases and attributes under keys it lacks. updatedAt changes only
// when something was added, extractedAt each time.
void EntityExtractionService::updateEntity(EntityProfile& profile, const ExtractedEntity& entity,
                                           const ExtractionRequest& request)
{
    if (entity.aliases)
        for (const QString& alias : *entity.aliases) {
            if (alias.isEmpty())
                continue;
            // Read afresh for each alias, so one repeated within the reply is added once. The
            // comparison is case-sensitive: "Red" and "red" are two aliases.
            QStringList aliases = profile.aliases();
            if (aliases.contains(alias))
                continue;
            aliases.append(alias);
            profile.setAliases(aliases);
            profile.updatedAt = QDateTime::currentDateTimeUtc();
        }
    if (entity.attributes) {
        // What the profile already holds is the author's record: a key it has is left to its
        // stored value, whatever the reply says. The keys are those before this update, so two
        // new attributes with one key are both kept (and their disagreement reported below).
        QSet<QString> held;
        // Example: a profile with eye_color "green" ignores a reply's eye_color "blue". If it has
        // no hair_color and the reply gives "red" and "black", both are stored. Filling this set
        // inside the loop below would drop the second one and hide the contradiction.
        for (const auto& attribute : profile.attributes())
            held.insert(attribute.key);
        for (const ExtractedAttribute& attribute : *entity.attributes)
            if (attribute.confidence >= request.options.minConfidence && !held.contains(attribute.key))
                appendAttribute(profile, attribute, request);
    }
    profile.extractedAt = std::optional<QDateTime>(QDateTime::currentDateTimeUtc());
    profile.calculateCompleteness();
}

// Creates a relationship record for each pair it can resolve and returns a summary of each. Both
// ends must be among the given profiles, which are those this reply created or updated, and are
// matched by name without regard to case; an alias does not match.
std::vector<EntityRelationshipData> EntityExtractionService::processRelationships(
    const std::vector<ExtractedRelationship>& relationships, const std::vector<EntityProfile*>& entities)
{
    QHash<QString, EntityProfile*> byName;
    for (EntityProfile* profile : entities) {
        const QString key = profile->name().toLower();
        // The first profile with a name wins, and a profile listed twice does no harm.
        if (!byName.contains(key))
            byName.insert(key, profile);
    }
    std::vector<EntityRelationshipData> created;
    for (const ExtractedRelationship& extracted : relationships) {
        EntityProfile* source = byName.value(extracted.sourceEntity.toLower());
        EntityProfile* target = byName.value(extracted.targetEntity.toLower());
        if (!source || !target)
            continue;
        // An unknown relationship word is stored as knows, and the duplicate test below uses that
        // mapped type, not the word from the reply.
        const RelationshipType type = fromRaw<RelationshipType>(extracted.type).value_or(RelationshipType::knows);
        // The record is created in the source profile's store, so a source that belongs to no
        // context is skipped.
        store::ModelContext* context = source->modelContext();
        if (!context)
            continue;
        // Asked before create, so running an extraction again over the same passage does not pile
        // up equal relationships.
        if (EntityRelationship::isDuplicate(*source, *target, type, *context))
            continue;
        context->create<EntityRelationship>(source, target, type, std::nullopt, extracted.description, false,
                                            extracted.confidence, source->documentId());
        EntityRelationshipData data;
        data.targetEntityId = target->id();
        data.relationshipType = toRaw(type);
        data.description = extracted.description;
        data.confidence = extracted.confidence;
        created.push_back(data);
    }
    return created;
}

// Reports each key under which one profile holds differing values. All attributes of the profile
// are compared, not just those added now, so the merge must have run before.
std::vector<std::unique_ptr<ContinuityIssue>> EntityExtractionService::checkForIssues(
    const std::vector<EntityProfile*>& updatedEntities)
{
    const auto issue = [](const EntityProfile& profile, const QString& key, const QString& displayName,
                          const QString& original, const QString& conflicting) {
        auto made = std::make_unique<ContinuityIssue>(ContinuityIssueType::attributeConflict, IssueSeverity::warning);
        made->entityId = std::optional<QString>(profile.id());
        made->entityName = std::optional<QString>(profile.name());
        made->attributeKey = std::optional<QString>(key);
        made->issueDescription = QStringLiteral("Multiple different values found for ") + displayName;
        made->originalValue = original;
        made->conflictingValue = conflicting;
        return made;
    };
    std::vector<std::unique_ptr<ContinuityIssue>> issues;
    for (const EntityProfile* profile : updatedEntities) {
        // An ordered map gives the issues in key order, the same on each run, and within a key the
        // values keep the profile's order.
        std::map<QString, std::vector<TrackedAttribute>> groups;
        for (const auto& attribute : profile->attributes())
            groups[attribute.key].push_back(attribute);
        for (const auto& [key, group] : groups) {
            const QString first = group.front().value.toLower();
            // Case is ignored, so "Green" and "green" agree. A group has at least one element, so
            // begin() + 1 is valid, and a single value gives an empty range and no issue. "red",
            // "black", "grey" give one issue, red against grey, not two.
            const bool disagree = std::any_of(group.begin() + 1, group.end(),
                                              [&](const TrackedAttribute& a) { return a.value.toLower() != first; });
            // The issue sets the first value against the last one, the latest word on the key.
            if (disagree)
                issues.push_back(issue(*profile, key, group.front().displayName, group.front().value,
                                       group.back().value));
        }
    }
    return issues;
}

// Totals what the profiles hold now, including attributes from before this extraction: a profile
// with five that gained one adds six.
qint64 EntityExtractionService::countAttributes(const std::vector<EntityProfile*>& profiles)
{
    qint64 count = 0;
    for (const EntityProfile* profile : profiles)
        count += qint64(profile->attributes().size());
    return count;
}

// The request is taken by value so that it lives in the coroutine's frame across the wait; a
// reference could dangle by then. The profiles it points to are not copied and must still exist
// when the reply arrives, as must the service.
QCoro::Task<ExtractionResult> EntityExtractionService::extractEntities(ExtractionRequest request)
{
    // The profiles are store records, read and updated here and after the waits below.
    MIREFELL_CHECK_GUI_THREAD();
    QElapsedTimer elapsed;
    elapsed.start();
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    ExtractionResult result;
    // The time is in seconds with a millisecond fraction; the eight characters of the UUID tell
    // apart two requests started in the same millisecond.
    result.requestId = QStringLiteral("extract_") + shortestDecimal(now) + QLatin1Char('_')
        + Uuid::make().toUpper().left(8);
    // Must run before processExtractedEntities, or known characters would be created again as new
    // profiles.
    loadExistingEntities(request.existingEntities);
    const QString prompt = buildExtractionPrompt(request);

    AIServiceManager& manager = m_manager ? *m_manager : AIServiceManager::shared();
    const AIProviderType provider = m_settings.provider();
    auto client = storyCheckClient(manager, m_settings);
    const QString model = storyCheckModel(m_settings);
    // The model's output limit, where the cache already knows it: the cloud providers refuse a
    // larger max_tokens outright. Nothing more is asked of the provider before the one request,
    // and the passage goes whole: a provider that cannot take it says so with its own error.
    const auto info = cachedModel(provider, model);
    const qint64 budget = responseBudget(provider, m_settings.maxTokens(), info ? info->maxOutputTokens : std::nullopt);

    std::vector<ChatMessageData> messages{ChatMessageData(MessageRole::system, systemPrompt()),
                                          ChatMessageData(MessageRole::user, prompt)};
    const AIChatRequest chatRequest(std::move(messages), model, 0.3, budget, std::nullopt, false);
    auto chat = client->chat(chatRequest);
    // Control returns to the event loop here. A provider failure is rethrown at this point, with
    // no profile changed yet.
    const AIChatResponse reply = co_await std::move(chat);
    const EntityExtractionResponse response = parseExtractionResponse(reply.content);

    // A section the reply left out counts as an empty list, so a reply of "{}" ends in a result
    // with no entities and no error.
    Merge merge = processExtractedEntities(response.entities.value_or(std::vector<ExtractedEntity>{}), request);
    std::vector<EntityProfile*> involved;
    for (const auto& created : merge.created)
        involved.push_back(created.get());
    involved.insert(involved.end(), merge.updated.begin(), merge.updated.end());
    result.relationships =
        processRelationships(response.relationships.value_or(std::vector<ExtractedRelationship>{}), involved);
    // Only updated profiles are checked. One created in this run is among them only if a later
    // entry of the same reply updated it.
    result.potentialIssues = checkForIssues(merge.updated);
    // Covers the whole run, the wait for the provider included.
    result.processingTimeMs = elapsed.elapsed();
    result.timestamp = QDateTime::currentDateTimeUtc();
    result.stats.entitiesNew = qint64(merge.created.size());
    result.stats.entitiesUpdated = qint64(merge.updated.size());
    result.stats.entitiesFound = result.stats.entitiesNew + result.stats.entitiesUpdated;
    result.stats.attributesExtracted = countAttributes(involved);
    result.stats.relationshipsFound = qint64(result.relationships.size());
    result.stats.issuesDetected = qint64(result.potentialIssues.size());
    // The counts above are taken first because these moves empty both lists. Ownership of the new
    // profiles passes to the result and so to the caller.
    result.newEntities = std::move(merge.created);
    result.updatedEntities = std::move(merge.updated);
    co_return std::move(result);
}

} // namespace mirefell::story
