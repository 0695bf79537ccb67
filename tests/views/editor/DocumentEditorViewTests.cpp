/*
 * Drives whole editor screens as an author would, with keys, clicks and posted commands, and
 * checks both what reaches the document and what the screen shows. A test builds one or more Hosts
 * on its fixture's settings and command center. A Host holds the text and answers the screen
 * through a HostDocument, so an edit runs from the text view through commitEdit into Host::content
 * and returns as contentsChanged with its origin and revision. A change from elsewhere is imitated
 * by writing the content, raising the revision and emitting that signal with no origin. Settings
 * that decide how a screen opens must be written before its Host is built, and results that arrive
 * on a later turn are waited for with pump. Some tests use the status bar and the formatting bar
 * alone, without a screen.
 */
#include "models/writing/WritingDocument.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/story/ContinuityIssue.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AppVariant.h"
#include "support/LocalHttpServer.h"
#include "views/editor/ContinuityCheckerView.h"
#include "platform/FileManagerReveal.h"
#include "platform/Settings.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/audio/FakeSpeechSynthesizer.h"
#include "services/audio/TextToSpeechService.h"
#include "support/AppearanceShots.h"
#include "support/OutsideReaders.h"
#include "support/SlideMoves.h"
#include "support/Waiting.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/workspace/OpenedUrls.h"
#include "viewmodels/EditorPanelModel.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/editor/EditorFormattingBar.h"
#include "views/editor/EditorToolbarSection.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/ToolbarIconButton.h"
#include "views/editor/FocusModeVeil.h"
#include "views/editor/FloatingFindPanel.h"
#include "views/editor/SidePanelSlide.h"
#include "views/proofreading/LocalProofreadingSheet.h"
#include "views/editor/DocumentEditorProofing.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "theme/StyledButton.h"
#include <QAccessible>
#include <QPointer>
#include <QCryptographicHash>
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/DocumentEditorSheets.h"
#include "views/editor/DocumentEditorSubmissionLayout.h"
#include "views/editor/DocumentEditorNavigation.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorReadAloud.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/EditorFindController.h"
#include "services/library/EditableDocument.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "views/editor/DocumentOutlineListView.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/EditorToolStrip.h"
#include "views/editor/PageWorkflowBar.h"
#include "views/editor/ManuscriptStatusBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionExportController.h"
#include "views/editor/VersionHistoryView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace document_editor_view_tests {

// Waits on a condition instead of a fixed time, with `ms` as the limit. The result has to be
// checked wherever later lines rely on the condition, so those calls stand inside ASSERT_TRUE; a
// bare call only gives the screen time and lets the test go on either way.
bool pump(const std::function<bool()>& done, int ms = 8000)
{
    return test::pumpUntil(done, ms);
}

// The document a test's screen edits: its text and counts live in the test's Host.
struct HostDocument : EditableDocument {
    // The functions are called without a check, and calling an empty std::function throws, so
    // Host's constructor fills `text`, `whole`, `accepts`, `store`, `saved` and `failed` before it
    // creates the screen that will ask for them. A new function added here needs the same
    // treatment.
    std::function<AttributedString()> text;
    std::function<std::optional<WritingDocument>()> whole;
    std::function<bool()> accepts;
    std::function<void(const AttributedString&)> store;
    std::function<void()> saved;
    // Stands for the state of the text. commitEdit raises it for the screen's own edits; a test
    // that changes Host::content from elsewhere must raise it by hand before emitting
    // contentsChanged, or the screen takes the report for something it already shows.
    quint64 revision = 0;
    AttributedString content() const override { return text(); }
    std::optional<WritingDocument> snapshot() const override { return whole(); }
    quint64 contentRevision() const override { return revision; }
    // The document id passed in is ignored, because a Host has one document: the answer depends on
    // the Host's `refuse` flag alone, also after setDocument has given the screen another id.
    bool acceptsEdits(const QString&) const override { return accepts(); }
    // The order matters. The text is stored first and the revision raised next, so a listener that
    // reads content() or contentRevision() while handling the signal already sees the new state.
    // The origin is passed on unchanged, which is how the screen that made the edit can tell it
    // from a change made elsewhere.
    void commitEdit(const AttributedString& t, const QObject* origin) override
    {
        store(t);
        ++revision;
        emit contentsChanged(origin, revision);
    }
    void save() override { saved(); }
    void saveAs() override {}
    // Left empty, the document counts as one that keeps no history, and the screen then has no
    // history view to show. Tests of the history assign a full set of operations before they call
    // setShowsHistory(true).
    std::optional<VersionHistoryOperations> historyOps;
    std::optional<VersionHistoryOperations> history() const override { return historyOps; }
    std::function<void(const QString&)> failed;
    void showError(const QString& message) override { failed(message); }
    std::vector<std::optional<int>> pageCounts; // every count reported, in order
    void setActualPageCount(std::optional<int> count) override { pageCounts.push_back(count); }
};

// One screen on one document, with the host's side kept here.
struct Host {
    // The document's text as the host knows it. It can differ from what the editor shows while the
    // paged editor holds typing back, so tests call flushPendingEdits before comparing it, and
    // read the editor's plainText when they mean the screen.
    AttributedString content;
    QString title;
    // Makes acceptsEdits answer no. Setting it sends no signal: the screen finds out at the next
    // edit it tries or when a test calls refreshEditability, and after clearing it that call is
    // needed to make the screen editable again.
    bool refuse = false;
    // Counts commits that came through the document's commitEdit. A test that writes `content`
    // directly leaves it alone, so the number tells the screen's own edits from changes made
    // elsewhere.
    int modified = 0;
    int saves = 0;
    std::vector<QString> errors;
    // The file name given to a save panel. While it is empty the timer leaves panels unanswered,
    // so a test sets it before posting an export command.
    QString savePath;
    QTimer panelAnswer;
    // The written exports open here, not in the system's applications.
    test::OpenedUrls opened;
    std::optional<WritingDocument> document; // the stored document, when a test needs its identity
    // Declared before `screen`, and so destroyed after it: members go in reverse order, and the
    // screen holds a pointer to this document until its own end. Moving `screen` above this line
    // would leave it with a dangling pointer during destruction.
    HostDocument doc;
    std::unique_ptr<DocumentEditorView> screen;

    // Builds the document side first, then the screen, and shows it. The callbacks capture `this`,
    // so a Host must stay where it was created. `speech` may be null for tests without reading
    // aloud, and `more` lets a test add to the inputs, for example the story context and the AI
    // services.
    Host(const QString& id, const QString& text, Settings& settings, CommandCenter& commands,
         TextToSpeechService* speech = nullptr, QString docTitle = QStringLiteral("The Salt Road"),
         const std::function<void(DocumentEditorInputs&)>& more = {})
        : content(text), title(std::move(docTitle))
    {
        DocumentEditorInputs in;
        in.documentID = id;
        in.documentTitle = title;
        // Commands are addressed by this scope name, so Hosts with different ids hear different
        // commands. For id "A" it is "main-document-editor-A"; tests that call setDocument pass a
        // name of the same form.
        in.editorScopeID = QStringLiteral("main-document-editor-") + id;
        doc.text = [this] { return content; };
        doc.store = [this](const AttributedString& t) {
            content = t;
            ++modified;
        };
        // Without a stored document, a document is made from the present text and title at each
        // call. With one, the copy keeps that document's id and modification time and only its
        // content is replaced by the current text, which is what the check of a cited passage
        // needs.
        doc.whole = [this]() -> std::optional<WritingDocument> {
            if (!document)
                return WritingDocument(content, title);
            WritingDocument d = *document;
            d.content = content;
            return d;
        };
        doc.accepts = [this] { return !refuse; };
        doc.saved = [this] { ++saves; };
        in.document = &doc;
        doc.failed = [this](const QString& m) { errors.push_back(m); };
        // The save panel an export asks is answered with `savePath`, as the author would.
        QObject::connect(&panelAnswer, &QTimer::timeout, [this] {
            // Every top-level window is looked at because the panel belongs to the screen's code
            // and no pointer to it reaches the test. Only a visible QFileDialog is answered; other
            // dialogs, such as confirmations, are left for the test to press itself.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* panel = qobject_cast<QFileDialog*>(w);
                if (panel && panel->isVisible() && !savePath.isEmpty()) {
                    panel->selectFile(savePath);
                    // QFileDialog declares accept as protected while QDialog has it public, so the
                    // call goes through the base class; being virtual, it still runs the file
                    // dialog's version, which takes the selected file.
                    static_cast<QDialog*>(panel)->accept(); // QFileDialog::accept, as its Save button
                }
            }
        });
        // A repeating timer is used because it also fires inside the nested event loop of a modal
        // panel, at a time when the test's own next line cannot run.
        panelAnswer.start(20);
        // Runs after all the defaults are in place and before the inputs are moved into the
        // screen, so a test can replace any of them; later changes to `in` would reach nothing.
        if (more)
            more(in);
        // The parent is null because the unique_ptr owns the screen; a parent widget would be a
        // second owner.
        screen = std::make_unique<DocumentEditorView>(std::move(in), nullptr, &settings, &commands, speech);
        screen->resize(1000, 700);
        // Visibility checks depend on this: in Qt a child widget reports isVisible() only while
        // all its ancestors are shown.
        screen->show();
    }
    RichPasteTextView* view() const { return screen->editor()->textView(); }
    QString text() const { return content.string(); }
    // Reads the editor's document, not Host::content. A cursor's charFormat is that of the
    // character just before its position, so boldAt(1) asks about the first character and
    // boldAt(6) about the one at index 5. To test a range that starts at n, pass n + 1.
    bool boldAt(int position) const
    {
        QTextCursor c(screen->editor()->document());
        c.setPosition(position);
        return c.charFormat().fontWeight() >= QFont::Bold;
    }
};

// Each test gets a new fixture, so settings and command observers made in one do not reach the
// next. The Hosts are locals of the test body and are therefore destroyed before the settings and
// the command center they refer to.
struct Screens : ::testing::Test {
    std::unique_ptr<Settings> settings = Settings::inMemory();
    CommandCenter commands;
    // Continuous mode hands each keystroke to the document as it is typed, which lets tests count
    // edits exactly. Tests of the paged editor overwrite the value before they build their Host.
    void SetUp() override { settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous")); }
};

} // namespace document_editor_view_tests

using namespace document_editor_view_tests;

// Both screens listen to the same command center, so only the scope name in a command keeps them
// apart. Each check therefore has two halves: the addressed screen acts, and the other one stays
// as it was.
TEST_F(Screens, TwoScreensObeyOnlyTheCommandsAddressedToThem)
{
    Host a(QStringLiteral("A"), QStringLiteral("Alpha text here."), *settings, commands);
    Host b(QStringLiteral("B"), QStringLiteral("Beta text here."), *settings, commands);
    a.screen->editor()->setSelectedRange({0, 5});
    b.screen->editor()->setSelectedRange({0, 4});
    commands.post(CommandNames::formatBold, a.screen->editorScopeID());
    EXPECT_TRUE(a.boldAt(1));
    EXPECT_FALSE(b.boldAt(1));

    commands.post(CommandNames::saveActiveDocument, b.screen->editorScopeID());
    // A save without a scope must reach neither screen. It follows a save addressed to B, so B's
    // count stays at 1 and A's at 0; if unaddressed saves were obeyed they would read 2 and 1.
    commands.post(CommandNames::saveActiveDocument); // no editor named
    EXPECT_EQ(a.saves, 0);
    EXPECT_EQ(b.saves, 1);

    commands.post(CommandNames::showFindReplacePanel, a.screen->editorScopeID());
    commands.post(CommandNames::toggleProofingPanel, b.screen->editorScopeID());
    commands.post(CommandNames::showContinuityChecker); // no screen shows pages
    EXPECT_TRUE(a.screen->find()->isShowing());
    EXPECT_EQ(a.screen->find()->mode(), FindMode::findAndReplace);
    EXPECT_FALSE(b.screen->find()->isShowing());
    EXPECT_TRUE(b.screen->showingEditorPanel());
    EXPECT_FALSE(a.screen->showingEditorPanel());
    EXPECT_FALSE(a.screen->storyChecks()->continuitySheet());
    EXPECT_FALSE(b.screen->storyChecks()->continuitySheet());

    // The formatting bar of B addresses B alone, whichever screen was active.
    b.screen->editor()->setSelectedRange({5, 4});
    a.screen->editor()->setSelectedRange({6, 4});
    // findChild without a name gives the first tool button it meets. The tooltip check that
    // follows makes sure it really is "Bold", so a new button placed before it shows up as a clear
    // failure and not as a wrong click.
    auto* bold = b.screen->toolbar()->formattingBar()->findChild<QToolButton*>();
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->toolTip(), QStringLiteral("Bold"));
    QTest::mouseClick(bold, Qt::LeftButton);
    // The selection {5, 4} is "text" in "Beta text here.", and position 6 asks about its first
    // letter at index 5. In A the selection starts at 6, hence position 7 there.
    EXPECT_TRUE(b.boldAt(6));
    EXPECT_FALSE(a.boldAt(7));
}

// The screen tells its own edit coming back from a change made elsewhere without comparing
// texts: its own edit leaves the editor as it is (the undo history stays), a change from
// elsewhere shows at once, and one it already shows is not put in again.
TEST_F(Screens, OwnEditsAreKnownByOriginAndOutsideChangesShowAtOnce)
{
    Host h(QStringLiteral("A"), QStringLiteral("Start."), *settings, commands);
    // The keys are sent as an author's would be, so the view gets the keyboard first and the caret
    // goes to the end; otherwise the typed words would land at the start of the text.
    h.view()->setFocus();
    h.view()->moveCursor(QTextCursor::End);
    QTest::keyClicks(h.view(), QStringLiteral(" More"));
    ASSERT_EQ(h.text(), QStringLiteral("Start. More"));
    EXPECT_EQ(h.modified, 5); // each keystroke went in as it was typed
    EXPECT_TRUE(h.screen->editor()->document()->isUndoAvailable());

    // A restore replaces the text: no host call needed to show it.
    h.content = AttributedString(QStringLiteral("Restored."));
    // Raised before the signal so that the report carries a number the screen has not seen. The
    // null origin in the emit marks it as nobody's own edit, and both together make the screen
    // take the text in.
    ++h.doc.revision;
    emit h.doc.contentsChanged(nullptr, h.doc.revision);
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Restored."));
    // Showing a text from elsewhere must not be reported back as an edit. The count is still the 5
    // of " More", since the restore wrote the content without going through commitEdit.
    EXPECT_EQ(h.modified, 5);

    // The same revision reported again (a second listener's relay) changes nothing on screen.
    h.view()->moveCursor(QTextCursor::End);
    // Six more commits raise the revision from 6 (five keystrokes and the restore) to 12. The
    // signal that follows repeats 12 with no origin, and the screen has to recognise it by the
    // number alone.
    QTest::keyClicks(h.view(), QStringLiteral(" Typed"));
    emit h.doc.contentsChanged(nullptr, h.doc.revision);
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Restored. Typed"));
}

// On the pages, a selection reaching past the end of a text put in from elsewhere is not given
// back (not even cut short); one that still fits is.
TEST_F(Screens, APagedSelectionPastTheNewTextsEndIsNotGivenBack)
{
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QString(120, u'a'), *settings, commands);
    ASSERT_TRUE(h.screen->isPaginated());
    const struct {
        // The selection covers 100 to 110. A text of 105 ends inside it, so nothing is given back;
        // a text of 110 ends exactly where the selection does, and that still counts as fitting.
        int length;
        TextRange expected;
    } cases[] = {{105, TextRange{0, 0}}, {110, TextRange{100, 10}}};
    for (const auto& c : cases) {
        h.screen->editor()->setSelectedRange(TextRange{100, 10});
        h.content = AttributedString(QString(c.length, u'b'));
        ++h.doc.revision;
        emit h.doc.contentsChanged(nullptr, h.doc.revision);
        // The new text has to be in the editor before the selection is read; otherwise an old
        // selection on the old 120 characters would pass the second case without testing anything.
        ASSERT_EQ(h.screen->editor()->plainText().size(), c.length);
        const TextRange shown = h.screen->editor()->selectedRange();
        EXPECT_EQ(shown.length, c.expected.length) << c.length;
        // Where no selection is expected only the length is checked above. The place of the bare
        // caret after such a change is left open, so the location is compared only for a selection
        // that fits.
        if (c.expected.length > 0)
            EXPECT_EQ(shown, c.expected) << c.length;
        // Puts the 120 characters back, again as a change from elsewhere, so the next round can
        // select up to 110 whatever length this round used.
        h.content = AttributedString(QString(120, u'a'));
        ++h.doc.revision;
        emit h.doc.contentsChanged(nullptr, h.doc.revision);
    }
}

// Typing the pages hold back, undone before the pause, is no edit, and a change of the document
// that the screen put off for that typing shows once the typing is gone, instead of the older
// text going back over it.
TEST_F(Screens, TypingUndoneBeforeThePauseIsNoEditAndAChangePutOffForItShows)
{
    // The held-back state exists only in the paged editor, so the mode is set before the Host. In
    // continuous mode each of these keystrokes would already have been committed and `modified`
    // could not stay at 0.
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QStringLiteral("Start."), *settings, commands);
    ASSERT_TRUE(h.screen->isPaginated());
    h.view()->setFocus();
    h.view()->moveCursor(QTextCursor::End);
    QTest::keyClicks(h.view(), QStringLiteral(" More"));
    // A change from elsewhere while the typing is held back: the typing stays on screen.
    h.content = AttributedString(QStringLiteral("Changed elsewhere."));
    ++h.doc.revision;
    emit h.doc.contentsChanged(nullptr, h.doc.revision);
    // The content already says "Changed elsewhere.", but the author's uncommitted words come first
    // on screen. Showing the change at once would throw that typing away.
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Start. More"));

    // How many undo steps the typing makes is not fixed, so the loop goes on until nothing is left
    // to undo. The bound of 10 ends it even if undo should stay available.
    for (int i = 0; i < 10 && h.screen->editor()->document()->isUndoAvailable(); ++i)
        QTest::keyClick(h.view(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(h.screen->editor()->plainText(), QStringLiteral("Start."));
    // Forces the decision that the typing pause would bring. The editor is back at the text it
    // started from, so there is nothing to commit; committing "Start." here would overwrite the
    // newer text in the host.
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.modified, 0);
    EXPECT_EQ(h.text(), QStringLiteral("Changed elsewhere."));
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Changed elsewhere."));
}

