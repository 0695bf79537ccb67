#include "views/editor/RichPasteTextView.h"

#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/editor/FormatterEdit.h"
#include "services/editor/ImportedTextCleanupFormatter.h"
#include "services/editor/ManuscriptPasteboard.h"
#include "services/editor/MarkdownTypingShortcutFormatter.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/TextDocumentEditing.h"
#include "services/editor/WriterParagraphFormatter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <utility>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace mirefell {

RichPasteTextView::RichPasteTextView(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    m_remainderLayout = new QTimer(this);
    m_remainderLayout->setInterval(0);
    connect(m_remainderLayout, &QTimer::timeout, this, &RichPasteTextView::layOutNextSlice);
    // The author scrolling on their own ends any wish to keep the caret in sight meanwhile.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_revealCaretWhileLayingOut = false; });
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichPasteTextView::keepPageBreakOutOfTyping);
    connect(document(), &QTextDocument::contentsChange, this, &RichPasteTextView::noteContentsChange);
    // A new step takes the place of every step that could be redone, and of their marks.
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] {
        m_caretKeepingSteps.erase(m_caretKeepingSteps.lower_bound(document()->availableUndoSteps()),
                                  m_caretKeepingSteps.end());
    });
    m_layoutDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    syncLayoutDevice();
    if (QAbstractTextDocumentLayout* layout = document()->documentLayout(); layout && layout->paintDevice() == viewport())
        layout->setPaintDevice(&m_layoutDevice);
}

void RichPasteTextView::setTrailingInset(int inset)
{
    inset = std::max(0, inset);
    if (inset == m_trailingInset)
        return;
    m_trailingInset = inset;
    setViewportMargins(0, 0, inset > 0 ? 12 + inset : 0, 0);
}

void RichPasteTextView::useContinuousTextInset()
{
    m_textInset = true;
    // The strip kept beside the text for a floating control is the page's, in its colour.
    setAutoFillBackground(true);
    applyTextInset();
}

void RichPasteTextView::applyTextInset()
{
    // Set on the document's root frame, inside the page's background: 12 beside the text and
    // 16 above and below it, scrolling with the text. A fill clears the document's frame, so it
    // is set again after each; it is never a step the author could undo.
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (format.leftMargin() == textInsetHorizontal && format.rightMargin() == textInsetHorizontal
        && format.topMargin() == textInsetVertical && format.bottomMargin() == textInsetVertical)
        return;
    format.setLeftMargin(textInsetHorizontal);
    format.setRightMargin(textInsetHorizontal);
    format.setTopMargin(textInsetVertical);
    format.setBottomMargin(textInsetVertical);
    const bool undo = document()->isUndoRedoEnabled();
    const int steps = document()->availableUndoSteps() + document()->availableRedoSteps();
    if (steps == 0)
        document()->setUndoRedoEnabled(false);
    root->setFrameFormat(format);
    if (steps == 0)
        document()->setUndoRedoEnabled(undo);
}

RichPasteTextView::~RichPasteTextView()
{
    // The layout outlives this part of the view: it must not keep measuring against the image.
    if (QAbstractTextDocumentLayout* layout = document()->documentLayout(); layout && layout->paintDevice() == &m_layoutDevice)
        layout->setPaintDevice(viewport());
}

void RichPasteTextView::syncLayoutDevice()
{
    const int dpiX = viewport()->logicalDpiX();
    const int dpiY = viewport()->logicalDpiY();
    if (m_layoutDevice.logicalDpiX() == dpiX && m_layoutDevice.logicalDpiY() == dpiY)
        return;
    m_layoutDevice.setDotsPerMeterX(qRound(dpiX / 0.0254));
    m_layoutDevice.setDotsPerMeterY(qRound(dpiY / 0.0254));
    // Moved to a screen of another resolution: everything is measured again.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    if (layout && layout->paintDevice() == &m_layoutDevice)
        document()->markContentsDirty(0, document()->characterCount());
}

void RichPasteTextView::showEvent(QShowEvent* event)
{
    syncLayoutDevice();
    QTextEdit::showEvent(event);
}

std::optional<QTextCharFormat> RichPasteTextView::typingFormatBesidePageBreak(const QTextCursor& cursor) const
{
    TextAttributes inherited = textbridge::attributes(cursor.charFormat());
    if (!inherited.custom.contains(attributeKeys::manualPageBreak))
        return std::nullopt;
    // The nearest ordinary character of the caret's paragraph, before the caret first.
    const QTextDocument& doc = *document();
    const QTextBlock block = doc.findBlock(cursor.selectionStart());
    const int blockStart = block.position();
    const int blockEnd = block.position() + block.length() - 1;
    const auto ordinary = [&](int i) {
        return i >= blockStart && i < blockEnd && doc.characterAt(i) != QChar(0x0C);
    };
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    for (int i : {from - 1, from - 2, to, to + 1}) {
        if (!ordinary(i))
            continue;
        TextAttributes beside = TextDocumentEditing::fragment(doc, i, i + 1).attributes(0);
        beside.custom.remove(attributeKeys::manualPageBreak);
        beside.paragraphStyle.reset();
        return textbridge::charFormat(beside);
    }
    inherited.custom.remove(attributeKeys::manualPageBreak);
    return textbridge::charFormat(inherited);
}

