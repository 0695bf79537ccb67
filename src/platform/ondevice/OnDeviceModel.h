#pragma once
// The language model that runs on this computer. Proofreading and the on-device chat tasks ask
// it for plain text or for a reply in a declared structure, one request at a time, each with
// its own instructions; nothing of a conversation is kept between requests.
//
// The application holds one shared instance (set at start-up); readers that must answer at once
// use the cached isAvailable(), and work that is about to run asks probeAvailability() first.
// Failures are OnDeviceModelError, sorted by meaning, so callers can tell a context overflow
// from a refusal or a reply that broke its structure whatever server produced them.

#include "platform/JsonCoding.h"
#include "platform/TaskScope.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace mirefell {

class GenerationSchema;

enum class OnDeviceAvailability {
    available,
    // No model is chosen (no server, or a server without a model).
    notEnabled,
    // The chosen model is still getting ready (the server is loading it).
    notReady,
    // Any other reason: nothing answers, the address is not on this computer, the model is not
    // among the server's local models.
    other,
};

// The task-cancellation error: the caller's cancel token tripped while a request ran.
class CancellationError final : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

class OnDeviceModelError final : public std::exception {
public:
    enum class Kind {
        contextLimit,        // the input does not fit the model's context
        assetsUnavailable,   // the model cannot be reached or is not there
        guardrail,           // the server's content filter stopped the reply
        refusal,             // the model declined
        unsupportedGuide,    // the server refused the reply structure
        unsupportedLanguage,
        unsupportedCapability, // e.g. token counting on a server that does not offer it
        decoding,            // the reply broke its structure or was cut at the token limit
        rateLimited,
        concurrentRequest,   // the server is busy with another request
        timeout,
        other,
    };

    OnDeviceModelError(Kind kind, QString detail = {}, std::optional<QString> rawContent = std::nullopt)
        : m_kind(kind), m_detail(std::move(detail)), m_rawContent(std::move(rawContent))
    {
    }

    Kind kind() const { return m_kind; }
    // A short technical note for logs (an HTTP status, the breached key); never manuscript text.
    const QString& detail() const { return m_detail; }
    // For a reply that could not be used: the raw reply text as the model wrote it.
    const std::optional<QString>& rawContent() const { return m_rawContent; }
    // Technical, for logs: the kind's number and the detail.
    const char* what() const noexcept override;
    // What the author is told: what went wrong, in plain words, and what to do about it.
    QString description() const;

private:
    Kind m_kind;
    QString m_detail;
    std::optional<QString> m_rawContent;
    mutable std::string m_what;
};

struct OnDeviceGenerationOptions {
    // Always the most likely token (temperature 0).
    bool greedy = false;
    // Unset leaves the temperature to the model's default.
    std::optional<double> temperature;
    std::optional<int> maximumResponseTokens;
};

class OnDeviceModel : public QObject {
    Q_OBJECT
public:
    explicit OnDeviceModel(QObject* parent = nullptr) : QObject(parent) {}
    ~OnDeviceModel() override;

    // The application's model; a model that is never available until one is set.
    static OnDeviceModel& shared();
    static void setShared(std::shared_ptr<OnDeviceModel> model);

    // The availability found by the last probe, for readers that cannot wait.
    OnDeviceAvailability availability() const { return m_availability; }
    bool isAvailable() const { return m_availability == OnDeviceAvailability::available; }
    // Asks again (at most a couple of seconds) and updates the cached value.
    virtual QCoro::Task<OnDeviceAvailability> probeAvailability() = 0;

    // Names the current choice of model; it changes whenever the choice does, so values worked
    // out for one model (token counts) are never reused for another.
    virtual QString choiceKey() const = 0;

    // The model's context in tokens, when the model says; with it comes token counting.
    virtual std::optional<int> contextSize() const { return std::nullopt; }
    bool countsTokens() const { return contextSize().has_value(); }
    // Tokens of a text, or of a structure's schema; fails with unsupportedCapability where the
    // model cannot count.
    virtual QCoro::Task<int> tokenCount(QString text, CancelToken cancel = {});
    QCoro::Task<int> tokenCount(const GenerationSchema& schema, CancelToken cancel = {});

    // A plain-text reply.
    virtual QCoro::Task<QString> respond(QString instructions, QString prompt, OnDeviceGenerationOptions options,
                                         CancelToken cancel = {}) = 0;
    // A reply in the declared structure, already checked against it. The structure's schema is
    // shown to the model after the instructions, so it reads the property descriptions.
    virtual QCoro::Task<json::Json> respond(QString instructions, QString prompt, GenerationSchema schema,
                                            OnDeviceGenerationOptions options, CancelToken cancel = {}) = 0;

signals:
    void availabilityChanged(mirefell::OnDeviceAvailability availability);
    // The chosen server, endpoint or model changed.
    void choiceChanged();

protected:
    void setAvailability(OnDeviceAvailability availability);

private:
    OnDeviceAvailability m_availability = OnDeviceAvailability::notEnabled;
};

} // namespace mirefell
