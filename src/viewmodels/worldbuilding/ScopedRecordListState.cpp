#include "viewmodels/worldbuilding/ScopedRecordListState.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/text/TextSearch.h"
#include "viewmodels/story/StoryBibleSaves.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace mirefell {

ScopedRecordListState::ScopedRecordListState(store::ModelContext& context, const WorldbuildingKind& kind,
                                             std::optional<QString> documentId, std::optional<QString> seriesId,
                                             QObject* parent)
    : StoryListState(context, std::move(documentId), std::move(seriesId), kind.adapter(context), kind.transferTexts,
                     parent),
      m_kind(kind),
      m_menuValues(kind.menus.size())
{
    // The window's series id is in force even when no series record carries it any more.
    m_seriesRule = ScopeContext::SeriesRule::givenId;
    // Only saves that touch this kind, the books or the series change what the list shows.
    connect(&m_context, &store::ModelContext::didSave, this, &ScopedRecordListState::storeSaved);
    connect(m_transfers, &ScopeTransferController::transferred, this, [this] { reload(); });
    reload();
    // A series window left on "This Book" shows everything it references.
    m_filter = m_scope.normalizedFilter(m_filter);
    refilter();
}

void ScopedRecordListState::storeSaved(const store::SavedChanges& changes)
{
    if (changes.contains(m_kind.typeName) || changes.contains(Manuscript::staticType().name())
        || changes.contains(WritingSeries::staticType().name()))
        reload();
}

void ScopedRecordListState::reload()
{
    rebuildScope();
    m_rows.clear();
    const std::vector<store::Record*> all = m_kind.fetchAll(m_context);
    m_rows.reserve(all.size());
    for (store::Record* record : all) {
        Row row{record, m_kind.documentId(*record), m_kind.seriesId(*record)};
        if (m_kind.rank)
            row.rank = m_kind.rank(*record);
        if (m_kind.subtype)
            row.subtype = m_kind.subtype(*record);
        for (const WorldbuildingFilterMenu& menu : m_kind.menus)
            row.menuValues.push_back(menu.value(*record));
        m_rows.push_back(std::move(row));
    }
    if (m_kind.order == WorldbuildingKind::Order::name) {
        // Collated once per reload: case ignored, accents count, digits one by one; equal names
        // keep the store's order.
        QCollator collator(QLocale::system());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(false);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_rows.size());
        for (const Row& row : m_rows)
            // Folded first: not every collation backend honours case insensitivity.
            keys.push_back(collator.sortKey(m_kind.name(*row.record).toCaseFolded()));
        std::vector<int> order(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
        for (int position = 0; position < int(order.size()); ++position)
            m_rows[order[position]].nameOrder = position;
    } else if (m_kind.order == WorldbuildingKind::Order::scalar) {
        // Composed first, then by code point, case counting: "Zulu" before "alpha".
        std::vector<QList<uint>> keys;
        keys.reserve(m_rows.size());
        for (const Row& row : m_rows)
            keys.push_back(m_kind.name(*row.record).normalized(QString::NormalizationForm_C).toUcs4());
        std::vector<int> order(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end());
        });
        for (int position = 0; position < int(order.size()); ++position)
            m_rows[order[position]].nameOrder = position;
    }
    refilter();
}

