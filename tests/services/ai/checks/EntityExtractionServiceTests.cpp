/*
 * Tests the service that has an AI provider extract entities from a passage and merges them into
 * the known profiles. A local server returns a scripted reply; the service decodes it, updates
 * matching profiles in place and returns new ones, relationships, issues and statistics in a
 * result. Decoding comes before any change, so a refused reply leaves the profiles as they were.
 * The token budget depends on the settings and on a process-wide model cache, which the fixture
 * installs for each test and removes afterwards.
 */
#include "services/ai/checks/EntityExtractionService.h"

#include "services/story/StoryTestSupport.h"
#include "support/LocalHttpServer.h"

#include "models/ai/AISettings.h"
#include "platform/Settings.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/ModelCache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace mirefell;
using namespace mirefell::ai;
using namespace mirefell::story;
using namespace mirefell::test;

namespace entity_extraction_service_tests {

// Fixture that joins the story store with a scripted provider and a model cache of its own, so
// that what a test caches about a model ends with that test.
class EntityExtractionTest : public StoryStoreTest {
protected:
    void SetUp() override
    {
        StoryStoreTest::SetUp();
        // The cache is backed by settings held in memory, which keeps tests from reading or
        // writing the user's real ones.
        cacheSettings = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*cacheSettings);
        ModelCache::setShared(cache.get());
        manager.updateOpenAICompatibleLocalEndpoint(server.baseAddress());
        settings = context().create<AISettings>();
        settings->setProvider(AIProviderType::openAICompatibleLocal);
        settings->setModel("story-model", AIProviderType::openAICompatibleLocal);
    }
    // The shared pointer does not own the cache. It is cleared before the fixture's members are
    // destroyed, or later code would follow it to a deleted object.
    void TearDown() override { ModelCache::setShared(nullptr); }

