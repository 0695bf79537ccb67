#pragma once
// The tool strip of an editor screen: undo and redo, find and replace, text formatting, line
// spacing and document information in one row that scrolls sideways when narrow. It keeps no
// document state: the host passes its flags as bindings (read and written through the host),
// the current line spacing, whether undo and redo are possible, and the callbacks that act.

#include <QScrollArea>

#include <functional>

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace mirefell {

class ToolbarIconButton;

class EditorToolbarSection : public QScrollArea {
    Q_OBJECT
public:
    // A host's flag: read it, set it.
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    EditorToolbarSection(Binding showingFindReplace, Binding showingFontPicker, Binding showingDocumentInfo,
                         double lineSpacingMultiplier, std::function<void(double)> onLineSpacingChange,
                         std::function<void()> onUndo, std::function<void()> onRedo, bool canUndo, bool canRedo,
                         QWidget* parent = nullptr);

    // New values from the host; each redraws what depends on it.
    void setLineSpacingMultiplier(double multiplier);
    void setCanUndo(bool can);
    void setCanRedo(bool can);
    // Re-reads the bindings (the host changed a flag itself).
    void refresh();

    // The row, for a host that adds its own items after the strip's.
    QHBoxLayout* row() const { return m_row; }
    ToolbarIconButton* undoButton() const { return m_undo; }
    ToolbarIconButton* redoButton() const { return m_redo; }
    ToolbarIconButton* findButton() const { return m_find; }
    ToolbarIconButton* textFormattingButton() const { return m_textFormatting; }
    ToolbarIconButton* infoButton() const { return m_info; }
    QMenu* lineSpacingMenu() const { return m_lineSpacingMenu; }
    // The property that marks the line-spacing entry drawn with the checkmark after its text.
    static constexpr char checkmarkProperty[] = "lineSpacingCheckmark";

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void rebuildLineSpacingMenu();

    Binding m_showingFindReplace;
    Binding m_showingFontPicker;
    Binding m_showingDocumentInfo;
    double m_lineSpacingMultiplier;
    std::function<void(double)> m_onLineSpacingChange;
    std::function<void()> m_onUndo;
    std::function<void()> m_onRedo;

    QHBoxLayout* m_row = nullptr;
    ToolbarIconButton* m_undo = nullptr;
    ToolbarIconButton* m_redo = nullptr;
    ToolbarIconButton* m_find = nullptr;
    ToolbarIconButton* m_textFormatting = nullptr;
    QToolButton* m_lineSpacing = nullptr;
    QMenu* m_lineSpacingMenu = nullptr;
    ToolbarIconButton* m_info = nullptr;
};

} // namespace mirefell
