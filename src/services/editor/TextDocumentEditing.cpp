/*
 * Carries text between a QTextDocument and AttributedString in both directions. Reading walks the
 * blocks and their fragments and merges equal neighbours into runs. Writing goes through
 * RangeReplacement, which deletes the old range when constructed and then inserts paragraph by
 * paragraph; replaceRange drives it to the end in one call. applyEdit wraps that in an undo step,
 * and applyRange falls back to it when the characters differ. Terminators in the text become block
 * separators, so a "\r\n" pair takes two string units but one document position.
 */
#include "services/editor/TextDocumentEditing.h"

#include "platform/text/TextDocumentBridge.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace mirefell::TextDocumentEditing {

namespace {

bool isTerminator(char16_t u)
{
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x0085;
}

QTextBlockFormat blockFormatFor(const std::optional<ParagraphStyle>& style)
{
    return textbridge::blockFormat(style);
}

// An image format holds just a name, so the bytes must be registered with the document under that
// name before the image can be drawn. A name that already has a resource keeps it, which lets
// repeated images share one entry.
QTextCharFormat charFormatFor(QTextDocument* document, const TextAttributes& a)
{
    QTextCharFormat f = textbridge::charFormat(a);
    if (a.attachment && document) {
        const QString name = f.toImageFormat().name();
        if (!document->resource(QTextDocument::ImageResource, QUrl(name)).isValid())
            document->addResource(QTextDocument::ImageResource, QUrl(name), a.attachment->data);
    }
    return f;
}

} // namespace

QString plainText(const QTextDocument& document)
{
    QString s = document.toRawText();
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

AttributedString fragment(const QTextDocument& document, int from, int to)
{
    const int end = document.characterCount() - 1; // the final block separator is not text
    // `from` is clamped first because it is the lower bound for `to`; an inverted range thus
    // becomes an empty one.
    from = std::clamp(from, 0, end);
    to = std::clamp(to, from, end);
    QString text;
    std::vector<AttributedString::Run> runs;
    const auto append = [&](const QString& piece, TextAttributes a) {
        if (piece.isEmpty())
            return;
        auto shared = AttributedString::share(a);
        // A run stores its start alone and reaches to the next run, so a new one is needed just
        // where the attributes change.
        if (runs.empty() || !sameAttributes(runs.back().attributes, shared))
            runs.push_back(AttributedString::Run{int(text.size()), shared});
        text += piece;
    };
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const std::optional<ParagraphStyle> style = textbridge::paragraphStyle(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            // Keeps the part of the fragment inside the range: a fragment at 10 of length 5 with
            // range [12, 20) gives a = 12 and b = 15, so mid(2, 3).
            const int a = std::max(from, f.position());
            const int b = std::min(to, f.position() + f.length());
            if (a >= b)
                continue;
            TextAttributes attributes = textbridge::attributes(f.charFormat());
            attributes.paragraphStyle = style;
            append(f.text().mid(a - f.position(), b - a), attributes);
        }
        // A block's length counts its separator: "abc" at position 0 has length 4 and its
        // separator at 3. The last block has no next one and adds no line feed.
        const int separator = block.position() + block.length() - 1;
        const QTextBlock next = block.next();
        if (next.isValid() && separator >= from && separator < to) {
            TextAttributes attributes = textbridge::attributes(next.charFormat());
            attributes.paragraphStyle = style;
            append(QStringLiteral("\n"), attributes);
        }
    }
    return AttributedString::fromRuns(text, std::move(runs));
}

void replaceRange(QTextCursor& cursor, int from, int to, const AttributedString& text)
{
    RangeReplacement replacement(cursor, from, to, text);
    replacement.insertAll();
    // The replacement worked on its own copy of the cursor, so the caller's is moved to the end of
    // the insertion here.
    cursor = replacement.cursor();
}

RangeReplacement::RangeReplacement(const QTextCursor& cursor, int from, int to, AttributedString text)
    : m_cursor(cursor), m_text(std::move(text))
{
    QTextDocument* document = m_cursor.document();
    // Must be read before the removal: deleting across a separator joins the blocks, and the
    // format of the one holding `to` could be lost.
    m_tailFormat = document->findBlock(to).blockFormat();
    m_cursor.setPosition(from);
    m_cursor.setPosition(to, QTextCursor::KeepAnchor);
    if (m_cursor.hasSelection())
        m_cursor.removeSelectedText();
    // Asked after the removal. If text remains before the insertion point, the block belongs to
    // that text and the first inserted paragraph must not restyle it.
    m_atBlockStart = m_cursor.atBlockStart();
    // With nothing to insert, no later step would give the joined block its tail format back.
    if (m_atBlockStart && m_text.isEmpty() && m_cursor.blockFormat() != m_tailFormat)
        m_cursor.setBlockFormat(m_tailFormat);
}

