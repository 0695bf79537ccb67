// Structure plans of a document over a real store file: the list order and completion, the
// plan operations of the list and the planner (activation stamps only the plans whose flag
// changes), story cards, the launch coordinator's consume-once rule, and what a refused save
// leaves behind (a plan change is taken back and reported; an edit is kept for the next save).
#include "models/story/StoryStructurePlan.h"
#include "models/story/StoryStructureTemplateCatalog.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "viewmodels/story/StoryStructurePlannerLaunchCoordinator.h"
#include "viewmodels/story/StoryStructurePlanning.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace mirefell;

namespace story_structure_planning_tests {

// The document the fixture's planning object is bound to, and the default owner of every plan the
// helper below creates. A plan under another id serves as a foreign one that must stay out of the
// list.
const QString planDoc = QStringLiteral("DOC-1");

// Returns a copy, so a test may alter it without touching the catalog. The lookup result is
// dereferenced unchecked, so the id has to be one the catalog knows.
StoryStructureTemplate planTemplate(const char* id)
{
    return *StoryStructureTemplateCatalog::templateWithId(QString::fromLatin1(id));
}

// Each test gets its own temporary directory, store file, container and planning object, so
// nothing carries over between tests. Plans made with the helper and operations run through
// planning share the container's main context.
class Planning : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test starts with a null
        // container.
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(path());
        ASSERT_TRUE(container);
        planning = std::make_unique<StoryStructurePlanning>(context(), planDoc);
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString path() const { return root.filePath(QStringLiteral("store.sqlite")); }
    // Puts a plan straight into the context, past the planning object: no sibling is deactivated
    // and nothing is saved. A test that needs the plan in the file must save, or edit it through
    // planning.
    StoryStructurePlan* plan(const char* templateId, bool active, int hoursAgo, const QString& document = planDoc)
    {
        auto* p = context().create<StoryStructurePlan>(document, planTemplate(templateId), active);
        // Sets the age explicitly, so that the order by update time does not depend on how quickly
        // the plans were created.
        p->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
        return p;
    }
    // Reads the titles in list order, so one comparison checks both which plans are listed and
    // where they stand.
    QStringList order() const
    {
        QStringList ids;
        for (auto* p : planning->plans())
            ids << p->displayTitle();
        return ids;
    }

    // Members are destroyed in reverse order: planning goes before the container whose context it
    // uses, and the container before the directory that holds its file.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<StoryStructurePlanning> planning;
};

