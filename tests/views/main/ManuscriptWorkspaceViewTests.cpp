// The book workspace on its own, over a real store file with a stand-in for the editor: the
// notes card's rows and count line, the menu's move limits, the tabs of a version 1 build, the
// landmark list's slide, and the story-bible tab's tool shortcuts.

#include "views/main/ManuscriptWorkspaceView.h"

#include "models/workspace/WorkspaceNote.h"
#include "platform/Uuid.h"
#include "services/windows/WindowScenes.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "theme/AccessibilitySettings.h"
#include "viewmodels/ManuscriptWorkspaceState.h"
#include "views/series/WorkspaceWorldbuildingSummaryView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace manuscript_workspace_view_tests {

class ManuscriptWorkspaceViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = test::openModelStore(dir.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
    }
    std::unique_ptr<ManuscriptWorkspaceView> make(ManuscriptWorkspaceView::Callbacks callbacks = {})
    {
        auto view = std::make_unique<ManuscriptWorkspaceView>(&container->mainContext(), new QWidget, std::move(callbacks));
        view->setDocument(document);
        view->resize(1000, 800);
        view->show();
        return view;
    }
    QString docId() const { return Uuid::canonical(document.id); }

    QTemporaryDir dir;
    std::unique_ptr<store::ModelContainer> container;
    WritingDocument document{AttributedString(QStringLiteral("Words.")), QStringLiteral("Saltmere")};
};

TEST_F(ManuscriptWorkspaceViewTest, TheNotesCardShowsSixRowsAndCountsTheRest)
{
    struct Case {
        int notes;
        int rows;
        QString subtitle;
        QString moreLine; // empty: none
    };
    const std::vector<Case> cases = {
        {1, 1, QStringLiteral("1 workspace note, kept separate from manuscript export."), {}},
        {6, 6, QStringLiteral("6 workspace notes, kept separate from manuscript export."), {}},
        {7, 6, QStringLiteral("7 workspace notes, kept separate from manuscript export."), QStringLiteral("1 more note in this workspace")},
        {8, 6, QStringLiteral("8 workspace notes, kept separate from manuscript export."), QStringLiteral("2 more notes in this workspace")},
    };
    store::ModelContext& context = container->mainContext();
    for (const Case& c : cases) {
        for (WorkspaceNote* n : test::fetchAll<WorkspaceNote>(context))
            context.remove(n);
        for (int i = 0; i < c.notes; ++i)
            context.create<WorkspaceNote>(docId(), QStringLiteral("Note %1").arg(i), double(i));
        ASSERT_TRUE(context.save());
        auto view = make();
        view->setSelectedTab(ManuscriptWorkspaceTab::notesAndAssets);
        QWidget* page = view->tabPage();
        ASSERT_TRUE(page);
        int rows = 0;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->objectName().startsWith(QStringLiteral("noteRow:")))
                ++rows;
        EXPECT_EQ(rows, c.rows) << c.notes;
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("workspaceNotesSection"))
                      ->findChild<QLabel*>(QStringLiteral("sectionSubtitle"))->text(),
                  c.subtitle);
        auto* more = page->findChild<QLabel*>(QStringLiteral("moreNotesLine"));
        EXPECT_EQ(more ? more->text() : QString(), c.moreLine) << c.notes;

        // The first cannot move up, the last cannot move down; a single note neither.
        const auto notes = view->state()->workspaceNotes();
        const auto enabled = [&](WorkspaceNote* note, const QString& item) {
            auto* button = page->findChild<QToolButton*>(QStringLiteral("noteActions:") + note->id());
            for (QAction* action : button->menu()->actions())
                if (action->text() == item)
                    return action->isEnabled();
            return true;
        };
        EXPECT_FALSE(enabled(notes.front(), QStringLiteral("Move Up")));
        EXPECT_EQ(enabled(notes.front(), QStringLiteral("Move Down")), c.notes > 1);
        if (c.notes <= 6) {
            EXPECT_FALSE(enabled(notes.back(), QStringLiteral("Move Down")));
        }
    }
}

