// Where the caret is after the application, not the author, changed the text or the selection:
// list markers put in or taken out, the proofing panel closed after it selected a flagged word,
// the draft back from a pop-out window and a version restored. In the main window as the
// application builds it, in both editors, with real keys: the author's next word lands where
// they were writing.

#include "app/ApplicationWindow.h"
#include "platform/preferences/EditorPreferences.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/CommandNames.h"
#include "services/CommandCenter.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "support/LibraryTestSupport.h"
#include "support/MenuText.h"
#include "support/MessageBoxes.h"
#include "viewmodels/EditorPanelModel.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/VersionHistoryView.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "ShownDrafts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace editor_caret_tests {

class EditorCaretTest : public test::LibraryFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(GetParam()));
        OnboardingManager::shared().completeOnboarding();
        DocumentManager::Options options;
        options.userDefaults = settings.get();
        options.iCloudStorageEnabled = false;
        options.localDocumentsDirectoryOverride = local();
        options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("revisions"));
        DocumentManager::useCanonicalPackage(options);
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(
            modelSchema(), store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        QApplication::processEvents();
        app.reset();
        Settings::standard().remove(QStringLiteral("editorMode"));
    }

    MainWindow& window() { return app->window(); }
    DocumentEditorView* screen() { return window().documentEditor()->screen(); }
    RichTextEditor* editor() { return screen()->editor(); }
    RichPasteTextView* textView() { return editor()->textView(); }

    // A new draft of the library shown in the main window, `text` in it and saved, the
    // keyboard in its text at its end.
    WritingDocument openDraft(const QString& title, const QString& text)
    {
        const WritingDocument created = test::createShownDraft(window(), *library, title);
        if (!text.isEmpty()) {
            library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
            library->markDocumentModified();
            EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        }
        EXPECT_TRUE(pumpUntil([&] {
            return window().documentEditor() && textView() && textView()->isVisible() && editor()->plainText() == text;
        })) << "shown: " << editor()->plainText().toStdString();
        QApplication::processEvents();
        toEnd();
        return created;
    }
    void toEnd()
    {
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        textView()->setFocus();
        QTest::keyClick(textView(), Qt::Key_End, Qt::ControlModifier);
    }
    // Keys go where the application sends them: the focus widget, else the window.
    void type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClicks(target ? target : &window(), text);
        QApplication::processEvents();
    }
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window(), key, modifiers);
        QApplication::processEvents();
    }
    // A list command asked of the active editor, as the formatting bar asks it.
    void menu(const QString& item)
    {
        const QString name = item == QStringLiteral("Bulleted List") ? QString(CommandNames::formatBulletList)
                                                                    : QString(CommandNames::formatNumberedList);
        CommandCenter::shared().post(name, ActiveDocumentEditorScopeStore::shared().activeNotificationObject());
        QApplication::processEvents();
    }
    bool caretInView()
    {
        return textView()->viewport()->rect().intersects(textView()->caretRect(textView()->textCursor()));
    }
    EditorPanelView* panel() { return screen()->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView")); }
    bool panelSettled()
    {
        EditorPanelView* p = panel();
        return p && p->isVisible() && p->model()->lastAnalysis() && !p->model()->isAnalyzing()
            && !p->model()->analysisService().isContinuingAnalysis() && !p->isRebuildPending();
    }
    // Ctrl+Shift+P, then the panel's Spelling row, which selects the first flagged word.
    void selectFirstFlaggedWordFromThePanel(TextRange word)
    {
        keys(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QPushButton* row = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            return panelSettled() && (row = panel()->body()->findChild<QPushButton*>(QStringLiteral("SpellingRow")));
        }, 30000));
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return editor()->selectedRange() == word; }))
            << "selected: " << editor()->selectedRange().location << "+" << editor()->selectedRange().length;
        QApplication::processEvents();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace editor_caret_tests

using namespace editor_caret_tests;

