// The provider-neutral values, the model catalog and costs, the provider bodies and the model
// cache.
#include "services/ai/AITestSupport.h"

#include "services/ai/providers/AnthropicBodies.h"
#include "services/ai/providers/ChatCompletionsBodies.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/GeminiBodies.h"
#include "services/ai/providers/OllamaBodies.h"
#include "services/ai/providers/OpenAIBodies.h"
#include "platform/RawEnum.h"
#include "platform/preferences/AIPreferences.h"

#include <QSet>
#include <QTimeZone>

#include <functional>
#include <limits>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_provider_values_tests {

// Reduces a decode to success or failure. Every instance has the same signature, which lets the
// decoding table below hold them as plain function pointers.
template <class T>
bool decodes(const char* text)
{
    return json::decode<T>(QByteArray(text)).hasValue();
}

// Writes the value and parses the bytes again, so a test can count members or look one up without
// depending on their order.
template <class T>
json::Json encoded(const T& value)
{
    return json::Json::parse(wire::bytes(value).toStdString());
}

TEST(AIValues, RequestsSettleTheirModel)
{
    // The request's own model wins over the fallback and is trimmed, line break included.
    AIChatRequest request({}, QStringLiteral("  llama3\n"));
    EXPECT_EQ(request.resolvingModel("other").model, "llama3");
    // A blank model counts as missing, so the trimmed fallback is taken; when both are blank there
    // is nothing to send and the call throws.
    request.model = "  ";
    EXPECT_EQ(request.resolvingModel("  mistral ").model, "mistral");
    EXPECT_THROW(request.resolvingModel(" "), AIServiceError);
}

TEST(AIValues, NormalCompletionAndErrorTexts)
{
    // The comparison ignores case, since the providers spell their stop reasons differently.
    for (const char* reason : {"stop", "END_TURN", "Stop_Sequence", "completed"})
        EXPECT_TRUE(AIStreamChunk::isNormalCompletion(QString::fromLatin1(reason)));
    // A reply cut off by its length, an empty reason and an absent one all count as not completed
    // normally.
    for (const auto& reason : {std::optional<QString>("length"), std::optional<QString>(""), std::optional<QString>()})
        EXPECT_FALSE(AIStreamChunk::isNormalCompletion(reason));

    EXPECT_EQ(AIServiceError::httpError(429, std::nullopt).description(), "HTTP error 429: Unknown error");
    EXPECT_EQ(AIServiceError::httpError(404, "Not Found").description(), "HTTP error 404: Not Found");
    // The message shows as the client passed it: reading a provider's error object is each
    // client's own rule, so a body passed whole stays whole, and equality compares what was passed.
    for (const QString& body : {QStringLiteral(R"({"error":{"message":"bad key"}})"), QStringLiteral(R"(  {"error":"x"}  )"),
                               QStringLiteral("<html>bad gateway</html>")}) {
        EXPECT_EQ(AIServiceError::httpError(401, body).description(), "HTTP error 401: " + body) << body.toStdString();
        EXPECT_EQ(AIServiceError::httpError(401, body).message(), body);
    }
    EXPECT_NE(AIServiceError::httpError(401, R"({"error":{"message":"bad key"}})"), AIServiceError::httpError(401, "bad key"));
    // The argument serves two uses: "gpt-4o" is worked into the standard sentence as a model name,
    // while a message in words is shown itself, trimmed.
    EXPECT_EQ(AIServiceError::rateLimited("gpt-4o").description(),
              "Rate limit exceeded for gpt-4o. This model may require a paid API plan, or you may need to wait before trying again.");
    EXPECT_EQ(AIServiceError::rateLimited(" \n Slow down please. \n").description(), "Slow down please.");
    EXPECT_EQ(AIServiceError::rateLimited().description(),
              "Rate limit exceeded. Please wait a moment and try again, or switch to a different model.");
    EXPECT_EQ(AIServiceError(AIServiceError::Kind::proxyUnavailable).description(),
              "The cloud AI service is temporarily unavailable. Please try again later.");
    // Both could be read as having no message, yet absent and empty remain different values.
    EXPECT_NE(AIServiceError::httpError(500, std::nullopt), AIServiceError::httpError(500, ""));

    // From any failure: the case carrying that failure's description.
    const auto timedOut = std::make_exception_ptr(PlatformError(PlatformError::Kind::timedOut, "The request timed out."));
    // The conversion takes a captured exception pointer as well as the error object itself, and
    // keeps the description alone.
    EXPECT_EQ(AIServiceError::fromNetworkError(timedOut), AIServiceError::networkError("The request timed out."));
    EXPECT_EQ(AIServiceError::fromNetworkError(PlatformError(PlatformError::Kind::transport, "Connection refused")),
              AIServiceError::networkError("Connection refused"));
    const auto shape = std::make_exception_ptr(json::DecodingError("missing key \"id\""));
    EXPECT_EQ(AIServiceError::fromDecodingError(shape), AIServiceError::decodingError("missing key \"id\""));
    EXPECT_EQ(AIServiceError::fromDecodingError(shape).kind(), AIServiceError::Kind::decodingError);
}

