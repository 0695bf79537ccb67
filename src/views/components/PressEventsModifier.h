#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace mirefell {

// Reports presses of a widget without taking them: `onPress` on the first contact and again on
// every pointer movement while held, `onRelease` once when let go. The widget's own handling
// (a button's click) goes on as before.
class PressEventsModifier : public QObject {
    Q_OBJECT
public:
    PressEventsModifier(QWidget* target, std::function<void()> onPress, std::function<void()> onRelease);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onPress;
    std::function<void()> m_onRelease;
    bool m_pressed = false;
};

// Installs a PressEventsModifier on `target` (owned by it).
PressEventsModifier* pressEvents(QWidget* target, std::function<void()> onPress, std::function<void()> onRelease);

} // namespace mirefell
