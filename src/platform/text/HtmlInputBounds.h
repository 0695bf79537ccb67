#pragma once
// A bounding pass over HTML before Qt's HTML reader sees it, so that no page of outside HTML
// can make the reader run for minutes or exhaust memory:
// - elements nested deeper than `maximumDepth` lose their tags (their text stays): Qt's style
//   selection costs time quadratic in the depth of unclosed elements; on a page with style
//   sheets, where Qt matches each element's ancestors against the rules too, the depth is
//   bounded so that elements times depth stay within `maximumStyledNesting` (down to
//   `minimumStyledDepth`);
// - table cell spans are clamped to 1000 columns and 65534 rows, as browsers do, and the cells of
//   all tables together may span at most `maximumTableCells` grid cells (Qt builds every cell of
//   the grid, at some 10 microseconds and a kilobyte and a half each): a table over the budget loses its spans, and if it is still too large it is read
//   as paragraphs, one per row, with the cells' text in them; rows and cells outside any table
//   count as one table of their own;
// - Qt's reader sees only the markup this pass sees: a '<' that starts no markup goes on as
//   "&lt;", "</" without a name (which shows nothing) is dropped, and the content of script,
//   style, textarea and xmp keeps no tag ('<' as "&lt;", comment openings kept), the title's
//   none at all (its tags dropped, as the title lookup drops them);
// - numeric character references that name no character (0, lone surrogates, past U+10FFFF)
//   become U+FFFD, so the document read can always be saved as UTF-8;
// - style sheets cost Qt's reader time in proportion to their number and to their rules times
//   the elements of the page: past `maximumStyleSheets` style elements they are read as one,
//   where the first stands (a later sheet then also styles what stands between them, as in a
//   browser); and where rules times elements pass `maximumStyleWork`, a rule written again is
//   kept only where it is last written (where it decides the cascade), and of the rest only
//   the last are kept (later rules win), `minimumStyleRules` at least.
// - Qt's reader spends time quadratic in the items of one list: a list standing in the body is
//   read as several lists one after another, cut every `listSegmentItems` items or so (between
//   two items that hold text, so that no empty item is made or lost at a cut). The lists after
//   the first take no margin above, those before the last none below, and the first item of each
//   carries the block user state textbridge::ListNumbering::continuedListState, from which the
//   numbering counts on; each cut is a place where the page may be cut into pieces (below);
// - an empty list item without attributes right before another item, which Qt's reader drops
//   after spending time on it, is dropped here;
// - of a run of bare paragraph starts ("<p>", or "<tr>" of a table read as paragraphs) with
//   nothing but blanks between them, which Qt's reader reads as one empty paragraph at most,
//   only the first and the last are kept. A row without cells counts as a cell in the budget.
// Structure the pass does not need is copied through unchanged. It runs in time linear in the
// input.

#include <QString>

#include <vector>

namespace mirefell {

class HtmlInputBounds {
public:
    static constexpr int maximumDepth = 256;
    static constexpr qint64 maximumStyledNesting = 2000000;
    static constexpr int minimumStyledDepth = 32;
    static constexpr qint64 maximumTableCells = 100000;
    static constexpr int maximumStyleSheets = 16;
    static constexpr qint64 maximumStyleWork = 4000000;
    static constexpr qint64 minimumStyleRules = 64;
    static constexpr int listSegmentItems = 64;

    static QString bound(const QString& html);

    // The bounded HTML with the places where it may be cut into pieces that Qt's reader reads
    // one by one, as if it read the whole: before the start tags of paragraphs, headings,
    // divisions, quotations, preformatted text and lists that stand directly in the body
    // (nothing but html and body open around them), and before the rows of such a table when it
    // is read as paragraphs (over the cell budget); never before a table, nor before or after
    // an empty block, which Qt's reader treats differently at the edge of a document. A block
    // may also be cut before inside divisions, quotations and inline formatting, and before a
    // row of a table after its first (a table without spans, or one read as paragraphs):
    // `blockAround` gives, for each block start, the place in `openAround` of the start tags of
    // the elements open around it there (the first, empty, in the body), which a piece that
    // starts there opens again in front of its first block: `blocks` those outside a table,
    // `table` from a table read as a table on (a piece that ends inside one ends with the
    // empty block after it). `head`
    // is the markup every piece after the first needs in front of it (the html, head and body
    // start tags, the title and the style sheets); it holds no text of the page. `blockStarts`
    // is empty when the page cannot be cut: a base or link after the first block (a piece would
    // not see it), or no block in the body at all. A style sheet in the body styles only what
    // follows it, as in Qt's reader: `lateStyleSheets` holds each with where it starts in `html`,
    // for the heads of the pieces after it.
    struct OpenAround {
        QString blocks;
        QString table;
    };
    struct LateStyleSheet {
        qsizetype at;
        QString markup;
    };
    struct Pieces {
        QString html;
        QString head;
        std::vector<qsizetype> blockStarts;
        std::vector<int> blockAround;
        std::vector<OpenAround> openAround;
        std::vector<LateStyleSheet> lateStyleSheets;
    };
    static Pieces boundInPieces(const QString& html, int segmentItems = listSegmentItems);
};

} // namespace mirefell
