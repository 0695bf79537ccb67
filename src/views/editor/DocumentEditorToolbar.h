#pragma once
// The tool row of one editor screen: the "Mirefell" menu and the screen's group (Find & Replace,
// Undo, Redo and the Writing Tools menu, which is rebuilt each time it opens from what the screen
// offers then); and the formatting bar and the page workflow bar of the paged editor, which the
// screen places as rows of their own between that row and the editor. Focus mode leaves the
// formatting and page bars out; the history hides all of them.

#include <QObject>

class QMenu;
class QToolButton;

namespace mirefell {

class CommandCenter;
class DocumentEditorView;
class EditorFormattingBar;
class EditorToolStrip;
class MirefellMenu;
class PageWorkflowBar;
class RichTextEditor;
class Settings;

class DocumentEditorToolbar : public QObject {
    Q_OBJECT
public:
    DocumentEditorToolbar(DocumentEditorView& screen, Settings& settings, CommandCenter& commands);

    EditorToolStrip* strip() const { return m_strip; }
    // The screen's group: Find & Replace, Undo and Redo, then the Writing Tools menu.
    QToolButton* findButton() const { return m_find; }
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }
    EditorFormattingBar* formattingBar() const { return m_formattingBar; }
    PageWorkflowBar* pageWorkflowBar() const { return m_pageWorkflowBar; }
    MirefellMenu* mirefellMenu() const { return m_mirefellMenu; }
    QToolButton* writingToolsButton() const { return m_writingTools; }
    QMenu* writingToolsMenu() const { return m_writingToolsMenu; }

    // The undo and redo items follow what the editor's document can undo and redo.
    void followUndo(RichTextEditor& editor);
    void updateVisibility(bool showsHistory, bool focusMode, bool paginated);

private:
    void rebuildWritingToolsMenu();
    void scheduleUndoRefresh();
    void refreshUndo();
    void sendToFocus(bool undo);

    DocumentEditorView& m_screen;
    Settings& m_settings;
    EditorToolStrip* m_strip = nullptr;
    QToolButton* m_find = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    EditorFormattingBar* m_formattingBar = nullptr;
    PageWorkflowBar* m_pageWorkflowBar = nullptr;
    MirefellMenu* m_mirefellMenu = nullptr;
    QToolButton* m_writingTools = nullptr;
    QMenu* m_writingToolsMenu = nullptr;
    bool m_undoRefreshScheduled = false;
};

} // namespace mirefell
