// The selection proofreading sheet: its states and the staleness guard, driven with real key and
// mouse events; and "Proofread Selection" in the editor screen against a local model server,
// from the selection to an applied suggestion and its undo.

#include "views/proofreading/LocalProofreadingSheet.h"
#include "views/proofreading/ProofreadingSuggestionRow.h"

#include "models/writing/WritingDocument.h"
#include "platform/JsonCoding.h"
#include "platform/Settings.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "services/CommandCenter.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "theme/StyledButton.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorProofing.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "services/library/EditableDocument.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "support/AppearanceShots.h"
#include "support/LocalHttpServer.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>
#include <QTimer>
#include <QToolButton>

#include "views/components/ActivitySpinner.h"

#include <gtest/gtest.h>

using namespace mirefell;
using OnDeviceProofreading::Failure;
using State = LocalProofreadingSheet::State;
using Suggestions = LocalProofreadingSheet::Suggestions;

namespace local_proofreading_sheet_tests {

// Gives the condition five seconds unless told otherwise. The result has to be checked, so callers
// wrap it in ASSERT_TRUE and stop where the following lines would need the condition.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    return test::pumpUntil(done, ms);
}

// A proofreader the test answers by hand: each run waits until `answer` is called.
struct ManualProofreader {
    // Tests wait for this to rise before they answer. Until a run has started, `release` is empty,
    // and calling an empty std::function throws.
    int runs = 0;
    CancelToken lastCancel;
    // Sets a flag that lives inside the running coroutine, so it may be called only while that run
    // is waiting. A new run replaces it.
    std::function<void()> release;
    std::optional<Suggestions> value;
    std::exception_ptr error;

    // The returned function keeps a pointer to this object, which therefore has to outlive the
    // sheet that uses it. In the fixture the proofreader is a member and the sheets are locals of
    // the tests.
    LocalProofreadingSheet::Proofread function()
    {
        return [this](LocalProofreadingSource, CancelToken cancel) -> QCoro::Task<Suggestions> {
            ++runs;
            lastCancel = cancel;
            bool released = false;
            release = [&released] { released = true; };
            // The loop watches the flag and not the cancel token. A cancelled run therefore still
            // delivers when answered, and the test of the late result needs exactly that.
            while (!released)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            // An error takes precedence over a value, so fail() need not clear what an earlier
            // answer left behind.
            if (error)
                std::rethrow_exception(error);
            co_return value.value_or(Suggestions{});
        };
    }
    // The result is stored before the run is released, as the run reads it on waking. Clearing the
    // error lets an answer follow a failure, as happens in the retry test.
    void answer(Suggestions suggestions)
    {
        value = std::move(suggestions);
        error = nullptr;
        release();
    }
    void fail(std::exception_ptr e)
    {
        error = std::move(e);
        release();
    }
};

// The suggestions below count positions in this text. "Teh" is at 0, and "were" at 27: the first
// sentence takes 0 to 22, a blank 23, "It" 24 and 25, and another blank 26. Editing the text means
// recounting them.
const QString manuscript = QStringLiteral("Teh cat sat on the mat. It were late.");

// Selects the whole text, 37 characters from 0. The result of make() is dereferenced without a
// check, so the range given here has to be one it accepts.
LocalProofreadingSource passage()
{
    return *LocalProofreadingSource::make("DOC", QDateTime::fromSecsSinceEpoch(5), manuscript, {0, int(manuscript.size())});
}

const LocalProofreadingSuggestion teh{{0, 3}, "Teh", "The", "Spelling", "Possible spelling error."};
// An empty replacement stands for a deletion, which the row words as "Remove the original text"
// instead of showing an empty suggestion.
const LocalProofreadingSuggestion were{{27, 4}, "were", "", "Grammar", "Remove it."};

