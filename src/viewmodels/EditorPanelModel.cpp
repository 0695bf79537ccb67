/*
 * Keeps a work list of writing issues in step with a document that changes under it, and folds the
 * results of asynchronous analyses into that list. Text comes in through setDocumentText, which
 * tells the author's edits from the echo of the panel's own fixes; an edit restarts a timer whose
 * run rebuilds the session. Fixes go out through the onApplyCorrections callback, after which the
 * remaining issues are shifted and the first one selected. Selection, session and ignored words
 * live in the Impl that all methods share, so code that resumes after a co_await or a host
 * callback first checks that the model still exists.
 */
#include "viewmodels/EditorPanelModel.h"
#include "viewmodels/EditorPanelModel_p.h"

#include "platform/Settings.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "platform/preferences/ProofreadingPreferences.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace mirefell {

namespace {

// Words are matched by this form throughout: in the session, among the ignored words and in the
// duplicate keys. A word must pass through here before it is looked up in sessionIgnoredWords.
QString lower(const QString& s)
{
    return s.toLower();
}

TextRange toRange(const WritingIssue::Range& r)
{
    return TextRange{int(r.location), int(r.length)};
}

// The same issue at another place: a new issue, so a new id.
WritingIssue moved(const WritingIssue& issue, qint64 location, qint64 length)
{
    return WritingIssue(issue.type, {location, length}, issue.word, issue.suggestions, issue.description, issue.context);
}

void sortByLocation(std::vector<WritingIssue>& issues)
{
    // Stable, so issues that start at the same place keep the order the analysis gave them.
    std::stable_sort(issues.begin(), issues.end(), [](const WritingIssue& a, const WritingIssue& b) {
        return a.range.location < b.range.location;
    });
}

// The payload of the highlight command, a "range" map that holds "location" and "length".
QVariantMap rangeInfo(TextRange range)
{
    return {{QStringLiteral("range"),
             QVariantMap{{QStringLiteral("location"), range.location}, {QStringLiteral("length"), range.length}}}};
}

} // namespace

const QString EditorPanelModel::staleNotice =
    QCoreApplication::translate("EditorPanelView", "That suggestion is no longer current. Proofing was refreshed.");

QString EditorPanelModel::title(EditorSection section)
{
    switch (section) {
    case EditorSection::score: return QCoreApplication::translate("EditorPanelView", "Editor Score");
    case EditorSection::corrections: return QCoreApplication::translate("EditorPanelView", "Corrections");
    case EditorSection::refinements: return QCoreApplication::translate("EditorPanelView", "Refinements");
    case EditorSection::continuity: return QCoreApplication::translate("EditorPanelView", "Continuity");
    case EditorSection::insights: return QCoreApplication::translate("EditorPanelView", "Insights");
    }
    return {};
}

// These strings are stored in the settings as well as compared, so a changed spelling makes a
// filter saved earlier unreadable, and the constructor then falls back to `all`.
QString EditorPanelModel::toRaw(IssueFilterType type)
{
    switch (type) {
    case IssueFilterType::all: return QStringLiteral("All");
    case IssueFilterType::spelling: return QStringLiteral("Spelling");
    case IssueFilterType::grammar: return QStringLiteral("Grammar");
    }
    return {};
}

// Searches the output of toRaw instead of keeping a second table, so the two directions agree. A
// new filter type has to be added to this list too, or its stored value will not be recognised.
// The comparison is case-sensitive.
std::optional<EditorPanelModel::IssueFilterType> EditorPanelModel::filterFromRaw(const QString& raw)
{
    for (IssueFilterType t : {IssueFilterType::all, IssueFilterType::spelling, IssueFilterType::grammar}) {
        if (toRaw(t) == raw)
            return t;
    }
    return std::nullopt;
}

QString EditorPanelModel::refinementTitle(RefinementType type)
{
    switch (type) {
    case RefinementType::conciseness: return QCoreApplication::translate("EditorPanelView", "Conciseness");
    case RefinementType::clarity: return QCoreApplication::translate("EditorPanelView", "Clarity");
    case RefinementType::formality: return QCoreApplication::translate("EditorPanelView", "Formality");
    }
    return {};
}

