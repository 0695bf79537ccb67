#pragma once
// The find bar's popup over the top of the editor: a rounded card with a soft shadow that holds
// the bar, in the editor's top trailing corner, 12 points below its top edge and 16 from its
// trailing side (at least 16 from either side), never wider than 510 points. It floats, so the pages never move when it
// opens or closes.

#include <QWidget>

namespace mirefell {

class FloatingFindPanel : public QWidget {
    Q_OBJECT
    // 1 in place, 0 a card's height above it and transparent.
    Q_PROPERTY(double presence READ presence WRITE setPresence)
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
    // Shows or hides the card; `animated`, it moves in from the top edge while it fades in, and
    // leaves the same way (at once with reduce motion or while the window is not on screen).
    void setShown(bool shown, bool animated);
    // Shown, or moving in.
    bool isShown() const { return m_shown; }
    bool isMoving() const;

    double presence() const { return m_presence; }
    void setPresence(double presence);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void settle();

    QWidget* m_host;
    bool m_shown = false;
    double m_presence = 1.0;
};

} // namespace mirefell
