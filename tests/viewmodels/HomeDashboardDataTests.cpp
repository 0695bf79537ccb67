/*
 * Checks the figures and texts of the home dashboard and the background pass that counts words for
 * it. The fixture joins three sources: the library's catalog, an in-memory model store and a clock
 * fixed at 15:00 on one Tuesday. Store and catalog changes reach the dashboard through refresh(),
 * while search, filter and summaries are plain fields that take effect at once.
 * HomeSummaryRefresher runs its pass in the background and publishes through the event loop, so
 * those tests pump events until a result arrives. HomeSummaryPass tests call the same computation
 * directly, with sources made by hand. Word counts come from text in memory, from a file, or from
 * figures remembered for that file.
 */
#include "viewmodels/HomeDashboardData.h"
#include "services/library/LibraryCatalogStore.h"
#include "viewmodels/HomeSummaryRefresher.h"

#include "models/ModelSchema.h"
#include "models/editor/DailyWritingHistory.h"
#include "models/story/EntityProfile.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"

#include <QFile>
#include <QFutureWatcher>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

using namespace mirefell;

namespace home_dashboard_data_tests {

// Builds times from calendar dates in the local zone, so a day's start is local midnight even when
// the clocks changed in between.
QDateTime at(const QDate& day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second), QTimeZone::systemTimeZone());
}

const QDate today(2026, 3, 31); // a Tuesday
// Depends on today, which is initialised first because it stands above in the same file.
const QDateTime now = at(today, 15);

// Fixture with a real document library and a model store in memory. The dashboard data gets a
// plain pointer to the library and is declared after it, so it is destroyed first.
class HomeDashboardDataTest : public test::LibraryFolderTest {
protected:
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    HomeDashboardData data;

    void SetUp() override
    {
        library = std::make_unique<DocumentManager>(libraryOptions());
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        data.library = library.get();
        // The fixed clock makes ranges such as "today" and "this week" independent of when the
        // tests run.
        data.now = [] { return now; };
    }
    store::ModelContext& context() { return container->mainContext(); }

    // A tracked document with the given text and modification time.
    WritingDocument document(const QString& title, const QDateTime& modified, const QString& text = QString())
    {
        WritingDocument d(AttributedString(text), title);
        d.lastModified = modified;
        // Enters the document in the catalog only through the store, without opening it. The
        // returned copy is used for its ID.
        library->catalogStore().upsertDocumentCatalog(d, false);
        return d;
    }
    Manuscript* book(const WritingDocument& d, WritingSeries* series = nullptr)
    {
        auto* m = context().create<Manuscript>(d.title);
        // The canonical form of the ID is what ties a manuscript to its catalog entry, so it must
        // be written the same way here as elsewhere.
        m->documentId = Uuid::canonical(d.id);
        if (series) {
            // Both the relation and the plain ID are filled, so the book belongs to the series
            // whichever of the two is read.
            m->series = series;
            m->seriesId = QString(series->id());
        }
        return m;
    }
    // Adds one day's history record. The words argument is the running total at that day, not what
    // was written on it, so later checks work with differences between records.
    void day(int daysAgo, qint64 words, qint64 documents = 1, qint64 edited = 0, qint64 saves = 0, QStringList ids = {})
    {
        const QDateTime start = at(today.addDays(-daysAgo));
        context().insert(std::make_unique<DailyWritingHistory>(start, dayKey(start), start.addSecs(3600), words, 0,
                                                               documents, edited, saves, ids));
    }
    void refresh()
    {
        // Fetching comes first because update works on what was fetched. Records created after
        // this call stay unseen until the next refresh.
        data.fetch(context());
        data.update();
    }
    void summariesWithTotal(qint64 total)
    {
        // Stands in for a finished counting pass in which only the total is known.
        HomeSummaries s;
        s.totalWordCount = total;
        data.summaries = s;
    }
};

std::vector<QString> titles(const std::vector<LibraryDocumentItem>& items)
{
    std::vector<QString> out;
    for (const auto& item : items)
        out.push_back(item.title());
    return out;
}

