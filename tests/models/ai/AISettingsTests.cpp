/*
 * Checks the AI settings record at three levels: a fresh object in memory, one written to a file
 * and reopened, and one overlaid with user-default keys. The provider and the model choices are
 * stored raw, as text and as JSON bytes, and typed views are derived on reading, so many checks
 * compare both forms. Storage tests let one store go out of scope before opening the next on the
 * same path, so the values they read come from the file.
 */
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/Settings.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(AISettings, NewRecordDefaultsAndProviderView)
{
    AISettings s;
    EXPECT_EQ(s.provider(), AIProviderType::ollama);
    EXPECT_TRUE(s.selectedModels().empty());
    EXPECT_EQ(s.currentModel(), std::nullopt);
    EXPECT_FALSE(s.selectedModelsData().has_value());
    EXPECT_EQ(s.contextCharacterLimit(), AISettings::defaultContextCharacterLimit);
    // The literal is checked beside the constant, so changing the constant alone still fails here.
    EXPECT_EQ(s.contextCharacterLimit(), 12000);
    EXPECT_TRUE(s.ollamaEndpoint().endsWith(QStringLiteral(":11434")));
    EXPECT_TRUE(s.openAICompatibleLocalEndpoint().isEmpty());
    EXPECT_EQ(s.ollamaContextTokens(), 64000);
    EXPECT_DOUBLE_EQ(s.temperature(), 0.7);
    EXPECT_EQ(s.maxTokens(), 4096);
    EXPECT_EQ(s.conversationHistoryLimit(), 50);
    EXPECT_EQ(s.contextWarningThresholdPercent(), 70);
    EXPECT_EQ(s.compactSuggestionThresholdPercent(), 85);
    EXPECT_EQ(s.criticalContextWarningThresholdPercent(), 92);
    EXPECT_EQ(s.autoExtractMinWords(), 100);
    EXPECT_FALSE(s.preferConfiguredChatProvider()) << "chat first tries the on-device model";
    EXPECT_FALSE(s.allowAutoCompact() || s.autoExtractEntities()
                 || s.autoContinuityCheck() || s.hasCustomizedContextCharacterLimit());
    EXPECT_TRUE(s.includeDocumentContext() && s.autoGenerateTitles() && s.showContextHealthIndicator()
                && s.suggestCompactionAutomatically() && s.useAIGrammar() && s.useAISpelling());

    // Provider names match exactly: a capital, an empty text or a trailing space is enough to fall
    // back to ollama, while the stored text stays available unchanged.
    for (const QString& raw : {QStringLiteral("OpenAI"), QString(), QStringLiteral("gemini ")}) {
        s.selectedProvider = raw;
        EXPECT_EQ(s.provider(), AIProviderType::ollama) << raw.toStdString();
        EXPECT_EQ(s.selectedProvider(), raw) << "reading never rewrites the stored text";
    }
    s.setProvider(AIProviderType::openAICompatibleLocal);
    EXPECT_EQ(s.selectedProvider(), QStringLiteral("openai_compatible_local"));
}

TEST(AISettings, ModelChoicesPerProvider)
{
    AISettings s;
    // "custom" names no known provider, so the typed view drops it and keeps the openai entry.
    s.selectedModelsData = QByteArray(R"({"openai":"gpt-x","custom":"mine"})");
    EXPECT_EQ(s.selectedModels(), (ProviderModels{{AIProviderType::openAI, QStringLiteral("gpt-x")}}));
    s.setModel(QStringLiteral("llama3"), AIProviderType::ollama);
    // setModel writes back the decoded choices plus the new one, so the unknown key is gone from
    // the bytes after the first write. Two entries remain: openai and ollama.
    EXPECT_FALSE(s.selectedModelsData()->contains("custom"));
    EXPECT_EQ(s.selectedModels().size(), 2u);

    // Switching the provider keeps every provider's choice.
    s.setProvider(AIProviderType::openAI);
    EXPECT_EQ(s.currentModel(), QStringLiteral("gpt-x"));
    s.setProvider(AIProviderType::ollama);
    EXPECT_EQ(s.currentModel(), QStringLiteral("llama3"));
    s.setProvider(AIProviderType::openAI);
    EXPECT_EQ(s.currentModel(), QStringLiteral("gpt-x"));

    // An empty identifier is kept as such, not as no model.
    s.setModel(QString(), AIProviderType::openAI);
    ASSERT_TRUE(s.currentModel().has_value());
    EXPECT_TRUE(s.currentModel()->isEmpty());

    // Unreadable data reads as no choices and stays until the next write.
    const QByteArray numeric(R"({"openai":"a","ollama":3})");
    // One value of the wrong type spoils the whole map. The provider is openAI here, so a reader
    // that kept the good entries would return "a" instead of no model.
    s.selectedModelsData = numeric;
    EXPECT_TRUE(s.selectedModels().empty());
    EXPECT_EQ(s.currentModel(), std::nullopt);
    EXPECT_EQ(s.selectedModelsData(), numeric);

    // Writing an empty map stores an empty object, which differs from the absent data of a new
    // record although both read as no choices.
    s.setSelectedModels({});
    EXPECT_EQ(s.selectedModelsData(), QByteArray("{}"));
    EXPECT_TRUE(s.selectedModels().empty());
}

