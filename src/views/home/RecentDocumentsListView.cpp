/*
 * Lists the library's documents in rows painted by hand, and turns clicks, Return, hover buttons
 * and context menus into calls to the open callback or the actions manager. Each catalog change
 * runs reload, which replaces the model's documents and the row contents prepared from them; the
 * delegate paints from those contents with the same DocumentListRow::paint that the row widget
 * uses. One event filter on the list and its viewport handles hovering, menus and Return. The
 * hovered row is remembered by number, not by document, so it is held against the row count before
 * it is used.
 */
#include "views/home/RecentDocumentsListView.h"

#include "platform/text/WordCount.h"
#include "services/library/DocumentManager.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/DocumentActionsManager.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/components/RelativeTime.h"
#include "views/home/HomeComponents.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// ---- DocumentListRow -------------------------------------------------------------------------

QString DocumentListRow::previewText(const QString& plainText)
{
    // Trimmed by hand: a long book is not copied to drop a few spaces at its ends.
    const qsizetype size = plainText.size();
    // For text that is empty or all white space this loop runs to the end, the next one stops at
    // once, and start equals end.
    qsizetype start = 0;
    while (start < size && plainText.at(start).isSpace())
        ++start;
    qsizetype end = size;
    while (end > start && plainText.at(end - 1).isSpace())
        --end;
    if (start == end)
        return QStringLiteral("Empty document");
    // Only as much of the text as fifty characters need is segmented.
    const QStringView body = QStringView(plainText).mid(start, end - start);
    // The offset returned counts from the start of body, not of plainText, so it is applied to the
    // view. Only this short piece is copied into a new string.
    return body.left(wordcount::leadingCharactersEnd(body, previewCharacters)).toString();
}

QString DocumentListRow::previewText(const WritingDocument& document)
{
    // A document whose content is not loaded shows its stored preview, so filling the list does
    // not need the content. The preview is dereferenced directly: it must hold a value whenever
    // isContentLoaded() is false.
    return previewText(document.isContentLoaded() ? document.content.string() : *document.pendingContentPreview);
}

DocumentListRow::Content DocumentListRow::contentOf(const WritingDocument& document, const QDateTime& now)
{
    // The time is worded against the caller's `now`, so rows built with one value agree with each
    // other.
    return {document.title, document.lastModified, abbreviatedRelativeTime(document.lastModified, now),
            previewText(document)};
}

DocumentListRow::DocumentListRow(const WritingDocument& document, QWidget* parent)
    : QAbstractButton(parent), m_content(contentOf(document))
{
    setObjectName(QStringLiteral("DocumentListRow"));
    setText(document.title);
    setAccessibleName(document.title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DocumentListRow::sizeHint() const
{
    return {320, height};
}

void DocumentListRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_content, palette());
}

