/*
 * Draws and measures a list row made of a date, an optional smaller time beneath it and an
 * optional mark at the trailing edge. paint() and sizeHint() both split the model's text with
 * rowLines() and use the same fonts and gaps, so a change to the layout in one has to be made in
 * the other. No row background is painted here.
 */
#include "views/editor/RevisionRowDelegate.h"

#include "theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

namespace {

constexpr int rowPaddingH = 8;
// Counts in sizeHint() alone; paint() centres the lines in whatever height the row is given.
constexpr int rowPaddingV = 6;
constexpr int markGap = 8;

struct RowLines {
    QString date;
    QString time;
};

// From the model's text itself: the item delegate's display text turns the line break into a
// line separator.
RowLines rowLines(const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // Splits at the first break: "27 Dec 2026\n20:48:52" gives a date and a time. Without a break
    // the whole text is the date and the time stays empty, which drops the second line.
    const qsizetype split = text.indexOf(u'\n');
    if (split < 0)
        return {text, QString()};
    return {text.left(split), text.mid(split + 1)};
}

QFont timeFont()
{
    return AppTheme::Typography::font(AppTheme::Typography::TextStyle::subheadline, QFont::Normal);
}

} // namespace

void RevisionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Fills the copy with the index's font, icon and decoration size, which are read below.
    initStyleOption(&opt, index);
    const RowLines lines = rowLines(index);
    const QFont dateFont = opt.font;
    const QFont smaller = timeFont();
    const QFontMetrics dateMetrics(dateFont);
    const QFontMetrics timeMetrics(smaller);

    // The opacity, pen and font set here would otherwise carry over to whatever is painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(opt.state & QStyle::State_Enabled))
        painter->setOpacity(0.45);
    const QRect inner = opt.rect.adjusted(rowPaddingH, 0, -rowPaddingH, 0);

    // The mark at the trailing edge, always in its own colour (the tint, or secondary).
    int textRight = inner.right();
    if (!opt.icon.isNull()) {
        const QSize mark = opt.decorationSize;
        // QRect::right() is the last pixel inside, hence the + 1. In a row 200 wide starting at 0,
        // inner runs from 8 to 191, a mark 16 wide from 176 to 191, and the text ends at 168,
        // leaving it 161 pixels.
        const QRect markRect(inner.right() - mark.width() + 1, opt.rect.center().y() - mark.height() / 2, mark.width(),
                             mark.height());
        opt.icon.paint(painter, markRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        textRight = markRect.left() - markGap;
    }

    // Never negative, even when the row is narrower than its mark and padding.
    const int textWidth = std::max(0, textRight - inner.left() + 1);
    const int blockHeight =
        dateMetrics.height() + (lines.time.isEmpty() ? 0 : lineSpacing + timeMetrics.height());
    int y = opt.rect.top() + (opt.rect.height() - blockHeight) / 2;
    painter->setFont(dateFont);
    painter->setPen(AppTheme::Colors::textPrimary.resolve(opt.palette));
    // Text is drawn from its baseline, so the ascent is added to the top of the line.
    painter->drawText(QPoint(inner.left(), y + dateMetrics.ascent()),
                      dateMetrics.elidedText(lines.date, Qt::ElideRight, textWidth));
    if (!lines.time.isEmpty()) {
        y += dateMetrics.height() + lineSpacing;
        painter->setFont(smaller);
        painter->setPen(AppTheme::Colors::textSecondary.resolve(opt.palette));
        painter->drawText(QPoint(inner.left(), y + timeMetrics.ascent()),
                          timeMetrics.elidedText(lines.time, Qt::ElideRight, textWidth));
    }

    // Where the keyboard is: an outline, never a fill.
    if (opt.state & QStyle::State_HasFocus) {
        QPainterPath outline;
        // The pen reaches 0.75 to either side of the path, so the inset keeps the outline within
        // the row.
        outline.addRoundedRect(QRectF(opt.rect).adjusted(1.5, 1.5, -1.5, -1.5), AppTheme::Radius::xs,
                               AppTheme::Radius::xs);
        painter->setPen(QPen(AppTheme::Colors::accent.resolve(opt.palette), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
    }
    painter->restore();
}

QSize RevisionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const RowLines lines = rowLines(index);
    const QFontMetrics dateMetrics(opt.font);
    const QFontMetrics timeMetrics(timeFont());
    // The wider line decides; an empty time measures 0.
    const int textWidth =
        std::max(dateMetrics.horizontalAdvance(lines.date), timeMetrics.horizontalAdvance(lines.time));
    const int markWidth = opt.icon.isNull() ? 0 : opt.decorationSize.width() + markGap;
    const int textHeight =
        dateMetrics.height() + (lines.time.isEmpty() ? 0 : lineSpacing + timeMetrics.height());
    // The taller of text and mark decides the height: lines of 34 beside a mark of 16 give 34 + 12
    // = 46.
    return {2 * rowPaddingH + textWidth + markWidth,
            2 * rowPaddingV + std::max(textHeight, opt.icon.isNull() ? 0 : opt.decorationSize.height())};
}

} // namespace mirefell
