/*
 * Builds the planning templates that ship with the program and serves them as one shared list or
 * singly by id. The first call to templates() runs builtInTemplates() and keeps the result;
 * templateWithId() searches that list and returns a copy. A new plan stores an encoded snapshot of
 * its template, and comes back to the lookup here when that snapshot does not decode. Wording
 * edited here therefore reaches new plans, while a plan with a readable snapshot keeps the wording
 * it was made with.
 */
#include "models/story/StoryStructureTemplateCatalog.h"

namespace mirefell {

namespace {

// Ids of templates, sections and fields are stored in plans (answers are keyed by field id):
// never change one.
const QString storyStructureArticle = QStringLiteral("https://en.wikipedia.org/wiki/Dramatic_structure");
// These strings are initialised at program start, so code in another source file's static
// initialisers must not be the first to call templates(): the addresses might not be constructed
// yet.
const QString novelPlanningArticle = QStringLiteral("https://en.wikipedia.org/wiki/Outline_(list)");
// learningURL() offers an address only if it begins with lower-case "https:", so keep that form
// when changing one.
const QString snowflakeArticle = QStringLiteral("https://www.advancedfictionwriting.com/articles/snowflake-method/");

using Field = StoryStructureTemplateField;
using Section = StoryStructureTemplateSection;

// Lets the table below use plain literals, which are decoded as UTF-8. Section and field texts do
// not pass through here; they become QStrings directly in the nested braces.
StoryStructureTemplate make(const char* id, const char* name, const char* summary, const char* symbol,
                            const char* resourceLabel, const QString& resourceURL, bool supportsCards,
                            std::vector<Section> sections)
{
    // Values are matched to members by position, so they must follow the declaration order in
    // StoryStructureTemplate. Most members are QStrings, and two swapped ones would still compile.
    // The version is the same for every template and is copied into each new plan's
    // templateVersion.
    return StoryStructureTemplate{QString::fromUtf8(id), QStringLiteral("1.0.0"), QString::fromUtf8(name),
                                  QString::fromUtf8(summary), QString::fromUtf8(symbol),
                                  QString::fromUtf8(resourceLabel), resourceURL, supportsCards, std::move(sections)};
}

// Nothing here checks that field ids are unique within a template, yet plans rely on it: answers
// sit in one map with no section in the key, so two fields sharing an id would show and overwrite
// the same answer. Section and field order matters too, since allFields() and the plan preview
// follow it.
std::vector<StoryStructureTemplate> builtInTemplates()
{
    std::vector<StoryStructureTemplate> list;
    // Five fields in two sections. If just "middle" and "ending" are answered, the preview shows
    // the "middle" text, as it comes first, and completion is 2 / 5 = 0.4.
    list.push_back(make(
        "simple-story-v1", "Simple Story", "Find a clear beginning, pressure point, and ending before adding detail.",
        "text.line.first.and.arrowtriangle.forward", "Read about story structure", storyStructureArticle, false,
        {
            {"foundation", "Foundation", "Name the change your story will make.",
             {
                 {"premise", "Core premise", "Who is changed by what problem?"},
                 {"stakes", "What is at stake?", "What becomes harder or is lost if this fails?"},
             }},
            {"movement", "Beginning, Middle, End", "Describe the movement rather than every scene.",
             {
                 {"beginning", "Beginning", "What is true before the pressure arrives?"},
                 {"middle", "Middle", "What choices make the problem more difficult?"},
                 {"ending", "Ending", "What resolves, changes, or remains unresolved?"},
             }},
        }));
    // Eight fields across three acts, so each non-blank answer adds 1 / 8 = 0.125 to the
    // completion.
    list.push_back(make(
        "three-act-v1", "Three Act", "A flexible setup, confrontation, and resolution map for a complete draft.",
        "3.circle.fill", "Learn about the three-act structure", storyStructureArticle, false,
        {
            {"act-one", "Act I: Setup", "Establish the normal world and the decision that changes it.",
             {
                 {"status-quo", "Opening situation", "What does normal look like for the protagonist?"},
                 {"inciting-event", "Disrupting event", "What makes the old approach impossible?"},
                 {"first-turn", "First commitment", "What choice carries the story into its central conflict?"},
             }},
            {"act-two", "Act II: Confrontation", "Increase pressure and force a different understanding.",
             {
                 {"rising-pressure", "Escalating pressure", "What makes success more costly or uncertain?"},
                 {"midpoint", "Midpoint shift", "What reframes the goal, threat, or relationship?"},
                 {"second-turn", "Crisis choice", "What must change before the ending can be earned?"},
             }},
            {"act-three", "Act III: Resolution", "Bring the decisive choice and its consequence into focus.",
             {
                 {"climax", "Decisive action", "What choice proves who the protagonist has become?"},
                 {"aftermath", "Aftermath", "What is different when the central pressure ends?"},
             }},
        }));
    // The true flag sends preview and completion to the plan's cards. The single section has a
    // title and guidance but no fields, so with the flag off completion would stay at 0 whatever
    // cards existed. With it on, completion is 0 without cards and 1 from the first card onwards.
    list.push_back(make("index-cards-v1", "Index Cards",
                        "Arrange story moments as movable cards before committing to chapters.",
                        "rectangle.on.rectangle.angled", "Learn about outlining a novel", novelPlanningArticle, true,
                        {
                            {"cards", "Story Cards",
                             "Add a card for a scene, turning point, reveal, or question. Reorder them until the "
                             "cause-and-effect chain feels right.",
                             {}},
                        }));
    // Sections run from the smallest statement of the story to the list of scenes, so the preview
    // favours the one-sentence story as soon as it is filled in.
    list.push_back(make(
        "snowflake-style-v1", "Snowflake-style Planning",
        "Expand from a small premise into a more useful draft map in deliberate passes.", "snowflake",
        "Explore the Snowflake Method", snowflakeArticle, false,
        {
            {"seed", "Start Small", "Make the project legible before making it elaborate.",
             {
                 {"one-sentence", "One-sentence story", "Summarize the main conflict and change in one sentence."},
                 {"one-paragraph", "One-paragraph expansion",
                  "Expand the setup, escalation, and ending in a short paragraph."},
             }},
            {"people", "Character Pressure", "Let the people in the story complicate the plan.",
             {
                 {"protagonist-arc", "Protagonist change", "What do they want, need, and risk?"},
                 {"opposition", "Opposition", "Who or what makes that change difficult?"},
             }},
            {"scenes", "Scene Map", "Identify the scenes that must exist before drafting.",
             {
                 {"scene-list", "Essential scenes", "List the scenes or turning points that carry the plan forward."},
             }},
        }));
    // All five anchors share one section and are listed in story order; three answered give 3 / 5
    // = 0.6.
    list.push_back(make(
        "tentpole-v1", "Tentpole",
        "Anchor a draft on a handful of load-bearing moments while leaving room to discover the rest.", "tent.fill",
        "Read about planning a novel", novelPlanningArticle, false,
        {
            {"anchors", "Story Anchors", "Name the moments that hold the story up.",
             {
                 {"opening-image", "Opening promise", "What experience does the opening invite the reader into?"},
                 {"first-anchor", "First major turn", "What commits the story to its central pressure?"},
                 {"middle-anchor", "Middle reversal", "What changes the meaning or cost of the goal?"},
                 {"late-anchor", "Late crisis", "What seems impossible just before the ending?"},
                 {"final-anchor", "Final payoff", "What moment answers the promise of the opening?"},
             }},
        }));
    // The prompts lean on their neighbours: "that ordinary state" points back to the starting
    // state, and "because of it" to the disruption. Reordering or removing a field can leave a
    // prompt without its referent.
    list.push_back(make(
        "story-spine-v1", "Story Spine",
        "Trace one continuous chain from a stable situation through consequence to a changed ending.",
        "point.3.connected.trianglepath.dotted", "Read about story structure", storyStructureArticle, false,
        {
            {"spine", "Cause and Consequence", "Keep each answer connected to the one before it.",
             {
                 {"starting-state", "Starting state", "What is ordinary before the story begins?"},
                 {"disruption", "Disruption", "What interrupts that ordinary state?"},
                 {"response", "First response", "What does the protagonist do because of it?"},
                 {"complications", "Complications", "How do those actions create further pressure?"},
                 {"choice", "Defining choice", "What choice cannot be avoided any longer?"},
                 {"change", "Changed ending", "What is true at the end that was not true at the start?"},
             }},
        }));
    return list;
}

} // namespace

const std::vector<StoryStructureTemplate>& StoryStructureTemplateCatalog::templates()
{
    // The list is never rebuilt or changed, so references to its entries stay valid across calls,
    // until static objects are destroyed at exit.
    static const std::vector<StoryStructureTemplate> list = builtInTemplates();
    return list;
}

// Plain equality is used here, unlike the canonical comparison for answer ids in
// StoryStructurePlan. The caller gets its own copy, so changing it leaves the shared list alone.
// An unknown or empty id gives none, which templateDefinition() passes on.
std::optional<StoryStructureTemplate> StoryStructureTemplateCatalog::templateWithId(const QString& id)
{
    for (const auto& t : templates())
        if (t.id == id)
            return t;
    return std::nullopt;
}

} // namespace mirefell
