#include "app/ApplicationDelegate.h"
#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/CommandLineRequest.h"
#include "app/MainWindow.h"
#include "views/main/MainShellView.h"
#include "views/main/WorkspaceEditorHost.h"
#include "app/QuitSaving.h"
#include "app/SaveAsPanel.h"
#include "app/ExportMenus.h"
#include "app/SingleInstance.h"
#include "app/StoreSetup.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/AppIdentity.h"
#include "platform/FileCoordinator.h"
#include "platform/HelperProcesses.h"
#include "platform/Logging.h"
#include "platform/PrivateFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/store/ModelContext.h"
#include "views/export/DataExportView.h"
#include "views/editor/EditorPanelView.h"
#include "platform/Settings.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/insights/WritingHistoryLibraryObserver.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "services/library/DocumentManager.h"
#include "services/portability/DataPortabilityService.h"
#include "theme/Appearance.h"
#include "viewmodels/OnboardingManager.h"
#include "views/onboarding/WelcomeOnboardingView.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QJsonObject>
#include <QMessageBox>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

MIREFELL_LOG(lcApplication, "Application")

namespace {

// How long the end of the process waits for work still running on the thread pool.
constexpr int poolGraceMilliseconds = 750;

int runApplication(QApplication& app);

} // namespace

int main(int argc, char* argv[])
{
    mirefell::AppIdentity::apply();
    QApplication app(argc, argv);
    const int code = runApplication(app);
    // No outside program of ours goes on after the quit (a conversion to import an old Word
    // document): each is stopped now, and the work that waited for it ends and cleans up.
    mirefell::HelperProcesses::stopAll();
    // Everything that must outlive the process was written before the event loop ended (the
    // quit saves the documents and the records). What may still run on the pool is work whose
    // result no one waits for any more: an import of a hostile file, the count of a large
    // library. The application object would wait for it without end; the process ends instead.
    if (!QThreadPool::globalInstance()->waitForDone(poolGraceMilliseconds)) {
        qCInfo(lcApplication).nospace() << "quit-unfinished-work abandoned=" << QThreadPool::globalInstance()->activeThreadCount();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

namespace {

int runApplication(QApplication& app)
{
    // Before anything is read or written there: the application's own folders are private.
    if (!mirefell::AppIdentity::makeFoldersPrivate())
        qCWarning(lcApplication) << "the application folders could not all be made private";
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    mirefell::Appearance::shared().apply();
    QApplication::setDesktopFileName(QString::fromLatin1(mirefell::AppIdentity::organizationDomain));
    // The installed theme icon where there is one, else the icon built into the program.
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(mirefell::AppIdentity::organizationDomain),
                                                 QIcon(QStringLiteral(":/app/icon.svg"))));
    mirefell::TerminationSignals::install();

    const QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(qPrintable(mirefell::CommandLineRequest::helpText()), stdout);
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("Mirefell %s\n", mirefell::AppIdentity::applicationVersion);
        return 0;
    }
    QString parseError;
    const auto request = mirefell::CommandLineRequest::parse(arguments, QDir::currentPath(), &parseError);
    if (!request) {
        std::fprintf(stderr, "%s\n%s", qPrintable(parseError), qPrintable(mirefell::CommandLineRequest::helpText()));
        return 2;
    }
    // A running instance takes the request and is brought to the front; this launch ends.
    mirefell::SingleInstance instance(mirefell::SingleInstance::defaultServerPath());
    const auto printAnswer = [](const QJsonObject& answer) {
        const QString message = answer.value(QStringLiteral("message")).toString();
        if (!message.isEmpty())
            std::fprintf(answer.value(QStringLiteral("ok")).toBool() ? stdout : stderr, "%s\n", qPrintable(message));
        return answer.value(QStringLiteral("ok")).toBool(true) ? 0 : 1;
    };
    if (const auto answer = mirefell::SingleInstance::forward(instance.serverPath(), request->toJson()))
        return printAnswer(*answer);
    const bool listening = instance.listen();
    if (!listening && mirefell::SingleInstance::forward(instance.serverPath(), request->toJson())) {
        qCInfo(lcApplication) << "another instance started at the same time and took the request";
        return 0;
    }
    // The user's only instance: the temporary copies an earlier run left (an import or an
    // export a quit cut short, or a kill) go before this run makes any. Without that certainty
    // the folder is left alone, as another instance may be using it.
    if (listening) {
        if (mirefell::claimPrivateTemporaryRoot())
            qCInfo(lcApplication) << "temporary-folder-emptied";
        else
            qCWarning(lcApplication) << "the temporary folder was not emptied: it is in use or cannot be made private";
    }

    using mirefell::store::ModelConfiguration;
    auto storeSetup = mirefell::openModelStore(mirefell::modelSchema(),
                                               {ModelConfiguration::defaultStore(), ModelConfiguration::memory()});
    if (!storeSetup.container) {
        // Not even an empty store in memory: there is nothing to run on.
        QMessageBox::critical(nullptr, QApplication::translate("mirefell::StoreSetup", "Database Warning"),
                              mirefell::criticalDatabaseText() + QStringLiteral("\n\nError: ") + storeSetup.fallbackError);
        return 1;
    }
    auto& context = storeSetup.container->mainContext();
    // The document library opens its catalog and recent documents now.
    auto& library = mirefell::DocumentManager::shared();
    library.configure(&context);
    library.setAssetFileDeleter(
        [](const mirefell::WorkspaceAsset& asset) { mirefell::WorkspaceAssetStore::shared().deleteFiles(asset); });
    // The one exporter of the whole library, for every screen that exports it.
    mirefell::DataPortabilityService portabilityService(mirefell::WorkspaceAssetStore::shared());
    mirefell::DataExportView::setDefaultEnvironment(
        {&context, &library, {}, {}, &mirefell::WorkspaceAssetStore::shared(), &portabilityService});
    // Writing history: the library's totals now, then one entry for every document written.
    auto& writingHistory = mirefell::WritingHistoryTrackingService::shared();
    writingHistory.configure(&context);
    (new mirefell::WritingHistoryLibraryObserver(library, writingHistory, &library))->start();
    // Pending changes are written when the application quits, however it was asked to: the
    // documents and the library's lists first, then the records.
    mirefell::installQuitSaving(library, context);

    mirefell::setExportModelContext(&context);
    if (request->runsWithoutWindow())
        return printAnswer(mirefell::ApplicationEntry::captureWithoutWindow(library, *storeSetup.container, *request));

    mirefell::EditorPanelView::setModelContext(&context); // the proofing panels' score history
    mirefell::SaveAsPanel::install(library); // Save As of the main window and the pop-out windows
    // The on-device model: a local model server chosen in the AI settings, probed now and
    // whenever the choice changes; released before the application object goes.
    mirefell::OnDeviceModel::setShared(std::make_shared<mirefell::ai::LocalServerOnDeviceModel>(mirefell::Settings::standard()));
    const std::unique_ptr<void, void (*)(void*)> onDeviceModelRelease(&app, [](void*) { mirefell::OnDeviceModel::setShared(nullptr); });
    mirefell::OnDeviceModel::shared().probeAvailability();
    // The paragraph index of saved books, in the cache folder; it outlives every window.
    mirefell::SqliteParagraphIndex paragraphIndex(mirefell::SqliteParagraphIndex::defaultPath());
    library.setParagraphIndex(&paragraphIndex);
    const std::unique_ptr<void, void (*)(void*)> paragraphIndexRelease(&library, [](void* handedTo) {
        static_cast<mirefell::DocumentManager*>(handedTo)->setParagraphIndex(nullptr);
    });
    mirefell::ApplicationWindow shell(library, *storeSetup.container);
    shell.setParagraphIndex(&paragraphIndex);
    mirefell::MainWindow& window = shell.window();
    mirefell::ApplicationEntry& entry = shell.entry();
    // A termination signal ends the session: no question, every unsaved document is written.
    if (auto* termination = mirefell::TerminationSignals::install())
        termination->setHandler([&shell](int) { shell.delegate().endSession(); });
    instance.setHandler([&entry](const QJsonObject& message, std::function<void(const QJsonObject&)> reply) {
        entry.handle(mirefell::CommandLineRequest::fromJson(message), std::move(reply));
    });
    window.show();
    // What a backup killed part-way left in the exports folder goes now, off the GUI thread, and
    // so do the lock files of killed processes.
    QThreadPool::globalInstance()->start([] {
        mirefell::portability::removeStaleBackupStaging(mirefell::portability::defaultExportDirectory());
        mirefell::FileCoordinator::removeStaleLockFiles();
    });
    if (!request->isEmpty())
        QTimer::singleShot(0, &entry, [&entry, request = *request] { entry.handle(request); });
    // The main window observes the fallback notification; it is posted once the event loop runs.
    mirefell::postStoreFallback(storeSetup);
    // The outside programs stop as the event loop ends, before the windows and the library go.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { mirefell::HelperProcesses::stopAll(); });
    // Onboarding, when it is due, opens with the window's launch flow.
    return app.exec();
}

} // namespace
