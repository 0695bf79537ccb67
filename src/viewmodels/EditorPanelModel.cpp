#include "viewmodels/EditorPanelModel.h"

#include "platform/Settings.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/insights/ScoreTrackingService.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AISpellingService.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "platform/preferences/ProofreadingPreferences.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace mirefell {

namespace {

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

// The same finding in two analyses: the same kind of issue over the same word at the same place.
bool sameFinding(const WritingIssue& a, const WritingIssue& b)
{
    return a.type == b.type && a.range.location == b.range.location && a.range.length == b.range.length
        && lower(a.word) == lower(b.word);
}

void sortByLocation(std::vector<WritingIssue>& issues)
{
    std::stable_sort(issues.begin(), issues.end(), [](const WritingIssue& a, const WritingIssue& b) {
        return a.range.location < b.range.location;
    });
}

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

QString EditorPanelModel::toRaw(IssueFilterType type)
{
    switch (type) {
    case IssueFilterType::all: return QStringLiteral("All");
    case IssueFilterType::spelling: return QStringLiteral("Spelling");
    case IssueFilterType::grammar: return QStringLiteral("Grammar");
    }
    return {};
}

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
    const char* band = score >= 90 && score <= 100 ? "Excellent"
                       : score >= 80 && score <= 89 ? "Good"
                       : score >= 70 && score <= 79 ? "Fair"
                       : score >= 60 && score <= 69 ? "Needs Work"
                                                    : "Needs Attention";
    return QCoreApplication::translate("EditorPanelView", band);
}

EditorPanelModel::EditorPanelModel(WritingAnalysisService& service, Settings& settings, CommandCenter& commands,
                                   CustomDictionaryManager* dictionary, store::ModelContext* context, QObject* parent)
    : QObject(parent), m_service(service), m_settings(settings), m_commands(commands), m_dictionary(dictionary),
      m_context(context)
{
    m_filterType = filterFromRaw(ProofreadingPreferences::issueFilter.value(m_settings)).value_or(IssueFilterType::all);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(reanalysisDelayMilliseconds);
    connect(&m_debounce, &QTimer::timeout, this, [this] { analyzeAndMergeWithSession(); });
    connect(&m_service, &WritingAnalysisService::lastAnalysisChanged, this, &EditorPanelModel::changed);
    connect(&m_service, &WritingAnalysisService::analysisProgressChanged, this, &EditorPanelModel::changed);
    connect(&m_service, &WritingAnalysisService::isContinuingAnalysisChanged, this, &EditorPanelModel::changed);
    connect(&m_service, &WritingAnalysisService::authorsWordsChanged, this, &EditorPanelModel::authorsWordsChanged);
    m_dictionaryRefresh.setSingleShot(true);
    m_dictionaryRefresh.setInterval(300);
    connect(&m_dictionaryRefresh, &QTimer::timeout, this, [this] { refreshKeepingPlace(); });
    const auto observe = [this](const QString& name, void (EditorPanelModel::*handler)()) {
        m_observers.push_back(m_commands.observe(name, this, [this, handler](const CommandNotification& n) {
            // Only the panel of the editor the command is meant for acts on it.
            if (!m_scopeID.isEmpty() && ActiveDocumentEditorScopeStore::matches(n, m_scopeID))
                (this->*handler)();
        }));
    };
    observe(CommandNames::proofingNextIssue, &EditorPanelModel::handleNextIssue);
    observe(CommandNames::proofingPreviousIssue, &EditorPanelModel::handlePreviousIssue);
    observe(CommandNames::proofingApplyFirstSuggestion, &EditorPanelModel::handleApplyFirstSuggestion);
    observe(CommandNames::proofingIgnoreIssue, &EditorPanelModel::handleIgnoreIssue);
}

EditorPanelModel::~EditorPanelModel()
{
    *m_alive = false;
    for (const auto& c : m_observers)
        CommandCenter::removeObserver(c);
}

void EditorPanelModel::setDocument(const std::optional<QString>& documentId, const QString& documentTitle)
{
    m_documentId = documentId;
    m_documentTitle = documentTitle;
}

const std::optional<WritingAnalysisResult>& EditorPanelModel::lastAnalysis() const
{
    return m_service.lastAnalysis();
}

