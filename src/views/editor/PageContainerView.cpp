#include "views/editor/PageContainerView.h"

#include "theme/DocumentTypography.h"
#include "views/editor/PageTextAccessibility.h"

#include "platform/Logging.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/TextDocumentEditing.h"
#include "services/pages/PageDecorations.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/ThemeLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextDocument>
#include <QVariantAnimation>

#include <cmath>

namespace mirefell {

namespace {

// The library logs to the same category; this is the pagination's own handle on it.
MIREFELL_LOG(lcPagination, "LargeManuscriptPerformance")

QString seconds(const QElapsedTimer& timer)
{
    return elapsedSeconds(timer.nsecsElapsed() / 1e9);
}

void logLine(const QString& line)
{
    qCInfo(lcPagination).noquote() << line;
}

bool isWordCharacter(QChar c)
{
    // Letters, digits and combining marks: a decomposed accent belongs to its word.
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
}

// Shown over the pages while a long text prepares its first pages: a veil of black at 30 %
// with a box holding a spinner and "Preparing pages…".
class LoadingOverlay : public QWidget {
public:
    static constexpr QSize boxSize{180, 100};

    explicit LoadingOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("LoadingOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label = new ThemeLabel(PageContainerView::tr("Preparing pages…"), AppTheme::Colors::textSecondary,
                                 AppTheme::Typography::system(13, QFont::Medium), this);
        m_label->setObjectName(QStringLiteral("PreparingPagesLabel"));
        m_label->setAlignment(Qt::AlignCenter);
        m_spin.setInterval(80);
        connect(&m_spin, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update(spinnerRect().adjusted(-2, -2, 2, 2).toAlignedRect());
        });
        hide();
    }

    void showOver(QWidget* host)
    {
        setGeometry(host->rect());
        placeLabel();
        m_spin.start();
        show();
        raise();
    }
    void dismiss()
    {
        m_spin.stop();
        hide();
    }
    void fit(QWidget* host)
    {
        setGeometry(host->rect());
        placeLabel();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 77));
        const QRectF box = boxRect();
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(palette().color(QPalette::Window));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Twelve spokes, the leading one darkest, fading behind it as it turns.
        const QRectF spinner = spinnerRect();
        const QPointF centre = spinner.center();
        const QColor ink = palette().color(QPalette::WindowText);
        for (int i = 0; i < 12; ++i) {
            QColor c = ink;
            const int age = (m_step - i + 12) % 12;
            c.setAlphaF(1.0 - 0.85 * age / 11.0);
            p.save();
            p.translate(centre);
            p.rotate(30.0 * i);
            p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -spinner.height() / 4), QPointF(0, -spinner.height() / 2 + 1.5));
            p.restore();
        }
    }

private:
    QRect boxRect() const
    {
        return QRect(QPoint((width() - boxSize.width()) / 2, (height() - boxSize.height()) / 2), boxSize);
    }
    QRectF spinnerRect() const
    {
        const QRect box = boxRect();
        return QRectF(box.center().x() - 15.5, box.top() + 24, 32, 32);
    }
    void placeLabel()
    {
        const QRect box = boxRect();
        const int top = int(spinnerRect().bottom()) + 12;
        m_label->setGeometry(box.left() + 12, top, box.width() - 24, m_label->sizeHint().height());
    }

    ThemeLabel* m_label;
    QTimer m_spin;
    int m_step = 0;
};

} // namespace

PageContainerView::PageContainerView(QWidget* parent) : RichPasteTextView(parent)
{
    m_keepsPlaceWhenRewrapped = false; // the pages keep their width at every zoom
    PageTextAccessibility::install();
    setViewportMargins(0, 0, 0, 0);
    setLineWrapMode(QTextEdit::NoWrap);
    setAccessibleName(tr("Paginated document editor"));
    // The page the caret is on leads the description (the paged editor keeps it current).
    setAccessibleDescription(tr("Page %1 of %2").arg(1).arg(1) + QStringLiteral(". ")
                             + tr("Editable text in the paginated document editor."));
    setFrameShape(QFrame::NoFrame);
    // Pinching (a touchpad's native gesture, or a touch screen's) zooms the pages.
    viewport()->grabGesture(Qt::PinchGesture);
    m_layout = new PaginatedLayoutManager(document());
    // The empty text is laid out as the layout is installed: a host that never puts a text in
    // (a new, empty document) must not wait for a first pagination that never comes.
    m_hasPerformedInitialLayout = m_layout->isLaidOutToEnd();
    connect(m_layout, &QAbstractTextDocumentLayout::update, this, &PageContainerView::repaintAll);
    connect(m_layout, &PaginatedLayoutManager::pageCountChanged, this, &PageContainerView::onPageCountChanged);

    // The text control reports areas to show and to repaint in layout units (points); this view
    // maps them to its zoomed pixels itself.
    for (QObject* child : children()) {
        if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") != 0)
            continue;
        QObject::disconnect(child, SIGNAL(visibilityRequest(QRectF)), this, nullptr);
        connect(child, SIGNAL(visibilityRequest(QRectF)), this, SLOT(ensureDocumentRectVisible(QRectF)));
        QObject::disconnect(child, SIGNAL(updateRequest(QRectF)), this, nullptr);
        connect(child, SIGNAL(updateRequest(QRectF)), this, SLOT(repaintDocumentRect(QRectF)));
    }
    connect(this, &QTextEdit::cursorPositionChanged, this, &PageContainerView::onCursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &PageContainerView::onCursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &PageContainerView::repaintAll);

    // The blink repaints the caret alone: repainting the whole viewport drew every visible page
    // twice a second while the author only reads.
    connect(&m_caretBlink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        viewport()->update(caretRepaintRect());
    });

    m_fullPaginationTimer.setSingleShot(true);
    m_fullPaginationTimer.setInterval(fullPaginationIdleDelayMilliseconds);

    m_loadingOverlay = new LoadingOverlay(viewport());

    // One refresh a quarter of a second after the last edit: the caret brought into view after
    // edits of characters, a redraw after edits of attributes alone.
    m_editRefreshTimer.setSingleShot(true);
    m_editRefreshTimer.setInterval(editRefreshDebounceMilliseconds);
    connect(&m_editRefreshTimer, &QTimer::timeout, this, &PageContainerView::performEditRefresh);
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        // A change of formats alone reports as many characters removed as added, and so does a
        // replacement of the same length (a letter typed over a one-letter selection): the
        // characters tell them apart. Only a change that leaves them as they were is one of
        // attributes alone, which only redraws.
        const QString now = charactersIn(position, added);
        const bool charactersChanged = removed != added || now != m_shownCharacters.mid(position, removed);
        if (position <= m_shownCharacters.size())
            m_shownCharacters.replace(position, removed, now);
        else
            m_shownCharacters = charactersIn(0, document()->characterCount());
        scheduleEditRefresh(charactersChanged);
    });

    connect(&Appearance::shared(), &Appearance::appearanceChanged, this, [this] { viewport()->update(); });
    updateDisplayExtent();
}

