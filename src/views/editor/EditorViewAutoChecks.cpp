// The editor view's automatic story-bible checks after a typing pause: the entity extraction adds
// the new characters, places and other entities it finds to the story store as the service returns
// them, then the continuity check compares the text with every profile of the store and
// keeps the issues it finds (a check that finds none leaves the earlier ones), opening the issues
// sheet by itself when one is an error. Both are switched on in the AI settings; both stay
// silent: no progress, no message, nothing retried.

#include "views/editor/EditorView.h"

#include "models/story/ContinuityIssue.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "services/library/EditableDocument.h"
#include "views/editor/EditorAutoChecks.h"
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
    story::AutoStoryCheckRules rules;
    rules.everyProfile = true;
    rules.fileNewProfilesInBook = false;
    rules.takeBackOnFailedSave = false;
    rules.logFailures = false;
    m_autoChecks = new EditorAutoChecks(std::move(subject), m_aiServices, m_document, *this, this, rules);
    m_autoChecks->scheduler()->setChecksEveryPause(true);
}

void EditorView::setAutoCheckPause(int milliseconds)
{
    m_autoChecks->scheduler()->setPause(milliseconds);
}

bool EditorView::isAutoCheckPending() const
{
    return m_autoChecks->scheduler()->isPending();
}

void EditorView::scheduleAutoChecks()
{
    m_autoChecks->scheduler()->schedule();
}

qint64 EditorView::lastWordCount() const
{
    return m_autoChecks->scheduler()->lastWordCount();
}

bool EditorView::isExtractingEntities() const
{
    return m_autoChecks->scheduler()->isExtractingEntities();
}

bool EditorView::isCheckingContinuity() const
{
    return m_autoChecks->scheduler()->isCheckingContinuity();
}

std::vector<ContinuityIssuesSheet::Issue> EditorView::continuityIssues() const
{
    return m_autoChecks->issues();
}

void EditorView::showContinuityIssues()
{
    m_autoChecks->showIssues();
}

} // namespace mirefell
