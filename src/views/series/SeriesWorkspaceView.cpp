/*
 * Shows one series either as a notice that it cannot be found or as a scrolling page with a
 * header, a tab selector and the bodies of the tabs. The widgets are built once in the
 * constructor, and the refresh functions then refill the parts that change from the state object.
 * Header buttons and tabs only set values on that state; its signals come back here to rebuild
 * lists, switch tabs and open or close dialogs. A data change marks the overview and the book list
 * as stale, and each is rebuilt only when it is the tab on show. The builders must have run before
 * any refresh, since the refreshes write into the layouts and labels they create.
 */
#include "views/series/SeriesWorkspaceView.h"

#include "models/writing/WritingSeries.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/WindowScenes.h"
#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/DocumentActionsManager.h"
#include "viewmodels/SeriesWorkspaceState.h"
#include "views/components/DividerLine.h"
#include "views/components/NumberText.h"
#include "views/components/RelativeTime.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/home/MirefellShortcutCard.h"
#include "views/home/SeriesSheets.h"
#include "views/series/AddBookToSeriesSheet.h"
#include "views/series/SeriesBookRows.h"
#include "views/series/WorkspaceWorldbuildingSummaryView.h"
#include "views/story/StoryMemorySection.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"
#include "views/components/SegmentButton.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// The framed list of a series' books: rows on the primary background, rounded, with a hairline
// edge, a divider between rows indented past the position badges.
class SeriesBookListFrame : public QWidget {
public:
    SeriesBookListFrame(double strokeOpacity, QWidget* parent) : QWidget(parent), m_strokeOpacity(strokeOpacity)
    {
        auto* layout = new QVBoxLayout(this);
        // Child widgets paint over their parent, so one pixel is kept free on every side for the
        // hairline drawn in paintEvent.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the one-pixel pen on whole pixels. In a frame 100 px wide
        // the path runs from 0.5 to 99.5, so the line fills columns 0 and 99 and is not cut off at
        // the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, C::backgroundPrimary.resolve(this));
        p.setPen(QPen(C::divider.withOpacity(m_strokeOpacity).resolve(this), 1));
        p.drawPath(path);
    }

private:
    // Multiplies nothing but the edge: the fill stays opaque to this value. The overview passes
    // 0.8 and the Books tab 0.6.
    double m_strokeOpacity;
};

// A layout margin does the indenting, so the line still stretches to the right edge at any width.
// The reading order uses an indent of 56 and the book list 52.
QWidget* indentedDivider(int indent, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(indent, 0, 0, 0);
    row->addWidget(new DividerLine(Qt::Horizontal, box));
    return box;
}

// A fact row of a summary card: the label, a gap, the value.
QWidget* factRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* box = new QWidget(parent);
    // The name contains the label as passed in, and the callers pass translated text, so a lookup
    // by this name depends on the interface language.
    box->setObjectName(QStringLiteral("fact:") + label);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ThemeLabel(label, C::textSecondary, T::bodySmall(), box));
    row->addStretch(1);
    auto* shown = new ThemeLabel(value, C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), box);
    shown->setObjectName(QStringLiteral("factValue"));
    row->addWidget(shown);
    return box;
}

// Empties a layout so that it can be filled again, while the layout and its parent widget stay in
// place. Nested layouts are emptied the same way.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, because a rebuild may have been started by a
            // signal from one of these very widgets. Until then the widget is still a child of the
            // holder, so it is hidden at once to keep it from showing beneath the new content.
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // Only the contents go here; the nested layout is itself the layout item, so the
            // delete below frees it.
            clearLayout(inner);
        }
        // takeAt hands the item over to the caller. Deleting it does not delete the widget it
        // held, which is why the widget is dealt with separately above.
        delete item;
    }
}

