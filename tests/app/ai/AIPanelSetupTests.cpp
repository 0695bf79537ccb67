// The AI panel and the guided setup through the window the application builds, against a local
// server that speaks the OpenAI-compatible format: the setup comes first until it is completed,
// even with a provider already set up in Settings > AI; "Finish" leads on to the panel the author asked for (and
// "Skip Setup" does not); and a model the settings picked by themselves is never called "no
// longer offered" after Refresh, while one the author chose still is.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/Settings.h"
#include "platform/keychain/KeychainService.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/ModelCache.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/ai/AIPanelColumn.h"
#include "views/ai/AISetupWizardView.h"
#include "views/main/MainShellView.h"
#include "views/settings/AISettingsView.h"
#include "views/settings/SettingsContainerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::ai::ModelCache;

namespace ai_panel_setup_tests {

QByteArray modelList(std::initializer_list<const char*> ids)
{
    QByteArray body = R"({"data":[)";
    bool first = true;
    for (const char* id : ids) {
        body += (first ? "" : ",") + QByteArray(R"({"id":")") + id + R"("})";
        first = false;
    }
    return body + "]}";
}

class AIPanelSetupTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        // Onboarding done, the AI setup neither finished nor skipped: the setup is due.
        OnboardingManager::shared().resetOnboarding();
        OnboardingManager::shared().completeOnboarding();
        defaults = Settings::inMemory();
        cache = std::make_unique<ModelCache>(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
        ModelCache::setShared(cache.get());
        secrets = std::make_shared<InMemorySecretStore>();
        KeychainService::setSharedStore(secrets);
        server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(modelList({"local-model"})));
        server.route(QStringLiteral("/v1/chat/completions"),
                     test::ScriptedResponse::json(
                         R"({"choices":[{"message":{"role":"assistant","content":"OK"},"finish_reason":"stop"}]})"));
        library = std::make_unique<DocumentManager>(libraryOptions());
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
    }
    void TearDown() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<SettingsContainerView*>(top))
                top->close();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModelCache::setShared(nullptr);
        KeychainService::setSharedStore(nullptr);
        OnboardingManager::shared().completeOnboarding();
        OnboardingManager::shared().completeAISetup();
    }

    // The stored AI settings: the local server's address, and `model` when one is chosen.
    void storeSettings(const std::optional<QString>& model)
    {
        auto* ai = container->mainContext().create<AISettings>();
        ai->setProvider(AIProviderType::openAICompatibleLocal);
        ai->openAICompatibleLocalEndpoint = server.baseAddress();
        if (model)
            ai->setModel(*model, AIProviderType::openAICompatibleLocal);
        ai->autoGenerateTitles = false;
        ASSERT_TRUE(container->mainContext().save());
    }
    void openWindow()
    {
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1400, 900);
        window().show();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    MainWindow& window() { return shell->window(); }
    AIPanelColumn* aiColumn() { return window().shell()->aiColumn(); }
    MainAIChatState& aiState() { return *window().findChild<MainAIChatState*>(); }
    AISetupWizardView* wizard() { return window().findChild<AISetupWizardView*>(); }
    void toggleAIPanel() { QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier); }

    bool wizardIdle()
    {
        return QTest::qWaitFor([&] { return wizard() && !wizard()->isBusy() && !wizard()->session().models().isLoadingModels(); },
                               8000);
    }
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button && button->isEnabled()) << (button ? button->text().toStdString() : "none");
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(wizardIdle());
    }

    test::LocalHttpServer server;
    std::unique_ptr<Settings> defaults;
    std::unique_ptr<ModelCache> cache;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

} // namespace ai_panel_setup_tests

using namespace ai_panel_setup_tests;

// The setup stays due until it is completed or dismissed, even when Settings > AI already names
// a provider and a model; once it is skipped the panel opens.
TEST_F(AIPanelSetupTest, TheSetupComesFirstUntilDismissedEvenWithAProviderSetUpInSettings)
{
    storeSettings(QStringLiteral("local-model"));
    openWindow();
    toggleAIPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    EXPECT_FALSE(aiState().showingAIPanel());
    QTest::mouseClick(wizard()->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard(); }, 3000));

    toggleAIPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    EXPECT_TRUE(aiState().showingAIPanel());
    EXPECT_FALSE(wizard() && wizard()->isVisible());
}

