#include "views/editor/DocumentEditorFindBar.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "views/editor/DocumentEditorKeys.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/FloatingFindPanel.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace mirefell {

DocumentEditorFindBar::DocumentEditorFindBar(DocumentEditorView& screen, CommandCenter& commands, QWidget& barParent,
                                             QWidget& editorHost, std::function<void()> updateLayout)
    : QObject(&screen), m_screen(screen), m_commands(commands)
{
    setObjectName(QStringLiteral("FindBarWiring"));
    DocumentEditorView* s = &screen;
    m_find = new EditorFindController({[s] { return s->editor(); }, std::move(updateLayout)}, &barParent, &screen);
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
