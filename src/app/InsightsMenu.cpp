#include "app/InsightsMenu.h"

#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/library/DocumentManager.h"
#include "views/insights/InsightsView.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

MIREFELL_LOG(lcInsights, "Insights")

namespace mirefell {

namespace {

QCoro::Task<void> openFromInsights(QPointer<QMainWindow> window, DocumentManager* library, QString documentId,
                                   std::optional<QString> preferredTitle, std::optional<InsightsDraftFocusAction> focus)
{
    qCInfo(lcInsights).noquote() << QStringLiteral("insights-open request id=%1 preferredTitle=%2 hasFocus=%3")
                                        .arg(documentId, preferredTitle.value_or(QString()))
                                        .arg(focus.has_value() ? 1 : 0);
    QElapsedTimer timer;
    timer.start();
    // Leaving the open draft (its pending content flushed, saves finished) comes first.
    const bool opened = co_await library->openWorkspaceDocument(documentId, preferredTitle);
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    if (!opened) {
        qCInfo(lcInsights).noquote()
            << QStringLiteral("insights-open failed id=%1 elapsed=%2s").arg(documentId).arg(elapsed, 0, 'f', 3);
        co_return;
    }
    const qint64 characters = library->currentDocument() ? library->currentDocument()->content.length() : 0;
    qCInfo(lcInsights).noquote() << QStringLiteral("insights-open loaded id=%1 chars=%2 elapsed=%3s")
                                        .arg(documentId)
                                        .arg(characters)
                                        .arg(elapsed, 0, 'f', 3);
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (!focus)
        co_return;
    QTimer::singleShot(200, library, [focus = *focus] {
        CommandCenter& commands = CommandCenter::shared();
        if (focus.kind == InsightsDraftFocusAction::Kind::proofing) {
            commands.post(QStringLiteral("showProofingPanel"));
            return;
        }
        QVariantMap info;
        if (focus.issueID)
            info.insert(QStringLiteral("focusedIssueID"), *focus.issueID);
        commands.post(QStringLiteral("showContinuityChecker"), QVariant(), info);
    });
}

} // namespace

void installInsightsMenu(QMainWindow& window, DocumentManager& library, store::ModelContext& context)
{
    QMenu* view = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->menu() && a->text().remove(u'&') == QMainWindow::tr("View"))
            view = a->menu();
    if (!view)
        view = window.menuBar()->addMenu(QMainWindow::tr("&View"));
    QAction* insights = view->addAction(QMainWindow::tr("Insights"));
    insights->setObjectName(QStringLiteral("insightsAction"));
    QPointer<QMainWindow> main(&window);
    QObject::connect(insights, &QAction::triggered, &window, [main, &library, &context] {
        static QPointer<QWidget> open;
        if (open) {
            open->raise();
            open->activateWindow();
            return;
        }
        auto* screen = new InsightsView(&library, &context,
                                        [main, &library](const QString& id, const std::optional<QString>& title,
                                                         const std::optional<InsightsDraftFocusAction>& focus) {
                                            openFromInsights(main, &library, id, title, focus);
                                        });
        screen->setWindowFlag(Qt::Window);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->setWindowTitle(QMainWindow::tr("Insights"));
        screen->resize(980, 760);
        open = screen;
        screen->show();
    });
}

} // namespace mirefell
