// Screenshots of a book's workspace and a series' workspace in the main window as the
// application builds it, in the light and the dark appearance: every tab of the book, the note
// sheet, the asset cards (available and missing) and the asset editor, the story memory section
// and its editor in both workspaces, the plan list and the planner window, and the create-series
// sheet. Each screen must change with the appearance. The shots are written to $MIREFELL_SHOTS
// when it is set (run under Xvfb with QT_QPA_PLATFORM=xcb to see the real window system).

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/ToolWindowHost.h"
#include "models/ModelSchema.h"
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "models/story/StoryStructurePlan.h"
#include "models/story/StoryStructureTemplateCatalog.h"
#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/windows/WindowScenes.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "viewmodels/MainWindowState.h"
#include "views/home/SeriesSheets.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/main/WorkspaceNoteEditorSheet.h"
#include "views/series/SeriesWorkspaceView.h"
#include "views/story/StoryMemoryEditorSheet.h"
#include "views/story/StoryMemorySection.h"
#include "views/story/StoryStructurePlannerView.h"
#include "views/story/StoryStructureSection.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"
#include "views/workspace/WorkspaceAssetEditorSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

using namespace mirefell;
using Tab = ManuscriptWorkspaceTab;

namespace workspace_shots_tests {

// The key that `shoot`, the answer box loop and TearDown write to switch the appearance while the
// windows are open.
const QString appearanceKey = QStringLiteral("appearanceMode");

// Holds the application under test and the tools to photograph it: `click` and `shown` bring a
// screen up, `settle` lets it come to rest, and `shoot` takes it in both appearances and counts it
// in `taken`.
class WorkspaceShotsTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        // This object is shared beyond the fixture, so TearDown switches reduced motion off again.
        AccessibilitySettings::shared().setReduceMotion(true);
        Appearance::shared().apply();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(),
                                                  store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        context().setAutosaveInterval(0);
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        const QString given = qEnvironmentVariable("MIREFELL_SHOTS");
        // An unset and an empty variable both lead to the temporary folder, which is deleted with
        // the fixture. A folder given by the variable must already exist, because saving an image
        // does not create directories.
        folder = given.isEmpty() ? scratch.path() : given;
    }
    void TearDown() override
    {
        // Dialogs and tool windows are closed while the main window still exists. The window is
        // then destroyed before the appearance is reset, so the last switch has no main window to
        // restyle.
        test::rejectVisibleDialogs();
        ToolWindowHost::shared().closeAll();
        app.reset();
        AccessibilitySettings::shared().setReduceMotion(false);
        Settings::standard().setValue(appearanceKey, QStringLiteral("system"));
        QApplication::processEvents();
    }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    store::ModelContext& context() { return container->mainContext(); }
    // Asked for anew at each use instead of being kept, since it is null until a book's workspace
    // is open; the wait after opening the book relies on that.
    ManuscriptWorkspaceView* workspace() { return window().shell()->content()->manuscriptWorkspace(); }

    // Events handled in one round can post more, hence several rounds. processEvents alone may
    // leave deleteLater objects waiting, so those deletions are sent explicitly and replaced
    // widgets do not linger in lookups. The waits add up to at least 90 ms per call, which lets
    // short timers fire.
    static void settle()
    {
        for (int round = 0; round < 6; ++round) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(15);
        }
    }
    // A failed ASSERT here returns from `click` alone, and the calling test goes on. Callers
    // therefore check for the expected result themselves, as with `ASSERT_TRUE(shown<...>())`
    // after opening a sheet.
    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        settle();
    }
    // Waits up to three seconds for a visible top-level widget of type T. It returns null after a
    // recorded failure, because a function with a return value cannot use ASSERT. If several
    // match, the last one listed wins.
    template <class T>
    static T* shown()
    {
        T* found = nullptr;
        EXPECT_TRUE(test::pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                    found = t;
            return found != nullptr;
        }, 3000));
        return found;
    }

    // `target` grabbed in light and in dark (switched live, as Settings does), saved under
    // `name`; the two must differ.
    void shoot(const QString& name, const std::function<QWidget*()>& target)
    {
        QImage images[2];
        const char* modes[2] = {"light", "dark"};
        for (int i = 0; i < 2; ++i) {
            Settings::standard().setValue(appearanceKey, QString::fromLatin1(modes[i]));
            settle();
            // The target is asked for after the switch, once per appearance, so a widget rebuilt
            // by the switch is found afresh. It may also navigate first, as the tab targets do.
            QWidget* widget = target();
            ASSERT_TRUE(widget) << name.toStdString();
            // grab() renders the widget itself and not the screen, so a page taller than the
            // window comes out whole.
            images[i] = widget->grab().toImage();
            ASSERT_FALSE(images[i].isNull()) << name.toStdString();
            // For example, "app-planner" gives app-planner-light.png and app-planner-dark.png. A
            // failed save is recorded but does not stop the comparison.
            EXPECT_TRUE(images[i].save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name, QLatin1String(modes[i])))))
                << name.toStdString();
        }
        // The loop ends in dark and nothing switches back, so whatever the test opens after a shot
        // is first built in the dark appearance.
        EXPECT_NE(images[0], images[1]) << name.toStdString() << " looks the same in both appearances";
        // Reached only when both images were grabbed; an ASSERT that returns early leaves the
        // count short, and the check at the end of the test notices.
        ++taken;
    }
    // The whole scrolling page of a tab, beyond what the window shows.
    QWidget* page() { return workspace() ? workspace()->tabPage() : nullptr; }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    QTemporaryDir scratch;
    QString folder;
    int taken = 0;
};

} // namespace workspace_shots_tests

