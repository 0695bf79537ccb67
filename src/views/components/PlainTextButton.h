#pragma once

#include "theme/ThemeColor.h"

#include <QAbstractButton>

namespace mirefell {

// A text-only button without bezel or background, in a font and theme colour of its own.
class PlainTextButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainTextButton(const QString& text, const QFont& font, ThemeColor color, QWidget* parent = nullptr);

    ThemeColor color() const { return m_color; }
    // A symbol before the text, as tall as the text, in the same colour.
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSide() const;

    ThemeColor m_color;
    QString m_symbol;
};

} // namespace mirefell
