#include "views/ai/AIChatInputField.h"

#include <QKeyEvent>
#include <QTextDocument>

#include <algorithm>

namespace mirefell {

AIChatInputField::AIChatInputField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setAccessibleName(tr("Message AI"));
}

QSize AIChatInputField::sizeHint() const
{
    const int lines = std::max(1, int(document()->size().height()));
    const int height = std::clamp(lines * fontMetrics().lineSpacing() + 20, 60, 160);
    return QSize(QPlainTextEdit::sizeHint().width(), height);
}

void AIChatInputField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier)
            textCursor().insertText(QStringLiteral("\n")); // at the caret, replacing a selection
        else
            emit submitRequested();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace mirefell
