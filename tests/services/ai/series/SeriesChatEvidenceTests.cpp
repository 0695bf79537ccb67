// The evidence prompt's budget arithmetic and the validation of a model's cited answer.
#include "services/ai/series/SeriesChatEvidence.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <QUuid>

using namespace mirefell;
namespace E = mirefell::SeriesChatEvidence;

namespace {

// Builds a passage whose paragraph covers the whole text. Document, revision, title and chapter
// are fixed, so passages differ only in text and fingerprint, and their headers differ only in the
// number.
ManuscriptParagraphIndex::Passage evidencePassage(const QString& text, std::optional<QString> fingerprint = QStringLiteral("f1"))
{
    ManuscriptParagraphIndex::Passage passage;
    passage.documentID = QUuid::fromString(QStringLiteral("{6f1c2b9e-0000-4000-8000-00000000000a}"));
    passage.revision = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    passage.title = QStringLiteral("Tide");
    passage.chapter = QStringLiteral("One");
    passage.paragraph = {0, text.size(), text};
    passage.fingerprint = std::move(fingerprint);
    return passage;
}

// Returns the user message, which follows the system message. at() throws if the prompt has fewer
// than two messages, instead of reading past the end.
QString userText(const E::Prompt& prompt)
{
    return prompt.messages.at(1).content;
}

TEST(SeriesChatEvidencePrompt, MessagesHeadersAndTheFrontMatter)
{
    // The two sizes differ because the instructions hold text outside ASCII. Budgets are counted
    // in UTF-8 bytes, so 777 is the figure used in the budget test below; a change to the wording
    // has to be carried over to both places.
    EXPECT_EQ(E::instructions().size(), 775);
    EXPECT_EQ(E::instructions().toUtf8().size(), 777);
    // The passage without a fingerprint is left out and takes no number, so "Iva stayed." becomes
    // [2], not [3]. The previous question and the notes are passed before the passages but are
    // written after them.
    const auto prompt = E::prompt(QStringLiteral("Who left?"), QStringLiteral("Before?"), QStringLiteral("Notes."),
                                  {evidencePassage(QStringLiteral("Lee left.")), evidencePassage(QStringLiteral("Gone."), std::nullopt),
                                   evidencePassage(QStringLiteral("Iva stayed."))},
                                  100'000, std::nullopt, std::nullopt);
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[0].role, MessageRole::system);
    EXPECT_EQ(prompt.messages[0].content, E::instructions());
    EXPECT_EQ(prompt.messages[1].role, MessageRole::user);
    // 36 characters is a UUID without braces, and the next check requires its letters to be upper
    // case.
    EXPECT_EQ(prompt.messages[0].id.size(), 36);
    EXPECT_EQ(prompt.messages[0].id, prompt.messages[0].id.toUpper());
    EXPECT_EQ(userText(prompt), QStringLiteral("Question:\nWho left?\n\nManuscript evidence:\n\n[1] Tide \u00B7 One\nLee left.\n\n[2] Tide "
                                               "\u00B7 One\nIva stayed.\n\nPrevious user question:\nBefore?\n\nWriter-authored "
                                               "context and Story Memory:\nNotes."));
    ASSERT_EQ(prompt.citations.size(), 2u);
    EXPECT_EQ(prompt.citations[1].id, 2);
    // Excerpts are keyed by citation number and hold the bare passage text, without the header
    // line shown in the prompt.
    EXPECT_EQ(prompt.excerpts, (std::map<qint64, QString>{{1, QStringLiteral("Lee left.")}, {2, QStringLiteral("Iva stayed.")}}));

    // Book context first, then the selection cut to budget / 6 bytes (at most 800).
    struct Case {
        qint64 budget;
        std::optional<QString> selection;
        std::optional<QString> book;
        // The text expected ahead of the question block.
        QString front;
    };
    const QString heading = QStringLiteral(
        "Current draft selection (may be partial or unsaved; use for comparison, cite only the saved evidence below):\n");
    // A budget of 30 gives 30 / 6 = 5 bytes, "abcde"; 5 and -1 both give 0, and then the heading
    // goes too. 10000 / 6 = 1666 is capped at 800. QString() here is a present but empty value: an
    // empty book still writes its blank line, an empty selection writes nothing, and a selection
    // of spaces is kept. With 18 the cut falls at 3 bytes, inside the second two-byte "é", whose
    // remaining half becomes U+FFFD.
    for (const Case& c : {Case{30, QStringLiteral("abcdefgh"), std::nullopt, heading + QStringLiteral("abcde\n\n")},
                          Case{5, QStringLiteral("abcdefgh"), std::nullopt, QString()},
                          Case{-1, QStringLiteral("abcdefgh"), std::nullopt, QString()},
                          Case{10'000, QString(900, u'x'), QStringLiteral("Book"), QStringLiteral("Book\n\n") + heading + QString(800, u'x') + QStringLiteral("\n\n")},
                          Case{10'000, QString(), QString(), QStringLiteral("\n\n")},
                          Case{10'000, QStringLiteral("  "), std::nullopt, heading + QStringLiteral("  \n\n")},
                          Case{18, QStringLiteral("\u00E9\u00E9"), std::nullopt, heading + QStringLiteral("\u00E9\uFFFD\n\n")}}) {
        const auto made = E::prompt(QStringLiteral("Q"), std::nullopt, std::nullopt, {}, c.budget, c.selection, c.book);
        // These budgets are mostly smaller than the instructions alone, yet the question and the
        // evidence heading are always written: the budget limits what is added around them.
        EXPECT_EQ(userText(made), c.front + QStringLiteral("Question:\nQ\n\nManuscript evidence:")) << c.budget;
        EXPECT_TRUE(made.citations.empty());
    }
}

TEST(SeriesChatEvidencePrompt, TheBudgetKeepsPassagesThatFitAndLetsLaterOnesIn)
{
    const QString front = QStringLiteral("Question:\nQ\n\nManuscript evidence:");
    // The header is measured in bytes because the middle dot takes two: 18 in all. Taking it off
    // each text length below makes the whole excerpt, header included, exactly 900, 5000 or 300
    // bytes. This holds while the citation number has one digit.
    const qint64 header = QStringLiteral("\n\n[1] Tide \u00B7 One\n").toUtf8().size();
    // Excerpts of 900, 5000 and 300 bytes with 1500 left: the first and the third fit.
    const qint64 budget = 777 + front.toUtf8().size() + 1500;
    // 1500 - 900 leaves 600, so the excerpt of 5000 is passed over, and the one of 300 still gets
    // in and leaves 300. Stopping at the first passage that doesn't fit would lose it.
    const auto prompt = E::prompt(QStringLiteral("Q"), QStringLiteral("prev"), QStringLiteral("n"),
                                  {evidencePassage(QString(900 - header, u'a')), evidencePassage(QString(5000 - header, u'b')),
                                   evidencePassage(QString(300 - header, u'c'))},
                                  budget, std::nullopt, std::nullopt);
    ASSERT_EQ(prompt.citations.size(), 2u);
    // Numbers go only to passages that got in, so the third passage is cited as 2.
    EXPECT_EQ(prompt.excerpts.at(2), QString(300 - header, u'c'));
    // The 300 bytes left hold both trailing blocks.
    EXPECT_EQ(userText(prompt).toUtf8().size() + 777, budget - 300 + QStringLiteral("\n\nPrevious user question:\nprev").size()
                                                          + QStringLiteral("\n\nWriter-authored context and Story Memory:\nn").size());

    // Inclusive: an excerpt that meets the budget exactly is in; the notes fit where the previous
    // question does not.
    const QString excerpt = QStringLiteral("\n\n[1] Tide \u00B7 One\nabc");
    const QString notes = QStringLiteral("\n\nWriter-authored context and Story Memory:\nn");
    // After the excerpt of 21 bytes, exactly 45 are left. The notes block needs 45 and goes in;
    // the previous question needs 26 + 60 = 86 and is left out whole, not shortened.
    const qint64 exact = 777 + front.toUtf8().size() + excerpt.toUtf8().size() + notes.toUtf8().size();
    const auto tight = E::prompt(QStringLiteral("Q"), QString(60, u'p'), QStringLiteral("n"), {evidencePassage(QStringLiteral("abc"))},
                                 exact, std::nullopt, std::nullopt);
    EXPECT_EQ(userText(tight), front + excerpt + notes);
}

TEST(SeriesChatEvidenceAnswer, ValidationTable)
{
    std::vector<SeriesPassageCitation> citations(4);
    for (int i = 0; i < 4; ++i) {
        citations[i].id = i + 1;
        // Each citation gets its own digest made of one repeated letter, from "a" for the first to
        // "d" for the fourth.
        citations[i].passageDigest = QString(64, QChar(u'a' + i));
    }
    // Conflicts are judged by digest, not by number: claims citing 1 and 3 conflict, while 1 and 2
    // are refused as one and the same text. The sources of all conflict claims count together, so
    // two claims with one source each can pass, as can a single claim citing 1 and 4.
    citations[1].passageDigest = citations[0].passageDigest; // passages 1 and 2 are the same text
    struct Case {
        const char* reply;
        bool accepted;
    };
    // A "```json" fence and outer whitespace are removed, but a bare fence or leading prose is
    // refused. There must be at least one claim, each with text that isn't blank, an exactly
    // spelled kind and a "sources" array, which only a gap may leave empty. Source numbers must be
    // whole and belong to a citation: 1.0 and 3e0 pass, while 1.5, "1", 0 and 9 don't. Citation
    // marks inside the text are refused, and unknown extra fields are ignored.
    for (const Case& c : {
             Case{R"({"claims":[{"kind":"supported","text":"Lee left.","sources":[1]}]})", true},
             Case{" ```json{\"claims\":[{\"kind\":\"gap\",\"text\":\"Unknown.\",\"sources\":[]}]}``` \n", true},
             Case{"```{\"claims\":[{\"kind\":\"gap\",\"text\":\"Unknown.\",\"sources\":[]}]}```", false},
             Case{"Sure: {\"claims\":[{\"kind\":\"gap\",\"text\":\"Unknown.\",\"sources\":[]}]}", false},
             Case{R"({"claims":[]})", false},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left [2].","sources":[1]}]})", false},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left.","sources":[0]}]})", false},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left.","sources":[9]}]})", false},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left.","sources":[]}]})", false},
             Case{R"({"claims":[{"kind":"inference","text":"  ","sources":[1]}]})", false},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left."}]})", false},
             Case{R"({"claims":[{"kind":"Supported","text":"Lee left.","sources":[1]}]})", false},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left.","sources":[1.0, 3e0]}]})", true},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left.","sources":[1.5]}]})", false},
             Case{R"({"claims":[{"kind":"supported","text":"Lee left.","sources":["1"]}]})", false},
             Case{R"({"claims":[{"kind":"conflict","text":"A.","sources":[1]},{"kind":"conflict","text":"B.","sources":[3]}]})", true},
             Case{R"({"claims":[{"kind":"conflict","text":"A.","sources":[1]},{"kind":"conflict","text":"B.","sources":[2]}]})", false},
             Case{R"({"claims":[{"kind":"conflict","text":"A and B.","sources":[1,4]}]})", true},
             Case{R"({"claims":[{"kind":"gap","text":"Partly.","sources":[3]}],"extra":1})", true},
         })
        EXPECT_EQ(E::Answer::validated(QString::fromUtf8(c.reply), citations).has_value(), c.accepted) << c.reply;

    // The first claim lists its sources unsorted and with a repeat, [3,1,3], to show that they
    // come out as [1] [3].
    const auto answer = E::Answer::validated(
        QStringLiteral(R"({"claims":[{"kind":"conflict","text":"A.","sources":[3,1,3]},{"kind":"gap","text":"None.","sources":[]},)"
                       R"({"kind":"inference","text":"So.","sources":[2,4]},{"kind":"supported","text":"Yes.","sources":[2]}]})"),
        citations);
    ASSERT_TRUE(answer);
    // Each kind but "supported" gets a leading label, claims are separated by a blank line, and a
    // claim without sources ends with its text.
    EXPECT_EQ(answer->text(), QStringLiteral("Conflicting evidence \u2014 A. [1] [3]\n\nEvidence gap \u2014 None.\n\nInference \u2014 So. "
                                             "[2] [4]\n\nYes. [2]"));
    EXPECT_EQ(answer->citedIDs(), (std::set<qint64>{1, 2, 3, 4}));
    // An accepted answer survives being written as JSON and validated again with the same
    // citations, so the two directions must change together.
    EXPECT_EQ(E::Answer::validated(QString::fromUtf8(answer->toJsonText()), citations), answer);

    // Without passages only gaps without sources pass.
    EXPECT_TRUE(E::Answer::validated(QStringLiteral(R"({"claims":[{"kind":"gap","text":"None.","sources":[]}]})"), {}));
    // A gap may name sources, but with no citations there is nothing for 1 to refer to.
    EXPECT_FALSE(E::Answer::validated(QStringLiteral(R"({"claims":[{"kind":"gap","text":"None.","sources":[1]}]})"), {}));
}

} // namespace
