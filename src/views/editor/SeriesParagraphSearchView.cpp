/*
 * Searches the sibling books of an open book from its find bar and lists the paragraphs found.
 * Event filters on the bar, its find field and the result list drive it: the bar's visibility and
 * width set this view's own, and keys toggle, search, move between field and list or open a hit.
 * runSearch and openHit are coroutines started without being awaited, so after a co_await they
 * check m_alive and then the cancellation flag or m_generation before they touch the view.
 * clearResults makes whatever is under way give up, and the rows of the list match the indices of
 * m_hits.
 */
#include "views/editor/SeriesParagraphSearchView.h"

#include "theme/AppTheme.h"
#include "views/editor/FindReplaceBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

constexpr int excerptLength = 140;
constexpr int maximumResultsHeight = 260;

} // namespace

SeriesParagraphSearchView::SeriesParagraphSearchView(FindReplaceBar& bar, QWidget* parent)
    : QWidget(parent), m_bar(bar)
{
    setObjectName(QStringLiteral("SeriesParagraphSearchView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 8);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_toggle = new QToolButton(this);
    m_toggle->setText(tr("Other Books"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolTip(tr("Search the other books of this series (Alt+O)"));
    m_toggle->setAccessibleName(tr("Other Books"));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(m_toggle);
    m_status = new QLabel(this);
    m_status->setFont(AppTheme::Typography::caption());
    m_status->setWordWrap(true);
    row->addWidget(m_status, 1);
    column->addLayout(row);

    m_results = new QListWidget(this);
    m_results->setAccessibleName(tr("Matches in Other Books"));
    m_results->setWordWrap(true);
    m_results->setUniformItemSizes(false);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setSpacing(3);
    m_results->setFont(AppTheme::Typography::caption());
    m_results->hide();
    m_results->installEventFilter(this);
    column->addWidget(m_results);

    // Switching on only arms the toggle; the search waits for Return in the find field, which gets
    // the focus either way.
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) {
        if (!on)
            clearResults();
        m_bar.findField()->setFocus();
    });
    connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { openHit(m_results->row(item)); });

    m_bar.installEventFilter(this);
    m_bar.findField()->installEventFilter(this);
    hide();
}

SeriesParagraphSearchView::~SeriesParagraphSearchView()
{
    // The search shares ownership of the flag, so it can still read it once the view is gone.
    // m_alive goes with the members, which makes the coroutines' weak pointers expire.
    if (m_cancellation)
        m_cancellation->store(true);
}

void SeriesParagraphSearchView::setHost(Host host)
{
    m_host = std::move(host);
    refreshVisibility();
}

QString SeriesParagraphSearchView::hitHeading(const ManuscriptParagraphIndex::Passage& passage)
{
    return passage.title + QStringLiteral(" · ") + passage.chapter.value_or(tr("No chapter heading"));
}

// A longer text is cut at the last space at index 140 or before. With that space at 136 the
// excerpt is 136 characters and an ellipsis; with it at 50, below half of 140, or with no space at
// all, which gives -1, the cut falls at 140 even inside a word.
QString SeriesParagraphSearchView::hitExcerpt(const QString& text)
{
    const QString trimmed = text.simplified();
    if (trimmed.size() <= excerptLength)
        return trimmed;
    qsizetype cut = trimmed.lastIndexOf(u' ', excerptLength);
    if (cut < excerptLength / 2)
        cut = excerptLength;
    return trimmed.left(cut) + QStringLiteral("…");
}

void SeriesParagraphSearchView::refreshVisibility()
{
    // isVisibleTo asks whether the bar would show if the parent did, so hiding the whole window
    // keeps the toggle and the hits.
    const bool siblings = m_bar.isVisibleTo(parentWidget()) && m_host.otherBooks && !m_host.otherBooks().empty();
    if (!siblings) {
        m_toggle->setChecked(false);
        // Unchecking clears through the toggled signal, but a toggle that was already off emits
        // none.
        clearResults();
    }
    setVisible(siblings);
}

// Raising the generation makes a pending openHit drop its answer, and the flag tells a running
// search to stop. No searchFinished follows for a search ended this way.
void SeriesParagraphSearchView::clearResults()
{
    ++m_generation;
    if (m_cancellation)
        m_cancellation->store(true);
    m_searching = false;
    m_hits.clear();
    m_results->clear();
    m_results->hide();
    m_status->clear();
}

void SeriesParagraphSearchView::showStatus(const QString& text)
{
    m_status->setText(text);
}

bool SeriesParagraphSearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_bar) {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            refreshVisibility();
        // Under the bar, as wide as the bar.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            setFixedWidth(m_bar.width());
        return false;
    }
    if (watched == m_results && event->type() == QEvent::Resize) {
        // A new width wraps the hits anew; a new height alone is the fitting's own.
        auto* resize = static_cast<QResizeEvent*>(event);
        // The zero timer lets the resize now being delivered finish before the list is laid out
        // again.
        if (resize->oldSize().width() != resize->size().width())
            QTimer::singleShot(0, this, [this, alive = std::weak_ptr<bool>(m_alive)] {
                if (!alive.expired())
                    fitResults();
            });
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride && watched == m_bar.findField() && isVisible()) {
        // Alt+O is the field's own key here, whatever else claims it in the window.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_O && key->modifiers() == Qt::AltModifier) {
            // An accepted override makes Qt deliver the keys as an ordinary key press, which the
            // toggle below handles; otherwise a window shortcut on Alt+O could take them.
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt+O flips "Other Books" from the find field, as Alt+C and Alt+W flip the bar's options.
    if (watched == m_bar.findField() && key->key() == Qt::Key_O && key->modifiers() == Qt::AltModifier) {
        m_toggle->toggle();
        return true;
    }
    if (!m_toggle->isChecked())
        return QWidget::eventFilter(watched, event);
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
    if (watched == m_bar.findField()) {
        if (enter) {
            runSearch();
            return true;
        }
        if (key->key() == Qt::Key_Down && m_results->count() > 0) {
            m_results->setFocus();
            if (m_results->currentRow() < 0)
                m_results->setCurrentRow(0);
            return true;
        }
    } else if (watched == m_results && enter && m_results->currentRow() >= 0) {
        // Consumed here, so the list does not also emit itemActivated and open the same hit a
        // second time.
        openHit(m_results->currentRow());
        return true;
    } else if (watched == m_results && key->key() == Qt::Key_Up && m_results->currentRow() <= 0) {
        // Up from the first row leaves the list, the counterpart of Down in the field.
        m_bar.findField()->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> SeriesParagraphSearchView::runSearch()
{
    const QString text = m_bar.findText();
    clearResults();
    ParagraphIndexDatabase* index = m_host.index;
    if (text.isEmpty() || !m_host.otherBooks || !m_host.loadSource)
        co_return;
    if (!index) {
        showStatus(tr("The other books cannot be searched now."));
        co_return;
    }
    // Read after clearResults, which has just raised it; any later clear makes the two differ.
    const quint64 generation = m_generation;
    const std::weak_ptr<bool> alive = m_alive;
    auto cancellation = std::make_shared<std::atomic<bool>>(false);
    m_cancellation = cancellation;
    m_searching = true;
    showStatus(tr("Searching…"));
    // A copy, because setHost may replace m_host while a co_await is pending; the functions called
    // here then stay alive to the end.
    const Host host = m_host;

    // Each book is brought up to date with its saved file first; a book without a saved state
    // (or one that cannot be read now) is left out.
    std::vector<IndexedManuscript> sources;
    for (const QUuid& id : host.otherBooks()) {
        auto source = co_await host.loadSource(id);
        if (alive.expired() || cancellation->load())
            co_return;
        if (source && *source)
            sources.push_back(**source);
    }
    auto found = co_await index->search(text, sources, cancellation);
    // The check of alive comes first: m_generation belongs to the view and may not be read once
    // that is gone.
    if (alive.expired() || cancellation->load() || generation != m_generation)
        co_return;
    m_searching = false;
    if (!found) {
        showStatus(found.error().message);
        emit searchFinished();
        co_return;
    }
    m_hits = std::move(found->passages);
    for (const auto& passage : m_hits) {
        // Given the list as parent, the item is appended to it, so row n shows m_hits[n], as
        // openHit expects.
        auto* item = new QListWidgetItem(hitHeading(passage) + u'\n' + hitExcerpt(passage.paragraph.text), m_results);
        item->setToolTip(passage.paragraph.text.left(600));
    }
    m_results->setVisible(!m_hits.empty());
    // The hits wrap at the list's width, known only once the list is laid out.
    if (layout())
        layout()->activate();
    fitResults();
    if (m_hits.empty())
        showStatus(tr("No results"));
    else if (found->hasMore)
        showStatus(tr("More matches not shown"));
    else
        showStatus(m_hits.size() == 1 ? tr("1 match") : tr("%1 matches").arg(QLocale().toString(qlonglong(m_hits.size()))));
    emit searchFinished();
}

void SeriesParagraphSearchView::fitResults()
{
    if (m_results->count() == 0)
        return;
    // As tall as its hits laid out at the list's width, up to the list's greatest height.
    m_results->doItemsLayout();
    const int offset = m_results->verticalScrollBar()->value();
    int bottom = 0;
    for (int row = 0; row < m_results->count(); ++row)
        bottom = std::max(bottom, m_results->visualItemRect(m_results->item(row)).bottom() + 1 + offset);
    // In an unscrolled list whose last hit has its bottom at 179, the loop gives 179 + 1 = 180,
    // since QRect::bottom is the last pixel row inside; the spacing of 3 makes 183 without a
    // frame. Above 260 the list stops growing and scrolls.
    const int height = bottom + m_results->spacing() + 2 * m_results->frameWidth();
    m_results->setFixedHeight(std::min(height, maximumResultsHeight));
}

QCoro::Task<void> SeriesParagraphSearchView::openHit(int row)
{
    if (row < 0 || std::size_t(row) >= m_hits.size() || !m_host.validate || !m_host.open)
        co_return;
    // The passage is copied because clearResults may empty m_hits during the wait.
    const ManuscriptParagraphIndex::Passage passage = m_hits[std::size_t(row)];
    const quint64 generation = m_generation;
    const std::weak_ptr<bool> alive = m_alive;
    const Host host = m_host;
    const bool valid = co_await host.validate(passage);
    if (alive.expired() || generation != m_generation)
        co_return;
    // A stale hit or a refused opening leaves the list as it is and only changes the status line.
    // After a successful opening the view is not touched again.
    if (!valid)
        showStatus(tr("This passage has changed. Search again to refresh the results."));
    else if (!host.open(passage))
        showStatus(tr("Save this book before opening another."));
}

void SeriesParagraphSearchView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

} // namespace mirefell
