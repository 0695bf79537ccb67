// The library across restarts, through the window the application builds: every book the author
// made comes back with its title, its words and its history, whatever happened to its file or
// to the library's stored lists while the program was not running.

#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "services/windows/DocumentWindowSession.h"
#include "services/CommandNames.h"
#include "services/CommandCenter.h"
#include "app/DocumentWindow.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/LibraryPreferences.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryRecords.h"
#include "services/library/LibrarySaveAs.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/RevisionComparisonView.h"
#include "views/editor/VersionHistoryView.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/home/HomeComponents.h"
#include "views/library/LibraryView.h"
#include "views/series/AddBookToSeriesSheet.h"
#include "views/series/SeriesWorkspaceView.h"
#include "services/library/RevisionRestorer.h"
#include "platform/AppIdentity.h"
#include "platform/text/RtfWriter.h"
#include "support/CompoundFiles.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"
#include "views/components/ErrorBanner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace library_restart_tests {

class LibraryRestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        OnboardingManager::shared().completeOnboarding();
    }
    void TearDown() override { stop(); }

    QString documentsFolder() const { return root.filePath(QStringLiteral("documents")); }
    QString settingsFile() const { return root.filePath(QStringLiteral("library.json")); }
    QString storeFile() const { return root.filePath(QStringLiteral("store.sqlite")); }

    // The application as main() starts it, over this test's folders, settings file and store.
    void start()
    {
        settings = std::make_unique<Settings>(settingsFile());
        DocumentManager::Options options;
        options.userDefaults = settings.get();
        options.iCloudStorageEnabled = false;
        options.localDocumentsDirectoryOverride = documentsFolder();
        options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("revisions"));
        options.loadCatalogInBackground = true;
        DocumentManager::useCanonicalPackage(options);
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        container = test::openModelStore(storeFile());
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        ASSERT_TRUE(pumpUntil([&] { return library->isCatalogLoaded(); }));
        QApplication::processEvents();
    }
    // Quits as the application does: the library and the records are written, then all goes.
    void stop()
    {
        if (!app)
            return;
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        EXPECT_TRUE(QCoro::waitFor(library->saveBeforeQuitting()));
        EXPECT_TRUE(container->mainContext().save());
        app.reset();
        library.reset();
        container.reset();
        settings.reset();
    }
    void restart()
    {
        stop();
        start();
    }

    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    MainShellView& shell() { return *window().shell(); }
    store::ModelContext& context() { return container->mainContext(); }

    // Ctrl+N, the name typed into the sheet, Create: the new draft opens in its editor.
    WritingDocument createWithKeys(const QString& title)
    {
        QTest::keyClick(&window(), Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return {};
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->title == title && !state().isCreatingDocument()
                && window().documentEditor() && window().documentEditor()->editor();
        }));
        QApplication::processEvents();
        return library->currentDocument().value_or(WritingDocument());
    }
    // Types into the open draft's editor and saves with Ctrl+S.
    void typeAndSave(const QString& text)
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QWidget* view = window().documentEditor()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, text);
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string().endsWith(text); }));
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }));
    }
    // Clicks the draft's row in the sidebar, as the author opens it.
    void clickSidebarRow(const QUuid& id)
    {
        QTreeWidget* list = shell().sidebar()->list();
        QTreeWidgetItem* row = shell().sidebar()->item({AppSidebar::Selection::Kind::document, Uuid::canonical(id)});
        ASSERT_TRUE(row) << "no sidebar row for " << Uuid::canonical(id).toStdString();
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    }
    const WritingDocument* listed(const QUuid& id)
    {
        for (const WritingDocument& d : library->documentCatalog())
            if (d.id == id)
                return &d;
        return nullptr;
    }
    Manuscript* manuscriptOf(const QUuid& id)
    {
        for (Manuscript* m : test::fetchAll<Manuscript>(context()))
            if (m->documentId() == Uuid::canonical(id))
                return m;
        return nullptr;
    }
    // The texts of the badges the window shows.
    QStringList badgeTexts()
    {
        QStringList texts;
        for (auto* badge : window().findChildren<DocumentLibraryBadgeView*>())
            if (badge->isVisible())
                texts << badge->badge().text;
        return texts;
    }
    // The document's library file as it lies in the folder (any format).
    QString fileOf(const QUuid& id) const
    {
        const QStringList found = QDir(documentsFolder()).entryList({Uuid::canonical(id) + QStringLiteral(".*")}, QDir::Files);
        return found.isEmpty() ? QString() : QDir(documentsFolder()).filePath(found.front());
    }

    QString noteShown();

    QTemporaryDir root;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

// A draft named and left empty is still a draft after a restart: it opens, empty, with no error.
TEST_F(LibraryRestartTest, AnEmptyNewDraftOpensAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const WritingDocument made = createWithKeys(QStringLiteral("Blank Fen"));
    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_NO_FATAL_FAILURE(restart());

    ASSERT_TRUE(listed(made.id));
    EXPECT_EQ(listed(made.id)->title, QStringLiteral("Blank Fen"));
    ASSERT_NO_FATAL_FAILURE(clickSidebarRow(made.id));
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument() || library->showError(); }));
    EXPECT_FALSE(library->showError()) << library->errorMessage().toStdString();
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->id, made.id);
    EXPECT_TRUE(library->currentDocument()->content.string().isEmpty());
}

