#pragma once
// The passage a proofreading run looks at, one suggestion it makes and one model edit not yet
// placed in the passage. Every range is in UTF-16 units of the editor's whole text (the
// manuscript).
//
// A source is a snapshot: it keeps the whole manuscript (shared, never copied: QString shares its
// buffer), the document and the saved revision it came from, so a suggestion is applied only while
// the document is still exactly that text. The checks below are pure: they read only the source
// and fixed tables and may run on any thread; those that walk far take a CancelToken and stop
// with what they found.

#include "platform/JsonCoding.h"
#include "platform/TaskScope.h"
#include "platform/text/AttributedString.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class NarrativeProofreadingRules;
class SpellChecker;

struct LocalProofreadingSuggestion {
    TextRange range;
    QString original;
    QString replacement;
    QString category;
    QString reason;

    bool operator==(const LocalProofreadingSuggestion&) const = default;

    // "range" is [location, length]; all five keys are required.
    static LocalProofreadingSuggestion fromJson(const json::Json& j);
    json::OrderedJson toJson() const;
};

// An edit the model proposed before it is placed in the text: the quoted span (or the whole
// catalogue sentence) and its replacement, the category as the model wrote it, and the reason.
struct LocalProofreadingCandidate {
    QString original;
    QString replacement;
    QString category;
    QString reason;
    bool operator==(const LocalProofreadingCandidate&) const = default;
};

// A half-open span of UTF-16 offsets.
struct TextSpan {
    int lower = 0;
    int upper = 0;
    bool isEmpty() const { return upper <= lower; }
    bool overlaps(const TextSpan& other) const
    {
        return !isEmpty() && !other.isEmpty() && lower < other.upper && other.lower < upper;
    }
    bool operator==(const TextSpan&) const = default;
};

// A passage of single-quoted speech and the closing mark still expected when it runs on unclosed.
struct QuotedVoice {
    TextSpan span;
    std::optional<QChar> continuation;
    bool operator==(const QuotedVoice&) const = default;
};

struct TaggedDialogueComma {
    QString anchor;
    int location = 0;
};

class LocalProofreadingSource {
public:
    static const QString changedMessage;
    static const QString quotedSpeechPlaceholder; // "[QUOTE]"
    static const QString& dialogueTagPattern();

    // No source for an empty or all-white selection, one past the end of the text or one that
    // cuts a surrogate pair. No chapter ranges given: the whole manuscript is one chapter.
    static std::optional<LocalProofreadingSource> make(const QString& documentID, const QDateTime& revision,
                                                       const QString& manuscript, TextRange range,
                                                       std::optional<std::vector<TextRange>> chapterRanges = std::nullopt);

    const QString& id() const { return m_id; }
    TextRange range() const { return m_range; }
    const QString& text() const { return m_text; }
    const std::vector<TextRange>& chapterRanges() const { return m_chapterRanges; }

    bool matches(const QString& documentID, const QDateTime& revision, const QString& manuscript) const;
    bool matchesManuscript(const QString& manuscript) const;

    // --- rule checks (suggestions in manuscript positions, ordered by location) -------------
    // `checker` defaults to the application's spell checker.
    std::vector<LocalProofreadingSuggestion> spellingSuggestions(const QSet<QString>& learnedWords,
                                                                 const CancelToken& cancel = {},
                                                                 const SpellChecker* checker = nullptr) const;
    std::vector<LocalProofreadingSuggestion> dialoguePunctuationSuggestions() const;
    std::vector<LocalProofreadingSuggestion> singularOneAgreementSuggestions(const CancelToken& cancel = {}) const;
    std::vector<LocalProofreadingSuggestion> repeatedArticleSuggestions(const CancelToken& cancel = {}) const;
    // Protected spans in manuscript positions; none: the dialogue spans of the selection.
    std::vector<LocalProofreadingSuggestion>
    narrativeMechanicsSuggestions(const std::optional<std::vector<TextSpan>>& protecting = std::nullopt,
                                  const CancelToken& cancel = {}) const;

