#pragma once

#include <QObject>
#include <QString>

namespace mirefell {

class Settings;

// The accessibility preferences the theme honours. The desktop offers no common source for
// them, so they are preferences of our own, kept in the settings under these keys (booleans,
// default off):
//   "reduceMotion"       — self-moving indicators stand still, press and value animations jump;
//   "increaseContrast"   — card borders get stronger, window chrome turns opaque;
//   "reduceTransparency" — window chrome turns opaque.
// Widgets read the values when they draw or start an animation and listen to changed().
class AccessibilitySettings : public QObject {
    Q_OBJECT
public:
    // Bound to Settings::standard().
    static AccessibilitySettings& shared();

    explicit AccessibilitySettings(Settings& settings, QObject* parent = nullptr);

    bool reduceMotion() const;
    bool increaseContrast() const;
    bool reduceTransparency() const;

    void setReduceMotion(bool on);
    void setIncreaseContrast(bool on);
    void setReduceTransparency(bool on);

signals:
    // One of the three preferences changed.
    void changed();

private:
    Settings& m_settings;
};

} // namespace mirefell
