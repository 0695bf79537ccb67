/*
 * Turns story records into one text block of headed bullet lists for a prompt. buildContext splits
 * and sorts the records, then passes each group to appendSection, which summarizes entry by entry
 * and offers each line to a shared BudgetedLines. The sections draw on one budget in turn, so
 * characters come first and worldbuilding entries get what is left. The summaries read optional
 * fields through compact and compactList, which return nothing for a blank field so that its label
 * is dropped too. Text is measured in grapheme clusters, so a cut does not split an accented
 * letter.
 */
#include "services/story/AIChatGroundingContextBuilder.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirefell::ai {

namespace {

// Compiled once and reused. The Unicode option makes the pattern match spaces beyond ASCII, such
// as the no-break space.
const QRegularExpression& whiteSpaceRuns()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The first `count` user-perceived characters of `text`.
QString perceivedPrefix(const QString& text, qint64 count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++seen;
    }
    return text.left(end);
}

// Lines appended while they fit a budget; the running length counts the joining line feeds.
class BudgetedLines {
public:
    // The opening lines are taken even when they alone exceed the budget; in that case each later
    // append is refused.
    BudgetedLines(QStringList opening, qint64 budget) : m_lines(std::move(opening)), m_budget(budget)
    {
        m_length = AIChatGroundingContextBuilder::perceivedLength(m_lines.join(QLatin1Char('\n')));
    }
    bool append(const QString& line)
    {
        // The 1 is the line feed before the new line. With 10 characters held and a budget of 20,
        // a line of 9 fits exactly and one of 10 is refused. An empty line still costs 1. A
        // refusal changes nothing, so a shorter line may be accepted afterwards.
        const qint64 candidate = m_length + 1 + AIChatGroundingContextBuilder::perceivedLength(line);
        if (candidate > m_budget)
            return false;
        m_lines.append(line);
        m_length = candidate;
        return true;
    }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines;
    qint64 m_budget;
    qint64 m_length = 0;
};

// Writes a blank line, the heading and the entries that fit. The summary is called just before its
// line is offered, so records past the tried count or past the first refusal are not formatted.
template <class T, class Summary>
void appendSection(BudgetedLines& lines, const QString& heading, const std::vector<T>& items, qint64 tried,
                   Summary summary, const QString& overflow)
{
    if (items.empty())
        return;
    lines.append(QString());
    lines.append(heading);
    const auto count = std::min<qint64>(std::max<qint64>(tried, 0), qint64(items.size()));
    for (qint64 i = 0; i < count; ++i)
        if (!lines.append(summary(items[std::size_t(i)])))
            break; // the first entry that does not fit ends the section's entries
    // Depends on the number tried, not on where the budget stopped the loop: 15 items with 12
    // tried offer this line, 12 items with 12 tried do not. It has to fit the budget like the
    // other lines.
    if (qint64(items.size()) > count && !overflow.isEmpty())
        lines.append(overflow);
}

QString joinParts(const QStringList& parts)
{
    return parts.join(QStringLiteral("; "));
}

} // namespace

