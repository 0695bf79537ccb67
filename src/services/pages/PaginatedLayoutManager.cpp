#include "services/pages/PaginatedLayoutManager.h"

#include "services/editor/FormatterEdit.h"
#include "services/editor/PageBreakFormatter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

// Qt's measure of the screen's resolution, the one it scales tab stops by (exported by Qt Gui).
Q_GUI_EXPORT int qt_defaultDpiY();

namespace mirefell {

namespace {

constexpr char16_t formFeed = 0x000C;
// The layout device's resolution: at 72 dots per inch, layout units are points.
constexpr double layoutDotsPerInch = 72;
// How many empty paragraphs before a page break are looked through (see emptyBeforeBreak).
constexpr int emptyRunLookahead = 200;
// Paragraphs at least this long keep their shaped text between layout and drawing.
constexpr int longParagraphCharacters = 10000;
// A text area smaller than this (in either direction) would leave no room for a line; the
// engine never lays out into less, whatever the configuration says.
constexpr double minimumTextAreaSide = 36;
// A line that starts this many characters or more before the next line-break opportunity
// cannot end at one: Qt would break it anywhere, but only after measuring the whole unbroken
// run first, for every line of it (a megabyte of encoded text without a blank took minutes).
// Such a line is laid out breaking anywhere straight away, which ends it where Qt would.
constexpr int unbreakableRunCharacters = 2000;
// Lines broken at a time in a long paragraph when the layout may stop inside it.
constexpr int linesPerStep = 50;

// The characters of a paragraph its lines hold so far.
int laidOutLength(const QTextLayout* layout)
{
    const int lines = layout->lineCount();
    if (lines == 0)
        return 0;
    const QTextLine last = layout->lineAt(lines - 1);
    return last.textStart() + last.textLength();
}

// Lays `line` out to end just after the character `last` (with the blanks Qt keeps beside it
// as trailing white space, up to `runEnd`). QTextLine::setNumColumns counts glyphs, not
// characters: a ligature (fi, fl, ff, ffi, ffl) is one glyph for several characters, and some
// scripts shape one character into several glyphs. The character count is right for most text;
// otherwise the fewest glyphs that reach past `last` are searched for. False when no count
// reaches it.
bool layOutThroughCharacter(QTextLine& line, int last, qsizetype runEnd, double width, int textLength)
{
    const int start = line.textStart();
    const auto endFor = [&](int columns) {
        line.setNumColumns(columns, width);
        return line.textStart() + line.textLength();
    };
    int columns = last - start + 1;
    int end = endFor(columns);
    if (end > last && end <= runEnd)
        return true;
    // endFor only grows with the count: `low` stays short of `last`, `high` reaches past it.
    int low = 0;
    int high = columns;
    if (end <= last) {
        const int most = 4 * (textLength - start) + 8;
        low = columns;
        do {
            if (high >= most)
                return false;
            low = high;
            high = std::min(most, high * 2);
        } while (endFor(high) <= last);
    }
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (endFor(middle) > last)
            high = middle;
        else
            low = middle;
    }
    end = endFor(high);
    return end > last && end <= runEnd;
}

// A paragraph's tab stops (in points from the text area's leading edge) as Qt is to take them
// for a paragraph whose first line starts `firstLineLeft` points in. Qt measures a stop from the
// start of the line that holds the tab, with one set of stops for all the paragraph's lines:
// they are moved to the first line's start, where the tabs of a list's numbers and of most
// other paragraphs are (the lines after it, set in further or less by a first-line or hanging
// indent, have theirs off by that indent). Qt also scales a stop by the layout device's
// resolution over the screen's (a stop is meant in screen pixels), while this layout's units
// are already points.
QList<QTextOption::Tab> layoutTabs(QList<QTextOption::Tab> stops, double firstLineLeft)
{
    const double scale = qt_defaultDpiY() / layoutDotsPerInch;
    for (QTextOption::Tab& stop : stops)
        stop.position = (stop.position - firstLineLeft) * scale;
    return stops;
}

} // namespace

