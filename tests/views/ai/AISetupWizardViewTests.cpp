// The setup wizard: provider, connection, model (with one real request) and completion, driven
// with the mouse and the keyboard against local servers; a failed step shows the notes and a
// summary that can be copied (without any key); only the wizard's own buttons close it.

#include "views/ai/AISetupTestSupport.h"

#include "platform/preferences/OnboardingPreferences.h"

#include "services/ai/chat/ChatModelChoice.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AISetupTroubleshootingCard.h"
#include "views/ai/AISetupWizardView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_setup_wizard_view_tests {

// Drives one wizard with real clicks and key presses on top of the base fixture's store, keyring
// and servers. openWizard() has to run first, since the other helpers dereference the wizard
// without a check. The pointer keeps a closed wizard alive, so a test can still read its state
// after the window has gone.
class AISetupWizardTest : public AISetupTest {
protected:
    AISetupWizardView& openWizard()
    {
        wizard = std::make_unique<AISetupWizardView>(*onboarding, dependencies());
        wizard->show();
        // EXPECT rather than ASSERT, because a function that returns a value cannot use gtest's
        // fatal assertions. A wizard that never settles is reported here, and the test still gets
        // its reference.
        EXPECT_TRUE(waitIdle());
        return *wizard;
    }

    bool waitIdle(int ms = 8000)
    {
        // A running check and a loading model list are two separate states, and both must be over
        // before a test reads results. On a timeout this only returns false, so callers wrap it in
        // an assertion.
        return QTest::qWaitFor([&] { return !wizard->isBusy() && !wizard->session().models().isLoadingModels(); }, ms);
    }

    void click(QAbstractButton* button)
    {
        // A mouse click on a disabled button does nothing, so without this check a button that is
        // wrongly disabled would only show up later as a puzzling mismatch.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        // A radio button answers on its mark and its label, not on the empty width beyond.
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
        // The click may have started a request, and the next line of a test expects its outcome.
        // The wizard is read here even if the button has just closed it, so a click must not
        // destroy it.
        ASSERT_TRUE(waitIdle());
    }

    void chooseProvider(AIProviderType provider)
    {
        // The ids of the button group are the integer values of AIProviderType. The checks that
        // follow cover both sides: the mark on screen and the provider held by the session.
        click(wizard->providerChoices()->button(int(provider)));
        ASSERT_TRUE(wizard->providerChoices()->button(int(provider))->isChecked());
        ASSERT_EQ(wizard->session().provider(), provider);
    }

    // From the provider step to a finished validation.
    void connect(AIProviderType provider, const QString& address, const QString& key)
    {
        chooseProvider(provider);
        click(wizard->primaryButton());
        ASSERT_EQ(wizard->step(), AISetupWizardView::Step::connection);
        // An empty address or key leaves its field alone, whereas typeInto() with an empty text
        // would erase what is there. Both fields are filled without Return, so the click on
        // Validate is what asks for the check.
        if (!address.isEmpty())
            typeInto(wizard->endpointField(), address, false);
        if (!key.isEmpty())
            typeInto(wizard->keyField(), key, false);
        click(wizard->validateButton());
    }

    QStringList noteTitles() const
    {
        QStringList titles;
        for (const auto& note : wizard->troubleshootingCard()->notes())
            titles << note.title;
        return titles;
    }

    std::unique_ptr<AISetupWizardView> wizard;
};