void DocumentListRow::paint(QPainter& p, const QRectF& rect, const Content& content, const QPalette& palette)
{
    // The delegate hands over the list's own painter, so the pen, font and render hint set below
    // are put back by the restore at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Taking 6 off the top and bottom of a row 56 high leaves 44, just the height of the tile.
    const QRectF row = rect.adjusted(0, 6, 0, -6);
    // The tile: the accent at 15 % under the document symbol.
    const QRectF tile(row.left(), row.center().y() - 22, 44, 44);
    QColor tileColor = C::accent.resolve(palette);
    tileColor.setAlphaF(0.15);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    p.fillPath(tilePath, tileColor);
    SymbolIcon::paint(p, QRectF(tile.center().x() - 10, tile.center().y() - 10, 20, 20), u"doc.richtext",
                      C::accent.resolve(palette));

    const double chevronSide = 12;
    const QRectF chevron(row.right() - chevronSide, row.center().y() - chevronSide / 2, chevronSide, chevronSide);
    SymbolIcon::paint(p, chevron, u"chevron.right", C::textTertiary.resolve(palette));

    // The text column keeps 12 clear of the tile and of the chevron. In a rect from 0 to 320 the
    // tile ends at 44 and the chevron starts at 308, so the text runs from 56 to 296, 240 wide. A
    // rect too narrow for both gives a width of 0, not a negative one.
    const double textLeft = tile.right() + 12;
    const double textRight = chevron.left() - 12;
    const double textWidth = std::max(0.0, textRight - textLeft);
    QFont title = T::body();
    title.setWeight(QFont::Medium);
    const QFont caption = T::caption();
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF captionMetrics(caption);
    // The title line, a gap of 4 and the caption line are centred as one block on the middle of
    // the row.
    const double block = titleMetrics.height() + 4 + captionMetrics.height();
    double y = row.center().y() - block / 2;
    p.setFont(title);
    p.setPen(C::textPrimary.resolve(palette));
    p.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(content.title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 4;
    p.setFont(caption);
    const QString& when = content.relativeTime;
    const QString bullet = QObject::tr("•");
    double x = textLeft;
    p.setPen(C::textTertiary.resolve(palette));
    // The time takes its natural width first, up to the whole column; the preview gets what is
    // left.
    const double whenWidth = std::min(textWidth, captionMetrics.horizontalAdvance(when));
    p.drawText(QRectF(x, y, whenWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               captionMetrics.elidedText(when, Qt::ElideRight, whenWidth));
    x += whenWidth + 8;
    const double bulletWidth = captionMetrics.horizontalAdvance(bullet);
    // The bullet is drawn whole or left out. When it is left out, x does not move on for it.
    if (x + bulletWidth <= textRight) {
        p.drawText(QRectF(x, y, bulletWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, bullet);
        x += bulletWidth + 8;
    }
    // On a narrow row x can already lie past textRight, and the width is then held at 0.
    const double previewWidth = std::max(0.0, textRight - x);
    // One line: a line break inside the preview shows as a space.
    QString preview = content.preview;
    preview.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    p.setPen(C::textSecondary.resolve(palette));
    p.drawText(QRectF(x, y, previewWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               captionMetrics.elidedText(preview, Qt::ElideRight, previewWidth));
    p.restore();
}

// ---- the list ----------------------------------------------------------------------------------

class RecentDocumentsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Prepares the content of each row once, so painting and data() only read it and no text is
    // segmented while scrolling. The rows share one `now`. Both vectors are replaced between
    // beginResetModel and endResetModel, so a view does not see new documents with old rows.
    void reset(std::vector<WritingDocument> documents)
    {
        beginResetModel();
        m_documents = std::move(documents);
        m_rows.clear();
        m_rows.reserve(m_documents.size());
        const QDateTime now = QDateTime::currentDateTime();
        for (const WritingDocument& document : m_documents)
            m_rows.push_back(DocumentListRow::contentOf(document, now));
        endResetModel();
    }
    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_documents.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_documents.size()))
            return {};
        const auto& row = m_rows[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return row.title;
        // The preview is painted and is not part of the display text, so a screen reader gets it
        // through this role.
        if (role == Qt::AccessibleTextRole)
            return row.title + QStringLiteral(", ") + row.preview;
        return {};
    }
    // Neither this nor content() checks the row, so callers pass one from a valid index or one
    // already held against rowCount(). The references they return last until the next reset().
    const WritingDocument& document(int row) const { return m_documents[std::size_t(row)]; }
    const DocumentListRow::Content& content(int row) const { return m_rows[std::size_t(row)]; }
    const std::vector<WritingDocument>& documents() const { return m_documents; }

private:
    std::vector<WritingDocument> m_documents;
    // Runs parallel to m_documents: entry i is the prepared content of document i.
    std::vector<DocumentListRow::Content> m_rows;
};

namespace {

class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(RecentDocumentsModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The 12 taken off each side is the row's padding. placeHoverButtons uses the same 12 to
        // line the buttons up with the row's end, so the two must change together.
        DocumentListRow::paint(*painter, QRectF(option.rect).adjusted(12, 0, -12, 0), m_model->content(index.row()),
                               option.palette);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {320, DocumentListRow::height};
    }

private:
    // Borrowed, not owned: the model is a child of the list view's parent widget.
    RecentDocumentsModel* m_model;
};

} // namespace

RecentDocumentsListView::RecentDocumentsListView(DocumentManager& documentManager, const WorkspaceAssetStore& assets,
                                                 OpenDocument onOpenDocument, store::ModelContext* context,
                                                 QWidget* parent)
    : QWidget(parent), m_library(&documentManager), m_onOpenDocument(std::move(onOpenDocument))
{
    setObjectName(QStringLiteral("RecentDocumentsListView"));
    // Made before the handler, which takes a reference to it.
    m_actions = std::make_unique<DocumentActionsManager>(&documentManager, assets);
    m_handler = new DocumentActionsHandler(*this, *m_actions, context);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new RecentDocumentsModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("recentDocumentsList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RowDelegate(m_model, m_list));
    // The delegate gives the same size for each row, so the view may measure one row and use the
    // result for the rest.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Both are watched because key presses reach the list, while mouse moves, leaving and resizing
    // reach its viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a mouse button is held, and hovering would go
    // unnoticed.
    m_list->viewport()->setMouseTracking(true);
    layout->addWidget(m_list);
    buildHoverButtons();
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_onOpenDocument)
            m_onOpenDocument(m_model->document(index.row()));
    });
    connect(&documentManager, &DocumentManager::documentCatalogChanged, this, &RecentDocumentsListView::reload);
    // The rows move under a still pointer when the list scrolls.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { hoverAt(m_list->viewport()->mapFromGlobal(QCursor::pos()), true); });
    // Comes last because it fills the model and then places the hover buttons, so both must exist
    // by now.
    reload();
}

