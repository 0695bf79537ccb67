/*
 * Works out the lists and figures of the home dashboard. fetch() reads the records into members;
 * update() then derives the library catalog and two forms of the writing history, a map by day key
 * and a list in ascending order, so it has to run after fetch() and whenever the library's
 * contents change. The other methods compute on demand from these members, the library's documents
 * and `summaries`, which may be absent. Days are local calendar days counted from current(), so
 * supplying `now` moves all of them together.
 */
#include "viewmodels/HomeDashboardData.h"


#include "platform/text/TextSearch.h"

#include "models/editor/DailyWritingHistory.h"
#include "models/story/EntityProfile.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "services/story/SeriesScopeSupport.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mirefell {


namespace {

// A fetch that fails counts as one that found nothing, so the dashboard shows empty lists and
// zeros instead of an error.
template <class T>
std::vector<T*> orEmpty(Expected<std::vector<T*>, store::StoreError> result)
{
    return result ? std::move(*result) : std::vector<T*>{};
}

// Keeps only the two ids that tell where a record belongs, so that counting for a series needs no
// further look at the records. A record without a series gets an empty series id, which
// belongsTo() does not accept as a match.
template <class T>
void appendScopes(store::ModelContext& context, std::vector<BibleRecordScope>& scopes)
{
    for (T* record : orEmpty(context.fetch<T>())) {
        WritingSeries* series = record->series();
        scopes.push_back({record->documentId(), series ? QString(series->id()) : QString()});
    }
}

// Compares by the rules of a locale, unlike a plain comparison of character codes. Both sorts that
// use it are stable, so entries it finds equal keep their earlier order.
QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

const std::vector<WritingDocument>& noDocuments()
{
    // Static because documentCatalog() returns a reference, and a local list would be gone by the
    // time the caller read it.
    static const std::vector<WritingDocument> empty;
    return empty;
}

} // namespace

