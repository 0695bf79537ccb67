#include "app/TestimonialPromptScheduler.h"

#include "services/library/DocumentManager.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/TestimonialPromptManager.h"
#include "views/onboarding/TestimonialPromptView.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace mirefell {

void installTestimonialPrompt(QMainWindow& window, DocumentManager& library)
{
    struct State {
        bool scheduled = false;
        QPointer<TestimonialPromptView> sheet;
    };
    auto state = std::make_shared<State>();
    QPointer<QMainWindow> main(&window);
    const auto canAsk = [main, &library, state] {
        return main && !state->sheet && library.currentDocument().has_value()
               && OnboardingManager::shared().hasCompletedOnboarding() && !QApplication::activeModalWidget();
    };
    const auto schedule = [main, state, canAsk] {
        if (state->scheduled || !canAsk())
            return;
        state->scheduled = true;
        QTimer::singleShot(1500, main, [main, state, canAsk] {
            state->scheduled = false;
            if (!canAsk())
                return;
            TestimonialPromptManager& manager = TestimonialPromptManager::shared();
            manager.evaluatePrompt();
            if (!manager.shouldShowPrompt())
                return;
            auto* sheet = new TestimonialPromptView(manager, main);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            state->sheet = sheet;
            sheet->open();
        });
    };
    QObject::connect(&library, &DocumentManager::currentDocumentChanged, &window, schedule);
    QTimer::singleShot(0, &window, schedule);
}

} // namespace mirefell
