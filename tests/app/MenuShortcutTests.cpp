#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/MenuCommands.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/WindowScenes.h"
#include "services/NavigationDestination.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "viewmodels/FileImportEntry.h"
#include "models/ModelSchema.h"
#include "platform/store/ModelContainer.h"
#include "platform/Uuid.h"
#include "support/LibraryTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThreadPool>
#include <QTest>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace mirefell;

namespace menu_shortcut_tests {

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

} // namespace menu_shortcut_tests

using namespace menu_shortcut_tests;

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

namespace menu_shortcut_tests {

struct MenuEntry {
    QString path;     // "Menu > Title" (submenus add their title)
    QString sequence; // portable text; empty for none
    bool needsEditor; // disabled while no editor is active
};

// A title as the menu shows it: "&&" is an ampersand, a single "&" marks the mnemonic.
QString displayed(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// Every entry of the menu bar in order, with its sequence and enabled state.
std::vector<MenuEntry> menuEntries(QMenuBar& bar)
{
    std::vector<MenuEntry> entries;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& prefix) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString path = prefix + QStringLiteral(" > ") + displayed(a->text());
            if (a->menu()) {
                walk(a->menu(), path);
                continue;
            }
            entries.push_back({path, a->shortcut().toString(QKeySequence::PortableText), !a->isEnabled()});
        }
    };
    for (QAction* top : bar.actions()) {
        if (top->menu())
            walk(top->menu(), displayed(top->text()));
    }
    return entries;
}

} // namespace menu_shortcut_tests

using namespace menu_shortcut_tests;

