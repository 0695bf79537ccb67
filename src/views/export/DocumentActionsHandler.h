#pragma once
// Attaches the document action dialogs to a screen: the rename sheet and the delete and
// remove-from-app confirmations open when the screen's DocumentActionsManager raises their
// flags, and their confirm buttons call its completions. Also builds the document and series
// context menus.

#include "views/export/DocumentNameSheet.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QWidget;

namespace mirefell {

class DocumentActionsManager;
class DocumentNameSheet;
class WritingDocument;

namespace store {
class ModelContext;
}

class DocumentActionsHandler : public QObject {
    Q_OBJECT
public:
    // Hands `context` to the manager every time `screen` is shown.
    DocumentActionsHandler(QWidget& screen, DocumentActionsManager& manager, store::ModelContext* context = nullptr);

    static QString deleteButtonText(const QString& title);
    static QString deleteMessage(const QString& title);
    static QString removeButtonText(const QString& title);

    QMessageBox* openConfirmation() const { return m_confirmation; }
    DocumentNameSheet* openRenameSheet() const { return m_renameSheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();

    QWidget& m_screen;
    DocumentActionsManager& m_manager;
    store::ModelContext* m_context;
    QPointer<QMessageBox> m_confirmation;
    QPointer<DocumentNameSheet> m_renameSheet;
};

// The document row menu: Open in Pop-Out Window, Rename, Duplicate | Remove from App, Delete.
void addDocumentContextMenu(QMenu& menu, std::function<void()> onOpenInPopOut, std::function<void()> onRename,
                            std::function<void()> onDuplicate, std::function<void()> onStopTracking,
                            std::function<void()> onDelete);
// The same menu wired to a manager for one document.
void addDocumentContextMenu(QMenu& menu, DocumentActionsManager& manager, const WritingDocument& document);
// The series row menu: Open Series Workspace, New Pop-Out Document in This Series, Edit Details,
// Duplicate | Delete.
void addSeriesContextMenu(QMenu& menu, std::function<void()> onOpenWorkspace, std::function<void()> onOpenInPopOut,
                          std::function<void()> onEdit, std::function<void()> onDuplicate, std::function<void()> onDelete);

} // namespace mirefell
