#include "views/editor/DocumentEditorHistory.h"

#include "views/editor/DocumentEditorView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/VersionHistoryView.h"

#include <algorithm>

#include <QApplication>
#include <QStackedLayout>
#include <QTextDocument>

namespace mirefell {

DocumentEditorHistory::DocumentEditorHistory(DocumentEditorView& screen, QStackedLayout& stack)
    : QObject(&screen), m_screen(screen), m_stack(stack)
{
}

void DocumentEditorHistory::setHasUncommittedChanges(bool changes)
{
    m_hasUncommittedChanges = changes;
    EditableDocument* document = m_screen.document();
    if (m_view && document)
        m_view->setSavedText(changes ? std::nullopt : std::optional<QString>(document->content().string()));
}

void DocumentEditorHistory::discard()
{
    // Whichever stood for the history leaves the stack, so showing it again starts afresh.
    const auto leave = [this](QWidget* shown) {
        if (!shown)
            return;
        m_stack.removeWidget(shown);
        shown->deleteLater();
    };
    leave(std::exchange(m_view, nullptr));
    leave(std::exchange(m_emptyArea, nullptr));
}

void DocumentEditorHistory::present()
{
    EditableDocument* document = m_screen.document();
    const std::optional<VersionHistoryOperations> ops = document ? document->history() : std::nullopt;
    if (ops && ops->load && ops->restore && ops->loadRevisionText && ops->preview && ops->loadUsage) {
        const std::optional<QString> savedText = m_hasUncommittedChanges || !document
                                                     ? std::nullopt
                                                     : std::optional<QString>(document->content().string());
        m_view = new VersionHistoryView(savedText, *ops, &m_screen);
        // A restored revision replaces the saved draft without any unsaved edit in between: the
        // comparison follows the text now saved.
        connect(document, &EditableDocument::contentsChanged, m_view, [this, document](const QObject* origin) {
            if (!origin && !m_hasUncommittedChanges && m_view)
                m_view->setSavedText(document->content().string());
        });
        connect(m_view, &VersionHistoryView::closeRequested, &m_screen, &DocumentEditorView::historyCloseRequested);
        m_stack.addWidget(m_view);
        m_stack.setCurrentWidget(m_view);
        // The keys go to the history (its revisions, Escape for Done), not to the hidden editor
        // or the control that asked for it.
        m_view->list()->setFocus(Qt::OtherFocusReason);
    } else {
        // No history to show: an empty area over the hidden editor.
        m_emptyArea = new QWidget(&m_screen);
        m_stack.addWidget(m_emptyArea);
        m_stack.setCurrentWidget(m_emptyArea);
    }
}

void DocumentEditorHistory::suspendFocus()
{
    QWidget* focus = QApplication::focusWidget();
    RichTextEditor* editor = m_screen.editor();
    if (focus && editor && (focus == editor->textView() || focus == editor->textView()->viewport())) {
        m_focusTextView = editor->textView();
        m_focusSelection = editor->selectedRange();
        focus->clearFocus();
    }
}

void DocumentEditorHistory::resumeFocus()
{
    QPointer<QWidget> view = std::exchange(m_focusTextView, nullptr);
    RichTextEditor* editor = m_screen.editor();
    if (!view || !editor || view != editor->textView())
        return;
    // The keys come back only to a window the author is in; a window left meanwhile keeps the
    // selection its text view has.
    if (!view->window()->isActiveWindow() || view->focusPolicy() == Qt::NoFocus || !view->isEnabled())
        return;
    view->setFocus(Qt::OtherFocusReason);
    // The remembered selection only where it still lies inside the text (a restored version
    // may be shorter than the one left); otherwise the view keeps the selection it has.
    const TextRange selection = m_focusSelection;
    if (selection.location < 0 || selection.length < 0 || selection.end() > editor->document()->characterCount() - 1)
        return;
    if (editor->selectedRange() != selection)
        editor->setSelectedRange(selection);
}

} // namespace mirefell
