/*
 * Gives widgets made elsewhere the shared card, shadow, sheet and control looks. The card
 * functions differ in the surface, radius and background they choose, and all go through one
 * template that puts a new wrapper where the content sat in the widget tree. The functions that
 * style an existing widget or layout change it in place and do nothing when handed null.
 */
#include "theme/AppStyles.h"

#include "theme/ControlLook.h"
#include "theme/NativeChrome.h"
#include "theme/NativeSurface.h"
#include "theme/ThemeLabel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

#include <QGraphicsDropShadowEffect>
#include <QLayout>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <algorithm>

namespace mirefell {

namespace {
// Null or parentless content leaves the wrapper without a parent here, so the caller has to place
// it or own it. Taking over the content's parent does not add the wrapper to that parent's layout;
// that too is left to the caller.
template <class Wrapper>
Wrapper* wrap(Wrapper* wrapper, QWidget* content)
{
    if (content) {
        if (QWidget* parent = content->parentWidget())
            wrapper->setParent(parent);
        wrapper->setContent(content);
    }
    return wrapper;
}
} // namespace

NativeSurface* cardStyle(QWidget* content, double padding)
{
    return wrap(new NativeSurface(padding, 12, AppTheme::Colors::backgroundSecondary), content);
}

NativeSurface* elevatedCardStyle(QWidget* content, double padding)
{
    return wrap(new NativeSurface(padding, 12, AppTheme::Colors::backgroundPrimary), content);
}

NativeSurface* surfaceCardStyle(QWidget* content, double padding, double radius, ThemeColor background,
                                const ShadowStyle&)
{
    return wrap(new NativeSurface(padding, radius, background), content);
}

NativeChrome* glassCardStyle(QWidget* content, double padding)
{
    return wrap(new NativeChrome(padding, 12), content);
}

void applyShadow(QWidget* widget, const ShadowStyle& style)
{
    if (!widget)
        return;
    auto* effect = new QGraphicsDropShadowEffect(widget);
    effect->setColor(style.color);
    // A blur radius of r spreads the shadow over about 2r, as the effect measures it.
    effect->setBlurRadius(style.radius * 2);
    effect->setOffset(style.x, style.y);
    // A widget holds one graphics effect, and setting a new one deletes the old. Repeated calls
    // therefore replace the shadow instead of stacking it, and any other effect on the widget is
    // lost.
    widget->setGraphicsEffect(effect);
}

void applySheetContentPadding(QLayout* layout)
{
    if (layout)
        layout->setContentsMargins(20, 20, 20, 20);
}

void applyEditorSheetSize(QWidget* sheet)
{
    if (!sheet)
        return;
    sheet->setMinimumSize(560, 540);
    sheet->resize(600, 620);
}

void sectionHeader(QLabel* label)
{
    if (!label)
        return;
    label->setFont(AppTheme::Typography::headline());
    // A plain label gets the palette role that textPrimary is also built on, so both branches
    // follow the same colour.
    if (auto* themed = qobject_cast<ThemeLabel*>(label))
        themed->setColor(AppTheme::Colors::textPrimary);
    else
        label->setForegroundRole(QPalette::WindowText);
}

void nativeActionSizing(QWidget* widget)
{
    if (!widget)
        return;
    const auto isControl = [](const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
            || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
    };
    QList<QWidget*> controls = widget->findChildren<QWidget*>();
    // findChildren() searches the whole subtree but leaves out the widget itself. Controls added
    // after this call are not sized.
    controls.prepend(widget);
    for (QWidget* control : controls) {
        // Only ever raises the minimum, so a control that already asks for more height keeps it.
        if (isControl(control))
            control->setMinimumHeight(std::max(control->minimumHeight(), ControlLook::height));
    }
}

void accessibleControlTarget(QWidget* widget)
{
    if (!widget)
        return;
    // Each dimension grows on its own: a minimum of 40 × 10 becomes 40 × 24.
    widget->setMinimumSize(widget->minimumSize().expandedTo(QSize(24, 24)));
    // No mask: every point of the rectangle, gaps around a symbol included, takes the click.
    widget->clearMask();
}

double capsuleRadius(const QRectF& bounds)
{
    // A chip 24 high gets radius 12; the cap decides only for heights above 19998.
    return std::min(AppTheme::Radius::full, bounds.height() / 2);
}

QPainterPath capsulePath(const QRectF& bounds)
{
    const double radius = capsuleRadius(bounds);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    return capsule;
}

} // namespace mirefell