// Goes through refusal and recovery in one screen: edits accepted, then refused while a key is
// typed, then accepted again. The count stays at 5 through all of it, as neither the refused keys
// nor putting the same text back may be reported as edits.
TEST_F(Screens, TypingReachesTheDocumentAndPausesWhileEditsAreRefused)
{
    Host h(QStringLiteral("A"), QStringLiteral("Start."), *settings, commands);
    h.view()->setFocus();
    h.view()->moveCursor(QTextCursor::End);
    QTest::keyClicks(h.view(), QStringLiteral(" More"));
    EXPECT_EQ(h.text(), QStringLiteral("Start. More"));
    EXPECT_EQ(h.modified, 5);

    // A key typed once the host refuses goes back to the document's text within that keystroke.
    h.refuse = true;
    QTest::keyClicks(h.view(), QStringLiteral("X"));
    EXPECT_EQ(h.text(), QStringLiteral("Start. More"));
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Start. More"));
    // The first refused key makes the screen read-only and brings up the notice, so the second key
    // "Y" meets an editor that no longer accepts typing, not another refusal by the document.
    EXPECT_FALSE(h.screen->isEditable());
    EXPECT_TRUE(h.screen->notices()->noticeLabel()->isVisible());
    QTest::keyClicks(h.view(), QStringLiteral("Y"));
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Start. More"));
    EXPECT_EQ(h.modified, 5);

    h.refuse = false;
    // Clearing `refuse` is invisible to the screen, so it has to be told to ask the document
    // again. Without this call the editor would stay read-only and the notice would stay up.
    h.screen->refreshEditability();
    EXPECT_TRUE(h.screen->isEditable());
    EXPECT_FALSE(h.screen->notices()->noticeLabel()->isVisible());
    // Writing the same content reports nothing.
    h.screen->editor()->setAttributedText(h.content);
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.modified, 5);
}

