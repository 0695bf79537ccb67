/*
 * Cuts a passage into trimmed sentences and uses each one's list position as the ID that
 * catalogues, targets and model replies share. The list is filled in the constructor and not
 * changed afterwards. It holds text without offsets, so target() and contextualPrompt() find each
 * sentence again by searching forward, and need a source with the same text the object was built
 * from. Replies come back as entries: batchFailure() checks their IDs and repeats, and
 * candidates() pairs each accepted entry with its original sentence.
 */
#include "services/proofreading/ProofreadingSentenceInput.h"

#include "services/proofreading/ProofreadingCoveragePolicy.h"

#include "platform/JsonCoding.h"
#include "platform/text/IcuRegex.h"
#include "platform/text/SentenceSegmenter.h"

#include <QHash>

namespace mirefell {

namespace {

QString catalogueJson(const json::Json& value)
{
    return QString::fromUtf8(QByteArray::fromStdString(value.dump()));
}

// The plain and the contextual catalogue both start from this object, so a sentence has the same
// ID and keys in each.
json::Json catalogueObject(int id, const QString& sentence)
{
    json::Json object = json::Json::object();
    object["sentence"] = id;
    object["source"] = json::toStd(sentence);
    return object;
}

// Captures the owner alone; the lookahead asks for a following lower-case word without consuming
// it. A singular such as "glass" in "the glass door" is captured too, so contextualPrompt() still
// has to test the number.
const IcuRegex& pluralOwnerPattern()
{
    static const IcuRegex pattern(QStringLiteral("\\b[Tt]he ([\\p{Ll}]+s) (?=\\p{Ll})"));
    return pattern;
}

// Group 1 is the two-word phrase and group 2 the owner at its start. Both begin at the same place,
// which the apostrophe insertion in contextualPrompt() relies on. The second word must end at a
// space, a listed mark or the end of the sentence, so "the nurses radio-room" doesn't match.
const IcuRegex& ownershipPhrasePattern()
{
    static const IcuRegex pattern(QStringLiteral("\\b[Tt]he (([\\p{Ll}]+s) [\\p{Ll}]+)(?=\\s|[.,!?;:]|$)"));
    return pattern;
}

// Lower case only, so a "Was" that opens a question isn't collected.
const IcuRegex& catalogueAuxiliaryPattern()
{
    static const IcuRegex pattern(QStringLiteral("\\b(?:was|were|is|are|has|have|does|do)\\b"));
    return pattern;
}

// Matches a sentence that is one quotation, one word and one listed verb, and nothing more: “Stay
// here,” Mara said. The forms “Stay here,” said Mara. and “Stay here,” Mara said softly. don't
// match.
const IcuRegex& taggedDialogueLinePattern()
{
    static const IcuRegex pattern(QStringLiteral(
        "^(?:“[^“”]+”|\"[^\"]+\"|‘[^‘’]+’|'[^']+')[ \\t]+(?:[\\p{L}]+[ \\t]+)(?:said|asked|whispered|muttered|replied|shouted)[.!?]$"));
    return pattern;
}

} // namespace

QString ProofreadingSentenceInput::toRaw(BatchFailure failure)
{
    switch (failure) {
    case BatchFailure::excessEntries:
        return QStringLiteral("excessEntries");
    case BatchFailure::invalidID:
        return QStringLiteral("invalidID");
    case BatchFailure::duplicateID:
        return QStringLiteral("duplicateID");
    case BatchFailure::conflictingReplacement:
        return QStringLiteral("conflictingReplacement");
    case BatchFailure::conflictingCategory:
        return QStringLiteral("conflictingCategory");
    }
    return {};
}

QString ProofreadingSentenceInput::ReviewTarget::toRaw(Kind kind)
{
    return kind == Kind::ownership ? QStringLiteral("ownership") : QStringLiteral("agreement");
}

ProofreadingSentenceInput::ProofreadingSentenceInput(const QString& text)
{
    // Each piece runs from the end of the last one, not from the range's own start, so text
    // between two ranges isn't lost: 0–10 and 12–20 give the pieces 0–10 and 10–20.
    int cursor = 0;
    for (const TextRange& sentence : SentenceSegmenter::sentences(text)) {
        // The segmenter's ranges keep their trailing white space; trimming gives the bare sentence.
        const int end = sentence.end();
        // A range that ends at or before the cursor adds nothing new; taking it would move the
        // cursor back and repeat text.
        if (end <= cursor)
            continue;
        const QString piece = text.mid(cursor, end - cursor).trimmed();
        if (!piece.isEmpty())
            m_sentences.append(piece);
        cursor = end;
    }
    // Text after the last range becomes a sentence of its own, which also covers a segmenter that
    // returns no ranges at all.
    const QString rest = text.mid(cursor).trimmed();
    if (!rest.isEmpty())
        m_sentences.append(rest);
}

QString ProofreadingSentenceInput::promptText() const
{
    json::Json list = json::Json::array();
    for (int i = 0; i < m_sentences.size(); ++i)
        list.push_back(catalogueObject(i, m_sentences.at(i)));
    return catalogueJson(list);
}

// Fails in two ways: no value for an unknown ID or a source that lacks one of the sentences, and a
// DecodingError for a catalogue that isn't valid JSON.
std::optional<ProofreadingSentenceInput::Target>
ProofreadingSentenceInput::target(int id, const LocalProofreadingSource& source, const QString& catalogue) const
{
    if (id < 0 || id >= m_sentences.size())
        return std::nullopt;
    qsizetype cursor = 0;
    TextRange found;
    // Searches through all earlier sentences too, so that a repeated one is found in its right
    // place. If "No." is both sentence 0 and sentence 1, the search for 1 starts after the first.
    for (int i = 0; i <= id; ++i) {
        const qsizetype at = source.text().indexOf(m_sentences.at(i), cursor);
        if (at < 0)
            return std::nullopt;
        found = {int(at), int(m_sentences.at(i).size())};
        cursor = at + m_sentences.at(i).size();
    }
    json::Json parsed;
    try {
        // The catalogue arrives as text and is parsed so that it nests as a JSON array; put in
        // directly, it would become one quoted string.
        parsed = json::Json::parse(json::toStd(catalogue));
    } catch (const std::exception& error) {
        throw json::DecodingError(error.what());
    }
    json::Json prompt = json::Json::object();
    prompt["sentences"] = std::move(parsed);
    prompt["targetSentence"] = id;
    return Target{id, found, catalogueJson(prompt)};
}

bool ProofreadingSentenceInput::Target::accepts(const std::vector<int>& ids) const
{
    // An empty list is accepted, and so is the same ID several times.
    return std::all_of(ids.begin(), ids.end(), [this](int i) { return i == id; });
}

bool ProofreadingSentenceInput::Target::contains(const LocalProofreadingSuggestion& suggestion,
                                                 const LocalProofreadingSource& source) const
{
    // The suggestion counts from the start of the document and the target from the start of the
    // source text. With the source at 100 and a target of 40–60, a suggestion at 145 of length 5
    // becomes 45–50 and is inside.
    const int offset = suggestion.range.location - source.range().location;
    return offset >= range.location && offset + suggestion.range.length <= range.end();
}

// Walks the sentences once, adding hints to each catalogue object and noting targets, then filters
// both by the omitted set. Omission has to wait until the end, because whether a dialogue line
// goes depends on the sentence after it.
ProofreadingSentenceInput::Contextual
ProofreadingSentenceInput::contextualPrompt(const LocalProofreadingSource& source, bool omitStandaloneDialogue,
                                            bool addressPluralOwnership, bool collectReviewTargets) const
{
    const QString& text = source.text();
    std::vector<std::pair<int, json::Json>> objects;
    QSet<int> standalone, omitted, ownership;
    std::vector<ReviewTarget> targets;
    qsizetype cursor = 0;
    // Starts true so that opening narration isn't treated as if it followed dialogue.
    bool previousUnquoted = true;
    for (int id = 0; id < m_sentences.size(); ++id) {
        const QString& sentence = m_sentences.at(id);
        const qsizetype at = text.indexOf(sentence, cursor);
        // One sentence that can't be located gives up all hints and targets and returns the plain
        // catalogue, since later offsets would be unreliable.
        if (at < 0)
            return Contextual{promptText(), {}, false, {}};
        const int offset = int(at);
        const bool unquoted = source.isUnquotedEvidence({offset, int(sentence.size())});
        // Only marks the line as one that may be left out; the next sentence decides.
        if (omitStandaloneDialogue && !unquoted && taggedDialogueLinePattern().found(sentence))
            standalone.insert(id);
        json::Json object = catalogueObject(id, sentence);

        QStringList owners;
        for (const auto& match : pluralOwnerPattern().matches(sentence)) {
            const TextRange word = match.group(1);
            const TextRange inText{offset + word.location, word.length};
            if (inText.length <= 0 || !source.isUnquotedEvidence(inText))
                continue;
            const QString owner = match.text(sentence, 1);
            // The pattern goes by spelling alone, so the policy must support a plural owner in
            // this source before the word is offered as a hint.
            if (!ProofreadingCoveragePolicy::ownershipNumberSupported(owner, owner + u'\'', source))
                continue;
            owners.append(owner);
        }
        if (!owners.isEmpty()) {
            json::Json list = json::Json::array();
            for (const QString& owner : owners)
                list.push_back(json::toStd(owner));
            object["inspectPossiblePluralOwners"] = list;
            if (addressPluralOwnership) {
                json::Json checks = json::Json::array();
                for (const auto& match : ownershipPhrasePattern().matches(sentence)) {
                    // Owners are compared by spelling, not by position, so the phrase gets its own
                    // quotation check below; it also reaches one word further than the owner
                    // checked above.
                    if (!owners.contains(match.text(sentence, 2)))
                        continue;
                    const TextRange phraseRange = match.group(1);
                    if (!source.isUnquotedEvidence({offset + phraseRange.location, phraseRange.length}))
                        continue;
                    const QString phrase = match.text(sentence, 1);
                    QString confirmed = phrase;
                    // The owner's length is the insertion point: "nurses radio" with 6 gives
                    // "nurses’ radio".
                    confirmed.insert(match.group(2).length, QChar(0x2019));
                    // The range stays relative to the sentence, with the sentence's offset beside
                    // it; validatedEdit() adds the two when it works out where the edit must land.
                    if (collectReviewTargets)
                        targets.push_back({ReviewTarget::Kind::ownership, id, phraseRange, offset, phrase});
                    json::Json check = json::Json::object();
                    check["sentenceID"] = id;
                    check["sourcePhrase"] = json::toStd(phrase);
                    check["possessiveIfConfirmed"] = json::toStd(confirmed);
                    checks.push_back(check);
                }
                if (!checks.empty()) {
                    object["checkPluralOwnership"] = checks;
                    ownership.insert(id);
                }
            }
        }

        // Auxiliaries are listed only where this sentence or the one before it isn't wholly
        // unquoted. The second of two plain narrative sentences in a row gets none.
        if (!(previousUnquoted && unquoted)) {
            QStringList auxiliaries;
            for (const auto& match : catalogueAuxiliaryPattern().matches(sentence)) {
                const TextRange r = match.range();
                // In a sentence that mixes speech and narration, auxiliaries inside the quotation
                // are passed over.
                if (r.length <= 0 || !source.isUnquotedEvidence({offset + r.location, r.length}))
                    continue;
                const QString word = match.text(sentence);
                if (collectReviewTargets)
                    targets.push_back({ReviewTarget::Kind::agreement, id, r, offset, word});
                auxiliaries.append(word);
            }
            if (!auxiliaries.isEmpty()) {
                json::Json list = json::Json::array();
                for (const QString& word : auxiliaries)
                    list.push_back(json::toStd(word));
                object["inspectNarrativeAuxiliaries"] = list;
                // A tagged line is left out only when the next sentence is plain narration with an
                // auxiliary to inspect: “Stay,” Mara said. goes when The lamps was out. follows.
                // For the first sentence, id - 1 is -1, which the set never holds.
                if (unquoted && standalone.contains(id - 1))
                    omitted.insert(id - 1);
            }
        }
        objects.emplace_back(id, std::move(object));
        previousUnquoted = unquoted;
        cursor = at + sentence.size();
    }
    Contextual result;
    json::Json list = json::Json::array();
    // Omitted sentences leave a gap and the rest keep their numbers, so an ID in a reply still
    // indexes m_sentences.
    for (auto& [id, object] : objects)
        if (!omitted.contains(id))
            list.push_back(std::move(object));
    result.text = catalogueJson(list);
    result.omittedIDs = omitted;
    for (auto& t : targets)
        if (!omitted.contains(t.sentenceID))
            result.reviewTargets.push_back(std::move(t));
    // Counts only sentences that are still in the catalogue, and is set even when no review
    // targets were collected.
    for (int id : ownership)
        if (!omitted.contains(id))
            result.hasOwnershipTargets = true;
    return result;
}

// The order of the checks decides which failure is reported: too many entries, then a bad ID
// anywhere in the batch, then repeats. An empty batch passes.
std::optional<ProofreadingSentenceInput::BatchFailure>
ProofreadingSentenceInput::batchFailure(const std::vector<Entry>& entries, bool coalescingIdentical) const
{
    if (entries.size() > 8)
        return BatchFailure::excessEntries;
    for (const Entry& entry : entries)
        if (entry.sentence < 0 || entry.sentence >= m_sentences.size())
            return BatchFailure::invalidID;
    // Holds pointers into the caller's vector, valid because entries isn't changed during the
    // call.
    QHash<int, const Entry*> seen;
    for (const Entry& entry : entries) {
        const auto it = seen.constFind(entry.sentence);
        if (it == seen.constEnd()) {
            seen.insert(entry.sentence, &entry);
            continue;
        }
        if (!coalescingIdentical)
            return BatchFailure::duplicateID;
        // Repeats are compared with the first entry for that sentence. The reason isn't compared,
        // so two entries that differ only there count as identical.
        if ((*it)->replacement != entry.replacement)
            return BatchFailure::conflictingReplacement;
        if ((*it)->category != entry.category)
            return BatchFailure::conflictingCategory;
    }
    return std::nullopt;
}

// No value means the batch was refused; an empty list means it held no entries.
std::optional<std::vector<LocalProofreadingCandidate>>
ProofreadingSentenceInput::candidates(const std::vector<Entry>& entries, bool coalescingIdentical) const
{
    if (batchFailure(entries, coalescingIdentical))
        return std::nullopt;
    std::vector<LocalProofreadingCandidate> result;
    QSet<int> used;
    for (const Entry& entry : entries) {
        // Any repeat that gets this far has the same replacement and category as the first, so
        // only the first is used, along with its reason.
        if (used.contains(entry.sentence))
            continue;
        used.insert(entry.sentence);
        result.push_back({m_sentences.at(entry.sentence), entry.replacement, entry.category, entry.reason});
    }
    return result;
}

std::optional<LocalProofreadingCandidate> ProofreadingSentenceInput::candidate(int sentence, const QString& replacement,
                                                                               const QString& category,
                                                                               const QString& reason) const
{
    if (sentence < 0 || sentence >= m_sentences.size())
        return std::nullopt;
    // The replacement is passed on as given, even if it equals the sentence.
    return LocalProofreadingCandidate{m_sentences.at(sentence), replacement, category, reason};
}

// Applies the same limit and ID range as batchFailure(), and refuses any repeat. An empty list is
// accepted.
bool ProofreadingSentenceInput::acceptsIDs(const std::vector<int>& ids) const
{
    if (ids.size() > 8)
        return false;
    QSet<int> seen;
    for (int id : ids) {
        if (id < 0 || id >= m_sentences.size() || seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

} // namespace mirefell
