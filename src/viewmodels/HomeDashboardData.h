#pragma once
// The data side of the home screen: the store lists it reads, its view state, and every figure
// it shows. The library catalog and the merged writing history are built once per update();
// every other figure is computed from them when read. Word counts and previews need the whole
// text of every document: HomeSummaryRefresher computes them off the GUI thread, and until its
// first result arrives the figures that depend on them say so (summariesReady() is false, and
// the week-over-week word comparisons are absent rather than a false drop). Colours are colour
// names (ColorNames, or "accent" for the theme's accent) so the screen resolves them.

#include "models/editor/DailyWritingHistorySnapshot.h"
#include "models/writing/WritingDocument.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "services/library/HomeDocumentSummary.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace mirefell {

class DailyWritingHistory;
class DocumentManager;
class EntityProfile;
class Manuscript;
class WritingSeries;
namespace store {
class ModelContext;
}

// The date filter of the recent documents.
enum class DocumentFilter { all, today, thisWeek };
QString documentFilterLabel(DocumentFilter filter);
std::vector<DocumentFilter> allDocumentFilters();

// One day of the activity chart.
struct WritingActivityPoint {
    QDateTime date; // start of the day
    qint64 editedDocuments = 0;
    qint64 saveEvents = 0;
    qint64 totalWords = 0;
};

// One sector of the library-mix chart.
struct WritingDistributionPoint {
    QString label;
    qint64 value = 0;
    QString color;
};

// One quick-help tip. `id` is fresh for every tip made, so two lists never share ids.
struct TipItem {
    QUuid id = QUuid::createUuid();
    QString icon;
    QString title;
    QString description;
    QString color;

    TipItem(QString icon, QString title, QString description, QString color);
    // The six tips of the home screen, in order.
    static std::vector<TipItem> homeTips();
};

// The per-document figures the background refresh produces.
struct HomeSummaries {
    QHash<QUuid, HomeDocumentSummary> documents;
    qint64 totalWordCount = 0;
    qint64 lastWeekWordCount = 0; // words of the documents last changed more than 7 days ago
};

// Where a story-bible or worldbuilding record belongs: a book (documentId) or a series bible.
struct BibleRecordScope {
    std::optional<QString> documentId;
    QString seriesId; // empty when the record has no series link
};

class HomeDashboardData {
public:
    static constexpr int wordsPerMinute = 200;
    static inline const QString loadingPreview = QStringLiteral("Loading draft preview…");

    // ---- inputs --------------------------------------------------------------------------
    const DocumentManager* library = nullptr;
    std::function<QDateTime()> now; // none: the system clock

    std::vector<WritingSeries*> allSeries;
    std::vector<Manuscript*> manuscripts;
    std::vector<EntityProfile*> allProfiles; // by name
    // The twelve worldbuilding lists, flattened: only their scope is read.
    std::vector<BibleRecordScope> worldbuildingScopes;
    std::vector<DailyWritingHistory*> dailyWritingHistory; // dayStart ascending

    bool hasCompletedOnboarding = false;
    bool hasCompletedAISetup = false;
    bool hasDismissedAISetupSuggestion = false;

    // ---- view state --------------------------------------------------------------------------
    QString searchQuery;
    DocumentFilter documentFilter = DocumentFilter::all;
    bool showingAllTips = false;
    std::vector<TipItem> tips = TipItem::homeTips();

    // None until the first background refresh has finished.
    std::optional<HomeSummaries> summaries;

    // Runs the store queries again; a failed query leaves its list empty.
    void fetch(store::ModelContext& context);
    // Builds the library catalog and merges the daily history from the current inputs. Call
    // after changing the library, the lists or `now`.
    void update();

    // ---- library entries ---------------------------------------------------------------------
    const DocumentLibraryCatalog& catalog() const { return m_catalog; }
    // Tracked documents (the library's whole catalog, deletion marks not applied).
    const std::vector<WritingDocument>& documentCatalog() const;
    std::vector<LibraryDocumentItem> filteredDocuments() const;
    qint64 documentsEditedToday() const;
    qint64 groupedDocumentCount() const;
    qint64 standaloneBookCount() const { return qint64(m_catalog.standaloneBooks.size()); }
    std::vector<WritingDistributionPoint> libraryMixData() const;
    std::optional<WritingDocument> mostRecentDocument() const;

    // ---- series ------------------------------------------------------------------------------
    std::vector<WritingSeries*> filteredSeries() const;
    qint64 seriesCharacterCount(const WritingSeries& series) const;
    qint64 seriesWorldbuildingCount(const WritingSeries& series) const;

    // ---- tips and suggestion -----------------------------------------------------------------
    std::vector<TipItem> visibleTips() const;
    bool shouldShowAISetupSuggestion() const;

    // ---- summaries ---------------------------------------------------------------------------
    bool summariesReady() const { return summaries.has_value(); }
    qint64 cachedTotalWordCount() const { return summaries ? summaries->totalWordCount : 0; }
    qint64 cachedLastWeekWordCount() const { return summaries ? summaries->lastWeekWordCount : 0; }
    // The counted words of the document once its summary is in; none before.
    std::optional<qint64> countedWords(const WritingDocument& document) const;
    qint64 wordCount(const WritingDocument& document) const;
    QString recentPreviewText(const WritingDocument& document) const;
    qint64 estimatedReadingTimeMinutes() const;
    static QString formattedReadingTime(qint64 minutes);

    // ---- writing history ---------------------------------------------------------------------
    std::vector<WritingActivityPoint> weeklyActivityData() const;
    qint64 weeklyEditedDocumentsTotal() const;
    std::optional<WritingActivityPoint> latestTrackedWordsPoint() const;
    qint64 currentWeekWordsWritten() const;
    std::optional<DailyWritingHistorySnapshot> historySnapshot(const QDateTime& onOrBefore) const;
    std::optional<DailyWritingHistorySnapshot> priorWeekSnapshot() const;
    // Absent without a week-old snapshot, and while the word totals are still being counted.
    std::optional<qint64> weeklyWordDelta() const;
    std::optional<qint64> weeklyDocumentDelta() const;
    std::optional<qint64> averageDailyDelta() const;
    qint64 editedDaysInCurrentWeek(const WritingDocument& document) const;

    // ---- texts -------------------------------------------------------------------------------
    // Below 1,000 the plain digits; from 1,000 the thousands with "%.1fK", however large
    // (one million reads "1000.0K").
    static QString compactCount(qint64 count);
    // "+1 word vs prior week", "No change vs prior week", "No prior week data".
    static QString weekComparisonText(std::optional<qint64> delta, const QString& singular, const QString& plural);
    // "secondary" (none or 0), "green" (rise) or "red" (fall).
    static QString weekComparisonColor(std::optional<qint64> delta);
    // Words per day this week, rounded half away from zero, as "143/day".
    QString averageDailyText() const;
    // The greeting for an hour of the day.
    static QString greetingText(int hour);
    // Rounds half away from zero.
    static qint64 roundedDivision(qint64 value, qint64 divisor);

private:
    QDateTime current() const;
    QDate today() const;
    bool belongsTo(const BibleRecordScope& scope, const QString& seriesId, const QSet<QString>& documentIds) const;

    DocumentLibraryCatalog m_catalog;
    std::unordered_map<QString, DailyWritingHistorySnapshot> m_days;
    std::vector<DailyWritingHistorySnapshot> m_daysByStart; // dayStart ascending
};

} // namespace mirefell
