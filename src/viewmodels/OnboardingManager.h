#pragma once
// The first-run state: whether the welcome pages were completed, whether the author asked not
// to see them again, the one-time tips already seen, and where the AI setup wizard stands. Read
// from the settings once when the object is created; every change is written back at once,
// key by key. GUI thread only.

#include <QObject>
#include <QSet>
#include <QString>

namespace mirefell {

class Settings;

class OnboardingManager : public QObject {
    Q_OBJECT
public:
    static OnboardingManager& shared();
    explicit OnboardingManager(Settings& settings, QObject* parent = nullptr);

    bool hasCompletedOnboarding() const { return m_completed; }
    bool showOnStartup() const { return m_showOnStartup; }
    const QSet<QString>& seenFeatures() const { return m_seenFeatures; }
    bool hasCompletedAISetup() const { return m_completedAISetup; }
    bool hasDismissedAISetupWizard() const { return m_dismissedAISetup; }

    bool shouldPromptForAISetup() const { return m_completed && !m_completedAISetup && !m_dismissedAISetup; }

    void markFeatureSeen(const QString& feature);
    bool hasSeenFeature(const QString& feature) const { return m_seenFeatures.contains(feature); }
    void completeOnboarding();
    void setShowOnStartup(bool show);
    void completeAISetup();
    void dismissAISetupWizard();
    void reopenAISetupWizard();
    void resetOnboarding();

signals:
    void changed();

private:
    void writeSeenFeatures();

    Settings& m_settings;
    bool m_completed = false;
    bool m_showOnStartup = true;
    QSet<QString> m_seenFeatures;
    bool m_completedAISetup = false;
    bool m_dismissedAISetup = false;
};

} // namespace mirefell
