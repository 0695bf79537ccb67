/*
 * Shows a floating hint card over a view some time after the view appears, until the user
 * dismisses it. The modifier watches its target through an event filter, waits, then creates the
 * card and positions it in the target's window. The card mixes two progress values: an entrance
 * that lifts it into place and a transition that scales it in and out, with opacity the product of
 * both. Each animation step writes its value and goes through updatePresentation(), which feeds
 * the graphics effect and moves the widget. Dismissal marks the feature as seen and then plays the
 * transition backwards.
 */
#include "views/onboarding/FeatureTooltip.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/OnboardingManager.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

// Draws the card's content faded and scaled about its centre. The card's drop shadow is cast
// from what this draws, so the shadow fades and shrinks with the card. At rest it draws the
// content untouched.
class FeatureTooltipPresentation : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    // Called for each animation step; equal values return early and cost no repaint.
    void set(double opacity, double scale)
    {
        if (opacity == m_opacity && scale == m_scale)
            return;
        m_opacity = opacity;
        m_scale = scale;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        if (m_opacity >= 1 && m_scale == 1) {
            drawSource(painter);
            return;
        }
        if (m_opacity <= 0)
            return;
        // The source is rendered into a pixmap first, so that overlapping parts of the card fade
        // as one picture. The offset says where that pixmap belongs.
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        if (pixmap.isNull())
            return;
        const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->save();
        // Multiplied into the painter's opacity, not set over it, so that a fade already in force
        // outside is kept.
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the centre to the origin and back makes it the fixed point of the scaling. With
        // the centre at x = 100 and a scale of 0.9, a point at x = 0 lands at 10.
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_opacity = 1;
    double m_scale = 1;
};

namespace {

constexpr double tooltipRise = 10;
constexpr double tooltipInsertedScale = 0.9;

// The card's entrance rides the theme's standard spring; its insertion and removal use the
// platform's default animation, an ease-in-out of 0.35 s.
QVariantAnimation* tooltipAnimation(QObject* parent, const AnimationCurve& curve)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setDuration(curve.durationMs());
    animation->setEasingCurve(curve.easingCurve());
    return animation;
}

} // namespace

FeatureTooltip::FeatureTooltip(const QString& title, const QString& description, const QString& icon,
                               std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FeatureTooltip"));
    setMaximumWidth(280);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new NativeSurface(16, 16, AppTheme::Colors::backgroundPrimary, this);
    outer->addWidget(surface);
    // A widget can hold one graphics effect, so the fade sits on the inner surface and the shadow
    // on the card around it. This nesting is what makes the shadow follow the faded picture.
    m_presentation = new FeatureTooltipPresentation(surface);
    surface->setGraphicsEffect(m_presentation);
    auto* column = surface->contentLayout();
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    auto* symbol = new QLabel(surface);
    SymbolIcon::showOnLabel(symbol, icon, 16, AppTheme::Colors::accent);
    head->addWidget(symbol);
    head->addWidget(new ThemeLabel(title, AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(), surface), 1);
    // The platform's ordinary bordered push button, its label the cross alone.
    auto* close = new QPushButton(surface);
    close->setIcon(SymbolIcon::icon(u"xmark", AppTheme::Colors::textTertiary));
    close->setIconSize(QSize(12, 12));
    // Inside a dialog an auto-default button could be pressed by Return, which would dismiss the
    // card unasked.
    close->setAutoDefault(false);
    close->setAccessibleName(tr("Close"));
    m_close = close;
    head->addWidget(close);
    column->addLayout(head);
    auto* text = new ThemeLabel(description, AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall(), surface);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* gotIt = new StyledButton(tr("Got it"), SecondaryButtonStyle{}, surface);
    m_gotIt = gotIt;
    column->addWidget(gotIt, 0, Qt::AlignLeft);

    const auto& shadow = AppTheme::Shadow::floating();
    auto* effect = new QGraphicsDropShadowEffect(this);
    effect->setColor(shadow.color);
    effect->setBlurRadius(shadow.radius * 2);
    effect->setOffset(shadow.x, shadow.y);
    setGraphicsEffect(effect);

    // The callback is called without a check, so the caller must pass one that is not empty. The
    // card does not leave by itself on a click; the callback has to call remove().
    connect(close, &QPushButton::clicked, this, [onDismiss] { onDismiss(); });
    connect(gotIt, &QPushButton::clicked, this, [onDismiss] { onDismiss(); });

    m_entranceAnimation = tooltipAnimation(this, AppTheme::Animation::springStandard);
    m_entranceAnimation->setStartValue(0.0);
    m_entranceAnimation->setEndValue(1.0);
    connect(m_entranceAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setEntrance(value.toDouble()); });
    // Start and end values are set before each run, because a run may begin from wherever the last
    // one was interrupted.
    m_transitionAnimation = tooltipAnimation(this, AppTheme::Animation::smooth);
    connect(m_transitionAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setTransition(value.toDouble()); });
    // The transition runs in both directions, so the flag tells the end of a removal from the end
    // of an insertion. Hiding has to wait for this point or the fade would not be seen.
    connect(m_transitionAnimation, &QVariantAnimation::finished, this, [this] {
        if (m_removing)
            hide();
    });
    updatePresentation();
}

