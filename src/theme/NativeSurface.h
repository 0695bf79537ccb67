#pragma once

#include "theme/ThemeColor.h"

#include <QWidget>

class QVBoxLayout;

namespace mirefell {

// A flat rounded surface with a hairline border and no drop shadow: the look of every card.
// Its content sits inside, inset by `padding`. The border follows the increase-contrast
// preference (1 px in the secondary text colour when on, 0.5 px in the divider colour
// otherwise) and is drawn inside the surface's bounds. Mouse events reach the content.
class NativeSurface : public QWidget {
    Q_OBJECT
public:
    explicit NativeSurface(double padding = 16, double radius = 12,
                           ThemeColor background = ThemeColor::palette(QPalette::Base), QWidget* parent = nullptr);

    // Puts `content` inside the surface (replacing any earlier content's place in the layout).
    void setContent(QWidget* content);
    QVBoxLayout* contentLayout() const { return m_layout; }

    double padding() const { return m_padding; }
    double radius() const { return m_radius; }
    ThemeColor background() const { return m_background; }
    void setBackground(ThemeColor background);

    // The border as drawn now: width and colour.
    double borderWidth() const;
    ThemeColor borderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_padding;
    double m_radius;
    ThemeColor m_background;
    QVBoxLayout* m_layout;
};

} // namespace mirefell
