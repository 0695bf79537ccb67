// The worldbuilding digest of a book's or a series' workspace, built from a real store's records.

#include "services/story/WorkspaceWorldbuildingSnapshot.h"

#include "StoryTestSupport.h"

#include "models/writing/WritingSeries.h"
#include "platform/ColorNames.h"

using namespace mirefell;
using namespace mirefell::test;
using Cat = WorkspaceWorldbuildingCategory;

namespace workspace_worldbuilding_snapshot_tests {

// Builds on the base store and its clock. Records from make() advance that clock and can be
// ordered by age; manuscripts from book() do not, so adding a book leaves the other stamps as they
// were.
class WorkspaceSnapshotTest : public StoryStoreTest {
protected:
    WorkspaceWorldbuildingRecords records()
    {
        // A failed fetch is a non-fatal failure: the test is marked failed but goes on with an
        // empty record set, so later comparisons fail as well.
        auto fetched = WorkspaceWorldbuildingRecords::fetch(context());
        EXPECT_TRUE(fetched);
        return fetched ? *fetched : WorkspaceWorldbuildingRecords{};
    }
    // A record's book and series are set independently, because scope depends on the combination:
    // a document id alone ties it to a book, a series alone to the series bible, and neither
    // leaves it outside both. T must be constructible from a name.
    template <class T>
    T* make(const QString& name, std::optional<QString> documentId = std::nullopt, WritingSeries* series = nullptr)
    {
        auto* record = context().create<T>(name);
        record->documentId = documentId;
        record->series = series;
        record->updatedAt = base.addSecs(++clock);
        return record;
    }
    Manuscript* book(WritingSeries& series, const QString& title, const QString& documentId)
    {
        auto* m = context().create<Manuscript>(title);
        m->documentId = std::optional<QString>(documentId);
        // The link to the series is stored twice, as pointer and as id; keep the two in step.
        m->series = &series;
        m->seriesId = std::optional<QString>(series.id());
        return m;
    }
    // Keeps the snapshot's order, so comparing the pairs checks sorting as well as titles and
    // labels.
    static std::vector<std::pair<QString, QString>> titlesAndLabels(const WorkspaceWorldbuildingSnapshot& s)
    {
        std::vector<std::pair<QString, QString>> list;
        for (const auto& r : s.references)
            list.emplace_back(r.title, r.scopeLabel);
        return list;
    }
};

TEST(WorkspaceWorldbuildingCategory, RawValuesNamesSymbolsAndColours)
{
    struct Row {
        Cat category;
        const char* raw;
        const char* display;
        const char* singular;
        const char* icon;
        const char* color;
    };
    const Row rows[] = {
        {Cat::worlds, "worlds", "Worlds", "World", "globe.europe.africa.fill", "teal"},
        {Cat::magic, "magic", "Magic", "Magic System", "wand.and.stars", "purple"},
        {Cat::geography, "geography", "Geography", "Region", "map.fill", "green"},
        {Cat::history, "history", "History", "Historical Era", "clock.arrow.circlepath", "orange"},
        {Cat::connections, "connections", "Connections", "Connection", "point.3.connected.trianglepath.dotted", "pink"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(toRaw(row.category), row.raw);
        EXPECT_EQ(displayName(row.category), row.display);
        EXPECT_EQ(singularName(row.category), row.singular);
        EXPECT_EQ(symbolName(row.category), row.icon);
        EXPECT_EQ(colorName(row.category), row.color);
        EXPECT_TRUE(ColorNames::isKnown(colorName(row.category)));
        EXPECT_EQ(fromRaw<Cat>(QString::fromLatin1(row.raw)), row.category);
    }
    EXPECT_EQ(allCases<Cat>().size(), 12u);
    // Raw values match exactly: another case, the singular form, a display word or an empty string
    // gives no category.
    for (const char* wrong : {"Lore", "world", "Magic", "region", ""})
        EXPECT_FALSE(fromRaw<Cat>(QString::fromLatin1(wrong))) << wrong;
}

TEST(WorkspaceWorldbuildingSnapshotValue, CountsTotalsAndEquality)
{
    WorkspaceWorldbuildingSnapshot s;
    // Lore is put in before worlds, yet worlds is expected first: the populated list follows
    // category order, not insertion order, and drops the zero entry. The total is 2 + 1 + 0 = 3.
    s.categoryCounts = {{Cat::lore, 2}, {Cat::worlds, 1}, {Cat::magic, 0}};
    const std::vector<WorkspaceWorldbuildingCategoryCount> expected{{Cat::worlds, 1}, {Cat::lore, 2}};
    EXPECT_EQ(s.populatedCategoryCounts(), expected);
    EXPECT_EQ(s.totalCount(), 3);
    EXPECT_EQ(WorkspaceWorldbuildingSnapshot::empty().totalCount(), 0);
    EXPECT_EQ(WorkspaceWorldbuildingSnapshot::empty(), WorkspaceWorldbuildingSnapshot{});

    WorkspaceWorldbuildingReference a{"lore-1", Cat::lore, "A", "S", QDateTime::fromSecsSinceEpoch(1), "Series Bible"};
    auto b = a;
    b.scopeLabel = "This Book";
    EXPECT_NE(a, b);
    EXPECT_EQ(a.icon(), "book.fill");
}

TEST(WorkspaceWorldbuildingSnapshotValue, PreviewTextCollapsesWhiteSpaceAndCutsAtUserPerceivedCharacters)
{
    using S = WorkspaceWorldbuildingSnapshot;
    EXPECT_FALSE(S::previewText(std::nullopt, 120));
    EXPECT_FALSE(S::previewText(QStringLiteral(" \n\t "), 120));
    EXPECT_EQ(S::previewText(QStringLiteral("  two  words\n\nhere "), 120), QStringLiteral("two words here"));
    // 130 characters once collapsed: cut to exactly 120, no ellipsis.
    QString long_;
    // Each round collapses to nine letters and one space, ten characters, so a limit of 120 ends
    // exactly after the twelfth round's space.
    for (int i = 0; i < 13; ++i)
        long_ += QStringLiteral("abcdefghi  \n");
    const auto cut = S::previewText(long_, 120);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 120);
    EXPECT_EQ(*cut, QStringLiteral("abcdefghi ").repeated(12));
    // Trimming therefore has to come before the cut; trimming afterwards would leave 119
    // characters.
    EXPECT_TRUE(cut->endsWith(u' ')); // character 120 is a space and stays
    // An accented letter made of two code points counts once.
    const QString accented = QStringLiteral("e\u0301").repeated(5);
    // Five letters take ten UTF-16 units. Cutting at three units would split the second letter
    // from its accent; the expected result holds six units.
    EXPECT_EQ(S::previewText(accented, 3), QStringLiteral("e\u0301").repeated(3));
}

TEST_F(WorkspaceSnapshotTest, SeriesScopeLabelsTitlesSummariesAndOrder)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    auto* other = context().create<WritingSeries>(QStringLiteral("Other"));
    book(*saga, QStringLiteral("Book One"), QStringLiteral("DOC-1"));
    book(*other, QStringLiteral("Elsewhere"), QStringLiteral("DOC-X"));

