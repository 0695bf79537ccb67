#pragma once
// The rich-text editor's temporary marks: the find matches (the current one stronger), the
// highlight of "highlightRange", the word read aloud and the spelling and grammar underlines.
// They are drawn as extra selections of the text view, never written into the document, so they
// are never saved and clearing one leaves the author's own colours alone. Only the marks near
// the visible stretch are drawn; the editor redraws after a scroll. Each mark follows the
// document's edits; a mark an edit touched is dropped until the next pass finds it again.

#include "platform/text/AttributedString.h"

#include <optional>
#include <vector>

namespace mirefell {

class RichPasteTextView;

class RichTextEditorMarks {
public:
    explicit RichTextEditorMarks(RichPasteTextView& view) : m_view(view) {}

    // Draws the marks over the visible stretch of the text.
    void refresh();
    // Scrolls `range` into view (gliding there when `animated` and the view can) and draws the
    // marks there; a range outside the text is ignored.
    void reveal(TextRange range, bool animated = false);

    // An edit at `position`: `removed` characters became `added` ones. Every mark behind it moves
    // along; one it touched is dropped. A change of formats only (as many characters as before)
    // moves nothing.
    void followEdit(int position, int removed, int added);
    // The text was put in anew and differs from the old one only in the stretch at `position`:
    // the underlines outside it still name the same words, the ones inside go.
    void followReplacement(int position, int removed, int added);

    const std::vector<TextRange>& matches() const { return m_matches; }
    int currentMatch() const { return m_currentMatch; }
    void setMatches(std::vector<TextRange> matches, int current);
    void setCurrentMatch(int current) { m_currentMatch = current; }

    const std::optional<TextRange>& highlight() const { return m_highlight; }
    void setHighlight(const std::optional<TextRange>& range) { m_highlight = range; }
    // The find indicator: a brief stronger light over a range just shown.
    const std::optional<TextRange>& findIndicator() const { return m_findIndicator; }
    void setFindIndicator(const std::optional<TextRange>& range) { m_findIndicator = range; }
    const std::optional<TextRange>& readAloud() const { return m_readAloud; }
    void setReadAloud(const std::optional<TextRange>& range) { m_readAloud = range; }

    // Kept sorted by location.
    const std::vector<TextRange>& misspelled() const { return m_misspelled; }
    void setMisspelled(std::vector<TextRange> ranges);
    const std::vector<TextRange>& grammar() const { return m_grammar; }
    void setGrammar(std::vector<TextRange> ranges);

private:
    static void shift(std::vector<TextRange>& ranges, int position, int removed, int added);

    RichPasteTextView& m_view;
    std::vector<TextRange> m_matches;
    int m_currentMatch = 0;
    std::optional<TextRange> m_highlight;
    std::optional<TextRange> m_readAloud;
    std::optional<TextRange> m_findIndicator;
    std::vector<TextRange> m_misspelled;
    std::vector<TextRange> m_grammar;
};

} // namespace mirefell
