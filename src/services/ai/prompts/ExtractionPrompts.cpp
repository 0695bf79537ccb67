/*
 * Builds the user messages that ask a model for structured story data, either drawn out of a
 * document or invented from a few parameters. Each builder writes a short lead-in from its
 * arguments, adds a section for each optional argument that holds something, and ends with a fixed
 * block of instruction lines from ExtractionPromptTexts.h. The functions return plain strings and
 * send nothing. The only state kept between calls is the cached worldbuilding base prompt, which
 * the generators leave out of their results, so a caller has to supply it separately.
 */
#include "services/ai/prompts/ExtractionPrompts.h"

#include "services/ai/prompts/ExtractionPromptTexts.h"

namespace mirefell::ai {

namespace {

// N is deduced from the array, so the line tables need no terminator or separate count, and a
// plain pointer does not compile here. Newlines go between lines only: {"", "a", "b"} gives
// "\na\nb", with no break at the end. Callers put this text straight after their own, so a
// template that must start on a new line has to begin with an empty entry.
template <std::size_t N>
QString joined(const char* const (&lines)[N])
{
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(QLatin1Char('\n'));
}

// A missing value and an empty one count as the same, which keeps a heading from appearing with
// nothing under it. Nothing is trimmed, so a string of spaces is filled. Callers dereference the
// optional only after this returns true.
bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Looks at the number of items, not at their content: a list holding one empty string is filled.
bool filled(const std::optional<QStringList>& list)
{
    return list && !list->isEmpty();
}

} // namespace

QString MirefellPrompts::extractCharactersPrompt(const QString& documentText)
{
    // The text is joined with + rather than QString::arg, so a "%1" in the manuscript stays as
    // written. It goes in whole, with no length limit or escaping, and the template follows its
    // last character directly.
    return QStringLiteral("Analyze this document and extract character profiles:\n\n---\n") + documentText
        + joined(prompts::textX1Lines);
}

QString MirefellPrompts::extractTimelinePrompt(const QString& documentText)
{
    return QStringLiteral("Analyze this document and extract timeline events:\n\n---\n") + documentText
        + joined(prompts::textX2Lines);
}

QString MirefellPrompts::extractRelationshipsPrompt(const QString& documentText)
{
    return QStringLiteral("Analyze this document and extract character relationships:\n\n---\n") + documentText
        + joined(prompts::textX3Lines);
}

QString MirefellPrompts::extractAllPrompt(const QString& documentText)
{
    return QStringLiteral("Analyze this document and extract ALL characters, events, and relationships:\n\n---\n")
        + documentText + joined(prompts::textX4Lines);
}

const QString& WorldbuildingPrompts::basePrompt()
{
    // Built on the first call and kept until the program ends; C++ runs this initialization once
    // even when several threads arrive together. That lifetime is what allows returning a
    // reference.
    static const QString text = joined(prompts::worldbuildingBaseLines);
    return text;
}

QString WorldbuildingPrompts::generateMagicSystem(const QString& genre, qint64 hardnessLevel,
                                                  const std::optional<QString>& sourceConcept,
                                                  const std::optional<QStringList>& constraints)
{
    QString prompt = QStringLiteral("Create a detailed magic system for a ") + genre
        + QStringLiteral(" story with a hardness level of ") + QString::number(hardnessLevel) + QStringLiteral("/10.\n");
    // Each optional section closes with a blank line of its own, so sections can appear alone,
    // together or not at all without running into the text that follows.
    if (filled(sourceConcept))
        prompt += QStringLiteral("The magic should be based on or inspired by: ") + *sourceConcept + QStringLiteral("\n\n");
    if (filled(constraints)) {
        // One bullet per constraint, so a constraint may contain commas and still read as one
        // item. The culture prompt joins its lists with commas instead.
        QStringList lines;
        for (const QString& constraint : *constraints)
            lines << QStringLiteral("- ") + constraint;
        prompt += QStringLiteral("Consider these constraints:\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    return prompt + joined(prompts::textW1Lines);
}

QString WorldbuildingPrompts::generateMagicAbility(const QString& systemName, const QString& abilityType,
                                                   const QString& powerLevel)
{
    // The arguments are sentence fragments: "minor", "healing" and "Tidecraft" give: Create a
    // minor level healing ability for the magic system: "Tidecraft". The template comes right
    // after the closing quote.
    return QStringLiteral("Create a ") + powerLevel + QStringLiteral(" level ") + abilityType
        + QStringLiteral(" ability for the magic system: \"") + systemName + QLatin1Char('"') + joined(prompts::textW2Lines);
}

QString WorldbuildingPrompts::generateCulture(const QString& environment, const QString& techLevel,
                                              const std::optional<QStringList>& inspirations,
                                              const std::optional<QStringList>& focusAreas)
{
    QString prompt = QStringLiteral("Create a unique culture for people living in ") + environment
        + QStringLiteral(" with a ") + techLevel + QStringLiteral(" technology level.\n");
    if (filled(inspirations))
        prompt += QStringLiteral("Draw inspiration from: ") + inspirations->join(QStringLiteral(", ")) + QStringLiteral("\n\n");
    if (filled(focusAreas))
        prompt += QStringLiteral("Focus particularly on: ") + focusAreas->join(QStringLiteral(", ")) + QStringLiteral("\n\n");
    return prompt + joined(prompts::textW3Lines);
}

QString WorldbuildingPrompts::generateRegion(const QString& regionType, const QString& climate, const QString& scale,
                                             const std::optional<QString>& inhabitants)
{
    QString prompt = QStringLiteral("Create a detailed ") + regionType + QStringLiteral(" region with a ") + climate
        + QStringLiteral(" climate at the ") + scale + QStringLiteral(" scale.\n");
    if (filled(inhabitants))
        prompt += QStringLiteral("The region is inhabited by: ") + *inhabitants + QStringLiteral("\n\n");
    return prompt + joined(prompts::textW4Lines);
}

QString WorldbuildingPrompts::generateFaction(const QString& factionType, const QString& size,
                                              const QString& alignment, const std::optional<QString>& context)
{
    QString prompt = QStringLiteral("Create a ") + size + QLatin1Char(' ') + factionType
        + QStringLiteral(" organization with a ") + alignment + QStringLiteral(" moral alignment.\n");
    if (filled(context))
        prompt += QStringLiteral("World context: ") + *context + QStringLiteral("\n\n");
    return prompt + joined(prompts::textW5Lines);
}

QString WorldbuildingPrompts::generateReligion(const QString& religionType,
                                               const std::optional<QString>& centralBeliefs,
                                               const QString& practiceLevel)
{
    // centralBeliefs sits before a required parameter and so has no default; a caller without
    // beliefs passes std::nullopt.
    QString prompt = QStringLiteral("Create a ") + religionType
        + QStringLiteral(" belief system that is practiced at a ") + practiceLevel
        + QStringLiteral(" level of intensity.\n");
    if (filled(centralBeliefs))
        prompt += QStringLiteral("Central to this faith is: ") + *centralBeliefs + QStringLiteral("\n\n");
    return prompt + joined(prompts::textW6Lines);
}

QString WorldbuildingPrompts::generateEra(const QString& eraType, const QString& duration,
                                          const std::optional<QString>& precedingEvents)
{
    // No unit is added to the duration, so it must carry its own, as in "300 years".
    QString prompt = QStringLiteral("Create a ") + eraType + QStringLiteral(" historical era lasting approximately ")
        + duration + QStringLiteral(".\n");
    if (filled(precedingEvents))
        prompt += QStringLiteral("This era follows: ") + *precedingEvents + QStringLiteral("\n\n");
    return prompt + joined(prompts::textW7Lines);
}

QString WorldbuildingPrompts::generateLegend(const QString& legendType, const std::optional<QString>& culture,
                                             const QString& truthLevel)
{
    // truthLevel has to fit between "that is" and "true": "partly" gives "that is partly true".
    QString prompt = QStringLiteral("Create a ") + legendType + QStringLiteral(" that is ") + truthLevel
        + QStringLiteral(" true.\n");
    if (filled(culture))
        prompt += QStringLiteral("This legend belongs to: ") + *culture + QStringLiteral("\n\n");
    return prompt + joined(prompts::textW8Lines);
}

QString WorldbuildingPrompts::extractWorldbuildingFromText(const QString& documentText)
{
    return QStringLiteral("Analyze this document and extract worldbuilding elements:\n\n---\n") + documentText
        + joined(prompts::textW9Lines);
}

QString WorldbuildingPrompts::checkWorldbuildingConsistency(const QString& newElement,
                                                           const QStringList& existingElements)
{
    // Blank lines separate the existing elements, so one that spans several lines still reads as a
    // unit. An empty list leaves the second heading in place with nothing under it.
    return QStringLiteral("Check if this new worldbuilding element is consistent with existing elements:\n\n## New "
                          "Element:\n")
        + newElement + QStringLiteral("\n\n## Existing World Elements:\n") + existingElements.join(QStringLiteral("\n\n"))
        + joined(prompts::textW10Lines);
}

QString WorldbuildingPrompts::suggestWorldbuildingConnections(const QString& element1, const QString& element2)
{
    return QStringLiteral("Suggest meaningful connections between these worldbuilding elements:\n\n## Element 1:\n")
        + element1 + QStringLiteral("\n\n## Element 2:\n") + element2 + joined(prompts::textW11Lines);
}

} // namespace mirefell::ai
