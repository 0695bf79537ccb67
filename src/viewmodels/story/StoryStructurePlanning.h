#pragma once
// The structure plans of one document and every change made to them from the plan list and the
// planner: new, activate, rename, duplicate, delete, answers and story cards. Each change is
// all-or-nothing: when the store refuses the save, the change is taken back and failed() carries
// the message to show, so no screen shows as stored what the file does not hold.
//
// Plan changes (new, activate, rename, duplicate, delete, adding, moving and deleting cards) are
// saved at once. Typing (answers, card titles and details) is not: a save with its fsync on every
// keystroke costs more than a keystroke may. Typed text is held in the store and written by its
// autosave shortly after, or by any earlier save; flushEdits() writes it at once (the planner
// calls it when its window closes, and it runs when the application quits). A refused write of
// typed text takes every held edit back and is reported like any other refused change.

#include "models/story/StoryStructureCard.h"
#include "models/story/StoryStructureTemplate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class StoryStructurePlan;
namespace store {
class ModelContext;
}
namespace story {
class StoreRollback;
}

class StoryStructurePlanning : public QObject {
    Q_OBJECT
public:
    StoryStructurePlanning(store::ModelContext& context, QString documentId, QObject* parent = nullptr);
    ~StoryStructurePlanning() override;

    const QString& documentId() const { return m_documentId; }
    store::ModelContext& context() const { return m_context; }

    // The document's plans: the active one first, then the most recently updated.
    std::vector<StoryStructurePlan*> plans() const;
    StoryStructurePlan* activePlan() const;
    StoryStructurePlan* plan(const QString& planId) const;
    // The completion as a whole percentage, the fraction truncated (2 of 3 gives 66).
    static int completionPercent(const StoryStructurePlan& plan, const StoryStructureTemplate& storyTemplate);

    // A new active plan of the template (every other plan of the document goes inactive).
    StoryStructurePlan* createPlan(const StoryStructureTemplate& storyTemplate);
    bool activate(StoryStructurePlan& plan);
    bool rename(StoryStructurePlan& plan, const QString& title);
    // A new active copy ("… Copy") with the same snapshot, answers and cards; null when the
    // plan's template is unavailable or the save fails.
    StoryStructurePlan* duplicate(StoryStructurePlan& plan);
    // Deletes the plan; when it was active, the next plan (active, else first) becomes active.
    // Returns whether it was deleted, and the plan to show next.
    bool deletePlan(StoryStructurePlan& plan, StoryStructurePlan** next = nullptr);

    bool setAnswer(StoryStructurePlan& plan, const QString& fieldId, const QString& answer);
    bool setCardTitle(StoryStructurePlan& plan, const QString& cardId, const QString& title);
    bool setCardDetail(StoryStructurePlan& plan, const QString& cardId, const QString& detail);
    bool addCard(StoryStructurePlan& plan);
    // Swaps the card at `position` with its neighbour `offset` away; out of range does nothing.
    bool moveCard(StoryStructurePlan& plan, int position, int offset);
    bool deleteCard(StoryStructurePlan& plan, const QString& cardId);

    // Writes the typed text held for the store's autosave now; true when nothing was held or the
    // save went through. A refused save takes the held edits back and reports the failure.
    bool flushEdits();
    bool hasHeldEdits() const { return bool(m_held); }

    const std::optional<QString>& errorMessage() const { return m_error; }
    void clearError() { m_error.reset(); }

signals:
    // After a save of plans by anyone (this window, another one), and after typed text of the
    // document's plans was taken up (not written yet) in any window.
    void changed();
    // A change was refused by the store and taken back.
    void failed(const QString& message);

private:
    bool report(bool saved);
    bool changeCards(StoryStructurePlan& plan, const std::function<bool(std::vector<StoryStructureCard>&)>& change);
    // Applies a typed change to the plan and holds it for the autosave.
    bool hold(StoryStructurePlan& plan, const std::function<void()>& change);
    bool setCardText(StoryStructurePlan& plan, const QString& cardId, const std::function<void(StoryStructureCard&)>& change);
    void dropHeld(bool failed);

    store::ModelContext& m_context;
    QString m_documentId;
    std::optional<QString> m_error;
    // What the plans held typed text over looked like before it: put back when its write fails.
    std::unique_ptr<story::StoreRollback> m_held;
};

} // namespace mirefell
