#pragma once
// A one-time tip card over a view: an icon, a title, a sentence and "Got it". Attach it with
// featureTooltip(view, key, ...): each time the view comes on screen while the key is unseen,
// the card appears 0.5 s later over the view at the given alignment (bottom centre by
// default); either of its buttons records the key as seen in the onboarding state, and the
// card never shows again for that key.

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace mirefell {

class OnboardingManager;

class FeatureTooltip : public QWidget {
    Q_OBJECT
public:
    FeatureTooltip(const QString& title, const QString& description, const QString& icon,
                   std::function<void()> onDismiss, QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* gotItButton() const { return m_gotIt; }

private:
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_gotIt = nullptr;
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
    bool isShowingTooltip() const { return m_card && m_card->isVisible(); }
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
