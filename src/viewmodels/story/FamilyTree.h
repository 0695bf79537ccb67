#pragma once
// The family tree of a book's characters (or of every character): nodes in generations around a
// root, and parent, spouse and sibling links, worked out from the profiles and their parent,
// child, sibling and spouse relationships, and placed in rows or on rings. Every order follows
// the character list's order (then each character's relationship order), so the same store
// gives the same tree at every launch.

#include <QPointF>
#include <QStringList>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class EntityProfile;
namespace store {
class ModelContext;
}

struct FamilyNode {
    QString id;
    QString name;
    int generation = 0;
    QString color;
    QPointF position;
    QStringList spouseIds = {};
    QStringList parentIds = {};
    QStringList childIds = {};

    // Two nodes are the same node when their ids are.
    bool operator==(const FamilyNode& other) const { return id == other.id; }
};

enum class FamilyConnectionType { spouse, parent, sibling };
QString toRaw(FamilyConnectionType type);

struct FamilyConnection {
    QString fromId;
    QString toId;
    FamilyConnectionType type = FamilyConnectionType::parent;
    QString id() const { return fromId + u'-' + toId + u'-' + toRaw(type); }
};

class FamilyTree {
public:
    enum class LayoutMode { hierarchical, circular };
    static constexpr double generationGap = 150;
    static constexpr double siblingGap = 120;

    // The characters of the tree: every character profile in store order, or those of one book.
    static std::vector<EntityProfile*> characters(store::ModelContext& context, const std::optional<QString>& documentId);

    // Builds the tree from the characters and lays it out for `size`.
    void build(const std::vector<EntityProfile*>& characters, const std::optional<QString>& focusCharacterId,
               const QSizeF& size, LayoutMode mode);
    void layout(const QSizeF& size, LayoutMode mode);
    void layoutHierarchical(const QSizeF& size);
    void layoutCircular(const QSizeF& size);

    std::vector<FamilyNode> nodes;
    std::vector<FamilyConnection> connections;
    QString rootId;

    FamilyNode* node(const QString& id);
};

} // namespace mirefell
