/*
 * Builds the Timeline screen and keeps its pages in step with one TimelineViewState. User actions
 * such as mode clicks, scope choices, drops and deletions go to the state. Its listChanged signal
 * runs refresh, which refills the event and era models and then calls syncMode, while modeChanged
 * runs syncMode alone to pick the visible page. The list and visual pages share one event model,
 * so a row number means the same event in both. Sheets and menus open without blocking and delete
 * themselves on closing, and failure texts from moves and deletions end up in report.
 */
#include "views/story/TimelineView.h"

#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/ScopeContext.h"
#include "views/components/ShrinkingLabel.h"
#include "views/story/EmptyStateEmblem.h"
#include "views/story/GradientCapsuleButton.h"
#include "views/story/ScopeTransferDialogs.h"
#include "views/story/StoryListScreen.h"
#include "views/story/StorySheetSupport.h"
#include "views/story/TimelineRows.h"
#include "views/story/TimelineSheets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The list of the list mode: rows are dragged to reorder; a drop hands the dragged rows and the
// row they land before to the screen instead of moving model rows itself.
class TimelineListView : public StoryListScreen::KeyedListView {
public:
    // Receives the dragged rows and a destination from 0 to the row count, where the row count
    // means after the last row. Positions are counted as the list stands before the move. While
    // this is empty, drops are ignored.
    std::function<void(const std::vector<int>& rows, int destination)> onDrop;
    using KeyedListView::KeyedListView;

protected:
    // Replaces the base drag handling, which would remove the source rows itself after a move.
    // Here the result of the drag is ignored, because the reordering has already been done by
    // dropEvent through onDrop.
    void startDrag(Qt::DropActions) override
    {
        QModelIndexList indexes = selectedIndexes();
        // A row can be current without being selected, so the current row stands in for an empty
        // selection. With neither, there is nothing to drag.
        if (indexes.isEmpty() && currentIndex().isValid())
            indexes << currentIndex();
        if (indexes.isEmpty())
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(model()->mimeData(indexes));
        // Blocks until the drag ends, so a drop on this list is fully handled before this returns.
        // Qt deletes the QDrag object itself.
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Only drags that began in this same list are let in, since the payload is a set of row
        // numbers that means nothing in another list.
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // The base runs first for its drop indicator and automatic scrolling. It may refuse the
        // position, so acceptance for the list's own drags has to come after it.
        KeyedListView::dragMoveEvent(event);
        if (event->source() == this)
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (event->source() != this || !onDrop) {
            event->ignore();
            return;
        }
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        int destination = model()->rowCount();
        // The half of the row under the pointer decides the side: over row 2, the lower half gives
        // 3 and the upper half or the exact centre gives 2. A point on no row keeps the row count,
        // which puts the events at the end.
        if (index.isValid())
            destination = at.y() > visualRect(index).center().y() ? index.row() + 1 : index.row();
        const auto rows = TimelineEventListModel::draggedRows(event->mimeData());
        event->setDropAction(Qt::CopyAction); // nothing for the source to remove afterwards
        event->accept();
        // The base drop handler is not called, so the dragging state is ended and the viewport
        // repainted here. Otherwise the drop indicator could stay on screen.
        setState(NoState);
        viewport()->update();
        // Runs last, when the event is answered and the view is out of its dragging state, because
        // the callback changes the order of the events this view shows.
        onDrop(rows, destination);
    }
};

