#pragma once

#include "theme/AppTheme.h"

#include <QWidget>

namespace mirefell {

// A round badge: a symbol in `color` on the control background, outlined in `color`.
class IconBadge : public QWidget {
    Q_OBJECT
public:
    explicit IconBadge(const QString& icon, ThemeColor color = AppTheme::Colors::accent, double size = 44,
                       QWidget* parent = nullptr);

    // The symbol's size: 45 % of the badge.
    double symbolSize() const { return m_size * 0.45; }
    ThemeColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    ThemeColor m_color;
    double m_size;
};

} // namespace mirefell
