// Words that cannot be written when the application ends are kept aside and offered back at the
// next start. Driven as the application runs: real key events into the main window's editor and
// a pop-out window's editor, the quit handler main() installs, a real library folder on disk
// whose place is taken by a plain file (the tests run as root, for whom a read-only folder is no
// obstacle), and a second application window built on the same folders as a restart.
#include "app/ApplicationDelegate.h"
#include "services/library/LibraryStorageFolders.h"
#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "app/QuitSaving.h"
#include "models/ModelSchema.h"
#include "models/writing/DocumentCodec.h"
#include "models/writing/Manuscript.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/text/RtfReader.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/library/RecoveryCopies.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/home/HomeComponents.h"
#include "ShownDrafts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace recovery_copy_tests {

enum class KeptFrom { mainWindow, popOut };

class RecoveryCopyTest : public test::LibraryFolderTest {
protected:
    void TearDown() override { stop(); }

    void stop()
    {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        app.reset();
        library.reset();
        container.reset();
    }

    // The application on the library folder and its store, as main() builds it; a second call
    // is a restart on the same folders.
    void start()
    {
        stop();
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        DocumentManager::Options options = libraryOptions();
        options.clock = nullptr;
        options.localDocumentsDirectoryOverride = folder();
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(),
                                                  store::ModelConfiguration::file(root.filePath(QStringLiteral("store"))));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    }

    QString folder() const { return root.filePath(QStringLiteral("documents")); }

    // Opens `document` for typing in the main window or in a pop-out window of its own.
    void edit(KeptFrom where)
    {
        if (where == KeptFrom::mainWindow) {
            document = test::createShownDraft(app->window(), *library, QStringLiteral("Moor Notes"));
            ASSERT_TRUE(pumpUntil([&] {
                return app->window().documentEditor() && app->window().documentEditor()->isVisible()
                    && app->window().documentEditor()->editor();
            }));
            window = &app->window();
            view = app->window().documentEditor()->editor()->textView();
            open = &library->openDocument();
            return;
        }
        document = library->createDocument(QStringLiteral("Moor Notes"), false);
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)}});
        DocumentWindow* popOut = nullptr;
        for (DocumentWindow* w : DocumentWindow::openWindows())
            if (w->documentID() == Uuid::canonical(document.id))
                popOut = w;
        ASSERT_TRUE(popOut);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popOut));
        window = popOut;
        view = popOut->screen()->editor()->textView();
        open = &popOut->session()->openDocument();
    }

    void type(const QString& text)
    {
        ASSERT_TRUE(window && view);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
        ASSERT_TRUE(pumpUntil([&] { return open->document() && open->document()->content.string().endsWith(text); }));
    }

    void saveWithKeys()
    {
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return !open->hasUnsavedChanges() && open->saveStatus() != SaveStatus::saving; }));
    }

    // No write into the library folder can succeed while a plain file stands in its place.
    void blockFolder()
    {
        ASSERT_TRUE(QDir().rename(folder(), folder() + QStringLiteral(".away")));
        ASSERT_TRUE(test::writeFile(folder(), "not a folder"));
    }
    void unblockFolder()
    {
        ASSERT_TRUE(QFile::remove(folder()));
        ASSERT_TRUE(QDir().rename(folder() + QStringLiteral(".away"), folder()));
    }

    // A termination signal as main() handles it: the delegate ends the session, and the quit
    // handler main() installs writes what it can on the way out of the event loop.
    void terminate()
    {
        const QMetaObject::Connection saving = installQuitSaving(*library, container->mainContext());
        QTimer::singleShot(0, &app->window(), [this] { app->delegate().endSession(); });
        QApplication::exec();
        QObject::disconnect(saving);
    }

    QString fileText() const
    {
        auto text = RtfReader::read(test::readFile(library->storageFolders().documentFile(document)));
        return text ? text->string() : QString();
    }

    static QMessageBox* alert(const QString& name) { return test::visibleMessageBox(name); }
    static void choose(QMessageBox* box, const QString& label) { test::chooseButton(box, label); }

    test::TemporaryDataFolder dataFolder; // the recovery copies land in its data folder
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    WritingDocument document;
    QPointer<QWidget> window;
    QPointer<QWidget> view;
    OpenDocument* open = nullptr;
};

// How the session ends: a termination signal, or a logout (the application keeps running in
// case the logout is cancelled).
enum class Ending { termination, logout };
struct EndingCase {
    KeptFrom where;
    Ending ending;
};

class SessionEndKeepsWords : public RecoveryCopyTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(SessionEndKeepsWords, InARecoveryCopyThatTheNextStartRestores)
{
    const QString saved = QStringLiteral("Rain on the moor.");
    const QString unsaved = QStringLiteral(" The fen is dark and the lanterns are out.");
    start();
    edit(GetParam().where);
    type(saved);
    saveWithKeys();
    type(unsaved);
    blockFolder();
    if (GetParam().ending == Ending::termination)
        terminate();
    else
        app->delegate().saveForSessionEnd();

