/*
 * Answers questions about models from constant tables, without any network traffic: which cloud
 * models are offered, whether a request may carry a temperature, how large a context a model
 * family has at least, and what a number of tokens costs. The temperature rule consults the
 * catalog first, so adding or removing an entry also changes what requests contain. The price
 * tables are separate from the catalog and cover older models too, which lets a saved model that
 * is no longer offered still be priced. Context floors and prices are found by matching parts of
 * the model's name, so the order and length of the patterns matter.
 */
#include "services/ai/providers/CloudModelCatalog.h"

#include <QCoreApplication>
#include <QHash>

namespace mirefell::ai {

namespace {

// Keeps the table below short. The two numbers are the context length first and the output limit
// second; both are plain integers, so swapping them would compile without a warning.
AIModelInfo entry(const char* id, const char* name, AIProviderType provider, qint64 context, qint64 output,
                  const char* description)
{
    return AIModelInfo{QString::fromUtf8(id), QString::fromUtf8(name), provider, context, output,
                       QString::fromUtf8(description)};
}

} // namespace

const std::vector<AIModelInfo>& CloudModelCatalog::stableModels()
{
    using P = AIProviderType;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order written here is the order in which models() hands the entries out.
    static const std::vector<AIModelInfo> models = {
        entry("gpt-5.6-sol", "GPT-5.6 Sol", P::openAI, 1048576, 128000, "Flagship reasoning and writing model"),
        entry("gpt-5.6-terra", "GPT-5.6 Terra", P::openAI, 1048576, 128000, "Balanced intelligence and cost"),
        entry("gpt-5.6-luna", "GPT-5.6 Luna", P::openAI, 1048576, 128000, "Fast, cost-efficient writing assistance"),
        entry("claude-fable-5", "Claude Fable 5", P::anthropic, 1000000, 128000,
              "Most capable Claude model for demanding work"),
        entry("claude-opus-5", "Claude Opus 5", P::anthropic, 1000000, 128000, "Deep reasoning and long-horizon work"),
        entry("claude-sonnet-5", "Claude Sonnet 5", P::anthropic, 1000000, 128000,
              "Best balance of speed and intelligence"),
        entry("claude-haiku-4-5", "Claude Haiku 4.5", P::anthropic, 200000, 64000,
              "Fastest, most economical Claude model"),
        entry("gemini-3.6-flash", "Gemini 3.6 Flash", P::gemini, 1048576, 65536,
              "Fast agentic and multimodal assistance"),
        entry("gemini-3.5-flash", "Gemini 3.5 Flash", P::gemini, 1048576, 65536, "Frontier sustained-performance model"),
        entry("gemini-3.5-flash-lite", "Gemini 3.5 Flash-Lite", P::gemini, 1048576, 65536,
              "Fast, economical high-throughput model"),
        entry("gemini-3.1-flash-lite", "Gemini 3.1 Flash-Lite", P::gemini, 1048576, 65536,
              "Cost-efficient stable Flash-Lite model"),
    };
    return models;
}

// Returns copies in catalog order, and an empty list for a provider without entries, such as a
// self-hosted one.
std::vector<AIModelInfo> CloudModelCatalog::models(AIProviderType provider)
{
    std::vector<AIModelInfo> result;
    for (const auto& model : stableModels())
        if (model.provider == provider)
            result.push_back(model);
    return result;
}

// Turns an id into a readable name word by word: "claude-haiku-4-5" is split into "claude",
// "haiku", "4" and "5" and becomes "Claude Haiku 4 5". The dot of a version number cannot be
// recovered from hyphens, which is why catalog entries spell out their own names.
QString CloudModelCatalog::displayName(const QString& id)
{
    QString spaced = id;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words;
    // Skipping empty parts matters, since a doubled or leading hyphen would otherwise give an
    // empty word and word.at(0) would read past its end.
    for (const QString& word : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The first character as a whole code point, so a digit or letter outside the Basic
        // Multilingual Plane is judged (and upper-cased) whole rather than as half a pair.
        const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1 && word.at(1).isLowSurrogate()
                ? QChar::surrogateToUcs4(word.at(0), word.at(1))
                : char32_t(word.at(0).unicode());
        // Counted in UTF-16 units, as left() and mid() do: a character outside the Basic
        // Multilingual Plane takes two.
        const qsizetype firstLength = QChar::requiresSurrogates(first) ? 2 : 1;
        // Words that start with a number keep their letters as they are, so "4o" stays "4o" and
        // "4O" stays "4O".
        if (QChar::isNumber(first))
            words << word;
        else
            words << word.left(firstLength).toUpper() + word.mid(firstLength).toLower();
    }
    QString name = words.join(QLatin1Char(' '));
    // Runs after the capitalising, which has just made "Gpt" of "gpt". It matches anywhere in the
    // name, so "chatgpt" ends as "ChatGPT".
    name.replace(QLatin1String("gpt"), QLatin1String("GPT"), Qt::CaseInsensitive);
    return name;
}

AIModelInfo CloudModelCatalog::legacySelection(const QString& id, AIProviderType provider)
{
    // Both limits are left empty because nothing is known about them here; code that reads them
    // must cope with that.
    return AIModelInfo{id, displayName(id) + QStringLiteral(" (Legacy selection)"), provider, std::nullopt,
                       std::nullopt,
                       QCoreApplication::translate(
                           "CloudModelCatalog",
                           "Saved model selection. It remains selected until you choose a current stable model.")};
}

// Decides in three steps: a self-hosted provider always takes a temperature, a cloud model outside
// the catalog never does, and a listed one does unless its family is excluded below. With the
// present catalog that leaves claude-haiku-4-5 and gemini-3.1-flash-lite among the cloud models.
bool CloudModelCapabilities::supportsTemperature(AIProviderType provider, const QString& model)
{
    if (isSelfHosted(provider))
        return true;
    bool listed = false;
    for (const auto& entry : CloudModelCatalog::models(provider))
        if (entry.id == model)
            listed = true;
    // An unknown or retired id gets no temperature, so the provider's own default applies to it.
    if (!listed)
        return false;
    // These prefixes have to follow the catalog: a new entry that matches none of them is sent a
    // temperature.
    switch (provider) {
    case AIProviderType::openAI:
        return !model.startsWith(QLatin1String("gpt-5.6"));
    case AIProviderType::anthropic:
        return !(model.contains(QLatin1String("claude-fable-5")) || model.contains(QLatin1String("claude-opus-5"))
                 || model.contains(QLatin1String("claude-sonnet-5")));
    case AIProviderType::gemini:
        return !(model.startsWith(QLatin1String("gemini-3.6")) || model.startsWith(QLatin1String("gemini-3.5")));
    default:
        return true;
    }
}

// Finds the smallest context a Gemini family is known to have, or nothing for an unknown name.
// "models/gemini-2.5-flash" is reduced to "gemini 2.5 flash" and gives 1048576.
std::optional<qint64> GeminiModelMetadata::knownContextLengthFloor(const QString& id,
                                                                   const std::optional<QString>& displayName)
{
    // The id and the display name are searched as one text, so a match in either is enough.
    // Hyphens and underscores become blanks, which lets a single pattern cover all spellings.
    QString text = (id + QLatin1Char(' ') + displayName.value_or(QString())).toLower();
    text.remove(QLatin1String("models/"));
    text.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    auto has = [&](const char* part) { return text.contains(QLatin1String(part)); };
    if (has("gemini 2.5 pro") || has("gemini 1.5 pro"))
        return twoMillionContextTokens;
    // "gemini 3" has no minor version, so it also covers names such as "gemini 3.5 flash".
    if (has("gemini 3") || has("gemini 2.5 flash") || has("gemini 2.0 flash") || has("gemini 1.5 flash"))
        return oneMillionContextTokens;
    // Catches moving aliases such as "gemini-pro-latest", which name no version; the three words
    // may stand in any order.
    if (has("gemini") && has("pro") && has("latest"))
        return oneMillionContextTokens;
    return std::nullopt;
}

std::optional<qint64> GeminiModelMetadata::normalizedContextLength(const QString& id,
                                                                   const std::optional<QString>& displayName,
                                                                   std::optional<qint64> reportedLimit)
{
    // Without a reported limit the result stays empty even when the family's floor is known; the
    // Ollama counterpart returns the floor in that case.
    if (!reportedLimit)
        return std::nullopt;
    const auto floor = knownContextLengthFloor(id, displayName);
    // The floor only ever raises a figure: gemini-2.5-pro reported with 1048576 becomes 2097152,
    // while a larger report is kept.
    return floor ? std::max(*reportedLimit, *floor) : *reportedLimit;
}

std::optional<qint64> GeminiModelMetadata::normalizedMaxOutputTokens(const QString&, const std::optional<QString>&,
                                                                     std::optional<qint64> reportedLimit)
{
    return reportedLimit;
}

// Knows only the Gemma 3 and Gemma 4 families. The colon that separates an Ollama tag is turned
// into a blank as well, so "gemma4:26b" is read as "gemma4 26b" and gives 256000, while
// "gemma3:12b" gives 128000.
std::optional<qint64> OllamaModelMetadata::knownContextLengthFloor(const QString& id,
                                                                   const std::optional<QString>& displayName)
{
    QString text = (id + QLatin1Char(' ') + displayName.value_or(QString())).toLower();
    text.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '))
        .replace(QLatin1Char(':'), QLatin1Char(' '));
    auto has = [&](const char* part) { return text.contains(QLatin1String(part)); };
    // Both spellings are tested because the digit may be attached or set apart. The size words are
    // looked for in the id and the display name alike.
    if (has("gemma 4") || has("gemma4"))
        return (has("26b") || has("31b") || has("moe")) ? gemmaLargeLongContextTokens : gemmaLongContextTokens;
    if (has("gemma 3") || has("gemma3"))
        return gemmaLongContextTokens;
    return std::nullopt;
}

std::optional<qint64> OllamaModelMetadata::normalizedContextLength(const QString& id,
                                                                   const std::optional<QString>& displayName,
                                                                   std::optional<qint64> reportedLimit)
{
    const auto floor = knownContextLengthFloor(id, displayName);
    if (!floor)
        return reportedLimit;
    // A missing report counts as 0, so the floor wins: a gemma3 model gives 128000 both without a
    // report and with one of 8192.
    return std::max(*floor, reportedLimit.value_or(0));
}

// ---- costs --------------------------------------------------------------------------------

namespace {

using Pricing = CostCalculator::ModelPricing;
using PriceTable = QHash<QString, Pricing>;

// Each pair is the price of a million input tokens, then of a million output tokens. Keys are
// compared with regard to case, so they are written in lower case like the ids.
const PriceTable& openAIPricing()
{
    static const PriceTable table = {
        {"gpt-5.6-sol", {5.0, 30.0}}, {"gpt-5.6-terra", {2.5, 15.0}}, {"gpt-5.6-luna", {1.0, 6.0}},
        {"gpt-5.5-pro", {30.0, 180.0}}, {"gpt-5.5", {5.0, 30.0}}, {"gpt-5.4-pro", {30.0, 180.0}},
        {"gpt-5.4-mini", {0.75, 4.5}}, {"gpt-5.4-nano", {0.2, 1.25}}, {"gpt-5.4", {2.5, 15.0}},
        {"gpt-5.2", {1.75, 14.0}}, {"gpt-5.1", {1.25, 10.0}}, {"gpt-5", {1.25, 10.0}},
        {"gpt-5-mini", {0.25, 2.0}}, {"gpt-5-nano", {0.05, 0.4}}, {"gpt-4.1", {2.0, 8.0}},
        {"gpt-4.1-mini", {0.4, 1.6}}, {"gpt-4.1-nano", {0.1, 0.4}}, {"gpt-4o", {2.5, 10.0}},
        {"gpt-4o-mini", {0.15, 0.6}}, {"gpt-4-turbo", {10.0, 30.0}}, {"gpt-4", {30.0, 60.0}},
        {"gpt-3.5-turbo", {0.5, 1.5}}, {"o4-mini", {1.1, 4.4}}, {"o3", {2.0, 8.0}},
        {"o3-mini", {1.1, 4.4}}, {"o1", {15.0, 60.0}}, {"o1-mini", {1.1, 4.4}},
    };
    return table;
}

const PriceTable& anthropicPricing()
{
    static const PriceTable table = {
        {"claude-fable-5", {10.0, 50.0}}, {"claude-opus-5", {5.0, 25.0}}, {"claude-sonnet-5", {3.0, 15.0}},
        {"claude-haiku-4-5", {1.0, 5.0}}, {"claude-opus-4-7", {5.0, 25.0}}, {"claude-opus-4-6", {5.0, 25.0}},
        {"claude-sonnet-4-6", {3.0, 15.0}}, {"claude-opus-4-5", {5.0, 25.0}}, {"claude-sonnet-4-5", {3.0, 15.0}},
        {"claude-opus-4", {15.0, 75.0}}, {"claude-sonnet-4", {3.0, 15.0}}, {"claude-3-7-sonnet", {3.0, 15.0}},
        {"claude-3-5-sonnet", {3.0, 15.0}}, {"claude-3-5-haiku", {0.8, 4.0}}, {"claude-3-opus", {15.0, 75.0}},
        {"claude-3-haiku", {0.25, 1.25}},
    };
    return table;
}

const PriceTable& geminiPricing()
{
    static const PriceTable table = {
        {"gemini-3.6-flash", {1.5, 7.5}}, {"gemini-3.5-flash", {1.5, 9.0}}, {"gemini-3.5-flash-lite", {0.3, 2.5}},
        {"gemini-3.1-flash-lite", {0.25, 1.5}}, {"gemini-2.5-flash", {0.3, 2.5}}, {"gemini-2.5-pro", {1.25, 10.0}},
        {"gemini-3-flash-preview", {0.5, 3.0}}, {"gemini-3.1-pro-preview", {2.0, 12.0}},
        {"gemini-3.1-flash-lite-preview", {0.25, 1.5}}, {"gemini-2.5-flash-lite", {0.1, 0.4}},
        {"gemini-2.0-flash", {0.1, 0.4}}, {"gemini-2.0-flash-lite", {0.075, 0.3}}, {"gemini-1.5-pro", {1.25, 5.0}},
        {"gemini-1.5-flash", {0.075, 0.3}},
    };
    return table;
}

// Among matching keys the longest wins; of two equally long ones, the one that sorts first, so
// the answer never depends on the table's hash order.
std::optional<Pricing> longestMatch(const PriceTable& table, const QString& model, bool prefixOnly)
{
    std::optional<Pricing> best;
    QString bestKey;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // With prefixOnly the key must open the model id; otherwise it may stand anywhere, so
        // "models/gemini-2.5-pro" still finds "gemini-2.5-pro".
        const bool matches = prefixOnly ? model.startsWith(it.key()) : model.contains(it.key());
        if (!matches)
            continue;
        // The longest key is the most specific one: "gpt-4o-mini-custom" matches "gpt-4", "gpt-4o"
        // and "gpt-4o-mini", and takes the price of the last.
        if (!best || it.key().size() > bestKey.size() || (it.key().size() == bestKey.size() && it.key() < bestKey)) {
            best = it.value();
            bestKey = it.key();
        }
    }
    return best;
}

// Looks for the exact id first and only then for the best partial match. Providers without a table
// yield nothing.
std::optional<Pricing> pricing(AIProviderType provider, const QString& model)
{
    const PriceTable* table = nullptr;
    switch (provider) {
    case AIProviderType::openAI: table = &openAIPricing(); break;
    case AIProviderType::anthropic: table = &anthropicPricing(); break;
    case AIProviderType::gemini: table = &geminiPricing(); break;
    default: return std::nullopt;
    }
    const auto exact = table->constFind(model);
    if (exact != table->cend())
        return exact.value();
    return longestMatch(*table, model, provider == AIProviderType::openAI);
}

} // namespace

// Scales each count to millions and applies its own price: 10000 prompt and 2000 completion tokens
// of gpt-4o cost 0.01 * 2.5 + 0.002 * 10 = 0.045. Self-hosted models cost nothing.
double CostCalculator::calculateCost(AIProviderType provider, const QString& model, qint64 promptTokens,
                                     qint64 completionTokens)
{
    if (isSelfHosted(provider))
        return 0.0;
    if (const auto price = pricing(provider, model))
        return double(promptTokens) / 1000000.0 * price->inputPerMillion
            + double(completionTokens) / 1000000.0 * price->outputPerMillion;
    // Without a known price every token is charged at 1.0 per million, so the same counts give
    // 0.012. Ask hasPricingMetadata() to tell this rough figure from a real one.
    return double(promptTokens + completionTokens) / 1000000.0;
}

bool CostCalculator::hasPricingMetadata(AIProviderType provider, const QString& model)
{
    return isSelfHosted(provider) || pricing(provider, model).has_value();
}

} // namespace mirefell::ai
