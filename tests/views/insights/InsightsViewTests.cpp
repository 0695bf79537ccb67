// The Insights screen over a real store: the summary strip, the section picker driven from
// the keyboard, the filter chips, the buttons that hand a draft to the window, and the rows.

#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/writing/Manuscript.h"
#include "services/insights/WritingHistoryLibraryObserver.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"
#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/ThemeLabel.h"
#include "views/insights/InsightActionButton.h"
#include "views/insights/InsightBarRow.h"
#include "views/insights/InsightListRow.h"
#include "views/insights/InsightsView.h"
#include "views/components/DateSeriesChart.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

#include <QThread>
#include <QTimeZone>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The one id that Screen's documentExists accepts. A record carrying it counts as a draft the
// library has, and any other id, such as the one ending in 2 further down, as a draft that is
// gone.
const QString documentID = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");

// Searches the whole tree below root, so it serves for the full view as well as for one card. A
// null objectName becomes a null QString, which findChildren takes as no name filter:
// texts(header, nullptr) returns every label's text, whatever the label is called.
QStringList texts(QWidget* root, const char* objectName)
{
    QStringList found;
    for (auto* label : root->findChildren<QLabel*>(QString::fromLatin1(objectName)))
        found << label->text();
    return found;
}

// Compares the full title and returns the first match in child order, or nullptr. Where several
// rows carry a button of the same title, the test has to narrow the rows first to know which one
// it gets.
InsightActionButton* button(QWidget* root, const QString& title)
{
    for (auto* b : root->findChildren<InsightActionButton*>())
        if (b->text() == title)
            return b;
    return nullptr;
}

struct Screen {
    // The order of these members matters. The store's file lies in the folder, context refers into
    // the store, and the view reads through context. Members are destroyed in reverse order, so
    // the view goes first, then the store, then the folder.
    test::TemporaryDataFolder folder;
    std::unique_ptr<store::ModelContainer> store = test::openModelStore(folder.filePath("insights.store"));
    store::ModelContext& context = store->mainContext();
    struct Request {
        QString id;
        std::optional<QString> title;
        std::optional<InsightsDraftFocusAction> focus;
    };
    // One entry for each time the view hands a draft to its window, in order. Tests check the size
    // before they read requests[0], so a click that did nothing ends the test instead of reading
    // past the end.
    std::vector<Request> requests;
    std::unique_ptr<InsightsView> view;