void RichPasteTextView::keepPageBreakOutOfTyping()
{
    const QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    if (auto format = typingFormatBesidePageBreak(c))
        setCurrentCharFormat(*format);
}

TextAttributes RichPasteTextView::typingAttributes() const
{
    const QTextCursor c = textCursor();
    TextAttributes a = textbridge::attributes(typingFormatBesidePageBreak(c).value_or(c.charFormat()));
    a.paragraphStyle = textbridge::paragraphStyle(c.blockFormat());
    return a;
}

void RichPasteTextView::insertAttributed(const AttributedString& text)
{
    QTextCursor c = textCursor();
    const int from = c.selectionStart();
    const int to = c.selectionEnd();
    c.beginEditBlock();
    TextDocumentEditing::replaceRange(c, from, to, text);
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}

void RichPasteTextView::fillDocument(const AttributedString& text)
{
    // The view's caret would ride along with the inserted text (its anchor even when told to
    // keep its place), and moving it afterwards repaints the old caret or selection, which lays
    // out the whole document first. Without a caret during the fill, only the first screen is
    // laid out now and the rest in steps from the event loop.
    {
        const QSignalBlocker quiet(this);
        setTextCursor(QTextCursor());
    }
    chooseTextDirection(text.string());
    textbridge::fill(*document(), text);
    if (m_textInset)
        applyTextInset();
    setTextCursor(QTextCursor(document()));
    m_firstUnlaidBlock = 0;
    m_remainderLayout->start();
}

namespace {

// Whether `text` holds a character that makes a paragraph right-to-left when it is the first
// strong one (the only characters Qt's own resolution of a paragraph's direction looks for).
bool holdsRightToLeft(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ucs4 = text[i].unicode();
        if (ucs4 < 0x0590)
            continue;
        if (QChar::isHighSurrogate(ucs4) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(char16_t(ucs4), text[i + 1].unicode());
            ++i;
        }
        const QChar::Direction direction = QChar::direction(ucs4);
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return true;
    }
    return false;
}

} // namespace

void RichPasteTextView::chooseTextDirection(const QString& text)
{
    const bool fixed = !holdsRightToLeft(text);
    if (fixed == m_fixedLeftToRight)
        return;
    m_fixedLeftToRight = fixed;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(fixed ? Qt::LeftToRight : Qt::LayoutDirectionAuto);
    document()->setDefaultTextOption(option);
}

void RichPasteTextView::noteContentsChange(int position, int, int added)
{
    noteInsertedText(position, added);
    // The count of breaks side by side stands over the top of their line, in the strip that
    // belongs to the line above: a change to a paragraph repaints that strip too, so a count
    // shows as the breaks are made and goes when they go.
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !document()->documentLayout())
        return;
    const double top = document()->documentLayout()->blockBoundingRect(block).top();
    const double strip = QFontMetricsF(font()).height();
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    viewport()->update(QRectF(0, top - strip, viewport()->width(), strip + 2).translated(0, offset.y()).toAlignedRect());
}

void RichPasteTextView::noteInsertedText(int position, int added)
{
    if (!m_fixedLeftToRight || added <= 0)
        return;
    QTextCursor c(document());
    const int end = std::min(position + added, document()->characterCount() - 1);
    if (end <= position)
        return;
    c.setPosition(position);
    c.setPosition(end, QTextCursor::KeepAnchor);
    if (!holdsRightToLeft(c.selectedText()))
        return;
    // Every paragraph resolves its own direction again; the layout starts over from the top,
    // the rest of it in steps as after a fill.
    m_fixedLeftToRight = false;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    document()->setDefaultTextOption(option);
    m_firstUnlaidBlock = 0;
    m_remainderLayout->start();
}

