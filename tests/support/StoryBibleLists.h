#pragma once

// The Characters window as the author opens it from the main window's Window menu, and the
// names its list shows under one choice of its "Show" picker (this book, the series bible...).

#include "app/MainWindow.h"
#include "app/ToolWindowHost.h"
#include "services/story/SeriesScopeSupport.h"
#include "views/story/ProfilesView.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTest>

namespace mirefell::test {

inline ProfilesView* openCharactersWindow(MainWindow& window)
{
    auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("windowMenu"));
    if (!menu)
        return nullptr;
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->text().remove(u'&') == QStringLiteral("Open Characters Window")) {
            action->trigger();
            QApplication::processEvents();
            for (QWidget* open : ToolWindowHost::shared().openWindows())
                if (auto* view = qobject_cast<ProfilesView*>(open))
                    return view;
        }
    return nullptr;
}

// Picks `filter` in the view's "Show" picker with the arrow keys and returns the names listed.
inline QStringList profilesShown(ProfilesView& view, story::SeriesContentFilter filter)
{
    QComboBox* picker = view.scopePicker();
    if (!picker->isVisible())
        return {QStringLiteral("<no scope picker: the window has no series>")};
    const int wanted = picker->findData(int(filter));
    if (wanted < 0)
        return {QStringLiteral("<no such choice>")};
    picker->setFocus();
    while (picker->currentIndex() != wanted) {
        const int before = picker->currentIndex();
        QTest::keyClick(picker, picker->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        if (picker->currentIndex() == before)
            return {QStringLiteral("<picker did not move>")};
    }
    QApplication::processEvents();
    QStringList names;
    QAbstractItemModel* rows = view.list()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, 0).data().toString();
    return names;
}

} // namespace mirefell::test
