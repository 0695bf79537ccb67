#pragma once

#include <QMainWindow>

class QAction;

namespace mirefell {

class DocumentManager;
class LibraryDocumentEditor;
class MainAIChatState;
class MenuCommands;
class ParagraphIndexDatabase;
class MainWindowState;
class MainShellView;
namespace store {
class ModelContext;
}

// The application's main window. It starts empty; the library, editor and story-bible
// screens take their places in it as they are built.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // With a library, the window shows its destinations around the book's editor; the model
    // store gives it the series and book records.
    explicit MainWindow(QWidget* parent = nullptr, DocumentManager* library = nullptr,
                        store::ModelContext* context = nullptr);
    ~MainWindow() override;

    QAction* quitAction() const { return m_quitAction; }
    // The main window's document editor (built on first use).
    LibraryDocumentEditor* documentEditor() const;
    MenuCommands* menus() const { return m_menus; }
    // The window's state and its regular layout (with a library only).
    MainWindowState* appState() const { return m_state; }
    MainShellView* shell() const { return m_shell; }
    // The paragraph index of saved books the window's chat searches for turns about a series.
    void setParagraphIndex(ParagraphIndexDatabase* index);

signals:
    // The window is on screen for the first time and its start-up tasks have put up whatever
    // they show (the welcome pages on a first start).
    void launchPresented();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The sheets the window's state asks for, and focus mode's Escape key.
    void installShell(DocumentManager& library, store::ModelContext* context);
    void presentNewDocumentSheet();
    void presentSeriesDeletion();
    void updateFocusModeEscapeMonitor(bool active);
    void restoreWindowState();
    void scheduleWindowStateSave();

    MenuCommands* m_menus = nullptr;
    QAction* m_quitAction = nullptr;
    MainWindowState* m_state = nullptr;
    MainShellView* m_shell = nullptr;
    MainAIChatState* m_aiChat = nullptr;
    class QTimer* m_windowStateTimer = nullptr;
    bool m_escapeMonitorInstalled = false;
    bool m_appeared = false;
};

} // namespace mirefell
