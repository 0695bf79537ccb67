#pragma once

#include "theme/AppearanceMode.h"

#include <QObject>
#include <QPalette>

namespace mirefell {

class Settings;

// Puts the author's appearance choice into effect for the whole running application.
//
// "appearanceMode" holds the raw value of an AppearanceMode; "light" and "dark" install the
// Fusion palette built from the theme's tokens, and "system" — or any text that is not exactly
// a raw value — leaves the desktop's palette in force (or, when the desktop's palette is light
// but the desktop asks for a dark theme, installs the dark palette). A change of the setting
// takes effect at once: every widget receives the palette change and redraws.
class Appearance : public QObject {
    Q_OBJECT
public:
    // Bound to Settings::standard().
    static Appearance& shared();

    explicit Appearance(Settings& settings, QObject* parent = nullptr);

    // Applies the stored mode now and follows every later change of the setting.
    void apply();

    // The stored mode; `system` for an absent or unrecognised value.
    AppearanceMode mode() const;
    // Stores the mode (which applies it).
    void setMode(AppearanceMode mode);

    // Whether the palette in force is dark.
    static bool isDark();

    // The palette installed for a forced scheme.
    static QPalette palette(ColorScheme scheme);
    // Whether the desktop asks for dark surroundings: its palette is dark, or its GTK theme
    // is a dark variant.
    static bool systemPrefersDark(const QPalette& desktopPalette);

signals:
    // The application's palette was replaced.
    void appearanceChanged();

private:
    void applyMode(AppearanceMode mode);

    Settings& m_settings;
    bool m_following = false;
};

} // namespace mirefell
