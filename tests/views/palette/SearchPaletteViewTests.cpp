// The palette over a host window, driven with real key and mouse events: typing, the three
// content states, the tinted selection following the arrows, choosing with Return or a click,
// and every way of closing, which gives the keyboard back.

#include "views/palette/SearchPaletteView.h"

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "theme/AccessibilitySettings.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/SearchPaletteState.h"
#include "views/palette/SearchResultRow.h"

#include "support/AppearanceShots.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <QTextEdit>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace mirefell;

namespace search_palette_view_tests {

// Sets just the title. The id stays whatever the document is constructed with, so a test that
// needs it reads it back from the object, as the recent documents test does with recent[1].id.
WritingDocument document(const QString& title)
{
    WritingDocument d;
    d.title = title;
    return d;
}

// Members are built in the order they are declared: the container first, then the reference to its
// main context, then the index over that context. The window comes after them, so it and the
// palettes parented to it are destroyed while the index still exists.
class SearchPaletteViewTest : public ::testing::Test {
protected:
    std::unique_ptr<store::ModelContainer> container =
        store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    store::ModelContext& context = container->mainContext();
    SearchPaletteIndex index{context};
    QMainWindow window;
    // Created without a parent. SetUp hands it to the window as its central widget, and the window
    // deletes it from then on.
    QTextEdit* editor = new QTextEdit;
    // One log for the host callbacks and for the closing notice, so comparing the whole list also
    // checks the order: the chosen action first, "closed" after it.
    QStringList calls;