QString EditorPanelModel::scoreBand(qint64 score)
{
    // The ranges are closed and meant for whole scores: 89 is "Good" and 90 is "Excellent".
    // Whatever fits none of them, such as 59, takes the last text.
    const char* band = score >= 90 && score <= 100 ? "Excellent"
                       : score >= 80 && score <= 89 ? "Good"
                       : score >= 70 && score <= 79 ? "Fair"
                       : score >= 60 && score <= 69 ? "Needs Work"
                                                    : "Needs Attention";
    return QCoreApplication::translate("EditorPanelView", band);
}

EditorPanelModel::EditorPanelModel(WritingAnalysisService& service, Settings& settings, CommandCenter& commands,
                                   CustomDictionaryManager* dictionary, store::ModelContext* context, QObject* parent)
    : QObject(parent), m_service(service), m_settings(settings), m_commands(commands), d(std::make_unique<Impl>())
{
    d->dictionary = dictionary;
    d->scoreHistory = std::make_unique<EditorPanelScoreHistory>(context);
    // Owned through the QObject parent, unlike the score history, which Impl holds by unique_ptr.
    d->aiChecks = new EditorPanelAIChecks(m_settings, this);
    connect(d->aiChecks, &EditorPanelAIChecks::changed, this, &EditorPanelModel::changed);
    connect(d->aiChecks, &EditorPanelAIChecks::switched, this, &EditorPanelModel::analyzeDocument);
    // A stored text that matches no filter type counts as `all`.
    d->filterType = filterFromRaw(ProofreadingPreferences::issueFilter.value(m_settings)).value_or(IssueFilterType::all);
    // Single shot with a restart on each edit: the run comes 2000 ms after the last change, not
    // after the first. Edits at 0 ms and 1500 ms give one run at 3500 ms.
    d->debounce.setSingleShot(true);
    d->debounce.setInterval(reanalysisDelayMilliseconds);
    connect(&d->debounce, &QTimer::timeout, this, [this] { analyzeAndMergeWithSession(); });
    // Getters such as lastAnalysis and countForFilterType read straight from the service, so its
    // signals are passed on as this object's own.
    connect(&m_service, &WritingAnalysisService::lastAnalysisChanged, this, &EditorPanelModel::changed);
    connect(&m_service, &WritingAnalysisService::analysisProgressChanged, this, &EditorPanelModel::changed);
    connect(&m_service, &WritingAnalysisService::isContinuingAnalysisChanged, this, &EditorPanelModel::changed);
    // Activity is tested when a command arrives, not when the observer is registered, so setActive
    // takes effect without registering again.
    const auto observe = [this](const QString& name, void (EditorPanelModel::*handler)()) {
        d->observers.push_back(m_commands.observe(name, this, [this, handler](const CommandNotification&) {
            // The proofing commands are for every panel on screen, whichever editor they name.
            if (d->active)
                (this->*handler)();
        }));
    };
    observe(CommandNames::proofingNextIssue, &EditorPanelModel::handleNextIssue);
    observe(CommandNames::proofingPreviousIssue, &EditorPanelModel::handlePreviousIssue);
    observe(CommandNames::proofingApplyFirstSuggestion, &EditorPanelModel::handleApplyFirstSuggestion);
    observe(CommandNames::proofingIgnoreIssue, &EditorPanelModel::handleIgnoreIssue);
}

// The flag is shared with applyCorrectionsAndContinue, which holds its own reference to it and can
// thus still read it after a host callback has destroyed this object.
EditorPanelModel::~EditorPanelModel()
{
    *m_alive = false;
    for (const auto& c : d->observers)
        CommandCenter::removeObserver(c);
}

EditorPanelScoreHistory& EditorPanelModel::scoreHistory() const
{
    return *d->scoreHistory;
}

EditorPanelAIChecks& EditorPanelModel::aiChecks() const
{
    return *d->aiChecks;
}

// Read through to the shared service, not copied, so a run started elsewhere on the same service
// changes what is seen here.
const std::optional<WritingAnalysisResult>& EditorPanelModel::lastAnalysis() const
{
    return m_service.lastAnalysis();
}

void EditorPanelModel::toggleSection(EditorSection section)
{
    // erase returns the number of elements removed; zero means the section was closed, so it is
    // opened.
    if (!d->expanded.erase(section))
        d->expanded.insert(section);
    emit changed();
}