void RichPasteTextView::layOutNextSlice()
{
    // About a few milliseconds of layout, so a keystroke never waits long behind a slice.
    constexpr int sliceCharacters = 16000;
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlockByNumber(std::min(m_firstUnlaidBlock, doc->blockCount() - 1));
    while (block.isValid() && block.layout() && block.layout()->lineCount() > 0)
        block = block.next();
    if (!block.isValid()) {
        m_remainderLayout->stop();
        if (std::exchange(m_revealCaretWhileLayingOut, false))
            ensureCursorVisible();
        return;
    }
    m_firstUnlaidBlock = block.blockNumber();
    int length = 0;
    for (QTextBlock b = block; b.isValid() && length < sliceCharacters; b = b.next())
        length += b.length();
    length = std::min(length, doc->characterCount() - block.position());
    // Marking the slice dirty lays it out and moves everything after it into place; the text
    // and the undo history are untouched and no edit is reported.
    doc->markContentsDirty(block.position(), length);
    // A caret placed while the text was still being laid out was scrolled to within the part
    // laid out then; the text laid out since moves it, so it is brought back into sight.
    if (m_revealCaretWhileLayingOut)
        ensureCursorVisible();
}

void RichPasteTextView::revealCaretOnceLaidOut()
{
    if (m_remainderLayout->isActive())
        m_revealCaretWhileLayingOut = true;
    ensureCursorVisible();
}

void RichPasteTextView::revealPosition(int position)
{
    QTextCursor c(document());
    c.setPosition(position);
    const QRect rect = caretRect(c);
    if (!viewport()->rect().contains(rect))
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top() - viewport()->height() / 3);
}

