// A switch of appearance made while the main window is open (Settings > General, which writes
// "appearanceMode") leaves every screen looking as if it had been opened in the new appearance:
// the window switched live is drawn pixel for pixel like a window built afresh.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/library/LibraryStorageFolders.h"
#include "support/LibraryTestSupport.h"
#include "theme/Appearance.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/main/HeaderBar.h"
#include "viewmodels/MainWindowState.h"
#include "views/main/MainShellView.h"
#include "views/settings/SettingsContainerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include <qcoro/qcorotask.h>

#include "theme/AccessibilitySettings.h"

#include <gtest/gtest.h>

using namespace mirefell;
using Kind = NavigationDestination::Kind;

namespace live_appearance_tests {

const QString appearanceKey = QStringLiteral("appearanceMode");

// Where two shots of the same window differ: the bounding box of the differing pixels and the
// widget under its centre, so a failure names the part that did not follow.
std::string difference(const QImage& a, const QImage& b, QWidget& window)
{
    if (a.size() != b.size())
        return "sizes differ";
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    if (box.isNull())
        return {};
    const qreal ratio = a.devicePixelRatio();
    const QPoint centre = (box.center() / ratio);
    QWidget* under = window.childAt(centre);
    QString path;
    for (QWidget* w = under; w && w != &window; w = w->parentWidget())
        path = QStringLiteral("%1(%2)/").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName()) + path;
    return QStringLiteral("pixels differ in %1,%2 %3x%4 under %5")
        .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).arg(path)
        .toStdString();
}

class LiveAppearanceTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        // A caret that blinks between two grabs of the same window would read as a difference.
        flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        // Shots taken moments apart are compared: the editor's pulsing assistant button holds still.
        AccessibilitySettings::shared().setReduceMotion(true);
        // As main() does: the stored appearance is applied and followed from then on.
        Appearance::shared().apply();
    }
    void TearDown() override
    {
        window.reset();
        QApplication::setCursorFlashTime(flashTime);
        AccessibilitySettings::shared().setReduceMotion(false);
        Settings::standard().setValue(appearanceKey, QStringLiteral("system"));
        QApplication::processEvents();
    }

    void setAppearance(const char* mode)
    {
        Settings::standard().setValue(appearanceKey, QString::fromLatin1(mode));
        QApplication::processEvents();
    }

    void open(const NavigationDestination& destination)
    {
        window.reset();
        library.reset();
        container.reset();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        container = std::move(store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value());
        window = std::make_unique<ApplicationWindow>(*library, *container);
        window->window().resize(1200, 800);
        window->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->window()));
        // Once framed the window is placed once more (fitted to the screen): every picture is
        // taken after that.
        ASSERT_TRUE(test::pumpUntil([&] {
            return !window->window().findChild<QObject*>(QStringLiteral("windowPlacementFrameWatch"));
        })) << "the window was never placed after it was framed";
        ASSERT_TRUE(test::pumpUntil([&] { return library->isCatalogLoaded(); }));
        if (destination.kind == Kind::manuscriptWorkspace) {
            // As picking the document in the sidebar does.
            window->window().appState()->openManuscriptWorkspace(destination.id, std::nullopt);
            ASSERT_TRUE(test::pumpUntil([&] {
                return window->window().appState()->selectedDestination() == destination;
            })) << "the document did not open";
        } else {
            window->window().appState()->handleNavigation(destination);
        }
        settle();
    }

    // Waits until the window has come to rest: its picture the same over three looks in a row
    // (a page laid out in the background, a switch still being applied, change it meanwhile).
    void settle()
    {
        QImage previous;
        int unchanged = 0;
        QElapsedTimer waited;
        waited.start();
        while (unchanged < 2 && waited.elapsed() < 20000) {
            QApplication::processEvents();
            QTest::qWait(20);
            QImage now = window->window().grab().toImage();
            unchanged = now == previous ? unchanged + 1 : 0;
            previous = std::move(now);
        }
        EXPECT_EQ(unchanged, 2) << "the window never came to rest";
    }

    QImage shot() { return window->window().grab().toImage(); }

    // The window opened afresh in `mode` at `destination`.
    void open(const char* mode, const NavigationDestination& destination)
    {
        setAppearance(mode);
        open(destination);
    }

    // Opens `destination` afresh in light and in dark, then switches the dark window to light and
    // back: each switched shot of `target` must equal the fresh one.
    void expectFollowsSwitch(const NavigationDestination& destination, const std::function<QWidget*()>& target)
    {
        open("light", destination);
        QWidget* shown = target();
        ASSERT_TRUE(shown);
        const QImage light = shown->grab().toImage();
        open("dark", destination);
        shown = target();
        ASSERT_TRUE(shown);
        const QImage dark = shown->grab().toImage();
        ASSERT_NE(light, dark);

        // The dark window is still up: switch it, as the settings page does.
        setAppearance("light");
        settle();
        EXPECT_EQ(difference(shown->grab().toImage(), light, *shown), "") << "dark -> light";
        setAppearance("dark");
        settle();
        EXPECT_EQ(difference(shown->grab().toImage(), dark, *shown), "") << "light -> dark";
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> window;
    int flashTime = 0;
};

} // namespace live_appearance_tests

