/*
 * Shows the search palette as a layer over its host: a dimmed background and a centred card with a
 * search field, one of three pages and a bar of key hints. Typed text and keys go from the field
 * to SearchPaletteState, whose signals come back to refill the rows, switch the page and move the
 * highlight. Closing takes the same way round: the view asks the state to stop presenting, and the
 * state's signal runs dismiss, which ends in the view's deletion. While the card comes or goes,
 * the view draws a picture of it instead of the card.
 */
#include "views/palette/SearchPaletteView.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/SearchPaletteState.h"
#include "views/components/PlainTextButton.h"
#include "views/components/RoundedCornerMac.h"
#include "views/palette/PaletteChips.h"
#include "views/palette/SearchResultRow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {
namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// Shared by the card's surface, its shadow and the area that paintEvent leaves to the card.
constexpr double cardRadius = 16;
constexpr int maximumCardWidth = 500;
constexpr int maximumCardHeight = 400;
// Taken off the window's width and height as a whole, so a centred card keeps 16 free on each
// side.
constexpr int windowMargin = 32;

// A plain surface in a theme colour with some corners rounded.
class Surface : public QWidget {
public:
    Surface(ThemeColor color, double radius, RectCorner corners, QWidget* parent = nullptr)
        : QWidget(parent), m_color(color), m_radius(radius), m_corners(corners)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Nothing is painted outside the path, so whatever lies below shows at the rounded
        // corners.
        painter.fillPath(RoundedCornerMac{m_radius, m_corners}.path(QRectF(rect())), m_color.resolve(this));
    }

private:
    ThemeColor m_color;
    double m_radius;
    RectCorner m_corners;
};

// A one-pixel line in the divider colour, inset at both ends.
class Divider : public QWidget {
public:
    explicit Divider(int inset = 0, QWidget* parent = nullptr) : QWidget(parent), m_inset(inset)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // With an inset of 12, a line in a width of 200 runs from 12 to 188.
        painter.fillRect(rect().adjusted(m_inset, 0, -m_inset, 0), C::divider.resolve(this));
    }

private:
    int m_inset;
};

