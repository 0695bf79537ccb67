/*
 * Adds a separator and the Home and Library entries to the window's View menu. One local helper
 * builds an entry and the other builds the callback it runs. Choosing an entry posts a navigateTo
 * command on the shared CommandCenter with the destination in its payload, and touches no view
 * directly.
 */
#include "app/NavigationMenu.h"
#include "app/MenuCommands.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace mirefell {

void installNavigationMenu(QMainWindow& window)
{
    QMenu* view = MenuCommands::ensureTopLevelMenu(window, MenuCommands::viewMenuName, QMainWindow::tr("&View"));
    view->addSeparator();
    const auto add = [&window, view](const QString& text, const char* name, const QKeySequence& keys,
                                     std::function<void()> post) {
        QAction* action = view->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, &window, std::move(post));
    };
    const auto navigate = [](NavigationDestination::Kind kind) {
        // The kind is captured by value because the callback runs long after this function and its
        // locals are gone.
        return [kind] {
            CommandCenter::shared().post(QString(CommandNames::navigateTo), QVariant(),
                                         QVariantMap{{QStringLiteral("destination"),
                                                      NavigationDestination::of(kind).toVariant()}});
        };
    };
    add(QMainWindow::tr("Home"), "showHomeAction", QKeySequence(QStringLiteral("Ctrl+Alt+H")),
        navigate(NavigationDestination::Kind::home));
    add(QMainWindow::tr("Library"), "showLibraryAction", QKeySequence(QStringLiteral("Ctrl+Alt+L")),
        navigate(NavigationDestination::Kind::library));
}

} // namespace mirefell