TEST(AIValues, JsonFormsOfUsageModelsAndMessages)
{
    const auto usage = TokenUsage::make(120, 30);
    EXPECT_EQ(usage.totalTokens, 150);
    EXPECT_EQ(usage.estimatedCost, 0);
    // The total is a required member; it is not worked out when the JSON lacks it.
    EXPECT_FALSE(decodes<TokenUsage>(R"({"promptTokens":1,"completionTokens":2,"estimatedCost":0})"));
    // A stored total is taken as it stands: 9 here, although 1 and 2 add up to 3. Only make() does
    // the sum.
    EXPECT_EQ(json::decode<TokenUsage>(R"({"promptTokens":1,"completionTokens":2,"totalTokens":9,"estimatedCost":0})")->totalTokens, 9);

    const auto model = json::decode<AIModelInfo>(R"({"id":"m","name":"M","provider":"gemini"})");
    ASSERT_TRUE(model);
    // The three details the JSON did not give are left out again when written, not sent as null.
    EXPECT_EQ(json::encode(*model), R"({"id":"m","name":"M","provider":"gemini"})");
    // Provider names are matched with their case, so "Gemini" is refused.
    EXPECT_FALSE(decodes<AIModelInfo>(R"({"id":"m","name":"M","provider":"Gemini"})"));
    // Equal values hash alike; a detail of any of the six fields makes another value.
    auto longer = *model;
    longer.contextLength = 10;
    EXPECT_NE(longer, *model);
    auto described = *model;
    // A description that is set but null differs from one that is absent; the zero output limit
    // below makes the same point for a number.
    described.description = QString();
    auto capped = *model;
    capped.maxOutputTokens = 0;
    // Five entries go in and the two equal ones fall together, which leaves four.
    const QSet<AIModelInfo> models{*model, *model, longer, described, capped};
    EXPECT_EQ(models.size(), 4);
    EXPECT_EQ(qHash(*json::decode<AIModelInfo>(R"({"id":"m","name":"M","provider":"gemini"})")), qHash(*model));
    EXPECT_TRUE(models.contains(longer));

    const ChatMessageData message(MessageRole::assistant, "text");
    const auto copy = json::decode<ChatMessageData>(json::encode(message));
    ASSERT_TRUE(copy);
    // The id survives the round trip; decoding does not hand out a new one.
    EXPECT_EQ(copy->id, message.id);
    EXPECT_FALSE(decodes<ChatMessageData>(R"({"id":"x","role":"robot","content":"","timestamp":0})"));
    EXPECT_EQ(allProviders().front(), AIProviderType::ollama);
    EXPECT_EQ(providerDisplayName(AIProviderType::openAICompatibleLocal), "OpenAI-Compatible Local Server");
}

