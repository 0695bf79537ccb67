#pragma once
// The tool row of one editor screen: the tool strip (find, font, document figures, line spacing,
// undo and redo), the formatting bar, the "Mirefell" menu and the Writing Tools menu, which is
// rebuilt each time it opens from what the screen offers then; and the page workflow bar of the
// paged editor, which the screen places between that row and the editor. Focus mode leaves the
// formatting and page bars out; the history hides both rows.

#include <QObject>

class QMenu;
class QToolButton;

namespace mirefell {

class CommandCenter;
class DocumentEditorView;
class EditorFormattingBar;
class EditorToolbarSection;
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
    EditorToolbarSection* section() const { return m_section; }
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

    DocumentEditorView& m_screen;
    Settings& m_settings;
    EditorToolStrip* m_strip = nullptr;
    EditorToolbarSection* m_section = nullptr;
    EditorFormattingBar* m_formattingBar = nullptr;
    PageWorkflowBar* m_pageWorkflowBar = nullptr;
    MirefellMenu* m_mirefellMenu = nullptr;
    QToolButton* m_writingTools = nullptr;
    QMenu* m_writingToolsMenu = nullptr;
    bool m_undoRefreshScheduled = false;
};

} // namespace mirefell
