#include "app/SaveAsPanel.h"

#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/RevisionRestorer.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/OnboardingManager.h"
#include "views/components/ErrorBanner.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichTextEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <cstdlib>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace {

LibrarySaveAs::PanelRequest requestFor(const QString& title, DocumentFormat format, bool toggle)
{
    WritingDocument document(AttributedString(QStringLiteral("text")), title);
    document.originalFormat = format;
    return LibrarySaveAs::panelRequest(document, toggle);
}

QLineEdit* nameField(SaveAsPanel& panel)
{
    return panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

using SaveAsAnswer = std::optional<std::optional<SaveAsPanel::Choice>>;

QCoro::Task<void> askInto(LibrarySaveAs::PanelRequest request, SaveAsAnswer* answer)
{
    *answer = co_await SaveAsPanel::ask(std::move(request));
}

SaveAsPanel* openPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<SaveAsPanel*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

} // namespace

TEST(SaveAsPanel, TheChosenNameAlwaysEndsInTheFormatsExtension)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/Draft", "docx", "/tmp/Draft.docx"},
        {"/tmp/Draft.docx", "docx", "/tmp/Draft.docx"},
        {"/tmp/Draft.DOCX", "docx", "/tmp/Draft.DOCX"},
        {"/tmp/Vol. 2", "md", "/tmp/Vol. 2.md"},       // a dot in the title is no extension
        {"/tmp/Notes.txt", "rtf", "/tmp/Notes.txt.rtf"}, // another format's name is not trusted
        {"/tmp/Draft.", "txt", "/tmp/Draft.txt"},
        {"/tmp/.md", "md", "/tmp/.md.md"},               // a hidden name alone is no file name
        {"", "md", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveAsPanel::withExtension(QString::fromUtf8(c.path), QString::fromLatin1(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.path;
}

TEST(SaveAsPanel, ProposesTheTitleInTheSavedFormatAndOffersOnlyThatFormat)
{
    struct Case {
        DocumentFormat format;
        const char* name;
        const char* filter;
    };
    const Case cases[] = {
        {DocumentFormat::docx, "Moor.docx", "Word Document (*.docx)"},
        {DocumentFormat::doc, "Moor.doc", "Word 97 Document (*.doc)"}, // named .doc, holding RTF text
        {DocumentFormat::rtf, "Moor.rtf", "Rich Text Document (*.rtf)"},
        {DocumentFormat::html, "Moor.html", "HTML Document (*.html)"},
        {DocumentFormat::markdown, "Moor.md", "Markdown Document (*.md)"},
        {DocumentFormat::plainText, "Moor.txt", "Plain Text (*.txt)"},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SaveAsPanel panel(requestFor(QStringLiteral("Moor"), c.format, false), nullptr, folder.path());
        EXPECT_EQ(panel.windowTitle(), QStringLiteral("Save As"));
        EXPECT_EQ(panel.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(panel.nameFilters(), QStringList{QString::fromLatin1(c.filter)});
        ASSERT_TRUE(nameField(panel));
        EXPECT_EQ(nameField(panel)->text(), QString::fromLatin1(c.name));
        EXPECT_FALSE(panel.switchToggle());
    }
    // Only a slash, which would lead into another folder, changes; a colon, a question mark and
    // the other characters a file name here may hold stay, so a switch keeps the title.
    SaveAsPanel slashed(requestFor(QStringLiteral("Renamed: A/B? 50% *|\"<>\\"), DocumentFormat::rtf, false),
                        nullptr, folder.path());
    EXPECT_EQ(nameField(slashed)->text(), QStringLiteral("Renamed: A_B? 50% *|\"<>\\.rtf"));
}

// The author types a name and presses Return: the answer is the file in the panel's folder with
// the format's extension, and the toggle as the author left it.
TEST(SaveAsPanel, TypingANameAndReturnAnswersTheFileAndTheToggle)
{
    QTemporaryDir folder;
    SaveAsPanel panel(requestFor(QStringLiteral("Moor"), DocumentFormat::markdown, true), nullptr, folder.path());
    std::optional<SaveAsPanel::Choice> answer;
    QObject::connect(&panel, &QDialog::finished, [&] { answer = panel.choice(); });
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(panel.switchToggle());
    EXPECT_EQ(panel.switchToggle()->text(), QStringLiteral("Switch to new file"));
    EXPECT_TRUE(panel.switchToggle()->isChecked());
    // The accessory: the toggle alone, padded, in a strip 300 wide and 44 high.
    QWidget* strip = panel.switchToggle()->parentWidget();
    EXPECT_EQ(strip->size(), QSize(300, 44));
    // Centred in the strip, which keeps the style's default padding on all four edges.
    const QRect toggle = panel.switchToggle()->geometry();
    EXPECT_LE(std::abs(toggle.left() - (strip->width() - 1 - toggle.right())), 1);
    EXPECT_LE(std::abs(toggle.top() - (strip->height() - 1 - toggle.bottom())), 1);
    const QStyle* style = strip->style();
    EXPECT_EQ(strip->layout()->contentsMargins(),
              QMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), style->pixelMetric(QStyle::PM_LayoutTopMargin),
                       style->pixelMetric(QStyle::PM_LayoutRightMargin), style->pixelMetric(QStyle::PM_LayoutBottomMargin)));
    EXPECT_TRUE(panel.switchToggle()->toolTip().isEmpty());
    panel.switchToggle()->setFocus();
    QTest::keyClick(panel.switchToggle(), Qt::Key_Space);
    EXPECT_FALSE(panel.switchToggle()->isChecked());

    QLineEdit* field = nameField(panel);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Second Draft"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_EQ(answer->path, QDir(folder.path()).filePath(QStringLiteral("Second Draft.md")));
    EXPECT_FALSE(answer->switchToNewFile);
}

TEST(SaveAsPanel, CancellingOrLosingThePanelAnswersNothing)
{
    // The library's panel answers once the panel ends; Escape is a cancel.
    SaveAsAnswer answer;
    auto asking = askInto(requestFor(QStringLiteral("Moor"), DocumentFormat::rtf, true), &answer);
    SaveAsPanel* panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (panel = openPanel()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_FALSE(answer->has_value());

    // A panel that goes away with its window, without ending, is a cancel too.
    answer.reset();
    auto window = std::make_unique<QWidget>();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto second = askInto(requestFor(QStringLiteral("Moor"), DocumentFormat::rtf, false), &answer);
    ASSERT_TRUE(pumpUntil([&] { return window->findChild<SaveAsPanel*>() != nullptr; }));
    window.reset();
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }, 3000));
    EXPECT_FALSE(answer->has_value());
}

