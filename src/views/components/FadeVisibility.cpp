/*
 * Fades widgets in and out through an opacity effect, keeping the wanted state in a dynamic
 * property on the widget itself. Both setShown() overloads lead to fade(), which records the wish,
 * prepares the effect and animates it; the finished handler then reads the wish again before it
 * hides anything.
 */
#include "views/components/FadeVisibility.h"

#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace mirefell::fadevisibility {

namespace {

constexpr char shownProperty[] = "mirefellFadeShown";

QGraphicsOpacityEffect* opacityOf(QWidget& widget)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect()))
        return effect;
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(widget.isHidden() ? 0.0 : 1.0);
    // A widget holds one graphics effect: installing this one deletes any other kind it had and
    // passes ownership to the widget.
    widget.setGraphicsEffect(effect);
    return effect;
}

} // namespace

bool isShown(const QWidget& widget)
{
    // During a fade-out the widget is still visible but the property already says false; a widget
    // never faded here has no property and answers by its visibility.
    const QVariant wanted = widget.property(shownProperty);
    return wanted.isValid() ? wanted.toBool() : !widget.isHidden();
}

void setShownAtOnce(QWidget& widget, bool shown)
{
    widget.setProperty(shownProperty, shown);
    if (qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect()))
        widget.setGraphicsEffect(nullptr); // ends its fade with it
    widget.setVisible(shown);
}

namespace {

void fade(QWidget& widget, bool shown, const AnimationCurve& curve, bool dropsEffectWhenShown);

} // namespace

void setShown(QWidget& widget, bool shown)
{
    fade(widget, shown, AppTheme::Animation::smooth, false);
}

void setShown(QWidget& widget, bool shown, const AnimationCurve& curve)
{
    fade(widget, shown, curve, true);
}

namespace {

void fade(QWidget& widget, bool shown, const AnimationCurve& curve, bool dropsEffectWhenShown)
{
    // Both the wish and the real visibility must match, so a widget hidden directly by other code
    // can still be shown again.
    if (isShown(widget) == shown && widget.isHidden() == !shown)
        return;
    widget.setProperty(shownProperty, shown);
    QGraphicsOpacityEffect* effect = opacityOf(widget);
    // Zeroed before the widget appears, as an effect kept from an earlier fade may still stand at
    // 1.0 and would flash.
    if (shown && widget.isHidden()) {
        effect->setOpacity(0.0);
        widget.setVisible(true);
    }
    // Off screen there is nothing to watch: the change is made at once, as with reduce motion.
    const auto fadeCurve = widget.window()->isVisible() ? std::optional(curve) : std::nullopt;
    QPropertyAnimation* running = AppAccessibility::motionAwareAnimation(effect, "opacity", shown ? 1.0 : 0.0, fadeCurve);
    if (!running) {
        if (dropsEffectWhenShown)
            widget.setGraphicsEffect(nullptr);
        else
            effect->setOpacity(1.0);
        widget.setVisible(shown);
        return;
    }
    QPointer<QWidget> guarded(&widget);
    QObject::connect(running, &QPropertyAnimation::finished, &widget, [guarded, shown, dropsEffectWhenShown] {
        if (!guarded)
            return;
        // If the wish was turned around meanwhile, this end of a fade-out must not hide the
        // widget.
        if (!shown && !isShown(*guarded))
            guarded->hide();
        // Fully shown, the widget draws without the effect (and grabs as it looks).
        if (dropsEffectWhenShown && shown && isShown(*guarded))
            guarded->setGraphicsEffect(nullptr);
    });
}

} // namespace

} // namespace mirefell::fadevisibility
