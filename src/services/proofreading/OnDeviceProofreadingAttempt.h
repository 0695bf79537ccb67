#pragma once
// One on-device proofreading attempt of a passage, and selection proofreading with its single
// retry. An attempt gathers the passage's own findings (rule checks and the spelling checker),
// checks availability and the budget before any request, asks the model for edits in the
// chosen reply structure, places and filters them in the passage, and merges them with those
// findings. Every attempt that gets as far as the budget reports one Diagnostic.
//
// The passage's own side (its rule checks, placing a quoted edit in the text, the evidence and
// grammar-safety filters, the merge) is LocalProofreadingSource's; the rule checks and the
// evidence checks run on the thread pool, so a long selection never blocks the window.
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
class SpellChecker;
}

namespace mirefell::OnDeviceProofreading {

using Suggestions = std::vector<LocalProofreadingSuggestion>;

struct AttemptOptions {
    ResponseFormat format = ResponseFormat::standard;
    bool reviewedAccuracyChecks = false;
    bool sourceGrammarChecks = false;
    bool extendedCoverage = false;
    bool sourceAnchoredProposals = false;
    bool focusedGrammarReview = false;
    bool ownershipResponseReview = false;
    bool detectionExamplesReview = false;
    bool contextualDetection = false;
    bool omitStandaloneDialogue = false;
    bool addressPluralOwnership = false;
    std::optional<int> targetSentence;
    bool narrativeMechanics = false;
    bool maskQuotedDialogue = false;
    // Sees the model's edits before they are placed.
    std::function<void(const std::vector<LocalProofreadingCandidate>&)> candidateObserver;
};

// The passage, the model, the author's learned words (none given: the custom dictionary's),
// the spell checker (none: the application's) and the caller's cancel token.
struct AttemptContext {
    OnDeviceModel& model;
    LocalProofreadingSource source;
    std::optional<QStringList> learnedWords;
    CancelToken cancel;
    const SpellChecker* checker = nullptr;
};

// One attempt; fails with Failure, CancellationError, or before the budget with whatever the
// preparation raised (the availability check's Failure, InvalidModelResponse
// "invalidTargetSentence"). `diagnostic` gets the attempt's record once it reached the budget.
QCoro::Task<Suggestions> singleAttempt(AttemptContext context, AttemptOptions options,
                                       std::function<void(const Diagnostic&)> diagnostic = {});

// Selection proofreading: one standard attempt with the accuracy, grammar and narrative
// checks, and only when the model's reply could not be decoded one compact greedy attempt.
// Fails only with Failure or CancellationError.
QCoro::Task<Suggestions> suggestionsForSelection(AttemptContext context);

// The same policy without the narrative-mechanics checks.
QCoro::Task<Suggestions> suggestions(AttemptContext context);

// The same policy with chosen switches. A switch without the one it needs fails first with
// InvalidModelResponse ("malformedContract", "targetRequiresCompleteCatalogue",
// "maskRequiresSelectionReview") and reports nothing; any other run reports one combined
// diagnostic when it ends, however it ends, whose failure is the run's own category.
QCoro::Task<Suggestions> suggestions(AttemptContext context, AttemptOptions options, bool allowsDecodingRecovery,
                                     std::function<void(const Diagnostic&)> diagnostic = {});

// The retry rule on its own: checks for cancellation, runs attempt(primary) and, after a
// failure, checks for cancellation again and runs attempt(compactGreedy) only when `enabled` is
// on, `primary` is standard and the failure's category is decoding; otherwise the failure is
// rethrown as it is. Never more than one retry.
QCoro::Task<Suggestions> withDecodingRecovery(ResponseFormat primary, bool enabled,
                                              std::function<QCoro::Task<Suggestions>(ResponseFormat)> attempt,
                                              CancelToken cancel = {});

// Throws InvalidModelResponse when the switches break their chain.
void checkSwitches(const AttemptOptions& options);

// The reply structure of an attempt; none for the plain-text JSON reply.
const GenerationSchema* replySchema(const AttemptOptions& options);

} // namespace mirefell::OnDeviceProofreading
