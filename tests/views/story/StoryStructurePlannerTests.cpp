// The planner of one document over a real store file, driven with mouse and key events: launch
// requests taken up once, story cards added, moved, edited and deleted, the plan menu, deleting
// down to the picker, a plan whose template is gone, and a worksheet export that fails.
#include "models/story/StoryStructurePlan.h"
#include "models/story/StoryStructureTemplateCatalog.h"
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "support/AppearanceShots.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryStructurePlannerLaunchCoordinator.h"
#include "views/components/RelativeTime.h"
#include "views/story/StoryMemorySection.h"
#include "views/story/StoryStructurePlannerView.h"
#include "views/story/StoryStructureSection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;
using Screen = StoryStructurePlannerView::Screen;

namespace story_structure_planner_tests {

// The document whose plans the planner shows; every plan made by the fixture belongs to it.
const QString plannerDoc = QStringLiteral("DOC-PLAN");

// Lets the planner come to rest after an action. Handling one event can post another, and a widget
// deleted later can cause new layout work, so both steps are repeated three times. Deferred
// deletions are sent explicitly because processEvents() leaves them waiting here.
void plannerSettle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Clicks the middle of a widget as a user could: it must exist, be visible and be enabled. A
// failed ASSERT leaves only this helper, without a click, and the calling test goes on with the
// failure recorded.
void plannerClick(QWidget* widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    plannerSettle();
}

// Holds a store file, its context and one planner window for each test. The helpers make plans of
// a chosen age, open the window, and work its menu through real mouse events.
class PlannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
    }
    void TearDown() override
    {
        // A dialog still open from the test is rejected first, while the planner behind it exists.
        // The planner then goes before the store, and the last settling runs its deferred
        // deletions while the context they may touch is still alive.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QDialog*>(w); box && box->isVisible())
                box->reject();
        planner.reset();
        plannerSettle();
    }
    store::ModelContext& context() { return container->mainContext(); }
    // The template id must be one the catalog knows, since the lookup is dereferenced unchecked.
    // The plan is not saved here; tests call save() once all their records stand.
    StoryStructurePlan* plan(const char* templateId, bool active, int hoursAgo, const QString& title)
    {
        auto* p = context().create<StoryStructurePlan>(plannerDoc, *StoryStructureTemplateCatalog::templateWithId(QString::fromLatin1(templateId)), active);
        p->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo);
        p->customTitle = title;
        return p;
    }
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a reference. A second call replaces the earlier planner.
    StoryStructurePlannerView& open()
    {
        planner = std::make_unique<StoryStructurePlannerView>(context(), plannerDoc);
        planner->resize(760, 620);
        planner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(planner.get()));
        plannerSettle();
        return *planner;
    }
    QStringList plansMenu()
    {
        QStringList items;
        // The timer is set before the click because the click may not return while the menu is
        // open; the timer then fires inside the menu's own event loop. It reads the entries, with
        // "|" for a separator, and closes the menu without choosing anything.
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    items << (a->isSeparator() ? QStringLiteral("|") : a->text());
                menu->close();
            }
        });
        QTest::mouseClick(planner->plansButton(), Qt::LeftButton);
        // Covers a menu that opens without blocking: the click returns at once, and the wait keeps
        // the captured list alive until the timer has filled it.
        EXPECT_TRUE(test::pumpUntil([&] { return !items.isEmpty(); }, 2000));
        plannerSettle();
        return items;
    }
    void choosePlanMenu(const QString& item)
    {
        bool chosen = false;
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* a : menu->actions())
                    if (a->text() == item) {
                        // The click goes to the menu at the place where the entry is drawn, so the
                        // entry is chosen as by a user and not triggered in code. Returning at
                        // once matters, as the choice may close the menu and change the actions
                        // being looped over.
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        chosen = true;
                        return;
                    }
        });
        QTest::mouseClick(planner->plansButton(), Qt::LeftButton);
        EXPECT_TRUE(test::pumpUntil([&] { return chosen; }, 2000));
        plannerSettle();
        EXPECT_TRUE(chosen) << item.toStdString();
    }
    // Joins each title with its stored sort number, as in "Card 1@0", so one comparison checks
    // both the order of the list and that the numbers run without gaps.
    QStringList cardTitles()
    {
        QStringList out;
        for (const auto& c : planner->selectedPlan()->cards())
            out << c.title + u'@' + QString::number(c.sortOrder);
        return out;
    }

    // The order of these members matters: they are destroyed from last to first, the planner
    // before the store it reads and the store before its folder.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<StoryStructurePlannerView> planner;
};

