/*
 * Describes the JSON that GeminiService exchanges with Gemini: it fills GeminiChatRequest and
 * reads the other top-level records from answers. Nearly every member is optional, so an absent
 * field can be told from a zero or an empty text, and the reading code picks its own fallback for
 * each. Contents, parts and the error record are shared between several bodies, so a change to one
 * of them affects requests and replies, or whole replies and streams, together.
 */
#pragma once

// The JSON bodies of Google's Gemini interface (v1beta): model-list pages, the generate-content
// request and reply, and the error bodies. Keys are the members' own lowerCamelCase names.

#include "services/ai/providers/WireRecord.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell::ai {

struct GeminiModelData {
    // Arrives with a leading "models/", which the service strips before it uses the name as a
    // model id.
    std::optional<QString> name;
    std::optional<QString> displayName;
    std::optional<QString> description;
    std::optional<qint64> inputTokenLimit;
    std::optional<qint64> outputTokenLimit;
    std::optional<QStringList> supportedGenerationMethods;
    MIREFELL_WIRE(GeminiModelData, WIRE(name, "name"), WIRE(displayName, "displayName"),
                  WIRE(description, "description"), WIRE(inputTokenLimit, "inputTokenLimit"),
                  WIRE(outputTokenLimit, "outputTokenLimit"),
                  WIRE(supportedGenerationMethods, "supportedGenerationMethods"))
};

struct GeminiModelsResponse {
    std::optional<std::vector<GeminiModelData>> models;
    // Names the page that follows. The service stops asking when it is absent or empty.
    std::optional<QString> nextPageToken;
    MIREFELL_WIRE(GeminiModelsResponse, WIRE(models, "models"), WIRE(nextPageToken, "nextPageToken"))
};

struct GeminiPart {
    // Empty for parts that hold something other than text, so a reader has to test it.
    std::optional<QString> text;
    MIREFELL_WIRE(GeminiPart, WIRE(text, "text"))
};

struct GeminiContent {
    // "user" or "model" in a conversation turn; left empty when the record serves as the system
    // instruction.
    std::optional<QString> role;
    std::optional<std::vector<GeminiPart>> parts;
    MIREFELL_WIRE(GeminiContent, WIRE(role, "role"), WIRE(parts, "parts"))
};

// Members left empty have no value of their own to send: the service fills in the output limit,
// and the temperature only for models that accept one.
struct GeminiGenerationConfig {
    std::optional<double> temperature;
    std::optional<qint64> maxOutputTokens;
    std::optional<double> topP;
    std::optional<qint64> topK;
    MIREFELL_WIRE(GeminiGenerationConfig, WIRE(temperature, "temperature"), WIRE(maxOutputTokens, "maxOutputTokens"),
                  WIRE(topP, "topP"), WIRE(topK, "topK"))
};

struct GeminiChatRequest {
    std::vector<GeminiContent> contents;
    std::optional<GeminiGenerationConfig> generationConfig;
    std::optional<GeminiContent> systemInstruction;
    MIREFELL_WIRE(GeminiChatRequest, WIRE(contents, "contents"), WIRE(generationConfig, "generationConfig"),
                  WIRE(systemInstruction, "systemInstruction"))
};

struct GeminiSafetyRating {
    std::optional<QString> category;
    std::optional<QString> probability;
    MIREFELL_WIRE(GeminiSafetyRating, WIRE(category, "category"), WIRE(probability, "probability"))
};

// One proposed answer. The content can be missing, for instance when generation was stopped before
// any text, and in a stream the finish reason marks the closing event.
struct GeminiCandidate {
    std::optional<GeminiContent> content;
    std::optional<QString> finishReason;
    std::optional<std::vector<GeminiSafetyRating>> safetyRatings;
    MIREFELL_WIRE(GeminiCandidate, WIRE(content, "content"), WIRE(finishReason, "finishReason"),
                  WIRE(safetyRatings, "safetyRatings"))
};

struct GeminiUsageMetadata {
    std::optional<qint64> promptTokenCount;
    std::optional<qint64> candidatesTokenCount;
    std::optional<qint64> totalTokenCount;
    MIREFELL_WIRE(GeminiUsageMetadata, WIRE(promptTokenCount, "promptTokenCount"),
                  WIRE(candidatesTokenCount, "candidatesTokenCount"), WIRE(totalTokenCount, "totalTokenCount"))
};

// The inner error object, which bodies carry under an "error" key. The code repeats an HTTP
// status, and the status is a word such as "NOT_FOUND".
struct GeminiErrorResponse {
    std::optional<qint64> code;
    std::optional<QString> message;
    std::optional<QString> status;
    MIREFELL_WIRE(GeminiErrorResponse, WIRE(code, "code"), WIRE(message, "message"), WIRE(status, "status"))
};

// Serves both as a whole reply and as one event of a stream. The error member exists because a
// failure can also arrive in the body of a 200 answer.
struct GeminiResponse {
    std::optional<std::vector<GeminiCandidate>> candidates;
    std::optional<GeminiUsageMetadata> usageMetadata;
    std::optional<GeminiErrorResponse> error;
    MIREFELL_WIRE(GeminiResponse, WIRE(candidates, "candidates"), WIRE(usageMetadata, "usageMetadata"),
                  WIRE(error, "error"))
};

// The wrapper around an error for answers that hold nothing else, used for the bodies of refused
// requests.
struct GeminiStandaloneError {
    std::optional<GeminiErrorResponse> error;
    MIREFELL_WIRE(GeminiStandaloneError, WIRE(error, "error"))
};

} // namespace mirefell::ai
