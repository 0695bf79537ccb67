/*
 * Shows a worldbuilding snapshot, which the card keeps as its own copy, under a header that stays
 * the same for the card's whole life. The constructor builds the header and an empty body, then
 * rebuild() fills the body with either the empty state or the chips, the first references and the
 * line for the rest. New data comes in through setSnapshot(), which throws the body's widgets away
 * and builds new ones when the snapshot differs. The chips sit in a grid that counts its columns
 * again on each resize, and each chip fits its own text to its width.
 */
#include "views/series/WorkspaceWorldbuildingSummaryView.h"

#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/RelativeTime.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// A rounded box in the card's colour with a hairline edge: a reference row or the empty state.
class SummaryRowBox : public QWidget {
public:
    explicit SummaryRowBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The edge is drawn 1 wide and centred on the path, so the path is drawn in by half a
        // unit. In a box 100 wide it runs from 0.5 to 99.5 and the line covers 0 to 100; without
        // the inset its outer half would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, C::backgroundPrimary.resolve(this));
        p.setPen(QPen(C::divider.resolve(this), 1));
        p.drawPath(path);
    }
};

// A category chip: symbol and "N Cultures" on the category colour at 12 %.
class CategoryChip : public QWidget {
public:
    CategoryChip(const WorkspaceWorldbuildingCategoryCount& count, QWidget* parent)
        : QWidget(parent), m_color(ThemeColor::named(colorName(count.category)))
    {
        setObjectName(QStringLiteral("categoryChip:") + count.id());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        row->addWidget(new SymbolView(symbolName(count.category), 14, m_color, this));
        m_label = new ThemeLabel(QStringLiteral("%1 %2").arg(count.count).arg(displayName(count.category)),
                                 C::textPrimary, T::caption(), this);
        m_label->setMaximumLines(1);
        row->addWidget(m_label, 1);
    }
    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, m_color.withOpacity(0.12).resolve(this));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A long name shrinks to 80 % before it is cut off.
        QFont font = T::caption();
        const double available = m_label->width();
        // Measured with the full caption font, not the one now on the label, so repeated resizes
        // do not shrink the text further and a wider chip gets its full size back.
        const double needed = QFontMetricsF(font).horizontalAdvance(m_label->text());
        // Text that needs 120 in a label 108 wide is set at 0.9 of the size. At 200 in 100 the
        // ratio of 0.5 is raised to 0.8, and the label cuts what still does not fit. A label
        // without width keeps the full size.
        if (needed > available && available > 0)
            font.setPointSizeF(font.pointSizeF() * std::max(0.8, available / needed));
        m_label->setFont(font);
    }

private:
    ThemeColor m_color;
    ThemeLabel* m_label;
};

// Chips in as many equal columns as the width holds at the minimum chip width. The columns
// follow the width, not the number of chips: a lone chip takes one column, not the whole row.
class ChipGrid : public QWidget {
public:
    // Takes over chips that were made without a parent. They go into a single column first, so
    // that each has a place before the first resize tells the real width.
    ChipGrid(std::vector<QWidget*> chips, int minimumWidth, QWidget* parent)
        : QWidget(parent), m_chips(std::move(chips)), m_minimumWidth(minimumWidth), m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(8);
        for (QWidget* chip : m_chips)
            chip->setParent(this);
        relayout(1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // n chips need n minimum widths and n - 1 gaps of 8, hence the 8 added on both sides of
        // the division. A width of 400 with chips of 124 gives 408 / 132 = 3 columns (388 used;
        // four would need 520). A grid narrower than one chip still gets one column.
        const int columns = std::max(1, (event->size().width() + 8) / (m_minimumWidth + 8));
        // The chips are placed again only when the count changes, not at every step of a resize.
        if (columns != m_columns)
            relayout(columns);
    }

private:
    void relayout(int columns)
    {
        m_columns = columns;
        for (QWidget* chip : m_chips)
            m_grid->removeWidget(chip);
        // Taking an item out of a layout does not delete it, so the fillers are deleted here; the
        // chips stay alive as children of this widget.
        for (QSpacerItem* filler : m_fillers) {
            m_grid->removeItem(filler);
            delete filler;
        }
        m_fillers.clear();
        // A grid layout's column count does not go down when items leave it, so stretch set for an
        // earlier, wider arrangement is cleared before the new columns get theirs.
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_grid->setColumnStretch(c, 0);
        // Row by row: with 3 columns the fifth chip (i = 4) lands in row 1, column 1.
        for (std::size_t i = 0; i < m_chips.size(); ++i)
            m_grid->addWidget(m_chips[i], int(i) / columns, int(i) % columns);
        // A column without a chip still takes its share of the width: the layout leaves out a
        // column that holds nothing, so it holds an empty filler.
        for (int c = int(m_chips.size()); c < columns; ++c) {
            // Needed only when the first row is not full: 2 chips in 4 columns get fillers in
            // columns 2 and 3.
            auto* filler = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
            m_fillers.push_back(filler);
            m_grid->addItem(filler, 0, c);
        }
        for (int c = 0; c < columns; ++c)
            m_grid->setColumnStretch(c, 1);
    }