TEST_F(ManuscriptWorkspaceViewTest, AVersionOneBuildOffersFourTabsAndMovingANoteBelowTheSixthShowsTheSeventh)
{
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.8"));
    auto view = make();
    QCoreApplication::setApplicationVersion(version);
    EXPECT_FALSE(view->tabButton(ManuscriptWorkspaceTab::history));
    ASSERT_TRUE(view->tabButton(ManuscriptWorkspaceTab::storyBible));

    store::ModelContext& context = container->mainContext();
    for (int i = 0; i < 7; ++i)
        context.create<WorkspaceNote>(docId(), QStringLiteral("Note %1").arg(i), double(i));
    ASSERT_TRUE(context.save());
    view->setSelectedTab(ManuscriptWorkspaceTab::notesAndAssets);
    const auto notes = view->state()->workspaceNotes();
    ASSERT_TRUE(view->state()->moveNote(notes[5], 1));
    ASSERT_TRUE(test::pumpUntil([&] {
        return view->tabPage()->findChild<QWidget*>(QStringLiteral("noteRow:") + notes[6]->id()) != nullptr;
    }, 2000));
    QApplication::processEvents();
    EXPECT_FALSE(view->tabPage()->findChild<QWidget*>(QStringLiteral("noteRow:") + notes[5]->id()));
}

// Saving a note's text changes its row where it stands; a new note rebuilds the card with its
// count.
TEST_F(ManuscriptWorkspaceViewTest, ASavedNoteShowsItsNewTitleAndTextAndANewNoteIsCounted)
{
    store::ModelContext& context = container->mainContext();
    for (int i = 0; i < 2; ++i)
        context.create<WorkspaceNote>(docId(), QStringLiteral("Note %1").arg(i), double(i));
    ASSERT_TRUE(context.save());
    auto view = make();
    view->setSelectedTab(ManuscriptWorkspaceTab::notesAndAssets);
    WorkspaceNote* first = view->state()->workspaceNotes().front();
    QWidget* row = view->tabPage()->findChild<QWidget*>(QStringLiteral("noteRow:") + first->id());
    ASSERT_TRUE(row);
    ASSERT_TRUE(view->state()->saveNote(first, QStringLiteral("Tide tables"), AttributedString(QStringLiteral("High water at six."))));
    const auto label = [&](const QString& name) {
        QWidget* shown = view->tabPage()->findChild<QWidget*>(QStringLiteral("noteRow:") + first->id());
        auto* found = shown ? shown->findChild<QLabel*>(name) : nullptr;
        return found ? found->text() : QString();
    };
    ASSERT_TRUE(test::pumpUntil([&] { return label(QStringLiteral("noteTitle")) == "Tide tables"; }, 2000));
    EXPECT_EQ(label(QStringLiteral("notePreview")), "High water at six.");
    EXPECT_EQ(view->tabPage()->findChild<QWidget*>(QStringLiteral("openNote:") + first->id())->accessibleName(),
              "Open Tide tables note");

    context.create<WorkspaceNote>(docId(), QStringLiteral("Note 2"), 2.0);
    ASSERT_TRUE(context.save());
    ASSERT_TRUE(test::pumpUntil([&] {
        auto* subtitle = view->tabPage()->findChild<QWidget*>(QStringLiteral("workspaceNotesSection"))
                             ->findChild<QLabel*>(QStringLiteral("sectionSubtitle"));
        return subtitle && subtitle->text() == "3 workspace notes, kept separate from manuscript export.";
    }, 2000));
}

