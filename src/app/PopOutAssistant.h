#pragma once
// The AI assistant of a pop-out document window. The window has no room for a side panel, so
// its editor's AI button presents the assistant sheet over the window, on the window's own
// document: the sheet's text goes to this window's editor (its scope), never to the main
// window's. The AI setup comes first while it is due, as it does everywhere else.

#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>

namespace mirefell {

class AIAssistantSheet;
class DocumentEditorView;
class DocumentManager;

class PopOutAssistant : public QObject {
    Q_OBJECT
public:
    // Gives `screen` its AI button; `scopeID` addresses the window's editor.
    PopOutAssistant(DocumentManager& library, QString documentID, QString scopeID, DocumentEditorView& screen,
                    QWidget& window);

    bool isShown() const;
    void setShown(bool shown);
    AIAssistantSheet* sheet() const;

private:
    void open();
    void postText(QLatin1String command, const QString& text);

    DocumentManager& m_library;
    QString m_documentID;
    QString m_scopeID;
    DocumentEditorView& m_screen;
    QWidget& m_window;
    QString m_selectedText;
    QPointer<AIAssistantSheet> m_sheet;
};

} // namespace mirefell
