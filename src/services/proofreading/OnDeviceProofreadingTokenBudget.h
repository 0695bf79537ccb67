#pragma once
// The token counts of instructions plus reply schema, one per configuration key, kept for the
// life of the process so later attempts count only their prompt. The counts belong to the model
// that counted them: when the on-device choice changes (another server, endpoint or model,
// with another tokenizer) every count is dropped. Main thread only.

#include <QHash>
#include <QString>

#include <optional>

namespace mirefell {
class OnDeviceModel;
}

namespace mirefell::OnDeviceProofreading {

class FixedInputTokens {
public:
    static FixedInputTokens& shared();

    // The stored count for the key, when the model is still the one that counted it.
    std::optional<int> value(const OnDeviceModel& model, const QString& key);
    void store(const OnDeviceModel& model, const QString& key, int tokens);
    void clear();
    int size() const { return int(m_counts.size()); }

private:
    void followChoice(const OnDeviceModel& model);

    QString m_choiceKey;
    QHash<QString, int> m_counts;
};

// Constants of the budget.
constexpr int maximumResponseTokens = 768;
constexpr int budgetMarginTokens = 128;
// Without token counting: room for the schema and for the reply, against a fallback context.
constexpr int schemaAllowanceBytes = 768;
constexpr int replyAllowanceBytes = 768;
constexpr int fallbackContextSize = 4096;

// Whether prompt plus instructions fit the fallback context by their UTF-8 bytes.
bool fitsByteBudget(const QString& prompt, const QString& instructions);

} // namespace mirefell::OnDeviceProofreading
