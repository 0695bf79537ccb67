/*
 * Shows which paragraphs differ between one revision and the saved draft, as a scrolling column of
 * cards under a fixed heading. Every comparison starts in restart(), which cancels the one before,
 * clears its result, redraws the body and calls run(). run() loads the revision's text, compares
 * it on a pool thread and leaves the outcome in m_changes or m_failed; rebuild() then draws the
 * body from those two and m_savedText. Each callback checks the shared cancel flag and the
 * generation before it touches the view's state.
 */
#include "views/editor/RevisionComparisonView.h"

#include <QEvent>

#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/LoadingView.h"
#include "views/editor/RevisionDateText.h"
#include "views/editor/RevisionHeading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QFutureWatcher>

#include <qcoro/qcorotask.h>

namespace mirefell {

// Builds the frame once; later changes replace just the contents of m_body. restart() has to come
// last, because it fills m_body and may lead to callbacks that read m_scroll.
RevisionComparisonView::RevisionComparisonView(RevisionSnapshotStore::Entry revision, std::optional<QString> savedText,
                                               std::function<QCoro::Task<Expected<QString, QString>>(QString)> load,
                                               QWidget* parent)
    : QWidget(parent), m_revision(std::move(revision)), m_savedText(std::move(savedText)), m_loadRevisionText(std::move(load))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto* heading = revisionHeading(tr("Selected Version → Current Saved Draft"), content);
    auto* headingLines = new QVBoxLayout;
    headingLines->setSpacing(4);
    headingLines->addWidget(heading);
    auto* date = new ThemeLabel(revisiondates::dateTimeText(m_revision.modifiedAt, QLocale()),
                                AppTheme::Colors::textSecondary, font(), content);
    date->setObjectName(QStringLiteral("revisionDate"));
    headingLines->addWidget(date);
    column->addLayout(headingLines);
    // The change rows stand in the same column as the heading, as far apart.
    m_body = new QVBoxLayout;
    m_body->setSpacing(16);
    column->addLayout(m_body);
    // Takes up the spare height, so a few cards stay at the top instead of spreading down the
    // view.
    column->addStretch(1);
    scroll->setWidget(content);
    // More rows as the reader nears the end, or while the rows shown do not fill the view.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RevisionComparisonView::showMoreRowsIfNeeded);
    // The range changes in the middle of a layout pass, so the check waits for the next turn of
    // the event loop. Each batch added changes the range again, which repeats the check until the
    // view is filled or the changes run out.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { QTimer::singleShot(0, this, &RevisionComparisonView::showMoreRowsIfNeeded); });
    restart();
}

RevisionComparisonView::~RevisionComparisonView()
{
    // The worker holds its own reference to the flag, so it can still read it after the view is
    // gone.
    if (m_cancelled)
        *m_cancelled = true;
}

void RevisionComparisonView::setSavedText(const std::optional<QString>& savedText)
{
    // An unchanged text keeps the present result, the scroll position and a comparison still under
    // way.
    if (savedText == m_savedText)
        return;
    m_savedText = savedText;
    restart();
}

void RevisionComparisonView::restart()
{
    // The old run keeps the old flag, so that one is set and a new one made; clearing the same
    // flag again would bring the old run back to life.
    if (m_cancelled)
        *m_cancelled = true;
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    // Cleared before rebuild(), which chooses what to show from these two members.
    m_changes.reset();
    m_failed = false;
    rebuild();
    run(++m_generation, m_cancelled);
}

QString RevisionComparisonView::bodyMessage() const
{
    // The first test that holds decides the message. An empty answer means there are changes to
    // show as rows, and rebuild() relies on that when it dereferences m_changes.
    if (!m_savedText)
        return tr("Save the current draft to compare versions.");
    if (m_failed)
        return tr("Couldn’t read this version for comparison.");
    if (!m_changes)
        return tr("Comparing drafts…");
    // An empty list is a finished comparison without differences; no list at all, tested above, is
    // one still running.
    if (m_changes->empty())
        return tr("The paragraph text is identical. Formatting and page layout may still differ; use Full Draft to "
                  "review before restoring.");
    return {};
}

void RevisionComparisonView::run(quint64 generation, std::shared_ptr<std::atomic_bool> cancelled)
{
    if (!m_savedText)
        return;
    // Copied now, since m_savedText may be replaced while the revision's text is loading.
    const QString saved = *m_savedText;
    QPointer<RevisionComparisonView> self(this);
    QCoro::connect(m_loadRevisionText(m_revision.id), this,
                   [self, generation, cancelled, saved](const Expected<QString, QString>& loaded) {
                       // The pointer is tested first because m_generation is read through it. If
                       // run 1 finishes loading after setSavedText() has started run 2, its text
                       // is dropped here.
                       if (!self || *cancelled || generation != self->m_generation)
                           return;
                       if (!loaded) {
                           self->m_failed = true;
                           self->rebuild();
                           return;
                       }
                       const QString revisionText = *loaded;
                       using Changes = std::vector<RevisionParagraphChange>;
                       auto* watcher = new QFutureWatcher<Changes>(self);
                       // Connected before the future is set, so that a comparison that ends at
                       // once is not missed.
                       QObject::connect(watcher, &QFutureWatcher<Changes>::finished, self,
                                        [self, watcher, generation, cancelled] {
                                            // Before the test, so a dropped result frees its
                                            // watcher too; deferred, because the watcher is still
                                            // emitting the signal.
                                            watcher->deleteLater();
                                            if (!self || *cancelled || generation != self->m_generation)
                                                return;
                                            self->m_changes = watcher->result();
                                            self->rebuild();
                                        });
                       // The worker gets copies of both texts and the flag, and nothing of the
                       // view, so it may run on after the view has ended.
                       watcher->setFuture(QtConcurrent::run([revisionText, saved, cancelled] {
                           return RevisionParagraphChange::compare(revisionText, saved,
                                                                   [cancelled] { return cancelled->load(); });
                       }));
                   });
}

