/*
 * Builds the Relationships screen around one RelationshipsViewState and keeps its widgets in step
 * with it. Search text, scope, category ticks and row actions are passed to the state, and
 * refresh() reads the result back when the state emits listChanged. The body is a stack of three
 * pages (list, empty notice, graph), and refresh() alone decides which one shows. Adding and
 * editing happen in sheets that open without blocking and delete themselves on closing. Failed
 * verify and delete calls come back as an optional error, which is shown over this screen.
 */
#include "views/story/RelationshipsView.h"

#include "models/story/EntityRelationship.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "views/components/ZoomPanCanvas.h"
#include "views/story/AddProfileSheet.h"
#include "views/story/EmptyStateEmblem.h"
#include "views/story/RelationshipGraphView.h"
#include "views/story/RelationshipRow.h"
#include "views/story/RelationshipSheets.h"
#include "views/story/ScopeTransferDialogs.h"
#include "views/story/StoryListScreen.h"
#include "views/story/StorySheetSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

// Splits a single scope key into the two optional ids the constructor takes. The view has no
// parent and no dismiss callback, so the caller owns it.
RelationshipsView* RelationshipsView::forScopeKey(store::ModelContext& context, const QString& scopeKey)
{
    return new RelationshipsView(context, ScopeContext::documentIdOfScopeKey(scopeKey),
                                 ScopeContext::seriesIdOfScopeKey(scopeKey));
}

