#include "views/worldbuilding/ScopedRecordListView.h"

#include "views/components/PlateFaceButton.h"

#include "platform/store/ModelContext.h"
#include "platform/store/Record.h"
#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "theme/SymbolView.h"
#include "views/components/FilterChip.h"
#include "views/components/RoundedBox.h"
#include "views/story/ScopeTransferDialogs.h"
#include "views/worldbuilding/detail/WorldbuildingDetailSheets.h"
#include "views/story/StoryListScreen.h"
#include "views/story/StorySheetSupport.h"
#include "views/worldbuilding/WorldbuildingForms.h"
#include "views/worldbuilding/WorldbuildingSmallViews.h"

#include <QComboBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

// ---- model -------------------------------------------------------------------------------------

WorldbuildingRecordModel::WorldbuildingRecordModel(const ScopedRecordListState& state, QObject* parent)
    : QAbstractListModel(parent), m_state(state)
{
}

void WorldbuildingRecordModel::setRecords(const std::vector<store::Record*>& records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
}

store::Record* WorldbuildingRecordModel::recordAt(int row) const
{
    return row >= 0 && row < int(m_records.size()) ? m_records[row] : nullptr;
}

int WorldbuildingRecordModel::rowOf(const store::Record* record) const
{
    const auto found = std::find(m_records.begin(), m_records.end(), record);
    return found == m_records.end() ? -1 : int(found - m_records.begin());
}

int WorldbuildingRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant WorldbuildingRecordModel::data(const QModelIndex& index, int role) const
{
    const store::Record* record = recordAt(index.row());
    if (!record)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_state.kind().name(*record);
    if (role == IdRole)
        return record->id();
    return {};
}

// ---- row ---------------------------------------------------------------------------------------

WorldbuildingRowDelegate::WorldbuildingRowDelegate(ScopedRecordListState& state, WorldbuildingRecordModel& model,
                                                   QObject* parent)
    : QStyledItemDelegate(parent), m_state(state), m_model(model)
{
}

namespace {

int symbolPixels(AppTheme::Typography::TextStyle style)
{
    return QFontInfo(AppTheme::Typography::font(style, QFont::Normal)).pixelSize();
}

QFont bulletFont()
{
    return AppTheme::Typography::font(AppTheme::Typography::TextStyle::body, QFont::Normal);
}

} // namespace

WorldbuildingRowDelegate::RowLook WorldbuildingRowDelegate::look(WorldbuildingCategory category)
{
    using Style = AppTheme::Typography::TextStyle;
    switch (category) {
    case WorldbuildingCategory::species: return {40, false, symbolPixels(Style::title3), true};
    case WorldbuildingCategory::languages: return {36, true, symbolPixels(Style::body), true};
    case WorldbuildingCategory::magic: return {32, false, symbolPixels(Style::body), true};
    default: return {32, false, 18, false};
    }
}

namespace {

// The heights of a row's text lines: the name, the details and the scope line or badge.
struct RowLines {
    double name = 0;
    double details = 0;
    double scope = 0; // 0: no scope line
    double total() const { return name + 4 + details + (scope > 0 ? 4 + scope : 0); }
};

RowLines rowLines(bool plainBullet, bool showsLabel, bool scopeBadge)
{
    const QFontMetricsF name(AppTheme::Typography::headlineSemibold()), caption(AppTheme::Typography::caption());
    RowLines lines;
    lines.name = name.height();
    lines.details = plainBullet ? std::max(caption.height(), QFontMetricsF(bulletFont()).height()) : caption.height();
    if (showsLabel)
        lines.scope = scopeBadge ? caption.height() + 8 : caption.height();
    return lines;
}

} // namespace

