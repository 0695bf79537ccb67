#include "app/BlockedWindowKeyboard.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace mirefell {

void BlockedWindowKeyboard::install()
{
    static BlockedWindowKeyboard* installed = nullptr;
    if (!installed)
        installed = new BlockedWindowKeyboard(QCoreApplication::instance());
}

BlockedWindowKeyboard::BlockedWindowKeyboard(QObject* parent) : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &BlockedWindowKeyboard::focusWindowChanged);
}

QWidget* BlockedWindowKeyboard::blockingSheet(QWindow* window)
{
    QWidget* sheet = QApplication::activeModalWidget();
    if (!window || !sheet || !sheet->isVisible() || sheet->windowHandle() == window)
        return nullptr;
    QWidget* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            shown = top;
    // A window of the sheet's own (a menu, a dialog it opened) is not blocked by it.
    if (!shown || sheet->isAncestorOf(shown))
        return nullptr;
    // A sheet blocks the windows it belongs to. An application-wide box is left to the desktop.
    if (sheet->windowModality() != Qt::WindowModal)
        return nullptr;
    for (QWidget* owner = sheet->parentWidget(); owner; owner = owner->parentWidget())
        if (owner->window() == shown)
            return sheet;
    return nullptr;
}

void BlockedWindowKeyboard::focusWindowChanged(QWindow* window)
{
    QPointer<QWidget> sheet = blockingSheet(window);
    if (!sheet)
        return;
    // After the desktop's activation has run its course, or it would take the keyboard back.
    QTimer::singleShot(0, sheet, [sheet] {
        if (!sheet || !sheet->isVisible() || QApplication::activeModalWidget() != sheet)
            return;
        sheet->raise();
        sheet->activateWindow();
    });
}

} // namespace mirefell
