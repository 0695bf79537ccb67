#pragma once

// The AI settings page and the setup wizard against a real store file, an in-memory keyring
// (unless a test swaps in the system one), and local servers: one speaking the Ollama and the
// OpenAI-compatible formats, one standing in for the cloud providers. Nothing leaves 127.0.0.1.

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/Settings.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AnthropicService.h"
#include "services/ai/providers/AppVariant.h"
#include "services/ai/providers/GeminiService.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/OpenAIService.h"
#include "support/LocalHttpServer.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"
#include "viewmodels/AISetupSession.h"
#include "viewmodels/OnboardingManager.h"

#include "theme/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace mirefell::test {

inline const QByteArray threeModels = R"({"data":[{"id":"alpha"},{"id":"beta"},{"id":"gamma"}]})";
inline const QByteArray plainReply = R"({"choices":[{"message":{"content":"OK"},"finish_reason":"stop"}]})";
inline const QByteArray twoOllamaModels = R"({"models":[{"name":"llama3.2:latest"},{"name":"mistral:7b"}]})";
inline const QByteArray ollamaReply =
    "{\"model\":\"x\",\"message\":{\"role\":\"assistant\",\"content\":\"OK\"},\"done\":true}\n";

// An address on this machine where nothing listens.
inline QString refusedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Replaces what the author typed in a field with `text`, as the keyboard does; Return ends it.
inline void typeInto(QLineEdit* field, const QString& text, bool pressReturn = true)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, char(c.unicode()));
        else // a character no key of the test keyboard has, such as the mask's bullet
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    if (pressReturn)
        QTest::keyClick(field, Qt::Key_Return);
}

// With MIREFELL_SCREENSHOTS set to a folder, the widget as it stands is saved there in the
// light and the dark appearance (NAME-light.png, NAME-dark.png), for looking at the screens.
inline void shootIfAsked(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("MIREFELL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QPalette before = QApplication::palette();
    for (const auto& [scheme, suffix] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        widget->grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + QLatin1String(suffix) + QStringLiteral(".png"));
    }
    QApplication::setPalette(before);
    QApplication::processEvents();
}

class AISetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defaults = Settings::inMemory();
        cache = std::make_unique<ai::ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        ai::ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);
        onboarding = std::make_unique<OnboardingManager>(*defaults);
        storePath = folder.path() + QStringLiteral("/ai-setup.store");
        server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(threeModels));
        server.route(QStringLiteral("/v1/chat/completions"), ScriptedResponse::json(plainReply));
        server.route(QStringLiteral("/api/tags"), ScriptedResponse::json(twoOllamaModels));
        server.route(QStringLiteral("/api/chat"), ScriptedResponse::events({ollamaReply}, 0, "application/x-ndjson"));
        openStore();
    }

    void TearDown() override
    {
        container.reset();
        connectivity.reset();
        manager.reset();
        ai::ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
    }

    // The store and the provider layer as the application has them after a start.
    void openStore()
    {
        container = openModelStore(storePath);
        ASSERT_TRUE(container);
        context = &container->mainContext();
        manager = std::make_unique<ai::AIServiceManager>(ai::AppVariant::direct);
        manager->setOpenAIService(ai::OpenAIService::create(cloud.url(QStringLiteral("/v1"))));
        manager->setAnthropicService(ai::AnthropicService::create(cloud.url(QStringLiteral("/v1"))));
        manager->setGeminiService(ai::GeminiService::create(cloud.url(QStringLiteral("/v1beta"))));
        connectivity = std::make_unique<ai::AIConnectivityManager>(*manager, ai::AIConnectivityManager::KeyLookup{}, false);
    }

    // Everything the screens held is gone; the store file is opened afresh.
    void restart()
    {
        connectivity.reset();
        manager.reset();
        container.reset();
        cache->invalidateAll();
        openStore();
    }

    AISetupDependencies dependencies() const { return {context, manager.get(), connectivity.get()}; }

    AISettings* record() const
    {
        auto stored = AISettings::stored(*context);
        return stored ? *stored : nullptr;
    }

    // A fresh read of the record from the file, as another program would see it.
    QByteArray storeBytes() const
    {
        QByteArray bytes;
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(storePath + suffix);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }

public:
    TemporaryDataFolder folder;
    LocalHttpServer server;
    LocalHttpServer cloud;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ai::ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<OnboardingManager> onboarding;
    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    store::ModelContext* context = nullptr;
    std::unique_ptr<ai::AIServiceManager> manager;
    std::unique_ptr<ai::AIConnectivityManager> connectivity;
};

} // namespace mirefell::test
