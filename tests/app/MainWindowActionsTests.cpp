// What the main window does for the author beyond its layout, through the window the application
// builds: the imported draft's save status in the header, popping the open draft out, the
// sidebar's series menu, the automatic continuity check after a typing pause and the
// relationship conversion at start-up, and a file that only looks like a Word document refused.

#include "app/ApplicationWindow.h"
#include "services/library/LibraryCatalogStore.h"
#include "app/ApplicationEntry.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/story/EntityRelationshipData.h"
#include "models/story/CharacterSections.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "support/MessageBoxes.h"
#include "theme/Appearance.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/story/RelationshipMigrationService.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/StoreFile.h"
#include "support/StoryBibleLists.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/OnboardingManager.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/CapsuleLabel.h"
#include "views/editor/ContinuityIssuesSheet.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/home/HomeView.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/main/HeaderBar.h"
#include "viewmodels/MainWindowState.h"
#include "views/main/MainShellView.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QJsonArray>
#include <QContextMenuEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace main_window_actions_tests {

class MainWindowActionsTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        ASSERT_TRUE(container);
        // As the application starts: the library deletes and links through the store.
        library->configure(&context());
    }
    void start()
    {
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
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        QApplication::processEvents();
        app.reset();
    }

    store::ModelContext& context() { return container->mainContext(); }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    MainShellView& shell() { return *window().shell(); }

    // A new draft named through the sheet, as the author makes one.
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
    void typeInMainEditor(const QString& text)
    {
        QWidget* view = window().documentEditor()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, text);
    }

    // The row titled `title` (its text may carry a count after wide spacing), else the first
    // one whose text begins with it.
    QTreeWidgetItem* sidebarRow(const QString& title)
    {
        QTreeWidgetItem* prefixed = nullptr;
        for (QTreeWidgetItemIterator it(shell().sidebar()->list()); *it; ++it) {
            const QString text = (*it)->text(0);
            if (text.section(QStringLiteral("    "), 0, 0) == title)
                return *it;
            if (!prefixed && text.startsWith(title))
                prefixed = *it;
        }
        return prefixed;
    }
    // Opens the row's context menu and chooses `entry`; the menu's entries, as shown.
    QStringList chooseFromRowMenu(const QString& titlePrefix, const QString& entry, const QString& shotPath = {})
    {
        QTreeWidget* list = shell().sidebar()->list();
        QTreeWidgetItem* row = sidebarRow(titlePrefix);
        EXPECT_TRUE(row) << titlePrefix.toStdString();
        if (!row)
            return {};
        list->scrollToItem(row);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            if (!shotPath.isEmpty()) {
                QTest::qWait(300);
                QGuiApplication::primaryScreen()->grabWindow(0).save(shotPath);
            }
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == entry)
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        emit list->customContextMenuRequested(list->visualItemRect(row).center());
        QApplication::processEvents();
        return shown;
    }

    QString storePath;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

