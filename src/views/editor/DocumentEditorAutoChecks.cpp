// The editor screen's automatic story-bible checks after a typing pause: the entity extraction
// and the continuity check, each switched on in the AI settings, scheduled on the document's
// edits; the issues sheet that the continuity check opens by itself when it finds an error; and
// the extraction the author asks for.

#include "views/editor/DocumentEditorView.h"

#include "models/story/ContinuityIssue.h"
#include "services/library/DocumentManager.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "services/library/EditableDocument.h"

#include <QPointer>

namespace mirefell {

void DocumentEditorView::buildAutoChecks()
{
    story::AutoStoryCheckScheduler::Subject subject;
    subject.context = [this] {
        return m_inputs.storyContext ? m_inputs.storyContext() : DocumentManager::shared().modelContext();
    };
    subject.documentID = [this] { return m_inputs.documentID; };
    subject.title = [this] { return m_inputs.documentTitle; };
    subject.text = [this] { return documentText().string(); };
    m_autoChecks = new story::AutoStoryCheckScheduler(
        std::move(subject), std::make_unique<story::AIAutoStoryCheckRunner>(m_inputs.aiServices), this);
    if (m_inputs.document)
        m_autoChecks->follow(m_inputs.document, this);
    connect(m_autoChecks, &story::AutoStoryCheckScheduler::continuityChecked, this,
            &DocumentEditorView::takeContinuityIssues);
}

void DocumentEditorView::setAutoCheckPause(int milliseconds)
{
    m_autoChecks->setPause(milliseconds);
}

bool DocumentEditorView::isAutoCheckPending() const
{
    return m_autoChecks->isPending();
}

void DocumentEditorView::scheduleAutoChecks()
{
    m_autoChecks->schedule();
}

bool DocumentEditorView::isExtractingEntities() const
{
    return m_autoChecks->isExtractingEntities();
}

void DocumentEditorView::takeContinuityIssues(const story::AutoCheckIssues& issues)
{
    // A check that found nothing leaves the issues of an earlier one.
    if (issues.empty())
        return;
    bool hasError = false;
    m_continuityIssues = ContinuityIssuesSheet::Issue::fromAll(issues, hasError);
    if (hasError)
        showContinuityIssues();
}

QCoro::Task<void> DocumentEditorView::extractEntities()
{
    if (m_autoChecks->isExtractingEntities() || !hasDocument())
        co_return;
    store::ModelContext* context =
        m_inputs.storyContext ? m_inputs.storyContext() : DocumentManager::shared().modelContext();
    if (!context)
        co_return;
    QPointer<DocumentEditorView> self(this);
    showEditorToast(tr("Extracting entities..."), false);
    auto extracting = m_autoChecks->extractEntitiesNow();
    const std::optional<int> added = co_await std::move(extracting);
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
