// The step every streaming provider opens its reply with: which answer heads open the stream and
// which failure a refused one becomes, against a local server.

#include "services/ai/AITestSupport.h"

#include "services/ai/providers/AIStream.h"

#include <QElapsedTimer>

using namespace mirefell;
using namespace mirefell::ai;
using namespace mirefell::test;

namespace ai_stream_opening_tests {

// Every line of the body is one chunk.
class LineChunks final : public StreamLineHandler {
public:
    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        if (!line.isEmpty())
            stream.yield(AIStreamChunk{QString::fromUtf8(line), false, std::nullopt, std::nullopt});
    }
};

class StreamOpeningTest : public AIProviderTest {
protected:
    StreamOutcome open(const StreamStatusRules& rules)
    {
        HttpRequest request;
        request.url = server.url(QStringLiteral("/stream"));
        request.method = "POST";
        auto opening = openReadingStream(AISession::create({}), request, rules, std::make_unique<LineChunks>());
        return runStream(std::move(opening));
    }
};

TEST_F(StreamOpeningTest, TheRulesDecideWhichHeadsOpenTheStreamAndWhatARefusalBecomes)
{
    StreamStatusRules strict;
    strict.model = QStringLiteral("m1");
    StreamStatusRules anySuccess = strict;
    anySuccess.acceptsAnySuccess = true;
    StreamStatusRules plain429 = strict;
    plain429.rateLimitOn429 = false;
    StreamStatusRules readsBody = strict;
    readsBody.bodyFailure = [](int status, const QByteArray& body) {
        return AIServiceError::httpError(status, QString::fromUtf8(body).trimmed());
    };
    const struct {
        const char* name;
        ScriptedResponse answer;
        StreamStatusRules rules;
        std::optional<AIServiceError> failure; // none: the body streams
    } cases[] = {
        {"200 streams", ScriptedResponse::text("one\ntwo\n"), strict, std::nullopt},
        {"206 streams where any 2xx does", ScriptedResponse::text("one\ntwo\n", 206), anySuccess, std::nullopt},
        {"206 is refused where only 200 streams", ScriptedResponse::text("one\n", 206), strict,
         AIServiceError::httpError(206, std::nullopt)},
        {"429 names the model", ScriptedResponse::text("slow down", 429), strict, AIServiceError::rateLimited("m1")},
        {"429 without the rule", ScriptedResponse::text("slow down", 429), plain429,
         AIServiceError::httpError(429, std::nullopt)},
        {"500 without a body rule", ScriptedResponse::text("broken", 500), strict,
         AIServiceError::httpError(500, std::nullopt)},
        {"500 read by the body rule", ScriptedResponse::text("broken upstream", 500), readsBody,
         AIServiceError::httpError(500, QStringLiteral("broken upstream"))},
        {"429 before the body rule", ScriptedResponse::text("slow down", 429), readsBody,
         AIServiceError::rateLimited("m1")},
    };
    for (const auto& c : cases) {
        server.route(QStringLiteral("/stream"), c.answer);
        const StreamOutcome outcome = open(c.rules);
        if (c.failure) {
            EXPECT_TRUE(outcome.callFailed) << c.name;
            EXPECT_EQ(outcome.serviceError(), *c.failure) << c.name;
        } else {
            EXPECT_FALSE(outcome.failure) << c.name;
            EXPECT_EQ(outcome.text(), "onetwo") << c.name;
        }
    }
}

// A request's own wait for data holds for the whole transfer: before the answer's head and in
// a pause of its streamed body alike, however long the session would wait.
TEST_F(StreamOpeningTest, TheRequestsWaitForDataHoldsBeforeAndAfterTheHead)
{
    HttpRequest request;
    request.url = server.url(QStringLiteral("/stream"));
    request.method = "POST";
    request.timeoutSeconds = 0.3;
    auto session = AISession::create({5.0, 600, false});
    const auto open = [&] {
        auto opening = openReadingStream(session, request, {}, std::make_unique<LineChunks>());
        return runStream(std::move(opening));
    };
    QElapsedTimer clock;

    // Data arriving more often than the wait keeps the stream going.
    server.route(QStringLiteral("/stream"), ScriptedResponse::events({"one\n", "two\n", "three\n"}, 100, "text/plain"));
    const StreamOutcome steady = open();
    EXPECT_FALSE(steady.failure) << steady.description().toStdString();
    EXPECT_EQ(steady.text(), "onetwothree");

    ScriptedResponse paused = ScriptedResponse::events({"one\n"}, 0, "text/plain");
    paused.stallAfterPieces = true;
    server.route(QStringLiteral("/stream"), paused);
    clock.start();
    const StreamOutcome stalledBody = open();
    EXPECT_FALSE(stalledBody.callFailed);
    EXPECT_EQ(stalledBody.text(), "one");
    EXPECT_EQ(stalledBody.serviceError(), AIServiceError::networkError("The request timed out."));
    EXPECT_LT(clock.elapsed(), 3000); // the request's wait, not the session's

    server.route(QStringLiteral("/stream"), ScriptedResponse::stalled());
    const StreamOutcome unanswered = open();
    ASSERT_TRUE(unanswered.callFailed);
    EXPECT_EQ(unanswered.description(), "The request timed out.");
}

TEST_F(StreamOpeningTest, AnAnswerThatIsNotHttpIsAnInvalidResponse)
{
    HttpRequest request;
    request.url = QUrl(QStringLiteral("data:text/plain,hello"));
    request.method = "GET";
    auto opening = openReadingStream(AISession::create({}), request, {}, std::make_unique<LineChunks>());
    const StreamOutcome outcome = runStream(std::move(opening));
    EXPECT_TRUE(outcome.callFailed);
    EXPECT_EQ(outcome.serviceError(), AIServiceError(AIServiceError::Kind::invalidResponse));
}

} // namespace ai_stream_opening_tests

using namespace ai_stream_opening_tests;
