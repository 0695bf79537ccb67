#include "views/editor/DocumentOutlineListView.h"

#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// How far the rows stand in from the list's sides, and the rounding of the group's ends.
constexpr int outlineRowInset = 16;
constexpr int outlineGroupRadius = 10;

// A one-line label that gives up width by drawing its text smaller, down to three quarters of
// its size, before it cuts the text short with "…".
class ShrinkingLabel : public ThemeLabel {
public:
    ShrinkingLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
        : ThemeLabel(text, color, font, parent), m_fullFont(font)
    {
        setObjectName(QStringLiteral("OutlineActionLabel"));
    }
    static constexpr double smallestScale = 0.75;

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_fullFont);
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 1, int(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF metrics(scaled(smallestScale));
        return {int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))) + 1, sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const double natural = sizeHint().width();
        const double scale = natural <= 0 ? 1.0 : std::clamp(width() / natural, smallestScale, 1.0);
        const QFont wanted = scaled(scale);
        if (wanted != font())
            setFont(wanted);
        ThemeLabel::resizeEvent(event);
    }

private:
    QFont scaled(double scale) const
    {
        QFont f = m_fullFont;
        if (scale < 1.0 && m_fullFont.pointSizeF() > 0)
            f.setPointSizeF(m_fullFont.pointSizeF() * scale);
        return f;
    }
    QFont m_fullFont;
};

// The rows of an inset list: each on the primary background, the group rounded at its ends and
// set in from the sides of the list's own (secondary) background, a divider line between rows.
class InsetRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QListWidget*>(option.widget);
        if (!view)
            return;
        const QRectF row = QRectF(option.rect).adjusted(outlineRowInset, 0, -outlineRowInset, 0);
        const bool first = index.row() == 0;
        const bool last = index.row() == view->count() - 1;
        QPainterPath shape;
        shape.setFillRule(Qt::WindingFill);
        shape.addRoundedRect(row, first || last ? outlineGroupRadius : 0, first || last ? outlineGroupRadius : 0);
        // Only the group's outer corners are round.
        if (first && !last)
            shape.addRect(row.adjusted(0, row.height() / 2, 0, 0));
        if (last && !first)
            shape.addRect(row.adjusted(0, 0, 0, -row.height() / 2));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape, AppTheme::Colors::backgroundPrimary.resolve(view));
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (!last)
            painter->fillRect(QRectF(row.left() + outlineRowInset, row.bottom() - 1, row.width() - outlineRowInset, 1),
                              AppTheme::Colors::divider.resolve(view));
        // A row has no state of its own: the one the keys are on shows the focus ring, as in
        // every list, and no fill.
        if ((option.state & QStyle::State_HasFocus) && view->hasFocus())
            ControlStyle::paintFocusRing(*painter, row, view, first || last ? outlineGroupRadius : 0);
        painter->restore();
    }
};

} // namespace

QString DocumentOutlineListView::rowSubtitle(const DocumentOutlineItem& item)
{
    return QStringLiteral("%1 %2 - %3").arg(DocumentOutlineItem::displayName(item.kind)).arg(item.order).arg(item.subtitle());
}

