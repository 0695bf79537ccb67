/*
 * Paints and measures the story timeline: its event list rows, the visual timeline with its axis
 * and cards, the era bands behind it, and the era cards. Two list models hold plain pointers to
 * events and eras and hand them to the delegates as void pointers through a custom role; a
 * delegate given no pointer reports height 0 and paints nothing. Each delegate works from a small
 * table of sizes chosen by the compact flag, and its sizeHint adds up the same blocks that its
 * paint later draws, so the two must be changed together. VisualTimelineView draws the bands
 * before its nodes, and keeps band heights and card heights until the model is reset. Text goes
 * through shared helpers that count, wrap, shrink and elide lines.
 */
#include "views/story/TimelineRows.h"

#include "models/story/TimelineEvent.h"
#include "models/writing/WritingSeries.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/TimelineViewState.h"
#include "views/components/ShrinkingLabel.h"
#include "views/components/StoryBibleColors.h"
#include "views/story/StoryListScreen.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mirefell {

namespace {

// The private drag format. mimeTypes, mimeData and draggedRows must agree on it, or a drag would
// carry rows that the reading side does not recognise.
const QString kRowsMime = QStringLiteral("application/x-mirefell-timeline-rows");

// Free functions and several classes share these texts, so the translation context is spelled out
// here instead of coming from a class's tr(). Placeholders such as %1 are filled after this call,
// on the translated text.
QString rowsText(const char* text)
{
    return QCoreApplication::translate("mirefell::TimelineRows", text);
}

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 with alpha
// 0.3 comes out at 0.15, and an opaque one at 0.3.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// A rounded badge of `text` at (x, top); gives its width.
double paintTimelineBadge(QPainter& painter, double x, double top, const QString& text, const QFont& font,
                          const QColor& color, const QColor& fill, double hInset, double vInset, double radius)
{
    const QFontMetricsF metrics(font);
    // The box grows from the text: 30 wide with an hInset of 6 gives 42. With a vInset of 2 the
    // height is the font's height plus 4, the amount the callers reserve for a line that holds a
    // badge.
    const QRectF box(x, top, metrics.horizontalAdvance(text) + 2 * hInset, metrics.height() + 2 * vInset);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
    return box.width();
}

// Lines a text takes at a width, at most `limit` (0: no limit).
int timelineTextLines(const QString& text, const QFont& font, double width, int limit)
{
    // Empty text still counts as one line, so a caller that wants no room for it must test for
    // emptiness itself.
    if (text.isEmpty() || width <= 0)
        return 1;
    const QFontMetricsF metrics(font);
    if (limit == 1)
        return 1;
    // For two lines the unwrapped width decides and no wrapping is done: at a width of 200, a text
    // 150 wide takes 1 line, one 250 wide takes 2, and one 900 wide takes 2 as well.
    if (limit == 2)
        return metrics.horizontalAdvance(text) > width ? 2 : 1;
    // The height of 1e6 stands in for no height limit. Taking off 0.01 before rounding up keeps a
    // tiny floating-point excess from adding a line: a quotient of 3.0001 gives 3, while 3.4 gives
    // 4.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
    return std::max(1, int(std::ceil(bounds.height() / metrics.lineSpacing() - 0.01)));
}

// The lines `text` wraps to at `width` in `font`, at most `limit` of them (0: no limit); `cut`
// tells whether text was left over, and the last line then ends with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int limit, bool* cut = nullptr)
{
    QString flat = text;
    // A line feed becomes one space, so the text flows on as a single paragraph and keeps its
    // length; the positions the layout reports are then valid in `flat`.
    flat.replace(u'\n', u' ');
    QTextLayout layout(flat, font);
    QTextOption wrapping;
    // A word wider than the line is broken inside instead of running past the edge.
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    QStringList lines;
    bool left = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, since it decides how
        // much text the line takes. It is kept at 1 or more so that a line has some room even when
        // the caller's width is zero or negative.
        line.setLineWidth(std::max(1.0, width));
        // With a limit of 2 this is reached when one line is already stored; with a limit of 1, on
        // the first line. A limit of 0 skips it, and the loop runs until the text is used up.
        if (limit > 0 && lines.size() == limit - 1) {
            // The last line allowed takes all that is left, elided to the width.
            const QString rest = flat.mid(line.textStart()).trimmed();
            const QFontMetricsF metrics(font);
            left = metrics.horizontalAdvance(rest) > width;
            lines << (left ? metrics.elidedText(rest, Qt::ElideRight, width) : rest);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (cut)
        *cut = left;
    return lines;
}

// Draws text in at most `lines` lines, the last one elided.
void drawTimelineText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                      const QColor& color, int lines)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // Zero counts as one line here, unlike in timelineTextLines and wrappedLines, where it means
    // no limit. TimelineNode::paint has to translate between the two.
    if (lines <= 1) {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(text, Qt::ElideRight, rect.width()));
        return;
    }
    const QStringList shown = wrappedLines(text, font, rect.width(), lines);
    // Lines are placed one lineSpacing() apart, the same step the callers multiply by their line
    // count when they reserve height.
    for (int i = 0; i < shown.size(); ++i)
        painter.drawText(QRectF(rect.left(), rect.top() + i * metrics.lineSpacing(), rect.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown[i]);
}

QFont scaledFont(const QFont& font, double scale)
{
    QFont scaled = font;
    // QFont reports a point size of -1 when the font was set in pixels. Pixel sizes are whole
    // numbers, so the scaled one is rounded down and held at 1 or more: 13 pixels at 0.85 is 11.05
    // and becomes 11.
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * scale);
    else
        scaled.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    return scaled;
}

// Both the width sums and the painting ask for the word here, so a translated word is measured
// exactly as it is drawn.
QString flashbackWord()
{
    return rowsText("Flashback");
}

} // namespace

ThemeColor TimelineColors::era(EraType type)
{
    const QString name = TimelineViewState::eraColorName(type);
    // This name is turned into a fixed grey here; the other names are looked up as theme colours.
    if (name == QStringLiteral("darkGray"))
        return ThemeColor::fixed({0.333, 0.333, 0.333});
    return ThemeColor::named(name);
}

ThemeColor TimelineColors::event(StoryEventType type)
{
    return StoryBibleColors::storyEventType(toRaw(type));
}

// ---- model ---------------------------------------------------------------------------------------

TimelineEventListModel::TimelineEventListModel(QObject* parent) : QAbstractListModel(parent) {}

// Copies the pointers, not the events. The reset is also the signal on which VisualTimelineView
// drops its stored card and band heights, so a list changed without it would be drawn with old
// measures.
void TimelineEventListModel::setEvents(const std::vector<TimelineEvent*>& events)
{
    beginResetModel();
    m_events = events;
    endResetModel();
}

// The range is tested before the cast to an unsigned type, so the row -1 of an invalid index gives
// null instead of a huge position.
TimelineEvent* TimelineEventListModel::eventAt(int row) const
{
    return row >= 0 && row < int(m_events.size()) ? m_events[std::size_t(row)] : nullptr;
}

int TimelineEventListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children. Answering with the row count for a valid
    // parent would make every row look like a list of its own.
    return parent.isValid() ? 0 : int(m_events.size());
}