void ScopedRecordListState::refilter()
{
    m_scoped.clear();
    std::vector<const Row*> kept;
    kept.reserve(m_rows.size());
    for (const Row& row : m_rows) {
        if (row.record->isDeleted() || !m_scope.isVisible(row.documentId, row.seriesId, m_filter))
            continue;
        kept.push_back(&row);
        m_scoped.push_back(row.record);
    }
    // The lore type stays chosen when no entry of it is left in scope: the list is empty under
    // the chips until the author picks "All" or another type; only the chips change it.
    if (m_subtype)
        std::erase_if(kept, [this](const Row* r) { return r->subtype != *m_subtype; });
    // The search is not trimmed: a lone space looks for a space. Case is ignored by the user's
    // locale and a letter typed composed finds it stored decomposed (and the other way round);
    // accents still count.
    if (!m_kind.searchPlaceholder.isEmpty() && !m_search.isEmpty())
        std::erase_if(kept, [this](const Row* r) {
            if (localizedCaseInsensitiveContains(m_kind.name(*r->record), m_search))
                return false;
            const auto second = m_kind.secondName ? m_kind.secondName(*r->record) : std::nullopt;
            return !(second && localizedCaseInsensitiveContains(*second, m_search));
        });
    for (std::size_t menu = 0; menu < m_menuValues.size(); ++menu)
        if (const auto value = m_menuValues[menu])
            std::erase_if(kept, [menu, value](const Row* r) { return r->menuValues[menu] != *value; });
    switch (m_kind.order) {
    case WorldbuildingKind::Order::store: break;
    case WorldbuildingKind::Order::name:
    case WorldbuildingKind::Order::scalar:
        std::sort(kept.begin(), kept.end(), [](const Row* a, const Row* b) { return a->nameOrder < b->nameOrder; });
        break;
    case WorldbuildingKind::Order::rank:
        std::stable_sort(kept.begin(), kept.end(), [](const Row* a, const Row* b) { return a->rank < b->rank; });
        break;
    }
    m_displayed.clear();
    m_displayed.reserve(kept.size());
    for (const Row* row : kept)
        m_displayed.push_back(row->record);
    m_transfers->setVisibleRecords(m_displayed);
    emit listChanged();
}

void ScopedRecordListState::setSelectedScope(Filter filter)
{
    m_filter = filter;
    refilter();
}

void ScopedRecordListState::setSelectedSubtype(std::optional<int> subtype)
{
    m_subtype = subtype;
    refilter();
}

std::vector<WorldbuildingSubtype> ScopedRecordListState::presentSubtypes() const
{
    std::vector<WorldbuildingSubtype> present;
    if (!m_kind.subtype)
        return present;
    std::vector<bool> seen(m_kind.subtypes.size() + 1, false);
    for (const Row& row : m_rows)
        if (!row.record->isDeleted() && m_scope.isVisible(row.documentId, row.seriesId, m_filter)
            && row.subtype >= 0 && row.subtype < int(seen.size()))
            seen[row.subtype] = true;
    for (const WorldbuildingSubtype& type : m_kind.subtypes)
        if (type.value < int(seen.size()) && seen[type.value])
            present.push_back(type);
    return present;
}

std::optional<int> ScopedRecordListState::menuValue(std::size_t menu) const
{
    return menu < m_menuValues.size() ? m_menuValues[menu] : std::nullopt;
}

void ScopedRecordListState::setMenuValue(std::size_t menu, std::optional<int> value)
{
    if (menu >= m_menuValues.size())
        return;
    m_menuValues[menu] = value;
    refilter();
}

store::Record* ScopedRecordListState::record(const QString& id) const
{
    for (const Row& row : m_rows)
        if (!row.record->isDeleted() && row.record->id() == id)
            return row.record;
    return nullptr;
}

QString ScopedRecordListState::scopeLabel(const store::Record& record) const
{
    return m_scope.scopeLabel(m_kind.documentId(record), m_kind.seriesId(record));
}

bool ScopedRecordListState::showsScopeLabel(const store::Record& record) const
{
    if (m_kind.seriesId(record))
        return true;
    const QString label = scopeLabel(record);
    return !label.isEmpty() && label != tr("This Book") && label != tr("This Document");
}

std::optional<QString> ScopedRecordListState::deleteRecord(store::Record& record)
{
    // Only the record goes: connections that name it keep their stored names and stay listed.
    const auto failed = StoryBibleSaves::remove(m_context, record);
    if (failed)
        reload();
    return failed;
}

QString ScopedRecordListState::deleteMessage(const store::Record& record) const
{
    return WorldbuildingKinds::deleteMessage(m_kind.name(record));
}

QString ScopedRecordListState::deleteButtonTitle(const store::Record& record) const
{
    return WorldbuildingKinds::deleteButtonTitle(m_kind.name(record));
}

} // namespace mirefell
