#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/store/ModelContainer.h"
#include "support/LibraryTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <gtest/gtest.h>

#include <map>

using namespace mirefell;

namespace {

class ApplicationMenusTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        library = std::make_unique<DocumentManager>(libraryOptions());
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        shell = std::make_unique<ApplicationWindow>(*library, *container);
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

QString titleOf(const QAction* action)
{
    QString title = action->text().remove(u'&');
    for (const QObject* p = action->parent(); p; p = p->parent()) {
        if (const auto* menu = qobject_cast<const QMenu*>(p))
            title.prepend(menu->title().remove(u'&') + QStringLiteral(" > "));
    }
    return title;
}

} // namespace

// On Linux two actions on one key sequence make Qt fire neither ("ambiguous shortcut"), so
// every sequence of the main window belongs to one action or shortcut only.
TEST_F(ApplicationMenusTest, NoTwoActionsShareAKeySequence)
{
    std::map<QString, QStringList> owners;
    for (const QAction* action : shell->window().findChildren<QAction*>()) {
        if (action->isSeparator() || action->menu())
            continue;
        for (const QKeySequence& sequence : action->shortcuts()) {
            if (!sequence.isEmpty())
                owners[sequence.toString(QKeySequence::PortableText)] << titleOf(action);
        }
    }
    for (const QShortcut* shortcut : shell->window().findChildren<QShortcut*>()) {
        if (!shortcut->key().isEmpty())
            owners[shortcut->key().toString(QKeySequence::PortableText)] << QStringLiteral("shortcut ") + shortcut->objectName();
    }
    ASSERT_FALSE(owners.empty());
    for (const auto& [sequence, titles] : owners)
        EXPECT_EQ(titles.size(), 1) << sequence.toStdString() << ": " << titles.join(QStringLiteral(", ")).toStdString();
    // The import dialog's item is there with its own sequence.
    EXPECT_EQ(owners.count(QStringLiteral("Ctrl+Shift+O")), 1u);
}
