#pragma once
// The proofing side panel of an editor screen: the header (report export, dictionary,
// refresh), the editor score with its trend, the corrections with the issue navigator, the
// refinements, the continuity check and the text statistics. Its behaviour lives in
// EditorPanelModel; this widget draws it and forwards the author's clicks.
//
// Each panel analyses its own document with its own analysis service: two windows with panels
// never share, cancel or overwrite each other's results.

#include "viewmodels/EditorPanelModel.h"
#include "platform/DeferredCall.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace mirefell {

class AIGrammarService;
class AISpellingService;

class EditorPanelView : public QWidget {
    Q_OBJECT
public:
    // Where the panels record the score history (the application's store).
    static void setModelContext(store::ModelContext* context);
    // The AI checks every panel's analysis uses while their switches are on (set once at
    // start-up; none: the panels check with the system checkers only).
    static void setAIServices(AISpellingService* spelling, AIGrammarService* grammar);

    explicit EditorPanelView(const QString& scopeID, QWidget* parent = nullptr, EditorPanelModel* model = nullptr,
                             CommandCenter* commands = nullptr);

    EditorPanelModel* model() const { return m_model; }
    void setScopeID(const QString& scopeID) { m_model->setScopeID(scopeID); }
    // The text analysed; the score history is titled by its opening, not by the document.
    void setDocumentText(const QString& text) { m_model->setDocumentText(text); }
    void setCallbacks(std::function<void(TextRange)> navigate,
                      std::function<ProofingCorrectionApplicationResult(const std::vector<ProofingCorrection>&)> apply,
                      std::function<void()> continuity, std::function<void(int)> refinement);
    // The panel came on screen: its first analysis. Leaving cancels a pending re-analysis.
    void appear();
    void disappear();
    // Another document in the host's editor: a fresh panel state (sections, session, selection,
    // ignored words, result) with the same callbacks and scope.
    void startOver();

    // Report export to `path` in a format; false with the message on failure.
    bool exportReport(int format, const QString& path, QString* error = nullptr);
    // The report's document title: the first 50 characters of the document's text.
    static QString reportTitle(const QString& text);
    // Why the last report export failed, while its "Export Failed" alert is up; empty otherwise.
    QString exportErrorMessage() const { return m_exportErrorMessage; }
    // The section's rows, rebuilt on every change (for tests and accessibility).
    QWidget* body() const { return m_body; }
    // A change of the model waits to be drawn (the body is rebuilt on the next turn).
    bool isRebuildPending() const { return m_rebuild.isPending(); }
    QString trendSymbol() const;

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    EditorPanelModel* makeModel(CommandCenter& commands);
    void scheduleRebuild();
    void rebuild();
    void addHeader(QVBoxLayout* column);
    // The section's header; the layout its body goes into, none while it is closed.
    // `overflowTop`: how far the body's first row draws above its own top, into the header's
    // space below its title (the score ring's stroke); the body's box makes room for it there.
    QVBoxLayout* addSectionHeader(QVBoxLayout* column, EditorPanelModel::EditorSection section, int overflowTop = 0);
    // A click on a section's header: the section opens or closes, animated.
    void toggleSection(EditorPanelModel::EditorSection section);
    void openSectionJustToggled();
    void addScoreSection(QVBoxLayout* column);
    void addCorrectionsSection(QVBoxLayout* column);
    void addAISwitches(QVBoxLayout* column);
    void addNavigator(QVBoxLayout* column, const WritingIssue& issue);
    void addRefinementsSection(QVBoxLayout* column);
    void addContinuitySection(QVBoxLayout* column);
    void addInsightsSection(QVBoxLayout* column);
    void chooseReportDestination(int format);
    void showExportFailure(const QString& message);
    bool exportReport(const WritingAnalysisResult& analysis, const QString& title, int format, const QString& path,
                      QString* error);

    EditorPanelModel* m_model;
    CommandCenter* m_commands = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_body = nullptr;
    DeferredCall m_rebuild{this, [this] { rebuild(); }};
    std::optional<EditorPanelModel::EditorSection> m_opening;
    bool m_restyleWhenShown = false;
    // Why the last report could not be written: set while the "Export Failed" alert shows it.
    QString m_exportErrorMessage;
    QPointer<QMessageBox> m_exportFailedAlert;
};

} // namespace mirefell