QString documentFilterLabel(DocumentFilter filter)
{
    switch (filter) {
    case DocumentFilter::all: return QStringLiteral("All");
    case DocumentFilter::today: return QStringLiteral("Today");
    case DocumentFilter::thisWeek: return QStringLiteral("This Week");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new filter has no label.
    return {};
}

std::vector<DocumentFilter> allDocumentFilters()
{
    return {DocumentFilter::all, DocumentFilter::today, DocumentFilter::thisWeek};
}

TipItem::TipItem(QString icon, QString title, QString description, QString color)
    : icon(std::move(icon)), title(std::move(title)), description(std::move(description)), color(std::move(color))
{
}

std::vector<TipItem> TipItem::homeTips()
{
    // The shortcuts are the ones this application binds on Linux.
    return {
        TipItem(QStringLiteral("magnifyingglass"), QStringLiteral("Search (Ctrl+K)"),
                QStringLiteral("Instantly search everything: documents, chapters, scenes, characters, and timeline "
                               "events. Jump to what you need without hunting through the sidebar."),
                QStringLiteral("blue")),
        TipItem(QStringLiteral("sparkles"), QStringLiteral("AI Writing Assistant"),
                QStringLiteral("Press Ctrl+Alt+K to access the AI panel. Get suggestions, rewrite passages, brainstorm "
                               "ideas, or improve your writing with AI-powered assistance."),
                QStringLiteral("purple")),
        TipItem(QStringLiteral("person.3.fill"), QStringLiteral("Mirefell"),
                QStringLiteral("Organize your story with Characters, Timeline, Worldbuilding, and Relationships. Access "
                               "it from the sidebar to manage all your story elements."),
                QStringLiteral("blue")),
        TipItem(QStringLiteral("calendar.day.timeline.left"), QStringLiteral("Story Timeline"),
                QStringLiteral("Keep events organized chronologically. Timeline helps you maintain story consistency "
                               "and understand cause-and-effect relationships."),
                QStringLiteral("orange")),
        TipItem(QStringLiteral("moon.fill"), QStringLiteral("Focus Mode (Ctrl+Shift+F)"),
                QStringLiteral("Eliminate distractions by hiding the sidebar and AI panel. Perfect for deep writing "
                               "sessions when you want to concentrate on your text."),
                QStringLiteral("yellow")),
        TipItem(QStringLiteral("keyboard"), QStringLiteral("Keyboard Shortcuts"),
                QStringLiteral("Ctrl+K: Search • Ctrl+Alt+S: Toggle Sidebar • Ctrl+Alt+K: AI Panel • Ctrl+Shift+K: "
                               "Pop-out AI • Ctrl+Shift+F: Focus Mode • Ctrl+B: Bold • Ctrl+I: Italic"),
                QStringLiteral("green")),
    };
}

// ---- inputs ------------------------------------------------------------------------------

void HomeDashboardData::fetch(store::ModelContext& context)
{
    allSeries = orEmpty(context.fetch<WritingSeries>());
    manuscripts = orEmpty(context.fetch<Manuscript>());
    allProfiles = orEmpty(context.fetch<EntityProfile>());
    std::stable_sort(allProfiles.begin(), allProfiles.end(), [collator = caseInsensitiveCollator()](auto* a, auto* b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    // appendScopes() only adds, so without this a second fetch() would count every worldbuilding
    // record twice.
    worldbuildingScopes.clear();
    appendScopes<WorldSetting>(context, worldbuildingScopes);
    appendScopes<MagicSystem>(context, worldbuildingScopes);
    appendScopes<Culture>(context, worldbuildingScopes);
    appendScopes<Religion>(context, worldbuildingScopes);
    appendScopes<Faction>(context, worldbuildingScopes);
    appendScopes<GeographicRegion>(context, worldbuildingScopes);
    appendScopes<HistoricalEra>(context, worldbuildingScopes);
    appendScopes<Technology>(context, worldbuildingScopes);
    appendScopes<WorldLore>(context, worldbuildingScopes);
    appendScopes<Language>(context, worldbuildingScopes);
    appendScopes<Species>(context, worldbuildingScopes);
    appendScopes<WorldbuildingConnection>(context, worldbuildingScopes);
    dailyWritingHistory = orEmpty(context.fetch<DailyWritingHistory>({}, {store::sortBy(&DailyWritingHistory::dayStart)}));
}

void HomeDashboardData::update()
{
    // Without a library the catalog becomes an empty one instead of keeping its old entries.
    m_catalog = library ? library->buildLibraryCatalog(manuscripts, allSeries) : DocumentLibraryCatalog{};
    // Keyed by day, which is how weeklyActivityData() finds a date's entry through dayKey().
    m_days = DailyWritingHistory::mergedSummaries(dailyWritingHistory);
    m_daysByStart.clear();
    m_daysByStart.reserve(m_days.size());
    for (const auto& [key, snapshot] : m_days)
        m_daysByStart.push_back(snapshot);
    // The ascending order is relied on: weeklyActivityData() and historySnapshot() walk forward
    // and take the last match as the latest day.
    std::sort(m_daysByStart.begin(), m_daysByStart.end(),
              [](const auto& a, const auto& b) { return a.dayStart < b.dayStart; });
}

// A clock given in `now` replaces the system's, which lets a caller fix the time that every date
// below is measured from.
QDateTime HomeDashboardData::current() const
{
    return now ? now() : QDateTime::currentDateTime();
}

QDate HomeDashboardData::today() const
{
    // Converted to local time before the date is taken: 23:30 UTC is already the next day in a
    // zone two hours ahead.
    return current().toLocalTime().date();
}

const std::vector<WritingDocument>& HomeDashboardData::documentCatalog() const
{
    return library ? library->documentCatalog() : noDocuments();
}

// ---- library entries ---------------------------------------------------------------------

std::vector<LibraryDocumentItem> HomeDashboardData::filteredDocuments() const
{
    std::vector<LibraryDocumentItem> items = m_catalog.allBooks();
    std::vector<std::pair<QDateTime, QString>> keys;
    // Sorts a list of indices over keys read once, so comparisons neither ask the items again for
    // their date and id nor move the items about.
    std::vector<std::size_t> order(items.size());
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        order[i] = i;
        keys.emplace_back(items[i].lastModified(), items[i].documentId());
    }
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        // Newest first. Items with the same time are ordered by document id, so their order does
        // not depend on the catalog's.
        if (keys[a].first != keys[b].first)
            return keys[a].first > keys[b].first;
        return keys[a].second < keys[b].second;
    });
    const QDateTime now = current();
    const QDate day = today();
    // "This Week" is a rolling window that keeps the time of day: on Wednesday at 15:00 a document
    // changed last Wednesday at 14:59 is out and one changed at 15:00 is in. "Today", by contrast,
    // compares calendar dates.
    const QDateTime weekAgo = now.addDays(-7);
    std::vector<LibraryDocumentItem> kept;
    for (std::size_t index : order) {
        const LibraryDocumentItem& item = items[index];
        const QDateTime& date = keys[index].first;
        if (documentFilter == DocumentFilter::today && date.toLocalTime().date() != day)
            continue;
        if (documentFilter == DocumentFilter::thisWeek && weekAgo.isValid() && date < weekAgo)
            continue;
        if (!searchQuery.isEmpty() && !localizedCaseInsensitiveContains(item.title(), searchQuery))
            continue;
        kept.push_back(item);
    }
    return kept;
}