// The toggle slides the rows past the eighth open and shut over 0.2 s; with reduce motion they
// come and go at once.
TEST_F(ManuscriptWorkspaceViewTest, TheLandmarkToggleSlidesTheListOpenAndShutUnlessMotionIsReduced)
{
    QString text;
    for (int i = 1; i <= 9; ++i)
        text += QStringLiteral("Chapter %1\nThe marsh kept its secrets.\n").arg(i);
    document.content = AttributedString(text);
    auto view = make();
    // Tall enough that no row of the list lies outside the scrolling page.
    view->resize(1000, 1800);
    view->setSelectedTab(ManuscriptWorkspaceTab::overview);
    const auto toggle = [&] { return view->tabPage()->findChild<QPushButton*>(QStringLiteral("landmarkToggle")); };
    ASSERT_TRUE(test::pumpUntil([&] { return toggle() != nullptr; }, 5000));
    const auto shownRows = [&] {
        int shown = 0;
        for (QWidget* w : view->tabPage()->findChildren<QWidget*>())
            if (w->objectName().startsWith(QStringLiteral("landmark:")) && w->isVisible() && w->height() > 0 &&
                w->visibleRegion().boundingRect().height() == w->height())
                ++shown;
        return shown;
    };
    const auto slide = [&] { return view->tabPage()->findChild<QPropertyAnimation*>(QStringLiteral("landmarkSlide")); };
    const auto cardHeight = [&] { return view->tabPage()->findChild<QWidget*>(QStringLiteral("chaptersAndActsSection"))->height(); };
    QApplication::processEvents();
    EXPECT_EQ(shownRows(), 8);
    const int collapsedHeight = cardHeight();

    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool reduced = accessibility.reduceMotion();
    accessibility.setReduceMotion(false);
    for (const bool expand : {true, false}) {
        QTest::mouseClick(toggle(), Qt::LeftButton);
        ASSERT_TRUE(slide());
        EXPECT_EQ(slide()->state(), QAbstractAnimation::Running) << expand;
        EXPECT_EQ(slide()->duration(), 200);
        EXPECT_EQ(slide()->easingCurve().type(), QEasingCurve::InOutQuad);
        ASSERT_TRUE(test::pumpUntil([&] { return slide()->state() == QAbstractAnimation::Stopped; }, 2000));
        // The last step's layout lands with the next passes of the event loop.
        EXPECT_TRUE(test::pumpUntil([&] { return shownRows() == (expand ? 9 : 8); }, 2000)) << shownRows();
        EXPECT_EQ(toggle()->text(), expand ? QStringLiteral("Show first 8") : QStringLiteral("Show all 9 landmarks"));
        EXPECT_EQ(view->state()->isOutlineExpanded(), expand);
        if (expand)
            EXPECT_GT(cardHeight(), collapsedHeight + 40);
        else
            EXPECT_EQ(cardHeight(), collapsedHeight);
    }

    accessibility.setReduceMotion(true);
    QTest::mouseClick(toggle(), Qt::LeftButton);
    EXPECT_FALSE(slide() && slide()->state() == QAbstractAnimation::Running);
    QApplication::processEvents();
    EXPECT_EQ(shownRows(), 9);
    accessibility.setReduceMotion(reduced);
}

// "Open Worldbuilding" and the four tool rows are always offered and each runs its callback,
// whichever tool windows this build has registered.
TEST_F(ManuscriptWorkspaceViewTest, TheStoryBibleOffersWorldbuildingAndTheFourToolsAlways)
{
    QStringList ran;
    ManuscriptWorkspaceView::Callbacks callbacks;
    callbacks.onShowProfiles = [&] { ran << WindowScenes::profiles; };
    callbacks.onShowTimeline = [&] { ran << WindowScenes::timeline; };
    callbacks.onShowRelationships = [&] { ran << WindowScenes::relationships; };
    callbacks.onShowWorldbuilding = [&] { ran << WindowScenes::worldbuilding; };
    const QStringList scenes = {WindowScenes::profiles, WindowScenes::timeline, WindowScenes::relationships,
                                WindowScenes::worldbuilding};
    std::vector<bool> had;
    for (const QString& scene : scenes) {
        had.push_back(WindowScenes::hasContent(scene));
        WindowScenes::setHasContent(scene, false);
    }
    auto view = make(callbacks);
    view->setSelectedTab(ManuscriptWorkspaceTab::storyBible);
    QApplication::processEvents();
    QWidget* page = view->tabPage();
    ASSERT_TRUE(page);
    auto* summary = page->findChild<WorkspaceWorldbuildingSummaryView*>(QStringLiteral("worldbuildingContextSection"));
    ASSERT_TRUE(summary);
    QAbstractButton* open = summary->openWorldbuildingButton();
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(ran, QStringList{WindowScenes::worldbuilding});

    ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("mirefellShortcuts")));
    for (const QString& scene : scenes) {
        ran.clear();
        auto* row = page->findChild<QAbstractButton*>(QStringLiteral("shortcut:") + scene);
        ASSERT_TRUE(row) << scene.toStdString();
        EXPECT_TRUE(row->isVisible() && row->isEnabled()) << scene.toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_EQ(ran, QStringList{scene});
    }
    for (int i = 0; i < scenes.size(); ++i)
        WindowScenes::setHasContent(scenes[i], had[i]);
}

} // namespace manuscript_workspace_view_tests

using namespace manuscript_workspace_view_tests;
