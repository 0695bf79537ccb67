#pragma once
// "Continuity Check": the continuity issues found in the current document, grouped by kind
// (groups in the order of the kinds' raw values), each a card that opens to show the original
// and the conflicting value and the suggested fix. The badge counts the issues in the colour
// of the worst severity.

#include "models/story/ContinuityIssue.h"

#include <QDialog>

#include <memory>
#include <vector>

class QToolButton;

namespace mirefell {

class ThemeColor;

class ContinuityIssuesSheet : public QDialog {
    Q_OBJECT
public:
    // What a card shows of an issue.
    struct Issue {
        QString id;
        ContinuityIssueType type = ContinuityIssueType::other;
        IssueSeverity severity = IssueSeverity::warning;
        std::optional<QString> entityName;
        QString issueDescription;
        QString originalValue;
        QString conflictingValue;
        std::optional<QString> suggestedFix;
        static Issue from(const ContinuityIssue& issue);
        // The cards of a check's findings; `anyError` tells whether one of them is an error.
        static std::vector<Issue> fromAll(const std::vector<std::shared_ptr<ContinuityIssue>>& issues, bool& anyError);
    };

    explicit ContinuityIssuesSheet(const std::vector<ContinuityIssue*>& issues, QWidget* parent = nullptr);
    ContinuityIssuesSheet(std::vector<Issue> issues, QWidget* parent);

    // Groups by type, sorted by the types' raw values; issues keep their order inside a group.
    static std::vector<std::pair<ContinuityIssueType, std::vector<Issue>>> grouped(const std::vector<Issue>& issues);
    static QString badgeIcon(const std::vector<Issue>& issues);
    static QString badgeText(qint64 count);
    QWidget* badge() const { return m_badge; }

private:
    void build();
    std::vector<Issue> m_issues;
    QWidget* m_badge = nullptr;
};

} // namespace mirefell
