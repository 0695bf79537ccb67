// The AI tab of the settings page: every control is saved the moment the author changes it and
// reads back after a restart; keys live only in the keyring; addresses the provider layer
// refuses change nothing; failing servers show their status, error and troubleshooting notes.

#include "views/ai/AISetupTestSupport.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/OnDeviceModelAvailability.h"
#include "views/ai/AISetupTroubleshootingCard.h"
#include "views/settings/AISettingsView.h"
#include "views/settings/OnDeviceModelSettingsView.h"
#include "platform/Settings.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/preferences/OnDeviceModelPreferences.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QUuid>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_settings_view_tests {

// Fixture for driving the settings page as an author would: controls are found by object name and
// changed by keys or clicks, and the page is left to settle before a test compares the control,
// the session and the stored record. The helpers dereference view, so a test must open a page
// before it calls any of them.
class AISettingsTabTest : public AISetupTest {
protected:
    // Each call builds a fresh page over the fixture's current dependencies; a page still held is
    // destroyed once the new one exists. The page is shown because the tests send it real focus,
    // key and mouse events, and it gets time to finish the work it starts on opening.
    AISettingsView& openView()
    {
        view = std::make_unique<AISettingsView>(dependencies(), std::function<void()>{}, true);
        view->resize(640, 900);
        view->show();
        waitIdle();
        return *view;
    }
    // Tests that restart call this first, so that no page stays open on the context being
    // replaced.
    void closeView() { view.reset(); }

