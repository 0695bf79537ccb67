#pragma once

#include "theme/ThemeColor.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QString>

#include <vector>

namespace mirefell {

// A drop shadow: colour, blur radius, and vertical and horizontal offset, in points. The colour,
// the blur and the vertical offset are fixed when it is made; the horizontal offset may be moved.
struct ShadowStyle {
    const QColor color;
    const double radius = 0;
    const double y = 0;
    double x = 0;
    friend bool operator==(const ShadowStyle&, const ShadowStyle&) = default;
};

// A timing curve for animations: ease-in-out over a duration, or a spring given by its
// response (the period of the undamped spring) and damping fraction.
struct AnimationCurve {
    enum class Kind { EaseInOut, Spring };
    Kind kind = Kind::EaseInOut;
    double duration = 0;        // seconds, ease-in-out curves
    double response = 0;        // seconds, springs
    double dampingFraction = 0; // springs
    double blendDuration = 0;   // springs

    static constexpr AnimationCurve easeInOut(double seconds) { return {Kind::EaseInOut, seconds, 0, 0, 0}; }
    static constexpr AnimationCurve spring(double response, double damping, double blend = 0)
    {
        return {Kind::Spring, 0, response, damping, blend};
    }

    // How long the animation runs: the duration, or for a spring the time its swing takes to
    // settle within a thousandth of the distance.
    int durationMs() const;
    QEasingCurve easingCurve() const;
    // The spring's position (0 at the start, 1 at rest) after `progress` of durationMs().
    double springValue(double progress) const;
    // The curve repeated back and forth: at `loopProgress` (0 ... 1) through one loop of a leg out
    // and a leg back, each run on the whole curve, the position (0 at the start, 1 at the far end).
    double reversingValue(double loopProgress) const;

    friend constexpr bool operator==(const AnimationCurve&, const AnimationCurve&) = default;
};

enum class ColorScheme { light, dark };

// The application's visual constants. Every screen draws with these instead of literal
// colours, sizes and durations.
namespace AppTheme {

namespace Colors {

struct AccessibleRGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    static const AccessibleRGB white;
    static const AccessibleRGB black;
    static const AccessibleRGB nearBlack;

    constexpr operator RGBComponents() const { return {red, green, blue}; }
    QColor color() const;
    // WCAG 2.0 relative luminance (linearisation threshold 0.03928).
    double relativeLuminance() const;
    // (lighter + 0.05) / (darker + 0.05): 1 ... 21, symmetric.
    double contrastRatio(const AccessibleRGB& other) const;

