#include "viewmodels/OnboardingManager.h"

#include "platform/Settings.h"

#include <QCoreApplication>

namespace mirefell {

OnboardingManager& OnboardingManager::shared()
{
    static OnboardingManager* instance = new OnboardingManager(Settings::standard(), qApp);
    return *instance;
}

OnboardingManager::OnboardingManager(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    m_completed = settings.value<bool>(completedKey, false);
    m_showOnStartup = settings.value<bool>(showOnStartupKey, true);
    const QVariant seen = settings.object(seenFeaturesKey);
    if (seen.typeId() == QMetaType::QStringList) {
        const QStringList list = seen.toStringList();
        m_seenFeatures = QSet<QString>(list.begin(), list.end());
    } else if (seen.typeId() == QMetaType::QVariantList) {
        QSet<QString> features;
        bool allText = true;
        for (const QVariant& v : seen.toList()) {
            if (v.typeId() != QMetaType::QString) {
                allText = false;
                break;
            }
            features.insert(v.toString());
        }
        if (allText)
            m_seenFeatures = features;
    }
    m_completedAISetup = settings.value<bool>(completedAISetupKey, false);
    m_dismissedAISetup = settings.value<bool>(dismissedAISetupKey, false);
}

void OnboardingManager::writeSeenFeatures()
{
    QStringList list(m_seenFeatures.begin(), m_seenFeatures.end());
    m_settings.setValue(seenFeaturesKey, list);
}

void OnboardingManager::markFeatureSeen(const QString& feature)
{
    m_seenFeatures.insert(feature);
    writeSeenFeatures();
    emit changed();
}

void OnboardingManager::completeOnboarding()
{
    m_completed = true;
    m_settings.setValue(completedKey, true);
    emit changed();
}

void OnboardingManager::setShowOnStartup(bool show)
{
    m_showOnStartup = show;
    m_settings.setValue(showOnStartupKey, show);
    emit changed();
}

void OnboardingManager::completeAISetup()
{
    m_completedAISetup = true;
    m_dismissedAISetup = true;
    m_settings.setValue(completedAISetupKey, true);
    m_settings.setValue(dismissedAISetupKey, true);
    emit changed();
}

void OnboardingManager::dismissAISetupWizard()
{
    m_dismissedAISetup = true;
    m_settings.setValue(dismissedAISetupKey, true);
    emit changed();
}

void OnboardingManager::reopenAISetupWizard()
{
    m_dismissedAISetup = false;
    m_settings.setValue(dismissedAISetupKey, false);
    emit changed();
}

void OnboardingManager::resetOnboarding()
{
    m_completed = false;
    m_seenFeatures.clear();
    m_completedAISetup = false;
    m_dismissedAISetup = false;
    m_settings.setValue(completedKey, false);
    writeSeenFeatures();
    m_settings.setValue(completedAISetupKey, false);
    m_settings.setValue(dismissedAISetupKey, false);
    emit changed();
}

} // namespace mirefell
