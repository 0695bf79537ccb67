/*
 * Reads one document's structure plans from the store and writes changes back along two paths.
 * Changes to the plan list register the plans they touch with a StoreRollback, save through it and
 * hand the result to report(), which sets or clears the error. Edits inside a plan go through
 * saveEdit(), which saves the context directly and leaves a refused edit in place. Plan pointers
 * are fetched afresh by plans() on each call, and views refresh on changed(), which follows a save
 * or a refusal.
 */
#include "viewmodels/story/StoryStructurePlanning.h"

#include "models/story/StoryStructurePlan.h"
#include "models/story/StoryStructurePlanService.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcStructurePlanning, "mirefell.story.structure")

namespace mirefell {

namespace {

// Every live planning object: a refused save of an edit leaves it in the plan without a didSave,
// so the other windows on the same document (the plan list beside the planner) hear of it here.
std::vector<StoryStructurePlanning*>& livePlannings()
{
    static std::vector<StoryStructurePlanning*> all;
    return all;
}

} // namespace

StoryStructurePlanning::StoryStructurePlanning(store::ModelContext& context, QString documentId, QObject* parent)
    : QObject(parent), m_context(context), m_documentId(std::move(documentId))
{
    livePlannings().push_back(this);
    // Filters by record type only, so a saved plan of another document also emits changed() here.
    // Passing this as the receiver ends the connection together with the object.
    connect(&m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
        if (changes.contains(StoryStructurePlan::staticType().name()))
            emit changed();
    });
}

StoryStructurePlanning::~StoryStructurePlanning()
{
    // saveEdit() calls through the pointers in this list, so a destroyed object must not stay in
    // it.
    std::erase(livePlannings(), this);
}

bool StoryStructurePlanning::saveEdit()
{
    m_error.reset();
    if (auto saved = m_context.save(); !saved) {
        // Kept pending: the store's next save writes it, and the application reports the refusal.
        qCWarning(lcStructurePlanning).noquote() << "plan edit not saved yet:" << saved.error().description();
        // Walks a copy, since a slot on changed() may create another planning object and so
        // reallocate the live list. The loop reaches this object too, so its own view refreshes
        // the same way as the others.
        for (StoryStructurePlanning* planning : std::vector(livePlannings()))
            if (&planning->m_context == &m_context && planning->m_documentId == m_documentId)
                emit planning->changed();
    }
    // True even after a refused save: callers learn that the edit is in the plan, not that it is
    // on disk.
    return true;
}

std::vector<StoryStructurePlan*> StoryStructurePlanning::plans() const
{
    auto found = m_context.fetch<StoryStructurePlan>(
        [this](const StoryStructurePlan& p) { return p.documentId() == m_documentId; });
    // A failed fetch looks the same to callers as a document without plans.
    if (!found)
        return {};
    std::vector<StoryStructurePlan*> plans = std::move(*found);
    // Active plans come first whatever their date, and the newest leads within each group. Being
    // stable, the sort keeps plans with equal dates in fetch order. deletePlan() relies on this
    // order when it picks a successor.
    std::stable_sort(plans.begin(), plans.end(), [](const StoryStructurePlan* a, const StoryStructurePlan* b) {
        if (a->isActive() != b->isActive())
            return a->isActive();
        return a->updatedAt() > b->updatedAt();
    });
    return plans;
}

StoryStructurePlan* StoryStructurePlanning::activePlan() const
{
    for (StoryStructurePlan* plan : plans())
        if (plan->isActive())
            return plan;
    return nullptr;
}

StoryStructurePlan* StoryStructurePlanning::plan(const QString& planId) const
{
    for (StoryStructurePlan* plan : plans())
        if (plan->id() == planId)
            return plan;
    return nullptr;
}

int StoryStructurePlanning::completionPercent(const StoryStructurePlan& plan, const StoryStructureTemplate& storyTemplate)
{
    // Truncation keeps an unfinished plan from showing as complete: a fraction of 0.996 gives 99,
    // where rounding would give 100.
    return int(std::trunc(plan.completionFraction(storyTemplate) * 100.0));
}

bool StoryStructurePlanning::report(bool saved)
{
    // Success emits nothing here, because the didSave connection already announces the stored
    // change. On failure m_error is set before the signals, so a slot can read it, and changed()
    // makes views drop the values that were taken back.
    if (saved) {
        m_error.reset();
        return true;
    }
    m_error = tr("Couldn't save the story structure. The last change was undone.");
    emit failed(*m_error);
    emit changed();
    return false;
}

StoryStructurePlan* StoryStructurePlanning::createPlan(const StoryStructureTemplate& storyTemplate)
{
    // Fetched before the new plan exists, so the list holds just the plans to restore; the new one
    // is registered separately through inserted().
    const auto existing = plans();
    story::StoreRollback rollback(m_context);
    rollback.keepAll(existing);
    auto* plan = rollback.inserted(m_context.create<StoryStructurePlan>(m_documentId, storyTemplate, true));
    StoryStructurePlanService::activate(*plan, existing);
    return report(bool(rollback.save())) ? plan : nullptr;
}

bool StoryStructurePlanning::activate(StoryStructurePlan& plan)
{
    const auto all = plans();
    story::StoreRollback rollback(m_context);
    // Every plan is kept, not just the target, because activating one also makes the others
    // inactive.
    rollback.keepAll(all);
    StoryStructurePlanService::activate(plan, all);
    return report(bool(rollback.save()));
}