// The screen's group: Find & Replace, Undo, Redo and Writing Tools, each with its help text;
// Undo and Redo act on the text field that has the keyboard, the find field as the manuscript.
TEST_F(Screens, TheToolbarGroupUndoesWhereTheKeyboardIs)
{
    Host h(QStringLiteral("A"), QStringLiteral("Sails."), *settings, commands);
    DocumentEditorToolbar* toolbar = h.screen->toolbar();
    QStringList tips;
    // The list is in the order the buttons should stand. The tooltips are compared in this order,
    // and the loop from index 1 then checks that each button lies to the right of the one before
    // it.
    QList<QToolButton*> group{toolbar->findButton(), toolbar->undoButton(), toolbar->redoButton(),
                              toolbar->writingToolsButton()};
    for (QToolButton* b : group)
        tips << b->toolTip();
    EXPECT_EQ(tips, (QStringList{QStringLiteral("Find & Replace"), QStringLiteral("Undo"), QStringLiteral("Redo"),
                                 QStringLiteral("Writing Tools")}));
    for (int i = 1; i < group.size(); ++i)
        EXPECT_LT(group[i - 1]->x(), group[i]->x()) << i;
    EXPECT_FALSE(toolbar->undoButton()->isEnabled());

    h.view()->setFocus();
    QTest::keyClick(h.view(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(h.view(), QStringLiteral(" Oars"));
    // The button's state follows the undo stack on a later turn of the event loop, and a click on
    // a disabled button does nothing, so the wait has to come before any use of it.
    ASSERT_TRUE(pump([&] { return toolbar->undoButton()->isEnabled(); }, 2000));
    QTest::mouseClick(toolbar->findButton(), Qt::LeftButton);
    ASSERT_TRUE(h.screen->find()->isShowing());
    QLineEdit* field = h.screen->findBar()->findField();
    // Undo goes to whichever text has the keyboard, so the focus is set explicitly. With it here
    // the click empties the query and leaves "Sails. Oars" in the manuscript; the same click
    // further down, with the focus in the manuscript, undoes the word there.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("gull"));
    QTest::mouseClick(toolbar->undoButton(), Qt::LeftButton);
    EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Sails. Oars"));

    h.view()->setFocus();
    QTest::mouseClick(toolbar->undoButton(), Qt::LeftButton);
    // One step takes back the word but not the space typed before it: "Sails. Oars" becomes
    // "Sails. ", with the trailing space. Redo then brings back exactly that word.
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Sails. "));
    ASSERT_TRUE(pump([&] { return toolbar->redoButton()->isEnabled(); }, 2000));
    QTest::mouseClick(toolbar->redoButton(), Qt::LeftButton);
    EXPECT_EQ(h.screen->editor()->plainText(), QStringLiteral("Sails. Oars"));
}

// Follows one search from opening to closing. The second Host holds a text with the same word, so
// a command or replacement that leaked to another screen would show up in its match count or its
// text.
TEST_F(Screens, FindAndReplaceWithTheKeyboard)
{
    Host h(QStringLiteral("A"), QStringLiteral("The cat sat. The cat ran. A cat."), *settings, commands);
    Host other(QStringLiteral("B"), QStringLiteral("The cat."), *settings, commands);
    // Shortcuts are matched against the active window. With two screens shown, the one under test
    // has to be made active before Ctrl+F is sent.
    QApplication::setActiveWindow(h.screen.get());
    h.view()->setFocus();
    // Selects "cat", the characters 4 to 6 of "The cat sat.". The bar takes its query from the
    // selection, so the test does not type one.
    h.screen->editor()->setSelectedRange({4, 3});
    QTest::keyClick(h.view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(h.screen->find()->isShowing());
    EXPECT_FALSE(other.screen->find()->isShowing());
    FindReplaceBar* bar = h.screen->findBar();
    EXPECT_EQ(bar->findText(), QStringLiteral("cat")); // seeded from the selection
    EXPECT_TRUE(bar->findField()->hasFocus());
    ASSERT_TRUE(pump([&] { return bar->matchCount() == 3; }, 3000));
    EXPECT_TRUE(bar->summaryLabel()->isVisible());

    // Return steps on through a query already searched; Ctrl+G, F3 and their Shift forms too.
    const auto current = [&] { return h.screen->editor()->find().findStatus().currentMatchIndex.value_or(-1); };
    // Which match is current at the start depends on the selection, so the steps below are
    // measured from here. value_or(-1) makes "no current match" a number that can be compared.
    const int first = current();
    // The last number is the expected distance from the first match after the step, not the size
    // of the step. Forward, forward, back, back gives 1, 2, 1, 0, and F3 with its Shift form then
    // gives 1, 0. The last two are sent to the manuscript, since the keys must work there too.
    const std::tuple<QWidget*, Qt::Key, Qt::KeyboardModifiers, int> steps[] = {
        {bar->findField(), Qt::Key_Return, Qt::NoModifier, 1},
        {bar->findField(), Qt::Key_G, Qt::ControlModifier, 2},
        {bar->findField(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {bar->findField(), Qt::Key_Return, Qt::ShiftModifier, 0},
        {h.view(), Qt::Key_F3, Qt::NoModifier, 1},
        {h.view(), Qt::Key_F3, Qt::ShiftModifier, 0},
    };
    using Pulse = EditorFindController::Pulse;
    // A step repeated while its hold lasts counts as the same request and is ignored. Both
    // directions are waited for because the table changes direction between rows.
    const auto released = [&] {
        return pump([&] { return !h.screen->find()->isHeld(Pulse::next) && !h.screen->find()->isHeld(Pulse::previous); },
                    2000);
    };
    for (const auto& [target, key, modifiers, expected] : steps) {
        // Each step is its own request, past the hold of the one before.
        ASSERT_TRUE(released());
        QTest::keyClick(target, key, modifiers);
        EXPECT_EQ(current(), (first + expected) % 3) << key << " " << modifiers;
    }
    EXPECT_EQ(other.screen->editor()->find().findStatus().matchCount, 0);

    // Ctrl+Alt+F asks for the replace row; "Replace" replaces the current match.
    QTest::keyClick(bar->findField(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(h.screen->find()->mode(), FindMode::findAndReplace);
    ASSERT_TRUE(bar->replaceRow()->isVisible());
    // The controls of the replace row are used right after this, so the row must have stopped
    // moving for the click on "Replace" to land on it.
    ASSERT_TRUE(pump([&] { return !bar->isAnimatingReplaceRow(); }, 5000)); // the row slides in
    QApplication::setActiveWindow(h.screen.get()); // the wait let the other screen's window come forward
    QTest::keyClicks(bar->replaceField(), QStringLiteral("dog"));
    QTest::mouseClick(bar->replaceButton(), Qt::LeftButton);
    // The replacement happens in the editor; the flush makes sure it has reached the host's text
    // before that is counted.
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.text().count(QStringLiteral("dog")), 1);
    // One of the three matches is already "dog", so this replaces the remaining two. The whole
    // text is compared afterwards, which also catches a match replaced twice or a neighbouring
    // character lost.
    QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.text(), QStringLiteral("The dog sat. The dog ran. A dog."));
    EXPECT_EQ(other.text(), QStringLiteral("The cat."));

    // Escape closes and clears; the toolbar toggle reopens in the last layout asked for.
    QTest::keyClick(bar->replaceField(), Qt::Key_Escape);
    EXPECT_FALSE(h.screen->find()->isShowing());
    EXPECT_TRUE(bar->findText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), h.view()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // With nothing selected there is nothing to seed the query from, so an empty find field after
    // reopening shows that Escape really cleared the old one.
    h.screen->editor()->setSelectedRange({0, 0});
    QTest::mouseClick(h.screen->toolbar()->findButton(), Qt::LeftButton);
    EXPECT_TRUE(h.screen->find()->isShowing());
    EXPECT_TRUE(bar->findText().isEmpty());
    EXPECT_TRUE(bar->replaceRow()->isVisible());
}

// A request repeated inside its hold is the same request: a double click on "Replace" replaces
// one match, two quick steps move once; once the hold is over the next request acts again.
TEST_F(Screens, ARequestRepeatedWithinItsHoldActsOnce)
{
    Host h(QStringLiteral("A"), QStringLiteral("cat cat cat cat cat"), *settings, commands);
    QApplication::setActiveWindow(h.screen.get());
    h.view()->setFocus();
    h.screen->editor()->setSelectedRange({0, 3});
    QTest::keyClick(h.view(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    FindReplaceBar* bar = h.screen->findBar();
    ASSERT_TRUE(pump([&] { return bar->matchCount() == 5; }, 3000));
    ASSERT_TRUE(pump([&] { return !bar->isAnimatingReplaceRow(); }, 5000)); // the row slides in
    QApplication::setActiveWindow(h.screen.get());
    EditorFindController* find = h.screen->find();
    using Pulse = EditorFindController::Pulse;
    // Looks at all five kinds of request, because opening the bar, stepping and replacing each
    // have a hold of their own. It is called before a request that has to count as new.
    const auto releasedAll = [&] {
        return pump([&] {
            for (Pulse kind : {Pulse::find, Pulse::next, Pulse::previous, Pulse::replace, Pulse::replaceAll})
                if (find->isHeld(kind))
                    return false;
            return true;
        }, 2000);
    };
    // Opening the bar starts a search, which can leave a hold. Beginning with all holds over makes
    // sure that the first click on Next below acts and that only the second one is ignored.
    ASSERT_TRUE(releasedAll());

    const auto current = [&] { return h.screen->editor()->find().findStatus().currentMatchIndex.value_or(-1); };
    // Two clicks may move the current match by one only: from index i to (i + 1) % 5. With five
    // matches a move of two could not be mistaken for a move of one by wrapping round.
    const int first = current();
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    EXPECT_EQ(current(), (first + 1) % 5);

    QTest::keyClicks(bar->replaceField(), QStringLiteral("dog"));
    // A double click: two clicks one after the other.
    QTest::mouseClick(bar->replaceButton(), Qt::LeftButton);
    QTest::mouseClick(bar->replaceButton(), Qt::LeftButton);
    h.screen->flushPendingEdits();
    // A second replacement here would mean that one double click changed two places in the
    // manuscript. After the hold has run out, the same button replaces the next match and the
    // count becomes 2.
    EXPECT_EQ(h.text().count(QStringLiteral("dog")), 1) << h.text().toStdString();
    ASSERT_TRUE(releasedAll());
    QTest::mouseClick(bar->replaceButton(), Qt::LeftButton);
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.text().count(QStringLiteral("dog")), 2) << h.text().toStdString();
}

// The text has three hits for "cat" without options: "cat", "Cat" and the start of "category".
// Each option removes a different one, so the count alone tells which options took part in the
// search.
TEST_F(Screens, TheBarsMatchCaseAndWholeWordTogglesNarrowTheSearch)
{
    Host h(QStringLiteral("A"), QStringLiteral("The cat sat. The Cat ran. A category."), *settings, commands);
    QApplication::setActiveWindow(h.screen.get());
    h.view()->setFocus();
    QTest::keyClick(h.view(), Qt::Key_F, Qt::ControlModifier);
    FindReplaceBar* bar = h.screen->findBar();
    ASSERT_TRUE(bar->findField()->hasFocus());
    QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
    ASSERT_TRUE(pump([&] { return bar->matchCount() == 3; }, 5000)) << bar->matchCount();

    // The bar has no keys of its own for the options: Alt+C and Alt+W change nothing.
    QTest::keyClick(bar->findField(), Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(bar->findField(), Qt::Key_W, Qt::AltModifier);
    EXPECT_FALSE(bar->matchCaseButton()->isChecked());
    EXPECT_FALSE(bar->wholeWordButton()->isChecked());
    bar->findField()->setText(QStringLiteral("cat")); // whatever the keys typed goes
    ASSERT_TRUE(pump([&] { return bar->matchCount() == 3; }, 5000)) << bar->matchCount();
    // The toggles, clicked; each change searches again.
    const struct {
        // Names the toggle to click, not a key to press. The two flags are the state of both
        // toggles after that click, because each row builds on the one before: C on, W on, C off,
        // W off.
        Qt::Key key;
        bool matchCase, wholeWord;
        int count;
    } steps[] = {
        {Qt::Key_C, true, false, 2},  // "cat", "cat" of "category"
        {Qt::Key_W, true, true, 1},   // "cat" alone
        {Qt::Key_C, false, true, 2},  // "cat", "Cat"
        {Qt::Key_W, false, false, 3},
    };
    for (const auto& step : steps) {
        QTest::mouseClick(step.key == Qt::Key_C ? bar->matchCaseButton() : bar->wholeWordButton(), Qt::LeftButton);
        EXPECT_EQ(bar->matchCaseButton()->isChecked(), step.matchCase);
        EXPECT_EQ(bar->wholeWordButton()->isChecked(), step.wholeWord);
        // The search runs again on its own after a toggle, a little later, so the count is waited
        // for. The message shows the options and the count reached if it does not come.
        EXPECT_TRUE(pump([&] { return bar->matchCount() == step.count; }, 5000))
            << step.matchCase << step.wholeWord << " got " << bar->matchCount();
    }
    EXPECT_EQ(bar->findText(), QStringLiteral("cat"));

    // The toggles keep their state for the next opening.
    QTest::mouseClick(bar->wholeWordButton(), Qt::LeftButton);
    EXPECT_TRUE(pump([&] { return bar->matchCount() == 2; }, 5000));
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    ASSERT_FALSE(h.screen->find()->isShowing());
    // "The cat sat. " is 13 characters and "The " makes 17, so the range starts at the "C". The
    // query changes from "cat" to "Cat" while whole word stays on and match case off, which again
    // gives 2 hits.
    h.screen->editor()->setSelectedRange({17, 3}); // "Cat"
    QTest::keyClick(h.view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->wholeWordButton()->isChecked());
    EXPECT_EQ(bar->findText(), QStringLiteral("Cat"));
    EXPECT_TRUE(pump([&] { return bar->matchCount() == 2; }, 5000));
}

// Selections are made in both screens and the keys go to A alone. B's text must stay plain, which
// shows that a shortcut stays with the screen that received it.
TEST_F(Screens, CtrlKeysFormatAndZoomOnlyThisScreen)
{
    Host a(QStringLiteral("A"), QStringLiteral("Alpha text here."), *settings, commands);
    Host b(QStringLiteral("B"), QStringLiteral("Beta text here."), *settings, commands);
    b.screen->editor()->setSelectedRange({0, 4});
    a.view()->setFocus();
    a.screen->editor()->setSelectedRange({0, 5});
    QTest::keyClick(a.view(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(a.view(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(a.boldAt(1));
    EXPECT_FALSE(b.boldAt(1));
    QTextCursor c(a.screen->editor()->document());
    c.setPosition(1);
    EXPECT_TRUE(c.charFormat().fontItalic());
    EXPECT_EQ(a.screen->editor()->plainText(), QStringLiteral("Alpha text here.")); // no stray letters

    // The zoom level lives in the settings, and a screen that is already open takes a written
    // value. Starting from 1.0, one step of zooming in gives 1.1 and Ctrl+0 leads back to 1.0.
    settings->setValue(QStringLiteral("paginatedEditorZoomLevel"), 1.0);
    QTest::keyClick(a.view(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(a.screen->zoomLevel(), 1.1);
    QTest::keyClick(a.view(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(a.screen->zoomLevel(), 1.0);

    // While edits are refused the keys change nothing.
    a.refuse = true;
    // Makes the refusal take effect before the key is pressed, so this checks that the shortcut
    // itself does nothing in a read-only editor, not that an edit is taken back afterwards.
    a.screen->refreshEditability();
    a.screen->editor()->setSelectedRange({6, 4});
    QTest::keyClick(a.view(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(a.boldAt(7));
}
TEST_F(Screens, TheOutlineJumpsToAHeading)
{
    // The positions used below come from this text: "Prologue\n" is 9 characters and "It began.\n"
    // 10, so "Chapter 1" starts at 19; after it and "The road.\n", 10 characters each, "Chapter 2"
    // starts at 39. Both headings are 9 long.
    Host h(QStringLiteral("A"), QStringLiteral("Prologue\nIt began.\nChapter 1\nThe road.\nChapter 2\nThe sea."), *settings,
           commands);
    h.screen->sheets()->showDocumentOutline();
    QWidget* sheet = h.screen->sheets()->outlineSheet();
    ASSERT_TRUE(sheet);
    auto* list = sheet->findChild<DocumentOutlineListView*>();
    ASSERT_TRUE(pump([&] { return list->items().size() == 3; }));
    // The second item is the heading "Chapter 1", yet its subtitle begins with "Chapter 2": the
    // number counts places in the outline, where "Prologue" is the first.
    EXPECT_EQ(DocumentOutlineListView::rowSubtitle(list->items()[1]).left(9), QStringLiteral("Chapter 2")); // position
    QListWidget* rows = list->list();
    // A row: the title in semibold over its place in the outline, "Jump" at the far end.
    ASSERT_TRUE(pump([&] { return rows->isVisible() && rows->itemWidget(rows->item(0)); }));
    QWidget* first = rows->itemWidget(rows->item(0));
    QLabel* titleLabel = nullptr;
    QLabel* jumpLabel = nullptr;
    // The labels carry no names here, so they are picked by their text. Both must be found before
    // their font and place are compared.
    for (QLabel* label : first->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Prologue"))
            titleLabel = label;
        if (label->text() == QStringLiteral("Jump"))
            jumpLabel = label;
    }
    ASSERT_TRUE(titleLabel && jumpLabel);
    EXPECT_GE(titleLabel->font().weight(), QFont::DemiBold);
    EXPECT_GT(jumpLabel->mapTo(first, QPoint(0, 0)).x(), first->width() / 2);
    EXPECT_EQ(rows->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Jump Prologue"));
    // The third row is "Chapter 2". The click goes to the viewport, because in a Qt item view it
    // is the viewport that receives the mouse, in the coordinates visualItemRect uses.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(2)).center());
    EXPECT_TRUE(pump([&] { return !h.screen->sheets()->outlineSheet(); }, 1000));
    // The sheet closes first and the jump follows after a short delay, so the selection must not
    // be there yet when the sheet has just gone.
    EXPECT_NE(h.screen->editor()->selectedRange(), (TextRange{39, 9})); // not before 0.2 s
    // The heading itself is selected.
    ASSERT_TRUE(pump([&] { return h.screen->editor()->selectedRange() == TextRange{39, 9}; }, 2000));
    EXPECT_EQ(h.view()->textCursor().selectedText(), QStringLiteral("Chapter 2"));

    // The same with the keyboard: End, Up and Return pick "Chapter 1".
    h.screen->sheets()->showDocumentOutline();
    ASSERT_TRUE(h.screen->sheets()->outlineSheet());
    list = h.screen->sheets()->outlineSheet()->findChild<DocumentOutlineListView*>();
    ASSERT_TRUE(pump([&] { return list->items().size() == 3; }));
    rows = list->list();
    rows->setFocus();
    // End goes to the third row, Up to the second, and Return jumps to it: "Chapter 1" at {19, 9}.
    // The expected range differs from the first jump, so a selection left over from the mouse
    // cannot pass.
    QTest::keyClick(rows, Qt::Key_End);
    QTest::keyClick(rows, Qt::Key_Up);
    QTest::keyClick(rows, Qt::Key_Return);
    EXPECT_TRUE(pump([&] { return !h.screen->sheets()->outlineSheet(); }, 1000));
    ASSERT_TRUE(pump([&] { return h.screen->editor()->selectedRange() == TextRange{19, 9}; }, 2000));

    // No headings: the empty state.
    DocumentOutlineListView empty({}, QStringLiteral("Add headings"), QStringLiteral("Jump"));
    EXPECT_TRUE(empty.isShowingEmptyState());
}

TEST_F(Screens, ZoomStepsStopAtTheirBoundsAndOnlyForTheirScope)
{
    Host h(QStringLiteral("A"), QStringLiteral("Text."), *settings, commands);
    // A step is 0.1, but the result is kept between 0.5 and 2.0. From 1.95 a step would give 2.05
    // and stops at 2.0, and a second step changes nothing. Further down, 0.55 less 0.1 would give
    // 0.45 and stops at 0.5.
    settings->setValue(QStringLiteral("paginatedEditorZoomLevel"), 1.95);
    commands.post(CommandNames::zoomIn, h.screen->editorScopeID());
    EXPECT_DOUBLE_EQ(h.screen->zoomLevel(), 2.0);
    commands.post(CommandNames::zoomIn, h.screen->editorScopeID());
    EXPECT_DOUBLE_EQ(h.screen->zoomLevel(), 2.0);
    // The level is 2.0 at this point, so a reset that listened to the wrong scope would be seen at
    // once as 1.0.
    commands.post(CommandNames::zoomReset, QStringLiteral("main-document-editor-OTHER"));
    EXPECT_DOUBLE_EQ(h.screen->zoomLevel(), 2.0);
    settings->setValue(QStringLiteral("paginatedEditorZoomLevel"), 0.55);
    commands.post(CommandNames::zoomOut, h.screen->editorScopeID());
    EXPECT_DOUBLE_EQ(h.screen->zoomLevel(), 0.5);
    // Sent while the level is at its lower bound of 0.5, so that the 1.0 expected next can only
    // come from this command.
    commands.post(CommandNames::zoomFitToWidth, h.screen->editorScopeID());
    EXPECT_DOUBLE_EQ(h.screen->zoomLevel(), 1.0);
}

// Only the stored word "continuous" opens the continuous editor. A missing value and an unknown
// one both give pages, and the page bar follows the same decision.
TEST_F(Screens, AnEditorOpenedWithoutAStoredModeIsThePagedOne)
{
    const struct {
        std::optional<QString> stored;
        bool paged;
    } cases[] = {{std::nullopt, true}, {QStringLiteral("something else"), true}, {QStringLiteral("continuous"), false}};
    for (const auto& c : cases) {
        // The fixture's SetUp has already written "continuous", so the case without a stored value
        // has to remove the key instead of just leaving it alone.
        if (c.stored)
            settings->setValue(QStringLiteral("editorMode"), *c.stored);
        else
            settings->remove(QStringLiteral("editorMode"));
        // The Host lives for one round only, so each case opens a new screen; an open one would
        // test a change of the setting, not the reading of it at the start.
        Host h(QStringLiteral("A"), QStringLiteral("It was a dark night."), *settings, commands);
        EXPECT_EQ(h.screen->isPaginated(), c.paged) << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
        EXPECT_EQ(h.screen->toolbar()->pageWorkflowBar()->isVisible(), c.paged);
        EXPECT_FALSE(settings->contains(QStringLiteral("editorMode")) && !c.stored) << "opening writes no mode";
    }
}

// Goes from the options over the confirmation and the layout to two exported files. The order
// matters: the exports are made from the text after the layout, and the refusal is checked first,
// while the text is still untouched.
TEST_F(Screens, SubmissionLayoutGoesThroughTheDocumentAndItsExportsAreReadable)
{
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    // Three spaces count as no name at all: the options fall back to "[Last Name]" and do not put
    // blanks in the running header.
    settings->setValue(QStringLiteral("authorLastName"), QStringLiteral("   "));
    // The export sheet's choices are for exported files: the layout always makes its title page.
    settings->setValue(QStringLiteral("submissionIncludeTitlePage"), false);
    // The opposite of what the layout uses. The options below still include the title page and
    // leave out the closing words, so these two settings do not reach the layout.
    settings->setValue(QStringLiteral("submissionAppendTheEnd"), true);
    Host h(QStringLiteral("A"), QStringLiteral("Chapter 1\nIt was a dark night.\nChapter 2\nThe storm came."), *settings,
           commands);
    ASSERT_TRUE(h.screen->isPaginated());
    EXPECT_TRUE(h.screen->toolbar()->pageWorkflowBar()->isVisible());
    const ManuscriptSubmissionOptions options = h.screen->findChild<SubmissionExportController*>(QStringLiteral("SubmissionExports"))->resolvedSubmissionFormatOptions();
    EXPECT_EQ(options.authorLastName, QStringLiteral("[Last Name]"));
    EXPECT_EQ(options.authorName, QStringLiteral("[Your Name]"));
    EXPECT_TRUE(options.includeTitlePage);
    EXPECT_FALSE(options.appendTheEnd);
    EXPECT_EQ(h.screen->findChild<SubmissionExportController*>(QStringLiteral("SubmissionExports"))->submissionPageConfiguration().headerContent.rightText,
              QStringLiteral("[Last Name] / The Salt Road / {page}"));

    // Refused while the document takes no changes: nothing moves, nothing is reported.
    h.refuse = true;
    // apply reports by its result whether it did anything. On refusal the text must be as before
    // and no edit counted; the flag is then lifted and the screen told, or the button below would
    // meet a read-only document.
    EXPECT_FALSE(h.screen->submissionLayout()->apply());
    EXPECT_EQ(h.text(), QStringLiteral("Chapter 1\nIt was a dark night.\nChapter 2\nThe storm came."));
    EXPECT_EQ(h.modified, 0);
    h.refuse = false;
    h.screen->refreshEditability();
    // The workflow bar's button and the confirmation, with the keyboard.
    auto* apply = h.screen->toolbar()->pageWorkflowBar()->findChild<QToolButton*>(QStringLiteral("SubmissionLayoutButton"));
    ASSERT_TRUE(apply);
    QTest::keyClick(apply, Qt::Key_Space);
    auto* confirm = h.screen->findChild<QDialog*>(QStringLiteral("SubmissionFormatInfo"));
    ASSERT_TRUE(confirm);
    QTest::keyClick(confirm, Qt::Key_Return);
    // The notice comes down over the top of the screen's content (over its bars) to 12 points
    // below its edge, with a soft shadow; the pages stay where they are when it goes.
    const auto pagesRect = [&] {
        QWidget* pages = h.screen->editor();
        return QRect(pages->mapTo(h.screen.get(), QPoint(0, 0)), pages->size());
    };
    QLabel* toast = h.screen->notices()->toast();
    ASSERT_TRUE(pump([&] { return toast->isVisible(); }, 2000));
    EXPECT_EQ(toast->text(), QStringLiteral("Submission format applied"));
    QWidget* content = toast->parentWidget();
    // The notice's parent also holds the formatting bar. That is what allows it to lie over the
    // bars and not in a row of its own that would push the pages down.
    ASSERT_TRUE(content && content->isAncestorOf(h.screen->toolbar()->formattingBar()));
    ASSERT_TRUE(pump([&] { return toast->y() == 12; }, 2000));
    // Kept until the notice has gone. The same rectangle then shows that the notice takes no room
    // in the layout; a notice in the layout would let the pages move up when it leaves.
    const QRect pagesWithToast = pagesRect();
    EXPECT_NEAR(toast->geometry().center().x(), content->rect().center().x(), 2);
    EXPECT_LT(toast->mapTo(h.screen.get(), QPoint(0, 0)).y(), pagesWithToast.top());
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(toast->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->color(), QColor::fromRgbF(0, 0, 0, 0.12));
    EXPECT_EQ(shadow->blurRadius(), 10);
    EXPECT_EQ(shadow->offset(), QPointF(0, 4));
    ASSERT_TRUE(pump([&] { return !toast->isVisible(); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(pagesRect(), pagesWithToast);
    EXPECT_TRUE(h.text().contains(QStringLiteral("[Your Name]")));
    EXPECT_TRUE(h.text().contains(QStringLiteral("It was a dark night.")));
    EXPECT_GE(h.modified, 1);
    EXPECT_EQ(settings->string(QStringLiteral("selectedFontName")), QStringLiteral("Times New Roman"));

    QTemporaryDir dir;
    // Set before the command is posted, since the timer answers the save panel with whatever name
    // it finds here. The temporary directory takes the file away at the end of the test.
    h.savePath = dir.filePath(QStringLiteral("draft.pdf"));
    QString written;
    QObject::connect(h.screen->findChild<SubmissionExportController*>(QStringLiteral("SubmissionExports")),
                     &SubmissionExportController::exportFinished, [&](const QString& p) { written = p; });
    commands.post(CommandNames::exportToPDF, h.screen->editorScopeID()); // as the menu's Ctrl+Alt+P
    // The export finishes later, after the panel has been answered by the timer, and the signal's
    // path is the sign that the file has been written.
    ASSERT_TRUE(pump([&] { return !written.isEmpty(); }, 20000));
    // One command, one question of where to write: the paged editor inside leaves it to the screen.
    EXPECT_FALSE(h.screen->findChild<QFileDialog*>(QStringLiteral("ExportToPDFDialog")));
    // The content check runs only if the external tool gives back a text. On a machine without it
    // the test still checks that the export finished and where it asked for the name.
    if (const auto text = test::runForOutput(QStringLiteral("pdftotext"), {written, QStringLiteral("-")})) {
        EXPECT_TRUE(text->contains(QStringLiteral("dark night")));
    }

    // The submission DOCX of this screen's own document, written by the library handed to it.
    QTemporaryDir libraryRoot;
    DocumentManager::Options libraryOptions;
    // The library works on the fixture's in-memory settings and a temporary folder, with cloud
    // storage off, so the test does not touch the user's own documents.
    libraryOptions.userDefaults = settings.get();
    libraryOptions.iCloudStorageEnabled = false;
    libraryOptions.localDocumentsDirectoryOverride = libraryRoot.filePath(QStringLiteral("local"));
    DocumentManager library(std::move(libraryOptions));
    h.doc.setLibrary(&library);
    // Cleared so that the next wait is for the second export; the path of the PDF would otherwise
    // end it at once.
    written.clear();
    QString revealed;
    // Takes the place of opening a file manager window and notes the path. The guard after it is
    // declared later than `revealed` and so runs before that variable goes, which keeps the
    // handler from writing to a dead string.
    FileManagerReveal::setHandlerForTesting([&](const QString& path) { revealed = path; });
    const auto revealAgain = qScopeGuard([] { FileManagerReveal::setHandlerForTesting({}); });
    h.savePath = dir.filePath(QStringLiteral("draft-submission.docx"));
    commands.post(CommandNames::exportSubmissionDocX, h.screen->editorScopeID());
    // Also ends on a reported error, so a failing export stops the test with its message and does
    // not use up the 20 seconds. The message is streamed only when the check fails, so front() is
    // not called on an empty list.
    ASSERT_TRUE(pump([&] { return !written.isEmpty() || !h.errors.empty(); }, 20000));
    ASSERT_TRUE(h.errors.empty()) << h.errors.front().toStdString();
    // The new file is shown selected in the file manager.
    EXPECT_EQ(revealed, written);
    if (const auto text = test::pandocPlainText(written, QStringLiteral("docx"))) {
        EXPECT_TRUE(text->contains(QStringLiteral("dark night")));
    }
}

// The read-aloud bar keeps status and buttons in one row where they fit and puts the buttons
// below the status, at the leading edge, where they do not; its percentage keeps its width.
TEST_F(Screens, TheReadAloudBarStacksWhenNarrow)
{
    auto* synth = new test::FakeSpeechSynthesizer;
    // Declared before the Host, as the screen uses the service until it is destroyed and locals go
    // in reverse order.
    TextToSpeechService speech(synth);
    Host h(QStringLiteral("A"), QStringLiteral("One two three four."), *settings, commands, &speech);
    h.screen->readAloud()->handlePrimaryAction();
    ASSERT_FALSE(synth->spoken.empty());
    // The fake speaks nothing by itself: the test says when the first utterance begins. That
    // spoken.empty() is false is asserted first, because index 0 has to exist.
    synth->start(0);
    QWidget* bar = h.screen->readAloud()->bar();
    ASSERT_TRUE(pump([&] { return bar->isVisible(); }, 2000));
    auto* primary = bar->findChild<QToolButton*>(QStringLiteral("ReadAloudPrimaryButton"));
    auto* status = bar->findChild<QLabel*>(QStringLiteral("ReadAloudStatus"));
    ASSERT_TRUE(primary && status);
    const auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(bar, QPoint(0, 0)), w->size()); };
    // The bar alone, in a host as wide as asked.
    QWidget* home = bar->parentWidget();
    QWidget host;
    auto* hostColumn = new QVBoxLayout(&host);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    // Adding the bar to this layout makes `host` its parent, so its width no longer depends on the
    // screen's other parts and can be set freely.
    hostColumn->addWidget(bar);
    hostColumn->addStretch(1);
    host.show();
    host.resize(1000, 300);
    // Two rounds, because laying out at the new width can make the bar rearrange itself, and that
    // posts further layout work for the next round.
    QApplication::processEvents();
    QApplication::processEvents();
    // In one row the button's top lies above the bottom of the status text, and the button stands
    // in the right half. When stacked, the button's top is at least 8 below that bottom, and it
    // starts at the left margin of 12.
    EXPECT_LT(rectIn(primary).top(), rectIn(status).bottom());
    EXPECT_GT(rectIn(primary).left(), bar->width() / 2);
    const int wideHeight = bar->height();
    host.resize(200, 300);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GE(rectIn(primary).top(), rectIn(status).bottom() + 8);
    EXPECT_EQ(rectIn(primary).left(), 12);
    EXPECT_GT(bar->height(), wideHeight);

    // "11%" and "88%" use narrow and wide digits in a proportional font. Equal size hints show
    // that the text does not move its neighbours as the percentage counts up.
    status->setText(QStringLiteral("Reading \u00B7 11%"));
    const int ones = status->sizeHint().width();
    status->setText(QStringLiteral("Reading \u00B7 88%"));
    EXPECT_EQ(status->sizeHint().width(), ones);
    h.screen->readAloud()->stop();
    // Gives the bar back to the screen before the local `host` is destroyed. As a child of `host`
    // it would be deleted with it while the screen still refers to it.
    bar->setParent(home);
}

TEST_F(Screens, ReadAloudPausesForHistoryAndPutsTheCaretAfterTheLastWord)
{
    auto* synth = new test::FakeSpeechSynthesizer;
    TextToSpeechService speech(synth);
    Host h(QStringLiteral("A"), QStringLiteral("One two three four."), *settings, commands, &speech);
    // The history view opens only for a document that has these operations. Here they answer with
    // empty results, since the test needs the view to be shown, not its contents.
    VersionHistoryOperations ops;
    ops.load = []() -> QCoro::Task<Expected<std::vector<VersionHistoryOperations::Entry>, QString>> { co_return std::vector<VersionHistoryOperations::Entry>{}; };
    ops.restore = [](QString) -> QCoro::Task<Expected<std::optional<QString>, QString>> { co_return std::optional<QString>(); };
    ops.loadRevisionText = [](QString) -> QCoro::Task<Expected<QString, QString>> { co_return QString(); };
    ops.preview = [](QString) -> QCoro::Task<Expected<AttributedString, QString>> { co_return AttributedString(); };
    ops.loadUsage = []() -> QCoro::Task<Expected<qint64, QString>> { co_return qint64(0); };
    h.doc.historyOps = ops;

    EXPECT_FALSE(h.screen->readAloud()->bar()->isVisible());
    h.screen->readAloud()->handlePrimaryAction();
    ASSERT_FALSE(synth->spoken.empty());
    // Asking to read only queues the utterance; the state becomes `speaking` once the synthesizer
    // reports that it has begun, so the wait after this depends on this line.
    synth->start(0);
    ASSERT_TRUE(pump([&] { return h.screen->readAloud()->viewModel()->playbackState() == PlaybackState::speaking; }, 2000));
    EXPECT_TRUE(h.screen->readAloud()->bar()->isVisible());
    EXPECT_EQ(h.screen->readAloud()->primaryAction(), DocumentEditorView::ReadAloudPrimaryAction::pause);
    // Reports the word at offset 4 with length 3. The caret expected after the pause is 4 + 3 = 7,
    // right behind "two", so reading from the caret goes on with the rest and does not repeat the
    // word.
    synth->word(0, 4, 3); // "two"
    // The word reaches the player on a later turn; the pause below keeps the caret after it.
    pump([&] { return h.screen->readAloud()->viewModel()->currentWordRange().has_value(); }, 2000);

    h.view()->setFocus();
    // Showing the history pauses the reading as a side effect. The caret is moved in the same
    // step, and the view was given the keyboard before, as when an author is in the text.
    h.screen->setShowsHistory(true);
    EXPECT_TRUE(h.screen->historyView());
    EXPECT_FALSE(h.screen->toolbar()->writingToolsButton()->isVisible());
    ASSERT_TRUE(pump([&] { return h.screen->readAloud()->viewModel()->playbackState() == PlaybackState::paused; }, 2000));
    // Paused: the caret waits right after the last word heard.
    EXPECT_EQ(h.screen->selectedRange(), (TextRange{7, 0}));
    h.screen->setShowsHistory(false);
    EXPECT_EQ(h.screen->readAloud()->viewModel()->playbackState(), PlaybackState::paused); // not resumed
    EXPECT_TRUE(h.screen->toolbar()->writingToolsButton()->isVisible());

    // The bar's primary button resumes and pauses from the keyboard.
    auto* primary = h.screen->readAloud()->bar()->findChild<QToolButton*>(QStringLiteral("ReadAloudPrimaryButton"));
    ASSERT_TRUE(primary);
    // From here on the same button switches between the two states. Its label names what the next
    // press will do: "Pause" while speaking, "Resume" while paused.
    QTest::keyClick(primary, Qt::Key_Space);
    ASSERT_TRUE(pump([&] { return h.screen->readAloud()->viewModel()->playbackState() == PlaybackState::speaking; }, 2000));
    EXPECT_EQ(primary->text(), QStringLiteral("Pause"));
    QTest::keyClick(primary, Qt::Key_Space);
    ASSERT_TRUE(pump([&] { return h.screen->readAloud()->viewModel()->playbackState() == PlaybackState::paused; }, 2000));
    EXPECT_EQ(primary->text(), QStringLiteral("Resume"));

    h.screen->readAloud()->stop();
    ASSERT_TRUE(pump([&] { return h.screen->readAloud()->viewModel()->playbackState() == PlaybackState::idle; }, 2000));
    EXPECT_FALSE(h.screen->readAloud()->bar()->isVisible());

    // Nothing to read after the caret.
    h.screen->readAloud()->restart(19);
    // "One two three four." is 19 characters long, so a start at 19 leaves nothing to read. That
    // has to be told to the author as an error through the document, not passed over in silence.
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_TRUE(h.errors[0].startsWith(QStringLiteral("Read Aloud failed: ")));
}

TEST_F(Screens, ReadAloudStartsAtTheCaretTheKeyboardMoved)
{
    auto* synth = new test::FakeSpeechSynthesizer;
    TextToSpeechService speech(synth);
    Host h(QStringLiteral("A"), QStringLiteral("One two three four."), *settings, commands, &speech);
    h.view()->setFocus();
    // A click puts the caret at the end; the arrow keys then bring it back to "three" (no selection,
    // so only the caret moved).
    h.view()->moveCursor(QTextCursor::End);
    // The mouse has set a caret position at the end of the text. Reading must not start from that
    // remembered place once the keys have moved the caret, which is why the click comes before
    // them.
    QTest::mouseClick(h.view()->viewport(), Qt::LeftButton, {}, h.view()->cursorRect().center());
    QTest::keyClick(h.view(), Qt::Key_Home);
    QTest::keyClick(h.view(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(h.view(), Qt::Key_Right, Qt::ControlModifier);
    // Home goes to 0 and each Ctrl+Right to the next word: 4 for "two", 8 for "three". The
    // position is asserted so that a wrong start of the reading cannot be blamed on the keys.
    ASSERT_EQ(h.view()->textCursor().position(), 8);
    QApplication::processEvents();

    h.screen->readAloud()->handlePrimaryAction();
    ASSERT_TRUE(h.errors.empty()) << h.errors.front().toStdString();
    ASSERT_FALSE(synth->spoken.empty());
    EXPECT_TRUE(synth->spoken.front().utterance.text.startsWith(QStringLiteral("three"))) << synth->spoken.front().utterance.text.toStdString();
    h.screen->readAloud()->stop();
}

// The read-aloud bar runs along the bottom of the whole screen, under the proofing panel too,
// and stays while the history is shown, so a reading paused for it can be resumed or stopped
// there. A reading that cannot be heard once started is reported as a failed one.
TEST_F(Screens, TheReadAloudBarSpansTheScreenAndStaysForTheHistory)
{
    // These settings are shared by the whole process, so the value found is kept and written back
    // at the end; without that, later tests would run with this test's choice.
    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool reduced = accessibility.reduceMotion();
    // With motion reduced, the panel is in its final place at once and the rectangles compared
    // below are not those of a half-finished slide.
    accessibility.setReduceMotion(true);
    auto* synth = new test::FakeSpeechSynthesizer;
    TextToSpeechService speech(synth);
    Host h(QStringLiteral("A"), QStringLiteral("One two three four."), *settings, commands, &speech);
    VersionHistoryOperations ops;
    ops.load = []() -> QCoro::Task<Expected<std::vector<VersionHistoryOperations::Entry>, QString>> { co_return std::vector<VersionHistoryOperations::Entry>{}; };
    ops.restore = [](QString) -> QCoro::Task<Expected<std::optional<QString>, QString>> { co_return std::optional<QString>(); };
    ops.loadRevisionText = [](QString) -> QCoro::Task<Expected<QString, QString>> { co_return QString(); };
    ops.preview = [](QString) -> QCoro::Task<Expected<AttributedString, QString>> { co_return AttributedString(); };
    ops.loadUsage = []() -> QCoro::Task<Expected<qint64, QString>> { co_return qint64(0); };
    h.doc.historyOps = ops;
    commands.post(CommandNames::showProofingPanel, h.screen->editorScopeID());
    auto* panel = h.screen->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
    ASSERT_TRUE(panel && panel->isVisible());

    h.screen->readAloud()->handlePrimaryAction();
    ASSERT_FALSE(synth->spoken.empty());
    synth->start(0);
    QWidget* bar = h.screen->readAloud()->bar();
    ASSERT_TRUE(pump([&] { return bar->isVisible(); }, 2000));
    QApplication::processEvents();
    // Both rectangles are mapped to the screen, since the bar and the panel may have different
    // parents and their own coordinates could not be compared.
    const QRect barRect(bar->mapTo(h.screen.get(), QPoint(0, 0)), bar->size());
    const QRect panelRect(panel->mapTo(h.screen.get(), QPoint(0, 0)), panel->size());
    EXPECT_EQ(barRect.left(), 0);
    EXPECT_EQ(barRect.width(), h.screen->width());
    // QRect::bottom() is the last row inside the rectangle, so a bar that reaches the foot of a
    // screen 700 high ends at 699.
    EXPECT_EQ(barRect.bottom(), h.screen->height() - 1);
    EXPECT_LE(panelRect.bottom(), barRect.top()) << "the bar runs under the panel";

    h.screen->setShowsHistory(true);
    ASSERT_TRUE(pump([&] { return h.screen->readAloud()->viewModel()->playbackState() == PlaybackState::paused; }, 2000));
    EXPECT_TRUE(bar->isVisible());
    auto* primary = bar->findChild<QToolButton*>(QStringLiteral("ReadAloudPrimaryButton"));
    ASSERT_TRUE(primary && primary->isEnabled());
    EXPECT_EQ(primary->text(), QStringLiteral("Resume"));
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(pump([&] { return h.screen->readAloud()->viewModel()->playbackState() == PlaybackState::speaking; }, 2000));

    // The failure comes after speaking has begun, so it cannot be the result of the request to
    // read. It must still arrive as an error with the same opening words, and the bar must go.
    emit synth->speakingFailed(QStringLiteral("No sound output device is available, so the text cannot be read aloud."));
    ASSERT_TRUE(pump([&] { return !h.errors.empty(); }, 2000));
    EXPECT_EQ(h.errors.back(),
              QStringLiteral("Read Aloud failed: No sound output device is available, so the text cannot be read aloud."));
    EXPECT_TRUE(pump([&] { return !bar->isVisible(); }, 2000));
    h.screen->setShowsHistory(false);
    accessibility.setReduceMotion(reduced);
}

// Toggled by its own state the proofing panel moves in from the trailing edge as the editor
// gives way, and out the same way; focus mode and reduce motion take it away at once.
TEST_F(Screens, TheProofingPanelMovesInFromTheTrailingEdge)
{
    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool reduced = accessibility.reduceMotion();
    // The slide itself is under test, so motion is switched on whatever the system prefers; the
    // value found before is put back on the last line.
    accessibility.setReduceMotion(false);
    Host h(QStringLiteral("A"), QStringLiteral("The tide came in."), *settings, commands);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.screen.get()));
    auto* slide = h.screen->findChild<SidePanelSlide*>(QStringLiteral("SidePanelSlide"));
    auto* panel = h.screen->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
    ASSERT_TRUE(slide && panel);
    // Measured while the panel is closed. The editor has to be narrower with the panel open and
    // return to exactly this width once the panel has left.
    const int editorWidth = h.screen->editor()->width();

    commands.post(CommandNames::toggleProofingPanel, h.screen->editorScopeID());
    EXPECT_TRUE(slide->isSliding());
    // The panel keeps its full width while it moves, and only the part uncovered by the slide
    // grows. That way its contents are not laid out anew at each step.
    EXPECT_LT(slide->shownWidth(), panel->width());
    // Part way: the panel shows its leading side at the screen's trailing edge.
    QAbstractAnimation* move = test::holdHalfWay(slide);
    ASSERT_TRUE(move);
    EXPECT_GT(slide->shownWidth(), 0);
    // Maps the slide's right edge to the screen. Half way in, it must already stand at the
    // trailing edge, so the panel appears from there and does not float in the middle.
    EXPECT_EQ(slide->mapTo(h.screen.get(), QPoint(slide->width(), 0)).x(), h.screen->width());
    // The move was held for the look at its middle. Without resuming it, isSliding() would stay
    // true and the wait below would run out.
    move->resume();
    ASSERT_TRUE(pump([&] { return !slide->isSliding(); }, 2000));
    EXPECT_TRUE(panel->isVisible());
    QApplication::processEvents();
    // The slide may be wider than the panel by what stands before it. The panel's x inside the
    // slide is that amount, so the two together must fill the slide's width.
    EXPECT_EQ(slide->width(), panel->width() + panel->mapTo(slide, QPoint(0, 0)).x());
    EXPECT_LT(h.screen->editor()->width(), editorWidth);

    commands.post(CommandNames::toggleProofingPanel, h.screen->editorScopeID());
    EXPECT_TRUE(panel->isVisible()) << "it leaves moving";
    ASSERT_TRUE(pump([&] { return !slide->isSliding() && !panel->isVisible(); }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(h.screen->editor()->width(), editorWidth);

    // Starts a third move, inward, and interrupts it with focus mode. The panel is then asked for
    // but hidden, and it is due back when focus mode ends.
    commands.post(CommandNames::toggleProofingPanel, h.screen->editorScopeID());
    h.screen->setFocusMode(true);
    EXPECT_FALSE(slide->isSliding());
    EXPECT_FALSE(panel->isVisible());
    h.screen->setFocusMode(false);
    accessibility.setReduceMotion(true);
    // The panel is still switched on from the toggle before focus mode, so this press takes it
    // away and the next one brings it back. With motion reduced both happen at once, which is why
    // no wait is needed.
    commands.post(CommandNames::toggleProofingPanel, h.screen->editorScopeID());
    EXPECT_FALSE(panel->isVisible());
    commands.post(CommandNames::toggleProofingPanel, h.screen->editorScopeID());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(slide->isSliding());
    accessibility.setReduceMotion(reduced);
}

// "Find" while the bar shows its replace row asks for find only but keeps the row open; the
// next opening is the find-only one. A new replacement alone is no new search: Next moves on at
// once. The toolbar's toggle moves the bar in from the top and fades it; the commands show it
// at once.
TEST_F(Screens, FindOnlyKeepsTheOpenReplaceRowAndANewReplacementStepsAtOnce)
{
    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool reduced = accessibility.reduceMotion();
    accessibility.setReduceMotion(false);
    Host h(QStringLiteral("A"), QStringLiteral("A cat, a cat and a cat."), *settings, commands);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.screen.get()));
    auto* popup = h.screen->findChild<FloatingFindPanel*>(QStringLiteral("FindReplacePopup"));
    ASSERT_TRUE(popup);
    FindReplaceBar* bar = h.screen->findBar();
    // Selects the first "cat", so the bar opens with a query and three matches and the test has to
    // type only the replacement.
    h.screen->editor()->setSelectedRange({2, 3});
    commands.post(CommandNames::showFindReplacePanel, h.screen->editorScopeID());
    EXPECT_FALSE(popup->isMoving());
    EXPECT_EQ(popup->y(), FloatingFindPanel::topInset);
    // In the editor area's top trailing corner.
    EXPECT_EQ(popup->geometry().right() + 1, popup->parentWidget()->width() - FloatingFindPanel::sideInset);
    EXPECT_EQ(popup->width(), FloatingFindPanel::maximumWidth);
    ASSERT_TRUE(pump([&] { return bar->matchCount() == 3; }, 3000));
    ASSERT_TRUE(bar->replaceRow()->isVisible());
    const auto current = [&] { return h.screen->editor()->find().findStatus().currentMatchIndex.value_or(-1); };
    const int first = current();
    // Typing here changes the replacement but not the query. If the bar took it for a new search,
    // the next click would be spent on searching and the current match would not move.
    QTest::keyClicks(bar->replaceField(), QStringLiteral("dog"));
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    EXPECT_EQ(current(), (first + 1) % 3);

    commands.post(CommandNames::showFindPanel, h.screen->editorScopeID());
    // The mode and the visible row differ on purpose at this point: the mode already says find
    // only, while the row with its typed text stays until the bar is next opened.
    EXPECT_EQ(h.screen->find()->mode(), FindMode::findOnly);
    EXPECT_TRUE(bar->replaceRow()->isVisible());
    EXPECT_EQ(bar->replaceText(), QStringLiteral("dog"));

    // The toolbar closes it moving, and opens it again in find-only layout, moving in.
    QTest::mouseClick(h.screen->toolbar()->findButton(), Qt::LeftButton);
    EXPECT_FALSE(h.screen->find()->isShowing());
    // Closing is decided at once, so the controller no longer counts as showing, but the popup
    // stays visible until its move has ended. Code that asks whether the bar is open has to ask
    // the controller.
    EXPECT_TRUE(popup->isVisible() && popup->isMoving());
    ASSERT_TRUE(pump([&] { return !popup->isVisible(); }, 2000));
    QTest::mouseClick(h.screen->toolbar()->findButton(), Qt::LeftButton);
    EXPECT_TRUE(popup->isVisible() && popup->isMoving());
    QApplication::processEvents();
    // On its way in, the popup is above its final place and comes down to topInset. Reading its
    // position after one round of events catches it before the end of the move.
    EXPECT_LT(popup->y(), FloatingFindPanel::topInset);
    ASSERT_TRUE(pump([&] { return !popup->isMoving(); }, 2000));
    EXPECT_EQ(popup->y(), FloatingFindPanel::topInset);
    EXPECT_FALSE(bar->replaceRow()->isVisible());
    accessibility.setReduceMotion(reduced);
}

// The current match never stays hidden under the floating bar: a match the editor counts as
// in view, but under the bar, is scrolled down clear of it, in both editors.
TEST_F(Screens, TheCurrentMatchIsNotLeftUnderTheFindBar)
{
    for (const QString& mode : {QStringLiteral("continuous"), QStringLiteral("paginated")}) {
        SCOPED_TRACE(mode.toStdString());
        settings->setValue(QStringLiteral("editorMode"), mode);
        QStringList lines;
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("Line %1 of the harbour.").arg(i);
        lines[60] = QStringLiteral("zebra");
        const QString text = lines.join(u'\n');
        Host h(QStringLiteral("A"), text, *settings, commands);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(h.screen.get()));
        // The place is found by searching, not counted by hand, because the lines before it have
        // numbers of one and two digits and so different lengths.
        const int zebra = int(text.indexOf(QStringLiteral("zebra")));
        // The word stands at the trailing edge of the text, where the bar floats.
        h.screen->editor()->setSelectedRange({zebra, 5});
        commands.post(CommandNames::formatAlignRight, h.screen->editorScopeID());
        RichPasteTextView* view = h.view();
        QTextCursor at(view->document());
        at.setPosition(zebra);
        ASSERT_TRUE(pump([&] { return h.screen->editor()->plainText() == text; }, 3000));
        // Its line scrolled to just below the top edge: in view, but where the bar will be.
        QApplication::processEvents();
        // Moves the scroll bar by the caret's distance from the wanted height. If the line stands
        // at 300 in the view, the bar moves on by 280 and the line ends up at 20, which the
        // assertion after it confirms.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + view->caretRect(at).top() - 20);
        ASSERT_NEAR(view->caretRect(at).top(), 20, 2);

        commands.post(CommandNames::showFindPanel, h.screen->editorScopeID());
        auto* popup = h.screen->findChild<FloatingFindPanel*>(QStringLiteral("FindReplacePopup"));
        ASSERT_TRUE(popup);
        FindReplaceBar* bar = h.screen->findBar();
        // The query came from the selection, so the current match is the word itself. With a
        // single match in the text there is no other one the screen could have scrolled to.
        ASSERT_EQ(bar->findText(), QStringLiteral("zebra"));
        ASSERT_TRUE(pump([&] { return bar->matchCount() == 1 && bar->currentMatchIndex() == 0; }, 3000));
        // The popup and the text view have different parents, so the popup's corner is mapped into
        // the viewport. Both rectangles are then in the same coordinates.
        const QRect barInView(view->viewport()->mapFrom(popup->parentWidget(), popup->geometry().topLeft()), popup->size());
        // The word's rectangle is the union of the caret before it and the caret after it. Its top
        // must lie below the bar and the whole of it inside the viewport, so scrolling it out at
        // the bottom would not pass either.
        ASSERT_TRUE(pump([&] {
            QTextCursor end(view->document());
            end.setPosition(zebra + 5);
            const QRect match = view->caretRect(at) | view->caretRect(end);
            return match.top() > barInView.bottom() && view->viewport()->rect().contains(match);
        }, 3000)) << view->caretRect(at).top() << " bar bottom " << barInView.bottom();
    }
}

// A change of the stored mode reports a page count only for the paged mode by its name.
TEST_F(Screens, AStoredModeChangeReportsAPageCountOnlyForPaginated)
{
    Host h(QStringLiteral("A"), QStringLiteral("Text."), *settings, commands);
    const struct {
        QString mode;
        bool counted;
    } cases[] = {{QStringLiteral("paginated"), true}, {QStringLiteral("pages"), false}, {QStringLiteral("continuous"), false}};
    for (const auto& c : cases) {
        // Written while the screen is open, so this tests the reaction to a change. The unknown
        // name "pages" must report a missing count, although an editor opened with an unknown mode
        // shows pages.
        settings->setValue(QStringLiteral("editorMode"), c.mode);
        ASSERT_FALSE(h.doc.pageCounts.empty());
        // Only the last report matters, and whether it holds a number, not which one. The list
        // must not be empty for back() to be allowed, hence the assertion before it.
        EXPECT_EQ(h.doc.pageCounts.back().has_value(), c.counted) << c.mode.toStdString();
    }
    EXPECT_TRUE(h.screen->isPaginated() == false);
}

// Another document closes the proofreading sheet of the passage picked in the one before.
TEST_F(Screens, AnotherDocumentClosesTheProofreadingSheet)
{
    Host h(QStringLiteral("A"), QStringLiteral("The cat were on the mat."), *settings, commands);
    // Covers the whole sentence of 24 characters, full stop included. The sheet works on the
    // selected passage, so something has to be selected before it is asked for.
    h.screen->editor()->setSelectedRange({0, 24});
    h.screen->proofing()->startLocalProofreading();
    ASSERT_TRUE(h.screen->proofing()->localProofreadingSheet());
    // The text is replaced before setDocument because the screen reads it through the same
    // document object when it changes over.
    h.content = AttributedString(QStringLiteral("Another book."));
    h.screen->setDocument(QStringLiteral("B"), QStringLiteral("Another"), QStringLiteral("main-document-editor-B"));
    EXPECT_TRUE(pump([&] { return !h.screen->proofing()->localProofreadingSheet(); }, 2000));
    EXPECT_TRUE(h.errors.empty()) << h.errors.front().toStdString();
}

// Takes the keyboard path an author would use: a version in the list, the button, the
// confirmation. The operations record what they are asked, so the test can tell that the older
// version was restored and how often.
TEST_F(Screens, HistoryModeRestoresAnEarlierVersionFromTheKeyboard)
{
    Host h(QStringLiteral("A"), QStringLiteral("Today's draft."), *settings, commands);
    QStringList restored;
    VersionHistoryOperations ops;
    // The newest version comes first, and the older one is an hour, 3600 seconds, behind it. Down
    // from the first row therefore lands on "old".
    ops.load = []() -> QCoro::Task<Expected<std::vector<VersionHistoryOperations::Entry>, QString>> {
        co_return std::vector<VersionHistoryOperations::Entry>{
            {QStringLiteral("new"), QDateTime::currentDateTimeUtc()},
            {QStringLiteral("old"), QDateTime::currentDateTimeUtc().addSecs(-3600)}};
    };
    // Notes the id and returns no text in the optional. The `restored` list is captured by
    // reference and declared before the operations, as the coroutine writes to it later.
    ops.restore = [&restored](QString id) -> QCoro::Task<Expected<std::optional<QString>, QString>> {
        restored << id;
        co_return std::optional<QString>();
    };
    ops.loadRevisionText = [](QString) -> QCoro::Task<Expected<QString, QString>> { co_return QStringLiteral("Old draft."); };
    ops.preview = [](QString) -> QCoro::Task<Expected<AttributedString, QString>> { co_return AttributedString(); };
    ops.loadUsage = []() -> QCoro::Task<Expected<qint64, QString>> { co_return qint64(2048); };
    h.doc.historyOps = ops;
    h.screen->setShowsHistory(true);
    VersionHistoryView* history = h.screen->historyView();
    ASSERT_TRUE(history);
    EXPECT_FALSE(h.screen->toolbar()->findButton()->isVisible());
    EXPECT_FALSE(h.screen->toolbar()->formattingBar()->isVisible());
    ASSERT_TRUE(pump([&] { return !history->isLoading() && history->revisions().size() == 2; }, 5000));

    // Down picks the older version; the button and the confirmation answer Space and Return.
    auto* list = history->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(history->selection(), QStringLiteral("old"));
    QPushButton* restore = nullptr;
    for (QPushButton* b : history->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Restore Version"))
            restore = b;
    ASSERT_TRUE(restore);
    QTest::keyClick(restore, Qt::Key_Space);
    QMessageBox* confirm = nullptr;
    // The confirmation appears after the press, so the lambda both looks for it and keeps the
    // pointer for the key press that follows.
    ASSERT_TRUE(pump([&] { return (confirm = history->findChild<QMessageBox*>()) && confirm->isVisible(); }, 2000));
    QTest::keyClick(confirm, Qt::Key_Return);
    // Both parts are needed: right after the press no restore may be running yet, and the status
    // appears only when one has ended.
    ASSERT_TRUE(pump([&] { return !history->isRestoring() && history->status(); }, 5000));
    EXPECT_EQ(restored, QStringList{QStringLiteral("old")});
    EXPECT_EQ(history->status()->kind, VersionHistoryView::RestoreStatus::Kind::saved);

    h.screen->setShowsHistory(false);
    EXPECT_TRUE(h.screen->toolbar()->findButton()->isVisible());
    EXPECT_TRUE(h.screen->toolbar()->formattingBar()->isVisible());
    EXPECT_TRUE(h.screen->editor()->isVisible());
}

// Leaving the history gives the keys back to the editor, with the selection it had where that
// still lies inside the text; after a shorter version was restored the editor keeps its own.
TEST_F(Screens, LeavingHistoryGivesTheSelectionBackOnlyWhereItStillFits)
{
    Host h(QStringLiteral("A"), QString(200, u'a'), *settings, commands);
    // A widget has the keyboard focus only in the active window, and hasFocus() is checked below,
    // so the test waits until the window really is active.
    h.screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.screen.get()));
    for (const int restoredLength : {200, 50}) {
        SCOPED_TRACE(restoredLength);
        h.view()->setFocus();
        h.screen->editor()->setSelectedRange({120, 5});
        h.screen->setShowsHistory(true);
        EXPECT_FALSE(h.view()->hasFocus());
        // The new text uses another letter than the one shown, so the reload really changes the
        // content in both rounds, even where the length stays at 200.
        h.content = AttributedString(QString(restoredLength, restoredLength == 200 ? u'b' : u'c'));
        h.screen->reloadContent();
        // Moves the selection while the history covers the editor. If {120, 5} is back after
        // leaving, it can only have been given back; in a text of 50 characters the range would
        // end at 125, so {3, 0} stays.
        h.screen->editor()->setSelectedRange({3, 0});
        h.screen->setShowsHistory(false);
        EXPECT_TRUE(h.view()->hasFocus());
        const TextRange expected = restoredLength == 200 ? TextRange{120, 5} : TextRange{3, 0};
        EXPECT_EQ(h.screen->editor()->selectedRange(), expected);
        // Restores the 200 characters, since the next round starts by selecting up to 125 and
        // needs a text long enough for it.
        h.content = AttributedString(QString(200, u'a'));
        h.screen->reloadContent();
    }
}

// A document that keeps no history shows an empty area in the editor's place, however often the
// history is shown and hidden, and whether it leaves by the screen or by its own close request.
TEST_F(Screens, HistoryOfADocumentWithoutOneLeavesNoAreasBehind)
{
    Host h(QStringLiteral("A"), QStringLiteral("No versions kept."), *settings, commands);
    auto* stack = h.screen->findChild<QStackedLayout*>(QStringLiteral("DocumentEditorLayers"));
    ASSERT_TRUE(stack);
    // The number of layers before any history is shown. Each round may add one and must take it
    // away again, so a layer left behind would show as a count that grows from round to round.
    const int pages = stack->count();
    for (int round = 0; round < 3; ++round) {
        h.screen->setShowsHistory(true);
        h.screen->setShowsHistory(true); // shown again while shown
        EXPECT_FALSE(h.screen->historyView());
        EXPECT_FALSE(h.screen->editor()->isVisible()) << round;
        EXPECT_EQ(stack->count(), pages + 1) << round;
        // The second round asks for the close by the screen's signal before setShowsHistory(false)
        // is called. The later call then finds the history possibly already gone and must still
        // end at the same count.
        if (round == 1)
            emit h.screen->historyCloseRequested();
        h.screen->setShowsHistory(false);
        EXPECT_EQ(stack->count(), pages) << round;
        EXPECT_TRUE(h.screen->editor()->isVisible()) << round;
    }
}

TEST_F(Screens, ThePanelFixesAndIgnoresIssuesThroughTheDocument)
{
    // Each step waits for the panel's own state (analysis over, its body redrawn) with a deadline
    // long enough for a machine under heavy load; none of them passes on a timer alone.
    constexpr int deadline = 60000;
    Host h(QStringLiteral("A"), QStringLiteral("Teh cat sat on the mat. Teh dog barked."), *settings, commands);
    commands.post(CommandNames::showProofingPanel, h.screen->editorScopeID());
    EditorPanelView* panel = h.screen->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
    ASSERT_TRUE(panel->isVisible());
    // The panel rebuilds its body after an analysis, and the buttons are replaced by that. Acting
    // before all three conditions hold could use a button that is about to be deleted.
    const auto settled = [&] {
        return panel->model()->lastAnalysis() && !panel->model()->isAnalyzing() && !panel->isRebuildPending();
    };
    // Looks the button up anew at each call and does not keep it, because a pointer from before a
    // rebuild would point to a widget that is gone.
    const auto button = [&](const char* name) { return panel->body()->findChild<QPushButton*>(QString::fromLatin1(name)); };
    ASSERT_TRUE(pump([&] { return settled() && button("SpellingRow"); }, deadline));
    // The readability level is a tag: a wash of its colour behind the text.
    {
        auto* badge = panel->body()->findChild<QLabel*>(QStringLiteral("ReadabilityBadge"));
        ASSERT_TRUE(badge);
        const QImage shot = badge->grab().toImage();
        // A point near the top edge in the middle of the badge, away from the letters, is compared
        // with one 4 points to the left of the badge. If they had the same colour, there would be
        // no wash behind the text.
        const QColor corner = shot.pixelColor(shot.width() / 2, 2);
        const QColor around = panel->body()->grab().toImage().pixelColor(badge->mapTo(panel->body(), QPoint(-4, 2)));
        EXPECT_NE(corner.rgb(), around.rgb()) << "no wash behind the readability level";
    }
    QTest::mouseClick(button("SpellingRow"), Qt::LeftButton);
    ASSERT_TRUE(pump(
        [&] {
            // Opening the spelling row leads to the first issue: its navigator, a suggestion, and
            // the word "Teh" selected in the text at {0, 3}.
            return settled() && panel->body()->findChild<QWidget*>(QStringLiteral("IssueNavigator")) && button("SuggestionChip")
                   && h.screen->editor()->selectedRange() == TextRange{0, 3};
        },
        deadline));
    QPushButton* chip = button("SuggestionChip");
    // Copied before the press, because taking the suggestion rebuilds the panel and the chip may
    // be gone when its text is compared.
    const QString suggestion = chip->text();
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_TRUE(h.text().startsWith(suggestion + QStringLiteral(" cat")));
    // One correction is one commit. A second count would mean that the fix reached the document in
    // two parts and could be undone only half way.
    EXPECT_EQ(h.modified, 1);
    // The second "Teh" is next; ignoring it once leaves the text alone and ends the session.
    ASSERT_TRUE(pump(
        [&] {
            const auto& selected = panel->model()->selectedIssue();
            return settled() && selected && selected->word == QLatin1String("Teh") && button("IgnoreOnce");
        },
        deadline));
    QTest::keyClick(button("IgnoreOnce"), Qt::Key_Space);
    EXPECT_FALSE(panel->model()->selectedIssue());
    EXPECT_TRUE(h.text().contains(QStringLiteral("Teh dog")));
}

// A store with the provider's settings and one profile, and the provider itself on 127.0.0.1.
struct ContinuityScreens : Screens {
    std::unique_ptr<store::ModelContainer> container;
    test::LocalHttpServer server;
    ai::AIServiceManager manager{ai::AppVariant::direct};

    void SetUp() override
    {
        // The base class writes the editor mode and has to run first; an override does not call it
        // by itself. Tests that need pages then change the mode afterwards.
        Screens::SetUp();
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        // A failed assertion here leaves SetUp before the container is used; dereferencing a
        // result that holds no container would be wrong.
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        context().setAutosaveInterval(0);
        // Points the provider at the test's own server, so requests stay on this machine. The
        // provider and model chosen in the stored settings below must match this endpoint's type
        // for a check to use it.
        manager.updateOpenAICompatibleLocalEndpoint(server.baseAddress());
        auto* ai = context().create<AISettings>();
        ai->setProvider(AIProviderType::openAICompatibleLocal);
        ai->setModel(QStringLiteral("story-model"), AIProviderType::openAICompatibleLocal);
        // Mara's stored eye colour is green. A text that mentions her "blue eyes" then contradicts
        // the profile, and that issue is found locally, without an answer from the provider.
        auto* mara = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mara"));
        CharacterPhysical physical;
        physical.eyeColor = QStringLiteral("Green");
        mara->setPhysical(physical);
    }
    store::ModelContext& context() { return container->mainContext(); }
    std::function<void(DocumentEditorInputs&)> storyInputs()
    {
        // The context is handed over as a function and fetched when it is needed. Both it and the
        // manager belong to the fixture, which outlives the Host made in the test body.
        return [this](DocumentEditorInputs& in) {
            in.storyContext = [this] { return &context(); };
            in.aiServices = &manager;
        };
    }
    // The provider answers after `delayMs` with these issues as the assistant's text.
    void replyWith(const QString& issuesJson, int delayMs)
    {
        // Built in the shape of a chat completion: the issues are a JSON text inside the message's
        // content, so quotes in them are escaped by the JSON writer and not by hand.
        const QJsonObject message{{"role", "assistant"}, {"content", issuesJson}};
        const QJsonObject choice{{"index", 0}, {"message", message}, {"finish_reason", "stop"}};
        const QJsonObject body{{"model", "story-model"}, {"choices", QJsonArray{choice}}};
        test::ScriptedResponse response = test::ScriptedResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
        // Sends the same body as one piece after the delay. The delay is what gives a test time to
        // act while the check is still running; 0 is used where only the answer matters.
        response.pieces = {{response.body, delayMs}};
        server.route(QStringLiteral("/v1/chat/completions"), response);
    }
};

TEST_F(ContinuityScreens, TheMenuStartsOneCheckWhileTheAuthorKeepsWriting)
{
    const QString text = QStringLiteral("Mara's blue eyes narrowed at the gate. ") + QString(90, QLatin1Char('.'));
    Host h(QStringLiteral("A"), text, *settings, commands, nullptr, QStringLiteral("The Salt Road"), storyInputs());
    Host other(QStringLiteral("B"), QStringLiteral("Another book."), *settings, commands);
    // The answer is 1.5 seconds away. Everything up to the wait on isChecking(), the menu's
    // changed entry, the typing and the second request, has to happen in that time.
    replyWith(QStringLiteral(R"({"issues":[{"entityName":"Mara","type":"timeline_conflict","severity":"error","description":"Seen in two towns at once"}]})"),
              1500);
    // Finds the entry by either of its two texts, since the same action is called "Check
    // Continuity" at rest and "Checking..." while it runs. It is looked up again each time instead
    // of being kept.
    const auto entry = [&](const DocumentEditorView& screen) -> QAction* {
        for (QAction* a : screen.toolbar()->mirefellMenu()->entries()->actions())
            if (a->text() == QLatin1String("Check Continuity") || a->text() == QLatin1String("Checking..."))
                return a;
        return nullptr;
    };
    ASSERT_TRUE(entry(*h.screen));
    // The menu offers all five entries, also while the story-bible windows have nothing to show.
    QStringList offered;
    for (QAction* a : h.screen->toolbar()->mirefellMenu()->entries()->actions())
        if (!a->isSeparator())
            offered << a->text();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Character Profiles"), QStringLiteral("Story Timeline"),
                                    QStringLiteral("Relationship Graph"), QStringLiteral("Check Continuity"),
                                    QStringLiteral("Extract Entities")}))
        << offered.join(u'|').toStdString();
    entry(*h.screen)->trigger();
    ContinuityCheckerView* sheet = h.screen->storyChecks()->continuitySheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet must not block the window under it, or the author could not go on typing while the
    // provider works.
    EXPECT_FALSE(sheet->isModal());
    EXPECT_EQ(sheet->page(), ContinuityCheckerView::Page::loading);
    EXPECT_EQ(entry(*h.screen)->text(), QStringLiteral("Checking..."));
    EXPECT_FALSE(entry(*h.screen)->isEnabled());
    EXPECT_FALSE(other.screen->storyChecks()->continuitySheet());

    // The author types on while the provider thinks; asking again starts no second check.
    h.view()->setFocus();
    h.view()->moveCursor(QTextCursor::End);
    QTest::keyClicks(h.view(), QStringLiteral(" Onward."));
    h.screen->flushPendingEdits();
    EXPECT_TRUE(h.text().endsWith(QStringLiteral(" Onward.")));
    // A check is already running, so the call must leave the sheet as it is. The single request
    // counted at the server later confirms that nothing was sent a second time.
    h.screen->storyChecks()->startContinuityCheck();
    EXPECT_EQ(h.screen->storyChecks()->continuitySheet(), sheet);

    ASSERT_TRUE(pump([&] { return !sheet->isChecking(); }, 60000));
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(sheet->page(), ContinuityCheckerView::Page::issues);
    ASSERT_EQ(sheet->issues().size(), 2u); // the local eye colour, then the provider's
    EXPECT_EQ(sheet->issues()[0].conflictingValue, QStringLiteral("blue"));
    EXPECT_EQ(sheet->issues()[1].issueDescription, QStringLiteral("Seen in two towns at once"));
    // The provider's issue is the error and the local eye colour the warning, which gives two
    // issues in all.
    EXPECT_EQ(sheet->issueSummaryAccessibilityLabel(), QStringLiteral("2 issues found, 1 error, 1 warning"));
    EXPECT_EQ(entry(*h.screen)->text(), QStringLiteral("Check Continuity"));
    EXPECT_TRUE(sheet->recheckButton()->isVisible());

    // A row is one button to assistive technologies; it says whether it is open, and its press
    // opens the details with a short slide (at once with reduce motion).
    {
        AccessibilitySettings& accessibility = AccessibilitySettings::shared();
        const bool reduced = accessibility.reduceMotion();
        QWidget* issueRow = sheet->rowFor(sheet->issues()[1].id);
        ASSERT_TRUE(issueRow);
        auto* details = issueRow->findChild<QWidget*>(QStringLiteral("IssueDetails"));
        ASSERT_TRUE(details);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(issueRow);
        ASSERT_TRUE(spoken && spoken->actionInterface());
        EXPECT_EQ(spoken->role(), QAccessible::Button);
        // No children means that assistive technology reads the row as one control and does not
        // step through the labels inside it. Its state is therefore carried by the value,
        // "Collapsed" or "Expanded".
        EXPECT_EQ(spoken->childCount(), 0);
        EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("Opens issue details."));
        EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("Collapsed"));
        ASSERT_TRUE(spoken->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Each round opens the row and closes it again, so both begin from the collapsed state.
        for (const bool reduce : {false, true}) {
            SCOPED_TRACE(reduce ? "reduce motion" : "motion");
            accessibility.setReduceMotion(reduce);
            spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("Expanded"));
            EXPECT_TRUE(details->isVisible());
            // The slide works by limiting the maximum height. QWIDGETSIZE_MAX is Qt's value for no
            // limit, so with motion reduced it is there at once, and otherwise the height is still
            // below the full one right after the press.
            if (reduce)
                EXPECT_EQ(details->maximumHeight(), QWIDGETSIZE_MAX);
            else
                EXPECT_LT(details->maximumHeight(), details->sizeHint().height()) << "opens at full height at once";
            EXPECT_TRUE(pump([&] { return details->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
            spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("Collapsed"));
            EXPECT_TRUE(pump([&] { return details->isHidden(); }, 2000));
        }
        accessibility.setReduceMotion(reduced);
    }

    // A failing provider: the sheet says why in the provider layer's words; Try Again runs again.
    server.route(QStringLiteral("/v1/chat/completions"), test::ScriptedResponse::json("{}", 500));
    QTest::mouseClick(sheet->recheckButton(), Qt::LeftButton);
    ASSERT_TRUE(pump([&] { return !sheet->isChecking(); }, 60000));
    ASSERT_EQ(sheet->page(), ContinuityCheckerView::Page::error);
    EXPECT_TRUE(sheet->errorLabel()->text().startsWith(QStringLiteral("HTTP error 500"))) << sheet->errorLabel()->text().toStdString();
    // Replaces the failing answer for the same path before "Try Again" is pressed, as the request
    // goes out with the press.
    replyWith(QStringLiteral(R"({"issues":[]})"), 0);
    QTest::mouseClick(sheet->tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->page(), ContinuityCheckerView::Page::loading);
    ASSERT_TRUE(pump([&] { return !sheet->isChecking(); }, 60000));
    // The provider now has nothing to add, but the local comparison with the profile runs again
    // and still finds the eye colour. The server has by then seen three requests: the first check,
    // the failed one and the retry.
    EXPECT_EQ(sheet->issues().size(), 1u); // the local issue alone
    EXPECT_EQ(server.requests().size(), 3);

    // The proofing panel's row opens a fresh sheet on its start page; the check waits for the
    // author's "Run Continuity Check".
    sheet->close();
    h.screen->setShowingEditorPanel(true);
    EditorPanelView* panel = h.screen->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
    // The section may be folded or open already, and toggling an open one would hide the row, so
    // it is only toggled when it is not expanded.
    if (!panel->model()->isExpanded(EditorPanelModel::EditorSection::continuity))
        panel->model()->toggleSection(EditorPanelModel::EditorSection::continuity);
    QPushButton* row = nullptr;
    ASSERT_TRUE(pump([&] {
        return !panel->isRebuildPending() && (row = panel->body()->findChild<QPushButton*>(QStringLiteral("CheckContinuityRow")));
    }, 10000));
    // Counted just before the click. The number must still be the same when the fresh sheet stands
    // on its start page, which shows that opening it asks the provider nothing.
    const qsizetype asked = server.requests().size();
    QTest::mouseClick(row, Qt::LeftButton);
    ContinuityCheckerView* fresh = h.screen->storyChecks()->continuitySheet();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, sheet);
    EXPECT_FALSE(h.screen->storyChecks()->isCheckingContinuity());
    EXPECT_EQ(fresh->page(), ContinuityCheckerView::Page::start);
    EXPECT_EQ(server.requests().size(), asked);
    QTest::mouseClick(fresh->runButton(), Qt::LeftButton);
    EXPECT_TRUE(h.screen->storyChecks()->isCheckingContinuity());
    // Waits for the end of the check it started, so none is still under way when the Host and then
    // the fixture's server are destroyed.
    ASSERT_TRUE(pump([&] { return !h.screen->storyChecks()->isCheckingContinuity(); }, 60000));
}

// Asking for the sheet while a check runs presents it afresh, opened on the issue asked for; the
// running check is not cancelled and its result is still announced.
TEST_F(ContinuityScreens, AskingDuringACheckOpensAFreshSheetOnTheFocusedIssue)
{
    auto* book = context().insert(std::make_unique<Manuscript>());
    auto* stored = context().insert(std::make_unique<ContinuityIssue>(ContinuityIssueType::attributeConflict, IssueSeverity::error));
    stored->issueDescription = QStringLiteral("The chosen one");
    stored->manuscript.setRecord(book);
    // Keeps a copy of the id, which is all the command carries; the sheet then has to find the
    // issue in the store by itself.
    const QString focused = stored->id();
    // Only a screen that shows pages answers the command for the continuity sheet, so the default
    // continuous mode of the fixture would make the command do nothing.
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QStringLiteral("Mara walked to the gate. ") + QString(90, QLatin1Char('.')), *settings,
           commands, nullptr, QStringLiteral("Book"), storyInputs());
    replyWith(QStringLiteral(R"({"issues":[]})"), 1500);
    h.screen->storyChecks()->startContinuityCheck();
    // A guarded pointer, because the first sheet may be deleted when the second one takes its
    // place. Comparing through data() works in either case: null also differs from the new sheet.
    QPointer<ContinuityCheckerView> running = h.screen->storyChecks()->continuitySheet();
    ASSERT_TRUE(running && running->isChecking());
    // The log may already hold messages from earlier tests or steps. Starting the search at this
    // index lets only a later message count as the end of this check.
    const qsizetype announced = AppAccessibility::announcementLog().size();

    commands.post(CommandNames::showContinuityChecker, h.screen->editorScopeID(),
                  QVariantMap{{QStringLiteral("focusedIssueID"), focused}});
    ContinuityCheckerView* fresh = h.screen->storyChecks()->continuitySheet();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, running.data());
    EXPECT_TRUE(fresh->isVisible());
    // The new sheet shows a stored issue and does not take over the running check, although the
    // check itself goes on in the background.
    EXPECT_FALSE(fresh->isChecking());
    EXPECT_EQ(fresh->page(), ContinuityCheckerView::Page::issues);
    EXPECT_TRUE(fresh->focusedIssueBannerVisible());
    ASSERT_EQ(fresh->issues().size(), 1u);
    EXPECT_EQ(fresh->issues()[0].id, focused);

    const auto completed = [&] {
        const auto log = AppAccessibility::announcementLog();
        for (qsizetype i = announced; i < log.size(); ++i)
            if (log[i].message.startsWith(QStringLiteral("Continuity check complete.")))
                return true;
        return false;
    };
    ASSERT_TRUE(pump(completed, 60000));
    // One request means both that the first check was not started over and that opening the second
    // sheet sent nothing.
    EXPECT_EQ(server.requests().size(), 1);
    // The new sheet keeps what it was opened on.
    EXPECT_EQ(h.screen->storyChecks()->continuitySheet(), fresh);
    EXPECT_EQ(fresh->page(), ContinuityCheckerView::Page::issues);
    // The running check ended with no issues of its own. Were its result put into the new sheet,
    // the stored issue shown there would have been replaced by it.
    EXPECT_EQ(fresh->issues().size(), 1u);
}

TEST_F(ContinuityScreens, TheSheetOpensOnTheFocusedStoredIssue)
{
    auto* book = context().insert(std::make_unique<Manuscript>());
    const QDateTime base(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Stores an issue and gives back its id. The minutes set the time of the last update, so the
    // order of the list is fixed by the test and does not depend on how fast the rows are made.
    const auto issue = [&](const char* text, int minutes, IssueSeverity severity) {
        auto* i = context().insert(std::make_unique<ContinuityIssue>(ContinuityIssueType::attributeConflict, severity));
        i->issueDescription = QString::fromLatin1(text);
        i->entityName = QStringLiteral("Mara");
        i->manuscript.setRecord(book);
        i->updatedAt = base.addSecs(60 * minutes);
        return i->id();
    };
    issue("Oldest", 1, IssueSeverity::info);
    const QString focused = issue("The chosen one", 2, IssueSeverity::error);
    issue("Newest", 3, IssueSeverity::warning);
    // The sheet is asked of every screen that shows pages, whatever editor the command names.
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QStringLiteral("Mara walked."), *settings, commands, nullptr, QStringLiteral("Book"), storyInputs());

    // The first column is the scope the command names, and the rows show that it makes no
    // difference for a paged screen. What decides is the info: a known id lists the issues with
    // that one first and the others from newest to oldest, while a missing or unknown id opens the
    // start page.
    const struct {
        QVariant object;
        std::optional<QVariantMap> info;
        bool opens;
        QStringList listed;
    } cases[] = {
        {h.screen->editorScopeID(), QVariantMap{{QStringLiteral("focusedIssueID"), focused}}, true,
         {QStringLiteral("The chosen one"), QStringLiteral("Newest"), QStringLiteral("Oldest")}},
        {h.screen->editorScopeID(), QVariantMap{{QStringLiteral("focusedIssueID"), QStringLiteral("no-such-issue")}}, true, {}},
        {h.screen->editorScopeID(), std::nullopt, true, {}},
        {QVariant(), std::nullopt, true, {}},
        {QStringLiteral("main-document-editor-OTHER"), QVariantMap{{QStringLiteral("focusedIssueID"), focused}}, true,
         {QStringLiteral("The chosen one"), QStringLiteral("Newest"), QStringLiteral("Oldest")}},
    };
    for (const auto& c : cases) {
        // Removes the sheet of the round before, so each case creates its own and an open one is
        // not simply brought forward.
        if (h.screen->storyChecks()->continuitySheet())
            delete h.screen->storyChecks()->continuitySheet();
        commands.post(CommandNames::showContinuityChecker, c.object, c.info);
        ContinuityCheckerView* sheet = h.screen->storyChecks()->continuitySheet();
        ASSERT_EQ(bool(sheet), c.opens) << c.object.toString().toStdString();
        if (!sheet)
            continue;
        QStringList listed;
        for (const auto& i : sheet->issues())
            listed << i.issueDescription;
        EXPECT_EQ(listed, c.listed);
        EXPECT_FALSE(sheet->isChecking()); // opening runs nothing
        // With nothing to focus, the sheet waits on its start page without a banner and with the
        // run button ready. The checks after this block need a row and would fail here, hence the
        // continue.
        if (c.listed.isEmpty()) {
            EXPECT_EQ(sheet->page(), ContinuityCheckerView::Page::start);
            EXPECT_FALSE(sheet->focusedIssueBannerVisible());
            EXPECT_TRUE(sheet->runButton()->isEnabled());
            continue;
        }
        EXPECT_EQ(sheet->page(), ContinuityCheckerView::Page::issues);
        EXPECT_TRUE(sheet->banner()->isVisible());
        QWidget* row = sheet->rowFor(focused);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->property("expanded").toBool());
        EXPECT_TRUE(row->accessibleName().endsWith(QStringLiteral("Focused issue from Insights")));
        // The second issue stays closed, so opening on an issue expands that one row and not the
        // whole list.
        EXPECT_FALSE(sheet->rowFor(sheet->issues()[1].id)->property("expanded").toBool());
        ASSERT_TRUE(pump([&] { return sheet->focusWidget() == row; }, 5000)); // the keyboard starts on it
        // The marked row shows its own accent border, not a focus ring the author did not ask for;
        // the ring comes when the author moves the keyboard onto a row.
        EXPECT_FALSE(row->property("showsFocusRing").toBool());
        QApplication::setActiveWindow(sheet);
        // Some test platforms do not make the window active when asked. The check of the focus
        // ring is then left out, because keys sent without an active window say nothing about it.
        if (QApplication::activeWindow() == sheet) {
            QTest::keyClick(row, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            if (row->hasFocus())
                EXPECT_TRUE(row->property("showsFocusRing").toBool());
        }
        // Sets the focus directly, whatever the Tab keys did before, so that Space reaches this
        // row and folds it up.
        row->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(row, Qt::Key_Space);
        EXPECT_FALSE(row->property("expanded").toBool());
        EXPECT_EQ(sheet->issueSummaryAccessibilityLabel(),
                  QStringLiteral("3 issues found, 1 error, 1 warning, 1 informational"));
    }

    // The continuous editor's screen does not answer, even when named.
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    ASSERT_FALSE(h.screen->isPaginated());
    // The last sheet is removed first. Without this, the check below would find the old sheet and
    // not tell whether the command had opened one.
    delete h.screen->storyChecks()->continuitySheet();
    commands.post(CommandNames::showContinuityChecker, h.screen->editorScopeID(),
                  QVariantMap{{QStringLiteral("focusedIssueID"), focused}});
    EXPECT_FALSE(h.screen->storyChecks()->continuitySheet());
}

// Not part of the suite: pictures of the find bar with its options and of the continuity sheet
// while it checks, in both appearances, for looking at (run with --gtest_also_run_disabled_tests
// on a real display; MIREFELL_SHOT_DIR names the folder).
TEST_F(ContinuityScreens, DISABLED_ShotsOfTheFindBarAndTheCheckingSheet)
{
    const QString folder = qEnvironmentVariable("MIREFELL_SHOT_DIR", QDir::tempPath() + QStringLiteral("/editor-shots"));
    QDir().mkpath(folder);
    test::useStandardLook();
    // The answer takes 3 seconds, so the sheet and the menu are still in their checking state when
    // their pictures are taken.
    replyWith(QStringLiteral(R"({"issues":[]})"), 3000);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        const QString name = scheme == ColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
        Host h(QStringLiteral("A"), QStringLiteral("Mara's blue eyes narrowed at the gate. The cat sat. The Cat ran. A category.\n")
                   .repeated(12), *settings, commands, nullptr, QStringLiteral("The Salt Road"), storyInputs());
        h.screen->resize(1100, 720);
        QApplication::setActiveWindow(h.screen.get());
        h.view()->setFocus();
        QTest::keyClick(h.view(), Qt::Key_F, Qt::ControlModifier);
        FindReplaceBar* bar = h.screen->findBar();
        QTest::keyClicks(bar->findField(), QStringLiteral("cat"));
        // The result is not checked: this only waits for the matches to be shown. The short wait
        // after it lets moving parts come to rest before the picture.
        pump([&] { return bar->matchCount() > 0; }, 5000);
        QTest::qWait(300);
        QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
        QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
        QTest::qWait(100);
        h.screen->grab().save(folder + QStringLiteral("/find-only-") + name + QStringLiteral(".png"));
        bar->grab().save(folder + QStringLiteral("/find-only-close-") + name + QStringLiteral(".png"));
        QTest::keyClick(bar->findField(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        QTest::mouseClick(bar->matchCaseButton(), Qt::LeftButton);
        pump([&] { return bar->matchCount() > 0; }, 5000);
        QTest::qWait(300);
        h.screen->grab().save(folder + QStringLiteral("/find-bar-") + name + QStringLiteral(".png"));
        bar->grab().save(folder + QStringLiteral("/find-bar-close-") + name + QStringLiteral(".png"));
        h.screen->storyChecks()->startContinuityCheck();
        ContinuityCheckerView* sheet = h.screen->storyChecks()->continuitySheet();
        QTest::qWait(400);
        sheet->grab().save(folder + QStringLiteral("/continuity-checking-") + name + QStringLiteral(".png"));
        // grab() renders one widget on its own, while the import tool of ImageMagick takes the
        // screen as it is displayed, with all windows over each other. It needs a real X display.
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                    folder + QStringLiteral("/screen-") + name + QStringLiteral(".png")});
        QMenu* menu = h.screen->toolbar()->mirefellMenu()->entries();
        // Set up before the menu is opened, because showMenu may return only once the menu has
        // closed; the timer fires while it is open, takes the picture and closes it.
        QTimer::singleShot(400, menu, [&] {
            menu->grab().save(folder + QStringLiteral("/mirefell-menu-checking-") + name + QStringLiteral(".png"));
            menu->close();
        });
        h.screen->toolbar()->mirefellMenu()->showMenu();
        // Lets the delayed answer arrive before the Host goes at the end of the round and the next
        // appearance begins.
        pump([&] { return !sheet->isChecking(); }, 30000);
    }
}

TEST_F(Screens, FocusModeVeilsTheEditorAndHidesTheBarsAndPanel)
{
    Host h(QStringLiteral("A"), QStringLiteral("Quiet words."), *settings, commands);
    // The panel is switched on before focus mode, so the test can see it hidden by the mode and
    // brought back afterwards without being asked for again.
    h.screen->setShowingEditorPanel(true);
    EXPECT_FALSE(h.screen->findChild<QWidget*>(QStringLiteral("FocusModeVeil"))->isVisible());
    h.screen->setFocusMode(true);
    EXPECT_TRUE(h.screen->findChild<QWidget*>(QStringLiteral("FocusModeVeil"))->isVisible());
    EXPECT_FALSE(h.screen->toolbar()->formattingBar()->isVisible());
    EXPECT_FALSE(h.screen->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"))->isVisible());
    // The veil lies over the text, so it has to let the mouse through. The click and the typing
    // below reach the editor only because of this attribute.
    EXPECT_TRUE(h.screen->findChild<QWidget*>(QStringLiteral("FocusModeVeil"))->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(h.screen->findChild<QWidget*>(QStringLiteral("FocusModeVeil"))->size(), h.screen->editor()->parentWidget()->size());
    // Typing goes through the veil to the editor.
    QTest::mouseClick(h.view()->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    h.view()->moveCursor(QTextCursor::End);
    QTest::keyClicks(h.view(), QStringLiteral(" More"));
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.text(), QStringLiteral("Quiet words. More"));

    // The veil's bands grow with the height only within limits: from 200 to 2000, ten times the
    // height, the band goes from 4 to 12 and the fade from 14 to 45. The row for 800 lies between
    // them.
    const struct { double height, band, fade; } sizes[] = {{2000, 12, 45}, {200, 4, 14}, {800, 10, 32}};
    for (const auto& c : sizes) {
        EXPECT_DOUBLE_EQ(FocusModeVeil::bandHeight(c.height), c.band) << c.height;
        EXPECT_DOUBLE_EQ(FocusModeVeil::fadeHeight(c.height), c.fade) << c.height;
    }
    h.screen->setFocusMode(false);
    EXPECT_FALSE(h.screen->findChild<QWidget*>(QStringLiteral("FocusModeVeil"))->isVisible());
    EXPECT_TRUE(h.screen->toolbar()->formattingBar()->isVisible());
    EXPECT_TRUE(h.screen->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"))->isVisible());
}

// An empty id stands for no document. The screen then shows its empty state in place of the
// editor, and its two buttons only post commands, so the test listens for their names instead of
// waiting for a document.
TEST_F(Screens, WithNoDocumentTheScreenOffersToCreateOrOpenOne)
{
    Host h(QString(), QString(), *settings, commands);
    ASSERT_TRUE(h.screen->findChild<QWidget*>(QStringLiteral("EditorEmptyState"))->isVisible());
    EXPECT_FALSE(h.screen->editor()->isVisible());
    std::vector<QString> posted;
    // Observed with the screen as the owner object. The lambda writes to the local `posted`, which
    // is why both clicks are made and checked in this body.
    for (const QString& name : {QStringLiteral("newDocument"), QStringLiteral("openCommandPalette")})
        commands.observe(name, h.screen.get(), [&](const CommandNotification& n) { posted.push_back(n.name); });
    auto* create = h.screen->findChild<QWidget*>(QStringLiteral("EditorEmptyState"))->findChild<StyledButton*>(QStringLiteral("NewDocumentButton"));
    auto* open = h.screen->findChild<QWidget*>(QStringLiteral("EditorEmptyState"))->findChild<StyledButton*>(QStringLiteral("OpenDocumentButton"));
    ASSERT_TRUE(create && open);
    QTest::mouseClick(create, Qt::LeftButton);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(posted, (std::vector<QString>{QStringLiteral("newDocument"), QStringLiteral("openCommandPalette")}));

    // The text has to be in place before setDocument, which reads it from the document and swaps
    // the empty state for the editor.
    h.content = AttributedString(QStringLiteral("Now there is a page."));
    h.screen->setDocument(QStringLiteral("C"), QStringLiteral("Page"), QStringLiteral("main-document-editor-C"));
    EXPECT_FALSE(h.screen->findChild<QWidget*>(QStringLiteral("EditorEmptyState"))->isVisible());
    EXPECT_TRUE(h.screen->editor()->isVisible());
}

TEST_F(Screens, InitialNavigationChecksTheRangeAndTheCitedPassage)
{
    // The text is 36 characters long. "Old road. " takes 10, so the cited sentence is {10, 21},
    // and "End." stands at {32, 4} and ends exactly at 36.
    const QString text = QStringLiteral("Old road. The lantern went out. End.");
    Host h(QStringLiteral("8A9F5E2C-1B3D-4E6F-A7B8-C9D0E1F2A3B4"), text, *settings, commands);
    pump([&] { return h.screen->windowHandle() && h.screen->windowHandle()->isExposed(); }); // the screen has appeared
    // Counts how often the screen says it has taken a request. That happens for refused ones as
    // well, so the count alone does not tell success; the pending range, the token and the
    // selection do.
    int consumed = 0;
    const auto consume = [&] { ++consumed; };

    // One past the end is refused (but taken); the very end is accepted.
    h.screen->setInitialNavigation(TextRange{int(text.size()) - 3, 4}, std::nullopt, {}, consume);
    EXPECT_EQ(consumed, 1);
    // The range {33, 4} would end at 37, one past the text. It is refused as a whole and not
    // shortened, so nothing is left waiting to be selected.
    EXPECT_FALSE(h.screen->navigation()->pendingInitialNavigationRange());
    h.screen->setInitialNavigation(TextRange{int(text.size()) - 4, 4}, std::nullopt, {}, consume);
    EXPECT_EQ(consumed, 2);
    ASSERT_TRUE(pump([&] { return h.screen->editor()->selectedRange() == TextRange{int(text.size()) - 4, 4}; }, 1000));

    // A citation is checked against the stored document's id and modification time, so from here
    // on the snapshot must come from a fixed document and not from one made at each call.
    h.document = WritingDocument(h.content, h.title);
    h.document->id = QUuid(QStringLiteral("{8A9F5E2C-1B3D-4E6F-A7B8-C9D0E1F2A3B4}"));
    SeriesPassageCitation citation;
    citation.documentID = QStringLiteral("8A9F5E2C-1B3D-4E6F-A7B8-C9D0E1F2A3B4");
    // The citation was made at the document's present state. Taking 60 seconds off it below stands
    // for a document saved again after the citation was made.
    citation.revision = h.document->lastModified;
    citation.location = 10;
    citation.length = 21;
    citation.passageDigest =
        QString::fromLatin1(QCryptographicHash::hash(text.mid(10, 21).toUtf8(), QCryptographicHash::Sha256).toHex());
    // The host no longer allows the jump: taken, nothing selected.
    const int token = h.screen->navigation()->initialNavigationToken();
    h.screen->setInitialNavigation(TextRange{10, 21}, citation, [] { return false; }, consume);
    EXPECT_EQ(consumed, 3);
    // The token is raised when a jump really starts, so the same number shows that the refusal
    // came before any selection was tried.
    EXPECT_EQ(h.screen->navigation()->initialNavigationToken(), token);
    // Saved since the citation was made, or another passage: refused although taken.
    SeriesPassageCitation older = citation;
    older.revision = citation.revision.addSecs(-60);
    SeriesPassageCitation changed = citation;
    // A digest of the right length that does not fit the passage: the range and the revision are
    // still correct, so only the comparison of the text can refuse it.
    changed.passageDigest = QString(64, QLatin1Char('0'));
    for (const SeriesPassageCitation& refused : {older, changed})
        h.screen->setInitialNavigation(TextRange{10, 21}, refused, [] { return true; }, consume);
    EXPECT_EQ(consumed, 5);
    EXPECT_EQ(h.screen->navigation()->initialNavigationToken(), token);
    EXPECT_NE(h.screen->editor()->selectedRange(), (TextRange{10, 21}));

    // The matching passage opens; editing it stops the retries from selecting it again.
    h.screen->setInitialNavigation(TextRange{10, 21}, citation, [] { return true; }, consume);
    EXPECT_EQ(h.screen->navigation()->initialNavigationToken(), token + 1);
    ASSERT_TRUE(pump([&] { return h.screen->editor()->selectedRange() == TextRange{10, 21}; }, 1000));
    // "lantern" becomes "candle" inside the cited range, so the digest of {10, 21} no longer fits.
    // The retries check the passage again before selecting, and they must now leave the caret
    // alone.
    h.content = AttributedString(QStringLiteral("Old road. The candle went out. End."));
    h.screen->reloadContent();
    h.screen->editor()->setSelectedRange({0, 0});
    // Nothing to wait for: the check is that the first retry (0.9 s) no longer selects the passage.
    QTest::qWait(1000); // past the 0.9 s retry
    EXPECT_EQ(h.screen->editor()->selectedRange(), (TextRange{0, 0}));
    // The request stays pending although the retry did nothing; it is dropped only when the last
    // retry time has passed. Code that reads the pending range must not take it as a sign that a
    // selection is coming.
    EXPECT_TRUE(h.screen->navigation()->pendingInitialNavigationRange());
    ASSERT_TRUE(pump([&] { return !h.screen->navigation()->pendingInitialNavigationRange(); }, 5000)); // cleared at 4.2 s
}

// The filled parts are joined with " / " and "{page}" is shown as PAGE. The title steps in only
// when all three parts are empty, and with no title either the text is "No Header". A single space
// counts as filled: " ", " / " and "PAGE" give two spaces before the slash.
TEST(ManuscriptStatusBar, HeaderPreview)
{
    const struct {
        const char *left, *center, *right, *title, *expected;
    } cases[] = {
        {"", "", "Vance / The Salt Road / {page}", "T", "Vance / The Salt Road / PAGE"},
        {"Vance", "", "{page}", "T", "Vance / PAGE"},
        {"", "", "", "The Salt Road", "The Salt Road"},
        {"", "", "", "", "No Header"},
        {" ", "", "{page}", "T", "  / PAGE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ManuscriptStatusBar::headerPreview(QString::fromUtf8(c.left), QString::fromUtf8(c.center),
                                                     QString::fromUtf8(c.right), QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.expected));
}

// Texts and symbols in the secondary colour; a long preview is cut at its end.
TEST(ManuscriptStatusBar, ShowsItsTextsQuietlyAndCutsALongPreview)
{
    ManuscriptStatusBar bar;
    bar.setPageCount(12);
    bar.setHeader(QStringLiteral("Vance"), QStringLiteral("The Long and Winding Salt Road Home Across the Marsh"),
                  QStringLiteral("{page}"), QString());
    // Too narrow for the long title, so the preview has to be cut, while the height is the bar's
    // own.
    bar.resize(260, bar.sizeHint().height());
    bar.show();
    QApplication::processEvents();
    const QColor secondary = AppTheme::Colors::textSecondary.resolve(&bar);
    const QList<ThemeLabel*> texts = bar.findChildren<ThemeLabel*>();
    ASSERT_EQ(texts.size(), 2);
    for (ThemeLabel* text : texts)
        EXPECT_EQ(text->color().resolve(text), secondary) << text->text().toStdString();
    const auto preview = std::find_if(texts.begin(), texts.end(), [&](ThemeLabel* l) { return l->text() == bar.previewText(); });
    // The label is found by its full text, which it keeps although it shows a shortened one. The
    // two checks after this look at the shown text: it ends in an ellipsis and still begins with
    // the first part of the header.
    ASSERT_NE(preview, texts.end());
    EXPECT_TRUE((*preview)->shownText().endsWith(QChar(0x2026))) << (*preview)->shownText().toStdString();
    EXPECT_TRUE((*preview)->shownText().startsWith(QStringLiteral("Vance")));
    int symbols = 0;
    for (QLabel* label : bar.findChildren<QLabel*>()) {
        const QImage image = label->pixmap().toImage();
        // Labels without a picture are the texts, already checked above; only those with a pixmap
        // are symbols.
        if (image.isNull())
            continue;
        ++symbols;
        // Looks for the most opaque pixel. Pixels at the edge of a symbol are blended by smoothing
        // and have weaker colours, so the strongest one comes closest to the colour it was drawn
        // in; 8 steps per channel are allowed for rounding.
        QColor ink(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > ink.alpha())
                    ink = image.pixelColor(x, y);
        ASSERT_GT(ink.alpha(), 128);
        EXPECT_NEAR(ink.red(), secondary.red(), 8);
        EXPECT_NEAR(ink.green(), secondary.green(), 8);
        EXPECT_NEAR(ink.blue(), secondary.blue(), 8);
    }
    EXPECT_EQ(symbols, 2);

    // Each symbol sits 4 points from its text; the page count and the header preview are 12 apart.
    const auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(&bar, QPoint(0, 0)), w->size()); };
    std::vector<QRect> marks;
    for (QLabel* label : bar.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            marks.push_back(rectIn(label));
    // findChildren gives the order of creation, which need not be that on screen. Sorted by x, the
    // first symbol belongs to the page count and the second to the preview.
    std::sort(marks.begin(), marks.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    ASSERT_EQ(marks.size(), 2u);
    const QRect pageCount = rectIn(*std::find_if(texts.begin(), texts.end(), [&](ThemeLabel* l) { return l != *preview; }));
    // right() is the last column inside the rectangle, hence the extra 1: a symbol that ends at
    // column 15 with a text from column 20 has columns 16 to 19 between them, which is 4.
    EXPECT_EQ(pageCount.left() - marks[0].right() - 1, 4);
    EXPECT_EQ(rectIn(*preview).left() - marks[1].right() - 1, 4);
}

TEST(EditorFormattingBar, PostsToItsScopeWithThePayloadsEditorsRead)
{
    CommandCenter commands;
    std::vector<CommandNotification> seen;
    // The commands are observed by their written names, so a changed name or payload key fails
    // here even if the bar and its constant were changed together.
    for (const QString& name : {QStringLiteral("formatFontSize"), QStringLiteral("insertFrontBackMatterSection"),
                               QStringLiteral("formatHeading")})
        commands.observe(name, &commands, [&](const CommandNotification& n) { seen.push_back(n); });
    EditorFormattingBar bar(QStringLiteral("document-window-editor-B"), nullptr, &commands);
    bar.postFontSize(22);
    bar.postFrontBackMatter(FrontBackMatterKind::aboutTheAuthor);
    bar.postFormattingAction(FormattingAction::applyHeading);
    ASSERT_EQ(seen.size(), 3u);
    // Each command carries the scope the bar was built with, which is what lets a screen tell its
    // own bar's commands from those of another.
    EXPECT_EQ(seen[0].object.toString(), QStringLiteral("document-window-editor-B"));
    EXPECT_EQ(seen[0].value(QStringLiteral("fontSize")).toDouble(), 22.0);
    EXPECT_EQ(seen[1].value(QStringLiteral("kind")).toString(), QStringLiteral("aboutTheAuthor"));
    // A plain action has no payload at all; the optional is empty, not an empty map, and a
    // receiver has to allow for that.
    EXPECT_FALSE(seen[2].userInfo);
    EXPECT_EQ(FormattingActions::fromRaw(QStringLiteral("alignJustify")), FormattingAction::alignJustify);
    // The raw names are those of the actions, such as "alignJustify". The spelling "formatBold"
    // and the empty string give no action, so a stored or unknown name has to be checked before
    // use.
    EXPECT_FALSE(FormattingActions::fromRaw(QStringLiteral("formatBold")));
    EXPECT_FALSE(FormattingActions::fromRaw(QString()));
}

// Folded into "Format", the three menus keep their help texts, shown when the pointer rests on
// them in the folded menu; "Format" itself has none.
TEST(EditorFormattingBar, TheFoldedMenusKeepTheirHelpTexts)
{
    CommandCenter commands;
    EditorFormattingBar bar(QStringLiteral("main-document-editor"), nullptr, &commands);
    QToolButton* format = nullptr;
    // The menu button is found by its accessible name, since its tooltip is empty by design and
    // could not identify it.
    for (QToolButton* b : bar.findChildren<QToolButton*>())
        if (b->accessibleName() == QLatin1String("Format"))
            format = b;
    ASSERT_TRUE(format && format->menu());
    EXPECT_TRUE(format->toolTip().isEmpty()) << format->toolTip().toStdString();
    QMenu* folded = format->menu();
    QStringList titles, help;
    for (QAction* a : folded->actions()) {
        titles << a->text();
        help << a->toolTip();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Paragraph"), QStringLiteral("Insert"), QStringLiteral("Font Size")}));
    EXPECT_EQ(help, (QStringList{QStringLiteral("Paragraph formatting"), QStringLiteral("Insert into manuscript"),
                                 QStringLiteral("Font size for selected text")}));
    folded->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(folded));
    const QPoint over = folded->actionGeometry(folded->actions().at(1)).center();
    // The help event is sent directly to the menu. A real hover would depend on the pointer's
    // place on the screen and on the system's delay before a tooltip shows.
    QHelpEvent hover(QEvent::ToolTip, over, folded->mapToGlobal(over));
    QApplication::sendEvent(folded, &hover);
    EXPECT_TRUE(pump([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Insert into manuscript"));
    // The tooltip is one for the whole application, so it is taken down before the next test can
    // look at it.
    QToolTip::hideText();
    folded->close();
}

// The row is borderless: a menu button the pointer went through to its menu shows no bezel once
// the author has chosen an item and the pointer is elsewhere.
TEST(EditorFormattingBar, AChoiceLeavesNoBezelOnItsMenuButton)
{
    CommandCenter commands;
    int inserted = 0;
    commands.observe(CommandNames::insertFrontBackMatterSection, &commands, [&](const CommandNotification&) { ++inserted; });
    EditorFormattingBar bar(QStringLiteral("main-document-editor"), nullptr, &commands);
    bar.resize(900, bar.sizeHint().height());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QToolButton* insert = nullptr;
    for (QToolButton* b : bar.findChildren<QToolButton*>())
        if (b->accessibleName() == QLatin1String("Insert"))
            insert = b;
    ASSERT_TRUE(insert);
    // Taken before the pointer has been near the button, as the picture of the button at rest. The
    // last check compares every pixel with it, so any leftover highlight is found.
    const QImage plain = insert->grab().toImage();
    QTest::mouseMove(insert);
    ASSERT_TRUE(pump([&] { return insert->underMouse(); }, 2000));
    QMenu* menu = insert->menu();
    // As under X11: while the menu is open the pointer's moves go to the menu, and the button
    // hears of no leave.
    QObject::connect(menu, &QMenu::aboutToHide, insert, [&] { insert->setAttribute(Qt::WA_UnderMouse, true); });
    // Started before the click, because the click does not return while the menu is open. The
    // timer fires inside the menu's own event loop and makes the choice there.
    QTimer::singleShot(200, menu, [&] {
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Epigraph")) {
                // The pointer is really moved to the item, away from the button. The click then
                // goes to the same point in the menu's own coordinates.
                QCursor::setPos(menu->mapToGlobal(menu->actionGeometry(a).center()));
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            }
    });
    QTest::mouseClick(insert, Qt::LeftButton); // opens the menu; returns once it has closed
    ASSERT_TRUE(pump([&] { return inserted == 1 && !menu->isVisible(); }, 3000));
    EXPECT_TRUE(pump([&] { return insert->grab().toImage() == plain; }, 2000)) << "a bezel stays on the button";
}

// The formatting controls are a bar of their own between the tool row and the page bar, padded
// 12 points at the sides and 4 above and below, with a divider along its foot; narrow, its menus
// fold into "Format". At no width is a control of either row cut off.
TEST_F(Screens, TheFormattingBarIsARowOfItsOwnThatFoldsWhenNarrow)
{
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QStringLiteral("It was a dark night."), *settings, commands);
    QWidget* strip = h.screen->toolbar()->strip();
    EditorFormattingBar* bar = h.screen->toolbar()->formattingBar();
    ASSERT_FALSE(strip->isAncestorOf(bar));
    // The padding is read from the layout, so it holds whatever font or style decides the size of
    // the buttons inside.
    EXPECT_EQ(bar->layout()->contentsMargins().left(), 12);
    EXPECT_EQ(bar->layout()->contentsMargins().right(), 12);
    EXPECT_EQ(bar->layout()->contentsMargins().top(), 4);
    const auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(h.screen.get(), QPoint(0, 0)), w->size()); };
    const struct {
        int width;
        bool folded;
    } cases[] = {{1800, false}, {480, true}};
    for (const auto& c : cases) {
        h.screen->resize(c.width, 700);
        // Folding depends on the new width and in turn changes the layout, so a second round of
        // events is given before any place is compared.
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(bar->isVisible()) << c.width;
        EXPECT_EQ(bar->isCompact(), c.folded) << c.width;
        // Rows that touch without overlapping: bottom() is the last line inside the upper row, so
        // the next row has to start at that plus 1. The page bar is checked against this bar in
        // the same way.
        EXPECT_EQ(rectIn(bar).top(), rectIn(strip).bottom() + 1) << c.width;
        EXPECT_EQ(rectIn(h.screen->toolbar()->pageWorkflowBar()).top(), rectIn(bar).bottom() + 1) << c.width;
        for (QWidget* row : {strip, static_cast<QWidget*>(bar)}) {
            for (QToolButton* b : row->findChildren<QToolButton*>()) {
                // Controls that are folded away stay in the widget tree but are hidden, and their
                // old rectangles mean nothing.
                if (!b->isVisible())
                    continue;
                const QRect r(b->mapTo(row, QPoint(0, 0)), b->size());
                EXPECT_TRUE(row->rect().contains(r)) << c.width << ' ' << b->accessibleName().toStdString();
            }
        }
    }
    // Its divider runs along its foot, over the bar's own background.
    const QImage shot = bar->grab().toImage();
    // Looks 3 pixels from the right edge, inside the padding of 12 where no control is drawn. The
    // last line of the picture must differ from the middle one, and that difference is the
    // divider.
    EXPECT_NE(shot.pixelColor(shot.width() - 3, shot.height() - 1), shot.pixelColor(shot.width() - 3, shot.height() / 2));
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() / 2), bar->palette().window().color());
}

// The page actions have a bar of their own between the tool row and the pages: "Page Layout",
// then "Page Setup" and "Apply Standard Manuscript Format" spelled out as pills wherever they fit
// (a common window of 1280 holds them), as symbols with the same tooltips when narrow.
TEST_F(Screens, ThePageWorkflowBarStandsBelowTheToolRowAndSpellsItsActionsOutWhereTheyFit)
{
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QStringLiteral("It was a dark night."), *settings, commands);
    QWidget* strip = h.screen->toolbar()->strip();
    QWidget* bar = h.screen->toolbar()->pageWorkflowBar();
    ASSERT_FALSE(strip->isAncestorOf(bar));
    const auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(h.screen.get(), QPoint(0, 0)), w->size()); };
    QToolButton* setup = nullptr;
    for (auto* b : bar->findChildren<QToolButton*>()) {
        if (b->accessibleName() == QStringLiteral("Page Setup"))
            setup = b;
    }
    auto* manuscript = bar->findChild<QToolButton*>(QStringLiteral("SubmissionLayoutButton"));
    ASSERT_TRUE(setup && manuscript);
    const QString manuscriptHelp = QStringLiteral("Applies standard manuscript formatting, adds the first-page title sheet, "
                                                  "running header, page numbers, and chapter page breaks for editor submission.");
    // 1280 and 900 have room for the full labels, 420 has not. The same buttons are checked at all
    // widths, so their names and tooltips must survive the change to symbols.
    const struct {
        int width;
        bool spelledOut;
    } cases[] = {{1280, true}, {900, true}, {420, false}};
    for (const auto& c : cases) {
        h.screen->resize(c.width, 700);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(bar->isVisible()) << c.width;
        const QRect barRect = rectIn(bar);
        EXPECT_EQ(barRect.top(), rectIn(h.screen->toolbar()->formattingBar()).bottom() + 1) << c.width;
        EXPECT_LE(barRect.bottom(), rectIn(h.screen->editor()).top()) << c.width;
        EXPECT_EQ(barRect.width(), h.screen->editor()->width()) << c.width;
        // 8 above and below the pills, 16 at either end.
        EXPECT_EQ(barRect.height(), manuscript->height() + 16) << c.width;
        // The button's rectangle is in the screen's coordinates and the width is the bar's own, so
        // the bar's left edge is added back. What remains is the free space behind the last pill.
        EXPECT_EQ(bar->width() - rectIn(manuscript).right() - 1 + barRect.left(), 16) << c.width;
        for (QToolButton* b : {setup, manuscript}) {
            const QString label = b == setup ? QStringLiteral("Page Setup") : QStringLiteral("Apply Standard Manuscript Format");
            EXPECT_EQ(b->accessibleName(), label);
            EXPECT_EQ(b->toolTip(), b == setup ? label : manuscriptHelp);
            // A button wider than its label's text must be showing that text, and a narrower one
            // can only hold the symbol. This avoids reading the button's style, which need not be
            // the same as what it draws.
            EXPECT_EQ(b->width() > b->fontMetrics().horizontalAdvance(label), c.spelledOut) << c.width << ' ' << label.toStdString();
            EXPECT_TRUE(bar->rect().contains(QRect(b->mapTo(bar, QPoint(0, 0)), b->size()))) << c.width;
            EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus);
        }
        auto* caption = bar->findChild<QLabel*>(QStringLiteral("PageLayoutCaption"));
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), QStringLiteral("Page Layout"));
        EXPECT_TRUE(caption->isVisible()) << c.width;
    }
    // Tab goes along the tool row, then to the pills.
    const auto nextTabStop = [](QWidget* from) {
        // Follows Qt's focus chain and skips what Tab would skip: widgets that do not take it, are
        // hidden or are disabled. The chain is a ring, so the loop ends at the starting widget if
        // nothing else qualifies.
        QWidget* w = from->nextInFocusChain();
        while (w != from && (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled()))
            w = w->nextInFocusChain();
        return w;
    };
    EXPECT_EQ(nextTabStop(h.screen->toolbar()->writingToolsButton()), setup);
    EXPECT_EQ(nextTabStop(setup), manuscript);
    // Drawn on the secondary background, the pills on the accent's tint.
    const QImage shot = bar->grab().toImage();
    const QColor secondary = AppTheme::Colors::backgroundSecondary.resolve(bar);
    EXPECT_EQ(QColor(shot.pixel(4, 4)).rgb(), secondary.rgb());
    // The picture has as many pixels per point as the screen, so the point is scaled before the
    // pixel is read; on a display with two pixels per point the place would otherwise be wrong.
    const QPoint pillInside = manuscript->mapTo(bar, QPoint(3, manuscript->height() / 2)) * shot.devicePixelRatio();
    EXPECT_NE(QColor(shot.pixel(pillInside)).rgb(), secondary.rgb());
    // The bar goes in focus mode and with the continuous editor, and nothing else offers it.
    h.screen->setFocusMode(true);
    EXPECT_FALSE(bar->isVisible());
    h.screen->setFocusMode(false);
    EXPECT_TRUE(bar->isVisible());
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // Searches all visible buttons of the screen, so the action cannot remain reachable from
    // another bar while the continuous editor is shown.
    for (auto* b : h.screen->findChildren<QAbstractButton*>()) {
        if (b->isVisible()) {
            EXPECT_NE(b->accessibleName(), QStringLiteral("Apply Standard Manuscript Format"));
        }
    }
}

// The question before the manuscript layout is a popup just under its button, on the screen and
// taking the keys: Escape leaves the text alone, Return applies, and either way the keys go back
// to the text. One Undo takes the whole layout back.
TEST_F(Screens, TheManuscriptFormatQuestionOpensUnderItsButtonAndOneUndoTakesTheFormatBack)
{
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    const QString original = QStringLiteral("Chapter 1\nIt was a dark night.\nChapter 2\nThe storm came.");
    Host h(QStringLiteral("A"), original, *settings, commands);
    // Puts the window in the corner of the screen with a modest size, which leaves room for the
    // popup below its button; at the lower edge it could not be placed there.
    h.screen->move(0, 0);
    h.screen->resize(760, 560);
    QApplication::setActiveWindow(h.screen.get()); // the keys go back to this window's text
    QApplication::processEvents();
    auto* button = h.screen->toolbar()->pageWorkflowBar()->findChild<QToolButton*>(QStringLiteral("SubmissionLayoutButton"));
    ASSERT_TRUE(button);
    const auto open = [&]() -> QDialog* {
        // The button gets the focus as if by Tab, and Return opens the popup. The keys must later
        // go back to the text and not to this button, which makes the focus checks below
        // meaningful.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        QDialog* popover = nullptr;
        // The popup is searched by name on each opening, because the one before was deleted when
        // it closed. Null comes back if none was shown in time, and the callers assert on that.
        pump([&] {
            popover = h.screen->findChild<QDialog*>(QStringLiteral("SubmissionFormatInfo"));
            return popover && popover->isVisible();
        }, 2000);
        return popover;
    };
    QDialog* popover = open();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->windowFlags() & Qt::Popup, Qt::Popup);
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect placed = popover->frameGeometry();
    EXPECT_GE(placed.top(), anchor.bottom());
    EXPECT_LE(placed.top(), anchor.bottom() + 8);
    // The popup lines up with the button at their right edges, since the button stands at the
    // right end of its bar and a popup starting at its left could run off the screen.
    EXPECT_EQ(placed.right(), anchor.right());
    EXPECT_LE(placed.width(), 320);
    EXPECT_TRUE(button->screen()->availableGeometry().contains(placed));
    QStringList texts;
    for (auto* label : popover->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Review Changes"),
                                  QStringLiteral("Apply standard manuscript formatting to this document?"),
                                  QStringLiteral("Setting 12-point Times New Roman"),
                                  QStringLiteral("Applying double spacing and paragraph indents"),
                                  QStringLiteral("Adding page numbers and the running header"),
                                  QStringLiteral("Creating a first page with contact info, word count, title, and byline"),
                                  QStringLiteral("Formatting chapter breaks for manuscript pages")}));
    QTest::keyClick(popover, Qt::Key_Escape);
    // Waits until the popup is gone as an object and not just hidden, so the next opening cannot
    // find this one by its name.
    ASSERT_TRUE(pump([&] { return !h.screen->findChild<QDialog*>(QStringLiteral("SubmissionFormatInfo")); }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), h.view());
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.text(), original);
    // Escape has to leave no trace: the same text and no edit counted, even after a flush.
    EXPECT_EQ(h.modified, 0);

    popover = open();
    ASSERT_TRUE(popover);
    QTest::keyClick(popover, Qt::Key_Return);
    ASSERT_TRUE(pump([&] { return h.text().contains(QStringLiteral("[Your Name]")); }));
    EXPECT_EQ(QApplication::focusWidget(), h.view());
    // The toolbar offers the Undo that takes it back.
    EXPECT_TRUE(pump([&] { return h.screen->toolbar()->undoButton()->isEnabled(); }, 2000));
    EXPECT_TRUE(h.screen->editor()->document()->toPlainText().contains(QStringLiteral("[Your Name]")));
    // A single Ctrl+Z has to be enough. The layout changes text, fonts and page breaks, and all of
    // it must form one undo step; otherwise the author would pass through half-formatted states.
    QTest::keyClick(h.view(), Qt::Key_Z, Qt::ControlModifier);
    h.screen->flushPendingEdits();
    EXPECT_EQ(h.screen->editor()->document()->toPlainText(), original);
    EXPECT_EQ(h.text(), original);
}

