/*
 * Builds the overview page once and then keeps it in step with the dashboard state. The
 * constructor makes the lasting parts (shortcuts, category cards, empty hosts for the chips and
 * the header), then relayout places the cards and refresh fills the rest. Later each changed
 * signal runs refresh, which rebuilds the header, updates counts and chip selection, and remakes
 * the chips if their choices or titles differ. A resize runs relayout alone, and just when the
 * width crosses compactWidth. Clicks go out through the Actions callbacks, the state, its transfer
 * controller or the worldbuilding forms.
 */
#include "views/worldbuilding/WorldOverviewView.h"

#include "models/worldbuilding/WorldSetting.h"
#include "platform/store/ModelContext.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/CapsuleLabel.h"
#include "views/components/FilterChip.h"
#include "theme/SymbolView.h"
#include "views/story/ScopeTransferDialogs.h"
#include "views/story/StorySheetSupport.h"
#include "views/worldbuilding/WorldbuildingForms.h"
#include "views/worldbuilding/WorldbuildingSmallViews.h"

#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {

// An exclusive limit: a view 499 wide is compact, one 500 wide is not.
constexpr int compactWidth = 500;

// Makes a flat icon button with no action; the caller attaches a menu or a click handler. The
// title serves as both tooltip and accessible name, since the button shows no text.
QToolButton* headerButton(const QString& symbol, const QString& name, const QString& title, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(SymbolIcon::icon(symbol, ThemeColor::named(u"teal")));
    // The symbol at the title-2 text size.
    const int side = QFontInfo(AppTheme::Typography::font(AppTheme::Typography::TextStyle::title2, QFont::Normal)).pixelSize();
    // The side comes from QFontInfo because QFont::pixelSize() gives -1 for a font sized in
    // points.
    button->setIconSize(QSize(side, side));
    button->setAutoRaise(true);
    button->setToolTip(title);
    button->setAccessibleName(title);
    return button;
}

// The empty prompt's message: as wide as its one line asks, so the card is as wide as its
// content needs; it wraps, lines centred, only where the page is narrower.
class PromptMessageLabel : public ThemeLabel {
public:
    PromptMessageLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
        : ThemeLabel(text, color, font, parent)
    {
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
    }
    // Asks for the width of the text on a single line and leaves the height to ThemeLabel. This is
    // a wish, not a minimum, so a narrower page can still make the text wrap.
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        // Rounded up, because a width short by a fraction of a pixel could push the last word to a
        // second line. An advance of 283.4 with side margins of 4 and 4 gives 284 + 8 = 292.
        const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + m.left() + m.right();
        return {natural, ThemeLabel::sizeHint().height()};
    }
};

} // namespace