    // The page's controls, by object name.
    template <class T>
    T* child(const QString& name) const
    {
        // The search covers all descendants and matches both type and name. EXPECT is used because
        // gtest's ASSERT macros can't return from a function with a result; a wrong name is
        // therefore reported here before the caller uses the null pointer.
        T* found = view->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QLabel* allProvidersStatus(AIProviderType provider) const
    {
        // The label's name is a fixed prefix plus the provider's raw value, so a change to the raw
        // values or to the page's naming breaks this lookup.
        return child<QLabel>(QStringLiteral("allProvidersStatus.") + toRaw(provider));
    }

    // Idle needs both conditions: no operation pending in the page and no model list still loading
    // in its session. The event loop runs meanwhile, so replies can arrive. False means the time
    // ran out, which callers turn into a failure with ASSERT_TRUE.
    bool waitIdle(int ms = 8000)
    {
        return QTest::qWaitFor([&] {
            return view->pendingOperations() == 0 && !view->session().models().isLoadingModels();
        }, ms);
    }

    // Moves the menu's choice with the arrow keys, as the author would, until `index` is chosen.
    void pick(QComboBox* menu, int index)
    {
        menu->setFocus();
        // Goes one entry per key, so from 0 to 2 it presses Down twice, and it presses nothing
        // when the entry is already chosen. The limit of ten steps ends the loop if a key doesn't
        // move the menu; a longer menu needs a higher limit.
        for (int step = 0; step < 10 && menu->currentIndex() != index; ++step)
            QTest::keyClick(menu, menu->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        // A choice may start a save and a model refresh, so the index is compared only after they
        // settle. ASSERT leaves just this helper: the failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(menu->currentIndex(), index);
    }
    // The same for the entry that carries `data` (the list may be rebuilt as the choice changes).
    void pickData(QComboBox* menu, const QString& data)
    {
        menu->setFocus();
        for (int step = 0; step < 10 && menu->currentData().toString() != data; ++step) {
            // The target's index is looked up again for each key because a rebuild can move it,
            // and the wait inside the loop lets that rebuild finish first. If the data isn't
            // listed, findData gives -1, Up is pressed until the steps run out, and the assertion
            // below fails.
            QTest::keyClick(menu, menu->currentIndex() < menu->findData(data) ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_TRUE(waitIdle());
        }
        ASSERT_EQ(menu->currentData().toString(), data);
    }

    // Sends a single key and waits for what it sets off, so a following check or key meets a
    // settled page.
    void press(QWidget* control, Qt::Key key)
    {
        control->setFocus();
        QTest::keyClick(control, key);
        ASSERT_TRUE(waitIdle());
    }

    // Ctrl+A selects the old number so that the typed digits replace it instead of being added to
    // it, and Return ends the edit. The box may hold another value afterwards, since the page can
    // adjust what was typed.
    void enter(QSpinBox* box, int value)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(waitIdle());
    }

    // Entry 1 of the provider menu is the local server, so this and the numeric provider cases
    // below depend on the menu's order. The provider is picked first because the endpoint field
    // edits the address of the provider in use.
    void useLocalServer()
    {
        pick(child<QComboBox>("providerMenu"), 1);
        typeInto(child<QLineEdit>("endpointField"), server.baseAddress());
        ASSERT_TRUE(waitIdle());
    }

    // Empty until a test opens a page. As a member of the derived fixture it is destroyed before
    // the base fixture's members, such as the context and manager that the page works with.
    std::unique_ptr<AISettingsView> view;
};

// Changes the controls one after another, then reads the results twice after a restart: from the
// reloaded record and from a newly built page. A value that lived only in a widget or in the old
// context would fail one of the two.
TEST_F(AISettingsTabTest, EveryControlIsSavedAtOnceAndReadsBackAfterARestart)
{
    openView();
    // A new record: Ollama, the automatic checks off, chat first on the on-device model.
    ASSERT_TRUE(record());
    EXPECT_EQ(child<QComboBox>("providerMenu")->currentText(), QStringLiteral("Ollama (Local)"));
    EXPECT_EQ(child<QLineEdit>("endpointField")->text(), AISettings::defaultOllamaEndpoint());
    EXPECT_FALSE(child<QWidget>("keyRow")->isVisibleTo(view.get()));
    EXPECT_FALSE(child<QCheckBox>("autoExtractToggle")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("autoContinuityToggle")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("onDeviceChatToggle")->isChecked());
    EXPECT_EQ(child<QLabel>("onDeviceCaption")->text(), QStringLiteral("On-Device Model is unavailable on this device."));
    ASSERT_TRUE(child<QWidget>("ollamaContextBlock")->isVisibleTo(view.get()));
    // The context slider is moved while Ollama is still the provider, because its block is hidden
    // once the local server is chosen. One page step adds 8192 to 64000, which gives 72192.
    press(child<QSlider>("ollamaContextSlider"), Qt::Key_PageUp);
    EXPECT_EQ(record()->ollamaContextTokens(), 64000 + 8192);

    useLocalServer();
    EXPECT_EQ(record()->provider(), AIProviderType::openAICompatibleLocal);
    // The address was typed without a path; the page stores it with /v1 added.
    EXPECT_EQ(record()->openAICompatibleLocalEndpoint(), server.baseAddress() + QStringLiteral("/v1"));
    ASSERT_EQ(child<QComboBox>("modelMenu")->count(), 3);
    EXPECT_EQ(record()->currentModel(), QStringLiteral("alpha")); // none chosen: the first listed
    pick(child<QComboBox>("modelMenu"), 2);
    EXPECT_EQ(record()->currentModel(), QStringLiteral("gamma"));
    EXPECT_FALSE(child<QWidget>("ollamaContextBlock")->isVisibleTo(view.get()));
    EXPECT_TRUE(child<QWidget>("keyRow")->isVisibleTo(view.get())); // the local server's optional key

    // Space flips each box, so the values expected after the restart are the opposite of those in
    // a new record. The on-device box is inverted on top of that: checked means
    // preferConfiguredChatProvider is false, so clearing it stores true.
    for (QCheckBox* box : {child<QCheckBox>("onDeviceChatToggle"), child<QCheckBox>("includeDocumentContextToggle"), child<QCheckBox>("forceResendToggle"),
                           child<QCheckBox>("autoTitlesToggle"), child<QCheckBox>("healthIndicatorToggle"), child<QCheckBox>("suggestCompactionToggle"),
                           child<QCheckBox>("autoExtractToggle"), child<QCheckBox>("autoContinuityToggle")})
        press(box, Qt::Key_Space);
    // One arrow key is one step of each slider. The temperature slider counts in hundredths: it
    // goes from 70 to 75, which is stored as 0.75. The token limit goes from 4096 to 4352.
    press(child<QSlider>("temperatureSlider"), Qt::Key_Right);
    press(child<QSlider>("maxTokensSlider"), Qt::Key_Right);
    press(child<QSlider>("contextLimitSlider"), Qt::Key_Right);
    enter(child<QSpinBox>("historyLimitBox"), 30);
    enter(child<QSpinBox>("minWordsBox"), 250);
    // The thresholds are saved in order: 1 <= warning < compact suggestion < critical <= 100.
    enter(child<QSpinBox>("warningThresholdBox"), 99);
    // 99 is too high for the lowest threshold, since two larger values must still fit below or at
    // 100. The warning is held at 98 and pushes the compact suggestion up to 99 and the critical
    // one to 100, so one edit can change three boxes.
    EXPECT_EQ(child<QSpinBox>("warningThresholdBox")->value(), 98);
    EXPECT_EQ(child<QSpinBox>("compactThresholdBox")->value(), 99);
    EXPECT_EQ(child<QSpinBox>("criticalThresholdBox")->value(), 100);
    EXPECT_FALSE(context->hasChanges()); // every change was saved as it was made

    closeView();
    restart();
    // The record is fetched again after the restart, so what follows is checked against stored
    // data and not against an object from before it.
    const AISettings* s = record();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->provider(), AIProviderType::openAICompatibleLocal);
    EXPECT_EQ(s->currentModel(), QStringLiteral("gamma"));
    EXPECT_EQ(s->ollamaContextTokens(), 64000 + 8192);
    EXPECT_TRUE(s->preferConfiguredChatProvider()) << "turned off here: stored as true";
    EXPECT_FALSE(s->includeDocumentContext());
    EXPECT_TRUE(s->forceFullDocumentResendEachMessage());
    EXPECT_FALSE(s->autoGenerateTitles());
    EXPECT_FALSE(s->showContextHealthIndicator());
    EXPECT_FALSE(s->suggestCompactionAutomatically());
    EXPECT_TRUE(s->autoExtractEntities());
    EXPECT_TRUE(s->autoContinuityCheck());
    EXPECT_DOUBLE_EQ(s->temperature(), 0.75);
    EXPECT_EQ(s->maxTokens(), 4096 + 256);
    EXPECT_EQ(s->contextCharacterLimit(), 13000);
    EXPECT_TRUE(s->hasCustomizedContextCharacterLimit());
    // The limit's slider got a single key, which counts as one customization.
    EXPECT_EQ(s->contextCharacterLimitCustomizationGeneration(), 1);
    EXPECT_EQ(s->conversationHistoryLimit(), 30);
    EXPECT_EQ(s->autoExtractMinWords(), 250);
    EXPECT_EQ(s->contextWarningThresholdPercent(), 98);
    EXPECT_EQ(s->compactSuggestionThresholdPercent(), 99);
    EXPECT_EQ(s->criticalContextWarningThresholdPercent(), 100);
    // Fields no screen reads are left as they were.
    EXPECT_FALSE(s->allowAutoCompact());
    EXPECT_TRUE(s->useAIGrammar());
    EXPECT_TRUE(s->useAISpelling());

    // The page reopened shows what was stored.
    openView();
    EXPECT_EQ(child<QComboBox>("providerMenu")->currentText(), QStringLiteral("OpenAI-Compatible Local Server"));
    EXPECT_EQ(child<QComboBox>("modelMenu")->currentData().toString(), QStringLiteral("gamma"));
    EXPECT_FALSE(child<QCheckBox>("onDeviceChatToggle")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("autoContinuityToggle")->isChecked());
    EXPECT_EQ(child<QSlider>("temperatureSlider")->value(), 75);
    EXPECT_EQ(child<QSpinBox>("historyLimitBox")->value(), 30);
    EXPECT_EQ(child<QSpinBox>("minWordsBox")->value(), 250);
    view->resize(660, 2300);
    shootIfAsked(view.get(), QStringLiteral("ai-tab"));
}

// Defaults puts the controls bound to the record back as a new record has them, saved at once.
TEST_F(AISettingsTabTest, DefaultsPutsTheRecordsSettingsBackAndSavesThem)
{
    openView();
    AISettings* s = record();
    ASSERT_TRUE(s);
    // Each value is set away from its default, so that going back is visible: 1.5 against 0.7,
    // true against false twice, 7 against 50 and 20 against 70.
    s->temperature = 1.5;
    s->preferConfiguredChatProvider = true;
    s->autoExtractEntities = true;
    s->conversationHistoryLimit = 7;
    s->contextWarningThresholdPercent = 20;
    ASSERT_TRUE(context->save());
    // There is no wait between the save and these checks, so the open page has to take over a
    // saved record at once. They also show that the controls really left their defaults before
    // defaults() is called.
    ASSERT_EQ(child<QSlider>("temperatureSlider")->value(), 150);
    ASSERT_EQ(child<QSpinBox>("warningThresholdBox")->value(), 20);

    view->defaults();
    ASSERT_TRUE(waitIdle());
    // The pointer from before is still used, which relies on defaults() resetting the existing
    // record in place and not replacing it with a new one.
    EXPECT_DOUBLE_EQ(s->temperature(), 0.7);
    EXPECT_FALSE(s->preferConfiguredChatProvider());
    EXPECT_FALSE(s->autoExtractEntities());
    EXPECT_EQ(s->conversationHistoryLimit(), 50);
    EXPECT_EQ(s->contextWarningThresholdPercent(), 70);
    EXPECT_EQ(child<QSlider>("temperatureSlider")->value(), 70);
    EXPECT_TRUE(child<QCheckBox>("onDeviceChatToggle")->isChecked());
    EXPECT_EQ(child<QSpinBox>("historyLimitBox")->value(), 50);
    EXPECT_FALSE(context->hasChanges());
}

// Without a store the page says so; a provider picked from its menu then changes nothing and
// the page stays responsive, its menu back on the provider in use.
TEST_F(AISettingsTabTest, WithoutAStoreAProviderPickedChangesNothingAndThePageGoesOn)
{
    // The null is the place of the context; the manager and the connectivity service are present,
    // so just the store is missing.
    view = std::make_unique<AISettingsView>(AISetupDependencies{nullptr, manager.get(), connectivity.get()},
                                            std::function<void()>{}, true);
    view->show();
    ASSERT_TRUE(waitIdle());
    bool unavailableSaid = false;
    for (const QLabel* label : view->findChildren<QLabel*>())
        unavailableSaid = unavailableSaid || label->text() == QStringLiteral("AI settings are unavailable right now.");
    EXPECT_TRUE(unavailableSaid);
    auto* menu = child<QComboBox>("providerMenu");
    const QString inUse = menu->currentData().toString();
    menu->setFocus();
    // Down is pressed unless the last entry is current, in which case Up is, so that the key leads
    // to another entry wherever the menu starts.
    QTest::keyClick(menu, menu->currentIndex() + 1 < menu->count() ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_TRUE(waitIdle());
    // Both sides are compared with the provider noted before the key: the menu must have gone
    // back, and the session must not have moved.
    EXPECT_EQ(menu->currentData().toString(), inUse);
    EXPECT_EQ(toRaw(view->session().provider()), inUse);
}

// The chat is configured before the page makes its choice and shares the same context and manager.
// It therefore has to pick up the later change of provider and model, not keep what it saw when it
// was configured.
TEST_F(AISettingsTabTest, AnOpenChatAnswersWithTheChoiceMadeHere)
{
    AIAssistantViewModel::Dependencies chatDependencies;
    chatDependencies.serviceManager = manager.get();
    chatDependencies.checkProvidersOnConfigure = false;
    AIAssistantViewModel chat(chatDependencies);
    chat.configure(context);
    openView();
    useLocalServer();
    pick(child<QComboBox>("modelMenu"), 1);
    // The scripted reply is a short event stream: one piece of text, then the [DONE] line that
    // ends it.
    server.route(QStringLiteral("/v1/chat/completions"),
                 ScriptedResponse::events({"data: {\"choices\":[{\"delta\":{\"content\":\"Hi\"}}]}\n\n", "data: [DONE]\n\n"}));
    QCoro::waitFor(chat.sendMessage(QStringLiteral("Hello")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.isStreaming(); }, 8000));
    // The streamed reply asks the model chosen here.
    QList<QByteArray> streamed;
    // Only bodies that ask for streaming are collected, so another request on the same path
    // doesn't upset the count of one. The model expected in that body is beta, entry 1 of the
    // server's list.
    for (const auto& request : server.requestsTo(QStringLiteral("/v1/chat/completions")))
        if (request.body.contains("\"stream\":true"))
            streamed << request.body;
    ASSERT_EQ(streamed.size(), 1) << chat.errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(streamed.front().contains("\"model\":\"beta\"")) << streamed.front().toStdString();
}

// The setup assistant stores its choice while the page is open: the page's menu follows it.
TEST_F(AISettingsTabTest, AModelStoredElsewhereShowsInTheOpenPage)
{
    openView();
    useLocalServer();
    pick(child<QComboBox>("modelMenu"), 0);
    AISettings* settings = record();
    ASSERT_TRUE(settings);
    // The write goes through the record and the context, past the page and its session, so the
    // page can learn of it only from the store. The menu was put on alpha first, which makes the
    // move to beta visible.
    settings->setModel(QStringLiteral("beta"), AIProviderType::openAICompatibleLocal);
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(QTest::qWaitFor([&] { return child<QComboBox>("modelMenu")->currentData().toString() == "beta"; }, 5000))
        << child<QComboBox>("modelMenu")->currentData().toString().toStdString();
}

// Each case notes the session's address after the provider is picked and before anything is typed,
// because picking a provider changes the address in use. A refusal must leave that address alone
// and the context without unsaved changes.
TEST_F(AISettingsTabTest, AddressesTheProviderLayerRefusesAreShownAndChangeNothing)
{
    openView();
    struct Case {
        int provider;
        QString address;
    };
    // The number is the provider's place in the menu: 0 for Ollama, 1 for the local server. Plain
    // HTTP to another host is refused for the local server here but accepted for Ollama further
    // down, so the rule depends on the provider and not just on the address.
    const Case cases[] = {
        {0, QStringLiteral("ftp://localhost:11434")},
        {0, QStringLiteral("localhost")},
        {1, QStringLiteral("http://example.com/v1")},
        {1, QStringLiteral("not an address")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        pick(child<QComboBox>("providerMenu"), c.provider);
        const QString before = view->session().endpoint();
        typeInto(child<QLineEdit>("endpointField"), c.address);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(child<ThemeLabel>("connectionMessage")->isVisibleTo(view.get()));
        EXPECT_EQ(child<ThemeLabel>("connectionMessage")->text(), QStringLiteral("Invalid URL configuration"));
        EXPECT_EQ(view->session().endpoint(), before);
        EXPECT_FALSE(context->hasChanges());
    }

    // An Ollama on another machine is kept over plain HTTP too, by address or by name.
    for (const QString& address : {QStringLiteral("http://100.101.102.103:11434"), QStringLiteral("http://gpu-box.invalid:11434")}) {
        SCOPED_TRACE(address.toStdString());
        pick(child<QComboBox>("providerMenu"), 0);
        typeInto(child<QLineEdit>("endpointField"), address);
        ASSERT_TRUE(waitIdle());
        // These hosts need not answer, and names under .invalid never resolve, so a message about
        // the connection is acceptable. What matters is that the address isn't called invalid and
        // is kept exactly as typed.
        EXPECT_NE(child<ThemeLabel>("connectionMessage")->text(), QStringLiteral("Invalid URL configuration"));
        EXPECT_EQ(view->session().endpoint(), address);
    }
}

TEST_F(AISettingsTabTest, ALocalServerAddressKeepsItsSchemeAndHostAsWritten)
{
    openView();
    pick(child<QComboBox>("providerMenu"), 1);
    const QString written = server.baseAddress().replace(QStringLiteral("http://"), QStringLiteral("HTTP://"));
    typeInto(child<QLineEdit>("endpointField"), written + QStringLiteral("/?x=1#top"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(record()->openAICompatibleLocalEndpoint(), written + QStringLiteral("/v1"));
    EXPECT_EQ(view->session().endpoint(), written + QStringLiteral("/v1"));
    EXPECT_EQ(child<QComboBox>("modelMenu")->count(), 3); // the server is reached at that address
}

TEST_F(AISettingsTabTest, KeysLiveOnlyInTheKeyring)
{
    QStringList logged;
    // Qt takes the message handler as a plain function pointer, so the lambda can't capture the
    // list and reaches it through this static pointer instead.
    static QStringList* sink = nullptr;
    sink = &logged;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (sink)
            *sink << message;
    });
    // A random key makes every later search meaningful: a match in the store file, the preferences
    // or the log can only come from this run.
    const QString key = QStringLiteral("sk-local-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString item = KeychainService::identifier(KeychainService::ServiceKey::openAICompatibleLocalAPIKey);
    openView();
    useLocalServer();
    // The spaces around the key must be trimmed before it is stored, since the keyring entry is
    // compared with the bare key.
    typeInto(child<QLineEdit>("keyField"), QStringLiteral("  ") + key + QStringLiteral("  "));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(secrets->get(item), key.toUtf8());
    EXPECT_EQ(child<QLineEdit>("keyField")->text(), AISetupSession::keyMask());
    EXPECT_EQ(child<ThemeLabel>("connectionMessage")->text(), QStringLiteral("Key saved in the system keyring."));
    // The server is asked with the key; the record, the store file and the preferences hold none.
    const auto listed = server.requestsTo(QStringLiteral("/v1/models"));
    ASSERT_FALSE(listed.isEmpty());
    // The last request for the model list is the one to look at, because the list was already
    // fetched without a key when the address was entered.
    EXPECT_EQ(listed.last().header("Authorization"), "Bearer " + key.toUtf8());
    EXPECT_FALSE(storeBytes().contains(key.toUtf8()));
    for (const QString& name : defaults->keys())
        EXPECT_FALSE(defaults->object(name).toString().contains(key)) << name.toStdString();

    // Reopened, the field shows the mask, never the key; the mask sent back keeps the key.
    closeView();
    openView();
    EXPECT_EQ(child<QLineEdit>("keyField")->text(), AISetupSession::keyMask());
    // Typing the mask back stands for an edit that changes nothing. If the page took it as a new
    // key, the mask itself would overwrite the real one.
    typeInto(child<QLineEdit>("keyField"), AISetupSession::keyMask());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(secrets->get(item), key.toUtf8());

    // A keyring that cannot be reached: said so, and nothing is stored or removed.
    secrets->setUnavailable(true);
    // Both directions are tried while the keyring is out of reach: a new key, which would be a
    // write, and an empty field, which would be a removal. The old key must still be there once
    // the keyring is back.
    typeInto(child<QLineEdit>("keyField"), QStringLiteral("sk-other"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(child<ThemeLabel>("connectionMessage")->text(), AISetupSession::keyringUnavailableMessage());
    typeInto(child<QLineEdit>("keyField"), QString());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(child<ThemeLabel>("connectionMessage")->text(), AISetupSession::keyringUnavailableMessage());
    secrets->setUnavailable(false);
    EXPECT_EQ(secrets->get(item), key.toUtf8());

    // An emptied field removes the key.
    typeInto(child<QLineEdit>("keyField"), QString());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(secrets->get(item));
    EXPECT_TRUE(child<QLineEdit>("keyField")->text().isEmpty());

    qInstallMessageHandler(previous);
    sink = nullptr;
    for (const QString& line : logged)
        EXPECT_FALSE(line.contains(key)) << line.toStdString();
}

// The system keyring, as scripts/test provides it (a private session bus with an unlocked
// gnome-keyring); items get a prefix of their own so the test never meets another's.
class PrefixedSystemSecrets final : public SecretStore {
public:
    explicit PrefixedSystemSecrets(QString prefix) : m_prefix(std::move(prefix)) {}
    // Read, write and remove all add the prefix the same way; one that didn't would work on a
    // different item from the others.
    QCoro::Task<ReadResult> read(QString item) override { co_return co_await m_system->read(m_prefix + item); }
    QCoro::Task<Status> write(QString item, QByteArray data) override
    {
        co_return co_await m_system->write(m_prefix + item, data);
    }
    QCoro::Task<Status> remove(QString item) override { co_return co_await m_system->remove(m_prefix + item); }
    // Gives the store without the prefixing, so callers must pass the full item name, prefix
    // included.
    SecretStore& system() { return *m_system; }

private:
    QString m_prefix;
    std::shared_ptr<SecretStore> m_system = SecretStore::system();
};

TEST_F(AISettingsTabTest, AKeyRoundTripsThroughTheSystemKeyring)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "no session bus: run through scripts/test";
    const QString prefix = QStringLiteral("mirefell-test-%1.").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto system = std::make_shared<PrefixedSystemSecrets>(prefix);
    // The shared store is replaced before the page opens, so that the page's reads and writes of
    // the key use it from the start.
    KeychainService::setSharedStore(system);
    const QString key = QStringLiteral("sk-ring-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString item = prefix + KeychainService::identifier(KeychainService::ServiceKey::openAICompatibleLocalAPIKey);
    openView();
    useLocalServer();
    typeInto(child<QLineEdit>("keyField"), key);
    ASSERT_TRUE(waitIdle());
    // Reads under the full name, past the wrapper, to confirm that the key really reached the
    // system keyring under the prefixed item.
    const auto stored = QCoro::waitFor(system->system().read(item));
    EXPECT_EQ(stored.status, SecretStore::Status::success);
    EXPECT_EQ(stored.data, key.toUtf8());
    EXPECT_FALSE(storeBytes().contains(key.toUtf8()));
    closeView();
    restart();
    openView();
    EXPECT_EQ(child<QLineEdit>("keyField")->text(), AISetupSession::keyMask());
    // Emptying the field tests the removal and also takes the test's own item out of the keyring
    // again.
    typeInto(child<QLineEdit>("keyField"), QString());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(QCoro::waitFor(system->system().read(item)).status, SecretStore::Status::notFound);
}

TEST_F(AISettingsTabTest, FailingServersShowTheirStatusErrorAndNotes)
{
    struct Case {
        const char* name;
        int provider;
        std::function<void(AISetupTest&)> arrange;
        QString status;
        QString errorPart;
        QString note;
    };
    const Case cases[] = {
        {"401", 2,
         [](AISetupTest& t) {
             t.cloud.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"error":{"message":"bad key"}})", 401));
         },
         QStringLiteral("Unreachable"), QStringLiteral("401"), QStringLiteral("OpenAI rejected the API key")},
        {"429", 2,
         [](AISetupTest& t) {
             t.cloud.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"error":{"message":"slow down"}})", 429));
         },
         QStringLiteral("Unreachable"), QString(), QStringLiteral("is currently rate-limited")},
        {"Ollama gone", 0, [](AISetupTest&) {}, QStringLiteral("Not running — open Ollama app"), QString(),
         QStringLiteral("Ollama is not responding on the local endpoint")},
    };
    // Each round sets up the server, the stored key and a new page, so no status or note carries
    // over from the previous case. The cloud server is cleared before the case adds its own route.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.clear();
        c.arrange(*this);
        secrets->set(KeychainService::identifier(KeychainService::ServiceKey::openAI), "sk-cloud");
        openView();
        pick(child<QComboBox>("providerMenu"), c.provider);
        if (c.provider == 0)
            typeInto(child<QLineEdit>("endpointField"), refusedAddress());
        ASSERT_TRUE(waitIdle());
        // The refresh is asked for explicitly, so the status, error and notes below belong to a
        // request made with this case's provider and address.
        QTest::mouseClick(child<QPushButton>("refreshModelsButton"), Qt::LeftButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(child<ThemeLabel>("providerStatus")->text(), c.status);
        // The menu index is also converted straight to the enum here, so for the providers used in
        // these cases the menu's order and the enum's values must agree.
        EXPECT_EQ(allProvidersStatus(AIProviderType(c.provider))->text(), c.status);
        EXPECT_TRUE(child<ThemeLabel>("modelErrorLabel")->isVisibleTo(view.get()));
        EXPECT_TRUE(child<ThemeLabel>("modelErrorLabel")->text().contains(c.errorPart)) << child<ThemeLabel>("modelErrorLabel")->text().toStdString();
        const QStringList shown = child<AISetupTroubleshootingCard>("troubleshootingCard")->shownTexts();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return t.contains(c.note); }))
            << shown.join(QLatin1Char('\n')).toStdString();
        for (const QString& text : shown)
            EXPECT_FALSE(text.contains(QStringLiteral("sk-cloud")));
        view->resize(660, 2300);
        shootIfAsked(view.get(), QStringLiteral("ai-tab-failing-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
        closeView();
    }
}