TEST_F(HomeDashboardDataTest, EntriesAreNewestFirstFilteredByDateAndSearch)
{
    const QDateTime noon = at(today, 12);
    WritingDocument a = document(QStringLiteral("Alpha"), noon);
    WritingDocument b = document(QStringLiteral("Beta"), noon);
    // One second past seven days, and the next document one hour short of them: the two sides of
    // the weekly limit.
    document(QStringLiteral("Old Draft"), now.addDays(-7).addSecs(-1));
    document(QStringLiteral("Recent Draft"), now.addDays(-6).addSecs(-23 * 3600));
    // A book whose manuscript was edited after its file: placed by the manuscript's edit.
    WritingDocument late = document(QStringLiteral("Late Book"), at(today.addDays(-300)));
    book(late)->lastEditedAt = at(today, 14);
    refresh();

    // Alpha and Beta have the same time, so their canonical IDs decide the order. The IDs differ
    // from run to run, which is why the expected order is worked out here.
    const bool aFirst = Uuid::canonical(a.id) < Uuid::canonical(b.id);
    const QString first = aFirst ? QStringLiteral("Alpha") : QStringLiteral("Beta");
    const QString second = aFirst ? QStringLiteral("Beta") : QStringLiteral("Alpha");
    EXPECT_EQ(titles(data.filteredDocuments()),
              (std::vector<QString>{QStringLiteral("Late Book"), first, second, QStringLiteral("Recent Draft"),
                                    QStringLiteral("Old Draft")}));

    data.documentFilter = DocumentFilter::thisWeek;
    EXPECT_EQ(data.filteredDocuments().size(), 4u) << "7 days and 1 second ago is out, 6 days 23 hours is in";
    data.documentFilter = DocumentFilter::today;
    // Late Book, Alpha and Beta. The filter uses the manuscript's edit at 14:00, although the
    // book's file is 300 days old.
    EXPECT_EQ(data.filteredDocuments().size(), 3u);

    data.documentFilter = DocumentFilter::all;
    // The query is not trimmed: a single blank finds the titles that contain one, which drops
    // Alpha and Beta.
    data.searchQuery = QStringLiteral(" ");
    EXPECT_EQ(titles(data.filteredDocuments()),
              (std::vector<QString>{QStringLiteral("Late Book"), QStringLiteral("Recent Draft"), QStringLiteral("Old Draft")}));
    data.searchQuery = QStringLiteral("DRAFT");
    EXPECT_EQ(data.filteredDocuments().size(), 2u);

    EXPECT_EQ(data.documentsEditedToday(), 2) << "the catalog's own dates, not the manuscript's";
    EXPECT_EQ(data.mostRecentDocument()->title, QStringLiteral("Alpha")) << "equal dates: the earlier in the catalog";
}

TEST_F(HomeDashboardDataTest, LibraryMixCountsStandaloneAndSeriesBooks)
{
    refresh();
    // An empty library gives no slices at all, not two slices of zero.
    EXPECT_TRUE(data.libraryMixData().empty());
    EXPECT_FALSE(data.mostRecentDocument());
    EXPECT_EQ(HomeSummaryRefresher::refreshID(library->documentCatalog()), QString());

    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    book(document(QStringLiteral("One"), now), saga);
    book(document(QStringLiteral("Two"), now), saga);
    // This document has no manuscript, and so counts as a standalone book.
    document(QStringLiteral("Alone"), now);
    refresh();
    // Counts the books inside series, not the series: Saga alone holds two.
    EXPECT_EQ(data.groupedDocumentCount(), 2);
    EXPECT_EQ(data.standaloneBookCount(), 1);
    const auto mix = data.libraryMixData();
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix[0].label, QStringLiteral("Standalone"));
    EXPECT_EQ(mix[0].value, 1);
    EXPECT_EQ(mix[1].label, QStringLiteral("In Series"));
    EXPECT_EQ(mix[1].value, 2);
}

