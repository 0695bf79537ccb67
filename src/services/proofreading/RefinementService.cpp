/*
 * Asks an AI model for edits to a text in one of three styles and turns its reply into suggestions
 * that can be applied safely. RefinementService::analyze builds the prompt, awaits the reply, has
 * parseResponse read it, and then uses findRange to give each suggestion its place in the text.
 * The reply's JSON goes through three readers, from strict to loose, and the first that yields a
 * suggestion wins. A suggestion whose passage is missing or occurs more than once keeps no range,
 * and the applier answers stale for it. After one suggestion is applied, rebasedRange works out
 * where another now stands.
 */
#include "services/proofreading/RefinementService.h"

#include "platform/Uuid.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/ScopedChatBackend.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

namespace mirefell {

namespace {

using refinementJson = nlohmann::json;

// Looks the text up under the fixed context "RefinementService", so the names, descriptions and
// error texts of the other classes here share that context too. Without a translation, Qt hands
// back the source text.
QString refinementTr(const char* text)
{
    return QCoreApplication::translate("RefinementService", text);
}

// The fixed summaries tell three outcomes apart: no JSON could be cut from the reply, JSON was cut
// out but gave no suggestion, and suggestions came without a summary of their own.
const QString refinementUnparsedSummary = QStringLiteral("The AI response could not be parsed. Please try again.");
const QString refinementNoSuggestionsSummary =
    QStringLiteral("No suggestions found. Your text may already be well-written, or try again with different content.");
const QString refinementCompleteSummary = QStringLiteral("Analysis complete");
const QString refinementDefaultExplanation = QStringLiteral("Suggested improvement");

// Thrown by the field readers below when a value has the wrong type. The strict and the fallback
// reader each catch it and return none, so it ends that one attempt and the next reader gets its
// turn.
struct refinementDecodeFailure {};

// An optional string field: absent or null gives none; any other type fails the decoding.
std::optional<QString> refinementOptionalString(const refinementJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw refinementDecodeFailure{};
    return QString::fromStdString(it->get<std::string>());
}

// Absent, null and non-string all fail the decoding here, but an empty string passes.
QString refinementRequiredString(const refinementJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw refinementDecodeFailure{};
    return QString::fromStdString(it->get<std::string>());
}

// An optional list of objects: absent or null gives none; anything but an array of objects fails.
const refinementJson* refinementOptionalObjectList(const refinementJson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw refinementDecodeFailure{};
    // One entry that is not an object fails the whole list; the good entries beside it are not
    // kept.
    for (const auto& item : *it)
        if (!item.is_object())
            throw refinementDecodeFailure{};
    // The pointer leads into the caller's JSON object, so it is valid only while that object lives
    // unchanged.
    return &*it;
}

std::optional<refinementJson> refinementReadObject(const QString& text)
{
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next check turns into none. Valid JSON that is not an object, such as an array or
    // a number, gives none as well.
    refinementJson parsed = refinementJson::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

RefinementResult refinementMakeResult(RefinementType type, const QString& text, std::vector<AIRefinementSuggestion> suggestions,
                            QString summary)
{
    RefinementResult result;
    result.type = type;
    result.suggestions = std::move(suggestions);
    result.summary = std::move(summary);
    result.analyzedText = text;
    return result;
}

// Reads exactly the shape that RefinementTypes::prompt asks for. Every entry needs all three
// strings, and one missing explanation rejects the whole reply, leaving it to the more lenient
// readers.
std::optional<RefinementResult> refinementStrictDecoding(const refinementJson& object, const QString& text, RefinementType type)
{
    try {
        const refinementJson* list = refinementOptionalObjectList(object, "suggestions");
        const std::optional<QString> summary = refinementOptionalString(object, "summary");
        // An empty list counts as a failed reading rather than an empty success, so that the later
        // readers can still find entries under another key.
        if (!list || list->empty())
            return std::nullopt;
        std::vector<AIRefinementSuggestion> suggestions;
        for (const auto& item : *list)
            suggestions.emplace_back(refinementRequiredString(item, "original"), refinementRequiredString(item, "replacement"),
                                     refinementRequiredString(item, "explanation"));
        return refinementMakeResult(type, text, std::move(suggestions), summary.value_or(refinementCompleteSummary));
    } catch (const refinementDecodeFailure&) {
        return std::nullopt;
    }
}

// Present means that the field held a string, even an empty one. With "original" as "" and "text"
// as "abc" the result is "", and the fallback reader then drops that entry.
std::optional<QString> refinementFirstPresent(const std::vector<std::optional<QString>>& values)
{
    for (const auto& value : values)
        if (value)
            return value;
    return std::nullopt;
}

// Accepts other names for the list and its fields and fills in a missing explanation, but still
// insists on types: a number where a string belongs fails the whole attempt. A null is treated as
// absent, so the next name is tried.
std::optional<RefinementResult> refinementTryFallbackParsing(const refinementJson& object, const QString& text, RefinementType type)
{
    try {
        const refinementJson* lists[] = {refinementOptionalObjectList(object, "suggestions"), refinementOptionalObjectList(object, "changes"),
                               refinementOptionalObjectList(object, "improvements")};
        const auto summary = refinementOptionalString(object, "summary");
        const auto analysis = refinementOptionalString(object, "analysis");
        struct Item {
            std::optional<QString> fields[10];
        };
        // The order matters, because the code below picks fields by index: 0 to 2 are names for
        // the original, 3 to 6 for the replacement, 7 to 9 for the explanation. A new key needs
        // the array size, the loop bound and those indices changed together.
        static constexpr const char* keys[] = {"original",   "text",  "before",      "replacement", "suggestion",
                                               "revised",    "after", "explanation", "reason",      "rationale"};
        std::vector<Item> items;
        // Only the first list present is used, in the order suggestions, changes, improvements,
        // and an empty one counts as present. For {"suggestions": [], "changes": [...]} no items
        // are collected, this reader gives up, and refinementTryRawJSONParsing goes on to
        // "changes".
        for (const refinementJson* list : lists) {
            if (list) {
                for (const auto& entry : *list) {
                    Item item;
                    for (int k = 0; k < 10; ++k)
                        item.fields[k] = refinementOptionalString(entry, keys[k]);
                    items.push_back(std::move(item));
                }
                break;
            }
        }
        // Every list is decoded, even those not used: a bad one fails the attempt.
        for (const refinementJson* list : lists)
            if (list)
                for (const auto& entry : *list)
                    for (const char* key : keys)
                        refinementOptionalString(entry, key);
        std::vector<AIRefinementSuggestion> suggestions;
        for (const Item& item : items) {
            const QString original = refinementFirstPresent({item.fields[0], item.fields[1], item.fields[2]}).value_or(QString());
            const QString replacement =
                refinementFirstPresent({item.fields[3], item.fields[4], item.fields[5], item.fields[6]}).value_or(QString());
            const QString explanation =
                refinementFirstPresent({item.fields[7], item.fields[8], item.fields[9]}).value_or(refinementDefaultExplanation);
            // An entry missing either side is dropped by itself, and the others stay. An empty
            // replacement counts as missing, so a plain deletion does not pass this reader.
            if (!original.isEmpty() && !replacement.isEmpty())
                suggestions.emplace_back(original, replacement, explanation);
        }
        if (suggestions.empty())
            return std::nullopt;
        return refinementMakeResult(type, text, std::move(suggestions), refinementFirstPresent({summary, analysis}).value_or(refinementCompleteSummary));
    } catch (const refinementDecodeFailure&) {
        return std::nullopt;
    }
}

// The value of the first of `keys` that is present, when it is a string.
QString refinementLooseString(const refinementJson& object, std::initializer_list<const char*> keys, const QString& fallback)
{
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it == object.end())
            continue;
        // The search stops at the first key that exists, whatever its type. A null "original"
        // therefore gives the fallback even when "text" holds a string, unlike in
        // refinementTryFallbackParsing, where null is passed over.
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
    }
    return fallback;
}

// The last and loosest reader, which throws nothing over a wrong type but skips the value or uses
// a default. With "summary" as 5 and otherwise good entries, the two readers before it fail, while
// this one keeps the entries and reports "Analysis complete".
std::optional<RefinementResult> refinementTryRawJSONParsing(const refinementJson& object, const QString& text, RefinementType type)
{
    QString summary = refinementCompleteSummary;
    for (const char* key : {"summary", "analysis", "overview"}) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_string()) {
            summary = QString::fromStdString(it->get<std::string>());
            break;
        }
    }
    std::vector<AIRefinementSuggestion> suggestions;
    for (const char* key : {"suggestions", "changes", "improvements", "edits", "corrections", "recommendations"}) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_array())
            continue;
        // One entry that is not an object rules out the whole array, and the next key is tried. An
        // empty array passes this test, adds nothing and also leads on to the next key.
        if (!std::all_of(it->begin(), it->end(), [](const refinementJson& item) { return item.is_object(); }))
            continue;
        for (const auto& item : *it) {
            const QString original = refinementLooseString(item, {"original", "text", "before", "from"}, QString());
            const QString replacement = refinementLooseString(item, {"replacement", "suggestion", "revised", "after", "to"}, QString());
            const QString explanation =
                refinementLooseString(item, {"explanation", "reason", "rationale", "description"}, refinementDefaultExplanation);
            if (!original.isEmpty() && !replacement.isEmpty())
                suggestions.emplace_back(original, replacement, explanation);
        }
        // Lists under different keys are not merged: the first one that gives a usable entry ends
        // the search.
        if (!suggestions.empty())
            break;
    }
    if (suggestions.empty())
        return std::nullopt;
    return refinementMakeResult(type, text, std::move(suggestions), summary);
}

} // namespace

