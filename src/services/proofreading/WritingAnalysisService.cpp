/*
 * Computes statistics, collects spelling and grammar issues and publishes a scored result on the
 * GUI thread, with the heavy work on a small thread pool. analyze checks a short text whole, or
 * the first stretch of a long one, and publishes; continueAnalysis then checks the rest, appends
 * its issues and publishes again. A new analyze raises m_generation and sets the older run's
 * cancel flag, and a run compares its generation with the newest before it reports progress or
 * publishes. The issue navigation reads the last published result through one shared index.
 */
#include "services/proofreading/WritingAnalysisService.h"

#include "platform/Check.h"
#include "platform/Settings.h"
#include "platform/preferences/ProofreadingPreferences.h"
#include "platform/spelling/GrammarChecker.h"
#include "services/proofreading/RuleGrammarChecker.h"
#include "platform/spelling/SpellChecker.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// The spelling pass hands the checker the text in pieces of this many code units, and looks
// for cancellation between pieces and between guesses.
constexpr int spellingSlice = 16384;

// Suspends the calling coroutine without blocking its thread. The timer lives in the coroutine
// frame and needs a running event loop to fire.
QCoro::Task<void> pause(int milliseconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(milliseconds);
    co_await timer;
}

bool isWordUnit(QChar c)
{
    return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark() || c == u'\'');
}

