#pragma once
// "Continuity Check": the continuity issues found in the current document, grouped by kind
// (groups in the order of the kinds' raw values), each a card that opens to show the original
// and the conflicting value and the suggested fix. The badge counts the issues in the colour
// of the worst severity.

#include "models/story/ContinuityIssue.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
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
        bool operator==(const Issue&) const = default;
        static Issue from(const ContinuityIssue& issue);
    };

    // The sheet reads the issues' values each time it renders, so a change made elsewhere to an
    // issue it shows is on screen with its next repaint (a save of the issue's store asks for
    // one). The issues are shared with the sheet while it is open.
    explicit ContinuityIssuesSheet(const std::vector<ContinuityIssue*>& issues, QWidget* parent = nullptr);
    ContinuityIssuesSheet(const std::vector<std::shared_ptr<ContinuityIssue>>& issues, QWidget* parent);
    // Values that do not change.
    ContinuityIssuesSheet(std::vector<Issue> issues, QWidget* parent);

    // Groups by type, sorted by the types' raw values; issues keep their order inside a group.
    static std::vector<std::pair<ContinuityIssueType, std::vector<Issue>>> grouped(const std::vector<Issue>& issues);
    static QString badgeIcon(const std::vector<Issue>& issues);
    static QString badgeText(qint64 count);
    QWidget* badge() const { return m_badge; }
    // The issues as the sheet shows them now.
    const std::vector<Issue>& shownIssues() const { return m_issues; }

protected:
    bool event(QEvent* event) override;

private:
    void build();
    // Reads the issues again and, when a value changed, lays the badge and the list out anew
    // (an open card stays open).
    void takeIssues();
    void buildBadge();
    void buildBody();
    void observeStores(const std::vector<const ContinuityIssue*>& records);

    std::vector<std::function<Issue()>> m_sources;
    std::vector<Issue> m_issues;
    QSet<QString> m_expanded; // ids of the cards the author opened
    QHBoxLayout* m_badgeSlot = nullptr;
    QWidget* m_badge = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace mirefell
