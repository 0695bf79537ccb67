/*
 * Offers three boolean preferences from a Settings store and merges the store's change notices
 * into one signal. Nothing is cached: getters read the store and setters only write to it, so
 * changed() comes solely from the store's own valueChanged. The store must outlive this object,
 * which keeps a reference to it.
 */
#include "theme/AccessibilitySettings.h"

#include "platform/Settings.h"
#include "platform/preferences/AppearancePreferences.h"

namespace mirefell {

using AP = AppearancePreferences;

AccessibilitySettings& AccessibilitySettings::shared()
{
    // Allocated once and not deleted here, so the returned reference does not dangle during static
    // destruction.
    static AccessibilitySettings* instance = new AccessibilitySettings(Settings::standard());
    return *instance;
}

AccessibilitySettings::AccessibilitySettings(Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        // The signal carries no key, so listeners have to read again whichever values they use.
        if (AP::reduceMotion.is(key) || AP::increaseContrast.is(key) || AP::reduceTransparency.is(key))
            emit changed();
    });
}

bool AccessibilitySettings::reduceMotion() const
{
    return AP::reduceMotion.value(m_settings);
}

bool AccessibilitySettings::increaseContrast() const
{
    return AP::increaseContrast.value(m_settings);
}

bool AccessibilitySettings::reduceTransparency() const
{
    return AP::reduceTransparency.value(m_settings);
}

void AccessibilitySettings::setReduceMotion(bool on)
{
    AP::reduceMotion.setValue(m_settings, on);
}

void AccessibilitySettings::setIncreaseContrast(bool on)
{
    AP::increaseContrast.setValue(m_settings, on);
}

void AccessibilitySettings::setReduceTransparency(bool on)
{
    AP::reduceTransparency.setValue(m_settings, on);
}

} // namespace mirefell