class SheetTest : public ::testing::Test {
protected:
    // The callbacks read `current` and `accepts` when they are called, so a test can change either
    // while the sheet is open. Requests are recorded before they are answered, so a refused one is
    // in the list too.
    std::unique_ptr<LocalProofreadingSheet> open()
    {
        auto sheet = std::make_unique<LocalProofreadingSheet>(
            passage(), [this] { ++currentChecks; return current; },
            [this](const LocalProofreadingSuggestion& s) { shown.push_back(s); return accepts; },
            [this](const LocalProofreadingSuggestion& s) { applied.push_back(s); return accepts; },
            proofreader.function());
        sheet->show();
        return sheet;
    }
    // Needs a visible label whose whole text matches. Labels of a state that is not showing may
    // exist in the sheet without being counted.
    static bool textShown(QWidget* sheet, const QString& text)
    {
        for (auto* label : sheet->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }

    // Counts just the dividers on screen, found by object name.
    static int visibleDividers(QWidget* sheet)
    {
        int count = 0;
        for (auto* line : sheet->findChildren<QWidget*>("SuggestionDivider"))
            count += line->isVisible() ? 1 : 0;
        return count;
    }

    ManualProofreader proofreader;
    // The answer to the sheet's question whether its passage still matches the manuscript; false
    // plays an edit made elsewhere.
    bool current = true;
    // What the editor side answers to a Show or Apply request. The sheet closes on true and turns
    // to its changed state on false.
    bool accepts = true;
    int currentChecks = 0;
    Suggestions shown, applied;
};

TEST_F(SheetTest, AStaleSourceNeverStartsARun)
{
    // Set before the sheet is built, so its first check already finds the passage stale.
    current = false;
    auto sheet = open();
    EXPECT_EQ(sheet->panelTitle(), "Manuscript Changed");
    EXPECT_TRUE(textShown(sheet.get(), "Select the current text and run Proofread Selection again."));
    EXPECT_EQ(sheet->toolbarButton()->text(), "Done");
    test::runQueuedWork(); // no run may start: nothing to wait for
    EXPECT_EQ(proofreader.runs, 0);
}

TEST_F(SheetTest, EscapeWhileCheckingDropsTheLateResult)
{
    auto sheet = open();
    // The run has to be waiting before Escape is pressed, otherwise there would be no token to
    // cancel and no late result to send.
    ASSERT_TRUE(waitUntil([&] { return proofreader.runs == 1; }));
    EXPECT_EQ(sheet->toolbarButton()->text(), "Cancel");
    EXPECT_TRUE(textShown(sheet.get(), QString::fromUtf8("Checking selection on this device\u2026")));
    {
        // The indicator is the column's first item, at its top leading corner.
        auto* label = sheet->findChild<QLabel*>(QStringLiteral("ProofreadingProgressLabel"));
        ASSERT_TRUE(label);
        auto* spinner = sheet->findChild<ActivitySpinner*>();
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->parentWidget()->objectName(), QStringLiteral("ProofreadingColumn"));
        EXPECT_LE(spinner->x(), 16);
        // The spinner and its label differ in height, so whichever reaches higher is the one
        // measured against the top margin.
        EXPECT_LE(std::min(spinner->y(), label->y()), 16);
        EXPECT_LT(spinner->x(), label->x());
    }
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    // Closing only hides the sheet here: the test's unique_ptr still owns it, so its state can be
    // read after the late answer.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(isCancelled(proofreader.lastCancel));
    proofreader.answer({teh});
    test::runQueuedWork(); // the late result must change nothing: nothing to wait for
    // The state stays where Escape left it. Had the late answer been taken, it would have moved on
    // to results with a row for "Teh".
    EXPECT_EQ(sheet->state(), State::checking);
    EXPECT_TRUE(shown.empty() && applied.empty());
}

