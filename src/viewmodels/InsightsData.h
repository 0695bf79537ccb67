#pragma once
// The data side of the Insights screen: its three record lists, its view state and every
// figure and list derived from them. Nothing is cached; each member is computed from the
// current lists and state when it is read. Colours are colour names (ColorNames, or "accent"
// for the theme's accent) so the screen resolves them for its appearance.

#include "models/story/ContinuityIssue.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class DailyWritingHistory;
class EditorScoreHistory;
namespace store {
class ModelContext;
}

enum class InsightsSection { momentum, storyHealth, draftHealth };
QString toRaw(InsightsSection section);
std::optional<InsightsSection> insightsSectionFromRaw(const QString& raw);
std::vector<InsightsSection> allInsightsSections();

struct InsightsContinuityFilter {
    enum class Kind { severity, type };
    Kind kind = Kind::severity;
    QString label;
    IssueSeverity severity = IssueSeverity::warning;
    ContinuityIssueType type = ContinuityIssueType::other;
    QString color;

    static InsightsContinuityFilter bySeverity(QString label, IssueSeverity severity, QString color);
    static InsightsContinuityFilter byType(QString label, ContinuityIssueType type, QString color);
    // "severity-error", "type-name_inconsistency", ...
    QString id() const;
    bool operator==(const InsightsContinuityFilter& other) const;
};

struct InsightsMomentumPoint {
    QDateTime date;
    qint64 totalWords = 0;
    qint64 editedDocuments = 0;
    qint64 saveEvents = 0;
};
struct InsightsCategoryPoint {
    QString label;
    qint64 value = 0;
    QString color;
};
struct InsightsScorePoint {
    QDateTime date;
    qint64 score = 0;
};
struct InsightsLinkedDocument {
    QString id;
    QString title;
};

// What the main window shows once a draft opened from Insights is on screen.
struct InsightsDraftFocusAction {
    enum class Kind { continuity, proofing };
    Kind kind = Kind::proofing;
    std::optional<QString> issueID;
    std::optional<SourceReference> sourceReference;

    static InsightsDraftFocusAction proofing() { return {}; }
    static InsightsDraftFocusAction continuity(std::optional<QString> issueID, std::optional<SourceReference> source)
    {
        return {Kind::continuity, std::move(issueID), std::move(source)};
    }
};

class InsightsData {
public:
    // ---- the library, as the screen reaches it --------------------------------------------
    // The title of the library's document with that id, none when it cannot be found.
    std::function<std::optional<QString>(const QString& documentId)> documentTitle;
    std::function<bool(const QString& documentId)> documentExists;
    // The live word count of the whole library (used only without writing history).
    std::function<qint64()> libraryWordCount;
    std::function<QDateTime()> now; // none: the system clock

    // ---- live queries ------------------------------------------------------------------------
    std::vector<DailyWritingHistory*> dailyWritingHistory; // dayStart ascending
    std::vector<EditorScoreHistory*> scoreHistory;         // timestamp ascending
    std::vector<ContinuityIssue*> continuityIssues;        // updatedAt descending
    // Runs the three queries again; a failed query leaves its list empty.
    void fetch(store::ModelContext& context);

    // ---- view state --------------------------------------------------------------------------
    InsightsSection selectedSection = InsightsSection::momentum;
    std::optional<QDateTime> selectedMomentumDate;
    std::optional<QDateTime> selectedDraftHealthDate;
    std::optional<InsightsContinuityFilter> selectedContinuityFilter;

    // ---- derived -----------------------------------------------------------------------------
    std::vector<DailyWritingHistory*> last30DaysHistory() const;
    std::vector<InsightsMomentumPoint> momentumPoints() const;
    qint64 totalTrackedWords() const;
    qint64 totalSaveEventsLast30Days() const;
    qint64 totalEditedDocumentsLast30Days() const;
    qint64 activeWritingDaysLast30Days() const;
    std::vector<ContinuityIssue*> continuityOpenIssues() const;
    std::vector<ContinuityIssue*> continuityResolvedIssues() const;
    std::vector<InsightsCategoryPoint> continuitySeverityPoints() const;
    std::vector<InsightsCategoryPoint> continuityTypePoints() const;
    std::vector<InsightsScorePoint> scoreTrendPoints() const;
    std::optional<double> averageEditorScore() const;
    std::vector<ContinuityIssue*> recentOpenIssues() const;
    std::vector<EditorScoreHistory*> recentScoreEntries() const;
    DailyWritingHistory* selectedMomentumHistory() const;
    std::vector<InsightsLinkedDocument> selectedMomentumDocuments() const;
    std::vector<ContinuityIssue*> filteredContinuityIssues() const;
    std::optional<QDateTime> selectedDraftHealthReferenceDate() const;
    std::vector<EditorScoreHistory*> filteredScoreEntries() const;

    // The id of the library document an issue's manuscript holds, when the library has it.
    std::optional<QString> linkedDocumentId(const ContinuityIssue& issue) const;
    // The id of the library document an analysis was recorded for, when the library has it.
    std::optional<QString> linkedDocumentId(const EditorScoreHistory& entry) const;

    // Display helpers shared by the screen.
    static bool isOpen(const ContinuityIssue& issue);
    // Below 1000 the plain integer; from 1000 on thousands with one decimal and "K".
    static QString compactCount(qint64 count);
    // Rounded to the nearest integer, halves away from zero.
    static qint64 roundedScore(double score);

private:
    QDateTime current() const;
};

} // namespace mirefell
