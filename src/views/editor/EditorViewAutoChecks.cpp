// The editor view's automatic story-bible checks after a typing pause: the entity extraction adds
// the new characters, places and other entities it finds to this book's story bible, then the
// continuity check compares the text with the profiles of this book and its series bible and
// keeps the issues it finds, opening the issues sheet by itself when one is an error. Both are
// switched on in the AI settings; both stay silent: no progress, no message, nothing retried.

#include "views/editor/EditorView.h"

#include "models/story/ContinuityIssue.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "services/library/EditableDocument.h"
#include "views/editor/EditorTextCounts.h"
#include "views/editor/RichTextEditor.h"

namespace mirefell {

void EditorView::buildAutoChecks()
{
    story::AutoStoryCheckScheduler::Subject subject;
    subject.context = [this] { return m_context; };
    subject.documentID = [this] { return m_documentID; };
    subject.title = [this] { return m_title; };
    subject.text = [this] { return m_editor->plainText(); };
    // The same count the view shows.
    subject.wordCount = [this] { return m_counts->wordCount(); };
    m_autoChecks = new story::AutoStoryCheckScheduler(
        std::move(subject), std::make_unique<story::AIAutoStoryCheckRunner>(m_aiServices), this);
    m_autoChecks->follow(m_document, this);
    connect(m_autoChecks, &story::AutoStoryCheckScheduler::continuityChecked, this, &EditorView::takeContinuityIssues);
    connect(m_autoChecks, &story::AutoStoryCheckScheduler::runFinished, this, &EditorView::autoChecksFinished);
}

void EditorView::setAutoCheckPause(int milliseconds)
{
    m_autoChecks->setPause(milliseconds);
}

bool EditorView::isAutoCheckPending() const
{
    return m_autoChecks->isPending();
}

void EditorView::scheduleAutoChecks()
{
    m_autoChecks->schedule();
}

qint64 EditorView::lastWordCount() const
{
    return m_autoChecks->lastWordCount();
}

bool EditorView::isExtractingEntities() const
{
    return m_autoChecks->isExtractingEntities();
}

bool EditorView::isCheckingContinuity() const
{
    return m_autoChecks->isCheckingContinuity();
}

void EditorView::takeContinuityIssues(const story::AutoCheckIssues& issues)
{
    // A completed check replaces the issues, none included, so the sheet never shows
    // contradictions the text no longer has; a failed one (never reported) leaves them.
    bool hasError = false;
    m_continuityIssues = ContinuityIssuesSheet::Issue::fromAll(issues, hasError);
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