TEST_F(AISettingsTabTest, AModelNoLongerListedIsWarnedAboutAndCheckingAllProvidersShowsEach)
{
    openView();
    useLocalServer();
    pick(child<QComboBox>("modelMenu"), 1);
    // The server's list shrinks to alpha while beta is the chosen model. The refresh has to warn
    // about beta and still leave it in the record, since replacing it silently would change the
    // author's choice.
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"alpha"}]})"));
    QTest::mouseClick(child<QPushButton>("refreshModelsButton"), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(child<QLabel>("lastRefreshLabel")->text().startsWith(QStringLiteral("Last refreshed ")));
    EXPECT_TRUE(child<ThemeLabel>("unavailableModelWarning")->isVisibleTo(view.get()));
    EXPECT_TRUE(child<ThemeLabel>("unavailableModelWarning")->text().contains(QStringLiteral("“beta”")));
    EXPECT_EQ(record()->currentModel(), QStringLiteral("beta")); // kept until the author chooses
    // The entry is chosen by its data because the menu can be rebuilt once the unlisted model is
    // no longer selected, which would make a fixed index unreliable.
    pickData(child<QComboBox>("modelMenu"), QStringLiteral("alpha"));
    EXPECT_FALSE(child<ThemeLabel>("unavailableModelWarning")->isVisibleTo(view.get()));

    QTest::mouseClick(child<QPushButton>("checkAllButton"), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    // No key for OpenAI is stored in this test, so the check must report that one is needed. The
    // local server's texts are compared only by their beginning, as more may follow.
    EXPECT_EQ(allProvidersStatus(AIProviderType::openAI)->text(), QStringLiteral("API key required"));
    EXPECT_TRUE(allProvidersStatus(AIProviderType::openAICompatibleLocal)->text().startsWith(QStringLiteral("Available")));
    EXPECT_TRUE(child<ThemeLabel>("providerStatus")->text().startsWith(QStringLiteral("Available")));
}

TEST_F(AISettingsTabTest, TheOnDeviceSectionTakesItsGroupAndCaptionsTheChatPreference)
{
    // The two functions supply the availability and the caption's text. They are installed before
    // the page opens and reset after the caption is checked, because they are shared beyond this
    // test.
    OnDeviceModelAvailability::install([] { return true; }, [] { return QStringLiteral("On-Device Model is ready."); });
    openView();
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("onDeviceGroup"));
    view->setOnDeviceGroup(group);
    // The section becomes the parent of the group, so the plain new above needs no delete: Qt
    // destroys the child with its parent.
    EXPECT_EQ(group->parentWidget(), static_cast<QWidget*>(child<QGroupBox>("onDeviceSection")));
    EXPECT_EQ(child<QLabel>("onDeviceCaption")->text(), QStringLiteral("On-Device Model is ready."));
    OnDeviceModelAvailability::reset();

    // The optional separates two outcomes: empty means that no command was posted, while a held
    // but invalid QVariant means that it was posted without an object, which is what is expected.
    std::optional<QVariant> posted;
    const auto connection = CommandCenter::shared().observe(QString(CommandNames::showAISetupWizard), view.get(),
                                                            [&](const CommandNotification& n) { posted = n.object; });
    QTest::mouseClick(child<QPushButton>("setupAssistantButton"), Qt::LeftButton);
    ASSERT_TRUE(posted);
    EXPECT_FALSE(posted->isValid()) << posted->toString().toStdString();
    // The observer writes to a local variable, so it is disconnected before that variable goes out
    // of scope.
    QObject::disconnect(connection);
}

} // namespace ai_settings_view_tests

