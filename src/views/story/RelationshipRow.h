#pragma once
// The Relationships list: category headers and one painted row per relationship (batch mark,
// the source's type tile, "Source → Target", description, provenance, type badge, verified seal
// and, for uncertain ones, the confidence), in one flat model so that thousands of rows filter
// without a widget per row.

#include "models/story/RelationshipType.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class EntityRelationship;

class RelationshipListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RelationshipRole = Qt::UserRole + 1, HeaderRole, SourceLabelRole, IdRole };
    using Labeler = std::function<std::optional<QString>(const EntityRelationship&)>;

    explicit RelationshipListModel(Labeler labeler, QObject* parent = nullptr);
    void setSections(const std::vector<std::pair<RelationshipCategory, std::vector<EntityRelationship*>>>& sections);
    EntityRelationship* relationshipAt(int row) const;
    int rowOf(const EntityRelationship* relationship) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry {
        std::optional<RelationshipCategory> header;
        EntityRelationship* relationship = nullptr;
        std::optional<QString> sourceLabel; // worked out once per list, not per paint
    };
    Labeler m_labeler;
    std::vector<Entry> m_entries;
};

class RelationshipRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using BatchState = std::function<std::pair<bool, bool>(const QString& id)>;
    explicit RelationshipRowDelegate(BatchState batch, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The description as the row shows it in `width`: one or two lines, the second ending in an
    // ellipsis when the text goes on.
    static QStringList descriptionLines(const QString& description, const QFont& font, double width);
    // Where the row's trailing items (type badge, seal, confidence) begin in the item `rect`.
    static double trailingItemsLeft(const EntityRelationship& relationship, const QRect& rect, bool batching);

private:
    BatchState m_batch;
};

} // namespace mirefell