void EditorPanelModel::toggleSection(EditorSection section)
{
    if (!m_expanded.erase(section))
        m_expanded.insert(section);
    emit changed();
}

EditorPanelModel::IssueFilterType EditorPanelModel::filterType() const
{
    return m_filterType;
}

void EditorPanelModel::setFilterType(IssueFilterType type)
{
    m_filterType = type;
    ProofreadingPreferences::issueFilter.setValue(m_settings, toRaw(type));
    emit changed();
}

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
    std::erase_if(issues, [this](const WritingIssue& i) { return m_sessionIgnoredWords.count(lower(i.word)) > 0; });
    return issues;
}

std::optional<double> EditorPanelModel::scoreTrend() const
{
    if (!m_context)
        return std::nullopt;
    return ScoreTrackingService(*m_context).scoreTrend(7);
}

// ---- analysis runs --------------------------------------------------------------------------

void EditorPanelModel::addRunning(int delta)
{
    m_runningAnalyses = std::max(0, m_runningAnalyses + delta);
    emit changed();
}

void EditorPanelModel::setAIServices(AISpellingService* spelling, AIGrammarService* grammar)
{
    for (const auto& connection : m_aiObservers)
        disconnect(connection);
    m_aiObservers.clear();
    m_aiSpelling = spelling;
    m_aiGrammar = grammar;
    if (spelling)
        m_aiObservers.push_back(connect(spelling, &AISpellingService::errorMessageChanged, this, &EditorPanelModel::changed));
    if (grammar)
        m_aiObservers.push_back(connect(grammar, &AIGrammarService::errorMessageChanged, this, &EditorPanelModel::changed));
    emit changed();
}

bool EditorPanelModel::useAISpelling() const
{
    return ProofreadingPreferences::useAISpelling.value(m_settings);
}

bool EditorPanelModel::useAIGrammar() const
{
    return ProofreadingPreferences::useAIGrammar.value(m_settings);
}

void EditorPanelModel::setUseAISpelling(bool on)
{
    if (on == useAISpelling() && ProofreadingPreferences::useAISpelling.isStored(m_settings))
        return;
    ProofreadingPreferences::useAISpelling.setValue(m_settings, on);
    emit changed();
    analyzeDocument();
}

void EditorPanelModel::setUseAIGrammar(bool on)
{
    if (on == useAIGrammar() && ProofreadingPreferences::useAIGrammar.isStored(m_settings))
        return;
    ProofreadingPreferences::useAIGrammar.setValue(m_settings, on);
    emit changed();
    analyzeDocument();
}

std::optional<QString> EditorPanelModel::aiSpellingUnavailable() const
{
    if (!m_aiSpelling || !useAISpelling())
        return std::nullopt;
    return m_aiSpelling->errorMessage();
}

std::optional<QString> EditorPanelModel::aiGrammarUnavailable() const
{
    if (!m_aiGrammar || !useAIGrammar())
        return std::nullopt;
    return m_aiGrammar->errorMessage();
}

void EditorPanelModel::analyzeDocument()
{
    runPlainAnalysis();
}

QCoro::Task<void> EditorPanelModel::runPlainAnalysis()
{
    QPointer<EditorPanelModel> self(this);
    addRunning(1);
    const WritingAnalysisResult result = co_await m_service.analyze(m_documentText);
    if (!self)
        co_return;
    addRunning(-1);
    if (!result.isPartialAnalysis)
        recordScore(result);
}

void EditorPanelModel::recordScore(const WritingAnalysisResult& result)
{
    // Under the document's own id and title: never a piece of the manuscript's text.
    if (m_context)
        ScoreTrackingService(*m_context).recordScore(result, m_documentId, m_documentTitle);
}

void EditorPanelModel::setDocumentText(const QString& text)
{
    if (!m_hasText) {
        m_hasText = true;
        m_documentText = text;
        return;
    }
    if (text == m_documentText)
        return;
    const QString oldText = std::exchange(m_documentText, text);
    if (m_pendingProgrammaticText && *m_pendingProgrammaticText == text) {
        m_pendingProgrammaticText.reset();
        return;
    }
    if (m_isApplyingCorrection)
        return;
    if (!m_session.empty() && m_selectedIssue)
        updateSessionForTextChange(oldText, text);
    m_debounce.start();
}