QVariant TimelineEventListModel::data(const QModelIndex& index, int role) const
{
    TimelineEvent* event = eventAt(index.row());
    // A deleted event may still be listed until the next setEvents. Its row then answers every
    // role with nothing, so the delegates read a null pointer, give it no height and do not touch
    // the event.
    if (!event || event->isDeleted())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return event->title();
    // The pointer travels as void*, and the delegates cast it straight back to TimelineEvent*.
    // Both ends must name exactly that type, because a cast from void* does no adjustment or
    // check.
    case EventRole: return QVariant::fromValue<void*>(event);
    case IdRole: return event->id();
    default: return {};
    }
}

Qt::ItemFlags TimelineEventListModel::flags(const QModelIndex& index) const
{
    // Only the invalid index, the space between and around rows, takes drops. Rows themselves can
    // be dragged but not dropped on, so a drag always points to a position in the list and not to
    // an event.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TimelineEventListModel::mimeTypes() const
{
    return {kRowsMime};
}

QMimeData* TimelineEventListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Writes each row number as a 32-bit integer, with no count in front: rows 2 and 5 make 8
    // bytes. The numbers mean something only while the model keeps its order. As Qt has it, the
    // returned object belongs to the caller.
    for (const QModelIndex& index : indexes)
        stream << qint32(index.row());
    auto* data = new QMimeData;
    data->setData(kRowsMime, bytes);
    return data;
}

std::vector<int> TimelineEventListModel::draggedRows(const QMimeData* data)
{
    std::vector<int> rows;
    // No data, or data in another format, gives an empty list, which a caller can treat as nothing
    // dragged.
    if (!data || !data->hasFormat(kRowsMime))
        return rows;
    // The stream reads from this array by pointer, so it needs a named variable that lives as long
    // as the stream does.
    QByteArray bytes = data->data(kRowsMime);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    // The end of the data marks the end of the list, as no count was written. Rows come back in
    // the order in which mimeData stored them, which need not be ascending.
    while (!stream.atEnd()) {
        qint32 row = 0;
        stream >> row;
        rows.push_back(row);
    }
    return rows;
}

// ---- list row ------------------------------------------------------------------------------------

namespace {

// Sizes and fonts of one list row in its compact or full form. sizeHint and paint take them from
// the same place, so a change of one value reaches both.
struct RowMetrics {
    double spacing, disc, symbol, minGap, chapterInset;
    QFont title, small;
    int titleLimit;
};

RowMetrics rowMetrics(bool compact)
{
    // The values are matched to the fields of RowMetrics by position, so a field added or moved
    // there must be added or moved here too.
    return {compact ? 8.0 : 12.0,
            compact ? 32.0 : 48.0,
            compact ? 14.0 : 20.0,
            compact ? 4.0 : 8.0,
            compact ? 6.0 : 8.0,
            AppTheme::Typography::semibold(compact ? AppTheme::Typography::caption() : AppTheme::Typography::bodySmall()),
            AppTheme::Typography::captionSmall(),
            compact ? 1 : 2};
}

// The width of the trailing marks (flashback, chapter) with the gaps before them.
double trailingWidth(const TimelineEvent& event, const RowMetrics& m, bool compact)
{
    const QFontMetricsF small(m.small);
    double width = 0;
    // The marks' widths are the ones paint draws: inset 6, symbol 10, gap 2, the word, inset 6. In
    // the full form with a word 50 wide that is 74, and 86 with the spacing of 12 before it. The
    // compact form leaves out the word and its gap.
    if (event.isFlashback())
        width += m.spacing + 6 + 10 + (compact ? 0 : 2 + small.horizontalAdvance(flashbackWord())) + 6;
    // The badge is its text plus an inset on both sides: 30 of text in the full form gives 46, or
    // 58 with the spacing.
    if (const auto chapter = event.chapterNumber())
        width += m.spacing + 2 * m.chapterInset + small.horizontalAdvance(rowsText("Ch. %1").arg(*chapter));
    // An event without marks still gives up minGap, as paint keeps that distance from the right
    // edge in either case.
    return width + m.minGap;
}

} // namespace

// The view is the QObject parent, which destroys the delegate with it, and also the source of the
// width that sizeHint measures against.
TimelineEventRow::TimelineEventRow(TimelineViewState& state, QListView* view)
    : QStyledItemDelegate(view), m_state(state), m_view(view)
{
}

namespace {

// `text` set in at most `limit` lines of `width`: in `font` when it fits, else in the largest
// size down to `smallest` of it that holds it, and past that at `smallest` with the last line
// cut with an ellipsis.
TimelineEventRow::FittedTitle fitTimelineLines(const QString& text, const QFont& font, double width, int limit,
                                               double smallest)
{
    using Fitted = TimelineEventRow::FittedTitle;
    // Sets the text at one scale and stores the font and lines even when they do not fit, so a
    // failed attempt at the smallest size can be used as it is. Fitting means that wrappedLines
    // had nothing to cut.
    const auto fitsAt = [&](double scale, Fitted& fitted) {
        fitted.font = scaledFont(font, scale);
        bool cut = false;
        fitted.lines = wrappedLines(text, fitted.font, width, limit, &cut);
        return !cut;
    };
    // Gives a single unscaled line, so an empty title keeps the height of one line and no text is
    // laid out against a width that is not there.
    if (text.isEmpty() || width <= 0)
        return {font, {text}};
    Fitted fitted;
    if (fitsAt(1.0, fitted))
        return fitted;
    // The smallest size is tried before any search. If even that cuts the text, no size between
    // can hold it, and the elided lines from this attempt are the result.
    Fitted shrunk;
    if (!fitsAt(smallest, shrunk))
        return shrunk; // still too long at the smallest size: cut with an ellipsis
    // Between the two, the largest size that fits.
    double low = smallest, high = 1.0;
    // Halves the range six times. `low` is a scale that fits, `high` one that does not, and
    // `shrunk` holds the lines set at `low`. From 0.85 to 1.0 the first try is 0.925, and at the
    // end the range is 0.15 / 64, about 0.002 wide, so the result is the largest fitting size to
    // within that.
    for (int step = 0; step < 6; ++step) {
        const double middle = (low + high) / 2;
        Fitted candidate;
        if (fitsAt(middle, candidate)) {
            low = middle;
            shrunk = std::move(candidate);
        } else {
            high = middle;
        }
    }
    return shrunk;
}

// Draws fitted lines from the top of `rect`.
void drawFittedLines(QPainter& painter, const QRectF& rect, const TimelineEventRow::FittedTitle& fitted,
                     const QColor& color)
{
    painter.setFont(fitted.font);
    painter.setPen(color);
    // The step comes from the fitted font, not the original one, so shrunk lines move closer
    // together. The height of `rect` is not used; a caller may pass 0.
    const double step = QFontMetricsF(fitted.font).lineSpacing();
    for (int i = 0; i < fitted.lines.size(); ++i)
        painter.drawText(QRectF(rect.left(), rect.top() + i * step, rect.width(), step),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fitted.lines[i]);
}

// A one-line name drawn shrunk as far as 0.8 of its size before it is cut.
void drawShrinkingName(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                       const QColor& color)
{
    // The font is fitted first and the elision follows in drawTimelineText, so an ellipsis appears
    // only when 0.8 of the size is still too wide.
    drawTimelineText(painter, rect, text, ShrinkingLabel::fittedFont(font, text, rect.width(), 0.8), color, 1);
}

} // namespace

// Allows two lines in the full form and one in the compact form, and shrinks to 0.85 of the title
// font at the least. sizeHint and paint both call it, so the number of lines and the font follow
// the same rule in both.
TimelineEventRow::FittedTitle TimelineEventRow::fitTitle(const QString& title, bool compact, double width)
{
    const RowMetrics m = rowMetrics(compact);
    return fitTimelineLines(title, m.title, width, m.titleLimit, 0.85);
}

