#pragma once
// Version history in place of one editor screen's editor: the history view on the document's
// revisions (or an empty area when the document keeps none), the text saved last for it to
// compare with, and the caret's focus, which leaves the text while the history is shown and
// comes back with the selection it had.

#include "platform/text/AttributedString.h"

#include <QObject>
#include <QPointer>

class QStackedLayout;
class QWidget;

namespace mirefell {

class DocumentEditorView;
class VersionHistoryView;

class DocumentEditorHistory : public QObject {
    Q_OBJECT
public:
    // The history takes its place in `stack`, over the screen's own page.
    DocumentEditorHistory(DocumentEditorView& screen, QStackedLayout& stack);

    VersionHistoryView* view() const { return m_view; }
    // The history view over the document's revisions, or the empty area, on top of the stack;
    // leaving it with Escape is the screen's historyCloseRequested.
    void present();
    // The history view (or the empty area) leaves the stack.
    void discard();
    void setHasUncommittedChanges(bool changes);
    // The text view gives up the focus while the history is shown, and takes it back after.
    void suspendFocus();
    void resumeFocus();

private:
    DocumentEditorView& m_screen;
    QStackedLayout& m_stack;
    VersionHistoryView* m_view = nullptr;
    QWidget* m_emptyArea = nullptr; // in place of the view for a document without a history
    bool m_hasUncommittedChanges = false;
    QPointer<QWidget> m_focusTextView;
    TextRange m_focusSelection;
};

} // namespace mirefell