// Markers go in and come out at the starts of the paragraphs; the caret and a selection stay on
// the text they were on, so the next letters land where the author left off.
TEST_P(EditorCaretTest, ListMarkersLeaveTheCaretOnItsText)
{
    openDraft(QStringLiteral("Lists"), QString());
    type(QStringLiteral("Gamma delta epsilon."));
    const struct {
        const char* item;
        const char* typed;
        const char* expected;
    } steps[] = {
        {"Bulleted List", "X", "\u2022 Gamma delta epsilon.X"},
        {"Bulleted List", "Y", "Gamma delta epsilon.XY"},
        {"Numbered List", "Z", "1. Gamma delta epsilon.XYZ"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.item);
        menu(QString::fromUtf8(step.item));
        type(QString::fromUtf8(step.typed));
        EXPECT_EQ(editor()->plainText().toStdString(), (QString::fromUtf8(step.expected)).toStdString());
    }
    // A selection over a word keeps covering it while the marker before it comes out and
    // another goes in; typing then replaces that word and nothing else.
    keys(Qt::Key_Home);
    for (int i = 0; i < 9; ++i)
        keys(Qt::Key_Right);
    for (int i = 0; i < 5; ++i)
        keys(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(textView()->textCursor().selectedText(), QStringLiteral("delta"));
    menu(QStringLiteral("Numbered List"));
    EXPECT_EQ(textView()->textCursor().selectedText().toStdString(), (QStringLiteral("delta")).toStdString());
    menu(QStringLiteral("Bulleted List"));
    EXPECT_EQ(textView()->textCursor().selectedText().toStdString(), (QStringLiteral("delta")).toStdString());
    type(QStringLiteral("D"));
    EXPECT_EQ(editor()->plainText().toStdString(), (QStringLiteral("\u2022 Gamma D epsilon.XYZ")).toStdString());
}

// The panel selects the flagged word far from the caret; closing it gives the text back with
// the caret where the author was writing, or where they clicked while the panel was open.
TEST_P(EditorCaretTest, ClosingTheProofingPanelGivesTheCaretBack)
{
    const QString text = QStringLiteral("Quorblex crossed the marsh at dusk. Wren saw a flimbatt.");
    const TextRange flagged{0, 8};
    openDraft(QStringLiteral("Marsh"), text);

    ASSERT_NO_FATAL_FAILURE(selectFirstFlaggedWordFromThePanel(flagged));
    keys(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return !panel()->isVisible(); }));
    type(QStringLiteral(" Wren"));
    EXPECT_EQ(editor()->plainText().toStdString(), (text + QStringLiteral(" Wren")).toStdString());

    // Clicked into the text after "dusk." while the panel is open, then the panel's next issue
    // selected: the click is where the author writes next.
    const QString shown = editor()->plainText();
    const int afterDusk = int(shown.indexOf(u'.')) + 1;
    const TextRange next{int(shown.indexOf(QStringLiteral("flimbatt"))), 8};
    ASSERT_NO_FATAL_FAILURE(selectFirstFlaggedWordFromThePanel(flagged));
    QTextCursor at(textView()->document());
    at.setPosition(afterDusk);
    QTest::mouseClick(textView()->viewport(), Qt::LeftButton, {}, textView()->caretRect(at).center());
    ASSERT_TRUE(pumpUntil([&] { return editor()->selectedRange() == TextRange{afterDusk, 0}; }));
    QToolButton* nextIssue = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        return panelSettled() && (nextIssue = panel()->body()->findChild<QToolButton*>(QStringLiteral("NextIssueButton")));
    }));
    QTest::mouseClick(nextIssue, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor()->selectedRange() == next; }));
    keys(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return !panel()->isVisible(); }));
    type(QStringLiteral(" Then"));
    EXPECT_EQ(editor()->plainText().toStdString(), QString(shown).insert(afterDusk, QStringLiteral(" Then")).toStdString());
}

// The draft lent to a pop-out window comes back to the main window when that window closes:
// the caret is still at the end of the text, in view, and the next words follow it.
TEST_P(EditorCaretTest, TheDraftBackFromAPopOutKeepsTheCaret)
{
    QStringList paragraphs;
    for (int i = 1; i <= 80; ++i)
        paragraphs << QStringLiteral("Paragraph %1: the salt clock ticked in the harbour master's hut.").arg(i);
    const QString text = QStringLiteral("Chapter One\n") + paragraphs.join(u'\n');
    const WritingDocument draft = openDraft(QStringLiteral("Salt Clock"), text);
    // The waits allow for a busy machine: opening and closing a window there takes seconds.
    ASSERT_TRUE(pumpUntil([&] { return textView()->verticalScrollBar()->value() > 0 && caretInView(); }, 30000));

    // Into a window of its own, as the sidebar's "Open in Pop-Out Window" asks it.
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(draft.id)},
                                             {QStringLiteral("preferredTitle"), draft.title}});
    DocumentWindow* popOut = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            if (w->documentID() == Uuid::canonical(draft.id))
                popOut = w;
        return popOut && QTest::qWaitForWindowExposed(popOut);
    }, 30000));
    popOut->close();
    ASSERT_TRUE(pumpUntil([&] {
        return DocumentWindow::openWindows().isEmpty() && library->currentDocument()
            && library->currentDocument()->id == draft.id && textView()->isVisible() && editor()->plainText() == text;
    }, 30000));
    window().activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &window(); }, 30000));
    textView()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(editor()->selectedRange(), (TextRange{int(text.size()), 0}));
    EXPECT_TRUE(pumpUntil([&] { return caretInView(); }, 30000)) << "the view went elsewhere";
    type(QStringLiteral(" probe"));
    const QString shown = editor()->plainText();
    EXPECT_EQ(shown, text + QStringLiteral(" probe"))
        << "starts \"" << shown.left(20).toStdString() << "\", ends \"" << shown.right(20).toStdString() << "\"";
}

