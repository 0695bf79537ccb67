#pragma once
// The rounded box of the story-structure screens, filled without an edge: the planner's story
// cards, the section's plan rows and its empty note.

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

class StoryPlanBox : public QWidget {
public:
    explicit StoryPlanBox(ThemeColor background, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_background;
};

} // namespace mirefell
