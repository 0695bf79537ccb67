// The asset browser of a book and of a series over a real store file and temporary asset
// folders, driven with mouse and key events: scope, order and the limit line, kind filters,
// adding several files through the panel, opening, editing, recovering and deleting.

#include "support/MessageBoxes.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"

#include "models/workspace/WorkspaceAsset.h"
#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/writing/WritingSeries.h"
#include "services/CommandCenter.h"
#include "support/AppearanceShots.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "theme/ThemeLabel.h"
#include "theme/AppTheme.h"
#include "views/home/HomeComponents.h"
#include "viewmodels/SeriesWorkspaceState.h"
#include "views/series/SeriesWorkspaceView.h"
#include "views/workspace/OpenedUrls.h"
#include "views/workspace/WorkspaceAssetEditorSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace workspace_asset_browser_tests {

// Writes the file, making its folders first.
bool put(const QString& path, const QByteArray& bytes)
{
    // mkpath also succeeds when the folders are already there, so this helper serves both to lay
    // out new files and to overwrite an existing one in place, as the after-install hook does to
    // damage a copy. The returned flag is the write's result.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return test::writeFile(path, bytes);
}

// Lets queued work finish after an input event or a save. processEvents leaves deferred deletions
// alone, so they are sent by hand, and the rounds repeat because a handler or destructor may queue
// more. Three rounds are a fixed bound: work that waits for a timer or another thread needs
// test::pumpUntil instead. A widget pointer taken before this call may be gone after it.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Presses a widget as a user could, so a hidden or disabled one is a failure and not a silent
// no-op. The ASSERT macros return only from this helper; the calling test carries on, which is why
// callers check the result of the click themselves.
void click(QWidget* widget)
{
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    // The press lands halfway across but at most 40 pixels down: a button 30 high is hit at y =
    // 15, one 200 high at y = 40 and not at 100.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, std::min(widget->height() / 2, 40)));
    settle();
}