bool RangeReplacement::insertSome(int budgetUnits)
{
    if (m_finished)
        return true;
    QTextDocument* document = m_cursor.document();
    QTextCursor& cursor = m_cursor;
    const AttributedString& text = m_text;
    const QString& s = text.string();
    const int length = text.length();
    // Comparing with what is left avoids an overflowing sum, and length + 1 is a stop m_start
    // cannot reach. With length 100, m_start 40 and budget 30 the stop is 70; a budget of 0 or
    // less still advances one paragraph.
    const int stopAt = budgetUnits > length - m_start ? length + 1 : m_start + std::max(1, budgetUnits);
    const auto insertSpan = [&](int a, int b) {
        text.enumerateRuns({a, b - a}, [&](const TextAttributes& attrs, TextRange r) {
            const QString piece = s.mid(r.location, r.length);
            if (attrs.attachment) {
                // One image per attachment character.
                const QTextCharFormat f = charFormatFor(document, attrs);
                for (QChar c : piece)
                    cursor.insertText(QString(c), f);
            } else {
                cursor.insertText(piece, charFormatFor(document, attrs));
            }
        });
    };
    // The equal case matters: after "ab\n" m_start is 3, the length, and one more pass over the
    // empty last paragraph sets m_finished.
    while (m_start <= length) {
        const int start = m_start;
        int end = start;
        while (end < length && !isTerminator(s[end].unicode()))
            ++end;
        // An empty first paragraph, or one without a style, leaves the block's format alone.
        if (m_first && m_atBlockStart && end > start) {
            if (const auto style = text.attributes(start).paragraphStyle)
                cursor.setBlockFormat(blockFormatFor(style));
        }
        m_first = false;
        insertSpan(start, end);
        if (end >= length) {
            m_finished = true;
            break;
        }
        int next = end + 1;
        if (s[end] == u'\r' && next < length && s[next] == u'\n')
            ++next;
        // The new block holds the next inserted paragraph, or the tail of the block when the
        // inserted text ends here.
        QTextBlockFormat format = m_tailFormat;
        if (next < length) {
            if (const auto style = text.attributes(next).paragraphStyle)
                format = blockFormatFor(style);
        }
        // The separator's attributes go on the new block's character format, which is where
        // `fragment` reads them back.
        cursor.insertBlock(format, charFormatFor(document, text.attributes(end)));
        m_start = next;
        // Checked after a separator, so a call stops between paragraphs and the next one resumes
        // at m_start.
        if (m_start >= stopAt)
            break;
    }
    return m_finished;
}

void applyRange(QTextCursor& cursor, int from, int to, const AttributedString& original, const AttributedString& text)
{
    // Formats can be changed in place when string offsets and document positions match one to one.
    // `original` is taken to be what the range holds now.
    if (original.string() != text.string() || to - from != text.length()) {
        replaceRange(cursor, from, to, text);
        return;
    }
    QTextDocument* document = cursor.document();
    // Character formats run by run (a changed run only).
    text.enumerate({0, text.length()}, [](const TextAttributes& a) { return a; },
                   [&](const TextAttributes& a, TextRange r) {
                       bool same = true;
                       original.enumerateRuns(r, [&](const TextAttributes& o, TextRange) {
                           // Paragraph styles are left out of the comparison because they live in
                           // the block formats, handled by the loop below.
                           TextAttributes x = o, y = a;
                           x.paragraphStyle.reset();
                           y.paragraphStyle.reset();
                           same = same && x == y;
                       });
                       if (same)
                           return;
                       cursor.setPosition(from + r.location);
                       cursor.setPosition(from + r.end(), QTextCursor::KeepAnchor);
                       // Sets the whole format rather than merging, so attributes missing from the
                       // new text disappear as well.
                       cursor.setCharFormat(charFormatFor(document, a));
                   });
    // Block formats paragraph by paragraph.
    for (const TextRange& p : text.paragraphRanges()) {
        const auto style = text.paragraphStyle(p);
        const auto before = original.paragraphStyle(p);
        if (style == before)
            continue;
        cursor.setPosition(from + p.location);
        cursor.setBlockFormat(blockFormatFor(style));
    }
}

bool applyEdit(QTextDocument& document, QTextCursor& caret, const FormatterEdit& edit, int offset)
{
    const int from = offset + edit.range.location;
    const int to = from + edit.range.length;
    // Refuses before anything is touched; the last allowed position is in front of the final block
    // separator.
    if (from < 0 || to > document.characterCount() - 1)
        return false;
    // Opened at the caret: Undo brings the caret back there, not to the start of the text.
    QTextCursor cursor(&document);
    cursor.setPosition(std::clamp(caret.position(), 0, document.characterCount() - 1));
    cursor.beginEditBlock();
    replaceRange(cursor, from, to, edit.replacement);
    cursor.endEditBlock();
    // The caret is placed after the edit because cursorLocation counts in the edited text: offset
    // 100 and location 5 give 105, clamped to the new length.
    caret.setPosition(std::clamp(offset + edit.cursorLocation, 0, document.characterCount() - 1));
    return true;
}

} // namespace mirefell::TextDocumentEditing
