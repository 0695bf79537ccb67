/*
 * Flattens relationships grouped by category into one list of header and relationship rows, then
 * measures and paints those rows. setSections() fills the entries, data() serves them by role, and
 * the delegate's sizeHint() and paint() read those roles, with HeaderRole telling the two kinds of
 * row apart. Both build a RelationshipRowGeometry and pass its text width to descriptionLines(),
 * so the height reserved fits the lines drawn only while width, insets and batch state agree.
 * Entries hold plain pointers, so a relationship must stay alive until setSections() replaces the
 * entries that point to it.
 */
#include "views/story/RelationshipRow.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/WritingSeries.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/story/RelationshipsViewState.h"
#include "views/components/StoryBibleColors.h"
#include "views/story/StoryListScreen.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// Where a row's parts lie in `row` (the painted rectangle inside the item's): the source's tile
// at the left, the trailing items right to left (confidence, seal, badge) and the text column
// between them. Measured the same way for the row's height and its painting.
struct RelationshipRowGeometry {
    RelationshipRowGeometry(const EntityRelationship& r, const QRectF& row, bool batching)
        : badgeMetrics(AppTheme::Typography::captionSemibold())
    {
        // Only the vertical places depend on the row's height. sizeHint() passes a row of height 0
        // and uses just textWidth.
        const double centreY = row.center().y();
        textLeft = StoryListScreen::rowContentLeft(row, batching);
        if (r.sourceProfile()) {
            tile = QRectF(textLeft, centreY - 14, 28, 28);
            textLeft += 28 + 12;
        }
        // `right` is the edge still free, and each item present moves it left by its width plus a
        // gap of 8. For a row from x 4 to 396 it starts at 388; a confidence text 30 wide moves it
        // to 350, a seal to 328, and a badge with 50 of text then spans 262 to 328.
        double right = row.right() - 8;
        if (r.confidence() < 1.0) {
            confidence = RelationshipsViewState::confidenceText(r.confidence());
            const double w = QFontMetricsF(AppTheme::Typography::captionSmall()).horizontalAdvance(confidence);
            confidenceBox = QRectF(right - w, row.top(), w + 1, row.height());
            right -= w + 8;
        }
        if (r.isVerified()) {
            seal = QRectF(right - 14, centreY - 7, 14, 14);
            right -= 14 + 8;
        }
        // The 16 extra leaves 8 on each side of the label. The badge has no condition, so it is
        // always the leftmost trailing item and bounds the text column.
        const double badgeWidth = badgeMetrics.horizontalAdvance(r.displayLabel()) + 16;
        badge = QRectF(right - badgeWidth, centreY - badgeMetrics.height() / 2 - 3, badgeWidth, badgeMetrics.height() + 6);
        // Keeps 12 between text and badge. The floor of 10 gives the text layout a positive width
        // even when the trailing items use up a narrow row.
        textWidth = std::max(10.0, badge.left() - 12 - textLeft);
    }

    QFontMetricsF badgeMetrics;
    QRectF tile; // empty without a source profile
    QString confidence; // empty when the relationship is certain
    QRectF confidenceBox;
    QRectF seal; // empty unless verified
    QRectF badge;
    double textLeft = 0;
    double textWidth = 0;
};

} // namespace

