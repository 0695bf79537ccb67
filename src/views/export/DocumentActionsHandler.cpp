/*
 * Turns the pending requests held by a DocumentActionsManager into dialogs on one screen, and
 * builds the context menus for documents and series. A document menu entry calls the manager; when
 * the manager emits stateChanged, sync reads its flags and opens a rename sheet or a confirmation
 * box. The answer travels back as a call on the manager, and closing the dialog lowers the flag
 * that opened it. The menu builders are free functions and need no handler.
 */
#include "views/export/DocumentActionsHandler.h"

#include "theme/SymbolIcon.h"
#include "viewmodels/DocumentActionsManager.h"
#include "views/export/DocumentNameSheet.h"
#include "views/components/MenuText.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

namespace mirefell {

// The screen becomes the QObject parent, so the handler is destroyed with it. The manager is held
// by reference and has to outlive the handler's use of it.
DocumentActionsHandler::DocumentActionsHandler(QWidget& screen, DocumentActionsManager& manager, store::ModelContext* context)
    : QObject(&screen), m_screen(screen), m_manager(manager), m_context(context)
{
    screen.installEventFilter(this);
    // A screen that is already visible sends no Show event for now, so the context is handed over
    // here; otherwise eventFilter does it. A null context leaves the manager's own untouched.
    if (screen.isVisible() && m_context)
        m_manager.setModelContext(m_context);
    connect(&manager, &DocumentActionsManager::stateChanged, this, &DocumentActionsHandler::sync);
}

QString DocumentActionsHandler::deleteButtonText(const QString& title)
{
    return menuText(tr("Delete \"%1\"").arg(title));
}

// The title goes in unchanged here, while the button texts pass through menuText.
QString DocumentActionsHandler::deleteMessage(const QString& title)
{
    return tr("This will permanently delete \"%1\", including on devices that sync it through the Cloud Folder.").arg(title);
}

QString DocumentActionsHandler::removeButtonText(const QString& title)
{
    return menuText(tr("Remove \"%1\"").arg(title));
}

// Hands the context over again at each Show of the screen. The base class result is returned, so
// the event still reaches the screen.
bool DocumentActionsHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_screen && event->type() == QEvent::Show && m_context)
        m_manager.setModelContext(m_context);
    return QObject::eventFilter(watched, event);
}

