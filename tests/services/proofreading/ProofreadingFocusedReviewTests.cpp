// The focused review: marked ownership and agreement questions settled by the model's short
// decisions, each checked against its sentence before it becomes an edit.

#include "services/proofreading/ProofreadingFocusedReview.h"

#include "services/ai/providers/LocalServerOnDeviceModel.h"

#include "platform/JsonCoding.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/text/LexicalTagger.h"
#include "support/LocalHttpServer.h"

#include "ProofreadingTestSupport.h"

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::ai::LocalServerOnDeviceModel;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;
using mirefell::test::u16;
using mirefell::test::wholeSource;
using Decision = ProofreadingFocusedReview::Decision;
using FailureCategory = OnDeviceProofreading::FailureCategory;

namespace proofreading_focused_review_tests {

// The agreement case has a singular head, "stack", with the plural "tins" next to the verb. That
// tells a reader of the nearest noun from one who finds the real subject. The phrase "were" is
// what the tests use to look up its target.
const QString scene = u16(u"“Hold on,” Mara said. The stack of tins were toppling. The nurses radio crackled.");

class FocusedReviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a machine without WordNet
        // reports this message and not a row of puzzling target failures.
        ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet is needed (scripts/bootstrap installs wordnet-base)";
        // The listing must be in place before the probe below asks for it. It names
        // "mistral:latest" while the model is set up as "mistral", so the probe has to accept the
        // name without its tag.
        server.route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
        model = std::make_unique<LocalServerOnDeviceModel>(
            LocalServerOnDeviceModel::Choice{LocalServerOnDeviceModel::ServerKind::ollama, server.baseAddress(), "mistral"});
        model->setProbeTimeout(0.5);
        model->setRequestTimeout(1);
        // The probe is awaited here so that each test starts with a model whose availability is
        // already settled.
        QCoro::waitFor(model->probeAvailability());
    }
    // Makes the server answer the next chat request with the given reply, then runs the review to
    // its end. The route is set anew on each call, so one test can feed several replies in turn.
    ProofreadingFocusedReview::Result run(const ProofreadingFocusedReview& review, const QByteArray& reply)
    {
        // The reply travels as a string inside the message, not as nested JSON. Dumping it as a
        // JSON value adds the quotes and escapes it needs; pasted in raw, its own quotes would end
        // the content early.
        server.route("/api/chat", ScriptedResponse::json(
                                      "{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":"
                                      + QByteArray::fromStdString(json::Json(reply.toStdString()).dump())
                                      + "},\"done\":true,\"done_reason\":\"stop\"}"));
        return QCoro::waitFor(review.run(*model));
    }
    // Gives the index of the first target with this phrase, which is also the number a decision
    // uses to name its target. It returns -1 when there is none, so callers check the result
    // before using it.
    static int targetOf(const ProofreadingFocusedReview& review, const QString& phrase)
    {
        for (size_t i = 0; i < review.targets().size(); ++i)
            if (review.targets()[i].phrase == phrase)
                return int(i);
        return -1;
    }
    // The server is declared before the model and is therefore destroyed after it, so the model
    // never outlives the address it was given.
    LocalHttpServer server;
    std::unique_ptr<LocalServerOnDeviceModel> model;
};

