#pragma once
// The connections screen of the worldbuilding window: the typed connections between records of
// one book or series bible, as a list of rows or as a graph of nodes on rings that zooms (by
// its buttons only, 50 % to 200 % in steps of 10 %) and pans. From it the author adds a
// connection, opens a connection's detail, opens the connections of one node and deletes
// connections; a delete that cannot be saved is reported and the connection stays.
//
// The graph is rebuilt when the screen is shown, when the number of connections in scope
// changes and when the type filter changes; the search narrows the drawn nodes and the list at
// every repaint.

#include "models/worldbuilding/WorldbuildingConnection.h"
#include "viewmodels/worldbuilding/WorldbuildingGraphModel.h"
#include "views/components/ThinLineLayer.h"

#include <QDialog>
#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace mirefell {
class ZoomPanCanvas;
class ConnectionDetailContent;
class ConnectionListModel;
class GraphTypeFilterPopover;
namespace store {
class ModelContext;
struct SavedChanges;
}

class WorldbuildingGraphView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { list, graph };

    WorldbuildingGraphView(store::ModelContext& context, std::optional<QString> documentId,
                           std::optional<QString> seriesId, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const std::vector<WorldbuildingConnection*>& connections() const { return m_connections; }
    const WorldbuildingGraphModel::Graph& graph() const { return m_graph; }
    void toggleFilterType(WorldbuildingNodeType type);
    void setAllFilterTypes(bool all);
    std::optional<QString> selectedEdgeId() const { return m_selectedEdge; }
    std::optional<QString> selectedNodeId() const { return m_selectedNode; }
    // How far a node is drawn as selected, from 0 (plain) to 1 (scaled by 1.1, stroke 3): a
    // change of the selected node moves it there over 0.2 s, easing in and out.
    qreal nodeEmphasis(const QString& id) const { return m_emphasis.value(id, 0.0); }
    // Selects a node (none: no node), animating the emphasis.
    void selectNode(const std::optional<QString>& id);
    QVariantAnimation* selectionAnimation() const { return m_selectionAnimation; }

    QPushButton* graphButton() const { return m_graphButton; }
    QPushButton* addButton() const { return m_add; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* filterButton() const { return m_filter; }
    GraphTypeFilterPopover* filterPopover() const { return m_filterPopover; }
    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QToolButton* resetButton() const { return m_reset; }
    QLabel* zoomLabel() const { return m_zoomLabel; }
    QListView* list() const { return m_list; }
    ZoomPanCanvas* canvas() const { return m_canvas; }
    QWidget* legend() const { return m_legend; }
    QWidget* emptyState() const { return m_empty; }

    // The drawn nodes and edges (type filter and search applied), and the item under a point
    // of the drawing: a node first, then an edge within 10 points of its segment.
    std::vector<const WorldbuildingNode*> visibleNodes() const;
    std::vector<const WorldbuildingEdge*> visibleEdges() const;
    std::optional<QString> itemAt(const QPointF& contentPoint) const;
    // The point of the drawing where a node sits (for tests and the bench).
    std::optional<QPointF> nodePosition(const QString& id) const;

    void buildGraph();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reloadConnections();
    void refreshList();
    void refreshContent();
    void refreshSearchSymbol();
    void refreshLegend();
    void paintGraph(QPainter& painter) const;
    void openAddSheet();
    void openConnection(WorldbuildingConnection* connection);
    void openNode(const QString& nodeId);
    void confirmDelete(WorldbuildingConnection* connection);
    WorldbuildingConnection* connectionWithId(const QString& id) const;

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    WorldbuildingGraphModel m_model;
    std::vector<WorldbuildingConnection*> m_connections;
    std::vector<WorldbuildingConnection*> m_ordered;
    WorldbuildingGraphModel::Graph m_graph;
    int m_builds = 0;
    bool m_shown = false;
    Mode m_mode = Mode::list;
    QSet<WorldbuildingNodeType> m_filterTypes;
    std::optional<QString> m_selectedEdge;
    std::optional<QString> m_selectedNode;
    QHash<QString, qreal> m_emphasis;
    QHash<QString, qreal> m_emphasisStart; // where the running change started
    QVariantAnimation* m_selectionAnimation;

    QPushButton* m_listButton;
    QPushButton* m_graphButton;
    QPushButton* m_add;
    QLineEdit* m_search;
    QToolButton* m_filter;
    GraphTypeFilterPopover* m_filterPopover;
    QWidget* m_zoomRow;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    QToolButton* m_reset;
    QLabel* m_zoomLabel;
    QStackedWidget* m_stack;
    QWidget* m_empty;
    QListView* m_list;
    ConnectionListModel* m_rows;
    QWidget* m_graphArea;
    ZoomPanCanvas* m_canvas;
    QWidget* m_legend;
    QWidget* m_legendChrome = nullptr;
    QLabel* m_searchSymbol = nullptr;

    // The drawn edges, kept between repaints that change nothing they show.
    struct EdgeLayerKey {
        int builds;
        QString search;
        std::optional<QString> selectedEdge;
        qint64 palette;
        QTransform toPixels;
        QRect area;
        bool operator==(const EdgeLayerKey&) const = default;
    };
    mutable ThinLineLayer m_edgeLayer;
    mutable std::optional<EdgeLayerKey> m_edgeLayerKey;
    // A pan or zoom shows the kept layer moved and scaled at once, and the layer of the new view
    // is drawn off the GUI thread, one at a time, replacing it when ready.
    mutable bool m_drawingLayer = false;
    std::vector<ThinLineLayer::Stroke> edgeStrokes(const QTransform& toPixels, const QPalette& pal) const;
    void drawEdgeLayerInBackground(EdgeLayerKey key, std::vector<ThinLineLayer::Stroke> strokes) const;

public:
    // Whether a pan or zoom has left a layer being drawn in the background (for tests and
    // measurements that wait for the finished picture).
    bool isDrawingEdges() const { return m_drawingLayer; }
};

// The connections of one node, each leading to its detail inside the sheet, with "Back".
class NodeDetailSheet : public QDialog {
    Q_OBJECT
public:
    NodeDetailSheet(store::ModelContext& context, const WorldbuildingNode& node,
                    std::vector<WorldbuildingConnection*> connections, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QLabel* sectionHeading() const { return m_heading; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* doneButton() const { return m_done; }
    ConnectionDetailContent* detail() const { return m_detail; }

private:
    store::ModelContext& m_context;
    std::vector<WorldbuildingConnection*> m_connections;
    QStackedWidget* m_stack;
    QListWidget* m_list;
    QLabel* m_heading;
    QPushButton* m_back;
    QPushButton* m_done;
    ConnectionDetailContent* m_detail = nullptr;
};

} // namespace mirefell