PaginatedLayoutManager::PaginatedLayoutManager(QTextDocument* document, const PageConfiguration& configuration)
    : QAbstractTextDocumentLayout(document), m_configuration(configuration), m_device(1, 1, QImage::Format_ARGB32)
{
    // 72 dots per inch: a 12-point font is 12 units high, so layout units are points.
    const int dotsPerMeter = qRound(layoutDotsPerInch / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
    setPaintDevice(&m_device);
    // Text without a font of its own is laid out at a document's body size, the same for the
    // editor's pages and for the PDF painted from them.
    QFont body = QGuiApplication::font();
    body.setPointSizeF(systemFontPointSize());
    document->setDefaultFont(body);
    m_lastPageSize = document->pageSize();
    m_imageHandler = new InlineImageHandler(this);
    registerHandler(QTextFormat::ImageObject, m_imageHandler);
    document->setDocumentLayout(this);
}

PaginatedLayoutManager::~PaginatedLayoutManager() = default;

// ---- geometry --------------------------------------------------------------------------------

double PaginatedLayoutManager::pageWidth() const
{
    return m_configuration.effectivePageSize().width();
}

double PaginatedLayoutManager::pageHeight() const
{
    return m_configuration.effectivePageSize().height();
}

QRectF PaginatedLayoutManager::pageRect(int page) const
{
    return QRectF(0, pageTop(page), pageWidth(), pageHeight());
}

QRectF PaginatedLayoutManager::textAreaRect(int page) const
{
    const QPointF origin = m_configuration.textAreaOrigin();
    const double width = std::max(minimumTextAreaSide, m_configuration.textAreaWidth());
    const double height = std::max(minimumTextAreaSide, m_configuration.textAreaHeight());
    return QRectF(origin.x(), pageTop(page) + origin.y(), width, height);
}

double PaginatedLayoutManager::totalDocumentHeight(int pages) const
{
    if (pages <= 0)
        return pageHeight();
    return pages * pageHeight() + (pages - 1) * interPageSpacing;
}

int PaginatedLayoutManager::pageOfY(double y) const
{
    if (!(y > 0))
        return 0;
    return int(y / (pageHeight() + interPageSpacing));
}

void PaginatedLayoutManager::setDisplayExtent(double scale, double extraWidth, double extraHeight)
{
    if (scale == m_displayScale && extraWidth == m_extraWidth && extraHeight == m_extraHeight)
        return;
    m_displayScale = scale;
    m_extraWidth = extraWidth;
    m_extraHeight = extraHeight;
    emit documentSizeChanged(documentSize());
}

QSizeF PaginatedLayoutManager::documentSize() const
{
    return QSizeF(pageWidth() * m_displayScale + m_extraWidth,
                  totalDocumentHeight(m_pageCount) * m_displayScale + m_extraHeight);
}

QRectF PaginatedLayoutManager::frameBoundingRect(QTextFrame*) const
{
    return QRectF(0, 0, pageWidth(), totalDocumentHeight(m_pageCount));
}

// ---- inline images ---------------------------------------------------------------------------

namespace {

// Room kept below an image that fills a whole text area, for the descent of its line.
constexpr double imageLineAllowance = 24;

} // namespace

InlineImageHandler::InlineImageHandler(PaginatedLayoutManager* layout) : QObject(layout), m_layout(layout)
{
}

QImage InlineImageHandler::image(const QTextFormat& format) const
{
    const QString name = format.toImageFormat().name();
    if (auto it = m_images.constFind(name); it != m_images.cend())
        return *it;
    QImage decoded;
    const QVariant resource = m_layout->document()->resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.typeId() == QMetaType::QImage)
        decoded = resource.value<QImage>();
    else if (resource.typeId() == QMetaType::QByteArray)
        decoded = QImage::fromData(resource.toByteArray());
    m_images.insert(name, decoded);
    return decoded;
}

QSizeF InlineImageHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    return m_layout->inlineImageSize(format);
}

void InlineImageHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                                      const QTextFormat& format)
{
    const QImage picture = image(format);
    if (picture.isNull()) {
        painter->save();
        painter->setPen(QPen(QColor(128, 128, 128), 0.5));
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, picture);
    painter->restore();
}

QSizeF PaginatedLayoutManager::inlineImageSize(const QTextFormat& format) const
{
    const QTextImageFormat imageFormat = format.toImageFormat();
    QSizeF size(imageFormat.width(), imageFormat.height());
    if (!(size.width() > 0) || !(size.height() > 0)) {
        const QImage picture = m_imageHandler->image(format);
        if (picture.isNull())
            return QSizeF(16, 16);
        const QSizeF natural = picture.size();
        if (size.width() > 0)
            size.setHeight(natural.height() * size.width() / natural.width());
        else if (size.height() > 0)
            size.setWidth(natural.width() * size.height() / natural.height());
        else
            size = natural; // one pixel per point
    }
    const double width = std::max(minimumTextAreaSide, m_configuration.textAreaWidth());
    const double height = std::max(minimumTextAreaSide, m_configuration.textAreaHeight() - imageLineAllowance);
    const double scale = std::min({1.0, width / size.width(), height / size.height()});
    return size * scale;
}

// ---- configuration ---------------------------------------------------------------------------

void PaginatedLayoutManager::setPageConfiguration(const PageConfiguration& configuration)
{
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    if (m_suspended)
        return; // laid out by the caller's next pass
    if (m_progressivePending) {
        auto completion = std::exchange(m_completion, {});
        quickInitialLayout();
        completeLayoutAsync(std::move(completion));
    } else {
        repaginate();
    }
}

