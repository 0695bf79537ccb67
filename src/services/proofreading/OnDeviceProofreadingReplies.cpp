/*
 * Builds the schemas that tell the model how to reply, decodes its JSON into edit structs, and
 * flattens those into candidates or numbered sentence entries. A schema and its fromGenerated
 * share key names only as plain strings, so a key renamed in one must be renamed in the other. The
 * small reply helpers throw on the first absent or mistyped field, so no half-filled review is
 * returned. fromGenerated ignores extra keys and does not check list lengths or category names;
 * decodeTransformationResponse, which starts from plain text, makes those checks itself before it
 * returns candidates.
 */
#include "services/proofreading/OnDeviceProofreadingReplies.h"

#include "platform/JsonLimits.h"
#include "services/proofreading/OnDeviceProofreadingFailure.h"

#include <set>

namespace mirefell::OnDeviceProofreading {

namespace {

const QString& replyOriginalGuide()
{
    static const QString text = QStringLiteral("The exact, shortest verbatim source span that uniquely identifies the issue.");
    return text;
}

const QString& replyEditsGuide()
{
    static const QString text = QStringLiteral("Independent corrections. Return an empty list when no clear issue exists.");
    return text;
}

// The choices come from allowedCategories(), the same list decodeTransformationResponse checks
// against, so a category added there is both offered and accepted.
GenerationSchema replyCategorySchema()
{
    return GenerationSchema::string({GenerationGuide::anyOf(allowedCategories())});
}

// Shared by the sentence, focused and ownership schemas. The four keys must stay the ones
// replySentenceEditsAt reads, since it throws on a missing one.
GenerationSchema replySentenceEditSchema()
{
    using S = GenerationSchema;
    return S::object({
        S::property(QStringLiteral("sentence"),
                    QStringLiteral("The integer sentence ID from the source catalogue. Never invent an ID."), S::integer()),
        S::property(QStringLiteral("replacement"),
                    QStringLiteral("The entire corrected source sentence. Preserve every character except the necessary correction."),
                    S::string()),
        S::property(QStringLiteral("category"), QStringLiteral("The issue category."), replyCategorySchema()),
        S::property(QStringLiteral("reason"), QStringLiteral("Briefly explain the actual correction."), S::string()),
    });
}

[[noreturn]] void replyWrongShape(const std::string& what)
{
    throw json::DecodingError(what);
}

// The returned reference points into the given object, so it is valid only while that JSON lives.
// A key holding null is found here and then refused by the caller's type check.
const json::Json& replyField(const json::Json& object, const char* key)
{
    if (!object.is_object())
        replyWrongShape("expected an object");
    const auto found = object.find(key);
    if (found == object.end())
        replyWrongShape(std::string("missing key \"") + key + "\"");
    return *found;
}

QString replyStringAt(const json::Json& object, const char* key)
{
    const json::Json& value = replyField(object, key);
    if (!value.is_string())
        replyWrongShape(std::string("\"") + key + "\" is not a string");
    return json::fromStd(value.get_ref<const std::string&>());
}

int replyIntegerAt(const json::Json& object, const char* key)
{
    const json::Json& value = replyField(object, key);
    // A whole number written as 3.0 is parsed as a float and refused, as is the string "3".
    if (!value.is_number_integer())
        replyWrongShape(std::string("\"") + key + "\" is not an integer");
    // Read wide before narrowing: 2147483648 is one above the largest 32-bit int and throws below
    // instead of turning into a negative sentence ID.
    const auto number = value.get<long long>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        replyWrongShape(std::string("\"") + key + "\" is out of range");
    return int(number);
}

const json::Json& replyListAt(const json::Json& object, const char* key)
{
    const json::Json& value = replyField(object, key);
    if (!value.is_array())
        replyWrongShape(std::string("\"") + key + "\" is not a list");
    return value;
}

// An empty list gives no edits. Braced initializers run left to right, so an element lacking
// several keys reports the first of sentence, replacement, category and reason. A throw partway
// drops the edits gathered so far.
std::vector<SentenceProofreadingEdit> replySentenceEditsAt(const json::Json& object, const char* key)
{
    std::vector<SentenceProofreadingEdit> edits;
    for (const auto& element : replyListAt(object, key))
        edits.push_back({replyIntegerAt(element, "sentence"), replyStringAt(element, "replacement"), replyStringAt(element, "category"),
                         replyStringAt(element, "reason")});
    return edits;
}

// Takes the list by value so a caller can move its growing list in and get it back without copying
// the entries. Edits are appended as they come: two for one sentence ID stay two entries.
std::vector<SentenceEntry> appendReplyEntries(std::vector<SentenceEntry> list,
                                              const std::vector<SentenceProofreadingEdit>& edits)
{
    for (const auto& edit : edits)
        list.push_back({edit.sentence, edit.replacement, edit.category, edit.reason});
    return list;
}

[[noreturn]] void throwMalformedContract()
{
    throw InvalidModelResponse(QStringLiteral("malformedContract"));
}

// Equal size plus the presence of each listed key rules out extras, as long as the listed keys
// differ. With only "edits" expected, {"edits": [], "note": ""} has size 2 and fails.
bool replyHasExactKeys(const json::Json& object, std::initializer_list<const char*> keys)
{
    if (!object.is_object() || object.size() != keys.size())
        return false;
    for (const char* key : keys)
        if (!object.contains(key))
            return false;
    return true;
}

} // namespace

const QStringList& allowedCategories()
{
    static const QStringList categories{QStringLiteral("spelling"), QStringLiteral("grammar"),
                                        QStringLiteral("punctuation")};
    return categories;
}

// Built on the first call and kept, so the returned reference stays valid for later callers; the
// other schema() methods do the same.
const GenerationSchema& GeneratedProofreadingReview::schema()
{
    using S = GenerationSchema;
    static const S schema = S::object({S::property(
        QStringLiteral("edits"), replyEditsGuide(),
        S::array(S::object({
                     S::property(QStringLiteral("original"), replyOriginalGuide(), S::string()),
                     S::property(QStringLiteral("replacement"),
                                 QStringLiteral("The exact replacement for the quoted span, including necessary spaces or punctuation."),
                                 S::string()),
                     S::property(QStringLiteral("category"), QStringLiteral("The issue category."), replyCategorySchema()),
                     S::property(QStringLiteral("reason"), QStringLiteral("One brief sentence explaining the correction."),
                                 S::string()),
                 }),
                 {GenerationGuide::maximumCount(maximumEdits)}))});
    return schema;
}

GeneratedProofreadingReview GeneratedProofreadingReview::fromGenerated(const json::Json& content)
{
    GeneratedProofreadingReview review;
    for (const auto& element : replyListAt(content, "edits"))
        review.edits.push_back({replyStringAt(element, "original"), replyStringAt(element, "replacement"),
                                replyStringAt(element, "category"), replyStringAt(element, "reason")});
    return review;
}

const GenerationSchema& CompactProofreadingReview::schema()
{
    using S = GenerationSchema;
    static const S schema = S::object({S::property(
        QStringLiteral("edits"), replyEditsGuide(),
        S::array(S::object({
                     S::property(QStringLiteral("original"), replyOriginalGuide(), S::string()),
                     S::property(QStringLiteral("replacement"),
                                 QStringLiteral("The exact replacement, including necessary spaces or punctuation."),
                                 S::string()),
                     S::property(QStringLiteral("category"), QStringLiteral("The issue category."), replyCategorySchema()),
                 }),
                 {GenerationGuide::maximumCount(maximumEdits)}))});
    return schema;
}

CompactProofreadingReview CompactProofreadingReview::fromGenerated(const json::Json& content)
{
    CompactProofreadingReview review;
    for (const auto& element : replyListAt(content, "edits"))
        review.edits.push_back({replyStringAt(element, "original"), replyStringAt(element, "replacement"),
                                replyStringAt(element, "category")});
    return review;
}

// Ordered JSON keeps insertion order, so an edit is written as original, replacement, category.
json::OrderedJson CompactProofreadingReview::toJson() const
{
    // Starts as an explicit array because a default-constructed value is null: a review without
    // edits must still give {"edits": []}.
    json::OrderedJson list = json::OrderedJson::array();
    for (const auto& edit : edits)
        list.push_back({{"original", json::toStd(edit.original)},
                        {"replacement", json::toStd(edit.replacement)},
                        {"category", json::toStd(edit.category)}});
    json::OrderedJson object = json::OrderedJson::object();
    object["edits"] = std::move(list);
    return object;
}

const GenerationSchema& SentenceProofreadingReview::schema()
{
    using S = GenerationSchema;
    static const S schema = S::object({S::property(
        QStringLiteral("edits"),
        QStringLiteral("Corrected sentences only. No entry for a correct sentence. At most one entry per sentence."),
        S::array(replySentenceEditSchema(), {GenerationGuide::maximumCount(maximumEdits)}))});
    return schema;
}

SentenceProofreadingReview SentenceProofreadingReview::fromGenerated(const json::Json& content)
{
    return {replySentenceEditsAt(content, "edits")};
}

const GenerationSchema& FocusedGrammarReview::schema()
{
    using S = GenerationSchema;
    // Each call makes a fresh list schema capped at 4, so the four lists together allow 16 edits
    // where the other structures allow 8.
    auto list = [] { return S::array(replySentenceEditSchema(), {GenerationGuide::maximumCount(maximumFocusedEdits)}); };
    static const S schema = S::object({
        S::property(QStringLiteral("articles"),
                    QStringLiteral("Missing a/an before a complete singular count-noun phrase, or incorrect a/an. Keep mass "
                                   "nouns and plural nouns unchanged. Narrative only."),
                    list()),
        S::property(QStringLiteral("possessives"),
                    QStringLiteral("Missing possessive apostrophe when the surrounding passage establishes ownership. "
                                   "Preserve plural subjects and existing correct owners. Narrative only."),
                    list()),
        S::property(QStringLiteral("agreement"),
                    QStringLiteral("Verb agreement with the grammatical subject, ignoring nouns inside an of phrase. "
                                   "Inspect narrative after dialogue separately. Preserve quoted dialect and hypothetical were."),
                    list()),
        S::property(QStringLiteral("other"),
                    QStringLiteral("Other clear spelling, grammar or punctuation errors. Never repeat an ID already "
                                   "returned in another list."),
                    list()),
    });
    return schema;
}

FocusedGrammarReview FocusedGrammarReview::fromGenerated(const json::Json& content)
{
    // All four lists must be present, though each may be empty. They are filled by position in the
    // struct's declared order; since they share one type, swapping two would still compile and
    // file edits under the wrong kind.
    return {replySentenceEditsAt(content, "articles"), replySentenceEditsAt(content, "possessives"),
            replySentenceEditsAt(content, "agreement"), replySentenceEditsAt(content, "other")};
}

// Decodes to the same edit shape as SentenceProofreadingReview; the difference lies in the
// description, which names articles, possessives and agreement ahead of other errors.
const GenerationSchema& OwnershipProofreadingReview::schema()
{
    using S = GenerationSchema;
    static const S schema = S::object({S::property(
        QStringLiteral("edits"),
        QStringLiteral("Clear article, possessive and subject-verb agreement repairs, then other clear errors. Inspect "
                       "each class. No entry for correct sentences or existing correct possessives. Return each source "
                       "sentence ID at most once."),
        S::array(replySentenceEditSchema(), {GenerationGuide::maximumCount(maximumEdits)}))});
    return schema;
}

OwnershipProofreadingReview OwnershipProofreadingReview::fromGenerated(const json::Json& content)
{
    return {replySentenceEditsAt(content, "edits")};
}

QString compactReason(const QString& original, const QString& replacement)
{
    return QStringLiteral("Replace “") + original + QStringLiteral("” with “") + replacement + QStringLiteral("”.");
}

std::vector<LocalProofreadingCandidate> candidates(const GeneratedProofreadingReview& review)
{
    std::vector<LocalProofreadingCandidate> list;
    for (const auto& edit : review.edits)
        list.push_back({edit.original, edit.replacement, edit.category, edit.reason});
    return list;
}

std::vector<LocalProofreadingCandidate> candidates(const CompactProofreadingReview& review)
{
    std::vector<LocalProofreadingCandidate> list;
    for (const auto& edit : review.edits)
        list.push_back({edit.original, edit.replacement, edit.category, compactReason(edit.original, edit.replacement)});
    return list;
}

std::vector<SentenceEntry> entries(const SentenceProofreadingReview& review)
{
    return appendReplyEntries({}, review.edits);
}

// An ID the model returns in two lists yields two entries here; nothing is merged.
std::vector<SentenceEntry> entries(const FocusedGrammarReview& review)
{
    auto list = appendReplyEntries({}, review.articles);
    list = appendReplyEntries(std::move(list), review.possessives);
    list = appendReplyEntries(std::move(list), review.agreement);
    return appendReplyEntries(std::move(list), review.other);
}

std::vector<SentenceEntry> entries(const OwnershipProofreadingReview& review)
{
    return appendReplyEntries({}, review.edits);
}

// The checks narrow step by step: byte size, JSON at all, top-level key, list bound, keys of each
// edit, value types, then the values. One bad edit rejects the whole reply, while {"edits": []} is
// valid and gives no candidates.
std::vector<LocalProofreadingCandidate> decodeTransformationResponse(const QString& text)
{
    // Size is measured in UTF-8 bytes, not characters: a curly quote counts as 3. A reply of 16384
    // bytes still passes, one of 16385 does not.
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > maximumTransformationReplyBytes)
        throwMalformedContract();
    // Commentary, a code fence or a bare value is no JSON document at all: the reader's failure,
    // not a broken contract. A list is a document, but not the contract.
    const auto parsed = json::parseUntrusted(bytes);
    if (!parsed || !(parsed->is_object() || parsed->is_array()))
        throw json::ReadingError("The reply is not a JSON object or list.");
    if (!parsed->is_object())
        throwMalformedContract();
    if (!replyHasExactKeys(*parsed, {"edits"}))
        throwMalformedContract();
    // The const operator[] needs the key to exist, which the exact-key check above has
    // established.
    const json::Json& edits = (*parsed)["edits"];
    if (!edits.is_array() || edits.size() > std::size_t(maximumEdits))
        throwMalformedContract();
    // This also catches elements that are not objects. An edit that adds a reason fails here,
    // since it has 4 keys instead of 3.
    for (const auto& edit : edits)
        if (!replyHasExactKeys(edit, {"original", "replacement", "category"}))
            throwMalformedContract();
    // The keys are settled by now, so the decoding error left to meet here is a value that is not
    // a string.
    const CompactProofreadingReview review = CompactProofreadingReview::fromGenerated(*parsed);
    // The category match is exact, so "Spelling" fails. Trimming serves the test alone, and the
    // span keeps its spaces. An empty replacement is let through, which lets an edit delete its
    // span.
    for (const auto& edit : review.edits)
        if (edit.original.trimmed().isEmpty() || !allowedCategories().contains(edit.category))
            throwMalformedContract();
    return candidates(review);
}

} // namespace mirefell::OnDeviceProofreading
