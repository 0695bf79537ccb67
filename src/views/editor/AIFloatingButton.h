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
    // The square the button takes in its host's layout and answers presses in: the glow's
    // circle, which is wider than the button.
    static constexpr int footprint = 64;
    // How far the blurred glow and the shadow reach past the footprint; the widget is that
    // much larger on every side, and its host places it by its footprint.
    static constexpr int bleed = 8;

    explicit AIFloatingButton(bool isActive = false, QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    // The host's value; a change starts or stops the pulse as a press would, and shows the new
    // look at once (only a press swings into it).
    void setActive(bool active);
    bool isAnimating() const { return m_animating; }
    // Whether the button is swelling and shrinking right now: while the assistant is hidden and
    // the button is on screen, without end.
    bool isPulsing() const;
    // The length of one swell (or of the shrink back).
    void setPulseDurationForTesting(int milliseconds);
    // The current pulse scale (1.0 to 1.05).
    double scale() const { return m_scale; }
    // How far the look has come from hidden (0: tilted symbol, no glow) to shown (1: upright,
    // glowing); a press springs between the two.
    double activeness() const { return m_activeness; }
    // The footprint within the widget.
    QRect footprintRect() const;

    QSize sizeHint() const override { return {footprint + 2 * bleed, footprint + 2 * bleed}; }

signals:
    void activeChanged(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void flip(bool animated);
    void setAnimating(bool animating);
    void startPulse();
    bool m_active;
    bool m_animating = false;
    double m_scale = 1.0;
    double m_activeness = 0;
    double m_springFrom = 0;
    QElapsedTimer m_pulseClock; // since the pulse began, hidden time included
    QVariantAnimation* m_pulse;
    QVariantAnimation* m_press;
};

} // namespace mirefell
