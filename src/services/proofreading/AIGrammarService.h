#pragma once

// Grammar and punctuation checked by the author's AI provider. The text goes out in chunks of
// whole sentences (at most 1000 words each), one request after another, each chunk as numbered
// sentences; every suggestion that comes back is checked against the sentence it names before it
// becomes an issue, and one that fails any check is dropped.
//
// A check never fails: a failure yields no issues and leaves its text in errorMessage(), which
// the editor panel shows while the AI grammar switch is on. A check the analysis gave up on
// (cancelRunningChecks(), or AICheckRun::cancel) has its request aborted on its own connection;
// the request ends with the cancellation error, which ends the check like any failure.
//
// Also home to what the AI spelling check shares: the provider and model choice and the cutting
// into chunks. GUI thread only; chunking a long text runs on a worker.

#include "models/ai/AIProviderType.h"
#include "models/editor/WritingAnalysisResult.h"
#include "platform/text/AttributedString.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace mirefell {

class Settings;
namespace store {
class ModelContext;
}
namespace ai {
class AIServiceManager;
class AIServiceProtocol;
class ScopedChatBackend;
struct AIChatRequest;
struct AIChatResponse;
} // namespace ai

// The provider and model the AI checks use: the stored AI settings, for the grammar and
// spelling checks with the proofreading overrides ("AISettings.selectedProvider",
// "AISettings.selectedModelsData") on top.
struct AIProofingSettings {
    AIProviderType provider = AIProviderType::ollama;
    std::optional<QString> currentModel;
    QString ollamaEndpoint;
    QString openAICompatibleLocalEndpoint;
    qint64 ollamaContextTokens = 64000;
};

struct GrammarSentence {
    int id = 0;
    TextRange range; // in the text given to the check
    QString text;    // untrimmed
    friend bool operator==(const GrammarSentence&, const GrammarSentence&) = default;
};

// A text prepared for searching the words a model reports, whatever normal form either side
// was written in: canonically equal spellings match, and a match covers whole user-perceived
// characters. Ranges are UTF-16 offsets and lengths in the text as given.
class ProofingTextSearch {
public:
    explicit ProofingTextSearch(QStringView text);
    // The first match of `needle` that starts at `from` or later.
    std::optional<TextRange> find(const QString& needle, qsizetype from, Qt::CaseSensitivity sensitivity) const;
    // Whether two texts are the same text once composed alike.
    static bool canonicallyEqual(const QString& a, const QString& b);

private:
    QString m_composed;
    std::vector<qsizetype> m_composedStarts; // one per character, plus the end
    std::vector<qsizetype> m_sourceStarts;   // likewise, in the text as given
};

namespace GrammarSuggestionParser {
inline const std::set<QString> allowedCategories{QStringLiteral("agreement"), QStringLiteral("tense"),
                                                 QStringLiteral("pronoun"),   QStringLiteral("fragment"),
                                                 QStringLiteral("run_on"),    QStringLiteral("punctuation")};
// The reply's issues that hold against their numbered sentences, sorted by location; a reply
// that does not decode strictly yields none.
std::vector<WritingIssue> parse(const QString& reply, const std::vector<GrammarSentence>& sentences);
// Whether any Unicode scalar of `text` is punctuation (Pc, Pd, Ps, Pe, Pi, Pf, Po).
bool containsPunctuation(const QString& text);
} // namespace GrammarSuggestionParser

// Shared between the AI checks: the requests of one check, aborted together.
class AICheckRun;

// What the AI grammar and spelling checks share: the store whose AI settings they read, the last
// failure's text and the checks under way. A check never fails: a failure, an aborted request's
// included, becomes errorMessage(). GUI thread only.
class AIProofingCheck : public QObject {
    Q_OBJECT
public:
    ~AIProofingCheck() override;

