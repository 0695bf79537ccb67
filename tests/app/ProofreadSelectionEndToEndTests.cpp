// "Proofread Selection" through the window the application builds, with the on-device model set
// up as main.cpp sets it up (from the settings) and a local model server speaking Ollama's wire
// format: the author selects a passage with the keyboard, chooses the command from the Proofing
// menu, applies the suggestion and undoes it.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "platform/JsonCoding.h"
#include "platform/Settings.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/preferences/OnDeviceModelPreferences.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "support/LibraryTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorProofing.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"
#include "views/proofreading/LocalProofreadingSheet.h"
#include "views/proofreading/ProofreadingSuggestionRow.h"
#include "theme/StyledButton.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace proofread_selection_end_to_end_tests {

QByteArray ollamaReply(const QByteArray& content)
{
    return "{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":"
        + QByteArray::fromStdString(json::Json(content.toStdString()).dump()) + "},\"done\":true,\"done_reason\":\"stop\"}";
}

class ProofreadSelectionEndToEnd : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        server.route("/api/tags", test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
        OnDeviceModelPreferences::server.setValue(Settings::standard(), QStringLiteral("ollama"));
        OnDeviceModelPreferences::endpoint.setValue(Settings::standard(), server.baseAddress());
        OnDeviceModelPreferences::model.setValue(Settings::standard(), QStringLiteral("mistral"));
        // As main.cpp does at start.
        OnDeviceModel::setShared(std::make_shared<ai::LocalServerOnDeviceModel>(Settings::standard()));
        OnDeviceModel::shared().probeAvailability();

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
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        OnDeviceModel::setShared(nullptr);
        for (const auto* preference :
             {&OnDeviceModelPreferences::server, &OnDeviceModelPreferences::endpoint, &OnDeviceModelPreferences::model})
            Settings::standard().remove(preference->key());
    }
    MainWindow& window() { return app->window(); }

    void createDraft(const QString& title)
    {
        window().appState()->requestNewDocument(std::nullopt);
        ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return window().documentEditor() && window().documentEditor()->screen()->editor(); }));
        QApplication::processEvents();
    }
    QWidget* textView() { return window().documentEditor()->screen()->editor()->textView(); }
    QString editorText() { return window().documentEditor()->screen()->editor()->plainText(); }

    // Chooses an entry of a menu-bar menu with the keyboard.
    // "Proofread Selection" from the editor's writing tools menu (filled as it opens).
    void proofreadSelection()
    {
        QMenu* tools = window().documentEditor()->screen()->toolbar()->writingToolsMenu();
        emit tools->aboutToShow();
        QAction* action = tools->findChild<QAction*>(QStringLiteral("ProofreadSelectionAction"));
        ASSERT_TRUE(action);
        action->trigger();
    }

    test::LocalHttpServer server;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

TEST_F(ProofreadSelectionEndToEnd, ASelectedPassageIsProofreadAppliedAndUndone)
{
    server.route("/api/chat", test::ScriptedResponse::json(ollamaReply(
        R"({"edits":[{"original":"were","replacement":"was","category":"grammar","reason":"The heron is one."}]})")));
    ASSERT_NO_FATAL_FAILURE(createDraft(QStringLiteral("Fen Notes")));
    textView()->setFocus();
    QTest::keyClicks(textView(), QStringLiteral("Dawn came late. The heron were rising."));
    // Select "The heron were rising." with the keyboard: shift and the arrows from the end.
    QTest::keyClick(textView(), Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 22; ++i)
        QTest::keyClick(textView(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(proofreadSelection());
    LocalProofreadingSheet* sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (sheet = window().documentEditor()->screen()->proofing()->localProofreadingSheet()); }));
    ASSERT_TRUE(pumpUntil([&] { return sheet->state() != LocalProofreadingSheet::State::checking; }, 15000));
    ASSERT_EQ(sheet->state(), LocalProofreadingSheet::State::results) << sheet->panelTitle().toStdString();
    // Exactly the selection went to the server, with the proofreading request's shape.
    const auto chats = server.requestsTo("/api/chat");
    ASSERT_EQ(chats.size(), 1);
    const auto body = json::Json::parse(chats[0].body.toStdString());
    EXPECT_EQ(body["messages"][1]["content"], "The heron were rising.");
    EXPECT_EQ(body["model"], "mistral");
    EXPECT_EQ(body["options"]["num_predict"], 768);

    ASSERT_EQ(sheet->rows().size(), 1u);
    QTest::mouseClick(sheet->rows()[0]->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editorText() == QStringLiteral("Dawn came late. The heron was rising."); }))
        << editorText().toStdString();
    QTest::keyClick(textView(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return editorText() == QStringLiteral("Dawn came late. The heron were rising."); }))
        << editorText().toStdString();
}

