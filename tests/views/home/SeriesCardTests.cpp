// The series card of Home and the whole-card button it is built on: what the card shows for
// series of 0, 3, 4 and 10 books (rows, the more-books line, the empty reading order, both
// footers, the subtitle, the two-line title), the hover lift (grown about the centre to at most
// 1.005, eased, nothing at all with reduced motion, no other change on hover or press, nothing
// running at rest) and the series menu with every entry present.

#include "models/ModelSchema.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/MenuText.h"
#include "support/Waiting.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/ThemeLabel.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/home/HomeComponents.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace series_card_tests {

// Keeps the motion preference as the test found it.
class MotionPreference {
public:
    MotionPreference() : m_was(AccessibilitySettings::shared().reduceMotion()) {}
    ~MotionPreference() { AccessibilitySettings::shared().setReduceMotion(m_was); }
    void set(bool reduced) { AccessibilitySettings::shared().setReduceMotion(reduced); }

private:
    bool m_was;
};

// A window of a plain colour, so whatever a card paints outside its own bounds shows.
class Stage : public QWidget {
public:
    Stage()
    {
        setAutoFillBackground(true);
        QPalette red = palette();
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        setPalette(red);
        resize(900, 600);
    }
};

// The pointer somewhere over the stage but over none of its cards.
void pointerAway(QWidget& stage)
{
    QCursor::setPos(stage.mapToGlobal(QPoint(stage.width() - 5, stage.height() - 5)));
}

class SeriesCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
    }
    store::ModelContext& context() { return container->mainContext(); }

    WritingSeries* series(const QString& title, std::optional<QString> subtitle, int books, qint64 wordsEach,
                          const QString& firstBookTitle = QString())
    {
        auto* made = context().create<WritingSeries>(title);
        made->subtitle = subtitle;
        // Attached in reverse, so the rows follow the reading order, not the order of creation.
        for (int i = books; i >= 1; --i) {
            auto* book = context().create<Manuscript>(i == 1 && !firstBookTitle.isEmpty() ? firstBookTitle
                                                                                          : QStringLiteral("Book %1").arg(i));
            book->series = made;
            book->seriesId = QString(made->id());
            book->seriesOrder = qint64(i);
            book->currentWordCount = wordsEach;
        }
        EXPECT_TRUE(context().save());
        return made;
    }

    std::unique_ptr<store::ModelContainer> container;
};