// Lays out symbol and texts in a row inside the button's content layout. The title and subtitle
// are also set as accessible name and description, so a screen reader meets the card as one
// button.
WorldOverviewShortcutCard::WorldOverviewShortcutCard(const QString& symbol, const QString& title,
                                                     const QString& subtitle, ThemeColor color,
                                                     std::function<void()> action, QWidget* parent)
    : InteractiveCardButton(12, 12, parent), m_title(title), m_subtitle(subtitle)
{
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The symbol at the title-3 text size, in the tool's colour, with no tile behind it.
    const int side = QFontInfo(AppTheme::Typography::font(AppTheme::Typography::TextStyle::title3, QFont::Normal)).pixelSize();
    m_symbol = new SymbolView(symbol, side, color, this);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_titleLabel = new ThemeLabel(title, AppTheme::Colors::textPrimary, AppTheme::Typography::headline(), this);
    m_titleLabel->setObjectName(QStringLiteral("shortcutTitle"));
    texts->addWidget(m_titleLabel);
    m_subtitleLabel = new ThemeLabel(subtitle, AppTheme::Colors::textTertiary, AppTheme::Typography::caption(), this);
    m_subtitleLabel->setObjectName(QStringLiteral("shortcutSubtitle"));
    texts->addWidget(m_subtitleLabel);
    row->addLayout(texts);
    row->addStretch(1);
    contentLayout()->addLayout(row);
    // The action is moved into the handler, which then owns it. An empty one is tolerated: calling
    // an empty std::function would throw, so a click does nothing instead.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

// The order matters at the end: the cards have no grid cell until relayout runs, and the chips and
// header do not exist until refresh runs. The actions parameter has been moved from by the time
// the body starts, so the body must read m_actions.
WorldOverviewView::WorldOverviewView(WorldbuildingDashboardState& state, Actions actions, QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("worldOverview"));
    m_dialogs = new ScopeTransferDialogs(state.transfers(), *this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Makes the page follow the width of the scroll area, which lets labels wrap and the grid
    // columns share the space.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("worldOverviewPage"));
    page->setAutoFillBackground(true);
    m_page = new QVBoxLayout(page);
    m_page->setSpacing(16);

    // Left empty here; rebuildScopeChips fills it, and refresh decides whether the row shows.
    m_scopeRow = new QWidget(page);
    m_scopeRow->setObjectName(QStringLiteral("worldScopeBar"));
    m_scopeLayout = new QHBoxLayout(m_scopeRow);
    m_scopeLayout->setContentsMargins(0, 0, 0, 0);
    m_scopeLayout->setSpacing(8);
    m_page->addWidget(m_scopeRow);

    // A fixed place for the header between the scope row and the shortcuts. rebuildHeader replaces
    // what is inside, so the page layout itself never has to be touched.
    m_headerHost = new QWidget(page);
    m_headerLayout = new QVBoxLayout(m_headerHost);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_page->addWidget(m_headerHost);

    // The shortcuts to the other story-bible windows, each only when the window gave its action.
    struct Shortcut {
        std::function<void()> action;
        const char* title;
        const char* subtitle;
        const char* symbol;
        ThemeColor color;
    };
    // Their order here is the order on the page. The actions are copied out of m_actions, so
    // changing that member later would not alter the cards.
    const Shortcut shortcuts[] = {
        {m_actions.onShowProfiles, "Characters", "Profiles & Details", "person.3.fill", AppTheme::Colors::character},
        {m_actions.onShowTimeline, "Timeline", "Events & Dates", "calendar.day.timeline.left", AppTheme::Colors::event},
        {m_actions.onShowRelationships, "Relationships", "Connections", "point.3.connected.trianglepath.dotted",
         AppTheme::Colors::organization},
    };
    // With none of the three actions given, the section with its heading is left out and
    // m_shortcutLayout stays null, which relayout checks for.
    if (m_actions.onShowProfiles || m_actions.onShowTimeline || m_actions.onShowRelationships) {
        m_shortcutSection = new QWidget(page);
        m_shortcutSection->setObjectName(QStringLiteral("mirefellShortcuts"));
        auto* column = new QVBoxLayout(m_shortcutSection);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(new ThemeLabel(tr("Mirefell").toUpper(), AppTheme::Colors::textTertiary,
                                         AppTheme::Typography::captionSemibold(), m_shortcutSection));
        m_shortcutLayout = new QBoxLayout(QBoxLayout::LeftToRight);
        m_shortcutLayout->setSpacing(12);
        column->addLayout(m_shortcutLayout);
        for (const Shortcut& shortcut : shortcuts) {
            if (!shortcut.action)
                continue;
            auto* card = new WorldOverviewShortcutCard(QString::fromLatin1(shortcut.symbol), tr(shortcut.title),
                                                       tr(shortcut.subtitle), shortcut.color, shortcut.action,
                                                       m_shortcutSection);
            // Named from the untranslated title, for example "shortcut_Characters", so the object
            // name is the same in every language.
            card->setObjectName(QStringLiteral("shortcut_") + QString::fromLatin1(shortcut.title));
            // The equal stretch of 1 shares the row's width among however many cards were made.
            m_shortcutLayout->addWidget(card, 1);
            m_shortcuts.push_back(card);
        }
        m_page->addWidget(m_shortcutSection);
    }

    auto* gridHost = new QWidget(page);
    m_grid = new QGridLayout(gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    for (WorldbuildingCategory category : WorldbuildingCategories::offered()) {
        // The overview is this page itself, so it gets no card; categoryCard returns null for it.
        if (category == WorldbuildingCategory::overview)
            continue;
        // The callback is tested at click time, so a category card exists even when no
        // onSelectCategory was given. The shortcuts differ: without an action there is no card.
        auto* card = new CategoryCard(category, state.count(category), [this, category] {
            if (m_actions.onSelectCategory)
                m_actions.onSelectCategory(category);
        }, gridHost);
        m_cards[category] = card;
    }
    m_page->addWidget(gridHost);
    // Takes up the spare height, which keeps the sections together at the top of a tall window.
    m_page->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);

    // With this view as the receiver, Qt drops the connection when the view is destroyed.
    connect(&m_state, &WorldbuildingDashboardState::changed, this, &WorldOverviewView::refresh);
    relayout();
    refresh();
}

// Looks the card up without creating an entry, which m_cards[category] would do, leaving a null
// card for refresh to call.
CategoryCard* WorldOverviewView::categoryCard(WorldbuildingCategory category) const
{
    const auto found = m_cards.find(category);
    return found != m_cards.end() ? found->second : nullptr;
}

void WorldOverviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = event->size().width() < compactWidth;
    // Dragging the window edge sends many resize events; the layout is redone just on the one that
    // crosses the limit. The flag must be set before relayout, which reads it.
    if (compact != m_compact) {
        m_compact = compact;
        relayout();
    }
}

