#pragma once
// The chat tasks answered by the on-device model: each runs one request in a session of its
// own (nothing of a conversation is kept), after checking that its input fits the model's
// context, counted in tokens where the model counts them and else estimated from UTF-8 bytes
// against 4,096 tokens. Replies come back as provider replies do, with zero tokens and the
// request's model name.

#include "services/ai/series/OnDeviceChatClient.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/series/SeriesOpeningQuestion.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace mirefell {

class GenerationSchema;
class OnDeviceModel;

namespace SeriesOnDeviceChat {

// "On-Device Model": the model name requests answered on the device carry, and so their replies.
QString modelName();
inline constexpr int conservativeContextTokens = 4096;
inline constexpr int fitReserveTokens = 128;
inline constexpr int schemaAllowanceTokens = 768;

bool isAvailable();
// capacity >= input + output + 128.
bool fits(qint64 inputTokens, qint64 outputTokens, qint64 capacity);
// Non-ASCII bytes count one token each, ASCII bytes half a token (rounded up).
qint64 estimatedTokens(const QString& fallbackText);
// Throws OnDeviceChatError::overflow when the input cannot fit; a failing token count is passed on.
QCoro::Task<void> preflight(OnDeviceModel& model, QString instructions, QString prompt, QString fallbackInput,
                            qint64 output, std::optional<GenerationSchema> schema);
// Every message after the first as "User: ..." or "Assistant: ...", joined by blank lines.
QString transcript(const std::vector<ai::ChatMessageData>& messages);

// "library" or "writing".
QCoro::Task<ai::AIChatResponse> classifyChatTask(ai::AIChatRequest request);
// Whether a series turn needs a manuscript search; AIServiceError::invalidResponse when the
// model cannot be asked.
QCoro::Task<bool> shouldSearch(std::vector<ai::ChatMessageData> messages);
QCoro::Task<ai::AIChatResponse> converse(ai::AIChatRequest request);
// Which book an opening question means and what it wants; `titles` in reading order.
QCoro::Task<ai::SeriesOpeningIntent> interpretOpening(QString question, QStringList titles);
// The titles as a compact JSON array, "/" written as "\/".
QString titlesJson(const QStringList& titles);

// A grounded series answer: claims generated into a declared structure and written out as the
// answer JSON a provider is asked for.
QCoro::Task<ai::AIChatResponse> answer(ai::AIChatRequest request);

// A turn of the library assistant: a short answer and the requested actions generated into a
// declared structure, written out as the answer followed by the "<library_actions>" block that
// the library chat reads from any provider's reply.
QCoro::Task<ai::AIChatResponse> converseLibrary(ai::AIChatRequest request);
// Appended to the library instructions for the declared reply.
const QString& libraryInstructionAddition();
// The block's JSON array for the generated actions: "kind" always, the texts only when given
// and not empty, "position" whenever given; compact, "/" written as "\/".
QString libraryActionsJson(const json::Json& actions);

// The client's routing: the library routing question, the library conversation, else the
// grounded answer or the conversation as `groundedAnswer` asks.
QCoro::Task<ai::AIChatResponse> route(ai::AIChatRequest request, bool groundedAnswer);

} // namespace SeriesOnDeviceChat

} // namespace mirefell