// The first save of an imported DOCX reads "Imported" where the author looks in the main
// window, its header bar, for two seconds, then the header goes back to the neutral state.
TEST_F(MainWindowActionsTest, TheHeaderSaysImportedAfterAnImportsFirstSave)
{
    start();
    const QString path = root.filePath(QStringLiteral("Salt Marsh.docx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::bodyPackage(QStringLiteral("<w:p><w:r><w:t>The tide came in.</w:t></w:r></w:p>")));
    }
    SaveStatusView* status = shell().header()->saveStatusView();
    std::vector<SaveStatus> seen;
    QObject::connect(library.get(), &DocumentManager::saveStatusChanged, status,
                     [&] { seen.push_back(status->status()); });
    // The header shows the draft's status from the moment the workspace shows the draft.
    QObject::connect(&state(), &MainWindowState::destinationChanged, status, [&] { seen.push_back(status->status()); });
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(pumpUntil([&] { return status->status() == SaveStatus::imported; }, 10000));
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(library->currentDocument()->wasImportedFromDocX);
    ASSERT_TRUE(pumpUntil([&] { return status->status() == SaveStatus::idle; }, 5000));
    EXPECT_FALSE(status->isVisible());
    // The header passed through "Saving..." to "Imported" and back to the neutral state.
    const auto saving = std::find(seen.begin(), seen.end(), SaveStatus::saving);
    ASSERT_NE(saving, seen.end());
    const auto imported = std::find(saving, seen.end(), SaveStatus::imported);
    ASSERT_NE(imported, seen.end());
    EXPECT_NE(std::find(imported, seen.end(), SaveStatus::idle), seen.end());
}

// A file that only begins like a Word 97-2003 document (its signature, then noise) is refused
// with the reason in the Import Error alert; nothing joins the library.
TEST_F(MainWindowActionsTest, AFileThatOnlyBeginsLikeAWordDocumentIsRefused)
{
    start();
    QByteArray noise(1505, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const QString path = root.filePath(QStringLiteral("Old Draft.doc"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise);
    }
    const size_t before = library->recentDocuments().size();
    EXPECT_FALSE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                alert = box;
        return alert != nullptr;
    }));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Import Error"));
    EXPECT_EQ(alert->text().toStdString(),
              "Failed to import document: This file is not a Word 97-2003 (.doc) document, or it is damaged: it holds "
              "no Word text to import.");
    alert->close();
    EXPECT_FALSE(library->currentDocument().has_value());
    EXPECT_EQ(library->recentDocuments().size(), before);
}

// "Open in Pop-Out Window" on the draft open in the main window opens a window of its own with
// everything typed a moment ago, and the main window keeps showing the draft: both show the one
// open document, so what is typed in either reaches the other and nothing is written twice over.
TEST_F(MainWindowActionsTest, TheOpenDraftPopsOutAndStaysInTheMainWindow)
{
    start();
    library->setAutoSaveEnabled(true);
    createDraft(QStringLiteral("Harbour Lights"));
    const QString id = Uuid::canonical(library->currentDocument()->id);
    typeInMainEditor(QStringLiteral("The lamps came on one by one."));

    const QStringList entries = chooseFromRowMenu(QStringLiteral("Harbour Lights"), QStringLiteral("Open in Pop-Out Window"));
    EXPECT_EQ(entries.value(0), QStringLiteral("Open in Pop-Out Window"));
    ASSERT_TRUE(pumpUntil([&] {
        const auto windows = DocumentWindow::openWindows();
        return windows.size() == 1 && windows[0]->documentID() == id && windows[0]->isAvailable();
    }));
    DocumentWindow* popOut = DocumentWindow::openWindows().at(0);
    EXPECT_EQ(popOut->session()->document().content.string(), QStringLiteral("The lamps came on one by one."));
    // The main window is as it was: the draft open, its editor showing it.
    QTest::qWait(300); // nothing to wait for: the check is that nothing changes
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(Uuid::canonical(library->currentDocument()->id), id);
    ASSERT_TRUE(window().documentEditor() && window().documentEditor()->isVisible());
    EXPECT_EQ(window().documentEditor()->editor()->plainText(), QStringLiteral("The lamps came on one by one."));
    EXPECT_EQ(&library->openDocument(), library->openDocuments().document(QUuid(id)));

    // Typed in the pop-out window, the words show in the main window too.
    popOut->activateWindow();
    QWidget* popOutText = popOut->screen()->editor()->textView();
    popOutText->setFocus();
    QTest::keyClick(popOutText, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(popOutText, QStringLiteral(" Then the tide."));
    popOut->screen()->flushPendingEdits();
    EXPECT_TRUE(pumpUntil([&] {
        return window().documentEditor()->editor()->plainText() == QStringLiteral("The lamps came on one by one. Then the tide.");
    })) << window().documentEditor()->editor()->plainText().toStdString();
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("The lamps came on one by one. Then the tide."));

    // Asking again brings the same window forward; no second window opens.
    chooseFromRowMenu(QStringLiteral("Harbour Lights"), QStringLiteral("Open in Pop-Out Window"));
    QApplication::processEvents();
    EXPECT_EQ(DocumentWindow::openWindows().size(), 1);
    EXPECT_TRUE(library->currentDocument().has_value());
}