TEST_F(AISetupWizardTest, TheStepsEndInCompletionAndAChatTurnThenUsesTheChoice)
{
    onboarding->completeOnboarding();
    openWizard();
    EXPECT_EQ(wizard->step(), AISetupWizardView::Step::provider);
    EXPECT_EQ(wizard->windowModality(), Qt::WindowModal);
    shootIfAsked(wizard.get(), QStringLiteral("wizard-1-provider"));
    connect(AIProviderType::ollama, server.baseAddress(), QString());
    EXPECT_FALSE(wizard->failurePanel()->isVisibleTo(wizard.get()));
    EXPECT_EQ(wizard->connectionResult()->text(), QStringLiteral("Connected to Ollama (Local). 2 model(s) available."));
    // Validating has already written the typed address to the stored settings, before the author
    // moves on from this step.
    EXPECT_EQ(record()->ollamaEndpoint(), server.baseAddress());
    shootIfAsked(wizard.get(), QStringLiteral("wizard-2-connection"));

    click(wizard->primaryButton());
    ASSERT_EQ(wizard->step(), AISetupWizardView::Step::model);
    ASSERT_EQ(wizard->modelList()->count(), 2);
    EXPECT_FALSE(wizard->primaryButton()->isEnabled()); // not before the model has answered
    // The server lists llama3.2:latest first, so Down moves the choice to mistral:7b. A choice
    // other than the first entry is needed for the request checks below: they could not otherwise
    // tell the chosen model from a fallback to the first one.
    wizard->modelList()->setFocus();
    QTest::keyClick(wizard->modelList(), Qt::Key_Down);
    EXPECT_EQ(record()->currentModel(), QStringLiteral("mistral:7b"));
    click(wizard->testButton());
    EXPECT_EQ(wizard->modelResult()->text(), QStringLiteral("The model answered the test message."));
    shootIfAsked(wizard.get(), QStringLiteral("wizard-3-model"));
    // One press of the test button must send exactly one chat request, unstreamed and naming the
    // chosen model. The size is asserted before first() is called, which needs a list that is not
    // empty.
    const auto tests = server.requestsTo(QStringLiteral("/api/chat"));
    ASSERT_EQ(tests.size(), 1);
    EXPECT_TRUE(tests.first().body.contains("\"stream\":false"));
    EXPECT_TRUE(tests.first().body.contains("\"model\":\"mistral:7b\""));

    click(wizard->primaryButton());
    ASSERT_EQ(wizard->step(), AISetupWizardView::Step::completion);
    EXPECT_FALSE(wizard->skipButton()->isVisible());
    EXPECT_EQ(wizard->primaryButton()->text(), QStringLiteral("Finish"));
    shootIfAsked(wizard.get(), QStringLiteral("wizard-4-completion"));
    click(wizard->primaryButton());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(onboarding->hasCompletedAISetup());
    // Reads the preference from the settings object that the onboarding manager was given, so
    // completion is shown to be written there and not just remembered by the manager.
    EXPECT_TRUE(OnboardingPreferences::completedAISetup.value(*defaults));

    // A chat opened afterwards answers with Ollama and the chosen model.
    wizard.reset();
    AIAssistantViewModel::Dependencies chatDependencies;
    chatDependencies.serviceManager = manager.get();
    chatDependencies.checkProvidersOnConfigure = false;
    AIAssistantViewModel chat(chatDependencies);
    chat.configure(context);
    QCoro::waitFor(chat.sendMessage(QStringLiteral("Hello")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.isStreaming(); }, 8000));
    // The turn's requests (its routing question and its reply) ask the chosen model; the new
    // chat's title is asked of the server's first listed model, as titles always are.
    const auto turns = server.requestsTo(QStringLiteral("/api/chat"));
    ASSERT_EQ(turns.size(), 3);
    for (const auto& turn : turns) {
        // The title request is recognised by the words of its prompt. Comparing with !title checks
        // both directions: a turn request without mistral:7b fails, and so does a title request
        // that names it.
        const bool title = turn.body.contains("Generate a very short title");
        EXPECT_EQ(turn.body.contains("\"model\":\"mistral:7b\""), !title) << turn.body.toStdString();
    }
}