// Side by side from 560 px on, stacked below that.
class SummaryCardsBox : public QWidget {
public:
    // Starts stacked; the first resize event puts the cards side by side if the width allows it.
    explicit SummaryCardsBox(QWidget* parent) : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
    {
        setObjectName(QStringLiteral("seriesSummaryCards"));
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(12);
    }
    QBoxLayout* boxLayout() const { return m_layout; }
    bool isSideBySide() const { return m_layout->direction() == QBoxLayout::LeftToRight; }
    static constexpr int sideBySideWidth = 560;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The limit itself counts as wide: 560 px gives two columns, 559 px gives a stack.
        const auto direction = event->size().width() >= sideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (direction != m_layout->direction())
            m_layout->setDirection(direction);
        // Side by side, top alignment lets a short card keep its own height instead of stretching
        // to match its neighbour. Stacked, the alignment is cleared so that each card fills its
        // cell. The loop runs on every resize, not only when the direction flips, so cards added
        // since the last one are covered too.
        for (int i = 0; i < m_layout->count(); ++i)
            if (QWidget* w = m_layout->itemAt(i)->widget())
                m_layout->setAlignment(w, direction == QBoxLayout::LeftToRight ? Qt::AlignTop : Qt::Alignment());
    }

private:
    QBoxLayout* m_layout;
};

// Returns the card and passes the layout for its fact rows back through the reference argument.
// The caller keeps that layout and can clear and refill it without touching the heading.
NativeSurface* summaryCard(const QString& heading, QVBoxLayout*& facts, QWidget* parent)
{
    auto* card = new NativeSurface(20, 16, C::backgroundPrimary, parent);
    card->setObjectName(QStringLiteral("summaryCard:") + heading);
    card->contentLayout()->setSpacing(12);
    card->contentLayout()->addWidget(new ThemeLabel(heading, C::textPrimary, T::headlineSemibold(), card));
    // The rows get a widget of their own, so that parentWidget() on the facts layout yields the
    // right parent for new rows.
    auto* holder = new QWidget(card);
    facts = new QVBoxLayout(holder);
    facts->setContentsMargins(0, 0, 0, 0);
    facts->setSpacing(12);
    card->contentLayout()->addWidget(holder);
    // Takes up spare height below the rows, so they stay at the top if the card is taller than its
    // content.
    card->contentLayout()->addStretch(1);
    return card;
}

} // namespace

// The state and the actions manager are created in the initializer list because the builders
// called in the body already use the state. Both have this view as parent and are destroyed with
// it.
SeriesWorkspaceView::SeriesWorkspaceView(const QString& seriesID, DocumentManager& documentManager,
                                         store::ModelContext* context, WorkspaceAssetStore& assets,
                                         CommandCenter& commands, std::function<void()> onCreateNewBook,
                                         std::function<void()> onShowDocumentPicker, QWidget* parent)
    : QWidget(parent), m_assetStore(assets),
      m_state(new SeriesWorkspaceState(seriesID, documentManager, context, commands, std::move(onCreateNewBook),
                                       std::move(onShowDocumentPicker), this)),
      m_actions(new DocumentActionsManager(&documentManager, assets, &commands, this))
{
    setObjectName(QStringLiteral("SeriesWorkspaceView"));
    new DocumentActionsHandler(*this, *m_actions, context);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    // Kept in a member because refresh switches to this page and showsMissingState compares
    // against it.
    m_missing = buildMissingState();
    m_stack->addWidget(m_missing);
    m_stack->addWidget(buildContent());
    outer->addWidget(m_stack);

    // The connections follow the building of the pages, so no slot can run while the labels and
    // layouts it writes to are still unset.
    connect(m_state, &SeriesWorkspaceState::dataChanged, this, &SeriesWorkspaceView::refresh);
    connect(m_state, &SeriesWorkspaceState::attachmentMessageChanged, this, [this] {
        // An absent message hides the label as well as emptying it, so it takes no room beside the
        // buttons.
        const auto& message = m_state->attachmentMessage();
        m_message->setText(message.value_or(QString()));
        m_message->setVisible(message.has_value());
    });
    connect(m_state, &SeriesWorkspaceState::selectedTabChanged, this, &SeriesWorkspaceView::refreshTab);
    connect(m_state, &SeriesWorkspaceState::addBookSheetChanged, this, &SeriesWorkspaceView::showAddBookSheet);
    connect(m_state, &SeriesWorkspaceState::editSeriesSheetChanged, this, &SeriesWorkspaceView::showEditSeriesSheet);
    connect(m_state, &SeriesWorkspaceState::pendingRemovalChanged, this, &SeriesWorkspaceView::showRemovalConfirmation);
    // The signals report later changes only, so the first fill has to be asked for here.
    refresh();
}

SeriesWorkspaceView::~SeriesWorkspaceView() = default;

QString SeriesWorkspaceView::seriesID() const
{
    return m_state->seriesID();
}