using namespace live_appearance_tests;

// Dark to light and back, on the home screen and on each settings page (General, AI, Updates).
TEST_F(LiveAppearanceTest, TheWindowSwitchedLiveLooksLikeOneOpenedInThatAppearance)
{
    const NavigationDestination home = NavigationDestination::of(Kind::home);
    const NavigationDestination settings = NavigationDestination::of(Kind::settings);
    for (const auto& [destination, tab] : {std::pair{home, -1}, std::pair{settings, 0}, std::pair{settings, 1},
                                           std::pair{settings, 2}}) {
        SCOPED_TRACE(QStringLiteral("destination %1 tab %2").arg(int(destination.kind)).arg(tab).toStdString());
        // The main window, or the settings window (which the settings destination opens) at
        // the page.
        const auto target = [&, tab = tab]() -> QWidget* {
            if (tab < 0)
                return &window->window();
            auto* page = window->window().findChild<SettingsContainerView*>();
            if (page) {
                page->tabs()->setCurrentIndex(tab);
                settle();
            }
            return page;
        };
        expectFollowsSwitch(destination, target);
    }
}

// The sidebar's own colours, named, so a failure says which of them stayed behind.
TEST_F(LiveAppearanceTest, TheSidebarsNamesHeadersAndIconsFollowTheSwitch)
{
    const auto colours = [&] {
        QTreeWidget* list = window->window().findChild<AppSidebar*>()->list();
        QStringList seen;
        for (QTreeWidgetItemIterator it(list); *it; ++it) {
            QTreeWidgetItem* item = *it;
            const QColor text = item->foreground(0).style() == Qt::NoBrush ? list->palette().color(QPalette::Text)
                                                                           : item->foreground(0).color();
            const QImage icon = item->icon(0).pixmap(QSize(16, 16)).toImage();
            seen << QStringLiteral("%1: text %2 icon %3").arg(item->text(0), text.name(QColor::HexArgb))
                        .arg(icon.isNull() ? 0 : qHashBits(icon.constBits(), size_t(icon.sizeInBytes())));
        }
        return seen.join(u'\n').toStdString();
    };
    const NavigationDestination home = NavigationDestination::of(Kind::home);
    open("light", home);
    const std::string light = colours();
    open("dark", home);
    const std::string dark = colours();
    ASSERT_NE(light, dark);

    setAppearance("light");
    settle();
    EXPECT_EQ(colours(), light);
    setAppearance("dark");
    settle();
    EXPECT_EQ(colours(), dark);
}

// The library, insights and the editor (continuous, then paged) with a document open.
TEST_F(LiveAppearanceTest, LibraryInsightsAndTheEditorFollowTheSwitch)
{
    open("light", NavigationDestination::of(Kind::home));
    // Dated days back, the cards' "… ago" reads the same in every grab, however long they take.
    clock.advance(-std::chrono::hours(72));
    const QUuid created = library->createDocument(QStringLiteral("Harbor Lights"), true).id;
    // Written to disk, so the windows opened afresh below find it.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("The tide.")); });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    // The windows opened afresh below read the library again, which dates a draft by its file
    // when that is later: the file is dated days back too.
    {
        QFile file(library->storageFolders().documentFile(*library->currentDocument()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(library->currentDocument()->lastModified, QFileDevice::FileModificationTime));
    }
    const QString id = Uuid::canonical(created);
    for (const NavigationDestination& destination :
         {NavigationDestination::of(Kind::library), NavigationDestination::of(Kind::insights),
          NavigationDestination::manuscriptWorkspace(id)}) {
        SCOPED_TRACE(QStringLiteral("destination %1").arg(int(destination.kind)).toStdString());
        expectFollowsSwitch(destination, [&]() -> QWidget* { return &window->window(); });
    }
    SCOPED_TRACE("the paged editor");
    Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("paged"));
    expectFollowsSwitch(NavigationDestination::manuscriptWorkspace(id), [&]() -> QWidget* { return &window->window(); });
}
