#pragma once

// The context menu of a list row as a right click opens it, and the two ways tests use it: the
// entries it offers, and choosing one of them with the keyboard.

#include "support/Waiting.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QStringList>
#include <QTest>

namespace mirefell::test {

// Right-clicks the row named `rowName` and returns the menu that opened, or none.
inline QMenu* openRowMenu(QListView* list, const QString& rowName)
{
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (index.data().toString() != rowName)
            continue;
        list->scrollTo(index);
        // What a right click on the row delivers.
        const QPoint at = list->visualRect(index).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &click);
        QMenu* menu = nullptr;
        if (!pumpUntil([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                        menu = m;
                return menu != nullptr;
            }, 2000))
            return nullptr;
        return menu;
    }
    return nullptr;
}

// The texts of the row menu's entries, dividers left out.
inline QStringList rowMenuEntries(QListView* list, const QString& rowName)
{
    QStringList entries;
    QMenu* menu = openRowMenu(list, rowName);
    if (!menu)
        return entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            entries << action->text();
    menu->close();
    QApplication::processEvents();
    return entries;
}

// Chooses the entry titled `entry` (its mnemonic marks ignored) with the keyboard.
inline bool pickFromRowMenu(QListView* list, const QString& rowName, const QString& entry)
{
    QMenu* menu = openRowMenu(list, rowName);
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->text().remove(u'&') == entry) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            QApplication::processEvents();
            return true;
        }
    menu->close();
    return false;
}

} // namespace mirefell::test