bool SeriesWorkspaceView::showsMissingState() const
{
    // Tells which page is on display, as chosen by the last refresh, rather than asking the state
    // again.
    return m_stack->currentWidget() == m_missing;
}

QAbstractButton* SeriesWorkspaceView::tabButton(int tab) const
{
    // The id is the integer value of a SeriesWorkspaceTab. An id without a button gives null.
    return m_tabs->button(tab);
}

QString SeriesWorkspaceView::messageText() const
{
    // isVisibleTo asks whether the label would show if this view were shown, so the answer is
    // right even before the window opens. It is empty while the label is hidden and also while the
    // missing-series page covers the content.
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

QString SeriesWorkspaceView::totalsText() const
{
    return m_totals->text();
}

std::vector<MirefellShortcutCard*> SeriesWorkspaceView::launchers() const
{
    std::vector<MirefellShortcutCard*> cards;
    for (auto* card : m_launchGrid->findChildren<MirefellShortcutCard*>())
        if (!card->isHidden())
            cards.push_back(card);
    return cards;
}

void SeriesWorkspaceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The light scheme uses a fixed near-white instead of a theme colour, so that the cards, drawn
    // in the primary background colour, stand out from the page.
    const QColor background = isDarkPalette(palette()) ? C::backgroundSecondary.resolve(this) : QColor(250, 250, 251);
    p.fillRect(rect(), background);
}

QWidget* SeriesWorkspaceView::buildMissingState()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("missingSeriesState"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);
    // Together with the equal stretch at the end, this keeps the notice centred vertically at any
    // height.
    column->addStretch(1);
    column->addWidget(new SymbolView(QStringLiteral("books.vertical"), 44, C::textTertiary, page), 0, Qt::AlignHCenter);
    auto* title = new ThemeLabel(tr("Series not found"), C::textPrimary, T::displaySmall(), page);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = new ThemeLabel(tr("This series may have been removed or has not synced yet."), C::textSecondary, T::body(), page);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