QSize TimelineEventRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* event = static_cast<TimelineEvent*>(index.data(TimelineEventListModel::EventRole).value<void*>());
    // The number of lines depends on the width, so it is taken from the viewport; the option's
    // rectangle is used only when there is no view.
    const int width = m_view ? m_view->viewport()->width() : option.rect.width();
    if (!event)
        return {width, 0};
    const RowMetrics m = rowMetrics(m_compact);
    const QFontMetricsF small(m.small);
    // Where the text starts: 12, then the disc and its spacing, and during batch selection another
    // 18 and a spacing before the disc. In the full form that is 12 + 48 + 12 = 72, or 102 while
    // selecting. A view 400 wide then leaves 400 - 8 - 72 - 8 = 312 for the text of an event
    // without marks.
    const double left = 12 + (m_state.transfers().isBatchSelecting() ? 18 + m.spacing : 0) + m.disc + m.spacing;
    const double textWidth = width - 8 - left - trailingWidth(*event, m, m_compact);
    const FittedTitle title = fitTitle(event->title(), m_compact, textWidth);
    double column = title.lines.size() * QFontMetricsF(title.font).lineSpacing();
    column += 4 + small.height() + 4; // meta line with its badge
    const QString description = event->eventDescription().value_or(QString());
    // The compact form drops the description altogether, so its height must not be counted there;
    // paint makes the same test.
    if (!m_compact && !description.isEmpty())
        column += 4 + timelineTextLines(description, m.small, textWidth, 2) * small.lineSpacing();
    if (m_state.sourceLabel(*event))
        column += 4 + small.height();
    // The disc sets the least height: in the full form 48 + 18 = 66. The 6 is the 3 above and the
    // 3 below that paint leaves free around the row's frame; a column 60 high gives a row of 78.
    return {width, int(std::ceil(std::max(column, m.disc) + 12 + 6))};
}

void TimelineEventRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* event = static_cast<TimelineEvent*>(index.data(TimelineEventListModel::EventRole).value<void*>());
    if (!event)
        return;
    const QPalette& palette = option.palette;
    // The view uses one painter for many rows, so pens, brushes and hints set here are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const RowMetrics m = rowMetrics(m_compact);
    const QRectF row = QRectF(option.rect).adjusted(4, 3, -4, -3);
    const bool batching = m_state.transfers().isBatchSelecting();
    const bool picked = m_state.transfers().isSelected(event->id());
    // Draws the row's frame and gives the left edge for the disc; everything to the right is
    // placed from this x.
    double x = StoryListScreen::paintRowFrame(painter, option, row, batching, picked, 12, m.spacing);
    const double centreY = row.center().y();
    const QColor kind = TimelineColors::event(event->type()).resolve(palette);

    // Kind disc.
    const QRectF disc(x, centreY - m.disc / 2, m.disc, m.disc);
    QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
    gradient.setColorAt(0, withAlpha(kind, 0.2));
    gradient.setColorAt(1, withAlpha(kind, 0.1));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(disc);
    SymbolIcon::paint(*painter, QRectF(disc.center().x() - m.symbol / 2, disc.center().y() - m.symbol / 2, m.symbol, m.symbol),
                      icon(event->type()), kind);
    x += m.disc + m.spacing;

    // Trailing marks, right to left.
    const QFontMetricsF small(m.small);
    // `right` is the edge still free. Each mark is placed against it and then moves it left by its
    // own width and a spacing, so the chapter badge is outermost and the flashback mark sits
    // inside it.
    double right = row.right() - 8;
    if (const auto chapter = event->chapterNumber()) {
        const QString text = rowsText("Ch. %1").arg(*chapter);
        const double w = small.horizontalAdvance(text) + 2 * m.chapterInset;
        // With a vInset of 4 the badge is the font's height plus 8, so starting 4 above half the
        // font's height centres it on the row.
        paintTimelineBadge(*painter, right - w, centreY - small.height() / 2 - 4, text, m.small,
                           AppTheme::Colors::textSecondary.resolve(palette),
                           AppTheme::Colors::backgroundTertiary.resolve(palette), m.chapterInset, 4, 8);
        right -= w + m.spacing;
    }
    if (event->isFlashback()) {
        const QColor mark = AppTheme::Colors::event.resolve(palette);
        // The same sum as in trailingWidth without the spacing; a change to one needs the other,
        // or the title is measured for a width it does not get.
        const double w = 6 + 10 + (m_compact ? 0 : 2 + small.horizontalAdvance(flashbackWord())) + 6;
        const QRectF box(right - w, centreY - small.height() / 2 - 2, w, small.height() + 4);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        painter->fillPath(path, withAlpha(mark, 0.1));
        SymbolIcon::paint(*painter, QRectF(box.left() + 6, box.center().y() - 5, 10, 10), u"arrow.counterclockwise", mark);
        if (!m_compact) {
            painter->setFont(m.small);
            painter->setPen(mark);
            // The word starts at 18: inset 6, symbol 10 and gap 2.
            painter->drawText(QRectF(box.left() + 18, box.top(), w - 18, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              flashbackWord());
        }
        right -= w + m.spacing;
    }
    // In a very narrow view the marks can take more than there is. The width then stays at 0, and
    // fitTitle gives the title back as one unshrunk line.
    const double textWidth = std::max(0.0, right - m.minGap - x);

    // Text column, centred on the row.
    const FittedTitle title = fitTitle(event->title(), m_compact, textWidth);
    const QFontMetricsF titleMetrics(title.font);
    const QString description = event->eventDescription().value_or(QString());
    const auto source = m_state.sourceLabel(*event);
    const double titleHeight = title.lines.size() * titleMetrics.lineSpacing();
    const int descriptionLines = timelineTextLines(description, m.small, textWidth, 2);
    // Repeats the sum from sizeHint block by block, because the column is centred by its height:
    // with the centre at 40 and a column of 60 it starts at 10. A block drawn but not counted
    // would push the text off centre.
    double column = titleHeight + 4 + small.height() + 4;
    if (!m_compact && !description.isEmpty())
        column += 4 + descriptionLines * small.lineSpacing();
    if (source)
        column += 4 + small.height();
    double y = centreY - column / 2;
    painter->setFont(title.font);
    painter->setPen(AppTheme::Colors::textPrimary.resolve(palette));
    for (int i = 0; i < title.lines.size(); ++i)
        painter->drawText(QRectF(x, y + i * titleMetrics.lineSpacing(), textWidth, titleMetrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title.lines[i]);
    y += titleHeight + 4;
    // The badge's width depends on the translated name of the type, so the date is placed from the
    // width that the badge reports.
    const double badge = paintTimelineBadge(*painter, x, y, displayName(event->type()), m.small, kind,
                                            withAlpha(kind, 0.1), 6, 2, 4);
    if (const auto date = event->storyDate()) {
        painter->setFont(m.small);
        painter->setPen(AppTheme::Colors::textTertiary.resolve(palette));
        const double dx = x + badge + 4;
        painter->drawText(QRectF(dx, y, std::max(0.0, x + textWidth - dx), small.height() + 4),
                          Qt::AlignLeft | Qt::AlignVCenter, small.elidedText(*date, Qt::ElideRight, x + textWidth - dx));
    }
    // Moves on whether or not there is a date, as the badge is always there and sets the height of
    // the line.
    y += small.height() + 4;
    if (!m_compact && !description.isEmpty()) {
        y += 4;
        drawTimelineText(*painter, QRectF(x, y, textWidth, descriptionLines * small.lineSpacing()), description, m.small,
                         AppTheme::Colors::textSecondary.resolve(palette), descriptionLines);
        y += descriptionLines * small.lineSpacing();
    }
    if (source) {
        y += 4;
        // An event that belongs to a series shows its source in the accent colour, any other in
        // the tertiary text colour.
        const QColor color = event->series() ? AppTheme::Colors::accent.resolve(palette)
                                             : AppTheme::Colors::textTertiary.resolve(palette);
        drawTimelineText(*painter, QRectF(x, y, textWidth, small.height()), *source, m.small, color, 1);
    }
    painter->restore();
}

// ---- visual timeline -----------------------------------------------------------------------------

namespace {

// Sizes of one node of the visual timeline. `axis` is the width of the column with the dot in its
// middle, `connector` the line above the dot and `lowerMin` the least length of the line below it.
// A descriptionLimit of 0 means no limit.
struct NodeMetrics {
    double pad, axis, connector, dot, ring, lowerMin, gap, cardPad, cardSpacing;
    QFont title, date, description, small;
    int titleLimit, descriptionLimit;
};

NodeMetrics nodeMetrics(bool compact)
{
    // Matched to the fields of NodeMetrics by position, like rowMetrics. VisualTimelineView
    // repeats the outer padding of 8 or 16 for its bands, so the two should stay equal.
    return {compact ? 8.0 : 16.0,
            compact ? 14.0 : 20.0,
            compact ? 14.0 : 20.0,
            compact ? 12.0 : 16.0,
            compact ? 2.0 : 3.0,
            compact ? 40.0 : 60.0,
            compact ? 8.0 : 16.0,
            compact ? 8.0 : 12.0,
            compact ? 6.0 : 8.0,
            AppTheme::Typography::semibold(compact ? AppTheme::Typography::caption() : AppTheme::Typography::bodySmall()),
            compact ? AppTheme::Typography::captionSmall() : AppTheme::Typography::caption(),
            compact ? AppTheme::Typography::captionSmall() : AppTheme::Typography::bodySmall(),
            AppTheme::Typography::captionSmall(),
            compact ? 1 : 2,
            compact ? 2 : 0};
}

// The room of a card's title between the kind symbol and the flashback mark.
double nodeTitleWidth(const TimelineEvent& event, const NodeMetrics& m, double inner, bool compact)
{
    const double iconSize = compact ? 12 : 16;
    // In the full form an inner width of 300 leaves 300 - 16 - 8 = 276 for the title. A flashback
    // word 50 wide takes another 10 + 4 + 50 + 4 = 68, which leaves 208. measureCard and paint
    // both use this, so the lines counted are the lines drawn.
    double width = inner - iconSize - 8;
    if (event.isFlashback())
        width -= (compact ? 10 : 10 + 4 + QFontMetricsF(m.small).horizontalAdvance(flashbackWord())) + 4;
    return std::max(0.0, width);
}

} // namespace

QImage TimelineNode::dotShadow(const QColor& color, double diameter, double blurRadius, qreal devicePixelRatio)
{
    // Blurring on each repaint would be costly, so finished images are kept until the program
    // ends. The key holds all four inputs, as each of them changes the pixels. The table has no
    // lock; painting reaches it on the GUI thread.
    static QHash<QString, QImage> kept;
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(color.name(QColor::HexArgb)).arg(diameter).arg(blurRadius).arg(devicePixelRatio);
    const auto found = kept.constFind(key);
    if (found != kept.cend())
        return *found;
    // A Gaussian of deviation half the blur radius, reaching three deviations out.
    const double sigma = std::max(0.5, blurRadius / 2 * devicePixelRatio);
    // Everything here is in device pixels. A dot of 16 with a blur of 4 at ratio 1 has sigma 2, a
    // reach of 6 and a side of 16 + 12 = 28; at ratio 2 it has sigma 4, a reach of 12 and a side
    // of 56.
    const int reach = int(std::ceil(3 * sigma));
    const int disc = int(std::ceil(diameter * devicePixelRatio));
    const int side = disc + 2 * reach;
    std::vector<float> weights(std::size_t(2 * reach + 1));
    float total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += weights[std::size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    // Scaled to a sum of 1, so the blur spreads the disc's opacity without making it stronger or
    // weaker overall.
    for (float& w : weights)
        w /= total;
    // Only coverage is stored, which is why the disc is drawn in plain black; the colour is added
    // at the end. The margin of `reach` on each side gives the blur room to fade out.
    QImage mask(side, side, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(reach, reach, diameter * devicePixelRatio, diameter * devicePixelRatio));
    }
    // Floating-point copies keep the first pass from being rounded to 256 steps before the second
    // one reads it.
    std::vector<float> alpha(std::size_t(side * side)), pass(alpha.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            alpha[std::size_t(y * side + x)] = mask.constScanLine(y)[x] / 255.f;
    // A Gaussian can be applied across and then down with the same result as in one square pass.
    // At a reach of 6 that is 13 + 13 samples for a pixel instead of 169. Samples outside the
    // image count as transparent.
    const auto blur = [&](const std::vector<float>& from, std::vector<float>& to, bool across) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                float sum = 0;
                for (int i = -reach; i <= reach; ++i) {
                    const int sx = across ? x + i : x, sy = across ? y : y + i;
                    if (sx >= 0 && sx < side && sy >= 0 && sy < side)
                        sum += from[std::size_t(sy * side + sx)] * weights[std::size_t(i + reach)];
                }
                to[std::size_t(y * side + x)] = sum;
            }
    };
    // `from` and `to` must be different buffers, since a pixel is written while its neighbours are
    // still to be read. After the second pass the result is back in `alpha`.
    blur(alpha, pass, true);
    blur(pass, alpha, false);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    const double opacity = color.alphaF();
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Coverage times the colour's own opacity: 0.5 at an opacity of 0.3 gives 38 of 255.
            // The clamp catches sums that rounding lifts just above 1.
            const int a = std::clamp(int(std::lround(alpha[std::size_t(y * side + x)] * opacity * 255)), 0, 255);
            // The image format expects colour channels already multiplied by alpha; plain values
            // would show as a bright fringe where the shadow fades.
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    // Set after the pixels are filled in. size() still counts device pixels afterwards, so paint
    // divides by the ratio itself.
    image.setDevicePixelRatio(devicePixelRatio);
    kept.insert(key, image);
    return image;
}

TimelineNode::TimelineNode(TimelineViewState& state, QListView* view)
    : QStyledItemDelegate(view), m_state(state), m_view(view)
{
}

double TimelineNode::cardHeight(const TimelineEvent& event, double width) const
{
    // One measure is kept for each event, together with the width it was made for; another width
    // measures again and replaces it. The key is the event's address, so the entries have to be
    // cleared when the events or their texts change, which the view does on a model reset.
    const auto found = m_cardHeights.constFind(&event);
    if (found != m_cardHeights.cend() && found->first == width)
        return found->second;
    const double height = measureCard(event, width);
    m_cardHeights.insert(&event, {width, height});
    return height;
}