    // Clock 1, the oldest record. Its name is trimmed, and since its description is only white
    // space, the summary falls through to the government text, collapsed to single spaces.
    auto* bible = make<Culture>(QStringLiteral("  Wardens  "), std::nullopt, saga);
    bible->cultureDescription = std::optional<QString>(QStringLiteral(" \n "));
    bible->governmentDescription = std::optional<QString>(QStringLiteral("Ruled  by\nthe council"));
    // A blank name takes the category's singular name as title, and with no text to show the
    // summary is a fixed phrase.
    auto* ofBook = make<MagicSystem>(QStringLiteral("   "), QStringLiteral("DOC-1"));
    auto* unknownBook = make<Faction>(QStringLiteral("Guild"), QStringLiteral("DOC-1"));
    (void)unknownBook;
    make<Religion>(QStringLiteral("Outside"), QStringLiteral("DOC-X"));            // another series' book
    make<Species>(QStringLiteral("Nowhere"));                                      // neither
    // The document id alone is enough to bring this in, although its series is another one, and
    // the label comes from the book.
    auto* namedOther = make<WorldLore>(QStringLiteral("Crossed"), QStringLiteral("DOC-1"), other); // other series, our book
    // A connection is created without a name, so it bypasses make() and takes its stamp by hand,
    // clock 7, the newest. Its title is built from both ends, with "Target" standing in for the
    // blank one.
    auto* link = context().create<WorldbuildingConnection>();
    link->sourceName = QStringLiteral(" Wardens ");
    link->targetName = QStringLiteral("  ");
    link->series = saga;
    link->updatedAt = base.addSecs(++clock);