    // Call it after the records a test needs from the start have been saved. The view gets no
    // library, so the two hooks below stand in for one. They can be set only once the view exists,
    // which is why refresh() comes after them.
    void open()
    {
        view = std::make_unique<InsightsView>(nullptr, &context, [this](const QString& id, const std::optional<QString>& title,
                                                                         const std::optional<InsightsDraftFocusAction>& focus) {
            requests.push_back({id, title, focus});
        });
        view->data().documentExists = [](const QString& id) { return id == documentID; };
        // Gives the word count at once as zero, so without history the first summary card reads
        // "0" and the test need not wait for a count.
        view->data().libraryWordCount = [] { return qint64(0); };
        view->resize(1100, 900);
        view->show();
        view->refresh();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(InsightsView, SummaryStripWithoutAndWithHistory)
{
    Screen s;
    s.open();
    // With no records the first three cards show zero, but the score card shows "--", because a
    // score of 0 would look like a real result.
    EXPECT_EQ(texts(s.view.get(), "summaryValue"), (QStringList{"0", "0", "0", "--"}));
    EXPECT_EQ(texts(s.view.get(), "summaryDetail"),
              (QStringList{"Latest total", "Last 30 days", "No resolved issues yet", "No score history yet"}));
    EXPECT_EQ(s.view->findChildren<QLabel*>("emptyCardMessage").size(), 3) << "two charts and the day card";

    const QDateTime today = QDate::currentDate().startOfDay();
    // The 12345 is the day's words and the last number, 3, its saves. They come back below as
    // "12.3K" in the first card and "3" in the second.
    s.context.insert(std::make_unique<DailyWritingHistory>(today, dayKey(today), today, 12345, 60000, 4, 1, 3,
                                                           QStringList{documentID}));
    auto* resolved = s.context.create<ContinuityIssue>();
    // The issue is stored as already resolved, so the third card stays at 0 and only its detail
    // line changes, to "1 resolved".
    resolved->statusRaw = QStringLiteral("resolved");
    // The score also sets the time: 3600 * 80 / 10 is 28800 seconds, eight hours into the day, and
    // 85 gives 30600, half an hour later. So 85 is the latest score and the card's value, while
    // the average of 82.5 is shown rounded up as 83.
    for (qint64 score : {80, 85})
        s.context.insert(std::make_unique<EditorScoreHistory>(QUuid::createUuid().toString(), std::nullopt,
                                                              QStringLiteral("Draft"), today.addSecs(3600 * score / 10),
                                                              score));
    ASSERT_TRUE(s.context.save());
    QCoreApplication::processEvents(); // the screen re-reads after the save
    EXPECT_EQ(texts(s.view.get(), "summaryValue"), (QStringList{"12.3K", "3", "0", "85"}));
    EXPECT_EQ(texts(s.view.get(), "summaryDetail"),
              (QStringList{"Latest total", "Last 30 days", "1 resolved", "Avg 83"}));
    EXPECT_TRUE(s.view->findChildren<QLabel*>("emptyCardMessage").size() <= 1) << "the charts are drawn";

    // Too narrow for four cards side by side: one under the other.
    auto cards = s.view->findChildren<QWidget*>("summaryCard");
    ASSERT_EQ(cards.size(), 4);
    // Equal tops of the first and the last card mean that all four share one row. The same card
    // pointers are read again after the resize.
    EXPECT_EQ(cards[0]->y(), cards[3]->y());
    s.view->resize(420, 900);
    QCoreApplication::processEvents();
    EXPECT_LT(cards[0]->y(), cards[1]->y());
}

// In light appearance the page shows its own near-white, not the window colour, between and
// around its cards.
TEST(InsightsView, ThePageBackgroundShowsBetweenTheCards)
{
    Screen s;
    s.open();
    const QImage shot = s.view->grab().toImage();
    // Just inside the bottom-left corner: below the last card, in the column's bottom margin.
    EXPECT_EQ(QColor(shot.pixel(4, shot.height() - 6)), QColor(250, 250, 251));
    // The middle of the page's top margin, above the first card.
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 6)), QColor(250, 250, 251));
}