// Encodes a plain image of one colour. Two calls with the same arguments give equal bytes, which
// lets a test compare a stored copy with a fresh call instead of keeping the original around.
QByteArray pngBytes(int width, int height, QColor color = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Flattens a menu to text and enabled flag in display order, so that one comparison covers the
// entries, their order and which of them can be chosen. A separator appears as "|"; its flag is
// normally true, which is why the expected lists say so.
std::vector<std::pair<QString, bool>> menuEntries(QMenu* menu)
{
    std::vector<std::pair<QString, bool>> entries;
    for (QAction* action : menu->actions())
        entries.emplace_back(action->isSeparator() ? QStringLiteral("|") : action->text(), action->isEnabled());
    return entries;
}

// Sends the event straight to the target and returns the menu that is then the active popup. This
// works only while the menu is shown without blocking, as sendEvent returns after the handler
// does. The result is null when no popup is open or the popup is not a QMenu.
QMenu* openContextMenu(QWidget* target)
{
    // The event needs the same spot twice, relative to the widget and on the screen, since a
    // handler may use either to place its menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(target, &event);
    settle();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Picks an entry by its exact text. An entry that is not there closes the menu before failing, so
// that an open popup does not swallow the input of the steps that follow.
void choose(QMenu* menu, const QString& entry)
{
    ASSERT_TRUE(menu);
    for (QAction* action : menu->actions())
        if (action->text() == entry) {
            // Closing comes before triggering, so that a dialog opened by the action does not
            // compete with an active popup. Should the menu delete itself on closing, that
            // deletion is deferred until settle, so the action is still valid for the trigger;
            // after settle it may not be, hence the return straight away.
            menu->close();
            action->trigger();
            settle();
            return;
        }
    menu->close();
    ADD_FAILURE() << "no entry " << entry.toStdString();
}

// Types the file names into an open panel and confirms with Return.
void chooseInPanel(QFileDialog* panel, const QString& folder, const QStringList& names)
{
    ASSERT_TRUE(panel);
    // The panel may appear only some event rounds after the click that asked for it, so its
    // visibility is waited for before the folder is set and keys are sent.
    ASSERT_TRUE(test::pumpUntil([&] { return panel->isVisible(); }));
    panel->setDirectory(folder);
    settle();
    // This is the object name of the name field in Qt's own file dialog. A native panel has no
    // such child, so the helper depends on the panel being drawn by Qt.
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    // Several names are each put in quotes, giving "Harbour.png" "broken.txt" "Map of Vell.pdf",
    // so the spaces inside the last one do not split it. A single name is typed bare. The space
    // left after the last quoted name is trimmed before typing.
    QString typed;
    for (const QString& name : names)
        typed += (names.size() > 1 ? QStringLiteral("\"%1\" ").arg(name) : name);
    field->setFocus();
    QTest::keyClicks(field, typed.trimmed());
    QTest::keyClick(field, Qt::Key_Return);
    settle();
}

// Finds a button by its exact label, whatever its role or place in the box. It returns null when
// none matches, which click then reports as a failure.
QPushButton* buttonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// Common ground of the browser tests: a store file on disk, a local-only asset store and one
// browser at a time, all below a temporary folder. The files to be added come from a second
// temporary folder, so that counts of the stored files are not disturbed by the originals.
class AssetBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is a real file at a known path, because one test reaches into it with its own
        // SQL to make saving fail.
        container = test::openModelStore(dir.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        test::useStandardLook();
    }
    void TearDown() override
    {
        // The hook is static and would otherwise outlive the test that set it and damage copies
        // made in later ones. An empty function takes it off.
        WorkspaceAssetStore::setAfterInstallHookForTesting({});
        // Dialogs still open after a failed assertion are dismissed first, while the browser that
        // raised them exists.
        test::rejectVisibleDialogs();
        // The browser was built on the context and uses it, so it goes before the fixture's
        // container. settle then runs the deletions this leaves queued.
        browser.reset();
        settle();
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString local() const { return dir.filePath(QStringLiteral("assets")); }
    // Where an asset store configured with the folder "cloud" looks for synced files. This only
    // builds the path: writing a file here with put plays the part of a download arriving.
    QString cloudRoot() const { return dir.filePath(QStringLiteral("cloud/Documents/LorvaneAssets")); }
    // Places a file among the originals to be imported and returns its path. The check is an
    // EXPECT because the ASSERT macros can be used only in functions that return void.
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = sources.filePath(name);
        EXPECT_TRUE(put(path, bytes));
        return path;
    }
    // Makes a record without any file behind it: nothing in these tests writes the default
    // "Files/none.png", so such a card counts as having lost its file. The record is only in the
    // context until the caller saves, which leaves room to change its fields first.
    WorkspaceAsset* asset(const QString& title, double sortOrder, const QString& stored = QStringLiteral("Files/none.png"),
                          WorkspaceAssetScope scope = WorkspaceAssetScope::manuscript,
                          std::optional<QString> documentId = QStringLiteral("DOC"), std::optional<QString> seriesId = {})
    {
        auto* a = context().create<WorkspaceAsset>(scope, documentId, seriesId, WorkspaceAssetKind::image, title, QString(),
                                                   title + QStringLiteral(".png"), QStringLiteral("public.png"), stored,
                                                   std::nullopt, 2048, sortOrder);
        return a;
    }
    // Builds, shows and returns the fixture's browser, replacing the one before. A reference from
    // an earlier call is therefore dead after the next one. Without an asset store argument the
    // browser uses the fixture's local-only store.
    WorkspaceAssetBrowserView& show(std::optional<int> limit = std::nullopt, std::optional<QString> documentId = QStringLiteral("DOC"),
                                    WorkspaceAssetStore* assetStore = nullptr)
    {
        browser = std::make_unique<WorkspaceAssetBrowserView>(
            context(), QStringLiteral("Assets"),
            QStringLiteral("Images, maps, covers, research, and supporting files for this manuscript workspace."),
            WorkspaceAssetScope::manuscript, documentId, std::nullopt, assetStore ? *assetStore : store, limit);
        // A waiting asset is looked for twenty times before the browser gives up; the short
        // interval lets a test reach that end quickly.
        browser->setDownloadPollIntervalForTesting(10);
        browser->resize(860, 900);
        browser->show();
        // Clicks and focus need a window that is really on screen. A failure here is recorded
        // without leaving, since the function has to return a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
        settle();
        return *browser;
    }
    // A part of the screen by its object name.
    template <class T = QWidget>
    static T* part(const QWidget& view, const char* name)
    {
        // The search goes through all descendants and needs both the name and the type to match;
        // otherwise the result is null. Passing it to click turns that into a failure with a
        // message.
        return view.findChild<T*>(QString::fromLatin1(name));
    }
    static QStringList titles(const std::vector<WorkspaceAsset*>& list)
    {
        QStringList result;
        for (const WorkspaceAsset* a : list)
            result << a->title();
        return result;
    }

    // Members are destroyed in reverse order, so the browser, the asset store and the container go
    // before this folder is removed and the store file is no longer in use by then.
    QTemporaryDir dir;
    QTemporaryDir sources;
    std::unique_ptr<store::ModelContainer> container;
    // Only a local root is given and no cloud folder. This is what makes the storage notice say
    // that assets stay on this device, and a file that is not there count as missing rather than
    // waiting.
    WorkspaceAssetStore store{WorkspaceAssetStore::Config{local()}};
    std::unique_ptr<WorkspaceAssetBrowserView> browser;
};

// The expected order shows three keys at work: sort order first, then the later change, then the
// title. Four records could be confused: "Newest" leads the others with sort order 1 because of
// its date, and "apple" comes before "Banana" although a comparison by character code would put
// the capital first.
TEST_F(AssetBrowserTest, ScopeOrderAndTheLimitLine)
{
    // One shared time a minute back ties two of the records exactly, so only their titles can
    // decide between them, while the records left alone are clearly newer.
    const QDateTime older = QDateTime::currentDateTimeUtc().addSecs(-60);
    asset(QStringLiteral("Third"), 2);
    asset(QStringLiteral("Banana"), 1)->updatedAt = older;
    asset(QStringLiteral("apple"), 1)->updatedAt = older;
    asset(QStringLiteral("Newest"), 1);
    asset(QStringLiteral("First"), 0);
    // Not this browser's: another book, the series scope with this book's id, no book at all.
    asset(QStringLiteral("Other book"), 0, QStringLiteral("Files/x.png"), WorkspaceAssetScope::manuscript, QStringLiteral("OTHER"));
    // This record carries this book's id but the series scope, so it would slip in if the browser
    // compared ids alone.
    asset(QStringLiteral("Series map"), 0, QStringLiteral("Files/x.png"), WorkspaceAssetScope::series, std::nullopt,
          QStringLiteral("S"))
        ->documentId = std::optional<QString>(QStringLiteral("DOC"));
    asset(QStringLiteral("Loose"), 0, QStringLiteral("Files/x.png"), WorkspaceAssetScope::manuscript, std::nullopt);
    // An unknown scope text counts as a manuscript asset.
    asset(QStringLiteral("Odd scope"), 3)->scopeRaw = QStringLiteral("chapter");
    ASSERT_TRUE(context().save());

    WorkspaceAssetBrowserView& view = show(2);
    EXPECT_EQ(titles(view.scopedAssets()),
              (QStringList{"First", "Newest", "apple", "Banana", "Third", "Odd scope"}));
    // The limit cuts the sorted list from its end and leaves scopedAssets whole: of six records
    // two are shown and 6 - 2 = 4 are announced in the line below.
    EXPECT_EQ(titles(view.displayedAssets()), (QStringList{"First", "Newest"}));
    ASSERT_EQ(view.cards().size(), 2u);
    EXPECT_EQ(view.moreAssetsText(), QStringLiteral("4 more assets in this workspace"));
    // The next number comes from the whole scope and not from the two shown cards: the highest
    // sort order is 3, on "Odd scope", so the result is 4. Taken from the shown cards it would be
    // 2, which "Third" already has.
    EXPECT_EQ(view.nextSortOrder(), 4);

    // The limit line for 3, 2, 1 and 0 assets past the limit.
    const std::vector<std::pair<int, QString>> limits = {
        {3, "3 more assets in this workspace"}, {4, "2 more assets in this workspace"},
        {5, "1 more asset in this workspace"},  {6, ""}, {0, "6 more assets in this workspace"}};
    // With six records, limit 5 leaves one and needs the singular, limit 6 leaves none and the
    // line is empty. Each round replaces the browser, so the view from above must not be used from
    // here on.
    for (const auto& [limit, text] : limits) {
        SCOPED_TRACE(limit);
        WorkspaceAssetBrowserView& limited = show(limit);
        EXPECT_EQ(limited.moreAssetsText(), text);
        EXPECT_EQ(int(limited.cards().size()), limit);
        // Limit 0 shows no card at all, yet the book is not empty: the empty state depends on the
        // records in scope, not on the cards made.
        EXPECT_FALSE(part(limited, "assetsEmptyState")->isVisible());
    }

    // A browser without a document id shows only the manuscript assets that have none.
    EXPECT_EQ(titles(show(std::nullopt, std::nullopt).scopedAssets()), QStringList{QStringLiteral("Loose")});
}

TEST_F(AssetBrowserTest, KindChipsEmptyStatesAndTheStorageNotice)
{
    asset(QStringLiteral("Photo"), 0);
    // A kind text that no kind matches is treated as a reference, so the record is found under
    // that chip and does not drop out of every filter.
    asset(QStringLiteral("Strange"), 1)->kindRaw = QStringLiteral("hologram");
    ASSERT_TRUE(context().save());
    WorkspaceAssetBrowserView& view = show();
    EXPECT_EQ(view.storageNoticeSymbol(), QStringLiteral("externaldrive.badge.exclamationmark"));
    EXPECT_EQ(view.storageNoticeText(),
              QStringLiteral("The Cloud Folder is unavailable, so assets are stored only on this device. Keep originals "
                             "or include them in backups if you need them elsewhere."));
    EXPECT_TRUE(view.kindChip(std::nullopt)->isChecked());

    // Neither record is a map, so the filter leaves nothing. The empty state then names the chosen
    // kind, unlike the general one for a book without any assets.
    click(view.kindChip(WorkspaceAssetKind::map));
    EXPECT_EQ(view.selectedKind(), std::optional(WorkspaceAssetKind::map));
    EXPECT_TRUE(part(view, "assetsEmptyState")->isVisible());
    EXPECT_EQ(view.emptyTitle(), QStringLiteral("No map assets yet"));
    EXPECT_EQ(view.emptySymbol(), QStringLiteral("map"));
    EXPECT_TRUE(view.kindChip(WorkspaceAssetKind::map)->isChecked());
    EXPECT_FALSE(view.kindChip(std::nullopt)->isChecked());

    click(view.kindChip(WorkspaceAssetKind::reference));
    EXPECT_EQ(titles(view.scopedAssets()), QStringList{QStringLiteral("Strange")});
    // The chips work as a choice of one: a second press on the chosen chip does not clear the
    // filter. Going back to everything takes the "All" chip, the one asked for with nullopt.
    click(view.kindChip(WorkspaceAssetKind::reference)); // pressing the chosen chip changes nothing
    EXPECT_EQ(view.selectedKind(), std::optional(WorkspaceAssetKind::reference));
    click(view.kindChip(std::nullopt));
    EXPECT_EQ(view.cards().size(), 2u);

    // Only records of the scope: none at all shows the general empty state.
    WorkspaceAssetBrowserView& empty = show(std::nullopt, QStringLiteral("NOTHING"));
    EXPECT_EQ(empty.emptyTitle(), QStringLiteral("No workspace assets yet"));
    EXPECT_EQ(empty.emptySymbol(), QStringLiteral("photo.on.rectangle.angled"));

    // The second store is given a cloud folder that exists on disk, and the notice changes its
    // symbol and its text accordingly.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cloud"))));
    WorkspaceAssetStore synced({local(), dir.filePath(QStringLiteral("cloud"))});
    WorkspaceAssetBrowserView& cloud = show(std::nullopt, QStringLiteral("DOC"), &synced);
    EXPECT_EQ(cloud.storageNoticeSymbol(), QStringLiteral("icloud.and.arrow.up"));
    EXPECT_TRUE(cloud.storageNoticeText().startsWith(QStringLiteral("Assets sync through the Cloud Folder")));

    // The alert does not block: click returns while it is still open, so the test can read and
    // accept it. Once it is closed and the events have run, the browser reports no alert.
    click(part<QAbstractButton>(cloud, "assetsInfo"));
    ASSERT_TRUE(cloud.purposeAlert());
    EXPECT_TRUE(cloud.purposeAlert()->text().startsWith(QStringLiteral("Assets are a workspace-side reference library.")));
    cloud.purposeAlert()->accept();
    settle();
    EXPECT_FALSE(cloud.purposeAlert());
}

// Three files go in together and the middle one fails. The point is that a failure neither stops
// the files after it nor undoes those before it, and that it leaves no record, no file and no gap
// in the numbering.
TEST_F(AssetBrowserTest, AddingSeveralFilesAtOnceCountsUpAndReportsTheOneThatFailed)
{
    // This record belongs to another book and has the highest sort order in the store. Numbering
    // over all books would start the batch at 5.
    asset(QStringLiteral("Existing"), 4, QStringLiteral("Files/none.png"), WorkspaceAssetScope::manuscript, QStringLiteral("OTHER"));
    ASSERT_TRUE(context().save());
    source(QStringLiteral("Harbour.png"), pngBytes(600, 300));
    source(QStringLiteral("broken.txt"), "this copy will not verify");
    source(QStringLiteral("Map of Vell.pdf"), "%PDF-1.4\n%%EOF\n");
    // The second file's installed copy is damaged: it must fail and leave nothing behind.
    WorkspaceAssetStore::setAfterInstallHookForTesting([](const QString& installed) {
        if (installed.endsWith(QStringLiteral(".txt")))
            put(installed, "damaged");
    });
    WorkspaceAssetBrowserView& view = show();
    // The filter is set before the import to show that adding a file of another kind does not
    // change it.
    click(view.kindChip(WorkspaceAssetKind::image));
    // This button belongs to the empty state, which is on view because this book has no assets
    // yet; the series test uses the regular add button.
    click(part<QAbstractButton>(view, "addFirstAsset"));
    ASSERT_TRUE(view.assetImporter());
    EXPECT_EQ(view.assetImporter()->windowTitle(), QStringLiteral("Add Workspace Assets"));
    EXPECT_EQ(view.assetImporter()->labelText(QFileDialog::Accept), QStringLiteral("Add"));
    chooseInPanel(view.assetImporter(), sources.path(),
                  {QStringLiteral("Harbour.png"), QStringLiteral("broken.txt"), QStringLiteral("Map of Vell.pdf")});
    // The import goes on after the panel has closed, so the records are read only once the browser
    // says it is done.
    ASSERT_TRUE(test::pumpUntil([&] { return !view.isImportingFiles(); }));
    EXPECT_TRUE(part<QAbstractButton>(view, "addAsset")->isEnabled());
    EXPECT_FALSE(part(view, "importProgress")->isVisible());

    auto records = test::fetchAll<WorkspaceAsset>(context());
    std::map<QString, WorkspaceAsset*> byTitle;
    for (WorkspaceAsset* a : records)
        byTitle[a->title()] = a;
    // Three titles are the existing record and the two good files. The title of an added file is
    // its name without the extension, and the damaged file left no record under any title.
    ASSERT_EQ(byTitle.size(), 3u);
    ASSERT_TRUE(byTitle.count(QStringLiteral("Harbour")) && byTitle.count(QStringLiteral("Map of Vell")));
    // Sort orders count up within the batch, from 0 in this book (the other book's 4 does not count).
    EXPECT_EQ(byTitle[QStringLiteral("Harbour")]->sortOrder(), 0);
    // The damaged file stood between the two others, so number 1 here shows that a failed file
    // does not use up a sort order.
    EXPECT_EQ(byTitle[QStringLiteral("Map of Vell")]->sortOrder(), 1);
    // The file is a PDF and was added under the image chip, yet it is filed as a map; "World
    // map.png" in the series test is too, although it is an image.
    EXPECT_EQ(byTitle[QStringLiteral("Map of Vell")]->kind(), WorkspaceAssetKind::map);
    EXPECT_EQ(byTitle[QStringLiteral("Harbour")]->documentId(), std::optional<QString>(QStringLiteral("DOC")));
    ASSERT_TRUE(view.importFailedAlert());
    EXPECT_EQ(view.importFailedAlert()->windowTitle(), QStringLiteral("Asset Import Failed"));
    EXPECT_EQ(view.importFailedAlert()->text(), QStringLiteral("The asset could not be verified after moving it to the Cloud Folder."));
    // Hidden files are counted as well, so a leftover temporary or partly written copy would show
    // up as a third entry.
    EXPECT_EQ(QDir(local() + QStringLiteral("/Files")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The image chip stays chosen: the map shows once its own chip or "All" is chosen.
    EXPECT_EQ(titles(view.scopedAssets()), QStringList{QStringLiteral("Harbour")});
    view.importFailedAlert()->accept();
    settle();
    EXPECT_FALSE(view.importErrorMessage());
}

// The refused record leaves the context; the copied file and thumbnail stay in their folders.
TEST_F(AssetBrowserTest, ARecordThatCannotBeSavedIsTakenOutAndItsCopiedFilesStay)
{
    // The trigger makes SQLite refuse every new asset row. Copying the file and making the
    // thumbnail still succeed, so the import fails at its last step, the save, and the trigger's
    // text reaches the error message.
    ASSERT_TRUE(test::execOnStoreFile(dir.filePath(QStringLiteral("store.sqlite")),
                                      "CREATE TRIGGER refuse BEFORE INSERT ON WorkspaceAsset BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    WorkspaceAssetBrowserView& view = show();
    // The import is called directly, without the panel. waitFor keeps the event loop running until
    // the coroutine has finished, so no polling is needed.
    QCoro::waitFor(view.importAssetURLs({source(QStringLiteral("Cover.png"), pngBytes(100, 100))}));
    settle();
    EXPECT_TRUE(test::fetchAll<WorkspaceAsset>(context()).empty());
    // The refused record must not stay pending, or each later save in this context would try it
    // again and fail with it.
    EXPECT_FALSE(context().hasChanges());
    const QStringList files = QDir(local() + QStringLiteral("/Files")).entryList(QDir::Files | QDir::Hidden);
    const QStringList thumbnails = QDir(local() + QStringLiteral("/Thumbnails")).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);
    // The copy is compared with a second encoding of the same image, which has the same bytes as
    // the source.
    EXPECT_EQ(test::readFile(local() + QStringLiteral("/Files/") + files[0]), pngBytes(100, 100));
    ASSERT_EQ(thumbnails.size(), 1);
    // The stored file and its thumbnail share the first 36 characters of their names, so the two
    // can be matched without the record.
    EXPECT_EQ(thumbnails[0].left(36), files[0].left(36));
    ASSERT_TRUE(view.importErrorMessage());
    EXPECT_TRUE(view.importErrorMessage()->contains(QStringLiteral("disk full")));
    EXPECT_TRUE(part(view, "assetsEmptyState")->isVisible());
}

// Follows one image through the whole life of a card, so the steps build on each other: the chart
// is edited, loses its file, gets a new one and is deleted. The script serves for the two
// refusals, opening it and deleting it.
TEST_F(AssetBrowserTest, OpenEditRecoverAndDeleteFromTheCard)
{
    // This has to be in place before the first open; while it lives, file URLs land in its list
    // and no program is started.
    test::OpenedUrls opened;
    WorkspaceAssetBrowserView& view = show();
    QCoro::waitFor(view.importAssetURLs({source(QStringLiteral("Harbour chart.png"), pngBytes(500, 250)),
                                         source(QStringLiteral("install.sh"), "echo hi\n")}));
    settle();
    auto records = test::fetchAll<WorkspaceAsset>(context());
    ASSERT_EQ(records.size(), 2u);
    // The fetch promises no particular order, so the two records are told apart by title.
    WorkspaceAsset* chart = records[0]->title() == QStringLiteral("Harbour chart") ? records[0] : records[1];
    WorkspaceAsset* script = chart == records[0] ? records[1] : records[0];

    // Available: the card opens its file with the system's handler.
    WorkspaceAssetCard* card = view.card(chart->id());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->showsThumbnailImage());
    EXPECT_EQ(card->mainButton()->accessibleName(), QStringLiteral("Open Harbour chart"));
    EXPECT_EQ(card->badgeTexts(), (QStringList{"Image", WorkspaceAssetStore::formattedFileSize(chart->byteCount())}));
    EXPECT_FALSE(card->drawsWarningBorder());
    click(card->mainButton());
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile(), store.fileURL(*chart));

    // A script is never handed to the system.
    click(view.card(script->id())->mainButton());
    // The count is still 1 from the chart: the script's URL was not passed on, and the reason is
    // given in the error message instead.
    EXPECT_EQ(opened.urls.size(), 1);
    ASSERT_TRUE(view.importErrorMessage());
    EXPECT_TRUE(view.importErrorMessage()->startsWith(QStringLiteral("install was not opened")));
    view.importFailedAlert()->accept();
    settle();

    // Edit details: a blank title falls back to the file name; Cancel writes nothing.
    click(card->editButton());
    WorkspaceAssetEditorSheet* sheet = view.editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Asset Details"));
    EXPECT_EQ(sheet->fileText(), QStringLiteral("Harbour chart.png"));
    // Selecting everything first makes the typed text replace the title; otherwise it would be
    // inserted beside it.
    sheet->titleField()->selectAll();
    QTest::keyClicks(sheet->titleField(), QStringLiteral("Changed"));
    click(sheet->cancelButton());
    EXPECT_EQ(chart->title(), QStringLiteral("Harbour chart"));
    EXPECT_FALSE(view.editorSheet());

    const QDateTime before = chart->updatedAt();
    click(card->editButton());
    sheet = view.editorSheet();
    ASSERT_TRUE(sheet);
    sheet->titleField()->selectAll();
    // Only spaces count as blank. The fallback is the file name without its extension, "Harbour
    // chart", which here equals the old title.
    QTest::keyClicks(sheet->titleField(), QStringLiteral("   "));
    sheet->kindPicker()->setFocus();
    QTest::keyClick(sheet->kindPicker(), Qt::Key_Down); // Image -> Map
    sheet->notesEditor()->setFocus();
    QTest::keyClicks(sheet->notesEditor(), QStringLiteral("  north coast"));
    // The notes now have leading spaces and a line break at the end; saving trims both and keeps
    // "north coast".
    QTest::keyClick(sheet->notesEditor(), Qt::Key_Return);
    click(sheet->saveButton());
    EXPECT_FALSE(view.editorSheet());
    EXPECT_EQ(chart->title(), QStringLiteral("Harbour chart"));
    EXPECT_EQ(chart->kind(), WorkspaceAssetKind::map);
    EXPECT_EQ(chart->notes(), QStringLiteral("north coast"));
    // Equal times are accepted, because the edit can fall within the same tick of the clock as the
    // earlier reading.
    EXPECT_GE(chart->updatedAt(), before);
    EXPECT_FALSE(context().hasChanges());
    // Saving refreshes the browser, which may replace its cards, so the card is looked up again by
    // its record's id rather than used through the old pointer.
    card = view.card(chart->id());
    EXPECT_TRUE(card->notesLabel()->isVisible());

    // Missing: the file went; the card says so, and opening explains it.
    const QString file = store.fileURL(*chart);
    ASSERT_TRUE(QFile::remove(file));
    // Removing a file behind the browser's back changes no record, so nothing tells the browser.
    // Raising the refresh makes it look at the disk again.
    view.raiseAvailabilityRefresh();
    card = view.card(chart->id());
    EXPECT_EQ(card->availability(), WorkspaceAssetAvailability::missing);
    EXPECT_TRUE(card->drawsWarningBorder());
    EXPECT_EQ(card->previewSymbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(card->previewLabel(), QStringLiteral("Missing"));
    EXPECT_EQ(card->badgeTexts().last(), QStringLiteral("Missing"));
    // The badges keep to one row however narrow the card: a third badge adds no line.
    for (const int width : {120, 190, 400})
        EXPECT_EQ(WorkspaceAssetCard::previewHeight(*chart, WorkspaceAssetAvailability::missing, width),
                  WorkspaceAssetCard::previewHeight(*chart, WorkspaceAssetAvailability::available, width))
            << width;
    // In a narrow card the row still fits: a badge that has no room for its whole text ends in an
    // ellipsis rather than being cut mid-word at the edge.
    const QStringList full = card->badgeTexts();
    EXPECT_EQ(card->shownBadgeTexts(400), full);
    // Measures a row as it is drawn: the widths of the badges and 6 between neighbours, none
    // before the first. Three badges of 40, 50 and 60 take 40 + 56 + 66 = 162.
    const auto rowWidth = [](const QStringList& texts) {
        double used = 0;
        for (int i = 0; i < texts.size(); ++i)
            used += (i ? 6 : 0) + DocumentLibraryBadgeView::size({texts[i], AppTheme::Colors::accent, std::nullopt}).width();
        return used;
    };
    // 166 is the inner width of a card at the grid's narrowest column.
    for (const int width : {130, 150, 166}) {
        SCOPED_TRACE(width);
        const QStringList shown = card->shownBadgeTexts(width);
        // Narrowing shortens texts but drops no badge, so the shown texts can be compared with the
        // full ones index by index.
        ASSERT_EQ(shown.size(), full.size());
        bool elided = false;
        for (int i = 0; i < shown.size(); ++i) {
            if (shown[i] != full[i]) {
                elided = true;
                ASSERT_TRUE(shown[i].endsWith(QChar(0x2026))) << shown[i].toStdString();
                // Without its last character, the ellipsis, a shortened text must be the beginning
                // of the full one.
                EXPECT_TRUE(full[i].startsWith(shown[i].chopped(1))) << shown[i].toStdString();
            }
        }
        // The texts are shortened exactly when the full row is too wide, so a row that fits keeps
        // its words whole. The half pixel allowed in the next check absorbs rounding in the
        // measured widths.
        EXPECT_EQ(elided, rowWidth(full) > width);
        EXPECT_LE(rowWidth(shown), width + 0.5);
    }
    EXPECT_EQ(card->mainButton()->accessibleName(), QStringLiteral("Harbour chart file is missing"));
    click(card->mainButton());
    ASSERT_TRUE(view.missingFileAlert());
    EXPECT_EQ(view.missingFileAlert()->text(),
              QStringLiteral("Harbour chart is still listed in this workspace, but its local file is missing from this device."));
    view.missingFileAlert()->accept();
    settle();

    // Recover it from the card's menu, opened from the keyboard.
    card->actionsButton()->setFocus();
    QTest::keyClick(card->actionsButton(), Qt::Key_Space);
    settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    // Downloading is disabled because the file is gone and not waiting in a cloud folder; the same
    // entry is enabled for the waiting atlas in a later test.
    EXPECT_EQ(menuEntries(menu), (std::vector<std::pair<QString, bool>>{{"Download and Open", false},
                                                                        {"Recover or Replace File…", true},
                                                                        {"Edit", true},
                                                                        {"|", true},
                                                                        {"Delete Asset", true}}));
    choose(menu, QStringLiteral("Recover or Replace File…"));
    ASSERT_TRUE(view.replacementImporter());
    EXPECT_EQ(view.replacementImporter()->windowTitle(), QStringLiteral("Recover Workspace Asset"));
    EXPECT_EQ(view.replacementImporter()->labelText(QFileDialog::Accept), QStringLiteral("Use File"));
    // Size and colour differ from the first image, so equal bytes at the old path can come only
    // from the replacement.
    const QByteArray recovered = pngBytes(300, 300, Qt::darkRed);
    source(QStringLiteral("found again.png"), recovered);
    chooseInPanel(view.replacementImporter(), sources.path(), {QStringLiteral("found again.png")});
    // Replacing goes on after the panel has closed. The record's new file name is the sign that it
    // has been applied.
    ASSERT_TRUE(test::pumpUntil([&] { return chart->originalFilename() == QStringLiteral("found again.png"); }));
    // The replacement is written to the same stored path. File name and byte count follow the new
    // file, while the title and the kind set by the author stay as they were.
    EXPECT_EQ(test::readFile(file), recovered);
    EXPECT_EQ(chart->byteCount(), recovered.size());
    EXPECT_EQ(chart->title(), QStringLiteral("Harbour chart"));
    EXPECT_EQ(chart->kind(), WorkspaceAssetKind::map);
    EXPECT_FALSE(context().hasChanges());
    // The card is looked up anew in each round, because a refresh during the wait may replace it.
    ASSERT_TRUE(test::pumpUntil([&] { return view.card(chart->id())->availability() == WorkspaceAssetAvailability::available; }));

    // Delete after the confirmation: files first, then the record.
    const QString thumbnail = *store.thumbnailURL(*chart);
    choose(openContextMenu(view.card(chart->id())), QStringLiteral("Delete Asset"));
    QMessageBox* confirm = view.deletionConfirmation();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("Harbour chart will be removed from this workspace and deleted from synced "
                                              "asset storage on every device."));
    click(buttonNamed(confirm, QStringLiteral("Delete Asset")));
    // The record object can still be read after its deletion, which the check of its card below
    // relies on as well.
    EXPECT_TRUE(chart->isDeleted());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(thumbnail));
    EXPECT_FALSE(view.pendingDeletion());
    EXPECT_FALSE(view.card(chart->id()));

    // A stored file that cannot be removed keeps the record and says why.
    script->storageRelativePath = QStringLiteral("Files/Folder");
    ASSERT_TRUE(context().save());
    // The stored path now names a folder with a file inside, which cannot be removed as a file.
    // This makes the deletion fail without touching any permissions.
    put(local() + QStringLiteral("/Files/Folder/inner.txt"), "x");
    choose(openContextMenu(view.card(script->id())), QStringLiteral("Delete Asset"));
    click(buttonNamed(view.deletionConfirmation(), QStringLiteral("Delete Asset")));
    // The file is removed before the record. As the first step failed, the record stays and its
    // card can still be used to try again.
    EXPECT_FALSE(script->isDeleted());
    ASSERT_TRUE(view.importErrorMessage());
    EXPECT_TRUE(view.importErrorMessage()->startsWith(QStringLiteral("Failed to delete the asset file: ")));
}

// A file deleted behind the application: the card learns it when the author opens it, and when
// the browser is shown again, and from then on offers to recover the file.
TEST_F(AssetBrowserTest, AFileDeletedBehindTheApplicationShowsAsMissingAfterAnOpenAndWhenShown)
{
    test::OpenedUrls opened;
    WorkspaceAssetBrowserView& view = show();
    QCoro::waitFor(view.importAssetURLs({source(QStringLiteral("Chart.png"), pngBytes(200, 100)),
                                         source(QStringLiteral("Coast.png"), pngBytes(200, 100))}));
    settle();
    auto records = test::fetchAll<WorkspaceAsset>(context());
    ASSERT_EQ(records.size(), 2u);
    for (WorkspaceAsset* asset : records)
        ASSERT_EQ(view.card(asset->id())->availability(), WorkspaceAssetAvailability::available);
    // Reads a card's menu through the keyboard and closes it again, so that the next key press
    // reaches the card and not a popup. If no menu opens the list is empty, and the comparison
    // fails without a null pointer being used.
    const auto menuOf = [&](WorkspaceAssetCard* card) {
        card->actionsButton()->setFocus();
        QTest::keyClick(card->actionsButton(), Qt::Key_Space);
        settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        std::vector<std::pair<QString, bool>> entries = menu ? menuEntries(menu) : decltype(entries){};
        if (menu)
            menu->close();
        settle();
        return entries;
    };
    const std::vector<std::pair<QString, bool>> missingMenu{
        {"Download and Open", false}, {"Recover or Replace File…", true}, {"Edit", true}, {"|", true}, {"Delete Asset", true}};

    // After an open.
    ASSERT_TRUE(QFile::remove(store.fileURL(*records[0])));
    // The card still shows the file as available at this point. Opening checks the disk again,
    // finds nothing, and so both explains the loss and updates the card.
    click(view.card(records[0]->id())->mainButton());
    ASSERT_TRUE(view.missingFileAlert());
    view.missingFileAlert()->accept();
    settle();
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(view.card(records[0]->id())->availability(), WorkspaceAssetAvailability::missing);
    EXPECT_EQ(menuOf(view.card(records[0]->id())), missingMenu);

    // When shown again.
    ASSERT_TRUE(QFile::remove(store.fileURL(*records[1])));
    // The second file is removed after the refresh caused by the open above, so only showing the
    // browser again can reveal its loss.
    view.hide();
    settle();
    view.show();
    settle();
    EXPECT_EQ(view.card(records[1]->id())->availability(), WorkspaceAssetAvailability::missing);
    EXPECT_EQ(menuOf(view.card(records[1]->id())), missingMenu);
}

TEST_F(AssetBrowserTest, EachOpenOfAWaitingFileWaitsForItAndOpensItWhenItArrives)
{
    test::OpenedUrls opened;
    WorkspaceAssetStore synced({local(), dir.filePath(QStringLiteral("cloud"))});
    // The record exists but its file is in neither folder. With a cloud folder configured this
    // counts as waiting, where the local-only store would report the file as missing.
    WorkspaceAsset* arriving = asset(QStringLiteral("Atlas"), 0, QStringLiteral("Files/Atlas.png"));
    arriving->thumbnailRelativePath = std::optional<QString>(QStringLiteral("Thumbnails/Atlas.png"));
    ASSERT_TRUE(context().save());
    WorkspaceAssetBrowserView& view = show(std::nullopt, QStringLiteral("DOC"), &synced);
    WorkspaceAssetCard* card = view.card(arriving->id());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->availability(), WorkspaceAssetAvailability::unavailable);
    EXPECT_EQ(card->previewLabel(), QStringLiteral("Waiting for Cloud Folder"));
    EXPECT_EQ(card->mainButton()->accessibleName(), QStringLiteral("Atlas is waiting to become available from the Cloud Folder"));
    QMenu* menu = openContextMenu(card);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(menu)[0], (std::pair<QString, bool>{"Download and Open", true}));
    EXPECT_EQ(menuEntries(menu)[1].first, QStringLiteral("Recover or Replace File…"));
    menu->close();

    // Kept to measure by how much the two waits raise the counter, as its starting value depends
    // on earlier refreshes.
    const int refreshBefore = view.assetAvailabilityRefresh();
    click(card->mainButton());
    EXPECT_TRUE(view.downloadingAssetIDs().contains(arriving->id()));
    card = view.card(arriving->id());
    EXPECT_EQ(card->previewLabel(), QStringLiteral("Downloading"));
    EXPECT_TRUE(card->drawsWarningBorder());
    click(card->mainButton()); // a second open starts a second wait
    // The file arrives only after both waits have begun, so each has to find it by polling.
    put(cloudRoot() + QStringLiteral("/Files/Atlas.png"), pngBytes(80, 40));
    // Both waits find the file and open it; each one ends with a raise of the counter.
    ASSERT_TRUE(test::pumpUntil([&] { return opened.urls.size() == 2; }));
    ASSERT_TRUE(test::pumpUntil([&] { return view.downloadingAssetIDs().isEmpty(); }));
    settle();
    // Checked again after the remaining events have run: two opens give exactly two URLs and no
    // late third one.
    EXPECT_EQ(opened.urls.size(), 2);
    EXPECT_FALSE(view.importErrorMessage());
    // Only the file itself was placed in the cloud folder, so the thumbnail named in the record
    // has to be made here once the file is present.
    ASSERT_TRUE(test::pumpUntil([&] { return synced.thumbnailExists(*arriving); }));
    // Each of the two waits ends with one raise, hence at least 2 more; other refreshes may add to
    // it.
    EXPECT_GE(view.assetAvailabilityRefresh(), refreshBefore + 2);

    // A file that never arrives gives up after twenty checks.
    WorkspaceAsset* never = asset(QStringLiteral("Never"), 1, QStringLiteral("Files/Never.png"));
    ASSERT_TRUE(context().save());
    // Nothing ever writes this file. The click registers the wait at once, so an empty set
    // afterwards means that it has ended and not that it has yet to start.
    click(view.card(never->id())->mainButton());
    ASSERT_TRUE(test::pumpUntil([&] { return view.downloadingAssetIDs().isEmpty(); }));
    ASSERT_TRUE(view.importErrorMessage());
    EXPECT_EQ(*view.importErrorMessage(),
              QStringLiteral("Never is still downloading from the Cloud Folder. Try opening it again when the download finishes."));
}