    void SetUp() override
    {
        context.setAutosaveInterval(0);
        window.setCentralWidget(editor);
        window.resize(900, 700);
        window.show();
        // The editor must hold the keyboard before a palette opens, since the closing checks ask
        // whether focus came back to it.
        editor->setFocus();
        QApplication::setActiveWindow(&window);
        // hasFocus() is true only in an active window. A failed ASSERT here keeps the test body
        // from running with focus checks that could not pass.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Builds a palette over the window with callbacks that write to the log. The guarded pointer
    // turns null once the palette is deleted, and that is how the tests see that closing has
    // finished.
    QPointer<SearchPaletteView> open(std::vector<WritingDocument> recent = {})
    {
        SearchPaletteCallbacks c;
        // A missing id is logged as "open " with nothing after it, so it still shows up in the log
        // and differs from a real document.
        c.onOpenDocument = [this](const std::optional<QString>& id) { calls << QStringLiteral("open ") + id.value_or(QString()); };
        c.onSelectCharacter = [this](const QString& id) { calls << QStringLiteral("character ") + id; };
        c.onNavigateToHome = [this] { calls << QStringLiteral("home"); };
        auto* state = new SearchPaletteState(index, recent, std::nullopt, {}, std::move(c));
        // The change to shown is ignored, so opening a palette leaves the log empty and the first
        // entry comes from what the test does.
        QObject::connect(state, &SearchPaletteState::isPresentedChanged, [this](bool shown) {
            if (!shown)
                calls << QStringLiteral("closed");
        });
        QPointer<SearchPaletteView> view = new SearchPaletteView(state, &window);
        QApplication::processEvents();
        return view;
    }

    // Collects the texts of labels at any depth below the page, hidden ones included, so the
    // answer tells what the page holds and not what is on screen.
    static QStringList labels(QWidget* page)
    {
        QStringList texts;
        for (auto* label : page->findChildren<ThemeLabel*>())
            texts << label->text();
        return texts;
    }
    // Tests address these buttons by index, so adding, removing or reordering buttons on the start
    // page shifts the positions they expect.
    static std::vector<QAbstractButton*> buttons(QWidget* page)
    {
        std::vector<QAbstractButton*> list;
        for (auto* b : page->findChildren<QAbstractButton*>())
            list.push_back(b);
        return list;
    }
    // Waits for the palette to be gone and the editor to have the keyboard again.
    bool closedAndFocusReturned(QPointer<SearchPaletteView>& view)
    {
        // Focus is looked at only if the palette was deleted within two seconds; on a timeout the
        // result is false whatever holds the keyboard.
        return QTest::qWaitFor([&] { return view.isNull(); }, 2000) && editor->hasFocus();
    }
};

} // namespace search_palette_view_tests

using namespace search_palette_view_tests;

// The card grows from 95 % about the window's centre while everything fades in, quickly and
// with the keyboard in its field from the first moment; Escape gives the keyboard back at once
// and the palette shrinks out, letting clicks through. With reduced motion it is simply there
// and gone.
TEST_F(SearchPaletteViewTest, ItGrowsInWithAFadeAndShrinksOutUnlessMotionIsReduced)
{
    const QSize full = SearchPaletteView::cardSize(window.size());
    {
        // Built here and not through open(), because open() processes events and could let the
        // animation advance. The first checks need the fraction at exactly 0 and the scale at
        // exactly 0.95, which makes a 500 wide card 475 wide.
        auto* state = new SearchPaletteState(index, {}, std::nullopt, {}, {});
        QPointer<SearchPaletteView> view = new SearchPaletteView(state, &window);
        EXPECT_TRUE(view->isVisible());
        ASSERT_TRUE(view->transition());
        EXPECT_EQ(view->transition()->duration(), 150);
        EXPECT_EQ(view->transition()->easingCurve().type(), QEasingCurve::InOutQuad);
        EXPECT_DOUBLE_EQ(view->shownFraction(), 0.0);
        EXPECT_DOUBLE_EQ(view->cardScale(), 0.95);
        EXPECT_TRUE(view->searchField()->hasFocus());
        QTest::keyClicks(view->searchField(), QStringLiteral("ma"));
        EXPECT_EQ(view->searchField()->text(), QStringLiteral("ma"));

        // transition() is null whenever nothing is animating, so this wait ends when the card has
        // come to rest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->transition(); }, 2000));
        EXPECT_DOUBLE_EQ(view->shownFraction(), 1.0);
        EXPECT_DOUBLE_EQ(view->cardScale(), 1.0);
        EXPECT_FALSE(view->card()->graphicsEffect()); // the card itself is drawn at rest
        EXPECT_EQ(view->card()->size(), full);
        // QRect::center() works in whole pixels. The window gives (0 + 899) / 2 = 449 and (0 +
        // 699) / 2 = 349; a 500 by 400 card at (200, 150) gives the same point, so the two can be
        // compared exactly.
        EXPECT_EQ(view->card()->geometry().center(), QRect(QPoint(), window.size()).center());

        QTest::keyClick(view->searchField(), Qt::Key_Escape);
        // Checked straight after the key with no wait: focus has to move when closing starts, not
        // when the shrinking ends. The view must still exist at this point, because it is being
        // animated out.
        EXPECT_TRUE(editor->hasFocus());
        ASSERT_FALSE(view.isNull());
        EXPECT_TRUE(view->transition());
        EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, 2000));
    }
    // The setting is shared by the whole process. It is put back at the end of the test, since
    // palettes opened by later tests would otherwise skip their transitions.
    AccessibilitySettings::shared().setReduceMotion(true);
    {
        auto* state = new SearchPaletteState(index, {}, std::nullopt, {}, {});
        QPointer<SearchPaletteView> view = new SearchPaletteView(state, &window);
        EXPECT_FALSE(view->transition());
        EXPECT_DOUBLE_EQ(view->shownFraction(), 1.0);
        EXPECT_FALSE(view->card()->graphicsEffect());
        EXPECT_EQ(view->card()->size(), full);
        QTest::keyClick(view->searchField(), Qt::Key_Escape);
        EXPECT_TRUE(editor->hasFocus());
        // Without motion the palette may be deleted at once or hidden first and deleted later;
        // either counts as gone, so the null test has to come before the call.
        EXPECT_TRUE(!view || !view->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, 2000));
    }
    AccessibilitySettings::shared().setReduceMotion(false);
}

