/*
 * Watches a widget's mouse events through an event filter and turns them into callbacks. One flag
 * links the events: a press sets it, a move needs it and a release clears it.
 */
#include "views/components/PressEventsModifier.h"

#include <QEvent>
#include <QWidget>

namespace mirefell {

PressEventsModifier::PressEventsModifier(QWidget* target, std::function<void()> onPress,
                                         std::function<void()> onRelease)
    : QObject(target)
    , m_onPress(std::move(onPress))
    , m_onRelease(std::move(onRelease))
{
    if (target)
        target->installEventFilter(this);
}

bool PressEventsModifier::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a double click, so it must count as a press
    // too.
    case QEvent::MouseButtonDblClick:
        m_pressed = true;
        if (m_onPress)
            m_onPress();
        break;
    case QEvent::MouseMove:
        // With mouse tracking on, moves also arrive while no button is held; the flag keeps those
        // out.
        if (m_pressed && m_onPress)
            m_onPress();
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressed) {
            m_pressed = false;
            if (m_onRelease)
                m_onRelease();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

PressEventsModifier* pressEvents(QWidget* target, std::function<void()> onPress, std::function<void()> onRelease)
{
    return new PressEventsModifier(target, std::move(onPress), std::move(onRelease));
}

} // namespace mirefell
