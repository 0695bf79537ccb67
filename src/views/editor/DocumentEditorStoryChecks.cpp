#include "views/editor/DocumentEditorStoryChecks.h"

#include "models/story/ContinuityIssue.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "services/story/AutoStoryCheckScheduler.h"
#include "views/editor/ContinuityCheckerView.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorView.h"
#include "services/library/EditableDocument.h"

namespace mirefell {

DocumentEditorStoryChecks::DocumentEditorStoryChecks(DocumentEditorView& screen) : QObject(&screen), m_screen(screen)
{
    story::AutoStoryCheckScheduler::Subject subject;
    subject.context = [this] { return m_screen.storyContext(); };
    subject.documentID = [this] { return m_screen.documentID(); };
    subject.title = [this] { return m_screen.documentTitle(); };
    subject.text = [this] { return m_screen.documentText().string(); };
    m_autoChecks = new story::AutoStoryCheckScheduler(
        std::move(subject), std::make_unique<story::AIAutoStoryCheckRunner>(m_screen.aiServices()), this);
    if (EditableDocument* document = m_screen.document())
        m_autoChecks->follow(document, &m_screen);
    connect(m_autoChecks, &story::AutoStoryCheckScheduler::continuityChecked, this,
            &DocumentEditorStoryChecks::takeContinuityIssues);
}

void DocumentEditorStoryChecks::setAutoCheckPause(int milliseconds)
{
    m_autoChecks->setPause(milliseconds);
}

bool DocumentEditorStoryChecks::isAutoCheckPending() const
{
    return m_autoChecks->isPending();
}

void DocumentEditorStoryChecks::scheduleAutoChecks()
{
    m_autoChecks->schedule();
}

bool DocumentEditorStoryChecks::isExtractingEntities() const
{
    return m_autoChecks->isExtractingEntities();
}

void DocumentEditorStoryChecks::takeContinuityIssues(const story::AutoCheckIssues& issues)
{
    // A check that found nothing leaves the issues of an earlier one.
    if (issues.empty())
        return;
    bool hasError = false;
    m_continuityIssues = ContinuityIssuesSheet::Issue::fromAll(issues, hasError);
    if (hasError)
        showContinuityIssues();
}

QCoro::Task<void> DocumentEditorStoryChecks::extractEntities()
{
    if (m_autoChecks->isExtractingEntities() || !m_screen.hasDocument())
        co_return;
    if (!m_screen.storyContext())
        co_return;
    QPointer<DocumentEditorStoryChecks> self(this);
    DocumentEditorNotices* notices = m_screen.notices();
    notices->showEditorToast(tr("Extracting entities..."), false);
    auto extracting = m_autoChecks->extractEntitiesNow();
    const std::optional<int> added = co_await std::move(extracting);
    if (!self)
        co_return;
    if (!added)
        notices->showEditorToast(tr("Entity extraction failed. Check your AI settings and try again."), true);
    else if (*added == 0)
        notices->showEditorToast(tr("No new entities found."), true);
    else if (*added == 1)
        notices->showEditorToast(tr("1 new entity added to your story bible."), true);
    else
        notices->showEditorToast(tr("%1 new entities added to your story bible.").arg(*added), true);
}

void DocumentEditorStoryChecks::showContinuityIssues()
{
    // One sheet, always on the issues of the latest check.
    if (m_issuesSheet)
        m_issuesSheet->deleteLater();
    auto* sheet = new ContinuityIssuesSheet(m_continuityIssues, &m_screen);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The large presentation: most of the screen's height.
    sheet->resize(std::max(sheet->width(), 560),
                  std::max(sheet->height(), std::max(480, int(m_screen.height() * 0.8))));
    m_issuesSheet = sheet;
    sheet->open();
}

void DocumentEditorStoryChecks::startOver()
{
    // The continuity sheet was about the previous document; a check of it still running is let go.
    if (m_continuitySheet) {
        m_continuitySheet->deleteLater();
        m_continuitySheet = nullptr;
    }
    emit checkingContinuityChanged(false);
    // The automatic checks start over on the new document: a pending run is dropped and the
    // word-count baseline and the kept issues belong to the previous one.
    m_autoChecks->startOver();
    m_continuityIssues.clear();
    if (m_issuesSheet)
        m_issuesSheet->close();
}

// ---- the continuity sheet -------------------------------------------------------------------

void DocumentEditorStoryChecks::showContinuitySheet(std::optional<QString> focusedIssueID)
{
    // A running check keeps its sheet: asking again brings it forward.
    if (isCheckingContinuity()) {
        m_continuitySheet->show();
        m_continuitySheet->raise();
        m_continuitySheet->activateWindow();
        return;
    }
    presentContinuitySheet(std::move(focusedIssueID));
}

void DocumentEditorStoryChecks::startContinuityCheck()
{
    if (isCheckingContinuity()) {
        m_continuitySheet->show();
        m_continuitySheet->raise();
        m_continuitySheet->activateWindow();
        return;
    }
    if (ContinuityCheckerView* sheet = presentContinuitySheet(std::nullopt))
        sheet->runCheck();
}

ContinuityCheckerView* DocumentEditorStoryChecks::continuitySheet() const
{
    return m_continuitySheet.data();
}

bool DocumentEditorStoryChecks::isCheckingContinuity() const
{
    return m_continuitySheet && m_continuitySheet->isChecking();
}

ContinuityCheckerView* DocumentEditorStoryChecks::presentContinuitySheet(std::optional<QString> focusedIssueID)
{
    if (!m_screen.hasDocument())
        return nullptr;
    // Every presentation starts afresh, on the text as it stands now (pending typing included).
    if (m_continuitySheet)
        m_continuitySheet->deleteLater();
    m_screen.flushPendingEdits();
    const QString text = m_screen.documentText().string();
    auto* sheet = new ContinuityCheckerView(text, std::move(focusedIssueID), m_screen.storyContext(),
                                           m_screen.aiServices(), &m_screen);
    // Not modal: the author keeps writing while a check runs.
    sheet->setWindowModality(Qt::NonModal);
    m_continuitySheet = sheet;
    connect(sheet, &ContinuityCheckerView::checkingChanged, this, &DocumentEditorStoryChecks::checkingContinuityChanged);
    emit checkingContinuityChanged(false);
    sheet->show();
    sheet->raise();
    return sheet;
}

} // namespace mirefell
