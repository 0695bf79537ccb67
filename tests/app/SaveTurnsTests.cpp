// The save turns of a document, run the same way against the main window's library document
// and against a pop-out window's document, as the application builds both windows: real key
// events into each window's editor, a real library folder and files on disk. Every case must end
// the same in both windows.
#include "app/ApplicationDelegate.h"
#include "app/ApplicationWindow.h"
#include "services/library/LibraryStorageFolders.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/DocumentPopOutWindowRegistry.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"
#include "platform/text/RtfReader.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "services/library/LibrarySaveAs.h"
#include "ShownDrafts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace save_turns_tests {

// Picks the window a run types into. The host decides the library folder and where start finds the
// editor and the open document; it plays no part in what is expected.
enum class Host { mainWindow, popOut };
// A new case needs a branch in name, run and expected, and an entry in the instantiation at the
// end, without which it is not run.
enum class SaveCase {
    autosave,
    manualSave,
    saveWhileTyping,
    deletedDocument,
    changedOutside,
    failedWrite,
    saveAsSwitching,
    saveAsCopy,
    quitting,
};

// GoogleTest uses this as the suffix of the test's name, so each string must be unique and hold
// only letters, digits or underscores.
const char* name(SaveCase c)
{
    switch (c) {
    case SaveCase::autosave: return "autosave";
    case SaveCase::manualSave: return "manualSave";
    case SaveCase::saveWhileTyping: return "saveWhileTyping";
    case SaveCase::deletedDocument: return "deletedDocument";
    case SaveCase::changedOutside: return "changedOutside";
    case SaveCase::failedWrite: return "failedWrite";
    case SaveCase::saveAsSwitching: return "saveAsSwitching";
    case SaveCase::saveAsCopy: return "saveAsCopy";
    case SaveCase::quitting: return "quitting";
    }
    return "";
}

// What a case leaves behind, as the author would find it.
struct Outcome {
    QString ownFile;        // the text in the document's own library file ("" when there is none)
    // Stays empty except in the two Save As cases.
    QString otherFile;      // the text of the file Save As wrote
    bool unsaved = false;
    bool errorShown = false;
    // Empty when no document is open any more, and in deletedDocument, which does not record it.
    QString title;
    // Compares each field, so one added later takes part without a change here. A null QString
    // equals an empty one, so a missing file matches the {} in expected.
    bool operator==(const Outcome&) const = default;
};

// Lets GoogleTest print both outcomes readably when a comparison fails; it finds the operator
// because it sits in Outcome's namespace. The two flags print as 0 or 1.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "{own: \"" << o.ownFile.toStdString() << "\", other: \"" << o.otherFile.toStdString()
               << "\", unsaved: " << o.unsaved << ", error: " << o.errorShown << ", title: \""
               << o.title.toStdString() << "\"}";
}