    void replyWith(const QString& content)
    {
        // Leaves out the model name and the finish reason, so the service must manage with the
        // message alone.
        QJsonObject message{{"role", "assistant"}, {"content", content}};
        QJsonObject body{{"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}};
        server.route("/v1/chat/completions", ScriptedResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }

    struct Outcome {
        std::optional<ExtractionResult> result;
        std::exception_ptr failure;
        QString error() const { return describeFailure(failure); }
    };
    // Builds a new service for each call and waits for it to finish. Lasting effects are therefore
    // seen in the profiles, the settings and the cache, not in the service.
    Outcome extract(ExtractionRequest request)
    {
        Outcome outcome;
        EntityExtractionService service(*settings, &manager);
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                auto task = service.extractEntities(std::move(request));
                outcome.result = co_await std::move(task);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
        }());
        return outcome;
    }
    // The standard passage from chapter 4 of document doc-7, with default options. The known
    // profiles are passed as plain pointers, and the service writes its updates straight into
    // them.
    ExtractionRequest request(std::vector<EntityProfile*> known = {})
    {
        return ExtractionRequest{"Anna met the Wren at the inn.", "doc-7", "Book", 4, std::move(known), {}};
    }
    // Needs at least one request on record, because last() has no valid answer on an empty list.
    QJsonObject lastBody() const { return QJsonDocument::fromJson(server.requests().last().body).object(); }

    LocalHttpServer server;
    // Declared before the cache built on it, so that on destruction the cache goes first.
    std::unique_ptr<Settings> cacheSettings;
    std::unique_ptr<ModelCache> cache;
    AIServiceManager manager{AppVariant::direct};
    AISettings* settings = nullptr;
};

// Pins the parts of the prompt that vary: the list of known entities, the requested types and the
// confidence threshold.
TEST_F(EntityExtractionTest, BuildsThePromptAsWritten)
{
    std::vector<EntityProfile*> known;
    // Five more than the prompt will list: P0 to P19 appear and P20 to P24 are left out.
    for (int i = 0; i < 25; ++i)
        known.push_back(profile(QStringLiteral("P%1").arg(i), i == 1 ? EntityType::location : EntityType::character));
    // An unknown stored type is shown as Character in the prompt, so P2 still gets a valid label.
    known[2]->typeRaw = QStringLiteral("starship");
    auto withKnown = request(known);
    withKnown.options.minConfidence = 0.75;
    const QString prompt = EntityExtractionService::buildExtractionPrompt(withKnown);
    EXPECT_TRUE(prompt.startsWith("Analyze the following text and extract all entities:\n\n---\nAnna met the Wren at the "
                                  "inn.\n---\n\nEXISTING ENTITIES (update if you find new information):\n- P0 (Character)\n"
                                  "- P1 (Location)\n- P2 (Character)\n"));
    EXPECT_TRUE(prompt.contains("- P19 (Character)\n\nWhen extracting CHARACTER attributes"));
    EXPECT_FALSE(prompt.contains("- P20 "));
    EXPECT_TRUE(prompt.endsWith("strongly implied in the text.\n\nExtract types: characters, locations, items, "
                                "organizations, events\n\nMinimum confidence threshold: 0.75"));

    auto bare = request();
    // The five leading false values switch off all entity types, which leaves an empty list after
    // "Extract types:". The guidance on character attributes stays, and the section on existing
    // entities disappears because none are known.
    bare.options = ExtractionOptions{false, false, false, false, false, true, 1.0, true};
    const QString plain = EntityExtractionService::buildExtractionPrompt(bare);
    EXPECT_TRUE(plain.contains("inn.\n---\n\nWhen extracting CHARACTER attributes, look for:\n"));
    // A whole number keeps its decimal place: the threshold reads 1.0, not 1.
    EXPECT_TRUE(plain.endsWith("Extract types: \n\nMinimum confidence threshold: 1.0"));
}

// One large reply covers the matching rules together. Its entries depend on one another: MIRA, for
// instance, has to find the Mira created by the entry before it.
TEST_F(EntityExtractionTest, MergesTheReplyIntoTheStoryBible)
{
    auto* anna = profile("Anna");
    TrackedAttribute eyes;
    eyes.key = "eye_color";
    eyes.displayName = "Eye Color";
    eyes.value = "green";
    anna->setAttributes({eyes});
    auto* wren = profile("Wren");
    wren->setAliases({"THE BIRD"});
    auto* inn = profile("Inn", EntityType::location);
    relate(anna, wren, RelationshipType::friend_);
    // Remembered in order to show later that a known profile the reply does not name as an entity
    // is left untouched.
    const QDateTime innUpdated = inn->updatedAt();

    // ALIASES is a marker that is replaced before sending, so the same body serves once as a
    // refused reply and once as an accepted one. "the bird" at 0.5 is taken and Ghost at 0.49 is
    // not, which puts the default threshold at 0.5.
    const QString body = QStringLiteral(R"({
      "entities": [
        {"type":"character","name":"anna","aliases":ALIASES,"confidence":0.9,
         "attributes":[{"key":"eye_color","displayName":"Eye Color","value":"Grey","confidence":0.9}]},
        {"type":"character","name":"the bird","aliases":null,"confidence":0.5},
        {"type":"Location","name":"Harbor","confidence":0.8},
        {"type":"location","name":"Quay","role":"protagonist","confidence":0.8},
        {"type":"creature","name":"Drake","confidence":0.8},
        {"type":"character","name":" Anna","role":"hero","confidence":0.8},
        {"type":"character","name":"Mira","role":"antagonist","confidence":0.8,
         "attributes":[{"key":"hair","displayName":"Hair","value":"red","confidence":0.9},
                       {"key":"hair","displayName":"Hair","value":"dark","confidence":0.4}]},
        {"type":"character","name":"MIRA","confidence":0.7,
         "attributes":[{"key":"hair","displayName":"Hair","value":"RED","confidence":0.9},
                       {"key":"scar","displayName":"Scar","value":"a","confidence":0.9},
                       {"key":"scar","displayName":"Scar","value":"b","confidence":0.9},
                       {"key":"scar","displayName":"Scar","value":"a","confidence":0.9}]},
        {"type":"character","name":"Ghost","confidence":0.49,"attributes":[{"key":"k","displayName":"K","value":"v","confidence":1}]}
      ],
      "relationships": [
        {"sourceEntity":"Anna","targetEntity":"Mira","type":"best_friend","description":"old friends","confidence":0.3},
        {"sourceEntity":"Mira","targetEntity":"Anna","type":"enemy","confidence":0.9},
        {"sourceEntity":"ANNA","targetEntity":"Wren","type":"friend","confidence":0.9},
        {"sourceEntity":"Anna","targetEntity":"the bird","type":"rival","confidence":0.9},
        {"sourceEntity":"Anna","targetEntity":"Inn","type":"ally","confidence":0.9}
      ],
      "mentions": [{"entityName":"Anna","text":"Anna","type":"name","lineApprox":1}]
    })");
    // A null inside a list of texts is not a text: the whole reply is refused, nothing changes.
    replyWith("Sure! Here you go:\n```json\n" + QString(body).replace("ALIASES", R"(["Annie",null])")
              + "\n```\nLet me know if you need more.");
    auto refused = extract(request({anna, wren, inn}));
    EXPECT_TRUE(refused.error().startsWith("Failed to decode response: ")) << refused.error().toStdString();
    // The valid alias Annie stood ahead of the null and was not applied either, so nothing is
    // merged before the whole reply has been decoded.
    EXPECT_EQ(anna->aliases(), QStringList{});