// ---- types --------------------------------------------------------------------------------

QString RefinementTypes::rawValue(RefinementType type)
{
    switch (type) {
    case RefinementType::conciseness: return QStringLiteral("conciseness");
    case RefinementType::clarity: return QStringLiteral("clarity");
    case RefinementType::formality: return QStringLiteral("formality");
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return {};
}

// The inverse of rawValue, found by comparing with each case. The match is exact, so "clarity" is
// found and "Clarity" gives none.
std::optional<RefinementType> RefinementTypes::fromRaw(const QString& raw)
{
    for (RefinementType type : allCases)
        if (rawValue(type) == raw)
            return type;
    return std::nullopt;
}

QString RefinementTypes::displayName(RefinementType type)
{
    switch (type) {
    case RefinementType::conciseness: return refinementTr("Conciseness");
    case RefinementType::clarity: return refinementTr("Clarity");
    case RefinementType::formality: return refinementTr("Formality");
    }
    return {};
}

QString RefinementTypes::description(RefinementType type)
{
    switch (type) {
    case RefinementType::conciseness: return refinementTr("Remove unnecessary words and tighten prose");
    case RefinementType::clarity: return refinementTr("Improve readability and reduce ambiguity");
    case RefinementType::formality: return refinementTr("Adjust tone for professional contexts");
    }
    return {};
}

QString RefinementTypes::icon(RefinementType type)
{
    switch (type) {
    case RefinementType::conciseness: return QStringLiteral("arrow.down.right.and.arrow.up.left");
    case RefinementType::clarity: return QStringLiteral("eye");
    case RefinementType::formality: return QStringLiteral("person.text.rectangle");
    }
    return {};
}

// Builds the system message from a part that depends on the type and a frame common to all. The
// text is not translated.
QString RefinementTypes::prompt(RefinementType type)
{
    QString focus;
    QStringList lines;
    switch (type) {
    case RefinementType::conciseness:
        focus = QStringLiteral("making writing more concise");
        lines = {QStringLiteral("- Removing redundant words and phrases"),
                 QStringLiteral("- Eliminating filler words (very, really, just, actually, basically, etc.)"),
                 QStringLiteral("- Converting passive voice to active where appropriate"),
                 QStringLiteral("- Shortening wordy phrases to simpler alternatives"),
                 QStringLiteral("- Removing unnecessary qualifiers")};
        break;
    case RefinementType::clarity:
        focus = QStringLiteral("making writing clearer and more readable");
        lines = {QStringLiteral("- Simplifying complex sentences"),
                 QStringLiteral("- Clarifying ambiguous pronouns or references"),
                 QStringLiteral("- Breaking up run-on sentences"),
                 QStringLiteral("- Improving logical flow between ideas"),
                 QStringLiteral("- Replacing jargon with clearer alternatives"),
                 QStringLiteral("- Fixing unclear antecedents")};
        break;
    case RefinementType::formality:
        focus = QStringLiteral("adjusting writing tone for professional contexts");
        lines = {QStringLiteral("- Replacing casual language with professional alternatives"),
                 QStringLiteral("- Removing contractions where appropriate"),
                 QStringLiteral("- Adjusting colloquialisms to formal language"),
                 QStringLiteral("- Improving professional tone while maintaining readability"),
                 QStringLiteral("- Ensuring appropriate vocabulary for business/academic contexts")};
        break;
    }
    // The raw value stands in the prompt as an ordinary word, as in "why this improves clarity",
    // so changing it changes what the model reads.
    const QString raw = rawValue(type);
    QStringList out;
    out << QStringLiteral("You are an expert editor focused on %1. Analyze the provided text and suggest improvements.")
               .arg(focus);
    out << QString() << QStringLiteral("Focus on:");
    out << lines;
    out << QString() << QStringLiteral("For each suggestion, provide:")
        << QStringLiteral("- The original text that should be changed") << QStringLiteral("- The suggested replacement")
        << QStringLiteral("- A brief explanation of why this improves ") + raw;
    out << QString() << QStringLiteral("Return ONLY valid JSON in this format:");
    // These key names are the ones refinementStrictDecoding requires. Renaming one here without
    // changing it there sends replies past the strict reader.
    out << QStringLiteral("{") << QStringLiteral("  \"suggestions\": [") << QStringLiteral("    {")
        << QStringLiteral("      \"original\": \"the exact original text\",")
        << QStringLiteral("      \"replacement\": \"the suggested replacement\",")
        << QStringLiteral("      \"explanation\": \"brief reason for the change\"") << QStringLiteral("    }")
        << QStringLiteral("  ],") << QStringLiteral("  \"summary\": \"overall assessment of the text's ") + raw + QLatin1Char('"')
        << QStringLiteral("}");
    return out.join(QLatin1Char('\n'));
}

// ---- values -------------------------------------------------------------------------------

AIRefinementSuggestion::AIRefinementSuggestion(QString original, QString replacement, QString explanation)
    : id(Uuid::make()), original(std::move(original)), replacement(std::move(replacement)),
      explanation(std::move(explanation))
{
}

namespace {
// `text` in its composed form, cut into user-perceived characters: where each character starts
// in the composed text and in `text` itself. Canonically equal spellings compose alike, so a
// search in the composed text matches them whatever form each side was written in.
struct RefinementComposedText {
    QString composed;
    // Both tables hold UTF-16 offsets and have the same length, so one index names the same
    // character in each. That is how a match in the composed text is carried back to the source.
    std::vector<int> composedStarts; // one per character, plus the end
    std::vector<int> sourceStarts;   // likewise, in `text`
};

// Composes one character at a time, because composing the whole text at once would give no way to
// record where each character came from. For "e", U+0301, "a" the composed text is "éa", with
// composedStarts 0, 1, 2 and sourceStarts 0, 2, 3.
RefinementComposedText refinementCompose(const QString& text)
{
    RefinementComposedText out;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0 && next <= text.size(); next = characters.toNextBoundary()) {
        out.composedStarts.push_back(int(out.composed.size()));
        out.sourceStarts.push_back(start);
        out.composed += text.mid(start, next - start).normalized(QString::NormalizationForm_C);
        start = int(next);
    }
    // The closing entry lets a match that runs to the end of the text find its end offset. Empty
    // text gets this entry alone and so has no character to match.
    out.composedStarts.push_back(int(out.composed.size()));
    out.sourceStarts.push_back(int(text.size()));
    return out;
}
} // namespace

