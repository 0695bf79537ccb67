#include "models/ai/AIProposalConversions.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"

#include <QCoreApplication>

namespace mirefell {

namespace {

QString conversionText(const char* text)
{
    return QCoreApplication::translate("AIProposalConversions", text);
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

bool hasItems(const std::optional<QStringList>& items)
{
    return items && !items->isEmpty();
}

// A detail value as the author reads it: texts as written, lists joined, maps as "key: value".
QString readableDetail(const AnyCodable& detail)
{
    return std::visit(
        [&](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                return v;
            } else if constexpr (std::is_same_v<V, AnyCodable::List>) {
                QStringList items;
                for (const auto& item : v)
                    items << readableDetail(item);
                return items.join(QStringLiteral(", "));
            } else if constexpr (std::is_same_v<V, AnyCodable::Map>) {
                QStringList items;
                for (const auto& [key, item] : v)
                    items << key + QStringLiteral(": ") + readableDetail(item);
                return items.join(QStringLiteral("; "));
            } else {
                return detail.description();
            }
        },
        detail.value());
}

} // namespace

std::optional<QString> worldbuildingNotes(const WorldbuildingProposal& proposal)
{
    QStringList lines;
    if (proposal.data) {
        for (const auto& [key, detail] : *proposal.data) {
            const QString value = readableDetail(detail);
            if (!key.trimmed().isEmpty() && !value.trimmed().isEmpty())
                lines << key + QStringLiteral(": ") + value;
        }
    }
    if (hasItems(proposal.connections))
        lines << conversionText(QT_TRANSLATE_NOOP("AIProposalConversions", "Connections: %1"))
                     .arg(proposal.connections->join(QStringLiteral(", ")));
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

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

std::vector<TrackedAttribute> proposalAttributes(const ProfileProposal& proposal)
{
    std::vector<TrackedAttribute> attributes;
    const auto add = [&](const char* key, const char* label, const QString& value) {
        TrackedAttribute attribute;
        attribute.key = QString::fromLatin1(key);
        attribute.displayName = conversionText(label);
        attribute.value = value;
        attribute.confidence = proposal.confidence.value_or(proposalAttributeConfidence);
        attribute.sourceText = proposal.sourceText;
        attributes.push_back(std::move(attribute));
    };
    const QString listSeparator = QStringLiteral(", ");
    // A character keeps these in its sections; any other kind of entity has no section for them.
    if (proposal.entityType != EntityType::character) {
        if (hasText(proposal.appearance))
            add("appearance", QT_TRANSLATE_NOOP("AIProposalConversions", "Appearance"), *proposal.appearance);
        if (hasText(proposal.background))
            add("background", QT_TRANSLATE_NOOP("AIProposalConversions", "Background"), *proposal.background);
        if (hasItems(proposal.traits))
            add("traits", QT_TRANSLATE_NOOP("AIProposalConversions", "Traits"), proposal.traits->join(listSeparator));
        if (hasItems(proposal.motivations))
            add("motivations", QT_TRANSLATE_NOOP("AIProposalConversions", "Motivations"),
                proposal.motivations->join(listSeparator));
    }
    if (hasText(proposal.personality))
        add("personality", QT_TRANSLATE_NOOP("AIProposalConversions", "Personality"), *proposal.personality);
    if (hasText(proposal.locationType))
        add("location_type", QT_TRANSLATE_NOOP("AIProposalConversions", "Location Type"), *proposal.locationType);
    if (hasText(proposal.significance))
        add("significance", QT_TRANSLATE_NOOP("AIProposalConversions", "Significance"), *proposal.significance);
    return attributes;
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
