#pragma once


// The paginated editor's view: the document shown as a column of real pages on a grey canvas.
// It is one text view (one caret, one selection, one undo stack, input methods and
// accessibility of a Qt text widget) over one QTextDocument that the page layout engine lays
// out page by page; paper, header, footer and page number are painted around every page.
// The layout is in points and is painted scaled by the zoom at the screen's logical resolution
// (at 100 % a point is a 72nd of an inch on screen, 4/3 of a logical pixel at 96 dpi).
//
// A text of up to 30,000 characters is paginated in the next event-loop turn; a longer one shows
// its first pages at once and is laid out completely in small batches after 0.35 s of quiet,
// which never block typing. A change of the page settings is laid out completely in the next
// turn. Every load and settings change is a new pagination run; what an older run left queued
// stops. A quarter of a second after the last edit the pages are refreshed once. Timing lines go
// to "LargeManuscriptPerformance".

#include "models/writing/PageConfiguration.h"
#include "models/writing/PageMetrics.h"
#include "views/editor/RichPasteTextView.h"

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

class QVariantAnimation;

namespace mirefell {

class PaginatedLayoutManager;

class PageContainerView : public RichPasteTextView {
    Q_OBJECT
public:
    static constexpr int loadingThreshold = 30000;
    static constexpr int fullPaginationIdleDelayMilliseconds = 350;
    static constexpr double minimumZoom = 0.5;
    static constexpr double maximumZoom = 2.0;
    static constexpr int editRefreshDebounceMilliseconds = 250;
    static constexpr double sideInset = 40;
    static constexpr int bufferPageCount = 2;
    static constexpr int scrollAnimationMilliseconds = 300;

    explicit PageContainerView(QWidget* parent = nullptr);
    ~PageContainerView() override;

    PaginatedLayoutManager* layoutManager() const { return m_layout; }

    const PageConfiguration& pageConfiguration() const;
    // A different value paginates again (a new run); an equal one does nothing.
    void setPageConfiguration(const PageConfiguration& configuration);

    int pageCount() const;
    // The page holding the caret, or the one scrolled to.
    int activePageIndex() const { return m_activePageIndex; }
    bool isLoading() const { return m_isLoading; }
    bool hasPerformedInitialLayout() const { return m_hasPerformedInitialLayout; }
    // An edit's refresh is still to come (a quarter of a second after the last edit).
    bool isEditRefreshPending() const { return m_editRefreshTimer.isActive(); }
    // Pages in and around the visible area (half-open).
    PageMetrics::Range visiblePageRange() const { return m_visiblePages; }

    // ---- zoom -----------------------------------------------------------------------------
    double zoomLevel() const { return m_zoom; }
    // Clamped to 0.5 ... 2.0; zoomChanged() reports an effective change. The zoom changes only
    // here: the zoom input, the zoom commands and Ctrl+wheel.
    void setZoomLevel(double zoom);
    void zoomIn() { setZoomLevel(std::min(m_zoom + 0.1, maximumZoom)); }
    void zoomOut() { setZoomLevel(std::max(m_zoom - 0.1, minimumZoom)); }
    void resetZoom() { setZoomLevel(1.0); }
    void fitToWidth();

    // ---- navigation -----------------------------------------------------------------------
    // Brings the range into view without changing the selection: scrolled only as far as it
    // takes to show it with 40 points of room above and below, as the caret is. Every page can
    // be shown, so the range is always jumped to: `animated` glides nowhere.
    void scrollToCharacterRange(TextRange range, bool animated = false);
    // The top of page `index` at the top of the view; pages outside the document are ignored.
    // Animated over 0.3 s, easing in and out.
    void scrollToPage(int index, bool animated);
    // Scrolls to the top of the range's page, then selects the range (brought into view if it
    // lies below what the page's top shows). A range ending past the text is ignored.
    void navigateToAndSelectRange(TextRange range);
    // The selection in whole-document positions.
    TextRange manuscriptSelection() const;

    // ---- coordinates ----------------------------------------------------------------------
    // Screen pixels per point of the page: the zoom at the screen's logical resolution.
    double displayScale() const;
    // Document points <-> viewport pixels.
    QPointF viewportPoint(const QPointF& documentPoint) const;
    QPointF documentPoint(const QPointF& viewportPoint) const;

    // RichPasteTextView hooks.
    void fillDocument(const AttributedString& text) override;
    QRect caretRect(const QTextCursor& cursor) const override;
    int positionAt(const QPoint& point) const override;
    void revealPosition(int position) override;
    void revealRange(TextRange range, bool animated) override { scrollToCharacterRange(range, animated); }
    // Whether the view is gliding to a place (scrollToPage() animated).
    bool isScrollAnimating() const;
    // Selects the word under `point` when nothing is selected, and offers "Remove Page Break"
    // beside a page break.
    QMenu* createContextMenu(const QPoint& point) override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The pages sit in the middle of the view with the floating button in their margin.
    void setTrailingInset(int) override {}