TEST_F(Planning, ListsTheDocumentsPlansActiveFirstThenNewest)
{
    // B is newer (1 hour) than A (24 hours), yet A leads because it is active; age only decides
    // between B and C. The plan of DOC-2 is both active and newest, so it would come first if the
    // list were not limited to its own document.
    plan("three-act-v1", false, 1)->customTitle = QStringLiteral("B");
    plan("three-act-v1", true, 24)->customTitle = QStringLiteral("A");
    plan("three-act-v1", false, 100)->customTitle = QStringLiteral("C");
    plan("three-act-v1", true, 0, QStringLiteral("DOC-2"))->customTitle = QStringLiteral("Other");
    ASSERT_TRUE(context().save());
    EXPECT_EQ(order(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(planning->activePlan()->displayTitle(), QStringLiteral("A"));
}

TEST_F(Planning, CompletionIsTruncatedToAWholePercentage)
{
    const auto threeAct = planTemplate("three-act-v1");
    const auto fields = threeAct.allFields();
    // The percentages below rest on eight fields, each worth 12.5 points. The fatal check also
    // guards the indexing into fields.
    ASSERT_EQ(fields.size(), 8u);
    StoryStructurePlan p(planDoc, threeAct, true);
    EXPECT_EQ(StoryStructurePlanning::completionPercent(p, threeAct), 0);
    p.setAnswer(QStringLiteral("A start"), fields[0].id);
    EXPECT_EQ(StoryStructurePlanning::completionPercent(p, threeAct), 12); // 12.5
    p.setAnswer(QStringLiteral("   "), fields[1].id);
    EXPECT_EQ(StoryStructurePlanning::completionPercent(p, threeAct), 12); // blank does not count
    // Two answered fields of eight give exactly 25, which also shows that the blank second answer
    // added nothing.
    p.setAnswer(QStringLiteral("A turn"), fields[2].id);
    EXPECT_EQ(StoryStructurePlanning::completionPercent(p, threeAct), 25);

    StoryStructureTemplate three = threeAct;
    // With three fields, two answers make 66.67 percent. Truncation gives 66 where rounding would
    // give 67.
    three.sections = {{QStringLiteral("s"), QStringLiteral("S"), QString(),
                       {{QStringLiteral("f1"), QStringLiteral("F1"), QString()},
                        {QStringLiteral("f2"), QStringLiteral("F2"), QString()},
                        {QStringLiteral("f3"), QStringLiteral("F3"), QString()}}}};
    StoryStructurePlan q(planDoc, three, true);
    q.setAnswer(QStringLiteral("x"), QStringLiteral("f1"));
    q.setAnswer(QStringLiteral("y"), QStringLiteral("f2"));
    EXPECT_EQ(StoryStructurePlanning::completionPercent(q, three), 66);

    // A card template is not measured by answered fields: it stands at 0 without cards and at 100
    // as soon as there is one, even a default-constructed card.
    const auto cardTemplate = planTemplate("index-cards-v1");
    StoryStructurePlan cards(planDoc, cardTemplate, true);
    EXPECT_EQ(StoryStructurePlanning::completionPercent(cards, cardTemplate), 0);
    cards.replaceCards({StoryStructureCard{}});
    EXPECT_EQ(StoryStructurePlanning::completionPercent(cards, cardTemplate), 100);
}

// "Make Active" and a new plan stamp every plan of the document, also an inactive sibling
// whose flag stays as it was; the store keeps the stamps.
TEST_F(Planning, ActivationStampsEveryPlanOfTheDocument)
{
    auto* a = plan("three-act-v1", true, 24);
    auto* b = plan("three-act-v1", false, 1);
    auto* c = plan("three-act-v1", false, 100);
    ASSERT_TRUE(context().save());
    // The stamps are copied by value before the activation, so they keep the old times while the
    // plans move on.
    const QDateTime cStamp = c->updatedAt();
    const QDateTime bStamp = b->updatedAt();
    ASSERT_TRUE(planning->activate(*c));
    EXPECT_TRUE(c->isActive());
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_GT(a->updatedAt(), cStamp);
    EXPECT_GT(c->updatedAt(), cStamp);
    // b was inactive before and after, so this comparison with its own earlier stamp is the one
    // that shows a stamp without a flag change.
    EXPECT_GT(b->updatedAt(), bStamp);
    // activate saves by itself; the caller has nothing left to write.
    EXPECT_FALSE(context().hasChanges());
    const QDateTime bActivated = b->updatedAt();
    QThread::msleep(2); // stamps count milliseconds
    StoryStructurePlan* fresh = planning->createPlan(planTemplate("simple-story-v1"));
    ASSERT_TRUE(fresh);
    // The comparison is strict, which is why the pause is needed: two operations within the same
    // millisecond would leave equal stamps.
    EXPECT_GT(b->updatedAt(), bActivated);
    EXPECT_EQ(planning->activePlan(), fresh);
    EXPECT_EQ(planning->plans().size(), 4u);
}

TEST_F(Planning, DuplicateRenameAndDeleteFollowThePlanRules)
{
    auto* a = plan("three-act-v1", true, 2);
    auto* b = plan("three-act-v1", false, 1);
    a->customTitle = QStringLiteral("Draft A");
    a->setAnswer(QStringLiteral("Opening"), planTemplate("three-act-v1").allFields()[0].id);
    ASSERT_TRUE(context().save());

    StoryStructurePlan* copy = planning->duplicate(*a);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->displayTitle(), QStringLiteral("Draft A Copy"));
    EXPECT_EQ(copy->answersData(), a->answersData());
    // The copy becomes the active plan, so it heads the list and the source loses its flag.
    EXPECT_EQ(planning->plans().front(), copy);
    EXPECT_FALSE(a->isActive());
    // The suffix is added to the title as displayed, without numbering or a check for an existing
    // suffix.
    StoryStructurePlan* copyOfCopy = planning->duplicate(*copy);
    ASSERT_TRUE(copyOfCopy);
    EXPECT_EQ(copyOfCopy->displayTitle(), QStringLiteral("Draft A Copy Copy"));
    // b has no custom title, so its copy is named after the template title it displays.
    EXPECT_EQ(planning->duplicate(*b)->displayTitle(), QStringLiteral("Three Act Copy"));

    // The new name is trimmed first. What remains equals the template's title, so no custom title
    // is stored and the plan falls back to the template's.
    ASSERT_TRUE(planning->rename(*a, QStringLiteral("  Three Act ")));
    EXPECT_EQ(a->customTitle(), std::nullopt);
    ASSERT_TRUE(planning->rename(*a, QStringLiteral(" Second try ")));
    EXPECT_EQ(a->displayTitle(), QStringLiteral("Second try"));

    // Deleting the active plan hands the flag to the most recently updated other plan.
    StoryStructurePlan* active = planning->activePlan();
    StoryStructurePlan* next = nullptr;
    // The successor comes back through the second argument. The pointer to the deleted plan is not
    // used after this call.
    ASSERT_TRUE(planning->deletePlan(*active, &next));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isActive());
    EXPECT_EQ(planning->plans().front(), next);
    // Two original plans and three copies, less the deleted one, leave four.
    EXPECT_EQ(planning->plans().size(), 4u);
    // A second container on the same file sees only what was written there, not objects held in
    // the first context.
    auto reopened = test::openModelStore(path());
    EXPECT_EQ(test::fetchAll<StoryStructurePlan>(reopened->mainContext()).size(), 4u);
}