TEST(InsightsView, SectionsFromTheKeyboardAndFilterChips)
{
    Screen s;
    auto* book = s.context.create<Manuscript>(QStringLiteral("Book One"));
    book->documentId = documentID;
    // Three errors and one info issue make the filter's effect countable: 4 rows without a filter,
    // 1 with the info chip. All of them belong to one manuscript, whose document id and title are
    // expected in the request later.
    for (int i = 0; i < 3; ++i) {
        auto* issue = s.context.create<ContinuityIssue>(ContinuityIssueType::timelineConflict, IssueSeverity::error);
        issue->issueDescription = QStringLiteral("Issue %1").arg(i);
        issue->manuscript = book;
    }
    auto* info = s.context.create<ContinuityIssue>(ContinuityIssueType::other, IssueSeverity::info);
    SourceReference original;
    original.fileName = QStringLiteral("Chapter 2");
    info->setOriginalSource(original);
    info->manuscript = book;
    ASSERT_TRUE(s.context.save());
    s.open();

    auto* picker = s.view->findChild<QTabBar*>("insightsSectionPicker");
    ASSERT_TRUE(picker);
    // The key goes to the tab bar itself, where Right moves the selection by one tab. Story Health
    // must therefore come directly after the section shown at the start.
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.view->data().selectedSection, InsightsSection::storyHealth);
    ASSERT_TRUE(s.view->findChild<QWidget*>("continuitySeverityChart"));
    EXPECT_EQ(s.view->findChildren<QWidget*>("issueRow").size(), 4);

    auto* chip = s.view->findChild<QAbstractButton*>("chip-severity-info");
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    // Let the view rebuild its rows before they are counted.
    QCoreApplication::processEvents();
    ASSERT_TRUE(s.view->data().selectedContinuityFilter);
    EXPECT_EQ(s.view->findChildren<QWidget*>("issueRow").size(), 1);
    ASSERT_TRUE(button(s.view.get(), "Clear Filter"));
    // "Open Continuity" carries the issue and, without a conflicting source, the original one.
    auto* continuity = button(s.view.get(), "Open Continuity");
    ASSERT_TRUE(continuity);
    QTest::mouseClick(continuity, Qt::LeftButton);
    ASSERT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(s.requests[0].id, documentID);
    EXPECT_EQ(s.requests[0].title, QStringLiteral("Book One"));
    ASSERT_TRUE(s.requests[0].focus);
    EXPECT_EQ(s.requests[0].focus->issueID, info->id());
    ASSERT_TRUE(s.requests[0].focus->sourceReference);
    EXPECT_EQ(s.requests[0].focus->sourceReference->fileName, QStringLiteral("Chapter 2"));

    // The chosen chip again clears the filter.
    QTest::mouseClick(s.view->findChild<QAbstractButton*>("chip-severity-info"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s.view->data().selectedContinuityFilter);

    // The selection survives a trip to another section.
    QTest::mouseClick(s.view->findChild<QAbstractButton*>("chip-type-timeline_conflict"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // One section on and back again. The picker pointer is still used here, while the chips are
    // looked up by name for each click, since a rebuild may replace them.
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.view->data().selectedContinuityFilter);
}

TEST(InsightsView, DraftHealthOpensProofingOnlyForDraftsTheLibraryHas)
{
    Screen s;
    const QDateTime now = QDateTime::currentDateTime();
    // The older analysis belongs to a document that documentExists refuses, the newer one to a
    // document it accepts. Both get a row, but the buttons that open a draft appear for the second
    // alone.
    s.context.insert(std::make_unique<EditorScoreHistory>(QStringLiteral("A"), QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002"),
                                                          QStringLiteral("Gone"), now.addSecs(-60), 70));
    s.context.insert(std::make_unique<EditorScoreHistory>(QStringLiteral("B"), documentID, QStringLiteral("Kept"), now, 90));
    ASSERT_TRUE(s.context.save());
    s.open();
    s.view->setSelectedSection(InsightsSection::draftHealth);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.view->findChildren<QWidget*>("analysisRow").size(), 2);
    EXPECT_EQ(s.view->findChildren<InsightActionButton*>().size(), 3) << "Open Latest Proofing, and two for Kept only";
    auto* latest = button(s.view.get(), "Open Latest Proofing");
    ASSERT_TRUE(latest);
    // Space on the focused button must do the same as a click, so the action can be reached
    // without a mouse.
    latest->setFocus();
    QTest::keyClick(latest, Qt::Key_Space);
    ASSERT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(s.requests[0].id, documentID);
    EXPECT_EQ(s.requests[0].title, QStringLiteral("Kept"));
    ASSERT_TRUE(s.requests[0].focus);
    EXPECT_EQ(s.requests[0].focus->kind, InsightsDraftFocusAction::Kind::proofing);
}