    // --- guards: true means the suggestion may stand ----------------------------------------
    bool preservesPluralRelativeAgreement(const LocalProofreadingSuggestion& suggestion) const;
    bool preservesSubjunctiveAgreement(const LocalProofreadingSuggestion& suggestion) const;
    bool preservesSingleQuotedVoice(const LocalProofreadingSuggestion& suggestion) const;
    bool preservesDialogueGrammar(const LocalProofreadingSuggestion& suggestion, const std::vector<TextSpan>& spans) const;
    // A range of `text` that lies in narration, outside every quotation.
    bool isUnquotedEvidence(TextRange range) const;

    // --- speech ------------------------------------------------------------------------------
    std::vector<TextSpan> dialogueSpansForSelection(const CancelToken& cancel = {}) const;
    std::optional<QString> maskingQuotedSpeech() const;

    static std::vector<TextSpan> quotedSpans(const QString& text);
    static std::optional<QuotedVoice> singleQuotedVoice(const QString& text, std::optional<QChar> continuing);
    static TextSpan changedRange(const LocalProofreadingCandidate& candidate, int location);
    static std::vector<TaggedDialogueComma> taggedDialogueCommas(const QString& text);
    static bool rewritesDialogue(const LocalProofreadingCandidate& candidate, int location,
                                 const std::vector<TextSpan>& spans);

    // --- the model's edits ---------------------------------------------------------------------
    // Places quoted edits in the passage (manuscript ranges, sorted, overlapping pairs dropped).
    // Extended coverage re-anchors apostrophe styles, settles repeated spans by word boundaries
    // and lets its/it's, there/their and apostrophe-only punctuation through.
    std::vector<LocalProofreadingSuggestion> resolve(const std::vector<LocalProofreadingCandidate>& candidates,
                                                     bool extendedCoverage) const;
    // Edits made on the masked passage: only spans that lie between two placeholders.
    std::vector<LocalProofreadingSuggestion>
    resolvingMaskedCandidates(const std::vector<LocalProofreadingCandidate>& candidates, const QString& masked) const;
    // The placed model suggestions that the passage's own words support, in order. `checker`
    // defaults to the application's spell checker.
    std::vector<LocalProofreadingSuggestion>
    evidenceCheckedModelSuggestions(const std::vector<LocalProofreadingSuggestion>& suggestions, bool extendedCoverage,
                                    bool articleAttachmentChecks, bool ownershipEvidenceChecks,
                                    bool protectPluralSubjects, const SpellChecker* checker = nullptr) const;
    // The same suggestion narrowed to the whole words it changes.
    LocalProofreadingSuggestion minimizingAnchoredSuggestion(const LocalProofreadingSuggestion& suggestion) const;
    // Every native suggestion and each model one that none of them excludes, sorted by location
    // (natives first on a tie).
    static std::vector<LocalProofreadingSuggestion>
    mergingNativeSuggestions(const std::vector<LocalProofreadingSuggestion>& native,
                             const std::vector<LocalProofreadingSuggestion>& model);

private:
    friend class NarrativeProofreadingRules;

    std::optional<LocalProofreadingCandidate> anchoredCoverageCandidate(const LocalProofreadingCandidate& candidate) const;
    std::optional<LocalProofreadingSuggestion> resolveOne(const LocalProofreadingCandidate& candidate, bool extended,
                                                          const std::vector<TextSpan>& spans,
                                                          const std::vector<TaggedDialogueComma>& commas) const;

    LocalProofreadingSource() = default;

    QString m_id;
    TextRange m_range;
    QString m_text;
    std::vector<TextRange> m_chapterRanges;
    QString m_documentID;
    QDateTime m_revision;
    QString m_manuscript;
};

// Sorts by location, keeping the order of equal locations.
void sortSuggestionsByLocation(std::vector<LocalProofreadingSuggestion>& suggestions);

} // namespace mirefell
