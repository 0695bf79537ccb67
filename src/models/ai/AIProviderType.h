#pragma once

// The configured AI provider, as the settings, chat sessions and messages store it.

#include "platform/RawEnum.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <map>

namespace mirefell {

enum class AIProviderType {
    ollama,
    openAICompatibleLocal,
    openAI,
    anthropic,
    gemini,
};

template <>
struct EnumTable<AIProviderType> {
    static constexpr EnumCase<AIProviderType> cases[] = {
        {AIProviderType::ollama, "ollama"},
        {AIProviderType::openAICompatibleLocal, "openai_compatible_local"},
        {AIProviderType::openAI, "openai"},
        {AIProviderType::anthropic, "anthropic"},
        {AIProviderType::gemini, "gemini"},
    };
};

// A stored provider field: an unknown value (other letter case, spaces, empty) reads as ollama.
AIProviderType providerFromStored(QStringView raw);

// The model chosen for each provider, stored as one compact JSON object keyed by the
// providers' raw values. Reading accepts members in any order; a member whose name is no
// provider is skipped; anything that is not an object of strings reads as an empty map.
using ProviderModels = std::map<AIProviderType, QString>;
ProviderModels decodeProviderModels(const QByteArray& bytes);
QByteArray encodeProviderModels(const ProviderModels& models);

enum class MessageRole {
    system,
    user,
    assistant,
};

template <>
struct EnumTable<MessageRole> {
    static constexpr EnumCase<MessageRole> cases[] = {
        {MessageRole::system, "system"},
        {MessageRole::user, "user"},
        {MessageRole::assistant, "assistant"},
    };
};

// A stored role field: an unknown value (the empty one too) reads as user.
MessageRole roleFromStored(QStringView raw);

} // namespace mirefell