// ---- line breaking and placement -------------------------------------------------------------

void PaginatedLayoutManager::closeOpenParagraph()
{
    // Its layout is left as it is: the next beginLayout() starts it over. (Ending it could meet
    // a layout whose working data Qt dropped with an edit of the paragraph.)
    m_breaking = {};
}

void PaginatedLayoutManager::suspendLayout()
{
    closeOpenParagraph();
    ++m_generation;
    m_suspended = true;
    m_progressivePending = false;
    m_completion = {};
    m_blocks.clear();
    m_laidOutBlocks = 0;
    m_pageStarts.clear();
}

void PaginatedLayoutManager::resetAll()
{
    closeOpenParagraph();
    m_suspended = false;
    m_imageHandler->forgetImages(); // a new text: decoded again when met
    m_blocks.assign(size_t(document()->blockCount()), BlockState{});
    m_pageStarts.clear();
    m_laidOutBlocks = 0;
}

bool PaginatedLayoutManager::breakLines(QTextBlock& block, bool resume, int maxLines)
{
    QTextLayout* layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    option.setAlignment(alignment ? alignment : Qt::AlignLeft);
    option.setTextDirection(format.layoutDirection() == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    const double indent = format.indent() * document()->indentWidth();
    if (const QList<QTextOption::Tab> stops = format.tabPositions(); !stops.isEmpty())
        option.setTabs(layoutTabs(stops, format.leftMargin() + indent + format.textIndent()));
    layout->setTextOption(option);

    // What breaking a paragraph needs from line to line; kept with the layout while a long
    // paragraph is laid out in steps.
    Breaking fresh;
    Breaking& state = resume ? m_breaking : fresh;
    if (!resume) {
        fresh.text = block.text();
        // The next line-break opportunity after a line's start, found by one pass forward
        // over the paragraph (lines only move forward); only a paragraph longer than a run
        // that matters needs it.
        if (fresh.text.size() > unbreakableRunCharacters)
            fresh.breaks.emplace(QTextBoundaryFinder::Line, fresh.text);
    }
    const QString& text = state.text;
    const double areaWidth = std::max(minimumTextAreaSide, m_configuration.textAreaWidth());
    const double available = areaWidth - format.leftMargin() - format.rightMargin() - indent;
    // A very long paragraph is drawn page by page: keep its shaped text rather than shape it
    // all again when its first page is drawn. (A paragraph laid out in steps must keep it:
    // Qt drops it after drawing otherwise, and with it the layout under way.)
    if (text.size() >= longParagraphCharacters)
        layout->setCacheEnabled(true);

    std::optional<QTextBoundaryFinder>& breaks = state.breaks;
    qsizetype& nextBreak = state.nextBreak;
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);

    if (!resume)
        layout->beginLayout();
    const int lineCount = layout->lineCount();
    qsizetype nextFormFeed = -1;
    if (lineCount > 0) {
        const QTextLine last = layout->lineAt(lineCount - 1);
        nextFormFeed = text.indexOf(QChar(formFeed), last.textStart() + last.textLength());
    } else {
        nextFormFeed = text.indexOf(QChar(formFeed));
    }
    for (int made = 0;; ++made) {
        if (made >= maxLines && text.size() >= longParagraphCharacters) {
            // The layout stays open; the next step goes on from here.
            if (!resume)
                m_breaking = std::move(fresh);
            return false;
        }
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        const bool first = line.lineNumber() == 0;
        const double firstIndent = first ? format.textIndent() : 0;
        const double width = std::max(1.0, available - firstIndent);
        const double lineLeft = format.leftMargin() + indent + firstIndent;
        if (breaks && nextBreak <= line.textStart()) {
            breaks->setPosition(line.textStart());
            nextBreak = breaks->toNextBoundary();
            if (nextBreak < 0)
                nextBreak = text.size();
        }
        if (breaks && nextBreak - line.textStart() >= unbreakableRunCharacters) {
            layout->setTextOption(anywhere);
            line.setLineWidth(width);
            layout->setTextOption(option);
            // A line that reached the end of the run (glyphs of no width) is laid out as usual:
            // it may end at the opportunity.
            if (line.textStart() + line.textLength() < nextBreak) {
                line.setPosition(QPointF(lineLeft, 0));
                continue;
            }
        }
        // A form feed inside the line ends it: what follows starts the next page (Qt takes the
        // form feeds after it into the line as trailing white space; each is a break, see
        // placeLines). Form feeds that start the line are breaks before it and end nothing:
        // Qt cannot end a line after leading white space, so cutting there would cut the
        // line's first word instead.
        const int start = line.textStart();
        int from = start;
        while (from < text.size() && text.at(from).unicode() == formFeed)
            ++from;
        if (nextFormFeed >= 0 && nextFormFeed < from)
            nextFormFeed = text.indexOf(QChar(formFeed), from);
        bool laidOut = false;
        qsizetype runEnd = nextFormFeed;
        if (nextFormFeed >= 0) {
            // Usually the text up to the form feed fits: lay out just that, not a full line
            // that is then cut (a paragraph of thousands of short pages would be laid out
            // twice over).
            // (The line keeps the blanks and form feeds that follow as trailing white space.)
            while (runEnd < text.size() && PageBreakFormatter::isTrailingBlank(text.at(runEnd)))
                ++runEnd;
            laidOut = layOutThroughCharacter(line, int(nextFormFeed), runEnd, width, int(text.size()))
                   && line.naturalTextWidth() <= width;
        }
        if (!laidOut) {
            line.setLineWidth(width);
            const int end = start + line.textLength();
            if (nextFormFeed >= 0 && nextFormFeed < end - 1)
                layOutThroughCharacter(line, int(nextFormFeed), runEnd, width, int(text.size()));
        }
        line.setPosition(QPointF(lineLeft, 0));
    }
    layout->endLayout();
    if (resume)
        m_breaking = {};
    return true;
}