TEST_F(PlannerTest, LaunchRequestsAreTakenUpOnceAndAPlanRequestWins)
{
    // A is active but a day old, B is the newest and C the oldest, so an order by date alone would
    // put B first.
    plan("three-act-v1", true, 24, QStringLiteral("A"));
    auto* b = plan("three-act-v1", false, 1, QStringLiteral("B"));
    plan("three-act-v1", false, 100, QStringLiteral("C"));
    ASSERT_TRUE(context().save());
    // The coordinator is one object for the whole process, so requests left in it would reach
    // later tests. This test uses up each one it makes.
    auto& coordinator = StoryStructurePlannerLaunchCoordinator::shared();
    coordinator.requestTemplatePicker(plannerDoc);
    // The same document now has both a picker request and a plan request. Opening must follow the
    // plan request and still clear the other, or the picker would come up the next time.
    coordinator.requestOpen(b->id(), plannerDoc);
    coordinator.requestTemplatePicker(QStringLiteral("OTHER"));
    open();
    EXPECT_EQ(planner->screen(), Screen::planEditor);
    EXPECT_EQ(planner->selectedPlanID(), b->id());
    EXPECT_FALSE(coordinator.templatePickerDocumentIDs().contains(plannerDoc));
    // The plan request is spent by opening, so opening the document again would not jump to B once
    // more.
    EXPECT_TRUE(coordinator.selectedPlanIDs().empty());
    EXPECT_TRUE(coordinator.consumeTemplatePickerRequest(QStringLiteral("OTHER"))); // left for its own planner

    // The sections are chosen with the keyboard in the sidebar.
    ASSERT_GT(planner->sectionList()->count(), 1);
    planner->sectionList()->setFocus();
    QTest::keyClick(planner->sectionList(), Qt::Key_Down);
    plannerSettle();
    EXPECT_EQ(planner->shownSectionTitle(), planner->sectionList()->item(1)->text());

    // The menu lists the plans active first, then newest; the mark follows the flag.
    EXPECT_EQ(plansMenu(), (QStringList{"A", "B", "C", "|", "New Plan", "Delete Plan"}));

    // A request while open: the picker comes up; a plan id of no plan leaves the active one.
    coordinator.requestTemplatePicker(plannerDoc);
    plannerSettle();
    EXPECT_EQ(planner->screen(), Screen::templatePicker);
    EXPECT_EQ(planner->navigationTitle(), QStringLiteral("Choose a Structure"));
    // B was the plan on show before the picker, yet an id that matches nothing leads to the active
    // plan A, not back to B.
    coordinator.requestOpen(QStringLiteral("no-such-plan"), plannerDoc);
    plannerSettle();
    EXPECT_EQ(planner->screen(), Screen::planEditor);
    EXPECT_EQ(planner->selectedPlan()->displayTitle(), QStringLiteral("A"));
}

TEST_F(PlannerTest, CardsAreAddedMovedEditedAndDeletedWithTheMouse)
{
    plan("index-cards-v1", true, 0, QStringLiteral("Sea draft"));
    ASSERT_TRUE(context().save());
    open();
    ASSERT_EQ(planner->screen(), Screen::planEditor);
    // The sidebar's group is headed by the plan's title as the author wrote it.
    auto* heading = planner->findChild<QLabel*>(QStringLiteral("planHeading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QStringLiteral("Sea draft"));
    EXPECT_EQ(planner->completionLine()->text(), QStringLiteral("0% complete"));
    plannerClick(planner->addCardButton());
    // A plan of index cards counts as complete as soon as it has a card, even one with nothing
    // written in it.
    EXPECT_EQ(planner->completionLine()->text(), QStringLiteral("100% complete"));
    QString first = planner->shownCardIds().front();
    // A single card is both first and last, so neither direction is open to it.
    EXPECT_FALSE(planner->cardButton(first, QStringLiteral("moveUp"))->isEnabled());
    EXPECT_FALSE(planner->cardButton(first, QStringLiteral("moveDown"))->isEnabled());
    plannerClick(planner->addCardButton());
    plannerClick(planner->addCardButton());
    EXPECT_EQ(cardTitles(), (QStringList{"Card 1@0", "Card 2@1", "Card 3@2"}));

    // The id is kept because positions change with each move while ids do not: the same card is
    // moved up to place 0 and then back down to place 1.
    const QString second = planner->shownCardIds()[1];
    plannerClick(planner->cardButton(second, QStringLiteral("moveUp")));
    EXPECT_EQ(cardTitles(), (QStringList{"Card 2@0", "Card 1@1", "Card 3@2"}));
    plannerClick(planner->cardButton(second, QStringLiteral("moveDown")));
    // After the move back, place 1 holds Card 2 again, so that is the one deleted. Two cards
    // remain, and the next is named by the new count, 2 + 1 = 3, so two cards now share the title
    // "Card 3". Titles are therefore no key to a card; the sort numbers are closed up to 0, 1 and
    // 2.
    plannerClick(planner->cardButton(planner->shownCardIds()[1], QStringLiteral("delete")));
    plannerClick(planner->addCardButton());
    EXPECT_EQ(cardTitles(), (QStringList{"Card 1@0", "Card 3@1", "Card 3@2"}));

    // The front card is looked up again, as the earlier id was taken before the moves and the
    // deletion.
    first = planner->shownCardIds().front();
    QLineEdit* title = planner->cardTitleField(first);
    title->setFocus();
    // Selecting all first makes the typed word replace the old title instead of being added to it.
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(title, QStringLiteral("Storm"));
    QPlainTextEdit* detail = planner->cardDetailEditor(first);
    detail->setFocus();
    QTest::keyClicks(detail, QStringLiteral("The pier breaks"));
    // Nothing was confirmed and no focus change was needed for the title: what is typed goes into
    // the plan's card directly.
    EXPECT_EQ(planner->selectedPlan()->cards()[0].title, QStringLiteral("Storm"));
    EXPECT_EQ(planner->selectedPlan()->cards()[0].detail, QStringLiteral("The pier breaks"));
    EXPECT_TRUE(planner->cardDetailEditor(first)->hasFocus()); // typing never rebuilds the editor under the caret

}

TEST_F(PlannerTest, DeletingDownToNothingShowsThePickerAndAMissingTemplateShowsThePlaceholder)
{
    auto* gone = plan("three-act-v1", true, 0, QStringLiteral("Lost"));
    // A plan carries its own copy of the template, so both ways to find one have to fail: the copy
    // is cut-off JSON, and the id names no template in the catalog.
    gone->templateSnapshotData = QByteArray("{");
    gone->templateID = QStringLiteral("retired-v1");
    ASSERT_TRUE(context().save());
    open();
    EXPECT_EQ(planner->screen(), Screen::templateUnavailable);
    // The menu has to stay within reach in this state, since deleting the plan starts from it.
    EXPECT_TRUE(planner->plansButton()->isVisible());

    choosePlanMenu(QStringLiteral("Delete Plan"));
    QMessageBox* confirm = planner->deleteConfirmation();
    ASSERT_TRUE(confirm);
    // The button names the plan "Three Act", neither by its custom title "Lost" nor by the id that
    // was changed above, so the name must not depend on finding the template.
    EXPECT_EQ(confirm->findChild<QPushButton*>(QStringLiteral("deleteButton"))->text(), QStringLiteral("Delete Three Act"));
    plannerClick(confirm->findChild<QPushButton*>(QStringLiteral("deleteButton")));
    EXPECT_EQ(planner->screen(), Screen::templatePicker);
    // With no plan left there is nothing selected and nothing for the menu to list, so its button
    // goes as well.
    EXPECT_FALSE(planner->selectedPlanID());
    EXPECT_FALSE(planner->plansButton()->isVisible());

    // A new plan from the picker opens at its first section.
    plannerClick(planner->templateCard(QStringLiteral("simple-story-v1")));
    ASSERT_EQ(planner->screen(), Screen::planEditor);
    EXPECT_EQ(planner->shownSectionTitle(), planner->selectedPlan()->templateDefinition()->sections.front().title);
    EXPECT_TRUE(planner->learnButton());
}

// Each keystroke is in the file at once; a refused write keeps what was typed on screen and in
// the plan, without a message of the planner's own, and the next write that goes through stores it.
TEST_F(PlannerTest, TypingIsWrittenAtOnceAndARefusedWriteKeepsTheWords)
{
    auto* p = plan("three-act-v1", true, 0, QStringLiteral("Draft"));
    ASSERT_TRUE(context().save());
    const auto fields = p->templateDefinition()->allFields();
    const QString file = root.filePath(QStringLiteral("store.sqlite"));
    // Opens the file a second time through a container of its own, so the answer comes from what
    // is stored and not from the planner's memory. The text is returned by value and outlives that
    // container; at(0) relies on the test having made just one plan.
    const auto storedAnswer = [&] {
        auto reopened = test::openModelStore(file);
        return test::fetchAll<StoryStructurePlan>(reopened->mainContext()).at(0)->answer(fields[0].id);
    };
    open();
    QPlainTextEdit* answer = planner->answerEditor(fields[0].id);
    ASSERT_TRUE(answer);
    answer->setFocus();
    QTest::keyClicks(answer, QStringLiteral("A storm"));
    EXPECT_EQ(planner->completionLine()->text(), QStringLiteral("12% complete"));
    // No save is called by the test: the keystrokes alone must have written the answer.
    EXPECT_EQ(storedAnswer(), QStringLiteral("A storm"));

    // The trigger makes SQLite abort each update of a plan, while reading still works. That gives
    // a write that fails for certain, without filling a disk or changing file rights.
    ASSERT_TRUE(test::execOnStoreFile(file, "CREATE TRIGGER refusePlan BEFORE UPDATE ON StoryStructurePlan BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    // Moves the caret to the end of the text, so the next words are added after "A storm".
    QTest::keyClick(answer, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(answer, QStringLiteral(" at dawn"));
    plannerSettle();
    EXPECT_EQ(answer->toPlainText(), QStringLiteral("A storm at dawn"));
    EXPECT_EQ(p->answer(fields[0].id), QStringLiteral("A storm at dawn"));
    // isHidden() asks whether the label itself was hidden, which holds no matter what state its
    // parents are in.
    EXPECT_TRUE(planner->findChild<ThemeLabel*>(QStringLiteral("plannerError"))->isHidden());
    // The refused change stays pending in the context; this is what lets the next write carry it
    // along. The file meanwhile keeps the last text that went through.
    EXPECT_TRUE(context().hasChanges());
    EXPECT_EQ(storedAnswer(), QStringLiteral("A storm"));

    ASSERT_TRUE(test::execOnStoreFile(file, "DROP TRIGGER refusePlan;"));
    // One more character is enough to store the whole text, including the words refused before,
    // and not just the full stop.
    QTest::keyClicks(answer, QStringLiteral("."));
    EXPECT_EQ(storedAnswer(), QStringLiteral("A storm at dawn."));
}

// A row's update time reads on while the list stays open, the clock set to the next moment a
// reading changes; hidden, nothing ticks.
TEST_F(PlannerTest, ThePlanListsUpdateTimesReadOnWhileItIsShown)
{
    // One fixed moment serves all the cases, so the time the loop takes cannot shift the results.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    constexpr qint64 s = 1000, day = 86400 * s;
    // Each case pairs an age with the wait until its wording changes. At 90 seconds the reading
    // counts minutes, and the next full one, 120, is 30 seconds off. An hour short of seven days
    // waits that hour, and 29 days waits one day more. A time 5 seconds ahead of now waits 60
    // seconds.
    const struct {
        qint64 elapsed, until;
    } cases[] = {{12 * s, 1 * s}, {90 * s, 30 * s}, {7 * day - 3600 * s, 3600 * s}, {29 * day, 1 * day}, {-5 * s, 60 * s}};
    for (const auto& c : cases)
        EXPECT_EQ(untilRelativeTimeChanges(now.addMSecs(-c.elapsed), now), c.until) << c.elapsed;

    auto* p = plan("three-act-v1", true, 0, QStringLiteral("Draft"));
    // At 58 seconds old the row still counts seconds and turns to a minute about two seconds
    // later, well within the five seconds waited for below.
    p->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-58);
    ASSERT_TRUE(context().save());
    StoryStructureSection section(context(), plannerDoc);
    section.resize(760, 360);
    // Building the section does not start the clock; being shown does.
    EXPECT_FALSE(section.relativeTimeClock().isActive());
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    EXPECT_TRUE(section.relativeTimeClock().isActive());
    // The row is a filled box without an edge: its top line is the colour inside it.
    auto* row = section.findChild<QWidget*>(QStringLiteral("planRow:") + p->id());
    ASSERT_TRUE(row);
    const QImage rowImage = row->grab().toImage();
    // A border would give the first line another colour than the line four pixels further in.
    EXPECT_EQ(rowImage.pixelColor(rowImage.width() / 2, 0), rowImage.pixelColor(rowImage.width() / 2, 4));
    EXPECT_TRUE(section.rowTexts(p->id()).back().endsWith(QStringLiteral("seconds ago")));
    ASSERT_TRUE(test::pumpUntil([&] { return section.rowTexts(p->id()).back() == QStringLiteral("Updated 1 minute ago"); }, 5000))
        << section.rowTexts(p->id()).back().toStdString();
    EXPECT_TRUE(section.relativeTimeClock().isActive());
    // Once the row reads one minute, the next change is almost 60 seconds away. The clock must be
    // set for that moment and not tick each second; the bound leaves ten seconds for slow runs.
    EXPECT_GT(section.relativeTimeClock().interval(), 50'000);
    section.hide();
    EXPECT_FALSE(section.relativeTimeClock().isActive());
}

TEST_F(PlannerTest, AFailedWorksheetExportShowsItsReasonAndReenablesTheButton)
{
    plan("three-act-v1", true, 0, QStringLiteral("Draft"));
    ASSERT_TRUE(context().save());
    open();
    // A copy of the template is taken, so the export does not lean on the plan's own object.
    const auto storyTemplate = *planner->selectedPlan()->templateDefinition();
    // The spy is attached before the export starts, so the signal cannot be missed however soon it
    // comes.
    QSignalSpy finished(planner.get(), &StoryStructurePlannerView::exportFinished);
    planner->exportWorksheet(storyTemplate, root.path()); // a folder: refused
    // Read straight after the call, with no events handled in between: the button must already be
    // disabled, which keeps a second export from starting during the first.
    EXPECT_EQ(planner->worksheetButton()->text(), QStringLiteral("Preparing…"));
    EXPECT_FALSE(planner->worksheetButton()->isEnabled());
    // The result arrives through the event loop, which wait() runs for up to 15 seconds.
    ASSERT_TRUE(finished.wait(15000));
    plannerSettle();
    ASSERT_TRUE(planner->exportAlert());
    EXPECT_EQ(planner->exportAlert()->windowTitle(), QStringLiteral("Worksheet Export"));
    EXPECT_EQ(planner->exportAlert()->text(), QStringLiteral("The selected export destination is a folder."));
    // The button must come back after a failure too, or the worksheet could not be tried again
    // from this window.
    EXPECT_TRUE(planner->worksheetButton()->isEnabled());
    EXPECT_EQ(planner->worksheetButton()->text(), QStringLiteral("Print Empty Worksheet"));
}

// The screens in both appearances; a screen built light and switched to dark while shown looks
// like one built dark. MIREFELL_SHOTS names a folder to keep the pictures in.
TEST_F(PlannerTest, TheScreensFollowTheAppearance)
{
    const QString saga = QStringLiteral("SERIES-SHOT");
    auto* pinned = context().create<StoryMemoryEntry>(StoryMemoryScope::manuscript, plannerDoc, std::nullopt, StoryMemoryCategory::canon,
                                                      QStringLiteral("The lighthouse"), QStringLiteral("The lamp has been dark for ten years; the keeper's daughter still climbs it."));
    pinned->isPinned = true;
    // A series entry carries the series id and no document id, the reverse of the manuscript
    // entries. The manuscript panel below is given both ids, the series panel only the series.
    context().create<StoryMemoryEntry>(StoryMemoryScope::series, std::nullopt, saga, StoryMemoryCategory::constraint,
                                       QStringLiteral("No magic at sea"), QStringLiteral("Spells fail beyond sight of land, in every book."));
    context().create<StoryMemoryEntry>(StoryMemoryScope::manuscript, plannerDoc, std::nullopt, StoryMemoryCategory::openQuestion,
                                       QStringLiteral("Who rang the bell?"), QStringLiteral("Chapter 4 leaves the bell-ringer unnamed."));
    context().create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, plannerDoc, std::nullopt, StoryMemoryCategory::canon,
                                            QStringLiteral("Ferry schedule"), QStringLiteral("The ferry leaves at dawn and returns at dusk."),
                                            QStringLiteral("Mentioned in chapters 2 and 7."));
    auto* p = plan("three-act-v1", true, 2, QStringLiteral("Storm draft"));
    const auto fields = p->templateDefinition()->allFields();
    // Two fields are answered and the rest left empty, so the planner is pictured partly filled
    // in.
    p->setAnswer(QStringLiteral("A storm closes the harbour."), fields[0].id);
    p->setAnswer(QStringLiteral("Mara must cross anyway."), fields[1].id);
    // An empty custom title puts an untitled plan into the list next to the titled one.
    plan("index-cards-v1", false, 30, QString());
    ASSERT_TRUE(context().save());

    // Empty when the variable is not set; the screens are then still built and compared, but no
    // picture is written.
    const QString folder = qEnvironmentVariable("MIREFELL_SHOTS");
    // The function is a factory, so each appearance can have a widget built afresh as well as one
    // that is switched while shown.
    const auto memory = test::shootInAppearances(
        [&] {
            return new StoryMemorySection(context(), StoryMemorySectionState::Configuration::manuscript(plannerDoc, saga));
        },
        QSize(760, 820));
    // The pictures must be equal, not merely close: a colour fixed at construction and not
    // refreshed on the switch would show up here.
    EXPECT_EQ(memory.switched, memory.dark);
    const auto seriesMemory = test::shootInAppearances(
        [&] { return new StoryMemorySection(context(), StoryMemorySectionState::Configuration::series(saga)); }, QSize(760, 360));
    // The editor is only drawn and nothing is submitted, so an empty callback will do.
    const auto editor = test::shootInAppearances(
        [&] {
            return new StoryMemoryEditorSheet(StoryMemoryEditorState::edit(*pinned), true, {});
        },
        QSize(600, 640));
    const auto list = test::shootInAppearances([&] { return new StoryStructureSection(context(), plannerDoc); }, QSize(760, 360));
    EXPECT_EQ(list.switched, list.dark);
    // This screen, like the series panel, the editor and the picker, is only pictured; the memory
    // panel and the plan list are the ones compared after a switch.
    const auto plannerShots = test::shootInAppearances([&] { return new StoryStructurePlannerView(context(), plannerDoc); }, QSize(760, 620));
    const auto picker = test::shootInAppearances(
        [&] { return new StoryStructurePlannerView(context(), plannerDoc, false, true); }, QSize(760, 620));
    // Saving is checked as well, so a folder that cannot be written to fails the test instead of
    // leaving pictures out silently.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(test::saveShots(memory, folder, QStringLiteral("story-memory-manuscript")));
        EXPECT_TRUE(test::saveShots(seriesMemory, folder, QStringLiteral("story-memory-series")));
        EXPECT_TRUE(test::saveShots(editor, folder, QStringLiteral("story-memory-editor")));
        EXPECT_TRUE(test::saveShots(list, folder, QStringLiteral("story-structure-list")));
        EXPECT_TRUE(test::saveShots(plannerShots, folder, QStringLiteral("story-structure-planner")));
        EXPECT_TRUE(test::saveShots(picker, folder, QStringLiteral("story-structure-picker")));
    }
}

} // namespace story_structure_planner_tests

using namespace story_structure_planner_tests;