// The whole menu bar: every entry's title and sequence in order, and which entries wait for an
// active editor (disabled without one, enabled with the main window's or a pop-out's).
TEST_F(ApplicationMenusTest, EveryMenuEntryHasItsTitleSequenceAndEnabledState)
{
    const std::vector<MenuEntry> expected{
        {"File > New Document", "Ctrl+N", false},
        {"File > New Pop-Out Document", "Ctrl+Alt+N", false},
        {"File > Open Document...", "Ctrl+Shift+O", false},
        {"File > Save", "Ctrl+S", true},
        {"File > Save As...", "Ctrl+Shift+S", true},
        // Also Center's key: the File menu has it, Center keeps its place in its menu.
        {"File > Export to PDF...", "Ctrl+Shift+E", false},
        {"File > Export Submission DOCX...", "", false},
        {"File > Quit Mirefell", "Ctrl+Q", false},
        {"Edit > Undo", "Ctrl+Z", true},
        {"Edit > Redo", "Ctrl+Shift+Z", true},
        {"Edit > Cut", "Ctrl+X", false},
        {"Edit > Copy", "Ctrl+C", false},
        {"Edit > Paste", "Ctrl+V", false},
        {"Edit > Select All", "Ctrl+A", false},
        {"Edit > Find...", "Ctrl+F", false},
        {"Edit > Find and Replace...", "Ctrl+Alt+F", false},
        {"Edit > Find Next", "Ctrl+G", false},
        {"Edit > Find Previous", "Ctrl+Shift+G", false},
        {"Edit > Preferences…", "Ctrl+,", false},
        {"AI Assistant > Toggle AI Panel", "Ctrl+Alt+K", false},
        {"AI Assistant > Open AI Chat in Window", "Ctrl+Shift+K", false},
        {"AI Assistant > AI Settings...", "Ctrl+Shift+,", false},
        {"Mirefell > Characters", "", false},
        {"Mirefell > Timeline", "", false},
        {"Mirefell > Relationships", "", false},
        {"Mirefell > Worldbuilding", "", false},
        {"Proofing > Toggle Proofing Panel", "Ctrl+Shift+P", false},
        {"Proofing > Next Issue", "Ctrl+]", false},
        {"Proofing > Previous Issue", "Ctrl+[", false},
        {"Proofing > Apply First Suggestion", "Ctrl+Return", false},
        {"Proofing > Ignore Issue", "Ctrl+Del", false},
        {"Format > Bold", "Ctrl+B", false},
        {"Format > Italic", "Ctrl+I", false},
        {"Format > Underline", "Ctrl+U", false},
        {"Format > No Indent Paragraph", "", false},
        {"Format > Block Quote", "", false},
        {"Format > Poetry / Lyrics", "", false},
        {"Format > Clean Imported Text", "", false},
        {"Format > Insert Page Break", "Ctrl+Shift+Return", false},
        {"Format > Remove Page Break", "", false},
        {"Format > Insert Front / Back Matter > Dedication", "", false},
        {"Format > Insert Front / Back Matter > Epigraph", "", false},
        {"Format > Insert Front / Back Matter > Acknowledgments", "", false},
        {"Format > Insert Front / Back Matter > Author Note", "", false},
        {"Format > Insert Front / Back Matter > About the Author", "", false},
        {"Format > Insert Front / Back Matter > Copyright Page", "", false},
        {"Format > Align Left", "Ctrl+Shift+L", false},
        {"Format > Center", "", false},
        {"Format > Align Right", "Ctrl+Shift+R", false},
        {"Format > Justify", "Ctrl+Shift+J", false},
        {"View > Toggle Sidebar", "Ctrl+Alt+S", false},
        {"View > Toggle Focus Mode", "Ctrl+Shift+F", false},
        {"View > Open Search", "Ctrl+K", false},
        {"View > Zoom In", "Ctrl++", false},
        {"View > Zoom Out", "Ctrl+-", false},
        {"View > Actual Size", "Ctrl+0", false},
        {"View > Fit to Width", "Ctrl+Alt+W", false},
        {"Window > Show Main Window", "Ctrl+1", false},
        {"Window > Open Characters Window", "", false},
        {"Window > Open Timeline Window", "", false},
        {"Window > Open Relationships Window", "", false},
        {"Window > Open Worldbuilding Window", "", false},
        {"Help > Mirefell Help", "Ctrl+Shift+?", false},
        {"Help > Contact Support", "", false},
        {"Help > About Mirefell", "", false},
        {"Help > Check for Updates…", "", false},
    };
    auto& scopes = ActiveDocumentEditorScopeStore::shared();
    if (const auto active = scopes.activeScopeID())
        scopes.clear(*active);
    QMenuBar& bar = *shell->window().menuBar();
    std::vector<MenuEntry> without = menuEntries(bar);
    QStringList actualPaths;
    for (const MenuEntry& e : without)
        actualPaths << e.path + QStringLiteral(" [") + e.sequence + QStringLiteral("]");
    ASSERT_EQ(without.size(), expected.size()) << actualPaths.join(QLatin1Char('\n')).toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        EXPECT_EQ(without[i].path, expected[i].path);
        EXPECT_EQ(without[i].sequence, expected[i].sequence);
        if (expected[i].path != QStringLiteral("Help > Check for Updates…")) {
            EXPECT_EQ(without[i].needsEditor, expected[i].needsEditor);
        }
    }
    // With an editor active (the main window's, a pop-out's, or the library's own scope with no
    // draft open) every entry is enabled: Save and Save As wait only for an active scope.
    for (const QString& scope : {ActiveDocumentEditorScopeStore::mainEditorScopeID(QUuid::createUuid().toString()),
                                 ActiveDocumentEditorScopeStore::makeDocumentWindowEditorScopeID(),
                                 ActiveDocumentEditorScopeStore::documentManagerPrefix + Uuid::canonical(QUuid::createUuid())}) {
        scopes.activate(scope);
        for (const MenuEntry& e : menuEntries(bar)) {
            if (e.path != QStringLiteral("Help > Check for Updates…")) {
                EXPECT_FALSE(e.needsEditor) << e.path.toStdString() << " " << scope.toStdString();
            }
        }
        scopes.clear(scope);
    }
}

