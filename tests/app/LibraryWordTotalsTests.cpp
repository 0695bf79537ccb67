// The library's word total as Home's headline card and Insights show it, through the window the
// application builds and the writing history it keeps (as main.cpp wires it): both count every
// document of the library, not only the one open. (The "TOTAL WORDS" tile of Home's Continue
// Writing card is that draft's own count.)

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "services/NavigationDestination.h"
#include "services/insights/WritingHistoryLibraryObserver.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "support/LibraryTestSupport.h"
#include "support/MenuText.h"
#include "support/StoreFile.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"
#include "views/insights/InsightsView.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace library_word_totals_tests {

// Drives the real window over a library on disk: drafts are made through the naming sheet, typed,
// saved, and the totals are then read from the labels on screen. The library, the window and the
// shared writing history all work on the one model store opened in SetUp, so a saved draft reaches
// the counts through the same wiring the tests look at. Each draft has to be on disk and taken in
// by the history before a screen is read, which is why nearly every step polls with pumpUntil. The
// history service and the settings are shared by the whole process, so SetUp points them at this
// fixture and TearDown detaches the history.
class LibraryWordTotals : public test::LibraryFolderTest {
protected:
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    // Built on references to the library and the container, so it is declared last and released
    // first.
    std::unique_ptr<ApplicationWindow> app;

    void SetUp() override
    {
        // Stored before the window is built; otherwise drafts would open in the paged editor,
        // which is the default.
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        // With autosave off, the Save action triggered in writeDraft is what puts the words on
        // disk, at a known moment.
        library->setAutoSaveEnabled(false);
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
        WritingHistoryTrackingService::shared().configure(&container->mainContext());
        (new WritingHistoryLibraryObserver(*library, WritingHistoryTrackingService::shared(), library.get()))->start();
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().resize(1300, 900);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        // Qt gives a widget keyboard focus only while its window is active, and the tests call
        // setFocus before typing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }
    void TearDown() override
    {
        // Also runs when an assertion in SetUp failed, with the window perhaps never built;
        // resetting an empty pointer does nothing.
        app.reset();
        // The service outlives the fixture, so it must let go of the context before the container
        // that owns it is destroyed.
        WritingHistoryTrackingService::shared().configure(nullptr);
    }

    // Returns void because the ASSERT macros leave the function with a bare return. Give each
    // draft its own title and text: the waits below tell a new draft from an earlier one by them.
    void writeDraft(const QString& title, const QString& text)
    {
        app->window().appState()->requestNewDocument(std::nullopt);
        ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        // Typing replaces the selection, so a name already in the field does not end up in the
        // title.
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        // The previous draft stays current until the new one opens, so the title is compared as
        // well as the editor being there. Typing any sooner could go into the wrong document.
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->title == title
                && !app->window().appState()->isCreatingDocument() && app->window().documentEditor()
                && app->window().documentEditor()->editor();
        }));
        QWidget* view = app->window().documentEditor()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, text);
        // Waits for the typed words to reach the document itself, so that Save has the complete
        // text to write.
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == text; }))
            << library->currentDocument()->content.string().toStdString();
        QAction* save = test::enabledAction(app->window(), QStringLiteral("Save"));
        ASSERT_TRUE(save);
        save->trigger();
        // Saved: the library folder holds the words.
        ASSERT_TRUE(pumpUntil([&] {
            // Searches the raw bytes of every file, which works because the texts are plain words
            // that are stored unbroken. A file that can't be opened is passed over and looked at
            // again on the next poll.
            QDirIterator files(local(), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                    return true;
            }
            return false;
        })) << "not saved";
        ASSERT_TRUE(pumpUntil([] { return WritingHistoryTrackingService::shared().isIdle(); }));
    }

    // Joins the value of every matching card, so comparing with "7" also proves there is exactly
    // one and that it is visible: two cards would give "7|7", a hidden one "7 (hidden)", none an
    // empty string.
    QString shownValue(const char* cardName, const char* valueName)
    {
        QStringList shown;
        for (QWidget* card : app->window().findChildren<QWidget*>(QString::fromLatin1(cardName)))
            if (auto* value = card->findChild<QLabel*>(QString::fromLatin1(valueName)))
                shown << value->text() + (card->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        return shown.join(u'|');
    }
};

} // namespace library_word_totals_tests

