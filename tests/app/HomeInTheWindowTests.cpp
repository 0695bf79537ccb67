// Home inside the main window as the application builds it: "Set Up AI" presents the guided
// setup while the AI still needs setting up and opens the AI panel once it does not; Home
// brought back from another destination starts as a page built anew; and a long title never
// makes the page wider than a narrow window.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/preferences/OnboardingPreferences.h"
#include "platform/preferences/WindowPreferences.h"
#include "platform/store/ModelContainer.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/MainWindowLaunchFlow.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/ai/AISetupWizardView.h"
#include "views/home/HomeView.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace home_in_the_window_tests {

class HomeInTheWindowTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        // The welcome pages done and the AI not set up, whatever earlier tests left.
        OnboardingManager::shared().resetOnboarding();
        OnboardingManager::shared().completeOnboarding();
        OnboardingPreferences::hasSeenTips.setValue(Settings::standard(), false);
        OnboardingPreferences::dismissedAISetupSuggestion.setValue(Settings::standard(), false);
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OnboardingManager::shared().reopenAISetupWizard();
        // The narrow window these tests leave is not where the next test's window starts.
        Settings::standard().remove(WindowPreferences::mainWindowGeometry.key());
    }

    void openWindow(int width = 1300)
    {
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(width, 900);
        window().show();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        state().handleNavigation(NavigationDestination::of(Kind::home));
        ASSERT_TRUE(pumpUntil([&] { return home() && home()->isVisible() && home()->data().summariesReady(); }));
    }
    void addDocument(const QString& title)
    {
        library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(QStringLiteral("The tide came in.")); });
        library->markDocumentModified();
        ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    }

    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    MainShellView& shell() { return *window().shell(); }
    HomeView* home() { return qobject_cast<HomeView*>(shell().content()->homeScreen()); }
    // A visible button of the page by its text.
    QAbstractButton* button(const QString& text)
    {
        if (!home())
            return nullptr;
        for (QAbstractButton* b : home()->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == text)
                return b;
        return nullptr;
    }
    [[nodiscard]] bool click(const QString& text)
    {
        QAbstractButton* target = nullptr;
        if (!pumpUntil([&] { return (target = button(text)) != nullptr; }, 3000))
            return false;
        home()->findChild<QScrollArea*>()->ensureWidgetVisible(target);
        QApplication::processEvents();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        return true;
    }
    bool shown(const char* name) const
    {
        auto* page = const_cast<HomeInTheWindowTest*>(this)->home();
        auto* w = page ? page->findChild<QWidget*>(QLatin1String(name)) : nullptr;
        return w && w->isVisible();
    }
    [[nodiscard]] bool go(Kind kind)
    {
        state().handleNavigation(NavigationDestination::of(kind));
        return pumpUntil([&] { return state().selectedDestination().kind == kind; }, 3000);
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

// While the AI still needs setting up, the suggestion's button presents the guided setup; once
// the author has put the setup away, the same button opens the AI panel. The card stays.
TEST_F(HomeInTheWindowTest, SetUpAIPresentsTheSetupWhileItIsDueAndOtherwiseOpensTheAIPanel)
{
    openWindow();
    ASSERT_TRUE(click(QStringLiteral("Set Up AI")));
    EXPECT_TRUE(pumpUntil([&] {
        auto* wizard = window().findChild<AISetupWizardView*>();
        return wizard && wizard->isVisible();
    }, 3000));
    // The author puts the setup away.
    OnboardingManager::shared().dismissAISetupWizard();
    if (auto* wizard = window().findChild<AISetupWizardView*>())
        wizard->close();

    ASSERT_FALSE(window().findChild<MainAIChatState*>()->showingAIPanel());
    ASSERT_TRUE(click(QStringLiteral("Set Up AI")));
    EXPECT_TRUE(pumpUntil([&] { return window().findChild<MainAIChatState*>()->showingAIPanel(); }, 3000));
    EXPECT_TRUE(shown("aiSetupSuggestionCard"));
}

// What the author opened on Home (the activity group, the detailed insights, all tips, a date
// filter) is closed again when Home comes back from another destination.
TEST_F(HomeInTheWindowTest, HomeComingBackFromElsewhereStartsAsAPageBuiltAnew)
{
    addDocument(QStringLiteral("Harbor Lights"));
    openWindow();
    ASSERT_TRUE(click(QStringLiteral("Writing Activity")));
    ASSERT_TRUE(click(QStringLiteral("More Insights")));
    ASSERT_TRUE(click(QStringLiteral("More Tips")));
    ASSERT_TRUE(click(QStringLiteral("Today")));
    ASSERT_TRUE(pumpUntil([&] {
        return shown("detailedInsights") && button(QStringLiteral("Show Less")) && home()->data().documentFilter == DocumentFilter::today;
    }, 3000));

    ASSERT_TRUE(go(Kind::library));
    ASSERT_TRUE(go(Kind::home));
    EXPECT_TRUE(pumpUntil([&] {
        return home()->isVisible() && button(QStringLiteral("More Tips")) && !shown("statisticsSection");
    }, 3000));
    EXPECT_FALSE(home()->isShowingDetailedInsights());
    EXPECT_FALSE(home()->data().showingAllTips);
    EXPECT_EQ(home()->data().documentFilter, DocumentFilter::all);
    ASSERT_TRUE(click(QStringLiteral("Writing Activity")));
    EXPECT_TRUE(pumpUntil([&] { return button(QStringLiteral("More Insights")) != nullptr; }, 3000));
    EXPECT_FALSE(shown("detailedInsights"));
}

// In a narrow window a book with a long title keeps the page inside its viewport: the title
// ends in an ellipsis on one line and the controls at the right stay in sight.
TEST_F(HomeInTheWindowTest, ALongTitleNeverMakesThePageWiderThanANarrowWindow)
{
    addDocument(QStringLiteral("Book One of the Tidewater with an extremely long title that should be cut short "
                               "somewhere before the words and the date"));
    for (int width : {1300, 900, 0}) {
        if (!app)
            openWindow(width);
        // 0: as narrow as the window goes.
        width = std::max(width, window().minimumWidth());
        SCOPED_TRACE(width);
        window().resize(width, 900);
        auto* scroll = home()->findChild<QScrollArea*>();
        ASSERT_TRUE(pumpUntil([&] { return window().width() == width; }, 3000)) << window().width() << " min " << window().minimumSizeHint().width() << " " << window().minimumWidth();
        ASSERT_TRUE(pumpUntil([&] {
            QWidget* page = scroll->widget();
            return page && page->width() <= scroll->viewport()->width() && button(QStringLiteral("View Library"));
        }, 3000)) << scroll->widget()->width() << " > " << scroll->viewport()->width();
        QAbstractButton* viewLibrary = button(QStringLiteral("View Library"));
        const QRect onViewport(viewLibrary->mapTo(scroll->viewport(), QPoint(0, 0)), viewLibrary->size());
        EXPECT_LE(onViewport.right(), scroll->viewport()->width());
        ThemeLabel* title = nullptr;
        for (auto* l : home()->findChildren<ThemeLabel*>(QStringLiteral("title")))
            if (l->isVisible() && l->text().startsWith(QStringLiteral("Book One")))
                title = l;
        ASSERT_TRUE(title);
        if (width < 1000)
            EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026)))
                << title->shownText().toStdString() << " " << title->width() << " " << scroll->viewport()->width();
    }
}

} // namespace home_in_the_window_tests
