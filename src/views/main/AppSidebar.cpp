#include "views/main/AppSidebar.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "services/library/DocumentManager.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/DocumentActionsManager.h"
#include "views/export/DocumentActionsHandler.h"
#include "platform/preferences/WindowPreferences.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mirefell {

namespace {

enum Role { SelectionRole = Qt::UserRole + 1, ActionRole, SeriesRole, GroupRole, DetailRole, HintSecondLineRole, IndentRole };

QColor accent(const QWidget* w)
{
    return AppTheme::Colors::accent.resolve(w);
}

constexpr int sidebarHintPadding = 6;
constexpr int sidebarHintTrailing = 8;
constexpr int sidebarSymbolFrame = 18; // the symbol is centred in a frame this wide
constexpr int sidebarSymbolGap = 10;   // from the symbol's frame to the title
constexpr int sidebarIndentStep = 12;  // per indent level
constexpr qreal sidebarDimmed = 0.55;  // a locked row's opacity

// Draws the rows the plain item cannot: a detail number at the trailing end of its row, and
// the two-line hint blocks, whose second line wraps onto as many lines as the column needs.
class SidebarRowDelegate : public QStyledItemDelegate {
public:
    explicit SidebarRowDelegate(QTreeWidget* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString second = index.data(HintSecondLineRole).toString();
        if (!second.isEmpty()) {
            paintHint(painter, option, index.data(Qt::DisplayRole).toString(), second);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        if (!(opt.features & QStyleOptionViewItem::HasDecoration)) {
            QStyledItemDelegate::paint(painter, option, index); // a group header
            return;
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The row's own background and highlight come from the list; the symbol, the title and
        // the detail are laid out here.
        QStyleOptionViewItem background(opt);
        background.text.clear();
        background.icon = QIcon();
        background.features &= ~QStyleOptionViewItem::HasDecoration;
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool selected = opt.state & QStyle::State_Selected;
        const bool enabled = opt.state & QStyle::State_Enabled;
        const QRect rect = opt.rect.adjusted(index.data(IndentRole).toInt() * sidebarIndentStep, 0, 0, 0);
        const QSize symbol = opt.decorationSize;
        const QRect frame(rect.left(), rect.top(), sidebarSymbolFrame, rect.height());
        const QRect symbolRect(frame.left() + (frame.width() - symbol.width()) / 2,
                               frame.top() + (frame.height() - symbol.height()) / 2, symbol.width(), symbol.height());
        opt.icon.paint(painter, symbolRect, Qt::AlignCenter,
                       selected ? QIcon::Selected : (enabled ? QIcon::Normal : QIcon::Disabled));

        const QString detail = index.data(DetailRole).toString();
        const QFont captionFont = AppTheme::Typography::caption();
        const int detailWidth = detail.isEmpty() ? 0 : QFontMetrics(captionFont).horizontalAdvance(detail);
        const QRect detailRect(rect.right() - sidebarHintTrailing - detailWidth, rect.top(), detailWidth, rect.height());
        const int titleLeft = frame.right() + 1 + sidebarSymbolGap;
        // The title gives way to the number: at least 8 pt stay between them.
        const int titleRight = detail.isEmpty() ? rect.right() - sidebarHintTrailing : detailRect.left() - 8;
        const QRect titleRect(titleLeft, rect.top(), std::max(0, titleRight - titleLeft), rect.height());
        painter->save();
        painter->setFont(opt.font);
        QColor titleColour = selected ? opt.palette.color(QPalette::HighlightedText)
                                      : opt.palette.color(QPalette::Normal, QPalette::Text);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (!selected && foreground.isValid())
            titleColour = foreground.value<QBrush>().color();
        painter->setPen(titleColour);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(opt.font).elidedText(opt.text, Qt::ElideRight, titleRect.width()));
        if (!detail.isEmpty()) {
            painter->setFont(captionFont);
            painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText)
                                     : AppTheme::Colors::textSecondary.resolve(m_list));
            painter->drawText(detailRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, detail);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString second = index.data(HintSecondLineRole).toString();
        if (second.isEmpty())
            return QStyledItemDelegate::sizeHint(option, index);
        const int width = hintWidth(index);
        const int first = firstLineRect(index.data(Qt::DisplayRole).toString(), width).height();
        const int rest = secondLineRect(second, width).height();
        return QSize(width, sidebarHintPadding + first + sidebarHintPadding + rest + sidebarHintPadding);
    }

private:
    // The width a hint has in its row: the list's, less the indentation of its depth.
    int hintWidth(const QModelIndex& index) const
    {
        int depth = m_list->rootIsDecorated() ? 1 : 0;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        return std::max(40, m_list->viewport()->width() - depth * m_list->indentation() - sidebarHintTrailing);
    }

