#pragma once

// The chat panel's tile button: a symbol above a short caption on a tint of the tile's colour.
// Its sizes stay as they are at every chat text size.

#include "theme/ThemeColor.h"

#include <QAbstractButton>

#include <functional>

namespace mirefell {

class MirefellActionButton : public QAbstractButton {
    Q_OBJECT
public:
    MirefellActionButton(const QString& title, const QString& icon, ThemeColor color, std::function<void()> action,
                         QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    ThemeColor m_color;
};

} // namespace mirefell
