#pragma once
// The slide of a row that opens under another (the find bar's replace row, an issue's details):
// it grows down while it fades in, and goes back the same way. The row comes and goes at once
// while its owner cannot show a slide (it is hidden) or with reduce motion.

#include "theme/AppTheme.h"

#include <QObject>

#include <functional>

class QGraphicsOpacityEffect;
class QParallelAnimationGroup;
class QWidget;

namespace mirefell {

class RowSlide : public QObject {
public:
    // Slides `row`; whenever a slide ends (or is settled at once), the row is shown as `shown`
    // answers then. `curve` is the slide's pace.
    RowSlide(QWidget& row, std::function<bool()> shown, QObject* parent,
             const AnimationCurve& curve = AppTheme::Animation::standard);

    // Slides the row to shown or hidden: from where a slide cut short left it, else from fully
    // shown or hidden. Without `animate` (or with reduce motion) the row settles at once. A row
    // of wrapped text is first given `openingWidth` when one is given, to know its height.
    void slide(bool show, bool animate, int openingWidth = -1);
    bool isSliding() const;
    // Stops a slide where it is, without settling the row.
    void stop();
    // Ends a slide where it was going: the row at its full height, shown as `shown` answers.
    void settle();

private:
    QWidget& m_row;
    std::function<bool()> m_shown;
    AnimationCurve m_curve;
    // On only while the row slides: text drawn through it is not as crisp.
    QGraphicsOpacityEffect* m_opacity;
    QParallelAnimationGroup* m_group;
};

} // namespace mirefell