// The books' word counts come from their text: restart after restart, and for a draft attached
// to a series from the add-book sheet at once.
TEST_F(LibraryRestartTest, BooksKeepTheirWordCountsAcrossRestartsAndWhenAttached)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* saga = context().create<WritingSeries>(QStringLiteral("Fen Saga"));
    const QString sagaID = saga->id();
    ASSERT_TRUE(context().save());
    const WritingDocument first = createWithKeys(QStringLiteral("Reed Letters"));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("Mist lay over the reeds at dawn")));
    const WritingDocument second = createWithKeys(QStringLiteral("Marsh Songs"));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("The heron waited by the sluice gate all day long")));
    state().handleNavigation(NavigationDestination::of(Kind::home));
    const std::map<QUuid, qint64> words{{first.id, 7}, {second.id, 10}};
    // The count home shows beside a recent draft.
    const auto homeWords = [&](const QString& title) {
        for (auto* row : window().findChildren<QAbstractButton*>(QStringLiteral("recentDocumentRow")))
            if (row->accessibleName() == title && row->isVisible())
                if (auto* label = row->findChild<QLabel*>(QStringLiteral("words")))
                    return label->text();
        return QString();
    };

    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            // As a count once taken from a draft listed without its text left it.
            manuscriptOf(first.id)->currentWordCount = 0;
            ASSERT_TRUE(context().save());
        }
        ASSERT_NO_FATAL_FAILURE(restart());
        for (const auto& [id, count] : words) {
            ASSERT_TRUE(manuscriptOf(id));
            EXPECT_EQ(manuscriptOf(id)->currentWordCount(), count);
        }
        EXPECT_TRUE(pumpUntil([&] { return homeWords(QStringLiteral("Reed Letters")) == QStringLiteral("7")
                                           && homeWords(QStringLiteral("Marsh Songs")) == QStringLiteral("10"); }, 5000))
            << homeWords(QStringLiteral("Reed Letters")).toStdString() << " / " << homeWords(QStringLiteral("Marsh Songs")).toStdString();
    }

    // The first book joins the series from the add-book sheet: the series counts its words.
    state().handleNavigation(NavigationDestination::series(sagaID));
    ASSERT_TRUE(pumpUntil([&] { return shell().content()->seriesWorkspace() != nullptr; }, 3000));
    SeriesWorkspaceView* page = shell().content()->seriesWorkspace();
    QTest::mouseClick(page->addBookButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return page->addBookSheet() && page->addBookSheet()->isVisible(); }, 3000));
    QAbstractButton* reed = nullptr;
    for (QAbstractButton* b : page->addBookSheet()->recentDraftButtons())
        if (b->text().contains(QStringLiteral("Reed Letters")) || b->accessibleName().contains(QStringLiteral("Reed Letters")))
            reed = b;
    ASSERT_TRUE(reed);
    QTest::mouseClick(reed, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return page->totalsText().startsWith(QStringLiteral("1 books")); }, 3000))
        << page->totalsText().toStdString();
    EXPECT_EQ(page->totalsText().toStdString(), "1 books · 7 words");
}

// A web page imported as a draft looks the same after Ctrl+S and a restart: its body at the
// size it is shown at (no size of its own), its heading a heading, and the line feed after
// "</html>" adds nothing to its last paragraph, so typing at the end follows the last word.
TEST_F(LibraryRestartTest, AnImportedWebPageLooksTheSameAfterASaveAndARestart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString path = root.filePath(QStringLiteral("Web Book.html"));
    ASSERT_TRUE(test::writeFile(path, "<html><head><title>Web Book</title></head><body><h1>Web Book</h1>"
                                      "<p>The heron waited by the sluice.</p></body></html>\n"));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(library->currentDocument());
    const QUuid id = library->currentDocument()->id;
    const auto editor = [&]() -> RichTextEditor* {
        return window().documentEditor() && window().documentEditor()->isVisible() ? window().documentEditor()->editor()
                                                                                   : nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->plainText().contains(u"sluice"); }));
    const TextFont heading{QString(), 28, true, false};
    const auto fontOf = [&](const QString& words) {
        const AttributedString shown = editor()->attributedText();
        const int at = int(shown.string().indexOf(words));
        EXPECT_GE(at, 0) << shown.string().toStdString();
        return at < 0 ? std::optional<TextFont>(TextFont{QStringLiteral("missing")}) : shown.attributes(at).font;
    };
    EXPECT_EQ(fontOf(QStringLiteral("Web Book")), heading);
    const std::optional<TextFont> body = fontOf(QStringLiteral("The heron"));
    EXPECT_EQ(body, std::nullopt);

    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget* view = editor()->textView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral(" It rained."));
    const QString expected = QStringLiteral("Web Book\nThe heron waited by the sluice. It rained.");
    EXPECT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == expected; }))
        << library->currentDocument()->content.string().toStdString();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }));
    ASSERT_TRUE(fileOf(id).endsWith(QStringLiteral(".html"))) << fileOf(id).toStdString();

    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_NO_FATAL_FAILURE(clickSidebarRow(id));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->id == id && editor()
            && editor()->plainText() == expected;
    })) << (editor() ? editor()->plainText().toStdString() : std::string("no editor"));
    EXPECT_EQ(fontOf(QStringLiteral("Web Book")), heading);
    EXPECT_EQ(fontOf(QStringLiteral("The heron")), body);
    EXPECT_EQ(fontOf(QStringLiteral("It rained")), body);
}

// What a stop of the program right after an import leaves on disk: the draft's file, and with it
// the catalog entry that holds its title.
TEST_F(LibraryRestartTest, AnImportedDraftHasItsTitleStoredByTheTimeItsFileIsOnDisk)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString path = root.filePath(QStringLiteral("Salt Marsh.docx"));
    ASSERT_TRUE(test::writeFile(path, test::bodyPackage(QStringLiteral("<w:p><w:r><w:t>The tide came in.</w:t></w:r></w:p>"))));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(library->currentDocument());
    const QUuid id = library->currentDocument()->id;

    ASSERT_FALSE(fileOf(id).isEmpty());
    const Settings onDisk(settingsFile());
    QStringList titles;
    for (const auto& record : decodeCatalogRecords(onDisk.value<QByteArray>(QStringLiteral("documentCatalog"), {})).records)
        if (record.id == id)
            titles << record.title;
    EXPECT_EQ(titles, QStringList{QStringLiteral("Salt Marsh")});
}

