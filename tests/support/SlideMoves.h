#pragma once
// Holding a panel's move part way, so what is drawn then can be read on a machine of any pace
// (a loaded machine may run a whole 0.25 s move between two looks).

#include "views/editor/SidePanelSlide.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>

namespace mirefell::test {

// Pauses the slide's running move half-way and lets the layout follow it; resume() the answer to
// let it finish. Null when no move runs.
inline QAbstractAnimation* holdHalfWay(SidePanelSlide* slide)
{
    auto* move = slide->findChild<QAbstractAnimation*>();
    if (!move || move->state() != QAbstractAnimation::Running)
        return nullptr;
    move->pause();
    move->setCurrentTime(move->duration() / 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    return move;
}

} // namespace mirefell::test
