/*
 * Builds a checkable "Filter" button and ties toggled to setChosen, so the plate follows clicks
 * and calls to setChecked alike.
 */
#include "views/worldbuilding/graph/GraphFilterButton.h"

namespace mirefell {

GraphFilterButton::GraphFilterButton(QWidget* parent)
    : PlateFaceButton(QStringLiteral("line.3.horizontal.decrease.circle"), ThemeColor::named(u"pink"), parent)
{
    setText(tr("Filter"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::toggled, this, &PlateFaceButton::setChosen);
}

} // namespace mirefell