    // An empty alias, unlike a null, is legal. It is skipped and Annie alone is added.
    replyWith("Sure! Here you go:\n```json\n" + QString(body).replace("ALIASES", R"(["Annie",""])")
              + "\n```\nLet me know if you need more.");
    auto outcome = extract(request({anna, wren, inn}));
    ASSERT_FALSE(outcome.failure) << outcome.error().toStdString();
    auto& result = *outcome.result;
    EXPECT_TRUE(QRegularExpression("^extract_\\d+(\\.\\d+)?_[0-9A-F]{8}$").match(result.requestId).hasMatch())
        << result.requestId.toStdString();

    // Type names are matched with their case: "Location" is not recognised and Harbor becomes a
    // character. Names ignore case but not spaces, so " Anna" is a new profile. The role of Quay,
    // a location, is dropped, and so is the unknown role "hero".
    std::vector<QString> created;
    for (const auto& p : result.newEntities)
        created.push_back(p->typeRaw() + ":" + p->name() + ":" + p->roleRaw().value_or("-"));
    EXPECT_EQ(created, (std::vector<QString>{"character:Harbor:-", "location:Quay:-", "creature:Drake:-",
                                             "character: Anna:-", "character:Mira:antagonist"}));
    for (const auto& p : result.newEntities) {
        EXPECT_EQ(p->documentId(), "doc-7"); // the scope rules must find them in their book
        // New profiles belong to the result and are in no store yet; inserting them is left to the
        // caller.
        EXPECT_EQ(p->modelContext(), nullptr);
    }
    ASSERT_EQ(result.updatedEntities.size(), 3u);
    EXPECT_EQ(result.updatedEntities[0], anna);
    EXPECT_EQ(result.updatedEntities[1], wren);
    // Mira is created by one entry and updated by the next, so she is in both lists. This plain
    // pointer refers to a profile owned by newEntities and is valid no longer than the result.
    EXPECT_EQ(result.updatedEntities[2], result.newEntities[4].get());
    EXPECT_EQ(anna->aliases(), QStringList{"Annie"});
    EXPECT_TRUE(anna->extractedAt());
    EXPECT_EQ(inn->updatedAt(), innUpdated); // not in the reply: untouched
    const auto mira = result.newEntities[4]->attributes();
    // The reading "dark", with a confidence of 0.4, is not among the four.
    ASSERT_EQ(mira.size(), 4u); // red; then RED (a known key, agreeing) skipped; a, b, a appended
    EXPECT_EQ(mira[0].sourceChapter, 4);

    // Issues: the stored eye colour stays and raises none; the scar values a, b, a set the first
    // against the last; red and RED agree.
    ASSERT_EQ(result.potentialIssues.size(), 1u);
    // The comparison takes the first and the last value of the key, here both "a", although it was
    // the "b" between them that made the values disagree.
    const auto& scar = *result.potentialIssues[0];
    EXPECT_EQ(scar.entityName().value_or("") + "|" + scar.attributeKey().value_or("") + "|" + scar.issueDescription()
                  + "|" + scar.originalValue() + "|" + scar.conflictingValue(),
              "Mira|scar|Multiple different values found for Scar|a|a");
    // The reply said Grey, but a stored value is not overwritten and no second entry is added for
    // its key.
    ASSERT_EQ(anna->attributes().size(), 1u);
    EXPECT_EQ(anna->attributes()[0].value, "green");