// Counts over the library's documents and not over filteredDocuments(), so the search text and the
// chosen filter do not affect it.
qint64 HomeDashboardData::documentsEditedToday() const
{
    const QDate day = today();
    return std::count_if(documentCatalog().begin(), documentCatalog().end(), [day](const WritingDocument& document) {
        return document.lastModified.toLocalTime().date() == day;
    });
}

// Adds up the sizes of the series sections, so a book counts once for each section that lists it.
qint64 HomeDashboardData::groupedDocumentCount() const
{
    qint64 all = 0;
    for (const auto& section : m_catalog.seriesSections)
        all += qint64(section.books.size());
    return std::max<qint64>(0, all);
}

std::vector<WritingDistributionPoint> HomeDashboardData::libraryMixData() const
{
    // A group with no books gets no point, so the chart has two slices, one or none.
    std::vector<WritingDistributionPoint> points;
    if (const qint64 standalone = standaloneBookCount(); standalone >= 1)
        points.push_back({QStringLiteral("Standalone"), standalone, QStringLiteral("blue")});
    if (const qint64 grouped = groupedDocumentCount(); grouped >= 1)
        points.push_back({QStringLiteral("In Series"), grouped, QStringLiteral("accent")});
    return points;
}

std::optional<WritingDocument> HomeDashboardData::mostRecentDocument() const
{
    const WritingDocument* best = nullptr;
    for (const WritingDocument& document : documentCatalog()) {
        // Only a strictly later date replaces the best so far, so of several documents with the
        // same time the first in the catalog is taken. The result is a copy, which stays valid
        // when the catalog changes.
        if (!best || document.lastModified > best->lastModified)
            best = &document;
    }
    return best ? std::optional<WritingDocument>(*best) : std::nullopt;
}

// ---- series ------------------------------------------------------------------------------

std::vector<WritingSeries*> HomeDashboardData::filteredSeries() const
{
    // Sorts a copy of the pointers and leaves allSeries in its own order. The latest update comes
    // first, and the title decides between equal times.
    std::vector<WritingSeries*> series = allSeries;
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(series.begin(), series.end(), [&collator](WritingSeries* a, WritingSeries* b) {
        if (a->updatedAt() != b->updatedAt())
            return a->updatedAt() > b->updatedAt();
        return collator.compare(a->title(), b->title()) < 0;
    });
    if (searchQuery.isEmpty())
        return series;
    // Takes an optional so that the title and the texts a series may lack go through one test; an
    // absent text does not match.
    const auto matches = [this](const std::optional<QString>& text) {
        return text && localizedCaseInsensitiveContains(*text, searchQuery);
    };
    std::vector<WritingSeries*> kept;
    for (WritingSeries* s : series) {
        if (matches(s->title()) || matches(s->subtitle()) || matches(s->summary()))
            kept.push_back(s);
    }
    return kept;
}

// Either link is enough: the record's own series id, or a document that is part of the series. A
// record with both still counts once, since the answer is only yes or no. The test for an empty id
// keeps records without a series from matching a series whose id is empty.
bool HomeDashboardData::belongsTo(const BibleRecordScope& scope, const QString& seriesId,
                                  const QSet<QString>& documentIds) const
{
    if (!scope.seriesId.isEmpty() && scope.seriesId == seriesId)
        return true;
    return scope.documentId && documentIds.contains(*scope.documentId);
}

qint64 HomeDashboardData::seriesCharacterCount(const WritingSeries& series) const
{
    const QSet<QString> documentIds = story::SeriesScopeSupport::seriesDocumentIDs(series);
    const QString seriesId = series.id();
    qint64 count = 0;
    for (EntityProfile* profile : allProfiles) {
        // An unknown type reads as a character.
        if (profile->type() != EntityType::character)
            continue;
        WritingSeries* owner = profile->series();
        // Profiles are not among worldbuildingScopes, so their scope is put together here in the
        // same form as appendScopes() gives it.
        if (belongsTo({profile->documentId(), owner ? QString(owner->id()) : QString()}, seriesId, documentIds))
            ++count;
    }
    return count;
}

