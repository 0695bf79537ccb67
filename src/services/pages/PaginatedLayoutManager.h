#pragma once

// The page layout engine of the paginated editor and of the PDF export: one QTextDocument laid
// out page by page. Every page has the text area of the page configuration; the lines of each
// paragraph go into the text areas of consecutive pages (a paragraph may continue on the next
// page) and a form feed (the manual page break) ends its line and starts a new page, also inside
// a paragraph. Each form feed of a run is a page break (the pages between are empty), except
// one that would only leave the top of a page blank.
//
// Coordinates are points (72 per inch): pages are stacked one below the other, 20 points apart,
// page i's top edge at i × (page height + 20), x = 0 at the paper's left edge. The layout
// measures fonts at 72 dots per inch, so line and page breaks are the same on screen at any zoom
// and in the PDF; views paint it scaled.
//
// Edits lay out again from the changed paragraph and stop as soon as a later paragraph starts
// where it started before; paragraphs that only move are re-positioned, not broken into lines
// again. A long text can be laid out progressively: quickInitialLayout() lays out the opening
// part and estimates the page count, completeLayoutAsync() lays out the rest in small batches
// on later turns of the event loop; a long paragraph is broken into lines a few at a time, so
// either may stop inside it and go on later. Everything runs on the thread that owns the
// document.

#include "models/writing/PageConfiguration.h"
#include "platform/text/AttributedString.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPointer>
#include <QTextBlock>
#include <QTextBoundaryFinder>

#include <QHash>
#include <QTextObjectInterface>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class PaginatedLayoutManager;

// Inline images of the paginated layout: sized and painted by the layout itself, so they take
// their room on the page (the document's own image handler belongs to Qt's default layout).
class InlineImageHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit InlineImageHandler(PaginatedLayoutManager* layout);
    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
    // The decoded image the format names; a null image when it does not decode.
    QImage image(const QTextFormat& format) const;
    void forgetImages() { m_images.clear(); }

private:
    PaginatedLayoutManager* m_layout;
    mutable QHash<QString, QImage> m_images;
};

class PaginatedLayoutManager : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    static constexpr double interPageSpacing = 20;
    static constexpr int minimumPageCount = 1;
    static constexpr int quickLayoutCharacterLimit = 15000;
    static constexpr int quickLayoutExtraPages = 4;
    static constexpr int pagesPerBatch = 4;
    static constexpr int batchIntervalMilliseconds = 2;

    // Installs itself as `document`'s layout (the document owns it).
    explicit PaginatedLayoutManager(QTextDocument* document,
                                    const PageConfiguration& configuration = PageConfiguration::phase1Default());
    ~PaginatedLayoutManager() override;

    // ---- configuration ------------------------------------------------------------------
    const PageConfiguration& pageConfiguration() const { return m_configuration; }
    // A different value lays the whole text out again (pages resized); an equal one does nothing.
    void setPageConfiguration(const PageConfiguration& configuration);

    double pageWidth() const;
    double pageHeight() const;
    double pageTop(int page) const { return page * (pageHeight() + interPageSpacing); }
    QRectF pageRect(int page) const;
    QRectF textAreaRect(int page) const;
    // Height of `pages` pages and the gaps between them; one page for none.
    double totalDocumentHeight(int pages) const;

    // ---- pagination ---------------------------------------------------------------------
    // The page count last published (at least 1); during a progressive layout an estimate that
    // only grows, exact once the layout reached the end.
    int pageCount() const override { return m_pageCount; }
    // Pages whose lines have been placed.
    int laidOutPageCount() const { return int(m_pageStarts.size()); }
    bool isLaidOutToEnd() const;
    bool isProgressiveLayoutPending() const { return m_progressivePending; }

    // Lays the whole text out now; ends any progressive layout.
    void repaginate();
    // Lays out the first page and, while the text goes on, up to four more, and publishes an
    // estimate of the page count: those pages per character of the opening 15,000 (or of the
    // whole text, when shorter), times the text's length, and never fewer than were made.
    // Starts a progressive layout.
    void quickInitialLayout();
    // Lays out the rest in batches of at most four pages, one batch per event-loop turn about 2
    // ms apart; `completion` runs once when the text is laid out to its end. A batch of an older
    // generation (after repaginate() or a new quickInitialLayout()) stops without completing.
    void completeLayoutAsync(std::function<void()> completion = {});
    // Until the next repaginate() or quickInitialLayout(), edits only invalidate: used while a
    // whole new text is put in, which is then laid out in one pass or progressively.
    void suspendLayout();
    // Makes sure everything up to `position` is laid out (synchronously).
    void ensureLayout(int position);

    // The page showing the character at `characterIndex` (clamped to the text); the end of the
    // text maps to the last page holding text. Only laid-out pages are answered.
    int pageIndex(int characterIndex) const;
    // The characters laid out on `page`; {0, 0} for a page that does not exist.
    TextRange characterRange(int page) const;
    // The page of the line the caret at `position` is drawn on (a caret right after a page's
    // last character belongs to that page).
    int caretPageIndex(int position) const;
    // The caret rectangle at `position` in document coordinates.
    QRectF caretRect(int position) const;

    // ---- painting -----------------------------------------------------------------------
    // Paints the text lines of `page` (selections and caret of `context` included) in document
    // coordinates; paper and decorations are the caller's.
    void drawPageText(QPainter* painter, int page, const PaintContext& context) const;

    // What views add around the pages for their scroll range: documentSize() is the size of the
    // pages times `scale` plus the extra width and height.
    void setDisplayExtent(double scale, double extraWidth, double extraHeight);

    // ---- QAbstractTextDocumentLayout ----------------------------------------------------
    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The size an inline image takes on the page: its own size (or the one the text gives it),
    // scaled down to fit the text area.
    QSizeF inlineImageSize(const QTextFormat& format) const;