PageContainerView::~PageContainerView() = default;

const PageConfiguration& PageContainerView::pageConfiguration() const
{
    return m_layout->pageConfiguration();
}

int PageContainerView::pageCount() const
{
    return m_pageCount;
}

// ---- coordinates -----------------------------------------------------------------------------

double PageContainerView::displayScale() const
{
    return m_zoom * DocumentTypography::screenPixelsPerPoint();
}

double PageContainerView::originX() const
{
    const double visibleWidth = viewport()->width() / displayScale();
    return std::max(sideInset, (visibleWidth - m_layout->pageWidth()) / 2);
}

QPointF PageContainerView::viewportPoint(const QPointF& documentPoint) const
{
    return QPointF((documentPoint.x() + originX()) * displayScale() - horizontalScrollBar()->value(),
                   documentPoint.y() * displayScale() - verticalScrollBar()->value());
}

QPointF PageContainerView::documentPoint(const QPointF& viewportPoint) const
{
    return QPointF((viewportPoint.x() + horizontalScrollBar()->value()) / displayScale() - originX(),
                   (viewportPoint.y() + verticalScrollBar()->value()) / displayScale());
}

void PageContainerView::updateDisplayExtent()
{
    // Room for the side insets and, below the last page, one visible height (at least 160
    // points) so that the last page can be scrolled to the top.
    const double extraWidth = 2 * sideInset * displayScale();
    const double extraHeight = std::max(160 * displayScale(), double(viewport()->height()));
    m_layout->setDisplayExtent(displayScale(), extraWidth, extraHeight);
}

QRect PageContainerView::caretRect(const QTextCursor& cursor) const
{
    const QRectF r = m_layout->caretRect(cursor.position());
    const QPointF topLeft = viewportPoint(r.topLeft());
    return QRectF(topLeft, QSizeF(std::max(1.0, r.width() * displayScale()), r.height() * displayScale())).toAlignedRect();
}

int PageContainerView::positionAt(const QPoint& point) const
{
    return m_layout->hitTest(documentPoint(point), Qt::FuzzyHit);
}

void PageContainerView::revealPosition(int position)
{
    m_layout->ensureLayout(position);
    const QRectF r = m_layout->caretRect(position);
    const QRectF visible(documentPoint(QPointF(0, 0)), documentPoint(QPointF(viewport()->width(), viewport()->height())));
    if (visible.contains(r))
        return;
    const double y = r.top() * displayScale() - viewport()->height() / 3.0;
    verticalScrollBar()->setValue(int(std::lround(y)));
}

void PageContainerView::ensureDocumentRectVisible(const QRectF& rect)
{
    if (m_keepingScrollPosition)
        return;
    bringDocumentRectIntoView(rect, false);
}

void PageContainerView::bringDocumentRectIntoView(const QRectF& rect, bool animated)
{
    // The caret with 40 points of room above and below; movements of at most a point are skipped.
    const double margin = 40 * displayScale();
    const double top = rect.top() * displayScale() - margin;
    const double bottom = rect.bottom() * displayScale() + margin;
    const int current = verticalScrollBar()->value();
    const int height = viewport()->height();
    int target = current;
    if (top < current)
        target = int(std::floor(top));
    else if (bottom > current + height)
        target = int(std::ceil(bottom - height));
    if (std::abs(target - current) > displayScale()) {
        if (animated) {
            glideVerticallyTo(std::clamp(target, 0, verticalScrollBar()->maximum()));
        } else {
            // Where the caret must be seen now, a glide still under way gives way.
            if (m_scrollAnimation)
                m_scrollAnimation->stop();
            verticalScrollBar()->setValue(target);
        }
    }
    const double left = (rect.left() + originX()) * displayScale();
    const int hCurrent = horizontalScrollBar()->value();
    if (left < hCurrent)
        horizontalScrollBar()->setValue(int(left) - 20);
    else if (left > hCurrent + viewport()->width() - 20)
        horizontalScrollBar()->setValue(int(left) - viewport()->width() + 40);
}

