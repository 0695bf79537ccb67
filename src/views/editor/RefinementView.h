#pragma once
// The refinement sheet: one AI refinement pass (conciseness, clarity or formality) over the whole
// text of the open document, its suggestions, and applying them one at a time. The sheet never
// edits the document itself: it asks the editor through its apply callback, which answers stale
// when the document is no longer the text the sheet expects, and then the sheet asks the author
// to analyse again.
//
// The analysis is awaited on the event loop, so the author keeps typing while it runs. Closing
// the sheet does not stop it; its result is simply not shown.

#include "services/proofreading/RefinementService.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace mirefell {

class StyledButton;
class ThemeLabel;
namespace ai {
class AIServiceManager;
}
namespace store {
class ModelContext;
}

class RefinementView : public QDialog {
    Q_OBJECT
public:
    using ApplySuggestion =
        std::function<ProofingCorrectionApplicationResult(const AIRefinementSuggestion&, const QString& expectedText)>;
    enum class Page { start, loading, error, noSuggestions, suggestions };
    static const QString staleNotice;

    // `loadSettings` gives the provider, model and context of each run (read when the sheet is
    // built and again to name the provider of a failure); `services` the provider layer.
    RefinementView(RefinementType refinementType, QString documentContent, ApplySuggestion onApplySuggestion,
                   std::function<RefinementSettings()> loadSettings, ai::AIServiceManager* services = nullptr,
                   QWidget* parent = nullptr);
    ~RefinementView() override;

    // The settings of a run: the stored AI settings with the proofreading overrides on top, and
    // the context of the chosen model as the assistant knows it.
    static RefinementSettings storedSettings(store::ModelContext* context);

    // Where a run reads the document's text as it is at that moment; none when the document can
    // no longer say (the text of the last run is analysed again). Without it every run analyses
    // the text the sheet was built with.
    void setCurrentText(std::function<std::optional<QString>()> currentText) { m_currentText = std::move(currentText); }

    void runAnalysis();
    void applySuggestion(int index);

    Page page() const;
    bool isAnalyzing() const { return m_isAnalyzing; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& applicationNotice() const { return m_applicationNotice; }
    const std::optional<RefinementResult>& result() const { return m_result; }
    const std::vector<AIRefinementSuggestion>& suggestions() const { return m_suggestions; }
    QPushButton* reanalyzeButton() const { return m_reanalyze; }

private:
    void build();
    QWidget* buildStartPage();
    QWidget* buildLoadingPage();
    QWidget* buildErrorPage();
    QWidget* buildNoSuggestionsPage();
    QWidget* buildSuggestionsPage();
    void refresh();
    void fillSuggestions();
    void easeRowHeight(QWidget* row, QSize from);
    QCoro::Task<void> analyzeNow();

    RefinementType m_type;
    QString m_documentContent;
    std::function<std::optional<QString>()> m_currentText;
    ApplySuggestion m_onApply;
    std::function<RefinementSettings()> m_loadSettings;
    ai::AIServiceManager* m_services;
    std::unique_ptr<RefinementService> m_service;

    std::optional<RefinementResult> m_result;
    std::vector<AIRefinementSuggestion> m_suggestions;
    bool m_isAnalyzing = false;
    std::optional<QString> m_errorMessage;
    bool m_hasAnalyzed = false;
    std::optional<QString> m_expectedDocumentText;
    std::optional<QString> m_applicationNotice;
    std::set<QString> m_expanded; // suggestion ids whose rows are open
    // The row whose chevron was just clicked grows or shrinks from this height to its new one.
    std::optional<std::pair<QString, QSize>> m_resizingRow;
    quint64 m_run = 0;

    ThemeLabel* m_notice = nullptr;
    QPushButton* m_reanalyze = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_startPage = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_noSuggestionsPage = nullptr;
    QWidget* m_suggestionsPage = nullptr;
    ThemeLabel* m_errorLabel = nullptr;
    ThemeLabel* m_countLabel = nullptr;
    ThemeLabel* m_appliedLabel = nullptr;
    ThemeLabel* m_summaryLabel = nullptr;
    QWidget* m_header = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
