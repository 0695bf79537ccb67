#include "theme/AccessibilitySettings.h"

#include "platform/Settings.h"

namespace mirefell {

AccessibilitySettings& AccessibilitySettings::shared()
{
    static AccessibilitySettings* instance = new AccessibilitySettings(Settings::standard());
    return *instance;
}

AccessibilitySettings::AccessibilitySettings(Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(reduceMotionKey) || key == QLatin1String(increaseContrastKey)
            || key == QLatin1String(reduceTransparencyKey))
            emit changed();
    });
}

bool AccessibilitySettings::reduceMotion() const
{
    return m_settings.value<bool>(QString::fromLatin1(reduceMotionKey), false);
}

bool AccessibilitySettings::increaseContrast() const
{
    return m_settings.value<bool>(QString::fromLatin1(increaseContrastKey), false);
}

bool AccessibilitySettings::reduceTransparency() const
{
    return m_settings.value<bool>(QString::fromLatin1(reduceTransparencyKey), false);
}

void AccessibilitySettings::setReduceMotion(bool on)
{
    m_settings.setValue(QString::fromLatin1(reduceMotionKey), on);
}

void AccessibilitySettings::setIncreaseContrast(bool on)
{
    m_settings.setValue(QString::fromLatin1(increaseContrastKey), on);
}

void AccessibilitySettings::setReduceTransparency(bool on)
{
    m_settings.setValue(QString::fromLatin1(reduceTransparencyKey), on);
}

} // namespace mirefell