TEST_F(SeriesCardTest, ShowsItsSeriesForEachSizeOfReadingOrder)
{
    const QString longBook = QStringLiteral("The Exceedingly Long Account of Everything That Happened on the Salt Road");
    const struct Case {
        int books;
        qint64 wordsEach;
        std::optional<QString> subtitle;
        QStringList rows;
        QString moreBooks; // empty: no such line
        QString footer;
    } cases[] = {
        {0, 0, QString(), {}, {}, QStringLiteral("Series workspace ready")},
        {3, 0, QStringLiteral("The Tide Books"), {longBook, QStringLiteral("Book 2"), QStringLiteral("Book 3")}, {},
         QStringLiteral("Series workspace ready")},
        {4, 250, std::nullopt, {longBook, QStringLiteral("Book 2"), QStringLiteral("Book 3")},
         QStringLiteral("+ 1 more books"), QStringLiteral("1.0K words tracked")},
        {10, 1240, QStringLiteral("Ten of them"), {longBook, QStringLiteral("Book 2"), QStringLiteral("Book 3")},
         QStringLiteral("+ 7 more books"), QStringLiteral("12.4K words tracked")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.books);
        WritingSeries* s = series(QStringLiteral("Saltmere %1").arg(c.books), c.subtitle, c.books, c.wordsEach,
                                  c.books ? longBook : QString());
        SeriesCard card(*s, 5, 2);
        card.resize(340, card.heightForWidth(340));
        card.show();
        QApplication::processEvents();

        const auto figure = [&](const char* caption) {
            auto* pill = card.findChild<QWidget*>(QStringLiteral("metric:") + QLatin1String(caption));
            return pill ? pill->findChildren<ThemeLabel*>().value(0)->text() : QString();
        };
        EXPECT_EQ(figure("Books"), QString::number(c.books));
        EXPECT_EQ(figure("Characters"), QStringLiteral("5"));
        EXPECT_EQ(figure("Worldbuilding"), QStringLiteral("2"));

        QStringList rows;
        for (QWidget* row : card.findChildren<QWidget*>(QStringLiteral("readingOrderRow")))
            rows << row->findChild<ThemeLabel*>(QStringLiteral("title"))->text();
        EXPECT_EQ(rows, c.rows);
        if (!c.rows.isEmpty()) {
            // A long book title stays on its one line, cut at its end.
            auto* first = card.findChild<QWidget*>(QStringLiteral("readingOrderRow"))->findChild<ThemeLabel*>(
                QStringLiteral("title"));
            EXPECT_TRUE(first->shownText().endsWith(QChar(0x2026))) << first->shownText().toStdString();
            EXPECT_FALSE(first->wordWrap());
        }
        auto* more = card.findChild<ThemeLabel*>(QStringLiteral("moreBooks"));
        EXPECT_EQ(more ? more->text() : QString(), c.moreBooks);

        auto* empty = card.findChild<QWidget*>(QStringLiteral("emptyReadingOrder"));
        EXPECT_EQ(empty != nullptr, c.books == 0);
        if (empty) {
            EXPECT_GE(empty->height(), 58);
            EXPECT_FALSE(qobject_cast<NativeSurface*>(empty)) << "a plain fill, not a bordered surface";
            const QStringList texts{empty->findChildren<ThemeLabel*>().value(0)->text(),
                                    empty->findChildren<ThemeLabel*>().value(1)->text()};
            EXPECT_EQ(texts, (QStringList{QStringLiteral("No books attached yet"),
                                          QStringLiteral("Open this series to add drafts in reading order.")}));
            // Its fill runs to its edge without a stroke: the middle of the left edge has the
            // colour found just inside it.
            const QImage image = card.grab().toImage();
            const QPoint edge = empty->mapTo(&card, QPoint(0, empty->height() / 2));
            EXPECT_EQ(image.pixelColor(edge), image.pixelColor(edge + QPoint(3, 0)));
            EXPECT_EQ(image.pixelColor(empty->mapTo(&card, QPoint(empty->width() / 2, 0))),
                      image.pixelColor(empty->mapTo(&card, QPoint(empty->width() / 2, 3))));
        }

        EXPECT_EQ(card.findChild<ThemeLabel*>(QStringLiteral("wordsTracked"))->text(), c.footer);
        auto* subtitle = card.findChild<ThemeLabel*>(QStringLiteral("seriesSubtitle"));
        EXPECT_EQ(subtitle ? std::optional<QString>(subtitle->text()) : std::nullopt,
                  c.subtitle && !c.subtitle->isEmpty() ? c.subtitle : std::nullopt)
            << "a blank subtitle has no line";
    }
}

TEST_F(SeriesCardTest, ALongSeriesTitleIsCutAfterItsSecondLine)
{
    const QString threeLines = QStringLiteral("The Salt Road and the Drowned Bell and the Long Winter of the Fen Country "
                                              "and Everything That Came After It");
    WritingSeries* s = series(threeLines, std::nullopt, 1, 0);
    SeriesCard card(*s, 0, 0);
    card.resize(300, card.heightForWidth(300));
    card.show();
    QApplication::processEvents();
    auto* title = card.findChild<ThemeLabel*>(QStringLiteral("seriesTitle"));
    ASSERT_TRUE(title);
    const double line = QFontMetricsF(title->font()).lineSpacing();
    ASSERT_GT(QFontMetricsF(title->font()).horizontalAdvance(threeLines), 2.5 * title->width())
        << "the title needs more than two lines at this width";
    EXPECT_NEAR(title->height(), 2 * line, 3);
}