// Counts the records of all twelve kinds gathered by fetch(), the connections between them
// included.
qint64 HomeDashboardData::seriesWorldbuildingCount(const WritingSeries& series) const
{
    const QSet<QString> documentIds = story::SeriesScopeSupport::seriesDocumentIDs(series);
    const QString seriesId = series.id();
    return std::count_if(worldbuildingScopes.begin(), worldbuildingScopes.end(),
                         [&](const BibleRecordScope& scope) { return belongsTo(scope, seriesId, documentIds); });
}

// ---- tips and suggestion -----------------------------------------------------------------

std::vector<TipItem> HomeDashboardData::visibleTips() const
{
    if (showingAllTips)
        return tips;
    // The smaller of 3 and the list's size keeps the end of the range within the list when there
    // are fewer than three tips.
    return {tips.begin(), tips.begin() + std::min<std::size_t>(3, tips.size())};
}

bool HomeDashboardData::shouldShowAISetupSuggestion() const
{
    // Offered only once onboarding is over, and then until the setup is either completed or
    // dismissed.
    return hasCompletedOnboarding && !hasCompletedAISetup && !hasDismissedAISetupSuggestion;
}

// ---- summaries ---------------------------------------------------------------------------

qint64 HomeDashboardData::wordCount(const WritingDocument& document) const
{
    // Gives 0 both for a document without a summary and for one with no words. Callers that must
    // tell the two apart use countedWords().
    if (!summaries)
        return 0;
    const auto found = summaries->documents.constFind(document.id);
    return found == summaries->documents.constEnd() ? 0 : found->wordCount;
}

std::optional<qint64> HomeDashboardData::countedWords(const WritingDocument& document) const
{
    if (!summaries)
        return std::nullopt;
    const auto found = summaries->documents.constFind(document.id);
    if (found == summaries->documents.constEnd())
        return std::nullopt;
    return found->wordCount;
}

// The loading text appears only while the document has no summary. A summary whose preview is
// empty yields that empty text, so a blank document does not seem to load forever.
QString HomeDashboardData::recentPreviewText(const WritingDocument& document) const
{
    if (summaries) {
        const auto found = summaries->documents.constFind(document.id);
        if (found != summaries->documents.constEnd())
            return found->preview;
    }
    return loadingPreview;
}

qint64 HomeDashboardData::estimatedReadingTimeMinutes() const
{
    const qint64 words = cachedTotalWordCount();
    if (words <= 0)
        return 0;
    // Integer division that rounds up: if wordsPerMinute were 200, 201 words would give (201 +
    // 199) / 200 = 2 minutes, and 200 words 399 / 200 = 1.
    return std::max<qint64>(1, (words + wordsPerMinute - 1) / wordsPerMinute);
}

// Hours are the largest unit and minutes are left out when zero: 59 gives "59 min", 60 gives "1h",
// 125 gives "2h 5m" and 1500 gives "25h".
QString HomeDashboardData::formattedReadingTime(qint64 minutes)
{
    if (minutes <= 0)
        return QStringLiteral("0 min");
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    return rest == 0 ? QStringLiteral("%1h").arg(hours) : QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

// ---- writing history ---------------------------------------------------------------------

std::vector<WritingActivityPoint> HomeDashboardData::weeklyActivityData() const
{
    // Produces a point for each of seven local days, oldest first and today last. totalWords is
    // the size of the library on that day and not the words written in it, so a day without an
    // entry repeats the last known total.
    const QDate day = today();
    const QDateTime windowStart = day.addDays(-6).startOfDay();
    qint64 running = 0;
    // Starts the total from the last entry before the window, so that the first days do not show 0
    // for want of an entry. With 5000 words recorded nine days ago and 5600 two days ago, the
    // first four points show 5000 and the next two 5600.
    for (const auto& snapshot : m_daysByStart) {
        if (snapshot.dayStart < windowStart)
            running = snapshot.totalTrackedWords; // ascending: the last one earlier wins
    }
    std::vector<WritingActivityPoint> points;
    for (int offset = -6; offset <= 0; ++offset) {
        const QDate date = day.addDays(offset);
        if (!date.isValid())
            continue;
        // startOfDay() gives the first valid moment of the date, which is not 00:00 in zones where
        // the clocks go forward at midnight.
        const QDateTime start = date.startOfDay();
        WritingActivityPoint point;
        point.date = start;
        const auto found = m_days.find(dayKey(start));
        if (found != m_days.end()) {
            running = found->second.totalTrackedWords;
            point.editedDocuments = found->second.editedDocumentCount;
            point.saveEvents = found->second.saveEventCount;
        } else if (offset == 0) {
            // Today has no entry yet, so the current count stands in for it. The larger value is
            // taken so that a cached count below the last recorded total does not show as a drop.
            // saveEvents keeps its default, since there is no entry to read it from.
            running = std::max(running, cachedTotalWordCount());
            point.editedDocuments = documentsEditedToday();
        }
        point.totalWords = running;
        points.push_back(point);
    }
    return points;
}

// Adds up the daily counts, so one document edited on three days adds three.
qint64 HomeDashboardData::weeklyEditedDocumentsTotal() const
{
    qint64 total = 0;
    for (const auto& point : weeklyActivityData())
        total += point.editedDocuments;
    return total;
}

std::optional<WritingActivityPoint> HomeDashboardData::latestTrackedWordsPoint() const
{
    const auto points = weeklyActivityData();
    // Searches back from today for the newest day with any words. If all the days are at zero,
    // today's point is returned, so a caller still gets a date to show.
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        if (it->totalWords > 0)
            return *it;
    }
    if (points.empty())
        return std::nullopt;
    return points.back();
}