namespace save_as_switch_tests {

// The main window as main() builds it, with its Save As panel and a version history (the
// application keeps one in its data folder), on a Markdown manuscript saved once in the library.
// The author then types, presses Ctrl+Shift+S and writes on in the new file outside the library.
class SaveAsSwitchTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        DocumentManager::Options options = libraryOptions();
        options.clock = nullptr; // the revisions are dated as the application dates them
        options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history"));
        DocumentManager::useCanonicalPackage(options);
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        SaveAsPanel::install(*library);
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));

        const QString source = root.filePath(QStringLiteral("Moor.md"));
        ASSERT_TRUE(test::writeFile(source, "Rain on the moor.\n"));
        ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({source})));
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->content.string().contains(u"moor")
                && view() && view()->isVisible();
        }));
        ASSERT_EQ(library->currentDocument()->originalFormat, DocumentFormat::markdown);
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
        type(QStringLiteral(" The fen is dark."));
        ASSERT_NO_FATAL_FAILURE(saveWithKeys());
        ASSERT_FALSE(library->showError()) << library->errorMessage().toStdString();
        QDir().mkpath(outsideFolder());
    }

    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        library.reset();
    }

    QTextEdit* view() const
    {
        LibraryDocumentEditor* screen = app->window().documentEditor();
        return screen && screen->editor() ? screen->editor()->textView() : nullptr;
    }
    void type(const QString& text)
    {
        QTest::keyClicks(view(), text);
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string().contains(text.trimmed()); }));
    }
    void saveWithKeys()
    {
        QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] {
            return (!library->hasUnsavedChanges() && library->saveStatus() != SaveStatus::saving) || library->showError();
        }));
    }
    QString outsideFolder() const { return root.filePath(QStringLiteral("outside")); }
    QString newFile() const { return QDir(outsideFolder()).filePath(QStringLiteral("Moor Final.md")); }

    // Ctrl+Shift+S, the new file's name typed into the panel with the toggle left on, Return.
    void saveAsNewFileWithKeys()
    {
        QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        SaveAsPanel* panel = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (panel = openPanel()) != nullptr; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        ASSERT_TRUE(panel->switchToggle());
        ASSERT_TRUE(panel->switchToggle()->isChecked());
        panel->setDirectory(outsideFolder());
        QLineEdit* name = nameField(*panel);
        ASSERT_TRUE(name);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Moor Final"));
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument()->originalFileURL == QUrl::fromLocalFile(newFile())
                && !library->hasUnsavedChanges();
        })) << library->errorMessage().toStdString();
        // The window manager gives the keyboard back to the window once the panel is gone.
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
        view()->setFocus();
    }

    std::vector<RevisionSnapshotStore::Snapshot> history() const
    {
        auto snapshots = test::awaitResult(library->revisions().revisionHistory(library->currentDocument()->id));
        return snapshots ? *snapshots : std::vector<RevisionSnapshotStore::Snapshot>();
    }
    ErrorBanner* banner() const { return app->window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner")); }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace save_as_switch_tests

using namespace save_as_switch_tests;

// The new file is the document's saved state from then on: its bytes, its text and the editor
// payload of its format are the newest revision, so the history can bring it back.
TEST_F(SaveAsSwitchTest, TheNewFileIsTheNewestRevisionWithItsEditorPayload)
{
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral(" Night falls.")));
    ASSERT_NO_FATAL_FAILURE(saveAsNewFileWithKeys());
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("Moor Final"));
    const QByteArray written = test::readFile(newFile());
    ASSERT_TRUE(written.contains("Night falls.")) << written.toStdString();

    std::vector<RevisionSnapshotStore::Snapshot> snapshots;
    ASSERT_TRUE(pumpUntil([&] {
        snapshots = history();
        return !snapshots.empty() && snapshots.back().content == written;
    })) << "the newest revision holds: " << (snapshots.empty() ? "nothing" : snapshots.back().text.toStdString());
    const RevisionSnapshotStore::Snapshot& newest = snapshots.back();
    EXPECT_EQ(newest.format, QStringLiteral("markdown"));
    EXPECT_EQ(newest.text, library->currentDocument()->content.string());
    ASSERT_TRUE(newest.editorPayload && newest.editorPayload->rtf);
    const auto rich = RtfReader::read(*newest.editorPayload->rtf);
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->string(), library->currentDocument()->content.string());
}