using namespace ai_settings_view_tests;

// The section with the real on-device group and the shared model: a local Ollama that answers
// makes the caption say the model is available; once it is gone, the next probe says otherwise.
TEST_F(AISettingsTabTest, TheOnDeviceCaptionFollowsTheLocalServer)
{
    // Held by pointer so that the test can stop this server halfway through, apart from the
    // fixture's own servers.
    auto ollama = std::make_unique<LocalHttpServer>();
    ollama->route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
    auto onDeviceSettings = Settings::inMemory();
    auto model = std::make_shared<ai::LocalServerOnDeviceModel>(*onDeviceSettings);
    // The probe gives up after half a second, well within the four seconds that the waits below
    // allow.
    model->setProbeTimeout(0.5);
    OnDeviceModel::setShared(model);
    // A scope guard: its deleter takes the model out of the shared place on any exit, including a
    // failed ASSERT. The model's address serves only as a non-null value, since unique_ptr doesn't
    // call its deleter for null. It is declared after the model and the settings, so it runs
    // before they are destroyed.
    const std::unique_ptr<void, void (*)(void*)> release(model.get(), [](void*) { OnDeviceModel::setShared(nullptr); });

    openView();
    auto* group = new OnDeviceModelSettingsView(*onDeviceSettings, *model);
    view->setOnDeviceGroup(group);
    EXPECT_EQ(child<QLabel>("onDeviceCaption")->text(), QStringLiteral("On-Device Model is unavailable on this device."));

    group->serverMenu()->setFocus();
    QTest::keyClick(group->serverMenu(), Qt::Key_Down); // Ollama
    QTest::mouseClick(group->endpointField(), Qt::LeftButton);
    group->endpointField()->selectAll();
    QTest::keyClicks(group->endpointField(), ollama->baseAddress());
    QTest::keyClick(group->endpointField(), Qt::Key_Return);
    // The menu starts with an entry that isn't a model, so more than one entry means that the
    // server's list has arrived; one Down then lands on mistral:latest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->modelMenu()->count() > 1; }, 4000));
    group->modelMenu()->setFocus();
    QTest::keyClick(group->modelMenu(), Qt::Key_Down);
    EXPECT_EQ(OnDeviceModelPreferences::model.value(*onDeviceSettings), QStringLiteral("mistral:latest"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return child<QLabel>("onDeviceCaption")->text() == QStringLiteral("On-Device Model is available on this device.");
    }, 4000));
    EXPECT_TRUE(OnDeviceModelAvailability::isAvailable());

    ollama.reset(); // the server stops: nothing answers on its port
    // The refresh button starts a new probe, and the caption has to change through that probe's
    // result, with the page still open.
    QTest::mouseClick(group->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return child<QLabel>("onDeviceCaption")->text() == QStringLiteral("On-Device Model is unavailable on this device.");
    }, 4000));
    EXPECT_FALSE(OnDeviceModelAvailability::isAvailable());
}