TEST(InsightRows, BarFillFollowsTheValueAndListRowShowsItsTexts)
{
    struct Case {
        qint64 value, maximum;
        double fill;
    };
    // 3 of 6 fills half. A maximum of 0 gives 0 instead of a division by zero, and 9 of 6 gives
    // 1.5, so fillFraction() itself does not cap a value above the maximum.
    for (const Case& c : {Case{3, 6, 0.5}, Case{6, 6, 1}, Case{0, 6, 0}, Case{4, 0, 0}, Case{9, 6, 1.5}}) {
        InsightBarRow row(QStringLiteral("Timeline Conflict"), c.value, Qt::blue, c.maximum);
        EXPECT_DOUBLE_EQ(row.fillFraction(), c.fill) << c.value << "/" << c.maximum;
    }
    // The row writes the number out in full, unlike the summary card, which shortens the same
    // 12345 to "12.3K".
    EXPECT_EQ(InsightBarRow(QStringLiteral("x"), 12345, Qt::blue, 20000).valueText(), QStringLiteral("12345"));
    InsightListRow list(QStringLiteral("Save events"), QStringLiteral("3"), QStringLiteral("Recorded saves during this day"));
    EXPECT_EQ(list.value(), QStringLiteral("3"));
    EXPECT_EQ(list.detail(), QStringLiteral("Recorded saves during this day"));
}

// The pill button: its icon and title stand 8 in from its left and right edges, 6 from top
// and bottom.
TEST(InsightRows, ActionButtonInsets)
{
    InsightActionButton button(QStringLiteral("Open Draft"), QStringLiteral("doc.text"), [] {});
    const QFontMetricsF metrics(button.font());
    // The symbol's width follows the font: 0.95 of the line height, rounded to a whole number,
    // plus the gap before the title. A height of 16 gives 15.2, so 15 and the gap. Measuring with
    // the button's own font keeps the check independent of the platform's font size.
    const double icon = std::round(metrics.height() * 0.95) + ControlLook::symbolGap;
    // The 16 is the left and right inset of 8 each, and the 12 below is the top and bottom inset
    // of 6 each. Both sums are rounded up, so the content is never short of a fraction of a pixel.
    EXPECT_EQ(button.sizeHint().width(), int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Open Draft")) + icon + 16)));
    EXPECT_EQ(button.sizeHint().height(), int(std::ceil(metrics.height() + 12)));
}

namespace {
// A day's record of the writing history, `daysAgo` days before today.
void addDay(store::ModelContext& context, int daysAgo, qint64 words, qint64 saves)
{
    // Counts back in calendar days and then takes the day's start. Subtracting multiples of 24
    // hours would miss midnight when the clocks change in between.
    const QDateTime day = QDate::currentDate().addDays(-daysAgo).startOfDay();
    context.insert(std::make_unique<DailyWritingHistory>(day, dayKey(day), day, words, words * 5, 1, 1, saves,
                                                         QStringList{documentID}));
}
} // namespace

// Clicking either bar of a day's pair picks that day (the day card follows it); the charts
// mark no selection of their own, and the trend's grid is the faint divider.
TEST(InsightsView, ClickingADaysBarsSelectsThatDay)
{
    Screen s;
    // Three days with gaps between them. The clicks aim at the middle one, so landing on either
    // end of the range would show as a wrong date.
    addDay(s.context, 6, 100, 2);
    addDay(s.context, 3, 150, 1);
    addDay(s.context, 0, 200, 4);
    ASSERT_TRUE(s.context.save());
    s.open();
    auto* bars = s.view->findChild<DateSeriesChart*>("momentumActivityPlot");
    ASSERT_TRUE(bars);
    const QDateTime target = QDate::currentDate().addDays(-3).startOfDay();
    const double centre = bars->xFor(target);
    // The width of one day on the axis, measured as the distance between the starts of two
    // neighbouring days.
    const double dayWidth = bars->xFor(QDate::currentDate().startOfDay()) - bars->xFor(QDate::currentDate().addDays(-1).startOfDay());
    // A day's two bars stand left and right of its centre. An offset of 0.3 of a day hits one of
    // them and stays within the half day that belongs to the target.
    for (double offset : {-dayWidth * 0.3, dayWidth * 0.3}) {
        // Clear the selection before each click. Otherwise the second round would pass on the date
        // the first one left behind.
        s.view->data().selectedMomentumDate.reset();
        s.view->rebuild();
        QCoreApplication::processEvents();
        // Look the chart up again after the rebuild, as the earlier pointer may no longer be
        // valid. The centre computed before still holds, because neither the data nor the window
        // size has changed.
        bars = s.view->findChild<DateSeriesChart*>("momentumActivityPlot");
        QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(int(std::lround(centre + offset)), int(bars->plotRect().center().y())));
        QCoreApplication::processEvents();
        ASSERT_TRUE(s.view->data().selectedMomentumDate) << offset;
        // Compared as local calendar dates, so the time of day within the selected moment does not
        // matter, and a failure prints readable dates.
        EXPECT_EQ(s.view->data().selectedMomentumDate->toLocalTime().date().toString(Qt::ISODate),
                  target.date().toString(Qt::ISODate))
            << offset;
    }
    auto* trend = s.view->findChild<DateSeriesChart*>("momentumTrendPlot");
    ASSERT_TRUE(trend);
    EXPECT_DOUBLE_EQ(trend->gridOpacity(), 0.35);
    // With a day selected, the plots look as they did without one.
    QCoreApplication::processEvents();
    bars = s.view->findChild<DateSeriesChart*>("momentumActivityPlot");
    for (DateSeriesChart* chart : {trend, bars}) {
        const QImage selected = chart->grab().toImage();
        // Taking the selection away and grabbing the same widget again leaves the selected date as
        // the one difference between the two images, so a marker of any kind would make them
        // unequal.
        chart->setSelectedDate(std::nullopt);
        const QImage unselected = chart->grab().toImage();
        EXPECT_TRUE(unselected == selected) << "no marker at the selected day: " << chart->objectName().toStdString();
    }
}

