#pragma once

// What the application knows about provider models without asking a provider: the built-in
// stable cloud models, which requests may carry a temperature, and the context lengths that
// some model families are known to have at least. Pure functions over constant tables.

#include "services/ai/providers/AIServiceTypes.h"

#include <optional>
#include <vector>

namespace mirefell::ai {

namespace CloudModelCatalog {
const std::vector<AIModelInfo>& stableModels();
std::vector<AIModelInfo> models(AIProviderType provider);
// The entry for a saved model id that the catalog no longer lists.
AIModelInfo legacySelection(const QString& id, AIProviderType provider);
// "gpt-4o-mini" reads "GPT 4o Mini".
QString displayName(const QString& id);
} // namespace CloudModelCatalog

namespace CloudModelCapabilities {
bool supportsTemperature(AIProviderType provider, const QString& model);
} // namespace CloudModelCapabilities

namespace GeminiModelMetadata {
inline constexpr qint64 oneMillionContextTokens = 1048576;
inline constexpr qint64 twoMillionContextTokens = 2097152;
std::optional<qint64> knownContextLengthFloor(const QString& id, const std::optional<QString>& displayName);
std::optional<qint64> normalizedContextLength(const QString& id, const std::optional<QString>& displayName,
                                              std::optional<qint64> reportedLimit);
// Gemini reports its output limits faithfully, so the reported figure stands as it is.
std::optional<qint64> normalizedMaxOutputTokens(const QString& id, const std::optional<QString>& displayName,
                                                std::optional<qint64> reportedLimit);
} // namespace GeminiModelMetadata

namespace OllamaModelMetadata {
inline constexpr qint64 gemmaLongContextTokens = 128000;
inline constexpr qint64 gemmaLargeLongContextTokens = 256000;
inline constexpr qint64 defaultLargeLocalContextTokens = 64000;
std::optional<qint64> knownContextLengthFloor(const QString& id, const std::optional<QString>& displayName);
std::optional<qint64> normalizedContextLength(const QString& id, const std::optional<QString>& displayName,
                                              std::optional<qint64> reportedLimit);
} // namespace OllamaModelMetadata

namespace CostCalculator {
struct ModelPricing {
    double inputPerMillion = 0;
    double outputPerMillion = 0;
};
double calculateCost(AIProviderType provider, const QString& model, qint64 promptTokens, qint64 completionTokens);
bool hasPricingMetadata(AIProviderType provider, const QString& model);
} // namespace CostCalculator

} // namespace mirefell::ai
