#pragma once

#include "views/components/SelectableCardButton.h"
#include "views/components/StoryBibleCardContent.h"

#include "theme/ThemeColor.h"

namespace mirefell {

class ThemeLabel;

// One timeline event as a row of a vertical timeline: a rail (connectors above and below a dot
// with the event's symbol) beside a details card. Everything is coloured by the event colour,
// the colour named by the event type. Emits clicked() when tapped.
class EnhancedTimelineNode : public SelectableCardButton {
    Q_OBJECT
public:
    EnhancedTimelineNode(const TimelineEventContent& event, bool isFirst, bool isLast, bool isSelected,
                         QWidget* parent = nullptr);

    const TimelineEventContent& event() const { return m_event; }
    ThemeColor eventColor() const;
    QWidget* rail() const { return m_rail; }
    QWidget* detailsCard() const { return m_card; }
    // The texts of the metadata labels, in order (date, "Location", participant count).
    QStringList metadataTexts() const { return m_metadata; }
    ThemeLabel* descriptionLabel() const { return m_description; }

private:
    TimelineEventContent m_event;
    QWidget* m_rail;
    QWidget* m_card;
    ThemeLabel* m_description = nullptr;
    QStringList m_metadata;
};

} // namespace mirefell
