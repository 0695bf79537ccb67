/*
 * Renders worldbuilding records as one Markdown text and derives the other formats from it: the
 * HTML export rewrites that text with regular expressions, and the PDF export reads it line by
 * line into a text document and paints its pages. Each section function returns an empty string
 * when it has nothing to write, so the pieces are joined without checks. The later formats depend
 * on the marks written here, such as "## " or "- " at a line start, so a changed mark must also be
 * changed in convertMarkdownToHTML, fillStyledText and appendInline. Saving is a separate step on
 * finished text or bytes.
 */
#include "services/portability/WorldbuildingExportService.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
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
#include "platform/DateStyles.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace mirefell {

namespace worldbibleexport {

namespace {
// One row of the section table. The title is the string sectionFromRaw accepts, the source of the
// contents anchor and the text of the headings made by sectionHeading. overviewMarkdown and
// geographyMarkdown spell their headings out as literals, so a new title for either must be
// entered there too.
struct SectionInfo {
    WorldbuildingExportSection section;
    const char* title;
    const char* icon;
};
// The row order carries meaning twice. rawValue and icon use the enumerator's number as an index,
// so row n must describe the enumerator with value n, and allSections hands the rows out in this
// order, which is the order of the contents list and of the exported page.
constexpr SectionInfo sectionTable[] = {
    {WorldbuildingExportSection::overview, "World Overview", "globe"},
    {WorldbuildingExportSection::species, "Species & Races", "pawprint.fill"},
    {WorldbuildingExportSection::languages, "Languages", "textformat"},
    {WorldbuildingExportSection::magic, "Magic Systems", "wand.and.stars"},
    {WorldbuildingExportSection::cultures, "Cultures", "person.3.fill"},
    {WorldbuildingExportSection::religions, "Religions", "sun.max.fill"},
    {WorldbuildingExportSection::factions, "Factions & Organizations", "flag.fill"},
    {WorldbuildingExportSection::geography, "Geography", "map.fill"},
    {WorldbuildingExportSection::history, "Historical Eras", "clock.arrow.circlepath"},
    {WorldbuildingExportSection::technology, "Technology", "gearshape.2.fill"},
    {WorldbuildingExportSection::lore, "Legends & Lore", "book.fill"},
    {WorldbuildingExportSection::characters, "Characters", "person.fill"},
};
} // namespace

const std::array<WorldbuildingExportSection, 12>& allSections()
{
    // Built from the table on the first call and shared afterwards, so callers may keep the
    // reference. The length 12 is fixed in the type: a row added to the table is left out here
    // until the array size is raised as well.
    static const std::array<WorldbuildingExportSection, 12> sections = [] {
        std::array<WorldbuildingExportSection, 12> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = sectionTable[i].section;
        return all;
    }();
    return sections;
}

QString rawValue(WorldbuildingExportSection section)
{
    // The index is not range-checked; a section value without a row would read past the table.
    return QString::fromUtf8(sectionTable[size_t(section)].title);
}

QString icon(WorldbuildingExportSection section)
{
    return QString::fromUtf8(sectionTable[size_t(section)].icon);
}

QString anchor(WorldbuildingExportSection section)
{
    // Lower case with hyphens for spaces: "World Overview" becomes "world-overview". The contents
    // list puts a # before it to form the link target.
    return rawValue(section).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

std::optional<WorldbuildingExportSection> sectionFromRaw(const QString& raw)
{
    // The match is exact and case-sensitive, so "languages" does not find "Languages". An unknown
    // string gives nullopt and not a default section.
    for (const auto& info : sectionTable)
        if (raw == QString::fromUtf8(info.title))
            return info.section;
    return std::nullopt;
}

} // namespace worldbibleexport

using Section = WorldbuildingExportSection;
using Data = WorldbuildingExportService::WorldbuildingData;

bool Data::isEmpty() const
{
    // Looks at the records alone, not at which sections the options select. A new record list has
    // to be added here as well as in hasData, or an export holding only that kind of record would
    // be refused as having no content.
    return !worldSetting && magicSystems.empty() && cultures.empty() && religions.empty() && factions.empty()
        && regions.empty() && eras.empty() && technologies.empty() && loreEntries.empty() && characters.empty()
        && languages.empty() && species.empty();
}

bool Data::hasData(Section section) const
{
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when a section is added. The return after it serves only values outside the enumeration.
    switch (section) {
    case Section::overview: return worldSetting != nullptr;
    case Section::species: return !species.empty();
    case Section::languages: return !languages.empty();
    case Section::magic: return !magicSystems.empty();
    case Section::cultures: return !cultures.empty();
    case Section::religions: return !religions.empty();
    case Section::factions: return !factions.empty();
    case Section::geography: return !regions.empty();
    case Section::history: return !eras.empty();
    case Section::technology: return !technologies.empty();
    case Section::lore: return !loreEntries.empty();
    case Section::characters: return !characters.empty();
    }
    return false;
}

QString WorldbuildingExportService::description(ExportError error)
{
    // The text is looked up at each call, so the message follows the translator installed at that
    // moment. Without a translation, translate() returns the English source text.
    const auto tr = [](const char* text) { return QCoreApplication::translate("WorldbuildingExport", text); };
    switch (error) {
    case ExportError::noContent: return tr("No worldbuilding content to export");
    case ExportError::failedToCreateFile: return tr("Failed to create export file");
    case ExportError::failedToGeneratePDF: return tr("Failed to generate PDF");
    case ExportError::invalidConfiguration: return tr("Invalid export configuration");
    }
    return {};
}

namespace {
// The platform's named dark gray: white at one third.
const QColor bibleDarkGray = QColor::fromRgbF(1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);

const QString kSep = QStringLiteral(", ");

bool presentList(const std::optional<QStringList>& list)
{
    // A missing list and an empty one count the same, so callers need not tell them apart before
    // writing a label.
    return list && !list->isEmpty();
}

// Names compare as Unicode scalar sequences after NFC: case-sensitive, no locale rules.
bool scalarLess(const QString& a, const QString& b)
{
    // NFC makes a letter plus combining accent equal to its single-character form. The comparison
    // uses UCS-4 because UTF-16 units sort differently: U+1F600 starts with the unit D83D and
    // would come before U+FF21, although its scalar value is larger. By value, "Z" (5A) sorts
    // before "a" (61).
    const auto ua = a.normalized(QString::NormalizationForm_C).toUcs4();
    const auto ub = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// Sorts a copy of the pointers, so the caller's vector keeps its order while the records
// themselves are shared. The stable sort leaves records with equal names in their given order,
// which keeps repeated exports alike. The pointers must not be null, since the comparison calls
// name() on both.
template <class R>
std::vector<R*> sortedByName(const std::vector<R*>& records)
{
    std::vector<R*> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(), [](R* a, R* b) { return scalarLess(a->name(), b->name()); });
    return sorted;
}

// One bullet line with two optional parts: the name "Tide Elves", qualifier "North" and
// explanation "pale, tall" give "- **Tide Elves** (North): pale, tall". The line ends with a
// single line feed so that the next bullet joins the same list; the caller adds the blank line
// after the last one.
void entryLine(QString& md, const QString& name, const std::optional<QString>& qualifier,
               const std::optional<QString>& explanation)
{
    md += QStringLiteral("- **") + name + QStringLiteral("**");
    if (qualifier)
        md += QStringLiteral(" (") + *qualifier + QStringLiteral(")");
    if (explanation)
        md += QStringLiteral(": ") + *explanation;
    md += QLatin1Char('\n');
}

// Turns a missing or empty list into nullopt, which optionalLine then skips together with its
// label. Without this step an empty list would leave a label with nothing after it.
std::optional<QString> joined(const std::optional<QStringList>& list, const QString& separator = kSep)
{
    if (!presentList(list))
        return std::nullopt;
    return list->join(separator);
}

// Prefix and end are written only along with a value, so labels, italic marks and even whole
// headings can be passed in and vanish when the value is missing. The test is for presence, not
// for length: a present but empty string still writes both.
void optionalLine(QString& md, const QString& prefix, const std::optional<QString>& value, const QString& end)
{
    if (value)
        md += prefix + *value + end;
}

void sectionHeading(QString& md, Section section)
{
    md += QStringLiteral("## ") + worldbibleexport::rawValue(section) + QStringLiteral("\n\n");
}

QString overviewMarkdown(const Data& data)
{
    if (!data.worldSetting)
        return {};
    const WorldSetting& w = *data.worldSetting;
    QString md = QStringLiteral("## World Overview\n\n");
    md += QStringLiteral("**") + w.name() + QStringLiteral("**\n\n");
    optionalLine(md, QStringLiteral("*"), w.tagline(), QStringLiteral("*\n\n"));
    optionalLine(md, {}, w.worldDescription(), QStringLiteral("\n\n"));
    md += QStringLiteral("### World Details\n\n");
    md += QStringLiteral("- **Genre:** ") + displayName(w.genre()) + QLatin1Char('\n');
    md += QStringLiteral("- **Scale:** ") + displayName(w.scale()) + QLatin1Char('\n');
    // The result is held in a local for the whole block because its members are read by reference
    // below.
    if (const auto rules = w.rules()) {
        // The details list above ends with one line feed; the leading one here makes the blank
        // line that separates it from the heading.
        md += QStringLiteral("\n### World Rules\n\n");
        optionalLine(md, QStringLiteral("**Physics Rules:** "), joined(rules->physicsRules), QStringLiteral("\n\n"));
        optionalLine(md, QStringLiteral("**Magic Rules:** "), joined(rules->magicRules), QStringLiteral("\n\n"));
        optionalLine(md, QStringLiteral("**Technology Level:** "), rules->technologyLevel, QStringLiteral("\n\n"));
        optionalLine(md, QStringLiteral("**Taboos:** "), joined(rules->taboos), QStringLiteral("\n\n"));
    }
    // The heading is written only when there is at least one theme. The order of the two tests
    // matters, as the themes may be read only once the overview is known to exist.
    if (const auto overview = w.overview(); overview && presentList(overview->themes)) {
        md += QStringLiteral("\n### Themes\n\n");
        for (const QString& theme : *overview->themes)
            md += QStringLiteral("- ") + theme + QLatin1Char('\n');
    }
    // The leading line feed sets the rule apart from a list that ended with only one.
    md += QStringLiteral("\n---\n\n");
    return md;
}

QString speciesMarkdown(const Data& data, const WorldbuildingExportOptions& options)
{
    if (data.species.empty())
        return {};
    QString md;
    sectionHeading(md, Section::species);
    // Species and languages are sorted by name and eras by timeline order; the other sections keep
    // the order in which the caller supplies their records.
    for (Species* s : sortedByName(data.species)) {
        md += QStringLiteral("### ") + s->name() + QStringLiteral("\n\n");
        optionalLine(md, QStringLiteral("*"), s->formalName(), QStringLiteral("*\n\n"));
        md += QStringLiteral("**Type:** ") + displayName(s->type()) + QStringLiteral(" | **Origin:** ")
            + displayName(s->origin()) + QStringLiteral(" | **Intelligence:** ") + displayName(s->intelligence())
            + QStringLiteral(" | **Rarity:** ") + displayName(s->rarity()) + QStringLiteral("\n\n");
        if (s->isPlayable())
            md += QStringLiteral("✓ *Playable Species*\n\n");
        optionalLine(md, {}, s->speciesDescription(), QStringLiteral("\n\n"));
        // The short form still has to close the entry with its own rule, because continue skips
        // the one at the end of the loop. Both paths must end alike, or the next entry would
        // follow without a divider.
        if (!options.includeDetails) {
            md += QStringLiteral("---\n\n");
            continue;
        }
        // The heading depends on the block being there, not on its fields; each field below then
        // drops out by itself. The closing line feed ends the list with a blank line.
        if (const auto p = s->physical()) {
            md += QStringLiteral("#### Physical Characteristics\n\n");
            optionalLine(md, QStringLiteral("- **Height:** "), p->averageHeight, QStringLiteral("\n"));
            optionalLine(md, QStringLiteral("- **Weight:** "), p->averageWeight, QStringLiteral("\n"));
            optionalLine(md, QStringLiteral("- **Body Type:** "), p->bodyType, QStringLiteral("\n"));
            optionalLine(md, QStringLiteral("- **Features:** "), joined(p->distinguishingFeatures), QStringLiteral("\n"));
            md += QLatin1Char('\n');
        }
        if (const auto l = s->lifecycle()) {
            md += QStringLiteral("#### Lifecycle\n\n");
            optionalLine(md, QStringLiteral("- **Lifespan:** "), l->averageLifespan, QStringLiteral("\n"));
            optionalLine(md, QStringLiteral("- **Maturity:** "), l->maturityAge, QStringLiteral("\n"));
            // The stages are a sequence, so they are joined with arrows in place of the usual
            // comma: "Child → Adult → Elder".
            optionalLine(md, QStringLiteral("- **Life Stages:** "), joined(l->lifeStages, QStringLiteral(" → ")),
                         QStringLiteral("\n"));
            md += QLatin1Char('\n');
        }
        if (const auto a = s->abilities()) {
            md += QStringLiteral("#### Abilities & Traits\n\n");
            optionalLine(md, QStringLiteral("**Natural Abilities:** "), joined(a->naturalAbilities), QStringLiteral("\n\n"));
            optionalLine(md, QStringLiteral("**Strengths:** "), joined(a->physicalStrengths), QStringLiteral("\n\n"));
            optionalLine(md, QStringLiteral("**Weaknesses:** "), joined(a->physicalWeaknesses), QStringLiteral("\n\n"));
        }
        // The heading is passed as the prefix, so it disappears together with a missing story and
        // needs no test of its own.
        optionalLine(md, QStringLiteral("#### Origin Story\n\n"), s->originStory(), QStringLiteral("\n\n"));
        if (const auto subs = s->subspeciesList(); !subs.empty()) {
            md += QStringLiteral("#### Subspecies/Variants\n\n");
            // The region becomes the bracketed qualifier and the joined traits the explanation; a
            // variant with neither is just its name in bold.
            for (const auto& sub : subs)
                entryLine(md, sub.name, sub.region, joined(sub.distinctiveTraits));
            md += QLatin1Char('\n');
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString languagesMarkdown(const Data& data, const WorldbuildingExportOptions& options)
{
    if (data.languages.empty())
        return {};
    QString md;
    sectionHeading(md, Section::languages);
    for (Language* l : sortedByName(data.languages)) {
        md += QStringLiteral("### ") + l->name() + QStringLiteral("\n\n");
        optionalLine(md, QStringLiteral("*"), l->nativeName(), QStringLiteral("*\n\n"));
        md += QStringLiteral("**Family:** ") + displayName(l->family()) + QStringLiteral(" | **Writing System:** ")
            + displayName(l->writingSystem()) + QStringLiteral(" | **Status:** ") + displayName(l->status())
            + QStringLiteral("\n\n");
        optionalLine(md, {}, l->languageDescription(), QStringLiteral("\n\n"));
        if (const QStringList inspirations = l->inspirations(); !inspirations.isEmpty())
            md += QStringLiteral("**Inspired by:** ") + inspirations.join(kSep) + QStringLiteral("\n\n");
        // Only the parts inside this block depend on the option. The name, family line,
        // description and inspirations above are written either way, and the rule after the block
        // closes both forms.
        if (options.includeDetails) {
            if (const auto conventions = l->namingConventions(); !conventions.empty()) {
                md += QStringLiteral("#### Naming Conventions\n\n");
                for (const auto& c : conventions) {
                    md += QStringLiteral("**") + c.category + QStringLiteral("**");
                    // The empty end keeps the pattern on the line of the category: "Rivers" with
                    // the pattern "-wen" gives "**Rivers**: -wen". The line feed that follows is
                    // needed with or without a pattern.
                    optionalLine(md, QStringLiteral(": "), c.pattern, {});
                    md += QLatin1Char('\n');
                    optionalLine(md, QStringLiteral("- Prefixes: "), joined(c.prefixes), QStringLiteral("\n"));
                    optionalLine(md, QStringLiteral("- Suffixes: "), joined(c.suffixes), QStringLiteral("\n"));
                    optionalLine(md, QStringLiteral("- Examples: "), joined(c.examples), QStringLiteral("\n"));
                    md += QLatin1Char('\n');
                }
            }
            if (const auto phrases = l->commonPhrases(); !phrases.empty()) {
                md += QStringLiteral("#### Common Phrases\n\n");
                for (const auto& p : phrases) {
                    md += QStringLiteral("- **") + p.phrase + QStringLiteral("**: ") + p.actualMeaning;
                    // The literal meaning trails the actual one in brackets: "- **Sela**: Goodbye
                    // (lit. "Walk dry")". When it is missing, the line ends after the actual
                    // meaning.
                    if (p.literalMeaning)
                        md += QStringLiteral(" (lit. \"") + *p.literalMeaning + QStringLiteral("\")");
                    md += QLatin1Char('\n');
                }
                md += QLatin1Char('\n');
            }
            if (const auto g = l->grammar()) {
                md += QStringLiteral("#### Grammar\n\n");
                optionalLine(md, QStringLiteral("- **Word Order:** "), g->wordOrder, QStringLiteral("\n"));
                optionalLine(md, QStringLiteral("- **Cases:** "), joined(g->cases), QStringLiteral("\n"));
                optionalLine(md, QStringLiteral("- **Tenses:** "), joined(g->tenses), QStringLiteral("\n"));
                md += QLatin1Char('\n');
            }
            if (const auto dialects = l->dialects(); !dialects.empty()) {
                md += QStringLiteral("#### Dialects\n\n");
                for (const auto& d : dialects)
                    entryLine(md, d.name, d.region, joined(d.differences, QStringLiteral("; ")));
                md += QLatin1Char('\n');
            }
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString magicMarkdown(const Data& data)
{
    if (data.magicSystems.empty())
        return {};
    QString md;
    sectionHeading(md, Section::magic);
    // This section takes no options, so rules and abilities are written even when details are
    // turned off. Systems appear in the order given.
    for (MagicSystem* m : data.magicSystems) {
        md += QStringLiteral("### ") + m->name() + QStringLiteral("\n\n");
        md += QStringLiteral("**Type:** ") + displayName(m->sourceType()) + QStringLiteral(" | **Rarity:** ")
            + displayName(m->rarity()) + QStringLiteral("\n\n");
        optionalLine(md, {}, m->systemDescription(), QStringLiteral("\n\n"));
        optionalLine(md, QStringLiteral("**Lore:** "), m->lore(), QStringLiteral("\n\n"));
        if (const auto r = m->rules()) {
            md += QStringLiteral("#### Rules & Mechanics\n\n");
            optionalLine(md, QStringLiteral("- **Fundamental Laws:** "), joined(r->fundamentalLaws), QStringLiteral("\n"));
            optionalLine(md, QStringLiteral("- **Costs:** "), joined(r->costs), QStringLiteral("\n"));
            optionalLine(md, QStringLiteral("- **Limitations:** "), joined(r->limitations), QStringLiteral("\n"));
            optionalLine(md, QStringLiteral("- **Prohibitions:** "), joined(r->prohibitions), QStringLiteral("\n"));
            md += QLatin1Char('\n');
        }
        if (const auto abilities = m->abilities(); !abilities.empty()) {
            md += QStringLiteral("#### Abilities\n\n");
            for (const auto& a : abilities)
                entryLine(md, a.name, a.rarity, a.description);
            md += QLatin1Char('\n');
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString culturesMarkdown(const Data& data)
{
    if (data.cultures.empty())
        return {};
    QString md;
    sectionHeading(md, Section::cultures);
    for (Culture* c : data.cultures) {
        md += QStringLiteral("### ") + c->name() + QStringLiteral("\n\n");
        optionalLine(md, {}, c->cultureDescription(), QStringLiteral("\n\n"));
        md += QStringLiteral("**Government:** ") + displayName(c->governmentType()) + QStringLiteral("\n\n");
        if (const auto v = c->values()) {
            md += QStringLiteral("#### Values\n\n");
            // These values stand as separate paragraphs and not as bullets, hence the double line
            // feed after each; a single one would run both labels together in a Markdown viewer.
            optionalLine(md, QStringLiteral("**Core Values:** "), joined(v->coreValues), QStringLiteral("\n\n"));
            optionalLine(md, QStringLiteral("**Taboos:** "), joined(v->taboos), QStringLiteral("\n\n"));
        }
        if (const auto s = c->socialStructure()) {
            md += QStringLiteral("#### Social Structure\n\n");
            optionalLine(md, QStringLiteral("**Classes:** "), joined(s->classes), QStringLiteral("\n\n"));
            optionalLine(md, QStringLiteral("**Social Mobility:** "), s->mobilityLevel, QStringLiteral("\n\n"));
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString religionsMarkdown(const Data& data)
{
    if (data.religions.empty())
        return {};
    QString md;
    sectionHeading(md, Section::religions);
    for (Religion* r : data.religions) {
        md += QStringLiteral("### ") + r->name() + QStringLiteral("\n\n");
        md += QStringLiteral("**Type:** ") + displayName(r->religionType()) + QStringLiteral("\n\n");
        optionalLine(md, {}, r->religionDescription(), QStringLiteral("\n\n"));
        if (const auto deities = r->deities(); !deities.empty()) {
            md += QStringLiteral("#### Deities\n\n");
            for (const auto& d : deities) {
                md += QStringLiteral("- **") + d.name + QStringLiteral("**");
                // With no domains, the prefix goes too and the line is only the bold name. The end
                // is empty because the line feed below has to be written in both cases.
                optionalLine(md, QStringLiteral(" - Domains: "), joined(d.domains), {});
                md += QLatin1Char('\n');
            }
            md += QLatin1Char('\n');
        }
        if (const auto p = r->practices()) {
            md += QStringLiteral("#### Practices\n\n");
            optionalLine(md, QStringLiteral("**Daily Practices:** "), joined(p->dailyPractices), QStringLiteral("\n\n"));
            optionalLine(md, QStringLiteral("**Holy Days:** "), joined(p->holyDays), QStringLiteral("\n\n"));
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString factionsMarkdown(const Data& data)
{
    if (data.factions.empty())
        return {};
    QString md;
    sectionHeading(md, Section::factions);
    for (Faction* f : data.factions) {
        md += QStringLiteral("### ") + f->name() + QStringLiteral("\n\n");
        md += QStringLiteral("**Type:** ") + displayName(f->factionType()) + QStringLiteral(" | **Status:** ")
            + displayName(f->status()) + QStringLiteral("\n\n");
        // The quotation marks sit inside the italic marks, so the motto "Ever onward" comes out as
        // *"Ever onward"* in a paragraph of its own.
        optionalLine(md, QStringLiteral("*\""), f->motto(), QStringLiteral("\"*\n\n"));
        optionalLine(md, {}, f->factionDescription(), QStringLiteral("\n\n"));
        optionalLine(md, QStringLiteral("**Founded:** "), f->foundingHistory(), QStringLiteral("\n\n"));
        if (const auto g = f->goals()) {
            md += QStringLiteral("#### Goals\n\n");
            optionalLine(md, QStringLiteral("**Primary Goal:** "), g->primaryGoal, QStringLiteral("\n\n"));
            optionalLine(md, QStringLiteral("**Secondary Goals:** "), joined(g->secondaryGoals), QStringLiteral("\n\n"));
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

// Writes a region and then, depth first, the regions that name it as parent, so every child stands
// below its parent and before the parent's next sibling. Each call scans the whole list, so the
// work grows with the square of the number of regions. The walk must start at a region without a
// parent: started inside a loop of parents it would not end.
void addRegion(QString& md, const Data& data, const GeographicRegion& region, int level)
{
    // The section heading uses two signs, so top regions get three. Level 1 gives four, level 3
    // gives six, and deeper levels stay at six because Markdown and HTML have no smaller heading.
    md += QString(std::min(level + 3, 6), QLatin1Char('#')) + QLatin1Char(' ') + region.name() + QStringLiteral("\n\n");
    md += QStringLiteral("**Type:** ") + displayName(region.regionType()) + QStringLiteral("\n\n");
    optionalLine(md, {}, region.regionDescription(), QStringLiteral("\n\n"));
    md += QStringLiteral("**Climate:** ") + displayName(region.climateType()) + QStringLiteral("\n\n");
    if (const QStringList known = region.knownForList(); !known.isEmpty())
        md += QStringLiteral("**Known For:** ") + known.join(kSep) + QStringLiteral("\n\n");
    for (GeographicRegion* child : data.regions) {
        const auto parent = child->parentRegionId();
        if (parent && *parent == region.id())
            addRegion(md, data, *child, level + 1);
    }
}

QString geographyMarkdown(const Data& data)
{
    if (data.regions.empty())
        return {};
    QString md = QStringLiteral("## Geography\n\n");
    // Only regions without a parent start a walk; the others are reached through addRegion.
    // Starting one for each region would write children twice, once under the parent and once at
    // the top.
    for (GeographicRegion* r : data.regions)
        if (!r->parentRegionId())
            addRegion(md, data, *r, 0);
    // One rule closes the whole section, unlike the sections that put one after each record, since
    // nested regions belong together.
    md += QStringLiteral("---\n\n");
    return md;
}

QString historyMarkdown(const Data& data)
{
    if (data.eras.empty())
        return {};
    QString md;
    sectionHeading(md, Section::history);
    // The data is read-only, so a copy of the pointers is sorted. Eras with the same timeline
    // order keep the order given.
    std::vector<HistoricalEra*> eras = data.eras;
    std::stable_sort(eras.begin(), eras.end(),
                     [](HistoricalEra* a, HistoricalEra* b) { return a->timelineOrder() < b->timelineOrder(); });
    for (HistoricalEra* e : eras) {
        md += QStringLiteral("### ") + e->name() + QStringLiteral("\n\n");
        md += QStringLiteral("**Type:** ") + displayName(e->eraType());
        // The period needs a start date. A start of "412" gives "412 - 530" with the end "530",
        // "412 - Present" for a current era without an end date, and "412" alone otherwise; an end
        // date takes priority over the current flag. The line is still open here and is ended
        // below.
        if (const auto start = e->startDate()) {
            md += QStringLiteral(" | **Period:** ") + *start;
            if (const auto end = e->endDate())
                md += QStringLiteral(" - ") + *end;
            else if (e->isCurrentEra())
                md += QStringLiteral(" - Present");
        }
        md += QStringLiteral("\n\n");
        optionalLine(md, {}, e->eraDescription(), QStringLiteral("\n\n"));
        optionalLine(md, QStringLiteral("**Began with:** "), e->beginningEvent(), QStringLiteral("\n\n"));
        optionalLine(md, QStringLiteral("**Ended with:** "), e->endingEvent(), QStringLiteral("\n\n"));
        if (const auto events = e->majorEvents(); !events.empty()) {
            md += QStringLiteral("#### Major Events\n\n");
            // The date goes into the brackets and the description after the colon, so an event
            // with both reads "- **Fall of Orr** (530): The walls gave way".
            for (const auto& ev : events)
                entryLine(md, ev.name, ev.date, ev.description);
            md += QLatin1Char('\n');
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString technologyMarkdown(const Data& data)
{
    if (data.technologies.empty())
        return {};
    QString md;
    sectionHeading(md, Section::technology);
    for (Technology* t : data.technologies) {
        md += QStringLiteral("### ") + t->name() + QStringLiteral("\n\n");
        md += QStringLiteral("**Level:** ") + displayName(t->level()) + QStringLiteral("\n\n");
        optionalLine(md, {}, t->technologyDescription(), QStringLiteral("\n\n"));
        if (const auto inventions = t->inventions(); !inventions.empty()) {
            md += QStringLiteral("#### Notable Inventions\n\n");
            for (const auto& i : inventions) {
                md += QStringLiteral("- **") + i.name + QStringLiteral("**");
                // Prefix and description go together, so an invention without a description leaves
                // no stray colon after its name.
                optionalLine(md, QStringLiteral(": "), i.description, {});
                md += QLatin1Char('\n');
            }
            md += QLatin1Char('\n');
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString loreMarkdown(const Data& data)
{
    if (data.loreEntries.empty())
        return {};
    QString md;
    sectionHeading(md, Section::lore);
    for (WorldLore* l : data.loreEntries) {
        md += QStringLiteral("### ") + l->title() + QStringLiteral("\n\n");
        md += QStringLiteral("**Type:** ") + displayName(l->loreType()) + QStringLiteral(" | **Veracity:** ")
            + displayName(l->veracity()) + QStringLiteral("\n\n");
        // The summary stands in italics as a paragraph of its own, so that it stays distinct from
        // the full content below it.
        optionalLine(md, QStringLiteral("*"), l->summary(), QStringLiteral("*\n\n"));
        optionalLine(md, {}, l->fullContent(), QStringLiteral("\n\n"));
        if (l->isPlotRelevant())
            md += QStringLiteral("📌 *This lore is relevant to the main plot*\n\n");
        optionalLine(md, QStringLiteral("**Moral/Teaching:** "), l->moral(), QStringLiteral("\n\n"));
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString charactersMarkdown(const Data& data, const WorldbuildingExportOptions& options)
{
    if (data.characters.empty())
        return {};
    QString md;
    sectionHeading(md, Section::characters);
    for (EntityProfile* p : data.characters) {
        md += QStringLiteral("### ") + p->name() + QStringLiteral("\n\n");
        optionalLine(md, {}, p->manualDescription(), QStringLiteral("\n\n"));
        if (const QStringList aliases = p->aliases(); !aliases.isEmpty())
            md += QStringLiteral("**Also known as:** ") + aliases.join(kSep) + QStringLiteral("\n\n");
        if (options.includeDetails) {
            // The heading is written only when relationships exist, so a character without any
            // shows no empty block.
            if (const auto relationships = p->allEntityRelationships(); !relationships.empty()) {
                md += QStringLiteral("#### Relationships\n\n");
                for (EntityRelationship* r : relationships) {
                    // A relationship joins two profiles, so both the other end and the label are
                    // asked for from the side of the current character. If no other profile comes
                    // back, the line is still written with "Unknown", which keeps the relationship
                    // visible.
                    EntityProfile* other = r->otherProfile(*p);
                    md += QStringLiteral("- ") + r->typeLabel(*p) + QStringLiteral(": ")
                        + (other ? other->name() : QStringLiteral("Unknown")) + QLatin1Char('\n');
                }
                md += QLatin1Char('\n');
            }
        }
        md += QStringLiteral("---\n\n");
    }
    return md;
}

QString sectionMarkdown(Section section, const Data& data, const WorldbuildingExportOptions& options)
{
    // Only species, languages and characters receive the options, so includeDetails affects only
    // these three. A section without records returns an empty string, and appending that changes
    // nothing.
    switch (section) {
    case Section::overview: return overviewMarkdown(data);
    case Section::species: return speciesMarkdown(data, options);
    case Section::languages: return languagesMarkdown(data, options);
    case Section::magic: return magicMarkdown(data);
    case Section::cultures: return culturesMarkdown(data);
    case Section::religions: return religionsMarkdown(data);
    case Section::factions: return factionsMarkdown(data);
    case Section::geography: return geographyMarkdown(data);
    case Section::history: return historyMarkdown(data);
    case Section::technology: return technologyMarkdown(data);
    case Section::lore: return loreMarkdown(data);
    case Section::characters: return charactersMarkdown(data, options);
    }
    return {};
}

} // namespace

WorldbuildingExportService::Result<QString>
WorldbuildingExportService::exportToMarkdown(const WorldbuildingData& data, const WorldbuildingExportOptions& options) const
{
    // Checked before anything is written, so a caller gets an error and not a page holding only a
    // title and a footer.
    if (data.isEmpty())
        return Unexpected(ExportError::noContent);
    QString md = QStringLiteral("# ") + options.title + QStringLiteral("\n\n");
    optionalLine(md, QStringLiteral("*"), options.subtitle, QStringLiteral("*\n\n"));
    optionalLine(md, QStringLiteral("By: "), options.author, QStringLiteral("\n\n"));
    md += QStringLiteral("---\n\n");
    if (options.includeTableOfContents) {
        md += QStringLiteral("## Table of Contents\n\n");
        // Runs through the same fixed order and the same selection as the loop that writes the
        // sections, so the entries line up with the page. A selected section without records is
        // listed only when includeEmptySections is set.
        for (Section section : worldbibleexport::allSections()) {
            if (!options.includedSections.count(section))
                continue;
            if (!data.hasData(section) && !options.includeEmptySections)
                continue;
            md += QStringLiteral("- [") + worldbibleexport::rawValue(section) + QStringLiteral("](#")
                + worldbibleexport::anchor(section) + QStringLiteral(")\n");
        }
        md += QStringLiteral("\n---\n\n");
    }
    for (Section section : worldbibleexport::allSections())
        if (options.includedSections.count(section))
            md += sectionMarkdown(section, data, options);
    // A clock that has been set replaces the system time, which lets a caller fix the date in the
    // footer and get the same text again. Local time is taken before the date is cut out: 23:30
    // UTC is already the next day two hours further east.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    md += QStringLiteral("\n---\n\n*Generated by Lorvane on ") + longDateString(now.toLocalTime().date())
        + QStringLiteral("*\n");
    return md;
}

namespace {

QString escapedHTML(const QString& text)
{
    return text.toHtmlEscaped();
}

// A run of bullet lines becomes one list; each line one item.
QString listsToHTML(const QString& text)
{
    // Matches a line starting with "- " and all directly following lines that do the same, so one
    // match is a whole list. In multiline mode ^ matches at every line start. A rule does not
    // match, since its first hyphen is followed by another and not by a space.
    static const QRegularExpression run(QStringLiteral("^- [^\\n]*(?:\\n- [^\\n]*)*"),
                                        QRegularExpression::MultilineOption);
    QString out;
    qsizetype last = 0;
    auto it = run.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // Copies the text between the previous list and this one unchanged. "a\n- x\n- y\nb"
        // becomes "a\n<ul><li>x</li><li>y</li></ul>\nb": the line feeds inside the list are
        // consumed, those around it remain.
        out += QStringView(text).mid(last, match.capturedStart() - last);
        QStringList items;
        for (const QString& line : match.captured(0).split(QLatin1Char('\n')))
            items << line.mid(2);
        out += QStringLiteral("<ul><li>") + items.join(QStringLiteral("</li><li>")) + QStringLiteral("</li></ul>");
        last = match.capturedEnd();
    }
    // What follows the last list, or the whole text when there is none.
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString WorldbuildingExportService::convertMarkdownToHTML(const QString& markdown, const QString& title)
{
    // Record texts are escaped before any tag is written, so a name or description holding
    // "<", ">" or "&" shows as text and cannot add markup to the page.
    QString html = escapedHTML(markdown);
    // Applies one pattern to the whole page. Multiline mode ties ^ and $ to single lines, and the
    // dot does not match a line feed, so neither a heading nor an emphasis can run into the next
    // line.
    const auto replace = [&html](const char* pattern, const char* replacement) {
        html.replace(QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption),
                     QString::fromLatin1(replacement));
    };
    // The space after the signs keeps the levels apart: "### x" does not match the pattern for "##
    // ", because its third character is a sign and not a space.
    replace("^###### (.+)$", "<h6>\\1</h6>");
    replace("^##### (.+)$", "<h5>\\1</h5>");
    replace("^#### (.+)$", "<h4>\\1</h4>");
    replace("^### (.+)$", "<h3>\\1</h3>");
    replace("^## (.+)$", "<h2>\\1</h2>");
    replace("^# (.+)$", "<h1>\\1</h1>");
    // Bold has to go before italic. The italic pattern run on "**a**" would take the first
    // asterisk as its opening mark and give "<em>*a</em>*".
    replace("\\*\\*(.+?)\\*\\*", "<strong>\\1</strong>");
    replace("\\*(.+?)\\*", "<em>\\1</em>");
    // Only a line that is a rule becomes one; "---" inside a word stays text.
    replace("^---$", "<hr>");
    // Lists must be built while the line feeds are still there, because they mark where an item
    // ends; after the next two steps no line start would be left to match.
    html = listsToHTML(html);
    // Pairs are replaced before single line feeds, which would otherwise turn every paragraph gap
    // into two line breaks. "a\n\nb\nc" becomes "a</p><p>b<br>c", and the outer tags are added
    // around the body below.
    html.replace(QStringLiteral("\n\n"), QStringLiteral("</p><p>"));
    html.replace(QStringLiteral("\n"), QStringLiteral("<br>"));

    // The frame of the page is put together after the replacements, so the line feeds of the style
    // sheet and the tags do not become <br>.
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "    <meta charset=\"UTF-8\">\n");
    // The title comes in apart from the Markdown and has not been through the escaping above, so
    // it needs its own.
    page += QStringLiteral("    <title>") + escapedHTML(title) + QStringLiteral("</title>\n");
    page += QStringLiteral(
        "    <style>\n"
        "        body {\n"
        "            font-family: -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, Helvetica, Arial, sans-serif;\n"
        "            max-width: 800px;\n"
        "            margin: 0 auto;\n"
        "            padding: 2rem;\n"
        "            line-height: 1.6;\n"
        "            color: #333;\n"
        "        }\n"
        "        h1 { color: #1a1a1a; border-bottom: 2px solid #007AFF; padding-bottom: 0.5rem; }\n"
        "        h2 { color: #333; border-bottom: 1px solid #ddd; padding-bottom: 0.3rem; margin-top: 2rem; }\n"
        "        h3 { color: #555; margin-top: 1.5rem; }\n"
        "        h4 { color: #666; margin-top: 1rem; }\n"
        "        hr { border: none; border-top: 1px solid #eee; margin: 2rem 0; }\n"
        "        em { color: #666; }\n"
        "        strong { color: #1a1a1a; }\n"
        "        ul { margin: 0.5rem 0; padding-left: 1.5rem; }\n"
        "        li { margin: 0.25rem 0; }\n"
        "        code { background: #f5f5f5; padding: 0.2rem 0.4rem; border-radius: 3px; }\n"
        "    </style>\n"
        "</head>\n"
        "<body>");
    page += QStringLiteral("<p>") + html + QStringLiteral("</p></body></html>");
    return page;
}

WorldbuildingExportService::Result<QString>
WorldbuildingExportService::exportToHTML(const WorldbuildingData& data, const WorldbuildingExportOptions& options) const
{
    // Works from the finished Markdown, so both formats hold the same sections, order and footer.
    // An error such as noContent is passed on unchanged.
    auto markdown = exportToMarkdown(data, options);
    if (!markdown)
        return Unexpected(markdown.error());
    return convertMarkdownToHTML(*markdown, options.title);
}

namespace {

QFont bibleFont(int pixels, bool bold = false, bool italic = false)
{
    QFont font;
    font.setPixelSize(pixels); // the PDF is laid out at 72 dots per inch: one pixel is one point
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Font and colour are both set in the format, so inserted text does not depend on the default font
// or on the palette used for painting.
QTextCharFormat bibleFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

// Inserts one line at the cursor and turns paired asterisks into bold or italic text. "a **b** c"
// is written as "a " plain, "b" bold and " c" plain. Each round removes an opening and a closing
// marker from the rest, so the loop ends. No line feed is added; that is left to the caller.
void appendInline(QTextCursor& cursor, const QString& text)
{
    const QTextCharFormat body = bibleFormat(bibleFont(11), Qt::black);
    const QTextCharFormat bold = bibleFormat(bibleFont(11, true), Qt::black);
    const QTextCharFormat italic = bibleFormat(bibleFont(11, false, true), Qt::black);
    QString rest = text;
    while (!rest.isEmpty()) {
        QString marker = QStringLiteral("**");
        QTextCharFormat span = bold;
        // The double marker is looked for first, since a search for a single asterisk would stop
        // at the first half of a double one.
        qsizetype at = rest.indexOf(marker);
        if (at < 0) {
            marker = QStringLiteral("*");
            span = italic;
            at = rest.indexOf(marker);
            if (at < 0) {
                cursor.insertText(rest, body);
                return;
            }
        }
        if (at > 0)
            cursor.insertText(rest.left(at), body);
        rest = rest.mid(at + marker.size());
        const qsizetype close = rest.indexOf(marker);
        // A marker without a partner is ordinary text and is put back: "a *b" prints as typed, and
        // the line is finished.
        if (close < 0) {
            cursor.insertText(marker + rest, body);
            return;
        }
        // Nothing is inserted for an empty span, so "****" leaves no trace.
        if (close > 0)
            cursor.insertText(rest.left(close), span);
        rest = rest.mid(close + marker.size());
    }
}

// Reads the Markdown one line at a time, removes the mark at the start and gives the rest a font
// to suit. Each insertion names its format, so the style of a heading cannot carry over into the
// text after it.
void fillStyledText(QTextDocument& document, const QString& markdown)
{
    QTextCursor cursor(&document);
    const auto heading = [](int pixels) { return bibleFormat(bibleFont(pixels, true), Qt::black); };
    const QTextCharFormat plain = bibleFormat(bibleFont(11), Qt::black);
    const QTextCharFormat bullet = bibleFormat(bibleFont(11), bibleDarkGray);
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        // The number of characters cut is the length of the mark with its space, so a change of
        // mark needs both the test and the offset changed. Extra line feeds after a heading
        // provide the gap below it.
        if (line.startsWith(QStringLiteral("# ")))
            cursor.insertText(line.mid(2) + QStringLiteral("\n\n"), heading(24));
        else if (line.startsWith(QStringLiteral("## ")))
            cursor.insertText(QStringLiteral("\n") + line.mid(3) + QStringLiteral("\n\n"), heading(18));
        else if (line.startsWith(QStringLiteral("### ")))
            cursor.insertText(line.mid(4) + QStringLiteral("\n\n"), heading(15));
        else if (line.startsWith(QStringLiteral("#### ")))
            cursor.insertText(line.mid(5) + QStringLiteral("\n"), heading(13));
        else if (line.startsWith(QStringLiteral("---")))
            cursor.insertText(QStringLiteral("\n"), plain);
        else if (line.startsWith(QStringLiteral("- "))) {
            cursor.insertText(QStringLiteral("  • "), bullet);
            appendInline(cursor, line.mid(2));
            cursor.insertText(QStringLiteral("\n"), plain);
        } else if (!line.isEmpty()) {
            appendInline(cursor, line);
            cursor.insertText(QStringLiteral("\n"), plain);
        }
    }
}

// All sizes are in points. The text frame is the page less a margin on both sides: 612 - 2 * 72 =
// 468 and 792 - 2 * 72 = 648. It ends at 72 + 648 = 720, so the page label at 740 lies below the
// text. A change to the page or margin means working out the frame again.
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 72;
constexpr double kFrameWidth = 468;
constexpr double kFrameHeight = 648;
constexpr double kLabelTop = 740;

} // namespace

WorldbuildingExportService::Result<QByteArray> WorldbuildingExportService::markdownToPDF(const QString& markdown)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, which lets the page constants and the
        // font pixel sizes be used without conversion.
        writer.setResolution(72);
        // The page margins are zero because the loop below places the text itself; a margin here
        // would be added to kMargin.
        if (!writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point),
                                              QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point)))
            return Unexpected(ExportError::failedToGeneratePDF);

        QTextDocument document;
        document.setUndoRedoEnabled(false);
        // The layout measures text with the metrics of the PDF device and not of the screen, so
        // line breaks fit what is painted.
        document.documentLayout()->setPaintDevice(&writer);
        // The document's own margin would narrow the text inside the frame, which already leaves
        // out the page margins.
        document.setDocumentMargin(0);
        fillStyledText(document, markdown);
        // Paginating into frames of the text area lays out every line: no text is left out.
        document.setPageSize(QSizeF(kFrameWidth, kFrameHeight));
        // At least one page is painted even if the layout reports none.
        const int pages = std::max(1, document.pageCount());

        QPainter painter;
        if (!painter.begin(&writer))
            return Unexpected(ExportError::failedToGeneratePDF);
        const QFont labelFont = bibleFont(10);
        for (int page = 0; page < pages; ++page) {
            // Starting the painter already opens the first page, so a new one is requested only
            // from the second on; asking on page 0 would leave a blank sheet in front.
            if (page > 0 && !writer.newPage()) {
                painter.end();
                return Unexpected(ExportError::failedToGeneratePDF);
            }
            painter.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), Qt::white);
            painter.save();
            painter.translate(kMargin, kMargin - page * kFrameHeight);
            const QRectF frame(0, page * kFrameHeight, kFrameWidth, kFrameHeight);
            // The clip hides the parts of the strip that belong to other pages; without it they
            // would run into the margins.
            painter.setClipRect(frame);
            QAbstractTextDocumentLayout::PaintContext context;
            // A position of -1 means that no text cursor is drawn.
            context.cursorPosition = -1;
            context.clip = frame;
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
            // Undoes both the shift and the clip, so the label is placed in page coordinates and
            // can appear below the text frame.
            painter.restore();

            painter.setFont(labelFont);
            painter.setPen(bibleDarkGray);
            const QString label = QStringLiteral("%1 of %2").arg(page + 1).arg(pages);
            // Measured for the writer so that centring fits the printed width: a label 50 points
            // wide starts at (612 - 50) / 2 = 281. drawText expects the baseline, hence the ascent
            // added to the top position.
            const double width = QFontMetricsF(labelFont, &writer).horizontalAdvance(label);
            painter.drawText(QPointF((kPageWidth - width) / 2, kLabelTop + QFontMetricsF(labelFont, &writer).ascent()),
                             label);
        }
        // Ending the painter finishes the PDF, so a failure at this point counts as a failed
        // export although every page has been painted.
        if (!painter.end())
            return Unexpected(ExportError::failedToGeneratePDF);
    }
    if (buffer.data().isEmpty())
        return Unexpected(ExportError::failedToGeneratePDF);
    return buffer.data();
}

WorldbuildingExportService::Result<QByteArray>
WorldbuildingExportService::exportToPDF(const WorldbuildingData& data, const WorldbuildingExportOptions& options) const
{
    if (data.isEmpty())
        return Unexpected(ExportError::noContent);
    // The PDF starts from the same Markdown as the other formats, so the options for sections,
    // details and contents apply to it too.
    auto markdown = exportToMarkdown(data, options);
    if (!markdown)
        return Unexpected(markdown.error());
    return markdownToPDF(*markdown);
}

namespace {

Expected<void, QString> writeBibleFile(const QByteArray& bytes, const QString& path)
{
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
    // failed save leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Unexpected(file.errorString());
    // Fewer bytes than asked for count as a failure, as does the -1 returned on an error. The
    // message is read before cancelling, so it describes the write and not a later step.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Unexpected(error);
    }
    // Data still held back may fail to reach the disk here, so the save has succeeded only once
    // commit returns true.
    if (!file.commit())
        return Unexpected(file.errorString());
    return {};
}

} // namespace

Expected<void, QString> WorldbuildingExportService::saveMarkdown(const QString& markdown, const QString& path)
{
    return writeBibleFile(markdown.toUtf8(), path);
}

Expected<void, QString> WorldbuildingExportService::saveHTML(const QString& html, const QString& path)
{
    // The page declares UTF-8 in its head, so the bytes must be in that encoding for names outside
    // ASCII to display correctly.
    return writeBibleFile(html.toUtf8(), path);
}

Expected<void, QString> WorldbuildingExportService::savePDF(const QByteArray& pdf, const QString& path)
{
    // PDF data is binary and is written byte for byte, with no text conversion.
    return writeBibleFile(pdf, path);
}

} // namespace mirefell
