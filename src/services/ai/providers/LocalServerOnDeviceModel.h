#pragma once
// The on-device model served by a local model server: Ollama ("/api/chat") or an
// OpenAI-compatible server ("/v1/chat/completions"), chosen in the AI settings. Guided
// generation is the server's JSON-schema output, and every reply is checked against the
// structure here as well.
//
// The passage never leaves this computer: the endpoint must be a loopback address, the model
// must be one the server holds locally (an Ollama model that forwards to a cloud service is
// not), and redirects are refused. Nothing is ever downloaded.
//
// Availability is probed (two seconds, "/api/tags" or "/v1/models") when the choice or the
// endpoint changes and whenever work is about to start. Where the server offers llama.cpp's
// "GET /props" and "POST /tokenize", the model reports its context size and counts tokens.

#include "platform/ondevice/GenerationSchema.h"
#include "platform/ondevice/OnDeviceModel.h"

#include <QStringList>
#include <QUrl>

#include <memory>

namespace mirefell {
class Settings;
}

namespace mirefell::ai {

class AISession;

class LocalServerOnDeviceModel final : public OnDeviceModel {
    Q_OBJECT
public:
    enum class ServerKind { none, ollama, openAICompatibleLocal };
    static QString toRaw(ServerKind kind);
    // "ollama", "openai_compatible_local"; anything else is none.
    static ServerKind serverFromRaw(const QString& raw);
    static QString defaultEndpoint(ServerKind kind);

    struct Choice {
        ServerKind server = ServerKind::none;
        QString endpoint; // empty takes the server's default
        QString model;
        bool operator==(const Choice&) const = default;
    };

    // Why the model is not available, for the settings' status line.
    enum class Reason { none, noServer, noModel, loading, notLoopback, noAnswer, redirected, modelNotLocal };

    // Follows the three settings keys and probes again whenever one of them changes.
    explicit LocalServerOnDeviceModel(Settings& settings, QObject* parent = nullptr);
    // A fixed choice (tools, tests).
    explicit LocalServerOnDeviceModel(Choice choice, QObject* parent = nullptr);
    ~LocalServerOnDeviceModel() override;

    const Choice& choice() const { return m_choice; }
    void setChoice(Choice choice);
    // The endpoint in use: the chosen one, or the server's default.
    QUrl endpointURL() const;
    // Whether a URL names this computer (localhost, 127.0.0.0/8, ::1) over http or https,
    // without user name or password.
    static bool isLoopbackEndpoint(const QUrl& url);

    QCoro::Task<OnDeviceAvailability> probeAvailability() override;
    Reason reason() const { return m_reason; }
    // The server's local models as the last probe listed them.
    const QStringList& localModels() const { return m_localModels; }
    // Models the last probe left out because Ollama listed them without a size: nothing says
    // they are stored on this computer.
    const QStringList& modelsWithoutSize() const { return m_modelsWithoutSize; }

    QString choiceKey() const override;
    std::optional<int> contextSize() const override { return m_contextSize; }
    QCoro::Task<int> tokenCount(QString text, CancelToken cancel = {}) override;
    using OnDeviceModel::tokenCount;

    QCoro::Task<QString> respond(QString instructions, QString prompt, OnDeviceGenerationOptions options,
                                 CancelToken cancel = {}) override;
    QCoro::Task<json::Json> respond(QString instructions, QString prompt, GenerationSchema schema,
                                    OnDeviceGenerationOptions options, CancelToken cancel = {}) override;

    // The request body exactly as sent (exposed so the wire format can be pinned).
    QByteArray requestBody(const QString& instructions, const QString& prompt, const GenerationSchema* schema,
                           const OnDeviceGenerationOptions& options) const;
    // The instructions followed by the schema text the model reads.
    static QString instructionsWithSchema(const QString& instructions, const GenerationSchema& schema);

    // Longest wait for a probe's answer and for a reply's data, in seconds.
    void setProbeTimeout(double seconds) { m_probeTimeout = seconds; }
    void setRequestTimeout(double seconds) { m_requestTimeout = seconds; }
    // The context asked of Ollama, and assumed where the server does not say.
    static constexpr int requestedContextTokens = 4096;

signals:
    void probed();

private:
    struct Exchange;
    QCoro::Task<QByteArray> exchange(QString path, QByteArray method, QByteArray body, double timeout,
                                     CancelToken cancel);
    QCoro::Task<QString> generate(QString instructions, QString prompt, const GenerationSchema* schema,
                                  OnDeviceGenerationOptions options, CancelToken cancel);
    void requireUsableChoice() const;
    void settingsChanged(const QString& key);
    void readSettings();

    Settings* m_settings = nullptr;
    Choice m_choice;
    Reason m_reason = Reason::noServer;
    QStringList m_localModels;
    QStringList m_modelsWithoutSize;
    std::optional<int> m_contextSize;
    // The choice the last probe confirmed; requests go out only for it.
    std::optional<Choice> m_confirmed;
    quint64 m_probeGeneration = 0;
    double m_probeTimeout = 2;
    double m_requestTimeout = 300;
    TaskScope m_scope;
};

} // namespace mirefell::ai
