#include "models/ai/AIProposalConversions.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"


namespace mirefell {

std::unique_ptr<TimelineEvent> toTimelineEvent(const TimelineEventProposal& proposal,
                                               const std::optional<QString>& documentId)
{
    auto event = std::make_unique<TimelineEvent>(proposal.title, proposal.eventType, documentId);
    event->eventDescription = proposal.description;
    event->storyDate = proposal.storyDate;
    event->duration = proposal.duration;
    event->isFlashback = proposal.isFlashback;
    event->chapterNumber = proposal.chapterNumber ? std::optional<qint64>(*proposal.chapterNumber) : std::nullopt;
    event->textSnippet = proposal.sourceText;
    event->setCauses(proposal.causes.value_or(QStringList()));
    event->setConsequences(proposal.consequences.value_or(QStringList()));
    return event;
}

std::unique_ptr<EntityProfile> toEntityProfile(const ProfileProposal& proposal,
                                               const std::optional<QString>& documentId)
{
    auto profile = std::make_unique<EntityProfile>(proposal.entityType, proposal.name, documentId);
    if (proposal.aliases && !proposal.aliases->isEmpty())
        profile->setAliases(*proposal.aliases);
    profile->manualDescription = proposal.description;
    if (proposal.status)
        profile->setStatus(*proposal.status);
    if (proposal.entityType == EntityType::character) {
        if (proposal.role)
            profile->setRole(*proposal.role);
        if (proposal.sexGender && !proposal.sexGender->isEmpty())
            profile->sexGender = *proposal.sexGender;
        CharacterPhysical physical;
        physical.appearance = proposal.appearance;
        profile->setPhysical(physical);
        CharacterPersonality personality;
        personality.traits = proposal.traits;
        personality.motivations = proposal.motivations;
        profile->setPersonality(personality);
        CharacterBackground background;
        background.backstory = proposal.background;
        profile->setBackground(background);
    }
    return profile;
}

} // namespace mirefell