namespace {

// Keys that run an editing or moving command rather than type text: each of them leaves the
// word before the caret finished, whatever it then does.
bool isCaretCommandKey(int key)
{
    switch (key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Backtab:
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

void RichPasteTextView::keyPressEvent(QKeyEvent* event)
{
    syncLayoutDevice();
    {
        // The word before the caret is looked at for proofreading after every command, also one
        // that does not move the caret.
        const QTextCursor before = textCursor();
        if (isCaretCommandKey(event->key()) && !before.hasSelection() && before.position() > 0)
            emit caretLeaving(before.position());
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    const bool ctrl = (mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier));
    const bool shift = mods & Qt::ShiftModifier;
    if (ctrl) {
        switch (event->key()) {
        case Qt::Key_V:
            if (shift) {
                pasteAsPlainText();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Z:
            shift ? redo() : undo();
            event->accept();
            return;
        case Qt::Key_Y:
            redo();
            event->accept();
            return;
        default:
            break;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier
        && !isReadOnly()) {
        // Return ends the word before it: that word is looked at once the new paragraph is in,
        // so that Undo takes back a change made to it before the line break.
        QTextCursor wordEnd(document());
        wordEnd.setPosition(textCursor().selectionStart());
        wordEnd.setKeepPositionOnInsert(true);
        insertNewline();
        event->accept();
        if (m_substitutions && wordEnd.position() > 0 && wordEnd.block() != textCursor().block()
            && wordEnd.position() == wordEnd.block().position() + wordEnd.block().length() - 1)
            substituteEndedWord(wordEnd.position(), true);
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == u'\t') && !isReadOnly() && !ctrl) {
        QTextCursor c = textCursor();
        if (!c.hasSelection()) {
            keepPageBreakOutOfTyping();
        } else if (auto format = typingFormatBesidePageBreak(c)) {
            // Typing over a selection takes the format before its end, which may be a break's.
            c.beginEditBlock();
            c.insertText(typed, *format);
            c.endEditBlock();
            setTextCursor(c);
            ensureCursorVisible();
            noteTypingStep();
            event->accept();
            substituteAfterTyping(typed);
            return;
        }
        typeAsUndoStep(event);
        substituteAfterTyping(typed);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// ---- typing substitutions ----------------------------------------------------------------------

namespace {

// A quote typed here opens: at the start of a paragraph, after a blank or after an opening mark.
bool quoteOpensAfter(QChar before)
{
    return before.isNull() || before.isSpace() || before == QChar::ParagraphSeparator
        || QStringView(u"([{<\u201C\u2018\u2014\u2013/").contains(before);
}

// The characters that end a word as they are typed.
bool endsTypedWord(QChar c)
{
    return c == u' ' || c == u'\t' || QStringView(u".,;:!?").contains(c);
}

// Marks around a word that belong to the sentence, not to the word or the address.
bool leadingMark(QChar c)
{
    return QStringView(u"([{<\"'\u201C\u2018").contains(c);
}
bool trailingMark(QChar c)
{
    return QStringView(u".,;:!?)]}>\"'\u201D\u2019").contains(c);
}

// The link a typed web address makes, or nothing: "http://" and "https://" addresses as they
// stand, "www." ones as http addresses.
QString typedLinkTarget(const QString& token)
{
    QString target;
    if (token.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || token.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        target = token;
    else if (token.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        target = QStringLiteral("http://") + token;
    if (target.isEmpty())
        return {};
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.host().contains(u'.') || url.host().endsWith(u'.'))
        return {};
    return target;
}

} // namespace

void RichPasteTextView::substituteAfterTyping(const QString& typed)
{
    if (!m_substitutions || isReadOnly() || typed.size() != 1 || textCursor().hasSelection())
        return;
    const QChar c = typed.at(0);
    const QTextDocument& doc = *document();
    const int end = textCursor().position();
    if (end <= 0 || doc.characterAt(end - 1) != c)
        return;
    const int at = end - 1;
    const QTextBlock block = doc.findBlock(at);
    const auto before = [&](int i) { return i >= block.position() ? doc.characterAt(i) : QChar(); };
    if (c == u'"' || c == u'\'') {
        const bool opening = quoteOpensAfter(before(at - 1));
        const QChar curly = c == u'"' ? QChar(opening ? 0x201C : 0x201D) : QChar(opening ? 0x2018 : 0x2019);
        replaceTyped(at, end, QString(curly));
        return;
    }
    if (c == u'-') {
        // Two hyphens, not a third one after a dash typed that way.
        if (before(at - 1) == u'-' && before(at - 2) != u'-')
            replaceTyped(at - 1, end, QString(QChar(0x2014)));
        return;
    }
    if (endsTypedWord(c))
        substituteEndedWord(at, c == u' ' || c == u'\t');
}

void RichPasteTextView::substituteEndedWord(int end, bool endedByBlank)
{
    if (!m_substitutions || isReadOnly())
        return;
    const QTextDocument& doc = *document();
    const QTextBlock block = doc.findBlock(end);
    int start = end;
    while (start > block.position() && !doc.characterAt(start - 1).isSpace()
           && doc.characterAt(start - 1) != QChar::ObjectReplacementCharacter)
        --start;
    // The sentence's marks around the word are not part of it.
    int wordStart = start;
    int wordEnd = end;
    while (wordStart < wordEnd && leadingMark(doc.characterAt(wordStart)))
        ++wordStart;
    while (wordEnd > wordStart && trailingMark(doc.characterAt(wordEnd - 1)))
        --wordEnd;
    if (wordStart == wordEnd)
        return;
    QString token;
    for (int i = wordStart; i < wordEnd; ++i)
        token.append(doc.characterAt(i));

    // A web address holds sentence marks of its own: only a blank or Return ends one.
    if (const QString target = endedByBlank ? typedLinkTarget(token) : QString(); !target.isEmpty()) {
        const AttributedString typedText = TextDocumentEditing::fragment(doc, wordStart, wordEnd);
        bool linked = false;
        typedText.enumerateRuns({0, typedText.length()}, [&](const TextAttributes& a, TextRange) { linked = linked || a.link; });
        if (linked)
            return;
        QTextCursor c(document());
        c.beginEditBlock();
        c.setPosition(wordStart);
        c.setPosition(wordEnd, QTextCursor::KeepAnchor);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(target);
        c.mergeCharFormat(link);
        c.endEditBlock();
        markLastStepKeepsCaret();
        return;
    }
    if (!m_spellingCorrection)
        return;
    for (QChar ch : token) {
        if (!ch.isLetter())
            return;
    }
    if (const auto correction = m_spellingCorrection(token); correction && !correction->isEmpty() && *correction != token)
        replaceTyped(wordStart, wordEnd, *correction);
}

void RichPasteTextView::replaceTyped(int from, int to, const QString& text)
{
    QTextCursor format(document());
    format.setPosition(from + 1);
    const QTextCharFormat typedFormat = format.charFormat();
    QTextCursor c(document());
    c.beginEditBlock();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.insertText(text, typedFormat);
    c.endEditBlock();
    // Undone, the keys typed come back and the caret stays after them, where the author types on.
    markLastStepKeepsCaret();
    ensureCursorVisible();
}

void RichPasteTextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        keepPageBreakOutOfTyping();
    QTextEdit::inputMethodEvent(event);
}

void RichPasteTextView::mousePressEvent(QMouseEvent* event)
{
    const QTextCursor before = textCursor();
    if (!before.hasSelection() && before.position() > 0)
        emit caretLeaving(before.position());
    QTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
        keepClickBeforeLineEndBreak();
}

void RichPasteTextView::keepClickBeforeLineEndBreak()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    const int relative = cursor.position() - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(relative) : QTextLine();
    if (!line.isValid())
        return;
    const int feed = PageBreakFormatter::breakEndingLine(block.text(), line.textStart(),
                                                         line.textStart() + line.textLength());
    if (feed < 0 || relative <= feed)
        return;
    cursor.setPosition(block.position() + feed);
    setTextCursor(cursor);
}

void RichPasteTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    QTextDocument* doc = document();
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRectF visible = QRectF(event->rect()).translated(-offset);
    // The page breaks are looked for in the repainted area alone, and the pen, the font and the
    // label are made only once one is found: the caret's blink repaints a few pixels twice a
    // second, and shaping the label each time cost more than drawing the caret.
    QTextBlock block = doc->findBlock(cursorForPosition(event->rect().topLeft()).position());
    if (block.previous().isValid())
        block = block.previous();
    std::optional<QPainter> painter;
    QColor ink;
    QPen rule;
    QString label;
    double labelWidth = 0;
    double left = 0;
    double right = 0;
    const auto prepare = [&] {
        if (painter)
            return;
        painter.emplace(viewport());
        // A quiet rule, with the words where the line leaves room: the text's colour, faint,
        // reads on a light page and on a dark one alike.
        ink = palette().color(QPalette::Text);
        ink.setAlphaF(0.45);
        rule = QPen(ink, 1, Qt::DashLine);
        rule.setCosmetic(true);
        QFont small = font();
        small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.8));
        label = tr("Page Break");
        labelWidth = QFontMetricsF(small).horizontalAdvance(label);
        left = doc->documentMargin();
        right = std::max(left, doc->textWidth() - doc->documentMargin());
        painter->setFont(small);
        painter->setRenderHint(QPainter::Antialiasing, false);
    };
    for (; block.isValid(); block = block.next()) {
        const QRectF bounds = doc->documentLayout()->blockBoundingRect(block);
        if (bounds.top() > visible.bottom())
            break;
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        if (!layout || bounds.bottom() < visible.top() || !text.contains(QChar(0x0C)))
            continue;
        prepare();
        const QPointF origin = layout->position() + offset;
        for (int i = int(text.indexOf(QChar(0x0C))); i >= 0; i = int(text.indexOf(QChar(0x0C), i + 1))) {
            const QTextLine line = layout->lineForTextPosition(i);
            if (!line.isValid())
                continue;
            bool opensLine = true;
            for (int k = line.textStart(); k < i && opensLine; ++k)
                opensLine = text.at(k) == QChar(0x0C);
            painter->setPen(rule);
            if (opensLine) {
                // A break before the line: the rule runs along its top.
                const double y = std::floor(origin.y() + line.y()) + 0.5;
                painter->drawLine(QPointF(left + offset.x(), y), QPointF(right + offset.x(), y));
                continue;
            }
            const int lineEnd = std::min(int(text.size()), line.textStart() + line.textLength());
            bool endsLine = true;
            for (int k = i + 1; k < lineEnd && endsLine; ++k)
                endsLine = PageBreakFormatter::isTrailingBlank(text.at(k));
            if (!endsLine) {
                // Words follow on the same line: the break is marked where it stands, between
                // them, each break of the line at its own place. Breaks side by side take no
                // room of their own and share one rule, which counts them: the count stands
                // small at the rule's head, over the line's top, as a page number would.
                int run = 1;
                while (i + run < lineEnd && text.at(i + run) == QChar(0x0C))
                    ++run;
                const double x =
                    std::floor(origin.x() + (line.cursorToX(i) + line.cursorToX(i + run)) / 2) + 0.5;
                const double top = origin.y() + line.y();
                painter->drawLine(QPointF(x, top + 1), QPointF(x, top + line.height() - 1));
                if (run > 1) {
                    // Digits stand on the baseline: set on the line's top, they clear its words.
                    // Smaller than the label, and nothing painted under them, so they hide none
                    // of the line above where lines stand close.
                    const QFont labelFont = painter->font();
                    QFont digits = labelFont;
                    digits.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.65));
                    painter->setFont(digits);
                    painter->setPen(ink);
                    painter->drawText(QPointF(x + 2, top + 1), QString::number(run));
                    painter->setFont(labelFont);
                    painter->setPen(rule);
                }
                i += run - 1;
                continue;
            }
            // The breaks that end a line share one mark beside its words, which counts them.
            int ending = 1;
            for (int k = i + 1; k < lineEnd; ++k)
                ending += text.at(k) == QChar(0x0C);
            const QString marked = ending > 1 ? tr("%n Page Breaks", nullptr, ending) : label;
            const double markedWidth = ending > 1 ? painter->fontMetrics().horizontalAdvance(marked) : labelWidth;
            const double textEnd = origin.x() + line.x() + line.naturalTextWidth();
            const double end = right + offset.x();
            if (end - textEnd < markedWidth + 48) {
                // No room beside the words: the rule runs under the line.
                const double y = std::floor(origin.y() + line.y() + line.height()) - 0.5;
                painter->drawLine(QPointF(left + offset.x(), y), QPointF(end, y));
            } else {
                const double middle = std::floor(origin.y() + line.y() + line.height() / 2) + 0.5;
                painter->drawLine(QPointF(textEnd + 16, middle), QPointF(end - markedWidth - 8, middle));
                painter->setPen(ink);
                painter->drawText(QRectF(end - markedWidth, origin.y() + line.y(), markedWidth, line.height()),
                                  Qt::AlignRight | Qt::AlignVCenter, marked);
            }
            // The breaks after this one are in the mark.
            i = lineEnd - 1;
        }
    }
}