void EditorPanelModel::updateSessionForTextChange(const QString& oldText, const QString& newText)
{
    const std::optional<QString> selectedID = m_selectedIssue ? std::optional(m_selectedIssue->id) : std::nullopt;
    m_session = ProofingSessionRangeUpdater::updating(m_session, oldText, newText);
    if (selectedID) {
        const auto it = std::find_if(m_session.begin(), m_session.end(),
                                     [&](const WritingIssue& i) { return i.id == *selectedID; });
        if (it != m_session.end())
            m_selectedIssue = *it;
        else if (!m_session.empty())
            m_selectedIssue = m_session.front();
        else
            m_selectedIssue.reset();
    }
    emit changed();
}

QCoro::Task<void> EditorPanelModel::analyzeAndMergeWithSession()
{
    QPointer<EditorPanelModel> self(this);
    const bool hadSession = !m_session.empty();
    const std::optional<QString> selectedWord =
        m_selectedIssue ? std::optional(lower(m_selectedIssue->word)) : std::nullopt;
    const qint64 selectedLocation = m_selectedIssue ? m_selectedIssue->range.location : 0;
    addRunning(1);
    const WritingAnalysisResult result = co_await m_service.analyze(m_documentText);
    if (!self)
        co_return;
    addRunning(-1);
    if (hadSession) {
        std::vector<WritingIssue> candidates = result.allIssues();
        m_session = sessionFrom(std::move(candidates));
        // The same word again, at the author's place when it stands there or later.
        const auto sameWord = [&](const WritingIssue& i) { return selectedWord && lower(i.word) == *selectedWord; };
        auto match = std::find_if(m_session.begin(), m_session.end(), [&](const WritingIssue& i) {
            return sameWord(i) && i.range.location >= selectedLocation;
        });
        if (match == m_session.end())
            match = std::find_if(m_session.begin(), m_session.end(), sameWord);
        if (match != m_session.end()) {
            select(*match);
            navigate(toRange(match->range));
        } else if (!m_session.empty()) {
            select(m_session.front());
            navigate(toRange(m_session.front().range));
        } else {
            select(std::nullopt);
        }
    }
    if (!result.isPartialAnalysis)
        recordScore(result);
    emit changed();
}

// ---- the correction session -----------------------------------------------------------------

std::vector<WritingIssue> EditorPanelModel::sessionFrom(std::vector<WritingIssue> issues) const
{
    std::set<QString> seen;
    std::vector<WritingIssue> kept;
    for (const WritingIssue& issue : issues) {
        const QString word = lower(issue.word);
        if (m_sessionIgnoredWords.count(word))
            continue;
        const QString key = word + u'_' + QString::number(issue.range.location);
        if (!seen.insert(key).second)
            continue;
        kept.push_back(validateAndFixRange(issue));
    }
    sortByLocation(kept);
    return kept;
}

void EditorPanelModel::startCorrectionSession(const std::vector<WritingIssue>& issues)
{
    m_session = sessionFrom(issues);
    if (!m_session.empty()) {
        select(m_session.front());
        navigateToIssueWithRetry(toRange(m_session.front().range));
    } else {
        select(std::nullopt);
    }
    emit changed();
}

WritingIssue EditorPanelModel::validateAndFixRange(const WritingIssue& issue) const
{
    const qint64 textLength = m_documentText.size();
    const qint64 location = issue.range.location, length = issue.range.length;
    if (location < 0 || length < 0 || location + length > textLength)
        return issue;
    if (QStringView(m_documentText).mid(location, length).compare(issue.word, Qt::CaseInsensitive) == 0)
        return issue;
    const qint64 start = std::max<qint64>(0, location - 10);
    const qint64 end = std::min<qint64>(location + issue.word.size() + 10, textLength);
    if (end < start)
        return issue;
    const QStringView window = QStringView(m_documentText).mid(start, end - start);
    qsizetype found = window.indexOf(issue.word, 0, Qt::CaseSensitive);
    if (found < 0)
        found = window.indexOf(issue.word, 0, Qt::CaseInsensitive);
    if (found < 0 || issue.word.isEmpty())
        return issue;
    return moved(issue, start + found, issue.word.size());
}