// Adds up the card's blocks in the order paint draws them, with a cardSpacing before each block
// after the title. In the full form a title line of 20 and a date of 15 give 20 + 8 + 15, plus 24
// of padding: 67.
double TimelineNode::measureCard(const TimelineEvent& event, double width) const
{
    const NodeMetrics m = nodeMetrics(m_compact);
    const double inner = width - 2 * m.cardPad;
    const QFontMetricsF small(m.small);
    const auto title = fitTimelineLines(event.title(), m.title, nodeTitleWidth(event, m, inner, m_compact),
                                        m.titleLimit, 0.85);
    double h = title.lines.size() * QFontMetricsF(title.font).lineSpacing();
    if (event.storyDate())
        h += m.cardSpacing + QFontMetricsF(m.date).height();
    // A description that is present but empty still takes one line, here as in paint.
    if (const auto description = event.eventDescription())
        h += m.cardSpacing + timelineTextLines(*description, m.description, inner, m.descriptionLimit)
                                 * QFontMetricsF(m.description).lineSpacing();
    if (m_state.sourceLabel(event))
        h += m.cardSpacing + small.height();
    // The symbol may be taller than the text beside it, so the larger of the two counts.
    if (!event.participantIds().isEmpty())
        h += m.cardSpacing + std::max(small.height(), m_compact ? 10.0 : 12.0);
    return h + 2 * m.cardPad;
}

// paint draws the card here and mouseReleaseEvent tests clicks against the same rectangle, so the
// clickable area is the visible one. An index without an event gives an empty rectangle, which
// contains no point.
QRectF TimelineNode::cardRect(const QRect& itemRect, const QModelIndex& index) const
{
    auto* event = static_cast<TimelineEvent*>(index.data(TimelineEventListModel::EventRole).value<void*>());
    if (!event)
        return {};
    const NodeMetrics m = nodeMetrics(m_compact);
    // The first row carries the list's top padding inside its own height, so its card starts that
    // much lower. In the full form the left edge is 16 + 20 + 16 = 52 from the item's.
    const double top = itemRect.top() + (index.row() == 0 ? m.pad : 0);
    const double left = itemRect.left() + m.pad + m.axis + m.gap;
    const double width = itemRect.right() - m.pad - left;
    return QRectF(left, top, width, cardHeight(*event, width));
}

QSize TimelineNode::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* event = static_cast<TimelineEvent*>(index.data(TimelineEventListModel::EventRole).value<void*>());
    const int width = m_view ? m_view->viewport()->width() : option.rect.width();
    if (!event)
        return {width, 0};
    const NodeMetrics m = nodeMetrics(m_compact);
    const int rows = index.model()->rowCount();
    const bool first = index.row() == 0, last = index.row() == rows - 1;
    // The first node has no line above its dot and the last none below. In the full form a middle
    // node needs 20 + 16 + 60 = 96, the first 16 + 60 = 76 and the last 20 + 16 = 36; the outer
    // padding comes on top of that below.
    const double axis = (first ? 0 : m.connector) + m.dot + (last ? 0 : m.lowerMin);
    const double card = cardHeight(*event, width - 2 * m.pad - m.axis - m.gap);
    const double h = std::max(axis, card) + (first ? m.pad : 0) + (last ? m.pad : 0);
    return {width, int(std::ceil(h))};
}

void TimelineNode::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* event = static_cast<TimelineEvent*>(index.data(TimelineEventListModel::EventRole).value<void*>());
    if (!event)
        return;
    const QPalette& palette = option.palette;
    const NodeMetrics m = nodeMetrics(m_compact);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int rows = index.model()->rowCount();
    const bool first = index.row() == 0, last = index.row() == rows - 1;
    // Takes the outer padding of the first and last row off again, so the dot starts level with
    // its card's row and not at the edge of the list.
    const QRectF item = QRectF(option.rect).adjusted(0, first ? m.pad : 0, 0, last ? -m.pad : 0);
    const QColor kind = TimelineColors::event(event->type()).resolve(palette);
    const auto eraKind = m_state.eraKindForEvent(*event);
    const QColor line = eraKind ? TimelineColors::era(*eraKind).resolve(palette)
                                : AppTheme::Colors::textTertiary.resolve(palette);
    // Without an era the ring takes the page's background colour and so sets the dot apart from
    // the line; with one it takes the era's colour.
    const QColor ring = eraKind ? line : AppTheme::Colors::backgroundPrimary.resolve(palette);

    // Axis: connectors and the dot with its ring and shadow.
    const double axisX = option.rect.left() + m.pad + m.axis / 2;
    double y = item.top();
    if (!first) {
        // The line is 2 wide and centred on the axis. It begins at the very top of the row, where
        // the line of the row above ends.
        painter->fillRect(QRectF(axisX - 1, option.rect.top(), 2, m.connector + (item.top() - option.rect.top())), line);
        y += m.connector;
    }
    const QRectF dot(axisX - m.dot / 2, y, m.dot, m.dot);
    {
        // The shadow: the kind's colour at 30 %, blurred, 2 below the dot.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage shadow = dotShadow(withAlpha(kind, 0.3), m.dot, m_compact ? 2 : 4, ratio);
        // The image is in device pixels and is drawn in logical ones: 56 pixels at ratio 2 cover
        // 28.
        const QSizeF size = QSizeF(shadow.size()) / ratio;
        const QPointF centre = dot.center() + QPointF(0, 2);
        painter->drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), shadow);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(kind);
    painter->drawEllipse(dot);
    painter->setPen(QPen(ring, m.ring));
    painter->setBrush(Qt::NoBrush);
    // A pen is drawn half to each side of its path, so the outline is moved in by half its width.
    // A ring of 3 then lies wholly within the dot.
    painter->drawEllipse(dot.adjusted(m.ring / 2, m.ring / 2, -m.ring / 2, -m.ring / 2));
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to reach the
    // next item; without it the axis would show a gap between rows.
    if (!last)
        painter->fillRect(QRectF(axisX - 1, dot.bottom(), 2, option.rect.bottom() + 1 - dot.bottom()), line);

    // Card.
    const QRectF card = cardRect(option.rect, index);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    painter->fillPath(shape, AppTheme::Colors::backgroundSecondary.resolve(palette));
    painter->setPen(QPen(withAlpha(kind, 0.2), 1));
    painter->drawPath(shape);
    const double inner = card.width() - 2 * m.cardPad;
    double x = card.left() + m.cardPad;
    y = card.top() + m.cardPad;
    // Taken from the title font at full size, so the symbol and the flashback mark keep their
    // place even when the title is set smaller.
    const QFontMetricsF titleMetrics(m.title), small(m.small);
    // Header: symbol, title, flashback mark.
    const double iconSize = m_compact ? 12 : 16;
    SymbolIcon::paint(*painter, QRectF(x, y + (titleMetrics.height() - iconSize) / 2, iconSize, iconSize),
                      icon(event->type()), kind);
    double titleRight = card.right() - m.cardPad;
    if (event->isFlashback()) {
        const QColor mark = AppTheme::Colors::event.resolve(palette);
        const double w = m_compact ? 10 : 10 + 4 + small.horizontalAdvance(flashbackWord());
        const double fx = titleRight - w;
        SymbolIcon::paint(*painter, QRectF(fx, y + (titleMetrics.height() - 10) / 2, 10, 10), u"arrow.counterclockwise",
                          mark);
        if (!m_compact) {
            painter->setFont(m.small);
            painter->setPen(mark);
            painter->drawText(QRectF(fx + 14, y, w - 14, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              flashbackWord());
        }
        // The gap of 4 is the one nodeTitleWidth takes off, so the title ends where the mark's
        // room begins.
        titleRight = fx - 4;
    }
    const double titleX = x + iconSize + 8;
    const auto title = fitTimelineLines(event->title(), m.title, nodeTitleWidth(*event, m, inner, m_compact),
                                        m.titleLimit, 0.85);
    // The height can be 0 because drawFittedLines uses only the top, the left edge and the width.
    drawFittedLines(*painter, QRectF(titleX, y, std::max(0.0, titleRight - titleX), 0), title,
                    AppTheme::Colors::textPrimary.resolve(palette));
    y += std::max<double>(1, title.lines.size()) * QFontMetricsF(title.font).lineSpacing();
    const QColor secondary = AppTheme::Colors::textSecondary.resolve(palette);
    if (const auto date = event->storyDate()) {
        y += m.cardSpacing;
        drawTimelineText(*painter, QRectF(x, y, inner, QFontMetricsF(m.date).height()), *date, m.date, secondary, 1);
        y += QFontMetricsF(m.date).height();
    }
    if (const auto description = event->eventDescription()) {
        y += m.cardSpacing;
        const int lines = timelineTextLines(*description, m.description, inner, m.descriptionLimit);
        const double h = lines * QFontMetricsF(m.description).lineSpacing();
        // drawTimelineText takes 0 as a single line, so an unlimited description is passed as 99
        // lines; a limited one passes the count it was measured with.
        drawTimelineText(*painter, QRectF(x, y, inner, h), *description, m.description, secondary,
                         m.descriptionLimit == 0 ? 99 : lines);
        y += h;
    }
    if (const auto source = m_state.sourceLabel(*event)) {
        y += m.cardSpacing;
        const QColor color = event->series() ? AppTheme::Colors::accent.resolve(palette)
                                             : AppTheme::Colors::textTertiary.resolve(palette);
        drawTimelineText(*painter, QRectF(x, y, inner, small.height()), *source, m.small, color, 1);
        y += small.height();
    }
    // Shows how many participants there are, not who they are, and takes no room when there are
    // none, as in measureCard.
    if (const QStringList participants = event->participantIds(); !participants.isEmpty()) {
        y += m.cardSpacing;
        const QColor tertiary = AppTheme::Colors::textTertiary.resolve(palette);
        const double s = m_compact ? 10 : 12;
        SymbolIcon::paint(*painter, QRectF(x, y + (small.height() - s) / 2, s, s), u"person.2", tertiary);
        drawTimelineText(*painter, QRectF(x + s + 6, y, inner - s - 6, small.height()),
                         rowsText("%1 participants").arg(participants.size()), m.small, tertiary, 1);
    }
    // Drawn last, over the card's thin border, and only while the list itself has the focus; the
    // current row alone is not enough.
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        painter->setPen(QPen(withAlpha(AppTheme::Colors::accent.resolve(palette), 0.6), 1.5));
        painter->drawPath(shape);
    }
    painter->restore();
}