void RecentDocumentsListView::buildHoverButtons()
{
    // What a swipe reveals on a touch screen: the leading edge's Duplicate and Rename, then the
    // trailing edge's Remove and Delete, Delete outermost as it is on its edge.
    m_hoverButtons = new QWidget(m_list->viewport());
    m_hoverButtons->setObjectName(QStringLiteral("rowHoverButtons"));
    // The fill hides the preview text and the chevron that lie beneath the buttons.
    m_hoverButtons->setAutoFillBackground(true);
    m_hoverButtons->setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(m_hoverButtons);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(2);
    // Each entry ties a button to the manager's method it runs. The methods share one signature,
    // so a single click handler serves them through a member pointer.
    const struct {
        const char* name;
        QString label;
        const char16_t* symbol;
        ThemeColor tint;
        void (DocumentActionsManager::*action)(const WritingDocument&);
    } buttons[] = {
        {"duplicateRowButton", tr("Duplicate"), u"doc.on.doc", ThemeColor::named(u"blue"), &DocumentActionsManager::duplicate},
        {"renameRowButton", tr("Rename"), u"pencil", ThemeColor::named(u"green"), &DocumentActionsManager::rename},
        {"removeRowButton", tr("Remove"), u"xmark.circle", ThemeColor::named(u"orange"),
         &DocumentActionsManager::confirmStopTracking},
        {"deleteRowButton", tr("Delete"), u"trash", C::error, &DocumentActionsManager::confirmDelete},
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(m_hoverButtons);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoRaise(true);
        // The label is the text with its symbol, as a swipe would show it.
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setText(b.label);
        button->setIcon(SymbolIcon::icon(b.symbol, b.tint));
        button->setIconSize(QSize(16, 16));
        button->setAccessibleName(b.label);
        // The pointer's stand-in for a swipe; the keyboard and screen readers reach the same
        // actions through the row's context menu.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        // The member pointer is copied into the handler because the table is a local that is gone
        // when the click comes. The row is looked up at the click, since the same buttons serve
        // whichever row is hovered.
        connect(button, &QToolButton::clicked, this, [this, action = b.action] { runOnHoveredRow(action); });
        row->addWidget(button);
    }
    m_hoverButtons->adjustSize();
    m_hoverButtons->hide();
}

void RecentDocumentsListView::hoverAt(const QPoint& viewportPosition, bool rowsMoved)
{
    // A position outside the viewport means no row. The filter relies on this when it passes (-1,
    // -1) as the pointer leaves, and a scroll can report a pointer that is elsewhere on the
    // screen.
    const QModelIndex index = m_list->viewport()->rect().contains(viewportPosition)
                                  ? m_list->indexAt(viewportPosition)
                                  : QModelIndex();
    const int row = index.isValid() ? index.row() : -1;
    if (row == m_hoveredRow && !rowsMoved)
        return;
    m_hoveredRow = row;
    placeHoverButtons();
}

void RecentDocumentsListView::placeHoverButtons()
{
    // A reload can leave fewer rows than the remembered number: row 4 of a list cut to 4 rows no
    // longer exists, so the hover is dropped and the buttons hide.
    if (m_hoveredRow < 0 || m_hoveredRow >= m_model->rowCount()) {
        m_hoveredRow = -1;
        m_hoverButtons->hide();
        return;
    }
    // Over the trailing end of the row, where the chevron is, inside the row's padding.
    const QRect row = m_list->visualRect(m_model->index(m_hoveredRow));
    const QSize size = m_hoverButtons->sizeHint();
    // QRect::right() is the last pixel inside, one less than left + width, hence the + 1. For a
    // row 400 wide from 0 and buttons 200 wide, x is 399 - 12 - 200 + 1 = 188; the buttons end at
    // pixel 387 and leave 12 free. The vertical + 1 makes up for the same rounding in center().
    m_hoverButtons->setGeometry(row.right() - 12 - size.width() + 1, row.center().y() - size.height() / 2 + 1,
                                size.width(), size.height());
    m_hoverButtons->show();
    m_hoverButtons->raise();
}