signals:
    // Queued: the published page count changed.
    void pageCountChanged(int pageCount);
    // A layout request reached the end of the text.
    void layoutCompleted();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Flow {
        int page = 0;
        double y = 0;              // in the page's text area
        bool breakPending = false; // a form feed ended the last line: the next line starts a page
        bool operator==(const Flow&) const = default;
    };
    struct BlockState {
        bool broken = false; // lines made for the current text, format and width
        bool open = false;   // lines being made: the layout stopped inside the paragraph
        bool placed = false;
        Flow start;
        Flow end;
    };
    struct PageStart {
        int block = 0;
        int line = 0;
        int position = 0;
    };

    // Line breaking carried from step to step of a long paragraph.
    struct Breaking {
        QString text;
        std::optional<QTextBoundaryFinder> breaks;
        qsizetype nextBreak = 0;
    };
    // Asked before each block (`laidOutTo` its position) and, in a long paragraph, after each
    // few lines (`laidOutTo` the end of its last line): true stops the layout there.
    using Stop = std::function<bool(const QTextBlock& block, int laidOutTo)>;

    void resetAll();
    // Lays blocks out from `first` until `stop` says so or the end; answers the next block (a
    // paragraph left open by a stop inside it is the next block).
    int layoutBlocks(int first, const Stop& stop, int lastChanged);
    // Makes up to `maxLines` more lines of a long paragraph (all of a short one), going on
    // from the last one when `resume`; true when the paragraph is done.
    bool breakLines(QTextBlock& block, bool resume, int maxLines);
    // Places the lines from `fromLine` on, the paragraph's spacing after it once `finished`.
    void placeLines(QTextBlock& block, const QString& text, Flow& flow, int fromLine, bool finished);
    // The paragraph whose lines are being made, or -1.
    int openParagraph() const
    {
        return m_laidOutBlocks < int(m_blocks.size()) && m_blocks[size_t(m_laidOutBlocks)].open ? m_laidOutBlocks : -1;
    }
    // Paragraphs with lines placed, the open one included.
    int placedBlocks() const { return m_laidOutBlocks + (openParagraph() >= 0 ? 1 : 0); }
    // Where the lines made so far end in the text.
    int laidOutPosition() const;
    void closeOpenParagraph();
    double lineHeight(const QTextLine& line, const QTextBlockFormat& format) const;
    // An empty paragraph followed only by empty ones up to a paragraph that opens with a page
    // break.
    bool emptyBeforeBreak(const QTextBlock& block) const;
    void publishPageCount(int count);
    void settlePageCount();
    void runBatch(int generation);
    int pageOfY(double y) const;
    QTextBlock blockAt(int number) const { return document()->findBlockByNumber(number); }

    PageConfiguration m_configuration;
    QImage m_device; // a 72-dpi paint device: fonts are measured in points
    std::vector<BlockState> m_blocks;
    std::vector<PageStart> m_pageStarts;
    int m_laidOutBlocks = 0;
    int m_pageCount = 1;
    int m_generation = 0;
    bool m_progressivePending = false;
    bool m_performingLayout = false;
    QSizeF m_lastPageSize;
    double m_displayScale = 1;
    double m_extraWidth = 0;
    double m_extraHeight = 0;
    std::function<void()> m_completion;
    bool m_suspended = false;
    Breaking m_breaking;

    InlineImageHandler* m_imageHandler;
};

} // namespace mirefell