    const auto snapshot = WorkspaceWorldbuildingSnapshot::series(*saga, records());
    // Stamps 7, 6, 3, 2 and 1; numbers 4 and 5 are the religion and the species, which fall
    // outside the series.
    const std::vector<std::pair<QString, QString>> expected{
        {"Wardens to Target", "Series Bible"},
        {"Crossed", "Book One"},
        {"Guild", "Book One"},
        {"Magic System", "Book One"},
        {"Wardens", "Series Bible"},
    };
    EXPECT_EQ(titlesAndLabels(snapshot), expected); // newest first
    EXPECT_EQ(snapshot.totalCount(), 5);
    // Listed in category order, unlike the references, which go by date.
    const std::vector<WorkspaceWorldbuildingCategoryCount> counts{
        {Cat::magic, 1}, {Cat::cultures, 1}, {Cat::factions, 1}, {Cat::lore, 1}, {Cat::connections, 1}};
    EXPECT_EQ(snapshot.populatedCategoryCounts(), counts);
    const auto& culture = snapshot.references.back();
    EXPECT_EQ(culture.id, QStringLiteral("cultures-") + bible->id()); // the kind, then the record's id
    EXPECT_EQ(culture.summary, "Ruled by the council");
    EXPECT_EQ(snapshot.references[3].summary, "No summary yet.");
    EXPECT_EQ(snapshot.references[3].id, QStringLiteral("magic-") + ofBook->id());
    EXPECT_EQ(snapshot.references[1].updatedAt, namedOther->updatedAt());

    // Same moment: by title, ignoring case; a book the manuscripts do not know is "This Book".
    auto* beta = make<Technology>(QStringLiteral("beta"), QStringLiteral("DOC-1"));
    auto* alpha = make<Technology>(QStringLiteral("Alpha"), QStringLiteral("DOC-1"));
    // One day on puts both ahead of the earlier records, which lie within seconds of base, and the
    // shared stamp leaves the title to decide. Beta is made first, so creation order would give
    // the opposite result.
    const QDateTime later = base.addDays(1);
    beta->updatedAt = later;
    alpha->updatedAt = later;
    auto list = records();
    // Only the title lookup loses its source here. The DOC-1 records still appear, so their place
    // in the series does not depend on this list.
    list.manuscripts.clear();
    const auto same = WorkspaceWorldbuildingSnapshot::series(*saga, list);
    ASSERT_GE(same.references.size(), 2u);
    EXPECT_EQ(same.references[0].title, "Alpha");
    EXPECT_EQ(same.references[1].title, "beta");
    EXPECT_EQ(same.references[0].scopeLabel, "This Book");
}

TEST_F(WorkspaceSnapshotTest, BookScopeShowsItsOwnRecordsAndTheSeriesBible)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    book(*saga, QStringLiteral("One"), QStringLiteral("DOC-1"));
    book(*saga, QStringLiteral("Two"), QStringLiteral("DOC-2"));
    make<WorldSetting>(QStringLiteral("Own"), QStringLiteral("DOC-1"));
    make<WorldSetting>(QStringLiteral("Sibling"), QStringLiteral("DOC-2"));
    make<WorldSetting>(QStringLiteral("Shared"), std::nullopt, saga);
    // The newest of the four, with neither book nor series; if it were let in, it would head the
    // list.
    make<WorldSetting>(QStringLiteral("Loose"));

    const auto inSeries = WorkspaceWorldbuildingSnapshot::manuscript(QStringLiteral("DOC-1"), saga->id(), records());
    // Shared, clock 3, precedes Own, clock 1. Sibling belongs to the same series but to another
    // book, so it stays out.
    const std::vector<std::pair<QString, QString>> expected{{"Shared", "Series Bible"}, {"Own", "This Book"}};
    EXPECT_EQ(titlesAndLabels(inSeries), expected);

    // Without a series id the bible record drops out, and the same Own record is labelled for a
    // document instead of a book.
    const auto standalone = WorkspaceWorldbuildingSnapshot::manuscript(QStringLiteral("DOC-1"), std::nullopt, records());
    const std::vector<std::pair<QString, QString>> alone{{"Own", "This Document"}};
    EXPECT_EQ(titlesAndLabels(standalone), alone);

    // An id that no record carries gives a snapshot equal to the empty one, although the store
    // holds records.
    EXPECT_EQ(WorkspaceWorldbuildingSnapshot::manuscript(QStringLiteral("NONE"), std::nullopt, records()),
              WorkspaceWorldbuildingSnapshot::empty());
}

} // namespace workspace_worldbuilding_snapshot_tests

using namespace workspace_worldbuilding_snapshot_tests;
