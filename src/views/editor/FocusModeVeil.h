#pragma once
// The veil laid over the editor in focus mode: the window colour, nearly opaque, in a thin band
// at the top and bottom edges that fades out towards the middle, so the text seems to rise out of
// the page. It takes no clicks and is hidden from assistive technology.

#include <QWidget>

namespace mirefell {

class FocusModeVeil : public QWidget {
    Q_OBJECT
public:
    explicit FocusModeVeil(QWidget* parent = nullptr);

    // Band and fade heights for an editor area `height` points tall.
    static double bandHeight(double height);
    static double fadeHeight(double height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
