/*
 * Proofreads a passage with an on-device model and merges the model's edits with findings worked
 * out locally. A run checks its switches, makes one attempt and, after certain decoding failures,
 * a second one in another reply format. An attempt collects the local findings, builds the prompt,
 * checks that it fits the model's context, generates, decodes the reply, places the edits in the
 * source and filters them. From the budget check on, an attempt leaves a diagnostic record, and
 * the run combines these records into one report. Between the layers a failure travels wrapped
 * with its category, and it is unwrapped before it reaches the caller.
 */
#include "services/proofreading/OnDeviceProofreadingAttempt.h"

#include "services/proofreading/CustomDictionaryManager.h"
#include "services/proofreading/OnDeviceProofreadingTokenBudget.h"
#include "services/proofreading/ProofreadingSentenceInput.h"

#include "platform/JsonLimits.h"
#include "platform/Logging.h"
#include "platform/ondevice/OnDeviceModel.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

#include <qcoro/qcorofuture.h>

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
    // Ends are exclusive, so ranges that merely touch do not overlap: 3 to 5 and 5 to 8 fail the
    // second test, as 5 is not less than 5.
    return a.location < b.end() && b.location < a.end();
}

bool attemptReadsAsJson(const QString& text)
{
    const auto parsed = json::parseUntrusted(text.toUtf8());
    // A bare string or number can be valid JSON as well, but only an object or an array counts
    // here.
    return parsed && (parsed->is_object() || parsed->is_array());
}

// The attempt's record and the clock it is measured by.
struct AttemptRecord {
    Diagnostic diagnostic;
    // Starts when the record is constructed, so the preparation done before that is not part of
    // the budget time.
    AttemptClock::time_point start = AttemptClock::now();
    std::optional<AttemptClock::time_point> generationStart;

    // Works on a copy and leaves the record itself unchanged. The generation time runs up to this
    // call, so it includes decoding, placing and filtering, not just the model's reply.
    Diagnostic finished(std::optional<FailureCategory> failure)
    {
        Diagnostic out = diagnostic;
        out.failure = failure;
        // Unset when the attempt fails during the budget check; the attempt count and time then
        // keep their defaults.
        if (generationStart) {
            out.generationAttempts = 1;
            out.generationMilliseconds = milliseconds(AttemptClock::now() - *generationStart);
        }
        if (failure)
            out.attemptFailures = {*failure};
        return out;
    }
};

// The passage's own findings, worked out on the thread pool.
struct AttemptFindings {
    // Spelling (without the learned words), dialogue punctuation, and with the grammar checks
    // singular-one agreement and repeated articles; with narrative mechanics the grammar findings
    // that rewrite dialogue dropped and the narrative findings merged in.
    Suggestions native;
    // Kept apart from native as well, because the model's edits are later compared with these
    // ranges alone.
    Suggestions narrative;
    // Stays empty without narrative mechanics.
    std::vector<TextSpan> dialogueSpans;
};

