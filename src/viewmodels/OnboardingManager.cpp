#include "viewmodels/OnboardingManager.h"

#include "platform/Settings.h"
#include "platform/preferences/OnboardingPreferences.h"

#include <QCoreApplication>

namespace mirefell {

OnboardingManager& OnboardingManager::shared()
{
    static OnboardingManager* instance = new OnboardingManager(Settings::standard(), qApp);
    return *instance;
}

OnboardingManager::OnboardingManager(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
    m_completed = OnboardingPreferences::completed.value(settings);
    // Only a stored flag counts here: anything else (a number too) leaves the default, true.
    const QVariant show = OnboardingPreferences::showOnStartup.stored(settings);
    m_showOnStartup = show.typeId() == QMetaType::Bool ? show.toBool() : OnboardingPreferences::showOnStartup.defaultValue();
    const QVariant seen = OnboardingPreferences::seenFeatures.stored(settings);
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
    m_completedAISetup = OnboardingPreferences::completedAISetup.value(settings);
    m_dismissedAISetup = OnboardingPreferences::dismissedAISetupWizard.value(settings);
}

void OnboardingManager::writeSeenFeatures()
{
    QStringList list(m_seenFeatures.begin(), m_seenFeatures.end());
    OnboardingPreferences::seenFeatures.setValue(m_settings, list);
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
    OnboardingPreferences::completed.setValue(m_settings, true);
    emit changed();
}

void OnboardingManager::setShowOnStartup(bool show)
{
    m_showOnStartup = show;
    OnboardingPreferences::showOnStartup.setValue(m_settings, show);
    emit changed();
}

void OnboardingManager::completeAISetup()
{
    m_completedAISetup = true;
    m_dismissedAISetup = true;
    OnboardingPreferences::completedAISetup.setValue(m_settings, true);
    OnboardingPreferences::dismissedAISetupWizard.setValue(m_settings, true);
    emit changed();
}

void OnboardingManager::dismissAISetupWizard()
{
    m_dismissedAISetup = true;
    OnboardingPreferences::dismissedAISetupWizard.setValue(m_settings, true);
    emit changed();
}

void OnboardingManager::reopenAISetupWizard()
{
    m_dismissedAISetup = false;
    OnboardingPreferences::dismissedAISetupWizard.setValue(m_settings, false);
    emit changed();
}

void OnboardingManager::resetOnboarding()
{
    m_completed = false;
    m_seenFeatures.clear();
    m_completedAISetup = false;
    m_dismissedAISetup = false;
    OnboardingPreferences::completed.setValue(m_settings, false);
    writeSeenFeatures();
    OnboardingPreferences::completedAISetup.setValue(m_settings, false);
    OnboardingPreferences::dismissedAISetupWizard.setValue(m_settings, false);
    emit changed();
}

} // namespace mirefell
