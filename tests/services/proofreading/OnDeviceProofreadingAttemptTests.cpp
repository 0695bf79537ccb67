// Selection proofreading against a local model server speaking Ollama's or an OpenAI-compatible
// wire format: the availability check, the budget before any request, the reply structures,
// the single retry after an undecodable reply, the failures the author sees and the diagnostics.

#include "services/proofreading/OnDeviceProofreadingAttempt.h"
#include "services/proofreading/OnDeviceProofreadingTokenBudget.h"

#include "services/ai/providers/LocalServerOnDeviceModel.h"

#include "platform/JsonCoding.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/spelling/SpellChecker.h"
#include "support/LocalHttpServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::OnDeviceProofreading;
using mirefell::ai::LocalServerOnDeviceModel;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;
using Server = LocalServerOnDeviceModel::ServerKind;

namespace on_device_proofreading_attempt_tests {

// The passage handed to proofreading: its text, one hundred units into the manuscript.
struct Passage {
    QString text;
    TextRange range;
    // 99 blanks and a line break make exactly 100 units, so position 0 of the passage is position
    // 100 of the manuscript. A result that forgot to add the start of the selection would be off
    // by 100 and show up at once.
    LocalProofreadingSource make() const
    {
        const QString manuscript = QString(99, QLatin1Char(' ')) + u'\n' + text + QStringLiteral("\n");
        return *LocalProofreadingSource::make(QStringLiteral("DOC"), QDateTime::fromSecsSinceEpoch(1), manuscript,
                                              {100, int(text.size())});
    }
};

// Holds either the suggestions or the exception that ended the task. After a failure the list
// stays empty, so tests look at the failure first.
struct Outcome {
    Suggestions value;
    std::exception_ptr failure;
};

// Runs the task to its end while the event loop keeps turning, which the sockets and timers of
// these tests need. The exception is caught inside the coroutine and stored with its type, so a
// test can rethrow it. The lambda reads its captures through the closure object, which lives until
// waitFor returns.
Outcome runTask(QCoro::Task<Suggestions> task)
{
    Outcome outcome;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            outcome.value = co_await task;
        } catch (...) {
            outcome.failure = std::current_exception();
        }
    }());
    return outcome;
}

// Gives the failure meant for the author. A success and an exception of another type, such as a
// cancellation, both give nullopt, so tests of those look at the stored exception directly.
std::optional<Failure> failureOf(const Outcome& outcome)
{
    try {
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
    } catch (const Failure& f) {
        return f;
    } catch (...) {
    }
    return std::nullopt;
}

// Wraps the model's output as the server would. The content is dumped as a JSON string, so even
// broken JSON from the model arrives in a well-formed envelope. A done reason of “length” marks a
// reply that was cut off.
QByteArray ollamaReply(const QByteArray& content, const QByteArray& doneReason = "stop")
{
    return "{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":"
        + QByteArray::fromStdString(json::Json(content.toStdString()).dump()) + "},\"done\":true,\"done_reason\":\""
        + doneReason + "\"}";
}

// The same wrapping in the OpenAI shape, where the finish reason sits beside the message inside
// the first choice.
QByteArray openAIReply(const QByteArray& content, const QByteArray& finish = "stop")
{
    return "{\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":"
        + QByteArray::fromStdString(json::Json(content.toStdString()).dump()) + "},\"finish_reason\":\"" + finish
        + "\"}]}";
}

const QByteArray tehEdit =
    R"({"edits":[{"original":"Teh","replacement":"The","category":"spelling","reason":"Teh is misspelled."}]})";
// Without a reason, as the compact format has it. The suggestion made from it has to get its
// reason text from the code.
const QByteArray compactTehEdit = R"({"edits":[{"original":"Teh","replacement":"The","category":"spelling"}]})";

// Every test gets its own server, passage and cancel token. Only the token-count cache is shared
// across tests and needs clearing.
class OnDeviceProofreadingAttemptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache outlives a single test. Counts left by an earlier one would spare requests and
        // upset the tests that count them.
        FixedInputTokens::shared().clear();
        source.range = {100, 0};
        source.text = plainText;
        source.range.length = int(source.text.size());
        // The server lists the model with a tag while the choice below names it without one, so
        // the availability check has to match “mistral” with “mistral:latest”.
        server.route("/api/tags", ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
        server.route("/v1/models", ScriptedResponse::json(R"({"data":[{"id":"qwen"}]})"));
    }
    // Makes a model whose name fits what the server lists for its kind, so the availability check
    // succeeds in both wire formats.
    std::unique_ptr<LocalServerOnDeviceModel> model(Server kind)
    {
        auto made = std::make_unique<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
            kind, server.baseAddress(), kind == Server::ollama ? QStringLiteral("mistral") : QStringLiteral("qwen")});
        made->setProbeTimeout(0.5);
        // Short, because the stalled reply is ended by nothing but this timeout.
        made->setRequestTimeout(1);
        return made;
    }
    // With `native` the passage also holds a sentence the rule checks correct ("were" -> "was").
    Outcome proofread(OnDeviceModel& onDevice, bool native = false, QStringList learned = {})
    {
        if (native) {
            // Starts from the plain text and does not append to the current one, so repeated calls
            // do not pile up the sentence. The longer text stays in the fixture afterwards; a test
            // that runs several cases has to reset it.
            source.text = plainText + QStringLiteral(" One of the dogs were late.");
            source.range.length = int(source.text.size());
        }
        // Hands over the fixture's own token, so a test can cancel while the call is running.
        return runTask(suggestionsForSelection({onDevice, source.make(), std::move(learned), cancel}));
    }
    // Counts generation requests only. The availability probe and token counting use other paths
    // and stay out of the number.
    int chatRequests() const { return server.requestCount("/api/chat") + server.requestCount("/v1/chat/completions"); }
    // Ollama requests come before OpenAI ones in this list whatever their order in time, so the
    // index means “first” or “second” only while a test uses one format. Clearing the server
    // starts the count again.
    json::Json chatBody(int index) const
    {
        QList<test::RecordedRequest> chats = server.requestsTo("/api/chat");
        chats += server.requestsTo("/v1/chat/completions");
        return json::Json::parse(chats.at(index).body.toStdString());
    }

    LocalHttpServer server;
    const QString plainText = QStringLiteral("Teh cat sat on the mat.");
    Passage source;
    // A shared flag: the test and the running call hold the same one, and the call ends only when
    // it looks at it.
    CancelToken cancel = std::make_shared<CancelFlag>();
};

