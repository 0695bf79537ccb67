#pragma once

#include "models/story/ContinuityIssue.h"

#include <map>

namespace mirefell {

// What one continuity check found: the issues, their counts by type and severity, and a score.
class ContinuityCheckResult {
public:
    ContinuityCheckResult(QDateTime timestamp, QStringList filesChecked, std::vector<ContinuityIssue*> issuesFound,
                          std::map<ContinuityIssueType, qint64> issuesByType,
                          std::map<IssueSeverity, qint64> issuesBySeverity, qint64 overallScore);

    // Counts every issue by type and severity (typed views with their fallbacks) and scores them.
    static ContinuityCheckResult make(QDateTime timestamp, QStringList filesChecked,
                                      std::vector<ContinuityIssue*> issues);
    // 100 less 10 per open error, 5 per open warning (or unknown severity), 1 per open info; not below 0.
    static qint64 calculateScore(const std::vector<ContinuityIssue*>& issues);

    const QDateTime& timestamp() const { return m_timestamp; }
    const QStringList& filesChecked() const { return m_filesChecked; }
    const std::vector<ContinuityIssue*>& issuesFound() const { return m_issuesFound; }
    const std::map<ContinuityIssueType, qint64>& issuesByType() const { return m_issuesByType; }
    const std::map<IssueSeverity, qint64>& issuesBySeverity() const { return m_issuesBySeverity; }
    qint64 overallScore() const { return m_overallScore; }

private:
    QDateTime m_timestamp;
    QStringList m_filesChecked;
    std::vector<ContinuityIssue*> m_issuesFound;
    std::map<ContinuityIssueType, qint64> m_issuesByType;
    std::map<IssueSeverity, qint64> m_issuesBySeverity;
    qint64 m_overallScore;
};

} // namespace mirefell
