#pragma once
// The question before the manuscript layout is applied: what it changes, "Cancel" and "Apply
// Format" (the default, on Return). It opens as a popup just below the button that asked for
// it, kept on the screen, and takes the keys while it is open: Escape or a click elsewhere
// cancels. `applyRequested` comes after it has closed.

#include <QDialog>

class QPushButton;

namespace mirefell {

class SubmissionFormatInfoPopover : public QDialog {
    Q_OBJECT
public:
    explicit SubmissionFormatInfoPopover(QWidget* parent);

    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Opens below `anchor` (above it when the screen has no room below), its trailing edge on
    // the anchor's, moved inside the screen's free area. Without an anchor it opens at `point`
    // (global), centred on it.
    void popUp(QWidget* anchor, QPoint point = {});

signals:
    void applyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace mirefell