using namespace library_word_totals_tests;

TEST_F(LibraryWordTotals, HomeAndInsightsShowTheWholeLibrarysWords)
{
    // Five words and two make the expected 7. The second draft is the open one, so a total that
    // counted only it would show 2.
    writeDraft(QStringLiteral("Salt Road"), QStringLiteral("one two three four five"));
    writeDraft(QStringLiteral("Heron Bay"), QStringLiteral("six seven"));

    app->window().appState()->handleNavigation(NavigationDestination::of(Kind::home));
    // The library's total is the headline card of the writing activity, opened by its toggle.
    QToolButton* toggle = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QToolButton* b : app->window().findChildren<QToolButton*>(QStringLiteral("writingActivityToggle")))
            if (b->isVisible())
                toggle = b;
        return toggle != nullptr;
    }));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return shownValue("stat-TOTAL WORDS", "value") == QStringLiteral("7"); }, 5000))
        << "home: " << shownValue("stat-TOTAL WORDS", "value").toStdString();

    app->window().appState()->handleNavigation(NavigationDestination::of(Kind::insights));
    QString insights;
    // The summary cards share one object name and are told apart by accessible name. The last text
    // read stays in `insights` for the failure message.
    EXPECT_TRUE(pumpUntil([&] {
        for (QWidget* card : app->window().findChildren<QWidget*>(QStringLiteral("summaryCard")))
            if (card->isVisible() && card->accessibleName() == QStringLiteral("Tracked Words"))
                insights = card->findChild<QLabel*>(QStringLiteral("summaryValue"))->text();
        return insights == QStringLiteral("7");
    }, 5000)) << "insights: " << insights.toStdString();
}

// Leaving Insights discards its choices: coming back shows Momentum, with no day picked.
TEST_F(LibraryWordTotals, InsightsStartsAfreshWhenTheAuthorComesBack)
{
    writeDraft(QStringLiteral("Salt Road"), QStringLiteral("one two three"));
    app->window().appState()->handleNavigation(NavigationDestination::of(Kind::insights));
    InsightsView* insights = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        insights = app->window().findChild<InsightsView*>();
        return insights && insights->isVisible();
    }));
    auto* picker = insights->findChild<QTabBar*>(QStringLiteral("insightsSectionPicker"));
    ASSERT_TRUE(picker);
    picker->setFocus();
    // Two steps right take the picker from index 0 to index 2; the score chart appearing proves
    // the section really changed before the test leaves it.
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Right);
    ASSERT_TRUE(pumpUntil([&] { return insights->findChild<QWidget*>(QStringLiteral("editorScoreTrendChart")) != nullptr; }));
    // Set directly, so that the checks after the return have something that must have been
    // cleared.
    insights->data().selectedMomentumDate = QDateTime::currentDateTime();
    insights->data().selectedDraftHealthDate = QDateTime::currentDateTime();

    app->window().appState()->handleNavigation(NavigationDestination::of(Kind::home));
    // The same view pointer is used after leaving, which relies on the window hiding Insights and
    // not deleting it. That is also how old choices could survive.
    ASSERT_TRUE(pumpUntil([&] { return !insights->isVisible(); }));
    app->window().appState()->handleNavigation(NavigationDestination::of(Kind::insights));
    ASSERT_TRUE(pumpUntil([&] { return insights->isVisible(); }));
    EXPECT_EQ(insights->data().selectedSection, InsightsSection::momentum);
    // The stored section and the tab bar are checked separately, since one could be reset without
    // the other.
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_FALSE(insights->data().selectedMomentumDate);
    EXPECT_FALSE(insights->data().selectedDraftHealthDate);
    EXPECT_FALSE(insights->data().selectedContinuityFilter);
    EXPECT_TRUE(pumpUntil([&] {
        auto* trend = insights->findChild<QWidget*>(QStringLiteral("momentumTrendChart"));
        return trend && trend->isVisible();
    }));
}