// A rename is stored with the lists as it happens, so a stop right after it keeps the new title.
TEST_F(LibraryRestartTest, ARenameIsOnDiskAsSoonAsItIsMade)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const WritingDocument draft = library->createDocument(QStringLiteral("My Book"), true);
    library->renameDocument(draft, QStringLiteral("Quick Rename"));

    const Settings onDisk(settingsFile());
    QStringList titles;
    for (const auto& record : decodeCatalogRecords(onDisk.value<QByteArray>(QStringLiteral("documentCatalog"), {})).records)
        if (record.id == draft.id)
            titles << record.title;
    EXPECT_EQ(titles, QStringList{QStringLiteral("Quick Rename")});
}

// Every change of the lists that is not typing (a save, Save As, opening, untracking, deleting)
// is in the settings file when the call returns: a stop right after it loses none of them.
TEST_F(LibraryRestartTest, ListChangesAreOnDiskAsSoonAsTheyAreMade)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto storedCatalog = [&] {
        const Settings onDisk(settingsFile());
        return decodeCatalogRecords(onDisk.value<QByteArray>(QStringLiteral("documentCatalog"), {})).records;
    };
    const auto storedRecord = [&](const QUuid& id) -> std::optional<DocumentCatalogMetadata> {
        for (const auto& record : storedCatalog())
            if (record.id == id)
                return record;
        return std::nullopt;
    };
    const auto storedRecentIds = [&] {
        const Settings onDisk(settingsFile());
        QList<QUuid> ids;
        for (const auto& record : decodeRecentRecords(onDisk.value<QByteArray>(QStringLiteral("recentDocuments"), {})).records)
            ids << record.id;
        return ids;
    };

    const WritingDocument first = library->createDocument(QStringLiteral("First"), true);
    const WritingDocument second = library->createDocument(QStringLiteral("Second"), false);
    const WritingDocument third = library->createDocument(QStringLiteral("Third"), false);

    // A finished save: the stored preview is the text just written.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Salt on the glass.")); });
    library->markDocumentModified();
    library->manualSave();
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges() && QFileInfo(fileOf(first.id)).size() > 0; }));
    ASSERT_TRUE(storedRecord(first.id));
    EXPECT_EQ(storedRecord(first.id)->previewText, QStringLiteral("Salt on the glass."));

    // Save As onto a new file: the stored record follows it.
    const QString chosen = root.filePath(QStringLiteral("elsewhere/First.final.rtf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).path()));
    library->documentSaveAs().setPanel([chosen](LibrarySaveAs::PanelRequest)
                                           -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        co_return LibrarySaveAs::PanelChoice{chosen, true};
    });
    library->saveAs();
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->title == QStringLiteral("First.final"); }));
    ASSERT_TRUE(storedRecord(first.id));
    EXPECT_EQ(storedRecord(first.id)->title, QStringLiteral("First.final"));
    EXPECT_EQ(storedRecord(first.id)->originalFileBookmark, QDir::cleanPath(chosen).toUtf8());

    // Opening puts the book first among the stored recents.
    library->openDocument(second);
    ASSERT_FALSE(storedRecentIds().isEmpty());
    EXPECT_EQ(storedRecentIds().front(), second.id);

    // Untracking and deleting take the books out of the stored lists.
    EXPECT_TRUE(QCoro::waitFor(library->stopTrackingDocument(second)));
    EXPECT_FALSE(storedRecord(second.id));
    EXPECT_FALSE(storedRecentIds().contains(second.id));
    EXPECT_TRUE(library->removeRecentDocument(third));
    EXPECT_FALSE(storedRecord(third.id));
    EXPECT_FALSE(storedRecentIds().contains(third.id));
}

// A Markdown book listed after a restart (its text not read yet) shows on Home's Continue
// Writing card as the author reads it: no emphasis marks, no escapes, no front matter.
// The Library is built once and kept: a draft written after it was first shown is dated from
// the moment the card is drawn, never "in" the future.
TEST_F(LibraryRestartTest, TheLibraryDatesADraftWrittenAfterItWasFirstShownInThePast)
{
    ASSERT_NO_FATAL_FAILURE(start());
    state().handleNavigation(NavigationDestination::of(Kind::library));
    ASSERT_TRUE(pumpUntil([&] { return qobject_cast<LibraryView*>(shell().content()->libraryScreen()); }));
    const WritingDocument book = createWithKeys(QStringLiteral("Late Tide"));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("The tide came late")));
    state().handleNavigation(NavigationDestination::of(Kind::library));
    LibraryView* libraryScreen = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        libraryScreen = qobject_cast<LibraryView*>(shell().content()->libraryScreen());
        return libraryScreen && libraryScreen->grid()->model() && libraryScreen->grid()->model()->rowCount() == 1;
    }));
    const QString when = libraryScreen->grid()->model()->index(0, 0).data(Qt::StatusTipRole).toString();
    EXPECT_TRUE(when.endsWith(QStringLiteral(" ago"))) << when.toStdString();
    ASSERT_NO_FATAL_FAILURE(stop());
}

