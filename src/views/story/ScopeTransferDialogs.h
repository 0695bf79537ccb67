#pragma once
// Presents the dialogs of a ScopeTransferController over a screen: the book pickers, the
// conflict questions, the batch actions and the "Transfer Unavailable" alert, each window-modal
// and shown exactly while its state is pending; closing one clears that state. Also builds the
// transfer entries of a row's context menu and the batch bar.

#include <QObject>
#include <QPointer>

class QMenu;
class QMessageBox;
class QWidget;
class QLabel;
class QPushButton;

namespace mirefell {

class ScopeTransferController;
namespace store {
class Record;
}

class ScopeTransferDialogs : public QObject {
    Q_OBJECT
public:
    ScopeTransferDialogs(ScopeTransferController& controller, QWidget& screen);

    // A divider and one entry per offered action; nothing when none is offered.
    void addTransferEntries(QMenu& menu, store::Record& record);
    // The bar above the list: hint or count, warning, "Transfer Selected", "Select Multiple",
    // "Cancel". Refreshes itself on every change of the controller.
    QWidget* makeBatchBar(QWidget* parent);
    // The dialog on screen, if any (tests drive it).
    QMessageBox* currentDialog() const { return m_dialog; }

private:
    enum class Showing { none, error, bookPicker, conflict, batchActions, batchBookPicker, batchConflict };
    void sync();
    void present(Showing kind);
    void dismissed(Showing kind);

    ScopeTransferController& m_controller;
    QWidget& m_screen;
    QPointer<QMessageBox> m_dialog;
    Showing m_showing = Showing::none;
    bool m_syncQueued = false;
};

} // namespace mirefell