    const std::vector<RecoveryCopies::Copy> kept = RecoveryCopies().list();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].documentID, document.id);
    EXPECT_EQ(kept[0].title, QStringLiteral("Moor Notes"));
    auto keptText = documentcodec::readText(kept[0].content, kept[0].format);
    ASSERT_TRUE(keptText);
    EXPECT_EQ(keptText->string(), saved + unsaved);

    // The next start, with the folder writable again: the author is asked and restores.
    unblockFolder();
    EXPECT_EQ(fileText(), saved);
    start();
    ASSERT_TRUE(pumpUntil([] { return alert(QStringLiteral("recoveryCopiesAlert")); }));
    QMessageBox* offer = alert(QStringLiteral("recoveryCopiesAlert"));
    EXPECT_TRUE(offer->informativeText().contains(QStringLiteral("Moor Notes"))) << offer->informativeText().toStdString();
    choose(offer, QStringLiteral("Restore"));
    ASSERT_TRUE(pumpUntil([&] { return RecoveryCopies().list().empty(); }));
    EXPECT_EQ(fileText(), saved + unsaved);
    const auto restored = library->document(Uuid::canonical(document.id));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->content.string(), saved + unsaved);
    EXPECT_FALSE(alert(QStringLiteral("recoveryResultAlert")));
    // The book record follows the restored words, so Home's card and its Recent Books row give
    // the draft one date and one count.
    const auto record = [&]() -> Manuscript* {
        for (Manuscript* m : test::fetchAll<Manuscript>(container->mainContext()))
            if (m->documentId() == Uuid::canonical(document.id))
                return m;
        return nullptr;
    };
    EXPECT_TRUE(pumpUntil([&] {
        return record() && record()->currentWordCount() == 13 && record()->lastEditedAt() == restored->lastModified;
    })) << (record() ? record()->currentWordCount() : -1);
}

INSTANTIATE_TEST_SUITE_P(Windows, SessionEndKeepsWords,
                         ::testing::Values(EndingCase{KeptFrom::mainWindow, Ending::termination},
                                           EndingCase{KeptFrom::popOut, Ending::termination},
                                           EndingCase{KeptFrom::popOut, Ending::logout}),
                         [](const auto& info) {
                             return std::string(info.param.where == KeptFrom::mainWindow ? "MainWindow" : "PopOut")
                                 + (info.param.ending == Ending::termination ? "Terminated" : "LoggedOut");
                         });

// A logout that could not write the words kept them aside; the author stays, the folder comes
// back and the quit writes everything: nothing stale is offered at the next start.
TEST_F(RecoveryCopyTest, WordsKeptAtACancelledLogoutAreNotOfferedOnceTheyAreSaved)
{
    start();
    edit(KeptFrom::mainWindow);
    type(QStringLiteral("Rain on the moor."));
    saveWithKeys();
    type(QStringLiteral(" The fen is dark."));
    blockFolder();
    app->delegate().saveForSessionEnd();
    ASSERT_EQ(RecoveryCopies().list().size(), 1u);
    unblockFolder();
    terminate();
    EXPECT_EQ(fileText(), QStringLiteral("Rain on the moor. The fen is dark."));
    EXPECT_TRUE(RecoveryCopies().list().empty());
}

// The offer at start, for a copy kept of "Rain on the moor." plus words that never reached the
// file: what each choice leaves in the library and in the recovery folder.
enum class OfferCase { documentChangedSince, documentGone, folderStillUnwritable, discard, later };