    static QRect firstLineRect(const QString& text, int width)
    {
        return QFontMetrics(AppTheme::Typography::bodySmall()).boundingRect(QRect(0, 0, width, 10000),
                                                                            Qt::TextWordWrap, text);
    }

    static QRect secondLineRect(const QString& text, int width)
    {
        return QFontMetrics(AppTheme::Typography::caption()).boundingRect(QRect(0, 0, width, 10000),
                                                                          Qt::TextWordWrap, text);
    }

    void paintHint(QPainter* painter, const QStyleOptionViewItem& option, const QString& first,
                   const QString& second) const
    {
        const int width = std::max(40, option.rect.width() - sidebarHintTrailing);
        painter->save();
        QRect line(option.rect.left(), option.rect.top() + sidebarHintPadding, width,
                   firstLineRect(first, width).height());
        painter->setFont(AppTheme::Typography::bodySmall());
        painter->setPen(AppTheme::Colors::textPrimary.resolve(m_list));
        painter->drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, first);
        QRect rest(option.rect.left(), line.bottom() + 1 + sidebarHintPadding, width, secondLineRect(second, width).height());
        painter->setFont(AppTheme::Typography::caption());
        painter->setPen(AppTheme::Colors::textSecondary.resolve(m_list));
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, second);
        painter->restore();
    }

    QTreeWidget* m_list;
};

// The list, knowing while it handles a key: a row the keyboard moves to is a pick, one the list
// makes current by itself (taking the focus, say) is not.
class SidebarList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    bool isHandlingKey() const { return m_handlingKey; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        m_handlingKey = true;
        QTreeWidget::keyPressEvent(event);
        m_handlingKey = false;
    }

private:
    bool m_handlingKey = false;
};

} // namespace

AppSidebar::AppSidebar(DocumentManager& library, store::ModelContext* context, const WorkspaceAssetStore& assets,
                       Settings& settings, QWidget* parent)
    : QWidget(parent), m_library(library), m_settings(settings)
{
    setObjectName(QStringLiteral("AppSidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* list = new SidebarList(this);
    m_list = list;
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAccessibleName(tr("Sidebar"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(true);
    m_list->setIndentation(12);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click picks a row without taking the keyboard: the keys stay with the editor the pick
    // shows (or keeps), never the list's type-ahead. Tab still reaches the list.
    m_list->setFocusPolicy(Qt::TabFocus);
    m_list->setUniformRowHeights(false);
    m_list->setItemDelegate(new SidebarRowDelegate(m_list));
    m_list->viewport()->installEventFilter(this);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    // The selected row's text takes the palette's highlighted-text colour on its highlight (the
    // style's own drawing), which each appearance picks to read on its own highlight. No style
    // sheet: one would keep the colours of the appearance it was polished in.
    QPalette listPalette = m_list->palette();
    listPalette.setBrush(QPalette::Base, Qt::transparent);
    m_list->setPalette(listPalette);
    column->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { pick(item); });
    // Keyboard: Return or Space on a row picks it, as a click does.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { pick(item); });
    // The arrow keys move the highlight to a row, and moving it there picks that row, so the
    // window's destination follows the keyboard. The pick waits for the key to be handled: it
    // may build the rows again under the list's own key handling. A mouse press also moves the
    // current row, but the click that follows is its pick.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this, list](QTreeWidgetItem* current) {
        if (m_rebuilding || !current || !list->isHandlingKey())
            return;
        const QVariant value = current->data(0, SelectionRole);
        if (!value.isValid() || !(current->flags() & Qt::ItemIsSelectable)) {
            // A row that stands for no destination (Search, a group, a button) takes the
            // keyboard without the highlight: it stays on the window's destination, once the
            // list has done selecting for the key.
            QTimer::singleShot(0, this, [this] { keepHighlightOnDestination(); });
            return;
        }
        const Selection picked = value.value<Selection>();
        QTimer::singleShot(0, this, [this, picked] {
            if (QTreeWidgetItem* row = item(picked))
                pick(row);
        });
    });
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, &AppSidebar::showContextMenu);
    connect(m_list, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_rebuilding && item == m_seriesGroup)
            WindowPreferences::sidebarSeriesExpanded.setValue(m_settings, true);
        if (!m_rebuilding && item == m_documentsGroup)
            WindowPreferences::sidebarDocumentsExpanded.setValue(m_settings, true);
        if (!m_rebuilding && item == m_toolsGroup)
            WindowPreferences::sidebarMirefellExpanded.setValue(m_settings, true);
    });
    connect(m_list, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_rebuilding && item == m_seriesGroup)
            WindowPreferences::sidebarSeriesExpanded.setValue(m_settings, false);
        if (!m_rebuilding && item == m_documentsGroup)
            WindowPreferences::sidebarDocumentsExpanded.setValue(m_settings, false);
        if (!m_rebuilding && item == m_toolsGroup)
            WindowPreferences::sidebarMirefellExpanded.setValue(m_settings, false);
    });

    m_actions = new DocumentActionsManager(&m_library, assets, nullptr, this);
    new DocumentActionsHandler(*this, *m_actions, context);
    rebuild();
}