// Both sizeHint() and paint() use this, so the number of lines counted is the number drawn when
// font and width are the same.
QStringList RelationshipRowDelegate::descriptionLines(const QString& description, const QFont& font, double width)
{
    // Paragraph breaks are line breaks here: the row shows at most two lines, the second cut
    // with an ellipsis when more follows.
    QString text = description;
    // QTextLayout breaks a line at LineSeparator but not at a plain newline. One character
    // replaces one character, so the layout's positions still index `text`.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    const QFontMetricsF metrics(font);
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        // True when text remains after this line. A description that merely ends in a newline
        // leaves nothing, so "A\nB\n" gives "A" and "B" without an ellipsis.
        const bool more = line.textStart() + line.textLength() < text.size();
        if (lines.size() == 1 && more) {
            if (piece.endsWith(QChar::LineSeparator)) {
                // A paragraph ends here and another follows: the line says so with an ellipsis.
                piece.chop(1);
                // Here "A\nB\nC" gives "A" and "B…". Eliding may shorten a line that the added
                // ellipsis makes too wide, and the check below covers a result that lost its
                // ellipsis.
                piece = metrics.elidedText(piece.trimmed() + QChar(0x2026), Qt::ElideRight, width);
                if (!piece.endsWith(QChar(0x2026)))
                    piece += QChar(0x2026);
            } else {
                // Elides everything from the second line's start, not just the wrapped piece: the
                // piece alone fits the width and would get no ellipsis. Later separators become
                // spaces so the text stays on one line.
                piece = metrics.elidedText(text.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' ')),
                                           Qt::ElideRight, width);
            }
        }
        piece.remove(QChar::LineSeparator);
        lines << piece.trimmed();
    }
    layout.endLayout();
    return lines;
}

double RelationshipRowDelegate::trailingItemsLeft(const EntityRelationship& relationship, const QRect& rect, bool batching)
{
    // These insets must stay equal to those in paint(), or the result drifts from the badge as
    // drawn.
    return RelationshipRowGeometry(relationship, QRectF(rect).adjusted(4, 2, -4, -2), batching).badge.left();
}

RelationshipListModel::RelationshipListModel(Labeler labeler, QObject* parent)
    : QAbstractListModel(parent), m_labeler(std::move(labeler))
{
}

// Replaces the whole list inside a model reset, so attached views drop their old indexes and
// selection.
void RelationshipListModel::setSections(
    const std::vector<std::pair<RelationshipCategory, std::vector<EntityRelationship*>>>& sections)
{
    beginResetModel();
    m_entries.clear();
    // Sections of two and one relationships give rows 0 header, 1, 2, 3 header, 4. A category with
    // no relationships still gets its header.
    for (const auto& [category, rows] : sections) {
        m_entries.push_back({category, nullptr, std::nullopt});
        // The source label is worked out once here and stored, so a later change to it shows only
        // after the next setSections().
        for (EntityRelationship* r : rows)
            m_entries.push_back({std::nullopt, r, m_labeler(*r)});
    }
    endResetModel();
}

EntityRelationship* RelationshipListModel::relationshipAt(int row) const
{
    // Header entries hold a null pointer, so a header row gives nullptr just as a row out of range
    // does.
    return row >= 0 && row < int(m_entries.size()) ? m_entries[std::size_t(row)].relationship : nullptr;
}

int RelationshipListModel::rowOf(const EntityRelationship* relationship) const
{
    // Compares addresses, not ids, and the first match wins. Since headers hold null, a null
    // argument finds the first header rather than giving -1.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].relationship == relationship)
            return int(i);
    return -1;
}

int RelationshipListModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

Qt::ItemFlags RelationshipListModel::flags(const QModelIndex& index) const
{
    // Without ItemIsSelectable, selection by mouse or keyboard passes over headers.
    if (index.row() >= 0 && index.row() < int(m_entries.size()) && m_entries[std::size_t(index.row())].header)
        return Qt::ItemIsEnabled;
    return QAbstractListModel::flags(index);
}

QVariant RelationshipListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(m_entries.size()))
        return {};
    const Entry& entry = m_entries[std::size_t(index.row())];
    if (entry.header) {
        if (role == HeaderRole)
            return int(*entry.header);
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return displayName(*entry.header);
        return {};
    }
    EntityRelationship* r = entry.relationship;
    // A deleted relationship keeps its row until the next reset but answers no role, so paint()
    // gets a null pointer and draws nothing. The object itself must still exist, as isDeleted() is
    // called on it.
    if (!r || r->isDeleted())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Passing all the texts to one arg() call fills the places in a single pass, so a name
        // that contains "%1" is left as it is.
        return QStringLiteral("%1 %2 %3, %4").arg(r->sourceName(), r->bidirectional() ? QStringLiteral("↔") : QStringLiteral("→"),
                                                   r->targetName(), r->displayLabel());
    // Travels as void*, so readers must cast back to exactly EntityRelationship*, as the delegate
    // does.
    case RelationshipRole: return QVariant::fromValue<void*>(r);
    case SourceLabelRole: return entry.sourceLabel ? QVariant(*entry.sourceLabel) : QVariant();
    case IdRole: return r->id();
    default: return {};
    }
}

