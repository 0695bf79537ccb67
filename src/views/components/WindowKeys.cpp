#include "views/components/WindowKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace mirefell::WindowKeys {

namespace {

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
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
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