std::vector<WorldbuildingRowDelegate::SubtitlePiece>
WorldbuildingRowDelegate::subtitlePieces(const QStringList& labels, const QFontMetricsF& metrics, double left,
                                         double right)
{
    std::vector<SubtitlePiece> pieces;
    double at = left;
    // Places a text at `start` when there is room; false once a text had to be cut or had none.
    const auto put = [&](const QString& text, int label, double start) {
        if (start >= right)
            return false;
        const double room = right - start;
        const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
        pieces.push_back({shown, label, start, room});
        at = start + metrics.horizontalAdvance(shown);
        return shown == text;
    };
    for (int i = 0; i < int(labels.size()); ++i) {
        if (i > 0 && !put(QStringLiteral("•"), -1, at + 8))
            break;
        if (!put(labels[i], i, i > 0 ? at + 8 : at))
            break;
    }
    return pieces;
}

QSize WorldbuildingRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // No width of its own: the list gives a row its whole width. The height is the content's,
    // inset 6 above and below inside the row's frame.
    const store::Record* record = m_model.recordAt(index.row());
    if (!record)
        return {0, 0};
    const RowLook rowLook = look(m_state.kind().category);
    const WorldbuildingRowContent content = m_state.kind().row(*record);
    const bool showsLabel = content.scopeBadge ? m_state.showsScopeChips() : m_state.showsScopeLabel(*record);
    const double lines = rowLines(rowLook.plainBullet, showsLabel, content.scopeBadge).total();
    const double inner = std::max(lines, double(std::max(rowLook.tileSide, 18)));
    return {0, int(std::ceil(inner)) + 2 * contentInset + 2 * frameInsetV};
}

void WorldbuildingRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const store::Record* record = m_model.recordAt(index.row());
    if (!record)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const QRectF row = QRectF(option.rect).adjusted(frameInsetH, frameInsetV, -frameInsetH, -frameInsetV);
    ScopeTransferController& transfers = m_state.transfers();
    const bool batching = transfers.isBatchSelecting();
    double x = StoryListScreen::paintRowFrame(painter, option, row, batching, transfers.isSelected(record->id()));
    const RowLook rowLook = look(m_state.kind().category);

    const WorldbuildingRowContent content = m_state.kind().row(*record);
    const QColor tint = ThemeColor::named(content.tint).resolve(palette);
    // The type tile.
    const double side = rowLook.tileSide;
    const QRectF tile(x, row.center().y() - side / 2, side, side);
    QPainterPath tilePath;
    if (rowLook.roundTile)
        tilePath.addEllipse(tile);
    else
        tilePath.addRoundedRect(tile, 8, 8);
    QColor tileFill = tint;
    tileFill.setAlphaF(0.1);
    painter->fillPath(tilePath, tileFill);
    const double symbol = rowLook.symbolSide;
    SymbolIcon::paint(*painter, QRectF(tile.center().x() - symbol / 2, tile.center().y() - symbol / 2, symbol, symbol),
                      content.icon, tint);
    x = tile.right() + 12;

    const double right = row.right() - 8;
    // The chevron, and the star of plot-relevant lore before it.
    const QColor tertiary = AppTheme::Colors::textTertiary.resolve(palette);
    SymbolIcon::paint(*painter, QRectF(right - 12, row.center().y() - 6, 12, 12), u"chevron.right", tertiary);
    double textRight = right - 20;
    if (content.star) {
        SymbolIcon::paint(*painter, QRectF(textRight - 14, row.center().y() - 7, 14, 14), u"star.fill",
                          ThemeColor::named(u"yellow").resolve(palette));
        textRight -= 22;
    }

    // A badged scope (species) shows wherever a series is in force, "This Book" included.
    const bool showsLabel = content.scopeBadge ? m_state.showsScopeChips() : m_state.showsScopeLabel(*record);
    const QFont nameFont = AppTheme::Typography::headlineSemibold();
    const QFont captionFont = AppTheme::Typography::caption();
    const QFontMetricsF nameMetrics(nameFont), captionMetrics(captionFont);
    const RowLines lines = rowLines(rowLook.plainBullet, showsLabel, content.scopeBadge);
    double y = row.center().y() - lines.total() / 2;
    const QColor primary = AppTheme::Colors::textPrimary.resolve(palette);
    const QColor secondary = AppTheme::Colors::textSecondary.resolve(palette);

    painter->setFont(nameFont);
    painter->setPen(primary);
    const QString name = nameMetrics.elidedText(m_state.kind().name(*record), Qt::ElideRight, textRight - x);
    painter->drawText(QRectF(x, y, textRight - x, lines.name), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!content.badge.isEmpty()) {
        const QFont badgeFont = AppTheme::Typography::captionSmall();
        const QFontMetricsF badgeMetrics(badgeFont);
        const double left = x + nameMetrics.horizontalAdvance(name) + 8;
        const QRectF badge(left, y + (nameMetrics.height() - badgeMetrics.height() - 4) / 2,
                           badgeMetrics.horizontalAdvance(content.badge) + 16, badgeMetrics.height() + 4);
        painter->fillPath(capsulePath(badge), ThemeColor::named(u"green").resolve(palette));
        painter->setFont(badgeFont);
        painter->setPen(Qt::white);
        painter->drawText(badge, Qt::AlignCenter, content.badge);
    }
    y += lines.name + 4;

    if (rowLook.plainBullet) {
        // Texts 8 apart, a bullet in the tertiary colour and the default font between them.
        double at = x;
        const auto put = [&](const QString& text, const QFont& font, const QColor& color) {
            const QFontMetricsF metrics(font);
            const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, textRight - at));
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(QRectF(at, y, std::max(0.0, textRight - at), lines.details), Qt::AlignLeft | Qt::AlignVCenter, shown);
            at += metrics.horizontalAdvance(shown);
        };
        const QString bullet = QStringLiteral("•");
        for (int i = 0; i < int(content.subtitle.size()); ++i) {
            if (i > 0) {
                at += 8;
                put(bullet, bulletFont(), tertiary);
                at += 8;
            }
            const bool tinted = i == 0 && !content.subtitleTint.isEmpty();
            put(content.subtitle[i], captionFont, tinted ? ThemeColor::named(content.subtitleTint).resolve(palette) : secondary);
        }
        if (!content.mark.isEmpty() && at < textRight) {
            at += 8;
            put(bullet, bulletFont(), tertiary);
            at += 8;
            const QColor markColor = ThemeColor::named(content.markColor).resolve(palette);
            const QFont markFont = AppTheme::Typography::captionSmall();
            if (!content.markIcon.isEmpty()) {
                const double mark = QFontMetricsF(markFont).height() - 2;
                SymbolIcon::paint(*painter, QRectF(at, y + (lines.details - mark) / 2, mark, mark), content.markIcon, markColor);
                at += mark + 3;
            }
            put(content.mark, markFont, markColor);
        }
        painter->setFont(captionFont);
    } else {
        // One caption line: the labels 8 apart with a "•" of the same font and colour between
        // them; the first label in the kind's colour where it has one.
        painter->setFont(captionFont);
        for (const WorldbuildingRowDelegate::SubtitlePiece& piece :
             subtitlePieces(content.subtitle, captionMetrics, x, textRight)) {
            const bool tinted = piece.label == 0 && !content.subtitleTint.isEmpty();
            painter->setPen(tinted ? ThemeColor::named(content.subtitleTint).resolve(palette) : secondary);
            painter->drawText(QRectF(piece.left, y, piece.width, lines.details), Qt::AlignLeft | Qt::AlignVCenter,
                              piece.text);
        }
    }
    y += lines.details + 4;

    if (showsLabel && content.scopeBadge) {
        // A badge tinted by where the record lives: the kind's colour in the bible, else
        // secondary; inset 8 left and right and 4 above and below.
        const bool hasSeries = m_state.kind().seriesId(*record).has_value();
        const QColor badgeColor = hasSeries ? ThemeColor::named(content.scopeColor).resolve(palette) : secondary;
        const QString label = captionMetrics.elidedText(m_state.scopeLabel(*record), Qt::ElideRight, textRight - x - 16);
        const QRectF badge(x, y, captionMetrics.horizontalAdvance(label) + 16, captionMetrics.height() + 8);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 8, 8);
        QColor fill = badgeColor;
        fill.setAlphaF(0.12);
        painter->fillPath(badgePath, fill);
        painter->setPen(badgeColor);
        painter->drawText(badge, Qt::AlignCenter, label);
    } else if (showsLabel) {
        const bool hasSeries = m_state.kind().seriesId(*record).has_value();
        painter->setPen(hasSeries ? ThemeColor::named(content.scopeColor).resolve(palette) : secondary);
        painter->drawText(QRectF(x, y, textRight - x, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(m_state.scopeLabel(*record), Qt::ElideRight, textRight - x));
    }
    painter->restore();
}