// The parameter is the case alone, not the host: one test calls start twice, so the setup lives
// there and not in SetUp.
class SaveTurnsTest : public test::LibraryFolderTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    void TearDown() override
    {
        // Windows go before the library and the store, which are still alive here: the application
        // window was built on references to both.
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        app.reset();
    }

    // A fresh application on a fresh library folder, on the wall clock both windows share.
    void start(Host host)
    {
        // On the second call this takes down the first host's windows and library. The old
        // container is replaced only further down, so the old library is gone before the context
        // it was configured with.
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        app.reset();
        library.reset();
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        // New for each host, so nothing kept in these settings by the first run reaches the
        // second.
        settings = Settings::inMemory();
        DocumentManager::Options options = libraryOptions();
        // With no test clock set, the waits below take real time; they cannot be shortened by
        // advancing a clock.
        options.clock = nullptr;
        // Each host gets its own folder under the same root, so the second run cannot find the
        // first one's draft or files.
        folder = root.filePath(host == Host::mainWindow ? QStringLiteral("main") : QStringLiteral("popout"));
        options.localDocumentsDirectoryOverride = folder;
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveInterval(1.0);
        // The store lies beside the folder, not in it: "main" goes with "main.store". failedWrite
        // can therefore move the folder away without touching the store.
        auto opened = store::ModelContainer::open(modelSchema(),
                                                  store::ModelConfiguration::file(folder + QStringLiteral(".store")));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));

        if (host == Host::mainWindow) {
            document = test::createShownDraft(app->window(), *library, QStringLiteral("Draft"));
            // The text view is fetched through the editor, so the editor must exist and be on
            // screen before the lines below reach for it.
            ASSERT_TRUE(pumpUntil([&] {
                return app->window().documentEditor() && app->window().documentEditor()->isVisible()
                    && app->window().documentEditor()->editor();
            }));
            window = &app->window();
            view = app->window().documentEditor()->editor()->textView();
            // From here on the cases speak to the document through this pointer and need not know
            // which host they run in.
            open = &library->openDocument();
        } else {
            document = library->createDocument(QStringLiteral("Draft"), false);
            // The window is looked up straight after the post, with no events pumped between, so
            // the command has to open it before post returns.
            CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                         QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)}});
            DocumentWindow* popOut = nullptr;
            // Matched by the document's id and not by position, so the result does not depend on
            // how many windows are open.
            for (DocumentWindow* w : DocumentWindow::openWindows())
                if (w->documentID() == Uuid::canonical(document.id))
                    popOut = w;
            ASSERT_TRUE(popOut);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popOut));
            window = popOut;
            session = popOut->session();
            view = popOut->screen()->editor()->textView();
            open = &popOut->session()->openDocument();
        }
    }

    // Types with real key events at the end of the text, until the document holds it.
    void type(const QString& text)
    {
        ASSERT_TRUE(window && view);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        view->setFocus();
        // Moves the caret to the end first, so a second call appends: "Rain on the moor." and then
        // " The fen is dark." make one running text.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
        // Keys reach the view before the document is known to hold them. Waiting here means a
        // Ctrl+S pressed after type has the whole text to save.
        ASSERT_TRUE(pumpUntil([&] { return open->document() && open->document()->content.string().endsWith(text); }));
    }

    // Takes the modifiers first and the key second, the reverse of QTest::keyClick.
    void press(Qt::KeyboardModifiers modifiers, Qt::Key key) { QTest::keyClick(view, key, modifiers); }

    // Built from the document as it was created, not from the one now open, so after a Save As
    // that switches files it still leads to the library file.
    QString ownFile() const { return library->storageFolders().documentFile(document); }

    static QString fileText(const QString& path)
    {
        // No file gives a null string, while a file that cannot be parsed gives "<unreadable>"
        // below, so the two cannot be mistaken for each other in an outcome.
        if (!QFileInfo(path).isFile())
            return QString();
        auto text = RtfReader::read(test::readFile(path));
        return text ? text->string() : QStringLiteral("<unreadable>");
    }

    std::optional<QString> errorShown() const
    {
        // A pop-out window reports through its own session, the main window through the library; a
        // null session is what marks the main window.
        if (session)
            return session->errorMessage();
        if (library->showError())
            return library->errorMessage();
        return std::nullopt;
    }

    // With no document open this is false, so a wait for "saved" also ends when the document has
    // gone.
    bool unsaved() const { return open->document() && open->hasUnsavedChanges(); }

    // The panel answers as the author would: the path and the "Switch to new file" toggle.
    void answerSaveAs(const QString& path, bool switchToNewFile)
    {
        // Has to be set before Ctrl+Shift+S is pressed. The path and the toggle are captured by
        // value, since the panel is asked after this function has returned.
        library->documentSaveAs().setPanel([path, switchToNewFile](LibrarySaveAs::PanelRequest)
                                    -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
            co_return LibrarySaveAs::PanelChoice{path, switchToNewFile};
        });
    }

    Outcome run(SaveCase c);

    QTemporaryDir elsewhere;
    QString folder;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    // Declared after the library and the container, so it is destroyed before them even without
    // the reset in TearDown.
    std::unique_ptr<ApplicationWindow> app;
    WritingDocument document;
    QPointer<QWidget> window;
    QPointer<QWidget> view;
    // Set only for a pop-out window. As a QPointer it turns null when the session is destroyed.
    QPointer<DocumentWindowSession> session;
    // Not owned: it points into the library or the pop-out's session, and is valid only until
    // start or TearDown takes those down.
    OpenDocument* open = nullptr;
};

