/*
 * Exercises how on-device proofreading classifies errors, probes the model, merges attempt
 * diagnostics, decodes model replies, publishes schemas and budgets input. Most checks are tables
 * of cases whose outcome is captured as an exception pointer, null meaning success, and then
 * compared by category, reason or text. Availability is tested against a local HTTP server with
 * scripted answers, so no real model is needed. The token counts sit in a shared object, which the
 * test using them clears before and after.
 */
#include "services/proofreading/OnDeviceProofreadingFailure.h"
#include "services/proofreading/OnDeviceProofreadingReplies.h"
#include "services/proofreading/OnDeviceProofreadingTokenBudget.h"

#include "services/ai/providers/LocalServerOnDeviceModel.h"

#include "platform/JsonCoding.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "support/LocalHttpServer.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::OnDeviceProofreading;
using mirefell::ai::LocalServerOnDeviceModel;
using mirefell::test::LocalHttpServer;
using mirefell::test::ScriptedResponse;

namespace {

// Runs the callable at once and drops its result. A null pointer means nothing was thrown, so
// callers can test the return value as a boolean or hand it on to failureCategory() or
// invalidReason().
template <class F>
std::exception_ptr thrownBy(F&& f)
{
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Coroutine counterpart of thrownBy(): blocks until the task has finished and returns its
// exception, or null. The lambda keeps its captures in the closure object, not in the coroutine
// frame. That is sound here because waitFor() returns only after completion, while the temporary
// closure is still alive. Storing the inner task and awaiting it later would leave the references
// dangling.
std::exception_ptr failureOf(QCoro::Task<void> task)
{
    std::exception_ptr failure;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (...) {
            failure = std::current_exception();
        }
    }());
    return failure;
}

// Reduces an outcome to one comparable string: the reason of an InvalidModelResponse, or one of
// two parenthesised markers for another exception type and for no exception.
QString invalidReason(const std::exception_ptr& failure)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so null skips the throw and
        // falls through to the last return.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const InvalidModelResponse& e) {
        return e.reason();
    } catch (...) {
        return QStringLiteral("(another error)");
    }
    return QStringLiteral("(no error)");
}

// Pins both the spelling and the order of the categories, and checks that each raw name converts
// back to the same category. A new or reordered category therefore has to be entered in the
// expected list too.
TEST(OnDeviceProofreadingFailure, CategoriesReadTheirNames)
{
    QStringList names;
    for (FailureCategory category : allFailureCategories()) {
        names << toRaw(category);
        EXPECT_EQ(failureCategoryFromRaw(toRaw(category)), category);
    }
    EXPECT_EQ(names, QStringList({"contextLimit", "assetsUnavailable", "guardrail", "unsupportedGuide",
                                  "unsupportedLanguage", "decoding", "rateLimited", "concurrentRequest", "refusal",
                                  "cancellation", "timeout", "unsupportedCapability", "unknown"}));
    // One extra letter is enough to miss: lookup takes the exact name, not a prefix or a near
    // match.
    EXPECT_FALSE(failureCategoryFromRaw("concurrentRequests"));
}

