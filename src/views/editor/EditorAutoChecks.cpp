#include "views/editor/EditorAutoChecks.h"

#include "models/story/ContinuityIssue.h"
#include "services/ai/checks/AutoStoryChecks.h"
#include "services/library/EditableDocument.h"

#include <algorithm>

namespace mirefell {

EditorAutoChecks::EditorAutoChecks(story::AutoStoryCheckScheduler::Subject subject, ai::AIServiceManager* services,
                                   EditableDocument* document, QWidget& host, QObject* parent,
                                   story::AutoStoryCheckRules rules)
    : QObject(parent), m_host(host)
{
    m_scheduler = new story::AutoStoryCheckScheduler(
        std::move(subject), std::make_unique<story::AIAutoStoryCheckRunner>(services, rules), this);
    if (document)
        m_scheduler->follow(document, &host);
    connect(m_scheduler, &story::AutoStoryCheckScheduler::continuityChecked, this, &EditorAutoChecks::takeIssues);
}

void EditorAutoChecks::takeIssues(const story::AutoCheckIssues& issues)
{
    // A check that found nothing says nothing new: the issues of the last one that found some
    // stay, and so does their sheet. A failed check is never reported here.
    if (issues.empty())
        return;
    m_issues = issues;
    // The first error settles it.
    if (std::any_of(m_issues.begin(), m_issues.end(), [](const auto& i) { return i->severity() == IssueSeverity::error; }))
        showIssues();
}

std::vector<ContinuityIssuesSheet::Issue> EditorAutoChecks::issues() const
{
    std::vector<ContinuityIssuesSheet::Issue> shown;
    shown.reserve(m_issues.size());
    for (const auto& issue : m_issues)
        shown.push_back(ContinuityIssuesSheet::Issue::from(*issue));
    return shown;
}

void EditorAutoChecks::showIssues()
{
    // One sheet, always on the issues of the latest check (the sheet is window-modal of itself).
    if (m_sheet)
        m_sheet->deleteLater();
    auto* sheet = new ContinuityIssuesSheet(m_issues, &m_host);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The large presentation: most of the host's height.
    sheet->resize(std::max(sheet->width(), 560), std::max(sheet->height(), std::max(480, int(m_host.height() * 0.8))));
    m_sheet = sheet;
    sheet->open();
}

void EditorAutoChecks::startOver()
{
    // The word-count baseline and the kept issues belong to the previous document.
    m_scheduler->startOver();
    m_issues.clear();
    if (m_sheet)
        m_sheet->close();
}

} // namespace mirefell