bool AppSidebar::eventFilter(QObject* watched, QEvent* event)
{
    // A hint wraps to the column's width: a new width lays its rows out again.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            m_list->doItemsLayout();
    }
    // A right click only asks for the row's menu, which acts on its own row: the list never sees
    // the button, so the highlight stays on what the main window shows. The menu request itself
    // comes as its own event.
    if (watched == m_list->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return QWidget::eventFilter(watched, event);
}

void AppSidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The rows carry colours and tinted symbols drawn for the appearance they were built in:
    // a switch of appearance builds them again.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !m_rebuilding)
        rebuild();
}

bool AppSidebar::isSeriesExpanded() const
{
    return WindowPreferences::sidebarSeriesExpanded.value(m_settings);
}

bool AppSidebar::isDocumentsExpanded() const
{
    return WindowPreferences::sidebarDocumentsExpanded.value(m_settings);
}

std::optional<AppSidebar::Selection> AppSidebar::selection(const NavigationDestination& destination)
{
    using K = NavigationDestination::Kind;
    switch (destination.kind) {
    case K::manuscriptWorkspace: return Selection{Selection::Kind::document, destination.id};
    case K::series: return Selection{Selection::Kind::series, destination.id};
    case K::home: return Selection{Selection::Kind::home, {}};
    case K::library: return Selection{Selection::Kind::library, {}};
    case K::insights: return Selection{Selection::Kind::insights, {}};
    case K::settings: return Selection{Selection::Kind::settings, {}};
    case K::profiles: return Selection{Selection::Kind::characters, {}};
    case K::timeline: return Selection{Selection::Kind::timeline, {}};
    case K::relationships: return Selection{Selection::Kind::relationships, {}};
    case K::worldbuilding: return Selection{Selection::Kind::worldbuilding, {}};
    }
    return std::nullopt;
}

void AppSidebar::setContent(const DocumentLibraryCatalog& catalog, const NavigationDestination& destination,
                            const std::optional<QString>& currentDocumentId, bool hasMirefellContext,
                            bool canCreateDocuments)
{
    QStringList seriesIds;
    for (const LibrarySeriesSection& section : catalog.seriesSections)
        seriesIds.push_back(section.series->id());
    // The reveal runs when first shown, and again when the series, the open document or the
    // destination change (a book moved into a new series shows in its group).
    const bool revealChanged = !m_revealed || seriesIds != m_seriesIds || currentDocumentId != m_currentDocumentId
                               || !(destination == m_destination);
    m_revealed = true;
    m_seriesIds = seriesIds;
    m_catalog = catalog.sidebarOrdered();
    m_destination = destination;
    m_currentDocumentId = currentDocumentId;
    m_hasMirefellContext = hasMirefellContext;
    m_canCreateDocuments = canCreateDocuments;
    if (revealChanged)
        revealActiveDocument();
    // Moving between destinations changes only the selection: the rows are rebuilt only when
    // they moved or what they are drawn with changed.
    const QString drawnWith = QStringLiteral("%1%2%3%4%7|%5|%6").arg(int(hasMirefellContext)).arg(int(canCreateDocuments))
                                  .arg(int(isSeriesExpanded())).arg(int(isDocumentsExpanded()))
                                  .arg(accent(this).rgba()).arg(palette().color(QPalette::HighlightedText).rgba())
                                  .arg(int(m_library.isCatalogLoaded()));
    if (!m_rowsMoved && drawnWith == m_rowsDrawnWith) {
        highlight();
        return;
    }
    m_rowsMoved = false;
    m_rowsDrawnWith = drawnWith;
    rebuild();
}

