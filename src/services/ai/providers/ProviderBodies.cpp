// Conversions between provider-neutral requests and the providers' own bodies.
#include "services/ai/providers/ChatCompletionsBodies.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/OpenAIBodies.h"

#include "platform/RawEnum.h"

namespace mirefell::ai {

// System messages leave the conversation and become the instructions, in their original order:
// system "A", user "Hi", system "B" gives one input message and the instructions "A", blank line,
// "B". The other messages keep their order.
OpenAIResponsesRequest OpenAIResponsesAdapter::request(const AIChatRequest& request, bool stream)
{
    OpenAIResponsesRequest body;
    body.model = request.model;
    QStringList system;
    for (const auto& message : request.messages) {
        if (message.role == MessageRole::system) {
            system << message.content;
            continue;
        }
        // Each role other than user is sent as assistant here, and its content type must match:
        // input_text for the user, output_text for the assistant.
        const bool user = message.role == MessageRole::user;
        body.input.push_back(OpenAIResponsesInputMessage{
            user ? QStringLiteral("user") : QStringLiteral("assistant"),
            {OpenAIResponsesInputContent{user ? QStringLiteral("input_text") : QStringLiteral("output_text"),
                                         message.content}}});
    }
    const QString instructions = system.join(QStringLiteral("\n\n"));
    if (!instructions.isEmpty())
        body.instructions = instructions;
    // For a model without temperature support the field stays unset instead of being sent with a
    // default.
    if (CloudModelCapabilities::supportsTemperature(AIProviderType::openAI, request.model))
        body.temperature = request.temperature;
    body.maxOutputTokens = request.maxTokens;
    body.stream = stream;
    return body;
}

// Joins the output_text parts of the assistant messages without a separator and passes over other
// items and parts. An empty result means there was no text, which readReply turns into an error.
QString OpenAIResponsesAdapter::text(const OpenAIResponsesResponse& response)
{
    QString text;
    if (!response.output)
        return text;
    for (const auto& item : *response.output) {
        if (item.type != QLatin1String("message") || item.role != QLatin1String("assistant") || !item.content)
            continue;
        for (const auto& part : *item.content)
            if (part.type == QLatin1String("output_text") && part.text)
                text += *part.text;
    }
    return text;
}

std::pair<qint64, qint64> OpenAIResponsesAdapter::usage(const OpenAIResponsesResponse& response)
{
    // Missing usage, or one missing count, reads as 0, so callers cannot tell it from a real zero.
    if (!response.usage)
        return {0, 0};
    return {response.usage->inputTokens.value_or(0), response.usage->outputTokens.value_or(0)};
}

// Unlike the Responses form, system messages stay in their place in the list and the temperature
// is copied without asking what the model supports.
ChatCompletionsRequest ChatCompletionsRequest::from(const AIChatRequest& request, bool stream)
{
    ChatCompletionsRequest body;
    body.model = request.model;
    for (const auto& message : request.messages)
        body.messages.push_back(Message{toRaw(message.role), message.content});
    body.temperature = request.temperature;
    body.maxTokens = request.maxTokens;
    body.stream = stream;
    return body;
}

} // namespace mirefell::ai