// A result group's header: the kind's name in capitals and a pill with the group's size.
class SectionHeader : public QWidget {
public:
    SectionHeader(const QString& title, int count, QWidget* parent = nullptr)
        : QWidget(parent), m_title(title), m_count(QString::number(count))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Headers are kept between searches and get just a new number. A repaint is enough, because
    // the size hint does not depend on the digits: the pill's width is worked out while painting.
    void setCount(int count)
    {
        const QString text = QString::number(count);
        if (text == m_count)
            return;
        m_count = text;
        update();
    }
    QSize sizeHint() const override
    {
        const QSizeF pill = PaletteChips::size(m_count, T::captionSmall());
        // As high as the taller of pill and title.
        return QSize(200, int(std::ceil(std::max(pill.height(), QFontMetricsF(titleFont()).height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF bounds(rect());
        // The pill is measured first and sits at the trailing edge; the title gets the rest less a
        // gap of 8. In a header 300 wide, a pill of 30 leaves it 262.
        const QSizeF pill = PaletteChips::size(m_count, T::captionSmall());
        PaletteChips::paint(painter, QRectF(bounds.right() - pill.width(), (bounds.height() - pill.height()) / 2, pill.width(),
                                            pill.height()),
                            m_count, T::captionSmall(), C::textTertiary, C::backgroundTertiary, AppTheme::Radius::full, this);
        painter.setFont(titleFont());
        painter.setPen(C::textTertiary.resolve(this));
        const double width = std::max(0.0, bounds.width() - pill.width() - 8);
        painter.drawText(QRectF(0, 0, width, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, width));
    }

private:
    static QFont titleFont()
    {
        // The capitals come from the font, so m_title keeps its spelling. Measuring, eliding and
        // drawing all use this font, or the wider capitals would not fit the computed width.
        QFont font = T::captionSemibold();
        font.setCapitalization(QFont::AllUppercase);
        return font;
    }
    QString m_title;
    QString m_count;
};

// A start-page entry: accent icon, title over subtitle, on the window colour.
class ShortcutButton : public QAbstractButton {
public:
    ShortcutButton(const QString& title, const QString& subtitle, const QString& icon, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_subtitle(subtitle), m_icon(icon)
    {
        setText(title); // what assistive technologies read
        // A click leaves the keyboard in the search field.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // 8 above, the title, a gap of 4, the subtitle and 8 below, the same offsets paintEvent
        // uses.
        return QSize(300, int(std::ceil(16 + QFontMetricsF(titleFont()).height() + 4 + QFontMetricsF(T::caption()).height())));
    }
    // The button may become narrow, as its texts are elided, but it keeps the height of both
    // lines.
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        if (isDown())
            painter.setOpacity(0.7);
        painter.fillPath(RoundedCornerMac{AppTheme::Radius::md, RectCorner::allCorners}.path(bounds),
                         C::backgroundPrimary.resolve(this));
        // The icon, 14 wide, is centred in a column of 24 that starts at 12, which leaves 5 on
        // either side.
        SymbolIcon::paint(painter, QRectF(12 + 5, bounds.center().y() - 7, 14, 14), m_icon, C::accent.resolve(this));
        // Padding, icon column and gap put the texts at 48; a button 300 wide leaves them 300 - 48
        // - 12 = 240.
        const double x = 12 + 24 + 12;
        const double width = std::max(0.0, bounds.width() - x - 12);
        const QFontMetricsF titleMetrics(titleFont());
        painter.setFont(titleFont());
        painter.setPen(C::textPrimary.resolve(this));
        painter.drawText(QRectF(x, 8, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         titleMetrics.elidedText(text(), Qt::ElideRight, width));
        const QFontMetricsF subtitleMetrics(T::caption());
        painter.setFont(T::caption());
        painter.setPen(C::textSecondary.resolve(this));
        painter.drawText(QRectF(x, 8 + titleMetrics.height() + 4, width, subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, width));
    }

private:
    static QFont titleFont()
    {
        QFont font = T::bodySmall();
        font.setWeight(QFont::DemiBold);
        return font;
    }
    QString m_subtitle;
    QString m_icon;
};

ThemeLabel* sectionLabel(const QString& text)
{
    QFont font = T::captionSemibold();
    font.setCapitalization(QFont::AllUppercase);
    return new ThemeLabel(text, C::textTertiary, font);
}

// Wraps a page so that it scrolls up and down only: the content follows the area's width, and the
// sideways bar is off. The area takes ownership of the content.
QScrollArea* scrollArea(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // setWidget turns the content's background on; the card's colour shows through instead.
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

SearchPaletteView::SearchPaletteView(SearchPaletteState* state, QWidget* host) : QWidget(host), m_state(state)
{
    setObjectName(QStringLiteral("SearchPaletteView"));
    // The view owns the state from here on, so the state is deleted along with it.
    m_state->setParent(this);
    // Read before the search field takes the focus further down; dismiss gives the keyboard back
    // to this widget.
    m_previousFocus = QApplication::focusWidget();

    m_card = new Surface(C::backgroundSecondary, cardRadius, RectCorner::allCorners, this);
    m_card->setObjectName(QStringLiteral("SearchPaletteCard"));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSearchRow());
    column->addWidget(new Divider);
    m_content = new QStackedWidget;
    m_startArea = scrollArea(buildStartPage());
    // The empty widget is a placeholder until rebuildResults runs for the first time and puts the
    // real content in.
    m_resultsArea = scrollArea(new QWidget);
    m_noResults = new QWidget;
    {
        auto* box = new QVBoxLayout(m_noResults);
        box->setSpacing(12);
        box->addStretch();
        auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), 24, C::textTertiary);
        box->addWidget(glass, 0, Qt::AlignHCenter);
        box->addWidget(new ThemeLabel(tr("No results found"), C::textSecondary, T::body()), 0, Qt::AlignHCenter);
        box->addStretch();
    }
    m_content->addWidget(m_startArea);
    m_content->addWidget(m_resultsArea);
    m_content->addWidget(m_noResults);
    column->addWidget(m_content, 1);
    column->addWidget(buildHintBar());

    // The start page lists the library's documents: rebuilt when the host hands in new ones.
    connect(m_state, &SearchPaletteState::documentsChanged, this, [this] { m_startArea->setWidget(buildStartPage()); });
    // The rows are refilled before the page is chosen, so the results page does not come up with
    // the previous rows.
    connect(m_state, &SearchPaletteState::filteredItemsChanged, this, [this] {
        rebuildResults();
        updateContent();
    });
    // Text typed in the field comes back here unchanged and is left alone, since setText would
    // move the cursor to the end. Text changed by the state itself, as in clearSearch, differs and
    // is copied into the field.
    connect(m_state, &SearchPaletteState::searchTextChanged, this, [this](const QString& text) {
        if (m_field->text() != text)
            m_field->setText(text);
        m_clear->setVisible(!text.isEmpty());
        updateContent();
    });
    connect(m_state, &SearchPaletteState::selectedIndexChanged, this, &SearchPaletteView::showSelection);
    // Every way of closing ends here, whether it starts in the view or in the state.
    connect(m_state, &SearchPaletteState::isPresentedChanged, this, [this](bool presented) {
        if (!presented)
            dismiss();
    });

    // The view is not in a layout of the host, so it watches the host's resize events to keep
    // covering it.
    host->installEventFilter(this);
    setGeometry(host->rect());
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    // Called once the connections stand, so signals the state sends in answer reach the view.
    m_state->appeared();
    // The field takes the keyboard at once, so nothing typed reaches the window behind.
    m_field->setFocus(Qt::PopupFocusReason);
    if (!AccessibilitySettings::shared().reduceMotion()) {
        // While it grows, the card is drawn from its picture; the card itself stays in place,
        // unseen, with the keyboard in its field.
        layoutCard();
        // Taken at the card's final size and before the effect below makes the card invisible.
        m_cardPicture = m_card->grab();
        auto* unseen = new QGraphicsOpacityEffect(m_card);
        unseen->setOpacity(0.0);
        m_card->setGraphicsEffect(unseen);
        // The start value animateTo reads.
        m_shown = 0.0;
        animateTo(1.0, [this] {
            // Removing the effect makes the real card visible, and dropping the picture sends
            // paintEvent back to its usual branch. Both have to happen together, or the card would
            // show twice or not at all.
            m_card->setGraphicsEffect(nullptr);
            m_cardPicture = QPixmap();
            update();
        });
    }
}

void SearchPaletteView::animateTo(double to, std::function<void()> done)
{
    // An animation stopped before its end does not emit finished, so the done of the replaced
    // transition is not run.
    if (m_transition)
        m_transition->stop(); // deleted as it stops
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_shown);
    animation->setEndValue(to);
    animation->setDuration(AppTheme::Animation::quick.durationMs());
    animation->setEasingCurve(AppTheme::Animation::quick.easingCurve());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, to, done = std::move(done)] {
        // Sets the exact end value before done runs.
        m_shown = to;
        if (done)
            done();
    });
    m_transition = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

SearchPaletteView::~SearchPaletteView()
{
    // The counterpart of the filter installed on the host in the constructor.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

QSize SearchPaletteView::cardSize(const QSize& window)
{
    // A window of 400 by 300 gives a card of 368 by 268, and one of 1200 by 800 the full 500 by
    // 400. Below 32 the difference turns negative and is held at 0.
    return QSize(std::max(0, std::min(window.width() - windowMargin, maximumCardWidth)),
                 std::max(0, std::min(maximumCardHeight, window.height() - windowMargin)));
}

QWidget* SearchPaletteView::buildSearchRow()
{
    // Just the upper corners are rounded, because the divider and the pages follow directly below.
    auto* row = new Surface(C::backgroundPrimary, AppTheme::Radius::md, {RectCorner::topLeft, RectCorner::topRight});
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(12);
    box->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 16, C::textTertiary));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("SearchPaletteField"));
    m_field->setFrame(false);
    m_field->setFont(T::body());
    m_field->setPlaceholderText(tr("Search documents, story details, or jump to a tool..."));
    m_field->setAccessibleName(tr("Search Workspace"));
    m_field->setAccessibleDescription(tr("Searches documents, story details, and Mirefell tools."));
    QPalette fieldPalette = m_field->palette();
    // A transparent base lets the row's surface show through the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    // The view sees the field's keys first, so the arrows, Enter and Escape can steer the palette
    // while the keyboard stays in the field.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, m_state, &SearchPaletteState::setSearchText);
    box->addWidget(m_field, 1);
    auto* clear = new PaletteSymbolButton(QStringLiteral("xmark.circle.fill"), 14, C::textSecondary);
    clear->setObjectName(QStringLiteral("SearchPaletteClear"));
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setAccessibleName(tr("Clear Search"));
    clear->setAccessibleDescription(tr("Removes the current search text."));
    // Hidden until the state reports a text that is not empty.
    clear->hide();
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // The field is not touched here: the state's searchTextChanged empties it and hides this
        // button.
        m_state->clearSearch();
        m_field->setFocus();
    });
    m_clear = clear;
    box->addWidget(clear);
    return row;
}