TEST(AISettings, StoredValuesAndUserDefaultOverrides)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("ai.store");
    {
        auto store = test::openModelStore(path);
        auto* s = store->mainContext().create<AISettings>();
        s->setProvider(AIProviderType::anthropic);
        s->setModel(QStringLiteral("claude-x"), AIProviderType::anthropic);
        s->openAICompatibleLocalEndpoint = QStringLiteral("http://127.0.0.1:1234/v1");
        s->temperature = 0.25;
        // Zero and false differ from the defaults of 100 and true, so reading them back shows that
        // a stored value is not mistaken for an unset one.
        s->autoExtractMinWords = 0;
        s->useAISpelling = false;
        ASSERT_TRUE(store->mainContext().save());
    }
    auto store = test::openModelStore(path);
    auto stored = AISettings::stored(store->mainContext());
    // The result has two layers: the outer one tells whether the lookup succeeded, the inner
    // pointer whether a record exists.
    ASSERT_TRUE(stored);
    AISettings* s = *stored;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->provider(), AIProviderType::anthropic);
    EXPECT_EQ(s->currentModel(), QStringLiteral("claude-x"));
    EXPECT_EQ(s->openAICompatibleLocalEndpoint(), QStringLiteral("http://127.0.0.1:1234/v1"));
    EXPECT_DOUBLE_EQ(s->temperature(), 0.25);
    EXPECT_EQ(s->autoExtractMinWords(), 0);
    EXPECT_FALSE(s->useAISpelling());
    // This flag was not set before saving, so it comes back with its default.
    EXPECT_TRUE(s->useAIGrammar());

    // The proofreading services' overrides: each only when its key is there, the provider only
    // when it names one.
    auto defaults = Settings::inMemory();
    AISettings plain;
    plain.applyUserDefaultOverrides(*defaults);
    EXPECT_EQ(plain.provider(), AIProviderType::ollama);
    EXPECT_DOUBLE_EQ(plain.temperature(), 0.7);
    EXPECT_EQ(plain.maxTokens(), 4096);

    // The capital keeps this text from naming a provider, so only the other three keys take
    // effect. With the provider still ollama, currentModel finds "qwen" under that key.
    defaults->setValue(QStringLiteral("AISettings.selectedProvider"), QStringLiteral("Gemini"));
    defaults->setValue(QStringLiteral("AISettings.temperature"), 1.5);
    defaults->setValue(QStringLiteral("AISettings.maxTokens"), 800);
    defaults->setValue(QStringLiteral("AISettings.selectedModelsData"), QByteArray(R"({"ollama":"qwen"})"));
    plain.applyUserDefaultOverrides(*defaults);
    EXPECT_EQ(plain.provider(), AIProviderType::ollama);
    EXPECT_DOUBLE_EQ(plain.temperature(), 1.5);
    EXPECT_EQ(plain.maxTokens(), 800);
    EXPECT_EQ(plain.currentModel(), QStringLiteral("qwen"));
    // The exact name is accepted on a second application to the same object, so overrides can be
    // applied repeatedly as the defaults change.
    defaults->setValue(QStringLiteral("AISettings.selectedProvider"), QStringLiteral("gemini"));
    plain.applyUserDefaultOverrides(*defaults);
    EXPECT_EQ(plain.provider(), AIProviderType::gemini);
}

// A store that gathered three settings records (written at different times) keeps all three;
// every reader takes the oldest, before and after the store is reopened.
TEST(AISettings, EveryReaderTakesTheOldestOfSeveralRecords)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("ai.store");
    // Each pass opens the store, adds one record and closes it again. The temperature identifies
    // the record later: 0.1 belongs to the oldest.
    for (const double temperature : {0.1, 0.2, 0.3}) {
        auto store = test::openModelStore(path);
        auto* s = store->mainContext().create<AISettings>();
        s->temperature = temperature;
        ASSERT_TRUE(store->mainContext().save());
    }
    for (int open = 0; open < 2; ++open) {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        EXPECT_EQ(*context.count<AISettings>(), 3) << "nothing folds or deletes the others";
        auto oldest = AISettings::stored(context);
        ASSERT_TRUE(oldest && *oldest);
        EXPECT_DOUBLE_EQ((*oldest)->temperature(), 0.1);
        // Looking up the oldest record is a pure read: it leaves nothing in the context to save.
        EXPECT_FALSE(context.hasChanges());
    }
    // A store without records is no failure: the lookup succeeds with a null pointer and creates
    // nothing in its place that the caller would receive.
    auto empty = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(empty);
    auto none = AISettings::stored((*empty)->mainContext());
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, nullptr);
}
