/*
 * Picks at most four doubtful spots in a passage, asks the on-device model one question about
 * each, and turns a reply into edits only where the sentence itself agrees. The constructor fixes
 * the targets and the context once. prompt() numbers targets by their position in the list, and
 * that number is what ties a decision back to its words. run() checks the token budget, asks,
 * decodes and hands the decisions to applying(), which filters the primary suggestions, validates
 * each decision and merges both lists. If the budget, the call or the decoding fails, the primary
 * suggestions come back unchanged with a failure category.
 */
#include "services/proofreading/ProofreadingFocusedReview.h"

#include "services/proofreading/ProofreadingCoveragePolicy.h"

#include "platform/JsonCoding.h"
#include "platform/ondevice/GenerationSchema.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/text/IcuRegex.h"
#include "platform/text/LexicalTagger.h"
#include "platform/text/SentenceSegmenter.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace mirefell {

using OnDeviceProofreading::FailureCategory;
using ReviewTarget = ProofreadingSentenceInput::ReviewTarget;

namespace {

// Pairs run both ways and keep the tense: "was" gives "were" and "were" gives "was". The keys are
// the lower-case words that catalogueAuxiliaryPattern() matches, so a word added there needs a
// pair here, or validatedEdit() refuses all its targets.
const QHash<QString, QString>& auxiliaryCounterparts()
{
    static const QHash<QString, QString> table{
        {"was", "were"}, {"were", "was"}, {"is", "are"},  {"are", "is"},
        {"has", "have"}, {"have", "has"}, {"does", "do"}, {"do", "does"}};
    return table;
}

bool focusedRangesIntersect(TextRange a, TextRange b)
{
    // The overlap must be at least one UTF-16 unit, so ranges that only touch don't intersect: 0–3
    // and 3–5 give 3 - 3 = 0. An empty range intersects nothing.
    return std::min(a.end(), b.end()) - std::max(a.location, b.location) >= 1;
}

// Finds a word the model named, but only if it stands exactly once as a whole word in the same
// letter case. A word that occurs twice gives no range, since nothing tells which one was meant.
std::optional<TextRange> uniqueWord(const QString& word, const QString& sentence)
{
    if (word.isEmpty() || std::any_of(word.begin(), word.end(), [](QChar c) { return !c.isLetter(); }))
        return std::nullopt;
    const IcuRegex pattern(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"));
    const auto found = pattern.matches(sentence);
    if (found.size() != 1)
        return std::nullopt;
    return found.front().range();
}

// Accepts a verb in one of two places around the phrase: right after it, as in "The nurses radio
// crackled", or before it with a listed preposition and "the" between, as in "She leaned against
// the nurses radio".
bool verifiesPossessionVerb(const QString& verb, const QString& sentence, TextRange phrase)
{
    const auto at = uniqueWord(verb, sentence);
    if (!at)
        return false;
    if (phrase.end() < at->location) {
        // Only white space may part phrase and verb. In "The nurses radio the desk hummed" the
        // words "the desk" stand between, so "hummed" says nothing about "nurses radio".
        for (int i = phrase.end(); i < at->location; ++i)
            if (!sentence.at(i).isSpace())
                return false;
    } else {
        // The verb starts before the end of the phrase or touches it here. If it also reaches past
        // the phrase's start, it is part of the phrase and can't be the separate verb.
        if (at->end() > phrase.location)
            return false;
        static const IcuRegex preposition(QStringLiteral(
            "(?i)^[^,.;:!?]*\\b(?:at|beside|behind|beneath|against|in|inside|near|off|on|over|through|under|upon|with)\\s+the\\s+$"));
        if (!preposition.found(sentence.mid(at->end(), phrase.location - at->end())))
            return false;
    }
    // Position alone would let through whatever word follows the phrase, such as "the" in "The
    // nurses radio the desk", so the tagger must also call it a verb in this sentence.
    return LexicalTagger(sentence).tag(at->location) == LexicalClass::verb;
}

// True means plural, false singular, and no value means the number can't be told, which
// validatedEdit() takes as a refusal. "you" counts as plural because it takes "were", "are",
// "have" and "do".
std::optional<bool> pluralNumber(TextRange range, const QString& sentence)
{
    const QString word = sentence.mid(range.location, range.length).toLower();
    if (word == QLatin1String("we") || word == QLatin1String("they") || word == QLatin1String("you"))
        return true;
    if (word == QLatin1String("he") || word == QLatin1String("she") || word == QLatin1String("it"))
        return false;
    const LexicalTagger tagger(sentence);
    if (tagger.tag(range.location) != LexicalClass::noun)
        return std::nullopt;
    const QString lemma = tagger.lemma(range.location).toLower();
    // An empty lemma would differ from the word below and make it look plural.
    if (lemma.isEmpty())
        return std::nullopt;
    // A noun that differs from its lemma is plural: "tins" against "tin" gives true, "stack"
    // against "stack" gives false. Both sides are in lower case, so a capital at the start of a
    // sentence doesn't count as a difference.
    return lemma != word;
}

} // namespace

// The words "head", "verb", "action", "possessive" and "singular" used here must stay in step with
// responseSchema() and with the comparisons in validatedEdit(). The text also counts towards the
// token budget in run(), so making it longer leaves less room for the passage.
const QString& ProofreadingFocusedReview::instructions()
{
    static const QString text = QString::fromUtf8(
        "Inspect only the marked words in the manuscript data. Return an edit only when the marked words are wrong.\n"
        "Ownership: name the thing owned and the separate finite verb in the same clause. The next word must name\n"
        "a thing owned. If that word is the verb, leave it alone. Example: \u201CThe nurses radio the desk\u201D is correct.\n"
        "In \u201CThe nurses radio crackled,\u201D head is radio and verb is crackled. Return an edit only when the\n"
        "context confirms shared ownership and the mark is missing. The action for that edit is possessive.\n"
        "Agreement: find the actual subject head, skipping the nouns inside an of-phrase. In \u201CThe stack of tins\n"
        "were toppling,\u201D head is stack, verb is were, and the action is singular. In \u201CThe stack of tins was\n"
        "toppling,\u201D agreement is correct. Ignore dialogue and preserve hypothetical were.");
    return text;
}

const GenerationSchema& ProofreadingFocusedReview::responseSchema()
{
    using S = GenerationSchema;
    // The "action" field ends up in Decision::change. The target number is a plain integer with no
    // range in the schema, which is why run() checks it again after decoding.
    static const S schema = S::object({S::property(
        QStringLiteral("edits"),
        QStringLiteral("Only clear repairs. Return an empty list for correct or doubtful targets. One decision per target ID."),
        S::array(S::object({
                     S::property(QStringLiteral("target"), QStringLiteral("Copy the marked target ID."), S::integer()),
                     S::property(QStringLiteral("head"),
                                 QStringLiteral("One exact word. For ownership, the thing owned. For agreement, the "
                                                "subject head, excluding intervening nouns."),
                                 S::string()),
                     S::property(QStringLiteral("verb"),
                                 QStringLiteral("For ownership, a separate finite verb governing this clause. For "
                                                "agreement, copy the marked auxiliary."),
                                 S::string()),
                     S::property(QStringLiteral("action"),
                                 QStringLiteral("Add a possessive or set the grammatical subject number."),
                                 S::string({GenerationGuide::anyOf({QStringLiteral("possessive"),
                                                                    QStringLiteral("singular"),
                                                                    QStringLiteral("plural")})})),
                 }),
                 {GenerationGuide::maximumCount(maximumTargets)}))});
    return schema;
}

// Members are initialised in the order the class declares them, so m_input reads the text before
// source is moved into m_source. Declaring m_source first would build m_input from a moved-from
// object.
ProofreadingFocusedReview::ProofreadingFocusedReview(LocalProofreadingSource source,
                                                     std::vector<LocalProofreadingSuggestion> primary)
    : m_input(source.text()), m_source(std::move(source)), m_primary(std::move(primary))
{
    // Only the review targets and the omitted IDs are used from this result; its catalogue text is
    // not sent, because prompt() builds its own.
    const auto contextual = m_input.contextualPrompt(m_source, true, true, true);
    std::vector<ReviewTarget> selected;
    for (const ReviewTarget& target : contextual.reviewTargets) {
        // An agreement target is dropped when a primary suggestion already touches its words.
        // Ownership targets stay even then, because applying() needs them to test the primary
        // apostrophe edits.
        const bool keep = target.kind == ReviewTarget::Kind::ownership || m_primary.empty()
            || std::none_of(m_primary.begin(), m_primary.end(), [&](const LocalProofreadingSuggestion& s) {
                   return focusedRangesIntersect(target.documentRange(m_source), s.range);
               });
        if (keep)
            selected.push_back(target);
    }
    m_prioritizedTargets = int(selected.size());
    // The cut keeps the first targets in the order they were collected: by sentence, and within
    // one sentence ownership before agreement.
    if (selected.size() > size_t(maximumTargets))
        selected.resize(maximumTargets);
    m_targets = std::move(selected);
    // This runs after the cut, so a sentence whose targets were all cut goes back into the
    // context. Sentences with a target are left out here because prompt() sends them with the
    // target.
    QSet<int> asked;
    for (const auto& target : m_targets)
        asked.insert(target.sentenceID);
    for (int id = 0; id < m_input.sentences().size(); ++id)
        if (!contextual.omittedIDs.contains(id) && !asked.contains(id))
            m_context.append(m_input.sentences().at(id));
}

QString ProofreadingFocusedReview::prompt() const
{
    json::Json context = json::Json::array();
    for (const QString& sentence : m_context)
        context.push_back(json::toStd(sentence));
    json::Json targets = json::Json::array();
    for (size_t i = 0; i < m_targets.size(); ++i) {
        const ReviewTarget& target = m_targets[i];
        json::Json object = json::Json::object();
        object["kind"] = json::toStd(ReviewTarget::toRaw(target.kind));
        object["marked"] = json::toStd(target.phrase);
        // The offset counts from the start of the sentence, not the passage, and tells repeated
        // words apart. In "The stack of tins were toppling" the word "were" is at 18.
        object["markedUTF16Offset"] = target.localRange.location;
        object["sentence"] = json::toStd(m_input.sentences().at(target.sentenceID));
        // The list position is the target ID; validatedEdit() uses it as an index into m_targets,
        // so the two must keep the same order.
        object["target"] = int(i);
        targets.push_back(object);
    }
    json::Json prompt = json::Json::object();
    prompt["context"] = context;
    prompt["targets"] = targets;
    return QString::fromUtf8(QByteArray::fromStdString(prompt.dump()));
}

// The task keeps a reference to the model and a pointer to this object across each co_await, so
// both must outlive it. The token is held by value.
QCoro::Task<ProofreadingFocusedReview::Result> ProofreadingFocusedReview::run(OnDeviceModel& model,
                                                                              CancelToken cancel) const
{
    const auto throwIfCancelled = [&cancel] {
        if (isCancelled(cancel))
            throw CancellationError();
    };
    throwIfCancelled();
    // With nothing to ask, the model isn't called and the result is no failure.
    if (m_targets.empty())
        co_return Result{m_primary, {}, false, std::nullopt};
    // Becomes Result::attempted on failure, so an error while counting tokens isn't reported as a
    // request that was made.
    bool generating = false;
    std::exception_ptr failure;
    try {
        const QString text = prompt();
        if (model.countsTokens()) {
            auto countingPrompt = model.tokenCount(text, cancel);
            const int promptTokens = co_await std::move(countingPrompt);
            auto countingInstructions = model.tokenCount(instructions(), cancel);
            const int instructionTokens = co_await std::move(countingInstructions);
            auto countingSchema = model.tokenCount(responseSchema(), cancel);
            const int schemaTokens = co_await std::move(countingSchema);
            // The sum is taken in 64 bits so that large counts can't overflow. With a 4096-token
            // context, the three counted parts may reach 4096 - 320 - 128 = 3648 tokens together.
            if (qint64(promptTokens) + instructionTokens + schemaTokens + responseTokens + 128
                > model.contextSize().value_or(4096))
                co_return Result{m_primary, {}, false, FailureCategory::contextLimit};
        } else if (qint64(text.toUtf8().size()) + instructions().toUtf8().size() + 768 + responseTokens > 4096) {
            // Without a token counter, UTF-8 bytes are measured instead. Prompt and instructions
            // may take 4096 - 768 - 320 = 3008 bytes together; the schema isn't measured here.
            co_return Result{m_primary, {}, false, FailureCategory::contextLimit};
        }
        throwIfCancelled();
        OnDeviceGenerationOptions options;
        options.greedy = true;
        options.maximumResponseTokens = responseTokens;
        // Set before respond() is called, so an exception thrown by the call itself already counts
        // as an attempt.
        generating = true;
        auto asking = model.respond(instructions(), text, responseSchema(), options, cancel);
        const json::Json content = co_await std::move(asking);
        throwIfCancelled();
        std::vector<Decision> decisions;
        // at() and get() throw on a missing key or a wrong type, so a malformed reply leaves
        // through the handler below and none of its decisions are applied.
        for (const auto& edit : content.at("edits"))
            decisions.push_back({edit.at("target").get<int>(), json::fromStd(edit.at("head").get<std::string>()),
                                 json::fromStd(edit.at("verb").get<std::string>()),
                                 json::fromStd(edit.at("action").get<std::string>())});
        // One number out of range, or one used twice, rejects the whole reply: targets 0, 1, 1
        // lose the decision for 0 as well. The decisions are still returned for the caller to see.
        QSet<int> seen;
        for (const Decision& d : decisions) {
            if (d.target < 0 || d.target >= int(m_targets.size()) || seen.contains(d.target))
                co_return Result{m_primary, decisions, true, FailureCategory::decoding};
            seen.insert(d.target);
        }
        co_return Result{applying(decisions), decisions, true, std::nullopt};
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled call may surface as some other error, so the token is asked first and the
    // error's category second. Either way the caller gets CancellationError, not a failure result.
    if (isCancelled(cancel))
        throw CancellationError();
    const FailureCategory category = OnDeviceProofreading::failureCategory(failure);
    if (category == FailureCategory::cancellation)
        throw CancellationError();
    co_return Result{m_primary, {}, generating, category};
}

// Can be called without run(), with decisions from elsewhere. Even an empty list has an effect,
// since primary apostrophe edits are still tested against the ownership targets.
std::vector<LocalProofreadingSuggestion>
ProofreadingFocusedReview::applying(const std::vector<Decision>& decisions) const
{
    std::vector<LocalProofreadingSuggestion> kept;
    for (const auto& suggestion : m_primary) {
        bool drop = false;
        if (ProofreadingCoveragePolicy::apostropheOnlyChange(suggestion.original, suggestion.replacement)) {
            for (const ReviewTarget& target : m_targets) {
                // The first ownership target that overlaps the suggestion settles it, because of
                // the break at the end of the loop body. A suggestion that overlaps none is kept.
                if (target.kind != ReviewTarget::Kind::ownership
                    || !focusedRangesIntersect(target.documentRange(m_source), suggestion.range))
                    continue;
                const QString& sentence = m_input.sentences().at(target.sentenceID);
                bool confirmed = false;
                // No model answer is needed here: each word of the sentence is tried as the verb.
                // In "The nurses radio the desk" none fits, so a primary edit to "nurses’" is
                // dropped.
                for (const TextRange& word : SentenceSegmenter::words(sentence))
                    if (verifiesPossessionVerb(sentence.mid(word.location, word.length), sentence, target.localRange)) {
                        confirmed = true;
                        break;
                    }
                drop = !confirmed;
                break;
            }
        }
        if (!drop)
            kept.push_back(suggestion);
    }
    std::vector<LocalProofreadingSuggestion> edits;
    for (const Decision& decision : decisions)
        if (auto edit = validatedEdit(decision))
            edits.push_back(std::move(*edit));
    // Edits that overlap each other are all dropped, not just the later one, since nothing ranks
    // them. Ranges 10–13 and 12–15 both go; 10–13 and 13–16 both stay.
    std::vector<LocalProofreadingSuggestion> alone;
    for (size_t i = 0; i < edits.size(); ++i) {
        bool clash = edits[i].range.length <= 0;
        for (size_t j = 0; j < edits.size() && !clash; ++j)
            clash = i != j && focusedRangesIntersect(edits[i].range, edits[j].range);
        if (!clash)
            alone.push_back(edits[i]);
    }
    return LocalProofreadingSource::mergingNativeSuggestions(kept, alone);
}

std::optional<LocalProofreadingSuggestion> ProofreadingFocusedReview::validatedEdit(const Decision& decision) const
{
    // applying() is public and doesn't check the numbers itself, so this guards the index below.
    if (decision.target < 0 || decision.target >= int(m_targets.size()))
        return std::nullopt;
    const ReviewTarget& target = m_targets[size_t(decision.target)];
    const QString& sentence = m_input.sentences().at(target.sentenceID);
    TextRange replaced;
    QString replacement;
    QString reason;
    if (target.kind == ReviewTarget::Kind::agreement) {
        const auto counterpart = auxiliaryCounterparts().constFind(target.phrase);
        if (counterpart == auxiliaryCounterparts().constEnd() || decision.verb != target.phrase)
            return std::nullopt;
        // The subject must end before the auxiliary begins, which leaves out inverted order such
        // as "there were the tins".
        const auto head = uniqueWord(decision.head, sentence);
        if (!head || head->end() >= target.localRange.location)
            return std::nullopt;
        // The number the model claims must equal the number read from the sentence; a disagreement
        // refuses the edit.
        const auto plural = pluralNumber(*head, sentence);
        if (!plural || decision.change != (*plural ? QLatin1String("plural") : QLatin1String("singular")))
            return std::nullopt;
        // Refuses an edit that would break a correct verb. For "The stack of tins was", the
        // counterpart "were" is plural but "stack" is singular, so it stops; with "were" in the
        // text, the counterpart "was" fits and goes on.
        static const QSet<QString> pluralAuxiliaries{"were", "are", "have", "do"};
        if (pluralAuxiliaries.contains(*counterpart) != *plural)
            return std::nullopt;
        // Refuses a head with "of" before it and no punctuation between. For "tins" the text to
        // the left is "The stack of ", which matches; for "stack" it is "The ", which doesn't.
        static const IcuRegex ofPhrase(QStringLiteral("\\bof\\s+(?:[^,.;:!?]+\\s+)?$"));
        if (ofPhrase.found(sentence.left(head->location)))
            return std::nullopt;
        replaced = target.localRange;
        replacement = *counterpart;
        reason = QStringLiteral("Match the verb to its subject.");
    } else {
        const QStringList words = target.phrase.split(u' ', Qt::SkipEmptyParts);
        if (words.size() != 2 || decision.change != QLatin1String("possessive") || decision.head != words[1]
            || !verifiesPossessionVerb(decision.verb, sentence, target.localRange))
            return std::nullopt;
        // Only the owner is replaced: "nurses radio" gives "nurses’" over six units, and the space
        // and "radio" stay outside the edit.
        replacement = words[0] + QChar(0x2019);
        replaced = {target.localRange.location, int(words[0].size())};
        reason = QStringLiteral("Add the plural possessive apostrophe.");
    }
    QString corrected = sentence;
    corrected.replace(replaced.location, replaced.length, replacement);
    const LocalProofreadingCandidate candidate{sentence, corrected, QStringLiteral("grammar"), reason};
    // The edit goes in as a whole sentence pair and must pass the source's own checks like any
    // model candidate.
    const auto placed = m_source.evidenceCheckedModelSuggestions(m_source.resolve({candidate}, true), true, true, true,
                                                                 true);
    if (placed.empty())
        return std::nullopt;
    const LocalProofreadingSuggestion& first = placed.front();
    if (!m_source.preservesPluralRelativeAgreement(first) || !m_source.preservesSubjunctiveAgreement(first)
        || !m_source.preservesSingleQuotedVoice(first))
        return std::nullopt;
    const LocalProofreadingSuggestion narrowed = m_source.minimizingAnchoredSuggestion(first);
    // Adds up to a document position: a source starting at 100, a sentence at 40 in it and a word
    // at 18 give 158. An edit placed on another copy of the same sentence, or not narrowed to just
    // these words, is refused.
    const TextRange expected{m_source.range().location + target.sentenceOffset + replaced.location, replaced.length};
    if (narrowed.range != expected)
        return std::nullopt;
    return narrowed;
}

} // namespace mirefell
