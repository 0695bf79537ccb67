/*
 * Draws a bar with a document's word, character, reading time and page or zoom figures, either as
 * a full row or as one compact button. setFigures() leads to refresh(), which writes the texts of
 * both layouts and then lets chooseLayout() pick the one to show. The costlier counts take another
 * path: countText() starts a delay, startCounting() counts on a worker thread, and the result
 * comes back through setTextStatistics(). A generation number shared by those steps drops results
 * for a text since replaced. A click in either layout opens or closes the popover, which is
 * rebuilt from the stored figures whenever they change.
 */
#include "views/main/FooterBar.h"

#include "views/components/LayoutLabelButton.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QEvent>
#include <QFrame>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {

// Drawn in the theme colour each time it paints, so it follows a switch of appearance.
QWidget* symbol(const char* name, int size, QWidget* parent)
{
    return new SymbolView(QString::fromLatin1(name), size, AppTheme::Colors::textTertiary, parent);
}

// Splits minutes into hours and the rest, without padding: 125 minutes with the suffix " read"
// gives "2h 5m read", and 60 gives "1h 0m read". Callers use it from 60 minutes up.
QString hoursText(qint64 minutes, const QString& suffix)
{
    return QStringLiteral("%1h %2m%3").arg(minutes / 60).arg(minutes % 60).arg(suffix);
}

} // namespace

// Counts 200 words a minute, rounded down but never below one minute: 0 and 399 words both give 1,
// 400 give 2.
qint64 FooterBar::readingMinutes(qint64 words)
{
    return words < 200 ? 1 : words / 200;
}

// Changes to hours at 60 minutes, which is 12,000 words: 11,999 words read "59 min read" and
// 12,000 read "1h 0m read".
QString FooterBar::readingTimeText(qint64 words)
{
    const qint64 minutes = readingMinutes(words);
    if (minutes < 60)
        return tr("%1 min read").arg(minutes);
    return hoursText(minutes, tr(" read"));
}

// The form for the compact button, where room is short. From an hour up the minutes are dropped
// and a plus stands for them, so 25,000 words, or 125 minutes, give "2h+".
QString FooterBar::shortReadingTimeText(qint64 words)
{
    const qint64 minutes = readingMinutes(words);
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h+").arg(minutes / 60);
}

// Speaking is reckoned slower than reading, at 150 words a minute, again with one minute as the
// least. 3,000 words give 20 minutes here against 15 for reading.
QString FooterBar::speakingTimeText(qint64 words)
{
    const qint64 minutes = words < 150 ? 1 : words / 150;
    if (minutes < 60)
        return tr("%1 min").arg(minutes);
    return hoursText(minutes, QString());
}

// Takes 250 words for a page, rounded down, with one page as the least: 1,100 words give 4.
qint64 FooterBar::estimatedPages(qint64 words)
{
    return words < 250 ? 1 : words / 250;
}

// A known page count is shown as it is, with the singular for 1. Without one, the estimate from
// the words is marked with a tilde, so 1,100 words read "~4 pages".
QString FooterBar::pageText(qint64 words, std::optional<qint64> actualPageCount)
{
    if (actualPageCount)
        return QStringLiteral("%1 %2").arg(*actualPageCount).arg(*actualPageCount == 1 ? tr("page") : tr("pages"));
    return QStringLiteral("~%1 %2").arg(estimatedPages(words)).arg(tr("pages"));
}

qint64 FooterBar::zoomPercent(double zoomLevel)
{
    if (!std::isfinite(zoomLevel))
        return 100; // the editor's default zoom stands in for a value it cannot have meant
    // Truncated toward zero, less the floating-point noise of the zoom's 0.1 steps: three steps
    // up from 0.5 give 0.7999999999999999, which is 80 %, not 79 %.
    const double percent = zoomLevel * 100.0;
    // The nudge has the sign of the value, so it moves away from zero on either side. At 1e-7 it
    // repairs 79.99999999999999 to 80 but is far too small to lift a true 79.9, which stays 79.
    return qint64(std::trunc(percent + (percent < 0 ? -1e-7 : 1e-7)));
}

