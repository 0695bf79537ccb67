#include "app/ApplicationWindow.h"

#include "app/ApplicationDelegate.h"
#include "app/ApplicationEntry.h"
#include "app/ControlKeyMonitor.h"
#include "app/InsightsMenu.h"
#include "app/MainWindow.h"
#include "app/NavigationMenu.h"
#include "app/SearchPaletteHost.h"
#include "app/TestimonialPromptScheduler.h"
#include "platform/store/ModelContainer.h"
#include "views/main/MainAppView.h"

namespace mirefell {

ApplicationWindow::ApplicationWindow(DocumentManager& library, store::ModelContainer& container)
    : m_window(std::make_unique<MainWindow>(nullptr, &library, &container.mainContext()))
{
    m_delegate = std::make_unique<ApplicationDelegate>(library, *m_window);
    m_entry = std::make_unique<ApplicationEntry>(library, container, *m_window, *m_delegate);
    ControlKeyMonitor::shared().install();
    store::ModelContext& context = container.mainContext();
    installInsightsMenu(*m_window, library, context);
    installTestimonialPrompt(*m_window, library);
    installSearchPalette(*m_window, library, context);
    installNavigationMenu(*m_window);
    if (MainAppView* state = m_window->appState())
        QObject::connect(state, &MainAppView::documentPickerRequested, m_entry.get(), &ApplicationEntry::showImportDialog);
}

ApplicationWindow::~ApplicationWindow() = default;

} // namespace mirefell