EditorPanelModel::IssueFilterType EditorPanelModel::filterType() const
{
    return d->filterType;
}

void EditorPanelModel::setFilterType(IssueFilterType type)
{
    d->filterType = type;
    ProofreadingPreferences::issueFilter.setValue(m_settings, toRaw(type));
    emit changed();
}

bool EditorPanelModel::showAppliedIssues() const
{
    return ProofreadingPreferences::showAppliedIssues.value(m_settings);
}

// No value means that there is no analysis yet, which differs from a count of zero. The counts are
// the analysis' own and do not subtract the words ignored in this session, as filteredIssues does.
std::optional<qint64> EditorPanelModel::countForFilterType(IssueFilterType type) const
{
    const auto& analysis = lastAnalysis();
    if (!analysis)
        return std::nullopt;
    switch (type) {
    case IssueFilterType::all: return analysis->totalIssueCount();
    case IssueFilterType::spelling: return qint64(analysis->spellingIssues.size());
    case IssueFilterType::grammar: return qint64(analysis->grammarIssues.size());
    }
    return std::nullopt;
}

std::vector<WritingIssue> EditorPanelModel::filteredIssues() const
{
    const auto& analysis = lastAnalysis();
    if (!analysis)
        return {};
    std::vector<WritingIssue> issues;
    switch (filterType()) {
    case IssueFilterType::spelling: issues = analysis->spellingIssues; break;
    case IssueFilterType::grammar: issues = analysis->grammarIssues; break;
    case IssueFilterType::all: issues = analysis->allIssues(); break;
    }
    // Applies to each filter, so a grammar issue whose word was ignored is hidden as well.
    std::erase_if(issues, [this](const WritingIssue& i) { return d->sessionIgnoredWords.count(lower(i.word)) > 0; });
    return issues;
}

// ---- analysis runs --------------------------------------------------------------------------

void EditorPanelModel::setAnalyzing(bool analyzing)
{
    // Each run clears the flag when its own result arrives, also while another one still runs.
    d->isAnalyzing = analyzing;
    emit changed();
}

// Does not wait for the result. A QCoro task starts at once and runs on after the returned object
// is dropped, so progress is seen through isAnalyzing and `changed`.
void EditorPanelModel::analyzeDocument()
{
    runPlainAnalysis();
}

QCoro::Task<void> EditorPanelModel::runPlainAnalysis()
{
    QPointer<EditorPanelModel> self(this);
    // A copy, because setDocumentText may replace the member during the wait, and the score must
    // be recorded with the text it was computed from.
    const QString text = d->documentText;
    setAnalyzing(true);
    const WritingAnalysisResult result = co_await m_service.analyze(text);
    // The object may have been deleted during the wait; no member may be touched before this test.
    if (!self)
        co_return;
    setAnalyzing(false);
    // A partial result has not covered the whole text, so its score stays out of the history.
    if (!result.isPartialAnalysis)
        d->scoreHistory->record(result, text);
}

void EditorPanelModel::setDocumentText(const QString& text)
{
    // The first value only sets the baseline: no timer starts and `changed` is not emitted. A flag
    // is used because the first text may itself be empty.
    if (!d->hasText) {
        d->hasText = true;
        d->documentText = text;
        return;
    }
    if (text == d->documentText)
        return;
    // The new text is stored before the tests below can return, so that ranges are checked against
    // the current document even when the change came from a fix.
    const QString oldText = std::exchange(d->documentText, text);
    // The echo of a fix that the host delivers after onApplyCorrections has returned. It uses up
    // the marker and starts no analysis.
    if (d->pendingProgrammaticText && *d->pendingProgrammaticText == text) {
        d->pendingProgrammaticText.reset();
        return;
    }
    // The echo of a fix that arrives while onApplyCorrections is still running.
    // applyCorrectionsAndContinue shifts the session itself, so updating it here would move the
    // ranges twice.
    if (d->isApplyingCorrection)
        return;
    // Ranges are adjusted at once, so fixes and navigation work from updated places during the
    // typing pause, before the new analysis comes in.
    if (!d->session.empty() && d->selectedIssue)
        updateSessionForTextChange(oldText, text);
    d->debounce.start();
}

