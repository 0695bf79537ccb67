#pragma once
// On a page that scrolls, the mouse wheel turning the page must not turn the sliders, spin
// boxes and pop-up lists it passes over (a setting changed and saved without the author
// noticing). Under this guard such a control takes the wheel only once the author has clicked
// or tabbed into it; until then the wheel scrolls the page around it.

#include <QObject>
#include <QPointer>

class QWidget;

namespace mirefell {

class WheelFocusGuard : public QObject {
    Q_OBJECT
public:
    // Pop-up lists: like the other controls, or never turned by the wheel at all, focused or
    // not (a menu-style picker changes only through its menu and its keys).
    enum class Menus { takeTheWheelWhenFocused, neverTakeTheWheel };

    // Guards every control inside `page`, those created later too, for the page's lifetime.
    static WheelFocusGuard* install(QWidget* page, Menus menus = Menus::takeTheWheelWhenFocused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WheelFocusGuard(QWidget* page, Menus menus);
    bool guards(QObject* object) const;
    bool takesTheWheel(const QWidget* control) const;

    QPointer<QWidget> m_page;
    Menus m_menus;
};

} // namespace mirefell