TEST_F(HomeDashboardDataTest, SeriesSortSearchAndBibleCounts)
{
    const QDateTime when = at(today, 9);
    auto* beta = context().create<WritingSeries>(QStringLiteral("Beta"));
    auto* alpha = context().create<WritingSeries>(QStringLiteral("alpha"));
    auto* newest = context().create<WritingSeries>(QStringLiteral("Zed"));
    beta->updatedAt = when;
    alpha->updatedAt = when;
    // A minute newer than the other two, so Zed leads by date although its title sorts last.
    newest->updatedAt = when.addSecs(60);
    newest->subtitle = QStringLiteral("The Salt Road");

    WritingDocument first = document(QStringLiteral("Book One"), now);
    book(first, alpha);
    const QString firstId = Uuid::canonical(first.id);
    // A profile can belong to a series directly or through the document ID of one of its books,
    // and the cases below use both ways.
    const auto profile = [&](EntityType type, WritingSeries* series, std::optional<QString> documentId) {
        auto* p = context().create<EntityProfile>(type, QStringLiteral("P"), documentId);
        p->series = series;
        return p;
    };
    profile(EntityType::character, alpha, std::nullopt);
    profile(EntityType::location, alpha, std::nullopt);
    profile(EntityType::character, nullptr, firstId);                   // a book of the series
    profile(EntityType::character, nullptr, QStringLiteral("ELSEWHERE")); // another book
    profile(EntityType::character, alpha, std::nullopt)->typeRaw = QStringLiteral("mystery"); // reads as character
    auto* culture = context().create<Culture>();
    culture->series = alpha;
    auto* connection = context().create<WorldbuildingConnection>();
    connection->documentId = firstId;
    refresh();

    std::vector<QString> order;
    for (auto* s : data.filteredSeries())
        order.push_back(s->title());
    // Newest first, then by title without regard to case. A case-sensitive comparison would put
    // Beta before alpha, as capital letters have the lower codes.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("Zed"), QStringLiteral("alpha"), QStringLiteral("Beta")}));
    // The series' own character, the one attached to Book One and the one with the unknown type.
    // The location and the character of another book stay out.
    EXPECT_EQ(data.seriesCharacterCount(*alpha), 3);
    EXPECT_EQ(data.seriesWorldbuildingCount(*alpha), 2);
    EXPECT_EQ(data.seriesCharacterCount(*beta), 0);

    data.searchQuery = QStringLiteral("salt");
    // Only the subtitle "The Salt Road" contains the word, so the search looks beyond the title.
    ASSERT_EQ(data.filteredSeries().size(), 1u);
    EXPECT_EQ(data.filteredSeries()[0], newest);
}