// True when `index` does not fall inside a character made of several code units (a surrogate
// pair, a letter with combining marks, an emoji sequence).
bool isAnalysisCharacterBoundary(const QString& text, int index)
{
    // Both ends of the text count as boundaries; an index outside it does not.
    if (index <= 0 || index >= text.size())
        return index == 0 || index == text.size();
    // Grapheme clusters are short: a window around the index decides.
    const int from = std::max(0, index - 32);
    const int to = std::min(int(text.size()), index + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    // The finder sees only the window, so the position is relative to it: index 100 gives a window
    // from 68 and position 32.
    finder.setPosition(index - from);
    return finder.isAtBoundary();
}

// Runs on a pool thread. Issue positions are moved by `offsetAdjustment`, so a word at 120 in a
// remainder that begins at 40000 is reported at 40120. A cancelled pass returns the issues found
// so far.
std::vector<WritingIssue> runSpellingPass(const SpellChecker& checker, const QString& text, int maxCount,
                                          qint64 offsetAdjustment, const std::atomic_bool& cancel)
{
    std::vector<WritingIssue> issues;
    const QString description =
        QCoreApplication::translate("WritingAnalysisService", "Possible spelling error");
    const int length = int(text.size());
    int offset = 0;
    while (offset < length && int(issues.size()) < maxCount && !cancel.load()) {
        // A text of 40000 units is checked as 0 to 16384, 16384 to 32768 and 32768 to 40000. Each
        // call gets the whole text plus a range, and asks only for as many words as still fit
        // under `maxCount`.
        const int sliceEnd = std::min(length, offset + spellingSlice);
        // A word counts as misspelled only when every spelling language rejects it, as under
        // the editor's underline.
        const auto found = checker.misspelledRangesInSpellingLanguages(text, TextRange{offset, sliceEnd - offset},
                                                                       WritingAnalysisService::spellDocumentTag,
                                                                       maxCount - int(issues.size()));
        for (const TextRange& range : found) {
            if (cancel.load())
                break;
            // The range is grown within the whole text, not within the slice, so a word cut by a
            // slice edge gets its full spelling before guesses are looked up.
            const TextRange word = WritingAnalysisService::findActualWordRange(text, range);
            const QString spelling = text.mid(word.location, word.length);
            const QStringList guesses = checker.spellingGuesses(spelling).mid(0, 5);
            issues.emplace_back(WritingIssue::IssueType::spelling,
                                WritingIssue::Range{word.location + offsetAdjustment, word.length}, spelling,
                                guesses, description);
        }
        offset = sliceEnd;
    }
    return issues;
}

std::vector<WritingIssue> runGrammarPass(const GrammarChecker& checker, const QString& text, int maxCount,
                                         qint64 offsetAdjustment, const QString& language,
                                         const std::atomic_bool& cancel)
{
    std::vector<WritingIssue> issues;
    const int length = int(text.size());
    if (length == 0 || maxCount <= 0)
        return issues;
    int offset = 0;
    while (!cancel.load()) {
        // Each answer covers one sentence, and the next question starts at that sentence's end.
        // This makes the pass one call per sentence with findings, plus a last one that finds
        // nothing.
        const GrammarFinding finding = checker.checkGrammar(text, offset, language);
        if (!finding.found())
            break;
        for (const GrammarDetail& detail : finding.details) {
            // Leaves only the inner loop; the count is tested again below to end the pass.
            if (int(issues.size()) >= maxCount)
                break;
            // A detail without a range of its own stands for the whole sentence.
            const TextRange range = detail.range.value_or(finding.sentenceRange);
            // Findings that start or end inside a word, or are too short to mean anything.
            if (range.length < 2 || range.location < 0 || range.end() > length)
                continue;
            // Keeps an issue from splitting a surrogate pair or parting a letter from its
            // combining mark.
            if (!isAnalysisCharacterBoundary(text, range.location) || !isAnalysisCharacterBoundary(text, range.end()))
                continue;
            // A range that covers only "cat" in "concat" is dropped here. Only letters count as
            // neighbours, so a digit or an apostrophe next to the range does not reject it.
            if (range.location > 0 && text.at(range.location - 1).isLetter())
                continue;
            if (range.end() < length && text.at(range.end()).isLetter())
                continue;
            const QString word = text.mid(range.location, range.length);
            if (word.trimmed().isEmpty())
                continue;
            QStringList suggestions;
            if (detail.corrections)
                suggestions = detail.corrections->mid(0, 5);
            issues.emplace_back(WritingIssue::IssueType::grammar,
                                WritingIssue::Range{range.location + offsetAdjustment, range.length}, word,
                                suggestions, detail.userDescription);
        }
        // A checker that answers an empty sentence must not hold the pass in place.
        offset = std::max(offset + 1, finding.sentenceRange.end());
        if (offset >= length || int(issues.size()) >= maxCount)
            break;
    }
    return issues;
}

// Both values come from the whole text and are computed together on the pool. `checkedLength`
// equals the text's length when no continuation is needed.
struct FirstStagePlan {
    WritingStatistics stats;
    int checkedLength = 0;
};

// A limited pass keeps the first `maxCount` issues of an AI check, moved to where the checked
// stretch stands in the whole text.
std::vector<WritingIssue> firstIssuesShifted(const std::vector<WritingIssue>& issues, int maxCount,
                                             qint64 offsetAdjustment)
{
    // The AI check takes no limit or offset, so both are applied to its answer here. The order of
    // the issues is kept.
    std::vector<WritingIssue> shifted;
    for (const WritingIssue& issue : issues) {
        if (int(shifted.size()) >= maxCount)
            break;
        shifted.emplace_back(issue.type,
                             WritingIssue::Range{issue.range.location + offsetAdjustment, issue.range.length},
                             issue.word, issue.suggestions, issue.description, issue.context);
    }
    return shifted;
}

} // namespace

WritingAnalysisService& WritingAnalysisService::shared()
{
    // Allocated once and not deleted, so the destructor, which waits for the pool, does not run
    // for this instance at program exit.
    static auto* service =
        new WritingAnalysisService(SpellChecker::shared(), RuleGrammarChecker::shared(), Settings::standard());
    return *service;
}

