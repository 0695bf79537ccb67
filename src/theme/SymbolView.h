#pragma once

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

// A symbol drawn at a fixed size in a theme colour, inside a slot of its own width (at least
// the symbol's size). Purely decorative: assistive technologies skip it.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(const QString& symbol, double size, ThemeColor color, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    double symbolSize() const { return m_size; }
    void setSymbolSize(double size);
    ThemeColor color() const { return m_color; }
    void setColor(ThemeColor color);
    // Centres the symbol in a slot this wide.
    void setSlotWidth(double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_size;
    double m_slotWidth = 0;
    ThemeColor m_color;
};

} // namespace mirefell