    // Whether the caret is blinking now (only with the keyboard, and not when the desktop
    // asks for a steady caret).
    bool isCaretBlinking() const { return m_caretBlink.isActive(); }

signals:
    // The half-open range of pages in and around the visible area, after every pass over them.
    void visiblePagesChanged(mirefell::PageMetrics::Range pages);
    void didScrollToPage(int page);
    void selectionDidChange(mirefell::TextRange range, int page);
    void pageCountDidChange(int pageCount);
    void loadingStateChanged(bool loading);
    // A pagination run laid the text out to its end (a load, long or short, or a settings change).
    void paginationFinished();
    void zoomChanged(double zoom);
    // The context menu's "Remove Page Break".
    void removePageBreakRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    // A pinch zooms the pages as the fingers move; when it ends the zoom takes the pinched
    // magnification (clamped), reported once, unless it ended within 0.01 of where it started.
    bool viewportEvent(QEvent* event) override;

private slots:
    void ensureDocumentRectVisible(const QRectF& rect);
    void repaintAll();
    // A repaint the text control asks for (the caret's blink, a selection's edge), given in
    // layout units: only that area, mapped to the viewport. An empty rectangle means everything.
    void repaintDocumentRect(const QRectF& rect);

private:
    double originX() const;
    void updateDisplayExtent();
    void updateVisiblePages();
    void setLoading(bool loading);
    void scheduleEditRefresh(bool charactersChanged);
    // The characters of the text in [position, position + length), clamped to the text.
    QString charactersIn(int position, int length) const;
    void performEditRefresh();
    // Up on the text's first line goes to its start, Down on its last line to its end.
    bool moveToTextEdgeFromOuterLine(bool up);
    void startPagination(bool large, const QElapsedTimer& started);
    void progressiveRepaginate(int generation, const QElapsedTimer& started);
    void onPageCountChanged(int count);
    void onCursorMoved();
    void restartCaretBlink();
    // The caret's rectangle and the pixels its drawing may reach around it.
    QRect caretRepaintRect() const;
    QMouseEvent mapped(QMouseEvent* event) const;
    void moveToDocumentEdge(bool end, bool keepAnchor);
    // Scrolls the view so that `rect` (document points) shows with 40 points of room above and
    // below, gliding there when `animated`.
    void bringDocumentRectIntoView(const QRectF& rect, bool animated);
    void glideVerticallyTo(int target);
    // Up on a page's first line, more than a character after the page's start: to the start of
    // the page's text, on the same page. False elsewhere.
    bool moveUpWithinFirstLine();
    // Shift+Up and Shift+Down: the selection's moving end goes a line up or down but stays on
    // the page the selection started on.
    void extendSelectionWithinPage(bool up);
    // The zoom at which a page with its side insets fills `viewportWidth`.
    double widthFittingZoom(int viewportWidth) const;
    // Shows the pages at `zoom`, keeping the point at the top of the view; reports nothing.
    void showZoom(double zoom);
    void pinchChanged(double magnification);
    void pinchEnded();
    // After Home: the caret at the start of a line that opens with page breaks goes past them.
    void stepOverLeadingPageBreaks(bool keepAnchor);
    // Up at the start of a page: to the end of the previous page's text. False when the caret
    // is elsewhere (the ordinary line move then runs).
    bool moveUpFromPageStart();
    int pageOfPlainCaretBelowTheFirst(const QTextCursor& c) const;
    bool moveDownFromLastLineStart();
    void stepPage(bool forward);
    int pageTextStart(int page) const;
    int pageTextEnd(int page) const;
    void placeCaretForPageStep(int position);

    PaginatedLayoutManager* m_layout;
    QWidget* m_loadingOverlay;
    int m_pageCount = 1;
    int m_activePageIndex = 0;
    bool m_isLoading = false;
    bool m_hasPerformedInitialLayout = false;
    int m_paginationGeneration = 0;
    QTimer m_fullPaginationTimer;
    QTimer m_editRefreshTimer;
    // The characters as the last change left them: a same-length change is told apart from a
    // change of formats by them.
    QString m_shownCharacters;
    // The length of the text last put in.
    int m_loadedLength = 0;
    bool m_pendingCursorVisibilityUpdate = false;
    // While set, nothing asks the view to scroll the caret into sight (a jump to a range).
    bool m_keepingScrollPosition = false;
    bool m_pendingVisibleRedraw = false;
    QVariantAnimation* m_scrollAnimation = nullptr;
    double m_zoom = 1.0;
    // The zoom a pinch under way started from, and where it has got to.
    std::optional<double> m_pinchStartZoom;
    double m_pinchMagnification = 1.0;
    PageMetrics::Range m_visiblePages{0, 1};
    QTimer m_caretBlink;

    bool m_caretOn = true;
    std::optional<TextRange> m_lastReportedSelection;
};

} // namespace mirefell
