#pragma once
// What the author has already been shown or asked: onboarding, the AI set-up, the home
// screen's tips and the testimonial prompt.

#include "platform/Preference.h"

#include <QStringList>

namespace mirefell {

struct OnboardingPreferences {
    static inline const Preference<bool> completed{"hasCompletedOnboarding", false};
    static inline const Preference<bool> showOnStartup{"showOnboardingOnStartup", true};
    // Raw names of the features whose introduction was seen.
    static inline const Preference<QStringList> seenFeatures{"seenFeatures", {}};
    static inline const Preference<bool> completedAISetup{"hasCompletedAISetup", false};
    static inline const Preference<bool> dismissedAISetupWizard{"hasDismissedAISetupWizard", false};

    static inline const Preference<bool> hasSeenTips{"hasSeenTips", false};
    static inline const Preference<bool> dismissedAISetupSuggestion{"hasDismissedAISetupSuggestion", false};

    static inline const Preference<bool> testimonialSubmitted{"com.lorvane.testimonial.submitted", false};
    static inline const Preference<qint64> testimonialSessionCount{"com.lorvane.testimonial.sessionCount", 0};
    // Seconds since the epoch; 0 when not yet recorded.
    static inline const Preference<double> testimonialFirstLaunchDate{"com.lorvane.testimonial.firstLaunchDate", 0.0};
    static inline const Preference<double> testimonialPromptDismissedDate{"com.lorvane.testimonial.promptDismissedDate",
                                                                          0.0};
};

} // namespace mirefell
