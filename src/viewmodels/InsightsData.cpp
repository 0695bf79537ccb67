/*
 * Turns stored writing-history, editor-score and continuity records into the chart points, totals
 * and short lists of the Insights screen. Control starts in fetch, which fills the three lists in
 * a fixed sort order; several derived methods then take entries from the front or back of a list
 * and depend on that order. The momentum figures all go through the 30-day window, the continuity
 * lists through the open-issue test, and the draft-health list through a reference date picked
 * from the score trend. The selected dates and filter narrow the results, falling back to recent
 * entries when nothing is selected.
 */
#include "viewmodels/InsightsData.h"

#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/writing/Manuscript.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// Days are compared in the system's time zone, so two instants an hour apart, at 23:30 and 00:30
// local time, fall on different days.
QDate localDay(const QDateTime& instant)
{
    return instant.toLocalTime().date();
}

// The error itself is dropped here, so callers cannot tell a failed query from one that found
// nothing.
template <class T>
std::vector<T*> fetchedOrEmpty(Expected<std::vector<T*>, store::StoreError> result)
{
    return result ? std::move(*result) : std::vector<T*>{};
}

// The table's order is the order of the severity points, and a severity without a row here would
// get no point.
struct SeverityStyle {
    IssueSeverity severity;
    const char* color;
};
constexpr SeverityStyle severityStyles[] = {
    {IssueSeverity::error, "red"},
    {IssueSeverity::warning, "orange"},
    {IssueSeverity::info, "blue"},
};

} // namespace

