#pragma once
// How requests from outside reach the running application: files given on the command line or
// by a file manager, a second launch's arguments, the desktop's actions (new document, open a
// manuscript, capture a note) and File > Open Document..., which imports a file. Each is
// carried out in the main window, which is brought to the front when the request shows
// something.

#include "app/CommandLineRequest.h"
#include "platform/TaskScope.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

class QAction;
class QMainWindow;

namespace mirefell {

class ApplicationDelegate;
class DocumentManager;
class FileImportEntry;
namespace store {
class ModelContainer;
}

class ApplicationEntry : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const QJsonObject&)>;

    ApplicationEntry(DocumentManager& library, store::ModelContainer& container, QMainWindow& window,
                     ApplicationDelegate& delegate, QObject* parent = nullptr);
    ~ApplicationEntry() override;

    // Carries out a launch request; `reply` gets {"ok": bool, "message": text} once it is done.
    void handle(const CommandLineRequest& request, Reply reply = {});
    // The same for a capture with its text, without any window: the answer's text.
    static QJsonObject captureWithoutWindow(DocumentManager& library, store::ModelContainer& container,
                                            const CommandLineRequest& request);

    // File > Open Document...: the import dialog.
    void showImportDialog();
    QAction* openDocumentAction() const { return m_openDocument; }
    FileImportEntry& fileImport() { return *m_import; }

private:
    QCoro::Task<> handleRequest(CommandLineRequest request, Reply reply);
    QCoro::Task<bool> openFile(QString path);
    QCoro::Task<bool> openLibraryDocument(QString documentId);
    void takePendingNavigation();
    void chooseManuscriptToOpen();
    void showCaptureDialog(const std::optional<QString>& manuscript);
    void installMenuItems();

    DocumentManager& m_library;
    store::ModelContainer& m_container;
    QMainWindow& m_window;
    ApplicationDelegate& m_delegate;
    FileImportEntry* m_import = nullptr;
    QAction* m_openDocument = nullptr;
    TaskScope m_scope;
};

} // namespace mirefell