bool EditorPanelModel::ensureCorrectionSession(const WritingIssue& issue)
{
    const auto holds = [&] {
        return std::any_of(m_session.begin(), m_session.end(), [&](const WritingIssue& i) { return i.id == issue.id; });
    };
    if (holds())
        return true;
    startCorrectionSession(filteredIssues());
    return holds();
}

std::vector<WritingIssue> EditorPanelModel::shiftedSession(const std::vector<ProofingCorrection>& corrections) const
{
    std::vector<WritingIssue> shifted;
    shifted.reserve(m_session.size());
    for (const WritingIssue& issue : m_session) {
        qint64 delta = 0;
        for (const ProofingCorrection& c : corrections) {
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
    if (corrections.empty() || !m_callbacks.onApplyCorrections)
        return;
    m_isApplyingCorrection = true;
    m_debounce.stop();
    emit changed();
    // The host stores the new text, which comes back through setDocumentText before this
    // returns; the marker makes that change ours.
    auto alive = m_alive;
    const ProofingCorrectionApplicationResult result = m_callbacks.onApplyCorrections(corrections);
    if (!*alive)
        return;
    if (result.applied) {
        m_correctionNotice.reset();
        const QString newText = result.applied->string();
        if (newText != m_documentText)
            m_pendingProgrammaticText = newText;
        else
            m_pendingProgrammaticText.reset(); // the host already told us: nothing more will come
        std::erase_if(m_session, [&](const WritingIssue& i) { return removing.count(i.id) > 0; });
        m_session = shiftedSession(corrections);
        m_isApplyingCorrection = false;
        selectFirstRemaining(true, false);
        // The counts and the list follow the fixed text.
        if (m_active)
            refreshKeepingPlace();
    } else {
        m_session.clear();
        m_selectedIssue.reset();
        m_isApplyingCorrection = false;
        m_correctionNotice = staleNotice;
        refreshAfterStaleCorrection();
    }
    emit changed();
}

QCoro::Task<void> EditorPanelModel::refreshAfterStaleCorrection()
{
    QPointer<EditorPanelModel> self(this);
    const QString text = m_documentText;
    const WritingAnalysisResult result = co_await m_service.analyze(text);
    if (!self || m_documentText != text)
        co_return;
    const std::vector<WritingIssue> all = result.allIssues();
    if (!all.empty()) {
        select(all.front());
        navigateToIssueWithRetry(toRange(all.front().range));
    }
    emit changed();
}

QCoro::Task<void> EditorPanelModel::analyzeAndSelectFirstIssue(QString text, qint64 fromLocation)
{
    QPointer<EditorPanelModel> self(this);
    const WritingAnalysisResult result = co_await m_service.analyze(text);
    if (!self)
        co_return;
    const std::vector<WritingIssue> all = result.allIssues();
    if (!all.empty()) {
        auto it = std::find_if(all.begin(), all.end(), [&](const WritingIssue& i) { return i.range.location >= fromLocation; });
        if (it == all.end())
            it = all.begin();
        select(*it);
        navigate(toRange(it->range));
    } else {
        select(std::nullopt);
    }
    emit changed();
}

int EditorPanelModel::occurrenceCount(const WritingIssue& issue) const
{
    const QString word = lower(issue.word);
    return int(std::count_if(m_session.begin(), m_session.end(), [&](const WritingIssue& i) { return lower(i.word) == word; }));
}

void EditorPanelModel::applySuggestion(const WritingIssue& issue, const QString& suggestion)
{
    if (m_isApplyingCorrection || !ensureCorrectionSession(issue))
        return;
    applyCorrectionsAndContinue({ProofingCorrection(issue, suggestion)}, {issue.id});
}

void EditorPanelModel::fixAllOccurrences(const WritingIssue& issue, const QString& replacement)
{
    if (issue.type == WritingIssue::IssueType::grammar || m_isApplyingCorrection || !ensureCorrectionSession(issue))
        return;
    const QString word = lower(issue.word);
    std::vector<ProofingCorrection> corrections;
    std::set<QString> ids;
    for (const WritingIssue& i : m_session) {
        if (lower(i.word) == word) {
            corrections.emplace_back(i, replacement);
            ids.insert(i.id);
        }
    }
    if (!corrections.empty())
        applyCorrectionsAndContinue(corrections, ids);
}

void EditorPanelModel::ignoreOnce(const WritingIssue& issue)
{
    if (issue.type == WritingIssue::IssueType::spelling) {
        std::erase_if(m_session, [&](const WritingIssue& i) { return i.id == issue.id; });
    } else {
        const qint64 start = issue.range.location, end = issue.range.location + issue.range.length;
        std::erase_if(m_session, [&](const WritingIssue& i) {
            const qint64 s = std::max(start, i.range.location);
            const qint64 e = std::min(end, i.range.location + i.range.length);
            return e - s > 0;
        });
    }
    selectFirstRemaining(true, false);
    emit changed();
}

void EditorPanelModel::ignoreAllOccurrences(const WritingIssue& issue)
{
    if (issue.type == WritingIssue::IssueType::grammar) {
        ignoreOnce(issue);
        return;
    }
    const QString word = lower(issue.word);
    const bool hadSession = !m_session.empty();
    m_sessionIgnoredWords.insert(word);
    std::erase_if(m_session, [&](const WritingIssue& i) { return lower(i.word) == word; });
    tellCheckerLeavingWord([&] { m_service.ignoreWord(issue.word); });
    selectFirstRemaining(false, !hadSession);
    emit changed();
}

void EditorPanelModel::addToDictionaryAndContinue(const WritingIssue& issue)
{
    const bool hadSession = !m_session.empty();
    const QString word = lower(issue.word);
    std::erase_if(m_session, [&](const WritingIssue& i) { return lower(i.word) == word; });
    tellCheckerLeavingWord([&] {
        if (m_dictionary)
            m_dictionary->learnWord(issue.word);
        m_service.learnWord(issue.word);
    });
    selectFirstRemaining(false, !hadSession);
    emit changed();
}

void EditorPanelModel::tellCheckerLeavingWord(const std::function<void()>& tell)
{
    // The checker announces the change at once, and this panel's own answer to that announcement
    // would pick the next issue and send the editor to it. The action that taught or ignored the
    // word has already taken its issues out and chooses the next one itself, once.
    m_selectedIssue.reset();
    tell();
}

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
    m_selectedIssue = issue;
}

void EditorPanelModel::selectNextAfter(qint64 location, bool withRetry, bool fromList)
{
    const std::vector<WritingIssue> candidates = fromList ? filteredIssues() : m_session;
    if (candidates.empty()) {
        select(std::nullopt);
        return;
    }
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [&](const WritingIssue& i) { return i.range.location >= location; });
    if (it == candidates.end())
        it = candidates.begin();
    select(*it);
    if (withRetry)
        navigateToIssueWithRetry(toRange(it->range));
    else
        navigate(toRange(it->range));
}

