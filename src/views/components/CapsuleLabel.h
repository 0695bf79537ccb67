#pragma once

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

// A short text in a capsule: padding 8 left and right and 4 above and below.
class CapsuleLabel : public QWidget {
    Q_OBJECT
public:
    CapsuleLabel(const QString& text, const QFont& font, ThemeColor textColor, ThemeColor fill,
                 QWidget* parent = nullptr);

    QString text() const { return m_text; }
    ThemeColor textColor() const { return m_textColor; }
    ThemeColor fill() const { return m_fill; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ThemeColor m_textColor;
    ThemeColor m_fill;
};

} // namespace mirefell