double PaginatedLayoutManager::lineHeight(const QTextLine& line, const QTextBlockFormat& format) const
{
    const double natural = line.height();
    const double value = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        return value > 0 ? natural * value / 100.0 : natural;
    case QTextBlockFormat::FixedHeight:
        return value > 0 ? value : natural;
    case QTextBlockFormat::MinimumHeight:
        return std::max(natural, value);
    case QTextBlockFormat::LineDistanceHeight:
        return natural + std::max(0.0, value);
    default:
        return natural;
    }
}

bool PaginatedLayoutManager::emptyBeforeBreak(const QTextBlock& block) const
{
    if (block.length() > 1)
        return false;
    // Only empty paragraphs up to the next one with text, which opens with a page break.
    QTextBlock next = block.next();
    for (int n = 0; next.isValid() && n < emptyRunLookahead; ++n, next = next.next()) {
        if (next.length() <= 1)
            continue;
        return next.text().at(0).unicode() == formFeed;
    }
    return false;
}

void PaginatedLayoutManager::placeLines(QTextBlock& block, const QString& text, Flow& flow, int fromLine, bool finished)
{
    QTextLayout* layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const QRectF area = textAreaRect(0);
    const double areaHeight = area.height();
    const double areaTop = area.top();
    double firstTop = fromLine > 0 ? layout->position().y() : 0;
    const int lines = layout->lineCount();
    const auto startPage = [&](int lineIndex, int position) {
        while (int(m_pageStarts.size()) < flow.page) // cannot happen; keeps the index dense
            m_pageStarts.push_back(m_pageStarts.empty() ? PageStart{} : m_pageStarts.back());
        if (int(m_pageStarts.size()) == flow.page)
            m_pageStarts.push_back(PageStart{block.blockNumber(), lineIndex, position});
    };
    for (int i = fromLine; i < lines; ++i) {
        QTextLine line = layout->lineAt(i);
        const double height = lineHeight(line, format);
        const int first = line.textStart();
        const int lineEnd = std::min(int(text.size()), first + line.textLength());
        // Form feeds that start the line (a paragraph that begins with page breaks) are breaks
        // before it, each one; the first is not taken at the top of a page that text filled
        // up, where it would only leave a blank page. A break left pending by the line before
        // comes first. The pages left empty hold the form feeds of the run, the line's page its
        // last one. A text that opens with a break opens on a blank page, as every export of
        // it does: that page holds the first form feed.
        int lead = 0;
        while (first + lead < lineEnd && text.at(first + lead).unicode() == formFeed)
            ++lead;
        const bool atTop = !(flow.y > 0) && !flow.breakPending;
        const bool textStart = lead > 0 && flow.page == 0 && block.position() + first == 0;
        const int newPages =
            (flow.breakPending ? 1 : 0) + lead - (lead > 0 && atTop && !textStart ? 1 : 0);
        flow.breakPending = false;
        if (lead > 0 && atTop)
            startPage(i, block.position() + first);
        for (int n = 0; n < newPages; ++n) {
            ++flow.page;
            flow.y = 0;
            startPage(i, block.position() + first + (textStart ? n + 1 : std::max(0, lead - newPages + n)));
        }
        if (i == 0 && flow.y > 0)
            flow.y += format.topMargin(); // spacing before is dropped at the top of a page
        double lineY = flow.y;
        if (flow.y > 0 && flow.y + height > areaHeight) {
            if (emptyBeforeBreak(block)) {
                // Empty lines that would run onto the next page right before a page break (the
                // tail of a title page) stay at the foot of this one: carried over they would
                // only make a page of their own, empty, before the break's page.
                lineY = std::max(0.0, areaHeight - height);
            } else {
                ++flow.page;
                flow.y = 0;
                lineY = 0;
            }
        }
        const double top = pageTop(flow.page) + areaTop + lineY;
        startPage(i, block.position() + line.textStart());
        if (i == 0) {
            firstTop = top;
            layout->setPosition(QPointF(area.left(), top));
        }
        line.setPosition(QPointF(line.position().x(), top - firstTop));
        flow.y = std::max(flow.y, lineY + height);
        // Form feeds ending the line: Qt takes them into the line as trailing white space,
        // together with any blank beside them (a space typed after a break). Each starts a page,
        // so every one but the last leaves a page of its own, empty.
        std::vector<int> breaks;
        for (int p = lineEnd - 1; p >= first + std::max(lead, 1) && PageBreakFormatter::isTrailingBlank(text.at(p)); --p)
            if (text.at(p).unicode() == formFeed)
                breaks.insert(breaks.begin(), p);
        for (size_t b = 1; b < breaks.size(); ++b) {
            ++flow.page;
            flow.y = 0;
            startPage(i + 1, block.position() + breaks[b]);
        }
        if (!breaks.empty())
            flow.breakPending = true;
    }
    if (finished && lines > 0)
        flow.y += format.bottomMargin();
}

