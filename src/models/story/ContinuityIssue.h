/*
 * Defines the continuity issue record, the passage reference it carries and the enums behind its
 * fields. The record keeps enums as raw strings and passages as encoded bytes; typed getters
 * decode them on each call and setters encode them back. Fields are read by calling them and
 * written by assigning to them. An issue starts open, and resolve, ignore, markIntentional and
 * reopen move it between states while keeping the closing details and updatedAt in step.
 */
#pragma once

#include "platform/KeyedJson.h"
#include "platform/RawEnum.h"
#include "platform/store/Record.h"

namespace mirefell {

// A forward declaration is enough, as the class is only named as the target of a link.
class Manuscript;

// The order matters to ContinuityCheckResult: its std::map is keyed by this type, so iteration
// follows the order listed here.
enum class ContinuityIssueType {
    attributeConflict, timelineConflict, relationshipConflict, locationConflict, deathResurrection,
    nameInconsistency, ageDiscrepancy, missingReference, other,
};
// Listed from gravest to mildest, which is also the order in which a std::map keyed by severity
// iterates.
enum class IssueSeverity { error, warning, info };
// Open is the one status that counts as unresolved; the other three make isResolved() true.
enum class IssueStatus { open, resolved, ignored, intentional };

template <>
struct EnumTable<ContinuityIssueType> {
    // Each row ties an enumerator to its raw string, display label and symbol name. Records hold
    // the raw string, so changing one here makes issues stored under the old text read back as
    // other.
    static constexpr EnumCase<ContinuityIssueType> cases[] = {
        {ContinuityIssueType::attributeConflict, "attribute_conflict", "Attribute Conflict", "person.crop.circle.badge.exclamationmark"},
        {ContinuityIssueType::timelineConflict, "timeline_conflict", "Timeline Conflict", "clock.badge.exclamationmark"},
        {ContinuityIssueType::relationshipConflict, "relationship_conflict", "Relationship Conflict", "person.2.badge.gearshape"},
        {ContinuityIssueType::locationConflict, "location_conflict", "Location Conflict", "location.slash"},
        {ContinuityIssueType::deathResurrection, "death_resurrection", "Death/Resurrection", "person.crop.circle.badge.questionmark"},
        {ContinuityIssueType::nameInconsistency, "name_inconsistency", "Name Inconsistency", "textformat.abc.dottedunderline"},
        {ContinuityIssueType::ageDiscrepancy, "age_discrepancy", "Age Discrepancy", "calendar.badge.exclamationmark"},
        {ContinuityIssueType::missingReference, "missing_reference", "Missing Reference", "questionmark.circle"},
        {ContinuityIssueType::other, "other", "Other", "exclamationmark.triangle"},
    };
};
template <>
struct EnumTable<IssueSeverity> {
    // These rows add a colour name. calculateScore compares with the texts "error" and "info"
    // literally, so a change to either raw string must be made there too.
    static constexpr EnumCase<IssueSeverity> cases[] = {
        {IssueSeverity::error, "error", "Error", "xmark.circle.fill", "red"},
        {IssueSeverity::warning, "warning", "Warning", "exclamationmark.triangle.fill", "orange"},
        {IssueSeverity::info, "info", "Info", "info.circle.fill", "blue"},
    };
};
template <>
struct EnumTable<IssueStatus> {
    static constexpr EnumCase<IssueStatus> cases[] = {
        {IssueStatus::open, "open", "Open"},
        {IssueStatus::resolved, "resolved", "Resolved"},
        {IssueStatus::ignored, "ignored", "Ignored"},
        {IssueStatus::intentional, "intentional", "Intentional"},
    };
};

// Where a passage lies: document, chapter, line, offset and the quoted text.
struct SourceReference {
    QString fileId;
    QString fileName;
    std::optional<qint64> chapterNumber;
    std::optional<QString> chapterTitle;
    // Chapter and offset may be absent, but a line number is always present and starts at 0.
    qint64 lineNumber = 0;
    std::optional<qint64> characterOffset;
    QString textSnippet;
    // Set when the reference is created. The longer constructor stamps it the same way and takes
    // no time from the caller.
    QDateTime timestamp = QDateTime::currentDateTimeUtc();

