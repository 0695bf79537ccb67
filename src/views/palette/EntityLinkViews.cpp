/*
 * Draws and lays out the parts that show entity links, both in the picker and in a list of chosen
 * links. Colour names and categories pass through linkColor to a ThemeColor, which is resolved
 * against the widget as it paints. LinkedElementsView holds the list and, when it changes,
 * replaces its whole body with new chips in an EntityLinkFlowLayout, or with one wide button when
 * the list is empty. The flow measures and places through the same arrange, so both break lines
 * alike. Widgets that paint themselves repeat the paddings of sizeHint in paintEvent, and the two
 * have to change together.
 */
#include "views/palette/EntityLinkViews.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/StoryBibleColors.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace mirefell {

namespace {
namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// A button drawn as a symbol and an optional title in a colour on that colour at 10 %.
class TintedButton : public QAbstractButton {
public:
    TintedButton(const QString& symbol, double symbolSize, const QString& title, const QFont& font, double padding,
                 double radius, bool fullWidth, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_padding(padding), m_radius(radius)
    {
        setText(title);
        setFont(font);
        // Without a title there is no text for assistive technologies to read, so the button gets
        // a fixed name instead.
        setAccessibleName(title.isEmpty() ? tr("Add Links") : title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The gap of 6 counts only with a title. A symbol of 12 without one and a padding of 8
        // give 12 + 16 = 28 both ways, a square that a large enough radius turns into a circle.
        const QFontMetricsF metrics(font());
        const double content = m_symbolSize + (text().isEmpty() ? 0 : 6 + metrics.horizontalAdvance(text()));
        const double height = std::max(m_symbolSize, text().isEmpty() ? 0.0 : metrics.height());
        return QSize(int(std::ceil(content + 2 * m_padding)), int(std::ceil(height + 2 * m_padding)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        if (isDown())
            painter.setOpacity(0.7);
        // Half the height is the upper limit: on a 28-high button every radius from 14 up gives
        // the same capsule.
        const double r = std::min(m_radius, bounds.height() / 2);
        QPainterPath path;
        path.addRoundedRect(bounds, r, r);
        painter.fillPath(path, C::accent.withOpacity(0.1).resolve(this));
        const QColor ink = C::accent.resolve(this);
        const QFontMetricsF metrics(font());
        const double textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
        // Measured again as in sizeHint, because a full-width button can be wider than its
        // content, and symbol and title are centred in it as one group.
        const double content = m_symbolSize + (text().isEmpty() ? 0 : 6 + textWidth);
        double x = (bounds.width() - content) / 2;
        SymbolIcon::paint(painter, QRectF(x, bounds.center().y() - m_symbolSize / 2, m_symbolSize, m_symbolSize), m_symbol, ink);
        if (!text().isEmpty()) {
            x += m_symbolSize + 6;
            painter.setPen(ink);
            painter.setFont(font());
            // The extra unit of width keeps rounding from cutting into the last letter.
            painter.drawText(QRectF(x, 0, textWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
    }

private:
    QString m_symbol;
    double m_symbolSize;
    double m_padding;
    double m_radius;
};

} // namespace

ThemeColor linkColor(QStringView name)
{
    // The prefix is 7 characters long, so a text such as "entity.place" hands "place" to the
    // entity colours.
    if (name.startsWith(u"entity."))
        return StoryBibleColors::entityType(name.mid(7));
    return ThemeColor::named(name);
}

// ---- LinkResultRow ------------------------------------------------------------------------------

LinkResultRow::LinkResultRow(const LinkResult& result, bool isSelected, QWidget* parent)
    : QAbstractButton(parent), m_result(result), m_isSelected(isSelected)
{
    setText(result.name);
    setAccessibleName(result.name);
    // The category is painted rather than held in a label widget, so a screen reader learns of it
    // from here.
    setAccessibleDescription(toRaw(result.category));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString LinkResultRow::markSymbol() const
{
    return m_isSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

QSize LinkResultRow::sizeHint() const
{
    // The 36-high badge with 6 free above and below it. The width is just a wish, since the
    // expanding policy lets the list stretch the row.
    return QSize(320, 36 + 12);
}

void LinkResultRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const ThemeColor color = linkColor(m_result.color);
    const QRectF badge(0, bounds.center().y() - 18, 36, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.withOpacity(0.2).resolve(this));
    painter.drawEllipse(badge);
    SymbolIcon::paint(painter, QRectF(badge.center().x() - 8, badge.center().y() - 8, 16, 16), m_result.icon,
                      color.resolve(this));

    const double markSize = 22;
    // The mark is placed before the texts, which get what is left between it and the badge. In a
    // row 320 wide the mark starts at 298 and the texts at 48, which leaves 298 - 12 - 48 = 238
    // for them.
    const QRectF mark(bounds.right() - markSize, bounds.center().y() - markSize / 2, markSize, markSize);
    SymbolIcon::paint(painter, mark, markSymbol(), (m_isSelected ? C::accent : C::textTertiary).resolve(this));

    const double x = badge.right() + 12;
    // Rows narrower than 82 would give a negative width here.
    const double width = std::max(0.0, mark.left() - 12 - x);
    const QFontMetricsF nameMetrics(T::bodySmall());
    const QFontMetricsF labelMetrics(T::captionSmall());
    // Name and category, with 2 between them, are centred as one block beside the badge.
    const double top = bounds.center().y() - (nameMetrics.height() + 2 + labelMetrics.height()) / 2;
    painter.setFont(T::bodySmall());
    painter.setPen(C::textPrimary.resolve(this));
    painter.drawText(QRectF(x, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     nameMetrics.elidedText(m_result.name, Qt::ElideRight, width));
    painter.setFont(T::captionSmall());
    painter.setPen(C::textTertiary.resolve(this));
    painter.drawText(QRectF(x, top + nameMetrics.height() + 2, width, labelMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     labelMetrics.elidedText(toRaw(m_result.category), Qt::ElideRight, width));
}

// ---- CategoryFilterChip -----------------------------------------------------------------------

CategoryFilterChip::CategoryFilterChip(const QString& label, const QString& icon, ThemeColor color, bool isSelected,
                                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_isSelected(isSelected)
{
    setText(label);
    setAccessibleName(label);
    setFont(T::captionSemibold());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An empty action is left unconnected, because calling an empty std::function throws.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

void CategoryFilterChip::setSelected(bool selected)
{
    // A change asks for a repaint and no new layout, as the chip's size does not depend on the
    // selection.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    update();
}

QColor CategoryFilterChip::resolvedFill() const
{
    return (m_isSelected ? m_color : m_color.withOpacity(0.1)).resolve(this);
}

QColor CategoryFilterChip::resolvedContent() const
{
    return (m_isSelected ? C::primaryActionForeground : m_color).resolve(this);
}

QSize CategoryFilterChip::sizeHint() const
{
    // Across: 12 of padding, the 12-wide icon, a gap of 6, the text and 12 of padding, so a text
    // 50 wide makes a chip of 92. Down: 8 above and below the taller of icon and text.
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(12 + 12 + 6 + metrics.horizontalAdvance(text()) + 12)),
                 int(std::ceil(std::max(12.0, metrics.height()) + 16)));
}

void CategoryFilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (isDown())
        painter.setOpacity(0.7);
    painter.fillPath(capsulePath(bounds), resolvedFill());
    const QColor ink = resolvedContent();
    SymbolIcon::paint(painter, QRectF(12, bounds.center().y() - 6, 12, 12), m_icon, ink);
    painter.setPen(ink);
    painter.setFont(font());
    // The text starts at 30, after padding, icon and gap. A chip of 92 leaves it 92 - 30 - 12 =
    // 50, plus 1 against rounding.
    painter.drawText(QRectF(12 + 12 + 6, 0, bounds.width() - 30 - 12 + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// ---- EntityLinkFlowLayout -----------------------------------------------------------------------

EntityLinkFlowLayout::EntityLinkFlowLayout(double spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing)
{
    // The arrangement knows nothing of margins, so the style's default ones are set to zero.
    setContentsMargins(0, 0, 0, 0);
}

EntityLinkFlowLayout::~EntityLinkFlowLayout()
{
    // The layout owns its items and frees them here. takeAt returns null once the list is empty,
    // which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// Walks the sizes once, with x as the leading edge of the next item. Widths 50, 40 and 30, all 20
// high, with a spacing of 8 and 100 available: the first sits at 0, the second at 58 and ends at
// 98, the third would end at 136 and moves to the line at y = 28. The size is then 98 by 48.
EntityLinkFlowLayout::Arrangement EntityLinkFlowLayout::arrange(const std::vector<QSizeF>& sizes,
                                                                std::optional<double> availableWidth, double spacing)
{
    Arrangement result;
    double x = 0, y = 0, lineHeight = 0, widest = 0;
    for (const QSizeF& s : sizes) {
        // An x of 0 means the item opens its line. One wider than the whole space therefore stays
        // there, instead of leaving an empty line above it.
        if (x > 0 && availableWidth && x + s.width() > *availableWidth) {
            y += lineHeight + spacing;
            lineHeight = 0;
            x = 0;
        }
        result.positions.emplace_back(x, y);
        lineHeight = std::max(lineHeight, s.height());
        x += s.width() + spacing;
        // x already includes the spacing after the item, which must not count towards the width.
        widest = std::max(widest, x - spacing);
    }
    result.size = sizes.empty() ? QSizeF(0, 0) : QSizeF(widest, y + lineHeight);
    return result;
}

void EntityLinkFlowLayout::addItem(QLayoutItem* item)
{
    // Ownership passes to the layout. The base class's addWidget wraps a widget in an item and
    // ends up here.
    m_items.append(item);
}

int EntityLinkFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* EntityLinkFlowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index past the end has to
    // answer with null.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* EntityLinkFlowLayout::takeAt(int index)
{
    // Ownership of the item goes to the caller.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QSizeF> EntityLinkFlowLayout::itemSizes() const
{
    // Holds one entry per item, even for a hidden one, which measures zero. setGeometry relies on
    // that to match positions to items by index.
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : m_items)
        sizes.emplace_back(item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    return sizes;
}

QSize EntityLinkFlowLayout::sizeHint() const
{
    // Without a width limit everything lands on one line; the height for a real width comes from
    // heightForWidth.
    return arrange(itemSizes(), std::nullopt, m_spacing).size.toSize();
}

QSize EntityLinkFlowLayout::minimumSize() const
{
    // Since lines can wrap, the layout can shrink to its largest single item.
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int EntityLinkFlowLayout::heightForWidth(int width) const
{
    // Rounded up, so a fraction of a unit does not cut the last line.
    return int(std::ceil(arrange(itemSizes(), double(width), m_spacing).size.height()));
}

void EntityLinkFlowLayout::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    const auto sizes = itemSizes();
    const Arrangement arrangement = arrange(sizes, double(rect.width()), m_spacing);
    for (int i = 0; i < m_items.size(); ++i) {
        // arrange counts from (0, 0), so the layout's own corner is added.
        const QPointF p = arrangement.positions[size_t(i)] + QPointF(rect.topLeft());
        m_items[i]->setGeometry(QRect(p.toPoint(), sizes[size_t(i)].toSize()));
    }
}

// ---- LinkedElementChip --------------------------------------------------------------------------

LinkedElementChip::LinkedElementChip(const SelectedLink& link, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_link(link)
{
    setAccessibleName(link.name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chip takes its category's colour, whereas a LinkResultRow takes the colour of its record.
    const ThemeColor color = linkColor(link.category);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbolName(link.category), 10, color));
    row->addWidget(new ThemeLabel(link.name, color, T::captionSmall()));
    if (onRemove) {
        m_remove = new QToolButton;
        m_remove->setAutoRaise(true);
        m_remove->setIcon(SymbolIcon::icon(u"xmark.circle.fill", C::textSecondary));
        m_remove->setIconSize(QSize(12, 12));
        // The link's name is part of the text, so a screen reader can tell the remove buttons of
        // several chips apart.
        m_remove->setAccessibleName(tr("Remove %1").arg(link.name));
        m_remove->setCursor(Qt::PointingHandCursor);
        m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        connect(m_remove, &QToolButton::clicked, this, [onRemove] { onRemove(); });
        row->addWidget(m_remove);
    }
}

void LinkedElementChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paints just the pill; icon, name and button are child widgets on top of it.
    painter.fillPath(capsulePath(QRectF(rect())), linkColor(m_link.category).withOpacity(0.1).resolve(this));
}

// ---- LinkedElementsView -------------------------------------------------------------------------

LinkedElementsView::LinkedElementsView(std::vector<SelectedLink> links, std::function<void(const SelectedLink&)> onRemove,
                                       std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), m_links(std::move(links)), m_onRemove(std::move(onRemove)), m_onAdd(std::move(onAdd))
{
    // rebuild reaches this column through layout(), so it has to exist before the first call.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    rebuild();
}

void LinkedElementsView::setLinks(std::vector<SelectedLink> links)
{
    // An equal list keeps the present widgets. After a real change, chips and buttons fetched
    // earlier are about to be deleted and have to be fetched again.
    if (links == m_links)
        return;
    m_links = std::move(links);
    rebuild();
}

std::vector<LinkedElementChip*> LinkedElementsView::chips() const
{
    std::vector<LinkedElementChip*> list;
    // The flow makes the chips direct children of the body. With an empty list the body is the add
    // button itself, and the result is empty.
    if (m_body) {
        for (auto* chip : m_body->findChildren<LinkedElementChip*>(QString(), Qt::FindDirectChildrenOnly))
            list.push_back(chip);
    }
    return list;
}

void LinkedElementsView::rebuild()
{
    // The old chips go later: a remove action may be what asked for the new list.
    if (m_body) {
        // Taken out and hidden at once, so the old body does not share the space with the new one
        // until it is deleted.
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    m_add = nullptr;
    if (m_links.empty()) {
        auto* add = new TintedButton(QStringLiteral("plus.circle"), QFontMetricsF(T::bodySmall()).height(), tr("Add Links"),
                                     T::bodySmall(), 12, AppTheme::Radius::md, true);
        // This button appears even without an add action, hence the check; the round one below is
        // made only when there is one.
        connect(add, &QAbstractButton::clicked, this, [this] {
            if (m_onAdd)
                m_onAdd();
        });
        m_body = add;
        m_add = add;
    } else {
        m_body = new QWidget;
        auto* flow = new EntityLinkFlowLayout(8, m_body);
        for (const SelectedLink& link : m_links) {
            std::function<void()> remove;
            // The closure keeps its own copy of the link, because the action may replace m_links
            // while it runs. Without a remove action the function stays empty and the chip gets no
            // button.
            if (m_onRemove)
                remove = [this, link] { m_onRemove(link); };
            flow->addWidget(new LinkedElementChip(link, remove));
        }
        if (m_onAdd) {
            QFont font = T::caption();
            font.setWeight(QFont::DemiBold);
            auto* add = new TintedButton(QStringLiteral("plus"), 12, QString(), font, 8, AppTheme::Radius::full, false);
            add->setAccessibleName(tr("Add Links"));
            connect(add, &QAbstractButton::clicked, this, [this] { m_onAdd(); });
            flow->addWidget(add);
            m_add = add;
        }
    }
    layout()->addWidget(m_body);
}

} // namespace mirefell