// The screen writes dates in the platform's abbreviated style and times without seconds.
TEST(InsightsView, DatesInTheAbbreviatedStyle)
{
    // A default-constructed QLocale copies the current default. It is kept here to be put back
    // after the checks, because the default applies to the whole process.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Screen s;
    // Built in the system's own time zone, so the stamp reads 8:00 wherever the test runs.
    const QDateTime at(QDate(2026, 12, 30), QTime(8, 0), QTimeZone::systemTimeZone());
    s.context.insert(std::make_unique<DailyWritingHistory>(QDate::currentDate().startOfDay(),
                                                           dayKey(QDate::currentDate().startOfDay()),
                                                           QDate::currentDate().startOfDay(), 10, 50, 1, 1, 1,
                                                           QStringList{documentID}));
    s.context.insert(std::make_unique<EditorScoreHistory>(QStringLiteral("A"), documentID, QStringLiteral("Kept"), at, 90));
    ASSERT_TRUE(s.context.save());
    s.open();
    // Newer locale data puts a narrow no-break space (U+202F) before AM and PM, older data a plain
    // one. Turning it into a plain space lets one expected text match both. The parameter is a
    // copy, since replace() edits in place.
    const auto normal = [](QString text) { return text.replace(QChar(0x202F), u' '); };
    auto* header = s.view->findChild<QWidget*>("selectedDayHeader");
    ASSERT_TRUE(header);
    const QString today = QLocale().toString(QDate::currentDate(), QStringLiteral("MMM d, yyyy"));
    EXPECT_TRUE(texts(header, nullptr).contains(today)) << texts(header, nullptr).join('|').toStdString();
    s.view->setSelectedSection(InsightsSection::draftHealth);
    QCoreApplication::processEvents();
    auto* analyses = s.view->findChild<QWidget*>("selectedDraftAnalysesCard");
    ASSERT_TRUE(analyses);
    EXPECT_TRUE(texts(analyses, nullptr).contains(QStringLiteral("Analyses for Dec 30, 2026")))
        << texts(analyses, nullptr).join('|').toStdString();
    const QStringList stamps = texts(analyses, "analysisTimestamp");
    ASSERT_EQ(stamps.size(), 1);
    EXPECT_EQ(normal(stamps[0]), QStringLiteral("Dec 30, 2026, 8:00 AM"));
    QLocale::setDefault(before);
}

