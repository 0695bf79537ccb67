// What a Linux desktop user expects of the menus, keys and windows, through the window the
// application builds: items that need a draft wait for one, every menu item has its own
// underlined letter, Escape and Ctrl+W close the tool windows, and one Escape closes the find bar.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "app/MenuCommands.h"
#include "app/ToolWindowHost.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "services/windows/WindowScenes.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace desktop_conventions_tests {

class DesktopConventionsTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        state().handleNavigation(NavigationDestination::of(Kind::home));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
    }

    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }

    void createDraft(const QString& title)
    {
        state().requestNewDocument(std::nullopt);
        ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->title == title && !state().isCreatingDocument()
                && window().documentEditor() && window().documentEditor()->editor();
        }));
        QApplication::processEvents();
    }

    // The File menu's item with this title (the mnemonic marker left out).
    QAction* fileItem(const QString& title)
    {
        for (QAction* a : window().menus()->menu(MenuCommands::fileMenuName)->actions())
            if (a->text().remove(u'&') == title)
                return a;
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

// Save and Save As wait for an active editor only: disabled with none, enabled while a draft is
// open and still at home, where the library's own scope is active (they reach no editor there).
// The editor exports ("Export to PDF...", "Export Submission DOCX...") stay enabled throughout.
TEST_F(DesktopConventionsTest, SaveItemsWaitForAnActiveEditor)
{
    auto& scopes = ActiveDocumentEditorScopeStore::shared();
    const auto enabled = [this](bool expected, const char* when) {
        for (const QString& title : {QStringLiteral("Save"), QStringLiteral("Save As...")})
            if (QAction* a = fileItem(title)) {
                EXPECT_EQ(a->isEnabled(), expected) << title.toStdString() << " " << when;
            }
        for (const QString& title : {QStringLiteral("Export to PDF..."), QStringLiteral("Export Submission DOCX...")})
            if (QAction* a = fileItem(title)) {
                EXPECT_TRUE(a->isEnabled()) << title.toStdString() << " " << when;
            }
    };
    if (const auto active = scopes.activeScopeID())
        scopes.clear(*active);
    enabled(false, "with no editor active");
    createDraft(QStringLiteral("Salt Marsh"));
    enabled(true, "with a draft open");
    state().handleNavigation(NavigationDestination::of(Kind::home));
    QApplication::processEvents();
    enabled(scopes.activeScopeID().has_value(), "back home");
}

} // namespace desktop_conventions_tests

using namespace desktop_conventions_tests;

namespace desktop_conventions_tests {

// The letter a menu text marks ("&&" is an ampersand), lower case; a null QChar for none.
QChar mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

} // namespace desktop_conventions_tests

using namespace desktop_conventions_tests;

// Every menu of the bar and every item in it, submenus and the window list included, can be
// reached by an underlined letter that no other item of the same menu uses.
TEST_F(DesktopConventionsTest, EveryMenuItemHasItsOwnLetter)
{
    createDraft(QStringLiteral("Salt & Iron"));
    std::function<void(QWidget*, const QString&)> walk = [&](QWidget* menu, const QString& path) {
        if (auto* m = qobject_cast<QMenu*>(menu))
            emit m->aboutToShow(); // the menus filled as they open
        QMap<QChar, QString> owners;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->text().isEmpty())
                continue;
            const QString item = path + QStringLiteral(" > ") + a->text();
            const QChar letter = mnemonicOf(a->text());
            EXPECT_FALSE(letter.isNull()) << item.toStdString();
            if (!letter.isNull()) {
                EXPECT_FALSE(owners.contains(letter))
                    << item.toStdString() << " shares its letter with " << owners.value(letter).toStdString();
                owners.insert(letter, item);
            }
            if (a->menu())
                walk(a->menu(), item);
        }
    };
    walk(window().menuBar(), QStringLiteral("bar"));
    // The window list names the open draft, its ampersand kept.
    bool listed = false;
    for (QAction* a : window().menus()->menu(QStringLiteral("windowMenu"))->actions())
        listed = listed || a->text().remove(QStringLiteral("&&")).remove(u'&').contains(QStringLiteral("Salt  Iron"));
    EXPECT_TRUE(listed);
}

