#pragma once

// AI refinement: the author's provider suggests edits that make a passage more concise, clearer
// or more formal. Models answer in many shapes, so the reply is read tolerantly: a fixed order of
// extraction and decoding attempts, each accepting more key names than the one before, and a
// result with an explanatory summary instead of an error when nothing usable is found.
//
// The request names its provider and model itself; the shared provider manager's choice is left
// as it is. A text too long for the model's context fails before anything is sent.
//
// RefinementSuggestionApplier places one suggestion in the document only while the text it was
// made for still stands, and moves the other suggestions after one was applied.

#include "models/ai/AIProviderType.h"
#include "platform/text/AttributedString.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/proofreading/ProofingCorrection.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

namespace ai {
class AIServiceManager;
}

enum class RefinementType { conciseness, clarity, formality };

namespace RefinementTypes {
inline constexpr RefinementType allCases[] = {RefinementType::conciseness, RefinementType::clarity,
                                              RefinementType::formality};
QString rawValue(RefinementType type);
std::optional<RefinementType> fromRaw(const QString& raw);
QString displayName(RefinementType type);
QString description(RefinementType type);
QString icon(RefinementType type);
QString prompt(RefinementType type);
} // namespace RefinementTypes

struct AIRefinementSuggestion {
    QString id;
    QString original;
    QString replacement;
    QString explanation;
    bool isApplied = false;
    std::optional<TextRange> sourceRange; // in the analysed text, UTF-16

    AIRefinementSuggestion(QString original, QString replacement, QString explanation);
    // Where `original` stands in `text` when it is not empty and occurs exactly once (overlapping
    // repeats count as repeats).
    std::optional<TextRange> findRange(const QString& text) const;
    friend bool operator==(const AIRefinementSuggestion&, const AIRefinementSuggestion&) = default;
};

struct RefinementResult {
    RefinementType type = RefinementType::conciseness;
    std::vector<AIRefinementSuggestion> suggestions;
    QString summary;
    QString analyzedText;
};

class RefinementError final : public ai::AIError {
public:
    enum class Kind { parseError, invalidResponse, noSuggestions, textTooLong };
    explicit RefinementError(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}
    // The text does not fit the model's context: the estimate and the limit, in tokens.
    static RefinementError textTooLong(qint64 estimatedTokens, qint64 contextTokens);
    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_message;
    qint64 m_estimate = 0;
    qint64 m_limit = 0;
};

// The provider and model of one refinement, and what the model can take.
struct RefinementSettings {
    AIProviderType provider = AIProviderType::ollama;
    std::optional<QString> currentModel;
    // The model's context in tokens; none when it is not known (the text is then sent as it is).
    std::optional<qint64> contextTokens;
    // Where a self-hosted provider listens (the stored settings' endpoint).
    QString endpoint{};
};

class RefinementService : public QObject {
    Q_OBJECT
public:
    static constexpr double temperature = 0.3;
    static constexpr qint64 maxReplyTokens = 2048;

    RefinementService(RefinementSettings settings, ai::AIServiceManager& serviceManager, QObject* parent = nullptr);

    const RefinementSettings& settings() const { return m_settings; }
    QCoro::Task<RefinementResult> analyze(QString text, RefinementType type);

    static QString userMessage(const QString& text);
    // Tokens of a text as the assistant estimates them: four characters a token, rounded up.
    static qint64 estimatedTokens(qint64 characters);
    static RefinementResult parseResponse(const QString& reply, const QString& text, RefinementType type);
    static QString extractJSON(const QString& reply);

private:
    RefinementSettings m_settings;
    ai::AIServiceManager& m_serviceManager;
};

namespace RefinementSuggestionApplier {
ProofingCorrectionApplicationResult apply(const AIRefinementSuggestion& suggestion, const QString& expectedText,
                                          const AttributedString& text);
std::optional<TextRange> rebasedRange(const AIRefinementSuggestion& suggestion, const AIRefinementSuggestion& applied,
                                      const QString& updatedText);
} // namespace RefinementSuggestionApplier

} // namespace mirefell