// Gives the range of the original in the source text, in UTF-16 units, only if it occurs exactly
// once. The comparison is case-sensitive and ignores only how accents are encoded: "éa" in
// composed form matches the three units "e", U+0301, "a" and gives location 0, length 3.
std::optional<TextRange> AIRefinementSuggestion::findRange(const QString& text) const
{
    if (original.isEmpty())
        return std::nullopt;
    const QString wanted = original.normalized(QString::NormalizationForm_C);
    const RefinementComposedText composed = refinementCompose(text);
    const auto& starts = composed.composedStarts;
    // The first match that starts and ends on whole characters, from character `from` on.
    const auto matchFrom = [&](size_t from) -> std::optional<std::pair<size_t, size_t>> {
        for (size_t i = from; i + 1 < starts.size(); ++i) {
            if (!QStringView(composed.composed).mid(starts[i]).startsWith(wanted))
                continue;
            const int end = starts[i] + int(wanted.size());
            // The end of the match must itself be the start of a character or the end of the text.
            // In "x" followed by U+0301, which has no composed form, the starts are 0 and 2; a
            // search for "x" would end at 1 and is refused, so an edit cannot split the letter
            // from its accent.
            const auto last = std::lower_bound(starts.begin() + qsizetype(i), starts.end(), end);
            if (last != starts.end() && *last == end)
                return std::make_pair(i, size_t(last - starts.begin()));
        }
        return std::nullopt;
    };
    const auto first = matchFrom(0);
    if (!first)
        return std::nullopt;
    // Overlapping repeats count: the second search starts one character after the first match.
    if (matchFrom(first->first + 1))
        return std::nullopt;
    const int location = composed.sourceStarts[first->first];
    return TextRange{location, composed.sourceStarts[first->second] - location};
}