TEST_F(SheetTest, ResultsFailuresAndStaleEndings)
{
    // A case ends its run with either a value or an error. `currentAtEnd` says whether the passage
    // still matches when the run finishes, not when it starts.
    struct Case {
        const char* name;
        std::optional<Suggestions> value;
        std::exception_ptr error;
        bool currentAtEnd;
        QString title;
        QString description;
    };
    // The two stale cases show that a changed manuscript outranks the outcome: a suggestion is
    // dropped and a failure is not reported. In the last case the exception's own text, "socket",
    // must not appear; a general sentence takes its place.
    const std::vector<Case> cases{
        {"no suggestions", Suggestions{}, nullptr, true, "No Suggestions",
         "No spelling, grammar, or punctuation changes were suggested for this selection."},
        {"stale result", Suggestions{teh}, nullptr, false, "Manuscript Changed",
         "Select the current text and run Proofread Selection again."},
        {"stale failure", std::nullopt, std::make_exception_ptr(Failure::generationFailed()), false,
         "Manuscript Changed", "Select the current text and run Proofread Selection again."},
        {"unavailable", std::nullopt,
         std::make_exception_ptr(Failure::unavailable("Turn on On-Device Model in Settings to proofread on this device.")),
         true, "On-Device Model Unavailable", "Turn on On-Device Model in Settings to proofread on this device."},
        {"too long", std::nullopt, std::make_exception_ptr(Failure::selectionTooLong()), true, "Selection Too Long",
         "This selection is too long for the on-device model. Select a shorter passage and try again."},
        {"another error", std::nullopt, std::make_exception_ptr(std::runtime_error("socket")), true,
         "Proofreading Failed", QString::fromUtf8("The on-device model couldn’t complete proofreading. Please try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        current = true;
        // Starts the count of runs at 0 again and drops the previous result. The sheet of the last
        // round has been destroyed by now, so nothing is still running on the old values.
        proofreader = {};
        auto sheet = open();
        ASSERT_TRUE(waitUntil([&] { return proofreader.runs == 1; }));
        // Changed only once the run has started. Were it false at opening, the sheet would never
        // start a run and the wait above would fail.
        current = c.currentAtEnd;
        if (c.error)
            proofreader.fail(c.error);
        else
            proofreader.answer(*c.value);
        ASSERT_TRUE(waitUntil([&] { return !sheet->isRunning(); }));
        EXPECT_EQ(sheet->panelTitle(), c.title);
        EXPECT_TRUE(textShown(sheet.get(), c.description));
        EXPECT_EQ(sheet->toolbarButton()->text(), "Done");
        // No case may leave rows behind, not even the stale one whose run did deliver a
        // suggestion.
        EXPECT_TRUE(sheet->rows().empty());
    }
}

TEST_F(SheetTest, RowsShowAndApplyOnlyWhileTheSourceIsCurrent)
{
    auto sheet = open();
    ASSERT_TRUE(waitUntil([&] { return proofreader.runs == 1; }));
    proofreader.answer({teh, were});
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == State::results; }));
    ASSERT_EQ(sheet->rows().size(), 2u);
    // A divider follows every row, the last included.
    EXPECT_EQ(visibleDividers(sheet.get()), 2);
    // Comes from the suggestion with the empty replacement; the caption in the next check belongs
    // to the one that has a replacement.
    EXPECT_TRUE(textShown(sheet.get(), "Remove the original text"));
    EXPECT_TRUE(textShown(sheet.get(), "Suggested replacement"));

    // Edited elsewhere: Apply does not reach the editor, the sheet stays open, changed.
    current = false;
    // The sheet asks again whether the passage is current at the moment of the click. The empty
    // list shows that it does so before passing the request on.
    QTest::mouseClick(sheet->rows()[0]->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->state(), State::changed);
    EXPECT_EQ(sheet->panelTitle(), "Manuscript Changed");
}

TEST_F(SheetTest, AnAcceptedRequestClosesTheSheetARefusedOneShowsChanged)
{
    for (bool accepting : {true, false}) {
        SCOPED_TRACE(accepting);
        accepts = accepting;
        // A fresh proofreader and an empty list for each round, so that one run and one request
        // are again the right counts.
        proofreader = {};
        shown.clear();
        auto sheet = open();
        ASSERT_TRUE(waitUntil([&] { return proofreader.runs == 1; }));
        proofreader.answer({teh});
        ASSERT_TRUE(waitUntil([&] { return !sheet->rows().empty(); }));
        QTest::mouseClick(sheet->rows()[0]->showButton(), Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], teh);
        // Accepted means closed and refused means still open, so visibility is the opposite of the
        // answer in both rounds.
        EXPECT_EQ(sheet->isVisible(), !accepting);
        if (!accepting) {
            EXPECT_EQ(sheet->state(), State::changed);
        }
    }
}

