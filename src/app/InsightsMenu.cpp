#include "app/InsightsMenu.h"

#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/library/DocumentManager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace mirefell {

void installInsightsMenu(QMainWindow& window, DocumentManager&, store::ModelContext&)
{
    QMenu* view = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->text().remove(u'&') == QMainWindow::tr("View"))
            view = a->menu();
    if (!view)
        view = window.menuBar()->addMenu(QMainWindow::tr("&View"));
    QAction* insights = view->addAction(QMainWindow::tr("Insights"));
    insights->setObjectName(QStringLiteral("insightsAction"));
    // Insights is one of the main window's destinations.
    QObject::connect(insights, &QAction::triggered, &window, [] {
        CommandCenter::shared().post(QString(CommandNames::navigateTo), QVariant(),
                                     QVariantMap{{QStringLiteral("destination"),
                                                  NavigationDestination::of(NavigationDestination::Kind::insights).toVariant()}});
    });
}

} // namespace mirefell