TEST_F(LibraryRestartTest, HomeShowsAMarkdownBooksOpeningAsPlainText)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString path = root.filePath(QStringLiteral("Fen Notes.md"));
    ASSERT_TRUE(test::writeFile(path, "---\ntitle: \"Fen Notes\"\n---\n\n**The** heron waits at the\\_end of the *dyke*.\n"));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(library->currentDocument());
    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_NO_FATAL_FAILURE(restart());
    state().handleNavigation(NavigationDestination::of(Kind::home));
    QString shown;
    EXPECT_TRUE(pumpUntil([&] {
        for (QLabel* label : window().findChildren<QLabel*>(QStringLiteral("focusPreview")))
            if (label->isVisible())
                shown = label->text();
        return shown == QStringLiteral("The heron waits at the_end of the dyke.");
    })) << shown.toStdString();
}

// After Save As onto a file of its own, the book opens from that file: Home's Continue Writing
// card shows that file's words after a restart, not the library's older copy.
TEST_F(LibraryRestartTest, HomeShowsTheTextABookOpensWithAfterSaveAsOntoItsOwnFile)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const WritingDocument draft = createWithKeys(QStringLiteral("Harbor"));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("The tide came in.")));
    const QString chosen = root.filePath(QStringLiteral("elsewhere/Harbor Night.rtf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).path()));
    library->documentSaveAs().setPanel([chosen](LibrarySaveAs::PanelRequest)
                                           -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        co_return LibrarySaveAs::PanelChoice{chosen, true};
    });
    library->saveAs();
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->title == QStringLiteral("Harbor Night"); }));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral(" Night fell.")));
    ASSERT_TRUE(pumpUntil([&] { return test::readFile(chosen).contains("Night fell."); }));
    ASSERT_FALSE(test::readFile(fileOf(draft.id)).contains("Night fell.")) << "the library's copy is the older one";
    // The written file is remembered, so the next start lists the book without reading it.
    ASSERT_TRUE(pumpUntil([&] {
        const auto remembered = library->catalogStore().rememberedFile(draft.id);
        return remembered && remembered->path == QDir::cleanPath(chosen);
    }, 10000));

    ASSERT_NO_FATAL_FAILURE(restart());
    state().handleNavigation(NavigationDestination::of(Kind::home));
    QString shown;
    EXPECT_TRUE(pumpUntil([&] {
        for (QLabel* label : window().findChildren<QLabel*>(QStringLiteral("focusPreview")))
            if (label->isVisible())
                shown = label->text();
        return shown.contains(QStringLiteral("Night fell."));
    })) << shown.toStdString();
}

// A draft whose first page ends with a break typed with Ctrl+Shift+Return: Home's Continue
// Writing card reads the words on either side of the break apart, before and after a restart.
TEST_F(LibraryRestartTest, HomeShowsTheWordsAroundAPageBreakApart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    createWithKeys(QStringLiteral("Fen Office"));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("The end of the first page.")));
    QWidget* view = window().documentEditor()->editor()->textView();
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("The first office was flooded.")));
    ASSERT_EQ(library->currentDocument()->content.string(),
              QStringLiteral("The end of the first page.\fThe first office was flooded."));
    const QString expected = QStringLiteral("The end of the first page. The first office was flooded.");
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "as typed");
        if (restarted) {
            ASSERT_NO_FATAL_FAILURE(restart());
        }
        state().handleNavigation(NavigationDestination::of(Kind::home));
        QString shown;
        EXPECT_TRUE(pumpUntil([&] {
            for (QLabel* label : window().findChildren<QLabel*>(QStringLiteral("focusPreview")))
                if (label->isVisible())
                    shown = label->text();
            return shown == expected;
        })) << shown.toStdString();
    }
}

// Every import keeps the imported file as the first version of the draft's history, so the
// state it came in with can always be restored: in the history the author opens at once, and
// after a restart.
TEST_F(LibraryRestartTest, AnImportedDraftHasTheImportedFileAsItsFirstVersion)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"Heron.md", "# Heron\n\nThe heron *waited* by the sluice.\n"},
        {"Heron.txt", "The heron waited by the sluice.\n"},
        {"Heron.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0 Times;}\\f0 The heron waited by the sluice.\\par}"},
        {"Heron.html", "<html><body><p>The heron <b>waited</b> by the sluice.</p></body></html>"},
        {"Heron.docx", test::bodyPackage(QStringLiteral("<w:p><w:r><w:t>The heron waited by the sluice.</w:t></w:r></w:p>"))},
    };
    std::map<QUuid, QByteArray> imported;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = root.filePath(QString::fromUtf8(file.name));
        ASSERT_TRUE(test::writeFile(path, file.bytes));
        ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
        ASSERT_TRUE(library->currentDocument());
        const QUuid id = library->currentDocument()->id;
        ASSERT_TRUE(pumpUntil([&] { return window().documentEditor() && window().documentEditor()->isVisible(); }));
        // The author opens the history with its button in the editor's header.
        QToolButton* button = nullptr;
        for (auto* b : window().documentEditor()->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Version History"))
                button = b;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            VersionHistoryView* history = window().documentEditor()->historyView();
            return history && history->isVisible() && !history->isLoading() && !history->revisions().empty();
        }, 5000)) << "the history shows no version";
        QTest::mouseClick(button, Qt::LeftButton);
        imported[id] = file.bytes;
    }
    // The oldest version holds the imported bytes themselves, today and after a restart.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 1) {
            ASSERT_NO_FATAL_FAILURE(restart());
        }
        for (const auto& [id, bytes] : imported) {
            const auto history = test::awaitResult(library->revisions().revisionHistory(id));
            ASSERT_TRUE(history);
            ASSERT_FALSE(history->empty());
            const auto oldest = std::min_element(history->begin(), history->end(), [](const auto& a, const auto& b) {
                return a.modifiedAt < b.modifiedAt;
            });
            EXPECT_EQ(oldest->content, bytes);
            EXPECT_TRUE(oldest->text.contains(QStringLiteral("The heron"))) << oldest->text.toStdString();
        }
    }
}

