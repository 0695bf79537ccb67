/*
 * Two signals, a change of the current document and a request from the launch flow, lead to one
 * delayed check that may open the testimonial sheet. The conditions are tested when the signal
 * arrives and again when the timer fires, because the document or the launch flow can change in
 * between. The lambdas share one State through a shared_ptr, which keeps it alive after the
 * install function returns.
 */
#include "app/TestimonialPromptScheduler.h"

#include "app/MainWindow.h"
#include "services/library/DocumentManager.h"
#include "viewmodels/MainWindowLaunchFlow.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/TestimonialPromptManager.h"
#include "views/onboarding/TestimonialPromptView.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace mirefell {

void installTestimonialPrompt(MainWindow& window, DocumentManager& library)
{
    struct State {
        // True from the start of the timer until it fires, so two signals 0.5 s apart give one
        // check, 1.5 s after the first.
        bool scheduled = false;
        // Becomes null by itself when the sheet is deleted, which lets a later signal ask again.
        QPointer<TestimonialPromptView> sheet;
    };
    auto state = std::make_shared<State>();
    QPointer<MainWindow> main(&window);
    // The library is captured by reference and must outlive these connections, while the window is
    // watched through a QPointer.
    const auto canAsk = [main, &library, state] {
        if (!main || state->sheet || !library.currentDocument().has_value())
            return false;
        const MainWindowState* shown = main->appState();
        if (!shown)
            return false;
        const MainWindowLaunchFlow& flow = shown->launchFlow();
        return flow.initialLaunchFlowStep() == MainWindowLaunchFlow::Step::ready && !flow.showingOnboarding()
            && !flow.showingAISetupWizard();
    };
    const auto schedule = [main, state, canAsk] {
        if (state->scheduled || !canAsk())
            return;
        state->scheduled = true;
        // With the window as context object, the timer's callback is dropped if the window is
        // destroyed first.
        QTimer::singleShot(1500, main, [main, state, canAsk] {
            // Cleared before the early returns below, otherwise one refused check would block all
            // later ones.
            state->scheduled = false;
            if (!canAsk())
                return;
            TestimonialPromptManager& manager = TestimonialPromptManager::shared();
            manager.evaluatePrompt();
            if (!manager.shouldShowPrompt())
                return;
            auto* sheet = new TestimonialPromptView(manager, main);
            // Deletion on close is what resets the QPointer in State; a sheet that was merely
            // hidden would keep canAsk false.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            state->sheet = sheet;
            sheet->open();
        });
    };
    // The window is the receiver, so the connection ends with it.
    QObject::connect(&library, &DocumentManager::currentDocumentChanged, &window, schedule);
    if (MainWindowState* shown = window.appState())
        QObject::connect(&shown->launchFlow(), &MainWindowLaunchFlow::testimonialEvaluationRequested, &window, schedule);
}

} // namespace mirefell