// The state is created first because the transfer dialogs, scope row, list and graph below are all
// built from it. The widgets are made before the connections, since the handlers and the closing
// refresh() use nearly all of them.
RelationshipsView::RelationshipsView(store::ModelContext& context, std::optional<QString> documentId,
                                     std::optional<QString> seriesId, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_state(new RelationshipsViewState(context, std::move(documentId), std::move(seriesId), this)),
      m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("relationshipsView"));
    setWindowTitle(tr("Relationships"));
    m_dialogs = new ScopeTransferDialogs(m_state->transfers(), *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const StoryListScreen::Toolbar bar = StoryListScreen::makeToolbar(
        this,
        {tr("Relationships"), QStringLiteral("relationshipSearchField"), tr("Search relationships..."),
         QStringLiteral("addRelationshipButton"), QStringLiteral("plus.circle.fill"), tr("Add Relationship"), 8},
        m_onDismiss);
    QHBoxLayout* toolbar = bar.layout;
    m_search = bar.search;
    m_add = bar.add;
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("relationshipsMenuButton"));
    m_menuButton->setIcon(SymbolIcon::icon(u"ellipsis.circle", AppTheme::Colors::accent));
    m_menuButton->setAccessibleName(tr("View Options"));
    m_menuButton->setToolTip(tr("View Options"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(m_menuButton);
    column->addLayout(toolbar);

    // The last argument is an output: m_scopePicker is set by this call and nowhere else here, so
    // the call must come before the picker is connected further down.
    m_scopeRow = StoryListScreen::makeScopeRow(this, m_state->scope(), m_state->selectedScope(), m_scopePicker);
    column->addWidget(m_scopeRow);

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(16, 0, 16, 8);
    modeRow->setSpacing(0);
    m_modeGroup = new QButtonGroup(this);
    const std::pair<const char16_t*, QString> modes[] = {{u"list.bullet", tr("List")},
                                                         {u"point.3.connected.trianglepath.dotted", tr("Graph")}};
    // The loop index is also the button id, and a click casts that id straight to ViewMode. The
    // order of modes[] must therefore match the enum: 0 is list, 1 is graph. The first segment
    // starts checked to agree with m_mode's initial value.
    for (int i = 0; i < 2; ++i) {
        auto* segment = new QPushButton(SymbolIcon::icon(modes[i].first), modes[i].second, this);
        segment->setObjectName(i == 0 ? QStringLiteral("listModeButton") : QStringLiteral("graphModeButton"));
        segment->setCheckable(true);
        segment->setChecked(i == 0);
        m_modeGroup->addButton(segment, i);
        modeRow->addWidget(segment, 1);
    }
    column->addLayout(modeRow);

    m_batchBar = m_dialogs->makeBatchBar(this);
    column->addWidget(m_batchBar);

    m_stack = new QStackedWidget(this);
    // The model asks for a row's source label through this callback, so the scope logic stays in
    // the state.
    m_model = new RelationshipListModel([this](const EntityRelationship& r) { return m_state->sourceLabel(r); }, this);
    // The local pointer keeps the KeyedListView type for wireRows below; the member is a plain
    // QListView, which is what the accessor hands out.
    auto* list = new StoryListScreen::KeyedListView(m_stack);
    m_list = list;
    m_list->setObjectName(QStringLiteral("relationshipList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RelationshipRowDelegate(StoryListScreen::batchMarks(m_state->transfers()), m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // A description wraps to a second line only when the row is narrow: rows are measured again
    // whenever the list changes width.
    m_list->setResizeMode(QListView::Adjust);
    // With this policy Qt emits customContextMenuRequested instead of handling the request inside
    // the list, which lets the screen show its own menu for a row.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_stack->addWidget(m_list);

    auto* empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("relationshipsEmptyState"));
    const StoryListScreen::EmptyState emptyState =
        StoryListScreen::fillEmptyState(empty,
                                        new EmptyStateEmblem(QStringLiteral("relationshipsEmptyEmblem"),
                                                             QStringLiteral("point.3.connected.trianglepath.dotted"),
                                                             AppTheme::Colors::organization, AppTheme::Colors::character,
                                                             50.0 / 120.0, empty),
                                        32);
    m_emptyTitle = emptyState.title;
    m_emptyTitle->setObjectName(QStringLiteral("relationshipsEmptyTitle"));
    m_emptyMessage = emptyState.message;
    m_emptyButton = emptyState.button;
    m_emptyButton->setObjectName(QStringLiteral("emptyStateButton"));
    // The order of the addWidget calls fixes the page indexes: list 0, empty page 1, graph 2.
    // refresh() selects the empty page by its number.
    m_stack->addWidget(empty);
    m_graph = new RelationshipGraphView(*m_state, m_stack);
    m_stack->addWidget(m_graph);
    column->addWidget(m_stack, 1);

    m_menuButton->setMenu(buildMenu());
    connect(m_add, &QToolButton::clicked, this, &RelationshipsView::showAddSheet);
    // The button has two jobs, chosen at click time with the same threshold refresh() uses for its
    // text. With 1 profile it opens the character sheet; with 2 or more it opens the relationship
    // sheet.
    connect(m_emptyButton, &QPushButton::clicked, this, [this] {
        if (m_state->documentProfiles().size() >= 2)
            showAddSheet();
        else
            showAddCharacter();
    });
    connect(m_search, &QLineEdit::textChanged, m_state, &RelationshipsViewState::setSearchText);
    // Each picker item must carry its Filter value as an int in its data. An item without data
    // would read as 0 and select whichever filter has that value.
    connect(m_scopePicker, &QComboBox::currentIndexChanged, this, [this] {
        m_state->setSelectedScope(RelationshipsViewState::Filter(m_scopePicker->currentData().toInt()));
    });
    // idClicked reports clicks, not setChecked() calls, so the setChecked() in setViewMode() does
    // not lead back here.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) { setViewMode(ViewMode(id)); });
    StoryListScreen::wireRows<EntityRelationship>(
        list, m_state->transfers(), this,
        {[this](int row) { return m_model->relationshipAt(row); },
         [this](EntityRelationship& r) { editRelationship(r); }, [this](EntityRelationship& r) { confirmDelete(r); },
         [this](EntityRelationship& r, const QPoint& at) { showContextMenu(r, at); }});
    // Hover buttons stand in for the row's swipes: Verify or Unverify (tinted green, as its swipe
    // is), then Delete.
    StoryListScreen::addHoverActions<EntityRelationship>(
        m_list, QStringLiteral("relationshipRowActions"), [this](int row) { return m_model->relationshipAt(row); },
        [this](EntityRelationship& r, const QRect& item) {
            // Gives the hover buttons a point to sit at rather than an area: the left edge of the
            // row's trailing items, at mid height. Rounding down keeps the point from landing
            // inside those items, so an edge at 412.7 gives 412.
            const int left = int(std::floor(
                RelationshipRowDelegate::trailingItemsLeft(r, item, m_state->transfers().isBatchSelecting())));
            return QRect(QPoint(left, item.center().y()), QSize(0, 0));
        },
        {{QStringLiteral("verifyRowButton"),
          [](EntityRelationship& r) {
              // The look is worked out from the record, so the same button offers the opposite
              // action once the flag has changed.
              return r.isVerified()
                  ? StoryListScreen::HoverButtonLook{QStringLiteral("checkmark.seal"), ThemeColor::named(u"green"), tr("Unverify")}
                  : StoryListScreen::HoverButtonLook{QStringLiteral("checkmark.seal.fill"), ThemeColor::named(u"green"),
                                                     tr("Verify")};
          },
          [this](EntityRelationship& r) { toggleVerified(r); }},
         {QStringLiteral("deleteRowButton"),
          [](EntityRelationship&) {
              return StoryListScreen::HoverButtonLook{QStringLiteral("trash"), AppTheme::Colors::error, tr("Delete")};
          },
          [this](EntityRelationship& r) { confirmDelete(r); }}});
    // The connection covers later changes only, so the first refresh() is made by hand. It fills
    // the model and sets the visibility and enabled state of the controls.
    connect(m_state, &RelationshipsViewState::listChanged, this, &RelationshipsView::refresh);
    refresh();
}

// Creates the menu once and refills it just before it is shown, so ticks and enabled entries match
// the state of that moment. Clearing deletes the old actions together with their connections, so
// handlers do not pile up from one opening to the next.
QMenu* RelationshipsView::buildMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("relationshipsMenu"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        menu->addSection(tr("Filter by Category"));
        for (RelationshipCategory category : allCases<RelationshipCategory>()) {
            QAction* toggle = menu->addAction(SymbolIcon::icon(symbolName(category)), displayName(category));
            toggle->setCheckable(true);
            // The tick is set before the signal is connected. The other way round, merely opening
            // the menu would report each ticked category to the state as a user's choice.
            toggle->setChecked(m_state->selectedCategories().contains(category));
            connect(toggle, &QAction::toggled, this,
                    [this, category](bool on) { m_state->setCategorySelected(category, on); });
        }
        // What follows acts on the graph, so in list mode the menu ends with the categories.
        if (m_mode != ViewMode::graph)
            return;
        menu->addSeparator();
        QAction* labels = menu->addAction(tr("Show Labels"));
        labels->setCheckable(true);
        labels->setChecked(m_graph->showLabels());
        connect(labels, &QAction::toggled, m_graph, &RelationshipGraphView::setShowLabels);
        QAction* animate = menu->addAction(tr("Animate"));
        animate->setCheckable(true);
        animate->setChecked(m_graph->animate());
        connect(animate, &QAction::toggled, m_graph, &RelationshipGraphView::setAnimate);
        menu->addSeparator();
        menu->addAction(tr("Reset View"), m_graph, [this] { m_graph->canvas()->resetView(); });
        // The two spacing entries switch off at opposite ends of the range. At 1.0 just Spread Out
        // is enabled, at 2.5 just Bring Closer, and at 1.75 both are.
        menu->addAction(tr("Spread Out"), m_graph, &RelationshipGraphView::spreadOut)->setEnabled(m_graph->nodeSpacing() < 2.5);
        menu->addAction(tr("Bring Closer"), m_graph, &RelationshipGraphView::bringCloser)->setEnabled(m_graph->nodeSpacing() > 1.0);
        menu->addAction(tr("Reorganize"), m_graph, &RelationshipGraphView::reorganize);
    });
    return menu;
}