// The filter chips take as many columns of at least 140 as fit, and the two upper cards of
// Story Health stand side by side only where they fit: nothing of the page is cut off.
TEST(InsightsView, ChipColumnsAdaptAndStoryHealthFitsItsWidth)
{
    Screen s;
    const ContinuityIssueType types[] = {ContinuityIssueType::attributeConflict, ContinuityIssueType::timelineConflict,
                                         ContinuityIssueType::nameInconsistency, ContinuityIssueType::ageDiscrepancy,
                                         ContinuityIssueType::missingReference, ContinuityIssueType::other};
    // One issue of each type, so the type card has six chips, and the column count below can be
    // limited by the width or by the six.
    for (ContinuityIssueType type : types)
        s.context.create<ContinuityIssue>(type, IssueSeverity::error);
    ASSERT_TRUE(s.context.save());
    s.open();
    s.view->setSelectedSection(InsightsSection::storyHealth);
    for (int width : {1600, 1200, 900, 700, 420}) {
        s.view->resize(width, 900);
        QCoreApplication::processEvents();
        // The second pass is for layout work that the first one posts while it handles the resize.
        QCoreApplication::processEvents();
        auto* scroll = s.view->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const int viewport = scroll->viewport()->width();
        // Content wider than the viewport would be cut off or need sideways scrolling.
        EXPECT_LE(scroll->widget()->width(), viewport) << width;
        auto* typeCard = s.view->findChild<QWidget*>("continuityTypeBreakdown");
        ASSERT_TRUE(typeCard);
        // The card's right edge in the coordinates of the scrolled content. Mapping it adds the
        // offsets of the parents in between, so a card pushed out to the right is noticed even if
        // it is narrow itself.
        EXPECT_LE(typeCard->mapTo(scroll->widget(), QPoint(typeCard->width(), 0)).x(), viewport) << width;
        auto* grid = typeCard->findChild<QWidget*>("insightFilterChipGrid");
        ASSERT_TRUE(grid);
        const auto chips = grid->findChildren<QAbstractButton*>();
        ASSERT_EQ(chips.size(), 6);
        // Chips in the same column share their x, so the number of different x values is the
        // number of columns.
        std::set<int> columns;
        for (auto* chip : chips) {
            columns.insert(chip->x());
            EXPECT_GE(chip->width(), 140) << width;
            EXPECT_LE(chip->geometry().right(), grid->width()) << width;
        }
        // With gaps of 8, n columns of 140 need 148n - 8, so n is (width + 8) / 148 rounded down.
        // A grid 436 wide gives 444 / 148 = 3, and one pixel less gives 2. A grid narrower than
        // one chip still has one column.
        const int fitting = std::max(1, (grid->width() + 8) / 148);
        EXPECT_EQ(int(columns.size()), std::min(fitting, 6)) << width << " grid " << grid->width();
    }
}

// The score chart's x axis carries readable dates on the plot, also when the analyses were
// made in the morning of each day (the day's start lies left of the first point).
TEST(InsightsView, ScoreAxisDatesStandOnThePlot)
{
    Screen s;
    // Six analyses on consecutive days, the last one today, each at eight in the morning. The
    // first day's midnight therefore lies eight hours left of the first point.
    const QDate first = QDate::currentDate().addDays(-5);
    for (int i = 0; i < 6; ++i)
        s.context.insert(std::make_unique<EditorScoreHistory>(QStringLiteral("S%1").arg(i), documentID, QStringLiteral("Kept"),
                                                              QDateTime(first.addDays(i), QTime(8, 0)), 70 + i));
    ASSERT_TRUE(s.context.save());
    s.open();
    s.view->setSelectedSection(InsightsSection::draftHealth);
    QCoreApplication::processEvents();
    auto* chart = s.view->findChild<DateSeriesChart*>("editorScorePlot");
    ASSERT_TRUE(chart);
    const auto labels = chart->xLabels();
    // Without this check a chart with no labels at all would pass, as the loop would have nothing
    // to test.
    ASSERT_FALSE(labels.empty());
    for (const auto& [x, text] : labels) {
        EXPECT_GE(x, chart->plotRect().left()) << text.toStdString();
        EXPECT_LE(x, chart->plotRect().right()) << text.toStdString();
        // The first midnight that falls within the points is that of the second day, and this is
        // the date each label must carry.
        EXPECT_EQ(text, QLocale().toString(first.addDays(1), QStringLiteral("MMM d")));
    }
}

