#pragma once

#include "theme/ThemeColor.h"

#include <QLabel>

namespace mirefell {

// A plain-text label drawn in a theme colour, resolved each time it paints (so it follows the
// palette in force). A single-line label that is narrower than its text ends in "…"; a wrapped
// one may be limited to a number of lines, the last one elided.
class ThemeLabel : public QLabel {
    Q_OBJECT
public:
    explicit ThemeLabel(const QString& text = QString(), ThemeColor color = ThemeColor::palette(QPalette::WindowText),
                        const QFont& font = QFont(), QWidget* parent = nullptr);
    // A label in a text style of the theme, following the dynamic type scale where it sits
    // (see setTextStyleFont()).
    ThemeLabel(const QString& text, ThemeColor color, QFont (*textStyle)(double scale), QWidget* parent = nullptr);

    ThemeColor color() const { return m_color; }
    void setColor(ThemeColor color);
    // 0 means no limit.
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);

    // The text as drawn on one line at the current width (ends in "…" when it does not fit).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the text out at `width`; returns the lines' total height (capped at the limit).
    double layoutHeight(double width) const;

    ThemeColor m_color;
    int m_maximumLines = 0;
    int m_laidOutHeight = 0; // the height wrapped text needs at its current width
    // The last height worked out, with what it was worked out for: a layout pass asks every
    // label again, and naming the text for the shared cache costs more than comparing these.
    // A change of font clears it.
    struct LastHeight {
        double width = -1;
        int lines = 0;
        int alignment = 0;
        QString text;
        double height = 0;
    };
    mutable LastHeight m_lastHeight;
};

} // namespace mirefell