int PaginatedLayoutManager::layoutBlocks(int first, const Stop& stop, int lastChanged)
{
    m_performingLayout = true;
    Flow flow = first == 0 ? Flow{} : m_blocks[size_t(first - 1)].end;
    std::vector<PageStart> old;
    old.swap(m_pageStarts);
    for (const PageStart& s : old) {
        if (s.block >= first)
            break;
        m_pageStarts.push_back(s);
    }
    QTextBlock block = blockAt(first);
    int number = first;
    bool converged = false;
    for (; block.isValid(); block = block.next(), ++number) {
        if (size_t(number) >= m_blocks.size())
            m_blocks.resize(size_t(number) + 1);
        if (stop && stop(block, block.position()))
            break;
        BlockState& state = m_blocks[size_t(number)];
        if (number > lastChanged && lastChanged >= 0 && state.broken && state.placed && state.start == flow) {
            // From here on every line stays where it was.
            for (size_t i = m_pageStarts.size(); i < old.size(); ++i)
                m_pageStarts.push_back(old[i]);
            converged = true;
            break;
        }
        state.start = flow;
        const QString text = block.text();
        if (state.broken) {
            placeLines(block, text, flow, 0, true);
        } else {
            // A long paragraph is broken a few lines at a time when the layout may stop (a
            // progressive layout, a position to reach), so that it can stop inside it. The
            // lines of one left open are placed again from its start, which may have moved.
            const bool stepped = stop && block.length() > longParagraphCharacters;
            QTextLayout* layout = block.layout();
            int from = 0;
            if (state.open) {
                placeLines(block, text, flow, 0, false);
                from = layout->lineCount();
            }
            for (;;) {
                const bool done = breakLines(block, state.open, stepped ? linesPerStep : INT_MAX);
                state.open = !done;
                placeLines(block, text, flow, from, done);
                from = layout->lineCount();
                if (done || stop(block, block.position() + laidOutLength(layout)))
                    break;
            }
            if (state.open)
                break;
            state.broken = true;
        }
        state.end = flow;
        state.placed = true;
    }
    m_performingLayout = false;
    if (converged)
        return std::max(m_laidOutBlocks, number);
    return number;   // a paragraph left open is the next to lay out: not counted as laid out
}

int PaginatedLayoutManager::laidOutPosition() const
{
    if (const int open = openParagraph(); open >= 0) {
        const QTextBlock block = blockAt(open);
        return block.position() + laidOutLength(block.layout());
    }
    if (isLaidOutToEnd())
        return document()->characterCount() - 1;
    return blockAt(m_laidOutBlocks).position();
}

bool PaginatedLayoutManager::isLaidOutToEnd() const
{
    return m_laidOutBlocks >= document()->blockCount();
}

// ---- pagination ------------------------------------------------------------------------------

void PaginatedLayoutManager::publishPageCount(int count)
{
    count = std::max(minimumPageCount, count);
    if (count == m_pageCount)
        return;
    m_pageCount = count;
    emit documentSizeChanged(documentSize());
    QMetaObject::invokeMethod(
        this, [this] { emit pageCountChanged(m_pageCount); }, Qt::QueuedConnection);
}

void PaginatedLayoutManager::settlePageCount()
{
    publishPageCount(laidOutPageCount());
}

