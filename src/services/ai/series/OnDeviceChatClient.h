#pragma once

// The assistant's way to the platform's on-device language model, and its failures. Apart from
// the chat's other turn values so that the series answers, which run on that model, need not
// know the chat.

#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/series/SeriesOpeningQuestion.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace mirefell {

// Failures of the platform's on-device language model.
class OnDeviceChatError final : public ai::AIError {
public:
    enum class Kind { overflow, unavailable };
    explicit OnDeviceChatError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
};

// The assistant's way to the on-device model: the standard client routes each request to its
// on-device chat task (SeriesOnDeviceChat::route); tests hand in their own.
struct OnDeviceChatClient {
    // The availability the last look found; cheap, for readers that must answer at once.
    std::function<bool()> isAvailable;
    // Looks again (a server started since is found); asked only while the last look found the
    // model unavailable. Absent when the client's availability never changes.
    std::function<QCoro::Task<void>()> refreshAvailability;
    // The request and whether a grounded series answer is wanted; may throw.
    std::function<QCoro::Task<ai::AIChatResponse>(ai::AIChatRequest, bool)> respond;
    // What a free request about a book's opening asks for (the question, the titles in reading
    // order); absent when the client cannot tell. May throw.
    std::function<QCoro::Task<ai::SeriesOpeningIntent>(QString, QStringList)> interpretOpening;

    static OnDeviceChatClient system();
};

} // namespace mirefell
