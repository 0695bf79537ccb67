// The editor screen's automatic story-bible checks after a typing pause: the entity extraction
// and the continuity check, each switched on in the AI settings, and the issues sheet that the
// continuity check opens by itself when it finds an error.

#include "views/editor/DocumentEditorView.h"

#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/library/DocumentManager.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "services/ai/checks/ContinuityCheckerService.h"
#include "services/ai/checks/EntityExtractionService.h"
#include "services/story/ManuscriptLinkingService.h"
#include "views/editor/RichTextEditor.h"

#include <QPointer>

MIREFELL_LOG(lcEditorAutoChecks, "EditorAutoChecks")

namespace mirefell {

void DocumentEditorView::setAutoCheckPause(int milliseconds)
{
    m_autoCheckPause = milliseconds;
    if (m_autoCheckTimer)
        m_autoCheckTimer->setInterval(milliseconds);
}

bool DocumentEditorView::isAutoCheckPending() const
{
    return m_autoCheckTimer && m_autoCheckTimer->isActive();
}

void DocumentEditorView::scheduleAutoChecks()
{
    if (!m_autoCheckTimer) {
        m_autoCheckTimer = new QTimer(this);
        m_autoCheckTimer->setSingleShot(true);
        m_autoCheckTimer->setInterval(m_autoCheckPause);
        connect(m_autoCheckTimer, &QTimer::timeout, this, [this] { runAutoChecks(m_autoCheckGeneration); });
    }
    // Every change starts the pause again: only the change after which the author stays idle runs.
    ++m_autoCheckGeneration;
    m_autoCheckTimer->start();
}

QCoro::Task<void> DocumentEditorView::runAutoChecks(quint64 generation)
{
    if (generation != m_autoCheckGeneration || !hasDocument())
        co_return;
    store::ModelContext* context =
        m_inputs.storyContext ? m_inputs.storyContext() : DocumentManager::shared().modelContext();
    if (!context)
        co_return;
    const auto settings = AISettings::stored(*context);
    if (!settings || !*settings)
        co_return;
    const bool extract = (*settings)->autoExtractEntities();
    const bool check = (*settings)->autoContinuityCheck();
    const qint64 threshold = (*settings)->autoExtractMinWords();
    const QString text = documentText().string();
    const qint64 words = story::ManuscriptLinkingService::wordCount(text);
    if (std::abs(words - m_lastWordCount) < threshold)
        co_return;
    m_lastWordCount = words;
    QPointer<DocumentEditorView> self(this);
    // The extraction first, so the check sees the profiles it has just added.
    if (extract && !m_isExtractingEntities)
        co_await runAutoEntityExtraction(context, text);
    if (!self)
        co_return;
    if (check && !m_isCheckingContinuity)
        co_await runAutoContinuityCheck(context, text);
}

QCoro::Task<void> DocumentEditorView::extractEntities()
{
    if (m_isExtractingEntities || !hasDocument())
        co_return;
    store::ModelContext* context =
        m_inputs.storyContext ? m_inputs.storyContext() : DocumentManager::shared().modelContext();
    if (!context)
        co_return;
    QPointer<DocumentEditorView> self(this);
    showEditorToast(tr("Extracting entities..."), false);
    const std::optional<int> added = co_await runAutoEntityExtraction(context, documentText().string());
    if (!self)
        co_return;
    if (!added)
        showEditorToast(tr("Entity extraction failed. Check your AI settings and try again."), true);
    else if (*added == 0)
        showEditorToast(tr("No new entities found."), true);
    else if (*added == 1)
        showEditorToast(tr("1 new entity added to your story bible."), true);
    else
        showEditorToast(tr("%1 new entities added to your story bible.").arg(*added), true);
}

QCoro::Task<std::optional<int>> DocumentEditorView::runAutoEntityExtraction(store::ModelContext* context, QString text)
{
    QPointer<DocumentEditorView> self(this);
    m_isExtractingEntities = true;
    const auto settings = AISettings::stored(*context);
    auto profiles = story::profilesInScope(*context, m_inputs.documentID);
    if (!settings || !*settings || !profiles) {
        m_isExtractingEntities = false;
        co_return std::nullopt;
    }
    auto added = co_await story::extractAndSaveEntities(*context, **settings, m_inputs.aiServices, std::move(text),
                                                        m_inputs.documentID, m_inputs.documentTitle,
                                                        std::move(*profiles));
    if (self)
        m_isExtractingEntities = false;
    co_return added;
}

QCoro::Task<void> DocumentEditorView::runAutoContinuityCheck(store::ModelContext* context, QString text)
{
    QPointer<DocumentEditorView> self(this);
    const QString documentID = m_inputs.documentID;
    m_isCheckingContinuity = true;
    const auto settings = AISettings::stored(*context);
    const auto profiles = story::profilesInScope(*context, documentID);
    if (!settings || !*settings || !profiles) {
        m_isCheckingContinuity = false;
        co_return;
    }
    auto checker = std::make_shared<story::ContinuityCheckerService>(**settings, m_inputs.aiServices);
    checker->loadProfiles(*profiles);
    std::optional<story::ContinuityCheckReport> report;
    try {
        auto checking = checker->checkContent(text, documentID, m_inputs.documentTitle, std::nullopt);
        report = co_await std::move(checking);
    } catch (...) {
        qCInfo(lcEditorAutoChecks).noquote() << "event autoContinuity outcome=failed reason="
                                             << ai::describeFailure(std::current_exception());
    }
    if (!self)
        co_return;
    m_isCheckingContinuity = false;
    // A run about a document this screen no longer shows keeps nothing.
    if (!report || report->issues.empty() || documentID != m_inputs.documentID)
        co_return;
    m_continuityIssues.clear();
    bool hasError = false;
    for (const auto& issue : report->issues) {
        m_continuityIssues.push_back(ContinuityIssuesSheet::Issue::from(*issue));
        hasError = hasError || issue->severity() == IssueSeverity::error;
    }
    if (hasError)
        showContinuityIssues();
}

void DocumentEditorView::showContinuityIssues()
{
    // One sheet, always on the issues of the latest check.
    if (m_issuesSheet)
        m_issuesSheet->deleteLater();
    auto* sheet = new ContinuityIssuesSheet(m_continuityIssues, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The large presentation: most of the screen's height.
    sheet->resize(std::max(sheet->width(), 560), std::max(sheet->height(), std::max(480, int(height() * 0.8))));
    m_issuesSheet = sheet;
    sheet->open();
}

} // namespace mirefell