// The checkers and settings are held by reference and used from pool threads, so they must outlive
// the service.
WritingAnalysisService::WritingAnalysisService(SpellChecker& spellChecker, GrammarChecker& grammarChecker,
                                               Settings& settings, QObject* parent)
    : QObject(parent)
    , m_spellChecker(spellChecker)
    , m_grammarChecker(grammarChecker)
    , m_settings(settings)
    , m_pool(new QThreadPool(this))
{
    // One analysis and the tail of a cancelled one may overlap for a moment.
    m_pool->setMaxThreadCount(2);
}

WritingAnalysisService::~WritingAnalysisService()
{
    // The flag lets a running pass stop at its next test; without it the wait below could last for
    // a whole long text.
    if (m_cancel)
        m_cancel->store(true);
    m_pool->waitForDone();
}

void WritingAnalysisService::setContinuationPauses(int spellingMilliseconds, int grammarMilliseconds)
{
    // Each value is read when its pause begins, so a change also applies to a continuation that
    // has not reached that pause yet.
    m_spellingPause = spellingMilliseconds;
    m_grammarPause = grammarMilliseconds;
}

bool WritingAnalysisService::aiSwitch(const Preference<bool>& preference) const
{
    // A switch never set is off here, whatever the panel shows for it.
    return preference.valueOr(m_settings, false);
}

void WritingAnalysisService::setProgress(double progress)
{
    // Equal values send no signal. The new value is stored before the signal goes out, so a slot
    // that reads it back sees the new state.
    if (m_analysisProgress == progress)
        return;
    m_analysisProgress = progress;
    emit analysisProgressChanged(progress);
}

void WritingAnalysisService::setContinuing(bool continuing)
{
    if (m_isContinuingAnalysis == continuing)
        return;
    m_isContinuingAnalysis = continuing;
    emit isContinuingAnalysisChanged(continuing);
}

void WritingAnalysisService::setCurrentIssueIndex(int index)
{
    if (m_currentIssueIndex == index)
        return;
    m_currentIssueIndex = index;
    emit currentIssueIndexChanged(index);
}

// A fresh analysis resets the index; a continuation or an outside update keeps it, so the author's
// place in the list is not thrown back to the start. lastAnalysisChanged goes out before the
// reset, so its slots may still see the old index.
void WritingAnalysisService::publish(WritingAnalysisResult result, bool resetIndex)
{
    MIREFELL_CHECK_GUI_THREAD();
    m_lastAnalysis = std::move(result);
    emit lastAnalysisChanged();
    if (resetIndex)
        setCurrentIssueIndex(0);
}

// What an AI pass gives: its findings (a limited pass keeps the first ones, moved into place), or
// an empty list when the check failed or newer typing overtook it. A failed check is reported by
// the AI check's own service, which the panel shows; the system checker does not stand in for it.
static QCoro::Task<std::vector<WritingIssue>> aiPassFindings(QCoro::Task<std::optional<std::vector<WritingIssue>>> check,
                                                             int maxCount, qint64 offsetAdjustment, bool limited)
{
    const std::optional<std::vector<WritingIssue>> ai = co_await std::move(check);
    if (!ai)
        co_return std::vector<WritingIssue>();
    // An unlimited pass returns the list as it came, without applying `maxCount` or
    // `offsetAdjustment`; its text must therefore begin at position 0 of the document.
    co_return limited ? firstIssuesShifted(*ai, maxCount, offsetAdjustment) : *ai;
}

QCoro::Task<std::vector<WritingIssue>> WritingAnalysisService::spellingPass(QString text, int maxCount,
                                                                            qint64 offsetAdjustment,
                                                                            CancelFlag cancel, bool limited)
{
    // The AI check runs only when the switch is on and a check function is installed; otherwise
    // the local checker does the work. The function gets no cancel flag, which is why analyze also
    // calls m_aiAbort.
    if (aiSwitch(ProofreadingPreferences::useAISpelling) && m_aiSpelling) {
        auto findings = aiPassFindings(m_aiSpelling(text), maxCount, offsetAdjustment, limited);
        co_return co_await std::move(findings);
    }
    const SpellChecker* checker = &m_spellChecker;
    // The lambda captures no `this`. Its copy of the shared flag keeps the flag alive after a
    // newer analysis has replaced m_cancel.
    auto work = QtConcurrent::run(m_pool, [checker, text, maxCount, offsetAdjustment, cancel] {
        return runSpellingPass(*checker, text, maxCount, offsetAdjustment, *cancel);
    });
    co_return co_await work;
}