qint64 HomeDashboardData::currentWeekWordsWritten() const
{
    const auto points = weeklyActivityData();
    qint64 written = 0;
    // Only rises count, so a day of cutting does not cancel a day of writing: totals of 100, 150,
    // 120 and 130 give 50 + 0 + 10 = 60, while the net change is 30. The loop starts at 1 because
    // each step needs the point before it.
    for (std::size_t i = 1; i < points.size(); ++i)
        written += std::max<qint64>(0, points[i].totalWords - points[i - 1].totalWords);
    return written;
}

// Finds the latest entry whose day began at or before the given moment, by overwriting the match
// while it walks the ascending list. None means that the history starts later than that.
std::optional<DailyWritingHistorySnapshot> HomeDashboardData::historySnapshot(const QDateTime& onOrBefore) const
{
    std::optional<DailyWritingHistorySnapshot> found;
    for (const auto& snapshot : m_daysByStart) {
        if (snapshot.dayStart <= onOrBefore)
            found = snapshot;
    }
    return found;
}

std::optional<DailyWritingHistorySnapshot> HomeDashboardData::priorWeekSnapshot() const
{
    const QDate weekAgo = today().addDays(-7);
    // If no entry was made on that day the one before it serves, so the comparison can reach back
    // further than a week. Today is used only when the earlier date cannot be represented.
    return historySnapshot((weekAgo.isValid() ? weekAgo : today()).startOfDay());
}

std::optional<qint64> HomeDashboardData::weeklyWordDelta() const
{
    const auto prior = priorWeekSnapshot();
    // Without summaries the current total is unknown, and treating it as 0 would report all
    // earlier words as lost.
    if (!prior || !summaries)
        return std::nullopt;
    return cachedTotalWordCount() - prior->totalTrackedWords;
}

// Needs no summaries, unlike the word delta, because the catalog alone tells how many documents
// there are.
std::optional<qint64> HomeDashboardData::weeklyDocumentDelta() const
{
    const auto prior = priorWeekSnapshot();
    if (!prior)
        return std::nullopt;
    return qint64(documentCatalog().size()) - prior->totalDocuments;
}

// The change in words per day between the last two weeks, each rate being rounded before the
// subtraction. With 700 words written this week and recorded totals of 10,000 a week ago and 9,650
// two weeks ago, the result is 100 - 50 = 50.
std::optional<qint64> HomeDashboardData::averageDailyDelta() const
{
    if (!summaries)
        return std::nullopt;
    const auto weekAgo = priorWeekSnapshot();
    const QDate twoWeeks = today().addDays(-14);
    const auto twoWeeksAgo = historySnapshot((twoWeeks.isValid() ? twoWeeks : today()).startOfDay());
    if (!weekAgo || !twoWeeksAgo)
        return std::nullopt;
    // A prior week in which the total fell counts as 0 a day; a negative rate would make the
    // current week look better than it was.
    const qint64 priorRate =
        roundedDivision(std::max<qint64>(0, weekAgo->totalTrackedWords - twoWeeksAgo->totalTrackedWords), 7);
    return roundedDivision(currentWeekWordsWritten(), 7) - priorRate;
}