QWidget* SearchPaletteView::buildHintBar()
{
    // The whole bar, the divider and the gap below it included, sits on the primary background.
    auto* bar = new Surface(C::backgroundPrimary, AppTheme::Radius::md, {RectCorner::bottomLeft, RectCorner::bottomRight});
    bar->setObjectName(QStringLiteral("SearchPaletteHintBar"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The divider is the first item in the bar, so the spacing of 6 falls below it.
    column->addWidget(new Divider);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(new ThemeLabel(tr("Press"), C::textTertiary, T::caption()));
    auto* navigate = new QHBoxLayout;
    navigate->setSpacing(6);
    navigate->addWidget(new KeyboardHintView(QStringLiteral("↑↓")));
    navigate->addWidget(new ThemeLabel(tr("to navigate"), C::textTertiary, T::caption()));
    row->addLayout(navigate);
    // Pushes the closing hint to the trailing edge.
    row->addStretch(1);
    row->addWidget(new KeyboardHintView(tr("Esc")));
    auto* closeButton = new PlainTextButton(tr("Close"), T::caption(), C::textSecondary);
    closeButton->setObjectName(QStringLiteral("SearchPaletteClose"));
    closeButton->setFocusPolicy(Qt::NoFocus);
    // Goes through the state rather than calling dismiss, so the state and the view agree on
    // whether the palette is open.
    connect(closeButton, &QAbstractButton::clicked, this, [this] { m_state->setPresented(false); });
    row->addWidget(closeButton);
    column->addLayout(row);
    return bar;
}

// The action is called unchecked on a click, so callers have to pass one that is not empty.
QWidget* SearchPaletteView::searchShortcutButton(const QString& title, const QString& subtitle, const QString& icon,
                                                 std::function<void()> action)
{
    auto* button = new ShortcutButton(title, subtitle, icon);
    connect(button, &QAbstractButton::clicked, this, [action] { action(); });
    return button;
}

// Returns a plain QWidget because SectionHeader is known in this source alone; rebuildResults
// casts it back.
QWidget* SearchPaletteView::searchSectionHeader(const QString& title, int count)
{
    return new SectionHeader(title, count);
}

// Makes a new page on each call. When documents change, the scroll area gets the new page and
// deletes the one it held, so pointers to the old buttons must not be kept.
QWidget* SearchPaletteView::buildStartPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SearchPaletteStartPage"));
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);
    // Adds a heading and its buttons as one block, with 8 inside the block and the stack's 16
    // between blocks.
    const auto section = [this, stack](const QString& label, const std::vector<QWidget*>& buttons) {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        box->addWidget(sectionLabel(label));
        for (QWidget* b : buttons)
            box->addWidget(b);
        stack->addLayout(box);
    };
    const auto recent = m_state->recentEntries();
    // Without recent entries the heading is left out too.
    if (!recent.empty()) {
        std::vector<QWidget*> buttons;
        for (const auto& entry : recent) {
            // Copied for the click handler, because the entry belongs to a local list that is gone
            // when this method returns.
            const QString id = entry.id;
            buttons.push_back(searchShortcutButton(entry.title, entry.subtitle, entry.icon, [this, id] { m_state->openRecent(id); }));
        }
        section(tr("Library"), buttons);
    }
    std::vector<QWidget*> actions;
    for (const auto& row : m_state->quickActions()) {
        const auto action = row.action;
        actions.push_back(searchShortcutButton(row.title, row.subtitle, row.icon, [this, action] { m_state->runQuickAction(action); }));
    }
    section(tr("Jump Back In"), actions);
    // Takes up the spare height, so the sections stay at the top.
    stack->addStretch(1);
    return page;
}

// The widgets of one category's result group. They are built once, then refilled, shown or hidden
// from search to search.
struct SearchPaletteView::Section {
    SearchCategory category;
    QWidget* widget = nullptr;
    SectionHeader* header = nullptr;
    QVBoxLayout* rows = nullptr;
    // Grows to the largest group seen so far and does not shrink; rows beyond the present group
    // are hidden.
    std::vector<SearchResultRow*> rowWidgets;
    std::vector<QWidget*> dividers; // divider i follows row i
};

// Brings the results page in line with the state's filtered items. The first call builds a hidden
// section per category; each call then fills the sections that have a group, hides the others and
// maps every shown entry to its row in m_rows. Reusing the widgets saves building them anew at
// each keystroke.
void SearchPaletteView::rebuildResults()
{
    // The order of the sections on the page, whatever order the groups come in. A group whose
    // category is not listed would get no rows.
    static constexpr SearchCategory order[] = {SearchCategory::documents, SearchCategory::characters,
                                               SearchCategory::timeline,  SearchCategory::chapters,
                                               SearchCategory::scenes,    SearchCategory::commands,
                                               SearchCategory::worldbuilding};
    if (!m_resultsContent) {
        m_resultsContent = new QWidget;
        m_resultsContent->setObjectName(QStringLiteral("SearchPaletteResults"));
        m_resultsContent->setAutoFillBackground(false);
        auto* stack = new QVBoxLayout(m_resultsContent);
        stack->setContentsMargins(12, 12, 12, 12);
        stack->setSpacing(12);
        for (SearchCategory category : order) {
            auto section = std::make_unique<Section>();
            section->category = category;
            section->widget = new QWidget;
            auto* column = new QVBoxLayout(section->widget);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(6);
            // The cast holds because searchSectionHeader creates a SectionHeader and nothing else.
            section->header = static_cast<SectionHeader*>(searchSectionHeader(toRaw(category), 0));
            auto* headerBox = new QHBoxLayout;
            headerBox->setContentsMargins(6, 0, 6, 0);
            headerBox->addWidget(section->header);
            column->addLayout(headerBox);
            auto* panel = new Surface(C::backgroundPrimary, AppTheme::Radius::md, RectCorner::allCorners);
            section->rows = new QVBoxLayout(panel);
            section->rows->setContentsMargins(0, 0, 0, 0);
            section->rows->setSpacing(0);
            column->addWidget(panel);
            section->widget->hide();
            stack->addWidget(section->widget);
            m_sections.push_back(std::move(section));
        }
        stack->addStretch(1);
        // takeWidget gives up the area's ownership, so the constructor's placeholder is deleted
        // here.
        delete m_resultsArea->takeWidget();
        m_resultsArea->setWidget(m_resultsContent);
        m_resultsContent->setAutoFillBackground(false);
    }

    const auto groups = m_state->groupedFilteredItems();
    // Indexed by an entry's place in the flat list of filtered items, the numbering selectedIndex
    // uses as well. Entries start as null and stay so when no section shows them.
    m_rows.assign(m_state->filteredItems().size(), nullptr);
    for (auto& section : m_sections) {
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&section](const auto& g) { return g.category == section->category; });
        if (group == groups.end()) {
            section->widget->hide();
            continue;
        }
        section->header->setCount(int(group->items.size()));
        for (std::size_t i = 0; i < group->items.size(); ++i) {
            const auto& entry = group->items[i];
            const bool selected = entry.index == m_state->selectedIndex();
            // i rises by one and a row is added whenever the slots run out, so a new row lands
            // exactly at slot i. With 3 rows present and 5 entries, rows 3 and 4 are added
            // together with dividers 2 and 3.
            if (i == section->rowWidgets.size()) {
                // Rows and their dividers are made once per slot and kept.
                if (i > 0) {
                    auto* divider = new Divider(12);
                    section->rows->addWidget(divider);
                    section->dividers.push_back(divider);
                }
                auto* row = new SearchResultRow(entry.item, selected, {});
                row->setContainerRadius(AppTheme::Radius::md); // the panel's corners clip the rows
                // The click asks the row for its item instead of capturing the entry, because a
                // later search puts another item into the same row.
                connect(row, &QAbstractButton::clicked, this, [this, row] {
                    const SearchItemPointer item = row->itemPointer(); // kept alive through the choice
                    m_state->selectItem(*item);
                });
                section->rows->addWidget(row);
                section->rowWidgets.push_back(row);
            } else {
                section->rowWidgets[i]->setItem(entry.item, selected);
            }
            section->rowWidgets[i]->show();
            if (i > 0)
                section->dividers[i - 1]->show();
            m_rows[entry.index] = section->rowWidgets[i];
        }
        // Hides the surplus rows, each with the divider above it. Going from 5 entries to 2 hides
        // rows 2 to 4 and dividers 1 to 3, so no line is left below the last row shown.
        for (std::size_t i = group->items.size(); i < section->rowWidgets.size(); ++i) {
            section->rowWidgets[i]->hide();
            section->dividers[i - 1]->hide();
        }
        section->widget->show();
    }
    // The scroll area outlives the search and would otherwise keep the previous list's position.
    m_resultsArea->verticalScrollBar()->setValue(0);
}