using namespace workspace_shots_tests;

// One long test, because the screens share one set of data and one running window. The data must
// be saved before the workspace opens, and each sheet or tool window is closed before the next
// screen is visited.
TEST_F(WorkspaceShotsTest, EveryWorkspaceScreenInBothAppearances)
{
    // A book of a series, with chapters, notes, two assets (one present, one missing), memories,
    // a suggestion and an answered plan.
    const WritingDocument created = library->createDocument(QStringLiteral("Harbour Lights"), true);
    QString text;
    // Ten rounds, each adding a "Chapter N" line and one line of prose, so the book has twenty
    // lines of text.
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("Chapter %1\nThe harbour lamp burned low while the boats came in one by one.\n").arg(i);
    // No id is passed: the edit goes to whichever document is current, so it has to follow the
    // creation of the book directly.
    library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
    const QString id = Uuid::canonical(created.id);
    auto* saga = context().create<WritingSeries>(QStringLiteral("The Fen Cycle"));
    Manuscript* book = nullptr;
    // The store may already hold a record for the new document, so it is searched by document id
    // first, and one is created only if none is found. Creating it regardless could leave two
    // records for one book.
    for (Manuscript* m : test::fetchAll<Manuscript>(context()))
        if (m->documentId() == id)
            book = m;
    if (!book) {
        book = context().create<Manuscript>(QStringLiteral("Harbour Lights"));
        book->documentId = std::optional<QString>(id);
    }
    // The series is recorded twice, as a relation and as an id string, and the two must name the
    // same series.
    book->series = saga;
    book->seriesId = std::optional<QString>(saga->id());
    for (const auto& [title, body] : {std::pair{QStringLiteral("Tide tables"), QStringLiteral("High water at six, low at noon.")},
                                      std::pair{QStringLiteral("The lamp keeper"), QStringLiteral("Old Maren, deaf in one ear.")}})
        ASSERT_TRUE(WorkspaceNote::create(id, title, AttributedString(body), context(), RtfNoteTextCodec::shared()));

    WorkspaceAssetStore& assets = WorkspaceAssetStore::shared();
    const QString assetRoot = assets.rootDirectory();
    ASSERT_TRUE(QDir().mkpath(assetRoot + QStringLiteral("/Files")));
    {
        // A real picture is written under the asset root at the relative path that the first
        // asset's record names, so that asset has a file to show and a source for its thumbnail.
        QImage map(640, 400, QImage::Format_RGB32);
        map.fill(QColor(70, 110, 160));
        ASSERT_TRUE(map.save(assetRoot + QStringLiteral("/Files/harbour-map.png")));
    }
    auto* present = context().create<WorkspaceAsset>(
        WorkspaceAssetScope::manuscript, std::optional<QString>(id), std::nullopt, WorkspaceAssetKind::map,
        QStringLiteral("Harbour of Vell"), QStringLiteral("Drawn from the north tower."), QStringLiteral("harbour-map.png"),
        QStringLiteral("public.png"), QStringLiteral("Files/harbour-map.png"),
        std::optional<QString>(QStringLiteral("Thumbnails/harbour-map.png")), 120000, 0.0);
    // No file is written for Files/cover.png; that absence is what makes this the missing asset,
    // so do not add one.
    context().create<WorkspaceAsset>(WorkspaceAssetScope::manuscript, std::optional<QString>(id), std::nullopt,
                                     WorkspaceAssetKind::cover, QStringLiteral("Lost cover"), QString(),
                                     QStringLiteral("cover.png"), QStringLiteral("public.png"), QStringLiteral("Files/cover.png"),
                                     std::nullopt, 80000, 1.0);
    // Runs an event loop until the thumbnail task has finished, so the thumbnail is dealt with
    // before any card is drawn.
    ASSERT_TRUE(QCoro::waitFor(assets.ensureThumbnail(*present)));

    // Entries and suggestions come in pairs: manuscript scope carries the book's id and no series
    // id, series scope the reverse. That gives the book's workspace and the series' workspace each
    // something of their own.
    context().create<StoryMemoryEntry>(StoryMemoryScope::manuscript, id, std::nullopt, StoryMemoryCategory::canon,
                                       QStringLiteral("Lighthouse"), QStringLiteral("The lamp has been dark for ten years."),
                                       StoryMemorySource::manual, true);
    context().create<StoryMemoryEntry>(StoryMemoryScope::series, std::nullopt, saga->id(), StoryMemoryCategory::constraint,
                                       QStringLiteral("Tides"), QStringLiteral("Spring tides flood the lower town."),
                                       StoryMemorySource::manual, false);
    context().create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, id, std::nullopt,
                                            StoryMemoryCategory::openQuestion, QStringLiteral("Who lit the lamp?"),
                                            QStringLiteral("Someone lit the lamp on the night of the storm."),
                                            QStringLiteral("Seen in chapter 3"));
    context().create<StoryMemorySuggestion>(StoryMemoryScope::series, std::nullopt, saga->id(),
                                            StoryMemoryCategory::creativeDirection, QStringLiteral("Tone"),
                                            QStringLiteral("Keep the sea menacing, never cruel."), QStringLiteral("Chat"));
    // The lookup result is dereferenced unchecked, so the catalogue must contain this id, and the
    // template needs at least two fields for the answers below. The first field's id is used again
    // later to find its answer box.
    const auto threeAct = *StoryStructureTemplateCatalog::templateWithId(QStringLiteral("three-act-v1"));
    auto* plan = context().create<StoryStructurePlan>(id, threeAct, true);
    const auto fields = threeAct.allFields();
    plan->setAnswer(QStringLiteral("A storm closes the harbour."), fields[0].id);
    plan->setAnswer(QStringLiteral("Maren finds the lamp lit."), fields[1].id);
    ASSERT_TRUE(context().save());

    state().openManuscriptWorkspace(id, QStringLiteral("Harbour Lights"));
    ASSERT_TRUE(test::pumpUntil([&] { return workspace() && workspace()->isVisible(); }, 5000));
    settle();

    // `tab(t)` does nothing yet; it builds a target that `shoot` runs once per appearance. The
    // inner lambda outlives this call, so it copies `t` instead of referring to the parameter. It
    // clicks only if another tab is selected, and the write tab is not required to have a page.
    const auto tab = [&](Tab t) {
        return [&, t]() -> QWidget* {
            if (workspace()->selectedTab() != t)
                click(workspace()->tabButton(t));
            EXPECT_TRUE(test::pumpUntil([&] { return t == Tab::write || page() != nullptr; }, 3000));
            settle();
            return &window();
        };
    };
    shoot(QStringLiteral("app-workspace-write"), tab(Tab::write));
    shoot(QStringLiteral("app-workspace-overview"), tab(Tab::overview));
    // The second pair of parentheses runs the target to select the tab; its result, the window, is
    // dropped and the page alone is photographed.
    shoot(QStringLiteral("app-workspace-overview-page"), [&]() -> QWidget* {
        tab(Tab::overview)();
        return page();
    });
    shoot(QStringLiteral("app-workspace-notes-assets"), tab(Tab::notesAndAssets));
    shoot(QStringLiteral("app-workspace-notes-assets-page"), [&]() -> QWidget* {
        tab(Tab::notesAndAssets)();
        auto* browser = page()->findChild<WorkspaceAssetBrowserView*>();
        // Two cards are expected, the present asset and the missing one; waiting for both keeps a
        // half-filled browser out of the picture. EXPECT is used because the lambda returns a
        // value.
        EXPECT_TRUE(test::pumpUntil([&] { return browser && browser->cards().size() == 2; }, 3000));
        settle();
        return page();
    });
    shoot(QStringLiteral("app-workspace-story-bible"), tab(Tab::storyBible));
    shoot(QStringLiteral("app-workspace-story-bible-page"), [&]() -> QWidget* {
        tab(Tab::storyBible)();
        return page();
    });

    // The note sheet, opened from the notes card.
    tab(Tab::notesAndAssets)();
    click(page()->findChild<QPushButton*>(QStringLiteral("newNoteButton")));
    ASSERT_TRUE(shown<WorkspaceNoteEditorSheet>());
    shoot(QStringLiteral("app-note-sheet"), [&]() -> QWidget* { return shown<WorkspaceNoteEditorSheet>(); });
    // Rejected and not saved, so the book keeps its two seeded notes. The later sheets are
    // dismissed in the same way.
    shown<WorkspaceNoteEditorSheet>()->reject();
    settle();

    // The asset editor, opened for the present asset.
    auto* browser = page()->findChild<WorkspaceAssetBrowserView*>();
    ASSERT_TRUE(browser);
    browser->edit(present);
    settle();
    ASSERT_TRUE(browser->editorSheet());
    // The browser hands out its own sheet, so no search among the top-level widgets is needed
    // here.
    shoot(QStringLiteral("app-asset-editor"), [&]() -> QWidget* { return browser->editorSheet(); });
    browser->editorSheet()->reject();
    settle();

    // The memory editor of the book, from "New Memory".
    tab(Tab::storyBible)();
    auto* memory = page()->findChild<StoryMemorySection*>();
    ASSERT_TRUE(memory);
    click(memory->newMemoryButton());
    ASSERT_TRUE(shown<StoryMemoryEditorSheet>());
    shoot(QStringLiteral("app-memory-editor-book"), [&]() -> QWidget* { return shown<StoryMemoryEditorSheet>(); });
    shown<StoryMemoryEditorSheet>()->reject();
    settle();

    // The planner window, from the plan list's row.
    tab(Tab::overview)();
    auto* plans = page()->findChild<StoryStructureSection*>();
    ASSERT_TRUE(plans);
    // The target selects the tab and finds the section again, so each picture shows the list as it
    // stands after the switch.
    shoot(QStringLiteral("app-plan-list"), [&]() -> QWidget* {
        tab(Tab::overview)();
        return page()->findChild<StoryStructureSection*>();
    });
    click(plans->rowButton(plan->id()));
    // Tool windows are looked up by scene and value; the value here is the book's id, not the
    // plan's.
    QWidget* planner = ToolWindowHost::shared().window(WindowScenes::storyStructure, id);
    ASSERT_TRUE(planner);
    ASSERT_TRUE(test::pumpUntil([&] { return planner->isVisible(); }, 3000));
    shoot(QStringLiteral("app-planner"), [&]() -> QWidget* { return planner; });
    // The answer boxes follow a live switch: a box made in one appearance takes the other's
    // background (they once kept the colours they were first styled in).
    auto* planned = qobject_cast<StoryStructurePlannerView*>(planner);
    ASSERT_TRUE(planned);
    QPlainTextEdit* answer = planned->answerEditor(fields[0].id);
    ASSERT_TRUE(answer);
    // The planner shot left the application in dark, so even the first "light" is a real switch,
    // and the three modes cover both directions.
    for (const char* mode : {"light", "dark", "light"}) {
        Settings::standard().setValue(appearanceKey, QString::fromLatin1(mode));
        settle();
        const QImage box = answer->grab().toImage();
        // The pixel is near the bottom edge, away from the short answer at the top: a 400 by 120
        // box is read at (200, 108). Comparing names as #rrggbb leaves alpha out.
        EXPECT_EQ(QColor(box.pixel(box.width() / 2, box.height() - 12)).name(),
                  AppTheme::Colors::backgroundPrimary.resolve(QApplication::palette()).name())
            << mode;
    }
    ToolWindowHost::shared().closeAll();
    settle();

    // The create-series sheet, from the sidebar.
    auto* newSeries = window().shell()->findChild<QPushButton*>(QStringLiteral("sidebarButton:New Series"));
    ASSERT_TRUE(newSeries);
    click(newSeries);
    auto* sheet = shown<CreateSeriesSheet>();
    ASSERT_TRUE(sheet);
    // Typed once before the shots, so both pictures show filled fields, and the text has to
    // survive the switch. Rejecting the sheet afterwards drops it.
    QTest::keyClicks(sheet->titleField(), QStringLiteral("The Salt Roads"));
    QTest::keyClicks(sheet->summaryField(), QStringLiteral("Three books of marsh and sea."));
    shoot(QStringLiteral("app-create-series"), [&]() -> QWidget* { return shown<CreateSeriesSheet>(); });
    sheet->reject();
    settle();

    // The series' workspace, from the sidebar: its memory section and editor.
    QTreeWidgetItem* row = window().shell()->sidebar()->item({AppSidebar::Selection::Kind::series, saga->id()});
    ASSERT_TRUE(row);
    QTreeWidget* tree = window().shell()->sidebar()->list();
    // visualItemRect gives viewport coordinates, which may lie outside the visible part for a row
    // further down, so the row is scrolled into view first. The click goes to the viewport because
    // that is the widget in which an item view receives its mouse events.
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    ASSERT_TRUE(test::pumpUntil([&] { return window().shell()->content()->seriesWorkspace() != nullptr; }, 3000));
    settle();
    shoot(QStringLiteral("app-series-workspace"), [&]() -> QWidget* { return &window(); });
    // The section is searched for again in each appearance; if it is gone, the null result fails
    // inside `shoot`.
    shoot(QStringLiteral("app-series-memory"), [&]() -> QWidget* {
        return window().shell()->content()->seriesWorkspace()->findChild<StoryMemorySection*>();
    });
    auto* seriesMemory = window().shell()->content()->seriesWorkspace()->findChild<StoryMemorySection*>();
    ASSERT_TRUE(seriesMemory);
    click(seriesMemory->newMemoryButton());
    ASSERT_TRUE(shown<StoryMemoryEditorSheet>());
    shoot(QStringLiteral("app-memory-editor-series"), [&]() -> QWidget* { return shown<StoryMemoryEditorSheet>(); });
    shown<StoryMemoryEditorSheet>()->reject();
    settle();
    // One for each `shoot` call above. If one stops early the total is 15, so change this number
    // when adding or removing a screen.
    EXPECT_EQ(taken, 16);
}
