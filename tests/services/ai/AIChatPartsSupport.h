#pragma once

// The parts of a chat on their own, against a real store file: the settings record, the chats
// of a surface, and chats with messages made to measure.

#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/chat/ChatSessionSelection.h"
#include "support/StoreFile.h"
#include "support/ChatRecords.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace mirefell::test::chat_parts {

using namespace mirefell::ai;

class ChatPartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetRememberedChats();
        container = openModelStore(folder.path() + QStringLiteral("/chats.store"));
        ASSERT_TRUE(container);
        context = &container->mainContext();
        settings = context->create<AISettings>();
        settings->setProvider(AIProviderType::openAICompatibleLocal);
        settings->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        ASSERT_TRUE(context->save());
        sessions.setStore(context, settings);
    }
    void TearDown() override { forgetRememberedChats(); }

    // The chat each pool remembers lives in the shared settings; no other test may see it.
    static void forgetRememberedChats()
    {
        ChatSessionSelectionStore::setDashboardSessionID(std::nullopt);
        ChatSessionSelectionStore::setCurrentSessionID(std::nullopt);
        ChatSessionSelectionStore::setCurrentSessionBySeries({});
    }

    // A chat last touched `minutesAgo` minutes ago, in the pool the scope fields name.
    ChatSession* addSession(const QString& title, int minutesAgo, std::optional<QString> dashboardScope = std::nullopt,
                            std::optional<QString> seriesID = std::nullopt)
    {
        return test::addChatSession(*context, title, minutesAgo, std::move(dashboardScope), std::move(seriesID));
    }

    ChatMessage* addMessage(ChatSession* session, MessageRole role, const QString& content, int secondsAfter)
    {
        return test::addChatMessage(*context, session, role, content, secondsAfter);
    }

    TemporaryDataFolder folder;
    std::unique_ptr<store::ModelContainer> container;
    store::ModelContext* context = nullptr;
    AISettings* settings = nullptr;
    AIChatSessions sessions;
};

} // namespace mirefell::test::chat_parts
