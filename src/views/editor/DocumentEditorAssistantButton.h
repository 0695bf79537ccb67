#pragma once
// The AI assistant's floating button on one editor screen: it shows once the assistant exists
// (the host hands its actions), keeps to the corner of the text view clear of its scroll bars,
// follows the assistant shown or hidden elsewhere, and hands the editor's selected text to the
// chat.

#include "views/editor/DocumentEditorView.h"

#include <QObject>

class QWidget;

namespace mirefell {

class AIFloatingButton;

class DocumentEditorAssistantButton : public QObject {
    Q_OBJECT
public:
    // The button floats over `editorHost`, the area the screen's editor fills.
    DocumentEditorAssistantButton(DocumentEditorView& screen, QWidget& editorHost);

    // Shows the button when the actions can show the assistant, takes it away when they no
    // longer can.
    void setActions(DocumentEditorAssistantActions actions);
    // The assistant was shown or hidden elsewhere: the button follows.
    void refresh();
    // Inside the text view's visible area, clear of its scroll bars and of the row under the pages.
    void place();
    // Above whatever the screen put over the editor since.
    void raise();
    // The editor's selected text, for the chat.
    void selectedTextChanged(const QString& text);

private:
    DocumentEditorView& m_screen;
    QWidget& m_editorHost;
    DocumentEditorAssistantActions m_actions;
    AIFloatingButton* m_button = nullptr;
};

} // namespace mirefell
