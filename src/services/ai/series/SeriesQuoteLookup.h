#pragma once
// Quote and event questions about a series ("Did Lee lift the bridge after the whistle?"),
// settled passage by passage: the on-device model answers into small declared structures, one
// request at a time, each in a session of its own, and fixed textual checks decide what its
// answers are worth. Passage numbers are the citation numbers of the evidence prompt.

#include "platform/TaskScope.h"
#include "services/ai/series/SeriesChatEvidence.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <set>
#include <vector>

namespace mirefell {

class GenerationSchema;

namespace SeriesQuoteLookup {

// The passages to cite, those that contradict the detail a yes/no question proposes (always
// also among `ids` when they come from the timing check), and whether some passage could not
// be judged because the model refused it or its guardrails stopped the request.
struct Selection {
    std::set<qint64> ids;
    std::set<qint64> counterevidenceIDs;
    bool hasUncheckedPassages = false;
    friend bool operator==(const Selection&, const Selection&) = default;
};

enum class TimingOrder { before, after, at, during };
QString rawValue(TimingOrder order);
inline constexpr TimingOrder allTimingOrders[] = {TimingOrder::before, TimingOrder::after, TimingOrder::at,
                                                  TimingOrder::during};

// A polite request in front of an open question ("could you tell me what ..."); the question
// word itself is not part of the match.
QString openRequestPattern();

// The declared reply structures.
GenerationSchema selectionSchema();
GenerationSchema counterevidenceSchema();
GenerationSchema timingPropositionSchema();
GenerationSchema actionAssertionSchema();
GenerationSchema openAnswerSchema();
GenerationSchema openVerificationSchema();
GenerationSchema occasionWordingSchema();

QString timingPropositionInstructions();
QString actionAssertionInstructions();
QString affirmingInstructions();
QString counterevidenceInstructions();

// English lemmas of the words, lower-cased, without "the", "a" and "an", joined by spaces.
QString normalizedWords(const QString& text);
// Whether the question proposes a fact to confirm (a yes/no question, "... is that right?").
bool checksProposedFact(const QString& question);
// The orders among before/after/at/during in which `text` places the normalised action and
// marker: a question must end a sentence with "action order marker", a passage may hold it
// either way round ("order marker action").
std::set<TimingOrder> matchingOrders(const QString& text, bool isQuestion, const QString& action, const QString& marker);
// Settles a yes/no question about the order of an action and a time marker from passages that
// state that order; nothing when the question is not one this check can settle.
QCoro::Task<std::optional<Selection>> explicitTimingEvidence(SeriesChatEvidence::Prompt prompt, QString question,
                                                             CancelToken cancel = {});
// The numbers of `ids` that name citations of the prompt; invented numbers are logged.
std::set<qint64> validIDs(const std::vector<qint64>& ids, const SeriesChatEvidence::Prompt& prompt);
// Passages that affirm the detail asked about, and passages that contradict it.
QCoro::Task<std::set<qint64>> selectAffirmingPassages(SeriesChatEvidence::Prompt prompt);
QCoro::Task<std::set<qint64>> selectCounterevidence(SeriesChatEvidence::Prompt prompt);

// The occasion a question names after "during" ("What did Lee do during roll call?"): its words
// trimmed of horizontal white space, and where they stand in the question, untrimmed.
struct NamedOccasion {
    QString label;
    qsizetype labelStart = 0;
    qsizetype labelLength = 0;
    friend bool operator==(const NamedOccasion&, const NamedOccasion&) = default;
};

// A model's answer to an open question about one passage, with the words it quotes for it.
struct QuoteOpenAnswer {
    QString answer;
    QString evidence;
    // The quoted words, trimmed, when they stand verbatim in the passage.
    std::optional<QString> exactEvidence(const QString& passage) const;
};

QString occasionDecisionInstructions();
QString occasionWordingInstructions();
QString openVerificationInstructions();
QString openAnswerInstructions();

std::optional<NamedOccasion> namedOccasion(const QString& question);
// Whether the passage names the occasion in the same words; `normalizedLabel` is already
// passed through normalizedWords.
bool occasionIsNamed(const QString& normalizedLabel, const QString& text);
// The passage's own words for the occasion when the model finds it described there in other
// words; nothing when it does not, or when the words it gives are not in the passage verbatim.
QCoro::Task<std::optional<QString>> matchingOccasion(QString label, QString passage);
// Whether the passage really gives the proposed answer.
QCoro::Task<bool> verifiesOpenAnswer(QuoteOpenAnswer answer, QString questionContext, QString excerpt);

// The passages that establish the answer: a question that proposes a fact is settled by the
// timing check or by the affirming and contradicting selections; any other question passage by
// passage, a refused passage counting as unchecked.
QCoro::Task<Selection> select(SeriesChatEvidence::Prompt prompt, QString question,
                              std::optional<QString> previousQuestion, CancelToken cancel = {});
QCoro::Task<Selection> selectOpenAnswers(SeriesChatEvidence::Prompt prompt, QString question,
                                         std::optional<QString> previousQuestion, CancelToken cancel = {});

} // namespace SeriesQuoteLookup

} // namespace mirefell
