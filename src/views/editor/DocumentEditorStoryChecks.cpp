#include "views/editor/DocumentEditorStoryChecks.h"

#include "views/editor/ContinuityCheckerView.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/EditorAutoChecks.h"

namespace mirefell {

DocumentEditorStoryChecks::DocumentEditorStoryChecks(DocumentEditorView& screen) : QObject(&screen), m_screen(screen)
{
    story::AutoStoryCheckScheduler::Subject subject;
    subject.context = [this] { return m_screen.storyContext(); };
    subject.documentID = [this] { return m_screen.documentID(); };
    subject.title = [this] { return m_screen.documentTitle(); };
    subject.text = [this] { return m_screen.documentText().string(); };
    m_autoChecks = new EditorAutoChecks(std::move(subject), m_screen.aiServices(), m_screen.document(), m_screen, this);
}

void DocumentEditorStoryChecks::setAutoCheckPause(int milliseconds)
{
    m_autoChecks->scheduler()->setPause(milliseconds);
}

bool DocumentEditorStoryChecks::isAutoCheckPending() const
{
    return m_autoChecks->scheduler()->isPending();
}

void DocumentEditorStoryChecks::scheduleAutoChecks()
{
    m_autoChecks->scheduler()->schedule();
}

bool DocumentEditorStoryChecks::isExtractingEntities() const
{
    return m_autoChecks->scheduler()->isExtractingEntities();
}

std::vector<ContinuityIssuesSheet::Issue> DocumentEditorStoryChecks::continuityIssues() const
{
    return m_autoChecks->issues();
}

ContinuityIssuesSheet* DocumentEditorStoryChecks::continuityIssuesSheet() const
{
    return m_autoChecks->issuesSheet();
}

QCoro::Task<void> DocumentEditorStoryChecks::extractEntities()
{
    if (m_autoChecks->scheduler()->isExtractingEntities() || !m_screen.hasDocument())
        co_return;
    if (!m_screen.storyContext())
        co_return;
    QPointer<DocumentEditorStoryChecks> self(this);
    DocumentEditorNotices* notices = m_screen.notices();
    notices->showEditorToast(tr("Extracting entities..."), false);
    auto extracting = m_autoChecks->scheduler()->extractEntitiesNow();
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
    m_autoChecks->showIssues();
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
}

// ---- the continuity sheet -------------------------------------------------------------------

void DocumentEditorStoryChecks::showContinuitySheet(std::optional<QString> focusedIssueID)
{
    // Every request presents a fresh sheet, opened on the issue asked for. A check still running
    // in the previous sheet is not cancelled: it ends on its own and its result is still announced.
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
