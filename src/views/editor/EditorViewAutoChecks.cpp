// The editor view's automatic story-bible checks after a typing pause: the entity extraction adds
// the new characters, places and other entities it finds to this book's story bible, then the
// continuity check compares the text with the profiles of this book and its series bible and
// keeps the issues it finds, opening the issues sheet by itself when one is an error. Both are
// switched on in the AI settings; both stay silent: no progress, no message, nothing retried.

#include "views/editor/EditorView.h"

#include "models/ai/AISettings.h"
#include "models/story/ContinuityIssue.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/checks/ContinuityCheckerService.h"
#include "services/ai/checks/EntityExtractionService.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "views/editor/EditorTextCounts.h"
#include "views/editor/RichTextEditor.h"

#include <QPointer>

MIREFELL_LOG(lcEditorViewAutoChecks, "EditorViewAutoChecks")

namespace mirefell {

void EditorView::setAutoCheckPause(int milliseconds)
{
    m_autoCheckTimer.setInterval(milliseconds);
}

void EditorView::scheduleAutoChecks()
{
    // Every change starts the pause again: only the change after which the author stays idle runs.
    ++m_autoCheckGeneration;
    m_autoCheckTimer.start();
}

std::optional<EditorView::AutoCheckInput> EditorView::prepareAutoCheck()
{
    if (!m_context)
        return std::nullopt;
    AutoCheckInput input;
    input.text = m_editor->plainText();
    input.words = m_counts->wordCount();
    auto profiles = story::profilesInScope(*m_context, m_documentID);
    if (!profiles)
        return std::nullopt;
    input.profiles = std::move(*profiles);
    return input;
}

QCoro::Task<void> EditorView::runAutoChecks(quint64 generation)
{
    if (generation != m_autoCheckGeneration || !m_context || m_documentID.isEmpty())
        co_return;
    const auto settings = AISettings::stored(*m_context);
    if (!settings || !*settings)
        co_return;
    const bool extract = (*settings)->autoExtractEntities();
    const bool check = (*settings)->autoContinuityCheck();
    const qint64 threshold = (*settings)->autoExtractMinWords();
    const qint64 words = m_counts->wordCount();
    if (std::abs(words - m_lastWordCount) < threshold)
        co_return;
    m_lastWordCount = words;
    QPointer<EditorView> self(this);
    // The extraction first, so the check sees the profiles it has just added.
    if (extract && !m_isExtractingEntities)
        co_await runAutoEntityExtraction();
    if (!self)
        co_return;
    if (check && !m_isCheckingContinuity)
        co_await runAutoContinuityCheck();
    if (self)
        emit autoChecksFinished();
}

QCoro::Task<void> EditorView::runAutoEntityExtraction()
{
    if (m_isExtractingEntities)
        co_return;
    QPointer<EditorView> self(this);
    m_isExtractingEntities = true;
    const auto finish = [&] {
        if (self)
            m_isExtractingEntities = false;
    };
    const auto settings = AISettings::stored(*m_context);
    auto input = prepareAutoCheck();
    if (!settings || !*settings || !input) {
        finish();
        co_return;
    }
    co_await story::extractAndSaveEntities(*m_context, **settings, m_aiServices, input->text, m_documentID, m_title,
                                           std::move(input->profiles));
    finish();
}

QCoro::Task<void> EditorView::runAutoContinuityCheck()
{
    if (m_isCheckingContinuity)
        co_return;
    QPointer<EditorView> self(this);
    m_isCheckingContinuity = true;
    const auto settings = AISettings::stored(*m_context);
    auto input = prepareAutoCheck();
    if (!settings || !*settings || !input) {
        m_isCheckingContinuity = false;
        co_return;
    }
    auto checker = std::make_shared<story::ContinuityCheckerService>(**settings, m_aiServices);
    checker->loadProfiles(input->profiles);
    std::optional<story::ContinuityCheckReport> report;
    try {
        auto checking = checker->checkContent(input->text, m_documentID, m_title, std::nullopt);
        report = co_await std::move(checking);
    } catch (...) {
        qCInfo(lcEditorViewAutoChecks).noquote()
            << "event autoContinuity outcome=failed reason=" << ai::describeFailure(std::current_exception());
    }
    if (!self)
        co_return;
    m_isCheckingContinuity = false;
    // A failed check leaves the earlier issues; a completed one replaces them, none included,
    // so the sheet never shows contradictions the text no longer has.
    if (!report)
        co_return;
    m_continuityIssues.clear();
    bool hasError = false;
    for (const auto& issue : report->issues) {
        m_continuityIssues.push_back(ContinuityIssuesSheet::Issue::from(*issue));
        hasError = hasError || issue->severity() == IssueSeverity::error;
    }
    if (hasError)
        showContinuityIssues();
    else if (m_issuesSheet && m_continuityIssues.empty())
        m_issuesSheet->close();
}

void EditorView::showContinuityIssues()
{
    // One sheet, always on the issues of the latest check.
    if (m_issuesSheet)
        m_issuesSheet->deleteLater();
    auto* sheet = new ContinuityIssuesSheet(m_continuityIssues, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->resize(std::max(sheet->width(), 560), std::max(sheet->height(), std::max(480, int(height() * 0.8))));
    m_issuesSheet = sheet;
    sheet->open();
}

} // namespace mirefell
