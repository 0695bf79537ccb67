#include "views/story/ProfilesView.h"

#include "models/story/EntityProfile.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/ScopeContext.h"
#include "views/story/AddProfileSheet.h"
#include "views/story/FamilyTreeView.h"
#include "views/story/ProfileDetailView.h"
#include "views/story/ProfileRow.h"
#include "views/story/ScopeTransferDialogs.h"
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
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The emblem of the empty state: a tinted circle with the stacked-profiles symbol.
class ProfilesEmblem : public QWidget {
public:
    explicit ProfilesEmblem(QWidget* parent) : QWidget(parent) { setFixedSize(120, 120); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double s = std::min(width(), height());
        QLinearGradient gradient(QPointF(0, 0), QPointF(s, s));
        QColor a = AppTheme::Colors::character.resolve(this), b = AppTheme::Colors::location.resolve(this);
        QColor fa = a, fb = b;
        fa.setAlphaF(0.15);
        fb.setAlphaF(0.15);
        gradient.setColorAt(0, fa);
        gradient.setColorAt(1, fb);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(0, 0, s, s));
        const double icon = s * 0.42;
        SymbolIcon::paint(painter, QRectF((s - icon) / 2, (s - icon) / 2, icon, icon), u"person.crop.rectangle.stack", a);
    }
};

// Keys of the list: Space toggles a batch pick, Delete asks to delete, the menu key opens the
// row's menu (QListView sends it as a context-menu event).
class ProfileListView : public QListView {
public:
    std::function<void(QKeyEvent*)> onKey;
    using QListView::QListView;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (onKey) {
            onKey(event);
            if (event->isAccepted())
                return;
        }
        QListView::keyPressEvent(event);
    }
};

} // namespace

ProfilesView* ProfilesView::forScopeKey(store::ModelContext& context, const QString& scopeKey)
{
    return new ProfilesView(context, ScopeContext::documentIdOfScopeKey(scopeKey),
                            ScopeContext::seriesIdOfScopeKey(scopeKey));
}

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
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    toolbar->setSpacing(10);
    auto* done = new QPushButton(tr("Done"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    connect(done, &QPushButton::clicked, this, [this] {
        if (m_onDismiss)
            m_onDismiss();
        else
            window()->close();
    });
    toolbar->addWidget(done);
    auto* title = new QLabel(tr("Characters"), this);
    title->setFont(AppTheme::Typography::headline());
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("profileSearchField"));
    m_search->setPlaceholderText(tr("Search profiles..."));
    m_search->setAccessibleName(tr("Search profiles..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(200);
    toolbar->addWidget(m_search);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addProfileButton"));
    m_add->setIcon(SymbolIcon::icon(u"plus", AppTheme::Colors::accent));
    m_add->setToolTip(tr("Add Profile"));
    m_add->setAccessibleName(tr("Add Profile"));
    m_add->setAutoRaise(true);
    toolbar->addWidget(m_add);
    column->addLayout(toolbar);

    // Scope picker (only with a series in force), then the type picker.
    m_scopeRow = new QWidget(this);
    auto* scopeRow = new QHBoxLayout(m_scopeRow);
    scopeRow->setContentsMargins(12, 0, 12, 8);
    scopeRow->setSpacing(8);
    scopeRow->addWidget(new QLabel(tr("Show"), m_scopeRow));
    m_scopePicker = new QComboBox(m_scopeRow);
    m_scopePicker->setObjectName(QStringLiteral("scopePicker"));
    m_scopePicker->setAccessibleName(tr("Show"));
    for (auto filter : m_state->scope().availableFilters())
        m_scopePicker->addItem(m_state->scope().filterLabel(filter), int(filter));
    m_scopePicker->setCurrentIndex(m_scopePicker->findData(int(m_state->selectedScope())));
    scopeRow->addWidget(m_scopePicker, 1);
    column->addWidget(m_scopeRow);

    auto* typeRow = new QHBoxLayout;
    typeRow->setContentsMargins(12, 8, 12, 8);
    typeRow->setSpacing(8);
    typeRow->addWidget(new QLabel(tr("Type"), this));
    m_typePicker = new QComboBox(this);
    m_typePicker->setObjectName(QStringLiteral("typePicker"));
    m_typePicker->setAccessibleName(tr("Type"));
    m_typePicker->addItem(tr("All types"), -1);
    for (EntityType type : allCases<EntityType>())
        m_typePicker->addItem(SymbolIcon::icon(symbolName(type)), displayName(type), int(type));
    typeRow->addWidget(m_typePicker, 1);
    column->addLayout(typeRow);

    m_batchBar = m_dialogs->makeBatchBar(this);
    column->addWidget(m_batchBar);

    m_stack = new QStackedWidget(this);
    m_model = new ProfileListModel([this](const EntityProfile& p) { return m_state->scopeLabel(p); }, this);
    auto* list = new ProfileListView(m_stack);
    m_list = list;
    m_list->setObjectName(QStringLiteral("profileList"));
    m_list->setModel(m_model);
    ScopeTransferController* transfers = &m_state->transfers();
    m_list->setItemDelegate(new ProfileRowDelegate(
        [transfers](const QString& id) { return std::pair<bool, bool>{transfers->isBatchSelecting(), transfers->isSelected(id)}; },
        m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stack->addWidget(m_list);

    auto* emptyScroll = new QScrollArea(m_stack);
    emptyScroll->setObjectName(QStringLiteral("profilesEmptyState"));
    emptyScroll->setWidgetResizable(true);
    emptyScroll->setFrameShape(QFrame::NoFrame);
    auto* empty = new QWidget;
    empty->setAutoFillBackground(true);
    QPalette emptyPalette = empty->palette();
    emptyPalette.setColor(QPalette::Window, AppTheme::Colors::backgroundSecondary.resolve(this));
    empty->setPalette(emptyPalette);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(16);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new ProfilesEmblem(empty), 0, Qt::AlignHCenter);
    auto* emptyTitle = new QLabel(tr("No Profiles Yet"), empty);
    emptyTitle->setFont(AppTheme::Typography::displaySmall());
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto* emptyText = new QLabel(tr("Entity profiles will appear here as you write or add them manually."), empty);
    emptyText->setFont(AppTheme::Typography::body());
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setContentsMargins(16, 0, 16, 0);
    emptyColumn->addWidget(emptyText);
    auto* emptyAdd = new StyledButton(tr("Add Profile"), PrimaryButtonStyle{}, empty);
    emptyAdd->setObjectName(QStringLiteral("emptyAddProfileButton"));
    emptyAdd->setSymbol(QStringLiteral("plus.circle.fill"));
    emptyColumn->addWidget(emptyAdd, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    emptyScroll->setWidget(empty);
    m_stack->addWidget(emptyScroll);
    column->addWidget(m_stack, 1);

    connect(m_add, &QToolButton::clicked, this, &ProfilesView::showAddSheet);
    connect(emptyAdd, &QPushButton::clicked, this, &ProfilesView::showAddSheet);
    connect(m_search, &QLineEdit::textChanged, m_state, &ProfilesViewState::setSearchText);
    connect(m_scopePicker, &QComboBox::currentIndexChanged, this, [this] {
        m_state->setSelectedScope(ProfilesViewState::Filter(m_scopePicker->currentData().toInt()));
    });
    connect(m_typePicker, &QComboBox::currentIndexChanged, this, [this] {
        const int raw = m_typePicker->currentData().toInt();
        m_state->setSelectedType(raw < 0 ? std::nullopt : std::optional<EntityType>(EntityType(raw)));
    });
    connect(m_list, &QListView::clicked, this, &ProfilesView::activate);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        // Enter on a row (a click already came through clicked()).
        if (QApplication::mouseButtons() == Qt::NoButton)
            activate(index);
    });
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_list->indexAt(position);
        if (EntityProfile* profile = m_model->profileAt(index.row()))
            showContextMenu(*profile, m_list->viewport()->mapToGlobal(position));
    });
    list->onKey = [this](QKeyEvent* event) {
        EntityProfile* profile = m_model->profileAt(m_list->currentIndex().row());
        event->ignore();
        if (!profile)
            return;
        if (event->key() == Qt::Key_Space && m_state->transfers().isBatchSelecting()) {
            m_state->transfers().toggleSelection(profile->id());
            event->accept();
        } else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
            confirmDelete(*profile);
            event->accept();
        }
    };
    connect(m_state, &ProfilesViewState::listChanged, this, &ProfilesView::refresh);
    connect(&m_state->transfers(), &ScopeTransferController::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    refresh();
}