QVariant PageContainerView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle)
        return caretRect(textCursor());
    if (query == Qt::ImAnchorRectangle) {
        QTextCursor anchor = textCursor();
        anchor.setPosition(textCursor().anchor());
        return caretRect(anchor);
    }
    return RichPasteTextView::inputMethodQuery(query);
}

// ---- content and pagination ------------------------------------------------------------------

QString PageContainerView::charactersIn(int position, int length) const
{
    const int end = std::min(position + length, document()->characterCount() - 1);
    if (end <= position)
        return QString();
    QTextCursor c(document());
    c.setPosition(position);
    c.setPosition(end, QTextCursor::KeepAnchor);
    return c.selectedText();
}

void PageContainerView::fillDocument(const AttributedString& text)
{
    QElapsedTimer started;
    started.start();
    m_fullPaginationTimer.stop();
    m_fullPaginationTimer.disconnect();
    ++m_paginationGeneration;
    m_hasPerformedInitialLayout = false;
    const int n = text.length();
    m_loadedLength = n;
    const bool large = n > loadingThreshold;
    logLine(timingLine("pagination set-content start", {{"chars", n}, {"large", large}}));
    // A run overtaken before its first pass must not leave the loading state behind.
    setLoading(large);
    QElapsedTimer storage;
    storage.start();
    AttributedString marked = text;
    PageBreakFormatter::normalizeMarkers(marked);
    m_layout->suspendLayout();
    textbridge::fill(*document(), marked);
    logLine(timingLine("pagination text-storage-set", {{"chars", n}, {"elapsed", seconds(storage)}}));
    const int generation = m_paginationGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation, large, started] {
            if (generation != m_paginationGeneration)
                return;
            startPagination(large, started);
        },
        Qt::QueuedConnection);
}

void PageContainerView::startPagination(bool large, const QElapsedTimer& started)
{
    if (!large) {
        QElapsedTimer pagination;
        pagination.start();
        m_layout->repaginate();
        onPageCountChanged(m_layout->pageCount());
        m_hasPerformedInitialLayout = true;
        setLoading(false);
        updateVisiblePages();
        viewport()->update();
        logLine(timingLine("pagination set-content finish",
                           {{"chars", document()->characterCount() - 1},
                            {"mode", QStringLiteral("synchronous")},
                            {"pages", m_pageCount},
                            {"paginationElapsed", seconds(pagination)},
                            {"totalElapsed", seconds(started)}}));
        emit paginationFinished();
        return;
    }
    progressiveRepaginate(m_paginationGeneration, started);
}

void PageContainerView::progressiveRepaginate(int generation, const QElapsedTimer& started)
{
    QElapsedTimer run;
    run.start();
    m_layout->quickInitialLayout();
    onPageCountChanged(m_layout->pageCount());
    m_hasPerformedInitialLayout = true;
    updateVisiblePages();
    viewport()->update();
    setLoading(false);
    logLine(timingLine("pagination quick-initial-layout",
                       {{"chars", document()->characterCount() - 1}, {"pages", m_pageCount}, {"elapsed", seconds(run)}}));
    m_fullPaginationTimer.disconnect();
    // The finish line counts the text loaded, not what typing made of it since.
    const int loadedLength = m_loadedLength;
    connect(&m_fullPaginationTimer, &QTimer::timeout, this, [this, generation, run, started, loadedLength] {
        if (generation != m_paginationGeneration)
            return;
        m_layout->completeLayoutAsync([this, generation, run, started, loadedLength] {
            if (generation != m_paginationGeneration)
                return;
            onPageCountChanged(m_layout->pageCount());
            updateVisiblePages();
            viewport()->update();
            logLine(timingLine("pagination full-layout-complete", {{"chars", document()->characterCount() - 1},
                                                                    {"pages", m_pageCount},
                                                                    {"elapsed", seconds(run)}}));
            setLoading(false);
            logLine(timingLine("pagination set-content finish", {{"chars", loadedLength},
                                                                  {"mode", QStringLiteral("progressive")},
                                                                  {"pages", m_pageCount},
                                                                  {"elapsed", seconds(started)}}));
            emit paginationFinished();
        });
    });
    m_fullPaginationTimer.start();
}

void PageContainerView::setPageConfiguration(const PageConfiguration& configuration)
{
    if (configuration == m_layout->pageConfiguration())
        return;
    m_fullPaginationTimer.stop();
    m_fullPaginationTimer.disconnect();
    ++m_paginationGeneration;
    m_hasPerformedInitialLayout = false;
    m_layout->suspendLayout();
    m_layout->setPageConfiguration(configuration);
    updateDisplayExtent();
    // The whole text on the new pages, in one pass on the next turn, whatever its length. A run
    // that follows does its own pass; this one still lays out what it finds.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layout->repaginate();
            onPageCountChanged(m_layout->pageCount());
            updateVisiblePages();
            viewport()->update();
            m_hasPerformedInitialLayout = true;
            // A long load this change overtook never reaches the end of its loading.
            setLoading(false);
            emit paginationFinished();
        },
        Qt::QueuedConnection);
}