// Gives the list, visual and eras pages the same behaviour and returns the pointer it was given,
// so a view can be configured where it is created.
QListView* configuredList(QListView* list, const QString& name)
{
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A permanent scroll bar keeps the viewport width constant as content grows, which matters
    // because row heights depend on that width.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows are laid out 60 at a time, with control returning to the event loop in between, so a
    // long timeline does not hold up the window.
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(60);
    // Heights follow the width: lay out again when it changes.
    list->setWordWrap(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Makes the view emit customContextMenuRequested instead of handling the menu itself. The
    // visual page's menu connection depends on it.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

} // namespace

// Splits one scope key into its document and series ids. It passes neither a dismiss callback nor
// a parent, so both take their declared defaults.
TimelineView* TimelineView::forScopeKey(store::ModelContext& context, const QString& scopeKey)
{
    return new TimelineView(context, ScopeContext::documentIdOfScopeKey(scopeKey),
                            ScopeContext::seriesIdOfScopeKey(scopeKey));
}

// Builds every page once, then wires the signals, and fills the models last through refresh. The
// two ids are moved into the state, so later code has to read them from m_state->scope() and not
// from the parameters.
TimelineView::TimelineView(store::ModelContext& context, std::optional<QString> documentId,
                           std::optional<QString> seriesId, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_state(new TimelineViewState(context, std::move(documentId), std::move(seriesId), this)),
      m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("timelineView"));
    setWindowTitle(tr("Timeline"));
    m_dialogs = new ScopeTransferDialogs(m_state->transfers(), *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar: Done, the title, the era backdrop switch and the add button.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    toolbar->setSpacing(8);
    m_done = new QPushButton(tr("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    toolbar->addWidget(m_done);
    auto* title = new QLabel(tr("Timeline"), this);
    title->setFont(AppTheme::Typography::headline());
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    m_backdrop = new QToolButton(this);
    m_backdrop->setObjectName(QStringLiteral("eraBackdropButton"));
    m_backdrop->setAutoRaise(true);
    m_backdrop->setToolTip(tr("Era Backdrop"));
    m_backdrop->setAccessibleName(tr("Era Backdrop"));
    toolbar->addWidget(m_backdrop);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addEventButton"));
    m_add->setIcon(SymbolIcon::icon(u"plus", AppTheme::Colors::accent));
    m_add->setToolTip(tr("Add Event"));
    m_add->setAccessibleName(tr("Add Event"));
    m_add->setAutoRaise(true);
    toolbar->addWidget(m_add);
    column->addLayout(toolbar);

    // m_scopePicker is set by this call. Its change signal is connected further down, so choosing
    // the initial entry here does not write back to the state.
    m_scopeRow = StoryListScreen::makeScopeRow(this, m_state->scope(), m_state->selectedScope(), m_scopePicker);
    column->addWidget(m_scopeRow);

    // The mode picker: one segment per mode.
    m_modeRow = new QWidget(this);
    m_modeRow->setObjectName(QStringLiteral("viewModePicker"));
    m_modeRow->setAccessibleName(tr("View Mode"));
    auto* modeLayout = new QHBoxLayout(m_modeRow);
    modeLayout->setContentsMargins(16, 12, 16, 12);
    modeLayout->setSpacing(0);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    for (TimelineViewMode mode : allCases<TimelineViewMode>()) {
        auto* button = new QToolButton(m_modeRow);
        button->setObjectName(QStringLiteral("mode-") + toRaw(mode));
        button->setText(displayName(mode));
        button->setIcon(SymbolIcon::icon(symbolName(mode)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The chosen segment reads bold, in every appearance.
        connect(button, &QToolButton::toggled, button, [button](bool on) {
            QFont font = button->font();
            font.setBold(on);
            button->setFont(font);
        });
        // The mode's integer value serves as the button id. modeButton looks the button up by it,
        // and the click handler casts the id back to a mode.
        m_modes->addButton(button, int(mode));
        modeLayout->addWidget(button);
    }
    column->addWidget(m_modeRow);

    m_batchBar = m_dialogs->makeBatchBar(this);
    column->addWidget(m_batchBar);

    // Main area.
    m_stack = new QStackedWidget(this);
    m_events = new TimelineEventListModel(this);
    auto* list = new TimelineListView(m_stack);
    m_list = configuredList(list, QStringLiteral("timelineList"));
    // The same model is set on the visual page below, so one setEvents call in refresh updates
    // both.
    m_list->setModel(m_events);
    m_rows = new TimelineEventRow(*m_state, m_list);
    m_list->setItemDelegate(m_rows);
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    // Restricts the view to moves within itself. The model does not carry out the move: dropEvent
    // passes it to the state.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_stack->addWidget(m_list);

    m_visual = new VisualTimelineView(*m_state, m_stack);
    configuredList(m_visual, QStringLiteral("visualTimeline"));
    m_visual->setModel(m_events);
    m_stack->addWidget(m_visual);

    m_eraModel = new EraListModel(this);
    m_erasList = configuredList(new QListView(m_stack), QStringLiteral("erasTimeline"));
    m_erasList->setModel(m_eraModel);
    m_cards = new EraTimelineCard(*m_state, m_erasList);
    m_erasList->setItemDelegate(m_cards);
    m_stack->addWidget(m_erasList);

    // The eras mode without eras.
    auto* noErasScroll = new QScrollArea(m_stack);
    // Shown by syncMode only when the eras mode is chosen and there are events but no eras. With
    // no events either, the general empty state takes its place.
    noErasScroll->setObjectName(QStringLiteral("noErasView"));
    noErasScroll->setWidgetResizable(true);
    noErasScroll->setFrameShape(QFrame::NoFrame);
    auto* noEras = new QWidget;
    auto* noErasColumn = new QVBoxLayout(noEras);
    noErasColumn->setContentsMargins(16, 32, 16, 32);
    noErasColumn->setSpacing(12);
    auto* clock = new QLabel(noEras);
    SymbolIcon::showOnLabel(clock, u"clock.arrow.circlepath", 40, AppTheme::Colors::textTertiary);
    noErasColumn->addWidget(clock, 0, Qt::AlignHCenter);
    noErasColumn->addWidget(new ThemeLabel(tr("No Historical Eras"), AppTheme::Colors::textPrimary,
                                           AppTheme::Typography::captionSemibold(), noEras),
                            0, Qt::AlignHCenter);
    auto* noErasMessage = new ThemeLabel(tr("Add eras from Worldbuilding to see them on your timeline."),
                                         AppTheme::Colors::textSecondary, AppTheme::Typography::body(), noEras);
    noErasMessage->setWordWrap(true);
    noErasMessage->setAlignment(Qt::AlignCenter);
    noErasColumn->addWidget(noErasMessage);
    noErasColumn->addStretch(1);
    noErasScroll->setWidget(noEras);
    m_noEras = noErasScroll;
    m_stack->addWidget(noErasScroll);

    // Neither events nor eras: the calendar-and-clock symbol over a disc tinted from the accent
    // to the success colour. Its figures follow the compact flag (setCompact).
    m_emptyEmblem = new EmptyStateEmblem(QStringLiteral("timelineEmblem"), QStringLiteral("calendar.badge.clock"),
                                         AppTheme::Colors::accent, AppTheme::Colors::success, 50.0 / 120.0);
    const StoryListScreen::ScrollingEmptyState emptyState = StoryListScreen::makeScrollingEmptyState(
        this, m_stack, m_emptyEmblem,
        {QStringLiteral("timelineEmptyState"), tr("No Events Yet"), tr("Add story events to track your narrative timeline."),
         tr("Add Event"), QStringLiteral("emptyAddEventButton"), 32,
         std::pair<ThemeColor, ThemeColor>{AppTheme::Colors::accent, AppTheme::Colors::success}});
    QPushButton* emptyAdd = emptyState.button;
    m_emptyState = emptyState.area;
    m_emptyColumn = emptyState.state.column;
    m_emptyTitle = emptyState.state.title;
    m_emptyTitle->setObjectName(QStringLiteral("timelineEmptyTitle"));
    m_emptyTitle->setColor(AppTheme::Colors::textPrimary);
    m_emptyTitle->setMinimumScale(0.8);
    m_emptyMessage = emptyState.state.message;
    m_emptyMessage->setObjectName(QStringLiteral("timelineEmptyMessage"));
    m_emptyMessage->setColor(AppTheme::Colors::textSecondary);
    // The cast gives null if the button is of another class, which is why setCompact tests
    // m_emptyButton before setting its padding. The click connection uses the plain button pointer
    // and works either way.
    m_emptyButton = qobject_cast<GradientCapsuleButton*>(emptyState.button);
    m_stack->addWidget(emptyState.area);
    column->addWidget(m_stack, 1);

    // Wiring.
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
        else
            window()->close();
    });
    connect(m_add, &QToolButton::clicked, this, &TimelineView::showAddSheet);
    connect(emptyAdd, &QPushButton::clicked, this, &TimelineView::showAddSheet);
    connect(m_backdrop, &QToolButton::clicked, this, [this] { m_state->setShowEras(!m_state->showEras()); });
    // A combo box without a current entry reports index -1, which must not be turned into a
    // filter. Each entry's data is the filter as an integer, the same form showEvent searches for.
    connect(m_scopePicker, &QComboBox::currentIndexChanged, this, [this] {
        if (m_scopePicker->currentIndex() >= 0)
            m_state->setSelectedScope(TimelineViewState::Filter(m_scopePicker->currentData().toInt()));
    });
    // idClicked is emitted for clicks but not for setChecked, so syncMode can check a button
    // without sending the mode back to the state.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { m_state->setViewMode(TimelineViewMode(id)); });
    StoryListScreen::wireRows<TimelineEvent>(
        list, m_state->transfers(), this,
        {[this](int row) { return m_events->eventAt(row); }, [this](TimelineEvent& e) { openEvent(e); },
         [this](TimelineEvent& e) { deleteEvent(e); },
         [this](TimelineEvent& e, const QPoint& at) { showContextMenu(e, at, true); }});
    // The state performs the move and returns a failure text or nothing, which report shows or
    // skips.
    list->onDrop = [this](const std::vector<int>& rows, int destination) {
        report(m_state->moveEvents(rows, destination));
    };
    connect(m_visual, &VisualTimelineView::eventClicked, this, [this](int row) {
        if (TimelineEvent* e = m_events->eventAt(row))
            openEvent(*e);
    });
    connect(m_visual, &VisualTimelineView::eraClicked, this, [this](HistoricalEra* era) { openEra(*era); });
    // The position is in viewport coordinates, so it serves indexAt directly and is mapped to the
    // screen for the menu. Over empty space the index is invalid and its row is -1, for which no
    // event is expected and no menu opens. The false leaves out the Delete entry.
    connect(m_visual, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        if (TimelineEvent* e = m_events->eventAt(m_visual->indexAt(at).row()))
            showContextMenu(*e, m_visual->viewport()->mapToGlobal(at), false);
    });
    connect(m_erasList, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (HistoricalEra* era = m_eraModel->eraAt(index.row()))
            openEra(*era);
    });
    // Lets the keyboard open an era. A double click also emits activated, but with the mouse
    // button still down and after its first click has opened the sheet, so requiring no pressed
    // button avoids a second sheet.
    connect(m_erasList, &QListView::activated, this, [this](const QModelIndex& index) {
        if (QApplication::mouseButtons() == Qt::NoButton)
            if (HistoricalEra* era = m_eraModel->eraAt(index.row()))
                openEra(*era);
    });
    connect(m_state, &TimelineViewState::listChanged, this, &TimelineView::refresh);
    connect(m_state, &TimelineViewState::modeChanged, this, &TimelineView::syncMode);
    // Rows make room for the batch mark while a batch is being picked.
    connect(&m_state->transfers(), &ScopeTransferController::changed, m_list, [this, batching = false]() mutable {
        if (m_state->transfers().isBatchSelecting() != batching) {
            batching = !batching;
            m_list->doItemsLayout();
        }
    });
    // Applies the fonts, margins and sizes that the construction above left unset. A first call
    // gets through even though the flag may already be false, because m_laidOut is not yet set.
    setCompact(false);
    refresh();
}

// Returns null when no button carries the mode's id, so callers check the result as syncMode does.
QAbstractButton* TimelineView::modeButton(TimelineViewMode mode) const
{
    return m_modes->button(int(mode));
}

QWidget* TimelineView::currentPage() const
{
    return m_stack->currentWidget();
}

// Reloads both models from the state and keeps the current event by id, since its row may change:
// an event that moves from row 4 to row 1 stays current. If the event is no longer found, no row
// is made current again here.
void TimelineView::refresh()
{
    const QString currentId = m_list->currentIndex().data(TimelineEventListModel::IdRole).toString();
    m_events->setEvents(m_state->events());
    m_eraModel->setEras(m_state->eras());
    // rowOf counts in the state's list, so its result fits the model only because setEvents has
    // just filled the model from that list.
    if (!currentId.isEmpty())
        if (TimelineEvent* e = m_state->event(currentId))
            m_list->setCurrentIndex(m_events->index(m_state->rowOf(e)));
    m_scopeRow->setVisible(m_state->showsScopePicker());
    syncMode();
}

// Chooses the page from the mode and the content. With no events and no eras, the empty state wins
// in every mode. With no events but two eras, the list mode shows an empty list; with three events
// and no eras, the eras mode shows the "No Historical Eras" page.
void TimelineView::syncMode()
{
    const TimelineViewMode mode = m_state->viewMode();
    if (QAbstractButton* button = modeButton(mode); button && !button->isChecked())
        button->setChecked(true);
    const bool nothing = m_state->events().empty() && m_state->eras().empty();
    QWidget* page = m_emptyState;
    if (!nothing) {
        switch (mode) {
        case TimelineViewMode::list: page = m_list; break;
        case TimelineViewMode::visual: page = m_visual; break;
        case TimelineViewMode::eras: page = m_state->eras().empty() ? m_noEras : m_erasList; break;
        }
    }
    m_stack->setCurrentWidget(page);
    // The batch bar needs all three: a scope picker on screen, the list mode and at least one
    // event. The visual and eras pages do not offer it.
    m_batchBar->setVisible(m_state->showsScopePicker() && mode == TimelineViewMode::list && !m_state->events().empty());
    const bool backdrop = mode == TimelineViewMode::visual && !m_state->eras().empty();
    m_backdrop->setVisible(backdrop);
    m_backdrop->setIcon(SymbolIcon::icon(m_state->showEras() ? u"rectangle.stack.fill" : u"rectangle.stack",
                                         AppTheme::Colors::accent));
    m_backdrop->setChecked(m_state->showEras());
    // The visual page draws from the state as well as from the model, so a change such as the
    // backdrop switch reaches it without any model signal. It is therefore laid out and repainted
    // explicitly.
    if (mode == TimelineViewMode::visual) {
        m_visual->doItemsLayout();
        m_visual->viewport()->update();
    }
}

// Switches every part of the screen between its narrow and regular measures. It is called on each
// resize, so it returns at once when the flag is unchanged and the measures have been applied
// before.
void TimelineView::setCompact(bool compact)
{
    if (compact == m_compact && m_laidOut)
        return;
    m_compact = compact;
    m_laidOut = true;
    m_rows->setCompact(compact);
    m_cards->setCompact(compact);
    m_visual->setCompact(compact);
    m_modeRow->layout()->setContentsMargins(compact ? 8 : 16, compact ? 6 : 12, compact ? 8 : 16, compact ? 6 : 12);
    m_batchBar->layout()->setContentsMargins(compact ? 8 : 16, 0, compact ? 8 : 16, compact ? 6 : 8);
    m_scopeRow->layout()->setContentsMargins(compact ? 8 : 12, 0, compact ? 8 : 12, 8);
    // The empty state's compact form.
    m_emptyColumn->setSpacing(compact ? 12 : 16);
    m_emptyEmblem->setDiameter(compact ? 80 : 120, compact ? 32 : 50);
    m_emptyTitle->setFont(compact ? AppTheme::Typography::headline() : AppTheme::Typography::displaySmall());
    m_emptyMessage->setFont(compact ? AppTheme::Typography::bodySmall() : AppTheme::Typography::body());
    const int messageInset = compact ? 16 : 32;
    m_emptyMessage->setContentsMargins(messageInset, 0, messageInset, 0);
    if (m_emptyButton)
        m_emptyButton->setPadding(compact ? 16 : 20, compact ? 8 : 12);
    // The row delegates now give different sizes, which the views do not notice by themselves, so
    // both delegate-based lists are laid out again.
    m_list->doItemsLayout();
    m_erasList->doItemsLayout();
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 499 gives the compact form and 500 the regular one.
    setCompact(width() < 500);
}

void TimelineView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setCompact(width() < 500);
    // A series window left on "This Book" shows everything it references.
    m_state->correctScopeOnAppearing();
    // The correction above may have changed the scope in the state without the picker following.
    // The picker is moved only if it has a matching entry that is not already current; its handler
    // then sets the scope the state already holds.
    const int index = m_scopePicker->findData(int(m_state->selectedScope()));
    if (index >= 0 && index != m_scopePicker->currentIndex())
        m_scopePicker->setCurrentIndex(index);
}