qint64 HomeDashboardData::editedDaysInCurrentWeek(const WritingDocument& document) const
{
    const QDate day = today();
    const int firstDay = int(QLocale().firstDayOfWeek());
    // Goes back to the locale's first day of the week, so this is a calendar week and not the
    // rolling seven days used elsewhere. The added 7 keeps the remainder from being negative: on a
    // Wednesday (3) with weeks starting on Sunday (7), (3 - 7 + 7) % 7 = 3 days back.
    const QDate weekStart = day.addDays(-((day.dayOfWeek() - firstDay + 7) % 7));
    const QDateTime from = weekStart.startOfDay();
    const QDateTime through = day.startOfDay();
    // Must be in the same text form as the ids in the snapshots, because contains() compares the
    // strings exactly.
    const QString id = Uuid::canonical(document.id);
    qint64 days = 0;
    for (const auto& snapshot : m_daysByStart) {
        if (snapshot.dayStart >= from && snapshot.dayStart <= through && snapshot.editedDocumentIDs.contains(id))
            ++days;
    }
    return days;
}

// ---- texts -------------------------------------------------------------------------------

QString HomeDashboardData::compactCount(qint64 count)
{
    // Negative counts end here too and are written out in full, so a caller that wants the short
    // form passes the magnitude and writes the sign itself, as weekComparisonText() does.
    if (count < 1000)
        return QString::number(count);
    // Thousands with one decimal and no larger unit: one million reads "1000.0K". The
    // conversion rounds an exact half to even as printf does (1,250 gives 1.2K), which
    // QString::asprintf does not do, and always writes a point: the process's numeric locale
    // (a comma under German, say) must not reach these figures.
    char text[40];
    // One byte of the buffer is held back for the "K". to_chars() writes no terminating null, so
    // the string is built from its length, counting that letter.
    const auto [end, error] = std::to_chars(text, text + sizeof text - 1, double(count) / 1000.0,
                                            std::chars_format::fixed, 1);
    if (error != std::errc())
        return QString::number(count);
    *end = 'K';
    return QString::fromLatin1(text, end + 1 - text);
}

QString HomeDashboardData::weekComparisonText(std::optional<qint64> delta, const QString& singular,
                                              const QString& plural)
{
    // None and zero read differently: the first means there is nothing to compare with, the second
    // that the figures are equal.
    if (!delta)
        return QStringLiteral("No prior week data");
    if (*delta == 0)
        return QStringLiteral("No change vs prior week");
    const qint64 magnitude = *delta < 0 ? -*delta : *delta;
    // The sign is written separately because the count is already a magnitude. A delta of -1500
    // with "word" and "words" gives "-1.5K words vs prior week"; the singular is used for +1 and
    // -1 only.
    return QStringLiteral("%1%2 %3 vs prior week")
        .arg(*delta > 0 ? QStringLiteral("+") : QStringLiteral("-"), compactCount(magnitude),
             magnitude == 1 ? singular : plural);
}

QString HomeDashboardData::weekComparisonColor(std::optional<qint64> delta)
{
    // Having no data and having no change share the neutral colour, although their texts differ.
    if (!delta || *delta == 0)
        return QStringLiteral("secondary");
    return *delta > 0 ? QStringLiteral("green") : QStringLiteral("red");
}

QString HomeDashboardData::averageDailyText() const
{
    // Divides by all seven days, including those without writing, so 700 words written on a single
    // day read "100/day".
    return compactCount(roundedDivision(currentWeekWordsWritten(), 7)) + QStringLiteral("/day");
}

QString HomeDashboardData::greetingText(int hour)
{
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("Good Morning");
    if (hour >= 12 && hour <= 16)
        return QStringLiteral("Good Afternoon");
    if (hour >= 17 && hour <= 20)
        return QStringLiteral("Good Evening");
    // Covers 21 through 4, the hours that wrap around midnight, and so needs no test of its own.
    return QStringLiteral("Good Night");
}

// Rounds to the nearest whole number with halves away from zero, where integer division would cut
// toward zero: 10 / 4 gives 3 and -10 / 4 gives -3. The divisor must not be zero; the callers here
// pass 7.
qint64 HomeDashboardData::roundedDivision(qint64 value, qint64 divisor)
{
    return qint64(std::llround(double(value) / double(divisor)));
}

} // namespace mirefell
