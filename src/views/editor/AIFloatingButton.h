#pragma once
// The round gradient button that shows and hides the AI assistant. It flips its host's flag when
// pressed and pulses slowly while the assistant is hidden; the host may also set the flag
// itself, and the look and the pulse follow.

#include <QAbstractButton>
#include <QElapsedTimer>

#include <functional>

class QVariantAnimation;

namespace mirefell {

class AIFloatingButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 52;

    explicit AIFloatingButton(bool isActive = false, QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    // The host's value; a change starts or stops the pulse as a press would.
    void setActive(bool active);
    bool isAnimating() const { return m_animating; }
    // Whether the button is swelling and shrinking right now. The pulse draws the eye a few
    // times after it starts, then the button rests at its normal size: a pulse that never ends
    // repaints the window sixty times a second for as long as the author writes.
    bool isPulsing() const;
    static constexpr int pulseSwells = 3;
    void setPulseDurationForTesting(int milliseconds);
    // The current pulse scale (1.0 to 1.05).
    double scale() const { return m_scale; }

    QSize sizeHint() const override { return {64, 64}; }

signals:
    void activeChanged(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAnimating(bool animating);
    bool m_active;
    bool m_animating = false;
    int m_halvesLeft = 0; // swell and shrink are one half each
    double m_scale = 1.0;
    QElapsedTimer m_pulseClock; // since the pulse began, hidden time included
    QVariantAnimation* m_pulse;
};

} // namespace mirefell