DocumentOutlineListView::DocumentOutlineListView(std::vector<DocumentOutlineItem> items, QString emptyMessage,
                                                 QString actionLabel, QWidget* parent)
    : QWidget(parent), m_emptyMessage(std::move(emptyMessage)), m_actionLabel(std::move(actionLabel))
{
    setObjectName(QStringLiteral("DocumentOutlineListView"));
    m_stack = new QStackedLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("OutlineList"));
    m_list->setWordWrap(true);
    m_list->setSpacing(0);
    m_list->setUniformItemSizes(false);
    // An inset list on the secondary background; the rows draw themselves.
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new InsetRowDelegate(m_list));
    m_list->viewport()->setAutoFillBackground(true);
    m_list->viewport()->setBackgroundRole(QPalette::Base);
    const auto choose = [this](QListWidgetItem* row) {
        const int index = m_list->row(row);
        if (index >= 0 && size_t(index) < m_items.size())
            emit selected(m_items[size_t(index)]);
    };
    connect(m_list, &QListWidget::itemActivated, this, choose);
    connect(m_list, &QListWidget::itemClicked, this, choose);
    m_empty = new QWidget(this);
    auto* column = new QVBoxLayout(m_empty);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addStretch(1);
    auto* symbol = new QLabel(m_empty);
    symbol->setObjectName(QStringLiteral("OutlineEmptySymbol"));
    SymbolIcon::showOnLabel(symbol, u"list.bullet.rectangle", 30, AppTheme::Colors::textTertiary);
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    auto* title = new ThemeLabel(tr("No Chapters or Acts Found"), AppTheme::Colors::textPrimary,
                                 AppTheme::Typography::headlineSemibold(), m_empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* message = new ThemeLabel(m_emptyMessage, AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall(), m_empty);
    message->setObjectName(QStringLiteral("OutlineEmptyMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    column->addStretch(1);
    m_loading = new QLabel(tr("Finding chapters…"), this);
    static_cast<QLabel*>(m_loading)->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_loading);
    setItems(std::move(items));
}

void DocumentOutlineListView::setLoading(bool loading)
{
    if (loading)
        m_stack->setCurrentWidget(m_loading);
    else
        setItems(m_items);
}

void DocumentOutlineListView::paintEvent(QPaintEvent*)
{
    // The whole view, the empty state too, on the secondary background.
    QPainter(this).fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
}

bool DocumentOutlineListView::isShowingEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

QWidget* DocumentOutlineListView::rowContent(const DocumentOutlineItem& item) const
{
    // The kind's symbol, the title over its place in the outline, and the action at the far end;
    // clicks go through to the list, which chooses the row.
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(content);
    // Within the inset row: its own 12 points, and the list's inset on either side.
    row->setContentsMargins(12 + outlineRowInset, 12, 12 + outlineRowInset, 12);
    row->setSpacing(12);
    auto* symbol = new QLabel(content);
    SymbolIcon::showOnLabel(symbol, DocumentOutlineItem::systemImage(item.kind), 17, AppTheme::Colors::accent);
    symbol->setFixedWidth(30);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QFont titleFont = AppTheme::Typography::bodySmall();
    titleFont.setWeight(QFont::DemiBold);
    auto* title = new ThemeLabel(item.title, AppTheme::Colors::textPrimary, titleFont, content);
    title->setWordWrap(true);
    title->setMaximumLines(2);
    texts->addWidget(title);
    texts->addWidget(new ThemeLabel(rowSubtitle(item), AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall(), content));
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(new ShrinkingLabel(m_actionLabel, AppTheme::Colors::accent, AppTheme::Typography::captionSemibold(), content));
    auto* chevron = new QLabel(content);
    SymbolIcon::showOnLabel(chevron, u"chevron.right", 10, AppTheme::Colors::textTertiary);
    row->addWidget(chevron);
    return content;
}

void DocumentOutlineListView::setItems(std::vector<DocumentOutlineItem> items)
{
    m_items = std::move(items);
    m_list->clear();
    for (const DocumentOutlineItem& item : m_items) {
        auto* row = new QListWidgetItem;
        row->setData(Qt::AccessibleTextRole, m_actionLabel + u' ' + item.title);
        row->setData(Qt::AccessibleDescriptionRole, tr("Navigates to this outline item"));
        QWidget* content = rowContent(item);
        row->setSizeHint(QSize(0, std::max(48, content->sizeHint().height())));
        m_list->addItem(row);
        m_list->setItemWidget(row, content);
    }
    m_stack->setCurrentWidget(m_items.empty() ? m_empty : static_cast<QWidget*>(m_list));
}

} // namespace mirefell