// ---- screen ------------------------------------------------------------------------------------

namespace {

// The face of a filter menu: its symbol and the choice in force (or the menu's name), tinted
// with the kind's colour while something is chosen.
using FilterMenuFace = PlateFaceButton;

} // namespace

ScopedRecordListView::ScopedRecordListView(store::ModelContext& context, WorldbuildingCategory category,
                                           std::optional<QString> documentId, std::optional<QString> seriesId,
                                           QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_state(new ScopedRecordListState(context, WorldbuildingKinds::of(category), std::move(documentId),
                                        std::move(seriesId), this))
{
    const WorldbuildingKind& kind = m_state->kind();
    setObjectName(QStringLiteral("worldbuildingList_") + toRaw(category));
    setWindowTitle(kind.title);
    m_dialogs = new ScopeTransferDialogs(m_state->transfers(), *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The species and languages pages are screens of their own: a large title and a prominent
    // "Add ..." button in the kind's colour; the other lists keep a compact header.
    const bool ownScreen = kind.largeHeader;
    // Such a page's header rows stand 12 apart, inset 20 on every side, on the secondary
    // background at half strength; the compact headers sit on the page itself.
    QVBoxLayout* headerColumn = column;
    if (ownScreen) {
        auto* panel = new RoundedBox(AppTheme::Colors::backgroundSecondary.withOpacity(0.5), 0, this);
        panel->setObjectName(QStringLiteral("listHeader"));
        headerColumn = new QVBoxLayout(panel);
        headerColumn->setContentsMargins(20, 20, 20, 20);
        headerColumn->setSpacing(12);
        column->addWidget(panel);
    }
    const auto inset = [ownScreen](QLayout* layout, int left, int top, int right, int bottom) {
        if (ownScreen)
            layout->setContentsMargins(0, 0, 0, 0);
        else
            layout->setContentsMargins(left, top, right, bottom);
    };

    auto* header = new QHBoxLayout;
    inset(header, 16, 12, 12, 8);
    auto* title = new ThemeLabel(kind.title, AppTheme::Colors::textPrimary,
                                 ownScreen ? AppTheme::Typography::displaySmall() : AppTheme::Typography::headline(), this);
    title->setObjectName(QStringLiteral("listTitle"));
    header->addWidget(title);
    header->addStretch(1);
    if (ownScreen) {
        auto* add = new StyledButton(kind.emptyButton, PrimaryButtonStyle{false, ThemeColor::named(colorName(kind.category))}, this);
        add->setSymbol(QStringLiteral("plus.circle.fill"));
        add->setFocusPolicy(Qt::TabFocus); // a click leaves the focus where it was
        m_add = add;
    } else {
        auto* add = new QToolButton(this);
        add->setIcon(SymbolIcon::icon(u"plus", AppTheme::Colors::accent));
        add->setToolTip(kind.emptyButton);
        add->setAutoRaise(true);
        m_add = add;
    }
    m_add->setObjectName(QStringLiteral("addRecordButton"));
    m_add->setAccessibleName(kind.emptyButton);
    header->addWidget(m_add);
    headerColumn->addLayout(header);

    m_scopeRow = new QWidget(this);
    m_scopeRow->setObjectName(QStringLiteral("scopeChips"));
    m_scopeLayout = new QHBoxLayout(m_scopeRow);
    inset(m_scopeLayout, 12, 8, 12, 0);
    m_scopeLayout->setSpacing(8);
    headerColumn->addWidget(m_scopeRow);
    if (kind.scopeContext) {
        m_scopeContext = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall(), this);
        m_scopeContext->setObjectName(QStringLiteral("scopeContext"));
        m_scopeContext->setWordWrap(true);
        if (!ownScreen)
            m_scopeContext->setContentsMargins(12, 6, 12, 0);
        headerColumn->addWidget(m_scopeContext);
    }

    m_batchBar = m_dialogs->makeBatchBar(this);
    // Under the scope chips; with the lore type chips below, its gap goes towards them instead.
    if (kind.subtype)
        m_batchBar->layout()->setContentsMargins(12, 0, 12, 8);
    else
        inset(m_batchBar->layout(), 12, 8, 12, 0);
    headerColumn->addWidget(m_batchBar);
    buildSearchRow(headerColumn);

    auto* typeScroll = new QScrollArea(this);
    typeScroll->setObjectName(QStringLiteral("typeChips"));
    typeScroll->setFrameShape(QFrame::NoFrame);
    typeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    typeScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    typeScroll->setWidgetResizable(true);
    m_typeRow = typeScroll;
    auto* typeHolder = new QWidget(typeScroll);
    m_typeLayout = new QHBoxLayout(typeHolder);
    m_typeLayout->setContentsMargins(16, 12, 16, 12);
    m_typeLayout->setSpacing(8);
    typeScroll->setWidget(typeHolder);
    typeScroll->setFixedHeight(QFontMetrics(AppTheme::Typography::caption()).height() + 16 + 24 + 4);
    column->addWidget(typeScroll);
    typeScroll->setVisible(bool(kind.subtype));

    m_stack = new QStackedWidget(this);
    m_model = new WorldbuildingRecordModel(*m_state, this);
    auto* list = new StoryListScreen::KeyedListView(m_stack);
    m_list = list;
    m_list->setObjectName(QStringLiteral("recordList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new WorldbuildingRowDelegate(*m_state, *m_model, m_list));
    m_list->setUniformItemSizes(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(kind.title);
    m_stack->addWidget(m_list);
    m_empty = new WorldbuildingEmptyStateView(m_stack);
    if (kind.emptyGradient.size() == 2)
        m_empty->setAccent(kind.emptyGradient[0], kind.emptyGradient[1], ThemeColor::named(colorName(kind.category)));
    m_empty->show(kind.emptyIcon, kind.emptyTitle, kind.emptyMessage,
                  kind.emptyAction.isEmpty() ? kind.emptyButton : kind.emptyAction);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    connect(m_add, &QAbstractButton::clicked, this, &ScopedRecordListView::showAddForm);
    connect(m_empty, &WorldbuildingEmptyStateView::actionTriggered, this, &ScopedRecordListView::showAddForm);
    StoryListScreen::wireRows<store::Record>(
        list, m_state->transfers(), this,
        {[this](int row) { return m_model->recordAt(row); }, [this](store::Record& r) { openRecord(r); },
         [this](store::Record& r) { confirmDelete(r); },
         [this](store::Record& r, const QPoint& at) { showContextMenu(r, at); }});
    // A hover button stands in for the row's trailing swipe: Delete, over the chevron.
    StoryListScreen::addHoverActions<store::Record>(
        list, QStringLiteral("worldbuildingRowActions"), [this](int row) { return m_model->recordAt(row); },
        [](store::Record&, const QRect& item) {
            return QRect(QPoint(item.right() - WorldbuildingRowDelegate::frameInsetH - 20, item.center().y()), QSize(0, 0));
        },
        {{QStringLiteral("deleteRowButton"),
          [](store::Record&) {
              return StoryListScreen::HoverButtonLook{QStringLiteral("trash"), AppTheme::Colors::error, tr("Delete")};
          },
          [this](store::Record& r) { confirmDelete(r); }}});
    connect(m_state, &ScopedRecordListState::listChanged, this, &ScopedRecordListView::refresh);
    refresh();
}

void ScopedRecordListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A series window left on "This Book" shows everything it references.
    const auto normalized = m_state->scope().normalizedFilter(m_state->selectedScope());
    if (normalized != m_state->selectedScope())
        m_state->setSelectedScope(normalized);
}

bool ScopedRecordListView::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void ScopedRecordListView::buildSearchRow(QLayout* column)
{
    const WorldbuildingKind& kind = m_state->kind();
    if (kind.searchPlaceholder.isEmpty() && kind.menus.empty())
        return;
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("searchRow"));
    auto* layout = new QHBoxLayout(row);
    // Inside the page header the header's own inset applies.
    if (kind.largeHeader)
        layout->setContentsMargins(0, 0, 0, 0);
    else
        layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    if (!kind.searchPlaceholder.isEmpty()) {
        // The magnifier and a plain field without a frame, together inset 8 on a rounded plate
        // of the secondary background.
        auto* box = new RoundedBox(AppTheme::Colors::backgroundSecondary, 12, row);
        box->setObjectName(QStringLiteral("searchBox"));
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        const double magnifier = QFontMetrics(AppTheme::Typography::body()).height();
        boxLayout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), magnifier,
                                            AppTheme::Colors::textSecondary, box));
        m_search = new QLineEdit(box);
        m_search->setObjectName(QStringLiteral("searchField"));
        m_search->setPlaceholderText(kind.searchPlaceholder);
        m_search->setFrame(false);
        // The plate shows through: the field paints no base of its own.
        QPalette clear = m_search->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        m_search->setPalette(clear);
        connect(m_search, &QLineEdit::textChanged, m_state, &StoryListState::setSearchText);
        boxLayout->addWidget(m_search, 1);
        layout->addWidget(box, 1);
    }
    const ThemeColor accent = ThemeColor::named(colorName(kind.category));
    for (std::size_t i = 0; i < kind.menus.size(); ++i) {
        const WorldbuildingFilterMenu& blueprint = kind.menus[i];
        auto* button = new FilterMenuFace(blueprint.icon, accent, row);
        button->setObjectName(blueprint.objectName);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setFocusPolicy(Qt::StrongFocus);
        auto* menu = new QMenu(button);
        menu->setObjectName(blueprint.objectName + QStringLiteral("Menu"));
        menu->addAction(blueprint.allTitle, this, [this, i] { m_state->setMenuValue(i, std::nullopt); });
        menu->addSeparator();
        for (const WorldbuildingSubtype& entry : blueprint.entries) {
            const int value = entry.value;
            QAction* action = menu->addAction(entry.title, this, [this, i, value] { m_state->setMenuValue(i, value); });
            if (!entry.icon.isEmpty())
                action->setIcon(SymbolIcon::icon(entry.icon, accent));
        }
        button->setMenu(menu);
        layout->addWidget(button);
        m_menus.push_back(button);
    }
    column->addWidget(row);
    refreshMenuFaces();
}

