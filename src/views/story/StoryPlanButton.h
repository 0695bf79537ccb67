#pragma once
// The clickable body of a story-structure card or row (a template of the picker, a plan of the
// section): the whole box is one button, as large as its layout asks, taking the keyboard focus;
// how it looks is its subclass's.

#include <QAbstractButton>

namespace mirefell {

class StoryPlanButton : public QAbstractButton {
public:
    explicit StoryPlanButton(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace mirefell
