/*
 * Filters the whole application's events to keep the wheel from unfocused controls inside one
 * page. Installing it strips wheel focus from the controls already there, and the Polish event
 * does the same for later ones. A wheel event that a control may not take is sent on to the
 * nearest enclosing scroll area.
 */
#include "views/components/WheelFocusGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace mirefell {

namespace {

bool isWheelControl(const QObject* object)
{
    // A scroll bar is how the page scrolls; it keeps the wheel.
    if (qobject_cast<const QScrollBar*>(object))
        return false;
    // QScrollBar is itself a QAbstractSlider, so the test above has to come first.
    return qobject_cast<const QAbstractSlider*>(object) || qobject_cast<const QAbstractSpinBox*>(object)
        || qobject_cast<const QComboBox*>(object);
}

// Without wheel focus the wheel no longer gives the control the focus on its way past.
void dropWheelFocus(QWidget* control)
{
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

WheelFocusGuard* WheelFocusGuard::install(QWidget* page, Menus menus)
{
    auto* guard = new WheelFocusGuard(page, menus);
    for (QWidget* child : page->findChildren<QWidget*>())
        if (isWheelControl(child))
            dropWheelFocus(child);
    // The guard is a child of the page, so it is deleted with the page, and Qt then drops the
    // filter.
    qApp->installEventFilter(guard);
    return guard;
}

WheelFocusGuard::WheelFocusGuard(QWidget* page, Menus menus) : QObject(page), m_page(page), m_menus(menus) {}

bool WheelFocusGuard::takesTheWheel(const QWidget* control) const
{
    if (!control->hasFocus())
        return false;
    const auto* menu = qobject_cast<const QComboBox*>(control);
    // An editable combo box that has the focus keeps the wheel even under neverTakeTheWheel.
    return !(menu && !menu->isEditable() && m_menus == Menus::neverTakeTheWheel);
}

bool WheelFocusGuard::guards(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && m_page && isWheelControl(widget) && m_page->isAncestorOf(widget);
}

bool WheelFocusGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Polish comes once the control is fully constructed, when the casts can tell its class;
    // returning false lets the control still receive it.
    if (event->type() == QEvent::Polish && guards(watched)) {
        dropWheelFocus(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::Wheel || !guards(watched))
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (takesTheWheel(control))
        return false;
    // The page around the control scrolls instead.
    for (QWidget* w = control->parentWidget(); w && w != m_page->parentWidget(); w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            return true;
        }
    // With no scroll area up to the page, the event is left ignored so that Qt can offer it to the
    // parent widgets.
    event->ignore();
    return true;
}

} // namespace mirefell
