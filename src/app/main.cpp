#include "app/MainWindow.h"
#include "app/SearchPaletteHost.h"
#include "app/ExportMenus.h"
#include "app/StoreSetup.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/AppIdentity.h"
#include "platform/Logging.h"
#include "platform/TerminationSignals.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "theme/Appearance.h"
#include "viewmodels/OnboardingManager.h"
#include "views/onboarding/WelcomeOnboardingView.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>

#include <qcoro/qcorotask.h>

MIREFELL_LOG(lcApplication, "Application")

int main(int argc, char* argv[])
{
    mirefell::AppIdentity::apply();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    mirefell::Appearance::shared().apply();
    QApplication::setDesktopFileName(QString::fromLatin1(mirefell::AppIdentity::organizationDomain));
    mirefell::TerminationSignals::install();

    using mirefell::store::ModelConfiguration;
    auto storeSetup = mirefell::openModelStore(mirefell::modelSchema(),
                                               {ModelConfiguration::defaultStore(), ModelConfiguration::memory()});
    if (!storeSetup.container) {
        QMessageBox::critical(nullptr, QApplication::translate("mirefell::StoreSetup", "Database Warning"),
                              mirefell::criticalDatabaseText());
        return 1;
    }
    auto& context = storeSetup.container->mainContext();
    mirefell::AISettings::consolidate(context); // one settings record from here on; failures are logged
    // The document library opens its catalog and recent documents now.
    auto& library = mirefell::DocumentManager::shared();
    library.configure(&context);
    // Pending changes are written when the application quits, however it was asked to: the open
    // document and the library's lists first, then the records.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &context, [&context, &library] {
        if (!QCoro::waitFor(library.saveBeforeQuitting()))
            qCCritical(lcApplication).noquote() << "the open document could not be saved on quit";
        if (auto saved = context.save(); !saved)
            qCCritical(lcApplication).noquote() << "saving on quit failed:" << saved.error().description();
    });

    mirefell::setExportModelContext(&context);
    mirefell::MainWindow window(nullptr, &library);
    mirefell::installSearchPalette(window, library, context);
    window.show();
    if (const QString warning = storeSetup.warningMessage(); !warning.isEmpty())
        QTimer::singleShot(0, &window, [&window, warning] { mirefell::showDatabaseWarning(&window, warning); });
    if (mirefell::OnboardingManager::shared().shouldShowOnboardingAtStartup()) {
        QTimer::singleShot(0, &window, [&window] {
            auto* welcome = new mirefell::WelcomeOnboardingView(mirefell::OnboardingManager::shared(), {}, &window);
            welcome->setAttribute(Qt::WA_DeleteOnClose);
            welcome->open();
        });
    }
    return app.exec();
}
