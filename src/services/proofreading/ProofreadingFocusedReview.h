#pragma once
// A second look at a few marked questions of a passage: whether a plural noun before another
// noun lacks its possessive apostrophe ("the nurses radio crackled") and whether a narrative
// auxiliary agrees with its subject ("the stack of tins were toppling"). The on-device model
// answers each marked target with a short decision (a word, a verb and an action, never
// rewritten text); the review builds the edit itself, keeps it only when the sentence bears the
// decision out, and merges the kept edits with the suggestions already found.
//
// No screen starts a focused review yet; a caller hands it a passage and the suggestions of the
// other passes and shows the Result's edits.

#include "services/proofreading/LocalProofreadingSource.h"
#include "services/proofreading/OnDeviceProofreadingFailure.h"
#include "services/proofreading/ProofreadingSentenceInput.h"

#include "platform/TaskScope.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace mirefell {

class GenerationSchema;
class OnDeviceModel;

class ProofreadingFocusedReview {
public:
    struct Decision {
        int target = 0;
        QString head;
        QString verb;
        QString change;
        bool operator==(const Decision&) const = default;
    };
    struct Result {
        std::vector<LocalProofreadingSuggestion> edits;
        std::vector<Decision> decisions;
        bool attempted = false;
        std::optional<OnDeviceProofreading::FailureCategory> failure;
    };

    static const QString& instructions();
    static const GenerationSchema& responseSchema();
    static constexpr int maximumTargets = 4;
    static constexpr int responseTokens = 320;

    ProofreadingFocusedReview(LocalProofreadingSource source, std::vector<LocalProofreadingSuggestion> primary);

    // How many targets passed the selection, before the cut to maximumTargets.
    int prioritizedTargets() const { return m_prioritizedTargets; }
    const std::vector<ProofreadingSentenceInput::ReviewTarget>& targets() const { return m_targets; }
    const QStringList& context() const { return m_context; }

    // The prompt JSON: {"context": [...], "targets": [...]}, compact, sorted keys.
    QString prompt() const;
    // Fails only with CancellationError.
    QCoro::Task<Result> run(OnDeviceModel& model, CancelToken cancel = {}) const;
    // The primary suggestions together with the edits of the decisions that pass.
    std::vector<LocalProofreadingSuggestion> applying(const std::vector<Decision>& decisions) const;

private:
    std::optional<LocalProofreadingSuggestion> validatedEdit(const Decision& decision) const;

    ProofreadingSentenceInput m_input;
    LocalProofreadingSource m_source;
    std::vector<LocalProofreadingSuggestion> m_primary;
    int m_prioritizedTargets = 0;
    std::vector<ProofreadingSentenceInput::ReviewTarget> m_targets;
    QStringList m_context;
};

} // namespace mirefell