// Only parseError carries the stored message into the text; the other kinds have a fixed sentence.
QString RefinementError::description() const
{
    switch (m_kind) {
    case Kind::parseError: return refinementTr("Failed to parse response: ") + m_message;
    case Kind::invalidResponse: return refinementTr("The AI returned an invalid response");
    case Kind::noSuggestions: return refinementTr("No suggestions were found for this text");
    }
    return {};
}

// ---- service ------------------------------------------------------------------------------

RefinementService::RefinementService(RefinementSettings settings, ai::AIServiceManager& serviceManager, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_serviceManager(serviceManager)
{
}

QString RefinementService::userMessage(const QString& text)
{
    return QStringLiteral("Please analyze this text and provide suggestions:\n\n") + text;
}

// The text is taken by value because the coroutine needs it again after the await, when a caller's
// string might be gone. Errors thrown by the chat call or by parseResponse reach whoever awaits
// the task.
QCoro::Task<RefinementResult> RefinementService::analyze(QString text, RefinementType type)
{
    const QString prompt = RefinementTypes::prompt(type);
    const QString user = userMessage(text);
    // The refinement's provider and model become the shared manager's own choice, for every
    // other user of the manager too. The text goes out whole, as it is.
    m_serviceManager.setCurrentProvider(m_settings.provider);
    if (m_settings.currentModel)
        m_serviceManager.setCurrentModel(*m_settings.currentModel);
    // A model name made only of spaces counts as none, and the manager's current model is used
    // instead. That model is read after the provider has been set above.
    QString model = m_settings.currentModel.value_or(QString()).trimmed();
    if (model.isEmpty())
        model = m_serviceManager.currentModel().trimmed();
    if (model.isEmpty())
        throw ai::AIServiceError(ai::AIServiceError::Kind::noModelSelected);
    // A client of the settings' provider on a connection of its own, at the stored endpoint.
    std::shared_ptr<ai::ScopedChatBackend> backend = m_serviceManager.seriesService(m_settings.provider, m_settings.endpoint);
    // Both the backend and its client are held in the coroutine's locals, so they stay referenced
    // while the reply is awaited.
    std::shared_ptr<ai::AIServiceProtocol> client = backend->service();
    ai::AIChatRequest request({ai::ChatMessageData(MessageRole::system, prompt), ai::ChatMessageData(MessageRole::user, user)},
                              model, temperature, maxReplyTokens, std::nullopt, false);
    const ai::AIChatResponse response = co_await client->chat(std::move(request));
    RefinementResult result = parseResponse(response.content, text, type);
    // Ranges are sought in the very text that was sent, since the reply quotes passages but gives
    // no offsets. Suggestions without a range stay in the result.
    for (AIRefinementSuggestion& suggestion : result.suggestions)
        suggestion.sourceRange = suggestion.findRange(text);
    co_return result;
}

// Tries a json fence, then a plain fence, then the span from the first to the last brace. Only the
// cut is made here; whether the piece is valid JSON is left to refinementReadObject.
QString RefinementService::extractJSON(const QString& reply)
{
    const QString jsonFence = QStringLiteral("```json");
    const QString fence = QStringLiteral("```");
    if (const qsizetype at = reply.indexOf(jsonFence); at >= 0) {
        QString rest = reply.mid(at + jsonFence.size());
        // A fence that is never closed, as in a reply cut short, gives everything after its
        // opening.
        if (const qsizetype end = rest.indexOf(fence); end >= 0)
            rest = rest.left(end);
        return rest.trimmed();
    }
    if (const qsizetype at = reply.indexOf(fence); at >= 0) {
        QString rest = reply.mid(at + fence.size());
        if (const qsizetype end = rest.indexOf(fence); end >= 0)
            rest = rest.left(end);
        rest = rest.trimmed();
        // A fence with another label fails this test: after "```JSON" the rest begins with "JSON",
        // and the brace search below takes over on the whole reply.
        if (rest.startsWith(QLatin1Char('{')))
            return rest;
    }
    const qsizetype open = reply.indexOf(QLatin1Char('{'));
    const qsizetype close = reply.lastIndexOf(QLatin1Char('}'));
    // In 'Here: {"a":1} ok' the braces stand at 6 and 12, so 7 characters are taken. A closing
    // brace that comes only before the first opening one gives an empty string.
    if (open >= 0 && close >= 0 && close >= open)
        return reply.mid(open, close - open + 1);
    return QString();
}

// Throws only for an empty reply. Every other reply gives a result, possibly with no suggestions
// and a summary for the reader. The three readers must run from strict to loose, since the first
// success is final.
RefinementResult RefinementService::parseResponse(const QString& reply, const QString& text, RefinementType type)
{
    if (reply.isEmpty())
        throw RefinementError(RefinementError::Kind::invalidResponse);
    // A reply with no JSON in it says so in the summary, which asks the author to try again.
    const QString json = extractJSON(reply);
    if (json.isEmpty())
        return refinementMakeResult(type, text, {}, refinementUnparsedSummary);
    if (const auto object = refinementReadObject(json)) {
        if (auto strict = refinementStrictDecoding(*object, text, type))
            return std::move(*strict);
        if (auto flexible = refinementTryFallbackParsing(*object, text, type))
            return std::move(*flexible);
        if (auto loose = refinementTryRawJSONParsing(*object, text, type))
            return std::move(*loose);
    }
    return refinementMakeResult(type, text, {}, refinementNoSuggestionsSummary);
}

// ---- applier ------------------------------------------------------------------------------

ProofingCorrectionApplicationResult RefinementSuggestionApplier::apply(const AIRefinementSuggestion& suggestion,
                                                                       const QString& expectedText,
                                                                       const AttributedString& text)
{
    // The ranges were measured in the analyzed text, so a single differing character makes the
    // suggestion stale instead of letting it edit the wrong place.
    if (text.string() != expectedText || !suggestion.sourceRange)
        return ProofingCorrectionApplicationResult::stale();
    // Searches again, so that the stored range must still be the one place where the original
    // stands. This also catches a suggestion whose range or original was changed after the
    // analysis.
    if (suggestion.findRange(expectedText) != suggestion.sourceRange)
        return ProofingCorrectionApplicationResult::stale();
    return ProofingCorrectionApplier::apply(
        {ProofingCorrection(*suggestion.sourceRange, suggestion.original, suggestion.replacement)}, text);
}

// Moves a suggestion's range past another that has just been applied, without a new analysis. Both
// ranges must refer to the text before that edit, and updatedText must be the text after it.
std::optional<TextRange> RefinementSuggestionApplier::rebasedRange(const AIRefinementSuggestion& suggestion,
                                                                   const AIRefinementSuggestion& applied,
                                                                   const QString& updatedText)
{
    if (!suggestion.sourceRange || !applied.sourceRange)
        return std::nullopt;
    const TextRange s = *suggestion.sourceRange;
    const TextRange a = *applied.sourceRange;
    // Ranges that share even one character give none, because the applied edit replaced part of
    // this suggestion's original. Ranges that merely touch are allowed.
    if (std::max(s.location, a.location) < std::min(s.end(), a.end()))
        return std::nullopt;
    // Positive when the text grew, negative when it shrank. If 4 characters at 10 became 7, the
    // delta is 3: a suggestion at 20 moves to 23, one at 14 moves to 17, and one at 2 stays.
    const int delta = int(applied.replacement.size()) - a.length;
    const TextRange moved{s.location >= a.end() ? s.location + delta : s.location, s.length};
    // The computed place counts only if a fresh search agrees. When the applied replacement
    // brought in a second copy of this original, the search finds no single place and the
    // suggestion gets no range.
    const auto found = suggestion.findRange(updatedText);
    if (found && *found == moved)
        return moved;
    return std::nullopt;
}

} // namespace mirefell
