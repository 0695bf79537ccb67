// Cutting a manuscript into chapter-labelled passages, and the words of a series question.
#include "models/writing/WritingDocument.h"
#include "services/editor/SeriesPassageQuery.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/editor/RevisionParagraphChange.h"
#include "services/library/SeriesCitationResolution.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace mirefell {
namespace {

using Passage = ManuscriptParagraphIndex::Passage;

const QUuid indexedBookID(QStringLiteral("{6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab}"));
// Ten seconds after the start of 2001 in UTC. The identity test relies on this offset: it is what
// appears as "10.0" in a passage's id.
const QDateTime indexedBookSavedAt = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC);

// Every source built here shares one id, save date and title, so passages from two builds can be
// compared whole and differ only through the text.
ManuscriptParagraphIndex::Source bookSource(const QString& text)
{
    return {indexedBookID, indexedBookSavedAt, QStringLiteral("The Long Night"), AttributedString(text)};
}

// Drops the chapter, title and revision, so a test can compare locations, lengths and texts alone.
std::vector<ManuscriptParagraph> paragraphsOf(const ManuscriptParagraphIndex& index)
{
    std::vector<ManuscriptParagraph> result;
    for (const Passage& passage : index.passages)
        result.push_back(passage.paragraph);
    return result;
}

