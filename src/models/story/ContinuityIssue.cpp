/*
 * Creates continuity issues and moves them between open and closed. Each closing method writes its
 * own status along with the time of closing and who did it, and reopen clears those last two
 * again. Every one of these changes also stamps updatedAt, and the times are in UTC.
 */
#include "models/story/ContinuityIssue.h"


namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(ContinuityIssue)

SourceReference::SourceReference(QString fileId, QString fileName, std::optional<qint64> chapterNumber,
                                 std::optional<QString> chapterTitle, qint64 lineNumber,
                                 std::optional<qint64> characterOffset, QString textSnippet)
    : fileId(std::move(fileId)), fileName(std::move(fileName)), chapterNumber(chapterNumber),
      chapterTitle(std::move(chapterTitle)), lineNumber(lineNumber), characterOffset(characterOffset),
      textSnippet(std::move(textSnippet)), timestamp(QDateTime::currentDateTimeUtc())
{
}

ContinuityIssue::ContinuityIssue(ContinuityIssueType type, IssueSeverity severity)
{
    typeRaw = toRaw(type);
    severityRaw = toRaw(severity);
    // Two separate clock reads, so a fresh issue need not have equal createdAt and updatedAt.
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

void ContinuityIssue::resolve(const std::optional<QString>& resolution, const QString& by)
{
    statusRaw = toRaw(IssueStatus::resolved);
    // The parameter hides the field, hence this->. Passing nullopt drops any earlier text.
    this->resolution = resolution;
    resolvedAt = QDateTime::currentDateTimeUtc();
    resolvedBy = by;
    updatedAt = QDateTime::currentDateTimeUtc();
}

// Takes no reason and leaves the resolution text as it was.
void ContinuityIssue::ignore()
{
    statusRaw = toRaw(IssueStatus::ignored);
    resolvedAt = QDateTime::currentDateTimeUtc();
    resolvedBy = QStringLiteral("user");
    updatedAt = QDateTime::currentDateTimeUtc();
}

void ContinuityIssue::markIntentional(const std::optional<QString>& reason)
{
    statusRaw = toRaw(IssueStatus::intentional);
    resolution = reason;
    resolvedAt = QDateTime::currentDateTimeUtc();
    resolvedBy = QStringLiteral("user");
    updatedAt = QDateTime::currentDateTimeUtc();
}

// Clears who and when, but not the resolution text.
void ContinuityIssue::reopen()
{
    statusRaw = toRaw(IssueStatus::open);
    resolvedAt = std::nullopt;
    resolvedBy = std::nullopt;
    updatedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
