/*
 * Runs one proofreading pass over a selection and shows its progress, its suggestions or the
 * reason it failed. render() is the hub: it compares the state and the source's freshness with
 * what is on screen, rebuilds the column if they differ, and starts or cancels the run.
 * checkSelection() awaits the proofreader and comes back through render() with the next state. A
 * cancel token, a generation number and a shared alive flag together keep an outdated run from
 * touching the sheet. A suggestion is passed to the editor after a fresh check that the source is
 * still current.
 */
#include "views/proofreading/LocalProofreadingSheet.h"

#include "views/components/ActivitySpinner.h"
#include "views/components/DividerLine.h"
#include "views/components/EmptyStateView.h"
#include "views/proofreading/ProofreadingSuggestionRow.h"

#include "platform/ondevice/OnDeviceModel.h"
#include "services/proofreading/OnDeviceProofreadingAttempt.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

using OnDeviceProofreading::Failure;

LocalProofreadingSheet::Proofread LocalProofreadingSheet::onDeviceProofreader()
{
    // Captures nothing, so the coroutine depends just on its parameters, which live in its own
    // frame for as long as it runs.
    return [](LocalProofreadingSource source, CancelToken cancel) -> QCoro::Task<Suggestions> {
        auto running = OnDeviceProofreading::suggestionsForSelection(
            {OnDeviceModel::shared(), std::move(source), std::nullopt, std::move(cancel)});
        co_return co_await std::move(running);
    };
}