TEST(OnDeviceProofreadingFailure, ErrorsAreFiledByMeaning)
{
    using K = OnDeviceModelError::Kind;
    struct Case {
        const char* name;
        // make_exception_ptr stores its argument under its static type, so each row must build the
        // concrete class for the classifier to recognise it.
        std::exception_ptr error;
        FailureCategory category;
    };
    // Of the Failure values, selectionTooLong alone has a category of its own; the other three are
    // unknown. Three different types lead to decoding: InvalidModelResponse, json::DecodingError
    // and a model error of kind decoding. ReportedFailure wraps an error that would be filed as
    // decoding but carries unknown, and the carried category wins. An unrelated std::runtime_error
    // ends as unknown.
    const std::vector<Case> cases{
        {"too long", std::make_exception_ptr(Failure::selectionTooLong()), FailureCategory::contextLimit},
        {"unavailable", std::make_exception_ptr(Failure::unavailable("x")), FailureCategory::unknown},
        {"partial", std::make_exception_ptr(Failure::partial({})), FailureCategory::unknown},
        {"generation failed", std::make_exception_ptr(Failure::generationFailed()), FailureCategory::unknown},
        {"reported unknown over decoding",
         std::make_exception_ptr(ReportedFailure(std::make_exception_ptr(InvalidModelResponse("x")), FailureCategory::unknown)),
         FailureCategory::unknown},
        {"outside target", std::make_exception_ptr(InvalidModelResponse("outsideTargetSentence")), FailureCategory::decoding},
        {"decoder", std::make_exception_ptr(json::DecodingError("wrong type")), FailureCategory::decoding},
        {"cancelled", std::make_exception_ptr(CancellationError()), FailureCategory::cancellation},
        {"context", std::make_exception_ptr(OnDeviceModelError(K::contextLimit)), FailureCategory::contextLimit},
        {"assets", std::make_exception_ptr(OnDeviceModelError(K::assetsUnavailable)), FailureCategory::assetsUnavailable},
        {"guardrail", std::make_exception_ptr(OnDeviceModelError(K::guardrail)), FailureCategory::guardrail},
        {"refusal", std::make_exception_ptr(OnDeviceModelError(K::refusal)), FailureCategory::refusal},
        {"guide", std::make_exception_ptr(OnDeviceModelError(K::unsupportedGuide)), FailureCategory::unsupportedGuide},
        {"reply parsing", std::make_exception_ptr(OnDeviceModelError(K::decoding, {}, QString("{"))), FailureCategory::decoding},
        {"rate", std::make_exception_ptr(OnDeviceModelError(K::rateLimited)), FailureCategory::rateLimited},
        {"busy", std::make_exception_ptr(OnDeviceModelError(K::concurrentRequest)), FailureCategory::concurrentRequest},
        {"timeout", std::make_exception_ptr(OnDeviceModelError(K::timeout)), FailureCategory::timeout},
        {"capability", std::make_exception_ptr(OnDeviceModelError(K::unsupportedCapability)),
         FailureCategory::unsupportedCapability},
        {"other model error", std::make_exception_ptr(OnDeviceModelError(K::other)), FailureCategory::unknown},
        {"anything else", std::make_exception_ptr(std::runtime_error("x")), FailureCategory::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureCategory(c.error), c.category) << c.name;
    // The name is expected fully qualified, so moving or renaming the class changes this text.
    EXPECT_EQ(errorTypeName(std::make_exception_ptr(InvalidModelResponse("x"))),
              "mirefell::OnDeviceProofreading::InvalidModelResponse");
}

// Compares the wording character by character, including the curly apostrophe in “couldn’t”; a
// straight one would fail.
TEST(OnDeviceProofreadingFailure, TheAuthorSeesTheseTexts)
{
    EXPECT_EQ(Failure::partial({}).description(),
              "This passage was not fully checked. Some suggestions are available; retry to complete proofreading.");
    EXPECT_EQ(Failure::selectionTooLong().description(),
              "This selection is too long for the on-device model. Select a shorter passage and try again.");
    EXPECT_EQ(Failure::generationFailed().description(),
              "The on-device model couldn’t complete proofreading. Please try again.");
    EXPECT_EQ(Failure::unavailable(modelUnavailableText()).description(),
              "The on-device model is unavailable. Check On-Device Model in System Settings and try again.");
}

TEST(OnDeviceProofreadingFailure, AvailabilityIsProbedBeforeEveryRun)
{
    LocalHttpServer server;
    // The choice "mistral" has to match the listed "mistral:latest", so a name without a tag is
    // accepted. "big:cloud" is listed too but is still refused, which shows that being listed is
    // not enough.
    const QByteArray tags = R"({"models":[{"name":"mistral:latest","size":10},{"name":"big:cloud","size":10}]})";
    struct Case {
        const char* name;
        LocalServerOnDeviceModel::Choice choice;
        // With nullopt the row adds no route. The server is shared by the rows and is not reset
        // between them.
        std::optional<ScriptedResponse> tagsAnswer;
        QString text; // empty: available
    };
    // A missing server kind and an empty model name give the same advice, even though the latter
    // has a server ready to list models. A 503 reads as still getting ready. A cloud model and a
    // non-loopback address both count as unavailable on this device.
    const std::vector<Case> cases{
        {"no server", {LocalServerOnDeviceModel::ServerKind::none, server.baseAddress(), "mistral"}, std::nullopt,
         "Turn on On-Device Model in Settings to proofread on this device."},
        {"no model", {LocalServerOnDeviceModel::ServerKind::ollama, server.baseAddress(), ""}, ScriptedResponse::json(tags),
         "Turn on On-Device Model in Settings to proofread on this device."},
        {"loading", {LocalServerOnDeviceModel::ServerKind::ollama, server.baseAddress(), "mistral"},
         ScriptedResponse::text("loading", 503), "The on-device model is still getting ready. Try again in a moment."},
        {"cloud", {LocalServerOnDeviceModel::ServerKind::ollama, server.baseAddress(), "big:cloud"},
         ScriptedResponse::json(tags), "On-Device Model is unavailable on this device."},
        {"remote", {LocalServerOnDeviceModel::ServerKind::ollama, "http://10.0.0.2:11434", "mistral"}, std::nullopt,
         "On-Device Model is unavailable on this device."},
        {"available", {LocalServerOnDeviceModel::ServerKind::ollama, server.baseAddress(), "mistral"},
         ScriptedResponse::json(tags), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tagsAnswer)
            server.route("/api/tags", *c.tagsAnswer);
        LocalServerOnDeviceModel model(c.choice);
        // Bounds the wait, so a row whose address never answers cannot hold up the test for long.
        model.setProbeTimeout(0.5);
        const auto failure = failureOf(checkAvailability(model));
        if (c.text.isEmpty()) {
            EXPECT_FALSE(failure);
            continue;
        }
        try {
            // On failure ASSERT_TRUE returns from the whole test, so the rethrow below never
            // receives a null pointer; the remaining rows are then skipped.
            ASSERT_TRUE(failure);
            std::rethrow_exception(failure);
        } catch (const Failure& f) {
            EXPECT_EQ(f.kind(), Failure::Kind::unavailable);
            EXPECT_EQ(f.description(), c.text);
        } catch (...) {
            // Catching other types here keeps the loop going, so the later rows still run and the
            // message carries the row's name from SCOPED_TRACE.
            ADD_FAILURE() << "another error";
        }
    }
    // Counted over all rows: probing must not start a generation, even when the model is
    // available.
    EXPECT_EQ(server.requestCount("/api/chat"), 0);
}

// Models a run whose first attempt failed to decode and whose second succeeded. Times and counters
// add up, for example 2 + 1 = 3 budget milliseconds and 3 + 2 = 5 generated edits, while the lists
// of failures and reasons keep the first attempt's entries.
TEST(OnDeviceProofreadingFailure, DiagnosticsOfAttemptsAreSummed)
{
    Diagnostic first;
    first.budgetMilliseconds = 2;
    first.generationMilliseconds = 10;
    first.failure = FailureCategory::decoding;
    first.reusedTokenBudget = true;
    first.errorType = "A";
    first.decodingOutputBytes = 40;
    first.decodingWasJSON = false;
    first.generationAttempts = 1;
    first.attemptFailures = {FailureCategory::decoding};
    first.generatedModelEdits = 3;
    first.invalidResponseReasons = {"malformedContract"};
    Diagnostic second;
    second.budgetMilliseconds = 1;
    second.generationMilliseconds = 5;
    second.generationAttempts = 1;
    second.generatedModelEdits = 2;
    second.sourceResolvedModelEdits = 2;
    second.acceptedModelEdits = 1;
    second.suppressedModelSuggestions = 1;
    const Diagnostic combined = combinedDiagnostic({first, second}, std::nullopt);
    EXPECT_EQ(combined.budgetMilliseconds, 3);
    EXPECT_EQ(combined.generationMilliseconds, 15);
    EXPECT_FALSE(combined.failure); // the second attempt succeeded
    // Only the first attempt reused the budget, and one such attempt does not make the whole run
    // count as reused.
    EXPECT_FALSE(combined.reusedTokenBudget);
    // Error details outlive the retry: the second attempt sets no error type or output size, so
    // the first attempt's values remain although the run itself has no failure.
    EXPECT_EQ(combined.errorType, "A");
    EXPECT_EQ(combined.decodingOutputBytes, 40);
    EXPECT_EQ(combined.generationAttempts, 2);
    EXPECT_EQ(combined.attemptFailures, std::vector<FailureCategory>{FailureCategory::decoding});
    EXPECT_EQ(combined.generatedModelEdits, 5);
    EXPECT_EQ(combined.acceptedModelEdits, 1);
    EXPECT_EQ(combined.suppressedModelSuggestions, 1);
    EXPECT_EQ(combined.invalidResponseReasons, std::vector<QString>{"malformedContract"});
    // The failure is the run's, not the last attempt's; a run without attempts reused nothing.
    second.failure = FailureCategory::unknown;
    EXPECT_EQ(combinedDiagnostic({first, second}, FailureCategory::cancellation).failure, FailureCategory::cancellation);
    const Diagnostic none = combinedDiagnostic({}, FailureCategory::unknown);
    EXPECT_EQ(none.failure, FailureCategory::unknown);
    // Needs care when the flag is computed from a list: an all-of test over no attempts would
    // yield true.
    EXPECT_FALSE(none.reusedTokenBudget);
    EXPECT_EQ(none.generationAttempts, 0);
    // Fractions are kept; a cast to whole std::chrono::milliseconds would give 1. Exact comparison
    // works because 1.5 has an exact binary form.
    EXPECT_EQ(milliseconds(std::chrono::microseconds(1500)), 1.5);
}

TEST(OnDeviceProofreadingReplies, TheJsonReplyIsAcceptedWholeOrNotAtAll)
{
    // One more than the limit of eight that the compact schema states, with each edit valid by
    // itself, so only the count can cause the refusal.
    const QString nineEdits = [] {
        QStringList edits;
        for (int i = 0; i < 9; ++i)
            edits << R"({"original":"a","replacement":"b","category":"grammar"})";
        return "{\"edits\":[" + edits.join(',') + "]}";
    }();
    struct Case {
        const char* name;
        QString reply;
        QString reason; // "" accepted, "(another error)" a decoding error
    };
    // Replies with the wrong keys, count, category or length report malformedContract; unreadable
    // text and wrongly typed values raise another error. In the blank row the raw string leaves \n
    // as a JSON escape, so the original decodes to two spaces and a newline. The empty reply is 12
    // bytes long, so 16385 - 12 trailing spaces make 16,385 bytes, one over the limit, while the
    // JSON stays valid.
    const std::vector<Case> cases{
        {"empty", R"({"edits":[]})", ""},
        {"one edit", R"({"edits":[{"original":"teh","replacement":"the","category":"spelling"}]})", ""},
        {"nine edits", nineEdits, "malformedContract"},
        {"extra top-level key", R"({"edits":[],"note":"none"})", "malformedContract"},
        {"fourth key", R"({"edits":[{"original":"a","replacement":"b","category":"grammar","reason":"x"}]})",
         "malformedContract"},
        {"blank original", R"({"edits":[{"original":"  \n","replacement":"b","category":"grammar"}]})", "malformedContract"},
        {"capital category", R"({"edits":[{"original":"a","replacement":"b","category":"Spelling"}]})", "malformedContract"},
        {"code fence", "```json\n{\"edits\":[]}\n```", "(another error)"},
        {"commentary", R"(Here you go: {"edits":[]})", "(another error)"},
        {"bare string", R"("edits")", "(another error)"},
        {"bare number", "42", "(another error)"},
        {"a list", R"([{"edits":[]}])", "malformedContract"},
        {"too long", R"({"edits":[]})" + QString(16385 - 12, ' '), "malformedContract"},
        {"number original", R"({"edits":[{"original":3,"replacement":"b","category":"grammar"}]})", "(another error)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = thrownBy([&] { decodeTransformationResponse(c.reply); });
        if (c.reason.isEmpty())
            EXPECT_FALSE(failure);
        else
            EXPECT_EQ(invalidReason(failure), c.reason);
    }
    // The table shows only that this is not an InvalidModelResponse; here its category is pinned
    // as well.
    const auto numberOriginal = thrownBy(
        [] { decodeTransformationResponse(R"({"edits":[{"original":3,"replacement":"b","category":"grammar"}]})"); });
    EXPECT_EQ(failureCategory(numberOriginal), FailureCategory::decoding);
    // What the JSON reader itself refuses keeps the reader's error, filed as unknown.
    for (const QString reply : {QStringLiteral("Here you go"), QStringLiteral("\"edits\"")})
        EXPECT_EQ(failureCategory(thrownBy([&] { decodeTransformationResponse(reply); })), FailureCategory::unknown);
    // 16,384 bytes are still read.
    EXPECT_NO_THROW(decodeTransformationResponse(R"({"edits":[]})" + QString(16384 - 12, ' ')));

    // The leading space must survive into both the candidate and its reason: an original is
    // refused when blank but is not trimmed.
    const auto candidates = decodeTransformationResponse(
        R"({"edits":[{"original":" teh","replacement":"the","category":"spelling"}]})");
    ASSERT_EQ(candidates.size(), 1u);
    // The extra parentheses are required, since the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ(candidates[0], (LocalProofreadingCandidate{" teh", "the", "spelling", "Replace “ teh” with “the”."}));
    EXPECT_EQ(compactReason("teh", "the"), "Replace “teh” with “the”.");
}

// The flattened list follows the order of the groups, not the sentence numbers: sentence 3 from
// articles comes before sentence 1 from other.
TEST(OnDeviceProofreadingReplies, StructuresDecodeStrictlyInTheirOrder)
{
    const auto focused = FocusedGrammarReview::fromGenerated(json::Json::parse(R"({
        "articles":[{"sentence":3,"replacement":"A cat sat.","category":"grammar","reason":"r"}],
        "possessives":[],"agreement":[],
        "other":[{"sentence":1,"replacement":"The end.","category":"spelling","reason":"s"}]})"));
    const auto list = entries(focused);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].sentence, 3);
    EXPECT_EQ(list[1].sentence, 1);

    struct Case {
        const char* reply;
        bool decodes;
    };
    // Here a reason is mandatory, unlike in the compact form, and null does not stand in for a
    // string. A misspelt top-level key is an error, not an empty review.
    const Case cases[] = {
        {R"({"edits":[{"original":"a","replacement":"b","category":"grammar","reason":"r"}]})", true},
        {R"({"edits":[{"original":"a","replacement":"b","category":"grammar"}]})", false},
        {R"({"edits":[{"original":"a","replacement":null,"category":"grammar","reason":"r"}]})", false},
        {R"({"edit":[]})", false},
        {R"([])", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!thrownBy([&] { GeneratedProofreadingReview::fromGenerated(json::Json::parse(c.reply)); }), c.decodes)
            << c.reply;
    // A quoted number is not converted: sentence must be a JSON integer.
    EXPECT_THROW(SentenceProofreadingReview::fromGenerated(
                     json::Json::parse(R"({"edits":[{"sentence":"1","replacement":"b","category":"grammar","reason":"r"}]})")),
                 json::DecodingError);
    const auto compact = CompactProofreadingReview::fromGenerated(
        json::Json::parse(R"({"edits":[{"original":"teh","replacement":"the","category":"spelling"}]})"));
    // Compact replies carry no reason, so candidates() composes it from the original and the
    // replacement.
    EXPECT_EQ(candidates(compact)[0].reason, "Replace “teh” with “the”.");
}

TEST(OnDeviceProofreadingReplies, SchemasCarryTheGuides)
{
    // Compares the serialised text, so key order, descriptions, enum values and the limit are all
    // fixed by this one string.
    EXPECT_EQ(CompactProofreadingReview::schema().jsonSchemaText(),
              R"({"type":"object","properties":{"edits":{"description":"Independent corrections. Return an empty list when no clear issue exists.","type":"array","items":{"type":"object","properties":{"original":{"description":"The exact, shortest verbatim source span that uniquely identifies the issue.","type":"string"},"replacement":{"description":"The exact replacement, including necessary spaces or punctuation.","type":"string"},"category":{"description":"The issue category.","type":"string","enum":["spelling","grammar","punctuation"]}},"required":["original","replacement","category"],"additionalProperties":false},"maxItems":8}},"required":["edits"],"additionalProperties":false})");
    const auto generated = GeneratedProofreadingReview::schema().jsonSchema();
    EXPECT_EQ(generated["properties"]["edits"]["items"]["properties"]["reason"]["description"],
              "One brief sentence explaining the correction.");
    const auto focused = FocusedGrammarReview::schema().jsonSchema();
    std::vector<std::string> keys;
    for (auto& [key, value] : focused["properties"].items()) {
        keys.push_back(key);
        EXPECT_EQ(value["maxItems"], 4);
    }
    // Declaration order, not alphabetical order, which would put agreement first. The schema's
    // JSON type therefore has to preserve insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{"articles", "possessives", "agreement", "other"}));
    EXPECT_EQ(OwnershipProofreadingReview::schema().jsonSchema()["properties"]["edits"]["items"]["properties"]["sentence"]["type"],
              "integer");
    EXPECT_EQ(SentenceProofreadingReview::schema().jsonSchema()["properties"]["edits"]["maxItems"], 8);
}

// The bounds imply 1,536 units on top of the two texts: 2,000 + 560 + 1,536 = 4,096 still fits,
// and one more byte does not. In the last case the texts hold only 1,561 characters, which would
// fit if characters were counted instead of UTF-8 bytes.
TEST(OnDeviceProofreadingBudget, BytesFitUpToTheFallbackContext)
{
    const QString instructions(560, 'i');
    EXPECT_TRUE(fitsByteBudget(QString(2000, 'p'), instructions));  // 2,560 bytes: exactly 4,096
    EXPECT_FALSE(fitsByteBudget(QString(2001, 'p'), instructions)); // 2,561 bytes
    EXPECT_FALSE(fitsByteBudget(QString(1001, QChar(0x00E9)), instructions)); // é is two bytes: 2,562
}

// No server has to listen at this address, because the count is supplied by the test and not
// requested from the model.
TEST(OnDeviceProofreadingBudget, CountsAreDroppedWhenTheModelChoiceChanges)
{
    LocalServerOnDeviceModel model(LocalServerOnDeviceModel::Choice{LocalServerOnDeviceModel::ServerKind::ollama,
                                                                     "http://127.0.0.1:9", "mistral"});
    // Must be a reference to the shared instance. Clearing it first makes the later size check
    // independent of what ran before.
    auto& counts = FixedInputTokens::shared();
    counts.clear();
    counts.store(model, "standard:reviewed-v1", 900);
    EXPECT_EQ(counts.value(model, "standard:reviewed-v1"), 900);
    // Changes the choice on the same object, so a count tied to the object's identity alone would
    // wrongly still be found.
    model.setChoice({LocalServerOnDeviceModel::ServerKind::ollama, "http://127.0.0.1:9", "gemma3:4b"});
    EXPECT_FALSE(counts.value(model, "standard:reviewed-v1"));
    // The old count is gone, not merely hidden from the lookup above.
    EXPECT_EQ(counts.size(), 0);
    counts.clear();
}

} // namespace
