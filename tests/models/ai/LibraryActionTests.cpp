/*
 * Checks how an assistant reply is split into visible text and proposed library actions, and how a
 * list of such actions is stored. The parse tests pass a reply plus a flag telling whether it
 * finished normally, with withBlock and entries building the marked block. A separate test covers
 * the text shown while a reply is still arriving, where no actions are read. The last tests cover
 * the lookup tables of the kinds and the stored JSON form, in which one bad entry rejects the
 * whole list.
 */
#include "models/ai/LibraryAction.h"

#include <gtest/gtest.h>

using namespace mirefell;
using Kind = LibraryAction::Kind;

namespace {

// The default text before the block ends in a newline, which lets a test see whether the text left
// after removing the block is trimmed.
QString withBlock(const QString& payload, const QString& before = QStringLiteral("Sure.\n"),
                  const QString& after = QString())
{
    return before + LibraryAction::startMarker.toString() + payload + LibraryAction::endMarker.toString() + after;
}

// Numbering starts at zero, so entries(2) targets D0 and D1, and the last of twenty entries
// targets D19.
QString entries(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral(R"({"kind":"renameDocument","targetID":"D%1","title":"T%1"})").arg(i);
    return u'[' + list.join(u',') + u']';
}

} // namespace

TEST(LibraryActionParse, ReplyWithoutBlockIsReturnedUnchanged)
{
    // The outer spaces and newlines matter: a reply without a block has to come back character for
    // character, with no trimming.
    const QString reply = QStringLiteral("  Nothing to change.\n\n");
    const auto result = LibraryAction::parse(reply, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->visibleText, reply);
    EXPECT_TRUE(result->actions.empty());
}

TEST(LibraryActionParse, ValidBlockGivesFreshPendingActionsInOrder)
{
    // The reply tries to set id, state, version and createdID itself. Those must be replaced by
    // fresh values, while 2.0 is accepted as the whole number 2 and the unknown key note is
    // skipped.
    const QString payload = QStringLiteral(
        R"( [{"kind":"createDocument","seriesTitle":"Saga","title":"Book 4","content":"Once","id":"X","state":"applied","version":7,"createdID":"Y"},
             {"kind":"reorderDocument","targetID":"D","seriesID":"S","position":2.0,"note":"ignored"}] )");
    // An end marker ahead of the block is ordinary text, so the search for the end has to begin
    // after the start marker. The newlines on both sides of the block survive its removal, which
    // leaves two in a row.
    const auto result = LibraryAction::parse(
        withBlock(payload, QStringLiteral("I closed </library_actions> nothing.\n"), QStringLiteral("\nDone.")),
        true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->visibleText, QStringLiteral("I closed </library_actions> nothing.\n\nDone."));
    ASSERT_EQ(result->actions.size(), 2u);
    const auto& create = result->actions[0];
    EXPECT_EQ(create.kind, Kind::createDocument);
    EXPECT_EQ(create.seriesTitle, QStringLiteral("Saga"));
    EXPECT_EQ(create.content, QStringLiteral("Once"));
    EXPECT_NE(create.id, QStringLiteral("X"));
    EXPECT_TRUE(Uuid::isCanonical(create.id));
    EXPECT_TRUE(Uuid::isCanonical(create.createdID));
    EXPECT_NE(create.id, create.createdID);
    EXPECT_EQ(create.state, LibraryAction::State::pending);
    EXPECT_EQ(create.version, 1);
    EXPECT_EQ(create.outcome, std::nullopt);
    EXPECT_EQ(create.reviewedFingerprint, std::nullopt);
    EXPECT_EQ(result->actions[1].position, 2);

    // Twenty entries still pass, while the next test shows twenty-one failing.
    const auto twenty = LibraryAction::parse(withBlock(entries(20)), true);
    ASSERT_TRUE(twenty);
    ASSERT_EQ(twenty->actions.size(), 20u);
    EXPECT_EQ(twenty->actions[19].targetID, QStringLiteral("D19"));
}