// The note the window's banner shows (news, not a failure), or nothing.
QString LibraryRestartTest::noteShown()
{
    auto* banner = window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner"));
    if (!banner || !banner->isVisible() || banner->tone() != ErrorBanner::Tone::information)
        return {};
    return banner->message();
}

// A text file becomes a plain-text draft, kept as a .txt file like the one it came from, and a
// Markdown file keeps its emphasis. Import hands back the document alone: no note opens over the
// draft, and the library's copy is the file as it came until the author saves.
TEST_F(LibraryRestartTest, AnImportedTextFileIsKeptAsItCameWithoutANote)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const struct {
        const char* name;
        QByteArray bytes;
        DocumentFormat format;
        const char* suffix;
    } files[] = {
        {"Fen Diary.txt", "The heron waited by the sluice.\n", DocumentFormat::plainText, ".txt"},
        {"Fen Notes.md", "The heron *waited* by the sluice.\n", DocumentFormat::markdown, ".md"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = root.filePath(QString::fromUtf8(file.name));
        ASSERT_TRUE(test::writeFile(path, file.bytes));
        ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
        ASSERT_TRUE(library->currentDocument());
        const QUuid id = library->currentDocument()->id;
        EXPECT_EQ(library->currentDocument()->originalFormat, file.format);
        ASSERT_TRUE(pumpUntil([&] {
            return window().documentEditor() && window().documentEditor()->isVisible() && window().documentEditor()->editor()
                && window().documentEditor()->editor()->plainText().contains(u"sluice");
        }));
        QApplication::processEvents();
        EXPECT_TRUE(noteShown().isEmpty()) << noteShown().toStdString();
        EXPECT_EQ(test::readFile(fileOf(id)), file.bytes);
        EXPECT_TRUE(fileOf(id).endsWith(QString::fromLatin1(file.suffix))) << fileOf(id).toStdString();
    }
}

// A file whose kind the importer does not recognise (text named .doc or .docx) is read as
// what it holds and stored in a form its draft reads back: after a restart it opens with the
// words it showed. A draft an earlier version stored as the file's bytes under .rtf opens too.
TEST_F(LibraryRestartTest, AFileOfAnUnrecognisedKindOpensAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString words = QStringLiteral("The heron waited by the sluice.\nThe tide came in at dusk.");
    const auto editorText = [&] {
        return window().documentEditor() && window().documentEditor()->isVisible() && window().documentEditor()->editor()
            ? window().documentEditor()->editor()->plainText()
            : QString();
    };
    std::vector<QUuid> imported;
    for (const char* name : {"note.doc", "broken.docx"}) {
        SCOPED_TRACE(name);
        const QString path = root.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(test::writeFile(path, words.toUtf8()));
        ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
        ASSERT_TRUE(library->currentDocument());
        imported.push_back(library->currentDocument()->id);
        EXPECT_TRUE(pumpUntil([&] { return editorText() == words; })) << editorText().toStdString();
        const QByteArray stored = test::readFile(fileOf(imported.back()));
        EXPECT_TRUE(stored.startsWith("{\\rtf")) << fileOf(imported.back()).toStdString() << ": " << stored.left(60).toStdString();
    }
    state().handleNavigation(NavigationDestination::of(Kind::home));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "stored by an earlier version" : "as imported");
        ASSERT_NO_FATAL_FAILURE(stop());
        if (run == 1) {
            ASSERT_TRUE(test::writeFile(fileOf(imported.front()), words.toUtf8()));
        }
        ASSERT_NO_FATAL_FAILURE(start());
        for (const QUuid& id : imported) {
            library->setShowError(false);
            ASSERT_NO_FATAL_FAILURE(clickSidebarRow(id));
            ASSERT_TRUE(pumpUntil([&] {
                return (library->currentDocument() && library->currentDocument()->id == id && editorText() == words)
                    || library->showError();
            })) << editorText().toStdString();
            ASSERT_FALSE(library->showError()) << library->errorMessage().toStdString();
            EXPECT_EQ(library->currentDocument()->content.string(), words);
            state().handleNavigation(NavigationDestination::of(Kind::home));
        }
    }
}

// When LibreOffice cannot convert a Word 97-2003 file (here: the temporary folder it works in
// is gone), its text is recovered without its formatting, and
// its paragraphs are paragraphs of the draft, never carriage returns inside one.
TEST_F(LibraryRestartTest, AWordFileReadWithoutLibreOfficeKeepsItsParagraphs)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList paragraphs{QStringLiteral("The first paragraph of an old manuscript, kept in Word."),
                                 QStringLiteral("A second paragraph, long enough to be found as text."),
                                 QStringLiteral("And a third one, so that the text runs past a hundred letters.")};
    QByteArray text(6, '\0');
    for (const QString& paragraph : paragraphs) {
        const QString withEnd = paragraph + u'\r';
        text.append(reinterpret_cast<const char*>(withEnd.utf16()), withEnd.size() * 2);
    }
    const QString path = root.filePath(QStringLiteral("Old Manuscript.doc"));
    ASSERT_TRUE(test::writeFile(path, test::compoundFile(QStringLiteral("WordDocument"), test::wordStream(text))));

    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("gone"))));
    const bool importedIt = test::awaitResult(app->entry().fileImport().handleFileImport({path}));
    qputenv("TMPDIR", temporary);
    ASSERT_TRUE(importedIt);
    ASSERT_TRUE(library->currentDocument());
    const QString content = library->currentDocument()->content.string();
    EXPECT_FALSE(content.contains(u'\r')) << content.toStdString();
    EXPECT_EQ(content.split(u'\n', Qt::SkipEmptyParts).join(u'|').toStdString(), paragraphs.join(u'|').toStdString());
}