    friend constexpr bool operator==(const AccessibleRGB&, const AccessibleRGB&) = default;
};
inline constexpr AccessibleRGB AccessibleRGB::white{1, 1, 1};
inline constexpr AccessibleRGB AccessibleRGB::black{0, 0, 0};
inline constexpr AccessibleRGB AccessibleRGB::nearBlack{0.05, 0.05, 0.05};

inline constexpr AccessibleRGB successLight{0, 0.36, 0.12};
inline constexpr AccessibleRGB successDark{0.45, 0.88, 0.5};
inline constexpr AccessibleRGB warningLight{0.55, 0.3, 0};
inline constexpr AccessibleRGB warningDark{1, 0.74, 0.28};
inline constexpr AccessibleRGB errorLight{0.7, 0.05, 0.1};
inline constexpr AccessibleRGB errorDark{1, 0.55, 0.58};
inline constexpr AccessibleRGB infoLight{0, 0.32, 0.7};
inline constexpr AccessibleRGB infoDark{0.45, 0.72, 1};
inline constexpr AccessibleRGB characterLight{0, 0.3, 0.68};
inline constexpr AccessibleRGB characterDark{0.45, 0.72, 1};
inline constexpr AccessibleRGB locationLight{0.05, 0.4, 0.14};
inline constexpr AccessibleRGB locationDark{0.5, 0.86, 0.55};
inline constexpr AccessibleRGB itemLight{0.55, 0.3, 0};
inline constexpr AccessibleRGB itemDark{1, 0.74, 0.28};
inline constexpr AccessibleRGB organizationLight{0.45, 0.2, 0.75};
inline constexpr AccessibleRGB organizationDark{0.78, 0.6, 1};
inline constexpr AccessibleRGB eventLight{0.7, 0.05, 0.32};
inline constexpr AccessibleRGB eventDark{1, 0.55, 0.72};
inline constexpr AccessibleRGB primaryActionLight{0, 0.31, 0.72};
inline constexpr AccessibleRGB primaryActionDark{0.45, 0.72, 1};
inline constexpr AccessibleRGB secondaryActionBackgroundLight{0.9, 0.94, 1};
inline constexpr AccessibleRGB secondaryActionBackgroundDark{0.06, 0.13, 0.22};
inline constexpr AccessibleRGB successBackgroundLight{0.9, 0.98, 0.91};
inline constexpr AccessibleRGB successBackgroundDark{0.04, 0.16, 0.07};
inline constexpr AccessibleRGB warningBackgroundLight{1, 0.95, 0.84};
inline constexpr AccessibleRGB warningBackgroundDark{0.2, 0.12, 0.02};
inline constexpr AccessibleRGB errorBackgroundLight{1, 0.92, 0.93};
inline constexpr AccessibleRGB errorBackgroundDark{0.22, 0.05, 0.07};
inline constexpr AccessibleRGB infoBackgroundLight{0.9, 0.95, 1};
inline constexpr AccessibleRGB infoBackgroundDark{0.05, 0.12, 0.22};

struct ContrastPair {
    QString name;
    AccessibleRGB lightForeground;
    AccessibleRGB lightBackground;
    AccessibleRGB darkForeground;
    AccessibleRGB darkBackground;
    double minimumRatio = 0;
};

// The foreground/background pairings the palette was chosen against (dark backgrounds are
// pure black). No drawing path reads it; it is the audit of the palette.
const std::vector<ContrastPair>& wcagContrastPairs();

inline constexpr double minimumNormalTextContrast = 4.5;
inline constexpr double minimumUIContrast = 3.0;

// Accent family: the highlight colour of the palette in force.
inline constexpr ThemeColor accent = ThemeColor::palette(QPalette::Highlight);
inline constexpr ThemeColor accentSecondary = accent.withOpacity(0.7);
inline constexpr ThemeColor accentBackground = accent.withOpacity(0.1);
inline constexpr ThemeColor accentBorder = accent.withOpacity(0.3);

inline constexpr ThemeColor primaryAction = ThemeColor::adaptive(primaryActionLight, primaryActionDark);
inline constexpr ThemeColor primaryActionForeground =
    ThemeColor::adaptive(AccessibleRGB::white, AccessibleRGB::black);
inline constexpr ThemeColor secondaryActionForeground = primaryAction;
inline constexpr ThemeColor secondaryActionBackground =
    ThemeColor::adaptive(secondaryActionBackgroundLight, secondaryActionBackgroundDark);
inline constexpr ThemeColor secondaryActionBorder = ThemeColor::adaptive(primaryActionLight, primaryActionDark);

inline constexpr ThemeColor success = ThemeColor::adaptive(successLight, successDark);
inline constexpr ThemeColor warning = ThemeColor::adaptive(warningLight, warningDark);
inline constexpr ThemeColor error = ThemeColor::adaptive(errorLight, errorDark);
inline constexpr ThemeColor info = ThemeColor::adaptive(infoLight, infoDark);
inline constexpr ThemeColor successBackground = ThemeColor::adaptive(successBackgroundLight, successBackgroundDark);
inline constexpr ThemeColor warningBackground = ThemeColor::adaptive(warningBackgroundLight, warningBackgroundDark);
inline constexpr ThemeColor errorBackground = ThemeColor::adaptive(errorBackgroundLight, errorBackgroundDark);
inline constexpr ThemeColor infoBackground = ThemeColor::adaptive(infoBackgroundLight, infoBackgroundDark);

// Surfaces and text follow the palette in force (the desktop's, or our light/dark palettes).
inline constexpr ThemeColor backgroundPrimary = ThemeColor::palette(QPalette::Window);
inline constexpr ThemeColor backgroundSecondary = ThemeColor::palette(QPalette::Base);
inline constexpr ThemeColor backgroundTertiary = ThemeColor::palette(QPalette::Mid);
inline constexpr ThemeColor backgroundGrouped = backgroundPrimary;
inline constexpr ThemeColor canvasBackground = backgroundTertiary;
inline constexpr ThemeColor divider = ThemeColor::palette(QPalette::WindowText, 0.1, 0.1);
inline constexpr ThemeColor textPrimary = ThemeColor::palette(QPalette::WindowText);
// Strong enough for 4.5 : 1 on the window, the control background and raised surfaces.
inline constexpr ThemeColor textSecondary = ThemeColor::palette(QPalette::WindowText, 0.68, 0.66);
inline constexpr ThemeColor textTertiary = textSecondary;
inline constexpr ThemeColor textPlaceholder = ThemeColor::palette(QPalette::PlaceholderText);

inline constexpr ThemeColor character = ThemeColor::adaptive(characterLight, characterDark);
inline constexpr ThemeColor location = ThemeColor::adaptive(locationLight, locationDark);
inline constexpr ThemeColor item = ThemeColor::adaptive(itemLight, itemDark);
inline constexpr ThemeColor organization = ThemeColor::adaptive(organizationLight, organizationDark);
inline constexpr ThemeColor event = ThemeColor::adaptive(eventLight, eventDark);

inline constexpr ThemeColor aiGradientStart = primaryAction;
inline constexpr ThemeColor aiGradientEnd = primaryAction;
inline constexpr ThemeColor aiBackground = backgroundSecondary;
// The faint wash behind a suggestion: the standard yellow at 8 %.
inline const ThemeColor suggestionBackground = ThemeColor::named(u"yellow").withOpacity(0.08);
// The page colour: a near-white for the light scheme, backgroundSecondary otherwise.
ThemeColor pageBackground(ColorScheme scheme);

} // namespace Colors

// Fonts follow the desktop's UI font: `body` is its size, the other styles keep the
// proportions of a standard type ramp. `scale` enlarges or shrinks them together (the chat
// text size uses it).
namespace Typography {
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };
// The point size of a text style at a scale.
double pointSize(TextStyle style, double scale = 1.0);
QFont font(TextStyle style, QFont::Weight weight, double scale = 1.0);

QFont displayLarge(double scale = 1.0);
QFont displayMedium(double scale = 1.0);
QFont displaySmall(double scale = 1.0);
QFont headline(double scale = 1.0);
QFont headlineSemibold(double scale = 1.0);
QFont bodyLarge(double scale = 1.0);
QFont body(double scale = 1.0);
QFont bodySmall(double scale = 1.0);
QFont caption(double scale = 1.0);
QFont captionSemibold(double scale = 1.0);
QFont captionSmall(double scale = 1.0);
QFont mono(double scale = 1.0);
QFont monoSmall(double scale = 1.0);
// `font` in the semibold weight.
QFont semibold(QFont font);
// The system font at a fixed size, for texts drawn at fixed sizes. Like every length of the
// layout the size is in logical pixels (a point of the design is a logical pixel here).
QFont system(double pointSize, QFont::Weight weight = QFont::Normal);
} // namespace Typography

