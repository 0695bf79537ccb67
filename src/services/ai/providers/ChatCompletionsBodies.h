/*
 * Ties C++ members to the JSON keys of a chat-completions server: one record is the request to be
 * written, and the others take in a whole reply, one streamed event, the model list and an error
 * body. Optional members stand for what a server may leave out, so readers have to test them
 * before use. Only the request, the reply and the stream event are also named in mirefell::ai; the
 * usage, model-list and error records need the chatcompletions qualifier.
 */
#pragma once

// The JSON bodies of a self-hosted server that offers the OpenAI chat-completions interface.

#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/providers/WireRecord.h"

#include <optional>
#include <vector>

namespace mirefell::ai {

// The records are the OpenAI-compatible client's own; the short names of the interface live in
// their own namespace.
namespace chatcompletions {

struct ChatCompletionsRequest {
    struct Message {
        QString role;
        QString content;
        MIREFELL_WIRE(Message, WIRE(role, "role"), WIRE(content, "content"))
    };
    QString model;
    std::vector<Message> messages;
    double temperature = 0;
    qint64 maxTokens = 0;
    bool stream = false;
    MIREFELL_WIRE(ChatCompletionsRequest, WIRE(model, "model"), WIRE(messages, "messages"),
                  WIRE(temperature, "temperature"), WIRE(stream, "stream"), WIRE(maxTokens, "max_tokens"))

    static ChatCompletionsRequest from(const AIChatRequest& request, bool stream);
};

// Each count is optional on its own, so a server that reports only one of them is not mistaken for
// one that counted zero tokens.
struct Usage {
    std::optional<qint64> promptTokens;
    std::optional<qint64> completionTokens;
    MIREFELL_WIRE(Usage, WIRE(promptTokens, "prompt_tokens"), WIRE(completionTokens, "completion_tokens"))
};

struct ChatCompletionResponse {
    struct Message {
        // Null content is legal in this interface, for example when the model answers with a tool
        // call instead of text.
        std::optional<QString> content;
        MIREFELL_WIRE(Message, WIRE(content, "content"))
    };
    struct Choice {
        Message message;
        std::optional<QString> finishReason;
        MIREFELL_WIRE(Choice, WIRE(message, "message"), WIRE(finishReason, "finish_reason"))
    };
    std::optional<QString> model;
    std::vector<Choice> choices;
    std::optional<Usage> usage;
    MIREFELL_WIRE(ChatCompletionResponse, WIRE(model, "model"), WIRE(choices, "choices"), WIRE(usage, "usage"))
};

// One event of a streamed reply. Its choices carry a delta, the next piece of text, where the
// whole reply carries a finished message, so the pieces have to be joined in order. The list can
// be empty, as in an event that brings only usage, so test it before taking the first choice.
struct ChatCompletionStreamEvent {
    struct Delta {
        std::optional<QString> content;
        MIREFELL_WIRE(Delta, WIRE(content, "content"))
    };
    struct Choice {
        Delta delta;
        MIREFELL_WIRE(Choice, WIRE(delta, "delta"))
    };
    std::vector<Choice> choices;
    std::optional<Usage> usage;
    MIREFELL_WIRE(ChatCompletionStreamEvent, WIRE(choices, "choices"), WIRE(usage, "usage"))
};

struct ModelsResponse {
    struct Model {
        QString id;
        std::optional<QString> ownedBy;
        MIREFELL_WIRE(Model, WIRE(id, "id"), WIRE(ownedBy, "owned_by"))
    };
    std::vector<Model> data;
    MIREFELL_WIRE(ModelsResponse, WIRE(data, "data"))
};

struct ErrorResponse {
    struct ErrorBody {
        std::optional<QString> message;
        MIREFELL_WIRE(ErrorBody, WIRE(message, "message"))
    };
    std::optional<ErrorBody> error;
    MIREFELL_WIRE(ErrorResponse, WIRE(error, "error"))
};

} // namespace chatcompletions

using chatcompletions::ChatCompletionsRequest;
using chatcompletions::ChatCompletionResponse;
using chatcompletions::ChatCompletionStreamEvent;

} // namespace mirefell::ai