void AppSidebar::revealActiveDocument()
{
    std::optional<QString> target = m_currentDocumentId;
    if (!target && m_destination.kind == NavigationDestination::Kind::manuscriptWorkspace)
        target = m_destination.id;
    if (!target)
        return;
    for (const LibrarySeriesSection& section : m_catalog.seriesSections)
        for (const LibraryDocumentItem& book : section.books)
            if (book.documentId() == *target) {
                WindowPreferences::sidebarSeriesExpanded.setValue(m_settings, true);
                return;
            }
    for (const LibraryDocumentItem& book : m_catalog.standaloneBooks)
        if (book.documentId() == *target) {
            WindowPreferences::sidebarDocumentsExpanded.setValue(m_settings, true);
            return;
        }
}

namespace {

// The selected row is painted in the accent colour, on which an accent-tinted symbol vanishes:
// there the symbol takes the row's highlighted-text colour.
QIcon sidebarIcon(QStringView symbol, const QColor& tint, const QWidget* widget)
{
    const QColor highlighted = widget->palette().color(QPalette::HighlightedText);
    const qreal ratio = widget->devicePixelRatioF();
    // Hundreds of rows share a handful of icons: each is drawn once (kept until exit, never
    // destroyed after the application object).
    static auto* drawn = new QHash<QString, QIcon>;
    const QString key = symbol.toString() + QStringLiteral("|%1|%2|%3").arg(tint.rgba()).arg(highlighted.rgba()).arg(ratio);
    if (const auto found = drawn->constFind(key); found != drawn->constEnd())
        return *found;
    const QIcon normal = SymbolIcon::icon(symbol, tint);
    const QIcon selected = SymbolIcon::icon(symbol, highlighted);
    QIcon& icon = (*drawn)[key];
    for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
        icon.addPixmap(normal.pixmap(size, ratio), QIcon::Normal);
        icon.addPixmap(selected.pixmap(size, ratio), QIcon::Selected);
    }
    return icon;
}

// A locked row's symbol: its own colour at the locked row's opacity, drawn for the disabled
// state, so the style does not grey it.
QIcon sidebarDimmedIcon(QStringView symbol, QColor tint, const QWidget* widget)
{
    tint.setAlphaF(tint.alphaF() * sidebarDimmed);
    const qreal ratio = widget->devicePixelRatioF();
    const QIcon dimmed = SymbolIcon::icon(symbol, tint);
    QIcon icon;
    for (const QSize size : {QSize(16, 16), QSize(32, 32)})
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            icon.addPixmap(dimmed.pixmap(size, ratio), mode);
    return icon;
}

} // namespace

QTreeWidgetItem* AppSidebar::addRow(QTreeWidgetItem* parent, const QString& icon, const QString& title,
                                    const std::optional<Selection>& selection, const QString& detail)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_list);
    item->setIcon(0, sidebarIcon(icon, accent(this), this));
    item->setText(0, title);
    if (!detail.isEmpty())
        item->setData(0, DetailRole, detail);
    item->setData(0, Qt::AccessibleTextRole, title);
    item->setSizeHint(0, QSize(0, 28));
    if (selection)
        item->setData(0, SelectionRole, QVariant::fromValue(*selection));
    else
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    return item;
}

void AppSidebar::addButton(QTreeWidgetItem* parent, const QString& title, bool enabled, const QString& tooltip,
                           const QString& accessibleName, std::function<void()> action, int inset)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setFlags(Qt::ItemIsEnabled);
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 2, 8, 2);
    auto* button = new QPushButton(title, holder);
    // The "plus" is part of the label: it takes the title's colour, dimmed with it when off.
    QIcon plus;
    const QPalette& colours = button->palette();
    for (const int size : {16, 32}) {
        plus.addPixmap(SymbolIcon::pixmap(u"plus", size, colours.color(QPalette::Active, QPalette::ButtonText),
                                          devicePixelRatioF()), QIcon::Normal);
        plus.addPixmap(SymbolIcon::pixmap(u"plus", size, colours.color(QPalette::Disabled, QPalette::ButtonText),
                                          devicePixelRatioF()), QIcon::Disabled);
    }
    button->setIcon(plus);
    button->setObjectName(QStringLiteral("sidebarButton:") + title);
    button->setEnabled(enabled);
    button->setToolTip(tooltip);
    button->setAccessibleName(accessibleName.isEmpty() ? title : accessibleName);
    // The label (the plus and the title) moves in by the inset; the button keeps the full width.
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 8px 3px %1px;").arg(8 + inset));
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    row->addWidget(button, 1);
    m_list->setItemWidget(item, 0, holder);
}

