// The one way a hosted provider's chat request is sent and its reply opened.

#include "services/ai/providers/ClientSupport.h"

namespace mirefell::ai::support {

QCoro::Task<AIChatResponse> fetchReply(std::shared_ptr<AISession> session, QCoro::Task<SignedRequest> signing,
                                       ReplyReading reading)
{
    // Declared outside the try block so that the handler can still reach it; it stays empty until
    // the signing has delivered a key.
    QString key;
    AIChatResponse reply;
    try {
        auto [request, usedKey] = co_await std::move(signing);
        key = usedKey;
        auto fetching = fetch(session, request);
        const auto response = co_await std::move(fetching);
        if (!response.isHTTP)
            throw AIServiceError(AIServiceError::Kind::invalidResponse);
        // Tested before the general status check, because otherwise a 429 would go to the
        // provider's refusal and lose its rate-limit kind.
        if (response.statusCode == 429)
            throw AIServiceError::rateLimited(reading.model);
        if (response.statusCode != 200)
            throw reading.refusal(response);
        reply = reading.read(response.body);
    } catch (...) {
        // Does not return, so the co_return below runs only with a reply that was read in full. A
        // failure from the reading callback passes through here too.
        rethrowRedacted(key);
    }
    co_return reply;
}

QCoro::Task<std::shared_ptr<AIStream>>
openSignedStream(std::shared_ptr<AISession> session, QCoro::Task<SignedRequest> signing, StreamStatusRules rules,
                 std::function<std::unique_ptr<StreamLineHandler>(const QString& key)> handler)
{
    QString key;
    std::shared_ptr<AIStream> result;
    try {
        auto [request, usedKey] = co_await std::move(signing);
        key = usedKey;
        // The line handler is made only now because it needs the key, which exists once the
        // signing is done.
        auto opening = openReadingStream(session, request, std::move(rules), handler(key));
        result = co_await std::move(opening);
    } catch (...) {
        rethrowRedacted(key);
    }
    co_return result;
}

} // namespace mirefell::ai::support