FooterBar::FooterBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FooterBar"));
    setAccessibleName(tr("Footer"));
    // The margins sit on a frame around the stack: a stacked layout gives its page the whole
    // rectangle it gets, its own margins aside, which put the last figure flush on the edge.
    auto* frame = new QVBoxLayout(this);
    // chooseLayout() takes the 12 on the left and the 12 on the right off the bar's width as 24; a
    // change here must be made there too.
    frame->setContentsMargins(12, 8, 12, 8);
    m_stack = new QStackedLayout;
    frame->addLayout(m_stack);

    // Regular layout: words and characters, reading time, pages or zoom.
    m_regular = new QWidget(this);
    // The row's width is no minimum of the bar: below it the compact button takes its place.
    m_regular->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(m_regular);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The word figure: a plain button whose label is the symbol and the count, 6 pt apart.
    m_wordButton = new LayoutLabelButton(m_regular);
    m_wordButton->setObjectName(QStringLiteral("footerWordFigure"));
    m_wordButton->setAutoRaise(true);
    m_wordButton->setCursor(Qt::PointingHandCursor);
    {
        auto* label = new QHBoxLayout(m_wordButton);
        label->setContentsMargins(0, 0, 0, 0);
        label->setSpacing(6);
        QWidget* mark = symbol("text.word.spacing", 12, m_wordButton);
        // The symbol and the count lie on top of the button. Letting the mouse pass through them
        // keeps the button itself the target of hovering and clicks.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(mark);
        m_words = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), m_wordButton);
        m_words->setObjectName(QStringLiteral("footerWords"));
        m_words->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(m_words);
    }
    connect(m_wordButton, &QToolButton::clicked, this, &FooterBar::toggleDetailedStats);
    row->addWidget(m_wordButton);
    auto* characterRow = new QHBoxLayout;
    characterRow->setSpacing(6);
    characterRow->addWidget(symbol("character.cursor.ibeam", 12, m_regular));
    m_characters = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), m_regular);
    m_characters->setObjectName(QStringLiteral("footerCharacters"));
    characterRow->addWidget(m_characters);
    row->addLayout(characterRow);
    // This stretch and the equal one after the reading time share the spare width, which keeps the
    // three groups apart.
    row->addStretch(1);
    auto* readingRow = new QHBoxLayout;
    readingRow->setSpacing(6);
    readingRow->addWidget(symbol("clock", 12, m_regular));
    m_readingTime = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), m_regular);
    m_readingTime->setObjectName(QStringLiteral("footerReadingTime"));
    readingRow->addWidget(m_readingTime);
    row->addLayout(readingRow);
    row->addStretch(1);
    auto* right = new QHBoxLayout;
    right->setSpacing(12);
    auto* pageRow = new QHBoxLayout;
    pageRow->setSpacing(6);
    pageRow->addWidget(symbol("doc.text", 12, m_regular));
    m_pages = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), m_regular);
    m_pages->setObjectName(QStringLiteral("footerPages"));
    pageRow->addWidget(m_pages);
    right->addLayout(pageRow);
    auto* divider = new QFrame(m_regular);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(14);
    // Kept as a member so that refresh() can hide the line together with the zoom figure it sets
    // off.
    m_zoomDivider = divider;
    right->addWidget(divider);
    m_zoom = new ThemeLabel(QString(), AppTheme::Colors::textTertiary, AppTheme::Typography::caption(), m_regular);
    m_zoom->setObjectName(QStringLiteral("footerZoom"));
    right->addWidget(m_zoom);
    row->addLayout(right);
    m_stack->addWidget(m_regular);

    // Compact layout: one button across the bar. Its label: the words and the reading time,
    // a flexible space, then the opener.
    auto* compact = new LayoutLabelButton(this);
    compact->setShrinks(true); // the flexible space gives way first
    m_compactButton = compact;
    m_compactButton->setObjectName(QStringLiteral("footerCompactButton"));
    m_compactButton->setAutoRaise(true);
    m_compactButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_compactButton->setAccessibleName(tr("Document Statistics"));
    {
        auto* label = new QHBoxLayout(m_compactButton);
        label->setContentsMargins(0, 0, 0, 0);
        label->setSpacing(8);
        // Puts two widgets side by side, 4 apart, as one unit of the label, and lets the mouse
        // through both so the button gets the click.
        const auto piece = [this, label](QWidget* first, QWidget* second) {
            auto* pair = new QHBoxLayout;
            pair->setSpacing(4);
            for (QWidget* widget : {first, second}) {
                widget->setAttribute(Qt::WA_TransparentForMouseEvents);
                pair->addWidget(widget);
            }
            label->addLayout(pair);
        };
        const QFont small = AppTheme::Typography::captionSmall();
        m_compactWords = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, small, m_compactButton);
        m_compactWords->setObjectName(QStringLiteral("footerCompactWords"));
        piece(symbol("text.word.spacing", 10, m_compactButton), m_compactWords);
        auto* dot = new ThemeLabel(QStringLiteral("·"), AppTheme::Colors::textTertiary, small, m_compactButton);
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(dot);
        m_compactReading = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, small, m_compactButton);
        m_compactReading->setObjectName(QStringLiteral("footerCompactReadingTime"));
        piece(symbol("clock", 10, m_compactButton), m_compactReading);
        // Takes up the spare width and so pushes the opener to the trailing edge.
        label->addStretch(1);
        auto* stats = new ThemeLabel(tr("Stats"), AppTheme::Colors::textTertiary, small, m_compactButton);
        stats->setObjectName(QStringLiteral("footerCompactOpener"));
        piece(stats, symbol("chevron.up", 8, m_compactButton));
    }
    accessibleControlTarget(m_compactButton);
    connect(m_compactButton, &QToolButton::clicked, this, &FooterBar::toggleDetailedStats);
    m_stack->addWidget(m_compactButton);

    m_countTimer = new QTimer(this);
    // Fires once, 400 ms after the last start. Each call of countText() starts it anew, so a run
    // of quick edits leads to one count after a pause and not to one per edit.
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(400);
    connect(m_countTimer, &QTimer::timeout, this, &FooterBar::startCounting);
    // Runs last, since it writes to the labels of both layouts and then chooses between them.
    refresh();
}

