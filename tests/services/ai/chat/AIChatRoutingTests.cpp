// Who answers a chat's turn, on its own: the label that names it for each preference, the
// notice that a turn leaves the device, and a failed request that names the server it went to.

#include "services/ai/AIChatPartsSupport.h"

#include "services/ai/chat/AIChatRouting.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/chat/ChatModelChoice.h"

using namespace mirefell;
using namespace mirefell::ai;

namespace mirefell::test::chat_parts {
namespace {

// Members are built in declaration order, which matters here: the manager comes before the model
// choice that refers to it, and both come before the routing that takes them.
class RoutingTest : public ChatPartsTest {
protected:
    // Availability is a lambda that reads the fixture's flag on every call. A test can therefore
    // flip the flag after the routing has been built and see the change at once.
    OnDeviceChatClient onDevice()
    {
        OnDeviceChatClient client;
        client.isAvailable = [this] { return onDeviceAvailable; };
        return client;
    }

    bool onDeviceAvailable = true;
    AIServiceManager manager{AppVariant::direct};
    ChatModelChoice models{manager};
    AIChatRouting routing{sessions, manager, onDevice(), models};
};

TEST_F(RoutingTest, TheLabelNamesWhoAnswersTheNextTurn)
{
    const QString onDeviceName = onDeviceModelName();
    settings->openAICompatibleLocalEndpoint = QStringLiteral("http://127.0.0.1:1234");
    struct Case {
        const char* name;
        bool preferConfigured;
        bool available;
        bool seriesQuotes;
        QString model; // empty: none chosen
        QString label;
    } cases[] = {
        {"on-device preferred", false, true, false, QStringLiteral("local-model"), onDeviceName + " · On This Device"},
        {"configured preferred", true, true, false, QStringLiteral("local-model"), "OpenAI-Compatible Local Server · local-model"},
        {"on-device missing", false, false, false, QStringLiteral("local-model"), "OpenAI-Compatible Local Server · local-model"},
        {"no model chosen", true, true, false, QString(), "Choose an AI model in Settings"},
        {"series quotes", true, false, true, QStringLiteral("local-model"), onDeviceName + " unavailable"},
    };
    // The series is set for all five rows, so only the quote lookup flag sets the last row apart:
    // a series chat without it still follows the usual preference.
    sessions.setCurrentSeriesId(QStringLiteral("S-1"));
    for (const Case& c : cases) {
        settings->preferConfiguredChatProvider = c.preferConfigured;
        settings->setModel(c.model, AIProviderType::openAICompatibleLocal);
        onDeviceAvailable = c.available;
        // With the lookup on, the label stays with the on-device model even though a configured
        // server is preferred and has a model. It reports that model as unavailable instead of
        // falling back to the server.
        routing.setSeriesQuoteLookup(c.seriesQuotes);
        EXPECT_EQ(routing.chatProviderLabel(), c.label) << c.name;
        // True for the first row only, where the device is both preferred and available.
        EXPECT_EQ(routing.answersOnDevice(), !c.preferConfigured && c.available) << c.name;
    }
    // The turn in progress names its own.
    routing.setActiveLabel(QStringLiteral("Anthropic · claude"));
    // The last row left the on-device model unavailable, so this text can only come from the
    // active label.
    EXPECT_EQ(routing.chatProviderLabel(), "Anthropic · claude");
}

TEST_F(RoutingTest, ATurnLeavingTheDeviceIsAnnounced)
{
    ConfiguredChatTarget cloud{AIProviderType::anthropic, QStringLiteral("claude"), QString()};
    routing.showConfiguredChatNotice(cloud, std::nullopt, false); // nothing leaves but the question
    EXPECT_FALSE(routing.notice());
    routing.showConfiguredChatNotice(cloud, QStringLiteral("The on-device model is busy."), true);
    ASSERT_TRUE(routing.notice());
    EXPECT_EQ(routing.notice()->destination, "Anthropic (Claude)");
    // The given reason comes first and the sentence about manuscript context is appended to it.
    EXPECT_EQ(routing.notice()->message(), "The on-device model is busy. This request includes manuscript context.");
    // Dismissal goes by id, so a late dismissal of an earlier notice cannot close the one now
    // showing.
    routing.dismissNotice(QUuid::createUuid()); // another notice's id leaves this one
    EXPECT_TRUE(routing.notice());
    routing.dismissNotice(routing.notice()->id);
    EXPECT_FALSE(routing.notice());
}

} // namespace
} // namespace mirefell::test::chat_parts