void ScopedRecordListView::refreshMenuFaces()
{
    const WorldbuildingKind& kind = m_state->kind();
    for (std::size_t i = 0; i < m_menus.size(); ++i) {
        const WorldbuildingFilterMenu& blueprint = kind.menus[i];
        QString face = blueprint.title;
        const auto chosen = m_state->menuValue(i);
        if (chosen)
            for (const WorldbuildingSubtype& entry : blueprint.entries)
                if (entry.value == *chosen)
                    face = entry.title;
        m_menus[i]->setText(face);
        m_menus[i]->setAccessibleName(face);
        static_cast<FilterMenuFace*>(m_menus[i])->setChosen(chosen.has_value());
    }
}

void ScopedRecordListView::rebuildScopeChips()
{
    // Rebuilt when the choices or their titles change ("This Document" becomes "This Book" once
    // the book joins a series while the list is open).
    const auto filters = m_state->scope().availableFilters();
    QStringList titles;
    for (auto filter : filters)
        titles << m_state->scope().filterLabel(filter);
    const bool same = filters == m_chipFilters && titles == m_chipTitles;
    if (m_state->kind().scopePopup) {
        if (!m_scopePicker) {
            auto* label = new ThemeLabel(tr("Show"), AppTheme::Colors::textPrimary, AppTheme::Typography::body(), m_scopeRow);
            m_scopeLayout->addWidget(label);
            m_scopePicker = new QComboBox(m_scopeRow);
            m_scopePicker->setObjectName(QStringLiteral("scopePicker"));
            m_scopePicker->setAccessibleName(tr("Show"));
            m_scopeLayout->addWidget(m_scopePicker, 1);
            connect(m_scopePicker, &QComboBox::activated, this, [this](int index) {
                if (index >= 0 && index < int(m_chipFilters.size()))
                    m_state->setSelectedScope(m_chipFilters[index]);
            });
        }
        if (!same) {
            m_chipFilters = filters;
            m_chipTitles = titles;
            const QSignalBlocker blocker(m_scopePicker);
            m_scopePicker->clear();
            m_scopePicker->addItems(titles);
        }
        const auto at = std::find(m_chipFilters.begin(), m_chipFilters.end(), m_state->selectedScope());
        const QSignalBlocker blocker(m_scopePicker);
        m_scopePicker->setCurrentIndex(at == m_chipFilters.end() ? -1 : int(at - m_chipFilters.begin()));
        return;
    }
    // The chips stay while the scope offers the same filters under the same titles; only their
    // selection follows.
    if (same) {
        for (std::size_t i = 0; i < m_scopeChips.size(); ++i)
            m_scopeChips[i]->setSelected(filters[i] == m_state->selectedScope());
        return;
    }
    m_chipFilters = filters;
    m_chipTitles = titles;
    StorySheetSupport::clearLater(m_scopeLayout);
    m_scopeChips.clear();
    const WorldbuildingKind& kind = m_state->kind();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const auto filter = filters[i];
        const ThemeColor color = filter == story::SeriesContentFilter::shared
                                     ? ThemeColor::named(colorName(kind.category))
                                     : AppTheme::Colors::textSecondary;
        auto* chip = new FilterChip(titles[int(i)], QString(), color, m_scopeRow);
        chip->setObjectName(QStringLiteral("scopeChip_") + QString::number(int(filter)));
        chip->setSelected(filter == m_state->selectedScope());
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { m_state->setSelectedScope(filter); });
        m_scopeLayout->addWidget(chip);
        m_scopeChips.push_back(chip);
    }
    m_scopeLayout->addStretch(1);
}

