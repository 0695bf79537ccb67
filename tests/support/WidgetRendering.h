#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

namespace mirefell::test {

// Shows a widget offscreen at its size hint (or `size`), lets pending events run, and renders
// it into an image.
inline QImage render(QWidget& widget, QSize size = QSize())
{
    widget.resize(size.isValid() ? size : widget.sizeHint().expandedTo(QSize(1, 1)));
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

// Whether two colours are within `tolerance` per channel.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace mirefell::test