// The search ignores case, and a letter with its accent written as one character or as a base
// letter with a combining mark is the same letter, in titles and in a series' summary.
TEST_F(HomeDashboardDataTest, SearchMatchesCanonicallyEqualSpellings)
{
    const QString precomposed = QStringLiteral("Caf\u00E9 Noir");
    const QString decomposed = QStringLiteral("Cafe\u0301 Blanc");
    document(precomposed, now);
    // The times are a minute apart so that the order of the results is fixed and does not fall to
    // the random IDs.
    document(decomposed, now.addSecs(-60));
    document(QStringLiteral("Cafe Plain"), now.addSecs(-120));
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    saga->summary = QStringLiteral("Set in a CAF\u00C9 by the fen.");
    refresh();

    struct Case {
        QString query;
        std::vector<QString> documents;
        size_t series;
    } cases[] = {
        {QStringLiteral("caf\u00E9"), {precomposed, decomposed}, 1},
        {QStringLiteral("CAFE\u0301"), {precomposed, decomposed}, 1},
        {QStringLiteral("cafe "), {QStringLiteral("Cafe Plain")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        data.searchQuery = c.query;
        EXPECT_EQ(titles(data.filteredDocuments()), c.documents);
        EXPECT_EQ(data.filteredSeries().size(), c.series);
    }
}

// The catalog has one document and the store no history, so the week's last point can be filled
// only from the counted total.
TEST_F(HomeDashboardDataTest, WithoutHistoryTodayShowsTheCountedTotalAndNoComparisons)
{
    document(QStringLiteral("Today"), at(today, 10));
    refresh();
    // Still counting: no total, no comparison, and so no false drop.
    EXPECT_FALSE(data.summariesReady());
    // No value means that a comparison is impossible. A zero would claim that nothing changed.
    EXPECT_FALSE(data.weeklyWordDelta());
    EXPECT_EQ(data.recentPreviewText(data.documentCatalog().front()), HomeDashboardData::loadingPreview);

    summariesWithTotal(1200);
    const auto points = data.weeklyActivityData();
    ASSERT_EQ(points.size(), 7u);
    // Seven local midnights, oldest first, from six days ago up to today.
    EXPECT_EQ(points.front().date, at(today.addDays(-6)));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(points[i].totalWords, 0);
    // The total is placed on today alone, and the six days before stay at zero.
    EXPECT_EQ(points.back().totalWords, 1200);
    EXPECT_EQ(points.back().editedDocuments, 1);
    EXPECT_EQ(data.currentWeekWordsWritten(), 1200);
    EXPECT_FALSE(data.weeklyWordDelta());
    EXPECT_FALSE(data.weeklyDocumentDelta());
    EXPECT_FALSE(data.averageDailyDelta());
    // 1200 words in 6 minutes, which is 200 words a minute.
    EXPECT_EQ(data.estimatedReadingTimeMinutes(), 6);
}

TEST_F(HomeDashboardDataTest, HistoryCarriesTotalsAndComparesWeeks)
{
    const QString doc = Uuid::canonical(document(QStringLiteral("Draft"), now).id);
    // Lies before the seven days shown. It supplies the total for the first point and the snapshot
    // of the prior week.
    day(10, 1000, 3);
    day(5, 1100, 3, 2, 4, {doc}); // Thursday of last week: not this week
    day(3, 1050);                 // a fall adds nothing
    day(1, 1080, 3, 1, 1, {doc}); // Monday
    day(0, 1135, 4, 2, 5, {doc}); // Tuesday
    refresh();
    summariesWithTotal(1135);

    const auto points = data.weeklyActivityData();
    std::vector<qint64> totals;
    for (const auto& p : points)
        totals.push_back(p.totalWords);
    // A day without a record repeats the last known total: 1000 from ten days ago fills the first
    // day, 1100 the third and 1050 the fifth.
    EXPECT_EQ(totals, (std::vector<qint64>{1000, 1100, 1100, 1050, 1050, 1080, 1135}));
    // The sum of the records within the seven days: 2 + 0 + 1 + 2.
    EXPECT_EQ(data.weeklyEditedDocumentsTotal(), 5);
    EXPECT_EQ(data.latestTrackedWordsPoint()->saveEvents, 5);
    // Adds up the rises from one record to the next: 1000 to 1100, 1050 to 1080 and 1080 to 1135.
    // The fall from 1100 to 1050 is left out and not subtracted.
    EXPECT_EQ(data.currentWeekWordsWritten(), 100 + 30 + 55);
    EXPECT_EQ(data.priorWeekSnapshot()->totalTrackedWords, 1000);
    // The net difference of two totals, 1135 - 1000, and so lower than the 185 words written,
    // because here the fall of 50 does count.
    EXPECT_EQ(*data.weeklyWordDelta(), 135);
    // Today's side is the one document in the catalog, not the 4 in today's record; the other side
    // is the 3 of the prior snapshot.
    EXPECT_EQ(*data.weeklyDocumentDelta(), 1 - 3);
    EXPECT_FALSE(data.averageDailyDelta()) << "no snapshot two weeks old";
    // This one goes by the calendar week and not by the last seven days: Monday and Tuesday count,
    // last Thursday does not.
    EXPECT_EQ(data.editedDaysInCurrentWeek(data.documentCatalog().front()), 2);

    // A second, older snapshot gives the prior week a starting total of its own, which the daily
    // average needs for its comparison.
    day(15, 986);
    refresh();
    // 185 this week rounds to 26/day; (1000 - 986) / 7 = 2/day before.
    EXPECT_EQ(*data.averageDailyDelta(), 26 - 2);
}

namespace {

// German number conventions for the test's duration, in Qt's default locale and, where a German
// locale can be had (installed, or compiled here with localedef), in the C library's numeric
// locale as well, as QCoreApplication sets it from the environment.
class GermanNumberLocale {
public:
    GermanNumberLocale() : m_qt(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Copied into a string at once, because a later setlocale call may overwrite the text
        // behind the returned pointer.
        m_c = std::setlocale(LC_NUMERIC, nullptr);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        // Without a folder or the tool, the test goes on with Qt's locale alone being German;
        // cWritesComma tells the two situations apart.
        if (!m_dir.isValid() || QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty())
            return;
        // Waits for the tool to end. If no locale comes of it, the last setlocale returns null and
        // leaves the numeric locale as it was.
        QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                         QStringLiteral("UTF-8"), m_dir.filePath(QStringLiteral("de_DE.UTF-8"))});
        m_hadPath = qEnvironmentVariableIsSet("LOCPATH");
        m_path = qgetenv("LOCPATH");
        // Tells the C library where to look for compiled locales, so it has to be set before
        // setlocale is called again.
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~GermanNumberLocale()
    {
        std::setlocale(LC_NUMERIC, m_c.c_str());
        if (m_hadPath)
            qputenv("LOCPATH", m_path);
        else
            qunsetenv("LOCPATH");
        QLocale::setDefault(m_qt);
    }
    // Whether the C library now writes a decimal comma.
    static bool cWritesComma()
    {
        char text[8];
        // snprintf follows the C library's numeric locale, not Qt's. 1.5 is exact in binary, so
        // rounding plays no part in the comparison.
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }

private:
    QLocale m_qt;
    std::string m_c;
    // Holds the compiled locale. It is removed after the destructor's body, when the old locale is
    // already back in use.
    QTemporaryDir m_dir;
    bool m_hadPath = false;
    QByteArray m_path;
};

} // namespace

TEST(HomeDashboardTexts, FormatsCountsComparisonsTimesAndGreetings)
{
    // Below 1000 the number is shown as it is, above that in thousands with one decimal. Rounding
    // acts on the binary value: 1250 is exactly 1.25 and goes to the even 1.2, 1750 to 1.8, while
    // 1150 lies just below 1.15 and gives 1.1. There is no larger unit, so 999950 becomes 1000.0K.
    const std::pair<qint64, const char*> counts[] = {{999, "999"},     {1000, "1.0K"},     {1049, "1.0K"},
                                                     {1050, "1.1K"},   {1250, "1.2K"},     {12345, "12.3K"},
                                                     {1150, "1.1K"},   {1750, "1.8K"},     {2250, "2.2K"},
                                                     {-40, "-40"},     {999949, "999.9K"},
                                                     {999950, "1000.0K"}, {1000000, "1000.0K"}, {12345678, "12345.7K"},
                                                     {6000000000, "6000000.0K"}};
    for (const auto& [n, text] : counts)
        EXPECT_EQ(HomeDashboardData::compactCount(n), QString::fromLatin1(text)) << n;
    {
        // A point whatever the locale says.
        GermanNumberLocale german;
        if (!GermanNumberLocale::cWritesComma())
            std::cerr << "note: no German C locale here; only Qt's default locale is German\n";
        EXPECT_EQ(HomeDashboardData::compactCount(1250), QStringLiteral("1.2K"));
        EXPECT_EQ(HomeDashboardData::compactCount(12345), QStringLiteral("12.3K"));
        EXPECT_EQ(HomeDashboardData::weekComparisonText(-1500, QStringLiteral("word"), QStringLiteral("words")),
                  QStringLiteral("-1.5K words vs prior week"));
    }

    const QString word = QStringLiteral("word"), words = QStringLiteral("words");
    // A missing value and zero get different texts: the first means nothing to compare with, the
    // second that both weeks are equal.
    EXPECT_EQ(HomeDashboardData::weekComparisonText(std::nullopt, word, words), QStringLiteral("No prior week data"));
    EXPECT_EQ(HomeDashboardData::weekComparisonText(0, word, words), QStringLiteral("No change vs prior week"));
    EXPECT_EQ(HomeDashboardData::weekComparisonText(1, word, words), QStringLiteral("+1 word vs prior week"));
    // A fall is shortened like a rise, so the limit of 1000 applies to the size of the number and
    // not to its sign.
    EXPECT_EQ(HomeDashboardData::weekComparisonText(-1500, word, words), QStringLiteral("-1.5K words vs prior week"));
    EXPECT_EQ(HomeDashboardData::weekComparisonColor(std::nullopt), QStringLiteral("secondary"));
    EXPECT_EQ(HomeDashboardData::weekComparisonColor(-1), QStringLiteral("red"));

    // Negative times are shown as zero, and a full hour drops its minutes: 60 is "1h", 61 is "1h
    // 1m".
    const std::pair<qint64, const char*> times[] = {{-5, "0 min"}, {0, "0 min"}, {59, "59 min"},
                                                    {60, "1h"},    {61, "1h 1m"}, {120, "2h"}};
    for (const auto& [m, text] : times)
        EXPECT_EQ(HomeDashboardData::formattedReadingTime(m), QString::fromLatin1(text)) << m;

    // The hours stand in pairs on both sides of each change: 5, 12, 17 and 21 start a new
    // greeting.
    const std::pair<int, const char*> hours[] = {{4, "Good Night"},     {5, "Good Morning"},  {11, "Good Morning"},
                                                 {12, "Good Afternoon"}, {16, "Good Afternoon"}, {17, "Good Evening"},
                                                 {20, "Good Evening"},   {21, "Good Night"}};
    for (const auto& [h, text] : hours)
        EXPECT_EQ(HomeDashboardData::greetingText(h), QString::fromLatin1(text)) << h;

    // Rounds to the nearest whole number: 10/7 is about 1.43 and gives 1, 11/7 about 1.57 and
    // gives 2. The negative case gives -1, where rounding down would give -2.
    EXPECT_EQ(HomeDashboardData::roundedDivision(10, 7), 1);
    EXPECT_EQ(HomeDashboardData::roundedDivision(11, 7), 2);
    EXPECT_EQ(HomeDashboardData::roundedDivision(-10, 7), -1);
}

TEST_F(HomeDashboardDataTest, RefresherCountsOffTheGuiThreadAndKeepsOnlyTheNewestPass)
{
    const WritingDocument loaded = document(QStringLiteral("Loaded"), now.addDays(-10), QStringLiteral("  one two three  "));
    HomeSummaryRefresher refresher;
    int published = 0;
    // Connected before the first pass starts, so that no publication can be missed.
    QObject::connect(&refresher, &HomeSummaryRefresher::summariesChanged, [&] { ++published; });

    // A pass overtaken by a newer key never publishes.
    refresher.refresh(QStringLiteral("old"), {{loaded.id, loaded.lastModified, QStringLiteral("stale words")}}, now);
    refresher.refresh(*library);
    // The pass hands its result over through the event loop, so the loop must run here for it to
    // arrive.
    ASSERT_TRUE(test::pumpUntil([&] { return refresher.summaries().has_value(); }));
    // The overtaken pass has ended too once no pass is watched any more.
    ASSERT_TRUE(test::pumpUntil([&] { return refresher.findChildren<QFutureWatcherBase*>().isEmpty(); }));
    EXPECT_EQ(published, 1);
    const HomeSummaries& s = *refresher.summaries();
    EXPECT_EQ(s.totalWordCount, 3);
    // The document was last changed ten days ago and so its words count for last week as well.
    EXPECT_EQ(s.lastWeekWordCount, 3);
    EXPECT_EQ(s.documents.value(loaded.id).preview, QStringLiteral("one two three"));

    // The key comes from the catalog, which has not changed since the pass before.
    refresher.refresh(*library); // same key: nothing runs
    EXPECT_FALSE(refresher.isRunning());
}

TEST_F(HomeDashboardDataTest, RefresherCountsNothingWhileTheCatalogLoads)
{
    document(QStringLiteral("Listed"), now.addDays(-1), QStringLiteral("one two"));
    // Writes the catalog out, so that the second manager on the same folder has something to load.
    library->catalogStore().flushPendingStores();
    DocumentManager::Options options = libraryOptions();
    options.loadCatalogInBackground = true;
    DocumentManager loading(std::move(options));
    HomeSummaryRefresher refresher;

    // An empty catalog that is only still loading is not counted as an empty library.
    refresher.refresh(loading);
    // Otherwise the dashboard would briefly show a total of zero for a library that has documents.
    EXPECT_FALSE(refresher.isRunning());
    // A pass publishes through the watcher it starts with; with none left, none can publish.
    ASSERT_TRUE(test::pumpUntil([&] { return refresher.findChildren<QFutureWatcherBase*>().isEmpty(); }));
    EXPECT_FALSE(refresher.summaries());

    loading.startLoadingCatalog();
    ASSERT_TRUE(test::pumpUntil([&] { return loading.isCatalogLoaded(); }));
    // Loading alone starts no count on this refresher; it has to be asked again once the catalog
    // is there.
    refresher.refresh(loading);
    ASSERT_TRUE(test::pumpUntil([&] { return refresher.summaries().has_value(); }));
    EXPECT_EQ(refresher.summaries()->documents.size(), 1);
}

TEST(HomeSummaryPass, ReadsUnloadedDocumentsFromTheirFilesAndStopsWhenCancelled)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("four words on disk");
    // Closing writes the buffered bytes out, as the pass opens the file by its path on its own.
    file.close();

    // With no text given, the pass has to read the path. The second source names a file that does
    // not exist and brings a stored preview and count to fall back on.
    HomeSummaryRefresher::Source onDisk{QUuid::createUuid(), now, std::nullopt, path, DocumentFormat::plainText};
    HomeSummaryRefresher::Source missing{QUuid::createUuid(), now, std::nullopt, folder.filePath("gone.rtf"),
                                         DocumentFormat::rtf, QStringLiteral("stored preview"), 42};
    std::atomic_bool cancelled = false;
    const HomeSummaries s = HomeSummaryRefresher::compute({onDisk, missing}, now, cancelled);
    EXPECT_EQ(s.documents.value(onDisk.id).wordCount, 4);
    EXPECT_EQ(s.documents.value(missing.id).wordCount, 42) << "the tracker's count when the file cannot be read";
    EXPECT_EQ(s.documents.value(missing.id).preview, QStringLiteral("stored preview"));
    // Both sources were last changed at this very moment, so neither adds to last week.
    EXPECT_EQ(s.lastWeekWordCount, 0);

    cancelled = true;
    // The flag is already set when the pass starts, so not even the first source gets an entry.
    EXPECT_TRUE(HomeSummaryRefresher::compute({onDisk, missing}, now, cancelled).documents.isEmpty());
}

