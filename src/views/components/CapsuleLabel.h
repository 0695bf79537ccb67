#pragma once

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

// A short text in a capsule: padding 8 left and right and 4 above and below. The text is drawn
// in the colour given, except on a faint tint (under 0.3 opacity), where that colour is moved
// darker or lighter just enough to read; a text too long for the space offered ends in "…".
class CapsuleLabel : public QWidget {
    Q_OBJECT
public:
    CapsuleLabel(const QString& text, const QFont& font, ThemeColor textColor, ThemeColor fill,
                 QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // A symbol before the text, 6 points from it, in the text's colour and size.
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    // The space around the content (8 by 4 unless set).
    void setPadding(int horizontal, int vertical);
    ThemeColor textColor() const { return m_textColor; }
    ThemeColor fill() const { return m_fill; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The colours as drawn now.
    QColor resolvedTextColor() const;
    QColor resolvedBackground() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_symbol;
    int m_padX = 8;
    int m_padY = 4;
    ThemeColor m_textColor;
    ThemeColor m_fill;
};

} // namespace mirefell
