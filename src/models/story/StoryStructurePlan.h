#pragma once

#include "models/story/StoryStructureCard.h"
#include "models/story/StoryStructureTemplate.h"
#include "platform/store/Record.h"

#include <map>

namespace mirefell {

// The author's worked copy of a structure template for one document: answers keyed by field id,
// or story cards, and a snapshot of the template as it was when the plan was made (so later
// changes to the built-in templates never change a plan). The document is named by id only.
// Every read decodes the stored JSON afresh, so a read always shows what the field holds.
class StoryStructurePlan final : public store::Record {
    MIREFELL_RECORD(StoryStructurePlan)
public:
    StoryStructurePlan() = default;
    StoryStructurePlan(const QString& documentId, const StoryStructureTemplate& storyTemplate, bool isActive = false);

    store::Field<QString> documentId{this, "documentId"};
    store::Field<QString> templateID{this, "templateID"};
    store::Field<QString> templateVersion{this, "templateVersion"};
    store::Field<QString> templateName{this, "templateName"};
    store::Field<std::optional<QString>> customTitle{this, "customTitle"};
    store::Field<QByteArray> templateSnapshotData{this, "templateSnapshotData"};
    store::Field<QByteArray> answersData{this, "answersData"};
    store::Field<QByteArray> cardsData{this, "cardsData"};
    store::Field<bool> isActive{this, "isActive", false};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    // Empty or unreadable data reads as no answers.
    std::map<QString, QString> answers() const;
    // By sort order, ties in stored order; empty or unreadable data reads as no cards.
    std::vector<StoryStructureCard> cards() const;
    // The trimmed custom title when it is not blank, else the template name as stored.
    QString displayTitle() const;
    // The snapshot when it decodes; otherwise the built-in template with `templateID`, if any.
    std::optional<StoryStructureTemplate> templateDefinition() const;

    QString answer(const QString& fieldId) const;
    // Stores the answer exactly as given (blank included) and stamps the plan.
    void setAnswer(const QString& answer, const QString& fieldId);
    // Stores the cards in the given order, renumbered 0, 1, 2, …; their own sort orders are ignored.
    void replaceCards(const std::vector<StoryStructureCard>& cards);
    // A blank title, or the template's name, clears the custom title. Always stamps the plan.
    void renameTo(const QString& title);

    // For a card template passed in: the first card's trimmed title, else its trimmed detail
    // (possibly empty); none without cards. Otherwise the first non-blank trimmed answer, in
    // field order, of the given template or, when none is given, of templateDefinition().
    std::optional<QString> preview(const std::optional<StoryStructureTemplate>& storyTemplate) const;
    // 0 to 1: for a card template 1 when there is a card; otherwise answered fields / fields.
    double completionFraction(const StoryStructureTemplate& storyTemplate) const;
};

} // namespace mirefell
