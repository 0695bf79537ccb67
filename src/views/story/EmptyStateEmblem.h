#pragma once
// The emblem over an empty story screen (no profiles, no relationships, no events, no family):
// a faint disc tinted from one theme colour to another, under a symbol filled with the same two
// colours at full strength. It stands 120 points wide unless it follows the room it has.

#include "theme/ThemeColor.h"

#include <QWidget>

#include <algorithm>

namespace mirefell {

class EmptyStateEmblem : public QWidget {
public:
    // `symbolShare` is the symbol's side as a share of the disc's.
    EmptyStateEmblem(const QString& objectName, QString symbol, ThemeColor from, ThemeColor to, double symbolShare,
                     QWidget* parent = nullptr);

    // From now on the emblem takes a quarter of the shorter side of `area` (the part of the empty
    // state on screen), at most 120 points, so a short window keeps room for the texts and button.
    void followRoomOf(QWidget* area);
    // A fixed disc of `diameter` with a symbol `symbolSide` across (an emblem that does not
    // follow its room).
    void setDiameter(int diameter, double symbolSide)
    {
        m_symbolShare = symbolSide / std::max(1, diameter);
        setFixedSize(diameter, diameter);
        update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_from;
    ThemeColor m_to;
    double m_symbolShare;
    QWidget* m_area = nullptr;
};

} // namespace mirefell