bool StoryStructurePlanning::rename(StoryStructurePlan& plan, const QString& title)
{
    story::StoreRollback rollback(m_context);
    rollback.keep(&plan);
    plan.renameTo(title);
    return report(bool(rollback.save()));
}

StoryStructurePlan* StoryStructurePlanning::duplicate(StoryStructurePlan& source)
{
    const auto storyTemplate = source.templateDefinition();
    // Returns before anything is touched: no error is set and no signal goes out.
    if (!storyTemplate)
        return nullptr;
    const auto existing = plans();
    story::StoreRollback rollback(m_context);
    rollback.keepAll(existing);
    // Filled and activated while still outside the store, so it is complete when inserted. The
    // move gives up ownership, hence the pointer returned from the insertion is used afterwards.
    auto copy = std::make_unique<StoryStructurePlan>(m_documentId, *storyTemplate, true);
    copy->customTitle = source.displayTitle() + QStringLiteral(" Copy");
    copy->templateSnapshotData = source.templateSnapshotData();
    copy->answersData = source.answersData();
    copy->cardsData = source.cardsData();
    StoryStructurePlanService::activate(*copy, existing);
    auto* plan = rollback.inserted(m_context.insert(std::move(copy)));
    return report(bool(rollback.save())) ? plan : nullptr;
}

bool StoryStructurePlanning::deletePlan(StoryStructurePlan& plan, StoryStructurePlan** nextPlan)
{
    std::vector<StoryStructurePlan*> remaining;
    for (StoryStructurePlan* p : plans())
        if (p->id() != plan.id())
            remaining.push_back(p);
    // Takes the first active plan among the others, else the front one, which is the most recently
    // updated. It stays null when the last plan is deleted.
    StoryStructurePlan* next = nullptr;
    for (StoryStructurePlan* p : remaining)
        if (!next && p->isActive())
            next = p;
    if (!next && !remaining.empty())
        next = remaining.front();

    story::StoreRollback rollback(m_context);
    rollback.keepAll(remaining);
    // Must run before the removal, while the plan's active flag can still be read. Deleting an
    // inactive plan leaves the others as they are.
    if (plan.isActive() && next)
        StoryStructurePlanService::activate(*next, remaining);
    const auto note = m_context.removeNoting(&plan);
    const bool saved = bool(rollback.save());
    // The rollback was given only the remaining plans, so the deleted one is brought back
    // separately from its note.
    if (!saved)
        m_context.undoRemoval(note);
    // After a refusal the plan still exists and remains the one to show.
    if (nextPlan)
        *nextPlan = saved ? next : &plan;
    return report(saved);
}

bool StoryStructurePlanning::setAnswer(StoryStructurePlan& plan, const QString& fieldId, const QString& answer)
{
    plan.setAnswer(answer, fieldId);
    return saveEdit();
}

bool StoryStructurePlanning::changeCards(StoryStructurePlan& plan,
                                         const std::function<bool(std::vector<StoryStructureCard>&)>& change)
{
    std::vector<StoryStructureCard> cards = plan.cards();
    // The callback works on a copy, so returning false leaves the plan unchanged and skips the
    // save.
    if (!change(cards))
        return false;
    plan.replaceCards(cards);
    return saveEdit();
}

bool StoryStructurePlanning::setCardText(StoryStructurePlan& plan, const QString& cardId,
                                         const std::function<void(StoryStructureCard&)>& change)
{
    std::vector<StoryStructureCard> cards = plan.cards();
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const auto& c) { return c.id == cardId; });
    if (card == cards.end())
        return false; // the card has gone (deleted in another window)
    change(*card);
    plan.replaceCards(cards);
    return saveEdit();
}

bool StoryStructurePlanning::setCardTitle(StoryStructurePlan& plan, const QString& cardId, const QString& title)
{
    return setCardText(plan, cardId, [&](StoryStructureCard& card) { card.title = title; });
}

bool StoryStructurePlanning::setCardDetail(StoryStructurePlan& plan, const QString& cardId, const QString& detail)
{
    return setCardText(plan, cardId, [&](StoryStructureCard& card) { card.detail = detail; });
}

bool StoryStructurePlanning::addCard(StoryStructurePlan& plan)
{
    return changeCards(plan, [](std::vector<StoryStructureCard>& cards) {
        StoryStructureCard card;
        card.id = Uuid::make();
        // With three cards present, the new one is titled "Card 4" and gets sortOrder 3, as titles
        // count from 1 and the order from 0.
        card.title = QStringLiteral("Card ") + QString::number(cards.size() + 1);
        card.detail = QString();
        card.sortOrder = qint64(cards.size());
        cards.push_back(card);
        return true;
    });
}

bool StoryStructurePlanning::moveCard(StoryStructurePlan& plan, int position, int offset)
{
    return changeCards(plan, [&](std::vector<StoryStructureCard>& cards) {
        const int target = position + offset;
        // Moving the first card up gives target -1, and moving the last of three down gives 3;
        // both are refused without a save.
        if (position < 0 || position >= int(cards.size()) || target < 0 || target >= int(cards.size()))
            return false;
        std::swap(cards[std::size_t(position)], cards[std::size_t(target)]);
        return true;
    });
}

bool StoryStructurePlanning::deleteCard(StoryStructurePlan& plan, const QString& cardId)
{
    return changeCards(plan, [&](std::vector<StoryStructureCard>& cards) {
        std::erase_if(cards, [&](const StoryStructureCard& c) { return c.id == cardId; });
        return true;
    });
}

} // namespace mirefell
