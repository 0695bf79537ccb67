/*
 * Computes the application's timing curves, contrast figures, fonts and shadows. A spring's
 * response and damping become a frequency and a decay rate, from which both its running time and
 * its position follow, and a fixed table of slots turns springs into the plain function pointers
 * that Qt's easing curves accept. Fonts start from the desktop's UI or fixed-width font and take
 * their size from a type ramp or a given pixel size, so they need a running QGuiApplication. The
 * contrast pairs and shadow styles are built on first use and then handed out by reference.
 */
#include "theme/AppTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>
#include <array>

#include <QMutex>

namespace mirefell {

// --- Animation curves ---------------------------------------------------------------------

namespace {

// Angular frequency and decay rate of a spring given by response and damping fraction.
struct SpringShape {
    double omega;
    double decay;
    double dampedOmega;
};

SpringShape shapeOf(const AnimationCurve& curve)
{
    // The floor keeps a zero response from dividing by zero. Damping stays below 1 because at 1
    // the damped frequency would be 0, and springValue() divides by it; a critically damped or
    // overdamped spring thus plays as one with damping 0.999.
    const double response = std::max(curve.response, 0.01);
    const double damping = std::clamp(curve.dampingFraction, 0.01, 0.999);
    const double omega = 2 * std::numbers::pi / response;
    return {omega, damping * omega, omega * std::sqrt(1 - damping * damping)};
}

// Easing functions are plain function pointers, so each distinct spring gets a slot whose
// function reads that spring's parameters. The application uses a handful of springs.
constexpr int springSlots = 16;
// Entries below usedSpringSlots are never changed or released, since easing curves keep pointers
// to functions that read them. That is also why springSlotValue() reads its entry without taking
// the mutex.
std::array<AnimationCurve, springSlots> springs;
int usedSpringSlots = 0;
// Held through both the search and the registration, so two threads cannot claim the same slot or
// register one spring twice.
QMutex springMutex;

template <int Slot>
qreal springSlotValue(qreal progress)
{
    return springs[Slot].springValue(progress);
}

// Expands to one instance of springSlotValue per slot number, so that entry i of the array reads
// springs[i].
template <int... Slots>
constexpr std::array<QEasingCurve::EasingFunction, springSlots> slotFunctions(std::integer_sequence<int, Slots...>)
{
    return {&springSlotValue<Slots>...};
}

QEasingCurve::EasingFunction springEasing(const AnimationCurve& spring)
{
    static constexpr auto functions = slotFunctions(std::make_integer_sequence<int, springSlots>{});
    QMutexLocker lock(&springMutex);
    for (int i = 0; i < usedSpringSlots; ++i) {
        // Equal parameters share a slot, so asking for the same curve again and again does not use
        // up the table.
        if (springs[i] == spring)
            return functions[i];
    }
    // With all 16 slots taken, a further distinct spring plays as OutBack. It still overshoots,
    // but its shape ignores the response and damping, while durationMs() goes on using them.
    if (usedSpringSlots == springSlots)
        return [](qreal progress) { return QEasingCurve(QEasingCurve::OutBack).valueForProgress(progress); };
    // The parameters are stored before the function that reads them is handed out; the count then
    // moves past the filled slot.
    springs[usedSpringSlots] = spring;
    return functions[usedSpringSlots++];
}

} // namespace

int AnimationCurve::durationMs() const
{
    if (kind == Kind::EaseInOut)
        return int(std::lround(duration * 1000));
    const SpringShape shape = shapeOf(*this);
    // The envelope exp(-decay * t) reaches 1/1000 at t = ln(1000) / decay. For response 0.4 and
    // damping 0.75, omega is about 15.71 and decay about 11.78, which gives 586 ms.
    return int(std::lround(std::log(1000.0) / shape.decay * 1000));
}

double AnimationCurve::springValue(double progress) const
{
    // At the end of the run the formula still misses the target by up to about a thousandth, so
    // the final position is set to exactly 1.
    if (progress >= 1)
        return 1;
    const SpringShape shape = shapeOf(*this);
    const double t = std::max(progress, 0.0) * durationMs() / 1000.0;
    const double envelope = std::exp(-shape.decay * t);
    // The sine term makes the spring start at rest instead of with a jolt. The result may pass 1:
    // with response 0.4 and damping 0.75, half the run is 0.293 s and the position is already
    // about 1.028.
    return 1 - envelope * (std::cos(shape.dampedOmega * t) + shape.decay / shape.dampedOmega * std::sin(shape.dampedOmega * t));
}

double AnimationCurve::reversingValue(double loopProgress) const
{
    const double p = std::clamp(loopProgress, 0.0, 1.0);
    // The way back runs the same curve backwards in time, so loop progress 0.25 and 0.75 both read
    // it at 0.5 and the two legs meet without a jump.
    const double leg = p < 0.5 ? 2 * p : 2 - 2 * p;
    return easingCurve().valueForProgress(leg);
}

QEasingCurve AnimationCurve::easingCurve() const
{
    if (kind == Kind::EaseInOut)
        return QEasingCurve(QEasingCurve::InOutQuad);
    // A custom easing function replays the spring's swing, overshoot included.
    QEasingCurve curve(QEasingCurve::Linear);
    curve.setCustomType(springEasing(*this));
    return curve;
}

namespace AppTheme {

// --- Colours ------------------------------------------------------------------------------

namespace Colors {

QColor AccessibleRGB::color() const
{
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

double AccessibleRGB::relativeLuminance() const
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double AccessibleRGB::contrastRatio(const AccessibleRGB& other) const
{
    const double a = relativeLuminance();
    const double b = other.relativeLuminance();
    // Taking the larger luminance first makes the order of the colours irrelevant. White against
    // black gives 1.05 / 0.05 = 21, and the added 0.05 keeps black from dividing by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

const std::vector<ContrastPair>& wcagContrastPairs()
{
    static const std::vector<ContrastPair> pairs = [] {
        const AccessibleRGB& white = AccessibleRGB::white;
        const AccessibleRGB& black = AccessibleRGB::black;
        // Pairs a foreground with plain white in the light scheme and plain black in the dark one.
        // The two action pairs below are spelled out because their backgrounds are colours of
        // their own.
        const auto onPlain = [&](const char* name, AccessibleRGB light, AccessibleRGB dark) {
            return ContrastPair{QString::fromLatin1(name), light, white, dark, black, minimumNormalTextContrast};
        };
        return std::vector<ContrastPair>{
            onPlain("success", successLight, successDark),
            onPlain("warning", warningLight, warningDark),
            onPlain("error", errorLight, errorDark),
            onPlain("info", infoLight, infoDark),
            onPlain("character", characterLight, characterDark),
            onPlain("location", locationLight, locationDark),
            onPlain("item", itemLight, itemDark),
            onPlain("organization", organizationLight, organizationDark),
            onPlain("event", eventLight, eventDark),
            ContrastPair{QStringLiteral("primaryAction"), white, primaryActionLight, black, primaryActionDark,
                         minimumNormalTextContrast},
            ContrastPair{QStringLiteral("secondaryAction"), primaryActionLight, secondaryActionBackgroundLight,
                         primaryActionDark, secondaryActionBackgroundDark, minimumNormalTextContrast},
        };
    }();
    return pairs;
}

ThemeColor pageBackground(ColorScheme scheme)
{
    if (scheme == ColorScheme::light)
        return ThemeColor::fixed({250.0 / 255, 250.0 / 255, 251.0 / 255});
    return backgroundSecondary;
}

} // namespace Colors

// --- Typography ---------------------------------------------------------------------------

namespace Typography {

namespace {

// Sizes of a standard desktop type ramp whose body is 13 points; ours scales it to the
// desktop's own body size.
double rampSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 26;
    case TextStyle::title: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::subheadline: return 11;
    case TextStyle::footnote: return 10;
    case TextStyle::caption: return 10;
    case TextStyle::caption2: return 10;
    }
    // Reached only by a value outside the enumeration, which is sized like body text.
    return 13;
}

double bodyPointSize()
{
    // pointSizeF() is -1 for a font whose size was set in pixels; 10 points is used then.
    const double size = QGuiApplication::font().pointSizeF();
    return size > 0 ? size : 10.0;
}

QFont::Weight defaultWeight(TextStyle style)
{
    // Headline and body share the ramp size 13, so the weight is what sets them apart.
    return style == TextStyle::headline ? QFont::Bold : QFont::Normal;
}

} // namespace

double pointSize(TextStyle style, double scale)
{
    const double body = bodyPointSize();
    // Small styles never shrink below 80 % of the body size, so captions stay legible on
    // desktops whose UI font is already small.
    const double size = std::max(body * rampSize(style) / 13.0, body * 0.8);
    // The scale comes after the floor, so a scale below 1 can still go under 80 %. With a 10 point
    // body, a caption works out at 7.7, is raised to 8, and at scale 1.5 becomes 12.
    return size * scale;
}

QFont font(TextStyle style, QFont::Weight weight, double scale)
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(pointSize(style, scale));
    f.setWeight(weight);
    return f;
}

QFont displayLarge(double scale) { return font(TextStyle::largeTitle, QFont::DemiBold, scale); }
QFont displayMedium(double scale) { return font(TextStyle::title, QFont::DemiBold, scale); }
QFont displaySmall(double scale) { return font(TextStyle::title2, QFont::DemiBold, scale); }
QFont headline(double scale) { return font(TextStyle::headline, defaultWeight(TextStyle::headline), scale); }
QFont headlineSemibold(double scale) { return font(TextStyle::headline, QFont::DemiBold, scale); }
QFont bodyLarge(double scale) { return body(scale); }
QFont body(double scale) { return font(TextStyle::body, QFont::Normal, scale); }
QFont bodySmall(double scale) { return font(TextStyle::subheadline, QFont::Normal, scale); }
QFont caption(double scale) { return font(TextStyle::caption, QFont::Normal, scale); }
QFont captionSemibold(double scale) { return font(TextStyle::caption, QFont::DemiBold, scale); }
QFont captionSmall(double scale) { return font(TextStyle::caption2, QFont::Normal, scale); }

QFont mono(double scale)
{
    // Only the family and style come from the fixed-width font; its own size is replaced so that
    // code matches the body text beside it.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(pointSize(TextStyle::body, scale));
    return f;
}

QFont monoSmall(double scale)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(pointSize(TextStyle::caption, scale));
    return f;
}

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont system(double pointSize, QFont::Weight weight)
{
    // Fixed sizes are lengths like every other length of the layout: logical pixels. A
    // fractional size (a share of a diameter) is kept as it is, set through the point size.
    QFont f = QGuiApplication::font();
    // setPixelSize() takes whole numbers only, so a fractional size goes through points instead:
    // 13.5 pixels at 96 dpi become 10.125 points. Sizes under 1 also take that path and are raised
    // to 1 first, because a font size must be positive.
    if (pointSize >= 1 && std::abs(pointSize - std::round(pointSize)) < 1e-9) {
        f.setPixelSize(int(std::lround(pointSize)));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        f.setPointSizeF(std::max(1.0, pointSize) * 72.0 / dpi);
    }
    f.setWeight(weight);
    return f;
}

} // namespace Typography

// --- Shadows ------------------------------------------------------------------------------

namespace Shadow {

namespace {
// ShadowStyle lists y before x, so the last 0 is the horizontal offset. The styles below each use
// a vertical offset of half the radius, and opacity, blur and offset grow together from subtle to
// floating.
ShadowStyle blackShadow(double opacity, double radius, double y)
{
    return ShadowStyle{QColor::fromRgbF(0, 0, 0, float(opacity)), radius, y, 0};
}
} // namespace

const ShadowStyle& subtle()
{
    static const ShadowStyle style = blackShadow(0.05, 2, 1);
    return style;
}
const ShadowStyle& small()
{
    static const ShadowStyle style = blackShadow(0.08, 4, 2);
    return style;
}
const ShadowStyle& medium()
{
    static const ShadowStyle style = blackShadow(0.12, 8, 4);
    return style;
}
const ShadowStyle& large()
{
    static const ShadowStyle style = blackShadow(0.15, 16, 8);
    return style;
}
const ShadowStyle& floating()
{
    static const ShadowStyle style = blackShadow(0.20, 24, 12);
    return style;
}

} // namespace Shadow

} // namespace AppTheme

} // namespace mirefell
