#include "views/components/FadeVisibility.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace mirefell::fadevisibility {

namespace {

constexpr char shownProperty[] = "mirefellFadeShown";
constexpr char animationName[] = "mirefellFade";

QGraphicsOpacityEffect* opacityOf(QWidget& widget)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect()))
        return effect;
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(widget.isHidden() ? 0.0 : 1.0);
    widget.setGraphicsEffect(effect);
    return effect;
}

} // namespace

bool isShown(const QWidget& widget)
{
    const QVariant wanted = widget.property(shownProperty);
    return wanted.isValid() ? wanted.toBool() : !widget.isHidden();
}

void setShown(QWidget& widget, bool shown)
{
    if (isShown(widget) == shown && widget.isHidden() == !shown)
        return;
    widget.setProperty(shownProperty, shown);
    QGraphicsOpacityEffect* effect = opacityOf(widget);
    if (auto* running = widget.findChild<QPropertyAnimation*>(QLatin1String(animationName), Qt::FindDirectChildrenOnly))
        delete running;
    const bool animate = !AccessibilitySettings::shared().reduceMotion() && widget.window()->isVisible();
    if (!animate) {
        effect->setOpacity(1.0);
        widget.setVisible(shown);
        return;
    }
    if (shown && widget.isHidden()) {
        effect->setOpacity(0.0);
        widget.setVisible(true);
    }
    auto* fade = new QPropertyAnimation(effect, "opacity", &widget);
    fade->setObjectName(QLatin1String(animationName));
    fade->setDuration(int(AppTheme::Animation::smooth.duration * 1000));
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setEndValue(shown ? 1.0 : 0.0);
    QPointer<QWidget> guarded(&widget);
    QObject::connect(fade, &QPropertyAnimation::finished, &widget, [guarded, shown] {
        if (guarded && !shown && !isShown(*guarded))
            guarded->hide();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace mirefell::fadevisibility
