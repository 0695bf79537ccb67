// The AI settings page and the setup wizard, against a local server that answers at once
// (offscreen; never run by ctest). Each figure is the median of its runs, in seconds:
//   ai-tab-open     the AI tab created and shown, to its first paint with 500 cached models listed
//   model-refresh   "Refresh" with 1,000 models from the server, to the list shown, minus the
//                   server's own time for the listing
//   validate        the wizard's "Validate" against that server, minus the server's time for its
//                   two requests (the check and the listing)
//   diagnostics     a snapshot, its summary and its notes, with an in-memory keyring

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/Settings.h"
#include "platform/keychain/KeychainService.h"
#include "platform/keychain/SecretStore.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/chat/ChatModelChoice.h"
#include "services/ai/providers/ModelCache.h"
#include "support/BenchFigures.h"
#include "support/LocalHttpServer.h"
#include "viewmodels/AISetupSession.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AISetupWizardView.h"
#include "views/settings/AISettingsView.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>

#include <qcoro/qcorotask.h>

using namespace mirefell;
using namespace mirefell::ai;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;

namespace {

// Has no time limit: a condition that never comes true hangs the bench. Each pass handles events
// for about 1 ms at most, so conditions are tested often.
void spin(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Gives ids "model-0" up to count - 1, with a comma before each entry but the first so that the
// list stays valid JSON.
QByteArray modelList(int count)
{
    QByteArray body = R"({"object":"list","data":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += R"({"id":"model-)" + QByteArray::number(i) + R"(","object":"model","owned_by":"local"})";
    }
    return body + "]}";
}

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Passes the base class's answer on, so watching doesn't stop the widget from painting.
        return QObject::eventFilter(watched, event);
    }
};