// A misspelled word gets a single red underline when it is finished; once the proofreading
// suggestion has put the right spelling in its place, the mark goes with the wrong word.
TEST_F(ProofreadSelectionEndToEnd, AWordCorrectedByProofreadingLosesItsUnderline)
{
    server.route("/api/chat", test::ScriptedResponse::json(ollamaReply(
        R"({"edits":[{"original":"recive","replacement":"receive","category":"spelling","reason":"Spelling."}]})")));
    ASSERT_NO_FATAL_FAILURE(createDraft(QStringLiteral("Fen Letters")));
    RichTextEditor* editor = window().documentEditor()->screen()->editor();
    auto* view = qobject_cast<QTextEdit*>(textView());
    ASSERT_TRUE(view);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("We recive "));
    ASSERT_TRUE(pumpUntil([&] { return editor->misspelledRanges().size() == 1; }, 5000));
    EXPECT_EQ(editor->misspelledRanges().front(), (TextRange{3, 6}));
    ASSERT_TRUE(pumpUntil([&] { return !view->extraSelections().isEmpty(); }));
    EXPECT_EQ(view->extraSelections().front().format.underlineStyle(), QTextCharFormat::SingleUnderline);

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(proofreadSelection());
    LocalProofreadingSheet* sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (sheet = window().documentEditor()->screen()->proofing()->localProofreadingSheet()); }));
    ASSERT_TRUE(pumpUntil([&] { return sheet->state() != LocalProofreadingSheet::State::checking; }, 15000));
    ASSERT_EQ(sheet->state(), LocalProofreadingSheet::State::results) << sheet->panelTitle().toStdString();
    ASSERT_FALSE(sheet->rows().empty());
    QTest::mouseClick(sheet->rows()[0]->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor->plainText().startsWith(QStringLiteral("We receive")); }))
        << editor->plainText().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return editor->misspelledRanges().empty(); }, 3000));
}

} // namespace proofread_selection_end_to_end_tests

using namespace proofread_selection_end_to_end_tests;

// The same in the built program on a virtual display, with real key and mouse events: the
// passage selected with shift and Home, "Proofread Selection" from the editor's context menu
// (the keyboard's menu key), Apply clicked in the sheet, then saved, undone and saved again.
#include "support/AppProcess.h"
#include "support/XvfbDesktop.h"

#include "platform/text/RtfReader.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

namespace proofread_selection_end_to_end_tests {

// The draft's text as saved in its file.
QString savedDraft(const test::IsolatedAppHome& app)
{
    const QDir documents(app.home + QStringLiteral("/Documents/LorvaneDocuments"));
    const QStringList files = documents.entryList({QStringLiteral("*.rtf")}, QDir::Files);
    if (files.size() != 1)
        return {};
    QFile file(documents.filePath(files.front()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto text = RtfReader::read(file.readAll());
    return text ? text->string().trimmed() : QString();
}

TEST(ProofreadSelectionInTheProgram, AppliedAndUndoneWithRealInput)
{
    test::LocalHttpServer server;
    server.route("/api/tags", test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
    server.route("/api/chat", test::ScriptedResponse::json(ollamaReply(
        R"({"edits":[{"original":"were","replacement":"was","category":"grammar","reason":"The heron is one."}]})")));
    test::Desktop desk;
    test::VirtualDisplay x;
    test::IsolatedAppHome app;
    ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
    ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
    desk.display = x.display;
    QJsonObject settings{{"hasCompletedOnboarding", true}, {"editorMode", "continuous"}};
    settings.insert(OnDeviceModelPreferences::server.key(), "ollama");
    settings.insert(OnDeviceModelPreferences::endpoint.key(), server.baseAddress());
    settings.insert(OnDeviceModelPreferences::model.key(), "mistral");
    app.writeSettings(QJsonDocument(settings).toJson());
    app.env.insert(QStringLiteral("DISPLAY"), x.display);
    app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess program;
    app.start(program);
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Home$"), 90000)) << program.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
    desk.type(QStringLiteral("Fen Notes"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Fen Notes$"))) << program.readAll().toStdString();
    desk.focus(window);
    desk.type(QStringLiteral("The heron were rising."));
    desk.key(QStringLiteral("shift+Home"));
    // "Proofread Selection" of the toolbar's Writing Tools menu: the button stands at the end of
    // the editor's tool row, left of History; in the continuous editor the item is the fifth.
    desk.click(1095, 122);
    QThread::msleep(600); // the menu has no window name to wait for
    desk.key(QStringLiteral("Down Down Down Down Down Return"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Proofread Selection"), 15000)) << program.readAll().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount("/api/chat") == 1; }, 15000));
    QThread::msleep(800); // the sheet's rows show the answer inside the sheet: a pause for them
    desk.snapshot(QStringLiteral("proofread-selection-sheet"));
    EXPECT_EQ(json::Json::parse(server.requestsTo("/api/chat")[0].body.toStdString())["messages"][1]["content"],
              "The heron were rising.");
    // Apply on the first row, found from where the sheet stands on the screen.
    const QString sheet = desk.windowNamed(QStringLiteral("^Proofread Selection$"));
    const QString geometry = desk.run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), sheet});
    int left = 0, top = 0;
    for (const QString& line : geometry.split(u'\n')) {
        if (line.startsWith(QStringLiteral("X=")))
            left = line.mid(2).toInt();
        else if (line.startsWith(QStringLiteral("Y=")))
            top = line.mid(2).toInt();
    }
    desk.click(left + 164, top + 204);
    desk.focus(window);
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(pumpUntil([&] { return savedDraft(app) == QStringLiteral("The heron was rising."); }, 15000))
        << savedDraft(app).toStdString() << program.readAll().toStdString();
    desk.key(QStringLiteral("ctrl+z"));
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(pumpUntil([&] { return savedDraft(app) == QStringLiteral("The heron were rising."); }, 15000))
        << savedDraft(app).toStdString() << program.readAll().toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(15000);
}

} // namespace proofread_selection_end_to_end_tests

using namespace proofread_selection_end_to_end_tests;
