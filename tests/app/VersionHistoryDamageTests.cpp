// Version History over revision files changed by hand in the data folder, through the window the
// application builds: a version that lost its digest is listed as damaged and cannot be restored,
// a version without a digest or a version key (from before digests, or another program's) still
// reads and restores, a copied file is listed as often as it lies there, and a file numbered past
// the unsigned 64-bit range is no version at all.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/VersionHistoryView.h"
#include "views/export/DocumentNameSheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <plist/plist.h>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace version_history_damage_tests {

const QString kFirst = QStringLiteral("The heron waited.");
const QString kSecond = QStringLiteral(" The tide came in.");
const QString kThird = QStringLiteral(" Gulls cried.");

// A revision file rewritten through libplist: `edit` changes its root dictionary.
template <class Edit>
QByteArray rewritten(const QByteArray& bytes, Edit edit)
{
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return {};
    edit(root);
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    plist_free(root);
    QByteArray data(out, qsizetype(length));
    plist_to_bin_free(out);
    return data;
}

// The first "h" of "heron" in the file's text becomes "b".
void changeLetter(plist_t root)
{
    const plist_t node = plist_dict_get_item(root, "text");
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    std::string changed(text, length);
    changed[changed.find("heron")] = 'b';
    plist_dict_set_item(root, "text", plist_new_string(changed.c_str()));
}

class VersionHistoryDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        settings = std::make_unique<Settings>(root.filePath(QStringLiteral("library.json")));
        DocumentManager::Options options;
        options.userDefaults = settings.get();
        options.iCloudStorageEnabled = false;
        options.localDocumentsDirectoryOverride = root.filePath(QStringLiteral("documents"));
        options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("revisions"));
        DocumentManager::useCanonicalPackage(options);
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        ASSERT_TRUE(pumpUntil([&] { return library->isCatalogLoaded(); }));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        app.reset();
        library.reset();
        container.reset();
    }

    MainWindow& window() { return app->window(); }

    // Ctrl+N, a name, Create; then each text typed and saved with Ctrl+S: one version each.
    void writeVersions(const QStringList& texts)
    {
        QTest::keyClick(&window(), Qt::Key_N, Qt::ControlModifier);
        DocumentNameSheet* sheet = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget())); }));
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), QStringLiteral("Heron"));
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Heron")
                && window().documentEditor() && window().documentEditor()->editor();
        }));
        id = library->currentDocument()->id;
        for (const QString& text : texts) {
            window().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
            QWidget* view = window().documentEditor()->editor()->textView();
            view->setFocus();
            QTest::keyClicks(view, text);
            ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string().endsWith(text); }));
            QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }));
        }
        ASSERT_TRUE(pumpUntil([&] { return revisionFiles().size() == texts.size(); }));
    }
    QString folder() const { return QDir(root.filePath(QStringLiteral("revisions"))).filePath(Uuid::canonical(id)); }
    QString file(std::uint64_t number) const { return QDir(folder()).filePath(RevisionSnapshotStore::fileName(number)); }
    QStringList revisionFiles() const { return QDir(folder()).entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name); }

    // The author opens the history with its button in the editor's header.
    VersionHistoryView* openHistory(std::size_t rows)
    {
        QToolButton* button = nullptr;
        for (auto* b : window().documentEditor()->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Version History"))
                button = b;
        EXPECT_TRUE(button);
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        VersionHistoryView* history = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            history = window().documentEditor()->historyView();
            return history && history->isVisible() && !history->isLoading() && history->revisions().size() >= rows;
        }, 5000)) << "the history does not list " << rows << " versions";
        return history;
    }
    static void clickRow(VersionHistoryView& history, int row)
    {
        QListWidget* list = history.list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static int rowOf(const VersionHistoryView& history, const QString& revisionID)
    {
        for (std::size_t i = 0; i < history.revisions().size(); ++i)
            if (history.revisions()[i].id == revisionID)
                return int(i);
        return -1;
    }
    QString revisionID(std::uint64_t number) const
    {
        auto decoded = RevisionSnapshotStore::Snapshot::decode(test::readFile(file(number)));
        return decoded ? decoded->id : QString();
    }

    QTemporaryDir root;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    QUuid id;
};

enum class Damage { digestRenamed, digestRemoved };

class DamagedVersion : public VersionHistoryDamage, public ::testing::WithParamInterface<Damage> {};

std::string damageName(const ::testing::TestParamInfo<Damage>& info)
{
    switch (info.param) {
    case Damage::digestRenamed: return "digestRenamed";
    case Damage::digestRemoved: return "digestRemoved";
    }
    return {};
}

} // namespace version_history_damage_tests

using namespace version_history_damage_tests;