TEST_F(AISetupWizardTest, AFailedValidationShowsNotesAndACopyableSummaryWithoutTheKey)
{
    // One row per way a validation can fail. The arrange function sets up the servers and returns
    // the address to type, where an empty string leaves the field as the wizard filled it. The
    // note is text that must occur among the titles shown.
    struct Case {
        const char* name;
        AIProviderType provider;
        std::function<QString(AISetupWizardTest&)> arrange; // the address to type, if any
        QString key;
        QString note;
    };
    const QString key = QStringLiteral("sk-wizard-secret");
    const Case cases[] = {
        {"no models", AIProviderType::openAI,
         [](AISetupWizardTest& t) {
             // A well-formed answer with an empty list counts as a failed validation too, with a
             // note of its own.
             t.cloud.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[]})"));
             return QString();
         },
         key, QStringLiteral("Validation needs one more check")},
        {"401", AIProviderType::openAI,
         [](AISetupWizardTest& t) {
             t.cloud.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"error":{"message":"Incorrect API key"}})", 401));
             return QString();
         },
         key, QStringLiteral("OpenAI rejected the API key")},
        {"429", AIProviderType::openAI,
         [](AISetupWizardTest& t) {
             t.cloud.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"error":{"message":"quota"}})", 429));
             return QString();
         },
         key, QStringLiteral("the selected model is currently rate-limited")},
        {"no key", AIProviderType::anthropic, [](AISetupWizardTest&) { return QString(); }, QString(),
         QStringLiteral("Anthropic (Claude) needs an API key")},
        {"refused", AIProviderType::openAICompatibleLocal, [](AISetupWizardTest&) { return refusedAddress() + "/v1"; },
         QString(), QStringLiteral("OpenAI-Compatible Local Server could not be reached")},
        {"Ollama without models", AIProviderType::ollama,
         [](AISetupWizardTest& t) {
             t.server.route(QStringLiteral("/api/tags"), ScriptedResponse::json(R"({"models":[]})"));
             return t.server.baseAddress();
         },
         QString(), QStringLiteral("No Ollama models are installed yet")},
        {"Ollama gone", AIProviderType::ollama, [](AISetupWizardTest&) { return refusedAddress(); }, QString(),
         QStringLiteral("Ollama is not responding on the local endpoint")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.clear();
        // Model lists cached by the previous row would otherwise still be on hand. The store and
        // the keyring are set up once for the whole test, so they carry over from row to row.
        cache->invalidateAll();
        const QString address = c.arrange(*this);
        openWizard();
        connect(c.provider, address, c.key);
        // The idle wait inside click() covers the check and the model list, not the panel, so the
        // panel gets its own wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->failurePanel()->isVisibleTo(wizard.get()); }, 8000));
        EXPECT_FALSE(wizard->primaryButton()->isEnabled());
        EXPECT_EQ(wizard->connectionResult()->text(), QStringLiteral("Validation failed."));
        // The titles are joined and searched as one text because an expected note may be just part
        // of a title. The joined list doubles as the failure message.
        EXPECT_TRUE(noteTitles().join(QLatin1Char('\n')).contains(c.note)) << noteTitles().join(QLatin1Char('\n')).toStdString();
        shootIfAsked(wizard.get(), QStringLiteral("wizard-failed-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
        const QString summary = wizard->diagnosticSummary()->toPlainText();
        EXPECT_TRUE(summary.startsWith(QStringLiteral("AI Setup Diagnostic Summary\nProvider: ")));
        click(wizard->copySummaryButton());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), summary);
        // Searches for the very key that was typed in the rows that use one, in the same text that
        // has just been compared with the clipboard.
        EXPECT_FALSE(summary.contains(key));
        wizard.reset();
        // A row may have replaced a route on the shared local server, as the one without Ollama
        // models does, so the usual lists are put back for the next row. The cloud server is
        // cleared at the top of the loop instead.
        server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(threeModels));
        server.route(QStringLiteral("/api/tags"), ScriptedResponse::json(twoOllamaModels));
    }
}

