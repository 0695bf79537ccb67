/*
 * Turns stored provider and role text into enum cases and back, with a fallback for unknown text,
 * and reads and writes the per-provider model map as JSON.
 */
#include "models/ai/AIProviderType.h"

#include "platform/JsonLimits.h"

namespace mirefell {

AIProviderType providerFromStored(QStringView raw)
{
    return fromRaw<AIProviderType>(raw).value_or(AIProviderType::ollama);
}

MessageRole roleFromStored(QStringView raw)
{
    return fromRaw<MessageRole>(raw).value_or(MessageRole::user);
}

ProviderModels decodeProviderModels(const QByteArray& bytes)
{
    const auto document = json::parseUntrusted(bytes);
    if (!document || !document->is_object())
        return {};
    ProviderModels models;
    // The type check comes before the name lookup, so one non-string member discards the whole
    // map, even under an unknown name: {"openai":"a","x":1} reads as empty.
    for (auto it = document->begin(); it != document->end(); ++it) {
        if (!it.value().is_string())
            return {};
        if (auto provider = fromRaw<AIProviderType>(json::fromStd(it.key())))
            models[*provider] = json::fromStd(it.value().get_ref<const std::string&>());
    }
    return models;
}

QByteArray encodeProviderModels(const ProviderModels& models)
{
    json::Json object = json::Json::object();
    for (const auto& [provider, model] : models)
        object[json::toStd(toRaw(provider))] = json::toStd(model);
    return json::dump(object);
}

} // namespace mirefell
