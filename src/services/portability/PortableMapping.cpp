/*
 * Turns the author's live records into the two export forms: plain portable structs and Markdown
 * text. Each worldbuilding record passes through its own exportableItem overload into makeItem,
 * and both the struct export and the World Bible page are built from the resulting items, so a
 * change to an overload shows up in both. Profiles and events have separate struct and Markdown
 * paths that read the record independently, so a new field must be added to each. No state is kept
 * between calls. Struct fields mostly carry raw enum values, while item metadata and page text
 * carry display names.
 */
#include "services/portability/PortableMapping.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/workspace/WorkspaceAsset.h"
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
#include "models/writing/WritingSeries.h"
#include "platform/DateStyles.h"

#include <QCollator>

#include <algorithm>

namespace mirefell::portability {

using portable::ExportableWorldbuildingItem;

namespace {

using MetadataPairs = std::vector<std::pair<QString, std::optional<QString>>>;

// Backs both compactMetadata and firstNonEmpty, so the two agree on what counts as blank: text
// made only of whitespace trims to nothing.
QString trimmedText(const QString& text)
{
    return text.trimmed();
}

// Absent values dropped, present ones trimmed, blank ones dropped.
MetadataPairs compactMetadata(const MetadataPairs& pairs)
{
    // Order and duplicate keys survive here; makeItem settles duplicates later, when it writes
    // into the map. For example {motto: "  Hold fast "}, {status: absent}, {type: "   "} leaves
    // just {motto: "Hold fast"}.
    MetadataPairs kept;
    for (const auto& [key, value] : pairs) {
        if (!value)
            continue;
        const QString trimmed = trimmedText(*value);
        if (!trimmed.isEmpty())
            kept.push_back({key, trimmed});
    }
    return kept;
}

// Both results are non-empty, so a flag passes through compactMetadata whichever way it is set. A
// reader finds "false" written out instead of having to infer it from an absent key.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Works for any record whose series() gives a WritingSeries pointer, which is why items and
// connections share it. A record outside a series yields no id at all, which is distinct from an
// empty one.
template <class R>
std::optional<QString> seriesIdOf(const R& record)
{
    if (WritingSeries* series = record.series())
        return series->id();
    return std::nullopt;
}

// Fills the fields that the worldbuilding records have in common; the overloads below supply what
// differs. The record type must offer id, documentId, series, notes, createdAt and updatedAt. The
// category is a fixed ASCII tag that ends up in the exported data, so changing one changes the
// format for whoever reads it.
template <class R>
ExportableWorldbuildingItem makeItem(const R& record, const char* category, const QString& name,
                                     std::optional<QString> description, const MetadataPairs& metadata)
{
    ExportableWorldbuildingItem item;
    item.id = record.id();
    item.category = QString::fromLatin1(category);
    item.name = name;
    item.documentId = record.documentId();
    item.seriesId = seriesIdOf(record);
    // The parameter is taken by value and not used again, so it can be moved out. It is stored as
    // given: overloads that skip firstNonEmpty may pass text with outer spaces, or empty text.
    item.description = std::move(description);
    item.notes = record.notes();
    // Several overloads hand over their pairs without compactMetadata, so absent and empty values
    // are dropped here too. Blank but non-empty text would still pass, since nothing is trimmed at
    // this point. If a key occurs twice, the later value replaces the earlier one.
    for (const auto& [key, value] : metadata)
        if (value && !value->isEmpty())
            item.metadata[key] = *value;
    item.createdAt = record.createdAt();
    item.updatedAt = record.updatedAt();
    return item;
}

} // namespace

// Order is priority: the first candidate with visible text wins and is returned trimmed, and the
// rest are ignored rather than joined. With {absent, "  ", " Salt coast "} the result is "Salt
// coast"; with nothing usable, or an empty list, there is no value.
std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> candidates)
{
    for (const auto& candidate : candidates) {
        if (!candidate)
            continue;
        const QString trimmed = trimmedText(*candidate);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

// A tagline takes the place of the full description: when both are filled, the description does
// not reach the item. Genre and scale go in as display names, so renaming a label in the interface
// also changes the exported text.
ExportableWorldbuildingItem exportableItem(const WorldSetting& r)
{
    return makeItem(r, "world_setting", r.name(), firstNonEmpty({r.tagline(), r.worldDescription()}),
                    {{QStringLiteral("genre"), displayName(r.genre())}, {QStringLiteral("scale"), displayName(r.scale())}});
}

// Lore stands in only when the system description is blank. The hardness is written as a decimal
// number in text form, because metadata values are strings.
ExportableWorldbuildingItem exportableItem(const MagicSystem& r)
{
    return makeItem(r, "magic_system", r.name(), firstNonEmpty({r.systemDescription(), r.lore()}),
                    {{QStringLiteral("sourceType"), displayName(r.sourceType())},
                     {QStringLiteral("rarity"), displayName(r.rarity())},
                     {QStringLiteral("hardnessScale"), QString::number(r.hardnessScale())}});
}

// The optional free texts, language and population, are why this list goes through
// compactMetadata: a culture without them simply lacks those keys.
ExportableWorldbuildingItem exportableItem(const Culture& r)
{
    return makeItem(r, "culture", r.name(), firstNonEmpty({r.cultureDescription(), r.history()}),
                    compactMetadata({{QStringLiteral("government"), displayName(r.governmentType())},
                                     {QStringLiteral("primaryLanguage"), r.primaryLanguage()},
                                     {QStringLiteral("population"), r.population()}}));
}

// Three fallbacks for the description, tried in this order: the description itself, the core
// beliefs, the history. The two flags appear for each religion, as "true" or "false".
ExportableWorldbuildingItem exportableItem(const Religion& r)
{
    return makeItem(r, "religion", r.name(), firstNonEmpty({r.religionDescription(), r.coreBeliefs(), r.history()}),
                    compactMetadata({{QStringLiteral("type"), displayName(r.religionType())},
                                     {QStringLiteral("followers"), r.followerCount()},
                                     {QStringLiteral("organized"), boolText(r.isOrganized())},
                                     {QStringLiteral("dominant"), boolText(r.isDominant())}}));
}

// The founding history is used only if the faction has no description of its own. An unset or
// blank motto leaves no key behind.
ExportableWorldbuildingItem exportableItem(const Faction& r)
{
    return makeItem(r, "faction", r.name(), firstNonEmpty({r.factionDescription(), r.foundingHistory()}),
                    compactMetadata({{QStringLiteral("type"), displayName(r.factionType())},
                                     {QStringLiteral("status"), displayName(r.status())},
                                     {QStringLiteral("motto"), r.motto()}}));
}

// Size and status are the author's own text and are trimmed, while type and climate come from
// enums through displayName. The category tag is "region", although the page built from these
// items heads them "Geography".
ExportableWorldbuildingItem exportableItem(const GeographicRegion& r)
{
    return makeItem(r, "region", r.name(), firstNonEmpty({r.regionDescription(), r.history()}),
                    compactMetadata({{QStringLiteral("type"), displayName(r.regionType())},
                                     {QStringLiteral("climate"), displayName(r.climateType())},
                                     {QStringLiteral("size"), r.size()},
                                     {QStringLiteral("status"), r.currentStatus()}}));
}

// The dates and the duration are copied as the author's text, not parsed or computed from each
// other. An era may therefore carry a duration with no start or end date, and the export keeps it
// that way.
ExportableWorldbuildingItem exportableItem(const HistoricalEra& r)
{
    return makeItem(r, "historical_era", r.name(),
                    firstNonEmpty({r.eraDescription(), r.detailedHistory(), r.legacyDescription()}),
                    compactMetadata({{QStringLiteral("type"), displayName(r.eraType())},
                                     {QStringLiteral("startDate"), r.startDate()},
                                     {QStringLiteral("endDate"), r.endDate()},
                                     {QStringLiteral("duration"), r.duration()},
                                     {QStringLiteral("currentEra"), boolText(r.isCurrentEra())}}));
}

// The description has no fallback and is passed on untrimmed. The "category" metadata key holds
// the technology's own category and is separate from the item's category field, which is
// "technology" for these records.
ExportableWorldbuildingItem exportableItem(const Technology& r)
{
    return makeItem(r, "technology", r.name(), r.technologyDescription(),
                    {{QStringLiteral("level"), displayName(r.level())},
                     {QStringLiteral("category"), displayName(r.category())}});
}

// Lore is the one worldbuilding item named by a title instead of a name. The summary is preferred,
// so the full content reaches the item only when the summary is blank.
ExportableWorldbuildingItem exportableItem(const WorldLore& r)
{
    return makeItem(r, "lore", r.title(), firstNonEmpty({r.summary(), r.fullContent()}),
                    compactMetadata({{QStringLiteral("type"), displayName(r.loreType())},
                                     {QStringLiteral("veracity"), displayName(r.veracity())},
                                     {QStringLiteral("plotRelevant"), boolText(r.isPlotRelevant())},
                                     {QStringLiteral("moral"), r.moral()}}));
}

// With a single description source there is nothing to choose between, so the text goes in as
// stored, without trimming. An empty one is left for the page builder to skip.
ExportableWorldbuildingItem exportableItem(const Language& r)
{
    return makeItem(r, "language", r.name(), r.languageDescription(),
                    compactMetadata({{QStringLiteral("family"), displayName(r.family())},
                                     {QStringLiteral("writingSystem"), displayName(r.writingSystem())},
                                     {QStringLiteral("status"), displayName(r.status())},
                                     {QStringLiteral("nativeName"), r.nativeName()}}));
}

// The origin story serves as the description when none was written. Note that the "origin" key is
// the enum's display name and has nothing to do with that story.
ExportableWorldbuildingItem exportableItem(const Species& r)
{
    return makeItem(r, "species", r.name(), firstNonEmpty({r.speciesDescription(), r.originStory()}),
                    compactMetadata({{QStringLiteral("type"), displayName(r.type())},
                                     {QStringLiteral("origin"), displayName(r.origin())},
                                     {QStringLiteral("intelligence"), displayName(r.intelligence())},
                                     {QStringLiteral("rarity"), displayName(r.rarity())},
                                     {QStringLiteral("formalName"), r.formalName()}}));
}

// A connection is no item: it has two ends and keeps its own struct. Its enums are written with
// toRaw, unlike item metadata, and the display names are looked up again from the record when the
// page is written. Each end carries both id and stored name, so a reader can show the link without
// resolving the id.
portable::ExportableWorldbuildingConnection exportableConnection(const WorldbuildingConnection& r)
{
    portable::ExportableWorldbuildingConnection c;
    c.id = r.id();
    c.sourceType = toRaw(r.sourceType());
    c.sourceId = r.sourceId();
    c.sourceName = r.sourceName();
    c.targetType = toRaw(r.targetType());
    c.targetId = r.targetId();
    c.targetName = r.targetName();
    c.connectionType = toRaw(r.connectionType());
    c.strength = toRaw(r.strength());
    c.description = r.connectionDescription();
    c.notes = r.notes();
    c.isBidirectional = r.isBidirectional();
    c.documentId = r.documentId();
    c.seriesId = seriesIdOf(r);
    c.createdAt = r.createdAt();
    c.updatedAt = r.updatedAt();
    return c;
}

// Picks the exportableItem overload from the list's element type, so a new kind of record needs
// its own overload before it can be listed. The pointers are dereferenced without a test: the
// lists must hold no null and the records must outlive the call. The result has one item per
// record, in the same order.
template <class R>
static std::vector<ExportableWorldbuildingItem> itemsOf(const std::vector<R*>& records)
{
    std::vector<ExportableWorldbuildingItem> items;
    items.reserve(records.size());
    for (const R* record : records)
        items.push_back(exportableItem(*record));
    return items;
}

// Each list keeps the caller's order here; sorting by name happens only on the Markdown page. A
// new record list has to be added both here and in worldbuildingToMarkdown, or one of the two
// exports will lack it.
portable::ExportableWorldbuilding exportableWorldbuilding(const WorldbuildingPortabilityData& data)
{
    portable::ExportableWorldbuilding w;
    // The count is asked of the input and not added up from the lists built below. The page prints
    // the same totalCount, so both exports report the same figure.
    w.totalCount = data.totalCount();
    w.worldSettings = itemsOf(data.worldSettings);
    w.magicSystems = itemsOf(data.magicSystems);
    w.cultures = itemsOf(data.cultures);
    w.religions = itemsOf(data.religions);
    w.factions = itemsOf(data.factions);
    w.regions = itemsOf(data.regions);
    w.eras = itemsOf(data.eras);
    w.technologies = itemsOf(data.technologies);
    w.loreEntries = itemsOf(data.loreEntries);
    w.languages = itemsOf(data.languages);
    w.species = itemsOf(data.species);
    // Connections have a type of their own that itemsOf cannot produce, hence the separate loop.
    // The rule against null pointers holds here as well.
    for (const WorldbuildingConnection* connection : data.connections)
        w.connections.push_back(exportableConnection(*connection));
    return w;
}

// Copies the profile into plain values, so the result no longer depends on the profile or its
// relationships. Unlike the Markdown page, it does not limit role, sex/gender or physical details
// to characters: whatever the profile holds is carried over.
portable::ExportableProfile exportableProfile(const EntityProfile& profile)
{
    portable::ExportableProfile p;
    p.id = profile.id();
    p.name = profile.name();
    p.type = toRaw(profile.type());
    p.status = toRaw(profile.status());
    if (const auto role = profile.role())
        p.role = toRaw(*role);
    p.sexGender = profile.sexGender();
    p.aliases = profile.aliases();
    p.tags = profile.tags();
    p.description = profile.manualDescription();
    p.notes = profile.authorNotes();
    // Each attribute is kept, in the profile's order, even if its value is empty.
    for (const TrackedAttribute& attribute : profile.attributes())
        p.attributes.push_back({attribute.displayName, attribute.value});
    for (const EntityRelationship* relationship : profile.allEntityRelationships()) {
        portable::ExportableRelationship r;
        // Readers of the file see the other end by name. When that end is gone, the field falls
        // back to the stored target's id, which is this profile's own when it is the target.
        if (const EntityProfile* other = relationship->otherProfile(profile))
            r.targetId = other->name();
        else if (const EntityProfile* target = relationship->targetProfile())
            r.targetId = target->id();
        else
            r.targetId = QStringLiteral("Unknown");
        // The raw type is stored here, whereas the Markdown page prints typeLabel, which is worked
        // out for the profile being written.
        r.type = relationship->relationshipTypeRaw();
        r.description = relationship->relationshipDescription();
        p.relationships.push_back(std::move(r));
    }
    // A profile without physical details leaves the whole group unset, so a reader can tell that
    // apart from a group whose single fields are absent.
    if (const auto physical = profile.physical()) {
        portable::ExportablePhysical s;
        s.age = physical->age;
        s.height = physical->height;
        s.build = physical->build;
        s.hairColor = physical->hairColor;
        s.eyeColor = physical->eyeColor;
        // The struct holds one text where the record holds a list: "scar" and "limp" become "scar,
        // limp". The Markdown page shows the same list in the bracketed form of bracketedLiterals
        // instead.
        if (physical->distinguishingFeatures)
            s.distinguishingFeatures = physical->distinguishingFeatures->join(QStringLiteral(", "));
        p.physical = s;
    }
    if (const auto personality = profile.personality()) {
        // Filled by position: traits, strengths, weaknesses, fears, motivations. The values are
        // lists throughout, so two swapped entries could compile and end up under the wrong
        // heading. Fears and motivations go into this struct but not onto the Markdown page.
        p.personality = portable::ExportablePersonality{personality->traits, personality->strengths,
                                                        personality->weaknesses, personality->fears,
                                                        personality->motivations};
    }
    p.createdAt = profile.createdAt();
    return p;
}

// The values are matched to the struct's fields by position. Keep this order in step with the
// declaration: causes and consequences are both lists of text, and a swap between them need not be
// caught by the compiler.
portable::ExportableTimelineEvent exportableEvent(const TimelineEvent& event)
{
    return {event.id(), event.title(), toRaw(event.type()), event.storyDate(), event.eventDescription(),
            event.isFlashback(), event.participantIds(), event.causes(), event.consequences(), event.chapterNumber()};
}

// Describes the asset's record only: the storage paths are copied as text and no file is opened or
// checked here.
portable::ExportableAsset exportableAsset(const WorkspaceAsset& asset)
{
    portable::ExportableAsset a;
    a.id = asset.id();
    // Two-way choice: any scope other than series is written as "manuscript", so a further scope
    // would need its own branch here.
    a.scope = asset.scope() == WorkspaceAssetScope::series ? QStringLiteral("series") : QStringLiteral("manuscript");
    a.documentId = asset.documentId();
    a.seriesId = asset.seriesId();
    a.kind = toRaw(asset.kind());
    a.title = asset.title();
    a.notes = asset.notes();
    a.originalFilename = asset.originalFilename();
    a.contentTypeIdentifier = asset.contentTypeIdentifier();
    a.storageRelativePath = asset.storageRelativePath();
    a.thumbnailRelativePath = asset.thumbnailRelativePath();
    a.byteCount = asset.byteCount();
    a.createdAt = asset.createdAt();
    a.updatedAt = asset.updatedAt();
    // Set for each asset, regardless of what the record says.
    a.isLocalOnly = true;
    return a;
}

namespace {

// A list as "[\"a\", \"b\"]": each item between double quotation marks with its quotation
// marks, apostrophes and backslashes escaped and its control characters spelled out.
QString bracketedLiterals(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items) {
        QString out = QStringLiteral("\"");
        // Walks whole code points instead of UTF-16 units, so a character outside the basic plane,
        // such as an emoji, is classified and copied in one piece rather than as two surrogate
        // halves.
        for (const char32_t c : item.toUcs4()) {
            switch (c) {
            case U'"': out += QStringLiteral("\\\""); break;
            case U'\'': out += QStringLiteral("\\'"); break;
            case U'\\': out += QStringLiteral("\\\\"); break;
            case U'\n': out += QStringLiteral("\\n"); break;
            case U'\r': out += QStringLiteral("\\r"); break;
            case U'\t': out += QStringLiteral("\\t"); break;
            case U'\0': out += QStringLiteral("\\0"); break;
            default: {
                const auto category = QChar::category(c);
                if (category == QChar::Other_Control || category == QChar::Separator_Line
                    || category == QChar::Separator_Paragraph)
                    out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
                else
                    out += QString::fromUcs4(&c, 1);
            }
            }
        }
        quoted.push_back(out + u'"');
    }
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

// Gives a double-quoted YAML scalar on one line, so text with a colon, a hash or a leading dash
// cannot be taken for YAML syntax. The value Dawn: "Part 1" becomes "Dawn: \"Part 1\"".
// Apostrophes need no escape in this style, and empty text becomes a pair of quotes.
QString yamlQuoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    // Going by UTF-16 units is enough here: surrogate halves match none of the cases or ranges
    // below and are appended one after the other, which leaves the pair intact.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x85 || c.unicode() == 0x2028
                || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Builds the page from top to bottom in one string. Each section ends with a blank line, so any of
// them can be left out without joining its neighbours; a new section must do the same.
QString profileToMarkdown(const EntityProfile& profile, const DataExportOptions& options)
{
    QString md;
    const EntityType type = profile.type();
    const std::optional<CharacterRole> role = profile.role();
    const std::optional<QString> sexGender = profile.sexGender();
    // An empty text counts as not given, for the front matter and the page alike.
    const bool hasSexGender = sexGender && !sexGender->isEmpty();
    if (options.includeFrontmatter) {
        // Front matter is recognised only at the very start of a file, so nothing may be added to
        // md before this block.
        md += QStringLiteral("---\n");
        md += QStringLiteral("title: ") + yamlQuoted(profile.name()) + u'\n';
        // Raw enum values go in unquoted while the author's own text passes through yamlQuoted. A
        // new raw value must therefore be valid as a plain YAML scalar.
        md += QStringLiteral("type: ") + toRaw(type) + u'\n';
        md += QStringLiteral("status: ") + toRaw(profile.status()) + u'\n';
        const QStringList aliases = profile.aliases();
        // The key is left out with an empty list, because "aliases:" with nothing beneath it would
        // read as null in YAML. Tags follow the same rule.
        if (!aliases.isEmpty()) {
            md += QStringLiteral("aliases:\n");
            for (const QString& alias : aliases)
                md += QStringLiteral("  - ") + yamlQuoted(alias) + u'\n';
        }
        const QStringList tags = profile.tags();
        if (!tags.isEmpty()) {
            md += QStringLiteral("tags:\n");
            for (const QString& tag : tags)
                md += QStringLiteral("  - ") + yamlQuoted(tag) + u'\n';
        }
        // Role and sex/gender are written here for any type of profile that has them; the quoted
        // lines below the title are for characters only.
        if (role)
            md += QStringLiteral("role: ") + toRaw(*role) + u'\n';
        if (hasSexGender)
            md += QStringLiteral("sex_gender: ") + yamlQuoted(*sexGender) + u'\n';
        md += QStringLiteral("created: ") + portable::dateText(profile.createdAt()) + u'\n';
        md += QStringLiteral("---\n\n");
    }
    md += QStringLiteral("# ") + symbolName(type) + u' ' + profile.name() + QStringLiteral("\n\n");
    md += QStringLiteral("> **Status:** ") + displayName(profile.status()) + u'\n';
    const bool isCharacter = type == EntityType::character;
    if (isCharacter && role)
        md += QStringLiteral("> **Role:** ") + displayName(*role) + u'\n';
    if (isCharacter && hasSexGender)
        md += QStringLiteral("> **Sex/Gender:** ") + *sexGender + u'\n';
    // Ends the block quote. Without the blank line, a following paragraph such as a lone
    // "**Strengths:**" would be drawn into the quote as its continuation.
    md += u'\n';
    if (const auto description = profile.manualDescription(); description && !description->isEmpty())
        md += QStringLiteral("## Description\n\n") + *description + QStringLiteral("\n\n");
    if (isCharacter) {
        if (const auto physical = profile.physical()) {
            md += QStringLiteral("## Physical Appearance\n\n");
            // Tests whether a value is present, not whether it has text, so an empty one still
            // prints its label. The heading above is printed as soon as the group exists, even if
            // no line follows.
            const auto line = [&](const char* label, const std::optional<QString>& value) {
                if (value)
                    md += QStringLiteral("- **") + QLatin1String(label) + QStringLiteral(":** ") + *value + u'\n';
            };
            line("Age", physical->age);
            line("Height", physical->height);
            line("Build", physical->build);
            line("Hair", physical->hairColor);
            line("Eyes", physical->eyeColor);
            if (physical->distinguishingFeatures)
                line("Distinguishing Features", bracketedLiterals(*physical->distinguishingFeatures));
            md += u'\n';
        }
    }
    if (const auto personality = profile.personality()) {
        const auto nonEmpty = [](const std::optional<QStringList>& list) { return list && !list->isEmpty(); };
        // The heading goes with the traits only: strengths or weaknesses alone follow the section
        // before them.
        if (nonEmpty(personality->traits))
            md += QStringLiteral("## Personality\n\n");
        // Joins the entries with commas, so "brave" and "curt" under Traits give "**Traits:**
        // brave, curt". Absent and empty lists print nothing.
        const auto paragraph = [&](const char* label, const std::optional<QStringList>& list) {
            if (nonEmpty(list))
                md += QStringLiteral("**") + QLatin1String(label) + QStringLiteral(":** ")
                    + list->join(QStringLiteral(", ")) + QStringLiteral("\n\n");
        };
        paragraph("Traits", personality->traits);
        paragraph("Strengths", personality->strengths);
        paragraph("Weaknesses", personality->weaknesses);
    }
    const std::vector<TrackedAttribute> attributes = profile.attributes();
    if (!attributes.empty()) {
        md += QStringLiteral("## Attributes\n\n");
        for (const TrackedAttribute& attribute : attributes)
            md += QStringLiteral("- **") + attribute.displayName + QStringLiteral(":** ") + attribute.value + u'\n';
        md += u'\n';
    }
    const std::vector<EntityRelationship*> relationships = profile.allEntityRelationships();
    if (!relationships.empty()) {
        md += QStringLiteral("## Relationships\n\n");
        for (const EntityRelationship* relationship : relationships) {
            const EntityProfile* other = relationship->otherProfile(profile);
            // With the other end gone, the page says "Unknown", or "[[Unknown]]" in link mode. It
            // does not fall back to the target's id as exportableProfile does.
            const QString otherName = other ? other->name() : QStringLiteral("Unknown");
            md += QStringLiteral("- **") + relationship->typeLabel(profile) + QStringLiteral(":** ")
                + (options.useObsidianLinks ? QStringLiteral("[[") + otherName + QStringLiteral("]]") : otherName)
                + u'\n';
            // The two leading spaces nest the description as a bullet beneath its relationship.
            if (const auto description = relationship->relationshipDescription())
                md += QStringLiteral("  - ") + *description + u'\n';
        }
        md += u'\n';
    }
    if (const auto notes = profile.authorNotes(); notes && !notes->isEmpty())
        md += QStringLiteral("## Notes\n\n") + *notes + QStringLiteral("\n\n");
    return md;
}

// Joins the three parts in page order: head, participants, tail. It works on a copy of head and
// changes no member, so it can be called repeatedly, and it needs nothing from the event record
// any more.
QString EventPageText::render() const
{
    QString md = head;
    if (!participants.empty()) {
        // The stored ids, as links in Obsidian mode: a page's file name can change between
        // exports, the id never does.
        md += QStringLiteral("## Participants\n\n");
        // Both branches end their own line. An id "p1" gives "- [[p1]]" with links and "- p1"
        // without.
        for (const QString& id : participants)
            md += useLinks ? QStringLiteral("- [[") + id + QStringLiteral("]]\n") : QStringLiteral("- ") + id + u'\n';
        md += u'\n';
    }
    return md + tail;
}

// Reads the event once and splits the page around its participants, which stay a list of ids until
// render writes them. The link choice is stored along with them because render is not given the
// options.
EventPageText timelineEventPage(const TimelineEvent& event, const DataExportOptions& options)
{
    EventPageText page;
    page.useLinks = options.useObsidianLinks;
    // An alias for the page's head: text added through md belongs before the participants.
    // Whatever should follow them has to go into tail.
    QString& md = page.head;
    const std::optional<QString> storyDate = event.storyDate();
    const bool flashback = event.isFlashback();
    if (options.includeFrontmatter) {
        md += QStringLiteral("---\n");
        md += QStringLiteral("title: ") + yamlQuoted(event.title()) + u'\n';
        md += QStringLiteral("type: timeline-event\n");
        md += QStringLiteral("event_type: ") + toRaw(event.type()) + u'\n';
        if (storyDate)
            md += QStringLiteral("story_date: ") + yamlQuoted(*storyDate) + u'\n';
        // Written only when set, so a missing key means the event is no flashback.
        if (flashback)
            md += QStringLiteral("flashback: true\n");
        md += QStringLiteral("---\n\n");
    }
    // A flashback shows the rewind sign in place of the icon of its event type; the type itself is
    // still named in the quoted lines below.
    md += QStringLiteral("# ") + (flashback ? QStringLiteral("⏪") : icon(event.type())) + u' ' + event.title()
        + QStringLiteral("\n\n");
    if (storyDate)
        md += QStringLiteral("> **When:** ") + *storyDate + u'\n';
    md += QStringLiteral("> **Type:** ") + displayName(event.type()) + u'\n';
    if (flashback)
        md += QStringLiteral("> 📍 *Flashback*\n");
    md += u'\n';
    if (const auto description = event.eventDescription())
        md += QStringLiteral("## What Happened\n\n") + *description + QStringLiteral("\n\n");
    for (const QString& id : event.participantIds())
        page.participants.push_back(id);
    // Causes and consequences come out as plain bullets in both link modes, unlike participants.
    // An empty list returns empty text, so its heading is left out too.
    const auto plainList = [](const char* heading, const QStringList& ids) {
        QString section;
        if (ids.isEmpty())
            return section;
        section += QStringLiteral("## ") + QLatin1String(heading) + QStringLiteral("\n\n");
        for (const QString& id : ids)
            section += QStringLiteral("- ") + id + u'\n';
        return section + u'\n';
    };
    page.tail += plainList("Causes", event.causes());
    page.tail += plainList("Consequences", event.consequences());
    return page;
}

// Shortcut for a caller that wants the finished text with the participant ids exactly as the event
// stores them.
QString timelineEventToMarkdown(const TimelineEvent& event, const DataExportOptions& options)
{
    return timelineEventPage(event, options).render();
}

// Produces display text, not a format to parse back. worldbuildingToMarkdown takes its export date
// as ready-made text of this kind.
QString localizedExportDate(const QDateTime& date)
{
    return longDateShortTimeString(date);
}

namespace {

// Takes the items by value because it reorders them; the caller's records and the order in the
// struct export stay as they are. Nothing is appended for an empty list, not even the heading.
void appendWorldbuildingSection(const QString& title, std::vector<ExportableWorldbuildingItem> items, QString& md)
{
    if (items.empty())
        return;
    md += QStringLiteral("## ") + title + QStringLiteral("\n\n");
    // The collator follows the locale in use, so names may be ordered differently on another
    // system. The stable sort keeps names that compare as equal, such as "elf" and "Elf" under the
    // case-insensitive setting, in the caller's order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    for (const ExportableWorldbuildingItem& item : items) {
        md += QStringLiteral("### ") + item.name + QStringLiteral("\n\n");
        if (item.description && !item.description->isEmpty())
            md += *item.description + QStringLiteral("\n\n");
        if (!item.metadata.empty()) {
            // Keys are ordered by their UTF-8 bytes, which depends on neither the locale nor the
            // map's own order. A full historical era therefore lists currentEra, duration,
            // endDate, startDate, type.
            std::vector<std::pair<QString, QString>> sorted(item.metadata.begin(), item.metadata.end());
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.first.toUtf8() < b.first.toUtf8();
            });
            for (const auto& [key, value] : sorted)
                if (!value.isEmpty())
                    md += QStringLiteral("- **") + key + QStringLiteral(":** ") + value + u'\n';
            md += u'\n';
        }
        if (item.notes && !item.notes->isEmpty())
            md += QStringLiteral("**Notes:** ") + *item.notes + QStringLiteral("\n\n");
    }
}

} // namespace