// A list from an earlier run is still shown when Ollama cannot be reached, but the diagnosis
// counts what the server loaded now: none, so it names the endpoint and the missing models.
TEST_F(AISetupWizardTest, AnUnreachableOllamaCountsNoModelsEvenWithAListFromBefore)
{
    cache->invalidateAll();
    // Plants one remembered Ollama model after emptying the cache. A diagnosis that counted the
    // cached list would report 1 where the test expects 0.
    cache->cacheModels({ai::AIModelInfo{QStringLiteral("llama3.2:latest"), QStringLiteral("llama3.2:latest"),
                                        AIProviderType::ollama, std::nullopt, std::nullopt, std::nullopt}},
                       AIProviderType::ollama);
    openWizard();
    connect(AIProviderType::ollama, refusedAddress(), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->failurePanel()->isVisibleTo(wizard.get()); }, 8000));
    const QString summary = wizard->diagnosticSummary()->toPlainText();
    EXPECT_TRUE(summary.contains(QStringLiteral("\nAvailable models loaded: 0\n"))) << summary.toStdString();
    const QStringList titles = noteTitles();
    // indexOf() gives -1 for a missing title. Requiring the endpoint at 0 or later and the missing
    // models after it therefore proves that both notes are there, and that the cause comes first.
    const qsizetype endpoint = titles.indexOf(QStringLiteral("Ollama is not responding on the local endpoint"));
    const qsizetype none = titles.indexOf(QStringLiteral("No Ollama models are installed yet"));
    EXPECT_GE(endpoint, 0) << titles.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(none, endpoint) << titles.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AISetupWizardTest, AListedModelThatFailsARealRequestIsFoundBeforeFinishing)
{
    // Only the chat route fails, while the model list still offers beta. Validation therefore
    // passes, and the fault comes to light when the test button sends a real message.
    server.route(QStringLiteral("/v1/chat/completions"),
                 ScriptedResponse::json(R"x({"error":{"message":"The model `beta` does not exist (model not found)"}})x", 404));
    openWizard();
    connect(AIProviderType::openAICompatibleLocal, server.baseAddress(), QString());
    click(wizard->primaryButton());
    click(wizard->testButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->failurePanel()->isVisibleTo(wizard.get()); }, 8000));
    EXPECT_EQ(wizard->modelResult()->text(), QStringLiteral("The model did not answer the test message."));
    // contains() on the list itself compares whole titles, unlike the search in joined text used
    // for the table of failures.
    EXPECT_TRUE(noteTitles().contains(QStringLiteral("The selected cloud model is not usable")))
        << noteTitles().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(wizard->primaryButton()->isEnabled());
    EXPECT_TRUE(wizard->diagnosticSummary()->toPlainText().contains(QStringLiteral("Current app error: HTTP error 404")));
}

TEST_F(AISetupWizardTest, OnlyItsOwnButtonsCloseItAndSkippingRecordsTheDismissal)
{
    onboarding->completeOnboarding();
    openWizard();
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_TRUE(wizard->isVisible());
    wizard->close();
    EXPECT_TRUE(wizard->isVisible());
    // Neither Escape nor closing the window may count as a dismissal, so this is checked before
    // Skip is clicked.
    EXPECT_FALSE(onboarding->hasDismissedAISetupWizard());
    click(wizard->skipButton());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(onboarding->hasDismissedAISetupWizard());
    // Dismissal and completion are separate records: after a skip the setup is not marked as done,
    // and still the author is not prompted again.
    EXPECT_FALSE(onboarding->hasCompletedAISetup());
    EXPECT_FALSE(onboarding->shouldPromptForAISetup());
}

// Validate and Test Model are disabled while they run, which hands the keyboard on to Skip
// Setup; once they are done it is back on the default button, so the author's Return goes on
// with the setup instead of dropping it.
TEST_F(AISetupWizardTest, AfterEachCheckReturnGoesOnWithTheSetup)
{
    onboarding->completeOnboarding();
    openWizard();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // wizard must be active before the focus can be followed.
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    // Sends Return to whichever widget has the focus instead of naming one, since where the focus
    // lands is what is tested. A fatal failure leaves only this lambda, which is why its calls are
    // wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto pressReturn = [&] {
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys);
        EXPECT_NE(keys, wizard->skipButton());
        QTest::keyClick(keys, Qt::Key_Return);
    };
    connect(AIProviderType::ollama, server.baseAddress(), QString());
    ASSERT_NO_FATAL_FAILURE(pressReturn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->step() == AISetupWizardView::Step::model; }, 3000))
        << "visible: " << wizard->isVisible();
    ASSERT_TRUE(waitIdle());
    // The model step's first field is its list of models, where Return sends the test message
    // and, once it is answered, goes on; the last step has no field, so its default button has
    // the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), wizard->modelList());
    ASSERT_NO_FATAL_FAILURE(pressReturn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->primaryButton()->isEnabled(); }, 5000))
        << wizard->modelResult()->text().toStdString();
    // The Return that sent the test message must not also have moved on; it takes a second one to
    // reach the last step.
    EXPECT_EQ(wizard->step(), AISetupWizardView::Step::model);
    ASSERT_NO_FATAL_FAILURE(pressReturn());
    EXPECT_EQ(wizard->step(), AISetupWizardView::Step::completion);
    EXPECT_EQ(QApplication::focusWidget(), wizard->primaryButton());
    EXPECT_FALSE(onboarding->hasDismissedAISetupWizard());
}

} // namespace ai_setup_wizard_view_tests

using namespace ai_setup_wizard_view_tests;
