/*
 * Draws one search result as a clickable two-line row, and a small chip that shows a hint text. A
 * row shares ownership of its item; the setters swap the item, the selection or the corner radius
 * and schedule a repaint. Painting works out the whole layout again from the current width, while
 * the height comes from the size hint, so both must add up the same paddings and font heights.
 */
#include "views/palette/SearchResultRow.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/palette/PaletteChips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

namespace {
namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// Shared by sizeHint() and paintEvent(). Text starts at 12 + 24 + 12 = 48, so a row 400 wide
// leaves 400 - 48 - 12 = 340 for it.
constexpr double horizontalPadding = 12;
constexpr double verticalPadding = 8;
constexpr double iconSlot = 24;
constexpr double symbolSize = 14;
constexpr double gap = 12;
constexpr double lineSpacing = 6;
constexpr double detailSpacing = 8;
} // namespace

// `item` must not be null, as its title is read at once. It has been moved from by the time the
// body runs, so the body uses `m_item`.
SearchResultRow::SearchResultRow(std::shared_ptr<const SearchableItem> item, bool isSelected,
                                 std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_isSelected(isSelected)
{
    // A click must not take the keyboard from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Assistive technologies read the row by its texts.
    setText(m_item->title());
    // An empty callback is not connected, since calling it would throw.
    if (onSelect)
        connect(this, &QAbstractButton::clicked, this, [onSelect] { onSelect(); });
}

// With a radius above 0, the selection fill follows the rounded corners of the parent widget.
void SearchResultRow::setContainerRadius(double radius)
{
    if (radius == m_containerRadius)
        return;
    m_containerRadius = radius;
    update();
}

// Lets a row be reused for another item. The click callback from the constructor stays, so it must
// not be tied to the first item. The height does not depend on the item, so a repaint is enough.
void SearchResultRow::setItem(std::shared_ptr<const SearchableItem> item, bool isSelected)
{
    m_item = std::move(item);
    m_isSelected = isSelected;
    setText(m_item->title());
    update();
}

void SearchResultRow::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    update();
}

QSize SearchResultRow::sizeHint() const
{
    const double title = QFontMetricsF(T::body()).height();
    // The letter only stands in for a chip's text; just the height is used.
    const double detail = std::max(QFontMetricsF(T::caption()).height(),
                                   PaletteChips::size(QStringLiteral("X"), T::captionSmall()).height());
    return QSize(400, int(std::ceil(2 * verticalPadding + title + lineSpacing + detail)));
}

QSize SearchResultRow::minimumSizeHint() const
{
    // At 120 wide, 60 is left for the text.
    return QSize(120, sizeHint().height());
}

void SearchResultRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_isSelected) {
        if (m_containerRadius > 0 && parentWidget()) {
            QPainterPath panel;
            // The parent's outline in the row's own coordinates: for a row at y = 80 it starts at
            // y = -80. Intersecting it with the row rounds the fill only where the row meets the
            // parent's corners. This needs the parent to be the rounded panel itself.
            panel.addRoundedRect(QRectF(QPointF(mapFromParent(QPoint(0, 0))), QSizeF(parentWidget()->size())),
                                 m_containerRadius, m_containerRadius);
            QPainterPath row;
            row.addRect(bounds);
            painter.fillPath(panel.intersected(row), C::backgroundTertiary.resolve(this));
        } else {
            painter.fillRect(bounds, C::backgroundTertiary.resolve(this));
        }
    }

    // Centres the symbol in its slot: 12 + (24 - 14) / 2 = 17.
    const double iconX = horizontalPadding + (iconSlot - symbolSize) / 2;
    SymbolIcon::paint(painter, QRectF(iconX, bounds.center().y() - symbolSize / 2, symbolSize, symbolSize), m_item->icon(),
                      C::accent.resolve(this));

    const double x = horizontalPadding + iconSlot + gap;
    const double width = std::max(0.0, bounds.width() - x - horizontalPadding);
    const QFont titleFont = T::body();
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(C::textPrimary.resolve(this));
    const double top = verticalPadding;
    painter.drawText(QRectF(x, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     titleMetrics.elidedText(m_item->title(), Qt::ElideRight, width));

    // Detail line: subtitle, kind chip, document chip; the chips keep their size while they
    // fit and the subtitle gives way first.
    const QFont chipFont = T::captionSmall();
    const QString category = toRaw(m_item->category());
    const QSizeF categorySize = PaletteChips::size(category, chipFont);
    const auto documentName = m_item->documentName();
    const QSizeF documentSize = documentName ? PaletteChips::size(*documentName, chipFont) : QSizeF();
    const double detailTop = top + titleMetrics.height() + lineSpacing;
    const double detailHeight = std::max(QFontMetricsF(T::caption()).height(), categorySize.height());
    const QFont subtitleFont = T::caption();
    const QFontMetricsF subtitleMetrics(subtitleFont);
    double chipsWidth = categorySize.width() + (documentName ? detailSpacing + documentSize.width() : 0);
    // With 340 for the line and chips of 60 and 100, the chips take 60 + 8 + 100 = 168 and the
    // subtitle gets at most 340 - 168 - 8 = 164.
    double subtitleWidth = std::min(subtitleMetrics.horizontalAdvance(m_item->subtitle()),
                                    std::max(0.0, width - chipsWidth - detailSpacing));
    painter.setFont(subtitleFont);
    painter.setPen(C::textSecondary.resolve(this));
    // The extra pixel keeps a subtitle that just fits from being elided through rounding.
    painter.drawText(QRectF(x, detailTop, subtitleWidth + 1, detailHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     subtitleMetrics.elidedText(m_item->subtitle(), Qt::ElideRight, subtitleWidth + 1));
    // Without a subtitle the first chip starts at the text edge, with no gap before it.
    double chipX = x + (subtitleWidth > 0 ? subtitleWidth + detailSpacing : 0);
    const double chipTop = detailTop + (detailHeight - categorySize.height()) / 2;
    const double right = x + width;
    const double categoryWidth = std::min(categorySize.width(), std::max(0.0, right - chipX));
    // A chip squeezed down to its side padding has no room for text and is left out.
    if (categoryWidth > 2 * PaletteChips::horizontalPadding)
        PaletteChips::paint(painter, QRectF(chipX, chipTop, categoryWidth, categorySize.height()), category, chipFont,
                            C::textTertiary, C::backgroundTertiary, AppTheme::Radius::full, this);
    chipX += categoryWidth + detailSpacing;
    if (documentName) {
        // The document chip gets what the kind chip leaves, so it is the first chip to shrink or
        // vanish.
        const double w = std::min(documentSize.width(), std::max(0.0, right - chipX));
        if (w > 2 * PaletteChips::horizontalPadding)
            PaletteChips::paint(painter, QRectF(chipX, chipTop, w, documentSize.height()), *documentName, chipFont,
                                C::accent, C::accent.withOpacity(0.1), AppTheme::Radius::full, this,
                                PaletteChips::Ink::exact);
    }
}

KeyboardHintView::KeyboardHintView(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyboardHintView::sizeHint() const
{
    // toSize() rounds to the nearest pixel, so 20.4 becomes 20; the added pixel makes it 21 and
    // keeps the text from being cut.
    return PaletteChips::size(m_text, AppTheme::Typography::captionSmall()).toSize() + QSize(1, 1);
}

void KeyboardHintView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaletteChips::paint(painter, QRectF(rect()), m_text, AppTheme::Typography::captionSmall(), C::textPrimary,
                        C::backgroundTertiary, AppTheme::Radius::sm, this);
}

} // namespace mirefell