TEST(LibraryActionParse, EveryProblemWithTheBlockIsInvalidResponse)
{
    struct Case {
        const char* what;
        QString reply;
    };
    // One bad entry spoils the whole block: the row with a bare string starts with a valid
    // openSeries and still fails. The two-block row passes a second withBlock as trailing text.
    // The last row opens 50000 arrays, where a parser that recurses without a depth limit could
    // exhaust the stack instead of returning an error.
    const Case cases[] = {
        {"empty array", withBlock(QStringLiteral("[]"))},
        {"21 entries", withBlock(entries(21))},
        {"object instead of array", withBlock(QStringLiteral(R"({"kind":"openSeries"})"))},
        {"unknown kind", withBlock(QStringLiteral(R"([{"kind":"deleteDocument"}])"))},
        {"kind in other letter case", withBlock(QStringLiteral(R"([{"kind":"OpenDocument"}])"))},
        {"entry without kind", withBlock(QStringLiteral(R"([{"title":"T"}])"))},
        {"entry not an object", withBlock(QStringLiteral(R"([{"kind":"openSeries"},"openSeries"])"))},
        {"title not a string", withBlock(QStringLiteral(R"([{"kind":"renameSeries","title":5}])"))},
        {"fractional position", withBlock(QStringLiteral(R"([{"kind":"reorderDocument","position":1.5}])"))},
        {"not JSON", withBlock(QStringLiteral("[{kind: openSeries}]"))},
        {"trailing comma", withBlock(QStringLiteral(R"([{"kind":"openSeries"},])"))},
        {"start without end", QStringLiteral("Text <library_actions>[{\"kind\":\"openSeries\"}]")},
        {"two blocks", withBlock(entries(1), QString(), withBlock(entries(1)))},
        {"deep nesting", withBlock(QString(50000, u'[') + QString(50000, u']'))},
    };
    for (const auto& c : cases) {
        const auto result = LibraryAction::parse(c.reply, true);
        // A fatal check leaves the test here, so error() is not asked of a result that holds
        // actions.
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), LibraryActionError::invalidResponse) << c.what;
    }
    EXPECT_EQ(errorDescription(LibraryActionError::invalidResponse),
              QStringLiteral("The assistant returned an incomplete or invalid action. Please try again."));
}

TEST(LibraryActionParse, ReplyThatDidNotFinishNormallyNeverFails)
{
    // With the flag false, a block cut off in the middle of an entry is dropped instead of
    // reported, and the text before it is trimmed at both ends.
    const auto open = LibraryAction::parse(QStringLiteral("  Working on it.\n<library_actions>[{\"kind\""), false);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->visibleText, QStringLiteral("Working on it."));
    EXPECT_TRUE(open->actions.empty());

    // Even a complete and valid block gives no actions when the reply did not finish normally.
    const auto complete = LibraryAction::parse(withBlock(entries(2)), false);
    ASSERT_TRUE(complete);
    EXPECT_TRUE(complete->actions.empty());
    EXPECT_EQ(complete->visibleText, QStringLiteral("Sure."));
}

TEST(LibraryActionParse, PayloadSizeLimitCountsUtf8Bytes)
{
    // One entry whose content is padded with two-byte characters to an exact payload size.
    auto payloadOfSize = [](qsizetype bytes) {
        // Head and tail are plain ASCII, 37 and 3 characters, so their size() equals their UTF-8
        // byte count. For 45 bytes the room is 5: two two-byte characters and one space, which
        // makes 5 bytes but only 3 UTF-16 units.
        const QString head = QStringLiteral(R"([{"kind":"createDocument","content":")");
        const QString tail = QStringLiteral(R"("}])");
        const qsizetype room = bytes - head.size() - tail.size();
        QString padding(room / 2, QChar(0x00E9));
        if (room % 2)
            padding += u' ';
        return head + padding + tail;
    };
    const QString exact = payloadOfSize(LibraryAction::maximumPayloadBytes);
    ASSERT_EQ(exact.toUtf8().size(), LibraryAction::maximumPayloadBytes);
    EXPECT_TRUE(LibraryAction::parse(withBlock(exact), true));

    const QString over = payloadOfSize(LibraryAction::maximumPayloadBytes + 1);
    ASSERT_EQ(over.toUtf8().size(), LibraryAction::maximumPayloadBytes + 1);
    // This precondition gives the last check its meaning: a limit measured with QString::size()
    // would let this payload through.
    ASSERT_LT(over.size(), LibraryAction::maximumPayloadBytes) << "fewer UTF-16 units than bytes";
    EXPECT_FALSE(LibraryAction::parse(withBlock(over), true));
}