// A DOCX in the library is read under the import's limits: one whose main part expands far past
// its compressed size (what a sync tool may deliver) is not unpacked to count it.
TEST(HomeSummaryPass, CountsADocxOnlyWithinTheImportsLimits)
{
    QTemporaryDir folder;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString words = QStringLiteral("<w:p><w:r><w:t>three short words</w:t></w:r></w:p>");
    const QString plain = write("plain.docx", test::bodyPackage(words));
    // 16 MiB of blanks deflate about a thousandfold.
    const QString expanding = write("expanding.docx", test::bodyPackage(words + QString(16 << 20, u' ')));

    HomeSummaryRefresher::Source ordinary{QUuid::createUuid(), now, std::nullopt, plain, DocumentFormat::docx};
    HomeSummaryRefresher::Source hostile{QUuid::createUuid(), now, std::nullopt, expanding, DocumentFormat::docx,
                                         QStringLiteral("stored preview"), 42};
    std::atomic_bool cancelled = false;
    const HomeSummaries s = HomeSummaryRefresher::compute({ordinary, hostile}, now, cancelled);
    EXPECT_EQ(s.documents.value(ordinary.id).wordCount, 3);
    EXPECT_EQ(s.documents.value(hostile.id).wordCount, 42) << "the tracker's count, not the unpacked file's";
}

} // namespace home_dashboard_data_tests

