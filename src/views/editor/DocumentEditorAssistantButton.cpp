#include "views/editor/DocumentEditorAssistantButton.h"

#include "views/editor/AIFloatingButton.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

namespace mirefell {

DocumentEditorAssistantButton::DocumentEditorAssistantButton(DocumentEditorView& screen, QWidget& editorHost)
    : QObject(&screen), m_screen(screen), m_editorHost(editorHost)
{
    setObjectName(QStringLiteral("AssistantButton"));
}

void DocumentEditorAssistantButton::setActions(DocumentEditorAssistantActions actions)
{
    m_actions = std::move(actions);
    if (m_actions.setAssistantShown && !m_button) {
        m_button = new AIFloatingButton(m_actions.isAssistantShown && m_actions.isAssistantShown(), &m_editorHost);
        connect(m_button, &AIFloatingButton::activeChanged, this, [this](bool shown) {
            if (m_actions.setAssistantShown)
                m_actions.setAssistantShown(shown);
        });
        place();
        m_button->show();
        m_button->raise();
    } else if (!m_actions.setAssistantShown && m_button) {
        delete std::exchange(m_button, nullptr);
        if (RichTextEditor* editor = m_screen.editor(); editor && editor->textView())
            editor->textView()->setTrailingInset(0);
    }
}

void DocumentEditorAssistantButton::refresh()
{
    if (m_button && m_actions.isAssistantShown)
        m_button->setActive(m_actions.isAssistantShown());
}

void DocumentEditorAssistantButton::place()
{
    if (!m_button)
        return;
    // Inside the text view's visible area, clear of its scroll bars and of the row under the
    // pages, where the paged editor leaves the margin beside the page.
    QRect area = m_editorHost.rect();
    // Placed by its footprint; its glow and shadow reach past it by the bleed.
    const QSize size(AIFloatingButton::footprint, AIFloatingButton::footprint);
    const int bleed = AIFloatingButton::bleed;
    RichTextEditor* editor = m_screen.editor();
    RichPasteTextView* view = editor ? editor->textView() : nullptr;
    // Continuous text runs the width of the view: it keeps a strip free beside the lines for
    // the button, which sits there, clear of the text and of the scroll bar.
    constexpr int stripPadding = 8;
    if (view)
        view->setTrailingInset(size.width() + 2 * stripPadding - 12);
    const bool inStrip = view && view->trailingInset() > 0;
    if (view && editor->isVisibleTo(&m_editorHost)) {
        const QWidget* port = view->viewport();
        const QRect mapped(port->mapTo(&m_editorHost, QPoint(0, 0)), port->size());
        if (!mapped.isEmpty())
            area = mapped;
    }
    const int x = inStrip ? area.right() + 1 + stripPadding : area.right() + 1 - size.width() - 20;
    m_button->move(x - bleed, area.bottom() + 1 - size.height() - 20 - bleed);
    m_button->raise();
}

void DocumentEditorAssistantButton::raise()
{
    if (m_button)
        m_button->raise();
}

void DocumentEditorAssistantButton::selectedTextChanged(const QString& text)
{
    if (m_actions.onSelectedTextChange)
        m_actions.onSelectedTextChange(text);
}

} // namespace mirefell
