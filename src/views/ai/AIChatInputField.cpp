#include "views/ai/AIChatInputField.h"

#include "theme/AppTheme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace mirefell {

AIChatInputField::AIChatInputField(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_background(AppTheme::Colors::backgroundSecondary)
{
    setTabChangesFocus(true);
    setAccessibleName(tr("Message AI"));
    // The plate is drawn by the field; the editor's own background and frame stay out of it.
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setPlate(m_padding, m_radius);
    // A field whose text fits within its tallest height has nothing to scroll: a bar there, over
    // an empty field that is shorter than a line and its plate, only says the field is small.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, &AIChatInputField::updateScrollBar);
    // The lines a text takes are known only once the document is laid out, which can be after
    // the text was set: the field's height follows the layout, not the change.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        updateGeometry();
        updateScrollBar();
    });
}

void AIChatInputField::setStreaming(bool streaming, QWidget* keysHolder)
{
    if (streaming == m_streaming)
        return;
    m_streaming = streaming;
    if (streaming) {
        m_refocus = hasFocus();
        // The keys wait at `keysHolder` (the stop button) instead of going to whatever control
        // follows the field, which may itself hide while the reply streams.
        if (m_refocus && keysHolder)
            keysHolder->setFocus(Qt::OtherFocusReason);
        setEnabled(false);
        m_focusWhileStreaming = m_refocus ? QApplication::focusWidget() : nullptr;
        return;
    }
    setEnabled(true);
    if (m_refocus && QApplication::focusWidget() == m_focusWhileStreaming.data())
        setFocus(Qt::OtherFocusReason);
    m_refocus = false;
    m_focusWhileStreaming = nullptr;
}

int AIChatInputField::textHeight() const
{
    // A plain-text document measures its height in lines.
    const int lines = std::max(1, int(document()->size().height()));
    const int text = lines * fontMetrics().lineSpacing() + 2 * int(std::ceil(document()->documentMargin()));
    const QMargins margins = viewportMargins();
    return text + margins.top() + margins.bottom();
}

void AIChatInputField::updateScrollBar()
{
    setVerticalScrollBarPolicy(textHeight() > maximumHeight() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void AIChatInputField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateScrollBar(); // the lines a text wraps into follow the width
    // Grown to hold all its text, the field shows it from its first line: the scrolling it did
    // while smaller would otherwise leave the top lines out of sight.
    if (textHeight() <= height())
        verticalScrollBar()->setValue(0);
}

void AIChatInputField::setPlate(int padding, double radius)
{
    m_padding = padding;
    m_radius = radius;
    // The document keeps a margin of its own (4 by default) inside the viewport.
    const int inset = std::max(0, padding - int(document()->documentMargin()));
    setViewportMargins(inset, inset, inset, inset);
    updateGeometry();
    update();
}

QSize AIChatInputField::sizeHint() const
{
    const int height = std::clamp(textHeight(), minimumHeight(), maximumHeight());
    return QSize(QPlainTextEdit::sizeHint().width(), height);
}

QSize AIChatInputField::minimumSizeHint() const
{
    return QSize(QPlainTextEdit::minimumSizeHint().width(), minimumHeight());
}

bool AIChatInputField::event(QEvent* event)
{
    // Return is the field's with any modifiers, before a menu shortcut on the same keys (the
    // editor's page break, its first suggestion) can take it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The field's own Base is cleared so that the editor draws no second background; the
        // plate's colour comes from the palette the field sits in.
        const QWidget* surroundings = parentWidget();
        painter.fillPath(plate, surroundings ? m_background.resolve(surroundings) : m_background.resolve());
        return true;
    }
    return QPlainTextEdit::event(event);
}

void AIChatInputField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            // The break goes to the end of the text wherever the caret is (a selection stays as
            // it was), and the caret follows it so that typing goes on on the new line.
            QTextCursor end(document());
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("\n"));
            setTextCursor(end);
            event->accept();
            return;
        }
        if (!m_canSend || m_canSend()) {
            emit submitRequested();
            event->accept();
            return;
        }
        // Nothing to send: the editor takes the key as it would any other.
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace mirefell
