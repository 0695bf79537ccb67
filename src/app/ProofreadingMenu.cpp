#include "app/ProofreadingMenu.h"
#include "app/MenuCommands.h"

#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "views/proofreading/DictionaryManagementView.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>

namespace mirefell {

void installProofreadingMenu(QMainWindow& window)
{
    // Created here, on the GUI thread; only the dictionary is read on the worker.
    SpellChecker& checker = SpellChecker::shared();
    QThreadPool::globalInstance()->start([&checker] { checker.preload(); });

    QMenu* tools = MenuCommands::ensureTopLevelMenu(window, MenuCommands::toolsMenuName, QObject::tr("&Tools"));
    QAction* dictionary = tools->addAction(QObject::tr("Custom Dictionary\u2026"));
    dictionary->setObjectName(QStringLiteral("customDictionaryAction"));
    auto open = std::make_shared<QPointer<DictionaryManagementView>>();
    QObject::connect(dictionary, &QAction::triggered, &window, [&window, open] {
        // One window at a time; a second choice brings it forward.
        if (!*open) {
            *open = new DictionaryManagementView(CustomDictionaryManager::shared(), &window);
            (*open)->setAttribute(Qt::WA_DeleteOnClose);
            (*open)->setWindowModality(Qt::WindowModal);
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}

} // namespace mirefell