TEST_F(SheetTest, APartialResultListsItsRowsAndRetriesTheWholeSelection)
{
    auto sheet = open();
    ASSERT_TRUE(waitUntil([&] { return proofreader.runs == 1; }));
    // This failure carries the suggestions found so far. The state is failed, yet the rows are
    // listed, and without the dividers that a complete result has.
    proofreader.fail(std::make_exception_ptr(Failure::partial({were})));
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == State::failed; }));
    EXPECT_EQ(sheet->panelTitle(), "Proofreading Incomplete");
    EXPECT_TRUE(textShown(sheet.get(), "This passage was not fully checked. Some suggestions are available; retry to "
                                       "complete proofreading."));
    ASSERT_EQ(sheet->rows().size(), 1u);
    EXPECT_EQ(visibleDividers(sheet.get()), 0);
    ASSERT_TRUE(sheet->retryButton());
    QTest::mouseClick(sheet->retryButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->state(), State::checking);
    EXPECT_EQ(sheet->toolbarButton()->text(), "Cancel");
    // Checking shows as soon as Retry is clicked, but the second run must have started before it
    // is answered: until then `release` still refers to a flag of the first run, which has ended.
    ASSERT_TRUE(waitUntil([&] { return proofreader.runs == 2; }));
    EXPECT_TRUE(sheet->rows().empty());
    proofreader.answer({teh});
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == State::results; }));
    ASSERT_EQ(sheet->rows().size(), 1u);
    // The row now holds the suggestion of the second run; the one from the partial result was
    // dropped when the retry began.
    EXPECT_EQ(sheet->rows()[0]->suggestion(), teh);
}

TEST(ProofreadingSuggestionRowTest, NarrowRowsStackTheirButtons)
{
    ProofreadingSuggestionRow row(teh, {}, {});
    row.resize(600, 200);
    row.show();
    ASSERT_TRUE(test::pumpUntil([&] { return row.actionsSideBySide(); }));
    EXPECT_TRUE(row.actionsSideBySide());
    // One button's preferred width plus 10 has no room for two buttons in a row, whatever the font
    // or style makes of that width.
    row.resize(row.showButton()->sizeHint().width() + 10, 300);
    EXPECT_TRUE(test::pumpUntil([&] { return !row.actionsSideBySide(); }));
    EXPECT_FALSE(row.actionsSideBySide());
}

// Shots of the sheet's states, light and dark, for looking at: MIREFELL_SHOTS_DIR keeps them.
TEST(LocalProofreadingSheetShots, EveryState)
{
    // Without the variable the shots go to a temporary folder that is deleted at the end, so
    // drawing and saving are tested in both cases.
    QTemporaryDir scratch;
    QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (folder.isEmpty())
        folder = scratch.path();
    struct Shot {
        const char* name;
        std::function<QCoro::Task<Suggestions>(CancelToken)> run;
        State state;
    };
    const std::vector<Shot> shots{
        {"loading",
         [](CancelToken cancel) -> QCoro::Task<Suggestions> {
             while (!isCancelled(cancel))
                 co_await QCoro::sleepFor(std::chrono::milliseconds(5));
             throw CancellationError();
         },
         State::checking},
        {"results", [](CancelToken) -> QCoro::Task<Suggestions> { co_return Suggestions{teh, were}; }, State::results},
        {"no-suggestions", [](CancelToken) -> QCoro::Task<Suggestions> { co_return Suggestions{}; }, State::results},
        {"error",
         [](CancelToken) -> QCoro::Task<Suggestions> {
             // The co_return after the throw is never reached, but it is what makes this lambda a
             // coroutine. Without it the exception would leave the call itself instead of
             // travelling through the task.
             throw Failure::unavailable(QStringLiteral("Turn on On-Device Model in Settings to proofread on this device."));
             co_return Suggestions{};
         },
         State::failed},
        {"partial",
         [](CancelToken) -> QCoro::Task<Suggestions> {
             throw Failure::partial({were});
             co_return Suggestions{};
         },
         State::failed},
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        // Starts with a state that no shot expects, so the check below fails if the builder is
        // never called.
        State seen = State::changed;
        const auto taken = test::shootInAppearances([&]() -> QWidget* {
            auto* sheet = new LocalProofreadingSheet(
                passage(), [] { return true; }, [](const auto&) { return true; }, [](const auto&) { return true; },
                [run = shot.run](LocalProofreadingSource, CancelToken cancel) { return run(cancel); });
            // Read right after construction: a run that answers without waiting has to have
            // brought the sheet to its final state by then.
            seen = sheet->state();
            return sheet;
        }, QSize(520, 440));
        EXPECT_EQ(seen, shot.state);
        EXPECT_TRUE(test::saveShots(taken, folder, QStringLiteral("proofread-selection-") + shot.name));
    }
}

// ---- the editor screen ----------------------------------------------------------------------

