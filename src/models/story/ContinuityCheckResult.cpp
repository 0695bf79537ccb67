/*
 * Builds the result of a continuity check from a list of issues. make tallies the issues by type
 * and severity, has calculateScore turn the open ones into a score, and hands it all to the
 * constructor, which only stores what it is given. The counts include closed issues while the
 * score leaves them out, so the two need not agree.
 */
#include "models/story/ContinuityCheckResult.h"

namespace mirefell {

ContinuityCheckResult::ContinuityCheckResult(QDateTime timestamp, QStringList filesChecked,
                                             std::vector<ContinuityIssue*> issuesFound,
                                             std::map<ContinuityIssueType, qint64> issuesByType,
                                             std::map<IssueSeverity, qint64> issuesBySeverity, qint64 overallScore)
    : m_timestamp(std::move(timestamp)), m_filesChecked(std::move(filesChecked)), m_issuesFound(std::move(issuesFound)),
      m_issuesByType(std::move(issuesByType)), m_issuesBySeverity(std::move(issuesBySeverity)),
      m_overallScore(overallScore)
{
}

ContinuityCheckResult ContinuityCheckResult::make(QDateTime timestamp, QStringList filesChecked,
                                                  std::vector<ContinuityIssue*> issues)
{
    // A type or severity without issues gets no entry, because operator[] adds a key only when an
    // issue has it.
    std::map<ContinuityIssueType, qint64> byType;
    std::map<IssueSeverity, qint64> bySeverity;
    // Each pointer is dereferenced here, so none may be null.
    for (const ContinuityIssue* issue : issues) {
        ++byType[issue->type()];
        ++bySeverity[issue->severity()];
    }
    // Scored before the call below, which moves the issues away.
    const qint64 score = calculateScore(issues);
    return ContinuityCheckResult(std::move(timestamp), std::move(filesChecked), std::move(issues), std::move(byType),
                                 std::move(bySeverity), score);
}

qint64 ContinuityCheckResult::calculateScore(const std::vector<ContinuityIssue*>& issues)
{
    qint64 errors = 0, warnings = 0, infos = 0;
    for (const ContinuityIssue* issue : issues) {
        if (issue->isResolved())
            continue;
        const QString& raw = issue->severityRaw();
        if (raw == QLatin1String("error"))
            ++errors;
        else if (raw == QLatin1String("info"))
            ++infos;
        else
            ++warnings;
    }
    // Three errors, two warnings and four infos give 30 + 10 + 4 = 44, so the score is 56; ten
    // errors reach 100 and the score is 0.
    const qint64 penalty = 10 * errors + 5 * warnings + infos;
    return penalty < 100 ? 100 - penalty : 0;
}

} // namespace mirefell