// The resting place is stored apart from the rise, so a card can be placed again in mid-entrance
// without a jump: at an entrance of 0.5 it sits 5 pixels below the new position.
void FeatureTooltip::setRestingPosition(QPoint position)
{
    m_resting = position;
    move(m_resting + QPoint(0, riseOffset()));
}

void FeatureTooltip::present()
{
    const bool wasRemoving = m_removing;
    m_removing = false;
    m_transitionAnimation->stop();
    // With reduced motion both values go straight to their end. setTransition() applies the
    // entrance set just before it as well, so the order of these lines matters.
    if (AccessibilitySettings::shared().reduceMotion()) {
        m_entranceAnimation->stop();
        m_entrance = 1;
        setTransition(1);
    } else {
        // A card called back while leaving grows again from where it is; its entrance has run.
        if (!wasRemoving || !isVisible()) {
            // Set before setTransition(), which redraws with both values; the card is thus
            // transparent and at its lowest point before show() is called.
            m_entrance = 0;
            setTransition(0);
            m_entranceAnimation->start();
        }
        m_transitionAnimation->setStartValue(m_transition);
        m_transitionAnimation->setEndValue(1.0);
        m_transitionAnimation->start();
    }
    show();
    raise();
}

// Does nothing for a card that is hidden or already leaving, so a second click does not restart
// the fade. An interrupted insertion fades from where it stands, for example from 0.4 down to 0.
// The entrance is left running, so the card may still rise while it fades.
void FeatureTooltip::remove()
{
    if (!isVisible() || m_removing)
        return;
    m_removing = true;
    m_transitionAnimation->stop();
    if (AccessibilitySettings::shared().reduceMotion()) {
        m_entranceAnimation->stop();
        hide();
        return;
    }
    m_transitionAnimation->setStartValue(m_transition);
    m_transitionAnimation->setEndValue(0.0);
    m_transitionAnimation->start();
}

// Both factors are clamped because an easing curve such as a spring can pass its end value. An
// entrance of 0.5 with a transition of 0.8 gives 0.4.
double FeatureTooltip::presentationOpacity() const
{
    return std::clamp(m_entrance, 0.0, 1.0) * std::clamp(m_transition, 0.0, 1.0);
}

// Depends on the transition alone: 0 gives 0.9, 0.5 gives 0.95 and 1 gives exactly 1, which the
// effect needs to draw the content untouched.
double FeatureTooltip::presentationScale() const
{
    return tooltipInsertedScale + (1 - tooltipInsertedScale) * m_transition;
}

// Pixels below the resting place: 10 at an entrance of 0, 8 at 0.25 (7.5 rounded) and 0 at 1. A
// spring that overshoots to 1.1 gives -1, so the card briefly goes above its place.
int FeatureTooltip::riseOffset() const
{
    return int(std::lround(tooltipRise * (1 - m_entrance)));
}

void FeatureTooltip::hideEvent(QHideEvent* event)
{
    // Off screen nothing moves: a card shown again starts its entrance afresh.
    m_entranceAnimation->stop();
    m_transitionAnimation->stop();
    // Cleared so that the next present() does not take the hidden card for one that is still
    // leaving.
    m_removing = false;
    QWidget::hideEvent(event);
}

bool FeatureTooltip::isAnimating() const
{
    return m_entranceAnimation->state() == QAbstractAnimation::Running
        || m_transitionAnimation->state() == QAbstractAnimation::Running;
}

void FeatureTooltip::setEntrance(double value)
{
    m_entrance = value;
    updatePresentation();
}

void FeatureTooltip::setTransition(double value)
{
    m_transition = value;
    updatePresentation();
}