QCoro::Task<std::vector<WritingIssue>> WritingAnalysisService::grammarPass(QString text, int maxCount,
                                                                           qint64 offsetAdjustment,
                                                                           CancelFlag cancel, bool limited)
{
    if (aiSwitch(ProofreadingPreferences::useAIGrammar) && m_aiGrammar) {
        auto findings = aiPassFindings(m_aiGrammar(text), maxCount, offsetAdjustment, limited);
        co_return co_await std::move(findings);
    }
    const GrammarChecker* checker = &m_grammarChecker;
    // Read before the work moves to the pool, so the whole pass uses one language even if the
    // setting changes meanwhile.
    const QString language = m_spellChecker.language();
    auto work = QtConcurrent::run(m_pool, [checker, text, maxCount, offsetAdjustment, language, cancel] {
        return runGrammarPass(*checker, text, maxCount, offsetAdjustment, language, *cancel);
    });
    co_return co_await work;
}

// The part up to the first co_await runs during the call itself, so the older run is already told
// to stop when the caller gets the task back.
QCoro::Task<WritingAnalysisResult> WritingAnalysisService::analyze(QString text)
{
    // The generations are counted on one thread: only then does the newest one alone publish.
    MIREFELL_CHECK_GUI_THREAD();
    // The service can be destroyed while this coroutine is suspended, so `self` is tested after
    // each await before a member is touched.
    QPointer<WritingAnalysisService> self(this);
    const quint64 generation = ++m_generation;
    // Whatever runs for an older draft (its first stage or its continuation) stops now.
    if (m_cancel)
        m_cancel->store(true);
    if (m_aiAbort)
        m_aiAbort();
    CancelFlag cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    // Overlapping runs are counted, so isAnalyzingChanged reports true when the first begins and
    // false when the last ends, not once per run.
    if (++m_runningAnalyses == 1)
        emit isAnalyzingChanged(true);
    setProgress(0);
    setContinuing(false);

    WritingAnalysisResult result;
    if (m_generation == generation)
        setProgress(0.1);
    auto planning = QtConcurrent::run(m_pool, [text] {
        FirstStagePlan p;
        p.stats = calculateStatistics(text);
        p.checkedLength = firstStageLength(text, sizeDecisionWordCount(text));
        return p;
    });
    const FirstStagePlan plan = co_await planning;
    result.documentStats = plan.stats;
    result.isPartialAnalysis = plan.checkedLength < text.size();
    // With the service gone, the caller still gets the statistics and a score without issues;
    // editorScore needs no instance.
    if (!self) {
        result.editorScore = editorScore(0, 0, plan.stats);
        co_return result;
    }
    const QString checked = result.isPartialAnalysis ? text.left(plan.checkedLength) : text;

    // An overtaken run is not left early. It goes on to the end and returns to its own caller, but
    // its passes stop at the cancel flag, so its issue lists may be incomplete.
    if (m_generation == generation)
        setProgress(0.3);
    auto spelling = spellingPass(checked, maxIssues, 0, cancel, false);
    result.spellingIssues = co_await std::move(spelling);
    if (!self) {
        result.editorScore = editorScore(qint64(result.spellingIssues.size()), 0, plan.stats);
        co_return result;
    }
    if (m_generation == generation)
        setProgress(0.6);
    auto grammar = grammarPass(checked, maxIssues, 0, cancel, false);
    result.grammarIssues = co_await std::move(grammar);
    result.editorScore = editorScore(qint64(result.spellingIssues.size()), qint64(result.grammarIssues.size()),
                                     plan.stats);
    result.analyzedAt = QDateTime::currentDateTimeUtc();
    if (!self)
        co_return result;

    if (m_generation == generation) {
        setProgress(0.9);
        publish(result, true);
        if (result.isPartialAnalysis) {
            // The task is not awaited: the continuation runs on by itself while this call returns
            // the first stage's result, still marked partial. Progress stays below 1 until the
            // continuation ends.
            continueAnalysis(text, plan.checkedLength, result.spellingIssues, result.grammarIssues, plan.stats,
                             generation, cancel);
        } else {
            setProgress(1);
        }
    }
    // Overtaken runs must count down too, or the service would stay in the analyzing state.
    if (--m_runningAnalyses == 0)
        emit isAnalyzingChanged(false);
    co_return result;
}

