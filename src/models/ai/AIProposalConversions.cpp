#include "models/ai/AIProposalConversions.h"

#include "models/ai/AIProposal.h"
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

} // namespace mirefell