void AppSidebar::rebuild()
{
    m_rebuilding = true;
    const int scroll = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    // The keyboard on a row's button (New Document, say) stays on that button. Clearing the
    // rows hides the focused button, and Qt would hand the keys down the tab chain to the next
    // button (New Series), which the author's next space would press.
    QWidget* focused = m_list->window()->focusWidget();
    QString focusedButton;
    if (focused && focused != m_list && m_list->isAncestorOf(focused)) {
        focusedButton = focused->objectName() + u'\n' + focused->accessibleName();
        m_list->setFocus(Qt::OtherFocusReason);
    }
    m_list->clear();
    m_toolsGroup = nullptr;
    using SK = Selection::Kind;
    addRow(nullptr, QStringLiteral("house.fill"), tr("Home"), Selection{SK::home, {}});
    addRow(nullptr, QStringLiteral("clock.fill"), tr("Library"), Selection{SK::library, {}});
    addRow(nullptr, QStringLiteral("chart.xyaxis.line"), tr("Insights"), Selection{SK::insights, {}});
    QTreeWidgetItem* search = addRow(nullptr, QStringLiteral("magnifyingglass"), tr("Search"), std::nullopt);
    search->setData(0, ActionRole, QStringLiteral("search"));
    search->setToolTip(0, tr("Search for anything - Ctrl+K"));
    if (!m_hasMirefellContext) {
        QTreeWidgetItem* open = addRow(nullptr, QStringLiteral("folder"), tr("Open Draft"), std::nullopt);
        open->setIcon(0, sidebarIcon(u"folder", QColor(0xFF, 0x95, 0x00), this));
        open->setData(0, ActionRole, QStringLiteral("openDraft"));
    }

    const auto group = [this](const QString& title) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, title);
        QFont font = AppTheme::Typography::captionSemibold();
        item->setFont(0, font);
        item->setForeground(0, AppTheme::Colors::textSecondary.resolve(this));
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(0, GroupRole, true);
        item->setSizeHint(0, QSize(0, 30));
        return item;
    };
    const auto hint = [this](QTreeWidgetItem* parent, const QString& first, const QString& second) {
        auto* item = new QTreeWidgetItem(parent);
        item->setFlags(Qt::ItemIsEnabled);
        item->setText(0, first);
        item->setData(0, HintSecondLineRole, second);
        item->setData(0, Qt::AccessibleTextRole, first + u' ' + second);
    };

    // Series and their books.
    m_seriesGroup = group(tr("Series"));
    if (m_catalog.seriesSections.empty())
        hint(m_seriesGroup, tr("Create a series to group related books"),
             tr("Series keep linked books, reading order, and shared story context together."));
    for (const LibrarySeriesSection& section : m_catalog.seriesSections) {
        WritingSeries* series = section.series;
        QTreeWidgetItem* row = addRow(m_seriesGroup, QStringLiteral("books.vertical.fill"), series->title(),
                                      Selection{SK::series, series->id()}, QString::number(section.books.size()));
        row->setData(0, SeriesRole, QVariant::fromValue<void*>(series));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); // highlighted while its workspace shows
        // Its New Book button and books follow it in the group, always shown, one step in.
        addButton(m_seriesGroup, tr("New Book"), m_canCreateDocuments, tr("Create a new book in %1").arg(series->title()),
                  tr("New Book in %1").arg(series->title()), [this, series] { emit newBook(series); }, sidebarIndentStep);
        for (const LibraryDocumentItem& book : section.books) {
            const auto order = book.seriesOrder();
            QTreeWidgetItem* bookRow =
                addRow(m_seriesGroup, QStringLiteral("book.closed"), book.title(), Selection{SK::document, book.documentId()},
                       order ? QString::number(*order) : QString());
            bookRow->setData(0, SeriesRole, QVariant::fromValue<void*>(series));
            bookRow->setData(0, IndentRole, 1);
        }
    }
    addButton(m_seriesGroup, tr("New Series"), true, QString(), QString(), [this] { emit createSeries(); }, 0);
    m_seriesGroup->setExpanded(isSeriesExpanded());

    // Standalone documents.
    m_documentsGroup = group(tr("Documents"));
    addButton(m_documentsGroup, tr("New Document"), m_canCreateDocuments, QString(), QString(),
              [this] { emit newDocument(); }, 0);
    for (const LibraryDocumentItem& book : m_catalog.standaloneBooks) {
        QTreeWidgetItem* row = addRow(m_documentsGroup, QStringLiteral("doc.text"), book.title(),
                                      Selection{SK::document, book.documentId()});
        row->setIcon(0, sidebarIcon(u"doc.text", QColor(0x00, 0x7A, 0xFF), this));
    }
    m_documentsGroup->setExpanded(isDocumentsExpanded());

    // The story-bible tools, locked without a draft or series.
    {
        const struct {
            const char* symbol;
            QString title;
            ThemeColor color;
            SK selection;
        } tools[] = {
            {"person.3.fill", tr("Characters"), AppTheme::Colors::character, SK::characters},
            {"calendar.day.timeline.left", tr("Timeline"), AppTheme::Colors::event, SK::timeline},
            {"point.3.connected.trianglepath.dotted", tr("Relationships"), AppTheme::Colors::organization,
             SK::relationships},
            {"globe.europe.africa.fill", tr("Worldbuilding"), ThemeColor::named(u"teal"), SK::worldbuilding}};
        QTreeWidgetItem* bible = group(tr("Mirefell"));
        bible->setData(0, ActionRole, QStringLiteral("mirefellGroup"));
        if (!m_hasMirefellContext)
            hint(bible, tr("Open a draft or select a series"),
                 tr("Characters, timelines, relationships, and worldbuilding open for the current document or "
                    "selected series."));
        for (const auto& tool : tools) {
            const QString symbol = QString::fromLatin1(tool.symbol);
            const QColor colour = tool.color.resolve(this);
            if (m_hasMirefellContext) {
                QTreeWidgetItem* row = addRow(bible, symbol, tool.title, Selection{tool.selection, {}});
                row->setIcon(0, sidebarIcon(symbol, colour, this));
                continue;
            }
            // Locked: dimmed, in the secondary text style, its symbol in its own colour; it
            // carries no selection and picks nothing.
            QTreeWidgetItem* row = addRow(bible, symbol, tool.title, std::nullopt);
            row->setIcon(0, sidebarDimmedIcon(symbol, colour, this));
            QColor text = AppTheme::Colors::textSecondary.resolve(this);
            text.setAlphaF(text.alphaF() * sidebarDimmed);
            row->setForeground(0, text);
            row->setFlags(row->flags() & ~Qt::ItemIsEnabled);
            row->setToolTip(0, tr("Open a draft or select a series to use %1").arg(tool.title));
        }
        // Only the author opens and closes the tools group; it stays as they left it.
        bible->setExpanded(WindowPreferences::sidebarMirefellExpanded.value(m_settings));
        m_toolsGroup = bible;
    }

    addRow(nullptr, QStringLiteral("gearshape.fill"), tr("Settings"), Selection{SK::settings, {}});
    // Tab goes from the list through its buttons in the order they are listed, before it
    // leaves the sidebar (new buttons would otherwise join the window's chain at its end).
    {
        QWidget* previous = m_list;
        for (QTreeWidgetItemIterator it(m_list); *it; ++it)
            if (QWidget* holder = m_list->itemWidget(*it, 0))
                if (auto* button = holder->findChild<QPushButton*>()) {
                    QWidget::setTabOrder(previous, button);
                    previous = button;
                }
    }
    if (!focusedButton.isEmpty()) {
        // The cleared rows' buttons are hidden until they are deleted; the new ones are not.
        for (QPushButton* button : m_list->findChildren<QPushButton*>())
            if (button->isVisibleTo(m_list) && button->objectName() + u'\n' + button->accessibleName() == focusedButton) {
                button->setFocus(Qt::OtherFocusReason);
                break;
            }
    }
    m_rebuilding = false;
    highlight();
    if (m_list->verticalScrollBar())
        m_list->verticalScrollBar()->setValue(scroll);
}