QString toRaw(InsightsSection section)
{
    switch (section) {
    case InsightsSection::momentum:
        return QStringLiteral("Momentum");
    case InsightsSection::storyHealth:
        return QStringLiteral("Story Health");
    case InsightsSection::draftHealth:
        return QStringLiteral("Draft Health");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

// The match is exact and case-sensitive: "Story Health" is found, "story health" is not. A section
// must be listed in allInsightsSections to be recognised.
std::optional<InsightsSection> insightsSectionFromRaw(const QString& raw)
{
    for (InsightsSection section : allInsightsSections())
        if (toRaw(section) == raw)
            return section;
    return std::nullopt;
}

std::vector<InsightsSection> allInsightsSections()
{
    return {InsightsSection::momentum, InsightsSection::storyHealth, InsightsSection::draftHealth};
}

// The type field keeps its default here; id and the comparison ignore it for a severity filter.
InsightsContinuityFilter InsightsContinuityFilter::bySeverity(QString label, IssueSeverity severity, QString color)
{
    InsightsContinuityFilter f;
    f.kind = Kind::severity;
    f.label = std::move(label);
    f.severity = severity;
    f.color = std::move(color);
    return f;
}

InsightsContinuityFilter InsightsContinuityFilter::byType(QString label, ContinuityIssueType type, QString color)
{
    InsightsContinuityFilter f;
    f.kind = Kind::type;
    f.label = std::move(label);
    f.type = type;
    f.color = std::move(color);
    return f;
}

// The prefix keeps the two kinds apart even if a severity and a type had the same raw text. Label
// and colour are not part of the id, though equality does compare them.
QString InsightsContinuityFilter::id() const
{
    return kind == Kind::severity ? QStringLiteral("severity-") + mirefell::toRaw(severity)
                                  : QStringLiteral("type-") + mirefell::toRaw(type);
}

bool InsightsContinuityFilter::operator==(const InsightsContinuityFilter& other) const
{
    if (kind != other.kind || label != other.label || color != other.color)
        return false;
    // Only the field that the kind puts to use is compared; the other one holds a default.
    return kind == Kind::severity ? severity == other.severity : type == other.type;
}

QDateTime InsightsData::current() const
{
    return now ? now() : QDateTime::currentDateTimeUtc();
}

void InsightsData::fetch(store::ModelContext& context)
{
    // Ascending order puts the newest record last; the score trend and the recent entries read
    // their list from that end.
    dailyWritingHistory = fetchedOrEmpty(context.fetch<DailyWritingHistory>({}, {store::sortBy(&DailyWritingHistory::dayStart)}));
    scoreHistory = fetchedOrEmpty(context.fetch<EditorScoreHistory>({}, {store::sortBy(&EditorScoreHistory::timestamp)}));
    // Newest first, so cutting a list of issues short keeps the ones updated last.
    continuityIssues = fetchedOrEmpty(context.fetch<ContinuityIssue>(
        {}, {store::sortBy(&ContinuityIssue::updatedAt, store::SortOrder::Reverse)}));
}

std::vector<DailyWritingHistory*> InsightsData::last30DaysHistory() const
{
    const QDate today = localDay(current());
    // Today and the 29 days before it make 30 calendar days: on 30 June the window starts on 1
    // June at local midnight. There is no upper bound, and if no valid start can be formed all
    // records are kept.
    const QDateTime windowStart = today.addDays(-29).startOfDay();
    std::vector<DailyWritingHistory*> kept;
    for (DailyWritingHistory* record : dailyWritingHistory)
        if (!windowStart.isValid() || record->dayStart() >= windowStart)
            kept.push_back(record);
    // Callers take the last element as the newest day, so the order is enforced here as well;
    // records with equal day starts keep their list order.
    std::stable_sort(kept.begin(), kept.end(), [](const DailyWritingHistory* a, const DailyWritingHistory* b) {
        return a->dayStart() < b->dayStart();
    });
    return kept;
}

// One point per record in the window; days without a record are not filled in with zeros.
std::vector<InsightsMomentumPoint> InsightsData::momentumPoints() const
{
    std::vector<InsightsMomentumPoint> points;
    for (const DailyWritingHistory* record : last30DaysHistory())
        points.push_back({record->dayStart(), record->totalTrackedWords(), record->editedDocumentCount(),
                          record->saveEventCount()});
    return points;
}

qint64 InsightsData::totalTrackedWords() const
{
    // The newest record's total is used rather than a sum over the days. The live count steps in
    // when the window is empty, even if older records exist.
    const auto points = momentumPoints();
    if (!points.empty())
        return points.back().totalWords;
    return libraryWordCount ? libraryWordCount() : 0;
}

qint64 InsightsData::totalSaveEventsLast30Days() const
{
    qint64 total = 0;
    for (const DailyWritingHistory* record : last30DaysHistory())
        total += record->saveEventCount();
    return total;
}

// Adds up the records' own counts, so a document counted in three daily records adds three.
qint64 InsightsData::totalEditedDocumentsLast30Days() const
{
    qint64 total = 0;
    for (const DailyWritingHistory* record : last30DaysHistory())
        total += record->editedDocumentCount();
    return total;
}

qint64 InsightsData::activeWritingDaysLast30Days() const
{
    qint64 days = 0;
    // Either kind of activity is enough, and a record with neither is not counted. Records are
    // counted, not distinct dates.
    for (const DailyWritingHistory* record : last30DaysHistory())
        if (record->saveEventCount() > 0 || record->editedDocumentCount() > 0)
            ++days;
    return days;
}

bool InsightsData::isOpen(const ContinuityIssue& issue)
{
    const QString raw = issue.statusRaw();
    // Open is defined by exclusion: a status text other than these three, even an unknown one,
    // counts as open.
    return raw != QLatin1String("resolved") && raw != QLatin1String("ignored") && raw != QLatin1String("intentional");
}

std::vector<ContinuityIssue*> InsightsData::continuityOpenIssues() const
{
    std::vector<ContinuityIssue*> open;
    for (ContinuityIssue* issue : continuityIssues)
        if (isOpen(*issue))
            open.push_back(issue);
    return open;
}

// Ignored and intentional issues appear neither here nor among the open ones.
std::vector<ContinuityIssue*> InsightsData::continuityResolvedIssues() const
{
    std::vector<ContinuityIssue*> resolved;
    for (ContinuityIssue* issue : continuityIssues)
        if (issue->statusRaw() == QLatin1String("resolved"))
            resolved.push_back(issue);
    return resolved;
}

std::vector<InsightsCategoryPoint> InsightsData::continuitySeverityPoints() const
{
    const auto open = continuityOpenIssues();
    std::vector<InsightsCategoryPoint> points;
    for (const SeverityStyle& style : severityStyles) {
        const qint64 count = std::count_if(open.begin(), open.end(),
                                           [&style](const ContinuityIssue* i) { return i->severity() == style.severity; });
        // A severity without open issues gets no point at all, not a zero one.
        if (count > 0)
            points.push_back({displayName(style.severity), count, QString::fromLatin1(style.color)});
    }
    return points;
}

std::vector<InsightsCategoryPoint> InsightsData::continuityTypePoints() const
{
    const auto open = continuityOpenIssues();
    std::vector<InsightsCategoryPoint> points;
    for (ContinuityIssueType type : allCases<ContinuityIssueType>()) {
        const qint64 count =
            std::count_if(open.begin(), open.end(), [type](const ContinuityIssue* i) { return i->type() == type; });
        if (count > 0)
            points.push_back({displayName(type), count, QStringLiteral("accent")});
    }
    // Largest count first. The label breaks ties, which keeps the order settled although std::sort
    // is not stable.
    std::sort(points.begin(), points.end(), [](const InsightsCategoryPoint& a, const InsightsCategoryPoint& b) {
        if (a.value != b.value)
            return a.value > b.value;
        return a.label < b.label;
    });
    return points;
}

std::vector<InsightsScorePoint> InsightsData::scoreTrendPoints() const
{
    std::vector<InsightsScorePoint> points;
    // Keeps the last twelve entries: with 15 the loop starts at index 3. The size test comes first
    // because the subtraction is unsigned and would wrap for shorter lists.
    const std::size_t first = scoreHistory.size() > 12 ? scoreHistory.size() - 12 : 0;
    for (std::size_t i = first; i < scoreHistory.size(); ++i)
        points.push_back({scoreHistory[i]->timestamp(), scoreHistory[i]->editorScore()});
    return points;
}

std::optional<double> InsightsData::averageEditorScore() const
{
    // Avoids dividing by zero. The mean covers the whole list, not just the twelve trend points.
    if (scoreHistory.empty())
        return std::nullopt;
    double sum = 0;
    for (const EditorScoreHistory* entry : scoreHistory)
        sum += double(entry->editorScore());
    return sum / double(scoreHistory.size());
}

std::vector<ContinuityIssue*> InsightsData::recentOpenIssues() const
{
    auto open = continuityOpenIssues();
    // The list is newest first, so this drops the oldest.
    if (open.size() > 5)
        open.resize(5);
    return open;
}

std::vector<EditorScoreHistory*> InsightsData::recentScoreEntries() const
{
    std::vector<EditorScoreHistory*> recent;
    // Walks the ascending list backwards, giving up to five entries, newest first.
    for (auto it = scoreHistory.rbegin(); it != scoreHistory.rend() && recent.size() < 5; ++it)
        recent.push_back(*it);
    return recent;
}

DailyWritingHistory* InsightsData::selectedMomentumHistory() const
{
    const auto window = last30DaysHistory();
    if (window.empty())
        return nullptr;
    if (selectedMomentumDate) {
        const QDate day = localDay(*selectedMomentumDate);
        // The search runs from the newest end, so the later of two records on the same day wins. A
        // selected day without a record falls through to the newest one.
        for (auto it = window.rbegin(); it != window.rend(); ++it)
            if (localDay((*it)->dayStart()) == day)
                return *it;
    }
    return window.back();
}

std::vector<InsightsLinkedDocument> InsightsData::selectedMomentumDocuments() const
{
    std::vector<InsightsLinkedDocument> documents;
    const DailyWritingHistory* record = selectedMomentumHistory();
    if (!record || !documentTitle)
        return documents;
    // Ids that yield no title are skipped, so the list can be shorter than the record's edited
    // count.
    for (const QString& id : record->editedDocumentIDs())
        if (auto title = documentTitle(id))
            documents.push_back({id, *title});
    return documents;
}

std::vector<ContinuityIssue*> InsightsData::filteredContinuityIssues() const
{
    // Five issues are shown without a filter, up to six with one.
    if (!selectedContinuityFilter)
        return recentOpenIssues();
    const InsightsContinuityFilter& filter = *selectedContinuityFilter;
    std::vector<ContinuityIssue*> matching;
    for (ContinuityIssue* issue : continuityOpenIssues()) {
        const bool matches = filter.kind == InsightsContinuityFilter::Kind::severity ? issue->severity() == filter.severity
                                                                                     : issue->type() == filter.type;
        if (matches)
            matching.push_back(issue);
        if (matching.size() == 6)
            break;
    }
    return matching;
}

std::optional<QDateTime> InsightsData::selectedDraftHealthReferenceDate() const
{
    const auto points = scoreTrendPoints();
    if (points.empty())
        return std::nullopt;
    if (!selectedDraftHealthDate)
        return points.back().date;
    const InsightsScorePoint* nearest = nullptr;
    qint64 best = 0;
    for (const InsightsScorePoint& point : points) {
        // The selection may lie before or after a point, so only the size of the gap counts.
        const qint64 distance = std::llabs(point.date.msecsTo(*selectedDraftHealthDate));
        // The strict comparison keeps the earlier point on a tie: with points at 10:00 and 14:00,
        // a selection of 12:00 gives 10:00.
        if (!nearest || distance < best) {
            nearest = &point;
            best = distance;
        }
    }
    return nearest->date;
}

std::vector<EditorScoreHistory*> InsightsData::filteredScoreEntries() const
{
    const auto reference = selectedDraftHealthReferenceDate();
    // There is no reference only when the score list is empty, so the fallback is empty too.
    if (!reference)
        return recentScoreEntries();
    const QDate day = localDay(*reference);
    std::vector<EditorScoreHistory*> sameDay;
    // The whole list is searched, so entries of that day that fall outside the twelve trend points
    // are included.
    for (EditorScoreHistory* entry : scoreHistory)
        if (localDay(entry->timestamp()) == day)
            sameDay.push_back(entry);
    if (sameDay.empty())
        return recentScoreEntries();
    // Sorting newest first must precede the cut to six, so that the day's oldest entries are the
    // ones dropped.
    std::stable_sort(sameDay.begin(), sameDay.end(), [](const EditorScoreHistory* a, const EditorScoreHistory* b) {
        return a->timestamp() > b->timestamp();
    });
    if (sameDay.size() > 6)
        sameDay.resize(6);
    return sameDay;
}

std::optional<QString> InsightsData::linkedDocumentId(const ContinuityIssue& issue) const
{
    const Manuscript* manuscript = issue.manuscript();
    // An unset callback counts as no link, since calling an empty std::function would throw.
    if (!manuscript || !manuscript->documentId() || !documentExists)
        return std::nullopt;
    const QString id = *manuscript->documentId();
    return documentExists(id) ? std::optional<QString>(id) : std::nullopt;
}

std::optional<QString> InsightsData::linkedDocumentId(const EditorScoreHistory& entry) const
{
    if (!entry.documentId() || !documentExists)
        return std::nullopt;
    // The recorded id is normalised before the lookup, and one that comes out empty is given up
    // without asking the library.
    const QString id = Uuid::normalized(*entry.documentId());
    if (id.isEmpty())
        return std::nullopt;
    return documentExists(id) ? std::optional<QString>(id) : std::nullopt;
}

QString InsightsData::compactCount(qint64 count)
{
    if (count < 1000)
        return QString::number(count);
    // 1540 gives "1.5K". There is no larger unit, so a million reads "1000.0K".
    return QString::asprintf("%.1fK", double(count) / 1000.0);
}

qint64 InsightsData::roundedScore(double score)
{
    return qint64(std::round(score));
}

} // namespace mirefell
