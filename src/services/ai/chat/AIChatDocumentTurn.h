#pragma once

// One document chat turn (a turn about the open book, or the home chat's writing turn): the
// values it started with and the steps that run it. The on-device model answers when preferred
// and available, else the configured provider through a backend of its own; nothing is written
// to the chat until the reply is whole. It holds the chat through its id while it runs, checks
// that it still does after every wait and drops its work silently otherwise.

#include "services/ai/chat/AIChatTurnHost.h"
#include "services/ai/chat/AIChatTurnTypes.h"

#include <qcoro/qcorotask.h>

namespace mirefell {
class ChatMessage;
} // namespace mirefell

namespace mirefell::ai {

class AIChatDocumentTurn {
public:
    // `source` is the draft the turn attaches; `extractionPrompt` makes it an extraction turn,
    // which sends that prompt instead of the author's text. True when the reply was saved.
    // `taskInstruction` (a quick action's task) goes into the request's system prompt only.
    static QCoro::Task<bool> send(AIChatTurnHost& r, QString text, std::optional<QString> source,
                                  bool inputContainsManuscript, std::optional<QString> extractionPrompt,
                                  std::optional<QString> taskInstruction = std::nullopt);

    explicit AIChatDocumentTurn(AIChatTurnHost& host) : r(host) {}

    QUuid id;
    AIChatTurnHost::Turn handle;
    QString text;
    std::optional<QString> source;
    bool inputContainsManuscript = false;
    std::optional<QString> extractionPrompt;
    std::optional<QString> taskInstruction;
    std::optional<QString> documentId;
    ChatSession* session = nullptr;
    QString sessionId;
    bool prefersOnDevice = false;
    std::optional<ConfiguredChatTarget> target;
    std::optional<QString> draftFingerprint;
    bool attachSwitch = false;
    std::optional<QString> grounding;
    std::optional<QString> summary;
    bool attachSource = false;
    std::vector<ChatMessage*> history;
    AISettings* settings = nullptr;
    std::optional<QString> onDeviceReason;
    bool extraction() const { return extractionPrompt.has_value(); }

private:
    bool owns() const;
    QCoro::Task<bool> run();
    QCoro::Task<bool> complete(QString replyText, TokenUsage usage, QString modelName, bool manuscriptFlag,
                               QString finishReason);
    void fail(const std::exception_ptr& failure);
    QString systemPrompt(const std::optional<QString>& manuscriptSection) const;
    std::vector<ChatMessageData> chatMessages(const QString& prompt, const std::vector<ChatMessage*>& history) const;

    AIChatTurnHost& r;
};

} // namespace mirefell::ai