// Reached from the mode buttons and from code. Asking for the current mode does nothing, and
// m_mode changes before the other calls so that a refresh() during them already sees the new mode.
void RelationshipsView::setViewMode(ViewMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    // A click has already checked the button; this line matters when code changes the mode.
    // Entering the graph then ends a batch selection, because refresh() hides the bar holding its
    // Cancel button.
    m_modeGroup->button(int(mode))->setChecked(true);
    if (mode == ViewMode::graph)
        m_state->transfers().endBatchSelection();
    refresh();
}

// Derives everything shown from the state and the mode, so it can be called at any time and
// repeatedly. The graph takes precedence over the empty page, and the empty page over the list.
void RelationshipsView::refresh()
{
    // The sections are replaced in graph mode too, so the list is already current when the user
    // returns to it.
    m_model->setSections(m_state->sections());
    const bool hasSeries = m_state->scope().currentSeries() != nullptr;
    const bool empty = m_state->filteredRelationships().empty();
    m_scopeRow->setVisible(hasSeries);
    // Moving a batch needs a series, the list and at least one row. In a book of a series, a
    // search that matches nothing hides this bar while the scope row stays.
    m_batchBar->setVisible(hasSeries && m_mode == ViewMode::list && !empty);
    const bool enoughProfiles = m_state->documentProfiles().size() >= 2;
    // A relationship needs two ends, so adding stays disabled below two profiles.
    m_add->setEnabled(enoughProfiles);
    if (m_mode == ViewMode::graph) {
        m_stack->setCurrentWidget(m_graph);
        return;
    }
    if (!empty) {
        m_stack->setCurrentWidget(m_list);
        return;
    }
    const bool searching = !m_state->searchText().isEmpty();
    m_emptyTitle->setText(searching ? tr("No Matching Relationships") : tr("No Relationships Yet"));
    m_emptyMessage->setText(searching ? tr("Try adjusting your search or filters.")
                                      : tr("Add relationships between your characters to map their connections.\nYou can "
                                           "also use the AI assistant to extract relationships from your manuscript."));
    m_emptyButton->setVisible(!searching);
    m_emptyButton->setText(enoughProfiles ? tr("Add Relationship") : tr("Add Character"));
    // The cast is unchecked and relies on fillEmptyState making this button a StyledButton, since
    // setSymbol is not part of QPushButton.
    static_cast<StyledButton*>(m_emptyButton)->setSymbol(enoughProfiles ? QStringLiteral("plus.circle.fill")
                                                                        : QStringLiteral("person.badge.plus"));
    m_stack->setCurrentIndex(1);
}