// Only opens dialogs, and none without a selected document. A rename request comes first: the
// early return leaves a pending confirmation to a later stateChanged.
void DocumentActionsHandler::sync()
{
    const auto& document = m_manager.selectedDocument();
    // stateChanged can arrive while the sheet is still open; the m_renameSheet test keeps a second
    // one from opening.
    if (m_manager.showRenameSheet() && document && !m_renameSheet) {
        auto* sheet = new DocumentNameSheet(DocumentNameSheet::Purpose::rename(), document->title,
                                            [this](const QString& name) { m_manager.confirmRename(name); }, &m_screen);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // finished comes for an accepted and a cancelled sheet alike, so the request is cleared
        // either way.
        connect(sheet, &QDialog::finished, this, [this] { m_manager.setShowRenameSheet(false); });
        m_renameSheet = sheet;
        sheet->open();
        return;
    }
    const bool deleting = m_manager.showDeleteConfirmation();
    const bool removing = m_manager.showStopTrackingConfirmation();
    if ((deleting || removing) && document && !m_confirmation) {
        auto* box = new QMessageBox(&m_screen);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QPushButton* confirm = nullptr;
        // If both flags are up, deletion wins. The handlers below capture this choice by value, so
        // they answer the question that was shown even if the flags have changed since.
        if (deleting) {
            box->setObjectName(QStringLiteral("DeleteDocumentConfirmation"));
            box->setWindowTitle(tr("Delete Document"));
            box->setText(tr("Delete Document"));
            box->setInformativeText(deleteMessage(document->title));
            box->setIcon(QMessageBox::Warning);
            confirm = box->addButton(deleteButtonText(document->title), QMessageBox::DestructiveRole);
        } else {
            box->setObjectName(QStringLiteral("StopTrackingConfirmation"));
            box->setWindowTitle(tr("Remove from App"));
            box->setText(tr("Remove from App"));
            box->setInformativeText(tr("This document will be removed from the app but the file will remain on your device."));
            confirm = box->addButton(removeButtonText(document->title), QMessageBox::AcceptRole);
        }
        confirm->setObjectName(QStringLiteral("confirmButton"));
        // A title is shown as it stands: one that looks like markup is not drawn as rich text.
        box->setTextFormat(Qt::PlainText);
        // setTextFormat on the box covers the main text only. The informative text, which holds
        // the title when deleting, has its own label that exists only once setInformativeText has
        // run, so this loop must stay below it.
        for (QLabel* label : box->findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        QPushButton* cancel = box->addButton(QMessageBox::Cancel);
        // Enter and Escape both land on Cancel, so a document is removed or deleted only by
        // choosing the confirm button.
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        // The flag is lowered before the action runs, so the manager no longer has this question
        // pending while it deletes or stops tracking.
        connect(box, &QMessageBox::buttonClicked, this, [this, box, confirm, deleting](QAbstractButton* clicked) {
            if (deleting)
                m_manager.setShowDeleteConfirmation(false);
            else
                m_manager.setShowStopTrackingConfirmation(false);
            if (clicked == confirm) {
                if (deleting)
                    m_manager.deleteSelected();
                else
                    m_manager.stopTracking();
            }
            Q_UNUSED(box);
        });
        // Closing the box from its title bar gives finished without buttonClicked, so the flag is
        // lowered here too. After a button click this merely repeats it.
        connect(box, &QDialog::finished, this, [this, deleting] {
            if (deleting)
                m_manager.setShowDeleteConfirmation(false);
            else
                m_manager.setShowStopTrackingConfirmation(false);
        });
        m_confirmation = box;
        // open returns at once, so the outcome arrives only through the two connections above.
        box->open();
    }
}

// An empty function still gets its entry, which then does nothing when triggered.
void addDocumentContextMenu(QMenu& menu, std::function<void()> onOpenInPopOut, std::function<void()> onRename,
                            std::function<void()> onDuplicate, std::function<void()> onStopTracking,
                            std::function<void()> onDelete)
{
    const auto item = [&menu](const QString& symbol, const QString& text, std::function<void()> action) {
        QAction* a = menu.addAction(SymbolIcon::icon(symbol), menuText(text));
        // The menu is the connection's context, and the lambda owns its copy of the action, so
        // nothing here depends on the caller's variables afterwards.
        QObject::connect(a, &QAction::triggered, &menu, [action] {
            if (action)
                action();
        });
        return a;
    };
    item(QStringLiteral("macwindow"), QObject::tr("Open in Pop-Out Window"), std::move(onOpenInPopOut));
    item(documentaction::icon(DocumentAction::rename), documentaction::title(DocumentAction::rename), std::move(onRename));
    item(documentaction::icon(DocumentAction::duplicate), documentaction::title(DocumentAction::duplicate), std::move(onDuplicate));
    menu.addSeparator();
    item(documentaction::icon(DocumentAction::stopTracking), documentaction::title(DocumentAction::stopTracking),
         std::move(onStopTracking));
    QAction* remove = item(documentaction::icon(DocumentAction::deleteDocument),
                           documentaction::title(DocumentAction::deleteDocument), std::move(onDelete));
    markDestructive(*remove, documentaction::icon(DocumentAction::deleteDocument));
}

void addDocumentContextMenu(QMenu& menu, DocumentActionsManager& manager, const WritingDocument& document)
{
    // The menu may be triggered after this call returns, so each entry keeps its own copy of the
    // document and a guarded pointer: once the manager is destroyed, the entry does nothing.
    QPointer<DocumentActionsManager> m(&manager);
    const auto with = [m, document](void (DocumentActionsManager::*fn)(const WritingDocument&)) {
        return std::function<void()>([m, document, fn] {
            if (m)
                (m.data()->*fn)(document);
        });
    };
    // All five arguments have the same type, so a swapped pair would compile and put the wrong
    // action behind an entry. Keep them in the order of the parameters.
    addDocumentContextMenu(menu, with(&DocumentActionsManager::openInPopOut), with(&DocumentActionsManager::rename),
                           with(&DocumentActionsManager::duplicate), with(&DocumentActionsManager::confirmStopTracking),
                           with(&DocumentActionsManager::confirmDelete));
}

// Works like the document menu but without a manager: the caller supplies each action, and any
// question before deleting is up to onDelete.
void addSeriesContextMenu(QMenu& menu, std::function<void()> onOpenWorkspace, std::function<void()> onOpenInPopOut,
                          std::function<void()> onEdit, std::function<void()> onDuplicate, std::function<void()> onDelete)
{
    const auto item = [&menu](const QString& symbol, const QString& text, std::function<void()> action) {
        QAction* a = menu.addAction(SymbolIcon::icon(symbol), menuText(text));
        QObject::connect(a, &QAction::triggered, &menu, [action] {
            if (action)
                action();
        });
        return a;
    };
    // Every entry is always there; one a screen gives no action for simply does nothing.
    item(QStringLiteral("books.vertical"), QObject::tr("Open Series Workspace"), std::move(onOpenWorkspace));
    item(QStringLiteral("macwindow.badge.plus"), QObject::tr("New Pop-Out Document in This Series"), std::move(onOpenInPopOut));
    item(QStringLiteral("pencil"), QObject::tr("Edit Details"), std::move(onEdit));
    item(QStringLiteral("doc.on.doc"), QObject::tr("Duplicate"), std::move(onDuplicate));
    menu.addSeparator();
    QAction* remove = item(QStringLiteral("trash"), QObject::tr("Delete"), std::move(onDelete));
    markDestructive(*remove, u"trash");
}

} // namespace mirefell