void ScopedRecordListView::rebuildTypeChips()
{
    std::vector<int> types;
    for (const WorldbuildingSubtype& type : m_state->presentSubtypes())
        types.push_back(type.value);
    if (!m_typeChips.empty() && types == m_chipTypes) {
        m_typeChips.front()->setSelected(!m_state->selectedSubtype());
        for (std::size_t i = 0; i < types.size(); ++i)
            m_typeChips[i + 1]->setSelected(m_state->selectedSubtype() == types[i]);
        return;
    }
    m_chipTypes = types;
    StorySheetSupport::clearLater(m_typeLayout);
    m_typeChips.clear();
    QWidget* holder = static_cast<QScrollArea*>(m_typeRow)->widget();
    auto* all = new WorldbuildingFilterChip(tr("All"), ThemeColor::named(u"teal"), holder);
    all->setObjectName(QStringLiteral("typeChip_all"));
    all->setSelected(!m_state->selectedSubtype());
    connect(all, &QAbstractButton::clicked, this, [this] { m_state->setSelectedSubtype(std::nullopt); });
    m_typeLayout->addWidget(all);
    m_typeChips.push_back(all);
    for (const WorldbuildingSubtype& type : m_state->presentSubtypes()) {
        auto* chip = new WorldbuildingFilterChip(type.title, ThemeColor::named(type.color), holder);
        chip->setObjectName(QStringLiteral("typeChip_") + QString::number(type.value));
        chip->setSelected(m_state->selectedSubtype() == type.value);
        const int value = type.value;
        connect(chip, &QAbstractButton::clicked, this, [this, value] { m_state->setSelectedSubtype(value); });
        m_typeLayout->addWidget(chip);
        m_typeChips.push_back(chip);
    }
    m_typeLayout->addStretch(1);
}

