#include "services/ai/actions/LibraryActionSnapshot.h"

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::ai;

namespace {

using Item = LibraryActionSnapshot::Item;
using Kind = LibraryAction::Kind;

LibraryActionSnapshot library()
{
    return {{
        Item{"S1", "Harbor/Tales", true, std::nullopt, std::nullopt, std::nullopt},
        Item{"S2", "Other", true, std::nullopt, std::nullopt, std::nullopt},
        Item{"D2", "Arrival", false, QString("S1"), QString("Harbor/Tales"), 2},
        Item{"D1", "Departure", false, QString("S1"), QString("Harbor/Tales"), 1},
        Item{"D3", "Elsewhere", false, QString("S2"), QString("Other"), 1},
        Item{"D4", " Notes\n", false, std::nullopt, std::nullopt, std::nullopt},
    }};
}

LibraryAction action(Kind kind, std::optional<QString> target = std::nullopt)
{
    LibraryAction a;
    a.kind = kind;
    a.targetID = target;
    return a;
}

TEST(LibraryActionSnapshot, ResolvesOneItemByIdOrTitle)
{
    const auto snapshot = library();
    EXPECT_EQ(snapshot.resolve(QString("D1"), std::nullopt, false)->title, "Departure");
    EXPECT_FALSE(snapshot.resolve(QString("S1"), std::nullopt, false)); // a series id while looking for a document
    EXPECT_FALSE(snapshot.resolve(QString("nope"), QString("Arrival"), false)); // a wrong id never falls back
    EXPECT_EQ(snapshot.resolve(QString(""), QString("  NOTES  "), false)->id, "D4");
    auto twins = snapshot;
    twins.items.push_back(Item{"D5", "arrival", false, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(twins.resolve(std::nullopt, QString("Arrival"), false).error(), LibraryActionError::chooseTarget);
    EXPECT_FALSE(LibraryActionSnapshot{}.resolve(std::nullopt, QString("x"), true));
}

TEST(LibraryActionSnapshot, FingerprintsThePartOfTheLibraryAnActionDependsOn)
{
    const auto snapshot = library();
    auto rename = action(Kind::renameDocument);
    rename.targetTitle = "arrival";
    rename.title = "Homecoming";
    const auto prepared = snapshot.prepared(rename);
    EXPECT_EQ(prepared.targetID, "D2");
    EXPECT_EQ(prepared.targetTitle, "Arrival");
    // The target, its series and the series' books, sorted by id, keys sorted, slashes escaped.
    EXPECT_EQ(*prepared.reviewedFingerprint,
              R"([{"id":"D1","isSeries":false,"order":1,"seriesID":"S1","seriesTitle":"Harbor\/Tales","title":"Departure"},)"
              R"({"id":"D2","isSeries":false,"order":2,"seriesID":"S1","seriesTitle":"Harbor\/Tales","title":"Arrival"},)"
              R"({"id":"S1","isSeries":true,"title":"Harbor\/Tales"}])");

    auto sibling = snapshot;
    sibling.items[3].title = "Leaving";
    EXPECT_NE(sibling.fingerprint(prepared), *prepared.reviewedFingerprint);
    auto unrelated = snapshot;
    unrelated.items[4].title = "Far away";
    EXPECT_EQ(unrelated.fingerprint(prepared), *prepared.reviewedFingerprint);

    EXPECT_EQ(snapshot.fingerprint(action(Kind::openDocument)), "[]");
    auto create = action(Kind::createSeries);
    create.title = "other ";
    const auto created = snapshot.prepared(create);
    EXPECT_FALSE(created.targetID);
    EXPECT_EQ(*created.reviewedFingerprint, R"([{"id":"S2","isSeries":true,"title":"Other"}])");
}

TEST(LibraryActionSnapshot, ListsRankedCandidatesWithinTheirBudget)
{
    EXPECT_EQ(LibraryActionSnapshot{}.promptCandidates("anything"),
              "Showing 0 of 0 library items. If the requested item is absent, ask for its title or series; never invent "
              "an ID.\n[]");
    const QString text = library().promptCandidates("Open the harbor book", 2);
    const QStringList lines = text.split('\n');
    EXPECT_TRUE(lines[0].startsWith("Showing 2 of 6 library items."));
    // Items of the Harbor series score 1; ties go by id.
    EXPECT_EQ(lines[1], R"([{"id":"D1","title":"Departure","isSeries":false,"seriesID":"S1","seriesTitle":"Harbor\/Tales","order":1},)"
                        R"({"id":"D2","title":"Arrival","isSeries":false,"seriesID":"S1","seriesTitle":"Harbor\/Tales","order":2}])");

    LibraryActionSnapshot big;
    for (int i = 0; i < 200; ++i)
        big.items.push_back(Item{QStringLiteral("ID%1").arg(i, 3, 10, QLatin1Char('0')), QString(150, 'x'), false,
                                 std::nullopt, std::nullopt, std::nullopt});
    const QString capped = big.promptCandidates("a b");
    EXPECT_TRUE(capped.startsWith("Showing 80 of 200")) << capped.left(40).toStdString();
    for (auto& item : big.items)
        item.title = QString(400, 'y'); // 442 bytes an item: 40 fit in 18,000
    EXPECT_TRUE(big.promptCandidates("a b").startsWith("Showing 40 of 200")) << big.promptCandidates("a b").left(40).toStdString();
}

TEST(LibraryActionSnapshot, RequestWordsAreWholeCharacters)
{
    // One item whose title holds the word, one that does not; the request's word ranks the first
    // item above the second (ids put it last on a tie).
    const struct {
        const char* title;
        const char* request;
        bool found;
    } cases[] = {
        // A decomposed accent stays inside its word, and finds the composed title.
        {"Caf\u00e9 Noir", "open cafe\u0301", true},
        // A letter beyond the basic plane is a letter, counted once: three of them make a word.
        {"\U0002000B\U00020000\U00020001 Saga", "\U0002000B\U00020000\U00020001", true},
        // Two such letters are a word of two characters, too short to count.
        {"\U0002000B\U00020000 Saga", "\U0002000B\U00020000", false},
        // Punctuation still cuts words.
        {"Harbor", "harbor-book", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const LibraryActionSnapshot snapshot{{
            Item{"A", "Elsewhere", false, std::nullopt, std::nullopt, std::nullopt},
            Item{"B", QString::fromUtf8(c.title), false, std::nullopt, std::nullopt, std::nullopt},
        }};
        const QString listed = snapshot.promptCandidates(QString::fromUtf8(c.request)).split('\n').value(1);
        EXPECT_EQ(listed.startsWith(R"([{"id":"B")"), c.found) << listed.toStdString();
    }
}

} // namespace