void PaginatedLayoutManager::repaginate()
{
    ++m_generation;
    m_progressivePending = false;
    m_completion = {};
    if (m_performingLayout)
        return;
    resetAll();
    m_laidOutBlocks = layoutBlocks(0, {}, -1);
    settlePageCount();
    emit documentSizeChanged(documentSize());
    emit update();
    emit layoutCompleted();
}

void PaginatedLayoutManager::quickInitialLayout()
{
    if (m_performingLayout)
        return;
    ++m_generation;
    m_completion = {};
    resetAll();
    const int length = document()->characterCount() - 1;
    m_progressivePending = length > 0;
    const int limit = std::min(length, quickLayoutCharacterLimit);
    // The first page and then, while the text goes on past the last of them, at most four more.
    m_laidOutBlocks = layoutBlocks(
        0, [&](const QTextBlock&, int) { return laidOutPageCount() >= 1 + quickLayoutExtraPages; }, -1);
    if (isLaidOutToEnd()) {
        m_progressivePending = false;
        settlePageCount();
        emit layoutCompleted();
    } else {
        // The pages made so far (a long paragraph broken a few lines at a time may have run onto
        // one more: it counts as made, not as measured) per character of the opening portion,
        // times the whole length: the document has about its final height at once.
        const int pages = laidOutPageCount();
        const int measured = std::min(pages, 1 + quickLayoutExtraPages);
        const int estimate = int(std::ceil(double(measured) / std::max(1, limit) * length));
        publishPageCount(std::max(pages, estimate));
    }
    emit documentSizeChanged(documentSize());
    emit update();
}

void PaginatedLayoutManager::completeLayoutAsync(std::function<void()> completion)
{
    m_completion = std::move(completion);
    runBatch(m_generation);
}

void PaginatedLayoutManager::runBatch(int generation)
{
    if (generation != m_generation)
        return;
    if (!isLaidOutToEnd()) {
        const int target = laidOutPageCount() + pagesPerBatch;
        m_laidOutBlocks = layoutBlocks(
            m_laidOutBlocks, [&](const QTextBlock&, int) { return laidOutPageCount() >= target; }, -1);
        if (!isLaidOutToEnd()) {
            if (laidOutPageCount() > m_pageCount)
                publishPageCount(laidOutPageCount());
            QTimer::singleShot(batchIntervalMilliseconds, this, [this, generation] { runBatch(generation); });
            return;
        }
    }
    m_progressivePending = false;
    settlePageCount();
    emit documentSizeChanged(documentSize());
    emit update();
    emit layoutCompleted();
    if (auto completion = std::exchange(m_completion, {}))
        completion();
}

void PaginatedLayoutManager::ensureLayout(int position)
{
    if (m_performingLayout || m_suspended || isLaidOutToEnd())
        return;
    const int at = std::clamp(position, 0, document()->characterCount() - 1);
    if (document()->findBlock(at).blockNumber() < m_laidOutBlocks || at < laidOutPosition())
        return;
    m_laidOutBlocks = layoutBlocks(
        m_laidOutBlocks, [&](const QTextBlock&, int laidOutTo) { return laidOutTo > at; }, -1);
    if (laidOutPageCount() > m_pageCount)
        publishPageCount(laidOutPageCount());
}

// ---- edits -----------------------------------------------------------------------------------