QCoro::Task<void> WritingAnalysisService::continueAnalysis(QString fullText, int offsetAdjustment,
                                                           std::vector<WritingIssue> existingSpelling,
                                                           std::vector<WritingIssue> existingGrammar,
                                                           WritingStatistics stats, quint64 generation,
                                                           CancelFlag cancel)
{
    // Every coroutine call below is made in a statement of its own and then awaited: g++ 12
    // destroys the by-value arguments of a coroutine called inside a co_await expression twice.
    QPointer<WritingAnalysisService> self(this);
    if (offsetAdjustment >= fullText.size())
        co_return;
    // Set before the first pause, so the panel can show the continuation while it is still waiting
    // to begin.
    setContinuing(true);
    const QString remaining = fullText.mid(offsetAdjustment);
    std::vector<WritingIssue> newSpelling;
    std::vector<WritingIssue> newGrammar;
    bool completed = false;
    // The loop runs once. It gives every `break` one common exit, so the closing state below is
    // handled in one place.
    do {
        // When the first stage has already filled the limit, both the pause and the pass are
        // skipped. Otherwise the pass may add only what is left of the limit.
        if (int(existingSpelling.size()) < maxIssues) {
            auto waiting = pause(m_spellingPause);
            co_await std::move(waiting);
            if (!self || cancel->load() || m_generation != generation)
                break;
            setProgress(0.92);
            auto spelling = spellingPass(remaining, maxIssues - int(existingSpelling.size()), offsetAdjustment,
                                         cancel, true);
            newSpelling = co_await std::move(spelling);
        }
        // The spelling pass may have been suspended for long, so the run is tested again before
        // grammar work starts on an outdated text.
        if (!self || cancel->load() || m_generation != generation)
            break;
        if (int(existingGrammar.size()) < maxIssues) {
            auto waiting = pause(m_grammarPause);
            co_await std::move(waiting);
            if (!self || cancel->load() || m_generation != generation)
                break;
            setProgress(0.95);
            auto grammar = grammarPass(remaining, maxIssues - int(existingGrammar.size()), offsetAdjustment,
                                       cancel, true);
            newGrammar = co_await std::move(grammar);
            if (!self || cancel->load() || m_generation != generation)
                break;
        }
        // Reached only when no test failed. A run that was stopped publishes nothing, and its new
        // issues are dropped.
        completed = true;
    } while (false);
    if (!self)
        co_return;
    if (completed) {
        // First-stage issues go in front of the new ones within each kind. The statistics already
        // cover the whole text, so the score sets all issues against all words.
        WritingAnalysisResult result;
        result.spellingIssues = std::move(existingSpelling);
        result.spellingIssues.insert(result.spellingIssues.end(), newSpelling.begin(), newSpelling.end());
        result.grammarIssues = std::move(existingGrammar);
        result.grammarIssues.insert(result.grammarIssues.end(), newGrammar.begin(), newGrammar.end());
        result.documentStats = stats;
        result.editorScore =
            editorScore(qint64(result.spellingIssues.size()), qint64(result.grammarIssues.size()), stats);
        result.analyzedAt = QDateTime::currentDateTimeUtc();
        result.isPartialAnalysis = false;
        publish(std::move(result), false);
    }
    // A continuation overtaken by a newer analysis leaves that analysis's state alone.
    if (m_generation == generation) {
        setContinuing(false);
        setProgress(1);
    }
}

