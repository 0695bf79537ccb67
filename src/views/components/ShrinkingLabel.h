#pragma once
// A one-line label whose text, where it does not fit, first shrinks down to a share of its
// size (`minimumScale`) and only then ends in "…". Painted one-line texts (cards drawn by a
// delegate) fit their font the same way through fittedFont(). With word wrap on, the text
// shrinks the same way to stay on one line and past `minimumScale` wraps at that size instead
// of being cut.

#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"

#include <QFont>

namespace mirefell {

class ShrinkingLabel : public ThemeLabel {
    Q_OBJECT
public:
    ShrinkingLabel(const QString& text, ThemeColor color, const QFont& font, double minimumScale, QWidget* parent = nullptr);
    // The font the text is drawn in at the current width.
    QFont drawnFont() const;
    double minimumScale() const { return m_minimumScale; }
    void setMinimumScale(double scale);

    // `font` shrunk just enough for `text` to fit `room` on one line, but never below
    // `minimumScale` of its size (past that the text is cut).
    static QFont fittedFont(const QFont& font, const QString& text, double room, double minimumScale);

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Wrapped text too long for one line even at the least scale, in `room`.
    bool wrapsShrunk(double room) const;

    double m_minimumScale;
};

} // namespace mirefell