// Drives one case in the window start has prepared and gathers what it left. The ASSERT_ macros
// need a function that returns void, so this one uses EXPECT_ and carries on after a miss; the
// outcome then shows how far things got.
Outcome SaveTurnsTest::run(SaveCase c)
{
    Outcome outcome;
    // Reads the disk and the document at the moment it is called, so it must come after the case's
    // last wait.
    const auto finish = [&] {
        outcome.ownFile = fileText(ownFile());
        outcome.unsaved = unsaved();
        outcome.errorShown = errorShown().has_value();
        outcome.title = open->document() ? open->document()->title : QString();
    };
    // A write still under way does not count as saved, even if no change is marked as unsaved.
    const auto saved = [&] { return !unsaved() && open->saveStatus() != SaveStatus::saving; };
    switch (c) {
    case SaveCase::autosave:
        library->setAutoSaveEnabled(true);
        type(QStringLiteral("Rain on the moor."));
        EXPECT_TRUE(pumpUntil(saved));
        break;
    case SaveCase::manualSave:
        // With autosave off, the text on disk can only have come from the key press.
        library->setAutoSaveEnabled(false);
        type(QStringLiteral("Rain on the moor."));
        press(Qt::ControlModifier, Qt::Key_S);
        EXPECT_TRUE(pumpUntil(saved));
        break;
    case SaveCase::saveWhileTyping:
        // Typing goes on right after Save: whatever the write took, the rest follows it.
        library->setAutoSaveEnabled(true);
        type(QStringLiteral("Rain on the moor."));
        press(Qt::ControlModifier, Qt::Key_S);
        // type waits for the document to take the text but not for the save before it, so these
        // words may arrive while that write is running.
        type(QStringLiteral(" The fen is dark."));
        // saved() alone could hold for the first write; the file's ending shows that the later
        // words arrived too.
        EXPECT_TRUE(pumpUntil([&] { return saved() && fileText(ownFile()).endsWith(QStringLiteral("dark.")); }));
        break;
    case SaveCase::deletedDocument:
        library->setAutoSaveEnabled(false);
        type(QStringLiteral("Rain on the moor."));
        press(Qt::ControlModifier, Qt::Key_S);
        EXPECT_TRUE(pumpUntil(saved));
        // Leaves an unsaved change behind, so the document is removed while it still has something
        // to write.
        type(QStringLiteral(" Gone."));
        EXPECT_TRUE(library->removeRecentDocument(document));
        EXPECT_FALSE(QFileInfo::exists(ownFile()));
        // The window may or may not have let go of the document. If it still holds it, a save is
        // forced to see whether the removed file comes back.
        if (open->document()) {
            open->manualSave();
            // Nothing to wait for: a save of a removed document may write nothing and show nothing.
            QTest::qWait(300);
        }
        // Fills only the file and the error; unsaved and title keep their defaults, which is what
        // expected gives for this case.
        outcome.ownFile = fileText(ownFile());
        outcome.errorShown = errorShown().has_value();
        return outcome; // whether the window keeps the deleted text on screen is the window's
    case SaveCase::changedOutside: {
        library->setAutoSaveEnabled(false);
        type(QStringLiteral("Ours."));
        press(Qt::ControlModifier, Qt::Key_S);
        EXPECT_TRUE(pumpUntil(saved));
        // Just over a second, so the two times differ even where a file's time is kept in whole
        // seconds.
        QTest::qWait(1100); // the outside write lands with a later time stamp
        QFile file(ownFile());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(WritingDocument(AttributedString(QStringLiteral("Theirs.")), QStringLiteral("x")).serializeContent().valueOr(QByteArray()));
        // Closed before the next save, so that the other program's text is fully on disk when the
        // library looks at the file.
        file.close();
        type(QStringLiteral(" More."));
        press(Qt::ControlModifier, Qt::Key_S);
        // A library without a version history cannot keep the other program's text, so it
        // leaves the file as it is and says so; the author's text stays unsaved on screen.
        EXPECT_TRUE(pumpUntil([&] { return saved() || errorShown(); }));
        finish();
        return outcome;
    }
    case SaveCase::failedWrite: {
        library->setAutoSaveEnabled(false);
        type(QStringLiteral("Rain on the moor."));
        press(Qt::ControlModifier, Qt::Key_S);
        // Puts "Rain on the moor." on disk first, so the failed write has an earlier text to leave
        // intact.
        EXPECT_TRUE(pumpUntil(saved));
        // The folder's place taken by a plain file: no write into it can succeed.
        const QString moved = folder + QStringLiteral(".moved");
        EXPECT_TRUE(QDir().rename(folder, moved));
        QFile blocker(folder);
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        type(QStringLiteral(" Lost?"));
        press(Qt::ControlModifier, Qt::Key_S);
        EXPECT_TRUE(pumpUntil([&] { return errorShown().has_value(); }));
        // The plain file has to go first, since QDir::rename does not replace an existing one. The
        // folder must be back before finish, which reads the draft inside it; no events are
        // processed between, so the text read is the one from before " Lost?".
        QFile::remove(folder);
        QDir().rename(moved, folder);
        finish();
        return outcome;
    }
    case SaveCase::saveAsSwitching: {
        library->setAutoSaveEnabled(false);
        const QString path = QDir(elsewhere.path()).filePath(QStringLiteral("Moor Notes.rtf"));
        answerSaveAs(path, true);
        type(QStringLiteral("Rain on the moor."));
        press(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S);
        // The new file can exist before the document has finished moving over to it, so both are
        // waited for.
        EXPECT_TRUE(pumpUntil([&] { return QFileInfo::exists(path) && saved(); }));
        outcome.otherFile = fileText(path);
        break;
    }
    case SaveCase::saveAsCopy: {
        library->setAutoSaveEnabled(false);
        const QString path = QDir(elsewhere.path()).filePath(QStringLiteral("Moor Copy.rtf"));
        answerSaveAs(path, false);
        type(QStringLiteral("Rain on the moor."));
        press(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S);
        EXPECT_TRUE(pumpUntil([&] { return QFileInfo::exists(path); }));
        // There is no wait for saved() here: autosave is off and a copy leaves the document itself
        // unsaved. The file's text is checked because a file can exist before it is filled.
        EXPECT_TRUE(pumpUntil([&] { return fileText(path).contains(QStringLiteral("Rain on the moor.")); }));
        outcome.otherFile = fileText(path);
        break;
    }
    case SaveCase::quitting:
        // A logout: every window's unsaved text is written, whatever the autosave setting.
        library->setAutoSaveEnabled(false);
        type(QStringLiteral("Rain on the moor."));
        // Pop-out windows are saved first, then the library's own document. Both calls run for
        // both hosts, so each must also succeed when its side has nothing to write; with the main
        // window as host, no pop-out is open.
        EXPECT_TRUE(QCoro::waitFor(app->delegate().popOutWindows().saveAllBeforeQuitting()));
        EXPECT_TRUE(QCoro::waitFor(library->saveBeforeQuitting()));
        break;
    }
    finish();
    return outcome;
}

