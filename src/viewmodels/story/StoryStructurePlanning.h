#pragma once
// The structure plans of one document and every change made to them from the plan list and the
// planner: new, activate, rename, duplicate, delete, answers and story cards.
//
// Plan changes of the list (new, activate, rename, duplicate, delete) are all-or-nothing: when the
// store refuses the save, the change is taken back and failed() carries the message to show.
//
// Edits inside a plan (answers, card titles and details, adding, moving and deleting cards) are
// the author's words: each one is saved at once, keystroke by keystroke, so the file is never
// behind the screen. A refused save takes nothing back: the edit stays in the plan and on screen,
// pending in the store, whose next save (the autosave, the next keystroke, quitting) writes it;
// the application tells the author of the refused write once.

#include "models/story/StoryStructureCard.h"
#include "models/story/StoryStructureTemplate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class StoryStructurePlan;
namespace store {
class ModelContext;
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

    const std::optional<QString>& errorMessage() const { return m_error; }
    void clearError() { m_error.reset(); }

signals:
    // After a save of plans by anyone (this window, another one), and after an edit of the
    // document's plans whose save was refused (it stays in the plan) in any window.
    void changed();
    // A change was refused by the store and taken back.
    void failed(const QString& message);

private:
    bool report(bool saved);
    bool changeCards(StoryStructurePlan& plan, const std::function<bool(std::vector<StoryStructureCard>&)>& change);
    // Saves an edit made inside a plan; a refused save keeps it pending (see above).
    bool saveEdit();
    bool setCardText(StoryStructurePlan& plan, const QString& cardId, const std::function<void(StoryStructureCard&)>& change);

    store::ModelContext& m_context;
    QString m_documentId;
    std::optional<QString> m_error;
};

} // namespace mirefell
