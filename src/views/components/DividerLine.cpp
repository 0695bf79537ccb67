#include "views/components/DividerLine.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace mirefell {

DividerLine::DividerLine(Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    setFrameShadow(QFrame::Plain);
}

void DividerLine::paintEvent(QPaintEvent*)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // A plain line is drawn in the window-text colour: give it the mid colour instead.
    option.palette.setColor(QPalette::WindowText, palette().color(QPalette::Mid));
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, this);
}

} // namespace mirefell