TEST_F(FocusedReviewTest, AgreementDecisionsAreCheckedAgainstTheSentence)
{
    const ProofreadingFocusedReview review(wholeSource(scene), {});
    const int were = targetOf(review, "were");
    ASSERT_GE(were, 0);
    // The sentence asked about is not repeated as context.
    EXPECT_FALSE(review.context().contains("The stack of tins were toppling."));
    struct Case {
        const char* name;
        Decision decision;
        bool edits;
    };
    // The values of a decision are the target, the head noun, the verb and the number chosen. Just
    // the first row fits the sentence, where "stack" is the singular head of "were". Each of the
    // others departs from it in the head, the verb or the number, and must yield no edit, not a
    // corrected guess.
    const std::vector<Case> cases{
        {"singular head", {were, "stack", "were", "singular"}, true},
        {"wrong number", {were, "stack", "were", "plural"}, false},
        {"head inside the of-phrase", {were, "tins", "were", "plural"}, false},
        {"another verb", {were, "stack", "was", "singular"}, false},
        {"hyphenated head", {were, "stack-of", "were", "singular"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto edits = review.applying({c.decision});
        // The one review serves all rows, so the count also shows that applying keeps nothing from
        // an earlier decision. The check is fatal because edits[0] is read next.
        ASSERT_EQ(edits.size(), c.edits ? 1u : 0u);
        if (c.edits) {
            EXPECT_EQ(edits[0].original, "were");
            EXPECT_EQ(edits[0].replacement, "was");
            EXPECT_EQ(edits[0].reason, "Match the verb to its subject.");
            EXPECT_EQ(edits[0].range.location, int(scene.indexOf("were")));
        }
    }
}

TEST_F(FocusedReviewTest, TheModelIsAskedOnceAndBadAnswersKeepThePrimarySuggestions)
{
    // The primary suggestion touches the opening quotation mark, well away from the verb, so both
    // edits can stand side by side.
    const LocalProofreadingSuggestion primary{{0, 1}, u16(u"“"), "\"", "Punctuation", "r"};
    const ProofreadingFocusedReview review(wholeSource(scene), {primary});
    ASSERT_FALSE(review.targets().empty());
    const int were = targetOf(review, "were");
    ASSERT_GE(were, 0);

    // The target number is put in from the lookup, so the reply stays right if the order of the
    // targets changes.
    const QByteArray good = QByteArray(R"({"edits":[{"target":)") + QByteArray::number(were)
        + R"(,"head":"stack","verb":"were","action":"singular"}]})";
    const auto result = run(review, good);
    EXPECT_TRUE(result.attempted);
    EXPECT_FALSE(result.failure);
    ASSERT_EQ(result.edits.size(), 2u);
    // The primary suggestions come first and the reviewed edits are added after them.
    EXPECT_EQ(result.edits[0], primary);
    EXPECT_EQ(result.edits[1].replacement, "was");
    // The last request shows what was really sent: the prompt as the second message, a limit of
    // 320 on the tokens to generate, and temperature 0, which keeps the answers as steady as the
    // model can make them.
    const auto body = json::Json::parse(server.requestsTo("/api/chat").back().body.toStdString());
    EXPECT_EQ(body["messages"][1]["content"], json::toStd(review.prompt()));
    EXPECT_EQ(body["options"]["num_predict"], 320);
    EXPECT_EQ(body["options"]["temperature"], 0.0);

    // Target 0 is answered twice. Such a reply counts as a decoding failure and adds no edit, but
    // both decisions stay in the result, where a caller can still see what the model said.
    const QByteArray twice = QByteArray(R"({"edits":[{"target":0,"head":"a","verb":"b","action":"plural"},)")
        + R"({"target":0,"head":"a","verb":"b","action":"plural"}]})";
    const auto duplicated = run(review, twice);
    EXPECT_TRUE(duplicated.attempted);
    EXPECT_EQ(duplicated.failure, FailureCategory::decoding);
    EXPECT_EQ(duplicated.edits, std::vector<LocalProofreadingSuggestion>{primary});
    EXPECT_EQ(duplicated.decisions.size(), 2u);

    server.route("/api/chat", ScriptedResponse::json(R"({"error":"slow down"})", 429));
    // The review is started directly here, because run would replace the 429 route with a normal
    // reply.
    const auto limited = QCoro::waitFor(review.run(*model));
    EXPECT_TRUE(limited.attempted);
    EXPECT_EQ(limited.failure, FailureCategory::rateLimited);
    EXPECT_EQ(limited.edits, std::vector<LocalProofreadingSuggestion>{primary});
}

TEST_F(FocusedReviewTest, NothingMarkedAsksNothing)
{
    const ProofreadingFocusedReview review(wholeSource("The cat sat on the mat."), {});
    EXPECT_TRUE(review.targets().empty());
    EXPECT_EQ(review.prioritizedTargets(), 0);
    const auto result = QCoro::waitFor(review.run(*model));
    // With no target the review ends before any request goes out. Not attempted and no failure
    // together mean there was nothing to ask, which differs from a request that failed.
    EXPECT_FALSE(result.attempted);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(server.requestCount("/api/chat"), 0);
}

} // namespace proofreading_focused_review_tests

using namespace proofreading_focused_review_tests;

// More marked questions than the model is asked: the count before the cut stays known.
TEST_F(FocusedReviewTest, TheTargetsBeyondFourAreCountedBeforeTheCut)
{
    QStringList scenes;
    for (int i = 0; i < 6; ++i)
        scenes << scene;
    const QString text = scenes.join(u' ');
    const ProofreadingFocusedReview review(wholeSource(text), {});
    // This must hold for the next check to mean anything: with four targets or fewer nothing would
    // be cut. Here prioritizedTargets keeps the full count, while targets holds just the ones that
    // will be asked.
    ASSERT_GT(review.prioritizedTargets(), ProofreadingFocusedReview::maximumTargets) << review.prioritizedTargets();
    EXPECT_EQ(int(review.targets().size()), ProofreadingFocusedReview::maximumTargets);
}