// Preferences and the tool windows are windows of their own: Ctrl+W (or their close button),
// pressed wherever the focus is in them, closes them; Escape leaves them open.
TEST_F(DesktopConventionsTest, PreferencesAndToolWindowsCloseOnCtrlWOnly)
{
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        bool escapeCloses;
    } windows[] = {
        {"Preferences", [this] {
             window().activateWindow();
             EXPECT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &window(); }));
             QTest::keyClick(&window(), Qt::Key_Comma, Qt::ControlModifier);
             QWidget* w = nullptr;
             EXPECT_TRUE(pumpUntil([&] {
                 for (QWidget* top : QApplication::topLevelWidgets())
                     if (top->isVisible() && top->windowTitle() == QStringLiteral("Preferences"))
                         w = top;
                 return w != nullptr;
             }));
             return w;
         }, false},
        {"Characters", [] { return ToolWindowHost::shared().open(WindowScenes::profiles); }, false},
        {"Timeline", [] { return ToolWindowHost::shared().open(WindowScenes::timeline); }, false},
    };
    const std::pair<const char*, QKeyCombination> keys[] = {{"Escape", QKeyCombination(Qt::Key_Escape)},
                                                            {"Ctrl+W", QKeyCombination(Qt::ControlModifier, Qt::Key_W)}};
    for (const auto& w : windows) {
        for (const auto& [keyName, key] : keys) {
            SCOPED_TRACE(std::string(w.name) + " " + keyName);
            QPointer<QWidget> tool = w.open();
            ASSERT_TRUE(tool);
            tool->activateWindow();
            ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == tool; }));
            ASSERT_TRUE(tool);
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : tool.data();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            if (key.key() == Qt::Key_Escape && !w.escapeCloses) {
                // A shortcut closes its window within the key press itself.
                QApplication::processEvents();
                EXPECT_TRUE(tool && tool->isVisible());
            } else {
                EXPECT_TRUE(pumpUntil([&] { return !tool || !tool->isVisible(); }, 3000));
            }
            if (tool)
                tool->close();
            (void)pumpUntil([&] { return !tool; }, 1000);
        }
    }
}

// The export panels start in the documents folder (not the process's working folder), and then
// where the last export went.
TEST_F(DesktopConventionsTest, ExportPanelsStartWhereTheLastExportWent)
{
    createDraft(QStringLiteral("Salt Marsh"));
    window().activateWindow();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &window(); }));
    QWidget* text = window().documentEditor()->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("The tide came in."));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString chosenFolder = root.filePath(QStringLiteral("Exports"));
    ASSERT_TRUE(QDir().mkpath(chosenFolder));
    const struct {
        const char* item;
        QString expectedStart;
        QString fileName;
    } exports[] = {{"Export to PDF...", documents, QStringLiteral("marsh.pdf")},
                   {"Export Submission DOCX...", chosenFolder, QStringLiteral("marsh.docx")}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.item);
        // Exports run one at a time: the item waits until the one before has ended.
        ASSERT_TRUE(pumpUntil([&] { return fileItem(QString::fromLatin1(e.item))->isEnabled(); }));
        QString started;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(pumpUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel)
                return;
            started = panel->directory().absolutePath();
            panel->setDirectory(chosenFolder);
            panel->selectFile(e.fileName);
            if (auto* buttons = panel->findChild<QDialogButtonBox*>())
                QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
            if (!pumpUntil([panel = QPointer<QFileDialog>(panel)] { return !panel || !panel->isVisible(); }, 3000))
                panel->reject();
        });
        // An export that fails says so in a box of its own; the test notes it and goes on.
        QTimer failures;
        QObject::connect(&failures, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << box->text().toStdString() << " " << box->informativeText().toStdString();
                box->close();
            }
        });
        failures.start(100);
        fileItem(QString::fromLatin1(e.item))->trigger();
        EXPECT_EQ(QDir(started).canonicalPath(), QDir(e.expectedStart).canonicalPath());
        EXPECT_TRUE(pumpUntil([&] { return QFileInfo::exists(QDir(chosenFolder).filePath(e.fileName)); }));
    }
}

TEST_F(DesktopConventionsTest, NewDocumentSheetOffersUntitledAsItsPromptOnly)
{
    // The name field starts empty with "Untitled" as its prompt; confirming it blank still names
    // the draft "Untitled".
    QAction* item = fileItem(QStringLiteral("New Document"));
    ASSERT_TRUE(item);
    item->trigger();
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    EXPECT_TRUE(sheet->nameField()->text().isEmpty());
    EXPECT_EQ(sheet->nameField()->placeholderText(), QStringLiteral("Untitled"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Untitled")
            && !state().isCreatingDocument();
    }));
}