QTreeWidgetItem* AppSidebar::item(const Selection& wanted) const
{
    for (QTreeWidgetItemIterator it(m_list); *it; ++it) {
        const QVariant value = (*it)->data(0, SelectionRole);
        if (value.isValid() && value.value<Selection>() == wanted)
            return *it;
    }
    return nullptr;
}

void AppSidebar::highlight()
{
    const QSignalBlocker block(m_list);
    m_list->clearSelection();
    const auto wanted = selection(m_destination);
    if (!wanted)
        return;
    if (QTreeWidgetItem* row = item(*wanted)) {
        row->setSelected(true);
        m_list->setCurrentItem(row);
    }
}

void AppSidebar::keepHighlightOnDestination()
{
    const QSignalBlocker block(m_list);
    m_list->clearSelection();
    const auto wanted = selection(m_destination);
    if (!wanted)
        return;
    if (QTreeWidgetItem* row = item(*wanted))
        row->setSelected(true);
}

void AppSidebar::pick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString action = item->data(0, ActionRole).toString();
    if (action == QLatin1String("search")) {
        highlight();
        emit openCommandPalette();
        return;
    }
    if (action == QLatin1String("openDraft")) {
        highlight();
        emit openDocument();
        return;
    }
    const QVariant value = item->data(0, SelectionRole);
    if (!value.isValid()) {
        highlight();
        return;
    }
    const Selection picked = value.value<Selection>();
    // The highlight follows the window's destination, not the click.
    highlight();
    if (selection(m_destination) == picked)
        return;
    using SK = Selection::Kind;
    using K = NavigationDestination::Kind;
    switch (picked.kind) {
    case SK::series:
        WindowPreferences::sidebarSeriesExpanded.setValue(m_settings, true);
        emit navigate(NavigationDestination::series(picked.id));
        return;
    case SK::document:
        for (const LibraryDocumentItem& book : m_catalog.allBooks())
            if (book.documentId() == picked.id) {
                emit openLibraryItem(picked.id, book.title());
                return;
            }
        return;
    case SK::home: emit navigate(NavigationDestination::of(K::home)); return;
    case SK::library: emit navigate(NavigationDestination::of(K::library)); return;
    case SK::insights: emit navigate(NavigationDestination::of(K::insights)); return;
    case SK::settings: emit navigate(NavigationDestination::of(K::settings)); return;
    // The story-bible tools answer only while there is a draft or series to open them for.
    case SK::characters:
        if (m_hasMirefellContext)
            emit navigate(NavigationDestination::of(K::profiles));
        return;
    case SK::timeline:
        if (m_hasMirefellContext)
            emit navigate(NavigationDestination::of(K::timeline));
        return;
    case SK::relationships:
        if (m_hasMirefellContext)
            emit navigate(NavigationDestination::of(K::relationships));
        return;
    case SK::worldbuilding:
        if (m_hasMirefellContext)
            emit navigate(NavigationDestination::of(K::worldbuilding));
        return;
    }
}

