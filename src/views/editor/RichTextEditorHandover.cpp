#include "views/editor/RichTextEditorHandover.h"

#include "platform/Check.h"
#include "platform/text/TextDocumentBridge.h"
#include "views/editor/RichPasteTextView.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace mirefell {

namespace {

// Whether `converted`, the conversion of `document`, has a character at each of the document's
// positions: no frame (a table) adds positions of its own and every paragraph ends in one
// character. Only then may an edit's paragraphs be converted on their own and put in place.
bool mapsOneToOne(const QTextDocument& document, const AttributedString& converted)
{
    return document.rootFrame()->childFrames().isEmpty() && converted.length() == document.characterCount() - 1;
}

} // namespace

RichTextEditorHandover::RichTextEditorHandover(const RichPasteTextView& view, int pauseMilliseconds,
                                               std::function<void()> due)
    : m_view(view)
{
    m_pauseTimer.setSingleShot(true);
    QObject::connect(&m_pauseTimer, &QTimer::timeout, &m_view, due);
    setPause(pauseMilliseconds);
}

void RichTextEditorHandover::setPause(int pauseMilliseconds)
{
    // A coarse timer may fire a few per cent early; the pause is a promise to the author.
    m_pauseTimer.setTimerType(Qt::PreciseTimer);
    m_pauseTimer.setInterval(std::max(0, pauseMilliseconds));
}

void RichTextEditorHandover::textPutIn(const AttributedString& shown)
{
    // Shown as it was given until the next edit; the first handover after that converts it whole.
    m_kept = shown;
    m_keptIsConversion = false;
    m_edited = false;
    release();
}

void RichTextEditorHandover::release()
{
    m_pauseTimer.stop();
    m_holding = false;
}

AttributedString RichTextEditorHandover::text() const
{
    if (m_kept && m_edited)
        convertEditedParagraphs();
    if (!m_kept) {
        const QTextDocument& document = *m_view.document();
        m_kept = textbridge::toAttributedString(document);
        m_keptIsConversion = mapsOneToOne(document, *m_kept);
    }
    return *m_kept;
}

void RichTextEditorHandover::noteEdit(int position, int removed, int added)
{
    m_holding = true;
    m_pauseTimer.start();
    if (!m_kept || !m_keptIsConversion) {
        m_kept.reset();
        m_edited = false;
        return;
    }
    if (!m_edited) {
        m_edited = true;
        m_editedFrom = position;
        m_editedTo = position + added;
        m_editedDelta = added - removed;
        return;
    }
    // One stretch covering this edit and the earlier ones, in the positions after this edit.
    const auto shifted = [&](int at) {
        if (at >= position + removed)
            return at + added - removed;
        return at <= position ? at : position + added;
    };
    m_editedTo = std::max(shifted(m_editedTo), position + added);
    m_editedFrom = std::min(m_editedFrom, position);
    m_editedDelta += added - removed;
}

void RichTextEditorHandover::convertEditedParagraphs() const
{
    m_edited = false;
    // Edits are noted as a stretch only into a conversion with the document's positions.
    if (!MIREFELL_CHECK(m_keptIsConversion)) {
        m_kept.reset();
        return;
    }
    const QTextDocument& doc = *m_view.document();
    const int length = doc.characterCount() - 1;
    // The paragraphs around the stretch, one more on each side: a paragraph's terminator takes
    // the character format the next paragraph starts with.
    const int from = std::clamp(m_editedFrom, 0, length);
    const int to = std::clamp(m_editedTo, from, length);
    QTextBlock first = doc.findBlock(from);
    QTextBlock last = doc.findBlock(to);
    if (!first.isValid() || !last.isValid()) {
        m_kept.reset();
        return;
    }
    if (first.previous().isValid())
        first = first.previous();
    if (last.next().isValid())
        last = last.next();
    const int start = first.position();
    const int end = last.next().isValid() ? last.position() + last.length() : length;
    const int keptEnd = end - m_editedDelta;
    const AttributedString piece = textbridge::toAttributedString(doc, first, last);
    // Anything that does not add up (a paragraph end of two characters, a table pasted in, a
    // report of the edit that does not match the text) converts the whole text instead.
    if (!doc.rootFrame()->childFrames().isEmpty() || m_kept->length() + m_editedDelta != length
        || piece.length() != end - start || keptEnd < start || keptEnd > m_kept->length()) {
        m_kept.reset();
        return;
    }
    m_kept->replaceCharacters({start, keptEnd - start}, piece);
    // The spliced text has the document's positions again, so the next edit splices in too.
    if (!MIREFELL_CHECK(m_kept->length() == length))
        m_kept.reset();
}

} // namespace mirefell
