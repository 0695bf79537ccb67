/*
 * Maps three families of OpenAI JSON bodies onto C++ records: the model list, chat completions and
 * Responses. Requests run from a message list to a body, while replies are nested optional records
 * that a reader must unpack level by level. Whole and streamed answers share their inner types,
 * and one error record is reused wherever a body can carry an error. The adapter functions at the
 * end join the Responses records to the neutral AIChatRequest, so callers need not build or walk
 * those nested lists.
 */
#pragma once

// The JSON bodies of OpenAI's model list, of the chat-completions interface, and of the
// Responses interface that the OpenAI client chats through, with the adapter between a
// provider-neutral request and a Responses body.

#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/providers/WireRecord.h"

#include <optional>
#include <utility>
#include <vector>

namespace mirefell::ai {

// Only id is a plain field; a reader has to test the others before use.
struct OpenAIModelData {
    QString id;
    std::optional<QString> object;
    std::optional<qint64> created;
    std::optional<QString> ownedBy;
    std::optional<QString> shutdownDate;
    MIREFELL_WIRE(OpenAIModelData, WIRE(id, "id"), WIRE(object, "object"), WIRE(created, "created"),
                  WIRE(ownedBy, "owned_by"), WIRE(shutdownDate, "shutdown_date"))
};

struct OpenAIModelsResponse {
    std::vector<OpenAIModelData> data;
    MIREFELL_WIRE(OpenAIModelsResponse, WIRE(data, "data"))
};

struct OpenAIChatMessage {
    QString role;
    QString content;
    MIREFELL_WIRE(OpenAIChatMessage, WIRE(role, "role"), WIRE(content, "content"))
};

// Temperature, token limit and stream flag are optional, so unset can be told apart from 0 or
// false.
struct OpenAIChatRequest {
    QString model;
    std::vector<OpenAIChatMessage> messages;
    std::optional<double> temperature;
    std::optional<qint64> maxTokens;
    std::optional<bool> stream;
    MIREFELL_WIRE(OpenAIChatRequest, WIRE(model, "model"), WIRE(messages, "messages"),
                  WIRE(temperature, "temperature"), WIRE(maxTokens, "max_tokens"), WIRE(stream, "stream"))
};

// One piece of a streamed message. Role and content are separately optional because a piece may
// bring one without the other; content pieces have to be joined in order of arrival.
struct OpenAIDelta {
    std::optional<QString> role;
    std::optional<QString> content;
    MIREFELL_WIRE(OpenAIDelta, WIRE(role, "role"), WIRE(content, "content"))
};

// Serves whole and streamed answers: a whole one puts its text in message, a streamed one in
// delta. Check the one that fits the body being read.
struct OpenAIChoice {
    std::optional<qint64> index;
    std::optional<OpenAIChatMessage> message;
    std::optional<OpenAIDelta> delta;
    std::optional<QString> finishReason;
    MIREFELL_WIRE(OpenAIChoice, WIRE(index, "index"), WIRE(message, "message"), WIRE(delta, "delta"),
                  WIRE(finishReason, "finish_reason"))
};

// These counts use the prompt and completion names of chat completions; the Responses interface
// has other keys for the same idea, hence the separate OpenAIResponsesUsage.
struct OpenAIUsage {
    std::optional<qint64> promptTokens;
    std::optional<qint64> completionTokens;
    std::optional<qint64> totalTokens;
    MIREFELL_WIRE(OpenAIUsage, WIRE(promptTokens, "prompt_tokens"), WIRE(completionTokens, "completion_tokens"),
                  WIRE(totalTokens, "total_tokens"))
};

struct OpenAIChatResponse {
    std::optional<QString> id;
    std::optional<QString> object;
    std::optional<qint64> created;
    std::optional<QString> model;
    // Both the list and its contents need a test: the optional may be unset, and a list that is
    // present may still be empty.
    std::optional<std::vector<OpenAIChoice>> choices;
    std::optional<OpenAIUsage> usage;
    MIREFELL_WIRE(OpenAIChatResponse, WIRE(id, "id"), WIRE(object, "object"), WIRE(created, "created"),
                  WIRE(model, "model"), WIRE(choices, "choices"), WIRE(usage, "usage"))
};

// The inner error object, not a whole body. It is reached through an "error" key in
// OpenAIStreamChunk, OpenAIStandaloneError, OpenAIResponsesResponse and
// OpenAIResponsesStreamEvent.
struct OpenAIErrorResponse {
    std::optional<QString> message;
    std::optional<QString> type;
    std::optional<QString> param;
    std::optional<QString> code;
    MIREFELL_WIRE(OpenAIErrorResponse, WIRE(message, "message"), WIRE(type, "type"), WIRE(param, "param"),
                  WIRE(code, "code"))
};

// Has the same shape as OpenAIChatResponse plus an error, so a failure sent in the middle of a
// stream can be read with the same type as ordinary text.
struct OpenAIStreamChunk {
    std::optional<QString> id;
    std::optional<QString> object;
    std::optional<qint64> created;
    std::optional<QString> model;
    std::optional<std::vector<OpenAIChoice>> choices;
    std::optional<OpenAIUsage> usage;
    std::optional<OpenAIErrorResponse> error;
    MIREFELL_WIRE(OpenAIStreamChunk, WIRE(id, "id"), WIRE(object, "object"), WIRE(created, "created"),
                  WIRE(model, "model"), WIRE(choices, "choices"), WIRE(usage, "usage"), WIRE(error, "error"))
};

// The envelope for a body whose content is just an error, {"error": {"message": ...}}; decoding
// such a body as OpenAIErrorResponse would miss the outer level.
struct OpenAIStandaloneError {
    std::optional<OpenAIErrorResponse> error;
    MIREFELL_WIRE(OpenAIStandaloneError, WIRE(error, "error"))
};

// ---- Responses ----------------------------------------------------------------------------

struct OpenAIResponsesInputContent {
    // Names the kind of part, which the receiver uses to interpret text.
    QString type;
    QString text;
    MIREFELL_WIRE(OpenAIResponsesInputContent, WIRE(type, "type"), WIRE(text, "text"))
};

// Content is a list of typed parts here, unlike OpenAIChatMessage, where it is a single string;
// the two message types cannot stand in for each other.
struct OpenAIResponsesInputMessage {
    QString role;
    std::vector<OpenAIResponsesInputContent> content;
    MIREFELL_WIRE(OpenAIResponsesInputMessage, WIRE(role, "role"), WIRE(content, "content"))
};

struct OpenAIResponsesRequest {
    QString model;
    std::vector<OpenAIResponsesInputMessage> input;
    // Guidance for the model has a field of its own, apart from the input messages.
    std::optional<QString> instructions;
    std::optional<double> temperature;
    std::optional<qint64> maxOutputTokens;
    std::optional<bool> stream;
    // Written with the stream flag before the token limit.
    MIREFELL_WIRE(OpenAIResponsesRequest, WIRE(model, "model"), WIRE(input, "input"),
                  WIRE(instructions, "instructions"), WIRE(temperature, "temperature"), WIRE(stream, "stream"),
                  WIRE(maxOutputTokens, "max_output_tokens"))
};

struct OpenAIResponsesOutputContent {
    std::optional<QString> type;
    std::optional<QString> text;
    MIREFELL_WIRE(OpenAIResponsesOutputContent, WIRE(type, "type"), WIRE(text, "text"))
};

// One entry of the output list. Content is optional because an entry need not be a message; reply
// text lies two lists deep, in output, then content, then text.
struct OpenAIResponsesOutputItem {
    std::optional<QString> type;
    std::optional<QString> role;
    std::optional<std::vector<OpenAIResponsesOutputContent>> content;
    MIREFELL_WIRE(OpenAIResponsesOutputItem, WIRE(type, "type"), WIRE(role, "role"), WIRE(content, "content"))
};

// Read from input_tokens and output_tokens, not the prompt_tokens and completion_tokens of
// OpenAIUsage.
struct OpenAIResponsesUsage {
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    std::optional<qint64> totalTokens;
    MIREFELL_WIRE(OpenAIResponsesUsage, WIRE(inputTokens, "input_tokens"), WIRE(outputTokens, "output_tokens"),
                  WIRE(totalTokens, "total_tokens"))
};

struct OpenAIResponsesIncompleteDetails {
    std::optional<QString> reason;
    MIREFELL_WIRE(OpenAIResponsesIncompleteDetails, WIRE(reason, "reason"))
};

// An answer can arrive with a successful HTTP status and still be unfinished or failed, so status,
// incompleteDetails and error matter beside the output.
struct OpenAIResponsesResponse {
    std::optional<QString> model;
    std::optional<QString> status;
    std::optional<std::vector<OpenAIResponsesOutputItem>> output;
    std::optional<OpenAIResponsesUsage> usage;
    std::optional<OpenAIResponsesIncompleteDetails> incompleteDetails;
    std::optional<OpenAIErrorResponse> error;
    MIREFELL_WIRE(OpenAIResponsesResponse, WIRE(model, "model"), WIRE(status, "status"), WIRE(output, "output"),
                  WIRE(usage, "usage"), WIRE(error, "error"), WIRE(incompleteDetails, "incomplete_details"))
};

// One flat record for the differing events of a Responses stream. Type tells which event it is and
// so which other fields to expect: delta holds a piece of text, while response holds a whole
// response object.
struct OpenAIResponsesStreamEvent {
    std::optional<QString> type;
    std::optional<QString> delta;
    std::optional<OpenAIResponsesResponse> response;
    std::optional<OpenAIErrorResponse> error;
    MIREFELL_WIRE(OpenAIResponsesStreamEvent, WIRE(type, "type"), WIRE(delta, "delta"), WIRE(response, "response"),
                  WIRE(error, "error"))
};

namespace OpenAIResponsesAdapter {
// The parameter has the function's own name and hides it inside the body. The stream argument is
// separate because AIChatRequest is passed in unchanged.
OpenAIResponsesRequest request(const AIChatRequest& request, bool stream);
QString text(const OpenAIResponsesResponse& response);
// The pair has unnamed members, so callers rely on the order of the two counts.
std::pair<qint64, qint64> usage(const OpenAIResponsesResponse& response);
} // namespace OpenAIResponsesAdapter

} // namespace mirefell::ai