TEST_F(AssetBrowserTest, TheSeriesWorkspaceShowsTheSeriesAssets)
{
    // A store made as the application makes its own: its local root is inside the test's Documents.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The asset store below takes its default root, the Documents folder. This stops the test
    // before anything is written unless that folder is the one set up for the tests, next to their
    // configuration folder.
    ASSERT_EQ(documents, QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME")).absolutePath() + QStringLiteral("/documents"));
    QTemporaryDir libraryRoot;
    auto settings = Settings::inMemory();
    // The library's options hold plain pointers to the settings and this clock, so both are
    // declared before it and destroyed after it.
    test::ManualClock clock;
    DocumentManager::Options options;
    options.userDefaults = settings.get();
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = libraryRoot.path();
    options.clock = &clock;
    auto library = std::make_unique<DocumentManager>(std::move(options));
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(context().save());
    CommandCenter commands;
    WorkspaceAssetStore applicationStore;
    SeriesWorkspaceView page(saga->id(), *library, &context(), applicationStore, commands, [] {});
    page.resize(900, 1200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    settle();
    click(page.tabButton(int(SeriesWorkspaceTab::assets)));
    WorkspaceAssetBrowserView* assets = page.assetBrowser();
    ASSERT_TRUE(assets);
    EXPECT_TRUE(assets->isVisible());
    // The same browser class serves books and series; here the series page supplies the title and
    // the scope.
    EXPECT_EQ(assets->findChild<ThemeLabel*>(QStringLiteral("assetsTitle"))->text(), QStringLiteral("Series Assets"));
    source(QStringLiteral("World map.png"), pngBytes(200, 100));
    click(part<QAbstractButton>(*assets, "addAsset"));
    chooseInPanel(assets->assetImporter(), sources.path(), {QStringLiteral("World map.png")});
    ASSERT_TRUE(test::pumpUntil([&] { return assets->cards().size() == 1; }));
    WorkspaceAsset& added = assets->cards()[0]->asset();
    // The scope comes from the browser the file was added in: a series asset has the series' id
    // and no document id, which keeps it out of every book's browser.
    EXPECT_EQ(added.scope(), WorkspaceAssetScope::series);
    EXPECT_EQ(added.seriesId(), std::optional<QString>(saga->id()));
    EXPECT_EQ(added.documentId(), std::nullopt);
    EXPECT_EQ(added.kind(), WorkspaceAssetKind::map);
    EXPECT_TRUE(QFile::exists(documents + QStringLiteral("/LorvaneAssets/") + added.storageRelativePath()));
    // Switching tabs hides the browser but keeps it alive, so the pointer is still good for this
    // check.
    click(page.tabButton(int(SeriesWorkspaceTab::books)));
    EXPECT_FALSE(assets->isVisible());
}

// The grid makes cards only near the visible part, so cards come and go while scrolling. The tests
// below go through ids and look the card up each time, because a pointer from one scroll position
// may be dead at the next.
TEST_F(AssetBrowserTest, ManyAssetsMakeCardsOnlyForTheRowsInViewAndTheKeyboardScrollsThroughThem)
{
    // Sixty assets: notes on some, a title that wraps, one with its file and thumbnail present,
    // the rest missing (so their cards carry the "Missing" badge).
    put(local() + QStringLiteral("/Files/first.png"), pngBytes(400, 250));
    put(local() + QStringLiteral("/Thumbnails/first.png"), pngBytes(360, 225, QColor(70, 110, 160)));
    // The mix gives cards of different heights. Every third has a note: even ones such as 0 and 6
    // a long one, odd ones such as 3 and 9 a short one. Number 5 has the wrapping title, and
    // titles are padded to two digits.
    for (int i = 0; i < 60; ++i) {
        WorkspaceAsset* a = asset(i == 5 ? QStringLiteral("A very long title for a map of the northern coast and its harbours")
                                         : QStringLiteral("Asset %1").arg(i, 2, 10, QLatin1Char('0')),
                                  i, i == 0 ? QStringLiteral("Files/first.png") : QStringLiteral("Files/none.png"));
        if (i % 3 == 0)
            a->notes = i % 2 ? QStringLiteral("Short note.")
                             : QStringLiteral("A longer note that goes on for more than one line of the card, and on again.");
        if (i == 0)
            a->thumbnailRelativePath = std::optional<QString>(QStringLiteral("Thumbnails/first.png"));
    }
    ASSERT_TRUE(context().save());

    // As the Notes & Assets tab shows it: the browser in a scrolling page.
    QScrollArea page;
    page.setWidgetResizable(true);
    page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership with setWidget, so this view is deleted with the page and
    // not through the fixture.
    auto* view = new WorkspaceAssetBrowserView(context(), QStringLiteral("Assets"), QStringLiteral("Files."),
                                               WorkspaceAssetScope::manuscript, QStringLiteral("DOC"), std::nullopt,
                                               store);
    page.setWidget(view);
    page.resize(900, 700);
    page.show();
    page.activateWindow();
    // Keyboard focus moves only in the active window, so being exposed is not enough for the Tab
    // steps below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    settle();
    // A snapshot of the sorted records. The ids taken from it stay valid as keys while cards are
    // made and dropped.
    const std::vector<WorkspaceAsset*> order = view->displayedAssets();
    ASSERT_EQ(order.size(), 60u);
    const auto idAt = [&](std::size_t i) { return order[i]->id(); };

    // Only the rows in view (and one beyond) exist; the page is as tall as all of them.
    EXPECT_TRUE(view->card(idAt(0)));
    EXPECT_FALSE(view->card(idAt(59)));
    EXPECT_LT(view->cards().size(), 30u);
    // The grid has room for the last card although that card does not exist, so the scroll bar
    // covers all sixty from the start.
    EXPECT_GE(part(*view, "assetCards")->height(), view->cardRect(idAt(59)).bottom());
    QScrollBar* bar = page.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 2000);
    // Each card made sits where the grid measured it, at the height its own layout asks for
    // (notes, a wrapped title and the badges included).
    const auto checkPlaces = [&] {
        // Compares the two sources of a card's height: the grid's own measurement, made without a
        // widget, and the layout of the real card. If they drifted apart, cards would be cut or
        // leave gaps.
        for (WorkspaceAssetCard* card : view->cards()) {
            EXPECT_EQ(card->geometry(), view->cardRect(card->asset().id())) << card->asset().title().toStdString();
            EXPECT_EQ(card->height(), card->layout()->totalHeightForWidth(card->width())) << card->asset().title().toStdString();
        }
    };
    checkPlaces();
    // Decoding finishes some time after the card is made. Waiting for it here, before the card is
    // scrolled away, is what allows the later check that the image is reused.
    ASSERT_TRUE(test::pumpUntil([&] { return view->card(idAt(0))->thumbnailImageLoaded(); }));

    // Scrolled to the end: the last cards are made, the first ones are gone.
    bar->setValue(bar->maximum());
    // The cards are looked for without settling in between: moving the bar makes them right away,
    // so a fast scroll shows no blank rows.
    ASSERT_TRUE(view->card(idAt(59)));
    EXPECT_FALSE(view->card(idAt(0)));
    EXPECT_LT(view->cards().size(), 30u);
    settle();
    checkPlaces();
    // A card made again shows its thumbnail at once: it was decoded before.
    bar->setValue(0);
    ASSERT_TRUE(view->card(idAt(0)));
    // No events run between the scroll and this check, so the image can only be the one decoded
    // earlier.
    EXPECT_TRUE(view->card(idAt(0))->thumbnailImageLoaded());
    EXPECT_FALSE(view->card(idAt(0))->thumbnailImage().isNull());
    settle();

    // Tab goes through every card's three buttons in display order, well past the first screen;
    // the page follows the focus, so the focused button is always in view.
    view->card(idAt(0))->mainButton()->setFocus(Qt::TabFocusReason);
    // Three presses pass one card: press 1 reaches the edit button of card 0, press 2 its actions
    // button, press 3 the main button of card 1. Press 90 ends on the main button of card 30,
    // since 90 / 3 = 30.
    for (int press = 1; press <= 90; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const std::size_t index = std::size_t(press / 3);
        // Asked for right after the key press, so the card receiving the focus must exist by then,
        // even when it was below the made rows before.
        WorkspaceAssetCard* card = view->card(idAt(index));
        ASSERT_TRUE(card) << press;
        QWidget* expected = press % 3 == 0 ? static_cast<QWidget*>(card->mainButton())
            : press % 3 == 1               ? static_cast<QWidget*>(card->editButton())
                                           : static_cast<QWidget*>(card->actionsButton());
        ASSERT_EQ(QApplication::focusWidget(), expected) << press;
        // The button's centre is translated into the viewport's coordinates; being inside means
        // that the page has scrolled along with the focus.
        const QPoint centre = expected->mapTo(page.viewport(), expected->rect().center());
        EXPECT_TRUE(page.viewport()->rect().contains(centre)) << press;
    }
    EXPECT_GT(bar->value(), 1000);
    // The first card had the focus at the start, but that does not keep it alive once the focus
    // has moved on and it is out of view.
    EXPECT_FALSE(view->card(idAt(0)));

    if (const QString folder = qEnvironmentVariable("MIREFELL_SHOTS"); !folder.isEmpty()) {
        // The page part-way down, in both appearances.
        const QPalette previous = QApplication::palette();
        QDir().mkpath(folder);
        for (const auto& [scheme, name] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
            QApplication::setPalette(Appearance::palette(scheme));
            settle();
            EXPECT_TRUE(page.grab().save(QDir(folder).filePath(QStringLiteral("asset-browser-many-%1.png").arg(name))));
        }
        QApplication::setPalette(previous);
        settle();
    }

    // The focused card's menu works as on any card; the kind filter still narrows the grid.
    WorkspaceAssetCard* focused = view->card(idAt(30));
    QMenu* menu = openContextMenu(focused);
    ASSERT_TRUE(menu);
    choose(menu, QStringLiteral("Edit"));
    ASSERT_TRUE(view->editorSheet());
    EXPECT_EQ(view->editorSheet()->titleField()->text(), order[30]->title());
    view->editorSheet()->reject();
    settle();
    order[7]->kindRaw = QStringLiteral("map");
    ASSERT_TRUE(context().save());
    // The chips may be scrolled out of sight by now. The click still works, as isVisible does not
    // consider scrolling and the event is sent straight to the chip.
    click(view->kindChip(WorkspaceAssetKind::map));
    ASSERT_EQ(view->cards().size(), 1u);
    EXPECT_EQ(view->cards()[0]->asset().id(), idAt(7));
    checkPlaces();
}

// The cards follow saves of assets, and a save of other records (a note beside them) leaves
// them be.
TEST_F(AssetBrowserTest, TheCardsFollowAssetSavesAndIgnoreOthers)
{
    WorkspaceAsset* map = asset(QStringLiteral("Map of Vell"), 0);
    ASSERT_TRUE(context().save());
    WorkspaceAssetBrowserView& view = show();
    int refreshes = 0;
    // Connected after the browser has been shown, so its first refresh is not counted and the
    // counter starts from a quiet state.
    QObject::connect(&view, &WorkspaceAssetBrowserView::refreshed, [&] { ++refreshes; });

    ASSERT_TRUE(WorkspaceNote::create(QStringLiteral("DOC"), QStringLiteral("Tides"),
                                      AttributedString(QStringLiteral("High water at six.")), context(),
                                      RtfNoteTextCodec::shared()));
    settle();
    // The note was saved through the same context and for the same book, so the browser has to
    // tell from the kind of record that its cards are not affected.
    EXPECT_EQ(refreshes, 0);

    map->title = QStringLiteral("Chart of Vell");
    ASSERT_TRUE(context().save());
    settle();
    // At least one, not exactly one: what matters is that the save led to a refresh, and one save
    // may cause several.
    EXPECT_GE(refreshes, 1);
    ASSERT_EQ(view.cards().size(), 1u);
    EXPECT_EQ(titles(view.displayedAssets()), QStringList{QStringLiteral("Chart of Vell")});
}

TEST_F(AssetBrowserTest, ShotsOfTheCardsTheBrowserAndTheEditor)
{
    WorkspaceAssetStore synced({local(), dir.filePath(QStringLiteral("cloud"))});
    // Three cards in different states are prepared: this file is already in the cloud folder, the
    // second record's file has not arrived, and the third's stored path leads out of the asset
    // folders.
    put(cloudRoot() + QStringLiteral("/Files/Here.png"), pngBytes(640, 400, QColor(70, 110, 160)));
    WorkspaceAsset* here = asset(QStringLiteral("Harbour of Vell"), 0, QStringLiteral("Files/Here.png"));
    here->thumbnailRelativePath = std::optional<QString>(QStringLiteral("Thumbnails/Here.png"));
    here->notes = QStringLiteral("Drawn from the north tower.");
    asset(QStringLiteral("Waiting atlas"), 1, QStringLiteral("Files/Waiting.png"));
    WorkspaceAsset* gone = asset(QStringLiteral("Lost cover"), 2, QStringLiteral("../gone.png"));
    gone->kindRaw = QStringLiteral("cover");
    ASSERT_TRUE(context().save());
    // The thumbnail is made beforehand, so the shot does not depend on how fast it would be
    // produced while the browser is on screen.
    ASSERT_TRUE(QCoro::waitFor(synced.ensureThumbnail(*here)));

    const auto shots = test::shootInAppearances(
        [&] {
            auto* view = new WorkspaceAssetBrowserView(context(), QStringLiteral("Assets"),
                                                       QStringLiteral("Images, maps, covers, research, and supporting "
                                                                      "files for this manuscript workspace."),
                                                       WorkspaceAssetScope::manuscript, QStringLiteral("DOC"), std::nullopt,
                                                       synced);
            return view;
        },
        QSize(760, 620));
    EXPECT_FALSE(shots.light.isNull());
    const auto sheetShots = test::shootInAppearances([&] { return new WorkspaceAssetEditorSheet(*here, {}); });
    EXPECT_FALSE(sheetShots.dark.isNull());
    // The pictures are taken and checked on every run, but written to disk only when the variable
    // names a folder.
    if (const QString folder = qEnvironmentVariable("MIREFELL_SHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(test::saveShots(shots, folder, QStringLiteral("asset-browser")));
        EXPECT_TRUE(test::saveShots(sheetShots, folder, QStringLiteral("asset-editor")));
    }
}

} // namespace workspace_asset_browser_tests

using namespace workspace_asset_browser_tests;