QWidget* SeriesWorkspaceView::buildContent()
{
    m_content = new QScrollArea(this);
    m_content->setObjectName(QStringLiteral("seriesWorkspaceContent"));
    // The page follows the width of the viewport. That makes long texts wrap and lets the summary
    // cards receive the resize that switches their direction.
    m_content->setWidgetResizable(true);
    m_content->setFrameShape(QFrame::NoFrame);
    // Without this the viewport would cover the background painted by paintEvent.
    m_content->viewport()->setAutoFillBackground(false);
    // Content that is too wide cannot be scrolled to sideways, so whatever is added to the page
    // has to wrap or shrink.
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(m_content);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    // Header.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(0, 12, 0, 12);
    header->setSpacing(12);
    header->addWidget(new ThemeLabel(tr("Series Workspace").toUpper(), C::textTertiary, T::captionSemibold(), page));
    // The title, summary and totals start empty; refreshHeader fills them once a series is there.
    m_title = new ThemeLabel(QString(), C::textPrimary, T::displaySmall(), page);
    m_title->setObjectName(QStringLiteral("seriesTitle"));
    m_title->setWordWrap(true);
    header->addWidget(m_title);
    m_summary = new ThemeLabel(QString(), C::textSecondary, T::body(), page);
    m_summary->setObjectName(QStringLiteral("seriesSummary"));
    m_summary->setWordWrap(true);
    header->addWidget(m_summary);
    m_totals = new ThemeLabel(QString(), C::textSecondary, T::bodySmall(), page);
    m_totals->setObjectName(QStringLiteral("seriesTotals"));
    header->addWidget(m_totals);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* add = new StyledButton(tr("Add Book"), PrimaryButtonStyle{}, page);
    add->setObjectName(QStringLiteral("addBookButton"));
    add->setSymbol(QStringLiteral("plus.circle.fill"));
    // The click only sets the flag on the state. The state's signal then reaches showAddBookSheet,
    // so the sheet opens the same way whoever sets the flag.
    connect(add, &QPushButton::clicked, m_state, [this] { m_state->setShowingAddBookSheet(true); });
    m_addBook = add;
    auto* edit = new StyledButton(tr("Edit Details"), SecondaryButtonStyle{}, page);
    edit->setObjectName(QStringLiteral("editDetailsButton"));
    edit->setSymbol(QStringLiteral("slider.horizontal.3"));
    connect(edit, &QPushButton::clicked, m_state, [this] { m_state->setShowingEditSeriesSheet(true); });
    m_editDetails = edit;
    add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    actions->addWidget(add);
    actions->addWidget(edit);
    m_message = new ThemeLabel(QString(), C::textSecondary, T::bodySmall(), page);
    m_message->setObjectName(QStringLiteral("attachmentMessage"));
    m_message->hide();
    actions->addWidget(m_message);
    actions->addStretch(1);
    header->addLayout(actions);
    column->addLayout(header);

    // Tab selector.
    auto* selector = new QWidget(page);
    selector->setObjectName(QStringLiteral("seriesWorkspaceSection"));
    selector->setAccessibleName(tr("Series Workspace Section"));
    selector->setMaximumWidth(420);
    selector->setMinimumWidth(240);
    auto* segments = new QHBoxLayout(selector);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(4);
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    for (const SeriesWorkspaceTab tab : SeriesWorkspaceState::availableTabs()) {
        auto* button = new SegmentButton(selector);
        button->setText(toRaw(tab));
        button->setObjectName(QStringLiteral("tab:") + toRaw(tab));
        button->setAccessibleName(toRaw(tab));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The enum value serves as the button id, which lets the click handler cast the id
        // straight back and refreshTab find the button for the selected tab.
        m_tabs->addButton(button, int(tab));
        segments->addWidget(button);
    }
    m_tabs->button(int(SeriesWorkspaceTab::overview))->setChecked(true);
    // idClicked is emitted for clicks, not for setChecked. refreshTab can therefore check a button
    // to match the state without sending the selection back again.
    connect(m_tabs, &QButtonGroup::idClicked, m_state,
            [this](int id) { m_state->setSelectedTab(static_cast<SeriesWorkspaceTab>(id)); });
    // The selector grows with the page up to its 420 and stays leading; the rest is empty.
    auto* selectorRow = new QHBoxLayout;
    selectorRow->setContentsMargins(0, 0, 0, 0);
    selectorRow->addWidget(selector, 1);
    selectorRow->addStretch(0);
    column->addLayout(selectorRow);

    m_overview = buildOverviewTab();
    m_overview->setParent(page);
    m_books = buildBooksTab();
    m_books->setParent(page);
    // Both tab bodies sit in the same column and are switched by visibility. A hidden widget takes
    // no space in a layout, so the scroll height follows the tab on show rather than the tallest
    // one.
    column->addWidget(m_overview);
    column->addWidget(m_books);
    column->addStretch(1);
    // setWidget turns on background filling for the page, so it has to come before the call below
    // that turns it off.
    m_content->setWidget(page);
    // The scroll area fills what it is given with the window colour; the page's own background
    // (near-white in the light scheme) has to show through, with the cards standing out on it.
    page->setAutoFillBackground(false);
    return m_content;
}

// Stands in for the list in both tabs when the series has no books. A new card is made on each
// rebuild and goes with the rest when clearLayout runs. Its button takes the same route as Add
// Book in the header.
QWidget* SeriesWorkspaceView::emptyBooksCard(QWidget* parent)
{
    auto* card = new NativeSurface(20, 16, C::backgroundPrimary, parent);
    card->setObjectName(QStringLiteral("noBooksCard"));
    card->contentLayout()->setSpacing(12);
    auto* text = new ThemeLabel(tr("No books have been attached to this series yet."), C::textSecondary, T::body(), card);
    text->setWordWrap(true);
    card->contentLayout()->addWidget(text);
    auto* add = new StyledButton(tr("Add First Book"), PrimaryButtonStyle{}, card);
    add->setObjectName(QStringLiteral("addFirstBookButton"));
    add->setSymbol(QStringLiteral("plus"));
    connect(add, &QPushButton::clicked, m_state, [this] { m_state->setShowingAddBookSheet(true); });
    card->contentLayout()->addWidget(add, 0, Qt::AlignLeft);
    return card;
}

