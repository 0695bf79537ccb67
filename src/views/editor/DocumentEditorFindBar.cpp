#include "views/editor/DocumentEditorFindBar.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "views/editor/DocumentEditorKeys.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/FloatingFindPanel.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/RichTextEditorFind.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace mirefell {

DocumentEditorFindBar::DocumentEditorFindBar(DocumentEditorView& screen, CommandCenter& commands, QWidget& barParent,
                                             QWidget& editorHost, std::function<void()> updateLayout)
    : QObject(&screen), m_screen(screen), m_commands(commands)
{
    setObjectName(QStringLiteral("FindBarWiring"));
    DocumentEditorView* s = &screen;
    EditorFindController::Host host{[s] { return s->editor(); }, std::move(updateLayout)};
    host.holdsEveryCommand = true;
    m_find = new EditorFindController(std::move(host), &barParent, &screen);
    m_bar = m_find->bar();
    m_bar->findField()->installEventFilter(this);
    m_bar->replaceField()->installEventFilter(this);
    // The bar floats over the top of the editor, so the pages stay where they are.
    m_popup = new FloatingFindPanel(&editorHost);
    m_bar->setParent(m_popup);
    m_bar->setDrawsBackground(false);
    m_popup->addPart(m_bar);
}

bool DocumentEditorFindBar::ownsField(const QObject* watched) const
{
    return watched == m_bar->findField() || watched == m_bar->replaceField();
}

void DocumentEditorFindBar::updateVisibility()
{
    // The bar stays in the card while the card leaves.
    if (m_find->isShowing())
        m_bar->setVisible(true);
    m_popup->setShown(m_find->isShowing(), m_find->changeIsAnimated());
}

void DocumentEditorFindBar::place()
{
    if (m_find->isShowing())
        m_popup->place();
}

void DocumentEditorFindBar::keepCurrentMatchClear()
{
    RichTextEditor* editor = m_screen.editor();
    if (!editor || !m_find->isShowing())
        return;
    const RichTextEditorFind& find = editor->find();
    const int index = find.currentMatchIndex();
    const std::vector<TextRange>& matches = find.highlightedRanges();
    if (index < 0 || index >= int(matches.size()))
        return;
    RichPasteTextView* view = editor->textView();
    QTextCursor at(view->document());
    at.setPosition(matches[size_t(index)].location);
    QRect match = view->caretRect(at);
    at.setPosition(matches[size_t(index)].end());
    match |= view->caretRect(at);
    // Where the bar rests (not where it is on its way in), in the text's coordinates.
    QWidget* area = m_popup->parentWidget();
    const QRect resting(m_popup->x(), FloatingFindPanel::topInset, m_popup->width(), m_popup->height());
    const QRect bar(view->viewport()->mapFrom(area, resting.topLeft()), resting.size());
    // A match beside the bar, or below it, is seen; one under it (or above it, along the top
    // edge) comes to rest one inset below the bar.
    const int below = bar.bottom() + 1 + FloatingFindPanel::topInset;
    const bool underBar = match.right() >= bar.left() && match.left() <= bar.right();
    if (!underBar || match.top() >= below)
        return;
    QScrollBar* scroll = view->verticalScrollBar();
    scroll->setValue(scroll->value() - (below - match.top()));
}

bool DocumentEditorFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (!ownsField(watched))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // In the fields only the find keys are the screen's; the rest edit the field. Taken
        // here, not by a window-wide shortcut for whichever editor is active.
        const auto command = DocumentEditorKeys::command(static_cast<QKeyEvent*>(event));
        if (command && DocumentEditorKeys::isFindCommand(*command)) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString& scope = m_screen.editorScopeID();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::ShiftModifier) {
            m_commands.post(CommandNames::findPreviousInDocument, scope);
            return true;
        }
        const auto command = DocumentEditorKeys::command(key);
        if (command && DocumentEditorKeys::isFindCommand(*command) && !scope.isEmpty()) {
            m_commands.post(*command, scope);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mirefell