void PageContainerView::onPageCountChanged(int count)
{
    const int actual = m_layout->pageCount();
    (void)count;
    if (actual == m_pageCount)
        return;
    logLine(timingLine("pagination page-count", {{"old", m_pageCount}, {"new", actual}}));
    m_pageCount = actual;
    updateVisiblePages();
    viewport()->update();
    emit pageCountDidChange(actual);
}

void PageContainerView::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit loadingStateChanged(loading);
    auto* overlay = static_cast<LoadingOverlay*>(m_loadingOverlay);
    if (loading)
        overlay->showOver(viewport());
    else
        overlay->dismiss();
}

// ---- zoom ------------------------------------------------------------------------------------

void PageContainerView::setZoomLevel(double zoom)
{
    zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    // A pinch under way shows its own magnification; the zoom set now is where it starts from.
    if (m_pinchStartZoom)
        m_pinchStartZoom = zoom;
    if (zoom == m_zoom)
        return;
    showZoom(zoom);
    emit zoomChanged(m_zoom);
}

void PageContainerView::showZoom(double zoom)
{
    // Keep the document point at the top of the view where it is.
    const QPointF anchor = documentPoint(QPointF(0, 0));
    m_zoom = zoom;
    updateDisplayExtent();
    verticalScrollBar()->setValue(int(std::lround(anchor.y() * displayScale())));
    updateVisiblePages();
    viewport()->update();
}

void PageContainerView::pinchChanged(double magnification)
{
    if (!m_pinchStartZoom)
        m_pinchStartZoom = m_zoom;
    m_pinchMagnification = std::clamp(magnification, minimumZoom, maximumZoom);
    // The pages follow the fingers; the zoom is taken once the pinch ends.
    showZoom(m_pinchMagnification);
}

void PageContainerView::pinchEnded()
{
    if (!m_pinchStartZoom)
        return;
    const double start = *std::exchange(m_pinchStartZoom, std::nullopt);
    const double magnification = m_pinchMagnification;
    const double clamped = std::clamp(magnification, minimumZoom, maximumZoom);
    if (std::abs(magnification - start) > 0.01 && clamped != start) {
        showZoom(clamped);
        emit zoomChanged(m_zoom);
    } else {
        showZoom(start);
    }
    // In every case the pages are centred again and the ones in view refreshed.
    updateDisplayExtent();
    updateVisiblePages();
    viewport()->update();
}

bool PageContainerView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinchStartZoom = m_zoom;
            m_pinchMagnification = m_zoom;
            return true;
        case Qt::ZoomNativeGesture:
            // Each step multiplies the magnification by 1 + its value.
            pinchChanged((m_pinchStartZoom ? m_pinchMagnification : m_zoom) * (1.0 + gesture->value()));
            return true;
        case Qt::EndNativeGesture:
            pinchEnded();
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted || !m_pinchStartZoom)
                m_pinchStartZoom = m_zoom;
            pinchChanged(*m_pinchStartZoom * pinch->totalScaleFactor());
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                pinchEnded();
            gestures->accept(pinch);
            return true;
        }
    }
    return RichPasteTextView::viewportEvent(event);
}

double PageContainerView::widthFittingZoom(int viewportWidth) const
{
    return std::max(0, viewportWidth) / ((m_layout->pageWidth() + 2 * sideInset) * DocumentTypography::screenPixelsPerPoint());
}

void PageContainerView::fitToWidth()
{
    setZoomLevel(widthFittingZoom(viewport()->width()));
    horizontalScrollBar()->setValue(0);
}

// ---- visible pages and navigation ------------------------------------------------------------

void PageContainerView::updateVisiblePages()
{
    const PageMetrics metrics(pageConfiguration());
    const QPointF top = documentPoint(QPointF(0, 0));
    const QPointF bottom = documentPoint(QPointF(0, viewport()->height()));
    const int first = int(metrics.pageIndex(top.y()));
    const int last = int(metrics.pageIndex(bottom.y()));
    const int start = std::max(0, first - bufferPageCount);
    const int end = std::min(last + bufferPageCount + 1, m_pageCount);
    const PageMetrics::Range range = start < end ? PageMetrics::Range{start, end} : PageMetrics::Range{0, 0};
    m_visiblePages = range;
    emit visiblePagesChanged(range);
}

void PageContainerView::scrollToPage(int index, bool animated)
{
    if (index < 0 || index >= m_pageCount)
        return;
    const int target = std::min(verticalScrollBar()->maximum(), int(std::lround(m_layout->pageTop(index) * displayScale())));
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (!animated) {
        verticalScrollBar()->setValue(target);
        return;
    }
    glideVerticallyTo(target);
}

bool PageContainerView::isScrollAnimating() const
{
    return m_scrollAnimation && m_scrollAnimation->state() == QAbstractAnimation::Running;
}

