#pragma once

#include "theme/AppTheme.h"

#include <QAbstractButton>

#include <functional>

namespace mirefell {

// A capsule button with a symbol and a title in `color`, on `color` at 12 % opacity.
class QuickActionChip : public QAbstractButton {
    Q_OBJECT
public:
    QuickActionChip(const QString& title, const QString& icon, std::function<void()> action,
                    ThemeColor color = AppTheme::Colors::accent, QWidget* parent = nullptr);

    ThemeColor color() const { return m_color; }
    QString symbol() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    ThemeColor m_color;
};

} // namespace mirefell
