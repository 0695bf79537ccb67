#pragma once

// A small pill-shaped button of the chat surfaces: an optional symbol and a text in a foreground
// colour on a tinted capsule, without system button chrome. The colours are theme colours, so
// the button follows a switch of appearance.

#include "theme/ThemeColor.h"

#include <QAbstractButton>
#include <QFont>

namespace mirefell {

class AICapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    AICapsuleButton(const QString& text, const QString& symbol, ThemeColor foreground, ThemeColor background,
                    QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    ThemeColor foreground() const { return m_foreground; }
    ThemeColor background() const { return m_background; }
    // Inner padding: 8 left and right, 4 above and below unless changed.
    void setPadding(int horizontal, int vertical);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_foreground;
    ThemeColor m_background;
    int m_horizontalPadding = 8;
    int m_verticalPadding = 4;
    double m_cornerRadius = -1;
};

} // namespace mirefell
