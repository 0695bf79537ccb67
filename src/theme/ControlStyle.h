#pragma once

#include "theme/ThemeColor.h"

#include <QProxyStyle>

class QPainter;
class QRectF;
class QWidget;

namespace mirefell {

// The shared look of controls: one height, one radius, one field style and one bezel, painted
// by the styled components and by MirefellStyle for the plain Qt controls, so a QLineEdit, a
// styled text editor and a picker button look like members of one family.
namespace ControlStyle {

enum class State { normal, hovered, pressed, disabled };

// The property that marks a menu item as destructive: the style draws its text in the error
// colour.
inline constexpr char destructiveProperty[] = "destructive";

// A text field's background: the control background, a hairline border, and an accent ring
// when it has focus.
void paintField(QPainter& painter, const QRectF& rect, const QWidget* widget, bool focused, bool enabled = true);
// A bordered (secondary) button's bezel.
void paintBezel(QPainter& painter, const QRectF& rect, const QWidget* widget, State state, bool focused);
// A check box or radio button mark: an edged field when unchecked, the accent with a tick, a
// dash (partly checked) or a dot when checked.
void paintIndicator(QPainter& painter, const QRectF& box, const QWidget* widget, bool round, Qt::CheckState check,
                    bool enabled);
// A filled (prominent) bezel in `fill`.
void paintFilledBezel(QPainter& painter, const QRectF& rect, const QWidget* widget, const QColor& fill, State state,
                      bool focused);
// The focus ring: 2 px of the accent colour inside the control's shape.
void paintFocusRing(QPainter& painter, const QRectF& rect, const QWidget* widget, double radius);

// The colours behind those shapes.
ThemeColor fieldBackground();
ThemeColor fieldBorder();
ThemeColor bezelFill();
ThemeColor bezelBorder();

} // namespace ControlStyle

// The Fusion style with the shared control look: push buttons and line edits are drawn with
// ControlStyle and are at least the shared control height.
class MirefellStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit MirefellStyle(QStyle* base = nullptr);

    // Installs the style on the application unless it is already in force.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
};

} // namespace mirefell