    // Relationships: known source to new target, as knows; a new source is dropped; an existing
    // friend link is not repeated; an alias or an unmentioned stored profile is no end.
    ASSERT_EQ(result.relationships.size(), 1u);
    EXPECT_EQ(result.relationships[0].targetEntityId, result.newEntities[4]->id());
    // The reply's "best_friend" is stored as "knows". Its confidence of 0.3 does not stop it: the
    // threshold that dropped Ghost does not apply to relationships.
    EXPECT_EQ(result.relationships[0].relationshipType, "knows");
    // The friend link made at the start and the new one to Mira.
    ASSERT_EQ(anna->outgoingRelationships.size(), 2u);
    const auto* link = anna->outgoingRelationships().back();
    EXPECT_EQ(link->relationshipDescription(), "old friends");
    EXPECT_DOUBLE_EQ(link->confidence(), 0.3);

    // Nine entities were sent and Ghost fell below the threshold.
    EXPECT_EQ(result.stats.entitiesFound, 8);
    EXPECT_EQ(result.stats.entitiesNew, 5);
    EXPECT_EQ(result.stats.entitiesUpdated, 3);
    // The sum runs over the attributes the new and updated profiles hold at the end, not over
    // those in the reply. Mira has 4 as a new profile; then Anna's 1, Wren's 0 and Mira's 4 again
    // follow as updated ones, which makes 9.
    EXPECT_EQ(result.stats.attributesExtracted, 4 + 1 + 0 + 4); // Mira counts as new and as updated
    EXPECT_EQ(result.stats.relationshipsFound, 1);
    EXPECT_EQ(result.stats.issuesDetected, 1);
}

// A known profile keeps the values it holds; only values the reply brings for keys it lacks are
// added, and among those a key with disagreeing values is reported, first against last.
TEST_F(EntityExtractionTest, AttributeConflictsAreTheDisagreeingNewValues)
{
    // In the last row the profile holds green. The reply's blue is dropped without an issue, red
    // and black are both added under hair, and the pair is reported as red against black. Values
    // that differ in case alone, such as green and GREEN, are both kept but count as agreeing.
    const struct {
        const char* stored;   // key=value, ...
        const char* replied;  // key=value, ...
        const char* kept;     // the profile's values afterwards
        const char* issues;   // key:first>last, ...
    } cases[] = {
        {"eye_color=green", "eye_color=Grey", "green", ""},
        {"", "eye_color=green,eye_color=Blue", "green,Blue", "eye_color:green>Blue"},
        {"", "eye_color=green,eye_color=GREEN", "green,GREEN", ""},
        {"", "scar=a,scar=b,scar=a", "a,b,a", "scar:a>a"},
        {"eye_color=green", "hair=red,eye_color=blue,hair=black", "green,red,black", "hair:red>black"},
    };
    // Turns "a=1,b=2" into pairs in their written order. Empty parts are skipped, so an empty
    // string gives no attributes rather than one with an empty key.
    const auto pairs = [](const char* text) {
        std::vector<std::pair<QString, QString>> list;
        for (const QString& item : QString::fromUtf8(text).split(',', Qt::SkipEmptyParts))
            list.emplace_back(item.section('=', 0, 0), item.section('=', 1));
        return list;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " + " + c.replied);
        // Each round adds another Anna to the store. The request names this one alone as known, so
        // the reply is merged into her and not into one from an earlier round.
        auto* anna = profile("Anna");
        std::vector<TrackedAttribute> stored;
        for (const auto& [key, value] : pairs(c.stored)) {
            TrackedAttribute a;
            a.key = key;
            a.displayName = key;
            a.value = value;
            stored.push_back(a);
        }
        anna->setAttributes(stored);
        QJsonArray replied;
        for (const auto& [key, value] : pairs(c.replied))
            replied.append(QJsonObject{{"key", key}, {"displayName", key.toUpper()}, {"value", value}, {"confidence", 0.9}});
        const QJsonObject entity{{"type", "character"}, {"name", "Anna"}, {"confidence", 0.9}, {"attributes", replied}};
        replyWith(QString::fromUtf8(QJsonDocument(QJsonObject{{"entities", QJsonArray{entity}}}).toJson()));

        auto outcome = extract(request({anna}));
        ASSERT_FALSE(outcome.failure) << outcome.error().toStdString();
        QStringList kept, issues;
        for (const auto& a : anna->attributes())
            kept << a.value;
        for (const auto& issue : outcome.result->potentialIssues) {
            issues << issue->attributeKey().value_or("") + ":" + issue->originalValue() + ">" + issue->conflictingValue();
            EXPECT_EQ(issue->issueDescription(), "Multiple different values found for " + issue->attributeKey()->toUpper());
            EXPECT_EQ(issue->severity(), IssueSeverity::warning);
            EXPECT_EQ(issue->entityId(), anna->id());
        }
        EXPECT_EQ(kept.join(',').toStdString(), c.kept);
        EXPECT_EQ(issues.join(',').toStdString(), c.issues);
        // The count in the statistics has to agree with the issues actually returned.
        EXPECT_EQ(outcome.result->stats.issuesDetected, qint64(issues.size()));
    }
}

// Unlike the continuity check, an extraction has nothing local to fall back on, so a reply it
// cannot decode ends in an error.
TEST_F(EntityExtractionTest, RefusesBrokenRepliesAndLeavesProfilesAlone)
{
    auto* anna = profile("Anna");
    // The first row lacks the confidence, the second the type of a mention, and the last gives the
    // confidence as text. The row that is cut short already carries the alias X, so a partial
    // merge would show up in the check after the loop.
    const struct {
        const char* reply;
        const char* error; // a prefix
    } cases[] = {
        {R"({"entities":[{"type":"character","name":"Anna"}]})", "Failed to decode response: "},
        {R"({"mentions":[{"entityName":"Anna","text":"Anna"}]})", "Failed to decode response: "},
        {R"({"entities":[{"type":"character","name":"Anna","aliases":["X"],"confidence":0.9},)", "Failed to decode response: "},
        {"```JSON\n{\"entities\":[]}\n```", "Failed to decode response: "},
        {"I found nothing worth noting.", "Failed to decode response: "},
        {R"({"entities":[{"type":"character","name":"Anna","confidence":"high"}]})", "Failed to decode response: "},
    };
    for (const auto& c : cases) {
        replyWith(QString::fromUtf8(c.reply));
        const auto outcome = extract(request({anna}));
        EXPECT_TRUE(outcome.error().startsWith(c.error)) << c.reply << " -> " << outcome.error().toStdString();
    }
    EXPECT_TRUE(anna->aliases().isEmpty());

    // All the lists are optional: an empty object is a valid reply that found nothing, and the
    // result still gets a request id.
    replyWith("{}");
    const auto empty = extract(request({anna}));
    ASSERT_TRUE(empty.result);
    EXPECT_TRUE(empty.result->newEntities.empty());
    EXPECT_EQ(empty.result->stats.entitiesFound, 0);
    EXPECT_FALSE(empty.result->requestId.isEmpty());

    server.route("/v1/chat/completions", ScriptedResponse::json("{}", 503));
    EXPECT_TRUE(extract(request({anna})).error().startsWith("HTTP error 503"));
}