// A word opening with any numeric character stays as written; any other word is capitalised by
// its first whole character, inside or outside the Basic Multilingual Plane.
TEST(ModelCatalog, DisplayNameJudgesTheFirstWholeCharacter)
{
    // Both columns are UTF-8 text. In "4O-MINI" the first word opens with a digit and keeps its
    // capital O, while the second becomes "Mini": first character up, the rest down.
    const struct {
        const char* id;
        const char* expected;
    } cases[] = {
        {"model-\u00b2ND", "Model \u00b2ND"},             // superscript two
        {"mix-\u00bdCUP", "Mix \u00bdCUP"},               // vulgar fraction one half
        {"era-\u216bXY", "Era \u216bXY"},                 // Roman numeral twelve
        {"n-\U0001D7CEAB", "N \U0001D7CEAB"},             // bold digit zero, outside the BMP
        {"\U00010428BC-\U00010428", "\U00010400bc \U00010400"}, // Deseret long i, lower to upper
        {"4O-MINI", "4O Mini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloudModelCatalog::displayName(QString::fromUtf8(c.id)), QString::fromUtf8(c.expected)) << c.id;
}

TEST(ModelCatalog, CatalogCapabilitiesAndFloors)
{
    EXPECT_EQ(CloudModelCatalog::stableModels().size(), 11u);
    EXPECT_EQ(CloudModelCatalog::models(AIProviderType::gemini).size(), 4u);
    EXPECT_TRUE(CloudModelCatalog::models(AIProviderType::ollama).empty());
    // A model chosen earlier gets its ordinary display name plus a suffix that marks it in the
    // list.
    EXPECT_EQ(CloudModelCatalog::legacySelection("gpt-4o-mini", AIProviderType::openAI).name, "GPT 4o Mini (Legacy selection)");
    EXPECT_EQ(CloudModelCatalog::displayName("o3-mini"), "O3 Mini");
    EXPECT_EQ(CloudModelCatalog::displayName("claude-3-5-sonnet"), "Claude 3 5 Sonnet");

    using P = AIProviderType;
    // Support is settled by model and not by provider alone: two Anthropic ids give opposite
    // answers, whereas Ollama accepts even a made-up id.
    EXPECT_TRUE(CloudModelCapabilities::supportsTemperature(P::anthropic, "claude-haiku-4-5"));
    EXPECT_FALSE(CloudModelCapabilities::supportsTemperature(P::anthropic, "claude-3-5-haiku-20241022"));
    EXPECT_FALSE(CloudModelCapabilities::supportsTemperature(P::openAI, "gpt-5.6-luna"));
    EXPECT_TRUE(CloudModelCapabilities::supportsTemperature(P::gemini, "gemini-3.1-flash-lite"));
    EXPECT_TRUE(CloudModelCapabilities::supportsTemperature(P::ollama, "anything"));

    EXPECT_EQ(GeminiModelMetadata::knownContextLengthFloor("gemini-1.5-flash-002", std::nullopt), 1048576);
    EXPECT_EQ(GeminiModelMetadata::knownContextLengthFloor("gemini-pro-latest", std::nullopt), 1048576);
    // The display name can supply the match when the id says nothing.
    EXPECT_EQ(GeminiModelMetadata::knownContextLengthFloor("x", QStringLiteral("Gemini 2.5 Pro")), 2097152);
    // An id that matches no known family gives no floor, not a zero.
    EXPECT_FALSE(GeminiModelMetadata::knownContextLengthFloor("gemini-exp-1206", std::nullopt));
    // A reported length below the floor is raised to it, so 1000000 becomes 2097152. A larger
    // report of 4000000 stands, and a missing report stays missing for Gemini.
    EXPECT_EQ(GeminiModelMetadata::normalizedContextLength("gemini-2.5-pro", std::nullopt, 1000000), 2097152);
    EXPECT_EQ(GeminiModelMetadata::normalizedContextLength("gemini-2.5-pro", std::nullopt, 4000000), 4000000);
    EXPECT_FALSE(GeminiModelMetadata::normalizedContextLength("gemini-2.5-pro", std::nullopt, std::nullopt));
    // The output limit has no floor of this kind: 8192 passes through, and absent stays absent.
    EXPECT_EQ(GeminiModelMetadata::normalizedMaxOutputTokens("gemini-2.5-pro", std::nullopt, 8192), 8192);
    EXPECT_FALSE(GeminiModelMetadata::normalizedMaxOutputTokens("gemini-2.5-pro", std::nullopt, std::nullopt));
    // The tag after the colon matters: two sizes of one family have different floors.
    EXPECT_EQ(OllamaModelMetadata::knownContextLengthFloor("gemma4:26b", std::nullopt), 256000);
    EXPECT_EQ(OllamaModelMetadata::knownContextLengthFloor("gemma4:e4b", std::nullopt), 128000);
    // Ollama differs from Gemini here: with no reported length the floor itself is returned.
    EXPECT_EQ(OllamaModelMetadata::normalizedContextLength("gemma3:4b", std::nullopt, std::nullopt), 128000);
    EXPECT_EQ(OllamaModelMetadata::normalizedContextLength("gemma3:27b-it-qat", std::nullopt, 8192), 128000);
    // No floor applies to raise this one, so the reported 8192 is kept.
    EXPECT_EQ(OllamaModelMetadata::normalizedContextLength("llama3.1:8b", std::nullopt, 8192), 8192);
}

TEST(ModelCatalog, Costs)
{
    using P = AIProviderType;
    // Costs come from separate rates per million tokens. The first two rows together fix those of
    // gpt-4o at 2.5 and 10: 500 prompt tokens cost 0.00125 and 1500 completion tokens 0.015, which
    // makes 0.01625. The dated mini id must take the mini price, 0.75, and not that of the shorter
    // name it also begins with, 12.5. The Gemini row shows that a "models/" prefix does not hide
    // the model.
    const struct {
        P provider;
        const char* model;
        qint64 prompt, completion;
        double cost;
    } cases[] = {
        {P::openAI, "gpt-4o", 1000000, 1000000, 12.5},
        {P::openAI, "gpt-4o", 500, 1500, 0.01625},
        {P::openAI, "gpt-4o-mini-2024-07-18", 1000000, 1000000, 0.75},
        {P::openAI, "o3-mini-high", 1000000, 0, 1.1},
        {P::openAI, "gpt-5.4", 1000000, 1000000, 17.5},
        {P::openAI, "chatgpt-4o-latest", 600000, 400000, 1.0},
        {P::anthropic, "claude-sonnet-4-5-20250929", 1000000, 1000000, 18.0},
        {P::anthropic, "claude-opus-4-1-20250805", 1000000, 1000000, 90.0},
        {P::gemini, "models/gemini-2.5-flash-lite", 1000000, 1000000, 0.5},
        {P::gemini, "gemini-2.5-flash", 0, 0, 0.0},
        {P::ollama, "llama3", 1000000, 1000000, 0.0},
    };
    // The products are binary fractions, so they are compared within a tiny tolerance and not for
    // equality.
    for (const auto& c : cases)
        EXPECT_NEAR(CostCalculator::calculateCost(c.provider, c.model, c.prompt, c.completion), c.cost, 1e-12) << c.model;
    // This model has no listed price, yet the table above expects 1.0 for its million tokens: an
    // unlisted cloud model is not shown as free.
    EXPECT_FALSE(CostCalculator::hasPricingMetadata(P::openAI, "chatgpt-4o-latest"));
    // A local server needs no listing, so any model id counts as priced.
    EXPECT_TRUE(CostCalculator::hasPricingMetadata(P::openAICompatibleLocal, "x"));
}

TEST(ProviderBodies, DecodingFollowsTheKeyRules)
{
    // The rows pair near neighbours to show where each body draws its line. An optional member may
    // be missing or null, as with "owned_by", but a wrong type is refused even there: 1.5 or "1"
    // for a whole number, 42 for a text. A required member must be present and not null. The same
    // empty object is accepted as an Anthropic standalone error and refused as a stream error, so
    // the rules belong to the type and not to the provider.
    const struct {
        // Points to the decodes instance for the row's type, so bodies of unrelated types share
        // one table.
        bool (*decode)(const char*);
        const char* text;
        bool ok;
    } cases[] = {
        {decodes<OpenAIModelsResponse>, R"({"data":[]})", true},
        {decodes<OpenAIModelsResponse>, R"({"data":null})", false},
        {decodes<OpenAIModelsResponse>, R"({"data":[{"id":1}]})", false},
        {decodes<OpenAIModelsResponse>, R"({"data":[{"id":"a","created":"1"}]})", false},
        {decodes<OpenAIModelsResponse>, R"({"data":[{"id":"a","created":1.5}]})", false},
        {decodes<OpenAIModelsResponse>, R"({"data":[{"id":"a","owned_by":null}]})", true},
        {decodes<OpenAIStandaloneError>, R"({"error":{"param":null}})", true},
        {decodes<OpenAIStandaloneError>, R"({"error":{"code":42}})", false},
        {decodes<OpenAIStandaloneError>, R"({})", true},
        {decodes<OpenAIChatResponse>, R"({"choices":[{"message":{"role":"assistant","content":null}}]})", false},
        {decodes<OpenAIStreamChunk>, R"({"choices":[{"delta":{}}]})", true},
        {decodes<OpenAIResponsesStreamEvent>, R"({"type":"x","response":{}})", true},
        {decodes<OpenAIResponsesRequest>, R"({"model":"m"})", false},
        {decodes<OllamaTagsResponse>, R"({"models":[{"name":"a","details":{"families":null}}]})", true},
        {decodes<OllamaTagsResponse>, R"({"models":[{"name":"a","details":{"families":[1]}}]})", false},
        {decodes<OllamaTagsResponse>, R"({"models":[{"size":1}]})", false},
        {decodes<OllamaChatResponse>, R"({"error":"x"})", false},
        {decodes<OllamaChatResponse>, R"({"done":true})", true},
        {decodes<AnthropicChatRequest>, R"({"model":"m","messages":[]})", false},
        {decodes<AnthropicChatRequest>, R"({"model":"m","messages":[{"role":"user","content":[]}],"max_tokens":1})", false},
        {decodes<AnthropicStreamEvent>, R"({"type":"x","index":"0"})", false},
        {decodes<AnthropicStreamEvent>, R"({"index":0})", false},
        {decodes<AnthropicStandaloneError>, R"({})", true},
        {decodes<AnthropicStreamError>, R"({})", false},
        {decodes<AnthropicModelsResponse>, R"({"has_more":true})", false},
        {decodes<GeminiModelsResponse>, R"({"nextPageToken":null})", true},
        {decodes<GeminiModelsResponse>, R"({"models":[{"inputTokenLimit":"5"}]})", false},
        {decodes<GeminiStandaloneError>, R"({"error":{"code":"404"}})", false},
        {decodes<GeminiChatRequest>, R"({"contents":[]})", true},
        {decodes<GeminiChatRequest>, R"({})", false},
        {decodes<ChatCompletionResponse>, R"({"model":"m"})", false},
        {decodes<ChatCompletionResponse>, R"({"choices":[{"message":{"content":[]}}]})", false},
        {decodes<ChatCompletionStreamEvent>, R"({"usage":{}})", false},
        {decodes<ChatCompletionStreamEvent>, R"({"choices":[{}]})", false},
    };
    // The JSON text is printed on a failure, since the row has no name.
    for (const auto& c : cases)
        EXPECT_EQ(c.decode(c.text), c.ok) << c.text;
}

// A decimal that is not finite has no JSON spelling: every body holding one, directly or in a
// nested record, refuses to be written instead of sending null.
TEST(ProviderBodies, EncodingRefusesANonFiniteDecimal)
{
    // Each entry builds one body around the decimal it is given and writes it. The other members
    // are ordinary values, so a refusal can be traced to that decimal.
    const std::vector<std::pair<const char*, std::function<QByteArray(double)>>> bodies = {
        {"OpenAI chat", [](double t) { return wire::bytes(OpenAIChatRequest{"m", {}, t, std::nullopt, std::nullopt}); }},
        {"OpenAI responses", [](double t) {
             OpenAIResponsesRequest body;
             body.model = "m";
             body.temperature = t;
             return wire::bytes(body);
         }},
        {"Anthropic", [](double t) { return wire::bytes(AnthropicChatRequest{"m", {}, 5, std::nullopt, std::nullopt, t}); }},
        {"Ollama options", [](double t) {
             // The decimal sits one level down, in the options record, and must still stop the
             // whole body.
             OllamaOptions options;
             options.temperature = t;
             return wire::bytes(OllamaChatRequest{"m", {}, false, options, std::nullopt, std::nullopt, std::nullopt});
         }},
        {"Gemini temperature", [](double t) {
             GeminiChatRequest body;
             body.generationConfig = GeminiGenerationConfig{t, std::nullopt, std::nullopt, std::nullopt};
             return wire::bytes(body);
         }},
        {"Gemini topP", [](double t) {
             GeminiChatRequest body;
             // The temperature is a finite 0.5 here, which leaves topP as the sole cause of a
             // refusal.
             body.generationConfig = GeminiGenerationConfig{0.5, std::nullopt, t, std::nullopt};
             return wire::bytes(body);
         }},
        {"chat completions", [](double t) {
             // The body is built with a finite value and changed afterwards, so it is the writing
             // that meets the bad decimal and not the conversion from the request.
             auto body = ChatCompletionsRequest::from(AIChatRequest({}, "m", 0.5, 7), false);
             body.temperature = t;
             return wire::bytes(body);
         }},
    };
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const auto& [name, write] : bodies) {
        // An ordinary value must be written first; otherwise a body that could never be encoded
        // would pass the refusals below.
        EXPECT_FALSE(write(0.25).isEmpty()) << name;
        for (const double value : refused) {
            // Caught by hand because the kind of the error matters as well as its type.
            try {
                const QByteArray body = write(value);
                // Reached when nothing was thrown; the text shows what would have been sent.
                ADD_FAILURE() << name << " wrote " << body.toStdString();
            } catch (const PlatformError& e) {
                EXPECT_EQ(e.kind(), PlatformError::Kind::encoding) << name;
            }
        }
    }
}

TEST(ProviderBodies, EncodingLeavesAbsentMembersOut)
{
    // The two members left are the model and the messages; an empty message list is still written.
    EXPECT_EQ(encoded(OpenAIChatRequest{"m", {}, std::nullopt, std::nullopt, std::nullopt}).size(), 2u);
    // False is a value and not an absence, so the member appears.
    EXPECT_EQ(encoded(OpenAIChatRequest{"m", {}, std::nullopt, std::nullopt, false})["stream"], false);
    // The third member is the token limit, which this body always carries.
    EXPECT_EQ(encoded(AnthropicChatRequest{"m", {}, 5, std::nullopt, std::nullopt, std::nullopt}).size(), 3u);
    OllamaChatRequest ollama{"m", {}, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(encoded(ollama).size(), 3u);
    // The chain sets all three optional flags, which were absent for the count above.
    ollama.think = ollama.truncate = ollama.shift = false;
    EXPECT_EQ(encoded(ollama)["shift"], false);
    // A record with nothing set becomes an empty object and not null.
    EXPECT_EQ(encoded(OllamaOptions{}), json::Json::object());
    EXPECT_EQ(encoded(GeminiContent{"user", std::nullopt}), json::Json::parse(R"({"role":"user"})"));
    // Compared byte for byte, which fixes the member order too. The temperature of 0.2 is not sent
    // for this model, and the token limit goes out under the name "max_output_tokens".
    EXPECT_EQ(wire::bytes(OpenAIResponsesAdapter::request(AIChatRequest({}, "gpt-4o", 0.2, 9), false)),
              R"({"model":"gpt-4o","input":[],"stream":false,"max_output_tokens":9})");
    // The last two arguments, 100 and true, leave no trace in this body, and the empty user
    // message is kept.
    const auto chat = ChatCompletionsRequest::from(AIChatRequest({ChatMessageData(MessageRole::user, "")}, "m", 0.5, 7, 100, true), false);
    EXPECT_EQ(wire::bytes(chat), R"({"model":"m","messages":[{"role":"user","content":""}],"temperature":0.5,"stream":false,"max_tokens":7})");
}

TEST(ProviderBodies, ResponsesText)
{
    // The decode result is dereferenced unchecked, so the texts passed in must be valid bodies.
    auto text = [](const char* body) {
        return OpenAIResponsesAdapter::text(*json::decode<OpenAIResponsesResponse>(QByteArray(body)));
    };
    // Texts are joined across parts and messages with nothing between them. A part without text
    // adds nothing, and the message without a role is skipped, which gives "ab".
    EXPECT_EQ(text(R"({"output":[{"type":"message","role":"assistant","content":[{"type":"output_text","text":"a"}]},
        {"type":"message","role":"assistant","content":[{"type":"output_text"},{"type":"output_text","text":"b"}]},
        {"type":"message","content":[{"type":"output_text","text":"no role"}]}]})"), "ab");
    EXPECT_EQ(text(R"({"output":[]})"), "");
    // The missing output count is read as 0, while the input count is kept.
    EXPECT_EQ(OpenAIResponsesAdapter::usage(*json::decode<OpenAIResponsesResponse>(QByteArray(R"({"usage":{"input_tokens":3}})"))),
              std::make_pair(qint64(3), qint64(0)));
}

// ---- model cache ------------------------------------------------------------------------

class ModelCacheTest : public AIProviderTest {};

// The cache reads its time from the fixture's now, so moving that variable ages the entries
// without waiting. The steps build on one another and their order matters.
TEST_F(ModelCacheTest, EntriesAgeAndSurviveARestart)
{
    const std::vector<AIModelInfo> models = {AIModelInfo{"m", "M", AIProviderType::openAI}};
    EXPECT_FALSE(cache->getCachedModels(AIProviderType::openAI));
    EXPECT_FALSE(cache->timeUntilExpiration(AIProviderType::openAI));
    // The 700 milliseconds are there to show the truncation after the reload further down.
    now = QDateTime(QDate(2026, 1, 1), QTime(10, 0, 0, 700), Qt::UTC);
    cache->cacheModels(models, AIProviderType::openAI);
    // An empty list is stored like any other and is later told apart from having no entry.
    cache->cacheModels({}, AIProviderType::gemini);

    // Exactly 300 seconds is the edge: the entry is still valid, but no time is left to report.
    now = now.addSecs(300);
    EXPECT_TRUE(cache->hasValidCache(AIProviderType::openAI));
    EXPECT_FALSE(cache->timeUntilExpiration(AIProviderType::openAI));
    EXPECT_TRUE(cache->getCachedModels(AIProviderType::gemini)->empty());
    // At 301 seconds the entry has expired for getCachedModels, while getLastKnownModels still
    // returns it as a fallback.
    now = now.addSecs(1);
    EXPECT_FALSE(cache->getCachedModels(AIProviderType::openAI));
    EXPECT_EQ(cache->getLastKnownModels(AIProviderType::openAI), models);

    // A relaunch reads the stored entries with their age, truncated to the second.
    ModelCache reloaded(*settings, [this] { return now; });
    EXPECT_EQ(reloaded.getLastKnownModels(AIProviderType::openAI), models);
    // Back to 10:04:59.7. The entry held in memory would have a full second left; the reloaded
    // one, stored as 10:00:00, has 0.3.
    now = now.addSecs(-2);
    EXPECT_NEAR(*reloaded.timeUntilExpiration(AIProviderType::openAI), 0.3, 0.001); // 10:00:00 stored, 10:04:59.7 now

    reloaded.invalidate(AIProviderType::openAI);
    // Invalidating removes the entry entirely, so the fallback is gone too, unlike after mere
    // ageing.
    EXPECT_FALSE(reloaded.getLastKnownModels(AIProviderType::openAI));
    now = now.addSecs(-3600); // the clock was set back
    // The Gemini entry now lies in the future, and its remaining time, 3600.3 seconds by the same
    // reckoning, is not capped at the 300 of a new entry.
    EXPECT_GT(*reloaded.timeUntilExpiration(AIProviderType::gemini), 300);
}

TEST_F(ModelCacheTest, AStoredValueThatDoesNotReadBackWholeIsIgnored)
{
    // The stored form is a flat array in which provider and entry alternate. In turn: a key
    // without its entry, a key in the wrong case, an entry without its time, and a time with a
    // fraction of a second.
    const char* stored[] = {
        R"(["openai"])",
        R"(["OpenAI",{"models":[],"fetchedAt":"2026-01-01T10:00:00Z","provider":"openai"}])",
        R"(["openai",{"models":[],"provider":"openai"}])",
        R"(["openai",{"models":[],"fetchedAt":"2026-01-01T10:00:00.5Z","provider":"openai"}])",
    };
    for (const char* value : stored) {
        settings->setValue(AIPreferences::modelCache.key(), QByteArray(value));
        // A new cache for every value, so nothing carries over from the one before.
        ModelCache loaded(*settings);
        EXPECT_FALSE(loaded.getLastKnownModels(AIProviderType::openAI)) << value;
    }
    // The counterpart: a member the cache does not know is passed over and the entry still loads.
    settings->setValue(AIPreferences::modelCache.key(),
                       QByteArray(R"(["openai",{"models":[],"fetchedAt":"2026-01-01T10:00:00Z","provider":"openai","x":1}])"));
    // No clock is passed, because the last known models are returned even after they expire.
    EXPECT_TRUE(ModelCache(*settings).getLastKnownModels(AIProviderType::openAI));
}

TEST_F(ModelCacheTest, GetModelsFetchesOnAMissAndKeepsTheCacheOnAFailure)
{
    int fetches = 0;
    // The counter is captured by reference. The lambda is a local of the test and outlives the
    // tasks made from it, which a coroutine with captures needs.
    auto fetch = [&]() -> QCoro::Task<std::vector<AIModelInfo>> {
        ++fetches;
        co_return std::vector<AIModelInfo>{AIModelInfo{"x", "X", AIProviderType::ollama}};
    };
    EXPECT_EQ(run(cache->getModels(AIProviderType::ollama, fetch)).value->size(), 1u);
    // The entry is fresh, so this call must be answered without running fetch again.
    run(cache->getModels(AIProviderType::ollama, fetch));
    EXPECT_EQ(fetches, 1);
    // One second past the lifetime, which forces the next call to fetch.
    now = now.addSecs(301);
    auto failing = []() -> QCoro::Task<std::vector<AIModelInfo>> {
        throw AIServiceError(AIServiceError::Kind::providerUnavailable);
        // Never reached, but it makes the lambda a coroutine: the exception is then held in the
        // task and surfaces when that is awaited, not at the call.
        co_return {};
    };
    EXPECT_TRUE(run(cache->getModels(AIProviderType::ollama, failing)).failure);
    // The failure reaches the caller, yet the expired entry is neither removed nor replaced.
    EXPECT_TRUE(cache->getLastKnownModels(AIProviderType::ollama));
}

} // namespace ai_provider_values_tests

using namespace ai_provider_values_tests;
