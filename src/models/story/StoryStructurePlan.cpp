/*
 * Reads and edits a plan whose answers, cards and template snapshot live as JSON bytes in the
 * record's own fields. Reads decode the bytes on every call; edits build the complete new map or
 * list, encode it and replace the stored bytes, then stamp updatedAt. Preview and completion are
 * worked out from those same reads: card templates go through cards(), while other templates
 * supply the field ids that answer() looks up.
 */
#include "models/story/StoryStructurePlan.h"

#include "models/story/StoryStructureTemplateCatalog.h"

#include <algorithm>

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(StoryStructurePlan)

namespace {
// Plans keep their JSON in plain (non-optional) byte fields, where empty bytes mean "nothing".
template <class V>
std::optional<V> decodedBytes(const QByteArray& bytes)
{
    return store::decoded<V>(std::optional<QByteArray>(bytes));
}
} // namespace

StoryStructurePlan::StoryStructurePlan(const QString& documentId, const StoryStructureTemplate& storyTemplate,
                                       bool isActive)
{
    id = Uuid::make();
    // The parameters documentId and isActive hide the fields of the same name, so both assignments
    // need this-> to reach the record.
    this->documentId = documentId;
    templateID = storyTemplate.id;
    templateVersion = storyTemplate.version;
    templateName = storyTemplate.name;
    // Should the template ever fail to encode, the plan reads it from the catalog by its id.
    templateSnapshotData = store::encoded(storyTemplate).value_or(QByteArray());
    // Only this plan's flag is set. Clearing the flag on the document's other plans is the work of
    // StoryStructurePlanService::activate.
    this->isActive = isActive;
    // The clock is read twice, so a new plan's two stamps can differ slightly; do not test them
    // for equality to detect an unedited plan.
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

std::map<QString, QString> StoryStructurePlan::answers() const
{
    return decodedBytes<std::map<QString, QString>>(answersData()).value_or(std::map<QString, QString>{});
}

std::vector<StoryStructureCard> StoryStructurePlan::cards() const
{
    auto list = decodedBytes<std::vector<StoryStructureCard>>(cardsData()).value_or(std::vector<StoryStructureCard>{});
    // Equal sort orders are legal, hence the stable sort: cards A, B, C with orders 1, 0, 1 come
    // back as B, A, C.
    std::stable_sort(list.begin(), list.end(),
                     [](const StoryStructureCard& a, const StoryStructureCard& b) { return a.sortOrder < b.sortOrder; });
    return list;
}

QString StoryStructurePlan::displayTitle() const
{
    // renameTo never stores a blank title, but customTitle is a public field that can be set
    // directly, so blankness is checked again on reading.
    if (customTitle()) {
        const QString trimmed = customTitle()->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return templateName();
}

std::optional<StoryStructureTemplate> StoryStructurePlan::templateDefinition() const
{
    if (auto snapshot = decodedBytes<StoryStructureTemplate>(templateSnapshotData()))
        return snapshot;
    return StoryStructureTemplateCatalog::templateWithId(templateID());
}

// Scans the map instead of using find(), whose key comparison works on code units and would miss
// an equivalent spelling. An empty result can mean no entry, unreadable data or an answer stored
// as empty.
QString StoryStructurePlan::answer(const QString& fieldId) const
{
    const auto map = decodedBytes<std::map<QString, QString>>(answersData());
    if (!map)
        return {};
    // Field ids are texts: one spelt with other code points for the same letters is the same id.
    for (const auto& [id, text] : *map)
        if (json::canonicallyEqualText(id, fieldId))
            return text;
    return {};
}

void StoryStructurePlan::setAnswer(const QString& answer, const QString& fieldId)
{
    // Unreadable stored bytes give an empty map here, so the write below then replaces them with a
    // map holding just this answer.
    auto map = answers();
    map[fieldId] = answer;
    // A map of texts always encodes; keep the stored answers should that ever not hold.
    if (auto bytes = store::encoded(map))
        answersData = *bytes;
    updatedAt = QDateTime::currentDateTimeUtc();
}

void StoryStructurePlan::replaceCards(const std::vector<StoryStructureCard>& cards)
{
    // Renumbering works on a copy, so the caller's cards keep their own orders. Cards passed with
    // orders 7, 3, 9 are stored in that sequence as 0, 1, 2, and cards() returns them in the same
    // sequence.
    std::vector<StoryStructureCard> renumbered;
    renumbered.reserve(cards.size());
    qint64 position = 0;
    for (const auto& card : cards)
        renumbered.push_back({card.id, card.title, card.detail, position++});
    if (auto bytes = store::encoded(renumbered))
        cardsData = *bytes;
    updatedAt = QDateTime::currentDateTimeUtc();
}

// With the template name "Three Act", the title " Three Act " trims to an equal text, so the
// custom title is cleared and displayTitle() falls back to templateName.
void StoryStructurePlan::renameTo(const QString& title)
{
    const QString trimmed = title.trimmed();
    // Equal as the author reads them: canonically equivalent texts count as the same name.
    const bool isTemplateName = trimmed.normalized(QString::NormalizationForm_C)
        == templateName().normalized(QString::NormalizationForm_C);
    if (trimmed.isEmpty() || isTemplateName)
        customTitle = std::nullopt;
    else
        customTitle = trimmed;
    updatedAt = QDateTime::currentDateTimeUtc();
}

std::optional<QString> StoryStructurePlan::preview(const std::optional<StoryStructureTemplate>& storyTemplate) const
{
    // The card path depends on the template passed in, not on the plan's own. Called with none, a
    // plan made from the index card template goes on to the field loop, finds no fields and gives
    // no preview.
    if (storyTemplate && storyTemplate->supportsCards) {
        const auto list = cards();
        if (list.empty())
            return std::nullopt;
        const QString title = list.front().title.trimmed();
        return title.isEmpty() ? list.front().detail.trimmed() : title;
    }
    const auto definition = storyTemplate ? storyTemplate : templateDefinition();
    if (!definition)
        return std::nullopt;
    for (const auto& section : definition->sections) {
        for (const auto& field : section.fields) {
            // The order comes from the template, not from the map, which is sorted by id. Each
            // call decodes the answers again.
            const QString text = answer(field.id).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return std::nullopt;
}

double StoryStructurePlan::completionFraction(const StoryStructureTemplate& storyTemplate) const
{
    if (storyTemplate.supportsCards)
        return cards().empty() ? 0.0 : 1.0;
    // This guard also prevents a division of zero by zero. Whitespace-only answers do not count:
    // with eight fields, two real answers and one of spaces, the result is 2 / 8 = 0.25.
    const auto fields = storyTemplate.allFields();
    if (fields.empty())
        return 0.0;
    qint64 answered = 0;
    for (const auto& field : fields)
        if (!answer(field.id).trimmed().isEmpty())
            ++answered;
    return double(answered) / double(fields.size());
}

} // namespace mirefell
