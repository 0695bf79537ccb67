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
    bool owns() const;
    void end(bool clearContent);
    QCoro::Task<bool> route(QString userPrompt, std::shared_ptr<std::optional<bool>> answer);
    QCoro::Task<bool> propose(std::vector<ChatMessage*> history, LibraryActionSnapshot library);

    AIChatTurnHost& r;
};

} // namespace mirefell::ai