// Goes through all rows, so the old mark goes as the new one comes. An index outside the list,
// such as -1, clears the marks and scrolls nowhere.
void SearchPaletteView::showSelection(int index)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i])
            m_rows[i]->setSelected(int(i) == index);
    }
    // Scrolls no further than needed and keeps 12 free above or below the row.
    if (index >= 0 && index < int(m_rows.size()) && m_rows[index])
        m_resultsArea->ensureWidgetVisible(m_rows[index], 0, 12);
}

// The state alone decides which page shows, so this can be called after every change, in whatever
// order its signals arrive.
void SearchPaletteView::updateContent()
{
    switch (m_state->contentState()) {
    case SearchPaletteState::ContentState::noResults:
        m_content->setCurrentWidget(m_noResults);
        break;
    case SearchPaletteState::ContentState::results:
        m_content->setCurrentWidget(m_resultsArea);
        break;
    case SearchPaletteState::ContentState::startPage:
        m_content->setCurrentWidget(m_startArea);
        break;
    }
}

QWidget* SearchPaletteView::currentContent() const
{
    return m_content->currentWidget();
}
QWidget* SearchPaletteView::startPage() const
{
    return m_startArea;
}
QWidget* SearchPaletteView::resultsPage() const
{
    return m_resultsArea;
}
QWidget* SearchPaletteView::noResultsPage() const
{
    return m_noResults;
}

