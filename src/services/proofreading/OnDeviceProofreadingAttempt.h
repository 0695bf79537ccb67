#pragma once
// One on-device proofreading attempt of a passage, and selection proofreading with its single
// retry. An attempt gathers the passage's own findings (rule checks and the spelling checker),
// checks availability and the budget before any request, asks the model for edits in the
// chosen reply structure, places and filters them in the passage, and merges them with those
// findings. Every attempt that gets as far as the budget reports one Diagnostic.
//
// What belongs to the passage itself (its checks, placing a quoted edit in the text, the
// evidence and grammar-safety filters, the merge) comes in as PassageChecks, so this file
// holds only the model's side of the work.
//
// Everything runs on the main thread and suspends only while the model counts tokens or
// generates; requests go out one after another. Cancelling the token aborts the request at once
// and ends the call with CancellationError.

#include "services/proofreading/LocalProofreadingSource.h"
#include "services/proofreading/OnDeviceProofreadingFailure.h"
#include "services/proofreading/OnDeviceProofreadingInstructions.h"
#include "services/proofreading/OnDeviceProofreadingReplies.h"

#include "platform/TaskScope.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace mirefell {
class OnDeviceModel;
}

namespace mirefell::OnDeviceProofreading {

using Suggestions = std::vector<LocalProofreadingSuggestion>;

struct PassageChecks {
    struct Findings {
        // Spelling (without the learned words), dialogue punctuation, and with the grammar
        // checks singular-one agreement and repeated articles; with narrative mechanics the
        // dialogue-rewriting grammar findings dropped and the narrative findings merged in.
        Suggestions native;
        // The narrative-mechanics findings alone (empty without narrative mechanics).
        Suggestions narrative;
    };
    std::function<Findings(const QStringList& learnedWords, bool sourceGrammarChecks, bool narrativeMechanics)> findings;
    // Places the model's edits in the passage (document ranges).
    std::function<Suggestions(const std::vector<ReplyCandidate>& candidates, bool extendedCoverage)> resolve;
    // The evidence check (with reviewed accuracy) and the grammar-safety filter (with the
    // grammar checks).
    std::function<Suggestions(const Suggestions& placed, bool reviewedAccuracyChecks, bool sourceGrammarChecks,
                              bool extendedCoverage)>
        filter;
    // Narrows a suggestion to the span it really changes.
    std::function<LocalProofreadingSuggestion(const LocalProofreadingSuggestion&)> minimize;
    // Native findings and the model's, a model suggestion kept only where no native one
    // excludes it, sorted by location.
    std::function<Suggestions(const Suggestions& native, const Suggestions& model)> merge;
};

struct AttemptOptions {
    ResponseFormat format = ResponseFormat::standard;
    bool reviewedAccuracyChecks = false;
    bool sourceGrammarChecks = false;
    bool extendedCoverage = false;
    bool narrativeMechanics = false;
};

// The passage (its text and its range in the document), the checks that belong to it, the
// author's learned words and the caller's cancel token.
struct AttemptContext {
    OnDeviceModel& model;
    QString text;
    TextRange range;
    const PassageChecks& checks;
    QStringList learnedWords;
    CancelToken cancel;
};

// One attempt; fails with Failure, CancellationError, or before the budget with whatever the
// availability check raised. `diagnostic` gets the attempt's record once it reached the budget.
QCoro::Task<Suggestions> singleAttempt(AttemptContext context, AttemptOptions options,
                                       std::function<void(const Diagnostic&)> diagnostic = {});

// Selection proofreading: one standard attempt with the accuracy, grammar and narrative
// checks, and only when the model's reply could not be decoded one compact greedy attempt.
// Fails only with Failure or CancellationError.
QCoro::Task<Suggestions> suggestionsForSelection(AttemptContext context);

// The same policy with chosen switches, reporting one combined diagnostic at the end.
QCoro::Task<Suggestions> suggestions(AttemptContext context, AttemptOptions options, bool allowsDecodingRecovery,
                                     std::function<void(const Diagnostic&)> diagnostic = {});

// The reply structure of a format; none for the plain-text JSON reply.
const GenerationSchema* replySchema(ResponseFormat format);

} // namespace mirefell::OnDeviceProofreading