// The sidebar's series menu: a new pop-out book in the series, and Duplicate, whose failure is
// told in the window's alert instead of passing unseen.
// A series row opens its workspace and stays highlighted while the workspace shows; the Open
// Draft row, whose title says it all, carries no tooltip.
TEST_F(MainWindowActionsTest, ASeriesRowIsHighlightedWhileItsWorkspaceShows)
{
    context().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(context().save());
    start();
    QTreeWidget* list = shell().sidebar()->list();
    QTreeWidgetItem* openDraft = sidebarRow(QStringLiteral("Open Draft"));
    ASSERT_TRUE(openDraft);
    EXPECT_TRUE(openDraft->toolTip(0).isEmpty());
    QTreeWidgetItem* row = sidebarRow(QStringLiteral("Saga"));
    ASSERT_TRUE(row);
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    ASSERT_TRUE(pumpUntil([&] {
        QTreeWidgetItem* now = sidebarRow(QStringLiteral("Saga"));
        return now && now->isSelected();
    }));
    EXPECT_EQ(list->selectedItems().size(), 1);
}

// A right click opens a row's menu where the pointer is and leaves the highlight on what the
// main window shows: the menu acts on its own row, not on the list's selection.
TEST_F(MainWindowActionsTest, ARightClickOpensTheRowMenuWithoutMovingTheHighlight)
{
    context().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(context().save());
    start();
    createDraft(QStringLiteral("Harbour Lights"));
    createDraft(QStringLiteral("The Salt Road"));
    const QString shown = Uuid::canonical(library->currentDocument()->id);
    QTreeWidget* list = shell().sidebar()->list();
    const auto highlighted = [&] {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 ? selected.front()->text(0) : QStringLiteral("<%1 rows>").arg(selected.size());
    };
    ASSERT_TRUE(pumpUntil([&] { return highlighted() == QStringLiteral("The Salt Road"); }, 3000)) << highlighted().toStdString();

    for (const QString& title : {QStringLiteral("Harbour Lights"), QStringLiteral("Saga")}) {
        QTreeWidgetItem* row = sidebarRow(title);
        ASSERT_TRUE(row) << title.toStdString();
        list->scrollToItem(row);
        const QPoint at = list->visualItemRect(row).center();
        bool menuShown = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menuShown = menu && !menu->actions().isEmpty();
            if (menu)
                menu->close();
        });
        // As the window system delivers a right click: the press, then the menu request.
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &request);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
        EXPECT_TRUE(menuShown) << title.toStdString();
        EXPECT_EQ(highlighted().toStdString(), "The Salt Road") << "after the menu of " << title.toStdString();
        ASSERT_TRUE(library->currentDocument());
        EXPECT_EQ(Uuid::canonical(library->currentDocument()->id), shown);
    }
}

TEST_F(MainWindowActionsTest, TheSeriesMenuStartsABookInItsOwnWindowAndDuplicates)
{
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(context().save());
    start();

    const QStringList entries = chooseFromRowMenu(QStringLiteral("Saga"), QStringLiteral("New Pop-Out Document in This Series"));
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Open Series Workspace"),
                                    QStringLiteral("New Pop-Out Document in This Series"), QStringLiteral("Edit Details"),
                                    QStringLiteral("Duplicate"), QStringLiteral("-"), QStringLiteral("Delete")}));
    ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().size() == 1 && saga->bookCount() == 1; }));
    EXPECT_FALSE(library->currentDocument().has_value()) << "the main window keeps what it showed";

    // With MIREFELL_SHOTS_DIR set (and a real display), the open menu in both appearances.
    if (const QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR"); !shots.isEmpty()) {
        const QPalette previous = QApplication::palette();
        for (const auto& [scheme, name] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
            QApplication::setPalette(Appearance::palette(scheme));
            QTest::qWait(200);
            chooseFromRowMenu(QStringLiteral("Saga"), QString(),
                              QDir(shots).filePath(QStringLiteral("series-menu-%1.png").arg(QLatin1String(name))));
        }
        QApplication::setPalette(previous);
    }

    chooseFromRowMenu(QStringLiteral("Saga"), QStringLiteral("Duplicate"));
    auto series = test::fetchAll<WritingSeries>(context());
    ASSERT_EQ(series.size(), 2u);
    EXPECT_TRUE(std::any_of(series.begin(), series.end(), [](WritingSeries* s) { return s->title() == "Saga Copy"; }));
    EXPECT_FALSE(library->showError());

    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE INSERT ON WritingSeries "
                                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    QApplication::processEvents();
    chooseFromRowMenu(QStringLiteral("Saga"), QStringLiteral("Duplicate"));
    EXPECT_TRUE(library->showError());
    EXPECT_TRUE(library->errorMessage().startsWith(QStringLiteral("Couldn’t duplicate “Saga”."))) << library->errorMessage().toStdString();
    EXPECT_EQ(test::fetchAll<WritingSeries>(context()).size(), 2u);
}

