#pragma once

// One library turn of a chat (AIChatTurnRunner::inferLibraryTask and sendLibraryMessage): the
// values it started with and the steps that run it. The routing turn asks a model whether the
// author's message asks the application to act on the library; the library turn answers a
// library request with proposed actions that the author reviews. Either holds the chat through
// its id while it runs, checks that it still does after every wait and drops its work silently
// otherwise.

#include "services/ai/chat/AIChatTurnHost.h"
#include "services/ai/chat/AIChatTurnTypes.h"
#include "services/ai/actions/LibraryActionSnapshot.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace mirefell {
class ChatMessage;
} // namespace mirefell

namespace mirefell::ai {

class AIChatLibraryTurn {
public:
    // Whether `text` asks to act on the library (true) or to write (false); none when the turn
    // did not decide (refused, failed, or it lost the chat).
    static QCoro::Task<std::optional<bool>> inferTask(AIChatTurnHost& r, QString text);
    // True when the request and its reply (with the actions proposed) were saved in the chat.
    static QCoro::Task<bool> send(AIChatTurnHost& r, QString text, LibraryActionSnapshot library);

    explicit AIChatLibraryTurn(AIChatTurnHost& host) : r(host) {}

    QUuid id;
    AIChatTurnHost::Turn handle;
    ChatSession* session = nullptr;
    QString sessionId;
    bool prefersOnDevice = false;
    std::optional<ConfiguredChatTarget> target;
    AISettings* settings = nullptr;
    QString message;

private:
    // Ends a turn that lost the chat or was refused on the way; nothing more is reported.
    struct EndTurn;
    // What the on-device model made of a request when the author prefers it: its reply, or why
    // there is none (unavailable, or its failure). Neither when the author does not prefer it.
    struct OnDeviceAnswer {
        std::optional<AIChatResponse> response;
        std::optional<QString> reason;
    };

    bool owns() const;
    // `request` is made only when the model is asked; `label` names it while it answers.
    QCoro::Task<OnDeviceAnswer> askOnDevice(std::function<AIChatRequest()> request, std::optional<QString> label);
    // Waits for a model listing under way, then ends the turn (EndTurn) when it lost the chat,
    // or, with `missing` as the chat's error, when no configured provider can take it.
    QCoro::Task<void> requireProvider(QString missing);
    void end(bool clearContent);
    QCoro::Task<bool> route(QString userPrompt, std::shared_ptr<std::optional<bool>> answer);
    QCoro::Task<bool> propose(std::vector<ChatMessage*> history, LibraryActionSnapshot library);

    AIChatTurnHost& r;
};

} // namespace mirefell::ai