// The new file's folder gives way to a plain file, so the next save cannot write there: the
// banner says the words go to the library instead, the library's copy left from before the
// switch is not taken for another program's version, and the save adds one revision only.
TEST_F(SaveAsSwitchTest, ASaveThatCannotReachTheNewFileFallsBackToTheLibraryAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral(" Night falls.")));
    ASSERT_NO_FATAL_FAILURE(saveAsNewFileWithKeys());
    const QByteArray written = test::readFile(newFile());
    std::vector<RevisionSnapshotStore::Snapshot> before;
    EXPECT_TRUE(pumpUntil([&] {
        before = history();
        return !before.empty() && before.back().content == written;
    }));
    const QString libraryFile = library->storageFolders().documentFile(*library->currentDocument());
    ASSERT_TRUE(QFileInfo(libraryFile).isFile()); // the copy from before the switch

    // Tests may run as root, whom a read-only folder does not stop.
    ASSERT_TRUE(QDir().rename(outsideFolder(), outsideFolder() + QStringLiteral(".away")));
    ASSERT_TRUE(test::writeFile(outsideFolder(), "not a folder"));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral(" The owl calls.")));
    ASSERT_NO_FATAL_FAILURE(saveWithKeys());
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); })) << library->errorMessage().toStdString();

    ErrorBanner* shown = banner();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(pumpUntil([&] { return shown->isVisible(); }));
    EXPECT_TRUE(shown->message().startsWith(QStringLiteral("Could not access original file location: ")))
        << shown->message().toStdString();
    EXPECT_TRUE(shown->message().endsWith(QStringLiteral(". Saving to app storage instead.")))
        << shown->message().toStdString();
    EXPECT_FALSE(shown->message().contains(QStringLiteral("..")))
        << shown->message().toStdString();
    EXPECT_TRUE(library->waitingErrorMessages().isEmpty()) << library->waitingErrorMessages().join(u'|').toStdString();

    EXPECT_FALSE(library->currentDocument()->originalFileURL);
    EXPECT_TRUE(test::readFile(libraryFile).contains("The owl calls."));
    std::vector<RevisionSnapshotStore::Snapshot> after;
    ASSERT_TRUE(pumpUntil([&] {
        after = history();
        return !after.empty() && after.back().text.contains(QStringLiteral("The owl calls."));
    }));
    EXPECT_EQ(after.size(), before.size() + 1);
}