void EditorPanelModel::selectFirstRemaining(bool withRetry, bool fromList)
{
    // After a fix or an ignore the walk goes on from the top: the session is in document order,
    // so its first issue is the next one not yet handled.
    selectNextAfter(0, withRetry, fromList);
}

void EditorPanelModel::authorsWordsChanged()
{
    // The service has taken the accepted words out of its result; the session and the
    // selection follow at once, and a fresh analysis finds words the author forgot.
    const std::optional<WritingIssue> selected = m_selectedIssue;
    const bool hadSession = !m_session.empty();
    std::erase_if(m_session, [this](const WritingIssue& i) {
        return i.type == WritingIssue::IssueType::spelling && m_service.isAuthorsWord(i.word);
    });
    if (selected && selected->type == WritingIssue::IssueType::spelling && m_service.isAuthorsWord(selected->word))
        selectNextAfter(selected->range.location, false, !hadSession);
    if (m_active && lastAnalysis())
        m_dictionaryRefresh.start();
    emit changed();
}

QCoro::Task<void> EditorPanelModel::refreshKeepingPlace()
{
    QPointer<EditorPanelModel> self(this);
    const QString text = m_documentText;
    addRunning(1);
    const WritingAnalysisResult result = co_await m_service.analyze(text);
    if (!self)
        co_return;
    addRunning(-1);
    // A newer text, or a newer analysis, brings its own result.
    const auto& published = lastAnalysis();
    if (text != m_documentText || !published || published->analyzedAt != result.analyzedAt)
        co_return;
    keepSessionIssuesIn(result);
    if (!result.isPartialAnalysis)
        recordScore(result);
    emit changed();
}