// The selection is a separate copy of an issue, so after the session has been updated it is looked
// up again by id to pick up its new range. If the issue has dropped out, the first one left takes
// its place; with an empty session the selection is cleared.
void EditorPanelModel::updateSessionForTextChange(const QString& oldText, const QString& newText)
{
    const std::optional<QString> selectedID = d->selectedIssue ? std::optional(d->selectedIssue->id) : std::nullopt;
    d->session = ProofingSessionRangeUpdater::updating(d->session, oldText, newText);
    if (selectedID) {
        const auto it = std::find_if(d->session.begin(), d->session.end(),
                                     [&](const WritingIssue& i) { return i.id == *selectedID; });
        if (it != d->session.end())
            d->selectedIssue = *it;
        else if (!d->session.empty())
            d->selectedIssue = d->session.front();
        else
            d->selectedIssue.reset();
    }
    emit changed();
}

QCoro::Task<void> EditorPanelModel::analyzeAndMergeWithSession()
{
    QPointer<EditorPanelModel> self(this);
    // Taken before the wait: if there was no session when the run began, one started in the
    // meantime is left as it is.
    const bool hadSession = !d->session.empty();
    // The word is remembered, not the id, since the issues of a new analysis carry new ids.
    const std::optional<QString> selectedWord =
        d->selectedIssue ? std::optional(lower(d->selectedIssue->word)) : std::nullopt;
    setAnalyzing(true);
    const WritingAnalysisResult result = co_await m_service.analyze(d->documentText);
    if (!self)
        co_return;
    setAnalyzing(false);
    if (hadSession) {
        // Ranges are checked against the text as it is now. If the author typed on during the
        // wait, sessionFrom can still repair small shifts.
        d->session = sessionFrom(result.allIssues());
        // The author's word again: its first occurrence in the rebuilt session.
        const auto match = std::find_if(d->session.begin(), d->session.end(), [&](const WritingIssue& i) {
            return selectedWord && lower(i.word) == *selectedWord;
        });
        if (match != d->session.end()) {
            select(*match);
            navigate(toRange(match->range));
        } else if (!d->session.empty()) {
            select(d->session.front());
            navigate(toRange(d->session.front().range));
        } else {
            select(std::nullopt);
        }
    }
    if (!result.isPartialAnalysis)
        d->scoreHistory->record(result, d->documentText);
    emit changed();
}

// ---- the correction session -----------------------------------------------------------------

std::vector<WritingIssue> EditorPanelModel::sessionFrom(std::vector<WritingIssue> issues) const
{
    // Drops ignored words and duplicates. The key joins word and location: "Teh" and "teh" at 40
    // both give "teh_40" and the first is kept, while "teh" at 90 stays as a separate issue.
    std::set<QString> seen;
    std::vector<WritingIssue> kept;
    for (const WritingIssue& issue : issues) {
        const QString word = lower(issue.word);
        if (d->sessionIgnoredWords.count(word))
            continue;
        const QString key = word + u'_' + QString::number(issue.range.location);
        if (!seen.insert(key).second)
            continue;
        kept.push_back(validateAndFixRange(issue));
    }
    // Sorting comes last because validateAndFixRange may have moved an issue. The rest of the
    // class relies on this order when it takes the front as the next issue to handle.
    sortByLocation(kept);
    return kept;
}

// Replaces a session that is already there and moves the selection to its first issue.
void EditorPanelModel::startCorrectionSession(const std::vector<WritingIssue>& issues)
{
    d->session = sessionFrom(issues);
    if (!d->session.empty()) {
        select(d->session.front());
        navigateToIssueWithRetry(toRange(d->session.front().range));
    } else {
        select(std::nullopt);
    }
    emit changed();
}

