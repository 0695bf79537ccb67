/*
 * Checks how stored or received texts are turned into provider, role and finish reason values, and
 * what stands in for texts that are not recognised. Single provider and role values fall back to a
 * default, while the stored map of models drops unknown providers but becomes empty on malformed
 * content. Finish reasons are sorted into normal ones, which give no notice, and others, which
 * give a text for the user.
 */
#include "models/ai/AIProviderType.h"
#include "models/ai/FinishReason.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(StoredProviderAndRole, UnknownValuesReadAsTheirDefault)
{
    EXPECT_EQ(providerFromStored(u"openai_compatible_local"), AIProviderType::openAICompatibleLocal);
    // Matching is exact, so a capital letter, a leading space or an empty text ends in the
    // default. fromRaw reports the same miss as nullopt, which lets a caller tell it from a stored
    // ollama.
    for (const char16_t* raw : {u"OpenAI", u"", u" gemini", u"claude"})
        EXPECT_EQ(providerFromStored(raw), AIProviderType::ollama);
    EXPECT_EQ(fromRaw<AIProviderType>(u"OpenAI"), std::nullopt);
    EXPECT_EQ(toRaw(AIProviderType::anthropic), QStringLiteral("anthropic"));

    EXPECT_EQ(roleFromStored(u"assistant"), MessageRole::assistant);
    EXPECT_EQ(roleFromStored(u""), MessageRole::user);
    EXPECT_EQ(roleFromStored(u"System"), MessageRole::user);
}

TEST(ProviderModels, StoredMapReadsLenientlyAndWritesCompactly)
{
    // Inside the raw string the escape reaches the decoder as JSON and is resolved there. The
    // unknown key custom is dropped, leaving two of three entries.
    const auto models = decodeProviderModels(R"({"custom":"x","openai":"gpt-x","gemini":"g\u00e9"})");
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models.at(AIProviderType::openAI), QStringLiteral("gpt-x"));
    EXPECT_EQ(models.at(AIProviderType::gemini), QStringLiteral("g\u00e9"));

    // A single value of the wrong type empties the whole map, including the valid openai entry
    // beside it.
    for (const char* bad : {R"({"openai":"a","ollama":3})", "not json", R"(["openai"])", ""})
        EXPECT_TRUE(decodeProviderModels(bad).empty()) << bad;

    EXPECT_EQ(encodeProviderModels({}), QByteArray("{}"));
    const QByteArray written = encodeProviderModels(models);
    EXPECT_FALSE(written.contains("custom"));
    EXPECT_FALSE(written.contains(' '));
    EXPECT_EQ(decodeProviderModels(written), models);
    // An empty model name is kept as an entry; were it dropped, at() would throw.
    EXPECT_EQ(decodeProviderModels(encodeProviderModels({{AIProviderType::ollama, QString()}})).at(AIProviderType::ollama),
              QString());
}

TEST(FinishReasons, NormalReasonsAndNotices)
{
    // Letter case is ignored here, unlike for providers and roles, but surrounding spaces are not.
    for (const char16_t* normal : {u"stop", u"END_TURN", u"Stop_Sequence", u"completed"}) {
        EXPECT_TRUE(isNormalFinishReason(normal));
        EXPECT_EQ(incompleteResponseNotice(normal), std::nullopt);
    }
    // An absent reason counts as normal completion, whereas the empty text in the table below gets
    // a notice.
    EXPECT_TRUE(isNormallyCompleted(std::nullopt));
    EXPECT_FALSE(isNormallyCompleted(QStringLiteral("length")));
    EXPECT_FALSE(isNormalFinishReason(u" stop"));

    struct Case {
        const char16_t* reason;
        const char* starts;
    };
    const Case cases[] = {
        {u"LENGTH", "Response reached its output limit"},
        {u"max_output_tokens", "Response reached its output limit"},
        {u"incomplete", "The connection ended before"},
        {u"error", "The response was interrupted."},
        {u"request_too_large", "This request was not sent"},
        {u"", "The provider did not confirm a normal completion."},
        {u"cancelled", "The provider did not confirm a normal completion."},
    };
    for (const auto& c : cases) {
        const auto notice = incompleteResponseNotice(c.reason);
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->startsWith(QLatin1String(c.starts))) << notice->toStdString();
    }
}
