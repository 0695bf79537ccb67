#pragma once

#include "theme/ThemeColor.h"

#include <QAbstractButton>

namespace mirefell {

// A text-only button without bezel or background, in a font and theme colour of its own.
class PlainTextButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainTextButton(const QString& text, const QFont& font, ThemeColor color, QWidget* parent = nullptr);

    ThemeColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_color;
};

} // namespace mirefell