// Finds the word again when the issue's range no longer covers it, and returns the issue unchanged
// when that fails. A moved issue gets a new id, so an id taken from the analysis may not be found
// in the session afterwards.
WritingIssue EditorPanelModel::validateAndFixRange(const WritingIssue& issue) const
{
    const qint64 textLength = d->documentText.size();
    const qint64 location = issue.range.location, length = issue.range.length;
    if (location < 0 || length < 0 || location + length > textLength)
        return issue;
    // The text still matches, apart from case, so the issue keeps its range and its id.
    if (QStringView(d->documentText).mid(location, length).compare(issue.word, Qt::CaseInsensitive) == 0)
        return issue;
    // Searches from 10 characters before the old start to 10 after the old end of the word, cut to
    // the text. For "teh" at 40 the window is 30 to 53; if two characters were inserted before it,
    // the word is found at 12 in the window and the new location is 30 + 12 = 42.
    const qint64 start = std::max<qint64>(0, location - 10);
    const qint64 end = std::min<qint64>(location + issue.word.size() + 10, textLength);
    if (end < start)
        return issue;
    const QStringView window = QStringView(d->documentText).mid(start, end - start);
    // An exact match is preferred; case is disregarded only when there is none.
    qsizetype found = window.indexOf(issue.word, 0, Qt::CaseSensitive);
    if (found < 0)
        found = window.indexOf(issue.word, 0, Qt::CaseInsensitive);
    // An empty word would be found at offset 0 and move the issue to the start of the window, so
    // it is left where it was.
    if (found < 0 || issue.word.isEmpty())
        return issue;
    return moved(issue, start + found, issue.word.size());
}

// Makes sure that the issue about to be fixed is on the work list. If it is not, a new session is
// started from the filtered issues, which also changes the selection and navigates, even when the
// answer is then false. It is false when the filter or an ignored word excludes the issue, or when
// its range was repaired and its id changed.
bool EditorPanelModel::ensureCorrectionSession(const WritingIssue& issue)
{
    const auto holds = [&] {
        return std::any_of(d->session.begin(), d->session.end(), [&](const WritingIssue& i) { return i.id == issue.id; });
    };
    if (holds())
        return true;
    startCorrectionSession(filteredIssues());
    return holds();
}

// Computes where the remaining issues lie after a set of fixes. The corrections' ranges all refer
// to the text before the fixes, so the length differences of those that start earlier are simply
// added up. With 3 characters replaced by 5 at 10, and 4 by 3 at 30, an issue at 50 moves by 2 - 1
// to 51.
std::vector<WritingIssue> EditorPanelModel::shiftedSession(const std::vector<ProofingCorrection>& corrections) const
{
    std::vector<WritingIssue> shifted;
    shifted.reserve(d->session.size());
    for (const WritingIssue& issue : d->session) {
        qint64 delta = 0;
        for (const ProofingCorrection& c : corrections) {
            // An issue that starts exactly where a correction starts is not shifted.
            if (c.range.location < issue.range.location)
                delta += c.replacement.size() - c.range.length;
        }
        shifted.push_back(delta == 0 ? issue : moved(issue, issue.range.location + delta, issue.range.length));
    }
    return shifted;
}

void EditorPanelModel::applyCorrectionsAndContinue(const std::vector<ProofingCorrection>& corrections,
                                                   const std::set<QString>& removing)
{
    if (corrections.empty() || !d->callbacks.onApplyCorrections)
        return;
    // Set before the callback so that setDocumentText, when called from inside it, stores the text
    // and does nothing else.
    d->isApplyingCorrection = true;
    d->debounce.stop();
    emit changed();
    // The host stores the new text, which comes back through setDocumentText before this
    // returns; the marker makes that change ours.
    auto alive = m_alive;
    // The host may delete this object during the call; the local copy of the flag outlives it and
    // is tested before a member is used.
    const ProofingCorrectionApplicationResult result = d->callbacks.onApplyCorrections(corrections);
    if (!*alive)
        return;
    if (result.applied) {
        d->correctionNotice.reset();
        const QString newText = result.applied->string();
        // Differs when the host has not yet passed the new text back; the marker lets
        // setDocumentText recognise it when it comes.
        if (newText != d->documentText)
            d->pendingProgrammaticText = newText;
        else
            d->pendingProgrammaticText.reset(); // the host already told us: nothing more will come
        // Must come before the shift: moved issues get new ids, and the ids in `removing` would no
        // longer match them.
        std::erase_if(d->session, [&](const WritingIssue& i) { return removing.count(i.id) > 0; });
        d->session = shiftedSession(corrections);
        d->isApplyingCorrection = false;
        // The counts and the list stay those of the last analysis: the fix's own text change
        // is no edit to analyse again.
        selectFirstRemaining(true);
    } else {
        // Nothing was applied, so the ranges can't be relied on: the whole session is dropped, the
        // author is told, and a new analysis begins.
        d->session.clear();
        d->selectedIssue.reset();
        d->isApplyingCorrection = false;
        d->correctionNotice = staleNotice;
        refreshAfterStaleCorrection();
    }
    emit changed();
}

