// The application sets up its shared on-device model from the settings at start: the chosen
// local server is asked for its models (and nothing else) before anyone proofreads.

#include "platform/preferences/OnDeviceModelPreferences.h"
#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/TestFolders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

namespace {

// Builds the settings as JSON text. The three model keys come from the preference objects, so a
// renamed key can't leave this test writing an old one.
QByteArray onDeviceSettings(const QString& endpoint)
{
    QJsonObject settings{{"hasCompletedOnboarding", true}};
    settings.insert(OnDeviceModelPreferences::server.key(), "ollama");
    settings.insert(OnDeviceModelPreferences::endpoint.key(), endpoint);
    settings.insert(OnDeviceModelPreferences::model.key(), "mistral");
    return QJsonDocument(settings).toJson();
}

// Sends SIGTERM by process id, then waits up to 15 seconds, so the application normally ends
// before the caller's server and home folder are destroyed.
void endProcess(QProcess& process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    process.waitForFinished(15000);
}

TEST(OnDeviceModelStartup, TheChosenLocalServerIsProbedAtStart)
{
    // The server comes first because the settings need its address, and the settings are written
    // before the start that reads them.
    test::LocalHttpServer server;
    server.route("/api/tags", test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
    test::IsolatedAppHome app;
    app.writeSettings(onDeviceSettings(server.baseAddress()));
    QProcess process;
    app.start(process);
    ASSERT_TRUE(process.waitForStarted(10000));
    // An expectation rather than an assertion, so a probe that never comes within 30 seconds still
    // reaches endProcess below.
    EXPECT_TRUE(test::pumpUntil([&] { return server.requestCount("/api/tags") > 0; }, 30000))
        << process.readAll().toStdString();
    EXPECT_EQ(server.requestCount("/api/chat"), 0);
    endProcess(process);
}

} // namespace