// The server's own time for one listing: the request and the whole body, nothing parsed.
double serverTime(QNetworkAccessManager& network, const QUrl& url)
{
    // Also takes 15 samples in a smoke run, since the figures below are corrected by this median.
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        spin([&] { return reply->isFinished(); });
        // Takes the body out while the timer runs, so the sample covers the transfer and the copy
        // but no parsing.
        reply->readAll();
        runs.push_back(timer.nsecsElapsed() / 1e9);
        // Deleted later by the event loop, which is Qt's rule for replies, as events for them may
        // still be queued.
        reply->deleteLater();
    }
    return bench::percentile(runs, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto defaults = Settings::inMemory();
    ModelCache cache(*defaults, [] { return QDateTime::currentDateTimeUtc(); });
    ModelCache::setShared(&cache);
    // Swapped in before any page or session exists, so the keys they look up come from memory and
    // not from the user's keyring.
    KeychainService::setSharedStore(std::make_shared<InMemorySecretStore>());
    OnboardingManager onboarding(*defaults);

    LocalHttpServer server;
    server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(modelList(bench::sized(1000, 100))));

    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!container)
        return 1;
    store::ModelContext& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    auto* settings = context.create<AISettings>();
    settings->setProvider(AIProviderType::openAICompatibleLocal);
    // The endpoint ends in /v1 and the listing is served at /v1/models, so the two must keep the
    // same prefix.
    settings->openAICompatibleLocalEndpoint = server.baseAddress() + QStringLiteral("/v1");
    // This id is in both the cached and the served list, even at smoke size, so the chosen model
    // is one that the menu can show.
    settings->setModel(QStringLiteral("model-7"), AIProviderType::openAICompatibleLocal);
    (void)context.save();

    AIServiceManager manager(AppVariant::direct);
    AIConnectivityManager connectivity(manager, {}, false);
    // Holds plain pointers to objects in main, which must outlive each page, wizard and session
    // made from it.
    const AISetupDependencies dependencies{&context, &manager, &connectivity};

    // ---- ai-tab-open: 500 models in the cache ----
    std::vector<AIModelInfo> cached;
    for (int i = 0; i < bench::sized(500, 50); ++i)
        cached.push_back(AIModelInfo{QStringLiteral("model-%1").arg(i), QStringLiteral("model-%1").arg(i),
                                     AIProviderType::openAICompatibleLocal, std::nullopt, std::nullopt, std::nullopt});
    std::vector<double> opens;
    for (int run = 0; run < bench::sized(15, 1); ++run) {
        // Filled again before each run, so every page opens on the same 500 models whatever the
        // last one left in the cache.
        cache.cacheModels(cached, AIProviderType::openAICompatibleLocal);
        QElapsedTimer timer;
        // Starts before the page is constructed, so building the widgets counts as well as showing
        // them.
        timer.start();
        auto view = std::make_unique<AISettingsView>(dependencies, std::function<void()>{}, true);
        PaintWatch watch;
        view->installEventFilter(&watch);
        view->resize(640, 900);
        view->show();
        const QComboBox* menu = view->findChild<QComboBox*>(QStringLiteral("modelMenu"));
        // Waits for both the list and a paint, as either may come first. At least 500 is enough,
        // because a refresh from the server may already have brought the list to 1,000.
        spin([&] { return menu->count() >= bench::sized(500, 50) && watch.painted; });
        opens.push_back(timer.nsecsElapsed() / 1e9);
        // Lets the page's background work finish outside the timing, so it isn't destroyed midway
        // and doesn't slow the next run.
        spin([&] { return view->pendingOperations() == 0; });
    }
    bench::print("ai-tab-open", bench::percentile(opens, 0.5));

    // ---- model-refresh: 1,000 models from the server ----
    QNetworkAccessManager network;
    // Measured once against the same route and reused for both figures below.
    const double listing = serverTime(network, server.url(QStringLiteral("/v1/models")));
    {
        // The block destroys this page before the wizard is timed.
        AISettingsView view(dependencies, {}, true);
        view.resize(640, 900);
        view.show();
        // The page may load models by itself when it opens. That has to be over before the first
        // click, or its time would be counted as the refresh.
        spin([&] { return view.pendingOperations() == 0 && !view.session().models().isLoadingModels(); });
        auto* refresh = view.findChild<QPushButton*>(QStringLiteral("refreshModelsButton"));
        const QComboBox* menu = view.findChild<QComboBox*>(QStringLiteral("modelMenu"));
        std::vector<double> refreshes;
        for (int run = 0; run < bench::sized(15, 1); ++run) {
            QElapsedTimer timer;
            timer.start();
            refresh->click();
            // From the second run on the menu is already full, so it is the loading flag that
            // holds the wait until the new list is in.
            spin([&] { return !view.session().models().isLoadingModels() && menu->count() == bench::sized(1000, 100); });
            refreshes.push_back(timer.nsecsElapsed() / 1e9 - listing);
            spin([&] { return view.pendingOperations() == 0; });
        }
        // The listing time is itself a median, so noise can push a very short refresh below zero;
        // it is then shown as 0.
        bench::print("model-refresh", std::max(0.0, bench::percentile(refreshes, 0.5)));
    }

    // ---- validate: the wizard against the same server ----
    {
        AISetupWizardView wizard(onboarding, dependencies);
        wizard.show();
        // The wizard must be idle first, or the wait after the click could end on work that was
        // already under way.
        spin([&] { return !wizard.isBusy() && !wizard.session().models().isLoadingModels(); });
        std::vector<double> validations;
        for (int run = 0; run < bench::sized(15, 1); ++run) {
            QElapsedTimer timer;
            timer.start();
            wizard.validateButton()->click();
            spin([&] { return !wizard.isBusy(); });
            // The listing's time stands in for both requests: with a listing of 2 ms, 4 ms are
            // taken off.
            validations.push_back(timer.nsecsElapsed() / 1e9 - 2 * listing);
        }
        bench::print("validate", std::max(0.0, bench::percentile(validations, 0.5)));
    }

    // ---- diagnostics: snapshot, summary and notes ----
    {
        AISetupSession session(dependencies);
        // Gives the snapshot an error to report, so the summary and the notes are built for a
        // failing setup.
        session.setCurrentError(QStringLiteral("HTTP error 429: Too Many Requests"));
        std::vector<double> diagnostics;
        for (int run = 0; run < bench::sized(50, 2); ++run) {
            QElapsedTimer timer;
            timer.start();
            const auto snapshot = QCoro::waitFor(session.snapshot());
            const QString summary = AISetupSupport::diagnosticSummary(snapshot);
            const auto notes = AISetupSupport::troubleshootingNotes(snapshot);
            diagnostics.push_back(timer.nsecsElapsed() / 1e9);
            // Checked after the timer is read, so it adds nothing to the figure. An empty summary
            // or no notes ends the bench with code 2, since the time would then be that of no
            // work.
            if (summary.isEmpty() || notes.empty())
                return 2;
        }
        bench::print("diagnostics", bench::percentile(diagnostics, 0.5));
    }
    return 0;
}
