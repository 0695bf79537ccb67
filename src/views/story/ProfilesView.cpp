/*
 * Builds the Characters screen as a column of toolbar, scope row, type picker, batch bar and a
 * two-page stack, then keeps it in step with a ProfilesViewState. Search text and picker choices
 * go one way, into the state; the state's listChanged signal comes back to refresh(), which
 * reloads the model from the filtered profiles and decides what is visible. Row clicks, hover
 * buttons and the context menu all end in the same few methods for opening, pinning and deleting.
 * Changes to a profile go through the state, and an error it returns is shown to the user.
 */
#include "views/story/ProfilesView.h"

#include "models/story/EntityProfile.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/ScopeContext.h"
#include "views/story/AddProfileSheet.h"
#include "views/story/EmptyStateEmblem.h"
#include "views/story/ProfileDetailView.h"
#include "views/story/ProfileRow.h"
#include "views/story/ScopeTransferDialogs.h"
#include "views/story/StoryListScreen.h"
#include "views/story/StorySheetSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

ProfilesView* ProfilesView::forScopeKey(store::ModelContext& context, const QString& scopeKey)
{
    // Both ids are derived from the one key, and no dismiss callback or parent is passed, so the
    // caller has to place and own the returned widget.
    return new ProfilesView(context, ScopeContext::documentIdOfScopeKey(scopeKey),
                            ScopeContext::seriesIdOfScopeKey(scopeKey));
}