void ScopedRecordListView::refresh()
{
    const QString currentId = m_list->currentIndex().data(WorldbuildingRecordModel::IdRole).toString();
    m_model->setRecords(m_state->displayed());
    if (!currentId.isEmpty())
        if (store::Record* record = m_state->record(currentId))
            if (const int row = m_model->rowOf(record); row >= 0)
                m_list->setCurrentIndex(m_model->index(row));
    rebuildScopeChips();
    const bool empty = m_state->scopedRecords().empty();
    // A list with nothing in its scope turns wholly into the empty state: no chips, no batch bar,
    // no add button but the empty state's own. The author gets the list back by adding a record
    // there or by opening the category anew, which starts on "All Referenced" again. The species
    // and languages pages keep their header over the empty state.
    const bool onlyEmptyState = empty && !m_state->kind().largeHeader;
    m_scopeRow->setVisible(m_state->showsScopeChips() && !onlyEmptyState);
    if (m_scopeContext) {
        m_scopeContext->setText(m_state->kind().scopeContext(m_state->selectedScope()));
        m_scopeContext->setVisible(m_state->showsScopeChips() && !onlyEmptyState);
    }
    m_add->setVisible(!onlyEmptyState);
    refreshMenuFaces();
    m_batchBar->setVisible(m_state->showsBatchBar());
    if (m_state->kind().subtype) {
        rebuildTypeChips();
        m_typeRow->setVisible(!empty);
    }
    m_stack->setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_list);
}