// The toolbar's "Writing Tools" menu as the author opens it: its sections and items in order,
// "Page Setup" only for pages, no "Review" in focus mode.
TEST_F(Screens, TheWritingToolsMenuListsItsSectionsInOrder)
{
    // Opens the menu with a real click and collects what it shows. The timer is set first because
    // the click returns only after the menu has closed; that also keeps the reference to `seen`
    // valid while the lambda writes to it.
    const auto opened = [](DocumentEditorView* screen) {
        QStringList seen;
        QTimer::singleShot(100, [screen, &seen] {
            QMenu* menu = screen->toolbar()->writingToolsMenu();
            // In a menu text "&" marks the access key and "&&" a real ampersand. The pairs are put
            // aside, the single marks removed and the pairs turned into one: "Find && Replace" is
            // compared as "Find & Replace".
            for (QAction* action : menu->actions())
                seen << QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
            menu->close();
        });
        QTest::mouseClick(screen->toolbar()->writingToolsButton(), Qt::LeftButton);
        return seen.join(u'|').toStdString();
    };
    // The expected lists are put together from these pieces, so the order of the sections is
    // checked along with the items: navigation and formatting, then review, then reading aloud.
    const QString navigateAndFormat = QStringLiteral("Navigate|Find & Replace|Chapters & Acts|Formatting|Font & Size|Line Spacing");
    const QString readAloud = QStringLiteral("|Read Aloud|Read Aloud from Cursor|Stop Read Aloud");
    const QString review = QStringLiteral("|Review|Proofread Selection|Show Proofing");

    Host continuous(QStringLiteral("A"), QStringLiteral("Quiet words."), *settings, commands);
    EXPECT_EQ(opened(continuous.screen.get()), (navigateAndFormat + review + readAloud).toStdString());
    // The same screen is used again, which shows that the menu is made up to date at each opening
    // and that the review section goes without leaving anything behind.
    continuous.screen->setFocusMode(true);
    EXPECT_EQ(opened(continuous.screen.get()), (navigateAndFormat + readAloud).toStdString());

    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host paged(QStringLiteral("B"), QStringLiteral("Quiet words."), *settings, commands);
    // With the panel open, the item has to offer the opposite, so "Show Proofing" is expected as
    // "Hide Proofing". This screen shows pages as well and therefore also lists "Page Setup".
    paged.screen->setShowingEditorPanel(true);
    EXPECT_EQ(opened(paged.screen.get()), (navigateAndFormat + QStringLiteral("|Page Setup")
                                           + QString(review).replace(QStringLiteral("Show"), QStringLiteral("Hide")) + readAloud)
                                              .toStdString());
}

