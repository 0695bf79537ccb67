// The AI chat driven like an author would, with real input events under Xvfb against the built
// program and a local server speaking the streamed chat format: the panel by its shortcut, a
// question answered, the chat moved to its own window and that window widened by hand, quitting,
// and after a restart the window at the dragged width continuing the same conversation.

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/StoreFile.h"
#include "support/XvfbDesktop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>

using namespace mirefell;

using test::Desktop;
using test::VirtualDisplay;

namespace ai_chat_end_to_end_tests {

QByteArray endToEndDelta(const QString& content)
{
    const QJsonObject choice{{QStringLiteral("delta"), QJsonObject{{QStringLiteral("content"), content}}}};
    return "data: " + QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson(QJsonDocument::Compact)
        + "\n\n";
}

class AIChatEndToEnd : public ::testing::Test {
protected:
    Desktop desk;
    VirtualDisplay x;
    test::IsolatedAppHome app;
    test::LocalHttpServer server;
    QString reply = QStringLiteral("Fog over the marsh.");

    void SetUp() override
    {
        ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
        ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
        desk.display = x.display;
        app.writeSettings(R"({"hasCompletedOnboarding": true, "hasCompletedAISetup": true, "editorMode": "continuous"})");
        app.env.insert(QStringLiteral("DISPLAY"), x.display);
        app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(R"({"data":[{"id":"local-model"}]})"));
        server.setFallback([this](const test::RecordedRequest& request) {
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (!(body.is_object() && body.value("stream", false))) {
                const QJsonObject choice{
                    {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                            {QStringLiteral("content"), QStringLiteral("writing")}}},
                    {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
                return test::ScriptedResponse::json(
                    QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}}).toJson());
            }
            return test::ScriptedResponse::events({endToEndDelta(reply.left(4)), endToEndDelta(reply.mid(4)), "data: [DONE]\n\n"}, 5);
        });

        // The library's store, with the AI set to the local server, as the AI settings leave it.
        const QString folder = app.home + QStringLiteral("/.local/share/com.korvath.Lorvane");
        QDir().mkpath(folder);
        auto container = test::openModelStore(folder + QStringLiteral("/default.store"));
        ASSERT_TRUE(container);
        auto* ai = container->mainContext().create<AISettings>();
        ai->setProvider(AIProviderType::openAICompatibleLocal);
        ai->openAICompatibleLocalEndpoint = server.baseAddress();
        ai->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        ai->autoGenerateTitles = false;
        ASSERT_TRUE(container->mainContext().save());
    }

    bool startAtHome(QProcess& program)
    {
        app.start(program);
        return program.waitForStarted(10000) && desk.waitForWindow(QStringLiteral("^Home$"), 90000);
    }
    void quitWithKeys(QProcess& program, const QString& mainWindow)
    {
        desk.focus(mainWindow);
        desk.key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(test::pumpUntil([&] { return program.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }
    int windowWidth(const QString& window) const
    {
        const QString geometry = desk.run({QStringLiteral("getwindowgeometry"), window});
        const auto match = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    QByteArray settingsText() const
    {
        QFile file(app.home + QStringLiteral("/.config/com.korvath.Lorvane/settings.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace ai_chat_end_to_end_tests

using namespace ai_chat_end_to_end_tests;

TEST_F(AIChatEndToEnd, AChatMovesToItsWindowAndComesBackAtTheDraggedWidthAfterARestart)
{
    const QString chatTitle = QStringLiteral("^AI Assistant$");
    QProcess first;
    ASSERT_TRUE(startAtHome(first)) << first.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));

    // The panel by its shortcut; its message field takes the typing, Return sends.
    desk.key(QStringLiteral("ctrl+alt+k"));
    // The panel reports that it has appeared once its message field has the focus.
    ASSERT_TRUE(test::pumpUntil([&] { return first.peek(first.bytesAvailable()).contains("ai-panel appear configured"); }, 20000))
        << first.readAll().toStdString();
    desk.type(QStringLiteral("Describe the marsh"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Fog over the marsh.").isEmpty(); }, 20000))
        << first.readAll().toStdString();
    desk.snapshot(QStringLiteral("ai-panel-reply"));

    // Popped out: the chat window; the author widens it by hand.
    desk.key(QStringLiteral("ctrl+shift+k"));
    ASSERT_TRUE(desk.waitForWindow(chatTitle)) << first.readAll().toStdString();
    const QString chatWindow = desk.windowNamed(chatTitle);
    // The window has taken its place once the window manager hands it the focus.
    ASSERT_TRUE(test::pumpUntil([&] { return desk.run({QStringLiteral("getwindowfocus")}) == chatWindow; }, 10000));
    desk.run({QStringLiteral("windowsize"), chatWindow, QStringLiteral("560"), QStringLiteral("700")});
    ASSERT_TRUE(test::pumpUntil([&] { return windowWidth(chatWindow) == 560; }, 5000));
    // The drag ends after 300 ms without another resize; its width is written then.
    ASSERT_TRUE(test::pumpUntil([&] { return settingsText().contains("\"aiChatWindowWidth\""); }, 5000))
        << settingsText().toStdString();
    desk.snapshot(QStringLiteral("ai-chat-window"));
    ASSERT_NO_FATAL_FAILURE(quitWithKeys(first, window));
    EXPECT_TRUE(settingsText().contains("\"aiChatWindowWidth\"")) << settingsText().toStdString();

    // Started again: the chat window opens at the dragged width on the same conversation, and
    // a second question joins it.
    QProcess second;
    ASSERT_TRUE(startAtHome(second)) << second.readAll().toStdString();
    const QString window2 = desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.key(QStringLiteral("ctrl+shift+k"));
    ASSERT_TRUE(desk.waitForWindow(chatTitle)) << second.readAll().toStdString();
    const QString chatWindow2 = desk.windowNamed(chatTitle);
    ASSERT_TRUE(test::pumpUntil([&] { return windowWidth(chatWindow2) == 560; }, 5000)) << windowWidth(chatWindow2);
    desk.focus(chatWindow2);
    reply = QStringLiteral("The tide turns at dusk.");
    desk.type(QStringLiteral("And the tide?"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("The tide turns at dusk.").isEmpty(); }, 20000))
        << second.readAll().toStdString();
    desk.snapshot(QStringLiteral("ai-chat-window-restarted"));
    ASSERT_NO_FATAL_FAILURE(quitWithKeys(second, window2));

    // One conversation holds both questions and both answers.
    auto store = test::openModelStore(app.home + QStringLiteral("/.local/share/com.korvath.Lorvane/default.store"));
    ASSERT_TRUE(store);
    const auto sessions = store->mainContext().fetch<ChatSession>();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    QStringList contents;
    for (ChatMessage* message : sessions->front()->sortedMessages())
        contents << message->content();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("Describe the marsh"), QStringLiteral("Fog over the marsh."),
                                     QStringLiteral("And the tide?"), QStringLiteral("The tide turns at dusk.")}));
}