using namespace home_dashboard_data_tests;

TEST(HomeSummaryPass, TakesTheFiguresOfAFileStillAsRememberedWithoutReadingIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("four words on disk");
    file.close();
    const auto signature = LibraryFileSignatures::of(path);
    ASSERT_TRUE(signature);

    // Figures that cannot come from the file show which way they came.
    LibraryFileSignatures::Signature counted = *signature;
    counted.home = HomeDocumentSummary(QStringLiteral("nine words"));
    // The file holds four words, so 9 can come only from the remembered figures and 4 only from
    // reading.
    counted.home->wordCount = 9;
    LibraryFileSignatures::Signature otherState = counted;
    // One byte more than the file has, so the signature no longer matches and the figures kept
    // with it must not be used.
    otherState.size += 1;
    LibraryFileSignatures::Signature notCounted = *signature;

    HomeSummaryRefresher::Source asRemembered{QUuid::createUuid(), now, std::nullopt, path, DocumentFormat::plainText};
    asRemembered.remembered = counted;
    HomeSummaryRefresher::Source changedSince = asRemembered;
    // The four sources share one path but need IDs of their own, because the results are stored by
    // ID.
    changedSince.id = QUuid::createUuid();
    changedSince.remembered = otherState;
    HomeSummaryRefresher::Source firstCount = asRemembered;
    firstCount.id = QUuid::createUuid();
    firstCount.remembered = notCounted;
    HomeSummaryRefresher::Source unknown = asRemembered;
    unknown.id = QUuid::createUuid();
    unknown.remembered.reset();

    // The file was written just now: wait until it is old enough to be trusted.
    ASSERT_TRUE(test::pumpUntil([&] { return !LibraryFileSignatures::isRecent(*signature); }));
    std::atomic_bool cancelled = false;
    std::vector<HomeSummaryRefresher::Counted> learned;
    const HomeSummaries s =
        HomeSummaryRefresher::compute({asRemembered, changedSince, firstCount, unknown}, now, cancelled, &learned);
    EXPECT_EQ(s.documents.value(asRemembered.id).wordCount, 9);
    EXPECT_EQ(s.documents.value(asRemembered.id).preview, QStringLiteral("nine words"));
    EXPECT_EQ(s.documents.value(changedSince.id).wordCount, 4);
    EXPECT_EQ(s.documents.value(firstCount.id).wordCount, 4);
    EXPECT_EQ(s.documents.value(unknown.id).wordCount, 4);
    // Only the file the library remembers in this very state has its figures handed back.
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_EQ(learned[0].id, firstCount.id);
    EXPECT_TRUE(learned[0].seen.sameFile(*signature));
    EXPECT_EQ(learned[0].summary, HomeDocumentSummary(QStringLiteral("four words on disk")));
}

