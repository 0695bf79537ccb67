/*
 * Lets assistive tools read, select and edit the text of a PageContainerView. Once install() has
 * registered the factory, Qt gets a PageTextAccessible for such a view. That object keeps no text
 * or selection of its own: each call goes to the view's document and text cursor. Offsets are
 * document positions, and those that come in from a client are clamped to the text before a cursor
 * is moved to them.
 */
#include "views/editor/PageTextAccessibility.h"

#include "views/editor/PageContainerView.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace mirefell {

namespace {

class PageTextAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit PageTextAccessible(PageContainerView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    PageContainerView* view() const { return static_cast<PageContainerView*>(widget()); }
    QTextDocument* document() const { return view()->document(); }
    // A QTextDocument counts its closing paragraph separator as a character, so "abc" counts 4 and
    // gives 3, and an empty document gives 0. The result is also the last position a cursor can
    // take, which is why it serves as the upper clamp.
    int length() const { return document()->characterCount() - 1; }

    // ---- QAccessibleInterface -------------------------------------------------------------
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Each interface base sits at its own address inside the object, and the caller gets an
        // untyped pointer. The cast to the exact base is therefore required; returning plain this
        // would point at the wrong part.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return document()->toPlainText();
        // The help a screen reader gives for the text is its description.
        if (t == QAccessible::Help)
            return view()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.selectableText = true;
        s.editable = !view()->isReadOnly();
        s.readOnly = view()->isReadOnly();
        return s;
    }

    // ---- text -----------------------------------------------------------------------------
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor c = view()->textCursor();
        // A text cursor holds a single selection, so index 0 is the only one. In the other cases
        // both offsets keep the 0 set above.
        if (selectionIndex != 0 || !c.hasSelection())
            return;
        *startOffset = c.selectionStart();
        *endOffset = c.selectionEnd();
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    // With one cursor there is nothing to add to, so this replaces the current selection.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor c = view()->textCursor();
        c.clearSelection();
        view()->setTextCursor(c);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor c(document());
        // The start becomes the anchor and the end the caret, so offsets 5 and 2 select the same
        // text as 2 and 5 but leave the caret at 2.
        c.setPosition(std::clamp(startOffset, 0, length()));
        c.setPosition(std::clamp(endOffset, 0, length()), QTextCursor::KeepAnchor);
        view()->setTextCursor(c);
    }
    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = view()->textCursor();
        // Moving without KeepAnchor also drops any selection.
        c.setPosition(std::clamp(position, 0, length()));
        view()->setTextCursor(c);
    }
    QString text(int startOffset, int endOffset) const override
    {
        QTextCursor c(document());
        c.setPosition(std::clamp(startOffset, 0, length()));
        c.setPosition(std::clamp(endOffset, 0, length()), QTextCursor::KeepAnchor);
        // selectedText() marks paragraph breaks with U+2029. Each is swapped for one newline, so
        // the string keeps its length and a client's offsets still match.
        return c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    int characterCount() const override { return length(); }

    QRect characterRect(int offset) const override
    {
        const int position = std::clamp(offset, 0, length());
        QTextCursor c(document());
        c.setPosition(position);
        QRect r = view()->caretRect(c);
        const QTextBlock block = c.block();
        // The last position of a block is its separator, with no next character on the line to
        // measure against. For "abc" starting at 10 the block length is 4, so 10 to 12 are
        // measured and 13 takes the fallback width.
        if (position < block.position() + block.length() - 1) {
            QTextCursor next(document());
            next.setPosition(position + 1);
            const QRect n = view()->caretRect(next);
            // The width is the distance to the next caret. If that caret is on another line, or
            // not to the right, the average character width at the current zoom is used, and at
            // least 1.
            if (n.top() == r.top() && n.x() > r.x())
                r.setWidth(n.x() - r.x());
            else
                r.setWidth(std::max(1, int(view()->fontMetrics().averageCharWidth() * view()->zoomLevel())));
        } else {
            r.setWidth(std::max(1, int(view()->fontMetrics().averageCharWidth() * view()->zoomLevel())));
        }
        // Carets are measured in viewport coordinates, while accessibility clients expect screen
        // coordinates.
        r.moveTo(view()->viewport()->mapToGlobal(r.topLeft()));
        return r;
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        // A point outside the visible viewport belongs to no character and gives -1.
        if (!view()->viewport()->rect().contains(local))
            return -1;
        return view()->positionAt(local);
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        const int from = std::clamp(startIndex, 0, length());
        // The lower bound is from, so a reversed range such as 8 to 3 becomes an empty range at 8
        // and not one of negative length.
        const int to = std::clamp(endIndex, from, length());
        view()->scrollToCharacterRange(TextRange{from, to - from});
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = std::clamp(offset, 0, length());
        return QString();
    }

    // ---- editing (each one undo step) -------------------------------------------------------
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // deleteText() and insertText() both end here, so this one read-only test covers all three.
    // Inserting over the cursor's selection replaces it, and an empty selection makes it a plain
    // insertion. The view's caret then moves to the end of the new text.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (view()->isReadOnly())
            return;
        QTextCursor c(document());
        c.setPosition(std::clamp(startOffset, 0, length()));
        c.setPosition(std::clamp(endOffset, 0, length()), QTextCursor::KeepAnchor);
        c.insertText(text);
        view()->setTextCursor(c);
    }
};

// Qt calls this with the object's class name and then with those of its base classes, so views
// derived from PageContainerView are matched too. Returning null lets Qt go on looking. Qt takes
// ownership of the interface returned.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String(PageContainerView::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new PageTextAccessible(static_cast<PageContainerView*>(object));
    return nullptr;
}

} // namespace

void PageTextAccessibility::install()
{
    // A static local is initialised once, so the factory is registered on the first call and later
    // calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace mirefell