void RichPasteTextView::focusOutEvent(QFocusEvent* event)
{
    const QTextCursor before = textCursor();
    if (!before.hasSelection() && before.position() > 0)
        emit caretLeaving(before.position());
    QTextEdit::focusOutEvent(event);
}

// ---- paste and copy --------------------------------------------------------------------------

namespace {

void continuePastedParagraphs(QTextEdit& view, const AttributedString& pasted)
{
    // What is typed next, and the paragraph Return starts, continue the text just pasted, not
    // the format the caret had before the paste. Pasted whole paragraphs leave the caret at the
    // start of the paragraph that was there before: that empty paragraph takes the pasted
    // text's last paragraph.
    const QString& text = pasted.string();
    QTextCursor c = view.textCursor();
    if (c.hasSelection())
        return;
    int last = int(text.size()) - 1;
    while (last >= 0 && (text.at(last) == u'\n' || text.at(last) == QChar(0x0C)))
        --last;
    if (last < 0)
        return;
    TextAttributes typing = pasted.attributes(last);
    typing.link.reset();
    typing.attachment.reset();
    typing.custom.remove(attributeKeys::manualPageBreak);
    typing.custom.remove(SceneBreakFormatter::sceneBreakAttributeKey);
    if (text.endsWith(u'\n') && c.block().length() == 1) {
        typing.paragraphStyle = pasted.attributes(std::max(0, int(text.lastIndexOf(u'\n', last)) + 1)).paragraphStyle;
        c.joinPreviousEditBlock();
        c.setBlockFormat(textbridge::blockFormat(typing.paragraphStyle));
        c.setBlockCharFormat(textbridge::charFormat(typing));
        c.endEditBlock();
        view.setTextCursor(c);
    }
    view.setCurrentCharFormat(textbridge::charFormat(typing));
}

} // namespace

