#pragma once
// A one-time tip card over a view: an icon, a title, a sentence and "Got it". Attach it with
// featureTooltip(view, key, ...): each time the view comes on screen while the key is unseen,
// the card appears 0.5 s later over the view at the given alignment (bottom centre by
// default); either of its buttons records the key as seen in the onboarding state, and the
// card never shows again for that key. The card comes in scaled from 0.9 and fading in, and on
// its own fades in while rising 10 px on the standard spring; it leaves scaling and fading out.
// Every animation is finite and stops once settled.

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QVariantAnimation;

namespace mirefell {

class OnboardingManager;
class FeatureTooltipPresentation;

class FeatureTooltip : public QWidget {
    Q_OBJECT
public:
    FeatureTooltip(const QString& title, const QString& description, const QString& icon,
                   std::function<void()> onDismiss, QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* gotItButton() const { return m_gotIt; }

    // Where the card rests once risen; during its entrance it sits lower by riseOffset().
    void setRestingPosition(QPoint position);
    QPoint restingPosition() const { return m_resting; }

    // Puts the card on screen (scaling up from 0.9 and fading in, while its own entrance fades it
    // in and lifts it 10 px on the spring), or takes it off (scaling down and fading out, then
    // hidden). With reduce motion both happen at once.
    void present();
    void remove();
    bool isRemoving() const { return m_removing; }

    // As drawn now.
    double presentationOpacity() const;
    double presentationScale() const;
    int riseOffset() const;
    bool isAnimating() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void setEntrance(double value);
    void setTransition(double value);
    void updatePresentation();

    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_gotIt = nullptr;
    FeatureTooltipPresentation* m_presentation = nullptr;
    QVariantAnimation* m_entranceAnimation = nullptr;
    QVariantAnimation* m_transitionAnimation = nullptr;
    QPoint m_resting;
    double m_entrance = 0;   // the card's own visibility, on the spring: 0 hidden, 1 shown
    double m_transition = 0; // insertion into the view: 0 out, 1 in
    bool m_removing = false;
};

// Watches one view and shows its card while the feature key is unseen.
class TooltipModifier : public QObject {
    Q_OBJECT
public:
    TooltipModifier(QWidget* target, QString featureKey, QString title, QString description, QString icon,
                    Qt::Alignment alignment, OnboardingManager& onboarding);
    // The card lives in the window, not in the view; it goes with the view's modifier.
    ~TooltipModifier() override;

    FeatureTooltip* card() const { return m_card; }
    // Whether the card is meant to be on screen (a card that is leaving no longer counts).
    bool isShowingTooltip() const { return m_card && m_card->isVisible() && !m_card->isRemoving(); }
    // The view came on screen with its key unseen and the card waits out its delay.
    bool isWaitingToShow() const { return m_pendingAppearance != 0 && m_pendingAppearance == m_appearance; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appeared();
    void show();
    void dismiss();
    void place();

    QPointer<QWidget> m_target;
    QString m_featureKey;
    QString m_title;
    QString m_description;
    QString m_icon;
    Qt::Alignment m_alignment;
    OnboardingManager& m_onboarding;
    QPointer<FeatureTooltip> m_card;
    quint64 m_appearance = 0;
    quint64 m_pendingAppearance = 0; // the appearance whose delayed show is due; 0: none
};

// Attaches a tip card to `view` (the shared onboarding state unless another is given).
TooltipModifier* featureTooltip(QWidget* view, const QString& key, const QString& title, const QString& description,
                                const QString& icon, Qt::Alignment alignment = Qt::AlignBottom | Qt::AlignHCenter,
                                OnboardingManager* onboarding = nullptr);

} // namespace mirefell