void EditorPanelModel::keepSessionIssuesIn(const WritingAnalysisResult& result)
{
    const std::vector<WritingIssue> all = result.allIssues();
    const bool hadSession = !m_session.empty();
    const auto found = [&](const WritingIssue& issue) {
        return std::any_of(all.begin(), all.end(), [&](const WritingIssue& i) { return sameFinding(i, issue); });
    };
    std::erase_if(m_session, [&](const WritingIssue& i) { return !found(i); });
    if (!m_selectedIssue)
        return;
    const WritingIssue selected = *m_selectedIssue;
    const bool stillThere = !hadSession
        ? found(selected)
        : std::any_of(m_session.begin(), m_session.end(), [&](const WritingIssue& i) { return i.id == selected.id; });
    if (stillThere) {
        select(selected);
        return;
    }
    selectNextAfter(selected.range.location, false, !hadSession);
}

void EditorPanelModel::navigate(TextRange range)
{
    ++m_navigationGeneration;
    if (m_callbacks.onNavigateToIssue)
        m_callbacks.onNavigateToIssue(range);
}

void EditorPanelModel::navigateToIssueWithRetry(TextRange range)
{
    navigate(range);
    // Once more a moment later, for an editor that had not yet taken in the change before it;
    // not when another issue has been gone to since, whose selection it would take away.
    QTimer::singleShot(navigationRepeatMilliseconds, this, [this, range, generation = m_navigationGeneration] {
        if (generation == m_navigationGeneration)
            navigate(range);
    });
}

// ---- proofing commands ----------------------------------------------------------------------

void EditorPanelModel::stepFiltered(int direction)
{
    const std::vector<WritingIssue> issues = filteredIssues();
    if (issues.empty())
        return;
    size_t next = 0;
    if (m_selectedIssue) {
        const WritingIssue& selected = *m_selectedIssue;
        auto it = std::find_if(issues.begin(), issues.end(), [&](const WritingIssue& i) { return i.id == selected.id; });
        if (it == issues.end())
            it = std::find_if(issues.begin(), issues.end(), [&](const WritingIssue& i) { return sameFinding(i, selected); });
        if (it != issues.end()) {
            const size_t i = size_t(it - issues.begin());
            next = direction > 0 ? (i + 1) % issues.size() : (i + issues.size() - 1) % issues.size();
        } else {
            // The selected issue has gone (fixed, or found again by a newer analysis): the
            // author's place is where it stood, between its neighbours.
            const auto after = std::find_if(issues.begin(), issues.end(),
                                            [&](const WritingIssue& i) { return i.range.location >= selected.range.location; });
            const size_t j = size_t(after - issues.begin());
            next = direction > 0 ? j % issues.size() : (j + issues.size() - 1) % issues.size();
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
    if (!m_selectedIssue || m_selectedIssue->suggestions.isEmpty() || m_isApplyingCorrection)
        return;
    const WritingIssue issue = *m_selectedIssue;
    if (ensureCorrectionSession(issue))
        applyCorrectionsAndContinue({ProofingCorrection(issue, issue.suggestions.front())}, {issue.id});
}

void EditorPanelModel::handleIgnoreIssue()
{
    if (!m_selectedIssue)
        return;
    const WritingIssue issue = *m_selectedIssue;
    if (issue.type == WritingIssue::IssueType::grammar) {
        ignoreOnce(issue);
        return;
    }
    m_service.ignoreWord(issue.word);
    analyzeAndSelectFirstIssue(m_documentText);
}

void EditorPanelModel::highlightSelectedIssue()
{
    if (m_selectedIssue && !m_scopeID.isEmpty())
        m_commands.post(CommandNames::highlightRange, m_scopeID, rangeInfo(toRange(m_selectedIssue->range)));
}

void EditorPanelModel::clearHighlight()
{
    if (!m_scopeID.isEmpty())
        m_commands.post(CommandNames::clearHighlight, m_scopeID);
}

void EditorPanelModel::showContinuity()
{
    if (m_callbacks.onShowContinuity)
        m_callbacks.onShowContinuity();
}

void EditorPanelModel::showRefinement(RefinementType type)
{
    if (m_callbacks.onShowRefinement)
        m_callbacks.onShowRefinement(type);
}

} // namespace mirefell