// An empty `proofread` selects the on-device model. The closing render() already asks whether the
// source is current and may start the run, so the callbacks have to be usable during construction.
LocalProofreadingSheet::LocalProofreadingSheet(LocalProofreadingSource source, std::function<bool()> isSourceCurrent,
                                               SuggestionCallback onShowInEditor, SuggestionCallback onApply,
                                               Proofread proofread, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_isSourceCurrent(std::move(isSourceCurrent)),
      m_onShowInEditor(std::move(onShowInEditor)), m_onApply(std::move(onApply)),
      m_proofread(proofread ? std::move(proofread) : onDeviceProofreader())
{
    setObjectName(QStringLiteral("LocalProofreadingSheet"));
    setWindowTitle(tr("Proofread Selection"));
    setMinimumSize(440, 280);
    resize(520, 440);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    m_toolbarButton = new QPushButton(tr("Cancel"), bar);
    m_toolbarButton->setObjectName(QStringLiteral("ProofreadCancelButton"));
    m_toolbarButton->setAutoDefault(false);
    connect(m_toolbarButton, &QPushButton::clicked, this, &QDialog::reject);
    barRow->addWidget(m_toolbarButton);
    auto* title = new ThemeLabel(tr("Proofread Selection"), AppTheme::Colors::textPrimary,
                                 AppTheme::Typography::headlineSemibold(), bar);
    title->setAlignment(Qt::AlignCenter);
    barRow->addWidget(title, 1);
    // Balances the button so the title stays centred.
    barRow->addSpacing(m_toolbarButton->sizeHint().width());
    outer->addWidget(bar);
    outer->addWidget(new DividerLine(Qt::Horizontal, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ProofreadingContent"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll, 1);
    render();
}

LocalProofreadingSheet::~LocalProofreadingSheet()
{
    *m_alive = false;
    // A sheet can be destroyed without being closed through done(), so the run is cancelled here
    // as well. The coroutine holds its own copy of the alive flag and reads it before touching any
    // member.
    cancelRun();
}

// QDialog's accept() and reject() both end here, so one override covers the button, Escape and an
// applied suggestion.
void LocalProofreadingSheet::done(int result)
{
    // Closing ends the run with the sheet: nothing of it reaches the editor.
    cancelRun();
    QDialog::done(result);
}

void LocalProofreadingSheet::refresh()
{
    render();
}

// Can be called at any time; if nothing has changed it leaves the widgets alone. A source that
// went stale during a run leaves m_state at checking, so if it becomes current again a new run
// starts.
void LocalProofreadingSheet::render()
{
    const bool current = m_isSourceCurrent && m_isSourceCurrent();
    const bool runKey = current && m_state == State::checking;
    m_toolbarButton->setText(runKey ? tr("Cancel") : tr("Done"));
    // Comes before the comparison below because cancelling raises m_generation, which is part of
    // what is compared.
    if (!runKey && m_running)
        cancelRun();
    // Rebuilding just on a difference keeps the existing rows and the scroll position through
    // repeated refreshes.
    const std::tuple<bool, State, quint64> shown{current, m_state, m_generation};
    if (m_shown != shown) {
        m_shown = shown;
        rebuildContent(current);
    }
    // Has to be the last step: a proofreader that finishes without suspending re-enters render()
    // from inside startRun().
    if (runKey && !m_running)
        startRun();
}

void LocalProofreadingSheet::rebuildContent(bool current)
{
    // These point into the column about to be replaced, so they are dropped before the new one is
    // filled.
    m_rows.clear();
    m_retry = nullptr;
    m_panelTitle.clear();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("ProofreadingColumn"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(16);
    const auto finish = [this] {
        m_column->addStretch(1);
        // The old column may hold the button whose click got us here: it goes once that is done.
        if (QWidget* old = m_scroll->takeWidget()) {
            old->hide();
            old->deleteLater();
        }
        // QScrollArea deletes a widget it still holds when given another, so the old column had to
        // be taken out first.
        m_scroll->setWidget(m_content);
    };

    // A stale source wins over each state: finished suggestions are not shown for a text that has
    // since changed.
    if (!current || m_state == State::changed) {
        addPanel(QStringLiteral("arrow.clockwise"), tr("Manuscript Changed"),
                 tr("Select the current text and run Proofread Selection again."));
        return finish();
    }
    switch (m_state) {
    case State::checking: {
        // An item of the column like the others: at the top, on the leading side.
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new ActivitySpinner(ControlSize::regular, m_content));
        auto* label = new ThemeLabel(tr("Checking selection on this device\u2026"), AppTheme::Colors::textSecondary,
                                     AppTheme::Typography::body(), m_content);
        label->setObjectName(QStringLiteral("ProofreadingProgressLabel"));
        row->addWidget(label);
        row->addStretch(1);
        m_column->addLayout(row);
        break;
    }
    case State::results:
        if (m_results.empty())
            addPanel(QStringLiteral("checkmark.circle"), tr("No Suggestions"),
                     tr("No spelling, grammar, or punctuation changes were suggested for this selection."));
        else
            addRows(m_results, true);
        break;
    case State::failed: {
        // State::failed requires m_failure to be set; checkSelection() fills it before it changes
        // the state.
        const Failure& failure = *m_failure;
        switch (failure.kind()) {
        case Failure::Kind::partial: {
            auto* heading = new QHBoxLayout;
            heading->setSpacing(6);
            heading->addWidget(new SymbolView(QStringLiteral("exclamationmark.circle"), 16, AppTheme::Colors::warning,
                                              m_content));
            auto* title = new ThemeLabel(tr("Proofreading Incomplete"), AppTheme::Colors::textPrimary,
                                         AppTheme::Typography::headlineSemibold(), m_content);
            heading->addWidget(title);
            heading->addStretch(1);
            m_column->addLayout(heading);
            m_panelTitle = title->text();
            auto* text = new ThemeLabel(failure.description(), AppTheme::Colors::textSecondary,
                                        AppTheme::Typography::body(), m_content);
            text->setWordWrap(true);
            m_column->addWidget(text);
            // The suggestions found before the failure stay usable, with the same two actions as
            // in a complete result.
            addRows(failure.suggestions(), false);
            m_retry = new StyledButton(tr("Retry"), SecondaryButtonStyle{}, m_content);
            m_retry->setObjectName(QStringLiteral("ProofreadRetryButton"));
            // The state must change before render(), which takes checking without a running pass
            // as the signal to start one.
            connect(m_retry, &QPushButton::clicked, this, [this] {
                m_state = State::checking;
                m_failure.reset();
                render();
            });
            m_column->addWidget(m_retry, 0, Qt::AlignLeft);
            break;
        }
        case Failure::Kind::unavailable:
            addPanel(QStringLiteral("exclamationmark.circle"), tr("On-Device Model Unavailable"), failure.description());
            break;
        case Failure::Kind::selectionTooLong:
            addPanel(QStringLiteral("text.badge.minus"), tr("Selection Too Long"), failure.description());
            break;
        case Failure::Kind::generationFailed:
            addPanel(QStringLiteral("exclamationmark.circle"), tr("Proofreading Failed"), failure.description());
            break;
        }
        break;
    }
    case State::changed:
        break;
    }
    finish();
}

void LocalProofreadingSheet::addPanel(const QString& symbol, const QString& title, const QString& description)
{
    auto* panel = new EmptyStateView(symbol, title, description, QString(), {}, AppTheme::Colors::textSecondary,
                                     m_content);
    panel->setObjectName(QStringLiteral("ProofreadingPanel"));
    panel->setMinimumHeight(220);
    m_panelTitle = title;
    m_column->addWidget(panel, 1);
}

// Each action holds its own copy of the suggestion, because m_results and m_failure can be
// replaced while a row still exists.
void LocalProofreadingSheet::addRows(const Suggestions& suggestions, bool dividers)
{
    for (const LocalProofreadingSuggestion& suggestion : suggestions) {
        auto* row = new ProofreadingSuggestionRow(
            suggestion, [this, suggestion] { choose(suggestion, m_onShowInEditor); },
            [this, suggestion] { choose(suggestion, m_onApply); }, m_content);
        m_rows.push_back(row);
        m_column->addWidget(row);
        if (dividers) {
            auto* line = new DividerLine(Qt::Horizontal, m_content);
            line->setObjectName(QStringLiteral("SuggestionDivider"));
            m_column->addWidget(line);
        }
    }
}

// Checks the source again at the click, since it may have changed after the rows were drawn. The
// sheet closes when the callback returns true; a missing callback or a false is treated as a
// changed manuscript.
void LocalProofreadingSheet::choose(const LocalProofreadingSuggestion& suggestion, const SuggestionCallback& callback)
{
    if (!m_isSourceCurrent || !m_isSourceCurrent()) {
        m_state = State::changed;
        render();
        return;
    }
    if (callback && callback(suggestion)) {
        accept();
        return;
    }
    m_state = State::changed;
    render();
}

void LocalProofreadingSheet::startRun()
{
    // Flag and token are set before the call, because the coroutine starts at once and may finish
    // before it returns.
    m_running = true;
    m_cancel = std::make_shared<CancelFlag>();
    checkSelection(++m_generation, m_cancel);
}

// Sets the token so the proofreader can stop, and raises the generation so a late answer no longer
// matches. If run 4 is cancelled the number becomes 5 and the next run gets 6, so run 4 can never
// be taken for it. A second call in a row changes nothing.
void LocalProofreadingSheet::cancelRun()
{
    if (m_cancel)
        m_cancel->cancelled = true;
    m_cancel.reset();
    if (m_running) {
        m_running = false;
        ++m_generation;
    }
}

QCoro::Task<void> LocalProofreadingSheet::checkSelection(quint64 generation, CancelToken cancel)
{
    // Copied before the first suspension, since the member cannot be read once the sheet is gone.
    const auto alive = m_alive;
    Suggestions found;
    std::exception_ptr error;
    try {
        auto running = m_proofread(m_source, cancel);
        found = co_await std::move(running);
    } catch (...) {
        // Kept for later, so the checks below come first for a failed run as well as a successful
        // one.
        error = std::current_exception();
    }
    // A run cancelled by closing the sheet or by a stale source leaves the state alone.
    if (!*alive || isCancelled(cancel) || generation != m_generation)
        co_return;
    // Marks the run as ended before render(), which would otherwise cancel it and raise the
    // generation once more.
    m_running = false;
    m_cancel.reset();
    if (!m_isSourceCurrent || !m_isSourceCurrent()) {
        m_state = State::changed;
    } else if (!error) {
        m_results = std::move(found);
        m_state = State::results;
    } else {
        try {
            // The stored exception has to be thrown again to be sorted by type. A Failure is kept
            // with its details, and an unknown exception becomes the general generation failure.
            std::rethrow_exception(error);
        } catch (const Failure& failure) {
            m_failure = failure;
        } catch (const CancellationError&) {
            co_return;
        } catch (...) {
            m_failure = Failure::generationFailed();
        }
        m_state = State::failed;
    }
    render();
}

} // namespace mirefell