void FooterBar::setFigures(const Figures& figures)
{
    // Equal figures stop here, which spares setting every text, rebuilding an open popover and
    // choosing the layout again.
    if (figures == m_figures)
        return;
    m_figures = figures;
    refresh();
}

// nullopt means the counts are not known yet, and the popover then shows an ellipsis in their
// place. The value is kept even with no popover open, for the next time one is built.
void FooterBar::setTextStatistics(const std::optional<DocumentTextStatistics>& statistics)
{
    m_statistics = statistics;
    if (m_popover)
        buildPopover();
}

void FooterBar::setCountDelay(int delayMilliseconds)
{
    // If the timer is already running, Qt restarts it with the new interval, so a count that is
    // waiting is put off and not lost.
    m_countTimer->setInterval(delayMilliseconds);
}

void FooterBar::countText(const QString& text)
{
    ++m_countGeneration; // a count still running is stale from now on
    m_pendingText = text; // shared with the document, not copied
    // The old counts belong to the former text, so they are cleared at once and not left beside
    // the new word figure.
    setTextStatistics(std::nullopt);
    m_countTimer->start();
}

void FooterBar::startCounting()
{
    // Takes the text out of the member, so the bar does not hold on to it once the count is done.
    const QString text = std::exchange(m_pendingText, QString());
    // Captured by value to mark which text this count is for. If text A starts as generation 1 and
    // countText() then brings text B, the member becomes 2 and A's result is dropped on arrival.
    const quint64 generation = m_countGeneration;
    auto* watcher = new QFutureWatcher<DocumentTextStatistics>(this);
    // Connected before setFuture(), so that even a count that ends at once is reported. The slot
    // runs on the bar's own thread, which lets it change widgets, and the watcher is deleted
    // whether or not its result is used.
    connect(watcher, &QFutureWatcher<DocumentTextStatistics>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_countGeneration)
            setTextStatistics(watcher->result());
    });
    // The lambda holds its own QString. Because Qt's strings are copied on write, later edits
    // elsewhere leave the text being counted as it was.
    watcher->setFuture(QtConcurrent::run([text] { return DocumentTextStatistics::count(text); }));
}