TEST_F(HomeDashboardDataTest, FiguresCountedFromFilesAreKeptForTheNextStart)
{
    // Leaves the explicit save below as the one that writes the document.
    library->setAutoSaveEnabled(false);
    library->createDocument(QStringLiteral("On disk"), true);
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("five words of saved text")); });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    // Copied now, because the library is destroyed before the ID is used again.
    const QUuid id = library->currentDocument()->id;
    // True only if the file is remembered at all and its figures are present or absent as asked,
    // so a forgotten file fails both ways.
    const auto remembered = [&](DocumentManager& l, bool withFigures) {
        const auto signature = l.catalogStore().rememberedFile(id);
        return signature && signature->home.has_value() == withFigures;
    };
    // The signature may be noted after the save has returned, so its arrival is awaited. It has no
    // figures yet, as no pass has run.
    ASSERT_TRUE(test::pumpUntil([&] { return remembered(*library, false); }));
    library->catalogStore().flushPendingStores();
    // The first library is closed before the next one opens the same folder, as in a restart.
    library.reset();

    const auto start = [&] {
        auto next = std::make_unique<DocumentManager>(libraryOptions());
        // The document must be listed but not loaded; with its text in memory, the pass would not
        // need the file or its figures.
        EXPECT_FALSE(next->documentCatalog().empty() || next->documentCatalog().front().isContentLoaded());
        return next;
    };
    auto second = start();
    HomeSummaryRefresher refresher;
    refresher.refresh(*second);
    ASSERT_TRUE(test::pumpUntil([&] { return refresher.summaries().has_value(); }));
    EXPECT_EQ(refresher.summaries()->documents.value(id).wordCount, 5);
    // No waiting is needed: by the time the summaries are published, the figures are already in
    // the catalog.
    EXPECT_TRUE(remembered(*second, true));
    EXPECT_EQ(second->catalogStore().rememberedFile(id)->home->preview, QStringLiteral("five words of saved text"));
    second.reset(); // stores the lists

    auto third = start();
    // Checked before a refresher runs on this library, so the figures can come only from the
    // stored lists.
    EXPECT_TRUE(remembered(*third, true));
    HomeSummaryRefresher again;
    again.refresh(*third);
    ASSERT_TRUE(test::pumpUntil([&] { return again.summaries().has_value(); }));
    // A new refresher has no earlier result to show, so the count of 5 comes from a pass over the
    // third library.
    EXPECT_EQ(again.summaries()->documents.value(id).wordCount, 5);
}
