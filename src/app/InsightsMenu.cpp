/*
 * Adds an Insights entry to the window's View menu; choosing it posts a navigation command to the
 * shared command centre instead of calling the window directly.
 */
#include "app/InsightsMenu.h"
#include "app/MenuCommands.h"

#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/library/DocumentManager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace mirefell {

void installInsightsMenu(QMainWindow& window, DocumentManager&, store::ModelContext&)
{
    QMenu* view = MenuCommands::ensureTopLevelMenu(window, MenuCommands::viewMenuName, QMainWindow::tr("&View"));
    QAction* insights = view->addAction(QMainWindow::tr("Insights"));
    // Unlike the label, this name is not translated, so a lookup by it works in every language.
    insights->setObjectName(QStringLiteral("insightsAction"));
    // Insights is one of the main window's destinations.
    QObject::connect(insights, &QAction::triggered, &window, [] {
        // The destination travels in the map under "destination"; the plain value before it stays
        // empty.
        CommandCenter::shared().post(QString(CommandNames::navigateTo), QVariant(),
                                     QVariantMap{{QStringLiteral("destination"),
                                                  NavigationDestination::of(NavigationDestination::Kind::insights).toVariant()}});
    });
}

} // namespace mirefell
