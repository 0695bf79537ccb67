#pragma once
// What can be done to a whole document from a row that shows it: open it in its own window,
// rename, duplicate, remove it from the application, delete it. A request stores the document
// and raises the flag that shows its dialog; the dialog's confirmation calls the completion.
// GUI thread only.

#include "models/writing/WritingDocument.h"

#include <QObject>
#include <QString>

#include <optional>

namespace mirefell {

class CommandCenter;
class DocumentManager;
class WorkspaceAssetStore;

namespace store {
class ModelContext;
}

enum class DocumentAction { rename, duplicate, stopTracking, deleteDocument };

namespace documentaction {
QString id(DocumentAction action);
QString title(DocumentAction action);
QString icon(DocumentAction action);
bool isDestructive(DocumentAction action);
QString description(DocumentAction action);
} // namespace documentaction

class DocumentActionsManager : public QObject {
    Q_OBJECT
public:
    // `documentManager` is the library the actions work on, handed over by whoever builds the
    // screen; without one the actions do nothing. `assets` removes the files of a deleted
    // document's workspace assets. A document's records are deleted with it only through the
    // context a screen hands over (`setModelContext`); without one they stay in the store.
    DocumentActionsManager(DocumentManager* documentManager, const WorkspaceAssetStore& assets,
                           CommandCenter* commands = nullptr, QObject* parent = nullptr);

    const std::optional<WritingDocument>& selectedDocument() const { return m_selectedDocument; }
    bool showRenameSheet() const { return m_showRenameSheet; }
    bool showDeleteConfirmation() const { return m_showDeleteConfirmation; }
    bool showStopTrackingConfirmation() const { return m_showStopTrackingConfirmation; }
    void setShowRenameSheet(bool shown);
    void setShowDeleteConfirmation(bool shown);
    void setShowStopTrackingConfirmation(bool shown);
    store::ModelContext* modelContext() const { return m_modelContext; }
    void setModelContext(store::ModelContext* context) { m_modelContext = context; }

    void rename(const WritingDocument& document);
    void confirmRename(const QString& newTitle);
    void duplicate(const WritingDocument& document);
    void confirmStopTracking(const WritingDocument& document);
    void stopTracking();
    void confirmDelete(const WritingDocument& document);
    // Deletes the selected document and, given a model context, every record that belongs to it;
    // false when the library declined or the records could not be removed (the library shows why).
    bool deleteSelected();
    void openInPopOut(const WritingDocument& document);

signals:
    void stateChanged();

private:
    std::optional<WritingDocument> m_selectedDocument;
    bool m_showRenameSheet = false;
    bool m_showDeleteConfirmation = false;
    bool m_showStopTrackingConfirmation = false;
    DocumentManager* m_documentManager = nullptr;
    store::ModelContext* m_modelContext = nullptr;
    CommandCenter* m_commands = nullptr;
    const WorkspaceAssetStore& m_assets;
};

} // namespace mirefell