RelationshipRowDelegate::RelationshipRowDelegate(BatchState batch, QObject* parent)
    : QStyledItemDelegate(parent), m_batch(std::move(batch))
{
}

QSize RelationshipRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(RelationshipListModel::HeaderRole).isValid())
        return {0, 30};
    auto* r = static_cast<EntityRelationship*>(index.data(RelationshipListModel::RelationshipRole).value<void*>());
    int height = 30;
    if (r && r->relationshipDescription() && !r->relationshipDescription()->isEmpty()) {
        // The description wraps to a second line when the row is too narrow for it.
        double rowWidth = option.rect.width();
        // Lines are counted at the viewport's width when the view is known, because option.rect
        // need not hold the row's final width while sizes are being asked for.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            rowWidth = view->viewport()->width();
        const bool batching = m_batch && m_batch(r->id()).first;
        const QFont caption = AppTheme::Typography::caption();
        const RelationshipRowGeometry geometry(*r, QRectF(0, 0, rowWidth, 0).adjusted(4, 0, -4, 0), batching);
        // Before the view has a width nothing can be wrapped, so one line is assumed.
        const auto lines = rowWidth > 0 ? descriptionLines(*r->relationshipDescription(), caption, geometry.textWidth)
                                        : QStringList{QString()};
        height += 16 * int(std::max<qsizetype>(1, lines.size()));
    }
    // With two description lines and a source label the height is 30 + 32 + 14 + 12 = 88; a plain
    // relationship row is 42.
    if (index.data(RelationshipListModel::SourceLabelRole).isValid())
        height += 14;
    // No width of its own: the list gives a row its whole width.
    return {0, height + 12};
}

void RelationshipRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    // Each way out below must call restore(), or this row's font, pen and hints leak into the next
    // one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor secondary = AppTheme::Colors::textSecondary.resolve(palette);
    const QColor tertiary = AppTheme::Colors::textTertiary.resolve(palette);
    if (const QVariant header = index.data(RelationshipListModel::HeaderRole); header.isValid()) {
        const auto category = RelationshipCategory(header.toInt());
        SymbolIcon::paint(*painter, QRectF(option.rect.left() + 10, option.rect.center().y() - 6, 12, 12),
                          symbolName(category), secondary);
        painter->setFont(AppTheme::Typography::captionSemibold());
        painter->setPen(secondary);
        painter->drawText(QRectF(option.rect).adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, displayName(category));
        painter->restore();
        return;
    }
    auto* r = static_cast<EntityRelationship*>(index.data(RelationshipListModel::RelationshipRole).value<void*>());
    if (!r) {
        painter->restore();
        return;
    }
    const QRectF row = QRectF(option.rect).adjusted(4, 2, -4, -2);
    // Without a batch callback the row paints as neither batching nor picked.
    const auto [batching, picked] = m_batch ? m_batch(r->id()) : std::pair<bool, bool>{false, false};
    StoryListScreen::paintRowFrame(painter, option, row, batching, picked);
    const RelationshipRowGeometry geometry(*r, row, batching);
    const double centreY = row.center().y();
    // The geometry sets its tile on this same condition, so the tile is never empty here.
    if (EntityProfile* source = r->sourceProfile()) {
        const QColor tint = StoryBibleColors::entityType(source->typeRaw()).resolve(palette);
        QColor fill = tint;
        fill.setAlphaF(0.1);
        QPainterPath tile;
        tile.addRoundedRect(geometry.tile, 8, 8);
        painter->fillPath(tile, fill);
        SymbolIcon::paint(*painter, geometry.tile.adjusted(7, 7, -7, -7), symbolName(source->type()), tint);
    }

    if (!geometry.confidence.isEmpty()) {
        painter->setFont(AppTheme::Typography::captionSmall());
        painter->setPen(tertiary);
        painter->drawText(geometry.confidenceBox, Qt::AlignRight | Qt::AlignVCenter, geometry.confidence);
    }
    if (!geometry.seal.isEmpty())
        SymbolIcon::paint(*painter, geometry.seal, u"checkmark.seal.fill", ThemeColor::named(u"green").resolve(palette));
    const QColor typeColor = StoryBibleColors::relationshipType(r->relationshipTypeRaw()).resolve(palette);
    const QRectF& badge = geometry.badge;
    QColor badgeFill = typeColor;
    badgeFill.setAlphaF(0.15);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 8, 8);
    painter->fillPath(badgePath, badgeFill);
    painter->setFont(AppTheme::Typography::captionSemibold());
    painter->setPen(typeColor);
    painter->drawText(badge, Qt::AlignCenter, r->displayLabel());

    // Text column.
    QFont nameFont = AppTheme::Typography::body();
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF captionMetrics(AppTheme::Typography::caption());
    const QVariant sourceLabel = index.data(RelationshipListModel::SourceLabelRole);
    const bool hasDescription = r->relationshipDescription() && !r->relationshipDescription()->isEmpty();
    const double x = geometry.textLeft;
    const double available = geometry.textWidth;
    const QStringList description = hasDescription
        ? descriptionLines(*r->relationshipDescription(), AppTheme::Typography::caption(), available)
        : QStringList();
    // Adds up the name line plus 2 and a caption height for each further line, to centre the block
    // vertically. With a name of 18, captions of 14, two description lines and a label it is 18 +
    // 3 × 16 = 66, so around a centre of 44 it starts at 11.
    double total = nameMetrics.height();
    for (qsizetype i = 0; i < description.size(); ++i)
        total += 2 + captionMetrics.height();
    if (sourceLabel.isValid())
        total += 2 + captionMetrics.height();
    double y = centreY - total / 2;
    painter->setFont(nameFont);
    painter->setPen(AppTheme::Colors::textPrimary.resolve(palette));
    // Capping the source name at 45% keeps room for the target. In a column of 200 the source gets
    // at most 90, the arrow and its gaps take 24, and at least 86 remain.
    const QString sourceName = nameMetrics.elidedText(r->sourceName(), Qt::ElideRight, available * 0.45);
    painter->drawText(QRectF(x, y, available, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, sourceName);
    double nx = x + nameMetrics.horizontalAdvance(sourceName) + 6;
    SymbolIcon::paint(*painter, QRectF(nx, y + nameMetrics.height() / 2 - 6, 12, 12),
                      r->bidirectional() ? u"arrow.left.arrow.right" : u"arrow.right", tertiary);
    nx += 18;
    painter->setPen(AppTheme::Colors::textPrimary.resolve(palette));
    // In a very narrow column the arrow can already pass the right edge, so the width left is held
    // at zero or more.
    painter->drawText(QRectF(nx, y, std::max(0.0, x + available - nx), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(r->targetName(), Qt::ElideRight, std::max(0.0, x + available - nx)));
    y += nameMetrics.height() + 2;
    painter->setFont(AppTheme::Typography::caption());
    painter->setPen(secondary);
    for (const QString& line : description) {
        painter->drawText(QRectF(x, y, available, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(line, Qt::ElideRight, available));
        y += captionMetrics.height() + 2;
    }
    if (sourceLabel.isValid()) {
        painter->setFont(AppTheme::Typography::captionSmall());
        // The accent colour marks a relationship that has a series; other labels stay muted.
        painter->setPen(r->series() ? AppTheme::Colors::accent.resolve(palette) : tertiary);
        painter->drawText(QRectF(x, y, available, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          sourceLabel.toString());
    }
    painter->restore();
}

} // namespace mirefell