// The order matters: the widgets are built and the pickers filled first, then the signals are
// connected, and the closing refresh() sets the first contents and visibility.
ProfilesView::ProfilesView(store::ModelContext& context, std::optional<QString> documentId,
                           std::optional<QString> seriesId, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_state(new ProfilesViewState(context, std::move(documentId), std::move(seriesId), this)),
      m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("profilesView"));
    setWindowTitle(tr("Characters"));
    m_dialogs = new ScopeTransferDialogs(m_state->transfers(), *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar: Done, the title, the search field and the add button.
    const StoryListScreen::Toolbar toolbar = StoryListScreen::makeToolbar(
        this,
        {tr("Characters"), QStringLiteral("profileSearchField"), tr("Search profiles..."),
         QStringLiteral("addProfileButton"), QStringLiteral("plus"), tr("Add Profile"), 10},
        m_onDismiss);
    m_search = toolbar.search;
    m_add = toolbar.add;
    column->addLayout(toolbar.layout);

    // Scope picker (only with a series in force), then the type picker.
    m_scopeRow = StoryListScreen::makeScopeRow(this, m_state->scope(), m_state->selectedScope(), m_scopePicker);
    // makeScopeRow has also set m_scopePicker by now, which is connected further down, so the row
    // must be made before the connections.
    column->addWidget(m_scopeRow);

    auto* typeRow = new QHBoxLayout;
    typeRow->setContentsMargins(12, 8, 12, 8);
    typeRow->setSpacing(8);
    typeRow->addWidget(new QLabel(tr("Type"), this));
    m_typePicker = new QComboBox(this);
    m_typePicker->setObjectName(QStringLiteral("typePicker"));
    m_typePicker->setAccessibleName(tr("Type"));
    // Minus one stands for no type filter. The other entries carry their EntityType as an int, so
    // this works as long as no type has a negative value.
    m_typePicker->addItem(tr("All types"), -1);
    for (EntityType type : allCases<EntityType>())
        m_typePicker->addItem(SymbolIcon::icon(symbolName(type)), displayName(type), int(type));
    typeRow->addWidget(m_typePicker, 1);
    column->addLayout(typeRow);

    m_batchBar = m_dialogs->makeBatchBar(this);
    column->addWidget(m_batchBar);

    m_stack = new QStackedWidget(this);
    // The model asks for scope labels through this callback instead of knowing the state, and it
    // is owned by the view whose pointer the callback captures.
    m_model = new ProfileListModel([this](const EntityProfile& p) { return m_state->scopeLabel(p); }, this);
    // Kept in a local under its concrete type because wireRows is given it below, while the member
    // is a plain QListView.
    auto* list = new StoryListScreen::KeyedListView(m_stack);
    m_list = list;
    m_list->setObjectName(QStringLiteral("profileList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ProfileRowDelegate(StoryListScreen::batchMarks(m_state->transfers()), m_list));
    // With uniform sizes Qt measures one item and uses that size for the rest, which keeps long
    // lists fast. The delegate must therefore give every row the same height, whatever the profile
    // holds.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list has to be added first: refresh() picks pages by number, 0 for the list and 1 for
    // the empty state.
    m_stack->addWidget(m_list);

    // The emblem of the empty state: the stacked-profiles symbol over a disc tinted from the
    // character to the location colour, sized to the room the state has.
    auto* emblem = new EmptyStateEmblem(QStringLiteral("profilesEmptyEmblem"), QStringLiteral("person.crop.rectangle.stack"),
                                        AppTheme::Colors::character, AppTheme::Colors::location, 0.42);
    const StoryListScreen::ScrollingEmptyState emptyState = StoryListScreen::makeScrollingEmptyState(
        this, m_stack, emblem,
        {QStringLiteral("profilesEmptyState"), tr("No Profiles Yet"),
         tr("Entity profiles will appear here as you write or add them manually."), tr("Add Profile"),
         QStringLiteral("emptyAddProfileButton"), 16,
         std::pair<ThemeColor, ThemeColor>{AppTheme::Colors::character, AppTheme::Colors::location}});
    emblem->followRoomOf(emptyState.area->viewport());
    // The title on one line shrinks to 70 % before it is cut, the message to 80 % before it
    // wraps; the column keeps 12 points (and its 16-point gap) above and below.
    ShrinkingLabel* emptyTitle = emptyState.state.title;
    emptyTitle->setObjectName(QStringLiteral("profilesEmptyTitle"));
    emptyTitle->setColor(AppTheme::Colors::textPrimary);
    emptyTitle->setMinimumScale(0.7);
    ShrinkingLabel* emptyMessage = emptyState.state.message;
    emptyMessage->setObjectName(QStringLiteral("profilesEmptyMessage"));
    emptyMessage->setColor(AppTheme::Colors::textSecondary);
    emptyMessage->setMinimumScale(0.8);
    emptyState.state.column->setContentsMargins(0, 12 + 16, 0, 12 + 16);
    QPushButton* emptyAdd = emptyState.button;
    m_stack->addWidget(emptyState.area);
    column->addWidget(m_stack, 1);

    connect(m_add, &QToolButton::clicked, this, &ProfilesView::showAddSheet);
    connect(emptyAdd, &QPushButton::clicked, this, &ProfilesView::showAddSheet);
    connect(m_search, &QLineEdit::textChanged, m_state, &ProfilesViewState::setSearchText);
    connect(m_scopePicker, &QComboBox::currentIndexChanged, this, [this] {
        m_state->setSelectedScope(ProfilesViewState::Filter(m_scopePicker->currentData().toInt()));
    });
    // Connected only after the items were added, since the first addItem on an empty combo box
    // makes it current and emits this signal.
    connect(m_typePicker, &QComboBox::currentIndexChanged, this, [this] {
        const int raw = m_typePicker->currentData().toInt();
        // For example, "All types" carries -1 and clears the filter, while an entry carrying 0
        // selects the type whose value is 0.
        m_state->setSelectedType(raw < 0 ? std::nullopt : std::optional<EntityType>(EntityType(raw)));
    });
    StoryListScreen::wireRows<EntityProfile>(
        list, m_state->transfers(), this,
        {[this](int row) { return m_model->profileAt(row); }, [this](EntityProfile& p) { openProfile(p); },
         [this](EntityProfile& p) { confirmDelete(p); },
         [this](EntityProfile& p, const QPoint& at) { showContextMenu(p, at); }});
    // Hover buttons stand in for the row's swipes: Pin or Unpin (tinted orange), then Delete at
    // the trailing end.
    m_hoverActions = StoryListScreen::addHoverActions<EntityProfile>(
        m_list, QStringLiteral("profileRowActions"), [this](int row) { return m_model->profileAt(row); },
        [](EntityProfile&, const QRect& item) { return ProfileRowDelegate::completenessColumn(item); },
        {{QStringLiteral("pinRowButton"),
          [](EntityProfile& p) {
              // The look names what a click will do, not the present state: a pinned profile
              // offers Unpin.
              return p.isPinned()
                  ? StoryListScreen::HoverButtonLook{QStringLiteral("pin.slash"), ThemeColor::named(u"orange"), tr("Unpin")}
                  : StoryListScreen::HoverButtonLook{QStringLiteral("pin"), ThemeColor::named(u"orange"), tr("Pin")};
          },
          [this](EntityProfile& p) { togglePin(p); }},
         {QStringLiteral("deleteRowButton"),
          [](EntityProfile&) {
              return StoryListScreen::HoverButtonLook{QStringLiteral("trash"), AppTheme::Colors::error, tr("Delete")};
          },
          [this](EntityProfile& p) { confirmDelete(p); }}});
    connect(m_state, &ProfilesViewState::listChanged, this, &ProfilesView::refresh);
    // Nothing has filled the model yet, and the signal connected above only reports later changes.
    refresh();
}

// Reloads the rows and restores the current one by profile id, because the same profile may sit at
// another row after filtering or sorting.
void ProfilesView::refresh()
{
    // Read before setProfiles replaces the rows. With no current row the index is invalid, the
    // string is empty and the restore is skipped.
    const QString currentId = m_list->currentIndex().data(ProfileListModel::IdRole).toString();
    m_model->setProfiles(m_state->filteredProfiles());
    if (!currentId.isEmpty())
        if (EntityProfile* profile = m_state->profile(currentId))
            if (const int row = m_model->rowOf(profile); row >= 0)
                m_list->setCurrentIndex(m_model->index(row));
    // The batch bar needs both a series and at least one listed profile; the scope row needs only
    // the series.
    const bool hasSeries = m_state->showsScopePicker();
    m_scopeRow->setVisible(hasSeries);
    m_batchBar->setVisible(hasSeries && !m_state->filteredProfiles().empty());
    m_stack->setCurrentIndex(m_state->filteredProfiles().empty() ? 1 : 0);
}

void ProfilesView::showContextMenu(EntityProfile& profile, const QPoint& globalPosition)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("profileContextMenu"));
    // popup() returns at once, so the menu cannot live on the stack; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions run after this method has returned and hold only this pointer, so the profile
    // must stay alive while the menu is open.
    EntityProfile* target = &profile;
    menu->addAction(SymbolIcon::icon(u"pencil"), tr("View / Edit"), this, [this, target] { openProfile(*target); });
    m_dialogs->addTransferEntries(*menu, profile);
    menu->addSeparator();
    if (profile.isPinned())
        menu->addAction(SymbolIcon::icon(u"pin.slash"), tr("Unpin"), this, [this, target] { togglePin(*target); });
    else
        menu->addAction(SymbolIcon::icon(u"pin"), tr("Pin"), this, [this, target] { togglePin(*target); });
    menu->addAction(SymbolIcon::icon(u"trash"), tr("Delete"), this, [this, target] { confirmDelete(*target); });
    menu->popup(globalPosition);
}

