#pragma once

#include <QWidget>

class QVariantAnimation;

namespace mirefell {

// Three small dots; the outer two rise and sink in turn (0.4 s each way) while the middle one
// stays level. With reduce motion all three stay level.
class TypingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TypingIndicator(QWidget* parent = nullptr);

    bool isAnimating() const;
    // The vertical offset of dot 0, 1 or 2 now (negative is up).
    double dotOffset(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restart();

    double m_phase = 0; // 0: dot 0 raised, 1: dot 2 raised
    QVariantAnimation* m_animation;
};

} // namespace mirefell
