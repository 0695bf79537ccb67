#pragma once

// The "Text inserted at cursor" / "Selection replaced" confirmation of both chat surfaces: a green
// check and the message on a rounded, shadowed plate near the top of the surface. It comes down
// from the top edge while fading in, is announced, and leaves the same way 1.5 s after each
// confirmation. The sheet and the side panel differ only in the plate's look and motion.

#include "theme/AppTheme.h"

#include <QLabel>

namespace mirefell {

class AIChatInsertConfirmation : public QLabel {
public:
    struct Look {
        int top = 0;           // distance of the plate from the host's top edge
        int horizontalPadding = 16;
        int verticalPadding = 10;
        bool capsule = false;  // ends fully rounded; otherwise `cornerRadius`
        double cornerRadius = 20;
        ShadowStyle shadow;
        AnimationCurve curve;
    };
    // The assistant sheet's plate: a 20-point rounded rectangle 60 points down, eased over 0.3 s.
    static Look sheetLook();
    // The side panel's capsule: 8 points down, with the medium shadow and a quick spring.
    static Look sidePanelLook();

    // `over` is the part of the surface the plate shows over; it is a child of it.
    AIChatInsertConfirmation(QWidget* over, Look look);

    void confirm(const QString& message);
    // Keeps the plate centred on what it shows over (after a resize).
    void fitToHost();
    const Look& look() const { return m_look; }

    QSize sizeHint() const override;
    // Where the message is drawn, right of the check.
    QRect textRect() const { return rect().marginsRemoved(textMargins()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void dismiss();
    QPoint position(bool shown) const;
    // Room around the plate for its shadow.
    QMargins shadowRoom() const;
    QMargins textMargins() const;

    Look m_look;
};

} // namespace mirefell
