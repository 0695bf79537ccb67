#pragma once

// Drawing helpers shared by the palette's rows, headers and key chips: a text in a rounded
// pill (padded 8 across and 4 down), measured and painted the same way everywhere.

#include "theme/ThemeColor.h"

#include <QAbstractButton>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

namespace mirefell::PaletteChips {

inline constexpr double horizontalPadding = 8;
inline constexpr double verticalPadding = 4;

QSizeF size(const QString& text, const QFont& font);
// How the text's colour is chosen: kept readable on the fill as composed over the widget, or
// exactly the colour given.
enum class Ink { readable, exact };

// Draws `text` (elided to fit) in `ink` on `fill`, rounded with `radius` (capsule when larger
// than half the height).
void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, ThemeColor ink,
           ThemeColor fill, double radius, const QWidget* widget, Ink choice = Ink::readable);
// The colour `paint` gives the text.
QColor inkColor(ThemeColor ink, ThemeColor fill, const QWidget* widget, Ink choice);

} // namespace mirefell::PaletteChips

namespace mirefell {

// A plain button that draws only its symbol, at a point size in its colour: no frame, no hover
// bezel, dimmed while pressed (the clear buttons of the palette's and the picker's search rows).
class PaletteSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    PaletteSymbolButton(const QString& symbol, double pointSize, ThemeColor ink, QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    ThemeColor ink() const { return m_ink; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_pointSize;
    ThemeColor m_ink;
};

} // namespace mirefell