void WritingAnalysisService::updateLastAnalysis(WritingAnalysisResult result)
{
    publish(std::move(result), false);
}

void WritingAnalysisService::clearAnalysis()
{
    // Running work is not cancelled here, so an analysis still under way can publish its result
    // afterwards.
    m_lastAnalysis.reset();
    emit lastAnalysisChanged();
    setCurrentIssueIndex(0);
}

std::optional<WritingIssue> WritingAnalysisService::nextIssue()
{
    if (!m_lastAnalysis)
        return std::nullopt;
    const auto all = m_lastAnalysis->allIssues();
    if (all.empty())
        return std::nullopt;
    // Wraps at the end: with three issues the index goes 0, 1, 2, 0. The modulo also brings an
    // index left over from a longer list back into range.
    const int index = (m_currentIssueIndex + 1) % int(all.size());
    setCurrentIssueIndex(index);
    return all[size_t(index)];
}

std::optional<WritingIssue> WritingAnalysisService::previousIssue()
{
    if (!m_lastAnalysis)
        return std::nullopt;
    const auto all = m_lastAnalysis->allIssues();
    if (all.empty())
        return std::nullopt;
    // From the first issue this goes to the last one.
    const int index = m_currentIssueIndex <= 0 ? int(all.size()) - 1 : m_currentIssueIndex - 1;
    setCurrentIssueIndex(index);
    // The list may have become shorter since the index was set: with index 9 and four issues the
    // step gives 8, and the last issue is returned.
    return all[size_t(std::min(index, int(all.size()) - 1))];
}

std::optional<WritingIssue> WritingAnalysisService::issue(int index)
{
    if (!m_lastAnalysis)
        return std::nullopt;
    const auto all = m_lastAnalysis->allIssues();
    // A refused index leaves the current issue unchanged.
    if (index < 0 || index >= int(all.size()))
        return std::nullopt;
    setCurrentIssueIndex(index);
    return all[size_t(index)];
}

std::optional<WritingIssue> WritingAnalysisService::currentIssue() const
{
    if (!m_lastAnalysis)
        return std::nullopt;
    const auto all = m_lastAnalysis->allIssues();
    // An index left over from a longer list gives no issue here and is not corrected, since
    // reading does not move the position.
    if (m_currentIssueIndex < 0 || m_currentIssueIndex >= int(all.size()))
        return std::nullopt;
    return all[size_t(m_currentIssueIndex)];
}

void WritingAnalysisService::learnWord(const QString& word)
{
    m_spellChecker.learnWord(word);
}

void WritingAnalysisService::unlearnWord(const QString& word)
{
    m_spellChecker.unlearnWord(word);
}

void WritingAnalysisService::ignoreWord(const QString& word)
{
    // Uses the same document tag as the spelling pass. Issues already published stay in the last
    // result until it is replaced.
    m_spellChecker.ignoreWord(word, spellDocumentTag);
}

bool WritingAnalysisService::hasLearnedWord(const QString& word) const
{
    return m_spellChecker.hasLearnedWord(word);
}

bool WritingAnalysisService::isAuthorsWord(const QString& word) const
{
    return m_spellChecker.isLearnedOrIgnored(word, spellDocumentTag);
}

// --- computations --------------------------------------------------------------------------

namespace {

qint64 graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    // toNextBoundary returns -1 after the end of the text, so the calls before that equal the
    // clusters: "e" followed by a combining accent counts as one.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isTrimmedSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool hasContentBesidesSpacesAndTabs(QStringView piece)
{
    return std::any_of(piece.begin(), piece.end(), [](QChar c) { return !isTrimmedSpaceOrTab(c); });
}

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

} // namespace

