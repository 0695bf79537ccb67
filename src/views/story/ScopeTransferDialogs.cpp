/*
 * Shows the transfer controller's pending state as message boxes, one at a time, and supplies the
 * batch bar and the context menu entries that start transfers. A changed signal queues sync(),
 * which picks the box the state calls for, closes a different one and has present() build the new
 * one. The buttons call back into the controller, whose next change starts the round again.
 * m_dialog and m_showing describe the open box and must change together. A box closed without a
 * choice ends in dismissed(), which clears the state that had asked for it.
 */
#include "views/story/ScopeTransferDialogs.h"

#include "models/writing/Manuscript.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/ScopeTransferController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace mirefell {

// Belongs to the screen and is destroyed with it. Several changes in a row lead to one sync(): the
// first sets m_syncQueued, and the others return early until the timer has fired.
ScopeTransferDialogs::ScopeTransferDialogs(ScopeTransferController& controller, QWidget& screen)
    : QObject(&screen), m_controller(controller), m_screen(screen)
{
    connect(&controller, &ScopeTransferController::changed, this, [this] {
        // After the handler that changed the state has finished (a button of the closing dialog).
        if (m_syncQueued)
            return;
        m_syncQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before sync() runs, so a change made during it queues another pass instead
            // of being lost.
            m_syncQueued = false;
            sync();
        });
    });
}

// Adds nothing, not even the separator, when the record has no possible transfer. The entries keep
// a pointer to the record, so it must outlive the menu.
void ScopeTransferDialogs::addTransferEntries(QMenu& menu, store::Record& record)
{
    const auto actions = m_controller.transferActions(record);
    if (actions.empty())
        return;
    menu.addSeparator();
    for (const auto& action : actions) {
        QAction* entry = menu.addAction(SymbolIcon::icon(ScopeTransferController::actionIcon(action)),
                                        ScopeTransferController::actionLabel(action));
        store::Record* target = &record;
        // The action is captured by value because the list it comes from is gone by the time the
        // entry is chosen.
        connect(entry, &QAction::triggered, this, [this, target, action] { m_controller.beginTransfer(*target, action); });
    }
}

// The bar keeps no state of its own: its buttons call the controller, and its labels are read back
// on each change. Whether the bar as a whole is visible is left to the caller.
QWidget* ScopeTransferDialogs::makeBatchBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("batchTransferBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 8);
    row->setSpacing(8);
    // Theme labels resolve their colours as they paint, against the palette in force: resolving
    // the secondary colour into the label's own palette on every change would fade it further
    // each time (it is worked out from the very text colour it replaces).
    auto* text = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall(), bar);
    text->setObjectName(QStringLiteral("batchBarText"));
    text->setWordWrap(true);
    auto* warning = new ThemeLabel(tr("Selection must share one destination"), AppTheme::Colors::warning,
                                   AppTheme::Typography::captionSmall(), bar);
    warning->setObjectName(QStringLiteral("batchBarWarning"));
    auto* transfer = new StyledButton(tr("Transfer Selected"), PrimaryButtonStyle{}, bar);
    transfer->setObjectName(QStringLiteral("transferSelectedButton"));
    auto* select = new StyledButton(tr("Select Multiple"), SecondaryButtonStyle{}, bar);
    select->setObjectName(QStringLiteral("selectMultipleButton"));
    auto* cancel = new StyledButton(tr("Cancel"), SecondaryButtonStyle{}, bar);
    cancel->setObjectName(QStringLiteral("cancelBatchButton"));
    // The stretch gives the text the spare width, which holds the buttons at the right edge.
    row->addWidget(text, 1);
    row->addWidget(warning);
    row->addWidget(transfer);
    row->addWidget(select);
    row->addWidget(cancel);
    connect(select, &QPushButton::clicked, &m_controller, &ScopeTransferController::startBatchSelection);
    connect(cancel, &QPushButton::clicked, &m_controller, &ScopeTransferController::endBatchSelection);
    connect(transfer, &QPushButton::clicked, &m_controller, &ScopeTransferController::requestBatchActions);
    // Select Multiple gives way to Transfer Selected and Cancel while a selection is running.
    // Transfer Selected can be visible yet disabled, when the controller does not accept the
    // current selection.
    const auto refresh = [this, text, warning, transfer, select, cancel] {
        const bool selecting = m_controller.isBatchSelecting();
        text->setText(m_controller.batchBarText());
        warning->setVisible(m_controller.batchBarWarns());
        transfer->setVisible(selecting);
        transfer->setEnabled(m_controller.canTransferSelected());
        cancel->setVisible(selecting);
        select->setVisible(!selecting);
    };
    // Using the bar as context ends the connection when the bar is destroyed, so the captured
    // widgets are not used afterwards. The direct call below sets the first look, as no change has
    // been signalled yet.
    connect(&m_controller, &ScopeTransferController::changed, bar, refresh);
    refresh();
    return bar;
}