// LibreOffice converts Word 97-2003 files with a profile of its own, kept for the next import in
// the application's private cache folder; the one an earlier version left in the open cache
// folder goes.
TEST_F(LibraryRestartTest, AWordFileIsConvertedWithAProfileInThePrivateCacheFolder)
{
    QTemporaryDir work;
    AttributedString source(QStringLiteral("The first paragraph of an old manuscript.\nA second one follows."));
    source.modifyAttributes({4, 5}, [](TextAttributes& a) { a.font = TextFont{QStringLiteral("Liberation Serif"), 12, true, false}; });
    ASSERT_TRUE(test::writeFile(work.filePath(QStringLiteral("source.rtf")), RtfWriter::write(source)));
    const QString doc = work.filePath(QStringLiteral("source.doc"));
    ASSERT_TRUE(test::runLibreOffice({QStringLiteral("--convert-to"), QStringLiteral("doc:MS Word 97"),
                                      QStringLiteral("--outdir"), work.path(), work.filePath(QStringLiteral("source.rtf"))},
                                     doc));
    const QString openCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString oldProfile = QDir(openCache).filePath(QStringLiteral("libreoffice-profile"));
    ASSERT_TRUE(QDir().mkpath(QDir(oldProfile).filePath(QStringLiteral("user"))));
    ASSERT_TRUE(test::writeFile(QDir(oldProfile).filePath(QStringLiteral("user/leftover")), "left by an earlier version"));

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({doc})));
    ASSERT_TRUE(library->currentDocument());
    const AttributedString& content = library->currentDocument()->content;
    EXPECT_TRUE(content.string().startsWith(source.string())) << content.string().toStdString();
    EXPECT_TRUE(content.attributes(5).font && content.attributes(5).font->bold);
    EXPECT_TRUE(noteShown().isEmpty()) << noteShown().toStdString();

    const QString privateCache = AppIdentity::cacheDirectory();
    EXPECT_TRUE(QFileInfo::exists(QDir(privateCache).filePath(QStringLiteral("libreoffice-profile/user"))));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(privateCache).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(QFileInfo::exists(oldProfile));
}

// Restoring a version from the history the author opens, in the main window and in a pop-out
// window: the saved draft it replaces is already the newest version, so the restore adds one
// entry, the restored draft, on top; the confirmation's title shows whole; and the comparison
// then measures against the restored draft.
TEST_F(LibraryRestartTest, RestoringAVersionAddsTheRestoredDraftAndTheComparisonFollowsIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    library->setAutoSaveEnabled(true);
    for (const bool popOut : {false, true}) {
        SCOPED_TRACE(popOut ? "pop-out window" : "main window");
        const WritingDocument heron = createWithKeys(popOut ? QStringLiteral("Egret") : QStringLiteral("Heron"));
        DocumentEditorView* screen = window().documentEditor()->screen();
        QWidget* typingWindow = &window();
        DocumentWindow* popped = nullptr;
        if (popOut) {
            CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                         QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(heron.id)}});
            ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().size() == 1; }));
            popped = DocumentWindow::openWindows().front();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popped));
            // The main window shows the draft too; a version is restored where the draft is
            // open once only, so the main window moves on to another draft first.
            window().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
            createWithKeys(QStringLiteral("Elsewhere"));
            ASSERT_NE(library->currentDocument()->id, heron.id);
            screen = popped->screen();
            typingWindow = popped;
        }
        const auto hasUnsaved = [&] {
            return popped ? popped->session()->hasUnsavedChanges() : library->hasUnsavedChanges();
        };
        for (const QString& words : {QStringLiteral("The heron waited."), QStringLiteral(" The tide came in.")}) {
            typingWindow->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(typingWindow));
            QWidget* view = screen->editor()->textView();
            view->setFocus();
            QTest::keyClicks(view, words);
            QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(pumpUntil([&] { return !hasUnsaved() && !screen->editor()->hasPendingSync(); }));
        }
        QToolButton* button = nullptr;
        for (auto* b : screen->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Version History"))
                button = b;
        if (popped)
            popped->setShowsHistory(true);
        else if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        VersionHistoryView* history = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            history = screen->historyView();
            return history && history->isVisible() && !history->isLoading() && history->revisions().size() >= 2;
        }, 5000));
        const std::vector<RevisionSnapshotStore::Entry> before = history->revisions();
        // The oldest version, the one sentence, is picked and restored.
        const RevisionSnapshotStore::Entry oldest = before.back();
        history->select(oldest.id);
        // Return on the row opens its detail where the history is too narrow to show both.
        QTest::keyClick(history->findChild<QListWidget*>(), Qt::Key_Return);
        ASSERT_EQ(history->selection(), oldest.id);
        ASSERT_TRUE(pumpUntil([&] { return history->restoreButton()->isVisible(); }));
        QTest::mouseClick(history->restoreButton(), Qt::LeftButton);
        QMessageBox* confirmation = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (confirmation = history->confirmation()) && confirmation->isVisible(); }));
        EXPECT_EQ(confirmation->windowTitle(), QStringLiteral("Restore this version?"));
        EXPECT_GE(confirmation->width(), confirmation->fontMetrics().horizontalAdvance(confirmation->windowTitle()) * 2)
            << "the title bar has no room for the whole title";
        QPushButton* restore = nullptr;
        for (QAbstractButton* b : confirmation->buttons())
            if (b->text() == QStringLiteral("Restore"))
                restore = qobject_cast<QPushButton*>(b);
        ASSERT_TRUE(restore);
        QTest::mouseClick(restore, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !history->isRestoring() && history->status(); }, 5000));
        ASSERT_EQ(history->status()->kind, VersionHistoryView::RestoreStatus::Kind::saved)
            << history->status()->text.toStdString();
        EXPECT_FALSE(hasUnsaved()) << "the restored draft is the saved one";

        const std::vector<RevisionSnapshotStore::Entry> after = history->revisions();
        ASSERT_EQ(after.size(), before.size() + 1) << "only the restored draft is new";
        EXPECT_EQ(after[1].id, before.front().id) << "the draft replaced was already the newest version";
        const auto newest = test::awaitResult(library->revisions().revisionText(after.front().id, heron.id));
        ASSERT_TRUE(newest);
        EXPECT_EQ(*newest, QStringLiteral("The heron waited."));

        // The picked version now is the current draft: nothing differs any more.
        auto* comparison = qobject_cast<RevisionComparisonView*>(history->detail());
        ASSERT_TRUE(comparison);
        EXPECT_TRUE(pumpUntil([&] { return comparison->changes() && comparison->changes()->empty(); }))
            << comparison->bodyMessage().toStdString();
        if (popped) {
            popped->close();
            ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().isEmpty(); }));
        } else {
            screen->setShowsHistory(false);
        }
    }
}

