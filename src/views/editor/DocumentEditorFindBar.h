#pragma once
// The find bar of one editor screen: the find and replace controller, its bar floating over the
// top of the editor (so the pages stay where they are), and the keys of the bar's fields that are the screen's (the find keys, and
// Shift+Return for the previous match); every other key edits the field.

#include <functional>

#include <QObject>

class QWidget;

namespace mirefell {

class CommandCenter;
class DocumentEditorView;
class EditorFindController;
class FindReplaceBar;
class FloatingFindPanel;

class DocumentEditorFindBar : public QObject {
    Q_OBJECT
public:
    // The bar is laid out under `barParent` and floats over `editorHost`; `updateLayout` runs
    // whenever the bar is shown or hidden.
    DocumentEditorFindBar(DocumentEditorView& screen, CommandCenter& commands, QWidget& barParent, QWidget& editorHost,
                          std::function<void()> updateLayout);

    EditorFindController* controller() const { return m_find; }
    FindReplaceBar* bar() const { return m_bar; }
    // Shows or hides the bar with the find.
    void updateVisibility();
    // Back under the top edge of the editor, above what the screen put over it, while shown.
    void place();
    // The current match, brought into view by the editor, may still sit under the floating
    // bar: the text then scrolls it down, clear of the bar.
    void keepCurrentMatchClear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsField(const QObject* watched) const;

    DocumentEditorView& m_screen;
    CommandCenter& m_commands;
    EditorFindController* m_find = nullptr;
    FindReplaceBar* m_bar = nullptr;
    FloatingFindPanel* m_popup = nullptr;
};

} // namespace mirefell