// Each pair is a start and a length in UTF-16 units, without the terminator. A terminator at the
// very end opens no further empty paragraph, so "A\n\nB\n" gives three paragraphs, not four. In
// "A\r\r\nB" the first CR ends "A", the CRLF ends an empty paragraph at 2, and "B" starts at 4.
TEST(ManuscriptParagraphScan, EveryTerminatorEndsAParagraph)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<std::pair<qsizetype, qsizetype>> ranges;
    };
    const std::vector<Case> cases = {
        {"empty", QString(), {}},
        {"line feeds", QStringLiteral("A\n\nB\n"), {{0, 1}, {2, 0}, {3, 1}}},
        {"carriage return", QStringLiteral("A\rB"), {{0, 1}, {2, 1}}},
        {"crlf is one terminator", QStringLiteral("A\r\nB\r\n"), {{0, 1}, {3, 1}}},
        {"cr cr lf", QStringLiteral("A\r\r\nB"), {{0, 1}, {2, 0}, {4, 1}}},
        {"paragraph separator", QStringLiteral("A") + QChar(0x2029) + QStringLiteral("BC"), {{0, 1}, {2, 2}}},
        {"line separator is no terminator", QStringLiteral("A") + QChar(0x2028) + QStringLiteral("B"), {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<qsizetype, qsizetype>> seen;
        // The callback answers true each time so that the walk covers the whole text.
        ManuscriptParagraph::scan(c.text, [&](qsizetype location, qsizetype length) {
            seen.emplace_back(location, length);
            return true;
        });
        EXPECT_EQ(seen, c.ranges);
    }
    // The revision comparison walks the same paragraphs.
    EXPECT_EQ(RevisionParagraphChange::paragraphs(QStringLiteral("A\r\n\rB") + QChar(0x2029), {}),
              (std::vector<QString>{QStringLiteral("A"), QString(), QStringLiteral("B")}));
}

// Blank paragraphs yield no passage but still count towards the locations: in "A\n\nB\n" the "B"
// keeps its place at 3. Leading spaces of a kept paragraph stay in its text and its length.
TEST(ManuscriptParagraphIndexBuild, KeepsNonBlankParagraphsUnderTheirChapters)
{
    EXPECT_TRUE(ManuscriptParagraphIndex::build(bookSource(QString())).passages.empty());
    EXPECT_TRUE(ManuscriptParagraphIndex::build(bookSource(QStringLiteral("  \n\t\n \r\n"))).passages.empty());
    EXPECT_EQ(paragraphsOf(ManuscriptParagraphIndex::build(bookSource(QStringLiteral("A\n\nB\n")))),
              (std::vector<ManuscriptParagraph>{{0, 1, QStringLiteral("A")}, {3, 1, QStringLiteral("B")}}));

    const QString text = QStringLiteral("  Prologue text.\nChapter 1\nIt began.\n\nChapter 2\nIt ended.");
    const auto index = ManuscriptParagraphIndex::build(bookSource(text));
    ASSERT_EQ(index.passages.size(), 5u);
    EXPECT_EQ(index.passages[0].paragraph, (ManuscriptParagraph{0, 16, QStringLiteral("  Prologue text.")}));
    // The word "Prologue" at the start of a sentence makes no heading, so text ahead of the first
    // chapter has an empty chapter.
    EXPECT_FALSE(index.passages[0].chapter);
    EXPECT_EQ(index.passages[1].chapter, QStringLiteral("Chapter 1")); // the heading is its own chapter
    EXPECT_EQ(index.passages[2].chapter, QStringLiteral("Chapter 1"));
    EXPECT_EQ(index.passages[3].chapter, QStringLiteral("Chapter 2"));
    EXPECT_EQ(index.passages[4].chapter, QStringLiteral("Chapter 2"));
    for (const Passage& passage : index.passages) {
        EXPECT_EQ(passage.documentID, indexedBookID);
        EXPECT_EQ(passage.revision, indexedBookSavedAt);
        EXPECT_EQ(passage.title, QStringLiteral("The Long Night"));
        // Building leaves the fingerprint unset. It matters later, because a citation can't be
        // made from a passage without one.
        EXPECT_FALSE(passage.fingerprint);
    }

    // With an earlier index, of the same text or of a state before an edit in the middle: the
    // same passages as without, shifted past the edit.
    EXPECT_EQ(ManuscriptParagraphIndex::build(bookSource(text), &index).passages, index.passages);
    const QString edited = QStringLiteral("  Prologue text.\nChapter 1\nIt began, slowly.\n\nChapter 2\nIt ended.");
    const auto fresh = ManuscriptParagraphIndex::build(bookSource(edited));
    const auto reused = ManuscriptParagraphIndex::build(bookSource(edited), &index);
    // Reuse must never show in the result: the build that is given the earlier index has to equal
    // the one made from scratch, field by field.
    EXPECT_EQ(reused.passages, fresh.passages);
    // The inserted ", slowly" is 8 units long, so the last paragraph moves from 48 to 56. A reused
    // passage that kept its old location would point into the wrong text.
    EXPECT_EQ(reused.passages[4].paragraph.location, index.passages[4].paragraph.location + 8);

    // A cancelled build stops with what it has.
    int asked = 0;
    // The first two questions are answered with false and the third with true, so the prologue
    // line and the first heading are kept and the rest is left out.
    const auto cut = ManuscriptParagraphIndex::build(bookSource(text), nullptr, [&] { return ++asked > 2; });
    EXPECT_EQ(cut.passages.size(), 2u);
}

TEST(ManuscriptParagraphIndexPassage, IdentityMatchAndSearch)
{
    // The two empty optionals are the chapter and the fingerprint. The location 120 is what ends
    // the id, after the upper-case UUID without braces and the seconds.
    Passage passage{indexedBookID, indexedBookSavedAt, QStringLiteral("T"), std::nullopt, {120, 3, QStringLiteral("abc")}, std::nullopt};
    EXPECT_EQ(passage.id(), QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB-10.0-120"));
    // The seconds since the reference date in the shortest decimal that reads back, never in
    // exponent form.
    const std::pair<qint64, const char*> seconds[] = {
        {10'500, "10.5"}, {1'000'000'000, "1000000.0"}, {820'000'000'000, "820000000.0"},
        {-10'000, "-10.0"},
    };
    for (const auto& [milliseconds, written] : seconds) {
        // The base date already lies 10,000 ms past the reference date, so that much is taken off
        // first. For 10,500 the date moves on by 500 ms and reads 10.5; for -10,000 it moves back
        // by 20,000 ms and reads -10.0.
        passage.revision = indexedBookSavedAt.addMSecs(milliseconds - 10'000);
        EXPECT_EQ(passage.id(), "6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB-" + QString::fromLatin1(written) + "-120");
    }
    passage.revision = indexedBookSavedAt;

    WritingDocument document;
    document.id = indexedBookID;
    document.lastModified = indexedBookSavedAt;
    document.content = AttributedString(QStringLiteral("One.\nThe queen rode."));
    const auto index = ManuscriptParagraphIndex::build(ManuscriptParagraphIndex::Source::fromDocument(document));
    ASSERT_EQ(index.passages.size(), 2u);
    // A match needs both the same save date and the passage's text at its place. The next two
    // checks break one condition each.
    EXPECT_TRUE(index.passages[1].matches(document));
    WritingDocument resaved = document;
    resaved.lastModified = indexedBookSavedAt.addSecs(1);
    EXPECT_FALSE(index.passages[1].matches(resaved)); // same text, new save
    WritingDocument shorter = document;
    shorter.content = AttributedString(QStringLiteral("One.\nThe queen"));
    // The save date is unchanged here, but the passage runs from 5 to 20 and the shortened text
    // has only 14 units, so the lookup has to cope with a range past the end.
    EXPECT_FALSE(index.passages[1].matches(shorter));

    // Search ignores case but not accents, so "QUEEN" finds "queen" and not "Quéen". An empty
    // search text finds nothing rather than everything.
    EXPECT_EQ(index.search(QStringLiteral("QUEEN")).size(), 1u);
    EXPECT_TRUE(index.search(QString()).empty());
    document.content = AttributedString(QStringLiteral("Quéen"));
    EXPECT_TRUE(ManuscriptParagraphIndex::build(ManuscriptParagraphIndex::Source::fromDocument(document))
                    .search(QStringLiteral("QUEEN"))
                    .empty());
}

// Common words, and here also "book" and "series", are dropped before terms and phrases are
// formed. A question may therefore leave nothing at all, as "Who was it?" does. Apostrophes and
// hyphens split words, so "Queen's" gives "queen" and "s".
TEST(SeriesPassageQueryTerms, QuestionAndContextWords)
{
    struct Case {
        const char* question;
        QStringList primary;
        QStringList phrases;
    };
    const std::vector<Case> cases = {
        {"What happened in the series?", {QStringLiteral("happened")}, {}},
        {"What is the book about in this series?", {QStringLiteral("about")}, {}},
        {"Who was it?", {}, {}},
        {"Where did the dragon queen die?", {QStringLiteral("dragon"), QStringLiteral("queen"), QStringLiteral("die")},
         {QStringLiteral("dragon queen"), QStringLiteral("queen die")}},
        {"Queen's sword-hand", {QStringLiteral("queen"), QStringLiteral("s"), QStringLiteral("sword"), QStringLiteral("hand")},
         {QStringLiteral("queen s"), QStringLiteral("s sword"), QStringLiteral("sword hand")}},
        {"Ring ring ring", {QStringLiteral("ring")}, {QStringLiteral("ring ring"), QStringLiteral("ring ring")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const SeriesPassageQuery query(QString::fromUtf8(c.question));
        EXPECT_EQ(query.primaryTerms, QSet<QString>(c.primary.begin(), c.primary.end()));
        // Phrases pair each kept word with the next and are a list, so repeats stay: three times
        // "ring" is one term but two equal phrases.
        EXPECT_EQ(query.phrases, c.phrases);
        EXPECT_EQ(query.terms, query.primaryTerms);
    }

    const SeriesPassageQuery context(QStringLiteral("Where is the ring now?"), QStringLiteral("Who forged the ring?"),
                                     QStringLiteral("The ring of Aster"));
    // "ring" stands in both context texts but is missing here, because a word of the question
    // itself counts only as a primary term. The two sets stay disjoint, which is why their sizes
    // add up to 4.
    EXPECT_EQ(context.contextTerms, (QSet<QString>{QStringLiteral("aster"), QStringLiteral("forged")}));
    EXPECT_EQ(context.terms.size(), 4); // ring, now, aster, forged

    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QStringLiteral("w%1").arg(i);
    const SeriesPassageQuery longQuestion(forty.join(u' '));
    // Only the first 32 words are taken, w0 to w31, so w32 is the first one left out. Phrases come
    // from the same shortened list, and 32 words in a row make 31 pairs.
    EXPECT_EQ(longQuestion.primaryTerms.size(), 32);
    EXPECT_FALSE(longQuestion.primaryTerms.contains(QStringLiteral("w32")));
    EXPECT_EQ(longQuestion.phrases.size(), 31);
}

// A question word found as a whole word gives 4, a context word 1 and a phrase 6. The first case
// has dragon, queen and die for 12 and "dragon queen" for 6, making 18; "queen die" fails because
// other words stand between.
TEST(SeriesPassageQueryScore, WeighsQuestionWordsContextAndPhrases)
{
    const SeriesPassageQuery dragon(QStringLiteral("Where did the dragon queen die?"));
    struct Case {
        const char* text;
        int score;
    };
    // Terms need whole words while phrases match as plain substrings. "snapdragon queen" thus
    // earns 4 for "queen" and 6 for the phrase inside, but a comma or line feed between the words
    // breaks the phrase and leaves 4 + 4.
    const std::vector<Case> cases = {
        {"The Dragon Queen did not die.", 18},
        {"the dragon queens", 4 + 6},             // "queens" is not "queen"; the phrase is inside
        {"snapdragon queen", 4 + 6},
        {"dragon, queen", 8},
        {"dragon\nqueen", 8},
        {"Nothing here.", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dragon.score(QString::fromUtf8(c.text)), c.score) << c.text;

    const SeriesPassageQuery elodie(QStringLiteral("Where is Élodie?"));
    // Scoring ignores accents as well as case, unlike the index search.
    EXPECT_EQ(elodie.score(QStringLiteral("Elodie ran.")), 4);
    EXPECT_EQ(elodie.score(QStringLiteral("élodie ran.")), 4);
    const SeriesPassageQuery repeated(QStringLiteral("ring ring"), QStringLiteral("forged"));
    // "ring" counts once although the text has it twice: 4 for the term, 1 for "forged" from the
    // context and 6 for "ring ring".
    EXPECT_EQ(repeated.score(QStringLiteral("The ring ring was forged.")), 4 + 1 + 6);
}

TEST(SeriesPassageCitationOfPassage, NeedsAFingerprintAndFindsItsTextAgain)
{
    // The location 5 fits the document built below, where "Text" and its line feed take up the
    // first five units.
    Passage passage{indexedBookID, indexedBookSavedAt, QStringLiteral("The Long Night"), std::nullopt,
                    {5, 5, QStringLiteral("Hi 🙂")}, std::nullopt};
    EXPECT_FALSE(seriesCitation(3, passage));
    passage.fingerprint = QStringLiteral("abc");
    const auto citation = seriesCitation(3, passage);
    ASSERT_TRUE(citation);
    EXPECT_EQ(citation->documentID, QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB"));
    EXPECT_EQ(citation->length, 5); // the emoji counts as two units
    EXPECT_EQ(citation->label(), QStringLiteral("[3] The Long Night · No chapter heading"));
    EXPECT_EQ(citation->passageDigest.size(), 64);

    WritingDocument document;
    document.id = indexedBookID;
    document.lastModified = indexedBookSavedAt;
    document.content = AttributedString(QStringLiteral("Text\nHi 🙂"));
    const auto found = citedPassage(*citation, document);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->paragraph.text, QStringLiteral("Hi 🙂"));
    // The document here was given no fingerprint, so the value found comes back from the citation.
    EXPECT_EQ(found->fingerprint, QStringLiteral("abc"));
    // Any other date is another revision, however close.
    for (const qint64 offset : {qint64(1), qint64(-1), qint64(4'000)}) {
        document.lastModified = indexedBookSavedAt.addMSecs(offset);
        EXPECT_FALSE(citedPassage(*citation, document)) << offset;
    }
    document.lastModified = indexedBookSavedAt;
    // The other emoji also takes two units, so the range still fits and the date is the same. Only
    // comparing the text itself can reject this document.
    document.content = AttributedString(QStringLiteral("Text\nHi 🙃"));
    EXPECT_FALSE(citedPassage(*citation, document));
}

} // namespace
} // namespace mirefell
