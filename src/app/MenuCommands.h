#pragma once
// The application's menu bar, built once on the main window: File, Edit, Mirefell, Proofing,
// Format, View, Tools, Window and Help, in that order.
//
// Nearly every item posts a command notification. An editor command carries the active
// editor's scope id (ActiveDocumentEditorScopeStore) read at the moment of the click, so it
// reaches the editor the author last typed or clicked in, in the main window or in a pop-out
// window, whichever window is in front; with no active editor it reaches none. Items that
// open one of the editor screen's own tools (history, outline, read aloud, page setup, ...)
// act on the active editor's screen and are disabled while no editor is active, as are Save
// and Save As.
//
// Other installers add their items to these menus afterwards, finding them by object name
// (never by their title, which a translation changes): Open Document... (the import), the
// exports, Open Search, Insights and the custom dictionary.

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace mirefell {

class DocumentEditorView;
class DocumentManager;
class EditorView;
class ParagraphIndexDatabase;

class MenuCommands : public QObject {
    Q_OBJECT
public:
    static inline const QString helpURL = QStringLiteral("https://mirefell.app/mirefell/help");
    static inline const QString supportURL = QStringLiteral("https://mirefell.app/support");

    // Builds the menu bar of `window`.
    MenuCommands(QMainWindow& window, DocumentManager* library);

    // The object names of the top-level menus.
    static inline const QString fileMenuName = QStringLiteral("fileMenu");
    static inline const QString viewMenuName = QStringLiteral("viewMenu");
    static inline const QString toolsMenuName = QStringLiteral("toolsMenu");
    static inline const QString helpMenuName = QStringLiteral("helpMenu");

    // The menu with this object name ("fileMenu", "editMenu", "mirefellMenu", "proofingMenu",
    // "formatMenu", "viewMenu", "toolsMenu", "windowMenu", "helpMenu").
    QMenu* menu(const QString& objectName) const;
    // The top-level menu of `window` with this object name, or none.
    static QMenu* topLevelMenu(const QMainWindow& window, const QString& objectName);
    // The same, made when the menu bar has none (a window built without these commands): titled
    // `title`, placed before the first of `before` that exists, else at the end.
    static QMenu* ensureTopLevelMenu(QMainWindow& window, const QString& objectName, const QString& title,
                                     const QStringList& before = {});
    QAction* quitAction() const { return m_quit; }

    // The editor screen whose scope id is the active one, in any window; none when no editor
    // is active or its screen is gone.
    static DocumentEditorView* activeEditorScreen();

    // Opens the help page in the default browser.
    static void openHelp();
    // The name and version, with the licences of the bundled libraries a click away.
    void showAbout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followMenu(QMenu* menu);
    void giveMnemonics(QWidget* menu);
    void buildFile();
    void buildEdit();
    void buildAIAssistant();
    void buildStoryBible();
    void buildProofing();
    void buildFormat();
    void buildView();
    void buildWindow();
    void buildHelp();
    void refreshEnabledState();
    void reopenMainWindow();
    QMenu* addMenu(const QString& title, const QString& objectName);
    // An item that posts `name` to the active editor.
    QAction* editorCommand(QMenu* menu, const QString& title, const QString& shortcut, const QString& name);
    // An item that works on the active editor's screen.
    QAction* screenCommand(QMenu* menu, const QString& title, const QString& shortcut,
                           std::function<void(DocumentEditorView&)> action);

    QMainWindow& m_window;
    DocumentManager* m_library = nullptr;
    QAction* m_quit = nullptr;
    QList<QAction*> m_needsEditor;
    bool m_givingMnemonics = false;
};

} // namespace mirefell
