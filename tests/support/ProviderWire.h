#pragma once

// The chat formats of the five providers, spoken by a LocalHttpServer: where a chat request
// goes, what a whole (non-streamed) reply holds, and the system and user texts of a recorded
// request. `connect` points a provider at the server the way the application reaches it: the
// self-hosted ones through the endpoints of the stored AI settings, the cloud ones through a
// client of the manager's (which the relay edition would also use) at the server's address.

#include "models/ai/AISettings.h"
#include "platform/JsonCoding.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AnthropicService.h"
#include "services/ai/providers/GeminiService.h"
#include "services/ai/providers/OpenAIService.h"
#include "support/LocalHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mirefell::test {

struct ProviderWire {
    AIProviderType provider;

    QString path(const QString& model) const
    {
        switch (provider) {
        case AIProviderType::ollama: return QStringLiteral("/api/chat");
        case AIProviderType::openAICompatibleLocal: return QStringLiteral("/v1/chat/completions");
        case AIProviderType::openAI: return QStringLiteral("/v1/responses");
        case AIProviderType::anthropic: return QStringLiteral("/v1/messages");
        case AIProviderType::gemini: return QStringLiteral("/v1beta/models/%1:generateContent").arg(model);
        }
        return {};
    }

    QByteArray replyBody(const QString& text) const
    {
        QJsonObject body;
        switch (provider) {
        case AIProviderType::ollama:
            body = {{"model", "m"}, {"message", QJsonObject{{"role", "assistant"}, {"content", text}}}, {"done", true}};
            break;
        case AIProviderType::openAICompatibleLocal:
            body = {{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", text}}}, {"finish_reason", "stop"}}}}};
            break;
        case AIProviderType::openAI:
            body = {{"status", "completed"},
                    {"output", QJsonArray{QJsonObject{{"type", "message"}, {"role", "assistant"},
                                                      {"content", QJsonArray{QJsonObject{{"type", "output_text"}, {"text", text}}}}}}}};
            break;
        case AIProviderType::anthropic:
            body = {{"model", "m"}, {"stop_reason", "end_turn"},
                    {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}};
            break;
        case AIProviderType::gemini:
            body = {{"candidates", QJsonArray{QJsonObject{{"content", QJsonObject{{"role", "model"},
                                                                                  {"parts", QJsonArray{QJsonObject{{"text", text}}}}}},
                                                          {"finishReason", "STOP"}}}}};
            break;
        }
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    }

    ScriptedResponse reply(const QString& text) const { return ScriptedResponse::json(replyBody(text)); }

    // The user message of a recorded request (the last user turn).
    QString userText(const RecordedRequest& request) const
    {
        const auto body = json::Json::parse(request.body.toStdString());
        std::string text;
        switch (provider) {
        case AIProviderType::ollama:
        case AIProviderType::openAICompatibleLocal:
        case AIProviderType::anthropic:
            for (const auto& m : body["messages"])
                if (m["role"] == "user")
                    text = m["content"].is_string() ? m["content"].get<std::string>() : m["content"][0]["text"].get<std::string>();
            break;
        case AIProviderType::openAI:
            for (const auto& m : body["input"])
                if (m["role"] == "user")
                    text = m["content"].is_string() ? m["content"].get<std::string>() : m["content"][0]["text"].get<std::string>();
            break;
        case AIProviderType::gemini:
            for (const auto& c : body["contents"])
                if (c["role"] == "user")
                    text = c["parts"][0]["text"].get<std::string>();
            break;
        }
        return QString::fromStdString(text);
    }

    // Points the provider at `server`: the stored record's endpoint for the self-hosted ones, a
    // client override at the server's address for the cloud ones.
    void connect(LocalHttpServer& server, ai::AIServiceManager& manager, AISettings& settings) const
    {
        const auto key = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("sk-test-key"); };
        switch (provider) {
        case AIProviderType::ollama: settings.ollamaEndpoint = server.baseAddress(); break;
        case AIProviderType::openAICompatibleLocal: settings.openAICompatibleLocalEndpoint = server.baseAddress(); break;
        case AIProviderType::openAI:
            manager.overrideService(ai::OpenAIService::create(server.url(QStringLiteral("/v1")), {}, key), provider);
            break;
        case AIProviderType::anthropic:
            manager.overrideService(ai::AnthropicService::create(server.url(QStringLiteral("/v1")), {}, key), provider);
            break;
        case AIProviderType::gemini:
            manager.overrideService(ai::GeminiService::create(server.url(QStringLiteral("/v1beta")), {}, key), provider);
            break;
        }
        if (provider == AIProviderType::ollama)
            manager.updateOllamaEndpoint(server.baseAddress());
        if (provider == AIProviderType::openAICompatibleLocal)
            manager.updateOpenAICompatibleLocalEndpoint(server.baseAddress());
    }
};

inline const ProviderWire allProviderWires[] = {{AIProviderType::ollama},
                                                {AIProviderType::openAICompatibleLocal},
                                                {AIProviderType::openAI},
                                                {AIProviderType::anthropic},
                                                {AIProviderType::gemini}};

} // namespace mirefell::test
