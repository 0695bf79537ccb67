#pragma once
// The family tree sheet: the characters of a book (or all) in generations joined by parent,
// spouse and sibling links, on a zoomable, pannable canvas; a tapped node opens its profile.
// A node's colour is its profile's colour name (through the colour-name table), else a
// hexadecimal colour text, else the character colour.

#include "viewmodels/story/FamilyTree.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QStackedWidget;

namespace mirefell {

class ZoomPanCanvas;
namespace store {
class ModelContext;
}

class FamilyTreeView : public QDialog {
    Q_OBJECT
public:
    FamilyTreeView(store::ModelContext& context, std::optional<QString> documentId,
                   std::optional<QString> focusCharacterId, QWidget* parent = nullptr);
    // With `onDismiss`, "Done" runs it and does nothing else (the caller closes the tree).
    FamilyTreeView(store::ModelContext& context, std::function<void()> onDismiss, std::optional<QString> documentId,
                   std::optional<QString> focusCharacterId, QWidget* parent = nullptr);

    const FamilyTree& tree() const { return m_tree; }
    void setLayoutMode(FamilyTree::LayoutMode mode);
    void relayout();
    void rebuild();
    ZoomPanCanvas* canvas() const { return m_canvas; }
    std::optional<QString> selectedNodeId() const { return m_selected; }
    // Opens the profile sheet of a node; empty for a node whose profile is gone.
    QDialog* openNode(const QString& id);

    // The colour of a node's colour text: a known colour name, else a hexadecimal number.
    static std::optional<QColor> nodeColor(const QString& text, bool isDark);
    // The hexadecimal reading of a colour text (# and surrounding blanks ignored, 0x accepted).
    static std::optional<QColor> colorFromHex(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintTree(QPainter& painter);
    std::optional<QString> hitTest(const QPointF& point) const;
    struct NodeGeometry {
        QPointF badgeCentre;
        QRectF chip; // empty without labels
        QRectF bounds;
    };
    NodeGeometry geometry(const FamilyNode& node) const;
    void refreshState();
    void refreshSwatches();

    store::ModelContext& m_context;
    std::function<void()> m_onDismiss;
    std::optional<QString> m_documentId;
    std::optional<QString> m_focus;
    FamilyTree m_tree;
    FamilyTree::LayoutMode m_mode = FamilyTree::LayoutMode::hierarchical;
    bool m_showLabels = true;
    bool m_hasCharacters = false;
    std::optional<QString> m_selected;
    QStackedWidget* m_stack;
    ZoomPanCanvas* m_canvas;
    QLabel* m_zoomLabel;
    QLabel* m_emptyTitle;
    QLabel* m_emptyMessage;
    std::vector<std::pair<QLabel*, FamilyConnectionType>> m_swatches;
};

} // namespace mirefell