void FooterBar::setCompactSizeClass(bool compact)
{
    if (compact == m_compactSizeClass)
        return;
    m_compactSizeClass = compact;
    chooseLayout();
}

// Asks the stack itself, so there is no second flag to keep in step. This can be true in a wide
// window too, when the regular row does not fit.
bool FooterBar::isCompactLayout() const
{
    return m_stack->currentWidget() == m_compactButton;
}

void FooterBar::refresh()
{
    const qint64 words = m_figures.wordCount;
    m_words->setText(tr("%1 words").arg(words));
    m_wordButton->setAccessibleName(m_words->text());
    m_characters->setText(tr("%1 chars").arg(m_figures.characterCount));
    m_readingTime->setText(readingTimeText(words));
    m_pages->setText(pageText(words, m_figures.actualPageCount));
    // The zoom and its divider appear only while there is no actual page count.
    const bool showsZoom = !m_figures.actualPageCount.has_value();
    m_zoomDivider->setVisible(showsZoom);
    m_zoom->setVisible(showsZoom);
    m_zoom->setText(QStringLiteral("%1%").arg(zoomPercent(m_figures.zoomLevel)));
    m_compactWords->setText(QString::number(words));
    m_compactReading->setText(shortReadingTimeText(words));
    // Gives assistive tools both figures in words, since the compact label shows the word count as
    // a bare number and leaves the characters out.
    m_compactButton->setAccessibleDescription(
        tr("%1 words, %2 characters").arg(words).arg(m_figures.characterCount));
    if (m_popover)
        buildPopover();
    // The new texts may be wider or narrower than the old ones, so the choice between the layouts
    // is made again.
    chooseLayout();
}

void FooterBar::chooseLayout()
{
    // In a compact window the compact layout, however wide the bar; otherwise the regular
    // layout when it fits at its ideal width, else the compact one.
    const int available = width() - 24;
    // The row's size hint can be read while the row is hidden, so the bar can switch back as it
    // widens. In a bar 600 wide there are 576 to fill: a row asking for 560 is shown, one asking
    // for 580 gives way to the button.
    const bool fits = !m_compactSizeClass && m_regular->sizeHint().width() <= available;
    m_stack->setCurrentWidget(fits ? m_regular : static_cast<QWidget*>(m_compactButton));
}

bool FooterBar::event(QEvent* event)
{
    // The base class goes first, so the event has had its usual effect before the sizes are
    // measured.
    const bool handled = QWidget::event(event);
    // The figures' sizes change with their text and once their fonts are polished: the choice
    // between the two layouts is made again then, not only when the bar is resized.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish)
        chooseLayout();
    return handled;
}

void FooterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

void FooterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::Colors::backgroundPrimary.resolve(this));
    painter.setPen(AppTheme::Colors::divider.resolve(this));
    // A line along the top edge divides the bar from what lies above it. It is drawn after the
    // fill, which would otherwise cover it.
    painter.drawLine(rect().topLeft(), rect().topRight());
}

