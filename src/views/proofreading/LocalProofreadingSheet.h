#pragma once
// The selection proofreading sheet ("Proofread Selection"): proofreads one captured passage on
// this computer, lists the suggested corrections, and hands one chosen suggestion back to the
// editor to be shown or applied. The sheet never edits the document: the editor's callbacks
// record the request and the editor carries it out once the sheet has closed.
//
// Every decision is guarded by isSourceCurrent: a passage that changed under the sheet ends in
// the "Manuscript Changed" panel, whether that is found before a run, when a run ends or when a
// suggestion is chosen. One run at a time; closing the sheet cancels it (the request is
// aborted) and its late result is dropped.

#include "services/proofreading/LocalProofreadingSource.h"
#include "services/proofreading/OnDeviceProofreadingFailure.h"

#include "platform/TaskScope.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace mirefell {

class ProofreadingSuggestionRow;

class LocalProofreadingSheet : public QDialog {
    Q_OBJECT
public:
    enum class State { checking, results, failed, changed };
    using Suggestions = std::vector<LocalProofreadingSuggestion>;
    // One proofreading run of the passage; fails with OnDeviceProofreading::Failure, the
    // cancellation error or anything else (shown as a generation failure).
    using Proofread = std::function<QCoro::Task<Suggestions>(LocalProofreadingSource, CancelToken)>;
    using SuggestionCallback = std::function<bool(const LocalProofreadingSuggestion&)>;

    // The application's proofreader: the shared on-device model and the custom dictionary.
    static Proofread onDeviceProofreader();

    LocalProofreadingSheet(LocalProofreadingSource source, std::function<bool()> isSourceCurrent,
                           SuggestionCallback onShowInEditor, SuggestionCallback onApply, Proofread proofread = {},
                           QWidget* parent = nullptr);
    ~LocalProofreadingSheet() override;

    const LocalProofreadingSource& source() const { return m_source; }
    State state() const { return m_state; }
    const Suggestions& results() const { return m_results; }
    const std::optional<OnDeviceProofreading::Failure>& failure() const { return m_failure; }
    bool isRunning() const { return m_running; }

    // Asks isSourceCurrent again and redraws: the editor calls it whenever its text changes.
    void refresh();

    QPushButton* toolbarButton() const { return m_toolbarButton; }
    QPushButton* retryButton() const { return m_retry; }
    const std::vector<ProofreadingSuggestionRow*>& rows() const { return m_rows; }
    // The title of the panel shown (empty while the list or the progress shows).
    const QString& panelTitle() const { return m_panelTitle; }

    void done(int result) override;

private:
    void render();
    void rebuildContent(bool current);
    void startRun();
    void cancelRun();
    QCoro::Task<void> checkSelection(quint64 generation, CancelToken cancel);
    void choose(const LocalProofreadingSuggestion& suggestion, const SuggestionCallback& callback);
    void addPanel(const QString& symbol, const QString& title, const QString& description);
    void addRows(const Suggestions& suggestions, bool dividers);

    LocalProofreadingSource m_source;
    std::function<bool()> m_isSourceCurrent;
    SuggestionCallback m_onShowInEditor;
    SuggestionCallback m_onApply;
    Proofread m_proofread;

    State m_state = State::checking;
    Suggestions m_results;
    std::optional<OnDeviceProofreading::Failure> m_failure;
    bool m_running = false;
    quint64 m_generation = 0;
    CancelToken m_cancel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // What the content shows now: (source current, state, generation of the results).
    std::optional<std::tuple<bool, State, quint64>> m_shown;

    QPushButton* m_toolbarButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPushButton* m_retry = nullptr;
    std::vector<ProofreadingSuggestionRow*> m_rows;
    QString m_panelTitle;
};

} // namespace mirefell