    std::vector<QWidget*> m_chips;
    // Owned by the layout while they are in it; listed here so that relayout() can find and delete
    // them.
    std::vector<QSpacerItem*> m_fillers;
    int m_minimumWidth;
    QGridLayout* m_grid;
    // The arrangement now in place, which resizeEvent() compares with the new count.
    int m_columns = 0;
};

} // namespace

// A negative item limit counts as 0, which leaves out the reference rows but keeps the chips and
// the line that counts the references. An empty callback is allowed: the button then does nothing.
WorkspaceWorldbuildingSummaryView::WorkspaceWorldbuildingSummaryView(
    const QString& title, const QString& subtitle, const QString& emptyMessage, WorkspaceWorldbuildingSnapshot snapshot,
    int itemLimit, bool isCompact, std::function<void()> onOpenWorldbuilding, QWidget* parent)
    : NativeSurface(isCompact ? 16 : 20, 16, C::backgroundPrimary, parent), m_emptyMessage(emptyMessage),
      m_snapshot(std::move(snapshot)), m_itemLimit(std::max(0, itemLimit)), m_isCompact(isCompact)
{
    setObjectName(QStringLiteral("WorkspaceWorldbuildingSummaryView"));
    contentLayout()->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemeLabel(title, C::textPrimary, T::headlineSemibold(), this));
    auto* sub = new ThemeLabel(subtitle, C::textSecondary, T::bodySmall(), this);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    header->addLayout(texts, 1);
    m_open = new StyledButton(tr("Open Worldbuilding"), SecondaryButtonStyle{}, this);
    m_open->setObjectName(QStringLiteral("openWorldbuildingButton"));
    m_open->setSymbol(QStringLiteral("globe.europe.africa.fill"));
    connect(m_open, &QPushButton::clicked, this, [action = std::move(onOpenWorldbuilding)] {
        if (action)
            action();
    });
    header->addWidget(m_open, 0, Qt::AlignTop);
    contentLayout()->addLayout(header);
    // The body is a widget of its own so that rebuild() can empty it without touching the header;
    // the pointer to the button stays valid across snapshots.
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    contentLayout()->addWidget(m_body);
    rebuild();
}

QAbstractButton* WorkspaceWorldbuildingSummaryView::openWorldbuildingButton() const
{
    return m_open;
}

// With a limit of 5, 7 references give "2 more references", 6 give the singular form, and 5 or
// fewer give none. The limit is clamped here too, because callers can pass one that has not been
// through the constructor.
std::optional<QString> WorkspaceWorldbuildingSummaryView::moreReferencesText(qint64 referenceCount, int itemLimit)
{
    const qint64 left = referenceCount - std::max(0, itemLimit);
    if (left <= 0)
        return std::nullopt;
    return left == 1 ? tr("%1 more reference in Worldbuilding").arg(left)
                     : tr("%1 more references in Worldbuilding").arg(left);
}

void WorkspaceWorldbuildingSummaryView::setSnapshot(WorkspaceWorldbuildingSnapshot snapshot)
{
    if (snapshot == m_snapshot)
        return;
    m_snapshot = std::move(snapshot);
    rebuild();
}