namespace ai_settings_view_tests {

// The card follows the model refresh the page starts by itself, without a click on Refresh.
TEST_F(AISettingsTabTest, TheTroubleshootingCardFollowsTheRefreshStartedAsThePageOpens)
{
    struct Case {
        const char* name;
        bool serverUp;
        QString expected;
        QString absent;
    };
    const Case cases[] = {
        {"models listed", true, QString(), QStringLiteral("No Ollama models are installed yet")},
        {"server gone", false, QStringLiteral("Ollama is not responding on the local endpoint"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the first round the store may hold no record, as no page has been opened yet, so one
        // is created; later rounds reuse it.
        AISettings* settings = record() ? record() : context->create<AISettings>();
        settings->setProvider(AIProviderType::ollama);
        settings->ollamaEndpoint = c.serverUp ? server.baseAddress() : refusedAddress();
        settings->setModel(QStringLiteral("llama3.2"), AIProviderType::ollama);
        ASSERT_TRUE(context->save());
        // Cached results are dropped so that the second case has to ask the server and can't show
        // the list found in the first.
        cache->invalidateAll();
        openView();
        // Nothing is clicked between opening the page and this wait, so whatever the card shows
        // comes from the refresh the page started by itself.
        ASSERT_TRUE(waitIdle());
        const QStringList shown = child<AISetupTroubleshootingCard>("troubleshootingCard")->shownTexts();
        const auto mentions = [&](const QString& part) {
            return std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return t.contains(part); });
        };
        // An empty part means that there is nothing to check. The guards are needed because every
        // text contains the empty string: an unguarded empty absent part would fail as soon as the
        // card showed any text.
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(mentions(c.expected)) << shown.join(QLatin1Char('\n')).toStdString();
        }
        if (!c.absent.isEmpty()) {
            EXPECT_FALSE(mentions(c.absent)) << shown.join(QLatin1Char('\n')).toStdString();
        }
        closeView();
    }
}

} // namespace ai_settings_view_tests

using namespace ai_settings_view_tests;