AttemptFindings attemptFindings(const LocalProofreadingSource& source, const QSet<QString>& learned,
                                bool sourceGrammarChecks, bool narrativeMechanics, const SpellChecker* checker,
                                const CancelToken& cancel)
{
    AttemptFindings found;
    // Found first, since both the narrative findings and the dialogue filter below need the spans.
    if (narrativeMechanics)
        found.dialogueSpans = source.dialogueSpansForSelection(cancel);
    Suggestions native = source.spellingSuggestions(learned, cancel, checker);
    const auto append = [&native](Suggestions more) {
        native.insert(native.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    append(source.dialoguePunctuationSuggestions());
    if (sourceGrammarChecks) {
        append(source.singularOneAgreementSuggestions(cancel));
        append(source.repeatedArticleSuggestions(cancel));
    }
    if (narrativeMechanics) {
        found.narrative = source.narrativeMechanicsSuggestions(found.dialogueSpans, cancel);
        // Spelling and punctuation findings are in the list by now and are tested too. The
        // narrative findings join only after this step, so they are not.
        std::erase_if(native, [&](const LocalProofreadingSuggestion& s) {
            return !source.preservesDialogueGrammar(s, found.dialogueSpans);
        });
        native = LocalProofreadingSource::mergingNativeSuggestions(native, found.narrative);
    }
    found.native = std::move(native);
    return found;
}

// The evidence check (with reviewed accuracy) and the grammar-safety filter (with the grammar
// checks), on the thread pool: the spelling evidence asks the checker for guesses.
Suggestions attemptFiltered(const LocalProofreadingSource& source, Suggestions placed, const AttemptOptions& options,
                            const std::vector<TextSpan>& dialogueSpans, const SpellChecker* checker)
{
    // The result replaces the list, so the grammar filter below sees only what the evidence check
    // kept.
    if (options.reviewedAccuracyChecks)
        placed = source.evidenceCheckedModelSuggestions(placed, options.extendedCoverage,
                                                         options.sourceAnchoredProposals,
                                                         options.ownershipResponseReview,
                                                         options.addressPluralOwnership, checker);
    if (options.sourceGrammarChecks)
        std::erase_if(placed, [&](const LocalProofreadingSuggestion& s) {
            // Failing any one of the four checks removes the suggestion.
            return !source.preservesPluralRelativeAgreement(s) || !source.preservesSubjunctiveAgreement(s)
                || !source.preservesSingleQuotedVoice(s) || !source.preservesDialogueGrammar(s, dialogueSpans);
        });
    return placed;
}

bool insideTarget(const LocalProofreadingSuggestion& s, const LocalProofreadingSource& source,
                  const std::optional<ProofreadingSentenceInput::Target>& target)
{
    // Without a target everything counts as inside, so callers can filter without asking first.
    return !target || target->contains(s, source);
}

} // namespace

const GenerationSchema* replySchema(const AttemptOptions& options)
{
    // The anchored reviews take precedence over the format. Ownership is tested before focused
    // because it requires focused to be on as well; the other way round, its schema would never be
    // chosen.
    if (options.sourceAnchoredProposals) {
        if (options.ownershipResponseReview)
            return &OwnershipProofreadingReview::schema();
        if (options.focusedGrammarReview)
            return &FocusedGrammarReview::schema();
        return &SentenceProofreadingReview::schema();
    }
    switch (options.format) {
    case ResponseFormat::standard:
        return &GeneratedProofreadingReview::schema();
    case ResponseFormat::compact:
    case ResponseFormat::compactGreedy:
        return &CompactProofreadingReview::schema();
    // No schema means a free-text reply, which singleAttempt decodes with
    // decodeTransformationResponse.
    case ResponseFormat::transformJSONGreedy:
        break;
    }
    return nullptr;
}

void checkSwitches(const AttemptOptions& o)
{
    // Each switch needs the one before it, so testing neighbours is enough to prove the whole
    // chain. With contextualDetection off, for example, turning on omitStandaloneDialogue breaks
    // it.
    const bool chainBroken = (o.focusedGrammarReview && !o.sourceAnchoredProposals)
        || (o.ownershipResponseReview && !o.focusedGrammarReview)
        || (o.detectionExamplesReview && !o.ownershipResponseReview)
        || (o.contextualDetection && !o.detectionExamplesReview)
        || (o.omitStandaloneDialogue && !o.contextualDetection)
        || (o.addressPluralOwnership && !o.omitStandaloneDialogue);
    if (chainBroken)
        throw InvalidModelResponse(QStringLiteral("malformedContract"));
    // A target is looked up in the numbered catalogue, so the catalogue must exist and have no
    // sentences left out.
    if (o.targetSentence && (!o.sourceAnchoredProposals || o.omitStandaloneDialogue))
        throw InvalidModelResponse(QStringLiteral("targetRequiresCompleteCatalogue"));
    // A catalogue would win over the masked text when the prompt is chosen, while the reply would
    // still be placed against the masked text. Masked placement also takes no extended-coverage
    // setting.
    if (o.maskQuotedDialogue && (!o.narrativeMechanics || o.sourceAnchoredProposals || o.extendedCoverage))
        throw InvalidModelResponse(QStringLiteral("maskRequiresSelectionReview"));
}

// The parameters are taken by value because the coroutine suspends and must keep its own copies.
// The model and the checker are used through a reference and a pointer, so the caller has to keep
// both alive until the attempt ends.
QCoro::Task<Suggestions> singleAttempt(AttemptContext context, AttemptOptions options,
                                       std::function<void(const Diagnostic&)> diagnostic)
{
    OnDeviceModel& model = context.model;
    const LocalProofreadingSource source = context.source;
    const CancelToken cancel = context.cancel;
    const SpellChecker* checker = context.checker;

    // Preparation: before the budget a failure leaves as it is, without a diagnostic.
    auto checking = checkAvailability(model);
    co_await std::move(checking);
    throwIfAttemptCancelled(cancel);
    // Stored in lower case to suit the case-blind comparison with the model's spelling edits near
    // the end.
    QSet<QString> learned;
    for (const QString& word : context.learnedWords ? *context.learnedWords
                                                    : CustomDictionaryManager::shared().learnedWords())
        learned.insert(word.toLower());
    // The spelling checker leaves the learned words alone; so do the model's spelling edits
    // (dropped below).
    auto finding = QtConcurrent::run([source, learned, options, checker, cancel] {
        return attemptFindings(source, learned, options.sourceGrammarChecks, options.narrativeMechanics, checker,
                               cancel);
    });
    // A cancellation met while the findings were worked out is noticed once the budget begins,
    // so that the attempt still reports its record.
    AttemptFindings findings = co_await std::move(finding);

    // The instructions and the configuration key are built from these copies, so an option that is
    // not copied here reaches them only if it is passed separately, as the ownership and target
    // flags are.
    InstructionSwitches switches;
    switches.format = options.format;
    switches.reviewedAccuracyChecks = options.reviewedAccuracyChecks;
    switches.extendedCoverage = options.extendedCoverage;
    switches.sourceAnchoredProposals = options.sourceAnchoredProposals;
    switches.focusedGrammarReview = options.focusedGrammarReview;
    switches.ownershipResponseReview = options.ownershipResponseReview;
    switches.detectionExamplesReview = options.detectionExamplesReview;
    switches.contextualDetection = options.contextualDetection;
    switches.omitStandaloneDialogue = options.omitStandaloneDialogue;

    // The prompt: the numbered catalogue, the masked passage or the passage itself.
    std::optional<ProofreadingSentenceInput> catalogue;
    QString catalogueText;
    QSet<int> omittedIDs;
    bool ownershipTargets = false;
    if (options.sourceAnchoredProposals) {
        catalogue.emplace(source.text());
        if (options.contextualDetection) {
            auto contextual = catalogue->contextualPrompt(source, options.omitStandaloneDialogue,
                                                          options.addressPluralOwnership, false);
            catalogueText = contextual.text;
            // Kept so that a reply naming a sentence left out of the prompt can be refused.
            omittedIDs = contextual.omittedIDs;
            ownershipTargets = contextual.hasOwnershipTargets;
        } else {
            catalogueText = catalogue->promptText();
        }
    }
    std::optional<QString> masked;
    if (options.maskQuotedDialogue)
        masked = source.maskingQuotedSpeech();
    std::optional<ProofreadingSentenceInput::Target> target;
    QString prompt;
    if (options.targetSentence) {
        // The run's switch check already rules this out, but singleAttempt can also be called
        // without it. A throw here comes before the record exists, so it leaves no diagnostic.
        if (!catalogue)
            throw InvalidModelResponse(QStringLiteral("invalidTargetSentence"));
        target = catalogue->target(*options.targetSentence, source, catalogueText);
        if (!target)
            throw InvalidModelResponse(QStringLiteral("invalidTargetSentence"));
        prompt = target->prompt;
        // Narrowed before generation, so that a partial failure also carries only findings inside
        // the target.
        std::erase_if(findings.native, [&](const auto& s) { return !insideTarget(s, source, target); });
    } else {
        prompt = catalogue ? catalogueText : masked ? *masked : source.text();
    }
    const QString instructions =
        completeInstructions(buildInstructions(switches), ownershipTargets, options.targetSentence.has_value());
    // Identifies the fixed part of the input for the token cache. The passage is not part of it,
    // so other passages with the same settings can reuse the count.
    const QString key = configurationKey(switches, ownershipTargets, options.targetSentence.has_value());
    const GenerationSchema* schema = replySchema(options);

    AttemptRecord record;
    try {
        throwIfAttemptCancelled(cancel);
        // Budget: counted tokens where the model counts them, else bytes against 4,096.
        if (model.countsTokens()) {
            // The schema and the instructions are counted once per model and key; the prompt is
            // counted on each attempt.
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
                // Reached only when both counts succeeded, so a failed or cancelled count leaves
                // nothing in the cache.
                FixedInputTokens::shared().store(model, key, fixed);
            }
            auto countingPrompt = model.tokenCount(prompt, cancel);
            // The reply shares the context with the input, so its largest size and a margin are
            // reserved too. The first term is widened so that the whole sum is done in 64 bits.
            const qint64 need = qint64(co_await std::move(countingPrompt)) + fixed + maximumResponseTokens
                + budgetMarginTokens;
            // An exact fit passes: with a context of 4,096 tokens, a need of 4,096 goes on and
            // 4,097 is refused.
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
        // For anchored replies the schema no longer depends on the format, which then only decides
        // the sampling. This replaces the value above: transformJSONGreedy alone would give true
        // there, but gives false here.
        if (options.sourceAnchoredProposals)
            generation.greedy = options.format == ResponseFormat::compactGreedy;
        // Set before the model is asked, so a request that fails still counts as a generation
        // attempt.
        record.generationStart = AttemptClock::now();
        std::vector<LocalProofreadingCandidate> candidates;
        if (!schema) {
            auto asking = model.respond(instructions, prompt, generation, cancel);
            const QString reply = co_await std::move(asking);
            // Recorded before decoding, so the size in UTF-8 bytes and the JSON flag survive when
            // decoding throws.
            record.diagnostic.decodingOutputBytes = int(reply.toUtf8().size());
            record.diagnostic.decodingWasJSON = attemptReadsAsJson(reply);
            candidates = decodeTransformationResponse(reply);
        } else {
            auto asking = model.respond(instructions, prompt, *schema, generation, cancel);
            const json::Json content = co_await std::move(asking);
            if (options.sourceAnchoredProposals) {
                // False with the ownership review even though that needs the focused switch,
                // because its reply has its own shape. The order of choice here must match
                // replySchema, or a reply would be read as the wrong type.
                const bool focused = options.focusedGrammarReview && !options.ownershipResponseReview;
                const std::vector<SentenceEntry> list = options.ownershipResponseReview
                    ? entries(OwnershipProofreadingReview::fromGenerated(content))
                    : focused ? entries(FocusedGrammarReview::fromGenerated(content))
                              : entries(SentenceProofreadingReview::fromGenerated(content));
                // The checks below run in turn, and the first to fail supplies the reason kept in
                // the diagnostic. A single failure refuses the whole reply, including its usable
                // entries.
                std::vector<int> ids;
                for (const auto& e : list)
                    ids.push_back(e.sentence);
                if (target && !target->accepts(ids))
                    throw InvalidModelResponse(QStringLiteral("outsideTargetSentence"));
                if (std::any_of(ids.begin(), ids.end(), [&](int id) { return omittedIDs.contains(id); }))
                    throw InvalidModelResponse(QStringLiteral("omittedSentenceID"));
                if (const auto failed = catalogue->batchFailure(list, focused))
                    throw InvalidModelResponse(ProofreadingSentenceInput::toRaw(*failed));
                auto made = catalogue->candidates(list, focused);
                if (!made)
                    throw InvalidModelResponse(QStringLiteral("malformedContract"));
                candidates = std::move(*made);
            } else if (options.format == ResponseFormat::standard) {
                candidates = OnDeviceProofreading::candidates(GeneratedProofreadingReview::fromGenerated(content));
            } else {
                candidates = OnDeviceProofreading::candidates(CompactProofreadingReview::fromGenerated(content));
            }
        }
        // The reply is read (and a reply that cannot be used recorded as such) before a
        // cancellation that came with it is noticed.
        throwIfAttemptCancelled(cancel);

        // Placing and filtering.
        if (options.candidateObserver)
            options.candidateObserver(candidates);
        // Three counts follow the edits through the stages. If 10 are generated, 8 are placed and
        // 5 pass the filter, the record shows 10, 8 and 5, with 3 suppressed.
        record.diagnostic.generatedModelEdits = int(candidates.size());
        // The model saw the masked passage, so its edits have to be matched against that same
        // text.
        Suggestions placed = masked ? source.resolvingMaskedCandidates(candidates, *masked)
                                    : source.resolve(candidates, options.extendedCoverage);
        // Accepting the sentence numbers does not settle where an edit lands, so the placed ranges
        // are tested again.
        std::erase_if(placed, [&](const auto& s) { return !insideTarget(s, source, target); });
        record.diagnostic.sourceResolvedModelEdits = int(placed.size());
        // The task gets a copy of placed, because the original is still needed for the suppressed
        // count afterwards.
        auto filtering = QtConcurrent::run([source, placed, options, spans = findings.dialogueSpans, checker] {
            return attemptFiltered(source, placed, options, spans, checker);
        });
        Suggestions kept = co_await std::move(filtering);
        throwIfAttemptCancelled(cancel);
        record.diagnostic.acceptedModelEdits = int(kept.size());
        record.diagnostic.suppressedModelSuggestions = int(placed.size() - kept.size());
        for (auto& suggestion : kept) {
            const bool nearNarrative = std::any_of(findings.narrative.begin(), findings.narrative.end(),
                                                   [&](const auto& n) { return attemptRangesOverlap(n.range, suggestion.range); });
            // Done before the merge, so the merge works with the minimized edits. A narrative
            // finding from 10 to 14 and an edit from 12 to 20 overlap, which is enough to minimize
            // that edit even without anchored proposals.
            if (options.sourceAnchoredProposals || nearNarrative)
                suggestion = source.minimizingAnchoredSuggestion(suggestion);
        }
        // Runs after minimizing, so the words compared are the ones still being replaced. A word
        // learned as "Thalor" also protects "THALOR". These drops are not in the suppressed count,
        // which was taken earlier.
        std::erase_if(kept, [&](const LocalProofreadingSuggestion& suggestion) {
            return suggestion.category == QLatin1String("Spelling") && learned.contains(suggestion.original.toLower());
        });
        Suggestions result = LocalProofreadingSource::mergingNativeSuggestions(findings.native, kept);
        if (diagnostic)
            diagnostic(record.finished(std::nullopt));
        // Failures raised on purpose, such as the one for a selection that is too long, keep their
        // type. Without this handler the one below would turn them into other errors.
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
        // Rethrown only to reach the details of particular error types. The last inner handler
        // ends the search for other types, and the outer error stays in hand.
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
        // A cancellation is an expected ending and is not logged.
        if (category != FailureCategory::cancellation)
            qCInfo(lcOnDeviceProofreading, "Generation failed category=%s type=%s", qPrintable(toRaw(category)),
                   qPrintable(*record.diagnostic.errorType));
        if (diagnostic)
            diagnostic(record.finished(category));
        // Tested first, so a cancelled run ends as a cancellation even if the model failed for
        // another reason at the same moment. The record keeps the category of the actual error.
        if (isCancelled(cancel) || category == FailureCategory::cancellation)
            throw CancellationError();
        if (category == FailureCategory::assetsUnavailable)
            throw Failure::unavailable(modelUnavailableText());
        if (category == FailureCategory::contextLimit)
            throw Failure::selectionTooLong();
        // The local findings do not depend on the model, so they are still delivered. With three
        // of them a decoding failure becomes a partial failure carrying all three; with none it
        // becomes a plain generation failure.
        if (!findings.native.empty())
            throw Failure::partial(findings.native);
        throw Failure::generationFailed();
    }
}

namespace {

// One attempt of a run. Its failure leaves wrapped with the category the retry rule reads: the
// failure its own record names (unknown when the record names none), or, when it kept no
// record, the category of its error.
QCoro::Task<Suggestions> reportedAttempt(AttemptContext context, AttemptOptions options,
                                         std::vector<Diagnostic>* diagnostics)
{
    // On a second attempt the list already holds the first one's record, so only growth shows that
    // this attempt added its own.
    const std::size_t before = diagnostics->size();
    std::exception_ptr error;
    try {
        // The callback writes through the pointer, so the list has to outlive the attempt. In a
        // run it lives in the frame of the calling coroutine.
        auto attempting =
            singleAttempt(std::move(context), std::move(options), [diagnostics](const Diagnostic& d) { diagnostics->push_back(d); });
        co_return co_await std::move(attempting);
    } catch (...) {
        error = std::current_exception();
    }
    // The thrown error may no longer show the cause. After a decoding failure with local findings
    // the error is a partial failure, while the record still says decoding, which is what the
    // retry needs.
    const FailureCategory category = diagnostics->size() > before
        ? diagnostics->back().failure.value_or(FailureCategory::unknown)
        : failureCategory(error);
    throw ReportedFailure(error, category);
}

} // namespace

QCoro::Task<Suggestions> withDecodingRecovery(ResponseFormat primary, bool enabled,
                                              std::function<QCoro::Task<Suggestions>(ResponseFormat)> attempt,
                                              CancelToken cancel)
{
    throwIfAttemptCancelled(cancel);
    // co_await is not allowed inside a catch handler, so the error is kept and the second attempt
    // starts after the handler has ended.
    std::exception_ptr error;
    try {
        auto first = attempt(primary);
        co_return co_await std::move(first);
    } catch (...) {
        error = std::current_exception();
    }
    // A cancellation takes precedence over the first attempt's error and prevents a second
    // generation.
    throwIfAttemptCancelled(cancel);
    // Only a standard reply that could not be decoded is tried again. A compact attempt with the
    // same failure, or a standard one that ran out of context, passes its error on.
    if (!enabled || primary != ResponseFormat::standard || failureCategory(error) != FailureCategory::decoding)
        std::rethrow_exception(error);
    // Nothing catches an error from here, so there are at most two attempts and the second one's
    // error is the result.
    auto recovery = attempt(ResponseFormat::compactGreedy);
    co_return co_await std::move(recovery);
}

QCoro::Task<Suggestions> suggestions(AttemptContext context, AttemptOptions options, bool allowsDecodingRecovery,
                                     std::function<void(const Diagnostic&)> diagnostic)
{
    // Stands outside the try block, so a bad set of switches throws at once and no diagnostic is
    // reported.
    checkSwitches(options);
    std::vector<Diagnostic> diagnostics;
    const CancelToken cancel = context.cancel;
    const ResponseFormat primary = options.format;
    // The retry repeats the first attempt in another format, every other switch unchanged.
    const auto attempt = [&context, &options, &diagnostics](ResponseFormat format) {
        AttemptOptions chosen = options;
        chosen.format = format;
        return reportedAttempt(context, std::move(chosen), &diagnostics);
    };
    // After the try block exactly one of found and error is set, and the code below relies on
    // that.
    std::optional<Suggestions> found;
    std::exception_ptr error;
    try {
        auto running = withDecodingRecovery(primary, allowsDecodingRecovery, attempt, cancel);
        found = co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    // Reported once however the run ended: a failure before any record, a cancellation found
    // after a failed attempt and an attempt that failed before its budget included.
    if (diagnostic)
        diagnostic(combinedDiagnostic(diagnostics, error ? std::optional(failureCategory(error)) : std::nullopt));
    if (found)
        co_return std::move(*found);
    // ReportedFailure carries the pair only this far: callers see the attempt's own error.
    try {
        // An error that was never wrapped, such as a cancellation noticed between attempts, is not
        // caught below and leaves unchanged.
        std::rethrow_exception(error);
    } catch (const ReportedFailure& reported) {
        std::rethrow_exception(reported.underlying());
    }
}

QCoro::Task<Suggestions> suggestions(AttemptContext context)
{
    AttemptOptions options;
    options.reviewedAccuracyChecks = true;
    options.sourceGrammarChecks = true;
    // Allows the decoding retry and passes no diagnostic callback.
    auto running = suggestions(std::move(context), options, true);
    co_return co_await std::move(running);
}

QCoro::Task<Suggestions> suggestionsForSelection(AttemptContext context)
{
    AttemptOptions options;
    // The retry applies only to the standard format, so another format here would turn it off even
    // though it is allowed below.
    options.format = ResponseFormat::standard;
    options.reviewedAccuracyChecks = true;
    options.sourceGrammarChecks = true;
    // Adds the narrative findings and the dialogue spans, which the model's edits are then checked
    // against too.
    options.narrativeMechanics = true;
    auto running = suggestions(std::move(context), options, true);
    co_return co_await std::move(running);
}

} // namespace mirefell::OnDeviceProofreading