    // Needed because declaring the constructor below suppresses the implicit default one.
    SourceReference() = default;
    SourceReference(QString fileId, QString fileName, std::optional<qint64> chapterNumber,
                    std::optional<QString> chapterTitle, qint64 lineNumber, std::optional<qint64> characterOffset,
                    QString textSnippet);
    // All eight fields take part in the JSON form, the timestamp included.
    MIREFELL_JSON_FIELDS(SourceReference, fileId, fileName, chapterNumber, chapterTitle, lineNumber, characterOffset,
                         textSnippet, timestamp)
};

// One continuity problem of a book, with the two passages that disagree.
class ContinuityIssue final : public store::Record {
    MIREFELL_RECORD(ContinuityIssue)
public:
    // With both defaults this also serves as the default constructor; explicit stops a bare enum
    // value from turning into an issue.
    explicit ContinuityIssue(ContinuityIssueType type = ContinuityIssueType::other,
                             IssueSeverity severity = IssueSeverity::warning);

    store::Field<QString> typeRaw{this, "typeRaw", QStringLiteral("other")};
    store::Field<QString> severityRaw{this, "severityRaw", QStringLiteral("warning")};
    store::Field<std::optional<QString>> entityId{this, "entityId"};
    store::Field<std::optional<QString>> entityName{this, "entityName"};
    store::Field<std::optional<QString>> attributeKey{this, "attributeKey"};
    store::Field<QString> issueDescription{this, "issueDescription"};
    store::Field<QString> originalValue{this, "originalValue"};
    store::Field<QString> conflictingValue{this, "conflictingValue"};
    // Both blobs hold an encoded SourceReference; going through the typed accessors below keeps
    // reading and writing in one format.
    store::Field<std::optional<QByteArray>> originalSourceData{this, "originalSourceData"};
    store::Field<std::optional<QByteArray>> conflictingSourceData{this, "conflictingSourceData"};
    store::Field<QString> statusRaw{this, "statusRaw", QStringLiteral("open")};
    store::Field<std::optional<QString>> suggestedFix{this, "suggestedFix"};
    store::Field<std::optional<QString>> resolution{this, "resolution"};
    // The closing methods fill this together with resolvedBy, and reopen() empties both.
    store::Field<std::optional<QDateTime>> resolvedAt{this, "resolvedAt"};
    store::Field<std::optional<QString>> resolvedBy{this, "resolvedBy"};
    store::ToOne<Manuscript> manuscript{this, "manuscript"};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    // A stored text outside the table reads as other, while typeRaw itself keeps that text.
    ContinuityIssueType type() const { return rawOr(typeRaw(), ContinuityIssueType::other); }
    void setType(ContinuityIssueType v) { typeRaw = toRaw(v); }
    IssueSeverity severity() const { return rawOr(severityRaw(), IssueSeverity::warning); }
    void setSeverity(IssueSeverity v) { severityRaw = toRaw(v); }
    // An unknown status reads as open, so such an issue still lowers the score.
    IssueStatus status() const { return rawOr(statusRaw(), IssueStatus::open); }
    // Writes the status alone; resolvedAt, resolvedBy and updatedAt change only through the
    // methods below.
    void setStatus(IssueStatus v) { statusRaw = toRaw(v); }
    bool isResolved() const { return status() != IssueStatus::open; }
    // Decoded afresh on each call, so an edited copy must go back through the setter to be kept.
    std::optional<SourceReference> originalSource() const { return store::decodedSection<SourceReference>(originalSourceData()); }
    void setOriginalSource(const std::optional<SourceReference>& v) { originalSourceData = store::encodedSection(v); }
    std::optional<SourceReference> conflictingSource() const { return store::decodedSection<SourceReference>(conflictingSourceData()); }
    void setConflictingSource(const std::optional<SourceReference>& v) { conflictingSourceData = store::encodedSection(v); }

    void resolve(const std::optional<QString>& resolution, const QString& by = QStringLiteral("user"));
    void ignore();
    void markIntentional(const std::optional<QString>& reason);
    void reopen();
};

} // namespace mirefell