namespace insights_view_library_tests {
// Adds nothing to the base fixture. The subclass gives these tests a suite name of their own.
class InsightsOverALibrary : public test::LibraryTest {};
} // namespace insights_view_library_tests
using insights_view_library_tests::InsightsOverALibrary;

// Without recorded history the Tracked Words card counts the words of every document's text,
// also of documents the library lists before reading them.
TEST_F(InsightsOverALibrary, TrackedWordsWithoutHistoryCountEveryText)
{
    {
        // Each library lives in its own block, so it is destroyed before the next one starts on
        // the same files.
        auto saving = make();
        savedDocument(*saving, QStringLiteral("One two three four five six."));
        savedDocument(*saving, QStringLiteral("Seven eight nine."));
        // Writes out what the catalog store still holds back, so that the next start finds it on
        // disk.
        saving->catalogStore().flushPendingStores();
        QThread::msleep(120); // files changed within the clock's last tick are read again
    }
    { // a start that reads the files remembers them: the next one lists them unread
        auto remembering = make();
        remembering->catalogStore().flushPendingStores();
    }
    auto library = make();
    // The catalog is loaded while events run, so its entries cannot be inspected directly after
    // make().
    ASSERT_TRUE(test::pumpUntil([&] { return library->isCatalogLoaded(); }));
    bool anyUnread = false;
    for (const WritingDocument& d : library->documentCatalog())
        anyUnread = anyUnread || !d.isContentLoaded();
    // Guards the test's premise. If every document were already read, the count of 9 would be
    // right without the path for unread texts having been used.
    EXPECT_TRUE(anyUnread) << "the case needs a document listed before it is read";
    test::TemporaryDataFolder folder;
    auto store = test::openModelStore(folder.filePath("insights.store"));
    // The observer tells the tracker where unread texts are; no store is given to the tracker,
    // so no day is recorded.
    WritingHistoryLibraryObserver observer(*library, WritingHistoryTrackingService::shared());
    // Declared after the library, the store and the observer, so the view is destroyed before the
    // things it reads from.
    InsightsView view(library.get(), &store->mainContext(), {});
    view.resize(1100, 900);
    view.show();
    QString shown;
    // All four cards share one object name, so the card is told apart by its accessible name. An
    // empty string means that no such card was found.
    const auto trackedWords = [&] {
        for (QWidget* card : view.findChildren<QWidget*>(QStringLiteral("summaryCard")))
            if (card->accessibleName() == QStringLiteral("Tracked Words"))
                return card->findChild<QLabel*>(QStringLiteral("summaryValue"))->text();
        return QString();
    };
    // The count is made off the main thread: until it is in, the card says so instead of 0.
    EXPECT_EQ(trackedWords(), QStringLiteral("…"));
    // Looks the card up anew on each round, as a rebuild may have replaced it. The expected 9 is
    // six words from the first text and three from the second. Each round stores its text in
    // shown, so a timeout reports what the card said last.
    EXPECT_TRUE(test::pumpUntil([&] {
        for (QWidget* card : view.findChildren<QWidget*>(QStringLiteral("summaryCard")))
            if (card->accessibleName() == QStringLiteral("Tracked Words"))
                shown = card->findChild<QLabel*>(QStringLiteral("summaryValue"))->text();
        return shown == QStringLiteral("9");
    }, 5000)) << shown.toStdString();
    // The tracker is shared and outlives this test, while the library behind the provider does
    // not. Taking the provider away here keeps later tests from asking for texts of a library that
    // is gone.
    WritingHistoryTrackingService::shared().setStoredTextProvider({});
}