void ProfilesView::showAddSheet()
{
    auto* sheet = new AddProfileSheet(m_context, m_state->scope().documentId(), m_state->scope().currentSeriesId(),
                                      m_state->defaultCreationScope(), this);
    // open() does not block, so the sheet frees itself on closing and nothing here keeps a pointer
    // to it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ProfilesView::openProfile(EntityProfile& profile)
{
    auto* detail = new ProfileDetailView(m_context, profile, this);
    detail->setAttribute(Qt::WA_DeleteOnClose);
    detail->open();
}

void ProfilesView::togglePin(EntityProfile& profile)
{
    // A returned value means the save failed and carries the error to show; an empty one means
    // success.
    if (const auto failed = m_state->togglePin(profile))
        StorySheetSupport::showSaveError(this, *failed);
    // The pin is painted by the delegate, not held in a widget, so the rows are asked to repaint,
    // after a failure too.
    m_list->viewport()->update();
}

void ProfilesView::confirmDelete(EntityProfile& profile)
{
    // The deletion happens in the callback, once the user has confirmed, so the profile must still
    // exist then.
    EntityProfile* target = &profile;
    StoryListScreen::confirmDelete(this, QStringLiteral("deleteProfileConfirmation"), ProfilesViewState::deleteTitle(),
                                   ProfilesViewState::deleteMessage(profile),
                                   ProfilesViewState::deleteButtonTitle(profile), [this, target] {
                                       if (const auto failed = m_state->deleteProfile(*target))
                                           StorySheetSupport::showSaveError(this, *failed);
                                   });
}

} // namespace mirefell
