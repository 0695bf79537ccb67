#pragma once

#include "theme/AppearanceMode.h"

#include <QEvent>
#include <QFont>
#include <QString>

#include <array>
#include <optional>

class QWidget;

namespace mirefell {

// The desktop counterpart of a dynamic type size: how much the standard text styles grow or
// shrink inside a view tree.
enum class DynamicTypeSize { small, xLarge, xxLarge };
double scale(DynamicTypeSize size);

enum class FontDesign { standard, monospaced };

// The author's text size for the AI conversation views. Stored under "aiChatTextSize" as the
// raw value; an unrecognised stored value reads as `standard`.
enum class AIChatTextSize { small, standard, large, extraLarge };

inline constexpr std::array<AIChatTextSize, 4> allAIChatTextSizes{AIChatTextSize::small, AIChatTextSize::standard,
                                                                  AIChatTextSize::large, AIChatTextSize::extraLarge};

QString toRaw(AIChatTextSize size);
template <>
std::optional<AIChatTextSize> fromRaw<AIChatTextSize>(QStringView raw);
inline QString id(AIChatTextSize size) { return toRaw(size); }
QString displayName(AIChatTextSize size);
double scale(AIChatTextSize size);
std::optional<DynamicTypeSize> dynamicTypeSize(AIChatTextSize size);

// The system font of `size` × the scale (sizes in logical pixels, as every length).
QFont font(AIChatTextSize textSize, double size, QFont::Weight weight = QFont::Normal,
           FontDesign design = FontDesign::standard);

// The chat fonts by name.
enum class AIChatFont {
    displaySmall,
    headlineSemibold,
    body,
    bodySmall,
    bodySmallSemibold,
    caption,
    captionSemibold,
    captionSmall,
    captionSmallSemibold,
    monoBody,
};

// The chat views' fonts at one text size.
struct AIChatFonts {
    QFont displaySmall;
    QFont headlineSemibold;
    QFont body;
    QFont bodySmall;
    QFont bodySmallSemibold;
    QFont caption;
    QFont captionSemibold;
    QFont captionSmall;
    QFont captionSmallSemibold;
    QFont monoBody;

    static AIChatFonts forSize(AIChatTextSize size);
    const QFont& of(AIChatFont font) const;
};

// The stored preference ("aiChatTextSize" in Settings::standard()), `standard` when absent
// or unrecognised.
AIChatTextSize storedAIChatTextSize();

// Puts a chat text size into effect for a widget and its descendants: the size becomes the
// one that aiChatTextSize() reports below it, and every size but `standard` also replaces the
// dynamic type scale that the standard text styles inside use (standard keeps what the widget
// inherits).
//
// When that changes the size in effect, everything below the widget follows at once, shown or
// not: each widget given a chat font by setAIChatFont() takes that font at the new size, each
// given a text style by setTextStyleFont() takes its style at the new dynamic type scale (and the
// widget itself, unless its maker gave it a font, the body style at that scale, which its plain
// controls inherit), and every widget below it (a part that set a size of its own excepted, with
// what is inside it) and the widget itself then receive an event of the type aiChatTextSizeChangeEvent(), each
// after everything inside it. A widget that lays out more than fonts (a Markdown text, a
// symbol sized like the text, a scrolled list keeping its place) does that on this event.
// Nothing is sent while the size stays as it was.
void applyAIChatTextSize(QWidget* widget, AIChatTextSize size);
// Makes every later applyAIChatTextSize() on `surface` change only its chat fonts: the text
// styles of the theme inside it (and the plain controls' font) keep the sizes they inherit,
// whatever the chat text size, as the AI panel's fixed theme fonts do.
void keepTextStylesFixed(QWidget* surface);
QEvent::Type aiChatTextSizeChangeEvent();
// Gives `widget` the chat font `font` at `size` (the size its chat surface shows), and the
// same font at every later size put into effect above it.
void setAIChatFont(QWidget* widget, AIChatFont font, AIChatTextSize size);
// The size in effect for a widget: the nearest one set on it or an ancestor, else standard.
AIChatTextSize aiChatTextSize(const QWidget* widget);
// The dynamic type scale in effect for a widget (1 where none was set).
double dynamicTypeScale(const QWidget* widget);

// A text style of the theme: one of the AppTheme::Typography tokens, which take a scale.
using TextStyleFont = QFont (*)(double scale);
// The font of a text style (`weight` replacing the style's own when given) at the dynamic type
// scale in effect for `widget`: for text a widget draws itself.
QFont textStyleFont(const QWidget* widget, TextStyleFont style, std::optional<QFont::Weight> weight = std::nullopt);
// Gives `widget` the font of a text style at the dynamic type scale in effect where it sits, and
// keeps it so: the font is worked out again when the widget is polished or moves under another
// parent, and at each change of the chat text size put into effect above it. So the text styles
// inside a chat view grow and shrink with the chat text, whenever their widgets were made. A font
// the widget is given later by anyone else ends this.
void setTextStyleFont(QWidget* widget, TextStyleFont style, std::optional<QFont::Weight> weight = std::nullopt);
// The first accessibility text size: the body text at 28 points instead of 17.
inline constexpr double accessibilityTypeScale = 28.0 / 17.0;
// Whether a widget's text is at an accessibility size: the dynamic type scale in effect reaches
// the first accessibility size, or its font is that much larger than the 13-point standard
// interface text (large text chosen in the desktop's font settings).
bool usesAccessibilityTextSize(const QWidget* widget);

} // namespace mirefell