TEST_F(AIPanelSetupTest, SkippingTheSetupLeavesThePanelClosed)
{
    storeSettings(std::nullopt);
    openWindow();
    toggleAIPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    EXPECT_FALSE(aiState().showingAIPanel());
    QTest::mouseClick(wizard()->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard(); }, 3000));
    QApplication::processEvents();
    EXPECT_FALSE(aiState().showingAIPanel());
    EXPECT_FALSE(aiColumn()->isVisible());
}

// The toggle that brought up the setup stops there: finished, the setup leaves the panel closed,
// and the next toggle opens it.
TEST_F(AIPanelSetupTest, FinishingTheSetupLeavesThePanelClosedUntilItIsAskedForAgain)
{
    storeSettings(std::nullopt);
    openWindow();
    toggleAIPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard() && wizard()->isVisible(); }, 3000));
    ASSERT_TRUE(wizardIdle());
    click(wizard()->providerChoices()->button(int(AIProviderType::openAICompatibleLocal)));
    click(wizard()->primaryButton());
    ASSERT_EQ(wizard()->step(), AISetupWizardView::Step::connection);
    if (wizard()->endpointField()->text() != server.baseAddress()) {
        wizard()->endpointField()->selectAll();
        QTest::keyClicks(wizard()->endpointField(), server.baseAddress());
    }
    click(wizard()->validateButton());
    click(wizard()->primaryButton());
    ASSERT_EQ(wizard()->step(), AISetupWizardView::Step::model);
    ASSERT_GE(wizard()->modelList()->count(), 1);
    wizard()->modelList()->setCurrentRow(0);
    click(wizard()->testButton());
    click(wizard()->primaryButton());
    ASSERT_EQ(wizard()->step(), AISetupWizardView::Step::completion);
    EXPECT_FALSE(aiState().showingAIPanel());
    QTest::mouseClick(wizard()->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard(); }, 3000));
    EXPECT_TRUE(OnboardingManager::shared().hasCompletedAISetup());
    test::runQueuedWork();
    EXPECT_FALSE(aiState().showingAIPanel());
    EXPECT_FALSE(aiColumn()->isVisible());
    toggleAIPanel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return aiColumn()->isVisible(); }, 3000));
    EXPECT_FALSE(wizard());
}

// A model the settings took by themselves is the selection like one the author chose: when the
// server drops it, Refresh says so and keeps it.
TEST_F(AIPanelSetupTest, RefreshMarksTheSelectedModelWhenItGoesWhoeverChoseIt)
{
    storeSettings(std::nullopt);
    openWindow();
    QTest::keyClick(&window(), Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    SettingsContainerView* settingsWindow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* page = qobject_cast<SettingsContainerView*>(top); page && page->isVisible())
                settingsWindow = page;
        return settingsWindow != nullptr;
    }, 3000));
    settingsWindow->setSelectedTab(SettingsTab::ai);
    auto* page = qobject_cast<AISettingsView*>(settingsWindow->tabs()->currentWidget());
    ASSERT_TRUE(page);
    QComboBox* box = page->findChild<QComboBox*>(QStringLiteral("modelMenu"));
    const auto shows = [&](const QString& id) {
        return QTest::qWaitFor([&] { return box->currentData().toString() == id; }, 5000);
    };
    // The settings took the server's only model by themselves, and the box shows it.
    ASSERT_TRUE(shows(QStringLiteral("local-model")));
    EXPECT_EQ((*AISettings::stored(container->mainContext()))->currentModel(), QStringLiteral("local-model"));

    // The server now offers others: Refresh keeps the model and says it is gone.
    server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(modelList({"harbour-7b", "marsh-13b"})));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("refreshModelsButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QLabel*>(QStringLiteral("unavailableModelWarning"))->isVisible(); }, 5000));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("local-model"));
    EXPECT_EQ((*AISettings::stored(container->mainContext()))->currentModel(), QStringLiteral("local-model"));

    // The author picks another; when the server drops it, Refresh says so and keeps it.
    box->setFocus();
    for (int i = 0; i < box->count() && box->currentData().toString() != QStringLiteral("marsh-13b"); ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_TRUE(shows(QStringLiteral("marsh-13b")));
    server.route(QStringLiteral("/v1/models"), test::ScriptedResponse::json(modelList({"harbour-7b"})));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("refreshModelsButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QLabel*>(QStringLiteral("unavailableModelWarning"))->isVisible(); }, 5000));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("marsh-13b"));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("unavailableModelWarning"))->text().contains(QStringLiteral("marsh-13b")));
}