void ScopeTransferDialogs::sync()
{
    // The alert first: it reports what the other flows ran into.
    Showing wanted = Showing::none;
    // The order of the tests is the priority. If an error and a conflict are both set, the alert
    // shows now, and a sync() after the error is cleared finds the conflict.
    if (m_controller.errorMessage())
        wanted = Showing::error;
    else if (m_controller.pendingBookDestination())
        wanted = Showing::bookPicker;
    else if (m_controller.pendingConflict())
        wanted = Showing::conflict;
    else if (m_controller.showingBatchActions())
        wanted = Showing::batchActions;
    else if (m_controller.pendingBatchBookAction())
        wanted = Showing::batchBookPicker;
    else if (m_controller.pendingBatchConflict())
        wanted = Showing::batchConflict;
    // Nothing to do when the wanted box is already open, or when none is wanted and none is
    // showing. Without this test, unrelated changes would close and reopen the box under the user.
    if (wanted == m_showing && (m_dialog || wanted == Showing::none))
        return;
    if (m_dialog) {
        // Must come before close(), which emits finished. The handler would otherwise take this
        // replacement for a dismissal by the user and go on to clear pending state.
        m_dialog->disconnect(this);
        m_dialog->close();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    m_showing = Showing::none;
    if (wanted != Showing::none)
        present(wanted);
}

// Builds the box for one kind and opens it without blocking. The matching pending value must be
// set, as sync() has just checked, because the conflict cases dereference it.
void ScopeTransferDialogs::present(Showing kind)
{
    auto* box = new QMessageBox(&m_screen);
    box->setWindowModality(Qt::WindowModal);
    box->setObjectName(QStringLiteral("scopeTransferDialog"));
    ScopeTransferController& c = m_controller;
    // Ties a button to its action, with the box as context so that both go together. The actions
    // capture c by reference; it names the controller itself, so they stay valid after present()
    // returns.
    const auto add = [box](const QString& title, QMessageBox::ButtonRole role, std::function<void()> action) {
        QPushButton* button = box->addButton(title, role);
        QObject::connect(button, &QPushButton::clicked, box, [action = std::move(action)] {
            if (action)
                action();
        });
        return button;
    };
    switch (kind) {
    case Showing::none: return;
    case Showing::error:
        box->setIcon(QMessageBox::Warning);
        box->setText(tr("Transfer Unavailable"));
        box->setInformativeText(c.errorMessage().value_or(QString()));
        add(tr("OK"), QMessageBox::RejectRole, [&c] { c.clearError(); });
        break;
    case Showing::bookPicker:
        box->setText(c.pendingBookDestinationTitle());
        box->setInformativeText(c.texts().bookPickerMessage);
        // One button for each book, holding a pointer to it, so the books must live as long as the
        // box. With no books, Cancel is the sole button.
        for (Manuscript* book : c.pickerBooks())
            add(book->title(), QMessageBox::AcceptRole, [&c, book] { c.pickBook(*book); });
        // As the one button with RejectRole, this is what QMessageBox takes as its escape button.
        // A box with several buttons and none of that kind would ignore Escape and the close
        // button.
        add(tr("Cancel"), QMessageBox::RejectRole, [&c] { c.clearPendingBookDestination(); });
        break;
    case Showing::conflict:
        box->setText(c.pendingConflictTitle());
        box->setInformativeText(c.pendingConflict()->message);
        // Both answers resume the same transfer and differ just in the resolution passed. The
        // wording of the second button comes from the conflict.
        add(tr("Keep Existing"), QMessageBox::AcceptRole,
            [&c] { c.applyTransfer(ScopeTransferController::Resolution::keepExisting); });
        add(c.pendingConflict()->proceedButtonTitle, QMessageBox::DestructiveRole,
            [&c] { c.applyTransfer(ScopeTransferController::Resolution::createDuplicate); });
        add(tr("Cancel"), QMessageBox::RejectRole, [&c] { c.clearPendingConflict(); });
        break;
    case Showing::batchActions:
        box->setText(c.batchActionsTitle());
        box->setInformativeText(c.batchActionsMessage());
        for (const auto& action : c.batchTransferActions())
            add(ScopeTransferController::batchActionLabel(action), QMessageBox::AcceptRole,
                [&c, action] { c.beginBatchTransfer(action); });
        add(tr("Cancel"), QMessageBox::RejectRole, [&c] { c.clearBatchActions(); });
        break;
    case Showing::batchBookPicker:
        box->setText(c.pendingBatchBookDestinationTitle());
        box->setInformativeText(c.texts().batchBookPickerMessage);
        // Offers the same books as the single transfer, but the choice goes on as a destination
        // for the whole batch.
        for (Manuscript* book : c.pickerBooks())
            add(book->title(), QMessageBox::AcceptRole,
                [&c, book] { c.prepareBatchTransfer(ScopeTransferController::Destination::manuscript(*book)); });
        add(tr("Cancel"), QMessageBox::RejectRole, [&c] { c.clearPendingBatchBookAction(); });
        break;
    case Showing::batchConflict:
        box->setText(c.pendingBatchConflictTitle());
        box->setInformativeText(c.pendingBatchConflict()->message);
        add(tr("Keep Existing"), QMessageBox::AcceptRole,
            [&c] { c.applyBatchTransfer(ScopeTransferController::Resolution::keepExisting); });
        add(c.pendingBatchConflict()->proceedButtonTitle, QMessageBox::DestructiveRole,
            [&c] { c.applyBatchTransfer(ScopeTransferController::Resolution::createDuplicate); });
        add(tr("Cancel"), QMessageBox::RejectRole, [&c] { c.clearPendingBatchConflict(); });
        break;
    }
    // Set before open(), so the finished handler can recognise this box as the current one.
    m_dialog = box;
    m_showing = kind;
    // Closing the box any other way (Escape, the window's close button) is its cancel.
    connect(box, &QMessageBox::finished, this, [this, box, kind] {
        // A box that is no longer the current one must not reset the fields, which may already
        // describe its successor.
        if (m_dialog != box)
            return;
        m_dialog = nullptr;
        m_showing = Showing::none;
        // Deleted later because the box is still emitting the signal being handled.
        box->deleteLater();
        // The box finishes before the clicked button's own action runs: look afterwards.
        QTimer::singleShot(0, this, [this, kind] { dismissed(kind); });
    });
    box->open();
}

// Takes the kind as an argument because m_showing is already reset by now. Each case looks only at
// its own state: if picking a book has raised a conflict, the bookPicker case leaves it for sync()
// to show.
void ScopeTransferDialogs::dismissed(Showing kind)
{
    // A button's action has already run (and cleared or replaced the state); a dismissal without
    // one leaves the state set, which clears it now.
    ScopeTransferController& c = m_controller;
    switch (kind) {
    case Showing::none: break;
    case Showing::error:
        if (c.errorMessage())
            c.clearError();
        break;
    case Showing::bookPicker:
        if (c.pendingBookDestination())
            c.clearPendingBookDestination();
        break;
    case Showing::conflict:
        if (c.pendingConflict())
            c.clearPendingConflict();
        break;
    case Showing::batchActions:
        // False once an action button or Cancel has cleared it; still true after the window's
        // close button, which runs no action.
        if (c.showingBatchActions())
            c.clearBatchActions();
        break;
    case Showing::batchBookPicker:
        if (c.pendingBatchBookAction())
            c.clearPendingBatchBookAction();
        break;
    case Showing::batchConflict:
        if (c.pendingBatchConflict())
            c.clearPendingBatchConflict();
        break;
    }
}

} // namespace mirefell
