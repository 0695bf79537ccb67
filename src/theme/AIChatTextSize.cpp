/*
 * Defines the chat text sizes with their fonts and puts a size into effect over a widget tree. The
 * state lives in dynamic properties on the widgets themselves: applyAIChatTextSize() writes the
 * size and the type scale on one widget, and the readers find them by walking up the parents.
 * After writing, it visits the descendants, renews their chat font or text style and sends each
 * the change event. One shared event filter renews text styles, but not chat fonts, when a widget
 * is polished or reparented.
 */
#include "theme/AIChatTextSize.h"

#include "platform/Settings.h"
#include "platform/preferences/AppearancePreferences.h"
#include "theme/AppTheme.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace mirefell {

namespace {
constexpr const char* sizeProperty = "mirefell.aiChatTextSize";
// Absent while the widget's own size is `standard`, so that a lookup goes on to its ancestors.
constexpr const char* dynamicTypeProperty = "mirefell.dynamicTypeScale";
constexpr const char* chatFontProperty = "mirefell.aiChatFont";
constexpr const char* textStyleProperty = "mirefell.textStyle";
constexpr const char* textStyleWeightProperty = "mirefell.textStyleWeight";
// The font the style last put on the widget, kept to notice when someone else has set another one.
constexpr const char* textStyleFontProperty = "mirefell.textStyleFont";
// Set on a chat surface whose own font is the body text style at its dynamic type scale, so the
// text of its plain controls (which inherit it) follows the scale too.
constexpr const char* scaledBodyProperty = "mirefell.scaledBody";
// Set on a chat surface whose text styles stay at the scale they inherit.
constexpr const char* fixedTextStylesProperty = "mirefell.fixedTextStyles";

QVariant inheritedProperty(const QWidget* widget, const char* name)
{
    // Starts at the widget itself, and a null widget gives an invalid value. Windows do not stop
    // the walk, so a dialog whose parent sits in a chat view takes over that view's values.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(name);
        if (value.isValid())
            return value;
    }
    return {};
}

// Works a widget's text style font out again at the scale in effect where it now sits. A widget
// whose font someone else has changed since keeps that font and stops following.
void refreshTextStyleFont(QWidget* widget);

class TextStyleFollower : public QObject {
public:
    static TextStyleFollower* instance()
    {
        // Lives as long as the process: widgets anywhere may carry it.
        static auto* follower = new TextStyleFollower;
        return follower;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                refreshTextStyleFont(widget);
        }
        // The event is only observed: returning true here would keep the widget from being
        // polished or told of its new parent.
        return false;
    }
};

QFont styledFont(TextStyleFont style, const QVariant& weight, double scale)
{
    QFont font = style(scale);
    if (weight.isValid())
        font.setWeight(QFont::Weight(weight.toInt()));
    return font;
}

void refreshTextStyleFont(QWidget* widget)
{
    const QVariant style = widget->property(textStyleProperty);
    if (!style.isValid())
        return;
    // Only size and weight are compared: what the style leaves to the parent may change with it.
    const QVariant given = widget->property(textStyleFontProperty);
    const auto differs = [](const QFont& a, const QFont& b) {
        // A QFont holds its size either in points or in pixels and reports -1 for the other, so
        // both are compared.
        return a.pointSizeF() != b.pointSizeF() || a.pixelSize() != b.pixelSize() || a.weight() != b.weight();
    };
    // No recorded font means the style was only just assigned, so there is nothing to compare and
    // the widget's present font is simply replaced.
    if (given.isValid() && differs(given.value<QFont>(), widget->font())) {
        widget->setProperty(textStyleProperty, QVariant());
        widget->setProperty(textStyleFontProperty, QVariant());
        widget->removeEventFilter(TextStyleFollower::instance());
        return;
    }
    // The scale is looked up again on each call, so the caller must have the properties or the
    // parent in place before calling.
    const QFont font = styledFont(reinterpret_cast<TextStyleFont>(style.value<quintptr>()),
                                  widget->property(textStyleWeightProperty), dynamicTypeScale(widget));
    widget->setProperty(textStyleFontProperty, font);
    if (differs(widget->font(), font))
        widget->setFont(font);
}

// The surface's own font: the body text style at its scale, or what it inherits again.
void applyScaledBody(QWidget* widget, const std::optional<DynamicTypeSize>& dynamic)
{
    // A surface given a font of its own by its maker keeps it.
    if (dynamic && !widget->testAttribute(Qt::WA_SetFont))
        widget->setProperty(scaledBodyProperty, true);
    // The mark outlives the first call. Going from large to extraLarge, WA_SetFont is already set
    // by our own setFont(), and only this property tells that the font is ours to change.
    if (!widget->property(scaledBodyProperty).toBool())
        return;
    if (dynamic) {
        widget->setFont(AppTheme::Typography::body(scale(*dynamic)));
    } else {
        widget->setProperty(scaledBodyProperty, QVariant());
        // A default-constructed QFont sets no attribute of its own, so the widget goes back to
        // inheriting its font.
        widget->setFont(QFont());
    }
}