// The entries keep a pointer to the relationship, and popup() returns at once, so the record must
// outlive the open menu.
void RelationshipsView::showContextMenu(EntityRelationship& relationship, const QPoint& globalPosition)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("relationshipContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    EntityRelationship* target = &relationship;
    menu->addAction(SymbolIcon::icon(u"pencil"), tr("View / Edit"), this, [this, target] { editRelationship(*target); });
    if (relationship.isVerified())
        menu->addAction(SymbolIcon::icon(u"checkmark.seal"), tr("Unverify"), this, [this, target] { toggleVerified(*target); });
    else
        menu->addAction(SymbolIcon::icon(u"checkmark.seal.fill"), tr("Verify"), this, [this, target] { toggleVerified(*target); });
    // This adds its own leading separator, and nothing at all when no transfer is possible. Delete
    // is thus set off by one separator in either case.
    m_dialogs->addTransferEntries(*menu, relationship);
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(u"trash"), tr("Delete"), this, [this, target] { confirmDelete(*target); });
    menu->popup(globalPosition);
}

// Does not check the number of profiles itself: the toolbar button is disabled below two, and the
// empty page's button tests before calling. Other callers must do likewise.
void RelationshipsView::showAddSheet()
{
    auto* sheet = new AddRelationshipSheet(m_context, m_state->scope().documentId(), m_state->scope().currentSeriesId(),
                                           m_state->documentProfiles(), m_state->addDefaultScope(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void RelationshipsView::showAddCharacter()
{
    auto* sheet = new AddProfileSheet(m_context, m_state->scope().documentId(), m_state->scope().currentSeriesId(),
                                      m_state->addCharacterDefaultScope(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void RelationshipsView::editRelationship(EntityRelationship& relationship)
{
    auto* sheet = new EditRelationshipSheet(m_context, relationship, m_state->sourceLabel(relationship), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void RelationshipsView::toggleVerified(EntityRelationship& relationship)
{
    if (const auto failed = m_state->toggleVerified(relationship))
        StorySheetSupport::showSaveError(this, *failed);
    // Verifying need not change which rows are listed, so the visible rows are repainted here
    // without waiting for listChanged.
    m_list->viewport()->update();
}

void RelationshipsView::confirmDelete(EntityRelationship& relationship)
{
    EntityRelationship* target = &relationship;
    StoryListScreen::confirmDelete(this, QStringLiteral("deleteRelationshipConfirmation"), tr("Delete Relationship"),
                                   RelationshipsViewState::deleteMessage(relationship), tr("Delete"), [this, target] {
                                       // Runs once the user confirms, so the relationship must
                                       // still exist then. The rows are not touched here; they
                                       // follow through listChanged.
                                       if (const auto failed = m_state->deleteRelationship(*target))
                                           StorySheetSupport::showSaveError(this, *failed);
                                   });
}

} // namespace mirefell