// ---- era bands -----------------------------------------------------------------------------------

double EraBackdropBand::height(const HistoricalEra& era, bool compact)
{
    const double pad = compact ? 8 : 12;
    const QFont name = compact ? AppTheme::Typography::captionSmall() : AppTheme::Typography::captionSemibold();
    double content = QFontMetricsF(name).height();
    // The start date adds a second line in the full form only. With a name of 15 and a date of 14
    // the content is 31, and 55 with padding, so the least height of 80 applies.
    if (!compact && era.startDate())
        content += 2 + QFontMetricsF(AppTheme::Typography::captionSmall()).height();
    return std::max(compact ? 48.0 : 80.0, content + 2 * pad);
}

void EraBackdropBand::paint(QPainter& painter, const QRectF& rect, const HistoricalEra& era, int eventCount,
                            bool compact, const QPalette& palette)
{
    const EraType type = era.eraType();
    const QColor color = TimelineColors::era(type).resolve(palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 8, 8);
    painter.fillPath(shape, withAlpha(color, 0.1));
    painter.setPen(QPen(withAlpha(color, 0.3), 1));
    painter.drawPath(shape);
    const double pad = compact ? 8 : 12;
    const QFont nameFont = compact ? AppTheme::Typography::captionSmall() : AppTheme::Typography::captionSemibold();
    const QFont small = AppTheme::Typography::captionSmall();
    const QFontMetricsF nameMetrics(nameFont), smallMetrics(small);
    // The same condition as in height(): a date line drawn but not counted could run out of the
    // band.
    const bool showsDate = !compact && era.startDate();
    const double block = nameMetrics.height() + (showsDate ? 2 + smallMetrics.height() : 0);
    double y = rect.center().y() - block / 2;
    const double x = rect.left() + pad;
    const QColor secondary = withAlpha(AppTheme::Colors::textPrimary.resolve(palette), 0.6);
    double countWidth = 0;
    // An era without events shows no count, and countWidth stays 0, so the name can use the whole
    // width.
    if (eventCount >= 1) {
        const QString count = rowsText("%1 events").arg(eventCount);
        countWidth = smallMetrics.horizontalAdvance(count);
        painter.setFont(small);
        painter.setPen(secondary);
        painter.drawText(QRectF(rect.right() - pad - countWidth, rect.top(), countWidth, rect.height()),
                         Qt::AlignRight | Qt::AlignVCenter, count);
        // The gap joins the width only after the count is drawn; from here on countWidth is what
        // the name and the date must leave free.
        countWidth += compact ? 6 : 8;
    }
    const double iconSize = compact ? 10 : 12;
    SymbolIcon::paint(painter, QRectF(x, y + (nameMetrics.height() - iconSize) / 2, iconSize, iconSize),
                      symbolName(type), color);
    const double nameX = x + iconSize + 4;
    // In a full band 300 wide the name starts at 12 + 12 + 4 = 28. With a count of 50 + 8 it gets
    // 300 - 12 - 58 - 4 - 28 = 198.
    const double nameWidth = std::max(0.0, rect.right() - pad - countWidth - 4 - nameX);
    drawShrinkingName(painter, QRectF(nameX, y, nameWidth, nameMetrics.height()), era.name(), nameFont, color);
    y += nameMetrics.height();
    if (showsDate) {
        y += 2;
        drawTimelineText(painter, QRectF(x, y, std::max(0.0, rect.right() - pad - countWidth - x), smallMetrics.height()),
                         *era.startDate(), small, secondary, 1);
    }
    painter.restore();
}

VisualTimelineView::VisualTimelineView(TimelineViewState& state, QWidget* parent) : QListView(parent), m_state(state)
{
    // setItemDelegate does not take ownership, so the view is also given as the parent, which
    // destroys the delegate with it.
    m_nodes = new TimelineNode(state, this);
    setItemDelegate(m_nodes);
    // Rows can be taller than the viewport, so scrolling goes by pixels. The bands depend on it
    // too: they are shifted by verticalOffset().
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lays the items out 60 at a time between events, so a long timeline does not hold up the
    // window while its cards are measured.
    setLayoutMode(QListView::Batched);
    setBatchSize(60);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(true);
}

void VisualTimelineView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    // New events or texts: measure again. The state's eras change with its events.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // Both stores go together: the card heights are keyed by event address, and the band
        // heights by position in the state's list of eras. Either could otherwise be matched to
        // the wrong object after a change.
        m_nodes->clearMeasures();
        m_bandsMeasured = false;
    });
}

