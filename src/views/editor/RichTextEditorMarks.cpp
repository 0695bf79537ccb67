/*
 * Holds the editor's find matches, spelling and grammar findings and three single ranges, and
 * turns them into extra selections of the text view. The setters and the edit followers change
 * only the stored ranges; nothing shows until refresh() builds the whole selection list again.
 * reveal() scrolls first and refreshes after, because the lists are drawn only near the visible
 * stretch. Those lists must stay in ascending order: the binary search in refresh() depends on it
 * and shift() preserves it.
 */
#include "views/editor/RichTextEditorMarks.h"

#include "platform/ColorNames.h"
#include "views/editor/RichPasteTextView.h"

#include <QTextDocument>

#include <algorithm>

namespace mirefell {

namespace {

// The system yellow and orange in the form for the page's appearance.
QColor markYellow(double alpha, bool darkPage)
{
    QColor c = ColorNames::resolve(u"yellow", darkPage);
    c.setAlphaF(alpha);
    return c;
}

QColor markOrange(double alpha, bool darkPage)
{
    QColor c = ColorNames::resolve(u"orange", darkPage);
    c.setAlphaF(alpha);
    return c;
}

void sortByLocation(std::vector<TextRange>& ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
}

} // namespace

void RichTextEditorMarks::refresh()
{
    // Nothing to show: no layout lookups on the keystroke path.
    if (m_matches.empty() && m_misspelled.empty() && m_grammar.empty() && !m_highlight && !m_readAloud && !m_findIndicator) {
        // Once the view's list is empty, further calls without marks leave the view untouched.
        if (!m_view.extraSelections().isEmpty())
            m_view.setExtraSelections({});
        return;
    }
    QTextDocument* document = m_view.document();
    QList<QTextEdit::ExtraSelection> selections;
    // characterCount() counts the final paragraph end too, so this is the last position a cursor
    // can take.
    const int end = document->characterCount() - 1;
    const QRect view = m_view.viewport()->rect();
    // 200 characters of margin on both sides, held within the text: a view starting at position
    // 150 gives 0, not -50.
    const int visibleFrom = std::max(0, m_view.positionAt(view.topLeft()) - 200);
    const int visibleTo = std::min(end, m_view.positionAt(view.bottomRight()) + 200);
    // Empty ranges and ranges reaching past the text are skipped, since a cursor cannot be set to
    // a position outside the document.
    const auto add = [&](const TextRange& r, const QTextCharFormat& format) {
        if (r.length <= 0 || r.end() > end)
            return;
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(document);
        s.cursor.setPosition(r.location);
        s.cursor.setPosition(r.end(), QTextCursor::KeepAnchor);
        s.format = format;
        selections.append(s);
    };
    // Finds the first range that ends at or after visibleFrom, then walks on until one starts
    // beyond visibleTo. With visibleFrom at 500, a range ending at 498 is skipped and one ending
    // at 500 is drawn. The index handed to formatFor counts from the start of the full list, so it
    // can be compared with m_currentMatch.
    const auto addVisible = [&](const std::vector<TextRange>& ranges, const auto& formatFor) {
        auto it = std::lower_bound(ranges.begin(), ranges.end(), visibleFrom,
                                   [](const TextRange& r, int from) { return r.end() < from; });
        for (; it != ranges.end() && it->location <= visibleTo; ++it)
            add(*it, formatFor(int(it - ranges.begin())));
    };
    const bool darkPage = m_view.palette().color(QPalette::Base).lightness() < 128;
    QTextCharFormat match, current, spelling;
    match.setBackground(markYellow(0.28, darkPage));
    current.setBackground(markOrange(0.38, darkPage));
    // A single line, not the style's spell-check squiggle (dotted under some styles), in the
    // system red of the text's surroundings: the dark one on a dark page.
    spelling.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    spelling.setUnderlineColor(ColorNames::resolve(u"red", darkPage));
    addVisible(m_misspelled, [&](int) { return spelling; });
    // Grammar findings as the system's checker marks them: a dotted green line.
    QTextCharFormat grammar;
    grammar.setUnderlineStyle(QTextCharFormat::DotLine);
    grammar.setUnderlineColor(QColor(52, 199, 89));
    addVisible(m_grammar, [&](int) { return grammar; });
    addVisible(m_matches, [&](int index) { return index == m_currentMatch ? current : match; });
    if (m_highlight) {
        QTextCharFormat f;
        f.setBackground(markYellow(0.3, darkPage));
        add(*m_highlight, f);
    }
    // The background is opaque here, so the text gets a fixed black to stay readable on a dark
    // page too.
    if (m_findIndicator) {
        QTextCharFormat f;
        f.setBackground(markYellow(1.0, darkPage));
        f.setForeground(QColor(Qt::black));
        add(*m_findIndicator, f);
    }
    if (m_readAloud) {
        QTextCharFormat f;
        f.setBackground(markYellow(0.45, darkPage));
        add(*m_readAloud, f);
    }
    m_view.setExtraSelections(selections);
}

void RichTextEditorMarks::reveal(TextRange range, bool animated)
{
    if (range.location < 0 || range.length < 0 || range.end() > m_view.document()->characterCount() - 1)
        return;
    m_view.revealRange(range, animated);
    refresh();
}

void RichTextEditorMarks::followEdit(int position, int removed, int added)
{
    if (removed == added && removed != 0)
        return;
    shift(m_matches, position, removed, added);
    shift(m_misspelled, position, removed, added);
    shift(m_grammar, position, removed, added);
    std::vector<TextRange> one;
    // The single ranges pass through a list of one, so they move and drop by the same rules as the
    // lists.
    for (auto* range : {&m_highlight, &m_readAloud, &m_findIndicator}) {
        if (!*range)
            continue;
        one = {**range};
        shift(one, position, removed, added);
        *range = one.empty() ? std::nullopt : std::optional<TextRange>(one.front());
    }
}

// Unlike followEdit(), equal counts are not passed over: a replacement of the same length still
// drops the underlines inside it.
void RichTextEditorMarks::followReplacement(int position, int removed, int added)
{
    shift(m_misspelled, position, removed, added);
    shift(m_grammar, position, removed, added);
}

// The matches are stored in the order given, which must be ascending; sorting them here could part
// `current` from its range.
void RichTextEditorMarks::setMatches(std::vector<TextRange> matches, int current)
{
    m_matches = std::move(matches);
    m_currentMatch = current;
}

void RichTextEditorMarks::setMisspelled(std::vector<TextRange> ranges)
{
    sortByLocation(ranges);
    m_misspelled = std::move(ranges);
}

void RichTextEditorMarks::setGrammar(std::vector<TextRange> ranges)
{
    sortByLocation(ranges);
    m_grammar = std::move(ranges);
}

// For an edit at 10 that turns 2 characters into 5, a range at 6 of length 4 ends at 10 and stays,
// one at 12 moves to 15, and one at 11 is dropped.
void RichTextEditorMarks::shift(std::vector<TextRange>& ranges, int position, int removed, int added)
{
    if (ranges.empty())
        return;
    const int delta = added - removed;
    std::vector<TextRange> kept;
    kept.reserve(ranges.size());
    for (const TextRange& r : ranges) {
        if (r.end() <= position) {
            kept.push_back(r);
        } else if (r.location >= position + removed) {
            kept.push_back(TextRange{r.location + delta, r.length});
        }
        // A range the edit touched is dropped; the next pass finds it again if it still holds.
    }
    ranges.swap(kept);
}

} // namespace mirefell