struct OfferOutcome {
    QString ownFile;   // the document's own file
    QString recovered; // the file of a new "Moor Notes (Recovered)" document ("" when there is none)
    bool copyKept = false;
    bool told = false; // the author was told what became of the words
    bool operator==(const OfferOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const OfferOutcome& o)
{
    return out << "{own: \"" << o.ownFile.toStdString() << "\", recovered: \"" << o.recovered.toStdString()
               << "\", kept: " << o.copyKept << ", told: " << o.told << "}";
}

class RecoveryOfferChoice : public RecoveryCopyTest, public ::testing::WithParamInterface<OfferCase> {
protected:
    OfferOutcome outcome() const
    {
        OfferOutcome o;
        o.ownFile = fileText();
        for (const WritingDocument& d : library->recentDocuments())
            if (d.title == QStringLiteral("Moor Notes (Recovered)"))
                o.recovered = RtfReader::read(test::readFile(library->storageFolders().documentFile(d)))
                                  .valueOr(AttributedString())
                                  .string();
        o.copyKept = !RecoveryCopies().list().empty();
        o.told = alert(QStringLiteral("recoveryResultAlert")) != nullptr;
        return o;
    }
};

TEST_P(RecoveryOfferChoice, LeavesNoNewerTextOverwrittenAndNoWordsLost)
{
    const QString saved = QStringLiteral("Rain on the moor.");
    const QString kept = saved + QStringLiteral(" The fen is dark.");
    const QString later = saved + QStringLiteral(" Morning came.");
    start();
    edit(KeptFrom::mainWindow);
    type(saved);
    saveWithKeys();
    WritingDocument unsaved = *open->document();
    unsaved.content = AttributedString(kept);
    ASSERT_TRUE(RecoveryCopies().keep(unsaved, library->loadedContentHash(document.id)));

    OfferOutcome expected;
    const char* button = "Restore";
    switch (GetParam()) {
    case OfferCase::documentChangedSince:
        type(QStringLiteral(" Morning came."));
        saveWithKeys();
        expected = {later, kept, false, true};
        break;
    case OfferCase::documentGone:
        ASSERT_TRUE(QFile::remove(library->storageFolders().documentFile(document)));
        expected = {{}, kept, false, true};
        break;
    case OfferCase::folderStillUnwritable:
        expected = {{}, {}, true, true};
        break;
    case OfferCase::discard:
        button = "Discard";
        expected = {saved, {}, false, false};
        break;
    case OfferCase::later:
        button = "Later";
        expected = {saved, {}, true, false};
        break;
    }
    stop();
    if (GetParam() == OfferCase::folderStillUnwritable)
        blockFolder();
    start();
    ASSERT_TRUE(pumpUntil([] { return alert(QStringLiteral("recoveryCopiesAlert")); }));
    choose(alert(QStringLiteral("recoveryCopiesAlert")), QString::fromLatin1(button));
    EXPECT_TRUE(pumpUntil([&] { return outcome() == expected; }));
    EXPECT_EQ(outcome(), expected);
    if (GetParam() == OfferCase::folderStillUnwritable)
        unblockFolder();
}

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryOfferChoice,
                         ::testing::Values(OfferCase::documentChangedSince, OfferCase::documentGone,
                                           OfferCase::folderStillUnwritable, OfferCase::discard, OfferCase::later),
                         [](const auto& info) {
                             switch (info.param) {
                             case OfferCase::documentChangedSince: return std::string("DocumentChangedSince");
                             case OfferCase::documentGone: return std::string("DocumentGone");
                             case OfferCase::folderStillUnwritable: return std::string("FolderStillUnwritable");
                             case OfferCase::discard: return std::string("Discard");
                             case OfferCase::later: return std::string("Later");
                             }
                             return std::string();
                         });

} // namespace recovery_copy_tests

using namespace recovery_copy_tests;

namespace recovery_copy_tests {

// While a recovery copy waits, the draft's file holds the words it had: Home's Continue Writing
// card counts those, and its Recent Books row shows the larger of them and the words the book
// record took from the text that never reached the file.
TEST_F(RecoveryCopyTest, WhileACopyWaitsTheRowShowsTheLargerOfTheRecordsAndTheFilesWords)
{
    start();
    edit(KeptFrom::mainWindow);
    type(QStringLiteral("Rain on the moor."));
    saveWithKeys();
    type(QStringLiteral(" The fen is dark and the lanterns are out."));
    // The book record follows the typing (after its pause) before the folder goes.
    ASSERT_TRUE(pumpUntil([&] {
        for (Manuscript* m : test::fetchAll<Manuscript>(container->mainContext()))
            if (m->documentId() == Uuid::canonical(document.id))
                return m->currentWordCount() == 13;
        return false;
    }, 15000));
    blockFolder();
    terminate();
    unblockFolder();
    start();
    ASSERT_TRUE(pumpUntil([] { return alert(QStringLiteral("recoveryCopiesAlert")); }));
    choose(alert(QStringLiteral("recoveryCopiesAlert")), QStringLiteral("Later"));
    app->window().appState()->handleNavigation(NavigationDestination::of(NavigationDestination::Kind::home));
    const auto shown = [&] {
        QStringList texts;
        for (auto* badge : app->window().findChildren<DocumentLibraryBadgeView*>())
            if (badge->isVisible() && badge->badge().text.endsWith(QStringLiteral(" words")))
                texts << QStringLiteral("card ") + badge->badge().text;
        for (auto* row : app->window().findChildren<QAbstractButton*>(QStringLiteral("recentDocumentRow")))
            if (row->isVisible())
                if (auto* words = row->findChild<QLabel*>(QStringLiteral("words")))
                    texts << QStringLiteral("row ") + words->text();
        return texts.join(u'|');
    };
    EXPECT_TRUE(pumpUntil([&] { return shown() == QStringLiteral("card 4 words|row 13"); })) << shown().toStdString();
}

} // namespace recovery_copy_tests