void FooterBar::toggleDetailedStats()
{
    // A popover that is already there is closed, which makes the same click open and close it.
    if (m_popover) {
        m_popover->close();
        return;
    }
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("footerStatisticsPopover"));
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setFixedWidth(220 + 2);
    // Qt deletes the popover after it closes, also when a click outside closes it. Clearing the
    // pointer then is what lets the other methods tell from m_popover whether there is one to
    // rebuild.
    connect(m_popover, &QObject::destroyed, this, [this] { m_popover = nullptr; });
    buildPopover();
    QWidget* anchor = isCompactLayout() ? static_cast<QWidget*>(m_compactButton) : m_wordButton;
    // The contents must be built before this, because the position below depends on the popover's
    // final height.
    m_popover->adjustSize();
    // In the anchor's coordinates its top edge is 0, so a popover 300 high is placed at -304 and
    // ends 4 above the button.
    const QPoint above = anchor->mapToGlobal(QPoint(0, -m_popover->sizeHint().height() - 4));
    m_popover->move(above);
    m_popover->show();
}

void FooterBar::buildPopover()
{
    if (!m_popover)
        return;
    // A widget takes a new layout only when it has none, so the old one must be gone before the
    // column below is made. Its labels and lines are children of the popover, not of the layout,
    // and would stay visible if only the layout were deleted.
    if (QLayout* old = m_popover->layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            if (QWidget* w = item->widget())
                delete w;
            else if (QLayout* l = item->layout()) {
                // Clears a row made by statRow(). The clearing goes just this one level down, so
                // rows with further layouts inside them would need more than this loop.
                while (QLayoutItem* inner = l->takeAt(0)) {
                    if (QWidget* w = inner->widget())
                        delete w;
                    delete inner;
                }
            }
            // For a row the item is the nested layout itself, so this deletes it after its
            // contents have been taken out.
            delete item;
        }
        delete old;
    }
    auto* column = new QVBoxLayout(m_popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new ThemeLabel(tr("Document Statistics"), AppTheme::Colors::textPrimary,
                                     AppTheme::Typography::headlineSemibold(), m_popover));
    const auto divider = [this, column] {
        auto* line = new QFrame(m_popover);
        line->setFrameShape(QFrame::HLine);
        column->addWidget(line);
    };
    // Adds one line with the name leading and the figure trailing.
    const auto statRow = [this, column](const QString& label, const QString& value) {
        auto* row = new QHBoxLayout;
        auto* name = new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall(), m_popover);
        QFont valueFont = AppTheme::Typography::bodySmall();
        valueFont.setWeight(QFont::Medium);
        auto* figure = new ThemeLabel(value, AppTheme::Colors::textPrimary, valueFont, m_popover);
        // The object name carries the translated label, for example "stat:Words" in English, so it
        // changes with the language.
        figure->setObjectName(QStringLiteral("stat:") + label);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(figure);
        column->addLayout(row);
    };
    divider();
    const qint64 words = m_figures.wordCount;
    const QString counting = QStringLiteral("…");
    statRow(tr("Words"), QString::number(words));
    statRow(tr("Characters"), QString::number(m_figures.characterCount));
    // These three counts come from the background count and show the ellipsis until it is done;
    // the other rows are worked out at once from m_figures.
    statRow(tr("Characters (no spaces)"),
            m_statistics ? QString::number(m_statistics->charactersWithoutSpaces) : counting);
    statRow(tr("Paragraphs"), m_statistics ? QString::number(m_statistics->paragraphs) : counting);
    statRow(tr("Sentences"), m_statistics ? QString::number(m_statistics->sentences) : counting);
    divider();
    statRow(tr("Reading Time"), readingTimeText(words));
    statRow(tr("Speaking Time"), speakingTimeText(words));
    // Either branch adds exactly one row, so the popover has the same number of rows with and
    // without an actual page count.
    if (m_figures.actualPageCount)
        statRow(tr("Pages"), QString::number(*m_figures.actualPageCount));
    else
        statRow(tr("Page Estimate"), QString::number(estimatedPages(words)));
    // Fits the popover to the new rows, which matters when it is rebuilt while open.
    m_popover->adjustSize();
}

} // namespace mirefell
