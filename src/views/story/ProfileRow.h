#pragma once
// One row of the Characters list, painted by a delegate so that thousands of profiles scroll
// and filter without a widget per row: the batch check mark, the type avatar, the name with its
// pin, the type, role and scope badges, the aliases and the completeness ring.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace mirefell {

class EntityProfile;

class ProfileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProfileRole = Qt::UserRole + 1, ScopeLabelRole, IdRole };
    using Labeler = std::function<QString(const EntityProfile&)>;

    explicit ProfileListModel(Labeler labeler, QObject* parent = nullptr);
    void setProfiles(const std::vector<EntityProfile*>& profiles);
    EntityProfile* profileAt(int row) const;
    int rowOf(const EntityProfile* profile) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Labeler m_labeler;
    std::vector<EntityProfile*> m_profiles;
};

class ProfileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Whether batch selection is on, and whether a profile id is picked.
    using BatchState = std::function<std::pair<bool, bool>(const QString& id)>;

    explicit ProfileRowDelegate(BatchState batch, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What the scope badge shows: nothing for a book's own profile labelled "This Book" or
    // "This Document".
    static bool showsScopeBadge(const EntityProfile& profile, const QString& scopeLabel);
    // The role label, only for a character whose stored role names a role.
    static QString roleLabel(const EntityProfile& profile);

private:
    BatchState m_batch;
};

} // namespace mirefell