// With no records at all the page still has its title, date, count and rule. Section titles are
// written for readers and differ from the category tags of the items, for example "Legends & Lore"
// for "lore".
QString worldbuildingToMarkdown(const WorldbuildingPortabilityData& data, const QString& exportedAt)
{
    QString md;
    md += QStringLiteral("# World Bible\n\n");
    md += QStringLiteral("Exported: ") + exportedAt + QStringLiteral("\n\n");
    md += QStringLiteral("Total worldbuilding records: ") + QString::number(data.totalCount()) + QStringLiteral("\n\n");
    md += QStringLiteral("---\n\n");
    appendWorldbuildingSection(QStringLiteral("World Settings"), itemsOf(data.worldSettings), md);
    appendWorldbuildingSection(QStringLiteral("Magic Systems"), itemsOf(data.magicSystems), md);
    appendWorldbuildingSection(QStringLiteral("Cultures"), itemsOf(data.cultures), md);
    appendWorldbuildingSection(QStringLiteral("Religions"), itemsOf(data.religions), md);
    appendWorldbuildingSection(QStringLiteral("Factions & Organizations"), itemsOf(data.factions), md);
    appendWorldbuildingSection(QStringLiteral("Geography"), itemsOf(data.regions), md);
    appendWorldbuildingSection(QStringLiteral("Historical Eras"), itemsOf(data.eras), md);
    appendWorldbuildingSection(QStringLiteral("Technology"), itemsOf(data.technologies), md);
    appendWorldbuildingSection(QStringLiteral("Legends & Lore"), itemsOf(data.loreEntries), md);
    appendWorldbuildingSection(QStringLiteral("Languages"), itemsOf(data.languages), md);
    appendWorldbuildingSection(QStringLiteral("Species & Races"), itemsOf(data.species), md);
    // Connections keep the caller's order, since they have no single name to sort by. They are
    // read straight from the records, because the struct form has only raw enum values and the
    // page needs display names.
    if (!data.connections.empty()) {
        md += QStringLiteral("## Connections\n\n");
        for (const WorldbuildingConnection* c : data.connections) {
            const QString label = displayName(c->connectionType());
            // The label is lowered so that the heading reads as a phrase between the two names;
            // the Type line below keeps its capitals.
            md += QStringLiteral("### ") + c->sourceName() + u' ' + label.toLower() + u' ' + c->targetName()
                + QStringLiteral("\n\n");
            md += QStringLiteral("- **Source:** ") + c->sourceName() + QStringLiteral(" (") + displayName(c->sourceType())
                + QStringLiteral(")\n");
            md += QStringLiteral("- **Target:** ") + c->targetName() + QStringLiteral(" (") + displayName(c->targetType())
                + QStringLiteral(")\n");
            md += QStringLiteral("- **Type:** ") + label + u'\n';
            md += QStringLiteral("- **Strength:** ") + displayName(c->strength()) + u'\n';
            md += QStringLiteral("- **Bidirectional:** ") + (c->isBidirectional() ? QStringLiteral("Yes") : QStringLiteral("No"))
                + u'\n';
            // The leading line break closes the bullet list, so the description stands as its own
            // paragraph instead of running on from the last bullet. Notes open the same way, and
            // the final break leaves a blank line before the next connection whether or not either
            // is present.
            if (const auto description = c->connectionDescription(); description && !description->isEmpty())
                md += u'\n' + *description + u'\n';
            if (const auto notes = c->notes(); notes && !notes->isEmpty())
                md += QStringLiteral("\n**Notes:** ") + *notes + u'\n';
            md += u'\n';
        }
    }
    return md;
}

} // namespace mirefell::portability