const std::vector<double>& VisualTimelineView::bandHeights() const
{
    // Measured on first use after setCompact or a model reset, and then reused by painting,
    // scrolling and clicks. Entry i belongs to era i of the state's list.
    if (!m_bandsMeasured) {
        m_bandHeights.clear();
        for (HistoricalEra* era : m_state.eras())
            m_bandHeights.push_back(EraBackdropBand::height(*era, m_compact));
        m_bandsMeasured = true;
    }
    return m_bandHeights;
}

void VisualTimelineView::setCompact(bool compact)
{
    // The flag has to reach both the view, for the bands, and the delegate, for the nodes. The
    // delayed layout asks for the item sizes again; the bands are not items, so the viewport is
    // repainted as well.
    m_compact = compact;
    m_bandsMeasured = false;
    m_nodes->setCompact(compact);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

double VisualTimelineView::bandsHeight() const
{
    // Hidden or missing bands need no room, not even padding, and so never lengthen the scroll
    // range.
    if (!m_state.showEras() || m_state.eras().empty())
        return 0;
    // Padding above and below the column: three full bands of 80 make 32 + 240 = 272.
    double h = 2 * (m_compact ? 8 : 16);
    for (double band : bandHeights())
        h += band;
    return h;
}

std::vector<std::pair<HistoricalEra*, QRectF>> VisualTimelineView::bandRects() const
{
    // The bands are stacked one after another from the top, in the order of the state's eras; they
    // do not line up with the rows of their events.
    std::vector<std::pair<HistoricalEra*, QRectF>> rects;
    if (!m_state.showEras())
        return rects;
    const double pad = m_compact ? 8 : 16;
    const double indent = m_compact ? 28 : 40;
    // Gives viewport coordinates: scrolled down by 100, the first full band starts at 16 - 100 =
    // -84.
    double y = pad - verticalOffset();
    const double left = pad + indent, right = viewport()->width() - pad;
    const auto& heights = bandHeights();
    const auto& eras = m_state.eras();
    // Bounded by both lists, since the eras may have changed after the heights were measured and
    // before the model was reset.
    for (std::size_t i = 0; i < eras.size() && i < heights.size(); ++i) {
        rects.push_back({eras[i], QRectF(left, y, std::max(0.0, right - left), heights[i])});
        y += heights[i];
    }
    return rects;
}

void VisualTimelineView::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport, as a widget takes one painter at a time. The bands come first so that the
        // nodes lie over them.
        QPainter painter(viewport());
        for (const auto& [era, rect] : bandRects())
            if (rect.bottom() >= 0 && rect.top() <= viewport()->height())
                EraBackdropBand::paint(painter, rect, *era, int(m_state.eventsInEra(*era).size()), m_compact,
                                       viewport()->palette());
    }
    QListView::paintEvent(event);
}

void VisualTimelineView::updateGeometries()
{
    // The base class works out the range from the nodes and has to go first, or it would overwrite
    // the longer one set below.
    QListView::updateGeometries();
    // The band column may run longer than the nodes: let it scroll into view too.
    const int needed = int(std::ceil(bandsHeight())) - viewport()->height();
    // The range only ever grows here. With bands of 900 in a viewport of 600, 300 is needed: a
    // maximum of 100 from the nodes is raised to 300, while one of 500 stays.
    if (needed > verticalScrollBar()->maximum())
        verticalScrollBar()->setRange(0, needed);
}

void VisualTimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so its own handling of the click is finished before a signal lets
    // other code react.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A row also covers the axis and the space beside its card. A click there is not a click on
    // the event and goes on to the bands, which lie under the nodes and are therefore tested
    // second.
    if (index.isValid() && m_nodes->cardRect(visualRect(index), index).contains(at)) {
        emit eventClicked(index.row());
        return;
    }
    for (const auto& [era, rect] : bandRects())
        if (rect.contains(at)) {
            emit eraClicked(era);
            return;
        }
}

void VisualTimelineView::keyPressEvent(QKeyEvent* event)
{
    // Does for the keyboard what a click on the card does, with the same signal. Handled here, the
    // key does not reach the base class; without a current row it does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit eventClicked(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

// ---- era cards -----------------------------------------------------------------------------------

EraListModel::EraListModel(QObject* parent) : QAbstractListModel(parent) {}

// Works like TimelineEventListModel::setEvents: the pointers are copied, and the reset makes
// attached views ask for sizes and data again.
void EraListModel::setEras(const std::vector<HistoricalEra*>& eras)
{
    beginResetModel();
    m_eras = eras;
    endResetModel();
}

HistoricalEra* EraListModel::eraAt(int row) const
{
    return row >= 0 && row < int(m_eras.size()) ? m_eras[std::size_t(row)] : nullptr;
}

int EraListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_eras.size());
}

QVariant EraListModel::data(const QModelIndex& index, int role) const
{
    HistoricalEra* era = eraAt(index.row());
    // As for events, an era deleted since the last setEras answers with nothing, and
    // EraTimelineCard skips its row.
    if (!era || era->isDeleted())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return era->name();
    case EraRole: return QVariant::fromValue<void*>(era);
    default: return {};
    }
}

namespace {

// Sizes of one era card. `outer` is the distance to the edges of the list, `gap` the distance
// between two cards and `pad` the padding inside a card.
struct CardMetrics {
    double outer, gap, pad, spacing, disc, symbol;
    QFont name, small, description, heading;
    int descriptionLines;
};

CardMetrics cardMetrics(bool compact)
{
    // Matched to the fields of CardMetrics by position, as in the other two tables.
    return {compact ? 8.0 : 16.0,
            compact ? 8.0 : 12.0,
            compact ? 12.0 : 16.0,
            compact ? 8.0 : 12.0,
            compact ? 32.0 : 48.0,
            compact ? 14.0 : 20.0,
            compact ? AppTheme::Typography::semibold(AppTheme::Typography::captionSmall()) : AppTheme::Typography::captionSemibold(),
            AppTheme::Typography::captionSmall(),
            compact ? AppTheme::Typography::captionSmall() : AppTheme::Typography::bodySmall(),
            compact ? AppTheme::Typography::semibold(AppTheme::Typography::captionSmall()) : AppTheme::Typography::captionSemibold(),
            compact ? 1 : 2};
}

} // namespace

EraTimelineCard::EraTimelineCard(TimelineViewState& state, QListView* view)
    : QStyledItemDelegate(view), m_state(state), m_view(view)
{
}

// sizeHint asks this whether to reserve the line and paint what to write, so both agree on when it
// appears. If three events are listed, five give "+ 2 more" and exactly three give an empty text.
QString EraTimelineCard::moreLine(int eventCount, bool compact)
{
    const int listed = listedEvents(compact);
    if (eventCount <= listed)
        return {};
    return rowsText("+ %1 more").arg(eventCount - listed);
}