enum class ListDamage { entryUnreadable, entryMissing, settingsAndBackupUnreadable };

std::string damageName(ListDamage damage)
{
    switch (damage) {
    case ListDamage::entryUnreadable: return "entryUnreadable";
    case ListDamage::entryMissing: return "entryMissing";
    case ListDamage::settingsAndBackupUnreadable: return "settingsAndBackupUnreadable";
    }
    return "";
}

class LibraryListDamageTest : public LibraryRestartTest, public ::testing::WithParamInterface<ListDamage> {
protected:
    // Changes the stored catalog while the program is not running.
    void editStoredCatalog(const QUuid& id, bool drop)
    {
        Settings stored(settingsFile());
        QJsonArray records = QJsonDocument::fromJson(stored.value<QByteArray>(QStringLiteral("documentCatalog"), {})).array();
        for (qsizetype i = 0; i < records.size(); ++i) {
            QJsonObject record = records[i].toObject();
            if (record.value(QStringLiteral("id")).toString() != Uuid::canonical(id))
                continue;
            if (drop) {
                records.removeAt(i);
            } else {
                record.insert(QStringLiteral("title"), 42);
                records[i] = record;
            }
            break;
        }
        stored.setValue(QStringLiteral("documentCatalog"), QJsonDocument(records).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(stored.sync());
    }
};

// A book whose stored catalog entry was lost keeps the title its book record holds, restart
// after restart; the record is never retitled "Untitled Draft".
TEST_P(LibraryListDamageTest, ABookKeepsItsTitleWhenTheStoredListsAreDamaged)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const WritingDocument book = createWithKeys(QStringLiteral("Reed Letters"));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("Mist lay over the reeds")));
    // Nobody has touched the book for three days: its record and its file say so.
    const QDateTime untouched = QDateTime::currentDateTimeUtc().addDays(-3);
    manuscriptOf(book.id)->lastEditedAt = untouched;
    ASSERT_TRUE(context().save());
    ASSERT_NO_FATAL_FAILURE(stop());
    {
        QFile file(fileOf(book.id));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(untouched, QFileDevice::FileModificationTime));
    }

    switch (GetParam()) {
    case ListDamage::entryUnreadable: ASSERT_NO_FATAL_FAILURE(editStoredCatalog(book.id, false)); break;
    case ListDamage::entryMissing: ASSERT_NO_FATAL_FAILURE(editStoredCatalog(book.id, true)); break;
    case ListDamage::settingsAndBackupUnreadable:
        ASSERT_TRUE(test::writeFile(settingsFile(), "{\"values\": garbage"));
        ASSERT_TRUE(test::writeFile(settingsFile() + QStringLiteral(".backup"), "{\"values\": more garbage"));
        break;
    }

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(listed(book.id));
        EXPECT_EQ(listed(book.id)->title.toStdString(), "Reed Letters");
        ASSERT_TRUE(manuscriptOf(book.id));
        EXPECT_EQ(manuscriptOf(book.id)->title().toStdString(), "Reed Letters");
        // The rebuilt list dates the book by its file and its record, not by the rebuild.
        EXPECT_LT(std::abs(listed(book.id)->lastModified.secsTo(untouched)), 5)
            << listed(book.id)->lastModified.toString(Qt::ISODate).toStdString();
        EXPECT_LT(std::abs(manuscriptOf(book.id)->lastEditedAt().secsTo(untouched)), 5)
            << manuscriptOf(book.id)->lastEditedAt().toString(Qt::ISODate).toStdString();
        state().handleNavigation(NavigationDestination::of(Kind::home));
        QString updated;
        EXPECT_TRUE(pumpUntil([&] {
            for (auto* row : window().findChildren<QAbstractButton*>(QStringLiteral("recentDocumentRow")))
                if (row->isVisible() && row->accessibleName() == QStringLiteral("Reed Letters"))
                    if (auto* label = row->findChild<QLabel*>(QStringLiteral("updated")))
                        updated = label->text();
            return !updated.isEmpty();
        }));
        EXPECT_FALSE(updated.contains(QStringLiteral("sec")) || updated.contains(QStringLiteral("min")))
            << updated.toStdString();
        ASSERT_NO_FATAL_FAILURE(stop());
        // The title is shown from the book record, not written back: the stored entry stays as
        // the damage left it until the author changes the book.
        if (GetParam() != ListDamage::settingsAndBackupUnreadable) {
            Settings stored(settingsFile());
            const QJsonArray records =
                QJsonDocument::fromJson(stored.value<QByteArray>(QStringLiteral("documentCatalog"), {})).array();
            bool readableEntry = false;
            for (const QJsonValue& record : records)
                readableEntry = readableEntry
                    || (record.toObject().value(QStringLiteral("id")).toString() == Uuid::canonical(book.id)
                        && record.toObject().value(QStringLiteral("title")).isString());
            EXPECT_FALSE(readableEntry);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, LibraryListDamageTest,
                         ::testing::Values(ListDamage::entryUnreadable, ListDamage::entryMissing,
                                           ListDamage::settingsAndBackupUnreadable),
                         [](const auto& info) { return damageName(info.param); });