// Selects an issue but leaves the session empty; ensureCorrectionSession builds one when the next
// fix is asked for.
QCoro::Task<void> EditorPanelModel::refreshAfterStaleCorrection()
{
    QPointer<EditorPanelModel> self(this);
    const QString text = d->documentText;
    const WritingAnalysisResult result = co_await m_service.analyze(text);
    // If the text has changed during the wait, the ranges in the result belong to an older
    // document and the result is dropped.
    if (!self || d->documentText != text)
        co_return;
    const std::vector<WritingIssue> all = result.allIssues();
    if (!all.empty()) {
        select(all.front());
        navigateToIssueWithRetry(toRange(all.front().range));
    }
    emit changed();
}

// The text is taken by value so that the coroutine keeps its own copy across the wait, whatever
// happens to the caller's string.
QCoro::Task<void> EditorPanelModel::analyzeAndSelectFirstIssue(QString text)
{
    QPointer<EditorPanelModel> self(this);
    const WritingAnalysisResult result = co_await m_service.analyze(text);
    if (!self)
        co_return;
    const std::vector<WritingIssue> all = result.allIssues();
    if (!all.empty()) {
        select(all.front());
        navigate(toRange(all.front().range));
    } else {
        select(std::nullopt);
    }
    emit changed();
}

// Counts within the session, not the document, so occurrences already fixed or ignored are left
// out.
int EditorPanelModel::occurrenceCount(const WritingIssue& issue) const
{
    const QString word = lower(issue.word);
    return int(std::count_if(d->session.begin(), d->session.end(), [&](const WritingIssue& i) { return lower(i.word) == word; }));
}

void EditorPanelModel::applySuggestion(const WritingIssue& issue, const QString& suggestion)
{
    // The test for a running fix comes first, so that a second request cannot restart the session
    // in the middle of it.
    if (d->isApplyingCorrection || !ensureCorrectionSession(issue))
        return;
    applyCorrectionsAndContinue({ProofingCorrection(issue, suggestion)}, {issue.id});
}

void EditorPanelModel::fixAllOccurrences(const WritingIssue& issue, const QString& replacement)
{
    // Grammar issues are left alone here; they are fixed one at a time through applySuggestion.
    if (issue.type == WritingIssue::IssueType::grammar || d->isApplyingCorrection || !ensureCorrectionSession(issue))
        return;
    const QString word = lower(issue.word);
    std::vector<ProofingCorrection> corrections;
    std::set<QString> ids;
    // All matches are gathered first and sent as one batch, since their ranges are valid together
    // only in the unchanged text. "Teh" and "teh" both match and receive the same replacement.
    for (const WritingIssue& i : d->session) {
        if (lower(i.word) == word) {
            corrections.emplace_back(i, replacement);
            ids.insert(i.id);
        }
    }
    if (!corrections.empty())
        applyCorrectionsAndContinue(corrections, ids);
}

// A spelling issue is removed by id, so other occurrences of the word stay. For other types, each
// session issue that overlaps the range goes too, as it concerns the same passage.
void EditorPanelModel::ignoreOnce(const WritingIssue& issue)
{
    if (issue.type == WritingIssue::IssueType::spelling) {
        std::erase_if(d->session, [&](const WritingIssue& i) { return i.id == issue.id; });
    } else {
        const qint64 start = issue.range.location, end = issue.range.location + issue.range.length;
        std::erase_if(d->session, [&](const WritingIssue& i) {
            // The overlap runs from the later start to the earlier end. For 10 to 20 against 15 to
            // 25 it is 5, so the issue goes; against 20 to 25 it is 0, so an issue that only
            // touches the range stays.
            const qint64 s = std::max(start, i.range.location);
            const qint64 e = std::min(end, i.range.location + i.range.length);
            return e - s > 0;
        });
    }
    selectFirstRemaining(true);
    emit changed();
}