void AppSidebar::showContextMenu(const QPoint& position)
{
    QTreeWidgetItem* row = m_list->itemAt(position);
    if (!row)
        return;
    QMenu menu(this);
    const QVariant value = row->data(0, SelectionRole);
    auto* series = static_cast<WritingSeries*>(row->data(0, SeriesRole).value<void*>());
    if (value.isValid() && value.value<Selection>().kind == Selection::Kind::document) {
        const QString id = value.value<Selection>().id;
        std::optional<WritingDocument> document;
        for (const LibraryDocumentItem& book : m_catalog.allBooks())
            if (book.documentId() == id)
                document = book.document;
        if (!document)
            return;
        addDocumentContextMenu(menu, *m_actions, *document);
    } else if (series && (!value.isValid() || value.value<Selection>().kind == Selection::Kind::series)) {
        // The series menu: every entry acts on the row's series, not on the list's selection.
        const auto with = [this, series](void (AppSidebar::*signal)(WritingSeries*)) {
            return std::function<void()>([this, series, signal] {
                if (!series->isDeleted())
                    emit(this->*signal)(series);
            });
        };
        const auto open = [this, series] {
            if (!series->isDeleted())
                emit navigate(NavigationDestination::series(series->id()));
        };
        addSeriesContextMenu(menu, open, with(&AppSidebar::newPopOutDocumentInSeries), with(&AppSidebar::editSeries),
                             with(&AppSidebar::duplicateSeries), with(&AppSidebar::deleteSeries));
    } else {
        return;
    }
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

} // namespace mirefell
