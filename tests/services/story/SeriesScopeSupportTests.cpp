/*
 * Checks which records are shown and which filters, creation scopes and titles are offered, given
 * a record's document and series ids and the current ones. The first tests pass plain ids and need
 * no store. The last builds manuscripts in a model context, because there the series has to be
 * worked out from the manuscripts.
 */
#include "services/story/SeriesScopeSupport.h"

#include "StoryTestSupport.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"

using namespace mirefell;
using namespace mirefell::story;
using namespace mirefell::test;

namespace series_scope_support_tests {

using S = SeriesScopeSupport;
using F = SeriesContentFilter;
// An absent id. It differs from QString(), which is present but empty; currentSeriesID tells the
// two apart.
const OptionalId none;

TEST(SeriesScopeSupport, ShowsRecordsByTheVisibilityTable)
{
    // The set matters when a series is current without a document: combined then shows a B2 record
    // that has no series id, but not a B3 one. With B1 as the current document, the same B2 record
    // stays hidden.
    const QSet<QString> seriesBooks{"B2"};
    const struct {
        OptionalId itemDoc, itemSeries, doc, series;
        F filter;
        bool shown;
    } cases[] = {
        {"B1", none, "B1", none, F::shared, true},        // a book in no series shows its own records
        {none, "S", "B1", none, F::combined, false},       // but no series-bible record
        {"B1", "S", "B1", "S", F::shared, true},
        {"B1", none, "B1", "S", F::shared, false},
        {"B1", none, "B1", "S", F::thisBook, true},
        {none, "S", "B1", "S", F::combined, true},
        {"B2", none, "B1", "S", F::combined, false},       // another book of the series
        {none, none, none, none, F::thisBook, true},        // nothing current: everything
        {none, none, "B1", none, F::shared, false},
        {none, "S", none, "S", F::shared, true},
        {"B2", none, none, "S", F::thisBook, false},
        {"B2", none, none, "S", F::combined, true},         // found through its book
        {"B3", none, none, "S", F::combined, false},
        {none, "T", none, "S", F::combined, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::matches(c.itemDoc, c.itemSeries, c.doc, c.series, seriesBooks, c.filter), c.shown)
            << c.itemDoc.value_or("-").toStdString() << " " << c.itemSeries.value_or("-").toStdString() << " / "
            << c.doc.value_or("-").toStdString() << " " << c.series.value_or("-").toStdString() << " "
            << toRaw(c.filter).toStdString();
}

TEST(SeriesScopeSupport, OffersFiltersScopesAndLabels)
{
    // thisBook needs a current document, so a series on its own does not offer it.
    EXPECT_EQ(S::availableFilters(none, "S"), (std::vector<F>{F::shared, F::combined}));
    EXPECT_EQ(S::availableFilters("B", none), (std::vector<F>{F::shared, F::thisBook, F::combined}));
    using C = SeriesCreationScope;
    EXPECT_EQ(S::availableCreationScopes("B", none), std::vector<C>{C::thisBook});
    EXPECT_EQ(S::availableCreationScopes("B", "S"), (std::vector<C>{C::thisBook, C::sharedSeries}));
    // A preferred scope that is not available gives way to the one that is: no series rules out
    // sharedSeries, no document rules out thisBook.
    EXPECT_EQ(S::initialCreationScope(C::sharedSeries, "B", none), C::thisBook);
    EXPECT_EQ(S::initialCreationScope(C::thisBook, none, "S"), C::sharedSeries);
    EXPECT_EQ(S::displayTitle(F::thisBook, none), "This Document");
    EXPECT_EQ(S::displayTitle(F::thisBook, "S"), "This Book");
    EXPECT_EQ(S::displayTitle(C::thisBook, none), "Only This Document");
    // Text that matches no raw value yields nullopt, not a default filter.
    EXPECT_EQ(fromRaw<F>(QStringLiteral("this book")), std::nullopt);
    EXPECT_EQ(fromRaw<F>(QStringLiteral("Series Bible")), F::shared);
    EXPECT_EQ(fromRaw<C>(QStringLiteral("Series Bible")), C::sharedSeries);
    EXPECT_TRUE(S::isDefaultLocalScopeLabel("This Book"));
    EXPECT_TRUE(S::isDefaultLocalScopeLabel("This Document"));
    EXPECT_FALSE(S::isDefaultLocalScopeLabel("Only This Book"));
}

class SeriesResolutionTest : public StoryStoreTest {};

TEST_F(SeriesResolutionTest, ResolvesTheSeriesAndItsBooksFromManuscripts)
{
    auto* series = context().create<WritingSeries>();
    auto* linked = context().create<Manuscript>("Linked");
    linked->documentId = std::optional<QString>("D1");
    linked->series = series; // no stored series id
    auto* stored = context().create<Manuscript>("Stored");
    stored->documentId = std::optional<QString>("D2");
    stored->seriesId = std::optional<QString>(series->id());
    auto* loose = context().create<Manuscript>("Loose");
    loose->seriesId = std::optional<QString>(series->id()); // no document: adds nothing
    const std::vector<Manuscript*> all{linked, stored, loose};

    // D1's manuscript has no stored series id, so the answer comes from its series object.
    EXPECT_EQ(S::currentSeriesID("D1", none, all), series->id());
    EXPECT_EQ(S::currentSeriesID("D1", QString(), all), QString()); // an explicit id wins, even empty
    EXPECT_EQ(S::currentSeriesID("D9", none, all), none);
    EXPECT_EQ(S::currentSeries("D1", all), series);
    // D1 is found through the object link and D2 through the stored id, so both ways of joining a
    // series must be followed.
    EXPECT_EQ(S::seriesDocumentIDs(series->id(), all), (QSet<QString>{"D1", "D2"}));
    EXPECT_TRUE(S::seriesDocumentIDs(none, all).isEmpty());
    // No manuscript list is passed here: D1 counts through the series object, even though the
    // record has no series id.
    EXPECT_TRUE(S::belongsToSeries("D1", none, *series));
    EXPECT_FALSE(S::belongsToSeries(none, none, *series));
    // A title comes back for a record from another known book; the current book and an unknown
    // document give none.
    EXPECT_EQ(S::sourceBookTitle("D2", "D1", all), "Stored");
    EXPECT_EQ(S::sourceBookTitle("D1", "D1", all), none);
    EXPECT_EQ(S::sourceBookTitle("D9", "D1", all), none);
}

} // namespace series_scope_support_tests

using namespace series_scope_support_tests;
