/*
 * Plain records that pair C++ fields with the JSON keys sent to and received from Anthropic.
 * AnthropicService fills the request records and reads the replies, while its stream handler
 * decodes one AnthropicStreamEvent per data line. Reply fields are mostly optional, and the
 * readers choose a substitute when one is absent.
 */
#pragma once

// The JSON bodies of Anthropic's Messages interface and model list.

#include "services/ai/providers/WireRecord.h"

#include <optional>
#include <vector>

namespace mirefell::ai {

struct AnthropicMessage {
    QString role;
    QString content;
    MIREFELL_WIRE(AnthropicMessage, WIRE(role, "role"), WIRE(content, "content"))
};

struct AnthropicChatRequest {
    QString model;
    std::vector<AnthropicMessage> messages;
    qint64 maxTokens = 0;
    // Instructions travel here and not as a message: chatBody() gives the messages only the roles
    // "user" and "assistant".
    std::optional<QString> system;
    std::optional<bool> stream;
    std::optional<double> temperature;
    MIREFELL_WIRE(AnthropicChatRequest, WIRE(model, "model"), WIRE(messages, "messages"),
                  WIRE(maxTokens, "max_tokens"), WIRE(system, "system"), WIRE(stream, "stream"),
                  WIRE(temperature, "temperature"))
};

struct AnthropicContentBlock {
    std::optional<QString> type;
    std::optional<QString> text;
    MIREFELL_WIRE(AnthropicContentBlock, WIRE(type, "type"), WIRE(text, "text"))
};

// In a stream the two counts come from different events, input from message_start and output from
// message_delta, so either may be absent.
struct AnthropicUsage {
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    MIREFELL_WIRE(AnthropicUsage, WIRE(inputTokens, "input_tokens"), WIRE(outputTokens, "output_tokens"))
};

struct AnthropicResponse {
    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<QString> role;
    std::optional<std::vector<AnthropicContentBlock>> content;
    std::optional<QString> model;
    std::optional<QString> stopReason;
    std::optional<AnthropicUsage> usage;
    MIREFELL_WIRE(AnthropicResponse, WIRE(id, "id"), WIRE(type, "type"), WIRE(role, "role"),
                  WIRE(content, "content"), WIRE(model, "model"), WIRE(stopReason, "stop_reason"),
                  WIRE(usage, "usage"))
};

struct AnthropicDelta {
    std::optional<QString> type;
    std::optional<QString> text;
    std::optional<QString> stopReason;
    MIREFELL_WIRE(AnthropicDelta, WIRE(type, "type"), WIRE(text, "text"), WIRE(stopReason, "stop_reason"))
};

struct AnthropicStreamEvent {
    // Tells which of the optional members below to look at; for "content_block_delta", for
    // example, the handler reads only delta.
    QString type;
    std::optional<qint64> index;
    std::optional<AnthropicContentBlock> contentBlock;
    std::optional<AnthropicDelta> delta;
    std::optional<AnthropicResponse> message;
    std::optional<AnthropicUsage> usage;
    MIREFELL_WIRE(AnthropicStreamEvent, WIRE(type, "type"), WIRE(index, "index"),
                  WIRE(contentBlock, "content_block"), WIRE(delta, "delta"), WIRE(message, "message"),
                  WIRE(usage, "usage"))
};

// The inner error object, not the whole body; the two records below wrap it under "error".
struct AnthropicErrorResponse {
    std::optional<QString> type;
    std::optional<QString> message;
    MIREFELL_WIRE(AnthropicErrorResponse, WIRE(type, "type"), WIRE(message, "message"))
};

struct AnthropicStandaloneError {
    std::optional<QString> type;
    std::optional<AnthropicErrorResponse> error;
    MIREFELL_WIRE(AnthropicStandaloneError, WIRE(type, "type"), WIRE(error, "error"))
};

// Decoded when an event's type is "error", because AnthropicStreamEvent has no member for the
// error object.
struct AnthropicStreamError {
    QString type;
    std::optional<AnthropicErrorResponse> error;
    MIREFELL_WIRE(AnthropicStreamError, WIRE(type, "type"), WIRE(error, "error"))
};

struct AnthropicModelData {
    QString id;
    std::optional<QString> displayName;
    std::optional<qint64> maxInputTokens;
    std::optional<qint64> maxTokens;
    MIREFELL_WIRE(AnthropicModelData, WIRE(id, "id"), WIRE(displayName, "display_name"),
                  WIRE(maxInputTokens, "max_input_tokens"), WIRE(maxTokens, "max_tokens"))
};

struct AnthropicModelsResponse {
    std::vector<AnthropicModelData> data;
    // Paging goes on only while this is true and lastID is present; lastID then becomes the
    // after_id of the next request.
    std::optional<bool> hasMore;
    std::optional<QString> lastID;
    MIREFELL_WIRE(AnthropicModelsResponse, WIRE(data, "data"), WIRE(hasMore, "has_more"), WIRE(lastID, "last_id"))
};

} // namespace mirefell::ai