TEST_F(Planning, CardsAreAddedMovedAndDeletedWithTheirOrderRewritten)
{
    auto* p = plan("index-cards-v1", true, 0);
    ASSERT_TRUE(context().save());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(planning->addCard(*p));
    // Joins each title with its stored sortOrder, so a card that moved but kept its old number
    // shows up. The lambda reads the plan anew on each call.
    auto titles = [&] {
        QStringList out;
        for (const auto& c : p->cards())
            out << c.title + u'@' + QString::number(c.sortOrder);
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"Card 1@0", "Card 2@1", "Card 3@2"}));
    ASSERT_TRUE(planning->moveCard(*p, 1, -1));
    EXPECT_EQ(titles(), (QStringList{"Card 2@0", "Card 1@1", "Card 3@2"}));
    // A move past either end is refused with false: index 0 cannot go up, and index 2, the last of
    // three, cannot go down.
    EXPECT_FALSE(planning->moveCard(*p, 0, -1));
    EXPECT_FALSE(planning->moveCard(*p, 2, +1));
    // This restores the order 1, 2, 3, so the card deleted next, at index 1, is Card 2. Card 3
    // then drops from sortOrder 2 to 1. The added card is named from the count, 2 + 1, which
    // yields a second "Card 3": titles need not be unique, and cards are addressed by id.
    ASSERT_TRUE(planning->moveCard(*p, 0, +1));
    ASSERT_TRUE(planning->deleteCard(*p, p->cards()[1].id));
    ASSERT_TRUE(planning->addCard(*p));
    EXPECT_EQ(titles(), (QStringList{"Card 1@0", "Card 3@1", "Card 3@2"}));
    const QString id = p->cards()[0].id;
    ASSERT_TRUE(planning->setCardTitle(*p, id, QStringLiteral("Storm")));
    ASSERT_TRUE(planning->setCardDetail(*p, id, QStringLiteral("The pier breaks")));
    // An id that matches no card changes nothing and returns false.
    EXPECT_FALSE(planning->setCardTitle(*p, QStringLiteral("gone"), QStringLiteral("x")));
    auto reopened = test::openModelStore(path());
    const auto stored = test::fetchAll<StoryStructurePlan>(reopened->mainContext());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->cards()[0].title, QStringLiteral("Storm"));
    EXPECT_EQ(stored[0]->cards()[0].detail, QStringLiteral("The pier breaks"));
}