void ProfilesView::refresh()
{
    const QString currentId = m_list->currentIndex().data(ProfileListModel::IdRole).toString();
    m_model->setProfiles(m_state->filteredProfiles());
    if (!currentId.isEmpty())
        if (EntityProfile* profile = m_state->profile(currentId))
            if (const int row = m_model->rowOf(profile); row >= 0)
                m_list->setCurrentIndex(m_model->index(row));
    const bool hasSeries = m_state->showsScopePicker();
    m_scopeRow->setVisible(hasSeries);
    m_batchBar->setVisible(hasSeries && !m_state->filteredProfiles().empty());
    m_stack->setCurrentIndex(m_state->filteredProfiles().empty() ? 1 : 0);
}

void ProfilesView::activate(const QModelIndex& index)
{
    EntityProfile* profile = m_model->profileAt(index.row());
    if (!profile)
        return;
    if (m_state->transfers().isBatchSelecting())
        m_state->transfers().toggleSelection(profile->id());
    else
        openProfile(*profile);
}

void ProfilesView::showContextMenu(EntityProfile& profile, const QPoint& globalPosition)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("profileContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    EntityProfile* target = &profile;
    menu->addAction(SymbolIcon::icon(u"pencil"), tr("View / Edit"), this, [this, target] { openProfile(*target); });
    menu->addAction(SymbolIcon::icon(u"person.3.fill"), tr("Family Tree"), this, [this, target] { openFamilyTree(*target); });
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
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ProfilesView::openProfile(EntityProfile& profile)
{
    auto* detail = new ProfileDetailView(m_context, profile, this);
    detail->setAttribute(Qt::WA_DeleteOnClose);
    detail->open();
}

void ProfilesView::openFamilyTree(EntityProfile& profile)
{
    auto* tree = new FamilyTreeView(m_context, m_state->scope().documentId(), profile.id(), this);
    tree->setAttribute(Qt::WA_DeleteOnClose);
    tree->open();
}

void ProfilesView::togglePin(EntityProfile& profile)
{
    if (const auto failed = m_state->togglePin(profile))
        StorySheetSupport::showSaveError(this, *failed);
    m_list->viewport()->update();
}

void ProfilesView::confirmDelete(EntityProfile& profile)
{
    auto* box = new QMessageBox(QMessageBox::Question, ProfilesViewState::deleteTitle(), ProfilesViewState::deleteTitle(),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteProfileConfirmation"));
    box->setInformativeText(ProfilesViewState::deleteMessage(profile));
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(ProfilesViewState::deleteButtonTitle(profile), QMessageBox::DestructiveRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    EntityProfile* target = &profile;
    connect(remove, &QPushButton::clicked, this, [this, target] {
        if (const auto failed = m_state->deleteProfile(*target))
            StorySheetSupport::showSaveError(this, *failed);
    });
    box->open();
}

} // namespace mirefell