// A version restored from the history: the caret that was at the end of the longer text is
// at the end of the restored one.
TEST_P(EditorCaretTest, ARestoredVersionKeepsTheCaretWithinItsText)
{
    openDraft(QStringLiteral("Salt Clock"), QString());
    for (const QString& words : {QStringLiteral("The Salt Clock"), QStringLiteral(" ticked in the hut.")}) {
        type(words);
        keys(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges() && !editor()->hasPendingSync(); }));
    }
    QToolButton* button = nullptr;
    for (auto* b : window().documentEditor()->findChildren<QToolButton*>())
        if (b->accessibleName() == QStringLiteral("Version History"))
            button = b;
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    VersionHistoryView* history = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        history = screen()->historyView();
        return history && history->isVisible() && !history->isLoading() && history->revisions().size() >= 2;
    }, 5000));
    history->select(history->revisions().back().id);
    // Return on the row opens its detail where the history is too narrow to show both.
    QTest::keyClick(history->findChild<QListWidget*>(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return history->restoreButton()->isVisible(); }));
    QTest::mouseClick(history->restoreButton(), Qt::LeftButton);
    QMessageBox* confirmation = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (confirmation = history->confirmation()) && confirmation->isVisible(); }));
    QAbstractButton* restore = nullptr;
    for (QAbstractButton* b : confirmation->buttons())
        if (b->text() == QStringLiteral("Restore"))
            restore = b;
    ASSERT_TRUE(restore);
    QTest::mouseClick(restore, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !history->isRestoring() && history->status(); }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText() == QStringLiteral("The Salt Clock"); }));
    // Back to writing with the workspace's Write tab.
    QTest::mouseClick(window().shell()->content()->manuscriptWorkspace()->tabButton(ManuscriptWorkspaceTab::write),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !screen()->showsHistory() && textView()->isVisible(); }));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    textView()->setFocus();
    QApplication::processEvents();
    type(QStringLiteral(" probe"));
    EXPECT_EQ(editor()->plainText().toStdString(), (QStringLiteral("The Salt Clock probe")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(BothEditors, EditorCaretTest, ::testing::Values("continuous", "paginated"),
                         [](const auto& info) { return std::string(info.param); });

// A new draft opened where another was shown types in one font from its first key, the stored
// typing font in the page editor: no word of it is stored in another size.
TEST_P(EditorCaretTest, ANewDraftTypesInOneFontFromItsFirstKey)
{
    library->setAutoSaveEnabled(true);
    openDraft(QStringLiteral("Heron"), QStringLiteral("The heron waited."));
    test::createShownDraft(window(), *library, QStringLiteral("Egret"));
    ASSERT_TRUE(pumpUntil([&] { return textView() && textView()->isVisible() && editor()->plainText().isEmpty(); }));
    toEnd();
    // Keys at once, then after the editor has settled and a save has gone by.
    type(QStringLiteral("Salt"));
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }, 5000));
    type(QStringLiteral(" wind"));
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == QStringLiteral("Salt wind")
                                       && !library->hasUnsavedChanges(); }, 5000));
    const AttributedString& stored = library->currentDocument()->content;
    const auto sizeAt = [&](int i) { return stored.attributes(i).font ? stored.attributes(i).font->pointSize : -1.0; };
    // The page editor types in the stored font ("selectedFontSize", 17 unless changed); the
    // continuous one in the text's own.
    const double wanted = QString::fromLatin1(GetParam()) == QStringLiteral("paginated")
                              ? EditorPreferences::fontSize.value(*settings)
                              : sizeAt(0);
    for (int i = 0; i < stored.length(); ++i)
        EXPECT_EQ(sizeAt(i), wanted) << "character " << i << " of \"" << stored.string().toStdString() << "\"";
}