// Centres the card by hand, since it is not in a layout: a view of 800 by 600 places the card of
// 500 by 400 at (150, 100).
void SearchPaletteView::layoutCard()
{
    const QSize size = cardSize(this->size());
    m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void SearchPaletteView::resizeEvent(QResizeEvent*)
{
    // Also reached when the host is resized, through the setGeometry in eventFilter.
    layoutCard();
}

// Watches two objects. The host's resize is followed but not consumed; a key press in the field is
// consumed when handleKey returns true, and otherwise the field gets it as usual.
bool SearchPaletteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched == m_field && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// Serves both the field's filter and the view's own keyPressEvent. Keys without a meaning for the
// palette return false at once, so ordinary typing reaches the field.
bool SearchPaletteView::handleKey(QKeyEvent* event)
{
    SearchPaletteState::Key key = SearchPaletteState::Key::other;
    switch (event->key()) {
    case Qt::Key_Escape: key = SearchPaletteState::Key::escape; break;
    case Qt::Key_Up: key = SearchPaletteState::Key::up; break;
    case Qt::Key_Down: key = SearchPaletteState::Key::down; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = SearchPaletteState::Key::enter; break;
    default: break;
    }
    if (key == SearchPaletteState::Key::other)
        return false;
    // Accepted, so a key the palette uses does not travel on to the parent widgets.
    event->accept();
    return m_state->handleKey(key);
}

void SearchPaletteView::keyPressEvent(QKeyEvent* event)
{
    // Reached when the view itself holds the focus instead of the field.
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

void SearchPaletteView::mousePressEvent(QMouseEvent* event)
{
    // A click on the dimmed layer closes the palette; clicks on the card stay with it.
    if (!m_card->geometry().contains(event->position().toPoint()))
        m_state->setPresented(false);
    // Accepted, so the press does not go on to the host beneath.
    event->accept();
}

// A picture that is not null marks a running transition and selects the first branch. Otherwise
// the card is a visible child that paints itself, and just its surroundings are drawn here.
void SearchPaletteView::paintEvent(QPaintEvent* event)
{
    if (!m_cardPicture.isNull()) {
        // Coming or going: everything at the fraction shown, the card's picture scaled about
        // the card's centre.
        QPainter painter(this);
        // Applies to the dimming, the shadow and the picture alike, so they fade as one.
        painter.setOpacity(m_shown);
        const QRectF full(m_card->geometry());
        const double scale = cardScale();
        QRectF card(0, 0, full.width() * scale, full.height() * scale);
        card.moveCenter(full.center());
        paintOverlay(painter, card);
        // The picture is drawn at a changing scale and would look jagged without smoothing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The source rectangle counts the picture's own pixels, which outnumber the card's logical
        // units on a high-density screen.
        painter.drawPixmap(card, m_cardPicture, QRectF(m_cardPicture.rect()));
        return;
    }
    // Inside the card (away from its rounded corners) the card paints everything itself, so a
    // keystroke that repaints only the rows costs no dimming or shadow.
    if (m_card->geometry().adjusted(int(cardRadius), int(cardRadius), -int(cardRadius), -int(cardRadius)).contains(event->rect()))
        return;
    QPainter painter(this);
    paintOverlay(painter, QRectF(m_card->geometry()));
}

// Draws the dimming and the shadow for both branches of paintEvent. The rectangle is the place
// where the card appears at the moment, so the shadow shrinks and grows with the picture.
void SearchPaletteView::paintOverlay(QPainter& painter, const QRectF& cardRect)
{
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.25 * 255)));
    // The card's shadow: black at 0.2, blurred over 12, 4 down.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = cardRect.translated(0, 4);
    constexpr int steps = 12;
    // Lays 12 rounded rectangles over one another, from 12 wider on each side down to 1. Each is
    // fainter the wider it is: alpha is about 0.002 at i = 12 and 0.027 at i = 1. Close to the
    // card they all overlap and add up to about 0.17, which gives a soft edge without a real blur.
    for (int i = steps; i >= 1; --i) {
        const double spread = i;
        QColor shade(0, 0, 0);
        shade.setAlphaF(0.2 / steps * 1.6 * (1.0 - double(i - 1) / steps));
        painter.setBrush(shade);
        // The radius grows with the spread, which keeps the corners concentric with the card's.
        painter.drawRoundedRect(card.adjusted(-spread, -spread, spread, spread), cardRadius + spread, cardRadius + spread);
    }
}

// Closes the view for good: it gives the focus back, plays the closing transition where motion is
// wanted and deletes the view.
void SearchPaletteView::dismiss()
{
    // A second request during the closing transition must not restart it.
    if (m_closing)
        return;
    m_closing = true;
    // The keyboard goes back to the window it came from.
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::PopupFocusReason);
    if (AccessibilitySettings::shared().reduceMotion() || !isVisible()) {
        hide();
        // Deleted later, not at once, because this runs inside a signal of the state, which is a
        // child of this view and would be destroyed while still emitting.
        deleteLater();
        return;
    }
    // Going: the window takes the clicks at once; the card shrinks back from its picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // When the palette closes while still opening, the picture is already there and the card is
    // invisible, so the picture is kept. Otherwise a new one shows the card as it looks now.
    if (m_cardPicture.isNull()) {
        m_card->setGraphicsEffect(nullptr);
        m_cardPicture = m_card->grab();
    }
    // From here on just the picture is seen. The hidden card keeps its geometry, which paintEvent
    // still uses to place the picture.
    m_card->hide();
    update();
    animateTo(0.0, [this] {
        hide();
        deleteLater();
    });
}

} // namespace mirefell