struct ProofreadDocument : EditableDocument {
    AttributedString text;
    QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // Also serves as the content revision, so the revision rises by one with each commit and never
    // repeats.
    int commits = 0;
    AttributedString content() const override { return text; }
    std::optional<WritingDocument> snapshot() const override
    {
        WritingDocument document(text, QStringLiteral("Marsh"));
        document.lastModified = modified;
        return document;
    }
    quint64 contentRevision() const override { return quint64(commits); }
    bool acceptsEdits(const QString&) const override { return true; }
    // Text and count are updated before the signal goes out, so a listener that reads the document
    // back gets the new content and its revision. The origin is passed on unchanged.
    void commitEdit(const AttributedString& t, const QObject* origin) override
    {
        text = t;
        ++commits;
        emit contentsChanged(origin, contentRevision());
    }
    void save() override {}
    void saveAs() override {}
    // The failures the screen reports, as its window would show them.
    QStringList* errors = nullptr;
    // The list belongs to the test and is not owned here. While no list has been set, messages are
    // dropped.
    void showError(const QString& message) override
    {
        if (errors)
            *errors << message;
    }
};

// The model's answer is itself JSON, sent as a string inside the server's JSON. Dumping it as a
// string adds the outer quotes and escapes the inner ones: {"edits":[]} becomes "{\"edits\":[]}".
QByteArray ollamaContent(const QByteArray& content)
{
    return "{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":"
        + QByteArray::fromStdString(json::Json(content.toStdString()).dump()) + "},\"done\":true,\"done_reason\":\"stop\"}";
}

