#pragma once

#include "theme/AppTheme.h"

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace mirefell {

// A round button with a symbol, casting the large shadow, that shrinks to 92 % while pressed
// (with a quick spring).
class FloatingActionButton : public QAbstractButton {
    Q_OBJECT
public:
    FloatingActionButton(const QString& icon, std::function<void()> action,
                         ThemeColor color = AppTheme::Colors::primaryAction, double size = 56,
                         QWidget* parent = nullptr);

    double buttonSize() const { return m_size; }
    double symbolSize() const { return m_size * 0.4; }
    ThemeColor color() const { return m_color; }
    bool isPressed() const { return m_isPressed; }
    double currentScale() const { return m_scale; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setPressed(bool pressed);

    QString m_icon;
    ThemeColor m_color;
    double m_size;
    bool m_isPressed = false;
    double m_scale = 1.0;
    QVariantAnimation* m_scaleAnimation;
};

} // namespace mirefell
