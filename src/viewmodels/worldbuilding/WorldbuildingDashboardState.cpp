/*
 * Keeps the counts and the ordered world settings of the worldbuilding window in step with the
 * store. A reload rebuilds the scope first, because visible(), which decides every count and the
 * settings list, reads it. Saves are narrowed to the kinds they touched, while a new filter
 * recomputes the results against the existing scope. The recount helpers emit nothing themselves;
 * their callers announce changed() once when all the work is done.
 */
#include "viewmodels/worldbuilding/WorldbuildingDashboardState.h"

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
#include "platform/store/ModelContext.h"
#include "services/story/SeriesScopeSupport.h"
#include "viewmodels/worldbuilding/WorldbuildingKinds.h"

#include <QCoreApplication>

#include <algorithm>

namespace mirefell {

namespace {

QString dashboardText(const char* text)
{
    return QCoreApplication::translate("mirefell::WorldbuildingOverviewView", text);
}

// Gathers the wording for moving or copying a world setting. Plain texts are translated here,
// once, but the conflict message is built at each call because it needs the two names.
ScopeTransferController::Texts worldSettingTexts()
{
    ScopeTransferController::Texts t;
    t.bookPickerMessage = dashboardText("Choose which book should receive this world setting.");
    t.noCurrentBook = dashboardText("Open a book in the series to send world settings into a specific manuscript.");
    // Both names go into one arg() call, which fills the two places together. With two chained
    // calls, a setting whose name contains "%2" would have that part replaced by the destination.
    t.conflictMessage = [](const QString& existing, const QString& destination) {
        return dashboardText("A world setting named \"%1\" already exists in %2. You can keep the existing entry or "
                             "continue with a duplicate.")
            .arg(existing, destination);
    };
    return t;
}

} // namespace

WorldbuildingDashboardState::WorldbuildingDashboardState(store::ModelContext& context,
                                                         std::optional<QString> documentId,
                                                         std::optional<QString> seriesId, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_documentId(std::move(documentId)),
      m_seriesId(std::move(seriesId)),
      m_transfers(new ScopeTransferController(StoryTransferAdapters::worldbuilding<WorldSetting>(context),
                                              worldSettingTexts(), this))
{
    m_transfers->setSingleOnly(true);
    connect(&m_context, &store::ModelContext::didSave, this, &WorldbuildingDashboardState::storeSaved);
    // A transfer reloads everything, since moving a setting between a book and the bible can
    // change its place in the order.
    connect(m_transfers, &ScopeTransferController::transferred, this, [this] { reload(); });
    // This first changed() fires before a caller can have connected to it, so a view must read the
    // state itself after construction.
    reload();
}

void WorldbuildingDashboardState::setSelectedCategory(std::optional<WorldbuildingCategory> category)
{
    // No selection and the overview are different values here, although selectedCategory() reports
    // the overview for both. Going from one to the other therefore still emits, and the sidebar
    // can drop its highlighted row.
    if (category == m_category)
        return;
    m_category = category;
    emit changed();
}

// The filter is no part of the scope, so m_scope is kept and only what passes through it is worked
// out again.
void WorldbuildingDashboardState::setWorldScope(Filter filter)
{
    m_worldScope = filter;
    for (WorldbuildingCategory category : WorldbuildingCategories::listed())
        recount(category);
    recount(WorldbuildingCategory::connections);
    reloadWorldSettings();
    emit changed();
}

// A category that was never counted, such as the overview, reads as 0 and gets no entry in the
// map.
int WorldbuildingDashboardState::count(WorldbuildingCategory category) const
{
    const auto found = m_counts.find(category);
    return found != m_counts.end() ? found->second : 0;
}

bool WorldbuildingDashboardState::visible(const std::optional<QString>& documentId,
                                          const std::optional<QString>& seriesId) const
{
    return m_scope.isVisible(documentId, seriesId, m_worldScope);
}

// Counts from scratch by testing each record of the category, so repeated calls cannot make the
// number drift. Connections take their own path because they are fetched directly and not through
// a kind's table entry.
void WorldbuildingDashboardState::recount(WorldbuildingCategory category)
{
    if (category == WorldbuildingCategory::connections) {
        int n = 0;
        // A failed fetch leaves n at 0, and that 0 replaces the earlier count.
        if (const auto all = m_context.fetch<WorldbuildingConnection>())
            for (const WorldbuildingConnection* c : *all) {
                const WritingSeries* series = c->series();
                n += visible(c->documentId(), series ? std::optional<QString>(series->id()) : std::nullopt) ? 1 : 0;
            }
        m_counts[category] = n;
        return;
    }
    const WorldbuildingKind& kind = WorldbuildingKinds::of(category);
    int n = 0;
    for (store::Record* record : kind.fetchAll(m_context))
        n += visible(kind.documentId(*record), kind.seriesId(*record)) ? 1 : 0;
    m_counts[category] = n;
}

void WorldbuildingDashboardState::reloadWorldSettings()
{
    // Cleared before the fetch, so a failure leaves an empty list and no header setting instead of
    // pointers from an earlier read.
    m_worldSettings.clear();
    const auto all = m_context.fetch<WorldSetting>();
    if (!all)
        return;
    const auto currentSeriesId = m_scope.currentSeriesId();
    for (WorldSetting* setting : *all) {
        const WritingSeries* series = setting->series();
        if (visible(setting->documentId(), series ? std::optional<QString>(series->id()) : std::nullopt))
            m_worldSettings.push_back(setting);
    }
    // With no series id in force the settings stay in the order the fetch gave them.
    if (currentSeriesId) {
        // The book's own first (or, in a series window, the bible's), then the rest, newest first.
        const auto priority = [this, &currentSeriesId](const WorldSetting* s) {
            const WritingSeries* series = s->series();
            const bool inBible = series && series->id() == *currentSeriesId;
            // In a book's window its own setting ranks 0 even if it also belongs to the bible,
            // another bible setting ranks 1, and anything else ranks 2.
            if (m_documentId)
                return s->documentId() == m_documentId ? 0 : inBible ? 1 : 2;
            return inBible ? 0 : 1;
        };
        // The rank outweighs the date: a book's setting saved on Monday precedes a bible setting
        // saved on Friday. Dates decide only within a rank, and equal dates keep the fetch order.
        std::stable_sort(m_worldSettings.begin(), m_worldSettings.end(),
                         [&priority](const WorldSetting* a, const WorldSetting* b) {
                             const int pa = priority(a), pb = priority(b);
                             if (pa != pb)
                                 return pa < pb;
                             return a->updatedAt() > b->updatedAt();
                         });
    }
}

void WorldbuildingDashboardState::reload()
{
    // The series id given, or the book's, is in force even when no series record carries it
    // (its series deleted): the window keeps to that id's bible and books.
    m_scope = ScopeContext::build(m_context, m_documentId, m_seriesId, ScopeContext::SeriesRule::givenId);
    // Has to follow the rebuild above, or transfers would go on working with the previous scope.
    m_transfers->setScope(m_scope);
    for (WorldbuildingCategory category : WorldbuildingCategories::listed())
        recount(category);
    recount(WorldbuildingCategory::connections);
    reloadWorldSettings();
    emit changed();
}

void WorldbuildingDashboardState::storeSaved(const store::SavedChanges& changes)
{
    // A change to a book or series can alter which books belong together, so the scope itself is
    // stale and recounting single kinds would not be enough. The reload emits changed(), hence the
    // early return.
    if (changes.contains(Manuscript::staticType().name()) || changes.contains(WritingSeries::staticType().name())) {
        reload();
        return;
    }
    // Gathers the result over all kinds, so a save touching several of them emits changed() once
    // and an unrelated save emits nothing.
    bool touched = false;
    for (WorldbuildingCategory category : WorldbuildingCategories::listed())
        if (changes.contains(WorldbuildingKinds::of(category).typeName)) {
            recount(category);
            touched = true;
        }
    if (changes.contains(WorldbuildingConnection::staticType().name())) {
        recount(WorldbuildingCategory::connections);
        touched = true;
    }
    if (changes.contains(WorldSetting::staticType().name())) {
        reloadWorldSettings();
        touched = true;
    }
    if (touched)
        emit changed();
}

// Null when no setting is in scope. The pointer comes from the last read, so ask again after
// changed() instead of keeping it.
WorldSetting* WorldbuildingDashboardState::currentWorldSetting() const
{
    return m_worldSettings.empty() ? nullptr : m_worldSettings.front();
}

bool WorldbuildingDashboardState::isInSeriesBible(const WorldSetting& setting) const
{
    const WritingSeries* series = setting.series();
    return series && m_scope.isInSeriesBible(series->id());
}

QString WorldbuildingDashboardState::worldSettingScopeLabel(const WorldSetting& setting) const
{
    const WritingSeries* series = setting.series();
    // With no series in force, a setting of any series is labelled as a bible entry. With one in
    // force, only that series' settings are, and others fall through to the book labels.
    if (isInSeriesBible(setting) || (series && !m_scope.currentSeriesId()))
        return dashboardText("Series Bible");
    if (!m_scope.currentSeriesId())
        return dashboardText("This Document");
    if (m_documentId)
        return dashboardText("This Book");
    // Only a series window gets here, where the label has to tell the books apart. A setting whose
    // book yields no title falls back to the general wording.
    return story::SeriesScopeSupport::sourceBookTitle(setting.documentId(), std::nullopt, m_scope.manuscripts())
        .value_or(dashboardText("This Book"));
}

bool WorldbuildingDashboardState::showsWorldSettingScopeLabel(const WorldSetting& setting) const
{
    if (setting.series())
        return true;
    // Compares translated texts, so both sides must come from the same literals as
    // worldSettingScopeLabel(). For a setting without a series, what is left to show is a book's
    // title in a series window.
    const QString label = worldSettingScopeLabel(setting);
    return label != dashboardText("This Document") && label != dashboardText("This Book");
}

QString WorldbuildingDashboardState::emptyPromptMessage() const
{
    switch (m_worldScope) {
    case Filter::shared:
        return dashboardText("Create a series bible entry so every book in this series can reference the same world "
                             "details.");
    case Filter::thisBook: return dashboardText("Start by defining this book's core world setting, genre, and scope.");
    case Filter::combined:
        return dashboardText("Start by defining world details for this book or the broader series bible.");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

story::SeriesCreationScope WorldbuildingDashboardState::defaultCreationScope() const
{
    return m_scope.defaultCreationScope(m_worldScope);
}

} // namespace mirefell