void RecentDocumentsListView::runOnHoveredRow(void (DocumentActionsManager::*action)(const WritingDocument&))
{
    if (m_hoveredRow < 0 || m_hoveredRow >= m_model->rowCount())
        return;
    // A copy: the action may change the catalog, which replaces the model's documents.
    const WritingDocument document = m_model->document(m_hoveredRow);
    ((*m_actions).*action)(document);
}

// Defined here because deleting m_actions needs the complete DocumentActionsManager type, which
// the header only declares.
RecentDocumentsListView::~RecentDocumentsListView() = default;

void RecentDocumentsListView::reload()
{
    // The QPointer turns null when the manager is destroyed; the rows already listed then stay.
    if (!m_library)
        return;
    const QModelIndex current = m_list->currentIndex();
    // Read before the reset, which clears the current index and replaces the documents it points
    // to.
    const std::optional<QUuid> currentID =
        current.isValid() ? std::optional<QUuid>(m_model->document(current.row()).id) : std::nullopt;
    m_model->reset(m_library->documentCatalog());
    // The hovered number may now stand for another document or lie past the end, so the buttons
    // are placed again or hidden.
    placeHoverButtons();
    // The keyboard stays on the same document across a change of the catalog.
    if (currentID)
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->document(row).id == *currentID) {
                // If the document has left the catalog, no row matches and none is made current.
                m_list->setCurrentIndex(m_model->index(row));
                break;
            }
}

std::vector<WritingDocument> RecentDocumentsListView::documents() const
{
    // Returns a copy, so the caller's list outlasts the next reload.
    return m_model->documents();
}

void RecentDocumentsListView::fillContextMenu(QMenu& menu, int row)
{
    // A row out of range leaves the menu as it was; showContextMenu then finds its new menu empty
    // and does not open it.
    if (row < 0 || row >= m_model->rowCount())
        return;
    addDocumentContextMenu(menu, *m_actions, m_model->document(row));
}

void RecentDocumentsListView::showContextMenu(int row, const QPoint& globalPosition)
{
    // The menu can live on the stack because exec returns only once it has closed.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("recentDocumentContextMenu"));
    fillContextMenu(menu, row);
    if (!menu.isEmpty())
        menu.exec(globalPosition);
}

bool RecentDocumentsListView::eventFilter(QObject* watched, QEvent* event)
{
    // Hover handling only observes: these events go on to the list as usual.
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseMove)
            hoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            hoverAt(QPoint(-1, -1));
        else if (event->type() == QEvent::Resize)
            placeHoverButtons();
    }
    if (event->type() == QEvent::ContextMenu && (watched == m_list || watched == m_list->viewport())) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QModelIndex index;
        QPoint at;
        if (menuEvent->reason() == QContextMenuEvent::Mouse) {
            // The event can come from the list or from its viewport, whose origins may differ, so
            // the position goes by way of global coordinates.
            index = m_list->indexAt(m_list->viewport()->mapFromGlobal(menuEvent->globalPos()));
            at = menuEvent->globalPos();
        } else {
            // From the keyboard: the current row's menu, at the row.
            index = m_list->currentIndex();
            at = m_list->viewport()->mapToGlobal(m_list->visualRect(index).center());
        }
        if (index.isValid())
            showContextMenu(index.row(), at);
        // Consumed even when no row was hit, so a request over empty space opens nothing here or
        // further up.
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == m_list) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex index = m_list->currentIndex();
        // The Menu key and Shift+F10 open the current row's menu at the row.
        if (index.isValid()
            && (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))) {
            showContextMenu(index.row(), m_list->viewport()->mapToGlobal(m_list->visualRect(index).center()));
            return true;
        }
        // Keypad Enter carries the keypad modifier, so that flag is masked out and the key still
        // opens the document. Return with Ctrl, Shift or another modifier is left to the list.
        if (!index.isValid() || (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
            return QWidget::eventFilter(watched, event);
        const WritingDocument& document = m_model->document(index.row());
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_onOpenDocument)
                m_onOpenDocument(document);
            // Consumed so that the list does not handle the key a second time.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirefell
