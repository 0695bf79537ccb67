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

class EntityExtractionTest : public StoryStoreTest {
protected:
    void SetUp() override
    {
        StoryStoreTest::SetUp();
        cacheSettings = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*cacheSettings);
        ModelCache::setShared(cache.get());
        manager.updateOpenAICompatibleLocalEndpoint(server.baseAddress());
        settings = context().create<AISettings>();
        settings->setProvider(AIProviderType::openAICompatibleLocal);
        settings->setModel("story-model", AIProviderType::openAICompatibleLocal);
    }
    void TearDown() override { ModelCache::setShared(nullptr); }

    void replyWith(const QString& content)
    {
        QJsonObject message{{"role", "assistant"}, {"content", content}};
        QJsonObject body{{"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}};
        server.route("/v1/chat/completions", ScriptedResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }

    struct Outcome {
        std::optional<ExtractionResult> result;
        std::exception_ptr failure;
        QString error() const { return describeFailure(failure); }
    };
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
    ExtractionRequest request(std::vector<EntityProfile*> known = {})
    {
        return ExtractionRequest{"Anna met the Wren at the inn.", "doc-7", "Book", 4, std::move(known), {}};
    }
    QJsonObject lastBody() const { return QJsonDocument::fromJson(server.requests().last().body).object(); }

    LocalHttpServer server;
    std::unique_ptr<Settings> cacheSettings;
    std::unique_ptr<ModelCache> cache;
    AIServiceManager manager{AppVariant::direct};
    AISettings* settings = nullptr;
};

TEST_F(EntityExtractionTest, BuildsThePromptAsWritten)
{
    std::vector<EntityProfile*> known;
    for (int i = 0; i < 25; ++i)
        known.push_back(profile(QStringLiteral("P%1").arg(i), i == 1 ? EntityType::location : EntityType::character));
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
    bare.options = ExtractionOptions{false, false, false, false, false, true, 1.0, true};
    const QString plain = EntityExtractionService::buildExtractionPrompt(bare);
    EXPECT_TRUE(plain.contains("inn.\n---\n\nWhen extracting CHARACTER attributes, look for:\n"));
    EXPECT_TRUE(plain.endsWith("Extract types: \n\nMinimum confidence threshold: 1.0"));
}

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
    const QDateTime innUpdated = inn->updatedAt();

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
    EXPECT_EQ(anna->aliases(), QStringList{});

    replyWith("Sure! Here you go:\n```json\n" + QString(body).replace("ALIASES", R"(["Annie",""])")
              + "\n```\nLet me know if you need more.");
    auto outcome = extract(request({anna, wren, inn}));
    ASSERT_FALSE(outcome.failure) << outcome.error().toStdString();
    auto& result = *outcome.result;
    EXPECT_TRUE(QRegularExpression("^extract_\\d+(\\.\\d+)?_[0-9A-F]{8}$").match(result.requestId).hasMatch())
        << result.requestId.toStdString();

    std::vector<QString> created;
    for (const auto& p : result.newEntities)
        created.push_back(p->typeRaw() + ":" + p->name() + ":" + p->roleRaw().value_or("-"));
    EXPECT_EQ(created, (std::vector<QString>{"character:Harbor:-", "location:Quay:-", "creature:Drake:-",
                                             "character: Anna:-", "character:Mira:antagonist"}));
    for (const auto& p : result.newEntities) {
        EXPECT_EQ(p->documentId(), "doc-7"); // the scope rules must find them in their book
        EXPECT_EQ(p->modelContext(), nullptr);
    }
    ASSERT_EQ(result.updatedEntities.size(), 3u);
    EXPECT_EQ(result.updatedEntities[0], anna);
    EXPECT_EQ(result.updatedEntities[1], wren);
    EXPECT_EQ(result.updatedEntities[2], result.newEntities[4].get());
    EXPECT_EQ(anna->aliases(), QStringList{"Annie"});
    EXPECT_TRUE(anna->extractedAt());
    EXPECT_EQ(inn->updatedAt(), innUpdated); // not in the reply: untouched
    const auto mira = result.newEntities[4]->attributes();
    ASSERT_EQ(mira.size(), 4u); // red; then RED (a known key, agreeing) skipped; a, b, a appended
    EXPECT_EQ(mira[0].sourceChapter, 4);

    // Issues: the stored eye colour contradicted (the stored value stays); the scar values a, b, a
    // name the first differing value; red and RED agree.
    ASSERT_EQ(result.potentialIssues.size(), 2u);
    QStringList issues;
    for (const auto& issue : result.potentialIssues)
        issues << issue->entityName().value_or("") + "|" + issue->attributeKey().value_or("") + "|"
                + issue->issueDescription() + "|" + issue->originalValue() + "|" + issue->conflictingValue();
    issues.sort();
    EXPECT_EQ(issues, QStringList({"Anna|eye_color|Multiple different values found for Eye Color|green|Grey",
                                   "Mira|scar|Multiple different values found for Scar|a|b"}))
        << issues.join("\n").toStdString();
    ASSERT_EQ(anna->attributes().size(), 1u);
    EXPECT_EQ(anna->attributes()[0].value, "green");

    // Relationships: known source to new target, as knows; a new source is dropped; an existing
    // friend link is not repeated; an alias or an unmentioned stored profile is no end.
    ASSERT_EQ(result.relationships.size(), 1u);
    EXPECT_EQ(result.relationships[0].targetEntityId, result.newEntities[4]->id());
    EXPECT_EQ(result.relationships[0].relationshipType, "knows");
    ASSERT_EQ(anna->outgoingRelationships.size(), 2u);
    const auto* link = anna->outgoingRelationships().back();
    EXPECT_EQ(link->relationshipDescription(), "old friends");
    EXPECT_DOUBLE_EQ(link->confidence(), 0.3);

    EXPECT_EQ(result.stats.entitiesFound, 8);
    EXPECT_EQ(result.stats.entitiesNew, 5);
    EXPECT_EQ(result.stats.entitiesUpdated, 3);
    EXPECT_EQ(result.stats.attributesExtracted, 4 + 1 + 0 + 4); // Mira counts as new and as updated
    EXPECT_EQ(result.stats.relationshipsFound, 1);
    EXPECT_EQ(result.stats.issuesDetected, 2);
}

TEST_F(EntityExtractionTest, RefusesBrokenRepliesAndLeavesProfilesAlone)
{
    auto* anna = profile("Anna");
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

    replyWith("{}");
    const auto empty = extract(request({anna}));
    ASSERT_TRUE(empty.result);
    EXPECT_TRUE(empty.result->newEntities.empty());
    EXPECT_EQ(empty.result->stats.entitiesFound, 0);
    EXPECT_FALSE(empty.result->requestId.isEmpty());

    server.route("/v1/chat/completions", ScriptedResponse::json("{}", 503));
    EXPECT_TRUE(extract(request({anna})).error().startsWith("HTTP error 503"));
}

TEST_F(EntityExtractionTest, AsksWithinTheAuthorsBudgetAndTheModelsLimits)
{
    replyWith("{}");
    settings->maxTokens = 1000;
    extract(request());
    EXPECT_EQ(lastBody()["max_tokens"].toInt(), 1000); // the author's setting, not a forced 8,192
    EXPECT_EQ(lastBody()["model"].toString(), "story-model");
    EXPECT_DOUBLE_EQ(lastBody()["temperature"].toDouble(), 0.3);

    cache->cacheModels({AIModelInfo{"story-model", "Story", AIProviderType::openAICompatibleLocal, 4000, 512}},
                       AIProviderType::openAICompatibleLocal);
    extract(request());
    EXPECT_EQ(lastBody()["max_tokens"].toInt(), 512);
    const int sent = int(server.requests().size());

    auto huge = request();
    huge.content = QString(16000, QLatin1Char('w')); // about 4,000 tokens: no room in a 4,000 window
    EXPECT_EQ(extract(huge).error(), "Context length exceeded. Try with a shorter message.");
    EXPECT_EQ(server.requests().size(), sent);

    settings->setSelectedModels({});
    EXPECT_EQ(extract(request()).error(), "No model selected. Choose an AI model in Settings.");
    EXPECT_EQ(server.requests().size(), sent);
}

// With nothing cached the provider's own model list is asked first; when it gives no window
// either, a passage is measured against a small window rather than a large one the model may
// not have: a long passage is refused before anything is sent.
TEST_F(EntityExtractionTest, WithoutKnownLimitsTheProviderIsAskedAndASmallWindowAssumed)
{
    replyWith("{}");
    server.route("/v1/models", ScriptedResponse::json(R"({"object":"list","data":[{"id":"story-model","object":"model"}]})"));
    settings->maxTokens = 1000;
    auto longPassage = request();
    longPassage.content = QString(40000, QLatin1Char('w')); // about 10,000 tokens
    EXPECT_EQ(extract(longPassage).error(), "Context length exceeded. Try with a shorter message.");
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(server.requests().last().path.endsWith("/models"));
    for (const auto& sent : server.requests())
        EXPECT_FALSE(sent.path.endsWith("/chat/completions"));

    // A window the cache knows decides instead.
    cache->cacheModels({AIModelInfo{"story-model", "Story", AIProviderType::openAICompatibleLocal, 32768, 1000}},
                       AIProviderType::openAICompatibleLocal);
    EXPECT_FALSE(extract(longPassage).failure);
    EXPECT_TRUE(server.requests().last().path.endsWith("/chat/completions"));
}

} // namespace entity_extraction_service_tests

using namespace entity_extraction_service_tests;