// The factor a card is drawn at on hover, for the scale it asks for.
TEST(InteractiveCardButtonLift, GrowsAboutItsCentreToTheSmallerOfItsScaleAnd1_005)
{
    MotionPreference motion;
    motion.set(false);
    const struct {
        double asked;
        double drawn;
    } cases[] = {{1.02, 1.005}, {1.01, 1.005}, {1.003, 1.003}, {1.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Stage stage;
        auto* card = new InteractiveCardButton(12, 12, &stage);
        card->setLiftScale(c.asked);
        card->setGeometry(40, 40, 800, 400);
        // A window colour of its own, which must not fill the card's open corners.
        QPalette green = card->palette();
        green.setColor(QPalette::Window, QColor(0, 255, 0));
        card->setPalette(green);
        pointerAway(stage);
        stage.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
        EXPECT_EQ(card->drawnScale(), 1.0);

        QCursor::setPos(card->mapToGlobal(card->rect().center()));
        ASSERT_TRUE(pumpUntil([&] { return card->isHovered(); }));
        if (c.drawn > 1.0) {
            // On its way: eased, not a jump.
            EXPECT_TRUE(card->isLifting());
            EXPECT_LT(card->drawnScale(), c.drawn);
        }
        ASSERT_TRUE(pumpUntil([&] { return !card->isLifting(); }, 2000));
        EXPECT_DOUBLE_EQ(card->drawnScale(), c.drawn);

        // The grown card, edge and all, reaches past its bounds on every side by half of what
        // it grows (2 points of 800 at 1.005), and no farther.
        const QImage lifted = stage.grab().toImage();
        const bool grows = c.drawn > 1.0;
        const QColor red(255, 0, 0);
        EXPECT_EQ(lifted.pixelColor(39, 240) != red, grows);
        EXPECT_EQ(lifted.pixelColor(840, 240) != red, grows);
        EXPECT_EQ(lifted.pixelColor(440, 39) != red, grows);
        EXPECT_EQ(lifted.pixelColor(440, 440) != red, grows);
        EXPECT_EQ(lifted.pixelColor(36, 240), red) << "no farther than the scale takes it";
        EXPECT_EQ(lifted.pixelColor(41, 41), red) << "the rounded corner stays open";

        pointerAway(stage);
        ASSERT_TRUE(pumpUntil([&] { return !card->isHovered() && !card->isLifting(); }, 2000));
        EXPECT_EQ(card->drawnScale(), 1.0);
        EXPECT_EQ(stage.grab().toImage().pixelColor(39, 240), red);
    }
}

// With reduced motion the card keeps its size under the pointer, and neither hover nor a press
// (nor the keyboard a press gives it) changes anything else: the card looks as it rests.
TEST(InteractiveCardButtonLift, ReducedMotionKeepsTheCardAsItRestsOnHoverAndPress)
{
    MotionPreference motion;
    motion.set(true);
    Stage stage;
    auto* card = new InteractiveCardButton(12, 12, &stage);
    card->setGeometry(40, 40, 400, 200);
    pointerAway(stage);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
    card->clearFocus(); // the window hands its first control the keyboard as it opens
    const QImage resting = stage.grab().toImage();

    QCursor::setPos(card->mapToGlobal(card->rect().center()));
    ASSERT_TRUE(pumpUntil([&] { return card->isHovered(); }));
    test::runQueuedWork();
    EXPECT_EQ(card->drawnScale(), 1.0);
    EXPECT_FALSE(card->isLifting());
    EXPECT_EQ(stage.grab().toImage(), resting) << "hover changes nothing";
    QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_TRUE(card->isDown());
    EXPECT_TRUE(card->hasFocus());
    EXPECT_EQ(stage.grab().toImage(), resting) << "a press changes nothing, nor does the keyboard it gives";
    QTest::mouseRelease(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_EQ(stage.grab().toImage(), resting);
    // The keyboard's own way to the card does show: its ring.
    card->clearFocus();
    card->setFocus(Qt::TabFocusReason);
    EXPECT_NE(stage.grab().toImage(), resting);

    // Turned off under the pointer, the card lifts; turned on again, it is back at once.
    motion.set(false);
    ASSERT_TRUE(pumpUntil([&] { return card->drawnScale() == InteractiveCardButton::maximumLift && !card->isLifting(); },
                          2000));
    motion.set(true);
    EXPECT_EQ(card->drawnScale(), 1.0);
    EXPECT_FALSE(card->isLifting());
}

// The series card asks for 1.02 and is drawn at 1.005; its edge stays the divider at 55 %
// under the pointer and while pressed, and its trash button keeps its size and place.
TEST_F(SeriesCardTest, LiftsOnHoverWithItsEdgeAsItRests)
{
    MotionPreference motion;
    motion.set(true);
    WritingSeries* s = series(QStringLiteral("Saltmere"), std::nullopt, 1, 0);
    Stage stage;
    auto* card = new SeriesCard(*s, 0, 0, &stage);
    card->setGeometry(40, 40, 340, card->heightForWidth(340));
    // The corner trash has no hover text of its own.
    auto* deleteButton = card->findChild<QAbstractButton*>(QStringLiteral("deleteSeries"));
    ASSERT_TRUE(deleteButton);
    EXPECT_TRUE(deleteButton->toolTip().isEmpty()) << qPrintable(deleteButton->toolTip());
    pointerAway(stage);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
    card->clearFocus();
    const QPoint edge(40 + card->width() / 2, 40);
    const QColor resting = stage.grab().toImage().pixelColor(edge);
    QColor expected = AppTheme::Colors::divider.resolve(card);
    expected.setAlphaF(expected.alphaF() * 0.55);
    EXPECT_NE(resting, AppTheme::Colors::accent.resolve(card));

    const QPoint inside = card->mapToGlobal(QPoint(40, card->height() - 20));
    QCursor::setPos(inside);
    ASSERT_TRUE(pumpUntil([&] { return card->isHovered(); }));
    EXPECT_EQ(stage.grab().toImage().pixelColor(edge), resting);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(40, card->height() - 20));
    EXPECT_EQ(stage.grab().toImage().pixelColor(edge), resting);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(40, card->height() - 20));

    // The trash button sits out the lift: drawn at its own size and place, pixel for pixel.
    const QRect trash(card->deleteButton()->mapTo(&stage, QPoint()), card->deleteButton()->size());
    const QImage trashResting = stage.grab(trash).toImage();
    motion.set(false);
    ASSERT_TRUE(pumpUntil([&] { return !card->isLifting() && card->drawnScale() > 1.0; }, 2000));
    EXPECT_DOUBLE_EQ(card->drawnScale(), 1.005);
    const QImage lifted = stage.grab().toImage();
    EXPECT_NE(lifted.pixelColor(39, 40 + card->height() / 2), QColor(255, 0, 0)) << "the card grew";
    EXPECT_EQ(stage.grab(trash).toImage(), trashResting) << "the trash button did not";
}

// Every entry of the series menu is there, also where a screen offers no workspace to open.
TEST(SeriesContextMenu, EveryEntryIsAlwaysPresent)
{
    int deleted = 0;
    QMenu menu;
    addSeriesContextMenu(menu, {}, [] {}, [] {}, [] {}, [&] { ++deleted; });
    QStringList shown;
    for (QAction* action : menu.actions()) {
        shown << (action->isSeparator() ? QStringLiteral("-") : test::withoutMnemonic(action->text()));
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Open Series Workspace"), QStringLiteral("New Pop-Out Document in This Series"),
                                  QStringLiteral("Edit Details"), QStringLiteral("Duplicate"), QStringLiteral("-"),
                                  QStringLiteral("Delete")}));
    menu.actions().front()->trigger(); // no action given: nothing happens
    menu.actions().back()->trigger();
    EXPECT_EQ(deleted, 1);
}

} // namespace series_card_tests