qint64 AIChatGroundingContextBuilder::perceivedLength(const QString& text)
{
    // The finder starts at position 0, so each step ends one cluster and the steps add up to the
    // length: an e followed by a combining accent counts as 1, and an empty text as 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qint64 count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Missing and blank text both give no value, so callers test once and leave the part out. The
// limit applies before the dots, so a cut result can be up to 3 characters longer than it.
std::optional<QString> AIChatGroundingContextBuilder::compact(const std::optional<QString>& text, qint64 limit)
{
    if (!text)
        return std::nullopt;
    QString cleaned = text->trimmed();
    cleaned.replace(whiteSpaceRuns(), QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    if (perceivedLength(cleaned) <= limit)
        return cleaned;
    // With a limit of 5, “tall and thin” is cut to “tall ”, trimmed to “tall” so that no space
    // precedes the dots, and returned as “tall...”.
    return perceivedPrefix(cleaned, limit).trimmed() + QStringLiteral("...");
}

// Blank items are skipped without using up a place: with a maximum of 2, an empty item followed by
// “brave”, “loyal” and “shy” gives “brave, loyal”. Items are trimmed but not shortened.
std::optional<QString> AIChatGroundingContextBuilder::compactList(const std::optional<QStringList>& items,
                                                                  qint64 maxItems)
{
    if (!items)
        return std::nullopt;
    QStringList kept;
    for (const QString& item : *items) {
        if (qint64(kept.size()) >= maxItems)
            break;
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QStringLiteral(", "));
}

QStringList AIChatGroundingContextBuilder::compactPhysicalSummary(const std::optional<CharacterPhysical>& physical)
{
    QStringList parts;
    if (!physical)
        return parts;
    // The order here is the order in the summary line. Each piece has its own limit, so a long
    // appearance cannot crowd out the hair, eyes or age.
    for (const auto& piece : {compact(physical->appearance, 60), compact(physical->hairColor, 24),
                              compact(physical->eyeColor, 24), compact(physical->age, 16)})
        if (piece)
            parts.append(*piece);
    return parts;
}

std::optional<QString> AIChatGroundingContextBuilder::compactRelationshipSummary(const EntityProfile& profile)
{
    QStringList pieces;
    for (const EntityRelationship* relationship : profile.allEntityRelationships()) {
        if (pieces.size() == 4)
            break;
        const EntityProfile* source = relationship->sourceProfile();
        // Decides which end is the other one: the target when this profile is the source,
        // otherwise the source. A missing source profile counts as incoming.
        const bool outgoing = source && source->id() == profile.id();
        const QString other = outgoing ? relationship->targetName() : relationship->sourceName();
        pieces.append(other + QStringLiteral(" (") + relationship->displayLabel() + QLatin1Char(')'));
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QStringLiteral(", "));
}

// Characters first, then pinned, then more complete, then more recently updated. Full ties return
// false both ways, as a strict ordering must, and the stable sorts in buildContext leave them in
// input order. There the type test decides nothing, because characters and others are sorted
// separately.
bool AIChatGroundingContextBuilder::compareProfiles(const EntityProfile& lhs, const EntityProfile& rhs)
{
    const bool lhsCharacter = lhs.type() == EntityType::character;
    const bool rhsCharacter = rhs.type() == EntityType::character;
    if (lhsCharacter != rhsCharacter)
        return lhsCharacter;
    if (lhs.isPinned() != rhs.isPinned())
        return lhs.isPinned();
    if (lhs.completenessScore() != rhs.completenessScore())
        return lhs.completenessScore() > rhs.completenessScore();
    return lhs.updatedAt() > rhs.updatedAt();
}

// Name and bracket are separate parts here, so a line starts like “- Mara; [” and goes on with the
// role, if set, and the status.
QString AIChatGroundingContextBuilder::characterSummary(const EntityProfile& profile)
{
    QStringList parts{QStringLiteral("- ") + profile.name()};
    QStringList labels;
    if (const auto role = profile.role())
        labels.append(displayName(*role));
    labels.append(displayName(profile.status()));
    parts.append(QLatin1Char('[') + labels.join(QStringLiteral("; ")) + QLatin1Char(']'));
    const QStringList aliases = profile.aliases();
    if (!aliases.isEmpty())
        parts.append(QStringLiteral("aliases: ") + aliases.mid(0, 4).join(QStringLiteral(", ")));
    if (const auto sex = compact(profile.sexGender(), 40))
        parts.append(QStringLiteral("sex/gender: ") + *sex);
    const QStringList physical = compactPhysicalSummary(profile.physical());
    if (!physical.isEmpty())
        parts.append(QStringLiteral("appearance: ") + physical.join(QStringLiteral(", ")));
    if (const auto notes = compact(profile.manualDescription(), 120))
        parts.append(QStringLiteral("notes: ") + *notes);
    const auto personality = profile.personality();
    if (const auto traits = compactList(personality ? personality->traits : std::nullopt, 3))
        parts.append(QStringLiteral("traits: ") + *traits);
    if (const auto motivations = compactList(personality ? personality->motivations : std::nullopt, 2))
        parts.append(QStringLiteral("motivations: ") + *motivations);
    if (const auto relationships = compactRelationshipSummary(profile))
        parts.append(QStringLiteral("relationships: ") + *relationships);
    return joinParts(parts);
}

// The type sits in the same part as the name, so no semicolon separates them. The description
// follows without a label.
QString AIChatGroundingContextBuilder::otherEntitySummary(const EntityProfile& profile)
{
    QStringList parts{QStringLiteral("- ") + profile.name() + QStringLiteral(" [") + displayName(profile.type())
                      + QLatin1Char(']')};
    if (const auto description = compact(profile.manualDescription(), 100))
        parts.append(*description);
    return joinParts(parts);
}

QString AIChatGroundingContextBuilder::timelineSummary(const TimelineEvent& event)
{
    QStringList parts{QStringLiteral("- ") + event.title() + QStringLiteral(" [") + displayName(event.type())
                      + QLatin1Char(']')};
    if (const auto date = compact(event.storyDate(), 40))
        parts.append(QStringLiteral("date: ") + *date);
    if (const auto description = compact(event.eventDescription(), 90))
        parts.append(*description);
    return joinParts(parts);
}

QString AIChatGroundingContextBuilder::relationshipAnchor(const EntityRelationship& relationship)
{
    // Two-headed for a relationship that holds both ways, otherwise pointing from source to
    // target.
    const QString arrow = relationship.bidirectional() ? QStringLiteral("\u2194") : QStringLiteral("\u2192");
    QStringList parts{QStringLiteral("- ") + relationship.sourceName() + QLatin1Char(' ') + arrow + QLatin1Char(' ')
                      + relationship.targetName() + QStringLiteral(" [") + relationship.displayLabel()
                      + QLatin1Char(']')};
    if (const auto description = compact(relationship.relationshipDescription(), 90))
        parts.append(*description);
    return joinParts(parts);
}

namespace {
// Every relationship reached from the profiles once, most recently updated first.
std::vector<EntityRelationship*> anchorRelationships(const std::vector<EntityProfile*>& profiles)
{
    // A relationship between two listed profiles can be reached from both ends; its id lets the
    // second visit be skipped.
    QSet<QString> seen;
    std::vector<EntityRelationship*> kept;
    for (const EntityProfile* profile : profiles)
        for (EntityRelationship* relationship : profile->allEntityRelationships())
            if (!seen.contains(relationship->id())) {
                seen.insert(relationship->id());
                kept.push_back(relationship);
            }
    std::stable_sort(kept.begin(), kept.end(), [](const EntityRelationship* a, const EntityRelationship* b) {
        return a->updatedAt() > b->updatedAt();
    });
    return kept;
}
} // namespace

std::optional<QString> AIChatGroundingContextBuilder::buildContext(
    const std::vector<EntityProfile*>& profiles, const std::vector<TimelineEvent*>& timelineEvents,
    const std::vector<AITrackedWorldbuildingFact>& worldbuildingFacts, const Limits& limits)
{
    std::vector<EntityProfile*> characters;
    std::vector<EntityProfile*> others;
    for (EntityProfile* profile : profiles) {
        // A profile with a blank name gets no line of its own, but its relationships can still
        // appear, because the anchors are collected from the full list.
        if (profile->name().trimmed().isEmpty())
            continue;
        (profile->type() == EntityType::character ? characters : others).push_back(profile);
    }
    const auto byProfileOrder = [](const EntityProfile* a, const EntityProfile* b) { return compareProfiles(*a, *b); };
    std::stable_sort(characters.begin(), characters.end(), byProfileOrder);
    std::stable_sort(others.begin(), others.end(), byProfileOrder);
    // Sorted as a copy, since the caller's vector is const. Positions ascend; events at one
    // position put the latest update first.
    std::vector<TimelineEvent*> events = timelineEvents;
    std::stable_sort(events.begin(), events.end(), [](const TimelineEvent* a, const TimelineEvent* b) {
        if (a->timelinePosition() != b->timelinePosition())
            return a->timelinePosition() < b->timelinePosition();
        return a->updatedAt() > b->updatedAt();
    });
    // Only the relationships tried are written out: a large bible has thousands.
    const std::vector<EntityRelationship*> anchors = anchorRelationships(profiles);

    // Tested after blank names are dropped, so a scope holding just nameless profiles without
    // relationships gives no block rather than a preamble with no facts.
    if (characters.empty() && others.empty() && events.empty() && anchors.empty() && worldbuildingFacts.empty())
        return std::nullopt;

    BudgetedLines lines(
        {QStringLiteral("## Established Story Facts"),
         QStringLiteral("Treat these tracked facts as authoritative. Reuse existing entities instead of inventing "
                        "alternate profiles, do not merge multiple tracked characters into one replacement profile, "
                        "and ask for clarification when the manuscript is ambiguous."),
         QStringLiteral("Do not infer or change a character's sex, gender, or pronouns without explicit user "
                        "confirmation.")},
        limits.maxCharacters);

    appendSection(lines, QStringLiteral("### Tracked Characters"), characters, limits.maxCharacterProfiles,
                  [](const EntityProfile* p) { return characterSummary(*p); },
                  QStringLiteral("- Additional tracked characters omitted for brevity."));
    // This cap is a class constant, not one of the caller's limits, and the empty overflow text
    // means entries past it are dropped without a note.
    appendSection(lines, QStringLiteral("### Other Tracked Entities"), others, maxOtherEntities,
                  [](const EntityProfile* p) { return otherEntitySummary(*p); }, QString());
    appendSection(lines, QStringLiteral("### Timeline Anchors"), events, limits.maxTimelineEvents,
                  [](const TimelineEvent* e) { return timelineSummary(*e); },
                  QStringLiteral("- Additional timeline events omitted for brevity."));
    appendSection(lines, QStringLiteral("### Relationship Anchors"), anchors, limits.maxRelationshipAnchors,
                  [](const EntityRelationship* r) { return relationshipAnchor(*r); },
                  QStringLiteral("- Additional relationships omitted for brevity."));
    // Facts are written in the caller's order, so the caller decides which ones fall within the
    // limit.
    appendSection(lines, QStringLiteral("### Worldbuilding Anchors"), worldbuildingFacts, limits.maxWorldbuildingFacts,
                  [](const AITrackedWorldbuildingFact& fact) {
                      QStringList parts{QStringLiteral("- ") + fact.name + QStringLiteral(" [") + fact.category
                                        + QLatin1Char(']')};
                      if (const auto summary = compact(fact.summary, 120))
                          parts.append(*summary);
                      return joinParts(parts);
                  },
                  QStringLiteral("- Additional worldbuilding entries omitted for brevity."));
    return lines.text();
}

} // namespace mirefell::ai
