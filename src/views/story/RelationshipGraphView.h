#pragma once
// The graph mode of the Relationships screen: profiles as nodes and relationships as edges,
// moved by the force layout 60 times a second while the graph is on screen, "Animate" is on and
// something still moves (a graph at rest stops its timer until a drag, a rebuild or a resize
// sets it going again). It is built from the screen's filtered list when it appears and when the
// scope changes while it is shown. Nodes are dragged (and pinned) and selected; the canvas zooms
// and pans; a bar over its bottom edge holds the zoom controls and the legends.

#include "services/story/RelationshipGraphLayout.h"

#include "views/components/ThinLineLayer.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;

namespace mirefell {

class RelationshipsViewState;
class ZoomPanCanvas;

class RelationshipGraphView : public QWidget {
    Q_OBJECT
public:
    explicit RelationshipGraphView(RelationshipsViewState& state, QWidget* parent = nullptr);

    // Builds the graph afresh from the screen's filtered list.
    void rebuild();
    void simulationStep();
    // Puts every node back on the grid (pins cleared).
    void reorganize();
    void spreadOut();
    void bringCloser();
    void setShowLabels(bool on);
    bool showLabels() const { return m_showLabels; }
    void setAnimate(bool on);
    bool animate() const { return m_animate; }
    double nodeSpacing() const { return m_spacing; }
    bool isTicking() const { return m_timer.isActive(); }

    const std::vector<story::GraphNode>& nodes() const { return m_nodes; }
    const std::vector<story::GraphEdge>& edges() const { return m_edges; }
    std::optional<QString> selectedNodeId() const { return m_selected; }
    ZoomPanCanvas* canvas() const { return m_canvas; }
    QLabel* zoomLabel() const { return m_zoomLabel; }
    // Shows a graph built elsewhere (the benchmark's).
    void setGraph(std::vector<story::GraphNode> nodes, std::vector<story::GraphEdge> edges);
    // Paints nodes and edges (also used by the benchmark).
    void paintGraph(QPainter& painter) const;
    // Avatars and labels are drawn once per zoom level and then copied, and hairline edges are
    // written straight into pixels; off, the painter draws everything itself each frame (to
    // compare the two).
    void setKeepsDrawings(bool on);
    // Where a node's avatar is drawn (its column of avatar and labels is centred on its position).
    QPointF avatarCentre(const story::GraphNode& node) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct NodeLayout {
        QPointF avatar;
        QRectF labels; // the label block, when labels are shown
        QStringList nameLines;
    };
    NodeLayout nodeLayout(const story::GraphNode& node) const;
    void wake();
    std::optional<QString> hitTest(const QPointF& point) const;
    QSizeF graphSize() const;
    void drawKept(QPainter& painter, const QString& key, const QRectF& box,
                  const std::function<void(QPainter&)>& draw) const;

    RelationshipsViewState& m_state;
    ZoomPanCanvas* m_canvas;
    QLabel* m_zoomLabel;
    QWidget* m_provenanceLegend;
    QTimer m_timer;
    QElapsedTimer m_wokenAt; // the layout cools from here on
    std::vector<story::GraphNode> m_nodes;
    std::vector<story::GraphEdge> m_edges;
    std::optional<QString> m_selected;
    QSizeF m_size;
    double m_spacing = 1.0;
    bool m_showLabels = true;
    bool m_animate = true;
    bool m_keepsDrawings = true;
    mutable QHash<QString, QImage> m_drawings;
    mutable QHash<QString, QStringList> m_nameLines; // a name as its label block shows it
    mutable ThinLineLayer m_hairlines;
    mutable double m_drawingScale = 0;
};

} // namespace mirefell
