#pragma once
// The state of one proofing panel beside one editor screen: which sections are open, the issue
// filter, the correction session (an ordered work list of issues, kept pointing at the words
// they name while the author edits and fixes), the selected issue, and the analysis runs. The
// analysis itself is the shared WritingAnalysisService's and runs off the GUI thread; this
// object only starts runs (at most one per typing pause) and folds their results in.
//
// The panel serves one editor: the screen gives it its scope id, to which it addresses its
// "highlightRange"/"clearHighlight". The proofing commands ("proofingNextIssue", ...) reach
// every panel on screen, whichever editor they name.
//
// Score history: every complete analysis is recorded with no document id, titled by the
// opening of its text (EditorPanelScoreHistory); the AI checks' switches and failures are EditorPanelAIChecks'.
//
// GUI thread only.

#include "models/editor/WritingAnalysisResult.h"
#include "platform/text/AttributedString.h"
#include "services/proofreading/ProofingCorrection.h"
#include "viewmodels/EditorPanelAIChecks.h"
#include "viewmodels/EditorPanelScoreHistory.h"

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace mirefell {

class CommandCenter;
class CustomDictionaryManager;
class Settings;
class WritingAnalysisService;
namespace store {
class ModelContext;
}

class EditorPanelModel : public QObject {
    Q_OBJECT
public:
    enum class EditorSection { score, corrections, refinements, continuity, insights };
    enum class IssueFilterType { all, spelling, grammar };
    enum class RefinementType { conciseness, clarity, formality };

    static QString title(EditorSection section);
    static QString toRaw(IssueFilterType type);
    static std::optional<IssueFilterType> filterFromRaw(const QString& raw);
    static QString refinementTitle(RefinementType type);
    // "Excellent" (90-100), "Good", "Fair", "Needs Work", else "Needs Attention".
    static QString scoreBand(qint64 score);
    static constexpr int reanalysisDelayMilliseconds = 2000;
    static constexpr int navigationRepeatMilliseconds = 100;
    static const QString staleNotice;

    struct Callbacks {
        std::function<void(TextRange)> onNavigateToIssue;
        std::function<ProofingCorrectionApplicationResult(const std::vector<ProofingCorrection>&)> onApplyCorrections;
        std::function<void()> onShowContinuity;
        std::function<void(RefinementType)> onShowRefinement;
    };

    // `dictionary` may be null (learning then only teaches the analysis' checker); `context`
    // may be null (no score history is kept).
    EditorPanelModel(WritingAnalysisService& service, Settings& settings, CommandCenter& commands,
                     CustomDictionaryManager* dictionary, store::ModelContext* context, QObject* parent = nullptr);
    ~EditorPanelModel() override;

    void setCallbacks(Callbacks callbacks);
    const Callbacks& callbacks() const;
    // Whether the panel is on screen: only a shown panel answers the proofing commands.
    void setActive(bool active);
    bool isActive() const;
    void setScopeID(const QString& scopeID);
    const QString& scopeID() const;
    // Where score history is recorded and its trend read.
    EditorPanelScoreHistory& scoreHistory() const;

    // The document's plain text; every later value after the first is a text change.
    void setDocumentText(const QString& text);
    const QString& documentText() const;

    WritingAnalysisService& analysisService() const { return m_service; }
    const std::optional<WritingAnalysisResult>& lastAnalysis() const;
    bool isAnalyzing() const;
    bool isReanalysisPending() const;
    void cancelPendingReanalysis();
    bool isApplyingCorrection() const;
    const std::optional<QString>& correctionNotice() const;
    const std::optional<QString>& pendingProgrammaticText() const;
    const std::vector<WritingIssue>& activeCorrectionSession() const;
    const std::optional<WritingIssue>& selectedIssue() const;
    const std::set<QString>& sessionIgnoredWords() const;

    bool isExpanded(EditorSection section) const;
    void toggleSection(EditorSection section);
    IssueFilterType filterType() const;
    void setFilterType(IssueFilterType type);
    std::optional<qint64> countForFilterType(IssueFilterType type) const;
    std::vector<WritingIssue> filteredIssues() const;
    // The stored "proofingShowApplied" preference, true while never set.
    bool showAppliedIssues() const;

    // The AI checks' switches and failures; changing a switch starts a new analysis.
    EditorPanelAIChecks& aiChecks() const;

    // ---- analysis runs ----------------------------------------------------------------------
    // A plain run (first appearance, refresh).
    void analyzeDocument();
    // The run after a typing pause: analyses and rebuilds the session when one existed.
    QCoro::Task<void> analyzeAndMergeWithSession();
    void updateSessionForTextChange(const QString& oldText, const QString& newText);

    // ---- the correction session -------------------------------------------------------------
    void startCorrectionSession(const std::vector<WritingIssue>& issues);
    WritingIssue validateAndFixRange(const WritingIssue& issue) const;
    bool ensureCorrectionSession(const WritingIssue& issue);
    void applyCorrectionsAndContinue(const std::vector<ProofingCorrection>& corrections, const std::set<QString>& removing);
    std::vector<WritingIssue> shiftedSession(const std::vector<ProofingCorrection>& corrections) const;
    int occurrenceCount(const WritingIssue& issue) const;
    void applySuggestion(const WritingIssue& issue, const QString& suggestion);
    void fixAllOccurrences(const WritingIssue& issue, const QString& replacement);
    void ignoreOnce(const WritingIssue& issue);
    void ignoreAllOccurrences(const WritingIssue& issue);
    void addToDictionaryAndContinue(const WritingIssue& issue);
    // The chevrons of the issue navigator: through every issue of the analysis.
    void stepAnalysisIssue(bool forward);

    // ---- proofing commands --------------------------------------------------------------------
    void handleNextIssue();
    void handlePreviousIssue();
    void handleApplyFirstSuggestion();
    void handleIgnoreIssue();

    // The hover highlight of the selected issue, in this panel's editor.
    void highlightSelectedIssue();
    void clearHighlight();

    void showContinuity();
    void showRefinement(RefinementType type);

signals:
    void changed();

private:
    QCoro::Task<void> runPlainAnalysis();
    // Selects the session's first issue and shows it in the editor; none when the session is empty.
    void selectFirstRemaining(bool withRetry);
    QCoro::Task<void> refreshAfterStaleCorrection();
    QCoro::Task<void> analyzeAndSelectFirstIssue(QString text);
    void navigateToIssueWithRetry(TextRange range);
    void navigate(TextRange range);
    void select(const std::optional<WritingIssue>& issue);
    void stepFiltered(int direction);
    std::vector<WritingIssue> sessionFrom(std::vector<WritingIssue> issues) const;
    void setAnalyzing(bool analyzing);

    WritingAnalysisService& m_service;
    Settings& m_settings;
    CommandCenter& m_commands;
    // The panel's session, filter and runs.
    struct Impl;
    std::unique_ptr<Impl> d;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