void PageContainerView::glideVerticallyTo(int target)
{
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (!m_scrollAnimation) {
        m_scrollAnimation = new QVariantAnimation(this);
        m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
    }
    m_scrollAnimation->setDuration(scrollAnimationMilliseconds);
    m_scrollAnimation->setStartValue(verticalScrollBar()->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void PageContainerView::navigateToAndSelectRange(TextRange range)
{
    const int length = document()->characterCount() - 1;
    if (range.location < 0 || range.length < 0 || range.end() > length)
        return;
    m_layout->ensureLayout(std::min(length, range.end()));
    const int page = m_layout->pageIndex(range.location);
    scrollToPage(page, false);
    // The page stays shown from its top: a selection with a length does not pull the view down
    // to its end, however low on the page it lies. A caret is brought into view as ever.
    QTextCursor c(document());
    c.setPosition(range.location);
    c.setPosition(range.end(), QTextCursor::KeepAnchor);
    {
        const QScopedValueRollback keepPageTop(m_keepingScrollPosition, range.length > 0);
        setTextCursor(c);
    }
    // Where the page is taller than the view, its top alone may leave the range out of sight
    // (a heading low on the page, a match near its foot): then the range's first line is
    // brought in as well.
    const QRectF start = m_layout->caretRect(range.location);
    const double scale = displayScale();
    const double current = verticalScrollBar()->value();
    if (start.top() * scale < current || start.bottom() * scale > current + viewport()->height())
        bringDocumentRectIntoView(start, false);
    m_activePageIndex = page;
    viewport()->update();
}

void PageContainerView::scrollToCharacterRange(TextRange range, bool animated)
{
    const int length = document()->characterCount() - 1;
    if (range.location < 0 || range.location > length)
        return;
    m_layout->ensureLayout(std::min(length, range.end()));
    (void)animated;
    QRectF r = m_layout->caretRect(range.location);
    r |= m_layout->caretRect(std::min(length, range.end()));
    bringDocumentRectIntoView(r, false);
}

TextRange PageContainerView::manuscriptSelection() const
{
    const QTextCursor c = textCursor();
    return TextRange{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void PageContainerView::onCursorMoved()
{
    restartCaretBlink();
    const TextRange selection = manuscriptSelection();
    const int page = m_layout->caretPageIndex(textCursor().position());
    if (page != m_activePageIndex)
        m_activePageIndex = page;
    if (m_lastReportedSelection && *m_lastReportedSelection == selection)
        return;
    m_lastReportedSelection = selection;
    emit selectionDidChange(selection, page);
}

void PageContainerView::moveToDocumentEdge(bool end, bool keepAnchor)
{
    // Ctrl+Home and Ctrl+End reach the start and the end of the whole text, as in the continuous
    // editor: text meant for the end of the book must never land inside an earlier page.
    QTextCursor c = textCursor();
    if (!c.hasSelection() && c.position() > 0)
        emit caretLeaving(c.position());
    c.movePosition(end ? QTextCursor::End : QTextCursor::Start, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
    revealPosition(c.position());
}

int PageContainerView::pageTextStart(int page) const
{
    // A page's text starts after the page breaks that push its first line onto it.
    const QString all = document()->toPlainText();
    int at = m_layout->characterRange(page).location;
    while (at < all.size() && all.at(at) == QChar(0x000C))
        ++at;
    return at;
}

int PageContainerView::pageTextEnd(int page) const
{
    // Where the author left off on a page: after its last character, trailing breaks and spaces
    // left out.
    const QString all = document()->toPlainText();
    const TextRange range = m_layout->characterRange(page);
    int end = std::min<int>(range.location + range.length, int(all.size()));
    const auto isBreak = [](QChar ch) {
        return ch == u'\n' || ch == QChar::ParagraphSeparator || ch == QChar(0x000C) || ch == u' ';
    };
    while (end > range.location && isBreak(all.at(end - 1)))
        --end;
    return end;
}

void PageContainerView::placeCaretForPageStep(int position)
{
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(c);
    revealPosition(c.position());
}

int PageContainerView::pageOfPlainCaretBelowTheFirst(const QTextCursor& c) const
{
    // Up's own page moves are for a caret alone (a selection extends by its own rule) on a page
    // after the first; 0 otherwise.
    return c.hasSelection() ? 0 : std::max(0, m_layout->caretPageIndex(c.position()));
}

bool PageContainerView::moveUpFromPageStart()
{
    // At the very start of a page (page breaks before its first line included), Up goes to the
    // end of the previous page's text: the line above is on another page, and its start is not
    // where the author left off.
    const QTextCursor c = textCursor();
    const int page = pageOfPlainCaretBelowTheFirst(c);
    if (page <= 0)
        return false;
    if (c.position() < m_layout->characterRange(page).location || c.position() > pageTextStart(page))
        return false;
    emit caretLeaving(c.position());
    placeCaretForPageStep(pageTextEnd(page - 1));
    return true;
}

bool PageContainerView::moveUpWithinFirstLine()
{
    // Further into a page's first line than its first character, Up stays on the page: the
    // caret goes to the start of the page's text, and only the next Up leaves for the page
    // before (one character in, the line move itself goes up there, keeping the column).
    const QTextCursor c = textCursor();
    const int page = pageOfPlainCaretBelowTheFirst(c);
    if (page <= 0)
        return false;
    const int start = pageTextStart(page);
    if (c.position() <= start + 1)
        return false;
    const QTextBlock block = c.block();
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(c.position() - block.position()) : QTextLine();
    if (!line.isValid() || block.position() + line.textStart() > start)
        return false;
    emit caretLeaving(c.position());
    placeCaretForPageStep(start);
    return true;
}

void PageContainerView::extendSelectionWithinPage(bool up)
{
    // The line move of the text, held to the page the selection was started on: from its first
    // line Shift+Up reaches the start of the page's text, from its last line Shift+Down the end
    // of it (after its last character: a wrapped line's space there would put the end on the
    // next page's first line).
    QTextCursor c = textCursor();
    if (!c.hasSelection() && c.position() > 0)
        emit caretLeaving(c.position());
    const int length = document()->characterCount() - 1;
    const int pages = std::max(1, m_layout->pageCount());
    const int anchor = c.anchor();
    const int page = std::clamp(m_layout->caretPageIndex(anchor), 0, pages - 1);
    const int low = std::min(anchor, page == 0 ? 0 : pageTextStart(page));
    const int high = std::max(anchor, page + 1 >= pages ? length : pageTextEnd(page));
    QTextCursor moved = c;
    const bool went = moved.movePosition(up ? QTextCursor::Up : QTextCursor::Down, QTextCursor::KeepAnchor);
    const int target = std::clamp(went ? moved.position() : (up ? low : high), low, high);
    if (went && target == moved.position())
        c = moved; // keeps the column for the next line
    else
        c.setPosition(target, QTextCursor::KeepAnchor);
    setTextCursor(c);
    m_layout->ensureLayout(c.position());
    ensureDocumentRectVisible(m_layout->caretRect(c.position()));
}

bool PageContainerView::moveDownFromLastLineStart()
{
    // At the start of a page's last line, Down goes to the start of the next page: the column of
    // a line start (an indented first line, say) would land inside the next page's first word.
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return false;
    const int page = m_layout->caretPageIndex(c.position());
    if (page < 0 || page + 1 >= m_layout->pageCount())
        return false;
    const QTextBlock block = c.block();
    const QTextLayout* layout = block.layout();
    const int at = c.position() - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(at) : QTextLine();
    if (!line.isValid() || line.textStart() != at)
        return false;
    int nextLine = -1;
    if (line.lineNumber() + 1 < layout->lineCount())
        nextLine = block.position() + layout->lineAt(line.lineNumber() + 1).textStart();
    else if (block.next().isValid())
        nextLine = block.next().position();
    if (nextLine < 0 || m_layout->caretPageIndex(nextLine) <= page)
        return false;
    emit caretLeaving(c.position());
    placeCaretForPageStep(pageTextStart(page + 1));
    return true;
}

void PageContainerView::stepPage(bool forward)
{
    // Ctrl+Up and Ctrl+Down step one page: back to where the previous page's text ends, on to
    // where the next page's text starts; only from the first page does Ctrl+Up reach the start
    // of the text, and only from the last page does Ctrl+Down reach its end.
    const QTextCursor c = textCursor();
    const int from = c.position();
    if (!c.hasSelection() && from > 0)
        emit caretLeaving(from);
    const int page = m_layout->caretPageIndex(c.hasSelection() ? (forward ? c.selectionEnd() : c.selectionStart()) : from);
    if (forward)
        placeCaretForPageStep(page + 1 < m_layout->pageCount() ? pageTextStart(page + 1) : document()->characterCount() - 1);
    else
        placeCaretForPageStep(page > 0 ? pageTextEnd(page - 1) : 0);
}

void PageContainerView::stepOverLeadingPageBreaks(bool keepAnchor)
{
    // A paragraph that opens with page breaks shows its first line on the page after them; the
    // start of that line is after the breaks. Before them the caret stands on the page before,
    // and what is typed there lands on that page.
    QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    const QString text = block.text();
    int at = c.position() - block.position();
    const QTextLine line = block.layout() ? block.layout()->lineForTextPosition(at) : QTextLine();
    if (!line.isValid() || line.textStart() != at)
        return;
    const int lineEnd = line.textStart() + line.textLength();
    while (at < lineEnd && at < text.size() && text.at(at) == QChar(0x000C))
        ++at;
    if (at == c.position() - block.position())
        return;
    c.setPosition(block.position() + at, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
}

// ---- events ----------------------------------------------------------------------------------

void PageContainerView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        moveToDocumentEdge(event->key() == Qt::Key_End, event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        zoomIn();
        event->accept();
        return;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Minus) {
        zoomOut();
        event->accept();
        return;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_0) {
        resetZoom();
        event->accept();
        return;
    }
    if (mods == Qt::ControlModifier && !(event->modifiers() & Qt::ShiftModifier)
        && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        stepPage(event->key() == Qt::Key_Down);
        event->accept();
        return;
    }
    if (!mods && (event->modifiers() & Qt::ShiftModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        extendSelectionWithinPage(event->key() == Qt::Key_Up);
        event->accept();
        return;
    }
    if (!mods && !(event->modifiers() & Qt::ShiftModifier) && event->key() == Qt::Key_Up
        && (moveUpFromPageStart() || moveUpWithinFirstLine())) {
        event->accept();
        return;
    }
    if (!mods && !(event->modifiers() & Qt::ShiftModifier) && event->key() == Qt::Key_Down && moveDownFromLastLineStart()) {
        event->accept();
        return;
    }
    if (!mods && !(event->modifiers() & Qt::ShiftModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        && moveToTextEdgeFromOuterLine(event->key() == Qt::Key_Up)) {
        event->accept();
        return;
    }
    if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::SelectStartOfLine) {
        RichPasteTextView::keyPressEvent(event);
        stepOverLeadingPageBreaks(event == QKeySequence::SelectStartOfLine);
        return;
    }
    if (isReadOnly() && !mods && event->key() == Qt::Key_Space) {
        // A read-only text edit pages down on Space. On these pages that reads as typing that
        // throws the page out of sight (no document is open, so nothing is typed): stay put.
        event->accept();
        return;
    }
    RichPasteTextView::keyPressEvent(event);
}

QMouseEvent PageContainerView::mapped(QMouseEvent* event) const
{
    // The text control adds the scroll offsets to the position it is given; what it must see is
    // the point in layout units.
    const QPointF point = documentPoint(event->position())
        - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QMouseEvent(event->type(), point, event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers(), event->pointingDevice());
}

void PageContainerView::mousePressEvent(QMouseEvent* event)
{
    QMouseEvent e = mapped(event);
    RichPasteTextView::mousePressEvent(&e);
    event->setAccepted(e.isAccepted());
}

void PageContainerView::mouseMoveEvent(QMouseEvent* event)
{
    QMouseEvent e = mapped(event);
    RichPasteTextView::mouseMoveEvent(&e);
    event->setAccepted(e.isAccepted());
}

void PageContainerView::mouseReleaseEvent(QMouseEvent* event)
{
    QMouseEvent e = mapped(event);
    RichPasteTextView::mouseReleaseEvent(&e);
    event->setAccepted(e.isAccepted());
}

void PageContainerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMouseEvent e = mapped(event);
    RichPasteTextView::mouseDoubleClickEvent(&e);
    event->setAccepted(e.isAccepted());
}

void PageContainerView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createContextMenu(event->pos()));
    menu->exec(event->globalPos());
}

QMenu* PageContainerView::createContextMenu(const QPoint& point)
{
    QTextCursor c = textCursor();
    if (!c.hasSelection() && !document()->isEmpty()) {
        // A right-click on a word selects it, so the menu applies to that word.
        const int length = document()->characterCount() - 1;
        const int index = std::min(positionAt(point), length - 1);
        const QString text = document()->toRawText();
        if (index >= 0 && index < text.size() && isWordCharacter(text.at(index))) {
            int from = index;
            int to = index + 1;
            while (from > 0 && isWordCharacter(text.at(from - 1)))
                --from;
            while (to < text.size() && isWordCharacter(text.at(to)))
                ++to;
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            setTextCursor(c);
        }
    }
    QMenu* menu = createStandardContextMenu(point);
    const QTextCursor now = textCursor();
    const int from = now.selectionStart();
    const int window = std::max(0, from - 2);
    const AttributedString around =
        TextDocumentEditing::fragment(*document(), window, std::min(document()->characterCount() - 1, now.selectionEnd() + 2));
    if (!isReadOnly()
        && PageBreakFormatter::removalEdit(around, TextRange{from - window, now.selectionEnd() - from})) {
        menu->addSeparator();
        QAction* remove = menu->addAction(tr("Remove Page Break"));
        remove->setObjectName(QStringLiteral("removePageBreakAction"));
        connect(remove, &QAction::triggered, this, &PageContainerView::removePageBreakRequested);
    }
    return menu;
}

void PageContainerView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            zoomIn();
        else if (delta < 0)
            zoomOut();
        event->accept();
        return;
    }
    RichPasteTextView::wheelEvent(event);
}

void PageContainerView::resizeEvent(QResizeEvent* event)
{
    RichPasteTextView::resizeEvent(event);
    updateDisplayExtent();
    static_cast<LoadingOverlay*>(m_loadingOverlay)->fit(viewport());
    updateVisiblePages();
}

void PageContainerView::scrollContentsBy(int dx, int dy)
{
    RichPasteTextView::scrollContentsBy(dx, dy);
    updateVisiblePages();
    // The page under the middle of the view is the one scrolled to, with the caret in the text
    // or not.
    const PageMetrics metrics(pageConfiguration());
    const double middleY = documentPoint(QPointF(0, viewport()->height() / 2.0)).y();
    const int middle = std::clamp(int(metrics.pageIndex(middleY)), 0, std::max(0, m_pageCount - 1));
    if (middle != m_activePageIndex) {
        m_activePageIndex = middle;
        emit didScrollToPage(middle);
    }
    viewport()->update();
}

void PageContainerView::scheduleEditRefresh(bool charactersChanged)
{
    if (charactersChanged)
        m_pendingCursorVisibilityUpdate = true;
    else
        m_pendingVisibleRedraw = true;
    m_editRefreshTimer.start();
}

void PageContainerView::performEditRefresh()
{
    updateDisplayExtent();
    updateVisiblePages();
    if (std::exchange(m_pendingVisibleRedraw, false))
        viewport()->update();
    // The caret is brought into view only where it is: in this view, with the keyboard.
    if (std::exchange(m_pendingCursorVisibilityUpdate, false) && hasFocus()) {
        const int position = textCursor().position();
        m_layout->ensureLayout(position);
        ensureDocumentRectVisible(m_layout->caretRect(position));
    }
}

bool PageContainerView::moveToTextEdgeFromOuterLine(bool up)
{
    // On the first line of the first page Up goes to the start of the text, and on the last line
    // of the last page Down goes to its end, where the line move alone would stay put.
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return false;
    const QTextBlock block = c.block();
    if (!block.isValid() || (up ? block.previous().isValid() : block.next().isValid()))
        return false;
    const QTextLayout* layout = block.layout();
    const int at = c.position() - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(at) : QTextLine();
    if (!line.isValid())
        return false;
    if (up ? line.lineNumber() != 0 : line.lineNumber() != layout->lineCount() - 1)
        return false;
    const int target = up ? 0 : document()->characterCount() - 1;
    if (target == c.position())
        return false;
    if (c.position() > 0)
        emit caretLeaving(c.position());
    c.setPosition(target);
    setTextCursor(c);
    return true;
}

void PageContainerView::focusInEvent(QFocusEvent* event)
{
    RichPasteTextView::focusInEvent(event);
    restartCaretBlink();
}

void PageContainerView::focusOutEvent(QFocusEvent* event)
{
    RichPasteTextView::focusOutEvent(event);
    m_caretBlink.stop();
    viewport()->update();
}

bool PageContainerView::event(QEvent* event)
{
    return RichPasteTextView::event(event);
}

void PageContainerView::restartCaretBlink()
{
    m_caretOn = true;
    // A flash time of 0 is the desktop's "do not blink": the caret stays lit.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0) {
        m_caretBlink.setInterval(std::max(200, flashTime / 2));
        m_caretBlink.start();
    } else {
        m_caretBlink.stop();
    }
    viewport()->update();
}

