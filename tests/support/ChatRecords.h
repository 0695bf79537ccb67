#pragma once

// Chats and messages made to measure in a store, for the tests of the chat's parts and of the
// assistant's view model.

#include "models/ai/AIProviderType.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContext.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace mirefell::test {

// A chat last touched `minutesAgo` minutes ago, in the pool the scope fields name.
inline ChatSession* addChatSession(store::ModelContext& context, const QString& title, int minutesAgo,
                                   std::optional<QString> dashboardScope = std::nullopt,
                                   std::optional<QString> seriesID = std::nullopt)
{
    auto* s = context.create<ChatSession>(title, AIProviderType::openAICompatibleLocal, QStringLiteral("local-model"));
    s->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    s->dashboardScope = dashboardScope;
    s->manuscriptSeriesID = seriesID;
    return s;
}

// A message of `session` sent `secondsAfter` seconds after a fixed morning.
inline ChatMessage* addChatMessage(store::ModelContext& context, ChatSession* session, MessageRole role,
                                   const QString& content, int secondsAfter)
{
    auto* m = context.create<ChatMessage>(role, content);
    m->timestamp = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC).addSecs(secondsAfter);
    session->appendMessage(m);
    return m;
}

} // namespace mirefell::test
