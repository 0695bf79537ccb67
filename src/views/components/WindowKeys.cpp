#include "views/components/WindowKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace mirefell::WindowKeys {

void closeOnEscapeOrCtrlW(QWidget* window)
{
    if (!window || window->property("mirefellClosesOnKeys").toBool())
        return;
    window->setProperty("mirefellClosesOnKeys", true);
    // Ctrl+W itself: the desktop's Close key is Ctrl+F4 alone under some platform themes.
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& close : QKeySequence::keyBindings(QKeySequence::Close))
        if (!keys.contains(close))
            keys << close;
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

} // namespace mirefell::WindowKeys
