#pragma once
// One row of the Characters list, painted by a delegate so that thousands of profiles scroll
// and filter without a widget per row: the batch check mark, the type avatar, the name with its
// pin, the type, role and scope badges, the aliases and the completeness ring.

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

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
    // The completeness column (ring and caption) at the trailing end of the item `rect`.
    static QRect completenessColumn(const QRect& rect);

    // The length a profile's ring arc is drawn at now: a new completeness score moves it from the
    // length last drawn, as the ring widget does (at once when motion is reduced).
    double shownRingProgress(const QString& profileId, double progress) const;

private:
    struct RingMotion {
        double from = 0;
        double to = 0;
        QElapsedTimer clock; // invalid once the arc has arrived
    };
    BatchState m_batch;
    mutable QHash<QString, RingMotion> m_rings;
    mutable QPointer<QWidget> m_viewport;
    mutable QTimer m_ringTick;
};

} // namespace mirefell