// A reply cut short is broken JSON: the budget is generous, bounded by Ollama's figure there and
// by the model's known output limit where a provider refuses a larger one.
TEST_F(EntityExtractionTest, AsksForAGenerousBudgetWithinWhatTheProviderAccepts)
{
    // Ollama expects a different reply shape on a different path, so both routes are set up before
    // the loop switches between the providers.
    const QByteArray ollamaReply = QJsonDocument(QJsonObject{{"model", "story-model"},
                                                             {"message", QJsonObject{{"role", "assistant"}, {"content", "{}"}}},
                                                             {"done", true}})
                                       .toJson(QJsonDocument::Compact);
    server.route("/api/chat", ScriptedResponse::json(ollamaReply));
    replyWith("{}");
    settings->ollamaEndpoint = server.baseAddress();
    settings->openAICompatibleLocalEndpoint = server.baseAddress();
    // For the compatible server the setting is raised to at least 8192 and then cut to a known
    // output limit: 16000 with a limit of 12000 sends 12000. For Ollama, four times the setting
    // capped at 8192 fits the rows: 1000 gives 4000, while 4096 and 16000 both give 8192.
    const struct {
        AIProviderType provider;
        qint64 setting;
        std::optional<qint64> outputLimit; // what the model cache knows of the model
        qint64 sent;
    } cases[] = {
        {AIProviderType::openAICompatibleLocal, 4096, std::nullopt, 8192},
        {AIProviderType::openAICompatibleLocal, 1000, std::nullopt, 8192},
        {AIProviderType::openAICompatibleLocal, 16000, std::nullopt, 16000},
        {AIProviderType::openAICompatibleLocal, 16000, 12000, 12000},
        {AIProviderType::openAICompatibleLocal, 4096, 512, 512},
        {AIProviderType::ollama, 4096, std::nullopt, 8192},
        {AIProviderType::ollama, 1000, std::nullopt, 4000},
        {AIProviderType::ollama, 16000, std::nullopt, 8192},
        {AIProviderType::ollama, 1000, 512, 4000}, // Ollama refuses no num_predict
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toRaw(c.provider).toStdString() + " " + std::to_string(c.setting));
        settings->setProvider(c.provider);
        settings->setModel("story-model", c.provider);
        settings->maxTokens = c.setting;
        // Cached anew in each round, also when no limit is known, so that a limit from an earlier
        // row does not carry over to the next.
        cache->cacheModels({AIModelInfo{"story-model", "Story", c.provider, 131072, c.outputLimit}}, c.provider);
        const auto outcome = extract(request());
        ASSERT_FALSE(outcome.failure) << outcome.error().toStdString();
        const QJsonObject body = lastBody();
        const bool ollama = c.provider == AIProviderType::ollama;
        EXPECT_EQ(server.requests().last().path, ollama ? "/api/chat" : "/v1/chat/completions");
        // Ollama nests its parameters under "options" and names the budget num_predict; the other
        // API has max_tokens at the top level.
        EXPECT_EQ(ollama ? body["options"]["num_predict"].toInteger() : body["max_tokens"].toInteger(), c.sent);
        EXPECT_EQ(body["model"].toString(), "story-model");
        EXPECT_DOUBLE_EQ(ollama ? body["options"]["temperature"].toDouble() : body["temperature"].toDouble(), 0.3);
    }

    // No model chosen for the provider: gpt-4o, whatever the provider.
    for (const AIProviderType provider : {AIProviderType::openAICompatibleLocal, AIProviderType::ollama}) {
        settings->setProvider(provider);
        settings->setSelectedModels({});
        // Both model listings answer with an empty list, so no installed model could be picked in
        // place of the default name.
        server.route("/v1/models", ScriptedResponse::json(R"({"object":"list","data":[]})"));
        server.route("/api/tags", ScriptedResponse::json(R"({"models":[]})"));
        const auto outcome = extract(request());
        ASSERT_FALSE(outcome.failure) << outcome.error().toStdString();
        EXPECT_EQ(lastBody()["model"].toString(), "gpt-4o") << toRaw(provider).toStdString();
    }
}

// One request and nothing before it, whatever the cache knows of the model's window: a long
// passage goes whole, and a provider that cannot take it answers with its own refusal.
TEST_F(EntityExtractionTest, SendsTheWholePassageInOneRequestAndPassesTheProvidersRefusalOn)
{
    // The listing is routed as well, so a look at the models before the extraction would succeed
    // and show up in the request count instead of failing unnoticed.
    server.route("/v1/models", ScriptedResponse::json(R"({"object":"list","data":[{"id":"story-model","object":"model"}]})"));
    server.route("/v1/chat/completions",
                 ScriptedResponse::json(R"({"error":{"message":"the request exceeds the available context size, try increasing it","type":"exceed_context_size_error"}})",
                                        400));
    auto passage = request();
    passage.content = QString(40000, QLatin1Char('w')); // about 10,000 tokens
    // The unknown window has to come first, because what is cached in the second round stays in
    // the cache.
    for (const std::optional<qint64> window : {std::optional<qint64>(), std::optional<qint64>(4096)}) {
        SCOPED_TRACE(window ? "window known" : "window unknown");
        const qsizetype before = server.requests().size();
        if (window)
            cache->cacheModels({AIModelInfo{"story-model", "Story", AIProviderType::openAICompatibleLocal, *window,
                                            std::nullopt}},
                               AIProviderType::openAICompatibleLocal);
        const auto outcome = extract(passage);
        ASSERT_TRUE(outcome.failure);
        // The message inside the provider's error object reaches the caller together with the
        // status, so the author can read why the passage was refused.
        EXPECT_EQ(outcome.error(), describeFailure(std::make_exception_ptr(AIServiceError::httpError(
                                       400, "the request exceeds the available context size, try increasing it"))));
        // Exactly one more request means no lookup before it and no second attempt after the
        // refusal.
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().last().path, "/v1/chat/completions");
        // The passage is neither shortened nor split, even when the cached window of 4096 is
        // clearly too small for it.
        EXPECT_TRUE(lastBody()["messages"].toArray()[1].toObject()["content"].toString().contains(passage.content));
        // The known window does not reduce the budget either; a known output limit would.
        EXPECT_EQ(lastBody()["max_tokens"].toInteger(), 8192);
    }
}

} // namespace entity_extraction_service_tests

using namespace entity_extraction_service_tests;