// Builds the fixed frame of the tab and keeps the changing parts in members: the reading-order
// layout, the launcher grid, the bible card and the two fact layouts. refreshOverview fills those
// in.
QWidget* SeriesWorkspaceView::buildOverviewTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("seriesOverviewTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Reading order.
    auto* reading = new QVBoxLayout;
    reading->setSpacing(12);
    reading->addWidget(new ThemeLabel(tr("Reading Order"), C::textPrimary, T::headlineSemibold(), tab));
    // The list has its own widget so that refreshOverview can obtain the parent for new rows from
    // the layout.
    auto* holder = new QWidget(tab);
    holder->setObjectName(QStringLiteral("readingOrderList"));
    m_readingOrder = new QVBoxLayout(holder);
    m_readingOrder->setContentsMargins(0, 0, 0, 0);
    reading->addWidget(holder);
    column->addLayout(reading);

    // Story-bible tool launchers.
    auto* launch = new NativeSurface(20, 16, C::backgroundPrimary, tab);
    launch->setObjectName(QStringLiteral("mirefellLaunchSection"));
    launch->contentLayout()->setSpacing(12);
    launch->contentLayout()->addWidget(new ThemeLabel(tr("Mirefell"), C::textPrimary, T::headlineSemibold(), launch));
    auto* line = new ThemeLabel(
        tr("Open the shared Characters, Worldbuilding, Timeline, and Relationships tools in this series context."),
        C::textSecondary, T::bodySmall(), launch);
    line->setWordWrap(true);
    launch->contentLayout()->addWidget(line);
    m_launchGrid = new QWidget(launch);
    auto* grid = new QGridLayout(m_launchGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    struct Tool {
        const char* title;
        const char* symbol;
        ThemeColor color;
        QLatin1String notification;
        const QString& scene;
    };
    const Tool tools[] = {
        {QT_TR_NOOP("Characters"), "person.3.fill", C::character, CommandNames::openProfilesWindow, WindowScenes::profiles},
        {QT_TR_NOOP("Worldbuilding"), "globe.europe.africa.fill", ThemeColor::named(u"teal"), CommandNames::openWorldbuildingWindow,
         WindowScenes::worldbuilding},
        {QT_TR_NOOP("Timeline"), "calendar.day.timeline.left", C::event, CommandNames::openTimelineWindow, WindowScenes::timeline},
        {QT_TR_NOOP("Relationships"), "point.3.connected.trianglepath.dotted", C::organization, CommandNames::openRelationshipsWindow,
         WindowScenes::relationships},
    };
    int place = 0;
    for (const Tool& tool : tools) {
        // Copied into a string of its own, because the card's callback captures it and runs long
        // after the local table is gone.
        const QString notification(tool.notification);
        auto* card = new MirefellShortcutCard(QString::fromLatin1(tool.symbol), tr(tool.title), QString(), tool.color,
                                              [this, notification] { m_state->openTool(notification); }, m_launchGrid);
        card->setObjectName(QStringLiteral("launcher:") + tool.scene);
        // refreshOverview reads this property to decide which count the card describes.
        card->setProperty("scene", tool.scene);
        // Two cards to a row: place 2 lands in row 1, column 0, and place 3 in row 1, column 1.
        grid->addWidget(card, place / 2, place % 2);
        ++place;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    launch->contentLayout()->addWidget(m_launchGrid);
    column->addWidget(launch);

    // The Series Bible card.
    m_bible = new WorkspaceWorldbuildingSummaryView(
        tr("Series Bible"), tr("A quick look at the worldbuilding references connected to this series."),
        tr("No worldbuilding references yet"), WorkspaceWorldbuildingSnapshot::empty(), 5, false,
        [this] { m_state->openTool(QString(CommandNames::openWorldbuildingWindow)); }, tab);
    // The card holds an empty snapshot until refreshOverview passes it the one from the state.
    column->addWidget(m_bible);
    // This is decided once, when the tab is built: without a model context the section is left out
    // for the lifetime of the view.
    if (m_state->modelContext())
        column->addWidget(new StoryMemorySection(*m_state->modelContext(),
                                                 StoryMemorySectionState::Configuration::series(m_state->seriesID()), tab));

    // "Series summary", collapsed at first.
    m_summaryToggle = new QToolButton(tab);
    m_summaryToggle->setObjectName(QStringLiteral("seriesSummaryDisclosure"));
    m_summaryToggle->setText(tr("Series summary"));
    m_summaryToggle->setCheckable(true);
    m_summaryToggle->setAutoRaise(true);
    m_summaryToggle->setArrowType(Qt::RightArrow);
    m_summaryToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_summaryToggle->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(m_summaryToggle, 0, Qt::AlignLeft);
    auto* cards = new SummaryCardsBox(tab);
    // These calls also set the two fact layouts, which refreshOverview clears and fills, so they
    // must have run before the first refresh.
    cards->boxLayout()->addWidget(summaryCard(tr("Series Snapshot"), m_snapshotFacts, cards), 1);
    cards->boxLayout()->addWidget(summaryCard(tr("Book Status"), m_statusFacts, cards), 1);
    cards->hide();
    m_summaryContent = cards;
    column->addWidget(cards);
    // Whether the cards are unfolded is known only to the button and not to the state, so a
    // refresh replaces the facts inside without folding them. Listening to toggled also covers a
    // change made through setChecked.
    connect(m_summaryToggle, &QToolButton::toggled, this, [this](bool open) {
        m_summaryToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_summaryContent->setVisible(open);
    });
    return tab;
}

QWidget* SeriesWorkspaceView::buildBooksTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("seriesBooksTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ThemeLabel(tr("Books"), C::textPrimary, T::headlineSemibold(), tab));
    auto* text = new ThemeLabel(tr("Adjust reading order or remove a linked book from this series workspace."),
                                C::textSecondary, T::body(), tab);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* holder = new QWidget(tab);
    holder->setObjectName(QStringLiteral("bookList"));
    m_bookList = new QVBoxLayout(holder);
    m_bookList->setContentsMargins(0, 0, 0, 0);
    m_bookList->setSpacing(12);
    column->addWidget(holder);
    // The overview is the tab checked at first, so this one starts hidden; from then on refreshTab
    // sets its visibility.
    tab->hide();
    return tab;
}

// ---- refresh --------------------------------------------------------------------------------------

void SeriesWorkspaceView::refresh()
{
    // Without a series the function stops at the notice and leaves the old content as it is. Once
    // the series is there again, the next data change marks everything stale and shows the content
    // page.
    WritingSeries* series = m_state->series();
    if (!series) {
        m_stack->setCurrentWidget(m_missing);
        return;
    }
    m_stack->setCurrentWidget(m_content);
    refreshHeader();
    // Both flags are set before refreshTab, which clears only that of the tab it rebuilds. If a
    // change arrives while Books is selected, the book list is rebuilt now and the overview stays
    // stale until it is selected. While the assets are on show, both wait.
    m_overviewDirty = true;
    m_booksDirty = true;
    refreshTab();
}

void SeriesWorkspaceView::refreshHeader()
{
    // The series is used without a check, so callers must have made sure that it exists, as
    // refresh does.
    const WritingSeries& series = *m_state->series();
    m_title->setText(series.title());
    const auto& summary = series.summary();
    // A missing summary and an empty one are treated alike: both give way to the hint, which is
    // set in the smaller font. The font is set in both branches because the label is reused.
    if (summary && !summary->isEmpty()) {
        m_summary->setText(*summary);
        m_summary->setFont(T::body());
    } else {
        m_summary->setText(tr("Manage reading order and open Mirefell tools for this series."));
        m_summary->setFont(T::bodySmall());
    }
    m_totals->setText(tr("%1 books · %2 words").arg(m_state->bookCount()).arg(groupedNumberText(m_state->totalWordCount())));
}

WorkspaceAssetBrowserView* SeriesWorkspaceView::assetBrowser() const
{
    // Null until the assets tab has been shown for the first time, as refreshTab creates the
    // browser only then.
    return static_cast<WorkspaceAssetBrowserView*>(m_assets);
}

void SeriesWorkspaceView::refreshTab()
{
    const bool overview = m_state->selectedTab() == SeriesWorkspaceTab::overview;
    const bool assets = m_state->selectedTab() == SeriesWorkspaceTab::assets;
    // Needed when the selection changes through the state rather than by a click; after a click
    // the button is already checked.
    if (QAbstractButton* button = m_tabs->button(int(m_state->selectedTab())); button && !button->isChecked())
        button->setChecked(true);
    if (!m_state->series())
        return;
    if (overview && m_overviewDirty)
        refreshOverview();
    // Whatever is neither the overview nor the assets counts as the Books tab here and in the
    // visibility below. A new tab would need its own case in both places.
    if (!overview && !assets && m_booksDirty)
        refreshBooks();
    // Created on first use and then kept, so later visits to the tab find the same browser. It
    // needs the model context, and none is made without one.
    if (assets && !m_assets && m_state->modelContext()) {
        m_assets = new WorkspaceAssetBrowserView(
            *m_state->modelContext(), tr("Series Assets"),
            tr("Shared covers, maps, research, and reference files for this series workspace."),
            WorkspaceAssetScope::series, std::nullopt, m_state->seriesID(), m_assetStore, std::nullopt,
            m_books->parentWidget());
        // Goes directly after the Books tab and so ahead of the stretch that ends the column;
        // appended at the end it would be pushed to the bottom of the page. The cast relies on the
        // page having the box layout that buildContent gave it.
        auto* column = static_cast<QBoxLayout*>(m_books->parentWidget()->layout());
        column->insertWidget(column->indexOf(m_books) + 1, m_assets);
    }
    m_overview->setVisible(overview);
    m_books->setVisible(!overview && !assets);
    if (m_assets)
        m_assets->setVisible(assets);
}

void SeriesWorkspaceView::refreshOverview()
{
    m_overviewDirty = false;
    // This view is passed as the owner of the menus because the rows are thrown away on each
    // rebuild, and a menu owned by a row would go with it.
    const SeriesRowContext context{m_state, m_actions, this};
    clearLayout(m_readingOrder);
    const auto& books = m_state->books();
    if (books.empty()) {
        m_readingOrder->addWidget(emptyBooksCard(m_readingOrder->parentWidget()));
    } else {
        auto* frame = new SeriesBookListFrame(0.8, m_readingOrder->parentWidget());
        for (std::size_t i = 0; i < books.size(); ++i) {
            // Dividers go between rows only, so three books get two.
            if (i > 0)
                frame->layout()->addWidget(indentedDivider(56, frame));
            frame->layout()->addWidget(new ReadingOrderRow(books[i], context, frame));
        }
        m_readingOrder->addWidget(frame);
    }

    // Launchers: the four tool windows, always offered, each posting its notification.
    const SeriesBibleCounts& counts = m_state->bibleCounts();
    for (MirefellShortcutCard* card : m_launchGrid->findChildren<MirefellShortcutCard*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString scene = card->property("scene").toString();
        // The scene matches the property set when the cards were built. The last branch takes
        // every other scene as relationships, so a tool added to the table needs a branch of its
        // own here.
        if (scene == WindowScenes::profiles)
            card->setDescription(tr("%1 referenced").arg(counts.characters));
        else if (scene == WindowScenes::worldbuilding)
            card->setDescription(tr("%1 references").arg(counts.worldbuilding));
        else if (scene == WindowScenes::timeline)
            card->setDescription(tr("%1 events").arg(counts.timelineEvents));
        else
            card->setDescription(tr("%1 links").arg(counts.relationships));
    }

    m_bible->setSnapshot(m_state->worldbuildingSnapshot());

    clearLayout(m_snapshotFacts);
    // Can be dereferenced because refreshTab, which calls this, returns earlier when there is no
    // series.
    const WritingSeries& series = *m_state->series();
    QWidget* snapshotHolder = m_snapshotFacts->parentWidget();
    m_snapshotFacts->addWidget(factRow(tr("Total Words"), compactNumberText(m_state->totalWordCount()), snapshotHolder));
    m_snapshotFacts->addWidget(factRow(tr("Active Draft"), m_state->currentDraftTitle(), snapshotHolder));
    m_snapshotFacts->addWidget(factRow(tr("Updated"), fullRelativeTime(series.updatedAt().toLocalTime()), snapshotHolder));
    clearLayout(m_statusFacts);
    // One row per entry, in the order the state delivers them; the old rows were cleared just
    // above, so statuses no longer listed disappear.
    for (const SeriesStatusCount& entry : m_state->statusBreakdown())
        m_statusFacts->addWidget(factRow(entry.title(), QString::number(entry.count), m_statusFacts->parentWidget()));
}

void SeriesWorkspaceView::refreshBooks()
{
    // Follows the same pattern as refreshOverview: the old rows are dropped and new ones are built
    // from the state's current books, with the empty card in their place when there are none.
    m_booksDirty = false;
    const SeriesRowContext context{m_state, m_actions, this};
    clearLayout(m_bookList);
    const auto& books = m_state->books();
    if (books.empty()) {
        m_bookList->addWidget(emptyBooksCard(m_bookList->parentWidget()));
        return;
    }
    auto* frame = new SeriesBookListFrame(0.6, m_bookList->parentWidget());
    for (std::size_t i = 0; i < books.size(); ++i) {
        if (i > 0)
            frame->layout()->addWidget(indentedDivider(52, frame));
        frame->layout()->addWidget(new BookListRow(books[i], context, frame));
    }
    m_bookList->addWidget(frame);
}

// ---- sheets and confirmation ------------------------------------------------------------------

void SeriesWorkspaceView::showAddBookSheet(bool shown)
{
    if (!shown) {
        // Rejecting the sheet runs the finished handler below, which forgets the sheet and sets
        // the flag to false. If that brings a further call here, it finds no sheet and ends.
        if (m_addSheet && m_addSheet->isVisible())
            m_addSheet->reject();
        return;
    }
    // At most one sheet is open at a time, and none opens without a series to attach books to.
    if (m_addSheet || !m_state->series())
        return;
    // The sheet's callbacks and the delayed call below can run late, so they hold a guarded
    // pointer that turns null if the state is destroyed first.
    QPointer<SeriesWorkspaceState> state(m_state);
    m_addSheet = new AddBookToSeriesSheet(
        m_state->availableDraftsToAttach(), m_state->attachableCurrentDraft(),
        [state](const WritingDocument& draft) {
            if (state)
                state->attach(draft);
        },
        [state] {
            if (state)
                state->chooseCreateNewBook();
        },
        [state] {
            if (state)
                state->importExistingDraft();
        },
        this);
    connect(m_addSheet, &QDialog::finished, this, [this, state] {
        // The sheet is still emitting its signal at this point, so it must not be deleted
        // directly.
        m_addSheet->deleteLater();
        m_addSheet = nullptr;
        // The new book starts once the sheet has gone, on the next turn of the event loop.
        QTimer::singleShot(0, this, [state] {
            if (state)
                state->addBookSheetDismissed();
        });
        // This runs before the delayed call above, which waits for the event loop. The member is
        // already null, so the resulting signal does not try to reject the closing sheet again.
        if (state)
            state->setShowingAddBookSheet(false);
    });
    // open() returns at once and leaves the event loop running, so the outcome arrives through the
    // finished handler.
    m_addSheet->open();
}

void SeriesWorkspaceView::showEditSeriesSheet(bool shown)
{
    // Only a request to open has an effect here. The sheet edits the series through the model
    // context, so both must exist.
    if (!shown || m_editSheet || !m_state->series() || !m_state->modelContext())
        return;
    m_editSheet = new EditSeriesDetailsSheet(*m_state->modelContext(), *m_state->series(), this);
    connect(m_editSheet, &QDialog::finished, this, [this] {
        m_editSheet->deleteLater();
        m_editSheet = nullptr;
        // Puts the flag back once the sheet has closed by whatever route; otherwise the state
        // would go on saying that it is shown.
        m_state->setShowingEditSeriesSheet(false);
    });
    m_editSheet->open();
}

void SeriesWorkspaceView::showRemovalConfirmation()
{
    // The state is asked for the pending book each time: one that is set opens the question, and
    // none closes a question still open.
    Manuscript* pending = m_state->pendingRemovalManuscript();
    if (!pending) {
        if (m_removal)
            m_removal->close();
        return;
    }
    // A question already on screen stays as it is, with the title it was opened with.
    if (m_removal)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("removeBookConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(tr("Remove Book From Series"));
    box->setText(tr("Remove Book From Series"));
    box->setInformativeText(
        tr("%1 will be removed from this series, but the draft and manuscript metadata will remain available.")
            .arg(pending->title()));
    QPushButton* remove = box->addButton(tr("Remove from Series"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmRemoveButton"));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is the default and the escape button, so neither Enter on opening nor Escape removes
    // the book.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    m_removal = box;
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // Only a click on the remove button confirms; any other way of closing the box counts as
        // cancelling. The buttons are compared because the result code has no fixed meaning for
        // custom buttons.
        const bool confirmed = box->clickedButton() == remove;
        // Cleared before the state is told, since confirming or cancelling ends the pending
        // removal and may call showRemovalConfirmation again, which then finds no box to close.
        m_removal = nullptr;
        box->deleteLater();
        if (confirmed)
            m_state->confirmRemoval();
        else
            m_state->cancelRemoval();
    });
    box->open();
}

} // namespace mirefell