// Applies the spacing and card positions for the current m_compact. It can be run repeatedly, as
// it moves the existing cards and creates nothing.
void WorldOverviewView::relayout()
{
    const int inset = m_compact ? 12 : 20;
    m_page->setContentsMargins(inset, inset, inset, inset);
    if (m_shortcutLayout) {
        m_shortcutLayout->setDirection(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_shortcutLayout->setSpacing(m_compact ? 8 : 12);
    }
    const int columns = m_compact ? 1 : 3;
    m_grid->setVerticalSpacing(m_compact ? 12 : 16);
    int index = 0;
    // Walks the offered order rather than m_cards, whose order is that of the enum values as map
    // keys.
    for (WorldbuildingCategory category : WorldbuildingCategories::offered()) {
        CategoryCard* card = categoryCard(category);
        // A category without a card is passed over without advancing index, so it leaves no hole
        // in the grid.
        if (!card)
            continue;
        m_grid->removeWidget(card);
        // Cells fill row by row. The fifth card has index 4: with 3 columns it lands in row 1,
        // column 1, and in the compact layout in row 4, column 0.
        m_grid->addWidget(card, index / columns, index % columns);
        ++index;
    }
    // Covers all three columns in both layouts. Going compact must set columns 1 and 2 back to 0,
    // or the empty columns would still claim their share of the width.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void WorldOverviewView::rebuildScopeChips()
{
    // The choices and their titles follow the series in force: a book that joins a series while
    // the window is open reads "This Book", no longer "This Document".
    const auto choices = m_state.scopeChoices();
    QStringList titles;
    for (auto filter : choices)
        titles << m_state.scope().filterLabel(filter);
    // refresh comes here on every state change, so the chips are kept unless something they show
    // has changed. Selection is not compared, since refresh sets it on the existing chips.
    if (choices == m_chipFilters && titles == m_chipTitles)
        return;
    // Stored together with the chips: entry i of m_chipFilters belongs to entry i of m_scopeChips,
    // and refresh pairs them by that index.
    m_chipFilters = choices;
    m_chipTitles = titles;
    StorySheetSupport::clearLater(m_scopeLayout);
    // Emptied along with the layout, so scopeChips() does not go on returning the discarded ones.
    m_scopeChips.clear();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const auto filter = choices[i];
        const ThemeColor color = filter == story::SeriesContentFilter::shared ? ThemeColor::named(u"teal")
                                                                              : AppTheme::Colors::textSecondary;
        auto* chip = new FilterChip(titles[int(i)], QString(), color, m_scopeRow);
        // Named by the filter's number rather than its title, because the title can change with
        // the series.
        chip->setObjectName(QStringLiteral("worldScopeChip_") + QString::number(int(filter)));
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { m_state.setWorldScope(filter); });
        m_scopeLayout->addWidget(chip);
        m_scopeChips.push_back(chip);
    }
    m_scopeLayout->addStretch(1);
}

void WorldOverviewView::refresh()
{
    m_scopeRow->setVisible(m_state.showsScopeBar());
    rebuildScopeChips();
    // Runs after rebuildScopeChips so that new chips get their selection too. A click merely calls
    // setWorldScope; the highlight is taken from the state here.
    for (std::size_t i = 0; i < m_scopeChips.size() && i < m_chipFilters.size(); ++i)
        m_scopeChips[i]->setSelected(m_chipFilters[i] == m_state.worldScope());
    // The cards stay for the life of the page; the counts are what changes.
    for (auto& [category, card] : m_cards)
        card->setCount(m_state.count(category));
    rebuildHeader();
}

