#pragma once

// Small pieces the provider clients share: reading bodies, event-stream data lines, sorting
// model lists, keeping keys out of error texts, and the one way a hosted provider's chat request
// is sent and its whole or streamed reply opened.

#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/providers/AISession.h"
#include "services/ai/providers/AIStream.h"

#include "platform/JsonLimits.h"

#include <QCollator>
#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace mirefell::ai::support {

// Reads a body as T; a body that is not JSON or has the wrong shape throws PlatformError
// (decoding), which callers pass on unconverted.
template <class T>
T decodeBody(const QByteArray& bytes)
{
    const auto parsed = json::parseUntrusted(bytes);
    if (!parsed)
        throw PlatformError(PlatformError::Kind::decoding,
                            QCoreApplication::translate("AIServiceError",
                                                        "The data couldn't be read because it isn't valid JSON."));
    try {
        return json::decodeValue<T>(*parsed);
    } catch (const json::DecodingError& e) {
        throw PlatformError(PlatformError::Kind::decoding,
                            QCoreApplication::translate("AIServiceError",
                                                        "The data couldn't be read because it is missing or has the wrong type (%1).")
                                .arg(e.message()));
    }
}

template <class T>
std::optional<T> tryDecode(QByteArrayView bytes)
{
    const auto parsed = json::parseUntrusted(bytes.toByteArray());
    if (!parsed)
        return std::nullopt;
    try {
        return json::decodeValue<T>(*parsed);
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

// The body as UTF-8 text, or nothing when it is not valid UTF-8.
inline std::optional<QString> utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The payload of an event-stream line that starts with `prefix` exactly, else nothing.
inline std::optional<QByteArrayView> dataPayload(QByteArrayView line, QByteArrayView prefix = "data: ")
{
    if (!line.startsWith(prefix))
        return std::nullopt;
    return line.sliced(prefix.size());
}

inline QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Sorted by name with the user's locale, ignoring case; equal names keep their order.
inline void sortByLocalizedName(std::vector<AIModelInfo>& models)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(models.begin(), models.end(),
                     [&](const AIModelInfo& a, const AIModelInfo& b) { return collator.compare(a.name, b.name) < 0; });
}

// Rethrows the failure being handled with every occurrence of `secret` replaced by "[redacted]".
[[noreturn]] inline void rethrowRedacted(const QString& secret)
{
    try {
        throw;
    } catch (const AIServiceError& e) {
        throw e.redacting(secret);
    } catch (const PlatformError& e) {
        throw e.redacting(secret);
    }
}

inline HttpRequest jsonRequest(const QUrl& url, const QByteArray& method, double timeoutSeconds)
{
    HttpRequest request;
    request.url = url;
    request.method = method;
    request.timeoutSeconds = timeoutSeconds;
    request.setHeader("Content-Type", "application/json");
    return request;
}

// A body whose temperature is not a finite number cannot be written.
inline void requireFinite(double value)
{
    if (!std::isfinite(value))
        throw PlatformError(PlatformError::Kind::encoding,
                            QCoreApplication::translate("AIServiceError",
                                                        "The request could not be written: the temperature is not a number."));
}

// A stream's line handler that knows the model it reads for and keeps the author's key out of
// every failure; a read that breaks off is a network error.
class KeyedStreamHandler : public StreamLineHandler {
public:
    KeyedStreamHandler(QString model, QString key) : m_model(std::move(model)), m_key(std::move(key)) {}

    std::exception_ptr readFailure(const PlatformError& failure) override
    {
        return std::make_exception_ptr(AIServiceError::fromNetworkError(failure).redacting(m_key));
    }

protected:
    const QString& model() const { return m_model; }
    const QString& key() const { return m_key; }

private:
    QString m_model;
    QString m_key;
};

// ---- one chat request of a hosted provider ----

// A request that carries the author's key; the key is kept so that no failure text shows it.
struct SignedRequest {
    HttpRequest request;
    QString key;
};

// How a provider reads a whole reply.
struct ReplyReading {
    // The model a 429 answer's rate-limit failure names.
    QString model;
    // Reads the body of a 200 answer; may throw.
    std::function<AIChatResponse(const QByteArray& body)> read;
    // The failure of an answer with any status but 200 and 429.
    std::function<AIServiceError(const HttpResponse& response)> refusal;
};

// Sends the request `signing` makes and reads its whole reply: an answer that is not HTTP is
// invalidResponse, 429 is rateLimited and any other status but 200 the provider's refusal. Every
// failure, the signing's included, leaves with the key taken out of its text.
QCoro::Task<AIChatResponse> fetchReply(std::shared_ptr<AISession> session, QCoro::Task<SignedRequest> signing,
                                       ReplyReading reading);

// Opens the event stream of the request `signing` makes; `handler` makes the stream's line
// handler with the key it keeps out of the stream's failures. Every failure of the opening
// leaves with the key taken out of its text.
QCoro::Task<std::shared_ptr<AIStream>>
openSignedStream(std::shared_ptr<AISession> session, QCoro::Task<SignedRequest> signing, StreamStatusRules rules,
                 std::function<std::unique_ptr<StreamLineHandler>(const QString& key)> handler);

} // namespace mirefell::ai::support
