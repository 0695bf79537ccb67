// The step every streaming provider opens its reply with: which answer heads open the stream and
// which failure a refused one becomes, against a local server.

#include "services/ai/AITestSupport.h"

#include "services/ai/providers/AIStream.h"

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

// A request's own time-out bounds the wait for the answer's head; once the stream is open, a
// pause in its body is the reader's to judge (the chat's stall watchdog), so the body waits as
// long as the session does.
TEST_F(StreamOpeningTest, TheRequestsTimeOutBoundsTheHeadButNotAPauseInTheBody)
{
    HttpRequest request;
    request.url = server.url(QStringLiteral("/stream"));
    request.method = "POST";
    request.timeoutSeconds = 0.3;
    const auto open = [&] {
        auto opening = openReadingStream(AISession::create({3.0, 600, false}), request, {}, std::make_unique<LineChunks>());
        return runStream(std::move(opening));
    };

    server.route(QStringLiteral("/stream"), ScriptedResponse::events({"one\n", "two\n"}, 800, "text/plain"));
    const StreamOutcome paused = open();
    EXPECT_FALSE(paused.failure) << paused.description().toStdString();
    EXPECT_EQ(paused.text(), "onetwo");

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