// The middle version loses its digest (its key renamed by one byte, or the key taken out; its
// version key says it had one) and a letter of its text changes: it is listed as damaged, its text is not shown, Restore stays off,
// and the library refuses to restore it; the draft keeps its words.
TEST_P(DamagedVersion, IsMarkedAndNeverRestored)
{
    ASSERT_NO_FATAL_FAILURE(writeVersions({kFirst, kSecond, kThird}));
    const QString middle = file(2);
    const QString damagedID = revisionID(2);
    ASSERT_FALSE(damagedID.isEmpty());
    QByteArray bytes = test::readFile(middle);
    if (GetParam() == Damage::digestRenamed) {
        // Byte edits in place: "digest" becomes "digesu", each "heron" becomes "beron".
        const qsizetype key = bytes.indexOf("digest");
        ASSERT_GE(key, 0);
        ASSERT_GE(bytes.indexOf("heron"), 0);
        bytes[key + 5] = 'u';
        bytes.replace("heron", "beron");
    } else {
        bytes = rewritten(bytes, [&](plist_t root) {
            plist_dict_remove_item(root, "digest");
            changeLetter(root);
        });
        ASSERT_FALSE(bytes.isEmpty());
    }
    ASSERT_TRUE(test::writeFile(middle, bytes));

    VersionHistoryView* history = openHistory(3);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->revisions().size(), 3u);
    const int row = rowOf(*history, damagedID);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(history->revisions()[row].damaged);
    EXPECT_TRUE(history->list()->item(row)->text().contains(QStringLiteral("Damaged")));
    for (int other = 0; other < 3; ++other)
        if (other != row) {
            EXPECT_FALSE(history->list()->item(other)->text().contains(QStringLiteral("Damaged"))) << other;
        }

    clickRow(*history, row);
    ASSERT_TRUE(pumpUntil([&] { return history->selection() == damagedID; }));
    EXPECT_FALSE(history->restoreButton()->isEnabled());
    EXPECT_TRUE(history->damagedNote()->isVisible());
    for (QLabel* label : history->findChildren<QLabel*>())
        if (label->isVisible()) {
            EXPECT_FALSE(label->text().contains(QStringLiteral("beron"))) << label->text().toStdString();
        }

    const auto refused = test::awaitResult(library->restoreActiveRevision(damagedID, id));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(), RevisionSnapshotStore::damagedRevision().message);
    EXPECT_EQ(library->currentDocument()->content.string(), kFirst + kSecond + kThird);
}

INSTANTIATE_TEST_SUITE_P(Digest, DamagedVersion,
                         ::testing::Values(Damage::digestRenamed, Damage::digestRemoved),
                         damageName);

// A revision file without a digest or a version key (kept before revision files carried digests,
// or written by another program) reads as good and restores, wherever it lies among the files
// with digests: the middle version, rewritten as such a file, goes back into the draft.
TEST_F(VersionHistoryDamage, AVersionWithoutADigestOrVersionKeyStillRestores)
{
    ASSERT_NO_FATAL_FAILURE(writeVersions({kFirst, kSecond, kThird}));
    const QString oldestID = revisionID(2);
    const QByteArray old = rewritten(test::readFile(file(2)), [](plist_t root) {
        plist_dict_remove_item(root, "digest");
        if (plist_dict_get_item(root, "formatVersion"))
            plist_dict_remove_item(root, "formatVersion");
        plist_dict_set_item(root, "writtenBy", plist_new_string("another program"));
    });
    ASSERT_TRUE(test::writeFile(file(2), old));

    VersionHistoryView* history = openHistory(3);
    ASSERT_TRUE(history);
    const int row = rowOf(*history, oldestID);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(history->revisions()[row].damaged);
    clickRow(*history, row);
    ASSERT_TRUE(pumpUntil([&] { return history->selection() == oldestID && history->restoreButton()->isEnabled(); }));
    const auto restored = test::awaitResult(library->restoreActiveRevision(oldestID, id));
    ASSERT_TRUE(restored) << restored.error().description().toStdString();
    EXPECT_EQ(library->currentDocument()->content.string(), kFirst + kSecond);
}

// Files put into the folder by hand: the oldest version copied over the number of the newest is
// listed for each of its files; the newest, moved to a number above the unsigned 64-bit range, is
// no version: never listed, counted or touched. The next save numbers after the last file, so it
// overwrites nothing, and is listed on top.
TEST_F(VersionHistoryDamage, CopiedFilesAreListedEachAndOutOfRangeNamesAreNoVersions)
{
    ASSERT_NO_FATAL_FAILURE(writeVersions({kFirst, kSecond, kThird}));
    const QString firstID = revisionID(1);
    const QString thirdID = revisionID(3);
    const QString outOfRange = QDir(folder()).filePath(QStringLiteral("99999999999999999999.plist"));
    ASSERT_TRUE(QFile::rename(file(3), outOfRange));
    ASSERT_TRUE(QFile::copy(file(1), file(3)));
    const QByteArray moved = test::readFile(outOfRange);

    VersionHistoryView* history = openHistory(3);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->revisions().size(), 3u);
    EXPECT_EQ(history->revisions()[0].id, firstID);   // the copy, as file 3
    EXPECT_EQ(history->revisions()[2].id, firstID);
    EXPECT_EQ(rowOf(*history, thirdID), -1);
    for (const auto& entry : history->revisions())
        EXPECT_FALSE(entry.damaged);
    qint64 listed = 0;
    for (std::uint64_t n = 1; n <= 3; ++n)
        listed += QFileInfo(file(n)).size();
    EXPECT_EQ(history->storageUsage(), listed);
    // Back to writing through the workspace's Write tab.
    window().appState()->setSelectedManuscriptWorkspaceTab(ManuscriptWorkspaceTab::write);
    ASSERT_TRUE(pumpUntil([&] { return !window().documentEditor()->screen()->showsHistory(); }));

    const QByteArray first = test::readFile(file(1));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget* view = window().documentEditor()->editor()->textView();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral(" Night fell."));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges() && QFile::exists(file(4)); }));
    EXPECT_EQ(test::readFile(file(1)), first);
    history = openHistory(4);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->revisions().size(), 4u);
    EXPECT_EQ(history->revisions().front().id, revisionID(4));
    EXPECT_EQ(test::readFile(outOfRange), moved);
}
