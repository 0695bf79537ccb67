/*
 * Keeps the application's palette in step with the stored appearance setting. Choosing a mode only
 * writes the preference; once apply() has run, the settings' change signal leads back to the code
 * that picks a palette, installs it for the whole application and announces it. The desktop's own
 * palette is captured when the object is built, so it can be brought back later, which requires
 * that no other palette has been installed before then.
 */
#include "theme/Appearance.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/AppearancePreferences.h"
#include "theme/ControlStyle.h"

#include <QApplication>

namespace mirefell {

MIREFELL_LOG(lcAppearance, "Appearance")

namespace {

QColor rgb(RGBComponents c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// The desktop's palette: what the application shows when no palette of ours is installed.
QPalette desktopPalette()
{
    // Captured on the first call only; later calls return the same copy even while a palette of
    // ours is installed.
    static const QPalette captured = QGuiApplication::palette();
    return captured;
}

} // namespace

Appearance& Appearance::shared()
{
    // The application object is the parent and deletes the instance, so the first call has to come
    // after qApp exists and no call may follow its destruction.
    static Appearance* instance = new Appearance(Settings::standard(), qApp);
    return *instance;
}

Appearance::Appearance(Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Remember the desktop's palette before any palette of ours replaces it.
    desktopPalette();
}

void Appearance::apply()
{
    // The shared control look comes with the palettes: both are part of the appearance.
    MirefellStyle::install();
    // Connects once, so calling apply() again does not make each later change run applyMode()
    // several times.
    if (!m_following) {
        m_following = true;
        connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
            if (AppearancePreferences::appearanceMode.is(key))
                applyMode(mode());
        });
    }
    applyMode(mode());
}

AppearanceMode Appearance::mode() const
{
    // A stored value that matches no mode counts as system.
    return fromRaw<AppearanceMode>(AppearancePreferences::appearanceMode.value(m_settings)).value_or(AppearanceMode::system);
}

void Appearance::setMode(AppearanceMode mode)
{
    AppearancePreferences::appearanceMode.setValue(m_settings, toRaw(mode));
}

bool Appearance::isDark()
{
    // Judged from the installed palette, not from the mode, so it also answers for system mode and
    // before apply() has run.
    return isDarkPalette(QGuiApplication::palette());
}

void Appearance::applyMode(AppearanceMode mode)
{
    QPalette target;
    if (const std::optional<ColorScheme> scheme = colorScheme(mode)) {
        target = palette(*scheme);
    } else {
        const QPalette desktop = desktopPalette();
        // Our dark palette steps in only when the desktop asks for dark but supplies a light
        // palette. A desktop palette that is already dark keeps its own colours.
        target = (!isDarkPalette(desktop) && systemPrefersDark(desktop)) ? palette(ColorScheme::dark) : desktop;
    }
    qCDebug(lcAppearance) << "appearance" << toRaw(mode) << "dark" << isDarkPalette(target);
    // The palette is installed before the signal goes out, so a listener that calls isDark() sees
    // the new state. The signal is sent even if the palette came out the same.
    QApplication::setPalette(target);
    emit appearanceChanged();
}

bool Appearance::systemPrefersDark(const QPalette& desktop)
{
    if (isDarkPalette(desktop))
        return true;
    // GTK desktops name a dark variant as "<theme>:dark"; the theme name itself often says it.
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME").toLower();
    // Lower-casing first lets a name ending in "-Dark" match as well. An unset variable matches
    // neither ending and counts as light.
    return gtkTheme.endsWith(QLatin1String(":dark")) || gtkTheme.endsWith(QLatin1String("-dark"));
}

QPalette Appearance::palette(ColorScheme scheme)
{
    namespace C = AppTheme::Colors;
    const bool dark = scheme == ColorScheme::dark;
    QPalette p;
    const QColor window = dark ? QColor(42, 42, 44) : QColor(236, 236, 236);
    const QColor text = dark ? QColor(242, 242, 247) : QColor(29, 29, 31);
    const QColor base = dark ? QColor(30, 30, 30) : QColor(255, 255, 255);
    const QColor disabledText = dark ? QColor(110, 110, 115) : QColor(160, 160, 165);

    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? QColor(44, 44, 46) : QColor(245, 245, 247));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    // Placeholders and the secondary captions that take this role stay readable (4.5:1 and more).
    p.setColor(QPalette::PlaceholderText, dark ? QColor(242, 242, 247, 168) : QColor(29, 29, 31, 173));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, dark ? QColor(58, 58, 60) : QColor(246, 246, 246));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, rgb(dark ? C::errorDark : C::errorLight));
    p.setColor(QPalette::Light, dark ? QColor(74, 74, 76) : QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, dark ? QColor(58, 58, 60) : QColor(240, 240, 240));
    p.setColor(QPalette::Dark, dark ? QColor(20, 20, 20) : QColor(160, 160, 160));
    p.setColor(QPalette::Mid, dark ? QColor(26, 26, 26) : QColor(200, 200, 200));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // The accent colours of the theme read the Highlight role, so under our palettes they match
    // the primary action colour.
    p.setColor(QPalette::Highlight, rgb(dark ? C::primaryActionDark : C::primaryActionLight));
    p.setColor(QPalette::HighlightedText, dark ? QColor(0, 0, 0) : QColor(255, 255, 255));
    p.setColor(QPalette::Link, rgb(dark ? C::infoDark : C::infoLight));
    p.setColor(QPalette::LinkVisited, rgb(dark ? C::organizationDark : C::organizationLight));
    // Setting a colour without a group writes it to all groups, so the disabled colours have to
    // follow the general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, dark ? QColor(80, 80, 80) : QColor(190, 190, 190));
    return p;
}

} // namespace mirefell
