#pragma once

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ControlSize m_size;
    double m_angle = 0;
    QVariantAnimation* m_rotation;
};

} // namespace mirefell