// Counts runs of vowels and expects lower case, which calculateStatistics provides. "queue" is one
// run and gives 1.
int WritingAnalysisService::countSyllablesInWord(QStringView word)
{
    const auto isVowel = [](char32_t c) {
        return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u' || c == U'y';
    };
    int count = 0;
    bool previousVowel = false;
    for (char32_t c : word.toUcs4()) {
        const bool vowel = isVowel(c);
        if (vowel && !previousVowel)
            ++count;
        previousVowel = vowel;
    }
    // A final "e" is taken as silent when another vowel run exists: "make" has two runs and gives
    // 1, while "the" keeps its only one.
    if (word.endsWith(u'e') && count > 1)
        --count;
    return std::max(count, 1);
}

WritingStatistics WritingAnalysisService::calculateStatistics(const QString& text)
{
    WritingStatistics stats;
    stats.characterCount = graphemeCount(text);
    QString withoutSpaces = text;
    // Only the space character is removed. Tabs, line breaks and punctuation still count, also in
    // the average word length derived from this.
    withoutSpaces.remove(u' ');
    stats.characterCountNoSpaces = graphemeCount(withoutSpaces);

    qint64 words = 0;
    qint64 syllables = 0;
    const int length = int(text.size());
    // Words are stretches between white space of any kind, so "well-known" is one word.
    for (int i = 0; i < length;) {
        while (i < length && text.at(i).isSpace())
            ++i;
        const int start = i;
        while (i < length && !text.at(i).isSpace())
            ++i;
        if (i > start) {
            ++words;
            syllables += countSyllablesInWord(QStringView(text).mid(start, i - start).toString().toLower());
        }
    }
    stats.wordCount = words;

    qint64 sentences = 0;
    // Runs one step past the last unit so that text without a closing mark is counted too.
    // "Wait... what?" gives the pieces "Wait", two empty ones, " what" and a last empty one, which
    // makes 2 sentences.
    for (int i = 0, start = 0; i <= length; ++i) {
        if (i == length || isSentenceEnd(text.at(i))) {
            if (hasContentBesidesSpacesAndTabs(QStringView(text).mid(start, i - start)))
                ++sentences;
            start = i + 1;
        }
    }
    // At least 1, because the averages below divide by it.
    stats.sentenceCount = std::max<qint64>(sentences, 1);

    // Paragraphs are the pieces between blank lines ("\n\n"); one line feed stays inside a paragraph.
    qint64 paragraphs = 0;
    for (qsizetype start = 0; start <= length;) {
        qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
        if (end < 0)
            end = length;
        if (hasContentBesidesSpacesAndTabs(QStringView(text).mid(start, end - start)))
            ++paragraphs;
        // Steps over both line feeds. After the last piece, where `end` is the text's length, this
        // also carries `start` past the loop's limit.
        start = end + 2;
    }
    stats.paragraphCount = std::max<qint64>(paragraphs, 1);

    // Without words the ratios would divide by zero, so fixed values stand in, with the text rated
    // as easiest to read.
    if (words == 0) {
        stats.averageWordLength = 0;
        stats.averageSentenceLength = 0;
        stats.fleschReadingEase = 100;
        stats.fleschKincaidGrade = 0;
    } else {
        const double w = double(words);
        const double s = double(stats.sentenceCount);
        const double y = double(syllables);
        stats.averageWordLength = double(stats.characterCountNoSpaces) / w;
        stats.averageSentenceLength = w / s;
        // Flesch reading ease, held to 0 to 100. With 100 words, 5 sentences and 150 syllables,
        // w/s is 20 and y/w is 1.5, which gives about 59.6 here and a grade of about 9.9 below.
        stats.fleschReadingEase = std::clamp(206.835 - 1.015 * (w / s) - 84.6 * (y / w), 0.0, 100.0);
        stats.fleschKincaidGrade = std::max(0.0, 0.39 * (w / s) + 11.8 * (y / w) - 15.59);
    }
    // Whole-number division rounds down, with 1 as the least: 399 words give 1 minute of reading,
    // 2 of speaking and 1 page.
    stats.readingTimeMinutes = words < 200 ? 1 : words / 200;
    stats.speakingTimeMinutes = words < 150 ? 1 : words / 150;
    stats.pageEstimate = words < 250 ? 1 : words / 250;
    return stats;
}

