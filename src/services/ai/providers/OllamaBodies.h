/*
 * Records that pair C++ fields with the JSON keys of an Ollama server, so bodies are written and
 * read without hand-built JSON. OllamaService encodes an OllamaChatRequest for api/chat, reads
 * OllamaTagsResponse from api/tags and OllamaChatResponse from the chat answer. One reply type
 * serves both a whole answer and a single streamed line, so its fields other than done are
 * optional and the readers supply the fallbacks.
 */
#pragma once

// The JSON bodies of an Ollama server: installed models, the chat request and its reply (a whole
// reply, or one object per line of a streamed one).

#include "services/ai/providers/WireRecord.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell::ai {

struct OllamaModelDetails {
    std::optional<QString> format;
    std::optional<QString> family;
    std::optional<QStringList> families;
    std::optional<QString> parameterSize;
    std::optional<QString> quantizationLevel;
    MIREFELL_WIRE(OllamaModelDetails, WIRE(format, "format"), WIRE(family, "family"), WIRE(families, "families"),
                  WIRE(parameterSize, "parameter_size"), WIRE(quantizationLevel, "quantization_level"))
};

struct OllamaModel {
    QString name;
    std::optional<QString> modifiedAt;
    // An absent size is read as 0 by summarizeLocally, which then does not count the model as
    // local.
    std::optional<qint64> size;
    std::optional<QString> digest;
    std::optional<OllamaModelDetails> details;
    // The presence of either this or remoteModel is enough to keep the model out of local
    // summaries, whatever its size.
    std::optional<QString> remoteHost;
    std::optional<QString> remoteModel;
    MIREFELL_WIRE(OllamaModel, WIRE(name, "name"), WIRE(modifiedAt, "modified_at"), WIRE(size, "size"),
                  WIRE(digest, "digest"), WIRE(details, "details"), WIRE(remoteHost, "remote_host"),
                  WIRE(remoteModel, "remote_model"))
};

struct OllamaTagsResponse {
    std::vector<OllamaModel> models;
    MIREFELL_WIRE(OllamaTagsResponse, WIRE(models, "models"))
};

struct OllamaChatMessage {
    QString role;
    QString content;
    MIREFELL_WIRE(OllamaChatMessage, WIRE(role, "role"), WIRE(content, "content"))
};

struct OllamaOptions {
    std::optional<double> temperature;
    // chatBody fills this from the request's maxTokens and numCtx from its contextTokens.
    std::optional<qint64> numPredict;
    std::optional<qint64> numCtx;
    MIREFELL_WIRE(OllamaOptions, WIRE(temperature, "temperature"), WIRE(numPredict, "num_predict"),
                  WIRE(numCtx, "num_ctx"))
};

struct OllamaChatRequest {
    QString model;
    std::vector<OllamaChatMessage> messages;
    bool stream = false;
    std::optional<OllamaOptions> options;
    // think, truncate and shift stay unset for an ordinary chat; chatBody sets all three to false
    // for a bounded one.
    std::optional<bool> think;
    std::optional<bool> truncate;
    std::optional<bool> shift;
    MIREFELL_WIRE(OllamaChatRequest, WIRE(model, "model"), WIRE(messages, "messages"), WIRE(stream, "stream"),
                  WIRE(options, "options"), WIRE(think, "think"), WIRE(truncate, "truncate"), WIRE(shift, "shift"))
};

struct OllamaChatResponse {
    std::optional<QString> model;
    std::optional<QString> createdAt;
    std::optional<OllamaChatMessage> message;
    bool done = false;
    // The value "length" makes summarizeLocally reject the reply as incomplete.
    std::optional<QString> doneReason;
    std::optional<qint64> totalDuration;
    std::optional<qint64> loadDuration;
    // Reported together with evalCount as the token usage; an absent count becomes 0.
    std::optional<qint64> promptEvalCount;
    std::optional<qint64> promptEvalDuration;
    std::optional<qint64> evalCount;
    std::optional<qint64> evalDuration;
    MIREFELL_WIRE(OllamaChatResponse, WIRE(model, "model"), WIRE(createdAt, "created_at"), WIRE(message, "message"),
                  WIRE(done, "done"), WIRE(doneReason, "done_reason"), WIRE(totalDuration, "total_duration"),
                  WIRE(loadDuration, "load_duration"), WIRE(promptEvalCount, "prompt_eval_count"),
                  WIRE(promptEvalDuration, "prompt_eval_duration"), WIRE(evalCount, "eval_count"),
                  WIRE(evalDuration, "eval_duration"))
};

} // namespace mirefell::ai