// The one step that turns both progress values into what is seen. The effect covers opacity and
// scale; the rise needs a real move of the widget.
void FeatureTooltip::updatePresentation()
{
    m_presentation->set(presentationOpacity(), presentationScale());
    move(m_resting + QPoint(0, riseOffset()));
}

// The target becomes the parent, so the modifier goes when its view does. The onboarding object is
// held by reference and must outlive it.
TooltipModifier::TooltipModifier(QWidget* target, QString featureKey, QString title, QString description, QString icon,
                                 Qt::Alignment alignment, OnboardingManager& onboarding)
    : QObject(target)
    , m_target(target)
    , m_featureKey(std::move(featureKey))
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_icon(std::move(icon))
    , m_alignment(alignment)
    , m_onboarding(onboarding)
{
    target->installEventFilter(this);
    // A target that is already on screen sends no further Show event, so its appearance is
    // reported by hand.
    if (target->isVisible())
        appeared();
}

TooltipModifier::~TooltipModifier()
{
    // The card is a child of the window, not of this object, so it has to be deleted here or it
    // would outlast its view.
    delete m_card.data();
}

bool TooltipModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show)
            appeared();
        else if (event->type() == QEvent::Hide) {
            ++m_appearance; // a pending show belongs to the appearance that ended
            // The card goes with its view; it comes back the next time the view does.
            if (m_card)
                m_card->hide();
        }
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            place();
    }
    return QObject::eventFilter(watched, event);
}

// Each appearance takes a new number, and hiding raises the number again, so an old timer can
// recognise that it is out of date. Shown (1), hidden (2) and shown again (3) within the delay,
// the view gets its card from the third number's timer, a full 500 ms after the last show.
void TooltipModifier::appeared()
{
    if (m_onboarding.hasSeenFeature(m_featureKey))
        return;
    const quint64 appearance = ++m_appearance;
    m_pendingAppearance = appearance;
    // The key is not looked up again when the delay ends.
    QTimer::singleShot(500, this, [this, appearance] {
        // A later appearance may have replaced the number, in which case this timer leaves it
        // alone.
        if (m_pendingAppearance == appearance)
            m_pendingAppearance = 0;
        if (appearance == m_appearance && m_target && m_target->isVisible())
            show();
    });
}

void TooltipModifier::show()
{
    if (!m_card) {
        // The card floats over the view inside its window, above its siblings.
        QWidget* host = m_target->window();
        m_card = new FeatureTooltip(m_title, m_description, m_icon, [this] { dismiss(); }, host);
    }
    // Placed before it is presented, so that the entrance starts below the right spot. A reused
    // card is placed again because the view may have moved or resized meanwhile.
    place();
    m_card->present();
}

void TooltipModifier::dismiss()
{
    // Marked before the card starts to leave, so appeared() turns the feature away even if the
    // view is shown again during the fade.
    m_onboarding.markFeatureSeen(m_featureKey);
    if (m_card)
        m_card->remove();
}

void TooltipModifier::place()
{
    if (!m_card || !m_target)
        return;
    m_card->adjustSize();
    const QSize size = m_card->sizeHint().boundedTo(QSize(280, 10000));
    m_card->resize(size);
    // The target's rectangle in window coordinates, the same system in which the card, a child of
    // the window, is moved.
    const QRect area(m_target->mapTo(m_target->window(), QPoint(0, 0)), m_target->size());
    // Centred unless the alignment names an edge. For a target at x = 100 that is 200 wide, a card
    // 280 wide starts at 199 - 140 = 59 when centred. Right-aligned it starts at 299 - 280 + 1 =
    // 20; the 1 is there because QRect::right() is the last pixel inside the rectangle.
    int x = area.center().x() - size.width() / 2;
    int y = area.center().y() - size.height() / 2;
    if (m_alignment & Qt::AlignLeft)
        x = area.left();
    else if (m_alignment & Qt::AlignRight)
        x = area.right() - size.width() + 1;
    if (m_alignment & Qt::AlignTop)
        y = area.top();
    else if (m_alignment & Qt::AlignBottom)
        y = area.bottom() - size.height() + 1;
    m_card->setRestingPosition(QPoint(x, y));
}

// The result may be ignored, since the view owns the modifier. A null onboarding pointer selects
// the shared manager.
TooltipModifier* featureTooltip(QWidget* view, const QString& key, const QString& title, const QString& description,
                                const QString& icon, Qt::Alignment alignment, OnboardingManager* onboarding)
{
    return new TooltipModifier(view, key, title, description, icon, alignment,
                               onboarding ? *onboarding : OnboardingManager::shared());
}

} // namespace mirefell