// "Open Document..." offers the formats it reads by name and any other text file (a log, a
// table of values), and nothing that is not text.
TEST_F(ApplicationMenusTest, OpenDocumentOffersTheDocumentFormatsAndEveryTextFile)
{
    QTemporaryDir folder;
    const QStringList offered{"chapter.txt", "data.csv", "notes.log", "story.md", "draft.rtf", "old.doc"};
    for (const QString& name : offered + QStringList{"picture.png", "archive.zip"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("words\n");
    }
    shell->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
    QAction* open = shell->window().findChild<QAction*>(QStringLiteral("openDocumentAction"));
    ASSERT_TRUE(open);
    open->trigger();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] { return (dialog = shell->window().findChild<QFileDialog*>()) && dialog->isVisible(); }));
    ASSERT_EQ(dialog->nameFilters().size(), 1);
    // The dialog's own matching of its filter, as its file list applies it.
    QString filter = dialog->nameFilters().constFirst();
    filter = filter.mid(filter.indexOf(u'(') + 1).chopped(1);
    QStringList listed = QDir(folder.path()).entryList(filter.split(u' ', Qt::SkipEmptyParts), QDir::Files, QDir::Name);
    QStringList expected = offered;
    expected.sort();
    EXPECT_EQ(listed, expected);
    dialog->reject();
}

// One import at a time: while the chosen file is still being read, Open Document... offers no
// second dialog; once the read has ended it does again.
TEST_F(ApplicationMenusTest, OpenDocumentIsIgnoredWhileAFileIsBeingRead)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chapter.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("The first chapter.\n");
    }
    shell->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
    QAction* open = shell->window().findChild<QAction*>(QStringLiteral("openDocumentAction"));
    ASSERT_TRUE(open);
    FileImportEntry& import = shell->entry().fileImport();
    // The read runs on a worker. Every worker is kept busy until the panel has been asked for, so
    // the read is still waiting to run then, however fast the machine.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int workers = pool.maxThreadCount();
    QSemaphore gate;
    for (int i = 0; i < workers; ++i)
        pool.start([&gate] { gate.acquire(); });
    auto importing = import.handleFileImport({path});
    ASSERT_TRUE(import.isReading());
    open->trigger();
    EXPECT_EQ(shell->window().findChild<QFileDialog*>(), nullptr);
    gate.release(workers);
    ASSERT_TRUE(test::awaitResult(std::move(importing)));
    EXPECT_FALSE(import.isReading());
    open->trigger();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(test::pumpUntil([&] { return (dialog = shell->window().findChild<QFileDialog*>()) && dialog->isVisible(); }));
    dialog->reject();
}

// Every key of the menu bar serves every window: a pop-out window has no menu bar of its own.
// The clipboard keys are the exception: the focused editor or field answers them itself.
TEST_F(ApplicationMenusTest, MenuKeysServeEveryWindow)
{
    for (const QAction* action : shell->window().menuBar()->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty())
            continue;
        const bool clipboard = action->property("focusSlot").isValid();
        EXPECT_EQ(action->shortcutContext(), clipboard ? Qt::WidgetShortcut : Qt::ApplicationShortcut)
            << titleOf(action).toStdString();
    }
}


// A menu item addresses the active editor at the moment of the click: with no editor active
// the post carries no object; the story-bible items carry none whatever is active.
TEST_F(ApplicationMenusTest, EditorItemsAddressTheActiveEditor)
{
    std::vector<CommandNotification> posted;
    for (const QString& name : {QString(CommandNames::formatBold), QString(CommandNames::navigateTo)})
        CommandCenter::shared().observe(name, &shell->window(), [&](const CommandNotification& n) { posted.push_back(n); });
    const auto trigger = [&](const QString& menuName, const QString& title) {
        for (QAction* a : shell->window().menus()->menu(menuName)->actions()) {
            if (a->text().remove(u'&') == title)
                return a->trigger();
        }
        ADD_FAILURE() << title.toStdString();
    };
    auto& scopes = ActiveDocumentEditorScopeStore::shared();
    if (const auto active = scopes.activeScopeID())
        scopes.clear(*active);
    trigger(QStringLiteral("formatMenu"), QStringLiteral("Bold"));
    const QString popOut = ActiveDocumentEditorScopeStore::makeDocumentWindowEditorScopeID();
    scopes.activate(popOut);
    trigger(QStringLiteral("formatMenu"), QStringLiteral("Bold"));
    scopes.clear(popOut);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_FALSE(posted[0].object.isValid());
    EXPECT_EQ(posted[1].object.toString(), popOut);
}

