#pragma once
// The automatic story-bible checks of one editor after a typing pause and what they leave: the
// scheduler reading the editor through its Subject, the issues of the latest continuity check,
// and the issues sheet that opens by itself when one of them is an error. A check that finds
// nothing leaves the issues of an earlier one and their sheet as they are.

#include "services/ai/checks/AutoStoryChecks.h"
#include "services/story/AutoStoryCheckScheduler.h"
#include "views/editor/ContinuityIssuesSheet.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace mirefell {

class EditableDocument;
namespace ai { class AIServiceManager; }

class EditorAutoChecks : public QObject {
    Q_OBJECT
public:
    // The checks follow the edits `host` makes to `document` (if any) and ask `services`; the
    // sheet opens on `host` and takes its height from it.
    EditorAutoChecks(story::AutoStoryCheckScheduler::Subject subject, ai::AIServiceManager* services,
                     EditableDocument* document, QWidget& host, QObject* parent,
                     story::AutoStoryCheckRules rules = {});

    story::AutoStoryCheckScheduler* scheduler() const { return m_scheduler; }
    // The issues of the last check that found any, as they read now.
    std::vector<ContinuityIssuesSheet::Issue> issues() const;
    const story::AutoCheckIssues& issueRecords() const { return m_issues; }
    // The issues sheet of the last check, while it is shown.
    ContinuityIssuesSheet* issuesSheet() const { return m_sheet; }
    void showIssues();
    // Another document: nothing pending, and the kept issues and their sheet go.
    void startOver();

private:
    void takeIssues(const story::AutoCheckIssues& issues);

    QWidget& m_host;
    story::AutoStoryCheckScheduler* m_scheduler = nullptr;
    story::AutoCheckIssues m_issues;
    QPointer<ContinuityIssuesSheet> m_sheet;
};

} // namespace mirefell