// The word is recorded in three places: the session's ignored set hides it from the filtered list
// and from later sessions, the service is told, and the current session loses its matches at once.
// A grammar issue is ignored only this once.
void EditorPanelModel::ignoreAllOccurrences(const WritingIssue& issue)
{
    if (issue.type == WritingIssue::IssueType::grammar) {
        ignoreOnce(issue);
        return;
    }
    // The analysis and its counts stay as they are until the next one runs.
    const QString word = lower(issue.word);
    d->sessionIgnoredWords.insert(word);
    m_service.ignoreWord(issue.word);
    std::erase_if(d->session, [&](const WritingIssue& i) { return lower(i.word) == word; });
    selectFirstRemaining(false);
    emit changed();
}

void EditorPanelModel::addToDictionaryAndContinue(const WritingIssue& issue)
{
    // The dictionary is optional, while the analysis service is told in either case.
    if (d->dictionary)
        d->dictionary->learnWord(issue.word);
    m_service.learnWord(issue.word);
    const QString word = lower(issue.word);
    std::erase_if(d->session, [&](const WritingIssue& i) { return lower(i.word) == word; });
    selectFirstRemaining(false);
    emit changed();
}

// Takes the issue from the service and not from filteredIssues, so neither the filter nor the
// ignored words are applied here.
void EditorPanelModel::stepAnalysisIssue(bool forward)
{
    const std::optional<WritingIssue> issue = forward ? m_service.nextIssue() : m_service.previousIssue();
    if (!issue)
        return;
    select(*issue);
    navigate(toRange(issue->range));
    emit changed();
}

void EditorPanelModel::select(const std::optional<WritingIssue>& issue)
{
    // The navigator's position ("3/12") is the analysis' own cursor: only its chevrons move it,
    // so starting a session, a command or a fix changes the card but not the count.
    d->selectedIssue = issue;
}

void EditorPanelModel::selectFirstRemaining(bool withRetry)
{
    // After a fix or an ignore the walk goes on from the top: the session is in document order,
    // so its first issue is the next one not yet handled. An empty session clears the selection.
    if (d->session.empty()) {
        select(std::nullopt);
        return;
    }
    const WritingIssue first = d->session.front();
    select(first);
    if (withRetry)
        navigateToIssueWithRetry(toRange(first.range));
    else
        navigate(toRange(first.range));
}

void EditorPanelModel::navigate(TextRange range)
{
    if (d->callbacks.onNavigateToIssue)
        d->callbacks.onNavigateToIssue(range);
}

// The timer uses this object as its context, so the repeat is dropped if the panel is destroyed
// within the 100 ms.
void EditorPanelModel::navigateToIssueWithRetry(TextRange range)
{
    navigate(range);
    // Once more a moment later, for an editor that had not yet taken in the change before it.
    // The repeat always goes out: the issue it names is the one this call was for.
    QTimer::singleShot(navigationRepeatMilliseconds, this, [this, range] { navigate(range); });
}

// ---- proofing commands ----------------------------------------------------------------------

void EditorPanelModel::stepFiltered(int direction)
{
    const std::vector<WritingIssue> issues = filteredIssues();
    if (issues.empty())
        return;
    // From the selected issue's place in the list; an issue that has left the list (fixed, moved
    // by an edit, or found again by a newer analysis) starts the walk again at the first.
    size_t next = 0;
    // With nothing selected, both directions begin at the first issue.
    if (d->selectedIssue) {
        const QString& id = d->selectedIssue->id;
        const auto it = std::find_if(issues.begin(), issues.end(), [&](const WritingIssue& i) { return i.id == id; });
        if (it != issues.end()) {
            const size_t i = size_t(it - issues.begin());
            // Wraps at both ends. With 5 issues, forward from 4 gives 0, and backward from 0 gives
            // (0 + 5 - 1) % 5 = 4; adding the size first keeps the unsigned index from dropping
            // below zero.
            next = direction > 0 ? (i + 1) % issues.size() : (i + issues.size() - 1) % issues.size();
        }
    }
    select(issues[next]);
    navigate(toRange(issues[next].range));
    emit changed();
}

void EditorPanelModel::handleNextIssue()
{
    stepFiltered(1);
}

void EditorPanelModel::handlePreviousIssue()
{
    stepFiltered(-1);
}