// The Mirefell menu offers a story-bible tool once its window has content, and its item
// addresses no editor whatever is active.
TEST_F(ApplicationMenusTest, StoryBibleItemsAppearWithTheirWindowsContent)
{
    const auto titles = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                list << a->text().remove(u'&');
        return list;
    };
    EXPECT_EQ(titles(shell->window().menus()->menu(QStringLiteral("mirefellMenu"))),
              (QStringList{QStringLiteral("Characters"), QStringLiteral("Timeline"), QStringLiteral("Relationships"),
                           QStringLiteral("Worldbuilding")}));

    shell.reset();
    WindowScenes::setHasContent(WindowScenes::timeline, true);
    shell = std::make_unique<ApplicationWindow>(*library, *container);
    WindowScenes::setHasContent(WindowScenes::timeline, false);
    QMenu* bible = shell->window().menus()->menu(QStringLiteral("mirefellMenu"));
    EXPECT_EQ(titles(bible), (QStringList{QStringLiteral("Characters"), QStringLiteral("Timeline"),
                                          QStringLiteral("Relationships"), QStringLiteral("Worldbuilding")}));

    std::vector<CommandNotification> posted;
    CommandCenter::shared().observe(QString(CommandNames::navigateTo), &shell->window(),
                                    [&](const CommandNotification& n) { posted.push_back(n); });
    auto& scopes = ActiveDocumentEditorScopeStore::shared();
    const QString popOut = ActiveDocumentEditorScopeStore::makeDocumentWindowEditorScopeID();
    scopes.activate(popOut);
    for (QAction* a : bible->actions())
        if (a->text().remove(u'&') == QStringLiteral("Timeline"))
            a->trigger();
    scopes.clear(popOut);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0].object.isValid());
    const auto destination = NavigationDestination::fromVariant(posted[0].value(QStringLiteral("destination")));
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->kind, NavigationDestination::Kind::timeline);
}

namespace menu_shortcut_tests {

// A partial translation, as a translator's file gives: only the menu bar's own titles change.
class MenuTitleTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (QByteArrayView(context) != "mirefell::MenuCommands")
            return {};
        static const std::map<QByteArray, QString> titles{{"&View", QStringLiteral("&Ansicht")},
                                                          {"&File", QStringLiteral("&Ablage")},
                                                          {"&Tools", QStringLiteral("&Werkzeuge")}};
        const auto it = titles.find(QByteArray(sourceText));
        return it == titles.end() ? QString() : it->second;
    }
};

} // namespace menu_shortcut_tests

using namespace menu_shortcut_tests;

// The installers that add items after the menu bar is built find its menus whatever they are
// called in the author's language: one View and File menu each, holding their items.
TEST_F(ApplicationMenusTest, TranslatedMenuTitlesKeepOneMenuEach)
{
    shell.reset();
    MenuTitleTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    shell = std::make_unique<ApplicationWindow>(*library, *container);
    QCoreApplication::removeTranslator(&translator);

    const auto menusNamed = [this](const QString& objectName, const QString& title) {
        std::vector<QMenu*> found;
        for (QAction* a : shell->window().menuBar()->actions()) {
            if (a->menu() && (a->menu()->objectName() == objectName || a->text().remove(u'&') == title))
                found.push_back(a->menu());
        }
        return found;
    };
    const auto view = menusNamed(QStringLiteral("viewMenu"), QStringLiteral("View"));
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view.front()->title(), QStringLiteral("&Ansicht"));
    EXPECT_NE(view.front()->findChild<QAction*>(QStringLiteral("OpenSearchAction")), nullptr);
    const auto file = menusNamed(QStringLiteral("fileMenu"), QStringLiteral("File"));
    ASSERT_EQ(file.size(), 1u);
    EXPECT_TRUE(file.front()->actions().contains(file.front()->findChild<QAction*>(QStringLiteral("openDocumentAction"))));
    EXPECT_TRUE(menusNamed(QStringLiteral("toolsMenu"), QStringLiteral("Tools")).empty());
}
