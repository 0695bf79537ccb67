#include "views/editor/DocumentOutlineListView.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace mirefell {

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
    m_list->setWordWrap(true);
    m_list->setSpacing(2);
    m_list->setUniformItemSizes(false);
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
    SymbolIcon::showOnLabel(symbol, u"list.bullet.rectangle", 30);
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    auto* title = new QLabel(tr("No Chapters or Acts Found"), m_empty);
    title->setFont(AppTheme::Typography::headlineSemibold());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* message = new QLabel(m_emptyMessage, m_empty);
    message->setFont(AppTheme::Typography::bodySmall());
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
    row->setContentsMargins(12, 12, 12, 12);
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
    row->addWidget(new ThemeLabel(m_actionLabel, AppTheme::Colors::accent, AppTheme::Typography::captionSemibold(), content));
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
