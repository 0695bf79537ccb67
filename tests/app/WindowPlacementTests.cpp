// Every window the application opens is whole on the screen, so its title bar and buttons can be
// reached: the main window restored from a larger screen, and the tool, preferences and pop-out
// windows opened from it: the tool and pop-out windows in the screen's centre, preferences over
// the main window.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "app/ToolWindowHost.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/WindowPreferences.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/WindowScenes.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AIChatWindowView.h"
#include "views/components/WindowPlacement.h"
#include "views/settings/SettingsContainerView.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace window_placement_tests {

class WindowPlacementTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        room = QGuiApplication::primaryScreen()->availableGeometry();
        // Saved on a screen larger than this one, partly past its right edge.
        WindowPlacement::SavedGeometry large;
        large.client = QRect(room.x() + room.width() / 2, room.y() + 40, room.width() + 600, room.height() + 300);
        WindowPreferences::mainWindowGeometry.setValue(Settings::standard(), large.toText());
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        OnboardingManager::shared().completeOnboarding();
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }
    void TearDown() override
    {
        ToolWindowHost::shared().closeAll();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        app.reset();
        WindowPreferences::mainWindowGeometry.remove(Settings::standard());
    }
    bool onScreen(const QWidget* window) const { return room.contains(window->frameGeometry()); }

    QRect room;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace window_placement_tests

using namespace window_placement_tests;

TEST_F(WindowPlacementTest, TheMainWindowAndEveryWindowItOpensAreWholeOnTheScreen)
{
    MainWindow& main = app->window();
    // Placed again once the platform has framed it.
    EXPECT_TRUE(test::pumpUntil([&] { return onScreen(&main); })) << main.frameGeometry().x() << "," << main.frameGeometry().y() << " "
                                 << main.frameGeometry().width() << "x" << main.frameGeometry().height();
    // A smaller main window, off centre, to open the others over.
    main.setGeometry(room.x() + 20, room.y() + 40, room.width() * 2 / 3, room.height() * 2 / 3);
    QApplication::processEvents();

    std::vector<QWidget*> opened;
    for (const QString& scene : {WindowScenes::profiles, WindowScenes::timeline, WindowScenes::relationships,
                                 WindowScenes::worldbuilding}) {
        if (!ToolWindowHost::shared().hasScene(scene))
            continue;
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QWidget* window = ToolWindowHost::shared().open(scene, std::nullopt);
        ASSERT_TRUE(window) << scene.toStdString();
        opened.push_back(window);
    }
    ASSERT_FALSE(opened.empty());
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QWidget* preferences = SettingsContainerView::showWindow(&main);
    ASSERT_TRUE(preferences);
    EXPECT_EQ(preferences->parentWidget(), &main); // kept above the main window by the window manager
    opened.push_back(preferences);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const WritingDocument document = library->createDocument(QStringLiteral("Pop"), false);
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                                             {QStringLiteral("preferredTitle"), document.title}});
    ASSERT_FALSE(DocumentWindow::openWindows().isEmpty());
    opened.push_back(DocumentWindow::openWindows().constFirst());

    for (QWidget* window : opened) {
        SCOPED_TRACE(window->objectName().toStdString());
        QApplication::processEvents();
        EXPECT_TRUE(onScreen(window)) << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
                                      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        // The tool and pop-out windows in the centre of the screen; preferences over the main
        // window. Either unless the screen's edge holds it back.
        const QPoint centre = window == preferences ? main.frameGeometry().center() : room.center();
        const QRect centred = WindowPlacement::fitted(
            QRect(QPoint(), window->frameGeometry().size()).translated(centre - QRect(QPoint(), window->frameGeometry().size()).center()),
            room);
        EXPECT_LE((window->frameGeometry().center() - centred.center()).manhattanLength(), 2);
    }
}

TEST(WindowPlacementRules, AFrameIsMovedThenShrunkToLieInsideTheRoom)
{
    const QRect room(0, 30, 1280, 770);
    struct Case {
        QRect frame;
        QRect expected;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100, 400, 300}},   // already inside
        {{1100, 600, 400, 300}, {880, 500, 400, 300}},  // past the bottom right: moved back
        {{-50, 0, 400, 300}, {0, 30, 400, 300}},        // past the top left
        {{200, 100, 1400, 900}, {0, 30, 1280, 770}},    // larger than the room: shrunk to it
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::fitted(c.frame, room), c.expected);
}