// Discards the old header and builds one of two: the prompt when no world setting is in scope, or
// the card of the current setting. Pointers from header() and the button accessors are therefore
// good until the next refresh and should not be kept.
void WorldOverviewView::rebuildHeader()
{
    StorySheetSupport::clearLater(m_headerLayout);
    // Cleared first because each branch sets just its own buttons. The prompt has the create
    // button; the setting's card has the edit button, and the transfer button if there are
    // transfers to offer.
    m_transferButton = nullptr;
    m_editButton = nullptr;
    m_createButton = nullptr;
    WorldSetting* setting = m_state.currentWorldSetting();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!setting) {
        // The prompt to create the world.
        auto* symbol = new QLabel(content);
        symbol->setPixmap(worldbuildingGradientSymbol(QStringLiteral("globe.europe.africa.fill"), 48, this));
        column->addWidget(symbol, 0, Qt::AlignHCenter);
        auto* title = new ThemeLabel(tr("Create Your World"), AppTheme::Colors::textPrimary,
                                     AppTheme::Typography::displaySmall(), content);
        column->addWidget(title, 0, Qt::AlignHCenter);
        auto* message = new PromptMessageLabel(m_state.emptyPromptMessage(), AppTheme::Colors::textSecondary,
                                               AppTheme::Typography::bodySmall(), content);
        message->setObjectName(QStringLiteral("emptyPromptMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        column->addWidget(message);
        m_createButton = new StyledButton(tr("Create World Setting"), PrimaryButtonStyle{.tint = ThemeColor::named(u"teal")},
                                          content);
        m_createButton->setFont(AppTheme::Typography::headlineSemibold());
        m_createButton->setObjectName(QStringLiteral("createWorldSettingButton"));
        m_createButton->setSymbol(QStringLiteral("plus.circle.fill"));
        connect(m_createButton, &QAbstractButton::clicked, this, &WorldOverviewView::showAddWorldSetting);
        column->addWidget(m_createButton, 0, Qt::AlignHCenter);
        m_header = surfaceCardStyle(content, 20, 16, AppTheme::Colors::backgroundPrimary);
        m_header->setObjectName(QStringLiteral("emptyWorldSettingPrompt"));
        // Centred, so the prompt keeps the width its content asks for, while the setting's card
        // below is added without alignment and fills the page width.
        m_headerLayout->addWidget(m_header, 0, Qt::AlignHCenter);
        return;
    }

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(new ThemeLabel(tr("World Overview").toUpper(), AppTheme::Colors::textTertiary,
                                   AppTheme::Typography::captionSemibold(), content));
    auto* name = new ThemeLabel(setting->name(), AppTheme::Colors::textPrimary, AppTheme::Typography::displaySmall(),
                                content);
    name->setObjectName(QStringLiteral("worldSettingName"));
    name->setWordWrap(true);
    text->addWidget(name);
    // The tagline is optional; both an unset and an empty one leave the label out, so no blank
    // line appears.
    if (setting->tagline() && !setting->tagline()->isEmpty()) {
        auto* tagline = new ThemeLabel(*setting->tagline(), AppTheme::Colors::textSecondary,
                                       AppTheme::Typography::bodySmall(), content);
        tagline->setObjectName(QStringLiteral("worldSettingTagline"));
        tagline->setWordWrap(true);
        text->addWidget(tagline);
    }
    auto* badges = new QHBoxLayout;
    badges->setSpacing(12);
    const QFont small = AppTheme::Typography::captionSmall();
    if (m_state.isInSeriesBible(*setting)) {
        // The slightly transparent teal sets this badge apart from the solid teal genre chip
        // beside it.
        auto* badge = new CapsuleLabel(tr("Series Bible"), small, ThemeColor::fixed({1, 1, 1}),
                                       ThemeColor::named(u"teal").withOpacity(0.85), content);
        badge->setObjectName(QStringLiteral("seriesBibleBadge"));
        badge->setPadding(12, 6);
        badges->addWidget(badge);
    }
    auto* genre = new CapsuleLabel(displayName(setting->genre()), small, ThemeColor::fixed({1, 1, 1}),
                                   ThemeColor::named(u"teal"), content);
    genre->setObjectName(QStringLiteral("genreChip"));
    genre->setSymbol(icon(setting->genre()));
    genre->setPadding(12, 6);
    genre->setToolTip(displayName(setting->genre()));
    badges->addWidget(genre);
    auto* scale = new CapsuleLabel(displayName(setting->scale()), small, AppTheme::Colors::textSecondary,
                                   AppTheme::Colors::backgroundTertiary, content);
    scale->setObjectName(QStringLiteral("scaleChip"));
    scale->setPadding(12, 6);
    badges->addWidget(scale);
    if (m_state.showsWorldSettingScopeLabel(*setting)) {
        // Teal marks a setting that belongs to a series, the same colour as the shared scope chip;
        // other settings use the secondary text colour.
        auto* scope = new ThemeLabel(m_state.worldSettingScopeLabel(*setting),
                                     setting->series() ? ThemeColor::named(u"teal") : AppTheme::Colors::textSecondary,
                                     small, content);
        scope->setObjectName(QStringLiteral("worldSettingScope"));
        badges->addWidget(scope);
    }
    badges->addStretch(1);
    text->addLayout(badges);
    // The stretch gives the texts the remaining width, which holds the round buttons at the right
    // edge.
    top->addLayout(text, 1);

    const auto actions = m_state.transfers().transferActions(*setting);
    // With no transfer to offer, the button is left out and transferButton() returns null.
    if (!actions.empty()) {
        m_transferButton = headerButton(QStringLiteral("arrow.left.arrow.right.circle.fill"),
                                        QStringLiteral("worldSettingTransferButton"), tr("Move or Copy"), content);
        // QToolButton::setMenu does not take ownership, so the menu is made a child of the button
        // and goes away with it at the next rebuild.
        auto* menu = new QMenu(m_transferButton);
        menu->setObjectName(QStringLiteral("worldSettingTransferMenu"));
        for (const auto& action : actions) {
            menu->addAction(SymbolIcon::icon(ScopeTransferController::actionIcon(action)),
                            ScopeTransferController::actionLabel(action), this,
                            [this, setting, action] { m_state.transfers().beginTransfer(*setting, action); });
        }
        m_transferButton->setMenu(menu);
        // The button has no click action of its own, so a press opens the menu straight away.
        m_transferButton->setPopupMode(QToolButton::InstantPopup);
        top->addWidget(m_transferButton, 0, Qt::AlignVCenter);
    }
    m_editButton = headerButton(QStringLiteral("pencil.circle.fill"), QStringLiteral("editWorldSettingButton"),
                                tr("Edit World"), content);
    connect(m_editButton, &QToolButton::clicked, this, &WorldOverviewView::showEditWorldSetting);
    top->addWidget(m_editButton, 0, Qt::AlignVCenter);
    column->addLayout(top);
    if (setting->worldDescription() && !setting->worldDescription()->isEmpty()) {
        auto* description = new ThemeLabel(*setting->worldDescription(), AppTheme::Colors::textSecondary,
                                           AppTheme::Typography::bodySmall(), content);
        description->setObjectName(QStringLiteral("worldSettingDescription"));
        description->setWordWrap(true);
        // Keeps a long description from pushing the shortcuts and category cards down the page.
        description->setMaximumLines(2);
        column->addWidget(description);
    }
    m_header = surfaceCardStyle(content, 16, 16, AppTheme::Colors::backgroundPrimary);
    m_header->setObjectName(QStringLiteral("worldSettingHeader"));
    m_headerLayout->addWidget(m_header);
}

// Hands the form the current document, series and default scope from the state. The page is not
// updated here: a new setting appears when the state next signals a change.
void WorldOverviewView::showAddWorldSetting()
{
    WorldbuildingForms::openAddWorldSetting(this, m_state.modelContext(), m_state.scope().documentId(),
                                            m_state.scope().currentSeriesId(), m_state.defaultCreationScope());
}

void WorldOverviewView::showEditWorldSetting()
{
    // Asks for the current setting at the time of the call instead of relying on the one the
    // header was built from. With none in scope the call does nothing.
    if (WorldSetting* setting = m_state.currentWorldSetting())
        WorldbuildingForms::openEditWorldSetting(this, m_state.modelContext(), *setting);
}

} // namespace mirefell