TEST_F(OnDeviceProofreadingAttemptTest, WithoutAChosenModelNothingIsSent)
{
    // The address and the name are usable; only the kind says that no model is chosen. That alone
    // has to stop the call.
    LocalServerOnDeviceModel none(LocalServerOnDeviceModel::Choice{Server::none, server.baseAddress(), "mistral"});
    const auto outcome = proofread(none);
    ASSERT_TRUE(failureOf(outcome));
    EXPECT_EQ(failureOf(outcome)->description(), "Turn on On-Device Model in Settings to proofread on this device.");
    // Stricter than counting chats: not even the availability probe may reach the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(OnDeviceProofreadingAttemptTest, EditsArePlacedAndMergedInBothWireFormats)
{
    for (Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        // Forgets the requests of the previous round. Otherwise the second format would see two
        // chat requests and read the body of the first.
        server.clear();
        server.route("/api/chat", ScriptedResponse::json(ollamaReply(tehEdit)));
        server.route("/v1/chat/completions", ScriptedResponse::json(openAIReply(tehEdit)));
        auto onDevice = model(kind);
        const auto outcome = proofread(*onDevice, true);
        ASSERT_FALSE(outcome.failure);
        // One edit comes from the model and one from the rule checks, merged in the order of the
        // text: “Teh” stands at the start of the passage, “were” in its last sentence.
        ASSERT_EQ(outcome.value.size(), 2u);
        // The model names only the words. The position is found in the passage and then moved by
        // its start, 0 + 100.
        EXPECT_EQ(outcome.value[0].range, (TextRange{100, 3}));
        EXPECT_EQ(outcome.value[0].replacement, "The");
        EXPECT_EQ(outcome.value[0].reason, "Teh is misspelled.");
        EXPECT_EQ(outcome.value[1].original, "were");
        ASSERT_EQ(chatRequests(), 1);
        const json::Json body = chatBody(0);
        const QString instructions = buildInstructions({ResponseFormat::standard, true});
        // The schema travels twice, once written into the instructions and once in the format
        // field checked below.
        EXPECT_EQ(body["messages"][0]["content"],
                  LocalServerOnDeviceModel::instructionsWithSchema(instructions, GeneratedProofreadingReview::schema())
                      .toStdString());
        // Only the passage itself goes out, without the blanks and the line breaks of the
        // manuscript around it.
        EXPECT_EQ(body["messages"][1]["content"], source.text.toStdString());
        if (kind == Server::ollama) {
            EXPECT_EQ(body["format"], GeneratedProofreadingReview::schema().jsonSchema());
            // Compares the whole object, so an added option such as a temperature would fail here
            // as well.
            EXPECT_EQ(body["options"], json::Json::parse(R"({"num_predict":768,"num_ctx":4096})"));
        } else {
            EXPECT_EQ(body["response_format"]["json_schema"]["schema"], GeneratedProofreadingReview::schema().jsonSchema());
            // The same output limit as num_predict for Ollama, under the name this format uses.
            EXPECT_EQ(body["max_tokens"], 768);
            EXPECT_FALSE(body.contains("temperature"));
        }
    }
}

TEST_F(OnDeviceProofreadingAttemptTest, AnUndecodableReplyIsRetriedOnceCompactAndGreedy)
{
    auto onDevice = model(Server::ollama);
    // The replies are served in order: prose that is no JSON for the first request, a valid
    // compact edit for the second.
    server.route("/api/chat", std::vector<ScriptedResponse>{ScriptedResponse::json(ollamaReply("Sure! Teh should be The.")),
                                                            ScriptedResponse::json(ollamaReply(compactTehEdit))});
    // Overwritten on each report, so it holds the last one. The counts checked below cover both
    // attempts together.
    std::optional<Diagnostic> combined;
    AttemptOptions selection;
    // These switches have to agree with the instructions compared below, since the prompt is built
    // from them.
    selection.reviewedAccuracyChecks = selection.sourceGrammarChecks = selection.narrativeMechanics = true;
    const auto outcome = runTask(
        suggestions({*onDevice, source.make(), QStringList{}, cancel}, selection, true, [&](const Diagnostic& d) { combined = d; }));
    ASSERT_FALSE(outcome.failure);
    ASSERT_EQ(outcome.value.size(), 1u);
    // The compact reply carried no reason, so this text was made from the original and its
    // replacement.
    EXPECT_EQ(outcome.value[0].reason, "Replace “Teh” with “The”.");
    ASSERT_EQ(chatRequests(), 2);
    const json::Json retry = chatBody(1);
    // The first attempt leaves the temperature out. The retry sets it to zero, together with the
    // shorter schema and the matching instructions.
    EXPECT_EQ(retry["options"]["temperature"], 0.0);
    EXPECT_EQ(retry["format"], CompactProofreadingReview::schema().jsonSchema());
    EXPECT_EQ(retry["messages"][0]["content"],
              LocalServerOnDeviceModel::instructionsWithSchema(buildInstructions({ResponseFormat::compactGreedy, true}),
                                                               CompactProofreadingReview::schema())
                  .toStdString());
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->generationAttempts, 2);
    // The run ended well, so the record as a whole has no failure; the failed first attempt
    // survives only in the list of attempt failures.
    EXPECT_FALSE(combined->failure);
    EXPECT_EQ(combined->attemptFailures, std::vector<FailureCategory>{FailureCategory::decoding});
    EXPECT_EQ(combined->generatedModelEdits, 1);
    // The size and the kind of the undecodable reply are kept from the first attempt, although the
    // second one succeeded.
    EXPECT_EQ(combined->decodingOutputBytes, int(QByteArray("Sure! Teh should be The.").size()));
    EXPECT_EQ(combined->decodingWasJSON, false);
    EXPECT_EQ(combined->errorType, "mirefell::OnDeviceModelError");
}