// Every keystroke is written at once. A refused write takes nothing back: the words stay in the
// plan, pending, and the store's next save writes them.
TEST_F(Planning, EditsAreWrittenAtOnceAndARefusedWriteKeepsThem)
{
    auto* p = plan("three-act-v1", true, 0);
    // The plan was not saved beforehand; writes made through planning bring it into the file along
    // with its card.
    ASSERT_TRUE(planning->addCard(*p));
    const QString field = planTemplate("three-act-v1").allFields()[0].id;
    const QString card = p->cards()[0].id;
    // It shares the context and the document but is a separate object, so its signal shows that
    // edits made through one planning object reach the others.
    StoryStructurePlanning beside(context(), planDoc); // the plan list of the same document
    QSignalSpy besideChanged(&beside, &StoryStructurePlanning::changed);
    context().setAutosaveInterval(0);
    // Reads the file through a fresh container and joins answer, first card's title, its detail
    // and the card count. Any number of plans other than one yields a text with that number
    // instead of indexing into the list.
    const auto stored = [&] {
        auto reopened = test::openModelStore(path());
        const auto plans = test::fetchAll<StoryStructurePlan>(reopened->mainContext());
        return plans.size() == 1 ? plans[0]->answer(field) + u'|' + plans[0]->cards()[0].title + u'|'
                                       + plans[0]->cards()[0].detail + u'|' + QString::number(plans[0]->cards().size())
                                 : QStringLiteral("plans: %1").arg(plans.size());
    };

    ASSERT_TRUE(planning->setAnswer(*p, field, QStringLiteral("A storm")));
    ASSERT_TRUE(planning->setCardTitle(*p, card, QStringLiteral("Pier")));
    EXPECT_EQ(besideChanged.count(), 2);
    // The gap between the two bars is the detail, still empty.
    EXPECT_EQ(stored(), QStringLiteral("A storm|Pier||1"));

    // The trigger makes SQLite abort each update of a plan row. It is installed only now because
    // the writes above had to succeed.
    ASSERT_TRUE(test::execOnStoreFile(path(), "CREATE TRIGGER refusePlan BEFORE UPDATE ON StoryStructurePlan BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    QSignalSpy failed(planning.get(), &StoryStructurePlanning::failed);
    besideChanged.clear();
    // True means that the edit was taken into the plan, not that it reached the file.
    EXPECT_TRUE(planning->setAnswer(*p, field, QStringLiteral("A storm at dawn")));
    EXPECT_TRUE(planning->setCardDetail(*p, card, QStringLiteral("It breaks")));
    EXPECT_TRUE(planning->addCard(*p));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(planning->errorMessage());
    EXPECT_EQ(besideChanged.count(), 3); // the list beside still shows what was typed
    EXPECT_EQ(p->answer(field), QStringLiteral("A storm at dawn"));
    EXPECT_EQ(p->cards()[0].detail, QStringLiteral("It breaks"));
    EXPECT_EQ(p->cards().size(), 2u);
    // The edits remain pending in the context while the file still holds the state from before the
    // trigger.
    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(stored(), QStringLiteral("A storm|Pier||1"));

    ASSERT_TRUE(test::execOnStoreFile(path(), "DROP TRIGGER refusePlan;"));
    // One title edit now carries all that was pending: the answer, the detail and the second card
    // arrive together with "Pier!".
    ASSERT_TRUE(planning->setCardTitle(*p, card, QStringLiteral("Pier!")));
    EXPECT_EQ(stored(), QStringLiteral("A storm at dawn|Pier!|It breaks|2"));
}

TEST_F(Planning, RefusedSavesAreTakenBackAndReported)
{
    auto* a = plan("three-act-v1", true, 2);
    auto* b = plan("three-act-v1", false, 1);
    ASSERT_TRUE(context().save());
    const QDateTime aStamp = a->updatedAt();
    // Updates, inserts and deletes are all refused, so each operation below fails whichever kind
    // of write it needs. The two plans had to be saved first, since their own inserts would be
    // refused too.
    ASSERT_TRUE(test::execOnStoreFile(path(),
                                      "CREATE TRIGGER refusePlan BEFORE UPDATE ON StoryStructurePlan BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
                                      "CREATE TRIGGER refuseNewPlan BEFORE INSERT ON StoryStructurePlan BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
                                      "CREATE TRIGGER refuseGone BEFORE DELETE ON StoryStructurePlan BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    QSignalSpy failed(planning.get(), &StoryStructurePlanning::failed);
    // The five operations share one context, so each must undo its changes before the next begins;
    // leftovers would show in the checks at the end. Each reports its failure once.
    EXPECT_FALSE(planning->activate(*b));
    EXPECT_FALSE(planning->rename(*a, QStringLiteral("New name")));
    EXPECT_FALSE(planning->createPlan(planTemplate("simple-story-v1")));
    EXPECT_FALSE(planning->duplicate(*a));
    EXPECT_FALSE(planning->deletePlan(*a));
    EXPECT_EQ(failed.count(), 5);
    EXPECT_TRUE(planning->errorMessage());
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(a->displayTitle(), QStringLiteral("Three Act"));
    // Undoing covers the stamp as well as the flag and the title; otherwise a refused change could
    // still reorder the list.
    EXPECT_EQ(a->updatedAt(), aStamp);
    EXPECT_FALSE(a->isDeleted());
    // The created plan and the duplicate are gone from the list, and the plan whose deletion was
    // refused is back in it.
    EXPECT_EQ(planning->plans().size(), 2u);
    EXPECT_FALSE(context().hasChanges());
}

TEST(PlannerLaunchCoordinator, EachRequestIsTakenUpOnceByItsOwnDocument)
{
    StoryStructurePlannerLaunchCoordinator coordinator;
    QSignalSpy pickerChanges(&coordinator, &StoryStructurePlannerLaunchCoordinator::templatePickerDocumentIDsChanged);
    coordinator.requestTemplatePicker(QStringLiteral("A"));
    // A repeated request for the same document changes nothing, so the signal fires once for the
    // two calls.
    coordinator.requestTemplatePicker(QStringLiteral("A"));
    EXPECT_EQ(pickerChanges.count(), 1);
    // Asking for B neither succeeds nor uses up the request waiting for A.
    EXPECT_FALSE(coordinator.consumeTemplatePickerRequest(QStringLiteral("B")));
    EXPECT_TRUE(coordinator.consumeTemplatePickerRequest(QStringLiteral("A")));
    EXPECT_FALSE(coordinator.consumeTemplatePickerRequest(QStringLiteral("A")));

    coordinator.requestOpen(QStringLiteral("P1"), QStringLiteral("A"));
    // One plan is kept per document: P2 replaces P1, while the request for B stands beside it.
    coordinator.requestOpen(QStringLiteral("P2"), QStringLiteral("A"));
    coordinator.requestOpen(QStringLiteral("Q1"), QStringLiteral("B"));
    EXPECT_EQ(coordinator.consumeSelectedPlanRequest(QStringLiteral("A")), QStringLiteral("P2"));
    EXPECT_EQ(coordinator.consumeSelectedPlanRequest(QStringLiteral("A")), std::nullopt);
    EXPECT_EQ(coordinator.consumeSelectedPlanRequest(QStringLiteral("C")), std::nullopt);
    // Only B's entry is left: taking A's request removed it, and asking for C added none.
    EXPECT_EQ(coordinator.selectedPlanIDs().size(), 1u);
    EXPECT_EQ(coordinator.consumeSelectedPlanRequest(QStringLiteral("B")), QStringLiteral("Q1"));
}

} // namespace story_structure_planning_tests

using namespace story_structure_planning_tests;