TEST_F(SearchPaletteViewTest, TypingShowsGroupedRowsAndArrowsMoveTheTint)
{
    // All three names contain "nel" when case is ignored, so the query below gives three rows.
    for (const char* name : {"Nell", "Nella", "Nelson"})
        context.create<EntityProfile>(EntityType::character, QString::fromLatin1(name));
    auto view = open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->searchField()->hasFocus());
    EXPECT_EQ(view->geometry(), window.rect());
    EXPECT_EQ(view->card()->size(), QSize(500, 400));
    EXPECT_EQ(view->currentContent(), view->startPage());

    QTest::keyClicks(view->searchField(), QStringLiteral("nel"));
    EXPECT_EQ(view->currentContent(), view->resultsPage());
    ASSERT_EQ(view->rows().size(), 3u);
    EXPECT_FALSE(editor->toPlainText().contains(u"nel")); // nothing typed reached the window behind
    // Returns the indices of all selected rows, not the first one found, so a comparison with a
    // single index also fails if the old row kept its tint.
    const auto tinted = [&] {
        std::vector<int> list;
        for (std::size_t i = 0; i < view->rows().size(); ++i)
            if (view->rows()[i]->isSelected())
                list.push_back(int(i));
        return list;
    };
    EXPECT_EQ(tinted(), std::vector<int>{0});
    // From row 0 three presses go to 1, to 2, and then stay on 2: the selection stops at the last
    // row and does not wrap round. Up then leads to 1, the row that Return chooses.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view->searchField(), Qt::Key_Down);
    EXPECT_EQ(tinted(), std::vector<int>{2});
    QTest::keyClick(view->searchField(), Qt::Key_Up);
    EXPECT_EQ(tinted(), std::vector<int>{1});
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    // The row's id is read after Return, while the palette is still shrinking out. This has to
    // come before the wait below, after which the view is null and its rows are gone.
    EXPECT_EQ(calls, (QStringList{"character " + view->rows()[1]->item().id(), "closed"}));
    EXPECT_TRUE(closedAndFocusReturned(view));
}

TEST_F(SearchPaletteViewTest, BlankAndUnmatchedQueriesShowNoResultsAndClearBringsTheStartPageBack)
{
    auto view = open();
    // Two spaces are not an empty query: the palette leaves the start page, yet finds nothing to
    // list.
    QTest::keyClicks(view->searchField(), QStringLiteral("  "));
    EXPECT_EQ(view->currentContent(), view->noResultsPage());
    EXPECT_TRUE(labels(view->noResultsPage()).contains(QStringLiteral("No results found")));
    EXPECT_TRUE(view->clearButton()->isVisible());
    EXPECT_TRUE(view->clearButton()->toolTip().isEmpty());
    QTest::mouseClick(view->clearButton(), Qt::LeftButton);
    EXPECT_EQ(view->searchField()->text(), QString());
    EXPECT_EQ(view->currentContent(), view->startPage());
    EXPECT_FALSE(view->clearButton()->isVisible());
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(closedAndFocusReturned(view));
}

TEST_F(SearchPaletteViewTest, StartPageShowsThreeRecentDocumentsAndItsButtonsCallThenClose)
{
    auto bare = open();
    // The "Library" heading depends on there being recent documents; "Jump Back In" is there
    // without any.
    EXPECT_FALSE(labels(bare->startPage()).contains(QStringLiteral("Library")));
    EXPECT_TRUE(labels(bare->startPage()).contains(QStringLiteral("Jump Back In")));
    // All six quick actions, whichever callbacks the host gives.
    ASSERT_EQ(buttons(bare->startPage()).size(), 6u);
    EXPECT_EQ(buttons(bare->startPage())[5]->text(), QStringLiteral("Worldbuilding"));
    QTest::mouseClick(buttons(bare->startPage())[0], Qt::LeftButton); // "Go Home"
    EXPECT_EQ(calls, (QStringList{"home", "closed"}));
    EXPECT_TRUE(closedAndFocusReturned(bare));

    // The log runs on through the whole test, so the entries of the first palette are dropped
    // before the second is compared.
    calls.clear();
    std::vector<WritingDocument> recent;
    for (const char* title : {"One", "Two", "Three", "Four", "Five"})
        recent.push_back(document(QString::fromLatin1(title)));
    auto view = open(recent);
    EXPECT_TRUE(labels(view->startPage()).contains(QStringLiteral("Library")));
    const auto list = buttons(view->startPage());
    // Five documents are given but three are listed, ahead of the six quick actions: 3 + 6 = 9
    // buttons. Indices 0 to 2 are documents, and "Go Home" moves from index 0 to index 3.
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0]->text(), QStringLiteral("One"));
    EXPECT_EQ(list[2]->text(), QStringLiteral("Three"));
    EXPECT_EQ(list[3]->text(), QStringLiteral("Go Home"));
    QTest::mouseClick(list[1], Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"open " + Uuid::canonical(recent[1].id), "closed"}));
}