TEST_F(OnDeviceProofreadingAttemptTest, FailuresEndTheCallWithTheirTexts)
{
    // The number of requests tells the retry apart: two for a reply that could not be decoded, one
    // for every failure that a second try must not follow.
    struct Case {
        const char* name;
        std::vector<ScriptedResponse> replies;
        bool native;
        Failure::Kind kind;
        QString text;
        int requests;
    };
    // Shared by the cases in which the model failed but the rule checks had already found
    // something.
    const QString partialText =
        "This passage was not fully checked. Some suggestions are available; retry to complete proofreading.";
    // “{” is broken JSON, and “[]” is valid JSON of the wrong shape; both count as undecodable. A
    // case with a single reply and two requests gets that reply twice. Eight repeated edits plus
    // one make nine, more than a reply may hold. Rule findings turn a failed generation into a
    // partial result, but not an overlong selection or a missing model, which keep their own
    // message even when findings exist.
    const std::vector<Case> cases{
        {"two undecodable replies", {ScriptedResponse::json(ollamaReply("{")), ScriptedResponse::json(ollamaReply("[]"))},
         false, Failure::Kind::generationFailed, "The on-device model couldn’t complete proofreading. Please try again.", 2},
        {"cut off twice with rule findings",
         {ScriptedResponse::json(ollamaReply(R"({"edits":[)", "length"))}, true, Failure::Kind::partial, partialText, 2},
        {"nine edits then bad category",
         {ScriptedResponse::json(ollamaReply("{\"edits\":[" + QByteArray(R"({"original":"a","replacement":"b","category":"grammar","reason":"r"},)").repeated(8)
                                             + R"({"original":"a","replacement":"b","category":"grammar","reason":"r"}]})")),
          ScriptedResponse::json(ollamaReply(R"({"edits":[{"original":"a","replacement":"b","category":"style"}]})"))},
         false, Failure::Kind::generationFailed, "The on-device model couldn’t complete proofreading. Please try again.", 2},
        {"context", {ScriptedResponse::json(R"({"error":"input length exceeds the context length"})", 400)}, true,
         Failure::Kind::selectionTooLong,
         "This selection is too long for the on-device model. Select a shorter passage and try again.", 1},
        {"rate limited with rule findings", {ScriptedResponse::json(R"({"error":"slow down"})", 429)}, true,
         Failure::Kind::partial, partialText, 1},
        {"model missing", {ScriptedResponse::json(R"({"error":"model not found"})", 404)}, true,
         Failure::Kind::unavailable, "The on-device model is unavailable. Check On-Device Model in System Settings and try again.",
         1},
        {"busy", {ScriptedResponse::json(R"({"error":"busy"})", 503)}, false, Failure::Kind::generationFailed,
         "The on-device model couldn’t complete proofreading. Please try again.", 1},
        {"stall", {ScriptedResponse::stalled()}, false, Failure::Kind::generationFailed,
         "The on-device model couldn’t complete proofreading. Please try again.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clear();
        server.route("/api/chat", c.replies);
        auto onDevice = model(Server::ollama);
        // The case before may have left the longer passage with the extra sentence behind. Without
        // the reset a case without rule findings would start with it.
        source.text = plainText;
        source.range.length = int(source.text.size());
        const auto outcome = proofread(*onDevice, c.native);
        const auto failure = failureOf(outcome);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_EQ(failure->description(), c.text);
        // The partial failure brings the rule finding along as its only suggestion, so the author
        // keeps what was found without the model.
        if (c.kind == Failure::Kind::partial) {
            ASSERT_EQ(failure->suggestions().size(), 1u);
            EXPECT_EQ(failure->suggestions()[0].original, "were");
        }
        EXPECT_EQ(chatRequests(), c.requests);
    }
    // An OpenAI-compatible content filter is a guardrail: the rule findings, no retry.
    server.clear();
    // An empty reply with a normal finish would count as undecodable and be retried. The finish
    // reason has to be looked at before the content.
    server.route("/v1/chat/completions", ScriptedResponse::json(openAIReply("", "content_filter")));
    auto openAI = model(Server::openAICompatibleLocal);
    const auto filtered = proofread(*openAI, true);
    ASSERT_TRUE(failureOf(filtered));
    EXPECT_EQ(failureOf(filtered)->kind(), Failure::Kind::partial);
    EXPECT_EQ(chatRequests(), 1);
}

TEST_F(OnDeviceProofreadingAttemptTest, TheByteBudgetHoldsBeforeAnyRequest)
{
    auto onDevice = model(Server::ollama);
    server.route("/api/chat", ScriptedResponse::json(ollamaReply(R"({"edits":[]})")));
    // Measured in UTF-8 bytes and built for the same format and switches as the attempt below. A
    // different set would move the limit away from the two values tested.
    const int instructionBytes = int(buildInstructions({ResponseFormat::standard, true}).toUtf8().size());
    // The last total that fits and the first that does not.
    for (int total : {2560, 2561}) {
        SCOPED_TRACE(total);
        server.clear();
        // Each “a” is one byte, so instructions and passage together come to exactly the total.
        // This works only while the instructions alone stay under 2,560 bytes.
        source.text = QString(total - instructionBytes, QLatin1Char('a'));
        source.range.length = int(source.text.size());
        std::vector<Diagnostic> diagnostics;
        AttemptOptions selection;
        selection.reviewedAccuracyChecks = selection.sourceGrammarChecks = selection.narrativeMechanics = true;
        const auto outcome = runTask(singleAttempt({*onDevice, source.make(), QStringList{}, cancel}, selection,
                                                   [&](const Diagnostic& d) { diagnostics.push_back(d); }));
        // One record for either outcome: a passage turned away by the budget is reported just like
        // one that was sent.
        ASSERT_EQ(diagnostics.size(), 1u);
        if (total == 2560) {
            EXPECT_FALSE(outcome.failure);
            EXPECT_EQ(chatRequests(), 1);
            // An empty list of edits is a valid answer, so the attempt succeeds with zero edits
            // and is not treated as undecodable.
            EXPECT_EQ(diagnostics[0].generatedModelEdits, 0);
            EXPECT_EQ(diagnostics[0].generationAttempts, 1);
        } else {
            ASSERT_TRUE(failureOf(outcome));
            EXPECT_EQ(failureOf(outcome)->kind(), Failure::Kind::selectionTooLong);
            // The passage is turned away before generation starts, which is why both the attempts
            // and the milliseconds below are zero.
            EXPECT_EQ(chatRequests(), 0);
            EXPECT_EQ(diagnostics[0].failure, FailureCategory::contextLimit);
            EXPECT_EQ(diagnostics[0].generationAttempts, 0);
            EXPECT_EQ(diagnostics[0].generationMilliseconds, 0);
        }
    }
}

TEST_F(OnDeviceProofreadingAttemptTest, TokensAreCountedWhereTheServerCountsThem)
{
    // This window of 2,048 tokens is the limit that the last run of this test exceeds.
    server.route("/props", ScriptedResponse::json(R"({"default_generation_settings":{"n_ctx":2048}})"));
    // Every text counts as 100 tokens, the passage of the last run as 1,100.
    int promptTokens = 100;
    // Answers the paths that have no route. The count is captured by reference, so changing the
    // variable later changes the next answer.
    server.setFallback([&](const test::RecordedRequest& request) {
        if (request.path != "/tokenize")
            return ScriptedResponse::json("{}", 404);
        const auto body = json::Json::parse(request.body.toStdString());
        // The passage is recognised by its text; everything else that is counted, the schema and
        // the instructions, gives 100.
        const int count = body["content"] == source.text.toStdString() ? promptTokens : 100;
        // Only the length of the list matters to the count, so the numbers in it are arbitrary.
        json::Json tokens = json::Json::array();
        for (int i = 0; i < count; ++i)
            tokens.push_back(i);
        return ScriptedResponse::json(QByteArray::fromStdString(json::Json{{"tokens", tokens}}.dump()));
    });
    server.route("/v1/chat/completions", ScriptedResponse::json(openAIReply(R"({"edits":[]})")));
    auto onDevice = model(Server::openAICompatibleLocal);
    std::vector<Diagnostic> diagnostics;
    AttemptOptions reviewed;
    // This set of switches belongs to the key of the cached counts, the one looked up at the end
    // of the test.
    reviewed.reviewedAccuracyChecks = reviewed.sourceGrammarChecks = true;
    // Every call makes one attempt with the same model and switches, so only the passage's count
    // can differ between the runs.
    auto attempt = [&] {
        return runTask(singleAttempt({*onDevice, source.make(), QStringList{}, cancel}, reviewed,
                                     [&](const Diagnostic& d) { diagnostics.push_back(d); }));
    };
    // 100 for the passage and 200 for the other two texts, plus the 768 and 128 of the sum below,
    // make 1,196, well inside 2,048.
    EXPECT_FALSE(attempt().failure);
    EXPECT_EQ(server.requestCount("/tokenize"), 3); // schema, instructions, passage
    EXPECT_FALSE(diagnostics.back().reusedTokenBudget);
    EXPECT_FALSE(attempt().failure);
    // One request more than before: the counts of schema and instructions come from the cache, and
    // the passage is counted afresh because it can change with every call.
    EXPECT_EQ(server.requestCount("/tokenize"), 4); // the passage only
    EXPECT_TRUE(diagnostics.back().reusedTokenBudget);
    // 1,100 + 200 + 768 + 128 = 2,196 > 2,048: too long, and no generation.
    promptTokens = 1100;
    const auto tooLong = attempt();
    ASSERT_TRUE(failureOf(tooLong));
    EXPECT_EQ(failureOf(tooLong)->kind(), Failure::Kind::selectionTooLong);
    // Still the two generations of the earlier runs; the third attempt ended at its budget.
    EXPECT_EQ(server.requestCount("/v1/chat/completions"), 2);
    // Another model's counts are not this one's.
    onDevice->setChoice({Server::openAICompatibleLocal, server.baseAddress(), "qwen"}); // same choice: kept
    EXPECT_EQ(FixedInputTokens::shared().size(), 1);
    onDevice->setChoice({Server::openAICompatibleLocal, server.baseAddress() + "/v1", "other"});
    // The format and the switches in the key are unchanged, yet nothing is found, because the
    // counts belong to the server and model they were taken from.
    EXPECT_FALSE(FixedInputTokens::shared().value(*onDevice, "standard:reviewed-v1"));
}

TEST_F(OnDeviceProofreadingAttemptTest, LearnedWordsKeepTheirSpelling)
{
    server.route("/api/chat", ScriptedResponse::json(ollamaReply(
        R"({"edits":[{"original":"Teh","replacement":"The","category":"spelling","reason":"r"},
                     {"original":"were","replacement":"was","category":"grammar","reason":"r"}]})")));
    source.text = QStringLiteral("Teh dog were home.");
    source.range.length = int(source.text.size());
    auto onDevice = model(Server::ollama);
    // Both learned words differ in case from the passage, so the comparison has to ignore case.
    // “teH” then drops the spelling edit of “Teh”.
    const auto outcome = proofread(*onDevice, false, {"teH", "Were"});
    ASSERT_FALSE(outcome.failure);
    QStringList kept;
    for (const auto& s : outcome.value)
        kept << s.original;
    EXPECT_EQ(kept, QStringList({"were"})); // the grammar edit of a learned word stays
}

TEST_F(OnDeviceProofreadingAttemptTest, CancellingAbortsTheRequestWithoutARetry)
{
    server.route("/api/chat", ScriptedResponse::stalled());
    auto onDevice = model(Server::ollama);
    // Long enough that the timeout cannot be what ends the stalled request; only the cancellation
    // can.
    onDevice->setRequestTimeout(30);
    // Cancelled once the request is with the server (the rule checks before it take their time).
    QTimer watch;
    watch.setInterval(5);
    // Looks every 5 ms for the chat request. It runs in the event loop that turns while the task
    // is awaited, and setting the flag again on a later tick changes nothing.
    QObject::connect(&watch, &QTimer::timeout, [this] {
        if (chatRequests() > 0)
            cancel->cancelled = true;
    });
    watch.start();
    // The passage holds a rule finding. Even so the result must be a cancellation and not a
    // partial failure with suggestions.
    const auto outcome = proofread(*onDevice, true);
    ASSERT_TRUE(outcome.failure);
    EXPECT_THROW(std::rethrow_exception(outcome.failure), CancellationError);
    // One request, the aborted one. A cancelled generation must not count as a failure worth
    // retrying.
    EXPECT_EQ(chatRequests(), 1);
}

TEST_F(OnDeviceProofreadingAttemptTest, ACancellationWhileThePassageIsCheckedStillReportsTheRecord)
{
    // The spelling check of the passage meets an unreadable dictionary; the author cancels right
    // then, after the cancellation check that follows the availability probe.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Both files exist but hold no dictionary. Choosing the language therefore still succeeds
    // below, and the failure comes only when the dictionary is put to use.
    for (const char* name : {"en_US.aff", "en_US.dic"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a dictionary\n");
    }
    // Declared after the folder, so it is destroyed first and the files outlast it.
    SpellChecker checker({folder.path()}, nullptr);
    ASSERT_TRUE(checker.setLanguage(QStringLiteral("en_US")));
    // The direct connection runs the slot inside the signal, so the flag is set before the check
    // that raised the signal goes on. A queued one would wait for the event loop and could come
    // too late.
    QObject::connect(&checker, &SpellChecker::dictionaryFailed, &checker,
                     [this] { cancel->cancelled = true; }, Qt::DirectConnection);
    server.route("/api/chat", ScriptedResponse::json(ollamaReply(tehEdit)));
    auto onDevice = model(Server::ollama);
    std::vector<Diagnostic> diagnostics;
    AttemptOptions selection;
    selection.reviewedAccuracyChecks = selection.sourceGrammarChecks = selection.narrativeMechanics = true;
    // The checker is passed only here; it is what makes the passage check meet the broken
    // dictionary.
    const auto outcome = runTask(singleAttempt({*onDevice, source.make(), QStringList{}, cancel, &checker},
                                               selection, [&](const Diagnostic& d) { diagnostics.push_back(d); }));
    ASSERT_TRUE(outcome.failure);
    EXPECT_THROW(std::rethrow_exception(outcome.failure), CancellationError);
    // The reply was ready, but the cancellation is noticed between the passage check and the
    // generation.
    EXPECT_EQ(chatRequests(), 0);
    // The attempt has its record by this time, and it must be reported although the call ends with
    // an exception.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].failure, FailureCategory::cancellation);
    EXPECT_EQ(diagnostics[0].attemptFailures, std::vector<FailureCategory>{FailureCategory::cancellation});
    EXPECT_EQ(diagnostics[0].generationAttempts, 0);
}

// A model whose reply comes back together with the author's cancellation.
class CancelledWithReplyModel final : public OnDeviceModel {
public:
    // Keeps a share of the test's own token, so setting the flag in here is the same as the author
    // cancelling.
    CancelledWithReplyModel(CancelToken cancel, QString reply) : m_cancel(std::move(cancel)), m_reply(std::move(reply)) {}
    // Stores the state and also returns it, so a caller that reads either one finds the model
    // available.
    QCoro::Task<OnDeviceAvailability> probeAvailability() override
    {
        setAvailability(OnDeviceAvailability::available);
        co_return OnDeviceAvailability::available;
    }
    QString choiceKey() const override { return QStringLiteral("cancelled-with-reply"); }
    // Sets the flag and returns the reply without a pause in between, so the caller finds both at
    // once and has to decide which to look at first.
    QCoro::Task<QString> respond(QString, QString, OnDeviceGenerationOptions, CancelToken) override
    {
        m_cancel->cancelled = true;
        co_return m_reply;
    }
    // The same order for structured replies. A text that is no JSON fails in the parse, after the
    // flag has been set.
    QCoro::Task<json::Json> respond(QString, QString, GenerationSchema, OnDeviceGenerationOptions,
                                    CancelToken) override
    {
        m_cancel->cancelled = true;
        co_return json::Json::parse(m_reply.toStdString());
    }

private:
    CancelToken m_cancel;
    QString m_reply;
};

TEST_F(OnDeviceProofreadingAttemptTest, AReplyCancelledOnArrivalIsReadBeforeTheCancellation)
{
    // The unusable reply is recorded as the attempt's failure; the attempt still ends cancelled.
    CancelledWithReplyModel onDevice(cancel, QStringLiteral("not json"));
    std::vector<Diagnostic> diagnostics;
    AttemptOptions plain;
    // The only switch changed from the defaults. With this format the reply is judged as text, and
    // its size appears in the record.
    plain.format = ResponseFormat::transformJSONGreedy;
    const auto outcome = runTask(singleAttempt({onDevice, source.make(), QStringList{}, cancel}, plain,
                                               [&](const Diagnostic& d) { diagnostics.push_back(d); }));
    ASSERT_TRUE(outcome.failure);
    // The caller gets the cancellation, not the trouble with the reply. The record checked below
    // tells the other half.
    EXPECT_THROW(std::rethrow_exception(outcome.failure), CancellationError);
    ASSERT_EQ(diagnostics.size(), 1u);
    // Not the cancellation category: the reply was read first, and its failure was noted before
    // the flag was looked at.
    EXPECT_EQ(diagnostics[0].failure, FailureCategory::unknown);
    // “not json” is 8 bytes long.
    EXPECT_EQ(diagnostics[0].decodingOutputBytes, 8);
    EXPECT_EQ(diagnostics[0].decodingWasJSON, false);
    EXPECT_EQ(diagnostics[0].generationAttempts, 1);
}

} // namespace on_device_proofreading_attempt_tests

using namespace on_device_proofreading_attempt_tests;

namespace on_device_proofreading_attempt_tests {

// Adds runs with chosen switches to the fixture. The base checks the plain path, while these tests
// mostly send the passage as a list of numbered sentences.
class OnDeviceCatalogueAttemptTest : public OnDeviceProofreadingAttemptTest {
protected:
    struct Run {
        Outcome outcome;
        std::optional<Diagnostic> diagnostic;
    };
    // Starts with an empty request log and a fresh model, and keeps recovery off, so an
    // undecodable reply ends the run after one request and its own failure can be checked.
    Run runWith(AttemptOptions options, const QByteArray& reply)
    {
        server.clear();
        server.route("/api/chat", ScriptedResponse::json(ollamaReply(reply)));
        auto onDevice = model(Server::ollama);
        Run run;
        run.outcome = runTask(suggestions({*onDevice, source.make(), QStringList{}, cancel}, options, false,
                                          [&](const Diagnostic& d) { run.diagnostic = d; }));
        return run;
    }
    // The smallest set of switches that the catalogue tests share; each test adds its own on top.
    static AttemptOptions anchored()
    {
        AttemptOptions options;
        options.reviewedAccuracyChecks = options.sourceGrammarChecks = options.sourceAnchoredProposals = true;
        return options;
    }
};

TEST_F(OnDeviceCatalogueAttemptTest, TheSwitchContractIsCheckedBeforeAnyRequest)
{
    struct Case {
        const char* name;
        std::function<void(AttemptOptions&)> set;
        QString reason;
    };
    // Turns on the whole row of dependent switches, so that the target added to it is the only
    // thing in conflict.
    const auto chain = [](AttemptOptions& o) {
        o.sourceAnchoredProposals = o.focusedGrammarReview = o.ownershipResponseReview = o.detectionExamplesReview =
            o.contextualDetection = o.omitStandaloneDialogue = true;
    };
    // Most dependent switches are tried without what they build on: a focused review needs the
    // catalogue, a target needs every sentence in it, and a mask needs the narrative checks. The
    // omission of dialogue shortens the catalogue, and that is why it rules out a target.
    const std::vector<Case> cases{
        {"focused without the catalogue", [](AttemptOptions& o) { o.focusedGrammarReview = true; }, "malformedContract"},
        {"plural ownership alone", [](AttemptOptions& o) { o.addressPluralOwnership = true; }, "malformedContract"},
        {"target with omission", [&](AttemptOptions& o) { chain(o); o.targetSentence = 0; },
         "targetRequiresCompleteCatalogue"},
        {"target without the catalogue", [](AttemptOptions& o) { o.targetSentence = 0; }, "targetRequiresCompleteCatalogue"},
        {"mask with coverage", [](AttemptOptions& o) { o.narrativeMechanics = o.maskQuotedDialogue = o.extendedCoverage = true; },
         "maskRequiresSelectionReview"},
        {"mask without narrative", [](AttemptOptions& o) { o.maskQuotedDialogue = true; }, "maskRequiresSelectionReview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttemptOptions options;
        c.set(options);
        // A valid empty reply is ready, so nothing but the switches can make the run fail.
        const Run run = runWith(options, R"({"edits":[]})");
        ASSERT_TRUE(run.outcome.failure);
        try {
            std::rethrow_exception(run.outcome.failure);
        } catch (const InvalidModelResponse& invalid) {
            EXPECT_EQ(invalid.reason(), c.reason);
        } catch (...) {
            ADD_FAILURE() << "another error";
        }
        // A refused combination never becomes an attempt, so there is nothing to report, unlike
        // the failures in the next test.
        EXPECT_FALSE(run.diagnostic);
        EXPECT_EQ(chatRequests(), 0);
    }
}

TEST_F(OnDeviceCatalogueAttemptTest, EveryRunPastTheSwitchesReportsOneSummedDiagnostic)
{
    // Collects every report instead of keeping the last, because the point is that exactly one
    // arrives.
    std::vector<Diagnostic> reported;
    // Recovery is on, so a run could make two attempts; their records would still have to come out
    // as one.
    const auto run = [&](OnDeviceModel& onDevice, const AttemptOptions& options) {
        reported.clear();
        return runTask(suggestions({onDevice, source.make(), QStringList{}, cancel}, options, true,
                                   [&](const Diagnostic& d) { reported.push_back(d); }));
    };
    // Checks what these endings share: one record, no generation, no chat request. Only the
    // category differs.
    const auto expectOneWithout = [&](FailureCategory failure) {
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].failure, failure);
        EXPECT_EQ(reported[0].generationAttempts, 0);
        EXPECT_FALSE(reported[0].reusedTokenBudget);
        EXPECT_EQ(chatRequests(), 0);
    };

    // No model: the attempt fails before its budget and keeps no record of its own.
    LocalServerOnDeviceModel none(LocalServerOnDeviceModel::Choice{Server::none, server.baseAddress(), "mistral"});
    const Outcome absent = run(none, anchored());
    ASSERT_TRUE(failureOf(absent));
    EXPECT_EQ(failureOf(absent)->kind(), Failure::Kind::unavailable);
    // The failure is one for the author and fits none of the recorded categories; the summed
    // record is written nonetheless.
    expectOneWithout(FailureCategory::unknown);

    // A sentence the catalogue does not have.
    auto onDevice = model(Server::ollama);
    AttemptOptions targeted = anchored();
    // The passage is a single sentence, so its catalogue has only number 0.
    targeted.targetSentence = 9;
    const Outcome missing = run(*onDevice, targeted);
    ASSERT_TRUE(missing.failure);
    try {
        std::rethrow_exception(missing.failure);
    } catch (const InvalidModelResponse& invalid) {
        EXPECT_EQ(invalid.reason(), "invalidTargetSentence");
    } catch (...) {
        ADD_FAILURE() << "another error";
    }
    // The wrong target counts as a decoding failure even though no reply was ever asked for. The
    // request count in the check stays at zero.
    expectOneWithout(FailureCategory::decoding);

    // Cancelled while the first attempt fails (its availability is being probed): the run
    // ends cancelled, and says so.
    auto gone = std::make_unique<LocalServerOnDeviceModel>(
        LocalServerOnDeviceModel::Choice{Server::ollama, server.baseAddress() + "/gone", "mistral"});
    // The probe goes to a path the server does not serve as a model, so it fails; the short
    // timeout limits how long that takes.
    gone->setProbeTimeout(0.5);
    // Sets the flag the moment the probe reaches the server, while the attempt is on its way to
    // failing. Paths outside “/gone” are ignored.
    QObject::connect(&server, &LocalHttpServer::requestReceived, [this](const QString& path) {
        if (path.startsWith("/gone"))
            cancel->cancelled = true;
    });
    const Outcome cancelledAfter = run(*gone, anchored());
    ASSERT_TRUE(cancelledAfter.failure);
    // Both happened, an unavailable model and a cancellation. The cancellation wins, so the author
    // sees no error about the model.
    EXPECT_THROW(std::rethrow_exception(cancelledAfter.failure), CancellationError);
    expectOneWithout(FailureCategory::cancellation);

    // Cancelled before anything ran.
    cancel->cancelled = true;
    // Uses the model that works, so nothing but the flag can end this run.
    const Outcome cancelledBefore = run(*onDevice, anchored());
    ASSERT_TRUE(cancelledBefore.failure);
    EXPECT_THROW(std::rethrow_exception(cancelledBefore.failure), CancellationError);
    expectOneWithout(FailureCategory::cancellation);
}

TEST_F(OnDeviceCatalogueAttemptTest, CatalogueRepliesAreCheckedByTheirSentenceNumbers)
{
    source.text = QStringLiteral("Teh cat sat. It were late.");
    source.range.length = int(source.text.size());
    // The model answers with a sentence number and the whole corrected sentence; it does not quote
    // the original.
    const QByteArray fixSentence1 =
        R"({"edits":[{"sentence":1,"replacement":"It was late.","category":"grammar","reason":"Agreement."}]})";

    // A corrected sentence is narrowed to the word it changes.
    Run plain = runWith(anchored(), fixSentence1);
    ASSERT_FALSE(plain.outcome.failure);
    ASSERT_EQ(plain.outcome.value.size(), 1u);
    EXPECT_EQ(plain.outcome.value[0].original, "were");
    // “Teh cat sat. ” takes 13 units and “It ” 3 more, so “were” starts at 16 in the passage and
    // at 116 in the manuscript.
    EXPECT_EQ(plain.outcome.value[0].range, (TextRange{100 + 16, 4}));
    // Sentences are numbered from zero in the order of the text, and these numbers are what a
    // reply has to refer to.
    EXPECT_EQ(chatBody(0)["messages"][1]["content"],
              R"([{"sentence":0,"source":"Teh cat sat."},{"sentence":1,"source":"It were late."}])");
    EXPECT_EQ(chatBody(0)["format"], SentenceProofreadingReview::schema().jsonSchema());

    struct Case {
        const char* name;
        std::function<void(AttemptOptions&)> set;
        QByteArray reply;
        QString reason;
    };
    const QByteArray entry1 = R"({"sentence":1,"replacement":"It was late.","category":"grammar","reason":"r"})";
    // Four articles, four possessives and one agreement make nine entries. No single list is long,
    // so the limit has to be applied to their sum.
    QByteArray nine = R"({"articles":[)";
    for (int i = 0; i < 4; ++i)
        nine += (i ? "," : "") + entry1;
    nine += R"(],"possessives":[)";
    for (int i = 0; i < 4; ++i)
        nine += (i ? "," : "") + entry1;
    nine += R"(],"agreement":[)" + entry1 + R"(],"other":[]})";
    const auto focused = [](AttemptOptions& o) { o.focusedGrammarReview = true; };
    // In the plain catalogue a repeated number is an error even when the two entries are
    // identical. A number can also be wrong in two ways: sentence 7 is not in the catalogue, while
    // sentence 1 is but lies outside the target 0. The nine entries are all alike, so they are
    // counted before equal ones are merged.
    const std::vector<Case> cases{
        {"a repeated sentence", [](AttemptOptions&) {}, "{\"edits\":[" + entry1 + "," + entry1 + "]}", "duplicateID"},
        {"an unknown sentence", [](AttemptOptions&) {},
         R"({"edits":[{"sentence":7,"replacement":"X.","category":"grammar","reason":"r"}]})", "invalidID"},
        {"outside the target", [](AttemptOptions& o) { o.targetSentence = 0; }, fixSentence1, "outsideTargetSentence"},
        {"nine over four lists", focused, nine, "excessEntries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttemptOptions options = anchored();
        c.set(options);
        const Run run = runWith(options, c.reply);
        ASSERT_TRUE(failureOf(run.outcome));
        // The author sees one general failure for all four; the exact reason is kept only in the
        // record.
        EXPECT_EQ(failureOf(run.outcome)->kind(), Failure::Kind::generationFailed);
        ASSERT_TRUE(run.diagnostic);
        EXPECT_EQ(run.diagnostic->invalidResponseReasons, std::vector<QString>{c.reason});
        EXPECT_EQ(run.diagnostic->failure, FailureCategory::decoding);
    }

    // The focused review coalesces identical entries; the target prompt names its sentence.
    AttemptOptions coalescing = anchored();
    coalescing.focusedGrammarReview = true;
    // The same correction under two headings. The lists overlap in meaning, so equal entries
    // become one suggestion here where the plain catalogue would refuse them.
    const Run twice = runWith(coalescing, R"({"articles":[)" + entry1 + R"(],"possessives":[],"agreement":[)" + entry1
                                              + R"(],"other":[]})");
    ASSERT_FALSE(twice.outcome.failure);
    EXPECT_EQ(twice.outcome.value.size(), 1u);
    AttemptOptions targeted = anchored();
    targeted.targetSentence = 1;
    const Run aimed = runWith(targeted, fixSentence1);
    ASSERT_FALSE(aimed.outcome.failure);
    EXPECT_EQ(aimed.outcome.value.size(), 1u);
    // With a target the catalogue is wrapped in an object that names the sentence. The other
    // sentences are still sent, as context.
    EXPECT_EQ(chatBody(0)["messages"][1]["content"],
              R"({"sentences":[{"sentence":0,"source":"Teh cat sat."},{"sentence":1,"source":"It were late."}],"targetSentence":1})");
}

// Fails or succeeds on demand. Because it is a coroutine, the exception is stored in the task and
// surfaces when the task is awaited, as with a real attempt. The arguments are taken by value so
// that they live as long as the task.
QCoro::Task<Suggestions> scriptedRecoveryAttempt(std::exception_ptr failure, Suggestions found)
{
    if (failure)
        std::rethrow_exception(failure);
    co_return found;
}

TEST(OnDeviceProofreadingRecovery, OnlyAnUndecodableStandardReplyIsRetriedOnce)
{
    using F = ResponseFormat;
    const auto error = [](auto e) { return std::make_exception_ptr(e); };
    // A failure for the author, packed with the category its attempt recorded. The retry is
    // decided by the category, since the failure inside is the same each time.
    const auto wrapped = [](FailureCategory category) {
        return std::make_exception_ptr(ReportedFailure(std::make_exception_ptr(Failure::generationFailed()), category));
    };
    struct Case {
        const char* name;
        F primary;
        bool enabled;
        std::exception_ptr firstFailure; // none: the first attempt succeeds
        // The formats in the order they were asked for, so a list of one means that no retry took
        // place.
        std::vector<F> asked;
        bool cancelAfterFirst = false;
    };
    // A retry needs all of these: the standard format first, recovery switched on, a decoding
    // failure and no cancellation. Each of the cases with a single attempt after a failure takes
    // one of them away.
    const std::vector<Case> cases{
        {"undecodable", F::standard, true, error(InvalidModelResponse("malformedContract")), {F::standard, F::compactGreedy}},
        {"an attempt's decoding record", F::standard, true, wrapped(FailureCategory::decoding),
         {F::standard, F::compactGreedy}},
        {"compact first", F::compact, true, wrapped(FailureCategory::decoding), {F::compact}},
        {"recovery off", F::standard, false, wrapped(FailureCategory::decoding), {F::standard}},
        {"too long", F::standard, true, error(Failure::selectionTooLong()), {F::standard}},
        {"a record without a failure", F::standard, true, wrapped(FailureCategory::unknown), {F::standard}},
        {"succeeded", F::standard, true, nullptr, {F::standard}},
        {"cancelled after the failure", F::standard, true, wrapped(FailureCategory::decoding), {F::standard}, true},
    };
    const Suggestions found{{TextRange{1, 2}, "ab", "ba", "Spelling", "r"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CancelToken cancel = std::make_shared<CancelFlag>();
        std::vector<F> asked;
        const auto attempt = [&](F format) {
            // Read before the format is added to the list; afterwards the list would never be
            // empty.
            const bool first = asked.empty();
            asked.push_back(format);
            // Sets the flag before the failure comes back, so the cancellation falls between the
            // failed attempt and the retry that would otherwise follow.
            if (first && c.cancelAfterFirst)
                cancel->cancelled = true;
            // Only the first attempt can fail, so a retry always succeeds and its success is the
            // outcome.
            return scriptedRecoveryAttempt(first ? c.firstFailure : nullptr, found);
        };
        const Outcome outcome = runTask(withDecodingRecovery(c.primary, c.enabled, attempt, cancel));
        EXPECT_EQ(asked, c.asked);
        if (c.cancelAfterFirst) {
            ASSERT_TRUE(outcome.failure);
            EXPECT_THROW(std::rethrow_exception(outcome.failure), CancellationError);
        } else if (asked.size() == 2 || !c.firstFailure) {
            ASSERT_FALSE(outcome.failure);
            EXPECT_EQ(outcome.value.size(), 1u);
        } else {
            // Two exception pointers are equal only if they refer to the same exception object, so
            // this also rules out a copy or a new wrapping.
            EXPECT_EQ(outcome.failure, c.firstFailure); // rethrown as it is
        }
    }
    CancelToken cancelled = std::make_shared<CancelFlag>();
    cancelled->cancelled = true;
    int asked = 0;
    // The token is already cancelled, so not even the first attempt may start.
    const Outcome never = runTask(withDecodingRecovery(F::standard, true, [&](F) { ++asked; return scriptedRecoveryAttempt(nullptr, {}); }, cancelled));
    EXPECT_EQ(asked, 0);
    EXPECT_THROW(std::rethrow_exception(never.failure), CancellationError);
}

TEST_F(OnDeviceCatalogueAttemptTest, AMaskedPassageHidesItsSpeech)
{
    source.text = QString::fromUtf16(u"She said, “We was late,” and he were tired.");
    source.range.length = int(source.text.size());
    AttemptOptions options;
    // The mask is accepted only together with the narrative checks and without the sentence
    // catalogue, as the switch test above shows.
    options.reviewedAccuracyChecks = options.sourceGrammarChecks = options.narrativeMechanics =
        options.maskQuotedDialogue = true;
    const Run run = runWith(options,
        R"({"edits":[{"original":"he were tired","replacement":"he was tired","category":"grammar","reason":"Agreement."}]})");
    ASSERT_FALSE(run.outcome.failure);
    const std::string sent = chatBody(0)["messages"][1]["content"];
    // The mistake inside the speech belongs to the character who speaks. The model cannot correct
    // what it never receives.
    EXPECT_EQ(QString::fromStdString(sent).contains("We was"), false);
    // A placeholder stays where the speech was, so the rest still reads as one sentence.
    EXPECT_TRUE(QString::fromStdString(sent).contains("[QUOTE]"));
    ASSERT_EQ(run.outcome.value.size(), 1u);
    EXPECT_TRUE(run.outcome.value[0].replacement.contains("was"));
    // The placeholder and the speech differ in length, so a position in the masked text would be
    // wrong. The edit has to be placed in the original passage, at “he were”, and then moved by
    // 100.
    EXPECT_EQ(run.outcome.value[0].range.location, 100 + int(source.text.indexOf("he were")));
}

} // namespace on_device_proofreading_attempt_tests

using namespace on_device_proofreading_attempt_tests;
