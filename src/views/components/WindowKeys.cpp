#include "views/components/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace mirefell::WindowKeys {

namespace {

// An Escape that closes an open pop-up list is spent on the list. Qt's list closes itself while
// the key is still being matched against shortcuts, so the window's own Escape would fire
// next and close the window as well: the key is marked here, before the list sees it.
class PopupEscapeWatch : public QObject {
public:
    static PopupEscapeWatch& shared()
    {
        static auto* watch = [] {
            auto* w = new PopupEscapeWatch(qApp);
            qApp->installEventFilter(w);
            return w;
        }();
        return *watch;
    }
    bool spentOnPopup() const { return m_spent; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && !m_spent && QApplication::activePopupWidget()
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_spent = true;
            // Cleared once this key press has been handled.
            QTimer::singleShot(0, this, [this] { m_spent = false; });
        }
        return false;
    }

private:
    using QObject::QObject;
    bool m_spent = false;
};

void closeOnKeys(QWidget* window, bool escape)
{
    if (!window || window->property("mirefellClosesOnKeys").toBool())
        return;
    window->setProperty("mirefellClosesOnKeys", true);
    // Ctrl+W itself: the desktop's Close key is Ctrl+F4 alone under some platform themes.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
    if (escape)
        keys << QKeySequence(Qt::Key_Escape);
    for (const QKeySequence& close : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(close))
            keys << close;
    if (escape)
        PopupEscapeWatch::shared();
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        const bool isEscape = key == QKeySequence(Qt::Key_Escape);
        QObject::connect(shortcut, &QShortcut::activated, window, [window, isEscape] {
            if (isEscape && PopupEscapeWatch::shared().spentOnPopup())
                return;
            window->close();
        });
    }
}

} // namespace

void closeOnEscapeOrCtrlW(QWidget* window)
{
    closeOnKeys(window, true);
}

void closeOnCtrlW(QWidget* window)
{
    closeOnKeys(window, false);
}

} // namespace mirefell::WindowKeys