// `widget`'s descendants whose size in effect is `widget`'s, each after those inside it.
void collectFollowers(QWidget* widget, QList<QPointer<QWidget>>& found)
{
    for (QObject* child : widget->children()) {
        auto* below = qobject_cast<QWidget*>(child);
        // A child with a size of its own is skipped together with everything inside it, because
        // its subtree answers to that size.
        if (!below || below->property(sizeProperty).isValid())
            continue;
        collectFollowers(below, found);
        found.append(below);
    }
}
} // namespace

double scale(DynamicTypeSize size)
{
    // Ratios of the body size at these type sizes to the default body size.
    switch (size) {
    case DynamicTypeSize::small: return 15.0 / 17.0;
    case DynamicTypeSize::xLarge: return 19.0 / 17.0;
    case DynamicTypeSize::xxLarge: return 21.0 / 17.0;
    }
    return 1.0;
}

// These strings are both the stored preference and the value of the widget property. Changing one
// makes choices already stored under it read as `standard`.
QString toRaw(AIChatTextSize size)
{
    switch (size) {
    case AIChatTextSize::small: return QStringLiteral("small");
    case AIChatTextSize::standard: return QStringLiteral("standard");
    case AIChatTextSize::large: return QStringLiteral("large");
    case AIChatTextSize::extraLarge: return QStringLiteral("extraLarge");
    }
    return QStringLiteral("standard");
}

template <>
std::optional<AIChatTextSize> fromRaw<AIChatTextSize>(QStringView raw)
{
    // Inverts toRaw() by trying each listed size, so a size left out of allAIChatTextSizes could
    // be written but not read back. The match is exact, including case.
    for (AIChatTextSize size : allAIChatTextSizes) {
        if (raw == toRaw(size))
            return size;
    }
    return std::nullopt;
}

QString displayName(AIChatTextSize size)
{
    switch (size) {
    case AIChatTextSize::small: return QCoreApplication::translate("AIChatTextSize", "Small");
    case AIChatTextSize::standard: return QCoreApplication::translate("AIChatTextSize", "Default");
    case AIChatTextSize::large: return QCoreApplication::translate("AIChatTextSize", "Large");
    case AIChatTextSize::extraLarge: return QCoreApplication::translate("AIChatTextSize", "Extra Large");
    }
    return {};
}

double scale(AIChatTextSize size)
{
    switch (size) {
    case AIChatTextSize::small: return 0.9;
    case AIChatTextSize::standard: return 1.0;
    case AIChatTextSize::large: return 1.16;
    case AIChatTextSize::extraLarge: return 1.32;
    }
    return 1.0;
}

// No value means "leave the inherited scale alone", which differs from a scale of 1.0. These steps
// are also not the chat scale: large gives chat fonts 1.16 but text styles 19/17, about 1.12.
std::optional<DynamicTypeSize> dynamicTypeSize(AIChatTextSize size)
{
    switch (size) {
    case AIChatTextSize::small: return DynamicTypeSize::small;
    case AIChatTextSize::standard: return std::nullopt;
    case AIChatTextSize::large: return DynamicTypeSize::xLarge;
    case AIChatTextSize::extraLarge: return DynamicTypeSize::xxLarge;
    }
    return std::nullopt;
}

QFont font(AIChatTextSize textSize, double size, QFont::Weight weight, FontDesign design)
{
    QFont f = design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                               : QGuiApplication::font();
    // A length in logical pixels, kept fractional by setting it in points.
    const double pixels = size * scale(textSize);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // For example, size 17 at large is 17 × 1.16 = 19.72 pixels, which at 96 dpi is 14.79 points.
    // setPixelSize() takes an integer and would lose the fraction.
    f.setPointSizeF(pixels * 72.0 / dpi);
    f.setWeight(weight);
    return f;
}

AIChatFonts AIChatFonts::forSize(AIChatTextSize size)
{
    // The order must match the member order of AIChatFonts. All members are QFont, so two swapped
    // lines would still compile.
    return AIChatFonts{
        font(size, 22, QFont::Bold),
        font(size, 17, QFont::DemiBold),
        font(size, 17, QFont::Normal),
        font(size, 15, QFont::Normal),
        font(size, 15, QFont::DemiBold),
        font(size, 12, QFont::Normal),
        font(size, 12, QFont::DemiBold),
        font(size, 11, QFont::Normal),
        font(size, 11, QFont::DemiBold),
        font(size, 17, QFont::Normal, FontDesign::monospaced),
    };
}

// The reference points into this object and must not be kept longer than it.
const QFont& AIChatFonts::of(AIChatFont font) const
{
    switch (font) {
    case AIChatFont::displaySmall: return displaySmall;
    case AIChatFont::headlineSemibold: return headlineSemibold;
    case AIChatFont::body: return body;
    case AIChatFont::bodySmall: return bodySmall;
    case AIChatFont::bodySmallSemibold: return bodySmallSemibold;
    case AIChatFont::caption: return caption;
    case AIChatFont::captionSemibold: return captionSemibold;
    case AIChatFont::captionSmall: return captionSmall;
    case AIChatFont::captionSmallSemibold: return captionSmallSemibold;
    case AIChatFont::monoBody: return monoBody;
    }
    return body;
}

