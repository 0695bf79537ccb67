#pragma once

#include "theme/ThemeColor.h"

#include <QWidget>

class QVariantAnimation;

namespace mirefell {

// The desktop's control sizes.
enum class ControlSize { mini, small, regular, large, extraLarge };
// The diameter of an indeterminate spinner at a control size.
int spinnerDiameter(ControlSize size);

// An indeterminate progress spinner: a rotating arc in the secondary text colour. It spins
// while visible.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(ControlSize size = ControlSize::regular, QWidget* parent = nullptr);

    bool isSpinning() const;
    QSize sizeHint() const override;
    // Draws the spinner at a fraction of its control size, as a smaller status line wants it.
    void setScale(double scale);
    double scale() const { return m_scale; }
    // The arc's colour; the secondary text colour unless set.
    void setInk(ThemeColor ink);
    ThemeColor ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double diameter() const;
    ControlSize m_size;
    double m_scale = 1.0;
    ThemeColor m_ink;
    double m_angle = 0;
    QVariantAnimation* m_rotation;
};

} // namespace mirefell
