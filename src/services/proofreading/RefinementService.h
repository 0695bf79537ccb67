#pragma once

// AI refinement: the author's provider suggests edits that make a passage more concise, clearer
// or more formal. Models answer in many shapes, so the reply is read tolerantly: a fixed order of
// extraction and decoding attempts, each accepting more key names than the one before, and a
// result with an explanatory summary instead of an error when nothing usable is found.
//
// A run sets the shared provider manager's provider and model to its own, and sends the text
// whole.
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
    // repeats count as repeats); canonically equal spellings match, on whole characters.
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
    enum class Kind { parseError, invalidResponse, noSuggestions };
    explicit RefinementError(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}
    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_message;
};

// The provider and model of one refinement, and what the model can take.
struct RefinementSettings {
    AIProviderType provider = AIProviderType::ollama;
    std::optional<QString> currentModel;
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
