#include "services/proofreading/OnDeviceProofreadingAttempt.h"

#include "services/proofreading/OnDeviceProofreadingTokenBudget.h"

#include "platform/JsonLimits.h"
#include "platform/Logging.h"
#include "platform/ondevice/OnDeviceModel.h"

#include <QSet>

#include <chrono>

MIREFELL_LOG(lcOnDeviceProofreading, "LocalProofreading")

namespace mirefell::OnDeviceProofreading {

namespace {

using AttemptClock = std::chrono::steady_clock;

void throwIfAttemptCancelled(const CancelToken& cancel)
{
    if (isCancelled(cancel))
        throw CancellationError();
}

bool attemptRangesOverlap(const TextRange& a, const TextRange& b)
{
    return a.location < b.end() && b.location < a.end();
}

bool attemptReadsAsJson(const QString& text)
{
    const auto parsed = json::parseUntrusted(text.toUtf8());
    return parsed && (parsed->is_object() || parsed->is_array());
}

// The attempt's record and the clock it is measured by.
struct AttemptRecord {
    Diagnostic diagnostic;
    AttemptClock::time_point start = AttemptClock::now();
    std::optional<AttemptClock::time_point> generationStart;

    Diagnostic finished(std::optional<FailureCategory> failure)
    {
        Diagnostic out = diagnostic;
        out.failure = failure;
        if (generationStart) {
            out.generationAttempts = 1;
            out.generationMilliseconds = milliseconds(AttemptClock::now() - *generationStart);
        }
        if (failure)
            out.attemptFailures = {*failure};
        return out;
    }
};

} // namespace

const GenerationSchema* replySchema(ResponseFormat format)
{
    switch (format) {
    case ResponseFormat::standard:
        return &GeneratedProofreadingReview::schema();
    case ResponseFormat::compact:
    case ResponseFormat::compactGreedy:
        return &CompactProofreadingReview::schema();
    case ResponseFormat::transformJSONGreedy:
        break;
    }
    return nullptr;
}

QCoro::Task<Suggestions> singleAttempt(AttemptContext context, AttemptOptions options,
                                       std::function<void(const Diagnostic&)> diagnostic)
{
    OnDeviceModel& model = context.model;
    const PassageChecks& checks = context.checks;
    const CancelToken cancel = context.cancel;

    // Preparation: before the budget a failure leaves as it is, without a diagnostic.
    auto checking = checkAvailability(model);
    co_await std::move(checking);
    throwIfAttemptCancelled(cancel);
    QSet<QString> learned;
    for (const QString& word : context.learnedWords)
        learned.insert(word.toLower());
    // The spelling checker leaves the learned words alone; so do the model's spelling edits
    // (dropped below).
    const PassageChecks::Findings findings =
        checks.findings(QStringList(learned.begin(), learned.end()), options.sourceGrammarChecks, options.narrativeMechanics);

    InstructionSwitches switches;
    switches.format = options.format;
    switches.reviewedAccuracyChecks = options.reviewedAccuracyChecks;
    switches.extendedCoverage = options.extendedCoverage;
    const QString instructions = completeInstructions(buildInstructions(switches), false, false);
    const QString key = configurationKey(switches, false, false);
    const QString& prompt = context.text;
    const GenerationSchema* schema = replySchema(options.format);

    AttemptRecord record;
    throwIfAttemptCancelled(cancel);
    try {
        // Budget: counted tokens where the model counts them, else bytes against 4,096.
        if (model.countsTokens()) {
            int fixed = 0;
            if (const auto stored = FixedInputTokens::shared().value(model, key)) {
                record.diagnostic.reusedTokenBudget = true;
                fixed = *stored;
            } else {
                int schemaTokens = 0;
                if (schema) {
                    auto countingSchema = model.tokenCount(*schema, cancel);
                    schemaTokens = co_await std::move(countingSchema);
                }
                auto countingInstructions = model.tokenCount(instructions, cancel);
                fixed = schemaTokens + co_await std::move(countingInstructions);
                FixedInputTokens::shared().store(model, key, fixed);
            }
            auto countingPrompt = model.tokenCount(prompt, cancel);
            const qint64 need = qint64(co_await std::move(countingPrompt)) + fixed + maximumResponseTokens
                + budgetMarginTokens;
            if (need > model.contextSize().value_or(fallbackContextSize))
                throw Failure::selectionTooLong();
        } else if (!fitsByteBudget(prompt, instructions)) {
            throw Failure::selectionTooLong();
        }
        throwIfAttemptCancelled(cancel);
        record.diagnostic.budgetMilliseconds = milliseconds(AttemptClock::now() - record.start);

        // Generation.
        OnDeviceGenerationOptions generation;
        generation.maximumResponseTokens = maximumResponseTokens;
        generation.greedy = options.format == ResponseFormat::compactGreedy
            || options.format == ResponseFormat::transformJSONGreedy;
        record.generationStart = AttemptClock::now();
        std::vector<ReplyCandidate> candidates;
        if (options.format == ResponseFormat::standard) {
            auto asking = model.respond(instructions, prompt, *schema, generation, cancel);
            const json::Json content = co_await std::move(asking);
            throwIfAttemptCancelled(cancel);
            candidates = OnDeviceProofreading::candidates(GeneratedProofreadingReview::fromGenerated(content));
        } else if (schema) {
            auto asking = model.respond(instructions, prompt, *schema, generation, cancel);
            const json::Json content = co_await std::move(asking);
            throwIfAttemptCancelled(cancel);
            candidates = OnDeviceProofreading::candidates(CompactProofreadingReview::fromGenerated(content));
        } else {
            auto asking = model.respond(instructions, prompt, generation, cancel);
            const QString reply = co_await std::move(asking);
            throwIfAttemptCancelled(cancel);
            record.diagnostic.decodingOutputBytes = int(reply.toUtf8().size());
            record.diagnostic.decodingWasJSON = attemptReadsAsJson(reply);
            candidates = decodeTransformationResponse(reply);
        }

        // Placing and filtering.
        record.diagnostic.generatedModelEdits = int(candidates.size());
        const Suggestions placed = checks.resolve(candidates, options.extendedCoverage);
        record.diagnostic.sourceResolvedModelEdits = int(placed.size());
        Suggestions kept = checks.filter(placed, options.reviewedAccuracyChecks, options.sourceGrammarChecks,
                                         options.extendedCoverage);
        record.diagnostic.acceptedModelEdits = int(kept.size());
        record.diagnostic.suppressedModelSuggestions = int(placed.size() - kept.size());
        for (auto& suggestion : kept) {
            const bool nearNarrative = std::any_of(findings.narrative.begin(), findings.narrative.end(),
                                                   [&](const auto& n) { return attemptRangesOverlap(n.range, suggestion.range); });
            if (nearNarrative)
                suggestion = checks.minimize(suggestion);
        }
        std::erase_if(kept, [&](const LocalProofreadingSuggestion& suggestion) {
            return suggestion.category == QLatin1String("Spelling") && learned.contains(suggestion.original.toLower());
        });
        Suggestions result = checks.merge(findings.native, kept);
        if (diagnostic)
            diagnostic(record.finished(std::nullopt));
        co_return result;
    } catch (const Failure& failure) {
        const FailureCategory category = failureCategory(std::current_exception());
        if (diagnostic)
            diagnostic(record.finished(category));
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const FailureCategory category = failureCategory(error);
        record.diagnostic.errorType = errorTypeName(error);
        try {
            std::rethrow_exception(error);
        } catch (const InvalidModelResponse& invalid) {
            record.diagnostic.invalidResponseReasons.push_back(invalid.reason());
        } catch (const OnDeviceModelError& modelError) {
            if (modelError.kind() == OnDeviceModelError::Kind::decoding && modelError.rawContent()) {
                record.diagnostic.decodingOutputBytes = int(modelError.rawContent()->toUtf8().size());
                record.diagnostic.decodingWasJSON = attemptReadsAsJson(*modelError.rawContent());
            }
        } catch (...) {
        }
        if (category != FailureCategory::cancellation)
            qCInfo(lcOnDeviceProofreading, "Generation failed category=%s type=%s", qPrintable(toRaw(category)),
                   qPrintable(*record.diagnostic.errorType));
        if (diagnostic)
            diagnostic(record.finished(category));
        if (isCancelled(cancel) || category == FailureCategory::cancellation)
            throw CancellationError();
        if (category == FailureCategory::assetsUnavailable)
            throw Failure::unavailable(modelUnavailableText());
        if (category == FailureCategory::contextLimit)
            throw Failure::selectionTooLong();
        if (!findings.native.empty())
            throw Failure::partial(findings.native);
        throw Failure::generationFailed();
    }
}

QCoro::Task<Suggestions> suggestions(AttemptContext context, AttemptOptions options, bool allowsDecodingRecovery,
                                     std::function<void(const Diagnostic&)> diagnostic)
{
    std::vector<Diagnostic> diagnostics;
    auto collect = [&diagnostics](const Diagnostic& d) { diagnostics.push_back(d); };
    auto report = [&] {
        if (diagnostic && !diagnostics.empty())
            diagnostic(combinedDiagnostic(diagnostics));
    };
    throwIfAttemptCancelled(context.cancel);
    std::exception_ptr firstError;
    FailureCategory category = FailureCategory::unknown;
    try {
        auto attempting = singleAttempt(context, options, collect);
        Suggestions found = co_await std::move(attempting);
        report();
        co_return found;
    } catch (...) {
        firstError = std::current_exception();
        // The category the attempt recorded, else the error's own.
        category = !diagnostics.empty() ? diagnostics.back().failure.value_or(FailureCategory::unknown)
                                        : failureCategory(firstError);
    }
    // ReportedFailure carries the pair only this far: callers see the attempt's own error.
    const ReportedFailure reported(firstError, category);
    throwIfAttemptCancelled(context.cancel);
    if (!allowsDecodingRecovery || options.format != ResponseFormat::standard
        || reported.category() != FailureCategory::decoding) {
        report();
        std::rethrow_exception(reported.underlying());
    }
    throwIfAttemptCancelled(context.cancel);
    AttemptOptions retry = options;
    retry.format = ResponseFormat::compactGreedy;
    try {
        auto attempting = singleAttempt(context, retry, collect);
        Suggestions found = co_await std::move(attempting);
        report();
        co_return found;
    } catch (...) {
        report();
        throw;
    }
}

QCoro::Task<Suggestions> suggestionsForSelection(AttemptContext context)
{
    AttemptOptions options;
    options.format = ResponseFormat::standard;
    options.reviewedAccuracyChecks = true;
    options.sourceGrammarChecks = true;
    options.narrativeMechanics = true;
    auto running = suggestions(std::move(context), options, true);
    co_return co_await std::move(running);
}

} // namespace mirefell::OnDeviceProofreading