TEST(LibraryActionVisibleText, HidesTheBlockAndMarkersStillArriving)
{
    struct Case {
        QString text;
        QString visible;
    };
    // A partial start marker at the end of the text is hidden once enough of it has arrived: nine
    // characters are hidden, five are still shown. In that case the space before it stays, whereas
    // text around a complete block is trimmed at its outer ends. Only the first block is removed,
    // so a second one remains visible. The expected QString() also matches an empty non-null
    // string, since Qt compares the two as equal.
    const Case cases[] = {
        {QStringLiteral("Renaming now. <library_act"), QStringLiteral("Renaming now. ")},
        {QStringLiteral("Renaming now. <library_"), QStringLiteral("Renaming now. ")},
        {QStringLiteral("Renaming now. <libr"), QStringLiteral("Renaming now. <libr")},
        {QStringLiteral("<library_actions>[{\"kind\":"), QString()},
        {QStringLiteral("One.\n<library_actions>[]</library_actions>\nTwo."), QStringLiteral("One.\n\nTwo.")},
        {QStringLiteral("One.\n\n<library_actions>[]</library_actions>\n"), QStringLiteral("One.")},
        {QStringLiteral("A<library_actions>1</library_actions>B<library_actions>2</library_actions>C"),
         QStringLiteral("AB<library_actions>2</library_actions>C")},
        {QStringLiteral("  plain  "), QStringLiteral("  plain  ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryAction::visibleText(c.text), c.visible) << c.text.toStdString();
}

TEST(LibraryActionKinds, LabelsAndFlags)
{
    struct Case {
        Kind kind;
        const char* raw;
        const char* label;
        bool navigation, series, creation;
    };
    // Rows follow the order of allCases, because the loop pairs them by index. createSeries is not
    // flagged as targeting a series, and the label of reorderDocument says "Book" where its raw
    // text says "Document".
    const Case cases[] = {
        {Kind::openDocument, "openDocument", "Open Document", true, false, false},
        {Kind::openSeries, "openSeries", "Open Series", true, true, false},
        {Kind::createDocument, "createDocument", "Create Document", false, false, true},
        {Kind::createSeries, "createSeries", "Create Series", false, false, true},
        {Kind::renameDocument, "renameDocument", "Rename Document", false, false, false},
        {Kind::renameSeries, "renameSeries", "Rename Series", false, true, false},
        {Kind::moveDocument, "moveDocument", "Move Document", false, false, false},
        {Kind::reorderDocument, "reorderDocument", "Reorder Book", false, false, false},
    };
    // A new kind without a row stops the test here, before the loop indexes both lists.
    ASSERT_EQ(allCases<Kind>().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allCases<Kind>()[i], c.kind);
        EXPECT_EQ(toRaw(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(label(c.kind), QLatin1String(c.label));
        EXPECT_EQ(isNavigation(c.kind), c.navigation) << c.raw;
        EXPECT_EQ(targetsSeries(c.kind), c.series) << c.raw;
        EXPECT_EQ(isCreation(c.kind), c.creation) << c.raw;
    }
    EXPECT_EQ(fromRaw<LibraryAction::State>(u"dismissed"), LibraryAction::State::dismissed);
    // Raw texts are matched with their letter case, so a capital letter makes the state unknown.
    EXPECT_EQ(fromRaw<LibraryAction::State>(u"Pending"), std::nullopt);
}

TEST(LibraryActionStoredList, RoundTripKeyOrderAndWholeListFailure)
{
    LibraryAction moved;
    moved.kind = Kind::moveDocument;
    moved.targetID = QStringLiteral("D");
    moved.seriesID = QStringLiteral("S");
    moved.position = 3;
    moved.state = LibraryAction::State::applied;
    moved.outcome = QStringLiteral("Moved.");
    LibraryAction other = moved;
    other.outcome = QStringLiteral("Failed.");
    EXPECT_NE(moved, other) << "actions differing only in outcome are not equal";

    // The second, default action is there to be damaged further down, while the first stays valid.
    const QByteArray bytes = LibraryAction::encodeList({moved, LibraryAction{}});
    const auto back = LibraryAction::decodeList(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0], moved);
    // Keys come in a fixed order, and fields left unset, such as title and content, add no key
    // between them. The comparison stops at createdID, whose value is generated.
    EXPECT_TRUE(bytes.startsWith(QByteArray(R"([{"id":")") + moved.id.toUtf8() + R"(","kind":"moveDocument","targetID":"D","seriesID":"S","position":3,"state":"applied","outcome":"Moved.","createdID":")"));
    EXPECT_EQ(LibraryAction::encodeList({}), QByteArray("[]"));

    // Each damaged list starts from a copy of this document, so one change does not carry over
    // into the next case.
    auto document = json::Json::parse(bytes.toStdString());
    const QByteArray unknownState = QByteArray::fromStdString([&] {
        auto d = document;
        d[1]["state"] = "archived";
        return d.dump();
    }());
    EXPECT_EQ(LibraryAction::decodeList(unknownState), std::nullopt);
    // These keys are required in stored data, unlike in a reply, where parse supplies its own id,
    // state, createdID and version.
    for (const char* key : {"id", "kind", "state", "createdID", "version"}) {
        auto d = document;
        d[1].erase(key);
        EXPECT_EQ(LibraryAction::decodeList(QByteArray::fromStdString(d.dump())), std::nullopt) << key;
    }
    EXPECT_EQ(LibraryAction::decodeList("not json"), std::nullopt);
    EXPECT_EQ(LibraryAction::decodeList(R"({"id":"A"})"), std::nullopt);
}
