#pragma once
// "Mirefell": a compact menu of the story-bible tools (profiles, timeline, relationship graph)
// and two analysis actions (continuity check, entity extraction). It keeps no state: each entry
// runs its host's callback; the continuity entry follows the host's checking flag. The five
// entries are always there, whatever callbacks the host hands in.

#include <QToolButton>

#include <functional>

class QMenu;

namespace mirefell {

class MirefellMenu : public QToolButton {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onProfiles;
        std::function<void()> onTimeline;
        std::function<void()> onRelationships;
        std::function<void()> onContinuityCheck;
        std::function<void()> onExtractEntities;
    };

    explicit MirefellMenu(Callbacks callbacks, bool isCheckingContinuity = false, QWidget* parent = nullptr);

    void setCheckingContinuity(bool checking);
    bool isCheckingContinuity() const { return m_checking; }
    void setCallbacks(Callbacks callbacks);
    QMenu* entries() const { return m_menu; }

private:
    void rebuild();
    Callbacks m_callbacks;
    bool m_checking;
    QMenu* m_menu;
};

} // namespace mirefell