// Serves both the list and the visual page. popup returns immediately, so the actions keep a
// pointer to the event, and that record has to outlive the open menu.
void TimelineView::showContextMenu(TimelineEvent& event, const QPoint& globalPosition, bool fromList)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("timelineEventMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    TimelineEvent* target = &event;
    menu->addAction(SymbolIcon::icon(u"pencil"), tr("View / Edit"), this, [this, target] { openEvent(*target); });
    m_dialogs->addTransferEntries(*menu, event);
    if (fromList) {
        menu->addSeparator();
        menu->addAction(SymbolIcon::icon(u"trash"), tr("Delete"), this, [this, target] { deleteEvent(*target); });
    }
    menu->popup(globalPosition);
}

// Both add buttons lead here. The sheet gets its scope from the state at the moment of the click,
// so the default follows the current state. open returns without waiting for an answer.
void TimelineView::showAddSheet()
{
    auto* sheet = new AddTimelineEventSheet(m_context, m_state->scope().documentId(), m_state->scope().currentSeriesId(),
                                            m_state->defaultCreationScope(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void TimelineView::openEvent(TimelineEvent& event)
{
    auto* detail = new TimelineEventDetailView(m_context, event, m_state->sourceLabel(event), this);
    detail->setAttribute(Qt::WA_DeleteOnClose);
    // The rows show the title as it is typed, before any save: the record is the one the list
    // holds, so redrawing the rows is enough; nothing is fetched again.
    connect(detail, &TimelineEventDetailView::titleEdited, m_state, &TimelineViewState::listChanged);
    detail->open();
}

void TimelineView::openEra(HistoricalEra& era)
{
    auto* sheet = new EraDetailSheet(m_context, era, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// The state deletes by row, so the event is first turned into its current row. An event that is no
// longer in the list gives a negative row and nothing is deleted.
void TimelineView::deleteEvent(TimelineEvent& event)
{
    const int row = m_state->rowOf(&event);
    if (row < 0)
        return;
    report(m_state->deleteEvents({row}));
}

// An empty optional means the operation succeeded and shows nothing. Otherwise the text it holds
// is shown as a save error over this view.
void TimelineView::report(const std::optional<QString>& failure)
{
    if (failure)
        StorySheetSupport::showSaveError(this, *failure);
}

} // namespace mirefell
