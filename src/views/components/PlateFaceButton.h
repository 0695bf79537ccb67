#pragma once

#include "theme/ThemeColor.h"

#include <QToolButton>

namespace mirefell {

// A button drawn as its symbol and title on a plate of corner radius 12, inset 12 left and right
// and 8 above and below: the secondary background, or `tint` at 20 % while chosen. Colours are
// taken from the palette as it paints, so the face follows a change of appearance; its focus ring
// shows once the window is used from the keyboard, as the platform's own buttons do.
class PlateFaceButton : public QToolButton {
public:
    PlateFaceButton(QString symbol, ThemeColor tint, QWidget* parent = nullptr);

    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int paddingX = 12;
    static constexpr int paddingY = 8;
    static constexpr int gap = 6;
    QString m_symbol;
    ThemeColor m_tint;
    bool m_chosen = false;
};

} // namespace mirefell