namespace {

// What a paste puts in: the richest form read inert, lightly cleaned; nothing when it reads as
// nothing.
std::optional<AttributedString> pastedText(const QMimeData& data, const TextAttributes& typing)
{
    auto content = ManuscriptPasteboard::content(data, typing);
    if (!content || content->isEmpty())
        return std::nullopt;
    AttributedString cleaned = ImportedTextCleanupFormatter::cleaned(*content, ImportedTextCleanupPreset::lightPaste);
    // A pasted page break stays one; a break's tag copied with the text beside it does not.
    PageBreakFormatter::removeStrayMarkerAttributes(cleaned);
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

} // namespace

bool RichPasteTextView::pasteFrom(const QMimeData& data)
{
    if (!ManuscriptPasteboard::hasSupportedType(data))
        return false;
    if (isReadOnly())
        return true;
    // Whatever its length, a paste goes in at once, as one edit.
    const auto pasted = pastedText(data, typingAttributes());
    if (!pasted)
        return true;
    insertAttributed(*pasted);
    continuePastedParagraphs(*this, *pasted);
    return true;
}

bool RichPasteTextView::continuesTypingStep(const QString& typed) const
{
    const QTextCursor c = textCursor();
    if (!m_typingStep || c.hasSelection() || c.position() != m_typingStep->end
        || document()->availableUndoSteps() != m_typingStep->undoSteps
        || document()->characterCount() != m_typingStep->characterCount)
        return false;
    // A word begins a step of its own; the spaces after a word stay with it.
    const QChar before = document()->characterAt(c.position() - 1);
    return !(before.isSpace() && !typed.at(0).isSpace());
}

void RichPasteTextView::typeAsUndoStep(QKeyEvent* event)
{
    // The text system would run a whole stretch of typing into one undo step, and cut it
    // wherever the host takes the text (which marks the document unmodified). Each word is a
    // step instead: its first letter opens an edit block, and every later keystroke of the word
    // joins that block, whenever the host took the text in between.
    // Opened at the caret, so that Undo leaves the caret where the word was taken back.
    QTextCursor block = textCursor();
    if (continuesTypingStep(event->text()))
        block.joinPreviousEditBlock();
    else
        block.beginEditBlock();
    QTextEdit::keyPressEvent(event);
    block.endEditBlock();
    noteTypingStep();
}

void RichPasteTextView::noteTypingStep()
{
    m_typingStep = TypingStep{textCursor().position(), document()->availableUndoSteps(), document()->characterCount()};
}

void RichPasteTextView::undo()
{
    undoOrRedo(false, m_caretKeepingSteps.count(document()->availableUndoSteps()) > 0);
}

void RichPasteTextView::redo()
{
    undoOrRedo(true, m_caretKeepingSteps.count(document()->availableUndoSteps() + 1) > 0);
}

void RichPasteTextView::markLastStepKeepsCaret()
{
    m_caretKeepingSteps.insert(document()->availableUndoSteps());
}

void RichPasteTextView::undoOrRedo(bool redoing, bool keepsCaret)
{
    if (!keepsCaret) {
        redoing ? QTextEdit::redo() : QTextEdit::undo();
        return;
    }
    // A cursor of the document's own follows the undone edits, as the view's caret (which the
    // text system puts at the step's start) does not.
    const QTextCursor kept = textCursor();
    redoing ? QTextEdit::redo() : QTextEdit::undo();
    setTextCursor(kept);
    revealPosition(kept.position());
}

void RichPasteTextView::resizeEvent(QResizeEvent* event)
{
    // The place to keep is read from the layout of the old size, before the text is re-wrapped.
    // A panel opening resizes the view several times in a row; the place is the one from before
    // the first of them, kept until the re-wrapped layout has settled.
    const QSize before = event->oldSize();
    const bool widthChanged = before.width() > 0 && before.width() != event->size().width();
    const bool heightChanged = before.height() > 0 && before.height() != event->size().height();
    // A place kept from an earlier resize no longer holds once the author scrolled or moved the
    // caret since.
    if (m_keptPlace
        && (verticalScrollBar()->value() != m_keptPlace->scroll
            || (m_keptPlace->caret && textCursor().position() != m_keptPlace->position)))
        m_keptPlace.reset();
    if (m_keepsPlaceWhenRewrapped && isVisible() && !m_keptPlace && (widthChanged || heightChanged)) {
        const QRect caret = cursorRect();
        if (QRect(QPoint(0, 0), before).intersects(caret))
            m_keptPlace = KeptPlace{textCursor().position(), caret.top(), true};
        else if (widthChanged) {
            const QTextCursor top = cursorForPosition(QPoint(0, 0));
            m_keptPlace = KeptPlace{top.position(), cursorRect(top).top(), false};
        }
        if (m_keptPlace) {
            // The rest of a long text is laid out afterwards, which can widen the scroll range
            // the place needed: it is set once more when that is done.
            QPointer<RichPasteTextView> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && self->m_keptPlace) {
                    self->restoreKeptPlace();
                    self->m_keptPlace.reset();
                }
            });
        }
    }
    QTextEdit::resizeEvent(event);
    if (m_keptPlace)
        restoreKeptPlace();
}