    // The store whose AI settings record the checks read (none: the record's defaults).
    void setModelContext(store::ModelContext* context) { m_context = context; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // Aborts the requests of every check under way; each ends as a failed check.
    void cancelRunningChecks();

    // One check as the analysis runs it: none when the check failed (errorMessage() says why), an
    // aborted one included.
    QCoro::Task<std::optional<std::vector<WritingIssue>>> attempt(QString text, std::shared_ptr<AICheckRun> run = nullptr);

signals:
    void errorMessageChanged();

protected:
    AIProofingCheck(ai::AIServiceManager& serviceManager, Settings& settings, QObject* parent);

    // One check of `text` through analyze(), tracked under `run` (a new run when none), so the
    // caller can abort it alone (AICheckRun::cancel) and cancelRunningChecks() aborts it too. A
    // failure gives no issues.
    QCoro::Task<std::vector<WritingIssue>> runCheck(QString text, std::shared_ptr<AICheckRun> run);
    virtual QCoro::Task<std::vector<WritingIssue>> analyze(QString text, std::shared_ptr<AICheckRun> run) = 0;

    ai::AIServiceManager& m_serviceManager;
    Settings& m_settings;
    store::ModelContext* m_context = nullptr;

private:
    void setErrorMessage(std::optional<QString> message);

    std::optional<QString> m_errorMessage;
    std::vector<std::weak_ptr<AICheckRun>> m_running;
};

class AIGrammarService final : public AIProofingCheck {
    Q_OBJECT
public:
    static constexpr int maxWordsPerChunk = 1000;
    static constexpr qint64 maxReplyTokens = 2000;

    struct TextChunk {
        QString text;
        qint64 originalOffset = 0;
        friend bool operator==(const TextChunk&, const TextChunk&) = default;
    };

    AIGrammarService(ai::AIServiceManager& serviceManager, Settings& settings, QObject* parent = nullptr);

    // The application's check over the shared provider manager and the standard settings.
    static AIGrammarService& shared();

    // `run` lets the caller abort this check alone (AICheckRun::cancel); none: only
    // cancelRunningChecks() aborts it.
    QCoro::Task<std::vector<WritingIssue>> checkGrammar(QString text, std::shared_ptr<AICheckRun> run = nullptr)
    {
        return runCheck(std::move(text), std::move(run));
    }

    // ---- shared with the AI spelling check ----
    static AIProofingSettings loadAISettings(store::ModelContext* context, const Settings& settings);
    // The same choice as the stored AI settings hold it, without the proofreading overrides: the
    // refinement sheet's.
    static AIProofingSettings storedAISettings(store::ModelContext* context);
    static std::vector<TextChunk> chunkTextPreservingPositions(const QString& text, int maxWords);
    static std::vector<GrammarSentence> makeGrammarSentences(const QString& chunk, qint64 offset);
    // The reply from its first "{" through its last "}" (the whole reply without either).
    static QString cutJSON(const QString& reply);
    static QString systemPrompt();
    static QString userMessage(const std::vector<GrammarSentence>& sentences);

protected:
    QCoro::Task<std::vector<WritingIssue>> analyze(QString text, std::shared_ptr<AICheckRun> run) override;
};

// One check's connection to the provider: its own client and session (so aborting it touches
// no other request), or the manager's override client in tests. Made when the check starts, so
// a check cancelled before it reached the provider sends nothing.
class AICheckRun {
public:
    AICheckRun();
    ~AICheckRun();
    bool isCancelled() const { return m_cancelled; }
    // Aborts the request under way and refuses later ones: they end with the cancellation error.
    void cancel();
    // Opens the connection for `choice`; throws what the provider layer throws.
    void open(ai::AIServiceManager& manager, const AIProofingSettings& choice);
    // Sends one request on this run's connection.
    QCoro::Task<ai::AIChatResponse> chat(ai::AIChatRequest request);

    // The chunks of `text`, cut on a worker when the text is long.
    static QCoro::Task<std::vector<AIGrammarService::TextChunk>> chunksOf(QString text);
    // Starts a run tracked in `running` (finished runs are dropped from it).
    static std::shared_ptr<AICheckRun> start(std::vector<std::weak_ptr<AICheckRun>>& running);
    static void track(std::vector<std::weak_ptr<AICheckRun>>& running, const std::shared_ptr<AICheckRun>& run);
    static void cancelAll(std::vector<std::weak_ptr<AICheckRun>>& running);

private:
    std::unique_ptr<ai::ScopedChatBackend> m_backend;
    bool m_cancelled = false;
};

} // namespace mirefell
