#pragma once
// The find bar's popup over the top of the editor: a rounded card with a soft shadow that holds
// the bar (and the series search under it), 12 points below the editor's top edge and at least
// 16 from its sides, never wider than 510 points. It floats, so the pages never move when it
// opens or closes.

#include <QWidget>

namespace mirefell {

class FloatingFindPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 510;
    static constexpr int topInset = 12;
    static constexpr int sideInset = 16;
    static constexpr int cornerRadius = 8;

    // `host` is the editor area the card floats over; the card is its child.
    explicit FloatingFindPanel(QWidget* host);

    // Adds a part of the card, top to bottom.
    void addPart(QWidget* part);
    // Puts the card at its place over the host, at the height its parts ask for.
    void place();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_host;
};

} // namespace mirefell