void PaginatedLayoutManager::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const int newCount = doc->blockCount();
    if (doc->pageSize() != m_lastPageSize) {
        // A view resized the document's page: our pages do not depend on it.
        m_lastPageSize = doc->pageSize();
        if (from == 0 && charsRemoved == 0 && charsAdded == doc->characterCount() && int(m_blocks.size()) == newCount)
            return;
    }
    if (m_performingLayout)
        return;
    if (m_suspended) {
        m_blocks.clear();
        m_laidOutBlocks = 0;
        m_pageStarts.clear();
        return;
    }
    const int oldCount = int(m_blocks.size());
    const int end = doc->characterCount() - 1;
    int firstChanged = doc->findBlock(std::clamp(from, 0, end)).blockNumber();
    // Empty paragraphs right before the change may have stayed at a page's foot because of what
    // followed them (emptyBeforeBreak): they are placed again with it.
    for (QTextBlock b = doc->findBlockByNumber(firstChanged).previous();
         b.isValid() && b.length() <= 1 && firstChanged - b.blockNumber() <= emptyRunLookahead; b = b.previous())
        firstChanged = b.blockNumber();
    const int lastChanged = doc->findBlock(std::clamp(from + charsAdded, 0, end)).blockNumber();
    const int delta = newCount - oldCount;
    const int changedNew = lastChanged - firstChanged + 1;
    const int changedOld = changedNew - delta;
    if (oldCount == 0 || changedOld < 1 || firstChanged + changedOld > oldCount) {
        // Nothing to keep (first fill, or a change we cannot map): start over.
        if (m_progressivePending) {
            auto completion = std::exchange(m_completion, {});
            quickInitialLayout();
            completeLayoutAsync(std::move(completion));
        } else {
            repaginate();
        }
        return;
    }
    if (const int open = openParagraph(); open >= firstChanged && open < firstChanged + changedOld) {
        // The paragraph being broken into lines changed: its pages so far are gone with it.
        m_pageStarts.erase(std::find_if(m_pageStarts.begin(), m_pageStarts.end(),
                                        [open](const PageStart& start) { return start.block >= open; }),
                           m_pageStarts.end());
        closeOpenParagraph();
    }
    m_blocks.erase(m_blocks.begin() + firstChanged, m_blocks.begin() + firstChanged + changedOld);
    m_blocks.insert(m_blocks.begin() + firstChanged, size_t(changedNew), BlockState{});
    const int oldChangeEnd = firstChanged + changedOld;
    const int characterDelta = charsAdded - charsRemoved;
    for (PageStart& start : m_pageStarts) {
        if (start.block >= oldChangeEnd) {
            start.block += delta;
            start.position += characterDelta;
        }
    }
    if (firstChanged < m_laidOutBlocks) {
        m_laidOutBlocks = std::min(newCount, std::max(m_laidOutBlocks + delta, firstChanged + changedNew));
        const int limit = m_laidOutBlocks;
        m_laidOutBlocks = layoutBlocks(
            firstChanged, [limit](const QTextBlock& block, int) { return block.blockNumber() >= limit; }, lastChanged);
        m_laidOutBlocks = std::max(m_laidOutBlocks, limit);
        if (!m_progressivePending && isLaidOutToEnd())
            settlePageCount();
        else if (laidOutPageCount() > m_pageCount)
            publishPageCount(laidOutPageCount());
    }
    emit documentSizeChanged(documentSize());
    emit update();
}

// ---- queries ---------------------------------------------------------------------------------

int PaginatedLayoutManager::pageIndex(int characterIndex) const
{
    if (m_pageStarts.empty())
        return 0;
    const int length = document()->characterCount() - 1;
    const int index = std::clamp(characterIndex, 0, std::max(0, length));
    auto it = std::upper_bound(m_pageStarts.begin(), m_pageStarts.end(), index,
                               [](int value, const PageStart& start) { return value < start.position; });
    if (it == m_pageStarts.begin())
        return 0;
    return int(it - m_pageStarts.begin()) - 1;
}

TextRange PaginatedLayoutManager::characterRange(int page) const
{
    if (page < 0 || page >= laidOutPageCount())
        return {0, 0};
    const int start = m_pageStarts[size_t(page)].position;
    int end;
    if (page + 1 < laidOutPageCount()) {
        end = m_pageStarts[size_t(page + 1)].position;
    } else if (isLaidOutToEnd()) {
        end = document()->characterCount() - 1;
    } else {
        end = laidOutPosition();
        if (openParagraph() < 0 && m_laidOutBlocks > 0)
            end -= 1;   // the last paragraph's separator
    }
    return {start, std::max(0, end - start)};
}

QRectF PaginatedLayoutManager::caretRect(int position) const
{
    const int end = document()->characterCount() - 1;
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, end));
    if (!block.isValid())
        return {};
    const_cast<PaginatedLayoutManager*>(this)->ensureLayout(std::clamp(position, 0, end));
    const QTextLayout* layout = block.layout();
    const int relative = std::clamp(position, 0, end) - block.position();
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid())
        return QRectF(layout->position(), QSizeF(1, 12));
    return QRectF(layout->position().x() + line.cursorToX(relative), layout->position().y() + line.y(), 1,
                  line.height());
}

int PaginatedLayoutManager::caretPageIndex(int position) const
{
    return pageOfY(caretRect(position).center().y());
}

QRectF PaginatedLayoutManager::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid())
        return {};
    const_cast<PaginatedLayoutManager*>(this)->ensureLayout(block.position());
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return QRectF(layout->position(), QSizeF(0, 0));
    const QRectF bounds = layout->boundingRect();
    return QRectF(layout->position(), QSizeF(std::max(bounds.right(), 0.0), bounds.bottom()));
}