QSize EraTimelineCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* era = static_cast<HistoricalEra*>(index.data(EraListModel::EraRole).value<void*>());
    const int width = m_view ? m_view->viewport()->width() : option.rect.width();
    if (!era)
        return {width, 0};
    const CardMetrics m = cardMetrics(m_compact);
    const QFontMetricsF nameMetrics(m.name), small(m.small);
    // The margins and the padding come off on both sides: in the full form a view 400 wide leaves
    // 400 - 32 - 32 = 336.
    const double inner = width - 2 * m.outer - 2 * m.pad;
    // The header is as high as the larger of the disc and the two text lines; the last 4 is the
    // badge's padding above and below.
    double h = std::max(m.disc, nameMetrics.height() + 2 + small.height() + 4);
    if (const auto description = era->eraDescription())
        h += m.spacing + timelineTextLines(*description, m.description, inner, m.descriptionLines)
                             * QFontMetricsF(m.description).lineSpacing();
    const auto& events = m_state.eventsInEra(*era);
    if (!events.empty()) {
        const int listed = std::min<int>(int(events.size()), listedEvents(m_compact));
        // The divider of 1 with 6 below it, the heading, then 6 and a line of text for each listed
        // event; paint takes the same steps.
        h += m.spacing + 1 + 6 + QFontMetricsF(m.heading).height() + listed * (6 + small.height());
        if (!moreLine(int(events.size()), m_compact).isEmpty())
            h += 6 + small.height();
    }
    // A row includes the gap below its card. The first adds the outer margin above, and the last
    // swaps its gap for the outer margin: in the full form 12 + (16 - 12) = 16 below.
    h += 2 * m.pad + m.gap + (index.row() == 0 ? m.outer : 0)
         + (index.row() == index.model()->rowCount() - 1 ? m.outer - m.gap : 0);
    return {width, int(std::ceil(h))};
}

void EraTimelineCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* era = static_cast<HistoricalEra*>(index.data(EraListModel::EraRole).value<void*>());
    if (!era)
        return;
    const QPalette& palette = option.palette;
    const CardMetrics m = cardMetrics(m_compact);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool first = index.row() == 0, last = index.row() == index.model()->rowCount() - 1;
    // Takes off exactly what sizeHint added around the card, so the contents have the height they
    // were measured for.
    const QRectF card = QRectF(option.rect).adjusted(m.outer, first ? m.outer : 0, -m.outer, last ? -m.outer : -m.gap);
    const EraType type = era->eraType();
    const QColor color = TimelineColors::era(type).resolve(palette);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter->fillPath(shape, AppTheme::Colors::backgroundSecondary.resolve(palette));
    painter->setPen(QPen(withAlpha(color, 0.3), 1));
    painter->drawPath(shape);
    // The keyboard-focus ring, only while the list holds the focus.
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        painter->setPen(QPen(withAlpha(AppTheme::Colors::accent.resolve(palette), 0.6), 1.5));
        painter->drawPath(shape);
    }

    const QFontMetricsF nameMetrics(m.name), small(m.small);
    const QColor primary = AppTheme::Colors::textPrimary.resolve(palette);
    const QColor secondary = AppTheme::Colors::textSecondary.resolve(palette);
    const QColor tertiary = AppTheme::Colors::textTertiary.resolve(palette);
    const double inner = card.width() - 2 * m.pad;
    double x = card.left() + m.pad, y = card.top() + m.pad;

    // Header: disc, name and badge line, chevron.
    const double headerHeight = std::max(m.disc, nameMetrics.height() + 2 + small.height() + 4);
    const QRectF disc(x, y + (headerHeight - m.disc) / 2, m.disc, m.disc);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withAlpha(color, 0.2));
    painter->drawEllipse(disc);
    SymbolIcon::paint(*painter, QRectF(disc.center().x() - m.symbol / 2, disc.center().y() - m.symbol / 2, m.symbol, m.symbol),
                      symbolName(type), color);
    const double chevron = m_compact ? 12 : 14;
    SymbolIcon::paint(*painter, QRectF(card.right() - m.pad - chevron, y + (headerHeight - chevron) / 2, chevron, chevron),
                      u"chevron.right", tertiary);
    const double tx = disc.right() + m.spacing;
    // The name and the badge line stop 4 before the chevron, and at 0 when the card is too narrow
    // for both.
    const double tw = std::max(0.0, card.right() - m.pad - chevron - 4 - tx);
    // When the disc is taller than the two text lines, they are centred beside it; otherwise the
    // offset is 0.
    double ty = y + (headerHeight - (nameMetrics.height() + 2 + small.height() + 4)) / 2;
    drawShrinkingName(*painter, QRectF(tx, ty, tw, nameMetrics.height()), era->name(), m.name, primary);
    ty += nameMetrics.height() + 2;
    double bx = tx + paintTimelineBadge(*painter, tx, ty, displayName(type), m.small, color, withAlpha(color, 0.1), 6, 2, 4);
    const double dateGap = m_compact ? 6 : 8;
    if (const auto start = era->startDate()) {
        QString dates = *start;
        painter->setFont(m.small);
        bx += dateGap;
        painter->setPen(secondary);
        const double dw = std::max(0.0, tx + tw - bx);
        painter->drawText(QRectF(bx, ty, dw, small.height() + 4), Qt::AlignLeft | Qt::AlignVCenter,
                          small.elidedText(dates, Qt::ElideRight, dw));
        // Moves on by the full width even if the date was shortened. In that case `bx` is already
        // past the column's end, and the arrow and the end date below get a width of 0.
        bx += small.horizontalAdvance(dates);
        // The end date appears only after a start date, and only in the full form, where the line
        // has room for both.
        if (const auto end = era->endDate(); end && !m_compact) {
            bx += dateGap;
            painter->setPen(tertiary);
            painter->drawText(QRectF(bx, ty, std::max(0.0, tx + tw - bx), small.height() + 4),
                              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("→"));
            bx += small.horizontalAdvance(QStringLiteral("→")) + dateGap;
            painter->setPen(secondary);
            const double ew = std::max(0.0, tx + tw - bx);
            painter->drawText(QRectF(bx, ty, ew, small.height() + 4), Qt::AlignLeft | Qt::AlignVCenter,
                              small.elidedText(*end, Qt::ElideRight, ew));
        }
    }
    y += headerHeight;

    if (const auto description = era->eraDescription()) {
        y += m.spacing;
        // Counted with the same limit as in sizeHint and then passed on as the drawing limit, so
        // the last line is elided inside the reserved height.
        const int lines = timelineTextLines(*description, m.description, inner, m.descriptionLines);
        const double h = lines * QFontMetricsF(m.description).lineSpacing();
        drawTimelineText(*painter, QRectF(x, y, inner, h), *description, m.description, secondary, lines);
        y += h;
    }
    const auto& events = m_state.eventsInEra(*era);
    if (!events.empty()) {
        y += m.spacing;
        painter->fillRect(QRectF(x, y, inner, 1), AppTheme::Colors::divider.resolve(palette));
        y += 1 + 6;
        const QFontMetricsF heading(m.heading);
        drawTimelineText(*painter, QRectF(x, y, inner, heading.height()), rowsText("Events in this era"), m.heading,
                         secondary, 1);
        y += heading.height();
        // The smaller of the two numbers, so an era with few events is not read past its end.
        const int listed = std::min<int>(int(events.size()), listedEvents(m_compact));
        for (int i = 0; i < listed; ++i) {
            y += 6;
            const TimelineEvent* e = events[std::size_t(i)];
            painter->setPen(Qt::NoPen);
            painter->setBrush(TimelineColors::event(e->type()).resolve(palette));
            // A dot of 6, centred on the text line; the title starts 12 in, which leaves a gap of
            // 6.
            painter->drawEllipse(QRectF(x, y + small.height() / 2 - 3, 6, 6));
            drawTimelineText(*painter, QRectF(x + 12, y, inner - 12, small.height()), e->title(), m.small, primary, 1);
            y += small.height();
        }
        if (const QString more = moreLine(int(events.size()), m_compact); !more.isEmpty()) {
            y += 6;
            drawTimelineText(*painter, QRectF(x, y, inner, small.height()), more, m.small, tertiary, 1);
        }
    }
    painter->restore();
}

} // namespace mirefell
