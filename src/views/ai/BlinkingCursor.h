#pragma once

// A 2 × 18 point accent bar that fades out and in every half second while it is shown: the end
// of a reply that is still being written.

#include <QWidget>

class QVariantAnimation;

namespace mirefell {

class BlinkingCursor : public QWidget {
    Q_OBJECT
public:
    explicit BlinkingCursor(QWidget* parent = nullptr);

    // The bar's current opacity (1 fully drawn, 0 gone).
    double opacity() const { return m_opacity; }
    bool isBlinking() const;
    QSize sizeHint() const override { return {2, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_opacity = 1.0;
    QVariantAnimation* m_blink;
};

} // namespace mirefell
