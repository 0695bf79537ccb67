#include "models/story/ContinuityIssue.h"

#include "models/writing/Manuscript.h"

namespace mirefell {

SourceReference::SourceReference(QString fileId, QString fileName, std::optional<qint64> chapterNumber,
                                 std::optional<QString> chapterTitle, qint64 lineNumber,
                                 std::optional<qint64> characterOffset, QString textSnippet)
    : fileId(std::move(fileId)), fileName(std::move(fileName)), chapterNumber(chapterNumber),
      chapterTitle(std::move(chapterTitle)), lineNumber(lineNumber), characterOffset(characterOffset),
      textSnippet(std::move(textSnippet)), timestamp(QDateTime::currentDateTimeUtc())
{
}

SourceReference SourceReference::fromJson(const json::Json& j)
{
    SourceReference r;
    r.fileId = json::require<QString>(j, "fileId");
    r.fileName = json::require<QString>(j, "fileName");
    r.chapterNumber = json::optional<qint64>(j, "chapterNumber");
    r.chapterTitle = json::optional<QString>(j, "chapterTitle");
    r.lineNumber = json::require<qint64>(j, "lineNumber");
    r.characterOffset = json::optional<qint64>(j, "characterOffset");
    r.textSnippet = json::require<QString>(j, "textSnippet");
    r.timestamp = json::require<QDateTime>(j, "timestamp");
    return r;
}

json::OrderedJson SourceReference::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "fileId", fileId);
    json::put(j, "fileName", fileName);
    json::put(j, "chapterNumber", chapterNumber);
    json::put(j, "chapterTitle", chapterTitle);
    json::put(j, "lineNumber", lineNumber);
    json::put(j, "characterOffset", characterOffset);
    json::put(j, "textSnippet", textSnippet);
    json::put(j, "timestamp", timestamp);
    return j;
}

ContinuityIssue::ContinuityIssue(ContinuityIssueType type, IssueSeverity severity)
{
    typeRaw = toRaw(type);
    severityRaw = toRaw(severity);
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

void ContinuityIssue::resolve(const std::optional<QString>& resolution, const QString& by)
{
    statusRaw = toRaw(IssueStatus::resolved);
    this->resolution = resolution;
    resolvedAt = QDateTime::currentDateTimeUtc();
    resolvedBy = by;
    updatedAt = QDateTime::currentDateTimeUtc();
}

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

void ContinuityIssue::reopen()
{
    statusRaw = toRaw(IssueStatus::open);
    resolvedAt = std::nullopt;
    resolvedBy = std::nullopt;
    updatedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