TEST_F(SearchPaletteViewTest, ClickingTheDimmedLayerOrCloseCloses)
{
    auto view = open();
    // The 500 by 400 card is centred in a 900 by 700 window and starts at (200, 150), so (5, 5)
    // falls on the layer around it.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(closedAndFocusReturned(view));

    auto again = open();
    QTest::mouseClick(again.data(), Qt::LeftButton, {}, again->card()->geometry().center());
    EXPECT_FALSE(again.isNull()); // a click on the card stays with it
    auto* close = again->findChild<QAbstractButton*>(QStringLiteral("SearchPaletteClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(closedAndFocusReturned(again));
}

TEST_F(SearchPaletteViewTest, CardFitsSmallWindows)
{
    EXPECT_EQ(SearchPaletteView::cardSize(QSize(1200, 800)), QSize(500, 400));
    // Below the full size the card keeps 32 less than the window in both directions: 400 - 32 =
    // 368 and 300 - 32 = 268. The larger window above is capped at 500 by 400.
    EXPECT_EQ(SearchPaletteView::cardSize(QSize(400, 300)), QSize(368, 268));
}

// The card in both appearances, and built light then switched to dark while shown. With
// MIREFELL_SHOTS_DIR set, the shots are written there to be looked at.
TEST_F(SearchPaletteViewTest, CardFollowsTheAppearanceAndCanBeLookedAt)
{
    // "mar" occurs in all of these names and in "Marsh Mill" below, at the start of a word or of
    // the whole name, so the results shot has characters and a location to show.
    for (const char* name : {"Marguerite Fenwick", "Marsh King", "Old Mara"})
        context.create<EntityProfile>(EntityType::character, QString::fromLatin1(name), std::nullopt);
    auto* withDocument = context.create<EntityProfile>(EntityType::location, QStringLiteral("Marsh Mill"),
                                                       QStringLiteral("11111111-1111-1111-1111-111111111111"));
    (void)withDocument;
    std::vector<WritingDocument> recent = {document(QStringLiteral("Marsh Lights")), document(QStringLiteral("Ferry Crossing"))};
    // Returns a factory, not a widget, because the palette is built inside the shooting helper.
    // The factory copies the documents and the query, since it runs after this lambda has
    // returned.
    const auto build = [&](const QString& query) {
        return [this, recent, query]() -> QWidget* {
            auto* host = new QWidget;
            host->resize(760, 560);
            QHash<QString, QString> names{{QStringLiteral("11111111-1111-1111-1111-111111111111"), QStringLiteral("The Mire")}};
            auto* state = new SearchPaletteState(index, recent, Uuid::canonical(recent[0].id), names, {});
            auto* view = new SearchPaletteView(state, host);
            if (!query.isEmpty())
                QTest::keyClicks(view->searchField(), query);
            // The three letters of "mar" pass this test, so the results shot shows the tint moved
            // down from the first row. The empty query leaves the start page alone.
            if (query.size() > 2)
                QTest::keyClick(view->searchField(), Qt::Key_Down);
            return host;
        };
    };
    const QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    for (const QString& query : {QString(), QStringLiteral("mar")}) {
        const auto shots = test::shootInAppearances(build(query), QSize(760, 560));
        // In a 760 by 560 host the centred card covers y from 80 to 479, so this point lies inside
        // it, 7 pixels above its last row.
        const QPoint cardInside(380, 472); // the hint bar, between its texts
        EXPECT_GT(shots.light.pixelColor(cardInside).lightness(), 200);
        EXPECT_LT(shots.dark.pixelColor(cardInside).lightness(), 110);
        // The palette built in light and switched while shown has to pass the same limit as the
        // one built dark; a colour kept from construction would leave this pixel light.
        EXPECT_LT(shots.switched.pixelColor(cardInside).lightness(), 110);
        if (!folder.isEmpty()) {
            EXPECT_TRUE(test::saveShots(shots, folder, query.isEmpty() ? QStringLiteral("palette-start") : QStringLiteral("palette-results")));
        }
    }
}