// Applying the submission layout again replaces the title page it made before: one title page.
TEST_F(Screens, TheSubmissionLayoutAppliedTwiceKeepsOneTitlePage)
{
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QStringLiteral("Chapter 1\nIt was a dark night.\nChapter 2\nThe storm came."), *settings,
           commands);
    ASSERT_TRUE(h.screen->isPaginated());
    ASSERT_TRUE(h.screen->submissionLayout()->apply());
    const QString once = h.text();
    // The placeholder stands twice in the text after one layout. A second title page would raise
    // that to four, so the number is checked again after the second run.
    EXPECT_EQ(once.count(QStringLiteral("[Your Name]")), 2) << once.toStdString();
    // Lets the first notice go away completely. Both notices have the same words, so only then
    // does a visible one prove that the second run was confirmed too.
    ASSERT_TRUE(pump([&] { return !h.screen->notices()->toast()->isVisible(); }, 10000));
    // "Apply Format" on a text already in the layout changes nothing and still confirms it.
    QTest::keyClick(h.screen->toolbar()->pageWorkflowBar()->submissionButton(), Qt::Key_Space);
    auto* confirm = h.screen->findChild<QDialog*>(QStringLiteral("SubmissionFormatInfo"));
    ASSERT_TRUE(confirm);
    QTest::keyClick(confirm, Qt::Key_Return);
    ASSERT_TRUE(pump([&] { return h.screen->notices()->toast()->isVisible(); }, 2000));
    EXPECT_EQ(h.screen->notices()->toast()->text(), QStringLiteral("Submission format applied"));
    EXPECT_EQ(h.text().count(QStringLiteral("[Your Name]")), 2) << h.text().toStdString();
    // The full text is compared, not only the number of title pages: a second run must add no
    // breaks, spaces or headers to a text already in the layout.
    EXPECT_EQ(h.text(), once);
}