void RevisionComparisonView::showMoreRowsIfNeeded()
{
    if (!m_changes || m_shownRows >= int(m_changes->size()))
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Within a page of the end of what is built.
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return;
    // With 150 changes the count goes from 60 to 120 and then to 150, after which the first test
    // returns. appendRow() advances m_shownRows, which ends the loop.
    const int end = std::min(int(m_changes->size()), m_shownRows + rowBatch);
    while (m_shownRows < end)
        appendRow((*m_changes)[std::size_t(m_shownRows)]);
}

void RevisionComparisonView::styleRow(QWidget* row)
{
    // Resolved to a fixed colour here, and written with its alpha, since the plain form of the
    // name would make the fill opaque. The selector keeps the card's look off the labels inside it
    // and needs the row's object name to be set.
    const QColor fill = ControlLook::textQuaternary.withOpacity(0.35).resolve(this);
    row->setStyleSheet(QStringLiteral("#RevisionChangeRow { background: %1; border-radius: 8px; }")
                           .arg(fill.name(QColor::HexArgb)));
}

void RevisionComparisonView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The rows' card colour is written into their style sheet, which also holds their texts to
    // the palette they were polished with: both are set again for the new appearance.
    if (event->type() == QEvent::PaletteChange)
        for (QWidget* row : findChildren<QWidget*>(QStringLiteral("RevisionChangeRow")))
            styleRow(row);
}

// Adds one card at the end of the body. m_shownRows is both the number of cards built and the
// index of the next change, so changes must be appended in order.
void RevisionComparisonView::appendRow(const RevisionParagraphChange& change)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("RevisionChangeRow"));
    styleRow(row);
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(12, 12, 12, 12);
    rowLayout->setSpacing(4);
    // Decides both colour and icon: any kind other than added gets the red and the minus.
    const bool added = change.kind == RevisionParagraphChange::Kind::added;
    auto* kind = new QLabel(row);
    // The system green and red, each in its form for the current appearance.
    constexpr ThemeColor systemGreen =
        ThemeColor::adaptive({52 / 255.0, 199 / 255.0, 89 / 255.0}, {48 / 255.0, 209 / 255.0, 88 / 255.0});
    constexpr ThemeColor systemRed =
        ThemeColor::adaptive({255 / 255.0, 59 / 255.0, 48 / 255.0}, {255 / 255.0, 69 / 255.0, 58 / 255.0});
    const QColor colour = (added ? systemGreen : systemRed).resolve(row);
    kind->setText(RevisionParagraphChange::toRaw(change.kind));
    QFont f = AppTheme::Typography::bodySmall();
    f.setWeight(QFont::DemiBold);
    kind->setFont(f);
    QPalette p = kind->palette();
    p.setColor(QPalette::WindowText, colour);
    kind->setPalette(p);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(row);
    icon->setPixmap(SymbolIcon::pixmap(added ? u"plus.circle" : u"minus.circle", 14, colour, devicePixelRatioF()));
    header->addWidget(icon);
    header->addWidget(kind);
    header->addStretch(1);
    rowLayout->addLayout(header);
    auto* text = new QLabel(change.text.isEmpty() ? QStringLiteral("Blank paragraph") : change.text, row);
    text->setWordWrap(true);
    // A paragraph containing something like <b> is shown as written; left to detect the format,
    // the label could read it as markup.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rowLayout->addWidget(text);
    // Kind and text together, so the card can be announced as one thing.
    row->setAccessibleName(kind->text() + QStringLiteral(": ") + text->text());
    m_body->addWidget(row);
    ++m_shownRows;
}

void RevisionComparisonView::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The cards are gone, so counting starts again; a stale count would make later batches skip
    // changes.
    m_shownRows = 0;
    const QString message = bodyMessage();
    if (m_savedText && !m_failed && !m_changes) {
        // Comparing: the spinner with its caption, at the leading edge.
        auto* comparing = new LoadingView(message, ControlSize::small, this);
        comparing->setObjectName(QStringLiteral("RevisionComparing"));
        m_body->addWidget(comparing, 0, Qt::AlignLeft);
    } else if (!message.isEmpty()) {
        auto* label = new QLabel(message, this);
        label->setWordWrap(true);
        // Identical texts are a result and are written in the secondary colour; the other messages
        // keep the label's own.
        if (m_changes && m_changes->empty()) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, AppTheme::Colors::textSecondary.resolve(this));
            label->setPalette(p);
        }
        m_body->addWidget(label);
    } else {
        // The first batch only; showMoreRowsIfNeeded() adds the rest.
        for (std::size_t i = 0; i < m_changes->size() && i < std::size_t(rowBatch); ++i)
            appendRow((*m_changes)[i]);
    }
    // Sent after every rebuild. The first comes from the constructor, before anyone can be
    // connected, so a listener has to read the starting state itself.
    emit stateChanged();
}

} // namespace mirefell