void ScopedRecordListView::showContextMenu(store::Record& record, const QPoint& globalPosition)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recordContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    store::Record* target = &record;
    menu->addAction(SymbolIcon::icon(u"pencil"), tr("View / Edit"), this, [this, target] { openRecord(*target); });
    m_dialogs->addTransferEntries(*menu, record);
    menu->addSeparator();
    menu->addAction(SymbolIcon::icon(u"trash"), tr("Delete"), this, [this, target] { confirmDelete(*target); });
    menu->popup(globalPosition);
}

void ScopedRecordListView::showAddForm()
{
    WorldbuildingForms::openAdd(this, m_context, m_state->kind().category, m_state->scope().documentId(),
                                m_state->scope().currentSeriesId(), m_state->defaultCreationScope());
}

void ScopedRecordListView::openRecord(store::Record& record)
{
    // Kinds without a detail sheet open their edit form instead.
    if (presentWorldbuildingDetailSheet(this, m_context, record))
        return;
    openEditForm(record);
}

void ScopedRecordListView::openEditForm(store::Record& record)
{
    WorldbuildingForms::openEdit(this, m_context, m_state->kind().category, record);
}

void ScopedRecordListView::confirmDelete(store::Record& record)
{
    store::Record* target = &record;
    StoryListScreen::confirmDelete(this, QStringLiteral("deleteRecordConfirmation"), m_state->kind().deleteTitle,
                                   m_state->deleteMessage(record), m_state->deleteButtonTitle(record), [this, target] {
                                       if (const auto failed = m_state->deleteRecord(*target))
                                           StorySheetSupport::showSaveError(this, *failed);
                                   });
}

} // namespace mirefell