void EditorPanelModel::handleApplyFirstSuggestion()
{
    if (!d->selectedIssue || d->selectedIssue->suggestions.isEmpty() || d->isApplyingCorrection)
        return;
    // A copy, because ensureCorrectionSession may start a new session and overwrite the selection
    // before the correction is built.
    const WritingIssue issue = *d->selectedIssue;
    if (ensureCorrectionSession(issue))
        applyCorrectionsAndContinue({ProofingCorrection(issue, issue.suggestions.front())}, {issue.id});
}

void EditorPanelModel::handleIgnoreIssue()
{
    if (!d->selectedIssue)
        return;
    // Copied, since ignoreOnce selects another issue while it still holds a reference to its
    // argument.
    const WritingIssue issue = *d->selectedIssue;
    if (issue.type == WritingIssue::IssueType::grammar) {
        ignoreOnce(issue);
        return;
    }
    // The session and the words ignored for it stay; a fresh analysis selects the first issue.
    m_service.ignoreWord(issue.word);
    analyzeAndSelectFirstIssue(d->documentText);
}

void EditorPanelModel::highlightSelectedIssue()
{
    // Without a scope id there is no editor to address, so nothing is posted.
    if (d->selectedIssue && !d->scopeID.isEmpty())
        m_commands.post(CommandNames::highlightRange, d->scopeID, rangeInfo(toRange(d->selectedIssue->range)));
}

void EditorPanelModel::clearHighlight()
{
    if (!d->scopeID.isEmpty())
        m_commands.post(CommandNames::clearHighlight, d->scopeID);
}

void EditorPanelModel::showContinuity()
{
    if (d->callbacks.onShowContinuity)
        d->callbacks.onShowContinuity();
}

void EditorPanelModel::showRefinement(RefinementType type)
{
    if (d->callbacks.onShowRefinement)
        d->callbacks.onShowRefinement(type);
}

// ---- state ------------------------------------------------------------------------------

void EditorPanelModel::setCallbacks(EditorPanelModel::Callbacks callbacks)
{
    // Replaces the whole set. Each callback may be left empty: navigation and the show requests
    // then do nothing, and fixes are not carried out.
    d->callbacks = std::move(callbacks);
}

const EditorPanelModel::Callbacks& EditorPanelModel::callbacks() const
{
    return d->callbacks;
}

// Affects only the answer to proofing commands. A hidden panel still follows text changes and runs
// its analyses.
void EditorPanelModel::setActive(bool active)
{
    d->active = active;
}

bool EditorPanelModel::isActive() const
{
    return d->active;
}

void EditorPanelModel::setScopeID(const QString& scopeID)
{
    d->scopeID = scopeID;
}

const QString& EditorPanelModel::scopeID() const
{
    return d->scopeID;
}

const QString& EditorPanelModel::documentText() const
{
    return d->documentText;
}

bool EditorPanelModel::isAnalyzing() const
{
    return d->isAnalyzing;
}

// True only during the typing pause; once the timer has fired, isAnalyzing reports the run.
bool EditorPanelModel::isReanalysisPending() const
{
    return d->debounce.isActive();
}

// Stops the timer only. A run that has already begun goes on and still folds in its result.
void EditorPanelModel::cancelPendingReanalysis()
{
    d->debounce.stop();
}

bool EditorPanelModel::isApplyingCorrection() const
{
    return d->isApplyingCorrection;
}

// Stays set until a later fix succeeds; an analysis or an edit does not clear it.
const std::optional<QString>& EditorPanelModel::correctionNotice() const
{
    return d->correctionNotice;
}

// Has a value only while the text of an applied fix has yet to come back from the host.
const std::optional<QString>& EditorPanelModel::pendingProgrammaticText() const
{
    return d->pendingProgrammaticText;
}

const std::vector<WritingIssue>& EditorPanelModel::activeCorrectionSession() const
{
    return d->session;
}

const std::optional<WritingIssue>& EditorPanelModel::selectedIssue() const
{
    return d->selectedIssue;
}

// Holds lower-case words, filled by ignoreAllOccurrences. Starting a new session does not empty
// it.
const std::set<QString>& EditorPanelModel::sessionIgnoredWords() const
{
    return d->sessionIgnoredWords;
}

bool EditorPanelModel::isExpanded(EditorPanelModel::EditorSection section) const
{
    return d->expanded.count(section) > 0;
}

} // namespace mirefell