// Takes no host, which is how the two windows are held to the same result. The values follow the
// order of Outcome's fields: own file, other file, unsaved, error, title.
Outcome expected(SaveCase c)
{
    const QString text = QStringLiteral("Rain on the moor.");
    switch (c) {
    case SaveCase::autosave:
    case SaveCase::manualSave:
    case SaveCase::quitting:
        return {text, {}, false, false, QStringLiteral("Draft")};
    case SaveCase::saveWhileTyping:
        return {text + QStringLiteral(" The fen is dark."), {}, false, false, QStringLiteral("Draft")};
    case SaveCase::deletedDocument:
        return {{}, {}, false, false, {}};
    case SaveCase::changedOutside:
        return {QStringLiteral("Theirs."), {}, true, true, QStringLiteral("Draft")};
    case SaveCase::failedWrite:
        // The file keeps the text of the first save, without " Lost?", which is still unsaved on
        // screen.
        return {text, {}, true, true, QStringLiteral("Draft")};
    case SaveCase::saveAsSwitching:
        // The document follows the new file; its library file keeps the text it had (none yet).
        return {{}, text, false, false, QStringLiteral("Moor Notes")};
    case SaveCase::saveAsCopy:
        // Only the copy was written: the library file is still missing, the document is still
        // unsaved and its title has not changed.
        return {{}, text, true, false, QStringLiteral("Draft")};
    }
    return {};
}

} // namespace save_turns_tests

using namespace save_turns_tests;

// Each outcome is compared with a fixed one and not with the other, so a mistake both windows
// share is caught as well. The labels tell which window differed.
TEST_P(SaveTurnsTest, EndsTheSameInTheMainWindowAndInAPopOutWindow)
{
    const SaveCase c = GetParam();
    start(Host::mainWindow);
    const Outcome main = run(c);
    start(Host::popOut);
    const Outcome popOut = run(c);
    EXPECT_EQ(main, expected(c)) << "main window";
    EXPECT_EQ(popOut, expected(c)) << "pop-out window";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveTurnsTest,
                         ::testing::Values(SaveCase::autosave, SaveCase::manualSave, SaveCase::saveWhileTyping,
                                           SaveCase::deletedDocument, SaveCase::changedOutside,
                                           SaveCase::failedWrite, SaveCase::saveAsSwitching, SaveCase::saveAsCopy,
                                           SaveCase::quitting),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(name(info.param)); });
