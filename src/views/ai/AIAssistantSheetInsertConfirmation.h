#pragma once

// The assistant sheet's "Text inserted at cursor" / "Selection replaced" confirmation: a green
// check and the message on a rounded, shadowed capsule near the top of the sheet. It comes down
// from the top edge while fading in, is announced, and leaves the same way 1.5 s after each
// confirmation.

#include <QLabel>

namespace mirefell {

class AIAssistantSheetInsertConfirmation : public QLabel {
public:
    // `over` is the part of the sheet the capsule shows over; it is a child of it.
    explicit AIAssistantSheetInsertConfirmation(QWidget* over);

    void confirm(const QString& message);
    // Keeps the capsule centred on what it shows over (after a resize).
    void fitToHost();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void dismiss();
    QPoint position(bool shown) const;
};

} // namespace mirefell
