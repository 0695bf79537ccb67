#pragma once
// The card that shows a workspace's worldbuilding snapshot: a header with a title, a subtitle
// and "Open Worldbuilding", then the category chips and the first references (with a line that
// counts the ones left out), or an empty state. It never changes the snapshot; its one action
// is the button, which runs the host's callback.

#include "services/story/WorkspaceWorldbuildingSnapshot.h"
#include "theme/NativeSurface.h"

#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace mirefell {

class StyledButton;
class ThemeLabel;

class WorkspaceWorldbuildingSummaryView : public NativeSurface {
    Q_OBJECT
public:
    WorkspaceWorldbuildingSummaryView(const QString& title, const QString& subtitle, const QString& emptyMessage,
                                      WorkspaceWorldbuildingSnapshot snapshot, int itemLimit, bool isCompact,
                                      std::function<void()> onOpenWorldbuilding, QWidget* parent = nullptr);

    void setSnapshot(WorkspaceWorldbuildingSnapshot snapshot);
    const WorkspaceWorldbuildingSnapshot& snapshot() const { return m_snapshot; }
    QAbstractButton* openWorldbuildingButton() const;
    bool isCompact() const { return m_isCompact; }
    int itemLimit() const { return m_itemLimit; }

    // "N more reference(s) in Worldbuilding" for the references beyond the limit; none when all show.
    static std::optional<QString> moreReferencesText(qint64 referenceCount, int itemLimit);

private:
    void rebuild();

    QString m_emptyMessage;
    WorkspaceWorldbuildingSnapshot m_snapshot;
    int m_itemLimit;
    bool m_isCompact;
    StyledButton* m_open = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
};

} // namespace mirefell