// With the automatic continuity check switched on, a pause in typing checks the draft; an error
// among the issues opens the issues sheet by itself, grouped and counted.
TEST_F(MainWindowActionsTest, APauseInTypingRunsTheContinuityCheckAndAnErrorOpensTheIssues)
{
    test::LocalHttpServer server;
    ai::AIServiceManager& manager = ai::AIServiceManager::shared();
    manager.updateOpenAICompatibleLocalEndpoint(server.baseAddress());
    auto* ai = context().create<AISettings>();
    ai->setProvider(AIProviderType::openAICompatibleLocal);
    ai->setModel(QStringLiteral("story-model"), AIProviderType::openAICompatibleLocal);
    ai->openAICompatibleLocalEndpoint = server.baseAddress(); // the window's chat points the clients here
    ai->autoContinuityCheck = true;
    ai->autoExtractMinWords = 5;
    auto* mara = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mara"));
    CharacterPhysical physical;
    physical.eyeColor = QStringLiteral("Green");
    mara->setPhysical(physical);
    ASSERT_TRUE(context().save());
    const QJsonObject message{{"role", "assistant"},
                              {"content", R"({"issues":[{"entityName":"Mara","type":"timeline_conflict","severity":"error",)"
                                          R"("description":"Seen in two towns at once"}]})"}};
    const QJsonObject body{{"model", "story-model"},
                           {"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}}}};
    server.route(QStringLiteral("/v1/chat/completions"),
                 test::ScriptedResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    start();
    createDraft(QStringLiteral("The Salt Road"));
    // The check sees the profiles of this book (and its series bible) only: one of another book,
    // with the same name and other eyes, must not add a finding of its own.
    mara->documentId = std::optional<QString>(Uuid::canonical(library->currentDocument()->id));
    auto* otherMara = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mara"));
    CharacterPhysical otherPhysical;
    otherPhysical.eyeColor = QStringLiteral("Grey");
    otherMara->setPhysical(otherPhysical);
    otherMara->documentId = std::optional<QString>(Uuid::make());
    ASSERT_TRUE(context().save());
    DocumentEditorView* screen = window().documentEditor()->screen();
    screen->storyChecks()->setAutoCheckPause(100);
    typeInMainEditor(QStringLiteral("Mara's blue eyes narrowed at the gate while the carts rolled past the old "
                                    "toll house and the rain began."));

    ASSERT_TRUE(pumpUntil([&] { return screen->storyChecks()->continuityIssuesSheet() && screen->storyChecks()->continuityIssuesSheet()->isVisible(); },
                          15000));
    ContinuityIssuesSheet* sheet = screen->storyChecks()->continuityIssuesSheet();
    EXPECT_TRUE(sheet->isModal());
    // The local finding (the eyes) and the provider's error, in the order of the kinds.
    const auto& issues = screen->storyChecks()->continuityIssues();
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(ContinuityIssuesSheet::badgeIcon(issues), QStringLiteral("exclamationmark.octagon.fill"));
    EXPECT_EQ(ContinuityIssuesSheet::grouped(issues).front().first, ContinuityIssueType::attributeConflict);
    // The error's octagon is its own symbol, not the warning's triangle; the badge and each
    // card's severity are drawn in the severity's colour, the badge and the pill on a tint of
    // it in a capsule.
    EXPECT_NE(SymbolIcon::iconName(u"exclamationmark.octagon.fill"), SymbolIcon::iconName(u"exclamationmark.triangle.fill"));
    const QColor errorColor = AppTheme::Colors::error.resolve(sheet);
    const QColor window = sheet->palette().color(QPalette::Window);
    const auto reddish = [](const QColor& c) { return c.red() - std::max(c.green(), c.blue()) > 12; };
    const auto inkOf = [](const QImage& image) {
        QColor ink(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > ink.alpha())
                    ink = image.pixelColor(x, y);
        return ink;
    };
    ASSERT_TRUE(sheet->badge());
    const QImage badge = sheet->badge()->grab().toImage();
    const QColor badgeFill = badge.pixelColor(badge.width() / 2, 1);
    EXPECT_NE(badgeFill.rgb(), window.rgb());
    EXPECT_TRUE(reddish(badgeFill)) << badgeFill.name().toStdString();
    int errorCards = 0;
    for (QWidget* card : sheet->findChildren<QWidget*>(QStringLiteral("ContinuityIssueRow"))) {
        auto* pill = card->findChild<CapsuleLabel*>(QStringLiteral("SeverityPill"));
        ASSERT_TRUE(pill);
        if (pill->text() != QStringLiteral("Error"))
            continue;
        ++errorCards;
        EXPECT_TRUE(reddish(pill->resolvedBackground())) << pill->resolvedBackground().name().toStdString();
        auto* symbol = card->findChild<QLabel*>(QStringLiteral("SeveritySymbol"));
        ASSERT_TRUE(symbol);
        const QColor ink = inkOf(symbol->pixmap().toImage());
        const int hueApart = std::abs(ink.hue() - errorColor.hue());
        EXPECT_LT(std::min(hueApart, 360 - hueApart), 12) << ink.name().toStdString();
        EXPECT_GT(ink.saturation(), 128) << ink.name().toStdString();
    }
    EXPECT_EQ(errorCards, 1);
    sheet->reject();
    manager.updateOpenAICompatibleLocalEndpoint(QString());
}

// Characters the automatic extraction finds while the author types in a book of a series belong to
// that book: the Characters window lists them under the book, not in the series bible, where
// every other book of the series would see them.
TEST_F(MainWindowActionsTest, CharactersFoundAfterAPauseInTypingBelongToTheBookNotTheSeriesBible)
{
    test::LocalHttpServer server;
    ai::AIServiceManager& manager = ai::AIServiceManager::shared();
    manager.updateOpenAICompatibleLocalEndpoint(server.baseAddress());
    auto* ai = context().create<AISettings>();
    ai->setProvider(AIProviderType::openAICompatibleLocal);
    ai->setModel(QStringLiteral("story-model"), AIProviderType::openAICompatibleLocal);
    ai->openAICompatibleLocalEndpoint = server.baseAddress(); // the window's chat points the clients here
    ai->autoExtractEntities = true;
    ai->autoExtractMinWords = 5;
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(context().save());
    const QJsonObject message{{"role", "assistant"},
                              {"content", R"({"entities":[{"type":"character","name":"Ilse","confidence":0.9}],)"
                                          R"("relationships":[],"mentions":[]})"}};
    const QJsonObject body{{"model", "story-model"},
                           {"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}}}};
    server.route(QStringLiteral("/v1/chat/completions"),
                 test::ScriptedResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    start();
    createDraft(QStringLiteral("The Salt Road"));
    const QString bookID = Uuid::canonical(library->currentDocument()->id);
    Manuscript* book = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (Manuscript* m : test::fetchAll<Manuscript>(context()))
            if (m->documentId() == bookID)
                book = m;
        return book != nullptr;
    }));
    book->series = saga;
    book->seriesId = std::optional<QString>(saga->id());
    ASSERT_TRUE(context().save());
    DocumentEditorView* screen = window().documentEditor()->screen();
    screen->storyChecks()->setAutoCheckPause(100);
    typeInMainEditor(QStringLiteral("Ilse waited at the gate while the carts rolled past the toll house."));

    EntityProfile* ilse = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (EntityProfile* p : test::fetchAll<EntityProfile>(context()))
            if (p->name() == QStringLiteral("Ilse"))
                ilse = p;
        return ilse != nullptr && !context().hasChanges();
    }, 15000));
    EXPECT_EQ(ilse->documentId(), std::optional<QString>(bookID));
    EXPECT_EQ(ilse->series(), nullptr);
    EXPECT_EQ(ilse->manuscript(), book); // owned by the book's record
    EXPECT_GT(ilse->completenessScore(), 0);

    ProfilesView* characters = test::openCharactersWindow(window());
    ASSERT_TRUE(characters);
    EXPECT_EQ(test::profilesShown(*characters, story::SeriesContentFilter::thisBook), QStringList{"Ilse"});
    EXPECT_EQ(test::profilesShown(*characters, story::SeriesContentFilter::shared), QStringList{});
    characters->close();
    manager.updateOpenAICompatibleLocalEndpoint(QString());
}