class EditorProofreadSelection : public ::testing::Test {
protected:
    // The order counts: the editor mode is set and the shared model installed before the screen is
    // built, and the list of models has its route before a model points at the server.
    void SetUp() override
    {
        settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        server.route("/api/tags", test::ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
        model = std::make_shared<ai::LocalServerOnDeviceModel>(ai::LocalServerOnDeviceModel::Choice{
            ai::LocalServerOnDeviceModel::ServerKind::ollama, server.baseAddress(), QStringLiteral("mistral")});
        OnDeviceModel::setShared(model);
        document.text = AttributedString(QStringLiteral("The night was long. The cat were on the mat. Morning came."));
        DocumentEditorInputs in;
        in.documentID = QStringLiteral("DOC-1");
        in.documentTitle = QStringLiteral("Marsh");
        in.editorScopeID = QStringLiteral("proofread-editor");
        in.document = &document;
        // The screen's error messages land in the fixture's list, where tests can read them
        // without a dialog opening.
        document.errors = &errors;
        screen = std::make_unique<DocumentEditorView>(std::move(in), nullptr, settings.get(), &commands);
        screen->resize(1000, 700);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    void TearDown() override
    {
        // An open sheet goes first, while the screen it was opened from still exists. The screen
        // is tested for null because TearDown also runs when SetUp stopped early.
        if (screen && screen->proofing()->localProofreadingSheet())
            delete screen->proofing()->localProofreadingSheet();
        screen.reset();
        // The shared model is process-wide and would otherwise stay in place for tests that run
        // later.
        OnDeviceModel::setShared(nullptr);
    }
    // Selects `text` with the keyboard: the caret to its start, then shift and the arrows.
    void selectWithKeys(const QString& text)
    {
        QWidget* view = screen->editor()->textView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        // The text must occur in the document; for the first match of "The cat were on the mat."
        // this is 20. So 20 plain steps lead to its start and 24 steps with shift cover it. A text
        // that is not found gives -1 and would select from the beginning.
        const int at = int(document.text.string().indexOf(text));
        for (int i = 0; i < at; ++i)
            QTest::keyClick(view, Qt::Key_Right);
        for (int i = 0; i < text.size(); ++i)
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    }
    // Chooses "Proofread Selection" from the toolbar's writing tools menu with the keyboard.
    void chooseProofreadSelection()
    {
        QToolButton* tools = screen->toolbar()->writingToolsButton();
        // Queued before the click, because the open menu may hold up the click until it is closed.
        // The timer runs while the menu is up and chooses the entry there.
        QTimer::singleShot(100, [this] {
            QMenu* menu = screen->toolbar()->writingToolsMenu();
            for (QAction* action : menu->actions())
                if (action->objectName() == "ProofreadSelectionAction") {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            // Reached when the entry is not in the menu. Closing it lets the click return, and the
            // test then fails at its own wait.
            menu->close();
        });
        QTest::mouseClick(tools, Qt::LeftButton);
    }
    QString editorText() const { return screen->editor()->plainText(); }

    std::unique_ptr<Settings> settings = Settings::inMemory();
    CommandCenter commands;
    test::LocalHttpServer server;
    std::shared_ptr<ai::LocalServerOnDeviceModel> model;
    ProofreadDocument document;
    std::unique_ptr<DocumentEditorView> screen;
    QStringList errors;
};

TEST_F(EditorProofreadSelection, ASuggestionIsAppliedAfterTheSheetClosesAndUndoesAsOneStep)
{
    // The server answers with one edit for the selected sentence. It names the word to replace and
    // gives no position, so the place has to be found in the passage.
    server.route("/api/chat", test::ScriptedResponse::json(ollamaContent(
        R"({"edits":[{"original":"were","replacement":"was","category":"grammar","reason":"The heron is one."}]})")));
    const QString before = editorText();
    selectWithKeys(QStringLiteral("The cat were on the mat."));
    chooseProofreadSelection();
    ASSERT_TRUE(waitUntil([&] { return screen->proofing()->localProofreadingSheet() != nullptr; }));
    LocalProofreadingSheet* sheet = screen->proofing()->localProofreadingSheet();
    // Allows more time than the other waits, as the answer makes a round trip through the local
    // server.
    ASSERT_TRUE(waitUntil([&] { return sheet->state() != State::checking; }, 10000));
    ASSERT_EQ(sheet->state(), State::results) << sheet->panelTitle().toStdString();
    // The request carried exactly the selected passage.
    const auto chats = server.requestsTo("/api/chat");
    ASSERT_EQ(chats.size(), 1);
    const auto body = json::Json::parse(chats[0].body.toStdString());
    // The second message holds the passage. The sentences on either side of the selection must not
    // be part of it.
    EXPECT_EQ(body["messages"][1]["content"], "The cat were on the mat.");
    ASSERT_EQ(sheet->rows().size(), 1u);
    EXPECT_EQ(sheet->rows()[0]->suggestion().original, "were");
    QTest::mouseClick(sheet->rows()[0]->applyButton(), Qt::LeftButton);
    // Waits because the edit is made after the sheet has closed, not during the click. The sheet
    // pointer is not used from here on.
    ASSERT_TRUE(waitUntil([&] { return editorText() != before; }));
    EXPECT_EQ(editorText(), "The night was long. The cat was on the mat. Morning came.");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(screen->editor()->undoActionName(), "Proofread Selection");
    QTest::keyClick(screen->editor()->textView(), Qt::Key_Z, Qt::ControlModifier);
    // A single undo has to bring back the full original text; a replacement made as a separate
    // deletion and insertion would leave it halfway.
    EXPECT_EQ(editorText(), before);
}

TEST_F(EditorProofreadSelection, NothingSelectedOrNoModelChosen)
{
    // No selection: the author is told, and no sheet opens.
    screen->editor()->textView()->setFocus();
    chooseProofreadSelection();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    // The message is reported through the document's showError, which is why it arrives in the
    // fixture's list.
    EXPECT_EQ(errors.front(), "Highlight the manuscript text you want to proofread.");
    EXPECT_FALSE(screen->proofing()->localProofreadingSheet());

    // No model chosen: the sheet says so and nothing is sent.
    model->setChoice({ai::LocalServerOnDeviceModel::ServerKind::none, server.baseAddress(), QString()});
    selectWithKeys(QStringLiteral("The cat"));
    chooseProofreadSelection();
    ASSERT_TRUE(waitUntil([&] { return screen->proofing()->localProofreadingSheet() != nullptr; }));
    LocalProofreadingSheet* sheet = screen->proofing()->localProofreadingSheet();
    ASSERT_TRUE(waitUntil([&] { return sheet->state() == State::failed; }));
    EXPECT_EQ(sheet->panelTitle(), "On-Device Model Unavailable");
    EXPECT_EQ(sheet->failure()->description(), "Turn on On-Device Model in Settings to proofread on this device.");
    // The server belongs to this test alone, so zero means that neither attempt sent text to the
    // model.
    EXPECT_EQ(server.requestCount("/api/chat"), 0);
}

} // namespace local_proofreading_sheet_tests

using namespace local_proofreading_sheet_tests;