void PageContainerView::repaintAll()
{
    viewport()->update();
}

QRect PageContainerView::caretRepaintRect() const
{
    // The layout draws the caret cursorWidth() layout units wide from its left edge.
    const int margin = int(std::ceil(std::max(1, cursorWidth()) * displayScale())) + 2;
    return caretRect(textCursor()).adjusted(-margin, -2, margin, 2);
}

void PageContainerView::repaintDocumentRect(const QRectF& rect)
{
    if (rect.isEmpty()) {
        repaintAll();
        return;
    }
    // The control's own blink asks for the caret's line with room for direction marks this view
    // never draws: the caret's rectangle is all that changes.
    const QRectF caret = m_layout->caretRect(textCursor().position());
    if (!textCursor().hasSelection() && qFuzzyCompare(rect.top(), caret.top())
        && qFuzzyCompare(rect.bottom(), caret.bottom()) && rect.left() <= caret.left() && caret.left() <= rect.right()) {
        viewport()->update(caretRepaintRect());
        return;
    }
    const int margin = int(std::ceil(std::max(1, cursorWidth()) * displayScale())) + 2;
    const QRectF mapped = QRectF(viewportPoint(rect.topLeft()), viewportPoint(rect.bottomRight()))
                              .adjusted(-margin, -margin, margin, margin)
                              .intersected(QRectF(viewport()->rect()));
    if (!mapped.isEmpty())
        viewport()->update(mapped.toAlignedRect());
}

