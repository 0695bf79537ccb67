#pragma once
// The fixed instruction texts of on-device proofreading, the order in which an attempt's switches
// put them together, and the configuration key that names one combination of instructions and
// reply structure (the key indexes the token-count cache).

#include <QString>

#include <optional>
#include <vector>

namespace mirefell::OnDeviceProofreading {

// The reply structure an attempt asks for.
enum class ResponseFormat { standard, compact, compactGreedy, transformJSONGreedy };
QString toRaw(ResponseFormat format);
std::optional<ResponseFormat> responseFormatFromRaw(const QString& raw);
const std::vector<ResponseFormat>& allResponseFormats();

// The switches of an attempt that choose instruction texts.
struct InstructionSwitches {
    ResponseFormat format = ResponseFormat::standard;
    bool reviewedAccuracyChecks = false;
    bool extendedCoverage = false;
    bool sourceAnchoredProposals = false;
    bool focusedGrammarReview = false;
    bool ownershipResponseReview = false;
    bool detectionExamplesReview = false;
    bool contextualDetection = false;
    bool omitStandaloneDialogue = false;
};

// The instruction pieces, exactly as sent.
namespace InstructionTexts {
const QString& baseInstructions();
const QString& reasonSentence();
const QString& accuracyInstructions();
const QString& agreementClause();
const QString& extendedAgreementClause();
const QString& extendedCoverageInstructions();
const QString& quoteSpanSentences();
const QString& catalogueEditSentence();
const QString& uniqueSpanSentence();
const QString& catalogueSelectSentence();
const QString& catalogueInstructions();
const QString& focusedReviewInstructions();
const QString& ownershipReviewInstructions();
const QString& detectionExamplesInstructions();
const QString& contextualDetectionInstructions();
const QString& standaloneDialogueInstructions();
const QString& jsonReplyInstructions();
const QString& pluralOwnershipInstructions();
const QString& targetSentenceInstructions();
} // namespace InstructionTexts

// The instructions from the switches alone (before the prompt is known).
QString buildInstructions(const InstructionSwitches& switches);
// The instructions once the prompt is known: the plural-ownership text when the contextual
// catalogue reported ownership targets, then the target-sentence text when one sentence is
// proofread.
QString completeInstructions(QString instructions, bool ownershipTargets, bool targetSentence);
// The key of one combination; `pluralOwnership` is whether the plural-ownership text was added.
QString configurationKey(const InstructionSwitches& switches, bool pluralOwnership, bool targetSentence);

} // namespace mirefell::OnDeviceProofreading
