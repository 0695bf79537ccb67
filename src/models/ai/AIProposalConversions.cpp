#include "models/ai/AIProposalConversions.h"

#include "models/story/EntityProfile.h"

namespace mirefell {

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