// The title page is a page of its own: the first chapter opens the next page, with no empty
// page between them, and every chapter after it opens one more.
TEST_F(Screens, TheSubmissionLayoutLeavesNoEmptyPageAfterTheTitlePage)
{
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("paginated"));
    Host h(QStringLiteral("A"), QStringLiteral("Chapter One\nThe office flooded.\nChapter Two\nMore rain."), *settings,
           commands);
    // The page numbers and ranges belong to the paged editor alone, so the cast is asserted; in
    // continuous mode there would be no pages to count.
    auto* paged = qobject_cast<PaginatedTextEditor*>(h.screen->editor());
    ASSERT_TRUE(paged);
    ASSERT_TRUE(h.screen->submissionLayout()->apply());
    PaginatedLayoutManager* layout = paged->container()->layoutManager();
    // Pages are laid out after the editor has appeared and the text has changed. Asking before the
    // first layout could give a count that belongs to no text, or to the text before the layout.
    ASSERT_TRUE(pump([&] { return paged->container()->hasPerformedInitialLayout() && layout->pageCount() > 1; }));
    // Brings the pages up to date with the present text before they are counted, so the ranges
    // below fit the string read on the next line.
    layout->repaginate();
    const QString text = paged->plainText();
    const auto pageText = [&](int page) {
        // The page's range is cut from the text and its form feed, the character 0x0C that forces
        // a new page, removed. What is left can be compared by its first words whichever page the
        // break belongs to.
        const TextRange r = layout->characterRange(page);
        return text.mid(r.location, r.length).remove(QChar(0x0C)).trimmed();
    };
    // One title page and two chapters make three pages. An extra break after the title page would
    // give four, with an empty one at index 1, and the check for "Chapter One" there would fail as
    // well.
    EXPECT_EQ(layout->pageCount(), 3) << text.toStdString();
    EXPECT_TRUE(pageText(0).contains(QStringLiteral("Word Count:")));
    EXPECT_TRUE(pageText(1).startsWith(QStringLiteral("Chapter One"))) << pageText(1).toStdString();
    EXPECT_TRUE(pageText(2).startsWith(QStringLiteral("Chapter Two"))) << pageText(2).toStdString();
}