void RichPasteTextView::restoreKeptPlace()
{
    QTextCursor at(document());
    at.setPosition(std::clamp(m_keptPlace->position, 0, std::max(0, document()->characterCount() - 1)));
    const QRect now = cursorRect(at);
    int top = m_keptPlace->top;
    // The caret stays wholly in view when the view has become lower, too.
    if (m_keptPlace->caret)
        top = std::clamp(top, 0, std::max(0, viewport()->height() - now.height()));
    const int shift = now.top() - top;
    if (shift != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + shift);
    m_keptPlace->scroll = verticalScrollBar()->value();
}

void RichPasteTextView::pasteAsPlainText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText() || isReadOnly())
        return;
    const QString text = data->text();
    if (text.isEmpty())
        return;
    insertAttributed(AttributedString(text, typingAttributes()));
}

void RichPasteTextView::insertFromMimeData(const QMimeData* source)
{
    // Every rich and plain form goes through the pasteboard's inert readers; a clipboard holding
    // none of them gets the platform's own paste.
    if (source && !pasteFrom(*source) && !isReadOnly())
        QTextEdit::insertFromMimeData(source);
}

bool RichPasteTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return (source && ManuscriptPasteboard::hasSupportedType(*source)) || QTextEdit::canInsertFromMimeData(source);
}

QMimeData* RichPasteTextView::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    auto* data = new QMimeData;
    ManuscriptPasteboard::write(TextDocumentEditing::fragment(*document(), c.selectionStart(), c.selectionEnd()), *data);
    return data;
}

// ---- Return ---------------------------------------------------------------------------------

RichPasteTextView::Window RichPasteTextView::windowAround(int position) const
{
    const QTextDocument& doc = *document();
    QTextBlock block = doc.findBlock(position);
    QTextBlock first = block.previous().isValid() ? block.previous() : block;
    const int from = first.position();
    const int to = std::min(block.position() + block.length(), doc.characterCount() - 1);
    return Window{TextDocumentEditing::fragment(doc, from, to), from};
}

