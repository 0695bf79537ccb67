#pragma once

#include "theme/ThemeColor.h"

#include <QPushButton>

namespace mirefell {

// A white symbol and label on a fully rounded capsule filled with a leading-to-trailing gradient
// between two theme colours (an empty list's call to add the first record).
class GradientCapsuleButton : public QPushButton {
    Q_OBJECT
public:
    GradientCapsuleButton(const QString& symbol, const QString& text, ThemeColor from, ThemeColor to,
                          QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    // Room around the symbol and label: `horizontal` left and right, `vertical` above and below
    // (20 and 12 unless set).
    void setPadding(int horizontal, int vertical);
    QSize padding() const { return {m_paddingX, m_paddingY}; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_from;
    ThemeColor m_to;
    int m_paddingX = 20;
    int m_paddingY = 12;
};

} // namespace mirefell