AIChatTextSize storedAIChatTextSize()
{
    const QString stored = AppearancePreferences::aiChatTextSize.value(Settings::standard());
    return fromRaw<AIChatTextSize>(stored).value_or(AIChatTextSize::standard);
}

void applyAIChatTextSize(QWidget* widget, AIChatTextSize size)
{
    if (!widget)
        return;
    // `standard` drops a scale this widget set itself, so the one it inherits applies again.
    const AIChatTextSize before = aiChatTextSize(widget);
    // The fixed mark is looked up on this widget alone, not on its ancestors.
    const std::optional<DynamicTypeSize> dynamic =
        widget->property(fixedTextStylesProperty).toBool() ? std::nullopt : dynamicTypeSize(size);
    widget->setProperty(dynamicTypeProperty, dynamic ? QVariant(scale(*dynamic)) : QVariant());
    // Written for `standard` too. From here on the widget has a size of its own, so a later change
    // on an ancestor passes over it and its contents.
    widget->setProperty(sizeProperty, toRaw(size));
    widget->update();
    if (size == before)
        return;
    // A widget with a chat font or a text style gets its font in the loop below, so the body font
    // is not put on it as well.
    if (!widget->property(chatFontProperty).isValid() && !widget->property(textStyleProperty).isValid())
        applyScaledBody(widget, dynamic);
    QList<QPointer<QWidget>> followers;
    collectFollowers(widget, followers);
    // Appended last, so the widget hears of the change after everything inside it has adapted.
    followers.append(widget);
    const AIChatFonts fonts = AIChatFonts::forSize(size);
    for (const QPointer<QWidget>& follower : followers) {
        // The list holds guarded pointers because an event handler may delete or rebuild widgets
        // that are still waiting in it.
        if (!follower)
            continue; // gone with an earlier one's change
        const QVariant font = follower->property(chatFontProperty);
        if (font.isValid())
            follower->setFont(fonts.of(AIChatFont(font.toInt())));
        else
            refreshTextStyleFont(follower);
        // Sent synchronously and after the font is set, so a handler that measures text already
        // sees the new font.
        QEvent changed(aiChatTextSizeChangeEvent());
        QCoreApplication::sendEvent(follower, &changed);
    }
}

void keepTextStylesFixed(QWidget* surface)
{
    surface->setProperty(fixedTextStylesProperty, true);
}

QEvent::Type aiChatTextSizeChangeEvent()
{
    // registerEventType() hands out a new number on each call; the static keeps one number for the
    // whole process.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void setAIChatFont(QWidget* widget, AIChatFont font, AIChatTextSize size)
{
    widget->setProperty(chatFontProperty, int(font));
    widget->setFont(AIChatFonts::forSize(size).of(font));
}

AIChatTextSize aiChatTextSize(const QWidget* widget)
{
    const QVariant value = inheritedProperty(widget, sizeProperty);
    // With no size set anywhere up the chain, the variant is invalid and its text matches no raw
    // value, which leads to `standard`.
    return fromRaw<AIChatTextSize>(value.toString()).value_or(AIChatTextSize::standard);
}

double dynamicTypeScale(const QWidget* widget)
{
    const QVariant value = inheritedProperty(widget, dynamicTypeProperty);
    return value.isValid() ? value.toDouble() : 1.0;
}

// A one-time result that nothing keeps up to date: a widget drawing its own text has to ask again
// after a size change.
QFont textStyleFont(const QWidget* widget, TextStyleFont style, std::optional<QFont::Weight> weight)
{
    return styledFont(style, weight ? QVariant(int(*weight)) : QVariant(), dynamicTypeScale(widget));
}

void setTextStyleFont(QWidget* widget, TextStyleFont style, std::optional<QFont::Weight> weight)
{
    // The function pointer is stored as an integer, and refreshTextStyleFont() casts it back to
    // the same type before calling it.
    widget->setProperty(textStyleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(style)));
    widget->setProperty(textStyleWeightProperty, weight ? QVariant(int(*weight)) : QVariant());
    // Forgets the font of an earlier style. Otherwise the refresh below could take a font set in
    // between for a foreign one and drop the new style at once.
    widget->setProperty(textStyleFontProperty, QVariant());
    // Installing the same filter again does not double it, so this may be called repeatedly for
    // one widget.
    widget->installEventFilter(TextStyleFollower::instance());
    refreshTextStyleFont(widget);
}

bool usesAccessibilityTextSize(const QWidget* widget)
{
    if (!widget)
        return false;
    constexpr double standardInterfacePoints = 13.0;
    const double points = widget->font().pointSizeF();
    // The tolerance absorbs rounding when the scale is exactly 28/17. The font test starts at 13 ×
    // 28/17, about 21.4 points, and skips fonts sized in pixels, whose point size is -1.
    return dynamicTypeScale(widget) >= accessibilityTypeScale - 1e-9
        || (points > 0 && points >= standardInterfacePoints * accessibilityTypeScale);
}

} // namespace mirefell
