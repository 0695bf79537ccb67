#pragma once
// What the Timeline screen's three modes draw, painted by delegates so that thousands of events
// lay out only as they come into view: the list's event row, the visual timeline's nodes over a
// column of era bands, and the era cards. Era membership and era colours come worked out from
// the screen's state; nothing here scans the eras while painting.

#include "models/story/StoryEventType.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "theme/ThemeColor.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace mirefell {

class TimelineEvent;
class TimelineViewState;

namespace TimelineColors {
// The colour of an era kind on the timeline.
ThemeColor era(EraType type);
ThemeColor event(StoryEventType type);
} // namespace TimelineColors

// The scope's events for the list and the visual timeline. Rows can be dragged within the list.
class TimelineEventListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EventRole = Qt::UserRole + 1, IdRole };
    explicit TimelineEventListModel(QObject* parent = nullptr);
    void setEvents(const std::vector<TimelineEvent*>& events);
    TimelineEvent* eventAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // The rows a drag of this list carries.
    static std::vector<int> draggedRows(const QMimeData* data);

private:
    std::vector<TimelineEvent*> m_events;
};

// One event of the list: kind disc, title, kind badge and date, description, origin, and the
// flashback and chapter marks; the batch mark and highlight while picking a batch.
class TimelineEventRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    TimelineEventRow(TimelineViewState& state, QListView* view);
    void setCompact(bool compact) { m_compact = compact; }

    // A title as the row sets it in `width`: at most two lines (one when compact), its font
    // shrunk as far as 0.85 of its size before the last line is cut with an ellipsis.
    struct FittedTitle {
        QFont font;
        QStringList lines;
    };
    static FittedTitle fitTitle(const QString& title, bool compact, double width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TimelineViewState& m_state;
    QListView* m_view;
    bool m_compact = false;
};

// One node of the visual timeline: the axis with its connectors and dot, and the event's card.
class TimelineNode : public QStyledItemDelegate {
    Q_OBJECT
public:
    TimelineNode(TimelineViewState& state, QListView* view);
    void setCompact(bool compact)
    {
        m_compact = compact;
        m_cardHeights.clear();
    }
    // Forgets the measured cards (the events or their texts changed).
    void clearMeasures() { m_cardHeights.clear(); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The card's rectangle within a node's rectangle (clicks outside it fall through to the bands).
    QRectF cardRect(const QRect& itemRect, const QModelIndex& index) const;
    // The dot's soft shadow: a disc of `diameter` in `color` blurred by `blurRadius`, centred in
    // the image, at `devicePixelRatio`. Kept per colour and size, as every node draws one.
    static QImage dotShadow(const QColor& color, double diameter, double blurRadius, qreal devicePixelRatio);

private:
    double cardHeight(const TimelineEvent& event, double width) const;
    double measureCard(const TimelineEvent& event, double width) const;
    TimelineViewState& m_state;
    QListView* m_view;
    bool m_compact = false;
    // Card heights by event at the width they were measured for: a frame of scrolling measures
    // no text again.
    mutable QHash<const TimelineEvent*, std::pair<double, double>> m_cardHeights;
};

// One era band of the visual timeline's backdrop.
namespace EraBackdropBand {
double height(const HistoricalEra& era, bool compact);
void paint(QPainter& painter, const QRectF& rect, const HistoricalEra& era, int eventCount, bool compact,
           const QPalette& palette);
} // namespace EraBackdropBand

// The visual mode: the node list drawn over the era bands (while the backdrop is on). A click
// on a card opens its event, a click elsewhere on a band opens its era; Enter opens the current
// node's event.
class VisualTimelineView : public QListView {
    Q_OBJECT
public:
    VisualTimelineView(TimelineViewState& state, QWidget* parent = nullptr);
    TimelineNode* nodes() const { return m_nodes; }
    void setCompact(bool compact);
    void setModel(QAbstractItemModel* model) override;
    // The band rectangles in viewport coordinates, in era order (empty while the backdrop is off).
    std::vector<std::pair<HistoricalEra*, QRectF>> bandRects() const;

signals:
    void eventClicked(int row);
    void eraClicked(HistoricalEra* era);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    double bandsHeight() const;
    const std::vector<double>& bandHeights() const;
    TimelineViewState& m_state;
    TimelineNode* m_nodes;
    bool m_compact = false;
    mutable std::vector<double> m_bandHeights;
    mutable bool m_bandsMeasured = false;
};

// The eras of the scope for the eras mode.
class EraListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EraRole = Qt::UserRole + 1 };
    explicit EraListModel(QObject* parent = nullptr);
    void setEras(const std::vector<HistoricalEra*>& eras);
    HistoricalEra* eraAt(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<HistoricalEra*> m_eras;
};

// One era card: the kind disc, name, kind badge and dates, description, and the first events.
class EraTimelineCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    EraTimelineCard(TimelineViewState& state, QListView* view);
    void setCompact(bool compact) { m_compact = compact; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // How many events a card lists, and the text after them ("+ 2 more", or nothing).
    static int listedEvents(bool compact) { return compact ? 2 : 3; }
    static QString moreLine(int eventCount, bool compact);

private:
    TimelineViewState& m_state;
    QListView* m_view;
    bool m_compact = false;
};

} // namespace mirefell
