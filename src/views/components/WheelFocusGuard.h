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
    // Guards every control inside `page`, those created later too, for the page's lifetime.
    static WheelFocusGuard* install(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelFocusGuard(QWidget* page);
    bool guards(QObject* object) const;

    QPointer<QWidget> m_page;
};

} // namespace mirefell