namespace {

// A shadow of black at 15 % under the page, 2 points down, blurred over 8 points: rings one
// point apart, each adding the same faint black, so the shade fades out towards its edge.
void paintPageShadow(QPainter& painter, const QRectF& paper)
{
    constexpr int blur = 8;
    const double ring = 1 - std::pow(1 - 0.15, 1.0 / blur);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, ring));
    const QRectF shadow = paper.translated(0, 2);
    for (int k = blur; k >= 1; --k) {
        const double grow = k - 0.5;
        painter.drawRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), grow, grow);
    }
    painter.restore();
}

} // namespace

void PageContainerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const bool dark = Appearance::isDark();
    painter.fillRect(event->rect(), QColor::fromRgbF(dark ? 0.15 : 0.85, dark ? 0.15 : 0.85, dark ? 0.15 : 0.85));

    const QRectF visible(documentPoint(event->rect().topLeft()), documentPoint(event->rect().bottomRight() + QPoint(1, 1)));
    const PageMetrics metrics(pageConfiguration());
    const int first = std::max(0, int(metrics.pageIndex(visible.top())));
    const int last = std::min(m_pageCount - 1, int(metrics.pageIndex(visible.bottom())));

    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.scale(displayScale(), displayScale());
    painter.translate(originX(), 0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QPalette pal = palette();
    PageDecorations::Style style;
    style.paper = pal.color(QPalette::Base);
    // Page number and header in the secondary label colour of the paper they sit on, the edge
    // in its separator colour.
    const bool darkPaper = style.paper.lightnessF() < 0.5;
    style.decoration = darkPaper ? QColor::fromRgbF(1, 1, 1, 0.55) : QColor::fromRgbF(0, 0, 0, 0.5);
    const QColor separator = darkPaper ? QColor::fromRgbF(1, 1, 1, 0.1) : QColor::fromRgbF(0, 0, 0, 0.1);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = pal;
    context.clip = visible;
    const QTextCursor cursor = textCursor();
    const bool showCaret = hasFocus() && m_caretOn && cursorWidth() > 0
        && (textInteractionFlags() & Qt::TextEditable);
    context.cursorPosition = showCaret ? cursor.position() : -1;
    for (const QTextEdit::ExtraSelection& extra : extraSelections()) {
        QAbstractTextDocumentLayout::Selection s;
        s.cursor = extra.cursor;
        s.format = extra.format;
        context.selections.append(s);
    }
    if (cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection s;
        s.cursor = cursor;
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        s.format.setBackground(pal.brush(group, QPalette::Highlight));
        s.format.setForeground(pal.brush(group, QPalette::HighlightedText));
        context.selections.append(s);
    }
    m_layout->setProperty("cursorWidth", cursorWidth());

    const int pages = std::max(1, m_pageCount);
    for (int page = first; page <= last; ++page) {
        const QRectF paper = m_layout->pageRect(page);
        paintPageShadow(painter, paper);
        PageDecorations::paint(painter, pageConfiguration(), page, pages, paper.topLeft(), style);
        painter.setPen(QPen(separator, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(paper);
        m_layout->drawPageText(&painter, page, context);
    }
}

} // namespace mirefell