qint64 WritingAnalysisService::editorScore(qint64 spellingCount, qint64 grammarCount, const WritingStatistics& stats)
{
    if (stats.wordCount < 1)
        return 100;
    // Issues are weighed per word, so a long text is not punished for its length. In 1000 words, 5
    // spelling and 10 grammar issues cost 5 and 8 points, leaving 87 at a middling reading ease.
    const double spellingRate = double(spellingCount) / double(stats.wordCount) * 1000;
    const double grammarRate = double(grammarCount) / double(stats.wordCount) * 800;
    // The caps limit the loss to 30 and 20 points. With at most 10 more for readability, the score
    // of a text with words does not fall below 40.
    double score = 100 - std::min(spellingRate, 30.0) - std::min(grammarRate, 20.0);
    if (stats.fleschReadingEase < 30)
        score -= 10;
    else if (stats.fleschReadingEase > 90)
        score -= 5;
    return std::clamp<qint64>(qint64(std::trunc(score)), 0, 100);
}

qint64 WritingAnalysisService::sizeDecisionWordCount(const QString& text)
{
    // Only the space character separates: a line break or a tab joins the pieces either side
    // of it into one.
    qint64 words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = c == u' ';
        // Counts a word at its first unit, so several spaces in a row add nothing. "one\ntwo
        // three" gives 2 here, while the statistics count 3.
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

int WritingAnalysisService::firstStageLength(const QString& text, qint64 words)
{
    qint64 characters = 0;
    // The longer text gets the shorter first stage, so its first result does not come later still.
    // Exactly 20000 words still take 50000 characters, and exactly 12000 are checked whole.
    if (words > 20000)
        characters = 40000;
    else if (words > 12000)
        characters = 50000;
    else
        return int(text.size());
    if (characters >= text.size())
        return int(text.size()); // no grapheme cluster is shorter than one code unit
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    // The limit counts grapheme clusters while the result is in code units, so the position is
    // found by walking boundaries. Running out of boundaries means the text is shorter than the
    // limit and is checked whole.
    for (qint64 i = 0; i < characters; ++i) {
        position = finder.toNextBoundary();
        if (position < 0)
            return int(text.size());
    }
    // The first stage and its continuation are checked as two texts: a cut inside a word would
    // report both halves as misspellings. Back up to the white space before the word, unless the
    // stage would then hold no word at all.
    qsizetype cut = position;
    // In "the cat" with the position at 6, inside "cat", the cut moves back to 4: the first stage
    // gets "the " and the continuation "cat". A position already next to white space stays.
    while (cut > 0 && !text.at(cut - 1).isSpace() && !text.at(cut).isSpace())
        --cut;
    return int(cut > 0 ? cut : position);
}

TextRange WritingAnalysisService::findActualWordRange(const QString& text, TextRange range)
{
    const int length = int(text.size());
    // A range that starts at or past the end has no word to grow into and is returned unchanged.
    if (range.location >= length)
        return range;
    int start = std::max(0, range.location);
    while (start > 0 && isWordUnit(text.at(start - 1)))
        --start;
    // The end is held to the text before it grows. In "a recieve b" the range {4, 3} becomes {2,
    // 7}, the whole word "recieve".
    int end = std::min(range.location + range.length, length);
    while (end < length && isWordUnit(text.at(end)))
        ++end;
    return TextRange{start, end - start};
}

} // namespace mirefell