TEST(WindowPlacementRules, ASavedPlaceReadsBackAndDamagedTextIsRefused)
{
    WindowPlacement::SavedGeometry saved;
    saved.client = QRect(3, 21, 1200, 760);
    saved.frame = QMargins(1, 20, 1, 1);
    for (bool maximized : {false, true}) {
        saved.maximized = maximized;
        EXPECT_EQ(WindowPlacement::SavedGeometry::fromText(saved.toText()), saved) << saved.toText().toStdString();
    }
    for (const char* damaged : {"", "3,21,1200,760", "3,21,1200,760;1,20,1", "3,21,0,760;1,20,1,1",
                                "3,21,1200,760;1,-2,1,1", "a,21,1200,760;1,20,1,1", "3,21,1200,760;1,20,1,1;tall",
                                "3,21,1200,9999999;1,20,1,1"})
        EXPECT_FALSE(WindowPlacement::SavedGeometry::fromText(QString::fromLatin1(damaged))) << damaged;
}

// The AI chat window's width restore: between its minimum and the room, the left edge kept
// unless the right edge would leave the room.
TEST(AIChatWindowWidthRules, ARestoredWidthIsClampedAndKeepsTheFrameInsideTheRoom)
{
    const QRect room(0, 0, 1440, 900);
    struct Case {
        double requested;
        QRect frame;
        std::optional<QRect> room;
        int least;
        int most;
        std::optional<QRect> expected;
    } cases[] = {
        {200, {100, 50, 420, 700}, room, 0, QWIDGETSIZE_MAX, QRect(100, 50, 340, 700)},    // below the minimum
        {200, {100, 50, 420, 700}, room, 400, QWIDGETSIZE_MAX, QRect(100, 50, 400, 700)},  // the window's own minimum
        {5000, {300, 50, 420, 700}, room, 0, QWIDGETSIZE_MAX, QRect(0, 50, 1440, 700)},    // wider than the screen
        {600, {1000, 80, 420, 640}, room, 0, QWIDGETSIZE_MAX, QRect(840, 80, 600, 640)},   // moved left to fit
        {600, {1000, 80, 420, 640}, std::nullopt, 0, QWIDGETSIZE_MAX, QRect(1000, 80, 600, 640)}, // no screen
        {900, {10, 10, 420, 700}, room, 0, 700, QRect(10, 10, 700, 700)},                  // the window's maximum
        {500, {10, 10, 500, 700}, room, 0, QWIDGETSIZE_MAX, std::nullopt},                 // already that wide
        {1e-310, {10, 10, 420, 700}, room, 0, QWIDGETSIZE_MAX, QRect(10, 10, 340, 700)},   // a subnormal width
        {800, {10, 10, 420, 700}, QRect(0, 0, 300, 900), 0, QWIDGETSIZE_MAX, QRect(0, 10, 340, 700)}, // the minimum wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIChatWindowView::restoredFrame(c.requested, c.frame, c.room, c.least, c.most), c.expected)
            << c.requested << " from " << c.frame.x() << "," << c.frame.width();
}

// A restored window placed again once the window manager frames it keeps a size the author gave
// it before the frame came (it used to spring back to the saved width).
TEST(WindowPlacementRules, AWindowResizedBeforeItsFrameCameKeepsItsSize)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    WindowPlacement::SavedGeometry saved;
    saved.client = QRect(room.x() + 40, room.y() + 40, 900, 600);
    QWidget window;
    WindowPlacement::restore(&window, saved);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.resize(600, 600);
    const auto watching = [&] {
        return window.findChild<QObject*>(QStringLiteral("windowPlacementFrameWatch"), Qt::FindDirectChildrenOnly) != nullptr;
    };
    ASSERT_TRUE(test::pumpUntil([&] { return !watching(); }, 5000));
    EXPECT_EQ(window.width(), 600);
}