int PaginatedLayoutManager::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    if (m_pageStarts.empty())
        return accuracy == Qt::ExactHit ? -1 : 0;
    const int page = std::clamp(pageOfY(point.y()), 0, laidOutPageCount() - 1);
    const PageStart start = m_pageStarts[size_t(page)];
    QTextBlock block = blockAt(start.block);
    int lineIndex = start.line;
    QTextBlock bestBlock;
    QTextLine bestLine;
    double bestDistance = 1e300;
    for (int number = start.block; block.isValid() && number < placedBlocks(); block = block.next(), ++number) {
        const QTextLayout* layout = block.layout();
        bool beyond = false;
        for (int i = lineIndex; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = layout->position().y() + line.y();
            if (pageOfY(top) != page) {
                beyond = true;
                break;
            }
            const double bottom = top + line.height();
            const double distance = point.y() < top ? top - point.y() : (point.y() >= bottom ? point.y() - bottom : 0);
            if (distance < bestDistance) {
                bestDistance = distance;
                bestBlock = block;
                bestLine = line;
            }
            if (distance == 0)
                break;
        }
        lineIndex = 0;
        if (beyond || bestDistance == 0)
            break;
    }
    if (!bestLine.isValid()) // a page left empty by page breaks
        return accuracy == Qt::ExactHit ? -1 : start.position;
    const QTextLayout* layout = bestBlock.layout();
    const double x = point.x() - layout->position().x();
    if (accuracy == Qt::ExactHit) {
        const QRectF natural = bestLine.naturalTextRect();
        if (bestDistance > 0 || x < natural.left() || x > natural.right())
            return -1;
    }
    int position = bestLine.xToCursor(x);
    // A click past the end of a line that ends with a page break lands before the break: words
    // typed there belong to the page the break ends, as in every other writing program.
    const QString text = bestBlock.text();
    const int end = std::min(int(text.size()), bestLine.textStart() + bestLine.textLength());
    if (const int feed = PageBreakFormatter::breakEndingLine(text, bestLine.textStart(), end); feed >= 0 && position > feed)
        position = feed;
    return bestBlock.position() + position;
}

// ---- painting --------------------------------------------------------------------------------

void PaginatedLayoutManager::drawPageText(QPainter* painter, int page, const PaintContext& context) const
{
    if (page < 0 || page >= laidOutPageCount())
        return;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    const QRectF area = textAreaRect(page);
    const QRectF clip(area.left() - pageWidth(), area.top() - 1, 3 * pageWidth(), area.height() + 2);
    // Nothing of this page's paragraphs lands on another page's paper: Qt draws a paragraph's
    // last line above the clip given to it as well, which for a paragraph that begins on the
    // page before would paint that page's last line a second time.
    const QRectF paper = pageRect(page);
    painter->setClipRect(QRectF(paper.left() - pageWidth(), paper.top(), 3 * pageWidth(), paper.height()),
                         Qt::IntersectClip);
    const PageStart start = m_pageStarts[size_t(page)];
    QTextBlock block = blockAt(start.block);
    for (int number = start.block; block.isValid() && number < placedBlocks(); block = block.next(), ++number) {
        QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0)
            continue;
        const double firstTop = layout->position().y() + layout->lineAt(0).y();
        if (pageOfY(firstTop) > page)
            break;
        // A layout drops its shaped text after every drawing unless told to keep it: a
        // paragraph over many pages would be shaped again, whole, for each of its pages.
        const QTextLine lastLineOfBlock = layout->lineAt(layout->lineCount() - 1);
        if (pageOfY(firstTop) != pageOfY(layout->position().y() + lastLineOfBlock.y()))
            layout->setCacheEnabled(true);
        QList<QTextLayout::FormatRange> ranges;
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length();
        for (const auto& selection : context.selections) {
            const int from = selection.cursor.selectionStart();
            const int to = selection.cursor.selectionEnd();
            if (to <= blockStart || from >= blockEnd || from == to)
                continue;
            QTextLayout::FormatRange range;
            range.start = std::max(from, blockStart) - blockStart;
            range.length = std::min(to, blockEnd) - blockStart - range.start;
            range.format = selection.format;
            ranges.append(range);
        }
        layout->draw(painter, QPointF(), ranges, clip);
        const int caret = context.cursorPosition;
        if (caret >= blockStart && caret < blockEnd) {
            const QTextLine line = layout->lineForTextPosition(caret - blockStart);
            if (line.isValid() && pageOfY(layout->position().y() + line.y()) == page) {
                const QVariant width = property("cursorWidth");
                layout->drawCursor(painter, QPointF(), caret - blockStart, width.isValid() ? width.toInt() : 1);
            }
        }
        const QTextLine lastLine = layout->lineAt(layout->lineCount() - 1);
        if (pageOfY(layout->position().y() + lastLine.y()) > page)
            break;
    }
    painter->restore();
}

void PaginatedLayoutManager::draw(QPainter* painter, const PaintContext& context)
{
    const QRectF clip = context.clip.isValid() ? context.clip : frameBoundingRect(nullptr);
    const int first = pageOfY(clip.top());
    const int last = std::min(laidOutPageCount() - 1, pageOfY(clip.bottom()));
    for (int page = first; page <= last; ++page)
        drawPageText(painter, page, context);
}

} // namespace mirefell