enum class FileDamage { emptied, emptyDocxInItsPlace, garbled, removed };

std::string damageName(FileDamage damage)
{
    switch (damage) {
    case FileDamage::emptied: return "emptied";
    case FileDamage::emptyDocxInItsPlace: return "emptyDocxInItsPlace";
    case FileDamage::garbled: return "garbled";
    case FileDamage::removed: return "removed";
    }
    return "";
}

class LibraryFileDamageTest : public LibraryRestartTest, public ::testing::WithParamInterface<FileDamage> {};

// A book whose file was left empty, damaged or taken away stays listed with its title and its
// history, and nothing is deleted, written over or made up in its place. An empty file opens as
// an empty draft, so its history can be reached from its editor; a damaged or missing one does
// not open. Either way the author is told why.
TEST_P(LibraryFileDamageTest, ABookWithAnEmptyOrDamagedFileStaysListedAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const WritingDocument book = createWithKeys(QStringLiteral("Reed Letters"));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral("Mist lay over the reeds")));
    ASSERT_NO_FATAL_FAILURE(typeAndSave(QStringLiteral(" at dawn")));
    state().handleNavigation(NavigationDestination::of(Kind::home));
    ASSERT_NO_FATAL_FAILURE(stop());

    QString damaged = fileOf(book.id);
    ASSERT_FALSE(damaged.isEmpty());
    QByteArray bytes;
    if (GetParam() != FileDamage::emptied) {
        ASSERT_TRUE(QFile::remove(damaged));
        damaged = QDir(documentsFolder()).filePath(Uuid::canonical(book.id) + QStringLiteral(".docx"));
    }
    if (GetParam() == FileDamage::garbled)
        bytes = "PK not a package";
    const bool removed = GetParam() == FileDamage::removed;
    if (!removed) {
        ASSERT_TRUE(test::writeFile(damaged, bytes));
    }
    const bool opens = GetParam() != FileDamage::garbled && !removed;

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(listed(book.id));
        EXPECT_EQ(listed(book.id)->title.toStdString(), "Reed Letters");
        // Home and the Library say what the file holds: nothing for an empty one, and for a
        // damaged one that it cannot be read, never that it is an empty draft with words.
        state().handleNavigation(NavigationDestination::of(Kind::home));
        const QString preview = opens     ? QStringLiteral("Empty draft ready for the next scene.")
                                : removed ? QStringLiteral("This draft’s file can’t be found.")
                                          : QStringLiteral("This draft’s file is damaged and can’t be read.");
        QString shown;
        EXPECT_TRUE(pumpUntil([&] {
            shown.clear();
            for (QLabel* label : window().findChildren<QLabel*>(QStringLiteral("focusPreview")))
                if (label->isVisible())
                    shown = label->text();
            return shown == preview;
        })) << shown.toStdString();
        EXPECT_TRUE(pumpUntil([&] { return badgeTexts().contains(QStringLiteral("0 words")); }))
            << badgeTexts().join(u'|').toStdString();
        state().handleNavigation(NavigationDestination::of(Kind::library));
        LibraryView* libraryScreen = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            libraryScreen = qobject_cast<LibraryView*>(shell().content()->libraryScreen());
            return libraryScreen && libraryScreen->grid()->model() && libraryScreen->grid()->model()->rowCount() == 1;
        }));
        const QString card = libraryScreen->grid()->model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString();
        EXPECT_EQ(card.toStdString(), opens ? "Empty document" : preview.toStdString());
        const auto history = test::awaitResult(library->revisions().revisionHistoryEntries(book.id));
        ASSERT_TRUE(history);
        EXPECT_FALSE(history->empty());

        ASSERT_NO_FATAL_FAILURE(clickSidebarRow(book.id));
        ASSERT_TRUE(pumpUntil([&] { return library->showError(); }));
        const QString told = library->errorMessage();
        // A file that cannot be opened, gone or damaged, is told in the one sentence.
        if (opens)
            EXPECT_TRUE(told.contains(QStringLiteral("is empty"))) << told.toStdString();
        else
            EXPECT_EQ(told, QStringLiteral("Couldn’t open this draft. Try opening it again when the file is available."));
        EXPECT_EQ(library->currentDocument().has_value(), opens);
        if (opens) {
            EXPECT_EQ(library->currentDocument()->id, book.id);
            EXPECT_TRUE(library->currentDocument()->content.string().isEmpty());
        }
        library->setShowError(false);
        state().handleNavigation(NavigationDestination::of(Kind::home));
        ASSERT_NO_FATAL_FAILURE(stop());
        if (removed)
            EXPECT_TRUE(QDir(documentsFolder()).entryList(QDir::Files).isEmpty());
        else
            EXPECT_EQ(test::readFile(damaged), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, LibraryFileDamageTest,
                         ::testing::Values(FileDamage::emptied, FileDamage::emptyDocxInItsPlace, FileDamage::garbled,
                                           FileDamage::removed),
                         [](const auto& info) { return damageName(info.param); });

} // namespace library_restart_tests

using namespace library_restart_tests;