// Home's total counts the words of every draft of the library, also those not opened in this
// run and kept in a format the editor decodes on the GUI thread only (an imported Word file),
// and a file the author put into the documents folder under a document id joins the library.
TEST_F(MainWindowActionsTest, HomeCountsEveryDraftAndTheDocumentsFolderIsScannedAtLaunch)
{
    const auto stored = [&](const QString& title, const QString& text, DocumentFormat format) {
        WritingDocument made(AttributedString(text), title);
        made.originalFormat = format;
        const auto written = library->storeImportedDocument(made, *made.serializeContent());
        EXPECT_TRUE(written);
        return written ? *written : made;
    };
    stored(QStringLiteral("From Word"), QStringLiteral("One two three four five."), DocumentFormat::docx);
    const WritingDocument plain = stored(QStringLiteral("Plain"), QStringLiteral("Six seven eight."), DocumentFormat::rtf);
    library->catalogStore().flushPendingStores();
    const QString dropped = Uuid::make();
    {
        QFile file(QDir(local()).filePath(dropped + QStringLiteral(".txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Nine ten.");
    }
    // The application starts again, its catalog read in the background as at launch.
    DocumentManager::Options options = libraryOptions();
    options.loadCatalogInBackground = true;
    library = std::make_unique<DocumentManager>(std::move(options));
    library->setAutoSaveEnabled(false);
    library->configure(&context());
    start();
    ASSERT_TRUE(pumpUntil([&] { return library->isCatalogLoaded(); }));
    EXPECT_TRUE(library->documentExists(dropped));
    state().openManuscriptWorkspace(Uuid::canonical(plain.id), std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument() && library->currentDocument()->id == plain.id; }));
    state().handleNavigation(NavigationDestination::of(Kind::home));
    // The figure behind "TOTAL WORDS" (its card sits in a group the author may keep closed).
    const auto totalWords = [&]() -> qint64 {
        auto* home = window().findChild<HomeView*>();
        return home && home->data().summariesReady() ? home->data().cachedTotalWordCount() : -1;
    };
    EXPECT_TRUE(pumpUntil([&] { return totalWords() == 10; }, 5000)) << totalWords();
}

// Relationships that an older version kept inside the profiles become records when the main
// window first appears, once.
TEST_F(MainWindowActionsTest, LegacyRelationshipsBecomeRecordsAtStartUp)
{
    story::RelationshipMigrationService::resetMigrationFlag(Settings::standard());
    auto* ada = context().create<EntityProfile>(EntityType::character, QStringLiteral("Ada"));
    auto* bram = context().create<EntityProfile>(EntityType::character, QStringLiteral("Bram"));
    EntityRelationshipData legacy;
    legacy.targetEntityId = bram->id();
    legacy.relationshipType = QStringLiteral("sibling");
    ada->setRelationships({legacy});
    ASSERT_TRUE(context().save());
    start();
    ASSERT_TRUE(pumpUntil([&] { return !test::fetchAll<EntityRelationship>(context()).empty(); }, 3000));
    const auto made = test::fetchAll<EntityRelationship>(context());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->relationshipType(), RelationshipType::sibling);
    EXPECT_TRUE(story::RelationshipMigrationService::isMigrationCompleted(Settings::standard()));
}

} // namespace main_window_actions_tests

using namespace main_window_actions_tests;
