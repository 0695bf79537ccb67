#pragma once

// Checks a draft for spelling and grammar, computes its statistics and editor score, and
// publishes the result for the editor panel.
//
// Every check runs on a worker thread; the GUI thread only starts the stages and publishes
// their results, so typing never waits on a check. Long drafts are checked in two stages: a
// quick first result over a leading part, marked partial, then a continuation that checks the
// rest and replaces it with the complete result.
//
// Every call of analyze() starts a new generation: it cancels the checks still running for
// older ones (their passes stop and return what they found so far), and only the newest
// generation publishes. So a continuation of an earlier draft can never overwrite the result
// of a later one.

#include "models/editor/WritingAnalysisResult.h"
#include "platform/text/AttributedString.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace mirefell {

class GrammarChecker;
class Settings;
template <class T>
class Preference;
class SpellChecker;

class WritingAnalysisService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing NOTIFY isAnalyzingChanged)
    Q_PROPERTY(bool isContinuingAnalysis READ isContinuingAnalysis NOTIFY isContinuingAnalysisChanged)
    Q_PROPERTY(double analysisProgress READ analysisProgress NOTIFY analysisProgressChanged)
    Q_PROPERTY(int currentIssueIndex READ currentIssueIndex NOTIFY currentIssueIndexChanged)
public:
    static constexpr int maxIssues = 500;
    static constexpr int spellDocumentTag = 0;

    // A check through the author's AI provider, used instead of a system pass while its
    // switch ("AISettings.useAISpelling" / "AISettings.useAIGrammar") is on. None when the check
    // failed: the system pass then answers, so a failed check never reads as a clean text.
    using AICheck = std::function<QCoro::Task<std::optional<std::vector<WritingIssue>>>(QString text)>;

    static WritingAnalysisService& shared();

    WritingAnalysisService(SpellChecker& spellChecker, GrammarChecker& grammarChecker, Settings& settings,
                           QObject* parent = nullptr);
    ~WritingAnalysisService() override;

    bool isAnalyzing() const { return m_runningAnalyses > 0; }
    bool isContinuingAnalysis() const { return m_isContinuingAnalysis; }
    double analysisProgress() const { return m_analysisProgress; }
    const std::optional<WritingAnalysisResult>& lastAnalysis() const { return m_lastAnalysis; }
    int currentIssueIndex() const { return m_currentIssueIndex; }

    // Runs an analysis, publishes its result (unless a newer analysis started meanwhile) and
    // returns it; may start a continuation. Never fails.
    QCoro::Task<WritingAnalysisResult> analyze(QString text);
    void updateLastAnalysis(WritingAnalysisResult result);
    void clearAnalysis();

    std::optional<WritingIssue> nextIssue();
    std::optional<WritingIssue> previousIssue();
    std::optional<WritingIssue> issue(int index);
    std::optional<WritingIssue> currentIssue() const;

    void learnWord(const QString& word);
    void unlearnWord(const QString& word);
    void ignoreWord(const QString& word);
    bool hasLearnedWord(const QString& word) const;
    // Whether the author's dictionary or the words ignored in spell document 0 accept `word`.
    bool isAuthorsWord(const QString& word) const;

    void setAISpellingCheck(AICheck check) { m_aiSpelling = std::move(check); }
    void setAIGrammarCheck(AICheck check) { m_aiGrammar = std::move(check); }
    // Aborts the AI checks of the analyses a newer one overtook (called as each analysis starts),
    // so typing pauses never stack provider requests.
    void setAIAbort(std::function<void()> abort) { m_aiAbort = std::move(abort); }
    // The pauses of the continuation before its spelling and grammar passes (0.5 s and 0.3 s).
    void setContinuationPauses(int spellingMilliseconds, int grammarMilliseconds);

    // --- the computations behind the records, exposed for the report and for tests ----------
    static WritingStatistics calculateStatistics(const QString& text);
    static int countSyllablesInWord(QStringView lowerCasedWord);
    static qint64 editorScore(qint64 spellingCount, qint64 grammarCount, const WritingStatistics& stats);
    // The words of the size decision: the non-empty pieces between space characters (U+0020
    // alone; line breaks and tabs separate nothing here).
    static qint64 sizeDecisionWordCount(const QString& text);
    // The UTF-16 length of the leading part checked first: 40,000 characters (grapheme
    // clusters) above 20,000 words, 50,000 above 12,000, else the whole text; a cut that would
    // fall inside a word moves back to the white space before it.
    static int firstStageLength(const QString& text, qint64 words);
    // A checker's misspelled range widened to the whole word (letters, digits, apostrophes).
    static TextRange findActualWordRange(const QString& text, TextRange range);

signals:
    void isAnalyzingChanged(bool);
    void isContinuingAnalysisChanged(bool);
    void analysisProgressChanged(double);
    void lastAnalysisChanged();
    void currentIssueIndexChanged(int);

private:
    using CancelFlag = std::shared_ptr<std::atomic_bool>;

    QCoro::Task<std::vector<WritingIssue>> spellingPass(QString text, int maxCount, qint64 offsetAdjustment,
                                                        CancelFlag cancel, bool limited);
    QCoro::Task<std::vector<WritingIssue>> grammarPass(QString text, int maxCount, qint64 offsetAdjustment,
                                                       CancelFlag cancel, bool limited);
    QCoro::Task<void> continueAnalysis(QString fullText, int offsetAdjustment,
                                       std::vector<WritingIssue> existingSpelling,
                                       std::vector<WritingIssue> existingGrammar, WritingStatistics stats,
                                       quint64 generation, CancelFlag cancel);
    void setProgress(double progress);
    void setContinuing(bool continuing);
    void setCurrentIssueIndex(int index);
    void publish(WritingAnalysisResult result, bool resetIndex);
    bool aiSwitch(const Preference<bool>& preference) const;

    SpellChecker& m_spellChecker;
    GrammarChecker& m_grammarChecker;
    Settings& m_settings;
    QThreadPool* m_pool = nullptr;

    int m_runningAnalyses = 0;
    bool m_isContinuingAnalysis = false;
    double m_analysisProgress = 0;
    std::optional<WritingAnalysisResult> m_lastAnalysis;
    int m_currentIssueIndex = 0;

    quint64 m_generation = 0;
    CancelFlag m_cancel;             // of the newest analysis and its continuation
    AICheck m_aiSpelling;
    AICheck m_aiGrammar;
    std::function<void()> m_aiAbort;
    int m_spellingPause = 500;
    int m_grammarPause = 300;
};

} // namespace mirefell