void WorkspaceWorldbuildingSummaryView::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so both are disposed of. The widgets
    // go through deleteLater() and remain children of m_body, under their object names, until the
    // event loop deletes them.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // totalCount() decides between the two forms, not the length of the reference list.
    if (m_snapshot.totalCount() <= 0) {
        auto* box = new SummaryRowBox(m_body);
        box->setObjectName(QStringLiteral("worldbuildingEmptyState"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        auto* globe = new SymbolView(QStringLiteral("globe.europe.africa"), m_isCompact ? 18 : 22, ThemeColor::named(u"teal"), box);
        globe->setSlotWidth(28);
        row->addWidget(globe, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        QFont emphasised = T::bodySmall();
        emphasised.setWeight(QFont::DemiBold);
        texts->addWidget(new ThemeLabel(m_emptyMessage, C::textPrimary, emphasised, box));
        auto* hint = new ThemeLabel(
            tr("Open Worldbuilding to add settings, cultures, factions, lore, and other story bible references."),
            C::textSecondary, T::bodySmall(), box);
        hint->setWordWrap(true);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        m_bodyLayout->addWidget(box);
        return;
    }
    std::vector<QWidget*> chips;
    // Made without a parent; the ChipGrid built next adopts them.
    for (const auto& count : m_snapshot.populatedCategoryCounts())
        chips.push_back(new CategoryChip(count, nullptr));
    m_bodyLayout->addWidget(new ChipGrid(std::move(chips), m_isCompact ? 108 : 124, m_body));

    // One reading of the clock serves all rows, so their relative times agree. The texts then
    // stand until the next rebuild.
    const QDateTime now = QDateTime::currentDateTime();
    // The constructor keeps the limit at 0 or above, so the cast to an unsigned type cannot wrap.
    // A limit of 5 with 3 references shows 3.
    const int shown = int(std::min<std::size_t>(std::size_t(m_itemLimit), m_snapshot.references.size()));
    for (int i = 0; i < shown; ++i) {
        const WorkspaceWorldbuildingReference& reference = m_snapshot.references[std::size_t(i)];
        const ThemeColor color = ThemeColor::named(reference.colorName());
        auto* box = new SummaryRowBox(m_body);
        // Named by category and record: two kinds of record may share an id.
        box->setObjectName(QStringLiteral("reference:") + reference.id);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        auto* symbol = new SymbolView(reference.icon(), 16, color, box);
        symbol->setSlotWidth(28);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        auto* kindLine = new QHBoxLayout;
        kindLine->setSpacing(8);
        kindLine->addWidget(new ThemeLabel(displayName(reference.category).toUpper(), color, T::captionSemibold(), box));
        auto* scope = new ThemeLabel(reference.scopeLabel, C::textTertiary, T::caption(), box);
        scope->setMaximumLines(1);
        kindLine->addWidget(scope, 1);
        column->addLayout(kindLine);
        QFont titleFont = T::bodySmall();
        titleFont.setWeight(QFont::DemiBold);
        auto* title = new ThemeLabel(reference.title, C::textPrimary, titleFont, box);
        title->setMaximumLines(1);
        column->addWidget(title);
        auto* summary = new ThemeLabel(reference.summary, C::textSecondary, T::caption(), box);
        summary->setWordWrap(true);
        summary->setMaximumLines(m_isCompact ? 1 : 2);
        column->addWidget(summary);
        column->addWidget(new ThemeLabel(tr("Updated %1").arg(abbreviatedRelativeTime(reference.updatedAt.toLocalTime(), now)),
                                         C::textTertiary, T::caption(), box));
        row->addLayout(column, 1);
        m_bodyLayout->addWidget(box);
    }
    // Counts against the whole reference list, so the rows above and this number add up to its
    // length: 8 references at a limit of 5 give 5 rows and "3 more".
    if (const auto more = moreReferencesText(qint64(m_snapshot.references.size()), m_itemLimit)) {
        auto* line = new ThemeLabel(*more, C::textTertiary, T::caption(), m_body);
        line->setObjectName(QStringLiteral("moreReferencesLine"));
        m_bodyLayout->addWidget(line);
    }
}

} // namespace mirefell