bool RichPasteTextView::applyNewlineEdit(bool sceneBreak)
{
    const QTextCursor c = textCursor();
    if (c.hasSelection())
        return false;
    const Window window = windowAround(c.position());
    const TextRange selected{c.position() - window.offset, 0};
    const double indent = newParagraphFirstLineIndent();
    const auto edit = sceneBreak ? SceneBreakFormatter::newlineEdit(window.text, selected, indent)
                                 : MarkdownTypingShortcutFormatter::newlineEdit(window.text, selected, indent);
    if (!edit)
        return false;
    QTextCursor caret = textCursor();
    if (!TextDocumentEditing::applyEdit(*document(), caret, *edit, window.offset))
        return false;
    setTextCursor(caret);
    if (edit->typingAttributes) {
        const TextAttributes& typing = *edit->typingAttributes;
        // The typing attributes' paragraph style styles the new empty paragraph only.
        if (caret.block().length() == 1) {
            QTextCursor b = caret;
            b.joinPreviousEditBlock();
            b.setBlockFormat(textbridge::blockFormat(typing.paragraphStyle));
            b.setBlockCharFormat(textbridge::charFormat(typing));
            b.endEditBlock();
            setTextCursor(b);
        }
        setCurrentCharFormat(textbridge::charFormat(typing));
    }
    ensureCursorVisible();
    return true;
}

void RichPasteTextView::insertNewline()
{
    if (applyNewlineEdit(true) || applyNewlineEdit(false))
        return;
    QTextCursor c = textCursor();
    c.beginEditBlock();
    // The new paragraph's separator and typing must not take on a break's tag.
    if (auto format = typingFormatBesidePageBreak(c)) {
        c.removeSelectedText();
        c.setCharFormat(*format);
    }
    c.insertBlock();
    c.endEditBlock();
    setTextCursor(c);
    normalizeAfterNewline();
    // Every new paragraph starts indented, whatever style the one before it brought along.
    applyAutoIndentTypingAttributes();
    ensureCursorVisible();
}

void RichPasteTextView::normalizeAfterNewline()
{
    const int caretPosition = textCursor().position();
    if (caretPosition <= 0)
        return;
    // The paragraph just finished and the new one after it.
    const QTextBlock current = document()->findBlock(caretPosition);
    const QTextBlock finished = current.previous();
    if (!finished.isValid())
        return;
    const int from = finished.position();
    const int to = std::min(current.position() + current.length() - 1, document()->characterCount() - 1);
    const AttributedString original = TextDocumentEditing::fragment(*document(), from, to);
    AttributedString text = original;
    const int localCaret = caretPosition - from;

    std::optional<int> newCaret;
    std::optional<TextAttributes> typing;
    if (auto location = SceneBreakFormatter::normalizeSceneBreakBeforeCursor(text, localCaret)) {
        newCaret = *location;
    } else if (auto edit = MarkdownTypingShortcutFormatter::normalizeShortcutBeforeCursor(text, localCaret,
                                                                                          newParagraphFirstLineIndent())) {
        newCaret = edit->cursorLocation;
        typing = edit->typingAttributes;
    }
    if (!newCaret)
        return;
    QTextCursor c(document());
    c.joinPreviousEditBlock();
    TextDocumentEditing::applyRange(c, from, to, original, text);
    if (typing && document()->findBlock(from + *newCaret).length() == 1) {
        c.setPosition(from + *newCaret);
        c.setBlockFormat(textbridge::blockFormat(typing->paragraphStyle));
    }
    c.endEditBlock();
    QTextCursor caret = textCursor();
    caret.setPosition(std::clamp(from + *newCaret, 0, document()->characterCount() - 1));
    setTextCursor(caret);
    if (typing)
        setCurrentCharFormat(textbridge::charFormat(*typing));
}

double RichPasteTextView::newParagraphFirstLineIndent() const
{
    return m_autoIndent ? autoIndentFirstLineIndent() : 0;
}

void RichPasteTextView::applyAutoIndentTypingAttributes()
{
    if (!m_autoIndent || !autoIndentEnabledSetting())
        return;
    QTextCursor c = textCursor();
    ParagraphStyle style = textbridge::paragraphStyle(c.blockFormat()).value_or(ParagraphStyle{});
    if (style.firstLineHeadIndent == firstLineIndentPoints)
        return;
    style.firstLineHeadIndent = firstLineIndentPoints;
    c.joinPreviousEditBlock();
    c.setBlockFormat(textbridge::blockFormat(style));
    c.endEditBlock();
}

} // namespace mirefell
