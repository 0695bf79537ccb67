/*
 * Builds the picker's rows from the store and keeps the list of chosen links. filteredResults()
 * runs the whole chain on each call: appendRows() fetches the records of every category that
 * shouldShowCategory() lets through and drops those out of scope, then the search text filters the
 * rows and a stable sort orders them. The setters only keep the new value and emit a signal, so a
 * view has to ask for the rows again to see the effect. Links are matched by id alone, whichever
 * rows are showing.
 */
#include "viewmodels/EntityLinkPickerState.h"

#include "platform/text/TextSearch.h"

#include "models/story/EntityProfile.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "platform/store/ModelContext.h"

#include <algorithm>

namespace mirefell {

namespace {

// With no wanted id everything passes, even a record without a document. With "b1" wanted, a
// record of "b1" passes, but one of "b2" or with no document id does not.
bool inScope(const std::optional<QString>& wanted, const std::optional<QString>& own)
{
    return !wanted || (own && *own == *wanted);
}

// Adds a row for each record of type R that is in scope. The caller passes how to get the name and
// the icon because the record types differ there: WorldLore has a title, and cultures share one
// fixed icon.
template <class R, class NameOf, class IconOf>
void gather(store::ModelContext& context, const std::optional<QString>& documentId, LinkableCategory category,
            const QString& color, NameOf nameOf, IconOf iconOf, std::vector<LinkResult>& rows)
{
    // A store that cannot be read offers nothing of this kind; the picker cannot fail.
    auto records = context.fetch<R>();
    if (!records)
        return;
    for (R* r : *records) {
        if (inScope(documentId, r->documentId()))
            rows.push_back({r->id(), nameOf(*r), category, iconOf(*r), color});
    }
}

// Four categories are all stored as EntityProfile records and differ only in their type. None
// tells appendRows() that the category has a record class of its own.
std::optional<EntityType> profileType(LinkableCategory category)
{
    switch (category) {
    case LinkableCategory::characters: return EntityType::character;
    case LinkableCategory::locations: return EntityType::location;
    case LinkableCategory::organizations: return EntityType::organization;
    case LinkableCategory::items: return EntityType::item;
    default: return std::nullopt;
    }
}

} // namespace

EntityLinkPickerState::EntityLinkPickerState(store::ModelContext& context, Options options,
                                             std::vector<SelectedLink> selectedLinks, QObject* parent)
    : QObject(parent), m_context(context), m_options(std::move(options)), m_selectedLinks(std::move(selectedLinks))
{
}

// Walks all cases instead of the allowed set because a QSet has no fixed order. An allowed set
// that is present but empty yields no category.
std::vector<LinkableCategory> EntityLinkPickerState::categories() const
{
    std::vector<LinkableCategory> list;
    for (LinkableCategory c : allCases<LinkableCategory>()) {
        if (!m_options.allowedCategories || m_options.allowedCategories->contains(c))
            list.push_back(c);
    }
    return list;
}

// Both tests must pass, so a chosen category outside the allowed set does not widen it: with only
// cultures allowed and lore chosen, no category is shown and the list is empty.
bool EntityLinkPickerState::shouldShowCategory(LinkableCategory category) const
{
    if (m_options.allowedCategories && !m_options.allowedCategories->contains(category))
        return false;
    return !m_selectedCategory || *m_selectedCategory == category;
}

void EntityLinkPickerState::appendRows(LinkableCategory category, std::vector<LinkResult>& rows) const
{
    const std::optional<QString>& scope = m_options.documentId;
    // The profile categories are dealt with first and return, so the switch further down only has
    // to serve the worldbuilding kinds.
    if (const auto type = profileType(category)) {
        const QString color = QStringLiteral("entity.") + toRaw(*type);
        // The fetch brings profiles of all types and the loop picks out one, so a list showing all
        // four profile categories reads the profiles four times.
        auto profiles = m_context.fetch<EntityProfile>();
        if (!profiles)
            return;
        for (const EntityProfile* p : *profiles) {
            // An unknown stored type reads as a character.
            if (p->type() == *type && inScope(scope, p->documentId()))
                rows.push_back({p->id(), p->name(), category, symbolName(*type), color});
        }
        return;
    }
    const QString color = colorName(category);
    switch (category) {
    case LinkableCategory::cultures:
        gather<Culture>(m_context, scope, category, color, [](const Culture& r) { return r.name(); },
                        [](const Culture&) { return QStringLiteral("person.3.fill"); }, rows);
        break;
    case LinkableCategory::religions:
        gather<Religion>(m_context, scope, category, color, [](const Religion& r) { return r.name(); },
                         [](const Religion& r) { return symbolName(r.religionType()); }, rows);
        break;
    case LinkableCategory::factions:
        gather<Faction>(m_context, scope, category, color, [](const Faction& r) { return r.name(); },
                        [](const Faction& r) { return symbolName(r.factionType()); }, rows);
        break;
    case LinkableCategory::magic:
        // Magic-system rows are purple, unlike their cyan chip.
        gather<MagicSystem>(m_context, scope, category, QStringLiteral("purple"),
                            [](const MagicSystem& r) { return r.name(); },
                            [](const MagicSystem& r) { return symbolName(r.sourceType()); }, rows);
        break;
    case LinkableCategory::geography:
        gather<GeographicRegion>(m_context, scope, category, color, [](const GeographicRegion& r) { return r.name(); },
                                 [](const GeographicRegion& r) { return symbolName(r.regionType()); }, rows);
        break;
    case LinkableCategory::eras:
        gather<HistoricalEra>(m_context, scope, category, color, [](const HistoricalEra& r) { return r.name(); },
                              [](const HistoricalEra& r) { return symbolName(r.eraType()); }, rows);
        break;
    case LinkableCategory::technology:
        // Technology rows are orange, unlike their gray chip.
        gather<Technology>(m_context, scope, category, QStringLiteral("orange"),
                           [](const Technology& r) { return r.name(); },
                           [](const Technology& r) { return symbolName(r.level()); }, rows);
        break;
    case LinkableCategory::lore:
        gather<WorldLore>(m_context, scope, category, color, [](const WorldLore& r) { return r.title(); },
                          [](const WorldLore& r) { return symbolName(r.loreType()); }, rows);
        break;
    // Stands for the profile categories, which have returned by now. A new category without a case
    // here would compile and list no rows.
    default:
        break;
    }
}

bool EntityLinkPickerState::ordinalLess(const QString& a, const QString& b)
{
    // Form C makes "é" as one character equal to "e" plus a combining accent. Whole code points
    // are compared because UTF-16 units order differently above U+FFFF: U+1F600 begins with the
    // unit 0xD83D and would come before U+FF21, though its value is higher.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

std::vector<LinkResult> EntityLinkPickerState::filteredResults() const
{
    std::vector<LinkResult> rows;
    for (LinkableCategory c : allCases<LinkableCategory>()) {
        if (shouldShowCategory(c))
            appendRows(c, rows);
    }
    if (!m_searchText.isEmpty()) {
        // Letter case is ignored by the user's locale, accents are not, and canonically equal
        // spellings match; the text is used as typed.
        std::erase_if(rows, [this](const LinkResult& r) { return !localizedCaseInsensitiveContains(r.name, m_searchText); });
    }
    // Groups follow the raw text of the category, which need not be the order of the chips. Within
    // a group capitals come before small letters, so "Zed" (Z is 90) precedes "adam" (a is 97).
    // Rows with equal names keep the order in which they were fetched.
    std::stable_sort(rows.begin(), rows.end(), [](const LinkResult& a, const LinkResult& b) {
        const QString la = toRaw(a.category);
        const QString lb = toRaw(b.category);
        if (la != lb)
            return ordinalLess(la, lb);
        return ordinalLess(a.name, b.name);
    });
    return rows;
}

void EntityLinkPickerState::setSearchText(const QString& text)
{
    // Setting the same text again emits nothing, so a search field that writes back what the
    // signal brings does not start a loop.
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged(text);
}

void EntityLinkPickerState::setSelectedCategory(const std::optional<LinkableCategory>& category)
{
    if (category == m_selectedCategory)
        return;
    m_selectedCategory = category;
    emit selectedCategoryChanged();
}

bool EntityLinkPickerState::isSelected(const LinkResult& result) const
{
    return std::any_of(m_selectedLinks.begin(), m_selectedLinks.end(),
                       [&result](const SelectedLink& l) { return l.id == result.id; });
}

// A tap on a linked record removes it in either mode. With allowMultiple off, a tap on another
// record replaces the whole list, even one that began with several links: [a, b] and a tap on c
// gives [c].
void EntityLinkPickerState::toggleSelection(const LinkResult& result)
{
    const auto existing = std::find_if(m_selectedLinks.begin(), m_selectedLinks.end(),
                                       [&result](const SelectedLink& l) { return l.id == result.id; });
    if (existing != m_selectedLinks.end()) {
        m_selectedLinks.erase(existing); // only the first link with that id
    } else if (m_options.allowMultiple) {
        m_selectedLinks.push_back({result.id, result.name, result.category});
    } else {
        m_selectedLinks = {{result.id, result.name, result.category}};
    }
    // Each branch above has changed the list, so the signal needs no condition.
    emit selectedLinksChanged(m_selectedLinks);
}

} // namespace mirefell
