/*
 * Lookup and store both compare the model's choice key with the remembered one first, so counts
 * from another choice are gone before they can be read or mixed with new ones. A separate byte
 * check needs no tokenizer.
 */
#include "services/proofreading/OnDeviceProofreadingTokenBudget.h"

#include "platform/ondevice/OnDeviceModel.h"

namespace mirefell::OnDeviceProofreading {

FixedInputTokens& FixedInputTokens::shared()
{
    static FixedInputTokens tokens;
    return tokens;
}

void FixedInputTokens::followChoice(const OnDeviceModel& model)
{
    const QString key = model.choiceKey();
    if (key == m_choiceKey)
        return;
    m_counts.clear();
    m_choiceKey = key;
}

std::optional<int> FixedInputTokens::value(const OnDeviceModel& model, const QString& key)
{
    followChoice(model);
    const auto found = m_counts.constFind(key);
    if (found == m_counts.constEnd())
        return std::nullopt;
    return *found;
}

void FixedInputTokens::store(const OnDeviceModel& model, const QString& key, int tokens)
{
    followChoice(model);
    m_counts.insert(key, tokens);
}

void FixedInputTokens::clear()
{
    m_counts.clear();
    m_choiceKey.clear();
}

// The two allowances take 1536 of the 4096, so prompt and instructions together may use 2560
// bytes; 2561 no longer fits.
bool fitsByteBudget(const QString& prompt, const QString& instructions)
{
    const qint64 need = qint64(prompt.toUtf8().size()) + qint64(instructions.toUtf8().size()) + schemaAllowanceBytes
        + replyAllowanceBytes;
    return need <= fallbackContextSize;
}

} // namespace mirefell::OnDeviceProofreading