namespace Spacing {
inline constexpr double xxs = 4, xs = 6, sm = 8, md = 12, lg = 16, xl = 20, xxl = 24, xxxl = 32, huge = 48;
}

namespace Radius {
inline constexpr double xs = 4, sm = 8, md = 12, lg = 16, xl = 20;
// Larger than any control: a shape rounded with it becomes a capsule.
inline constexpr double full = 9999;
} // namespace Radius

namespace IconSize {
inline constexpr double xs = 12, sm = 16, md = 20, lg = 24, xl = 32, xxl = 48, hero = 64;
}

namespace Shadow {
const ShadowStyle& subtle();
const ShadowStyle& small();
const ShadowStyle& medium();
const ShadowStyle& large();
const ShadowStyle& floating();
} // namespace Shadow

namespace Animation {
inline constexpr AnimationCurve quick = AnimationCurve::easeInOut(0.15);
inline constexpr AnimationCurve standard = AnimationCurve::easeInOut(0.25);
inline constexpr AnimationCurve smooth = AnimationCurve::easeInOut(0.35);
inline constexpr AnimationCurve gentle = AnimationCurve::easeInOut(0.5);
inline constexpr AnimationCurve springQuick = AnimationCurve::spring(0.3, 0.7);
inline constexpr AnimationCurve springStandard = AnimationCurve::spring(0.4, 0.75);
inline constexpr AnimationCurve springBouncy = AnimationCurve::spring(0.5, 0.6);
} // namespace Animation

} // namespace AppTheme

} // namespace mirefell
