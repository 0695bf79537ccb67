#pragma once
// The editor view's toolbar: Done, the save status, the menu of editing, assistant and story-bible
// items, and the AI toggle. It builds its row into the view; what the author picks goes to the
// view through the actions it was given, and the view brings the items up to date with refresh().

#include <QCoreApplication>

#include <functional>

class QAction;
class QDialog;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTextDocument;
class QToolButton;

namespace mirefell {

class SaveStatusView;

class EditorViewToolbar {
    Q_DECLARE_TR_FUNCTIONS(mirefell::EditorView)
public:
    // What the toolbar's items do; each runs with the view as its context.
    struct Actions {
        std::function<void()> undo;
        std::function<void()> redo;
        std::function<void()> findReplace;
        std::function<void()> font;
        std::function<void()> assistant;
        std::function<void()> aiSettings;
        std::function<void(const QString& scene)> storyBible;
        std::function<void()> documentInfo;
        // The menu is about to open.
        std::function<void()> menuAboutToShow;
    };

    // Builds the items into `row`, owned by `view`; Done accepts the view.
    EditorViewToolbar(QDialog& view, QHBoxLayout& row, const Actions& actions);

    // Undo and Redo are on as far as they can act; the assistant's items say whether it shows.
    void refresh(bool canUndo, bool canRedo, bool showingAssistant);

    QPushButton* doneButton() const { return m_done; }
    SaveStatusView* saveStatusView() const { return m_saveStatus; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* toolbarMenu() const { return m_menu; }
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QAction* findAction() const { return m_findAction; }
    QAction* fontAction() const { return m_fontAction; }
    QAction* assistantAction() const { return m_assistantAction; }
    QAction* aiSettingsAction() const { return m_aiSettingsAction; }
    QMenu* storyBibleMenu() const { return m_storyMenu; }
    QAction* documentInfoAction() const { return m_infoAction; }
    QToolButton* assistantButton() const { return m_assistantButton; }

private:
    QPushButton* m_done = nullptr;
    SaveStatusView* m_saveStatus = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_findAction = nullptr;
    QAction* m_fontAction = nullptr;
    QAction* m_assistantAction = nullptr;
    QAction* m_aiSettingsAction = nullptr;
    QMenu* m_storyMenu = nullptr;
    QAction* m_infoAction = nullptr;
    QToolButton* m_assistantButton = nullptr;
};

} // namespace mirefell
